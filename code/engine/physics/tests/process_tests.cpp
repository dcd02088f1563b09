/*
 * Steps the physics process through simulated frames and checks its timing, gravity, collision
 * groups and repeatability. The fixture owns the process, and Frames advances it by a number of
 * frames, after which the tests read back poses, velocities or counters. Only one process may
 * exist at a time, so tests that want a fresh one first drop the old one or run TearDown and
 * SetUp. World state carries over between frames, so the order of calls within a test matters.
 */
#include "PhysicsTestSupport.h"

#include "MemoryManager/MXMemoryManager.h"

#include <cmath>

// Simulated time against real time over ten seconds of frames; the sub-steps of single frames.
TEST_F(PhysicsTest, SimulatedTimeTracksRealTime)
{
    for (float hz : {50.0f, 60.0f, 144.0f, 30.0f})
    {
        // The old process must be gone first: assigning the new one directly would construct it
        // while the old one still lives, which is a fatal stop.
        m_pProcess.reset();
        m_pProcess = std::make_unique<MXPhysicsProcessBullet>();
        // Ten seconds at each rate, for example 1440 frames at 144 Hz. At 30 Hz a frame needs four
        // steps of 1/120 s, the most that one frame may run, so a slower rate would fall behind.
        const int frames = static_cast<int>(10.0f * hz);
        Frames(frames, 1.0f / hz);
        EXPECT_NEAR(m_pProcess->GetSimulatedTime(), frames / hz, 0.01 * frames / hz) << hz << " Hz";
    }
}

TEST_F(PhysicsTest, SubStepsOfSingleFrames)
{
    struct tCase
    {
        float m_fDelta;
        uint32_t m_ulSteps;
    };
    // Exact 1/60 s: two steps and nothing carried; a hitch: four steps, the rest dropped.
    for (const tCase& c :
         {tCase{1.0f / 60.0f, 2}, tCase{1.0f / 60.0f, 2}, tCase{1.0f / 120.0f, 1}, tCase{0.004f, 0},
          tCase{0.005f, 1}, tCase{1.0f, 4}, tCase{0.0f, 0}, tCase{-1.0f, 0}})
    {
        // One process runs all cases, so the remainder carries over and their order matters. 0.004
        // s is less than a step of 0.00833 s and is kept; adding 0.005 s makes 0.009 s, which
        // gives one step and leaves about 0.0007 s.
        m_pProcess->UpdateWithDelta(c.m_fDelta);
        EXPECT_EQ(m_pProcess->GetLastSubStepCount(), c.m_ulSteps) << c.m_fDelta;
        // Holds after the one-second hitch as well, because the surplus is not saved up for later
        // frames. The negative delta must not push the remainder below zero either.
        EXPECT_LT(m_pProcess->GetStepRemainder(), MXPhysicsProcessBullet::kFixedStep);
        EXPECT_GE(m_pProcess->GetStepRemainder(), 0.0);
    }
}

TEST_F(PhysicsTest, BoxFallsAtGravityAndRests)
{
    AddFloor();
    MXPhysicsActor* box = AddBox({0, 0, 500}, {50, 50, 50}, MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC,
                                 PHYSICSGROUP_DYNAMIC_NOLOCAL);
    Frames(30); // 60 steps of 1/120 s
    // Semi-implicit Euler: after n steps the drop is g dt^2 n (n + 1) / 2.
    const double dt = 1.0 / 120.0;
    // This comes to about 124.5 units, so the box should be near z = 375.5, still well above the
    // floor. The exact integral for half a second would give 122.5, outside the tolerance below.
    const double drop = 980.0 * dt * dt * 60 * 61 / 2;
    EXPECT_NEAR(Position(box).z, 500.0 - drop, 0.5);
    MXVector3 velocity;
    box->GetLinearVelocity(velocity);
    EXPECT_NEAR(velocity.z, -980.0 * 0.5, 1.0);

    Frames(240);
    // The box reaches 50 units from its centre, so at rest on the floor the centre is at z = 50.
    EXPECT_NEAR(Position(box).z, 50.0f, 1.0f);
    box->GetLinearVelocity(velocity);
    EXPECT_LT(velocity.Length(), 1.0f);
}

TEST_F(PhysicsTest, GravityReachesExistingAndLaterScenes)
{
    // Scene 0 is used before gravity changes and scene 5 is first named afterwards, so the loop
    // covers both a scene that must be updated and one that must pick up the current value.
    m_pProcess->CreateQuery(0);
    m_pProcess->SetGravity({0, 0, -100});
    for (uint32_t scene : {0u, 5u})
    {
        MXPhysicsActorDescriptor descriptor;
        descriptor.m_iKind = 1;
        descriptor.m_iMovementType = MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC;
        descriptor.m_apShapes.emplace_back(new MXPhysicsShapeBox);
        descriptor.m_ulSceneId = scene;
        MXPhysicsActor* box = Actors().CreateActor(descriptor);
        EXPECT_EQ(box->GetSceneId(), scene);
        Frames(60);
        MXVector3 velocity;
        box->GetLinearVelocity(velocity);
        // 60 frames make one second, and 100 units/s^2 over one second gives a speed of 100.
        EXPECT_NEAR(velocity.z, -100.0f, 1.0f) << scene;
        Actors().RemoveActor(box);
    }
}

TEST_F(PhysicsTest, SingletonIsPublishedWhileTheProcessLives)
{
    EXPECT_EQ(MXPhysicsInterface::GetInstance(), static_cast<MXPhysicsInterface*>(m_pProcess.get()));
    EXPECT_FATAL(MXPhysicsProcessBullet second, "Tried to instantiate singleton more than once");
    m_pProcess.reset();
    EXPECT_EQ(MXPhysicsInterface::GetInstance(), nullptr);
    // Also shows that the singleton can be created again once the previous one has gone.
    m_pProcess = std::make_unique<MXPhysicsProcessBullet>();
}

TEST_F(PhysicsTest, PendingReleaseIsFreedOnItsLastFrame)
{
    void* block = MXMemoryManager::GetInstance()->AllocateSystem(64, 128);
    // The block now belongs to the pending list, so the test does not free it. With a count of 16
    // it survives 15 frames and goes on the sixteenth.
    MXPhysicsProcessBullet::AddPendingRelease(block, 16);
    Frames(15);
    EXPECT_EQ(MXPhysicsProcessBullet::GetPendingReleaseCount(), 1u);
    Frames(1);
    EXPECT_EQ(MXPhysicsProcessBullet::GetPendingReleaseCount(), 0u);
}

// --- Groups -------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, DefaultGroupMatrix)
{
    struct tPair
    {
        uint32_t a, b;
        bool collide;
    };
    for (const tPair& p : {tPair{8, 7, false}, tPair{7, 7, true}, tPair{4, 3, false}, tPair{4, 4, false},
                           tPair{2, 2, true}, tPair{2, 4, false}, tPair{0, 7, false}, tPair{0, 12, true},
                           tPair{1, 17, false}, tPair{18, 18, false}, tPair{4, 18, false}, tPair{6, 4, true},
                           tPair{3, 3, true}, tPair{25, 0, true}, tPair{25, 17, false}})
    {
        // Both orders are asked, because the matrix must stay symmetric.
        EXPECT_EQ(m_pProcess->DoGroupsCollide(p.a, p.b), p.collide) << p.a << " / " << p.b;
        EXPECT_EQ(m_pProcess->DoGroupsCollide(p.b, p.a), p.collide) << p.b << " / " << p.a;
    }
    // Group 17 meets groups 0 and 4 and nothing else, not even itself.
    for (uint32_t g = 0; g < 32; ++g)
        EXPECT_EQ(m_pProcess->DoGroupsCollide(17, g), g == 0 || g == 4) << g;
    // Clearing one pair must leave its neighbours alone, so 9 against 10 still collides. Valid
    // groups run from 0 to 31, which makes 32 the first one refused.
    m_pProcess->SetCollisionStatus(9, 9, false);
    EXPECT_FALSE(m_pProcess->DoGroupsCollide(9, 9));
    EXPECT_TRUE(m_pProcess->DoGroupsCollide(9, 10));
    EXPECT_FATAL(m_pProcess->SetCollisionStatus(32, 1, true), "Invalid filter group id of '32'");
}

TEST_F(PhysicsTest, GroupNamesTable)
{
    const auto& table = MXEnumConverter<tPhysicsGroup>::Get();
    EXPECT_EQ(table.GetNumStrings(), 22u);
    EXPECT_STREQ(table.GetString(PHYSICSGROUP_DRAG_HERO_PERMEABLE), "PHYSICSGROUP_DRAG_HERO_PERMEABLE");
    // The last of the 22 entries, not a group name.
    EXPECT_STREQ(table.GetString(21), "[NONE]");
    uint32_t value = 0;
    EXPECT_TRUE(table.GetValue("PHYSICSGROUP_NOCOLLISION", value));
    EXPECT_EQ(value, 17u);
}

// A dynamic body dropped onto an obstacle: which groups stop it and which it falls through.
TEST_F(PhysicsTest, GroupRulesDecideWhatBodiesMeet)
{
    struct tCase
    {
        int32_t m_iBody;
        int32_t m_iObstacle; // -1: a controller capsule (group 4)
        bool m_bBlocked;
    };
    for (const tCase& c :
         {tCase{3, -1, false}, tCase{6, -1, true}, tCase{3, 0, true}, tCase{17, 0, true}, tCase{17, -1, true},
          tCase{17, 6, false}, tCase{17, 3, false}, tCase{17, 12, false}})
    {
        // A fresh world for each case, or the bodies and obstacles of earlier cases would stand in
        // the way.
        TearDown();
        SetUp();
        if (c.m_iObstacle < 0)
            ASSERT_NE(AddController({0, 0, 0}), nullptr);
        else
            AddBox({0, 0, 50}, {100, 100, 50}, MXPhysicsActorDescriptor::MOVEMENT_STATIC, c.m_iObstacle);
        MXPhysicsActor* body =
            AddBox({0, 0, 300}, {20, 20, 20}, MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC, c.m_iBody);
        Frames(90);
        // The box obstacle has its top at z = 100, so a body stopped by it rests with its centre
        // near 120. One that falls through has dropped far below after 1.5 seconds.
        EXPECT_EQ(Position(body).z > 100.0f, c.m_bBlocked)
            << c.m_iBody << " on " << c.m_iObstacle << " at " << Position(body).z;
    }
}

// The same scene run twice gives the same poses and the same trigger events, bit for bit: nothing
// depends on where objects happen to sit in memory.
TEST_F(PhysicsTest, RunsAreRepeatable)
{
    // Logs enter and leave events in one list, so their order is compared too.
    struct tCounter : MXPhysicsTriggerCallback
    {
        void OnTriggerEnter(void* other) override { m_aEvents.push_back(reinterpret_cast<uintptr_t>(other)); }
        void OnTriggerLeave(void* other) override
        {
            // The complement tells a leave from an enter of the same object: value 1 is logged as
            // 1 on entering and as all ones but the lowest bit on leaving.
            m_aEvents.push_back(~reinterpret_cast<uintptr_t>(other));
        }
        void TriggerCallbackHook3(void*) override {}
        std::vector<uintptr_t> m_aEvents;
    };
    auto run = [this]
    {
        TearDown();
        SetUp();
        // Allocations in between move the next run's objects to other addresses.
        std::vector<std::unique_ptr<char[]>> shuffle;
        for (int i = 0; i < 37; ++i)
            shuffle.emplace_back(new char[64 + 16 * i]);
        tCounter counter;
        AddFloor();
        std::vector<MXPhysicsActor*> boxes;
        // Lays out a grid of five by four, each box 25 higher than the one before, so they land at
        // different times; box 7 starts at (60, 30, 275).
        for (int i = 0; i < 20; ++i)
            boxes.push_back(AddBox({float(i % 5) * 30.0f, float(i / 5) * 30.0f, 100.0f + 25.0f * i},
                                   {10, 10, 10}, MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC,
                                   PHYSICSGROUP_ACTOR_SHAPES));
        std::vector<MXPhysicsTrigger*> triggers;
        for (int i = 0; i < 10; ++i)
        {
            MXPhysicsTriggerDescriptor trigger;
            // The owners are small made-up numbers that are never dereferenced. Real addresses
            // could differ between the runs and spoil the comparison of logged values.
            trigger.m_pOwner = reinterpret_cast<void*>(uintptr_t(i + 1));
            trigger.m_pCallback = &counter;
            trigger.m_fRadius = 30.0f;
            trigger.m_vPosition = {50.0f * i, 0, 50};
            triggers.push_back(AddTrigger(trigger));
        }
        MXPhysicsCharacterController* controller = AddController({-100, 60, 0});
        std::vector<float> state;
        for (int frame = 0; frame < 120; ++frame)
        {
            MXVector3 foot;
            controller->GetFootPosition(foot);
            // The target is taken from the current foot position, so each frame asks for 4 units
            // along x and 3 down. The mask has the bits of group 0 and of the boxes' group.
            controller->Move(foot + MXVector3(4, 0, -3), true, 0, 1u | (1u << PHYSICSGROUP_ACTOR_SHAPES),
                             true);
            // One trigger moves per frame, and its offset changes on each turn: trigger 4 goes to
            // x = 220 in frame 4, 240 in frame 14 and back to 200 in frame 24.
            triggers[frame % 10]->SetTransform({50.0f * (frame % 10) + (frame % 3) * 20.0f, 0, 50},
                                               MXQuaternion());
            Frames(1);
        }
        for (MXPhysicsActor* box : boxes)
        {
            const MXVector3 p = Position(box);
            state.insert(state.end(), {p.x, p.y, p.z});
        }
        MXVector3 foot;
        controller->GetFootPosition(foot);
        state.insert(state.end(), {foot.x, foot.y, foot.z});
        // The world must go before the lambda returns, because the triggers hold a pointer to the
        // local counter. The positions have already been copied out by now.
        TearDown();
        SetUp();
        return std::make_pair(state, counter.m_aEvents);
    };
    const auto first = run();
    const auto second = run();
    // Exact comparison on purpose: a tolerance would hide small differences that depend on the
    // order of work.
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
    // Two empty lists would also be equal, so at least one event must have been logged for the
    // check above to mean anything.
    EXPECT_FALSE(first.second.empty());
}
