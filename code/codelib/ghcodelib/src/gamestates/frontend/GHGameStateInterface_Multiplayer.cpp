/*
 * Runs the front-end states of online co-op: the online menu, the matchmaking step that creates or
 * finds a session, and the lobby that leads into a mission. The screens and message boxes record a
 * choice in m_iAction or m_iAnswer, and OnUpdate polls it and turns it into a state switch.
 * Matchmaking answers arrive through callbacks that move m_eMatchmakingState, and OnExit reads
 * that value to decide whether the platform session is kept for the lobby. All three states give
 * up a session through GHLeavePlatformSession, which goes through the game session where that
 * holds the network session.
 */
#include "Foundation/MXError.h"
#include "Input/MXInputProcess.h"
#include "Interface/MXInterfaceProcess.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"
#include "actor/MXActorEntry.h"
#include "codelib/GHPlatformPlayerLookup.h"
#include "codelib/GHWorldAccess.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "process/MXGameLogicInterface.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <vector>

namespace
{
MXPlatformServiceMatchmaking* GHMatchmakingService()
{
    return GHInterfaceCode::GetMatchmakingService();
}

// Leaves the platform session on purpose: the game session then shows no lost-connection message.
void GHLeavePlatformSession(MXPlatformServiceMatchmaking* matchmaking)
{
    if (!matchmaking)
        return;
    GHGameSession* session = GHGameSession::GetInstance();
    // Without a network session in the game session there is nothing to tear down there, so the
    // platform service is asked directly.
    if (!session || !session->GetCoopSession().GetNetworkSession())
    {
        matchmaking->LeaveSession();
        return;
    }
    // The flag goes up before the leave call, so whatever runs during that call already sees a
    // wanted departure.
    session->GetCoopSession().SetLeavingSession(true);
    session->GetCoopSession().LeaveNetworkSession();
}

// A joined client may go on once the host has handed it its slot.
bool GHJoinedHost()
{
    const GHGameSession* session = GHGameSession::GetInstance();
    // Being connected is not enough: a client whose local index is still 0 keeps waiting, while
    // one connected with index 2 may go on.
    return session && const_cast<GHGameSession*>(session)->GetCoopSession().IsConnected() &&
           session->GetLocalPlayerIndex() != 0;
}
} // namespace

// ---- The online menu ----

GHGameStateInterface_Multiplayer::~GHGameStateInterface_Multiplayer()
{
    // The raw pointer is owned by this state. OnExit does not delete it, so it is freed here or
    // when OnEnter builds its replacement.
    delete m_pCode;
}

void GHGameStateInterface_Multiplayer::OnEnter()
{
    // Both flags are reset because the same state object can be entered again, and a stale
    // m_bLeaving would make OnUpdate return at once.
    m_bLeaving = false;
    m_bWaitingForServerStart = false;
    GHStateFadeIn();
    GHInterfaceManager::EnsureInstance();
    delete m_pCode;
    m_pCode =
        GHInterfaceManager::CreateInterfaceCodeOf<GHInterfaceCode_MultiplayerMenu>("interface_multiplayer");
    m_pMovie = GHCreateStateMovie(m_pInterfaceTemplate, m_pCode);
}

void GHGameStateInterface_Multiplayer::OnExit()
{
    m_pMessageBox.reset();
    GHRemoveStateMovie(m_pCode, m_pMovie);
    m_pMovie = nullptr;
}

void GHGameStateInterface_Multiplayer::OpenMessageBox(const char* text)
{
    // Assigning the new box destroys one that is still up, together with its answer, so a box
    // starts without an earlier cancel.
    m_pMessageBox = std::make_unique<GHInterfaceCode_Messagebox>();
    m_BoxGate.Close();
    m_pMessageBox->CreateMovie();
    m_pMessageBox->SetMessageBox(text, ICON_WAITING, false, true, "", "");
}

void GHGameStateInterface_Multiplayer::SwitchTo(const char* name)
{
    // m_bLeaving takes the result of the switch: if that is false, OnUpdate keeps polling the menu
    // instead of going dead.
    m_bLeaving = SwitchToDefinitionWithFade(name, kSwitchFadeDelay, kSwitchFadeSpeed,
                                            GetManager()->GetPreviousState());
}

void GHGameStateInterface_Multiplayer::OnUpdate(float)
{
    // Once a switch is under way the action still stands in m_pCode. Without this return each
    // further update would start the same switch again.
    if (m_bLeaving)
        return;
    // Without interface code the action counts as browsing, which falls to the default case and
    // changes nothing.
    int32_t action = m_pCode ? m_pCode->m_iAction : GHInterfaceCode_MultiplayerMenu::ACTION_BROWSING;
    MXPlatformServiceMatchmaking* matchmaking = GHMatchmakingService();
    const bool startPending = matchmaking && matchmaking->IsWaitingForHostToStart();
    // The box for the host's start opens only when no other box is up. m_bWaitingForServerStart
    // marks it as belonging to this wait, so the branch below does not close a box opened for
    // joining.
    if (!m_pMessageBox && startPending && !m_bWaitingForServerStart)
    {
        OpenMessageBox("str_waiting_for_server_to_start");
        m_bWaitingForServerStart = true;
    }
    else if (m_pMessageBox && m_bWaitingForServerStart)
    {
        if (m_pMessageBox->m_iAnswer == GHInterfaceCode_Messagebox::ANSWER_CANCEL)
        {
            m_bWaitingForServerStart = false;
            // The local action is overwritten, so a cancel takes the same path as the menu's own
            // back action in the switch below, whatever m_iAction says.
            action = GHInterfaceCode_MultiplayerMenu::ACTION_BACK;
        }
        else if (!startPending)
        {
            m_pMessageBox.reset();
            m_bWaitingForServerStart = false;
        }
    }
    switch (action)
    {
    case GHInterfaceCode_MultiplayerMenu::ACTION_BACK:
        // m_bLeaving is set only when the definition could be cloned. With no clone the menu stays
        // active.
        if (MXGameState* menu = CloneStateDefinition("interface_mainmenu"))
        {
            m_bLeaving = true;
            GetManager()->AddStateToStack(menu, false);
        }
        break;
    case GHInterfaceCode_MultiplayerMenu::ACTION_TO_SELECTION:
        SwitchTo("interface_multiplayercharselection");
        break;
    case GHInterfaceCode_MultiplayerMenu::ACTION_JOINING:
        // This case runs on every update while the join lasts, so the box is created on the first
        // pass and reused after that. It also guarantees that the box exists when its answer is
        // read below.
        if (!m_pMessageBox)
            OpenMessageBox(m_strWaitForServer.c_str());
        // The slot is tested before the answer: if the host's slot and a cancel are both there in
        // one update, the join wins.
        if (GHJoinedHost())
        {
            m_pMessageBox.reset();
            SwitchTo("interface_multiplayercharselection");
        }
        else if (m_pMessageBox->m_iAnswer == GHInterfaceCode_Messagebox::ANSWER_CANCEL)
        {
            GHLeavePlatformSession(matchmaking);
            m_pMessageBox.reset();
            SwitchTo("interface_mainmenu");
        }
        break;
    default:
        break;
    }
}

bool GHGameStateInterface_Multiplayer::HandleInput(MXInputState* input)
{
    // While a box is up the menu gets no input. Input the gate holds back is reported as handled,
    // so it does not travel further.
    if (m_pMessageBox)
        return m_BoxGate.Passes(input) ? m_pMessageBox->HandleInput(input) : true;
    if (m_pCode)
        m_pCode->HandleInput(input);
    return false;
}

// ---- Matchmaking ----

GHGameStateInterface_MultiplayerMatchmaking::~GHGameStateInterface_MultiplayerMatchmaking()
{
    // Popped or not, a late answer must never reach a state that is gone.
    if (m_pMatchmakingService)
    {
        // OnExit skips these cancels when it hands a connected session to the lobby, so they are
        // needed here too: the service was given a plain pointer to this object.
        m_pMatchmakingService->CancelFindSessions(this);
        m_pMatchmakingService->CancelCreateSession(this);
    }
    // OnExit clears m_bListening after removing the listener, so this removal is for a state
    // destroyed without that call.
    if (m_bListening)
        if (MXFramework* framework = MXFramework::GetInstance())
            framework->RemoveEventListener(kFrameworkEventClose, this);
}

// Maps a service code to a text id. Codes 0 to 11 are accepted: -1 and 12 give "[ERROR]", 9 is
// answered here, and 11 goes on to the service's own lookup.
const char* GHGameStateInterface_MultiplayerMatchmaking::GetErrorText(int32_t code)
{
    constexpr int32_t kEntries = 12;
    if (code < 0 || code >= kEntries)
        return "[ERROR]";
    // The table's one entry no service produces.
    if (code == 9)
        return "str_unknown_error";
    return MXPlatformServiceMatchmaking::GetErrorTextId(code);
}

void GHGameStateInterface_MultiplayerMatchmaking::LeavePlatformSession()
{
    GHLeavePlatformSession(m_pMatchmakingService);
}

void GHGameStateInterface_MultiplayerMatchmaking::OnEnter()
{
    m_pMatchmakingService = GHMatchmakingService();
    // Set before anything else runs, so a search result that comes in during the setup fails the
    // SEARCHING test in the callbacks.
    m_eMatchmakingState = MATCHMAKING_STARTING;
    GHStateFadeIn();
    // m_bListening keeps a second entry without an exit from registering the listener twice.
    if (MXFramework* framework = MXFramework::GetInstance(); framework && !m_bListening)
    {
        framework->AddEventListener(kFrameworkEventClose, this);
        m_bListening = true;
    }
    GHRenderEffects::SetAimCursor(false);
    if (MXInputProcess* input = MXInputProcess::GetInstance())
        input->SetVibration(0.0f, 0.0f, nullptr);
    GHGameSession* session = GHGameSession::GetInstance();
    if (session)
    {
        session->SetSelectedMission(nullptr);
        for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
            if (MXActorEntry* hero = session->GetPlayer(static_cast<int32_t>(slot), false);
                hero && !hero->IsReplica())
                session->DespawnPlayer(static_cast<int32_t>(slot));
    }
    // The world is deactivated after the loop, so the heroes are despawned while it is still the
    // active one.
    if (MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance())
        gameLogic->ActivateWorld(nullptr, nullptr);
    // Any earlier session is left before the new request goes out; done later, this call would
    // drop the session just asked for.
    LeavePlatformSession();
    RemoveMessagebox();
    if (m_bFindSession)
        StartFindSessions();
    else
        StartCreateSession();
}

void GHGameStateInterface_MultiplayerMatchmaking::StartCreateSession()
{
    CreateMessagebox()->SetMessageBox("str_creating_server", ICON_WAITING, false, true, "", "");
    // The state is set before the request. If the service answered within the call, setting it
    // afterwards would overwrite CONNECTED or FAILED.
    m_eMatchmakingState = MATCHMAKING_CREATING;
    if (!m_pMatchmakingService)
        return;
    constexpr int32_t kPublic = 0;
    constexpr uint32_t kPlayers = 4;
    constexpr int32_t kAnySkill = -1;
    const int32_t answer =
        m_pMatchmakingService->StartMultiplayerSessionAsync(kPublic, kPlayers, this, kAnySkill);
    // A refused request would keep the waiting box up as if it were under way: it is shown as the error.
    if (answer != MXPlatformServiceMatchmaking::MATCHMAKING_STARTED)
        ShowError(answer);
}

void GHGameStateInterface_MultiplayerMatchmaking::StartFindSessions()
{
    constexpr int32_t kAnySkill = -1;
    // A search that cannot be started ends this state without a box, unlike a refused create
    // request, which is shown as an error. FAILED makes OnExit cancel and leave.
    if (!m_pMatchmakingService || m_pMatchmakingService->FindMultiplayerSessionsAsync(this, kAnySkill) !=
                                      MXPlatformServiceMatchmaking::MATCHMAKING_STARTED)
    {
        m_eMatchmakingState = MATCHMAKING_FAILED;
        Finish();
        return;
    }
    m_eMatchmakingState = MATCHMAKING_SEARCHING;
    CreateMessagebox()->SetMessageBox("str_Searching_for_Server", ICON_WAITING, false, true, "", "");
}

void GHGameStateInterface_MultiplayerMatchmaking::OnSessionsFound(uint32_t count)
{
    // Results of a search this state no longer waits for change nothing.
    if (m_eMatchmakingState != MATCHMAKING_SEARCHING)
    {
        MXWarning("Matchmaking: sessions found in the wrong state %d: ignored", m_eMatchmakingState);
        return;
    }
    if (count == 0)
    {
        ShowError(MXPlatformServiceMatchmaking::MATCHMAKING_NO_SESSION);
        return;
    }
    // Leaving SEARCHING before the join request means that a second result of the same search is
    // ignored instead of starting another join.
    m_eMatchmakingState = MATCHMAKING_JOINING;
    CreateMessagebox()->SetMessageBox("str_waiting_for_server", ICON_WAITING, false, true, "", "");
    // The first result is taken without comparing: with a count of 3, session 0 is joined and 1
    // and 2 are not tried. The zero check above guarantees that index 0 exists.
    const int32_t answer = m_pMatchmakingService->JoinMultiplayerSessionAsync(0, this);
    if (answer != MXPlatformServiceMatchmaking::MATCHMAKING_STARTED)
        ShowError(answer);
}

void GHGameStateInterface_MultiplayerMatchmaking::OnFindSessionError(int32_t code)
{
    // Same guard as in OnSessionsFound: a late search error must not replace the box of a join
    // already under way.
    if (m_eMatchmakingState != MATCHMAKING_SEARCHING)
    {
        MXWarning("Matchmaking: a search error in the wrong state %d: ignored", m_eMatchmakingState);
        return;
    }
    ShowError(code);
}

void GHGameStateInterface_MultiplayerMatchmaking::OnSessionCreated(MXPlatformNetworkSession* session)
{
    OnSessionReady(session);
}

void GHGameStateInterface_MultiplayerMatchmaking::OnCreateSessionError(int32_t code)
{
    ShowError(code);
}

void GHGameStateInterface_MultiplayerMatchmaking::OnSessionJoined(MXPlatformNetworkSession* session)
{
    OnSessionReady(session);
}

void GHGameStateInterface_MultiplayerMatchmaking::OnJoinSessionError(int32_t code)
{
    ShowError(code);
}

// Common end of creating and joining. It picks the role from the session itself and not from
// m_bFindSession, and leaves the switch to the lobby to OnUpdate, which sees CONNECTED.
void GHGameStateInterface_MultiplayerMatchmaking::OnSessionReady(MXPlatformNetworkSession* session)
{
    m_eMatchmakingState = MATCHMAKING_CONNECTED;
    GHGameSession* game = GHGameSession::GetInstance();
    if (!game || !session)
        return;
    if (session->IsHost())
        game->BecomeHost(session);
    else
        game->JoinAsClient(session);
}

void GHGameStateInterface_MultiplayerMatchmaking::ShowError(int32_t code)
{
    // FAILED stays until the player answers the box; OnUpdate then calls Close. Since the state is
    // neither CONNECTED nor TO_SELECTION, OnExit gives up the session.
    m_eMatchmakingState = MATCHMAKING_FAILED;
    CreateMessagebox()->SetMessageBox(GetErrorText(code), ICON_ERROR, true, false, "", "");
}

void GHGameStateInterface_MultiplayerMatchmaking::Close()
{
    // CLOSED is set before Finish for two reasons: OnUpdate does not close a second time on the
    // same answer, and OnExit takes the path that cancels requests and leaves the session.
    m_eMatchmakingState = MATCHMAKING_CLOSED;
    Finish();
}

void GHGameStateInterface_MultiplayerMatchmaking::OnUpdate(float)
{
    if (m_eMatchmakingState == MATCHMAKING_CONNECTED)
    {
        GHGameSession* session = GHGameSession::GetInstance();
        MXPlatformNetworkSession* network = session ? session->GetCoopSession().GetNetworkSession() : nullptr;
        // A host goes on at the first update after connecting. A client stays in CONNECTED, with
        // its waiting box still up, until it has a slot, so it can cancel in the meantime.
        if (!network || network->IsHost() || GHJoinedHost())
        {
            // Moving on from CONNECTED makes the fade start once, because later updates during the
            // fade no longer enter this block.
            m_eMatchmakingState = MATCHMAKING_TO_SELECTION;
            SwitchStateWithFade(CloneStateDefinition("interface_multiplayercharselection"),
                                kSelectionFadeDelay, kSelectionFadeSpeed, GetManager()->GetPreviousState());
        }
    }
    if (m_pMessagebox && m_pMessagebox->m_iAnswer != GHInterfaceCode_Messagebox::ANSWER_NONE &&
        m_eMatchmakingState != MATCHMAKING_CLOSED)
        Close();
}

void GHGameStateInterface_MultiplayerMatchmaking::OnExit()
{
    if (m_bListening)
        if (MXFramework* framework = MXFramework::GetInstance())
            framework->RemoveEventListener(kFrameworkEventClose, this);
    m_bListening = false;
    RemoveMessagebox();
    // The lobby takes over the session in these two states, so it must survive this exit. From any
    // other state the requests are cancelled and the session is left.
    if (m_eMatchmakingState == MATCHMAKING_CONNECTED || m_eMatchmakingState == MATCHMAKING_TO_SELECTION)
        return;
    if (m_pMatchmakingService)
    {
        m_pMatchmakingService->CancelFindSessions(this);
        m_pMatchmakingService->CancelCreateSession(this);
    }
    LeavePlatformSession();
}

bool GHGameStateInterface_MultiplayerMatchmaking::HandleInput(MXInputState* input)
{
    // Without a box the input is reported as unhandled. With one, input stopped by the gate counts
    // as handled.
    if (!m_pMessagebox)
        return false;
    return m_BoxGate.Passes(input) ? m_pMessagebox->HandleInput(input) : true;
}

void GHGameStateInterface_MultiplayerMatchmaking::OnFrameworkEvent(uint32_t eventIndex, void*)
{
    // A framework close ends matchmaking the same way as an answered box, so OnExit also leaves
    // the session.
    if (eventIndex == kFrameworkEventClose)
        Close();
}

// Replaces the current box and returns the new one. The pointer stays owned by m_pMessagebox and
// is valid until the next CreateMessagebox or RemoveMessagebox, so callers use it at once and do
// not keep it.
GHInterfaceCode_Messagebox* GHGameStateInterface_MultiplayerMatchmaking::CreateMessagebox()
{
    RemoveMessagebox();
    m_BoxGate.Close();
    m_pMessagebox = std::make_unique<GHInterfaceCode_Messagebox>();
    m_pMessagebox->CreateMovie();
    return m_pMessagebox.get();
}

void GHGameStateInterface_MultiplayerMatchmaking::RemoveMessagebox()
{
    m_pMessagebox.reset();
}

// ---- The co-op lobby ----

GHGameStateInterface_MultiplayerCharSelection::~GHGameStateInterface_MultiplayerCharSelection()
{
    // OnExit sets m_pInputService to null after removing the listener, so this acts only if the
    // state is destroyed while still registered.
    if (m_pInputService)
        m_pInputService->RemoveControllerListener(this);
}

void GHGameStateInterface_MultiplayerCharSelection::OnEnter()
{
    m_bLeaving = false;
    GHGameSession* session = GHGameSession::GetInstance();
    if (session)
    {
        session->SetSelectedMission(nullptr);
        // A client that walked out of the host's mission keeps that world, but no hero of ours plays in the
        // lobby: left standing, its status reports would take turns with the lobby's for our slot on every
        // peer.
        if (session->GetCoopSession().IsOnlineClient())
            for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
                if (MXActorEntry* hero = session->GetPlayer(static_cast<int32_t>(slot), false);
                    hero && !hero->IsReplica())
                    session->DespawnPlayer(static_cast<int32_t>(slot));
    }
    if (MXWorldComponent_Camera* cameras = GHGetWorldCameras(GHGetActiveWorld()))
    {
        // The camera belongs to this state and the component gets a plain pointer, which is why
        // OnExit unregisters it before freeing it.
        m_pCamera = std::make_unique<GHCamera_PlayerZoom>();
        cameras->RegisterCamera(m_pCamera.get(), GHZoomCameraBlendTime());
    }
    GHInterfaceManager::EnsureInstance();
    m_pCode.reset(GHInterfaceManager::CreateInterfaceCodeOf<GHInterfaceCode_MultiplayerCharSelection>(
        "interface_multiplayercharselection"));
    // The lobby data is prepared before the movie is created with this code object.
    if (m_pCode)
        m_pCode->PrepareLobby();
    m_pMovie = GHCreateStateMovie(m_pInterfaceTemplate, m_pCode.get());
    GHStateFadeIn();
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    m_pInputService = services ? services->GetInputService() : nullptr;
    if (m_pInputService)
        m_pInputService->AddControllerListener(this);
    // Invites are open while the lobby is entered; OnExit closes them again.
    if (MXPlatformServiceMatchmaking* matchmaking = GHInterfaceCode::GetMatchmakingService())
        matchmaking->SetInvitesAllowed(true);
    // The first scan of players waits until m_pCode has been updated once, see the end of
    // OnUpdate.
    m_bFirstUpdateDone = false;
    if (session)
        session->UpdateControllerLightColors();
}

void GHGameStateInterface_MultiplayerCharSelection::OnExit()
{
    if (MXPlatformServiceMatchmaking* matchmaking = GHInterfaceCode::GetMatchmakingService())
        matchmaking->SetInvitesAllowed(false);
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->SetReturningToSelection(false);
    if (m_pInputService)
        m_pInputService->RemoveControllerListener(this);
    m_pInputService = nullptr;
    if (m_pCamera)
        if (MXWorldComponent_Camera* cameras = GHGetWorldCameras(GHGetActiveWorld()))
            cameras->UnregisterCamera(m_pCamera.get(), GHZoomCameraBlendTime());
    m_pCamera.reset();
    // The movie is removed while the interface code still exists, since the call is given both;
    // the code is freed afterwards.
    GHRemoveStateMovie(m_pCode.get(), m_pMovie);
    m_pMovie = nullptr;
    m_pCode.reset();
    if (MXInputProcess* input = MXInputProcess::GetInstance())
    {
        input->ResetTranslators();
        input->SetExclusiveController(nullptr);
    }
}

// Shared by the host's start and by a client following the host. Session and definition are
// checked before anything changes, so a failure leaves the lobby running with m_bLeaving still
// false.
void GHGameStateInterface_MultiplayerCharSelection::StartMission()
{
    GHGameSession* session = GHGameSession::GetInstance();
    MXGameState* mission = CloneStateDefinition("game_mission");
    if (!session || !mission)
    {
        MXWarning("No gamestate def 'game_mission' to start - staying in the lobby");
        return;
    }
    m_bLeaving = true;
    SwitchStateWithFade(mission, kMissionFadeDelay, kMissionFadeSpeed, nullptr);
    session->StartMission();
}

void GHGameStateInterface_MultiplayerCharSelection::OnUpdate(float dt)
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!m_pCode || !session || m_bLeaving)
        return;
    switch (m_pCode->m_iAction)
    {
    case GHInterfaceCode_MultiplayerCharSelection::ACTION_BACK:
    {
        // The target is chosen before the session is left, because leaving ends the network
        // session this test looks at. With one the way back is the online menu, otherwise the main
        // menu.
        const char* target =
            session->GetCoopSession().GetNetworkSession() ? "interface_multiplayer" : "interface_mainmenu";
        // Cloning comes first: if the definition is missing, the session is not dropped and the
        // lobby goes on.
        if (MXGameState* state = CloneStateDefinition(target))
        {
            // Backing out of the lobby ends the game it hosted or joined.
            GHLeavePlatformSession(GHMatchmakingService());
            m_bLeaving = true;
            GetManager()->AddStateToStack(state, false);
            return;
        }
        break;
    }
    case GHInterfaceCode_MultiplayerCharSelection::ACTION_START:
    {
        // Only the leader of the group starts; a client's screen never asks for this.
        if (!session->GetCoopSession().IsHost())
            break;
        GHGameSession::tMissionList missions;
        session->DetermineValidMissions(missions, false);
        if (missions.empty())
            return;
        // The first valid mission is taken. The list is local and dies with this case, so its
        // front entry can be moved out.
        session->SetSelectedMission(std::move(missions.front()));
        StartMission();
        return;
    }
    // No mission is selected on this path; the client just enters the mission state.
    case GHInterfaceCode_MultiplayerCharSelection::ACTION_FOLLOW_HOST:
        StartMission();
        return;
    default:
        break;
    }
    m_pCode->Update(dt);
    if (!m_bFirstUpdateDone)
    {
        m_bFirstUpdateDone = true;
        RefreshPlayers();
    }
}

// Brings the lobby in line with the platform's players: those with a connected controller are
// updated on screen, the rest are treated as having lost theirs. A null entry ends up in
// HandleLostController, which returns on it.
void GHGameStateInterface_MultiplayerCharSelection::RefreshPlayers()
{
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    MXPlatformServiceUser* users = services ? services->GetUserService() : nullptr;
    GHGameSession* session = GHGameSession::GetInstance();
    if (!users || !session || !m_pCode)
        return;
    std::vector<MXPlatform_Player*> players;
    users->GetPlayers(players);
    for (MXPlatform_Player* player : players)
    {
        const MXPlatform_Controller* controller = player ? player->GetActiveController() : nullptr;
        if (controller && controller->IsConnected())
            m_pCode->UpdatePlayer(player);
        else
            HandleLostController(player);
        session->UpdateControllerLightColors();
    }
}

void GHGameStateInterface_MultiplayerCharSelection::HandleLostController(MXPlatform_Player* player)
{
    GHGameSession* session = GHGameSession::GetInstance();
    // Nothing is removed while another state lies on top. OnStatePopped scans the players again,
    // so a pad lost in the meantime is dealt with then.
    if (!player || !session || !m_pCode || GetManager()->GetTopState() != this)
        return;
    // An engaged player keeps its place until a pad is taken again (the disconnect screen's work); a guest
    // on a further pad leaves the lobby.
    if (player->GetUser() && player->IsActive() && player == session->GetPlatformPlayer(0))
        return;
    for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
        if (session->GetPlatformPlayer(slot) == player)
        {
            // The screen slot is cleared only if the session really removed the player, so the two
            // stay in step. A player found in slot 2 clears slot 2, and the search ends there.
            if (session->RemoveUIPlayer(slot))
                m_pCode->ClearPlayer(slot);
            return;
        }
}

void GHGameStateInterface_MultiplayerCharSelection::OnControllerConnected(MXPlatform_Controller*)
{
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->UpdateControllerLightColors();
}

void GHGameStateInterface_MultiplayerCharSelection::OnControllerDisconnected(
    MXPlatform_Controller* controller)
{
    MXPlatform_Player* player = GHGetPlatformPlayerByController(controller);
    if (!player)
        return;
    HandleLostController(player);
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->UpdateControllerLightColors();
}

void GHGameStateInterface_MultiplayerCharSelection::OnStatePopped(MXGameState* state)
{
    // The end of a fade says nothing about the players, so no scan is made. After any other state
    // is popped, controllers may have changed while HandleLostController was holding back.
    if (state && state->GetType() == *GHGameStateGame_WaitForFade::GetStaticType())
        return;
    RefreshPlayers();
}

bool GHGameStateInterface_MultiplayerCharSelection::HandleInput(MXInputState* input)
{
    // The active world is fed from the input process's own state, while the interface code and the
    // movie get the state passed in. The movie's answer alone decides the return value.
    if (MXWorld* world = GHGetActiveWorld())
        if (MXInputProcess* inputs = MXInputProcess::GetInstance())
            world->HandleInput(inputs->GetInputState());
    if (m_pCode)
        m_pCode->HandleInput(input);
    return m_pMovie ? m_pMovie->HandleInput(input) : false;
}
