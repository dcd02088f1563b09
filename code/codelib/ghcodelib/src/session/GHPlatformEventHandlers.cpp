/*
 * Turns platform, controller and game state events into new states on the game state stack and
 * into rich presence updates. The handlers look up their services and register as listeners in the
 * constructor; the destructor undoes a registration only where its owner still lives. What a
 * handler does depends on the top state, judged by its registered type name or by dynamic_cast.
 * When the top state does not suit, the handler does nothing and looks again at the next state
 * change. A last listener brings the main menu back when the stack has run empty.
 */
#include "session/GHPlatformEventHandlers.h"

#include "Foundation/MXError.h"
#include "Platform/MXPlatformUser.h"
#include "TypeManager/MXTypeInfo.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHGameStates_PlatformEvents.h"
#include "gamestates/MXGameStateManager.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "session/GHGameSessionDatagrams.h"

#include <cstring>
#include <vector>

// SetPresence hands the converter for this enum to the presence service along with the bare
// number, so a value added to the enum needs a line here to have a name.
void MXEnumDeclaration<tRichPresence_PresenceString>::Declare(MXEnumConverterBase& table)
{
    table.AddString(RICHPRESENCE_IDLE, "idle");
    table.AddString(RICHPRESENCE_IN_MISSION, "in_mission");
    table.AddString(RICHPRESENCE_MAIN_MENU, "main_menu");
    table.AddString(RICHPRESENCE_LOBBY, "lobby");
}

void MXEnumDeclaration<tRichPresence_Contexts>::Declare(MXEnumConverterBase& table)
{
    table.AddString(RICHPRESENCE_CONTEXT_MISSION_START, "mission_start");
    table.AddString(RICHPRESENCE_CONTEXT_MISSION_END, "mission_end");
}

void MXEnumDeclaration<tRichPresence_Mission>::Declare(MXEnumConverterBase& table)
{
    static const char* const kNumbers[] = {"1", "2", "3", "4", "5", "6", "7"};
    // Missions count from 1 and the array from 0: mission 1 takes kNumbers[0], mission 7 takes
    // kNumbers[6], and 0 has no entry. An eighth mission needs both the array and the bound
    // changed.
    for (uint32_t mission = 1; mission <= 7; ++mission)
        table.AddString(mission, kNumbers[mission - 1]);
}

namespace
{
// By registered type name: several of these screens belong to other parts of the game, which may or may
// not be built in.
constexpr const char* kFrontEndGroup[] = {
    "GHGameStateInterface_ArmoryMenu",
    "GHGameStateInterface_CharSelection",
    "GHGameStateInterface_CraftingMenu",
    "GHGameStateInterface_HQ",
    "GHGameStateInterface_MainMenu",
    "GHGameStateInterface_ManagePerks",
    "GHGameStateInterface_Multiplayer",
    "GHGameStateInterface_MultiplayerCharSelection",
    "MXGameState",
    "GHGameStateInterface_Singleplayer",
    "GHGameStateInterface_StoryUnlocksMenu",
    "GHGameStateInterface_UnlocksMenu",
};
// Kept apart from the front end because ProcessProfileChange passes other flags for it; the
// controller and invitation handlers treat both groups alike.
constexpr const char* kMenuGroup[] = {
    "GHGameStateInterface_FinishGame",      "GHGameStateInterface_BossIntro",
    "GHGameStateInterface_LostMissionMenu", "GHGameStateInterface_MissionMap",
    "GHGameStateInterface_Newspaper",       "GHGameStateInterface_PauseMenu",
    "GHGameStateInterface_OptionsMenu",     "GHGameStateInterface_SuccessfulMissionMenu",
    "GHGameStateInterface_Tutorial",
};

// Gives "(none)" for a missing state or type, so the result can go straight into strcmp and a %s.
// The pointer leads into the type's name and not into the state.
const char* GHStateName(const MXGameState* state)
{
    return state && state->GetType() ? state->GetType()->m_strName.c_str() : "(none)";
}

// Compares whole names, so a state whose class derives from a listed one does not match unless its
// own name is listed too. N comes from the array, so a group can grow without a count to update.
template <size_t N> bool GHNamedIn(const MXGameState* state, const char* const (&names)[N])
{
    const char* name = GHStateName(state);
    for (const char* candidate : names)
        if (std::strcmp(candidate, name) == 0)
            return true;
    return false;
}

// No platform counts as not suspended.
bool GHUserEventsSuspended(MXPlatformServices* platform)
{
    return platform && platform->IsUserEventHandlingSuspended();
}

MXPlatformServices* GHPlatform()
{
    return MXPlatformServices::GetInstance();
}

// At shutdown the state stack or the platform may be gone before the session: only what still lives is
// told to forget a handler.
MXGameStateManager* GHLiveStates(MXGameStateManager* states)
{
    return states && GHGetGameStateManager() == states ? states : nullptr;
}

// Compares addresses and does not follow the stored pointer, which may lead to a platform that is
// already gone. GHLiveStates works the same way for the state manager.
bool GHPlatformLives(MXPlatformServices* platform)
{
    return platform && GHPlatform() == platform;
}
} // namespace

// A state found in neither list is OTHER, and so is a null state, whose name "(none)" is in no
// list.
eGHPlatformEventGroup GHPlatformEventGroupOf(const MXGameState* state)
{
    if (GHNamedIn(state, kFrontEndGroup))
        return PLATFORMEVENT_GROUP_FRONT_END;
    if (GHNamedIn(state, kMenuGroup))
        return PLATFORMEVENT_GROUP_MENU;
    return PLATFORMEVENT_GROUP_OTHER;
}

// ---- sign-in and sign-out ----

GHUserSignInSignOutHandler::GHUserSignInSignOutHandler(GHGameSession* session, MXGameStateManager* states)
    : m_pSession(session), m_pStates(states), m_pPlatform(GHPlatform())
{
    // Any of the three sources may be missing. Without a platform the state listener is still
    // added.
    if (m_pPlatform)
    {
        m_pUserService = m_pPlatform->GetUserService();
        m_pInputService = m_pPlatform->GetInputService();
        m_pPlatform->AddCallback(this);
    }
    if (m_pUserService)
        m_pUserService->AddCallback(this);
    if (m_pStates)
        m_pStates->AddListener(this);
}

// The state manager and the platform are tested apart, as either can go first. The user service is
// touched only while the platform it came from is still the current one.
GHUserSignInSignOutHandler::~GHUserSignInSignOutHandler()
{
    if (MXGameStateManager* states = GHLiveStates(m_pStates))
        states->RemoveListener(this);
    if (!GHPlatformLives(m_pPlatform))
        return;
    if (m_pUserService)
        m_pUserService->RemoveCallback(this);
    m_pPlatform->RemoveCallback(this);
}

void GHUserSignInSignOutHandler::OnUserSignInChanged(MXPlatform_User* user)
{
    // Without a user service the player is null, which ProcessProfileChange passes over.
    ProcessProfileChange(m_pUserService ? m_pUserService->FindPlayerForUser(user) : nullptr);
}

void GHUserSignInSignOutHandler::OnGameStateChanged(MXGameState*)
{
    // This is the second chance for a change that met an unsuitable top state. The state handed in
    // is not needed, as ProcessProfileChange asks for the top state itself.
    ProcessAllPlayers();
}

void GHUserSignInSignOutHandler::OnPlatformEvent(uint32_t, void*)
{
    if (!GHUserEventsSuspended(m_pPlatform))
        ProcessAllPlayers();
}

void GHUserSignInSignOutHandler::ProcessAllPlayers()
{
    if (!m_pUserService)
        return;
    std::vector<MXPlatform_Player*> players;
    m_pUserService->GetPlayers(players);
    for (MXPlatform_Player* player : players)
        ProcessProfileChange(player);
}

// Picks by the top state how the confirmation for a player's user goes onto the stack. The groups
// are tested before the casts, so a state listed in a group does not reach them. When no case
// fits, nothing is remembered: OnGameStateChanged runs the same test again.
void GHUserSignInSignOutHandler::ProcessProfileChange(MXPlatform_Player* player)
{
    MXGameState* top = m_pStates ? m_pStates->GetTopState() : nullptr;
    const MXPlatform_User* user = player ? player->GetUser() : nullptr;
    // The platform answers signed in or offline; anything else is a user who is no longer signed in.
    if (!player || !player->IsActive() || !user || !top || GHUserEventsSuspended(m_pPlatform))
        return;
    const int32_t signIn = user->GetSignInState();
    if (signIn == MX_SIGNIN_STATE_SIGNED_IN)
        return;
    // One confirmation at a time: the next state change would otherwise stack another.
    if (m_pStates->FindState(*GHGameState_HandleConfirmNewUser::GetStaticType(), true) ||
        m_pStates->FindState(*GHGameState_HandleConfirmNewUser::GetStaticType(), false))
        return;
    // Taken from the old top before the stack is touched. It points into the type, so the log
    // lines after AddStateToStack can still print it.
    const char* name = GHStateName(top);
    switch (GHPlatformEventGroupOf(top))
    {
    // The front end builds the confirmation with true and adds it with false; the menu group has
    // the two flags the other way round.
    case PLATFORMEVENT_GROUP_FRONT_END:
        m_pStates->AddStateToStack(new GHGameState_HandleConfirmNewUser(player, true), false);
        MXLogInfo("Default", "ProcessProfileChange, Going Back to Main Menu, Gamestate %s", name);
        return;
    case PLATFORMEVENT_GROUP_MENU:
        m_pStates->AddStateToStack(new GHGameState_HandleConfirmNewUser(player, false), true);
        MXLogInfo("Default", "ProcessProfileChange, Confirming New User, Gamestate %s", name);
        return;
    default:
        break;
    }
    // A mission in play is in neither list and arrives here through the default case. The pause
    // menu is opened before the confirmation is added, so the mission has been told to pause by
    // then.
    if (auto* play = dynamic_cast<GHGameStateGame_PlayMission*>(top))
    {
        play->OpenPauseMenu(0);
        m_pStates->AddStateToStack(new GHGameState_HandleConfirmNewUser(player, false), true);
        MXLogInfo("Default", "ProcessProfileChange, Confirming New User and Pausing, Gamestate %s", name);
        return;
    }
    if (dynamic_cast<GHGameState_HandleControllerDisconnect*>(top))
    {
        m_pStates->AddStateToStack(new GHGameState_HandleConfirmNewUser(player, false), false);
        MXLogInfo("Default",
                  "ProcessProfileChange, Replacing Disconnection State by Confirming, Gamestate %s", name);
        return;
    }
    MXLogInfo("Default", "ProcessProfileChange, Doing Nothing until the next state change, Gamestate %s",
              name);
}

// ---- controllers ----

GHControllerHandler::GHControllerHandler(GHGameSession* session, MXGameStateManager* states)
    : m_pSession(session), m_pStates(states), m_pPlatform(GHPlatform())
{
    if (m_pPlatform)
    {
        m_pInputService = m_pPlatform->GetInputService();
        m_pUserService = m_pPlatform->GetUserService();
    }
    if (m_pInputService)
        m_pInputService->AddControllerListener(this);
    if (m_pStates)
        m_pStates->AddListener(this);
    // The flag records that both framework listeners were added, so the destructor does not remove
    // what was never there.
    if (MXFramework* framework = MXFramework::GetInstance())
    {
        framework->AddEventListener(FRAMEWORK_EVENT_APP_DEACTIVATED, this);
        framework->AddEventListener(FRAMEWORK_EVENT_APP_ACTIVATED, this);
        m_bFrameworkListening = true;
    }
}

GHControllerHandler::~GHControllerHandler()
{
    // The framework is asked for again, so no pointer kept since construction is used here.
    if (m_bFrameworkListening)
        if (MXFramework* framework = MXFramework::GetInstance())
        {
            framework->RemoveEventListener(FRAMEWORK_EVENT_APP_DEACTIVATED, this);
            framework->RemoveEventListener(FRAMEWORK_EVENT_APP_ACTIVATED, this);
        }
    if (MXGameStateManager* states = GHLiveStates(m_pStates))
        states->RemoveListener(this);
    if (m_pInputService && GHPlatformLives(m_pPlatform))
        m_pInputService->RemoveControllerListener(this);
}

void GHControllerHandler::OnControllerConnected(MXPlatform_Controller*)
{
    CheckPlayers();
}

void GHControllerHandler::OnControllerDisconnected(MXPlatform_Controller*)
{
    CheckPlayers();
}

void GHControllerHandler::OnGameStateChanged(MXGameState*)
{
    CheckPlayers();
}

// Looks at the present controller of the players and not at the one named by the event, so
// connects, disconnects and state changes can all call it. A loss that met an unsuitable top state
// is found again at the next state change.
void GHControllerHandler::CheckPlayers()
{
    if (!m_pUserService)
        return;
    std::vector<MXPlatform_Player*> players;
    m_pUserService->GetPlayers(players);
    for (MXPlatform_Player* player : players)
    {
        MXPlatform_Controller* controller = player->GetActiveController();
        if (!controller || !controller->IsConnected())
        {
            ProcessControllerDisconnect(player);
            // Stops at the first player without a connected controller, since only one disconnect
            // state may exist. If the first two players lose theirs together, the second is
            // handled by a check made after the first has one again.
            return;
        }
    }
}

// Keeps the activation flag up to date and passes it to a disconnect state that already exists.
// The flag is stored before the state manager is tested, because states made later take it in
// their constructor.
void GHControllerHandler::OnFrameworkEvent(uint32_t eventIndex, void*)
{
    if (eventIndex == FRAMEWORK_EVENT_APP_DEACTIVATED)
        m_bApplicationActive = false;
    else if (eventIndex == FRAMEWORK_EVENT_APP_ACTIVATED)
        m_bApplicationActive = true;
    else
        return;
    if (!m_pStates)
        return;
    if (auto* state = static_cast<GHGameState_HandleControllerDisconnect*>(
            m_pStates->FindState(*GHGameState_HandleControllerDisconnect::GetStaticType(), false)))
        state->SetShowMessage(m_bApplicationActive);
}

// Shows the disconnect state over a listed screen or over a mission, which is paused first. A
// player without a user, or with sign-in state 0, gets none, and nobody does while user events are
// suspended. Other top states are left alone until CheckPlayers runs again.
void GHControllerHandler::ProcessControllerDisconnect(MXPlatform_Player* player)
{
    MXGameState* top = m_pStates ? m_pStates->GetTopState() : nullptr;
    const MXPlatform_User* user = player ? player->GetUser() : nullptr;
    if (!user || user->GetSignInState() == 0 || !top || GHUserEventsSuspended(GHPlatform()))
        return;
    // One disconnect state per loss: it is already queued or showing.
    if (m_pStates->FindState(*GHGameState_HandleControllerDisconnect::GetStaticType(), true) ||
        m_pStates->FindState(*GHGameState_HandleControllerDisconnect::GetStaticType(), false))
        return;
    const char* name = GHStateName(top);
    if (GHPlatformEventGroupOf(top) != PLATFORMEVENT_GROUP_OTHER)
    {
        // The activation flag of this moment goes in with the new state; later changes reach it
        // through SetShowMessage in OnFrameworkEvent.
        m_pStates->AddStateToStack(new GHGameState_HandleControllerDisconnect(player, m_bApplicationActive),
                                   true);
        MXLogInfo("Default", "ProcessControllerDisconnect, Showing Controller Disconnect, Gamestate %s",
                  name);
        return;
    }
    if (auto* play = dynamic_cast<GHGameStateGame_PlayMission*>(top))
    {
        play->OpenPauseMenu(0);
        m_pStates->AddStateToStack(new GHGameState_HandleControllerDisconnect(player, m_bApplicationActive),
                                   true);
        MXLogInfo("Default",
                  "ProcessControllerDisconnect, Pausing and showing Controller Disconnect, Gamestate %s",
                  name);
        return;
    }
    MXLogInfo("Default",
              "ProcessControllerDisconnect, Doing Nothing until the next state change, Gamestate %s", name);
}

// ---- invitations ----

GHInvitationHandler::GHInvitationHandler(GHGameSession* session, MXGameStateManager* states)
    : m_pSession(session), m_pStates(states), m_pPlatform(GHPlatform())
{
    if (m_pPlatform)
    {
        m_pUserService = m_pPlatform->GetUserService();
        m_pMatchmaking = m_pPlatform->GetMatchmakingService();
        m_pInputService = m_pPlatform->GetInputService();
        m_pPlatform->AddCallback(this);
    }
    if (m_pStates)
        m_pStates->AddListener(this);
    // Last: an invitation already pending is told at once. That one is the lobby the program was started
    // to join ("+connect_lobby"), which the program's start-up joins by itself.
    if (m_pMatchmaking)
    {
        // The registration can call OnGameInviteReceived before it returns. While this flag is up,
        // that call leaves m_bInvitationPending alone, so no later state change acts on the
        // start-up lobby.
        m_bRegistering = true;
        m_pMatchmaking->RegisterGameInviteCallback(this);
        m_bRegistering = false;
    }
}

GHInvitationHandler::~GHInvitationHandler()
{
    if (MXGameStateManager* states = GHLiveStates(m_pStates))
        states->RemoveListener(this);
    if (!GHPlatformLives(m_pPlatform))
        return;
    if (m_pMatchmaking)
        m_pMatchmaking->UnregisterGameInviteCallback(this);
    m_pPlatform->RemoveCallback(this);
}

void GHInvitationHandler::OnGameInviteReceived()
{
    if (m_bRegistering)
    {
        MXLogInfo("Default", "ProcessGameInvitation, the lobby of the command line is joined at start-up");
        return;
    }
    GHCoopSession* coop = m_pSession ? &m_pSession->GetCoopSession() : nullptr;
    // Hosting: the other players are told that this session ends before this player follows the invitation.
    if (coop && coop->GetNetworkSession() && coop->IsHost())
        coop->KickPlayer(nullptr, 0);
    m_bInvitationPending = true;
    // The first try is made at once. If the top state cannot give way, the pending flag stays up
    // and later state changes and platform events try again.
    ProcessGameInvitations();
}

void GHInvitationHandler::OnGameStateChanged(MXGameState*)
{
    ProcessGameInvitations();
}

void GHInvitationHandler::OnPlatformEvent(uint32_t, void*)
{
    ProcessGameInvitations();
}

// Follows an invitation as soon as the top state allows it. The service must report a pending
// invite with an invited user, and m_bInvitationPending must be set as well: that flag falls when
// the invitation is followed, so one the service still reports is not followed twice.
void GHInvitationHandler::ProcessGameInvitations()
{
    MXGameState* top = m_pStates ? m_pStates->GetTopState() : nullptr;
    if (!top || !m_pMatchmaking || !m_pMatchmaking->HasPendingInvite() || !m_bInvitationPending ||
        !m_pMatchmaking->GetInvitedUser())
        return;
    const char* name = GHStateName(top);
    // An invitation is being followed already. The pending flag is not cleared, so a newer one
    // waits until this state has gone.
    if (dynamic_cast<GHGameState_HandleGameInvitation*>(top))
    {
        MXLogInfo("Default", "ProcessGameInvitation, Waiting for game invitation to complete, Gamestate %s",
                  name);
        return;
    }
    // A load is not broken off. The invitation stays pending, and the state change after the
    // loading screen brings the next try.
    if (auto* loading = dynamic_cast<GHGameState_LoadingScreen*>(top))
    {
        MXLogInfo("Default", "ProcessGameInvitation, Waiting for loading to be finished, Gamestate %s", name);
        loading->SetAutoContinue(true);
        return;
    }
    GHCoopSession* coop = m_pSession ? &m_pSession->GetCoopSession() : nullptr;
    bool follow = false;
    // An open network session is left whatever is on top, apart from the two states handled above,
    // and the invitation is then followed in the same call.
    if (coop && coop->GetNetworkSession())
    {
        MXLogInfo("Default", "ProcessGameInvitation, Leaving current session, Gamestate %s", name);
        coop->LeaveNetworkSession();
        follow = true;
    }
    else if (auto* bumper = dynamic_cast<GHGameState_BumperVideo*>(top))
    {
        // Videos are ended as if skipped and the invitation stays pending; the change to the state
        // after them calls this method again.
        bumper->FinishAsSkipped();
        return;
    }
    else if (auto* video = dynamic_cast<GHGameStateInterface_SubtitledVideo*>(top))
    {
        video->FinishAsSkipped();
        return;
    }
    else if (dynamic_cast<GHGameStateGame_PlayMission*>(top) ||
             dynamic_cast<GHGameStateGame_LevelEntry*>(top) ||
             dynamic_cast<GHGameStateGame_PreviewMission*>(top) ||
             dynamic_cast<GHGameStateInterface_MainMenu_PressStart*>(top) ||
             GHPlatformEventGroupOf(top) != PLATFORMEVENT_GROUP_OTHER)
    {
        MXLogInfo("Default", "ProcessGameInvitation, Following game invitation, Gamestate %s", name);
        follow = true;
    }
    if (!follow)
    {
        MXLogInfo("Default", "ProcessGameInvitation, Doing Nothing until the next state change, Gamestate %s",
                  name);
        return;
    }
    // Cleared before the stack is touched: should popping or adding states call OnGameStateChanged
    // at once, the nested call finds no pending invitation and returns.
    m_bInvitationPending = false;
    m_pStates->PopAllStates();
    m_pStates->AddStateToStack(new GHGameState_HandleGameInvitation(), true);
}

// ---- rich presence ----

GHRichPresence::GHRichPresence(GHGameSession* session, MXGameStateManager* states)
    : m_pSession(session), m_pStates(states)
{
    if (MXPlatformServices* platform = GHPlatform())
    {
        m_pPresence = platform->GetPresenceService();
        m_pUserService = platform->GetUserService();
    }
    if (m_pStates)
        m_pStates->AddListener(this);
}

// The state listener is the one registration made here. The services were merely looked up, so the
// platform need not be alive any more.
GHRichPresence::~GHRichPresence()
{
    if (MXGameStateManager* states = GHLiveStates(m_pStates))
        states->RemoveListener(this);
}

void GHRichPresence::SetPresence(MXPlatform_Player* player, tRichPresence_PresenceString presence)
{
    if (m_pPresence)
        m_pPresence->SetPresence(player, 0, static_cast<uint32_t>(presence),
                                 &MXEnumConverter<tRichPresence_PresenceString>::Get());
}

// Sends m_iMission as the value of the context, so that field must be up to date before the call,
// as it is in OnGameStateChanged.
void GHRichPresence::SetContext(MXPlatform_Player* player, tRichPresence_Contexts context)
{
    if (m_pPresence)
        m_pPresence->SetPresenceContext(
            player, static_cast<uint32_t>(context), static_cast<uint32_t>(m_iMission),
            &MXEnumConverter<tRichPresence_Contexts>::Get(), &MXEnumConverter<tRichPresence_Mission>::Get());
}

// Updates the presence of the first active player. The tests are separate and not a chain of else,
// so one state may match several, and the last call made for it is the one that stands.
void GHRichPresence::OnGameStateChanged(MXGameState* top)
{
    MXPlatform_Player* player = m_pUserService ? m_pUserService->GetFirstActivePlayer() : nullptr;
    if (!player || !top)
        return;
    const char* name = GHStateName(top);
    // Tested by registered name, which needs no class definition here.
    if (std::strcmp(name, "GHGameStateInterface_MultiplayerCharSelection") == 0)
        SetPresence(player, RICHPRESENCE_LOBBY);
    if (dynamic_cast<GHGameStateInterface_MainMenu*>(top) || std::strcmp(name, "MXGameState") == 0 ||
        dynamic_cast<GHGameStateInterface_Multiplayer*>(top))
        SetPresence(player, RICHPRESENCE_MAIN_MENU);
    if (dynamic_cast<GHGameState_LoadingScreen*>(top))
        SetPresence(player, RICHPRESENCE_IN_MISSION);
    // Read before the contexts below, which send it. With no mission selected the last number
    // stays, so the end of a mission can still name it. A difficulty of 3 is sent as mission 3 and
    // named "3".
    if (const tMissionInstance* mission = m_pSession ? m_pSession->GetSelectedMission() : nullptr)
        m_iMission = static_cast<int32_t>(mission->m_ulDifficulty);
    if (dynamic_cast<GHGameStateGame_PlayMission*>(top))
    {
        SetContext(player, RICHPRESENCE_CONTEXT_MISSION_START);
        SetPresence(player, RICHPRESENCE_IN_MISSION);
    }
    if (dynamic_cast<GHGameStateInterface_SuccessfulMissionMenu*>(top))
    {
        SetPresence(player, RICHPRESENCE_IN_MISSION);
        SetContext(player, RICHPRESENCE_CONTEXT_MISSION_END);
    }
}

// ---- a stack never left empty ----

GHStateStackKeeper::GHStateStackKeeper(MXGameStateManager* states) : m_pStates(states)
{
    if (m_pStates)
        m_pStates->AddListener(this);
}

GHStateStackKeeper::~GHStateStackKeeper()
{
    if (MXGameStateManager* states = GHLiveStates(m_pStates))
        states->RemoveListener(this);
}

void GHStateStackKeeper::OnGameStateChanged(MXGameState* topState)
{
    if (topState)
    {
        // Noted while there is a top state, because on an empty stack the state that ended can no
        // longer be asked for its name.
        m_strLastTop = topState->GetType()->m_strName;
        return;
    }
    // The listeners hear of an empty stack only when a finished state was popped with nothing below it and
    // nothing queued: a switch queues its next state before the old one goes.
    if (!m_pStates || m_pStates->FindState(*MXGameState::GetStaticType(), true))
        return;
    // The menu is cloned from a named definition, which may be missing; the stack then stays empty
    // and only the warning tells of it.
    MXGameState* menu = CloneStateDefinition("interface_mainmenu");
    if (!menu)
    {
        MXWarning("The state '%s' finished the last game state, and there is no main menu to return to",
                  m_strLastTop.c_str());
        return;
    }
    MXWarning("The state '%s' finished the last game state - returning to the main menu", m_strLastTop.c_str());
    m_pStates->AddStateToStack(menu, false);
}
