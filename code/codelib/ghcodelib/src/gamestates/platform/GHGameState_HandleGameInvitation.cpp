/*
 * Takes a player who accepted a game invitation from the current screen into the host's session.
 * If the engaged player is already the invited one, the join starts at once. Otherwise the old
 * player is unbound, a new one is created with a controller (asked for with a message box if none
 * is found), and the profile is loaded first. The matchmaking service answers through
 * OnSessionJoined or OnJoinSessionError, and OnUpdate then switches to the lobby or the running
 * mission. m_iStep, m_bLoadingProfile and m_bJoinRequested carry the progress between these calls,
 * and failures end in the main menu.
 */
#include "Foundation/MXError.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputState.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates_PlatformEvents.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_Messagebox.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "session/GHMenuState.h"
#include "session/GHProfileStorage.h"

#include <vector>

namespace
{
constexpr const char* kLobbyState = "interface_multiplayercharselection";

// True once both storage slots have been read and the player data and settings objects exist.
// OnUpdate polls this each frame, and the caller must pass a session that is not null.
bool GHProfileLoaded(GHGameSession* session)
{
    GHProfileStorage& storage = session->GetProfileStorage();
    return storage.IsReadDone(GHProfileStorage::kSlotSaveGame) &&
           storage.IsReadDone(GHProfileStorage::kSlotSettings) && session->GetPlayerData() &&
           session->GetConfigSettings();
}
} // namespace

// Services may be missing on a platform, so the later methods test each of these pointers before
// they use it.
GHGameState_HandleGameInvitation::GHGameState_HandleGameInvitation()
{
    if (MXPlatformServices* services = MXPlatformServices::GetInstance())
    {
        m_pUserService = services->GetUserService();
        m_pInputService = services->GetInputService();
        m_pMatchmaking = services->GetMatchmakingService();
    }
    m_pSession = GHGameSession::GetInstance();
    m_pInput = MXInputProcess::GetInstance();
}

GHGameState_HandleGameInvitation::~GHGameState_HandleGameInvitation()
{
    // The matchmaking service must not answer a state that is gone.
    if (m_bJoinRequested && m_pMatchmaking && m_iStep == STEP_JOINING)
        m_pMatchmaking->LeaveSession();
}

void GHGameState_HandleGameInvitation::OnEnter()
{
    // Only when the engaged player belongs to the invited user can the current profile and
    // bindings be kept. A different user, or nobody engaged, takes the longer way through
    // CreatePlayerForInvitedUser.
    MXPlatform_Player* engaged = m_pUserService ? m_pUserService->GetFirstActivePlayer() : nullptr;
    if (engaged && m_pMatchmaking && engaged->GetUser() == m_pMatchmaking->GetInvitedUser())
        JoinInvitedSession();
    else
        CreatePlayerForInvitedUser();
}

void GHGameState_HandleGameInvitation::CreatePlayerForInvitedUser()
{
    if (m_pSession)
    {
        // The test runs before the decrement, so the body sees kPlayerSlots - 1 down to 0 and the
        // unsigned counter still ends the loop.
        for (uint32_t slot = GHGameSession::kPlayerSlots; slot-- > 0;)
            m_pSession->RemoveUIPlayer(slot);
        m_pSession->GetMenuState().Reset();
    }
    if (m_pUserService)
        m_pUserService->RemoveFirstActivePlayer();
    if (m_pSession)
    {
        // The read marks of the previous user must go before the new load is requested. Otherwise
        // GHProfileLoaded could report the old reads as done and the join would start without the
        // new profile.
        m_pSession->GetProfileStorage().ClearReadDone();
        m_pSession->ResetConfigSettings();
        m_pSession->ResetPlayerData();
    }
    // The invited user has priority, and the local user stands in when matchmaking names nobody.
    MXPlatform_User* user = m_pMatchmaking ? m_pMatchmaking->GetInvitedUser() : nullptr;
    if (!user && m_pUserService)
        user = m_pUserService->GetLocalUser();
    if (!user)
    {
        // Nobody to play as: the invitation cannot be followed, but the program goes on.
        MXWarning("Could not get signed in user");
        ReturnToMainMenuWithError(MXPlatformServiceMatchmaking::MATCHMAKING_UNKNOWN_ERROR);
        return;
    }
    // The vector holds the references while the raw controller pointer is in use, so it has to
    // stay in scope until CreatePlayer has been called.
    std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
    user->GetControllers(controllers);
    MXPlatform_Controller* controller = controllers.empty() ? nullptr : controllers.front().get();
    // A user without a paired controller falls back on whichever one the input process finds
    // active. Only when that fails too is the player asked to press something.
    if (!controller && m_pInput)
        controller = m_pInput->UpdateActiveController();
    if (!controller)
    {
        ShowControllerEngagementMessage();
        return;
    }
    CreatePlayer(user, controller);
}

void GHGameState_HandleGameInvitation::ShowControllerEngagementMessage()
{
    // HandleInput looks for a controller press only in this step, and that press continues the
    // flow through CreatePlayer.
    m_iStep = STEP_WAITING_FOR_CONTROLLER;
    m_pMessageBox = std::make_unique<GHInterfaceCode_Messagebox>();
    m_pMessageBox->CreateMovie();
    m_pMessageBox->SetMessageBox("str_invite_controller_engagement_msg", ICON_QUESTION, true, false, "", "");
}

void GHGameState_HandleGameInvitation::CreatePlayer(MXPlatform_User* user, MXPlatform_Controller* controller)
{
    if (m_pInput)
        m_pInput->SetActiveController(controller);
    m_pMessageBox.reset();
    MXPlatform_Player* player = m_pUserService ? m_pUserService->CreatePlayer(user, controller) : nullptr;
    if (m_pSession && player)
        m_pSession->KeepBoundPlayer(player);
    // A player that was created but is not active counts as a failure too, because the join needs
    // an engaged player.
    if (!player || !player->IsActive())
    {
        MXWarning("The player is not the first engaged player");
        ReturnToMainMenuWithError(MXPlatformServiceMatchmaking::MATCHMAKING_UNKNOWN_ERROR);
        return;
    }
    // The profile is read by the storage jobs; the update polls for it rather than stalling the frame.
    m_bLoadingProfile = true;
    if (m_pSession)
        m_pSession->RequestProfileLoad();
    // The step covers the profile load as well, which stops HandleInput from accepting another
    // controller. m_bJoinRequested is still false here, so cancelling during the load leaves no
    // session.
    m_iStep = STEP_JOINING;
    m_pMessageBox = std::make_unique<GHInterfaceCode_Messagebox>();
    m_pMessageBox->CreateMovie();
    m_pMessageBox->SetMessageBox("str_waiting_for_server", ICON_WAITING, false, true, "", "");
}

// Reached straight from OnEnter, or from OnUpdate once the profile is there. In the second case
// the new waiting box replaces the one from CreatePlayer.
void GHGameState_HandleGameInvitation::JoinInvitedSession()
{
    m_iStep = STEP_JOINING;
    m_pMessageBox = std::make_unique<GHInterfaceCode_Messagebox>();
    m_pMessageBox->CreateMovie();
    m_pMessageBox->SetMessageBox("str_waiting_for_server", ICON_WAITING, false, true, "", "");
    if (!m_pMatchmaking)
    {
        ReturnToMainMenuWithError(MXPlatformServiceMatchmaking::MATCHMAKING_SERVICE_NOT_FOUND);
        return;
    }
    const int32_t started = m_pMatchmaking->JoinMultiplayerSessionAsync(0, this);
    if (started != MXPlatformServiceMatchmaking::MATCHMAKING_STARTED)
    {
        // A refused request never calls back: it is an error now, not a wait without end.
        ReturnToMainMenuWithError(started);
        return;
    }
    // From here until an answer arrives, leaving this state must also leave the session, which
    // ReturnToMainMenu and the destructor decide by this flag.
    m_bJoinRequested = true;
}

void GHGameState_HandleGameInvitation::OnSessionJoined(MXPlatformNetworkSession* session)
{
    // The request has been answered, so a later return to the menu no longer calls LeaveSession on
    // the matchmaking service.
    m_bJoinRequested = false;
    m_iStep = STEP_JOINED;
    // Remembered for OnUpdate, which then heads for the mission instead of the lobby. The same
    // flag marks the coop session as rejoining.
    m_bJoinRunning = m_pMatchmaking && m_pMatchmaking->GetPlayerJoinState(nullptr) == 1;
    if (!m_pSession)
        return;
    m_pSession->JoinAsClient(session);
    if (m_bJoinRunning)
        m_pSession->GetCoopSession().SetRejoining(true);
}

void GHGameState_HandleGameInvitation::OnJoinSessionError(int32_t code)
{
    // Cleared before going back, so that ReturnToMainMenu does not leave a session that was never
    // joined.
    m_bJoinRequested = false;
    m_iStep = STEP_FAILED;
    ReturnToMainMenuWithError(code);
}

void GHGameState_HandleGameInvitation::OnUpdate(float)
{
    if (m_bLoadingProfile)
    {
        // Without a session there is no profile to wait for, and the join starts on the next
        // update.
        if (m_pSession && !GHProfileLoaded(m_pSession))
            return;
        m_bLoadingProfile = false;
        JoinInvitedSession();
        return;
    }
    if (m_iStep != STEP_JOINED || m_bSwitched || !m_pSession)
        return;
    GHCoopSession& coop = m_pSession->GetCoopSession();
    // Being joined is not enough: the switch waits until the connection stands and the local index
    // has moved away from 0.
    if (!coop.IsConnected() || m_pSession->GetLocalPlayerIndex() == 0)
        return;
    const char* target = m_bJoinRunning ? "game_mission" : kLobbyState;
    MXGameState* next = CloneStateDefinition(target);
    if (!next && !m_bJoinRunning)
    {
        // Without a lobby screen the host's states lead the way, as for any joined client.
        MXWarning("No gamestate def '%s' - following the host into its mission", target);
        next = CloneStateDefinition("game_mission");
    }
    // A missing mission state ends here in both cases, whether it was the first target or the
    // replacement for the lobby.
    if (!next)
    {
        MXWarning("Failed to find gamestate '%s'", target);
        ReturnToMainMenu();
        return;
    }
    // The update can run again while the fade is under way, and this flag keeps it from starting a
    // second switch.
    m_bSwitched = true;
    m_pMessageBox.reset();
    SwitchStateWithFade(next, kHostFadeDelay, kHostFadeSpeed, nullptr);
}

// Returns true only when a controller press was taken to create the player. Handling the message
// box, cancelling included, returns false.
bool GHGameState_HandleGameInvitation::HandleInput(MXInputState* input)
{
    if (m_pMessageBox)
    {
        m_pMessageBox->HandleInput(input);
        if (m_pMessageBox->m_iAnswer == GHInterfaceCode_Messagebox::ANSWER_CANCEL)
        {
            ReturnToMainMenu();
            return false;
        }
        // Answers other than cancel are wiped, so that an old one is not read again on the next
        // input.
        m_pMessageBox->m_iAnswer = GHInterfaceCode_Messagebox::ANSWER_NONE;
    }
    if (m_iStep != STEP_WAITING_FOR_CONTROLLER || !input || !m_pInputService)
        return false;
    std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
    m_pInputService->GetControllers(controllers);
    // The pressing controller is the one the invited player plays with.
    for (const MXRefPtr<MXPlatform_Controller>& controller : controllers)
        if (input->GetButtonState(controller.get(), BUTTON_ANY) == INPUTSTATE_PRESSED ||
            input->GetKeyState(controller.get(), INPUTKEY_ANY) == INPUTSTATE_PRESSED)
        {
            MXPlatform_User* user = m_pMatchmaking ? m_pMatchmaking->GetInvitedUser() : nullptr;
            if (!user && m_pUserService)
                user = m_pUserService->GetLocalUser();
            CreatePlayer(user, controller.get());
            return true;
        }
    return false;
}

void GHGameState_HandleGameInvitation::ReturnToMainMenu()
{
    // This reference keeps the state alive while PopUntil empties the stack, because
    // m_pPendingMenu is written after that.
    const MXRefPtr<MXGameState> keep(this);
    if (m_bJoinRequested && m_pMatchmaking)
        m_pMatchmaking->LeaveSession();
    m_bJoinRequested = false;
    m_pMessageBox.reset();
    MXGameStateManager* states = GetManager();
    if (!states)
        return;
    // The menu is cloned before the stack is emptied, while this state is still in place to look
    // up the definition.
    MXGameState* menu = CloneStateDefinition("interface_mainmenu");
    states->PopUntil(nullptr);
    if (menu)
        states->AddStateToStack(menu, false);
    else
        MXWarning("Failed to find gamestate '%s'", "interface_mainmenu");
    // The cast gives null when the clone failed or is of another type, and then no error text is
    // handed over.
    m_pPendingMenu = dynamic_cast<GHGameStateInterface_MainMenu*>(menu);
}

void GHGameState_HandleGameInvitation::ReturnToMainMenuWithError(int32_t code)
{
    // The menu has to exist before it can take the text, so the return comes first and leaves it
    // in m_pPendingMenu. The pointer is cleared afterwards so that no later error is written to an
    // old menu.
    ReturnToMainMenu();
    if (m_pPendingMenu)
        m_pPendingMenu->m_strPendingErrorText = MXPlatformServiceMatchmaking::GetErrorTextId(code);
    m_pPendingMenu = nullptr;
}

void GHGameState_HandleGameInvitation::OnExit()
{
    m_pMessageBox.reset();
}
