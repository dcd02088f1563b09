// Loot in the booted sample's mission: the chest spot right of the start holds a chest; the hero walks
// onto it with held keys, holds Interact, pays its price in gold and the chest drops its loot.
// Between two programs on loopback in the mission: what a mob killed on the host drops reaches both; a boss
// killed on the host drops one pickup for each player, seen by both, fires the kill's perks on the host
// only and then leaves both worlds; and the joiner's bid for the host's chest is served once while a bid
// the joiner forges for the host's hero is refused on the host and changes nothing.
#include "MissionPlay.h"
#include "ProgramProcesses.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ScopedEnv.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/interactable/GHActorCode_BonusPickup.h"
#include "actorcode/interactable/GHActorCode_ItemPickup.h"
#include "actorcomponents/GHMissionComponents.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHEquipmentVariant.h"
#include "session/GHGameSession.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr float kLootFrameStep = 1.0f / 30.0f;

std::vector<MXActorEntry*> ActorsOfPrefab(const char* name)
{
    std::vector<MXActorEntry*> found;
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    for (MXActorEntry* actor : world->GetAllActors())
        if (actor->m_pPrefab && actor->m_pPrefab->m_strName == name && !actor->m_bDestructionQueued)
            found.push_back(actor);
    return found;
}
} // namespace

TEST(LootInTheMission, TheHeroWalksOntoTheChestHoldsInteractAndPaysForItsLoot)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    auto engine = std::make_unique<tSampleSessionEngine>();
    MXFramework* framework = engine->m_Engine.m_pFramework;
    GHGameStateGame_PlayMission* play = EnterMission(*engine, kLootFrameStep);
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->IsLevelEntryFinished());
    GHGameSession* session = engine->Session();
    MXActorEntry* heroActor = session->GetPlayer(-1, false);
    ASSERT_NE(heroActor, nullptr);
    auto* hero = heroActor->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(hero, nullptr);

    // The spots rolled as the level was built: a chest right of the start, small pickups left of it.
    std::vector<MXActorEntry*> chests = ActorsOfPrefab("pickup_chest");
    ASSERT_EQ(chests.size(), 1u);
    MXActorEntry* chest = chests.front();
    EXPECT_GT(chest->m_vPosition.x, heroActor->m_vPosition.x);
    EXPECT_EQ(ActorsOfPrefab("pickup_dispenser").size(), 1u);
    size_t smallPickups = 0;
    for (const char* name : {"pickup_health", "pickup_salvage", "pickup_ammo"})
        smallPickups += ActorsOfPrefab(name).size();
    EXPECT_GE(smallPickups, 1u) << "the loot spot rolled";

    GHPlayerRunData* run = session->GetPlayerData()->m_ppRunData[0];
    run->m_iGold = 20;
    tRuntimeMissionStat& stat = session->GetPlayerData()->m_pUnlockables->GetCurrentMissionStat();
    const uint32_t spentBefore = stat.m_ulGoldSpent;

    // Walk right until the chest offers itself.
    FocusProgramWindow();
    PushKey(SDL_SCANCODE_D, true);
    for (int frame = 0; frame < 150 && hero->m_usPickupNetworkId != chest->m_usNetworkId; ++frame)
        framework->RunFrame();
    PushKey(SDL_SCANCODE_D, false);
    ASSERT_EQ(hero->m_usPickupNetworkId, chest->m_usNetworkId) << "the hero touched the chest";
    for (int frame = 0; frame < 3; ++frame)
        framework->RunFrame();

    // Interact bids; the chest takes 5 gold and goes, leaving what its table drops.
    const size_t before = ActorsOfPrefab("pickup_health").size() + ActorsOfPrefab("pickup_ammo").size();
    PushKey(SDL_SCANCODE_R, true);
    for (int frame = 0; frame < 30 && !ActorsOfPrefab("pickup_chest").empty(); ++frame)
        framework->RunFrame();
    PushKey(SDL_SCANCODE_R, false);
    for (int frame = 0; frame < 3; ++frame)
        framework->RunFrame();
    EXPECT_TRUE(ActorsOfPrefab("pickup_chest").empty()) << "bought and gone";
    EXPECT_EQ(run->m_iGold, 15u);
    EXPECT_EQ(stat.m_ulGoldSpent - spentBefore, 5u);
    EXPECT_EQ(hero->m_usPickupNetworkId, 0) << "the contact ended with the purchase";
    EXPECT_EQ(ActorsOfPrefab("pickup_health").size() + ActorsOfPrefab("pickup_ammo").size(), before + 1)
        << "the chest's loot";
    MXTime::GetTimeData()->m_fFixedDelta = 0.0f;
}

TEST(LootInTheMission, TheHeroBuysTheWeaponOnItsSpotAndBuyingAnotherDropsTheFirstWithItsHealth)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    auto engine = std::make_unique<tSampleSessionEngine>();
    // The mission's mobs may reach the start and hit the hero: this test is about buying, not surviving.
    tMissionAtHand at;
    ASSERT_TRUE(EnterMissionWithHero(*engine, kLootFrameStep, at, eHeroHits::Ignored));
    MXFramework* framework = at.m_pFramework;
    GHGameSession* session = at.m_pSession;
    MXActorEntry* heroActor = at.m_pHero;
    auto* hero = heroActor->GetActorCode<GHActorCode_Hero>();
    GHPlayerRunData* run = session->GetPlayerData()->m_ppRunData[0];
    EXPECT_FALSE(hero->HasSecondaryWeapon()) << "a run starts without a working secondary weapon";

    // The weapon spot left of the start: the hero walks there from where the level put it, as a player
    // would, over the dispenser, the loot spot, the tutorial and the quest item, and holds Interact on the
    // spot. Each pickup on the way is offered and left before the next.
    std::vector<MXActorEntry*> weapons = ActorsOfPrefab("pickup_weapon");
    ASSERT_EQ(weapons.size(), 1u);
    MXActorEntry* weapon = weapons.front();
    EXPECT_LT(weapon->m_vPosition.x, heroActor->m_vPosition.x);
    FocusProgramWindow();
    PushKey(SDL_SCANCODE_A, true);
    std::string offers;
    for (int frame = 0; frame < 300 && hero->m_usPickupNetworkId != weapon->m_usNetworkId; ++frame)
    {
        const uint16_t before = hero->m_usPickupNetworkId;
        framework->RunFrame();
        if (hero->m_usPickupNetworkId != before)
            offers += " " + std::to_string(hero->m_usPickupNetworkId) + " at x " +
                      std::to_string(static_cast<int>(heroActor->m_vPosition.x)) + ";";
    }
    PushKey(SDL_SCANCODE_A, false);
    ASSERT_EQ(hero->m_usPickupNetworkId, weapon->m_usNetworkId)
        << "the hero reached the weapon (" << weapon->m_usNetworkId << " at " << weapon->m_vPosition.x << ", "
        << weapon->m_vPosition.y << ", " << weapon->m_vPosition.z << "); it stands at x "
        << heroActor->m_vPosition.x << " and was offered (pickup id at x):" << offers;
    // What lay on the way (salvage) may have paid the hero: the price is counted from here.
    run->m_iGold = 100;
    auto buy = [&]
    {
        PushKey(SDL_SCANCODE_R, true);
        for (int frame = 0; frame < 10; ++frame)
            framework->RunFrame();
        PushKey(SDL_SCANCODE_R, false);
        for (int frame = 0; frame < 3; ++frame)
            framework->RunFrame();
    };
    buy();
    EXPECT_EQ(run->m_iGold, 90u);
    ASSERT_TRUE(hero->HasSecondaryWeapon());
    ASSERT_NE(run->m_pSecondaryWeapon->m_pFrame->m_ppCategory, nullptr);
    EXPECT_EQ(run->m_pSecondaryWeapon->m_pFrame->m_ppCategory->m_strName, "sample_cannon_category");
    EXPECT_TRUE(ActorsOfPrefab("pickup_weapon").empty()) << "bought and gone, nothing dropped";

    // Worn down, the weapon is traded for another that comes down on the hero: the old one lies there.
    run->m_fSecondWeaponHealth = 25.0f;
    const float maximum = run->m_fSecondWeaponHealthMax;
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    MXProjectData_Core_Raw_MXObjectTransform above;
    above.m_LocalTransform->m_vPosition = heroActor->m_vPosition + MXVector3(0.0f, 0.0f, 100.0f);
    above.UpdateTransforms();
    MXActorEntry* another =
        world->CreateActor(MXProjectData_Core_Raw_ActorPrefab::FindByName("pickup_weapon"), &above, nullptr,
                           true, nullptr, false);
    ASSERT_NE(another, nullptr);
    for (int frame = 0; frame < 60 && hero->m_usPickupNetworkId != another->m_usNetworkId; ++frame)
        framework->RunFrame();
    ASSERT_EQ(hero->m_usPickupNetworkId, another->m_usNetworkId);
    // A new pickup takes bids only after its first half second.
    for (int frame = 0; frame < 20; ++frame)
        framework->RunFrame();
    buy();
    EXPECT_EQ(run->m_iGold, 80u);
    const std::vector<MXActorEntry*> dropped = ActorsOfPrefab("pickup_weapon");
    ASSERT_EQ(dropped.size(), 1u) << "the old weapon";
    EXPECT_NE(dropped.front(), another);
    EXPECT_NEAR(dropped.front()->m_vPosition.x, heroActor->m_vPosition.x, 100.0f) << "at the hero's feet";
    const auto* old = dropped.front()->GetActorCode<GHActorCode_ItemPickup>();
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->m_pCategory, run->m_pSecondaryWeapon->m_pFrame->m_ppCategory);
    EXPECT_EQ(old->m_fHealth, 25.0f);
    EXPECT_EQ(old->m_fHealthMax, maximum);
    EXPECT_EQ(run->m_fSecondWeaponHealth, run->m_fSecondWeaponHealthMax) << "the new one is whole";
    MXTime::GetTimeData()->m_fFixedDelta = 0.0f;
}

// The dispenser behind the start and the arena's caged prisoners are bought by a bid that finds them by
// their network ids: each has one of its own. A hero set down at the dispenser pays it 10 gold, and it stays
// and drops its loot a second later; at a prisoner a normal key frees it at once for its loot.
TEST(LootInTheMission, AHeroAtTheDispenserBuysFromItAndAKeyFreesAPrisoner)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    auto engine = std::make_unique<tSampleSessionEngine>();
    tMissionAtHand at;
    ASSERT_TRUE(EnterMissionWithHero(*engine, kLootFrameStep, at, eHeroHits::Ignored));
    MXFramework* framework = at.m_pFramework;
    GHGameSession* session = at.m_pSession;
    MXActorEntry* heroActor = at.m_pHero;
    auto* hero = heroActor->GetActorCode<GHActorCode_Hero>();
    GHPlayerRunData* run = session->GetPlayerData()->m_ppRunData[0];

    const std::vector<MXActorEntry*> dispensers = ActorsOfPrefab("pickup_dispenser");
    ASSERT_EQ(dispensers.size(), 1u);
    MXActorEntry* dispenser = dispensers.front();
    const std::vector<MXActorEntry*> prisoners = ActorsOfPrefab("pickup_prisoner");
    ASSERT_FALSE(prisoners.empty()) << "the mission holds an arena";
    std::vector<uint16_t> ids;
    for (MXActorEntry* actor : ActorsOfPrefab("pickup_dispenser"))
        ids.push_back(actor->m_usNetworkId);
    for (MXActorEntry* actor : prisoners)
        ids.push_back(actor->m_usNetworkId);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "no two share an id";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), MXActorEntry::kNoNetworkId), 0);

    auto loot = [] { return ActorsOfPrefab("pickup_health").size() + ActorsOfPrefab("pickup_ammo").size(); };
    auto frames = [framework](int count)
    {
        for (int frame = 0; frame < count; ++frame)
            framework->RunFrame();
    };
    // Set down at the pickup's foot; true once the hero is in contact with it.
    auto standAt = [&](MXActorEntry* pickup)
    {
        GHGameSession::PlaceHeroAt(heroActor, pickup->m_vPosition);
        for (int frame = 0; frame < 30 && hero->m_usPickupNetworkId != pickup->m_usNetworkId; ++frame)
            framework->RunFrame();
        return hero->m_usPickupNetworkId == pickup->m_usNetworkId;
    };
    auto holdInteract = [&]
    {
        FocusProgramWindow();
        PushKey(SDL_SCANCODE_R, true);
        frames(10);
        PushKey(SDL_SCANCODE_R, false);
        frames(3);
    };

    ASSERT_TRUE(standAt(dispenser)) << "the hero touched the dispenser";
    auto* hud = dynamic_cast<GHInterfaceCode_HUD*>(session->GetHUD());
    ASSERT_NE(hud, nullptr);
    auto* marker = dispenser->GetComponent<GHActorComponent_ShowOnMinimap>();
    ASSERT_NE(marker, nullptr) << "the dispenser is on the minimap";
    auto held = [hud, marker]
    {
        const auto& owners = hud->GetMinimapObjectOwners();
        return std::find(owners.begin(), owners.end(), marker) != owners.end();
    };
    for (int frame = 0; frame < 30 && !marker->IsOnMinimap(); ++frame)
        framework->RunFrame();
    ASSERT_TRUE(marker->IsOnMinimap()) << "in view beside the hero";
    EXPECT_TRUE(held());
    run->m_iGold = 20;
    const size_t beforeDispenser = loot();
    holdInteract();
    EXPECT_EQ(run->m_iGold, 10u);
    EXPECT_EQ(hero->m_usPickupNetworkId, 0) << "the contact ended with the purchase";
    EXPECT_EQ(ActorsOfPrefab("pickup_dispenser").size(), 1u) << "it opens and stays";
    frames(45);
    EXPECT_FALSE(marker->IsOnMinimap()) << "used up, it left the minimap and stays off while in view";
    EXPECT_FALSE(held());
    EXPECT_EQ(loot(), beforeDispenser + 1) << "the dispenser's loot, after its timer";

    MXActorEntry* prisoner = prisoners.front();
    ASSERT_TRUE(standAt(prisoner)) << "the hero touched the prisoner";
    GHCoopSession& coop = session->GetCoopSession();
    coop.AddTreasureKeys(1, 1 - coop.GetTreasureKeys(1));
    const size_t beforePrisoner = loot();
    holdInteract();
    EXPECT_EQ(coop.GetTreasureKeys(1), 0) << "the key paid";
    EXPECT_EQ(hero->m_usPickupNetworkId, 0);
    EXPECT_EQ(loot(), beforePrisoner + 1) << "the prisoner's loot";
    MXTime::GetTimeData()->m_fFixedDelta = 0.0f;
}

namespace
{
// The first replica of the host's that the joiner is told of after `from` and that the host says is one of
// the prefabs; -1 when the joiner drew `frames` frames after the last replica it told of without telling of
// another (or the time is up).
long LootReplicaOf(tProcess& host, tProcess& joiner, const std::vector<std::string>& prefabs, size_t from,
                   long frames, tDeadline deadline)
{
    const std::string prefix = "LAN play: replica ";
    const std::string owner = " of 1111 at (";
    for (size_t next = from; WaitForOutputInFrames(joiner, owner, frames, deadline, next);)
    {
        const size_t at = joiner.m_strOutput.find(owner, next);
        const size_t line = joiner.m_strOutput.rfind(prefix, at);
        next = at + owner.size();
        if (line == std::string::npos)
            continue;
        const long id = std::strtol(joiner.m_strOutput.c_str() + line + prefix.size(), nullptr, 10);
        const size_t asked = host.m_strOutput.size();
        SendLine(host, "where " + std::to_string(id));
        const std::string told = "LAN play: actor " + std::to_string(id) + " is at (";
        const std::string none = "LAN play: no actor " + std::to_string(id);
        while (!WaitForOutput(host, "\n", deadline, host.m_strOutput.size()) ||
               (host.m_strOutput.find(told, asked) == std::string::npos &&
                host.m_strOutput.find(none, asked) == std::string::npos))
            if (std::chrono::steady_clock::now() >= deadline)
                return -1;
        const size_t answer = host.m_strOutput.find(told, asked);
        if (answer == std::string::npos || !WaitForOutput(host, "\n", deadline, answer))
            continue;
        const std::string said =
            host.m_strOutput.substr(answer, host.m_strOutput.find('\n', answer) - answer);
        for (const std::string& prefab : prefabs)
            if (said.size() >= prefab.size() + 4 &&
                said.compare(said.size() - prefab.size() - 4, std::string::npos, ", a " + prefab) == 0)
                return id;
    }
    return -1;
}

// Whether the standard error file of `writer` comes to hold the text within `frames` of its frames.
bool LootFileSays(const std::string& file, const std::string& text, tProcess& writer, long frames,
                  tDeadline deadline)
{
    const auto says = [&]
    {
        std::ifstream in(file);
        std::stringstream content;
        content << in.rdbuf();
        return content.str().find(text) != std::string::npos;
    };
    for (long waited = 0; waited < frames; waited += 10)
        if (says() || !WaitFrames(writer, 10, deadline))
            break;
    return says();
}

size_t LootCount(const std::string& text, const std::string& what, size_t from)
{
    size_t count = 0;
    for (size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(LootPrograms, AMobKilledOnTheHostDropsLootThatBothProgramsSee)
{
    // Two whole engines under the sanitizers on a loaded machine: the deadline only bounds a hang.
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "lootdrop", deadline, failure)) << failure;
    tProcess& host = two.m_Pair.m_Host;
    tProcess& joiner = two.m_Pair.m_Joiner;

    // A brawler of the host's, well left of the heroes, killed at once by the host's player.
    // The sample's mob table drops something six times in ten: brawlers until one does.
    long drop = -1;
    float fellAt = 0.0f; // where the last brawler was moved to, as the host said
    for (int attempt = 0; attempt < 10 && drop < 0; ++attempt)
    {
        const size_t seen = joiner.m_strOutput.size();
        SendLine(host, "spawn mob_brawler");
        const long brawler =
            NumberSaid(host, "LAN play: spawned mob_brawler as actor ", deadline, host.m_strOutput.size());
        ASSERT_GT(brawler, 0) << host.m_strOutput;
        ASSERT_LT(brawler, 0xFFFF) << "a networked brawler\n" << host.m_strOutput;
        const size_t moveFrom = host.m_strOutput.size();
        SendLine(host, "move " + std::to_string(brawler) + " 250 0 0");
        const std::string moved = "LAN play: moved authority " + std::to_string(brawler) + " to (";
        ASSERT_TRUE(WaitForOutput(host, moved, deadline, moveFrom)) << host.m_strOutput;
        fellAt = std::strtof(host.m_strOutput.c_str() + host.m_strOutput.find(moved, moveFrom) + moved.size(),
                             nullptr);
        SendLine(host, "hit " + std::to_string(brawler) + " 100000");
        ASSERT_TRUE(WaitForOutput(host, "LAN play: hit actor " + std::to_string(brawler), deadline))
            << host.m_strOutput;
        drop = LootReplicaOf(host, joiner, {"pickup_salvage", "pickup_health"}, seen, 600, deadline);
        // The level's own mobs leave loot too, as they fall elsewhere: only a drop where ours fell is ours.
        float at[3] = {};
        if (drop > 0 && (!PlaceSaid(host, drop, "actor", at, deadline) || std::fabs(at[0] - fellAt) >= 200.0f))
            drop = -1;
    }
    ASSERT_GT(drop, 0) << "no brawler dropped loot the joiner saw\n" << joiner.m_strOutput;
    float onHost[3] = {}, onJoiner[3] = {};
    ASSERT_TRUE(PlaceSaid(host, drop, "actor", onHost, deadline)) << "the host's own drop\n"
                                                                  << host.m_strOutput;
    ASSERT_TRUE(PlaceSaid(joiner, drop, "replica", onJoiner, deadline)) << joiner.m_strOutput;
    EXPECT_LT(std::fabs(onHost[0] - fellAt), 200.0f) << "where the brawler fell, at " << fellAt;
    EXPECT_EQ(onHost[1], 0.0f) << "loot lands at depth 0";
    EXPECT_NEAR(onJoiner[0], onHost[0], 20.0f);

    ExpectCommandedPairStops(host, joiner, deadline);
}

// The joiner bids for the host's chest: in the host's hero's name it is refused, in its own it is served
// once. On the host the joiner's hero is a replica, which has no hero code of its own.
TEST(LootPrograms, TheJoinersBidIsServedOnceAndAForgedBidForTheHostsHeroIsRefused)
{
    // Two whole engines under the sanitizers on a loaded machine: the deadline only bounds a hang.
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "lootbid", deadline, failure)) << failure;
    tLanPair& pair = two.m_Pair;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    const long hostHero = two.m_lHostHero;
    const long joinerHero = two.m_lJoinerHero;

    // A chest of the host's, seen by the joiner.
    SendLine(host, "spawn pickup_chest");
    const long chest =
        NumberSaid(host, "LAN play: spawned pickup_chest as actor ", deadline, host.m_strOutput.size());
    ASSERT_GT(chest, 0) << host.m_strOutput;
    ASSERT_TRUE(
        WaitForOutput(joiner, "LAN play: replica " + std::to_string(chest) + " of 1111 at (", deadline))
        << joiner.m_strOutput;
    const long gold = [&]
    {
        const std::string said = "LAN play: gold ";
        const size_t at = joiner.m_strOutput.rfind(said);
        return at == std::string::npos
                   ? -1
                   : std::strtol(joiner.m_strOutput.c_str() + at + said.size(), nullptr, 10);
    }();
    ASSERT_GE(gold, 5) << joiner.m_strOutput;

    // The joiner bids in the host's hero's name: the host refuses it with its log line (a bid in the
    // chest's first half second is dropped unheard, so the forgery is repeated until it is heard); the
    // chest stays and nobody pays.
    const size_t hostBefore = host.m_strOutput.size();
    const size_t joinerBefore = joiner.m_strOutput.size();
    const std::string refusal =
        "A peer's bid names hero " + std::to_string(hostHero) + ", which it does not play: refused";
    bool refused = false;
    for (int attempt = 0; attempt < 5 && !refused; ++attempt)
    {
        SendLine(joiner, "bid " + std::to_string(chest) + " " + std::to_string(hostHero));
        refused = LootFileSays(pair.m_strHostErrors, refusal, host, 300, deadline);
    }
    EXPECT_TRUE(refused) << host.m_strOutput;
    float still[3] = {};
    EXPECT_TRUE(PlaceSaid(host, chest, "actor", still, deadline)) << "the chest is still the host's\n"
                                                                  << host.m_strOutput;
    EXPECT_EQ(LootCount(host.m_strOutput, "LAN play: gold ", hostBefore), 0u) << host.m_strOutput;
    EXPECT_EQ(LootCount(joiner.m_strOutput, "LAN play: gold ", joinerBefore), 0u) << joiner.m_strOutput;

    // The joiner bids for its own hero: the host serves the bid, the chest goes on both, and the joiner
    // pays its price once.
    const size_t bidFrom = joiner.m_strOutput.size();
    SendLine(joiner, "bid " + std::to_string(chest) + " " + std::to_string(joinerHero));
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: gold " + std::to_string(gold - 5) + "\n", deadline, bidFrom))
        << joiner.m_strOutput;
    EXPECT_TRUE(
        WaitForOutput(joiner, "LAN play: replica " + std::to_string(chest) + " went", deadline, bidFrom))
        << joiner.m_strOutput;
    const size_t afterHost = host.m_strOutput.size();
    SendLine(host, "where " + std::to_string(chest));
    EXPECT_TRUE(WaitForOutput(host, "LAN play: no actor " + std::to_string(chest), deadline, afterHost))
        << host.m_strOutput;
    // A round trip later (the joiner bids again, for a chest that is gone, and answers a "where") no second
    // payment came.
    SendLine(joiner, "bid " + std::to_string(chest) + " " + std::to_string(joinerHero));
    float again[3] = {};
    EXPECT_TRUE(PlaceSaid(joiner, hostHero, "replica", again, deadline)) << joiner.m_strOutput;
    EXPECT_EQ(LootCount(joiner.m_strOutput, "LAN play: gold ", bidFrom), 1u) << joiner.m_strOutput;

    ExpectCommandedPairStops(host, joiner, deadline);
}

// The host's boss, killed by the host's player, drops one pickup for each of the two players where it fell,
// and the joiner sees both drops there; its kill fires the on-kill perks on the host only; then the boss
// goes on both programs.
TEST(LootPrograms, ABossKilledOnTheHostDropsLootForEachPlayerAndGoesOnBothPrograms)
{
    // Two whole engines under the sanitizers on a loaded machine: the deadline only bounds a hang.
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "bossdrop", deadline, failure)) << failure;
    tProcess& host = two.m_Pair.m_Host;
    tProcess& joiner = two.m_Pair.m_Joiner;

    // Both players hold the perk that pays for each enemy killed.
    for (tProcess* side : {&host, &joiner})
    {
        SendLine(*side, "perk sample_bounty");
        ASSERT_TRUE(WaitForOutput(*side, "LAN play: took perk sample_bounty\n", deadline))
            << side->m_strOutput;
    }
    // The loot is rolled for the players the host counts: the joiner counts once its first status is in.
    ASSERT_TRUE(WaitForOutput(host, "LAN play: 2 players in the session\n", deadline)) << host.m_strOutput;

    // The sample boss, the host's and seen by the joiner, stands right of the heroes; still asleep, it falls
    // to one hit of the host's player past both its health stages.
    SendLine(host, "spawn boss_sample");
    const long boss =
        NumberSaid(host, "LAN play: spawned boss_sample as actor ", deadline, host.m_strOutput.size());
    ASSERT_GT(boss, 0) << host.m_strOutput;
    ASSERT_LT(boss, 0xFFFF) << "a networked boss\n" << host.m_strOutput;
    const std::string bossId = std::to_string(boss);
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: replica " + bossId + " of 1111 at (", deadline))
        << joiner.m_strOutput;
    SendLine(host, "move " + bossId + " 250 0 0");
    ASSERT_TRUE(WaitForOutput(host, "LAN play: moved authority " + bossId, deadline)) << host.m_strOutput;
    const size_t seen = joiner.m_strOutput.size();
    const size_t hostBeforeHit = host.m_strOutput.size();
    SendLine(host, "hit " + bossId + " 100000");
    ASSERT_TRUE(WaitForOutput(host, "LAN play: hit actor " + bossId, deadline)) << host.m_strOutput;
    EXPECT_TRUE(WaitForOutput(host, "LAN play: perk sample_bounty fired 1 times\n", deadline, hostBeforeHit))
        << "the kill's perks fire on the host\n"
        << host.m_strOutput;

    // One drop for each of the two players, made by the host and replicated to the joiner, the second
    // player's at its configured offset; no third one.
    const long first = LootReplicaOf(host, joiner, {"pickup_salvage"}, seen, 3600, deadline);
    ASSERT_GT(first, 0) << "the joiner saw no drop of the boss's\n" << joiner.m_strOutput;
    // Past the line that told of a drop: the search looks for the next one.
    const auto pastLineOf = [&](long drop)
    {
        const std::string told = "LAN play: replica " + std::to_string(drop) + " of 1111 at (";
        return joiner.m_strOutput.find(told, seen) + told.size();
    };
    const size_t next = pastLineOf(first);
    const long second = LootReplicaOf(host, joiner, {"pickup_salvage"}, next, 1800, deadline);
    ASSERT_GT(second, 0) << "one drop for two players\n" << joiner.m_strOutput;
    EXPECT_NE(first, second);
    float places[2][3] = {};
    for (int i = 0; i < 2; ++i)
    {
        const long drop = i == 0 ? first : second;
        ASSERT_TRUE(PlaceSaid(host, drop, "actor", places[i], deadline)) << host.m_strOutput;
        float onJoiner[3] = {};
        ASSERT_TRUE(PlaceSaid(joiner, drop, "replica", onJoiner, deadline)) << joiner.m_strOutput;
        EXPECT_EQ(places[i][1], 0.0f) << "loot lands at depth 0";
        EXPECT_LT(std::fabs(places[i][0] - 250.0f), 200.0f) << "where the boss fell";
        EXPECT_NEAR(onJoiner[0], places[i][0], 20.0f);
    }
    EXPECT_NEAR(std::fabs(places[0][0] - places[1][0]), 120.0f, 20.0f) << "the second player's offset";
    const size_t afterSecond = pastLineOf(second);
    EXPECT_LT(LootReplicaOf(host, joiner, {"pickup_salvage"}, afterSecond, 300, deadline), 0)
        << joiner.m_strOutput;

    // Its death played, the boss leaves the host's world and so the joiner's.
    EXPECT_TRUE(WaitForOutputInFrames(joiner, "LAN play: replica " + bossId + " went", 3600, deadline))
        << joiner.m_strOutput;
    for (tProcess* side : {&host, &joiner})
    {
        const size_t asked = side->m_strOutput.size();
        SendLine(*side, "where " + bossId);
        EXPECT_TRUE(WaitForOutput(*side, "LAN play: no actor " + bossId + "\n", deadline, asked))
            << side->m_strOutput;
    }
    // The whole death played out: the kill's perks fired once on the host and never on the joiner.
    EXPECT_EQ(LootCount(host.m_strOutput, "LAN play: perk sample_bounty fired", hostBeforeHit), 1u)
        << host.m_strOutput;
    EXPECT_EQ(LootCount(joiner.m_strOutput, "LAN play: perk sample_bounty fired", 0), 0u)
        << joiner.m_strOutput;

    ExpectCommandedPairStops(host, joiner, deadline);
}
