/*
 * Turns a string into textured triangles in clip space, six vertices per visible glyph, from the
 * cell sizes, offsets and UVs of a bitmap font. The narrow and wide entry points share one
 * template; they differ in character type, in the cell used for codes of 128 and above, and in
 * wrapping, which only the wide one offers. fLineCursor grows by the height of the text laid out,
 * so a caller can stack several strings. Helpers beside them reset a stream set, describe the
 * vertex layout and look up the font's texture.
 */
#include "Rendering/MXTextQuads.h"

#include "ProjectData/MXProjectData_Core_Font.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXVertexBufferSource.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kTextWideVertexLimit = 65536;

template <typename tChar>
uint32_t TextQuadsBuild(float& fLineCursor, const MXProjectData_Core_Font& font, const tTextLayout& layout,
                        tTextVertex* pOut, uint32_t ulBudget, const tChar* szText, bool bWide, bool bWrap)
{
    uint32_t triangles = 0;
    if (!szText)
        return 0;
    const float lineHeight = static_cast<float>(font.m_ulFontSize);
    const float startX = std::floor(layout.m_fX + 0.5f);
    float penX = startX;
    float penY = std::floor(layout.m_fY + 0.5f);
    const auto lineFeed = [&]
    {
        penX = bWide ? startX : layout.m_fX;
        penY += lineHeight;
        fLineCursor += lineHeight;
    };
    for (const tChar* p = szText; *p; ++p)
    {
        // A quad is written whole or not at all; the text ends here once fewer than six vertices
        // remain.
        if (ulBudget < 6)
            break;
        uint32_t code = static_cast<uint32_t>(*p);
        if (code >= 128)
            code = bWide ? 127 : 0;
        // The code stays 10 after the feed, so a font whose cell 10 has a width still draws and
        // advances it.
        if (code == 10)
            lineFeed();
        // Fonts made elsewhere may hold fewer cells than codes: those are not drawn.
        if (code >= font.m_apCharacters.size())
            continue;
        const MXProjectData_Core_Font_Character& glyph = font.m_apCharacters[code];
        const float width = glyph.m_vSize.x;
        const float height = glyph.m_vSize.y;
        if (width == 0.0f)
            continue;
        // Touching the edge already wraps: with a clip width of 100, a pen at 95 and a glyph 5
        // wide start a new line.
        if (bWrap && code != 10 && layout.m_fClipWidth <= penX + width)
            lineFeed();
        // Glyphs outside use no vertices and no budget, yet the pen still moves past them.
        const bool outside = penX + width < 0.0f || penX >= layout.m_fClipWidth || penY + height < 0.0f ||
                             penY >= layout.m_fClipHeight;
        if (!outside)
        {
            const float left = penX + static_cast<float>(glyph.m_vOffset.x);
            const float top = penY + static_cast<float>(glyph.m_vOffset.y);
            // For a viewport 800 wide, 0, 400 and 800 map to -1, 0 and 1. The vertical version
            // flips the sign, because y grows downwards in the layout and upwards in clip space.
            const auto nx = [&](float x) { return x / layout.m_fViewportWidth * 2.0f - 1.0f; };
            const auto ny = [&](float y) { return -(y / layout.m_fViewportHeight * 2.0f - 1.0f); };
            const MXVector2& uvMin = glyph.m_vUV.m_vMin;
            const MXVector2& uvMax = glyph.m_vUV.m_vMax;
            const tTextVertex a{nx(left), ny(top), 0.0f, uvMin.x, uvMin.y, layout.m_uColor};
            const tTextVertex b{nx(left + width), ny(top), 0.0f, uvMax.x, uvMin.y, layout.m_uColor};
            const tTextVertex c{nx(left + width), ny(top + height), 0.0f, uvMax.x, uvMax.y, layout.m_uColor};
            const tTextVertex d{nx(left), ny(top + height), 0.0f, uvMin.x, uvMax.y, layout.m_uColor};
            pOut[0] = a;
            pOut[1] = b;
            pOut[2] = c;
            pOut[3] = a;
            pOut[4] = c;
            pOut[5] = d;
            pOut += 6;
            ulBudget -= 6;
            triangles += 2;
        }
        penX += static_cast<float>(glyph.m_slAdvanceX);
    }
    // The last line has no feed of its own: two lines at font size 16 add 16 at the line feed and
    // 16 here.
    fLineCursor += lineHeight;
    return triangles;
}
} // namespace

uint32_t MXBuildTextQuads(float& fLineCursor, const MXProjectData_Core_Font& font, const tTextLayout& layout,
                          tTextVertex* pOut, uint32_t ulVertexBudget, const char* szText)
{
    return TextQuadsBuild(fLineCursor, font, layout, pOut, ulVertexBudget,
                          reinterpret_cast<const unsigned char*>(szText), false, false);
}

uint32_t MXBuildTextQuadsWide(float& fLineCursor, const MXProjectData_Core_Font& font,
                              const tTextLayout& layout, tTextVertex* pOut, uint32_t ulVertexBudget,
                              const char16_t* szText, bool bWrap)
{
    return TextQuadsBuild(fLineCursor, font, layout, pOut, std::min(ulVertexBudget, kTextWideVertexLimit),
                          szText, true, bWrap);
}

void MXResetStreamSet(tTextStreamSet& set)
{
    for (tTextStreamSet::tEntry& entry : set.m_aEntries)
        entry = {0xFFFFu, 4u};
    set.m_ulCount = 0;
    set.m_bFlag = 0;
}

// The offsets follow tTextVertex: 12 bytes of position, 8 of UV, then the colour at 20. The other
// streams of out are left as the caller set them.
void MXTextVertexDeclaration(MXVertexBufferSource_tVertexDeclaration& out)
{
    out.m_usVertexStride = static_cast<uint16_t>(sizeof(tTextVertex));
    out.m_position = {0, VERTEX_FORMAT_FLOAT32x3};
    out.m_uv[0] = {12, VERTEX_FORMAT_FLOAT32x2};
    out.m_color = {20, VERTEX_FORMAT_UNORM8x4};
}

MXProjectData_Core_Raw_Texture* MXFindFontPage(const MXProjectData_Core_Font& font)
{
    std::string name = font.m_strFontPage;
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.find_last_of("\\/");
    // Cuts an extension only from the last part of the path: fonts/page.tga becomes fonts/page,
    // while fonts.v2/page stays whole.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    return MXProjectData_Core_Raw_Texture::FindByName(name.c_str());
}
