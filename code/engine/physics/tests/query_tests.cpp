/*
 * Casts rays and sweeps into a small fixed scene and checks both what is hit and which outputs are
 * written. The fixture builds a floor, a crate and a trigger sphere on one vertical line, so the
 * group mask alone decides which body a downward ray from above reports. One test rebuilds each
 * ray directly in Bullet and compares the answers bit by bit. Others cover misses, sorted lists,
 * sweeps with a hit limit and argument checks. The last one casts from worker threads, which must
 * hold the scene lock for each query while the main thread steps frames.
 */
#include "MXPhysicsQueryBullet.h"
#include "PhysicsTestSupport.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <bit>
#include <thread>

namespace
{
// Turns a small number into a recognisable pointer. No object lies behind it, so the tests compare
// the address and must not dereference it.
MXActorEntry* Entry(uintptr_t id)
{
    return reinterpret_cast<MXActorEntry*>(id);
}
const MXVector3 kDown{0, 0, -1};
} // namespace

// The crate is centred at z 50 with half extents of 50, so it spans z 0 to 100. The trigger sphere
// spans z 160 to 240. A ray down from z 500 therefore meets the trigger first, then the crate
// after 400 units, then the floor after 500. The distances expected in the tests follow from these
// numbers, so moving a body here means changing them too.
class QueryTest : public PhysicsTest
{
public:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_pFloor = AddFloor(0.0f);
        // The crate does not move, yet it is in the dynamic group. The masks below select by
        // group, not by movement type.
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
    // A non-zero start value, so that the zero expected below can only have been written by the
    // query.
    hit.m_ulReserved1 = 7;
    // The inverted bit leaves every group but the crate's in the mask, so the ray passes through
    // the crate to the floor 500 units down.
    ASSERT_TRUE(Query().RaycastNearest({0, 0, 500}, kDown, 1000, ~(1u << PHYSICSGROUP_DYNAMIC), &hit));
    EXPECT_NEAR(hit.m_vPosition.z, 0.0f, 0.1f);
    EXPECT_NEAR(hit.m_fDistance, 500.0f, 0.1f);
    EXPECT_NEAR(hit.m_vNormal.z, 1.0f, 1e-3f);
    EXPECT_EQ(hit.m_pPhysicsObject, m_pFloor);
    EXPECT_EQ(hit.m_ulReserved1, 0u);

    // Every field of the nearest hit is written, the trigger above never counts.
    ASSERT_TRUE(Query().RaycastNearest({0, 0, 500}, {0, 0, -2}, 1000, kAllGroups, &hit));
    // The direction had length 2, yet the distance is 400 and not 200: it is measured in world
    // units, not in multiples of the direction.
    EXPECT_NEAR(hit.m_fDistance, 400.0f, 0.1f);
    EXPECT_EQ(hit.m_pPhysicsObject, m_pCrate);
    EXPECT_EQ(hit.m_pActorEntry, Entry(0x30));
    EXPECT_EQ(hit.m_pComponent, Entry(0x30));
    // The hit pointer may be null when the caller needs just the yes or no.
    EXPECT_TRUE(Query().RaycastNearest({0, 0, 500}, kDown, 1000, kAllGroups, nullptr));
    EXPECT_TRUE(Query().RaycastAny({0, 0, 500}, kDown, 1000, 1u << PHYSICSGROUP_DYNAMIC));
    // The ray does cross the sphere and the mask names its group, but a trigger is still no hit.
    EXPECT_FALSE(Query().RaycastAny({0, 0, 500}, kDown, 1000, 1u << PHYSICSGROUP_TRIGGER_VOLUME));
}

// The nearest-hit query walks the broadphase itself; every field it answers must be the bit pattern Bullet's
// own ray test gives for the same ray: boxes turned and not, rays grazing faces and corners, starting inside,
// directions of any length, masked and trigger-crossing rays.
TEST_F(QueryTest, NearestHitIsBitForBitBulletsOwnRayTest)
{
    // The quaternion holds the sine and cosine of 15 degrees, which turns the box by 30 degrees
    // about y. Its faces in x and z then no longer line up with the world axes.
    AddBox({300, 0, 100}, {40, 40, 40}, MXPhysicsActorDescriptor::MOVEMENT_STATIC, PHYSICSGROUP_CUSTOM_0,
           Entry(0x40), MXQuaternion(0.0f, 0.25881904f, 0.0f, 0.96592583f));
    Frames(1);
    btCollisionWorld& world = m_pProcess->GetScene(0)->GetWorld();

    // The reference callback. It has to pass and reject the same bodies as the query under test,
    // otherwise the two would disagree for reasons unrelated to the ray arithmetic.
    struct tStock final : btCollisionWorld::ClosestRayResultCallback
    {
        tStock(const btVector3& from, const btVector3& to, uint32_t mask)
            : ClosestRayResultCallback(from, to), m_ulMask(mask)
        {
            // Names the convex cast to use. Another algorithm may round differently, and the
            // comparison below allows no difference in any bit.
            m_flags |= btTriangleRaycastCallback::kF_UseSubSimplexConvexCastRaytest;
        }
        // Replaces Bullet's own group and mask filter entirely; the base version is not called.
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // The group is a bit index into the mask. With the dynamic bit cleared, the shift
            // brings a 0 down for the crate and it is skipped.
            return MXPhysicsBullet::GetKind(object) != MXPhysicsBullet::OBJECT_TRIGGER &&
                   ((m_ulMask >> MXPhysicsBullet::GetGroup(object)) & 1u);
        }
        uint32_t m_ulMask;
    };
    // Comparing the bits as integers is stricter than comparing floats: 0.0 and -0.0 are equal as
    // floats but differ here.
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };

    struct tRay
    {
        MXVector3 m_vOrigin, m_vDirection;
        float m_fDistance;
        uint32_t m_ulMask;
    };
    const float d = 0.70710677f;
    // The table lists no expected results, because Bullet's answer is the expectation. The lengths
    // 49 and 50 bracket the crate's top at z 100 as seen from z 150.
    const tRay rays[] = {
        {{0, 0, 500}, kDown, 1000, kAllGroups},                         // crate top
        {{0, 0, 500}, {0, 0, -3}, 1000, ~(1u << PHYSICSGROUP_DYNAMIC)}, // masked to the floor
        {{-400, 0, 100}, {1, 0, 0}, 1000, kAllGroups},                  // along the crate's top face
        {{-400, 0, 99.99f}, {1, 0, 0}, 1000, kAllGroups},               // just under it
        {{-400, 50, 50}, {1, 0, 0}, 1000, kAllGroups},                  // along a side face
        {{-400, -400, 100}, {d, d, 0}, 1000, kAllGroups},               // through an edge
        {{-200, 0, 200}, {1, 0, -1}, 1000, kAllGroups},  // corner, direction not of unit length
        {{0, 0, 40}, {0, 0, 1}, 1000, kAllGroups},       // from inside the crate
        {{0, 0, 150}, {0, 0, -1}, 49.0f, kAllGroups},    // stops a unit short
        {{0, 0, 150}, {0, 0, -1}, 50.0f, kAllGroups},    // just reaches
        {{100, 0, 100}, {1, 0, 0.1f}, 1000, kAllGroups}, // the turned box
        {{300, 0, 300}, {0.3f, -0.0f, -1}, 1000, 1u << PHYSICSGROUP_CUSTOM_0},
        {{0, 0, 300}, {1e-20f, 0, -1}, 1000, kAllGroups}, // a component too small to move the end
        {{0, 0, 220}, {0, 0, -1}, 300, kAllGroups},       // starts inside the trigger
    };
    for (const tRay& ray : rays)
    {
        SCOPED_TRACE(testing::Message() << ray.m_vOrigin.x << "," << ray.m_vOrigin.y << "," << ray.m_vOrigin.z
                                        << " towards " << ray.m_vDirection.x << "," << ray.m_vDirection.y
                                        << "," << ray.m_vDirection.z << " over " << ray.m_fDistance);
        const btVector3 from = MXPhysicsBullet::ToBulletPoint(ray.m_vOrigin);
        // The direction is normalised before it is scaled, so {0, 0, -3} over 1000 ends 1000 units
        // away and not 3000. The order of these operations affects the rounding of the end point,
        // and with it the compared bits.
        const btVector3 to = from + MXPhysicsBullet::ToBulletVector(ray.m_vDirection).normalized() *
                                        (ray.m_fDistance * MXPhysicsBullet::kToBullet);
        tStock stock(from, to, ray.m_ulMask);
        world.rayTest(from, to, stock);

        MXPhysicsRaycastHit hit;
        // A fatal check: if one side hits and the other misses, there are no two results to
        // compare.
        ASSERT_EQ(
            Query().RaycastNearest(ray.m_vOrigin, ray.m_vDirection, ray.m_fDistance, ray.m_ulMask, &hit),
            stock.hasHit());
        // After a miss the callback's point, normal and object hold no result, so they must not be
        // read.
        if (!stock.hasHit())
            continue;
        const MXVector3 point = MXPhysicsBullet::FromBulletPoint(stock.m_hitPointWorld);
        const MXVector3 normal = MXPhysicsBullet::FromBulletVector(stock.m_hitNormalWorld.normalized());
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_EQ(bits((&hit.m_vPosition.x)[axis]), bits((&point.x)[axis])) << axis;
            EXPECT_EQ(bits((&hit.m_vNormal.x)[axis]), bits((&normal.x)[axis])) << axis;
        }
        // Bullet reports the hit as a fraction of the whole ray. For the first ray that is about
        // 0.4, and 0.4 times 1000 gives 400.
        EXPECT_EQ(bits(hit.m_fDistance), bits(stock.m_closestHitFraction * ray.m_fDistance));
        void* object = nullptr;
        MXActorEntry* entry = nullptr;
        void* component = nullptr;
        MXPhysicsQueryBullet::DescribeObject(stock.m_collisionObject, object, entry, component);
        EXPECT_EQ(hit.m_pPhysicsObject, object);
        EXPECT_EQ(hit.m_pActorEntry, entry);
    }
}

TEST_F(QueryTest, MissesLeaveTheOutputAlone)
{
    MXPhysicsRaycastHit hit;
    hit.m_fDistance = -5.0f;
    // Three entries, so that a cleared or refilled list would show in its size.
    std::vector<MXPhysicsRaycastHit> list(3);
    // The zero vector gives no direction to cast in, and straight up from z 500 there is nothing
    // to hit.
    for (const MXVector3& direction : {MXVector3(0, 0, 0), MXVector3(0, 0, 1)})
    {
        EXPECT_FALSE(Query().RaycastNearest({0, 0, 500}, direction, 1000, kAllGroups, &hit));
        EXPECT_FALSE(Query().RaycastAny({0, 0, 500}, direction, 1000, kAllGroups));
        EXPECT_FALSE(Query().RaycastAll({0, 0, 500}, direction, 1000, kAllGroups, &list, true));
    }
    // An empty mask selects no group, so even a ray aimed at the crate misses.
    EXPECT_FALSE(Query().RaycastNearest({0, 0, 500}, kDown, 1000, 0, &hit));
    EXPECT_EQ(hit.m_fDistance, -5.0f);
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(QueryTest, RaycastAllIsSortedAndReplacesTheList)
{
    // Starts with ten entries. Ending with two shows that old contents are dropped rather than
    // appended to.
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
        // How many hits the sweep should add to the two entries already in the list.
        size_t m_Appended;
    };
    // The last case allows eight hits but only five crates lie in the path, so the limit is an
    // upper bound.
    for (const tCase& c : {tCase{0, 0}, tCase{1, 1}, tCase{3, 3}, tCase{8, 5}})
    {
        std::vector<MXPhysicsSweepHit> hits(2);
        const uint32_t count = Query().SweepNearest(hits, c.m_ulMaxHits, box, MXMatrix3x3(), {100, 0, 200},
                                                    {1000, 0, 0}, mask, 0);
        // The returned count is the size of the whole list, including the two entries that were
        // there before the call.
        EXPECT_EQ(count, 2 + c.m_Appended) << c.m_ulMaxHits;
        ASSERT_EQ(hits.size(), 2 + c.m_Appended);
        if (c.m_ulMaxHits == 1)
        {
            EXPECT_EQ(hits[2].m_pActorEntry, Entry(0x100));
            // The first crate's near face is at x 280 and the moving box's front starts at x 110,
            // which leaves 170 units of travel.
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
    // Inside the crate, which spans x -50 to 50 and z 0 to 100. The motion is zero as well, so the
    // hit comes from the initial overlap alone.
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
    // Must exist before the calls whose messages are counted.
    MXTestLog log;
    std::vector<MXPhysicsSweepHit> hits;
    const MXVector3 motion{0, 0, -100};
    EXPECT_EQ(Query().LinearCapsuleSweep(hits, 4, {}, 10, {0, 0, 500}, motion, kAllGroups, 1), 0);
    EXPECT_TRUE(hits.empty());
    // Room for the requested number of hits is reserved even though none is returned.
    EXPECT_GE(hits.capacity(), 4u);
    EXPECT_EQ(Query().LinearCapsuleSweepZeroOffset(hits, 4, 10, {0, 0, 500}, {0, 0, 0}, 1, kAllGroups), 0);
    EXPECT_EQ(log.Count("No movement, no results are possible."), 1);
    // One call with two bad arguments, no flags and no hits allowed. Both messages are expected,
    // so the first check must not return before the second.
    EXPECT_EQ(Query().LinearCapsuleSweep(hits, 0, {}, 10, {0, 0, 500}, motion, kAllGroups, 0), 0);
    EXPECT_EQ(log.Count("No flags set for linear cast"), 1);
    EXPECT_EQ(log.Count("MaxHits == 0"), 1);
    // Any other negative count is refused rather than reserving gigabytes.
    EXPECT_EQ(Query().LinearCapsuleSweep(hits, -2, {}, 10, {0, 0, 500}, motion, kAllGroups, 1), 0);
    EXPECT_EQ(log.Count("Invalid number of max hits specified: -2"), 1);
    // -1 is a case of its own: it ends in a fatal error, while -2 above is logged and answered
    // with 0.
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
    // A moving body gives the frames something to simulate. Its group is not in the rays' mask, so
    // it cannot change an answer.
    AddBox({0, 0, 800}, {20, 20, 20}, MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC, PHYSICSGROUP_DYNAMIC);
    auto cast = [this](int i, MXPhysicsRaycastHit& hit)
    {
        // Never on a box's edge, where either answer is right.
        const MXVector3 origin{-517.5f + 5.0f * i, 200, 600};
        return Query().RaycastNearest(origin, kDown, 1000, 1u << PHYSICSGROUP_CUSTOM_1 | 1u, &hit);
    };
    std::vector<MXPhysicsRaycastHit> expected(200);
    std::vector<bool> expectedHit(200);
    // Taken before the workers start. The boxes are static, so these answers stay valid while
    // frames run.
    for (int i = 0; i < 200; ++i)
        expectedHit[i] = cast(i, expected[i]);

    // Each worker has its own lists. A vector of bool packs several elements into one byte, so two
    // threads must not write to the same one.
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
                    // Locked for each ray and not for the whole loop, so that frames can run
                    // between the queries.
                    m_pProcess->EnterCriticalSection();
                    resultHit[w][i] = cast(i, results[w][i]);
                    m_pProcess->LeaveCriticalSection();
                }
            });
    for (int frame = 0; frame < 20; ++frame)
        Frames(1);
    // Joining comes before the checks: the results may be read only once the workers are done, and
    // a fatal check that returned early with unjoined threads would terminate the program.
    for (std::thread& worker : workers)
        worker.join();
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 200; ++i)
        {
            ASSERT_EQ(resultHit[w][i], expectedHit[i]) << i;
            EXPECT_EQ(results[w][i].m_pPhysicsObject, expected[i].m_pPhysicsObject) << i;
            // Exact equality is intended, since the same ray against unmoved boxes must give the
            // same float.
            EXPECT_EQ(results[w][i].m_fDistance, expected[i].m_fDistance) << i;
        }
}
