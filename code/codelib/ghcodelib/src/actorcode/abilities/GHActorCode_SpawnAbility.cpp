/*
 * Flies a launched ability as a tank, a buzzsaw or a bouncing ball, and fires a shot pattern when
 * it touches a mob. Init_PostComponents has to run before the first movement, since it finds the
 * components, listens for contacts and takes the radius from the trigger shape. Launch sets the
 * velocity and lifetime. Update then checks the lifetime and the camera's view before Step works
 * out a new position and velocity for the type. HandleTrigger aims the shots along that same
 * velocity.
 */
#include "actorcode/abilities/GHActorCode_SpawnAbility.h"

#include "Foundation/MXError.h"
#include "Geometry/MXAABB.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXPlane.h"
#include "Physics/MXPhysicsInterface.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHShotPattern.h"
#include "projectdata/GHTags.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_SpawnAbility)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_SpawnAbility, declaration)
{
    using T = GHActorCode_SpawnAbility;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    MX_MEMBER(declaration, m_fSpeed);
    MX_MEMBER(declaration, m_fGravity);
    MX_MEMBER(declaration, m_fTerminalVelocity);
    MX_MEMBER(declaration, m_fBounceFactor);
    MX_MEMBER(declaration, m_eAbilityType);
    GHDeclareAssetReference(declaration, &T::m_pImpactPattern, "m_pImpactPattern",
                            "GHProjectData_ShotPattern");
}

GHActorCode_SpawnAbility::~GHActorCode_SpawnAbility()
{
    if (m_pTriggerComponent)
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
}

void GHActorCode_SpawnAbility::Init_PostComponents(int32_t)
{
    // Prefabs leave the links to the actor's own components unnamed.
    if (m_pActorEntry && !m_pTriggerComponent)
        m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (m_pActorEntry && !m_pPositionComponent)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    if (m_pTriggerComponent)
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
    auto* shape = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_TriggerShape>() : nullptr;
    if (shape)
        m_fRadius = shape->m_fTriggerRadius;
    else if (m_eAbilityType == SPAWNABILITY_BUZZSAW)
    {
        // A prefab's mistake: the saw cannot find the ground without its radius, so it stays put.
        MXWarning("Buzzsaw Requires a Trigger Shape.");
        m_eAbilityType = SPAWNABILITY_NONE;
    }
}

void GHActorCode_SpawnAbility::Launch(const MXVector3& velocity, float lifetime)
{
    m_vVelocity = velocity;
    // Zero stands for no time limit, and Update skips the countdown for it; a negative lifetime is
    // stored as zero too.
    m_fLifetimeLeft = lifetime > 0.0f ? lifetime : 0.0f;
}

void GHLaunchSpawnAbility(MXActorEntry* actor, MXVector3 direction, float speed, float lifetime)
{
    auto* ability = actor ? actor->GetActorCode<GHActorCode_SpawnAbility>() : nullptr;
    if (!ability)
        return;
    direction.Normalize();
    // The direction only gives the heading; a speed of zero or less falls back to the ability's
    // own m_fSpeed.
    ability->Launch(direction * (speed > 0.0f ? speed : ability->m_fSpeed), lifetime);
}

namespace
{
MXVector3 GHNormalised(MXVector3 v)
{
    v.Normalize();
    return v;
}

MXVector3 GHReflect(const MXVector3& v, const MXVector3& n)
{
    // Needs a unit n and then keeps the length of v: (3, 0, -4) with n = (0, 0, 1) becomes (3, 0,
    // 4).
    return v - n * (2.0f * v.Dot(n));
}

bool GHRay(MXPhysicsQueryInterface* query, const MXVector3& from, const MXVector3& direction, float length,
           MXPhysicsRaycastHit& hit)
{
    // A ray without length or direction counts as a miss, so callers take their no-hit path.
    if (!query || !(length > 0.0f) || direction.IsZero())
        return false;
    return query->RaycastNearest(from, GHNormalised(direction), length,
                                 GHActorCode_SpawnAbility::kQueryFilter, &hit);
}
} // namespace

void GHActorCode_SpawnAbility::Step(MXPhysicsQueryInterface* query, float dt, MXVector3& p, MXVector3& v)
{
    const float r = m_fRadius;
    switch (m_eAbilityType)
    {
    case SPAWNABILITY_TANK:
    {
        if (v.IsZero())
        {
            MXWarning("A tank without a velocity stays where it is.");
            return;
        }
        // Restores full speed after a slide removed a component; only the heading carries over
        // between steps.
        v = GHNormalised(v) * m_fSpeed;
        const MXVector3 s = v * dt;
        // The engine's capsule sweep only checks its arguments: a box the sphere's size is swept instead.
        // A shape already touching at the start is not a hit, or a tank on the ground would never move.
        std::vector<MXPhysicsSweepHit> hits;
        // Keeps the swept box from shrinking to nothing when the radius is zero.
        const float half = std::max(r, 0.01f);
        if (query && !s.IsZero())
            query->SweepNearest(hits, 1, MXAABB({-half, -half, -half}, {half, half, half}), MXMatrix3x3(), p,
                                s, kQueryFilter, 0);
        if (hits.empty() || !(hits.front().m_fDistance > 0.0f))
        {
            p += s;
            return;
        }
        const MXVector3 h = hits.front().m_vPosition;
        const MXVector3 n = hits.front().m_vNormal;
        // Stops a radius short of the hit point, measured back along the line to the old position.
        p = h - GHNormalised(h - p) * r;
        // Moving along (3, 0, -4) onto a floor reflects to (3, 0, 4); z changed sign, so (3, 0, 0)
        // is left. Meeting a wall head-on along x leaves zero, and the next Step stops at the
        // check above.
        MXVector3 reflected = GHReflect(v, n);
        // Only the component that would turn it round is dropped: it slides along what it met.
        if ((reflected.x < 0.0f) != (v.x < 0.0f))
            reflected.x = 0.0f;
        if ((reflected.z < 0.0f) != (v.z < 0.0f))
            reflected.z = 0.0f;
        v = reflected;
        m_vLastHitPoint = h;
        return;
    }
    case SPAWNABILITY_BUZZSAW:
    {
        const MXVector3 s = v * dt;
        // Aims a radius below the path, so the ray slants down towards the ground.
        const MXVector3 target(p.x + s.x, p.y + s.y, p.z + s.z - r);
        MXPhysicsRaycastHit hit;
        if (!GHRay(query, p, target - p, s.Length(), hit))
        {
            // The step s was taken before this, so gravity shows only in the next movement.
            v.z = std::max(v.z - dt * m_fGravity, -m_fTerminalVelocity);
            p += s;
            return;
        }
        MXVector3 next = hit.m_vPosition + hit.m_vNormal * r;
        v.z = 0.0f;
        // A surface that sets the saw back behind its start acts as a wall. From x = 0 with v.x =
        // 4, a hit at 0.3 with normal (-1, 0, 0) and radius 0.5 gives -0.2, so it turns round. The
        // old height is kept, as the slanted ray can meet the wall below the centre.
        if (((next.x - p.x) < 0.0f) != (v.x < 0.0f))
        {
            v.x = -v.x;
            next.z = p.z;
        }
        p = next;
        return;
    }
    case SPAWNABILITY_BOUNCY:
    {
        v.z = std::max(v.z - dt * m_fGravity, -m_fTerminalVelocity);
        const MXVector3 s = v * dt;
        MXPhysicsRaycastHit hit;
        // The ray reaches a radius beyond the step, so the ball's edge meets the surface rather
        // than its centre.
        if (!GHRay(query, p, s, s.Length() + r, hit))
        {
            p += s;
            return;
        }
        p = hit.m_vPosition - GHNormalised(s) * r;
        v = GHReflect(v, hit.m_vNormal);
        // Only the vertical part is scaled: (3, 0, -4) on a floor with a factor of 0.5 leaves as
        // (3, 0, 2).
        v.z *= m_fBounceFactor;
        return;
    }
    default:
        return;
    }
}

void GHActorCode_SpawnAbility::Update(float dt)
{
    if (!m_pActorEntry)
        return;
    MXWorld* world = GHGetActorWorld(m_pActorEntry);
    if (m_fLifetimeLeft != 0.0f)
    {
        m_fLifetimeLeft -= dt;
        if (!(m_fLifetimeLeft > 0.0f))
        {
            if (world)
                world->QueueActorDestruction(m_pActorEntry);
            return;
        }
    }
    MXVector3 p = m_pPositionComponent ? m_pPositionComponent->m_vPosition : m_pActorEntry->m_vPosition;
    // Outside the view's sides, top or bottom it is gone. Before a camera has a frustum nothing is seen
    // yet, so nothing is thrown out.
    const MXWorldComponent_Camera* camera = GHGetWorldCameras(world);
    // The box runs from p to p, so the centre alone decides and the radius does not count. The
    // mask keeps the four lowest plane bits; a reject by a later plane is ignored.
    if (camera && camera->HasFrustum() &&
        (MXFrustumAABBRejectMask(camera->GetFrustum().m_aPlanes, MXAABB(p, p)) & 0xFu) != 0)
    {
        world->QueueActorDestruction(m_pActorEntry);
        return;
    }
    if (m_eAbilityType == SPAWNABILITY_NONE)
        return;
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    // Without physics the query is null, which Step treats as nothing hit, so the ability still
    // moves.
    Step(physics ? physics->CreateQuery(0) : nullptr, dt, p, m_vVelocity);
    GHMoveActor(m_pActorEntry, p);
}

void GHActorCode_SpawnAbility::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (!payload || payloadType != MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
        return;
    const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
    if (contact.m_ulData != MXActorTrigger_TriggerShapeContact_Payload::kEnter)
        return;
    const MXProjectData_ContactTag* mob = GHGetContactTag(GH_TAG_MOB);
    auto* shape =
        contact.m_pActorB ? contact.m_pActorB->GetComponent<MXActorComponent_TriggerShape>() : nullptr;
    if (!mob || !shape || !shape->HasContactTag(mob))
        return;
    auto* shooter =
        m_pActorEntry ? m_pActorEntry->GetComponent<GHActorComponent_ProjectileShooter>() : nullptr;
    if (!shooter)
        return;
    const MXVector3 p = m_pPositionComponent ? m_pPositionComponent->m_vPosition : m_pActorEntry->m_vPosition;
    // Degrees in the x-z plane: a velocity of (1, 0, 1) gives 45, and straight down gives -90.
    const float angle = std::atan2(m_vVelocity.z, m_vVelocity.x) * 180.0f / std::numbers::pi_v<float>;
    ++m_iImpacts;
    shooter->Shoot(m_pImpactPattern, p, angle, true, false, MXVector3(), false, MXVector3(), true, false);
}
