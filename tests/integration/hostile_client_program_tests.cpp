// A hostile joiner in the mission: through its command input it fires triggers at the host's actors with
// forged fields (a pickup touched from afar and a hit no hero can deal among them), sends status records
// that lie about its hero, health and gold, builds an actor whose trigger reaches across the level, tells of
// a boss introduction and of broken props nowhere near, and floods the host with requests for the players.
// The host (or the honest joiner a broken prop is told to) refuses each, tells it once per peer and cause
// (naming the peer), and its records (a mob's health, each hero's gold and guard, each slot's hero) stay as
// they were; an honest hit from the joiner still lands and is credited to the joiner, and the gold an
// honest joiner's perk pays it back stands in the host's count. Two or three programs on loopback, bounded
// in time.
#include "ProgramProcesses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string HostileFileText(const std::string& file)
{
    std::ifstream in(file);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

size_t HostileCount(const std::string& text, const std::string& what, size_t from = 0)
{
    size_t count = 0;
    for (size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Waits until the standard error file of `writer` holds the text: a refusal is told within a few frames, so
// 600 of the writer's frames without it fail the wait.
bool HostileFileSays(const std::string& file, const std::string& text, tProcess& writer, tDeadline deadline)
{
    for (long waited = 0; waited <= 600; waited += 10)
    {
        if (HostileFileText(file).find(text) != std::string::npos)
            return true;
        if (!WaitFrames(writer, 10, deadline))
            break;
    }
    return HostileFileText(file).find(text) != std::string::npos;
}

// The rest of the line that starts with `prefix` at or after `from`, once it is whole; empty when none came.
std::string LineSaid(tProcess& side, const std::string& prefix, tDeadline deadline, size_t from)
{
    if (!WaitForOutput(side, prefix, deadline, from))
        return {};
    const size_t at = side.m_strOutput.find(prefix, from) + prefix.size();
    if (!WaitForOutput(side, "\n", deadline, at))
        return {};
    return side.m_strOutput.substr(at, side.m_strOutput.find('\n', at) - at);
}

// What the host's ledger says of the things a forgery must not change.
std::string HostLedger(tProcess& host, tDeadline deadline)
{
    const size_t from = host.m_strOutput.size();
    SendLine(host, "ledger");
    if (!WaitForOutput(host, "LAN play: ledger ", deadline, from) ||
        !WaitForOutput(host, " actors\n", deadline, from))
        return {};
    std::string ledger;
    const size_t end = host.m_strOutput.find(" actors\n", from);
    for (size_t at = host.m_strOutput.find("LAN play: ledger ", from); at < end;
         at = host.m_strOutput.find("LAN play: ledger ", at + 1))
    {
        const size_t lineEnd = host.m_strOutput.find('\n', at);
        const std::string line = host.m_strOutput.substr(at, lineEnd - at);
        // The actor count moves with the mob's loot and effects; the records are what must hold.
        if (line.find(" actors") == std::string::npos)
            ledger += line + "\n";
    }
    return ledger;
}
// The gold a ledger gives the slot; -1 when it names none.
long GoldOfSlot(const std::string& ledger, unsigned slot)
{
    const size_t line = ledger.find("LAN play: ledger slot " + std::to_string(slot) + " hero ");
    const size_t gold = line == std::string::npos ? line : ledger.find(" gold ", line);
    return gold == std::string::npos ? -1 : std::strtol(ledger.c_str() + gold + 6, nullptr, 10);
}

// Waits until the host's ledger names the joiner's hero for slot 1: its status comes once a second.
bool HostRecordsJoinersHero(tProcess& host, long hero, tDeadline deadline)
{
    const std::string own = "LAN play: ledger slot 1 hero " + std::to_string(hero) + " ";
    do
    {
        if (HostLedger(host, deadline).find(own) != std::string::npos)
            return true;
    } while (WaitFrames(host, 10, deadline));
    return false;
}
} // namespace

TEST(HostileClientPrograms, ForgedTriggersAtTheHostsActorsAreRefusedOncePerClassAndAnHonestHitStillLands)
{
    // Two whole engines under the sanitizers on a loaded machine: the deadline only bounds a hang.
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "hostiletriggers", deadline, failure)) << failure;
    tLanPair& pair = two.m_Pair;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    const std::string hostHero = std::to_string(two.m_lHostHero);
    for (tProcess* side : {&host, &joiner})
        SendLine(*side, "hero guarded");

    // A mob of the host's, away from both heroes, seen by the joiner.
    SendLine(host, "spawn mob_brawler");
    const long mobId = NumberSaid(host, "LAN play: spawned mob_brawler as actor ", deadline);
    ASSERT_GT(mobId, 0) << host.m_strOutput;
    const std::string mob = std::to_string(mobId);
    SendLine(host, "move " + mob + " 250 0 0");
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: replica " + mob + " of 1111 at (", deadline))
        << joiner.m_strOutput;

    // The joiner's honest hit lands on the host and is the joiner's (slot 1). A trigger fired in the
    // replica's first moments can go unheard: the hit is repeated until the host tells of it.
    const std::string took = "LAN play: actor " + mob + " took ";
    size_t from = host.m_strOutput.size();
    bool landed = false;
    for (int attempt = 0; attempt < 5 && !landed; ++attempt)
    {
        SendLine(joiner, "hit " + mob + " 5");
        landed = WaitForOutputInFrames(host, took, 600, deadline, from);
    }
    ASSERT_TRUE(landed) << host.m_strOutput;
    EXPECT_NE(LineSaid(host, took, deadline, from).find("(player 1,"), std::string::npos) << host.m_strOutput;
    ASSERT_TRUE(HostRecordsJoinersHero(host, two.m_lJoinerHero, deadline)) << host.m_strOutput;

    // A gold pickup of the host's, well away from both heroes, seen by the joiner: touched, it would give
    // every hero gold.
    float hostAt[3] = {}, joinerAt[3] = {};
    ASSERT_TRUE(PlaceSaid(host, two.m_lHostHero, "actor", hostAt, deadline)) << host.m_strOutput;
    ASSERT_TRUE(PlaceSaid(host, two.m_lJoinerHero, "replica", joinerAt, deadline)) << host.m_strOutput;
    SendLine(host, "spawn pickup_salvage");
    const long pickupId = NumberSaid(host, "LAN play: spawned pickup_salvage as actor ", deadline);
    ASSERT_GT(pickupId, 0) << host.m_strOutput;
    const std::string pickup = std::to_string(pickupId);
    float pickupAt[3] = {};
    ASSERT_TRUE(PlaceSaid(host, pickupId, "actor", pickupAt, deadline)) << host.m_strOutput;
    const float towards[3] = {(hostAt[0] + joinerAt[0]) * 0.5f, (hostAt[1] + joinerAt[1]) * 0.5f + 1500.0f,
                              (hostAt[2] + joinerAt[2]) * 0.5f};
    SendLine(host, "move " + pickup + " " + std::to_string(towards[0] - pickupAt[0]) + " " +
                       std::to_string(towards[1] - pickupAt[1]) + " " +
                       std::to_string(towards[2] - pickupAt[2]));
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: replica " + pickup + " of 1111 at (", deadline))
        << joiner.m_strOutput;
    const std::string before = HostLedger(host, deadline);
    ASSERT_NE(before.find("invulnerable 0"), std::string::npos) << before;

    // The joiner's hero coming into the far pickup: no gold for anyone. Forged at once: where the pickup
    // stands, nothing holds it up, and it falls out of the level in the game's time, which a loaded machine
    // runs through in fewer frames.
    const size_t contactFrom = joiner.m_strOutput.size();
    SendLine(joiner, "forge contact " + pickup);
    SendLine(joiner, "forge contact " + pickup);
    // The forgery leaves the joiner only while its copy of the pickup is there.
    EXPECT_EQ(WaitForAnyOutput(joiner,
                               {"LAN play: forged a contact at actor " + pickup + "\n",
                                "LAN play: no actor " + pickup + " to forge a contact at\n"},
                               deadline, contactFrom),
              0)
        << joiner.m_strOutput.substr(contactFrom);
    EXPECT_TRUE(HostileFileSays(pair.m_strHostErrors,
                                "Peer 2222 fired 'MXActorTrigger_TriggerShapeContact' on actor " + pickup +
                                    ", which is touched by an actor far outside its trigger: refused",
                                host, deadline))
        << HostileFileText(pair.m_strHostErrors);

    // Each forgery twice: the second must not be told again.
    struct tForgery
    {
        const char* m_szCommand; // "<actor>" stands for the target
        bool m_bAtMob;           // else at the host's hero
        const char* m_szWarning; // the one line the host writes, after "Peer 2222 fired "
    };
    const tForgery forgeries[] = {
        {"forge damage <actor> nan 1 0", true,
         "'GHActorTrigger_TakeDamage' on actor <actor>, which takes damage that is negative or not a finite "
         "number: refused"},
        {"forge damage <actor> -50 1 0", true, nullptr}, // the same cause: already told
        {"forge damage <actor> 5 1 1", true,
         "'GHActorTrigger_TakeDamage' on actor <actor>, which takes a forced kill, which only the host may "
         "order: "
         "refused"},
        // Far more than any weapon, charge, upgrade and perk of the data deal together in one hit.
        {"forge damage <actor> 1000000000 1 0", true,
         "'GHActorTrigger_TakeDamage' on actor <actor>, which takes more damage in one hit than the sender's "
         "hero can deal: refused"},
        {"forge invulnerable <actor>", false,
         "'GHActorTrigger_SetInvulnerable' on actor <actor>, which only the host may fire: refused"},
        {"forge victory <actor>", false,
         "'GHActorTrigger_StartVictory' on actor <actor>, which only the host may fire: refused"},
        {"forge gold <actor> 999", false,
         "'GHActorTrigger_GainSalvage' on actor <actor>, which only the host may fire: refused"},
        {"forge transaction <actor> 5", false,
         "'GHActorTrigger_ItemPickupTransaction' on actor <actor>, which only the host may fire: refused"},
    };
    const auto aimed = [&](std::string text, bool atMob)
    {
        const std::string target = atMob ? mob : hostHero;
        for (size_t at = text.find("<actor>"); at != std::string::npos; at = text.find("<actor>"))
            text.replace(at, 7, target);
        return text;
    };
    from = host.m_strOutput.size();
    for (const tForgery& forgery : forgeries)
    {
        SCOPED_TRACE(forgery.m_szCommand);
        const std::string command = aimed(forgery.m_szCommand, forgery.m_bAtMob);
        SendLine(joiner, command);
        SendLine(joiner, command);
        if (forgery.m_szWarning)
        {
            EXPECT_TRUE(HostileFileSays(pair.m_strHostErrors,
                                        "Peer 2222 fired " + aimed(forgery.m_szWarning, forgery.m_bAtMob),
                                        host, deadline))
                << HostileFileText(pair.m_strHostErrors);
        }
    }
    // A hit naming the host's player is the joiner's all the same; the triggers come in order, so once it
    // is told every forgery before it was judged.
    const size_t named = host.m_strOutput.size();
    SendLine(joiner, "forge damage " + mob + " 5 0 0");
    EXPECT_NE(LineSaid(host, took, deadline, named).find("(player 1,"), std::string::npos)
        << host.m_strOutput;

    // Only the two accepted hits were applied: nothing NaN, negative or forced reached the mob, which lives.
    EXPECT_EQ(HostileCount(host.m_strOutput, took, from), 1u) << host.m_strOutput;
    float place[3] = {};
    EXPECT_TRUE(PlaceSaid(host, mobId, "actor", place, deadline)) << host.m_strOutput;
    // The host's hero is neither guarded nor richer nor poorer, and no slot changed its hero.
    EXPECT_EQ(HostLedger(host, deadline), before);
    EXPECT_EQ(HostileCount(host.m_strOutput, "LAN play: gold ", from), 0u) << host.m_strOutput;
    // Told once per class and cause, whatever the number of forgeries.
    const std::string errors = HostileFileText(pair.m_strHostErrors);
    for (const tForgery& forgery : forgeries)
    {
        if (!forgery.m_szWarning)
            continue;
        const std::string told = "Peer 2222 fired " + aimed(forgery.m_szWarning, forgery.m_bAtMob);
        EXPECT_EQ(HostileCount(errors, told), 1u) << told << "\n" << errors;
    }
    EXPECT_EQ(HostileCount(errors, "Peer 2222 fired 'GHActorTrigger_TakeDamage'"), 3u) << errors;
    EXPECT_EQ(HostileCount(errors, "Peer 2222 fired 'MXActorTrigger_TriggerShapeContact'"), 1u) << errors;

    ExpectCommandedPairStops(host, joiner, deadline);
}

TEST(HostileClientPrograms, LyingStatusRecordsAndAFloodOfPlayerRequestsLeaveTheHostsRecordsAsTheyWere)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "hostileclaims", deadline, failure)) << failure;
    tLanPair& pair = two.m_Pair;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    const std::string joinerHero = std::to_string(two.m_lJoinerHero);
    // The joiner's status reaches the host once a second: its slot names its own hero before the forgeries.
    const std::string own = "LAN play: ledger slot 1 hero " + joinerHero + " ";
    ASSERT_TRUE(HostRecordsJoinersHero(host, two.m_lJoinerHero, deadline)) << host.m_strOutput;
    const std::string before = HostLedger(host, deadline);
    // The host counts the joiner's gold from what the joiner starts with, not from nothing.
    const long gold = GoldOfSlot(before, 1);
    EXPECT_GT(gold, 0) << before;
    EXPECT_EQ(gold, GoldOfSlot(HostLedger(joiner, deadline), 1)) << before;

    // A status of the joiner's own hero claiming gold it was never given: held to the host's count.
    SendLine(joiner, "forge status " + joinerHero + " 999999 100");
    EXPECT_TRUE(HostileFileSays(pair.m_strHostErrors,
                                "Peer 2222 claimed 999999 gold for slot 1, more than the " +
                                    std::to_string(gold) + " the host counts: held to the count",
                                host, deadline))
        << HostileFileText(pair.m_strHostErrors);
    EXPECT_EQ(GoldOfSlot(HostLedger(host, deadline), 1), gold);

    // The status claims the host's hero, then a health past any number; either is one kind of lie, told
    // once.
    struct tClaim
    {
        std::string m_strCommand;
        const char* m_szWarning;
    };
    const tClaim claims[] = {
        {"forge status " + std::to_string(two.m_lHostHero) + " 999999 100",
         "Peer 2222 sent a status for slot 1 with a hero the peer did not make"},
        {"forge status " + joinerHero + " 999999 nan",
         "Peer 2222 sent a status for slot 1 with a health that is not finite or above its maximum"},
        {"forge status " + joinerHero + " 999999 inf", nullptr}, // the same cause
        // Finite, within the maximum it claims, but no hero of the data has that much.
        {"forge status " + joinerHero + " 999999 1000000",
         "Peer 2222 sent a status for slot 1 with a maximum health above the most its hero can have"},
    };
    for (const tClaim& claim : claims)
    {
        SCOPED_TRACE(claim.m_strCommand);
        SendLine(joiner, claim.m_strCommand);
        if (claim.m_szWarning)
        {
            EXPECT_TRUE(HostileFileSays(pair.m_strHostErrors, claim.m_szWarning, host, deadline))
                << HostileFileText(pair.m_strHostErrors);
        }
    }

    // Two hundred requests for the players at once: answered once, and told once.
    SendLine(joiner, "forge players 200");
    EXPECT_TRUE(HostileFileSays(
        pair.m_strHostErrors,
        "Peer 2222 asks for the players more than once a second: answered once a second", host, deadline))
        << HostileFileText(pair.m_strHostErrors);
    // The joiner's honest status, a second later, comes after every forgery: the ledger still names its
    // hero, and the host's own slot is untouched.
    const std::string after = HostLedger(host, deadline);
    EXPECT_NE(after.find(own), std::string::npos) << after;
    EXPECT_EQ(after.substr(0, after.find("LAN play: ledger slot 1")),
              before.substr(0, before.find("LAN play: ledger slot 1")));
    EXPECT_EQ(after.find("999999"), std::string::npos) << after;
    EXPECT_EQ(after.find("nan"), std::string::npos) << after;
    EXPECT_EQ(after.find("inf"), std::string::npos) << after;
    EXPECT_EQ(after.find("health 1000000"), std::string::npos) << after;
    const std::string errors = HostileFileText(pair.m_strHostErrors);
    for (const tClaim& claim : claims)
    {
        if (claim.m_szWarning)
        {
            EXPECT_EQ(HostileCount(errors, claim.m_szWarning), 1u) << claim.m_szWarning << "\n" << errors;
        }
    }
    EXPECT_EQ(HostileCount(errors, "Peer 2222 sent a status for slot 1"), 3u) << errors;
    EXPECT_EQ(HostileCount(errors, "Peer 2222 asks for the players"), 1u) << errors;
    EXPECT_EQ(GoldOfSlot(after, 1), gold) << after;
    EXPECT_EQ(HostileCount(errors, "Peer 2222 claimed "), 1u) << errors;

    // Three tellings of the joiner's hero at the boss, none walked: the host sees that hero nowhere near
    // the zone, plays no introduction, and tells of it once. The boss's mobs would wake with one: both
    // heroes are guarded.
    for (tProcess* side : {&host, &joiner})
        SendLine(*side, "hero guarded");
    const size_t introFrom = host.m_strOutput.size();
    SendLine(joiner, "forge intro 3");
    EXPECT_TRUE(
        HostileFileSays(pair.m_strHostErrors, "Peer 2222 told of the boss introduction '", host, deadline))
        << HostileFileText(pair.m_strHostErrors);
    EXPECT_NE(HostileFileText(pair.m_strHostErrors).find("' with its hero away from the zone: ignored"),
              std::string::npos)
        << HostileFileText(pair.m_strHostErrors);
    HostLedger(host, deadline); // a frame after the repeats
    EXPECT_EQ(HostileCount(host.m_strOutput, "LAN play: state GHGameStateInterface_BossIntro", introFrom), 0u)
        << host.m_strOutput;
    EXPECT_EQ(HostileCount(HostileFileText(pair.m_strHostErrors), "Peer 2222 told of the boss introduction"),
              1u);

    ExpectCommandedPairStops(host, joiner, deadline);
}

// The joiner plays the Sawyer, whose cooldown ability the host throws for it: one request makes one saw,
// twenty at once still one, and one far from the joiner's hero none. Two thousand enemy health bars from a
// client, which only the host's spawners show, make none; a flood of shots makes a second's worth.
TEST(HostileClientPrograms, ABuzzsawFloodAndForgedHealthBarsMakeNoMoreThanTheRulesAllowOnTheHost)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "hostilesaws", deadline, failure)) << failure;
    tLanPair& pair = two.m_Pair;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    ASSERT_TRUE(HostRecordsJoinersHero(host, two.m_lJoinerHero, deadline)) << host.m_strOutput;
    for (tProcess* side : {&host, &joiner})
        SendLine(*side, "hero guarded");
    const auto counted = [&](const std::string& prefab) -> long
    {
        const size_t from = host.m_strOutput.size();
        SendLine(host, "count " + prefab);
        const std::string said = " actors of " + prefab + "\n";
        if (!WaitForOutput(host, said, deadline, from))
            return -1;
        const size_t line = host.m_strOutput.rfind("LAN play: ", host.m_strOutput.find(said, from));
        return std::strtol(host.m_strOutput.c_str() + line + 10, nullptr, 10);
    };
    const auto saws = [&] { return counted("buzzsaw"); };

    // The honest throw: the class first, then the request, in order on one channel.
    SendLine(joiner, "forge class heroclass_Sawyer_template");
    SendLine(joiner, "forge buzzsaw 1 0");
    long thrown = 0;
    // Thrown within 600 of the host's frames.
    for (int look = 0; (thrown = saws()) < 1 && look < 40; ++look)
        if (!WaitFrames(host, 15, deadline))
            break;
    ASSERT_EQ(thrown, 1) << host.m_strOutput << HostileFileText(pair.m_strHostErrors);

    SendLine(joiner, "forge buzzsaw 20 0");
    EXPECT_TRUE(HostileFileSays(
        pair.m_strHostErrors,
        "Peer 2222 asked for slot 1's buzzsaw before its last one ran its time: ignored", host, deadline))
        << HostileFileText(pair.m_strHostErrors);
    EXPECT_LE(saws(), 1) << host.m_strOutput;
    SendLine(joiner, "forge buzzsaw 1 5000");
    EXPECT_TRUE(HostileFileSays(pair.m_strHostErrors,
                                "Peer 2222 asked for slot 1's buzzsaw away from its hero: ignored", host,
                                deadline))
        << HostileFileText(pair.m_strHostErrors);
    EXPECT_LE(saws(), 1) << host.m_strOutput;

    SendLine(joiner, "forge bars 2000");
    EXPECT_TRUE(HostileFileSays(pair.m_strHostErrors,
                                "Peer 2222 sent an enemy health bar, which only the host shows: ignored",
                                host, deadline))
        << HostileFileText(pair.m_strHostErrors);
    // The level's own spawners may show a bar or two of the host's meanwhile; none of the joiner's is shown.
    const std::string ledger = HostLedger(host, deadline);
    const size_t bars = ledger.rfind(" health bars");
    ASSERT_NE(bars, std::string::npos) << ledger;
    EXPECT_LT(std::strtol(ledger.c_str() + ledger.rfind(' ', bars - 1) + 1, nullptr, 10), 10) << ledger;

    // Two hundred full batches of the joiner's bullets at once, 3,200 shots: the host makes one second's
    // worth at most, and says so once.
    SendLine(joiner, "forge shots 200");
    EXPECT_TRUE(HostileFileSays(pair.m_strHostErrors,
                                "Peer 2222 fired shots faster than any weapon does: dropped", host, deadline))
        << HostileFileText(pair.m_strHostErrors);
    EXPECT_LE(counted("projectile_hero"), 240) << host.m_strOutput;

    const std::string errors = HostileFileText(pair.m_strHostErrors);
    for (const char* told : {"buzzsaw before its last one", "sent an enemy health bar", "fired shots faster"})
        EXPECT_EQ(HostileCount(errors, told), 1u) << told << "\n" << errors;

    ExpectCommandedPairStops(host, joiner, deadline);
}

// Three programs: a hostile joiner tells the others twenty times of a prop it broke where none of its props
// stands. The honest joiner, which hears it straight from the hostile one, makes no piece of it and tells
// of it once, naming the peer.
TEST(HostileClientPrograms, BrokenPropsWhereTheSenderHasNoPropMakeNoPiecesOnAnotherJoiner)
{
    const auto deadline = ProgramDeadline();
    tLanPair pair;
    std::string failure;
    ASSERT_TRUE(StartLanPair(pair, "hostiledebris", {"KELVARAN_LAN_COMMANDS=1"}, {"KELVARAN_LAN_COMMANDS=1"},
                             true, deadline, failure))
        << failure;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    ASSERT_TRUE(WaitForOutput(joiner, " of 1111 at (", deadline)) << joiner.m_strOutput;
    const std::string thirdErrors = pair.m_strJoinerErrors + ".3333";
    tProcess third = StartLanMember(pair, "3333", {"KELVARAN_LAN_COMMANDS=1"}, true, thirdErrors);
    tProgramReaper reaper{{&third}};
    ASSERT_GT(third.m_iPid, 0);
    ASSERT_TRUE(WaitForOutput(third, " of 1111 at (", deadline)) << third.m_strOutput;
    // The third hears the hostile joiner, which has no actor of its own in the lobby.
    ASSERT_TRUE(WaitForOutput(third, "LAN play: heartbeat from 2222", deadline)) << third.m_strOutput;
    const auto pieces = [&]() -> long
    {
        const size_t from = third.m_strOutput.size();
        SendLine(third, "count debris_piece");
        const std::string said = " actors of debris_piece\n";
        if (!WaitForOutput(third, said, deadline, from))
            return -1;
        const size_t line = third.m_strOutput.rfind("LAN play: ", third.m_strOutput.find(said, from));
        return std::strtol(third.m_strOutput.c_str() + line + 10, nullptr, 10);
    };
    ASSERT_EQ(pieces(), 0);

    SendLine(joiner, "forge debris crate_broken 20");
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: forged 20 broken props", deadline)) << joiner.m_strOutput;
    EXPECT_TRUE(HostileFileSays(
        thirdErrors, "Peer 2222 told of a broken prop where none of its props stands unbroken: ignored",
        third, deadline))
        << HostileFileText(thirdErrors);
    EXPECT_EQ(pieces(), 0) << third.m_strOutput;
    EXPECT_EQ(HostileCount(HostileFileText(thirdErrors), "Peer 2222 told of a broken prop"), 1u)
        << HostileFileText(thirdErrors);

    for (tProcess* side : {&third, &joiner, &host})
        EXPECT_EQ(StopProgram(*side, deadline), 0) << side->m_strOutput;
}

// The joiner builds an actor and tells the others its trigger reaches a billion units: the host builds the
// replica with a trigger no larger than the largest of the data's actors, and tells of it once, naming the
// peer, however many such actors come. The joiner's honest actor of the same prefab keeps its own size.
TEST(HostileClientPrograms, AReplicasTriggerIsNoLargerThanTheLargestOfTheDatasActors)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "hostileradius", deadline, failure)) << failure;
    tLanPair& pair = two.m_Pair;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    const auto radiusOnHost = [&](long id)
    { return LineSaid(host, "LAN play: replica " + std::to_string(id) + " trigger radius ", deadline, 0); };

    SendLine(joiner, "spawn trigger_zone");
    const long honest = NumberSaid(joiner, "LAN play: spawned trigger_zone as actor ", deadline);
    ASSERT_GT(honest, 0) << joiner.m_strOutput;
    const std::string honestRadius = radiusOnHost(honest);
    ASSERT_FALSE(honestRadius.empty()) << host.m_strOutput;

    const std::string told = "Peer 2222 built actor ";
    for (int forged = 0; forged < 2; ++forged)
    {
        const size_t from = joiner.m_strOutput.size();
        SendLine(joiner, "forge trigger trigger_zone 1e9");
        const long id = NumberSaid(joiner, "LAN play: forged actor ", deadline, from);
        ASSERT_GT(id, 0) << joiner.m_strOutput;
        const std::string radius = radiusOnHost(id);
        ASSERT_FALSE(radius.empty()) << host.m_strOutput << joiner.m_strOutput;
        EXPECT_LT(std::strtod(radius.c_str(), nullptr), 1.0e9) << radius;
        if (forged == 0)
        {
            ASSERT_TRUE(HostileFileSays(pair.m_strHostErrors, told + std::to_string(id), host, deadline))
                << HostileFileText(pair.m_strHostErrors);
            // The size it was held to is the data's largest radius.
            const std::string errors = HostileFileText(pair.m_strHostErrors);
            const size_t at = errors.find("(radius ", errors.find(told + std::to_string(id)));
            ASSERT_NE(at, std::string::npos) << errors;
            EXPECT_EQ(std::strtod(errors.c_str() + at + 8, nullptr), std::strtod(radius.c_str(), nullptr))
                << errors;
        }
    }
    EXPECT_EQ(radiusOnHost(honest), honestRadius);
    EXPECT_EQ(HostileCount(HostileFileText(pair.m_strHostErrors), told), 1u)
        << HostileFileText(pair.m_strHostErrors);

    ExpectCommandedPairStops(host, joiner, deadline);
}

// The joiner holds the perk that pays gold back for every 100 spent and buys at ten of the host's
// dispensers: the gold its perk pays it, on its own machine, stands in the host's count of its gold, and no
// claim of it is held or warned of.
TEST(HostileClientPrograms, TheGoldAnHonestJoinersPerkPaysBackStandsInTheHostsCount)
{
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "perkgold", deadline, failure)) << failure;
    tLanPair& pair = two.m_Pair;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    ASSERT_TRUE(HostRecordsJoinersHero(host, two.m_lJoinerHero, deadline)) << host.m_strOutput;
    for (tProcess* side : {&host, &joiner})
        SendLine(*side, "hero guarded");
    SendLine(joiner, "perk sample_cashback");
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: took perk sample_cashback\n", deadline)) << joiner.m_strOutput;
    const long start = GoldOfSlot(HostLedger(joiner, deadline), 1);
    ASSERT_GE(start, 100) << joiner.m_strOutput;

    // Ten purchases of 10 (a dispenser sells once): the tenth reaches the perk's step.
    long gold = start;
    for (int purchase = 0; purchase < 10; ++purchase)
    {
        SCOPED_TRACE(purchase);
        const size_t spawnedFrom = host.m_strOutput.size();
        SendLine(host, "spawn pickup_dispenser");
        const long dispenser =
            NumberSaid(host, "LAN play: spawned pickup_dispenser as actor ", deadline, spawnedFrom);
        ASSERT_GT(dispenser, 0) << host.m_strOutput;
        ASSERT_TRUE(
            WaitForOutput(joiner, "LAN play: replica " + std::to_string(dispenser) + " of 1111 at (", deadline))
            << joiner.m_strOutput;
        const std::string bid = "bid " + std::to_string(dispenser) + " " + std::to_string(two.m_lJoinerHero);
        const size_t from = joiner.m_strOutput.size();
        bool paid = false;
        // A bid in the dispenser's first moments may go unheard.
        for (int attempt = 0; attempt < 5 && !paid; ++attempt)
        {
            SendLine(joiner, bid);
            paid = WaitForOutputInFrames(joiner, "LAN play: gold ", 300, deadline, from);
        }
        ASSERT_TRUE(paid) << joiner.m_strOutput;
        gold = NumberSaid(joiner, "LAN play: gold ", deadline, from);
    }
    const std::string last = "LAN play: gold ";
    // The perk's gold may come a line after the tenth payment.
    ASSERT_TRUE(WaitFrames(joiner, 30, deadline)) << joiner.m_strOutput;
    gold = std::strtol(joiner.m_strOutput.c_str() + joiner.m_strOutput.rfind(last) + last.size(), nullptr, 10);
    ASSERT_GT(gold, start - 100) << "the perk paid back\n" << joiner.m_strOutput;

    // The joiner's status comes once a second: the host's count takes it whole.
    bool counted = false;
    do
        counted = GoldOfSlot(HostLedger(host, deadline), 1) == gold;
    while (!counted && WaitFrames(host, 10, deadline));
    EXPECT_TRUE(counted) << host.m_strOutput;
    EXPECT_EQ(HostileCount(HostileFileText(pair.m_strHostErrors), "Peer 2222 claimed "), 0u)
        << HostileFileText(pair.m_strHostErrors);

    ExpectCommandedPairStops(host, joiner, deadline);
}
