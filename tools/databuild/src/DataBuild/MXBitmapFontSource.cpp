/*
 * Turns a short XML source into a bitmap font: an XML glyph table and one square texture page.
 * MXParseBitmapFontSource reads the family and pixel size, and MXRenderBitmapFont then asks
 * MXFindSystemFontFile for an installed font of that family and draws its characters through
 * FreeType. The glyphs land row by row in a sheet of alpha values, while the table records where
 * each one went. FontDds finally wraps the sheet as an image. Each public function returns false
 * with the reason in `error`, without naming the source file, which the caller adds.
 */
#include "DataBuild/MXBitmapFontSource.h"

#include "Foundation/MXStringUtils.h"
#include "Toolbox/MXToolbox.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// Side of the page in pixels. The message for glyphs that do not fit spells this size out, so the
// two change together.
constexpr uint32_t kFontPageSize = 256;
// Printable ASCII, both ends included: 95 characters.
constexpr uint32_t kFontFirst = 32;
constexpr uint32_t kFontLast = 126;

// Least significant byte first whatever the host's byte order, as DDS requires: 124 becomes 7C 00
// 00 00.
void FontPut32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An uncompressed 32-bit DDS of one mip level, as the sample's other textures.
std::vector<uint8_t> FontDds(const std::vector<uint8_t>& alpha, uint32_t size)
{
    // `alpha` must hold size x size values, row by row. The result is 4 bytes of magic, 124 of
    // header and 4 per pixel: 262272 bytes for a 256 page.
    std::vector<uint8_t> out;
    out.insert(out.end(), {'D', 'D', 'S', ' '});
    FontPut32(out, 124);
    FontPut32(out, 0x00021007u); // caps, height, width, pixel format, mip count
    FontPut32(out, size);
    FontPut32(out, size);
    // Bytes in one row of pixels: 256 x 4 = 1024.
    FontPut32(out, size * 4);
    FontPut32(out, 0);
    FontPut32(out, 1);
    for (int i = 0; i < 11; ++i)
        FontPut32(out, 0);
    FontPut32(out, 32);
    FontPut32(out, 0x41u); // RGB with alpha
    FontPut32(out, 0);
    FontPut32(out, 32);
    FontPut32(out, 0x00FF0000u);
    FontPut32(out, 0x0000FF00u);
    FontPut32(out, 0x000000FFu);
    FontPut32(out, 0xFF000000u);
    FontPut32(out, 0x00401008u);
    for (int i = 0; i < 4; ++i)
        FontPut32(out, 0);
    // Every pixel is white and only its alpha varies, so text can be tinted when drawn. Alpha goes
    // last because its mask covers the highest byte of a little-endian word.
    for (const uint8_t a : alpha)
        out.insert(out.end(), {0xFF, 0xFF, 0xFF, a});
    return out;
}

struct FontLibraryCloser
{
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FontFaceCloser
{
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

} // namespace

// `file` must come in empty: it is set only when the family is found, and success is read from it
// at the end.
bool MXFindSystemFontFile(const std::string& family, std::string& file, std::string& error)
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
    {
        error = "fontconfig could not be initialised";
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Both substitutions must run before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    // fontconfig always offers its best font; only one of the family named is the family's.
    bool ofFamily = false;
    FcChar8* name = nullptr;
    // A font may carry several family names, so each is compared, ignoring case, until one fits.
    for (int i = 0; match && !ofFamily && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch;
         ++i)
        ofFamily = name && FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
    FcChar8* path = nullptr;
    // The path points into `match`, so it is copied before that pattern is destroyed.
    if (ofFamily && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    if (file.empty())
        error = "no font of the family '" + family + "' was found";
    return !file.empty();
}

bool MXParseBitmapFontSource(const std::string& text, tBitmapFontSource& out, std::string& error)
{
    // rapidxml parses in place and its nodes point into this buffer: it must be writable, end in a
    // zero and outlive `document`.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> document;
    MXToolbox::tXmlParseError parseError;
    if (!MXToolbox::ParseXml(document, buffer.data(), &parseError))
    {
        error = "Parse error : " + parseError.m_strWhat;
        return false;
    }
    const rapidxml::xml_node<char>* root = document.first_node();
    if (!root || std::strcmp(root->name(), "bitmapfont") != 0)
    {
        error = "the generator must be <bitmapfont family=\"...\" pixels=\"...\"/>";
        return false;
    }
    // An attribute that is absent leaves the value `out` came in with; the range check below
    // judges the outcome.
    for (const rapidxml::xml_attribute<char>* a = root->first_attribute(); a; a = a->next_attribute())
    {
        if (std::strcmp(a->name(), "family") == 0)
            out.m_strFamily = a->value();
        else if (std::strcmp(a->name(), "pixels") == 0)
            out.m_ulPixels = MXStringToUInt32(a->value());
        else
        {
            error = std::string("unknown attribute '") + a->name() + "'";
            return false;
        }
    }
    if (out.m_ulPixels < 6 || out.m_ulPixels > 64 || out.m_strFamily.empty())
    {
        error = "pixels must be 6 to 64 and the family named";
        return false;
    }
    return true;
}

// `out` is assigned only after the last glyph has fitted, so a failure leaves it untouched.
// `pageFile` is just the name written into the table; nothing is saved to disk here.
bool MXRenderBitmapFont(const tBitmapFontSource& source, const std::string& pageFile, tBitmapFontFiles& out,
                        std::string& error)
{
    std::string file;
    if (!MXFindSystemFontFile(source.m_strFamily, file, error))
        return false;
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary))
    {
        error = "FreeType could not be initialised";
        return false;
    }
    // Declared before the face so that it is destroyed after it: closing the library first would
    // free the face too, and the face's closer would then free it again.
    std::unique_ptr<FT_LibraryRec_, FontLibraryCloser> library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), file.c_str(), 0, &rawFace))
    {
        error = "the font file '" + file + "' could not be opened";
        return false;
    }
    std::unique_ptr<FT_FaceRec_, FontFaceCloser> face(rawFace);
    // A width of 0 means the same as the height.
    if (FT_Set_Pixel_Sizes(face.get(), 0, source.m_ulPixels))
    {
        error = "the font cannot be drawn at that size";
        return false;
    }
    // FreeType's metrics count 64ths of a pixel: 1152 >> 6 is 18 whole pixels.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const uint32_t lineHeight = static_cast<uint32_t>(face->size->metrics.height >> 6);

    std::vector<uint8_t> alpha(kFontPageSize * kFontPageSize, 0);
    std::string chars;
    // The pen starts one pixel in and moves one pixel further than each cell, which keeps
    // neighbouring glyphs apart.
    uint32_t penX = 1, penY = 1, rowHeight = 0, count = 0;
    for (uint32_t code = kFontFirst; code <= kFontLast; ++code)
    {
        // A character that fails to load is left out of the table and the count. One the font
        // merely lacks does not fail: FreeType draws its missing-glyph shape.
        if (FT_Load_Char(face.get(), code, FT_LOAD_RENDER))
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        // A cell of zero width would not move the pen: blanks get an empty cell as wide as their advance.
        const bool blank = bitmap.width == 0 || bitmap.rows == 0;
        const uint32_t w =
            blank ? static_cast<uint32_t>(std::max<FT_Pos>(glyph->advance.x >> 6, 1)) : bitmap.width;
        const uint32_t h = blank ? 1u : bitmap.rows;
        // The extra pixel keeps the last column clear: at x 250 a glyph 8 wide gives 259, over
        // 256, so it starts the next row at x 1, below the tallest glyph of this row.
        if (penX + w + 1 > kFontPageSize)
        {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        if (penY + h + 1 > kFontPageSize)
        {
            error = "the glyphs do not fit a page of 256 x 256 pixels";
            return false;
        }
        // Rows in the glyph's bitmap are `pitch` bytes apart, which may differ from its width, and
        // the pitch is signed.
        for (uint32_t y = 0; y < h && !blank; ++y)
            for (uint32_t x = 0; x < w; ++x)
                alpha[(penY + y) * kFontPageSize + penX + x] =
                    bitmap.buffer[static_cast<std::ptrdiff_t>(y) * bitmap.pitch + x];
        // Distance from the top of the line to the top of the glyph: ascender 18 and bitmap top 13
        // give 5. A glyph reaching above the ascender would come out negative and is written as 0.
        const int offsetY = ascender - glyph->bitmap_top;
        chars += "    <char id=\"" + std::to_string(code) + "\" x=\"" + std::to_string(penX) + "\" y=\"" +
                 std::to_string(penY) + "\" width=\"" + std::to_string(w) + "\" height=\"" +
                 std::to_string(h) + "\" xoffset=\"" +
                 std::to_string(std::max(0, static_cast<int>(glyph->bitmap_left))) + "\" yoffset=\"" +
                 std::to_string(std::max(0, offsetY)) + "\" xadvance=\"" +
                 std::to_string(glyph->advance.x >> 6) + "\" page=\"0\" />\n";
        ++count;
        penX += w + 1;
        rowHeight = std::max(rowHeight, h);
    }
    const std::string size = std::to_string(kFontPageSize);
    // Put together last because the number of characters stands before their entries and is known
    // only now.
    out.m_strDescription = "<?xml version=\"1.0\"?>\n<font>\n  <info face=\"" + source.m_strFamily +
                           "\" size=\"" + std::to_string(lineHeight) + "\" />\n  <common lineHeight=\"" +
                           std::to_string(lineHeight) + "\" base=\"" + std::to_string(ascender) +
                           "\" scaleW=\"" + size + "\" scaleH=\"" + size +
                           "\" pages=\"1\" />\n  <pages>\n    <page id=\"0\" file=\"" + pageFile +
                           "\" />\n  </pages>\n  <chars count=\"" + std::to_string(count) + "\">\n" + chars +
                           "  </chars>\n</font>\n";
    out.m_acPage = FontDds(alpha, kFontPageSize);
    return true;
}
