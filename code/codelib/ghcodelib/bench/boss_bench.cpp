// The frame of a boss that keeps fighting: its code (target, statuses, the attack scheduler's availability
// pass, draw and state machines), its state graph and its motion, with four attacks on two tracks (a cannon
// shot, a walk to one of two markers, a slam and, beside them, a mortar pattern without animation) against
// a hero pacing in front of it; every state's tasks play a one-second clip. "allocs_per_frame" counts the
// heap allocations of the whole frame once warm (the goal is none), "code_allocs_per_frame" those of the
// boss code alone (the anim graph's switch into an attack state, which the scheduler calls, is counted with
// it and shown beside it by "state_switches_per_frame"). Beside it the floor: a
// hand-written loop doing the scheduler's own work on fixed arrays (cooldowns, a distance condition, the
// weighted draw per track from the shared generator, delays), which allocates nothing.
#include "../tests/GHBossStateGraph.h"
#include "../tests/GHNavTestWorld.h"
#include "Foundation/MXRandom.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "StandaloneFramework.h"
#include "actorcode/GHActorCode_GenericBoss.h"
#include "actorcode/GHBossAttack.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/MXActorTrigger.h"
#include "animstatecode/genericboss/GHAnimStateCode_GenericBoss.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHShotPattern.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

// Heap allocations of the program, counted by the replaced operator new (game_data_bench.cpp).
uint64_t MXBenchHeapAllocations();

namespace
{
constexpr float kBossBenchFrame = 1.0f / 30.0f;

MXProjectData_ContactTag* BossBenchMarkerTag()
{
    static auto* s_pTag = new MXProjectData_ContactTag;
    return s_pTag;
}

struct tBossBenchFight : tNavLevel, tBossStateGraph
{
    tBossBenchFight()
    {
        GHResolveNavTags();
        AddBossStates();
        // Every task plays a clip, as a boss's data gives it: a phase task without one is warned of at
        // each attack, and that warning is not the frame's to count.
        for (MXProjectData_Core_Raw_AnimationState* state : m_Definition.m_apStates)
            for (MXProjectData_Core_Raw_AnimationTask* task : state->m_apTasks)
            {
                MXProjectData_Core_Raw_AnimationClipRef* clip =
                    static_cast<MXAnimTask_Simple*>(task->m_pData)->GetClip();
                clip->m_pClip = &m_Clip;
                clip->m_fClipEnd = 1.0f;
                clip->m_bIsCyclic = state->m_strName == "Idle" || state->m_strName == "Move";
            }
        m_Body.m_fHealth = 1e9f;
        m_Body.m_fMoveSpeed_Alarmed = 600.0f;
        m_Body.m_fTurningSpeed = 0.0f;
        m_Body.m_fPhysicsClearanceHeight = 50.0f;
        m_Pattern.m_apElements.push_back(new GHProjectData_ShotPattern_Element); // owned by the pattern
        m_Weapon.m_pShotPattern = &m_Pattern;
        AddGround(-4000.0f, 4000.0f);
        Settle();

        m_pHero = &m_pWorld->NewActor({600.0f, 0.0f, 0.0f}, m_PlayerTeam.m_pTag, 40.0f);
        for (const auto& [name, x] : {std::pair{"near", -400.0f}, std::pair{"far", 400.0f}})
        {
            tNavTestWorld::tActor& marker = m_pWorld->NewActor({x, 0.0f, 0.0f}, m_Marker.Get(), 20.0f);
            auto* node = new GHActorCode_MarkerNode;
            node->m_strNodeName = name;
            marker.m_pEntry->AddActorCode(node);
        }
        Settle();

        tNavTestWorld::tActor& actor = m_pWorld->NewActor({0.0f, 0.0f, 0.0f});
        MXActorEntry* entry = actor.m_pEntry.get();
        entry->AddComponent(new MXActorComponent_Trigger);
        m_pMotion = new MXActorComponent_Motion;
        m_pMotion->m_pPositionComponent = actor.m_pObject3D;
        m_pMotion->m_bOnGround = true;
        entry->AddComponent(m_pMotion);
        for (const char* name : {"cannon", "mortar"})
        {
            auto* shooter = new GHActorComponent_ProjectileShooter;
            shooter->m_strShooterName = name;
            shooter->m_pProjectilePrefab = &m_ShotPrefab;
            entry->AddComponent(shooter);
            m_apShooters.push_back(shooter);
        }
        auto* graph = new MXActorComponent_AnimationGraph;
        entry->AddComponent(graph);
        m_pBoss = new GHActorCode_GenericBoss;
        m_pBoss->m_pBody = &m_Body;
        m_pBoss->m_pPosition = actor.m_pObject3D;
        auto* rage = new GHBossAttack_CustomVariable;
        rage->m_strName = "rage";
        m_pBoss->m_apCustomVariables.push_back(rage);
        m_pBoss->m_apAttacks.push_back(Attack("cannon", 0, BOSSATTACK_RANGED, "cannon"));
        GHBossAttack* walk = Attack("walk", 0, BOSSATTACK_MOVEMENT_ONLY, nullptr);
        for (const char* name : {"near", "far"})
        {
            auto* point = new GHBossAttack_MovementMarkerRef;
            point->m_strMovementNode = name;
            walk->m_apMovementPoints.push_back(point);
        }
        m_pBoss->m_apAttacks.push_back(walk);
        GHBossAttack* slam = Attack("slam", 0, BOSSATTACK_NONE, nullptr);
        auto* near = new GHBossAttackCondition;
        near->m_eElement = BOSSELEMENT_PLAYER_DISTANCE;
        near->m_eCondition = BOSSCONDITION_LESS;
        near->m_fCompareValue = 5000.0f;
        slam->m_apAttackConditions.push_back(near);
        auto* raise = new GHBossAttack_CustomVariableAction;
        raise->m_pCustomVariable = rage;
        raise->m_eAction = BOSSVARIABLE_ADD;
        raise->m_iValue = 1;
        slam->m_apCustomVariablesActions.push_back(raise);
        m_pBoss->m_apAttacks.push_back(slam);
        m_pBoss->m_apAttacks.push_back(Attack("mortar", 1, BOSSATTACK_SHOTPATTERN_NO_ANIM, "mortar"));
        entry->AddActorCode(m_pBoss);
        m_pBoss->Init_PostComponents(0);
        m_pGraph.reset(m_Process.CreateAnimGraph(&m_Definition, entry));
        graph->m_pGraph = m_pGraph.get();
    }
    ~tBossBenchFight()
    {
        m_pBoss->GetActorEntry()->GetComponent<MXActorComponent_AnimationGraph>()->m_pGraph = nullptr;
        m_pGraph.reset();
        for (MXProjectData_Core_Raw_AnimationState* state : m_Definition.m_apStates)
            for (MXProjectData_Core_Raw_AnimationTask* task : state->m_apTasks)
                static_cast<MXAnimTask_Simple*>(task->m_pData)->GetClip()->m_pClip = nullptr;
    }
    MXAnimGraph* Graph() const { return m_pGraph.get(); }
    tBossBenchFight(const tBossBenchFight&) = delete;
    tBossBenchFight& operator=(const tBossBenchFight&) = delete;

    GHBossAttack* Attack(const char* name, uint32_t track, eGHBossAttackType kind, const char* shooter)
    {
        auto* attack = new GHBossAttack; // owned by the boss
        attack->m_strAttackName = name;
        attack->m_ulTrack = track;
        attack->m_fRelativePriority = 1.0f;
        attack->m_fCooldown = 0.2f;
        attack->m_fPreDelay = 0.1f;
        attack->m_fPostDelay = 0.1f;
        attack->m_eAttackType = kind;
        attack->m_bWaitForAnimFinish = kind == BOSSATTACK_MOVEMENT_ONLY;
        if (shooter)
        {
            attack->m_pRangedWeapon = &m_Weapon;
            auto* ref = new GHBossAttack_ProjectileShooterRef;
            ref->m_strProjectileShooter = shooter;
            attack->m_apProjectileShooterRefs.push_back(ref);
        }
        return attack;
    }

    // The hero paces 300 to and fro in front of the boss over four seconds.
    void Frame()
    {
        m_pHero->m_pObject3D->m_vPosition.x =
            600.0f + 300.0f * std::sin(static_cast<float>(m_iFrame) * kBossBenchFrame * 1.5707964f);
        const uint64_t before = MXBenchHeapAllocations();
        m_pBoss->Update(kBossBenchFrame);
        m_ulCodeAllocations += MXBenchHeapAllocations() - before;
        m_pGraph->Update(kBossBenchFrame, nullptr, m_pBoss->GetActorEntry());
        for (GHActorComponent_ProjectileShooter* shooter : m_apShooters)
            shooter->Update(kBossBenchFrame);
        m_pMotion->Update(kBossBenchFrame);
        m_pMotion->m_bOnGround = true;
        ++m_iFrame;
    }

    tTeamTag m_PlayerTeam;
    tGHNamedTag m_Marker{BossBenchMarkerTag(), "movement_marker"};
    MXProjectData_Core_Raw_AnimationClip m_Clip;
    GHMobComponent_Body m_Body;
    GHMobComponent_Weapon m_Weapon;
    GHProjectData_ShotPattern m_Pattern;
    MXProjectData_Core_Raw_ActorPrefab m_ShotPrefab;
    tNavTestWorld::tActor* m_pHero = nullptr;
    GHActorCode_GenericBoss* m_pBoss = nullptr;
    MXActorComponent_Motion* m_pMotion = nullptr;
    std::vector<GHActorComponent_ProjectileShooter*> m_apShooters;
    uint64_t m_ulCodeAllocations = 0;
    int m_iFrame = 0;
};

// Ten seconds of warm-up (every attack drawn several times, every list grown), then the timed frames;
// "attacks" counts the attacks started during them.
void BM_BossFrame(benchmark::State& state)
{
    MXStandaloneFramework();
    tBossBenchFight fight;
    for (int frame = 0; frame < 300; ++frame)
        fight.Frame();
    fight.m_ulCodeAllocations = 0;
    int started = 0;
    int switches = 0;
    const MXAnimState* shown = fight.Graph()->GetCurrentState();
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
    {
        const int rage = fight.m_pBoss->Variable("rage");
        fight.Frame();
        started += fight.m_pBoss->Variable("rage") - rage;
        switches += fight.Graph()->GetCurrentState() != shown;
        shown = fight.Graph()->GetCurrentState();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(MXBenchHeapAllocations() - before) / frames;
    state.counters["code_allocs_per_frame"] = static_cast<double>(fight.m_ulCodeAllocations) / frames;
    state.counters["slams"] = started;
    // The graph's own state changes (its task instances) are what is left: compare with the allocations.
    state.counters["state_switches_per_frame"] = static_cast<double>(switches) / frames;
}
BENCHMARK(BM_BossFrame)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The floor: four attacks on two tracks on fixed arrays, their cooldowns, one distance condition, the
// weighted draw per track from the shared generator and the delays of a running attack.
void BM_BossFrameFloor(benchmark::State& state)
{
    struct tFloorAttack
    {
        uint32_t m_ulTrack;
        float m_fTimer = 0.0f;
        int m_iPhase = 0; // 0 inactive, 1 pre delay, 2 post delay
        bool m_bAvailable = false;
    };
    std::array<tFloorAttack, 4> attacks = {tFloorAttack{0}, tFloorAttack{0}, tFloorAttack{0},
                                           tFloorAttack{1}};
    std::array<int, 2> held = {-1, -1};
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    int frame = 0;
    for (auto _ : state)
    {
        const float hero =
            600.0f + 300.0f * std::sin(static_cast<float>(frame++) * kBossBenchFrame * 1.5707964f);
        for (tFloorAttack& attack : attacks)
        {
            attack.m_bAvailable = false;
            if (attack.m_iPhase != 0)
                continue;
            if (attack.m_fTimer > 0.0f)
            {
                attack.m_fTimer -= kBossBenchFrame;
                continue;
            }
            attack.m_bAvailable = held[attack.m_ulTrack] == -1 && std::fabs(hero) < 5000.0f;
        }
        for (uint32_t track = 0; track < held.size(); ++track)
        {
            float total = 0.0f;
            for (const tFloorAttack& attack : attacks)
                total += attack.m_bAvailable && attack.m_ulTrack == track ? 1.0f : 0.0f;
            if (total <= 0.0f)
                continue;
            float r = random.GetRandom(0.0f, total);
            for (std::size_t i = 0; i < attacks.size(); ++i)
                if (attacks[i].m_bAvailable && attacks[i].m_ulTrack == track && (r -= 1.0f) <= 0.0f)
                {
                    held[track] = static_cast<int>(i);
                    attacks[i].m_iPhase = 1;
                    attacks[i].m_fTimer = 0.1f;
                    break;
                }
        }
        for (std::size_t i = 0; i < attacks.size(); ++i)
        {
            tFloorAttack& attack = attacks[i];
            if (attack.m_iPhase == 0 || (attack.m_fTimer -= kBossBenchFrame) > 0.0f)
                continue;
            attack.m_fTimer = attack.m_iPhase == 1 ? 0.1f : 0.2f;
            if (attack.m_iPhase++ == 2)
            {
                attack.m_iPhase = 0;
                held[attack.m_ulTrack] = -1;
            }
        }
        benchmark::DoNotOptimize(attacks.data());
    }
}
BENCHMARK(BM_BossFrameFloor)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
} // namespace
