#include "actortrigger/MXActorTrigger.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "TypeManager/MXReachCounter.h"
#include "TypeManager/MXTypeManager.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "codelib/MXVisitCopy.h"
#include "world/MXWorldImpl.h"
#include "worldcomponents/MXWorldComponent_NetworkTriggerDispatcher.h"

#include <algorithm>

MX_IMPLEMENT_ABSTRACT_TYPE(MXActorTrigger, MXTypedObject)

void MXActorTrigger::AddListener(MXActorReactionHandler* handler)
{
    m_apListeners.push_back(handler);
}

void MXActorTrigger::RemoveListener(MXActorReactionHandler* handler)
{
    auto it = std::find(m_apListeners.begin(), m_apListeners.end(), handler);
    if (it != m_apListeners.end())
        m_apListeners.erase(it);
}

void MXActorTrigger::Fire(void* payload, MXReflectedDataType* payloadType)
{
    MXCountReached(GetType());
    MXCountReached(payloadType);
    // An event on a replica belongs to the authority's peer; a world without a dispatcher loses it.
    if (m_pOwner && m_pOwner->m_eNetworkMode == ACTOR_NETWORK_REPLICA)
    {
        // A contact our copy of the level felt with a replica may be one only the host decides on.
        if (MXForwardedTriggerRules* rules = MXWorldComponent_NetworkTriggerDispatcher::GetForwardingRules();
            rules && !rules->MayForward(m_pTriggerType))
            return;
        MXWorld* world = m_pOwner->m_pWorld;
        if (auto* dispatcher =
                world ? static_cast<MXWorldComponent_NetworkTriggerDispatcher*>(
                            world->GetWorldCode(*MXWorldComponent_NetworkTriggerDispatcher::GetStaticType()))
                      : nullptr)
            dispatcher->QueueTriggerEvent(m_pOwner->m_usNetworkId, payload, m_pTriggerType, payloadType);
        return;
    }
    // Over a copy: a handler may add or remove listeners of this trigger, or fire it again. Triggers fire
    // every frame for every actor in contact with something.
    MXVisitCopy(m_apListeners,
                [&](MXActorReactionHandler* handler)
                {
                    if (std::find(m_apListeners.begin(), m_apListeners.end(), handler) != m_apListeners.end())
                        handler->HandleTrigger(payload, payloadType);
                });
}

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_Trigger)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_Trigger, declaration)
{
    using tClass = MXActorComponent_Trigger;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_trigger");
    declaration
        .Pointer(&tClass::m_pPositionComponent, "m_pPositionComponent",
                 MXActorComponent_Object3D::GetReflectedDataType())
        .HiddenXRef();
}

MXActorComponent_Trigger::~MXActorComponent_Trigger()
{
    for (MXActorTrigger* trigger : m_apTriggers)
        delete trigger;
}

void MXActorComponent_Trigger::Init(MXProjectData_Core_Raw_ActorComponent*,
                                    MXProjectData_Core_Raw_ActorEntry*, MXProjectData_Core_Raw_ActorPrefab*,
                                    MXProjectData_Core_Raw_MXObjectTransform*)
{
    m_uiComponentFlags &= ~kUpdateFlag;
}

MXActorTrigger* MXActorComponent_Trigger::GetTrigger(MXReflectedDataType* triggerType)
{
    if (!triggerType)
        return nullptr;
    for (MXActorTrigger* trigger : m_apTriggers)
        if (trigger->m_pTriggerType == triggerType)
            return trigger;
    // Made by the type manager and checked, so a type named by data or a peer cannot pose as a trigger.
    const MXTypeInfo* typeClass = MXTypeManagerImpl::GetInstance()->FindTypeByName(triggerType->GetName());
    MXTypedObject* object = typeClass && typeClass->IsDerivedFrom(*MXActorTrigger::GetStaticType())
                                ? typeClass->Create()
                                : nullptr;
    if (!object)
    {
        MXWarning("'%s' is not an actor trigger class; no trigger is made", triggerType->GetName());
        return nullptr;
    }
    auto* trigger = static_cast<MXActorTrigger*>(object);
    trigger->SetOwner(m_pActorEntry);
    trigger->m_pTriggerType = triggerType;
    m_apTriggers.push_back(trigger);
    return trigger;
}
