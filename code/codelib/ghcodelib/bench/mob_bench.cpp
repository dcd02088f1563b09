// The simulation frame of 300 walking mobs and 4 heroes: each mob's code, its state graph and its motion,
// then the frame's batch of path requests, on one long stretch of ground with one nav space. The heroes
// pace to and fro and a tenth of a second's share of the mobs asks for a new path every frame, so the mobs
// keep seeing heroes, choosing targets and walking their paths. Beside it the floor: a hand-written loop
// casting, per mob, only the rays such a walker needs (the sight ray to its nearest hero, the wall ray
// ahead and the ground ray) and moving it toward that hero.
#include "../tests/GHMobTestGraph.h"
#include "StandaloneFramework.h"
#include "world/GHWorldCode_NavigationRequests.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

// Heap allocations of the program, counted by the replaced operator new (game_data_bench.cpp).
uint64_t MXBenchHeapAllocations();

namespace
{
constexpr int kCrowdMobs = 300;
constexpr int kCrowdHeroes = 4;
constexpr int kCrowdRepaths = 10;
constexpr float kCrowdFrame = 1.0f / 30.0f;
constexpr float kCrowdGroundHalf = 3000.0f;
constexpr float kCrowdHeroBase[kCrowdHeroes] = {-2250.0f, -750.0f, 750.0f, 2250.0f};

MXProjectData_ContactTag* CrowdHeroTag()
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

struct tMobCrowd : tNavLevel, tMobTestGraph
{
    tMobCrowd()
    {
        CrowdHeroTag();
        MXCachedXRefLookup::GetInstance()->Clear();
        GHResolveNavTags();
        m_Weapon.m_fPerceptionRange = 1000.0f;
        m_Weapon.m_bRequiresLineOfSight = true;
        m_Body.m_fMoveSpeed_Idle = 150.0f;
        m_Body.m_fMoveSpeed_Alarmed = 300.0f;
        m_Body.m_fPhysicsClearanceHeight = 50.0f;
        AddGround(-kCrowdGroundHalf, kCrowdGroundHalf);
        BuildSpace({0.0f, 0.0f, 60.0f});
        m_pWorld->m_apWorldCodes.push_back(&m_Requests);
        for (int i = 0; i < kCrowdHeroes; ++i)
            m_apHeroes[i] =
                m_pWorld->NewActor({kCrowdHeroBase[i], 0.0f, 0.0f}, CrowdHeroTag(), 40.0f).m_pObject3D;
        for (int i = 0; i < kCrowdMobs; ++i)
        {
            const float x = -kCrowdGroundHalf + 100.0f +
                            static_cast<float>(i) * (2.0f * kCrowdGroundHalf - 200.0f) / kCrowdMobs;
            m_aMobs.push_back(NewTestMob(*m_pWorld, m_Body, m_Weapon, {x, 0.0f, 0.0f}));
        }
        Settle();
    }
    ~tMobCrowd()
    {
        for (tTestMob& mob : m_aMobs)
            mob.m_pMob->GetActorEntry()->GetComponent<MXActorComponent_AnimationGraph>()->m_pGraph = nullptr;
        m_aMobs.clear();
        m_pWorld->m_apWorldCodes.clear();
    }

    // The heroes' places at the frame: each paces 400 either side of its base over four seconds.
    void PlaceHeroes()
    {
        const float offset = 400.0f * std::sin(static_cast<float>(m_iFrame) * kCrowdFrame * 1.5707964f);
        for (int i = 0; i < kCrowdHeroes; ++i)
            m_apHeroes[i]->m_vPosition.x = kCrowdHeroBase[i] + offset;
    }

    void Frame()
    {
        PlaceHeroes();
        for (int i = 0; i < kCrowdRepaths; ++i)
            m_aMobs[(m_iFrame * kCrowdRepaths + i) % kCrowdMobs].m_pMob->m_bRepathRequested = true;
        for (tTestMob& mob : m_aMobs)
        {
            mob.m_pMob->Update(kCrowdFrame);
            mob.m_pGraph->Update(kCrowdFrame, nullptr, mob.m_pMob->GetActorEntry());
            mob.m_pMotion->Update(kCrowdFrame);
            mob.m_pMotion->m_bOnGround = true;
        }
        m_Requests.Update_PostActorComponents(kCrowdFrame);
        m_Requests.PreUpdate(kCrowdFrame); // the next world update waits for the batch and files the results
        ++m_iFrame;
    }

    GHMobComponent_Body m_Body;
    GHMobComponent_Weapon m_Weapon;
    GHWorldCode_NavigationRequests m_Requests;
    std::array<MXActorComponent_Object3D*, kCrowdHeroes> m_apHeroes{};
    std::vector<tTestMob> m_aMobs;
    int m_iFrame = 0;
};

// Ten seconds of warm-up (paths found, edges cached, scratch lists grown), then the timed frames with their
// heap allocations; "alarmed" counts the mobs that had a hero in sight at the end.
void BM_MobFrame300(benchmark::State& state)
{
    MXStandaloneFramework(); // before the crowd's physics
    tMobCrowd crowd;
    for (int frame = 0; frame < 300; ++frame)
        crowd.Frame();
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
        crowd.Frame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(MXBenchHeapAllocations() - before) / static_cast<double>(state.iterations());
    int alarmed = 0;
    for (const tMobTestGraph::tTestMob& mob : crowd.m_aMobs)
        alarmed += mob.m_pMob->m_bAlarmed;
    state.counters["alarmed"] = alarmed;
}
BENCHMARK(BM_MobFrame300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The floor: the same level and heroes; per mob the nearest hero, a sight ray to it, a wall ray ahead and a
// ground ray below, and a step toward that hero.
void BM_MobFrame300Floor(benchmark::State& state)
{
    MXStandaloneFramework();
    tMobCrowd crowd;
    MXPhysicsQueryInterface* query = MXPhysicsInterface::GetInstance()->CreateQuery(0);
    std::vector<MXVector3> positions;
    for (const tMobTestGraph::tTestMob& mob : crowd.m_aMobs)
        positions.push_back(mob.m_pPosition->m_vPosition);
    const MXVector3 down(0.0f, 0.0f, -1.0f);
    MXPhysicsRaycastHit hit;
    for (auto _ : state)
    {
        crowd.PlaceHeroes();
        ++crowd.m_iFrame;
        for (MXVector3& at : positions)
        {
            const MXVector3 eye = at + MXVector3(0.0f, 0.0f, 50.0f);
            const MXActorComponent_Object3D* nearest = nullptr;
            float best = 1e30f;
            for (const MXActorComponent_Object3D* hero : crowd.m_apHeroes)
                if (const float d = std::fabs(hero->m_vPosition.x - at.x); d < best)
                {
                    best = d;
                    nearest = hero;
                }
            const MXVector3 toHero = nearest->m_vPosition + MXVector3(0.0f, 0.0f, 50.0f) - eye;
            const float length = toHero.Length();
            const bool seen =
                length <= 0.0f || !query->RaycastAny(eye, toHero * (1.0f / length), length, 0x12009);
            const float way = nearest->m_vPosition.x > at.x ? 1.0f : -1.0f;
            const bool wall = query->RaycastAny(eye, {way, 0.0f, 0.0f}, 50.0f, 0x19E001);
            query->RaycastNearest(at + MXVector3(way * 50.0f, 0.0f, 50.0f), down, 200.0f, 0x19E001, &hit);
            if (seen && !wall && best > 100.0f)
                at.x += way * 300.0f * kCrowdFrame;
        }
        benchmark::DoNotOptimize(positions.data());
    }
}
BENCHMARK(BM_MobFrame300Floor)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
} // namespace
