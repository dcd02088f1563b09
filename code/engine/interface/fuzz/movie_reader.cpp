// Arbitrary bytes as a movie file: the display-list reader must load or refuse every input with a
// warning, every script it holds must compile or fail cleanly, the fonts it exports (the input itself)
// must be refused or lay text out, and an instance of what loads (its scripts emptied: a script that
// loops forever is its author's fault, not the reader's) must build, play and capture.
#include "Interface/MXMovieFontLibrary.h"
#include "Movie/MXMovie.h"
#include "Movie/MXMovieData.h"

#include <duktape.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// Compiles (never runs) a script in a heap of its own, then empties it.
void FuzzCompileAndDrop(tMovieScript& script)
{
    duk_context* ctx = duk_create_heap_default();
    duk_push_string(ctx, script.m_strFile.c_str());
    duk_pcompile_lstring_filename(ctx, 0, script.m_strSource.data(), script.m_strSource.size());
    duk_destroy_heap(ctx);
    script.m_strSource.clear();
}

void FuzzDropFrameScripts(tMovieObjectTemplate& object)
{
    for (auto& [frame, script] : object.m_aFrameScripts)
        FuzzCompileAndDrop(script);
    for (tMovieObjectTemplate& child : object.m_aChildren)
        FuzzDropFrameScripts(child);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MXMovieEnvironment environment;
    environment.m_fnLog = [](uint32_t, const char*, va_list) {};
    environment.m_fnBuildURL = [](const std::string& name, const std::string& parent)
    { return parent + name; };
    // A nested script file is the input itself.
    environment.m_fnOpenFile = [&](const std::string&, std::vector<uint8_t>& bytes)
    {
        bytes.assign(data, data + size);
        return true;
    };
    std::shared_ptr<MXMovieDefinition> definition =
        MXMovieDefinition::Load("fuzz.gfx", std::vector<uint8_t>(data, data + size), environment);
    if (!definition)
        return 0;
    auto& movieData = const_cast<MXMovieDefinition::tData&>(definition->GetData());
    for (tMovieScript& script : movieData.m_aScripts)
        FuzzCompileAndDrop(script);
    FuzzDropFrameScripts(movieData.m_Root);
    for (auto& [name, symbol] : movieData.m_Symbols)
        FuzzDropFrameScripts(symbol);
    MXMovieFontLibrary fonts;
    for (const tMovieFont& font : movieData.m_aFonts)
    {
        std::vector<tInterfaceGlyph> glyphs;
        if (fonts.AddFont(font.m_strName, font.m_acBytes))
            fonts.LayOutText(u"Fuzz text\nwrapped", font.m_strName, tMovieTextLayout{}, glyphs);
    }
    std::unique_ptr<MXMovie> movie = definition->CreateInstance(environment);
    movie->SetViewport(640, 360);
    movie->Advance(0.5f, 2, true);
    movie->HandleMouseButton(0, true, 10, 10);
    movie->HandleMouseButton(0, false, 10, 10);
    return 0;
}
