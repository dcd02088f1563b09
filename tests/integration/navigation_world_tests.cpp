// The sample world's navigation level on the real engine, offscreen: its three nav spaces walk their
// platforms at the start and spawn their connectors, and the path finder standing on the first platform
// gets a path to the last one through the world's batched requests. The mobs placed there come up from
// their prefabs and records, stand in their nav spaces and get paths the same way; hits push them by their
// force weight and the ranged mob's weapon fires through its shooter. In the mission, the start layer's
// mobs stand where the player's camera shows them.
#include "Framework/MXTime.h"
#include "MissionPlay.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderPipeline.h"
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "SampleSession.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Projectile.h"
#include "actorcomponents/GHActorComponent_ExtendedBody.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/GHActorTriggers.h"
#include "projectdata/GHMobComponents.h"
#include "projectdata/GHShotPattern.h"
#include "world/GHWorldCode_NavigationRequests.h"
#include "world/MXWorldImpl.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

TEST(NavigationWorldTest, TheSampleLevelBuildsItsNavSpacesAndAnswersAPathAcrossTheGaps)
{
    tStartedSample sample;
    ASSERT_NE(sample.m_pWorld, nullptr);
    RunSampleFrames(*sample.m_pFramework, 5);

    GHActorComponent_NavSpace* spaces[3] = {};
    const char* names[3] = {"nav_space_a", "nav_space_b", "nav_space_c"};
    for (int i = 0; i < 3; ++i)
    {
        MXActorEntry* actor = FindActorOfEntry(*sample.m_pWorld, names[i]);
        ASSERT_NE(actor, nullptr) << names[i];
        spaces[i] = actor->GetComponent<GHActorComponent_NavSpace>();
        ASSERT_NE(spaces[i], nullptr) << names[i];
        EXPECT_TRUE(spaces[i]->IsBuilt()) << names[i];
    }
    // Start and both ledge ends on the first two; the wall at the third one's right end leaves no end there.
    ASSERT_EQ(spaces[0]->m_apConnectors.size(), 3u);
    ASSERT_EQ(spaces[1]->m_apConnectors.size(), 3u);
    ASSERT_EQ(spaces[2]->m_apConnectors.size(), 2u);
    EXPECT_EQ(spaces[0]->m_apConnectors.back()->m_iKind, GHActorComponent_NavConnector::KIND_LEDGE_POS_X);
    EXPECT_EQ(spaces[1]->m_apConnectors.front()->m_iKind, GHActorComponent_NavConnector::KIND_LEDGE_NEG_X);
    EXPECT_EQ(spaces[2]->m_apConnectors.back()->m_iKind, GHActorComponent_NavConnector::KIND_OTHER);
    EXPECT_EQ(GHFindNavSpaceAt({20830, 0, 50}, true, false), spaces[1]);

    MXActorEntry* walker = FindActorOfEntry(*sample.m_pWorld, "nav_walker");
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(walker->GetComponent<GHActorComponent_Navigation>(), nullptr);
    auto* requests = static_cast<GHWorldCode_NavigationRequests*>(
        sample.m_pWorld->GetWorldCode(*GHWorldCode_NavigationRequests::GetStaticType()));
    ASSERT_NE(requests, nullptr);
    const uint64_t id = requests->QueueRequest(walker, {22180, 0, 0}, 500.0f, 0, {0, 0, 0});
    RunSampleFrames(*sample.m_pFramework, 2);
    ASSERT_TRUE(requests->HasResult(id));
    GHWorldCode_NavigationRequests::tRequestResult result;
    requests->TakeResult(id, result);
    ASSERT_TRUE(result.m_bFound);
    EXPECT_EQ(result.m_Path.m_pStartConnector, spaces[0]->m_apConnectors[1]);
    EXPECT_EQ(result.m_Path.m_pNextConnector, spaces[0]->m_apConnectors[2]) << "walk to the ledge first";
    EXPECT_EQ(result.m_Path.m_iKind, 1);
    EXPECT_EQ(result.m_Path.m_pAfterConnector, spaces[1]->m_apConnectors[0]) << "then jump the gap";
    EXPECT_EQ(walker->GetComponent<GHActorComponent_Navigation>()->GetCurrentSpace(), spaces[0]);

    ExpectOnlyKnownSampleWarnings(sample.m_Log);
}

TEST(NavigationWorldTest, TheSampleMobsSpawnFromTheirPrefabsStandInTheirSpacesAndGetPaths)
{
    tStartedSample sample;
    ASSERT_NE(sample.m_pWorld, nullptr);
    RunSampleFrames(*sample.m_pFramework, 8);
    auto* requests = static_cast<GHWorldCode_NavigationRequests*>(
        sample.m_pWorld->GetWorldCode(*GHWorldCode_NavigationRequests::GetStaticType()));
    ASSERT_NE(requests, nullptr);

    const struct
    {
        const char* m_szEntry;
        const char* m_szBody;
        const char* m_szWeapon;
        int32_t m_iStages;
        const char* m_szSpace;
    } kMobs[] = {{"nav_mob_brawler", "sample_brawler", "sample_claw", 3, "nav_space_a"},
                 {"nav_mob_shooter", "sample_shooter", "sample_blaster", 1, "nav_space_b"}};
    for (const auto& entry : kMobs)
    {
        MXActorEntry* actor = FindActorOfEntry(*sample.m_pWorld, entry.m_szEntry);
        ASSERT_NE(actor, nullptr) << entry.m_szEntry;
        auto* mob = actor->GetActorCode<GHActorCode_GenericMob>();
        ASSERT_NE(mob, nullptr) << entry.m_szEntry;
        ASSERT_NE(mob->m_pBody, nullptr) << entry.m_szEntry;
        ASSERT_NE(mob->m_pWeapon, nullptr) << entry.m_szEntry;
        EXPECT_EQ(mob->m_pBody->m_strName, entry.m_szBody);
        EXPECT_EQ(mob->m_pWeapon->m_strName, entry.m_szWeapon);
        EXPECT_EQ(mob->m_iHealthStages, entry.m_iStages) << entry.m_szEntry;
        EXPECT_FLOAT_EQ(mob->m_fCurrentHealth, mob->m_pBody->m_fHealth) << entry.m_szEntry;
        EXPECT_NEAR(mob->m_fSpeedScale, 1.0f, 0.2f) << entry.m_szEntry;

        MXActorEntry* spaceActor = FindActorOfEntry(*sample.m_pWorld, entry.m_szSpace);
        ASSERT_NE(spaceActor, nullptr);
        auto* space = spaceActor->GetComponent<GHActorComponent_NavSpace>();
        ASSERT_NE(mob->m_pPosition, nullptr);
        EXPECT_EQ(GHFindNavSpaceAt(mob->m_pPosition->m_vPosition, false, false), space) << entry.m_szEntry;

        const uint64_t id = requests->QueueRequest(actor, {22180, 0, 0}, 500.0f, 0, {0, 0, 0});
        RunSampleFrames(*sample.m_pFramework, 2);
        ASSERT_TRUE(requests->HasResult(id)) << entry.m_szEntry;
        GHWorldCode_NavigationRequests::tRequestResult result;
        requests->TakeResult(id, result);
        EXPECT_TRUE(result.m_bFound) << entry.m_szEntry;
        EXPECT_NE(result.m_Path.m_pNextConnector, nullptr) << entry.m_szEntry;
        EXPECT_EQ(actor->GetComponent<GHActorComponent_Navigation>()->GetCurrentSpace(), space)
            << entry.m_szEntry;
    }

    // The worm's head spawned its three segments and its tail; one shot over two segments hurts it once.
    MXActorEntry* head = FindActorOfEntry(*sample.m_pWorld, "nav_mob_worm");
    ASSERT_NE(head, nullptr);
    auto* worm = head->GetActorCode<GHActorCode_GenericMob>();
    auto* body = head->GetComponent<GHActorComponent_ExtendedBody>();
    ASSERT_NE(worm, nullptr);
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->GetSegments().size(), 4u);
    // A head that has not moved keeps its whole body where it stands.
    const MXVector3 headPosition = head->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    for (MXActorEntry* segment : body->GetSegments())
    {
        EXPECT_NE(segment->GetActorCode<GHActorCode_ExtraBody>(), nullptr);
        EXPECT_EQ(segment->GetComponent<MXActorComponent_Object3D>()->m_vPosition, headPosition);
    }
    // Each segment is long enough along the trail it follows (its x), at the body's scale, to meet the next
    // one: one body, not a row of cubes with gaps between.
    const MXProjectData_Core_Raw_Mesh* segmentMesh = MXProjectData_Core_Raw_Mesh::FindByName("worm_segment");
    ASSERT_NE(segmentMesh, nullptr);
    const MXVector3 extent = segmentMesh->m_boundingBox.m_vMax - segmentMesh->m_boundingBox.m_vMin;
    EXPECT_GE(extent.x * body->m_fBodyScale, body->m_fSeperationDist) << "segments touch along the trail";
    const float health = worm->m_fCurrentHealth;
    GHActorTrigger_TakeDamage_Payload shot;
    shot.m_fAmount = 10.0f;
    shot.m_uiPlayerIndex = 0;
    shot.m_vDamageOrigin = MXVector3(21900.0f, 0.0f, 300.0f);
    for (int i = 0; i < 2; ++i)
        body->GetSegments()[i]
            ->GetComponent<MXActorComponent_Trigger>()
            ->GetTrigger<GHActorTrigger_TakeDamage>()
            ->Fire(&shot, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    EXPECT_FLOAT_EQ(worm->m_fCurrentHealth, health - 10.0f);

    ExpectOnlyKnownSampleWarnings(sample.m_Log);
}

TEST(NavigationWorldTest, HitsPushTheSampleMobsByTheirForceWeightAndTheRangedMobFiresThroughItsShooter)
{
    tStartedSample sample;
    ASSERT_NE(sample.m_pWorld, nullptr);
    RunSampleFrames(*sample.m_pFramework, 8);

    // The walking mob's weight comes from its body; a hit three classes above it staggers it away.
    MXActorEntry* brawler = FindActorOfEntry(*sample.m_pWorld, "nav_mob_brawler");
    ASSERT_NE(brawler, nullptr);
    auto* mob = brawler->GetActorCode<GHActorCode_GenericMob>();
    auto* weight = brawler->GetComponent<GHActorComponent_ForceWeight>();
    ASSERT_NE(mob, nullptr);
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->m_eWeightClass, mob->m_pBody->m_eWeightClass);
    EXPECT_FLOAT_EQ(weight->m_fWeightValue, mob->m_pBody->m_fWeightValue);
    GHActorTrigger_TakeDamage_Payload hit;
    hit.m_fAmount = 10.0f;
    hit.m_uiPlayerIndex = 0;
    hit.m_eForceClass = static_cast<eGHForceClass>(weight->GetEffectiveWeightClass() + 2);
    hit.m_fForceValue = 300.0f;
    hit.m_vForceVec = MXVector3(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(mob->GetDamageReactionState(&hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType()),
              GHMobState::Stagger());
    EXPECT_EQ(mob->m_iLastForceLevel, 2);
    EXPECT_GT(weight->GetPushVelocity().x, 0.0f);
    EXPECT_TRUE(mob->m_bRepathRequested);

    // The ranged mob's shooter fires the weapon's pattern from its muzzle: the pattern's three pellets fly
    // from there as projectiles of the mob's own prefab.
    MXActorEntry* shooterActor = FindActorOfEntry(*sample.m_pWorld, "nav_mob_shooter");
    ASSERT_NE(shooterActor, nullptr);
    auto* gunner = shooterActor->GetActorCode<GHActorCode_GenericMob>();
    ASSERT_NE(gunner, nullptr);
    ASSERT_NE(gunner->m_pProjectileShooter, nullptr) << "the prefab's shooter is the mob's";
    GHProjectData_ShotPattern* pattern = gunner->m_pWeapon->m_pShotPattern;
    ASSERT_NE(pattern, nullptr);
    EXPECT_TRUE(gunner->m_pProjectileShooter->CanShoot(pattern));
    MXVector3 muzzle = shooterActor->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    gunner->m_pProjectileShooter->GetMuzzlePosition(muzzle, pattern, false);
    EXPECT_FLOAT_EQ(muzzle.z, shooterActor->GetComponent<MXActorComponent_Object3D>()->m_vPosition.z + 60.0f);
    auto projectiles = [&]
    {
        std::vector<MXActorEntry*> found;
        for (MXActorEntry* actor : sample.m_pWorld->GetAllActors())
            if (actor->GetActorCode<GHActorCode_Projectile>() && !actor->m_bDestructionQueued)
                found.push_back(actor);
        return found;
    };
    ASSERT_TRUE(projectiles().empty());
    EXPECT_TRUE(gunner->m_pProjectileShooter->Shoot(pattern, muzzle, 180.0f, false, false, {}, false, {},
                                                    false, false));
    const std::vector<MXActorEntry*> fired = projectiles();
    ASSERT_EQ(fired.size(), pattern->m_apElements.size());
    const MXVector3 start = fired[0]->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    EXPECT_NEAR(start.x, muzzle.x, 1.0f);
    EXPECT_FALSE(gunner->m_pProjectileShooter->CanShoot(pattern)) << "the pattern waits for its fire delay";
    // Its attack choice waits too: the delay before its next ranged attack runs down only while the shooter
    // could fire.
    gunner->m_bHasTarget = true;
    gunner->m_vTargetPoint = muzzle + MXVector3(-600.0f, 0.0f, 0.0f);
    gunner->m_fRangedDelayTimer = 1.0f;
    bool tooCloseToWall = false;
    gunner->ChooseAttackState(0.25f, tooCloseToWall, false);
    EXPECT_FLOAT_EQ(gunner->m_fRangedDelayTimer, 1.0f);
    RunSampleFrames(*sample.m_pFramework, 3);
    ASSERT_FALSE(projectiles().empty());
    EXPECT_LT(projectiles()[0]->GetComponent<MXActorComponent_Object3D>()->m_vPosition.x, start.x)
        << "the pellets fly towards -x";
    for (int frame = 0; frame < 120 && !gunner->m_pProjectileShooter->CanShoot(pattern); ++frame)
        RunSampleFrames(*sample.m_pFramework, 1);
    ASSERT_TRUE(gunner->m_pProjectileShooter->CanShoot(pattern));
    // The gunner's own update and states chose meanwhile.
    gunner->m_bHasTarget = true;
    gunner->m_vTargetPoint = muzzle + MXVector3(-600.0f, 0.0f, 0.0f);
    gunner->m_fRangedDelayTimer = 1.0f;
    gunner->ChooseAttackState(0.25f, tooCloseToWall, false);
    EXPECT_FLOAT_EQ(gunner->m_fRangedDelayTimer, 0.75f);

    ExpectOnlyKnownSampleWarnings(sample.m_Log);
}

// The sample world the program previews: the start layer's two mobs stand inside the render camera's view,
// and the game camera's frustum (the one the mobs' attack choice asks) sees them too.
TEST(MobsInTheSampleWorld, TheStartLayersMobsStandWhereThePlayersCameraShowsThem)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleSessionEngine engine;
    MXFramework* framework = engine.m_Engine.m_pFramework;
    auto* pipeline = static_cast<MXRenderPipelineImpl*>(engine.m_Engine.m_pPipeline);
    ASSERT_NE(pipeline, nullptr);
    framework->SetFrameLimit(1);
    StartGame(engine.m_Engine.m_pResources, framework);
    for (int frame = 0; frame < 30; ++frame)
        framework->RunFrame();

    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    std::vector<MXRenderCamera*> cameras;
    pipeline->CollectCameras(cameras);
    ASSERT_EQ(cameras.size(), 1u);
    auto* gameCameras =
        static_cast<MXWorldComponent_Camera*>(world->GetWorldCode(*MXWorldComponent_Camera::GetStaticType()));
    ASSERT_NE(gameCameras, nullptr);
    ASSERT_TRUE(gameCameras->HasFrustum());
    for (const char* name : {"mob_brawler", "mob_shooter"})
    {
        SCOPED_TRACE(name);
        MXActorEntry* actor = FindActorOfEntry(*world, name);
        ASSERT_NE(actor, nullptr);
        ASSERT_NE(actor->GetActorCode<GHActorCode_GenericMob>(), nullptr);
        // The mob's cube is drawn about its position.
        const MXVector3 center = actor->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
        MXVector3 screen;
        ASSERT_TRUE(cameras[0]->WorldToScreen(screen, center));
        EXPECT_GT(screen.x, 0.05f);
        EXPECT_LT(screen.x, 0.95f);
        EXPECT_GT(screen.y, 0.1f);
        EXPECT_LT(screen.y, 0.9f);
        MXAABB box;
        box.m_vMin = box.m_vMax = center;
        EXPECT_EQ(MXFrustumAABBRejectMask(gameCameras->GetFrustum().m_aPlanes, box) & 0xFu, 0u);
    }
}

namespace
{
// A camera at a place with a far plane of its own.
class tFarPlaneCamera final : public MXGameLogicCamera
{
public:
    void GetCameraState(MXVector3& position, MXMatrix3x3& rotation, float& horizontalFov, float& verticalFov,
                        float& nearPlane, float& farPlane) override
    {
        position = m_vPosition;
        rotation = MXMatrix3x3();
        horizontalFov = 90.0f;
        verticalFov = 0.0f;
        nearPlane = 5.0f;
        farPlane = m_fFar;
    }
    MXVector3 m_vPosition{0.0f, 0.0f, 0.0f};
    float m_fFar = 40000.0f;
};
} // namespace

// The frustum the game camera keeps is the render camera's of the same frame: a camera that brings another
// far plane has it in the very frame it takes over, not a frame later.
TEST(MobsInTheSampleWorld, TheGameCamerasFrustumHasTheFarPlaneOfItsOwnFrame)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tSampleSessionEngine engine;
    MXFramework* framework = engine.m_Engine.m_pFramework;
    auto* pipeline = static_cast<MXRenderPipelineImpl*>(engine.m_Engine.m_pPipeline);
    ASSERT_NE(pipeline, nullptr);
    framework->SetFrameLimit(1);
    StartGame(engine.m_Engine.m_pResources, framework);
    for (int frame = 0; frame < 5; ++frame)
        framework->RunFrame();
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    auto* gameCameras =
        static_cast<MXWorldComponent_Camera*>(world->GetWorldCode(*MXWorldComponent_Camera::GetStaticType()));
    ASSERT_NE(gameCameras, nullptr);
    std::vector<MXRenderCamera*> cameras;
    pipeline->CollectCameras(cameras);
    ASSERT_EQ(cameras.size(), 1u);

    for (const float far : {2000.0f, 40000.0f, 750.0f})
    {
        SCOPED_TRACE(far);
        tFarPlaneCamera camera;
        camera.m_vPosition = gameCameras->GetFinalPosition();
        camera.m_fFar = far;
        gameCameras->RegisterCamera(&camera, 0.0f);
        framework->RunFrame();
        ASSERT_TRUE(gameCameras->HasFrustum());
        const tFrustum& kept = gameCameras->GetFrustum();
        // Plane 4 is the far one: the eye lies the far distance inside it.
        EXPECT_NEAR(kept.m_aPlanes[4].GetDistance(kept.m_vPosition), far, far * 0.01f);
        tFrustum rendered{};
        cameras[0]->GetFrustumData(rendered);
        for (int plane = 0; plane < 6; ++plane)
        {
            EXPECT_FLOAT_EQ(kept.m_aPlanes[plane].d, rendered.m_aPlanes[plane].d) << "plane " << plane;
            EXPECT_FLOAT_EQ(kept.m_aPlanes[plane].c, rendered.m_aPlanes[plane].c) << "plane " << plane;
        }
        gameCameras->UnregisterCamera(&camera, 0.0f);
    }
}
