#include "process/MXGameLogicProcess.h"

#include "Framework/MXSimulationTime.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Geometry.h"
#include "Rendering/MXRenderPipeline.h"
#include "Rendering/MXRendererInterface.h"
#include "gamestates/MXGameStateManagerImpl.h"
#include "process/MXCachedXRefLookup.h"
#include "world/MXWorldImpl.h"

MX_IMPLEMENT_TYPE(MXGameLogicProcess, MXProcess)

namespace
{
constexpr const char* kChannel = "GameLogic";
constexpr const char* kInitialStateName = "initial";
bool s_bFirstStatePushedByStartup = false;

// The world's active window mask (all bits without a world): what the visibility pass culls pawns by. Pawns
// carry their actor's update-region mask, whose bits are the world's update windows; the camera areas are
// numbered apart from those and are no measure of them. Main thread.
uint64_t ActiveWindowBits(const MXWorld* world)
{
    return world ? world->GetActiveWindowMask() : ~uint64_t(0);
}
} // namespace

MXGameLogicProcess::MXGameLogicProcess() : m_pGameStateManager(new MXGameStateManagerImpl) {}

MXGameLogicProcess::~MXGameLogicProcess()
{
    // The source reads this process's world.
    MXRenderNodeHandler_CalculateVisiblePawns::SetActiveRegionSource(nullptr);
    delete m_pGameStateManager;
    m_pGameStateManager = nullptr;
    // Destroying the process ends the world it owns.
    delete m_pWorld;
    m_pWorld = nullptr;
}

void MXGameLogicProcess::SetFirstStatePushedByStartup(bool pushedByStartup)
{
    s_bFirstStatePushedByStartup = pushedByStartup;
}

MXGameStateManager* MXGameLogicProcess::GetGameStateManager()
{
    return m_pGameStateManager;
}

void MXGameLogicProcess::OnAttachInstance(MXProjectData_Core_FrameworkInstance* instance, void* argument)
{
    const char* worldName = static_cast<const char*>(argument);
    m_strActiveWorldName = worldName ? worldName : "";
    // Objects of an earlier run must never be handed out.
    MXCachedXRefLookup::GetInstance()->Clear();
    m_bPaused = false;
    m_bSingleStep = false;
    MXProcess::OnAttachInstance(instance, argument);
    MXRenderNodeHandler_CalculateVisiblePawns::SetActiveRegionSource([this]
                                                                     { return ActiveWindowBits(m_pWorld); });

    if (!m_pGameStateManager)
        MXFatalOn(kChannel, "Tried to attach framework instance, but no gamestate manager found - possibly "
                            "caused by someone trying to use a destroyed gamelogic process");
    if (m_pGameStateManager->GetTopState())
        MXFatalOn(kChannel, "Tried to attach framework instance, but gamestate manager was already running - "
                            "caused by trying to run several game instances at the same time");

    if (s_bFirstStatePushedByStartup)
        return;
    MXProjectData_Core_GameState* definition = MXProjectData_Core_GameState::FindByName(kInitialStateName);
    if (!definition)
    {
        MXWarningOn(
            kChannel,
            "Failed to find initial gamestate def '%s' - possibly caused by gamestate library not being "
            "loaded, or not having the initial state",
            kInitialStateName);
        return;
    }
    if (MXGameState* state = MXCloneGameState(*definition))
        m_pGameStateManager->AddStateToStack(state, true);
}

bool MXGameLogicProcess::OnDetachInstance(MXProjectData_Core_FrameworkInstance* instance)
{
    MXCachedXRefLookup::GetInstance()->Clear();
    m_bPaused = false;
    m_bSingleStep = false;
    m_pGameStateManager->PopUntil(nullptr);
    MXRenderNodeHandler_CalculateVisiblePawns::SetActiveRegionSource(nullptr);
    return MXProcess::OnDetachInstance(instance);
}

void MXGameLogicProcess::Update()
{
    if (!IsActive())
        return;
    if (m_bPaused)
    {
        if (!m_bSingleStep)
            return;
        m_bSingleStep = false;
    }
    const float dt = MXSimulationTime::GetDeltaTime();
    m_pGameStateManager->Update(dt);
    // Read after the states' update: a world activated by a state this frame updates this frame.
    if (m_pWorld)
        m_pWorld->Update(dt);
    m_pGameStateManager->UpdatePostWorld(dt);
    ShowWorldInPipelines();
    ++m_ulUpdateCount;
}

void MXGameLogicProcess::ShowWorldInPipelines()
{
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    if (!renderer)
        return;
    // Every frame: a pipeline made later (a new window) learns it on its first frame. A world behind a
    // full-screen state is not drawn: its passes would cost as much as a visible one.
    const bool shown = m_pWorld && static_cast<MXWorldImpl*>(m_pWorld)->GetActorCount() > 0 &&
                       !m_pGameStateManager->IsWorldCovered();
    m_apPipelines.clear();
    renderer->GetPipelines(m_apPipelines);
    for (MXRenderPipeline* pipeline : m_apPipelines)
        pipeline->SetBoolPin(shown, kMXWorldShownPin);
}

MXWorld*
MXGameLogicProcess::ActivateWorld(const char* name,
                                  const MXArray<MXProjectData_Core_Raw_ActorWorldCode*>* extraWorldCodes)
{
    if (m_pWorld)
    {
        if (name && m_pWorld->GetWorldData()->m_strName == name)
            return m_pWorld;
        delete m_pWorld;
        m_pWorld = nullptr;
    }
    if (!name)
        return nullptr;

    MXProjectData_Core_Raw_ActorWorld* worldData = MXProjectData_Core_Raw_ActorWorld::FindByName(name);
    if (!worldData)
    {
        MXWarning(
            "Tried to activate world '%s', but no such world was found - possibly caused by missing world "
            "resource",
            name);
        return nullptr;
    }
    m_pWorld = new MXWorldImpl(worldData, extraWorldCodes);
    return m_pWorld;
}
