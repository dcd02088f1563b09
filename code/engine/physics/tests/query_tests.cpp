#include "PhysicsTestSupport.h"

#include <thread>

namespace
{
MXActorEntry* Entry(uintptr_t id)
{
    return reinterpret_cast<MXActorEntry*>(id);
}
const MXVector3 kDown{0, 0, -1};
} // namespace

class QueryTest : public PhysicsTest
{
public:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_pFloor = AddFloor(0.0f);
        m_pCrate = AddBox({0, 0, 50}, {50, 50, 50}, MXPhysicsActorDescriptor::MOVEMENT_STATIC,
                          PHYSICSGROUP_DYNAMIC, Entry(0x30));
        MXPhysicsTriggerDescriptor trigger;
        trigger.m_fRadius = 40.0f;
        trigger.m_vPosition = {0, 0, 200};
        AddTrigger(trigger);
    }
    MXPhysicsActor* m_pFloor = nullptr;
    MXPhysicsActor* m_pCrate = nullptr;
};

TEST_F(QueryTest, MaskedRaySkipsTheCrateAndHitsTheFloor)
{
    MXPhysicsRaycastHit hit;
    hit.m_ulReserved1 = 7;
    ASSERT_TRUE(Query().RaycastNearest({0, 0, 500}, kDown, 1000, ~(1u << PHYSICSGROUP_DYNAMIC), &hit));
    EXPECT_NEAR(hit.m_vPosition.z, 0.0f, 0.1f);
    EXPECT_NEAR(hit.m_fDistance, 500.0f, 0.1f);
    EXPECT_NEAR(hit.m_vNormal.z, 1.0f, 1e-3f);
    EXPECT_EQ(hit.m_pPhysicsObject, m_pFloor);
    EXPECT_EQ(hit.m_ulReserved1, 0u);

    // Every field of the nearest hit is written, the trigger above never counts.
    ASSERT_TRUE(Query().RaycastNearest({0, 0, 500}, {0, 0, -2}, 1000, kAllGroups, &hit));
    EXPECT_NEAR(hit.m_fDistance, 400.0f, 0.1f);
    EXPECT_EQ(hit.m_pPhysicsObject, m_pCrate);
    EXPECT_EQ(hit.m_pActorEntry, Entry(0x30));
    EXPECT_EQ(hit.m_pComponent, Entry(0x30));
    EXPECT_TRUE(Query().RaycastNearest({0, 0, 500}, kDown, 1000, kAllGroups, nullptr));
    EXPECT_TRUE(Query().RaycastAny({0, 0, 500}, kDown, 1000, 1u << PHYSICSGROUP_DYNAMIC));
    EXPECT_FALSE(Query().RaycastAny({0, 0, 500}, kDown, 1000, 1u << PHYSICSGROUP_TRIGGER_VOLUME));
}

TEST_F(QueryTest, MissesLeaveTheOutputAlone)
{
    MXPhysicsRaycastHit hit;
    hit.m_fDistance = -5.0f;
    std::vector<MXPhysicsRaycastHit> list(3);
    for (const MXVector3& direction : {MXVector3(0, 0, 0), MXVector3(0, 0, 1)})
    {
        EXPECT_FALSE(Query().RaycastNearest({0, 0, 500}, direction, 1000, kAllGroups, &hit));
        EXPECT_FALSE(Query().RaycastAny({0, 0, 500}, direction, 1000, kAllGroups));
        EXPECT_FALSE(Query().RaycastAll({0, 0, 500}, direction, 1000, kAllGroups, &list, true));
    }
    EXPECT_FALSE(Query().RaycastNearest({0, 0, 500}, kDown, 1000, 0, &hit));
    EXPECT_EQ(hit.m_fDistance, -5.0f);
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(QueryTest, RaycastAllIsSortedAndReplacesTheList)
{
    std::vector<MXPhysicsRaycastHit> hits(10);
    ASSERT_TRUE(Query().RaycastAll({0, 0, 500}, kDown, 1000, kAllGroups, &hits, true));
    ASSERT_EQ(hits.size(), 2u); // crate, floor
    for (size_t i = 1; i < hits.size(); ++i)
        EXPECT_LE(hits[i - 1].m_fDistance, hits[i].m_fDistance);
    EXPECT_NEAR(hits.front().m_fDistance, 400.0f, 0.1f);
    EXPECT_EQ(hits.front().m_pPhysicsObject, m_pCrate);
    EXPECT_EQ(hits.front().m_pActorEntry, Entry(0x30));
    EXPECT_EQ(hits.back().m_pPhysicsObject, m_pFloor);
    EXPECT_TRUE(Query().RaycastAll({0, 0, 500}, kDown, 1000, kAllGroups, nullptr, false));
}

TEST_F(QueryTest, SweepHonoursMaxHits)
{
    // Five crates in a row along +x, beyond the central crate.
    for (int i = 0; i < 5; ++i)
        AddBox({300.0f + 100.0f * i, 0, 200}, {20, 20, 20}, MXPhysicsActorDescriptor::MOVEMENT_STATIC,
               PHYSICSGROUP_CUSTOM_0, Entry(0x100 + i));
    const MXAABB box({-10, -10, -10}, {10, 10, 10});
    const uint32_t mask = 1u << PHYSICSGROUP_CUSTOM_0;
    struct tCase
    {
        uint32_t m_ulMaxHits;
        size_t m_Appended;
    };
    for (const tCase& c : {tCase{0, 0}, tCase{1, 1}, tCase{3, 3}, tCase{8, 5}})
    {
        std::vector<MXPhysicsSweepHit> hits(2);
        const uint32_t count = Query().SweepNearest(hits, c.m_ulMaxHits, box, MXMatrix3x3(), {100, 0, 200},
                                                    {1000, 0, 0}, mask, 0);
        EXPECT_EQ(count, 2 + c.m_Appended) << c.m_ulMaxHits;
        ASSERT_EQ(hits.size(), 2 + c.m_Appended);
        if (c.m_ulMaxHits == 1)
        {
            EXPECT_EQ(hits[2].m_pActorEntry, Entry(0x100));
            EXPECT_NEAR(hits[2].m_fDistance, 300.0f - 20.0f - 100.0f - 10.0f, 0.5f);
            EXPECT_NEAR(hits[2].m_vNormal.x, -1.0f, 1e-3f);
        }
    }
    std::vector<MXPhysicsSweepHit> hits;
    EXPECT_EQ(Query().SweepNearest(hits, 3, box, MXMatrix3x3(), {100, 0, 200}, {1000, 0, 0}, 0, 0), 0u);
}

TEST_F(QueryTest, SweepStartingInsideAShapeHitsAtDistanceZero)
{
    std::vector<MXPhysicsSweepHit> hits;
    const MXVector3 start{10, 0, 50};
    ASSERT_EQ(Query().SweepNearest(hits, 1, MXAABB({-5, -5, -5}, {5, 5, 5}), MXMatrix3x3(), start, {0, 0, 0},
                                   1u << PHYSICSGROUP_DYNAMIC, 0),
              1u);
    EXPECT_EQ(hits[0].m_fDistance, 0.0f);
    EXPECT_EQ(hits[0].m_vPosition, start);
    EXPECT_EQ(hits[0].m_pPhysicsObject, m_pCrate);
}

TEST_F(QueryTest, LinearCapsuleSweepOnlyChecksItsArguments)
{
    MXTestLog log;
    std::vector<MXPhysicsSweepHit> hits;
    const MXVector3 motion{0, 0, -100};
    EXPECT_EQ(Query().LinearCapsuleSweep(hits, 4, {}, 10, {0, 0, 500}, motion, kAllGroups, 1), 0);
    EXPECT_TRUE(hits.empty());
    EXPECT_GE(hits.capacity(), 4u);
    EXPECT_EQ(Query().LinearCapsuleSweepZeroOffset(hits, 4, 10, {0, 0, 500}, {0, 0, 0}, 1, kAllGroups), 0);
    EXPECT_EQ(log.Count("No movement, no results are possible."), 1);
    EXPECT_EQ(Query().LinearCapsuleSweep(hits, 0, {}, 10, {0, 0, 500}, motion, kAllGroups, 0), 0);
    EXPECT_EQ(log.Count("No flags set for linear cast"), 1);
    EXPECT_EQ(log.Count("MaxHits == 0"), 1);
    // Any other negative count is refused rather than reserving gigabytes.
    EXPECT_EQ(Query().LinearCapsuleSweep(hits, -2, {}, 10, {0, 0, 500}, motion, kAllGroups, 1), 0);
    EXPECT_EQ(log.Count("Invalid number of max hits specified: -2"), 1);
    EXPECT_FATAL(Query().LinearCapsuleSweep(hits, -1, {}, 10, {0, 0, 500}, motion, kAllGroups, 1),
                 "Invalid number of max hits specified");
}

// Workers query under the scene lock while the main thread keeps stepping; answers match the main
// thread's.
TEST_F(QueryTest, RaysFromWorkersUnderTheLockMatchTheMainThread)
{
    for (int i = 0; i < 20; ++i)
        AddBox({-500.0f + 50.0f * i, 200, 100.0f + 10.0f * i}, {20, 20, 20},
               MXPhysicsActorDescriptor::MOVEMENT_STATIC, PHYSICSGROUP_CUSTOM_1);
    AddBox({0, 0, 800}, {20, 20, 20}, MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC, PHYSICSGROUP_DYNAMIC);
    auto cast = [this](int i, MXPhysicsRaycastHit& hit)
    {
        // Never on a box's edge, where either answer is right.
        const MXVector3 origin{-517.5f + 5.0f * i, 200, 600};
        return Query().RaycastNearest(origin, kDown, 1000, 1u << PHYSICSGROUP_CUSTOM_1 | 1u, &hit);
    };
    std::vector<MXPhysicsRaycastHit> expected(200);
    std::vector<bool> expectedHit(200);
    for (int i = 0; i < 200; ++i)
        expectedHit[i] = cast(i, expected[i]);

    std::vector<MXPhysicsRaycastHit> results[2];
    std::vector<bool> resultHit[2];
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w)
        workers.emplace_back(
            [&, w]
            {
                results[w].resize(200);
                resultHit[w].resize(200);
                for (int i = 0; i < 200; ++i)
                {
                    m_pProcess->EnterCriticalSection();
                    resultHit[w][i] = cast(i, results[w][i]);
                    m_pProcess->LeaveCriticalSection();
                }
            });
    for (int frame = 0; frame < 20; ++frame)
        Frames(1);
    for (std::thread& worker : workers)
        worker.join();
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 200; ++i)
        {
            ASSERT_EQ(resultHit[w][i], expectedHit[i]) << i;
            EXPECT_EQ(results[w][i].m_pPhysicsObject, expected[i].m_pPhysicsObject) << i;
            EXPECT_EQ(results[w][i].m_fDistance, expected[i].m_fDistance) << i;
        }
}
