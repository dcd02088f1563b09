// Two programs in one co-op mission show one game: each tells its whole world ("world" on the command
// input) and the test sets the reports side by side - the level each built, what of it each draws, and every
// player's hero on every program where its owner has it. Loopback only, every wait bounded.
#include "ProgramProcesses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
struct tReportedActor
{
    long m_lId = -1;
    std::string m_strMode;
    std::string m_strName;
    std::string m_strPrefab;
    float m_afAt[3] = {};
    std::string m_strFlags; // " drawn", " hidden", " solid", " hibernating" as told
    bool Has(const char* flag) const { return m_strFlags.find(flag) != std::string::npos; }
};

// The program's world as one report tells it; empty when no whole report came in time.
std::vector<tReportedActor> WorldOf(tProcess& side, tDeadline deadline)
{
    const size_t from = side.m_strOutput.size();
    SendLine(side, "world");
    const std::string head = "LAN play: world ";
    const std::string end = "LAN play: world end\n";
    if (!WaitForOutput(side, end, deadline, from))
        return {};
    std::vector<tReportedActor> actors;
    const size_t stop = side.m_strOutput.find(end, from);
    const std::string line = "LAN play: world actor ";
    for (size_t at = side.m_strOutput.find(line, from); at != std::string::npos && at < stop;
         at = side.m_strOutput.find(line, at + 1))
    {
        const std::string text =
            side.m_strOutput.substr(at + line.size(), side.m_strOutput.find('\n', at) - at - line.size());
        tReportedActor actor;
        char mode[16] = {}, name[128] = {}, prefab[128] = {};
        int used = 0;
        if (std::sscanf(text.c_str(), "%ld %15s %127s %127s (%f, %f, %f)%n", &actor.m_lId, mode, name, prefab,
                        &actor.m_afAt[0], &actor.m_afAt[1], &actor.m_afAt[2], &used) != 7)
            continue;
        actor.m_strMode = mode;
        actor.m_strName = name;
        actor.m_strPrefab = prefab;
        actor.m_strFlags = text.substr(static_cast<size_t>(used));
        actors.push_back(actor);
    }
    return actors;
}

// The level: what every program builds for itself and nobody replicates, the pieces that are solid and
// have a mesh (walls, floors, props), each told by name, place and whether it is drawn.
std::vector<std::string> LevelOf(const std::vector<tReportedActor>& world)
{
    std::vector<std::string> level;
    for (const tReportedActor& actor : world)
        if (actor.m_strMode == "local" && actor.Has(" solid") &&
            (actor.Has(" drawn") || actor.Has(" hidden")))
        {
            char place[64];
            std::snprintf(place, sizeof(place), "(%.0f, %.0f, %.0f)", actor.m_afAt[0], actor.m_afAt[1],
                          actor.m_afAt[2]);
            level.push_back(actor.m_strName + " " + actor.m_strPrefab + " " + place +
                            (actor.Has(" drawn") ? " drawn" : " hidden"));
        }
    std::sort(level.begin(), level.end());
    return level;
}

const tReportedActor* ActorOf(const std::vector<tReportedActor>& world, long id)
{
    for (const tReportedActor& actor : world)
        if (actor.m_lId == id)
            return &actor;
    return nullptr;
}
} // namespace

TEST(CoopWorldPrograms, TheJoinerBuildsAndDrawsTheHostsLevelAndEveryHeroStandsWhereItsOwnerHasIt)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "coopworld", deadline, failure)) << failure;
    tProcess& host = two.m_Pair.m_Host;
    tProcess& joiner = two.m_Pair.m_Joiner;
    ASSERT_TRUE(WaitForOutput(
        joiner, "LAN play: replica " + std::to_string(two.m_lHostHero) + " of 1111 at (", deadline))
        << joiner.m_strOutput;

    const std::vector<tReportedActor> hostWorld = WorldOf(host, deadline);
    const std::vector<tReportedActor> joinerWorld = WorldOf(joiner, deadline);
    ASSERT_FALSE(hostWorld.empty()) << host.m_strOutput;
    ASSERT_FALSE(joinerWorld.empty()) << joiner.m_strOutput;

    // The same pieces in the same places, and the joiner, whose camera follows the host's hero, draws the
    // same of them as the host (a joiner that drew none of its level showed only the sky).
    const std::vector<std::string> hostLevel = LevelOf(hostWorld);
    const std::vector<std::string> joinerLevel = LevelOf(joinerWorld);
    EXPECT_EQ(joinerLevel, hostLevel);
    const auto drawn = [](const std::vector<std::string>& level)
    {
        return std::count_if(level.begin(), level.end(),
                             [](const std::string& piece) { return piece.ends_with(" drawn"); });
    };
    EXPECT_GT(drawn(hostLevel), 0);
    EXPECT_EQ(drawn(joinerLevel), drawn(hostLevel));

    // Each program has its own hero and the other's as a replica, standing where the owner has it.
    const struct
    {
        const char* m_szSide;
        const std::vector<tReportedActor>* m_pWorld;
        const std::vector<tReportedActor>* m_pOwnerWorld;
        long m_lId;
        const char* m_szMode;
    } heroes[] = {{"host", &hostWorld, &hostWorld, two.m_lHostHero, "authority"},
                  {"host", &hostWorld, &joinerWorld, two.m_lJoinerHero, "replica"},
                  {"joiner", &joinerWorld, &joinerWorld, two.m_lJoinerHero, "authority"},
                  {"joiner", &joinerWorld, &hostWorld, two.m_lHostHero, "replica"}};
    for (const auto& hero : heroes)
    {
        const tReportedActor* actor = ActorOf(*hero.m_pWorld, hero.m_lId);
        const tReportedActor* owned = ActorOf(*hero.m_pOwnerWorld, hero.m_lId);
        ASSERT_NE(actor, nullptr) << hero.m_szSide << " has no actor " << hero.m_lId;
        ASSERT_NE(owned, nullptr) << hero.m_lId;
        EXPECT_EQ(actor->m_strMode, hero.m_szMode) << hero.m_szSide << " " << hero.m_lId;
        // Idle heroes; a report apart in time still finds them within a step of each other.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(actor->m_afAt[axis], owned->m_afAt[axis], 50.0f)
                << hero.m_szSide << " " << hero.m_lId;
    }

    ExpectCommandedPairStops(host, joiner, deadline);
}

// Mobs are the host's: the level's brawlers, shooters and worms (with the worm's segments) and what the
// spawners make are networked authorities on the host, and the joiner, which makes none of them itself, shows
// the host's as replicas where the host has them (a joiner that fought its own copies saw them drift apart).
TEST(CoopWorldPrograms, TheHostOwnsEveryMobAndTheJoinerShowsThemWhereTheHostHasThem)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "coopmobs", deadline, failure)) << failure;
    tProcess& host = two.m_Pair.m_Host;
    tProcess& joiner = two.m_Pair.m_Joiner;

    const auto isMob = [](const tReportedActor& actor)
    { return actor.m_strPrefab.starts_with("mob_") || actor.m_strPrefab.starts_with("spawner_"); };
    std::vector<tReportedActor> hostWorld = WorldOf(host, deadline);
    ASSERT_FALSE(hostWorld.empty()) << host.m_strOutput;
    // Every kind the level places, each of them the host's.
    for (const char* kind : {"mob_brawler", "mob_shooter", "mob_worm", "mob_worm_segment", "mob_worm_tail",
                             "spawner_brawlers", "spawner_mixed"})
    {
        const auto found =
            std::find_if(hostWorld.begin(), hostWorld.end(),
                         [&](const tReportedActor& actor) { return actor.m_strPrefab == kind; });
        ASSERT_NE(found, hostWorld.end()) << kind;
        for (const tReportedActor& actor : hostWorld)
        {
            if (actor.m_strPrefab == kind)
            {
                EXPECT_EQ(actor.m_strMode, "authority") << kind << " " << actor.m_lId;
            }
        }
    }

    // The joiner has replicas of the mobs near the heroes once the host has announced them; asked until it
    // shows one, the reports of the two taken one right after the other.
    std::vector<tReportedActor> joinerWorld;
    size_t shown = 0;
    while (shown == 0 && std::chrono::steady_clock::now() < deadline)
    {
        hostWorld = WorldOf(host, deadline);
        joinerWorld = WorldOf(joiner, deadline);
        shown = 0;
        for (const tReportedActor& mob : hostWorld)
            if (isMob(mob))
                if (const tReportedActor* replica = ActorOf(joinerWorld, mob.m_lId))
                {
                    ++shown;
                    EXPECT_EQ(replica->m_strMode, "replica") << mob.m_lId;
                    for (int axis = 0; axis < 3; ++axis)
                        EXPECT_NEAR(replica->m_afAt[axis], mob.m_afAt[axis], 300.0f)
                            << mob.m_strPrefab << " " << mob.m_lId;
                }
    }
    EXPECT_GT(shown, 0u) << joiner.m_strOutput;
    for (const tReportedActor& actor : joinerWorld)
        EXPECT_FALSE(isMob(actor)) << "the joiner made " << actor.m_strPrefab << " itself";

    ExpectCommandedPairStops(host, joiner, deadline);
}

// A joiner that went straight into the host's mission (not through the lobby's start) takes part in the
// host's run all the same and saves its profile while it plays, within the minute of its save period.
TEST(CoopWorldPrograms, AJoinerInTheHostsMissionSavesItsProfileAsItPlays)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "coopsave", deadline, failure)) << failure;
    const std::filesystem::path saved = std::filesystem::path(MX_TEST_BINARY_DIR) / "test-tmp" /
                                        ("coopsave-" + std::to_string(getpid())) / "Kelvaran" / "2222" /
                                        "savegamev2.dat";
    std::error_code error;
    const auto before = std::filesystem::last_write_time(saved, error);
    const bool existed = !error;
    bool written = false;
    while (!written && WaitFrames(two.m_Pair.m_Joiner, 30, deadline))
    {
        const auto now = std::filesystem::last_write_time(saved, error);
        written = !error && (!existed || now != before) && std::filesystem::file_size(saved, error) > 0;
    }
    EXPECT_TRUE(written) << saved;
    ExpectCommandedPairStops(two.m_Pair.m_Host, two.m_Pair.m_Joiner, deadline);
}
