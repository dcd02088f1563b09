/*
 * Flies a thrown projectile out in a straight line and back to the actor that launched it,
 * tethering mobs it touches. Launch sets speed, range and slowing; Update then moves the actor,
 * turns it round at the end of its range or at a wall, and queues its destruction once it is home
 * or its owner is gone. HandleTrigger records each tethered mob by network ID, and the destructor
 * sends those mobs their release. Init_PostComponents must run before the flight, as it finds the
 * radius and position component that Update uses.
 */
#include "actorcode/interactable/GHActorCode_HandSquid.h"

#include "Foundation/MXError.h"
#include "Physics/MXPhysicsInterface.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/interactable/GHPickupFall.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cmath>

namespace
{
float GHReturnHeight()
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config && config->m_pAbilities ? config->m_pAbilities->m_fBuzzsawHeightOffset
                                          : GHProjectData_ConfigAbilities().m_fBuzzsawHeightOffset;
}
} // namespace

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_HandSquid)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_HandSquid, declaration)
{
    using T = GHActorCode_HandSquid;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    MX_MEMBER(declaration, m_vVelocity);
    MX_MEMBER(declaration, m_fRange);
    MX_MEMBER(declaration, m_fDamage);
    MX_MEMBER(declaration, m_fRagdollForce);
    MX_MEMBER(declaration, m_fStopDistance);
    MX_MEMBER(declaration, m_fStartSpeed);
    MX_MEMBER(declaration, m_eMaxWeightClass);
}

GHActorCode_HandSquid::~GHActorCode_HandSquid()
{
    // m_bListening is set where the listener is added, so this removal pairs with a registration
    // that really took place.
    if (m_bListening && m_pTriggerComponent)
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
    MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : nullptr;
    // Mobs are looked up again by ID because one may have been destroyed since it was tethered;
    // those no longer found are skipped.
    for (uint16_t id : m_ausTetheredIds)
        if (MXActorEntry* mob = world ? world->GetActorByNetworkId(id) : nullptr)
        {
            GHActorTrigger_HarpoonTether_Payload release;
            release.m_bTetherActive = false;
            release.m_uiHarpoonNetworkID = m_pActorEntry->m_usNetworkId;
            GHFirePickupTrigger<GHActorTrigger_HarpoonTether>(mob, release);
        }
}

void GHActorCode_HandSquid::Init_PostComponents(int32_t)
{
    // Prefab data cannot name the actor's own components: the actor's are the ones.
    if (!m_pTriggerComponent && m_pActorEntry)
        m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (m_pTriggerComponent && !m_bListening)
    {
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
        m_bListening = true;
    }
    auto* shape = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_TriggerShape>() : nullptr;
    if (!shape)
        MXFatal("Buzzsaw Requires a Trigger Shape.");
    // Update adds this radius to its wall test, so the projectile's edge rather than its centre
    // stops at a wall.
    m_fRadius = shape->m_fTriggerRadius;
    if (!m_pPositionComponent && m_pActorEntry)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
}

float GHActorCode_HandSquid::Launch(const MXVector3& direction, uint16_t owner)
{
    m_vVelocity = direction;
    m_vVelocity.Normalize();
    m_bReturning = false;
    m_fSpeed = m_fStartSpeed;
    m_fTravelLeft = m_fRange;
    m_usOwnerNetworkId = owner;
    if (m_fRange > 0.0f)
    {
        // Constant slowing that uses up the range just as the speed reaches zero. A start speed of
        // 1000 over a range of 500 gives -1000, a stop after one second.
        m_fDeceleration = -0.5f * m_fStartSpeed * m_fStartSpeed / m_fRange;
        return m_fSpeed;
    }
    // No outbound flight (the slowing would divide by the range): it turns back at once, and gains the
    // start speed in a second on the way home.
    m_fDeceleration = -std::fabs(m_fStartSpeed);
    if (m_pPositionComponent)
        TurnBack(m_pPositionComponent->m_vPosition);
    return m_fSpeed;
}

void GHActorCode_HandSquid::Finish()
{
    // Destruction is queued, and Update still writes the position after calling this.
    if (MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : nullptr)
        world->QueueActorDestruction(m_pActorEntry);
}

const MXVector3* GHActorCode_HandSquid::FindOwner(const MXVector3& here)
{
    MXWorld* world = m_pActorEntry ? GHGetActorWorld(m_pActorEntry) : nullptr;
    MXActorEntry* owner = world ? world->GetActorByNetworkId(m_usOwnerNetworkId) : nullptr;
    auto* place = owner ? owner->GetComponent<MXActorComponent_Object3D>() : nullptr;
    // A vanished owner, or one at exactly this position, ends the flight. Callers must handle the
    // null; otherwise the pointer leads straight into the owner's component, so it should not be
    // kept.
    if (!place || place->m_vPosition == here)
    {
        Finish();
        return nullptr;
    }
    return &place->m_vPosition;
}

float GHActorCode_HandSquid::GetReturnDistance(const MXVector3& point)
{
    const MXVector3 here = m_pPositionComponent ? m_pPositionComponent->m_vPosition : point;
    const MXVector3* owner = FindOwner(here);
    return owner ? (point - *owner).Length() : 0.0f;
}

void GHActorCode_HandSquid::TurnBack(const MXVector3& from)
{
    m_bReturning = true;
    // The distance is 0 when the owner is gone, which makes the next Update return at once. The
    // speed restarts from zero and the negative m_fDeceleration then drives it below zero, which
    // is what shortens the distance on the way home.
    m_fTravelLeft = GetReturnDistance(from);
    m_fSpeed = 0.0f;
}

void GHActorCode_HandSquid::Update(float dt)
{
    if (m_fTravelLeft <= 0.0f || !m_pPositionComponent)
        return;
    const MXVector3 P = m_pPositionComponent->m_vPosition;
    MXVector3 step = m_vVelocity * (m_fSpeed * dt);
    float length = step.Length();
    if (!m_bReturning)
    {
        // The last outbound step is cut to what remains of the range, so a long frame cannot
        // overshoot it.
        if (length > m_fTravelLeft)
        {
            step *= m_fTravelLeft / length;
            length = m_fTravelLeft;
        }
        m_fTravelLeft -= length;
    }
    else
    {
        const MXVector3* owner = FindOwner(P);
        if (!owner)
        {
            m_fTravelLeft = 0.0f;
            return;
        }
        const MXVector3 T = *owner + MXVector3(0.0f, 0.0f, GHReturnHeight());
        const float d = (P - T).Length();
        // The speed is negative here, so the remaining distance shrinks. With 300 left, an owner
        // now 400 away, speed -500 and dt 0.1, it becomes 250, and the projectile keeps closing in
        // even on an owner who runs away.
        m_fTravelLeft = std::min(m_fTravelLeft, d) + m_fSpeed * dt;
        if (m_fTravelLeft < m_fStopDistance)
            m_fTravelLeft = 0.0f;
        const MXVector3 away = P - T;
        // Places the projectile on the line from the home point through its present position,
        // m_fTravelLeft away from home. The test on d avoids a division by zero when it is already
        // there.
        const MXVector3 point = d > 0.0f ? T + away * (std::max(m_fTravelLeft, 0.0f) / d) : T;
        step = point - P;
        length = step.Length();
    }
    MXVector3 N = P + step;

    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    MXPhysicsQueryInterface* query = physics ? physics->CreateQuery(0) : nullptr;
    MXPhysicsRaycastHit hit;
    if (query && length > 0.0f &&
        query->RaycastNearest(P, step * (1.0f / length), length + m_fRadius, kWallFilterMask, &hit))
    {
        // The centre is set one radius off the wall along its normal, with y flattened to 0. A
        // wall turns an outbound projectile round but ends one that is returning.
        N = MXVector3(hit.m_vPosition.x + hit.m_vNormal.x * m_fRadius, 0.0f,
                      hit.m_vPosition.z + hit.m_vNormal.z * m_fRadius);
        if (!m_bReturning)
            TurnBack(N);
        else
            m_fTravelLeft = 0.0f;
    }
    if (m_fTravelLeft <= 0.0f)
    {
        if (!m_bReturning)
            TurnBack(N);
        else
            Finish(); // home
    }
    // The slowing comes after the move and after any TurnBack, so a projectile that has just
    // turned starts the next frame with a negative speed.
    m_fSpeed += m_fDeceleration * dt;
    if (m_fSpeed < 0.0f)
        m_bReturning = true;
    m_pPositionComponent->m_vPosition = N;
    if (m_pActorEntry->m_pWorld)
        m_pActorEntry->SetPosition(N, false);
}

void GHActorCode_HandSquid::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    if (!payload || payloadType != MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType())
        return;
    const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
    if (contact.m_ulData != MXActorTrigger_TriggerShapeContact_Payload::kEnter ||
        !contact.DoesOtherActorHaveTag(GHGetContactTag(GH_TAG_MOB)))
        return;
    // This actor can be either side of the contact; the mob is the other one.
    MXActorEntry* mob = contact.m_pActorA == m_pActorEntry ? contact.m_pActorB : contact.m_pActorA;
    if (!mob)
        return;
    const uint16_t id = mob->m_usNetworkId;
    // A mob is tethered once per projectile, even if it is touched again on the way back.
    if (std::find(m_ausTetheredIds.begin(), m_ausTetheredIds.end(), id) != m_ausTetheredIds.end())
        return;
    GHActorTrigger_HarpoonTether_Payload tether;
    tether.m_bTetherActive = true;
    tether.m_uiHarpoonNetworkID = m_pActorEntry->m_usNetworkId;
    tether.m_uiWeightClass = static_cast<uint16_t>(m_eMaxWeightClass);
    tether.m_fDamage = m_fDamage;
    tether.m_fRagdollForce = m_fRagdollForce;
    // m_vVelocity keeps the outbound direction for the whole flight, so the push is reversed while
    // returning.
    MXVector3 direction = m_bReturning ? m_vVelocity * -1.0f : m_vVelocity;
    direction.Normalize();
    tether.m_vForceDir = direction;
    GHFirePickupTrigger<GHActorTrigger_HarpoonTether>(mob, tether);
    m_ausTetheredIds.push_back(id);
}

MXVector3 GHBuzzsawDirection(float degrees)
{
    // The direction lies in the xz plane: 0 degrees points along +x and 90 degrees along +z.
    const float radians = degrees * 3.14159265f / 180.0f;
    return MXVector3(std::cos(radians), 0.0f, std::sin(radians));
}
