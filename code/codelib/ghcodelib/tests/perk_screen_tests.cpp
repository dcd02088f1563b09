// The perk screen on an echo movie beside a real session: a level-up offers two perks and accepting one
// claims a level and saves; a re-roll offers the held perk first and replaces it only when the new one is
// taken; with too few perks to draw both offers show the one left, or the level is claimed without an
// offer; the materials show the perk points and the cost of another.
#include "EchoMovieTest.h"
#include "JobSystem/MXJobSystem.h"
#include "StandaloneFramework.h"
#include "interfacecode/GHInterfaceCode_ManagePerks.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "resources/GHResourcePlugin_GameData.h"
#include "session/GHGameSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The names given to the echo movie in Open. The tests look calls up in m_Log under these same
// spellings, so a name must match here and in the checks.
const std::vector<std::string> kPerkScreenMethods = {"initBaseClass",
                                                     "enableMouse",
                                                     "enableGamePad",
                                                     "SetMainTitle",
                                                     "SetCrafting",
                                                     "AddPerksToListBegin",
                                                     "AddPerksToList",
                                                     "AddPerksToListFinished",
                                                     "playPlayerCharacterAnimation",
                                                     "addNewPerkData",
                                                     "allPerksSent",
                                                     "allPerksSentReroll"};

// A hero class holding one perk, a second perk that can be drawn, and the profile playing that class.
class ManagePerksScreen : public GHEchoMovieTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the lines below use the session it provides.
        GHEchoMovieTest::SetUp();
        GHTestReflection();
        GHResourceDescriptor_Perks::GetInstance();
        m_Gunner.m_strName = "perk_gunner";
        m_Held.m_strName = "perk_held";
        // The record starts with one pick of this perk out of 3, and the other perk has 0 of 2, so
        // both still have room and a level-up can draw either.
        m_Held.m_uiMaxPicks = 3;
        m_Fresh.m_strName = "perk_fresh";
        m_Fresh.m_uiMaxPicks = 2;
        for (GHProjectData_Perk* perk : {&m_Held, &m_Fresh})
        {
            // %LEVEL becomes the base value plus the level value times the picks: 10 + 5 * 1 = 15
            // at one pick and 20 at two. The values must stay nonzero per level, or the text for
            // the current pick and the next one would be equal.
            perk->m_strDescription = "Gain %LEVEL more.";
            perk->m_fBaseValue = 10.0f;
            perk->m_fLevelValue = 5.0f;
        }
        m_pData = m_pSession->GetPlayerData();
        m_pData->m_pSelectedHeroClass = &m_Gunner;
        // Entries of the run data can be null. Those that exist are pointed at the same class as
        // the profile.
        for (GHPlayerRunData* run : m_pData->m_ppRunData)
            if (run)
                run->m_pClass = &m_Gunner;
        // Adding with false does not touch the level: a later test claims one level and expects
        // the count to be 1, which means it started at 0.
        Record()->AddPerk(&m_Held, false);
    }
    void TearDown() override
    {
        // A test may end with its save still running, as the last one here does, so the save is
        // finished before the base fixture is torn down.
        WaitForSave();
        GHEchoMovieTest::TearDown();
    }
    // Looks the record up anew on each call, so the checks read the profile's present state and
    // not a pointer kept from before a choice.
    GHPlayerCharacterPerks* Record() { return m_pData->GetCharacterPerks(0, &m_Gunner); }
    // The screen on its movie, told that the movie is up.
    std::unique_ptr<GHInterfaceCode_ManagePerks> Open(const char* rerollPerk)
    {
        auto screen = std::make_unique<GHInterfaceCode_ManagePerks>();
        // The offers are already in the log when Open returns, so the perk to re-roll and the
        // class have to be set before the movie is attached and announced.
        screen->SetRerollPerk(rerollPerk);
        screen->SetHeroClass(&m_Gunner);
        screen->SetInterface(Echo(kPerkScreenMethods));
        const MXInterfaceValue created = Key("uicreated");
        screen->OnCallback("windowmessages", &created, 1);
        return screen;
    }
    static void Accept(GHInterfaceCode_ManagePerks& screen, double choice)
    {
        // The choice travels as a double, counted from 1, which lets a test send a fraction such
        // as 1.5 as well.
        const MXInterfaceValue values[2] = {Key("accept"), GHInterfaceCode::NumberValue(choice)};
        screen.OnCallback("newperk_window", values, 2);
    }
    void WaitForSave()
    {
        // Loops on the session's own answer, not on the outcome of a single wait. With no save
        // running it returns at once, so cases that save nothing may call it too.
        while (!m_pSession->IsSavingDone())
            MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
    }
    // "addNewPerkData" as the echo reports it for a perk at a stack count.
    std::string Offer(uint32_t number, const GHProjectData_Perk& perk, bool next, uint32_t stacks)
    {
        // The description comes from the record as it is now, so build the expected text before
        // accepting a choice changes the picks. The stack count is the caller's expectation and is
        // not worked out here.
        return "addNewPerkData " + std::to_string(number) + " '" + perk.m_strName + "' '" +
               Record()->GetPerkDescription(&perk, next) + "' " + std::to_string(stacks) + " " +
               std::to_string(perk.m_uiMaxPicks) + " ''";
    }

    GHProjectData_HeroClass m_Gunner;
    GHProjectData_Perk m_Held, m_Fresh;
    // Borrowed from the session and never freed here.
    GHPlayerData* m_pData = nullptr;
};
} // namespace

TEST_F(ManagePerksScreen, ARerollOffersTheHeldPerkFirstAndReplacesItOnlyWhenTheNewOneIsTaken)
{
    // Guards the comparison below: if both texts were equal, an offer showing the wrong one of
    // them would go unnoticed.
    ASSERT_NE(Record()->GetPerkDescription(&m_Held, false), Record()->GetPerkDescription(&m_Held, true));
    const struct
    {
        double m_dChoice;
        const GHProjectData_Perk* m_pHeldAfter;
    } cases[] = {{1.0, &m_Held}, {2.0, &m_Fresh}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.m_dChoice);
        m_Log.m_aCalls.clear();
        auto screen = Open("perk_held");
        // Held at one pick shows its current 15, and the new perk shows what its first pick would
        // give, also 15. Were the held perk shown as a further pick, it would read 20.
        EXPECT_EQ(m_Log.Of("addNewPerkData"),
                  (std::vector<std::string>{Offer(1, m_Held, false, 1), Offer(2, m_Fresh, true, 1)}))
            << "the held perk at its own stacks, the new one at one more";
        EXPECT_EQ(m_Log.Of("allPerksSentReroll").size(), 1u);
        EXPECT_TRUE(m_Log.Of("allPerksSent").empty());
        EXPECT_TRUE(m_Log.Of("playPlayerCharacterAnimation").empty()) << "a re-roll plays no animation";

        const uint32_t level = Record()->m_ulLevel;
        Accept(*screen, test.m_dChoice);
        EXPECT_EQ(screen->m_iAction, GHInterfaceCode_ManagePerks::ACTION_DONE);
        ASSERT_EQ(Record()->m_apPerks.size(), 1u) << "a re-roll swaps, never adds";
        // Compares identity and not addresses, since the record's entry need not be the project's
        // own object.
        EXPECT_TRUE(GHProjectData_Perk::IsSamePerk(Record()->m_apPerks[0], test.m_pHeldAfter));
        EXPECT_EQ(Record()->m_ulLevel, level) << "a re-roll claims no level";
        // Checked before WaitForSave lets the save finish. Choice 1 starts a save too, although
        // the held perk stays.
        EXPECT_FALSE(m_pSession->IsSavingDone()) << "the choice is being saved";
        WaitForSave();
        // The next round re-rolls the perk held now.
        screen.reset();
        // Puts the held perk back after choice 2; after choice 1 it swaps the perk for itself.
        Record()->ReplacePerk(test.m_pHeldAfter, &m_Held);
    }
}

TEST_F(ManagePerksScreen, AcceptingAnOfferAddsItClaimsALevelAndSavesWhileOtherChoicesChangeNothing)
{
    const struct
    {
        double m_dChoice;
        // Only exactly 1 and 2 are choices. 0 and 3 lie just outside, and 1.5 would be taken as
        // offer 1 if the number were cut to an integer.
        bool m_bTaken;
    } cases[] = {{1.0, true}, {2.0, true}, {3.0, false}, {0.0, false}, {1.5, false}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.m_dChoice);
        // Set again for each case because a taken perk moves one level across: 2 and 1 become 3
        // and 0.
        Record()->m_ulLevel = 2;
        Record()->m_ulLevelUnclaimed = 1;
        m_Log.m_aCalls.clear();
        auto screen = Open("");
        ASSERT_EQ(m_Log.Of("addNewPerkData").size(), 2u);
        EXPECT_EQ(m_Log.Of("allPerksSent").size(), 1u);
        EXPECT_EQ(m_Log.Of("playPlayerCharacterAnimation"),
                  std::vector<std::string>{"playPlayerCharacterAnimation 'perk_gunner'"});
        const GHProjectData_Perk* first = screen->GetOffer(1);
        const GHProjectData_Perk* second = screen->GetOffer(2);
        ASSERT_TRUE(first && second);
        EXPECT_NE(first, second) << "two perks can be drawn: the offers differ";
        // A rejected choice has no perk of its own, so the second offer stands in and its stack
        // count must stay put.
        const GHProjectData_Perk* chosen = test.m_dChoice == 1.0 ? first : second;
        const uint32_t stacksBefore = Record()->GetPerkStackCount(chosen);
        const size_t heldBefore = Record()->m_apPerks.size();

        Accept(*screen, test.m_dChoice);
        EXPECT_EQ(screen->m_iAction, GHInterfaceCode_ManagePerks::ACTION_DONE)
            << "the screen closes either way";
        // The record has one entry per pick, not per perk: taking the held perk again gives two
        // entries and a stack count of 2.
        EXPECT_EQ(Record()->m_apPerks.size(), heldBefore + (test.m_bTaken ? 1 : 0));
        EXPECT_EQ(Record()->GetPerkStackCount(chosen), stacksBefore + (test.m_bTaken ? 1 : 0));
        EXPECT_EQ(Record()->m_ulLevel, test.m_bTaken ? 3u : 2u);
        EXPECT_EQ(Record()->m_ulLevelUnclaimed, test.m_bTaken ? 0u : 1u);
        EXPECT_EQ(m_pSession->IsSavingDone(), !test.m_bTaken) << "only a taken perk is saved";
        WaitForSave();
        // Back to the one held perk for the next case.
        while (Record()->m_apPerks.size() > 1)
        {
            // Removing the entry from the array does not free it, so it is deleted first.
            delete Record()->m_apPerks.back();
            Record()->m_apPerks.pop_back();
        }
        // The entry that remains may be the perk just taken, so it is swapped back if needed.
        if (!GHProjectData_Perk::IsSamePerk(Record()->m_apPerks[0], &m_Held))
            Record()->ReplacePerk(Record()->m_apPerks[0], &m_Held);
    }
}

TEST_F(ManagePerksScreen, OnePerkLeftIsOfferedTwiceAndNoPerkLeftClaimsTheLevelWithoutAnOffer)
{
    m_Held.m_uiMaxPicks = 1; // held at its maximum: only "fresh" can be drawn
    Record()->m_ulLevelUnclaimed = 2;
    auto screen = Open("");
    EXPECT_EQ(m_Log.Of("addNewPerkData"),
              (std::vector<std::string>{Offer(1, m_Fresh, true, 1), Offer(2, m_Fresh, true, 1)}));
    EXPECT_EQ(screen->m_iAction, GHInterfaceCode_ManagePerks::ACTION_OPEN);

    m_Fresh.m_uiMaxPicks = 0;
    m_Log.m_aCalls.clear();
    // Asks the screen that is already open to draw again, now that neither perk has room: held is
    // at 1 of 1 and fresh allows 0.
    const MXInterfaceValue request = Key("requestPerkValues");
    screen->OnCallback("newperk_window", &request, 1);
    EXPECT_TRUE(m_Log.Of("addNewPerkData").empty());
    EXPECT_TRUE(m_Log.Of("allPerksSent").empty());
    EXPECT_EQ(screen->m_iAction, GHInterfaceCode_ManagePerks::ACTION_DONE);
    EXPECT_EQ(Record()->m_ulLevelUnclaimed, 1u) << "the level is claimed so that it is not offered again";
    EXPECT_EQ(Record()->m_ulLevel, 1u);

    // "close" leaves the level unclaimed: its owner opens the screen again.
    m_Fresh.m_uiMaxPicks = 2;
    // Fresh can be drawn again, so this screen has something to offer and stays open instead of
    // claiming the last level.
    auto closed = Open("");
    EXPECT_EQ(closed->m_iAction, GHInterfaceCode_ManagePerks::ACTION_OPEN);
    const MXInterfaceValue close = Key("close");
    closed->OnCallback("windowmessages", &close, 1);
    EXPECT_EQ(closed->m_iAction, GHInterfaceCode_ManagePerks::ACTION_DONE);
    EXPECT_EQ(Record()->m_ulLevelUnclaimed, 1u);
}

// The uncommon material the player collected stays its own figure: the screen shows the perk points in its
// place without writing them over it, and buying a point spends none of it.
TEST_F(ManagePerksScreen, TheMaterialsShowThePerkPointsAndTheCostOfAnotherPerkUpToTheLimit)
{
    uint32_t* stock = m_pData->m_pInventoryData->m_ulInventoryMaterial;
    stock[ITEMQUALITY_COMMON] = 11;
    stock[ITEMQUALITY_UNCOMMON] = 7;
    GHProjectData_GlobalConfig config;
    config.m_pLoot->m_uiMaxPerks = 2;
    // The limit of 2 reaches the screen only if this local object is the one the global lookup
    // returns.
    ASSERT_EQ(GHProjectData_GlobalConfig::GetGlobalConfig(), &config);
    const struct
    {
        uint32_t m_uiPlayerLevel;
        uint32_t m_uiHeld;
        // Points are the player level minus the perks held, 5 - 1 = 4 in the first case. In the
        // last, 2 - 3 would wrap to a huge unsigned number, so 0 is expected.
        uint32_t m_uiPoints, m_uiCost, m_uiLimit;
    } cases[] = {
        {5, 1, 4, 1, 999}, // below the limit another perk costs one point
        {5, 2, 3, 0, 999}, // at the limit nothing more is bought
        {5, 3, 2, 0, 0},   // above it the limit closes
        {2, 3, 0, 0, 0},   // more perks than levels: no points, never below 0
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.m_uiHeld);
        m_pData->m_uiPlayerLevel = test.m_uiPlayerLevel;
        // Perks are only added and carry over between rounds, so the cases must be listed with a
        // rising held count.
        while (Record()->m_apPerks.size() < test.m_uiHeld)
            Record()->AddPerk(&m_Fresh, false);
        m_Log.m_aCalls.clear();
        // The screen is destroyed at the end of this statement; its calls stay in the log.
        Open("");
        const std::vector<std::string> crafting = m_Log.Of("SetCrafting");
        ASSERT_EQ(crafting.size(), 5u);
        for (uint32_t material = 0; material < 5; ++material)
        {
            // Material 1 carries the points instead of the 7 collected, and material 0 the 11 in
            // stock. The first case gives "SetCrafting 1 4 1 999" for material 1.
            const uint32_t count = material == 1 ? test.m_uiPoints : material == 0 ? 11 : 0;
            const uint32_t cost = material == 1 ? test.m_uiCost : 0;
            EXPECT_EQ(crafting[material], "SetCrafting " + std::to_string(material) + " " +
                                              std::to_string(count) + " " + std::to_string(cost) + " " +
                                              std::to_string(test.m_uiLimit));
        }
        // The title counts picks and can pass the limit, as in "3/2", while the list below names a
        // perk picked twice just once.
        EXPECT_EQ(m_Log.Of("SetMainTitle"), std::vector<std::string>{"SetMainTitle 'str_PerksUnlocked: (" +
                                                                     std::to_string(test.m_uiHeld) + "/2)'"});
        EXPECT_EQ(m_Log.Of("AddPerksToList").size(), test.m_uiHeld > 1 ? 2u : 1u) << "each perk held once";
        EXPECT_EQ(stock[ITEMQUALITY_UNCOMMON], 7u) << "the collected material is kept";
    }
    // Buying a point saves.
    const MXInterfaceValue purchase = Key("acceptpurchase");
    // The last case left the player at level 2, where three perks leave no point to buy.
    m_pData->m_uiPlayerLevel = 5;
    // This screen gets neither a movie nor a class, so the purchase has to work without them.
    auto screen = std::make_unique<GHInterfaceCode_ManagePerks>();
    screen->OnCallback("windowmessages", &purchase, 1);
    EXPECT_EQ(stock[ITEMQUALITY_UNCOMMON], 7u) << "5 levels, 3 perks: a point to buy, no material spent";
    EXPECT_EQ(stock[ITEMQUALITY_COMMON], 11u);
    EXPECT_FALSE(m_pSession->IsSavingDone());
}
