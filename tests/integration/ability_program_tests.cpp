// The ability objects in the booted sample's mission: the Gunner's cooldown key throws a bouncing charge
// that falls, bounces and sets off its shot on the dummy; a shot through the push area leaves it faster,
// burning and hitting twice as hard; a zap beam armed at the dummy hurts it once, in its one live frame; the
// lightning pylons above the start arc to each other, the arc shocks the hero falling through it and ends
// once a pylon goes; the exit's sensor shows its striped link to its switch.
#include "Framework/MXTime.h"
#include "MissionPlay.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Rendering/MXTrails.h"
#include "SampleSession.h"
#include "WorldChecks.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHActorCode_Projectile.h"
#include "actorcode/abilities/GHActorCode_PushArea.h"
#include "actorcode/abilities/GHActorCode_SpawnAbility.h"
#include "actorcode/element/GHActorCode_ElementalArc.h"
#include "actorcode/hazards/GHActorCode_FireHazard.h"
#include "actorcomponents/GHActorComponent_Overdrive.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "codelib/GHWorldAccess.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "world/MXWorldImpl.h"
#include "worldcomponents/MXWorldComponent_Camera.h"
#include "worldcomponents/MXWorldComponent_TrailManager.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr float kAbilityStep = 1.0f / 30.0f;

struct tAbilityFixedFrames
{
    tAbilityFixedFrames() { MXTime::GetTimeData()->m_fFixedDelta = kAbilityStep; }
    ~tAbilityFixedFrames() { MXTime::GetTimeData()->m_fFixedDelta = 0.0f; }
};

bool AbilityInWorld(MXWorldImpl& world, const MXActorEntry* actor)
{
    const std::vector<MXActorEntry*>& actors = world.GetAllActors();
    return std::find(actors.begin(), actors.end(), actor) != actors.end();
}

MXActorEntry* NewestAbilityActorOfPrefab(MXWorldImpl& world, const std::string& prefab)
{
    MXActorEntry* newest = nullptr;
    for (MXActorEntry* actor : world.GetAllActors())
        if (actor->m_pPrefab && actor->m_pPrefab->m_strName == prefab && !actor->m_bDestructionQueued)
            newest = actor;
    return newest;
}

// The booted sample in its mission, past the level entry, with the local hero and the target dummy.
class AbilitiesInTheMission : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        m_pEngine = std::make_unique<tSampleSessionEngine>();
        m_pFramework = m_pEngine->m_Engine.m_pFramework;
        m_pFrames = std::make_unique<tAbilityFixedFrames>();
        ASSERT_NE(EnterMissionToPlay(*m_pEngine, kAbilityStep), nullptr)
            << "the mission's level entry never finished";
        m_pWorld = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
        ASSERT_NE(m_pWorld, nullptr);
        m_pHeroActor = m_pEngine->Session()->GetPlayer(-1, false);
        ASSERT_NE(m_pHeroActor, nullptr);
        m_pHero = m_pHeroActor->GetActorCode<GHActorCode_Hero>();
        ASSERT_NE(m_pHero, nullptr);
        m_pDummyActor = FindActorOfEntry(*m_pWorld, "target_dummy");
        ASSERT_NE(m_pDummyActor, nullptr);
        m_pDummy = m_pDummyActor->GetActorCode<GHActorCode_GenericMob>();
        ASSERT_NE(m_pDummy, nullptr);
    }
    void RunFrames(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            m_pFramework->RunFrame();
    }

    tScopedEnv m_Mission{"KELVARAN_MISSION", "1"};
    std::unique_ptr<tSampleSessionEngine> m_pEngine;
    std::unique_ptr<tAbilityFixedFrames> m_pFrames; // back to the real clock before the engine goes
    MXFramework* m_pFramework = nullptr;
    MXWorldImpl* m_pWorld = nullptr;
    MXActorEntry* m_pHeroActor = nullptr;
    GHActorCode_Hero* m_pHero = nullptr;
    MXActorEntry* m_pDummyActor = nullptr;
    GHActorCode_GenericMob* m_pDummy = nullptr;
};
} // namespace

// The cooldown key's harpoon throw leaves a charge flying on from its grenade: it falls, bounces off the
// ground, and touching the dummy sets off its single bullet, which hurts it.
TEST_F(AbilitiesInTheMission, TheHarpoonThrowsABouncingChargeThatSetsOffItsShotOnTheDummy)
{
    ASSERT_LT(m_pHeroActor->m_vPosition.x, m_pDummyActor->m_vPosition.x) << "the dummy stands to the right";
    RunFrames(30);
    EXPECT_EQ(NewestAbilityActorOfPrefab(*m_pWorld, "ability_bouncy"), nullptr);
    const float full = m_pDummy->m_fCurrentHealth;

    FocusProgramWindow();
    PushKey(SDL_SCANCODE_E, true);
    MXActorEntry* charge = nullptr;
    for (int frame = 0; frame < 30 && !charge; ++frame)
    {
        m_pFramework->RunFrame();
        charge = NewestAbilityActorOfPrefab(*m_pWorld, "ability_bouncy");
    }
    PushKey(SDL_SCANCODE_E, false);
    ASSERT_NE(charge, nullptr) << "the grenade left its charge";
    auto* ability = charge->GetActorCode<GHActorCode_SpawnAbility>();
    ASSERT_NE(ability, nullptr);
    EXPECT_EQ(ability->m_eAbilityType, SPAWNABILITY_BOUNCY);
    EXPECT_GT(ability->m_vVelocity.x, 600.0f) << "flying on at the grenade's speed, to the right";
    EXPECT_GT(ability->m_fLifetimeLeft, 3.0f);
    EXPECT_FLOAT_EQ(ability->m_fRadius, 20.0f) << "its trigger shape's radius";

    bool fell = false;
    bool bounced = false;
    float lowest = charge->m_vPosition.z;
    for (int frame = 0; frame < 90 && (!bounced || ability->m_iImpacts == 0); ++frame)
    {
        const float vz = ability->m_vVelocity.z;
        m_pFramework->RunFrame();
        if (!AbilityInWorld(*m_pWorld, charge))
            break;
        fell = fell || ability->m_vVelocity.z < 0.0f;
        bounced = bounced || (vz < 0.0f && ability->m_vVelocity.z > 0.0f);
        lowest = std::min(lowest, charge->m_vPosition.z);
    }
    EXPECT_TRUE(fell);
    EXPECT_TRUE(bounced) << "the ground turned its fall round; lowest at " << lowest;
    EXPECT_GE(ability->m_iImpacts, 1) << "the dummy's contact set off its pattern";
    RunFrames(20);
    EXPECT_LT(m_pDummy->m_fCurrentHealth, full);
    RunFrames(130);
    EXPECT_FALSE(AbilityInWorld(*m_pWorld, charge)) << "gone after its 4 s at most";
}

// A thrown object goes as soon as it leaves the mission camera's view, long before its lifetime: the
// charge is set down far to the side of the hero at its own height and removed in the next frames.
TEST_F(AbilitiesInTheMission, AChargeLeavingTheCamerasViewIsDestroyedBeforeItsLifetimeEnds)
{
    RunFrames(30);
    FocusProgramWindow();
    PushKey(SDL_SCANCODE_E, true);
    MXActorEntry* charge = nullptr;
    for (int frame = 0; frame < 30 && !charge; ++frame)
    {
        m_pFramework->RunFrame();
        charge = NewestAbilityActorOfPrefab(*m_pWorld, "ability_bouncy");
    }
    PushKey(SDL_SCANCODE_E, false);
    ASSERT_NE(charge, nullptr);
    auto* ability = charge->GetActorCode<GHActorCode_SpawnAbility>();
    ASSERT_NE(ability, nullptr);
    const MXWorldComponent_Camera* camera = GHGetWorldCameras(m_pWorld);
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->HasFrustum()) << "the mission's camera has drawn a frame";
    RunFrames(2);
    ASSERT_TRUE(AbilityInWorld(*m_pWorld, charge)) << "inside the view it flies on";
    const MXVector3 here = charge->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    MXAABB point(here, here);
    EXPECT_EQ(MXFrustumAABBRejectMask(camera->GetFrustum().m_aPlanes, point) & 0xFu, 0u);

    // Just past the view's left side, at the hero's depth and height: still among the updated actors (far
    // off, an actor sleeps outside the active windows and nothing runs for it).
    MXVector3 away(here.x, here.y, m_pHeroActor->m_vPosition.z);
    for (int step = 0;
         step < 100 &&
         (MXFrustumAABBRejectMask(camera->GetFrustum().m_aPlanes, MXAABB(away, away)) & 0xFu) == 0;
         ++step)
        away.x -= 50.0f;
    away.x -= 100.0f;
    point = MXAABB(away, away);
    ASSERT_NE(MXFrustumAABBRejectMask(camera->GetFrustum().m_aPlanes, point) & 0xFu, 0u);
    charge->GetComponent<MXActorComponent_Object3D>()->m_vPosition = away;
    charge->SetPosition(away, true);
    ability->m_vVelocity = MXVector3();
    ASSERT_GT(ability->m_fLifetimeLeft, 1.0f);
    for (int frame = 0; frame < 5 && AbilityInWorld(*m_pWorld, charge); ++frame)
        m_pFramework->RunFrame();
    EXPECT_FALSE(AbilityInWorld(*m_pWorld, charge)) << "outside the view it is gone";
}

// The push area, moved just short of the dummy, pushes the hero's bullet: faster, further, burning and
// with twice the damage per shot; the dummy takes the hit, catches fire and throws off fire bits.
TEST_F(AbilitiesInTheMission, AShotThroughThePushAreaLeavesFasterBurningAndHittingHarder)
{
    MXActorEntry* area = FindActorOfEntry(*m_pWorld, "push_area");
    ASSERT_NE(area, nullptr) << "the target layer places it";
    ASSERT_NE(area->GetActorCode<GHActorCode_PushArea>(), nullptr);
    // Just short of the dummy, so that the bullet is seen as fired before it enters.
    const MXVector3 between(m_pDummyActor->m_vPosition.x - 100.0f, 0.0f, m_pHeroActor->m_vPosition.z);
    area->GetComponent<MXActorComponent_Object3D>()->m_vPosition = between;
    area->SetPosition(between, true);
    RunFrames(30);
    const float full = m_pDummy->m_fCurrentHealth;

    FocusProgramWindow();
    PushMouseButton(SDL_BUTTON_LEFT, true);
    GHActorCode_Projectile* bullet = nullptr;
    for (int frame = 0; frame < 15 && !bullet; ++frame)
    {
        m_pFramework->RunFrame();
        for (MXActorEntry* actor : m_pWorld->GetAllActors())
            if (auto* shot = actor->GetActorCode<GHActorCode_Projectile>();
                shot && !shot->IsDespawned() && shot->m_pData && shot->m_pData->m_strName == "sample_bullet")
                bullet = shot;
    }
    PushMouseButton(SDL_BUTTON_LEFT, false);
    ASSERT_NE(bullet, nullptr);
    ASSERT_LT(bullet->GetActorEntry()->m_vPosition.x, between.x - 40.0f) << "seen before the area";
    EXPECT_NEAR(bullet->m_fSpeed, 1500.0f, 1.0f) << "as fired";
    EXPECT_EQ(bullet->m_ulElementMask & GHActorCode_PushArea::kFire, 0u);
    ASSERT_NE(bullet->GetShotInfo(), nullptr);
    const float damage = bullet->GetShotInfo()->m_fDamagePerShot;
    MXActorEntry* bulletActor = bullet->GetActorEntry();
    // The frame the area's contact begins, the push is applied.
    for (int frame = 0; frame < 10 && AbilityInWorld(*m_pWorld, bulletActor) &&
                        (bullet->m_ulElementMask & GHActorCode_PushArea::kFire) == 0;
         ++frame)
        m_pFramework->RunFrame();
    ASSERT_TRUE(AbilityInWorld(*m_pWorld, bulletActor));
    EXPECT_NE(bullet->m_ulElementMask & GHActorCode_PushArea::kFire, 0u) << "set alight";
    EXPECT_NEAR(bullet->m_fSpeed, 1875.0f, 1.0f) << "a quarter faster";
    EXPECT_NEAR(bullet->GetShotInfo()->m_fDamagePerShot, 2.0f * damage, 1e-3f);
    RunFrames(20);
    EXPECT_LT(m_pDummy->m_fCurrentHealth, full) << "the pushed shot hit the dummy";
    // The player's burning hit takes hold of the dummy, which throws off bits of fire.
    const MXActorEntry* bit = NewestAbilityActorOfPrefab(*m_pWorld, "bit_fire");
    ASSERT_NE(bit, nullptr) << "the burning dummy threw off fire bits";
    const auto* burning = bit->GetActorCode<GHActorCode_FireHazard>();
    ASSERT_NE(burning, nullptr);
    EXPECT_FALSE(burning->m_bCanHitPlayer);
}

// A zap beam made at the dummy and armed by the test, as its creator: the dummy takes the beam's damage in
// the beam's live frame only; the spent beam is removed.
TEST_F(AbilitiesInTheMission, AZapBeamArmedAtTheDummyHurtsItOnceInItsLiveFrame)
{
    auto* prefab = MXProjectData_Core_Raw_ActorPrefab::FindByName("zap_beam");
    ASSERT_NE(prefab, nullptr);
    RunFrames(5);
    const float full = m_pDummy->m_fCurrentHealth;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = m_pDummyActor->m_vPosition;
    transform.UpdateTransforms();
    MXActorEntry* beamActor = m_pWorld->CreateActor(prefab, &transform, nullptr, false, nullptr, false);
    ASSERT_NE(beamActor, nullptr);
    auto* beam = beamActor->GetActorCode<GHActorCode_ZapBeam>();
    ASSERT_NE(beam, nullptr);
    beam->Arm(25.0f, true);
    for (int frame = 0; frame < 10 && !beam->IsSpent(); ++frame)
        m_pFramework->RunFrame();
    ASSERT_TRUE(beam->IsSpent());
    const float hurt = m_pDummy->m_fCurrentHealth;
    EXPECT_LT(hurt, full) << "the live frame's contact hurt the dummy";
    EXPECT_GE(hurt, full - 50.0f) << "at most its entry and its stay in that one frame";
    m_pWorld->QueueActorDestruction(beamActor);
    RunFrames(10);
    EXPECT_FLOAT_EQ(m_pDummy->m_fCurrentHealth, hurt) << "nothing after it was spent";
}

// The pylons above the start wake and one arcs to the other; the arc keeps a hull and a ribbon, shocks the
// hero dropped through it, and goes shortly after a pylon does.
TEST_F(AbilitiesInTheMission, ThePylonsArcToEachOtherTheArcShocksTheHeroAndEndsWhenAPylonGoes)
{
    MXActorEntry* left = FindActorOfEntry(*m_pWorld, "pylon_left");
    MXActorEntry* right = FindActorOfEntry(*m_pWorld, "pylon_right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    MXActorEntry* arc = nullptr;
    for (int frame = 0; frame < 60 && !arc; ++frame)
    {
        m_pFramework->RunFrame();
        arc = NewestAbilityActorOfPrefab(*m_pWorld, "arc_lightning");
    }
    ASSERT_NE(arc, nullptr) << "the pylons arc once awake";
    RunFrames(3);
    EXPECT_EQ(NewestAbilityActorOfPrefab(*m_pWorld, "arc_lightning"), arc)
        << "one arc: the second pylon found the first's";
    auto* code = arc->GetActorCode<GHActorCode_ElementalArc>();
    auto* body = arc->GetComponent<GHActorComponent_ElementalArc>();
    ASSERT_NE(code, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE((code->GetSource() == left && code->GetTarget() == right) ||
                (code->GetSource() == right && code->GetTarget() == left));
    EXPECT_TRUE(body->IsHullBuilt());
    EXPECT_TRUE(body->GetStandardTrail() || body->GetDamageTrail()) << "a ribbon shows";
    auto* trails = static_cast<MXWorldComponent_TrailManager*>(
        m_pWorld->GetWorldCode(*MXWorldComponent_TrailManager::GetStaticType()));
    ASSERT_NE(trails, nullptr) << "the mission world has the trail service";
    EXPECT_FALSE(trails->GetManager()->GetTrails().empty());

    // The exit's sensor shows its link to the switch it pairs with, drawn by the level's complex triggers.
    MXActorEntry* sensor = FindActorOfEntry(*m_pWorld, "sensor");
    ASSERT_NE(sensor, nullptr);
    auto* link = sensor->GetComponent<GHActorComponent_Trail>();
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->m_pTrailInfo, nullptr) << "the link's look resolved";
    ASSERT_NE(link->GetTrailEffect(), nullptr) << "the ribbon is drawn";
    const auto& ribbon = *static_cast<const MXTrailEffectImpl*>(link->GetTrailEffect());
    ASSERT_EQ(ribbon.GetLiveCount(), 4u);
    const float fromX = ribbon.GetLivePoint(0).m_vEdgeA.x;
    const float toX = ribbon.GetLivePoint(3).m_vEdgeA.x;
    EXPECT_TRUE(std::fabs(fromX - sensor->m_vPosition.x) < 1.0f ||
                std::fabs(toX - sensor->m_vPosition.x) < 1.0f)
        << "one end at the sensor";
    EXPECT_NEAR(std::fabs(ribbon.GetLivePoint(0).m_vEdgeA.z - ribbon.GetLivePoint(0).m_vEdgeB.z), 20.0f, 0.1f)
        << "10 either side across the link";
    EXPECT_NEAR(ribbon.GetLivePoint(3).m_fU, 300.0f / 50.0f, 0.05f)
        << "one stripe per 50 of the 300 to the switch";

    // Dropped above the middle of the arc, the hero falls through it and is shocked.
    const float health = m_pHero->m_fHealth;
    const MXVector3 above((left->m_vPosition.x + right->m_vPosition.x) * 0.5f, m_pHeroActor->m_vPosition.y,
                          left->m_vPosition.z + 150.0f);
    auto* motion = m_pHeroActor->GetComponent<MXActorComponent_Motion>();
    ASSERT_NE(motion, nullptr);
    if (motion->m_pPositionComponent)
        motion->m_pPositionComponent->m_vPosition = above;
    if (MXPhysicsCharacterController* controller = motion->GetCharacterController())
        controller->Move(above, false, 0, motion->m_uiQueryGroupMask, false);
    m_pHeroActor->SetPosition(above, true);
    for (int frame = 0; frame < 60 && m_pHero->m_fHealth == health; ++frame)
        m_pFramework->RunFrame();
    EXPECT_LT(m_pHero->m_fHealth, health)
        << "the arc's hazard shocked the hero, now at " << m_pHeroActor->m_vPosition.x << ", "
        << m_pHeroActor->m_vPosition.z;

    // A pylon goes: the arc ends within a quarter second and a frame, then goes itself.
    m_pWorld->QueueActorDestruction(code->GetSource() == left ? right : left);
    for (int frame = 0; frame < 15 && AbilityInWorld(*m_pWorld, arc); ++frame)
        m_pFramework->RunFrame();
    EXPECT_FALSE(AbilityInWorld(*m_pWorld, arc));
}
