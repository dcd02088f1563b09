// Glyph quads of bitmap-font text: placement, line feeds, clipping, wrapping and vertex budgets.
#include "ProjectData/MXProjectData_Core_Font.h"
#include "Rendering/MXTextQuads.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Glyphs 8x10 pixels advancing 9; 'W' is wider (16, advancing 17); code 10 and 200 have no cells drawn.
MXProjectData_Core_Font MakeFont(uint32_t cells = MXProjectData_Core_Font::kCharacterCount)
{
    MXProjectData_Core_Font font;
    font.m_ulFontSize = 16;
    font.m_apCharacters.resize(cells);
    for (uint32_t c = 0; c < cells; ++c)
    {
        MXProjectData_Core_Font_Character& glyph = font.m_apCharacters[c];
        glyph.m_ulId = c;
        if (c == 10)
            continue;
        glyph.m_vSize = MXVector2(c == 'W' ? 16.0f : 8.0f, 10.0f);
        glyph.m_vOffset.x = 1;
        glyph.m_vOffset.y = 2;
        glyph.m_slAdvanceX = c == 'W' ? 17 : 9;
        glyph.m_vUV.m_vMin = MXVector2(static_cast<float>(c) / 256.0f, 0.0f);
        glyph.m_vUV.m_vMax = MXVector2(static_cast<float>(c + 1) / 256.0f, 1.0f);
    }
    return font;
}

tTextLayout Layout(float x, float y, float clipWidth = 100.0f, float clipHeight = 100.0f)
{
    tTextLayout layout;
    layout.m_fX = x;
    layout.m_fY = y;
    layout.m_uColor = 0x11223344u;
    layout.m_fClipWidth = clipWidth;
    layout.m_fClipHeight = clipHeight;
    layout.m_fViewportWidth = 100.0f;
    layout.m_fViewportHeight = 100.0f;
    return layout;
}

// Pixel x of a vertex's normalised position in the 100-pixel viewport.
float PixelX(const tTextVertex& v)
{
    return (v.x + 1.0f) * 50.0f;
}
float PixelY(const tTextVertex& v)
{
    return (1.0f - v.y) * 50.0f;
}
} // namespace

TEST(TextQuads, GlyphsAreTwoTrianglesAtThePenAndALineFeedStartsALine)
{
    const MXProjectData_Core_Font font = MakeFont();
    std::vector<tTextVertex> out(64);
    float cursor = 0.0f;
    const uint32_t triangles = MXBuildTextQuads(cursor, font, Layout(10.4f, 20.6f), out.data(), 64, "A\nB");
    EXPECT_EQ(triangles, 4u);
    EXPECT_EQ(cursor, 32.0f) << "the line feed and the end each add the line height";
    // Corners A, B, C, A, C, D of the first glyph at the rounded pen (10, 21) plus its offset (1, 2).
    EXPECT_NEAR(PixelX(out[0]), 11.0f, 1e-3f);
    EXPECT_NEAR(PixelY(out[0]), 23.0f, 1e-3f);
    EXPECT_NEAR(PixelX(out[2]), 19.0f, 1e-3f);
    EXPECT_NEAR(PixelY(out[2]), 33.0f, 1e-3f);
    EXPECT_FLOAT_EQ(out[1].u, static_cast<float>('A' + 1) / 256.0f);
    EXPECT_EQ(out[5].u, out[0].u);
    EXPECT_EQ(out[5].v, 1.0f);
    EXPECT_EQ(out[0].z, 0.0f);
    EXPECT_EQ(out[4].m_uColor, 0x11223344u);
    // The second glyph: back to the start x, one line down.
    EXPECT_NEAR(PixelX(out[6]), 11.4f, 1e-4f);
    EXPECT_NEAR(PixelY(out[6]), 39.0f, 1e-3f);
}

TEST(TextQuads, ClippingBudgetsAndUnknownCodes)
{
    const MXProjectData_Core_Font font = MakeFont();
    std::vector<tTextVertex> out(64);
    float cursor = 0.0f;
    // Wholly left of 0: skipped, yet the pen moves past it; partly inside: drawn whole.
    EXPECT_EQ(MXBuildTextQuads(cursor, font, Layout(-20.0f, 0.0f), out.data(), 64, "AAAA"), 4u);
    EXPECT_NEAR(PixelX(out[0]), -1.0f, 1e-3f);
    EXPECT_EQ(MXBuildTextQuads(cursor, font, Layout(0.0f, 0.0f, 20.0f), out.data(), 64, "AAAA"), 6u);
    EXPECT_EQ(MXBuildTextQuads(cursor, font, Layout(0.0f, 0.0f), out.data(), 5, "A"), 0u) << "budget of five";
    EXPECT_EQ(MXBuildTextQuads(cursor, font, Layout(0.0f, 0.0f), out.data(), 12, "AAA"), 4u)
        << "two glyphs fit twelve vertices";
    // Codes of 128 and above are glyph 0 in 8-bit text, glyph 127 in 16-bit text.
    MXBuildTextQuads(cursor, font, Layout(0.0f, 0.0f), out.data(), 64, "\xC8");
    EXPECT_FLOAT_EQ(out[1].u, 1.0f / 256.0f);
    const char16_t wide[] = {0x4E2D, 0};
    MXBuildTextQuadsWide(cursor, font, Layout(0.0f, 0.0f), out.data(), 64, wide, false);
    EXPECT_FLOAT_EQ(out[1].u, 128.0f / 256.0f);
    // A font of fewer cells than codes draws only what it holds.
    const MXProjectData_Core_Font small = MakeFont(100);
    EXPECT_EQ(MXBuildTextQuads(cursor, small, Layout(0.0f, 0.0f), out.data(), 64, "A\xC8z"), 4u);
}

TEST(TextQuads, WideTextKeepsTheCallersBudgetAndWrapsBeforeTheEdge)
{
    const MXProjectData_Core_Font font = MakeFont();
    std::vector<tTextVertex> out(64);
    float cursor = 0.0f;
    const char16_t three[] = {u'A', u'A', u'A', 0};
    EXPECT_EQ(MXBuildTextQuadsWide(cursor, font, Layout(0.0f, 0.0f), out.data(), 12, three, false), 4u);

    // Element 30 pixels wide: three 'A' end at 8, 17 and 26; the 'W' at 27 would reach 43 and starts the
    // next line.
    const char16_t text[] = {u'A', u'A', u'A', u'W', 0};
    cursor = 0.0f;
    EXPECT_EQ(
        MXBuildTextQuadsWide(cursor, font, Layout(0.0f, 0.0f, 30.0f, 100.0f), out.data(), 64, text, true),
        8u);
    EXPECT_NEAR(PixelY(out[12]), 2.0f, 1e-3f);
    EXPECT_NEAR(PixelX(out[18]), 1.0f, 1e-3f);
    EXPECT_NEAR(PixelY(out[18]), 18.0f, 1e-3f);
    EXPECT_EQ(cursor, 32.0f);
    cursor = 0.0f;
    MXBuildTextQuadsWide(cursor, font, Layout(0.0f, 0.0f, 30.0f, 100.0f), out.data(), 64, text, false);
    EXPECT_NEAR(PixelY(out[18]), 2.0f, 1e-3f) << "without wrap the line goes on (and is clipped)";

    tTextStreamSet set{};
    set.m_ulCount = 3;
    MXResetStreamSet(set);
    EXPECT_EQ(set.m_aEntries[7].m_usBuffer, 0xFFFFu);
    EXPECT_EQ(set.m_aEntries[0].m_ulValue, 4u);
    EXPECT_EQ(set.m_ulCount, 0u);
}
