// 200 debris pieces thrown off a broken prop and settling on the ground, a frame being the physics step
// and every piece's update (its body driving its transform, its despawn timer), beside the floor: the same
// 200 boxes, thrown the same way, in a bare Bullet dynamics world stepped the same way, their transforms
// read back. Both report milliseconds per frame over the first two seconds, the settling.
#include "../tests/GHNavTestWorld.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "StandaloneFramework.h"
#include "actorcode/interactable/GHActorCode_Debris.h"
#include "actorcomponents/MXActorComponent_Physics.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kPieces = 200;
constexpr int kFrames = 120;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kHalf = 20.0f;     // centimetres
constexpr float kGravity = 981.0f; // centimetres per second squared

// Ten rows of twenty, a metre up, thrown up and sideways by their place in the row.
MXVector3 DebrisStart(int i)
{
    return {static_cast<float>(i % 20) * 50.0f, static_cast<float>(i / 20) * 50.0f - 250.0f, 100.0f};
}
MXVector3 DebrisVelocity(int i)
{
    return {static_cast<float>(i % 7) * 40.0f - 120.0f, 0.0f, 300.0f};
}

struct tDebrisLevel
{
    tDebrisLevel()
    {
        m_Level.m_pPhysics->SetGravity(MXVector3(0.0f, 0.0f, -kGravity));
        m_Level.AddBox({-1000.0f, -1000.0f, -100.0f}, {2000.0f, 1000.0f, 0.0f});
        m_Mesh.m_boundingBox = MXAABB({-kHalf, -kHalf, -kHalf}, {kHalf, kHalf, kHalf});
        MXProjectData_Core_SubMesh& part = m_Mesh.m_aSubMesh.emplace_back();
        part.m_boundingBox = m_Mesh.m_boundingBox;
        auto* lod = new MXProjectData_Core_Raw_RenderShapeMeshLod;
        lod->m_apLayers[0]->m_pMesh = &m_Mesh;
        lod->m_apLayers[0]->m_ulSubMeshIndex = 0;
        m_Shape.m_apLods.push_back(lod);
        for (int i = 0; i < kPieces; ++i)
        {
            tNavTestWorld::tActor& actor = m_Level.m_pWorld->NewActor(DebrisStart(i));
            auto* physics = new MXActorComponent_Physics;
            physics->m_eGroup = PHYSICSGROUP_DYNAMIC;
            actor.m_pEntry->AddComponent(physics);
            auto* debris = new GHActorCode_Debris;
            debris->m_fDespawnTime = 1.0e6f;
            actor.m_pEntry->AddActorCode(debris);
            debris->Init_PreComponents(nullptr, nullptr);
            debris->SetupDebris(&m_Shape, 0, DebrisVelocity(i), MXVector3(0.0f, 0.0f, 0.0f));
            m_apActors.push_back(actor.m_pEntry.get());
        }
    }

    void Frame()
    {
        m_Level.m_pPhysics->UpdateWithDelta(kDt);
        for (MXActorEntry* actor : m_apActors)
        {
            actor->UpdateComponents(kDt);
            actor->UpdateActorCodes(kDt);
        }
    }

    tNavLevel m_Level;
    MXProjectData_Core_Raw_Mesh m_Mesh;
    MXProjectData_Core_Raw_RenderShapeMesh m_Shape;
    std::vector<MXActorEntry*> m_apActors;
};

void BM_DebrisSettling200(benchmark::State& state)
{
    MXStandaloneFramework();
    int64_t frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto level = std::make_unique<tDebrisLevel>();
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame)
            level->Frame();
        frames += kFrames;
        state.PauseTiming();
        level.reset();
        state.ResumeTiming();
    }
    state.counters["ms/frame"] = benchmark::Counter(
        static_cast<double>(frames) * 1.0e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DebrisSettling200)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The floor: the same boxes in metres, a world stepped twice a frame at 1/120 s as the engine steps, each
// box's transform read back as a piece's body hands it to its actor.
struct tBareDebris
{
    tBareDebris() : m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration)
    {
        m_World.setGravity(btVector3(0.0f, 0.0f, -kGravity * 0.01f));
        btTransform ground;
        ground.setIdentity();
        ground.setOrigin(btVector3(5.0f, 0.0f, -0.5f));
        m_pGround = std::make_unique<btRigidBody>(0.0f, nullptr, &m_GroundShape);
        m_pGround->setWorldTransform(ground);
        m_World.addRigidBody(m_pGround.get());
        btVector3 inertia;
        m_BoxShape.calculateLocalInertia(100.0f, inertia);
        for (int i = 0; i < kPieces; ++i)
        {
            auto& body =
                m_apBodies.emplace_back(std::make_unique<btRigidBody>(100.0f, nullptr, &m_BoxShape, inertia));
            btTransform place;
            place.setIdentity();
            const MXVector3 at = DebrisStart(i) * 0.01f;
            place.setOrigin(btVector3(at.x, at.y, at.z));
            body->setWorldTransform(place);
            const MXVector3 velocity = DebrisVelocity(i) * 0.0075f; // the mean of the random factor [0.5, 1)
            body->setLinearVelocity(btVector3(velocity.x, velocity.y, velocity.z));
            m_World.addRigidBody(body.get());
        }
    }
    ~tBareDebris()
    {
        for (auto& body : m_apBodies)
            m_World.removeRigidBody(body.get());
        m_World.removeRigidBody(m_pGround.get());
    }
    void Frame()
    {
        for (int step = 0; step < 2; ++step)
            m_World.stepSimulation(kDt * 0.5f, 0, kDt * 0.5f);
        for (auto& body : m_apBodies)
        {
            const btTransform& place = body->getWorldTransform();
            m_fSum += place.getOrigin().z() + place.getRotation().w();
        }
    }

    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher{&m_Configuration};
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World;
    btBoxShape m_GroundShape{btVector3(15.0f, 10.0f, 0.5f)};
    btBoxShape m_BoxShape{btVector3(kHalf * 0.01f, kHalf * 0.01f, kHalf * 0.01f)};
    std::unique_ptr<btRigidBody> m_pGround;
    std::vector<std::unique_ptr<btRigidBody>> m_apBodies;
    float m_fSum = 0.0f;
};

void BM_DebrisSettling200FloorBullet(benchmark::State& state)
{
    int64_t frames = 0;
    float sum = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<tBareDebris>();
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame)
            world->Frame();
        frames += kFrames;
        sum += world->m_fSum;
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sum);
    state.counters["ms/frame"] = benchmark::Counter(
        static_cast<double>(frames) * 1.0e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DebrisSettling200FloorBullet)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
} // namespace
