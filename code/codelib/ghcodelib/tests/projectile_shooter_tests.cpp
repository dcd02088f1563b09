// Shooters and the shots world code on real physics and hand-built actors: which elements are due, where a
// shot starts, how shots become projectiles, and how they travel to the peers and back.
#include "GHCoopTestNetwork.h"
#include "GHNavTestWorld.h"
#include "GHNetworkTestSupport.h"
#include "Particles/MXParticleEffect.h"
#include "Rendering/MXParticleInterface.h"
#include "TestLog.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Projectile.h"
#include "actorcode/GHActorCode_TempAttachment.h"
#include "actorcode/hazards/GHActorCode_FireHazard.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/GHWorldCode_ProjectileShots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{
// The fixture fires shots in a small test world and records what comes out. A test builds shooters
// and patterns with the helpers, fires through a shooter or straight through the shots world code,
// and the world's build callback equips each spawned projectile and notes it in m_apProjectiles.
// The patterns, the shots and the projectile data live in the fixture and are shared by address,
// so a change to m_Projectile reaches what points at it. The later fixtures derive from this one
// and replace or wrap the build callback.
class ShotTest : public testing::Test, public tNavLevel
{
protected:
    ShotTest()
    {
        m_Prefab.m_strName = "projectiles\\test_shot";
        // As the data builder makes a projectile's prefab: its root carries the projectile code.
        m_Prefab.m_apActorCode.push_back(
            new MXProjectData_Core_Raw_ActorEntryCode(*GHActorCode_Projectile::GetStaticType()));
        m_Projectile.m_fSpeed = 600.0f;
        m_Projectile.m_fRange = 500.0f;
        m_Projectile.m_fRadius = 10.0f;
        m_Shots.SetWorld(m_pWorld.get());
        // A shooter is never handed the shots code. It has to find it through the world, so
        // without this registration a fired pattern would have no way to become projectiles. The
        // world gets a plain address and the fixture keeps the object.
        m_pWorld->m_apWorldCodes.push_back(&m_Shots);
        // Every projectile gets a transform and a trigger shape; the network mode is the world's.
        m_pWorld->m_Build = [this](MXProjectData_Core_Raw_ActorPrefab*,
                                   MXProjectData_Core_Raw_MXObjectTransform* transform,
                                   tNavTestWorld::tActor& actor)
        {
            actor.m_pObject3D->Init(nullptr, nullptr, nullptr, transform);
            auto* shape = new MXActorComponent_TriggerShape;
            shape->m_pPositionComponent = actor.m_pObject3D;
            actor.m_pEntry->AddComponent(shape);
            // The list is in spawn order. Tests rely on that when they read the first, the last or
            // the newest projectile, and a builder that replaces this one has to record its
            // projectiles as well.
            m_apProjectiles.push_back(actor.m_pEntry.get());
        };
    }
    // The callback captures the fixture, while the world belongs to the tNavLevel base and
    // outlives this part of the object. Clearing it keeps the world from calling into members that
    // are already gone.
    ~ShotTest() override { m_pWorld->m_Build = nullptr; }

    // The defaults describe a shooter that is not networked: with the id 0xFFFF its shots are not
    // queued for the peers even when replication is asked for. Tests of the network path pass a
    // mode and an id of their own.
    GHActorComponent_ProjectileShooter* NewShooter(const MXVector3& position, int32_t mode = 0,
                                                   uint16_t id = 0xFFFF)
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position);
        actor.m_pEntry->m_eNetworkMode = mode;
        actor.m_pEntry->m_usNetworkId = id;
        auto* shooter = new GHActorComponent_ProjectileShooter;
        shooter->m_pProjectilePrefab = &m_Prefab;
        actor.m_pEntry->AddComponent(shooter);
        shooter->Init(nullptr, nullptr, nullptr, nullptr);
        return shooter;
    }
    // A pattern of elements at the angles; owned by the test.
    GHProjectData_ShotPattern* NewPattern(std::initializer_list<float> angles, float fireDelay = 1.0f)
    {
        // Each pattern sits in its own allocation, so the returned pointer stays valid when the
        // vector grows. The address matters, because a shooter keeps its timers by pattern: a new
        // pattern starts with fresh timers, while firing the same one again meets those already
        // running.
        auto& pattern = *m_apPatterns.emplace_back(std::make_unique<GHProjectData_ShotPattern>());
        for (float angle : angles)
        {
            auto* element = new GHProjectData_ShotPattern_Element;
            element->m_fProjAngle = angle;
            element->m_fFireDelay = fireDelay;
            element->m_pProjectile = &m_Projectile;
            pattern.m_apElements.push_back(element);
        }
        return &pattern;
    }
    // Fills in just enough for a shot to spawn: data, prefab and angle. Position, path and the
    // player flags stay at their defaults until the caller sets them. The reference stays valid
    // while further shots are added, since each shot is allocated on its own.
    GHWorld_ProjectileShotData& NewShot(float angle)
    {
        auto& shot = *m_apShots.emplace_back(std::make_unique<GHWorld_ProjectileShotData>());
        shot.m_shotData.m_pProjectile = &m_Projectile;
        shot.m_pProjectilePrefab = &m_Prefab;
        shot.m_fAngle = angle;
        return shot;
    }
    // Returns whether an element went out. With usePlayer the elements' timers decide, and without
    // it the whole pattern goes at once. The tests here leave autoSalvo at false, so a salvo's
    // next delay has to be started by hand.
    bool Fire(GHActorComponent_ProjectileShooter& shooter, GHProjectData_ShotPattern* pattern,
              float aim = 0.0f, bool usePlayer = true, bool autoSalvo = false)
    {
        const MXVector3 zero(0.0f, 0.0f, 0.0f);
        return shooter.Shoot(pattern, zero, aim, autoSalvo, false, zero, usePlayer, zero, true, false);
    }

    // Shooters and shots refer to this one prefab by address, which lets a test tell it from
    // another prefab by comparing pointers.
    MXProjectData_Core_Raw_ActorPrefab m_Prefab;
    // One record serves all patterns and shots of a test. Tests therefore set speed, range and
    // flags before launching, and take out any event they delete themselves before they end.
    GHProjectData_Projectile m_Projectile;
    GHWorldCode_ProjectileShots m_Shots;
    std::vector<std::unique_ptr<GHProjectData_ShotPattern>> m_apPatterns;
    std::vector<std::unique_ptr<GHWorld_ProjectileShotData>> m_apShots;
    // Plain pointers to entries the world owns. Once an entry is to be freed it must be taken out
    // here first, or the next loop over the list would read a dead actor.
    std::vector<MXActorEntry*> m_apProjectiles;
};

// The result lies between -180 and 180 degrees, since it comes from atan2. A shot at 290 degrees
// reads as -70, so callers that go beyond 180 compare modulo a full turn.
float FiredAngle(const MXActorEntry* projectile)
{
    // The projectile faces its flight: the world transform's yaw and pitch carry the angle.
    const auto* transform = projectile->GetComponent<MXActorComponent_Object3D>();
    const MXVector3 axis = MXVector3(1.0f, 0.0f, 0.0f) * transform->m_mRotation;
    return std::atan2(axis.z, axis.x) * 180.0f / 3.14159265f;
}
} // namespace

TEST(ShotAngles, AnglesFoldIntoZeroTo360AndOnlyFiniteAnglesAreShot)
{
    // The range is closed at both ends, and which end a full turn lands on depends on the side it
    // comes from: 720 loses 360 and stops at 360, while -360 gains 360 and stops at 0. 360 itself
    // is left as it is.
    const std::pair<float, float> cases[] = {{-30.0f, 330.0f}, {725.0f, 5.0f},  {360.0f, 360.0f},
                                             {720.0f, 360.0f}, {-360.0f, 0.0f}, {90.0f, 90.0f}};
    for (auto [in, out] : cases)
    {
        float angle = in;
        ASSERT_TRUE(GHNormaliseShotAngle(angle)) << in;
        EXPECT_NEAR(angle, out, 1e-3f) << in;
    }
    // Stepping by 360 never ends on these.
    float huge = 1e30f;
    // Near 1e30 neighbouring floats are about 7.6e22 apart, so taking 360 away changes nothing and
    // a stepping loop would hang. What is left of such an angle has no useful precision, hence the
    // test asks for the range and not for a value.
    ASSERT_TRUE(GHNormaliseShotAngle(huge));
    EXPECT_TRUE(huge >= 0.0f && huge <= 360.0f) << huge;
    // Infinity and NaN have no angle to fold to. The function has to report that by returning
    // false, and the caller then must not shoot; what it leaves in the variable is not checked.
    for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        float angle = bad;
        EXPECT_FALSE(GHNormaliseShotAngle(angle));
    }
}

TEST_F(ShotTest, AFreshSequentialPatternFiresEveryElementAndMirrorsOnlyPast90Degrees)
{
    GHActorComponent_ProjectileShooter& shooter = *NewShooter({0.0f, 0.0f, 0.0f});
    GHProjectData_ShotPattern* spread = NewPattern({-10.0f, 0.0f, 10.0f});
    // A pattern the shooter has not seen yet is due at once, so all three elements leave together.
    // The second attempt below comes without an Update in between, so the delay of 1 second is
    // still whole and nothing goes.
    ASSERT_TRUE(Fire(shooter, spread, 0.0f));
    ASSERT_EQ(m_apProjectiles.size(), 3u);
    EXPECT_NEAR(FiredAngle(m_apProjectiles[0]), -10.0f, 0.1f);
    EXPECT_NEAR(FiredAngle(m_apProjectiles[2]), 10.0f, 0.1f);
    EXPECT_FALSE(Fire(shooter, spread, 0.0f)) << "every timer runs again";

    // Mirroring starts strictly past 90 and ends strictly before 270, so straight up and straight
    // down are not mirrored. The four aims sit on both sides of each limit.
    const std::pair<float, bool> aims[] = {{90.0f, false}, {91.0f, true}, {269.0f, true}, {270.0f, false}};
    for (auto [aim, mirrored] : aims)
    {
        // A new pattern for each aim gives fresh timers. Reusing one would fail from the second
        // aim on, because its element would still be waiting.
        GHProjectData_ShotPattern* single = NewPattern({20.0f});
        // The request is also an output: ShootPattern writes m_bMirrored into it. That is why the
        // test calls it directly and not through Fire, which has no way to show the flag.
        tShotPatternRequest request;
        request.m_pPattern = single;
        request.m_fAngle = aim;
        request.m_bUsePlayer = true;
        ASSERT_TRUE(shooter.ShootPattern(request)) << aim;
        EXPECT_EQ(request.m_bMirrored, mirrored) << aim;
        // A mirrored shooter flips the sign of the element's angle. With the element at 20 degrees
        // an aim of 90 gives 110, whereas an aim of 91 gives 71.
        const float expected = aim + (mirrored ? -20.0f : 20.0f);
        const float got = FiredAngle(m_apProjectiles.back());
        // The remainder removes whole turns. For the aim 270 the expected angle is 290 and the
        // measured one -70; their difference of -360 becomes 0.
        EXPECT_NEAR(std::remainder(got - expected, 360.0f), 0.0f, 0.1f) << aim;
    }
}

// A shot takes the weapon record as the shooter holds it when it fires, in copies of its own (the
// projectile's and its own shooter's): what a shot changes stays with the shot, and the shooter's record
// stays the shooter's when it is set again.
TEST_F(ShotTest, EachShotKeepsItsOwnCopyOfTheRecordTheShooterHeldWhenItFired)
{
    GHActorComponent_ProjectileShooter& shooter = *NewShooter({0.0f, 0.0f, 0.0f});
    // The capture copies the old callback before the new one is assigned, so calling build runs
    // the fixture's builder and does not recurse. That call also records the projectile, so the
    // wrapper must not add it again.
    m_pWorld->m_Build = [this, build = m_pWorld->m_Build](MXProjectData_Core_Raw_ActorPrefab* prefab,
                                                          MXProjectData_Core_Raw_MXObjectTransform* transform,
                                                          tNavTestWorld::tActor& actor)
    {
        build(prefab, transform, actor);
        // The projectile's own shooter is added before the projectile code is initialised, and the
        // code knows its entry before either Init call, so both can be reached from there.
        auto* own = new GHActorComponent_ProjectileShooter;
        own->m_pProjectilePrefab = &m_Prefab;
        actor.m_pEntry->AddComponent(own);
        auto* code = new GHActorCode_Projectile;
        actor.m_pEntry->AddActorCode(code);
        code->SetActorEntry(actor.m_pEntry.get());
        code->Init_PreComponents(nullptr, nullptr);
        code->Init_PostComponents(0);
    };
    GHProjectData_ShotPattern* burst = NewPattern({0.0f, 10.0f});
    GHWorld_ProjectileShotInfo info;
    info.m_fDamagePerShot = 2.0f;
    info.m_apProcShotPatterns.push_back(burst);
    shooter.SetShotInfo(&info);
    const GHWorld_ProjectileShotInfo* held = shooter.GetShotInfo();
    // Without the player flag both elements go, whatever the timers say. That gives two
    // projectiles holding two copies each.
    ASSERT_TRUE(Fire(shooter, burst, 0.0f, false));
    info.m_fDamagePerShot = 5.0f;
    info.m_apProcShotPatterns.clear();
    // The source record is a local that has just been changed. Setting it again must write into
    // the record the shooter already holds, so that a pointer taken earlier, like held, stays
    // valid and shows the new values.
    shooter.SetShotInfo(&info);
    EXPECT_EQ(shooter.GetShotInfo(), held) << "set again into the record it holds";
    EXPECT_EQ(held->m_fDamagePerShot, 5.0f);
    EXPECT_TRUE(held->m_apProcShotPatterns.empty());
    ASSERT_EQ(m_apProjectiles.size(), 2u);
    // Each fired copy must still show 2.0 and one pattern although the shooter's record now says
    // 5.0 and none. A copy that merely pointed at the shooter's record would show the later
    // values.
    for (MXActorEntry* fired : m_apProjectiles)
    {
        auto* code = fired->GetActorCode<GHActorCode_Projectile>();
        const auto* own = fired->GetComponent<GHActorComponent_ProjectileShooter>();
        for (const GHWorld_ProjectileShotInfo* copy : {code->GetShotInfo(), own->GetShotInfo()})
        {
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(copy, held);
            EXPECT_EQ(copy->m_fDamagePerShot, 2.0f) << "as fired";
            EXPECT_EQ(copy->m_apProcShotPatterns.size(), 1u);
        }
        EXPECT_NE(code->GetShotInfo(), own->GetShotInfo());
    }
    // Null is a valid argument and means no weapon record: the shooter then reports null rather
    // than an empty record.
    shooter.SetShotInfo(nullptr);
    EXPECT_EQ(shooter.GetShotInfo(), nullptr);
}

// The copies of shots that are gone serve later shots: a later shot's copies must hold its own record
// whole, nothing left over from the shot whose copy it reuses.
TEST_F(ShotTest, ALaterShotsCopiesHoldOnlyItsRecordWhenTheyReuseThoseOfShotsThatAreGone)
{
    GHActorComponent_ProjectileShooter& shooter = *NewShooter({0.0f, 0.0f, 0.0f});
    m_pWorld->m_Build = [this, build = m_pWorld->m_Build](MXProjectData_Core_Raw_ActorPrefab* prefab,
                                                          MXProjectData_Core_Raw_MXObjectTransform* transform,
                                                          tNavTestWorld::tActor& actor)
    {
        build(prefab, transform, actor);
        auto* own = new GHActorComponent_ProjectileShooter;
        own->m_pProjectilePrefab = &m_Prefab;
        actor.m_pEntry->AddComponent(own);
        auto* code = new GHActorCode_Projectile;
        actor.m_pEntry->AddActorCode(code);
        code->SetActorEntry(actor.m_pEntry.get());
        code->Init_PreComponents(nullptr, nullptr);
        code->Init_PostComponents(0);
    };
    GHProjectData_ShotPattern* burst = NewPattern({0.0f, 10.0f, 20.0f});
    GHWorld_ProjectileShotInfo first;
    first.m_fDamagePerShot = 2.0f;
    // The values are chosen to differ from a fresh record's: a set mask, a cleared primary flag
    // and two patterns. Anything that survives in a reused copy then shows up in the checks on the
    // second round.
    first.m_ulEffectMask = first.m_ulInitialEffectMask = 0x10;
    first.m_bIsPrimaryWeapon = false;
    first.m_apProcShotPatterns = {burst, burst};
    shooter.SetShotInfo(&first);
    ASSERT_TRUE(Fire(shooter, burst, 0.0f, false));
    ASSERT_EQ(m_apProjectiles.size(), 3u);
    // A fired projectile changes its own copy as a push does; the next shots must not see it.
    GHActorComponent_ProjectileShooter* pushed =
        m_apProjectiles[0]->GetActorCode<GHActorCode_Projectile>()->m_pShootComponent;
    // The change is made on the projectile's own copy after firing, so it exists in no source
    // record. If 9.0 turns up later, it can have come from nothing but the reused copy.
    pushed->GetShotInfo()->m_fGravityMod = 9.0f;
    for (MXActorEntry* fired : m_apProjectiles)
        m_pWorld->Destroy(fired);
    // The entries have been destroyed, so their pointers must leave the list before the second
    // burst is counted. The next size check then sees the three new projectiles alone.
    m_apProjectiles.clear();

    // Two fields are set and the rest stay at their defaults. The loop below checks both kinds,
    // since a copy that took over just the fields that differ from the default would keep the
    // first record's mask and patterns.
    GHWorld_ProjectileShotInfo second;
    second.m_fDamagePerShot = 7.0f;
    second.m_uiPlayerIndex = 3;
    shooter.SetShotInfo(&second);
    ASSERT_TRUE(Fire(shooter, burst, 0.0f, false));
    ASSERT_EQ(m_apProjectiles.size(), 3u);
    std::vector<const GHWorld_ProjectileShotInfo*> copies;
    for (MXActorEntry* fired : m_apProjectiles)
    {
        copies.push_back(fired->GetActorCode<GHActorCode_Projectile>()->GetShotInfo());
        copies.push_back(fired->GetComponent<GHActorComponent_ProjectileShooter>()->GetShotInfo());
    }
    for (const GHWorld_ProjectileShotInfo* copy : copies)
    {
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->m_fDamagePerShot, 7.0f);
        EXPECT_EQ(copy->m_uiPlayerIndex, 3u);
        EXPECT_EQ(copy->m_fGravityMod, 0.0f);
        EXPECT_EQ(copy->m_ulEffectMask, 0u);
        EXPECT_TRUE(copy->m_bIsPrimaryWeapon);
        EXPECT_TRUE(copy->m_apProcShotPatterns.empty());
        // Three projectiles with two copies each give six pointers, and each may occur once. Two
        // holders on one reused record would change each other's values.
        EXPECT_EQ(std::count(copies.begin(), copies.end(), copy), 1) << "no copy is shared";
    }
}

TEST_F(ShotTest, TheWeaponRateShortensTheDelayAndARequestWithoutPlayerIgnoresTimers)
{
    GHActorComponent_ProjectileShooter& shooter = *NewShooter({0.0f, 0.0f, 0.0f});
    GHWorld_ProjectileShotInfo info;
    // The element's delay of 1.0 second is divided by the weapon's rate, which gives 0.5 seconds
    // at 2 shots a second with a perk modifier of 1. After 0.45 seconds the shot is still refused,
    // and after 0.55 it is due.
    info.m_fShotsPerSecond = 2.0f;
    info.m_fPerkRofMod = 1.0f;
    shooter.SetShotInfo(&info);
    GHProjectData_ShotPattern* single = NewPattern({0.0f}, 1.0f);
    ASSERT_TRUE(Fire(shooter, single));
    shooter.Update(0.45f);
    EXPECT_FALSE(shooter.CanShoot(single));
    EXPECT_FALSE(Fire(shooter, single));
    shooter.Update(0.1f);
    EXPECT_TRUE(shooter.CanShoot(single));
    EXPECT_TRUE(Fire(shooter, single)) << "1.0 s at 2 shots a second is due after 0.5 s";

    // Without the player flag every element goes at once, timers or not.
    GHProjectData_ShotPattern* burst = NewPattern({0.0f, 5.0f, 10.0f, 15.0f});
    // Two calls follow with no time between them. The first finds the timers due and the second
    // finds them running, yet both send all four elements, so eight projectiles are added.
    const std::size_t before = m_apProjectiles.size();
    ASSERT_TRUE(Fire(shooter, burst, 0.0f, true));
    ASSERT_TRUE(Fire(shooter, burst, 0.0f, false));
    EXPECT_EQ(m_apProjectiles.size(), before + 8);
}

TEST_F(ShotTest, ASalvoWithoutAutoDelayStaysSilentUntilItsDelayIsStartedAndHasRun)
{
    GHActorComponent_ProjectileShooter& shooter = *NewShooter({0.0f, 0.0f, 0.0f});
    GHProjectData_ShotPattern* salvo = NewPattern({0.0f, 10.0f}, 0.5f);
    salvo->m_bIsSalvo = true;
    GHProjectData_ShotPattern* plain = NewPattern({0.0f});
    // A salvo that was never fired counts as finished, so a caller waiting for the end of a salvo
    // does not hang on one that has not begun. A pattern that is no salvo gives false.
    EXPECT_TRUE(shooter.FinishedSalvo(salvo)) << "never fired";
    EXPECT_FALSE(shooter.FinishedSalvo(plain));

    // An element of a salvo is due when its delay has dropped below zero, and a new one starts at
    // exactly zero. One small Update is needed before the first salvo can leave.
    EXPECT_FALSE(Fire(shooter, salvo)) << "salvo delays of 0 are not below 0 yet";
    shooter.Update(0.01f);
    ASSERT_TRUE(Fire(shooter, salvo));
    EXPECT_EQ(m_apProjectiles.size(), 2u);
    EXPECT_TRUE(shooter.FinishedSalvo(salvo));
    // Sixty frames of 0.1 seconds are 6 seconds, far more than the fire delay of 0.5. The salvo
    // stays silent not because time is short but because nobody has started its delay.
    for (int frame = 0; frame < 60; ++frame)
    {
        shooter.Update(0.1f);
        EXPECT_FALSE(shooter.CanShoot(salvo)) << frame;
        EXPECT_FALSE(Fire(shooter, salvo)) << frame;
    }
    // Starting the delay is a call of its own, made after the salvo has finished. It loads the
    // longest of the elements' fire delays, here 0.5, and Update counts it down: 0.2 is left after
    // the first 0.3 seconds and it is past zero after the second.
    shooter.StartSalvoFireDelay(salvo);
    EXPECT_EQ(shooter.FindTimer(salvo)->m_fSalvoDelay, 0.5f) << "the longest fire delay";
    shooter.Update(0.3f);
    EXPECT_FALSE(shooter.CanShoot(salvo));
    shooter.Update(0.3f);
    EXPECT_TRUE(shooter.CanShoot(salvo));
    // CanShoot is already true here, yet this call fires nothing. It opens the new salvo and
    // resets its elements to zero, which need one more Update to be due. Callers must not take
    // CanShoot as a promise that the next Shoot spawns something.
    EXPECT_FALSE(Fire(shooter, salvo)) << "the new salvo starts and its elements come due";
    shooter.Update(0.01f);
    EXPECT_TRUE(Fire(shooter, salvo));
    EXPECT_EQ(m_apProjectiles.size(), 4u);
}

TEST_F(ShotTest, ARandomPatternFiresOneDueElementAndAnEmptyOneFiresNothing)
{
    GHActorComponent_ProjectileShooter& shooter = *NewShooter({0.0f, 0.0f, 0.0f});
    GHProjectData_ShotPattern* random = NewPattern({0.0f, 10.0f, 20.0f});
    random->m_bRandom = true;
    // One of the due elements is picked, but all three timers restart. The second attempt is
    // refused even though two elements have not been used.
    ASSERT_TRUE(Fire(shooter, random));
    EXPECT_EQ(m_apProjectiles.size(), 1u);
    EXPECT_FALSE(Fire(shooter, random)) << "all timers restarted";

    // With no elements there is nothing to choose from. Both ways of firing are tried, because the
    // one without the player flag skips the timers and so would not be stopped by them.
    GHProjectData_ShotPattern* empty = NewPattern({});
    empty->m_bRandom = true;
    EXPECT_FALSE(Fire(shooter, empty));
    EXPECT_FALSE(Fire(shooter, empty, 0.0f, false));
    EXPECT_EQ(m_apProjectiles.size(), 1u);
}

TEST_F(ShotTest, TheMuzzleTakesTheMirroredOffsetAndAWallBetweenHandAndMuzzlePullsItBack)
{
    GHActorComponent_ProjectileShooter& shooter = *NewShooter({100.0f, 0.0f, 0.0f});
    shooter.m_vOffset = MXVector3(30.0f, 0.0f, 40.0f);
    // The vector is both input and output. Its y of 7 is there to show that the offset path writes
    // x and z and leaves the depth the caller passed.
    MXVector3 muzzle(0.0f, 7.0f, 0.0f);
    shooter.GetMuzzlePosition(muzzle, nullptr, false);
    EXPECT_EQ(muzzle, MXVector3(130.0f, 7.0f, 40.0f)) << "the offset path keeps the depth";
    // Mirroring negates the x offset alone: 100 - 30 gives 70, and the height of 40 stays.
    shooter.GetMuzzlePosition(muzzle, nullptr, true);
    EXPECT_EQ(muzzle, MXVector3(70.0f, 7.0f, 40.0f));

    AddWall(150.0f, 170.0f);
    Settle();
    MXPhysicsQueryInterface* query = m_pPhysics->CreateQuery(0);
    const MXVector3 hand(100.0f, 0.0f, 100.0f);
    // The line from the hand at x 100 to the muzzle at 200 meets the wall's face at 150, and the
    // result is pulled back to 149. A shot started beyond the face would begin inside the wall or
    // behind it.
    const MXVector3 through = GHKeepMuzzleOutOfWalls(query, hand, {200.0f, 0.0f, 100.0f});
    EXPECT_NEAR(through.x, 149.0f, 1e-2f) << "one unit in front of the wall";
    EXPECT_NEAR(through.z, 100.0f, 1e-3f);
    // A muzzle with a free line to the hand must come back exactly as it went in, which is why
    // this compares for equality and not within a tolerance.
    EXPECT_EQ(GHKeepMuzzleOutOfWalls(query, hand, {140.0f, 0.0f, 100.0f}), MXVector3(140.0f, 0.0f, 100.0f));
    // Hand and muzzle at the same point leave a line of no length and no direction. The input has
    // to come back unchanged rather than as a NaN from a division by zero.
    EXPECT_EQ(GHKeepMuzzleOutOfWalls(query, hand, hand), hand);
}

TEST_F(ShotTest, FortyShotsInOneFrameGoOutAs16And16And8InFiringOrder)
{
    GHCoopTestPeer peer("peer");
    GHCoopTestNetwork network(true, {&peer}, nullptr);
    // Joining comes before the first shot, because shots are queued for the peers only while a
    // session is joined. The end of the test checks the opposite case.
    m_Shots.OnNetworkSessionJoined(&network);
    NewShooter({0.0f, 0.0f, 0.0f}, ACTOR_NETWORK_AUTHORITY, 7);
    MXActorEntry* shooter = m_pWorld->GetActorByNetworkId(7);
    // Each shot spawns its projectile here at once and is also put in the queue. The angle doubles
    // as a sequence number, so the order can be read from what is sent.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(m_Shots.CreateShot(shooter, NewShot(static_cast<float>(i)), true)->m_eNetworkMode,
                  ACTOR_NETWORK_EFFECT_NETWORKED);
    EXPECT_EQ(m_Shots.GetQueue().size(), 40u);
    // The queue is emptied once per frame, after the actor components, and is cut into messages of
    // at most 16 entries. Forty shots give 16, 16 and a rest of 8.
    m_Shots.Update_PostActorComponents(1.0f / 60.0f);
    EXPECT_TRUE(m_Shots.GetQueue().empty());
    ASSERT_EQ(network.m_aSent.size(), 3u);
    const std::size_t sizes[] = {16, 16, 8};
    // The counter runs on across the three messages, so the check covers the order within each
    // batch and between them. Whole numbers up to 39 are exact as floats, which allows comparing
    // for equality.
    float next = 0.0f;
    for (std::size_t b = 0; b < 3; ++b)
    {
        const auto& batch = *static_cast<GHNetwork_CreateProjectileShot_P2P*>(network.m_aSent[b].m_pObject);
        ASSERT_EQ(batch.m_apRequests.size(), sizes[b]);
        for (const GHNetwork_CreateProjectileShot_Entry* entry : batch.m_apRequests)
        {
            EXPECT_EQ(entry->m_usActorNetworkId, 7);
            EXPECT_EQ(entry->m_shotData.m_fAngle, next++);
        }
    }
    m_Shots.Update_PostActorComponents(1.0f / 60.0f);
    EXPECT_EQ(network.m_aSent.size(), 3u) << "a frame without shots sends nothing";

    // Shots that are not replicated, or whose shooter is not networked, stay here.
    EXPECT_EQ(m_Shots.CreateShot(shooter, NewShot(0.0f), false)->m_eNetworkMode, ACTOR_NETWORK_LOCAL);
    MXActorEntry* local = NewShooter({0.0f, 0.0f, 0.0f})->GetActorEntry();
    EXPECT_EQ(m_Shots.CreateShot(local, NewShot(0.0f), true)->m_eNetworkMode, ACTOR_NETWORK_EFFECT_NETWORKED);
    EXPECT_TRUE(m_Shots.GetQueue().empty());
    m_Shots.OnNetworkSessionLeft(&network, false);
    m_Shots.CreateShot(shooter, NewShot(0.0f), true);
    EXPECT_TRUE(m_Shots.GetQueue().empty()) << "offline nothing is queued";
}

TEST_F(ShotTest, APeerSpawnsReceivedShotsInItsModeQueuesNothingAndDropsWhatItsSenderMayNotSend)
{
    GHCoopTestPeer host("host");
    GHCoopTestNetwork network(false, {&host}, &host);
    // The prefix says which peer owns an actor id. The host's is 0, so the host may send shots for
    // actor 12, while 0x4100 lies in another peer's range and is refused when it comes from the
    // host.
    network.m_aPrefixes[&host] = 0;
    // The session appears after the world code was built, as a lobby opened in the hub does.
    m_Shots.OnNetworkSessionJoined(&network);
    NewShooter({0.0f, 0.0f, 0.0f}, ACTOR_NETWORK_REPLICA, 12);

    // The batch holds five entries: a good one, one with a NaN position, another good one, one for
    // an actor the sender does not own, and one whose prefab is no projectile. A bad entry must be
    // dropped on its own and not take the rest with it.
    GHNetwork_CreateProjectileShot_P2P batch;
    for (int i = 0; i < 3; ++i)
    {
        GHNetwork_CreateProjectileShot_Entry* entry =
            GHCreateProjectileShotEntry(12, NewShot(static_cast<float>(i)));
        entry->m_shotData.m_vPosition = MXVector3(10.0f * i, 0.0f, 0.0f);
        batch.m_apRequests.push_back(entry);
    }
    batch.m_apRequests[1]->m_shotData.m_vPosition.x = std::numeric_limits<float>::quiet_NaN();
    batch.m_apRequests.push_back(GHCreateProjectileShotEntry(0x4100, NewShot(3.0f)));
    // A prefab without projectile code would never despawn.
    MXProjectData_Core_Raw_ActorPrefab rock;
    rock.m_strName = "rock";
    GHWorld_ProjectileShotData& thrown = NewShot(4.0f);
    thrown.m_pProjectilePrefab = &rock;
    batch.m_apRequests.push_back(GHCreateProjectileShotEntry(12, thrown));
    network.Deliver(&host, batch);
    ASSERT_EQ(m_apProjectiles.size(), 2u)
        << "the NaN shot, the shot of a client's actor and the shot of no projectile are dropped";
    for (MXActorEntry* projectile : m_apProjectiles)
        EXPECT_EQ(projectile->m_eNetworkMode, ACTOR_NETWORK_EFFECT_LOCAL);
    // The second survivor is the entry made with i = 2, at x 20. That shows the NaN entry was left
    // out without shifting the data of the one after it.
    EXPECT_EQ(m_apProjectiles[1]->GetComponent<MXActorComponent_Object3D>()->m_vPosition.x, 20.0f);
    // A received shot must not enter the queue. If it did, the peer would send it on in the next
    // frame and the shots would echo between the machines.
    EXPECT_TRUE(m_Shots.GetQueue().empty());
    m_Shots.Update_PostActorComponents(1.0f / 60.0f);
    EXPECT_TRUE(network.m_aSent.empty());
    m_Shots.OnNetworkSessionLeft(&network, true);
}

// A client's shots come at most as fast as a weapon fires them: a flood of full batches spawns one second's
// worth, warned of once, and the budget comes back with the time gone. The host's own shots (its mobs') are
// not counted.
TEST_F(ShotTest, AFloodOfAClientsShotBatchesSpawnsNoMoreThanItsBudgetAndTheHostsAreNotCounted)
{
    MXTestLogInterface log;
    GHCoopTestPeer client("client"), host("host");
    GHCoopTestNetwork network(false, {&host, &client}, &host);
    network.m_aPrefixes[&host] = 0;
    network.m_aPrefixes[&client] = 0x4000;
    m_Shots.OnNetworkSessionJoined(&network);
    NewShooter({0.0f, 0.0f, 0.0f}, ACTOR_NETWORK_REPLICA, 0x4001);
    NewShooter({0.0f, 0.0f, 0.0f}, ACTOR_NETWORK_REPLICA, 12);
    // Each call sends full batches from one peer for one shooter and returns how many projectiles
    // were added, so each delivery is measured apart from the ones before it.
    const auto deliver = [&](GHCoopTestPeer& from, uint16_t shooter, int batches)
    {
        const size_t before = m_apProjectiles.size();
        for (int b = 0; b < batches; ++b)
        {
            GHNetwork_CreateProjectileShot_P2P batch;
            for (uint32_t i = 0; i < GHNetwork_CreateProjectileShot_P2P::kMaxEntries; ++i)
                batch.m_apRequests.push_back(GHCreateProjectileShotEntry(shooter, NewShot(0.0f)));
            network.Deliver(&from, batch);
        }
        return m_apProjectiles.size() - before;
    };
    // Twenty batches of 16 are 320 shots, of which 240 pass. The 80 that are dropped cause a
    // single warning, so a flood cannot fill the log as well.
    EXPECT_EQ(deliver(client, 0x4001, 20), 240u);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Peer client fired shots faster than any weapon does: dropped"), 1);
    EXPECT_EQ(deliver(host, 12, 20), 320u);
    // The budget refills with the time passed to the shots code: half a second brings back 120 of
    // 240. Ten batches offer 160, so the limit and not the supply decides the count.
    m_Shots.Update_PostActorComponents(0.5f);
    EXPECT_EQ(deliver(client, 0x4001, 10), 120u);
    m_Shots.OnNetworkSessionLeft(&network, true);
}

TEST_F(ShotTest, AModifiableShotGrowsItsHitRadiusByTheSizeCategory)
{
    // The config is not passed to anything. The size code finds it by itself once it exists, so it
    // has to stay alive until the last check.
    auto config = std::make_unique<GHProjectData_GlobalConfig>();
    config->m_pProjectile->m_fUpScale = 1.5f;
    config->m_pProjectile->m_fDownScale = 0.5f;
    GHWorld_ProjectileShotInfo info;
    info.m_fShotSizeCategory = 2.0f;
    info.m_bOrdinary = true;
    info.m_fCurrentChargeTicks = 0.0f;
    // Each step of the size category multiplies the radius by the up scale: two steps of 1.5 turn
    // 10 into 22.5. Without the player flag the weapon record does not change the size and the
    // radius stays at the data's 10.
    const std::pair<bool, float> cases[] = {{true, 22.5f}, {false, 10.0f}};
    for (auto [usePlayer, radius] : cases)
    {
        GHWorld_ProjectileShotData& shot = NewShot(0.0f);
        shot.m_bUsePlayer = usePlayer;
        shot.m_pProjectileShotInfo = GHCloneShotInfo(&info);
        // SpawnShot builds the projectile in the mode it is given. The choice of mode and the
        // queueing belong to CreateShot, so this path suits tests that look at the projectile
        // alone.
        MXActorEntry* projectile = m_Shots.SpawnShot(nullptr, shot, ACTOR_NETWORK_LOCAL);
        ASSERT_NE(projectile, nullptr);
        EXPECT_FLOAT_EQ(projectile->GetComponent<MXActorComponent_TriggerShape>()->m_fTriggerRadius, radius)
            << usePlayer;
    }
    // Negative categories use the down scale in the same way, so two steps of 0.5 give 0.25.
    // Category 0 leaves the size as it is.
    EXPECT_FLOAT_EQ(GHProjectileSizeFactor(-2), 0.25f);
    EXPECT_FLOAT_EQ(GHProjectileSizeFactor(0), 1.0f);
}

namespace
{
// Projectiles that fly: each carries the projectile code and a shooter of its own for its clones.
class FlightTest : public ShotTest
{
protected:
    FlightTest()
    {
        // Destroying an actor now marks and queues it, and the memory goes at FlushDestruction.
        // Tests depend on this when they read a shot after the Update that ended it.
        m_pWorld->m_bDeferDestruction = true;
        // This replaces the callback set by the base constructor and does not call it, so these
        // projectiles have no trigger shape. The shooter component comes before the projectile
        // code is initialised, since the code spawns its clones and pattern shots through it.
        m_pWorld->m_Build = [this](MXProjectData_Core_Raw_ActorPrefab*,
                                   MXProjectData_Core_Raw_MXObjectTransform* transform,
                                   tNavTestWorld::tActor& actor)
        {
            actor.m_pObject3D->Init(nullptr, nullptr, nullptr, transform);
            auto* shooter = new GHActorComponent_ProjectileShooter;
            shooter->m_pProjectilePrefab = &m_Prefab;
            actor.m_pEntry->AddComponent(shooter);
            shooter->Init(nullptr, nullptr, nullptr, nullptr);
            auto* code = new GHActorCode_Projectile;
            actor.m_pEntry->AddActorCode(code);
            code->SetActorEntry(actor.m_pEntry.get());
            code->Init_PreComponents(nullptr, nullptr);
            code->Init_PostComponents(0);
            m_apProjectiles.push_back(actor.m_pEntry.get());
        };
    }
    // Flushes what a test left queued while the fixture's members still exist, because the base
    // destructor and the members' own destruction come after this.
    ~FlightTest() override { m_pWorld->FlushDestruction(); }

    // The shot has no shooter, so neither a weapon record nor a player flag comes from one; tests
    // set those on the returned code. The path is the unit vector of the angle in the x-z plane,
    // which is the plane the projectiles fly in.
    GHActorCode_Projectile* Launch(const MXVector3& from, float angle, bool replicate = false)
    {
        GHWorld_ProjectileShotData& shot = NewShot(angle);
        shot.m_vPosition = from;
        shot.m_bMirrored = false;
        const float radians = angle * 3.14159265f / 180.0f;
        shot.m_vIntendedPath = MXVector3(std::cos(radians), 0.0f, std::sin(radians));
        MXActorEntry* projectile = m_Shots.CreateShot(nullptr, shot, replicate);
        return projectile ? projectile->GetActorCode<GHActorCode_Projectile>() : nullptr;
    }
    static MXVector3 PositionOf(const GHActorCode_Projectile* code)
    {
        return code->m_pPositionComponent->m_vPosition;
    }
    // Flies every projectile still alive, then lets the world take the queued ones.
    void Frame(float dt)
    {
        // The loop runs over a copy, because an Update can spawn a clone, which the build callback
        // appends to the list. A clone therefore makes its first move in the next frame.
        for (MXActorEntry* entry : std::vector<MXActorEntry*>(m_apProjectiles))
            if (!entry->m_bDestructionQueued)
                entry->GetActorCode<GHActorCode_Projectile>()->Update(dt);
        // The pointers are taken out before the flush frees the entries they point to. The order
        // of these two steps must stay.
        for (MXActorEntry* entry : m_pWorld->m_apQueued)
            std::erase(m_apProjectiles, entry);
        m_pWorld->FlushDestruction();
    }
};
} // namespace

TEST_F(FlightTest, TheStepIsCutToTheRangeLeftAndTheNextUpdateDespawns)
{
    m_Projectile.m_fSpeed = 600.0f;
    m_Projectile.m_fRange = 50.0f;
    GHActorCode_Projectile* shot = Launch({0.0f, 0.0f, 100.0f}, 0.0f);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->m_fSpeed, 600.0f);
    // A step of 0.1 seconds at speed 600 would be 60 units, but just 50 are left. The shot stops
    // exactly at its range and is still alive; the next Update finds no range left and ends it.
    shot->Update(0.1f);
    EXPECT_NEAR(PositionOf(shot).x, 50.0f, 1e-3f) << "60 units cut to the 50 left";
    EXPECT_FALSE(shot->IsDespawned());
    Frame(0.1f);
    EXPECT_TRUE(m_apProjectiles.empty());

    // A projectile code that never got its data (a prefab placed in a level) has nothing to fly by.
    GHActorCode_Projectile bare;
    bare.Update(0.1f);
    EXPECT_FALSE(bare.IsDespawned());
}

TEST_F(FlightTest, DistanceEventsFireAtOneThresholdWithOrWithoutTheWeaponsRange)
{
    m_Projectile.m_fSpeed = 100.0f;
    m_Projectile.m_fRange = 1000.0f;
    auto* turn = new GHProjectData_ProjectileEvent;
    turn->m_eShotTrigger = GHST_ONDIST;
    turn->m_eShotEvent = GHSE_REDIRECT;
    // The two numbers are easily confused: m_fEventData holds the distance at which the event
    // fires, and m_fTriggerData the angle by which the flight is turned.
    turn->m_fEventData = 30.0f;
    turn->m_fTriggerData = 90.0f;
    m_Projectile.m_apEvents.push_back(turn);
    GHActorCode_Projectile* shot = Launch({0.0f, 0.0f, 100.0f}, 0.0f);
    // At 10 units an update the count reaches 30 in the third one. The direction is checked before
    // each step, so a turn that came too early would fail here.
    for (int update = 1; update <= 3; ++update)
    {
        EXPECT_NEAR(shot->m_vFlightDirection.x, 1.0f, 1e-5f) << update;
        shot->Update(0.1f);
    }
    EXPECT_NEAR(PositionOf(shot).x, 30.0f, 1e-3f);
    EXPECT_NEAR(shot->m_vFlightDirection.z, 1.0f, 1e-5f) << "turned in the third update";
    // The distance count starts again from zero after firing, so the event can fire again on the
    // way.
    EXPECT_EQ(shot->m_aEvents[0].m_fEventAccumulator, 0.0f);

    // A weapon of half range halves the distance: the cut and the count agree, so it fires at 15.
    GHWorld_ProjectileShotInfo info;
    info.m_fRange = 0.5f;
    info.m_fPerkRangeMod = 1.0f;
    shot = Launch({0.0f, 0.0f, 100.0f}, 0.0f);
    // The weapon's range factor of 0.5 shortens the event's distance from 30 to 15. The second
    // step would end at 20 but is cut at 15, so the turn happens at the exact place and not at the
    // end of a whole step.
    shot->SetShotInfo(&info);
    shot->Update(0.1f);
    shot->Update(0.1f);
    EXPECT_NEAR(PositionOf(shot).x, 15.0f, 1e-3f);
    EXPECT_NEAR(shot->m_vFlightDirection.z, 1.0f, 1e-5f);
    // The event fires again and again on this flight, and each time the step is cut. The limit of
    // 200 updates only keeps the loop from running forever if the range did not run out.
    for (int update = 0; update < 200 && !shot->IsDespawned(); ++update)
        shot->Update(0.1f);
    EXPECT_TRUE(shot->IsDespawned()) << "the range runs out";
    // The event is removed from the data before it is deleted, so that m_Projectile, which lives
    // on in the fixture, holds no pointer to freed memory.
    m_Projectile.m_apEvents.clear();
    delete turn;
}

TEST_F(FlightTest, AFinalBounceOfTwoSpawnsOneReflectedCloneThatEndsAtTheNextWall)
{
    AddWall(200.0f, 220.0f);
    AddWall(-220.0f, -200.0f);
    Settle();
    m_Projectile.m_fSpeed = 600.0f;
    // Forty frames of 60 units make 2400, well below this range. When the list becomes empty
    // within the loop, a wall has ended the flight and not the range.
    m_Projectile.m_fRange = 5000.0f;
    m_Projectile.m_bBounce = true;
    m_Projectile.m_iFinalBounce = 2;
    GHActorCode_Projectile* first = Launch({0.0f, 0.0f, 100.0f}, 0.0f);
    int created = 1;
    // Starts with the first projectile in it, so anything found later is a clone. Comparing
    // entries is needed because the list shrinks and grows from frame to frame.
    std::vector<MXActorEntry*> seen(m_apProjectiles);
    for (int frame = 0; frame < 40 && !m_apProjectiles.empty(); ++frame)
    {
        Frame(0.1f);
        for (MXActorEntry* entry : m_apProjectiles)
            if (std::find(seen.begin(), seen.end(), entry) == seen.end())
            {
                seen.push_back(entry);
                ++created;
                const auto* clone = entry->GetActorCode<GHActorCode_Projectile>();
                // A bounce is a new projectile with a higher bounce count, while the one that met
                // the wall stops. With a final bounce of 2 the clone at count 1 still flies, but
                // its own meeting with a wall makes no further clone.
                EXPECT_EQ(clone->m_iBounceCount, 1);
                EXPECT_NEAR(clone->m_vFlightDirection.x, -1.0f, 1e-4f);
                EXPECT_TRUE(first->m_bStopped);
            }
    }
    EXPECT_EQ(created, 2) << "the second wall ends the clone without a further one";
    EXPECT_TRUE(m_apProjectiles.empty());
}

TEST_F(FlightTest, AGhostShotPassesTheWallAndStillRunsItsWallEvents)
{
    AddWall(200.0f, 220.0f);
    Settle();
    m_Projectile.m_fSpeed = 600.0f;
    m_Projectile.m_fRange = 5000.0f;
    m_Projectile.m_bGhostly = true;
    auto* turn = new GHProjectData_ProjectileEvent;
    turn->m_eShotTrigger = GHST_ONHIT_WALL;
    turn->m_eShotEvent = GHSE_REDIRECT;
    turn->m_fTriggerData = 90.0f;
    m_Projectile.m_apEvents.push_back(turn);
    GHActorCode_Projectile* ghost = Launch({150.0f, 0.0f, 100.0f}, 0.0f, true);
    ASSERT_EQ(ghost->m_pActorEntry->m_eNetworkMode, ACTOR_NETWORK_EFFECT_NETWORKED);
    // One step of 60 units takes the shot from 150 to 210, between the wall's faces at 200 and
    // 220. A shot that was held by the wall would have stayed at or before 200.
    ghost->Update(0.1f);
    EXPECT_NEAR(PositionOf(ghost).x, 210.0f, 1e-3f) << "through the wall";
    EXPECT_FALSE(ghost->m_bStopped);
    EXPECT_NEAR(ghost->m_vFlightDirection.z, 1.0f, 1e-5f) << "the wall event ran";
    m_Projectile.m_apEvents.clear();
    delete turn;
}

namespace
{
// Hands out bare particle effects, so what a shot writes on its own effect can be read back.
class tShotParticleService final : public MXParticleInterface
{
public:
    void BindRenderer(MXParticleRenderBinding*) override {}
    void UnbindRenderer() override {}
    // The effect is handed to the caller and stays valid until it comes back through
    // ReleaseEffect, which is the place that deletes it. Any effect still held when the service
    // goes would have nowhere to return to.
    MXParticleEffect* CreateEffect(MXProjectData_Core_Raw_ParticleSystem* const* system, const MXVector3& at,
                                   const MXMatrix3x3& orientation, float scale, bool mirrored) override
    {
        auto* effect = new MXParticleEffect;
        effect->Setup(system, at, orientation, scale, mirrored);
        return effect;
    }
    void SetEffectState(MXParticleEffect*, bool) override {}
    void ReleaseEffect(MXParticleEffect* effect) override
    {
        effect->m_bDead = true;
        delete effect;
    }
    bool WaitForUpdate() override { return true; }
};
} // namespace

// A player's shot glows as one on its own effect; one that passes walls or bodies is drawn over them.
TEST_F(FlightTest, APlayersShotGlowsOnItsOwnEffectAndAGhostlyOrPiercingOneIsDrawnOnTop)
{
    tShotParticleService service;
    auto build = m_pWorld->m_Build;
    // The wrapper keeps a copy of the flight builder and adds a trigger shape and a particle shape
    // to what it makes. The particle shape is initialised within the callback, so its effect
    // already exists when the shot's settings are applied.
    m_pWorld->m_Build = [build](MXProjectData_Core_Raw_ActorPrefab* prefab,
                                MXProjectData_Core_Raw_MXObjectTransform* transform,
                                tNavTestWorld::tActor& actor)
    {
        build(prefab, transform, actor);
        auto* shape = new MXActorComponent_TriggerShape;
        shape->m_pPositionComponent = actor.m_pObject3D;
        actor.m_pEntry->AddComponent(shape);
        auto* look = new MXActorComponent_ParticleShape;
        actor.m_pEntry->AddComponent(look);
        look->Init(nullptr, nullptr, nullptr, transform);
    };
    struct tCase
    {
        bool m_bGhostly, m_bPiercing, m_bOnTop;
    };
    // The four cases are the full table of the two flags: either one is enough to draw the effect
    // on top, and a shot with neither is drawn in the normal order.
    const tCase cases[] = {
        {false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const tCase& c : cases)
    {
        m_Projectile.m_bGhostly = c.m_bGhostly;
        m_Projectile.m_bPiercing = c.m_bPiercing;
        GHActorCode_Projectile* shot = Launch({0.0f, 0.0f, 100.0f}, 0.0f);
        ASSERT_NE(shot, nullptr);
        const MXParticleEffect* effect =
            shot->m_pActorEntry->GetComponent<MXActorComponent_ParticleShape>()->GetParticleEffect();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->m_bDrawOnTop, c.m_bOnTop) << c.m_bGhostly << c.m_bPiercing;
        EXPECT_EQ(std::vector<float>(effect->m_afCustomValues, effect->m_afCustomValues + 4),
                  (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}));
    }
    // The effects go back to the service before it does.
    for (MXActorEntry* projectile : m_apProjectiles)
        m_pWorld->QueueActorDestruction(projectile);
    m_apProjectiles.clear();
    m_pWorld->FlushDestruction();
    m_pWorld->m_Build = build;
}

// A shot that stays attached moves and turns with its shooter, and goes when the shooter goes.
TEST_F(FlightTest, AnAttachedShotFollowsItsParentsMoveAndTurnAndIsDestroyedWithIt)
{
    m_Projectile.m_bStaysAttachedToParent = true;
    tNavTestWorld::tActor& parent = m_pWorld->NewActor({0.0f, 0.0f, 100.0f});
    GHWorld_ProjectileShotData& shot = NewShot(0.0f);
    shot.m_vPosition = {100.0f, 0.0f, 100.0f};
    shot.m_vIntendedPath = {1.0f, 0.0f, 0.0f};
    // The parent is passed as the shooter, and the flag in the data makes the projectile its
    // child. Without the flag a shooter would be just the source of the shot.
    MXActorEntry* projectile = m_Shots.CreateShot(parent.m_pEntry.get(), shot, false);
    ASSERT_NE(projectile, nullptr);
    ASSERT_EQ(projectile->m_pParent, parent.m_pEntry.get());
    auto* code = projectile->GetActorCode<GHActorCode_Projectile>();
    code->Update(0.0f); // the parent's pose is taken as it stands

    // The parent steps 10 along x and turns a quarter, x towards z: the shot 100 ahead of it swings up.
    parent.m_pObject3D->m_vPosition = {10.0f, 0.0f, 100.0f};
    // A quarter turn moves the shot's offset from (100, 0) to (0, 100) in x and z. With the parent
    // now at (10, 100) the shot has to be at (10, 200). The time step of 0 keeps the shot's own
    // flight out of the result.
    parent.m_pObject3D->m_mRotation.SetFromYawPitchRoll(0.0f, 0.0f, 90.0f * MX_DEG_TO_RAD);
    code->Update(0.0f);
    EXPECT_NEAR(PositionOf(code).x, 10.0f, 1e-3f);
    EXPECT_NEAR(PositionOf(code).z, 200.0f, 1e-3f);
    EXPECT_NEAR(code->m_pPositionComponent->m_mRotation.GetRow(0).z, 1.0f, 1e-5f) << "turned with the parent";

    // A parent that stands still carries the shot nowhere.
    code->Update(0.0f);
    // The shot follows the change of its parent's pose since the last update. If the same change
    // were applied again, the shot would leave 200 although nothing had moved.
    EXPECT_NEAR(PositionOf(code).z, 200.0f, 1e-3f);

    m_pWorld->Destroy(parent.m_pEntry.get());
    EXPECT_TRUE(projectile->m_bDestructionQueued) << "in the same update as its parent";
    EXPECT_EQ(projectile->m_pParent, nullptr);
}

// The rotation curve turns the flight by the change of its angle, the other way round when inverted.
TEST_F(FlightTest, TheRotationCurveSteersTheFlightByTheChangeOfItsAngle)
{
    m_Projectile.m_fSpeed = 100.0f;
    m_Projectile.m_fRange = 5000.0f;
    auto* curve = new GHProjectData_ProjectileCurve; // flat: 90 degrees from the start
    curve->m_fMaxValue = 90.0f;
    m_Projectile.m_apRotationCurve.push_back(curve);
    const struct
    {
        bool m_bInvert;
        float m_fUp;
    } kCases[] = {{false, 1.0f}, {true, -1.0f}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.m_bInvert);
        m_Projectile.m_bForceInvertRotation = c.m_bInvert;
        GHActorCode_Projectile* shot = Launch({0.0f, 0.0f, 1000.0f}, 0.0f);
        ASSERT_NE(shot, nullptr);
        // The curve gives 90 degrees from the start, so its first reading is a change of 90. The
        // step is flown before the turn takes effect: the shot moves 10 along x and then points
        // along z.
        shot->Update(0.1f);
        EXPECT_NEAR(PositionOf(shot).x, 10.0f, 1e-3f) << "the first step still along x";
        EXPECT_NEAR(shot->m_vFlightDirection.z, c.m_fUp, 1e-5f);
        shot->Update(0.1f);
        EXPECT_NEAR(PositionOf(shot).z, 1000.0f + 10.0f * c.m_fUp, 1e-3f) << "a steady angle turns no more";
        EXPECT_NEAR(shot->m_vFlightDirection.z, c.m_fUp, 1e-5f);
    }
}

TEST_F(FlightTest, APushThatLimitsTheLifetimeKeepsItsSpeedOverTheSpeedCurveUntilTheLifetimeEnds)
{
    m_Projectile.m_fSpeed = 100.0f;
    m_Projectile.m_fRange = 5000.0f;
    auto* curve = new GHProjectData_ProjectileCurve; // flat: 100 from the start
    curve->m_fMaxValue = 100.0f;
    m_Projectile.m_apSpeedCurve.push_back(curve);
    GHActorCode_Projectile* shot = Launch({0.0f, 0.0f, 1000.0f}, 0.0f);
    ASSERT_NE(shot, nullptr);
    shot->Update(0.1f);
    EXPECT_NEAR(PositionOf(shot).x, 10.0f, 1e-3f);

    GHActorTrigger_GetPushed_Payload push;
    // Three times the speed is the single change under test. The other factors are 1 and leave
    // their values alone, and both effect flags are set so that the push applies whoever owns the
    // shot.
    push.m_fSpeedMod = 3.0f;
    push.m_fRangeMod = 1.0f;
    push.m_fDPSMod = 1.0f;
    push.m_fGravityMod = 1.0f;
    push.m_bEffectPlayerShot = true;
    push.m_bEffectNPCShot = true;
    push.m_fProjectileMaxLifeTime = 0.25f;
    // The payload travels as an untyped pointer, so the reflected type passed with it is what
    // tells the handler how to read it. Calling the handler directly keeps actors and contacts out
    // of the test.
    shot->HandleTrigger(&push, GHActorTrigger_GetPushed_Payload::GetReflectedDataType());
    shot->Update(0.1f);
    EXPECT_FLOAT_EQ(shot->m_fSpeed, 300.0f) << "the curve no longer sets the speed";
    // The shot was at 10 and a step of 0.1 seconds at 300 adds 30. Had the flat curve set the
    // speed again, the shot would be at 20.
    EXPECT_NEAR(PositionOf(shot).x, 40.0f, 1e-3f);
    shot->Update(0.1f);
    EXPECT_FALSE(shot->IsDespawned());
    // The lifetime of 0.25 seconds is not reached after 0.2 and is passed at 0.3, so the third
    // update after the push ends the shot with most of its range unused.
    shot->Update(0.1f);
    EXPECT_TRUE(shot->IsDespawned()) << "0.3 s after a push of 0.25 s";
}

namespace
{
// Takes a copy of each damage payload, since the sender's own may be gone once the call returns.
// The type has to be compared before the cast, because the handler receives an untyped pointer.
struct tDamageLog final : MXActorReactionHandler
{
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        if (type == GHActorTrigger_TakeDamage_Payload::GetReflectedDataType())
            m_aHits.push_back(*static_cast<GHActorTrigger_TakeDamage_Payload*>(payload));
    }
    std::vector<GHActorTrigger_TakeDamage_Payload> m_aHits;
};

// Targets carry contact tags by name, as the data's tags are found. The tags bear their names only while a
// test runs: a tag of that name left behind would hide a later suite's own.
class HitTest : public FlightTest
{
protected:
    // The position in this list is the tag's index: NewTarget uses 0 and 1, and the hero test adds
    // 2 and 3. Reordering it changes what the targets are.
    static constexpr const char* kTagNames[] = {"receive_player_projectile_damage", "mob", "player",
                                                "receive_mob_projectile_damage"};
    HitTest()
    {
        for (uint32_t i = 0; i < 4; ++i)
            Tag(i)->m_strName = kTagNames[i];
        // Lookups by name are cached. The cache is cleared after the names change, or code under
        // test could go on using an answer found before these tags had their names. The destructor
        // does the same after taking the names away.
        MXCachedXRefLookup::GetInstance()->Clear();
    }
    ~HitTest() override
    {
        for (uint32_t i = 0; i < 4; ++i)
            Tag(i)->m_strName.clear();
        MXCachedXRefLookup::GetInstance()->Clear();
    }

    // Registered once, as loaded data's are; the registry numbers them.
    static MXProjectData_ContactTag* Tag(uint32_t index)
    {
        // The tags are made on first use and kept for the whole run, so each test meets the same
        // four objects and has to name them anew.
        static MXProjectData_ContactTag* s_apTags[4] = {
            new MXProjectData_ContactTag, new MXProjectData_ContactTag, new MXProjectData_ContactTag,
            new MXProjectData_ContactTag};
        return s_apTags[index];
    }

    // A target takes player shots by its first tag and counts as a mob only with the second. All
    // targets report to the one log of the fixture, so a hit count covers the whole test unless
    // the test clears it.
    MXActorEntry* NewTarget(const MXVector3& position, bool mob)
    {
        tNavTestWorld::tActor& actor = m_pWorld->NewActor(position, Tag(0), 30.0f);
        if (mob)
        {
            auto* ref = new MXProjectData_ContactTagRef;
            ref->m_pTag = Tag(1);
            actor.m_pShape->m_apContactTags.push_back(ref);
        }
        auto* triggers = new MXActorComponent_Trigger;
        actor.m_pEntry->AddComponent(triggers);
        triggers->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(&m_Log);
        return actor.m_pEntry.get();
    }
    // Delivers the contact straight to the projectile, without any overlap in the physics. A test
    // can so repeat a contact, or let a shot touch something it has not reached.
    static void Touch(GHActorCode_Projectile& shot, MXActorEntry* other)
    {
        MXActorTrigger_TriggerShapeContact_Payload contact;
        contact.m_pActorA = shot.m_pActorEntry;
        contact.m_pActorB = other;
        contact.m_ulData = MXActorTrigger_TriggerShapeContact_Payload::kEnter;
        shot.HandleTrigger(&contact, MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType());
    }

    tDamageLog m_Log;
};
} // namespace

TEST_F(HitTest, APlayerShotDamagesATargetOnceByTheDamageFormulaWithItsStunByRangeLeft)
{
    m_Projectile.m_fDamage = 10.0f;
    m_Projectile.m_fSpeed = 500.0f;
    m_Projectile.m_fRange = 1000.0f;
    MXActorEntry* mob = NewTarget({100.0f, 0.0f, 100.0f}, true);
    GHActorCode_Projectile* shot = Launch({60.0f, 0.0f, 100.0f}, 0.0f);
    GHWorld_ProjectileShotInfo info;
    info.m_fDamagePerShot = 2.0f;
    info.m_fPerkDmgMod = 1.5f;
    info.m_fChargeDPS = 1.0f;
    info.m_fChargeDPSMaxTicks = 2.0f;
    info.m_fCurrentChargeTicks = 1.0f;
    info.m_uiPlayerIndex = 1;
    shot->SetShotInfo(&info);
    // Launch has no shooter, so the shot is made a player's by hand. This decides which of the
    // target's tags is asked for.
    shot->m_bIsPlayer = true;
    shot->m_fRange = 250.0f;
    GHProjectData_ProjectileEvent stun;
    stun.m_eShotTrigger = GHST_DIST_STUN;
    // The list holds events by value, so the shot keeps its own copy of this local.
    shot->m_aEvents.push_back(stun);

    Touch(*shot, mob);
    Touch(*shot, mob);
    ASSERT_EQ(m_Log.m_aHits.size(), 1u) << "once per target";
    const GHActorTrigger_TakeDamage_Payload& hit = m_Log.m_aHits[0];
    // The data's 10 and one charge tick of 1 are added first, and the sum is multiplied by the
    // weapon's 2.0 and the perk's 1.5, which makes 33. Adding the charge after the factors would
    // give 31.
    EXPECT_FLOAT_EQ(hit.m_fAmount, (10.0f + 1.0f) * 2.0f * 1.5f);
    EXPECT_FLOAT_EQ(hit.m_fStunTime, 1.0f) << "(1000 / 500) x 2 x (250 / 1000)";
    EXPECT_EQ(hit.m_uiPlayerIndex, 1u);
    EXPECT_TRUE(hit.m_bPlayerFriendly);
    EXPECT_NEAR(hit.m_vForceVec.x, 1.0f, 1e-5f);
    EXPECT_TRUE(shot->m_bStopped) << "a plain shot stops in its target";

    // A mob's shot leaves an actor that takes only player shots alone.
    MXActorEntry* crate = NewTarget({300.0f, 0.0f, 100.0f}, false);
    GHActorCode_Projectile* mobShot = Launch({260.0f, 0.0f, 100.0f}, 0.0f);
    Touch(*mobShot, crate);
    EXPECT_EQ(m_Log.m_aHits.size(), 1u);
    EXPECT_FALSE(mobShot->m_bStopped);
}

TEST_F(FlightTest, ATemporaryAttachmentGoesWithItsParentAndLeavesNoCallbackBehindWhenItGoesFirst)
{
    auto attach = [this](MXActorEntry* parent)
    {
        tNavTestWorld::tActor& wake = m_pWorld->NewActor({0.0f, 0.0f, 0.0f});
        auto* code = new GHActorCode_TempAttachment;
        wake.m_pEntry->AddActorCode(code);
        code->SetActorEntry(wake.m_pEntry.get());
        code->Init_PreComponents(nullptr, nullptr);
        code->SetParentActor(parent);
        // The second call is deliberate: setting the same parent again must not register the
        // callback twice, or the parent would call the attachment two times when it goes.
        code->SetParentActor(parent);
        return code;
    };
    MXActorEntry* parent = m_pWorld->NewActor({0.0f, 0.0f, 0.0f}).m_pEntry.get();
    GHActorCode_TempAttachment* first = attach(parent);
    EXPECT_EQ(first->m_uiCodeFlags & MXActorCode::kUpdateFlag, 0u) << "never updated";
    EXPECT_EQ(std::count(parent->m_apDestroyCallbacks.begin(), parent->m_apDestroyCallbacks.end(), first), 1)
        << "set twice, registered once";
    MXActorEntry* firstActor = first->GetActorEntry();
    // The attachment goes first here and has to take its callback out of the parent's list.
    // Otherwise the parent, when destroyed later, would call into an object that no longer exists.
    m_pWorld->Destroy(firstActor);
    EXPECT_TRUE(parent->m_apDestroyCallbacks.empty());

    GHActorCode_TempAttachment* second = attach(parent);
    MXActorEntry* secondActor = second->GetActorEntry();
    // In the opposite order the parent's end queues the attachment and clears its parent pointer,
    // so nothing reads the parent afterwards.
    m_pWorld->Destroy(parent);
    EXPECT_TRUE(secondActor->m_bDestructionQueued) << "in the same update as its parent";
    EXPECT_EQ(second->GetParentActor(), nullptr);
}

TEST_F(FlightTest, ALargePlayerShotCarriesAWakeAtItsCentreThatGoesInTheSameUpdateAsTheShot)
{
    auto config = std::make_unique<GHProjectData_GlobalConfig>();
    config->m_pProjectile->m_fUpScale = 1.5f;
    config->m_pProjectile->m_iStartSecondParticle = 2;
    MXProjectData_Core_Raw_ActorPrefab wakePrefab;
    wakePrefab.m_strName = "test_wake";
    std::vector<MXActorEntry*> wakes;
    auto shots = m_pWorld->m_Build;
    m_pWorld->m_Build = [&](MXProjectData_Core_Raw_ActorPrefab* prefab,
                            MXProjectData_Core_Raw_MXObjectTransform* transform, tNavTestWorld::tActor& actor)
    {
        // The prefab's address decides what is built: a projectile that knows its wake prefab, or
        // the wake itself. The wake prefab has to be set inside the callback, because the wake is
        // spawned before SpawnShot returns.
        if (prefab != &wakePrefab)
        {
            shots(prefab, transform, actor);
            actor.m_pEntry->GetActorCode<GHActorCode_Projectile>()->m_pWakePrefab = &wakePrefab;
            return;
        }
        actor.m_pObject3D->Init(nullptr, nullptr, nullptr, transform);
        auto* code = new GHActorCode_TempAttachment;
        actor.m_pEntry->AddActorCode(code);
        code->SetActorEntry(actor.m_pEntry.get());
        code->Init_PreComponents(nullptr, nullptr);
        wakes.push_back(actor.m_pEntry.get());
    };
    m_Projectile.m_bOkToModify = true;
    m_Projectile.m_fRange = 50.0f;
    GHWorld_ProjectileShotInfo info;
    info.m_bOrdinary = true;
    info.m_fSpeed = 1.0f;
    info.m_fRange = 1.0f;
    info.m_fPerkRangeMod = 1.0f;
    info.m_fForceValue = 1.0f;

    // Below the configured size no wake; at it one, scaled by the size and mirrored with the shot.
    const std::pair<float, size_t> sizes[] = {{1.0f, 0u}, {2.0f, 1u}};
    for (auto [size, count] : sizes)
    {
        info.m_fShotSizeCategory = size;
        GHWorld_ProjectileShotData& shot = NewShot(0.0f);
        shot.m_bUsePlayer = true;
        shot.m_bIsPlayer = true;
        shot.m_bMirrored = true;
        shot.m_vIntendedPath = MXVector3(1.0f, 0.0f, 0.0f);
        shot.m_pProjectileShotInfo = GHCloneShotInfo(&info);
        MXActorEntry* projectile = m_Shots.SpawnShot(nullptr, shot, ACTOR_NETWORK_EFFECT_NETWORKED);
        ASSERT_NE(projectile, nullptr);
        ASSERT_EQ(wakes.size(), count) << size;
    }
    MXActorEntry* wake = wakes.back();
    MXActorEntry* carrier = m_apProjectiles.back();
    EXPECT_EQ(wake->m_pParent, carrier) << "attached to its projectile";
    EXPECT_EQ(wake->m_eNetworkMode, ACTOR_NETWORK_EFFECT_NETWORKED) << "in the projectile's mode";
    EXPECT_EQ(wake->GetActorCode<GHActorCode_TempAttachment>()->GetParentActor(), carrier);
    // Two size steps of 1.5 give 2.25, and the mirrored shot makes the x scale negative.
    EXPECT_FLOAT_EQ(wake->GetComponent<MXActorComponent_Object3D>()->m_vScale.x, -2.25f);

    // The projectile's range runs out: it and its wake go in the same update.
    for (int frame = 0; frame < 5 && !carrier->m_bDestructionQueued; ++frame)
        carrier->GetActorCode<GHActorCode_Projectile>()->Update(0.1f);
    ASSERT_TRUE(carrier->m_bDestructionQueued);
    std::erase(m_apProjectiles, carrier);
    // The first flush destroys the projectile, which in turn queues its wake; the wake's memory
    // goes with the second flush. Between the two the wake can still be read.
    m_pWorld->FlushDestruction();
    EXPECT_TRUE(wake->m_bDestructionQueued);
    m_pWorld->FlushDestruction();
    // The callback refers to locals of this test by reference, so it must be replaced before they
    // go out of scope.
    m_pWorld->m_Build = shots;
}

TEST_F(FlightTest, AChokeEventHandsTheRangeLeftToItsPatternAndTheWeaponsProcPatternsFireWithoutItsDamage)
{
    m_Projectile.m_fSpeed = 100.0f;
    m_Projectile.m_fRange = 500.0f;
    GHProjectData_ShotPattern* split = NewPattern({45.0f});
    GHActorCode_Projectile* shot = Launch({0.0f, 0.0f, 100.0f}, 0.0f, true);
    ASSERT_NE(shot, nullptr);
    // One second at speed 100 leaves 400 of the 500. The choke then gives the new shot the
    // distance already flown, 500 - 400 = 100, and takes all that is left from the old one.
    shot->Update(1.0f);
    ASSERT_NEAR(shot->m_fRange, 400.0f, 1e-3f);
    GHProjectData_ProjectileEvent choke;
    choke.m_eShotTrigger = GHST_ONTIME;
    choke.m_eShotEvent = GHSE_TO_CHOKE;
    choke.m_pShotPattern = split;
    shot->m_aEvents.push_back(choke);
    const size_t before = m_apProjectiles.size();
    // The event is run by its index. It was appended last, and afterwards its action is cleared in
    // the shot's own copy, so a second run would do nothing.
    shot->ExecuteShotEvent(shot->m_aEvents.size() - 1);
    ASSERT_EQ(m_apProjectiles.size(), before + 1);
    const auto* choked = m_apProjectiles.back()->GetActorCode<GHActorCode_Projectile>();
    EXPECT_NEAR(choked->m_fRange, 100.0f, 1e-3f) << "the data's 500 less the 400 left";
    EXPECT_NEAR(FiredAngle(m_apProjectiles.back()), 45.0f, 1e-3f);
    EXPECT_EQ(shot->m_fRange, 0.0f);
    EXPECT_EQ(shot->m_aEvents.back().m_eShotEvent, GHSE_NO_ACTION) << "once";

    // A player's upgrades put the rising pattern among the shot's proc patterns and add the fire look.
    m_Projectile.m_bOkToModify = true;
    m_Projectile.m_bActivatesProcs = true;
    GHProjectData_ShotPattern* rising = NewPattern({90.0f});
    GHWorld_ProjectileShotInfo info;
    info.m_bOrdinary = true;
    // These are factors on the data's values. They are set to 1 so that the weapon neither stops
    // the shot nor takes its range away.
    info.m_fSpeed = info.m_fRange = info.m_fPerkRangeMod = info.m_fForceValue = 1.0f;
    info.m_fDamagePerShot = 3.0f;
    info.m_uiShotUpgradeMask = 0x1 | 0x8;
    GHWorld_ProjectileShotData& fired = NewShot(0.0f);
    fired.m_bUsePlayer = true;
    fired.m_bIsPlayer = true;
    fired.m_vIntendedPath = MXVector3(1.0f, 0.0f, 0.0f);
    fired.m_pShotPatternRising = rising;
    fired.m_pProjectileShotInfo = GHCloneShotInfo(&info);
    auto* upgraded = m_Shots.SpawnShot(nullptr, fired, ACTOR_NETWORK_EFFECT_NETWORKED)
                         ->GetActorCode<GHActorCode_Projectile>();
    ASSERT_EQ(upgraded->m_apProcPatterns.size(), 1u);
    EXPECT_EQ(upgraded->m_apProcPatterns[0], rising);
    EXPECT_TRUE(upgraded->m_ulElementMask & 0x4);
    EXPECT_TRUE(upgraded->m_ulEffectMask & 0x4);
    EXPECT_FALSE(upgraded->TryProcElement(kGHElementProcPattern)) << "no arc connector paces procs here";

    // The bit is set by hand, because the regular way to it was refused just above for want of an
    // arc connector. Firing the patterns uses the bit up.
    upgraded->m_ulEffectMask |= kGHEffectPattern;
    const size_t count = m_apProjectiles.size();
    upgraded->FireProcPatterns();
    ASSERT_EQ(m_apProjectiles.size(), count + 1);
    EXPECT_NEAR(FiredAngle(m_apProjectiles.back()), 90.0f, 1e-3f);
    const auto* proc = m_apProjectiles.back()->GetActorCode<GHActorCode_Projectile>();
    ASSERT_NE(proc->GetShotInfo(), nullptr);
    // The proc's shots copy the record of the projectile's own shooter, whose damage is 0 while
    // the patterns fire and 3 again afterwards. If it were not put back, later shots of this
    // projectile would do no weapon damage.
    EXPECT_EQ(proc->GetShotInfo()->m_fDamagePerShot, 0.0f) << "a proc's shots carry no weapon damage";
    EXPECT_FALSE(upgraded->m_ulEffectMask & kGHEffectPattern);
    EXPECT_EQ(upgraded->m_pShootComponent->GetShotInfo()->m_fDamagePerShot, 3.0f) << "restored afterwards";
}

// With the world's arc connector a player's procs fire at a wall, each paced by its element's cooldown: a
// bouncing proc bounces, the next shot within the proc delay stops at the wall, and once the delay has run
// out the proc bounces again. The weapon's proc pattern, whose element has no delay, fires every time.
TEST_F(FlightTest, APlayersProcsFireAtAWallPacedByTheArcConnectorsElementCooldowns)
{
    AddWall(200.0f, 220.0f);
    Settle();
    auto config = std::make_unique<GHProjectData_GlobalConfig>();
    config->m_pElement->m_pfPlayerProcDelay[GH_ELEMENT_PROC_BOUNCE] = 1.0f;
    GHWorldCode_ArcConnector arc;
    arc.SetWorld(m_pWorld.get());
    // Registered like the shots code, so that a projectile can find it through the world. It is a
    // local of the test, hence it must be taken out of the list again before the test ends.
    m_pWorld->m_apWorldCodes.push_back(&arc);
    m_Projectile.m_fSpeed = 600.0f;
    m_Projectile.m_fRange = 5000.0f;
    m_Projectile.m_bOkToModify = true;
    m_Projectile.m_bActivatesProcs = true;
    GHProjectData_ShotPattern* rising = NewPattern({90.0f});
    GHActorComponent_ProjectileShooter* hero = NewShooter({0.0f, 0.0f, 0.0f});
    GHWorld_ProjectileShotInfo info;
    info.m_bOrdinary = true;
    info.m_fSpeed = info.m_fRange = info.m_fPerkRangeMod = info.m_fForceValue = 1.0f;
    info.m_ulElementMask = (1u << GH_ELEMENT_PROC_BOUNCE) | (1u << kGHElementProcPattern);
    info.m_apProcShotPatterns.push_back(rising);

    struct tShot
    {
        float m_fWaitBefore; // s the arc connector runs before the shot
        bool m_bBounces;
    };
    // The delay for bouncing is 1 second. The first shot starts it, the second comes at 0 and the
    // third at 0.5 seconds, both too early, and the fourth at 1.1 is free again. The refused shots
    // do not restart the delay, or the fourth would fail as well.
    const tShot shots[] = {{0.0f, true}, {0.0f, false}, {0.5f, false}, {0.6f, true}};
    for (const tShot& expected : shots)
    {
        arc.Update_PostActorComponents(expected.m_fWaitBefore);
        GHWorld_ProjectileShotData& shot = NewShot(0.0f);
        shot.m_vPosition = MXVector3(0.0f, 0.0f, 100.0f);
        shot.m_vIntendedPath = MXVector3(1.0f, 0.0f, 0.0f);
        shot.m_bUsePlayer = true;
        shot.m_pProjectileShotInfo = GHCloneShotInfo(&info);
        // Shots from earlier rounds stay in the list. This snapshot lets the count below skip them
        // and see just what the current shot has spawned.
        const std::vector<MXActorEntry*> before(m_apProjectiles);
        MXActorEntry* fired = m_Shots.CreateShot(hero->GetActorEntry(), shot, false);
        ASSERT_NE(fired, nullptr);
        const auto* code = fired->GetActorCode<GHActorCode_Projectile>();
        for (int frame = 0; frame < 10 && !code->m_bStopped; ++frame)
            code->GetActorEntry()->GetActorCode<GHActorCode_Projectile>()->Update(0.1f);
        ASSERT_TRUE(code->m_bStopped) << "the wall stops the shot";
        int bounced = 0, procs = 0;
        for (MXActorEntry* entry : m_apProjectiles)
        {
            if (entry == fired || std::find(before.begin(), before.end(), entry) != before.end())
                continue;
            const MXVector3& direction = entry->GetActorCode<GHActorCode_Projectile>()->m_vFlightDirection;
            // Each comparison adds 0 or 1. A reflected clone flies along negative x and the rising
            // pattern's shot along z, so the direction alone tells the two apart.
            bounced += direction.x < -0.5f;
            procs += direction.z > 0.5f;
        }
        EXPECT_EQ(bounced, expected.m_bBounces ? 1 : 0) << "after " << expected.m_fWaitBefore << " s";
        EXPECT_EQ(procs, 1) << "the proc pattern";
    }
    std::erase(m_pWorld->m_apWorldCodes, &arc);
}

// A player's burning shot throws one to three fire bits off the wall it meets, launched away from the wall
// and unable to hurt the players; the fire cooldown of the world's arc connector paces them per player, and a
// shot of no player's throws none.
TEST_F(FlightTest, APlayersBurningShotThrowsFireBitsOffAWallPacedByTheFireCooldown)
{
    AddWall(200.0f, 220.0f);
    Settle();
    MXProjectData_Core_Raw_ActorPrefab bitPrefab;
    bitPrefab.m_strName = "bit_fire";
    std::vector<MXActorEntry*> bits;
    const auto buildShot = m_pWorld->m_Build;
    m_pWorld->m_Build = [&](MXProjectData_Core_Raw_ActorPrefab* prefab,
                            MXProjectData_Core_Raw_MXObjectTransform* transform, tNavTestWorld::tActor& actor)
    {
        // The bit's prefab is known by its address and gets the parts a bit is judged by here: a
        // force weight for its launch and the fire hazard. Anything else goes to the flight
        // builder.
        if (prefab != &bitPrefab)
            return buildShot(prefab, transform, actor);
        actor.m_pObject3D->Init(nullptr, nullptr, nullptr, transform);
        actor.m_pEntry->AddComponent(new GHActorComponent_ForceWeight);
        auto* hazard = new GHActorCode_FireHazard;
        actor.m_pEntry->AddActorCode(hazard);
        hazard->SetActorEntry(actor.m_pEntry.get());
        bits.push_back(actor.m_pEntry.get());
    };
    auto config = std::make_unique<GHProjectData_GlobalConfig>();
    config->m_pElement->m_apElementalBitPrefab[GH_ELEMENT_FIRE] = &bitPrefab;
    config->m_pElement->m_fBitDistMin = 100.0f;
    config->m_pElement->m_fBitDistMax = 300.0f;
    config->m_pElement->m_pfPlayerProcDelay[GH_ELEMENT_FIRE] = 1.0f;
    GHWorldCode_ArcConnector arc;
    arc.SetWorld(m_pWorld.get());
    m_pWorld->m_apWorldCodes.push_back(&arc);
    m_Projectile.m_fRange = 5000.0f;
    GHActorComponent_ProjectileShooter* hero = NewShooter({0.0f, 0.0f, 0.0f});

    struct tShot
    {
        float m_fWaitBefore; // s the arc connector runs before the shot
        uint32_t m_uiPlayer;
        bool m_bThrowsBits;
    };
    // The third shot comes 1.1 seconds after the first, when the cooldown is over, but its index
    // belongs to no player and it throws nothing. The fourth follows without a wait and throws, so
    // the third has not used up player 0's turn.
    const tShot shots[] = {{0.0f, 0u, true}, {0.5f, 0u, false}, {0.6f, 4u, false}, {0.0f, 0u, true}};
    for (const tShot& expected : shots)
    {
        arc.Update_PostActorComponents(expected.m_fWaitBefore);
        GHWorld_ProjectileShotInfo info;
        info.m_bOrdinary = true;
        info.m_fSpeed = info.m_fRange = info.m_fPerkRangeMod = info.m_fForceValue = 1.0f;
        info.m_ulElementMask = 1u << GH_ELEMENT_FIRE;
        info.m_uiPlayerIndex = expected.m_uiPlayer;
        GHWorld_ProjectileShotData& shot = NewShot(0.0f);
        shot.m_vPosition = MXVector3(0.0f, 0.0f, 100.0f);
        shot.m_vIntendedPath = MXVector3(1.0f, 0.0f, 0.0f);
        shot.m_bUsePlayer = true;
        shot.m_pProjectileShotInfo = GHCloneShotInfo(&info);
        // The list is emptied before each shot, so the counts below refer to this shot alone.
        bits.clear();
        MXActorEntry* fired = m_Shots.CreateShot(hero->GetActorEntry(), shot, false);
        ASSERT_NE(fired, nullptr);
        const auto* code = fired->GetActorCode<GHActorCode_Projectile>();
        for (int frame = 0; frame < 10 && !code->m_bStopped; ++frame)
            fired->GetActorCode<GHActorCode_Projectile>()->Update(0.1f);
        ASSERT_TRUE(code->m_bStopped) << "the wall stops the shot";
        const std::string label = "player " + std::to_string(expected.m_uiPlayer) + " after " +
                                  std::to_string(expected.m_fWaitBefore) + " s";
        if (!expected.m_bThrowsBits)
        {
            EXPECT_TRUE(bits.empty()) << label;
            continue;
        }
        EXPECT_GE(bits.size(), 1u) << label;
        EXPECT_LE(bits.size(), 3u) << label;
        for (MXActorEntry* bit : bits)
        {
            EXPECT_LT(bit->m_vPosition.x, 220.0f) << "thrown from the wall's face";
            const auto* weight = bit->GetComponent<GHActorComponent_ForceWeight>();
            // The cosine of 10 degrees is about 0.985, so a launch within 10 degrees of the wall's
            // normal has an x of at most -0.985 and passes the limit of -0.98.
            EXPECT_LT(weight->m_vPushDirection.x, -0.98f) << "away from the wall, within 10 degrees";
            EXPECT_GE(weight->m_fPushSpeed, 100.0f);
            EXPECT_LT(weight->m_fPushSpeed, 300.0f);
            EXPECT_FALSE(bit->GetActorCode<GHActorCode_FireHazard>()->m_bCanHitPlayer);
        }
    }
    // The connector is a local and the world lives longer, so it leaves the world's list before it
    // goes. The callback is put back for the same reason, since it refers to locals of this test.
    std::erase(m_pWorld->m_apWorldCodes, &arc);
    m_pWorld->m_Build = buildShot;
}

TEST_F(HitTest, AShotThatNeedsSightOfItsTargetDamagesNothingBehindAWall)
{
    AddWall(100.0f, 120.0f);
    Settle();
    m_Projectile.m_fDamage = 10.0f;
    m_Projectile.m_bRequiresLineOfSightForDamage = true;
    // The first target stands behind the wall and the second between the shot and the wall. The
    // contact is delivered by hand in both cases, so it is the check of sight and not the wall's
    // collision that prevents the damage.
    const std::pair<float, size_t> targets[] = {{200.0f, 0u}, {60.0f, 1u}};
    for (auto [x, hits] : targets)
    {
        MXActorEntry* mob = NewTarget({x, 0.0f, 0.0f}, true);
        GHActorCode_Projectile* shot = Launch({40.0f, 0.0f, 20.0f}, 0.0f);
        shot->m_bIsPlayer = true;
        Touch(*shot, mob);
        EXPECT_EQ(m_Log.m_aHits.size(), hits) << x;
        EXPECT_TRUE(shot->m_bStopped) << "blocked or not, it ends in the target: " << x;
    }
}

// The shot aims at a mob's centre: a wall lower than the line from the muzzle to that centre hides only the
// legs of a tall mob, while a short mob behind it, or any mob behind a full wall, stays out of reach.
TEST_F(HitTest, AShotThatNeedsSightAimsAtTheMobsCentreSoALowWallHidesOnlyShortMobs)
{
    AddWall(100.0f, 120.0f, 60.0f);    // low: hides what a muzzle at 80 sees below about 50
    AddWall(1100.0f, 1120.0f, 400.0f); // full
    Settle();
    m_Projectile.m_fDamage = 10.0f;
    m_Projectile.m_bRequiresLineOfSightForDamage = true;
    GHMobComponent_Body body;
    // Kept much lower than the tall trigger box on purpose. A centre taken from this height would
    // be hidden by the low wall, so the hit expected on a tall mob with mob code shows that the
    // aim comes from the box.
    body.m_fPhysicsClearanceHeight = 20.0f;
    struct
    {
        float m_fFromX;  // the wall stands 60 to 80 beyond, the target 160
        float m_fTop;    // of the target's trigger box, its bottom at its feet
        bool m_bMobCode; // a generic mob, else only the "mob" tag
        bool m_bHit;
    } const cases[] = {
        {40.0f, 300.0f, false, true}, {40.0f, 300.0f, true, true},     {40.0f, 40.0f, false, false},
        {40.0f, 40.0f, true, false},  {1040.0f, 300.0f, false, false}, {1040.0f, 300.0f, true, false},
    };
    // The wall's far face is half way to the target. A box of 300 has its centre at 150, so the
    // line from 80 rises and clears the wall's 60. A box of 40 has it at 20, and the line has sunk
    // to 50 at the far face and is blocked. For the wall of 400 the tall target's line is at 115,
    // also blocked.
    for (const auto& c : cases)
    {
        m_Log.m_aHits.clear();
        MXActorEntry* target = NewTarget({c.m_fFromX + 160.0f, 0.0f, 0.0f}, true);
        target->GetComponent<MXActorComponent_TriggerShape>()->m_vTriggerBox =
            MXAABB({-30.0f, -30.0f, 0.0f}, {30.0f, 30.0f, c.m_fTop});
        if (c.m_bMobCode)
        {
            auto* mob = new GHActorCode_GenericMob;
            mob->m_pBody = &body;
            target->AddActorCode(mob);
            mob->SetActorEntry(target);
        }
        GHActorCode_Projectile* shot = Launch({c.m_fFromX, 0.0f, 80.0f}, 0.0f);
        shot->m_bIsPlayer = true;
        Touch(*shot, target);
        EXPECT_EQ(m_Log.m_aHits.size(), c.m_bHit ? 1u : 0u)
            << "from " << c.m_fFromX << ", top " << c.m_fTop << (c.m_bMobCode ? ", mob code" : ", tag only");
    }
}

namespace
{
// Records for each evaded bullet whether it was reflected: true when the shot was sent back, false
// when it was let through.
struct tEvadeLog final : MXActorReactionHandler
{
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        if (type == GHActorTrigger_BulletEvaded_Payload::GetReflectedDataType())
            m_abReflections.push_back(
                static_cast<GHActorTrigger_BulletEvaded_Payload*>(payload)->m_bReflection);
    }
    std::vector<bool> m_abReflections;
};
} // namespace

TEST_F(HitTest, AHeroWhoBouncesShotsSendsThemBackAsHisAndOneWhoEvadesLetsThemPass)
{
    tScratchFolder scratch;
    // Both variables are set before the session starts and belong to this scope. The first points
    // the user data folder at the scratch folder, so the test does not touch the real one.
    tScopedEnv userData{"XDG_DATA_HOME", scratch.Path().string()};
    tScopedEnv lan{"KELVARAN_LAN", "loopback"};
    tGHBindingResources bindings;
    std::unique_ptr<MXPlatformServiceLan> services;
    std::unique_ptr<GHGameSession> session;
    GHStartTestSession(scratch, "player", services, session);
    // Nothing is given this prefab's address. The reflection finds it by its name and puts it on
    // the shot's shooter, as the later comparison shows, so the name has to stay as it is.
    MXProjectData_Core_Raw_ActorPrefab fallback;
    fallback.m_strName = "projectiles\\projectile_default";

    m_Projectile.m_fDamage = 10.0f;
    MXActorEntry* hero = NewTarget({100.0f, 0.0f, 100.0f}, false);
    for (uint32_t tag : {2u, 3u})
    {
        auto* ref = new MXProjectData_ContactTagRef;
        ref->m_pTag = Tag(tag);
        hero->GetComponent<MXActorComponent_TriggerShape>()->m_apContactTags.push_back(ref);
    }
    // The id ties the actor to the player status stored below, which carries the same 7. Without
    // the match the shot would find no status and treat the hero as one who neither bounces nor
    // evades.
    hero->m_usNetworkId = 7;
    tEvadeLog evaded;
    hero->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_BulletEvaded>()->AddListener(
        &evaded);
    GHGameSession_Datagram_P2S_PlayerHealthChanged status;
    status.m_ulPlayerIndex = 1;
    status.m_usNetworkId = 7;
    status.m_bBounceBullets = true;
    session->GetCoopSession().StorePlayerStatus(status, 0);

    // A mob's shot turns round as the hero's own, from a fresh projectile; the old one goes.
    GHActorCode_Projectile* shot = Launch({60.0f, 0.0f, 100.0f}, 0.0f);
    Touch(*shot, hero);
    EXPECT_TRUE(m_Log.m_aHits.empty());
    EXPECT_EQ(evaded.m_abReflections, std::vector<bool>{true});
    // Destruction is deferred, so the old shot is merely queued and can still be read and even
    // touched again in the checks that follow.
    EXPECT_TRUE(shot->m_pActorEntry->m_bDestructionQueued);
    EXPECT_EQ(shot->m_pShootComponent->m_pProjectilePrefab, &fallback);
    const auto* back = m_apProjectiles.back()->GetActorCode<GHActorCode_Projectile>();
    ASSERT_NE(back, shot);
    EXPECT_NEAR(back->m_vFlightDirection.x, -1.0f, 1e-4f);
    EXPECT_TRUE(back->m_bIsPlayer);
    EXPECT_EQ(back->m_pOwner, hero);
    Touch(*shot, hero);
    EXPECT_EQ(evaded.m_abReflections.size(), 1u) << "a reflected shot hears nothing more";

    // Evading: the shot flies on through the hero, unharmed and undamaging.
    status.m_bBounceBullets = false;
    status.m_bEvadeDamage = true;
    session->GetCoopSession().StorePlayerStatus(status, 0);
    GHActorCode_Projectile* passing = Launch({60.0f, 0.0f, 100.0f}, 0.0f);
    Touch(*passing, hero);
    EXPECT_TRUE(m_Log.m_aHits.empty());
    EXPECT_EQ(evaded.m_abReflections, (std::vector<bool>{true, false}));
    EXPECT_FALSE(passing->m_bStopped);
    EXPECT_FALSE(passing->m_pActorEntry->m_bDestructionQueued);

    // Neither: the hero takes the hit.
    status.m_bEvadeDamage = false;
    session->GetCoopSession().StorePlayerStatus(status, 0);
    Touch(*Launch({60.0f, 0.0f, 100.0f}, 0.0f), hero);
    EXPECT_EQ(m_Log.m_aHits.size(), 1u);
    // The log is a local while the hero's trigger lives as long as the world, so the listener has
    // to be removed before the log goes.
    hero->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_BulletEvaded>()->RemoveListener(
        &evaded);
    GHEndTestSession(services, session);
}
