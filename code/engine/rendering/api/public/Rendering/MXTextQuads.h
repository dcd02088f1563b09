// Bitmap-font text as textured triangles for the debug and interface passes: each drawn glyph is two
// triangles (six vertices) in normalised device coordinates, y up, textured from the font's page. The
// 8-bit form serves debug text and the log; the 16-bit form serves widget text and can wrap. Codes the
// font's table does not hold are skipped.
#pragma once

#include <cstdint>

class MXProjectData_Core_Font;
class MXProjectData_Core_Raw_Texture;
class MXVertexBufferSource_tVertexDeclaration;

struct tTextVertex
{
    float x, y, z;
    float u, v;
    uint32_t m_uColor; // the caller's packed colour
};
static_assert(sizeof(tTextVertex) == 24, "the font vertex format is 24 bytes");

// Vertex-stream description the text passes bind.
struct tTextStreamSet
{
    struct tEntry
    {
        uint16_t m_usBuffer;
        uint32_t m_ulValue;
    };
    tEntry m_aEntries[8];
    uint32_t m_ulCount;
    uint8_t m_bFlag;
};

struct tTextLayout
{
    float m_fX = 0.0f; // start, pixels from the top left
    float m_fY = 0.0f;
    uint32_t m_uColor = 0xFFFFFFFFu;
    float m_fClipWidth = 0.0f; // glyphs wholly outside 0..clip are skipped (they still advance)
    float m_fClipHeight = 0.0f;
    float m_fViewportWidth = 1.0f; // what positions are normalised by
    float m_fViewportHeight = 1.0f;
};

// Lays out an 8-bit string; codes of 128 and above are drawn as glyph 0. Writes only while six vertices
// of the budget remain. A line feed moves the pen to the next line and adds the line height to
// fLineCursor, which gains it once more at the end. Returns the triangles written.
uint32_t MXBuildTextQuads(float& fLineCursor, const MXProjectData_Core_Font& font, const tTextLayout& layout,
                          tTextVertex* pOut, uint32_t ulVertexBudget, const char* szText);
// The 16-bit form: codes of 128 and above are drawn as glyph 127; with bWrap, a glyph that would reach
// the clip width starts a new line. At most 65536 vertices are written, never more than the budget.
uint32_t MXBuildTextQuadsWide(float& fLineCursor, const MXProjectData_Core_Font& font,
                              const tTextLayout& layout, tTextVertex* pOut, uint32_t ulVertexBudget,
                              const char16_t* szText, bool bWrap);
void MXResetStreamSet(tTextStreamSet& set);
// The texture resource of a font's page: the font names it by file ("debug_page.dds"), the resource
// carries the name without the extension. Null when it is not loaded.
MXProjectData_Core_Raw_Texture* MXFindFontPage(const MXProjectData_Core_Font& font);
// The vertex buffer layout of tTextVertex, for the passes that draw text.
void MXTextVertexDeclaration(MXVertexBufferSource_tVertexDeclaration& out);
