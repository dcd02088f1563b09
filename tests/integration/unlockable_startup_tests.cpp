// Unlockables on the booted engine: the sample's second road to the scout holds once the session's
// profile has the goblin kills and the gunner's pick-up of the sample upgrade, and applying what it
// grants unlocks the scout once.
#include "SampleSession.h"
#include "TestLog.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHUnlockables.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

TEST(UnlockablesAtStartup, TheSampleKillsAndPickupUnlockTheScoutOnce)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleSessionEngine engine;
    GHGameSession* session = engine.Session();
    ASSERT_NE(session, nullptr);
    GHPlayerData* profile = engine.Profile();
    ASSERT_NE(profile, nullptr);
    ASSERT_NE(profile->m_pUnlockables, nullptr);
    GHPlayerUnlockableData& unlocks = *profile->m_pUnlockables;
    auto* hunter = GHProjectData_TopLevelUnlockable::FindByName("goblin_hunter");
    auto* scout = GHProjectData_HeroClass::FindByName("heroclass_Scout_template");
    auto* gunner = GHProjectData_HeroClass::FindByName("heroclass_Gunner_template");
    auto* rapidFire = GHProjectData_MetaUpgrade::FindByName("sample_rapid_fire");
    ASSERT_NE(hunter, nullptr);
    ASSERT_NE(scout, nullptr);
    ASSERT_NE(gunner, nullptr);
    ASSERT_NE(rapidFire, nullptr);
    ASSERT_EQ(hunter->m_apUnlockConditions.size(), 2u);
    const GHUnlockCondition* kills = hunter->m_apUnlockConditions[0]->GetCondition();
    const GHUnlockCondition* pickups = hunter->m_apUnlockConditions[1]->GetCondition();
    ASSERT_NE(kills, nullptr);
    ASSERT_NE(pickups, nullptr);
    ASSERT_FALSE(unlocks.IsHeroClassUnlocked(scout));
    EXPECT_FALSE(hunter->AllConditionsHold());

    // Goblins of the family count together.
    for (uint32_t category : {1u, 14u, 14u, 20u})
        unlocks.IncKillCount(category);
    float progress = -1.0f;
    EXPECT_FALSE(kills->Test(&progress));
    EXPECT_FLOAT_EQ(progress, 0.8f);
    unlocks.IncKillCount(16);
    EXPECT_TRUE(kills->Test(&progress));
    EXPECT_FLOAT_EQ(progress, 1.0f);

    // Only the gunner's pick-up counts.
    EXPECT_FALSE(pickups->Test(&progress));
    EXPECT_EQ(progress, 0.0f);
    GHPlayerRunData& run = *profile->m_ppRunData[session->GetLocalPlayerIndex()];
    run.m_pClass = gunner;
    unlocks.OnUpgradePickedup(rapidFire);
    EXPECT_TRUE(pickups->Test(&progress));
    EXPECT_EQ(progress, 1.0f);
    ASSERT_TRUE(hunter->AllConditionsHold());

    // What the world code does once every condition holds: apply every record of every condition.
    MXTestLogInterface log;
    for (int pass = 0; pass < 2; ++pass)
        for (const GHProjectData_UnlockCondition* entry : hunter->m_apUnlockConditions)
            for (const GHProjectData_Unlockable* record : entry->GetCondition()->m_apUnlocks)
                record->Apply(*profile);
    EXPECT_TRUE(unlocks.IsHeroClassUnlocked(scout));
    EXPECT_EQ(std::count(unlocks.m_apHeroClasses.begin(), unlocks.m_apHeroClasses.end(), scout), 1);
    EXPECT_EQ(log.Count("failed to unlock hero class"), 0) << "a second grant asks first";

    run.m_pClass = nullptr;
}
