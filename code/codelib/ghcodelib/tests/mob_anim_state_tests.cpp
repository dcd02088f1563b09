// The generic mob's locomotion states on a real graph bound to a mob in the navigation test world (real
// physics, real paths): an alarmed mob walks to the hero and stops at its path's end, a patroller turns at a
// wall, and turns play over the body's turning time or flip at once.
#include "GHAnimStateTestGraph.h"
#include "GHNavTestWorld.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/MXActorTrigger.h"
#include "animstatecode/genericmob/GHAnimStateCode_GenericMob.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace
{
constexpr float kMobStep = 1.0f / 30.0f;

struct tMobStateEntry
{
    const char* m_szName;
    MXTypeInfo** (*m_pfnStatic)();
};
const tMobStateEntry kMobStates[] = {
    {"Idle", &GHAnimStateCode_GenericMob_Idle::GetStaticType},
    {"Move", &GHAnimStateCode_GenericMob_Move::GetStaticType},
    {"Patrol", &GHAnimStateCode_GenericMob_Patrol::GetStaticType},
    {"AnimatedTurn", &GHAnimStateCode_GenericMob_AnimatedTurn::GetStaticType},
};

class MobStates : public testing::Test, public tNavLevel, public tAnimStateTestGraph
{
protected:
    MobStates()
    {
        PlayerTeam();
        MXCachedXRefLookup::GetInstance()->Clear();
        GHResolveNavTags();
        for (const tMobStateEntry& entry : kMobStates)
            AddState(entry.m_szName, entry.m_pfnStatic, 1);
        m_Weapon.m_fPerceptionRange = 1000.0f;
        m_Body.m_fMoveSpeed_Idle = 150.0f;
        m_Body.m_fMoveSpeed_Alarmed = 300.0f;
        m_Body.m_fPhysicsClearanceHeight = 50.0f;
        m_Body.m_bMeleeAttack = false;
        AddGround(-1500.0f, 1500.0f);
        m_pSpace = BuildSpace({0.0f, 0.0f, 60.0f});
    }
    ~MobStates() override
    {
        if (m_pMob)
            m_pMob->GetActorEntry()->GetComponent<MXActorComponent_AnimationGraph>()->m_pGraph = nullptr;
        m_pGraph.reset();
    }

    // A walking mob at the position facing +x, with the mob graph, standing on the ground.
    GHActorCode_GenericMob& NewMob(const MXVector3& position)
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position);
        MXActorEntry* entry = actor.m_pEntry.get();
        entry->AddComponent(new MXActorComponent_Trigger);
        m_pMotion = new MXActorComponent_Motion;
        m_pMotion->m_pPositionComponent = actor.m_pObject3D;
        m_pMotion->m_bOnGround = true;
        entry->AddComponent(m_pMotion);
        auto* graph = new MXActorComponent_AnimationGraph;
        entry->AddComponent(graph);
        auto* navigation = new GHActorComponent_Navigation;
        navigation->m_pPositionComponent = actor.m_pObject3D;
        entry->AddComponent(navigation);
        navigation->Init(nullptr, nullptr, nullptr, nullptr);
        m_pMob = new GHActorCode_GenericMob;
        m_pMob->m_pBody = &m_Body;
        m_pMob->m_pWeapon = &m_Weapon;
        m_pMob->m_pPosition = actor.m_pObject3D;
        entry->AddActorCode(m_pMob);
        m_pMob->Init_PostComponents(0);
        m_pMob->m_iStartupFrames = 0;
        m_pMob->m_fSpeedScale = 1.0f;
        m_pPosition = actor.m_pObject3D;
        m_pGraph.reset(m_Process.CreateAnimGraph(&m_Definition, entry));
        graph->m_pGraph = m_pGraph.get();
        return *m_pMob;
    }
    // Tags stay for the whole run: the lookups keep pointers to them.
    static MXProjectData_ContactTag* PlayerTeam()
    {
        static MXProjectData_ContactTag* s_pTag = []
        {
            auto* tag = new MXProjectData_ContactTag;
            tag->m_strName = "player_team";
            tag->m_ulLocalIndex = GH_TAG_PLAYER_TEAM;
            return tag;
        }();
        return s_pTag;
    }
    MXActorEntry* NewHero(const MXVector3& position)
    {
        tNavTestWorld::tActor& hero = m_pWorld->NewActor(position, PlayerTeam(), 40.0f);
        Settle();
        return hero.m_pEntry.get();
    }
    // One frame as the world runs it: the mob's code, its graph, then its motion.
    void Frame()
    {
        m_pMob->Update(kMobStep);
        m_pGraph->Update(kMobStep, nullptr, m_pMob->GetActorEntry());
        m_pMotion->Update(kMobStep);
        m_pMotion->m_bOnGround = true;
    }
    std::string State() const { return m_pGraph->GetCurrentState()->GetStateName(); }
    float ForwardX() const { return m_pPosition->m_mRotation.GetRow(0).x; }

    GHMobComponent_Body m_Body;
    GHMobComponent_Weapon m_Weapon;
    GHActorComponent_NavSpace* m_pSpace = nullptr;
    GHActorCode_GenericMob* m_pMob = nullptr;
    MXActorComponent_Motion* m_pMotion = nullptr;
    MXActorComponent_Object3D* m_pPosition = nullptr;
};
} // namespace

TEST_F(MobStates, AnAlarmedMobWalksItsPathToTheHeroAndStopsAtThePathsEnd)
{
    NewMob({-400.0f, 0.0f, 0.0f});
    NewHero({300.0f, 0.0f, 100.0f});
    bool moved = false;
    float fastest = 0.0f;
    for (int frame = 0; frame < 150 && !(moved && State() == "Idle"); ++frame)
    {
        Frame();
        moved = moved || State() == "Move";
        fastest = std::max(fastest, m_pMotion->m_vVelocity.x);
    }
    EXPECT_TRUE(m_pMob->m_bAlarmed);
    ASSERT_TRUE(moved);
    EXPECT_EQ(State(), "Idle");
    EXPECT_FLOAT_EQ(fastest, 300.0f) << "the alarmed speed";
    EXPECT_EQ(m_pMob->m_vPathPointNext, m_pMob->m_vMoveGoal) << "the path's end";
    EXPECT_LE(std::fabs(m_pMob->m_vMoveGoal.x - m_pPosition->m_vPosition.x), m_pMob->m_fArrivalRadius);
    EXPECT_GT(m_pPosition->m_vPosition.x, 200.0f);
    EXPECT_EQ(m_pMotion->m_vVelocity.x, 0.0f);
    EXPECT_GT(ForwardX(), 0.0f);
}

TEST_F(MobStates, APatrollerTurnsAtAWallAndWalksBack)
{
    AddWall(200.0f, 240.0f);
    NewHero({-1400.0f, 0.0f, 100.0f}); // out of sight range: the mob stays calm
    NewMob({0.0f, 0.0f, 0.0f});
    bool patrolled = false;
    float furthest = 0.0f;
    for (int frame = 0; frame < 90; ++frame)
    {
        Frame();
        patrolled = patrolled || State() == "Patrol";
        furthest = std::max(furthest, m_pPosition->m_vPosition.x);
    }
    EXPECT_TRUE(patrolled);
    EXPECT_FALSE(m_pMob->m_bAlarmed);
    EXPECT_LT(furthest, 200.0f) << "never into the wall";
    EXPECT_GT(furthest, 100.0f);
    EXPECT_LT(ForwardX(), 0.0f) << "turned round";
    EXPECT_LT(m_pMotion->m_vVelocity.x, 0.0f) << "and walks back at its idle speed";
    EXPECT_FLOAT_EQ(m_pMotion->m_vVelocity.x, -150.0f);
}

// A hero behind the mob: with a turning time the mob turns over it and resumes; without one it flips at
// once in idle.
TEST_F(MobStates, ATargetBehindTurnsTheMobOverItsTurningTimeOrAtOnce)
{
    NewHero({-300.0f, 0.0f, 100.0f});
    for (const float turningTime : {0.5f, 0.0f})
    {
        SCOPED_TRACE(turningTime);
        m_Body.m_fTurningSpeed = turningTime;
        NewMob({0.0f, 0.0f, 0.0f});
        int frames = 0;
        bool turning = false;
        while ((ForwardX() > -0.99f || State() == "AnimatedTurn") && frames < 60)
        {
            Frame();
            turning = turning || State() == "AnimatedTurn";
            ++frames;
        }
        EXPECT_LT(ForwardX(), -0.99f);
        EXPECT_FALSE(m_pMob->m_bTurning);
        if (turningTime > 0.0f)
        {
            EXPECT_TRUE(turning);
            // Half a second of turn after the idle pause of at most 0.2 s.
            EXPECT_GE(frames * kMobStep, turningTime);
            EXPECT_LE(frames * kMobStep, turningTime + 0.35f);
        }
        else
        {
            EXPECT_FALSE(turning);
            EXPECT_LE(frames * kMobStep, 0.35f);
        }
        m_pMob->GetActorEntry()->GetComponent<MXActorComponent_AnimationGraph>()->m_pGraph = nullptr;
        m_pGraph.reset();
        m_pMob = nullptr;
    }
}

// After an attack an evading mob runs away from its target; a wall close behind it, the way it runs, ends
// the evade at once: no cooldown left, idle, standing where it was.
TEST_F(MobStates, AnEvadingMobStopsAtAWallInTheWayItRuns)
{
    AddWall(-45.0f, -5.0f);
    NewHero({300.0f, 0.0f, 100.0f});
    NewMob({0.0f, 0.0f, 0.0f});
    m_pMob->m_bCanEvade = true;
    for (int frame = 0; frame < 10 && !m_pMob->m_bAlarmed; ++frame)
        Frame();
    ASSERT_TRUE(m_pMob->m_bAlarmed);
    m_pMob->m_fMeleeCooldown = 2.0f;
    bool evaded = false;
    for (int frame = 0; frame < 20; ++frame)
    {
        Frame();
        evaded = evaded || State() == "Move";
    }
    EXPECT_TRUE(evaded);
    EXPECT_EQ(m_pMob->m_fMeleeCooldown, 0.0f);
    EXPECT_GT(m_pPosition->m_vPosition.x, -5.0f) << "not through the wall";
}
