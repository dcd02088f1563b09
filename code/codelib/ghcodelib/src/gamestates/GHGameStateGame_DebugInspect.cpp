/*
 * A debug state that slows the world, picks actors under the cursor with a physics ray and prints
 * details of the chosen one. Entering stores the world, saves the subchunk drawing flag and turns
 * the inspection drawing on; leaving puts these back. In between, HandleInput does the work on
 * each call: it checks for exit, moves the text, casts the ray, updates the selection and draws
 * it. The selection is a plain pointer, so it goes through LiveSelection before it is read.
 */
#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXError.h"
#include "Framework/MXSimulationTime.h"
#include "Geometry/MXMatrix4x4.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputState.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRendererInterface.h"
#include "actor/MXActorEntry.h"
#include "gamestates/GHGameStates.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kAllGroups = 0xFFFFFFFFu;
} // namespace

// Switches the first action named "enableDebugInspect" in the render config set. False means that
// the set or the action was not found and nothing changed.
bool GHGameStateGame_DebugInspect::SetInspectDrawing(bool enabled)
{
    const auto* set = MXProjectData_Core_RenderConfigSet::FindByName("DebugInspect");
    if (!set)
        return false;
    for (const MXProjectData_Core_RenderConfig* config : set->m_apConfigs)
        for (MXProjectData_Core_RenderConfig_Action* action :
             config ? config->m_apActions : decltype(config->m_apActions)())
            if (action && action->m_strName == "enableDebugInspect")
            {
                // The visibility pass reads it on a job worker.
                std::atomic_ref<bool>(action->m_bValue).store(enabled, std::memory_order_relaxed);
                return true;
            }
    return false;
}

void GHGameStateGame_DebugInspect::OnEnter()
{
    MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance();
    m_pWorld = logic ? logic->GetWorld() : nullptr;
    m_pSelected = nullptr;
    if (MXSimulationTime::GetTimeData())
        MXSimulationTime::SetTimeScale(kCreepTimeScale);
    if (GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig())
    {
        // The old flag has to be read before it is overwritten, since OnExit restores it from
        // here.
        m_bSavedSubchunkDebug = config->m_bDrawSubchunkDebug;
        config->m_bDrawSubchunkDebug = true;
    }
    SetInspectDrawing(true);
}

MXActorEntry* GHGameStateGame_DebugInspect::LiveSelection()
{
    if (!m_pSelected || !m_pWorld)
        return m_pSelected = nullptr;
    // The creeping world may still destroy what was picked.
    const std::vector<MXActorEntry*>& actors = m_pWorld->GetAllActors();
    // The search compares addresses only, so a pointer to a destroyed actor is never followed. The
    // destruction flag is read only after the actor was found in the world's list.
    if (std::find(actors.begin(), actors.end(), m_pSelected) == actors.end() ||
        m_pSelected->m_bDestructionQueued)
        m_pSelected = nullptr;
    return m_pSelected;
}

bool GHGameStateGame_DebugInspect::HandleInput(MXInputState* input)
{
    if (!input)
        return false;
    MXInputProcess* process = MXInputProcess::GetInstance();
    MXPlatform_Controller* controller = process ? process->UpdateActiveController() : nullptr;
    // Tested before the cameras are fetched, so the state can be left even when there is nothing
    // to render with.
    if (input->GetKeyState(controller, static_cast<tInputKey>(kKeyEscape)) == INPUTSTATE_RELEASED ||
        input->GetKeyState(controller, static_cast<tInputKey>(kKeyF2)) == INPUTSTATE_RELEASED)
    {
        Finish();
        return true;
    }
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    std::vector<MXRenderCamera*> cameras;
    if (renderer)
        renderer->CollectCameras(cameras);
    if (cameras.empty() || !cameras.front())
        return false;
    const MXRenderCamera& camera = *cameras.front();

    const float u = input->GetAnalogValue(controller, ANALOGCONTROL_REL_MOUSE_X);
    const float v = input->GetAnalogValue(controller, ANALOGCONTROL_REL_MOUSE_Y);
    // Releasing the right button moves the text to the cursor, where it stays until the next
    // release.
    if (input->GetButtonState(controller, BUTTON_RMB) == INPUTSTATE_RELEASED)
    {
        m_fTextX = input->GetAnalogValue(controller, ANALOGCONTROL_ABS_MOUSE_X);
        m_fTextY = input->GetAnalogValue(controller, ANALOGCONTROL_ABS_MOUSE_Y);
    }
    const float wheel = input->GetAnalogValue(controller, ANALOGCONTROL_MOUSE_WHEEL);
    // Each call moves the index by one step however far the wheel turned. The index has no limits
    // here and may go negative; PickSlot fits it to the number of hits.
    if (wheel > 0.0f)
        ++m_iPickIndex;
    else if (wheel < 0.0f)
        --m_iPickIndex;

    // The cursor's point on the near plane, back through the projection and the view.
    MXMatrix4x4 projection;
    camera.GetProjectionMatrix(projection);
    projection.Invert();
    // Cursor values from 0 to 1 become clip coordinates from -1 to 1, with v flipped because it
    // grows downwards: u 0.75 and v 0.25 give 0.5 and 0.5.
    MXVector3 direction = projection.TransformPoint(MXVector3(2.0f * u - 1.0f, -(2.0f * v - 1.0f), 0.0f));
    direction.Normalize();
    MXMatrix4x4 view;
    camera.GetViewMatrix(view);
    view.InvertOrthonormal();
    // The direction is transformed as a point, so the result lies one unit from the camera in
    // world space. Subtracting the camera's position below turns it back into a direction.
    const MXVector3 target = view.TransformPoint(direction);
    MXVector3 origin;
    camera.GetPosition(origin);
    MXVector3 ray = target - origin;
    ray.Normalize();

    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    MXPhysicsQueryInterface* query = physics ? physics->CreateQuery(0) : nullptr;
    std::vector<MXPhysicsRaycastHit> hits;
    // A ray of no length has no direction to cast along and is left out.
    if (query && ray.LengthSquared() > 0.0f)
        query->RaycastAll(origin, ray, kPickLength, kAllGroups, &hits, true);
    // Only hits of actors can be picked (the inspection's mirror of the drawn shapes has none).
    std::erase_if(hits, [](const MXPhysicsRaycastHit& hit) { return hit.m_pActorEntry == nullptr; });
    // Without a hit the earlier selection stays, so the text does not vanish when the cursor
    // leaves the actor.
    if (!hits.empty())
        m_pSelected = hits[PickSlot(m_iPickIndex, static_cast<uint32_t>(hits.size()))].m_pActorEntry;
    DrawSelection();
    // False although the input was used: only leaving the state reports it as handled.
    return false;
}

void GHGameStateGame_DebugInspect::DrawSelection()
{
    MXActorEntry* actor = LiveSelection();
    MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface();
    if (!actor || !draw)
        return;
    GHGameSession* session = GHGameSession::GetInstance();
    char line[512];
    std::snprintf(line, sizeof(line), "Seed: %u", session ? session->GetRandomSeed() : 0u);
    draw->DrawText2DAt(line, m_fTextX, m_fTextY, 0.0f, kWhite);
    // An actor without a prefab or entry data shows an empty name in that place, as in "Actor
    // /Door (network id 5)".
    const char* templateName = actor->m_pPrefab ? actor->m_pPrefab->m_strName.c_str() : "";
    const char* instanceName = actor->m_pEntryData ? actor->m_pEntryData->m_strName.c_str() : "";
    std::snprintf(line, sizeof(line), "Actor %s/%s (network id %i)", templateName, instanceName,
                  static_cast<int>(actor->m_usNetworkId));
    draw->DrawText2DAt(line, m_fTextX, m_fTextY + kLineSpacing, 0.0f, kWhite);
}

void GHGameStateGame_DebugInspect::OnExit()
{
    // Time returns to normal speed, whatever scale was in force before the state was entered.
    if (MXSimulationTime::GetTimeData())
        MXSimulationTime::SetTimeScale(1.0f);
    if (GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig())
        config->m_bDrawSubchunkDebug = m_bSavedSubchunkDebug;
    m_pSelected = nullptr;
    if (m_pWorld)
        m_pWorld->SetUpdateEnabled(true);
    SetInspectDrawing(false);
}
