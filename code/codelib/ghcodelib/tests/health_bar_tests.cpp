// The byte a health bar sends to clients and the class a client folds it to.
#include "actorcomponents/GHHealthBarReplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
    EXPECT_FLOAT_EQ(GHUnpackHealthBarHealth(0xFF, 200.0f), 200.0f);
    EXPECT_NEAR(GHUnpackHealthBarHealth(GHPackHealthBarState(50.0f, 200.0f, true), 200.0f), 50.0f,
                200.0f / 127);
}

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
