// The only code of the interface that includes FreeType, HarfBuzz and fontconfig.
#include "Interface/MXMovieFontLibrary.h"

#include "Foundation/MXError.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

// Turns movie text into textured quads: fonts are loaded from memory, their glyphs are drawn once
// into one shared image, and laid-out text refers to that image by UV. LayOutText drives the work:
// it picks a face for each character through FaceFor, shapes runs with HarfBuzz, breaks lines at
// the field's width and fetches each bitmap through FindOrRasterise. The public methods take
// m_Lock; the helpers FindFace, AddFace, FaceFor and FindOrRasterise take none and count on their
// caller holding it. When the image runs out of room, BeginFrame has to be called to empty it
// before the missing glyphs can appear.
struct MXMovieFontLibrary::tLibrary
{
    FT_Library m_pFreeType = nullptr;
    // fontconfig's fonts, loaded at the first character a movie font lacks. A configuration of our own:
    // fontconfig's process-wide default one is never freed.
    FcConfig* m_pFontConfig = nullptr;
    // Set before the first attempt, so a failed load is not repeated for every further character.
    bool m_bFontConfigTried = false;
};

// One cached bitmap of a face at one pixel size. An entry with m_bPlaced false is still a valid
// answer: it stops the glyph from being loaded again.
struct MXMovieFontLibrary::tGlyph
{
    // The bitmap's own size, without the padding kept around it in the image.
    uint32_t m_ulWidth = 0, m_ulHeight = 0;
    int32_t m_iLeft = 0, m_iTop = 0; // from the pen on the baseline to the bitmap's top left, y up
    MXVector2 m_vUVMin, m_vUVMax;
    bool m_bPlaced = false; // false: no bitmap (a space) or no room
};

// An opened font file with its FreeType and HarfBuzz views and its cached glyphs. It is held by
// unique_ptr, so raw tFace pointers stay good while the vectors of faces grow.
struct MXMovieFontLibrary::tFace
{
    std::string m_strName;
    // Must not be resized or replaced once the face is open, since the libraries keep pointers
    // into it.
    std::vector<uint8_t> m_acBytes; // FreeType and HarfBuzz read the file in place
    FT_Face m_pFace = nullptr;
    hb_blob_t* m_pBlob = nullptr;
    hb_face_t* m_pShapeFace = nullptr;
    hb_font_t* m_pShapeFont = nullptr;
    // Sizes stop at 256, so they fit the low 16 bits: glyph 36 at 20 pixels has the key 36 * 65536
    // + 20 = 2359316.
    std::map<uint64_t, tGlyph> m_Glyphs; // glyph index << 16 | pixel size

    // The members are destroyed after this body, so m_acBytes outlives every object that reads it.
    // The null checks cover a face that AddFace gave up on halfway.
    ~tFace()
    {
        if (m_pShapeFont)
            hb_font_destroy(m_pShapeFont);
        if (m_pShapeFace)
            hb_face_destroy(m_pShapeFace);
        if (m_pBlob)
            hb_blob_destroy(m_pBlob);
        if (m_pFace)
            FT_Done_Face(m_pFace);
    }
};

namespace
{
constexpr uint32_t kMovieFontMaxPixels = 256;
// An empty column and row after each bitmap, so that filtering at a quad's edge does not pick up
// the neighbouring glyph.
constexpr uint32_t kMovieFontGlyphPadding = 1;

// A glyph as HarfBuzz placed it, before line breaking. m_fX runs on over the whole unwrapped line;
// emitLine makes it relative to the line the glyph ends up on.
struct tMovieShapedGlyph
{
    MXMovieFontLibrary::tFace* m_pFace = nullptr;
    uint32_t m_ulIndex = 0;
    float m_fX = 0.0f; // pen position on the line, pixels
    float m_fOffsetX = 0.0f, m_fOffsetY = 0.0f;
    float m_fAdvance = 0.0f;
    bool m_bSpace = false;
};
// The code point at UTF-16 offset i of a text and its length in units; a lone surrogate is itself.
char32_t MovieCodePointAt(const char16_t* text, std::size_t length, std::size_t i, std::size_t& units)
{
    const char16_t first = text[i];
    units = 1;
    // Only a high surrogate followed by a low one is joined. D83D DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600, two units long.
    if (first >= 0xD800 && first < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
    {
        units = 2;
        return 0x10000 + ((char32_t(first) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
    }
    return first;
}

// The file of an installed font that has the character, best first as fontconfig sorts them for the
// family; empty when none has it.
std::string MovieSystemFontWith(FcConfig* config, char32_t character, const std::string& family)
{
    std::string file;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* characters = FcCharSetCreate();
    if (!pattern || !characters)
    {
        if (pattern)
            FcPatternDestroy(pattern);
        if (characters)
            FcCharSetDestroy(characters);
        return file;
    }
    FcCharSetAddChar(characters, character);
    FcPatternAddCharSet(pattern, FC_CHARSET, characters);
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // fontconfig requires both substitutions before a sort: first the configuration's rules, then
    // defaults for whatever the pattern still leaves open.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The sort ranks fonts by closeness and does not filter them, so each candidate's own
    // character set is checked below. FcFalse keeps the fonts that add no new characters to the
    // list.
    if (FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result))
    {
        for (int i = 0; i < fonts->nfont && file.empty(); ++i)
        {
            FcCharSet* has = nullptr;
            FcChar8* path = nullptr;
            // The path belongs to the font set, so it is copied into the string before the set is
            // destroyed.
            if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch &&
                FcCharSetHasChar(has, character) &&
                FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) == FcResultMatch && path)
                file = reinterpret_cast<const char*>(path);
        }
        FcFontSetDestroy(fonts);
    }
    FcCharSetDestroy(characters);
    FcPatternDestroy(pattern);
    return file;
}
} // namespace

MXMovieFontLibrary::MXMovieFontLibrary() : m_pLibrary(std::make_unique<tLibrary>())
{
    if (FT_Init_FreeType(&m_pLibrary->m_pFreeType) != 0)
    {
        // A null library is the mark for "no FreeType": AddFace then refuses every font.
        m_pLibrary->m_pFreeType = nullptr;
        MXWarningOn("Movie", "FreeType could not be initialised: movie text is not drawn");
    }
    m_GlyphImage.m_ulWidth = kGlyphImageSize;
    m_GlyphImage.m_ulHeight = kGlyphImageSize;
    m_GlyphImage.m_acPixels.assign(std::size_t(kGlyphImageSize) * kGlyphImageSize * 4, 0);
    // Colour is white everywhere and stays so; only the alpha byte carries coverage. Blending
    // between neighbouring texels therefore never brings in a dark colour.
    for (std::size_t i = 0; i < m_GlyphImage.m_acPixels.size(); i += 4)
        std::fill_n(m_GlyphImage.m_acPixels.begin() + static_cast<std::ptrdiff_t>(i), 3, uint8_t(255));
    m_GlyphImage.m_ulVersion = tInterfaceImage::NextVersion();
}

MXMovieFontLibrary::~MXMovieFontLibrary()
{
    // Faces go first: FT_Done_FreeType also frees the faces still open in it, and ~tFace would
    // then release them a second time.
    m_apFaces.clear();
    m_apSystemFaces.clear();
    if (m_pLibrary->m_pFreeType)
        FT_Done_FreeType(m_pLibrary->m_pFreeType);
    if (m_pLibrary->m_pFontConfig)
        FcConfigDestroy(m_pLibrary->m_pFontConfig);
}

bool MXMovieFontLibrary::AddFont(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::lock_guard lock(m_Lock);
    // A name that is already loaded counts as success: the first font stays and the new bytes are
    // ignored.
    if (FindFace(name))
        return true;
    return AddFace(name, bytes, m_apFaces);
}

// Opens the font and appends it to the given list, which is either the movies' fonts or the
// installed ones. On failure nothing is appended, and the local unique_ptr releases whatever was
// opened.
bool MXMovieFontLibrary::AddFace(const std::string& name, const std::vector<uint8_t>& bytes,
                                 std::vector<std::unique_ptr<tFace>>& faces)
{
    if (!m_pLibrary->m_pFreeType || bytes.empty())
    {
        MXWarningOn("Movie", "The font '%s' has no data", name.c_str());
        return false;
    }
    auto face = std::make_unique<tFace>();
    face->m_strName = name;
    // Copied before opening, because FreeType needs the memory until FT_Done_Face and the caller's
    // vector may be gone by then.
    face->m_acBytes = bytes;
    if (FT_New_Memory_Face(m_pLibrary->m_pFreeType, face->m_acBytes.data(),
                           static_cast<FT_Long>(face->m_acBytes.size()), 0, &face->m_pFace) != 0)
    {
        face->m_pFace = nullptr;
        MXWarningOn("Movie", "The font '%s' is no font file FreeType can read", name.c_str());
        return false;
    }
    // Bitmap-only fonts are refused because text is rasterised at whatever pixel size the layout
    // asks for.
    if (!FT_IS_SCALABLE(face->m_pFace))
    {
        MXWarningOn("Movie", "The font '%s' is not scalable", name.c_str());
        return false;
    }
    // No destroy callback is given: the blob only points at the bytes, which the tFace owns.
    face->m_pBlob = hb_blob_create(reinterpret_cast<const char*>(face->m_acBytes.data()),
                                   static_cast<unsigned int>(face->m_acBytes.size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
    face->m_pShapeFace = hb_face_create(face->m_pBlob, 0);
    face->m_pShapeFont = hb_font_create(face->m_pShapeFace);
    faces.push_back(std::move(face));
    return true;
}

// Chooses the face that draws a character: the primary if it has it, otherwise an installed font.
// When nothing has it, the primary is returned and draws its glyph 0, the empty box.
MXMovieFontLibrary::tFace* MXMovieFontLibrary::FaceFor(tFace& primary, char32_t character)
{
    // Control characters such as a tab stay with the primary, so they start no font search and
    // give no warning. Glyph index 0 means the font lacks the character.
    if (character < 0x20 || FT_Get_Char_Index(primary.m_pFace, character) != 0)
        return &primary;
    // A stored null means the search already failed, which keeps both the search and its warning
    // to once per character.
    const auto known = m_FallbackFaces.find(character);
    if (known != m_FallbackFaces.end())
        return known->second ? known->second : &primary;
    tFace* chosen = nullptr;
    if (!m_pLibrary->m_bFontConfigTried)
    {
        m_pLibrary->m_bFontConfigTried = true;
        m_pLibrary->m_pFontConfig = FcInitLoadConfigAndFonts();
        if (!m_pLibrary->m_pFontConfig)
            MXWarningOn("Movie",
                        "fontconfig could not be initialised: characters a movie font lacks are empty");
    }
    const std::string file =
        m_pLibrary->m_pFontConfig
            ? MovieSystemFontWith(m_pLibrary->m_pFontConfig, character,
                                  primary.m_pFace->family_name ? primary.m_pFace->family_name : "")
            : std::string();
    // Installed faces are named by their file path, so a font file that serves many characters is
    // opened only once.
    for (const auto& face : m_apSystemFaces)
        if (face->m_strName == file)
            chosen = face.get();
    if (!chosen && !file.empty())
    {
        std::ifstream stream(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)),
                                         std::istreambuf_iterator<char>());
        if (AddFace(file, bytes, m_apSystemFaces))
            chosen = m_apSystemFaces.back().get();
    }
    // fontconfig may have matched another face of a collection file, while AddFace opens face 0;
    // the opened face therefore has to prove that it has the character.
    if (chosen && FT_Get_Char_Index(chosen->m_pFace, character) == 0)
        chosen = nullptr;
    if (!chosen)
        MXWarningOn("Movie", "No installed font has the character U+%04X: it is drawn as an empty box",
                    static_cast<unsigned>(character));
    m_FallbackFaces[character] = chosen;
    return chosen ? chosen : &primary;
}

bool MXMovieFontLibrary::HasFont(const std::string& name) const
{
    std::lock_guard lock(m_Lock);
    return FindFace(name) != nullptr;
}

std::vector<std::string> MXMovieFontLibrary::GetFontNames() const
{
    std::lock_guard lock(m_Lock);
    std::vector<std::string> names;
    for (const auto& face : m_apFaces)
        names.push_back(face->m_strName);
    return names;
}

// Maps one name to another, replacing an earlier entry for the same name. The target need not be
// loaded yet, since ResolveFont looks it up at each call.
void MXMovieFontLibrary::MapFont(const std::string& from, const std::string& to)
{
    std::lock_guard lock(m_Lock);
    for (auto& entry : m_aMap)
    {
        if (entry.first == from)
        {
            entry.second = to;
            return;
        }
    }
    m_aMap.emplace_back(from, to);
}

// Follows at most one mapping, and a mapping wins over a loaded font of the same name. The result
// is empty when the final name is not loaded: with "$DefaultFont" mapped to "Test Sans", it is
// "Test Sans" once that font is added and empty before.
std::string MXMovieFontLibrary::ResolveFont(const std::string& name) const
{
    std::lock_guard lock(m_Lock);
    std::string resolved = name;
    for (const auto& [from, to] : m_aMap)
    {
        if (from == name)
        {
            resolved = to;
            break;
        }
    }
    return FindFace(resolved) ? resolved : std::string();
}

// Searches only the fonts given to AddFont, so an installed fallback font cannot be picked by its
// path.
MXMovieFontLibrary::tFace* MXMovieFontLibrary::FindFace(const std::string& name) const
{
    for (const auto& face : m_apFaces)
    {
        if (face->m_strName == name)
            return face.get();
    }
    return nullptr;
}

// Empties the glyph image if a glyph found no room since the last call; otherwise the cache is
// kept. Emptying makes the UVs of all glyphs laid out earlier stale, so their text has to be laid
// out again.
void MXMovieFontLibrary::BeginFrame()
{
    std::lock_guard lock(m_Lock);
    if (!m_bImageFull)
        return;
    // Both lists must be cleared together with the pixels, or a cached glyph would point at a
    // place that another one takes over.
    for (const auto& face : m_apFaces)
        face->m_Glyphs.clear();
    for (const auto& face : m_apSystemFaces)
        face->m_Glyphs.clear();
    for (std::size_t i = 3; i < m_GlyphImage.m_acPixels.size(); i += 4)
        m_GlyphImage.m_acPixels[i] = 0;
    m_ulShelfX = m_ulShelfY = m_ulShelfHeight = 0;
    m_bImageFull = false;
    m_GlyphImage.m_ulVersion = tInterfaceImage::NextVersion();
}

// Returns the cached glyph, or draws it and packs it into the image on shelves: left to right,
// then a new shelf below the tallest glyph of the last. Returns null only when there is no room.
// The pointer stays valid until BeginFrame empties the cache, as map nodes do not move.
const MXMovieFontLibrary::tGlyph* MXMovieFontLibrary::FindOrRasterise(tFace& face, uint32_t glyphIndex,
                                                                      uint32_t pixelSize)
{
    const uint64_t key = uint64_t(glyphIndex) << 16 | pixelSize;
    auto found = face.m_Glyphs.find(key);
    if (found != face.m_Glyphs.end())
        return &found->second;
    // Inserted before loading, so a glyph that fails to load stays cached as unplaced and is not
    // tried again.
    tGlyph& glyph = face.m_Glyphs[key];
    // The size is set each time because a face has one current size, shared by all callers. Light
    // hinting adjusts shapes vertically only, so widths keep to HarfBuzz's spacing.
    if (FT_Set_Pixel_Sizes(face.m_pFace, 0, pixelSize) != 0 ||
        FT_Load_Glyph(face.m_pFace, glyphIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
        return &glyph;
    const FT_GlyphSlot slot = face.m_pFace->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.m_iLeft = slot->bitmap_left;
    glyph.m_iTop = slot->bitmap_top;
    glyph.m_ulWidth = bitmap.width;
    glyph.m_ulHeight = bitmap.rows;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return &glyph;
    const uint32_t width = bitmap.width + kMovieFontGlyphPadding;
    const uint32_t height = bitmap.rows + kMovieFontGlyphPadding;
    // With a shelf filled up to x = 1000 in an image 1024 wide, a glyph of 30 + 1 does not fit, so
    // it starts at x = 0 on the next shelf.
    if (m_ulShelfX + width > kGlyphImageSize)
    {
        m_ulShelfX = 0;
        m_ulShelfY += m_ulShelfHeight;
        m_ulShelfHeight = 0;
    }
    if (width > kGlyphImageSize || m_ulShelfY + height > kGlyphImageSize)
    {
        // Emptied before the next frame; until then the glyph is left out.
        m_bImageFull = true;
        // Unlike a glyph without a bitmap, this one is forgotten, so that it is tried again once
        // there is room. The reference to it is dead from here on, hence the null.
        face.m_Glyphs.erase(key);
        if (!m_bWarnedFull)
            MXWarningOn("Movie", "The glyph image is full: some text is left out for a frame");
        // BeginFrame leaves this set, so later fillings are not reported again.
        m_bWarnedFull = true;
        return nullptr;
    }
    for (uint32_t row = 0; row < bitmap.rows; ++row)
    {
        // Rows are stepped by pitch and not by width, since FreeType may pad them.
        const uint8_t* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        uint8_t* target = m_GlyphImage.m_acPixels.data() +
                          (std::size_t(m_ulShelfY + row) * kGlyphImageSize + m_ulShelfX) * 4;
        for (uint32_t column = 0; column < bitmap.width; ++column)
            target[column * 4 + 3] = source[column];
    }
    const float size = static_cast<float>(kGlyphImageSize);
    // The UVs span the bitmap without its padding, matching the width and height that the quad is
    // built from.
    glyph.m_vUVMin = MXVector2(static_cast<float>(m_ulShelfX) / size, static_cast<float>(m_ulShelfY) / size);
    glyph.m_vUVMax = MXVector2(static_cast<float>(m_ulShelfX + bitmap.width) / size,
                               static_cast<float>(m_ulShelfY + bitmap.rows) / size);
    glyph.m_bPlaced = true;
    m_ulShelfX += width;
    m_ulShelfHeight = std::max(m_ulShelfHeight, height);
    // Every change to the pixels takes a new version, as in the constructor and BeginFrame.
    m_GlyphImage.m_ulVersion = tInterfaceImage::NextVersion();
    return &glyph;
}

// Appends the text's quads to out without clearing it. False means only that the font is unknown;
// unusable numbers give true with nothing added.
bool MXMovieFontLibrary::LayOutText(const std::u16string& text, const std::string& font,
                                    const tMovieTextLayout& layout, std::vector<tInterfaceGlyph>& out)
{
    std::lock_guard lock(m_Lock);
    // ResolveFont locks m_Lock again while it is held here, so the mutex must be one that the same
    // thread can take twice.
    tFace* face = FindFace(ResolveFont(font));
    if (!face)
        return false;
    // Checked before rounding, as lround has no defined result for a NaN or an infinity.
    if (!std::isfinite(layout.m_fPixelSize) || !std::isfinite(layout.m_fX) || !std::isfinite(layout.m_fY) ||
        !std::isfinite(layout.m_fRotation))
        return true;
    // A size of 0.3 rounds to 0 and becomes 1; a size of 400 becomes 256.
    const uint32_t pixels = static_cast<uint32_t>(
        std::clamp(std::lround(layout.m_fPixelSize), 1L, static_cast<long>(kMovieFontMaxPixels)));
    if (FT_Set_Pixel_Sizes(face->m_pFace, 0, pixels) != 0)
        return true;
    // FreeType gives these in 1/64 pixel: 1216 is 19 pixels. They come from the field's own font,
    // so a fallback font does not change the line spacing.
    const FT_Size_Metrics& metrics = face->m_pFace->size->metrics;
    const float ascender = static_cast<float>(metrics.ascender) / 64.0f;
    const float lineHeight = static_cast<float>(metrics.height) / 64.0f;

    const float c = std::cos(layout.m_fRotation);
    const float s = std::sin(layout.m_fRotation);
    // Turns a point of the field about the field's top left corner. At a quarter turn c is 0 and s
    // is 1, so (10, 0) lands 10 below the corner.
    const auto place = [&](float x, float y)
    { return MXVector2(layout.m_fX + x * c - y * s, layout.m_fY + x * s + y * c); };

    float lineTop = 0.0f;
    // Adds the quads of glyphs first to end - 1 as one line at lineTop. The caller moves lineTop
    // on, also for lines that are empty or below the field.
    const auto emitLine =
        [&](const std::vector<tMovieShapedGlyph>& glyphs, std::size_t first, std::size_t end)
    {
        if (lineTop >= layout.m_fHeight)
            return;
        // Moves a wrapped line back to the left edge: if its first glyph has its pen at 42.5, one
        // at 55.2 is placed at 12.7, rounded to 13.
        const float origin = first < end ? glyphs[first].m_fX : 0.0f;
        const float baseline = std::round(lineTop + ascender);
        for (std::size_t i = first; i < end; ++i)
        {
            const tMovieShapedGlyph& shaped = glyphs[i];
            const tGlyph* glyph = FindOrRasterise(*shaped.m_pFace, shaped.m_ulIndex, pixels);
            // Skips spaces and glyphs the image had no room for; the others keep their places
            // because pen positions are already fixed.
            if (!glyph || !glyph->m_bPlaced)
                continue;
            const float left = std::round(shaped.m_fX - origin + shaped.m_fOffsetX) + float(glyph->m_iLeft);
            // Font offsets count upwards and the field downwards, hence the subtraction: a
            // baseline at 19 and a bitmap top of 15 put the top edge at 4.
            const float top = baseline - std::round(shaped.m_fOffsetY) - float(glyph->m_iTop);
            const float right = left + float(glyph->m_ulWidth);
            const float bottom = top + float(glyph->m_ulHeight);
            // Glyphs wholly outside the field are not drawn.
            if (left >= layout.m_fWidth || right <= 0.0f || top >= layout.m_fHeight || bottom <= 0.0f)
                continue;
            tInterfaceGlyph& added = out.emplace_back();
            added.m_avCorners[0] = place(left, top);
            added.m_avCorners[1] = place(right, top);
            added.m_avCorners[2] = place(right, bottom);
            added.m_avCorners[3] = place(left, bottom);
            added.m_vUVMin = glyph->m_vUVMin;
            added.m_vUVMax = glyph->m_vUVMax;
        }
    };

    std::size_t start = 0;
    // The <= lets an empty text, or one ending in a line feed, still produce its last empty line.
    // After the final line start is size + 1, which ends the loop.
    while (start <= text.size())
    {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::size_t length = end - start;
        // A carriage return before the line feed is dropped, so both kinds of line ending lay out
        // alike.
        if (length && text[start + length - 1] == u'\r')
            --length;

        // Runs of characters that one face has: the field's font first, installed fonts for the rest.
        std::vector<tMovieShapedGlyph> glyphs;
        float pen = 0.0f;
        const char16_t* line = text.data() + start;
        for (std::size_t runStart = 0; runStart < length;)
        {
            std::size_t units = 0;
            tFace* runFace = FaceFor(*face, MovieCodePointAt(line, length, runStart, units));
            std::size_t runEnd = runStart + units;
            // units is at least 1, so the run always grows. The character that ends a run is
            // looked up again as the start of the next.
            while (runEnd < length &&
                   FaceFor(*face, MovieCodePointAt(line, length, runEnd, units)) == runFace)
                runEnd += units;
            FT_Set_Pixel_Sizes(runFace->m_pFace, 0, pixels);
            // At this scale HarfBuzz answers in 1/64 pixel, which is why positions are divided by
            // 64: at 20 pixels the scale is 1280, and an advance of 832 is 13 pixels.
            hb_font_set_scale(runFace->m_pShapeFont, static_cast<int>(pixels) * 64,
                              static_cast<int>(pixels) * 64);
            hb_buffer_t* buffer = hb_buffer_create();
            // The whole line is the context the run is shaped in.
            hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(line), static_cast<int>(length),
                                static_cast<unsigned int>(runStart), static_cast<int>(runEnd - runStart));
            // Sets direction and script from the run's own characters. A right-to-left run comes
            // back in visual order, so the pen can always move to the right.
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(runFace->m_pShapeFont, buffer, nullptr, 0);
            unsigned int count = 0;
            const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
            for (unsigned int i = 0; i < count; ++i)
            {
                tMovieShapedGlyph& shaped = glyphs.emplace_back();
                shaped.m_pFace = runFace;
                shaped.m_ulIndex = infos[i].codepoint;
                shaped.m_fX = pen;
                shaped.m_fOffsetX = static_cast<float>(positions[i].x_offset) / 64.0f;
                shaped.m_fOffsetY = static_cast<float>(positions[i].y_offset) / 64.0f;
                shaped.m_fAdvance = static_cast<float>(positions[i].x_advance) / 64.0f;
                // Clusters count from the start of the line and not of the run, because the whole
                // line was passed in; they index line directly.
                const std::size_t cluster = infos[i].cluster;
                shaped.m_bSpace = cluster < length && (line[cluster] == u' ' || line[cluster] == u'\t');
                pen += shaped.m_fAdvance;
            }
            hb_buffer_destroy(buffer);
            runStart = runEnd;
        }

        std::size_t lineFirst = 0;
        std::size_t lastSpace = SIZE_MAX;
        for (std::size_t i = 0; i < glyphs.size(); ++i)
        {
            // A space never causes a break itself, so spaces may hang over the right edge.
            if (glyphs[i].m_bSpace)
            {
                lastSpace = i;
                continue;
            }
            const bool overflows =
                glyphs[i].m_fX + glyphs[i].m_fAdvance - glyphs[lineFirst].m_fX > layout.m_fWidth;
            // The first glyph of a line is kept even if it is wider than the field; breaking
            // before it would never get any further.
            if (!layout.m_bWrap || !overflows || i == lineFirst)
                continue;
            // In "one two" the space is glyph 3. If glyph 6 overflows, glyphs 0 to 2 are emitted
            // and the next line starts at 4, so the space is on neither line. Without a space to
            // break at, the word is cut before the overflowing glyph.
            const bool atSpace = lastSpace != SIZE_MAX && lastSpace > lineFirst;
            const std::size_t lineEnd = atSpace ? lastSpace : i;
            emitLine(glyphs, lineFirst, lineEnd);
            lineTop += lineHeight;
            lineFirst = atSpace ? lastSpace + 1 : i;
            // The old break point now lies before the new line and must not be used again.
            lastSpace = SIZE_MAX;
        }
        // The remainder is emitted here, and lineTop moves on even when there are no glyphs, so
        // blank lines keep their height.
        emitLine(glyphs, lineFirst, glyphs.size());
        lineTop += lineHeight;
        start = end + 1;
    }
    return true;
}
