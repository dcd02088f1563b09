// The game's data tables: the global configuration and its accessor, the tuning blocks through the archive,
// the player-count scaling, the difficulty window, equipment ranges, projectiles and their curves,
// per-shooter pattern overrides, snippets and subtitles, loot tables, interface data and the resource family.
#include "GHNetworkTestSupport.h"
#include "Geometry/MXTransformSpace.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "ProjectData/MXCurve.h"
#include "TestLog.h"
#include "TypeManager/MXTypeManager.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Interface.h"
#include "projectdata/GHProjectData_PathNodes.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHProjectData_Tables.h"
#include "projectdata/GHTags.h"
#include "resources/GHResourcePlugin_GameData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Kept at file level because the query installed below captures nothing and reads its answer from
// here. Objects of tScopedSession alive at the same time would share it, and the last one built
// would win.
tGHSessionPlayers s_GameDataSession;

// A session with that many players in multiplayer play, for the life of the object.
struct tScopedSession
{
    // The data is written before the query is installed, so no call can see the previous session's
    // numbers.
    tScopedSession(uint32_t players, bool multiplayer)
    {
        s_GameDataSession = {players, multiplayer};
        GHSetSessionPlayersQuery([] { return s_GameDataSession; });
    }
    // Removes the query instead of restoring an earlier one. Scopes must therefore follow one
    // another: the end of a nested one would leave the outer scope without a session, which counts
    // as one player.
    ~tScopedSession() { GHSetSessionPlayersQuery(nullptr); }
};

// Destroys an object through the constructor object of its reflected type instead of delete. T has
// to offer GetReflectedDataType. The tests use it for graphs read from an archive and for roots
// whose lists own their entries.
template <typename T> void DestroyThrough(T* object)
{
    T::GetReflectedDataType()->GetObjectConstructor()->Destroy(object);
}
} // namespace

TEST(GlobalConfig, TheAccessorWarnsOnceWithoutAConfigAndCachesTheFirstUntilItGoes)
{
    GHTestReflection();
    GHResourceDescriptor_GeneralConfig::GetInstance();
    {
        // Whatever ran before, a found configuration starts a new stretch.
        GHProjectData_GlobalConfig earlier;
        ASSERT_EQ(GHProjectData_GlobalConfig::GetGlobalConfig(), &earlier);
    }
    MXTestLogInterface log;
    EXPECT_EQ(GHProjectData_GlobalConfig::GetGlobalConfig(), nullptr);
    EXPECT_EQ(GHProjectData_GlobalConfig::GetGlobalConfig(), nullptr);
    EXPECT_EQ(log.Count("Global config is missing - please update data"), 1)
        << "once per cause, not per call";

    // Two configurations live at once, and the one built first is served. The second is passed
    // over until the first is deleted, and then has to be found without a new warning.
    auto* config = new GHProjectData_GlobalConfig;
    auto* second = new GHProjectData_GlobalConfig;
    EXPECT_EQ(GHProjectData_GlobalConfig::GetGlobalConfig(), config);
    delete config; // an unload: the cache must not dangle
    EXPECT_EQ(GHProjectData_GlobalConfig::GetGlobalConfig(), second);
    delete second;
    EXPECT_EQ(GHProjectData_GlobalConfig::GetGlobalConfig(), nullptr);
    // The log spans both stretches: one warning from the two misses at the start and one from this
    // miss. The finds in between ended the first stretch.
    EXPECT_EQ(log.Count("Global config is missing - please update data"), 2) << "a new stretch without one";
}

TEST(GlobalConfig, ANewConfigHoldsSixteenDefaultBlocks)
{
    GHTestReflection();
    auto config = std::make_unique<GHProjectData_GlobalConfig>();
    EXPECT_EQ(config->m_uiNumMissionsForVictory, 8u);
    EXPECT_EQ(config->m_uiNumMissionsForVictoryBaseGame, 7u);
    EXPECT_EQ(config->m_ulDrawMissionDebug, 1u);
    EXPECT_FALSE(config->m_bDrawAnimDebug || config->m_bShowHealthChangeDebug ||
                 config->m_bShowNavPointsDebug || config->m_bAddPerksAddStart ||
                 config->m_bDrawSubchunkDebug || config->m_bDrawChunkDebug);
    // The list is written out by hand, so a block added to the configuration is not checked until
    // it is added here too.
    const void* blocks[] = {
        config->m_pPlayer,    config->m_pArcConnector, config->m_pElement,        config->m_pProjectile,
        config->m_pMob,       config->m_pForce,        config->m_pLoot,           config->m_pDifficulty,
        config->m_pCamera,    config->m_pAchivement,   config->m_pMission,        config->m_pOverdrive,
        config->m_pAbilities, config->m_pMods,         config->m_pEquimentRanges, config->m_pAudio};
    for (const void* block : blocks)
        EXPECT_NE(block, nullptr);
    EXPECT_FLOAT_EQ(config->m_pPlayer->m_fMultiplayerDamageReductionFactor, 0.976f);
    EXPECT_EQ(config->m_pPlayer->m_fMaxScatterFactor, 0.0f);
    EXPECT_EQ(config->m_pElement->m_apElementalBitPrefab[GH_ELEMENT_PROC_PIERCE], nullptr);
    EXPECT_EQ(config->m_pAbilities->m_fBuzzsawHeightOffset, 151.0f);
    EXPECT_EQ(config->m_pDifficulty->m_iMaxDifficultyCeiling, 999);
    EXPECT_FLOAT_EQ(config->m_pForce->m_fRagdollImpulseForceMultiplier, 0.00001f);
    // The camera's field of view from its defaults: 2 atan(400 / 2000), about 22.62 degrees.
    const float fov = 2.0f * std::atan(config->m_pCamera->m_fZoomCameraViewFrustumHeight /
                                       (2.0f * config->m_pCamera->m_fZoomCameraCameraDistance));
    EXPECT_NEAR(fov * 180.0f / 3.14159265f, 22.62f, 0.01f);
}

TEST(GlobalConfig, TheArchiveKeepsTheMemberOrderAndReplacesEachDefaultBlockOnce)
{
    GHTestReflection();
    GHResourceDescriptor_GeneralConfig::GetInstance();
    const std::vector<std::string> names = GHMemberNames(GHProjectData_GlobalConfig::GetReflectedDataType());
    ASSERT_EQ(names.size(), 49u);
    // Positions count from 0. From m_pPlayer at 20 to m_pAudio at 35 there are 35 - 20 + 1 = 16
    // places, as many as there are blocks.
    EXPECT_EQ(names[7], "m_strName");
    EXPECT_EQ(names[20], "m_pPlayer");
    EXPECT_EQ(names[35], "m_pAudio");
    const std::vector<std::string> element =
        GHMemberNames(GHProjectData_ConfigElement::GetReflectedDataType());
    ASSERT_EQ(element.size(), 27u);
    // An array is stored as one member per slot, and the text in brackets is part of the member's
    // name. For these arrays it is the enumerator's name, for m_pDiveSlam below the plain number.
    EXPECT_EQ(element[15], "m_apElementalBitPrefab[ GH_ELEMENT_FIRE ]");
    EXPECT_EQ(element[21], "m_pfPlayerProcDelay[ GH_ELEMENT_PROC_EXPLODE ]");
    EXPECT_EQ(GHMemberNames(GHProjectData_ConfigAbilities::GetReflectedDataType()).size(), 9u)
        << "the buzzsaw height is never stored";

    // The pattern is referred to by the configuration but not owned by it. It has to outlive the
    // archiving and the loading, so that the stored reference can resolve to this same object, and
    // is deleted last.
    auto* shot = new GHProjectData_ShotPattern;
    shot->m_strName = "dive_slam_two";
    auto* config = new GHProjectData_GlobalConfig;
    config->m_strName = "tuned";
    config->m_fGravity = 7000.0f;
    config->m_pPlayer->m_fNakedHealth = 33.0f;
    config->m_pElement->m_pfPlayerProcDelay[GH_ELEMENT_PROC_BOUNCE] = 1.25f;
    config->m_pElement->m_pfPlayerProcDelay[GH_ELEMENT_PROC_PIERCE - 1] = 9.0f; // not a named slot
    config->m_pMods->m_pDiveSlam[1] = shot;
    // A negative value, so that a floor stored or read as unsigned would show.
    config->m_pDifficulty->m_iStartingDifficultyFloor = -3;
    // Set away from its default of 151 although it is not stored: the loaded object must show 151
    // again, from its own constructor, and not this 7.
    config->m_pAbilities->m_fBuzzsawHeightOffset = 7.0f;
    auto* range = new GHProjectData_ConfigEquipmentRange;
    range->m_ulStart = 5;
    range->m_ulMods = 2;
    // From here the block owns the range; deleting the configuration below frees it along with the
    // blocks.
    config->m_pEquimentRanges->m_apRanges.push_back(range);
    const std::vector<uint8_t> bytes = GHArchive(config, GHProjectData_GlobalConfig::GetReflectedDataType());
    delete config;

    auto* loaded = static_cast<GHProjectData_GlobalConfig*>(
        GHReadArchive(bytes, GHProjectData_GlobalConfig::GetReflectedDataType()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_strName, "tuned");
    EXPECT_EQ(loaded->m_fGravity, 7000.0f);
    EXPECT_EQ(loaded->m_pPlayer->m_fNakedHealth, 33.0f);
    EXPECT_EQ(loaded->m_pElement->m_pfPlayerProcDelay[GH_ELEMENT_PROC_BOUNCE], 1.25f);
    // The slot before GH_ELEMENT_PROC_PIERCE has no stored member, so the 9 written above is lost
    // and the new object's 0 remains.
    EXPECT_EQ(loaded->m_pElement->m_pfPlayerProcDelay[GH_ELEMENT_PROC_PIERCE - 1], 0.0f);
    EXPECT_EQ(loaded->m_pMods->m_pDiveSlam[0], nullptr);
    EXPECT_EQ(loaded->m_pMods->m_pDiveSlam[1], shot) << "\"m_pDiveSlam[ 1 ]\" resolves by reference";
    EXPECT_EQ(loaded->m_pDifficulty->m_iStartingDifficultyFloor, -3);
    EXPECT_EQ(loaded->m_pAbilities->m_fBuzzsawHeightOffset, 151.0f);
    ASSERT_EQ(loaded->m_pEquimentRanges->m_apRanges.size(), 1u);
    EXPECT_EQ(loaded->m_pEquimentRanges->m_apRanges[0]->m_ulMods, 2u);
    // Destroying the loaded graph frees every block and range once (the leak and double-free checks see it).
    DestroyThrough(loaded);
    delete shot;
}

TEST(PlayerScaling, DamageReductionAndChunkBonusFollowThePlayersInEffect)
{
    GHTestReflection();
    GHProjectData_ConfigPlayer player;
    // No session: one player.
    EXPECT_FLOAT_EQ(player.GetMultiplayerDamageReduction(), 1.0f);
    EXPECT_EQ(player.GetMultiplayerChunkDifficultyBonus(), 0.0f);
    const struct
    {
        uint32_t m_uiPlayers;
        bool m_bMultiplayer;
        float m_fReduction;
        float m_fBonus;
    } cases[] = {{1, true, 1.0f, 0.0f},    {2, true, 1.5469f, 1.0f}, {3, true, 1.9052f, 2.0f},
                 {4, true, 2.1587f, 3.0f}, {4, false, 1.0f, 0.0f},   {0, true, 1.0f, 0.0f}};
    // The expected reductions equal log2(players + 1) * 0.976^(players - 1), with 0.976 the
    // default factor. For three players that is 2 * 0.9526 = 1.9052, and for one player 1 * 1 = 1.
    // The bonus is players - 1. Four players outside multiplayer, and a count of 0, are treated as
    // one player.
    for (const auto& c : cases)
    {
        tScopedSession session(c.m_uiPlayers, c.m_bMultiplayer);
        EXPECT_NEAR(player.GetMultiplayerDamageReduction(), c.m_fReduction, 1e-4f) << c.m_uiPlayers;
        EXPECT_EQ(player.GetMultiplayerChunkDifficultyBonus(), c.m_fBonus) << c.m_uiPlayers;
    }
    // A divisor never reaches 0 or below, whatever the data says.
    tScopedSession session(2, true);
    constexpr float kEpsilon = std::numeric_limits<float>::epsilon();
    // With two players the factor enters once, multiplied by log2(3). That gives 0, about -0.79
    // and about 1.6e-30; each lies below the float epsilon and is raised to exactly that, which
    // keeps a later division finite.
    for (float factor : {0.0f, -0.5f, 1e-30f})
    {
        player.m_fMultiplayerDamageReductionFactor = factor;
        EXPECT_EQ(player.GetMultiplayerDamageReduction(), kEpsilon) << factor;
    }
}

TEST(PlayerScaling, DamageScalersScaleNeverHealAndFallBackToTheBaseWithOneWarning)
{
    GHTestReflection();
    MXTestLogInterface log;
    GHProjectData_MultiplayerDamageScaler scaler;
    EXPECT_EQ(scaler.m_eFunction, GH_DAMAGE_SCALER_LOGARITHMIC);
    scaler.m_eFunction = GH_DAMAGE_SCALER_LINEAR;
    scaler.m_fX = 0.1f;
    {
        tScopedSession two(2, true);
        // 100 * (1 - 0.1 * (2 - 1)) = 90; with four players below, 100 * (1 - 0.1 * 3) = 70.
        EXPECT_FLOAT_EQ(scaler.GetDealtDamage(100.0f), 90.0f);
    }
    {
        tScopedSession four(4, true);
        EXPECT_FLOAT_EQ(scaler.GetDealtDamage(100.0f), 70.0f);
        scaler.m_fX = 0.5f; // 1 - 1.5 would heal
        // The factor would be 1 - 0.5 * 3 = -0.5, and dealing -50 damage would add health, so the
        // result stops at 0.
        EXPECT_EQ(scaler.GetDealtDamage(100.0f), 0.0f);
    }
    scaler.m_eFunction = GH_DAMAGE_SCALER_LOGARITHMIC;
    scaler.m_fX = 2.0f;
    scaler.m_fY = 1.0f;
    {
        tScopedSession two(2, true);
        // m_fX is the base of the logarithm. log2(3) is about 1.585, so two players deal about
        // 63.1 of the 100.
        EXPECT_FLOAT_EQ(scaler.GetDealtDamage(100.0f), 100.0f / std::log2(3.0f));
    }
    // The block above has ended its session, so the same scaler now sees a single player and
    // leaves the damage whole.
    EXPECT_FLOAT_EQ(scaler.GetDealtDamage(100.0f), 100.0f) << "one player";

    // The default scaler (X = 0) and X = 1 have no logarithm: the base, and one warning per scaler.
    GHProjectData_MultiplayerDamageScaler fresh;
    tScopedSession three(3, true);
    // Repeated calls on one scaler must not fill the log: these three and the one with m_fX = 1
    // share a single warning. Base 1 has a logarithm of 0 to divide by, and base 0 has none.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(fresh.GetDealtDamage(40.0f), 40.0f);
    fresh.m_fX = 1.0f;
    EXPECT_EQ(fresh.GetDealtDamage(40.0f), 40.0f);
    EXPECT_EQ(log.Count("no valid logarithm base"), 1);
    // A function value from data that names no known formula also falls back to the base damage.
    fresh.m_eFunction = static_cast<eMultiplayerDamageScalerFunction>(2);
    EXPECT_EQ(fresh.GetDealtDamage(40.0f), 40.0f);
    EXPECT_STREQ(MXEnumConverter<eMultiplayerDamageScalerFunction>::Get().GetString(0),
                 "<dealt> = <base> * (1 - (X * (<players> - 1)))\t");
}

TEST(DifficultyWindow, MissionResultsMoveTheWindowComparingSignedValues)
{
    GHProjectData_ConfigDifficulty difficulty;
    tGHDifficultyWindow window;
    difficulty.StartRun(window);
    EXPECT_EQ(window.m_iFloor, 0);
    EXPECT_EQ(window.m_iCeiling, 10);
    tGHDifficultyWindow failed = window;
    // The mission at 2 lies below the midpoint 5 of [0, 10]. Failing it takes the ceiling from 10
    // to 9, while the floor stays at the starting floor of 0. Each case works on its own copy of
    // the fresh window.
    difficulty.ApplyMissionResult(failed, 2, false);
    EXPECT_EQ(failed.m_iFloor, 0);
    EXPECT_EQ(failed.m_iCeiling, 9);
    tGHDifficultyWindow won = window;
    won.m_iHighestCeiling = 10;
    // A win at 7, above the midpoint 5, moves both ends up by one, and the highest ceiling reached
    // follows the new ceiling.
    difficulty.ApplyMissionResult(won, 7, true);
    EXPECT_EQ(won.m_iFloor, 1);
    EXPECT_EQ(won.m_iCeiling, 11);
    EXPECT_EQ(won.m_iHighestCeiling, 11);

    // The ceiling never closes on the floor, nor the floor on the ceiling.
    difficulty.m_iMissionFailDifficultyCeilingChange = -50;
    tGHDifficultyWindow squeezed = window;
    // 10 - 50 would put the ceiling at -40, far below the floor; it stops one above the floor, so
    // the window keeps a width of at least 1.
    difficulty.ApplyMissionResult(squeezed, 0, false);
    EXPECT_EQ(squeezed.m_iCeiling, squeezed.m_iFloor + 1);
    tGHDifficultyWindow top{998, 999, 999};
    // The ceiling is already at the default maximum of 999 and cannot rise. Moving the floor up by
    // one would make both equal, so it stays at 998.
    difficulty.ApplyMissionResult(top, 999, true);
    EXPECT_EQ(top.m_iCeiling, 999);
    EXPECT_EQ(top.m_iFloor, 998);

    // Negative floors from data: a mission at -3 lies below the midpoint 0 of [-10, 10].
    difficulty.m_iStartingDifficultyFloor = -20;
    difficulty.m_iMissionFailDifficultyCeilingChange = -1;
    tGHDifficultyWindow negative{-10, 10, 10};
    // Read as unsigned, -3 would be 4294967293 and lie above any midpoint. Compared as signed it
    // lies below 0, so the failure lowers the floor from -10 to -11; the starting floor of -20
    // leaves room for that.
    difficulty.ApplyMissionResult(negative, -3, false);
    EXPECT_EQ(negative.m_iFloor, -11);
    EXPECT_EQ(negative.m_iCeiling, 9);
}

TEST(EquipmentRanges, TheFirstRangeWithTheGreatestStartAtOrBelowTheDifficultyGivesTheMods)
{
    GHTestReflection();
    GHProjectData_ConfigEquipmentRanges ranges;
    const std::pair<uint32_t, uint32_t> entries[] = {{5, 1}, {10, 2}, {10, 3}, {0, 4}};
    for (auto [start, mods] : entries)
    {
        auto* range = new GHProjectData_ConfigEquipmentRange; // the block owns it
        range->m_ulStart = start;
        range->m_ulMods = mods;
        ranges.m_apRanges.push_back(range);
    }
    // An empty slot in the list has to be stepped over.
    ranges.m_apRanges.push_back(nullptr);
    // For 12 the greatest start is 10, and the first of the two entries with it gives 2. For 4 and
    // 0 the answer is 0 mods: the entry starting at 0 is not picked. The -7 needs a signed
    // comparison, since as unsigned it would lie above every start.
    const std::pair<int32_t, uint32_t> cases[] = {{12, 2}, {4, 0}, {10, 2}, {0, 0}, {5, 1}, {-7, 0}};
    for (auto [difficulty, mods] : cases)
        EXPECT_EQ(ranges.GetNumMods(difficulty), mods) << difficulty;
}

TEST(Projectiles, CurvesEvaluateByTheirTypeAndTheLaunchSpeedIsCapped)
{
    GHTestReflection();
    GHResourceDescriptor_ShotPatterns::GetInstance();
    GHProjectData_ProjectileCurve flat;
    // A new curve is flat at its maximum of 100, so the time makes no difference, even past the
    // end.
    for (float t : {0.0f, 1.0f, 4.99f, 12.0f})
        EXPECT_FLOAT_EQ(flat.Evaluate(t), 100.0f) << t;

    GHProjectData_ProjectileCurve rising;
    // Lowering the first key to 0 turns the flat default into a ramp from 0 to 100, on which every
    // position has its own value.
    rising.m_pCurve->m_avPoints[0].m_vPoint = MXVector2(0.0f, 0.0f);
    rising.m_fDuration = 2.0f;
    // Time is divided by the duration first: 1 / 2 = 0.5, halfway up the ramp.
    const float half = rising.Evaluate(1.0f);
    EXPECT_NEAR(half, 50.0f, 1e-3f);
    rising.m_eCurveType = GH_CURVE_PINGPONG;
    EXPECT_NEAR(rising.Evaluate(3.0f), half, 1e-3f) << "1.5 durations in, on the way back";
    // 4 / 2 = 2 durations, one full way forth and back, so the curve is at its start again.
    EXPECT_NEAR(rising.Evaluate(4.0f), 0.0f, 1e-3f);
    rising.m_eCurveType = GH_CURVE_REPEAT;
    // 5 / 2 = 2.5, and the repeat keeps the fraction 0.5.
    EXPECT_NEAR(rising.Evaluate(5.0f), half, 1e-3f);
    rising.m_eCurveType = GH_CURVE_CLAMP;
    // 9 / 2 = 4.5 is held at 1, the end of the ramp.
    EXPECT_NEAR(rising.Evaluate(9.0f), 100.0f, 1e-3f);
    // A duration of 0 must be caught before the division; the answer is a plain 0 and not an
    // infinite or undefined value.
    rising.m_fDuration = 0.0f;
    EXPECT_EQ(rising.Evaluate(1.0f), 0.0f);

    GHProjectData_Projectile projectile;
    EXPECT_EQ(projectile.m_strName, "[DEFAULT]");
    EXPECT_TRUE(projectile.m_bOkToModify && projectile.m_bActivatesProcs &&
                projectile.m_bMirrorInvertsGeometry);
    projectile.m_fSpeed = 50000.0f;
    EXPECT_EQ(projectile.GetClampedSpeed(), 50000.0f) << "no configuration, nothing to cap by";
    // From here to the end of the test a configuration exists, and its default cap of 20000
    // applies to the same projectile. The cap works downwards only: 300 passes unchanged.
    auto config = std::make_unique<GHProjectData_GlobalConfig>();
    EXPECT_EQ(projectile.GetClampedSpeed(), 20000.0f);
    projectile.m_fSpeed = 300.0f;
    EXPECT_EQ(projectile.GetClampedSpeed(), 300.0f);

    GHProjectData_ProjectileEvent event;
    // Triggers 0 to 10 have names, 11 is the closing entry of the enum with a text of its own, and
    // values outside on either side give the error text instead of reading past the names.
    const std::pair<int32_t, const char*> names[] = {
        {0, "GHST_ONHIT_OBJ"}, {10, "GHST_ON_DESPAWN"}, {11, "[NONE]"}, {12, "[ERROR]"}, {-1, "[ERROR]"}};
    for (auto [value, name] : names)
    {
        event.m_eShotTrigger = static_cast<eGHShotTrigger>(value);
        EXPECT_EQ(event.GetDisplayName(), name) << value;
    }
    EXPECT_STREQ(MXEnumConverter<eProjectileEffect>::Get().GetString(12), "ghostly");
    EXPECT_STREQ(MXEnumConverter<eProjectileEffect>::Get().GetString(13), "[NONE]");
}

// The wrap of Repeat and PingPong is computed without the library's floor; it must agree to the bit with
// the rule written with it, for times before the start, around whole durations and far out.
TEST(Projectiles, RepeatAndPingPongWrapTimeExactlyAsTheFloorRuleDoes)
{
    GHTestReflection();
    GHResourceDescriptor_ShotPatterns::GetInstance();
    GHProjectData_ProjectileCurve curve;
    curve.m_pCurve->m_avPoints[0].m_vPoint = MXVector2(0.0f, 0.0f);
    // The outgoing tangent bends the curve, and the duration 0.7 has no exact float. Small
    // differences in the wrapped time therefore reach the result instead of vanishing in round
    // numbers.
    curve.m_pCurve->m_avPoints[0].m_vTangentOut = MXVector2(0.3f, 0.9f);
    curve.m_fMinValue = -3.0f;
    curve.m_fDuration = 0.7f;
    // The reference for the comparison, written with std::floor. Repeat keeps the fraction of x.
    // PingPong wraps x into 0 to 2 and folds the upper half back. For -0.35 seconds x is -0.5:
    // Repeat gives 0.5, PingPong 1.5 and then 2 - 1.5 = 0.5.
    const auto byRule = [&curve](float seconds)
    {
        float x = seconds / curve.m_fDuration;
        if (curve.m_eCurveType == GH_CURVE_REPEAT)
            x -= std::floor(x);
        else
        {
            x = 2.0f * (x * 0.5f - std::floor(x * 0.5f));
            if (x >= 1.0f)
                x = 2.0f - x;
        }
        return curve.m_fMinValue + (curve.m_fMaxValue - curve.m_fMinValue) * curve.m_pCurve->Evaluate(x).y;
    };
    // The hard cases: -1e-8 lies so close to 0 that its fraction rounds to exactly 1 and not to 0,
    // and at 3e7 seconds the quotient is so large that floats hold whole numbers only, so the
    // fraction is 0.
    const float times[] = {0.0f,  -0.0f,  0.35f,   0.7f,    1.4f, -0.35f, -0.7f, -2.1f,
                           1e-8f, -1e-8f, 123.45f, -987.6f, 5e6f, -5e6f,  3e7f,  -3e7f};
    for (const eGHProjectileCurveType type : {GH_CURVE_REPEAT, GH_CURVE_PINGPONG})
    {
        curve.m_eCurveType = type;
        for (const float t : times)
        {
            const float expected = byRule(t);
            const float got = curve.Evaluate(t);
            // Comparing the bytes also tells 0 from -0, which == would accept as equal.
            EXPECT_EQ(std::memcmp(&expected, &got, sizeof(float)), 0) << type << " at " << t << ": " << got;
        }
        // A time that is not a number must come through as such, without being caught by the wrap
        // or turned into a position on the curve.
        EXPECT_TRUE(std::isnan(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()))) << type;
    }
}

// Two-key curves take a path without the key loops. The same keys with the last one repeated go the
// general way and must give the same bits, with the largest key x cached or not.
TEST(Projectiles, TwoKeyCurvesGiveWhatTheGeneralPathGives)
{
    GHTestReflection();
    const struct
    {
        MXCurvePoint m_First;
        MXCurvePoint m_Last;
    } cases[] = {
        {{{0.0f, 0.0f}, {}, {}}, {{1.0f, 1.0f}, {}, {}}},
        {{{0.0f, 0.2f}, {0.0f, 0.0f}, {0.3f, 0.9f}}, {{1.0f, 0.7f}, {-0.4f, 0.5f}, {}}},
        {{{-0.5f, 1.0f}, {}, {0.1f, -2.0f}}, {{2.5f, -1.0f}, {-0.2f, 3.0f}, {}}},
        {{{0.25f, 0.5f}, {}, {}}, {{0.25f, 0.75f}, {}, {}}}, // a step: both keys at one x
        {{{-2.0f, 0.5f}, {}, {}}, {{-1.0f, 0.25f}, {}, {}}}, // every key left of 0
    };
    // The positions cover the stretch before the first key, the keys themselves, the inside and
    // the far end. 0.25 falls exactly on the step and -1 exactly on the last key of the final
    // case.
    const float xs[] = {-1.0f, -0.0f, 0.0f, 0.1f, 0.25f, 0.5f, 0.999f, 1.0f, 1.5f, 2.5f, 3.0f, 1e9f};
    for (std::size_t c = 0; c < std::size(cases); ++c)
        for (const bool cached : {false, true})
        {
            // Both curves are built anew for each pass, so the pass without the cache runs on
            // curves for which UpdateLargestKeyX was not called.
            MXCurve two(2);
            two.m_avPoints[0] = cases[c].m_First;
            two.m_avPoints[1] = cases[c].m_Last;
            MXCurve general(3);
            general.m_avPoints[0] = cases[c].m_First;
            general.m_avPoints[1] = cases[c].m_Last;
            // The repeated key adds a stretch of no length. The shape stays the same, but three
            // keys no longer qualify for the two-key path.
            general.m_avPoints[2] = cases[c].m_Last;
            if (cached)
            {
                two.UpdateLargestKeyX();
                general.UpdateLargestKeyX();
            }
            for (const float x : xs)
            {
                const MXVector2 expected = general.Evaluate(x);
                const MXVector2 got = two.Evaluate(x);
                EXPECT_EQ(std::memcmp(&expected, &got, sizeof(MXVector2)), 0)
                    << "case " << c << (cached ? " cached" : "") << " at " << x << ": " << got.x << ", "
                    << got.y << " against " << expected.x << ", " << expected.y;
            }
        }
}

TEST(Projectiles, PatternsProjectilesEventsAndCurvesLoadWithTheirCrossLinksResolved)
{
    GHTestReflection();
    GHResourceDescriptor_ShotPatterns::GetInstance();
    auto* root = new GHProjectData_ShotPatternsTopLevel;
    auto* pattern = new GHProjectData_ShotPattern;
    pattern->m_strName = "burst";
    auto* split = new GHProjectData_ShotPattern;
    split->m_strName = "split";
    auto* projectile = new GHProjectData_Projectile;
    projectile->m_strName = "pellet";
    projectile->m_vTriggerMax = MXVector3(4.0f, 5.0f, 6.0f);
    auto* event = new GHProjectData_ProjectileEvent;
    event->m_eShotTrigger = GHST_ONTIME;
    event->m_eShotEvent = GHSE_TO_PATTERN;
    // A cross link: the split pattern belongs to the root's list, and the event only points to it.
    // The same holds for the element's projectile below, so destroying the root has to free each
    // of them once.
    event->m_pShotPattern = split;
    projectile->m_apEvents.push_back(event);
    auto* curve = new GHProjectData_ProjectileCurve;
    curve->m_fMaxValue = 40.0f;
    curve->m_eCurveType = GH_CURVE_PINGPONG;
    projectile->m_apSpeedCurve.push_back(curve);
    auto* element = new GHProjectData_ShotPattern_Element;
    element->m_fProjAngle = 15.0f;
    element->m_pProjectile = projectile;
    pattern->m_apElements.push_back(element);
    root->m_pShotPatterns.push_back(pattern);
    root->m_pShotPatterns.push_back(split);
    root->m_apProjectiles.push_back(projectile);
    const std::vector<uint8_t> bytes =
        GHArchive(root, GHProjectData_ShotPatternsTopLevel::GetReflectedDataType());
    // The originals are gone before the load, so the loaded links cannot point at them by accident
    // and the lookup by name further down has one pellet to find.
    DestroyThrough(root);

    auto* loaded = static_cast<GHProjectData_ShotPatternsTopLevel*>(
        GHReadArchive(bytes, GHProjectData_ShotPatternsTopLevel::GetReflectedDataType()));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_pShotPatterns.size(), 2u);
    ASSERT_EQ(loaded->m_apProjectiles.size(), 1u);
    GHProjectData_Projectile* pellet = loaded->m_apProjectiles[0];
    ASSERT_EQ(loaded->m_pShotPatterns[0]->m_apElements.size(), 1u);
    // The link has to lead to the very object in the loaded list and not to a second copy of the
    // pellet.
    EXPECT_EQ(loaded->m_pShotPatterns[0]->m_apElements[0]->m_pProjectile, pellet);
    ASSERT_EQ(pellet->m_apEvents.size(), 1u);
    EXPECT_EQ(pellet->m_apEvents[0]->m_pShotPattern, loaded->m_pShotPatterns[1]);
    EXPECT_EQ(pellet->m_vTriggerMax.y, 5.0f);
    ASSERT_EQ(pellet->m_apSpeedCurve.size(), 1u);
    EXPECT_EQ(pellet->m_apSpeedCurve[0]->m_eCurveType, GH_CURVE_PINGPONG);
    // The curve kept its flat default keys, so it gives the loaded maximum of 40 at any time; the
    // maximum has therefore survived the archive.
    EXPECT_FLOAT_EQ(pellet->m_apSpeedCurve[0]->Evaluate(1.0f), 40.0f);
    EXPECT_EQ(GHProjectData_Projectile::FindByName("pellet"), pellet);
    DestroyThrough(loaded);
    // The lookup must forget a projectile when it is destroyed, or it would hand out a dangling
    // pointer.
    EXPECT_EQ(GHProjectData_Projectile::FindByName("pellet"), nullptr);
}

TEST(Projectiles, PingPongRunsForthAndBackAndAFullProjectileRoundTripsTheArchiveByteForByte)
{
    GHTestReflection();
    GHResourceDescriptor_ShotPatterns::GetInstance();
    GHProjectData_ProjectileCurve line;
    line.m_pCurve->m_avPoints[0].m_vPoint = MXVector2(0.0f, 0.0f);
    line.m_fMinValue = 0.0f;
    line.m_fMaxValue = 1.0f;
    line.m_fDuration = 2.0f;
    line.m_eCurveType = GH_CURVE_PINGPONG;
    // The value range is 0 to 1 and the duration 2, so each second moves the result by 0.5: up to
    // 1 at two seconds and back to 0 at four.
    const float expected[] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f};
    for (int e = 0; e <= 4; ++e)
        EXPECT_NEAR(line.Evaluate(static_cast<float>(e)), expected[e], 1e-4f) << e;
    line.m_eCurveType = static_cast<eGHProjectileCurveType>(7);
    EXPECT_EQ(line.Evaluate(1.0f), 0.0f) << "an unknown curve type gives 0";

    // The drop-down is stored flags first, then chances, then the stage.
    const char* const dropDownOrder[] = {"m_bGoopy",         "m_bFlaming",       "m_bShocking",
                                         "m_bProcExplosive", "m_fGoopyProc",     "m_fFlamingProc",
                                         "m_fShockingProc",  "m_fExplosiveProc", "m_eExplosive"};
    const auto& members = GHProjectData_ElementDropDown::GetReflectedDataType()->GetMembers();
    // The sizes are compared first and end the test if they differ, because the loop below indexes
    // the expected names by the number of members.
    ASSERT_EQ(members.size(), std::size(dropDownOrder));
    for (std::size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(members[i]->m_strName, dropDownOrder[i]) << i;
    // 29 is the last named effect; 30 closes the enum.
    EXPECT_STREQ(MXEnumConverter<eGHProjectileEffects>::Get().GetString(29), "Weapon_Charge_Loop");
    EXPECT_STREQ(MXEnumConverter<eGHProjectileEffects>::Get().GetString(30), "[NONE]");
    EXPECT_STREQ(MXEnumConverter<eGHProjectileTags>::Get().GetString(5), "pass_projectile");

    auto* root = new GHProjectData_ShotPatternsTopLevel;
    auto* projectile = new GHProjectData_Projectile;
    // The members set from here on hold values other than their defaults. One that is written but
    // not read back would return to its default and change the bytes of the second archive.
    projectile->m_strName = "bolt";
    projectile->m_strDescription = "every member away from its default";
    projectile->m_bOkToModify = false;
    projectile->m_bLinked = true;
    projectile->m_fRange = 900.0f;
    projectile->m_vPath = MXVector3(1.0f, 2.0f, 3.0f);
    projectile->m_fRadius = 12.5f;
    projectile->m_vTriggerMin = MXVector3(-1.0f, -2.0f, -3.0f);
    projectile->m_vTriggerMax = MXVector3(4.0f, 5.0f, 6.0f);
    projectile->m_fTriggerRotationOffset = 45.0f;
    projectile->m_bIgnoreBlockingShields = true;
    projectile->m_fSpeed = 1500.0f;
    projectile->m_fGravity = 300.0f;
    projectile->m_bBounce = true;
    projectile->m_iFinalBounce = 3;
    projectile->m_bStaysAttachedToParent = true;
    projectile->m_bMirrorInvertsGeometry = false;
    projectile->m_bHitAll = true;
    projectile->m_fDamage = 7.25f;
    projectile->m_eForceClass = GH_FORCECLASS_4;
    projectile->m_fForceValue = 150.0f;
    projectile->m_fRagdollForce = 2.0f;
    projectile->m_bGhostly = true;
    projectile->m_bActivatesProcs = false;
    // The drop-down is a part of the projectile itself and not a separate object, so its members
    // travel with the projectile.
    projectile->m_elementDropDown.m_bShocking = true;
    projectile->m_elementDropDown.m_fShockingProc = 0.25f;
    projectile->m_elementDropDown.m_fExplosiveProc = 0.5f;
    projectile->m_elementDropDown.m_eExplosive = GH_EXPLOSION_PRIMED;
    auto* event = new GHProjectData_ProjectileEvent;
    event->m_eShotTrigger = GHST_ONDIST;
    event->m_eShotEvent = GHSE_REDIRECT;
    event->m_fEventData = 30.0f;
    event->m_fTriggerData = -15.0f;
    projectile->m_apEvents.push_back(event);
    auto* curve = new GHProjectData_ProjectileCurve;
    curve->m_fDuration = 2.0f;
    curve->m_eCurveType = GH_CURVE_PINGPONG;
    projectile->m_apRotationCurve.push_back(curve);
    root->m_apProjectiles.push_back(projectile);
    MXReflectedDataType* type = GHProjectData_ShotPatternsTopLevel::GetReflectedDataType();
    const std::vector<uint8_t> bytes = GHArchive(root, type);
    // Without the first graph, the bytes alone have to supply everything for the second.
    DestroyThrough(root);

    auto* loaded = static_cast<GHProjectData_ShotPatternsTopLevel*>(GHReadArchive(bytes, type));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_apProjectiles.size(), 1u);
    const GHProjectData_Projectile& bolt = *loaded->m_apProjectiles[0];
    EXPECT_EQ(bolt.m_elementDropDown.m_eExplosive, GH_EXPLOSION_PRIMED);
    EXPECT_EQ(bolt.m_elementDropDown.m_fShockingProc, 0.25f);
    EXPECT_FALSE(bolt.m_bActivatesProcs);
    EXPECT_EQ(bolt.m_eForceClass, GH_FORCECLASS_4);
    // Archiving the loaded graph again has to repeat the bytes exactly. This covers the members
    // that are not checked one by one above, along with their order.
    EXPECT_EQ(GHArchive(loaded, type), bytes);
    DestroyThrough(loaded);
}

TEST(ShotPatterns, OverridesBelongToTheShooterAndAVibrationPastTheTableIsNone)
{
    GHTestReflection();
    GHProjectData_ShotPattern pattern;
    EXPECT_EQ(GHGetVibrationIndex(pattern), -1) << "the default 8 is one past the table";
    pattern.m_eVibrationEffect = GH_VIBRATION_HERO_SHOOT;
    EXPECT_EQ(GHGetVibrationIndex(pattern), 2);
    pattern.m_eVibrationEffect = static_cast<eGHVibration>(-4);
    // A negative value from data has to be refused as well as one past the end, since the result
    // serves as an index; -1 stands for no vibration.
    EXPECT_EQ(GHGetVibrationIndex(pattern), -1);

    // These addresses point at no object. The test only compares them, so nothing it calls may
    // dereference them.
    auto* own = reinterpret_cast<MXProjectData_Core_Raw_EffectBank_Ref*>(0x10);
    auto* upgraded = reinterpret_cast<MXProjectData_Core_Raw_EffectBank_Ref*>(0x20);
    pattern.m_apEffectBanks.push_back(own);
    GHProjectData_ShotPattern_Element element;
    element.m_fFireDelay = 0.5f;
    GHProjectData_Projectile base;
    GHProjectData_Projectile heavy;
    element.m_pProjectile = &base;

    tGHShotPatternOverrides hero;
    // Two separate switches: this one covers the effect banks, the next the projectile and the
    // fire delay.
    hero.m_bUseEffectBanksOverride = true;
    hero.m_bUseElementOverrides = true;
    hero.m_pProjectileOverride = &heavy;
    hero.m_fFireDelayOverride = 0.2f;
    // The list starts with old entries and spare room. GetEffectBanks has to drop the entries but
    // keep the memory, so a caller can reuse one list without a new allocation per shot.
    std::vector<MXProjectData_Core_Raw_EffectBank_Ref*> banks{upgraded, upgraded};
    banks.reserve(8);
    pattern.GetEffectBanks(banks, &hero);
    EXPECT_TRUE(banks.empty()) << "an empty override list is used as it is";
    EXPECT_GE(banks.capacity(), 8u);
    hero.m_apEffectBanksOverride.push_back(upgraded);
    pattern.GetEffectBanks(banks, &hero);
    EXPECT_EQ(banks, std::vector<MXProjectData_Core_Raw_EffectBank_Ref*>{upgraded});
    EXPECT_EQ(GHGetFiredProjectile(element, &hero), &heavy);
    EXPECT_EQ(GHGetFireDelay(element, &hero), 0.2f);

    // Another shooter of the same pattern sees the pattern's own data.
    pattern.GetEffectBanks(banks, nullptr);
    EXPECT_EQ(banks, std::vector<MXProjectData_Core_Raw_EffectBank_Ref*>{own});
    EXPECT_EQ(GHGetFiredProjectile(element, nullptr), &base);
    EXPECT_EQ(GHGetFireDelay(element, nullptr), 0.5f);
    // The same object is passed again below, but after Clear its projectile override no longer
    // counts and the element's own is used.
    hero.Clear();
    EXPECT_EQ(GHGetFiredProjectile(element, &hero), &base);
    // The list must not hold the invented address when the pattern is destroyed at the end of the
    // test.
    pattern.m_apEffectBanks.clear();
}

TEST(Storyline, SubtitlesShowTheFirstMatchingLineAndAChainPlaysOneSnippetPerDisplayTime)
{
    GHTestReflection();
    GHProjectData_VideoSubtitlesTopLevel subtitles;
    for (auto [text, at] : {std::pair{"line 1", 1.0f}, std::pair{"line 2", 2.5f}})
    {
        auto* line = new GHProjectData_VideoSubtitles;
        line->m_strSubtitles = text;
        line->m_fTimeStamp = at;
        subtitles.m_apVideoSubtitles.push_back(line);
    }
    const std::pair<float, const char*> shown[] = {
        {2.7f, "line 1"}, {3.0f, "line 2"}, {4.5f, nullptr}, {1.0f, "line 1"}, {0.99f, nullptr}};
    for (auto [t, text] : shown)
    {
        const GHProjectData_VideoSubtitles* line = subtitles.FindLine(t);
        if (text)
        {
            ASSERT_NE(line, nullptr) << t;
            EXPECT_EQ(line->m_strSubtitles, text) << t;
        }
        else
            EXPECT_EQ(line, nullptr) << t;
    }

    GHProjectData_StorylineSnippet first, second, third;
    EXPECT_EQ(first.m_strName, "Name This StorylineSnippet");
    EXPECT_EQ(first.m_strText, "Place Display Text Here");
    // The third snippet gets no successor, and this is what ends the chain.
    first.m_pNextSnippet = &second;
    second.m_pNextSnippet = &third;
    GHStorylinePlayer player;
    player.Receive(&first);
    std::vector<std::pair<const GHProjectData_StorylineSnippet*, float>> played;
    constexpr float kFrame = 0.5f;
    // 60 updates of 0.5 seconds make 30 seconds, well past the 19.5 that three snippets need, so a
    // chain that failed to stop would show up as extra entries.
    for (int frame = 0; frame < 60; ++frame)
        if (const GHProjectData_StorylineSnippet* snippet = player.Update(kFrame))
            played.emplace_back(snippet, static_cast<float>(frame) * kFrame);
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].first, &first);
    EXPECT_EQ(played[1].first, &second);
    EXPECT_EQ(played[2].first, &third);
    // Each plays one update after the previous one's 6 seconds have run down.
    EXPECT_FLOAT_EQ(played[1].second - played[0].second, 6.0f + kFrame);
    // With updates every 0.5 seconds the starts lie 13 updates apart: at 0, 6.5 and 13 seconds.
    EXPECT_FLOAT_EQ(played[2].second - played[1].second, 6.0f + kFrame);
    EXPECT_EQ(player.GetCurrent(), nullptr) << "the chain has ended";

    GHStorylinePlayer again;
    again.Receive(&first);
    EXPECT_EQ(again.Update(kFrame), &first);
    again.Receive(&second); // already the current one: its timer keeps running
    EXPECT_EQ(again.Update(kFrame), nullptr);
}

TEST(DataFileNames, OnlyRelativeNamesBelowTheDataRootsAreOpened)
{
    MXTestLogInterface log;
    // Forward slashes come out as backslashes. Two dots are refused when they form a whole part of
    // the path, even the last one, but are allowed inside a name such as "a..b.wav". A leading
    // slash, a share, a drive letter and the empty name are refused too.
    const std::pair<const char*, const char*> cases[] = {
        {"sound\\story\\intro.wav", "sound\\story\\intro.wav"},
        {"sound/story/intro.wav", "sound\\story\\intro.wav"},
        {"a..b.wav", "a..b.wav"},
        {"..\\secret", nullptr},
        {"sound/../../etc/passwd", nullptr},
        {"/etc/passwd", nullptr},
        {"\\\\server\\share", nullptr},
        {"C:\\windows", nullptr},
        {"", nullptr},
        {"sound\\..", nullptr}};
    for (auto [name, expected] : cases)
    {
        // The old content shows that a refused name leaves the output empty, so a caller that
        // ignores the result does not open what was there before.
        std::string out = "stale";
        EXPECT_EQ(GHResolveDataFileName(name, out), expected != nullptr) << name;
        EXPECT_EQ(out, expected ? expected : "") << name;
    }
    // One message per refused row, the empty name among them.
    EXPECT_EQ(log.Count("from data refused"), 7);
}

TEST(LootTables, ANewTableIsAnEmptyWeightedTableAndScalesItsDrawsByPlayers)
{
    GHTestReflection();
    GHResourceDescriptor_LootTables::GetInstance();
    GHLootTable table;
    EXPECT_EQ(table.m_strName, "[DEFAULT]");
    EXPECT_EQ(table.m_eTableType, GH_LOOTTABLE_WEIGHTED);
    EXPECT_FALSE(table.m_bAddToAllMissionRewards || table.m_bMultiplayerScale);
    // The entries come before the name in the archive, unlike in the types whose name is stored
    // first.
    EXPECT_EQ(GHMemberNames(GHLootTable::GetReflectedDataType()).front(), "m_apLootEntries");
    tScopedSession three(3, true);
    // Three players are present, but without the flag the table still draws once.
    EXPECT_EQ(table.GetDrawCount(), 1u);
    table.m_bMultiplayerScale = true;
    EXPECT_EQ(table.GetDrawCount(), 3u);
    EXPECT_STREQ(MXEnumConverter<eGHLootTableType>::Get().GetString(3), "[NONE]");
}

TEST(InterfaceData, FontsFallBackToTheUnnamedLocaleAndScreenCodeMustBeInterfaceCode)
{
    GHTestReflection();
    GHResourceDescriptor_FontMapping::GetInstance();
    GHResourceDescriptor_Interface::GetInstance();
    // This address is compared and tested for null but must not be dereferenced; no movie stands
    // behind it.
    auto* movie = reinterpret_cast<MXProjectData_Core_Raw_Interface*>(0x40);
    GHProjectData_FontMapping fallback, german, empty;
    fallback.m_pInterface = movie;
    german.m_eLocale = static_cast<tLocale>(1);
    german.m_pInterface = movie;
    empty.m_eLocale = static_cast<tLocale>(2); // no movie: never chosen
    EXPECT_EQ(GHProjectData_FontMapping::Choose(static_cast<tLocale>(1)), &german);
    // The mapping for locale 2 matches but has no movie, so the choice falls to the one without a
    // locale of its own.
    EXPECT_EQ(GHProjectData_FontMapping::Choose(static_cast<tLocale>(2)), &fallback);

    // A screen whose stored code is not an interface code yields nothing, with a warning.
    MXTestLogInterface log;
    GHProjectData_Interface screen;
    screen.m_strName = "interface_hud";
    auto* code = new GHProjectData_Core_InterfaceCodeRef;
    // The stored type is a genuine reflected type with matching data, so what has to stop the
    // clone is the check for interface code and not a missing type.
    code->m_pDataType = GHProjectData_LoadingScreenTips::GetReflectedDataType();
    code->m_pData = new GHProjectData_LoadingScreenTips;
    screen.m_apCode.push_back(code);
    MXReflectedDataType* type = nullptr;
    EXPECT_EQ(GHProjectData_Interface::CloneInterfaceCode("interface_hud", &type), nullptr);
    EXPECT_EQ(type, nullptr);
    EXPECT_TRUE(log.Contains("which is no interface code"));
    // A name that no screen carries gives null as well.
    EXPECT_EQ(GHProjectData_Interface::CloneInterfaceCode("interface_none", &type), nullptr);
}

TEST(GameDataResources, EveryPluginOfTheFamilyIsCreatedByNameAndLoadsRawDataOnly)
{
    GHTestReflection();
    std::size_t count = 0;
    const tGHGameDataType* types = GHGetGameDataTypes(count);
    ASSERT_EQ(count, 19u);
    for (std::size_t i = 0; i < count; ++i)
    {
        // The descriptor comes first because everything below is asked of it. Its calls have no
        // null check, so the table may not hold an entry without a descriptor.
        MXResourceDescriptor* descriptor = types[i].m_pGetDescriptor();
        SCOPED_TRACE(types[i].m_szPluginClass);
        ASSERT_NE(descriptor->GetRawDataType(), nullptr);
        EXPECT_TRUE(descriptor->GetRawDataType()->IsDeclarationSealed());
        // Tags and ragdoll meshes load in pass 0, before anything that refers to them.
        const std::string shortName = descriptor->GetShortName();
        const bool firstPass = shortName == "gh_tags" || shortName == "gh_ragdollmeshs";
        EXPECT_EQ(descriptor->GetRawLoadPriority(), firstPass ? 0 : 2);
        EXPECT_FALSE(descriptor->HasPayloadPart() || descriptor->HasCookedPart() ||
                     descriptor->IsCritical() || descriptor->ImportsAtStartup());
        EXPECT_TRUE(descriptor->IsStaticByDefault());
        EXPECT_EQ(descriptor->GetPayloadDataType(), nullptr);
        const MXTypeInfo* type = MXTypeManagerImpl::GetInstance()->FindTypeByName(types[i].m_szPluginClass);
        ASSERT_NE(type, nullptr);
        // Looking the class up by name and asking the descriptor have to lead to the same type
        // object; the creation below relies on that type.
        EXPECT_EQ(type, descriptor->GetResourceType());
        MXTypedObject* resource = type->Create();
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->GetType(), type);
        // Deleted through the base pointer, so the common base has to have a virtual destructor.
        delete resource;
    }
    // Short names and type names are separate strings that do not follow from one another:
    // "gh_globalconfig" has an underscore and "ghglobalconfig" has none, while the damage scaler's
    // type name keeps its capitals. They are therefore checked literally.
    EXPECT_STREQ(GHResourceDescriptor_GeneralConfig::GetInstance()->GetShortName(), "gh_globalconfig");
    EXPECT_STREQ(GHResourceDescriptor_GeneralConfig::GetInstance()->GetTypeName(), "ghglobalconfig");
    EXPECT_STREQ(GHResourceDescriptor_StorylineSnippets::GetInstance()->GetShortName(), "gh_storyline");
    EXPECT_STREQ(GHResourceDescriptor_MultiplayerDamageScaler::GetInstance()->GetTypeName(),
                 "GHMultiplayerDamageScaler");
    EXPECT_STREQ(GHResourceDescriptor_Tags::GetInstance()->GetTypeName(), "ghtags");
    EXPECT_STREQ(GHResourceDescriptor_Tags::GetInstance()->GetShortName(), "gh_tags");
}

TEST(PathNodes, APathFreesItsOwnTransformOnceAndParentsEveryNodeToTheGivenOne)
{
    GHTestReflection();
    GHResourceDescriptor_GeneralConfig::GetInstance();
    auto* path = new GHProjectData_PathNodes;
    EXPECT_TRUE(path->OwnsTransform());
    auto* node = new GHProjectData_PathNode;
    EXPECT_EQ(node->GetEditorPawn(), nullptr) << "no pawns outside the editor";
    EXPECT_EQ(node->m_fSpeed, 300.0f);
    path->m_apNodes.push_back(node);
    // The empty slot stays in the list for the rest of the test, so archiving, each SetTransform
    // and the final delete all have to cope with it. The archive keeps its place, which gives a
    // loaded size of 2.
    path->m_apNodes.push_back(nullptr);

    // Destroying a path that still owns its transform frees it (the leak check sees it otherwise).
    const std::vector<uint8_t> bytes = GHArchive(path, GHProjectData_PathNodes::GetReflectedDataType());
    auto* loaded = static_cast<GHProjectData_PathNodes*>(
        GHReadArchive(bytes, GHProjectData_PathNodes::GetReflectedDataType()));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_apNodes.size(), 2u);
    ASSERT_NE(loaded->m_apNodes[0], nullptr);
    EXPECT_NE(loaded->m_pTransform, nullptr);
    DestroyThrough(loaded);

    MXProjectData_Core_Raw_MXObjectTransform elsewhere;
    // The node starts under a foreign parent, so SetTransform has to replace a parent that is
    // already set and not just fill in a missing one.
    node->m_pTransform->m_pParentTransform = &elsewhere;
    MXProjectData_Core_Raw_MXObjectTransform mover;
    mover.m_LocalTransform->m_vPosition = MXVector3(100.0f, 0.0f, 0.0f);
    // Brings the mover's world transform in line with its new local position before the nodes are
    // placed under it.
    mover.UpdateTransforms();
    // The path gives up its own transform here and takes one it does not own. The mover lives on
    // the stack, so freeing it later would be an error, and it has to outlast its use by the
    // nodes.
    path->SetTransform(&mover);
    EXPECT_FALSE(path->OwnsTransform());
    EXPECT_EQ(node->m_pTransform->m_pParentTransform, &mover);
    EXPECT_FLOAT_EQ(node->m_pTransform->m_WorldTransform->m_vPosition.x, 100.0f)
        << "recomputed under the mover";
    path->SetTransform(nullptr); // deletes nothing: the mover's transform is not the path's
    EXPECT_EQ(node->m_pTransform->m_pParentTransform, nullptr);
    // Called while no transform is set and the list still holds an empty slot; both must be
    // tolerated.
    path->SetTransformForView(true, 33);
    // Frees the path with its node. The two transforms on the stack are destroyed after it, so no
    // node is left pointing at them.
    delete path;
}

TEST(GameDataResources, ArchivesHoldTheMembersInTheirStoredOrder)
{
    GHTestReflection();
    std::size_t count = 0;
    const tGHGameDataType* types = GHGetGameDataTypes(count);
    // The descriptors' return values are dropped: the calls are made for their effect, before the
    // reflected types are looked at.
    for (std::size_t i = 0; i < count; ++i)
        types[i].m_pGetDescriptor();
    const struct
    {
        MXReflectedDataType* m_pType;
        std::vector<std::string> m_astrMembers;
    } cases[] = {
        {GHProjectData_Achievement::GetReflectedDataType(),
         {"m_strName", "m_XRefGUID", "m_ulLocalIndex", "m_ulTrophyIDPS4", "m_strTitle", "m_strDescription",
          "m_strIcon"}},
        {GHProjectData_Interface::GetReflectedDataType(),
         {"m_strName", "m_XRefGUID", "m_ulLocalIndex", "m_strDescription", "m_pInterfaceTemplate",
          "m_apCode"}},
        {GHProjectData_FontMapping::GetReflectedDataType(),
         {"m_XRefGUID", "m_ulLocalIndex", "m_eLocale", "m_pInterface"}},
        {GHProjectData_ConfigMods::GetReflectedDataType(),
         {"m_fHardened_HP_Modifier", "m_fMercurial_Move_Boost", "m_fGhostly_Time_Bonus",
          "m_fSuperCharge_Activate_Cost_Modifier", "m_fWrathful_Blast_Chance", "m_pWrathfulBlast",
          "m_fDiveSlamHoverTime", "m_pDiveSlam[ 0 ]", "m_pDiveSlam[ 1 ]", "m_pDiveSlam[ 2 ]",
          "m_fDeflectDashDist", "m_fDeflectRecoveryTime", "m_fDeflectHitTime"}},
        {GHProjectData_ConfigOverdrive::GetReflectedDataType(),
         {"m_fShotODActivation", "m_fShotODDuration", "m_fShotODRadius", "m_pShotActiveEffect",
          "m_fInvulnActivation", "m_fInvulnDuration", "m_fInvulnRadius", "m_fZapActivation", "m_fZapDuration",
          "m_fZapPulseTime", "m_fZapDoT", "m_fZapRadius", "m_fBasicActivation", "m_fBasicDuration",
          "m_pBasicODShotPattern"}},
        {GHLootTable::GetReflectedDataType(),
         {"m_apLootEntries", "m_strName", "m_XRefGUID", "m_ulLocalIndex", "m_eTableType",
          "m_bAddToAllMissionRewards", "m_bMultiplayerScale"}},
        {GHProjectData_StorylineSnippet::GetReflectedDataType(),
         {"m_strName", "m_XRefGUID", "m_ulLocalIndex", "m_strText", "m_strAuthor", "m_strIcon",
          "m_strSoundfile", "m_fTextDisplayTime", "m_pNextSnippet"}},
    };
    // The full lists are compared, so a member that is added, removed or moved fails here.
    for (const auto& c : cases)
        EXPECT_EQ(GHMemberNames(c.m_pType), c.m_astrMembers) << c.m_pType->GetName();
    const std::vector<std::string> projectile =
        GHMemberNames(GHProjectData_ConfigProjectile::GetReflectedDataType());
    // For the two longer types the count and a few positions have to do. A member inserted before
    // a checked position shifts it, and one added behind the last of them still changes the count.
    ASSERT_EQ(projectile.size(), 11u);
    EXPECT_EQ(projectile[8], "m_iMinSizeCategory");
    EXPECT_EQ(projectile[9], "m_iMaxSizeCategory");
    const std::vector<std::string> player = GHMemberNames(GHProjectData_ConfigPlayer::GetReflectedDataType());
    ASSERT_EQ(player.size(), 44u);
    EXPECT_EQ(player[13], "m_fDropDownAngle");
    EXPECT_EQ(player[40], "m_fMaximumRunSpeed");
}
