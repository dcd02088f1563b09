/*
 * Runs the hub the players walk around between missions: it brings up the world, HUD and music on
 * entry and lets go of the world and HUD on exit. Offline or as host the state activates its own
 * world, while an online client uses the one already present and follows the host once a mission
 * is selected. OnEnter puts a loading screen on top, so the first OnUpdate is where the built
 * world is checked. Updates then show a pending notice, respawn a missing hero and feed the HUD.
 */
#include "Foundation/MXError.h"
#include "audio/GHAudioManager.h"
#include "codelib/GHWorldAccess.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/GHUnbuiltWorld.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "interfacecode/GHInterfaceCode_Messagebox.h"
#include "interfacecode/GHInterfaceCode_TutorialMessages.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

namespace
{
// A null session, an empty HUD slot and a HUD of another type all come back as null, so callers
// need a single test.
GHInterfaceCode_HUD* GHSessionHUD(GHGameSession* session)
{
    return session ? dynamic_cast<GHInterfaceCode_HUD*>(session->GetHUD()) : nullptr;
}
} // namespace

GHGameStateInterface_HQ::~GHGameStateInterface_HQ() = default;

// Checks once per entry. The flag is set before the search, so true comes back just on the update
// that refuses the world, and later updates carry on past the check.
bool GHGameStateInterface_HQ::RefuseWhenUnbuilt()
{
    if (m_bBuildChecked)
        return false;
    m_bBuildChecked = true;
    const std::string missing = GHFindUnbuiltPart(m_pWorld, OwnsWorld(), false);
    if (missing.empty())
        return false;
    GHRefuseUnbuiltWorld(*this, "str_error_hub_" + missing, false);
    return true;
}

// Without a session the answer is true, as for offline play and hosting. OnEnter and OnExit both
// rely on it, so that a client does not take down a world it did not activate.
bool GHGameStateInterface_HQ::OwnsWorld()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return !session || !session->GetCoopSession().IsOnlineClient();
}

void GHGameStateInterface_HQ::OnEnter()
{
    m_bFollowing = false;
    m_bBuildChecked = false;
    m_pNoticeBox.reset();
    m_pWorld = nullptr;
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return;
    session->SetInHub(true);
    session->GetCoopSession().ResetLoadingFinishedFlags();
    // Offline and hosting the choice of the next mission starts afresh; a client keeps the host's.
    if (OwnsWorld())
        session->SetSelectedMission(nullptr);
    GHStateFadeIn();
    GHAudioManager::GetInstance().RequestMusic(m_pMusicTrack, 0);

    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    if (!gameLogic)
        return;
    if (!OwnsWorld())
        m_pWorld = gameLogic->GetWorld();
    else if (!m_pWorldDesc)
    {
        MXWarning("No world was specified - please set a world to be spawned on preview");
        return;
    }
    else
    {
        GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
        m_pWorld = gameLogic->ActivateWorld(m_pWorldDesc->m_strName.c_str(),
                                            config ? &config->m_apWorldCode : nullptr);
    }
    GetManager()->AddStateToStack(new GHGameState_LoadingScreen(true, false), true);

    // The old HUD's movies go while the session still holds it; after SetHUD they could no longer
    // be reached through the session.
    if (GHInterfaceCode_HUD* previous = GHSessionHUD(session))
        previous->RemoveMovies();
    GHInterfaceManager::EnsureInstance();
    session->SetHUD(GHInterfaceManager::CreateInterfaceCode("interface_hud"));
    if (GHInterfaceCode_HUD* hud = GHSessionHUD(session))
        hud->CreateMovies();
}

void GHGameStateInterface_HQ::OnUpdate(float)
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return;
    // The first update comes once the loading screen is gone: the hub is built or never will be.
    if (RefuseWhenUnbuilt())
        return;
    // The text moves into the box and is then cleared, so a notice shows once. Another that
    // arrives meanwhile waits until this box is gone.
    if (!m_strPendingNotice.empty() && !m_pNoticeBox)
    {
        m_pNoticeBox = std::make_unique<GHInterfaceCode_Messagebox>();
        m_pNoticeBox->CreateMovie();
        m_pNoticeBox->SetMessageBox(m_strPendingNotice.c_str(), ICON_ERROR, true, false, "", "");
        m_strPendingNotice.clear();
    }
    // Without its movie the box could never answer: it goes.
    if (m_pNoticeBox &&
        (m_pNoticeBox->m_iAnswer != GHInterfaceCode_Messagebox::ANSWER_NONE || !m_pNoticeBox->GetInterface()))
        m_pNoticeBox.reset();
    // m_bFollowing is set after the clone succeeds, so a missing definition is tried again on the
    // next update and a found one starts a single fade.
    if (!OwnsWorld() && !m_bFollowing && session->GetSelectedMission())
        if (MXGameState* mission = CloneStateDefinition("game_mission"))
        {
            m_bFollowing = true;
            SwitchStateWithFade(mission, kFollowFadeDelay, kFollowFadeSpeed,
                                GetManager()->GetPreviousState());
        }
    // A hero that died or was taken away comes back where the players start; a client following the
    // host into its mission has had its hero and its start here taken away for good.
    if (!m_bFollowing && !session->GetPlayer(-1, false))
        session->SpawnPlayer(session->GetLocalPlayerIndex(), nullptr, true);
    if (GHInterfaceCode_HUD* hud = GHSessionHUD(session))
    {
        hud->InitPlayers();
        hud->QueueUpdateJob();
    }
}

void GHGameStateInterface_HQ::OnStatePopped(MXGameState*)
{
    // HandleInput counts this down, once per call without a notice box: 3, 2, 1, 0. OpenPauseMenu
    // refuses until the third call, so a press left over from the popped state does not open the
    // pause menu at once.
    m_ulPauseBlockedFrames = 3;
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->SetInHub(true);
    GHRenderEffects::SetAimCursor(true);
    GHStateFadeIn();
}

void GHGameStateInterface_HQ::OnExit()
{
    m_pNoticeBox.reset();
    GHGameSession* session = GHGameSession::GetInstance();
    if (session)
        session->SetInHub(false);
    GHRenderEffects::SetAimCursor(false);
    if (GHInterfaceTutorialMessages* messages = GHInterfaceTutorialMessages::GetInstance())
        messages->ShowMessageForPlayer(0, false);
    // The hero leaves before its world is deactivated below.
    if (session)
        session->DespawnPlayer(-1);
    if (OwnsWorld())
        if (MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance())
            gameLogic->ActivateWorld(nullptr, nullptr);
    m_pWorld = nullptr;
    if (GHInterfaceCode_HUD* hud = GHSessionHUD(session))
        hud->RemoveMovies();
    if (session)
        session->SetHUD(nullptr);
}

bool GHGameStateInterface_HQ::HandleInput(MXInputState* input)
{
    // An open notice takes the input, so neither the world nor the pause countdown below sees this
    // call.
    if (m_pNoticeBox)
        return m_pNoticeBox->HandleInput(input);
    // The heroes are walked to the hub's tables and pads: without the input they could reach none.
    if (MXWorld* world = GHGetActiveWorld())
        world->HandleInput(input);
    if (m_ulPauseBlockedFrames > 0)
        --m_ulPauseBlockedFrames;
    return false;
}

void GHGameStateInterface_HQ::OpenPauseMenu(uint32_t playerIndex)
{
    if (m_ulPauseBlockedFrames > 0)
        return;
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->SetPauseOpenerIndex(playerIndex);
    if (MXGameState* pause = CloneStateDefinition("interface_pausemenu"))
        GetManager()->AddStateToStack(pause, true);
}
