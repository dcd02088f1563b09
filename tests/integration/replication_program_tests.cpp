// World replication between two real programs on loopback: each moves, spawns and removes its own
// networked actors through its command input (KELVARAN_LAN_COMMANDS) and prints what the other's replicas
// do - the steps they take within a frame, the keyframe or snapshot that removes one, and each replica
// going. Every process is bounded in time; nothing waits a fixed time as a check.
#include "LoopbackAttacker.h"
#include "Platform/MXPlatformLanNetwork.h"
#include "ProgramProcesses.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
struct tReplicaStep
{
    float m_fLength;
    float m_fX;
};

// The number printed after `prefix` on the first line that holds it at or after `from`; -1 without one.
long ReplicationNumberAfter(const std::string& output, const std::string& prefix, size_t from = 0)
{
    const size_t at = output.find(prefix, from);
    return at == std::string::npos ? -1 : std::strtol(output.c_str() + at + prefix.size(), nullptr, 10);
}

// The steps printed for the replica at or after `from`.
std::vector<tReplicaStep> ReplicationStepsOf(const std::string& output, long id, size_t from)
{
    std::vector<tReplicaStep> steps;
    const std::string prefix = "LAN play: replica " + std::to_string(id) + " stepped ";
    for (size_t at = output.find(prefix, from); at != std::string::npos; at = output.find(prefix, at + 1))
    {
        // A line still on its way is read once it is whole.
        if (output.find('\n', at) == std::string::npos)
            break;
        tReplicaStep step{};
        if (std::sscanf(output.c_str() + at + prefix.size(), "%f units to (%f", &step.m_fLength,
                        &step.m_fX) == 2)
            steps.push_back(step);
    }
    return steps;
}

// Has the host move its actor along +x, then collects the steps its replica on the joiner takes from then
// on up to the first of at least `length` units; empty when either side said nothing in time. `x`: where the
// host's actor went.
std::vector<tReplicaStep> ReplicationLeap(tProcess& host, tProcess& joiner, long id, float distance,
                                          float length, float& x, tDeadline deadline)
{
    const size_t from = joiner.m_strOutput.size();
    const size_t said = host.m_strOutput.size();
    SendLine(host, "move " + std::to_string(id) + " " + std::to_string(distance) + " 0 0");
    const std::string moved = "LAN play: moved authority " + std::to_string(id) + " to (";
    if (!WaitForOutput(host, moved, deadline, said))
        return {};
    const size_t at = host.m_strOutput.find(moved, said) + moved.size();
    if (!WaitForOutput(host, "\n", deadline, at))
        return {};
    x = static_cast<float>(std::atof(host.m_strOutput.c_str() + at));
    const std::string prefix = "LAN play: replica " + std::to_string(id) + " stepped ";
    for (size_t next = from; WaitForOutput(joiner, prefix, deadline, next);)
    {
        next = joiner.m_strOutput.find(prefix, next) + prefix.size();
        if (!WaitForOutput(joiner, "\n", deadline, next))
            break;
        std::vector<tReplicaStep> steps = ReplicationStepsOf(joiner.m_strOutput, id, from);
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i].m_fLength >= length)
            {
                steps.resize(i + 1);
                return steps;
            }
    }
    return {};
}
// A host and a joiner that both take commands, once the host's rover is a replica on the joiner.
void StartCommandedPair(tLanPair& pair, const char* tag, tDeadline deadline)
{
    std::string failure;
    ASSERT_TRUE(StartLanPair(pair, tag, {"KELVARAN_LAN_COMMANDS=1"}, {"KELVARAN_LAN_COMMANDS=1"}, true,
                             deadline, failure))
        << failure;
    ASSERT_TRUE(WaitForOutput(pair.m_Joiner, " of 1111 at (", deadline)) << pair.m_Joiner.m_strOutput;
}
} // namespace

TEST(ReplicationPrograms, AReplicaGlidesNearSnapsFarAndGoesWithItsRemovalOrWithItsPeer)
{
    // Two whole engines under the sanitizers on a loaded machine: the deadline only bounds a hang.
    const auto deadline = ProgramDeadline();
    tLanPair pair;
    std::string failure;
    ASSERT_TRUE(StartLanPair(pair, "replication", {"KELVARAN_LAN_COMMANDS=1"}, {"KELVARAN_LAN_COMMANDS=1"},
                             true, deadline, failure))
        << failure;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;

    // The host's rover becomes a replica on the joiner.
    ASSERT_TRUE(WaitForOutput(joiner, " of 1111 at (", deadline)) << joiner.m_strOutput;
    const long rover = ReplicationNumberAfter(joiner.m_strOutput, "LAN play: replica ");
    ASSERT_GT(rover, 0) << joiner.m_strOutput;

    // 1,800 units glide: the replica's first step takes it part of the way. A frame that outlasts the whole
    // glide (twice the gap between updates) can still take it there at once, so up to three tries.
    bool glided = false;
    for (int attempt = 0; attempt < 3 && !glided; ++attempt)
    {
        float x = 0.0f;
        const std::vector<tReplicaStep> steps =
            ReplicationLeap(host, joiner, rover, 1800.0f, 0.0f, x, deadline);
        ASSERT_EQ(steps.size(), 1u) << host.m_strOutput << joiner.m_strOutput;
        EXPECT_LT(steps[0].m_fLength, 1900.0f) << joiner.m_strOutput;
        glided = steps[0].m_fLength < 1700.0f;
    }
    EXPECT_TRUE(glided) << joiner.m_strOutput;

    // 3,000 units snap: one step all the way, none on the way there (what is left of the glide may still
    // come first).
    float x = 0.0f;
    const std::vector<tReplicaStep> snap =
        ReplicationLeap(host, joiner, rover, 3000.0f, 2000.0f, x, deadline);
    ASSERT_FALSE(snap.empty()) << host.m_strOutput << joiner.m_strOutput;
    EXPECT_GE(snap.back().m_fX, x - 150.0f) << joiner.m_strOutput;
    for (size_t i = 0; i + 1 < snap.size(); ++i)
        EXPECT_LE(snap[i].m_fX, x - 3000.0f + 150.0f) << joiner.m_strOutput;

    // An actor the host makes appears; once the host removes it, a keyframe (or the snapshot that comes with
    // the keyframes) takes its replica away, and only that one.
    SendLine(host, "spawn rover");
    ASSERT_TRUE(WaitForOutput(host, "LAN play: spawned rover as actor ", deadline)) << host.m_strOutput;
    const long spawned = ReplicationNumberAfter(host.m_strOutput, "LAN play: spawned rover as actor ");
    ASSERT_GT(spawned, 0);
    ASSERT_NE(spawned, rover);
    const std::string spawnedReplica = "LAN play: replica " + std::to_string(spawned);
    ASSERT_TRUE(WaitForOutput(joiner, spawnedReplica + " of 1111 at (", deadline)) << joiner.m_strOutput;
    const size_t beforeRemoval = joiner.m_strOutput.size();
    SendLine(host, "remove " + std::to_string(spawned));
    ASSERT_TRUE(WaitForOutput(host, "LAN play: removed authority " + std::to_string(spawned), deadline))
        << host.m_strOutput;
    ASSERT_TRUE(WaitForOutput(joiner, spawnedReplica + " went", deadline, beforeRemoval))
        << joiner.m_strOutput;
    const std::string removal = joiner.m_strOutput.substr(beforeRemoval);
    EXPECT_TRUE(removal.find("a keyframe from 1111 removes replica " + std::to_string(spawned)) !=
                    std::string::npos ||
                removal.find("a snapshot from 1111 leaves out replica " + std::to_string(spawned)) !=
                    std::string::npos)
        << removal;
    EXPECT_EQ(joiner.m_strOutput.find("LAN play: replica " + std::to_string(rover) + " went"),
              std::string::npos)
        << joiner.m_strOutput;

    // The joiner's own actor, from the joiner's block of ids, appears on the host. When the joiner leaves,
    // the host drops it and that replica goes with it.
    SendLine(joiner, "spawn rover");
    const std::string joinerSpawned = "LAN play: spawned rover as actor ";
    ASSERT_TRUE(WaitForOutput(joiner, joinerSpawned, deadline)) << joiner.m_strOutput;
    const long joinerActor = ReplicationNumberAfter(joiner.m_strOutput, joinerSpawned);
    EXPECT_GE(joinerActor, 0x4000) << "the host's block ends at 0x3FFF";
    const std::string joinerReplica = "LAN play: replica " + std::to_string(joinerActor);
    ASSERT_TRUE(WaitForOutput(host, joinerReplica + " of 2222 at (", deadline)) << host.m_strOutput;
    EXPECT_EQ(StopProgram(joiner, deadline), 0) << joiner.m_strOutput;
    EXPECT_TRUE(WaitForOutput(host, "LAN play: player 2222 left", deadline)) << host.m_strOutput;
    EXPECT_TRUE(WaitForOutput(host, joinerReplica + " went", deadline)) << host.m_strOutput;
    EXPECT_EQ(StopProgram(host, deadline), 0) << host.m_strOutput;
    for (const tProcess* side : {&host, &joiner})
        EXPECT_EQ(side->m_strOutput.find("unknown command"), std::string::npos) << side->m_strOutput;
}

// A replica does what its authority's shapes and sounds do: the host's beacon shows its fire, plays its hum
// and carries its crate trigger on the joiner, where the joiner's own crate zone sees it enter; the host's
// chime beeps on the joiner.
TEST(ReplicationPrograms, AReplicaShowsItsParticlesPlaysItsSoundsAndItsTriggerMeetsThePeersZones)
{
    const auto deadline = ProgramDeadline();
    tLanPair pair;
    ASSERT_NO_FATAL_FAILURE(StartCommandedPair(pair, "replicaparts", deadline));
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;

    SendLine(joiner, "spawn trigger_zone");
    const std::string zoneSpawned = "LAN play: spawned trigger_zone as actor ";
    ASSERT_TRUE(WaitForOutput(joiner, zoneSpawned, deadline)) << joiner.m_strOutput;
    const long zone = ReplicationNumberAfter(joiner.m_strOutput, zoneSpawned);

    SendLine(host, "spawn beacon");
    const std::string beaconSpawned = "LAN play: spawned beacon as actor ";
    ASSERT_TRUE(WaitForOutput(host, beaconSpawned, deadline)) << host.m_strOutput;
    const std::string beacon =
        "replica " + std::to_string(ReplicationNumberAfter(host.m_strOutput, beaconSpawned));
    for (const std::string& line : {"LAN play: " + beacon + " carries a trigger tagged crate\n",
                                    "LAN play: " + beacon + " shows particle system fire\n",
                                    "LAN play: " + beacon + " plays sound marker_hum\n",
                                    "LAN play: actor " + std::to_string(zone) + ": " + beacon + " entered\n"})
        EXPECT_TRUE(WaitForOutput(joiner, line, deadline)) << line << joiner.m_strOutput;

    SendLine(host, "spawn chime");
    const std::string chimeSpawned = "LAN play: spawned chime as actor ";
    ASSERT_TRUE(WaitForOutput(host, chimeSpawned, deadline)) << host.m_strOutput;
    const std::string chime =
        "replica " + std::to_string(ReplicationNumberAfter(host.m_strOutput, chimeSpawned));
    EXPECT_TRUE(WaitForOutput(joiner, "LAN play: " + chime + " plays sound beep\n", deadline))
        << joiner.m_strOutput;

    ExpectCommandedPairStops(host, joiner, deadline);
}

// A second joiner comes in while the first already talks to the host: the actors its world had before the
// session wait for the host's world state, so no member is told of an actor outside the joiner's block of
// ids, and each joiner's own actor reaches the other joiner. Nothing but the no-sound line on standard error.
TEST(ReplicationPrograms, ASecondJoinerAnnouncesNothingBeforeTheHostsWorldAndTheJoinersSeeEachOthersActors)
{
    const auto deadline = ProgramDeadline();
    tLanPair pair;
    ASSERT_NO_FATAL_FAILURE(StartCommandedPair(pair, "threemembers", deadline));
    tProcess& joiner = pair.m_Joiner;
    const std::string thirdErrors = pair.m_strJoinerErrors + ".3333";
    tProcess third = StartLanMember(pair, "3333", {"KELVARAN_LAN_COMMANDS=1"}, true, thirdErrors);
    tProgramReaper reaper{{&third}};
    ASSERT_GT(third.m_iPid, 0);
    ASSERT_TRUE(WaitForOutput(third, " of 1111 at (", deadline)) << third.m_strOutput;

    const std::string spawned = "LAN play: spawned rover as actor ";
    for (auto [from, to, user] : {std::tuple{&joiner, &third, "2222"}, std::tuple{&third, &joiner, "3333"}})
    {
        const size_t said = from->m_strOutput.size();
        SendLine(*from, "spawn rover");
        ASSERT_TRUE(WaitForOutput(*from, spawned, deadline, said)) << from->m_strOutput;
        const long id = ReplicationNumberAfter(from->m_strOutput, spawned, said);
        EXPECT_TRUE(
            WaitForOutput(*to, "LAN play: replica " + std::to_string(id) + " of " + user + " at (", deadline))
            << to->m_strOutput;
    }

    for (tProcess* side : {&third, &joiner, &pair.m_Host})
        EXPECT_EQ(StopProgram(*side, deadline), 0) << side->m_strOutput;
    for (const std::string& errors : {pair.m_strHostErrors, pair.m_strJoinerErrors, thirdErrors})
        EXPECT_THAT(UnexpectedErrorEntries(errors), testing::IsEmpty()) << errors;
}

// Someone on the machine floods a hosting program: stray datagrams, about 600 a second for 5 s, and 64
// connection requests that nobody follows up. The joiner stays in and its replica still follows the host's
// rover; the host says each once, and nothing else.
TEST(ReplicationPrograms, AFloodOfStrayDatagramsAndUnansweredConnectionsLeavesTheJoinerInAndIsToldOnce)
{
    const auto deadline = ProgramDeadline();
    tLanPair pair;
    ASSERT_NO_FATAL_FAILURE(StartCommandedPair(pair, "flood", deadline));
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    const long rover = ReplicationNumberAfter(joiner.m_strOutput, "LAN play: replica ");
    ASSERT_GT(rover, 0) << joiner.m_strOutput;

    const uint16_t port = MXPlatformLanNetwork::LobbyPort(std::stoull(pair.m_strLobby));
    tRawSocket attacker;
    std::vector<std::unique_ptr<tRawSocket>> requesters;
    const auto floodEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int i = 0; std::chrono::steady_clock::now() < floodEnd || requesters.size() < 64; ++i)
    {
        attacker.SendTo(port, StrayDatagram(i));
        // Each request from a port of its own.
        if (i % 40 == 0 && requesters.size() < 64)
        {
            requesters.push_back(std::make_unique<tRawSocket>());
            requesters.back()->SendTo(port,
                                      ConnectionRequest(0x2000 + static_cast<uint32_t>(requesters.size())));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(1600));
    }
    ASSERT_EQ(requesters.size(), 64u);

    float x = 0.0f;
    const std::vector<tReplicaStep> steps =
        ReplicationLeap(host, joiner, rover, 3000.0f, 2000.0f, x, deadline);
    ASSERT_FALSE(steps.empty()) << host.m_strOutput << joiner.m_strOutput;
    EXPECT_GE(steps.back().m_fX, x - 150.0f) << joiner.m_strOutput;
    EXPECT_EQ(host.m_strOutput.find("LAN play: player 2222 left"), std::string::npos) << host.m_strOutput;

    EXPECT_EQ(StopProgram(joiner, deadline), 0) << joiner.m_strOutput;
    EXPECT_EQ(StopProgram(host, deadline), 0) << host.m_strOutput;
    EXPECT_THAT(UnexpectedErrorEntries(pair.m_strJoinerErrors), testing::IsEmpty());
    const std::vector<std::string> told = UnexpectedErrorEntries(pair.m_strHostErrors);
    ASSERT_EQ(told.size(), 2u) << testing::PrintToString(told);
    for (const char* line : {"A flood of datagrams that belong to no connection is dropped",
                             "Connections that never joined the lobby"})
        EXPECT_EQ(std::count_if(told.begin(), told.end(),
                                [&](const std::string& entry)
                                { return entry.find(line) != std::string::npos; }),
                  1)
            << line << testing::PrintToString(told);
}

// The host's actor is replicated while the host's camera sees it: moved behind the camera, the snapshots
// leave it out and its replica goes; moved back into view, it is announced again and its replica returns.
TEST(ReplicationPrograms, AnActorOutOfTheHostsViewLeavesTheJoinerAndComesBackOnceSeenAgain)
{
    const auto deadline = ProgramDeadline();
    tLanPair pair;
    ASSERT_NO_FATAL_FAILURE(StartCommandedPair(pair, "relevance", deadline));
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    const long rover = ReplicationNumberAfter(joiner.m_strOutput, "LAN play: replica ");
    ASSERT_GT(rover, 0) << joiner.m_strOutput;
    const std::string id = std::to_string(rover);
    const std::string replica = "LAN play: replica " + id;

    // The camera stands at y = 1500 looking along -y; the rover drives 20000 units ahead of it.
    size_t from = joiner.m_strOutput.size();
    SendLine(host, "move " + id + " 0 25000 0");
    ASSERT_TRUE(WaitForOutput(joiner, replica + " went", deadline, from)) << joiner.m_strOutput;
    EXPECT_NE(joiner.m_strOutput.find("a snapshot from 1111 leaves out replica " + id, from),
              std::string::npos)
        << joiner.m_strOutput.substr(from);

    from = joiner.m_strOutput.size();
    SendLine(host, "move " + id + " 0 -25000 0");
    EXPECT_TRUE(WaitForOutput(joiner, replica + " of 1111 at (", deadline, from)) << joiner.m_strOutput;

    EXPECT_EQ(StopProgram(joiner, deadline), 0) << joiner.m_strOutput;
    EXPECT_EQ(StopProgram(host, deadline), 0) << host.m_strOutput;
    EXPECT_THAT(UnexpectedErrorEntries(pair.m_strHostErrors), testing::IsEmpty());
    EXPECT_THAT(UnexpectedErrorEntries(pair.m_strJoinerErrors), testing::IsEmpty());
}

namespace
{
// The x at which `side` says the actor stands, asked again until it is at least `least` or the time is up;
// the last x told (or NaN when it never was).
float ReplicationXOnceAtLeast(tProcess& side, long id, float least, tDeadline deadline)
{
    const std::string told = "LAN play: replica " + std::to_string(id) + " is at (";
    float x = std::nanf("");
    while (std::chrono::steady_clock::now() < deadline)
    {
        const size_t from = side.m_strOutput.size();
        SendLine(side, "where " + std::to_string(id));
        if (!WaitForOutput(side, told, deadline, from))
            return x;
        const size_t at = side.m_strOutput.find(told, from) + told.size();
        if (WaitForOutput(side, "\n", deadline, at))
            x = static_cast<float>(std::atof(side.m_strOutput.c_str() + at));
        if (x >= least || !WaitFrames(side, 10, deadline))
            return x;
    }
    return x;
}

// The hero this program says its player plays; -1 when it said none in time.
long ReplicationOwnHero(tProcess& side, tDeadline deadline)
{
    const std::string said = "LAN play: this player's hero is actor ";
    return WaitForOutput(side, said, deadline) ? ReplicationNumberAfter(side.m_strOutput, said) : -1;
}
} // namespace

// Players come back into the running mission: one leaves, another's program dies, and that player starts
// again at once. The host drops the dead program as soon as its new one asks in, gives it the lowest free
// slot (the one that left) and takes its hero from that slot's block of ids, so the host sees it where the
// returning program has it; nobody is told of ids outside a block.
TEST(ReplicationPrograms, APlayerWhoseProgramDiedComesBackAtOnceIntoTheFreeSlotAndIsSeenThere)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(420);
    tLanPair pair;
    std::string failure;
    const std::vector<std::string> settings = {"KELVARAN_LAN_COMMANDS=1", "KELVARAN_MISSION=1"};
    ASSERT_TRUE(StartLanPair(pair, "rejoin", settings, settings, true, deadline, failure)) << failure;
    tProcess& host = pair.m_Host;
    tProcess& leaver = pair.m_Joiner;
    ASSERT_GE(ReplicationOwnHero(leaver, deadline), 0) << leaver.m_strOutput;
    const std::string thirdErrors = pair.m_strJoinerErrors + ".3333";
    tProcess third = StartLanMember(pair, "3333", settings, true, thirdErrors);
    tProgramReaper reaper{{&third}};
    const long firstHero = ReplicationOwnHero(third, deadline);
    ASSERT_GE(firstHero, 0) << third.m_strOutput;
    EXPECT_EQ(firstHero >> 14, 2) << "slot 2's block\n" << third.m_strOutput;
    ASSERT_TRUE(
        WaitForOutput(host, "LAN play: replica " + std::to_string(firstHero) + " of 3333 at (", deadline))
        << host.m_strOutput;

    // Slot 1 leaves by choice; the program in slot 2 dies and its player starts it again.
    EXPECT_EQ(StopProgram(leaver, deadline), 0) << leaver.m_strOutput;
    ASSERT_TRUE(WaitForOutput(host, "LAN play: player 2222 left", deadline)) << host.m_strOutput;
    KillProgram(third);
    const size_t hostFrom = host.m_strOutput.size();
    const std::string againErrors = thirdErrors + ".again";
    tProcess again = StartLanMember(pair, "3333", settings, true, againErrors);
    reaper.m_apProcesses.push_back(&again);
    const long hero = ReplicationOwnHero(again, deadline);
    ASSERT_GE(hero, 0) << again.m_strOutput;
    EXPECT_NE(again.m_strOutput.find("this player's hero is actor " + std::to_string(hero) + " in slot 1"),
              std::string::npos)
        << again.m_strOutput;
    EXPECT_EQ(hero >> 14, 1) << "slot 1's block";
    EXPECT_EQ(again.m_strOutput.find("could not join"), std::string::npos) << again.m_strOutput;
    EXPECT_TRUE(WaitForOutput(host, "LAN play: replica " + std::to_string(hero) + " of 3333 at (", deadline,
                              hostFrom))
        << host.m_strOutput.substr(hostFrom);

    for (tProcess* side : {&again, &host})
        EXPECT_EQ(StopProgram(*side, deadline), 0) << side->m_strOutput;
    for (const std::string& errors : {pair.m_strHostErrors, againErrors})
        EXPECT_THAT(UnexpectedErrorEntries(errors), testing::IsEmpty()) << errors;
}

// Both programs play the mission: the joiner leaves its loading screen once the host's world is in, makes
// its own hero in its slot (from its own block of ids) and the host sees it; each program moves its own hero
// far along +x and the other program sees the replica follow. The hero is moved by its program, not run with
// a held key: how far a run goes depends on the mission's play (on a slow machine a held key took the hero
// a few steps only, then it stood), which is not what this test is about.
TEST(ReplicationPrograms, InTheMissionEachProgramsHeroIsAReplicaOnTheOtherThatFollowsItsMoves)
{
    const auto deadline = ProgramDeadline();
    tLanPair pair;
    std::string failure;
    const std::vector<std::string> settings = {"KELVARAN_LAN_COMMANDS=1", "KELVARAN_MISSION=1"};
    ASSERT_TRUE(StartLanPair(pair, "missionheroes", settings, settings, true, deadline, failure)) << failure;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;

    const long hostHero = ReplicationOwnHero(host, deadline);
    const long joinerHero = ReplicationOwnHero(joiner, deadline);
    ASSERT_GE(hostHero, 0) << host.m_strOutput;
    ASSERT_GE(joinerHero, 0x4000) << "the joiner's hero comes from its own block of ids\n"
                                  << joiner.m_strOutput;
    EXPECT_NE(
        joiner.m_strOutput.find("this player's hero is actor " + std::to_string(joinerHero) + " in slot 1"),
        std::string::npos)
        << joiner.m_strOutput;
    EXPECT_EQ(host.m_strOutput.find("this player's hero is actor " + std::to_string(joinerHero)),
              std::string::npos)
        << "the host makes no hero for the joiner's slot\n"
        << host.m_strOutput;

    for (auto [mover, watcher, hero, owner] :
         {std::tuple{&host, &joiner, hostHero, "1111"}, std::tuple{&joiner, &host, joinerHero, "2222"}})
    {
        const std::string id = std::to_string(hero);
        // Until its level entry is over the mover's program places its hero at the start itself.
        const std::string entry = "LAN play: state GHGameStateGame_LevelEntry";
        ASSERT_TRUE(WaitForOutput(*mover, entry, deadline)) << mover->m_strOutput;
        ASSERT_TRUE(WaitForOutput(*mover, "LAN play: state GHGameStateGame_PlayMission", deadline,
                                  mover->m_strOutput.find(entry)))
            << mover->m_strOutput;
        ASSERT_TRUE(WaitForOutput(*watcher, "LAN play: replica " + id + " of " + std::string(owner) + " at (",
                                  deadline))
            << watcher->m_strOutput;
        const float before = ReplicationXOnceAtLeast(*watcher, hero, -1e30f, deadline);
        ASSERT_FALSE(std::isnan(before)) << watcher->m_strOutput;
        // The hero's own program moves it right, as its authority; the replica follows.
        const size_t said = mover->m_strOutput.size();
        SendLine(*mover, "move " + id + " 450 0 0");
        ASSERT_TRUE(WaitForOutput(*mover, "LAN play: moved authority " + id + " to (", deadline, said))
            << mover->m_strOutput;
        EXPECT_GE(ReplicationXOnceAtLeast(*watcher, hero, before + 400.0f, deadline), before + 400.0f)
            << "the watcher:\n"
            << watcher->m_strOutput << "\nthe mover:\n"
            << mover->m_strOutput;
    }

    ExpectCommandedPairStops(host, joiner, deadline);
}

namespace
{
// Holds "d" on `side` and follows its hero by "where" until it has run `length` units along +x from where
// it stood; the farthest it got. Where it stands still (a step in the way) the player jumps, as a player
// would. NaN when the program never told where its hero stands.
float ReplicationHeldKeyRun(tProcess& side, long hero, float length, tDeadline deadline)
{
    float place[3] = {};
    if (!PlaceSaid(side, hero, "actor", place, deadline))
        return std::nanf("");
    const float start = place[0];
    float last = start;
    float farthest = 0.0f;
    SendLine(side, "key D down");
    while (farthest < length && std::chrono::steady_clock::now() < deadline)
    {
        if (!WaitFrames(side, 6, deadline) || !PlaceSaid(side, hero, "actor", place, deadline))
            break;
        farthest = std::max(farthest, place[0] - start);
        if (place[0] == last)
            SendLine(side, "tap Space");
        last = place[0];
    }
    SendLine(side, "key D up");
    return farthest;
}
} // namespace

// Each player holds a movement key in the co-op mission: its hero runs on as long as the key is held, a
// chunk's length and more, on the host and on the joiner alike. The key's repeat must not read as a new
// press that the run lets pass: on a slow machine every frame would be one, and the hero would stand.
TEST(ReplicationPrograms, AHeldKeyRunsEachPlayersHeroAChunksLengthInTheMission)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "heldkey", deadline, failure)) << failure;
    tProcess& host = two.m_Pair.m_Host;
    tProcess& joiner = two.m_Pair.m_Joiner;
    constexpr float kChunkLength = 2000.0f;
    for (auto [mover, hero] : {std::pair{&host, two.m_lHostHero}, std::pair{&joiner, two.m_lJoinerHero}})
    {
        // Until its level entry is over the program places its hero at the start itself; the mobs on the
        // way may not down it.
        const std::string entry = "LAN play: state GHGameStateGame_LevelEntry";
        ASSERT_TRUE(WaitForOutput(*mover, entry, deadline)) << mover->m_strOutput;
        ASSERT_TRUE(WaitForOutput(*mover, "LAN play: state GHGameStateGame_PlayMission", deadline,
                                  mover->m_strOutput.find(entry)))
            << mover->m_strOutput;
        SendLine(*mover, "hero guarded");
        ASSERT_TRUE(WaitForOutput(*mover, "LAN play: the hero is guarded", deadline)) << mover->m_strOutput;
        const size_t from = mover->m_strOutput.size();
        EXPECT_GE(ReplicationHeldKeyRun(*mover, hero, kChunkLength, deadline), kChunkLength)
            << mover->m_strOutput.substr(from);
        EXPECT_TRUE(WaitForOutput(*mover, "LAN play: key D up", deadline, from)) << mover->m_strOutput;
    }

    ExpectCommandedPairStops(host, joiner, deadline);
}

namespace
{
// The level `side` says it assembled (its "level" line without the prefix); empty when it said none in time.
std::string ReplicationLevelOf(tProcess& side, tDeadline deadline)
{
    const std::string told = "LAN play: level ";
    const size_t from = side.m_strOutput.size();
    SendLine(side, "level");
    if (!WaitForOutput(side, told, deadline, from))
        return {};
    const size_t at = side.m_strOutput.find(told, from) + told.size();
    if (!WaitForOutput(side, "\n", deadline, at))
        return {};
    return side.m_strOutput.substr(at, side.m_strOutput.find('\n', at) - at);
}
} // namespace

// The joiner builds the host's assembled level: the host's seed comes with its world state, so the joiner's
// chunk and dressing slots stand where the host's do and choose what the host's chose, though the joiner
// was started with a seed of its own.
TEST(ReplicationPrograms, TheJoinerBuildsTheHostsAssembledLevelFromTheHostsSeed)
{
    const auto deadline = ProgramDeadline();
    tLanPair pair;
    std::string failure;
    ASSERT_TRUE(StartLanPair(
        pair, "samelevel", {"KELVARAN_LAN_COMMANDS=1", "KELVARAN_MISSION=1", "KELVARAN_SEED=4242"},
        {"KELVARAN_LAN_COMMANDS=1", "KELVARAN_MISSION=1", "KELVARAN_SEED=99"}, true, deadline, failure))
        << failure;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: world state from the host 1111", deadline))
        << joiner.m_strOutput;

    const std::string hostLevel = ReplicationLevelOf(host, deadline);
    ASSERT_NE(hostLevel.find("slot_start(0, 0, 0)=chunk_start"), std::string::npos) << host.m_strOutput;
    // The joiner rebuilds its world from the host's state between two of its frames: asked until it tells
    // a level that is the host's, or the time is up.
    std::string joinerLevel = ReplicationLevelOf(joiner, deadline);
    while (joinerLevel != hostLevel && WaitFrames(joiner, 10, deadline))
        joinerLevel = ReplicationLevelOf(joiner, deadline);
    EXPECT_EQ(joinerLevel, hostLevel);

    ExpectCommandedPairStops(host, joiner, deadline);
}

namespace
{
// Sends `line` to `side` until it tells `told` (a line after the answer's start) within half a second of
// its frames, or the time is up.
bool ReplicationAskUntil(tProcess& side, const std::string& line, const std::string& told, tDeadline deadline)
{
    for (;;)
    {
        const size_t from = side.m_strOutput.size();
        SendLine(side, line);
        if (!WaitFrames(side, 30, deadline))
            return false;
        if (side.m_strOutput.find(told, from) != std::string::npos)
            return true;
    }
}

// The player of `presser` presses the key as a player would: holds it until `teller` tells `told` (at or
// after `from`), then lets go. A press that changed nothing in 480 of the presser's frames (made before the
// hero could act on it) is let go and made again.
bool ReplicationPressUntil(tProcess& presser, const char* key, tProcess& teller, const std::string& told,
                           size_t from, tDeadline deadline)
{
    const std::string name = key;
    for (;;)
    {
        SendLine(presser, "key " + name + " down");
        bool seen = false;
        for (int held = 0; held < 16 && !seen; ++held)
        {
            if (!WaitFrames(presser, 30, deadline))
                return false;
            // What the teller printed meanwhile; the short wait only reads what has come.
            seen = WaitForOutput(teller, told,
                                 std::chrono::steady_clock::now() + std::chrono::milliseconds(50), from);
        }
        const size_t up = presser.m_strOutput.size();
        SendLine(presser, "key " + name + " up");
        // Let go for a while before any next press: a release and a press read in one frame make no press.
        if (!WaitForOutput(presser, "LAN play: key " + name + " up", deadline, up) ||
            !WaitFrames(presser, 30, deadline))
            return false;
        if (seen)
            return true;
    }
}

// Whether the standard error file of `writer` comes to hold `text` within 600 of its frames.
bool ReplicationErrorsSay(const std::string& errorFile, const std::string& text, tProcess& writer,
                          tDeadline deadline)
{
    const auto says = [&]
    {
        for (const std::string& entry : UnexpectedErrorEntries(errorFile))
            if (entry.find(text) != std::string::npos)
                return true;
        return false;
    };
    for (long waited = 0; waited < 600 && !says(); waited += 10)
        if (!WaitFrames(writer, 10, deadline))
            break;
    return says();
}
} // namespace

// The joiner's camera follows the leader, the host's hero. The joiner's own hero set down 8,000 units from it
// (at a marker of its own) is out of its own program's view for as long as it stands there: it stays a
// replica on the host all along (no snapshot of the joiner's leaves it out) and the host sees it there.
TEST(ReplicationPrograms, AHeroOutOfItsOwnProgramsViewStaysAReplicaOnTheOtherProgram)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "heroview", deadline, failure)) << failure;
    tProcess& host = two.m_Pair.m_Host;
    tProcess& joiner = two.m_Pair.m_Joiner;
    const long joinerHero = two.m_lJoinerHero;
    float start[3] = {};
    ASSERT_TRUE(PlaceSaid(joiner, joinerHero, "actor", start, deadline)) << joiner.m_strOutput;

    const std::string spawned = "LAN play: spawned marker as actor ";
    size_t said = joiner.m_strOutput.size();
    SendLine(joiner, "spawn marker");
    ASSERT_TRUE(WaitForOutput(joiner, spawned, deadline, said)) << joiner.m_strOutput;
    const long marker = ReplicationNumberAfter(joiner.m_strOutput, spawned, said);
    float markerAt[3] = {};
    ASSERT_TRUE(PlaceSaid(joiner, marker, "actor", markerAt, deadline)) << joiner.m_strOutput;
    said = joiner.m_strOutput.size();
    SendLine(joiner, "move " + std::to_string(marker) + " " +
                         std::to_string(start[0] + 8000.0f - markerAt[0]) + " 0 0");
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: moved authority ", deadline, said)) << joiner.m_strOutput;
    const size_t from = host.m_strOutput.size();
    SendLine(joiner, "hero to " + std::to_string(marker));
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: the hero stands at (", deadline, said))
        << joiner.m_strOutput;
    const float far = static_cast<float>(
        ReplicationNumberAfter(joiner.m_strOutput, "LAN play: the hero stands at (", said));

    // Three snapshot intervals and more (480 of the joiner's frames), the hero set down there again and
    // again (the game brings a hero that stays off screen back to the leader): the host keeps its replica
    // and sees it out there.
    bool seenThere = false;
    for (int look = 0; look < 24; ++look)
    {
        SendLine(joiner, "hero to " + std::to_string(marker));
        float hero[3] = {};
        seenThere |=
            PlaceSaid(host, joinerHero, "replica", hero, deadline) && std::fabs(hero[0] - far) < 300.0f;
        ASSERT_TRUE(WaitFrames(joiner, 20, deadline)) << joiner.m_strOutput;
    }
    EXPECT_TRUE(seenThere) << "the host sees the joiner's hero at x " << far << "\n" << host.m_strOutput;
    EXPECT_EQ(host.m_strOutput.find("LAN play: replica " + std::to_string(joinerHero) + " went", from),
              std::string::npos)
        << host.m_strOutput;

    ExpectCommandedPairStops(host, joiner, deadline);
}

// The level's drop pod is the host's, and a replica on the joiner. While the host leads, the joiner's
// activation naming the host's hero is refused and changes nothing; once the host's hero is down the joiner
// leads, gets the prompt in the pod, and its player's Interact there ends the mission on both programs.
// The exit's spawners release brawlers and shooters whose strikes and bolts land on heroes: both heroes are
// guarded while they wait in the pod, and the host's is left open to its fall only.
TEST(ReplicationPrograms, AClientLeaderInTheDropPodEndsTheMissionAndAForgedActivationIsRefused)
{
    const auto deadline = ProgramDeadline();
    tLanPair pair;
    std::string failure;
    const std::vector<std::string> settings = {"KELVARAN_LAN_COMMANDS=1", "KELVARAN_MISSION=1"};
    ASSERT_TRUE(StartLanPair(pair, "droppod", settings, settings, true, deadline, failure)) << failure;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;

    const long hostHero = ReplicationOwnHero(host, deadline);
    const long joinerHero = ReplicationOwnHero(joiner, deadline);
    ASSERT_GE(hostHero, 0) << host.m_strOutput;
    ASSERT_GE(joinerHero, 0) << joiner.m_strOutput;
    // The pod as the host last told it: the session gave the host's actors their ids.
    const std::string podSaid = "LAN play: the drop pod ";
    ASSERT_TRUE(WaitForOutput(host, podSaid, deadline)) << host.m_strOutput;
    const std::string pod =
        std::to_string(ReplicationNumberAfter(host.m_strOutput, podSaid, host.m_strOutput.rfind(podSaid)));
    const std::string podIn = podSaid + pod + " is in state ";
    ASSERT_TRUE(
        WaitForOutput(host, "LAN play: replica " + std::to_string(joinerHero) + " of 2222 at (", deadline))
        << host.m_strOutput;

    for (tProcess* side : {&host, &joiner})
    {
        SendLine(*side, "hero guarded");
        ASSERT_TRUE(WaitForOutput(*side, "LAN play: the hero is guarded", deadline)) << side->m_strOutput;
    }
    // The host's hero at the pod (its part of the level awake), the objectives done: the pod digs out,
    // becomes usable and gives the host's player the prompt.
    SendLine(host, "hero to " + pod);
    ASSERT_TRUE(WaitForOutput(host, "LAN play: the hero stands at (", deadline)) << host.m_strOutput;
    // Asked again while the pod sleeps: a replica hero that goes and comes back takes its exit count back.
    ASSERT_TRUE(ReplicationAskUntil(host, "objectives", podIn + "1", deadline)) << host.m_strOutput;
    ASSERT_TRUE(WaitForOutput(host, podIn + "2, prompt requested", deadline)) << host.m_strOutput;
    EXPECT_TRUE(WaitForOutput(joiner, "LAN play: 1111 tells slot 0's level-end prompt shown", deadline))
        << joiner.m_strOutput;
    // With the host's view on it, the pod is the host's replica on the joiner.
    ASSERT_TRUE(
        ReplicationAskUntil(joiner, "where " + pod, "LAN play: replica " + pod + " is at (", deadline))
        << "the joiner's pod is the host's replica\n"
        << joiner.m_strOutput << host.m_strOutput;

    // The joiner names the leader's hero: the host refuses, and the pod waits on.
    size_t hostFrom = host.m_strOutput.size();
    SendLine(joiner, "interact " + pod + " as " + std::to_string(hostHero));
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: interacted with " + pod, deadline)) << joiner.m_strOutput;
    EXPECT_TRUE(ReplicationErrorsSay(pair.m_strHostErrors,
                                     "A peer's interface activation names hero " + std::to_string(hostHero) +
                                         ", which it does not play",
                                     host, deadline));

    // The joiner's hero joins the host's in the pod while the host's still lives: a hero set down that far
    // off can be outside its own program's view for a frame, and a replica left out of a snapshot takes its
    // slot out of the living players on the host. It is set down once the joiner's replica of the pod stands
    // where the host set its own hero (a replica was seen told at the origin for a moment).
    const std::string stands = "LAN play: the hero stands at (";
    const auto podX = static_cast<float>(ReplicationNumberAfter(host.m_strOutput, stands));
    const auto near = [&](tProcess& side, long id, const char* kind)
    {
        bool there = false;
        while (!there && std::chrono::steady_clock::now() < deadline)
        {
            float at[3] = {};
            there = PlaceSaid(side, id, kind, at, deadline) && std::fabs(at[0] - podX) < 300.0f;
            if (!there && !WaitFrames(side, 5, deadline))
                break;
        }
        return there;
    };
    ASSERT_TRUE(near(joiner, std::stol(pod), "replica")) << "the joiner's pod where the host's is\n"
                                                         << joiner.m_strOutput;
    SendLine(joiner, "hero to " + pod);
    const bool arrived = near(host, joinerHero, "replica");
    ASSERT_TRUE(arrived) << "the host sees the joiner's hero at the pod\n" << host.m_strOutput;

    // The host's hero falls: the joiner leads, the host's pod gives the prompt to the new leader, and its
    // player presses Interact twice.
    const size_t death = host.m_strOutput.size();
    SendLine(host, "hero unguarded");
    ASSERT_TRUE(WaitForOutput(host, "LAN play: the hero is unguarded", deadline, death)) << host.m_strOutput;
    // A blow in the hero's moment of grace after an earlier hit leaves it alive: dealt again until it dies.
    ASSERT_TRUE(ReplicationAskUntil(host, "hero dies", "LAN play: the hero died", deadline))
        << host.m_strOutput;
    ASSERT_TRUE(WaitForOutput(host, "LAN play: the leader is slot 1", deadline, death)) << host.m_strOutput;
    EXPECT_EQ(host.m_strOutput.find(podIn + "3", hostFrom), std::string::npos)
        << "the forged activation won nothing\n"
        << host.m_strOutput;
    hostFrom = death;
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: 1111 tells slot 1's level-end prompt shown", deadline))
        << joiner.m_strOutput << host.m_strOutput;
    ASSERT_TRUE(ReplicationPressUntil(joiner, "R", host, podIn + "3", hostFrom, deadline))
        << host.m_strOutput << joiner.m_strOutput;
    EXPECT_TRUE(ReplicationPressUntil(joiner, "R", host, "LAN play: mission state 4", hostFrom, deadline))
        << host.m_strOutput;
    EXPECT_TRUE(WaitForOutput(joiner, "LAN play: mission state 4", deadline)) << joiner.m_strOutput;

    ExpectCommandedPairStops(host, joiner, deadline);
}

namespace
{
// Where `side` says the actor (ours or a replica) with that id stands; false when it said nothing in time.
bool ReplicationWhere(tProcess& side, long id, float (&at)[3], tDeadline deadline)
{
    const size_t from = side.m_strOutput.size();
    SendLine(side, "where " + std::to_string(id));
    const std::string told = " " + std::to_string(id) + " is at (";
    if (WaitForAnyOutput(side, {told, "LAN play: no actor " + std::to_string(id) + "\n"}, deadline, from) !=
        0)
        return false;
    const size_t start = side.m_strOutput.find(told, from) + told.size();
    return WaitForOutput(side, "\n", deadline, start) &&
           std::sscanf(side.m_strOutput.c_str() + start, "%f, %f, %f", &at[0], &at[1], &at[2]) == 3;
}

// Where `side` says two actors stand, both told from the same frame.
bool ReplicationWhereBoth(tProcess& side, long a, long b, float (&atA)[3], float (&atB)[3],
                          tDeadline deadline)
{
    const size_t from = side.m_strOutput.size();
    SendLine(side, "where " + std::to_string(a) + " " + std::to_string(b));
    const auto read = [&](long id, float(&at)[3])
    {
        const std::string told = std::string(" ").append(std::to_string(id)).append(" is at (");
        if (WaitForAnyOutput(side, {told, "LAN play: no actor " + std::to_string(id) + "\n"}, deadline,
                             from) != 0)
            return false;
        const size_t start = side.m_strOutput.find(told, from) + told.size();
        return WaitForOutput(side, "\n", deadline, start) &&
               std::sscanf(side.m_strOutput.c_str() + start, "%f, %f, %f", &at[0], &at[1], &at[2]) == 3;
    };
    return read(a, atA) && read(b, atB);
}
} // namespace

// The host's hero stands on the lift of the mission's start chunk, which carries it up and down; on the
// joiner the hero's replica rides the lift's replica: it is seen on top of it, over its middle, at every
// look while the lift travels. The hero is put on the lift once the host's level entry is over: the entry
// drops a pod beside each hero wherever it stands, which over the lift hangs in the lift's way, and the
// hero carried up against its edge is held there while the lift goes on.
TEST(ReplicationPrograms, AHeroRidingTheHostsLiftIsSeenOnTheLiftByTheJoiner)
{
    const auto deadline = ProgramDeadline();
    tLanPair pair;
    std::string failure;
    const std::vector<std::string> settings = {"KELVARAN_LAN_COMMANDS=1", "KELVARAN_MISSION=1"};
    ASSERT_TRUE(StartLanPair(pair, "lift", settings, settings, true, deadline, failure)) << failure;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    const long hostHero = ReplicationOwnHero(host, deadline);
    ASSERT_GE(hostHero, 0) << host.m_strOutput;
    ASSERT_GE(ReplicationOwnHero(joiner, deadline), 0) << joiner.m_strOutput;

    SendLine(host, "actor of platform_lift");
    const std::string named = "LAN play: platform_lift is actor ";
    ASSERT_TRUE(WaitForOutput(host, named, deadline)) << host.m_strOutput;
    const long lift = ReplicationNumberAfter(host.m_strOutput, named);
    ASSERT_GE(lift, 0) << host.m_strOutput;
    float at[3] = {};
    while (!ReplicationWhere(joiner, lift, at, deadline) && WaitFrames(joiner, 10, deadline))
    {
    }
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: replica " + std::to_string(lift) + " is at (", deadline))
        << joiner.m_strOutput;

    const std::string entry = "LAN play: state GHGameStateGame_LevelEntry";
    ASSERT_TRUE(WaitForOutput(host, entry, deadline)) << host.m_strOutput;
    ASSERT_TRUE(WaitForOutput(host, "LAN play: state GHGameStateGame_PlayMission", deadline,
                              host.m_strOutput.find(entry)))
        << host.m_strOutput;
    SendLine(host, "hero on " + std::to_string(lift));
    ASSERT_TRUE(WaitForOutput(host, "LAN play: the hero stands on " + std::to_string(lift), deadline))
        << host.m_strOutput;
    // Set down 1,100 units from where it stood, the replica glides there, halving the way with each update
    // that reaches the joiner: it is looked at once it has arrived.
    bool arrived = false;
    while (!arrived && std::chrono::steady_clock::now() < deadline)
    {
        float hero[3] = {}, platform[3] = {};
        ASSERT_TRUE(ReplicationWhereBoth(joiner, hostHero, lift, hero, platform, deadline))
            << joiner.m_strOutput;
        arrived =
            std::fabs(hero[0] - platform[0]) < 60.0f && std::fabs(hero[2] - platform[2] - 12.0f) < 20.0f;
    }
    ASSERT_TRUE(arrived) << joiner.m_strOutput;
    float lowest = 1e30f, highest = -1e30f;
    for (int look = 0; look < 12; ++look)
    {
        float hero[3] = {}, platform[3] = {};
        ASSERT_TRUE(ReplicationWhereBoth(joiner, hostHero, lift, hero, platform, deadline))
            << joiner.m_strOutput;
        float hostHeroAt[3] = {}, hostLiftAt[3] = {};
        ASSERT_TRUE(ReplicationWhereBoth(host, hostHero, lift, hostHeroAt, hostLiftAt, deadline))
            << host.m_strOutput;
        EXPECT_NEAR(hero[2] - platform[2], 12.0f, 20.0f)
            << "look " << look << ": on top of the lift; on the host the hero at (" << hostHeroAt[0] << ", "
            << hostHeroAt[2] << "), the lift at (" << hostLiftAt[0] << ", " << hostLiftAt[2] << ")";
        EXPECT_NEAR(hero[0], platform[0], 60.0f) << "look " << look;
        lowest = std::min(lowest, platform[2]);
        highest = std::max(highest, platform[2]);
        ASSERT_TRUE(WaitFrames(joiner, 15, deadline)) << joiner.m_strOutput;
    }
    EXPECT_GT(highest - lowest, 100.0f) << "the lift travelled while the joiner looked";

    ExpectCommandedPairStops(host, joiner, deadline);
}

namespace
{
// How often `side` said its top state became the boss introduction, at or after `from`.
size_t ReplicationBossIntros(const tProcess& side, size_t from = 0)
{
    const std::string told = "LAN play: state GHGameStateInterface_BossIntro";
    size_t count = 0;
    for (size_t at = side.m_strOutput.find(told, from); at != std::string::npos;
         at = side.m_strOutput.find(told, at + told.size()))
        ++count;
    return count;
}

// Sets `side`'s own hero down at `to`, by a marker of that program's own moved there; false when the program
// did not say it was done in time.
bool ReplicationHeroTo(tProcess& side, long& marker, const float (&to)[3], tDeadline deadline)
{
    if (marker < 0)
    {
        const std::string spawned = "LAN play: spawned marker as actor ";
        const size_t said = side.m_strOutput.size();
        SendLine(side, "spawn marker");
        if (!WaitForOutput(side, spawned, deadline, said))
            return false;
        marker = ReplicationNumberAfter(side.m_strOutput, spawned, said);
    }
    float at[3] = {};
    if (!PlaceSaid(side, marker, "actor", at, deadline))
        return false;
    size_t said = side.m_strOutput.size();
    SendLine(side, "move " + std::to_string(marker) + " " + std::to_string(to[0] - at[0]) + " " +
                       std::to_string(to[1] - at[1]) + " " + std::to_string(to[2] - at[2]));
    if (!WaitForOutput(side, "LAN play: moved authority ", deadline, said))
        return false;
    said = side.m_strOutput.size();
    SendLine(side, "hero to " + std::to_string(marker));
    return WaitForOutput(side, "LAN play: the hero stands at (", deadline, said);
}
} // namespace

// The boss arena's introduction zone is each program's own. A player's hero walking in plays the boss
// introduction once on its own program and, told by it, once on the other; the same hero going out and in
// again plays nothing more, and the other player's hero plays it once more on both.
TEST(ReplicationPrograms, ABossIntroPlaysOncePerPlayerOnEveryProgram)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "bossintro", deadline, failure)) << failure;
    tProcess& host = two.m_Pair.m_Host;
    tProcess& joiner = two.m_Pair.m_Joiner;
    ASSERT_EQ(ReplicationBossIntros(host), 0u) << host.m_strOutput;
    ASSERT_EQ(ReplicationBossIntros(joiner), 0u) << joiner.m_strOutput;
    // The boss and the exit's mobs wake with the first intro; on a slow machine they would down both heroes
    // before the joiner's comes in.
    for (tProcess* side : {&host, &joiner})
    {
        SendLine(*side, "hero guarded");
        ASSERT_TRUE(WaitForOutput(*side, "LAN play: the hero is guarded", deadline)) << side->m_strOutput;
    }

    // The zone lies 70 units in front of the exit chunk's boss, the far marker 340 before that.
    SendLine(host, "actor of boss_sample");
    const std::string named = "LAN play: boss_sample is actor ";
    ASSERT_TRUE(WaitForOutput(host, named, deadline)) << host.m_strOutput;
    const long boss = ReplicationNumberAfter(host.m_strOutput, named);
    float bossAt[3] = {};
    ASSERT_TRUE(PlaceSaid(host, boss, "actor", bossAt, deadline)) << host.m_strOutput;
    const float zone[3] = {bossAt[0] - 70.0f, bossAt[1], bossAt[2]};
    const float away[3] = {bossAt[0] - 410.0f, bossAt[1], bossAt[2]};
    const std::string intro = "LAN play: state GHGameStateInterface_BossIntro";
    // Both programs have played the introduction `count` times, and left it again.
    const auto played = [&](size_t count)
    {
        for (tProcess* side : {&host, &joiner})
        {
            size_t from = 0;
            for (size_t n = 0; n < count; ++n)
            {
                if (!WaitForOutput(*side, intro, deadline, from))
                    return false;
                from = side->m_strOutput.find(intro, from) + intro.size();
            }
            if (!WaitForOutput(*side, "LAN play: state ", deadline, from))
                return false;
        }
        return true;
    };

    long hostMarker = -1, joinerMarker = -1;
    ASSERT_TRUE(ReplicationHeroTo(host, hostMarker, zone, deadline)) << host.m_strOutput;
    ASSERT_TRUE(played(1)) << host.m_strOutput << joiner.m_strOutput;

    // The host's hero out and in again: nothing more, here or there. The joiner's hero comes in as late.
    ASSERT_TRUE(ReplicationHeroTo(host, hostMarker, away, deadline)) << host.m_strOutput;
    ASSERT_TRUE(WaitFrames(host, 60, deadline)) << host.m_strOutput;
    ASSERT_TRUE(ReplicationHeroTo(host, hostMarker, zone, deadline)) << host.m_strOutput;
    ASSERT_TRUE(ReplicationHeroTo(joiner, joinerMarker, zone, deadline)) << joiner.m_strOutput;
    ASSERT_TRUE(played(2)) << host.m_strOutput << joiner.m_strOutput;

    // A while longer (180 frames of each), both heroes still in the zone: no third time on either.
    for (tProcess* side : {&host, &joiner})
        ASSERT_TRUE(WaitFrames(*side, 180, deadline)) << side->m_strOutput;
    EXPECT_EQ(ReplicationBossIntros(host), 2u) << host.m_strOutput;
    EXPECT_EQ(ReplicationBossIntros(joiner), 2u) << joiner.m_strOutput;

    ExpectCommandedPairStops(host, joiner, deadline);
}

namespace
{
struct tTraffic
{
    unsigned long long m_uqSent = 0;
    unsigned long long m_uqReceived = 0;
    bool m_bTold = false;
};

// What the program says its link has carried so far ("traffic" on the command input).
tTraffic TrafficSaid(tProcess& side, tDeadline deadline)
{
    const size_t from = side.m_strOutput.size();
    SendLine(side, "traffic");
    const std::string told = "LAN play: traffic sent ";
    tTraffic traffic;
    if (!WaitForOutput(side, told, deadline, from))
        return traffic;
    const size_t at = side.m_strOutput.find(told, from);
    if (!WaitForOutput(side, "\n", deadline, at))
        return traffic;
    traffic.m_bTold = std::sscanf(side.m_strOutput.c_str() + at + told.size(), "%llu received %llu",
                                  &traffic.m_uqSent, &traffic.m_uqReceived) == 2;
    return traffic;
}
} // namespace

// Each program counts the bytes its link sends and receives. Between two programs on loopback nothing is
// lost, so what one has received the other had sent by then: asked one after the other, the receiver's
// count never runs ahead of the sender's; and both counts grow while the pair plays on.
TEST(ReplicationPrograms, EachProgramCountsTheBytesItsLinkCarriesAndThePairsCountsAgree)
{
    const auto deadline = ProgramDeadline();
    tLanPair pair;
    ASSERT_NO_FATAL_FAILURE(StartCommandedPair(pair, "traffic", deadline));
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;

    std::vector<tTraffic> hostSaid, joinerSaid;
    for (int round = 0; round < 2; ++round)
    {
        // The joiner's receipts before the host's sends, then the host's receipts before the joiner's sends.
        const tTraffic joinerFirst = TrafficSaid(joiner, deadline);
        const tTraffic hostSecond = TrafficSaid(host, deadline);
        const tTraffic hostFirst = TrafficSaid(host, deadline);
        const tTraffic joinerSecond = TrafficSaid(joiner, deadline);
        ASSERT_TRUE(joinerFirst.m_bTold && hostSecond.m_bTold && hostFirst.m_bTold && joinerSecond.m_bTold)
            << host.m_strOutput << joiner.m_strOutput;
        EXPECT_GT(joinerFirst.m_uqReceived, 0u);
        EXPECT_GT(hostFirst.m_uqReceived, 0u);
        EXPECT_LE(joinerFirst.m_uqReceived, hostSecond.m_uqSent);
        EXPECT_LE(hostFirst.m_uqReceived, joinerSecond.m_uqSent);
        hostSaid.push_back(hostFirst);
        joinerSaid.push_back(joinerSecond);
        // Heartbeats and updates flow meanwhile.
        ASSERT_TRUE(WaitFrames(host, 120, deadline));
    }
    EXPECT_GT(hostSaid[1].m_uqSent, hostSaid[0].m_uqSent);
    EXPECT_GT(hostSaid[1].m_uqReceived, hostSaid[0].m_uqReceived);
    EXPECT_GT(joinerSaid[1].m_uqSent, joinerSaid[0].m_uqSent);
    EXPECT_GT(joinerSaid[1].m_uqReceived, joinerSaid[0].m_uqReceived);

    ExpectCommandedPairStops(host, joiner, deadline);
}
