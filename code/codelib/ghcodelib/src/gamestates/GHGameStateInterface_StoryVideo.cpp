#include "Foundation/MXError.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputState.h"
#include "Input/MXInputTypes.h"
#include "Interface/MXInterfaceProcess.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "Video/MXVideoPlayerManager.h"
#include "Video/MXVideoProcess.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHRenderEffects.h"
#include "interfacecode/GHInterfaceCode_Subtitles.h"
#include "projectdata/GHProjectData_Tables.h"
#include "session/GHGameSession.h"

#include <string>

namespace
{
constexpr tInputKey kReturnKey = static_cast<tInputKey>(28); // the engine's key code of Return
} // namespace

GHGameStateInterface_SubtitledVideo::GHGameStateInterface_SubtitledVideo() = default;
GHGameStateInterface_SubtitledVideo::~GHGameStateInterface_SubtitledVideo()
{
    delete m_pSubtitlesCode;
}

void GHGameStateInterface_SubtitledVideo::OnEnter()
{
    m_bLeaving = false;
    if (GHRenderEffects* effects = GHRenderEffects::GetInstance())
    {
        effects->m_fFadeSpeed = 2.0f;
        effects->m_fFadeDelay = 0.0f;
    }
    GHInterfaceManager::EnsureInstance();
    delete m_pSubtitlesCode;
    m_pSubtitlesCode =
        GHInterfaceManager::CreateInterfaceCodeOf<GHInterfaceCode_Subtitles>("interface_subtitles");
    if (!m_pInterfaceTemplate)
    {
        Leave();
        return;
    }
    MXInterfaceSystem* interfaces = MXInterfaceProcess::GetInstance();
    m_pMovie = interfaces ? interfaces->CreateInterface((m_pInterfaceTemplate->m_strName + ".gfx").c_str(), 0,
                                                        1, nullptr, 0)
                          : nullptr;
    // A story video is worth seeing without its lines: no movie, or no screen for it, only loses those.
    if (m_pMovie && m_pSubtitlesCode)
        m_pSubtitlesCode->Init(m_pMovie);
    else
        MXWarning("The subtitles of video '%s' cannot be shown", m_strVideoName.c_str());
    if (m_strVideoName.empty())
        return;
    m_pPlayer = GHStartStateVideo(m_strVideoName, GHStateVideoMusicVolume());
}

void GHGameStateInterface_SubtitledVideo::OnUpdate(float)
{
    if (!m_pPlayer || m_pPlayer->GetState() == MXVideoPlayerManagerInterface::PLAYER_STOPPED)
    {
        Leave();
        return;
    }
    if (!m_pSubtitles || !m_pSubtitlesCode || !m_pSubtitlesCode->GetInterface())
        return;
    if (const GHProjectData_VideoSubtitles* line = m_pSubtitles->FindLine(m_pPlayer->GetCurTime()))
        m_pSubtitlesCode->ShowText(line->m_strSubtitles.c_str());
    else
        m_pSubtitlesCode->HideText();
}

bool GHGameStateInterface_SubtitledVideo::HandleInput(MXInputState* input)
{
    if (m_pSubtitlesCode)
        m_pSubtitlesCode->HandleInput(input);
    if (m_pMovie)
        m_pMovie->HandleInput(input);
    // The next update sees the stopped player and leaves.
    if (m_pPlayer && GHVideoSkipReleased(input))
        m_pPlayer->Stop();
    return true;
}

void GHGameStateInterface_SubtitledVideo::Leave()
{
    if (m_bLeaving)
        return;
    m_bLeaving = true;
    if (!m_pNextState)
    {
        Finish();
        return;
    }
    // Only this state is replaced: the states below it stay.
    SwitchStateWithFade(MXCloneGameState(*m_pNextState), kNextFadeDelay, kNextFadeSpeed, this);
}

void GHGameStateInterface_SubtitledVideo::OnExit()
{
    // A program shutting down ends the interface process before its game states, and the subtitles movie
    // went with it: the screen then only forgets it as it goes.
    if (m_pSubtitlesCode && m_pSubtitlesCode->GetInterface() && MXInterfaceProcess::GetInstance())
        m_pSubtitlesCode->DeInit();
    delete m_pSubtitlesCode;
    m_pSubtitlesCode = nullptr;
    // Without the interface process its movies went with it.
    if (MXInterfaceSystem* interfaces = MXInterfaceProcess::GetInstance(); interfaces && m_pMovie)
        interfaces->RemoveInterface(m_pMovie);
    m_pMovie = nullptr;
    GHReleaseStateVideo(m_pPlayer);
}

void GHGameStateInterface_BossIntro::OnEnter()
{
    MXInterfaceSystem* interfaces = MXInterfaceProcess::GetInstance();
    m_pMovie = interfaces && m_pInterfaceTemplate
                   ? interfaces->CreateInterface((m_pInterfaceTemplate->m_strName + ".gfx").c_str(), 0, 1,
                                                 nullptr, 1)
                   : nullptr;
    if (m_pMovie)
        m_pMovie->RegisterCallback("intro_finished", this);
    else
        MXWarning("The boss introduction has no movie to play");
    GHGameSession* session = GHGameSession::GetInstance();
    // The heroes stop where they are while nothing else may act on the input.
    if (session)
        session->SetGameplayActive(false);
    GHHoldHeroesStill();
    if (session)
    {
        session->SetGameplayActive(true);
        session->SetBossIntroRunning(true);
        session->SetBossIntroTimer(m_fDuration);
    }
    // Nothing would ever say "intro_finished": the mission must not stay covered for good.
    if (!m_pMovie)
        Finish();
}

bool GHGameStateInterface_BossIntro::HandleInput(MXInputState* input)
{
    MXInputProcess* inputs = MXInputProcess::GetInstance();
    if (!m_bSkippable || !input || !inputs || !m_pMovie)
        return false;
    const MXPlatform_Controller* controller = inputs->UpdateActiveController();
    if (input->GetKeyState(controller, INPUTKEY_ESCAPE) == INPUTSTATE_PRESSED ||
        input->GetKeyState(controller, kReturnKey) == INPUTSTATE_PRESSED ||
        input->GetButtonState(controller, BUTTON_A) == INPUTSTATE_PRESSED)
        if (MXInterfaceUIElement* root = m_pMovie->GetRootElement())
            root->invoke("FadeOut", nullptr, 0);
    return false;
}

void GHGameStateInterface_BossIntro::OnCallback(const char* method, const MXInterfaceValue*, uint32_t)
{
    if (method && std::string(method) == "intro_finished")
        Finish();
}

void GHGameStateInterface_BossIntro::OnExit()
{
    GHHoldHeroesStill();
    if (!m_pMovie)
        return;
    // Without the interface process its movies went with it.
    if (MXInterfaceSystem* interfaces = MXInterfaceProcess::GetInstance())
    {
        m_pMovie->UnregisterCallback("intro_finished");
        interfaces->RemoveInterface(m_pMovie);
    }
    m_pMovie = nullptr;
}
