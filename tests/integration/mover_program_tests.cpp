// Things that move and carry heroes in the booted sample's mission: the shuttle platform goes to its far
// end and back at each press of its switch, the lift carries a hero standing on it down with it (and the
// hero's replicated state names the lift with the hero's offset on it), and the squid taxi, primed by its
// switch under a hero walked there by keys, drags the hero into the next chunk, lets it down at its
// landing offset, bursts and is gone 5 s later.
#include "Animation/MXAnimGraph.h"
#include "Framework/MXTime.h"
#include "Geometry/MXHalfFloat.h"
#include "MissionPlay.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "SDLInputScript.h"
#include "SampleSession.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_AdvancedTrigger.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/interactable/GHActorCode_HandSquid.h"
#include "actorcode/interactable/GHActorCode_MoveMe.h"
#include "actorcode/interactable/GHActorCode_MoverRocket.h"
#include "actorcomponents/GHActorComponent_DragHero.h"
#include "actorcomponents/GHActorComponent_Overdrive.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actorcomponents/MXActorComponent_Physics.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_PathNodes.h"
#include "session/GHGameSession.h"
#include "world/MXWorldImpl.h"
#include "world/MXWorldNetworkRecords.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace
{
constexpr float kMoverStep = 1.0f / 60.0f;

struct tMoverFixedFrames
{
    tMoverFixedFrames() { MXTime::GetTimeData()->m_fFixedDelta = kMoverStep; }
    ~tMoverFixedFrames() { MXTime::GetTimeData()->m_fFixedDelta = 0.0f; }
};

MXActorEntry* MoverActorOfPrefab(MXWorld& world, const std::string& prefab)
{
    for (MXActorEntry* actor : world.GetAllActors())
        if (actor->m_pPrefab && actor->m_pPrefab->m_strName == prefab)
            return actor;
    return nullptr;
}

MXVector3 MoverPositionOf(const MXActorEntry* actor)
{
    return actor->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
}

class MoversInTheMission : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        m_pEngine = std::make_unique<tSampleSessionEngine>();
        m_pFramework = m_pEngine->m_Engine.m_pFramework;
        m_pFrames = std::make_unique<tMoverFixedFrames>();
        ASSERT_NE(EnterMissionToPlay(*m_pEngine, kMoverStep), nullptr)
            << "the mission's level entry never finished";
        m_pSession = m_pEngine->Session();
        m_pWorld = MXGameLogicInterface::GetInstance()->GetWorld();
        ASSERT_NE(m_pWorld, nullptr);
        m_pHero = m_pSession->GetPlayer(-1, false);
        ASSERT_NE(m_pHero, nullptr);
    }
    void TearDown() override
    {
        m_pFrames.reset();
        m_pEngine.reset();
    }
    void RunFrames(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            m_pFramework->RunFrame();
    }

    // The sample's lift, its mover and motion, and the hero's drag component.
    void FindLift()
    {
        m_pLift = MoverActorOfPrefab(*m_pWorld, "platform_lift");
        ASSERT_NE(m_pLift, nullptr);
        m_pLiftMover = m_pLift->GetActorCode<GHActorCode_MoveMe>();
        m_pLiftMotion = m_pLift->GetComponent<MXActorComponent_Motion>();
        m_pDrag = m_pHero->GetComponent<GHActorComponent_DragHero>();
        ASSERT_NE(m_pLiftMover, nullptr);
        ASSERT_NE(m_pLiftMotion, nullptr);
        ASSERT_NE(m_pDrag, nullptr);
    }

    tScopedEnv m_Mission{"KELVARAN_MISSION", "1"};
    std::unique_ptr<tSampleSessionEngine> m_pEngine;
    std::unique_ptr<tMoverFixedFrames> m_pFrames;
    MXFramework* m_pFramework = nullptr;
    GHGameSession* m_pSession = nullptr;
    MXWorld* m_pWorld = nullptr;
    MXActorEntry* m_pHero = nullptr;
    MXActorEntry* m_pLift = nullptr;
    GHActorCode_MoveMe* m_pLiftMover = nullptr;
    MXActorComponent_Motion* m_pLiftMotion = nullptr;
    GHActorComponent_DragHero* m_pDrag = nullptr;
};
} // namespace

// The shuttle waits; each press of its switch sends it 500 right and 500 up, or back, and it stops there.
TEST_F(MoversInTheMission, TheShuttleTravelsToItsFarEndAndBackAtEachPressOfItsSwitch)
{
    MXActorEntry* shuttle = MoverActorOfPrefab(*m_pWorld, "platform_shuttle");
    MXActorEntry* button = MoverActorOfPrefab(*m_pWorld, "platform_switch");
    ASSERT_NE(shuttle, nullptr);
    ASSERT_NE(button, nullptr);
    auto* mover = shuttle->GetActorCode<GHActorCode_MoveMe>();
    auto* trigger = button->GetActorCode<GHActorCode_AdvancedTrigger>();
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(trigger, nullptr);
    const MXVector3 start = MoverPositionOf(shuttle);
    EXPECT_EQ(start, MXVector3(-200.0f, 0.0f, 350.0f));
    RunFrames(30);
    EXPECT_EQ(MoverPositionOf(shuttle), start) << "not sent yet";
    for (const MXVector3& goal : {start + MXVector3(500.0f, 0.0f, 500.0f), start})
    {
        trigger->Activate();
        RunFrames(5);
        EXPECT_TRUE(mover->m_bMoving);
        RunFrames(60);
        EXPECT_FALSE(mover->m_bMoving);
        EXPECT_LT((MoverPositionOf(shuttle) - goal).Length(), 0.01f);
    }
}

// A hero put on the lift while it goes down rides it down: it keeps standing on it and the hero's drag
// component names the lift as its carrier, with the hero's offset on it written into the replicated state
// in place of its absolute position. Stepped off onto the ground the carrier is gone again.
TEST_F(MoversInTheMission, AHeroOnTheLiftFollowsItDownAndIsReplicatedOnIt)
{
    ASSERT_NO_FATAL_FAILURE(FindLift());
    const float bottom = m_pLiftMover->m_vStartPosition.z;
    // Up to the top (2 s at 200) and on its way down again.
    int frames = 0;
    while (!(m_pLiftMotion->m_vVelocity.z < 0.0f && MoverPositionOf(m_pLift).z > bottom + 300.0f) &&
           frames < 600)
    {
        m_pFramework->RunFrame();
        ++frames;
    }
    ASSERT_LT(frames, 600) << "the lift never came down";
    const float placed = MoverPositionOf(m_pLift).z;
    GHGameSession::PlaceHeroAt(m_pHero, MoverPositionOf(m_pLift) + MXVector3(0.0f, 0.0f, 12.0f));
    RunFrames(10);
    float lowest = MoverPositionOf(m_pLift).z;
    for (int frame = 0; frame < 60; ++frame)
    {
        m_pFramework->RunFrame();
        const MXVector3 on = MoverPositionOf(m_pLift);
        const MXVector3 hero = MoverPositionOf(m_pHero);
        MXVector3 body(0.0f, 0.0f, 0.0f);
        MXQuaternion turn;
        if (auto* physics = m_pLift->GetComponent<MXActorComponent_Physics>();
            physics && physics->m_pPhysicsActor)
            physics->m_pPhysicsActor->GetPhysicsTransform(body, turn);
        ASSERT_NEAR(hero.z, on.z + 10.0f, 6.0f)
            << "frame " << frame << ": standing on the lift (its body at " << body.z << ")";
        ASSERT_NEAR(hero.x, on.x, 40.0f);
        lowest = on.z;
    }
    // 70 frames at 200 a second: over 200 down.
    EXPECT_LT(lowest, placed - 200.0f) << "it went down a good way";
    EXPECT_EQ(m_pDrag->m_sCarrierNetworkId, static_cast<int16_t>(m_pLift->m_usNetworkId));

    tNetworkUpdate_ActorState state;
    for (MXActorComponentCode* component : m_pHero->GetComponents())
        component->WriteNetworkUpdate(state);
    EXPECT_EQ(state.m_usAttachParent, m_pLift->m_usNetworkId);
    const MXVector3 offset = MoverPositionOf(m_pHero) - MoverPositionOf(m_pLift);
    EXPECT_NEAR(MXConvertHalfToFloat(state.m_transform.m_usPosZ), offset.z, 0.1f);
    EXPECT_NEAR(MXConvertHalfToFloat(state.m_transform.m_usPosX), offset.x, 0.1f);

    GHGameSession::PlaceHeroAt(m_pHero, {600.0f, 0.0f, 5.0f});
    RunFrames(20);
    EXPECT_EQ(m_pDrag->m_sCarrierNetworkId, -1);
    tNetworkUpdate_ActorState ground;
    for (MXActorComponentCode* component : m_pHero->GetComponents())
        component->WriteNetworkUpdate(ground);
    EXPECT_EQ(ground.m_usAttachParent, 0xFFFF);
    EXPECT_NEAR(MXConvertHalfToFloat(ground.m_transform.m_usPosX), MoverPositionOf(m_pHero).x, 1.0f)
        << "the absolute position again";
}

namespace
{
// Frames as long as a loaded machine's, unclamped as the program runs them; the mover tests' step after.
struct tLongFrames
{
    tLongFrames() : m_fMinStep(MXTime::GetTimeData()->m_fMinStep)
    {
        MXTime::GetTimeData()->m_fMinStep = 0.0f;
    }
    ~tLongFrames()
    {
        MXTime::GetTimeData()->m_fMinStep = m_fMinStep;
        MXTime::GetTimeData()->m_fFixedDelta = kMoverStep;
    }
    float m_fMinStep;
};
} // namespace

// A hero put on the lift at the bottom as it starts up rides it up to the top and back down on frames of
// 0.1-0.2 s, each frame's step up (20-40) more than the slab is thick: it stands on the lift at every
// frame and is carried, never left behind inside or under it.
TEST_F(MoversInTheMission, AHeroOnTheLiftRidesItUpAndDownOverLongFrames)
{
    ASSERT_NO_FATAL_FAILURE(FindLift());
    const float bottom = m_pLiftMover->m_vStartPosition.z;
    const tLongFrames longFrames;

    struct tCase
    {
        const char* m_szName;
        float m_afFrames[2]; // by turns
    };
    for (const tCase& c :
         {tCase{"0.2 s frames", {0.2f, 0.2f}}, tCase{"0.1 and 0.2 s by turns", {0.1f, 0.2f}}})
    {
        SCOPED_TRACE(c.m_szName);
        int frame = 0;
        const auto runFrame = [&]
        {
            MXTime::GetTimeData()->m_fFixedDelta = c.m_afFrames[frame++ % 2];
            m_pFramework->RunFrame();
        };
        // Just on its way up again from the bottom.
        while (!(m_pLiftMotion->m_vVelocity.z > 0.0f && MoverPositionOf(m_pLift).z < bottom + 50.0f) &&
               frame < 100)
            runFrame();
        ASSERT_LT(frame, 100) << "the lift never started up";
        GHGameSession::PlaceHeroAt(m_pHero, MoverPositionOf(m_pLift) + MXVector3(0.0f, 0.0f, 12.0f));

        float highest = MoverPositionOf(m_pLift).z;
        bool down = false;
        // Up 400 and most of the way down again: 4 s.
        for (const int end = frame + 26; frame < end;)
        {
            runFrame();
            const MXVector3 on = MoverPositionOf(m_pLift);
            const MXVector3 hero = MoverPositionOf(m_pHero);
            ASSERT_NEAR(hero.z, on.z + 10.0f, 6.0f)
                << "frame " << frame << ": standing on the lift, going " << (down ? "down" : "up");
            ASSERT_NEAR(hero.x, on.x, 40.0f) << "frame " << frame;
            highest = std::max(highest, on.z);
            down |= m_pLiftMotion->m_vVelocity.z < 0.0f;
        }
        EXPECT_GT(highest, bottom + 390.0f) << "rode it to the top";
        EXPECT_TRUE(down);
        EXPECT_EQ(m_pDrag->m_sCarrierNetworkId, static_cast<int16_t>(m_pLift->m_usNetworkId));
    }
}

// The Sawyer's cooldown key throws the buzzsaw: it flies out along the aim, slows, turns back and is gone
// at the thrower. The Sawyer's harpoon meter is the Gunner's, so the mission's Gunner takes its class.
TEST_F(MoversInTheMission, TheSawyersCooldownKeyThrowsTheBuzzsawOutAndBackToTheThrower)
{
    auto* sawyer = GHProjectData_HeroClass::FindByName("heroclass_Sawyer_template");
    ASSERT_NE(sawyer, nullptr);
    EXPECT_EQ(sawyer->m_eCooldownAbility, COOLDOWNABILITY_HARPOON_BUZZSAW);
    auto* hero = m_pHero->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->GetRunData(), nullptr);
    hero->GetRunData()->m_pClass = sawyer;
    GHActorComponent_Overdrive* overdrive = hero->GetOverdrive();
    ASSERT_NE(overdrive, nullptr);
    ASSERT_GT(overdrive->GetActivationCost(), 0.0f);
    ASSERT_EQ(overdrive->GetMeter(), overdrive->GetActivationCost()) << "ready";
    RunFrames(30);

    const auto thrown = [this]() -> MXActorEntry*
    {
        MXActorEntry* saw = MoverActorOfPrefab(*m_pWorld, "buzzsaw");
        return saw && !saw->m_bDestructionQueued ? saw : nullptr;
    };
    FocusProgramWindow();
    PushKey(SDL_SCANCODE_E, true);
    for (int frame = 0; frame < 5 && !thrown(); ++frame)
        m_pFramework->RunFrame();
    PushKey(SDL_SCANCODE_E, false);
    ASSERT_NE(thrown(), nullptr) << "the buzzsaw is thrown";
    EXPECT_EQ(overdrive->GetMeter(), 0.0f);
    ASSERT_NE(thrown()->GetActorCode<GHActorCode_HandSquid>(), nullptr);

    float farthest = 0.0f;
    bool turned = false;
    int frames = 0;
    for (; frames < 240 && thrown(); ++frames)
    {
        MXActorEntry* saw = thrown();
        farthest = std::max(farthest, (MoverPositionOf(saw) - MoverPositionOf(m_pHero)).Length());
        turned |= saw->GetActorCode<GHActorCode_HandSquid>()->IsReturning();
        m_pFramework->RunFrame();
    }
    EXPECT_TRUE(turned);
    EXPECT_GT(farthest, 500.0f) << "out towards its range of 1000, or a wall";
    EXPECT_EQ(thrown(), nullptr) << "back at the thrower and gone, after " << frames << " frames";
    RunFrames(2);
    EXPECT_EQ(MoverActorOfPrefab(*m_pWorld, "buzzsaw"), nullptr);
}

// Keys walk the hero left to the taxi's switch; the taxi primes, grabs the hero on its first point and
// flies it into the next chunk; there the hero is let down at the first landing offset and lands, the taxi
// bursts and, 5 s after, it and its pad are gone.
TEST_F(MoversInTheMission, TheTaxiDragsTheHeroToItsLandingOffsetAndBurstsOnArrival)
{
    MXActorEntry* taxiActor = MoverActorOfPrefab(*m_pWorld, "squid");
    ASSERT_NE(taxiActor, nullptr);
    ASSERT_NE(MoverActorOfPrefab(*m_pWorld, "squid_taxi"), nullptr);
    auto* taxi = taxiActor->GetActorCode<GHActorCode_MoverRocket>();
    auto* hero = m_pHero->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(taxi, nullptr);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(taxi->GetLinkedActor(), MoverActorOfPrefab(*m_pWorld, "squid_taxi"));
    const MXVector3 start = MoverPositionOf(taxiActor);
    EXPECT_EQ(start, MXVector3(-950.0f, -400.0f, 250.0f));

    FocusProgramWindow();
    PushKey(SDL_SCANCODE_A, true);
    int frames = 0;
    while (taxi->GetState() == MOVERROCKET_IDLE && frames < 600)
    {
        m_pFramework->RunFrame();
        ++frames;
    }
    PushKey(SDL_SCANCODE_A, false);
    ASSERT_EQ(taxi->GetState(), MOVERROCKET_PRIMING) << "the switch never primed the taxi";
    EXPECT_EQ(hero->GetTaxiTetherCount(), 1u) << "tethered while it waits";

    bool dragged = false;
    bool hung = false;
    while (taxi->GetState() != MOVERROCKET_FINISHED && frames < 1800)
    {
        m_pFramework->RunFrame();
        ++frames;
        dragged |= hero->GetDragState() != 0;
        hung |= m_pHero->m_pParent == taxiActor;
    }
    MXAnimGraph* graph = taxi->m_pGraphComponent ? taxi->m_pGraphComponent->GetGraph() : nullptr;
    ASSERT_EQ(taxi->GetState(), MOVERROCKET_FINISHED)
        << "squid state "
        << (graph && graph->GetCurrentState() ? graph->GetCurrentState()->GetStateName() : "-") << " with "
        << (graph ? graph->GetTaskCount() : 0u) << " tasks";
    EXPECT_TRUE(dragged);
    EXPECT_TRUE(hung) << "carried on the taxi's point";
    EXPECT_LT((MoverPositionOf(taxiActor) - (start + taxi->m_vRocketTarget)).Length(), 0.01f);
    auto* particles = taxiActor->GetComponent<MXActorComponent_ParticleShape>();
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->GetParticleSystem(), taxi->m_pExplosionEffect) << "burst";

    // Let down and landed at the first landing offset, in the play plane.
    RunFrames(90);
    const MXVector3 landed = MoverPositionOf(m_pHero);
    EXPECT_NEAR(landed.x, start.x + taxi->m_avPlayerPosition[0].x, 30.0f);
    EXPECT_NEAR(landed.y, 0.0f, 1.0f);
    EXPECT_NEAR(landed.z, 0.0f, 5.0f) << "on the next chunk's ground";
    EXPECT_EQ(hero->GetDragState(), 0);
    EXPECT_EQ(m_pHero->m_pParent, nullptr);
    EXPECT_EQ(hero->GetTaxiTetherCount(), 0u);

    RunFrames(5 * 60);
    EXPECT_EQ(MoverActorOfPrefab(*m_pWorld, "squid"), nullptr) << "gone 5 s after its arrival";
    EXPECT_EQ(MoverActorOfPrefab(*m_pWorld, "squid_taxi"), nullptr) << "with its pad";
}
