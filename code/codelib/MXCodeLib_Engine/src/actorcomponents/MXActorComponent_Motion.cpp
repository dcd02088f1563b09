#include "actorcomponents/MXActorComponent_Motion.h"

#include "Foundation/MXError.h"
#include "Geometry/MXTransformSpace.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/MXActorTrigger_WorldGeomContact.h"
#include "world/MXWorldImpl.h"
#include "world/MXWorldNetworkRecords.h"

#include <algorithm>
#include <cmath>

void MXEnumDeclaration<eMotionStyle>::Declare(MXEnumConverterBase& table)
{
    table.AddString(MOTIONSTYLE_NO_COLLISION, "No collision");
    table.AddString(MOTIONSTYLE_CHARACTER_CONTROLLER, "Character controller");
    table.AddString(MOTIONSTYLE_RAYCAST_CONTROLLER, "Raycast controller");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXActorTrigger_WorldGeomContact_Payload, declaration)
{
    (void)declaration;
}

MX_IMPLEMENT_ACTOR_TRIGGER(MXActorTrigger_WorldGeomContact)
MX_IMPLEMENT_REFLECTED_TYPE(MXActorTrigger_WorldGeomContact, declaration)
{
    (void)declaration;
}

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_Motion)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_Motion, declaration)
{
    using tClass = MXActorComponent_Motion;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration
        .Pointer(&tClass::m_pPositionComponent, "m_pPositionComponent",
                 MXActorComponent_Object3D::GetReflectedDataType())
        .HiddenXRef();
    MX_MEMBER(declaration, m_fFriction);
    MX_MEMBER(declaration, m_vVelocity);
    MX_MEMBER(declaration, m_fCharacterControllerCapsuleHeight);
    MX_MEMBER(declaration, m_fCharacterControllerCapsuleRadius);
    MX_MEMBER(declaration, m_fCharacterControllerCapsuleSkinWidth);
    MX_MEMBER(declaration, m_bRaycastControllerSnapToGround);
    MX_MEMBER(declaration, m_vPositionConstraintMask);
    MX_MEMBER(declaration, m_fCharControllerSlopeLimit);
    MX_MEMBER(declaration, m_eMotionStyle);
}

namespace
{
constexpr uint32_t kControllerBit = 1u << PHYSICSGROUP_CHARACTER_CONTROLLER;

MXPhysicsQueryInterface* SceneQuery()
{
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    return physics ? physics->CreateQuery(0) : nullptr;
}

MXVector3 Scaled(const MXVector3& a, const MXVector3& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

MXVector3 Unit(const MXVector3& v, float& length)
{
    length = v.Length();
    return length != 0.0f ? v / length : v;
}
} // namespace

MXActorComponent_Motion::~MXActorComponent_Motion()
{
    RemoveController();
}

void MXActorComponent_Motion::RemoveController()
{
    if (!m_pCharacterController)
        return;
    if (MXPhysicsActorInterface* actors = MXPhysicsInterface::GetRunningActorInterface())
        actors->RemoveCharacterController(m_pCharacterController);
    else
        // Physics ended first and detached the controller from its scene: ours is the last reference.
        m_pCharacterController->Release();
    m_pCharacterController = nullptr;
}

void MXActorComponent_Motion::Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
                                   MXProjectData_Core_Raw_ActorPrefab*,
                                   MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    if (!m_pPositionComponent && m_pActorEntry)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    MXVector3 position;
    if (transform && transform->m_WorldTransform)
    {
        const MXTransformSpace& world = *transform->m_WorldTransform;
        m_mRotation = world.m_mRigid.GetMatrix3x3();
        position = world.m_vPosition;
    }
    m_bOnGround = false;
    m_bUsesCharacterController = m_eMotionStyle == MOTIONSTYLE_CHARACTER_CONTROLLER;
    if (!m_bUsesCharacterController)
        return;
    RemoveController();
    MXPhysicsActorInterface* actors = MXPhysicsInterface::GetRunningActorInterface();
    if (!actors)
    {
        MXWarning("No physics: the actor moves without collision");
        return;
    }
    MXPhysicsCharacterControllerDescriptor descriptor;
    descriptor.m_fHalfHeight = m_fCharacterControllerCapsuleHeight * 0.5f;
    descriptor.m_fRadius = m_fCharacterControllerCapsuleRadius;
    descriptor.m_fSlopeLimit = m_fCharControllerSlopeLimit;
    descriptor.m_fStepOffset = 25.0f;
    descriptor.m_iGroup = PHYSICSGROUP_CHARACTER_CONTROLLER;
    descriptor.m_fContactOffset = m_fCharacterControllerCapsuleSkinWidth;
    // The description takes the capsule's centre; the actor's position is its foot, so the capsule
    // starts standing on what is under the actor rather than sunk into it.
    descriptor.m_vPosition =
        position +
        MXVector3(0.0f, 0.0f, descriptor.m_fHalfHeight + descriptor.m_fRadius + descriptor.m_fContactOffset);
    descriptor.m_iReserved = -1;
    descriptor.m_ulSceneId = 0;
    descriptor.m_iVerticalPassThrough = 1;
    m_pCharacterController = actors->CreateCharacterController(descriptor);
}

bool MXActorComponent_Motion::Ray(MXPhysicsQueryInterface* query, const MXVector3& origin,
                                  const MXVector3& direction, float length, MXPhysicsRaycastHit& hit) const
{
    if (!query || direction.LengthSquared() == 0.0f)
        return false;
    // The actor's own capsule would block every ray that starts inside it; controllers never meet each
    // other anyway.
    const uint32_t mask = m_pCharacterController ? m_uiQueryGroupMask & ~kControllerBit : m_uiQueryGroupMask;
    return query->RaycastNearest(origin, direction, length, mask, &hit);
}

void MXActorComponent_Motion::MoveController(MXPhysicsQueryInterface* query, const MXVector3& P, MXVector3& T)
{
    const float h = m_fCharacterControllerCapsuleHeight;
    const float r = m_fCharacterControllerCapsuleRadius;
    MXVector3& V = m_vVelocity;
    float L = 0.0f;
    const MXVector3 D = Unit(T - P, L);
    bool fallingOnto = false;
    MXPhysicsRaycastHit hit;

    if (m_bUsesCharacterController)
    {
        if (Ray(query, P + MXVector3(0.0f, 0.0f, 2.0f * h), D, L, hit))
        {
            T.z = hit.m_vPosition.z;
            fallingOnto = V.z < 0.0f;
        }
        if (V.x != 0.0f &&
            Ray(query, P + MXVector3(0.0f, 0.0f, 0.5f * h), MXVector3(V.x > 0.0f ? 1.0f : -1.0f, 0.0f, 0.0f),
                1.1f * r, hit) &&
            1.05f * r > std::fabs(hit.m_vPosition.x - P.x))
            V.x = 0.0f;
    }

    if (D.x != 0.0f)
    {
        const MXVector3 along(T.x > P.x ? 1.0f : -1.0f, 0.0f, 0.0f);
        if (Ray(query, P + MXVector3(0.0f, 0.0f, h), along, 100.0f, hit) && hit.m_vNormal.Dot(along) < -0.9f)
        {
            const float wall = hit.m_vPosition.x + hit.m_vNormal.x * 100.0f;
            const float free = along.x < 0.0f ? P.x - wall : wall - P.x;
            if (free <= 0.0f)
                T.x = P.x;
            else
            {
                const MXVector3 step = T - P;
                const float length = step.Length();
                if (length > free)
                    T.x = P.x + (step * (free / std::fabs(step.x))).x;
            }
        }
    }

    MXPhysicsCharacterController& controller = *m_pCharacterController;
    uint32_t flags = controller.Move(T, true, 0, m_uiQueryGroupMask, true);
    controller.GetFootPosition(T);
    // The move's own contacts: the snap and the ground probe below would replace them with the ground's.
    m_aMoveContacts.clear();
    controller.GetContacts(m_aMoveContacts);

    if (fallingOnto || m_bRaycastControllerSnapToGround ||
        (m_bStickToGround && controller.GetGroundState() != 2))
    {
        const uint32_t snapFlags = controller.Move(T + MXVector3(0.0f, 0.0f, std::max(-L, -100.0f)), true, 0,
                                                   m_uiQueryGroupMask, false);
        if (controller.GetGroundState() == 2)
            flags |= snapFlags;
        else
        {
            m_bStickToGround = false;
            controller.Move(T, false, 0, m_uiQueryGroupMask, false);
        }
        controller.GetFootPosition(T);
    }
    m_bSideContact = (flags & PHYSICS_CONTROLLER_COLLISION_SIDES) != 0;

    if (flags != 0)
    {
        m_uiLastCollisionFlags = flags;
        MXActorTrigger_WorldGeomContact_Payload payload;
        payload.m_bRaycastContact = false;
        bool unused = false;
        controller.GetLastContactNormal(payload.m_Hit.m_vNormal, unused);
        // A move stopped at the side reports the face that stopped it, not the ground it stands on.
        if (m_bSideContact)
        {
            const float groundCos = std::cos(m_fCharControllerSlopeLimit * 0.017453292f);
            for (const tPhysicsControllerContact& contact : m_aMoveContacts)
                if (contact.m_vNormal.z < groundCos)
                    payload.m_Hit.m_vNormal = contact.m_vNormal;
        }
        // Lent to the payload rather than copied, and taken back after the event.
        payload.m_aContactPoints.swap(m_aMoveContacts);
        payload.m_vMovement = T - P;
        ReportContact(payload);
        m_aMoveContacts.swap(payload.m_aContactPoints);
    }
    if (std::fabs(V.z) < 1.0f)
        m_uiLastCollisionFlags = controller.ProbeGround();
    m_bOnGround = controller.GetGroundState() == 2;
}

void MXActorComponent_Motion::MoveByRays(MXPhysicsQueryInterface* query, const MXVector3& P, MXVector3& T)
{
    MXPhysicsRaycastHit hit;
    const MXVector3 top = Ray(query, P, MXVector3(0.0f, 0.0f, 1.0f), 150.0f, hit)
                              ? hit.m_vPosition + hit.m_vNormal * 10.0f
                              : P + MXVector3(0.0f, 0.0f, 150.0f);
    float L = 0.0f;
    const MXVector3 D = Unit(T - top, L);
    if (Ray(query, top, D, L, hit) && m_bRaycastControllerSnapToGround)
    {
        m_vVelocity = MXVector3();
        T = hit.m_vPosition - D * 10.0f;
        MXActorTrigger_WorldGeomContact_Payload payload;
        payload.m_bRaycastContact = true;
        payload.m_Hit = hit;
        ReportContact(payload);
    }

    m_bOnGround = false;
    const float extra = m_bRaycastControllerSnapToGround ? 100.0f : 50.0f;
    if (Ray(query, MXVector3(T.x, T.y, std::max(T.z, P.z)), MXVector3(0.0f, 0.0f, -1.0f),
            std::fabs(P.z - T.z) + extra, hit))
    {
        m_bOnGround = true;
        // A step that ends under the ground it found crossed that ground: a fast fall (a long frame, a
        // push into the air) lands on it rather than inside it, whether or not the actor follows the ground.
        if (m_bRaycastControllerSnapToGround ||
            (m_bRaycastControllerFollowGround && hit.m_vPosition.z + 1.0f >= T.z) || hit.m_vPosition.z > T.z)
            T = hit.m_vPosition + MXVector3(0.0f, 0.0f, 10.0f);
    }
    else if (!m_bRaycastControllerSnapToGround && m_bRaycastControllerFollowGround)
    {
        float length = 0.0f;
        const MXVector3 direction = Unit(T - P, length);
        if (length > 0.0f && Ray(query, P, direction, length, hit))
        {
            m_bOnGround = true;
            T = hit.m_vPosition - direction * 10.0f;
        }
    }
}

void MXActorComponent_Motion::Update(float dt)
{
    if (!m_pPositionComponent)
        return;
    if (m_bSkipNextUpdate)
    {
        m_bSkipNextUpdate = false;
        return;
    }
    m_bSideContact = false;

    // A controller's step whose way across the ground is longer than kLongestControllerStep is cut into
    // pieces, each moved as a frame of its own: the controller's head-high ray along a longer step reaches a
    // wall's face past the 100 units that the waist-high ray keeps the actor from it, and took the face's
    // height for ground, so a long frame lifted the actor up a tall wall and out over it. Only the way
    // across counts (a fall straight down meets no face); the longest step stays the frame's as a whole.
    uint32_t pieces = 1;
    float maxStep = m_fMaxStepLength;
    if (m_pCharacterController)
    {
        MXVector3 step = m_vVelocity * dt;
        const float length = step.Length();
        if (length > m_fMaxStepLength)
            step *= m_fMaxStepLength / length;
        const float across = std::sqrt(step.x * step.x + step.y * step.y);
        const float needed = std::ceil(across / kLongestControllerStep);
        if (needed > 1.0f)
            pieces = needed < static_cast<float>(kMostControllerSteps) ? static_cast<uint32_t>(needed)
                                                                       : kMostControllerSteps;
        maxStep = m_fMaxStepLength / static_cast<float>(pieces);
    }
    bool sideContact = false;
    // A contact handler that teleported the actor asked to skip the next update: the rest of this one goes.
    for (uint32_t piece = 0; piece < pieces && (piece == 0 || !m_bSkipNextUpdate); ++piece)
    {
        Advance(dt / static_cast<float>(pieces), maxStep);
        sideContact = sideContact || m_bSideContact;
    }
    m_bSideContact = sideContact;
}

void MXActorComponent_Motion::Advance(float dt, float maxStep)
{
    m_bSideContact = false;
    m_pPositionComponent->m_mRotation = m_mRotation;

    const MXVector3 P = m_pPositionComponent->m_vPosition;
    MXVector3 step = m_vVelocity * dt;
    const float stepLength = step.Length();
    if (stepLength > maxStep)
        step *= maxStep / stepLength;
    MXVector3 T = P + step;

    if (m_pCharacterController)
        MoveController(SceneQuery(), P, T);
    else if (m_eMotionStyle == MOTIONSTYLE_RAYCAST_CONTROLLER)
        MoveByRays(SceneQuery(), P, T);

    MXVector3 N = Scaled(T, m_vPositionConstraintMask);
    const MXVector3& V = m_vVelocity;
    if (V.z > 0.0f && V.x != 0.0f && N.x == P.x && m_bOnGround)
        N.z = P.z;
    if (m_bClampToUpdateWindows && m_pActorEntry && m_pActorEntry->m_pWorld)
        m_pActorEntry->m_pWorld->ClampToUpdateWindows(N);
    if (!(N == P))
    {
        m_pPositionComponent->m_vPosition = N;
        if (m_pActorEntry)
        {
            if (m_pActorEntry->m_pWorld)
                m_pActorEntry->SetPosition(N, false);
            else
                m_pActorEntry->m_vPosition = N;
        }
    }
    for (float* component : {&m_vVelocity.x, &m_vVelocity.y, &m_vVelocity.z})
        if (std::fabs(*component) < 0.001f)
            *component = 0.0f;
}

void MXActorComponent_Motion::ReportContact(MXActorTrigger_WorldGeomContact_Payload& payload)
{
    auto* triggers = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Trigger>() : nullptr;
    if (!triggers)
        return;
    MXActorTrigger* trigger = triggers->GetTrigger<MXActorTrigger_WorldGeomContact>();
    if (!trigger)
        return;
    trigger->Fire(&payload, MXActorTrigger_WorldGeomContact_Payload::GetReflectedDataType());
}

float MXActorComponent_Motion::SweepDistance(const MXAABB& box, float dt, bool lift, float height)
{
    if (dt == 0.0f)
        dt = 1.0f;
    const float reach = m_vVelocity.Length() * dt;
    if (reach == 0.0f || !m_pPositionComponent)
        return 0.0f;
    MXVector3 start = m_pPositionComponent->m_vPosition + MXVector3(0.0f, 0.0f, height);
    MXAABB swept = box;
    if (lift)
        start.z += box.m_vMax.z - box.m_vMin.z;
    else
        swept.m_vMax.z -= height;
    MXPhysicsQueryInterface* query = SceneQuery();
    if (!query)
        return reach;
    // Every moving actor sweeps each frame: the hit list keeps its storage.
    thread_local std::vector<MXPhysicsSweepHit> hits;
    hits.clear();
    if (query->SweepNearest(hits, 1, swept, m_pPositionComponent->m_mRotation, start, m_vVelocity * dt,
                            m_uiQueryGroupMask, 0) > 0)
        return hits.front().m_fDistance;
    return reach;
}

void MXActorComponent_Motion::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    // A vanishing step between two far updates divides to infinity: keep the last usable velocity.
    const MXVector3& velocity = state.m_vVelocity;
    if (std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z))
        m_vVelocity = velocity;
}
