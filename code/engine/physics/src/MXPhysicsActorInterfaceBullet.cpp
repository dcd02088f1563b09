/*
 * Turns descriptors into Bullet bodies, triggers, joints and character controllers, takes them
 * down again, and reports trigger overlaps as enter and leave events. An object is tagged with its
 * kind, group, owner and serial before it enters a world, and the queries and event code rely on
 * those tags. The engine speaks of an actor's origin while Bullet speaks of its centre of mass, so
 * actor transforms pass through a stored offset between the two. CollectTriggerPairs compares the
 * touching pairs with the previous set and buffers the differences; DispatchTriggerEvents later
 * hands them to the callbacks. Trigger removals requested during dispatch are queued by serial and
 * completed once it ends.
 */
#include "MXPhysicsActorInterfaceBullet.h"

#include "MXPhysicsCharacterControllerBullet.h"
#include "MXPhysicsDataBullet.h"
#include "MXPhysicsRagdollBullet.h"
#include "Physics/MXPhysicsProcessBullet.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <algorithm>
#include <cmath>

using namespace MXPhysicsBullet;

namespace
{
// The one material: friction 0.1 and restitution 0.5 for every pair. Bullet multiplies the two sides'
// values, so each side holds the root.
const float kFriction = std::sqrt(0.1f);
const float kRestitution = std::sqrt(0.5f);

// Bullet takes a box's margin out of its half extents, so a margin larger than the thinnest side
// would turn the core inside out. Half extents of 0.2 keep the full 0.04; a plate with a half
// thickness of 0.01 gets 0.005.
float BoxMargin(const btVector3& halfExtents)
{
    return std::min(0.04f, 0.5f * halfExtents[halfExtents.minAxis()]);
}

bool IsFinite(const MXVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Collects the owners of enabled triggers the probe overlaps, each once. The contact test hands over every
// point of one object before the next object, so a repeat is always the object just taken.
struct tTriggerOverlapCallback final : btCollisionWorld::ContactResultCallback
{
    // Owners are appended to the caller's vector and what it already holds stays, which is why the
    // hits are counted separately.
    explicit tTriggerOverlapCallback(std::vector<void*>& owners) : m_Owners(owners) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // The kind is tested before the cast, because the user pointer of another kind of object
        // points to another type.
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return GetKind(object) == OBJECT_TRIGGER && object->getUserPointer() &&
               static_cast<MXPhysicsTriggerBullet*>(object->getUserPointer())->IsEnabled();
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper* wrap1, int, int) override
    {
        // The narrow phase also reports points that are close but still apart. Zero or negative
        // distance counts as an overlap, so surfaces that just touch are included.
        if (point.getDistance() > 0.0f)
            return 0.0f;
        // The trigger can be on either side of the pair, and the probe may itself be a trigger.
        // Excluding the probe makes the choice fall on the other object.
        const btCollisionObject* object =
            GetKind(wrap1->getCollisionObject()) == OBJECT_TRIGGER && wrap1->getCollisionObject() != m_pProbe
                ? wrap1->getCollisionObject()
                : wrap0->getCollisionObject();
        if (object == m_pProbe || GetKind(object) != OBJECT_TRIGGER || object == m_pLast)
            return 0.0f;
        m_pLast = object;
        m_Owners.push_back(
            static_cast<MXPhysicsTriggerBullet*>(object->getUserPointer())->m_Descriptor.m_pOwner);
        ++m_ulCount;
        return 0.0f;
    }
    std::vector<void*>& m_Owners;
    // Set by the caller before the test; without it a probe that is a trigger could be taken for
    // its own hit.
    const btCollisionObject* m_pProbe = nullptr;
    const btCollisionObject* m_pLast = nullptr;
    uint32_t m_ulCount = 0;
};

// Hands each contact point of one probe pair to the result callback (the callback reads only the
// distance and the two objects).
struct tProbeResult final : btManifoldResult
{
    tProbeResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                 btCollisionWorld::ContactResultCallback& callback)
        : btManifoldResult(a, b), m_Callback(callback)
    {
    }
    // Depth is Bullet's signed distance, negative when the shapes penetrate. It becomes the
    // point's distance, which the overlap callback compares with zero.
    void addContactPoint(const btVector3& normalOnBInWorld, const btVector3& pointInWorld,
                         btScalar depth) override
    {
        btManifoldPoint point(btVector3(0, 0, 0), btVector3(0, 0, 0), normalOnBInWorld, depth);
        point.m_positionWorldOnB = pointInWorld;
        point.m_positionWorldOnA = pointInWorld + normalOnBInWorld * depth;
        m_Callback.addSingleResult(point, m_body0Wrap, m_partId0, m_index0, m_body1Wrap, m_partId1, m_index1);
    }
    btCollisionWorld::ContactResultCallback& m_Callback;
};

// The narrow phase of the probe against each broadphase leaf its box touches, as a contact test does.
struct tProbeCollider final : btDbvt::ICollide
{
    tProbeCollider(btCollisionObject& probe, btCollisionWorld& world,
                   btCollisionWorld::ContactResultCallback& callback)
        : m_Probe(probe), m_World(world), m_Callback(callback)
    {
    }
    // Runs for each leaf the tree walk finds. Boxes that overlap do not prove that the shapes do,
    // so an exact algorithm is run for the pair and its points go to the callback.
    void Process(const btDbvtNode* leaf) override
    {
        auto* proxy = static_cast<btBroadphaseProxy*>(leaf->data);
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // Filtering comes before an algorithm is allocated, so rejected objects cost next to
        // nothing.
        if (object == &m_Probe || !m_Callback.needsCollision(object->getBroadphaseHandle()))
            return;
        // The indices of -1 stand for the whole object, not a part or triangle of it.
        btCollisionObjectWrapper probeWrap(nullptr, m_Probe.getCollisionShape(), &m_Probe,
                                           m_Probe.getWorldTransform(), -1, -1);
        btCollisionObjectWrapper objectWrap(nullptr, object->getCollisionShape(), object,
                                            object->getWorldTransform(), -1, -1);
        btDispatcher* dispatcher = m_World.getDispatcher();
        // The closest-point kind of algorithm works without a persistent manifold, hence the null
        // argument; the test leaves no contacts behind in the world.
        btCollisionAlgorithm* algorithm =
            dispatcher->findAlgorithm(&probeWrap, &objectWrap, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        if (!algorithm)
            return;
        tProbeResult result(&probeWrap, &objectWrap, m_Callback);
        algorithm->processCollision(&probeWrap, &objectWrap, m_World.getDispatchInfo(), &result);
        // The algorithm was constructed in memory that belongs to the dispatcher. It is destroyed
        // by hand and its memory given back there; a plain delete would hand it to the wrong
        // allocator.
        algorithm->~btCollisionAlgorithm();
        dispatcher->freeCollisionAlgorithm(algorithm);
    }
    btCollisionObject& m_Probe;
    btCollisionWorld& m_World;
    btCollisionWorld::ContactResultCallback& m_Callback;
};
} // namespace

// Groups are used as bit positions in 32-bit masks, so 0 to 31 is the whole usable range.
void MXPhysicsBullet::SetGroup(btCollisionObject* object, int32_t group)
{
    if (group < 0 || group > 31)
        MXFatal("Invalid Physics filter Data. word0 must be a tPhysicsGroup between 0 and 31");
    object->setUserIndex(group);
}

// Fixes where each tag lives: the group in the user index, the kind in the second index and the
// owner in the user pointer. The third index is left for the serial, which the creators set
// themselves.
void MXPhysicsBullet::Tag(btCollisionObject* object, tObjectKind kind, int32_t group, void* userPointer)
{
    SetGroup(object, group);
    object->setUserIndex2(kind);
    object->setUserPointer(userPointer);
}

// Finds the probe's neighbours through whichever broadphase the world has: the trigger broadphase,
// Bullet's dynamic tree, or the world's own contact test for others. The probe need not be part of
// the world.
void MXPhysicsBullet::ContactTest(btCollisionWorld& world, btCollisionObject& probe,
                                  btCollisionWorld::ContactResultCallback& callback)
{
    auto* triggers = dynamic_cast<MXPhysicsTriggerBroadphaseBullet*>(world.getBroadphase());
    auto* broadphase = dynamic_cast<btDbvtBroadphase*>(world.getBroadphase());
    if (!triggers && !broadphase)
    {
        world.contactTest(&probe, callback);
        return;
    }
    btVector3 aabbMin;
    btVector3 aabbMax;
    // The bounds are computed from the shape because a temporary probe has no broadphase entry to
    // read them from.
    probe.getCollisionShape()->getAabb(probe.getWorldTransform(), aabbMin, aabbMax);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
    tProbeCollider collider(probe, world, callback);
    if (triggers)
    {
        triggers->CollideVolume(bounds, collider);
        return;
    }
    // The navigation batch asks about a hundred of these per frame.
    thread_local btNodeStack stack;
    // This broadphase keeps its objects in two trees, either of which may be empty.
    for (btDbvt& set : broadphase->m_sets)
        if (set.m_root)
            set.collideTVNoStackAlloc(set.m_root, bounds, stack, collider);
}

// --- Rigid actors -------------------------------------------------------------------------------------

MXPhysicsActorBullet::MXPhysicsActorBullet(const MXPhysicsActorDescriptor& descriptor, btRigidBody* body,
                                           MXPhysicsSceneBullet& scene, bool rigidDynamic, float mass,
                                           const btVector3& inertia, const btTransform& centreOfMass)
    : m_Descriptor(descriptor), m_pBody(body), m_Scene(scene), m_bRigidDynamic(rigidDynamic), m_fMass(mass),
      m_vInertia(inertia), m_CentreOfMass(centreOfMass), m_ActorFromBody(centreOfMass.inverse())
{
    if (!body)
        MXFatal("No NxActor object specified");
}

MXPhysicsActorBullet::~MXPhysicsActorBullet() = default;

void MXPhysicsActorBullet::GetPhysicsTransform(MXVector3& position, MXQuaternion& rotation) const
{
    // Takes the centre-of-mass offset back out. With the centre 0.5 above the actor's origin and
    // no rotation, a body at z = 2.5 yields 2.0, which is 200 in engine units.
    const btTransform transform = m_pBody->getWorldTransform() * m_ActorFromBody;
    position = FromBulletPoint(transform.getOrigin());
    rotation = FromBullet(transform.getRotation());
}

// There are two ways to move an actor: a kinematic target, which Bullet turns into a velocity, and
// a teleport, which carries none. Small teleports are ignored.
void MXPhysicsActorBullet::SetPhysicsTransform(const MXVector3& position, const MXQuaternion& rotation,
                                               bool kinematicTarget)
{
    // Kept as a lambda because the teleport path returns before it when the change is too small to
    // matter.
    auto check = [&]
    {
        // The rotation must have a length within 0.01 of 1. The negated comparison further down
        // also rejects a length that is not a number.
        const float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y +
                                       rotation.z * rotation.z + rotation.w * rotation.w);
        if (!IsFinite(position) || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) ||
            !std::isfinite(rotation.z) || !std::isfinite(rotation.w) || !(std::fabs(length - 1.0f) < 0.01f))
            MXFatal("Insane physics transform found...");
    };
    // Bullet wants the centre of mass, so the offset is applied behind the requested actor
    // transform.
    const btTransform target = ToBulletTransform(position, rotation) * m_CentreOfMass;
    if (kinematicTarget && m_bRigidDynamic)
    {
        check();
        // Bullet derives the kinematic body's velocity from this move in the next step.
        m_pBody->setWorldTransform(target);
    }
    else
    {
        MXVector3 currentPosition;
        MXQuaternion current;
        GetPhysicsTransform(currentPosition, current);
        // Three position differences in engine units and four quaternion differences. The same
        // rotation written with all signs flipped counts as a change and merely sets the body
        // again.
        const float deltas[7] = {position.x - currentPosition.x, position.y - currentPosition.y,
                                 position.z - currentPosition.z, rotation.x - current.x,
                                 rotation.y - current.y,         rotation.z - current.z,
                                 rotation.w - current.w};
        // The comparison is with the body's present place, so small requests cannot add up unseen:
        // from 0, a request for 0.03 is ignored and the next one for 0.06 is carried out. A value
        // that is not a number fails the comparison and goes on to the check.
        if (std::all_of(std::begin(deltas), std::end(deltas), [](float d) { return std::fabs(d) <= 0.05f; }))
            return;
        check();
        m_pBody->setWorldTransform(target);
        // Bullet derives a kinematic body's velocity from the difference between these two
        // transforms. Setting both makes the jump a teleport; the kinematic path above leaves this
        // one alone on purpose.
        m_pBody->setInterpolationWorldTransform(target);
        // A sleeping body would otherwise stay asleep at its new place, even in mid-air.
        if (m_bRigidDynamic)
            m_pBody->activate(true);
    }
    // Queries in the same frame see the new place.
    m_Scene.GetWorld().updateSingleAabb(m_pBody.get());
}

void MXPhysicsActorBullet::SetLinearVelocity(const MXVector3& velocity)
{
    if (!m_bRigidDynamic)
        return;
    m_pBody->setLinearVelocity(ToBulletPoint(velocity));
    // Bullet does not simulate a sleeping body, so a velocity set without waking it would have no
    // effect yet.
    m_pBody->activate(true);
}

void MXPhysicsActorBullet::SetAngularVelocity(const MXVector3& velocity)
{
    if (!m_bRigidDynamic)
        return;
    // Radians per second contain no length, so this is converted without the scale that linear
    // velocities get.
    m_pBody->setAngularVelocity(ToBulletVector(velocity));
    m_pBody->activate(true);
}

void MXPhysicsActorBullet::GetLinearVelocity(MXVector3& velocity) const
{
    // Actors created static report zero.
    velocity = m_bRigidDynamic ? FromBulletPoint(m_pBody->getLinearVelocity()) : MXVector3();
}

// Switches an actor between kinematic and dynamic while it is in the world. Static is decided at
// creation: an actor made static stays so, and a later request for static is recorded in the
// descriptor while the body is left as it is.
void MXPhysicsActorBullet::SetMovementType(int32_t movementType)
{
    if (movementType == m_Descriptor.m_iMovementType)
        return;
    m_Descriptor.m_iMovementType = movementType;
    if (movementType == MXPhysicsActorDescriptor::MOVEMENT_STATIC)
    {
        MXWarning("Changing a PhysX actor's movement type to static is not recommended/possible!");
        return;
    }
    if (!m_bRigidDynamic || (movementType != MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC &&
                             movementType != MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC))
        return;
    const bool kinematic = movementType == MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC;
    // Nothing to do when the body is already in the wanted state; this spares it the removal and
    // loses no contacts.
    if (kinematic == m_pBody->isKinematicObject())
        return;
    // Bullet sorts bodies by kind when they are added: re-add with the new mass and flags.
    btDiscreteDynamicsWorld& world = m_Scene.GetWorld();
    world.removeRigidBody(m_pBody.get());
    if (kinematic)
    {
        // With no mass nothing can push the body; it moves by the transforms it is given.
        m_pBody->setMassProps(0.0f, btVector3(0, 0, 0));
        m_pBody->setCollisionFlags(m_pBody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // A kinematic body must not fall asleep, or a new target would go unnoticed.
        m_pBody->setActivationState(DISABLE_DEACTIVATION);
        // Speed left over from the dynamic phase would otherwise still act on whatever the body
        // touches.
        m_pBody->setLinearVelocity(btVector3(0, 0, 0));
        m_pBody->setAngularVelocity(btVector3(0, 0, 0));
    }
    else
    {
        m_pBody->setCollisionFlags(m_pBody->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // The values worked out at creation. CreateBody computes them for kinematic actors as
        // well, so an actor that began kinematic can become dynamic here.
        m_pBody->setMassProps(m_fMass, m_vInertia);
        // Setting the mass changes the inertia in the body's own frame; the world-space tensor has
        // to be refreshed to match its rotation.
        m_pBody->updateInertiaTensor();
        // Needs to be forced: Bullet's ordinary setter does not leave the state that disables
        // deactivation.
        m_pBody->forceActivationState(ACTIVE_TAG);
    }
    world.addRigidBody(m_pBody.get());
}

void MXPhysicsActorBullet::AddImpulse(const MXVector3& impulse)
{
    if (!m_bRigidDynamic)
        return;
    // An impulse is mass times velocity. The mass stays in engine terms, so the length part alone
    // is scaled. Acting at the centre of mass, it adds no spin.
    m_pBody->applyCentralImpulse(ToBulletPoint(impulse));
    m_pBody->activate(true);
}

// Takes an impulse already in Bullet units and applies it at the actor's origin. The lever arm is
// the origin seen from the centre of mass, turned into world space, so a body whose centre lies
// elsewhere also starts to spin.
void MXPhysicsActorBullet::ApplyImpulseAtOrigin(const btVector3& impulse)
{
    m_pBody->applyImpulse(impulse, m_pBody->getWorldTransform().getBasis() * m_ActorFromBody.getOrigin());
    m_pBody->activate(true);
}

void MXPhysicsActorBullet::SetCollisionGroup(int32_t group)
{
    // The index has to change first, so that the refiltering that follows sees the new group.
    SetGroup(m_pBody.get(), group);
    m_Scene.RefilterObject(m_pBody.get());
}

void MXPhysicsActorBullet::GetAabbInfos()
{
    MXFatal("Not yet implemented for Nx");
}

void MXPhysicsActorBullet::SetCollisionFilterInfoEx()
{
    MXFatal("Not yet implemented for Nx");
}

void MXPhysicsActorBullet::UpdateTransformListener(const MXVector3& position, const MXQuaternion& rotation)
{
    // The listener is optional; without one the rotation matrix is not worked out.
    if (!m_Descriptor.m_pTransformListener)
        return;
    MXMatrix3x3 matrix;
    rotation.GetMatrix3x3(matrix);
    m_Descriptor.m_pTransformListener->SetPosition(position);
    m_Descriptor.m_pTransformListener->SetRotation(matrix);
}

// --- Triggers -----------------------------------------------------------------------------------------

MXPhysicsTriggerBullet::MXPhysicsTriggerBullet(const MXPhysicsTriggerDescriptor& descriptor,
                                               MXPhysicsActorInterfaceBullet& owner,
                                               MXPhysicsSceneBullet& scene)
    : m_Descriptor(descriptor), m_bHearsAll(descriptor.m_aulHeardTags.empty()), m_Owner(owner), m_Scene(scene)
{
    // The tags become bit masks, so testing two triggers against each other takes a single AND. An
    // empty heard list means hearing everything, and this is kept in its own flag because an empty
    // mask would say the opposite.
    for (uint32_t tag : descriptor.m_aulHeardTags)
        m_uqHeard |= TagBit(tag);
    for (uint32_t tag : descriptor.m_aulContactTags)
        m_uqCarried |= TagBit(tag);
}

MXPhysicsTriggerBullet::~MXPhysicsTriggerBullet() = default;

// Places the trigger directly. It has no centre-of-mass offset and, unlike for actors, no change
// is too small to be applied.
void MXPhysicsTriggerBullet::SetTransform(const MXVector3& position, const MXQuaternion& rotation)
{
    if (!IsFinite(position) || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) ||
        !std::isfinite(rotation.z) || !std::isfinite(rotation.w))
        MXFatal("Insane physics transform found...");
    m_Object.setWorldTransform(ToBulletTransform(position, rotation));
    // Refreshes the broadphase box at once, so overlap queries made before the next step already
    // find the trigger at its new place.
    m_Scene.GetTriggerWorld().updateSingleAabb(&m_Object);
}

void MXPhysicsTriggerBullet::AddCarriedTag(uint32_t contactTag)
{
    // A tag already carried would change no pair, so the refiltering is skipped.
    if (m_uqCarried & TagBit(contactTag))
        return;
    m_uqCarried |= TagBit(contactTag);
    // Its pairs are made afresh: those that hear the new tag join them. Pairs still touching go on without
    // a new event.
    m_Scene.RefilterTrigger(&m_Object);
}

void MXPhysicsTriggerBullet::SetTriggerEnabled(bool enabled)
{
    // The object stays in its world; the queries and CollectTriggerPairs just pass over it.
    // Disabling a trigger that touches another therefore yields a leave event at the next
    // collection, and enabling it again yields an enter.
    m_bEnabled = enabled;
}

// Replaces the hull of a trigger that was created with one. The new mesh is cooked before anything
// is changed, so a failure leaves shape, points and pairs as they were.
void MXPhysicsTriggerBullet::UpdateShape(const std::vector<MXVector3>& points)
{
    if (!m_bConvex)
    {
        MXWarning("Cannot set convex hull on trigger shape that was not created as a convex hull");
        return;
    }
    MXRefPtr<MXPhysicsCookedMesh> mesh = m_Owner.GetData().CookConvexMeshFromPoints(points);
    if (!mesh)
    {
        // The old hull stays: a trigger is never left without a shape.
        MXWarning("The new hull of a trigger could not be cooked; the trigger keeps its shape");
        return;
    }
    m_Descriptor.m_avHullPoints = points;
    std::unique_ptr<btCollisionShape> owned;
    btCollisionShape* shape = mesh->CreateScaledShape(MXVector3(1.0f, 1.0f, 1.0f), owned);
    // The object must point to the new shape before the two assignments below let go of the old
    // shape and mesh, or it would refer to freed memory for a moment.
    m_Object.setCollisionShape(shape);
    // May become null: at this scale the mesh can hand out its own shape instead of a separate
    // instance. The mesh reference is then what keeps the shape alive.
    m_pShape = std::move(owned);
    m_pMesh = std::move(mesh);
    m_Scene.RefilterTrigger(&m_Object);
    // The new hull may be larger or smaller than the old one, so the broadphase box is renewed.
    m_Scene.GetTriggerWorld().updateSingleAabb(&m_Object);
}

// --- Joints -------------------------------------------------------------------------------------------

MXPhysicsJointBullet::MXPhysicsJointBullet(std::unique_ptr<btTypedConstraint> constraint,
                                           const MXPhysicsJointDescriptor& descriptor, btDynamicsWorld& world)
    : m_pConstraint(std::move(constraint)), m_Descriptor(descriptor), m_World(world)
{
    // A joint may be made without a constraint. It then exists for its holder but links nothing.
    if (m_pConstraint)
    {
        m_pConstraint->setUserConstraintPtr(this);
        // The flag turns off collisions between the two linked bodies.
        m_World.addConstraint(m_pConstraint.get(), true);
    }
}

MXPhysicsJointBullet::~MXPhysicsJointBullet()
{
    ReleaseConstraint();
}

void MXPhysicsJointBullet::SetDriveOrientation()
{
    if (!m_pConstraint)
        MXFatal("No Joint!");
}

void MXPhysicsJointBullet::SetActors(MXPhysicsActor* a, MXPhysicsActor* b)
{
    // Records the actors in the descriptor; a constraint that already exists keeps linking the
    // bodies it was built with.
    m_Descriptor.m_apActors[0] = a;
    m_Descriptor.m_apActors[1] = b;
}

// Can be called repeatedly: RemoveJoint calls it, and the destructor calls it again and finds
// nothing left to do.
void MXPhysicsJointBullet::ReleaseConstraint()
{
    if (!m_pConstraint)
        return;
    // The world holds a plain pointer to the constraint, so it has to forget it before the
    // constraint is destroyed.
    m_World.removeConstraint(m_pConstraint.get());
    m_pConstraint.reset();
}

// --- The interface ------------------------------------------------------------------------------------

MXPhysicsActorInterfaceBullet::MXPhysicsActorInterfaceBullet(MXPhysicsProcessBullet& process,
                                                             MXPhysicsDataBullet& data)
    : m_Process(process), m_Data(data)
{
}

MXPhysicsActorInterfaceBullet::~MXPhysicsActorInterfaceBullet()
{
    // Triggers are ours until removed; owners that outlive physics (a world torn down after it) find no
    // interface to remove them through. The scenes still exist here.
    const std::set<MXPhysicsActorRagdollBullet*> ragdolls = m_Ragdolls;
    // The loop runs over a copy of the set, so a ragdoll that leaves the set while being detached
    // does not disturb it.
    for (MXPhysicsActorRagdollBullet* ragdoll : ragdolls)
        ragdoll->Detach();
    for (const auto& [serial, trigger] : m_Triggers)
    {
        // The object leaves its world before its owner is deleted. No leave events are sent here,
        // as nobody is left to dispatch them.
        trigger->GetScene().GetTriggerWorld().removeCollisionObject(trigger->GetObject());
        delete trigger;
    }
    m_Triggers.clear();
    // Controllers are detached and not deleted, because they are reference counted and their
    // holders still have to release them.
    for (MXPhysicsCharacterControllerBullet* controller : m_Controllers)
        controller->Detach();
    m_Controllers.clear();
}

// Builds body and actor in stages: one part per usable shape, then the total volume, the centre of
// mass and the inertia, then one shape placed about that centre. The body is not yet in a world;
// the caller tags and adds it.
btRigidBody* MXPhysicsActorInterfaceBullet::CreateBody(const MXPhysicsActorDescriptor& descriptor,
                                                       MXPhysicsSceneBullet& scene,
                                                       std::unique_ptr<MXPhysicsActorBullet>& actor)
{
    const int32_t type = descriptor.m_iMovementType;
    if (type < MXPhysicsActorDescriptor::MOVEMENT_STATIC || type > MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC)
        MXFatal("Invalid actor movement type specified!");
    if (!IsFinite(descriptor.m_vPosition) || !std::isfinite(descriptor.m_qRotation.x) ||
        !std::isfinite(descriptor.m_qRotation.y) || !std::isfinite(descriptor.m_qRotation.z) ||
        !std::isfinite(descriptor.m_qRotation.w))
        MXFatal("Insane physics transform found...");
    const bool dynamic = type == MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC;

    // What one shape contributes to the body. The shape pointer does not own: either the list of
    // owned shapes or a reference to the cooked mesh keeps the shape alive.
    struct tPart
    {
        btCollisionShape* m_pShape;
        btTransform m_Local;
        float m_fVolume;                            // cubic centimetres; 0 for shapes that carry no mass
        btVector3 m_vCentroid = btVector3(0, 0, 0); // in the shape's frame, Bullet units
    };
    std::vector<tPart> parts;
    std::vector<std::unique_ptr<btCollisionShape>> owned;
    // Cooked meshes are shared between actors; the references collected here move into the actor
    // and keep the mesh data from being freed under it.
    std::vector<MXRefPtr<MXPhysicsCookedMesh>> meshes;
    for (const MXRefPtr<MXPhysicsShape>& shapePointer : descriptor.m_apShapes)
    {
        const MXPhysicsShape* shape = shapePointer.get();
        if (!shape)
            MXFatal("No Shape provided");
        const btTransform local(ToBullet(shape->m_qLocalRotation), ToBulletPoint(shape->m_vLocalPosition));
        switch (shape->m_iKind)
        {
        case MXPhysicsShape::KIND_PLANE:
            // An infinite plane has neither a volume nor a centre, so there is nothing to simulate
            // it with.
            if (dynamic)
            {
                MXWarning("A plane cannot be part of a dynamic body; the shape is skipped");
                break;
            }
            // The plane faces along the x axis and passes through the shape's origin; the local
            // transform turns and moves it into place.
            owned.push_back(std::make_unique<btStaticPlaneShape>(btVector3(1, 0, 0), 0.0f));
            parts.push_back({owned.back().get(), local, 0.0f});
            break;
        case MXPhysicsShape::KIND_BOX:
        {
            const MXVector3& h = static_cast<const MXPhysicsShapeBox*>(shape)->m_vHalfExtents;
            // Written as a negated test so that values that are not numbers are rejected too; the
            // finiteness check adds infinity. The remaining shapes are still built.
            if (!(h.x > 0.0f && h.y > 0.0f && h.z > 0.0f) || !IsFinite(h))
            {
                MXWarning("A box with half extents (%f, %f, %f) is skipped", h.x, h.y, h.z);
                break;
            }
            auto box = std::make_unique<btBoxShape>(ToBulletPoint(h));
            box->setMargin(BoxMargin(ToBulletPoint(h)));
            // Volume in cubic engine units: half extents of 20 on each side give 8 x 20 x 20 x 20
            // = 64000. The pointer is taken before the box is moved into the owned list.
            parts.push_back({box.get(), local, 8.0f * h.x * h.y * h.z});
            owned.push_back(std::move(box));
            break;
        }
        case MXPhysicsShape::KIND_MESH:
        {
            const auto* meshShape = static_cast<const MXPhysicsShapeMesh*>(shape);
            if (!meshShape->m_bConvex && dynamic)
            {
                // Neither engine simulates a moving triangle mesh.
                MXWarning("A triangle mesh cannot be part of a dynamic body; the shape is skipped");
                break;
            }
            MXPhysicsCookedMesh* mesh =
                meshShape->m_bConvex
                    ? m_Data.GetCookedConvexMesh(meshShape->m_pMesh, meshShape->m_uqSubMeshMask)
                    : m_Data.GetCookedTriangleMesh(meshShape->m_pMesh, meshShape->m_uqSubMeshMask);
            // A mesh that is unavailable drops out, and the actor is built from its other shapes.
            if (!mesh)
                break;
            std::unique_ptr<btCollisionShape> instance;
            btCollisionShape* collision = mesh->CreateScaledShape(shape->m_vScale, instance);
            const MXVector3& s = shape->m_vScale;
            // The volume grows by the product of the scales, and the absolute value keeps it
            // positive for mirrored meshes: (2, 1, -1) doubles it. The centroid scales along each
            // axis separately, sign included.
            parts.push_back({collision, local, mesh->GetVolume() * std::fabs(s.x * s.y * s.z),
                             mesh->GetCentroid() * ToBulletVector(s)});
            // An instance exists when the scale needed a shape of its own; otherwise the shape
            // belongs to the mesh and must not be taken over here.
            if (instance)
                owned.push_back(std::move(instance));
            meshes.emplace_back(mesh);
            break;
        }
        default:
            break;
        }
    }

    float volume = 0.0f;
    for (const tPart& part : parts)
        volume += part.m_fVolume;
    // Without any volume, as with planes alone, a mass of 1 stands in, because Bullet reads a mass
    // of zero as immovable.
    const float mass = volume > 0.0f ? volume : 1.0f;

    // Mass and inertia come from the shapes at density 1, as a compound's principal-axis transform
    // does it, but about each part's own centroid (a hull need not be centred on its origin).
    btTransform centreOfMass = btTransform::getIdentity();
    btVector3 inertia(1, 1, 1);
    // Kinematic actors go through this too, although Bullet gets zero mass for them, so that
    // SetMovementType can make them dynamic later.
    if (volume > 0.0f && type != MXPhysicsActorDescriptor::MOVEMENT_STATIC)
    {
        // The mean of the centroids weighted by volume: a part of volume 1 at 0 and one of volume
        // 3 at 0.4 have their centre at 0.3.
        btVector3 centre(0, 0, 0);
        for (const tPart& part : parts)
            centre += (part.m_Local * part.m_vCentroid) * (part.m_fVolume / volume);
        btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (const tPart& part : parts)
        {
            // A part without volume has no mass to add.
            if (part.m_fVolume <= 0.0f)
                continue;
            btVector3 own;
            // At density 1 the volume is the mass. The result is the inertia along the part's own
            // axes.
            part.m_pShape->calculateLocalInertia(part.m_fVolume, own);
            const btMatrix3x3& basis = part.m_Local.getBasis();
            // Turns the part's diagonal inertia into the actor's axes: rotation times diagonal
            // times transposed rotation.
            tensor += basis.scaled(own) * basis.transpose();
            // Parallel axes: m (|d|^2 E - d d^T).
            const btVector3 d = part.m_Local * part.m_vCentroid - centre;
            // For a part of mass 3 that lies 2 along z from the centre, |d|^2 is 4 and the matrix
            // becomes diag(4, 4, 0). After scaling it adds 12 about x and y and nothing about z.
            const btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                                    d.dot(d) - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                                    d.dot(d) - d.z() * d.z());
            tensor += shift.scaled(btVector3(part.m_fVolume, part.m_fVolume, part.m_fVolume));
        }
        btMatrix3x3 axes;
        // Bullet stores inertia as three numbers along the body's axes, so the body frame has to
        // be turned until the tensor is diagonal. That rotation comes back in axes; the work stops
        // at the given threshold or after 20 rounds.
        tensor.diagonalize(axes, btScalar(0.00001), 20);
        inertia.setValue(tensor[0][0], tensor[1][1], tensor[2][2]);
        centreOfMass = btTransform(axes, centre);
    }

    btCollisionShape* bodyShape;
    // A single part that already sits at the centre of mass can serve as the body's shape
    // directly, which saves the compound around it in every collision test. The comparison is
    // exact, so the least offset leads to the compound.
    if (parts.size() == 1 && parts[0].m_Local == btTransform::getIdentity() &&
        centreOfMass == btTransform::getIdentity())
        bodyShape = parts[0].m_pShape;
    else
    {
        // Bullet's body frame is the centre of mass: the parts are placed relative to it.
        const btTransform fromActor = centreOfMass.inverse();
        // The false leaves out the compound's internal tree, so its children are tested one after
        // another.
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
        for (const tPart& part : parts)
            compound->addChildShape(fromActor * part.m_Local, part.m_pShape);
        bodyShape = compound.get();
        // The compound refers to its children by plain pointers, so compound and children travel
        // together into the actor.
        owned.push_back(std::move(compound));
    }

    // Static and kinematic bodies get zero mass here, while the actor below keeps the computed
    // values.
    btRigidBody::btRigidBodyConstructionInfo info(dynamic ? mass : 0.0f, nullptr, bodyShape,
                                                  dynamic ? inertia : btVector3(0, 0, 0));
    // The descriptor places the actor's origin, but the body has to start at its centre of mass.
    info.m_startWorldTransform =
        ToBulletTransform(descriptor.m_vPosition, descriptor.m_qRotation) * centreOfMass;
    info.m_friction = kFriction;
    info.m_restitution = kRestitution;
    auto* body = new btRigidBody(info);
    if (type == MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC)
    {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setActivationState(DISABLE_DEACTIVATION);
    }
    // From here on the actor owns the body.
    actor = std::make_unique<MXPhysicsActorBullet>(descriptor, body, scene,
                                                   type != MXPhysicsActorDescriptor::MOVEMENT_STATIC, mass,
                                                   inertia, centreOfMass);
    actor->m_apOwnedShapes = std::move(owned);
    actor->m_apMeshes = std::move(meshes);
    if (parts.empty())
    {
        // A body without shapes still exists for its owner, but collides with nothing.
        actor->m_apOwnedShapes.push_back(std::make_unique<btEmptyShape>());
        // Replaces the childless compound that was set at construction.
        body->setCollisionShape(actor->m_apOwnedShapes.back().get());
    }
    return body;
}

MXPhysicsActor* MXPhysicsActorInterfaceBullet::CreateActor(const MXPhysicsActorDescriptor& descriptor)
{
    MXPhysicsSceneBullet& scene = *m_Process.GetScene(descriptor.m_ulSceneId);
    if (descriptor.m_iKind != 1 && descriptor.m_iKind != 2)
        MXFatal("Invalid actor type %i was specified", descriptor.m_iKind);
    std::unique_ptr<MXPhysicsActorBullet> actor;
    btRigidBody* body = CreateBody(descriptor, scene, actor);
    // Tags and serial are set before the body enters the world, so nothing that meets it there
    // finds it unmarked.
    Tag(body, OBJECT_ACTOR, descriptor.m_iGroup, actor.get());
    body->setUserIndex3(static_cast<int>(NewSerial()));
    scene.GetWorld().addRigidBody(body);
    actor->SetUserPointer(actor.get());
    MXPhysicsActorBullet* result = actor.release();
    // This is the caller's reference. RemoveActor insists on a count of exactly 1 and gives it
    // back.
    result->AddRef();
    return result;
}

void MXPhysicsActorInterfaceBullet::CreateJoint()
{
    MXFatal("CreateJoint not implemented");
}

void MXPhysicsActorInterfaceBullet::CreatePhantom()
{
    MXFatal("CreatePhantom not implemented");
}

void MXPhysicsActorInterfaceBullet::RemovePhantom()
{
    MXFatal("RemovePhantom not implemented");
}

void MXPhysicsActorInterfaceBullet::CalcFilterInfo()
{
    MXFatal("CalcFilterInfo not implemented");
}

void MXPhysicsActorInterfaceBullet::RemoveActor(MXPhysicsActor* actorInterface)
{
    if (!actorInterface)
        MXFatal("Tried to remove actor, but no actor was specified");
    // Anyone still holding a reference would be left with an actor whose body has gone from the
    // world.
    if (actorInterface->GetRefCount() != 1)
        MXFatal("Tried to remove physics actor, but actor still had %i references!",
                actorInterface->GetRefCount());
    auto* actor = static_cast<MXPhysicsActorBullet*>(actorInterface);
    btRigidBody* body = actor->GetBody();
    if (!body)
        MXFatal("Tried to remove actor, but no NxActor was present!");
    // From now on whoever comes across the body finds no actor behind it.
    body->setUserPointer(nullptr);
    // A controller standing on this actor remembers it as its ground and would keep a pointer to a
    // deleted object.
    for (MXPhysicsCharacterControllerBullet* controller : m_Controllers)
        controller->ForgetGround(actor);
    btDiscreteDynamicsWorld& world = actor->GetScene().GetWorld();
    // What rested on the body must not hang in the air once it is gone.
    actor->GetScene().WakeTouching(body);
    // The bodies it touches are woken first, while the body and its contacts are still in the
    // world. The release comes last, because the body must be out of the world before the actor
    // that owns it goes.
    world.removeRigidBody(body);
    actor->Release();
}

MXPhysicsCharacterController* MXPhysicsActorInterfaceBullet::CreateCharacterController(
    const MXPhysicsCharacterControllerDescriptor& descriptor)
{
    const MXPhysicsCharacterControllerDescriptor& d = descriptor;
    const float height = 2.0f * d.m_fHalfHeight;
    // All values must be finite, and the step may not exceed the capsule's full height: a half
    // height of 50 and a radius of 25 allow steps up to 100 + 50 = 150.
    const bool valid = std::isfinite(d.m_fRadius) && d.m_fRadius > 0.0f && std::isfinite(height) &&
                       height > 0.0f && std::isfinite(d.m_fStepOffset) && d.m_fStepOffset >= 0.0f &&
                       d.m_fStepOffset <= height + 2.0f * d.m_fRadius && std::isfinite(d.m_fContactOffset) &&
                       d.m_fContactOffset > 0.0f && std::isfinite(d.m_fSlopeLimit) &&
                       d.m_fSlopeLimit >= 0.0f && d.m_fSlopeLimit < 90.0f && IsFinite(d.m_vPosition);
    if (!valid)
    {
        MXWarning(
            "Failed to create character controller - have a programmer check the 'desc.isValid()' call");
        // Bad values are not fatal here, so callers have to be ready for null.
        return nullptr;
    }
    // The low 16 bits are the group; they must name one of the 32.
    const int32_t group = d.m_iGroup & 0xFFFF;
    MXPhysicsSceneBullet& scene = *m_Process.GetScene(d.m_ulSceneId);
    auto* controller = new MXPhysicsCharacterControllerBullet(d, scene, group, NewSerial(), this);
    // The caller's reference, which RemoveCharacterController expects to be the last one.
    controller->AddRef();
    // Lets RemoveActor and the destructor reach every controller that still exists.
    m_Controllers.insert(controller);
    return controller;
}

void MXPhysicsActorInterfaceBullet::RemoveCharacterController(MXPhysicsCharacterController* controller)
{
    if (!controller)
        MXFatal("Tried to remove character controller, but no controller was specified");
    if (controller->GetRefCount() != 1)
        MXFatal("Tried to remove physics character controller, but controller still had %i references!",
                controller->GetRefCount());
    controller->Release();
}

// Chooses the shape in order: a hull from the mesh source, a hull from the given points, then a
// sphere if all half extents are zero, and otherwise a box. If a requested hull cannot be made, a
// sphere takes its place, so a trigger leaves here with some shape.
MXPhysicsTrigger* MXPhysicsActorInterfaceBullet::CreateTrigger(const MXPhysicsTriggerDescriptor& descriptor)
{
    MXPhysicsSceneBullet& scene = *m_Process.GetScene(descriptor.m_ulSceneId);
    auto trigger = std::make_unique<MXPhysicsTriggerBullet>(descriptor, *this, scene);
    btCollisionShape* shape = nullptr;
    // Remembers that a hull was asked for even if none could be made, which decides the fallback
    // below.
    bool convexWanted = false;
    if (descriptor.m_pConvexMeshSource || !descriptor.m_avHullPoints.empty())
    {
        convexWanted = true;
        MXRefPtr<MXPhysicsCookedMesh> mesh;
        MXVector3 scale(1.0f, 1.0f, 1.0f);
        if (descriptor.m_pConvexMeshSource)
        {
            // The mask with all bits set takes in every submesh.
            mesh = m_Data.GetCookedConvexMesh(descriptor.m_pConvexMeshSource, ~0ull);
            // The scale applies to the mesh source; hull points are used at the size they are
            // given.
            scale = descriptor.m_vScale;
        }
        else
            mesh = m_Data.CookConvexMeshFromPoints(descriptor.m_avHullPoints);
        if (mesh)
        {
            shape = mesh->CreateScaledShape(scale, trigger->m_pShape);
            trigger->m_pMesh = std::move(mesh);
            // Set once a hull really exists; UpdateShape turns away triggers without it.
            trigger->m_bConvex = true;
        }
    }
    if (!shape)
    {
        const MXVector3& h = descriptor.m_vHalfExtents;
        if (convexWanted || (h.x == 0.0f && h.y == 0.0f && h.z == 0.0f))
        {
            float radius = descriptor.m_fRadius;
            if (convexWanted)
            {
                // A hull that cannot be made: a sphere around what was given keeps the trigger usable.
                if (!(radius > 0.0f))
                {
                    // Without a usable radius the sphere reaches to the farthest point: (3, 4, 0)
                    // and (0, 0, 2) give 5. Points that are not finite are left out, and with no
                    // points it stays 0.
                    radius = 0.0f;
                    for (const MXVector3& p : descriptor.m_avHullPoints)
                        if (IsFinite(p))
                            radius = std::max(radius, p.Length());
                }
                MXWarning(
                    "The trigger's convex hull could not be made; it falls back to a sphere of radius %f",
                    radius);
            }
            // A negative radius is raised to zero, which leaves a single point.
            trigger->m_pShape = std::make_unique<btSphereShape>(std::max(radius, 0.0f) * kToBullet);
        }
        else
        {
            // Negative half extents are read as their size.
            const btVector3 half = ToBulletPoint(MXVector3(std::fabs(h.x), std::fabs(h.y), std::fabs(h.z)));
            trigger->m_pShape = std::make_unique<btBoxShape>(half);
            // The rule of BoxMargin: at most half the thinnest side, so that thin triggers keep a
            // valid core.
            trigger->m_pShape->setMargin(std::min(0.04f, 0.5f * half[half.minAxis()]));
        }
        shape = trigger->m_pShape.get();
    }

    btCollisionObject* object = trigger->GetObject();
    object->setCollisionShape(shape);
    object->setWorldTransform(ToBulletTransform(descriptor.m_vPosition, descriptor.m_qRotation));
    // The trigger reports contacts without pushing anything, and is moved by setting its
    // transform.
    object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                              btCollisionObject::CF_KINEMATIC_OBJECT);
    // Bullet passes over a pair when both objects are asleep, so a resting trigger has to stay
    // active for its overlaps to be noticed.
    object->setActivationState(DISABLE_DEACTIVATION);
    Tag(object, OBJECT_TRIGGER, PHYSICSGROUP_TRIGGER_VOLUME, trigger.get());
    object->setUserIndex3(static_cast<int>(NewSerial()));
    // Comes after tagging, so the trigger world meets a complete object.
    scene.GetTriggerWorld().addCollisionObject(object);

    for (uint32_t tag : descriptor.m_aulContactTags)
    {
        // The entry is kept with the tag because removal goes by position in the table and not by
        // owner. A tag beyond the limit gets no entry and is left out of the list.
        const uint32_t entry = RegisterContactTagOwner(descriptor.m_pOwner, tag);
        if (entry != kNoEntry)
            trigger->m_aRegistrations.emplace_back(tag, entry);
    }
    MXPhysicsTriggerBullet* result = trigger.release();
    // The interface owns the trigger from here until it is removed; the caller has a plain
    // pointer.
    m_Triggers.emplace(result->GetSerial(), result);
    return result;
}

void MXPhysicsActorInterfaceBullet::RemoveTrigger(MXPhysicsTrigger* triggerInterface)
{
    if (!triggerInterface)
        MXFatal("Tried to remove trigger, but no trigger was specified");
    auto* trigger = static_cast<MXPhysicsTriggerBullet*>(triggerInterface);
    // The owner leaves the tag table at once, even when the rest of the removal has to wait.
    for (const auto& [tag, entry] : trigger->m_aRegistrations)
        UnregisterContactTagOwner(tag, entry);
    trigger->m_aRegistrations.clear();
    // The dispatch loop is working with trigger pointers, so deleting one now could pull it away
    // under a running callback. The set takes a second request for the same trigger without harm.
    if (m_bDispatching)
    {
        m_PendingRemovals.insert(trigger->GetSerial());
        return;
    }
    FinishTriggerRemoval(trigger);
}

// Completes a removal: it discards the trigger's buffered events, notes whom it was touching,
// takes it out of its world and deletes it. It must not run during dispatch, since it changes the
// buffer being walked.
void MXPhysicsActorInterfaceBullet::FinishTriggerRemoval(MXPhysicsTriggerBullet* trigger)
{
    // Copied first, as they are still needed while the trigger is being dismantled.
    const uint32_t serial = trigger->GetSerial();
    const uint32_t sceneId = trigger->GetSceneId();
    std::erase_if(m_aBufferedPairs, [serial](const tTriggerPair& pair)
                  { return pair.m_ulFirst == serial || pair.m_ulSecond == serial; });
    // Its partners learn of the removal in the next step.
    auto& touching = m_TouchingPairs[sceneId];
    // The partner is the other half of each pair: removing 7 from (3, 7) and (7, 9) notes 3 and 9.
    // They are told through their removal callback, so the pairs are erased below to keep a leave
    // event from following.
    for (const auto& [first, second] : touching)
        if (first == serial || second == serial)
            m_aRemovedPartners.push_back(
                {first == serial ? second : first, trigger->m_Descriptor.m_pActorEntry, sceneId});
    // Erasing keeps the rest in order, which the comparison in the next collection depends on.
    std::erase_if(touching, [serial](const std::pair<uint32_t, uint32_t>& pair)
                  { return pair.first == serial || pair.second == serial; });
    trigger->GetObject()->setUserPointer(trigger->m_Descriptor.m_pActorEntry);
    trigger->GetScene().GetTriggerWorld().removeCollisionObject(trigger->GetObject());
    m_Triggers.erase(serial);
    delete trigger;
}

// Events and pending removals refer to triggers by serial, so one that has been deleted in the
// meantime comes back as null and not as a dangling pointer.
MXPhysicsTriggerBullet* MXPhysicsActorInterfaceBullet::FindTrigger(uint32_t serial) const
{
    auto it = m_Triggers.find(serial);
    return it == m_Triggers.end() ? nullptr : it->second;
}

MXPhysicsJoint* MXPhysicsActorInterfaceBullet::AddJoint(std::unique_ptr<btTypedConstraint> constraint,
                                                        const MXPhysicsJointDescriptor& descriptor,
                                                        uint32_t sceneId)
{
    auto* joint =
        new MXPhysicsJointBullet(std::move(constraint), descriptor, m_Process.GetScene(sceneId)->GetWorld());
    // The caller's reference, given back by RemoveJoint.
    joint->AddRef();
    return joint;
}

void MXPhysicsActorInterfaceBullet::RemoveJoint(MXPhysicsJoint* jointInterface)
{
    if (!jointInterface)
        MXFatal("a joint must be specified");
    if (jointInterface->GetRefCount() != 1)
        MXFatal("tried to remove physics joint but joint still had %i references!",
                jointInterface->GetRefCount());
    auto* joint = static_cast<MXPhysicsJointBullet*>(jointInterface);
    if (!joint->HasConstraint())
        MXFatal("the mx joint must contain an nx joint");
    // Taken out of the world explicitly, ahead of giving up the reference.
    joint->ReleaseConstraint();
    joint->Release();
}

// --- Contact tags -------------------------------------------------------------------------------------

uint32_t MXPhysicsActorInterfaceBullet::RegisterContactTagOwner(void* owner, uint32_t contactTag)
{
    // The limit also bounds the table, which grows to the highest tag in use.
    if (contactTag >= kMaxContactTags)
    {
        MXWarning("Contact tag %u is beyond the %u contact tags", contactTag, kMaxContactTags);
        return kNoEntry;
    }
    // Tags index the table directly: tag 5 in an empty table creates six lists, five of them
    // empty.
    if (contactTag >= m_aContactTags.size())
        m_aContactTags.resize(contactTag + 1);
    tContactTag& tag = m_aContactTags[contactTag];
    // Entries keep their position for as long as they are registered, since callers hold on to the
    // number. With A, B, C registered and entry 1 freed, the next owner goes into 1 and C stays at
    // 2. Null marks a free entry, so an owner must not be null.
    if (tag.m_aulFree.empty())
    {
        tag.m_apEntries.push_back(owner);
        return static_cast<uint32_t>(tag.m_apEntries.size() - 1);
    }
    const uint32_t entry = tag.m_aulFree.back();
    tag.m_aulFree.pop_back();
    tag.m_apEntries[entry] = owner;
    return entry;
}

void MXPhysicsActorInterfaceBullet::UnregisterContactTagOwner(uint32_t contactTag, uint32_t entry)
{
    // The test for null also catches an entry released twice. Without it the position would be on
    // the free list twice and two owners would end up sharing it.
    if (contactTag >= m_aContactTags.size() || entry >= m_aContactTags[contactTag].m_apEntries.size() ||
        !m_aContactTags[contactTag].m_apEntries[entry])
    {
        MXWarning("Contact tag %u has no entry %u to unregister", contactTag, entry);
        return;
    }
    m_aContactTags[contactTag].m_aulFree.push_back(entry);
    m_aContactTags[contactTag].m_apEntries[entry] = nullptr;
}

uint32_t MXPhysicsActorInterfaceBullet::GetContactTagOwners(std::vector<void*>& owners, uint32_t contactTag)
{
    if (contactTag >= m_aContactTags.size())
        return 0;
    uint32_t count = 0;
    // Owners come in the order of their positions, which after reuse is not the order of
    // registration. An owner registered twice for a tag is returned twice.
    for (void* owner : m_aContactTags[contactTag].m_apEntries)
        if (owner)
        {
            owners.push_back(owner);
            ++count;
        }
    return count;
}

// --- Overlaps -----------------------------------------------------------------------------------------

uint32_t MXPhysicsActorInterfaceBullet::Overlap(std::vector<void*>& owners, btCollisionObject& probe,
                                                MXPhysicsSceneBullet& scene)
{
    // Shared by the three queries below: owners are appended to the caller's vector, and the
    // result counts this query's hits alone.
    tTriggerOverlapCallback callback(owners);
    callback.m_pProbe = &probe;
    ContactTest(scene.GetTriggerWorld(), probe, callback);
    return callback.m_ulCount;
}

uint32_t MXPhysicsActorInterfaceBullet::OverlapSphere(std::vector<void*>& owners, const MXVector3& centre,
                                                      float radius, uint32_t sceneId)
{
    // Rejects bad input with an empty result. The negated comparison also catches a radius that is
    // not a number; a radius of 0 is allowed and tests a point.
    if (!IsFinite(centre) || !(radius >= 0.0f) || !std::isfinite(radius))
        return 0;
    btSphereShape sphere(radius * kToBullet);
    // The probe lives on the stack and is not added to the world, so nothing has to be cleaned up
    // after the query.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBulletPoint(centre)));
    return Overlap(owners, probe, *m_Process.GetScene(sceneId));
}

uint32_t MXPhysicsActorInterfaceBullet::OverlapBox(std::vector<void*>& owners, const MXAABB& box,
                                                   uint32_t sceneId)
{
    const MXVector3 half = (box.m_vMax - box.m_vMin) * 0.5f;
    // A box with minimum and maximum swapped has negative half extents and finds nothing. A flat
    // box is allowed.
    if (!IsFinite(half) || !(half.x >= 0.0f && half.y >= 0.0f && half.z >= 0.0f))
        return 0;
    const btVector3 halfBullet = ToBulletPoint(half);
    btBoxShape shape(halfBullet);
    shape.setMargin(std::min(0.04f, 0.5f * halfBullet[halfBullet.minAxis()]));
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    // Bullet's box is centred on its origin, so the probe sits at the middle of the two corners.
    probe.setWorldTransform(
        btTransform(btQuaternion::getIdentity(), ToBulletPoint((box.m_vMin + box.m_vMax) * 0.5f)));
    return Overlap(owners, probe, *m_Process.GetScene(sceneId));
}

uint32_t MXPhysicsActorInterfaceBullet::OverlapTrigger(std::vector<void*>& owners,
                                                       MXPhysicsTrigger* triggerInterface, uint32_t sceneId)
{
    if (!triggerInterface)
        return 0;
    // Whether this trigger is enabled plays no part here; the enabled test applies to the triggers
    // it finds.
    auto* trigger = static_cast<MXPhysicsTriggerBullet*>(triggerInterface);
    // The trigger is its own probe: the query skips it.
    return Overlap(owners, *trigger->GetObject(), *m_Process.GetScene(sceneId));
}

// --- Trigger events -----------------------------------------------------------------------------------

void MXPhysicsActorInterfaceBullet::CollectTriggerPairs(MXPhysicsSceneBullet& scene)
{
    const uint32_t sceneId = scene.GetId();
    // Partners of triggers removed since the last step.
    if (!m_aRemovedPartners.empty())
    {
        // Entries of other scenes are moved to the front and kept for their own step, while this
        // scene's are used up.
        size_t kept = 0;
        for (size_t i = 0; i < m_aRemovedPartners.size(); ++i)
        {
            // Copied, and the size is read anew each round, because the callback may remove
            // another trigger and thereby append to this very list. Such additions are handled in
            // the same pass.
            const tRemovedPartner removed = m_aRemovedPartners[i];
            if (removed.m_ulSceneId != sceneId)
            {
                m_aRemovedPartners[kept++] = removed;
                continue;
            }
            // The partner may itself have been removed since, in which case nobody is left to
            // tell.
            if (MXPhysicsTriggerBullet* partner = FindTrigger(removed.m_ulPartner))
                if (partner->m_Descriptor.m_pCallback)
                    partner->m_Descriptor.m_pCallback->TriggerCallbackHook3(removed.m_pActorEntry);
        }
        m_aRemovedPartners.resize(kept);
    }

    m_aCurrentPairs.clear();
    btDispatcher* dispatcher = scene.GetTriggerWorld().getDispatcher();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
    {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        // Both kinds are checked before the user pointers are cast to triggers.
        if (GetKind(a) != OBJECT_TRIGGER || GetKind(b) != OBJECT_TRIGGER)
            continue;
        const auto* triggerA = static_cast<const MXPhysicsTriggerBullet*>(a->getUserPointer());
        const auto* triggerB = static_cast<const MXPhysicsTriggerBullet*>(b->getUserPointer());
        if (!triggerA || !triggerB || !triggerA->IsEnabled() || !triggerB->IsEnabled())
            continue;
        bool touching = false;
        // Bullet keeps a manifold for a pair that is merely near, so its existence is not enough;
        // one point at zero distance or less is needed.
        for (int c = 0; c < manifold->getNumContacts() && !touching; ++c)
            touching = manifold->getContactPoint(c).getDistance() <= 0.0f;
        // The lower serial goes first, so that a pair has one form whichever way Bullet lists its
        // bodies: 9 and 4 become (4, 9).
        if (touching)
            m_aCurrentPairs.emplace_back(std::min(GetSerial(a), GetSerial(b)),
                                         std::max(GetSerial(a), GetSerial(b)));
    }
    // BufferPairsOnlyIn needs both lists sorted, and a pair with several manifolds must not raise
    // several events.
    std::sort(m_aCurrentPairs.begin(), m_aCurrentPairs.end());
    m_aCurrentPairs.erase(std::unique(m_aCurrentPairs.begin(), m_aCurrentPairs.end()), m_aCurrentPairs.end());

    // Every pair lost in the step is told before any pair found: a trigger that moved from one overlap into
    // another hears that it left the first before it enters the second, whatever order the serials give.
    auto& previous = m_TouchingPairs[sceneId];
    // Status 16 is a leave and 4 an enter. With (1, 2), (1, 3) before and (1, 3), (2, 3) now, this
    // buffers a leave for (1, 2) and the next call an enter for (2, 3).
    BufferPairsOnlyIn(previous, m_aCurrentPairs, 16);
    BufferPairsOnlyIn(m_aCurrentPairs, previous, 4);
    // The new set becomes the previous one, and the old storage is reused for the next collection.
    previous.swap(m_aCurrentPairs);
}

void MXPhysicsActorInterfaceBullet::BufferPairsOnlyIn(const std::vector<std::pair<uint32_t, uint32_t>>& from,
                                                      const std::vector<std::pair<uint32_t, uint32_t>>& other,
                                                      uint32_t status)
{
    // Both sorted: one walk.
    size_t o = 0;
    // The position in the other list moves forward only, so the cost is the sum of both lengths.
    // Against (1, 5), the pairs (1, 2), (1, 5), (3, 4) yield (1, 2) and (3, 4).
    for (const auto& pair : from)
    {
        while (o < other.size() && other[o] < pair)
            ++o;
        if (o == other.size() || pair < other[o])
            m_aBufferedPairs.push_back({pair.first, pair.second, status});
    }
}

// Hands the buffered events to both sides of each pair. Callbacks may remove any trigger, their
// own included: removals are queued meanwhile, and a trigger waiting for removal is treated as
// gone.
void MXPhysicsActorInterfaceBullet::DispatchTriggerEvents()
{
    auto removePending = [this]
    {
        // A removal may add no pending entry (not dispatching), so the set is drained by value.
        while (!m_PendingRemovals.empty())
        {
            const uint32_t serial = *m_PendingRemovals.begin();
            m_PendingRemovals.erase(m_PendingRemovals.begin());
            if (MXPhysicsTriggerBullet* trigger = FindTrigger(serial))
                FinishTriggerRemoval(trigger);
        }
    };
    // Removals left from before are completed first, so that their events are dropped from the
    // buffer.
    removePending();
    m_bDispatching = true;
    // A trigger whose removal is pending still exists, but must get no more events and must not be
    // named to its partner.
    auto usable = [this](uint32_t serial) -> MXPhysicsTriggerBullet*
    {
        if (m_PendingRemovals.count(serial))
            return nullptr;
        return FindTrigger(serial);
    };
    for (size_t i = 0; i < m_aBufferedPairs.size(); ++i)
    {
        // An index and a copy stay valid even if the buffer changes during a callback.
        const tTriggerPair pair = m_aBufferedPairs[i];
        MXPhysicsTriggerBullet* a = usable(pair.m_ulFirst);
        MXPhysicsTriggerBullet* b = usable(pair.m_ulSecond);
        if (!a || !b || (pair.m_ulStatus != 4 && pair.m_ulStatus != 16))
            continue;
        const bool enter = pair.m_ulStatus == 4;
        void* ownerA = a->m_Descriptor.m_pOwner;
        // The second trigger hears of the first before the first hears of the second. Either may
        // have no callback.
        if (MXPhysicsTriggerCallback* callback = b->m_Descriptor.m_pCallback)
            enter ? callback->OnTriggerEnter(ownerA) : callback->OnTriggerLeave(ownerA);
        // The first call may have asked for either trigger's removal.
        a = usable(pair.m_ulFirst);
        b = usable(pair.m_ulSecond);
        // If the first call removed either trigger, the other half of the event is dropped. A
        // surviving partner learns of the removal in the next collection.
        if (!a || !b)
            continue;
        if (MXPhysicsTriggerCallback* callback = a->m_Descriptor.m_pCallback)
            enter ? callback->OnTriggerEnter(b->m_Descriptor.m_pOwner)
                  : callback->OnTriggerLeave(b->m_Descriptor.m_pOwner);
    }
    // Emptied before the queued removals run, which then have no events left to search.
    m_aBufferedPairs.clear();
    // Cleared before the last pass, so that a trigger removed from here on is taken down directly
    // instead of being queued.
    m_bDispatching = false;
    removePending();
}
