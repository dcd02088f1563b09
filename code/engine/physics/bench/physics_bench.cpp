// A game-sized scene: a 100k-triangle level, 200 bodies, 40 walking controllers and 300 triggers. Each
// figure has a floor measured in the same run: Bullet driven by hand over the same level and bodies.
#include "MXPhysicsActorInterfaceBullet.h"
#include "MXPhysicsDataBullet.h"
#include "Physics/MXPhysicsProcessBullet.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

// Heap allocations of the program, counted by the replaced operator new (alloc_counter.cpp).
uint64_t MXBenchHeapAllocations();

namespace
{
// The grid has one more vertex than cells along each side, 225 x 225 = 50625 in all.
constexpr uint32_t kCells = 224; // 224 x 224 x 2 = 100352 triangles
// In engine units, which the bare world scales by 0.01 for Bullet: 20000 becomes 200, and one cell
// is about 89.3 units wide.
constexpr float kLevelSize = 20000.0f;
constexpr int kBodies = 200;
constexpr int kControllers = 40;
constexpr int kTriggers = 300;
// One bit per collision group: bit 0 and the bit of the group the boxes are put in.
constexpr uint32_t kWalkMask = 1u | (1u << PHYSICSGROUP_DYNAMIC);

// Bullet's own allocations go through the memory manager and are counted apart.
uint64_t Allocations()
{
    // Callers read this before and after the measured call and use the difference, so work done
    // while building a scene does not count.
    return MXBenchHeapAllocations() + MXPhysicsBullet::GetAllocationCount();
}

// A gently rolling level.
class LevelMesh final : public MXPhysicsMeshSource
{
public:
    // Fills a regular grid row by row: first the vertices, then two triangles per cell that refer
    // to them by index. Both worlds are built from these arrays, so they collide with the same
    // surface.
    LevelMesh()
    {
        const float step = kLevelSize / kCells;
        // The loops include the far edge, because the last cell needs a vertex on either side.
        for (uint32_t y = 0; y <= kCells; ++y)
            for (uint32_t x = 0; x <= kCells; ++x)
            {
                // Centres the level on the origin: x = 0 gives -10000 and x = 224 gives +10000.
                const float px = x * step - kLevelSize / 2, py = y * step - kLevelSize / 2;
                // Four floats per vertex, the fourth being 1; whoever reads the array has to step
                // by four.
                m_afPositions.insert(m_afPositions.end(),
                                     {px, py, 30.0f * std::sin(px * 0.003f) * std::cos(py * 0.002f), 1.0f});
            }
        for (uint32_t y = 0; y < kCells; ++y)
            for (uint32_t x = 0; x < kCells; ++x)
            {
                // A row is kCells + 1 = 225 vertices long. For x = 3, y = 2 this is 453, and the
                // cell becomes the triangles 453, 454, 678 and 454, 679, 678, both
                // counter-clockwise seen from above.
                const uint32_t a = y * (kCells + 1) + x;
                m_aulIndices.insert(m_aulIndices.end(),
                                    {a, a + 1, a + kCells + 1, a + 1, a + kCells + 2, a + kCells + 1});
            }
        m_aSubMeshes.push_back({0, static_cast<uint32_t>(m_aulIndices.size())});
        // Has to follow the loops: assembled earlier, the geometry would miss what they add to the
        // arrays.
        m_Geometry = {m_afPositions, m_aulIndices, m_aSubMeshes};
    }
    MXGuid GetGuid() const override { return {42, 42}; }
    const char* GetName() const override { return "level"; }
    const tPhysicsMeshGeometry* GetGeometry() const override { return &m_Geometry; }
    // The geometry is complete once the constructor returns, so a request has nothing to wait for.
    bool RequestGeometry() override { return true; }
    bool UpdateLoading() override { return true; }

    std::vector<float> m_afPositions;
    std::vector<uint32_t> m_aulIndices;
    std::vector<tPhysicsSubMeshRange> m_aSubMeshes;
    tPhysicsMeshGeometry m_Geometry;
};

// Fourteen columns 300 units apart, each body 7 units higher than the one before: body 15 starts
// at (-1700, -1700, 305). Both worlds call this, which keeps their starting layouts equal.
MXVector3 BodyPosition(int i)
{
    return {-2000.0f + 300.0f * (i % 14), -2000.0f + 300.0f * (i / 14), 200.0f + 7.0f * i};
}

// The scene as the engine runs it. The process is declared after the level mesh and is therefore
// destroyed before it, so the mesh source outlives the shapes built from it.
struct tScene
{
    LevelMesh m_Level;
    std::unique_ptr<MXPhysicsProcessBullet> m_pProcess = std::make_unique<MXPhysicsProcessBullet>();
    std::vector<MXPhysicsActor*> m_apActors;
    std::vector<MXPhysicsCharacterController*> m_apControllers;
    std::vector<MXPhysicsTrigger*> m_apTriggers;
    int m_iFrame = 0;

    tScene()
    {
        MXPhysicsActorInterface& actors = *m_pProcess->GetActorInterface();
        MXPhysicsActorDescriptor level;
        // CreateActor accepts the kinds 1 and 2 and treats others as fatal.
        level.m_iKind = 1;
        level.m_apShapes.emplace_back(new MXPhysicsShapeMesh(&m_Level));
        m_apActors.push_back(actors.CreateActor(level));
        for (int i = 0; i < kBodies; ++i)
        {
            MXPhysicsActorDescriptor body;
            body.m_iKind = 1;
            body.m_iMovementType = MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC;
            auto* box = new MXPhysicsShapeBox;
            // A cube with sides of 40 units; at density 1 its mass is 40 x 40 x 40 = 64000, the
            // figure the bare world passes to Bullet by hand.
            box->m_vHalfExtents = {20, 20, 20};
            body.m_apShapes.emplace_back(box);
            body.m_vPosition = BodyPosition(i);
            body.m_iGroup = PHYSICSGROUP_DYNAMIC;
            m_apActors.push_back(actors.CreateActor(body));
        }
        for (int i = 0; i < kControllers; ++i)
        {
            MXPhysicsCharacterControllerDescriptor controller;
            // Rows of eight, 200 units apart: controller 10 starts at x = 2900, y = 200. The boxes
            // start no further out than x = 1900, so the walkers begin clear of them.
            controller.m_vPosition = {2500.0f + 200.0f * (i % 8), 200.0f * (i / 8), 150.0f};
            m_apControllers.push_back(actors.CreateCharacterController(controller));
        }
        for (int i = 0; i < kTriggers; ++i)
        {
            MXPhysicsTriggerDescriptor trigger;
            // Partners stand 100 units apart and their radii add up to 120, so they overlap by 20.
            // The next pair begins 150 units further along and does not touch, which leaves 150
            // touching pairs.
            trigger.m_fRadius = 60.0f;
            // Pairs that touch, spread over the level.
            trigger.m_vPosition = {-4000.0f + 100.0f * (i % 2) + 250.0f * (i / 2 % 30),
                                   3000.0f + 250.0f * (i / 60), 100};
            // Partners carry different tags, 0 and 1 or 2 and 3.
            trigger.m_aulContactTags = {static_cast<uint32_t>(i % 4)};
            m_apTriggers.push_back(actors.CreateTrigger(trigger));
        }
        for (int i = 0; i < 120; ++i) // let the bodies land
            m_pProcess->UpdateWithDelta(1.0f / 60.0f);
    }
    // The raw pointers are handed back while the process still exists; it is destroyed with the
    // other members after this body has run.
    ~tScene()
    {
        MXPhysicsActorInterface& actors = *m_pProcess->GetActorInterface();
        for (MXPhysicsTrigger* trigger : m_apTriggers)
            actors.RemoveTrigger(trigger);
        for (MXPhysicsCharacterController* controller : m_apControllers)
            actors.RemoveCharacterController(controller);
        for (MXPhysicsActor* actor : m_apActors)
            actors.RemoveActor(actor);
    }

    // Every controller walks 5 cm along a circle, pulled down a little.
    void MoveControllers()
    {
        ++m_iFrame;
        for (size_t i = 0; i < m_apControllers.size(); ++i)
        {
            MXVector3 foot;
            m_apControllers[i]->GetFootPosition(foot);
            // Each call turns the heading by 0.05 radians, so steps of 5 units trace a circle of
            // about 100 units radius, closed after some 126 calls. Adding i sends the controllers
            // off in different directions.
            const float a = 0.05f * m_iFrame + static_cast<float>(i);
            m_apControllers[i]->Move(foot + MXVector3(5.0f * std::cos(a), 5.0f * std::sin(a), -3.0f), true, 0,
                                     kWalkMask, true);
        }
    }
};

// The same level and bodies in a Bullet world driven by hand.
struct tBareWorld
{
    LevelMesh m_Level;
    // Bullet's triangle array keeps pointers into these two vectors. They must not be resized once
    // it exists, and they are declared before it so that they are destroyed after it.
    std::vector<int> m_aiIndices;
    std::vector<float> m_afVertices;
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher{&m_Configuration};
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    // The world keeps pointers to the four objects above, so it is declared after them and goes
    // first.
    btDiscreteDynamicsWorld m_World{&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration};
    std::unique_ptr<btTriangleIndexVertexArray> m_pArray;
    std::unique_ptr<btBvhTriangleMeshShape> m_pLevelShape;
    btBoxShape m_Box{btVector3(0.2f, 0.2f, 0.2f)};
    // Declared last, so the bodies are destroyed before the shapes and the world they refer to;
    // the destructor takes them out of the world beforehand.
    std::vector<std::unique_ptr<btRigidBody>> m_apBodies;

    tBareWorld()
    {
        // Steps by four to pass over the fourth component and scales engine units to Bullet's:
        // 20000 becomes 200.
        for (size_t i = 0; i < m_Level.m_afPositions.size(); i += 4)
            for (int k = 0; k < 3; ++k)
                m_afVertices.push_back(m_Level.m_afPositions[i + k] * 0.01f);
        // Bullet's constructor takes signed indices; the largest here is 50624, so the conversion
        // loses nothing.
        m_aiIndices.assign(m_Level.m_aulIndices.begin(), m_Level.m_aulIndices.end());
        m_pArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(m_aiIndices.size() / 3), m_aiIndices.data(), 3 * sizeof(int),
            static_cast<int>(m_afVertices.size() / 3), m_afVertices.data(), 3 * sizeof(float));
        // The two flags ask for quantized box compression and for the tree to be built at once.
        m_pLevelShape = std::make_unique<btBvhTriangleMeshShape>(m_pArray.get(), true, true);
        m_World.setGravity(btVector3(0, 0, -9.8f));
        // Zero mass makes the body static.
        btRigidBody::btRigidBodyConstructionInfo levelInfo(0.0f, nullptr, m_pLevelShape.get());
        // Bullet multiplies the values of both bodies, so a root on each side gives 0.1 for the
        // pair.
        levelInfo.m_friction = std::sqrt(0.1f);
        levelInfo.m_restitution = std::sqrt(0.5f);
        m_apBodies.push_back(std::make_unique<btRigidBody>(levelInfo));
        m_World.addRigidBody(m_apBodies.back().get());
        btVector3 inertia;
        // The boxes share one shape and one mass, so the inertia is worked out once for all of
        // them.
        m_Box.calculateLocalInertia(64000.0f, inertia);
        for (int i = 0; i < kBodies; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(64000.0f, nullptr, &m_Box, inertia);
            const MXVector3 p = BodyPosition(i);
            info.m_startWorldTransform.setIdentity();
            info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z) * 0.01f);
            // The engine's one material.
            info.m_friction = std::sqrt(0.1f);
            info.m_restitution = std::sqrt(0.5f);
            m_apBodies.push_back(std::make_unique<btRigidBody>(info));
            m_World.addRigidBody(m_apBodies.back().get());
        }
        // With zero substeps allowed, Bullet advances by exactly the time given. 240 steps are two
        // seconds, in which a free fall covers about 19.6 m, more than the 15.93 m the highest box
        // starts at.
        for (int i = 0; i < 240; ++i)
            m_World.stepSimulation(1.0f / 120.0f, 0, 1.0f / 120.0f);
    }
    // The world must let go of the bodies first, since they are destroyed before it.
    ~tBareWorld()
    {
        for (auto& body : m_apBodies)
            m_World.removeRigidBody(body.get());
    }
};

// Times one 1/60 s update of the full scene, with the controllers standing still.
void BM_PhysicsFrame(benchmark::State& state)
{
    tScene scene;
    uint64_t allocations = 0, bulletAllocations = 0, steps = 0;
    for (auto _ : state)
    {
        const uint64_t before = Allocations();
        const uint64_t bulletBefore = MXPhysicsBullet::GetAllocationCount();
        scene.m_pProcess->UpdateWithDelta(1.0f / 60.0f);
        allocations += Allocations() - before;
        bulletAllocations += MXPhysicsBullet::GetAllocationCount() - bulletBefore;
        // The process decides how many substeps an update takes, so the count is read back instead
        // of assumed.
        steps += scene.m_pProcess->GetLastSubStepCount();
    }
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    // A part of the figure above and not an addition to it, as Allocations already includes
    // Bullet's count.
    state.counters["of_them_bullet"] = static_cast<double>(bulletAllocations) / static_cast<double>(steps);
}
BENCHMARK(BM_PhysicsFrame)->Unit(benchmark::kMillisecond);

void BM_BareBulletFrame(benchmark::State& state)
{
    tBareWorld world;
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = Allocations();
        // Two steps of 1/120 s make up the 1/60 s of one engine frame, hence the factor 2 in the
        // divisor below.
        world.m_World.stepSimulation(1.0f / 120.0f, 0, 1.0f / 120.0f);
        world.m_World.stepSimulation(1.0f / 120.0f, 0, 1.0f / 120.0f);
        allocations += Allocations() - before;
    }
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(2 * state.iterations());
}
BENCHMARK(BM_BareBulletFrame)->Unit(benchmark::kMillisecond);

void BM_ControllerMoves(benchmark::State& state)
{
    tScene scene;
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        const uint64_t before = Allocations();
        // The process is not updated between rounds, so the moves alone are timed and the boxes
        // stay where they landed.
        scene.MoveControllers();
        allocations += Allocations() - before;
    }
    state.SetItemsProcessed(state.iterations() * kControllers);
    state.counters["allocs_per_move"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations() * kControllers);
}
BENCHMARK(BM_ControllerMoves);

// Floor of a move: one bare capsule sweep of the same walk, resting on the same level (a move makes up to
// three passes: up, side, down).
void BM_BareCapsuleSweeps(benchmark::State& state)
{
    tBareWorld world;
    // Bullet's height excludes the caps: 1.0 + 2 x 0.25 = 1.5 in total, so the centre is 0.75
    // above the lowest point.
    btCapsuleShapeZ capsule(0.25f, 1.0f);
    int i = 0;
    for (auto _ : state)
    {
        // Splits the running index into a controller and a round: i = 85 is controller 5 in round
        // 2, with the angle 0.1 + 5 = 5.1.
        const int c = i % kControllers;
        const float a = 0.05f * (i / kControllers) + static_cast<float>(c);
        ++i;
        const float x = 2500.0f + 200.0f * (c % 8), y = 200.0f * (c / 8);
        // The height formula of LevelMesh, evaluated directly. The centre then starts 75.35 units
        // above it, which leaves 0.35 units under a capsule that reaches down 75.
        const float ground = 30.0f * std::sin(x * 0.003f) * std::cos(y * 0.002f);
        const btVector3 from(x * 0.01f, y * 0.01f, (ground + 75.15f + 0.2f) * 0.01f);
        const btVector3 to = from + btVector3(0.05f * std::cos(a), 0.05f * std::sin(a), -0.03f);
        btCollisionWorld::ClosestConvexResultCallback callback(from, to);
        world.m_World.convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), from),
                                      btTransform(btQuaternion::getIdentity(), to), callback);
        benchmark::DoNotOptimize(callback.m_closestHitFraction);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareCapsuleSweeps);

void BM_RaycastNearest(benchmark::State& state)
{
    tScene scene;
    MXPhysicsQueryInterface& query = *scene.m_pProcess->CreateQuery(0);
    int i = 0;
    MXPhysicsRaycastHit hit;
    for (auto _ : state)
    {
        // Walks a grid of 270 x 240 origins and repeats after 64800 rays. From 500 units up the
        // ground is at most 530 below, well within the ray's length of 1000.
        const MXVector3 origin(-5000.0f + 37.0f * (i % 270), -5000.0f + 41.0f * (i / 270 % 240), 500.0f);
        ++i;
        benchmark::DoNotOptimize(
            query.RaycastNearest(origin, {0.1f, 0.0f, -1.0f}, 1000.0f, 0xFFFFFFFFu, &hit));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastNearest);

// Workers querying at once take the scene lock for every ray.
std::unique_ptr<tScene> g_pSharedScene;
void BM_RaycastNearestWorkersUnderLock(benchmark::State& state)
{
    // Thread 0 builds the scene before its loop. The library holds all threads at the start of the
    // loop until each has arrived, so the others must not touch the pointer before their own loop
    // begins.
    if (state.thread_index() == 0)
        g_pSharedScene = std::make_unique<tScene>();
    // The threads start 1000 rays apart and so do not shoot the same ray side by side.
    int i = state.thread_index() * 1000;
    MXPhysicsRaycastHit hit;
    for (auto _ : state)
    {
        MXPhysicsProcessBullet& process = *g_pSharedScene->m_pProcess;
        const MXVector3 origin(-5000.0f + 37.0f * (i % 270), -5000.0f + 41.0f * (i / 270 % 240), 500.0f);
        ++i;
        // The lock covers fetching the query as well as the ray itself.
        process.EnterCriticalSection();
        benchmark::DoNotOptimize(
            process.CreateQuery(0)->RaycastNearest(origin, {0.1f, 0.0f, -1.0f}, 1000.0f, 0xFFFFFFFFu, &hit));
        process.LeaveCriticalSection();
    }
    state.SetItemsProcessed(state.iterations());
    // The threads also meet at the end of the loop, so none is still using the scene here.
    if (state.thread_index() == 0)
        g_pSharedScene.reset();
}
// Wall time is reported because a thread waiting for the lock uses little processor time.
BENCHMARK(BM_RaycastNearestWorkersUnderLock)->Threads(2)->UseRealTime();

void BM_BareRaycast(benchmark::State& state)
{
    tBareWorld world;
    int i = 0;
    for (auto _ : state)
    {
        // The origins of the engine's ray benchmark in Bullet units: 37 units become 0.37.
        const btVector3 from(-50.0f + 0.37f * (i % 270), -50.0f + 0.41f * (i / 270 % 240), 5.0f);
        ++i;
        // Normalized by hand so that the ray is 10 long, the engine's 1000 units.
        const btVector3 to = from + btVector3(0.1f, 0.0f, -1.0f).normalized() * 10.0f;
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        world.m_World.rayTest(from, to, callback);
        benchmark::DoNotOptimize(callback.m_closestHitFraction);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareRaycast);
} // namespace

// Ragdoll start latency: a 15-body chain with 14 ball joints built from its cooked collection at the bind
// pose and taken down again, against the same bodies and constraints made and removed straight in Bullet.
#include "Physics/MXPhysicsRagdoll.h"

namespace
{
constexpr int kRagdollBodies = 15;

// A straight chain along z with 20 units between bones. Local and inverse model binds agree: bone
// 3 sits at 60, and its inverse is -60.
class tBenchSkeleton final : public MXPhysicsRagdollSkeleton
{
public:
    MXGuid GetGuid() const override { return {7, 7}; }
    uint32_t GetBoneCount() const override { return kRagdollBodies; }
    const char* GetBoneName(uint32_t bone) const override { return kNames[bone]; }
    // Bone 0 yields -1, which marks it as the root; every other bone hangs on the one before it.
    int32_t GetParentIndex(uint32_t bone) const override { return static_cast<int32_t>(bone) - 1; }
    MXRigidTransform GetLocalBind(uint32_t bone) const override
    {
        return {MXQuaternion(), {0, 0, bone ? 20.0f : 0.0f}};
    }
    MXRigidTransform GetInverseModelBind(uint32_t bone) const override
    {
        return {MXQuaternion(), {0, 0, -20.0f * static_cast<float>(bone)}};
    }
    static constexpr const char* kNames[kRagdollBodies] = {"b0", "b1", "b2",  "b3",  "b4",  "b5",  "b6", "b7",
                                                           "b8", "b9", "b10", "b11", "b12", "b13", "b14"};
};

// Reports the bind pose on every call and ignores writes, so each start of the ragdoll begins from
// the same state.
class tBenchPose final : public MXPhysicsRagdollPose
{
public:
    bool IsValid() const override { return true; }
    void ResetToIdentity() override {}
    void ResetToBindPose() override {}
    MXRigidTransform GetBoneModelTransform(uint32_t bone) override
    {
        return {MXQuaternion(), {0, 0, 20.0f * static_cast<float>(bone)}};
    }
    void SetBoneTransform(uint32_t, bool, const MXRigidTransform&) override {}
};

class tBenchCollection final : public MXPhysicsCollectionSource
{
public:
    // Describes the chain as a collection, writes it to cooked bytes and binds those, so the
    // ragdoll is built from run data as it would be from stored content.
    tBenchCollection()
    {
        MXPhysicsCollection collection;
        for (int i = 0; i < kRagdollBodies; ++i)
        {
            tPhysicsCollectionBody& body = collection.m_aBodies.emplace_back();
            body.m_strName = tBenchSkeleton::kNames[i];
            body.m_GlobalPose.m_vPosition = {0, 0, 20.0f * static_cast<float>(i)};
            body.m_vHalfExtents = {4, 4, 9};
            // The box is centred halfway along the bone: with a half length of 9 it covers 1 to 19
            // of the 20 units, leaving a gap of 2 to its neighbour.
            body.m_ShapePose.m_vPosition = {0, 0, 10};
            if (i > 0)
            {
                tPhysicsCollectionJoint& joint = collection.m_aJoints.emplace_back();
                joint.m_aulBodies[0] = static_cast<uint32_t>(i - 1);
                joint.m_aulBodies[1] = static_cast<uint32_t>(i);
                // 20 units up the parent is the child's origin, so the child's frame can stay at
                // its default.
                joint.m_aFrames[0].m_vPosition = {0, 0, 20};
                joint.m_fSwingLimitY = joint.m_fSwingLimitZ = 0.8f;
                joint.m_fTwistLower = -0.3f;
                joint.m_fTwistUpper = 0.3f;
            }
        }
        std::vector<uint8_t> cooked;
        collection.Write(cooked);
        m_pRunData = MXPhysicsCollectionRunData::Bind("bench", {8, 8}, cooked);
    }
    // Gives back the run data bound in the constructor.
    ~tBenchCollection() override { MXPhysicsCollectionRunData::Release(m_pRunData); }
    MXGuid GetGuid() const override { return {8, 8}; }
    const MXPhysicsCollectionRunData* GetRunData() const override { return m_pRunData; }
    MXPhysicsCollectionRunData* m_pRunData;
};

void BM_RagdollStartStop15Bodies(benchmark::State& state)
{
    tScene scene;
    tBenchSkeleton skeleton;
    tBenchCollection collection;
    tBenchPose pose;
    MXPhysicsRagdollDescriptor descriptor;
    descriptor.m_pCollection = &collection;
    descriptor.m_pSkeleton = &skeleton;
    // Created once outside the loop, so the timing covers starting and stopping but not creation.
    MXPhysicsActorRagdoll* ragdoll = scene.m_pProcess->GetActorInterface()->CreateRagdoll(descriptor);
    const MXRigidTransform at{MXQuaternion(), {3000, 3000, 200}};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ragdoll->StartSimulation(&pose, at));
        ragdoll->StopSimulation();
        // The stopped ragdoll's block waits for 16 updates; an update without time lets them pass.
        state.PauseTiming();
        scene.m_pProcess->UpdateWithDelta(0.0f);
        state.ResumeTiming();
    }
    // The skeleton, collection and pose are declared after the scene and are destroyed before it,
    // so the ragdoll that refers to them is removed here.
    scene.m_pProcess->GetActorInterface()->RemoveRagdoll(ragdoll);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RagdollStartStop15Bodies)->Unit(benchmark::kMicrosecond);

void BM_BareBulletRagdollMakeRemove15Bodies(benchmark::State& state)
{
    tBareWorld world;
    btBoxShape box(btVector3(0.04f, 0.04f, 0.09f));
    btVector3 inertia;
    // The mass is the box's volume in engine units: 8 x 4 x 4 x 9 = 1152.
    box.calculateLocalInertia(1152.0f, inertia);
    for (auto _ : state)
    {
        // Declared inside the loop so that allocating and freeing are timed too. The joints come
        // second and are destroyed first, while the bodies they refer to still exist.
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        std::vector<std::unique_ptr<btConeTwistConstraint>> joints;
        for (int i = 0; i < kRagdollBodies; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(1152.0f, nullptr, &box, inertia);
            info.m_startWorldTransform.setIdentity();
            info.m_startWorldTransform.setOrigin(
                btVector3(30.0f, 30.0f, 2.0f + 0.2f * static_cast<float>(i) + 0.1f));
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world.m_World.addRigidBody(bodies.back().get());
            if (i > 0)
            {
                btTransform a, b;
                a.setIdentity();
                b.setIdentity();
                // The centres lie 0.2 apart, so 0.1 up from one and 0.1 down from the next meet at
                // the same point.
                a.setOrigin(btVector3(0, 0, 0.1f));
                b.setOrigin(btVector3(0, 0, -0.1f));
                joints.push_back(std::make_unique<btConeTwistConstraint>(*bodies[i - 1], *bodies[i], a, b));
                joints.back()->setLimit(0.8f, 0.8f, 0.3f);
                // The flag turns off collisions between the two linked bodies.
                world.m_World.addConstraint(joints.back().get(), true);
            }
        }
        // Constraints leave the world before the bodies they link.
        for (auto& joint : joints)
            world.m_World.removeConstraint(joint.get());
        for (auto& body : bodies)
            world.m_World.removeRigidBody(body.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareBulletRagdollMakeRemove15Bodies)->Unit(benchmark::kMicrosecond);
} // namespace
