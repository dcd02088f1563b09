// The hero's health on a hero the session spawned: changes clamped and counted, hits and the ghost time
// that blocks the next, the cases in which a hit is ignored, the knock-back, regeneration, death and the
// revival that healing past the threshold starts.
#include "GHHeroTestWorld.h"
#include "actortrigger/GHActorTriggers.h"
#include "playerdata/GHPlayerDataTypes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// Drives one hero in slot 0 through damage, healing and respawns, and compares its health, timers
// and flags with exact numbers. The set-up pins the revival and regeneration values before the
// hero is spawned. Hit and Heal build a payload and send it through Fire to a trigger on the
// hero's actor, so the hero's own reaction runs, while other tests call ChangeHealth or the Update
// methods directly to control the time that passes. Results are read from the hero, from the
// session's status for slot 0 and from the run data, which have to agree after a change. The hero
// keeps its state between the cases of a loop, so the loops reset what the case before left
// behind.
class HeroHealth : public HeroSpawn
{
public:
    void SetUp() override
    {
        // The base set-up comes first, then the config, then the spawn, so that whatever the hero
        // reads from the config as it is made already has the values below.
        HeroSpawn::SetUp();
        m_pConfig->m_pPlayer->m_fRevivalHealthThreshold = 25.0f;
        m_pConfig->m_pPlayer->m_fRevivalHealthCost = 10.0f;
        m_pConfig->m_pPlayer->m_fHealthRegenDelay = 0.5f;
        m_pConfig->m_pPlayer->m_fHealthRegenPercPerSec = 2.0f;
        GHPlayerData* data = m_pSession->GetPlayerData();
        ASSERT_NE(data, nullptr);
        // The slot may hold no run yet, and the tests read and write m_ppRunData[0] without a
        // check of their own.
        if (!data->m_ppRunData[0])
            data->m_ppRunData[0] = new GHPlayerRunData;
        m_pHero = Spawn(0, MXVector3(0.0f, 0.0f, 0.0f));
        ASSERT_NE(m_pHero, nullptr);
        // The expected numbers below are worked out from a maximum of 80. If this value changes,
        // this check fails first and not a dozen sums later.
        ASSERT_EQ(m_pHero->GetMaxHealth(), 80.0f);
    }
    // A hit through the hero's own damage trigger, as projectiles and mobs deliver it.
    void Hit(float amount, uint32_t elements = 0, const MXVector3& force = MXVector3(0.0f, 0.0f, 0.0f))
    {
        // The payload lives on the stack and is handed over by address. That is enough because the
        // callers read the outcome right after the call, so the reaction has to be finished when
        // Fire returns.
        GHActorTrigger_TakeDamage_Payload damage;
        damage.m_fAmount = amount;
        damage.m_uiElementMask = elements;
        damage.m_vForceVec = force;
        Fire<GHActorTrigger_TakeDamage>(damage);
    }
    void Heal(float amount)
    {
        GHActorTrigger_GetHealed_Payload heal;
        heal.m_fAmount = amount;
        Fire<GHActorTrigger_GetHealed>(heal);
    }
    // Trigger is named by the caller and Payload is deduced from the argument. The reflected type
    // travels with the untyped pointer, so the two must match for the receiver to read the payload
    // correctly.
    template <typename Trigger, typename Payload> void Fire(Payload& payload)
    {
        auto* triggers = m_pHero->GetActorEntry()->GetComponent<MXActorComponent_Trigger>();
        // A fatal assertion needs a void function and leaves just this helper: the test that
        // called it goes on, with the failure recorded.
        ASSERT_NE(triggers, nullptr);
        triggers->GetTrigger<Trigger>()->Fire(&payload, Payload::GetReflectedDataType());
    }
    const GHGameSession_Datagram_P2S_PlayerHealthChanged& Status() const
    {
        return m_pSession->GetCoopSession().GetPlayerStatus(0);
    }

    GHActorCode_Hero* m_pHero = nullptr;
};
} // namespace

TEST_F(HeroHealth, ChangesAreClampedBelowOneToNothingAndAboveToTheMaximum)
{
    const struct
    {
        float m_fStart;
        float m_fDelta;
        float m_fHealth;
        bool m_bDead;
    } cases[] = {
        {1.2f, -0.4f, 0.0f, true},   // below 1 is nothing: dead
        {50.0f, -49.5f, 0.0f, true}, // 0.5 left is below 1 too
        {50.0f, -10.0f, 40.0f, false}, {50.0f, 100.0f, 80.0f, false},
        {50.0f, 0.0f, 50.0f, false}, // nothing at all
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_fStart << " by " << c.m_fDelta);
        // The first two cases kill the hero, so the flag is cleared for the next one. Health is
        // then written directly, to start from an exact value.
        m_pHero->m_bIsDead = 0;
        m_pHero->m_fHealth = c.m_fStart;
        // The clamp looks at the result and not at the change: 50 - 49.5 leaves 0.5, which is
        // under 1 and becomes 0 and dead, while 50 + 100 = 150 is cut to 80.
        m_pHero->ChangeHealth(c.m_fDelta);
        EXPECT_FLOAT_EQ(m_pHero->m_fHealth, c.m_fHealth);
        EXPECT_EQ(m_pHero->IsDead(), c.m_bDead);
        // For a change of 0 the status is left out: it may still hold the 80 of the case before,
        // while the hero stands at 50.
        if (c.m_fDelta != 0.0f)
        {
            EXPECT_FLOAT_EQ(Status().m_fHealth, c.m_fHealth) << "the status goes out";
            EXPECT_EQ(Status().m_bIsDead, c.m_bDead);
            EXPECT_FLOAT_EQ(m_pSession->GetPlayerData()->m_ppRunData[0]->m_fHealth, c.m_fHealth);
        }
    }
}

TEST_F(HeroHealth, TheArmourLevelCountsFifthsOfTheMaximumStillAboveNothing)
{
    const struct
    {
        float m_fHealth;
        int32_t m_iLevel;
    } cases[] = {{0.0f, 0}, {1.0f, 1}, {20.0f, 1}, {20.5f, 2}, {60.0f, 3}, {99.0f, 5}, {100.0f, 5}};
    // A part of a fifth counts as a whole one. With a maximum of 100 a fifth is 20, so 20 gives
    // level 1 and 20.5 already gives level 2.
    for (const auto& c : cases)
        EXPECT_EQ(GHActorCode_Hero::ComputeArmorLevel(c.m_fHealth, 100.0f), c.m_iLevel) << c.m_fHealth;
    EXPECT_EQ(GHActorCode_Hero::ComputeArmorLevel(50.0f, 0.0f), 0) << "no maximum, no armour";

    // A fifth of 80 is 16, and 30 / 16 = 1.875 rounds up to 2. This also shows that a health
    // change refreshes the stored level.
    m_pHero->ChangeHealth(-50.0f);
    EXPECT_EQ(m_pHero->m_iArmorLevel, 2) << "30 of 80";
}

TEST_F(HeroHealth, AHitStartsTheGhostTimeThatBlocksTheNextUntilItRunsOut)
{
    Hit(10.0f);
    EXPECT_FLOAT_EQ(m_pHero->m_fHealth, 70.0f);
    EXPECT_FLOAT_EQ(m_pHero->m_fGhostTimer, m_pHero->m_fOnHitGhostDuration);
    EXPECT_FLOAT_EQ(m_pSession->GetPlayerData()->m_pUnlockables->GetCurrentMissionStat().m_fDamageReceived,
                    10.0f);
    Hit(10.0f);
    EXPECT_FLOAT_EQ(m_pHero->m_fHealth, 70.0f) << "blocked by the ghost time";

    // 0.1 seconds are left here, and any rest still blocks. The next step of 0.2 overshoots, and
    // the timer stops at exactly 0 instead of going to -0.1.
    m_pHero->UpdateGhost(m_pHero->m_fOnHitGhostDuration - 0.1f);
    Hit(10.0f);
    EXPECT_FLOAT_EQ(m_pHero->m_fHealth, 70.0f);
    m_pHero->UpdateGhost(0.2f);
    EXPECT_EQ(m_pHero->m_fGhostTimer, 0.0f);
    Hit(10.0f);
    EXPECT_FLOAT_EQ(m_pHero->m_fHealth, 60.0f);
}

TEST_F(HeroHealth, HitsAreIgnoredWhileInvulnerableFrozenEnteringOrDead)
{
    const struct
    {
        const char* m_szCase;
        // One function both sets and clears the state. The lambdas capture nothing, which is what
        // lets them convert to a plain function pointer.
        void (*m_pfnSet)(GHActorCode_Hero&, bool);
    } cases[] = {
        {"debug invulnerable", [](GHActorCode_Hero& h, bool on) { h.m_bDebugHeroInvuln = on; }},
        {"level entry", [](GHActorCode_Hero& h, bool on) { h.m_bLevelEntry = on; }},
        {"hit freeze", [](GHActorCode_Hero& h, bool on) { h.m_fHitFreezeTimer = on ? 0.2f : -1.0f; }},
        {"pulled", [](GHActorCode_Hero& h, bool on) { h.m_bPulled = on; }},
        {"dead", [](GHActorCode_Hero& h, bool on) { h.m_bIsDead = on ? 1 : 0; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szCase);
        c.m_pfnSet(*m_pHero, true);
        Hit(10.0f);
        EXPECT_FLOAT_EQ(m_pHero->m_fHealth, 80.0f);
        EXPECT_LE(m_pHero->m_fGhostTimer, 0.0f) << "no ghost time either";
        // Without this the state would stay on and block the hits of the later cases, which would
        // then pass without testing their own state.
        c.m_pfnSet(*m_pHero, false);
    }
    GHActorTrigger_SetInvulnerable_Payload invulnerable;
    invulnerable.m_bActive = true;
    Fire<GHActorTrigger_SetInvulnerable>(invulnerable);
    Hit(10.0f);
    EXPECT_FLOAT_EQ(m_pHero->m_fHealth, 80.0f) << "invulnerable by trigger";
    invulnerable.m_bActive = false;
    Fire<GHActorTrigger_SetInvulnerable>(invulnerable);
    // The same hit lands once nothing blocks it, which shows that the ignored ones failed because
    // of the states and not because the trigger did not reach the hero.
    Hit(10.0f);
    EXPECT_FLOAT_EQ(m_pHero->m_fHealth, 70.0f);
}

TEST_F(HeroHealth, AHitKnocksTheHeroAlongItsForceAndUpEvenAtNoDamageWithTheGhostlyBit)
{
    const GHProjectData_ConfigPlayer& config = *m_pConfig->m_pPlayer;
    MXActorComponent_Motion* motion = m_pHero->m_pMotionComponent;
    ASSERT_NE(motion, nullptr);
    // On the ground with no jumps left, so that the jump given back and the loss of ground contact
    // below show up as changes.
    motion->m_bOnGround = true;
    m_pHero->SetJumpsLeft(0);
    // The force gives the direction and the config the strength: a force of -3 along x ends as
    // minus m_fOnHitDirectionForce, not as three times that.
    Hit(0.0f, 0x8u, MXVector3(-3.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(m_pHero->m_fHealth, 80.0f);
    EXPECT_FLOAT_EQ(m_pHero->m_fGhostTimer, m_pHero->m_fOnHitGhostDuration);
    EXPECT_EQ(m_pHero->GetJumpsLeft(), 1);
    EXPECT_FLOAT_EQ(motion->m_vVelocity.x, -config.m_fOnHitDirectionForce);
    EXPECT_FLOAT_EQ(motion->m_vVelocity.z, config.m_fOnHitUpForce);
    EXPECT_FALSE(motion->m_bOnGround);

    // Without damage or the bit there is no ghost time and no push.
    m_pHero->m_fGhostTimer = 0.0f;
    // The push of the first hit is wiped, so a velocity found afterwards could come only from the
    // second one.
    motion->m_vVelocity = MXVector3(0.0f, 0.0f, 0.0f);
    Hit(0.0f, 0x4u, MXVector3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_pHero->m_fGhostTimer, 0.0f);
    EXPECT_EQ(motion->m_vVelocity.x, 0.0f);
}

TEST_F(HeroHealth, GoopSlowsUntilItsTimerRunsOut)
{
    Hit(1.0f, 0x2u);
    const float goop = m_pConfig->m_pElement->m_fGoopSlowDurationPC;
    EXPECT_FLOAT_EQ(m_pHero->m_fGoopSlowTimer, goop);
    m_pHero->UpdateSlowTimers(goop - 0.5f);
    EXPECT_FLOAT_EQ(m_pHero->m_fGoopSlowTimer, 0.5f);
    // Half a second is left and a whole one passes: the timer ends at 0, not at -0.5.
    m_pHero->UpdateSlowTimers(1.0f);
    EXPECT_EQ(m_pHero->m_fGoopSlowTimer, 0.0f);
}

TEST_F(HeroHealth, RegenerationWaitsForItsDelayAfterEveryChange)
{
    m_pHero->ChangeHealth(-40.0f);
    EXPECT_FLOAT_EQ(m_pHero->m_fHealthRegenDelay, 0.5f);
    m_pHero->UpdateHealthRegeneration(0.4f);
    EXPECT_FLOAT_EQ(m_pHero->m_fHealth, 40.0f) << "still waiting";
    // 0.1 seconds of the wait were left. The other 0.1 of this step is not spent on healing, so
    // the first gain comes with the next update: 80 * 0.02 * 1 = 1.6, giving 41.6.
    m_pHero->UpdateHealthRegeneration(0.2f);
    EXPECT_FLOAT_EQ(m_pHero->m_fHealth, 40.0f) << "the wait is over only now";
    m_pHero->UpdateHealthRegeneration(1.0f);
    EXPECT_FLOAT_EQ(m_pHero->m_fHealth, 40.0f + 80.0f * 0.02f) << "2% of the maximum a second";
    EXPECT_FLOAT_EQ(m_pHero->m_fHealthRegenDelay, 0.5f) << "the step restarted the wait";

    m_pHero->ChangeHealth(-100.0f);
    ASSERT_TRUE(m_pHero->IsDead());
    // Two updates are needed: the first would use up the wait that the deadly change may have
    // restarted, and the second would then heal if death did not prevent it.
    m_pHero->UpdateHealthRegeneration(1.0f);
    m_pHero->UpdateHealthRegeneration(1.0f);
    EXPECT_EQ(m_pHero->m_fHealth, 0.0f) << "the dead do not regenerate";
}

TEST_F(HeroHealth, HealingADeadHeroToTheThresholdRevivesItAtThresholdMinusCost)
{
    Hit(80.0f);
    ASSERT_TRUE(m_pHero->IsDead());
    EXPECT_TRUE(Status().m_bIsDead);
    // The deadly hit started the ghost time. It is cleared so that death alone can be the reason
    // the next hit is ignored.
    m_pHero->m_fGhostTimer = 0.0f;
    Hit(10.0f);
    EXPECT_EQ(m_pHero->m_fHealth, 0.0f) << "the dead take no hits";

    Heal(24.0f);
    EXPECT_FLOAT_EQ(m_pHero->m_fHealth, 24.0f);
    EXPECT_TRUE(m_pHero->IsDead()) << "short of the threshold";
    EXPECT_FALSE(m_pHero->IsRevivalPending());
    // 24 + 1 reaches the threshold of 25, and the cost of 10 is taken at once, leaving 15. The
    // dead flag stays until OnRevived, so pending and dead hold together in between.
    Heal(1.0f);
    EXPECT_FLOAT_EQ(m_pHero->m_fHealth, 15.0f) << "25 reached, 10 paid";
    EXPECT_TRUE(m_pHero->IsRevivalPending());
    EXPECT_TRUE(m_pHero->IsDead()) << "until it stands up";

    m_pHero->OnRevived();
    EXPECT_FALSE(m_pHero->IsDead());
    EXPECT_FALSE(Status().m_bIsDead);
    Hit(5.0f);
    EXPECT_FLOAT_EQ(m_pHero->m_fHealth, 10.0f) << "hit again once standing";
}

TEST_F(HeroHealth, ADeadHeroListensOnlyToTheFewTriggersItNeedsUntilItListensAgain)
{
    auto* triggers = m_pHero->GetActorEntry()->GetComponent<MXActorComponent_Trigger>();
    // Counts the entries instead of looking for one, so a handler registered twice shows as 2. The
    // cast gives the base pointer that the list is compared by.
    const auto listens = [this](MXActorTrigger* trigger)
    {
        const auto& listeners = trigger->GetListeners();
        return std::count(listeners.begin(), listeners.end(), static_cast<MXActorReactionHandler*>(m_pHero));
    };
    // The full set has to go first: the shorter list is added to what is there, and the hero would
    // otherwise still hear TakeDamage.
    m_pHero->StopListeningToTriggers();
    m_pHero->ListenToTriggersWhileDead();
    EXPECT_EQ(listens(triggers->GetTrigger<GHActorTrigger_TakeDamage>()), 0);
    EXPECT_EQ(listens(triggers->GetTrigger<GHActorTrigger_GetHealed>()), 1);
    EXPECT_EQ(listens(triggers->GetTrigger<GHActorTrigger_StartVictory>()), 1);
    EXPECT_EQ(listens(triggers->GetTrigger<GHActorTrigger_CustomCamera>()), 1);
    EXPECT_EQ(listens(triggers->GetTrigger<GHActorTrigger_GainSalvage>()), 1);
    // Called on top of the shorter list without a stop in between, so GetHealed is asked for a
    // second time and must still be listed once.
    m_pHero->ListenToTriggers();
    EXPECT_EQ(listens(triggers->GetTrigger<GHActorTrigger_TakeDamage>()), 1);
    EXPECT_EQ(listens(triggers->GetTrigger<GHActorTrigger_GetHealed>()), 1) << "once, not twice";
}

// A hero enters a mission with the health its run brings: full on a run's first mission, what the run kept
// (but never less than the revival threshold) later, and on a rejoin exactly what it left with.
TEST_F(HeroHealth, AHeroStartsWithFullHealthThenWhatTheRunKeptAndARejoinerAsItLeft)
{
    struct tCase
    {
        const char* m_pName;
        int32_t m_iDifficultyMin;
        bool m_bRejoin;
        float m_fRunHealth, m_fHealth;
        bool m_bDead;
    };
    // The threshold of 25 acts as a floor for later missions: a kept 10 or 0 becomes 25 and the
    // hero lives. A rejoin skips that floor, so 0 stays 0 and the hero enters dead. A difficulty
    // equal to the starting floor, 0 or 2, marks a first mission, which ignores the kept 30.
    const tCase cases[] = {
        {"first mission", 0, false, 30.0f, 80.0f, false},
        {"first mission at a higher floor", 2, false, 30.0f, 80.0f, false},
        {"later mission", 3, false, 30.0f, 30.0f, false},
        {"later mission, low", 3, false, 10.0f, 25.0f, false},
        {"later mission, left dead", 3, false, 0.0f, 25.0f, false},
        {"rejoin", 0, true, 30.0f, 30.0f, false},
        {"rejoin, left dead", 3, true, 0.0f, 0.0f, true},
    };
    GHPlayerData* data = m_pSession->GetPlayerData();
    for (const tCase& c : cases)
    {
        // Frees slot 0 for the new hero. m_pHero is stale from here until Spawn sets it again, and
        // the run's health is written in between, just before the spawn reads it.
        m_pSession->DespawnPlayer(0);
        // A run starts at the configured floor: 0 here, except where the case raises both.
        m_pConfig->m_pDifficulty->m_iStartingDifficultyFloor = c.m_iDifficultyMin == 2 ? 2 : 0;
        data->m_iDifficultyMin = c.m_iDifficultyMin;
        data->m_ppRunData[0]->m_fHealth = c.m_fRunHealth;
        m_pSession->GetCoopSession().SetRejoining(c.m_bRejoin);
        m_pHero = Spawn(0, MXVector3(0.0f, 0.0f, 0.0f));
        // The flag covers the spawn alone and is cleared before the assertion, which could leave
        // the test early.
        m_pSession->GetCoopSession().SetRejoining(false);
        ASSERT_NE(m_pHero, nullptr) << c.m_pName;
        EXPECT_FLOAT_EQ(m_pHero->m_fHealth, c.m_fHealth) << c.m_pName;
        EXPECT_EQ(m_pHero->IsDead(), c.m_bDead) << c.m_pName;
    }
}

// A crafting material picked up adds to the profile's stock of its quality (pickup types 4-8); a stock at the
// top stays there, and a type of no quality changes nothing.
TEST_F(HeroHealth, CraftingMaterialsAddToTheProfilesStockOfTheirQuality)
{
    GHPlayerData* data = m_pSession->GetPlayerData();
    ASSERT_NE(data->m_pInventoryData, nullptr);
    uint32_t* stock = data->m_pInventoryData->m_ulInventoryMaterial;
    // One below the top, so that adding 5 would wrap round to 3 if the sum were not capped.
    stock[ITEMQUALITY_LEGENDARY] = UINT32_MAX - 1;
    const struct
    {
        eGHPickupType m_eType;
        uint32_t m_ulAmount;
    } pickups[] = {{GHPICKUPTYPE_CRAFTRESOURCE_COMMON, 3},
                   {GHPICKUPTYPE_CRAFTRESOURCE_COMMON, 2},
                   {GHPICKUPTYPE_CRAFTRESOURCE_ARCANE, 7},
                   {GHPICKUPTYPE_CRAFTRESOURCE_DIVINE, 5},
                   {GHPICKUPTYPE_SALVAGE, 9},
                   {static_cast<eGHPickupType>(-3), 9},
                   {GHPICKUPTYPE_CRAFTRESOURCE_ALCHEMICAL, 0}};
    // The two common pickups add up to 3 + 2 = 5. Salvage and the type -3 belong to no quality,
    // and a negative type must not become an index in front of the array.
    for (const auto& pickup : pickups)
    {
        GHActorTrigger_GainCraftingResource_Payload resource;
        resource.m_ePickupType = pickup.m_eType;
        resource.m_ulAmount = pickup.m_ulAmount;
        Fire<GHActorTrigger_GainCraftingResource>(resource);
    }
    EXPECT_EQ(stock[ITEMQUALITY_COMMON], 5u);
    EXPECT_EQ(stock[ITEMQUALITY_UNCOMMON], 0u);
    EXPECT_EQ(stock[ITEMQUALITY_RARE], 7u);
    EXPECT_EQ(stock[ITEMQUALITY_EXCEPTIONAL], 0u);
    EXPECT_EQ(stock[ITEMQUALITY_LEGENDARY], UINT32_MAX);
}
