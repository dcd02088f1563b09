// The byte a health bar sends to clients and the class a client folds it to; the class the movie draws a
// bar with and the health a bar reads from its mob.
#include "TestLog.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/GHHealthBarReplication.h"
#include "projectdata/GHMobComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The shown flag sits in the top bit and the health fraction in the low seven, scaled to 127 and
// cut off rather than rounded: 50 of 100 gives 63.5 and packs as 63, or as 0xBF with the bar
// shown. Health above the maximum packs as 127 and health below zero as 0.
TEST(HealthBarReplication, HealthPacksAsASevenBitFractionBesideTheShownBit)
{
    struct Case
    {
        float health, maximum;
        bool shown;
        uint8_t packed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{100.0f, 100.0f, true, 0xFF}, Case{50.0f, 100.0f, false, 63},
                          Case{50.0f, 100.0f, true, 0x80 | 63}, Case{0.0f, 100.0f, true, 0x80},
                          Case{150.0f, 100.0f, false, 127}, Case{-5.0f, 100.0f, false, 0},
                          // A bar whose actor has no maximum yet packs 0 instead of converting NaN.
                          Case{10.0f, 0.0f, true, 0x80}, Case{0.0f, 0.0f, false, 0},
                          Case{10.0f, -1.0f, false, 0}, Case{nan, 100.0f, false, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.health << " of " << c.maximum);
        const uint8_t packed = GHPackHealthBarState(c.health, c.maximum, c.shown);
        EXPECT_EQ(packed, c.packed);
        EXPECT_EQ(GHIsHealthBarShown(packed), c.shown);
    }
    // All eight bits are set here, so the shown bit has to be masked off before scaling; only the
    // low 127 stands for full health.
    EXPECT_FLOAT_EQ(GHUnpackHealthBarHealth(0xFF, 200.0f), 200.0f);
    // The round trip loses up to one step of 200 / 127, about 1.57: 50 of 200 is 31.75 steps,
    // packs as 31 and comes back as about 48.8.
    EXPECT_NEAR(GHUnpackHealthBarHealth(GHPackHealthBarState(50.0f, 200.0f, true), 200.0f), 50.0f,
                200.0f / 127);
}

// The rows sit on the edges of the folded ranges: 14 and 20 give 1, 21 and 27 give 2, 28 and 35
// give 4. Only a value that came from a peer is capped, so 200 becomes 47 from a peer but stays
// 200 locally.
TEST(HealthBarReplication, KillCategoriesFoldToTheirFamilyAndUnknownPeerValuesToTheUnnamedBar)
{
    struct Case
    {
        uint32_t category;
        bool fromPeer;
        uint32_t folded;
    };
    for (const Case& c : {Case{14, false, 1}, Case{20, true, 1}, Case{21, false, 2}, Case{27, false, 2},
                          Case{28, false, 4}, Case{35, true, 4}, Case{36, false, 36}, Case{5, true, 5},
                          Case{46, true, 46}, Case{47, true, 47}, Case{200, true, 47}, Case{200, false, 200}})
    {
        SCOPED_TRACE(c.category);
        EXPECT_EQ(GHFoldHealthBarKillCategory(c.category, c.fromPeer), c.folded);
    }
}

// The folded category alone does not settle the class: with category 1 on the bar, a body of
// category 14 gives "fodder" and one of 20 gives "grunt". Category 47 yields an empty class
// without a warning, while 0, 5 and 48 warn.
TEST(HealthBar, TheKillCategoryPicksTheBarClassAndUnknownOnesWarnAndShowFodder)
{
    struct Case
    {
        uint32_t category, bodyCategory;
        const char* barClass;
        bool warns;
    };
    GHMobComponent_Body body;
    GHActorCode_GenericMob mob;
    mob.m_pBody = &body;
    for (const Case& c :
         {Case{1, 14, "fodder", false}, Case{1, 20, "grunt", false}, Case{2, 21, "grunt", false},
          Case{3, 3, "grunt", false}, Case{11, 11, "grunt", false}, Case{20, 20, "grunt", false},
          Case{4, 28, "boss", false}, Case{42, 42, "boss", false}, Case{46, 46, "boss", false},
          Case{47, 47, "", false}, Case{0, 0, "fodder", true}, Case{5, 5, "fodder", true},
          Case{48, 48, "fodder", true}})
    {
        SCOPED_TRACE(c.category);
        MXTestLogInterface log;
        GHActorComponent_HealthBar bar;
        bar.m_pGenericMobCode = &mob;
        body.m_eKillCategory = static_cast<eKillCategory>(c.bodyCategory);
        bar.m_eGenericMobKillCategory = static_cast<eKillCategory>(c.category);
        // Starting from a filled string proves that HealthClass overwrites it even when the result
        // is empty, as for category 47.
        std::string barClass = "stale";
        bar.HealthClass(barClass);
        EXPECT_EQ(barClass, c.barClass);
        EXPECT_EQ(log.Count("unsupported geneic kill category: " + std::to_string(c.category)),
                  c.warns ? 1 : 0);
        bar.m_pGenericMobCode = nullptr;
    }
}

TEST(HealthBar, AMobsBarCountsItsStagesLeftAndOtherwiseKeepsWhatItWasGiven)
{
    GHMobComponent_Body body;
    body.m_fHealth = 100.0f;
    body.m_ulNumHealthStages = 3;
    body.m_eKillCategory = static_cast<eKillCategory>(24); // an ork variant
    GHActorCode_GenericMob mob;
    mob.m_pBody = &body;
    GHActorComponent_HealthBar bar;
    bar.m_pGenericMobCode = &mob;
    struct Case
    {
        int32_t stages;
        float stageHealth, current;
    };
    // With no stage left the current stage's health alone counts.
    for (const Case& c : {Case{3, 100.0f, 300.0f}, Case{2, 40.0f, 140.0f}, Case{1, 40.0f, 40.0f},
                          Case{0, 40.0f, 40.0f}, Case{1, -5.0f, -5.0f}})
    {
        // The total is the current stage's health plus a full 100 for each further stage: 3 stages
        // at 100 give 300, 2 stages at 40 give 140.
        mob.m_iHealthStages = c.stages;
        mob.m_fCurrentHealth = c.stageHealth;
        EXPECT_FLOAT_EQ(bar.GetCurrentHealth(), c.current) << c.stages << " " << c.stageHealth;
    }
    // Copies the source's values into the bar's own fields: the maximum becomes 3 stages of 100,
    // and body category 24 is stored folded.
    bar.ReadHealthSource();
    EXPECT_FLOAT_EQ(bar.GetMaximumHealth(), 300.0f);
    EXPECT_FLOAT_EQ(bar.m_fMaximumHealth, 300.0f);
    EXPECT_EQ(bar.m_eGenericMobKillCategory, 2) << "folded to the ork family";
    bar.m_pGenericMobCode = nullptr;

    // A bar without a health source (a replica) shows the stored values.
    bar.m_fMaximumHealth = 80.0f;
    bar.m_fCurrentHealth = 20.0f;
    EXPECT_FLOAT_EQ(bar.GetMaximumHealth(), 80.0f);
    EXPECT_FLOAT_EQ(bar.GetCurrentHealth(), 20.0f);
}
