// Two programs in one co-op mission show one game: each tells its whole world ("world" on the command
// input) and the test sets the reports side by side - the level each built, what of it each draws, and every
// player's hero on every program where its owner has it. Loopback only, every wait bounded.
#include "ProgramProcesses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// The program's world as one report tells it; empty when no whole report came in time.
std::vector<tReportedActor> WorldOf(tProcess& side, tDeadline deadline)
{
    const size_t from = side.m_strOutput.size();
    SendLine(side, "world");
    const std::string end = "LAN play: world end\n";
    if (!WaitForOutput(side, end, deadline, from))
        return {};
    return ReportedActors(side.m_strOutput, from, side.m_strOutput.find(end, from));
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

    // Each program has its own hero and the other's as a replica, standing where the owner has it: at the
    // start, and down in an arena chunk (a joiner's hero once walked 250 units above where the host had it
    // there).
    const auto expectHeroesAgree = [&](const std::vector<tReportedActor>& hostSeen,
                                       const std::vector<tReportedActor>& joinerSeen, const char* where)
    {
        const struct
        {
            const char* m_szSide;
            const std::vector<tReportedActor>* m_pWorld;
            const std::vector<tReportedActor>* m_pOwnerWorld;
            long m_lId;
            const char* m_szMode;
        } heroes[] = {{"host", &hostSeen, &hostSeen, two.m_lHostHero, "authority"},
                      {"host", &hostSeen, &joinerSeen, two.m_lJoinerHero, "replica"},
                      {"joiner", &joinerSeen, &joinerSeen, two.m_lJoinerHero, "authority"},
                      {"joiner", &joinerSeen, &hostSeen, two.m_lHostHero, "replica"}};
        for (const auto& hero : heroes)
        {
            const tReportedActor* actor = ActorOf(*hero.m_pWorld, hero.m_lId);
            const tReportedActor* owned = ActorOf(*hero.m_pOwnerWorld, hero.m_lId);
            ASSERT_NE(actor, nullptr) << where << ": " << hero.m_szSide << " has no actor " << hero.m_lId;
            ASSERT_NE(owned, nullptr) << where << ": " << hero.m_lId;
            EXPECT_EQ(actor->m_strMode, hero.m_szMode) << where << ": " << hero.m_szSide << " " << hero.m_lId;
            // Idle heroes; a report apart in time still finds them within a step of each other.
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(actor->m_afAt[axis], owned->m_afAt[axis], 50.0f)
                    << where << ": " << hero.m_szSide << " " << hero.m_lId;
        }
    };
    expectHeroesAgree(hostWorld, joinerWorld, "at the start");

    // Both heroes to the first arena's prisoner: the host's there, the joiner's beside it.
    const auto prisoner =
        std::find_if(hostWorld.begin(), hostWorld.end(),
                     [](const tReportedActor& actor) { return actor.m_strPrefab == "pickup_prisoner"; });
    ASSERT_NE(prisoner, hostWorld.end()) << "the level has an arena";
    size_t from = host.m_strOutput.size();
    SendLine(host, "hero to " + std::to_string(prisoner->m_lId));
    ASSERT_TRUE(WaitForOutput(host, "LAN play: the hero stands at (", deadline, from)) << host.m_strOutput;
    ASSERT_TRUE(WaitFrames(host, 30, deadline));
    from = joiner.m_strOutput.size();
    SendLine(joiner, "hero to " + std::to_string(two.m_lHostHero));
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: the hero stands at (", deadline, from))
        << joiner.m_strOutput;
    // Landed on the arena's floor and the replicas caught up with them.
    ASSERT_TRUE(WaitFrames(joiner, 240, deadline));
    const std::vector<tReportedActor> hostInArena = WorldOf(host, deadline);
    const std::vector<tReportedActor> joinerInArena = WorldOf(joiner, deadline);
    const tReportedActor* hostHero = ActorOf(hostInArena, two.m_lHostHero);
    ASSERT_NE(hostHero, nullptr);
    EXPECT_NEAR(hostHero->m_afAt[0], prisoner->m_afAt[0], 300.0f) << "the host's hero stayed in the arena";
    expectHeroesAgree(hostInArena, joinerInArena, "in the arena");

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

namespace
{
// The program's shots that fly from a hero (the prefab every hero's bullet is made of).
std::vector<tReportedActor> ShotsOf(const std::vector<tReportedActor>& world)
{
    std::vector<tReportedActor> shots;
    for (const tReportedActor& actor : world)
        if (actor.m_strPrefab == "projectile_hero")
            shots.push_back(actor);
    return shots;
}

// Asks for the program's world once a frame or so until `found` holds for it, or `frames` have passed;
// the last report.
template <typename T>
std::vector<tReportedActor> WorldWhen(tProcess& side, long frames, tDeadline deadline, const T& found)
{
    std::vector<tReportedActor> world;
    const long first = FramesDrawn(side, deadline);
    for (long now = first; now >= 0 && now - first <= frames; now = FramesDrawn(side, deadline))
    {
        world = WorldOf(side, deadline);
        if (found(world))
            break;
    }
    return world;
}
} // namespace

// What is fired and burns is seen on both programs: a bullet either hero fires flies on the other program
// too, along its shooter's line of fire, and the flames the host's fire hazard plays stand on the joiner's
// replica of it (a joiner without the effect events showed the hazard bare and no bullet of the host's).
TEST(CoopWorldPrograms, EachHerosShotsAndTheHostsHazardFlamesShowOnTheOtherProgram)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "coopshots", deadline, failure)) << failure;
    tProcess& host = two.m_Pair.m_Host;
    tProcess& joiner = two.m_Pair.m_Joiner;

    const struct
    {
        const char* m_szShooter;
        tProcess* m_pShooter;
        tProcess* m_pOther;
        long m_lHero;
    } sides[] = {{"host", &host, &joiner, two.m_lHostHero}, {"joiner", &joiner, &host, two.m_lJoinerHero}};
    const auto noShots = [](const std::vector<tReportedActor>& world)
    { return !world.empty() && ShotsOf(world).empty(); };
    const auto someShot = [](const std::vector<tReportedActor>& world) { return !ShotsOf(world).empty(); };
    for (const auto& side : sides)
    {
        SCOPED_TRACE(side.m_szShooter);
        // Nobody else's bullet still flying on the other program: whatever comes is this shooter's.
        ASSERT_TRUE(noShots(WorldWhen(*side.m_pOther, 600, deadline, noShots))) << side.m_pOther->m_strOutput;
        float hero[3] = {};
        ASSERT_TRUE(PlaceSaid(*side.m_pShooter, side.m_lHero, "actor", hero, deadline));
        // To the left (180 degrees), over the open start; fired again while none has come (a frame that
        // outlasts a bullet's flight on a loaded machine), each shot told by the shooter first.
        std::vector<tReportedActor> seen;
        for (int attempt = 0; attempt < 6 && seen.empty(); ++attempt)
        {
            const size_t from = side.m_pShooter->m_strOutput.size();
            SendLine(*side.m_pShooter, "shoot " + std::to_string(side.m_lHero) + " sample_single 180");
            ASSERT_TRUE(WaitForOutput(
                *side.m_pShooter, "LAN play: actor " + std::to_string(side.m_lHero) + " shot sample_single\n",
                deadline, from))
                << side.m_pShooter->m_strOutput;
            seen = ShotsOf(WorldWhen(*side.m_pOther, 120, deadline, someShot));
        }
        ASSERT_FALSE(seen.empty()) << side.m_pOther->m_strOutput;
        for (const tReportedActor& shot : seen)
        {
            // A bullet of the other program's own, never a replica of one.
            EXPECT_EQ(shot.m_strMode, "effect");
            // On the line of fire from the shooter's hero, at most its range (1,500) ahead.
            EXPECT_NEAR(shot.m_afAt[1], hero[1], 30.0f);
            EXPECT_NEAR(shot.m_afAt[2], hero[2], 30.0f);
            EXPECT_LE(shot.m_afAt[0], hero[0] + 30.0f);
            EXPECT_GE(shot.m_afAt[0], hero[0] - 1530.0f);
        }
    }

    // The fire by the start burns on both: its effect actor stands where the hazard does on each program.
    std::vector<tReportedActor> hostWorld = WorldOf(host, deadline);
    const auto fire =
        std::find_if(hostWorld.begin(), hostWorld.end(),
                     [](const tReportedActor& actor) { return actor.m_strPrefab == "hazard_fire"; });
    ASSERT_NE(fire, hostWorld.end());
    EXPECT_EQ(fire->m_strMode, "authority");
    const tReportedActor hazard = *fire;
    const auto flamesAt = [&](const std::vector<tReportedActor>& world)
    {
        return std::any_of(world.begin(), world.end(),
                           [&](const tReportedActor& actor)
                           {
                               return actor.m_strPrefab == "effect_actor" &&
                                      std::fabs(actor.m_afAt[0] - hazard.m_afAt[0]) < 1.0f &&
                                      std::fabs(actor.m_afAt[1] - hazard.m_afAt[1]) < 1.0f &&
                                      std::fabs(actor.m_afAt[2] - hazard.m_afAt[2]) < 1.0f;
                           });
    };
    EXPECT_TRUE(flamesAt(WorldWhen(host, 600, deadline, flamesAt))) << host.m_strOutput;
    // The joiner's flames come with the host's effect events, or at the latest with their key frame.
    const std::vector<tReportedActor> joinerWorld = WorldWhen(joiner, 600, deadline, flamesAt);
    const tReportedActor* replica = ActorOf(joinerWorld, hazard.m_lId);
    ASSERT_NE(replica, nullptr) << joiner.m_strOutput;
    EXPECT_EQ(replica->m_strMode, "replica");
    EXPECT_TRUE(flamesAt(joinerWorld)) << joiner.m_strOutput;

    ExpectCommandedPairStops(host, joiner, deadline);
}

// A mob the host's hero throws is the host's to move: the joiner's replica flies the host's arc a replica's
// glide behind (each update glides over twice the gap between updates, and a joiner gets one every round or
// two), rises nearly as high, never higher nor farther, and comes to rest where the host's mob landed.
TEST(CoopWorldPrograms, AMobTheHostsHeroThrowsFliesTheHostsArcOnTheJoinerAndLandsWhereTheHostHasIt)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "coopthrow", deadline, failure)) << failure;
    tProcess& host = two.m_Pair.m_Host;
    tProcess& joiner = two.m_Pair.m_Joiner;
    const size_t asked = host.m_strOutput.size();
    SendLine(host, "actor of mob_brawler");
    const long brawler = NumberSaid(host, "LAN play: mob_brawler is actor ", deadline, asked);
    ASSERT_GT(brawler, 0) << host.m_strOutput;
    // The joiner's hero beside the host's, so that both programs look at the brawler; the host's hero a
    // shard's reach from it.
    ASSERT_TRUE(WaitForOutput(
        joiner, "LAN play: replica " + std::to_string(two.m_lHostHero) + " of 1111 at (", deadline))
        << joiner.m_strOutput;
    size_t from = joiner.m_strOutput.size();
    SendLine(joiner, "hero to " + std::to_string(two.m_lHostHero));
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: the hero stands at (", deadline, from));
    from = host.m_strOutput.size();
    SendLine(host, "hero to " + std::to_string(brawler));
    ASSERT_TRUE(WaitForOutput(host, "LAN play: the hero stands at (", deadline, from));
    SendLine(host, "move " + std::to_string(two.m_lHostHero) + " -150 0 0");
    ASSERT_TRUE(WaitFrames(host, 60, deadline));
    float hostAt[3] = {}, joinerAt[3] = {};
    bool shown = false;
    for (int look = 0; look < 60 && !shown; ++look)
        shown =
            PlaceSaid(joiner, brawler, "replica", joinerAt, deadline) || !WaitFrames(joiner, 10, deadline);
    ASSERT_TRUE(shown) << "the joiner shows the brawler\n" << joiner.m_strOutput;
    ASSERT_TRUE(PlaceSaid(host, brawler, "actor", hostAt, deadline));
    const float ground = hostAt[2];

    // The shards throw it; both programs are asked in turn until the host's has landed and the joiner's
    // stands where it did.
    from = host.m_strOutput.size();
    SendLine(host, "shoot " + std::to_string(two.m_lHostHero) + " barrel_blast 0");
    ASSERT_TRUE(WaitForOutput(host, " shot barrel_blast", deadline, from));
    float hostHighest = ground, joinerHighest = ground;
    float hostLeast = hostAt[0], hostMost = hostAt[0], joinerLeast = joinerAt[0], joinerMost = joinerAt[0];
    bool landed = false, together = false;
    const long start = FramesDrawn(host, deadline);
    for (long now = start; now >= 0 && now - start < 900 && !together; now = FramesDrawn(host, deadline))
    {
        ASSERT_TRUE(PlaceSaid(host, brawler, "actor", hostAt, deadline)) << host.m_strOutput;
        ASSERT_TRUE(PlaceSaid(joiner, brawler, "replica", joinerAt, deadline)) << joiner.m_strOutput;
        hostHighest = std::max(hostHighest, hostAt[2]);
        joinerHighest = std::max(joinerHighest, joinerAt[2]);
        hostLeast = std::min(hostLeast, hostAt[0]);
        hostMost = std::max(hostMost, hostAt[0]);
        joinerLeast = std::min(joinerLeast, joinerAt[0]);
        joinerMost = std::max(joinerMost, joinerAt[0]);
        landed = landed || (hostHighest > ground + 200.0f && hostAt[2] < ground + 5.0f);
        together = landed && std::hypot(hostAt[0] - joinerAt[0], hostAt[2] - joinerAt[2]) < 30.0f;
    }
    ASSERT_GT(hostHighest, ground + 200.0f) << "the shards threw the brawler\n" << host.m_strOutput;
    EXPECT_TRUE(landed);
    EXPECT_TRUE(together) << "host (" << hostAt[0] << ", " << hostAt[2] << "), joiner (" << joinerAt[0]
                          << ", " << joinerAt[2] << ")";
    // The glide cuts the top of the arc off, never more than half of it.
    EXPECT_GT(joinerHighest - ground, 0.5f * (hostHighest - ground));
    EXPECT_LT(joinerHighest, hostHighest + 20.0f);
    EXPECT_GT(joinerLeast, hostLeast - 20.0f);
    EXPECT_LT(joinerMost, hostMost + 20.0f);

    ExpectCommandedPairStops(host, joiner, deadline);
}

namespace
{
// The text of a program's standard error file.
std::string CoopWorldErrorText(const std::string& file)
{
    std::string text, line;
    for (std::ifstream in(file); std::getline(in, line);)
        text += line + "\n";
    return text;
}
} // namespace

// With three players, what a member sends is what it may send: the host's hero walking over the level's
// tutorial zone is the host's to judge (the joiners' copies of the zone feel its replica and keep that to
// themselves, where they once asked the host to fire the host-only tutorial trigger), and a joiner's jackpod
// purchase reaches the third program through the host, so nobody warns of a host-only message.
TEST(CoopWorldPrograms, WithThreePlayersTheHostsTutorialZoneAndAJoinersPurchaseRaiseNoHostOnlyWarning)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "coopnews", deadline, failure)) << failure;
    tLanPair& pair = two.m_Pair;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    const std::string thirdErrors = pair.m_strJoinerErrors + ".3333";
    tProcess third =
        StartLanMember(pair, "3333", {"KELVARAN_LAN_COMMANDS=1", "KELVARAN_MISSION=1"}, true, thirdErrors);
    tProgramReaper reaper{{&third}};
    ASSERT_GT(third.m_iPid, 0);
    const long thirdHero = NumberSaid(third, "LAN play: this player's hero is actor ", deadline);
    ASSERT_GT(thirdHero, 0) << third.m_strOutput;
    for (tProcess* side : {&host, &joiner})
        ASSERT_TRUE(WaitForOutput(*side, "LAN play: replica " + std::to_string(thirdHero) + " of 3333 at (",
                                  deadline))
            << side->m_strOutput;
    for (tProcess* side : {&host, &joiner, &third})
        SendLine(*side, "hero guarded");

    // The joiner buys from the host's dispenser, which stands by the start.
    const size_t spawnedFrom = host.m_strOutput.size();
    SendLine(host, "spawn pickup_dispenser");
    const long dispenser =
        NumberSaid(host, "LAN play: spawned pickup_dispenser as actor ", deadline, spawnedFrom);
    ASSERT_GT(dispenser, 0) << host.m_strOutput;
    ASSERT_TRUE(
        WaitForOutput(joiner, "LAN play: replica " + std::to_string(dispenser) + " of 1111 at (", deadline))
        << joiner.m_strOutput;
    const size_t from = joiner.m_strOutput.size();
    bool paid = false;
    // A bid in the dispenser's first moments may go unheard.
    for (int attempt = 0; attempt < 5 && !paid; ++attempt)
    {
        SendLine(joiner, "bid " + std::to_string(dispenser) + " " + std::to_string(two.m_lJoinerHero));
        paid = WaitForOutputInFrames(joiner, "LAN play: gold ", 300, deadline, from);
    }
    ASSERT_TRUE(paid) << joiner.m_strOutput;

    // The host's hero walks left from the start, over the tutorial zone, and on past it.
    const std::vector<tReportedActor> hostWorld = WorldOf(host, deadline);
    const auto zone =
        std::find_if(hostWorld.begin(), hostWorld.end(),
                     [](const tReportedActor& actor) { return actor.m_strPrefab == "tutorial_zone"; });
    ASSERT_NE(zone, hostWorld.end()) << "the level has a tutorial zone";
    float hero[3] = {};
    ASSERT_TRUE(PlaceSaid(host, two.m_lHostHero, "actor", hero, deadline));
    ASSERT_GT(hero[0], zone->m_afAt[0]) << "the zone is left of the start";
    SendLine(host, "key A down");
    for (int look = 0; look < 60 && hero[0] > zone->m_afAt[0] - 400.0f; ++look)
        ASSERT_TRUE(WaitFrames(host, 10, deadline) &&
                    PlaceSaid(host, two.m_lHostHero, "actor", hero, deadline));
    SendLine(host, "key A up");
    EXPECT_LT(hero[0], zone->m_afAt[0] - 400.0f) << "the host's hero walked past the zone";
    // The joiners' replicas of it cross their zones a glide later.
    for (tProcess* side : {&joiner, &third})
    {
        float replica[3] = {};
        bool past = false;
        for (int look = 0; look < 60 && !past; ++look)
        {
            past = PlaceSaid(*side, two.m_lHostHero, "replica", replica, deadline) &&
                   replica[0] < zone->m_afAt[0] - 300.0f;
            if (!past && !WaitFrames(*side, 10, deadline))
                break;
        }
        EXPECT_TRUE(past) << side->m_strOutput;
    }

    // The news went to the host and from there to the third program while the heroes walked; the last
    // contacts with the zone have had their round.
    ASSERT_TRUE(WaitFrames(host, 30, deadline));

    const std::vector<int> codes = StopPrograms({&third, &joiner, &host}, deadline);
    for (int code : codes)
        EXPECT_EQ(code, 0);
    for (const std::string& errors : {pair.m_strHostErrors, pair.m_strJoinerErrors, thirdErrors})
    {
        const std::string text = CoopWorldErrorText(errors);
        EXPECT_EQ(text.find("only the host may"), std::string::npos) << errors << "\n" << text;
        EXPECT_EQ(UnexpectedErrorEntries(errors), std::vector<std::string>()) << errors;
    }
}

// Every program's HUD names the class on every player's panel: the joiner's own and the host's on the
// joiner, the joiner's on the host (a joiner started straight into the mission passed no lobby to tell its
// class, and the panels it did not play itself stayed without a name).
TEST(CoopWorldPrograms, EveryPlayersPanelNamesItsClassOnEveryProgram)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "coophud", deadline, failure)) << failure;
    const std::string both =
        "LAN play: hud panels 0='Gunner' shown, 1='Gunner' shown, 2='' hidden, 3='' hidden\n";
    for (tProcess* side : {&two.m_Pair.m_Host, &two.m_Pair.m_Joiner})
    {
        // Asked every ten frames, for as long as a class takes to reach the other program.
        std::string told;
        for (int asked = 0; told != both && asked < 100 && WaitFrames(*side, 10, deadline); ++asked)
        {
            const size_t from = side->m_strOutput.size();
            SendLine(*side, "hud");
            if (!WaitForOutput(*side, "LAN play: hud ", deadline, from))
                break;
            const size_t at = side->m_strOutput.find("LAN play: hud ", from);
            if (!WaitForOutput(*side, "\n", deadline, at))
                break;
            told = side->m_strOutput.substr(at, side->m_strOutput.find('\n', at) + 1 - at);
        }
        EXPECT_EQ(told, both) << (side == &two.m_Pair.m_Host ? "the host" : "the joiner");
    }
    ExpectCommandedPairStops(two.m_Pair.m_Host, two.m_Pair.m_Joiner, deadline);
}

// A joiner's primary shots land on the host's target dummy (a mob, the host's): the host tells every peer
// whose primary hit it was, and the joiner's own hero starts its manual-reload buff on the host's word (its
// replica of the dummy has no mob code to start it); the host's hero, whose slot hit nothing, gets none.
TEST(CoopWorldPrograms, AJoinersPrimaryHitOnTheHostsDummyIsToldBackAndBuffsOnlyTheJoinersHero)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "coophit", deadline, failure)) << failure;
    tProcess& host = two.m_Pair.m_Host;
    tProcess& joiner = two.m_Pair.m_Joiner;
    const size_t asked = host.m_strOutput.size();
    SendLine(host, "actor of target_dummy");
    const long dummy = NumberSaid(host, "LAN play: target_dummy is actor ", deadline, asked);
    ASSERT_GT(dummy, 0) << host.m_strOutput;
    ASSERT_TRUE(
        WaitForOutput(joiner, "LAN play: replica " + std::to_string(dummy) + " of 1111 at (", deadline))
        << joiner.m_strOutput;
    float heroAt[3] = {}, dummyAt[3] = {};
    ASSERT_TRUE(PlaceSaid(joiner, two.m_lJoinerHero, "actor", heroAt, deadline)) << joiner.m_strOutput;
    ASSERT_TRUE(PlaceSaid(joiner, dummy, "replica", dummyAt, deadline)) << joiner.m_strOutput;
    ASSERT_LT(heroAt[0], dummyAt[0]) << "the dummy stands to the right of the start, where the heroes aim";

    const std::string buffed = "LAN play: this player's hero's manual reload buff started\n";
    const size_t hostFrom = host.m_strOutput.size();
    const size_t joinerFrom = joiner.m_strOutput.size();
    ASSERT_EQ(joiner.m_strOutput.find(buffed), std::string::npos) << "no buff before a hit";
    // Held while a tutorial page may take the input; let go and pressed again until the word comes.
    size_t mark = 0;
    bool heard = false;
    for (int attempt = 0; attempt < 6 && !heard; ++attempt)
    {
        PutAwayTutorialPages(joiner, mark, deadline);
        SendLine(joiner, "button left down");
        heard = WaitForOutputInFrames(joiner, buffed, 300, deadline, joinerFrom);
        SendLine(joiner, "button left up");
    }
    EXPECT_TRUE(heard) << joiner.m_strOutput;
    // The host heard the same hits a round trip before the joiner heard back; some frames more for any
    // word of its own slot.
    ASSERT_TRUE(WaitFrames(host, 60, deadline));
    EXPECT_EQ(host.m_strOutput.find(buffed, hostFrom), std::string::npos) << host.m_strOutput;

    ExpectCommandedPairStops(host, joiner, deadline);
}
