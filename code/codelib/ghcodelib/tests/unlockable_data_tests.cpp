// The profile's unlocks and statistics: kill families, pickups, mission statistics, unlocked classes and
// upgrades with their parallel flags, and what a load repairs.
#include "FatalSetting.h"
#include "Foundation/MXDebugDrawInterface.h"
#include "GHNetworkTestSupport.h"
#include "StandaloneFramework.h"
#include "TestLog.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Counts are written straight into the category array, so the test covers the summing alone. Asked
// as a family, category 1 returns 2 + 3 + 1 = 6, its own kills plus those of 14 and 20. Without
// the family flag it returns its own 2. Category 14 is a member and not a head, so both readings
// of it would be 3.
TEST(UnlockableKills, FamilyHeadsSumTheirFamiliesAndOtherCategoriesCountAlone)
{
    GHPlayerUnlockableData unlocks;
    unlocks.m_auiKillCountPerCategory[1] = 2;  // goblin
    unlocks.m_auiKillCountPerCategory[14] = 3; // goblin_melee
    unlocks.m_auiKillCountPerCategory[20] = 1; // goblin_walker
    unlocks.m_auiKillCountPerCategory[21] = 4; // ork_charger
    unlocks.m_auiKillCountPerCategory[35] = 5; // boss_final_pope
    unlocks.m_auiKillCountPerCategory[36] = 7; // generic_enemy_01
    const struct
    {
        uint32_t m_ulCategory;
        bool m_bFamily;
        uint32_t m_ulExpected;
    } kCases[] = {{1, true, 6}, {14, true, 3}, {1, false, 2}, {2, true, 4},
                  {4, true, 5}, {36, true, 7}, {13, true, 0}};
    for (const auto& entry : kCases)
        EXPECT_EQ(unlocks.GetKillCount(entry.m_ulCategory, entry.m_bFamily), entry.m_ulExpected)
            << entry.m_ulCategory << (entry.m_bFamily ? " family" : "");
    // 27 and 28 sit on either side of a family boundary: the first still belongs to head 2, the
    // second already to head 4. Category 36 belongs to no family and is its own base.
    EXPECT_EQ(GetBaseKillCategory(27), 2u);
    EXPECT_EQ(GetBaseKillCategory(28), 4u);
    EXPECT_EQ(GetBaseKillCategory(36), 36u);
}

TEST(UnlockableKills, ACategoryPastTheLastIsFatal)
{
    GHPlayerUnlockableData unlocks;
    // KILLCATEGORY_COUNT is 47, so 46 is the highest valid index and this is the first one past
    // it. The writing and the reading call must both refuse it with the same message.
    MX_EXPECT_FATAL_THROWN(unlocks.IncKillCount(KILLCATEGORY_COUNT), "kill category out of range: 47");
    MX_EXPECT_FATAL_THROWN((void)unlocks.GetKillCount(KILLCATEGORY_COUNT, true),
                           "kill category out of range: 47");
}

TEST(UnlockableCounters, KillsAndPickupsCountInTheCurrentMissionAndTheTotals)
{
    GHPlayerUnlockableData unlocks;
    // Mission numbers start at 1 while the entries start at 0, so mission 2 counts in
    // m_aMissionStats[1], the entry read below.
    unlocks.StartMissionStat(2);
    unlocks.IncKillCount(14);
    unlocks.IncKillCount(14);
    unlocks.IncKeysPickedup_Normal();
    unlocks.IncKeysPickedup_Big();
    unlocks.IncHealthPickedup(30);
    unlocks.IncGoldPickedup(25);
    unlocks.IncGoldPickedup(5);
    const tRuntimeMissionStat& mission = unlocks.m_aMissionStats[1];
    EXPECT_EQ(mission.m_pulNumEnemiesKilled[14], 2u);
    EXPECT_EQ(unlocks.m_auiKillCountPerCategory[14], 2u);
    EXPECT_EQ(mission.m_ulNumKeysCollected, 1u);
    EXPECT_EQ(mission.m_ulNumBigKeysCollected, 1u);
    // Gold keeps two figures per mission: the amount, 25 + 5 = 30, and the number of pickups, here
    // 2 calls.
    EXPECT_EQ(mission.m_ulGoldCollected, 30u);
    EXPECT_EQ(mission.m_ulNumGoldInstancesCollected, 2u);
    EXPECT_EQ(unlocks.m_uiKeysPickedup_Normal + unlocks.m_uiKeysPickedup_Big, 2u);
    EXPECT_EQ(unlocks.m_uiHealthPickedup, 30u);
    EXPECT_EQ(unlocks.m_uiGoldPickedup, 30u);
    // The entry of mission 1 stays at zero, which shows that a pickup goes to the current mission
    // alone.
    EXPECT_EQ(unlocks.m_aMissionStats[0].m_ulGoldCollected, 0u);
}

TEST(UnlockableCounters, AMissionStartZeroesOnlyItsEntryAndTheFirstAlsoTheRunningTotal)
{
    GHPlayerUnlockableData unlocks;
    // The entries get a value other than zero, so a reset entry can be told from an untouched one.
    for (tRuntimeMissionStat& stat : unlocks.m_aMissionStats)
        stat.m_ulGoldCollected = 9;
    unlocks.m_RunningTotal.m_ulGoldCollected = 9;

    unlocks.StartMissionStat(3);
    EXPECT_EQ(unlocks.m_aMissionStats.size(), 8u);
    EXPECT_EQ(unlocks.m_aMissionStats[2].m_ulGoldCollected, 0u);
    EXPECT_EQ(unlocks.m_aMissionStats[1].m_ulGoldCollected, 9u);
    EXPECT_EQ(unlocks.m_RunningTotal.m_ulGoldCollected, 9u);

    // Mission 1 begins a new run, so the running total is zeroed with the entry. Mission 3 above
    // left that total at 9.
    unlocks.StartMissionStat(1);
    EXPECT_EQ(unlocks.m_aMissionStats[0].m_ulGoldCollected, 0u);
    EXPECT_EQ(unlocks.m_RunningTotal.m_ulGoldCollected, 0u);

    // Mission 10 needs index 9, which the 8 default entries lack, so the list grows to 10 before
    // the entry is used.
    unlocks.StartMissionStat(10);
    EXPECT_EQ(unlocks.m_aMissionStats.size(), 10u);
    EXPECT_EQ(unlocks.m_uiCurrentMissionStat, 9u);

    // A mission number of 0 is the first mission, not the entry at 0xFFFFFFFF.
    unlocks.m_aMissionStats[0].m_ulGoldCollected = 9;
    unlocks.m_RunningTotal.m_ulGoldCollected = 9;
    unlocks.StartMissionStat(0);
    EXPECT_EQ(unlocks.m_uiCurrentMissionStat, 0u);
    EXPECT_EQ(unlocks.m_aMissionStats[0].m_ulGoldCollected, 0u);
    EXPECT_EQ(unlocks.m_RunningTotal.m_ulGoldCollected, 0u);
    unlocks.IncGoldPickedup(4);
    EXPECT_EQ(unlocks.m_aMissionStats[0].m_ulGoldCollected, 4u);
}

TEST(UnlockableClasses, AClassUnlocksOnceAsNewAndListsBySortingKey)
{
    MXStandaloneFramework();
    GHProjectData_HeroClass late;
    // The class with the higher key is unlocked first, so the order of unlocking and the sorted
    // order differ and the listing has to sort.
    late.m_fSortingKey = 5.0f;
    GHProjectData_HeroClass early;
    early.m_fSortingKey = 1.0f;
    GHPlayerUnlockableData unlocks;
    MXTestLogInterface log;
    unlocks.UnlockHeroClass(&late);
    // Clearing this flag by hand shows that later unlocks add their own flag and leave the earlier
    // ones as they are.
    unlocks.m_abUnlockedHeroIsNew[0] = false;
    unlocks.UnlockHeroClass(&early);
    // The repeated class and the null pointer are both refused and logged, which makes the 2
    // messages counted below. Neither may add a class or a flag, since the two lists are matched
    // by index.
    unlocks.UnlockHeroClass(&early);
    unlocks.UnlockHeroClass(nullptr);
    EXPECT_EQ(log.Count("failed to unlock hero class"), 2);
    ASSERT_EQ(unlocks.m_apHeroClasses.size(), 2u);
    EXPECT_EQ(unlocks.m_abUnlockedHeroIsNew.size(), 2u);
    EXPECT_FALSE(unlocks.m_abUnlockedHeroIsNew[0]);
    EXPECT_TRUE(unlocks.m_abUnlockedHeroIsNew[1]) << "a refused second unlock leaves the flag set";
    std::vector<GHProjectData_HeroClass*> listed;
    unlocks.GetHeroClasses(listed);
    EXPECT_EQ(listed, (std::vector<GHProjectData_HeroClass*>{&early, &late}));
}

// Sets up three upgrades: a plain one, one with a story text and one that the unlock table does
// not list. The fixture owns them and the record under test merely points to them.
class UnlockableUpgradeTest : public testing::Test
{
public:
    void SetUp() override
    {
        MXStandaloneFramework();
        m_pPlain = GHMakeTestMetaUpgrade("upgrade_plain", 3);
        m_pStory = GHMakeTestMetaUpgrade("upgrade_story", 3, PATTERNOVERRIDE_NONE, "Once upon a time");
        m_pFree = GHMakeTestMetaUpgrade("upgrade_free", 3);
        m_Unlocks.m_aUpgradeUnlockTable = {m_pPlain, m_pStory};
    }
    void TearDown() override
    {
        // m_Unlocks is a member and is destroyed after TearDown, so its lists still hold these
        // pointers when the upgrades are gone. Its destructor must not follow them.
        for (GHProjectData_MetaUpgrade** upgrade : {&m_pPlain, &m_pStory, &m_pFree})
            GHDestroyOwned(*upgrade, "GHProjectData_MetaUpgrade");
    }

    GHProjectData_MetaUpgrade* m_pPlain = nullptr;
    GHProjectData_MetaUpgrade* m_pStory = nullptr;
    GHProjectData_MetaUpgrade* m_pFree = nullptr;
    GHPlayerUnlockableData m_Unlocks;
};

TEST_F(UnlockableUpgradeTest, UnlockedUpgradesAreNewAndOnlyPlainOnesAreNotedAtOnce)
{
    bool isNew = false;
    bool needs = false;
    // Starts as true so that the null query below has to write false to pass.
    bool noted = true;
    EXPECT_TRUE(m_Unlocks.IsUpgradeUnlocked_Meta(m_pFree, &isNew, &needs, &noted))
        << "no locked pickup carries it";
    EXPECT_FALSE(needs);
    EXPECT_FALSE(m_Unlocks.IsUpgradeUnlocked_Meta(m_pPlain, &isNew, &needs, &noted));
    EXPECT_TRUE(needs);
    // A null upgrade counts as unlocked, and the three outputs are still written, all to false.
    EXPECT_TRUE(m_Unlocks.IsUpgradeUnlocked_Meta(nullptr, &isNew, &needs, &noted));
    EXPECT_FALSE(isNew || needs || noted);

    MXTestLogInterface log;
    // The story upgrade takes index 0 and the plain one index 1. The flag lists compared at the
    // end follow this order.
    m_Unlocks.UnlockMetaUpgrade(m_pStory);
    m_Unlocks.UnlockMetaUpgrade(m_pPlain);
    m_Unlocks.UnlockMetaUpgrade(m_pPlain);
    EXPECT_EQ(log.Count("meta upgrade already unlocked"), 1);
    ASSERT_EQ(m_Unlocks.m_apUnlockedMetaUpgrades.size(), 2u);

    EXPECT_TRUE(m_Unlocks.IsUpgradeUnlocked_Meta(m_pStory, &isNew, &needs, &noted));
    EXPECT_TRUE(isNew && needs);
    EXPECT_FALSE(noted) << "a story waits for the player";
    EXPECT_TRUE(m_Unlocks.IsUpgradeUnlocked_Meta(m_pPlain, &isNew, &needs, &noted));
    EXPECT_TRUE(isNew && noted);

    // A name that matches no unlocked upgrade must leave both flags standing.
    m_Unlocks.RemoveUpgradeNewFlag("upgrade_nobody_has");
    EXPECT_EQ(m_Unlocks.m_abUnlockedUpgradeIsNew, (MXArray<bool>{true, true}));
    m_Unlocks.RemoveUpgradeNewFlag("upgrade_plain");
    EXPECT_EQ(m_Unlocks.m_abUnlockedUpgradeIsNew, (MXArray<bool>{true, false}));
}

TEST_F(UnlockableUpgradeTest, ShortFlagListsGrowInsteadOfEndingTheProgram)
{
    // A save whose flag lists are shorter than the unlocked list.
    m_Unlocks.m_apUnlockedMetaUpgrades = {m_pStory, m_pPlain};
    // One flag for two upgrades, and no picked-up flags at all. The plain upgrade has index 1,
    // past the end of both lists.
    m_Unlocks.m_abUnlockedUpgradeIsNew = {true};
    bool isNew = true;
    bool noted = true;
    EXPECT_TRUE(m_Unlocks.IsUpgradeUnlocked_Meta(m_pPlain, &isNew, nullptr, &noted));
    EXPECT_FALSE(isNew);
    EXPECT_FALSE(noted);
    // The query itself lengthens both lists to the number of unlocked upgrades, and the added
    // flags are false. Asking about an upgrade can therefore change the record.
    EXPECT_EQ(m_Unlocks.m_abUnlockedUpgradeIsNew.size(), 2u);
    EXPECT_EQ(m_Unlocks.m_abUnlockedUpgradeIsPickedUp.size(), 2u);

    // Clearing a flag has to lengthen the list too: with it empty, writing index 1 would go out of
    // bounds.
    m_Unlocks.m_abUnlockedUpgradeIsNew.clear();
    m_Unlocks.RemoveUpgradeNewFlag("upgrade_plain");
    EXPECT_EQ(m_Unlocks.m_abUnlockedUpgradeIsNew, (MXArray<bool>{false, false}));
}

TEST_F(UnlockableUpgradeTest, ALoadDropsUnresolvedEntriesWithTheirFlagsAndRestoresTheSizes)
{
    GHProjectData_HeroClass kept;
    m_Unlocks.m_apUnlockedMetaUpgrades = {nullptr, m_pStory, nullptr, m_pPlain};
    // Flags 0 and 2 leave with the null entries beside them. The story upgrade keeps its own
    // false, and the plain one, which had no flag, gets false. Removing the pointers alone would
    // hand the story upgrade the true of slot 0.
    m_Unlocks.m_abUnlockedUpgradeIsNew = {true, false, true};
    m_Unlocks.m_apHeroClasses = {nullptr, &kept};
    m_Unlocks.m_abUnlockedHeroIsNew = {false, true};
    m_Unlocks.m_apPickedupMetaUpgrades = {nullptr, m_pPlain};
    // Too few kill counts and no mission entries stand for a record of other sizes. The repair
    // brings them back to 47 and 8, after which index 46 can be read and gives 0.
    m_Unlocks.m_auiKillCountPerCategory.resize(3);
    m_Unlocks.m_aMissionStats.clear();
    m_Unlocks.RepairAfterLoad();
    EXPECT_EQ(m_Unlocks.m_apUnlockedMetaUpgrades, (MXArray<GHProjectData_MetaUpgrade*>{m_pStory, m_pPlain}));
    EXPECT_EQ(m_Unlocks.m_abUnlockedUpgradeIsNew, (MXArray<bool>{false, false}));
    EXPECT_EQ(m_Unlocks.m_apHeroClasses, (MXArray<GHProjectData_HeroClass*>{&kept}));
    EXPECT_EQ(m_Unlocks.m_abUnlockedHeroIsNew, (MXArray<bool>{true}));
    EXPECT_EQ(m_Unlocks.m_apPickedupMetaUpgrades.size(), 1u);
    EXPECT_EQ(m_Unlocks.m_auiKillCountPerCategory.size(), 47u);
    EXPECT_EQ(m_Unlocks.m_aMissionStats.size(), 8u);
    EXPECT_EQ(m_Unlocks.GetKillCount(46, false), 0u);
}

namespace
{
// Keeps the screen texts it is given; draws nothing else.
class tTextRecorder final : public MXDebugDrawStub
{
public:
    struct tText
    {
        std::string m_strText;
        MXVector2 m_vScreen;
        float m_fLifetime;
        uint32_t m_ulColor;
    };
    // Publishing the recorder makes it the target of debug drawing while it lives. The destructor
    // withdraws it, so no later draw reaches a destroyed object.
    tTextRecorder() { MXDebugDrawInterface::Publish(this); }
    ~tTextRecorder() override { MXDebugDrawInterface::Publish(nullptr); }
    // A copy's destructor would withdraw the published original, so copying is ruled out.
    tTextRecorder(const tTextRecorder&) = delete;
    tTextRecorder& operator=(const tTextRecorder&) = delete;

    std::vector<tText> m_aTexts;

    void DrawText2D(const char* szText, const MXVector2& vScreen, float fLifetime, uint32_t ulColor) override
    {
        // The text is copied into a string, because the caller's buffer need not outlast the call.
        m_aTexts.push_back({szText, vScreen, fLifetime, ulColor});
    }
};
} // namespace

TEST(UnlockableDebugDraws, KillCountsShowEveryCategoryInWhiteFifteenUnitsApart)
{
    tTextRecorder recorder;
    GHPlayerUnlockableData unlocks;
    unlocks.m_auiKillCountPerCategory[1] = 2;
    // Five digits overrun the four-character column. The number must be printed whole, not cut.
    unlocks.m_auiKillCountPerCategory[46] = 12345;

    // The return value is the height for the next block: 47 lines from 100 place the last at 790
    // and return 805.
    const float below = unlocks.DrawKillCountsDebug({40.0f, 100.0f});
    ASSERT_EQ(recorder.m_aTexts.size(), size_t(KILLCATEGORY_COUNT));
    const MXEnumConverter<eKillCategory>& names = MXEnumConverter<eKillCategory>::Get();
    EXPECT_EQ(recorder.m_aTexts[0].m_strText, std::string("   0 ") + names.GetString(0));
    EXPECT_EQ(recorder.m_aTexts[1].m_strText, std::string("   2 ") + names.GetString(1));
    EXPECT_EQ(recorder.m_aTexts[46].m_strText, "12345 battle_gate_4");
    for (size_t i = 0; i < recorder.m_aTexts.size(); ++i)
    {
        const tTextRecorder::tText& text = recorder.m_aTexts[i];
        EXPECT_EQ(text.m_vScreen.x, 40.0f) << i;
        EXPECT_EQ(text.m_vScreen.y, 100.0f + 15.0f * float(i)) << i;
        EXPECT_EQ(text.m_ulColor, 0xFFFFFFFFu) << i;
    }
    EXPECT_EQ(below, 100.0f + 15.0f * float(KILLCATEGORY_COUNT));

    // Totals the record lacks read 0; every category still has its line.
    recorder.m_aTexts.clear();
    unlocks.m_auiKillCountPerCategory.resize(10);
    unlocks.DrawKillCountsDebug({0.0f, 0.0f});
    ASSERT_EQ(recorder.m_aTexts.size(), size_t(KILLCATEGORY_COUNT));
    EXPECT_EQ(recorder.m_aTexts[46].m_strText, "   0 battle_gate_4");
}

TEST(UnlockableDebugDraws, PickupCountsShowTheFourTotalsAndWhereTheyEnd)
{
    tTextRecorder recorder;
    GHPlayerUnlockableData unlocks;
    unlocks.IncKeysPickedup_Normal();
    unlocks.IncKeysPickedup_Big();
    unlocks.IncKeysPickedup_Big();
    unlocks.IncHealthPickedup(30);
    // The largest 32-bit unsigned value shows that the total is printed unsigned; read as signed
    // it would appear as -1.
    unlocks.IncGoldPickedup(4294967295u);

    // Four lines start at -7.5 and the last is at 37.5, so the returned height is 52.5.
    const float below = unlocks.DrawPickupCountsDebug({0.0f, -7.5f});
    const char* kExpected[] = {"   1 keys_normal", "   2 keys_big", "  30 health", "4294967295 gold"};
    ASSERT_EQ(recorder.m_aTexts.size(), std::size(kExpected));
    for (size_t i = 0; i < std::size(kExpected); ++i)
    {
        EXPECT_EQ(recorder.m_aTexts[i].m_strText, kExpected[i]);
        EXPECT_EQ(recorder.m_aTexts[i].m_vScreen.y, -7.5f + 15.0f * float(i)) << i;
        EXPECT_EQ(recorder.m_aTexts[i].m_ulColor, 0xFFFFFFFFu) << i;
    }
    EXPECT_EQ(below, -7.5f + 60.0f);
}
