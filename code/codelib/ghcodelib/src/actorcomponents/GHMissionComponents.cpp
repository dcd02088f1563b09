/*
 * Ties mission actors to the systems that follow them. Objectives report to the world's progress
 * tracker, markers place themselves on the HUD's minimap once the camera has seen them, and a
 * health tracker tells its spawner when it is destroyed. An objective has to be registered before
 * it is completed, because completion sends the type stored at registration. A marker's map object
 * also travels in the actor's network build state.
 */
#include "actorcomponents/GHMissionComponents.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Spawner.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "codelib/GHWorldAccess.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_MissionProgressTracker.h"
#include "world/MXWorldNetworkRecords.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <algorithm>

// ---- Quest objective ----

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_QuestObjective)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_QuestObjective, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_questobjective");
    MX_MEMBER(declaration, m_bIsPrimary);
}

void GHActorComponent_QuestObjective::RegisterWithTracker(eGHMissionObjectiveType type)
{
    // QUESTOBJECTIVE_COUNT means not registered yet. Refusing a second call keeps one actor from
    // being counted as two required objectives.
    if (m_eObjectiveType != QUESTOBJECTIVE_COUNT)
    {
        MXWarning(
            "Quest objective was already registered - ignoring new request - check with gameplay programmer "
            "to check actorcode registration");
        return;
    }
    // Stored before the tracker is looked up, so the objective counts as registered even if no
    // tracker is found.
    m_eObjectiveType = type;
    if (auto* tracker = GHWorldCode_MissionProgressTracker::Find(GHGetActorWorld(m_pActorEntry)))
        tracker->AddRequiredObjectives(type, 1, m_bIsPrimary);
    else
        MXWarning("Quest objective was specified but no mission tracker was present");
}

void GHActorComponent_QuestObjective::CompleteObjective()
{
    // Each call reports one more completion and nothing here remembers earlier ones, so the caller
    // has to call this once per objective.
    if (auto* tracker = GHWorldCode_MissionProgressTracker::Find(GHGetActorWorld(m_pActorEntry)))
        tracker->AddCompletedObjectives(m_eObjectiveType, 1, m_bIsPrimary);
}

// ---- Minimap marker ----

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_ShowOnMinimap)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_ShowOnMinimap, declaration)
{
    using T = GHActorComponent_ShowOnMinimap;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_turretmodule");
    GHDeclareActorLink(declaration, &T::m_pPositionComponent, "m_pPositionComponent",
                       "MXActorComponent_Object3D");
    MX_MEMBER(declaration, m_eDisplayOnMapAs);
    MX_MEMBER(declaration, m_bVisible);
}

void GHActorComponent_ShowOnMinimap::Update(float)
{
    if (m_bOnMinimap || !m_bVisible || !m_pActorEntry)
        return;
    const MXWorldComponent_Camera* camera = GHGetWorldCameras(GHGetActorWorld(m_pActorEntry));
    const auto* transform = m_pPositionComponent ? m_pPositionComponent
                                                 : m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    if (!camera || !camera->HasFrustum() || !transform)
        return;
    // The marker is tested as a point. A plane value of zero or less counts as outside: with a = 1
    // and d = -5, x = 5 gives 0 and is rejected, while x = 6 gives 1 and passes.
    const MXVector3& p = transform->m_vPosition;
    for (const MXPlane& plane : camera->GetFrustum().m_aPlanes)
        if (plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d <= 0.0f)
            return;
    GHGameSession* session = GHGameSession::GetInstance();
    auto* hud = session ? dynamic_cast<GHInterfaceCode_HUD*>(session->GetHUD()) : nullptr;
    // A HUD whose grid is not set up yet refuses the object: try again next frame.
    if (m_eDisplayOnMapAs != GHInterfaceCode_HUD::MAPOBJECT_NONE && hud &&
        !hud->AddMinimapObject(this, m_pActorEntry->m_usNetworkId, static_cast<uint32_t>(m_eDisplayOnMapAs),
                               p.x, p.z))
        return;
    // Also reached with MAPOBJECT_NONE or without a HUD. In both cases there is nothing to add,
    // and the flag ends the frustum test for later frames.
    m_bOnMinimap = true;
}

// An id of -1 tells the HUD that there is no map object to take away, only an owner to forget.
void GHActorComponent_ShowOnMinimap::RemoveFromMinimap()
{
    GHGameSession* session = GHGameSession::GetInstance();
    auto* hud = session ? dynamic_cast<GHInterfaceCode_HUD*>(session->GetHUD()) : nullptr;
    // The HUD forgets the owner in any case: it must never hold a component that is gone.
    if (hud)
        hud->RemoveMinimapObject(this, m_eDisplayOnMapAs != GHInterfaceCode_HUD::MAPOBJECT_NONE && m_pActorEntry
                                           ? static_cast<int32_t>(m_pActorEntry->m_usNetworkId)
                                           : -1);
    // With the flag cleared, Update adds the marker again the next time it is in view, unless
    // m_bVisible is off.
    m_bOnMinimap = false;
}

void GHActorComponent_ShowOnMinimap::WriteNetworkBuild(tNetworkBuild_ActorState& state)
{
    // Narrowed to 16 bits for the wire; ReadNetworkBuild checks the range before casting back.
    state.m_uiShowOnMinimapAs = static_cast<uint16_t>(m_eDisplayOnMapAs);
}

void GHActorComponent_ShowOnMinimap::ReadNetworkBuild(const tNetworkBuild_ActorState& state)
{
    // A peer's value outside the table shows nothing.
    m_eDisplayOnMapAs = state.m_uiShowOnMinimapAs < GHInterfaceCode_HUD::MAPOBJECT_COUNT
                            ? static_cast<GHInterfaceCode_HUD::tMapObject>(state.m_uiShowOnMinimapAs)
                            : GHInterfaceCode_HUD::MAPOBJECT_NONE;
}

// ---- Spawner health tracker ----

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_SpawnerHealthTracker)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_SpawnerHealthTracker, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_healthtracker_spawner");
}

GHActorComponent_SpawnerHealthTracker::~GHActorComponent_SpawnerHealthTracker()
{
    if (m_pSpawner)
        m_pSpawner->OnTrackerDestroyed(this);
}

// The results are dropped: the calls matter only for what GetStaticType does when it runs. A
// component type added here needs its own line.
void GHDeclareMissionComponentTypes()
{
    GHActorComponent_QuestObjective::GetStaticType();
    GHActorComponent_ShowOnMinimap::GetStaticType();
    GHActorComponent_SpawnerHealthTracker::GetStaticType();
}
