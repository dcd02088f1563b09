/*
 * Plays one video and moves on to the next state when it stops, when the player skips it, or at
 * once when it cannot start. All these ways end in GoToNext, whose flag lets only the first call
 * act; OnEnter clears that flag.
 */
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
    m_pPlayer = GHStartStateVideo(m_strVideo, GHStateVideoMusicVolume());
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
    if (GHVideoSkipReleased(input))
        GoToNext();
    return false;
}

void GHGameState_BumperVideo::OnExit()
{
    GHReleaseStateVideo(m_pPlayer);
}

void GHGameState_BumperVideo::GoToNext()
{
    // Once: the switch's wait takes this state away after the fade.
    if (m_bLeaving)
        return;
    m_bLeaving = true;
    // Without a next state this one just ends, with no fade.
    if (!m_pNextState)
    {
        Finish();
        return;
    }
    // A clone is handed over, so the referenced definition is not itself put on the stack.
    SwitchStateWithFade(MXCloneGameState(*m_pNextState), kNextFadeDelay, kNextFadeSpeed, nullptr);
}
