// One player of a two-process network test, on the engine's platform services (lobbies, session, packets
// over ENet), bounded in time. The menus that host and join are game states still to come; this driver
// stands in for them.
//   kelvaran_netpeer host          hosts a lobby, prints "lobby <id>", sends "ping" once the joiner is
//                                  ready, waits for its "pong" and for it to leave
//   kelvaran_netpeer +connect_lobby <id>
//                                  joins the lobby the command line names, answers "ping" with "pong", leaves
// Exit 0 when everything happened in order, 1 otherwise.
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFrameworkImpl.h"
#include "Framework/MXPluginInitContext.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionInterface.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

struct NetPeer_Text
{
    MX_DECLARE_REFLECTED_TYPE(NetPeer_Text)
    std::string m_strText;
};
MX_IMPLEMENT_REFLECTED_TYPE(NetPeer_Text, declaration)
{
    MX_MEMBER(declaration, m_strText);
    declaration.TypeAttribute<MXAttribute_Network>();
}

namespace
{
struct tPeer : MXPlatformServices_Matchmaking_CreateSessionCallback,
               MXPlatformMatchmaking_JoinSessionCallback,
               MXPlatformMatchmaking_GameInviteCallback,
               MXNetworkDatagramCallback
{
    void OnSessionCreated(MXPlatformNetworkSession* session) override
    {
        m_pSession = session;
        session->RegisterForNetworkDatagram(MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType(), this);
        session->RegisterForNetworkDatagram(MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType(),
                                            this);
        session->RegisterForNetworkDatagram(NetPeer_Text::GetReflectedDataType(), this);
        std::printf("lobby %llu\n", static_cast<unsigned long long>(session->GetSessionHandle()));
        std::fflush(stdout);
    }
    void OnCreateSessionError(int32_t code) override { Fail("create", code); }
    void OnSessionJoined(MXPlatformNetworkSession* session) override
    {
        m_pSession = session;
        session->RegisterForNetworkDatagram(NetPeer_Text::GetReflectedDataType(), this);
        std::printf("joined\n");
    }
    void OnJoinSessionError(int32_t code) override { Fail("join", code); }
    void OnGameInviteReceived() override { m_bInvited = true; }
    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                           MXReflectedDataType* type) override
    {
        if (type == MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType())
        {
            std::printf("ready %s\n", sender->GetName().c_str());
            Say(sender, "ping");
        }
        else if (type == MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType())
        {
            std::printf("left %s\n", sender->GetName().c_str());
            m_bPeerLeft = true;
        }
        else if (type == NetPeer_Text::GetReflectedDataType())
        {
            const std::string& text = static_cast<NetPeer_Text*>(object)->m_strText;
            std::printf("received %s from %s\n", text.c_str(), sender->GetName().c_str());
            if (text == "ping")
            {
                Say(sender, "pong");
                m_bAnswered = true;
            }
            else if (text == "pong")
                m_bPonged = true;
        }
        std::fflush(stdout);
    }
    // The ping travels unreliably (sequenced, authenticated), the answer reliably.
    void Say(MXPlatformNetworkPlayerHandle* to, const char* text)
    {
        NetPeer_Text message;
        message.m_strText = text;
        m_pSession->SendDatagram(to, &message, NetPeer_Text::GetReflectedDataType(), text[1] == 'i' ? 0 : 2);
    }
    void Fail(const char* what, int32_t code)
    {
        std::fprintf(stderr, "%s failed: %d\n", what, code);
        m_bFailed = true;
    }

    MXPlatformNetworkSession* m_pSession = nullptr;
    bool m_bInvited = false;
    bool m_bAnswered = false;
    bool m_bPonged = false;
    bool m_bPeerLeft = false;
    bool m_bFailed = false;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: kelvaran_netpeer host | +connect_lobby <id>\n");
        return 2;
    }
    const bool host = std::strcmp(argv[1], "host") == 0;
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += std::string(i > 1 ? " " : "") + argv[i];

    MXReflectionInterface::DoOneTimeInit();
    MXMessageInterface::CreateMessageSystem();
    MXPluginInitContext context;
    context.m_pReflection = MXReflectionInterface::GetInstance();
    auto framework = std::make_unique<MXFrameworkImpl>(context);
    // Both programs declare the same datagram types before any session builds its table.
    NetPeer_Text::GetReflectedDataType();
    MXPlatformServices_NetworkSession_Lan::DeclarePacketTypes();
    auto services = std::make_unique<MXPlatformServiceLan>();
    services->Initialize(host ? "" : commandLine.c_str());
    MXPlatformServiceMatchmaking* matchmaking = services->GetMatchmakingService();

    tPeer peer;
    if (host && matchmaking->StartMultiplayerSessionAsync(0, 4, &peer, -1) != 1)
        return 1;
    if (!host)
        matchmaking->RegisterGameInviteCallback(&peer);

    bool joining = false;
    bool left = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int exitCode = 1;
    while (std::chrono::steady_clock::now() < deadline && !peer.m_bFailed)
    {
        services->Update();
        if (host && peer.m_bPonged && peer.m_bPeerLeft)
        {
            exitCode = 0;
            break;
        }
        if (!host && peer.m_bInvited && !joining)
        {
            joining = true;
            if (matchmaking->JoinMultiplayerSessionAsync(0, &peer) != 1)
                break;
        }
        if (!host && peer.m_bAnswered && !left)
        {
            // One more frame sends the answer; then the client leaves cleanly.
            services->Update();
            matchmaking->LeaveSession();
            left = true;
        }
        if (!host && left && !matchmaking->GetSession())
        {
            services->Update(); // destroys the session, which tells the host
            exitCode = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!host)
        matchmaking->UnregisterGameInviteCallback(&peer);
    if (exitCode != 0)
        std::fprintf(stderr, "the %s did not finish in time\n", host ? "host" : "joiner");
    services.reset();
    // Shutdown ends the framework's life.
    framework.release()->Shutdown();
    return exitCode;
}
