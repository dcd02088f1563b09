#include "Framework/MXFramework.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputState.h"
#include "Input/MXInputTypes.h"
#include "JobSystem/MXJobSystem.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "Video/MXVideoPlayerManager.h"
#include "Video/MXVideoProcess.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHRenderEffects.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSession.h"

GHGameState_BumperVideo::GHGameState_BumperVideo() = default;
GHGameState_BumperVideo::~GHGameState_BumperVideo() = default;

void GHGameState_BumperVideo::OnEnter()
{
    m_bLeaving = false;
    float volume = 1.0f;
    if (GHPlayerConfigSettings* settings = GHGetSessionSettings())
        volume = static_cast<float>(settings->GetGlobalVolume()) / 100.0f *
                 (static_cast<float>(settings->GetMusicVolume()) / 100.0f);
    m_pPlayer = GHStartStateVideo(m_strVideo, volume);
    if (!m_pPlayer)
        GoToNext();
}

void GHGameState_BumperVideo::OnUpdate(float)
{
    if (m_pPlayer && m_pPlayer->GetState() != MXVideoPlayerManagerInterface::PLAYER_STOPPED)
        return;
    GoToNext();
}

bool GHGameState_BumperVideo::HandleInput(MXInputState* input)
{
    MXInputProcess* inputs = MXInputProcess::GetInstance();
    if (!input || !inputs)
        return false;
    const MXPlatform_Controller* controller = inputs->UpdateActiveController();
    if (input->GetKeyState(controller, INPUTKEY_ESCAPE) == INPUTSTATE_RELEASED ||
        input->GetButtonState(controller, BUTTON_A) == INPUTSTATE_RELEASED)
        GoToNext();
    return false;
}

void GHGameState_BumperVideo::OnExit()
{
    if (!m_pPlayer)
        return;
    // The decoder's jobs may still be reading the player.
    if (MXFramework* framework = MXFramework::GetInstance())
        if (MXJobSystem* jobs = framework->GetJobSystem())
            jobs->WaitForGroups(1u, nullptr, true);
    m_pPlayer->Stop();
    m_pPlayer = nullptr;
}

void GHGameState_BumperVideo::GoToNext()
{
    // Once: the switch's wait takes this state away after the fade.
    if (m_bLeaving)
        return;
    m_bLeaving = true;
    if (!m_pNextState)
    {
        Finish();
        return;
    }
    SwitchStateWithFade(MXCloneGameState(*m_pNextState), kNextFadeDelay, kNextFadeSpeed, nullptr);
}
