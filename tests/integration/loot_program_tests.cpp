// Loot in the booted sample's mission: the chest spot right of the start holds a chest; the hero walks
// onto it with held keys, holds Interact, pays its price in gold and the chest drops its loot.
#include "MissionPlay.h"
#include "ScopedEnv.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/interactable/GHActorCode_BonusPickup.h"
#include "actorcode/interactable/GHActorCode_ItemPickup.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSession.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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
