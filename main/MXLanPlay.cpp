#include "MXLanPlay.h"

#include "Foundation/MXStringUtils.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformUser.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "process/MXGameLogicInterface.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"
#include "world/MXWorldNetworkMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class MXLanPlay final : public MXPlatformServices_Matchmaking_CreateSessionCallback,
                        public MXPlatformMatchmaking_JoinSessionCallback,
                        public MXPlatformMatchmaking_GameInviteCallback,
                        public MXNetworkDatagramCallback,
                        public MXPlatformNetworkSessionDestroyCallback,
                        public MXGameStateCallback
{
public:
    explicit MXLanPlay(MXPlatformServiceMatchmaking* matchmaking) : m_pMatchmaking(matchmaking) {}

    void OnSessionCreated(MXPlatformNetworkSession* session) override
    {
        Say("hosting lobby %llu", static_cast<unsigned long long>(session->GetSessionHandle()));
        // The game session hears of everything first; what it made of it is reported after.
        if (GHGameSession* game = GHGameSession::GetInstance())
            game->BecomeHost(session);
        Watch(session);
    }
    void OnCreateSessionError(int32_t code) override { Say("could not host a lobby (error %d)", code); }
    void OnGameInviteReceived() override
    {
        if (m_bJoining)
            return;
        m_bJoining = true;
        const int32_t started = m_pMatchmaking->JoinMultiplayerSessionAsync(0, this);
        if (started != MXPlatformServiceMatchmaking::MATCHMAKING_STARTED)
            Say("could not join the lobby (error %d)", started);
    }
    void OnSessionJoined(MXPlatformNetworkSession* session) override
    {
        Say("joined lobby %llu", static_cast<unsigned long long>(session->GetSessionHandle()));
        if (GHGameSession* game = GHGameSession::GetInstance())
            game->JoinAsClient(session);
        Watch(session);
    }
    void OnJoinSessionError(int32_t code) override { Say("could not join the lobby (error %d)", code); }

    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                           MXReflectedDataType* type) override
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
            OnSlotGiven(game);
        else if (type == GHGameSession_Datagram_S2P_RegisterPlayerName::GetReflectedDataType())
            ReportNames(game);
        else if (type == MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType())
            SayOnce(m_aWorldStates, sender, "world state from the host %s", name);
        else if (type == MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType())
            SayOnce(m_aHeartbeats, sender, "heartbeat from %s", name);
        else if (type == MXNetworkMessage_P2P_Heartbeat_Discovery::GetReflectedDataType())
            SayOnce(m_aAnswers, sender, "heartbeat answer from %s", name);
        else if (type == MXNetworkMessage_UpdateWorldState::GetReflectedDataType())
            ReportReplicas(*static_cast<MXNetworkMessage_UpdateWorldState*>(object), name);
    }
    void OnNetworkSessionDestroyed(MXPlatformNetworkSession*) override
    {
        m_pSession = nullptr;
        Say("left the session");
    }
    // A session that ended without this player's choice returns to the main menu with its reason.
    void OnGameStateChanged(MXGameState* top) override
    {
        const auto* menu = dynamic_cast<const GHGameStateInterface_MainMenu*>(top);
        if (menu && !menu->m_strPendingErrorText.empty())
            Say("the main menu shows \"%s\"", menu->m_strPendingErrorText.c_str());
    }
    static MXGameStateManager* States()
    {
        MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
        return gameLogic ? gameLogic->GetGameStateManager() : nullptr;
    }

    void Leave(MXPlatformServiceLan* services)
    {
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
    void EngageLocalPlayer(MXPlatformServiceLan* services)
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

private:
    void ReleaseLocalPlayer()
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
    // The host gave this client its slot: the character selection would now make the players known.
    void OnSlotGiven(GHGameSession* game)
    {
        if (!game || m_bSlotReported)
            return;
        m_bSlotReported = true;
        const uint32_t slot = game->GetLocalPlayerIndex();
        Say("this player plays slot %u", slot);
        game->RegisterPlayerName(slot);
        game->GetCoopSession().SendRequestPlayers();
        ReportNames(game);
    }
    // Every slot's name as this peer knows it, each time that changes.
    void ReportNames(GHGameSession* game)
    {
        if (!game)
            return;
        std::string line;
        for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
        {
            std::string name;
            if (!MXWideToUtf8(game->GetPlayerName(slot).c_str(), name))
                name = "?";
            line += (slot ? ", " : "") + std::to_string(slot) + "=" + name;
        }
        if (line == m_strLastNames)
            return;
        m_strLastNames = line;
        Say("names %s", line.c_str());
    }
    struct tSeenReplica
    {
        uint16_t m_usId;
        MXVector3 m_vFirst;
        bool m_bMoved;
    };
    // An update names replicas built from earlier keyframes: where each first stood, and that it moved.
    void ReportReplicas(const MXNetworkMessage_UpdateWorldState& message, const char* owner)
    {
        MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
        MXWorld* world = gameLogic ? gameLogic->GetWorld() : nullptr;
        if (!world)
            return;
        constexpr float kMovedFar = 20.0f;
        for (const tNetworkUpdate_ActorState& update : message.m_aUpdateActors)
        {
            const MXActorEntry* replica = world->GetActorByNetworkId(update.m_usActorNetworkId);
            if (!replica || !replica->IsReplica())
                continue;
            const MXVector3& at = replica->m_vPosition;
            auto seen =
                std::find_if(m_aReplicas.begin(), m_aReplicas.end(),
                             [&](const tSeenReplica& r) { return r.m_usId == update.m_usActorNetworkId; });
            if (seen == m_aReplicas.end())
            {
                m_aReplicas.push_back({update.m_usActorNetworkId, at, false});
                Say("replica %u of %s at (%.0f, %.0f, %.0f)", update.m_usActorNetworkId, owner, at.x, at.y,
                    at.z);
            }
            else if (!seen->m_bMoved && (at - seen->m_vFirst).Length() > kMovedFar)
            {
                seen->m_bMoved = true;
                Say("replica %u moved to (%.0f, %.0f, %.0f)", update.m_usActorNetworkId, at.x, at.y, at.z);
                // The replica's motion carries the velocity of its glide.
                if (const auto* motion = replica->GetComponent<MXActorComponent_Motion>())
                    Say("replica %u velocity (%.0f, %.0f, %.0f)", update.m_usActorNetworkId,
                        motion->m_vVelocity.x, motion->m_vVelocity.y, motion->m_vVelocity.z);
            }
        }
    }
    static std::vector<MXReflectedDataType*> WatchedTypes()
    {
        return {MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType(),
                MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType(),
                MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType(),
                MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType(),
                MXNetworkMessage_P2P_Heartbeat_Discovery::GetReflectedDataType(),
                MXNetworkMessage_UpdateWorldState::GetReflectedDataType(),
                GHGameSession_Datagram_S2P_PlayerStartPosition::GetReflectedDataType(),
                GHGameSession_Datagram_S2P_RegisterPlayerName::GetReflectedDataType()};
    }
    void Watch(MXPlatformNetworkSession* session)
    {
        m_pSession = session;
        for (MXReflectedDataType* type : WatchedTypes())
            session->RegisterForNetworkDatagram(type, this);
        session->AddDestroyCallback(this);
    }
    template <typename... Args> static void Say(const char* format, Args... args)
    {
        std::printf("LAN play: ");
        std::printf(format, args...);
        std::printf("\n");
        std::fflush(stdout);
    }
    template <typename... Args>
    static void SayOnce(std::vector<MXPlatformNetworkPlayerHandle*>& seen,
                        MXPlatformNetworkPlayerHandle* sender, const char* format, Args... args)
    {
        if (std::find(seen.begin(), seen.end(), sender) != seen.end())
            return;
        seen.push_back(sender);
        Say(format, args...);
    }

    MXPlatformServiceMatchmaking* m_pMatchmaking;
    MXPlatformNetworkSession* m_pSession = nullptr;
    MXPlatformServiceUser* m_pUsers = nullptr;
    MXPlatform_Player* m_pLocalPlayer = nullptr; // made here, released at the stop
    bool m_bSlotReported = false;
    std::string m_strLastNames;
    bool m_bJoining = false;
    std::vector<MXPlatformNetworkPlayerHandle*> m_aWorldStates;
    std::vector<MXPlatformNetworkPlayerHandle*> m_aHeartbeats;
    std::vector<MXPlatformNetworkPlayerHandle*> m_aAnswers;
    std::vector<tSeenReplica> m_aReplicas;
};

MXLanPlay* g_pLanPlay = nullptr;

bool WantsToHost()
{
    const char* value = std::getenv("KELVARAN_HOST_LOBBY");
    return value && *value && std::strcmp(value, "0") != 0;
}

// Four, as the multiplayer menu asks; a number from 5 to 8 in KELVARAN_HOST_LOBBY lets more members into
// the lobby than the game has slots, so that the game session's own refusal can be seen.
uint32_t LobbyMembers()
{
    constexpr uint32_t kPlayers = 4;
    const int members = std::atoi(std::getenv("KELVARAN_HOST_LOBBY"));
    return members > static_cast<int>(kPlayers) && members <= 8 ? static_cast<uint32_t>(members) : kPlayers;
}
} // namespace

void MXStartLanPlay(MXPlatformServiceLan* services)
{
    MXPlatformServiceMatchmaking* matchmaking = services ? services->GetMatchmakingService() : nullptr;
    if (!matchmaking || g_pLanPlay)
        return;
    g_pLanPlay = new MXLanPlay(matchmaking);
    g_pLanPlay->EngageLocalPlayer(services);
    if (MXGameStateManager* states = MXLanPlay::States())
        states->AddListener(g_pLanPlay);
    if (WantsToHost())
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
    g_pLanPlay->Leave(services);
    if (MXGameStateManager* states = MXLanPlay::States())
        states->RemoveListener(g_pLanPlay);
    if (MXPlatformServiceMatchmaking* matchmaking = services->GetMatchmakingService())
        matchmaking->UnregisterGameInviteCallback(g_pLanPlay);
    delete g_pLanPlay;
    g_pLanPlay = nullptr;
}
