/*
 * Links actors two by two in the order they initialise. Each trigger component registers its actor
 * with the world's manager and keeps the pair id it gets back. With that id, a sensor's activation
 * is passed to the turrets of the pair, and a reset to its sensors. On each update the manager
 * also draws the trail between the two ends, and destroy callbacks clear the slots of actors that
 * go away.
 */
#include "world/GHWorldCode_ComplexTriggerManager.h"

#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_StationaryTurret.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcomponents/GHActorComponent_ComplexTrigger.h"
#include "actorcomponents/GHActorComponents.h"
#include "codelib/GHWorldAccess.h"
#include "world/MXWorld.h"

// ---- Component ----

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_ComplexTrigger)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_ComplexTrigger, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_bPairTrigger);
}

void GHActorComponent_ComplexTrigger::Init(MXProjectData_Core_Raw_ActorComponent*,
                                           MXProjectData_Core_Raw_ActorEntry*,
                                           MXProjectData_Core_Raw_ActorPrefab*,
                                           MXProjectData_Core_Raw_MXObjectTransform*)
{
    // The component asks for no updates of its own, as the manager draws the trail for both ends.
    m_uiComponentFlags &= ~kUpdateFlag;
    m_bPairTrigger = true;
    if (auto* manager = GHWorldCode_ComplexTriggerManager::Find(GHGetActorWorld(m_pActorEntry)))
        m_uiPairId = manager->Register(m_pActorEntry);
}

// Does nothing for an actor without sensor code, so ResetPair can call it on both ends, whichever
// one holds the sensor.
void GHActorComponent_ComplexTrigger::ResetSensor()
{
    if (auto* sensor = m_pActorEntry ? m_pActorEntry->GetActorCode<GHActorCode_Sensor>() : nullptr)
        sensor->Rearm();
}

// ---- Manager ----

MX_IMPLEMENT_TYPE(GHWorldCode_ComplexTriggerManager, MXWorldCode)
GH_IMPLEMENT_REFLECTED_TYPE(GHWorldCode_ComplexTriggerManager, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

// Actors may outlive the manager, so each one still in a pair must drop its callback to this
// object.
GHWorldCode_ComplexTriggerManager::~GHWorldCode_ComplexTriggerManager()
{
    for (auto& [id, pair] : m_mapPairs)
        for (MXActorEntry* actor : {pair.m_pActorA, pair.m_pActorB})
            if (actor)
                actor->RemoveDestroyCallback(this);
}

GHWorldCode_ComplexTriggerManager* GHWorldCode_ComplexTriggerManager::Find(MXWorld* world)
{
    return world ? static_cast<GHWorldCode_ComplexTriggerManager*>(world->GetWorldCode(*GetStaticType()))
                 : nullptr;
}

// The id moves on just when a pair is full. If the next id is 5, the first actor gets 5 and slot
// A, the second gets 5 and slot B, and the third starts pair 6. If the first is destroyed before
// the second arrives, its slot is empty again and the newcomer takes it.
uint32_t GHWorldCode_ComplexTriggerManager::Register(MXActorEntry* actor)
{
    if (!actor)
        return 0;
    actor->AddDestroyCallback(this);
    const uint32_t id = m_uiNextPairId;
    tPair& pair = m_mapPairs[id];
    if (!pair.m_pActorA)
        pair.m_pActorA = actor;
    else
    {
        pair.m_pActorB = actor;
        ++m_uiNextPairId;
    }
    return id;
}

void GHWorldCode_ComplexTriggerManager::OnSensorActivated(uint32_t pairId)
{
    // The loop works on a copy of the pair. An id that was not handed out yields an empty pair, so
    // nothing is activated.
    const tPair pair = m_mapPairs[pairId];
    for (MXActorEntry* actor : {pair.m_pActorA, pair.m_pActorB})
        if (actor && actor->GetComponent<GHActorComponent_ComplexTrigger>())
            if (auto* turret = actor->GetActorCode<GHActorCode_StationaryTurret>())
                turret->ActivateFromSensor();
}

void GHWorldCode_ComplexTriggerManager::ResetPair(uint32_t pairId)
{
    const tPair pair = m_mapPairs[pairId];
    for (MXActorEntry* actor : {pair.m_pActorA, pair.m_pActorB})
        if (auto* component = actor ? actor->GetComponent<GHActorComponent_ComplexTrigger>() : nullptr)
            component->ResetSensor();
}

void GHWorldCode_ComplexTriggerManager::Update(float)
{
    for (auto& [id, pair] : m_mapPairs)
    {
        if (!pair.m_pActorA || !pair.m_pActorB)
            continue;
        const MXVector3& first = pair.m_pActorA->m_vPosition;
        const MXVector3& second = pair.m_pActorB->m_vPosition;
        // Both ends are laid flat at height 0 and moved by 25 along z. A pair that has lost an
        // actor is skipped above, since a trail needs two ends.
        const MXVector3 a(first.x, 0.0f, first.z + 25.0f);
        const MXVector3 b(second.x, 0.0f, second.z + 25.0f);
        for (MXActorEntry* actor : {pair.m_pActorA, pair.m_pActorB})
            if (auto* trail = actor->GetComponent<GHActorComponent_Trail>())
            {
                trail->SetPoints(a, b);
                trail->DrawTrail();
            }
    }
}

// The pair itself stays with an empty slot, so the survivor keeps its id and still receives
// activations and resets.
void GHWorldCode_ComplexTriggerManager::OnActorDestroyed(MXActorEntry* actor)
{
    for (auto& [id, pair] : m_mapPairs)
    {
        if (pair.m_pActorA == actor)
            pair.m_pActorA = nullptr;
        if (pair.m_pActorB == actor)
            pair.m_pActorB = nullptr;
    }
}

void GHDeclareComplexTriggerTypes()
{
    GHActorComponent_ComplexTrigger::GetStaticType();
    GHWorldCode_ComplexTriggerManager::GetStaticType();
    GHWorldCode_ComplexTriggerManager::GetReflectedDataType();
}
