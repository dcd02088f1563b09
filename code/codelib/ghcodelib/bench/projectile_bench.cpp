// 2,000 projectiles in flight, each frame a step and a ray cast ahead, beside the floor: the same 2,000
// rays cast straight into a Bullet collision world of the same boxes. Allocations per frame are counted
// once the flight is warm.
#include "../tests/GHNavTestWorld.h"
#include "StandaloneFramework.h"
#include "actorcode/GHActorCode_Projectile.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "projectdata/GHProjectData_Projectile.h"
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
} // namespace
