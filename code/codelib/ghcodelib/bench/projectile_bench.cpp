// 2,000 projectiles in flight, each frame a step and a ray cast ahead, beside the floor: the same 2,000
// rays cast straight into a Bullet collision world of the same boxes. Allocations per frame are counted
// once the flight is warm. Then a 16-shot salvo from a player's shooter with a weapon record, each shot
// a projectile with its own shooter, with the heap allocations per shot.
#include "../tests/GHNavTestWorld.h"
#include "StandaloneFramework.h"
#include "actorcode/GHActorCode_Projectile.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHShotPattern.h"
#include "world/GHWorldCode_ProjectileShots.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

uint64_t MXBenchHeapAllocations();

namespace
{
constexpr int kProjectiles = 2000;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpeed = 600.0f;

// Walls far ahead: every ray is cast, none ends a flight during the run.
constexpr float kWallFrom = 1.0e6f;

struct tFlightLevel
{
    tFlightLevel()
    {
        m_Prefab.m_strName = "projectiles\\bench_shot";
        m_Projectile.m_fSpeed = kSpeed;
        m_Projectile.m_fRange = 1.0e9f;
        m_Shots.SetWorld(m_Level.m_pWorld.get());
        m_Level.m_pWorld->m_apWorldCodes.push_back(&m_Shots);
        m_Level.m_pWorld->m_Build = [this](MXProjectData_Core_Raw_ActorPrefab*,
                                           MXProjectData_Core_Raw_MXObjectTransform* transform,
                                           tNavTestWorld::tActor& actor)
        {
            actor.m_pObject3D->Init(nullptr, nullptr, nullptr, transform);
            auto* code = new GHActorCode_Projectile;
            actor.m_pEntry->AddActorCode(code);
            code->SetActorEntry(actor.m_pEntry.get());
            code->Init_PreComponents(nullptr, nullptr);
            code->Init_PostComponents(0);
            m_apCodes.push_back(code);
        };
        m_Level.AddWall(kWallFrom, kWallFrom + 100.0f);
        m_Level.Settle();
        for (int i = 0; i < kProjectiles; ++i)
        {
            GHWorld_ProjectileShotData shot;
            shot.m_shotData.m_pProjectile = &m_Projectile;
            shot.m_pProjectilePrefab = &m_Prefab;
            shot.m_bMirrored = false;
            shot.m_vPosition = Start(i);
            shot.m_vIntendedPath = MXVector3(1.0f, 0.0f, 0.0f);
            m_Shots.SpawnShot(nullptr, shot, ACTOR_NETWORK_LOCAL);
        }
    }
    ~tFlightLevel() { m_Level.m_pWorld->m_Build = nullptr; }
    static MXVector3 Start(int i)
    {
        return {static_cast<float>(i % 40) * 10.0f, 0.0f, static_cast<float>(i / 40) * 20.0f};
    }

    tNavLevel m_Level;
    MXProjectData_Core_Raw_ActorPrefab m_Prefab;
    GHProjectData_Projectile m_Projectile;
    GHWorldCode_ProjectileShots m_Shots;
    std::vector<GHActorCode_Projectile*> m_apCodes;
};

void BM_ProjectileFlight2000(benchmark::State& state)
{
    MXStandaloneFramework();
    tFlightLevel level;
    for (int warm = 0; warm < 3; ++warm)
        for (GHActorCode_Projectile* code : level.m_apCodes)
            code->Update(kDt);
    const uint64_t before = MXBenchHeapAllocations();
    uint64_t frames = 0;
    for (auto _ : state)
    {
        for (GHActorCode_Projectile* code : level.m_apCodes)
            code->Update(kDt);
        ++frames;
    }
    int flying = 0;
    for (const GHActorCode_Projectile* code : level.m_apCodes)
        flying += !code->IsDespawned() && code->m_fSpeed > 0.0f;
    state.counters["flying"] = flying;
    state.counters["allocs/frame"] =
        static_cast<double>(MXBenchHeapAllocations() - before) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_ProjectileFlight2000)->Unit(benchmark::kMillisecond);

// The floor: the same boxes in a bare Bullet collision world and the same rays, one per projectile.
void BM_ProjectileRayFloorBullet2000(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btBoxShape box(btVector3(50.0f, 500.0f, 200.0f));
    btCollisionObject wall;
    wall.setCollisionShape(&box);
    btTransform place;
    place.setIdentity();
    place.setOrigin(btVector3(kWallFrom + 50.0f, 0.0f, 200.0f));
    wall.setWorldTransform(place);
    world.addCollisionObject(&wall);
    world.updateAabbs();
    std::vector<btVector3> positions;
    for (int i = 0; i < kProjectiles; ++i)
    {
        const MXVector3 start = tFlightLevel::Start(i);
        positions.emplace_back(start.x, start.y, start.z);
    }
    const btVector3 step(kSpeed * kDt, 0.0f, 0.0f);
    int hits = 0;
    for (auto _ : state)
        for (btVector3& position : positions)
        {
            btCollisionWorld::ClosestRayResultCallback callback(position, position + step);
            world.rayTest(position, position + step, callback);
            hits += callback.hasHit();
            position += step;
        }
    benchmark::DoNotOptimize(hits);
    world.removeCollisionObject(&wall);
}
BENCHMARK(BM_ProjectileRayFloorBullet2000)->Unit(benchmark::kMillisecond);
// A player's shooter firing one 16-element pattern a time, all elements at once (no player timing), into a
// world whose projectiles carry their code and a shooter of their own; the shots go again after each salvo.
struct tSalvoLevel
{
    static constexpr int kElements = 16;
    tSalvoLevel()
    {
        m_Prefab.m_strName = "projectiles\\bench_salvo_shot";
        m_Projectile.m_fSpeed = kSpeed;
        m_Projectile.m_fRange = 1.0e9f;
        m_Projectile.m_bOkToModify = true;
        m_Shots.SetWorld(m_Level.m_pWorld.get());
        m_Level.m_pWorld->m_apWorldCodes.push_back(&m_Shots);
        m_Level.m_pWorld->m_Build = [this](MXProjectData_Core_Raw_ActorPrefab*,
                                           MXProjectData_Core_Raw_MXObjectTransform* transform,
                                           tNavTestWorld::tActor& actor)
        {
            actor.m_pObject3D->Init(nullptr, nullptr, nullptr, transform);
            auto* own = new GHActorComponent_ProjectileShooter;
            own->m_pProjectilePrefab = &m_Prefab;
            actor.m_pEntry->AddComponent(own);
            auto* code = new GHActorCode_Projectile;
            actor.m_pEntry->AddActorCode(code);
            code->SetActorEntry(actor.m_pEntry.get());
            code->Init_PreComponents(nullptr, nullptr);
            code->Init_PostComponents(0);
            m_apFired.push_back(actor.m_pEntry.get());
        };
        for (int i = 0; i < kElements; ++i)
        {
            auto* element = new GHProjectData_ShotPattern_Element;
            element->m_fProjAngle = static_cast<float>(i) * 2.0f;
            element->m_fFireDelay = 0.1f;
            element->m_pProjectile = &m_Projectile;
            m_Pattern.m_apElements.push_back(element);
        }
        tNavTestWorld::tActor& actor = m_Level.m_pWorld->NewActor(MXVector3(0.0f, 0.0f, 100.0f));
        m_pShooter = new GHActorComponent_ProjectileShooter;
        m_pShooter->m_pProjectilePrefab = &m_Prefab;
        m_pShooter->m_bIsPlayer = true;
        actor.m_pEntry->AddComponent(m_pShooter);
        m_pShooter->Init(nullptr, nullptr, nullptr, nullptr);
        // A weapon's record as the player data fills it, with the two proc patterns a run may add.
        m_Info.m_bOrdinary = true;
        m_Info.m_fSpeed = m_Info.m_fRange = m_Info.m_fPerkRangeMod = 1.0f;
        m_Info.m_fDamagePerShot = m_Info.m_fPerkDmgMod = m_Info.m_fShotsPerSecond = m_Info.m_fPerkRofMod =
            1.0f;
        m_Info.m_apProcShotPatterns.push_back(&m_Pattern);
        m_Info.m_apProcShotPatterns.push_back(&m_Pattern);
        m_pShooter->SetShotInfo(&m_Info);
        m_apFired.reserve(kElements);
    }
    ~tSalvoLevel() { m_Level.m_pWorld->m_Build = nullptr; }
    void Salvo()
    {
        const MXVector3 zero(0.0f, 0.0f, 0.0f);
        m_pShooter->Shoot(&m_Pattern, MXVector3(0.0f, 0.0f, 100.0f), 0.0f, false, false, zero, false, zero,
                          true, false);
        for (MXActorEntry* fired : m_apFired)
            m_Level.m_pWorld->Destroy(fired);
        m_apFired.clear();
    }

    tNavLevel m_Level;
    MXProjectData_Core_Raw_ActorPrefab m_Prefab;
    GHProjectData_Projectile m_Projectile;
    GHProjectData_ShotPattern m_Pattern;
    GHWorldCode_ProjectileShots m_Shots;
    GHWorld_ProjectileShotInfo m_Info;
    GHActorComponent_ProjectileShooter* m_pShooter = nullptr;
    std::vector<MXActorEntry*> m_apFired;
};

// "allocs/shot": the heap allocations of a shot, its actor and components included, once warm; beside it
// the floor, the same salvo from a shooter without a weapon record (the actors alone, nothing to copy),
// counted in the same run, and the ratio of the two.
uint64_t MXBenchSalvoAllocations(tSalvoLevel& level, int salvos)
{
    const uint64_t before = MXBenchHeapAllocations();
    for (int i = 0; i < salvos; ++i)
        level.Salvo();
    return MXBenchHeapAllocations() - before;
}

void BM_ShotSalvo16(benchmark::State& state)
{
    MXStandaloneFramework();
    tSalvoLevel level;
    level.Salvo();
    const uint64_t before = MXBenchHeapAllocations();
    for (auto _ : state)
        level.Salvo();
    const double shots = static_cast<double>(state.iterations() * tSalvoLevel::kElements);
    const double perShot = static_cast<double>(MXBenchHeapAllocations() - before) / shots;
    constexpr int kFloorSalvos = 20;
    level.m_pShooter->SetShotInfo(nullptr);
    level.Salvo();
    const double floor = static_cast<double>(MXBenchSalvoAllocations(level, kFloorSalvos)) /
                         static_cast<double>(kFloorSalvos * tSalvoLevel::kElements);
    state.counters["allocs/shot"] = perShot;
    state.counters["floor allocs/shot"] = floor;
    state.counters["ratio"] = floor > 0.0 ? perShot / floor : 0.0;
}
BENCHMARK(BM_ShotSalvo16)->Unit(benchmark::kMicrosecond);

// The floor's time: the same salvo without a weapon record.
void BM_ShotSalvo16Floor(benchmark::State& state)
{
    MXStandaloneFramework();
    tSalvoLevel level;
    level.m_pShooter->SetShotInfo(nullptr);
    level.Salvo();
    for (auto _ : state)
        level.Salvo();
}
BENCHMARK(BM_ShotSalvo16Floor)->Unit(benchmark::kMicrosecond);
} // namespace
