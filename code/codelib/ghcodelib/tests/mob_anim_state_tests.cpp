// The generic mob's states on a real graph bound to a mob in the navigation test world (real physics, real
// paths): an alarmed mob walks to the hero and stops at its path's end, a patroller turns at a wall, turns
// play over the body's turning time or flip at once; attacks strike through their phases, hits stun and
// stagger, a dead mob is removed, and mobs jump gaps, fall and climb. The tests end a state's task
// themselves where a real clip would have ended it.
#include "Foundation/MXRandom.h"
#include "GHMobTestGraph.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "actortrigger/MXActorTrigger_WorldGeomContact.h"
#include "animstatecode/genericmob/GHAnimStateCode_GenericMob.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Tables.h"
#include "projectdata/GHShotPattern.h"
#include "projectdata/GHTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kMobStep = 1.0f / 30.0f;

// Counts the take-damage triggers an actor receives.
struct tDamageLog final : MXActorReactionHandler
{
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        if (type != GHActorTrigger_TakeDamage_Payload::GetReflectedDataType())
            return;
        ++m_iHits;
        m_fAmount += static_cast<GHActorTrigger_TakeDamage_Payload*>(payload)->m_fAmount;
    }
    int m_iHits = 0;
    float m_fAmount = 0.0f;
};

class MobStates : public testing::Test, public tNavLevel, public tMobTestGraph
{
protected:
    MobStates()
    {
        GHResolveNavTags();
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

    // A walking mob at the position facing +x, with the mob graph, standing on the ground; drawn with the
    // mesh when one is given.
    GHActorCode_GenericMob& NewMob(const MXVector3& position,
                                   MXProjectData_Core_Raw_RenderShapeMesh* mesh = nullptr)
    {
        tTestMob made = NewTestMob(*m_pWorld, m_Body, m_Weapon, position, mesh);
        m_pMob = made.m_pMob;
        m_pWeight = made.m_pWeight;
        m_pMotion = made.m_pMotion;
        m_pPosition = made.m_pPosition;
        m_pGraph = std::move(made.m_pGraph);
        return *m_pMob;
    }
    // A calm patroller from `start` walking +x for three seconds: it patrols, comes within 100 of `stop` but
    // never past it, and walks back at its idle speed.
    void ExpectPatrolTurnsBefore(float start, float stop)
    {
        NewHero({-1400.0f, 0.0f, 100.0f}); // out of sight range: the mob stays calm
        NewMob({start, 0.0f, 0.0f});
        bool patrolled = false;
        float furthest = start;
        for (int frame = 0; frame < 90; ++frame)
        {
            Frame();
            patrolled = patrolled || State() == "Patrol";
            furthest = std::max(furthest, m_pPosition->m_vPosition.x);
        }
        EXPECT_TRUE(patrolled);
        EXPECT_FALSE(m_pMob->m_bAlarmed);
        EXPECT_LT(furthest, stop) << "never past it";
        EXPECT_GT(furthest, stop - 100.0f);
        EXPECT_LT(ForwardX(), 0.0f) << "turned round";
        EXPECT_LT(m_pMotion->m_vVelocity.x, 0.0f) << "and walks back at its idle speed";
        EXPECT_FLOAT_EQ(m_pMotion->m_vVelocity.x, -150.0f);
    }
    // Tags stay for the whole run: the lookups keep pointers to them.
    static MXProjectData_ContactTag* PlayerTeam()
    {
        static MXProjectData_ContactTag* s_pTag = new MXProjectData_ContactTag;
        return s_pTag;
    }
    tGHNamedTag m_PlayerTeamName{PlayerTeam(), "player_team"};
    MXActorEntry* NewHero(const MXVector3& position)
    {
        tNavTestWorld::tActor& hero = m_pWorld->NewActor(position, PlayerTeam(), 40.0f);
        auto* triggers = new MXActorComponent_Trigger;
        hero.m_pEntry->AddComponent(triggers);
        triggers->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(&m_HeroDamage);
        Settle();
        return hero.m_pEntry.get();
    }
    void Enter(MXReflectedDataType* state) { m_pGraph->SwitchToStateByType(state, false); }
    template <typename T> T& Code() const { return *dynamic_cast<T*>(m_pGraph->GetCurrentStateCode()); }
    // The running task of the current state ended, as a clip played once would end it.
    void EndTask() { m_pGraph->GetCurrentStateCode()->OnTaskFinished(m_pGraph->GetCurrentTask()); }
    // A frame in which the motion reports the ground as given.
    void FrameOnGround(bool ground)
    {
        m_pMotion->m_bOnGround = ground;
        m_pMob->Update(kMobStep);
        m_pGraph->Update(kMobStep, nullptr, m_pMob->GetActorEntry());
        m_pMotion->m_bOnGround = ground;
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
    GHActorComponent_ForceWeight* m_pWeight = nullptr;
    tDamageLog m_HeroDamage;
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
    ExpectPatrolTurnsBefore(0.0f, 200.0f);
}

TEST_F(MobStates, APatrollerTurnsAtALedgeAndWalksBack)
{
    // The ground ends at 1500.
    ExpectPatrolTurnsBefore(1300.0f, 1500.0f);
}

// The hero stands past the end of the ground: the path ends at the ledge, and a walking mob stays put
// rather than step off it.
TEST_F(MobStates, AnAlarmedWalkerWhosePathEndsAtALedgeStaysOnTheGround)
{
    NewMob({1250.0f, 0.0f, 0.0f});
    NewHero({1700.0f, 0.0f, 100.0f});
    float furthest = 0.0f;
    for (int frame = 0; frame < 90; ++frame)
    {
        Frame();
        furthest = std::max(furthest, m_pPosition->m_vPosition.x);
    }
    EXPECT_TRUE(m_pMob->m_bAlarmed);
    EXPECT_LT(furthest, 1500.0f) << "never past the ground's end";
    EXPECT_EQ(m_pMotion->m_vVelocity.x, 0.0f);
}

// The probes reach as far as the mob's mesh is wide: a wide mob turns long before the wall a small one walks
// up to.
TEST_F(MobStates, APatrollersProbesSpanItsMeshBox)
{
    static MXProjectData_Core_Raw_Mesh s_Mesh;
    static MXProjectData_Core_Raw_RenderShapeMesh s_Shape;
    if (s_Shape.m_apLods.empty())
    {
        s_Mesh.m_boundingBox = MXAABB({-200.0f, -40.0f, -10.0f}, {200.0f, 40.0f, 10.0f});
        auto* lod = new MXProjectData_Core_Raw_RenderShapeMeshLod;
        lod->m_apLayers[0]->m_pMesh = &s_Mesh;
        s_Shape.m_apLods.push_back(lod);
        s_Shape.PostLoad();
    }
    AddWall(200.0f, 240.0f);
    NewHero({-1400.0f, 0.0f, 100.0f});
    NewMob({0.0f, 0.0f, 0.0f}, &s_Shape);
    float furthest = 0.0f;
    bool turned = false;
    for (int frame = 0; frame < 20 && !turned; ++frame)
    {
        Frame();
        furthest = std::max(furthest, m_pPosition->m_vPosition.x);
        turned = ForwardX() < 0.0f;
    }
    EXPECT_TRUE(turned);
    // 0.7 of a 400 wide box reaches 280 ahead: the wall at 200 is seen from the start.
    EXPECT_LT(furthest, 20.0f);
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

// A melee mob with a hero in reach strikes it once per attack, however many frames the strike could land
// in; it steps towards the hero's point but never past it, and after its recovery it is back in idle with
// its melee cooldown.
TEST_F(MobStates, AMeleeMobHitsTheHeroInReachOncePerAttack)
{
    m_Body.m_bMeleeAttack = true;
    m_Body.m_fMeleeDamage = 35.0f;
    m_Body.m_fMeleeDamageDelay = 0.25f;
    NewHero({150.0f, 0.0f, 0.0f});
    NewMob({0.0f, 0.0f, 0.0f});
    for (int frame = 0; frame < 5 && !m_pMob->m_bHasTarget; ++frame)
        Frame();
    ASSERT_TRUE(m_pMob->m_bHasTarget);
    for (int attack = 1; attack <= 2; ++attack)
    {
        SCOPED_TRACE(attack);
        Enter(GHMobState::MeleeAttack());
        ASSERT_EQ(State(), "MeleeAttack");
        for (int phase = 0; phase < 4; ++phase)
        {
            for (int frame = 0; frame < 12; ++frame)
            {
                Frame();
                EXPECT_LE(m_pPosition->m_vPosition.x, m_pMob->m_vTargetPoint.x + 0.01f)
                    << "never past the point";
            }
            ASSERT_EQ(State(), "MeleeAttack");
            EndTask();
        }
        EXPECT_EQ(State(), "Idle");
        EXPECT_EQ(m_HeroDamage.m_iHits, attack);
        EXPECT_FLOAT_EQ(m_HeroDamage.m_fAmount, 35.0f * static_cast<float>(attack));
        EXPECT_FLOAT_EQ(m_pMob->m_fMeleeCooldown, m_Body.m_fMeleeAttackDelay);
    }
}

// A charger runs at the hero and hurts it on every committed frame it stands in the charge's box; a wall
// ahead stops the run at once and starts the recovery.
TEST_F(MobStates, AChargerHurtsTheHeroEveryCommittedFrameAndStopsAtAWallIntoRecovery)
{
    AddWall(500.0f, 540.0f);
    m_Body.m_bChargerAttack = true;
    m_Body.m_ChargerTiming.m_pfTimes[ATTACK_COMMITTED] = 10.0f; // only the wall ends this run
    m_Body.m_ChargerTiming.m_pfMoveSpeed[ATTACK_COMMITTED] = 600.0f;
    NewHero({200.0f, 0.0f, 0.0f});
    NewMob({0.0f, 0.0f, 0.0f});
    for (int frame = 0; frame < 5 && !m_pMob->m_bHasTarget; ++frame)
        Frame();
    Enter(GHMobState::ChargeAttack());
    EndTask();
    EndTask();
    auto& charge = Code<GHAnimStateCode_GenericMob_ChargeAttack>();
    ASSERT_EQ(charge.m_ePhase, ATTACK_COMMITTED);
    EXPECT_TRUE(charge.m_bChargeTowardsPositiveX);
    int frames = 0;
    while (charge.m_ePhase == ATTACK_COMMITTED && frames < 120)
    {
        Frame();
        ++frames;
    }
    EXPECT_EQ(charge.m_ePhase, ATTACK_RECOVERY);
    EXPECT_LT(m_pPosition->m_vPosition.x, 500.0f) << "stopped before the wall";
    EXPECT_GT(m_pPosition->m_vPosition.x, 300.0f);
    EXPECT_EQ(m_pMotion->m_vVelocity, MXVector3());
    EXPECT_GT(m_HeroDamage.m_iHits, 2) << "one hit per committed frame in the box, no once-only guard";
    EXPECT_LT(m_HeroDamage.m_iHits, frames);
    EndTask();
    EXPECT_EQ(State(), "Idle");
}

// A gunner's single-shot committed phase ends by its timer, whatever its clip; a phase task of a kind that
// has no clip to fit keeps its own speed instead of standing still (and never ending) at speed 0.
TEST_F(MobStates, ARangedCommittedPhaseEndsByItsTimerAndAnUnfittableTaskKeepsItsSpeed)
{
    m_Weapon.m_RangedTiming.m_pfTimes[ATTACK_COMMITTED] = 0.5f;
    NewHero({400.0f, 0.0f, 0.0f});
    NewMob({0.0f, 0.0f, 0.0f});
    for (int frame = 0; frame < 5 && !m_pMob->m_bHasTarget; ++frame)
        Frame();
    MXAnimState* ranged = m_pGraph->FindStateByType(GHMobState::RangedAttack());
    ASSERT_NE(ranged, nullptr);
    // Phases without a clip would be skipped: every task gets a one-second clip, and the imminent task
    // becomes one of another kind.
    auto& tasks = ranged->GetStateData()->m_apTasks;
    MXProjectData_Core_Raw_AnimationClip clip;
    for (MXProjectData_Core_Raw_AnimationTask* task : tasks)
    {
        auto* simple = static_cast<MXAnimTask_Simple*>(task->m_pData);
        simple->GetClip()->m_pClip = &clip;
        simple->GetClip()->m_fClipEnd = 1.0f;
    }
    auto* original = tasks[1];
    MXProjectData_Core_Raw_AnimationTask other(*MXAnimTask_Simple2Way::GetStaticType());
    tasks[1] = &other;
    Enter(GHMobState::RangedAttack());
    EndTask();
    auto& attack = Code<GHAnimStateCode_GenericMob_RangedAttack>();
    EXPECT_EQ(attack.m_ePhase, ATTACK_IMINNENT);
    ASSERT_NE(m_pGraph->GetCurrentTask(), nullptr);
    EXPECT_EQ(m_pGraph->GetCurrentTask()->GetSpeed(), 1.0f);
    tasks[1] = original;
    EndTask();
    ASSERT_EQ(attack.m_ePhase, ATTACK_COMMITTED);
    int frames = 0;
    while (attack.m_ePhase == ATTACK_COMMITTED && frames < 60)
    {
        Frame();
        ++frames;
    }
    EXPECT_EQ(attack.m_ePhase, ATTACK_RECOVERY);
    EXPECT_NEAR(frames * kMobStep, 0.5f, kMobStep + 1e-4f);
    EndTask();
    EXPECT_EQ(State(), "Idle");
    EXPECT_FLOAT_EQ(m_pMob->m_fMeleeCooldown, m_Body.m_fRangedAttackDelay);
    for (MXProjectData_Core_Raw_AnimationTask* task : tasks)
        static_cast<MXAnimTask_Simple*>(task->m_pData)->GetClip()->m_pClip = nullptr;
}

namespace
{
// A mob armed with a salvo of shots `kGap` seconds apart and every ranged task given a one-second clip (a
// phase without one would be skipped). The world has no shots code: shots are counted by the shooter's
// timers, not by projectiles.
class MobSalvo : public MobStates
{
protected:
    static constexpr float kGap = 0.2f;
    MobSalvo()
    {
        m_Pattern.m_bIsSalvo = true;
        for (int shot = 0; shot < 3; ++shot)
        {
            auto* element = new GHProjectData_ShotPattern_Element;
            element->m_fSalvoDelay = kGap * static_cast<float>(shot);
            element->m_fFireDelay = 1.0f;
            m_Pattern.m_apElements.push_back(element);
        }
        m_Weapon.m_pShotPattern = &m_Pattern;
    }
    ~MobSalvo() override
    {
        if (m_pRanged)
            for (MXProjectData_Core_Raw_AnimationTask* task : m_pRanged->GetStateData()->m_apTasks)
                static_cast<MXAnimTask_Simple*>(task->m_pData)->GetClip()->m_pClip = nullptr;
    }
    // The mob, its target and its shooter; the attack entered and played up to its committed phase.
    GHAnimStateCode_GenericMob_RangedAttack& EnterCommitted()
    {
        NewHero({400.0f, 0.0f, 0.0f});
        NewMob({0.0f, 0.0f, 0.0f});
        m_pShooter = new GHActorComponent_ProjectileShooter;
        m_pShooter->m_pProjectilePrefab = &m_Prefab;
        m_pMob->GetActorEntry()->AddComponent(m_pShooter);
        m_pShooter->Init(nullptr, nullptr, nullptr, nullptr);
        for (int frame = 0; frame < 5 && !m_pMob->m_bHasTarget; ++frame)
            Frame();
        m_pRanged = m_pGraph->FindStateByType(GHMobState::RangedAttack());
        for (MXProjectData_Core_Raw_AnimationTask* task : m_pRanged->GetStateData()->m_apTasks)
        {
            auto* simple = static_cast<MXAnimTask_Simple*>(task->m_pData);
            simple->GetClip()->m_pClip = &m_Clip;
            simple->GetClip()->m_fClipEnd = 1.0f;
        }
        Enter(GHMobState::RangedAttack());
        auto& attack = Code<GHAnimStateCode_GenericMob_RangedAttack>();
        attack.m_pShooter = m_pShooter;
        EndTask();
        EndTask();
        return attack;
    }
    int Fired() const
    {
        const tShotPatternTimer* timer = m_pShooter->FindTimer(&m_Pattern);
        return timer ? static_cast<int>(std::count(timer->m_afElementTimers.begin(),
                                                   timer->m_afElementTimers.end(), tShotPatternTimer::kFired))
                     : 0;
    }
    void ShooterFrame()
    {
        m_pShooter->Update(kMobStep);
        Frame();
    }

    GHProjectData_ShotPattern m_Pattern;
    MXProjectData_Core_Raw_ActorPrefab m_Prefab;
    MXProjectData_Core_Raw_AnimationClip m_Clip;
    GHActorComponent_ProjectileShooter* m_pShooter = nullptr;
    MXAnimState* m_pRanged = nullptr;
};
} // namespace

// Each shot of a three-shot salvo replays the committed animation as it fires; once the salvo is spent the
// committed clip ends into the recovery and the mob goes idle.
TEST_F(MobSalvo, AThreeShotSalvoReplaysTheCommittedAnimationThreeTimesThenRecovers)
{
    // The committed clip outlasts the salvo.
    m_Weapon.m_RangedTiming.m_pfTimes[ATTACK_COMMITTED] = 2.0f;
    auto& attack = EnterCommitted();
    ASSERT_EQ(attack.m_ePhase, ATTACK_COMMITTED);
    const MXAnimTask* task = m_pGraph->GetCurrentTask();
    int replays = 0;
    int shots = 0;
    for (int frame = 0; frame < 30 && attack.m_ePhase == ATTACK_COMMITTED; ++frame)
    {
        ShooterFrame();
        const int fired = Fired();
        if (m_pGraph->GetCurrentTask() != task)
        {
            ++replays;
            EXPECT_EQ(fired, shots + 1) << "a replay with each shot, in frame " << frame;
            task = m_pGraph->GetCurrentTask();
        }
        shots = fired;
    }
    EXPECT_EQ(shots, 3);
    EXPECT_EQ(replays, 3);
    ASSERT_EQ(attack.m_ePhase, ATTACK_COMMITTED) << "the committed clip plays out";
    EndTask();
    EXPECT_EQ(attack.m_ePhase, ATTACK_RECOVERY);
    EndTask();
    EXPECT_EQ(State(), "Idle");
}

// A weapon that must face its target: the target crossing behind the mob during the attack sends it idle
// without a shot.
TEST_F(MobSalvo, AMustFaceWeaponWithTheTargetBehindGoesIdleWithoutFiring)
{
    m_Weapon.m_bMustFaceTarget = true;
    auto& attack = EnterCommitted();
    ASSERT_EQ(attack.m_ePhase, ATTACK_COMMITTED);
    ASSERT_NE(m_pMob->m_pTarget, nullptr);
    const MXVector3 behind(-400.0f, 0.0f, 0.0f);
    m_pMob->m_pTarget->GetComponent<MXActorComponent_Object3D>()->m_vPosition = behind;
    m_pMob->m_pTarget->m_vPosition = behind;
    for (int frame = 0; frame < 10 && State() == "RangedAttack"; ++frame)
        ShooterFrame();
    EXPECT_EQ(State(), "Idle");
    EXPECT_EQ(Fired(), 0);
}

// The stun of a push is (force + R) / (weight + R) x B, the weight counted as at least 1. A relevance that
// cancels the weight gives no stun, not a division by zero that never ends.
TEST_F(MobStates, AHitStunLastsTheComputedTimeThenGoesIdle)
{
    const struct
    {
        eGHWeightClass m_eWeight;
        float m_fRelevance;
        float m_fStun;
    } kCases[] = {
        {GH_WEIGHTCLASS_1, 1.0f, 2.0f}, {GH_WEIGHTCLASS_0, 1.0f, 2.0f}, {GH_WEIGHTCLASS_1, -1.0f, 0.0f}};
    for (const auto& entry : kCases)
    {
        SCOPED_TRACE(entry.m_fRelevance);
        m_Body.m_tHitParam[HITREACTION_STUN_DURATION] = {1.0f, entry.m_fRelevance};
        NewMob({0.0f, 0.0f, 0.0f});
        m_pWeight->m_eWeightClass = entry.m_eWeight;
        m_pWeight->m_uiForceClass = 3;
        Enter(GHMobState::HitStun());
        ASSERT_EQ(State(), "HitStun");
        EXPECT_FLOAT_EQ(Code<GHAnimStateCode_GenericMob_HitStun>().m_fStunTimer, entry.m_fStun);
        EXPECT_TRUE(m_pMob->m_bStunned);
        int frames = 0;
        while (State() == "HitStun" && frames < 120)
        {
            Frame();
            ++frames;
        }
        EXPECT_EQ(State(), "Idle");
        EXPECT_NEAR(frames * kMobStep, entry.m_fStun + kMobStep, kMobStep + 1e-4f);
        EXPECT_FALSE(m_pMob->m_bStunned);
        m_pMob->GetActorEntry()->GetComponent<MXActorComponent_AnimationGraph>()->m_pGraph = nullptr;
        m_pGraph.reset();
        m_pMob = nullptr;
    }
}

// A force-3 hit staggers the mob; sliding into a wall bounces the push back at 80 % of its speed, and the
// stagger ends in idle once the push is spent.
TEST_F(MobStates, AStaggeredMobBouncesOffAWallAndEndsInIdle)
{
    NewMob({0.0f, 0.0f, 0.0f});
    GHActorTrigger_TakeDamage_Payload hit;
    hit.m_eForceClass = GH_FORCECLASS_3;
    hit.m_fForceValue = 400.0f;
    hit.m_vForceVec = MXVector3(1.0f, 0.0f, 0.0f);
    m_pMob->m_fCurrentHealth = 100.0f;
    MXReflectedDataType* reaction =
        m_pMob->GetDamageReactionState(&hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    ASSERT_EQ(reaction, GHMobState::Stagger());
    m_pWeight->m_fFallSpeed = 0.0f;
    Enter(reaction);
    FrameOnGround(true);
    ASSERT_EQ(State(), "Stagger");
    const float speed = m_pWeight->m_fPushSpeed;
    EXPECT_GT(m_pMotion->m_vVelocity.x, 0.0f);
    MXActorTrigger_WorldGeomContact_Payload wall;
    wall.m_aContactPoints.push_back({MXVector3(-1.0f, 0.0f, 0.0f), MXVector3(40.0f, 0.0f, 50.0f)});
    m_pGraph->GetCurrentStateCode()->HandleTrigger(
        &wall, MXActorTrigger_WorldGeomContact_Payload::GetReflectedDataType());
    EXPECT_FLOAT_EQ(m_pWeight->m_fPushSpeed, 0.8f * speed);
    FrameOnGround(true);
    EXPECT_LT(m_pMotion->m_vVelocity.x, 0.0f) << "bounced back";
    m_pWeight->m_fPushSpeed = 0.0f;
    FrameOnGround(true);
    EXPECT_EQ(State(), "Idle");
    EXPECT_FALSE(m_pMob->m_bStunned);
}

// A killed mob tells the death listeners once, stops and leaves its trigger shape; hits no longer reach
// it, and it is queued for removal when its death task ends.
TEST_F(MobStates, AKilledMobIsToldOnceAndRemovedWhenItsDeathEnds)
{
    NewMob({0.0f, 0.0f, 0.0f});
    struct tDeaths
    {
        int m_iCount = 0;
        GHActorCode_GenericMob* m_pMob = nullptr;
    } deaths;
    auto listener = [](GHActorCode_GenericMob& mob, MXWorld*, void* context)
    {
        auto& log = *static_cast<tDeaths*>(context);
        ++log.m_iCount;
        log.m_pMob = &mob;
    };
    GHAddMobDeathListener(listener, &deaths);
    m_pMotion->m_vVelocity = MXVector3(100.0f, 0.0f, 0.0f);
    m_pMob->m_fCurrentHealth = 0.0f;
    Enter(GHMobState::Die());
    ASSERT_EQ(State(), "Die");
    EXPECT_EQ(deaths.m_iCount, 1);
    EXPECT_EQ(deaths.m_pMob, m_pMob);
    EXPECT_EQ(m_pMotion->m_vVelocity, MXVector3());
    GHActorTrigger_TakeDamage_Payload hit;
    hit.m_eForceClass = GH_FORCECLASS_3;
    hit.m_fForceValue = 400.0f;
    hit.m_vForceVec = MXVector3(1.0f, 0.0f, 0.0f);
    m_pGraph->GetCurrentStateCode()->HandleTrigger(&hit,
                                                   GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    Frame();
    EXPECT_EQ(State(), "Die");
    EXPECT_EQ(deaths.m_iCount, 1);
    m_pWorld->m_bDeferDestruction = true;
    EXPECT_FALSE(m_pMob->GetActorEntry()->m_bDestructionQueued);
    EndTask();
    EXPECT_TRUE(m_pMob->GetActorEntry()->m_bDestructionQueued);
    GHRemoveMobDeathListener(listener, &deaths);
}

// A dying mob rolls its loot table once per player in a three-player game: the first item lands at the
// mob's x and z, the others at the second and third players' offsets, all at depth 0.
TEST_F(MobStates, AKilledMobDropsItsLootAtDepthZeroWithPlayerOffsets)
{
    GHProjectData_GlobalConfig config;
    config.m_pLoot->m_vPlayer2Offset = {100.0f, 40.0f, 0.0f};
    config.m_pLoot->m_vPlayer3Offset = {0.0f, 0.0f, 80.0f};
    MXProjectData_Core_Raw_ActorPrefab item;
    GHLootTable table;
    table.m_eTableType = GH_LOOTTABLE_SEQUENTIAL;
    table.m_bMultiplayerScale = true;
    auto* entry = new GHLootItem;
    entry->m_fChance = 1.0f;
    entry->m_pPrefab = &item;
    table.m_apLootEntries.push_back(entry);
    std::vector<MXVector3> drops;
    m_pWorld->m_Build = [&](MXProjectData_Core_Raw_ActorPrefab* prefab,
                            MXProjectData_Core_Raw_MXObjectTransform* transform, tNavTestWorld::tActor&)
    {
        if (prefab == &item)
            drops.push_back(transform->m_WorldTransform->m_vPosition);
    };
    static tGHSessionPlayers s_Three{3, true};
    GHSetSessionPlayersQuery([] { return s_Three; });
    struct tRestore
    {
        tNavTestWorld* m_pWorld;
        ~tRestore()
        {
            GHSetSessionPlayersQuery(nullptr);
            m_pWorld->m_Build = nullptr;
        }
    } restore{m_pWorld.get()};

    NewMob({120.0f, 0.0f, 0.0f});
    m_pPosition->m_vPosition = {120.0f, -300.0f, 40.0f};
    m_pMob->m_pLootTable = &table;
    m_pMob->m_fCurrentHealth = 0.0f;
    Enter(GHMobState::Die());
    Frame();
    EXPECT_EQ(State(), "Die");
    ASSERT_EQ(drops.size(), 3u) << "one roll per player, once";
    EXPECT_EQ(drops[0], MXVector3(120.0f, 0.0f, 40.0f));
    EXPECT_EQ(drops[1], MXVector3(220.0f, 0.0f, 40.0f));
    EXPECT_EQ(drops[2], MXVector3(120.0f, 0.0f, 120.0f));
}

// A mob whose motion reports no ground falls once its start-up frames are over, and lands through the
// post-jump state into idle; a fall pressed into a wall closer than the capsule radius is pushed out along
// the normal.
TEST_F(MobStates, AMobWithoutGroundFallsAndLandsInIdle)
{
    NewMob({0.0f, 0.0f, 300.0f});
    // Until its start-up frames are over its motion has not looked for the ground yet.
    m_pMob->m_iStartupFrames = 2;
    FrameOnGround(false);
    EXPECT_EQ(State(), "Idle");
    FrameOnGround(false);
    ASSERT_EQ(State(), "Fall");
    FrameOnGround(false);
    EXPECT_LT(m_pMotion->m_vVelocity.z, 0.0f);

    MXActorTrigger_WorldGeomContact_Payload wall;
    const float radius = m_pMotion->m_fCharacterControllerCapsuleRadius;
    const MXVector3 centre = m_pPosition->m_vPosition +
                             MXVector3(0.0f, 0.0f, 0.5f * m_pMotion->m_fCharacterControllerCapsuleHeight);
    const MXVector3 touch = centre + MXVector3(radius * 0.5f, 0.0f, 0.0f);
    wall.m_aContactPoints.push_back({MXVector3(-1.0f, 0.0f, 0.0f), touch});
    wall.m_aContactPoints.push_back({MXVector3(1.0f, 0.0f, 0.0f), centre});
    m_pGraph->GetCurrentStateCode()->HandleTrigger(
        &wall, MXActorTrigger_WorldGeomContact_Payload::GetReflectedDataType());
    EXPECT_FLOAT_EQ(m_pPosition->m_vPosition.x, touch.x - radius) << "the first contact only";

    FrameOnGround(true);
    EXPECT_EQ(State(), "PostJump");
    EXPECT_EQ(m_pMotion->m_vVelocity.z, 0.0f);
    EndTask();
    EXPECT_EQ(State(), "Idle");
}

// A jumper crosses a gap on a ballistic arc from its start to the landing point beyond the far connector and
// its current space becomes the far one; a mob that cannot walk (speed 0) still lands rather than hanging
// in the air for ever.
TEST_F(MobStates, AJumperCrossesAGapOnAnArcAndLandsOnTheFarSpace)
{
    AddGround(600.0f, 1500.0f, 100.0f);
    GHActorComponent_NavSpace* far = BuildSpace({1000.0f, 0.0f, 160.0f});
    ASSERT_NE(far, m_pSpace);
    for (const float speed : {300.0f, 0.0f})
    {
        SCOPED_TRACE(speed);
        m_Body.m_fMoveSpeed_Idle = speed;
        NewMob({-200.0f, 0.0f, 0.0f});
        GHActorComponent_NavConnector landing;
        landing.m_iKind = GHActorComponent_NavConnector::KIND_LEDGE_NEG_X;
        landing.m_pOwnerSpace = far;
        m_pMob->m_pPathConnectorAfter = &landing;
        m_pMob->m_vMoveGoal = MXVector3(700.0f, 0.0f, 100.0f);
        m_pMob->m_bJumpPending = true;
        const uint32_t filter = m_pMotion->m_uiQueryGroupMask;
        Enter(GHMobState::Jump());
        ASSERT_EQ(State(), "Jump");
        auto& jump = Code<GHAnimStateCode_GenericMob_Jump>();
        EXPECT_EQ(jump.m_iJumpKind, 1) << "100 up counts as a rising jump";
        EXPECT_GE(jump.m_vLanding.x, 750.0f);
        EXPECT_LT(jump.m_vLanding.x, 800.0f);
        const MXVector3 landingPoint = jump.m_vLanding;
        float highest = 0.0f;
        int frames = 0;
        while (State() == "Jump" && frames < 300)
        {
            Frame();
            highest = std::max(highest, m_pPosition->m_vPosition.z);
            ++frames;
        }
        EXPECT_EQ(State(), "PostJump");
        EXPECT_EQ(m_pPosition->m_vPosition, landingPoint);
        EXPECT_GT(highest, 100.0f) << "an arc, not a line";
        auto* navigation = m_pMob->GetActorEntry()->GetComponent<GHActorComponent_Navigation>();
        EXPECT_EQ(navigation->GetCurrentSpace(), far);
        EXPECT_FALSE(m_pMob->m_bJumpPending);
        EXPECT_EQ(m_pMob->m_fJumpFactor, 1.0f);
        EXPECT_EQ(m_pMotion->m_uiQueryGroupMask, filter);
        m_pMob->m_pPathConnectorAfter = nullptr;
        m_pMob->GetActorEntry()->GetComponent<MXActorComponent_AnimationGraph>()->m_pGraph = nullptr;
        m_pGraph.reset();
        m_pMob = nullptr;
    }
}

// A jumper on its way to a hero across a gap never stands over the gap: from further back its path leads to
// its own ledge and over, from near the lip straight over; either way it jumps and lands on the far ground,
// whatever spread its landing draws.
TEST_F(MobStates, AJumperHeadingForAHeroAcrossAGapJumpsItAndLandsOnTheFarGround)
{
    // The near ground ends at 1500, the far one begins at 1800.
    AddGround(1800.0f, 3500.0f);
    GHActorComponent_NavSpace* far = BuildSpace({2400.0f, 0.0f, 60.0f});
    ASSERT_NE(far, m_pSpace);
    m_Body.m_eMovementType = MOBMOVEMENT_GROUND_JUMPER;
    m_Weapon.m_fPerceptionRange = 3000.0f;
    NewHero({2300.0f, 0.0f, 100.0f});
    for (const float start : {1100.0f, 1400.0f})
        for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 77u, 4543u})
        {
            SCOPED_TRACE(testing::Message() << "from " << start << ", seed " << seed);
            MXRandomGeneratorCRT::GetProgramInstance().Seed(seed);
            NewMob({start, 0.0f, 0.0f});
            bool jumped = false;
            for (int frame = 0; frame < 150; ++frame)
            {
                Frame();
                const std::string state = State();
                jumped = jumped || state == "Jump";
                if (state == "PostJump")
                    EndTask();
                const float x = m_pPosition->m_vPosition.x;
                ASSERT_TRUE(state == "Jump" || x <= 1500.0f || x >= 1800.0f)
                    << "over the gap in " << state << " at " << x;
            }
            EXPECT_TRUE(jumped);
            EXPECT_GE(m_pPosition->m_vPosition.x, 1800.0f) << "on the far ground";
            auto* navigation = m_pMob->GetActorEntry()->GetComponent<GHActorComponent_Navigation>();
            EXPECT_EQ(navigation->GetCurrentSpace(), far);
            m_pMob->GetActorEntry()->GetComponent<MXActorComponent_AnimationGraph>()->m_pGraph = nullptr;
            m_pGraph.reset();
            m_pMob = nullptr;
        }
}

// A climb passes through the ledge with the query filter off and puts it back when it ends: afterwards
// the mob's rays and sweeps see walls and ground again.
TEST_F(MobStates, AClimbOntoALedgeRestoresTheQueryFilter)
{
    NewMob({0.0f, 0.0f, 0.0f});
    const uint32_t filter = m_pMotion->m_uiQueryGroupMask;
    ASSERT_NE(filter, 0u);
    m_pMob->m_vMoveGoal = MXVector3(60.0f, 0.0f, 120.0f);
    Enter(GHAnimStateCode_GenericMob_ClimbLedge::GetReflectedDataType());
    ASSERT_EQ(State(), "ClimbLedge");
    EXPECT_EQ(m_pMotion->m_uiQueryGroupMask, 0u);
    FrameOnGround(true);
    EXPECT_EQ(m_pPosition->m_vPosition, m_pMob->m_vMoveGoal);
    EndTask();
    EXPECT_EQ(State(), "Idle");
    EXPECT_EQ(m_pMotion->m_uiQueryGroupMask, filter);

    // A graph that starts in the climb enters it before the mob's set-up gives the motion its filter: the
    // filter set meanwhile stays, the one saved before it is stale.
    m_pMotion->m_uiQueryGroupMask = 0xFFFFFFFFu;
    Enter(GHAnimStateCode_GenericMob_ClimbLedge::GetReflectedDataType());
    ASSERT_EQ(State(), "ClimbLedge");
    m_pMotion->m_uiQueryGroupMask = 0x19E009u;
    EndTask();
    EXPECT_EQ(State(), "Idle");
    EXPECT_EQ(m_pMotion->m_uiQueryGroupMask, 0x19E009u);
}

// A rail mob rides with the rail velocity its code worked out, in the rail state and into its attacks.
TEST_F(MobStates, ARailMobRidesItsRailVelocity)
{
    m_Body.m_eMovementType = MOBMOVEMENT_RAIL;
    NewMob({0.0f, 0.0f, 0.0f});
    Enter(GHMobState::RailMove());
    m_pMob->m_vRailVelocity = MXVector3(120.0f, 0.0f, 30.0f);
    m_pGraph->Update(kMobStep, nullptr, m_pMob->GetActorEntry());
    EXPECT_EQ(State(), "RailMove");
    EXPECT_EQ(m_pMotion->m_vVelocity, MXVector3(120.0f, 0.0f, 30.0f));
}

// The anim debug label names the mob's current state, each by its own word, and any other state as unknown.
TEST_F(MobStates, TheDebugLabelNamesTheCurrentState)
{
    NewMob({0.0f, 0.0f, 0.0f});
    const struct
    {
        MXReflectedDataType* m_pState;
        const char* m_szLabel;
    } kCases[] = {{GHMobState::Idle(), "IDLE"},
                  {GHMobState::RailMove(), "RAIL_MOVE"},
                  {GHAnimStateCode_GenericMob_ClimbLedge::GetReflectedDataType(), "CLIMB_LEDGE"},
                  {GHMobState::Patrol(), "PATROL"},
                  {GHMobState::Move(), "MOVE"},
                  {GHMobState::Fall(), "FALL"}};
    for (const auto& entry : kCases)
    {
        Enter(entry.m_pState);
        EXPECT_STREQ(m_pMob->GetDebugStateLabel(), entry.m_szLabel);
    }
    auto* component = m_pMob->GetActorEntry()->GetComponent<MXActorComponent_AnimationGraph>();
    MXAnimGraph* graph = component->m_pGraph;
    component->m_pGraph = nullptr;
    EXPECT_STREQ(m_pMob->GetDebugStateLabel(), "UNKNOWN") << "no graph";
    component->m_pGraph = graph;
}
