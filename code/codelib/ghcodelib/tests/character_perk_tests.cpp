// A hero class's perks in play: stacks, values, descriptions and the experience curve of the record; the
// level-up offer; prices with perk discounts; generic perks firing on the hero's events and ending.
#include "FatalSetting.h"
#include "Foundation/MXRandom.h"
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "StandaloneFramework.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_Perks.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "codelib/GHFormatDescriptionNumber.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHShotPattern.h"
#include "resources/GHResourcePlugin_GameData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A generic perk of the given trigger and action with base value `base` and no growth per stack.
std::unique_ptr<GHProjectData_Perk> GenericPerk(const char* name, eGHPerkTrigger trigger,
                                                eGHPerkAction action, float base, uint32_t maxPicks = 4)
{
    auto perk = std::make_unique<GHProjectData_Perk>();
    perk->m_strName = name;
    // Generic perks share this one kind, so the name is what tells them apart. Two calls with the
    // same name make two objects that count as the same perk.
    perk->m_ePerk = GHPERK_OTHERS;
    perk->m_ePerkTigger = trigger;
    perk->m_ePerkAction = action;
    perk->m_fBaseValue = base;
    perk->m_uiMaxPicks = maxPicks;
    return perk;
}
} // namespace

// Each test gets a config, a hero class and a fresh profile whose slot 0 plays that class, so
// events fired for m_Hero reach the perks added through Hold. Perk stacks live in the class's
// record, while gold, upgrades and firing counters live in the slot's run; many tests check which
// of the two a value follows.
class CharacterPerksTest : public GHSessionTest
{
public:
    void SetUp() override
    {
        GHSessionTest::SetUp();
        GHResourceDescriptor_Perks::GetInstance();
        // With a factor of 0 every level costs the same 100 points, which keeps the sums in the
        // experience test simple: 60 + 41 claims one level and leaves 1.
        m_Config.m_pPlayer->m_uiBaseXP = 100;
        m_Config.m_pPlayer->m_fPlayerXPFactor = 0.0f;
        m_Config.m_pPlayer->m_uiPlayerLevelCap = 10;
        m_Class.m_strName = "class_gunner";
        // The run only points at the class. A test that replaces the run has to set this again, or
        // slot 0 no longer leads to the record.
        Run().m_pClass = &m_Class;
    }

    // Looked up anew on each call, so it stays right after SetRunData replaces the run. A
    // reference kept across such a call would not.
    GHPlayerRunData& Run() { return *m_Profile.m_ppRunData[0]; }
    // With no class given, the slot's run supplies it. The record is made on the first call, so
    // even a lookup changes a profile that had none.
    GHPlayerCharacterPerks& Record() { return *m_Profile.GetCharacterPerks(0, nullptr); }
    // Adds the stacks one by one through AddPerk, so the perk's maximum applies: asking for more
    // than m_uiMaxPicks quietly holds fewer. The record copies the perk each time, so later
    // changes to the original do not reach stacks already held.
    void Hold(const GHProjectData_Perk& perk, uint32_t stacks)
    {
        for (uint32_t i = 0; i < stacks; ++i)
            Record().AddPerk(&perk, false);
    }

    // Declared before the profile, so it is destroyed after it. Code under test reaches these
    // values without being handed the object: GetXPForLevel is static and still follows them.
    GHProjectData_GlobalConfig m_Config;
    GHProjectData_HeroClass m_Class;
    GHPlayerData m_Profile;
    GHTestPerkHero m_Hero;
};

TEST_F(CharacterPerksTest, TheRecordCountsStacksOfCopiesAndListsEachPerkOnce)
{
    auto twice = GenericPerk("stack_twice", GHPERKTRIGGER_NONE, GHPERKACTION_NONE, 0.0f, 2);
    auto named = std::make_unique<GHProjectData_Perk>();
    named->m_strName = "stack_evasion";
    named->m_ePerk = GHPERK_EVASION;
    GHPlayerCharacterPerks& record = Record();
    // One unclaimed level for three adds: the first claims it, the second adds a stack without
    // raising the level, and the third is refused by the maximum of 2.
    record.m_ulLevelUnclaimed = 1;
    record.AddPerk(twice.get(), true);
    record.AddPerk(twice.get(), true);
    record.AddPerk(twice.get(), true);
    EXPECT_EQ(record.m_apPerks.size(), 2u) << "the third stack is above the maximum";
    EXPECT_NE(record.m_apPerks[0], twice.get()) << "the record holds its own copies";
    EXPECT_EQ(record.m_ulLevel, 1u);
    EXPECT_EQ(record.m_ulLevelUnclaimed, 0u) << "only one level was unclaimed; the second stack came anyway";
    EXPECT_EQ(record.GetPerkStackCount(twice.get()), 2u);
    EXPECT_TRUE(record.HasPerk(twice.get()));
    EXPECT_FALSE(record.HasPerk(named.get()));
    EXPECT_FALSE(record.HasPerk(nullptr));
    // A null perk is ignored. The record now holds two stacks of twice and one of named, the three
    // entries counted further down.
    record.AddPerk(nullptr, true);
    record.AddPerk(named.get(), false);

    std::vector<GHProjectData_Perk*> listed;
    record.GetPerks(listed, GHPERK_OTHERS);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(GHProjectData_Perk::IsSamePerk(listed[0], twice.get()));
    // The list is passed in again without being cleared. It already holds twice, so only named is
    // added; a call that did not look at what is there would give 3.
    record.GetPerks(listed, GHPERK_COUNT);
    EXPECT_EQ(listed.size(), 2u) << "every perk, each once, also across calls";

    // A swap replaces one stack.
    auto other = GenericPerk("stack_other", GHPERKTRIGGER_NONE, GHPERKACTION_NONE, 0.0f);
    // Only one of the two stacks goes, and the number of entries stays at 3.
    record.ReplacePerk(twice.get(), other.get());
    EXPECT_EQ(record.GetPerkStackCount(twice.get()), 1u);
    EXPECT_EQ(record.GetPerkStackCount(other.get()), 1u);
    // Replacing by null must leave the entry alone. Had it removed one, the size checked below
    // would be 2.
    record.ReplacePerk(record.m_apPerks[0], nullptr);
    record.ReplacePerk(named.get(), named.get()); // an entry replaced by a copy of itself
    EXPECT_EQ(record.GetPerkStackCount(named.get()), 1u);
    EXPECT_EQ(record.m_apPerks.size(), 3u);

    auto* upgrade = GHMakeTestMetaUpgrade("stack_upgrade", 1);
    record.AddPickedupUpgrade(upgrade);
    record.AddPickedupUpgrade(upgrade);
    record.AddPickedupUpgrade(nullptr);
    EXPECT_EQ(record.m_apPickedupUpgrades.size(), 1u);
    // The record belongs to the fixture and outlives this function, so the list is emptied before
    // the upgrade it was given is freed.
    record.m_apPickedupUpgrades.clear();
    delete upgrade;

    // Kills with the class count per category and, for a family head, over the family.
    record.IncKillCount(15);
    record.IncKillCount(16);
    record.IncKillCount(1);
    // Category 1 heads a family that includes 15 and 16: one kill of each makes 3 with the family
    // flag and 1 without. Category 15 is no head, so even with the flag it counts just its own
    // kill.
    EXPECT_EQ(record.GetKillCount(1, true), 3u);
    EXPECT_EQ(record.GetKillCount(1, false), 1u);
    EXPECT_EQ(record.GetKillCount(15, true), 1u);
    MX_EXPECT_FATAL_THROWN(record.IncKillCount(47), "kill category out of range: 47");
    MX_EXPECT_FATAL_THROWN(record.GetKillCount(47, false), "kill category out of range: 47");
}

TEST_F(CharacterPerksTest, ValuesDescriptionsAndTheExperienceCurve)
{
    auto perk = GenericPerk("value_perk", GHPERKTRIGGER_NONE, GHPERKACTION_NONE, 0.1f);
    // The value is base plus one level value per stack, 0.1 + 0.05 * n. The flag asks for the
    // value after one more pick: 0.15 for an unheld perk and 0.2 with one stack. An unheld perk is
    // worth 0 now, not its base.
    perk->m_fLevelValue = 0.05f;
    GHPlayerCharacterPerks& record = Record();
    EXPECT_EQ(record.GetPerkValue(perk.get(), false), 0.0f);
    EXPECT_FLOAT_EQ(record.GetPerkValue(perk.get(), true), 0.15f);
    EXPECT_EQ(record.GetPerkValue(nullptr, true), 0.0f);
    Hold(*perk, 1);
    EXPECT_FLOAT_EQ(record.GetPerkValue(perk.get(), false), 0.15f);
    EXPECT_FLOAT_EQ(record.GetPerkValue(perk.get(), true), 0.2f);

    // Numbers are rounded to one decimal and a trailing ".0" is dropped: 3.04 becomes 3.0 and then
    // "3". 0.25 is an exact tie in binary and must go up to "0.3", where rounding half to even
    // would give "0.2".
    const struct
    {
        float m_fValue;
        const char* m_szText;
    } numbers[] = {{3.0f, "3"}, {0.25f, "0.3"}, {12.5f, "12.5"}, {25.0f, "25"}, {0.0f, "0"}, {3.04f, "3"}};
    for (const auto& number : numbers)
        EXPECT_EQ(GHFormatDescriptionNumber(number.m_fValue), number.m_szText) << number.m_fValue;

    // Each token with its own number; the PERCENT forms are not eaten by their prefix.
    perk->m_fBaseValue = 0.25f;
    perk->m_fLevelValue = 0.0f;
    perk->m_fOtherValue = 3.0f;
    perk->m_fSecondValue = 12.5f;
    // If %LEVEL were replaced first, "%LEVELPERCENT" would turn into "0.3PERCENT". Each PERCENT
    // form shows the same field times 100, so 12.5 reads 1250 in one place and 12.5 in the other.
    perk->m_strDescription =
        "%LEVELPERCENT|%LEVEL|%OTHERPERCENT|%OTHER|%BASEPERCENT|%BASE|%SECONDPERCENT|%SECOND";
    EXPECT_EQ(record.GetPerkDescription(perk.get(), false), "25|0.3|300|3|25|0.3|1250|12.5");
    EXPECT_EQ(record.GetPerkDescription(nullptr, false), "");

    m_Config.m_pPlayer->m_fPlayerXPFactor = 1.5f;
    // Level 0 costs the bare base. Level 2 adds 1.5 times the base for each level: 100 + 2 * 150 =
    // 400.
    EXPECT_EQ(GHPlayerCharacterPerks::GetXPForLevel(0), 100u);
    EXPECT_EQ(GHPlayerCharacterPerks::GetXPForLevel(2), 400u);
}

TEST_F(CharacterPerksTest, TheDebugStartGivesUnlockedClassesTheConfiguredPerksWithinTheirMaximum)
{
    auto once = GenericPerk("start_once", GHPERKTRIGGER_NONE, GHPERKACTION_NONE, 0.0f, 1);
    auto twice = GenericPerk("start_twice", GHPERKTRIGGER_NONE, GHPERKACTION_NONE, 0.0f, 2);
    // The same perk sits in two of the three places, so a single start already offers it twice
    // against a maximum of 1.
    m_Config.m_pPerk = once.get();
    m_Config.m_pPerk1 = once.get();
    m_Config.m_pPerk2 = twice.get();
    m_Profile.m_pUnlockables->UnlockHeroClass(&m_Class);
    m_Profile.AddConfiguredStartPerks();
    EXPECT_TRUE(m_Profile.m_apCharacterPerks.empty()) << "the switch is off";

    m_Config.m_bAddPerksAddStart = true;
    m_Profile.AddConfiguredStartPerks();
    // The second call brings twice from one stack to two. once has been offered four times by then
    // and must still stand at 1.
    m_Profile.AddConfiguredStartPerks();
    GHPlayerCharacterPerks& record = *m_Profile.GetCharacterPerks(0, &m_Class);
    EXPECT_EQ(record.GetPerkStackCount(once.get()), 1u) << "listed twice, held at most once";
    EXPECT_EQ(record.GetPerkStackCount(twice.get()), 2u);
    EXPECT_EQ(m_Profile.m_apCharacterPerks.size(), 1u);

    // A fresh profile has unlocked no class yet: it starts without records.
    GHPlayerData fresh;
    EXPECT_TRUE(fresh.m_apCharacterPerks.empty());
    // The perks are freed when this function returns, while the config lives until the fixture is
    // destroyed. Clearing the pointers keeps it from pointing at freed perks in between.
    m_Config.m_pPerk = m_Config.m_pPerk1 = m_Config.m_pPerk2 = nullptr;
}

TEST_F(CharacterPerksTest, ASpendPerkFiresOncePerWholeStepAndPurchasesFireIt)
{
    auto spend =
        GenericPerk("spend_gold", GHPERKTRIGGER_ON_SPEND_AMOUNT_OF_MONEY, GHPERKACTION_GIVEGOLD, 5.0f);
    // For this trigger the other value is the step: the perk fires once for each whole 100 gold
    // spent since its last firing.
    spend->m_fOtherValue = 100.0f;
    auto purchase = GenericPerk("purchase_gold", GHPERKTRIGGER_ON_PURCHASE, GHPERKACTION_GIVEGOLD, 1000.0f);
    Hold(*spend, 1);
    Hold(*purchase, 1);
    Run().m_iGold = 0;

    Run().m_iGoldSpent = 250;
    m_Profile.TriggerPerks(GHPERKTRIGGER_ON_SPEND_AMOUNT_OF_MONEY, m_Hero);
    EXPECT_EQ(Run().m_iGold, 10u) << "two steps of 100 in 250, 5 gold each";
    EXPECT_EQ(Run().GetPerkRunData("spend_gold")->m_TriggerCount, 2u);
    // The mark moves to the full 250, not to the 200 that the two steps used up. The 50 left over
    // is lost rather than carried into the next step.
    EXPECT_EQ(Run().GetPerkRunData("spend_gold")->m_State.m_iMoneyAtLastFiring, 250);

    // Only 30 above the mark, so the spend perk stays quiet and its mark must not move. The 1000
    // gold comes from the purchase perk alone.
    Run().m_iGoldSpent = 280;
    m_Profile.TriggerPerks(GHPERKTRIGGER_ON_PURCHASE, m_Hero);
    EXPECT_EQ(Run().m_iGold, 1010u) << "a purchase fires the purchase perk; 30 more spent is no step";
    EXPECT_EQ(Run().GetPerkRunData("spend_gold")->m_State.m_iMoneyAtLastFiring, 250);

    // 150 above the mark of 250 is one step, worth 5 gold. With a mark of 200 it would be two
    // steps and the total would be 1020.
    Run().m_iGoldSpent = 400;
    m_Profile.TriggerPerks(GHPERKTRIGGER_ON_SPEND_AMOUNT_OF_MONEY, m_Hero);
    EXPECT_EQ(Run().m_iGold, 1015u) << "the purchase perk does not fire on spending";

    // Another slot playing the same class keeps a mark of its own.
    GHTestPerkHero second(1);
    // The same class leads slot 1 to the same record and perks, but the mark is kept in the run.
    // Here it starts at 0, so 100 spent is one step; with slot 0's mark of 400 there would be
    // none.
    m_Profile.m_ppRunData[1]->m_pClass = &m_Class;
    m_Profile.m_ppRunData[1]->m_iGold = 0;
    m_Profile.m_ppRunData[1]->m_iGoldSpent = 100;
    m_Profile.TriggerPerks(GHPERKTRIGGER_ON_SPEND_AMOUNT_OF_MONEY, second);
    EXPECT_EQ(m_Profile.m_ppRunData[1]->m_iGold, 5u);
}

TEST_F(CharacterPerksTest, OncePerSessionGivesOnlyUnusedStacksAndAGrowingChanceNeedsNoDraw)
{
    auto shield =
        GenericPerk("once_shield", GHPERKTRIGGER_ONCE_PER_SESSION, GHPERKACTION_GIVE_ORBITAL_SHIELD, 0.0f);
    Hold(*shield, 2);
    m_Profile.TriggerPerks(GHPERKTRIGGER_ONCE_PER_SESSION, m_Hero);
    EXPECT_EQ(m_Hero.m_uiShields, 2u);
    m_Profile.TriggerPerks(GHPERKTRIGGER_ONCE_PER_SESSION, m_Hero);
    EXPECT_EQ(m_Hero.m_uiShields, 2u) << "both stacks were used in this run";
    // The run remembers that two stacks were used. With three held, only the difference of one is
    // given out.
    Hold(*shield, 1);
    m_Profile.TriggerPerks(GHPERKTRIGGER_ONCE_PER_SESSION, m_Hero);
    EXPECT_EQ(m_Hero.m_uiShields, 3u) << "only the new stack";
    // The counter of used stacks goes with the old run, while the record keeps its three stacks,
    // so all three fire again: 3 + 3 = 6. The new run has no class, hence the line after it.
    m_Profile.SetRunData(0, new GHPlayerRunData);
    Run().m_pClass = &m_Class;
    m_Profile.TriggerPerks(GHPERKTRIGGER_ONCE_PER_SESSION, m_Hero);
    EXPECT_EQ(m_Hero.m_uiShields, 6u) << "a new run gives every stack again";

    // 0.3 per stack with 4 stacks is 1.2: it fires without drawing.
    auto lucky = GenericPerk("lucky_repair", GHPERKTRIGGER_ON_HEALED, GHPERKACTION_GIVE_WEAPONHP, 2.0f);
    lucky->m_fChanceInPercent = 0.3f;
    lucky->m_bChanceIncreasesPerLevel = true;
    // Four is also the default maximum of GenericPerk, so all the stacks are taken.
    Hold(*lucky, 4);
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    // The generator is shared by the whole program. An unchanged state proves that nothing was
    // drawn, since a draw would shift the results of everything that uses it afterwards.
    const uint32_t state = random.GetState();
    m_Profile.TriggerPerks(GHPERKTRIGGER_ON_HEALED, m_Hero);
    // The amount is the base of 2 once, not once per stack: the extra stacks raise only the
    // chance.
    EXPECT_FLOAT_EQ(m_Hero.m_fRepaired, 2.0f);
    EXPECT_EQ(random.GetState(), state);
}

TEST_F(CharacterPerksTest, ExperiencePerksFireOnceAndTheirGrantLevelsUpAtMostOnce)
{
    // A perk that grants experience on gaining experience: its grant must not fire it again.
    auto learner = GenericPerk("xp_learner", GHPERKTRIGGER_ON_XP_GAINED, GHPERKACTION_GIVEEXPERIENCE, 41.0f);
    Hold(*learner, 1);
    GHPlayerCharacterPerks& record = Record();
    record.m_ulCurrentXP = 60;
    // Gaining 0 still counts as gaining experience and fires the perk. 60 + 0 + 41 = 101 pays for
    // one level and leaves 1. If the perk's own grant fired it again, the trigger count would pass
    // 1.
    m_Profile.AddExperience(0, m_Hero);
    EXPECT_EQ(Run().GetPerkRunData("xp_learner")->m_TriggerCount, 1u);
    EXPECT_EQ(record.m_ulLevelUnclaimed, 1u) << "60 + 41 is above 100";
    EXPECT_EQ(record.m_ulCurrentXP, 1u);
    EXPECT_TRUE(m_pSession->IsPerkPointGained());

    // A grant far above the need still gives one level, the perk's grant another one of its own.
    record.m_apPerks[0]->m_fBaseValue = 500.0f;
    m_Profile.AddExperience(500, m_Hero);
    EXPECT_EQ(record.m_ulLevelUnclaimed, 3u);
    // Each of the two gains takes off the need of one level: 1 + 500 - 100 = 401, then 401 + 500 -
    // 100 = 801. The 801 left would pay for more levels, but a gain claims at most one, so the
    // unclaimed count goes from 1 to 3.
    EXPECT_EQ(record.m_ulCurrentXP, 1u + 500u - 100u + 500u - 100u);

    // A negative grant gives nothing rather than wrapping round.
    record.m_apPerks[0]->m_fBaseValue = -5.0f;
    // The 801 points left over are more than a level needs and could raise the count by
    // themselves, hiding what the negative grant does. Turned into an unsigned number, -5 would be
    // a huge gain.
    record.m_ulCurrentXP = 0;
    m_Profile.AddExperience(0, m_Hero);
    EXPECT_EQ(record.m_ulCurrentXP, 0u);
    EXPECT_EQ(record.m_ulLevelUnclaimed, 3u);
}

// Listens to the hero actor's heal trigger.
class CharacterPerksHealListener : public MXActorReactionHandler
{
public:
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        // The payload comes as an untyped pointer, so its type is checked before the cast. On a
        // mismatch the assertion returns from this function and the cast is never reached.
        ASSERT_EQ(type, GHActorTrigger_GetHealed_Payload::GetReflectedDataType());
        // Copied, so that the test can read the payload after the trigger has returned.
        m_aHeals.push_back(*static_cast<GHActorTrigger_GetHealed_Payload*>(payload));
    }
    std::vector<GHActorTrigger_GetHealed_Payload> m_aHeals;
};

TEST_F(CharacterPerksTest, AnActivationSpawnsFiresGrantsAndHealsThroughTheHerosTrigger)
{
    MXActorEntry actor;
    auto* triggers = new MXActorComponent_Trigger;
    actor.AddComponent(triggers);
    CharacterPerksHealListener listener;
    triggers->GetTrigger<GHActorTrigger_GetHealed>()->AddListener(&listener);
    // This hero has an actor with a trigger component, which is how the heal reaches the listener.
    // Heals are sent as a trigger on the actor, not as a call on the hero.
    GHTestPerkHero hero(0, &actor);

    MXProjectData_Core_Raw_ActorPrefab prefab;
    GHProjectData_ShotPattern pattern;
    GHProjectData_MetaUpgrade* upgrade = GHMakeTestMetaUpgrade("perk_granted_upgrade", 8);
    auto heal = GenericPerk("dash_heal", GHPERKTRIGGER_ON_START_DASH, GHPERKACTION_GIVEHP, 7.0f);
    // One firing has four effects: a spawned prefab, a fired shot pattern, a granted upgrade and
    // the heal. Only the prefab has its per-level flag set, so with three stacks it comes three
    // times and the others once.
    heal->m_pSpawnPrefab = &prefab;
    heal->m_bAddPrefabPerLevel = true;
    heal->m_pShotPattern = &pattern;
    heal->m_pMetaUpgrade = upgrade;
    Hold(*heal, 3);
    m_Profile.TriggerPerks(GHPERKTRIGGER_ON_START_DASH, hero);
    EXPECT_EQ(hero.m_apSpawned, std::vector<MXProjectData_Core_Raw_ActorPrefab*>(3, &prefab))
        << "one per stack";
    EXPECT_EQ(hero.m_apFired, std::vector<GHProjectData_ShotPattern*>{&pattern});
    EXPECT_EQ(Run().CountStacks(upgrade), 1u) << "once without the per-level flag";
    EXPECT_EQ(hero.m_uiRefreshes, 1u);
    ASSERT_EQ(listener.m_aHeals.size(), 1u);
    // The heal is a plain amount, the base of 7 with no growth. The two chunk fields stay at 0, so
    // they ask for nothing on top.
    EXPECT_FLOAT_EQ(listener.m_aHeals[0].m_fAmount, 7.0f);
    EXPECT_EQ(listener.m_aHeals[0].m_uiHealChunks, 0u);
    EXPECT_EQ(listener.m_aHeals[0].m_fPercentageOfChunk, 0.0f);

    // Without an actor (or its trigger component) the heal goes nowhere and nothing else breaks.
    m_Hero.m_pActor = nullptr;
    m_Profile.TriggerPerks(GHPERKTRIGGER_ON_START_DASH, m_Hero);
    EXPECT_EQ(listener.m_aHeals.size(), 1u);
    // The listener is declared after the actor and is therefore destroyed first. Taking it off
    // here keeps the trigger from holding a pointer to a dead object.
    triggers->GetTrigger<GHActorTrigger_GetHealed>()->RemoveListener(&listener);
    // The run is destroyed with the fixture, after this function, so it must let go of the upgrade
    // before the delete.
    Run().m_apMetaUpgrades.clear();
    delete upgrade;
}

// Events read lists kept per trigger: each firing must see the record as it is after every change.
TEST_F(CharacterPerksTest, FiringsFollowTheRecordAsItsPerksChangeBetweenEvents)
{
    auto gold = GenericPerk("kill_gold", GHPERKTRIGGER_ON_ENEMY_DEAD, GHPERKACTION_GIVEGOLD, 2.0f);
    gold->m_fLevelValue = 1.0f;
    auto more = GenericPerk("kill_more_gold", GHPERKTRIGGER_ON_ENEMY_DEAD, GHPERKACTION_GIVEGOLD, 10.0f);
    auto other = GenericPerk("heal_gold", GHPERKTRIGGER_ON_HEALED, GHPERKACTION_GIVEGOLD, 100.0f);
    // Fires the event and returns only the gold it added, so each check below stands alone
    // whatever the run held before.
    const auto killGold = [this]
    {
        const uint32_t before = Run().m_iGold;
        m_Profile.TriggerPerks(GHPERKTRIGGER_ON_ENEMY_DEAD, m_Hero);
        return Run().m_iGold - before;
    };
    EXPECT_EQ(killGold(), 0u);
    Hold(*gold, 1);
    // It fires on healing, so its 100 gold must never show up in a kill. It also sits between the
    // two stacks of gold, which puts entries of another trigger in the way.
    Hold(*other, 1);
    EXPECT_EQ(killGold(), 3u) << "one stack: base plus one level";
    Hold(*gold, 1);
    // The amount grows with the stacks but is paid once per firing: 2 + 2 * 1 = 4, not 4 for each
    // stack.
    EXPECT_EQ(killGold(), 4u) << "the second stack counts";
    // The swap takes the first matching stack, so the record is now more, other, gold: 10 + 3 =
    // 13. The next step relies on more being in front.
    Record().ReplacePerk(gold.get(), more.get());
    EXPECT_EQ(killGold(), 13u) << "one stack each after the swap";
    // Entries changed by hand are seen as well: one replaced in its place, then one taken out.
    GHDestroyOwned(Record().m_apPerks.front(), "GHProjectData_Perk");
    Record().m_apPerks.front() =
        GenericPerk("by_hand", GHPERKTRIGGER_ON_ENEMY_DEAD, GHPERKACTION_GIVEGOLD, 50.0f).release();
    EXPECT_EQ(killGold(), 53u);
    GHDestroyOwned(Record().m_apPerks.front(), "GHProjectData_Perk");
    Record().m_apPerks.erase(Record().m_apPerks.begin());
    EXPECT_EQ(killGold(), 3u);
    // A purchase also fires money perks, in record order with its own.
    auto spend =
        GenericPerk("spend_gold", GHPERKTRIGGER_ON_SPEND_AMOUNT_OF_MONEY, GHPERKACTION_GIVEGOLD, 5.0f);
    auto bought = GenericPerk("bought_gold", GHPERKTRIGGER_ON_PURCHASE, GHPERKACTION_GIVEGOLD, 1.0f);
    Hold(*spend, 1);
    Hold(*bought, 1);
    // The list for purchases holds money perks too, in the order in which the record holds them:
    // spend came first. It does not work the other way round, as the list for spending has no
    // purchase perk.
    const auto& fired = Record().GetGenericPerksFiredBy(GHPERKTRIGGER_ON_PURCHASE);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_TRUE(GHProjectData_Perk::IsSamePerk(fired[0].m_pPerk, spend.get()));
    EXPECT_TRUE(GHProjectData_Perk::IsSamePerk(fired[1].m_pPerk, bought.get()));
    EXPECT_EQ(Record().GetGenericPerksFiredBy(GHPERKTRIGGER_ON_SPEND_AMOUNT_OF_MONEY).size(), 1u);
}

// The run's counter is remembered per perk object; after every change to the counter list it must still be
// the one the perk's name gives.
TEST_F(CharacterPerksTest, APerksRememberedCounterIsTheOneItsNameGivesAfterTheListChanges)
{
    auto gold = GenericPerk("kill_gold", GHPERKTRIGGER_ON_ENEMY_DEAD, GHPERKACTION_GIVEGOLD, 1.0f);
    // Another object with the same name: both must lead to a single counter, although the counter
    // is remembered for each object.
    auto goldTwin = GenericPerk("kill_gold", GHPERKTRIGGER_ON_ENEMY_DEAD, GHPERKACTION_GIVEGOLD, 1.0f);
    auto heal = GenericPerk("heal_gold", GHPERKTRIGGER_ON_HEALED, GHPERKACTION_GIVEGOLD, 1.0f);
    std::vector<GHProjectData_Perk*> perks = {gold.get(), goldTwin.get(), heal.get()};
    GHPlayerRunData& run = Run();
    // The list owns its counters through plain pointers. After this, each counter remembered for a
    // perk has been freed, so a lookup may not use one without checking it against the list.
    const auto freeAll = [&run]
    {
        for (GHPerkRunData* counter : run.m_aPerkRunData)
            delete counter;
        run.m_aPerkRunData.clear();
    };
    const auto counterOf = [](const char* name, uint32_t count)
    {
        auto* counter = new GHPerkRunData;
        counter->m_strPerkName = name;
        counter->m_TriggerCount = count;
        return counter;
    };
    // Declared outside the steps, so the perk made in one of them lives on through the steps that
    // follow.
    std::unique_ptr<GHProjectData_Perk> late;
    // The steps build on each other: each changes the list as the lookups of the step before left
    // it, so their order is part of the test.
    const struct
    {
        const char* m_pName;
        std::function<void()> m_Change;
    } steps[] = {
        {"first use", [] {}},
        {"the list freed and emptied", freeAll},
        {"another perk's counter put in front",
         [&] { run.m_aPerkRunData.insert(run.m_aPerkRunData.begin(), counterOf("other", 7)); }},
        {"the list reversed", [&] { std::reverse(run.m_aPerkRunData.begin(), run.m_aPerkRunData.end()); }},
        {"a counter replaced in place by a new one of its name",
         [&]
         {
             // A reference to the pointer, so that the assignment below puts the new counter into
             // the list itself. The place and the name stay the same and only the object differs.
             for (GHPerkRunData*& counter : run.m_aPerkRunData)
                 if (counter->m_strPerkName == "kill_gold")
                 {
                     delete counter;
                     counter = counterOf("kill_gold", 3);
                 }
         }},
        {"a perk freed and another made, perhaps at its address",
         [&]
         {
             // Taken out of the list before it is freed, or the lookups below would read a dead
             // perk. Freeing before making the new one lets the allocator hand out the same
             // address; a memory keyed by address alone would then give late_gold the counter of
             // heal_gold.
             perks.erase(std::find(perks.begin(), perks.end(), heal.get()));
             heal.reset();
             late = GenericPerk("late_gold", GHPERKTRIGGER_ON_ENEMY_DEAD, GHPERKACTION_GIVEGOLD, 1.0f);
             perks.push_back(late.get());
         }},
        {"a load's list of other counters",
         [&] { freeAll(), run.m_aPerkRunData.push_back(counterOf("x", 1)); }},
    };
    for (const auto& step : steps)
    {
        step.m_Change();
        for (const GHProjectData_Perk* perk : perks)
        {
            // Twice: the first lookup may make the counter, the second reads the remembered one.
            for (int pass = 0; pass < 2; ++pass)
            {
                // The lookup by object comes first on purpose. Asking by name first could make the
                // missing counter and hide a lookup by object that fails to.
                GHPerkRunData* byObject = run.GetPerkRunData(*perk);
                ASSERT_NE(byObject, nullptr) << step.m_pName;
                EXPECT_EQ(byObject, run.GetPerkRunData(perk->m_strName))
                    << step.m_pName << ": " << perk->m_strName;
                EXPECT_EQ(byObject->m_strPerkName, perk->m_strName) << step.m_pName;
            }
        }
        std::vector<std::string> names;
        for (const GHPerkRunData* counter : run.m_aPerkRunData)
            names.push_back(counter->m_strPerkName);
        // Sorting brings equal names next to each other, which is what adjacent_find needs to
        // notice a second counter of one name.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end())
            << step.m_pName << ": one counter per name";
    }
}

// The record of a hero class is found by pointer once found by name; it must stay the first record of the
// class's name, as a search by name gives, while records and classes change.
TEST_F(CharacterPerksTest, AClassesRememberedRecordIsTheFirstOfItsNameAfterTheRecordsChange)
{
    GHProjectData_HeroClass twin;
    // A different class object with the same name has to find the same record, since records are
    // matched by name.
    twin.m_strName = m_Class.m_strName;
    GHProjectData_HeroClass scout;
    scout.m_strName = "class_scout";
    const GHProjectData_HeroClass* classes[] = {&m_Class, &twin, &scout};
    auto& records = m_Profile.m_apCharacterPerks;
    const auto recordOf = [](const std::string& name)
    {
        auto* record = new GHPlayerCharacterPerks;
        record->m_strCharacterName = name;
        return record;
    };
    const auto freeAll = [&records]
    {
        for (GHPlayerCharacterPerks* record : records)
            delete record;
        records.clear();
    };
    const struct
    {
        const char* m_pName;
        std::function<void()> m_Change;
    } steps[] = {
        {"first lookups", [] {}},
        {"a second record of a name appended", [&] { records.push_back(recordOf(m_Class.m_strName)); }},
        {"a record of the same name put in front",
         [&] { records.insert(records.begin(), recordOf(m_Class.m_strName)); }},
        {"the list replaced as a load does",
         [&]
         {
             freeAll();
             records.push_back(recordOf("class_scout"));
             records.push_back(recordOf(m_Class.m_strName));
         }},
        {"the first record taken out and freed",
         [&]
         {
             // The load step left the scout's record in front, so that is the one freed. Its next
             // lookup has to make a new one, which is the case the else branch below checks.
             delete records.front();
             records.erase(records.begin());
         }},
    };
    for (const auto& step : steps)
    {
        step.m_Change();
        for (const GHProjectData_HeroClass* heroClass : classes)
        {
            // Searched before the call, because the call may append a record and the search would
            // then find that one.
            GHPlayerCharacterPerks* byName = nullptr;
            for (GHPlayerCharacterPerks* record : records)
                if (record && record->m_strCharacterName == heroClass->m_strName)
                {
                    byName = record;
                    break;
                }
            GHPlayerCharacterPerks* found =
                m_Profile.GetCharacterPerks(GHPlayerData::kPlayerSlots, heroClass);
            if (byName)
                EXPECT_EQ(found, byName) << step.m_pName << ": " << heroClass->m_strName;
            else
                EXPECT_EQ(found, records.back())
                    << step.m_pName << ": a new record for " << heroClass->m_strName;
            EXPECT_EQ(found->m_strCharacterName, heroClass->m_strName) << step.m_pName;
            // A second lookup must return the same record and not append another.
            EXPECT_EQ(m_Profile.GetCharacterPerks(GHPlayerData::kPlayerSlots, heroClass), found)
                << step.m_pName;
        }
    }
}

TEST_F(CharacterPerksTest, ACooldownPerkStaysActiveUntilItsTriggerEndsAndThenTakesItsUpgradesBack)
{
    GHProjectData_MetaUpgrade* upgrade = GHMakeTestMetaUpgrade("cooldown_upgrade", 8);
    GHProjectData_MetaUpgrade* kept = GHMakeTestMetaUpgrade("kept_upgrade", 8);
    auto cooldown =
        GenericPerk("cooldown_boost", GHPERKTRIGGER_WHILE_ABILITY_COOLDOWN, GHPERKACTION_NONE, 0.0f);
    cooldown->m_pMetaUpgrade = upgrade;
    cooldown->m_bAddUpgradePerLevel = true;
    Hold(*cooldown, 2);
    // Added to the run directly and not by the perk. Ending the perk may take back only what the
    // perk gave.
    Run().AddMetaUpgrade(kept);

    m_Profile.EndPerkTrigger(GHPERKTRIGGER_WHILE_ABILITY_COOLDOWN, m_Hero);
    // Ending must not even make a counter for a perk that has not fired in this run.
    EXPECT_TRUE(Run().m_aPerkRunData.empty()) << "ending a perk never activated does nothing";
    EXPECT_EQ(m_Hero.m_uiRefreshes, 0u);

    m_Profile.TriggerPerks(GHPERKTRIGGER_WHILE_ABILITY_COOLDOWN, m_Hero);
    EXPECT_EQ(Run().CountStacks(upgrade), 2u);
    m_Profile.TriggerPerks(GHPERKTRIGGER_WHILE_ABILITY_COOLDOWN, m_Hero);
    EXPECT_EQ(Run().CountStacks(upgrade), 2u) << "an active perk does not fire again";
    m_Profile.EndPerkTrigger(GHPERKTRIGGER_ON_USE_ABILITY, m_Hero);
    EXPECT_EQ(Run().CountStacks(upgrade), 2u) << "another trigger ends nothing";

    m_Profile.EndPerkTrigger(GHPERKTRIGGER_WHILE_ABILITY_COOLDOWN, m_Hero);
    EXPECT_EQ(Run().CountStacks(upgrade), 0u);
    EXPECT_EQ(Run().CountStacks(kept), 1u);
    // One refresh for the activation and one for the end. The repeated trigger and the end of
    // another trigger changed no upgrades and so caused none.
    EXPECT_EQ(m_Hero.m_uiRefreshes, 2u);
    m_Profile.TriggerPerks(GHPERKTRIGGER_WHILE_ABILITY_COOLDOWN, m_Hero);
    EXPECT_EQ(Run().CountStacks(upgrade), 2u) << "ended, it fires again";
    // The perk is active again and the run holds pointers to both upgrades, so the list is emptied
    // before they are freed.
    Run().m_apMetaUpgrades.clear();
    delete upgrade;
    delete kept;
}

TEST_F(CharacterPerksTest, TheLevelUpOfferDrawsByWeightAmongPerksTheClassMayStillTake)
{
    auto light = GenericPerk("offer_light", GHPERKTRIGGER_NONE, GHPERKACTION_NONE, 0.0f, 2);
    auto heavy = GenericPerk("offer_heavy", GHPERKTRIGGER_NONE, GHPERKACTION_NONE, 0.0f, 1);
    // The weights add up to 4, so light should come up for one draw in four and heavy for three.
    light->m_ulRandomWeight = 1;
    heavy->m_ulRandomWeight = 3;
    // Offers are told apart by name: a record's copy is the same perk as its original.
    const auto offer = [this](const GHProjectData_Perk* exclude)
    {
        const GHProjectData_Perk* perk = m_Profile.PickRandomPerk(exclude);
        return perk ? perk->m_strName : std::string("none");
    };
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    const auto expectDraws = [&](const char* when)
    {
        // The registry may reuse the places of freed perks: the first listed is the first found.
        const bool lightFirst = GHProjectData_Perk::FindById(GHPERK_OTHERS)->m_strName == "offer_light";
        for (int i = 0; i < 24; ++i)
        {
            // A copy of the generator foretells the next draw without moving the real one. It must
            // be taken before the offer, which then draws the same number itself.
            MXRandomGeneratorCRT next = random;
            const uint32_t r = next.GetRandom(0u, 3u);
            const bool drawsLight = lightFirst ? r == 0 : r == 3;
            EXPECT_EQ(offer(nullptr), drawsLight ? "offer_light" : "offer_heavy") << when << ", r = " << r;
        }
    };
    expectDraws("nothing held");
    // The record's copy of a held perk is no project perk and adds no weight: the draw still spans 4.
    Hold(*light, 1);
    expectDraws("one stack of light held");

    EXPECT_EQ(offer(heavy.get()), "offer_light");
    Hold(*light, 1);
    EXPECT_EQ(offer(nullptr), "offer_heavy") << "light is held to its maximum";
    // Light is at its maximum and heavy is excluded, so nothing is left and the pick returns null.
    EXPECT_EQ(offer(heavy.get()), "none");
    heavy->m_ulRandomWeight = 0;
    EXPECT_EQ(offer(nullptr), "none") << "no weight left";
}

TEST_F(CharacterPerksTest, PricesUseTheCurrencyAndThePerkDiscounts)
{
    auto vendor = std::make_unique<GHProjectData_Perk>();
    vendor->m_strName = "vendor_discount";
    vendor->m_ePerk = GHPERK_VENDOR_COST_MODIFIER;
    // One stack without growth takes a quarter off, which gives the factor of 0.75 expected for
    // the gold cases.
    vendor->m_fBaseValue = 0.25f;
    Hold(*vendor, 1);
    GHCoopSession& coop = m_pSession->GetCoopSession();
    // The session keeps the status its peers report; the test writes it as a report would.
    auto& status = const_cast<GHGameSession_Datagram_P2S_PlayerHealthChanged&>(coop.GetPlayerStatus(0));
    // Keys of kind 1 pay for currency 10 and keys of kind 2 for currency 11, so the 3 and the 1
    // set here are the highest prices those cases can afford.
    coop.SetTreasureKeys(1, 3);
    coop.SetTreasureKeys(2, 1);
    // A price of 10 in gold costs 10 * 0.75 = 7.5, so 8 is enough and 7 is not. Currency 99 is
    // treated as gold, discount included. Currency 1 pays with health, where 5.9 counts as 5 and
    // must stay above the price: 4 passes, 5 does not. Huge health still pays and NAN cannot pay
    // even 0. The discount applies to gold alone.
    const struct
    {
        int32_t m_iCurrency;
        uint32_t m_ulGold;
        float m_fHealth;
        int32_t m_iPrice;
        bool m_bAffordable;
        float m_fFactor;
    } cases[] = {
        {0, 8, 0.0f, 10, true, 0.75f}, {0, 7, 0.0f, 10, false, 0.75f}, {99, 8, 0.0f, 10, true, 0.75f},
        {1, 0, 5.9f, 4, true, 1.0f},   {1, 0, 5.9f, 5, false, 1.0f},   {1, 0, 1e30f, 5, true, 1.0f},
        {1, 0, NAN, 0, false, 1.0f},   {10, 0, 0.0f, 3, true, 1.0f},   {10, 0, 0.0f, 4, false, 1.0f},
        {11, 0, 0.0f, 1, true, 1.0f},  {11, 0, 0.0f, 2, false, 1.0f},
    };
    for (const auto& entry : cases)
    {
        Run().m_iGold = entry.m_ulGold;
        status.m_fHealth = entry.m_fHealth;
        float factor = 1.0f;
        EXPECT_EQ(m_Profile.CanAfford(0, entry.m_iCurrency, entry.m_iPrice, factor), entry.m_bAffordable)
            << "currency " << entry.m_iCurrency << ", price " << entry.m_iPrice;
        EXPECT_FLOAT_EQ(factor, entry.m_fFactor) << "currency " << entry.m_iCurrency;
    }
    status.m_fHealth = 0.0f;
    m_Profile.m_pSelectedHeroClass = &m_Class;
    // Takes the run away from slot 1. The price below is 0, so the refusal comes from the missing
    // run and not from a lack of gold.
    m_Profile.SetRunData(1, nullptr);
    float factor = 1.0f;
    EXPECT_FALSE(m_Profile.CanAfford(1, 0, 0, factor)) << "no run for the slot";
}

TEST(CharacterPerksComponent, ThePerksComponentNamesTheHeroAndIsNeverUpdated)
{
    // This test does not use the fixture, so it starts the framework and the reflection data
    // itself before it makes a component.
    MXStandaloneFramework();
    GHTestReflection();
    GHActorComponent_Perks component;
    EXPECT_EQ(component.m_uiComponentFlags, 1u);
    EXPECT_EQ(component.m_pHero, nullptr);
    // Construction leaves the flag at 1 and Init clears it, even when it is given nothing but
    // null.
    component.Init(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(component.m_uiComponentFlags, 0u);
    EXPECT_EQ(GHMemberNames(GHActorComponent_Perks::GetReflectedDataType()),
              std::vector<std::string>{"m_pHero"});
}
