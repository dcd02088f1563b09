#include "MXLanPlay.h"
#include "MXLanPlay_Impl.h"

#include "MXLaunchEnvironment.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Platform/MXPlatformServiceUser.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

MXWorld* LanPlayWorld()
{
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    return gameLogic ? gameLogic->GetWorld() : nullptr;
}

void MXLanPlay::OnSessionCreated(MXPlatformNetworkSession* session)
{
    Say("hosting lobby %llu", static_cast<unsigned long long>(session->GetSessionHandle()));
    // The game session hears of everything first; what it made of it is reported after.
    if (GHGameSession* game = GHGameSession::GetInstance())
        game->BecomeHost(session);
    Watch(session);
}

void MXLanPlay::OnCreateSessionError(int32_t code)
{
    Say("could not host a lobby (error %d)", code);
}

void MXLanPlay::OnGameInviteReceived()
{
    if (m_bJoining)
        return;
    m_bJoining = true;
    const int32_t started = m_pMatchmaking->JoinMultiplayerSessionAsync(0, this);
    if (started != MXPlatformServiceMatchmaking::MATCHMAKING_STARTED)
        Say("could not join the lobby (error %d)", started);
}

void MXLanPlay::OnSessionJoined(MXPlatformNetworkSession* session)
{
    Say("joined lobby %llu", static_cast<unsigned long long>(session->GetSessionHandle()));
    if (GHGameSession* game = GHGameSession::GetInstance())
        game->JoinAsClient(session);
    Watch(session);
}

void MXLanPlay::OnJoinSessionError(int32_t code)
{
    Say("could not join the lobby (error %d)", code);
}

void MXLanPlay::OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                                  MXReflectedDataType* type)
{
    const char* name = sender ? sender->GetName().c_str() : "?";
    GHGameSession* game = GHGameSession::GetInstance();
    if (type == MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType())
    {
        Say("player %s completed the handshake", name);
        if (game && game->GetCoopSession().GetSlotOfPeer(sender) < GHGameSession::kPlayerSlots)
            Say("player %s plays slot %u", name, game->GetCoopSession().GetSlotOfPeer(sender));
    }
    else if (type == MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType())
        Say("player %s left", name);
    else if (type == GHGameSession_Datagram_S2P_PlayerStartPosition::GetReflectedDataType())
    {
        // Only the host gives slots; the game session ignores anyone else's word, and so does this.
        if (IsFromHost(sender))
            OnSlotGiven(game);
    }
    else if (type == GHGameSession_Datagram_S2P_RegisterPlayerName::GetReflectedDataType())
        ReportNames(game);
    else if (type == MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType())
    {
        if (IsFromHost(sender) && FirstFrom(m_aWorldStates, sender))
            Say("world state from the host %s", name);
    }
    else if (type == MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType())
    {
        if (FirstFrom(m_aHeartbeats, sender))
            Say("heartbeat from %s", name);
    }
    else if (type == MXNetworkMessage_P2P_Heartbeat_Discovery::GetReflectedDataType())
    {
        if (FirstFrom(m_aAnswers, sender))
            Say("heartbeat answer from %s", name);
    }
    else if (type == MXNetworkMessage_UpdateWorldState::GetReflectedDataType())
        ReportReplicas(*static_cast<MXNetworkMessage_UpdateWorldState*>(object), sender);
    else if (type == MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType())
        ReportKeyframe(*static_cast<MXNetworkMessage_Keyframe_UpdateWorldState*>(object), sender);
    else if (type == MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot::GetReflectedDataType())
        ReportSnapshot(*static_cast<MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot*>(object), sender);
    else if (type == GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus::GetReflectedDataType())
    {
        const auto& status =
            *static_cast<const GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus*>(object);
        Say("%s tells slot %u's level-end prompt %s", name, static_cast<unsigned>(status.m_uiPlayerIndex),
            status.m_bShow ? "shown" : "hidden");
    }
}

void MXLanPlay::OnNetworkSessionDestroyed(MXPlatformNetworkSession*)
{
    m_pSession = nullptr;
    Say("left the session");
}

MXGameStateManager* MXLanPlay::States()
{
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    return gameLogic ? gameLogic->GetGameStateManager() : nullptr;
}

// Once a frame, on the main thread between the processes' updates.
void MXLanPlay::OnFrameworkEvent(uint32_t eventIndex, void*)
{
    if (eventIndex != FRAMEWORK_EVENT_PIPELINE_FRAME_START)
        return;
    ReportReplicaSteps();
    ReportKeys();
    ReportOwnHero();
    ReportGold();
    if (!m_bReadsCommands)
        return;
    ReportMission();
    ReportListedGames();
    ReportMainMenuFocus();
    ReportLobby();
    ReportHeroes();
    ReportPlayers();
    ReportPerkFirings();
    ReleaseTappedKeys();
    ReadCommands();
}

void MXLanPlay::Leave(MXPlatformServiceLan* services)
{
    // The replicas outlive this object: they must not call it back.
    for (const tSeenReplica& replica : m_aReplicas)
        replica.m_pEntry->RemoveDestroyCallback(this);
    m_aReplicas.clear();
    for (MXActorEntry* actor : m_apWatchedContacts)
    {
        actor->RemoveDestroyCallback(this);
        if (auto* contact = ContactTriggerOf(actor))
            contact->RemoveListener(this);
    }
    m_apWatchedContacts.clear();
    m_apDamageReports.clear();
    if (m_pSession)
    {
        for (MXReflectedDataType* type : WatchedTypes())
            m_pSession->UnregisterForNetworkDatagram(type, this);
        // On purpose: no lost-connection message.
        if (GHGameSession* game = GHGameSession::GetInstance())
            game->GetCoopSession().LeaveNetworkSession();
        else
            m_pMatchmaking->LeaveSession();
        // The next platform update ends the session, which tells the other members.
        services->Update();
    }
    ReleaseLocalPlayer();
}

// The local player engages the first controller, as the start screen has it do, and plays slot 0.
void MXLanPlay::EngageLocalPlayer(MXPlatformServiceLan* services)
{
    GHGameSession* game = GHGameSession::GetInstance();
    MXPlatformServiceUser* users = services->GetUserService();
    MXPlatformServiceInput* input = services->GetInputService();
    if (!game || !users || !input || users->GetFirstActivePlayer())
        return;
    std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
    input->GetControllers(controllers);
    if (controllers.empty())
    {
        Say("no controller for the local player");
        return;
    }
    m_pLocalPlayer = users->CreatePlayer(users->GetLocalUser(), controllers.front().get());
    if (m_pLocalPlayer && !game->AddUIPlayer(m_pLocalPlayer))
        ReleaseLocalPlayer();
    m_pUsers = users;
}

void MXLanPlay::ReleaseLocalPlayer()
{
    if (!m_pLocalPlayer)
        return;
    if (GHGameSession* game = GHGameSession::GetInstance();
        game && game->GetPlatformPlayer(0) == m_pLocalPlayer)
        game->RemoveUIPlayer(0);
    if (m_pUsers)
        m_pUsers->RemovePlayer(m_pLocalPlayer);
    delete m_pLocalPlayer;
    m_pLocalPlayer = nullptr;
}

// Any actor, ours or a replica, that has a trigger component.
MXActorEntry* MXLanPlay::TriggeredActor(MXWorld* world, unsigned id)
{
    MXActorEntry* actor = world && id < MXActorEntry::kNoNetworkId
                              ? world->GetActorByNetworkId(static_cast<uint16_t>(id))
                              : nullptr;
    return actor && !actor->m_bDestructionQueued && actor->GetComponent<MXActorComponent_Trigger>() ? actor
                                                                                                    : nullptr;
}

// A whole decimal number and nothing else.
bool MXLanPlay::ParseWhole(const char* text, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == 0;
}

// Only our own actors: a replica follows its peer, whatever we do to it here.
MXActorEntry* MXLanPlay::OwnAuthority(MXWorld* world, unsigned id)
{
    if (!world || id >= MXActorEntry::kNoNetworkId)
        return nullptr;
    MXActorEntry* actor = world->GetActorByNetworkId(static_cast<uint16_t>(id));
    return actor && actor->m_eNetworkMode == ACTOR_NETWORK_AUTHORITY && !actor->m_bDestructionQueued
               ? actor
               : nullptr;
}

std::string MXLanPlay::Printable(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (!std::isprint(static_cast<unsigned char>(c)))
            c = '?';
    return out;
}

std::vector<MXReflectedDataType*> MXLanPlay::WatchedTypes()
{
    return {MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType(),
            MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType(),
            MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType(),
            MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType(),
            MXNetworkMessage_P2P_Heartbeat_Discovery::GetReflectedDataType(),
            MXNetworkMessage_UpdateWorldState::GetReflectedDataType(),
            MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType(),
            MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot::GetReflectedDataType(),
            GHGameSession_Datagram_S2P_PlayerStartPosition::GetReflectedDataType(),
            GHGameSession_Datagram_S2P_RegisterPlayerName::GetReflectedDataType(),
            GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus::GetReflectedDataType()};
}

void MXLanPlay::Watch(MXPlatformNetworkSession* session)
{
    m_pSession = session;
    for (MXReflectedDataType* type : WatchedTypes())
        session->RegisterForNetworkDatagram(type, this);
    session->AddDestroyCallback(this);
}

void MXLanPlay::Say(const char* format, ...)
{
    std::printf("LAN play: ");
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

// Null is never the host: the local player's own session never hands it a message from itself.
bool MXLanPlay::IsFromHost(const MXPlatformNetworkPlayerHandle* sender) const
{
    return sender && m_pSession && sender == m_pSession->GetHostPlayer();
}

// True the first time the sender is met: some messages are told once per peer.
bool MXLanPlay::FirstFrom(std::vector<MXPlatformNetworkPlayerHandle*>& seen,
                          MXPlatformNetworkPlayerHandle* sender)
{
    if (std::find(seen.begin(), seen.end(), sender) != seen.end())
        return false;
    seen.push_back(sender);
    return true;
}
namespace
{

MXLanPlay* g_pLanPlay = nullptr;

// Four, as the multiplayer menu asks; a number from 5 to 8 in KELVARAN_HOST_LOBBY lets more members into
// the lobby than the game has slots, so that the game session's own refusal can be seen.
uint32_t LobbyMembers()
{
    constexpr uint32_t kPlayers = 4;
    const int members = std::atoi(std::getenv("KELVARAN_HOST_LOBBY"));
    return members > static_cast<int>(kPlayers) && members <= 8 ? static_cast<uint32_t>(members) : kPlayers;
}
} // namespace

namespace
{
// ---- The title's press start ----
// At the title the player engages a controller by pressing start there. A program started past the title
// (a mission, the preview, a hosted lobby) or driven by its command input has no one to press it: its local
// player engages the first controller at once.
bool StartsPastTheTitle(const MXPlatformServiceLan* services)
{
    // An invitation accepted at start binds the invited player without a press.
    if (services->GetLobbyToJoin() != 0)
        return true;
    for (const char* setting :
         {"KELVARAN_LAN_COMMANDS", "KELVARAN_HOST_LOBBY", "KELVARAN_MISSION", "KELVARAN_PREVIEW"})
        if (MXIsSettingOn(setting))
            return true;
    return false;
}
} // namespace

void MXStartLanPlay(MXPlatformServiceLan* services)
{
    MXPlatformServiceMatchmaking* matchmaking = services ? services->GetMatchmakingService() : nullptr;
    if (!matchmaking || g_pLanPlay)
        return;
    g_pLanPlay = new MXLanPlay(matchmaking, MXIsSettingOn("KELVARAN_LAN_COMMANDS"));
    if (MXFramework* framework = MXFramework::GetInstance())
        framework->AddEventListener(FRAMEWORK_EVENT_PIPELINE_FRAME_START, g_pLanPlay);
    if (StartsPastTheTitle(services))
        g_pLanPlay->EngageLocalPlayer(services);
    const bool frontEnd = !MXIsSettingOn("KELVARAN_MISSION") && !MXIsSettingOn("KELVARAN_PREVIEW");
    if (frontEnd && (MXIsSettingOn("KELVARAN_HOST_LOBBY") || services->GetLobbyToJoin() != 0))
        g_pLanPlay->LeadStartUpToLobby();
    if (MXGameStateManager* states = MXLanPlay::States())
        states->AddListener(g_pLanPlay);
    if (MXIsSettingOn("KELVARAN_HOST_LOBBY"))
    {
        constexpr int32_t kPublic = 0;
        constexpr int32_t kAnySkill = -1;
        const int32_t started =
            matchmaking->StartMultiplayerSessionAsync(kPublic, LobbyMembers(), g_pLanPlay, kAnySkill);
        if (started != MXPlatformServiceMatchmaking::MATCHMAKING_STARTED)
            std::printf("LAN play: could not host a lobby (error %d)\n", started);
        return;
    }
    // A lobby named on the command line arrives as an invitation, now or once its owner answers.
    matchmaking->RegisterGameInviteCallback(g_pLanPlay);
}

void MXStopLanPlay(MXPlatformServiceLan* services)
{
    if (!g_pLanPlay)
        return;
    if (MXFramework* framework = MXFramework::GetInstance())
        framework->RemoveEventListener(FRAMEWORK_EVENT_PIPELINE_FRAME_START, g_pLanPlay);
    g_pLanPlay->Leave(services);
    if (MXGameStateManager* states = MXLanPlay::States())
        states->RemoveListener(g_pLanPlay);
    if (MXPlatformServiceMatchmaking* matchmaking = services->GetMatchmakingService())
        matchmaking->UnregisterGameInviteCallback(g_pLanPlay);
    delete g_pLanPlay;
    g_pLanPlay = nullptr;
}
