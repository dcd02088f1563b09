// The world update: update windows, hibernation and waking, actor scheduling on a job worker, and the
// camera areas.
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "JobSystem/MXJob.h"
#include "JobSystem/MXJobSystem.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageSystem.h"
#include "NetworkTestSession.h"
#include "TestLog.h"
#include "WorldTestSupport.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <thread>

using testing::ElementsAre;
using testing::FloatEq;

namespace
{
// Only x varies; y and z span -100 to 100, so a test point such as (x, 100, -100) lies on the
// boundary in both other axes.
MXAABB Box(float minX, float maxX)
{
    return MXAABB(MXVector3(minX, -100, -100), MXVector3(maxX, 100, 100));
}

// A running framework, so that the scheduling job goes to a job worker.
class WorldJobTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // Creates the message system only where none is registered, so a system left in place by
        // an earlier test is used again.
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
        m_Context.m_pReflection = MXReflectionInterface::GetInstance();
        m_pFramework = MXFramework::Create(m_Context);
        // Every frame's intervals go to the worker unless a test asks otherwise.
        MXWorldImpl::s_ulInlineSchedulingActors = 0;
    }
    // The world goes first, while the framework and its job workers still exist. The registry
    // pointer is set to null across Shutdown so that the registrations survive it, and is put back
    // before a message system is created again for the tests that follow.
    void TearDown() override
    {
        m_pWorld.reset();
        MXWorldImpl::s_ulInlineSchedulingActors = m_ulInlineSchedulingActors;
        // Shutdown deletes the message system with the registrations made at static initialisation.
        auto& registry = MXMessageSystem::tStaticData::EnsureInstancePointer();
        auto* registrations = registry.Get();
        registry.Set(nullptr);
        m_pFramework->Shutdown();
        registry.Set(registrations);
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
        WorldTest::TearDown();
    }

    MXPluginInitContext m_Context{};
    MXFramework* m_pFramework = nullptr;
    // Initialised when the fixture is constructed, before SetUp sets the static to 0, so it holds
    // the value that TearDown has to restore.
    const uint32_t m_ulInlineSchedulingActors = MXWorldImpl::s_ulInlineSchedulingActors;
};
} // namespace

TEST_F(WorldTest, UpdateWindowsMaskPointsInclusivelyAndReuseFreedIndices)
{
    MXWorldImpl& world = BuildWorld();
    // Without windows every point is inside and everything is active.
    EXPECT_EQ(world.GetUpdateRegionMask({1e9f, 0, 0}), ~uint64_t(0));
    world.SetActiveUpdateRegion(Box(0, 1));
    EXPECT_EQ(world.GetActiveWindowMask(), ~uint64_t(0));

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(world.AddUpdateWindow(Box(i * 1000.0f, i * 1000.0f + 500.0f)), uint32_t(i));
    // Freed in the order 3, 1 but handed out as 1, 3: the lowest free index goes first, not the
    // one freed last. With both holes filled, the next window gets 5.
    world.ResetUpdateRegion(3);
    world.ResetUpdateRegion(1);
    EXPECT_EQ(world.AddUpdateWindow(Box(1000, 1500)), 1u);
    EXPECT_EQ(world.AddUpdateWindow(Box(3000, 3500)), 3u);
    EXPECT_EQ(world.AddUpdateWindow(Box(400, 1200)), 5u);

    // Bit i stands for window i, and both ends of a window belong to it. At x = 500, window 0 (0
    // to 500) and window 5 (400 to 1200) both match, which gives 0b100001. At 1500 window 5 has
    // ended and window 1 still counts by its edge, which gives 0b10.
    const struct
    {
        float x;
        uint64_t mask;
    } cases[] = {
        {-1.0f, 0},      {0.0f, 0b1},      {500.0f, 0b100001}, {1000.0f, 0b100010},
        {1500.0f, 0b10}, {2250.0f, 0b100}, {4500.0f, 0b10000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(world.GetUpdateRegionMask({c.x, 100, -100}), c.mask);
    }
    // Touching is enough to make a window active: 1400 to 2000 overlaps window 1 (1000 to 1500)
    // and meets window 2 at its edge, 2000. Window 5 ends at 1200 and stays out.
    world.SetActiveUpdateRegion(Box(1400, 2000));
    EXPECT_EQ(world.GetActiveWindowMask(), 0b110u);
    world.ResetUpdateRegion(2);
    // The list leaves out freed windows, so a position in it is not a window index: with window 2
    // gone, the indices are 0, 1, 3, 4, 5 and position 2 holds window 3.
    std::vector<std::pair<MXAABB, uint32_t>> windows;
    world.GetUpdateWindows(windows);
    ASSERT_EQ(windows.size(), 5u);
    EXPECT_EQ(windows[2].second, 3u);
    // The point is outside window 0 in x and z and ends up one unit inside it, not on the edge: x
    // goes from -50 to 1, z from 1000 to 99.
    MXVector3 point{-50, 0, 1000};
    world.ClampToUpdateWindows(point);
    EXPECT_FLOAT_EQ(point.x, 1.0f);
    EXPECT_FLOAT_EQ(point.z, 99.0f);

    // Window 64 shares bit 0 and is named in a warning.
    while (world.AddUpdateWindow(Box(-10, -5)) < 64)
    {
    }
    MXTestLog log;
    world.SetActiveUpdateRegion(Box(-7, -6));
    EXPECT_EQ(
        log.Count(3, "World update cannot distinguish update windows as needed. We have 65 windows active."),
        1);
    // Window 0 starts at x = 0 and does not contain -7, so bit 0 can come only from window 64.
    EXPECT_EQ(world.GetUpdateRegionMask({-7, 0, 0}) & 1, 1u);
}

TEST_F(WorldTest, ActorsOutsideTheActiveWindowsSleepAndWakeWithAtLeastTwoFramesOfTime)
{
    MXWorldImpl& world = BuildWorld();
    world.AddUpdateWindow(Box(-100, 100));
    world.AddUpdateWindow(Box(900, 1100));
    MXActorEntry* near = Spawn("near", {0, 0, 0});
    MXActorEntry* far = Spawn("far", {1000, 0, 0});
    MXActorEntry* child = Spawn("child", {0, 0, 0});
    world.SetActiveUpdateRegion(Box(-10, 10));

    // The active region touches window 0 alone. The actor in window 1 is put to sleep within this
    // first update, before its code or component has received any time.
    world.Update(0.1f);
    EXPECT_TRUE(far->m_bHibernating);
    EXPECT_FALSE(near->m_bHibernating);
    EXPECT_THAT(world.GetAwakeActors(), ElementsAre(near, child));
    EXPECT_THAT(world.GetHibernationBucket(1), ElementsAre(far));
    EXPECT_TRUE(far->GetActorCode<MXTestCode>()->m_aUpdates.empty());
    EXPECT_THAT(g_aWorldLog, testing::Contains("far:sleep"));
    // A child whose parent sleeps sleeps with the parent's windows, wherever it stands.
    child->SetParent(far, nullptr, nullptr, false, nullptr);
    world.Update(0.1f);
    EXPECT_TRUE(child->m_bHibernating);
    EXPECT_THAT(world.GetHibernationBucket(1), ElementsAre(far, child));
    EXPECT_THAT(world.GetAwakeActors(), ElementsAre(near));

    // Swaps the active window from 0 to 1, so a single update has to wake one group and put the
    // other to sleep.
    world.SetActiveUpdateRegion(Box(990, 1010));
    world.Update(0.1f);
    EXPECT_FALSE(far->m_bHibernating);
    EXPECT_TRUE(near->m_bHibernating);
    ASSERT_EQ(far->GetActorCode<MXTestCode>()->m_aUpdates.size(), 1u);
    // The actor slept through two updates of 0.1 and wakes in the third. It gets one call with at
    // least 0.2, though the frame itself is 0.1 long; the small tolerance allows for float
    // rounding.
    EXPECT_GE(far->GetActorCode<MXTestCode>()->m_aUpdates[0], 0.2f - 1e-6f);
    EXPECT_GE(far->GetComponent<MXTestComponent>()->m_aUpdates.at(0), 0.2f - 1e-6f);
    EXPECT_TRUE(world.GetHibernationBucket(1).empty());
    // Woken with its parent, the child stands outside by its own position and sleeps in its own window.
    EXPECT_TRUE(child->m_bHibernating);
    EXPECT_THAT(world.GetHibernationBucket(0), ElementsAre(near, child));

    // Removing a sleeping actor clears its bucket slots.
    world.QueueActorDestruction(near);
    world.Update(0.1f);
    EXPECT_THAT(world.GetHibernationBucket(0), ElementsAre(nullptr, child));
    world.SetActiveUpdateRegion(Box(-10, 1010));
    world.Update(0.1f);
    EXPECT_THAT(world.GetAllActors(), ElementsAre(far, child));
}

// A sleeping actor put down inside the active window (a spawn placed after its creation) must not wait for
// its old window to become active.
TEST_F(WorldTest, ASleepingActorMovedIntoTheActiveWindowWakesThere)
{
    MXWorldImpl& world = BuildWorld();
    world.AddUpdateWindow(Box(-100, 100));
    world.AddUpdateWindow(Box(900, 1100));
    MXActorEntry* moved = Spawn("moved", {0, 0, 0});
    world.SetActiveUpdateRegion(Box(990, 1010));
    world.Update(0.1f);
    ASSERT_TRUE(moved->m_bHibernating);
    EXPECT_THAT(world.GetHibernationBucket(0), ElementsAre(moved));

    // The move changes the bucket at once, without waiting for an update: the old slot becomes
    // null and the actor is listed under window 1. The following update then finds it in an active
    // window and wakes it.
    moved->SetPosition(MXVector3{1000, 0, 0}, false);
    EXPECT_THAT(world.GetHibernationBucket(0), ElementsAre(nullptr));
    EXPECT_THAT(world.GetHibernationBucket(1), ElementsAre(moved));
    world.Update(0.1f);
    EXPECT_FALSE(moved->m_bHibernating);
    EXPECT_THAT(world.GetAwakeActors(), ElementsAre(moved));
}

TEST(ActorScheduling, TheIntervalFollowsTheDistanceToTheSchedulingRegion)
{
    // This test has no fixture, so it sets up reflection itself if no earlier test has done so.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    // Owned here and passed to the world as a raw pointer. Declared before the world, it is
    // destroyed after it.
    auto worldData = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
    MXWorldImpl world(worldData.get(), nullptr);
    MXActorEntry actor;
    actor.m_pWorld = &world;
    // A cube of diagonal 1,000 around the origin.
    const float a = 500.0f / std::sqrt(3.0f);
    const MXAABB region(MXVector3(-a, -a, -a), MXVector3(a, a, a));
    // Distances count from the face of the cube at x = a. For the far case, 5,000 squared is
    // 25,000,000; less 500 that is 24,999,500, whose low three bits are 4, so the expected
    // interval is 8 + 4 = 12. The masked term keeps such intervals between 8 and 15.
    const struct
    {
        const char* name;
        MXAABB region;
        float x;
        bool noRegion;
        uint32_t interval;
    } cases[] = {
        {"the initial empty region", MXAABB(), 5000.0f, false, 0},
        {"inside", region, 10.0f, false, 0},
        {"ignores regions", region, 1e5f, true, 0},
        {"near", region, a + 600.0f, false, 1},
        {"1,500 away", region, a + 1500.0f, false, 4},
        {"3,000 away", region, a + 3000.0f, false, 6},
        {"far", region, a + 5000.0f, false, 8 + (uint32_t(25'000'000.0f - 500.0f) & 7)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        world.SetSchedulingRegion(c.region);
        actor.m_Bounds = MXAABB(MXVector3(c.x - 1, -1, -1), MXVector3(c.x + 1, 1, 1));
        actor.m_bNoUpdateRegion = c.noRegion;
        // No case expects 99, so a call that leaves the field untouched fails even where the
        // expected interval is 0.
        actor.m_uiUpdateInterval = 99;
        actor.ComputeUpdateInterval();
        EXPECT_EQ(actor.m_uiUpdateInterval, c.interval);
    }
}

// The same pacing whether the intervals come from a worker (a large frame) or from the updating thread (a
// small one, where waking a worker costs more than the work).
TEST_F(WorldJobTest, IntervalFourUpdatesEveryFifthFrameWithFiveFramesOfTimeOnAWorkerOrInline)
{
    for (const bool inlined : {false, true})
    {
        SCOPED_TRACE(inlined ? "inline" : "worker");
        // The world holds two actors: a threshold of 3 keeps the work on the updating thread,
        // while 0 sends it to a worker.
        MXWorldImpl::s_ulInlineSchedulingActors = inlined ? 3u : 0u;
        MXWorldImpl& world = BuildWorld();
        const float a = 500.0f / std::sqrt(3.0f);
        world.SetSchedulingRegion(MXAABB(MXVector3(-a, -a, -a), MXVector3(a, a, a)));
        MXActorEntry* actor = Spawn("far", {a + 1500.0f, 0, 0});
        MXActorEntry* close = Spawn("close", {0, 0, 0});
        ASSERT_NE(world.GetJobGroup(), 0u);

        world.Update(0.1f);
        // Checked for the inline pass only. With a worker, the job may still be writing the
        // interval at this point, and the value can be read once the next update has waited for
        // it.
        if (inlined)
        {
            EXPECT_EQ(actor->m_uiUpdateInterval, 4u) << "computed before the update returned";
        }
        // The next update waits for the job even when updates are off.
        world.SetUpdateEnabled(false);
        world.Update(0.1f);
        EXPECT_EQ(actor->m_uiUpdateInterval, 4u);
        // A default thread id means that no scheduling has run yet, so this is checked before the
        // id is compared with the current thread.
        EXPECT_NE(world.GetLastSchedulingThread(), std::thread::id());
        EXPECT_EQ(world.GetLastSchedulingThread() == std::this_thread::get_id(), inlined);
        world.SetUpdateEnabled(true);

        // Frame 1 gave 0.1. These 15 frames add 1.5 in total, delivered as three updates of 0.5 at
        // frames 6, 11 and 16. The update made while updates were off adds neither time nor a
        // call, hence 16 updates for the close actor.
        for (int frame = 2; frame <= 16; ++frame)
            world.Update(0.1f);
        EXPECT_THAT(actor->GetActorCode<MXTestCode>()->m_aUpdates,
                    ElementsAre(FloatEq(0.1f), FloatEq(0.5f), FloatEq(0.5f), FloatEq(0.5f)));
        EXPECT_THAT(actor->GetComponent<MXTestComponent>()->m_aUpdates,
                    ElementsAre(FloatEq(0.1f), FloatEq(0.5f), FloatEq(0.5f), FloatEq(0.5f)));
        EXPECT_EQ(close->GetActorCode<MXTestCode>()->m_aUpdates.size(), 16u);
    }
}

namespace
{
// Keeps one worker busy until released, so that jobs queued after it wait.
class tBusyWorkerJob final : public MXJob
{
public:
    tBusyWorkerJob(std::atomic<int>& started, std::atomic<bool>& release)
        : m_Started(started), m_Release(release)
    {
    }
    void Run() override
    {
        // Counted before the wait, so that the test can tell when each worker is really occupied.
        ++m_Started;
        while (!m_Release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    // References to atomics that the test owns; they must outlive the run of the job.
    std::atomic<int>& m_Started;
    std::atomic<bool>& m_Release;
};
} // namespace

// The host ends its world while the client's last scheduling job has not run yet: the client's actors go
// only once the job is done with them.
TEST_F(WorldJobTest, AClientClearsItsWorldOnlyAfterTheSchedulingJobIsDone)
{
    NetworkTestSession session;
    MXWorldImpl& world = BuildWorld();
    world.AttachNetworkSession(&session);
    MXNetworkMessage_S2P_InitialWorldState state;
    world.OnNetworkDatagram(&session.m_Host, &state,
                            MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType());
    Spawn("a", {0, 0, 0});
    Spawn("b", {3000, 0, 0});

    MXJobSystem* jobs = m_pFramework->GetJobSystem();
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    std::vector<MXRefPtr<tBusyWorkerJob>> busy;
    // One job for each worker. With a single worker left free, the scheduling job could run at
    // once and the test would prove nothing.
    for (uint32_t i = 0; i < jobs->GetWorkerCount(); ++i)
    {
        busy.emplace_back(new tBusyWorkerJob(started, release));
        busy.back()->SetJobGroupId(0);
        busy.back()->SetThreadHint(0);
        jobs->AddJob(busy.back().get(), true);
    }
    // The deadline turns a worker that never starts its job into a failed assertion instead of an
    // endless wait.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (started < static_cast<int>(jobs->GetWorkerCount()) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(started, static_cast<int>(jobs->GetWorkerCount()));

    world.Update(0.1f); // queues the scheduling job behind the busy workers
    // The release has to come from another thread, because the datagram handler below is expected
    // to block this one until the scheduling job has run, and that job cannot start while the
    // workers are held.
    std::thread releaser(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            release = true;
        });
    MXNetworkMessage_S2P_WorldDestroyed destroyed;
    world.OnNetworkDatagram(&session.m_Host, &destroyed,
                            MXNetworkMessage_S2P_WorldDestroyed::GetReflectedDataType());
    // Read before this thread sets the release flag. Had the handler returned without waiting, the
    // workers would still be held, no scheduling would have run and the id would still be the
    // default one.
    const std::thread::id ranOn = world.GetLastSchedulingThread();
    release = true;
    releaser.join();
    // The busy jobs refer to the local atomics, so they must be finished before the test returns.
    jobs->WaitForGroups(1u, nullptr, false);
    EXPECT_NE(ranOn, std::thread::id()) << "the actors went while the job still had them";
    EXPECT_TRUE(world.GetAllActors().empty());
    EXPECT_FALSE(world.IsWorldStateReady());
}

TEST_F(WorldTest, CameraAreasClampAgainstTheNearestArea)
{
    MXWorldImpl& world = BuildWorld();
    MXVector4 rectangle{0, 0, 10, 10};
    EXPECT_EQ(world.FindAreaIndex(0, 0), MXWorldImpl::kNoArea);
    world.ClampToArea(rectangle, {0, 0, 0}, 3);
    EXPECT_FLOAT_EQ(rectangle.x, 0.0f);

    const uint8_t hard[4] = {1, 1, 1, 1};
    const uint8_t soft[4] = {0, 0, 0, 0};
    world.AddArea({0, 0, 100, 100}, hard);
    world.AddArea({1000, 0, 1100, 100}, soft);
    // The first point lies inside area 0. The second lies in neither: it is 800 from the edge of
    // area 0 at x = 100 and 100 from area 1 at x = 1000, so the nearer area 1 is chosen.
    EXPECT_EQ(world.FindAreaIndex(60, 50), 0u);
    EXPECT_EQ(world.FindAreaIndex(900, 50), 1u);
    uint8_t flags[4] = {7, 7, 7, 7};
    // There is no area 5, and the output array keeps the values it came with.
    world.GetAreaFlags(5, flags);
    EXPECT_EQ(flags[0], 7);
    world.GetAreaFlags(1, flags);
    EXPECT_EQ(flags[3], 0);

    // Hard edges move the rectangle fully back inside.
    rectangle = {-20, -10, 30, 40};
    world.ClampToArea(rectangle, {50, 0, 50}, 3);
    EXPECT_FLOAT_EQ(rectangle.x, 0.0f);
    EXPECT_FLOAT_EQ(rectangle.y, 0.0f);
    EXPECT_FLOAT_EQ(rectangle.w, 50.0f);
    // A soft edge near the point moves it half-way; x has no soft edges.
    rectangle = {990, -10, 1040, 40};
    world.ClampToArea(rectangle, {1050, 0, 50}, 3);
    EXPECT_FLOAT_EQ(rectangle.x, 990.0f);
    EXPECT_FLOAT_EQ(rectangle.y, -5.0f);

    std::vector<MXAABB> boxes;
    world.GetAreaBoxes(boxes);
    ASSERT_EQ(boxes.size(), 2u);
    // An area has no height of its own: its second axis becomes world z in the box, and the box
    // starts at y = -50.
    EXPECT_FLOAT_EQ(boxes[1].m_vMin.y, -50.0f);
    EXPECT_FLOAT_EQ(boxes[1].m_vMax.z, 100.0f);
    world.ClearAreas();
    EXPECT_EQ(world.FindAreaIndex(0, 0), MXWorldImpl::kNoArea);
}

TEST_F(WorldTest, ChildrenUpdateAfterTheirParentAndFrozenActorsNotAtAll)
{
    MXWorldImpl& world = BuildWorld();
    // The child is spawned before its parent, so an update in plain spawn order would fail the
    // check of the log.
    MXActorEntry* child = Spawn("child", {});
    MXActorEntry* parent = Spawn("parent", {});
    child->SetParent(parent, nullptr, nullptr, false, nullptr);
    std::vector<MXActorEntry*> built;
    MXProjectData_Core_Raw_ActorPrefab* prefab = NewPrefab("statue", "statue");
    m_pWorld->CreateActorHierarchy(built, prefab, nullptr, nullptr, false, nullptr, true);
    ASSERT_EQ(built.size(), 1u);
    MXActorEntry* frozen = built[0];
    EXPECT_TRUE(frozen->m_bFrozen);
    // The cast is unchecked and relies on the spawned test actors carrying no components of
    // another type.
    for (MXActorComponentCode* component : parent->GetComponents())
        static_cast<MXTestComponent*>(component)->m_bLogUpdates = true;
    for (MXActorComponentCode* component : child->GetComponents())
        static_cast<MXTestComponent*>(component)->m_bLogUpdates = true;

    g_aWorldLog.clear();
    world.Update(0.25f);
    world.Update(0.25f);
    EXPECT_THAT(g_aWorldLog, ElementsAre("parent:update", "child:update", "parent:update", "child:update"));
    EXPECT_THAT(child->GetActorCode<MXTestCode>()->m_aUpdates, ElementsAre(0.25f, 0.25f));
    EXPECT_THAT(child->GetComponent<MXTestComponent>()->m_aUpdates, ElementsAre(0.25f, 0.25f));
    // Logging was not switched on for this actor's component, so the recorded update times are
    // what shows that it was skipped.
    EXPECT_TRUE(frozen->GetActorCode<MXTestCode>()->m_aUpdates.empty());
    EXPECT_TRUE(frozen->GetComponent<MXTestComponent>()->m_aUpdates.empty());
}
