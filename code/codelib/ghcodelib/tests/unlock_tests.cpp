// Unlock conditions and unlockables: what each kind reads from the profile and reports as progress, the
// class-in-play restriction, 64-bit counts in the log, what a record names, entries whose stored type is
// no condition, and the resource through the archive.
#include "GHNetworkTestSupport.h"
#include "JobSystem/MXJobSystem.h"
#include "Platform/MXPlatformLanProfile.h"
#include "Platform/MXPlatformServiceLan.h"
#include "ScopedEnv.h"
#include "ScratchFolder.h"
#include "StandaloneFramework.h"
#include "TestLog.h"
#include "TypeManager/MXTypeManager.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_Interface.h"
#include "projectdata/GHUnlockables.h"
#include "projectdata/GHUpgrades.h"
#include "resources/GHResourcePlugin_GameData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
GHPlayerData* s_pUnlockTestPlayerData = nullptr;

// A profile the conditions read, as the session's would be.
struct tUnlockTestProfile
{
    tUnlockTestProfile()
    {
        GHTestReflection();
        GHResourceDescriptor_Unlockables::GetInstance();
        s_pUnlockTestPlayerData = &data;
        GHSetUpgradeConditionSource({[] { return s_pUnlockTestPlayerData; }, nullptr});
    }
    ~tUnlockTestProfile()
    {
        GHSetUpgradeConditionSource({});
        s_pUnlockTestPlayerData = nullptr;
    }
    GHPlayerUnlockableData& Unlocks() { return *data.m_pUnlockables; }
    GHPlayerData data;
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
        float progress = -1.0f;
        EXPECT_EQ(condition.Test(&progress), entry.m_bHolds) << entry.m_aulRequire[0];
        EXPECT_FLOAT_EQ(progress, entry.m_fProgress) << entry.m_aulRequire[0];
        EXPECT_EQ(condition.Test(nullptr), entry.m_bHolds);
    }
    EXPECT_TRUE(log.Contains("unlockcondition_runscompleted succeeded: successruns:0 failureruns:0 anyruns:0 "
                             "heroclass:<null>"));
    EXPECT_TRUE(log.Contains("successruns:5000000000 failureruns:0 anyruns:0"));

    // The class in play must be the required one; without a class in play the restriction passes.
    GHProjectData_HeroClass gunner, scout;
    gunner.m_strName = "unlock_gunner";
    GHProjectData_UnlockCondition_RunsCompleted forGunner;
    forGunner.m_pHeroClass = &gunner;
    EXPECT_TRUE(forGunner.Test(nullptr));
    EXPECT_TRUE(log.Contains("heroclass:unlock_gunner"));
    profile.data.m_ppRunData[0]->m_pClass = &scout;
    EXPECT_FALSE(forGunner.Test(nullptr));
    profile.data.m_ppRunData[0]->m_pClass = &gunner;
    EXPECT_TRUE(forGunner.Test(nullptr));
}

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
    pickup.m_ePickupType = static_cast<eGHProjectData_UnlockCondition_PickupType>(9);
    EXPECT_FALSE(pickup.Test(&progress));
    EXPECT_EQ(progress, 0.0f);
    // Progress comes before the class restriction: reached, but with another class in play.
    GHProjectData_HeroClass required, inPlay;
    pickup.m_ePickupType = GHUNLOCKPICKUP_GOLD;
    pickup.m_uiPickupCount = 100;
    pickup.m_pHeroClass = &required;
    profile.data.m_ppRunData[0]->m_pClass = &inPlay;
    EXPECT_FALSE(pickup.Test(&progress));
    EXPECT_EQ(progress, 1.0f);

    GHProjectData_UnlockCondition_Kill kill;
    for (int32_t category : {0, 47, -1})
    {
        kill.m_eKillCategory = static_cast<eKillCategory>(category);
        EXPECT_FALSE(kill.Test(&progress)) << category;
        EXPECT_EQ(progress, 0.0f);
    }
    // Without a profile nothing holds.
    GHSetUpgradeConditionSource({[]() -> GHPlayerData* { return nullptr; }, nullptr});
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
    EXPECT_EQ(types->FindTypeByName("GHUnlockCondition")->Create(), nullptr);
    for (const char* kind :
         {"GHProjectData_UnlockCondition_RunsCompleted", "GHProjectData_UnlockCondition_Kill",
          "GHProjectData_UnlockCondition_Pickup", "GHProjectData_UnlockCondition_UnlockedUpgrades",
          "GHProjectData_UnlockCondition_PickedupUpgrades"})
    {
        const MXTypeInfo* type = types->FindTypeByName(kind);
        ASSERT_NE(type, nullptr) << kind;
        MXTypedObject* created = type->Create();
        ASSERT_NE(created, nullptr) << kind;
        EXPECT_TRUE(created->IsA<GHUnlockCondition>());
        delete created;
    }

    GHProjectData_HeroClass heroClass;
    GHProjectData_Achievement achievement;
    GHProjectData_UnlockCondition_Kill condition;
    EXPECT_FALSE(condition.Unlocks(&heroClass));
    condition.m_apUnlocks.push_back(new GHProjectData_Unlockable);
    condition.m_apUnlocks.push_back(new GHProjectData_Unlockable);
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
    EXPECT_EQ(GHMemberNames(GHProjectData_UnlockCondition_RunsCompleted::GetReflectedDataType()),
              (std::vector<std::string>{"m_apUnlocks", "m_ulRequireSuccessRuns", "m_ulRequireFailureRuns",
                                        "m_ulRequireAnyRuns", "m_pHeroClass"}));
    EXPECT_EQ(GHMemberNames(GHProjectData_UnlockCondition_UnlockedUpgrades::GetReflectedDataType()).back(),
              "m_pMeta4");

    auto* top = new GHProjectData_TopLevelUnlockable;
    top->m_strName = "rt_unlock";
    auto* runs = new GHProjectData_UnlockCondition_RunsCompleted;
    runs->m_ulRequireAnyRuns = 6000000000ull;
    runs->m_apUnlocks.push_back(new GHProjectData_Unlockable);
    runs->m_apUnlocks[0]->m_strDisplayMsg = "A new hero";
    auto* entry = new GHProjectData_UnlockCondition;
    entry->m_strName = "runs";
    entry->m_pDataType = GHProjectData_UnlockCondition_RunsCompleted::GetReflectedDataType();
    entry->m_pData = runs;
    top->m_apUnlockConditions.push_back(entry);
    // A stored type that is no condition: loading drops it rather than using a perk as a condition.
    auto* foreign = new GHProjectData_UnlockCondition;
    foreign->m_strName = "foreign";
    foreign->m_pDataType = GHProjectData_Perk::GetReflectedDataType();
    foreign->m_pData = new GHProjectData_Perk;
    top->m_apUnlockConditions.push_back(foreign);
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
    EXPECT_EQ(loaded->m_apUnlockConditions[1]->GetCondition(), nullptr);
    EXPECT_EQ(loaded->m_apUnlockConditions[1]->m_pDataType, nullptr);

    // An empty entry does not hold (one warning, not one per test), even when every other one does.
    profile.Unlocks().m_ulNumRunsSuccess = 6000000000ull;
    EXPECT_TRUE(back->Test(nullptr));
    EXPECT_FALSE(loaded->AllConditionsHold());
    EXPECT_FALSE(loaded->AllConditionsHold());
    EXPECT_EQ(log.Count("has an entry without a condition"), 1);
    delete loaded->m_apUnlockConditions[1];
    loaded->m_apUnlockConditions.pop_back();
    EXPECT_TRUE(loaded->AllConditionsHold());
    EXPECT_EQ(GHProjectData_TopLevelUnlockable::FindByName("rt_unlock"), loaded);
    root->GetObjectConstructor()->Destroy(loaded);
    EXPECT_EQ(GHProjectData_TopLevelUnlockable::FindByName("rt_unlock"), nullptr);
}

TEST(Unlockables, ApplyingARecordUnlocksItsAchievementThroughThePlatformEveryTime)
{
    MXStandaloneFramework();
    tUnlockTestProfile profile;
    tScratchFolder scratch;
    tScopedEnv userData{"XDG_DATA_HOME", scratch.Path().string()};
    tScopedEnv lan{"KELVARAN_LAN", "loopback"};
    scratch.Write("Kelvaran/user.txt", "id=78\nname=player\n");
    MXPlatformServiceLan services;
    services.Initialize("");
    GHProjectData_Achievement achievement;
    achievement.m_strName = "ACH_UNLOCK_TEST";
    GHProjectData_Unlockable record;
    record.m_pAchievement = &achievement;
    ASSERT_FALSE(services.GetProfile()->IsAchievementUnlocked("ACH_UNLOCK_TEST"));
    record.Apply(profile.data);
    EXPECT_TRUE(services.GetProfile()->IsAchievementUnlocked("ACH_UNLOCK_TEST"));
    record.Apply(profile.data); // a second grant reaches the platform again, harmlessly
    EXPECT_TRUE(services.GetProfile()->IsAchievementUnlocked("ACH_UNLOCK_TEST"));
    MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
}
