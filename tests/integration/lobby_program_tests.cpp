// Programs on one machine get into a co-op game as players do, by keys alone: each passes the logo and press
// start; one hosts from the online menu, the others find its game listed as "name (1/4)" and join it (the
// first by its text, any further one by quick join); in the co-op lobby every player readies, a client's
// forged start and mission choice are refused by the host with a log line, the host starts, and every
// program enters the mission with every player's hero in its world. Loopback only, a discovery port and
// user folders of the test's own, every wait bounded.
#include "ProgramProcesses.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct tLobbyPlayer
{
    const char* m_szName;
    const char* m_szUserId;
    tProcess m_Process;
    std::string m_strErrors;
};

class tLobbyGame
{
public:
    explicit tLobbyGame(const char* tag)
    {
        m_strPort = LanPortFor(tag);
        m_strData = std::string(MX_TEST_BINARY_DIR) + "/test-tmp/" + tag + "-" + std::to_string(getpid());
        std::filesystem::create_directories(m_strData);
    }
    // Each program's output is kept beside its errors, for a failure to be read afterwards.
    ~tLobbyGame()
    {
        for (tLobbyPlayer& player : m_aPlayers)
        {
            KillProgram(player.m_Process);
            std::ofstream(m_strData + "/" + player.m_szName + ".out") << player.m_Process.m_strOutput;
        }
    }

    tLobbyPlayer& Start(const char* name, const char* userId)
    {
        tLobbyPlayer& player = m_aPlayers.emplace_back(tLobbyPlayer{name, userId, {}, {}});
        player.m_strErrors = m_strData + "/" + name + ".err";
        // The front end, not the preview the test binary's own start-ups use; paced frames, so that four
        // engines share the machine.
        const std::vector<std::string> settings = {"KELVARAN_LAN=loopback",
                                                   "KELVARAN_LAN_PORT=" + m_strPort,
                                                   "XDG_DATA_HOME=" + m_strData + "/" + name,
                                                   std::string("KELVARAN_USER_ID=") + userId,
                                                   std::string("USER=") + name,
                                                   "KELVARAN_LAN_COMMANDS=1",
                                                   "KELVARAN_PREVIEW=0",
                                                   "KELVARAN_UNPACED=0"};
        player.m_Process = StartProgram({MX_KELVARAN_EXECUTABLE}, settings, true, player.m_strErrors);
        return player;
    }

    // Reads what every program printed so far, so that none of them blocks on a full pipe.
    void Pump()
    {
        for (tLobbyPlayer& player : m_aPlayers)
            ReadAvailable(player.m_Process);
    }
    // Waits for the text at or after `from` in the player's output, reading every program meanwhile.
    bool WaitFor(tLobbyPlayer& player, const std::string& text, size_t from = 0)
    {
        for (;;)
        {
            if (player.m_Process.m_strOutput.find(text, from) != std::string::npos)
                return true;
            if (std::chrono::steady_clock::now() > m_Deadline)
                return false;
            pollfd entry{player.m_Process.m_iOutput, POLLIN, 0};
            poll(&entry, 1, 50);
            Pump();
        }
    }
    // Waits for a line starting with `prefix` (after `from`) whose rest the test accepts.
    template <typename Accept>
    bool WaitUntil(tLobbyPlayer& player, const std::string& prefix, size_t from, Accept accept)
    {
        for (;;)
        {
            const std::string& output = player.m_Process.m_strOutput;
            for (size_t at = output.find(prefix, from); at != std::string::npos;
                 at = output.find(prefix, at + 1))
            {
                const size_t end = output.find('\n', at);
                if (end != std::string::npos &&
                    accept(output.substr(at + prefix.size(), end - at - prefix.size())))
                    return true;
            }
            if (std::chrono::steady_clock::now() > m_Deadline)
                return false;
            pollfd entry{player.m_Process.m_iOutput, POLLIN, 0};
            poll(&entry, 1, 50);
            Pump();
        }
    }
    // Where the line starts, after `from`; npos when it never came.
    size_t WaitForLine(tLobbyPlayer& player, const std::string& line, size_t from = 0)
    {
        if (!WaitFor(player, line + "\n", from))
            return std::string::npos;
        return player.m_Process.m_strOutput.find(line + "\n", from);
    }
    // Reads every program while `player` draws `frames` frames, or until `done` holds; whether it does.
    template <typename Done> bool PumpFrames(tLobbyPlayer& player, long frames, Done done)
    {
        const long first = FramesDrawn(player.m_Process, m_Deadline);
        for (long now = first; !done() && now >= 0 && now - first < frames;)
        {
            Pump();
            now = FramesDrawn(player.m_Process, m_Deadline);
        }
        Pump();
        return done();
    }
    // A key tapped and let go: the next command waits until it is up again.
    bool Tap(tLobbyPlayer& player, const char* key)
    {
        const size_t from = player.m_Process.m_strOutput.size();
        SendLine(player.m_Process, std::string("tap ") + key);
        return WaitFor(player, std::string("LAN play: key ") + key + " up\n", from);
    }

    // From the logo to the main menu: the logo skipped with Escape; press start, when it asks (a player
    // already engaged passes it by itself), with Space.
    ::testing::AssertionResult ToMainMenu(tLobbyPlayer& player)
    {
        if (!WaitFor(player, "LAN play: state GHGameState_BumperVideo\n") || !Tap(player, "Escape"))
            return ::testing::AssertionFailure() << player.m_szName << " saw no logo\n" << Output(player);
        const size_t menu = WaitForLine(player, "LAN play: state GHGameStateInterface_MainMenu");
        if (menu == std::string::npos)
            return ::testing::AssertionFailure() << player.m_szName << " reached no main menu\n"
                                                 << Output(player);
        const std::string pressStart = "LAN play: state GHGameStateInterface_MainMenu_PressStart\n";
        PumpFrames(player, 180,
                   [&] { return player.m_Process.m_strOutput.find(pressStart, menu) != std::string::npos; });
        const size_t asked = player.m_Process.m_strOutput.find(pressStart, menu);
        if (asked == std::string::npos)
            return ::testing::AssertionSuccess();
        if (!Tap(player, "Space") ||
            WaitForLine(player, "LAN play: state GHGameStateInterface_MainMenu", asked) == std::string::npos)
            return ::testing::AssertionFailure() << player.m_szName << " stayed at press start\n"
                                                 << Output(player);
        return ::testing::AssertionSuccess();
    }
    // From the main menu to the online menu: the focus is walked down to "multiplayer" by the program's
    // reports (a rejoin search that finds the host's game moves it to "rejoin" by itself).
    ::testing::AssertionResult ToOnlineMenu(tLobbyPlayer& player)
    {
        const size_t from = player.m_Process.m_strOutput.size();
        if (!Focus(player, "LAN play: the main menu's focus is on ", "multiplayer") ||
            !Tap(player, "Return") ||
            WaitForLine(player, "LAN play: state GHGameStateInterface_Multiplayer", from) ==
                std::string::npos ||
            WaitForLine(player, "LAN play: the online menu is ready", from) == std::string::npos)
            return ::testing::AssertionFailure() << player.m_szName << " reached no online menu\n"
                                                 << Output(player);
        return ::testing::AssertionSuccess();
    }
    // Moves the online menu's focus down until it is on `target` ("button 3", "game 0"), one key at a time:
    // a key that was lost or repeated on a slow frame is made good by the next one.
    ::testing::AssertionResult FocusOnlineMenu(tLobbyPlayer& player, const std::string& target)
    {
        return Focus(player, "LAN play: the online menu's focus is on ", target);
    }
    // Moves a menu's focus down until the last report after `prefix` names `target`.
    ::testing::AssertionResult Focus(tLobbyPlayer& player, const std::string& prefix,
                                     const std::string& target)
    {
        const auto focused = [&]()
        {
            const std::string& output = player.m_Process.m_strOutput;
            const size_t at = output.rfind(prefix);
            const size_t end = at == std::string::npos ? at : output.find('\n', at);
            return end == std::string::npos ? std::string()
                                            : output.substr(at + prefix.size(), end - at - prefix.size());
        };
        // Reads every program until `done` holds or the player has drawn that many frames.
        const auto pumpUntil = [&](auto done, long frames) { return PumpFrames(player, frames, done); };
        const auto onTarget = [&]() { return focused() == target; };
        constexpr int kMostKeys = 24;
        for (int key = 0; key <= kMostKeys; ++key)
        {
            // The report of a key comes a frame or more after it: the focus counts as reached once no later
            // report has moved it for 30 frames.
            if (pumpUntil(onTarget, 60) && !pumpUntil([&]() { return !onTarget(); }, 30))
                return ::testing::AssertionSuccess();
            if (key == kMostKeys)
                break;
            // A Down moves the focus, and the next waits for its report, or two keys pass the target within
            // one slow frame; a key the menu missed shows none and is pressed again after a while.
            const size_t from = player.m_Process.m_strOutput.size();
            if (!Tap(player, "Down"))
                break;
            pumpUntil([&]() { return player.m_Process.m_strOutput.find(prefix, from) != std::string::npos; },
                      240);
        }
        return ::testing::AssertionFailure() << player.m_szName << "'s menu never focused " << target << "\n"
                                             << Output(player);
    }
    // Ready in the lobby: Enter readies the own column, once the screen shows a hero in it (before that the
    // screen takes no keys).
    ::testing::AssertionResult ReadyInLobby(tLobbyPlayer& player, size_t from)
    {
        const auto aHero = [](const std::string& columns)
        {
            for (size_t at = columns.find('='); at != std::string::npos; at = columns.find('=', at + 1))
                if (at + 1 < columns.size() && columns[at + 1] != '-')
                    return true;
            return false;
        };
        if (WaitForLine(player, "LAN play: state GHGameStateInterface_MultiplayerCharSelection", from) ==
                std::string::npos ||
            !WaitUntil(player, "LAN play: lobby ", from, aHero) || !Tap(player, "Return"))
            return ::testing::AssertionFailure() << player.m_szName << " reached no lobby\n"
                                                 << Output(player);
        return ::testing::AssertionSuccess();
    }

    static std::string Output(const tLobbyPlayer& player) { return player.m_Process.m_strOutput; }
    static std::string Errors(const tLobbyPlayer& player)
    {
        std::ifstream file(player.m_strErrors);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    // A fresh bound for the next steps.
    void Renew() { m_Deadline = ProgramDeadline(); }

    std::vector<tLobbyPlayer> m_aPlayers;
    std::string m_strPort;
    std::string m_strData;
    tDeadline m_Deadline = std::chrono::steady_clock::now();

private:
    static void ReadAvailable(tProcess& process)
    {
        if (process.m_iOutput < 0)
            return;
        for (;;)
        {
            pollfd entry{process.m_iOutput, POLLIN, 0};
            if (poll(&entry, 1, 0) <= 0 || !(entry.revents & POLLIN))
                return;
            char buffer[4096];
            const ssize_t size = read(process.m_iOutput, buffer, sizeof(buffer));
            if (size <= 0)
                return;
            process.m_strOutput.append(buffer, static_cast<size_t>(size));
        }
    }
};

// The host and `joiners` more programs: all reach the main menu; the host hosts from the online menu; the
// first joiner finds the game listed and joins it by its text, the others by quick join; every player
// readies, the host starts once every column is ready, and each program's world holds every hero.
// With `refusedFor`, the programs run in `dataFolder`, whose mission cannot be built: the host's start
// sends everyone back to the main menu, the host with that string, the joiners with the host's refusal.
void PlayIntoTheMission(const char* tag, const std::vector<std::pair<const char*, const char*>>& joiners,
                        const std::string& dataFolder = MX_DATA_DIR, const char* refusedFor = nullptr)
{
    ASSERT_EQ(chdir(dataFolder.c_str()), 0);
    tLobbyGame game(tag);
    game.m_aPlayers.reserve(joiners.size() + 1);
    const auto started = std::chrono::steady_clock::now();
    const auto mark = [&](const std::string& what)
    {
        std::printf("[lobby] %s after %.0f s\n", what.c_str(),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        std::fflush(stdout);
    };
    // Whole engines with software rendering under the sanitizers share the machine: every wait ends as
    // soon as its line appears.
    game.Renew();
    tLobbyPlayer& host = game.Start("Hostelle", "4100");
    for (const auto& [name, id] : joiners)
        game.Start(name, id);
    for (tLobbyPlayer& player : game.m_aPlayers)
    {
        ASSERT_GT(player.m_Process.m_iPid, 0) << player.m_szName;
        ASSERT_TRUE(game.ToMainMenu(player));
    }
    mark("every main menu");

    // The host's game: the online menu's first button hosts a public one.
    ASSERT_TRUE(game.ToOnlineMenu(host));
    ASSERT_TRUE(game.FocusOnlineMenu(host, "button 0"));
    size_t hostLobby = host.m_Process.m_strOutput.size();
    ASSERT_TRUE(game.Tap(host, "Return"));
    ASSERT_TRUE(game.ReadyInLobby(host, hostLobby));
    ASSERT_TRUE(game.WaitFor(host, "LAN play: lobby 0=", hostLobby)) << tLobbyGame::Output(host);
    mark("the host's lobby");

    for (size_t i = 1; i < game.m_aPlayers.size(); ++i)
    {
        tLobbyPlayer& joiner = game.m_aPlayers[i];
        ASSERT_TRUE(game.ToOnlineMenu(joiner));
        const size_t from = joiner.m_Process.m_strOutput.size();
        const std::string listed =
            "LAN play: the online menu lists \"Hostelle (" + std::to_string(i) + "/4)\"";
        if (i == 1)
        {
            // "Look for games" (the fourth button), then the first game listed below the six buttons.
            ASSERT_TRUE(game.FocusOnlineMenu(joiner, "button 3"));
            ASSERT_TRUE(game.Tap(joiner, "Return"));
            ASSERT_TRUE(game.WaitFor(joiner, listed, from)) << tLobbyGame::Output(joiner);
            ASSERT_TRUE(game.FocusOnlineMenu(joiner, "game 0"));
            ASSERT_TRUE(game.Tap(joiner, "Return"));
        }
        else
        {
            // "Quick join" (the third button) joins the first game found.
            ASSERT_TRUE(game.FocusOnlineMenu(joiner, "button 2"));
            ASSERT_TRUE(game.Tap(joiner, "Return"));
            ASSERT_TRUE(game.WaitFor(joiner, listed, from)) << tLobbyGame::Output(joiner);
        }
        ASSERT_TRUE(game.ReadyInLobby(joiner, from));
        mark(std::string(joiner.m_szName) + " in the lobby");
    }

    // Every player's column on the host: a class and ready; the rest empty.
    const size_t players = game.m_aPlayers.size();
    const auto everyoneReady = [players](const std::string& line)
    {
        std::istringstream columns(line);
        std::string column;
        size_t slot = 0, ready = 0;
        for (; std::getline(columns, column, ','); ++slot)
        {
            const bool isReady = column.size() > 6 && column.compare(column.size() - 6, 6, " ready") == 0;
            const bool empty = column.size() >= 2 && column.compare(column.size() - 2, 2, "=-") == 0;
            if (slot < players ? !isReady : !empty)
                return false;
            ready += isReady;
        }
        return slot == 4 && ready == players;
    };
    ASSERT_TRUE(game.WaitUntil(host, "LAN play: lobby ", hostLobby, everyoneReady))
        << tLobbyGame::Output(host);
    mark("everyone ready");

    // A client may neither start the game nor choose its mission: the host refuses both and says so.
    tLobbyPlayer& forger = game.m_aPlayers[1];
    size_t forged = forger.m_Process.m_strOutput.size();
    const size_t hostBeforeForgery = host.m_Process.m_strOutput.size();
    SendLine(forger.m_Process, "send start");
    ASSERT_TRUE(game.WaitFor(forger, "LAN play: sent a mission start", forged));
    SendLine(forger.m_Process, "send mission");
    ASSERT_TRUE(game.WaitFor(forger, "LAN play: sent a mission choice", forged));
    const auto refusedFromForger = [&](const char* type)
    {
        return std::string("A '") + type + "' datagram that only the host may send came from another peer (" +
               forger.m_szUserId;
    };
    // Told within 600 of the host's frames.
    const bool refused = game.PumpFrames(
        host, 600,
        [&]
        {
            const std::string errors = tLobbyGame::Errors(host);
            return errors.find(refusedFromForger("GHGameSession_Datagram_S2P_AddGameState")) !=
                       std::string::npos &&
                   errors.find(refusedFromForger("GHGameSession_Datagram_S2P_MissionStarted")) !=
                       std::string::npos;
        });
    EXPECT_TRUE(refused) << tLobbyGame::Errors(host);
    game.Pump();
    EXPECT_EQ(host.m_Process.m_strOutput.find("LAN play: state GHGameStateGame_", hostBeforeForgery),
              std::string::npos)
        << "the host stays in its lobby\n"
        << tLobbyGame::Output(host);
    mark("the forged start refused");

    // The host starts ("S"); every program plays the mission with every hero in its world.
    std::vector<size_t> from;
    for (tLobbyPlayer& player : game.m_aPlayers)
        from.push_back(player.m_Process.m_strOutput.size());
    ASSERT_TRUE(game.Tap(host, "S"));
    if (refusedFor)
    {
        for (size_t i = 0; i < game.m_aPlayers.size(); ++i)
        {
            tLobbyPlayer& player = game.m_aPlayers[i];
            const std::string told = std::string("LAN play: the main menu shows \"") +
                                     (i == 0 ? refusedFor : "str_error_host_world_not_built") + "\"";
            EXPECT_TRUE(game.WaitFor(player, told, from[i])) << player.m_szName << "\n"
                                                             << tLobbyGame::Output(player);
            // The host refuses before its own level entry; a joiner may have begun its own by the time the
            // host's word comes.
            if (i == 0)
            {
                EXPECT_EQ(
                    player.m_Process.m_strOutput.find("LAN play: state GHGameStateGame_LevelEntry", from[i]),
                    std::string::npos);
            }
        }
        mark("everyone back in the main menu");
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        game.Renew();
        std::vector<tProcess*> processes;
        for (tLobbyPlayer& player : game.m_aPlayers)
            processes.push_back(&player.m_Process);
        const std::vector<int> codes = StopPrograms(processes, game.m_Deadline);
        for (size_t i = 0; i < game.m_aPlayers.size(); ++i)
            EXPECT_EQ(codes[i], 0) << game.m_aPlayers[i].m_szName;
        return;
    }
    const std::string everyHero =
        "LAN play: " + std::to_string(game.m_aPlayers.size()) + " heroes in the world\n";
    for (size_t i = 0; i < game.m_aPlayers.size(); ++i)
    {
        tLobbyPlayer& player = game.m_aPlayers[i];
        const size_t mission =
            game.WaitForLine(player, "LAN play: state GHGameStateGame_PlayMission", from[i]);
        ASSERT_NE(mission, std::string::npos) << player.m_szName << "\n" << tLobbyGame::Output(player);
        EXPECT_TRUE(game.WaitFor(player, everyHero, from[i])) << player.m_szName << "\n"
                                                              << tLobbyGame::Output(player);
    }
    mark("every hero everywhere");
    game.Renew();
    // All at once: one by one, the others kept drawing the mission while each tore down.
    std::vector<tProcess*> processes;
    for (tLobbyPlayer& player : game.m_aPlayers)
        processes.push_back(&player.m_Process);
    const std::vector<int> codes = StopPrograms(processes, game.m_Deadline);
    for (size_t i = 0; i < game.m_aPlayers.size(); ++i)
        EXPECT_EQ(codes[i], 0) << game.m_aPlayers[i].m_szName << "\n"
                               << tLobbyGame::Output(game.m_aPlayers[i]);
}
} // namespace

TEST(LobbyPrograms, TwoProgramsMeetInTheLobbyByKeysAndPlayTheMissionTogether)
{
    PlayIntoTheMission("lobby2", {{"Bram", "4101"}});
}

// The full group: the first joiner by the listed game, the two others by quick join; the third and fourth
// players enter the mission at the start chunk's markers of their slots.
TEST(LobbyPrograms, FourProgramsMeetInTheLobbyByKeysAndPlayTheMissionTogether)
{
    PlayIntoTheMission("lobby4", {{"Bram", "4101"}, {"Cora", "4102"}, {"Dara", "4103"}});
}

// The host's mission has no exit (its exit chunk damaged in a copy of the game folder): nobody enters the
// level; the host is told why, the joiner that the host's mission could not be built.
TEST(LobbyPrograms, AMissionTheHostCannotBuildSendsEveryoneBackToTheMainMenuWithTheReason)
{
    const std::filesystem::path data(MX_DATA_DIR);
    const std::filesystem::path copy = std::filesystem::path(MX_TEST_BINARY_DIR) / "test-tmp" /
                                       ("lobbyrefused-game-" + std::to_string(getpid()));
    std::filesystem::remove_all(copy);
    std::filesystem::create_directories(copy / "data");
    std::filesystem::copy_file(data.parent_path() / "project.xml", copy / "project.xml");
    for (const auto& entry : std::filesystem::directory_iterator(data))
        if (entry.path().filename() != "tmp")
            std::filesystem::copy(entry.path(), copy / "data" / entry.path().filename(),
                                  std::filesystem::copy_options::recursive);
    const std::filesystem::path exit = copy / "data/raw/actorprefab/chunk_exit.rawactorprefab";
    ASSERT_TRUE(std::filesystem::exists(exit));
    std::filesystem::resize_file(exit, std::filesystem::file_size(exit) / 3);
    PlayIntoTheMission("lobbyrefused", {{"Bram", "4101"}}, (copy / "data").string(),
                       "str_error_mission_no_exit");
    std::filesystem::remove_all(copy);
}

// Joiners at the front end by "+connect_lobby": one while the host still plays its logo, one once the host's
// lobby screen is up, which starts the lobby afresh. Each gets a slot of its own, the host's lobby shows all
// three players, and each joiner is told the slot the host has it in (the later joiner was once given the
// earlier one's slot).
TEST(LobbyPrograms, AJoinerAfterTheHostsLobbyOpenedGetsASlotNoOtherMemberPlays)
{
    const auto deadline = ProgramDeadline();
    const std::vector<std::string> frontEnd = {"KELVARAN_PREVIEW=0", "KELVARAN_MISSION=0",
                                               "KELVARAN_LAN_COMMANDS=1"};
    tLanPair pair;
    std::string failure;
    ASSERT_TRUE(StartLanPair(pair, "lateslot", frontEnd, frontEnd, true, deadline, failure)) << failure;
    tProcess& host = pair.m_Host;
    const std::string lobbyShown = "LAN play: state GHGameStateInterface_MultiplayerCharSelection\n";
    ASSERT_TRUE(WaitForOutput(host, lobbyShown, deadline)) << host.m_strOutput;
    const std::string lateErrors = pair.m_strHostErrors + ".late";
    tProcess late = StartLanMember(pair, "3333", frontEnd, true, lateErrors);
    tProgramReaper reaper{{&late}};
    ASSERT_GT(late.m_iPid, 0);

    const std::string told = "LAN play: this player plays slot ";
    const long early = NumberSaid(pair.m_Joiner, told, deadline);
    const long later = NumberSaid(late, told, deadline);
    EXPECT_GE(early, 1) << pair.m_Joiner.m_strOutput;
    EXPECT_LE(early, 3);
    EXPECT_GE(later, 1) << late.m_strOutput;
    EXPECT_LE(later, 3);
    EXPECT_NE(early, later) << "two members in one slot";
    // The host gave them the slots they were told.
    for (const auto& [user, slot] : {std::pair<const char*, long>{"2222", early}, {"3333", later}})
        EXPECT_TRUE(WaitForOutputInFrames(
            host, std::string("LAN play: player ") + user + " plays slot " + std::to_string(slot) + "\n", 600,
            deadline))
            << user << "\n"
            << host.m_strOutput;
    // Every player has a column on the host: slot 0 and both joiners' slots hold a hero.
    const auto column = [](const std::string& line, long slot)
    {
        const std::string key = std::to_string(slot) + "=";
        const size_t at = line.find(key);
        return at == std::string::npos ? std::string() : line.substr(at + key.size(), 1);
    };
    const auto everyColumn = [&]
    {
        const std::string prefix = "LAN play: lobby ";
        const std::string& output = host.m_strOutput;
        for (size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1))
        {
            const size_t end = output.find('\n', at);
            if (end == std::string::npos)
                break;
            const std::string line = output.substr(at + prefix.size(), end - at - prefix.size());
            if (!column(line, 0).empty() && column(line, 0) != "-" && column(line, early) != "-" &&
                column(line, later) != "-")
                return true;
        }
        return false;
    };
    // The columns fill as the joiners' classes come: a few hundred of the host's frames at most.
    for (int wait = 0; wait < 40 && !everyColumn(); ++wait)
        ASSERT_TRUE(WaitFrames(host, 30, deadline));
    EXPECT_TRUE(everyColumn()) << host.m_strOutput;

    const std::vector<int> codes = StopPrograms({&late, &pair.m_Joiner, &host}, deadline);
    for (int code : codes)
        EXPECT_EQ(code, 0);
    for (const std::string& errors : {pair.m_strHostErrors, pair.m_strJoinerErrors, lateErrors})
        EXPECT_EQ(UnexpectedErrorEntries(errors), std::vector<std::string>()) << errors;
}
