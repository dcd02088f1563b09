// Every game datagram and trigger type crosses the real LAN session between two processes: this test
// starts two copies of this binary, one hosting a lobby and one joining it. The host sends each type filled
// with values of its own; the joiner checks what arrived against the same values and sends it all back;
// the host checks the echo. Loopback only, a discovery port of the run's own, both sides bounded in time.
#include "Framework/MXPluginInitContext.h"
#include "GHNetworkTestSupport.h"
#include "Platform/MXPlatformLanNetwork.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "ScopedEnv.h"
#include "StandaloneFramework.h"
#include "codelib/GHCodeLib_Registration.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The parent test starts this binary twice, and the two children share nothing but a port number
// passed in the environment and the constants below. Each child prepares the framework, collects
// the types, builds a peer and drives it by hand: network and matchmaking advance only while
// PumpUntil runs, so every wait is a pump with a condition. Neither side tells the other what it
// sent, because both rebuild the expected object from the type and the shared seed. Verdicts
// travel back as process exit codes, and the joiner's leaving is what ends the host's last wait.
extern char** environ;

namespace
{
// The host looks the joiner up by kGHRoundTripJoinerId, so the two ids must differ and both
// processes must use the same pair.
constexpr uint64_t kGHRoundTripHostId = 5101;
constexpr uint64_t kGHRoundTripJoinerId = 5102;
// Both processes fill with this one seed; with different seeds every comparison would fail
// although the transfer worked.
constexpr uint32_t kGHRoundTripSeed = 11;
constexpr const char* kGHRoundTripPortSetting = "GH_ROUND_TRIP_PORT";

// The types the game sends: its session datagrams and its triggers with their payloads.
std::vector<MXReflectedDataType*> GHRoundTripTypes()
{
    std::vector<MXReflectedDataType*> all;
    // The attribute narrows the list to network types, and the name prefixes below narrow it
    // again, so a network type with another prefix is neither sent nor counted.
    GHTestReflection()->GetDataTypesWithAttribute(all, *MXAttribute_Network::GetStaticType());
    std::vector<MXReflectedDataType*> sent;
    for (MXReflectedDataType* type : all)
    {
        const std::string_view name = type->GetName();
        // Two spellings of the session prefix are accepted, one with a triple s. They have to
        // match the type names as they are, and dropping either would lower the datagram count
        // checked in the host test.
        if (name.starts_with("GHGameSession_Datagram_") || name.starts_with("GHGameSesssion_Datagram_") ||
            name.starts_with("GHActorTrigger_"))
            sent.push_back(type);
    }
    return sent;
}

void* GHRoundTripFilled(MXReflectedDataType* type)
{
    // The members are filled on top of zeroed memory. The caller owns the result and hands it to
    // GHRoundTripDestroy with the same type, since a void pointer alone does not say how to
    // destroy it.
    void* object = type->GetObjectConstructor()->CreateZeroed();
    GHFillMembers(object, type, kGHRoundTripSeed);
    return object;
}

void GHRoundTripDestroy(MXReflectedDataType* type, void* object)
{
    type->GetObjectConstructor()->Destroy(object);
}

// One program's side: its user, its network and its lobby search.
struct tGHRoundTripPeer
{
    // m_Matchmaking receives the address of m_Network, so m_Network has to stay declared first:
    // members are built in declaration order and destroyed in reverse. Config is static because it
    // runs before the object exists.
    tGHRoundTripPeer(uint64_t id, const char* name, uint16_t port)
        : m_Network(id, Config(port)), m_Matchmaking(&m_Network, name, 1, 0)
    {
    }
    static MXPlatformLanNetwork::tConfig Config(uint16_t port)
    {
        MXPlatformLanNetwork::tConfig config;
        config.m_usDiscoveryPort = port;
        config.m_bLocalNetwork = false;
        config.m_fSearchSeconds = 0.3f;
        return config;
    }
    // Returns true as soon as done holds and false once the time is up. The condition is tested
    // after each poll and update, so it sees what that round delivered. The steady clock keeps a
    // change of the system time from shortening or stretching the wait.
    bool PumpUntil(const std::function<bool()>& done, double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            m_Network.Poll();
            m_Matchmaking.Update();
            if (done())
                return true;
            // A short sleep keeps the loop from using a whole core while leaving many polls per
            // second for a transfer of about a hundred objects.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    MXPlatformServices_NetworkSession_Lan* Session() { return m_Matchmaking.GetLanSession(); }

    MXPlatformLanNetwork m_Network;
    MXPlatformServices_Matchmaking_Lan m_Matchmaking;
};

struct tGHRoundTripCallbacks : MXPlatformServices_Matchmaking_CreateSessionCallback,
                               MXPlatformMatchmaking_FindSessionsCallback,
                               MXPlatformMatchmaking_JoinSessionCallback
{
    void OnSessionCreated(MXPlatformNetworkSession* session) override { m_pSession = session; }
    void OnCreateSessionError(int32_t code) override { m_iError = code; }
    void OnSessionsFound(uint32_t count) override { m_iFound = static_cast<int32_t>(count); }
    void OnFindSessionError(int32_t code) override { m_iError = code; }
    void OnSessionJoined(MXPlatformNetworkSession* session) override { m_pSession = session; }
    void OnJoinSessionError(int32_t code) override { m_iError = code; }
    MXPlatformNetworkSession* m_pSession = nullptr;
    // -1 means no answer yet and 0 means a search that found nothing; the joiner's retry depends
    // on telling the two apart.
    int32_t m_iFound = -1;
    int32_t m_iError = 0;
};

// Keeps a copy of every arrival (the session destroys the received object after the callbacks) and
// counts those equal to the filled object of their type.
struct tGHRoundTripReceiver : MXNetworkDatagramCallback
{
    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle*, void* object, MXReflectedDataType* type) override
    {
        // The expected object is made from the type alone, so the same receiver serves the
        // joiner's arrivals and the host's echoes.
        void* expected = GHRoundTripFilled(type);
        if (GHDeepEqual(object, expected, type))
            ++m_ulEqual;
        else
            m_astrDiffering.emplace_back(type->GetName());
        GHRoundTripDestroy(type, expected);
        // The clone is stored last, so by the time Count reaches a number, the equal and differing
        // tallies already include that arrival. The joiner later sends these clones back, which is
        // why differing objects are kept as well.
        m_aReceived.emplace_back(type, GHTestReflection()->Clone(object, type));
    }
    ~tGHRoundTripReceiver() override
    {
        for (auto& [type, object] : m_aReceived)
            GHRoundTripDestroy(type, object);
    }
    std::size_t Count() const { return m_aReceived.size(); }

    std::vector<std::pair<MXReflectedDataType*, void*>> m_aReceived;
    std::vector<std::string> m_astrDiffering;
    uint32_t m_ulEqual = 0;
};

void GHRoundTripPrepare()
{
    // Both sides run these steps in the same order, and before GHRoundTripTypes asks the
    // reflection for its types.
    MXStandaloneFramework();
    GHCodeLib_RegisterTypes(MXPluginInitContext{});
    MXPlatformServices_NetworkSession_Lan::DeclarePacketTypes();
}

void GHRoundTripListen(MXPlatformNetworkSession* session, tGHRoundTripReceiver& receiver,
                       const std::vector<MXReflectedDataType*>& types)
{
    for (MXReflectedDataType* type : types)
        session->RegisterForNetworkDatagram(type, &receiver);
}

void GHRoundTripUnlisten(MXPlatformNetworkSession* session, tGHRoundTripReceiver& receiver,
                         const std::vector<MXReflectedDataType*>& types)
{
    for (MXReflectedDataType* type : types)
        session->UnregisterForNetworkDatagram(type, &receiver);
}

// This binary again, running one side only; its exit code is that side's verdict.
pid_t GHRoundTripStart(uint16_t port, const char* side)
{
    // The child gets a copy of this environment plus the port. The strings are all in place before
    // pointers to them are taken, because a growing vector may move its strings and leave earlier
    // pointers dangling.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    environment.push_back(std::string(kGHRoundTripPortSetting) + "=" + std::to_string(port));
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    // posix_spawn finds the end of both the environment and the argument list by a null pointer.
    envp.push_back(nullptr);
    // On Linux this path names the running executable, so the child is the same build wherever the
    // test was started from.
    std::string self = "/proc/self/exe";
    std::string filter = std::string("--gtest_filter=GameSessionRoundTrip.") + side;
    // Without this flag gtest would leave out the DISABLED_ tests even though the filter names
    // them.
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    return pid;
}

// The joiner's exit code, or -1 when it had to be stopped.
int GHRoundTripFinish(pid_t pid, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        // With WNOHANG, waitpid returns 0 while the child still runs. A child ended by a signal
        // has no exit code and gives -1, the same as one that ran out of time.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    // The blocking wait after the kill collects the child, so that no zombie process is left.
    waitpid(pid, &status, 0);
    return -1;
}
} // namespace

// Both sides run in processes of their own, so each has declared exactly what start-up declares.
TEST(GameSessionRoundTrip, EveryDatagramAndTriggerTypeCrossesTheSessionToAnotherProcessAndBack)
{
    // The port lies between 20000 and 31999 and follows from the process id: for 4321, 30247 %
    // 12000 is 6247, giving port 26247.
    const auto port = static_cast<uint16_t>(20000 + (getpid() * 7) % 12000);
    // The side's name goes into the gtest filter, so it must match the TEST name below letter for
    // letter.
    const pid_t host = GHRoundTripStart(port, "DISABLED_HostSendsEveryTypeAndChecksTheEcho");
    ASSERT_GT(host, 0);
    const pid_t joiner = GHRoundTripStart(port, "DISABLED_JoinerEchoesEveryType");
    // Only an expectation, so that a joiner that failed to start does not end the test before the
    // host process is waited for.
    EXPECT_GT(joiner, 0);
    // The host's own waits add up to 30 + 120 + 60 + 10 = 220 seconds, so 240 lets it report its
    // own failure before being killed.
    EXPECT_EQ(GHRoundTripFinish(host, 240.0), 0) << "the hosting process";
    if (joiner > 0)
    {
        EXPECT_EQ(GHRoundTripFinish(joiner, 30.0), 0) << "the joining process";
    }
}

TEST(GameSessionRoundTrip, DISABLED_HostSendsEveryTypeAndChecksTheEcho)
{
    const char* portText = std::getenv(kGHRoundTripPortSetting);
    if (!portText)
        GTEST_SKIP() << "started by the round-trip test only";
    GHRoundTripPrepare();
    const std::vector<MXReflectedDataType*> types = GHRoundTripTypes();
    std::size_t datagrams = 0, triggers = 0;
    for (MXReflectedDataType* type : types)
        (std::string_view(type->GetName()).starts_with("GHActorTrigger_") ? triggers : datagrams)++;
    // The exact counts, 104 types together, make a type that was added, lost or renamed show up
    // here instead of silently changing what is covered.
    EXPECT_EQ(datagrams, 42u);
    EXPECT_EQ(triggers, 62u);

    // Declared before the peer, so it is in place when the network is built and is still there
    // when the network is destroyed.
    tScopedEnv lan{"KELVARAN_LAN", "loopback"};
    tGHRoundTripPeer host(kGHRoundTripHostId, "RoundTripHost", static_cast<uint16_t>(std::atoi(portText)));
    tGHRoundTripCallbacks callbacks;
    ASSERT_EQ(host.m_Matchmaking.StartMultiplayerSessionAsync(0, 4, &callbacks, -1), 1);
    ASSERT_TRUE(host.PumpUntil([&] { return callbacks.m_pSession != nullptr; }, 30.0));
    tGHRoundTripReceiver echoes;
    // The echo callbacks are registered before the first send, so no echo can arrive without a
    // receiver.
    GHRoundTripListen(host.Session(), echoes, types);
    ASSERT_TRUE(host.PumpUntil(
        [&]
        {
            auto* peer = host.Session()->FindPeer(kGHRoundTripJoinerId);
            return peer && peer->m_bReady;
        },
        120.0))
        << "the second process never joined";
    for (MXReflectedDataType* type : types)
    {
        void* object = GHRoundTripFilled(type);
        // The object is destroyed right after this call, so the test relies on the send not
        // needing it any longer.
        host.Session()->SendDatagram(nullptr, object, type, 2);
        GHRoundTripDestroy(type, object);
    }
    EXPECT_TRUE(host.PumpUntil([&] { return echoes.Count() == types.size(); }, 60.0))
        << echoes.Count() << " of " << types.size() << " echoed";
    EXPECT_EQ(echoes.m_ulEqual, types.size());
    for (const std::string& name : echoes.m_astrDiffering)
        ADD_FAILURE() << name << " came back changed";
    // Until the joiner has left.
    host.PumpUntil([&] { return !host.Session()->FindPeer(kGHRoundTripJoinerId); }, 10.0);
    // The session was given the receiver's address for each type; these are withdrawn while both
    // still exist.
    GHRoundTripUnlisten(host.Session(), echoes, types);
    host.m_Matchmaking.LeaveSession();
}

// The joining process of the test above; it runs only when that test starts it.
TEST(GameSessionRoundTrip, DISABLED_JoinerEchoesEveryType)
{
    const char* portText = std::getenv(kGHRoundTripPortSetting);
    if (!portText)
        GTEST_SKIP() << "started by the round-trip test only";
    GHRoundTripPrepare();
    const std::vector<MXReflectedDataType*> types = GHRoundTripTypes();
    tScopedEnv lan{"KELVARAN_LAN", "loopback"};
    tGHRoundTripPeer joiner(kGHRoundTripJoinerId, "RoundTripJoiner",
                            static_cast<uint16_t>(std::atoi(portText)));
    tGHRoundTripCallbacks callbacks;
    // The host may still be starting: search again until its lobby is listed.
    ASSERT_EQ(joiner.m_Matchmaking.FindMultiplayerSessionsAsync(&callbacks, -1), 1);
    ASSERT_TRUE(joiner.PumpUntil(
        [&]
        {
            // Each empty answer starts one new search. Setting the count back to -1 first keeps
            // the following polls from starting another before the answer is in.
            if (callbacks.m_iFound == 0)
            {
                callbacks.m_iFound = -1;
                joiner.m_Matchmaking.FindMultiplayerSessionsAsync(&callbacks, -1);
            }
            return callbacks.m_iFound > 0;
        },
        60.0));
    // The session pointer may still be null after this call, so the wait below tests it before
    // asking for the type tables.
    ASSERT_EQ(joiner.m_Matchmaking.JoinMultiplayerSessionAsync(0, &callbacks), 1);
    ASSERT_TRUE(
        joiner.PumpUntil([&] { return joiner.Session() && joiner.Session()->HasNetworkTypeTables(); }, 60.0));

    tGHRoundTripReceiver arrivals;
    GHRoundTripListen(joiner.Session(), arrivals, types);
    ASSERT_TRUE(joiner.PumpUntil([&] { return arrivals.Count() == types.size(); }, 60.0))
        << arrivals.Count() << " of " << types.size() << " arrived";
    EXPECT_EQ(arrivals.m_ulEqual, types.size());
    for (const std::string& name : arrivals.m_astrDiffering)
        ADD_FAILURE() << name << " arrived changed";
    // What goes back is the received copy, not a newly filled object, so a value damaged on the
    // way here would also show in the host's check.
    for (auto& [type, object] : arrivals.m_aReceived)
        joiner.Session()->SendDatagram(joiner.Session()->GetHostPlayer(), object, type, 2);
    // The condition never holds: this pumps for a full two seconds so that the echoes can go out
    // before the session is left.
    joiner.PumpUntil([] { return false; }, 2.0);
    GHRoundTripUnlisten(joiner.Session(), arrivals, types);
    joiner.m_Matchmaking.LeaveSession();
}
