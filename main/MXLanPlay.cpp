#include "MXLanPlay.h"

#include "Platform/MXPlatformNetworkSession.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorld.h"
#include "world/MXWorldNetworkMessages.h"

#include <algorithm>
#include <cstdarg>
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
                        public MXPlatformNetworkSessionDestroyCallback
{
public:
    explicit MXLanPlay(MXPlatformServiceMatchmaking* matchmaking) : m_pMatchmaking(matchmaking) {}

    void OnSessionCreated(MXPlatformNetworkSession* session) override
    {
        Say("hosting lobby %llu", static_cast<unsigned long long>(session->GetSessionHandle()));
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
        Watch(session);
    }
    void OnJoinSessionError(int32_t code) override { Say("could not join the lobby (error %d)", code); }

    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object, MXReflectedDataType* type) override
    {
        const char* name = sender ? sender->GetName().c_str() : "?";
        if (type == MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType())
            Say("player %s completed the handshake", name);
        else if (type == MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType())
            Say("player %s left", name);
        else if (type == MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType())
        {
            if (FirstFrom(m_aWorldStates, sender))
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
            ReportReplicas(*static_cast<MXNetworkMessage_UpdateWorldState*>(object), name);
    }
    void OnNetworkSessionDestroyed(MXPlatformNetworkSession*) override
    {
        m_pSession = nullptr;
        Say("left the session");
    }

    void Leave(MXPlatformServiceLan* services)
    {
        if (!m_pSession)
            return;
        for (MXReflectedDataType* type : WatchedTypes())
            m_pSession->UnregisterForNetworkDatagram(type, this);
        m_pMatchmaking->LeaveSession();
        // The next platform update ends the session, which tells the other members.
        services->Update();
    }

private:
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
            auto seen = std::find_if(m_aReplicas.begin(), m_aReplicas.end(),
                                     [&](const tSeenReplica& r) { return r.m_usId == update.m_usActorNetworkId; });
            if (seen == m_aReplicas.end())
            {
                m_aReplicas.push_back({update.m_usActorNetworkId, at, false});
                Say("replica %u of %s at (%.0f, %.0f, %.0f)", update.m_usActorNetworkId, owner, at.x, at.y, at.z);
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
                MXNetworkMessage_UpdateWorldState::GetReflectedDataType()};
    }
    void Watch(MXPlatformNetworkSession* session)
    {
        m_pSession = session;
        for (MXReflectedDataType* type : WatchedTypes())
            session->RegisterForNetworkDatagram(type, this);
        session->AddDestroyCallback(this);
    }
    [[gnu::format(printf, 1, 2)]] static void Say(const char* format, ...)
    {
        std::printf("LAN play: ");
        va_list args;
        va_start(args, format);
        std::vprintf(format, args);
        va_end(args);
        std::printf("\n");
        std::fflush(stdout);
    }
    // True the first time the sender is met: some messages are told once per peer.
    static bool FirstFrom(std::vector<MXPlatformNetworkPlayerHandle*>& seen,
                          MXPlatformNetworkPlayerHandle* sender)
    {
        if (std::find(seen.begin(), seen.end(), sender) != seen.end())
            return false;
        seen.push_back(sender);
        return true;
    }

    MXPlatformServiceMatchmaking* m_pMatchmaking;
    MXPlatformNetworkSession* m_pSession = nullptr;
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
} // namespace

void MXStartLanPlay(MXPlatformServiceLan* services)
{
    MXPlatformServiceMatchmaking* matchmaking = services ? services->GetMatchmakingService() : nullptr;
    if (!matchmaking || g_pLanPlay)
        return;
    g_pLanPlay = new MXLanPlay(matchmaking);
    if (WantsToHost())
    {
        constexpr int32_t kPublic = 0;
        constexpr uint32_t kPlayers = 4;
        constexpr int32_t kAnySkill = -1;
        const int32_t started = matchmaking->StartMultiplayerSessionAsync(kPublic, kPlayers, g_pLanPlay, kAnySkill);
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
    if (MXPlatformServiceMatchmaking* matchmaking = services->GetMatchmakingService())
        matchmaking->UnregisterGameInviteCallback(g_pLanPlay);
    delete g_pLanPlay;
    g_pLanPlay = nullptr;
}
