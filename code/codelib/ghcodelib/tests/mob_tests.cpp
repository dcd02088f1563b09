// The generic mob's health stages, statuses and kill credit, and the segmented body: trail, placement and
// the multi-hit guard. Mobs are hand-built actors in the navigation test world (real triggers, real
// physics), driven by firing their take-damage triggers as shots would.
#include "Animation/MXAnimationData.h"
#include "GHNavTestWorld.h"
#include "GHNetworkTestSupport.h"
#include "GHProcExplosionBuilds.h"
#include "GHRagdollPushRecorder.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "TestLog.h"
#include "actorcode/GHActorCode_AdvancedTrigger.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/interactable/GHActorCode_ExplodingBarrel.h"
#include "actorcomponents/GHActorComponent_ExtendedBody.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Tables.h"
#include "projectdata/GHShotPattern.h"
#include "projectdata/GHTags.h"
#include "projectdata/GHUpgrades.h"
#include "world/GHWorldCode_NavigationRequests.h"
#include "world/GHWorldNetworkRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <type_traits>

namespace
{
GHPlayerData* s_pMobTestPlayerData = nullptr;

float GHDistanceXZForTest(const MXVector3& a, const MXVector3& b)
{
    return std::hypot(b.x - a.x, b.z - a.z);
}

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
    // optionally with a segmented body, a force weight and no motion.
    GHActorCode_GenericMob& NewMob(const MXVector3& position = {}, bool extendedBody = false,
                                   bool forceWeight = false, bool motion = true)
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position);
        actor.m_pEntry->AddComponent(new MXActorComponent_Trigger);
        // The update runs for mobs with a motion and a graph component (a graph-less one here); a spiral
        // mob's set-up spawns its segments when it has a motion.
        if (motion)
            actor.m_pEntry->AddComponent(new MXActorComponent_Motion);
        actor.m_pEntry->AddComponent(new MXActorComponent_AnimationGraph);
        if (forceWeight)
            actor.m_pEntry->AddComponent(new GHActorComponent_ForceWeight);
        if (m_bWithEffects)
            actor.m_pEntry->AddComponent(new MXActorComponent_Effects);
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
        mob->m_pPosition = actor.m_pObject3D;
        mob->m_pRailClip = m_pRailClip;
        // The set-up moves a rail mob's actor, and hand-built actors belong to no world's regions.
        actor.m_pEntry->m_bNoUpdateRegion = m_pRailClip != nullptr;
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
        Fire(actor, payload);
    }
    template <typename T> static void Fire(MXActorEntry* actor, T& payload)
    {
        using tTrigger = std::conditional_t<std::is_same_v<T, GHActorTrigger_HarpoonTether_Payload>,
                                            GHActorTrigger_HarpoonTether, GHActorTrigger_TakeDamage>;
        actor->GetComponent<MXActorComponent_Trigger>()->GetTrigger<tTrigger>()->Fire(
            &payload, T::GetReflectedDataType());
    }

    uint32_t Kills(uint32_t category) const
    {
        return m_Profile.m_pUnlockables->m_auiKillCountPerCategory[category];
    }

    GHPlayerData m_Profile;
    GHMobComponent_Body m_Body;
    // The rail clip the next NewMob is set up with, and whether it has an effects component.
    MXProjectData_Core_Raw_AnimationClip* m_pRailClip = nullptr;
    bool m_bWithEffects = false;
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

// A mob's kill with the game session's own profile, which counts it for the local player's class too.
class MobKillCreditTest : public GHSessionTest
{
protected:
    void SetUp() override
    {
        GHSessionTest::SetUp();
        m_pLevel = std::make_unique<tNavLevel>();
        m_Body.m_fHealth = 100.0f;
        m_Body.m_eKillCategory = static_cast<eKillCategory>(14);
        m_Class.m_strName = "class_gunner";
    }
    void TearDown() override
    {
        m_pLevel.reset();
        GHSessionTest::TearDown();
    }
    std::unique_ptr<tNavLevel> m_pLevel;
    GHMobComponent_Body m_Body;
    GHMobComponent_Weapon m_Weapon;
    GHProjectData_HeroClass m_Class;
};

// A co-op run takes its class from the lobby into the run and selects none: the host's kill counts for the
// run's class all the same, as a client counts the kill the host tells it of (the host's class record
// stayed without the kill, so the copies' profiles disagreed).
TEST_F(MobKillCreditTest, AKillCountsForTheRunsClassWhenNoClassWasSelected)
{
    m_pSession->GetProfileStorage().EnsureObjects();
    GHPlayerData& profile = *m_pSession->GetPlayerData();
    profile.m_pSelectedHeroClass = nullptr;
    profile.m_ppRunData[0]->m_pClass = &m_Class;
    profile.m_pUnlockables->StartMissionStat(1);
    m_pSession->SetGameplayActive(true);
    tNavTestWorld::tActor& actor = m_pLevel->m_pWorld->NewActor({});
    actor.m_pEntry->AddComponent(new MXActorComponent_Trigger);
    actor.m_pEntry->AddComponent(new MXActorComponent_Motion);
    actor.m_pEntry->AddComponent(new MXActorComponent_AnimationGraph);
    auto* mob = new GHActorCode_GenericMob;
    mob->m_pBody = &m_Body;
    mob->m_pWeapon = &m_Weapon;
    mob->m_pPosition = actor.m_pObject3D;
    actor.m_pEntry->AddActorCode(mob);
    mob->Init_PostComponents(0);
    mob->m_iStartupFrames = 0;
    GHActorTrigger_TakeDamage_Payload blow;
    blow.m_fAmount = 200.0f;
    blow.m_uiPlayerIndex = 1;
    actor.m_pEntry->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
        &blow, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    mob->Update(0.1f);
    mob->Update(0.1f);
    EXPECT_EQ(profile.m_pUnlockables->GetKillCount(14, false), 1u);
    EXPECT_EQ(profile.GetCharacterPerks(0, &m_Class)->GetKillCount(14, false), 1u);
    m_pLevel.reset();
    profile.m_ppRunData[0]->m_pClass = nullptr;
}

TEST_F(MobTest, AForcedKillTakesAllHealthUnscaledFromNoPlayer)
{
    m_Body.m_ulNumHealthStages = 1;
    GHActorCode_GenericMob& mob = NewMob();
    mob.ForceKill();
    EXPECT_LE(mob.m_fCurrentHealth, 0.0f);
    EXPECT_EQ(mob.m_uiLastDamagingPlayer, 4u);
}

// With three players in a multiplayer run each hit deals less by the body's scaler; a forced kill does not.
TEST_F(MobTest, TheBodysScalerLowersHitsForMorePlayersButNotAForcedKill)
{
    GHSetSessionPlayersQuery([] { return tGHSessionPlayers{3, true}; });
    GHProjectData_MultiplayerDamageScaler scaler;
    scaler.m_eFunction = GH_DAMAGE_SCALER_LINEAR;
    scaler.m_fX = 0.25f; // two others: half the damage
    m_Body.m_pMultiplayerDamageScaler = &scaler;
    m_Body.m_ulNumHealthStages = 1;
    GHActorCode_GenericMob& mob = NewMob();
    Hit(mob.GetActorEntry(), 40.0f, 1);
    EXPECT_FLOAT_EQ(mob.m_fCurrentHealth, 80.0f);
    EXPECT_FLOAT_EQ(mob.m_afDamageByPlayer[1], 20.0f);
    mob.ForceKill();
    EXPECT_LE(mob.m_fCurrentHealth, 0.0f);
    GHSetSessionPlayersQuery(nullptr);
    m_Body.m_pMultiplayerDamageScaler = nullptr;
}

// A body shield takes the hits from the front part of the box (and beyond) on the side the mob faces; the
// hit that breaks it takes all the mob's health.
TEST_F(MobTest, ABodyShieldTakesFrontalHitsUntilTheHitThatBreaksItKillsTheMob)
{
    const struct
    {
        bool m_bFacesLeft;
        float m_fOriginX;
        bool m_bShielded;
    } kCases[] = {{false, 10.0f, true}, {false, 400.0f, true}, {false, 0.0f, false}, {false, -30.0f, false},
                  {true, -10.0f, true}, {true, 0.0f, false},   {true, 30.0f, false}};
    for (const auto& entry : kCases)
    {
        SCOPED_TRACE(testing::Message() << entry.m_bFacesLeft << " " << entry.m_fOriginX);
        m_Body.m_ulNumHealthStages = 2;
        GHActorCode_GenericMob& mob = NewMob();
        MXActorEntry* actor = mob.GetActorEntry();
        auto* shape = new MXActorComponent_TriggerShape;
        shape->m_vTriggerBox = MXAABB({-50.0f, -50.0f, 0.0f}, {50.0f, 50.0f, 100.0f});
        actor->AddComponent(shape);
        auto* shield = new GHActorComponent_BodyShield;
        shield->m_fFrontPercent = 0.5f;
        shield->m_fHealth = 30.0f;
        actor->AddComponent(shield);
        if (entry.m_bFacesLeft)
            mob.m_pPosition->m_mRotation.m_af[0][0] = -1.0f;

        Hit(actor, 20.0f, 1, 0, {entry.m_fOriginX, 0.0f, 50.0f});
        EXPECT_FLOAT_EQ(shield->m_fHealth, entry.m_bShielded ? 10.0f : 30.0f);
        EXPECT_FLOAT_EQ(mob.m_fCurrentHealth, entry.m_bShielded ? 100.0f : 80.0f);
        EXPECT_EQ(mob.m_iHealthStages, 2);
        if (!entry.m_bShielded)
            continue;
        Hit(actor, 20.0f, 1, 0, {entry.m_fOriginX, 0.0f, 50.0f});
        EXPECT_LE(shield->m_fHealth, 0.0f);
        EXPECT_EQ(mob.m_iHealthStages, 1);
        EXPECT_LE(mob.m_fCurrentHealth, 0.0f) << "the breaking hit takes all stages";
    }
}

// Only the hit that leaves the mob dead on its last stage pushes its ragdoll (by the hit's ragdoll force,
// else its force value, times the body's multiplier) and fires the switch the mob carries.
TEST_F(MobTest, TheLethalHitPushesTheRagdollAndFiresTheMobsSwitch)
{
    const struct
    {
        uint32_t m_ulStages;
        float m_fDamage;
        float m_fRagdollForce;
        float m_fImpulseX; // 0: no push
    } kCases[] = {{1, 50.0f, 3.0f, 0.0f},
                  {2, 150.0f, 3.0f, 0.0f},
                  {1, 150.0f, 3.0f, 3.0f * 7.0f * 20.0f},
                  {1, 150.0f, 0.0f, 5.0f * 7.0f * 20.0f}};
    m_Body.m_fRagdollVariation = 0.25f;
    for (const auto& entry : kCases)
    {
        SCOPED_TRACE(testing::Message()
                     << entry.m_ulStages << " " << entry.m_fDamage << " " << entry.m_fRagdollForce);
        m_Body.m_ulNumHealthStages = entry.m_ulStages;
        GHActorCode_GenericMob& mob = NewMob();
        MXActorEntry* actor = mob.GetActorEntry();
        auto* ragdoll = new MXActorComponent_Ragdoll;
        actor->AddComponent(ragdoll);
        tGHRagdollPushRecorder pushes(*ragdoll);
        auto* lever = new GHActorCode_AdvancedTrigger;
        actor->AddActorCode(lever);

        GHActorTrigger_TakeDamage_Payload payload;
        payload.m_fAmount = entry.m_fDamage;
        payload.m_uiPlayerIndex = 1;
        payload.m_vForceVec = MXVector3(7.0f, 0.0f, 0.0f);
        payload.m_fRagdollForce = entry.m_fRagdollForce;
        payload.m_fForceValue = 5.0f;
        Fire(actor, payload);

        const bool lethal = entry.m_fImpulseX != 0.0f;
        EXPECT_EQ(pushes.m_iPushes, lethal ? 1 : 0);
        EXPECT_EQ(lever->m_bHasFired, lethal);
        if (!lethal)
            continue;
        EXPECT_FLOAT_EQ(pushes.m_vImpulse.x, entry.m_fImpulseX);
        EXPECT_FLOAT_EQ(pushes.m_fVariation, 0.25f);
        Fire(actor, payload);
        EXPECT_EQ(pushes.m_iPushes, 1) << "a dead mob takes no more hits";
    }
}

// A player's explosion proc spawns the explosion on the mob, primed, its shots counting for that player
// and not the mob's own; a second proc inside the cooldown spawns none.
TEST_F(MobTest, AnExplosionProcSpawnsAPrimedExplosionWhoseShotsCountForThePlayer)
{
    GHProjectData_GlobalConfig config;
    config.m_pElement->m_fMinTimeBetweenExplosions = 2.0f;
    MXProjectData_Core_Raw_ActorPrefab explosionPrefab;
    tGHProcExplosionBuilds built(*m_pWorld);
    const std::vector<MXActorEntry*>& explosions = built.m_apBuilt;
    m_Body.m_fHealth = 1000.0f;
    GHActorCode_GenericMob& mob = NewMob({300.0f, 0.0f, 0.0f});
    MXActorEntry* actor = mob.GetActorEntry();
    auto* own = new GHActorComponent_ProjectileShooter;
    actor->AddComponent(own);
    mob.m_pProjectileShooter = own;
    mob.m_pExplosionPrefab = &explosionPrefab;

    GHActorTrigger_TakeDamage_Payload payload;
    payload.m_fAmount = 10.0f;
    payload.m_uiPlayerIndex = 2;
    payload.m_fBaseDPS = 30.0f;
    payload.m_uiElementMask = 1u << GH_ELEMENT_PROC_EXPLODE;
    Fire(actor, payload);
    ASSERT_EQ(explosions.size(), 1u);
    MXActorEntry* explosion = explosions[0];
    EXPECT_EQ(explosion->GetActorCode<GHActorCode_ExplodingBarrel>()->m_eBarrelState,
              GHActorCode_ExplodingBarrel::kPrimed);
    const GHWorld_ProjectileShotInfo* info =
        explosion->GetComponent<GHActorComponent_ProjectileShooter>()->GetShotInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_uiPlayerIndex, 2u);
    EXPECT_FLOAT_EQ(info->m_fDamagePerShot, 30.0f);
    EXPECT_FALSE(info->m_bOrdinary);
    EXPECT_EQ(own->GetShotInfo(), nullptr) << "the mob's own shots stay the mob's";
    EXPECT_EQ(explosion->m_pParent, actor);

    Fire(actor, payload);
    EXPECT_EQ(explosions.size(), 1u) << "inside the cooldown";
}

// The set-up adds the weapon's shot-pattern banks the mob's effects lack, each once; a bank already listed
// stays as it was.
TEST_F(MobTest, TheSetUpAddsTheShotPatternsEffectBanksTheMobLacks)
{
    MXProjectData_Core_Raw_EffectBank fire, smoke;
    GHProjectData_ShotPattern pattern;
    for (MXProjectData_Core_Raw_EffectBank* bank : {&fire, &smoke})
    {
        auto* ref = new MXProjectData_Core_Raw_EffectBank_Ref; // owned by the pattern
        ref->m_pBank = bank;
        pattern.m_apEffectBanks.push_back(ref);
    }
    m_Weapon.m_pShotPattern = &pattern;
    m_bWithEffects = true;
    GHActorCode_GenericMob& mob = NewMob();
    auto* effects = mob.GetActorEntry()->GetComponent<MXActorComponent_Effects>();
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(effects->m_apEffectBanks.size(), 2u);
    EXPECT_EQ(effects->m_apEffectBanks[0], pattern.m_apEffectBanks[0]);
    EXPECT_EQ(effects->m_apEffectBanks[1], pattern.m_apEffectBanks[1]);
    EXPECT_EQ(effects->GetRunningEffects().size(), 2u) << "a running-effect table per bank";
    mob.AddShotPatternEffectBanks();
    EXPECT_EQ(effects->m_apEffectBanks.size(), 2u) << "listed banks are not added again";
    // The pattern goes first: the effects must not keep its references.
    for (MXProjectData_Core_Raw_EffectBank_Ref* ref : pattern.m_apEffectBanks)
        effects->RemoveEffectBank(ref, false);
    m_Weapon.m_pShotPattern = nullptr;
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
    GHActorCode_GenericMob& mob = NewMob({}, true);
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
    GHActorCode_GenericMob& mob = NewMob({}, true, false, false);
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
    GHActorCode_GenericMob& mob = NewMob({}, true, false, false);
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
    GHActorComponent_ExtendedBody* body = &Body(NewMob({}, true));
    EXPECT_EQ(body->GetSegments().size(), 1u);
}
} // namespace

// Hits are weighed by the mob's force weight, which takes its class and value from the body.
TEST_F(MobTest, AForceWeightTurnsHitsIntoNothingAStunAStaggerOrALaunch)
{
    m_Body.m_eWeightClass = GH_WEIGHTCLASS_1;
    m_Body.m_fWeightValue = 80.0f;
    const struct
    {
        eMovementType m_eMovement;
        int32_t m_iForceClass;
        float m_fStunTime;
        bool m_bTrueForce;
        int32_t m_iLevel; // -1: a stunning hit, no level
        MXReflectedDataType* m_pState;
    } kCases[] = {
        {MOBMOVEMENT_GROUND_BASIC, 1, 0.0f, false, 0, nullptr},
        {MOBMOVEMENT_GROUND_BASIC, 2, 0.0f, false, 1, GHMobState::HitStun()},
        {MOBMOVEMENT_GROUND_BASIC, 3, 0.0f, false, 2, GHMobState::Stagger()},
        {MOBMOVEMENT_GROUND_BASIC, 4, 0.0f, false, 3, GHMobState::Stagger()},
        {MOBMOVEMENT_GROUND_BASIC, 6, 0.0f, false, 3, GHMobState::Stagger()}, // every launch is level 3
        {MOBMOVEMENT_RAIL, 3, 0.0f, false, 2, nullptr},
        {MOBMOVEMENT_GROUND_BASIC, 1, 0.5f, true, -1, nullptr},
        {MOBMOVEMENT_GROUND_BASIC, 2, 0.5f, true, -1, GHMobState::HitStun()},
        {MOBMOVEMENT_RAIL, 2, 0.5f, false, -1, GHMobState::HitStun()},
    };
    for (const auto& entry : kCases)
    {
        m_Body.m_eMovementType = entry.m_eMovement;
        GHActorCode_GenericMob& mob = NewMob({}, false, true);
        auto* weight = mob.GetActorEntry()->GetComponent<GHActorComponent_ForceWeight>();
        ASSERT_EQ(weight->m_eWeightClass, GH_WEIGHTCLASS_1);
        ASSERT_FLOAT_EQ(weight->m_fWeightValue, 80.0f);
        mob.m_pMotion->m_bOnGround = true;
        mob.m_iLastForceLevel = -7;
        GHActorTrigger_TakeDamage_Payload hit;
        hit.m_eForceClass = static_cast<eGHForceClass>(entry.m_iForceClass);
        hit.m_fForceValue = 400.0f;
        hit.m_vForceVec = MXVector3(1.0f, 0.0f, 0.0f);
        hit.m_fStunTime = entry.m_fStunTime;
        hit.m_bTrueForce = entry.m_bTrueForce;
        const auto label = testing::Message() << "class " << entry.m_iForceClass << " stun "
                                              << entry.m_fStunTime << " movement " << entry.m_eMovement;
        EXPECT_EQ(mob.GetDamageReactionState(&hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType()),
                  entry.m_pState)
            << label;
        if (entry.m_iLevel >= 0)
        {
            EXPECT_EQ(mob.m_iLastForceLevel, entry.m_iLevel) << label;
            EXPECT_EQ(mob.m_pMotion->m_bOnGround, entry.m_iLevel <= 1) << label;
        }
        else
            EXPECT_EQ(mob.m_iLastForceLevel, -7) << label;
        const bool stunned = entry.m_fStunTime > 0.0f && entry.m_pState;
        EXPECT_FLOAT_EQ(mob.m_fHitStunDuration, stunned ? 0.5f : 0.0f) << label;
        EXPECT_EQ(weight->m_bStunPush, stunned && entry.m_bTrueForce) << label;
        // Every push that moves the mob asks for a fresh path; a stun without true force does not.
        const bool pushed = entry.m_iLevel >= 0 || (stunned && entry.m_bTrueForce);
        EXPECT_EQ(mob.m_bRepathRequested, pushed) << label;
    }

    m_Body.m_eMovementType = MOBMOVEMENT_GROUND_BASIC;
    GHActorCode_GenericMob& weightless = NewMob();
    GHActorTrigger_TakeDamage_Payload hard;
    hard.m_eForceClass = static_cast<eGHForceClass>(4);
    hard.m_fForceValue = 400.0f;
    hard.m_vForceVec = MXVector3(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(
        weightless.GetDamageReactionState(&hard, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType()),
        nullptr);
    EXPECT_EQ(weightless.m_iLastForceLevel, 0);
}

TEST_F(MobTest, ALostHealthStageMakesTheMobLighterAndAHarpoonHoldsOnlyALightEnoughMob)
{
    m_Body.m_eWeightClass = GH_WEIGHTCLASS_2;
    m_Body.m_ulNumHealthStages = 2;
    m_Body.m_fVulnerabilityDuration = 2.0f;
    GHActorCode_GenericMob& mob = NewMob({}, false, true);
    auto* weight = mob.GetActorEntry()->GetComponent<GHActorComponent_ForceWeight>();
    ASSERT_EQ(weight->GetEffectiveWeightClass(), 2u);
    Hit(mob.GetActorEntry(), 120.0f, 0);
    EXPECT_EQ(mob.m_iHealthStages, 1);
    EXPECT_EQ(weight->GetEffectiveWeightClass(), 1u);
    weight->Update(2.5f);
    EXPECT_EQ(weight->GetEffectiveWeightClass(), 2u);

    tNavTestWorld::tActor& harpoon = m_pWorld->NewActor({0.0f, 0.0f, 300.0f});
    harpoon.m_pEntry->m_usNetworkId = 77;
    GHActorTrigger_HarpoonTether_Payload tether;
    tether.m_bTetherActive = true;
    tether.m_uiHarpoonNetworkID = 77;
    tether.m_fDamage = 30.0f;
    tether.m_uiWeightClass = 1; // lighter than the mob: nothing happens
    Fire(mob.GetActorEntry(), tether);
    EXPECT_FALSE(mob.m_bHarpooned);
    EXPECT_FLOAT_EQ(mob.m_fCurrentHealth, 80.0f);

    tether.m_uiWeightClass = 2;
    Fire(mob.GetActorEntry(), tether);
    EXPECT_TRUE(mob.m_bHarpooned);
    EXPECT_FLOAT_EQ(mob.m_fHitStunDuration, 0.5f);
    EXPECT_FLOAT_EQ(mob.m_fCurrentHealth, 50.0f);
    EXPECT_EQ(mob.m_uiLastDamagingPlayer, 4u);
    EXPECT_EQ(weight->GetEffectiveWeightClass(), 0u) << "held mobs are two classes lighter";
    EXPECT_EQ(mob.GetActorEntry()->m_pParent, harpoon.m_pEntry.get());
    mob.GetActorEntry()->m_pParent->RemoveChild(mob.GetActorEntry(), true);
    mob.GetActorEntry()->m_pParent = nullptr;
}

TEST_F(MobTest, APushedMobShovesAPhysicsActorItTouchesUnlessAWallIsBetween)
{
    MXProjectData_ContactTag physicsTag;
    physicsTag.m_strName = "physics";
    GHActorCode_GenericMob& mob = NewMob({0.0f, 0.0f, 50.0f}, false, true);
    mob.m_pPhysicsTag = &physicsTag;
    auto* weight = mob.GetActorEntry()->GetComponent<GHActorComponent_ForceWeight>();
    tNavTestWorld::tActor& crate = m_pWorld->NewActor({100.0f, 30.0f, 50.0f}, &physicsTag, 20.0f);
    crate.m_pEntry->AddComponent(new MXActorComponent_Trigger);
    std::vector<GHActorTrigger_TakeDamage_Payload> hits;
    struct tLog final : MXActorReactionHandler
    {
        explicit tLog(std::vector<GHActorTrigger_TakeDamage_Payload>& hits) : m_Hits(hits) {}
        void HandleTrigger(void* payload, MXReflectedDataType* type) override
        {
            if (type == GHActorTrigger_TakeDamage_Payload::GetReflectedDataType())
                m_Hits.push_back(*static_cast<GHActorTrigger_TakeDamage_Payload*>(payload));
        }
        std::vector<GHActorTrigger_TakeDamage_Payload>& m_Hits;
    } log(hits);
    auto* crateTriggers = crate.m_pEntry->GetComponent<MXActorComponent_Trigger>();
    crateTriggers->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(&log);
    auto touch = [&]
    {
        MXActorTrigger_TriggerShapeContact_Payload contact;
        contact.m_pActorA = mob.GetActorEntry();
        contact.m_pActorB = crate.m_pEntry.get();
        Fire(mob.GetActorEntry(), contact);
    };

    touch(); // a mob at rest pushes nothing
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(weight->ApplyForce(4, 300.0f, MXVector3(1.0f, 0.0f, 0.0f)),
              GHActorComponent_ForceWeight::kLaunch);
    mob.m_bRepathRequested = false;
    weight->m_fImpactTimer = 0.0f; // a fresh push's impact time would keep its class
    touch();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].m_eForceClass, 4);
    EXPECT_FLOAT_EQ(hits[0].m_fForceValue, 300.0f);
    EXPECT_NEAR(hits[0].m_vForceVec.x, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(hits[0].m_vForceVec.y, 0.0f);
    EXPECT_FLOAT_EQ(hits[0].m_fAmount, 0.0f);
    EXPECT_EQ(hits[0].m_uiPlayerIndex, 4u);
    EXPECT_EQ(weight->m_uiForceClass, 3u) << "the impact lowers the push";
    EXPECT_TRUE(mob.m_bRepathRequested);

    AddWall(40.0f, 60.0f);
    Settle();
    touch();
    EXPECT_EQ(hits.size(), 1u) << "a wall between them stops the shove";
    crateTriggers->GetTrigger<GHActorTrigger_TakeDamage>()->RemoveListener(&log);
}

// The per-frame update: heroes are actors whose trigger shapes carry "player_team", found by the tag as
// the loaded tags would be; the mob finds its paths at once through its navigation component.
class MobUpdateTest : public MobTest
{
protected:
    struct tTags
    {
        MXProjectData_ContactTag* m_pPlayerTeam = new MXProjectData_ContactTag;
        MXProjectData_ContactTag* m_pMob = new MXProjectData_ContactTag;
    };
    static tTags& Tags()
    {
        static tTags* s_pTags = new tTags;
        return *s_pTags;
    }
    tGHNamedTag m_PlayerTeamName{Tags().m_pPlayerTeam, "player_team"};
    tGHNamedTag m_MobName{Tags().m_pMob, "mob"};

    MobUpdateTest()
    {
        GHResolveNavTags();
        m_Weapon.m_fPerceptionRange = 1000.0f;
        m_Weapon.m_bRequiresLineOfSight = true;
        AddGround(-1500.0f, 1500.0f);
        m_pSpace = BuildSpace({0.0f, 0.0f, 60.0f});
    }

    GHActorCode_GenericMob& NewWalker(const MXVector3& position, bool forceWeight = false)
    {
        GHActorCode_GenericMob& mob = NewMob(position, false, forceWeight);
        auto* navigation = new GHActorComponent_Navigation;
        navigation->m_pPositionComponent = mob.m_pPosition;
        mob.GetActorEntry()->AddComponent(navigation);
        navigation->Init(nullptr, nullptr, nullptr, nullptr);
        return mob;
    }
    MXActorEntry* NewHero(const MXVector3& position)
    {
        tNavTestWorld::tActor& hero = m_pWorld->NewActor(position, Tags().m_pPlayerTeam, 40.0f);
        Settle();
        return hero.m_pEntry.get();
    }

    GHActorComponent_NavSpace* m_pSpace = nullptr;
};

TEST_F(MobUpdateTest, AMobThatSeesAHeroInRangeAlarmsTargetsItAndTakesItsPathOnce)
{
    GHActorCode_GenericMob& mob = NewWalker({-400.0f, 0.0f, 0.0f});
    mob.Update(0.1f);
    EXPECT_FALSE(mob.m_bAlarmed) << "nobody to see";
    EXPECT_EQ(mob.m_pTarget, nullptr);

    MXActorEntry* far = NewHero({700.0f, 0.0f, 100.0f}); // 1100 away: out of perception
    mob.Update(0.1f);
    EXPECT_FALSE(mob.m_bAlarmed);
    EXPECT_FALSE(mob.m_bHasTarget);

    MXActorEntry* hero = NewHero({300.0f, 0.0f, 100.0f});
    mob.Update(0.1f);
    EXPECT_TRUE(mob.m_bAlarmed);
    EXPECT_TRUE(mob.m_bHasTarget);
    EXPECT_EQ(mob.m_pTarget, hero);
    EXPECT_EQ(mob.m_vTargetPoint, MXVector3(300.0f, 0.0f, 100.0f)) << "the centre of the hero's shape";
    EXPECT_FLOAT_EQ(mob.m_fStickinessTimer, mob.m_fTargetStickiness);
    // Noticing the hero asked for one path, found at once without the batching world code.
    EXPECT_FALSE(mob.m_bRepathRequested);
    EXPECT_FALSE(mob.m_bPathRequestPending);
    EXPECT_FALSE(mob.m_bNoDirectPath);
    EXPECT_FLOAT_EQ(mob.m_fArrivalRadius, 5.0f);
    EXPECT_EQ(mob.GetActorEntry()->GetComponent<GHActorComponent_Navigation>()->GetCurrentSpace(), m_pSpace);
    mob.m_fArrivalRadius = -1.0f;
    mob.Update(0.1f);
    EXPECT_FLOAT_EQ(mob.m_fArrivalRadius, -1.0f) << "no second request while alarmed";

    // A wall between them hides the hero: an alarmed mob keeps its alarm but loses the target.
    AddWall(-100.0f, -60.0f);
    Settle();
    mob.Update(0.1f);
    EXPECT_TRUE(mob.m_bAlarmed);
    EXPECT_FALSE(mob.m_bHasTarget);
    EXPECT_EQ(mob.m_pTarget, nullptr);
    (void)far;
}

// A push drops the path request that is out: the world code must not keep a result nobody will take,
// whether the push comes while the request waits for its batch, runs in it, or lies filed.
TEST_F(MobUpdateTest, APushWhileAPathRequestIsOutLeavesNoStoredResultBehind)
{
    GHWorldCode_NavigationRequests requests;
    struct tRegistered
    {
        tNavTestWorld& m_World;
        GHWorldCode_NavigationRequests* m_pCode;
        ~tRegistered() { std::erase(m_World.m_apWorldCodes, m_pCode); }
    } registered{*m_pWorld, &requests};
    m_pWorld->m_apWorldCodes.push_back(&requests);
    auto worldUpdate = [&](GHActorCode_GenericMob& mob)
    {
        requests.PreUpdate(0.1f);
        mob.Update(0.1f);
        requests.Update_PostActorComponents(0.1f);
    };
    auto push = [](GHActorCode_GenericMob& mob)
    {
        GHActorTrigger_TakeDamage_Payload hit;
        hit.m_eForceClass = static_cast<eGHForceClass>(2);
        hit.m_fForceValue = 400.0f;
        hit.m_vForceVec = MXVector3(1.0f, 0.0f, 0.0f);
        mob.GetDamageReactionState(&hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
        ASSERT_TRUE(mob.m_bRepathRequested);
        EXPECT_FALSE(mob.m_bPathRequestPending);
    };

    GHActorCode_GenericMob& mob = NewWalker({-400.0f, 0.0f, 0.0f}, true);
    NewHero({300.0f, 0.0f, 100.0f});
    for (int round = 0; round < 5; ++round)
    {
        const auto label = testing::Message() << "round " << round;
        // Queued this frame, then pushed before its batch starts.
        requests.PreUpdate(0.1f);
        mob.Update(0.1f);
        ASSERT_TRUE(mob.m_bPathRequestPending) << label;
        push(mob);
        requests.Update_PostActorComponents(0.1f);
        // Queued again on the next update, pushed while its batch is out.
        worldUpdate(mob);
        ASSERT_TRUE(mob.m_bPathRequestPending) << label;
        push(mob);
        // Queued, batched and filed, pushed before the mob takes it.
        worldUpdate(mob);
        ASSERT_TRUE(mob.m_bPathRequestPending) << label;
        requests.PreUpdate(0.1f);
        push(mob);
        requests.Update_PostActorComponents(0.1f);
        requests.PreUpdate(0.1f);
        EXPECT_EQ(requests.GetStoredResultCount(), 0u) << label;
        EXPECT_EQ(requests.GetPendingCount(), 0u) << label;
        requests.Update_PostActorComponents(0.1f);
    }

    // Untouched, the request's result is filed and taken as before.
    worldUpdate(mob);
    ASSERT_TRUE(mob.m_bPathRequestPending);
    worldUpdate(mob);
    EXPECT_FALSE(mob.m_bPathRequestPending);
    EXPECT_EQ(requests.GetStoredResultCount(), 0u);
}

// Attacks, facing and paths read the target point: a nearer hero behind a wall, later in the candidate list
// than the one the mob sees, must not move it off the seen one.
TEST_F(MobUpdateTest, AHiddenNearerHeroNeverMovesThePointOfTheTargetTheMobSees)
{
    GHActorCode_GenericMob& mob = NewWalker({0.0f, 0.0f, 0.0f});
    MXActorEntry* seen = NewHero({500.0f, 0.0f, 100.0f});
    NewHero({-300.0f, 0.0f, 100.0f});
    AddWall(-150.0f, -110.0f);
    Settle();
    mob.Update(0.1f);
    EXPECT_TRUE(mob.m_bAlarmed);
    EXPECT_EQ(mob.m_pTarget, seen);
    EXPECT_EQ(mob.m_vTargetPoint, MXVector3(500.0f, 0.0f, 100.0f));

    // With nobody in sight the alarmed mob looks where the hidden hero is.
    seen->GetComponent<MXActorComponent_Object3D>()->m_vPosition.x = 5000.0f;
    mob.Update(0.1f);
    EXPECT_TRUE(mob.m_bAlarmed);
    EXPECT_EQ(mob.m_pTarget, nullptr);
    EXPECT_EQ(mob.m_vTargetPoint, MXVector3(-300.0f, 0.0f, 100.0f));
}

TEST_F(MobUpdateTest, AStickyTargetInTheFiringBandBeatsANearerHeroUntilTheStickinessEnds)
{
    GHProjectData_ShotPattern pattern;
    GHActorComponent_ProjectileShooter shooter;
    m_Weapon.m_pShotPattern = &pattern;
    m_Weapon.m_fMinFiringRange = 400.0f;
    m_Weapon.m_fMaxFiringRange = 900.0f;
    GHActorCode_GenericMob& mob = NewWalker({0.0f, 0.0f, 0.0f});
    mob.m_pProjectileShooter = &shooter;
    MXActorEntry* near = NewHero({-300.0f, 0.0f, 100.0f});
    MXActorEntry* banded = NewHero({600.0f, 0.0f, 100.0f});
    mob.Update(0.1f);
    EXPECT_EQ(mob.m_pTarget, near) << "the nearer wins without stickiness";

    mob.SetTarget(banded);
    mob.m_fStickinessTimer = 0.35f;
    for (int frame = 0; frame < 3; ++frame)
    {
        mob.Update(0.1f);
        EXPECT_EQ(mob.m_pTarget, banded) << frame;
    }
    mob.Update(0.1f);
    EXPECT_EQ(mob.m_pTarget, near) << "stickiness ran out";

    // Out of the band (too close to fire), stickiness alone keeps nothing.
    m_Weapon.m_fMinFiringRange = 700.0f;
    mob.SetTarget(banded);
    mob.m_fStickinessTimer = 5.0f;
    mob.Update(0.1f);
    EXPECT_EQ(mob.m_pTarget, near);
    mob.m_pProjectileShooter = nullptr;
}

TEST_F(MobUpdateTest, AMobFarOutsideTheLevelDiesWithAWarningOnce)
{
    m_pWorld->SetWorldBounds(MXAABB({-1000.0f, -1000.0f, -1000.0f}, {1000.0f, 1000.0f, 1000.0f}));
    const struct
    {
        MXVector3 m_vPosition;
        bool m_bDies;
    } kCases[] = {{{1799.0f, 0.0f, 0.0f}, false},  {{1801.0f, 0.0f, 0.0f}, true},
                  {{0.0f, -1801.0f, 0.0f}, true},  {{0.0f, 0.0f, -1801.0f}, true},
                  {{0.0f, 0.0f, -1799.0f}, false}, {{-1801.0f, 1801.0f, 0.0f}, true}};
    for (const auto& entry : kCases)
    {
        MXTestLogInterface log;
        m_Body.m_strName = "lost_mob";
        GHActorCode_GenericMob& mob = NewMob(entry.m_vPosition);
        mob.Update(0.1f);
        EXPECT_EQ(mob.m_fCurrentHealth <= 0.0f, entry.m_bDies)
            << entry.m_vPosition.x << " " << entry.m_vPosition.z;
        EXPECT_EQ(log.Count("NPC lost_mob fell through floor at"), entry.m_bDies ? 1 : 0);
    }
}

// A rail is the root position of the rail clip's key frames, ridden forth and back over the clip's length.
TEST_F(MobUpdateTest, ARailMobSamplesItsClipForthAndBackAndAClipWithoutLengthHoldsItsFirstKey)
{
    // The clip does not own its loaded payload.
    auto payload = std::make_unique<MXProjectData_Core_Raw_AnimationClip_Payload>();
    MXProjectData_Core_Raw_AnimationClip clip;
    clip.m_pPayloadData = payload.get();
    for (const MXVector4& point : {MXVector4(0.0f, 0.0f, 0.0f, 0.0f), MXVector4(100.0f, 0.0f, 0.0f, 0.0f),
                                   MXVector4(200.0f, 0.0f, 100.0f, 0.0f)})
    {
        auto* key = new MXProjectData_Core_Raw_AnimationClip_Keyframe;
        key->m_aLocalPositionTrack.push_back(point);
        clip.m_pPayloadData->m_aKeysFrame.push_back(key);
    }
    clip.m_fAnimLength = 2.0f;
    GHActorCode_GenericMob& mob = NewMob();
    mob.m_pRailClip = &clip;
    const struct
    {
        float m_fTime;
        bool m_bReversed;
        MXVector3 m_vPoint;
    } kCases[] = {{0.0f, false, {0.0f, 0.0f, 0.0f}},     {0.5f, false, {50.0f, 0.0f, 0.0f}},
                  {1.5f, false, {150.0f, 0.0f, 50.0f}},  {2.0f, false, {200.0f, 0.0f, 100.0f}},
                  {9.0f, false, {200.0f, 0.0f, 100.0f}}, {0.5f, true, {150.0f, 0.0f, 50.0f}}};
    for (const auto& entry : kCases)
    {
        mob.m_bRailReversed = entry.m_bReversed;
        MXVector3 point;
        ASSERT_TRUE(mob.GetRailPoint(entry.m_fTime, point)) << entry.m_fTime;
        EXPECT_NEAR((point - entry.m_vPoint).Length(), 0.0f, 1e-3f)
            << entry.m_fTime << " " << entry.m_bReversed;
    }

    // The rail time wraps at the clip's end and turns the ride round (a closed rail goes on the same way).
    // The update gets that far only with someone to target, near or not.
    NewHero({3000.0f, 0.0f, 100.0f});
    m_Body.m_eMovementType = MOBMOVEMENT_RAIL;
    mob.m_bRailReversed = false;
    mob.m_fRailTime = 0.0f;
    mob.Update(1.5f);
    EXPECT_FLOAT_EQ(mob.m_fRailTime, 1.5f);
    mob.Update(1.0f);
    EXPECT_FLOAT_EQ(mob.m_fRailTime, 0.5f);
    EXPECT_TRUE(mob.m_bRailReversed);
    mob.m_bIsRailClosed = true;
    mob.Update(2.0f);
    EXPECT_TRUE(mob.m_bRailReversed);

    // Without length the first key holds and the ride never turns (dividing by it put the mob nowhere and
    // turned it every frame).
    clip.m_fAnimLength = 0.0f;
    mob.m_bIsRailClosed = false;
    mob.m_fRailTime = 0.0f;
    for (int frame = 0; frame < 3; ++frame)
    {
        mob.Update(0.1f);
        EXPECT_TRUE(mob.m_bRailReversed) << frame;
        MXVector3 point(1.0f, 2.0f, 3.0f);
        ASSERT_TRUE(mob.GetRailPoint(mob.m_fRailTime, point));
        EXPECT_EQ(point, MXVector3(0.0f, 0.0f, 0.0f));
    }
    m_Body.m_eMovementType = MOBMOVEMENT_GROUND_BASIC;
}

// A rail mob is set down on its rail: the clip's point at the rail time moves it from where it was placed
// and is the goal its first rail step measures from, so that step rides along the rail (it ran from the
// world's origin, a jump of the whole placement in one frame).
TEST_F(MobUpdateTest, ARailMobIsSetDownOnItsRailAndItsFirstStepRidesAlongIt)
{
    auto payload = std::make_unique<MXProjectData_Core_Raw_AnimationClip_Payload>();
    MXProjectData_Core_Raw_AnimationClip clip;
    clip.m_pPayloadData = payload.get();
    for (const MXVector4& point : {MXVector4(40.0f, 0.0f, 0.0f, 0.0f), MXVector4(40.0f, 0.0f, 200.0f, 0.0f)})
    {
        auto* key = new MXProjectData_Core_Raw_AnimationClip_Keyframe;
        key->m_aLocalPositionTrack.push_back(point);
        clip.m_pPayloadData->m_aKeysFrame.push_back(key);
    }
    clip.m_fAnimLength = 2.0f;
    m_Body.m_eMovementType = MOBMOVEMENT_RAIL;
    m_pRailClip = &clip;
    GHActorCode_GenericMob& mob = NewMob({500.0f, 0.0f, 100.0f});
    EXPECT_EQ(mob.m_pPosition->m_vPosition, MXVector3(540.0f, 0.0f, 100.0f));
    EXPECT_EQ(mob.GetActorEntry()->m_vPosition, MXVector3(540.0f, 0.0f, 100.0f));
    EXPECT_EQ(mob.m_vMoveGoal, MXVector3(40.0f, 0.0f, 0.0f));

    // Half a second up a rail that climbs 200 in two seconds: 100 a second, nothing along x.
    NewHero({3000.0f, 0.0f, 100.0f});
    mob.Update(0.5f);
    EXPECT_NEAR(mob.m_vRailVelocity.x, 0.0f, 1e-3f);
    EXPECT_NEAR(mob.m_vRailVelocity.z, 100.0f, 1e-3f);

    // A clip that is not loaded yet leaves the mob where it was placed, its rail starting there.
    clip.m_pPayloadData = nullptr;
    GHActorCode_GenericMob& waiting = NewMob({-500.0f, 0.0f, 100.0f});
    EXPECT_EQ(waiting.m_pPosition->m_vPosition, MXVector3(-500.0f, 0.0f, 100.0f));
    EXPECT_EQ(waiting.m_vMoveGoal, MXVector3());
    clip.m_pPayloadData = payload.get();
    m_pRailClip = nullptr;
    m_Body.m_eMovementType = MOBMOVEMENT_GROUND_BASIC;
}

// A spiral mob circles its target in the x-z plane, closing on the inner edge of its firing band, never
// nearer than 25.
TEST_F(MobUpdateTest, ASpiralMobCirclesItsTargetAndKeepsARadiusOfAtLeast25)
{
    m_Body.m_eMovementType = MOBMOVEMENT_SPIRAL;
    m_Weapon.m_fMaxFiringRange = 500.0f; // the band is 300 (the body's offset) to 500
    const float kQuarterPerSecond = 90.0f * 300.0f * 2.0f * 3.14159265f / 360.0f;
    m_Body.m_fMoveSpeed_Alarmed = kQuarterPerSecond;
    m_Body.m_fMoveSpeed_Idle = kQuarterPerSecond;
    GHActorCode_GenericMob& mob = NewMob({300.0f, 0.0f, 100.0f});
    mob.GetActorEntry()->m_bNoUpdateRegion = true; // hand-built actors belong to no world's regions
    mob.m_fSpeedScale = 1.0f;
    mob.m_bClockwise = false;
    MXActorEntry* hero = NewHero({0.0f, 0.0f, 100.0f});
    mob.Update(1.0f);
    EXPECT_EQ(mob.m_pTarget, hero);
    EXPECT_TRUE(mob.m_bHasTarget) << "inside its band";
    EXPECT_FLOAT_EQ(mob.m_fSpiralRadius, 300.0f);
    const MXVector3 quarter = mob.m_pPosition->m_vPosition;
    EXPECT_NEAR(quarter.x, 0.0f, 0.5f);
    EXPECT_NEAR(quarter.z, 400.0f, 0.5f) << "a quarter round anticlockwise in x-z";
    EXPECT_FLOAT_EQ(quarter.y, 0.0f);
    EXPECT_EQ(mob.GetActorEntry()->m_vPosition, quarter);

    m_Weapon.m_fMinFiringRange = -1000.0f; // an inner edge below 0
    m_Body.m_fClosingSpeed = 10000.0f;
    mob.Update(0.1f);
    EXPECT_FLOAT_EQ(mob.m_fSpiralRadius, 25.0f);
    EXPECT_NEAR(GHDistanceXZForTest(mob.m_pPosition->m_vPosition, {0.0f, 0.0f, 100.0f}), 25.0f, 0.01f);
    m_Body.m_eMovementType = MOBMOVEMENT_GROUND_BASIC;
}

// A circling spiral mob leaves a trail that its segments follow: the first at the head, each of the others
// its separation further back along the circle the head has drawn.
TEST_F(MobUpdateTest, ASpiralMobsSegmentsFollowTheCircleItsHeadDraws)
{
    // Segments as the sample's: their own code leaves the chain when they go.
    m_pWorld->m_Build = [](MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*,
                           tNavTestWorld::tActor& actor)
    {
        actor.m_pEntry->m_bNoUpdateRegion = true;
        actor.m_pEntry->AddActorCode(new GHActorCode_ExtraBody);
    };
    m_Body.m_eMovementType = MOBMOVEMENT_SPIRAL;
    m_Body.m_ulNumHealthStages = 4;
    m_Body.m_fMoveSpeed_Alarmed = m_Body.m_fMoveSpeed_Idle = 600.0f;
    m_Weapon.m_fMaxFiringRange = 300.0f; // the band is 300 (the body's offset) to 300
    GHActorCode_GenericMob& mob = NewMob({300.0f, 0.0f, 100.0f}, true);
    mob.GetActorEntry()->m_bNoUpdateRegion = true;
    mob.m_fSpeedScale = 1.0f;
    NewHero({0.0f, 0.0f, 100.0f});
    auto* body = mob.GetActorEntry()->GetComponent<GHActorComponent_ExtendedBody>();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->GetSegments().size(), 4u);
    for (int frame = 0; frame < 60; ++frame) // 600 along the circle, more than the body is long
    {
        mob.Update(1.0f / 60.0f);
        body->Update(1.0f / 60.0f);
    }
    const MXVector3 centre(0.0f, 0.0f, 100.0f);
    ASSERT_EQ(body->GetTrail().back(), mob.m_pPosition->m_vPosition) << "the head's newest place";
    // Consecutive segments stand one chord of an arc of 150 apart on the circle of radius 300.
    const float chord = 2.0f * 300.0f * std::sin(150.0f / 600.0f);
    MXVector3 previous = mob.m_pPosition->m_vPosition;
    for (size_t k = 0; k < 4; ++k)
    {
        const MXVector3 at = body->GetSegments()[k]->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
        EXPECT_NEAR(GHDistanceXZForTest(at, centre), 300.0f, 0.5f) << k;
        EXPECT_NEAR((at - previous).Length(), k == 0 ? 0.0f : chord, 0.5f) << k;
        previous = at;
    }
    m_pWorld->m_Build = nullptr;
    m_Body.m_eMovementType = MOBMOVEMENT_GROUND_BASIC;
}
