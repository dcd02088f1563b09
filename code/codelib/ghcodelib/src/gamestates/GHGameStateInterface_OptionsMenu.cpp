#include "Foundation/MXError.h"
#include "Framework/MXFramework.h"
#include "Interface/MXInterfaceProcess.h"
#include "JobSystem/MXJobSystem.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "Rendering/MXRendererInterface.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates_MissionMenus.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_OptionsMenu.h"
#include "session/GHGameSession.h"

GHGameStateInterface_OptionsMenu::~GHGameStateInterface_OptionsMenu()
{
    delete m_pCode;
}

void GHGameStateInterface_OptionsMenu::OnEnter()
{
    m_InputGate.Close();
    m_bCapturing = false;
    delete m_pCode;
    m_pCode = GHInterfaceManager::CreateInterfaceCodeOf<GHInterfaceCode_OptionsMenu>("interface_optionsmenu");
    m_pMovie = nullptr;
    if (MXInterfaceSystem* interfaces = MXInterfaceProcess::GetInstance())
    {
        const std::string name =
            (m_pInterfaceTemplate ? m_pInterfaceTemplate->m_strName : std::string("interface_optionsmenu")) +
            ".gfx";
        m_pMovie = interfaces->CreateInterface(name.c_str(), 3, 1, nullptr, 0);
    }
    if (m_pCode && m_pMovie)
    {
        // The screen takes the movie and registers the fourteen callbacks in their order.
        m_pCode->SetInterface(m_pMovie);
        m_pCode->Refresh();
    }
    GHRenderEffects::SetCursorVisible(true);
    if (GHRenderEffects* effects = GHRenderEffects::GetInstance())
    {
        effects->m_fFadeSpeed = 2.0f;
        effects->m_fFadeDelay = 0.0f;
    }
}

void GHGameStateInterface_OptionsMenu::OnUpdate(float)
{
    if (!m_pCode)
        return;
    if (m_pCode->m_ulPendingAction == GHInterfaceCode_OptionsMenu::ACTION_LEAVE)
    {
        m_pCode->m_ulPendingAction = GHInterfaceCode_OptionsMenu::ACTION_NONE;
        if (m_strReturnState.empty())
            Finish();
        else if (MXGameState* next = CloneStateDefinition(m_strReturnState.c_str()))
            SwitchStateWithFade(next, 10.0f, -2.0f, nullptr);
        else
        {
            MXWarning(
                "Failed to transition to back to state: '%s'; could not find core gamestate in database",
                m_strReturnState.c_str());
            Finish();
        }
    }
    else if (m_pCode->m_ulPendingAction == GHInterfaceCode_OptionsMenu::ACTION_RUN_RESET)
    {
        m_pCode->m_ulPendingAction = GHInterfaceCode_OptionsMenu::ACTION_NONE;
        if (GHGameSession* session = GHGameSession::GetInstance())
            session->FinishMission(false, 0.0f, 0.0f, true);
        MXGameState* menu = CloneStateDefinition("interface_mainmenu");
        GetManager()->PopAllStates();
        if (menu)
            GetManager()->AddStateToStack(menu, false);
        return;
    }
    if (m_pCode->m_bTextureQualityChanged)
    {
        m_pCode->m_bTextureQualityChanged = false;
        if (MXFramework* framework = MXFramework::GetInstance())
            if (MXJobSystem* jobs = framework->GetJobSystem())
                jobs->WaitForGroups(1u, nullptr, true);
        if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
            renderer->ReloadTextures("particles\\");
        // The loading screen takes the menu's place and hands back to the state below it. Options that
        // took their opener's place have none: the screen they return to follows, or the stack would end
        // empty, a black screen for good.
        auto* loading = new GHGameState_LoadingScreen(true, true);
        if (!m_strReturnState.empty())
            loading->SetNextState(CloneStateDefinition(m_strReturnState.c_str()));
        GetManager()->AddStateToStack(loading, false);
    }
}

bool GHGameStateInterface_OptionsMenu::HandleInput(MXInputState* input)
{
    if (!m_InputGate.Passes(input))
        return true;
    const bool waiting = m_pCode && m_pCode->m_bWaitingForBinding;
    if (waiting && !m_bCapturing)
        m_CaptureGate.Close();
    m_bCapturing = waiting;
    if (m_pMovie && !waiting)
        m_pMovie->HandleInput(input);
    // The click or key that picked a binding row starts the wait: it is not the binding.
    if (!waiting && m_pCode && m_pCode->m_bWaitingForBinding)
    {
        m_CaptureGate.Close();
        m_bCapturing = true;
        return true;
    }
    if (m_pCode && (!waiting || m_CaptureGate.Passes(input)))
        m_pCode->HandleInput(input);
    return true;
}

void GHGameStateInterface_OptionsMenu::OnExit()
{
    // The screen unregisters its callbacks and removes the movie as it lets go.
    if (m_pCode)
        m_pCode->SetInterface(nullptr);
    m_pMovie = nullptr;
}
