// The fonts the interface draws its movies' text with: font files that font movies export (TrueType or
// OpenType bytes), shaped by HarfBuzz and rasterised by FreeType into one glyph image that the interface
// pass draws from. The font map turns the names text fields use ("$DefaultFont") into fonts of the
// library. Fonts are added and mapped on the main thread; text is laid out on the render thread; one lock
// keeps the two apart.
#pragma once

#include "Rendering/Handlers/MXRenderNodeHandler_DrawInterface.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Where a text field's text goes, in target pixels.
struct tMovieTextLayout
{
    float m_fX = 0.0f; // the field's top left corner
    float m_fY = 0.0f;
    float m_fWidth = 0.0f; // lines wrap here when m_bWrap; glyphs wholly past the box are not drawn
    float m_fHeight = 0.0f;
    float m_fPixelSize = 16.0f; // the em size
    float m_fRotation = 0.0f;   // radians about the top left corner, clockwise on screen
    bool m_bWrap = true;
};

class MXMovieFontLibrary
{
public:
    static constexpr uint32_t kGlyphImageSize = 512;

    MXMovieFontLibrary();
    ~MXMovieFontLibrary();
    MXMovieFontLibrary(const MXMovieFontLibrary&) = delete;
    MXMovieFontLibrary& operator=(const MXMovieFontLibrary&) = delete;

    // Keeps a copy of the font file's bytes under `name`; a name already held keeps its font. False, with a
    // warning naming the font, when the bytes are no font FreeType reads.
    bool AddFont(const std::string& name, const std::vector<uint8_t>& bytes);
    bool HasFont(const std::string& name) const;
    std::vector<std::string> GetFontNames() const;
    // Text fields naming `from` draw with the font `to`.
    void MapFont(const std::string& from, const std::string& to);
    // The font a text field's font name draws with: through the map, then the name itself; empty when the
    // library holds neither.
    std::string ResolveFont(const std::string& name) const;

    // Render thread. Appends the glyphs of `text` in the font (a name the library resolves) and returns
    // false when it resolves to no font. Characters the font lacks come from the installed font fontconfig
    // offers for them; one that no font has is drawn as the font's empty box, with a warning once. Line
    // feeds break lines; with wrapping, lines break at the last space before the field's right edge
    // (inside a word when it has none).
    bool LayOutText(const std::u16string& text, const std::string& font, const tMovieTextLayout& layout,
                    std::vector<tInterfaceGlyph>& out);
    // Render thread: the image the glyphs' coordinates refer to. Stays valid as long as the library.
    const tInterfaceImage& GetGlyphImage() const { return m_GlyphImage; }
    // Render thread, before a frame's text: an image that ran full is emptied, so that the glyphs of the
    // new frame find room.
    void BeginFrame();

    struct tFace;
    struct tGlyph;

private:
    const tGlyph* FindOrRasterise(tFace& face, uint32_t glyphIndex, uint32_t pixelSize);
    tFace* FindFace(const std::string& name) const;
    bool AddFace(const std::string& name, const std::vector<uint8_t>& bytes,
                 std::vector<std::unique_ptr<tFace>>& faces);
    // The face a character of text in `primary` is drawn with.
    tFace* FaceFor(tFace& primary, char32_t character);

    mutable std::recursive_mutex m_Lock;
    struct tLibrary;
    std::unique_ptr<tLibrary> m_pLibrary;
    std::vector<std::unique_ptr<tFace>> m_apFaces;
    std::vector<std::pair<std::string, std::string>> m_aMap;
    // Installed fonts loaded for characters the movies' fonts lack, named by their files; per character
    // the face chosen (null: none has it, warned).
    std::vector<std::unique_ptr<tFace>> m_apSystemFaces;
    std::map<char32_t, tFace*> m_FallbackFaces;
    tInterfaceImage m_GlyphImage;
    // Shelf packing of the glyph image.
    uint32_t m_ulShelfX = 0, m_ulShelfY = 0, m_ulShelfHeight = 0;
    bool m_bImageFull = false;
    bool m_bWarnedFull = false;
};
