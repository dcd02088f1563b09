// Unlock conditions and unlockables: what each kind reads from the profile and reports as progress, the
// class-in-play restriction, 64-bit counts in the log, what a record names, entries whose stored type is
// no condition, and the resource through the archive.
#include "GHNetworkTestSupport.h"
#include "JobSystem/MXJobSystem.h"
#include "Platform/MXPlatformLanProfile.h"
#include "Platform/MXPlatformServiceLan.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "StandaloneFramework.h"
#include "TestLog.h"
#include "TypeManager/MXTypeManager.h"
#include "actorcode/interactable/GHActorCode_ItemPickup.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_Interface.h"
#include "projectdata/GHUnlockables.h"
#include "projectdata/GHUpgrades.h"
#include "resources/GHResourcePlugin_GameData.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Handed to the conditions through a lambda that captures nothing, so the profile has to be
// reachable from namespace scope. It points at whichever tUnlockTestProfile was constructed last
// and is null when there is none.
GHPlayerData* s_pUnlockTestPlayerData = nullptr;

// A profile the conditions read, as the session's would be.
struct tUnlockTestProfile
{
    // The pointer is set before the source is installed, so a condition tested from that moment on
    // finds this profile. Pointer and source are shared by the whole process: a second instance
    // alive at the same time would take over from the first, and its destructor would leave the
    // first without a source.
    tUnlockTestProfile()
    {
        GHTestReflection();
        GHResourceDescriptor_Unlockables::GetInstance();
        s_pUnlockTestPlayerData = &data;
        GHSetUpgradeConditionSource({[] { return s_pUnlockTestPlayerData; }, nullptr});
    }
    // Undone in reverse: the source goes first, then the pointer. Both happen in the destructor
    // body, which runs before the member data is destroyed, so no condition can reach a profile
    // that is being torn down.
    ~tUnlockTestProfile()
    {
        GHSetUpgradeConditionSource({});
        s_pUnlockTestPlayerData = nullptr;
    }
    GHPlayerUnlockableData& Unlocks() { return *data.m_pUnlockables; }
    GHPlayerData data;
};

// Builds a code entry by hand. The object is created through the constructor of the type stored
// beside it, so m_pDataType and m_pData agree, which the cast relies on. The entry is meant to be
// pushed into a prefab's m_apActorCode; the upgrade is merely pointed at and stays with the
// caller. With both flags left out, the pickup is open and counts as dropped when it drops.
MXProjectData_Core_Raw_ActorEntryCode*
UnlockTestPickupCode(GHProjectData_MetaUpgrade* upgrade, bool locked = false, bool onlyWhenPickedUp = false)
{
    auto* code = new MXProjectData_Core_Raw_ActorEntryCode;
    code->m_pDataType = GHActorCode_ItemPickup::GetReflectedDataType();
    auto* pickup =
        static_cast<GHActorCode_ItemPickup*>(code->m_pDataType->GetObjectConstructor()->CreateZeroed());
    pickup->m_pMetaUpgrade = upgrade;
    pickup->m_bLocked = locked;
    pickup->m_bOnlyDroppedWhenPickedUp = onlyWhenPickedUp;
    code->m_pData = pickup;
    return code;
}

// Makes an entry that refers to another prefab without taking it over. Tests free the instancing
// prefab and the instanced one separately, and both must stay alive while a search through the
// entries can run.
MXProjectData_Core_Raw_ActorEntry* UnlockTestInstance(MXProjectData_Core_Raw_ActorPrefab* prefab)
{
    auto* entry = new MXProjectData_Core_Raw_ActorEntry;
    entry->m_pPrefab = prefab;
    return entry;
}

// A profile in a live session, with the gunner in play and three meta upgrades: two that locked pickups
// carry (so they need unlocking) and one free from the start.
class UnlockSessionTest : public GHSessionTest
{
public:
    // The base SetUp has to come first, since m_pSession is used right after it. EnsureObjects
    // precedes GetPlayerData and the first call of Unlocks(), which dereferences m_pUnlockables
    // without a check.
    void SetUp() override
    {
        GHSessionTest::SetUp();
        GHTestReflection();
        GHResourceDescriptor_Unlockables::GetInstance();
        m_pSession->GetProfileStorage().EnsureObjects();
        m_pProfile = m_pSession->GetPlayerData();
        m_Gunner.m_strName = "unlock_gunner";
        m_Scout.m_strName = "unlock_scout";
        m_pProfile->m_ppRunData[0]->m_pClass = &m_Gunner;
        m_pA = GHMakeTestMetaUpgrade("unlock_a", 3);
        m_pB = GHMakeTestMetaUpgrade("unlock_b", 3);
        m_pFree = GHMakeTestMetaUpgrade("unlock_free", 3);
        // Filled by hand so that A and B count as needing an unlock without any prefab carrying a
        // locked pickup. m_pFree is left out on purpose, which makes it the upgrade that is free
        // from the start. The test of the table itself clears this again to have it built from
        // prefabs.
        Unlocks().m_aUpgradeUnlockTable = {m_pA, m_pB};
    }
    // The run data points at m_Gunner, a member of this fixture, so that link is cut while the
    // session and its profile still exist. The upgrades go last, after the session whose unlock
    // lists may still name them has been torn down.
    void TearDown() override
    {
        m_pProfile->m_ppRunData[0]->m_pClass = nullptr;
        GHSessionTest::TearDown();
        for (GHProjectData_MetaUpgrade** upgrade : {&m_pA, &m_pB, &m_pFree})
            GHDestroyOwned(*upgrade, "GHProjectData_MetaUpgrade");
    }
    GHPlayerUnlockableData& Unlocks() { return *m_pProfile->m_pUnlockables; }

    GHPlayerData* m_pProfile = nullptr;
    // The classes are plain members and the profile just points at them, so they outlive the
    // session that TearDown ends.
    GHProjectData_HeroClass m_Gunner;
    GHProjectData_HeroClass m_Scout;
    GHProjectData_MetaUpgrade* m_pA = nullptr;
    GHProjectData_MetaUpgrade* m_pB = nullptr;
    GHProjectData_MetaUpgrade* m_pFree = nullptr;
};
} // namespace

TEST(UnlockConditions, RunsCompletedReportsTheMeanOfItsRatiosAndLogsItsRequirements)
{
    tUnlockTestProfile profile;
    MXTestLogInterface log;
    const struct
    {
        uint64_t m_aulRequire[3]; // success, failure, any
        uint64_t m_ulSuccess;
        uint64_t m_ulFailed;
        bool m_bHolds;
        float m_fProgress;
    } cases[] = {
        {{2, 0, 4}, 1, 3, false, 0.75f}, // (0.5 + 1) / 2
        {{0, 0, 0}, 0, 0, true, 0.0f},   {{1, 1, 0}, 5, 0, false, 0.5f},
        {{0, 0, 3}, 2, 2, true, 1.0f},   {{5000000000ull, 0, 0}, 5000000001ull, 0, true, 1.0f},
    };
    for (const auto& entry : cases)
    {
        GHProjectData_UnlockCondition_RunsCompleted condition;
        condition.m_ulRequireSuccessRuns = entry.m_aulRequire[0];
        condition.m_ulRequireFailureRuns = entry.m_aulRequire[1];
        condition.m_ulRequireAnyRuns = entry.m_aulRequire[2];
        profile.Unlocks().m_ulNumRunsSuccess = entry.m_ulSuccess;
        profile.Unlocks().m_ulNumRunsFailed = entry.m_ulFailed;
        // Starts outside the range 0 to 1, so a Test that returned without writing the progress
        // would fail the comparison instead of passing by luck.
        float progress = -1.0f;
        EXPECT_EQ(condition.Test(&progress), entry.m_bHolds) << entry.m_aulRequire[0];
        EXPECT_FLOAT_EQ(progress, entry.m_fProgress) << entry.m_aulRequire[0];
        // Callers that want just the answer pass null. The result must not depend on whether
        // progress was asked for.
        EXPECT_EQ(condition.Test(nullptr), entry.m_bHolds);
    }
    EXPECT_TRUE(log.Contains("unlockcondition_runscompleted succeeded: successruns:0 failureruns:0 anyruns:0 "
                             "heroclass:<null>"));
    // 5000000000 does not fit in 32 bits; cut down to that width it would read 705032704. The case
    // above checks the comparison with such a count, this line checks that the log prints it
    // whole.
    EXPECT_TRUE(log.Contains("successruns:5000000000 failureruns:0 anyruns:0"));

    // The class in play must be the required one; without a class in play the restriction passes.
    GHProjectData_HeroClass gunner, scout;
    gunner.m_strName = "unlock_gunner";
    GHProjectData_UnlockCondition_RunsCompleted forGunner;
    // The three required counts are left unset, so in the checks below the class in play alone
    // decides the answer. The first check runs before any class has been put into the run data.
    forGunner.m_pHeroClass = &gunner;
    EXPECT_TRUE(forGunner.Test(nullptr));
    EXPECT_TRUE(log.Contains("heroclass:unlock_gunner"));
    profile.data.m_ppRunData[0]->m_pClass = &scout;
    EXPECT_FALSE(forGunner.Test(nullptr));
    profile.data.m_ppRunData[0]->m_pClass = &gunner;
    EXPECT_TRUE(forGunner.Test(nullptr));
}

// The pickup condition reads the totals kept in the unlock data, not the run data: 300 gold in
// total against 5 in the run meets a requirement of 250. Progress is the capped ratio, so 300/250
// reports 1, and one big key out of four reports 0.25.
TEST(UnlockConditions, PickupsCompareAllTimeTotalsAndOtherKindsStayWithinTheirTables)
{
    tUnlockTestProfile profile;
    profile.Unlocks().m_uiGoldPickedup = 300;
    profile.Unlocks().m_uiKeysPickedup_Big = 1;
    profile.data.m_ppRunData[0]->m_iGold = 5; // the run's gold is not what counts
    GHProjectData_UnlockCondition_Pickup pickup;
    float progress = -1.0f;
    EXPECT_FALSE(pickup.Test(&progress)) << "type none never holds";
    EXPECT_EQ(progress, 0.0f);
    pickup.m_ePickupType = GHUNLOCKPICKUP_GOLD;
    pickup.m_uiPickupCount = 250;
    EXPECT_TRUE(pickup.Test(&progress));
    EXPECT_EQ(progress, 1.0f);
    pickup.m_ePickupType = GHUNLOCKPICKUP_KEY_BIG;
    pickup.m_uiPickupCount = 4;
    EXPECT_FALSE(pickup.Test(&progress));
    EXPECT_FLOAT_EQ(progress, 0.25f);
    // A number that names no pickup type must be answered with no and zero progress. The stored
    // value can be anything an enum cast lets through, so the condition cannot count on it being a
    // known one.
    pickup.m_ePickupType = static_cast<eGHProjectData_UnlockCondition_PickupType>(9);
    EXPECT_FALSE(pickup.Test(&progress));
    EXPECT_EQ(progress, 0.0f);
    // Progress comes before the class restriction: reached, but with another class in play.
    GHProjectData_HeroClass required, inPlay;
    pickup.m_ePickupType = GHUNLOCKPICKUP_GOLD;
    pickup.m_uiPickupCount = 100;
    // The gold requirement is met here, 300 against 100, so the false answer can come from nothing
    // but the class. Progress still reads 1, which shows that it is written before the class is
    // looked at.
    pickup.m_pHeroClass = &required;
    profile.data.m_ppRunData[0]->m_pClass = &inPlay;
    EXPECT_FALSE(pickup.Test(&progress));
    EXPECT_EQ(progress, 1.0f);

    GHProjectData_UnlockCondition_Kill kill;
    // Category 0 is the "none" kind; 47 and -1 check that a category number is tested at both ends
    // before it is used as an index. A missing lower check would let -1 read in front of the
    // table.
    for (int32_t category : {0, 47, -1})
    {
        kill.m_eKillCategory = static_cast<eKillCategory>(category);
        EXPECT_FALSE(kill.Test(&progress)) << category;
        EXPECT_EQ(progress, 0.0f);
    }
    // Without a profile nothing holds.
    GHSetUpgradeConditionSource({[]() -> GHPlayerData* { return nullptr; }, nullptr});
    // With a profile present, a runs condition that requires nothing holds, as the first test
    // shows. It fails here because the source returns null, so a missing profile is treated as a
    // no and is not dereferenced.
    GHProjectData_UnlockCondition_RunsCompleted runs;
    EXPECT_FALSE(runs.Test(&progress));
    EXPECT_FALSE(pickup.Test(&progress));
}

TEST(UnlockConditions, KindsAreCreatedByNameAndRecordsNameWhatTheyUnlock)
{
    tUnlockTestProfile profile;
    MXTypeManagerImpl* types = MXTypeManagerImpl::GetInstance();
    GHProjectData_UnlockCondition_RunsCompleted::GetStaticType();
    GHProjectData_UnlockCondition_PickedupUpgrades::GetStaticType();
    ASSERT_NE(types->FindTypeByName("GHUnlockCondition"), nullptr);
    // The base type can be found by name but not created: Create returns null for it. Code that
    // makes a condition from a name therefore has to check the result as well as the lookup.
    EXPECT_EQ(types->FindTypeByName("GHUnlockCondition")->Create(), nullptr);
    for (const char* kind :
         {"GHProjectData_UnlockCondition_RunsCompleted", "GHProjectData_UnlockCondition_Kill",
          "GHProjectData_UnlockCondition_Pickup", "GHProjectData_UnlockCondition_UnlockedUpgrades",
          "GHProjectData_UnlockCondition_PickedupUpgrades"})
    {
        const MXTypeInfo* type = types->FindTypeByName(kind);
        ASSERT_NE(type, nullptr) << kind;
        // Create hands the object to the caller, who deletes it here through the common base
        // pointer. The loop goes by name alone, so a kind that was renamed or no longer registered
        // fails with that name in the message.
        MXTypedObject* created = type->Create();
        ASSERT_NE(created, nullptr) << kind;
        EXPECT_TRUE(created->IsA<GHUnlockCondition>());
        delete created;
    }

    // The class and the achievement are declared before the condition, so they are destroyed after
    // it and its records never point at something already gone.
    GHProjectData_HeroClass heroClass;
    GHProjectData_Achievement achievement;
    GHProjectData_UnlockCondition_Kill condition;
    EXPECT_FALSE(condition.Unlocks(&heroClass));
    condition.m_apUnlocks.push_back(new GHProjectData_Unlockable);
    condition.m_apUnlocks.push_back(new GHProjectData_Unlockable);
    // The second record carries the achievement while the first is still blank, so Unlocks has to
    // go through all records and step over null members. Stopping at the first record would make
    // the next check fail.
    condition.m_apUnlocks[1]->m_pAchievement = &achievement;
    EXPECT_TRUE(condition.Unlocks(&achievement));
    EXPECT_FALSE(condition.Unlocks(&heroClass));
    condition.m_apUnlocks[0]->m_pHeroClass = &heroClass;
    EXPECT_TRUE(condition.Unlocks(&heroClass));
    // With every pointer null, applying a record does nothing.
    condition.m_apUnlocks[0]->m_pHeroClass = nullptr;
    condition.m_apUnlocks[0]->Apply(profile.data);
}

TEST(Unlockables, TheResourceRoundTripsAndAnEntryOfAnotherTypeOrNoneNeverHolds)
{
    tUnlockTestProfile profile;
    MXReflectedDataType* root = GHProjectData_TopLevelUnlockable::GetReflectedDataType();
    EXPECT_EQ(GHResourceDescriptor_Unlockables::GetInstance()->GetRawDataType(), root);
    EXPECT_STREQ(GHResourceDescriptor_Unlockables::GetInstance()->GetShortName(), "gh_unlockables");
    // Pins the reflected members with their order: the inherited m_apUnlocks comes first, then the
    // members of the kind itself. Adding, renaming or moving a member shows up here.
    EXPECT_EQ(GHMemberNames(GHProjectData_UnlockCondition_RunsCompleted::GetReflectedDataType()),
              (std::vector<std::string>{"m_apUnlocks", "m_ulRequireSuccessRuns", "m_ulRequireFailureRuns",
                                        "m_ulRequireAnyRuns", "m_pHeroClass"}));
    EXPECT_EQ(GHMemberNames(GHProjectData_UnlockCondition_UnlockedUpgrades::GetReflectedDataType()).back(),
              "m_pMeta4");

    auto* top = new GHProjectData_TopLevelUnlockable;
    top->m_strName = "rt_unlock";
    auto* runs = new GHProjectData_UnlockCondition_RunsCompleted;
    // Above the 32-bit range again, this time to show that the archive keeps all 64 bits on the
    // way out and back.
    runs->m_ulRequireAnyRuns = 6000000000ull;
    runs->m_apUnlocks.push_back(new GHProjectData_Unlockable);
    runs->m_apUnlocks[0]->m_strDisplayMsg = "A new hero";
    auto* entry = new GHProjectData_UnlockCondition;
    entry->m_strName = "runs";
    // The entry holds its condition as plain data plus the type that describes it. The concrete
    // type goes here, because it is what tells the reader which kind to create for m_pData.
    entry->m_pDataType = GHProjectData_UnlockCondition_RunsCompleted::GetReflectedDataType();
    entry->m_pData = runs;
    top->m_apUnlockConditions.push_back(entry);
    // A stored type that is no condition: loading drops it rather than using a perk as a condition.
    auto* foreign = new GHProjectData_UnlockCondition;
    foreign->m_strName = "foreign";
    foreign->m_pDataType = GHProjectData_Perk::GetReflectedDataType();
    foreign->m_pData = new GHProjectData_Perk;
    top->m_apUnlockConditions.push_back(foreign);
    // The original is deleted before the bytes are read back, so nothing checked below can come
    // from it. It also means that the lookup of "rt_unlock" further down can find the loaded
    // object alone, although both carry the same name.
    const std::vector<uint8_t> bytes = GHArchive(top, root);
    delete top;

    MXTestLogInterface log;
    auto* loaded = static_cast<GHProjectData_TopLevelUnlockable*>(GHReadArchive(bytes, root));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(log.Contains("names 'GHProjectData_Perk', which is no unlock condition"));
    ASSERT_EQ(loaded->m_apUnlockConditions.size(), 2u);
    const GHUnlockCondition* back = loaded->m_apUnlockConditions[0]->GetCondition();
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->IsA<GHProjectData_UnlockCondition_RunsCompleted>());
    EXPECT_EQ(static_cast<const GHProjectData_UnlockCondition_RunsCompleted*>(back)->m_ulRequireAnyRuns,
              6000000000ull);
    ASSERT_EQ(back->m_apUnlocks.size(), 1u);
    EXPECT_EQ(back->m_apUnlocks[0]->m_strDisplayMsg, "A new hero");
    // The foreign entry keeps its place in the list, which is why two entries were expected above,
    // but it comes back with neither a type nor a condition. Code that walks the list has to
    // expect GetCondition to return null.
    EXPECT_EQ(loaded->m_apUnlockConditions[1]->GetCondition(), nullptr);
    EXPECT_EQ(loaded->m_apUnlockConditions[1]->m_pDataType, nullptr);

    // An empty entry does not hold (one warning, not one per test), even when every other one does.
    profile.Unlocks().m_ulNumRunsSuccess = 6000000000ull;
    // The successes count towards the "any" requirement, so 6000000000 successes meet it exactly.
    // This first shows that the good entry holds, which leaves the empty one as the sole reason
    // for the two failures that follow.
    EXPECT_TRUE(back->Test(nullptr));
    EXPECT_FALSE(loaded->AllConditionsHold());
    EXPECT_FALSE(loaded->AllConditionsHold());
    EXPECT_EQ(log.Count("has an entry without a condition"), 1);
    // The array stores raw pointers and pop_back drops just the pointer, so the entry is deleted
    // by hand first. With it gone, the same unlockable holds at once: the earlier failure was not
    // remembered.
    delete loaded->m_apUnlockConditions[1];
    loaded->m_apUnlockConditions.pop_back();
    EXPECT_TRUE(loaded->AllConditionsHold());
    EXPECT_EQ(GHProjectData_TopLevelUnlockable::FindByName("rt_unlock"), loaded);
    // Destroying the object must also take it out of the lookup by name, as the next check shows.
    // The pointer back belongs to loaded and must not be used after this line.
    root->GetObjectConstructor()->Destroy(loaded);
    EXPECT_EQ(GHProjectData_TopLevelUnlockable::FindByName("rt_unlock"), nullptr);
}

// A pending unlockable is re-tested after every kill, starting with the condition that failed last:
// whichever conditions fail in turn, the answer is that of all of them together, under both rules for an
// entry without a condition.
TEST(Unlockables, EveryConditionDecidesWhicheverFailedLastAndEmptyEntriesFollowTheirRule)
{
    tUnlockTestProfile profile;
    MXTestLogInterface log;
    GHProjectData_TopLevelUnlockable top;
    top.m_strName = "order_unlock";
    // Wraps a condition in an entry and appends it to top. Taking the type from the template
    // argument keeps m_pDataType in step with the object, and the returned pointer lets the test
    // set the requirements afterwards.
    auto add = [&top]<typename T>(T* condition)
    {
        auto* entry = new GHProjectData_UnlockCondition;
        entry->m_pDataType = T::GetReflectedDataType();
        entry->m_pData = condition;
        top.m_apUnlockConditions.push_back(entry);
        return condition;
    };
    auto* gold = add(new GHProjectData_UnlockCondition_Pickup);
    gold->m_ePickupType = GHUNLOCKPICKUP_GOLD;
    gold->m_uiPickupCount = 100;
    auto* runs = add(new GHProjectData_UnlockCondition_RunsCompleted);
    runs->m_ulRequireAnyRuns = 3;
    auto* keys = add(new GHProjectData_UnlockCondition_Pickup);
    keys->m_ePickupType = GHUNLOCKPICKUP_KEY_NORMAL;
    keys->m_uiPickupCount = 2;

    // The order moves the failing condition around. After {150, 5, 0} the keys have failed last;
    // in {50, 5, 9} they hold but the gold does not, so starting with the keys must not end the
    // search there. {150, 1, 9} then moves the failure to the runs, {150, 5, 9} passes everything,
    // and {150, 5, 1} leaves the keys failing last for the part below.
    const struct
    {
        uint32_t m_uiGold;
        uint64_t m_ulRuns;
        uint32_t m_uiKeys;
    } steps[] = {{0, 0, 0}, {150, 0, 0}, {150, 5, 0}, {50, 5, 9}, {150, 1, 9}, {150, 5, 9}, {150, 5, 1}};
    for (const auto& step : steps)
    {
        profile.Unlocks().m_uiGoldPickedup = step.m_uiGold;
        profile.Unlocks().m_ulNumRunsSuccess = step.m_ulRuns;
        profile.Unlocks().m_uiKeysPickedup_Normal = step.m_uiKeys;
        const bool all = step.m_uiGold >= 100 && step.m_ulRuns >= 3 && step.m_uiKeys >= 2;
        EXPECT_EQ(top.AllConditionsHold(), all)
            << step.m_uiGold << " " << step.m_ulRuns << " " << step.m_uiKeys;
        // While every entry has a condition the two rules must agree. They part further down, once
        // an empty entry is added.
        EXPECT_EQ(top.ConditionsWithDataHold(), all);
    }
    // The runs condition held in the last steps but was not asked again once the keys failed first.
    const int logged = log.Count("unlockcondition_runscompleted succeeded");
    profile.Unlocks().m_uiKeysPickedup_Normal = 0;
    for (int kill = 0; kill < 5; ++kill)
        EXPECT_FALSE(top.AllConditionsHold());
    EXPECT_EQ(log.Count("unlockcondition_runscompleted succeeded"), logged) << "no success line per kill";

    // An empty entry never holds for the unlockable itself and does not count for the world code.
    profile.Unlocks().m_uiKeysPickedup_Normal = 2;
    top.m_apUnlockConditions.push_back(new GHProjectData_UnlockCondition);
    EXPECT_FALSE(top.AllConditionsHold());
    EXPECT_TRUE(top.ConditionsWithDataHold());
    // Leaving out empty entries must not mean leaving out failures: with the gold at 0, the
    // lenient rule answers no as well.
    profile.Unlocks().m_uiGoldPickedup = 0;
    EXPECT_FALSE(top.ConditionsWithDataHold());
}

TEST(Unlockables, ApplyingARecordUnlocksItsAchievementThroughThePlatformEveryTime)
{
    // Called first so that the framework exists before the platform services are started. Its job
    // system is needed again at the end of the test.
    MXStandaloneFramework();
    tUnlockTestProfile profile;
    tScratchFolder scratch;
    // The environment is redirected and the user file written before Initialize runs, so the
    // services look for their user in the scratch folder and not in the data folder of whoever
    // runs the tests.
    tScopedEnv userData{"XDG_DATA_HOME", scratch.Path().string()};
    tScopedEnv lan{"KELVARAN_LAN", "loopback"};
    scratch.Write("Kelvaran/user.txt", "id=78\nname=player\n");
    MXPlatformServiceLan services;
    services.Initialize("");
    GHProjectData_Achievement achievement;
    achievement.m_strName = "ACH_UNLOCK_TEST";
    GHProjectData_Unlockable record;
    record.m_pAchievement = &achievement;
    // Without this check the test could pass on an achievement that was unlocked before Apply was
    // ever called.
    ASSERT_FALSE(services.GetProfile()->IsAchievementUnlocked("ACH_UNLOCK_TEST"));
    record.Apply(profile.data);
    EXPECT_TRUE(services.GetProfile()->IsAchievementUnlocked("ACH_UNLOCK_TEST"));
    record.Apply(profile.data); // a second grant reaches the platform again, harmlessly
    EXPECT_TRUE(services.GetProfile()->IsAchievementUnlocked("ACH_UNLOCK_TEST"));
    // Waits for outstanding jobs while the services, the environment and the scratch folder still
    // exist. They are destroyed when the test returns, and a job still running then could use
    // them.
    MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
}

// Kills are kept twice: overall, and for the class in play when the second argument is true. The
// three kills of 14 go to both counts, the two of 1 and the one of 36 to the overall count alone.
// Asked without a class, category 1 therefore sees 3 + 2 = 5, so 10 required gives 0.5. Asked for
// the gunner it sees 3, so 4 required gives 0.75, and the scout has none.
TEST_F(UnlockSessionTest, KillsCountTheWholeFamilyAndWithAClassOnlyThatClasssOwnKills)
{
    for (int i = 0; i < 3; ++i)
        Unlocks().IncKillCount(14, true); // goblin_melee, made by the gunner
    Unlocks().IncKillCount(1);
    Unlocks().IncKillCount(1);
    Unlocks().IncKillCount(36);
    const struct
    {
        int32_t m_iCategory;
        uint32_t m_ulCount;
        const GHProjectData_HeroClass* m_pClass;
        bool m_bHolds;
        float m_fProgress;
    } cases[] = {
        {1, 5, nullptr, true, 1.0f},                                     // goblin counts 1 and 14-20
        {1, 10, nullptr, false, 0.5f},   {14, 4, nullptr, false, 0.75f}, // a member counts alone
        {1, 4, &m_Gunner, false, 0.75f},                                 // only the gunner's own three
        {14, 3, &m_Gunner, true, 1.0f},  {1, 2, &m_Scout, false, 0.0f},
        {36, 0, nullptr, true, 0.0f}, // nothing required: holds, no progress
        {0, 0, nullptr, false, 0.0f}, // "none" never holds
    };
    for (const auto& entry : cases)
    {
        GHProjectData_UnlockCondition_Kill kill;
        kill.m_eKillCategory = static_cast<eKillCategory>(entry.m_iCategory);
        kill.m_ulKillCount = entry.m_ulCount;
        kill.m_pHeroClass = const_cast<GHProjectData_HeroClass*>(entry.m_pClass);
        float progress = -1.0f;
        EXPECT_EQ(kill.Test(&progress), entry.m_bHolds) << entry.m_iCategory << " x" << entry.m_ulCount;
        EXPECT_FLOAT_EQ(progress, entry.m_fProgress) << entry.m_iCategory << " x" << entry.m_ulCount;
    }
    // No restriction on the class in play: the gunner's kills count with the scout in play.
    m_pProfile->m_ppRunData[0]->m_pClass = &m_Scout;
    // This differs from the runs and pickup conditions, where the class must be the one in play.
    // Here the class selects whose count is read, so the three kills stay valid after the switch
    // to the scout.
    GHProjectData_UnlockCondition_Kill gunnerKills;
    gunnerKills.m_eKillCategory = static_cast<eKillCategory>(14);
    gunnerKills.m_ulKillCount = 3;
    gunnerKills.m_pHeroClass = &m_Gunner;
    EXPECT_TRUE(gunnerKills.Test(nullptr));
}

// Progress is the number of named upgrades already unlocked divided by the number of slots filled.
// Null slots are skipped wherever they lie, so A in the first and B in the last slot count as two.
// With {m_pFree, m_pA} and A unlocked the result is 1/2, and it cannot rise, because the free
// upgrade is not in the unlocked list. No slot filled means the condition holds with progress 0.
TEST_F(UnlockSessionTest, UnlockedUpgradesHoldWhenEveryNamedOneWasUnlockedAndAFreeOneNeverCounts)
{
    MXTestLogInterface log;
    using tSlots = std::array<GHProjectData_MetaUpgrade*, 5>;
    const struct
    {
        tSlots m_aSlots;
        std::vector<GHProjectData_MetaUpgrade*> m_aUnlocked;
        GHProjectData_HeroClass* m_pClass;
        bool m_bHolds;
        float m_fProgress;
    } cases[] = {
        {{m_pA, m_pB}, {}, nullptr, false, 0.0f},
        {{m_pA, m_pB}, {m_pA}, nullptr, false, 0.5f},
        {{m_pA, nullptr, nullptr, nullptr, m_pB}, {m_pB, m_pA}, nullptr, true, 1.0f},
        {{m_pFree, m_pA}, {m_pA}, nullptr, false, 0.5f}, // needs no unlocking: never met
        {{}, {}, nullptr, true, 0.0f},
        {{m_pA}, {m_pA}, &m_Scout, false, 1.0f}, // progress before the class in play (the gunner)
        {{m_pA}, {m_pA}, &m_Gunner, true, 1.0f},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& entry = cases[i];
        Unlocks().m_apUnlockedMetaUpgrades.clear();
        for (GHProjectData_MetaUpgrade* unlocked : entry.m_aUnlocked)
            Unlocks().m_apUnlockedMetaUpgrades.push_back(unlocked);
        // The flags run parallel to the list of unlocked upgrades, one per entry at the same
        // index. Whoever changes one array by hand has to bring the other to the same length.
        Unlocks().m_abUnlockedUpgradeIsNew.clear();
        Unlocks().m_abUnlockedUpgradeIsNew.resize(entry.m_aUnlocked.size());
        GHProjectData_UnlockCondition_UnlockedUpgrades condition;
        condition.m_pHeroClass = entry.m_pClass;
        // The condition has separate members instead of an array, so their addresses are collected
        // to fill them by index. Slots a case does not list are null, as std::array sets the
        // remaining elements to null pointers.
        GHProjectData_MetaUpgrade** slots[] = {&condition.m_pMeta0, &condition.m_pMeta1, &condition.m_pMeta2,
                                               &condition.m_pMeta3, &condition.m_pMeta4};
        for (std::size_t slot = 0; slot < std::size(slots); ++slot)
            *slots[slot] = entry.m_aSlots[slot];
        float progress = -1.0f;
        EXPECT_EQ(condition.Test(&progress), entry.m_bHolds) << "case " << i;
        EXPECT_FLOAT_EQ(progress, entry.m_fProgress) << "case " << i;
    }
    // Two cases without a class hold, the one with A and B unlocked and the one with nothing
    // named, and one case holds for the gunner. The scout's case reaches progress 1 but does not
    // hold, so it must add no success line.
    EXPECT_EQ(log.Count(MX_LOG_INFO, "unlockcondition_unlockedupgrades succeeded: heroclass:<null>"), 2);
    EXPECT_EQ(log.Count(MX_LOG_INFO, "unlockcondition_unlockedupgrades succeeded: heroclass:unlock_gunner"),
              1);
}

TEST_F(UnlockSessionTest, PickedUpUpgradesCountWhoseClassPickedThemUpNotTheClassInPlay)
{
    MXTestLogInterface log;
    Unlocks().UnlockHeroClass(&m_Gunner);
    Unlocks().OnUpgradePickedup(m_pA);                  // by the gunner, in play
    Unlocks().m_apPickedupMetaUpgrades.push_back(m_pB); // picked up by anyone, ever
    using tSlots = std::array<GHProjectData_MetaUpgrade*, 10>;
    // A pick-up counts when the asked class made it or when it is in the overall list; without a
    // class, a pick-up by any class will do. A was taken by the gunner, so it holds for the gunner
    // and without a class but not for the scout. B sits in the overall list and so holds for the
    // scout too. In the case with ten slots, A in the last one is found and the free upgrade is
    // not, giving 1/2.
    const struct
    {
        tSlots m_aSlots;
        GHProjectData_HeroClass* m_pClass;
        bool m_bHolds;
        float m_fProgress;
    } cases[] = {
        {{m_pA}, nullptr, true, 1.0f},
        {{m_pA, m_pFree}, nullptr, false, 0.5f},
        {{m_pA}, &m_Scout, false, 0.0f},
        {{m_pA}, &m_Gunner, true, 1.0f},
        {{m_pB}, &m_Scout, true, 1.0f},
        {{m_pFree, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, m_pA},
         &m_Gunner,
         false,
         0.5f},
        {{}, nullptr, true, 0.0f},
    };
    // Builds a fresh condition per call, so nothing carries over between cases, and fills all ten
    // slots including the null ones.
    const auto test = [](const tSlots& slots, GHProjectData_HeroClass* heroClass, float* progress)
    {
        GHProjectData_UnlockCondition_PickedupUpgrades condition;
        condition.m_pHeroClass = heroClass;
        GHProjectData_MetaUpgrade** members[] = {
            &condition.m_pMeta0, &condition.m_pMeta1, &condition.m_pMeta2, &condition.m_pMeta3,
            &condition.m_pMeta4, &condition.m_pMeta5, &condition.m_pMeta6, &condition.m_pMeta7,
            &condition.m_pMeta8, &condition.m_pMeta9};
        for (std::size_t slot = 0; slot < std::size(members); ++slot)
            *members[slot] = slots[slot];
        return condition.Test(progress);
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        float progress = -1.0f;
        EXPECT_EQ(test(cases[i].m_aSlots, cases[i].m_pClass, &progress), cases[i].m_bHolds) << "case " << i;
        EXPECT_FLOAT_EQ(progress, cases[i].m_fProgress) << "case " << i;
    }
    // Two cases ask for the gunner, but the one that also names the free upgrade stops at half.
    // The check stands before the extra test below, which would log another success.
    EXPECT_EQ(log.Count(MX_LOG_INFO, "unlockcondition_pickedupupgrades succeeded: heroclass:unlock_gunner"),
              1);
    // With the scout in play the gunner's pick-up still holds.
    m_pProfile->m_ppRunData[0]->m_pClass = &m_Scout;
    EXPECT_TRUE(test({m_pA}, &m_Gunner, nullptr));
}

TEST_F(UnlockSessionTest, ApplyUnlocksTheClassAndThenTheUpgradeItsPrefabsPickupCarriesOnce)
{
    // The upgrade prefab instances the pickup's prefab, as an upgrade pickup in a delivery does.
    auto* pickupPrefab = new MXProjectData_Core_Raw_ActorPrefab;
    pickupPrefab->m_apActorCode.push_back(UnlockTestPickupCode(m_pA));
    auto* upgradePrefab = new MXProjectData_Core_Raw_ActorPrefab;
    upgradePrefab->m_apActors.push_back(UnlockTestInstance(pickupPrefab));
    GHProjectData_Unlockable record;
    record.m_pHeroClass = &m_Scout;
    record.m_pUpgradePrefab = upgradePrefab;

    MXTestLogInterface log;
    record.Apply(*m_pProfile);
    // The class and its "new" flag are appended together, and the same goes for the upgrade below.
    // Comparing whole arrays also catches a second entry added by mistake.
    EXPECT_EQ(Unlocks().m_apHeroClasses, (MXArray<GHProjectData_HeroClass*>{&m_Scout}));
    EXPECT_EQ(Unlocks().m_abUnlockedHeroIsNew, (MXArray<bool>{true}));
    EXPECT_EQ(Unlocks().m_apUnlockedMetaUpgrades, (MXArray<GHProjectData_MetaUpgrade*>{m_pA}));
    EXPECT_EQ(Unlocks().m_abUnlockedUpgradeIsNew, (MXArray<bool>{true}));
    // A second grant asks the unlock data first and changes nothing.
    record.Apply(*m_pProfile);
    EXPECT_EQ(Unlocks().m_apHeroClasses.size(), 1u);
    EXPECT_EQ(Unlocks().m_apUnlockedMetaUpgrades.size(), 1u);
    // The unlock calls complain when something is already unlocked. Apply may run more than once
    // for the same record, so it has to ask first; a count above 0 would mean that it tried the
    // unlock again.
    EXPECT_EQ(log.Count("failed to unlock hero class"), 0);
    EXPECT_EQ(log.Count("meta upgrade already unlocked"), 0);

    // Each step stands alone: a class already had does not stop the upgrade, nor the reverse.
    delete pickupPrefab->m_apActorCode.front();
    pickupPrefab->m_apActorCode.front() = UnlockTestPickupCode(m_pB);
    record.Apply(*m_pProfile);
    EXPECT_EQ(Unlocks().m_apUnlockedMetaUpgrades, (MXArray<GHProjectData_MetaUpgrade*>{m_pA, m_pB}));
    // The reverse case: the gunner's class is new while B is already unlocked, so the class list
    // grows and the upgrade list stays at two.
    record.m_pHeroClass = &m_Gunner;
    record.Apply(*m_pProfile);
    EXPECT_EQ(Unlocks().m_apHeroClasses, (MXArray<GHProjectData_HeroClass*>{&m_Scout, &m_Gunner}));
    EXPECT_EQ(Unlocks().m_apUnlockedMetaUpgrades.size(), 2u);
    EXPECT_EQ(log.Count("failed to unlock hero class") + log.Count("meta upgrade already unlocked"), 0);
    delete upgradePrefab;
    delete pickupPrefab;
}

TEST_F(UnlockSessionTest, TheUpgradesPickupIsFoundInThePrefabOrOneItInstancesButNoDeeper)
{
    // Each case builds the upgrade prefab around pickups; the prefabs it makes are listed to be freed.
    enum eWhere
    {
        ITSELF,
        INSTANCED,
        INSTANCED_BY_A_CHILD,
        TWO_LEVELS_DOWN,
        EMPTY_THEN_CARRYING,
        FREE_UPGRADE,
        NO_PREFAB,
    };
    // Lists what each layout should unlock. One step through an instanced prefab is followed, two
    // are not. A pickup with no upgrade does not end the search, so EMPTY_THEN_CARRYING yields B
    // from the second pickup. FREE_UPGRADE does carry an upgrade, but one that needs no unlocking,
    // so nothing is added to the list.
    const struct
    {
        eWhere m_eWhere;
        GHProjectData_MetaUpgrade* m_pExpected;
    } cases[] = {{ITSELF, m_pA},
                 {INSTANCED, m_pA},
                 {INSTANCED_BY_A_CHILD, m_pA},
                 {TWO_LEVELS_DOWN, nullptr},
                 {EMPTY_THEN_CARRYING, m_pB},
                 {FREE_UPGRADE, nullptr},
                 {NO_PREFAB, nullptr}};
    for (const auto& entry : cases)
    {
        std::vector<MXProjectData_Core_Raw_ActorPrefab*> made;
        const auto prefab = [&made]()
        {
            made.push_back(new MXProjectData_Core_Raw_ActorPrefab);
            return made.back();
        };
        MXProjectData_Core_Raw_ActorPrefab* top = entry.m_eWhere == NO_PREFAB ? nullptr : prefab();
        switch (entry.m_eWhere)
        {
        case ITSELF:
            top->m_apActorCode.push_back(UnlockTestPickupCode(m_pA));
            break;
        case INSTANCED:
        case INSTANCED_BY_A_CHILD:
        {
            MXProjectData_Core_Raw_ActorPrefab* inner = prefab();
            inner->m_apActorCode.push_back(UnlockTestPickupCode(m_pA));
            if (entry.m_eWhere == INSTANCED)
                top->m_apActors.push_back(UnlockTestInstance(inner));
            else
            {
                // The parent entry instances nothing itself; its child does. Children belong to
                // the same prefab, so going down to them does not use up the one step into another
                // prefab that the search allows.
                auto* parent = new MXProjectData_Core_Raw_ActorEntry;
                parent->m_apChildren.push_back(UnlockTestInstance(inner));
                top->m_apActors.push_back(parent);
            }
            break;
        }
        case TWO_LEVELS_DOWN:
        {
            MXProjectData_Core_Raw_ActorPrefab* middle = prefab();
            MXProjectData_Core_Raw_ActorPrefab* deep = prefab();
            deep->m_apActorCode.push_back(UnlockTestPickupCode(m_pA));
            middle->m_apActors.push_back(UnlockTestInstance(deep));
            top->m_apActors.push_back(UnlockTestInstance(middle));
            break;
        }
        case EMPTY_THEN_CARRYING:
            top->m_apActorCode.push_back(UnlockTestPickupCode(nullptr));
            top->m_apActorCode.push_back(UnlockTestPickupCode(m_pB));
            break;
        case FREE_UPGRADE:
            top->m_apActorCode.push_back(UnlockTestPickupCode(m_pFree));
            break;
        case NO_PREFAB:
            break;
        }
        // The fixture is shared by all cases, so the upgrade unlocked by the previous one has to
        // go, together with its flag, or the next comparison would see both.
        Unlocks().m_apUnlockedMetaUpgrades.clear();
        Unlocks().m_abUnlockedUpgradeIsNew.clear();
        GHProjectData_Unlockable record;
        record.m_pUpgradePrefab = top;
        record.Apply(*m_pProfile);
        const MXArray<GHProjectData_MetaUpgrade*> expected =
            entry.m_pExpected ? MXArray<GHProjectData_MetaUpgrade*>{entry.m_pExpected}
                              : MXArray<GHProjectData_MetaUpgrade*>{};
        EXPECT_EQ(Unlocks().m_apUnlockedMetaUpgrades, expected) << "case " << entry.m_eWhere;
        EXPECT_TRUE(Unlocks().m_apHeroClasses.empty());
        // A prefab does not free the prefabs its entries instance, so each one made is deleted
        // here exactly once. The record still points at the top one but does not use it again.
        for (MXProjectData_Core_Raw_ActorPrefab* madePrefab : made)
            delete madePrefab;
    }
}

// Drops are counted per upgrade, not per prefab. With a limit of 2 for A, the delivery brings the
// count to 1 and the carrying prefab brings it to 2, after which both report the limit as reached.
// A pickup flagged to count when taken adds nothing on being dropped, so takenOnly leaves the
// count at 0.
TEST_F(UnlockSessionTest, DropsCountByThePrefabsUpgradeUpToItsLimitUnlessThePickupCountsWhenTaken)
{
    m_pA->m_uiMaxDropCount = 2;
    auto carrying = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    carrying->m_apActorCode.push_back(UnlockTestPickupCode(m_pA));
    auto delivery = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>(); // instances the carrying prefab
    // The delivery points at the carrying prefab, which is declared earlier and therefore
    // destroyed later. Keep that order when adding prefabs here.
    delivery->m_apActors.push_back(UnlockTestInstance(carrying.get()));
    auto takenOnly = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    takenOnly->m_apActorCode.push_back(UnlockTestPickupCode(m_pA, false, true));
    auto unlimited = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    unlimited->m_apActorCode.push_back(UnlockTestPickupCode(m_pB));

    EXPECT_EQ(GHPlayerData::GetMetaUpgradeOfPrefab(delivery.get()), m_pA);
    EXPECT_EQ(GHPlayerData::GetMetaUpgradeOfPrefab(nullptr), nullptr);
    EXPECT_FALSE(m_pProfile->IsUpgradeDropLimitReached(carrying.get()));
    m_pProfile->RegisterDroppedPrefab(takenOnly.get());
    EXPECT_EQ(m_pProfile->GetDroppedUpgradeCount(m_pA), 0u) << "counted when a player takes it";
    m_pProfile->RegisterDroppedPrefab(delivery.get());
    EXPECT_FALSE(m_pProfile->IsUpgradeDropLimitReached(carrying.get()));
    m_pProfile->RegisterDroppedPrefab(carrying.get());
    EXPECT_EQ(m_pProfile->GetDroppedUpgradeCount(m_pA), 2u);
    EXPECT_TRUE(m_pProfile->IsUpgradeDropLimitReached(carrying.get()));
    EXPECT_TRUE(m_pProfile->IsUpgradeDropLimitReached(delivery.get()));
    for (int i = 0; i < 5; ++i)
        m_pProfile->RegisterDroppedPrefab(unlimited.get());
    EXPECT_FALSE(m_pProfile->IsUpgradeDropLimitReached(unlimited.get())) << "a limit of 0 is none";
    EXPECT_FALSE(m_pProfile->IsUpgradeDropLimitReached(nullptr));

    m_pProfile->ResetRunData();
    EXPECT_FALSE(m_pProfile->IsUpgradeDropLimitReached(carrying.get())) << "a new run drops afresh";
}

// Stricter than applying a record: the prefab's own pickups are searched, but not those of prefabs
// it instances, so the delivery yields nothing. A repeated unlock is reported with a warning where
// Apply stays quiet. In both cases the list keeps its single entry.
TEST_F(UnlockSessionTest, UnlockingByPrefabTakesTheUpgradeOfItsOwnPickupOnce)
{
    auto carrying = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    carrying->m_apActorCode.push_back(UnlockTestPickupCode(m_pA, true));
    auto delivery = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    delivery->m_apActors.push_back(UnlockTestInstance(carrying.get()));

    MXTestLogInterface log;
    // Null is accepted and unlocks nothing. It does not log the missing-upgrade warning either,
    // since the single one counted below comes from the delivery.
    Unlocks().UnlockUpgrade(nullptr);
    Unlocks().UnlockUpgrade(carrying.get());
    EXPECT_EQ(Unlocks().m_apUnlockedMetaUpgrades, (MXArray<GHProjectData_MetaUpgrade*>{m_pA}));
    EXPECT_EQ(Unlocks().m_abUnlockedUpgradeIsNew, (MXArray<bool>{true}));
    Unlocks().UnlockUpgrade(carrying.get());
    Unlocks().UnlockUpgrade(delivery.get());
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "meta upgrade already unlocked"), 1);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "upgrade prefab does not have meta upgrade; unlockupgrade failed"), 1)
        << "only the prefab's own pickup counts";
    EXPECT_EQ(Unlocks().m_apUnlockedMetaUpgrades.size(), 1u);
}

TEST_F(UnlockSessionTest, TheUnlockTableListsTheLockedPickupsUpgradesWithTheMeanProgressOfTheirConditions)
{
    // Registered prefabs: locked pickups of A and B, an open pickup of the free upgrade.
    auto lockedA = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    lockedA->m_apActorCode.push_back(UnlockTestPickupCode(m_pA, true));
    auto lockedB = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    lockedB->m_apActorCode.push_back(UnlockTestPickupCode(m_pB, true));
    auto open = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    open->m_apActorCode.push_back(UnlockTestPickupCode(m_pFree));
    // Two goblin-kill conditions grant A's prefab: at 2 kills one needs 8 (0.25), the other 4 (0.5).
    GHProjectData_TopLevelUnlockable unlockable;
    for (uint32_t required : {8u, 4u})
    {
        auto* record = new GHProjectData_UnlockCondition;
        record->m_pDataType = GHProjectData_UnlockCondition_Kill::GetReflectedDataType();
        // Created through the reflected type, as UnlockTestPickupCode does, so that the data
        // matches the type in the entry. The record made below refers to A's prefab, and that link
        // is how the query knows which upgrade the condition leads to.
        auto* kill = static_cast<GHProjectData_UnlockCondition_Kill*>(
            record->m_pDataType->GetObjectConstructor()->CreateZeroed());
        kill->m_eKillCategory = static_cast<eKillCategory>(1);
        kill->m_ulKillCount = required;
        kill->m_apUnlocks.push_back(new GHProjectData_Unlockable);
        kill->m_apUnlocks[0]->m_pUpgradePrefab = lockedA.get();
        record->m_pData = kill;
        unlockable.m_apUnlockConditions.push_back(record);
    }
    Unlocks().IncKillCount(1);
    Unlocks().IncKillCount(1);

    GHPlayerUnlockableData& unlocks = Unlocks();
    unlocks.m_aUpgradeUnlockTable.clear(); // as a profile has it before its first query
    unlocks.UnlockMetaUpgrade(m_pB);
    std::vector<tGHMetaUpgradeProgress> progress;
    unlocks.GetMetaUpgradeProgress(progress);
    // One record each, in the prefabs' registration order; a freed place is taken again, so that need not
    // be the order they were made in.
    ASSERT_EQ(progress.size(), 2u);
    // Finds out which record is A's instead of relying on a position, then names both so the
    // checks below do not depend on the order.
    const bool aFirst = progress[0].m_pMetaUpgrade == m_pA;
    const tGHMetaUpgradeProgress& a = progress[aFirst ? 0 : 1];
    const tGHMetaUpgradeProgress& b = progress[aFirst ? 1 : 0];
    EXPECT_EQ(a.m_pMetaUpgrade, m_pA);
    EXPECT_FALSE(a.m_bUnlocked);
    // The mean of 2/8 and 2/4: (0.25 + 0.5) / 2 = 0.375. The conditions are averaged, so neither
    // the best nor the worst of them sets the figure.
    EXPECT_FLOAT_EQ(a.m_fProgress, 0.375f);
    EXPECT_EQ(b.m_pMetaUpgrade, m_pB);
    EXPECT_TRUE(b.m_bUnlocked);
    EXPECT_TRUE(b.m_bIsNew);
    EXPECT_TRUE(b.m_bPickedUp) << "a plain upgrade is noted when unlocked";
    EXPECT_EQ(b.m_fProgress, 1.0f) << "no condition grants it";
    EXPECT_TRUE(unlocks.IsUpgradeUnlocked_Meta(m_pFree, nullptr, nullptr, nullptr)) << "open: never locked";

    // Built once: later prefabs do not change it.
    auto later = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    // This pickup is locked, so it would have put the free upgrade into the table had it existed
    // at the first query. The size staying at 2 shows that the table is not built again.
    later->m_apActorCode.push_back(UnlockTestPickupCode(m_pFree, true));
    // Emptied first, so the size checked next is what the second query delivered and cannot
    // include records from the first.
    progress.clear();
    unlocks.GetMetaUpgradeProgress(progress);
    EXPECT_EQ(progress.size(), 2u);
}
