// Curves: evaluation along x, the baked tables the particle runtime reads, and group curves.
#include "ProjectData/MXCurve.h"
#include "Reflection/MXReflectionInterface.h"

#include <gtest/gtest.h>

namespace
{
// Sets only the point of each key and appends in the order given; the rest of a key keeps its
// defaults, and the expected values in these tests rest on those defaults.
MXCurve MakeCurve(std::initializer_list<MXVector2> points)
{
    MXCurve curve;
    for (const MXVector2& point : points)
    {
        MXCurvePoint key;
        key.m_vPoint = point;
        curve.AppendKey(key);
    }
    return curve;
}
} // namespace

TEST(Curve, EvaluatesBezierSegmentsAlongX)
{
    MXCurve none;
    EXPECT_EQ(none.Evaluate(0.3f), MXVector2(0.0f, 0.0f));
    // With a single key there is no segment to walk, so the key itself comes back for an x on
    // either side, its own x of 0.4 included.
    MXCurve one = MakeCurve({{0.4f, 0.7f}});
    EXPECT_EQ(one.Evaluate(-50.0f), MXVector2(0.4f, 0.7f));
    EXPECT_EQ(one.Evaluate(50.0f), MXVector2(0.4f, 0.7f));

    struct tCase
    {
        // The list does not own its points. Their backing array lives as long as the table because
        // the rows are braced in place; a list filled from a temporary would dangle.
        std::initializer_list<MXVector2> m_Keys;
        float m_fX;
        MXVector2 m_vExpected;
    };
    const tCase cases[] = {
        {{{0, 0}, {1, 1}}, 0.5f, {0.5f, 0.5f}},
        {{{0, 0}, {1, 1}}, 2.0f, {1.0f, 1.0f}},            // clamped to the largest key
        {{{0, 0}, {1, 1}}, -1.0f, {0.0f, 0.0f}},           // clamped to 0
        {{{0, 0}, {0.5f, 1}, {1, 0}}, 0.5f, {0.5f, 1.0f}}, // a key at x ends its segment
        {{{0, 0}, {0, 1}, {1, 1}}, 0.0f, {0.0f, 1.0f}},    // two keys at one x: a step, not 0/0
    };
    for (const tCase& row : cases)
    {
        MXCurve curve = MakeCurve(row.m_Keys);
        const MXVector2 point = curve.Evaluate(row.m_fX);
        EXPECT_NEAR(point.x, row.m_vExpected.x, 1e-6f) << row.m_fX;
        EXPECT_NEAR(point.y, row.m_vExpected.y, 1e-6f) << row.m_fX;
    }
}

TEST(Curve, LinesBakeToTheirKnownTables)
{
    MXCurve rising;
    rising.ResetToLine(true);
    ASSERT_EQ(rising.GetTable().size(), 128u);
    EXPECT_EQ(rising.GetTable()[0], 0.0f);
    EXPECT_FLOAT_EQ(rising.GetTable()[64], 0.5f);
    EXPECT_FLOAT_EQ(rising.GetTable()[127], 0.9998178f);
    EXPECT_EQ(rising.GetBakedEntryCount(), 128.0f);

    MXCurve constant;
    constant.ResetToLine(false);
    for (float value : constant.GetTable())
        ASSERT_EQ(value, 1.0f);
    EXPECT_EQ(constant.Lookup(0.5f), 1.0f);
    EXPECT_EQ(rising.Lookup(2.0f), rising.GetTable()[127]) << "t = 1 is limited to the last entry";
}

TEST(Curve, BakeTakesTheMultiplierAtBakingTime)
{
    float multiplier = 100.0f;
    MXCurve curve = MakeCurve({{0, 1}, {1, 1}});
    // The curve keeps the pointer, not just the value, so the multiplier has to outlive every
    // later bake that omits the argument.
    curve.Bake(32, &multiplier);
    ASSERT_EQ(curve.GetTable().size(), 32u);
    for (float value : curve.GetTable())
        ASSERT_EQ(value, 100.0f);
    multiplier = 50.0f;
    EXPECT_EQ(curve.GetTable()[5], 100.0f) << "nothing re-bakes on its own";
    curve.Bake(32);
    EXPECT_EQ(curve.GetTable()[5], 50.0f) << "the source is kept";

    MXCurve single = MakeCurve({{0, 0.25f}, {1, 1}});
    single.Bake(1, &multiplier);
    ASSERT_EQ(single.GetTable().size(), 1u);
    // A table of one entry holds the start of the curve: 0.25 times the multiplier, which is 50 by
    // now, gives 12.5.
    EXPECT_EQ(single.GetTable()[0], 12.5f);
}

TEST(Curve, CurvesWithoutExtentBakeNoTable)
{
    MXCurve fresh(3);
    EXPECT_EQ(fresh.GetBakedEntryCount(), -1.0f);
    EXPECT_TRUE(fresh.GetTable().empty());
    EXPECT_EQ(fresh.Lookup(0.5f), 0.0f);

    MXCurve curve = MakeCurve({{0, 1}, {1, 1}});
    curve.Bake(16);
    // Moving the last key to x = -1 leaves no key beyond 0. The next bake then empties the table
    // but leaves the count at 16, so the count does not tell whether a table exists.
    curve.m_avPoints[1].m_vPoint.x = -1.0f;
    curve.Bake(8);
    EXPECT_TRUE(curve.GetTable().empty());
    EXPECT_EQ(curve.GetBakedEntryCount(), 16.0f) << "the previous count is kept";
    EXPECT_EQ(curve.Lookup(0.5f), 0.0f);
}

TEST(GroupCurve, BakesComponentsIntoOneTable)
{
    MXGroupCurve<MXColorF, 4> group;
    EXPECT_EQ(group.GetTableScale(), -1.0f);
    EXPECT_EQ(group.Lookup(0.5f).a, 1.0f) << "an empty table reads white";
    group.m_pCurve[0].ResetToLine(true);
    group.m_pCurve[1].ResetToLine(false);
    group.m_pCurve[2] = MakeCurve({{0, 0.5f}, {1, 0.5f}});
    // Alpha has no keys: its component stays 1.
    group.Bake(128);
    ASSERT_EQ(group.GetTable().size(), 128u);
    // The scale is the last index, not the entry count that a single curve reports: a lookup at
    // 1.0 lands on 1.0 * 127, the final entry.
    EXPECT_EQ(group.GetTableScale(), 127.0f);
    const MXColorF last = group.Lookup(1.0f);
    EXPECT_FLOAT_EQ(last.r, 0.9998178f);
    EXPECT_EQ(last.g, 1.0f);
    EXPECT_EQ(last.b, 0.5f);
    EXPECT_EQ(last.a, 1.0f);
    EXPECT_EQ(group.Lookup(0.0f).r, 0.0f);

    MXGroupCurve<MXVector3, 3> vectors;
    vectors.ResizeTable(2);
    // Resizing without a bake fills the components with 1, the same value a component without keys
    // keeps.
    EXPECT_EQ(vectors.GetTable()[1].y, 1.0f);
}

TEST(GroupCurve, DeclaresUnderArchiveNames)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXReflectedDataType* colour = MXGroupCurve<MXColorF, 4>::GetReflectedDataType();
    EXPECT_STREQ(colour->GetTypeName(), "MXGroupCurve_MXColorF");
    // The type name carries the value type but not the component count.
    MXReflectedDataType* vectors = MXGroupCurve<MXVector3, 3>::GetReflectedDataType();
    EXPECT_EQ(MXReflectionInterface::GetInstance()->FindDataType("MXGroupCurve_MXVector3"), vectors);
}
