// The hub's station screens and the unlock pages on echo movies beside a real session: the crafting bench's
// material rows, tabs, pending actions and its one-time tutorial; the armory's slots, fresh armour stats and
// the equipped item's stats; the unlock galleries' two modes, icons and 'new' marks; the newspaper, which
// consumes what it announces.
#include "EchoMovieTest.h"
#include "Foundation/MXRandom.h"
#include "JobSystem/MXJobSystem.h"
#include "StandaloneFramework.h"
#include "TestLog.h"
#include "interfacecode/GHInterfaceCode_HubScreens.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// One list serves the crafting bench, the armory, the unlock galleries and the newspaper, so each
// screen uses only some of the names. The tests look the calls up in m_Log under these same
// spellings, so a method renamed in a screen has to be renamed here and in the expected strings as
// well.
const std::vector<std::string> kHubScreenMethods = {"initBaseClass",
                                                    "enableMouse",
                                                    "enableGamePad",
                                                    "SetTabState",
                                                    "ShowTutorial",
                                                    "ClearItems",
                                                    "SetItem",
                                                    "SetMaterials",
                                                    "SetArmorStats",
                                                    "SetItemStatName",
                                                    "SetItemStatAdditionalAttribute",
                                                    "SetWeaponData",
                                                    "ClearAttributeForWeapon",
                                                    "ClearAdditionalAttributeForWeapon",
                                                    "SetAttributeForWeaponData",
                                                    "SetAdditionalAttributeForWeaponData",
                                                    "addUpgrade",
                                                    "addingUpgradesFinished",
                                                    "setMenuVariant_StoryUnlocks",
                                                    "DescribeUnlock",
                                                    "DescribingUnlocksFinished"};

// Fixture for the tests that need a session. The tests write straight into the session's player
// data and then open a screen on it, so what the screen sends to the movie can be compared with
// figures the test chose itself.
class HubScreens : public GHEchoMovieTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since m_pSession is read two lines below.
        GHEchoMovieTest::SetUp();
        GHTestReflection();
        m_pData = m_pSession->GetPlayerData();
        // A fatal failure here keeps the test body from running, so the bodies can use both
        // pointers without checking them again.
        ASSERT_NE(m_pData->m_pInventoryData, nullptr);
        ASSERT_NE(m_pData->m_pUnlockables, nullptr);
    }
    void TearDown() override
    {
        // A save may still be running when the test body ends, for instance the one for the
        // tutorial mark. The loop waits in the job system until the session reports that saving is
        // done, and it must come before the base TearDown because it still asks m_pSession.
        while (!m_pSession->IsSavingDone())
            MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
        GHEchoMovieTest::TearDown();
    }
    static void Push(GHInterfaceCode& screen, const char* key)
    {
        const MXInterfaceValue value = Key(key);
        // The reference form of dynamic_cast throws std::bad_cast if the screen is not a movie
        // screen, so a wrong type fails the test at once. The cast to MXInterfaceCallback then
        // selects the OnCallback of that interface. The value lives on the stack and is good only
        // for the length of the call.
        static_cast<MXInterfaceCallback&>(dynamic_cast<GHInterfaceCode_MovieScreen&>(screen))
            .OnCallback("buttonPushed", &value, 1);
    }
    static void Select(GHInterfaceCode_MovieScreen& screen, uint32_t index)
    {
        // A selection arrives under the same callback name as a button, told apart by its first
        // value and with the index as a second one. The index is passed on unchecked, which lets
        // tests select beyond the end of a list.
        const MXInterfaceValue values[2] = {Key("selecteditemchanged"),
                                            GHInterfaceCode::UnsignedValue(index)};
        screen.OnCallback("buttonPushed", values, 2);
    }
    // An item of a slot held in the saved list; the list owns it.
    GHProjectData_EquipmentInstance* Hold(eGHItemType type, eGHItemQuality quality)
    {
        auto* item = new GHProjectData_EquipmentInstance();
        item->m_eQuality = quality;
        // The type picks the list and the order of the calls gives the index: the first barrel
        // held is item 0 for Select, the second is item 1.
        m_pData->m_pInventoryData->m_apInventoryItems[type].push_back(item);
        return item;
    }
    // Upgrades that need unlocking, in this order, as the unlock table of the profile.
    void LockedUpgrades(std::initializer_list<GHProjectData_MetaUpgrade*> upgrades)
    {
        GHPlayerUnlockableData* unlocks = m_pData->m_pUnlockables;
        unlocks->m_aUpgradeUnlockTable.assign(upgrades.begin(), upgrades.end());
        // One empty condition per upgrade, so that the conditions keep the same length and order
        // as the table.
        unlocks->m_aUpgradeUnlockConditions.assign(upgrades.size(), {});
        // Marks the table filled in above as already built, so the test's own upgrades stand as
        // the table.
        unlocks->m_bUpgradeUnlockTableBuilt = true;
        // The unlocked upgrades and their two mark lists belong together by index, so they are
        // emptied together. Clearing only one would leave marks that refer to the wrong upgrade.
        unlocks->m_apUnlockedMetaUpgrades.clear();
        unlocks->m_abUnlockedUpgradeIsNew.clear();
        unlocks->m_abUnlockedUpgradeIsPickedUp.clear();
    }

    // Borrowed from the session in SetUp; the fixture does not delete it.
    GHPlayerData* m_pData = nullptr;
};
} // namespace

// ---- Crafting ----

TEST(CraftingMaterials, TheRowReadsTheChangeOfTheFiguresAgainstTheStock)
{
    // A is the weapon as it is and B the weapon with the selected part. The summary reads A, then
    // the signed difference to B, then the stock; the base text leaves out the difference. Each
    // state looks at its own figure: 0 if the figure is 0, 1 if the stock covers it, -1 if it does
    // not. For 3, 5 and a stock of 4 that gives "3 + 2", with -1 for B because 5 > 4 and 1 for A.
    // A figure equal to the stock still counts as covered, as the last row shows.
    const struct
    {
        uint32_t m_ulA, m_ulB, m_ulStock;
        const char* m_szSummary;
        const char* m_szBase;
        int32_t m_iStateB, m_iStateA;
    } cases[] = {
        {3, 5, 4, "3 + 2 ( Stock: 4", "3 ( Stock: 4", -1, 1}, // B beyond the stock
        {5, 3, 4, "5 - 2 ( Stock: 4", "5 ( Stock: 4", 1, -1},
        {2, 2, 9, "2 ( Stock: 9", "2 ( Stock: 9", 1, 1}, // equal figures: the base text
        {0, 0, 0, "0 ( Stock: 0", "0 ( Stock: 0", 0, 0}, // nothing asked: no state
        {0, 4, 4, "0 + 4 ( Stock: 4", "0 ( Stock: 4", 1, 0},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.m_szSummary);
        const auto row =
            GHInterfaceCode_CraftingMenu::DescribeMaterial(test.m_ulA, test.m_ulB, test.m_ulStock, "Stock");
        EXPECT_EQ(row.m_strSummary, test.m_szSummary);
        EXPECT_EQ(row.m_strBase, test.m_szBase);
        EXPECT_EQ(row.m_iStateB, test.m_iStateB);
        EXPECT_EQ(row.m_iStateA, test.m_iStateA);
    }
}

TEST_F(HubScreens, TheCraftingBenchShowsItsTutorialOnceAndSavesThatItDid)
{
    // Set explicitly, so the first visit shows the tutorial whatever the session's data started
    // with.
    m_pData->m_bCraftingTutorialShown = false;
    m_pData->m_pInventoryData->m_ulInventoryMaterial[ITEMQUALITY_RARE] = 7;
    // Each visit builds a new screen, so only the mark in the player data can tell the second
    // visit that the tutorial has been shown.
    for (int visit = 0; visit < 2; ++visit)
    {
        SCOPED_TRACE(visit);
        // Emptied per visit, so the counts below belong to one visit alone.
        m_Log.m_aCalls.clear();
        GHInterfaceCode_CraftingMenu screen;
        screen.SetInterface(Echo(kHubScreenMethods));
        Push(screen, "uicreated");
        EXPECT_EQ(screen.m_iTab, ITEMTYPE_WEAPON_ENGINE) << "the bench opens on the engines";
        EXPECT_EQ(screen.m_iAction, GHInterfaceCode_CraftingMenu::ACTION_OPEN);
        EXPECT_EQ(m_Log.Of("SetTabState"), std::vector<std::string>{"SetTabState 1"});
        EXPECT_EQ(m_Log.Of("ShowTutorial").size(), visit == 0 ? 1u : 0u);
        EXPECT_TRUE(m_pData->m_bCraftingTutorialShown);
        const auto materials = m_Log.Of("SetMaterials");
        ASSERT_EQ(materials.size(), 5u) << "one row per quality";
        // Rows are numbered from 1 while the vector and the qualities start at 0, so index 2 is
        // row 3, the rare one. Both states are 0 in spite of the stock of 7, because the weapon
        // uses no rare part.
        EXPECT_EQ(materials[2], "SetMaterials 3 '0 ( str_Stock: 7' '0 ( str_Stock: 7' 0 0");
        EXPECT_EQ(m_Log.Of("SetWeaponData").size(), 2u) << "the weapon as it is and with the part";
        EXPECT_EQ(m_Log.Of("SetAttributeForWeaponData").size(), 18u);
    }
}

// The bench's two figures count the weapon's parts by quality, as it is and with the selected part in its
// slot, against the stock of that quality: an uncommon barrel in place of a common one moves one from the
// common row to the uncommon row, and a quality with no stock is marked as not covered.
TEST_F(HubScreens, TheCraftingMaterialsCompareTheWeaponsPartsWithTheSelectedOne)
{
    m_pData->m_bCraftingTutorialShown = true;
    // Points into the live inventory and is not a copy, so the last check of this test reads the
    // real stock after the screen has worked with it.
    uint32_t* stock = m_pData->m_pInventoryData->m_ulInventoryMaterial;
    stock[ITEMQUALITY_COMMON] = 5;
    // The first run slot may be empty, so a run is created only when none is there and is left in
    // the player data.
    if (!m_pData->m_ppRunData[0])
        m_pData->m_ppRunData[0] = new GHPlayerRunData();
    GHPlayerRunData* run = m_pData->m_ppRunData[0];
    // The run's old weapon is released before its pointer is overwritten; deleting a null pointer
    // does nothing.
    delete run->m_pWeapon;
    run->m_pWeapon = new GHProjectData_EquipmentWeaponInstance();
    auto part = [](eGHItemQuality quality)
    {
        auto* item = new GHProjectData_EquipmentInstance();
        item->m_eQuality = quality;
        return item;
    };
    // The weapon counts two common parts, frame and barrel, and one rare part, the engine. The
    // uncommon barrel held below is the only entry of its list and so has index 0.
    run->m_pWeapon->m_pFrame = part(ITEMQUALITY_COMMON);
    run->m_pWeapon->m_pEngine = part(ITEMQUALITY_RARE);
    run->m_pWeapon->m_pBarrel = part(ITEMQUALITY_COMMON);
    Hold(ITEMTYPE_WEAPON_BARREL, ITEMQUALITY_UNCOMMON);

    GHInterfaceCode_CraftingMenu screen;
    screen.SetInterface(Echo(kHubScreenMethods));
    Push(screen, "uicreated");
    Push(screen, "barrels");
    // Opening the bench and changing the tab have already sent rows. Without this the count of
    // five below would include them.
    m_Log.m_aCalls.clear();
    Select(screen, 0);
    const std::vector<std::string> rows = m_Log.Of("SetMaterials");
    ASSERT_EQ(rows.size(), 5u);
    // Replacing the common barrel takes the common figure from 2 to 1, both within the stock of 5,
    // hence 1 and 1. The uncommon figure goes from 0 to 1 with no stock, hence -1 for the new
    // figure and 0 for the old one. The rare figure stays 1 against a stock of 0, so the text has
    // no difference and both states are -1.
    EXPECT_EQ(rows[ITEMQUALITY_COMMON], "SetMaterials 1 '2 - 1 ( str_Stock: 5' '2 ( str_Stock: 5' 1 1");
    EXPECT_EQ(rows[ITEMQUALITY_UNCOMMON], "SetMaterials 2 '0 + 1 ( str_Stock: 0' '0 ( str_Stock: 0' -1 0");
    EXPECT_EQ(rows[ITEMQUALITY_RARE], "SetMaterials 3 '1 ( str_Stock: 0' '1 ( str_Stock: 0' -1 -1")
        << "the engine stays as it is";

    // Out of the list's range the weapon is compared with itself.
    m_Log.m_aCalls.clear();
    // The list holds one barrel, so index 4 finds nothing to substitute and both figures come out
    // as 2.
    Select(screen, 4);
    EXPECT_EQ(m_Log.Of("SetMaterials")[ITEMQUALITY_COMMON],
              "SetMaterials 1 '2 ( str_Stock: 5' '2 ( str_Stock: 5' 1 1");
    // The figure with the selection is kept in the player data. It has to fall back to 0 here,
    // which shows that it is counted anew and does not keep the uncommon barrel of the selection
    // before.
    EXPECT_EQ(m_pData->m_pInventoryData->m_ulMaterialWithSelection[ITEMQUALITY_UNCOMMON], 0u);
    EXPECT_EQ(stock[ITEMQUALITY_COMMON], 5u) << "the stock itself is untouched";
}

TEST_F(HubScreens, TheCraftingTabsListTheirItemsAndTheButtonsSetTheAction)
{
    Hold(ITEMTYPE_AMMO, ITEMQUALITY_EXCEPTIONAL);
    Hold(ITEMTYPE_WEAPON_BARREL, ITEMQUALITY_COMMON);
    Hold(ITEMTYPE_WEAPON_BARREL, ITEMQUALITY_RARE);
    m_pData->m_bCraftingTutorialShown = true;
    GHInterfaceCode_CraftingMenu screen;
    screen.SetInterface(Echo(kHubScreenMethods));
    Push(screen, "uicreated");
    EXPECT_TRUE(m_Log.Of("SetItem").empty()) << "no engines held";

    // The rows run in order on one screen and depend on each other. "scrap" and "replace" are
    // actions that keep the current tab, so they expect the barrels opened just before, and
    // "nonsense" expects the 10 left by "weapons".
    const struct
    {
        const char* m_szKey;
        int32_t m_iTab;
        size_t m_ulItems;
    } tabs[] = {{"ammos", ITEMTYPE_AMMO, 1},
                {"barrels", ITEMTYPE_WEAPON_BARREL, 2},
                {"scrap", ITEMTYPE_WEAPON_BARREL, 2},
                {"replace", ITEMTYPE_WEAPON_BARREL, 2},
                {"frames", ITEMTYPE_WEAPON_FRAME, 0},
                {"weapons", 10, 0},
                {"nonsense", 10, 0}};
    for (const auto& tab : tabs)
    {
        SCOPED_TRACE(tab.m_szKey);
        m_Log.m_aCalls.clear();
        Push(screen, tab.m_szKey);
        EXPECT_EQ(screen.m_iTab, tab.m_iTab);
        // The tab check above has already shown that the key left the tab alone; the empty log
        // shows that it did not refresh either.
        if (std::string(tab.m_szKey) == "nonsense")
        {
            EXPECT_TRUE(m_Log.m_aCalls.empty()) << "an unknown key does nothing";
            continue;
        }
        EXPECT_EQ(m_Log.Of("ClearItems").size(), 1u) << "every tab key refreshes";
        EXPECT_EQ(m_Log.Of("SetItem").size(), tab.m_ulItems);
    }
    Push(screen, "ammos");
    // rfind with position 0 is a test for a prefix: it yields 0 only if the call starts with this
    // text.
    EXPECT_EQ(m_Log.Of("SetItem").back().rfind("SetItem 0 'ammo", 0), 0u) << "the type's name first";
    // The number at the end is the item's quality as stored, counted from 0, unlike the material
    // rows, which count from 1.
    EXPECT_NE(m_Log.Of("SetItem").back().find("' 'test_weapon.dds' 3"), std::string::npos);

    Push(screen, "testweapon");
    EXPECT_EQ(screen.m_iAction, GHInterfaceCode_CraftingMenu::ACTION_TESTWEAPON);
    Select(screen, 5); // beyond the list: the weapon without a substituted part
    EXPECT_EQ(screen.m_iAction, GHInterfaceCode_CraftingMenu::ACTION_OPEN) << "a refresh resets the request";
    // The index is kept as it was sent, not clamped to the one ammo in the list.
    EXPECT_EQ(screen.m_iSelectedItem, 5);
    for (const char* key : {"back", "acceptweapon"})
    {
        // Reset before each key, so that "acceptweapon" has to set the action itself and cannot
        // pass on what "back" left behind.
        screen.m_iAction = GHInterfaceCode_CraftingMenu::ACTION_OPEN;
        Push(screen, key);
        EXPECT_EQ(screen.m_iAction, GHInterfaceCode_CraftingMenu::ACTION_LEAVE) << key;
    }
}

// ---- Armory ----

TEST_F(HubScreens, TheArmoryListsTheSlotDrawsFreshStatsAndShowsTheEquippedItemsZeroAttributes)
{
    Hold(ITEMTYPE_ARMOR_1_HELMET, ITEMQUALITY_UNCOMMON);
    Hold(ITEMTYPE_ARMOR_4_GREAVES, ITEMQUALITY_LEGENDARY);
    GHPlayerRunData* run = m_pData->m_ppRunData[0];
    ASSERT_NE(run, nullptr);
    auto* helmet = new GHProjectData_EquipmentInstance();
    // Zeros sit at indices 0, 2, 3 and 4. The screen skips the 0.5 and stops after three, so the
    // zero at index 4 is not shown. The lines are numbered by what is shown, 1 to 3, not by the
    // attribute's index, which would have given 1, 3 and 4.
    for (float value : {0.0f, 0.5f, 0.0f, 0.0f, 0.0f})
    {
        auto* attribute = new GHProjectData_EquipmentAttributeInstance();
        attribute->m_fValue = value;
        helmet->m_apAttributes.push_back(attribute);
    }
    // The slot's old helmet is released before the new one takes its place; from then on the run
    // holds the helmet and the test must not delete it.
    delete run->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_1_HELMET];
    run->m_ppEquippedArmorAndAmmo[ITEMTYPE_ARMOR_1_HELMET] = helmet;

    GHInterfaceCode_ArmoryMenu screen;
    // No slot is chosen until "uicreated" arrives; the helmet slot is set in answer to it.
    EXPECT_EQ(screen.m_iSlot, 0);
    EXPECT_FALSE(screen.HandleInput(nullptr)) << "the state hands input straight to the movie";
    screen.SetInterface(Echo(kHubScreenMethods));
    Push(screen, "uicreated");
    EXPECT_EQ(screen.m_iSlot, ITEMTYPE_ARMOR_1_HELMET);
    EXPECT_EQ(m_Log.Of("SetTabState"), std::vector<std::string>{"SetTabState 2"});
    EXPECT_EQ(m_Log.Of("enableMouse").size(), 1u) << "whatever device is in use";
    // The name is empty because the held item was given none, and the 1 is its uncommon quality.
    EXPECT_EQ(m_Log.Of("SetItem"), std::vector<std::string>{"SetItem 0 '' 'test_weapon.dds' 1"});
    EXPECT_EQ(m_Log.Of("SetItemStatName"), std::vector<std::string>{"SetItemStatName 'Name of the Item'"});
    EXPECT_EQ(m_Log.Of("SetItemStatAdditionalAttribute"),
              (std::vector<std::string>{"SetItemStatAdditionalAttribute 1 '0 fire'",
                                        "SetItemStatAdditionalAttribute 2 '0 fire'",
                                        "SetItemStatAdditionalAttribute 3 '0 fire'"}))
        << "at most three, only the zero ones";

    // Five refreshes draw five fresh sets from the program-wide generator.
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    // The state is taken before the refreshes so that the check further down can show that they
    // drew from this generator.
    const uint32_t before = random.GetState();
    m_Log.m_aCalls.clear();
    for (int i = 0; i < 5; ++i)
        Push(screen, "replace");
    const auto stats = m_Log.Of("SetArmorStats");
    // Five refreshes of five rows each, from 'Head' to 'Total'. The values are random, so only the
    // start of a row can be compared.
    ASSERT_EQ(stats.size(), 25u);
    EXPECT_EQ(stats[0].rfind("SetArmorStats 1 'Head' ", 0), 0u) << stats[0];
    EXPECT_EQ(stats[4].rfind("SetArmorStats 5 'Total' ", 0), 0u) << stats[4];
    EXPECT_NE(random.GetState(), before);

    Push(screen, "legs");
    EXPECT_EQ(screen.m_iSlot, ITEMTYPE_ARMOR_4_GREAVES);
    EXPECT_EQ(m_Log.Of("SetItem").back(), "SetItem 0 '' 'test_weapon.dds' 4");
    m_Log.m_aCalls.clear();
    // Selecting is legal here, since one pair of greaves is held as item 0. The stats belong to
    // the equipped item and not to the selected one, so no name is sent.
    Select(screen, 0);
    EXPECT_TRUE(m_Log.Of("SetItemStatName").empty()) << "no greaves equipped";
    Push(screen, "back");
    EXPECT_EQ(screen.m_iAction, GHInterfaceCode_ArmoryMenu::ACTION_BACK);
    // A number without a stat gives this fixed text.
    EXPECT_STREQ(GHInterfaceCode_ArmoryMenu::ArmorStatName(6), "[ERROR]");
}

// ---- Unlock galleries ----

TEST(UnlockIcons, DdsIsAppendedUnlessTheTextAfterTheLastDotReadsDds)
{
    // Only the text after the last dot counts, and its case does not matter. "a.dds.png" ends in
    // png and gets the suffix; in "dir.v2/icon" the last dot lies in the folder, so the text after
    // it is "v2/icon" and the suffix is added too. An empty icon becomes ".dds", which the gallery
    // test below meets again.
    const std::pair<const char*, const char*> cases[] = {{"icon", "icon.dds"},
                                                         {"icon.DdS", "icon.DdS"},
                                                         {"a.dds.png", "a.dds.png.dds"},
                                                         {"", ".dds"},
                                                         {"dir.v2/icon", "dir.v2/icon.dds"}};
    for (const auto& [icon, file] : cases)
        EXPECT_EQ(GHInterfaceCode_UnlocksMenu::IconFile(icon), file) << icon;
}

TEST_F(HubScreens, EachGalleryListsOnlyItsKindByIdAndSeeingANewEntryClearsItsMark)
{
    // The ids 7, 1 and 2 differ from the order in the table, so a list in table order would fail.
    // What puts an upgrade in the story gallery is its story text, which only one of the three
    // has.
    GHProjectData_MetaUpgrade plain, story, later;
    plain.m_strName = "plain";
    plain.m_uiUpgradeID = 7;
    plain.m_strIcon = "plain_icon";
    later.m_strName = "later";
    later.m_uiUpgradeID = 2;
    story.m_strName = "story";
    story.m_uiUpgradeID = 1;
    story.m_strStoryContents = "Found in the mud.";
    LockedUpgrades({&plain, &story, &later});
    // "later" stays locked on purpose: the gallery lists it all the same, with false in both
    // places where the unlocked and still new "plain" has true.
    m_pData->m_pUnlockables->UnlockMetaUpgrade(&plain);
    m_pData->m_pUnlockables->UnlockMetaUpgrade(&story);

    for (bool storyVariant : {false, true})
    {
        SCOPED_TRACE(storyVariant);
        m_Log.m_aCalls.clear();
        GHInterfaceCode_UnlocksMenu screen;
        screen.Init(Echo(kHubScreenMethods), storyVariant);
        EXPECT_TRUE(screen.HandleInput(nullptr)) << "the gallery keeps the input";
        Push(screen, "uicreated");
        EXPECT_TRUE(screen.IsMovieCreated());
        const auto listed = m_Log.Of("addUpgrade");
        if (storyVariant)
            EXPECT_EQ(listed,
                      std::vector<std::string>{"addUpgrade 'story' 'story' 'Long text about the upgrade "
                                               "here.' '.dds' true '' true 'Found in the mud.' '' 0 1"});
        else
            EXPECT_EQ(listed,
                      (std::vector<std::string>{
                          "addUpgrade 'later' 'later' 'Long text about the upgrade here.' '.dds' false '' "
                          "false '' '' 0 1",
                          "addUpgrade 'plain' 'plain' 'Long text about the upgrade here.' 'plain_icon.dds' "
                          "true '' true '' '' 0 1"}))
                << "by id";
        EXPECT_EQ(m_Log.Of("setMenuVariant_StoryUnlocks"),
                  std::vector<std::string>{std::string("setMenuVariant_StoryUnlocks ") +
                                           (storyVariant ? "true" : "false")});
        // Listing new entries does not clear their marks; that takes a "NoLongerNew" from the
        // movie, as below.
        EXPECT_FALSE(screen.NewMarksCleared());
        Push(screen, "back");
        EXPECT_EQ(screen.m_iBackRequested, 1);
        // Fetched before DeInit, because the pointer is still needed afterwards to remove the
        // movie from the process.
        MXInterface* movie = screen.GetInterface();
        screen.DeInit();
        m_Process.RemoveInterface(movie);
    }

    GHInterfaceCode_UnlocksMenu screen;
    MXInterface* movie = Echo(kHubScreenMethods);
    screen.Init(movie, false);
    bool isNew = false;
    // The second pass repeats the message for an entry that is no longer new: it is logged again
    // and does no harm. The log object is created inside the loop, so each pass counts its own
    // single line.
    for (int twice = 0; twice < 2; ++twice)
    {
        MXTestLogInterface log;
        const MXInterfaceValue name = Key("plain");
        screen.OnCallback("NoLongerNew", &name, 1);
        EXPECT_EQ(log.Count(0, "this unlockable is no longer new: plain"), 1);
    }
    EXPECT_TRUE(screen.NewMarksCleared());
    EXPECT_TRUE(m_pData->m_pUnlockables->IsUpgradeUnlocked_Meta(&plain, &isNew, nullptr, nullptr));
    EXPECT_FALSE(isNew);
    const MXInterfaceValue unknown = Key("nobody");
    screen.OnCallback("NoLongerNew", &unknown, 1); // changes nothing, still counts as cleared
    screen.DeInit();
    m_Process.RemoveInterface(movie);
}

// ---- Newspaper ----

TEST_F(HubScreens, TheNewspaperAnnouncesWhatIsNewOnceAndThenOnlyFinishes)
{
    GHProjectData_HeroClass old, fresh;
    old.m_strName = "old_hero";
    fresh.m_strName = "fresh_hero";
    GHPlayerUnlockableData* unlocks = m_pData->m_pUnlockables;
    unlocks->m_apHeroClasses.clear();
    unlocks->m_abUnlockedHeroIsNew.clear();
    unlocks->UnlockHeroClass(&old);
    // back() is the mark of the hero unlocked last, so this must come before the next unlock, or
    // the wrong hero would lose its mark.
    unlocks->m_abUnlockedHeroIsNew.back() = false;
    unlocks->UnlockHeroClass(&fresh);
    GHProjectData_MetaUpgrade plain, story;
    plain.m_strName = "plain";
    plain.m_strIcon = "plain_icon";
    story.m_strName = "story";
    story.m_strStoryContents = "Found in the mud.";
    LockedUpgrades({&plain, &story});
    unlocks->UnlockMetaUpgrade(&plain);
    unlocks->UnlockMetaUpgrade(&story);
    // Brought to one mark per unlocked upgrade before the marks are set by index: 0 is "plain", 1
    // is "story".
    unlocks->m_abUnlockedUpgradeIsPickedUp.resize(2);
    for (size_t i = 0; i < 2; ++i)
        unlocks->m_abUnlockedUpgradeIsPickedUp[i] = true; // the story one was read too
    unlocks->m_uiNewlyGainedBoons = 2;
    m_pData->m_uiNumBoons = 5;

    // Heroes come first, then upgrades, then the boons with the newly gained 2 before the total of
    // 5. The old hero is missing because its mark is off, and the story upgrade is missing
    // although it was picked up. The icon goes out as stored, without the ".dds" the galleries
    // add.
    const std::vector<std::string> first = {"DescribeUnlock 'character' 'fresh_hero' ''",
                                            "DescribeUnlock 'upgrade' 'plain' 'plain_icon'",
                                            "DescribeUnlock 'perk_reroll' '2' '5'"};
    // The second showing uses a new page and a new movie on the same player data, so an empty list
    // there proves that the first one used up the marks and the boon count.
    for (int showing = 0; showing < 2; ++showing)
    {
        SCOPED_TRACE(showing);
        m_Log.m_aCalls.clear();
        GHInterfaceCode_Newspaper paper;
        MXInterface* movie = Echo(kHubScreenMethods);
        // The announcements are sent from within Init; unlike the other screens, the page needs no
        // "uicreated" first.
        paper.Init(movie);
        EXPECT_EQ(m_Log.Of("DescribeUnlock"), showing == 0 ? first : std::vector<std::string>{});
        EXPECT_EQ(m_Log.Of("DescribingUnlocksFinished").size(), 1u);
        EXPECT_EQ(unlocks->m_uiNewlyGainedBoons, 0u);
        for (bool mark : unlocks->m_abUnlockedHeroIsNew)
            EXPECT_FALSE(mark);
        for (bool mark : unlocks->m_abUnlockedUpgradeIsPickedUp)
            EXPECT_FALSE(mark) << "the story one's mark goes too";

        // The two wrong calls each get one half right: the proper value under the wrong callback
        // name, then the proper name with the wrong value.
        const MXInterfaceValue finished = Key("finished"), other = Key("closed");
        paper.OnCallback("buttonPushed", &finished, 1);
        paper.OnCallback("Newspaper", &other, 1);
        EXPECT_FALSE(paper.IsFinished()) << "only \"Newspaper\" \"finished\" ends the page";
        paper.OnCallback("Newspaper", &finished, 1);
        EXPECT_TRUE(paper.IsFinished());
        // Finishing also hides the movie's root element. The movie itself still exists here and is
        // removed only after DeInit.
        EXPECT_FALSE(movie->GetRootElement()->GetVisible());
        paper.DeInit();
        m_Process.RemoveInterface(movie);
    }
}
