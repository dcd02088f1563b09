// Actors moving under physics, against the same work done directly in Bullet in the same run:
// 200 motion components walking character controllers (milliseconds and heap allocations per frame),
// and 1,000 moving trigger shapes (enter, stay and leave events per second).
#include "Geometry/MXTransformSpace.h"
#include "Physics/MXPhysicsInterface.h"
#include "Physics/MXPhysicsProcessBullet.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

// Times moving actors twice per scene, once through engine components and once as plain Bullet
// calls, so each pair of results shows what the engine adds. The walker pair shares WalkerStart
// and WalkerVelocity and the trigger pair shares ShapePlace, which gives both sides the same
// motion; the Bullet side multiplies by 0.01 to get metres. Each benchmark builds its world before
// the timed loop, counts frames from 1 inside it and divides its totals by that count afterwards.
// The heap counter is a running total, read before and after the walkers' work, so only the
// difference counts.
uint64_t MXBenchHeapAllocations();

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kControllers = 200;
constexpr int kTriggerShapes = 1000;

// Spreads the walkers over 20 columns, 200 units apart, and 10 rows, 400 apart. Walker 45 has
// column 5 and row 2 and starts at (-1000, -1200, 0).
MXVector3 WalkerStart(int i)
{
    return {-2000.0f + 200.0f * static_cast<float>(i % 20), -2000.0f + 400.0f * static_cast<float>(i / 20),
            0.0f};
}

// Walkers turn slowly on the ground plane.
MXVector3 WalkerVelocity(int i, int frame)
{
    // The heading turns 0.02 radians a frame, 1.2 a second, so at 150 units per second an
    // unhindered walker circles with a radius of about 125 units and a long run does not carry it
    // off the ground.
    const float a = 0.02f * static_cast<float>(frame) + static_cast<float>(i);
    return {150.0f * std::cos(a), 150.0f * std::sin(a), 0.0f};
}

// A collision world driven by hand, in metres.
struct tBareWorld
{
    // Declaration order matters: the dispatcher takes the configuration's address and the world
    // takes all three, so the world must be built last and destroyed first.
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher{&m_Configuration};
    btDbvtBroadphase m_Broadphase;
    btCollisionWorld m_World{&m_Dispatcher, &m_Broadphase, &m_Configuration};
};

struct tActor
{
    // The actor owns the component from AddComponent on and deletes it in its teardown, so
    // m_pObject3D is only a borrowed pointer.
    tActor(const MXVector3& position)
    {
        m_Transform.m_LocalTransform->m_vPosition = position;
        m_Transform.UpdateTransforms();
        m_pObject3D = new MXActorComponent_Object3D;
        m_pActor->AddComponent(m_pObject3D);
        m_pObject3D->Init(nullptr, nullptr, nullptr, &m_Transform);
    }
    // Init receives this member's address, so each tActor sits behind a unique_ptr and does not
    // move when the vector grows. Declared before m_pActor, it still exists while the actor is
    // torn down.
    MXProjectData_Core_Raw_MXObjectTransform m_Transform;
    std::unique_ptr<MXActorEntry> m_pActor = std::make_unique<MXActorEntry>();
    MXActorComponent_Object3D* m_pObject3D;
};

struct tPhysicsScene
{
    tPhysicsScene()
    {
        auto* box = new MXPhysicsShapeBox;
        box->m_vHalfExtents = {5000, 5000, 100};
        MXPhysicsActorDescriptor ground;
        ground.m_iKind = 1;
        ground.m_apShapes.emplace_back(box);
        // With a half height of 100 and its centre at -100, the box has its top face at z = 0,
        // where the walkers start.
        ground.m_vPosition = {0, 0, -100};
        m_pGround = m_pProcess->GetActorInterface()->CreateActor(ground);
    }
    // Runs before the members are destroyed, so the process still exists when the ground is taken
    // out of it.
    ~tPhysicsScene() { m_pProcess->GetActorInterface()->RemoveActor(m_pGround); }
    std::unique_ptr<MXPhysicsProcessBullet> m_pProcess = std::make_unique<MXPhysicsProcessBullet>();
    MXPhysicsActor* m_pGround;
};

void BM_MotionComponents200Controllers(benchmark::State& state)
{
    // Declared before the actors so that it is destroyed after them: the motion components shut
    // down while the physics process still exists.
    tPhysicsScene scene;
    std::vector<std::unique_ptr<tActor>> actors;
    std::vector<MXActorComponent_Motion*> motions;
    for (int i = 0; i < kControllers; ++i)
    {
        auto actor = std::make_unique<tActor>(WalkerStart(i));
        auto* motion = new MXActorComponent_Motion;
        actor->m_pActor->AddComponent(motion);
        motion->m_eMotionStyle = MOTIONSTYLE_CHARACTER_CONTROLLER;
        motion->m_vPositionConstraintMask = {1, 1, 1}; // a field of walkers, not a line
        // The reference is set by hand because AddComponent neither links pointer members nor
        // calls Init.
        motion->m_pPositionComponent = actor->m_pObject3D;
        motion->Init(nullptr, nullptr, nullptr, &actor->m_Transform);
        motions.push_back(motion);
        actors.push_back(std::move(actor));
    }
    // One physics step outside the timed loop; inside it only the motion components run.
    scene.m_pProcess->UpdateWithDelta(kFrame);
    int frame = 0;
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        ++frame;
        const uint64_t before = MXBenchHeapAllocations();
        for (int i = 0; i < kControllers; ++i)
        {
            motions[i]->m_vVelocity = WalkerVelocity(i, frame);
            motions[i]->Update(kFrame);
        }
        allocations += MXBenchHeapAllocations() - before;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frame);
    // Shows whether the walkers did the intended work: 200 means that every one had ground under
    // it after the last frame.
    state.counters["on_ground"] = static_cast<double>(
        std::count_if(motions.begin(), motions.end(), [](auto* m) { return m->m_bOnGround; }));
}
BENCHMARK(BM_MotionComponents200Controllers)->Unit(benchmark::kMillisecond);

// The same per-frame work straight on Bullet: per walker the three rays and the sweeps of a move
// (up, side, down), the snap and the ground probe, over capsules on the same ground, in metres.
void BM_BareBullet200Controllers(benchmark::State& state)
{
    tBareWorld bare;
    btCollisionWorld& world = bare.m_World;
    btBoxShape groundShape(btVector3(50, 50, 1));
    btCollisionObject ground;
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, -1)));
    world.addCollisionObject(&ground);
    // Bullet's capsule height leaves out the two caps, so this one is 1.0 + 2 * 0.25 = 1.5 m tall.
    // It never joins the world, so the sweeps meet the ground and not other walkers.
    btCapsuleShapeZ capsule(0.25f, 1.0f);
    std::vector<btVector3> feet;
    for (int i = 0; i < kControllers; ++i)
    {
        const MXVector3 p = WalkerStart(i);
        feet.emplace_back(p.x * 0.01f, p.y * 0.01f, 0.0f);
    }
    // From foot to capsule centre: half of the 1.5 m plus 1 mm, so the first sweep starts just
    // clear of the ground.
    const btVector3 lift(0, 0, 0.751f);
    auto ray = [&](const btVector3& from, const btVector3& to)
    {
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        world.rayTest(from, to, callback);
        return callback.hasHit();
    };
    // Returns where the capsule stops. The hit fraction starts at 1, so a sweep without a hit ends
    // at its target, and a hit at 0.4 ends 40 percent of the way there.
    auto sweep = [&](const btVector3& from, const btVector3& to)
    {
        btCollisionWorld::ClosestConvexResultCallback callback(from, to);
        world.convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), from),
                              btTransform(btQuaternion::getIdentity(), to), callback);
        return from.lerp(to, callback.m_closestHitFraction);
    };
    int frame = 0;
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        ++frame;
        const uint64_t before = MXBenchHeapAllocations();
        for (int i = 0; i < kControllers; ++i)
        {
            // 150 units per second become 2.5 units in a frame, or 0.025 m.
            const MXVector3 v = WalkerVelocity(i, frame) * (kFrame * 0.01f);
            const btVector3 step(v.x, v.y, v.z);
            btVector3& foot = feet[i];
            // The rays' answers steer nothing, so DoNotOptimize keeps them from being dropped. The
            // sweeps need no such guard, as their result is stored in foot and starts the next
            // frame.
            benchmark::DoNotOptimize(ray(foot + btVector3(0, 0, 2), foot + btVector3(0, 0, 2) + step));
            benchmark::DoNotOptimize(ray(foot + btVector3(0, 0, 0.5f), foot + btVector3(0.275f, 0, 0.5f)));
            benchmark::DoNotOptimize(ray(foot + btVector3(0, 0, 1), foot + btVector3(1, 0, 1)));
            btVector3 centre = foot + lift;
            centre = sweep(centre, centre + btVector3(0, 0, 0.25f));
            centre = sweep(centre, centre + step);
            // Goes down by the 0.25 m rise plus the length of the step, 0.275 m here, so it can
            // still reach ground that falls away by as much as the step is long.
            centre = sweep(centre, centre - btVector3(0, 0, 0.25f + step.length()));
            centre = sweep(centre, centre - btVector3(0, 0, 0.1f));
            centre = sweep(centre, centre - btVector3(0, 0, 0.1f));
            centre = sweep(centre, centre + btVector3(0, 0, 0.1f));
            foot = centre - lift;
        }
        allocations += MXBenchHeapAllocations() - before;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frame);
    // The ground was declared after the world and is destroyed before it, so the world must let go
    // of it here.
    world.removeCollisionObject(&ground);
}
BENCHMARK(BM_BareBullet200Controllers)->Unit(benchmark::kMillisecond);

// Half the shapes are zones standing in a row, half are movers sliding back and forth through them.
MXVector3 ShapePlace(int i, int frame)
{
    // Shapes 2k and 2k + 1 share a place, in rows of 50 places 300 units apart. Shape 205 gives
    // column 102 % 50 = 2 and row 2, so it slides about (600, 600).
    const float x = 300.0f * static_cast<float>(i / 2 % 50);
    const float y = 300.0f * static_cast<float>(i / 100);
    if (i % 2 == 0)
        return {x, y, 0.0f};
    // The mover swings up to 200 units from its own zone's centre, which brings it within 100 of a
    // neighbouring one, and a full cycle takes about 126 frames. Adding i staggers the movers, so
    // they do not all cross at once.
    return {x + 200.0f * std::sin(0.05f * static_cast<float>(frame) + static_cast<float>(i)), y, 0.0f};
}

class tEventCounter final : public MXActorReactionHandler
{
public:
    void HandleTrigger(void*, MXReflectedDataType*) override { ++m_uqEvents; }
    uint64_t m_uqEvents = 0;
};

void BM_TriggerShapes1000Moving(benchmark::State& state)
{
    std::unique_ptr<MXPhysicsProcessBullet> process = std::make_unique<MXPhysicsProcessBullet>();
    // Every reference made below points to this one tag, so it is declared before the actors and
    // outlives them.
    MXProjectData_ContactTag tag;
    tag.m_strName = "mover";
    tag.m_ulLocalIndex = 0;
    tEventCounter events;
    std::vector<std::unique_ptr<tActor>> actors;
    std::vector<MXActorComponent_TriggerShape*> shapes;
    for (int i = 0; i < kTriggerShapes; ++i)
    {
        auto actor = std::make_unique<tActor>(ShapePlace(i, 0));
        auto* triggers = new MXActorComponent_Trigger;
        auto* shape = new MXActorComponent_TriggerShape;
        actor->m_pActor->AddComponent(triggers);
        actor->m_pActor->AddComponent(shape);
        shape->m_pPositionComponent = actor->m_pObject3D;
        shape->m_pTriggerComponent = triggers;
        // Zones list the tag as relevant and movers carry it as a contact tag. The Bullet version
        // mirrors these roles by keeping only pairs of one even and one odd shape.
        auto* ref = new MXProjectData_ContactTagRef;
        ref->m_pTag = &tag;
        (i % 2 == 0 ? shape->m_apRelevantTags : shape->m_apContactTags).push_back(ref);
        triggers->Init(nullptr, nullptr, nullptr, &actor->m_Transform);
        shape->Init(nullptr, nullptr, nullptr, &actor->m_Transform);
        triggers->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(&events);
        shapes.push_back(shape);
        actors.push_back(std::move(actor));
    }
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        // Only the movers get new positions, written before the physics step; every shape, zones
        // included, is updated after it. All of this is timed.
        for (int i = 1; i < kTriggerShapes; i += 2)
            actors[i]->m_pObject3D->m_vPosition = ShapePlace(i, frame);
        process->UpdateWithDelta(kFrame);
        for (MXActorComponent_TriggerShape* shape : shapes)
            shape->Update(kFrame);
    }
    state.counters["events_per_s"] =
        benchmark::Counter(static_cast<double>(events.m_uqEvents), benchmark::Counter::kIsRate);
    state.counters["events_per_frame"] = static_cast<double>(events.m_uqEvents) / static_cast<double>(frame);
    // Every shape is shut down before the first actor is deleted. Teardown calls Shutdown on the
    // same components again, so it has to cope with a second call.
    for (MXActorComponent_TriggerShape* shape : shapes)
        shape->Shutdown();
    actors.clear();
}
BENCHMARK(BM_TriggerShapes1000Moving)->Unit(benchmark::kMillisecond);

// The same straight on Bullet: the shapes as boxes without contact response, moved, overlaps found by
// collision detection, and the touching pairs diffed against the last frame (enter and leave) with a stay
// per pair inside.
void BM_BareBullet1000MovingTriggers(benchmark::State& state)
{
    tBareWorld bare;
    btCollisionWorld& world = bare.m_World;
    btCollisionDispatcher& dispatcher = bare.m_Dispatcher;
    // Half extents of 0.5 m make a 1 m cube, so a mover touches a zone in its row while their
    // centres are at most 1 m apart.
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (int i = 0; i < kTriggerShapes; ++i)
    {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&box);
        object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                  btCollisionObject::CF_KINEMATIC_OBJECT);
        object->setUserIndex(i);
        const MXVector3 p = ShapePlace(i, 0) * 0.01f;
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        world.addCollisionObject(object.get());
        objects.push_back(std::move(object));
    }
    std::vector<std::pair<int, int>> last, current;
    uint64_t events = 0;
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int i = 1; i < kTriggerShapes; i += 2)
        {
            const MXVector3 p = ShapePlace(i, frame) * 0.01f;
            objects[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        }
        world.performDiscreteCollisionDetection();
        current.clear();
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m)
        {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            bool touching = false;
            // A manifold can outlast the contact and hold points at a positive distance, so only a
            // point at zero or below counts as touching.
            for (int c = 0; c < manifold->getNumContacts() && !touching; ++c)
                touching = manifold->getContactPoint(c).getDistance() <= 0.0f;
            if (!touching)
                continue;
            const int a = manifold->getBody0()->getUserIndex(), b = manifold->getBody1()->getUserIndex();
            // Zones (even) react to movers (odd).
            if ((a % 2) != (b % 2))
                current.emplace_back(std::min(a, b), std::max(a, b));
        }
        // The difference needs both lists sorted, and last is the sorted list of the frame before.
        // With last {(0,1),(2,3)} and current {(2,3),(4,5)} it yields (0,1) and (4,5), one leave
        // and one enter; two stays bring the total to 4. A new pair thus counts as enter and stay
        // in the same frame.
        std::sort(current.begin(), current.end());
        std::vector<std::pair<int, int>> changed;
        std::set_symmetric_difference(current.begin(), current.end(), last.begin(), last.end(),
                                      std::back_inserter(changed));
        events += changed.size() + current.size();
        last.swap(current);
    }
    state.counters["events_per_s"] =
        benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
    state.counters["events_per_frame"] = static_cast<double>(events) / static_cast<double>(frame);
    for (auto& object : objects)
        world.removeCollisionObject(object.get());
}
BENCHMARK(BM_BareBullet1000MovingTriggers)->Unit(benchmark::kMillisecond);
} // namespace
