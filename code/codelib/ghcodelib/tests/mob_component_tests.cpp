// The parts mobs are assembled from: defaults of a new body and weapon, the stored member order (three
// fields stored twice, timings alternating phase by phase), kill categories from data outside the table,
// and the mob-components resource freeing what it loaded once.
#include "GHNetworkTestSupport.h"
#include "TestLog.h"
#include "projectdata/GHMobComponents.h"
#include "resources/GHResourcePlugin_GameData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Each test calls this first and drops the return values: the calls matter only for what they set
// up. gtest can run one test alone or shuffle them, so no test may lean on another having done it.
void MobTypesDeclared()
{
    GHTestReflection();
    GHResourceDescriptor_MobComponents::GetInstance();
}

// Takes any timing, whoever holds it: the test below passes the body's two, the weapon's one and a
// bare one. All must hold 0.1 for each phase and move only in the committed phase, at 500.
void ExpectDefaultTiming(const tGhAttackTiming& timing)
{
    for (uint32_t phase = 0; phase < ATTACK_PHASE_COUNT; ++phase)
    {
        EXPECT_EQ(timing.m_pfTimes[phase], 0.1f) << phase;
        EXPECT_EQ(timing.m_pfMoveSpeed[phase], phase == ATTACK_COMMITTED ? 500.0f : 0.0f) << phase;
    }
}
} // namespace

TEST(MobComponents, ANewBodyAndWeaponHoldTheirDefaultsAndEveryTableEndsInNone)
{
    MobTypesDeclared();
    GHMobComponent_Body body;
    EXPECT_EQ(body.m_strName, "[DEFAULT]");
    // Only inequality with 0xFFFFFFFF is checked, so the test does not depend on which index the
    // body gets.
    EXPECT_NE(body.m_ulLocalIndex, 0xFFFFFFFFu) << "registered";
    EXPECT_EQ(body.m_eMovementType, MOBMOVEMENT_GROUND_BASIC);
    EXPECT_EQ(body.m_eWeightClass, GH_WEIGHTCLASS_0);
    EXPECT_EQ(body.m_eKillCategory, KILLCATEGORY_NONE);
    EXPECT_EQ(body.m_ulNumHealthStages, 1u);
    EXPECT_FALSE(body.m_bMeleeAttack);
    EXPECT_FALSE(body.m_bChargerAttack);
    EXPECT_TRUE(body.m_bSpiralOrient);
    EXPECT_TRUE(body.m_bCanTurn);
    EXPECT_EQ(body.m_pMultiplayerDamageScaler, nullptr);
    // Each row pairs the value the body holds with the one expected. A failure names only the row,
    // counted from 0: row 7 is m_fChargeStartRange. A row put in the middle shifts the numbers
    // after it.
    const std::pair<float, float> floats[] = {
        {body.m_fThreat, 1.0f},
        {body.m_fWeightValue, 50.0f},
        {body.m_fHealth, 100.0f},
        {body.m_fResilience, 50.0f},
        {body.m_fMeleeDamage, 100.0f},
        {body.m_fMeleeAttackDelay, 2.0f},
        {body.m_fMeleeDamageDelay, 0.25f},
        {body.m_fChargeStartRange, 1000.0f},
        {body.m_fChargeAttackRadius, 100.0f},
        {body.m_fMoveSpeed_Idle, 500.0f},
        {body.m_fMoveSpeed_Alarmed, 500.0f},
        {body.m_fMaxJumpDistance, 500.0f},
        {body.m_fJumpSpeedMult, 2.0f},
        {body.m_fSpiralRangeOffset, 300.0f},
        {body.m_fMeleeRange, 0.0f},
        {body.m_fVulnerabilityDuration, 0.0f},
        {body.m_fRagdollMultiplier, 20.0f},
        {body.m_fRagdollVariation, 0.5f},
        {body.m_fPhysicsClearanceHeight, 100.0f},
        {body.m_fBurnTickHealthPercentage, 0.5f},
        {body.m_fRangedAttackDelay, 2.0f},
    };
    for (std::size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(floats[i].first, floats[i].second) << "row " << i;
    // The bases stand in the order of the hit reaction values. With fewer than six reactions this
    // would not compile; with more, the missing entries would be expected to be 0.
    const float hitBases[HITREACTION_COUNT] = {2.0f, 800.0f, 2.0f, 1600.0f, 2.0f, 400.0f};
    for (uint32_t i = 0; i < HITREACTION_COUNT; ++i)
    {
        EXPECT_EQ(body.m_tHitParam[i].m_fBase, hitBases[i]) << i;
        EXPECT_EQ(body.m_tHitParam[i].m_fRelevance, 0.0f) << i;
    }
    ExpectDefaultTiming(body.m_MeleeTiming);
    ExpectDefaultTiming(body.m_ChargerTiming);
    // A parameter on its own holds 0 in both fields, so the bases checked above come from the body
    // and not from the parameter's type.
    const tHitReactionParameter reaction;
    EXPECT_EQ(reaction.m_fBase, 0.0f);
    EXPECT_EQ(reaction.m_fRelevance, 0.0f);

    GHMobComponent_Weapon weapon;
    EXPECT_EQ(weapon.m_strName, "[DEFAULT]");
    EXPECT_EQ(weapon.m_fDeactivateRange, -1.0f);
    EXPECT_EQ(weapon.m_fPerceptionRange + weapon.m_fMinFiringRange + weapon.m_fMaxFiringRange, 0.0f);
    EXPECT_FALSE(weapon.m_bRequiresLineOfSight || weapon.m_bMustFaceTarget);
    EXPECT_EQ(weapon.m_pShotPattern, nullptr);
    EXPECT_EQ(weapon.m_fMinFireAngle, -90.0f);
    EXPECT_EQ(weapon.m_fMaxFireAngle, 90.0f);
    ExpectDefaultTiming(weapon.m_RangedTiming);
    // A timing without an owner passes the same check, so the defaults belong to the timing type
    // itself.
    ExpectDefaultTiming(tGhAttackTiming{});

    // For each enum the COUNT value is looked up as well: it names no real entry and must read
    // "[NONE]".
    EXPECT_STREQ(MXEnumConverter<eMovementType>::Get().GetString(MOBMOVEMENT_SPIRAL), "MOBMOVEMENT_SPIRAL");
    EXPECT_STREQ(MXEnumConverter<eMovementType>::Get().GetString(MOBMOVEMENT_COUNT), "[NONE]");
    EXPECT_STREQ(MXEnumConverter<eGHWeightClass>::Get().GetString(GH_WEIGHTCLASS_6), "GH_WEIGHTCLASS_6");
    EXPECT_STREQ(MXEnumConverter<eGHWeightClass>::Get().GetString(GH_WEIGHTCLASS_COUNT), "[NONE]");
    EXPECT_STREQ(MXEnumConverter<eKillCategory>::Get().GetString(KILLCATEGORY_COUNT), "[NONE]");
}

TEST(MobComponents, ArchivesHoldTheStoredOrderWithThreeFieldsTwiceAndTimingsAlternating)
{
    MobTypesDeclared();
    const std::vector<std::string> body = GHMemberNames(GHMobComponent_Body::GetReflectedDataType());
    // This has to be an ASSERT: the fixed indices below go up to 52 and would read past the end of
    // a shorter list.
    ASSERT_EQ(body.size(), 53u);
    EXPECT_EQ(body[3], "m_eMovementType");
    // An array field is listed as one member per element, so the six hit parameters take rows 11
    // to 16.
    EXPECT_EQ(body[11], "m_tHitParam[ HITREACTION_STUN_DURATION ]");
    EXPECT_EQ(body[16], "m_tHitParam[ HITREACTION_LAUNCH_EXTRA_DISTANCE ]");
    // The range stops before row 42, so it covers rows 33 to 41. The three speed fields stand at
    // 33 to 35 and again at 39 to 41. Dropping the second set would move
    // m_pMultiplayerDamageScaler from row 52 to 49 and change the stored order.
    EXPECT_EQ(std::vector<std::string>(body.begin() + 33, body.begin() + 42),
              (std::vector<std::string>{"m_fMoveSpeed_Idle", "m_fMoveSpeed_Alarmed", "m_fTurningSpeed",
                                        "m_bCanTurn", "m_fMaxJumpDistance", "m_fJumpSpeedMult",
                                        "m_fMoveSpeed_Idle", "m_fMoveSpeed_Alarmed", "m_fTurningSpeed"}));
    EXPECT_EQ(body[52], "m_pMultiplayerDamageScaler");
    // Each of the six entries of the three fields carries the one category of its own.
    for (const uint32_t row : {33u, 34u, 35u, 39u, 40u, 41u})
    {
        const MXReflectedPrimitive* member = GHMobComponent_Body::GetReflectedDataType()->GetMemberInfo(row);
        uint32_t categories = 0;
        // Attributes of another kind fail the cast and are skipped. Each category reading "Move"
        // adds 1, so a missing one gives 0 and a doubled one 2, and both fail.
        for (MXAttribute* attribute : member->GetAttributes())
            if (const auto* category = MXTypedCast<MXAttribute_CategoryName>(attribute))
                categories += std::string(category->GetText()) == "Move";
        EXPECT_EQ(categories, 1u) << row;
    }
    // Times and speeds are two separate arrays, yet the member list takes one element of each in
    // turn, which makes two entries per phase.
    EXPECT_EQ(
        GHMemberNames(tGhAttackTiming::GetReflectedDataType()),
        (std::vector<std::string>{"m_pfTimes[ ATTACK_PREPARATION ]", "m_pfMoveSpeed[ ATTACK_PREPARATION ]",
                                  "m_pfTimes[ ATTACK_IMINNENT ]", "m_pfMoveSpeed[ ATTACK_IMINNENT ]",
                                  "m_pfTimes[ ATTACK_COMMITTED ]", "m_pfMoveSpeed[ ATTACK_COMMITTED ]",
                                  "m_pfTimes[ ATTACK_RECOVERY ]", "m_pfMoveSpeed[ ATTACK_RECOVERY ]"}));
    // The nested m_RangedTiming counts as a single member here, and the maximum fire angle comes
    // before the minimum.
    EXPECT_EQ(GHMemberNames(GHMobComponent_Weapon::GetReflectedDataType()),
              (std::vector<std::string>{"m_strName", "m_XRefGUID", "m_ulLocalIndex", "m_fPerceptionRange",
                                        "m_fDeactivateRange", "m_fMinFiringRange", "m_fMaxFiringRange",
                                        "m_bRequiresLineOfSight", "m_bMustFaceTarget", "m_pShotPattern",
                                        "m_RangedTiming", "m_fMaxFireAngle", "m_fMinFireAngle"}));
    EXPECT_TRUE(GHMemberNames(GHMobComponent_Modifier::GetReflectedDataType()).empty());
    EXPECT_EQ(
        GHMemberNames(GHProjectData_MobComponents::GetReflectedDataType()),
        (std::vector<std::string>{"m_apBodyComponents", "m_apWeaponComponents", "m_apModifierComponents"}));

    // A body and weapon of values of their own, with distinct phases, come back as they were.
    auto top = std::make_unique<GHProjectData_MobComponents>();
    auto* stored = new GHMobComponent_Body;
    // The fill has to come before the assignments below, or it would overwrite the values they
    // choose.
    GHFillMembers(stored, GHMobComponent_Body::GetReflectedDataType(), 7);
    stored->m_strName = "mob_archive_body";
    // The times become 1, 2, 3, 4 and the speeds 0, 10, 20, 30, so phases or arrays swapped in the
    // archive would show.
    for (uint32_t phase = 0; phase < ATTACK_PHASE_COUNT; ++phase)
    {
        stored->m_MeleeTiming.m_pfTimes[phase] = 1.0f + static_cast<float>(phase);
        stored->m_MeleeTiming.m_pfMoveSpeed[phase] = 10.0f * static_cast<float>(phase);
    }
    // This field is in the member list twice, so the round trip also shows that the repeated entry
    // leaves the value intact.
    stored->m_fTurningSpeed = 33.0f;
    stored->m_eKillCategory = static_cast<eKillCategory>(12);
    auto* weapon = new GHMobComponent_Weapon;
    GHFillMembers(weapon, GHMobComponent_Weapon::GetReflectedDataType(), 3);
    weapon->m_strName = "mob_archive_weapon";
    top->m_apBodyComponents.push_back(stored);
    top->m_apWeaponComponents.push_back(weapon);
    // A modifier has no reflected members, so all that can be checked after loading is that the
    // entry exists.
    top->m_apModifierComponents.push_back(new GHMobComponent_Modifier);
    MXReflectedDataType* type = GHProjectData_MobComponents::GetReflectedDataType();
    const std::vector<uint8_t> bytes = GHArchive(top.get(), type);
    auto* loaded = static_cast<GHProjectData_MobComponents*>(GHReadArchive(bytes, type));
    ASSERT_NE(loaded, nullptr);
    // The comparison only shows that both sides agree. The checks after it tie the loaded object
    // to the numbers set above: phase 3, the recovery, has speed 30 and phase 1 has time 2.
    EXPECT_TRUE(GHDeepEqual(top.get(), loaded, type));
    ASSERT_EQ(loaded->m_apBodyComponents.size(), 1u);
    EXPECT_EQ(loaded->m_apBodyComponents[0]->m_fTurningSpeed, 33.0f);
    EXPECT_EQ(loaded->m_apBodyComponents[0]->m_MeleeTiming.m_pfMoveSpeed[ATTACK_RECOVERY], 30.0f);
    EXPECT_EQ(loaded->m_apBodyComponents[0]->m_MeleeTiming.m_pfTimes[ATTACK_IMINNENT], 2.0f);
    ASSERT_EQ(loaded->m_apModifierComponents.size(), 1u);
    EXPECT_NE(loaded->m_apModifierComponents[0], nullptr);
    // Unloading frees each component once; the address sanitizer sees a second free or a leak.
    type->GetObjectConstructor()->Destroy(loaded);
}

TEST(MobComponents, AKillCategoryOutsideTheTableIsNotCountedAndSaysSo)
{
    MobTypesDeclared();
    GHMobComponent_Body body;
    // 46 is the last number counted and 47 the first refused; -1 and 1000 stand for stored data
    // far outside the table. The field is signed so that it can hold -1.
    const struct
    {
        int32_t m_iStored;
        bool m_bCounted;
    } cases[] = {{0, true}, {12, true}, {46, true}, {47, false}, {-1, false}, {1000, false}};
    for (const auto& c : cases)
    {
        // A new log for each case keeps the count below to that case's own messages.
        MXTestLogInterface log;
        body.m_eKillCategory = static_cast<eKillCategory>(c.m_iStored);
        // The start value is none of the counted numbers, so a write is told apart from no write.
        // Starting at 0 would hide a missing write in the first case.
        eKillCategory counted = KILLCATEGORY_COUNT;
        EXPECT_EQ(body.GetCountedKillCategory(counted), c.m_bCounted) << c.m_iStored;
        EXPECT_EQ(counted, c.m_bCounted ? c.m_iStored : KILLCATEGORY_COUNT)
            << "left untouched when not counted";
        // A refused category must be reported exactly once per call and a counted one not at all,
        // so each case may make the call only once.
        EXPECT_EQ(log.Count("its kills are not counted"), c.m_bCounted ? 0 : 1) << c.m_iStored;
    }
}
