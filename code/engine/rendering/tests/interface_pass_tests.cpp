// The interface pass's placement work: videos fitted to the target, widget text laid out per element
// within the shared text buffer, and widget elements of unknown kinds.
#include "ProjectData/MXProjectData_Core_Font.h"
#include "RenderTestSupport.h"
#include "Rendering/Handlers/MXRenderNodeHandler_DrawInterface.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(InterfacePass, VideosFillTheTargetKeepingTheirAspect)
{
    struct tCase
    {
        float m_fVideoWidth, m_fVideoHeight;
        tInterfaceRect m_Expected;
    };
    const tCase cases[] = {
        {1280.0f, 720.0f, {0.0f, 0.0f, 1920.0f, 1080.0f}},
        {640.0f, 480.0f, {240.0f, 0.0f, 1680.0f, 1080.0f}},
        {3840.0f, 1080.0f, {0.0f, 270.0f, 1920.0f, 810.0f}},
        {1920.0f, 1080.0f, {0.0f, 0.0f, 1920.0f, 1080.0f}},
    };
    for (const tCase& row : cases)
    {
        SCOPED_TRACE(row.m_fVideoWidth);
        const tInterfaceRect rect =
            MXFitInterfaceVideo(1920.0f, 1080.0f, row.m_fVideoWidth, row.m_fVideoHeight);
        EXPECT_FLOAT_EQ(rect.x0, row.m_Expected.x0);
        EXPECT_FLOAT_EQ(rect.y0, row.m_Expected.y0);
        EXPECT_FLOAT_EQ(rect.x1, row.m_Expected.x1);
        EXPECT_FLOAT_EQ(rect.y1, row.m_Expected.y1);
    }
}

TEST(InterfacePass, WidgetTextWrapsInsideItsElementAndStopsAtTheEndOfTheBuffer)
{
    const MXProjectData_Core_Font font = render_test::FixedCellFont(20, 10.0f, 16.0f);
    std::vector<tInterfaceElement> elements(3);
    elements[0].m_iKind = 0;
    elements[0].m_pFont = &font;
    elements[0].m_vPosition = MXVector2(100.0f, 50.0f);
    elements[0].m_vSize = MXVector2(35.0f, 100.0f); // right edge 135: three glyphs a line
    elements[0].m_ulFlags = 1;
    elements[0].m_strText = u"abcdefg";
    elements[1].m_iKind = 1;
    elements[2] = elements[0];
    elements[2].m_ulFlags = 0;

    std::vector<tTextVertex> out(1000);
    const std::vector<uint32_t> triangles =
        MXRenderNodeHandler_DrawInterface::LayOutWidgetText(elements, 400.0f, 400.0f, out.data(), 1000);
    ASSERT_EQ(triangles.size(), 3u);
    EXPECT_EQ(triangles[0], 14u) << "seven glyphs on three lines";
    EXPECT_EQ(triangles[1], 0u);
    EXPECT_EQ(triangles[2], 8u) << "without wrap the glyphs past the edge are clipped";
    // 'd', the fourth glyph, opens the second line at the element's x.
    EXPECT_FLOAT_EQ((out[18].x + 1.0f) * 200.0f, 100.0f);
    EXPECT_FLOAT_EQ((1.0f - out[18].y) * 200.0f, 70.0f);

    // A buffer for five glyphs: the first element fills it, the second gets nothing.
    const std::vector<uint32_t> cut =
        MXRenderNodeHandler_DrawInterface::LayOutWidgetText(elements, 400.0f, 400.0f, out.data(), 30);
    EXPECT_EQ(cut[0], 10u);
    EXPECT_EQ(cut[2], 0u);

    MXTestLog log;
    tInterfaceElement odd;
    odd.m_iKind = 3;
    EXPECT_FALSE(MXRenderNodeHandler_DrawInterface::IsDrawableElement(odd));
    EXPECT_TRUE(MXRenderNodeHandler_DrawInterface::IsDrawableElement(elements[1]));
    EXPECT_EQ(log.Count("Unknown render element 3"), 1);
}

TEST(InterfacePass, GlyphRunsFollowTheBitmapTextInTheBufferAsTwoTrianglesAGlyph)
{
    tInterfaceGlyph glyph;
    glyph.m_avCorners[0] = MXVector2(100.0f, 50.0f);
    glyph.m_avCorners[1] = MXVector2(110.0f, 50.0f);
    glyph.m_avCorners[2] = MXVector2(110.0f, 70.0f);
    glyph.m_avCorners[3] = MXVector2(100.0f, 70.0f);
    glyph.m_vUVMin = MXVector2(0.25f, 0.5f);
    glyph.m_vUVMax = MXVector2(0.5f, 0.75f);
    std::vector<tInterfaceElement> elements(3);
    elements[0].m_iKind = 2;
    elements[0].m_aGlyphs = {glyph, glyph};
    elements[0].m_aucColor[0] = 0x10;
    elements[1].m_iKind = 1;
    elements[2].m_iKind = 2;
    elements[2].m_aGlyphs = {glyph};

    std::vector<tTextVertex> out(100);
    const std::vector<uint32_t> triangles =
        MXRenderNodeHandler_DrawInterface::LayOutGlyphRuns(elements, 400.0f, 200.0f, out.data(), 12, 100);
    EXPECT_EQ(triangles, (std::vector<uint32_t>{4u, 0u, 2u}));
    // After the 12 vertices of bitmap text: the first glyph's top left and bottom right, in device
    // coordinates (y up) with the element's colour.
    EXPECT_FLOAT_EQ(out[12].x, -0.5f);
    EXPECT_FLOAT_EQ(out[12].y, 0.5f);
    EXPECT_FLOAT_EQ(out[12].u, 0.25f);
    EXPECT_FLOAT_EQ(out[12].v, 0.5f);
    EXPECT_EQ(out[12].m_uColor & 0xFFu, 0x10u);
    EXPECT_FLOAT_EQ(out[14].x, -0.45f);
    EXPECT_FLOAT_EQ(out[14].y, 0.3f);
    EXPECT_FLOAT_EQ(out[14].u, 0.5f);
    EXPECT_FLOAT_EQ(out[14].v, 0.75f);

    // Room for two glyphs after the text: the third does not fit and the run stops there.
    const std::vector<uint32_t> cut =
        MXRenderNodeHandler_DrawInterface::LayOutGlyphRuns(elements, 400.0f, 200.0f, out.data(), 12, 24);
    EXPECT_EQ(cut, (std::vector<uint32_t>{4u, 0u, 0u}));
}

// The text buffer is sized by this count: a count below what the layouts write would cut a frame's text.
TEST(InterfacePass, TheTextCountHoldsEveryQuadTheLayoutsWrite)
{
    const MXProjectData_Core_Font font = render_test::FixedCellFont(20, 10.0f, 16.0f);
    tInterfaceGlyph glyph;
    glyph.m_avCorners[1] = MXVector2(10.0f, 0.0f);
    glyph.m_avCorners[2] = MXVector2(10.0f, 10.0f);
    glyph.m_avCorners[3] = MXVector2(0.0f, 10.0f);
    const auto text = [&](std::u16string string, uint32_t flags)
    {
        tInterfaceElement element;
        element.m_iKind = 0;
        element.m_pFont = &font;
        element.m_vSize = MXVector2(400.0f, 400.0f);
        element.m_ulFlags = flags;
        element.m_strText = std::move(string);
        return element;
    };
    tInterfaceElement run;
    run.m_iKind = 2;
    run.m_aGlyphs.assign(5, glyph);
    tInterfaceElement fontless = text(u"not drawn", 0);
    fontless.m_pFont = nullptr;
    tInterfaceElement rectangle;
    rectangle.m_iKind = 1;

    struct tCase
    {
        const char* m_szName;
        std::vector<tInterfaceElement> m_aElements;
        uint32_t m_ulCount;
    };
    const tCase cases[] = {
        {"nothing to draw", {rectangle, fontless}, 0},
        {"text", {text(u"abc", 0)}, 18},
        {"wrapped lines and a line feed", {text(std::u16string(90, u'w') + u"\n" + u"xy", 1)}, 558},
        {"text, a rectangle and glyph runs", {text(u"ab", 0), rectangle, run, run}, 72},
        {"more than the buffer may hold",
         {text(std::u16string(MXRenderNodeHandler_DrawInterface::kTextVertices / 6 + 10, u'z'), 1)},
         MXRenderNodeHandler_DrawInterface::kTextVertices},
    };
    for (const tCase& row : cases)
    {
        SCOPED_TRACE(row.m_szName);
        const uint32_t count = MXRenderNodeHandler_DrawInterface::CountTextVertices(row.m_aElements);
        EXPECT_EQ(count, row.m_ulCount);
        // Laid out into a buffer of that size, nothing is cut that the largest buffer would hold.
        std::vector<tTextVertex> sized(std::max(count, 1u));
        std::vector<tTextVertex> largest(MXRenderNodeHandler_DrawInterface::kTextVertices);
        const auto layOut = [&](std::vector<tTextVertex>& out, uint32_t capacity)
        {
            std::vector<uint32_t> triangles = MXRenderNodeHandler_DrawInterface::LayOutWidgetText(
                row.m_aElements, 400.0f, 400.0f, out.data(), capacity);
            uint32_t used = 0;
            for (const uint32_t count : triangles)
                used += 3u * count;
            const std::vector<uint32_t> glyphs = MXRenderNodeHandler_DrawInterface::LayOutGlyphRuns(
                row.m_aElements, 400.0f, 400.0f, out.data(), used, capacity);
            triangles.insert(triangles.end(), glyphs.begin(), glyphs.end());
            return triangles;
        };
        EXPECT_EQ(layOut(sized, count), layOut(largest, MXRenderNodeHandler_DrawInterface::kTextVertices));
    }
}
