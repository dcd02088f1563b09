#include "MXPhysicsCharacterControllerBullet.h"

#include "MXPhysicsActorInterfaceBullet.h"
#include "MXPhysicsQueryBullet.h"

#include <algorithm>
#include <cmath>

using namespace MXPhysicsBullet;

namespace
{
constexpr float kMinDistance = 0.01f * kToBullet;
constexpr uint32_t kMaxSlides = 4;

bool IsPermeable(uint32_t group)
{
    return group == PHYSICSGROUP_PERMEABLE || group == PHYSICSGROUP_DRAG_HERO_PERMEABLE;
}
} // namespace

// The controller's filters: controllers and triggers never block, the mask decides for everything else,
// and permeable actors are passed or block as the controller's state says.
struct tControllerSweepCallback final : btCollisionWorld::ConvexResultCallback
{
    explicit tControllerSweepCallback(MXPhysicsCharacterControllerBullet& controller)
        : m_Controller(controller)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == m_Controller.m_pSweepIgnored)
            return false;
        const tObjectKind kind = GetKind(object);
        if (kind == OBJECT_CONTROLLER || kind == OBJECT_TRIGGER || kind == OBJECT_NONE)
            return false;
        const uint32_t group = GetGroup(object);
        if (IsPermeable(group))
        {
            const auto& passed = m_Controller.m_aulPassedThisMove;
            return !m_Controller.m_bIgnorePermeables &&
                   std::find(passed.begin(), passed.end(), GetSerial(object)) == passed.end();
        }
        return ((m_Controller.m_ulGroupMask >> group) & 1u) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        const btCollisionObject* object = result.m_hitCollisionObject;
        if (IsPermeable(GetGroup(object)))
        {
            const uint32_t serial = GetSerial(object);
            m_Controller.m_Touched.insert(serial);
            const bool fastUp = (m_Controller.m_Descriptor.m_iVerticalPassThrough & 0xFF) != 0 &&
                                m_Controller.m_vLastDisplacement.z > 5.0f;
            if (fastUp || m_Controller.m_PassThrough.count(serial))
            {
                m_Controller.m_PassThrough.insert(serial);
                m_Controller.m_aulPassedThisMove.push_back(serial);
                return m_closestHitFraction;
            }
        }
        if (result.m_hitFraction < m_closestHitFraction)
        {
            m_closestHitFraction = result.m_hitFraction;
            m_pObject = object;
            m_vPoint = result.m_hitPointLocal;
            m_vNormal = normalInWorldSpace ? result.m_hitNormalLocal
                                           : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        }
        return m_closestHitFraction;
    }

    MXPhysicsCharacterControllerBullet& m_Controller;
    const btCollisionObject* m_pObject = nullptr;
    btVector3 m_vPoint{0, 0, 0};
    btVector3 m_vNormal{0, 0, 1};
};

namespace
{
// The surface under a contact, for the edge of a step whose swept normal is slanted.
struct tGroundRayCallback final : btCollisionWorld::ClosestRayResultCallback
{
    tGroundRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* object)
        : ClosestRayResultCallback(from, to), m_pObject(object)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return proxy->m_clientObject == m_pObject;
    }
    const btCollisionObject* m_pObject;
};
} // namespace

// A kinematic body standing in the capsule's way, under its axis: the one it rose into by being placed.
struct tRisenBodyCallback final : btCollisionWorld::ClosestConvexResultCallback
{
    explicit tRisenBodyCallback(const MXPhysicsCharacterControllerBullet& controller)
        : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)), m_Controller(controller)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const btRigidBody* body = btRigidBody::upcast(object);
        if (!body || GetKind(object) != OBJECT_ACTOR || !object->isKinematicObject())
            return false;
        const uint32_t group = GetGroup(object);
        if (IsPermeable(group))
        {
            if (m_Controller.m_bIgnorePermeables || m_Controller.m_PassThrough.count(GetSerial(object)))
                return false;
        }
        else if (((m_Controller.m_ulGroupMask >> group) & 1u) == 0)
            return false;
        btVector3 low;
        btVector3 high;
        body->getAabb(low, high);
        const btVector3& centre = m_Controller.m_vCentre;
        return centre.x() >= low.x() && centre.x() <= high.x() && centre.y() >= low.y() &&
               centre.y() <= high.y();
    }

    const MXPhysicsCharacterControllerBullet& m_Controller;
};

MXPhysicsCharacterControllerBullet::MXPhysicsCharacterControllerBullet(
    const MXPhysicsCharacterControllerDescriptor& descriptor, MXPhysicsSceneBullet& scene, int32_t group,
    uint32_t serial, MXPhysicsActorInterfaceBullet* owner)
    : m_Descriptor(descriptor), m_pScene(&scene), m_pOwner(owner),
      m_Shape(descriptor.m_fRadius * kToBullet, 2.0f * descriptor.m_fHalfHeight * kToBullet),
      m_vCentre(ToBulletPoint(descriptor.m_vPosition)),
      m_fSlopeCos(descriptor.m_fSlopeLimit != 0.0f ? std::cos(descriptor.m_fSlopeLimit * 0.017453292f) : 0.0f)
{
    m_Object.setCollisionShape(&m_Shape);
    m_Object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    m_Object.setActivationState(DISABLE_DEACTIVATION);
    Tag(&m_Object, OBJECT_CONTROLLER, group, nullptr);
    m_Object.setUserIndex3(static_cast<int>(serial));
    m_Object.setWorldTransform(btTransform(btQuaternion::getIdentity(), m_vCentre));
    m_pScene->GetWorld().addCollisionObject(&m_Object);
    m_aContacts.reserve(16);
    m_aPushes.reserve(8);
    m_aulPassedThisMove.reserve(8);
}

MXPhysicsCharacterControllerBullet::~MXPhysicsCharacterControllerBullet()
{
    if (!m_pScene)
        return;
    m_pScene->GetWorld().removeCollisionObject(&m_Object);
    if (m_pOwner)
        m_pOwner->ForgetController(this);
}

void MXPhysicsCharacterControllerBullet::Detach()
{
    if (m_pScene)
        m_pScene->GetWorld().removeCollisionObject(&m_Object);
    m_pScene = nullptr;
    m_pOwner = nullptr;
}

void MXPhysicsCharacterControllerBullet::GetFootPosition(MXVector3& foot) const
{
    foot = FromBulletPoint(m_vCentre);
    foot.z -= m_Descriptor.m_fHalfHeight;
    foot.z -= m_Descriptor.m_fRadius;
    foot.z -= m_Descriptor.m_fContactOffset;
}

bool MXPhysicsCharacterControllerBullet::GetLastContactNormal(MXVector3& normal, bool& flag) const
{
    normal = m_vLastContactNormal;
    flag = m_bLastContactFlag;
    return true;
}

void MXPhysicsCharacterControllerBullet::GetContacts(std::vector<tPhysicsControllerContact>& contacts) const
{
    contacts.insert(contacts.end(), m_aContacts.begin(), m_aContacts.end());
}

void MXPhysicsCharacterControllerBullet::PlaceCapsule()
{
    m_Object.setWorldTransform(btTransform(btQuaternion::getIdentity(), m_vCentre));
    if (m_pScene)
        m_pScene->GetWorld().updateSingleAabb(&m_Object);
}

MXPhysicsCharacterControllerBullet::tSweep MXPhysicsCharacterControllerBullet::Sweep(const btVector3& from,
                                                                                     const btVector3& to)
{
    tSweep sweep;
    sweep.m_vEnd = to;
    const btVector3 motion = to - from;
    const float length = motion.length();
    if (length < kMinDistance || !m_pScene)
    {
        sweep.m_vEnd = from;
        return sweep;
    }
    tControllerSweepCallback callback(*this);
    m_pScene->GetWorld().convexSweepTest(&m_Shape, btTransform(btQuaternion::getIdentity(), from),
                                         btTransform(btQuaternion::getIdentity(), to), callback);
    if (!callback.m_pObject)
        return sweep;
    sweep.m_bHit = true;
    sweep.m_fFraction = callback.m_closestHitFraction;
    sweep.m_pObject = callback.m_pObject;
    sweep.m_vPoint = callback.m_vPoint;
    btVector3 normal = callback.m_vNormal;
    if (normal.fuzzyZero())
        normal = -motion;
    normal.normalize();
    // The normal faces the capsule.
    if (normal.dot(motion) > 0.0f)
        normal = -normal;
    sweep.m_vNormal = normal;
    const float skin = m_Descriptor.m_fContactOffset * kToBullet;
    const float travel = std::max(0.0f, sweep.m_fFraction * length - skin);
    sweep.m_vEnd = from + motion * (travel / length);
    return sweep;
}

bool MXPhysicsCharacterControllerBullet::IsWalkable(const tSweep& sweep, const btVector3& centre)
{
    const float limit = m_fSlopeCos > 0.0f ? m_fSlopeCos : 1.0e-3f;
    if (sweep.m_vNormal.z() >= limit)
        return true;
    if (sweep.m_vNormal.z() <= 0.0f)
        return false;
    // On the edge of a step the swept normal leans; the top face just beyond the edge decides.
    btVector3 outward(sweep.m_vPoint.x() - centre.x(), sweep.m_vPoint.y() - centre.y(), 0.0f);
    if (outward.fuzzyZero())
        return false;
    outward.normalize();
    const btVector3 probe = sweep.m_vPoint + outward * (1.0f * kToBullet);
    const btVector3 from = probe + btVector3(0, 0, 2.0f * kToBullet);
    const btVector3 to = probe - btVector3(0, 0, 2.0f * kToBullet);
    tGroundRayCallback ray(from, to, sweep.m_pObject);
    m_pScene->GetWorld().rayTest(from, to, ray);
    return ray.hasHit() && ray.m_hitNormalWorld.normalized().z() >= limit;
}

void MXPhysicsCharacterControllerBullet::Report(const tSweep& sweep, const btVector3& motion)
{
    const btCollisionObject* object = sweep.m_pObject;
    const uint32_t group = GetGroup(object);
    if (group == PHYSICSGROUP_NOCOLLISION)
        return;
    if (IsPermeable(group))
    {
        m_Touched.insert(GetSerial(object));
        if (std::fabs(sweep.m_vNormal.x()) > 0.9f)
        {
            m_PassThrough.insert(GetSerial(object));
            return;
        }
    }
    else if (group != PHYSICSGROUP_WORLDGEOM && GetKind(object) == OBJECT_ACTOR)
    {
        const btRigidBody* body = btRigidBody::upcast(object);
        if (body && !body->isStaticOrKinematicObject() && body->getInvMass() > 0.0f)
        {
            // 10 x mass x length of the move (centimetres), along the move.
            const float length = motion.length() * kFromBullet;
            if (length > 0.0f)
            {
                const btVector3 impulse =
                    motion.normalized() * (10.0f * (1.0f / body->getInvMass()) * length);
                m_aPushes.push_back({const_cast<btRigidBody*>(body), impulse * kToBullet});
            }
        }
    }
    tPhysicsControllerContact& contact = m_aContacts.emplace_back();
    contact.m_vNormal = FromBulletVector(sweep.m_vNormal);
    contact.m_vPosition = FromBulletPoint(sweep.m_vPoint);
    m_vLastContactNormal = contact.m_vNormal;
}

bool MXPhysicsCharacterControllerBullet::Slide(const btVector3& displacement, bool stepUp, bool forceSliding,
                                               btVector3& end, uint32_t& flags)
{
    const float stepOffset = stepUp ? m_Descriptor.m_fStepOffset * kToBullet : 0.0f;
    const float rise = std::max(displacement.z(), 0.0f);
    btVector3 position = m_vCentre;

    // Up: the upward part of the move and the step offset.
    const float up = rise + stepOffset;
    if (up > kMinDistance)
    {
        const tSweep sweep = Sweep(position, position + btVector3(0, 0, up));
        position = sweep.m_vEnd;
        if (sweep.m_bHit)
        {
            Report(sweep, btVector3(0, 0, up));
            if (rise > 0.0f)
                flags |= PHYSICS_CONTROLLER_COLLISION_UP;
        }
    }
    const float raised = stepUp ? std::max(0.0f, position.z() - m_vCentre.z() - rise) : 0.0f;

    // Side: horizontal only, so that faces too steep to walk and edges above the step block.
    btVector3 remaining(displacement.x(), displacement.y(), 0.0f);
    for (uint32_t i = 0; i < kMaxSlides && remaining.length() > kMinDistance; ++i)
    {
        const tSweep sweep = Sweep(position, position + remaining);
        position = sweep.m_vEnd;
        if (!sweep.m_bHit)
            break;
        Report(sweep, remaining);
        flags |= PHYSICS_CONTROLLER_COLLISION_SIDES;
        btVector3 normal(sweep.m_vNormal.x(), sweep.m_vNormal.y(), 0.0f);
        if (normal.length() < 1.0e-3f)
            break;
        normal.normalize();
        remaining *= (1.0f - sweep.m_fFraction);
        remaining -= normal * remaining.dot(normal);
    }

    // Down: back by the step and the downward part of the move; steep ground slides or stops.
    const float down = raised + std::max(-displacement.z(), 0.0f);
    btVector3 motion(0, 0, -down);
    for (uint32_t i = 0; i < kMaxSlides && motion.length() > kMinDistance; ++i)
    {
        const btVector3 start = position;
        const tSweep sweep = Sweep(position, position + motion);
        position = sweep.m_vEnd;
        if (!sweep.m_bHit)
            break;
        if (IsWalkable(sweep, start))
        {
            // The round bottom clears an edge before the axis reaches it: what it lands on may be no
            // higher than the step offset above the foot.
            const float foot = m_vCentre.z() - (m_Descriptor.m_fHalfHeight + m_Descriptor.m_fRadius +
                                                m_Descriptor.m_fContactOffset) *
                                                   kToBullet;
            if (stepUp && raised > kMinDistance && sweep.m_vPoint.z() - foot > stepOffset + kMinDistance)
                return false;
            Report(sweep, motion);
            flags |= PHYSICS_CONTROLLER_COLLISION_DOWN;
            m_usGroundGroup = static_cast<uint16_t>(GetGroup(sweep.m_pObject));
            m_ulGroundSerial = GetSerial(sweep.m_pObject);
            m_pGroundUserData = sweep.m_pObject->getUserPointer();
            m_pGroundActor = GetKind(sweep.m_pObject) == OBJECT_ACTOR
                                 ? static_cast<MXPhysicsActorBullet*>(m_pGroundUserData)
                                 : nullptr;
            // Standing on something else ends a ride.
            m_pRideActor = m_pGroundActor && sweep.m_pObject->isKinematicObject() ? m_pGroundActor : nullptr;
            if (m_pRideActor)
                m_vRideOrigin = sweep.m_pObject->getWorldTransform().getOrigin();
            break;
        }
        if (stepUp && raised > kMinDistance && position.z() > m_vCentre.z() + kMinDistance)
            return false;
        Report(sweep, motion);
        flags |= PHYSICS_CONTROLLER_COLLISION_SIDES;
        if (!forceSliding)
            break;
        motion *= (1.0f - sweep.m_fFraction);
        motion -= sweep.m_vNormal * motion.dot(sweep.m_vNormal);
    }
    end = position;
    return true;
}

uint32_t MXPhysicsCharacterControllerBullet::Move(const MXVector3& targetFoot, bool move, int32_t,
                                                  uint32_t groupMask, bool forceSliding)
{
    m_ulGroupMask = groupMask;
    m_aContacts.clear();
    const double lift =
        double(m_Descriptor.m_fHalfHeight) + m_Descriptor.m_fRadius + m_Descriptor.m_fContactOffset;
    const MXVector3 centreTarget(targetFoot.x, targetFoot.y, static_cast<float>(double(targetFoot.z) + lift));
    if (!move)
    {
        m_vCentre = ToBulletPoint(centreTarget);
        PlaceCapsule();
        m_pRideActor = nullptr;
        return 0;
    }
    const btVector3 carried = Ride();
    m_Touched.clear();
    m_aulPassedThisMove.clear();
    m_aPushes.clear();
    m_iGroundState = 0;
    m_usGroundGroup = PHYSICSGROUP_NOCOLLISION;
    m_ulGroundSerial = 0;
    m_pGroundUserData = nullptr;
    m_pGroundActor = nullptr;

    // The target was chosen from where the capsule stood before its carrier took it along: the own move goes
    // on from where the carrier left it.
    const btVector3 displacement = ToBulletPoint(centreTarget) - (m_vCentre - carried);
    m_vLastDisplacement = FromBulletPoint(displacement);

    const bool horizontal = btVector3(displacement.x(), displacement.y(), 0.0f).length() > kMinDistance;
    const bool stepUp = horizontal && displacement.z() <= 0.0f && m_Descriptor.m_fStepOffset > 0.0f;
    uint32_t flags = 0;
    btVector3 end;
    if (!Slide(displacement, stepUp, forceSliding, end, flags))
    {
        // The step led onto ground too steep to stand on: the move happens without it.
        m_aContacts.clear();
        m_aPushes.clear();
        flags = 0;
        Slide(displacement, false, forceSliding, end, flags);
    }
    m_vCentre = end;
    PlaceCapsule();
    if (m_pRideActor && m_pRideActor == m_pGroundActor)
        m_fRideGap = m_vCentre.z() - m_vRideOrigin.z();
    for (const tPush& push : m_aPushes)
    {
        // The push acts at the actor's origin, not its centre of mass.
        if (GetKind(push.m_pBody) == OBJECT_ACTOR && push.m_pBody->getUserPointer())
            static_cast<MXPhysicsActorBullet*>(push.m_pBody->getUserPointer())
                ->ApplyImpulseAtOrigin(push.m_vImpulse);
        else
        {
            push.m_pBody->applyCentralImpulse(push.m_vImpulse);
            push.m_pBody->activate(true);
        }
    }
    if (flags & PHYSICS_CONTROLLER_COLLISION_DOWN)
        m_iGroundState = 2;
    if (std::fabs(m_vLastDisplacement.z) > 1.0f)
        std::erase_if(m_PassThrough, [this](uint32_t serial) { return !m_Touched.count(serial); });
    m_Touched.clear();
    return flags;
}

uint32_t MXPhysicsCharacterControllerBullet::ProbeGround()
{
    // Ridden first, so that the probe starts, and the capsule stays, where the ground carried it.
    Ride();
    const btVector3 centre = m_vCentre;
    MXVector3 foot;
    GetFootPosition(foot);
    const uint32_t flags = Move(foot - MXVector3(0.0f, 0.0f, 10.0f), true, 0, m_ulGroupMask, false);
    // Back where it was, without the probe's contacts.
    m_vCentre = centre;
    PlaceCapsule();
    m_aContacts.clear();
    return flags;
}

btVector3 MXPhysicsCharacterControllerBullet::Ride()
{
    auto* ridden = static_cast<MXPhysicsActorBullet*>(m_pRideActor);
    const btRigidBody* body = ridden ? ridden->GetBody() : nullptr;
    if (!m_pScene)
        return btVector3(0, 0, 0);
    if (!body)
    {
        RiseOutOfKinematic();
        return btVector3(0, 0, 0);
    }
    // Stood on at the end of the last move: carried by the body's whole displacement since, either way, so
    // that the own move starts on its top however far a long frame took it. In the air above it, only
    // lifted when it comes up under the capsule; a frame in the air on the way down with it does not end
    // the ride, being off its footprint or well above it does.
    const btVector3 origin = body->getWorldTransform().getOrigin();
    const bool stood = m_pGroundActor == m_pRideActor;
    btVector3 carry = stood ? origin - m_vRideOrigin : btVector3(0, 0, 0);
    const btVector3 over = m_vCentre + carry;
    const btScalar wanted = origin.z() + m_fRideGap;
    btVector3 low;
    btVector3 high;
    body->getAabb(low, high);
    if (over.x() < low.x() || over.x() > high.x() || over.y() < low.y() || over.y() > high.y() ||
        (!stood && m_vCentre.z() - wanted > m_Descriptor.m_fStepOffset * kToBullet))
    {
        m_pRideActor = nullptr;
        return btVector3(0, 0, 0);
    }
    m_vRideOrigin = origin;
    carry.setZ(std::max(carry.z(), wanted - m_vCentre.z()));
    if (carry.length() <= kMinDistance)
        return btVector3(0, 0, 0);
    // The body is under the capsule already: only what else is in the way stops the carry.
    m_pSweepIgnored = body;
    const tSweep sweep = Sweep(m_vCentre, m_vCentre + carry);
    m_pSweepIgnored = nullptr;
    const btVector3 carried = stood ? sweep.m_vEnd - m_vCentre : btVector3(0, 0, 0);
    m_vCentre = sweep.m_vEnd;
    PlaceCapsule();
    return carried;
}

void MXPhysicsCharacterControllerBullet::RiseOutOfKinematic()
{
    // The capsule's bottom swept from its centre's height down to its foot meets the top of a body that
    // came up into its lower half; a top higher up is a body beside or above the capsule, not under it.
    const btScalar reach = (m_Descriptor.m_fHalfHeight + m_Descriptor.m_fRadius) * kToBullet;
    const btVector3 from = m_vCentre + btVector3(0, 0, reach);
    tRisenBodyCallback callback(*this);
    m_pScene->GetWorld().convexSweepTest(&m_Shape, btTransform(btQuaternion::getIdentity(), from),
                                         btTransform(btQuaternion::getIdentity(), m_vCentre), callback);
    if (!callback.hasHit() || callback.m_closestHitFraction <= 0.0f)
        return;
    const btScalar rise = reach - std::max(btScalar(0), callback.m_closestHitFraction * reach -
                                                            m_Descriptor.m_fContactOffset * kToBullet);
    if (rise <= kMinDistance)
        return;
    // Only what is above can stop the lift, as on a ride.
    m_pSweepIgnored = callback.m_hitCollisionObject;
    const tSweep sweep = Sweep(m_vCentre, m_vCentre + btVector3(0, 0, rise));
    m_pSweepIgnored = nullptr;
    m_vCentre = sweep.m_vEnd;
    PlaceCapsule();
}

bool MXPhysicsCharacterControllerBullet::CollectPermeablesBelow()
{
    bool found = false;
    if (m_ulGroundSerial != 0 && IsPermeable(m_usGroundGroup))
    {
        m_PassThrough.insert(m_ulGroundSerial);
        found = true;
    }
    if (!m_pScene)
        return found;
    MXVector3 foot;
    GetFootPosition(foot);
    std::vector<MXPhysicsSweepHit> hits;
    m_pScene->GetQuery().SweepNearest(
        hits, 256, MXAABB({-100.0f, -100.0f, -100.0f}, {100.0f, 100.0f, 100.0f}), MXMatrix3x3(), foot,
        MXVector3(0.0f, 0.0f, -1.0f),
        (1u << PHYSICSGROUP_PERMEABLE) | (1u << PHYSICSGROUP_DRAG_HERO_PERMEABLE), 0);
    for (const MXPhysicsSweepHit& hit : hits)
        if (auto* actor =
                static_cast<MXPhysicsActorBullet*>(static_cast<MXPhysicsActor*>(hit.m_pPhysicsObject)))
        {
            m_PassThrough.insert(GetSerial(actor->GetBody()));
            found = true;
        }
    return found;
}
