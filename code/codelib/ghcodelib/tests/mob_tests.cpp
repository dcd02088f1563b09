// The generic mob's health stages, statuses and kill credit, and the segmented body: trail, placement and
// the multi-hit guard. Mobs are hand-built actors in the navigation test world (real triggers, real
// physics), driven by firing their take-damage triggers as shots would.
#include "GHNavTestWorld.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcomponents/GHActorComponent_ExtendedBody.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actortrigger/GHActorTriggers.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHUpgrades.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
GHPlayerData* s_pMobTestPlayerData = nullptr;

class MobTest : public testing::Test, public tNavLevel
{
protected:
    MobTest()
    {
        s_pMobTestPlayerData = &m_Profile;
        GHSetUpgradeConditionSource({[] { return s_pMobTestPlayerData; }, nullptr});
        m_Profile.m_pUnlockables->StartMissionStat(1);
        m_Body.m_fHealth = 100.0f;
        m_Body.m_eKillCategory = static_cast<eKillCategory>(14);
    }
    ~MobTest() override
    {
        GHSetUpgradeConditionSource({});
        s_pMobTestPlayerData = nullptr;
    }

    // A mob with a transform, a trigger component and the mob code, set up and past its start-up frames;
    // optionally with a segmented body and a motion component (spiral mobs set up their body with one).
    GHActorCode_GenericMob& NewMob(const MXVector3& position = {}, bool extendedBody = false,
                                   bool motion = false)
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position);
        actor.m_pEntry->AddComponent(new MXActorComponent_Trigger);
        if (motion)
            actor.m_pEntry->AddComponent(new MXActorComponent_Motion);
        if (extendedBody)
        {
            auto* body = new GHActorComponent_ExtendedBody;
            body->m_pPosition = actor.m_pObject3D;
            body->m_pBodyPrefab = &m_SegmentPrefab;
            body->m_pTailPrefab = &m_SegmentPrefab;
            actor.m_pEntry->AddComponent(body);
        }
        auto* mob = new GHActorCode_GenericMob;
        mob->m_pBody = &m_Body;
        mob->m_pWeapon = &m_Weapon;
        mob->m_pMotion = actor.m_pEntry->GetComponent<MXActorComponent_Motion>();
        actor.m_pEntry->AddActorCode(mob);
        mob->Init_PostComponents(0);
        mob->m_iStartupFrames = 0;
        return *mob;
    }

    static void Hit(MXActorEntry* actor, float amount, uint32_t player, uint32_t elements = 0,
                    const MXVector3& origin = GHActorTrigger_TakeDamage_Payload::kNoDamageOrigin)
    {
        GHActorTrigger_TakeDamage_Payload payload;
        payload.m_fAmount = amount;
        payload.m_uiPlayerIndex = player;
        payload.m_uiElementMask = elements;
        payload.m_vDamageOrigin = origin;
        actor->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
            &payload, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    }

    uint32_t Kills(uint32_t category) const
    {
        return m_Profile.m_pUnlockables->m_auiKillCountPerCategory[category];
    }

    GHPlayerData m_Profile;
    GHMobComponent_Body m_Body;
    GHMobComponent_Weapon m_Weapon;
    MXProjectData_Core_Raw_ActorPrefab m_SegmentPrefab;
};

TEST_F(MobTest, DamageUsesUpHealthStagesAndBooksNoMoreThanTheHealthLeft)
{
    const struct
    {
        uint32_t m_ulStages;
        float m_fDamage;
        int32_t m_iStagesLeft;
        float m_fHealthLeft;
    } kCases[] = {{3, 250.0f, 1, 50.0f}, {3, 50.0f, 3, 50.0f}, {1, 250.0f, 1, -150.0f}, {2, 200.0f, 1, 0.0f}};
    for (const auto& entry : kCases)
    {
        m_Body.m_ulNumHealthStages = entry.m_ulStages;
        GHActorCode_GenericMob& mob = NewMob();
        Hit(mob.GetActorEntry(), entry.m_fDamage, 1);
        EXPECT_EQ(mob.m_iHealthStages, entry.m_iStagesLeft) << entry.m_ulStages << " " << entry.m_fDamage;
        EXPECT_FLOAT_EQ(mob.m_fCurrentHealth, entry.m_fHealthLeft)
            << entry.m_ulStages << " " << entry.m_fDamage;
        EXPECT_FLOAT_EQ(mob.m_afDamageByPlayer[1], std::min(entry.m_fDamage, 100.0f));
        EXPECT_EQ(mob.m_uiLastDamagingPlayer, 1u);
        EXPECT_TRUE(mob.m_bAlarmed);
    }
}

TEST_F(MobTest, ADeadMobDropsDamageAndAZeroHitCountsAsOtherDamage)
{
    GHActorCode_GenericMob& mob = NewMob();
    Hit(mob.GetActorEntry(), 0.0f, 2);
    EXPECT_EQ(mob.m_uiLastDamagingPlayer, 4u);
    EXPECT_TRUE(mob.m_bAlarmed);
    EXPECT_FALSE(mob.m_bFlashActive);
    Hit(mob.GetActorEntry(), 100.0f, 2);
    EXPECT_TRUE(mob.m_bFlashActive);
    Hit(mob.GetActorEntry(), 30.0f, 3);
    EXPECT_FLOAT_EQ(mob.m_fCurrentHealth, 0.0f);
    EXPECT_EQ(mob.m_uiLastDamagingPlayer, 2u);
    EXPECT_FLOAT_EQ(mob.m_afDamageByPlayer[3], 0.0f);
}

TEST_F(MobTest, GoopImmobilisesThenSlowsThenPausesBeforeItCanTakeAgain)
{
    const GHProjectData_ConfigElement config; // the defaults: 3 s each
    GHActorCode_GenericMob& mob = NewMob();
    Hit(mob.GetActorEntry(), 1.0f, 0, 0x2);
    EXPECT_TRUE(mob.m_bGoopImmobilized);
    EXPECT_FALSE(mob.m_bGoopSlowed);
    EXPECT_FLOAT_EQ(mob.m_fGoopTimer, config.m_fGoopImmobilizeDuration);
    Hit(mob.GetActorEntry(), 1.0f, 0, 0x2); // nothing more while immobilised
    EXPECT_TRUE(mob.m_bGoopImmobilized);

    auto runFor = [&](float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 0.5f)
            mob.Update(0.5f);
    };
    runFor(3.5f);
    EXPECT_FALSE(mob.m_bGoopImmobilized);
    EXPECT_TRUE(mob.m_bGoopSlowed);
    runFor(3.5f);
    EXPECT_FALSE(mob.m_bGoopSlowed);
    EXPECT_GT(mob.m_fGoopTimer, 0.0f); // the pause
    Hit(mob.GetActorEntry(), 1.0f, 0, 0x2);
    EXPECT_TRUE(mob.m_bGoopSlowed) << "a hit during the pause only slows";
    EXPECT_FALSE(mob.m_bGoopImmobilized);

    GHActorCode_GenericMob& other = NewMob();
    Hit(other.GetActorEntry(), 1.0f, 4, 0x2); // not a player: no element check passes
    EXPECT_TRUE(other.m_bGoopSlowed);
    EXPECT_FALSE(other.m_bGoopImmobilized);
}

TEST_F(MobTest, BurnTicksHurtOnScheduleOnceAndTheLastTickCanKill)
{
    const GHProjectData_ConfigElement config;  // 20 ticks, one every 0.1 s
    m_Body.m_fBurnTickHealthPercentage = 5.0f; // 5 of 100 per tick: the twentieth kills
    GHActorCode_GenericMob& mob = NewMob();
    Hit(mob.GetActorEntry(), 0.0f, 0, 0x4);
    EXPECT_EQ(mob.m_iAblazeTicks, static_cast<int32_t>(config.m_uiAblazeTicks));
    mob.Update(0.05f);
    EXPECT_FLOAT_EQ(mob.m_fCurrentHealth, 100.0f) << "no tick before its interval";
    mob.Update(0.06f);
    EXPECT_FLOAT_EQ(mob.m_fCurrentHealth, 95.0f);
    Hit(mob.GetActorEntry(), 0.0f, 0, 0x4); // burning: no restart
    EXPECT_EQ(mob.m_iAblazeTicks, 19);
    for (int tick = 2; tick <= 20; ++tick)
    {
        mob.Update(0.1f);
        EXPECT_NEAR(mob.m_fCurrentHealth, 100.0f - 5.0f * static_cast<float>(tick), 1e-3f) << tick;
    }
    EXPECT_LE(mob.m_fCurrentHealth, 1e-3f);
    EXPECT_EQ(mob.m_iAblazeTicks, 0);
    EXPECT_FLOAT_EQ(mob.m_fAblazeTimer, config.m_fPostProcPauseTime);
    const float health = mob.m_fCurrentHealth;
    mob.Update(0.1f);
    EXPECT_FLOAT_EQ(mob.m_fCurrentHealth, health) << "the pause hurts no more";
}

TEST_F(MobTest, AKillIsCreditedOnceToTheLastDamagingPlayer)
{
    GHActorCode_GenericMob& mob = NewMob();
    Hit(mob.GetActorEntry(), 60.0f, 0);
    mob.Update(0.1f);
    EXPECT_EQ(Kills(14), 0u);
    Hit(mob.GetActorEntry(), 60.0f, 2);
    mob.Update(0.1f);
    mob.Update(0.1f);
    EXPECT_EQ(Kills(14), 1u);
    EXPECT_EQ(mob.m_uiLastDamagingPlayer, 2u);
    EXPECT_TRUE(mob.m_bKillCredited);

    // Killed by no player: an ordinary mob is never credited, a boss always.
    GHActorCode_GenericMob& hazardVictim = NewMob();
    Hit(hazardVictim.GetActorEntry(), 200.0f, 4);
    hazardVictim.Update(0.1f);
    EXPECT_EQ(Kills(14), 1u);
    m_Body.m_eKillCategory = static_cast<eKillCategory>(28);
    GHActorCode_GenericMob& boss = NewMob();
    Hit(boss.GetActorEntry(), 200.0f, 4);
    boss.Update(0.1f);
    boss.Update(0.1f);
    EXPECT_EQ(Kills(28), 1u);
}

TEST_F(MobTest, AForcedKillTakesAllHealthUnscaledFromNoPlayer)
{
    m_Body.m_ulNumHealthStages = 1;
    GHActorCode_GenericMob& mob = NewMob();
    mob.ForceKill();
    EXPECT_LE(mob.m_fCurrentHealth, 0.0f);
    EXPECT_EQ(mob.m_uiLastDamagingPlayer, 4u);
}

TEST_F(MobTest, ChargeIsAnnouncedAQuarterSecondAheadAndMeleeReachIsStrict)
{
    m_Body.m_bChargerAttack = true;
    m_Body.m_fChargeStartRange = 1000.0f;
    GHActorCode_GenericMob& charger = NewMob();
    charger.m_fSpeedScale = 1.0f;
    charger.m_bHasTarget = true;
    charger.m_vTargetPoint = MXVector3(500.0f, 0.0f, 0.0f);
    bool wall = false;
    EXPECT_EQ(charger.ChooseAttackState(0.1f, wall, false), nullptr) << "the first frame announces";
    EXPECT_FLOAT_EQ(charger.m_fChargeDelayTimer, 0.25f);
    EXPECT_EQ(charger.ChooseAttackState(0.1f, wall, false), nullptr);
    EXPECT_EQ(charger.ChooseAttackState(0.2f, wall, false), GHMobState::ChargeAttack());
    EXPECT_FLOAT_EQ(charger.m_fChargeDelayTimer, 0.0f);

    m_Body.m_bChargerAttack = false;
    m_Body.m_bMeleeAttack = true;
    m_Body.m_fMeleeRange = 200.0f;
    const struct
    {
        MXVector3 m_vTarget;
        bool m_bNoDirectPath;
        bool m_bAllowWithoutPath;
        bool m_bMelee;
    } kCases[] = {{{199.0f, 0.0f, 0.0f}, false, false, true},  {{200.0f, 0.0f, 0.0f}, false, false, false},
                  {{0.0f, 0.0f, 200.0f}, false, false, false}, {{0.0f, 0.0f, 199.0f}, false, false, true},
                  {{-150.0f, 0.0f, 0.0f}, true, false, false}, {{-150.0f, 0.0f, 0.0f}, true, true, true}};
    for (const auto& entry : kCases)
    {
        GHActorCode_GenericMob& mob = NewMob();
        mob.m_fSpeedScale = 1.0f;
        mob.m_bHasTarget = true;
        mob.m_vTargetPoint = entry.m_vTarget;
        mob.m_bNoDirectPath = entry.m_bNoDirectPath;
        EXPECT_EQ(mob.ChooseAttackState(0.1f, wall, entry.m_bAllowWithoutPath),
                  entry.m_bMelee ? GHMobState::MeleeAttack() : nullptr)
            << entry.m_vTarget.x << "," << entry.m_vTarget.z;
    }
    EXPECT_FALSE(wall);
}

class SegmentedBodyTest : public MobTest
{
protected:
    SegmentedBodyTest()
    {
        m_pWorld->m_Build = [](MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*,
                              tNavTestWorld::tActor& actor)
        {
            actor.m_pEntry->m_bNoUpdateRegion = true; // hand-built actors belong to no world's regions
            actor.m_pEntry->AddComponent(new MXActorComponent_Trigger);
            auto* code = new GHActorCode_ExtraBody;
            actor.m_pEntry->AddActorCode(code);
            code->Init_PostComponents(0);
        };
        m_Body.m_eMovementType = MOBMOVEMENT_SPIRAL;
        m_Body.m_ulNumHealthStages = 4;
    }
    GHActorComponent_ExtendedBody& Body(GHActorCode_GenericMob& mob)
    {
        return *mob.GetActorEntry()->GetComponent<GHActorComponent_ExtendedBody>();
    }
};

TEST_F(SegmentedBodyTest, AHeadMovingAlongXDragsEachSegmentItsSeparationBehind)
{
    GHActorCode_GenericMob& mob = NewMob({}, true, true);
    MXActorEntry* head = mob.GetActorEntry();
    MXActorComponent_Object3D* position = mob.m_pPosition;
    GHActorComponent_ExtendedBody* body = &Body(mob);
    ASSERT_EQ(body->GetSegments().size(), 4u) << "three body segments and the tail";
    EXPECT_FLOAT_EQ(body->GetMaxTrailLength(), 6.0f * 150.0f);

    for (int step = 1; step <= 100; ++step)
    {
        position->m_vPosition.x = 10.0f * static_cast<float>(step);
        body->AddTrailPoint(position->m_vPosition);
        body->Update(1.0f / 60.0f);
    }
    EXPECT_LE(body->GetTrailLength(), body->GetMaxTrailLength() + 10.0f);
    for (size_t k = 0; k < 4; ++k)
    {
        const auto* transform = body->GetSegments()[k]->GetComponent<MXActorComponent_Object3D>();
        EXPECT_NEAR(transform->m_vPosition.x, 1000.0f - 150.0f * static_cast<float>(k), 1e-3f) << k;
        EXPECT_NEAR(transform->m_vPosition.z, 0.0f, 1e-3f) << k;
    }
    EXPECT_LE(head->GetBounds().m_vMin.x, 1000.0f - 450.0f) << "the head's box covers the chain";

    // Standing still adds no trail and leaves the segments where they are.
    const size_t points = body->GetTrail().size();
    body->AddTrailPoint(position->m_vPosition);
    body->Update(1.0f / 60.0f);
    EXPECT_EQ(body->GetTrail().size(), points);
}

TEST_F(SegmentedBodyTest, AShotHittingTwoSegmentsHurtsTheHeadOnce)
{
    GHActorCode_GenericMob& mob = NewMob({}, true);
    GHActorComponent_ExtendedBody& body = Body(mob);
    body.SpawnSegments(2);
    ASSERT_EQ(body.GetSegments().size(), 3u);
    const MXVector3 origin(40.0f, 0.0f, 75.0f);
    Hit(body.GetSegments()[0], 10.0f, 0, 0, origin);
    Hit(body.GetSegments()[1], 10.0f, 0, 0, origin);
    EXPECT_FLOAT_EQ(mob.m_fCurrentHealth, 90.0f);
    Hit(body.GetSegments()[1], 10.0f, 0, 0, MXVector3(std::nextafter(40.0f, 50.0f), 0.0f, 75.0f));
    EXPECT_FLOAT_EQ(mob.m_fCurrentHealth, 80.0f) << "another origin is another shot";
    Hit(body.GetSegments()[2], 10.0f, 4, 0, MXVector3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(mob.m_fCurrentHealth, 80.0f) << "enemy damage on a segment is ignored";
    body.Update(0.2f); // the memory runs out
    Hit(body.GetSegments()[0], 10.0f, 0, 0, origin);
    EXPECT_FLOAT_EQ(mob.m_fCurrentHealth, 70.0f);

    body.m_fMultiHitTimer = 0.0f;
    body.Update(0.2f);
    EXPECT_TRUE(body.RegisterHit(origin));
    EXPECT_TRUE(body.RegisterHit(origin)) << "no memory: every hit counts";
}

TEST_F(SegmentedBodyTest, DyingRemovesEverySegmentAndASegmentGoingAloneLeavesTheChain)
{
    GHActorCode_GenericMob& mob = NewMob({}, true);
    GHActorComponent_ExtendedBody& body = Body(mob);
    body.SpawnSegments(3);
    ASSERT_EQ(body.GetSegments().size(), 4u);
    MXActorEntry* second = body.GetSegments()[1];
    MXActorEntry* third = body.GetSegments()[2];
    m_pWorld->Destroy(second);
    ASSERT_EQ(body.GetSegments().size(), 3u);
    EXPECT_EQ(body.GetSegments()[1], third);
    body.PlaySegmentDeathEffects();
    body.DestroySegments();
    EXPECT_TRUE(body.GetSegments().empty());
}

TEST_F(SegmentedBodyTest, ASpiralMobWithoutStagesSpawnsOnlyItsTail)
{
    m_Body.m_ulNumHealthStages = 0;
    GHActorComponent_ExtendedBody* body = &Body(NewMob({}, true, true));
    EXPECT_EQ(body->GetSegments().size(), 1u);
}
} // namespace
