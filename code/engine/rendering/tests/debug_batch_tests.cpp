// The debug-draw pass's vertex work: batches that never split a record, the vertices of each kind, and
// the texts and log laid out in the debug font.
#include "ProjectData/MXProjectData_Core_Font.h"
#include "RenderTestSupport.h"
#include "Rendering/MXDebugDrawBatches.h"
#include "Rendering/MXRenderCamera.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records every batch: its vertices (copied at Draw) and whether it was drawn as triangles.
class RecordingSink final : public MXDebugBatchSink
{
public:
    explicit RecordingSink(uint32_t capacity) : m_aBuffer(capacity) {}
    tDebugVertex* Map() override { return m_aBuffer.data(); }
    void Draw(uint32_t vertices, bool triangles) override
    {
        m_aBatches.emplace_back(m_aBuffer.begin(), m_aBuffer.begin() + vertices);
        m_aTriangles.push_back(triangles);
    }

    std::vector<tDebugVertex> m_aBuffer;
    std::vector<std::vector<tDebugVertex>> m_aBatches;
    std::vector<bool> m_aTriangles;
};

MXProjectData_Core_Font DebugFont()
{
    return render_test::FixedCellFont(16, 8.0f, 12.0f);
}

float PixelY(const tTextVertex& v, float height)
{
    return (1.0f - v.y) * 0.5f * height;
}
} // namespace

TEST(DebugBatches, SeventyThousandLinesDrawInTwoBatches)
{
    MXRenderDebugManager::tDrawLists lists;
    MXRenderDebugManager::Line line;
    line.m_ulColor = 0xFF0080FFu;
    for (int i = 0; i < 70000; ++i)
    {
        line.m_vEnd.x = static_cast<float>(i);
        lists.m_Lines.PushBack(line);
    }
    RecordingSink sink(0x20000);
    MXDebugWrite3D(lists, 0x20000, sink);
    ASSERT_EQ(sink.m_aBatches.size(), 2u);
    EXPECT_EQ(sink.m_aBatches[0].size(), 131072u);
    EXPECT_EQ(sink.m_aBatches[1].size(), 2u * 4464u);
    EXPECT_FALSE(sink.m_aTriangles[0]);
    EXPECT_EQ(sink.m_aBatches[1].back().m_vPosition.x, 69999.0f);
    const float* colour = sink.m_aBatches[0][0].m_afColor;
    EXPECT_FLOAT_EQ(colour[0], 1.0f);
    EXPECT_FLOAT_EQ(colour[1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour[2], 0.0f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
}

TEST(DebugBatches, EachKindWritesItsVerticesAndNeverSplitsARecord)
{
    MXRenderDebugManager::tDrawLists lists;
    MXRenderDebugManager::Box box;
    box.m_Box = MXAABB(MXVector3(0, 0, 0), MXVector3(1, 2, 3));
    box.m_mTransform.SetTranslation(MXVector3(10, 0, 0));
    for (int i = 0; i < 3; ++i)
        lists.m_Boxes.PushBack(box);
    MXRenderDebugManager::Basis basis;
    basis.m_fSize = 2.0f;
    lists.m_Bases.PushBack(basis);
    MXRenderDebugManager::Triangle triangle;
    lists.m_Triangles.PushBack(triangle);
    MXRenderDebugManager::Line2D line2D;
    line2D.m_vStart = MXVector2(0.0f, 0.0f);
    line2D.m_vEnd = MXVector2(200.0f, 50.0f);
    lists.m_Lines2D.PushBack(line2D);

    // Room for 50 vertices: two boxes (48) fit, the third starts a batch of its own.
    RecordingSink sink(50);
    MXDebugWrite3D(lists, 50, sink);
    ASSERT_EQ(sink.m_aBatches.size(), 4u);
    EXPECT_EQ(sink.m_aBatches[0].size(), 48u);
    EXPECT_EQ(sink.m_aBatches[1].size(), 24u);
    float minX = 1e9f, maxX = -1e9f, maxZ = -1e9f;
    for (const tDebugVertex& v : sink.m_aBatches[1])
    {
        minX = std::min(minX, v.m_vPosition.x);
        maxX = std::max(maxX, v.m_vPosition.x);
        maxZ = std::max(maxZ, v.m_vPosition.z);
    }
    EXPECT_EQ(minX, 10.0f);
    EXPECT_EQ(maxX, 11.0f);
    EXPECT_EQ(maxZ, 3.0f);
    // The basis: x axis out in red, back at a quarter strength (63, alpha included).
    const std::vector<tDebugVertex>& axes = sink.m_aBatches[2];
    ASSERT_EQ(axes.size(), 12u);
    EXPECT_EQ(axes[1].m_vPosition.x, 2.0f);
    EXPECT_EQ(axes[3].m_vPosition.x, -2.0f);
    EXPECT_FLOAT_EQ(axes[2].m_afColor[0], 63.0f / 255.0f);
    EXPECT_FLOAT_EQ(axes[2].m_afColor[3], 63.0f / 255.0f);
    EXPECT_FLOAT_EQ(axes[5].m_afColor[1], 1.0f);
    EXPECT_TRUE(sink.m_aTriangles[3]);
    EXPECT_EQ(sink.m_aBatches[3].size(), 3u);

    RecordingSink flat(50);
    MXDebugWrite2D(lists, 50, 200.0f, 100.0f, flat);
    ASSERT_EQ(flat.m_aBatches.size(), 1u);
    EXPECT_EQ(flat.m_aBatches[0][0].m_vPosition.x, -1.0f);
    EXPECT_EQ(flat.m_aBatches[0][1].m_vPosition.x, 1.0f);
    EXPECT_EQ(flat.m_aBatches[0][1].m_vPosition.y, 0.0f);
}

TEST(DebugBatches, TextsProjectFromTheCameraAndTheLogStacksDownwards)
{
    const MXProjectData_Core_Font font = DebugFont();
    MXRenderCameraImpl camera; // at the origin looking along +z
    MXRenderDebugManager::tDrawLists lists;
    MXRenderDebugManager::Text text;
    text.m_strText = "A";
    text.m_vPosition = MXVector3(0.0f, 0.0f, 500.0f);
    lists.m_Texts.PushBack(text);
    text.m_vPosition = MXVector3(0.0f, 0.0f, -500.0f); // behind: not drawn
    lists.m_Texts.PushBack(text);
    text.m_vPosition = MXVector3(100.0f, 0.0f, 0.0f); // beside the camera plane: not drawn
    lists.m_Texts.PushBack(text);
    MXRenderDebugManager::LogText log;
    for (const char* line : {"one", "two", "six"})
    {
        log.m_strText = line;
        lists.m_LogTexts.PushBack(log);
    }
    std::vector<tTextVertex> out(0x10000);
    const uint32_t triangles = MXDebugWriteText(lists, font, &camera, 640.0f, 480.0f, out.data(), 0x10000);
    ASSERT_EQ(triangles, 2u * (1 + 9));
    // The world text starts at the centre of the target.
    EXPECT_NEAR((out[0].x + 1.0f) * 320.0f, 320.0f, 0.5f);
    EXPECT_NEAR(PixelY(out[0], 480.0f), 240.0f, 0.5f);
    // Log lines at y 0, 16 and 32.
    for (int line = 0; line < 3; ++line)
        EXPECT_NEAR(PixelY(out[6 + 18 * line], 480.0f), 16.0f * static_cast<float>(line), 1e-3f) << line;

    // A full font buffer drops the rest.
    EXPECT_EQ(MXDebugWriteText(lists, font, &camera, 640.0f, 480.0f, out.data(), 20), 6u);
}
