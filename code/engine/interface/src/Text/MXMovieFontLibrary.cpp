// The only code of the interface that includes FreeType and HarfBuzz.
#include "Interface/MXMovieFontLibrary.h"

#include "Foundation/MXError.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>

struct MXMovieFontLibrary::tLibrary
{
    FT_Library m_pFreeType = nullptr;
};

struct MXMovieFontLibrary::tGlyph
{
    uint32_t m_ulWidth = 0, m_ulHeight = 0;
    int32_t m_iLeft = 0, m_iTop = 0; // from the pen on the baseline to the bitmap's top left, y up
    MXVector2 m_vUVMin, m_vUVMax;
    bool m_bPlaced = false; // false: no bitmap (a space) or no room
};

struct MXMovieFontLibrary::tFace
{
    std::string m_strName;
    std::vector<uint8_t> m_acBytes; // FreeType and HarfBuzz read the file in place
    FT_Face m_pFace = nullptr;
    hb_blob_t* m_pBlob = nullptr;
    hb_face_t* m_pShapeFace = nullptr;
    hb_font_t* m_pShapeFont = nullptr;
    std::map<uint64_t, tGlyph> m_Glyphs; // glyph index << 16 | pixel size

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
constexpr uint32_t kMovieFontGlyphPadding = 1;

struct tMovieShapedGlyph
{
    uint32_t m_ulIndex = 0;
    float m_fX = 0.0f; // pen position on the line, pixels
    float m_fOffsetX = 0.0f, m_fOffsetY = 0.0f;
    float m_fAdvance = 0.0f;
    bool m_bSpace = false;
};
} // namespace

MXMovieFontLibrary::MXMovieFontLibrary() : m_pLibrary(std::make_unique<tLibrary>())
{
    if (FT_Init_FreeType(&m_pLibrary->m_pFreeType) != 0)
    {
        m_pLibrary->m_pFreeType = nullptr;
        MXWarningOn("Movie", "FreeType could not be initialised: movie text is not drawn");
    }
    m_GlyphImage.m_ulWidth = kGlyphImageSize;
    m_GlyphImage.m_ulHeight = kGlyphImageSize;
    m_GlyphImage.m_acPixels.assign(std::size_t(kGlyphImageSize) * kGlyphImageSize * 4, 0);
    for (std::size_t i = 0; i < m_GlyphImage.m_acPixels.size(); i += 4)
        std::fill_n(m_GlyphImage.m_acPixels.begin() + static_cast<std::ptrdiff_t>(i), 3, uint8_t(255));
    m_GlyphImage.m_ulVersion = tInterfaceImage::NextVersion();
}

MXMovieFontLibrary::~MXMovieFontLibrary()
{
    m_apFaces.clear();
    if (m_pLibrary->m_pFreeType)
        FT_Done_FreeType(m_pLibrary->m_pFreeType);
}

bool MXMovieFontLibrary::AddFont(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::lock_guard lock(m_Lock);
    if (FindFace(name))
        return true;
    if (!m_pLibrary->m_pFreeType || bytes.empty())
    {
        MXWarningOn("Movie", "The font '%s' has no data", name.c_str());
        return false;
    }
    auto face = std::make_unique<tFace>();
    face->m_strName = name;
    face->m_acBytes = bytes;
    if (FT_New_Memory_Face(m_pLibrary->m_pFreeType, face->m_acBytes.data(),
                           static_cast<FT_Long>(face->m_acBytes.size()), 0, &face->m_pFace) != 0)
    {
        face->m_pFace = nullptr;
        MXWarningOn("Movie", "The font '%s' is no font file FreeType can read", name.c_str());
        return false;
    }
    if (!FT_IS_SCALABLE(face->m_pFace))
    {
        MXWarningOn("Movie", "The font '%s' is not scalable", name.c_str());
        return false;
    }
    face->m_pBlob = hb_blob_create(reinterpret_cast<const char*>(face->m_acBytes.data()),
                                   static_cast<unsigned int>(face->m_acBytes.size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
    face->m_pShapeFace = hb_face_create(face->m_pBlob, 0);
    face->m_pShapeFont = hb_font_create(face->m_pShapeFace);
    m_apFaces.push_back(std::move(face));
    return true;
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

MXMovieFontLibrary::tFace* MXMovieFontLibrary::FindFace(const std::string& name) const
{
    for (const auto& face : m_apFaces)
    {
        if (face->m_strName == name)
            return face.get();
    }
    return nullptr;
}

void MXMovieFontLibrary::BeginFrame()
{
    std::lock_guard lock(m_Lock);
    if (!m_bImageFull)
        return;
    for (const auto& face : m_apFaces)
        face->m_Glyphs.clear();
    for (std::size_t i = 3; i < m_GlyphImage.m_acPixels.size(); i += 4)
        m_GlyphImage.m_acPixels[i] = 0;
    m_ulShelfX = m_ulShelfY = m_ulShelfHeight = 0;
    m_bImageFull = false;
    m_GlyphImage.m_ulVersion = tInterfaceImage::NextVersion();
}

const MXMovieFontLibrary::tGlyph* MXMovieFontLibrary::FindOrRasterise(tFace& face, uint32_t glyphIndex,
                                                                      uint32_t pixelSize)
{
    const uint64_t key = uint64_t(glyphIndex) << 16 | pixelSize;
    auto found = face.m_Glyphs.find(key);
    if (found != face.m_Glyphs.end())
        return &found->second;
    tGlyph& glyph = face.m_Glyphs[key];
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
        face.m_Glyphs.erase(key);
        if (!m_bWarnedFull)
            MXWarningOn("Movie", "The glyph image is full: some text is left out for a frame");
        m_bWarnedFull = true;
        return nullptr;
    }
    for (uint32_t row = 0; row < bitmap.rows; ++row)
    {
        const uint8_t* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        uint8_t* target = m_GlyphImage.m_acPixels.data() +
                          (std::size_t(m_ulShelfY + row) * kGlyphImageSize + m_ulShelfX) * 4;
        for (uint32_t column = 0; column < bitmap.width; ++column)
            target[column * 4 + 3] = source[column];
    }
    const float size = static_cast<float>(kGlyphImageSize);
    glyph.m_vUVMin = MXVector2(static_cast<float>(m_ulShelfX) / size, static_cast<float>(m_ulShelfY) / size);
    glyph.m_vUVMax = MXVector2(static_cast<float>(m_ulShelfX + bitmap.width) / size,
                               static_cast<float>(m_ulShelfY + bitmap.rows) / size);
    glyph.m_bPlaced = true;
    m_ulShelfX += width;
    m_ulShelfHeight = std::max(m_ulShelfHeight, height);
    m_GlyphImage.m_ulVersion = tInterfaceImage::NextVersion();
    return &glyph;
}

bool MXMovieFontLibrary::LayOutText(const std::u16string& text, const std::string& font,
                                    const tMovieTextLayout& layout, std::vector<tInterfaceGlyph>& out)
{
    std::lock_guard lock(m_Lock);
    tFace* face = FindFace(ResolveFont(font));
    if (!face)
        return false;
    if (!std::isfinite(layout.m_fPixelSize) || !std::isfinite(layout.m_fX) || !std::isfinite(layout.m_fY) ||
        !std::isfinite(layout.m_fRotation))
        return true;
    const uint32_t pixels = static_cast<uint32_t>(
        std::clamp(std::lround(layout.m_fPixelSize), 1L, static_cast<long>(kMovieFontMaxPixels)));
    if (FT_Set_Pixel_Sizes(face->m_pFace, 0, pixels) != 0)
        return true;
    const FT_Size_Metrics& metrics = face->m_pFace->size->metrics;
    const float ascender = static_cast<float>(metrics.ascender) / 64.0f;
    const float lineHeight = static_cast<float>(metrics.height) / 64.0f;
    hb_font_set_scale(face->m_pShapeFont, static_cast<int>(pixels) * 64, static_cast<int>(pixels) * 64);

    const float c = std::cos(layout.m_fRotation);
    const float s = std::sin(layout.m_fRotation);
    const auto place = [&](float x, float y)
    { return MXVector2(layout.m_fX + x * c - y * s, layout.m_fY + x * s + y * c); };

    float lineTop = 0.0f;
    const auto emitLine =
        [&](const std::vector<tMovieShapedGlyph>& glyphs, std::size_t first, std::size_t end)
    {
        if (lineTop >= layout.m_fHeight)
            return;
        const float origin = first < end ? glyphs[first].m_fX : 0.0f;
        const float baseline = std::round(lineTop + ascender);
        for (std::size_t i = first; i < end; ++i)
        {
            const tMovieShapedGlyph& shaped = glyphs[i];
            const tGlyph* glyph = FindOrRasterise(*face, shaped.m_ulIndex, pixels);
            if (!glyph || !glyph->m_bPlaced)
                continue;
            const float left = std::round(shaped.m_fX - origin + shaped.m_fOffsetX) + float(glyph->m_iLeft);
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
    while (start <= text.size())
    {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::size_t length = end - start;
        if (length && text[start + length - 1] == u'\r')
            --length;

        std::vector<tMovieShapedGlyph> glyphs;
        if (length)
        {
            hb_buffer_t* buffer = hb_buffer_create();
            hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data() + start),
                                static_cast<int>(length), 0, static_cast<int>(length));
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(face->m_pShapeFont, buffer, nullptr, 0);
            unsigned int count = 0;
            const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
            float pen = 0.0f;
            for (unsigned int i = 0; i < count; ++i)
            {
                tMovieShapedGlyph& shaped = glyphs.emplace_back();
                shaped.m_ulIndex = infos[i].codepoint;
                shaped.m_fX = pen;
                shaped.m_fOffsetX = static_cast<float>(positions[i].x_offset) / 64.0f;
                shaped.m_fOffsetY = static_cast<float>(positions[i].y_offset) / 64.0f;
                shaped.m_fAdvance = static_cast<float>(positions[i].x_advance) / 64.0f;
                const std::size_t cluster = infos[i].cluster;
                shaped.m_bSpace =
                    cluster < length && (text[start + cluster] == u' ' || text[start + cluster] == u'\t');
                pen += shaped.m_fAdvance;
            }
            hb_buffer_destroy(buffer);
        }

        std::size_t lineFirst = 0;
        std::size_t lastSpace = SIZE_MAX;
        for (std::size_t i = 0; i < glyphs.size(); ++i)
        {
            if (glyphs[i].m_bSpace)
            {
                lastSpace = i;
                continue;
            }
            const bool overflows =
                glyphs[i].m_fX + glyphs[i].m_fAdvance - glyphs[lineFirst].m_fX > layout.m_fWidth;
            if (!layout.m_bWrap || !overflows || i == lineFirst)
                continue;
            const bool atSpace = lastSpace != SIZE_MAX && lastSpace > lineFirst;
            const std::size_t lineEnd = atSpace ? lastSpace : i;
            emitLine(glyphs, lineFirst, lineEnd);
            lineTop += lineHeight;
            lineFirst = atSpace ? lastSpace + 1 : i;
            lastSpace = SIZE_MAX;
        }
        emitLine(glyphs, lineFirst, glyphs.size());
        lineTop += lineHeight;
        start = end + 1;
    }
    return true;
}
