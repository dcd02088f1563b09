// The loot roll: weighted and sequential draws, locked entries, drop limits and per-player draws.
#include "Foundation/MXRandom.h"
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "actorcode/interactable/GHActorCode_ItemPickup.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Tables.h"
#include "projectdata/GHUpgrades.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace
{
// The returned pointer is the one stored in the table, so a test can compare it with what a draw
// yields. Leaving both difficulties at 0 gives an entry without a window, as a maximum of 0
// switches the window off.
GHLootItem* LootEntry(GHLootTable& table, float chance, float minDifficulty = 0.0f,
                      float maxDifficulty = 0.0f, MXProjectData_Core_Raw_ActorPrefab* prefab = nullptr)
{
    auto* entry = new GHLootItem;
    entry->m_fChance = chance;
    entry->m_fMinDifficulty = minDifficulty;
    entry->m_fMaxDifficulty = maxDifficulty;
    entry->m_pPrefab = prefab;
    table.m_apLootEntries.push_back(entry);
    return entry;
}

// How often each entry of the table comes out of `draws` single draws (the last slot counts nothing).
std::vector<int> CountDraws(GHLootTable& table, int draws, uint32_t difficulty = 0)
{
    // Reseeding on each call makes the counts repeat from run to run, whatever drew random numbers
    // before, so the tolerances in the tests cannot fail by chance.
    MXRandomGeneratorCRT::GetProgramInstance().Seed(77);
    std::vector<int> counts(table.m_apLootEntries.size() + 1, 0);
    for (int i = 0; i < draws; ++i)
    {
        GHLootItem* drawn = table.DrawEntry(difficulty);
        // The index starts at the extra slot, so a draw that returns null matches no entry and is
        // counted there.
        size_t index = table.m_apLootEntries.size();
        for (size_t e = 0; e < table.m_apLootEntries.size(); ++e)
            if (table.m_apLootEntries[e] == drawn)
                index = e;
        ++counts[index];
    }
    return counts;
}

// A prefab whose item pickup carries the upgrade, as the data stores it.
std::unique_ptr<MXProjectData_Core_Raw_ActorPrefab> PickupPrefab(GHProjectData_MetaUpgrade* upgrade)
{
    auto prefab = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    auto* code = new MXProjectData_Core_Raw_ActorEntryCode;
    // The pickup has to be created through the reflected type, because the record keeps its data
    // beside that type. The upgrade is only pointed to: whoever passes it in keeps it alive and
    // destroys it.
    code->m_pDataType = GHActorCode_ItemPickup::GetReflectedDataType();
    auto* pickup =
        static_cast<GHActorCode_ItemPickup*>(code->m_pDataType->GetObjectConstructor()->CreateZeroed());
    pickup->m_pMetaUpgrade = upgrade;
    code->m_pData = pickup;
    prefab->m_apActorCode.push_back(code);
    return prefab;
}
} // namespace

TEST(LootRoll, WeightedChancesOneAndThreeComeOutOneToThreeAndRandomTablesDrawAlike)
{
    GHTestReflection();
    for (eGHLootTableType type : {GH_LOOTTABLE_WEIGHTED, GH_LOOTTABLE_RANDOM})
    {
        GHLootTable table;
        table.m_eTableType = type;
        LootEntry(table, 1.0f);
        LootEntry(table, 3.0f);
        // With chances 1 and 3 the first entry should take 1 / (1 + 3) = 0.25 of the draws, about
        // 2000 of 8000. The tolerance of 0.02 allows 160 draws either way, roughly four standard
        // deviations.
        const std::vector<int> counts = CountDraws(table, 8000);
        EXPECT_EQ(counts[2], 0) << "a weighted draw always yields an entry";
        EXPECT_NEAR(counts[0] / 8000.0, 0.25, 0.02) << type;
        EXPECT_NEAR(counts[1] / 8000.0, 0.75, 0.02) << type;
    }
}

TEST(LootRoll, DifficultyWindowsZeroChancesAndSequentialTables)
{
    GHTestReflection();
    struct tCase
    {
        const char* m_szName;
        eGHLootTableType m_eType;
        std::vector<std::array<float, 3>> m_aEntries; // chance, min, max
        uint32_t m_uiDifficulty;
        // A case needs one share more than it has entries. The check below walks all the counts,
        // including the slot for nothing, and indexes this list with the same number.
        std::vector<double> m_adShares; // per entry, then nothing
    };
    // A weighted draw picks first and checks the window afterwards. With two entries of chance 1,
    // half the draws pick the one whose window is 9 to 10; at difficulty 1 they yield nothing
    // instead of being drawn again, hence 0.5, 0, 0.5. A sequential draw moves on to the next
    // entry instead.
    const std::vector<tCase> cases = {
        {"all chances 0: the first", GH_LOOTTABLE_WEIGHTED, {{0, 0, 0}, {0, 0, 0}}, 0, {1.0, 0.0, 0.0}},
        {"window inclusive at the top", GH_LOOTTABLE_WEIGHTED, {{1, 2, 5}}, 5, {1.0, 0.0}},
        {"below the window: nothing", GH_LOOTTABLE_WEIGHTED, {{1, 2, 5}}, 1, {0.0, 1.0}},
        {"no maximum: no window", GH_LOOTTABLE_WEIGHTED, {{1, 2, 0}}, 1, {1.0, 0.0}},
        {"the pick out of window ends the draw",
         GH_LOOTTABLE_WEIGHTED,
         {{1, 0, 0}, {1, 9, 10}},
         1,
         {0.5, 0.0, 0.5}},
        {"sequential half then always",
         GH_LOOTTABLE_SEQUENTIAL,
         {{0.5f, 0, 0}, {1, 0, 0}},
         0,
         {0.5, 0.5, 0.0}},
        {"sequential skips out of window",
         GH_LOOTTABLE_SEQUENTIAL,
         {{1, 3, 4}, {1, 0, 0}},
         0,
         {0.0, 1.0, 0.0}},
        {"sequential may yield nothing", GH_LOOTTABLE_SEQUENTIAL, {{0.25f, 0, 0}}, 0, {0.25, 0.75}},
    };
    for (const tCase& test : cases)
    {
        GHLootTable table;
        table.m_eTableType = test.m_eType;
        for (const auto& entry : test.m_aEntries)
            LootEntry(table, entry[0], entry[1], entry[2]);
        const std::vector<int> counts = CountDraws(table, 4000, test.m_uiDifficulty);
        for (size_t i = 0; i < counts.size(); ++i)
            EXPECT_NEAR(counts[i] / 4000.0, test.m_adShares[i], 0.03) << test.m_szName << " slot " << i;
    }
}

TEST(LootRoll, OnlyAMultiplayerGameDrawsOncePerPlayer)
{
    GHTestReflection();
    GHLootTable table;
    LootEntry(table, 1.0f);
    table.m_bMultiplayerScale = true;
    // The list starts with five entries so that a size of 3 proves it was cleared; appending three
    // draws would have left 8.
    std::vector<GHLootItem*> drawn{nullptr, nullptr, nullptr, nullptr, nullptr};
    // Static storage lets the query lambda read the value without a capture, so the test can
    // change the players between rolls.
    static tGHSessionPlayers s_Players;
    GHSetSessionPlayersQuery([] { return s_Players; });
    s_Players = {3, true};
    table.RollLoot(drawn, 0);
    EXPECT_EQ(drawn.size(), 3u) << "the list is cleared first";
    s_Players = {3, false};
    table.RollLoot(drawn, 0);
    EXPECT_EQ(drawn.size(), 1u) << "offline with one local player";
    // With scaling off, even four players in a multiplayer game share a single draw.
    table.m_bMultiplayerScale = false;
    s_Players = {4, true};
    table.RollLoot(drawn, 0);
    EXPECT_EQ(drawn.size(), 1u);
    // The query outlives this test unless it is taken out, and later tests would then see four
    // players.
    GHSetSessionPlayersQuery(nullptr);
}

class LootSessionTest : public GHSessionTest
{
public:
    void SetUp() override
    {
        GHSessionTest::SetUp();
        GHTestReflection();
        // The profile's objects must exist before the unlock table is filled through
        // m_pUnlockables below.
        m_pSession->GetProfileStorage().EnsureObjects();
        m_pProfile = m_pSession->GetPlayerData();
        m_pLocked = GHMakeTestMetaUpgrade("loot_locked", 3);
        m_pLimited = GHMakeTestMetaUpgrade("loot_limited", 3);
        // Only the first upgrade is listed in the unlock table, and the profile has not unlocked
        // it, so it counts as locked. The second is not listed and may drop until it reaches its
        // limit.
        m_pProfile->m_pUnlockables->m_aUpgradeUnlockTable = {m_pLocked};
    }
    void TearDown() override
    {
        // The session goes first because its profile's unlock table still points to an upgrade.
        // The loop runs over the members' addresses so that the members themselves are handed on,
        // not copies.
        GHSessionTest::TearDown();
        for (GHProjectData_MetaUpgrade** upgrade : {&m_pLocked, &m_pLimited})
            GHDestroyOwned(*upgrade, "GHProjectData_MetaUpgrade");
    }
    GHPlayerData* m_pProfile = nullptr;
    GHProjectData_MetaUpgrade* m_pLocked = nullptr;
    GHProjectData_MetaUpgrade* m_pLimited = nullptr;
};

TEST_F(LootSessionTest, ALockedEntryNeverDropsAndAnEntryAtItsLimitHandsThePickOn)
{
    auto locked = PickupPrefab(m_pLocked);
    auto limited = PickupPrefab(m_pLimited);
    m_pLimited->m_uiMaxDropCount = 1;

    GHLootTable table;
    // Had the locked entry taken part, it would have won 5 of 6 draws on average. The outcomes
    // below are certain, so this test needs no seed.
    LootEntry(table, 5.0f, 0, 0, locked.get());
    GHLootItem* limitedEntry = LootEntry(table, 1.0f, 0, 0, limited.get());
    // With chance 0 this entry is not picked while the limited one has weight; it can only come
    // out when the pick is handed on to it.
    GHLootItem* plain = LootEntry(table, 0.0f);
    // The locked entry takes no part: every draw lands on the limited one until its limit.
    EXPECT_EQ(table.DrawEntry(0), limitedEntry);
    EXPECT_EQ(m_pProfile->GetDroppedUpgradeCount(m_pLimited), 1u) << "a weighted draw counts its drop";
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(table.DrawEntry(0), plain) << "at its limit the pick passes to the next entry";

    GHLootTable sequential;
    sequential.m_eTableType = GH_LOOTTABLE_SEQUENTIAL;
    // A chance of 1 would always hit in a sequential table, so null on each draw can only come
    // from the lock.
    LootEntry(sequential, 1.0f, 0, 0, locked.get());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(sequential.DrawEntry(0), nullptr);
}
