// Perks: defaults and archive order, values per pick, description tokens, picks and identity, the random
// offer, the chance of a firing and the money count kept per player.
#include "Foundation/MXRandom.h"
#include "GHNetworkTestSupport.h"
#include "Reflection/MXReflectionInterface.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHPerks.h"
#include "resources/GHResourcePlugin_GameData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
void PerkTestTypes()
{
    GHTestReflection();
    GHResourceDescriptor_Perks::GetInstance();
}
} // namespace

TEST(Perks, ANewPerkHoldsItsDefaultsAndTheArchiveItsMembersInOrder)
{
    PerkTestTypes();
    GHProjectData_Perk perk;
    EXPECT_EQ(perk.m_strName, "Name This Perk");
    EXPECT_EQ(perk.m_ePerk, GHPERK_COUNT);
    EXPECT_STREQ(MXEnumConverter<eGHPerk>::Get().GetString(perk.m_ePerk), "[NONE]");
    EXPECT_EQ(perk.m_uiMaxPicks, 1u);
    EXPECT_EQ(perk.m_ulRandomWeight, 1u);
    EXPECT_EQ(perk.m_strDescription, "Long text about the perk here.");
    EXPECT_EQ(perk.m_fChanceInPercent, 1.0f);
    EXPECT_EQ(perk.m_ePerkTigger, GHPERKTRIGGER_NONE);
    EXPECT_EQ(perk.m_ePerkAction, GHPERKACTION_NONE);
    EXPECT_FALSE(perk.m_bChanceIncreasesPerLevel || perk.m_bAddPrefabPerLevel || perk.m_pMetaUpgrade);
    EXPECT_STREQ(MXEnumConverter<eGHPerkTrigger>::Get().GetString(16), "[NONE]");
    EXPECT_STREQ(MXEnumConverter<eGHPerkAction>::Get().GetString(GHPERKACTION_GIVE_ORBITAL_SHIELD),
                 "GHPERKACTION_GIVE_ORBITAL_SHIELD");
    EXPECT_EQ(GHMemberNames(GHProjectData_Perk::GetReflectedDataType()),
              (std::vector<std::string>{"m_strName",
                                        "m_XRefGUID",
                                        "m_ulLocalIndex",
                                        "m_ePerk",
                                        "m_uiMaxPicks",
                                        "m_strDescription",
                                        "m_strIcon",
                                        "m_ulRandomWeight",
                                        "m_fBaseValue",
                                        "m_fLevelValue",
                                        "m_fOtherValue",
                                        "m_fSecondValue",
                                        "m_bLocalCoopOnlyHost",
                                        "m_bChanceIncreasesPerLevel",
                                        "m_bAddUpgradePerLevel",
                                        "m_bAddPrefabPerLevel",
                                        "m_ePerkTigger",
                                        "m_fChanceInPercent",
                                        "m_ePerkAction",
                                        "m_pShotPattern",
                                        "m_pMetaUpgrade",
                                        "m_pSpawnPrefab"}));

    auto* table = new GHProjectData_PerksTopLevel;
    table->m_pPerks.push_back(new GHProjectData_Perk);
    table->m_pPerks[0]->m_strName = "rt_perk";
    table->m_pPerks[0]->m_ePerk = GHPERK_EVASION;
    table->m_pPerks[0]->m_ePerkTigger = GHPERKTRIGGER_ON_SPEND_AMOUNT_OF_MONEY;
    table->m_pPerks[0]->m_fOtherValue = 250.0f;
    MXReflectedDataType* root = GHProjectData_PerksTopLevel::GetReflectedDataType();
    const std::vector<uint8_t> bytes = GHArchive(table, root);
    delete table;
    auto* loaded = static_cast<GHProjectData_PerksTopLevel*>(GHReadArchive(bytes, root));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_pPerks.size(), 1u);
    EXPECT_EQ(GHProjectData_Perk::FindById(GHPERK_EVASION), loaded->m_pPerks[0]);
    EXPECT_EQ(loaded->m_pPerks[0]->m_ePerkTigger, GHPERKTRIGGER_ON_SPEND_AMOUNT_OF_MONEY);
    EXPECT_EQ(loaded->m_pPerks[0]->m_fOtherValue, 250.0f);
    root->GetObjectConstructor()->Destroy(loaded);
    EXPECT_EQ(GHProjectData_Perk::FindById(GHPERK_EVASION), nullptr);
}

TEST(Perks, ValuesFollowThePicksAndTheDescriptionShowsThem)
{
    PerkTestTypes();
    GHProjectData_Perk perk;
    perk.m_fBaseValue = 5.0f;
    perk.m_fLevelValue = 2.0f;
    perk.m_fOtherValue = 0.25f;
    EXPECT_EQ(perk.GetValue(0), 0.0f);
    EXPECT_EQ(perk.GetValue(1), 7.0f);
    EXPECT_EQ(perk.GetValue(2), 9.0f);
    EXPECT_EQ(perk.GetNextValue(0), 7.0f);
    const std::string text = "%LEVEL now, %BASE base, %OTHERPERCENT%% other, %SECOND, %LEVELPERCENT";
    EXPECT_EQ(perk.ReplaceValueTokens(text, 1, false), "7 now, 5 base, 25%% other, 0, 700");
    EXPECT_EQ(perk.ReplaceValueTokens(text, 1, true), "9 now, 5 base, 25%% other, 0, 900");

    // Tuned values are floats: the tenths test looks at ten times the float, so 2.1 keeps its decimal
    // and 0.53 and 2.1 as percents (52.999996, 209.99998) show the one decimal they carry.
    perk.m_fBaseValue = 2.1f;
    perk.m_fOtherValue = 0.53f;
    perk.m_fSecondValue = 2.05f;
    EXPECT_EQ(perk.ReplaceValueTokens("%BASE|%OTHERPERCENT|%SECOND|%BASEPERCENT", 0, false),
              "2.1|53.0|2|210.0");
}

TEST(Perks, PicksCountTheSamePerkAndTheOfferLeavesOutFullAndExcludedOnes)
{
    PerkTestTypes();
    GHProjectData_Perk held, richer, never, other;
    held.m_strName = richer.m_strName = "offer_held";
    held.m_uiMaxPicks = 2;
    richer.m_fBaseValue = 99.0f; // the same perk: the values are no part of its identity
    never.m_strName = "offer_never";
    never.m_uiMaxPicks = 0;
    other.m_strName = "offer_other";
    other.m_ulRandomWeight = 3;
    EXPECT_TRUE(GHProjectData_Perk::IsSamePerk(&held, &richer));
    MXArray<GHProjectData_Perk*> record;
    record.push_back(&richer);
    record.push_back(nullptr);
    EXPECT_EQ(held.CountPicks(record), 1u);
    EXPECT_TRUE(held.CanBePicked(record));
    EXPECT_FALSE(never.CanBePicked(record));
    record.push_back(&held);
    EXPECT_FALSE(held.CanBePicked(record));

    // Held at its maximum and never pickable: only "other" can be offered; leaving it out offers nothing.
    MXRandomGeneratorCRT random(7);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(GHProjectData_Perk::ChooseRandomOffer(record, nullptr, random), &other);
    EXPECT_EQ(GHProjectData_Perk::ChooseRandomOffer(record, &other, random), nullptr);
    record.clear();
    int heldOffers = 0;
    for (int i = 0; i < 400; ++i)
        heldOffers += GHProjectData_Perk::ChooseRandomOffer(record, &other, random) != nullptr ? 1 : 0;
    EXPECT_EQ(heldOffers, 400) << "held and richer share weight 1 each; never has no room";
}

TEST(Perks, ChanceAndMoneyFiringsNeverFireOnNothingAndKeepTheirCountPerPlayer)
{
    PerkTestTypes();
    GHProjectData_Perk perk;
    MXRandomGeneratorCRT random(1);
    const struct
    {
        float m_fChance;
        bool m_bPerLevel;
        uint32_t m_uiPicks;
        int m_iExpectedOf100; // -1: some, neither none nor all
    } cases[] = {{1.0f, false, 1, 100}, {0.25f, true, 4, 100}, {0.0f, false, 3, 0},
                 {-1.0f, true, 3, 0},   {0.25f, true, 0, 0},   {0.5f, false, 1, -1}};
    for (const auto& entry : cases)
    {
        perk.m_fChanceInPercent = entry.m_fChance;
        perk.m_bChanceIncreasesPerLevel = entry.m_bPerLevel;
        int fired = 0;
        for (int i = 0; i < 100; ++i)
            fired += perk.TakesEffect(entry.m_uiPicks, random) ? 1 : 0;
        if (entry.m_iExpectedOf100 < 0)
            EXPECT_TRUE(fired > 0 && fired < 100) << entry.m_fChance;
        else
            EXPECT_EQ(fired, entry.m_iExpectedOf100) << entry.m_fChance << " x " << entry.m_uiPicks;
    }
    // A chance of 0 never fires, not even on a draw of exactly 0 (a generator whose next value is 0).
    perk.m_fChanceInPercent = 0.0f;
    perk.m_bChanceIncreasesPerLevel = false;
    for (uint32_t seed = 0; seed < 2000; ++seed)
    {
        MXRandomGeneratorCRT probe(seed);
        ASSERT_FALSE(perk.TakesEffect(1, probe));
    }

    // Two players holding the same money perk each keep their own mark. A firing moves the mark to the money
    // spent: what is left below a step is not carried over.
    perk.m_fOtherValue = 100.0f;
    tGHPerkPlayerState first, second;
    EXPECT_EQ(perk.TakeMoneyFirings(first, 250), 2u);
    EXPECT_EQ(first.m_iMoneyAtLastFiring, 250);
    EXPECT_EQ(perk.TakeMoneyFirings(first, 280), 0u);
    EXPECT_EQ(first.m_iMoneyAtLastFiring, 250) << "no firing keeps the mark";
    EXPECT_EQ(perk.TakeMoneyFirings(first, 300), 0u);
    EXPECT_EQ(perk.TakeMoneyFirings(first, 350), 1u);
    EXPECT_EQ(perk.TakeMoneyFirings(second, 90), 0u);
    EXPECT_EQ(perk.TakeMoneyFirings(second, 100), 1u);
    // Less money than the mark (a run began without a reset) counts from 0 rather than wrapping around.
    EXPECT_EQ(perk.TakeMoneyFirings(first, 120), 1u);
    EXPECT_EQ(first.m_iMoneyAtLastFiring, 120);
    first.ResetForRun(0);
    EXPECT_FALSE(first.m_bActive);
    EXPECT_EQ(perk.TakeMoneyFirings(first, 99), 0u);
    // A step below 1, also a negative one, is one money unit per firing.
    for (const float step : {0.0f, 0.5f, -100.0f})
    {
        perk.m_fOtherValue = step;
        tGHPerkPlayerState fresh;
        EXPECT_EQ(perk.TakeMoneyFirings(fresh, 102), 102u) << step;
    }
}

TEST(Perks, ASavedProfilesCopiesAreNeitherFoundNorOffered)
{
    PerkTestTypes();
    MXReflectedDataType* profileType = GHPlayerData::GetReflectedDataType();
    // A perk made before the project's and freed later leaves a lower place in the table, which the copy
    // read back takes: without care it would be found first.
    auto* earlier = new GHProjectData_Perk;
    GHProjectData_Perk project;
    project.m_strName = "copy_harbinger";
    project.m_ePerk = GHPERK_HARBINGER;
    auto* saved = new GHPlayerData;
    auto* perks = new GHPlayerCharacterPerks;
    perks->m_strCharacterName = "class_gunner";
    auto* copy = new GHProjectData_Perk;
    copy->m_strName = project.m_strName;
    copy->m_ePerk = project.m_ePerk;
    copy->m_XRefGUID = project.m_XRefGUID;
    perks->m_apPerks.push_back(copy);
    saved->m_apCharacterPerks.push_back(perks);
    const std::vector<uint8_t> bytes = GHArchive(saved, profileType);
    profileType->GetObjectConstructor()->Destroy(saved);
    delete earlier;

    auto* loaded = static_cast<GHPlayerData*>(GHReadArchive(bytes, profileType));
    ASSERT_NE(loaded, nullptr);
    loaded->RepairAfterLoad();
    ASSERT_EQ(loaded->m_apCharacterPerks.size(), 1u);
    ASSERT_EQ(loaded->m_apCharacterPerks[0]->m_apPerks.size(), 1u);
    const GHProjectData_Perk* loadedCopy = loaded->m_apCharacterPerks[0]->m_apPerks[0];
    EXPECT_EQ(loadedCopy->m_ePerk, GHPERK_HARBINGER) << "the copy itself keeps its values";
    EXPECT_EQ(GHProjectData_Perk::FindById(GHPERK_HARBINGER), &project);
    EXPECT_EQ(GHProjectData_Perk::FindByName("copy_harbinger"), &project);
    MXRandomGeneratorCRT random(3);
    const MXArray<GHProjectData_Perk*> record;
    for (int i = 0; i < 50; ++i)
        EXPECT_NE(GHProjectData_Perk::ChooseRandomOffer(record, nullptr, random), loadedCopy);
    // Freeing the profile frees the copy once and leaves the project's perk where it was.
    profileType->GetObjectConstructor()->Destroy(loaded);
    EXPECT_EQ(GHProjectData_Perk::FindById(GHPERK_HARBINGER), &project);
}

// The lookup by id keeps an index over the table: it must answer like a scan of the registered perks
// (the first in the table's order) when perks come and go or change their id after a lookup.
TEST(Perks, FindByIdFollowsTheTableAsPerksComeGoAndChangeTheirId)
{
    PerkTestTypes();
    const auto scan = [](eGHPerk id) -> GHProjectData_Perk*
    {
        std::vector<void*> perks;
        MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
            perks, GHProjectData_Perk::GetReflectedDataType(), false);
        for (void* object : perks)
            if (static_cast<GHProjectData_Perk*>(object)->m_ePerk == id)
                return static_cast<GHProjectData_Perk*>(object);
        return nullptr;
    };
    EXPECT_EQ(GHProjectData_Perk::FindById(GHPERK_UBERDRIVE), nullptr);
    auto first = std::make_unique<GHProjectData_Perk>();
    first->m_ePerk = GHPERK_UBERDRIVE;
    auto second = std::make_unique<GHProjectData_Perk>();
    second->m_ePerk = GHPERK_UBERDRIVE;
    EXPECT_EQ(GHProjectData_Perk::FindById(GHPERK_UBERDRIVE), scan(GHPERK_UBERDRIVE));

    // An archive sets the id after the perk registered: a later id is found, a changed one is not.
    auto late = std::make_unique<GHProjectData_Perk>();
    EXPECT_EQ(GHProjectData_Perk::FindById(GHPERK_EVASION), nullptr);
    late->m_ePerk = GHPERK_EVASION;
    EXPECT_EQ(GHProjectData_Perk::FindById(GHPERK_EVASION), late.get());
    GHProjectData_Perk* found = GHProjectData_Perk::FindById(GHPERK_UBERDRIVE);
    GHProjectData_Perk* other = found == first.get() ? second.get() : first.get();
    found->m_ePerk = GHPERK_FIRESTARTER;
    EXPECT_EQ(GHProjectData_Perk::FindById(GHPERK_UBERDRIVE), other);

    // A freed perk is never answered, even when another takes its place in the table.
    (other == first.get() ? first : second).reset();
    EXPECT_EQ(GHProjectData_Perk::FindById(GHPERK_UBERDRIVE), nullptr);
    auto again = std::make_unique<GHProjectData_Perk>();
    again->m_ePerk = GHPERK_UBERDRIVE;
    EXPECT_EQ(GHProjectData_Perk::FindById(GHPERK_UBERDRIVE), again.get());

    // Ids outside the table scan as before.
    late->m_ePerk = GHPERK_COUNT;
    EXPECT_EQ(GHProjectData_Perk::FindById(GHPERK_COUNT), scan(GHPERK_COUNT));
}
