// Turrets: the aim controller's arc arithmetic and its easing, the aim-turret component's target hand-over,
// and stationary turrets on real physics and hand-built actors: the nearest hero, the countdown with its
// telegraph, shots along the aim, one-shot turrets re-arming their sensor, switching and damage.
#include "GHNavTestWorld.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "actorcode/GHActorCode_AdvancedTrigger.h"
#include "actorcode/GHActorCode_EndLevelDropPod.h"
#include "actorcode/GHActorCode_StationaryTurret.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcomponents/GHActorComponent_ComplexTrigger.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/GHActorComponents.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "projectdata/GHShotPattern.h"
#include "world/GHWorldCode_ComplexTriggerManager.h"
#include "world/GHWorldCode_ProjectileShots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A controller with the given limits in degrees and its defaults otherwise. The maximum may be
// numerically below the minimum, which describes an arc across the 180 degree seam.
GHAimTurretHelper Arc(float minimum, float maximum)
{
    GHAimTurretHelper helper;
    helper.m_fMinAngle = minimum;
    helper.m_fMaxAngle = maximum;
    return helper;
}
} // namespace

TEST(AimTurretArc, LimitsClampAndTurnsStayInsideTheArc)
{
    float low = 0.0f;
    float high = 0.0f;
    // The upper limit is moved by whole turns until it lies above the lower one: -170 + 360 = 190,
    // an arc of 20 degrees.
    Arc(170.0f, -170.0f).GetNormalizedLimits(low, high);
    EXPECT_FLOAT_EQ(low, 170.0f);
    EXPECT_FLOAT_EQ(high, 190.0f);
    // Too many turns are taken off as well: 620 - 360 = 260.
    Arc(100.0f, -100.0f + 720.0f).GetNormalizedLimits(low, high);
    EXPECT_FLOAT_EQ(low, 100.0f);
    EXPECT_FLOAT_EQ(high, 260.0f);

    struct tClamp
    {
        float m_fMin, m_fMax, m_fIn, m_fOut;
    };
    // Outside the arc the nearer limit wins, measured around the circle. For -45..45, the angle
    // 200 is the same as -160, which is 115 degrees from -45 but 155 from 45, so it becomes -45.
    // For 170..190, the angle 0 is 170 degrees from both ends, and the lower limit is taken.
    const tClamp clamps[] = {
        {-45.0f, 45.0f, 100.0f, 45.0f},    {-45.0f, 45.0f, -100.0f, -45.0f},  {-45.0f, 45.0f, 200.0f, -45.0f},
        {-45.0f, 45.0f, 30.0f, 30.0f},     {170.0f, -170.0f, 180.0f, 180.0f}, {170.0f, -170.0f, 0.0f, 170.0f},
        {-180.0f, 180.0f, 400.0f, 400.0f}, // a full circle keeps the angle as given
    };
    for (const tClamp& c : clamps)
        EXPECT_FLOAT_EQ(Arc(c.m_fMin, c.m_fMax).ClampToLimits(c.m_fIn), c.m_fOut)
            << c.m_fMin << ".." << c.m_fMax << " of " << c.m_fIn;

    // A full-circle arc never crosses its minimum: 170 to -170 goes the long way round.
    EXPECT_FLOAT_EQ(Arc(-180.0f, 180.0f).GetAngleDelta(170.0f, -170.0f), -340.0f);
    // The same way back, with the sign turned: 340 degrees up through 0, not 20 degrees down
    // across the seam.
    EXPECT_FLOAT_EQ(Arc(-180.0f, 180.0f).GetAngleDelta(-170.0f, 170.0f), 340.0f);
    // This arc runs from 150 to 210 and contains the seam. There -170 counts as 190, so the turn
    // is 190 - 170 = 20.
    EXPECT_FLOAT_EQ(Arc(150.0f, -150.0f).GetAngleDelta(170.0f, -170.0f), 20.0f);
}

TEST(AimTurretArc, EasingSpeedsUpOntoTheGoalAndFollowingIsSpeedLimited)
{
    GHAimTurretHelper helper = Arc(-180.0f, 180.0f);
    // The goal is set before the target is assigned; the easing then starts from angle 0 with a
    // duration of 2 seconds.
    helper.SetRequestedAngle(100.0f);
    helper.AssignTarget(2.0f);
    // The passed fraction of the time applies to what is left, so the turn speeds up and lands exactly.
    for (float expected : {25.0f, 62.5f, 90.625f, 100.0f})
    {
        // Worked through: 0.5/2 of the remaining 100 gives 25, 1/2 of the remaining 75 gives 62.5,
        // 1.5/2 of the remaining 37.5 gives 90.625, and 2/2 takes the rest.
        EXPECT_FLOAT_EQ(helper.Update(0.5f), expected);
        // Holds in the fourth step too: the angle is already 100, but a clock of 2.0 has not
        // passed a duration of 2.0.
        EXPECT_EQ(helper.m_eState, AIMTURRETHELPER_INTERPOLE_TO_TARGET);
    }
    helper.Update(0.5f);
    EXPECT_EQ(helper.m_eState, AIMTURRETHELPER_FOLLOW_TARGET) << "only once the clock passes the duration";

    // The goal is now 200 degrees below the current 100, and the full-circle arc makes the turn go
    // down through 0: 100 - 18 = 82.
    helper.SetRequestedAngle(-100.0f);
    EXPECT_FLOAT_EQ(helper.Update(0.1f), 82.0f) << "at most 18 degrees in 0.1 s at 180 per second";

    // A zero duration (the data's default) lands on the goal in its first frame instead of 0/0.
    helper.ReleaseTarget(0.0f);
    // Set after the release and still reached, so the default angle is read during the update and
    // not stored when the target is let go.
    helper.m_fDefaultAngle = -30.0f;
    EXPECT_FLOAT_EQ(helper.Update(1.0f / 30.0f), -30.0f);
    // Easing back to the default ends in the idle state, whereas easing onto a target ends in
    // following it.
    EXPECT_EQ(helper.m_eState, AIMTURRETHELPER_NONE);
    GHAimTurretHelper fresh = Arc(-90.0f, 90.0f);
    fresh.SetRequestedAngle(60.0f);
    fresh.AssignTarget(0.0f);
    EXPECT_FLOAT_EQ(fresh.Update(1.0f / 30.0f), 60.0f);
    EXPECT_TRUE(std::isfinite(fresh.m_fCurrentAngle));
}

// ---- Components on hand-built actors ----

namespace
{
// A level with the two world codes turrets work with, one for projectile shots and one for trigger
// pairs, plus a shared prefab, projectile and two-shot pattern. Actors belong to the inherited
// world; the data they point at are members of this fixture, and that decides the order of
// teardown.
class TurretTest : public testing::Test, public tNavLevel, public tTeamTag
{
protected:
    TurretTest()
    {
        m_pPlayerTeam = m_pTag;
        m_Prefab.m_strName = "projectiles\\turret_shot";
        m_Projectile.m_fSpeed = 600.0f;
        m_Projectile.m_fRange = 500.0f;
        m_Projectile.m_fRadius = 10.0f;
        // Each world code learns its world before it joins the list. The list receives the address
        // of a fixture member, so the member has to outlive the world.
        m_Shots.SetWorld(m_pWorld.get());
        m_pWorld->m_apWorldCodes.push_back(&m_Shots);
        m_Pairs.SetWorld(m_pWorld.get());
        m_pWorld->m_apWorldCodes.push_back(&m_Pairs);
        // Runs for actors the world makes from a prefab, which here means shots: it places them at
        // the given transform and records them. Heroes and turrets come from NewActor and do not
        // end up in m_apShots, which tests expect to stay empty while those exist.
        m_pWorld->m_Build = [this](MXProjectData_Core_Raw_ActorPrefab*,
                                   MXProjectData_Core_Raw_MXObjectTransform* transform,
                                   tNavTestWorld::tActor& actor)
        {
            actor.m_pObject3D->Init(nullptr, nullptr, nullptr, transform);
            m_apShots.push_back(actor.m_pEntry.get());
        };
        // A salvo of two shots a tenth of a second apart.
        for (float delay : {0.0f, 0.1f})
        {
            // The two elements differ only in their salvo delay, 0 and 0.1 seconds. They are
            // handed to the pattern, while the projectile stays a member of the fixture.
            auto* element = new GHProjectData_ShotPattern_Element;
            element->m_fFireDelay = 0.5f;
            element->m_fSalvoDelay = delay;
            element->m_pProjectile = &m_Projectile;
            m_Pattern.m_apElements.push_back(element);
        }
        m_Pattern.m_bIsSalvo = true;
    }
    // Members of this class are destroyed before those of its bases, so the inherited world would
    // outlive the shots, pairs and pattern it points at. Resetting it here ends it first.
    ~TurretTest() override
    {
        // The hook captures this fixture, so it is removed before the world is taken down.
        m_pWorld->m_Build = nullptr;
        m_pWorld.reset();
    }

    MXActorEntry* NewHero(const MXVector3& position)
    {
        MXActorEntry* hero = m_pWorld->NewActor(position, m_pPlayerTeam, 40.0f).m_pEntry.get();
        Settle();
        return hero;
    }
    // Builds a turret but leaves Init_PostComponents to the test, which can change settings first.
    // m_pShooter is overwritten on every call, so Run drives the shooter of the turret made last;
    // finish with one turret before making the next.
    GHActorCode_StationaryTurret& NewTurret(const MXVector3& position, bool paired = false)
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position);
        actor.m_pEntry->AddComponent(new MXActorComponent_Trigger);
        m_pShooter = new GHActorComponent_ProjectileShooter;
        m_pShooter->m_pProjectilePrefab = &m_Prefab;
        actor.m_pEntry->AddComponent(m_pShooter);
        m_pShooter->Init(nullptr, nullptr, nullptr, nullptr);
        // The pairing component is added before the actor code, so it is in place when the turret
        // initialises.
        if (paired)
            AddPairing(actor.m_pEntry.get());
        auto* turret = new GHActorCode_StationaryTurret;
        turret->m_pShotPattern = &m_Pattern;
        // With these two times a turret is quiet for 2 seconds, telegraphs during the third and
        // fires at 3.
        turret->m_fActivationDelay = 3.0f;
        turret->m_fTelegraphTime = 1.0f;
        turret->m_pTelegraphEffect = &m_Telegraph;
        turret->m_bAimAtTarget = true;
        actor.m_pEntry->AddActorCode(turret);
        return *turret;
    }
    GHActorComponent_ComplexTrigger* AddPairing(MXActorEntry* entry)
    {
        auto* pairing = new GHActorComponent_ComplexTrigger;
        entry->AddComponent(pairing);
        pairing->Init(nullptr, nullptr, nullptr, nullptr);
        return pairing;
    }
    // Frames of the shooter's timers and the turret until the time is up or the turret is gone.
    void Run(GHActorCode_StationaryTurret& turret, float seconds)
    {
        constexpr float kStep = 0.05f;
        // Adding 0.05 in float can yield one step more or less than expected, so tests keep some
        // distance from the exact moment of an event.
        for (float t = 0.0f; t < seconds; t += kStep)
        {
            // The shooter goes first, so a salvo the turret starts in this step is first timed in
            // the next one.
            m_pShooter->Update(kStep);
            turret.Update(kStep);
        }
    }

    MXProjectData_ContactTag* m_pPlayerTeam = nullptr;
    MXProjectData_Core_Raw_ActorPrefab m_Prefab;
    GHProjectData_Projectile m_Projectile;
    GHProjectData_ShotPattern m_Pattern;
    MXProjectData_Core_Raw_Effect m_Telegraph;
    GHWorldCode_ProjectileShots m_Shots;
    GHWorldCode_ComplexTriggerManager m_Pairs;
    GHActorComponent_ProjectileShooter* m_pShooter = nullptr;
    // In order of creation. The world owns the entries.
    std::vector<MXActorEntry*> m_apShots;
};

// Turns the x axis by the shot's rotation and measures the result in the x-z plane, in degrees
// from -180 to 180. A shot flying along +z gives atan2(1, 0), which is 90.
float ShotAngle(const MXActorEntry* shot)
{
    const MXVector3 axis =
        MXVector3(1.0f, 0.0f, 0.0f) * shot->GetComponent<MXActorComponent_Object3D>()->m_mRotation;
    return std::atan2(axis.z, axis.x) * 57.29578f;
}
} // namespace

TEST_F(TurretTest, ATurretPicksTheNearestHeroTelegraphsAndFiresItsSalvoAlongTheAim)
{
    NewHero({-900.0f, 0.0f, 0.0f});
    NewHero({0.0f, 0.0f, 600.0f});  // the nearer one, straight above
    NewHero({0.0f, 0.0f, -600.0f}); // as near, but later in the list
    GHActorCode_StationaryTurret& turret = NewTurret({0.0f, 0.0f, 0.0f});
    // The heroes must exist by now. A turret that does not wait for a trigger becomes active here
    // with its full delay on the timer.
    turret.Init_PostComponents(0);
    EXPECT_TRUE(turret.m_bActive);
    EXPECT_FLOAT_EQ(turret.m_fActivationTimer, 3.0f);

    // Leaves about 1.1 seconds of the 3, just short of the telegraph.
    Run(turret, 1.9f);
    EXPECT_FALSE(turret.m_bTelegraphPlaying) << "over a second of the countdown left";
    EXPECT_EQ(turret.m_vTargetPosition, MXVector3(0.0f, 0.0f, 600.0f));
    // The aim follows from the target position: atan2(600, 0) is 90 degrees.
    EXPECT_NEAR(turret.m_fFiringAngle, 90.0f, 1e-3f);
    // Now at about 2.1 seconds, with 0.9 left.
    Run(turret, 0.2f);
    EXPECT_TRUE(turret.m_bTelegraphPlaying) << "the last second telegraphs";
    EXPECT_TRUE(m_apShots.empty());

    // Ends at about 3.4 seconds: past the countdown at 3 and late enough for the second shot,
    // which follows a tenth of a second after the first.
    Run(turret, 1.3f);
    ASSERT_EQ(m_apShots.size(), 2u) << "the whole salvo";
    EXPECT_FALSE(turret.m_bTelegraphPlaying) << "stopped by the first shot";
    for (const MXActorEntry* shot : m_apShots)
        EXPECT_NEAR(ShotAngle(shot), 90.0f, 0.5f) << "along the aim";
    // The new countdown starts from 3 and has lost no more than a few tenths by now.
    EXPECT_GT(turret.m_fActivationTimer, 2.0f) << "the countdown starts over after the salvo";
}

TEST_F(TurretTest, WithoutATargetAnAimingTurretWaitsAndOneThatDoesNotAimFiresAnyway)
{
    GHActorCode_StationaryTurret& aiming = NewTurret({0.0f, 0.0f, 0.0f});
    aiming.Init_PostComponents(0);
    // Longer than the whole 3 second delay, so a countdown that ran without a target would have
    // fired.
    Run(aiming, 5.0f);
    EXPECT_FLOAT_EQ(aiming.m_fActivationTimer, 3.0f) << "no hero: the countdown stands still";
    EXPECT_TRUE(m_apShots.empty());

    // From here m_pShooter belongs to this second turret. The first one gets no more updates, so a
    // shot can only come from the second.
    GHActorCode_StationaryTurret& blind = NewTurret({500.0f, 0.0f, 0.0f});
    blind.m_bAimAtTarget = false;
    blind.m_fDefaultFiringAngle = 180.0f;
    blind.Init_PostComponents(0);
    Run(blind, 3.5f);
    ASSERT_FALSE(m_apShots.empty());
    // 180 and -180 are the same direction, and atan2 may return either, so the sign is dropped.
    EXPECT_NEAR(std::fabs(ShotAngle(m_apShots.front())), 180.0f, 0.5f) << "its default angle";
}

TEST_F(TurretTest, AOneShotTurretWokenByItsSensorFiresOnceAndRearmsTheSensor)
{
    // With a hero in reach, nothing but its dormant state can keep the turret from firing.
    NewHero({300.0f, 0.0f, 0.0f});
    tNavTestWorld::tActor& sensorActor = m_pWorld->NewActor({-300.0f, 0.0f, 0.0f});
    AddPairing(sensorActor.m_pEntry.get());
    auto* sensor = new GHActorCode_Sensor;
    sensorActor.m_pEntry->AddActorCode(sensor);
    sensor->Init_PostComponents(0);
    GHActorCode_StationaryTurret& turret = NewTurret({0.0f, 0.0f, 0.0f}, true);
    turret.m_bTriggered = true;
    // Shorter than the telegraph time of 1 second, so the whole countdown lies inside the
    // telegraph.
    turret.m_fActivationDelay = 0.5f;
    turret.Init_PostComponents(0);
    // A nonzero id shows that sensor and turret found each other. Without the pair neither the
    // waking nor the re-arming below could happen.
    ASSERT_NE(sensorActor.m_pEntry->GetComponent<GHActorComponent_ComplexTrigger>()->m_uiPairId, 0u);
    EXPECT_FALSE(turret.m_bActive) << "dormant until woken";
    // Four times the delay: a turret that ignored its dormant state would have fired.
    Run(turret, 2.0f);
    EXPECT_TRUE(m_apShots.empty());

    sensor->Activate();
    EXPECT_FALSE(sensor->m_bArmed);
    EXPECT_TRUE(turret.m_bActive);
    // Time for several countdowns of 0.5 seconds, so a turret that kept going would exceed two
    // shots.
    Run(turret, 3.0f);
    EXPECT_EQ(m_apShots.size(), 2u) << "one salvo, then it shuts down";
    EXPECT_FALSE(turret.m_bActive);
    EXPECT_TRUE(turret.m_bSpent);
    EXPECT_TRUE(sensor->m_bArmed) << "the spent turret re-arms its pair's sensor";
}

TEST_F(TurretTest, TheAdvancedTriggersSwitchTogglesAndDamageDestroysOnlyATurretWithHealth)
{
    NewHero({300.0f, 0.0f, 0.0f});
    GHActorCode_StationaryTurret& turret = NewTurret({0.0f, 0.0f, 0.0f});
    turret.Init_PostComponents(0);
    Run(turret, 1.0f);
    // About 2 seconds are left here. The later comparison needs this value, as the timer must
    // neither run nor restart while the turret is off.
    const float timer = turret.m_fActivationTimer;
    turret.ToggleComplexTrigger();
    EXPECT_FALSE(turret.m_bActive);
    // More than the time left on the countdown, so a turret that was still running would fire.
    Run(turret, 5.0f);
    EXPECT_TRUE(m_apShots.empty()) << "switched off";
    turret.ToggleComplexTrigger();
    EXPECT_TRUE(turret.m_bActive);
    EXPECT_FLOAT_EQ(turret.m_fActivationTimer, timer) << "back with its timers where they were";

    MXActorEntry* entry = turret.GetActorEntry();
    // Sends damage the way other code reaches an actor, through its trigger component. The payload
    // lives on the stack until Fire returns, and its type is passed along with it.
    auto hit = [&](float amount)
    {
        GHActorTrigger_TakeDamage_Payload damage;
        damage.m_fAmount = amount;
        entry->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
            &damage, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    };
    // As in the running world, a destruction asked for inside the trigger happens after it.
    m_pWorld->m_bDeferDestruction = true;
    // The count includes the hero. A destroyed turret shows as one actor less, once the queue has
    // been flushed.
    const std::size_t actors = m_pWorld->GetActorCount();
    hit(50.0f);
    m_pWorld->FlushDestruction();
    EXPECT_EQ(m_pWorld->GetActorCount(), actors) << "no health: damage is ignored, not fatal";
    turret.m_fHealth = 10.0f;
    // 10 minus NaN would be NaN, and no comparison with zero would then hold, so the turret could
    // no longer be destroyed. The hit must leave the health as it was.
    hit(NAN);
    EXPECT_FLOAT_EQ(turret.m_fHealth, 10.0f);
    // 10 - 4 leaves 6, so the turret stays.
    hit(4.0f);
    m_pWorld->FlushDestruction();
    EXPECT_EQ(m_pWorld->GetActorCount(), actors);
    // 6 - 6 is exactly 0, which already counts as destroyed. After the flush the turret and its
    // entry are gone and must not be used.
    hit(6.0f);
    m_pWorld->FlushDestruction();
    EXPECT_EQ(m_pWorld->GetActorCount(), actors - 1) << "a hit that takes its last health destroys it";
}

TEST_F(TurretTest, AnAimTurretTakesItsTargetAndDropsItWhenTheTargetIsDestroyed)
{
    tNavTestWorld::tActor& owner = m_pWorld->NewActor({0.0f, 0.0f, 0.0f});
    auto* aim = new GHActorComponent_AimTurret;
    // The time before an attack becomes the duration of easing onto a target, the time after it
    // the duration of easing back to the default angle.
    aim->m_fPreAttackTime = 0.5f;
    aim->m_fPostAttackTime = 0.25f;
    owner.m_pEntry->AddComponent(aim);
    aim->Init(nullptr, nullptr, nullptr, nullptr);
    MXActorEntry* first = NewHero({300.0f, 0.0f, 0.0f});
    MXActorEntry* second = NewHero({-300.0f, 0.0f, 0.0f});

    aim->SetTarget(first);
    EXPECT_EQ(aim->m_Helper.m_eState, AIMTURRETHELPER_INTERPOLE_TO_TARGET);
    EXPECT_FLOAT_EQ(aim->m_Helper.m_fInterpoleDuration, 0.5f);
    // Puts the controller where a finished easing would leave it, following with its clock at 0.5,
    // without running updates.
    aim->m_Helper.m_eState = AIMTURRETHELPER_FOLLOW_TARGET;
    aim->m_Helper.m_fCurrentInterpoleTime = 0.5f;
    // Changed so that it would show in the duration if assigning the same target again had an
    // effect.
    aim->m_fPreAttackTime = 0.75f;
    aim->SetTarget(first);
    EXPECT_FLOAT_EQ(aim->m_Helper.m_fInterpoleDuration, 0.5f) << "the same target changes nothing";
    aim->SetTarget(second);
    // Going from one target straight to another does not ease again: the controller keeps
    // following, although the new duration is stored.
    EXPECT_EQ(aim->m_Helper.m_eState, AIMTURRETHELPER_FOLLOW_TARGET);
    EXPECT_FLOAT_EQ(aim->m_Helper.m_fInterpoleDuration, 0.75f);
    EXPECT_FLOAT_EQ(aim->m_Helper.m_fCurrentInterpoleTime, 0.5f) << "the clock is not reset";

    // The target goes: dropped (no read of it later), the controller holds its goal.
    m_pWorld->QueueActorDestruction(second);
    EXPECT_EQ(aim->GetTarget(), nullptr);
    EXPECT_EQ(aim->m_Helper.m_eState, AIMTURRETHELPER_FOLLOW_TARGET);
    // The target is already null, so this counts as no change and does not start the way back to
    // the default.
    aim->SetTarget(nullptr);
    EXPECT_EQ(aim->m_Helper.m_eState, AIMTURRETHELPER_FOLLOW_TARGET);
    aim->SetTarget(first);
    aim->SetTarget(nullptr);
    // Letting go of a live target is what starts the way back, with the post-attack time as its
    // duration.
    EXPECT_EQ(aim->m_Helper.m_eState, AIMTURRETHELPER_INTERPOLE_TO_DEFAULT);
    EXPECT_FLOAT_EQ(aim->m_Helper.m_fInterpoleDuration, 0.25f);
}

// An exploder behind a switch, built as prefab data builds it: each firing of a multi-trigger switch in range
// sets it off, and it fires its whole pattern through its own shooter from where it stands at its angle and
// stays; without a pattern it fires nothing.
TEST_F(TurretTest, AnExploderFiresItsWholePatternEachTimeItsSwitchFiresAndStays)
{
    // The tag is the one the switch below looks for. From the switch at the origin the exploder is
    // about 206 units away, well inside the range of 500.
    tNavTestWorld::tActor& actor = m_pWorld->NewActor({200.0f, 0.0f, 50.0f}, &m_SpaceTag, 40.0f);
    m_pShooter = new GHActorComponent_ProjectileShooter;
    m_pShooter->m_pProjectilePrefab = &m_Prefab;
    actor.m_pEntry->AddComponent(m_pShooter);
    m_pShooter->Init(nullptr, nullptr, nullptr, nullptr);
    // As prefab data builds it: the link to its shooter unnamed.
    auto* exploder = new GHActorCode_Exploder;
    exploder->m_fShotAngle = 90.0f;
    actor.m_pEntry->AddActorCode(exploder);
    exploder->Init_PostComponents(0);

    tNavTestWorld::tActor& fuse = m_pWorld->NewActor({0.0f, 0.0f, 0.0f});
    fuse.m_pEntry->AddComponent(new MXActorComponent_Trigger);
    auto* trigger = new GHActorCode_AdvancedTrigger;
    trigger->m_pTagToActivate = &m_SpaceTag;
    trigger->m_fToActivateRange = 500.0f;
    // The same switch is activated three times below, so it has to accept more than one
    // activation.
    trigger->m_bAllowMultiTrigger = true;
    fuse.m_pEntry->AddActorCode(trigger);
    // The switch needs both init steps, in this order, and its trigger component must already be
    // on the actor.
    trigger->Init_PreComponents(nullptr, nullptr);
    trigger->Init_PostComponents(0);
    Settle();
    // 40 frames of 0.05 make 2 seconds, enough for the salvo. Only the shooter is updated: the
    // exploder acts inside Activate and leaves the timing to its shooter.
    const auto run = [this]
    {
        for (int frame = 0; frame < 40; ++frame)
            m_pShooter->Update(0.05f);
    };

    trigger->Activate();
    run();
    EXPECT_TRUE(m_apShots.empty()) << "no pattern, no shot";

    // Assigned long after initialisation and still used, so the exploder reads its pattern at the
    // moment it goes off.
    exploder->m_pShotPattern = &m_Pattern;
    trigger->Activate();
    run();
    ASSERT_EQ(m_apShots.size(), 2u) << "the whole salvo";
    trigger->Activate();
    run();
    // The list is not cleared between firings, so two salvos of two shots make four.
    ASSERT_EQ(m_apShots.size(), 4u) << "fired again";
    for (const MXActorEntry* shot : m_apShots)
    {
        EXPECT_NEAR(ShotAngle(shot), 90.0f, 0.5f);
        // x alone is checked: a shot flying at 90 degrees moves along z and keeps the x it started
        // with.
        EXPECT_NEAR(shot->GetComponent<MXActorComponent_Object3D>()->m_vPosition.x, 200.0f, 1.0f)
            << "from where the exploder stands";
    }
    // Destruction is queued before it is carried out, so the flag would show an exploder that used
    // itself up.
    EXPECT_FALSE(actor.m_pEntry->m_bDestructionQueued);
}
