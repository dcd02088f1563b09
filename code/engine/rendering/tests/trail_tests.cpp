// Ribbon trails: streaming with spline smoothing, the growing ring, ageing, fixed quads, and the strips the
// trail pass writes.
#include "Rendering/MXTrails.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
MXVector3 X(float x)
{
    return {x, 0.0f, 0.0f};
}

// Edge A lies at (x, 0, 0) and edge B one unit along z, so x tells which point a vertex came from
// and z tells which edge.
void Stream(MXTrailEffectImpl& trail, float x)
{
    trail.AddPoint(X(x), X(x) + MXVector3(0.0f, 0.0f, 1.0f), 0xFF00FF00u);
}

// GetLivePoint counts from the oldest live point, wherever it sits in the ring, so the result runs
// oldest to newest even when the storage wraps.
std::vector<float> LiveX(const MXTrailEffectImpl& trail)
{
    std::vector<float> xs;
    for (uint32_t k = 0; k < trail.GetLiveCount(); ++k)
        xs.push_back(trail.GetLivePoint(k).m_vEdgeA.x);
    return xs;
}
} // namespace

TEST(Trails, AddingSmoothsTheLastSegmentIntoSplineSamples)
{
    struct tCase
    {
        float m_fSecondX;      // distance of the second point from the first, spacing 1
        uint32_t m_ulExpected; // live points after the third is added
    };
    // Ten steps of 0.1 in single precision pass 1: nine samples, none on the newest point.
    const tCase cases[] = {{10.0f, 1 + 9 + 1}, {3.0f, 1 + 3 + 1}, {0.5f, 2}};
    // The third point triggers the smoothing: samples of the segment between the first two replace
    // the second point. A distance of 3 gives samples at 1/3, 2/3 and 1, hence 1 + 3 + 1 points. A
    // distance of 0.5 is shorter than the spacing and gives none, so just the first and the newest
    // remain.
    for (const tCase& row : cases)
    {
        SCOPED_TRACE(row.m_fSecondX);
        MXTrailEffectImpl trail(10.0f, 1.0f, 1.0f, nullptr, nullptr, false);
        Stream(trail, 0.0f);
        Stream(trail, row.m_fSecondX);
        EXPECT_EQ(trail.GetLiveCount(), 2u) << "the first two land unsmoothed";
        Stream(trail, row.m_fSecondX + 5.0f);
        EXPECT_EQ(trail.GetLiveCount(), row.m_ulExpected);
        const std::vector<float> xs = LiveX(trail);
        EXPECT_EQ(xs.front(), 0.0f);
        EXPECT_EQ(xs.back(), row.m_fSecondX + 5.0f);
    }

    // The largest spacing never subdivides: the trail keeps its first and latest point.
    MXTrailEffectImpl quadUser(-1.0f, -1.0f, 3.4028235e38f, nullptr, nullptr, false);
    // From the third point on, each addition drops the one before it, as its segment yields no
    // sample: 100 goes when 200 arrives, and 200 goes when 300 arrives.
    for (float x : {0.0f, 100.0f, 200.0f, 300.0f})
        Stream(quadUser, x);
    EXPECT_EQ(LiveX(quadUser), (std::vector<float>{0.0f, 300.0f}));
}

TEST(Trails, TheRingDoublesWhenFullAndKeepsAgeOrderEvenWhenWrapped)
{
    // A spacing of 0 turns smoothing off, so each call stores exactly one point and the counts
    // below can be exact.
    MXTrailEffectImpl fresh(1000.0f, 0.0f, 0.0f, nullptr, nullptr, false);
    for (int i = 0; i < 199; ++i)
        Stream(fresh, static_cast<float>(i));
    EXPECT_EQ(fresh.GetCapacity(), 200u);
    // The ring grows as soon as the 200th point fills it, not when a 201st finds no room.
    Stream(fresh, 199.0f);
    EXPECT_EQ(fresh.GetCapacity(), 400u);
    EXPECT_EQ(fresh.GetTail(), 0u);
    EXPECT_EQ(fresh.GetLiveCount(), 200u);

    // Points 0..50 expire, so the ring's tail moves on; later points wrap round before it grows.
    MXTrailEffectImpl wrapped(100.0f, 0.0f, 0.0f, nullptr, nullptr, false);
    for (int i = 0; i < 150; ++i)
    {
        Stream(wrapped, static_cast<float>(i));
        wrapped.AdvanceTime(1.0f);
    }
    wrapped.AgePoints();
    // The clock stands at 150 and point i was added at second i. Point 50 is exactly 100 old and
    // already gone; point 51, aged 99, is the oldest left.
    EXPECT_EQ(wrapped.GetLivePoint(0).m_vEdgeA.x, 51.0f);
    for (int i = 150; i < 260; ++i)
        Stream(wrapped, static_cast<float>(i));
    EXPECT_EQ(wrapped.GetCapacity(), 400u);
    const std::vector<float> xs = LiveX(wrapped);
    // Points 51 to 259 make 209. The 99 survivors and the first 101 additions fill the 200 slots,
    // and the growth must then unroll the wrapped ring in age order.
    ASSERT_EQ(xs.size(), 209u);
    for (std::size_t k = 0; k < xs.size(); ++k)
        ASSERT_EQ(xs[k], 51.0f + static_cast<float>(k));
}

TEST(Trails, AgeingFadesSpreadsUAndEmptiesAnExpiredTrail)
{
    MXTrailEffectImpl trail(2.0f, 1.0f, 0.0f, nullptr, nullptr, false);
    for (int i = 0; i < 3; ++i)
    {
        Stream(trail, static_cast<float>(i));
        trail.AdvanceTime(0.5f);
    }
    // Clock 1.5: ages 1.5, 1.0, 0.5 against a lifetime of 2 fading over its last second.
    EXPECT_TRUE(trail.AgePoints());
    // Alpha is the remaining life over the fade time: (2 - 1.5) / 1 = 0.5. The next point has a
    // full second left and is still opaque.
    EXPECT_FLOAT_EQ(trail.GetLivePoint(0).m_fAlpha, 0.5f);
    EXPECT_FLOAT_EQ(trail.GetLivePoint(1).m_fAlpha, 1.0f);
    EXPECT_FLOAT_EQ(trail.GetLivePoint(0).m_fU, 0.0f);
    EXPECT_FLOAT_EQ(trail.GetLivePoint(1).m_fU, 0.5f);
    EXPECT_FLOAT_EQ(trail.GetLivePoint(2).m_fU, 1.0f);

    trail.AdvanceTime(0.75f); // the oldest point is now 2.25 s old
    EXPECT_TRUE(trail.AgePoints());
    EXPECT_EQ(LiveX(trail), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_FLOAT_EQ(trail.GetLivePoint(1).m_fU, 1.0f) << "the remaining points keep their u spacing";

    // Once the owner stops feeding it, the trail empties and says so.
    trail.AdvanceTime(10.0f);
    // The return value tells whether points remain after ageing.
    EXPECT_FALSE(trail.AgePoints());
    EXPECT_FALSE(trail.HasPoints());
    EXPECT_EQ(trail.GetLiveCount(), 0u);
}

TEST(Trails, FadeTimesAreClampedToTheLifetime)
{
    // Each row holds lifetime, requested fade time and expected fade time. The lifetime's upper
    // limit wins over the floor of 0, so a lifetime of -1 gives -1.
    const float cases[][3] = {
        {1.0f, 2.0f, 1.0f}, {1.0f, -1.0f, 0.0f}, {-1.0f, -1.0f, -1.0f}, {3.0f, 0.5f, 0.5f}};
    for (const auto& row : cases)
        EXPECT_EQ(MXTrailEffectImpl(row[0], row[1], 0.0f, nullptr, nullptr, false).GetFadeTime(), row[2]);
}

TEST(Trails, ATinySpacingCannotGrowTheRingWithoutBound)
{
    MXTestLog log;
    // At this spacing the segment from 0 to 10 would ask for about ten million samples.
    MXTrailEffectImpl trail(10.0f, 1.0f, 1e-6f, nullptr, nullptr, false);
    Stream(trail, 0.0f);
    Stream(trail, 10.0f);
    Stream(trail, 20.0f);
    Stream(trail, 30.0f);
    EXPECT_EQ(trail.GetLiveCount(), MXTrailEffectImpl::kMaxPoints);
    // The message appears once for the whole run, not once per refused point.
    EXPECT_EQ(log.Count("further points are not added"), 1);
}

TEST(Trails, AQuadFadesInAndOutAndIsNeverAged)
{
    MXTrailEffectImpl trail(1.0f, 0.5f, 0.0f, nullptr, nullptr, false);
    trail.SetQuad(X(0.0f), X(0.0f) + MXVector3(0, 0, 1), X(10.0f), X(10.0f) + MXVector3(0, 0, 1), 0u, 2.0f);
    ASSERT_EQ(trail.GetLiveCount(), 4u);
    // The inner points sit a tenth of the length in from either end: x 1 and 9 of 10, u 0.2 and
    // 1.8 of 2. Alpha rises and falls over those end pieces.
    const float alphas[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    const float us[4] = {0.0f, 0.2f, 1.8f, 2.0f};
    const float xs[4] = {0.0f, 1.0f, 9.0f, 10.0f};
    for (uint32_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ(trail.GetLivePoint(k).m_fAlpha, alphas[k]) << k;
        EXPECT_FLOAT_EQ(trail.GetLivePoint(k).m_fU, us[k]) << k;
        EXPECT_FLOAT_EQ(trail.GetLivePoint(k).m_vEdgeA.x, xs[k]) << k;
        EXPECT_EQ(trail.GetLivePoint(k).m_uColor, 0xFFFFFFFFu) << "the colour is not applied";
    }
    // This is far beyond the lifetime of 1, yet all four points must stay.
    trail.AdvanceTime(100.0f);
    EXPECT_TRUE(trail.AgePoints());
    EXPECT_EQ(trail.GetLiveCount(), 4u);
}

TEST(Trails, TheManagerListsItsTrailsAndRemovesEvenUnlistedOnes)
{
    MXTrailManager manager;
    EXPECT_EQ(MXTrailInterface::GetInstance(), &manager);
    MXTrailEffect* a = manager.CreateTrailEffect(1.0f, 0.0f, 0.0f, nullptr, nullptr, false);
    MXTrailEffect* b = manager.CreateTrailEffect(1.0f, 0.0f, 0.0f, nullptr, nullptr, false);
    a->AddPoint(X(0), X(1), 0u);
    a->AdvanceTime(5.0f);
    // The update ages each listed trail, so the point, now 5 s old against a lifetime of 1,
    // expires here.
    manager.UpdateTrails();
    EXPECT_FALSE(a->HasPoints());
    manager.RemoveTrailEffect(a);
    ASSERT_EQ(manager.GetTrails().size(), 1u);
    EXPECT_EQ(manager.GetTrails()[0], b);
    // This trail was never listed and the test keeps no pointer to it, so disposal is left to the
    // manager; the list must stay as it was.
    manager.RemoveTrailEffect(new MXTrailEffectImpl(1.0f, 0.0f, 0.0f, nullptr, nullptr, false));
    EXPECT_EQ(manager.GetTrails().size(), 1u);
    manager.RemoveTrailEffect(b);
}

TEST(Trails, StripsRunOldestToNewestAndEndOnARepeatedVertex)
{
    MXTrailManager manager;
    // Creation order matters: this trail's two vertices come first in the buffer, which puts the
    // other trail's strip at vertex 2.
    auto* single = static_cast<MXTrailEffectImpl*>(
        manager.CreateTrailEffect(100.0f, 0.0f, 0.0f, nullptr, nullptr, false));
    auto* wrapped = static_cast<MXTrailEffectImpl*>(
        manager.CreateTrailEffect(100.0f, 0.0f, 0.0f, nullptr, nullptr, false));
    Stream(*single, 5.0f);
    // 150 points of which the first 100 expire, then 100 more: the live part wraps round the ring.
    for (int i = 0; i < 150; ++i)
    {
        Stream(*wrapped, static_cast<float>(i));
        wrapped->AdvanceTime(1.0f);
    }
    wrapped->AdvanceTime(50.0f);
    manager.UpdateTrails();
    for (int i = 150; i < 250; ++i)
        Stream(*wrapped, static_cast<float>(i));
    ASSERT_EQ(wrapped->GetCapacity(), 200u);
    ASSERT_GT(wrapped->GetTail(), 0u);
    // At clock 200 point 101 is the oldest left, so 49 survivors and 100 additions give 149 live
    // points, too few to make the ring grow.
    const uint32_t live = wrapped->GetLiveCount();

    // The demand is an upper bound of two vertices per point plus two per trail: 4 + 300 = 304
    // here, while 301 get written.
    EXPECT_EQ(MXTrailsVertexDemand(manager.GetTrails()), (2u * 1 + 2) + (2u * live + 2));
    std::vector<tTrailVertex> vertices(MXTrailsVertexDemand(manager.GetTrails()));
    std::vector<tTrailStrip> strips;
    const uint32_t written = MXTrailsFillVertices(manager.GetTrails(), vertices.data(), strips);
    EXPECT_EQ(written, 2u + 2u * live + 1u) << "one point writes two vertices and no strip";
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].m_pTrail, wrapped);
    EXPECT_EQ(strips[0].m_ulFirstVertex, 2u);
    // A strip of n vertices has n - 2 triangles: 2 * 149 + 1 = 299 vertices give 297.
    EXPECT_EQ(strips[0].m_ulPrimitiveCount, 2u * live - 1u);
    for (uint32_t k = 0; k < live; ++k)
    {
        // Each point writes edge B, then edge A; the offset of 2 skips the single trail's
        // vertices.
        const tTrailVertex& edgeB = vertices[2 + 2 * k];
        const tTrailVertex& edgeA = vertices[3 + 2 * k];
        ASSERT_EQ(edgeA.m_vPosition.x, wrapped->GetLivePoint(k).m_vEdgeA.x);
        ASSERT_EQ(edgeB.m_vPosition.z, 1.0f);
        ASSERT_EQ(edgeB.m_fV, 0.0f);
        ASSERT_EQ(edgeA.m_fV, 1.0f);
        // For k = 0 the index below would reach edge A of the single trail, at x 5, which has no
        // place in this order.
        if (k)
        {
            ASSERT_GT(edgeA.m_vPosition.x, vertices[1 + 2 * k].m_vPosition.x) << "oldest to newest";
        }
    }
    EXPECT_EQ(std::memcmp(&vertices[written - 1], &vertices[written - 2], sizeof(tTrailVertex)), 0);
}
