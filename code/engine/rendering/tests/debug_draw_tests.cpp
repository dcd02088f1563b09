// The debug-draw manager: lifetimes and the hand-over, tags, the log, shape tessellation, statistics and
// concurrent drawing.
#include "Foundation/MXRandom.h"
#include "Framework/MXStatistics.h"
#include "Geometry/MXPolyLine2.h"
#include "Geometry/MXSpline3.h"
#include "RenderTestSupport.h"
#include "Rendering/MXRenderDebugManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace render_test;

namespace
{
using tLists = MXRenderDebugManager::tDrawLists;

// Copies the line records out in list order, so a test can index them and still hold them after
// the next HandOver() has replaced the list's contents.
std::vector<MXRenderDebugManager::Line> Lines(const tLists& lists)
{
    std::vector<MXRenderDebugManager::Line> lines;
    lists.m_Lines.ForEach([&](const MXRenderDebugManager::Line& line) { lines.push_back(line); });
    return lines;
}
} // namespace

// The inner scope ends the manager's life before the second check. The interface must then give
// the stub, so a later draw call still reaches a live object.
TEST(DebugDraw, ManagerIsThePublishedInterfaceWhileItLives)
{
    {
        MXRenderDebugManager manager;
        EXPECT_EQ(MXDebugDrawInterface::GetInterface(), &manager);
    }
    EXPECT_NE(dynamic_cast<MXDebugDrawStub*>(MXDebugDrawInterface::GetInterface()), nullptr)
        << "nothing draws into a destroyed manager";
}

// Five frames of 0.02 s go into the same lists, whose contents are replaced each time, not added
// to. A record is handed over before its lifetime is reduced, so lifetime 0 still gives one frame.
// The 0.05 s line is left with 0.03, then 0.01, then runs out: frames 0, 1 and 2.
TEST(DebugDraw, LifetimesDecideHowManyFramesARecordIsHandedOver)
{
    MXRenderDebugManager manager;
    manager.DrawLine({0, 0, 0}, {1, 0, 0}, 0.0f, 1);  // one frame
    manager.DrawLine({0, 0, 0}, {2, 0, 0}, 0.05f, 2); // three frames of 0.02 s
    manager.DrawText2D("kept", {10, 20}, -1.0f, 3);   // until its tag goes
    manager.DrawBox(MXAABB({0, 0, 0}, {1, 1, 1}), 0.0f, 4);
    manager.AddLogText("log", 5); // until cleared

    tLists lists;
    std::vector<uint32_t> lineCounts, textCounts, boxCounts, logCounts;
    for (int frame = 0; frame < 5; ++frame)
    {
        manager.HandOver(lists, 0.02f);
        lineCounts.push_back(lists.m_Lines.GetCount());
        textCounts.push_back(lists.m_Texts.GetCount());
        boxCounts.push_back(lists.m_Boxes.GetCount());
        logCounts.push_back(lists.m_LogTexts.GetCount());
    }
    EXPECT_EQ(lineCounts, (std::vector<uint32_t>{2, 1, 1, 0, 0}));
    EXPECT_EQ(textCounts, (std::vector<uint32_t>{1, 1, 1, 1, 1}));
    EXPECT_EQ(boxCounts, (std::vector<uint32_t>{1, 0, 0, 0, 0}));
    EXPECT_EQ(logCounts, (std::vector<uint32_t>{1, 1, 1, 1, 1}));

    // Records drawn outside StartTag() carry tag 0, so this call ends the text whose lifetime of
    // -1 would otherwise keep it forever. The log is emptied by its own call.
    manager.RemoveTagged(0);
    manager.ClearLogText();
    manager.HandOver(lists, 0.02f);
    EXPECT_EQ(lists.m_Texts.GetCount(), 0u);
    EXPECT_EQ(lists.m_LogTexts.GetCount(), 0u);
}

// All records here have lifetime -1, so they are still present at the second hand-over unless the
// removal by tag took them.
TEST(DebugDraw, TagsAreOneLevelDeepAndRemovedTogether)
{
    MXTestLogInterface log;
    MXRenderDebugManager manager;
    manager.DrawLine({}, {1, 0, 0}, -1.0f, 1);
    manager.StartTag(5);
    manager.DrawLine({}, {2, 0, 0}, -1.0f, 1);
    // The inner tag is refused with a warning, yet its EndTag() has to be matched. The triangle
    // drawn here gets tag 5, the first EndTag() closes just the refused level, the text after it
    // still gets 5, and the second EndTag() returns to 0.
    manager.StartTag(6);
    manager.DrawTriangle({}, {1, 0, 0}, {0, 1, 0}, -1.0f, 1);
    manager.EndTag();
    manager.DrawText3D("five", {}, -1.0f, 1);
    manager.EndTag();
    manager.DrawLine({}, {3, 0, 0}, -1.0f, 1);
    EXPECT_EQ(manager.GetCurrentTag(), 0);
    EXPECT_EQ(log.Count("Nested tags not allowed"), 1);

    tLists lists;
    manager.HandOver(lists, 0.02f);
    std::vector<int32_t> tags;
    for (const auto& line : Lines(lists))
        tags.push_back(line.m_iTag);
    EXPECT_EQ(tags, (std::vector<int32_t>{0, 5, 0}));
    EXPECT_EQ(lists.m_Triangles.Front().m_iTag, 5);
    EXPECT_EQ(lists.m_Texts.Front().m_iTag, 5);
    // The endless lifetime arrives as -1, with nothing taken off for the frame.
    EXPECT_EQ(lists.m_Lines.Front().m_fExtra, -1.0f);

    manager.RemoveTagged(5);
    manager.HandOver(lists, 0.02f);
    // The lines of tag 0 stay, while the line, the triangle and the text of tag 5 go together
    // although they lie in three different lists.
    EXPECT_EQ(lists.m_Lines.GetCount(), 2u);
    EXPECT_EQ(lists.m_Triangles.GetCount(), 0u);
    EXPECT_EQ(lists.m_Texts.GetCount(), 0u);

    // A stray EndTag warns and does not leave the next tag open.
    manager.EndTag();
    EXPECT_EQ(log.Count("EndTag() without StartTag()"), 1);
    manager.StartTag(9);
    manager.EndTag();
    EXPECT_EQ(manager.GetCurrentTag(), 0);
}

TEST(DebugDraw, TheSeventeenthLogLineDropsTheFirst)
{
    MXRenderDebugManager manager;
    for (int i = 1; i <= 17; ++i)
        manager.AddLogText(("line " + std::to_string(i)).c_str(), static_cast<uint32_t>(i));
    tLists lists;
    manager.HandOver(lists, 0.02f);
    ASSERT_EQ(lists.m_LogTexts.GetCount(), 16u);
    EXPECT_EQ(lists.m_LogTexts.Front().m_strText, "line 2");
    EXPECT_EQ(lists.m_LogTexts.Back().m_strText, "line 17");
}

TEST(DebugDraw, ShapesBecomeTheirPrimitives)
{
    MXTestLogInterface log;
    MXRenderDebugManager manager;
    tLists lists;
    // Hands over one more frame without drawing and adds up what is left in the three lists. A
    // shape of lifetime 0 must give 0 here.
    auto frame = [&]
    {
        manager.HandOver(lists, 1.0f);
        return lists.m_Lines.GetCount() + lists.m_Triangles.GetCount() + lists.m_Lines2D.GetCount();
    };
    // One shape with the exact number of lines, triangles and 2D lines it must break into.
    struct tCase
    {
        const char* m_szShape;
        std::function<void()> m_Draw;
        uint32_t m_ulLines, m_ulTriangles, m_ulLines2D;
    };
    const MXQuaternion identity;
    // A solid cell takes 2 triangles and a wire cell 4 lines. The solid sphere of 4 has 5 * 3 = 15
    // cells, so 30 triangles; the wire sphere of 2 has 3 * 1 cells, so 12 lines. Both capsules of
    // 8 have 3 * 8 = 24 cells: 48 triangles or 96 lines.
    const tCase cases[] = {
        {"axes", [&] { manager.DrawAxesQuat({}, identity, 10.0f, 0.0f); }, 3, 0, 0},
        {"line with tick",
         [&] {
             manager.DrawLineWithTick({0, 0, 0}, {10, 0, 0}, 0.0f, 1);
         },
         2, 0, 0},
        {"rect",
         [&] {
             manager.DrawRect2D({0, 0, 10, 5}, 0.0f, 1);
         },
         0, 0, 4},
        {"circle", [&] { manager.DrawCircle({}, 5.0f, 0.0f, 1, 0.0f, 12, false); }, 12, 0, 0},
        {"half circle",
         [&] {
             manager.DrawHalfCircle({}, {1, 0}, 5.0f, 0.0f, 1, 0.0f, 6);
         },
         6, 0, 0},
        {"disc", [&] { manager.DrawDisc({}, 5.0f, 0.0f, 1, 0.0f, 8); }, 0, 8, 0},
        // n + 1 meridians, n parallels: (n + 1)(n - 1) cells.
        {"solid sphere 4", [&] { manager.DrawSolidSphere({}, 5.0f, 0.0f, 1, 4); }, 0, 2 * 5 * 3, 0},
        {"wire sphere 2", [&] { manager.DrawWireSphere({}, 5.0f, 0.0f, 1, 2); }, 4 * 3 * 1, 0, 0},
        {"solid capsule", [&] { manager.DrawSolidCapsule({}, identity, 2.0f, 6.0f, 0.0f, 1, 8); }, 0,
         2 * 3 * 8, 0},
        {"wire capsule", [&] { manager.DrawWireCapsule({}, identity, 2.0f, 6.0f, 0.0f, 1, 8); }, 4 * 3 * 8, 0,
         0},
        // One segment would divide by zero: refused with a warning.
        {"sphere 1", [&] { manager.DrawSolidSphere({}, 5.0f, 0.0f, 1, 1); }, 0, 0, 0},
        {"circle 0", [&] { manager.DrawCircle({}, 5.0f, 0.0f, 1, 0.0f, 0, false); }, 0, 0, 0},
    };
    for (const tCase& test : cases)
    {
        // Each shape is drawn and handed over on its own, so the lists hold nothing of the
        // previous case when the counts are compared.
        test.m_Draw();
        manager.HandOver(lists, 1.0f);
        EXPECT_EQ(lists.m_Lines.GetCount(), test.m_ulLines) << test.m_szShape;
        EXPECT_EQ(lists.m_Triangles.GetCount(), test.m_ulTriangles) << test.m_szShape;
        EXPECT_EQ(lists.m_Lines2D.GetCount(), test.m_ulLines2D) << test.m_szShape;
        EXPECT_EQ(frame(), 0u) << test.m_szShape << ": lifetime 0 lasts one frame";
    }
    // One warning comes from the sphere with 1 segment and one from the circle with 0. The other
    // shapes must not add to the count.
    EXPECT_EQ(log.Count("needs at least"), 2);

    // The rectangle runs top-left, top-right, bottom-right, bottom-left.
    manager.DrawRect2D({1, 2, 11, 7}, 0.0f, 1);
    manager.HandOver(lists, 1.0f);
    std::vector<MXVector2> starts;
    lists.m_Lines2D.ForEach([&](const MXRenderDebugManager::Line2D& line)
                            { starts.push_back(line.m_vStart); });
    // The four numbers of the rectangle are left, top, right and bottom, so the corners combine x
    // 1 or 11 with y 2 or 7.
    EXPECT_EQ(starts, (std::vector<MXVector2>{{1, 2}, {11, 2}, {11, 7}, {1, 7}}));

    // The axes are red, green and blue along the rotation's rows.
    manager.DrawAxes({1, 1, 1}, MXMatrix3x3(), 2.0f, 0.0f);
    manager.HandOver(lists, 1.0f);
    const auto axes = Lines(lists);
    ASSERT_EQ(axes.size(), 3u);
    // The second axis goes from (1, 1, 1) along +y by the size 2. The identity rotation leaves it
    // on the world axis.
    EXPECT_EQ(axes[1].m_vEnd, MXVector3(1, 3, 1));
    // Packed colours keep red in the lowest byte and alpha in the highest, so red is 0xff0000ff
    // and blue is 0xffff0000.
    EXPECT_EQ(axes[0].m_ulColor, 0xff0000ffu);
    EXPECT_EQ(axes[2].m_ulColor, 0xffff0000u);

    // A vertical polygon stands in the x-z plane above the height.
    MXPolygon2 square;
    // Three points give three lines because the loop is closed. Standing up, a point's y is added
    // to the height 10 as z: (4, 4) becomes (4, 0, 14) and (0, 0) becomes (0, 0, 10).
    for (MXVector2 p : {MXVector2(0, 0), MXVector2(4, 0), MXVector2(4, 4)})
        square.AddPoint(p);
    manager.DrawPolygon(square, 10.0f, 0.0f, 1, true);
    manager.HandOver(lists, 1.0f);
    const auto loop = Lines(lists);
    ASSERT_EQ(loop.size(), 3u);
    EXPECT_EQ(loop[0].m_vStart, MXVector3(4, 0, 14)) << "the loop starts at the last point";
    EXPECT_EQ(loop[0].m_vEnd, MXVector3(0, 0, 10));
}

// Splines are drawn in steps of about 200 units. A length of 300 holds one whole step, and that
// single line must still reach the end at 300 and not stop at 200.
TEST(DebugDraw, ShortSplineIsOneLineFromItsFirstPointToItsEnd)
{
    MXRenderDebugManager manager;
    MXSpline3 spline;
    spline.SetControlPoints({{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{300, 0, 0}, {300, 0, 0}, {300, 0, 0}}},
                            false);
    ASSERT_LT(spline.GetLength(), 400.0f);
    manager.DrawSpline(spline, 0.0f, 1);
    tLists lists;
    manager.HandOver(lists, 1.0f);
    const auto lines = Lines(lists);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].m_vStart, MXVector3(0, 0, 0));
    EXPECT_NEAR(lines[0].m_vEnd.x, 300.0f, 1e-3f);

    MXSpline3 longer;
    longer.SetControlPoints({{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{1000, 0, 0}, {1000, 0, 0}, {1000, 0, 0}}},
                            false);
    manager.DrawSpline(longer, 0.0f, 1);
    manager.HandOver(lists, 1.0f);
    EXPECT_EQ(lists.m_Lines.GetCount(), 5u) << "length 1000: five steps of 200";
}

// The two frames must look alike although the colours are generated, and generating them must not
// advance the program's shared random generator.
TEST(DebugDraw, StatisticsRepeatTheirColoursAndLeaveTheProgramGeneratorAlone)
{
    class Samples final : public MXStatistic
    {
    public:
        // The samples are 0, 0.01 and 0.02, which give three graph lines.
        uint32_t GetSampleCount() const override { return 3; }
        float GetSample(uint32_t index) const override { return 0.01f * static_cast<float>(index); }
    };
    MXStatistics statistics;
    statistics.m_Statistics["frame"] = std::make_unique<Samples>();
    MXRenderDebugManager manager;
    // The shared generator is put in a known state and that state is noted, so a single number
    // drawn from it by DrawStatistics() would show at the end.
    MXRandomGeneratorCRT& program = MXRandomGeneratorCRT::GetProgramInstance();
    program.Seed(777);
    const uint32_t state = program.GetState();

    tLists lists;
    std::vector<uint32_t> colors;
    for (int frame = 0; frame < 2; ++frame)
    {
        manager.DrawStatistics();
        manager.HandOver(lists, 0.02f);
        // Exactly three lines in both frames also shows that the graph of the first frame is gone
        // by the second.
        ASSERT_EQ(lists.m_Lines2D.GetCount(), 3u);
        ASSERT_EQ(lists.m_Texts.GetCount(), 1u);
        colors.push_back(lists.m_Texts.Front().m_ulColor);
    }
    EXPECT_EQ(colors[0], colors[1]);
    EXPECT_EQ(colors[0] >> 24, 0xFFu);
    EXPECT_EQ(program.GetState(), state) << "gameplay randomness must not repeat with the debug colours";

    std::vector<MXRenderDebugManager::Line2D> graph;
    lists.m_Lines2D.ForEach([&](const MXRenderDebugManager::Line2D& line) { graph.push_back(line); });
    EXPECT_EQ(graph[0].m_vStart, MXVector2(0, 600));
    // The graph stands on y = 600, with y growing downwards, and 0.04 is 50 units high. The last
    // line joins sample 0.01 at 600 - 12.5 = 587.5 to sample 0.02 at 600 - 25 = 575.
    EXPECT_FLOAT_EQ(graph[2].m_vStart.y, 600.0f - 0.01f / 0.04f * 50.0f);
    EXPECT_FLOAT_EQ(graph[2].m_vEnd.y, 600.0f - 0.02f / 0.04f * 50.0f);
    EXPECT_EQ(graph[2].m_vEnd.x, 12.0f);
    EXPECT_EQ(lists.m_Texts.Front().m_strText, "frame");
    EXPECT_EQ(lists.m_Texts.Front().m_vPosition, MXVector3(400, 600, 0));
}

// Two threads draw 2000 lines each while a third keeps taking them. A line lost or handed over
// twice in the exchange changes the total of 4000.
TEST(DebugDraw, WorkersDrawWhileTheRenderPassTakesItsCopies)
{
    MXRenderDebugManager manager;
    constexpr int kPerThread = 2000;
    std::atomic<bool> done{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 2; ++t)
        workers.emplace_back(
            [&]
            {
                for (int i = 0; i < kPerThread; ++i)
                {
                    manager.DrawLine({}, {1, 0, 0}, 0.0f, 1);
                    manager.AddLogText("worker", 1);
                }
            });
    // A plain integer is enough: the render thread is the one that touches it until join(), and
    // the test's own thread uses it after that.
    uint32_t handed = 0;
    tLists lists;
    std::thread render(
        [&]
        {
            while (!done.load())
            {
                manager.HandOver(lists, 0.02f);
                handed += lists.m_Lines.GetCount();
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    // The flag is set after both workers have ended, and the extra HandOver() comes after the
    // render thread has ended. Lines drawn since that thread's last hand-over would otherwise be
    // missing from the sum.
    done = true;
    render.join();
    manager.HandOver(lists, 0.02f);
    handed += lists.m_Lines.GetCount();
    EXPECT_EQ(handed, 2u * kPerThread) << "every one-frame line is handed over exactly once";
}
