/*
 * Switches a player's camera to a fixed position while the player is in contact with the zone.
 * Init_PostComponents finds the zone's trigger component, listens to its shape contacts and works
 * out the world position. HandleTrigger then filters the contacts down to players entering or
 * leaving, and SendCustomCamera fires a camera trigger on the player's own actor.
 * ToggleCameraEnabled sends the same message to the tagged players when the zone is switched.
 */
#include "actorcode/GHActorCode_CustomCameraZone.h"

#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "projectdata/GHTags.h"

#include <vector>

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_CustomCameraZone)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_CustomCameraZone, declaration)
{
    using T = GHActorCode_CustomCameraZone;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareActorLink(declaration, &T::m_pTriggerComponent, "m_pTriggerComponent",
                       "MXActorComponent_Trigger");
    MX_MEMBER(declaration, m_vCameraPosition);
    MX_MEMBER(declaration, m_bCameraEnabled);
}

// Leaves the listener list, so that the trigger does not call a destroyed object.
GHActorCode_CustomCameraZone::~GHActorCode_CustomCameraZone()
{
    if (m_pTriggerComponent)
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->RemoveListener(this);
}

void GHActorCode_CustomCameraZone::Init_PostComponents(int32_t)
{
    // Placed data cannot name the sibling: the zone's actor's own trigger component is the one.
    if (!m_pTriggerComponent && m_pActorEntry)
        m_pTriggerComponent = m_pActorEntry->GetComponent<MXActorComponent_Trigger>();
    if (m_pTriggerComponent)
        m_pTriggerComponent->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(this);
    const auto* transform =
        m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr;
    // The member is an offset from the zone's position, without its rotation: a zone at (10, 0, 5)
    // with offset (0, -20, 3) gives (10, -20, 8). It is computed once, so moving the zone later
    // does not move the camera.
    m_vWorldCameraPosition = transform ? transform->m_vPosition + m_vCameraPosition : m_vCameraPosition;
}

void GHActorCode_CustomCameraZone::HandleTrigger(void* payload, MXReflectedDataType* payloadType)
{
    // A disabled zone ignores leaving as well as entering; ToggleCameraEnabled has already sent
    // the "off" by then.
    if (payloadType != MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType() ||
        !m_bCameraEnabled)
        return;
    const auto& contact = *static_cast<const MXActorTrigger_TriggerShapeContact_Payload*>(payload);
    // Contact phases other than enter and leave are dropped.
    if (contact.m_ulData != MXActorTrigger_TriggerShapeContact_Payload::kEnter &&
        contact.m_ulData != MXActorTrigger_TriggerShapeContact_Payload::kLeave)
        return;
    if (!contact.DoesOtherActorHaveTag(GHGetContactTag(GH_TAG_PLAYER)))
        return;
    SendCustomCamera(contact.m_pActorB,
                     contact.m_ulData == MXActorTrigger_TriggerShapeContact_Payload::kEnter,
                     m_vWorldCameraPosition);
}

void GHActorCode_CustomCameraZone::SendCustomCamera(MXActorEntry* actor, bool on, const MXVector3& position)
{
    // An actor that is null or has no trigger component is passed over silently.
    auto* triggers = actor ? actor->GetComponent<MXActorComponent_Trigger>() : nullptr;
    if (!triggers)
        return;
    GHActorTrigger_CustomCamera_Payload payload;
    payload.m_bCustomCamera = on;
    payload.m_vCameraOverride = position;
    triggers->GetTrigger<GHActorTrigger_CustomCamera>()->Fire(
        &payload, GHActorTrigger_CustomCamera_Payload::GetReflectedDataType());
}

void GHActorCode_CustomCameraZone::ToggleCameraEnabled()
{
    // Flipped before sending, because the new value is also the on or off that the players
    // receive. Nothing here checks whether a player is inside the zone.
    m_bCameraEnabled = !m_bCameraEnabled;
    std::vector<MXActorEntry*> players;
    MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_PLAYER), players);
    for (MXActorEntry* player : players)
        SendCustomCamera(player, m_bCameraEnabled, m_vWorldCameraPosition);
}
