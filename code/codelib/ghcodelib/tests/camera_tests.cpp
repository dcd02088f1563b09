// The game's cameras: the follow camera's path does not depend on the frame rate, aims where a single
// player aims and gives way to a custom camera; custom camera zones send their override to players who
// enter and clear it when they leave; the loading camera's fixed view.
#include "Framework/MXSimulationTime.h"
#include "GHNavTestWorld.h"
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "TestLog.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_CustomCameraZone.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/GHActorComponent_FollowCamera.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "gamestates/GHCameras.h"
#include "process/MXCachedXRefLookup.h"
#include "projectdata/GHTags.h"
#include "world/GHWorldUpdateRegions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
// The camera component's side as a camera sees it, without limits.
class OpenRegistration final : public MXCameraRegistrationInterface
{
public:
    void UnregisterCamera(MXGameLogicCamera* camera, float) override
    {
        camera->SetRegistrationInterface(nullptr);
        ++m_iUnregistered;
    }
    void GetCameraBounds(MXVector4& bounds) override { bounds = {-FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX}; }
    int m_iUnregistered = 0;
};

float g_fNow = 0.0f;
GHActorComponent_FollowCamera::tHeroView g_HeroView;

// The co-op centre runs right and back (up to 960 units/s) and climbs.
bool MovingCentre(MXVector3& centre)
{
    centre = {800.0f * std::sin(g_fNow * 1.2f), 0.0f, 150.0f * g_fNow};
    return true;
}

bool FixedCentre(MXVector3& centre)
{
    centre = {500.0f, 0.0f, 200.0f};
    return true;
}

void ReadHeroView(const GHActorCode_Hero*, GHActorComponent_FollowCamera::tHeroView& view)
{
    view = g_HeroView;
}

// A registered camera driven like the world drives it: its update, then the camera component's read.
struct tDrivenCamera
{
    // Data sets the camera's members as a level's record would, before Init.
    explicit tDrivenCamera(GHActorComponent_FollowCamera::tCentreSource centre,
                           void (*data)(GHActorComponent_FollowCamera&) = nullptr)
    {
        GHTestReflection();
        if (data)
            data(m_Camera);
        GHActorComponent_FollowCamera::SetCentreSource(centre);
        GHActorComponent_FollowCamera::SetHeroViewSource(ReadHeroView);
        m_Camera.m_pHero = reinterpret_cast<GHActorCode_Hero*>(&m_Camera); // only handed to the source
        // The camera actor stands at the camera's depth, as placed in a level.
        m_Place.m_vPosition = {0.0f, -2500.0f, 0.0f};
        m_Camera.m_pPositionComponent = &m_Place;
        m_Camera.Init(nullptr, nullptr, nullptr, nullptr);
        // What registering with the world's camera sets up.
        m_Camera.SetRegistrationInterface(&m_Registration);
        m_Camera.m_fTime90V_Controller = m_Camera.m_fTime90V;
        Frame(0.0f);
    }
    ~tDrivenCamera()
    {
        GHActorComponent_FollowCamera::SetCentreSource(nullptr);
        GHActorComponent_FollowCamera::SetHeroViewSource(nullptr);
        g_HeroView = {};
    }
    void Frame(float dt)
    {
        m_Camera.Update(dt);
        MXMatrix3x3 rotation;
        float horizontal = 90.0f, vertical = 0.0f, nearPlane = 5.0f, farPlane = 40000.0f;
        m_Camera.GetCameraState(m_vPosition, rotation, horizontal, vertical, nearPlane, farPlane);
    }
    OpenRegistration m_Registration;
    MXActorComponent_Object3D m_Place;
    GHActorComponent_FollowCamera m_Camera;
    MXVector3 m_vPosition{0.0f, 0.0f, 0.0f};
};

// The focus every sixth of a second over three seconds at that frame rate, from half a second on.
std::vector<MXVector3> FollowPath(int framesPerSecond)
{
    g_fNow = 0.0f;
    tDrivenCamera driven(MovingCentre);
    std::vector<MXVector3> samples;
    const int perSample = framesPerSecond / 6;
    for (int frame = 1; frame <= framesPerSecond * 3; ++frame)
    {
        g_fNow = float(frame) / float(framesPerSecond);
        driven.Frame(1.0f / float(framesPerSecond));
        // From half a second on: before, the camera swings from its place onto the aim shift at some 50
        // units a step, and a step of phase says nothing about the path.
        if (frame % perSample == 0 && frame >= framesPerSecond / 2)
            samples.push_back(driven.m_Camera.GetFocus());
    }
    return samples;
}
} // namespace

TEST(FollowCamera, ThePathAt30And144FramesPerSecondAgrees)
{
    const std::vector<MXVector3> slow = FollowPath(30), fast = FollowPath(144);
    ASSERT_EQ(slow.size(), fast.size());
    float travelled = 0.0f;
    for (std::size_t i = 0; i < slow.size(); ++i)
    {
        // About two fixed steps at the centre's top speed: a step of phase, and two steps at 30 fps
        // reading the same target.
        EXPECT_NEAR(slow[i].x, fast[i].x, 35.0f) << "sample " << i;
        EXPECT_NEAR(slow[i].z, fast[i].z, 35.0f) << "sample " << i;
        EXPECT_NEAR(slow[i].y, fast[i].y, 1.0f) << "sample " << i;
        if (i)
            travelled += std::fabs(slow[i].x - slow[i - 1].x);
    }
    EXPECT_GT(travelled, 1000.0f) << "the camera really followed";
    const MXVector3 end = slow.back();
    EXPECT_GT(end.z, 400.0f + 150.0f * 2.0f) << "and climbed with the centre";
}

TEST(FollowCamera, AimingFullyRightWithTheMouseShiftsTheTargetByAThirdOfTheHalfScreen)
{
    g_HeroView.m_bMouseAim = true;
    g_HeroView.m_vAimScreenPoint = {1.0f, 0.5f};
    tDrivenCamera driven(FixedCentre);
    for (int frame = 0; frame < 600; ++frame)
        driven.Frame(1.0f / 60.0f);
    const MXVector3 expected{500.0f + driven.m_Camera.Unproject(-0.34f, 0.0f).x, -2500.0f, 200.0f + 400.0f};
    EXPECT_NEAR(driven.m_Camera.GetFocus().x, expected.x, 1.0f);
    EXPECT_GT(driven.m_Camera.Unproject(-0.34f, 0.0f).x, 0.0f) << "to the right";
    EXPECT_NEAR(driven.m_Camera.GetFocus().y, expected.y, 1.0f);
    EXPECT_NEAR(driven.m_Camera.GetFocus().z, expected.z, 1.0f);
    EXPECT_EQ(driven.m_Camera.GetZoomOut(), 0.0f) << "one player: no zoom-out";

    // A custom camera zone's override takes the camera there; a snap jumps without smoothing.
    g_HeroView.m_bCameraOverride = true;
    g_HeroView.m_vCameraOverride = {-3000.0f, -1800.0f, 900.0f};
    g_HeroView.m_fCameraSnapTime = 0.5f;
    driven.Frame(1.0f / 30.0f);
    EXPECT_NEAR(driven.m_Camera.GetFocus().x, -3000.0f, 0.01f);
    EXPECT_NEAR(driven.m_Camera.GetFocus().y, -1800.0f, 0.01f);
    EXPECT_EQ(driven.m_Camera.GetZoomOut(), 1.0f) << "the override's zoom-out, taken at once";
}

TEST(FollowCamera, AnUnregisteredCameraStaysAndADestroyedOneLeavesTheStack)
{
    OpenRegistration registration;
    {
        tDrivenCamera driven(MovingCentre);
        driven.m_Camera.SetRegistrationInterface(nullptr);
        const MXVector3 before = driven.m_Camera.GetFocus();
        g_fNow = 2.0f;
        driven.Frame(0.5f);
        EXPECT_EQ(driven.m_Camera.GetFocus().x, before.x);
        driven.m_Camera.SetRegistrationInterface(&registration);
    }
    EXPECT_EQ(registration.m_iUnregistered, 1);
    EXPECT_EQ(g_fCameraZOffset, 0.0f);
}

// Data that would divide the view by zero (or carry NaN into it) falls back to the defaults, each said once.
TEST(FollowCamera, ADistanceOrSpringTimeThatIsNotPositiveFallsBackToTheDefaultWithAWarning)
{
    MXTestLogInterface log;
    tDrivenCamera driven(MovingCentre,
                         [](GHActorComponent_FollowCamera& camera)
                         {
                             camera.m_fCameraDistance = 0.0f;
                             camera.m_fTime90H = -1.0f;
                             camera.m_fTime90Zoom = std::nanf("");
                             camera.m_fViewFrustumHeight = 0.0f;
                         });
    for (float t = 0.0f; t < 2.0f; t += 0.1f)
    {
        g_fNow = t;
        driven.Frame(0.1f);
    }
    for (float value : {driven.m_vPosition.x, driven.m_vPosition.y, driven.m_vPosition.z,
                        driven.m_Camera.GetFocus().x, driven.m_Camera.GetZoomOut()})
        EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(driven.m_Camera.m_fCameraDistance, GHActorComponent_FollowCamera::kDefaultCameraDistance);
    EXPECT_EQ(driven.m_Camera.m_fTime90H, GHActorComponent_FollowCamera::kDefaultTime90H);
    for (const char* name :
         {"m_fCameraDistance is 0", "m_fTime90H is -1", "m_fTime90Zoom is nan", "m_fViewFrustumHeight is 0"})
        EXPECT_EQ(log.Count(3, name), 1) << name;
}

TEST(LoadingCamera, LooksUpFromBelowTheAnchorWithAFixedVerticalFieldOfView)
{
    GHCamera_LoadingScreen camera;
    camera.m_vAnchor = {100.0f, 50.0f, 1000.0f};
    MXVector3 position;
    MXMatrix3x3 rotation;
    float horizontal = 90.0f, vertical = 0.0f, nearPlane = 5.0f, farPlane = 40000.0f;
    camera.GetCameraState(position, rotation, horizontal, vertical, nearPlane, farPlane);
    EXPECT_EQ(horizontal, 0.0f) << "follows the aspect ratio";
    EXPECT_FLOAT_EQ(vertical, 28.8f);
    EXPECT_FLOAT_EQ(position.z, 1000.0f - 754.0f);
    EXPECT_FLOAT_EQ(rotation.m_af[2][1], -1.0f) << "looks along -Y";
    EXPECT_EQ(nearPlane, 5.0f);
    EXPECT_EQ(farPlane, 40000.0f);

    // The close-up without a player to frame leaves the entry as it was.
    GHCamera_PlayerZoom zoom;
    position = {1.0f, 2.0f, 3.0f};
    vertical = 11.0f;
    zoom.GetCameraState(position, rotation, horizontal, vertical, nearPlane, farPlane);
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(vertical, 11.0f);
}

namespace
{
class ZoomCameraTest : public testing::Test, public tNavLevel
{
protected:
    // The close-up turns the hero by the simulation clock: it runs on this test's frame clock at scale 1,
    // not on whatever clock and scale the binary's framework or an earlier test left.
    ZoomCameraTest() : m_Simulation(*MXSimulationTime::GetTimeData())
    {
        m_TimeCell.Set(&m_Time); // the level gives the clock back as it goes
        MXSimulationTime::tTimeData& simulation = *MXSimulationTime::GetTimeData();
        simulation.m_fCurrentScale = simulation.m_fTargetScale = simulation.m_fFactor = 1.0f;
    }
    ~ZoomCameraTest() override { *MXSimulationTime::GetTimeData() = m_Simulation; }

    const MXSimulationTime::tTimeData m_Simulation;
    tPlayerTag m_PlayerTag;
};
} // namespace

// The menus' close-up shows the hero's face: a hero that aimed left turns right over the next frames and
// aims right; only the local hero (the authority) is framed.
TEST_F(ZoomCameraTest, TheCloseUpTurnsTheLocalHeroToFaceRight)
{
    tNavTestWorld::tActor& replica = m_pWorld->NewActor({-500.0f, 0.0f, 0.0f}, m_PlayerTag.m_pTag, 50.0f);
    replica.m_pEntry->m_eNetworkMode = ACTOR_NETWORK_REPLICA;
    tNavTestWorld::tActor& actor = m_pWorld->NewActor({300.0f, 0.0f, 40.0f}, m_PlayerTag.m_pTag, 50.0f);
    actor.m_pEntry->m_eNetworkMode = ACTOR_NETWORK_AUTHORITY;
    auto* hero = new GHActorCode_Hero;
    actor.m_pEntry->AddActorCode(hero);
    hero->m_fCurrentYaw = hero->m_fTargetYaw = -180.0f;
    hero->m_bFacingRight = false;
    hero->m_vAimDirection = hero->m_vLastMouseAim = {-1.0f, 0.0f};

    m_Time.m_fDelta = 0.05f;
    GHCamera_PlayerZoom zoom;
    MXVector3 position;
    MXMatrix3x3 rotation;
    float horizontal = 0.0f, vertical = 0.0f, nearPlane = 5.0f, farPlane = 40000.0f;
    for (int frame = 0; frame < 10; ++frame)
        zoom.GetCameraState(position, rotation, horizontal, vertical, nearPlane, farPlane);
    EXPECT_EQ(hero->m_fCurrentYaw, 0.0f);
    EXPECT_TRUE(hero->m_bFacingRight);
    EXPECT_EQ(hero->m_vAimDirection.x, 1.0f);
    EXPECT_EQ(hero->m_vLastMouseAim.x, 1.0f);
    EXPECT_EQ(hero->m_fInputLockTimer, 0.25f) << "no input turns it away meanwhile";
    EXPECT_GT(position.x, 0.0f) << "the local hero, not the replica";
}

namespace
{
class CameraListener final : public MXActorReactionHandler
{
public:
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        ASSERT_EQ(type, GHActorTrigger_CustomCamera_Payload::GetReflectedDataType());
        m_aReceived.push_back(*static_cast<GHActorTrigger_CustomCamera_Payload*>(payload));
    }
    std::vector<GHActorTrigger_CustomCamera_Payload> m_aReceived;
};

// A bare actor with a trigger component, and with a trigger shape carrying the tag when given one.
MXActorTrigger_TriggerShapeContact* AddTriggers(MXActorEntry& actor, MXProjectData_ContactTag* tag)
{
    auto* triggers = new MXActorComponent_Trigger;
    triggers->SetActorEntry(&actor);
    actor.m_apComponentCodes.push_back(triggers);
    if (tag)
    {
        auto* shape = new MXActorComponent_TriggerShape;
        shape->AddContactTag(tag);
        actor.m_apComponentCodes.push_back(shape);
    }
    return triggers->GetTrigger<MXActorTrigger_TriggerShapeContact>();
}
} // namespace

TEST(CustomCameraZone, APlayerEnteringGetsTheOverrideAndLeavingClearsIt)
{
    GHTestReflection();
    MXTestLogInterface log;
    MXProjectData_ContactTagTopLevel tags;
    auto* player = new MXProjectData_ContactTag;
    player->m_strName = "player";
    tags.m_apTags.push_back(player);
    auto* mob = new MXProjectData_ContactTag;
    mob->m_strName = "mob";
    tags.m_apTags.push_back(mob);
    MXCachedXRefLookup::GetInstance()->Clear();

    MXActorEntry zoneActor, hero, monster;
    auto* transform = new MXActorComponent_Object3D;
    transform->m_vPosition = {1000.0f, 0.0f, 500.0f};
    zoneActor.m_apComponentCodes.push_back(transform);
    MXActorTrigger_TriggerShapeContact* contacts = AddTriggers(zoneActor, nullptr);
    AddTriggers(hero, player);
    AddTriggers(monster, mob);
    CameraListener heard, monsterHeard;
    hero.GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_CustomCamera>()->AddListener(
        &heard);
    monster.GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_CustomCamera>()->AddListener(
        &monsterHeard);

    GHActorCode_CustomCameraZone zone;
    zone.SetActorEntry(&zoneActor);
    zone.m_pTriggerComponent = zoneActor.GetComponent<MXActorComponent_Trigger>();
    zone.m_vCameraPosition = {0.0f, -1500.0f, 300.0f};
    zone.Init_PostComponents(0);
    transform->m_vPosition = {0.0f, 0.0f, 0.0f}; // moving the zone later does not move its camera

    auto touch = [&](MXActorEntry& other, uint32_t kind)
    {
        MXActorTrigger_TriggerShapeContact_Payload payload;
        payload.m_pActorA = &zoneActor;
        payload.m_pActorB = &other;
        payload.m_ulData = kind;
        contacts->Fire(&payload, MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType());
    };
    touch(hero, MXActorTrigger_TriggerShapeContact_Payload::kEnter);
    touch(hero, MXActorTrigger_TriggerShapeContact_Payload::kStay);
    touch(monster, MXActorTrigger_TriggerShapeContact_Payload::kEnter);
    touch(hero, MXActorTrigger_TriggerShapeContact_Payload::kLeave);
    ASSERT_EQ(heard.m_aReceived.size(), 2u);
    EXPECT_TRUE(heard.m_aReceived[0].m_bCustomCamera);
    EXPECT_EQ(heard.m_aReceived[0].m_vCameraOverride.x, 1000.0f);
    EXPECT_EQ(heard.m_aReceived[0].m_vCameraOverride.y, -1500.0f);
    EXPECT_EQ(heard.m_aReceived[0].m_vCameraOverride.z, 800.0f);
    EXPECT_FALSE(heard.m_aReceived[1].m_bCustomCamera);
    EXPECT_TRUE(monsterHeard.m_aReceived.empty()) << "only players";

    // Switched off, the zone sends nothing.
    zone.m_bCameraEnabled = false;
    touch(hero, MXActorTrigger_TriggerShapeContact_Payload::kEnter);
    EXPECT_EQ(heard.m_aReceived.size(), 2u);

    // A zone without a transform takes its position as a world position; an actor without triggers
    // gets nothing and nothing breaks.
    MXActorEntry bare;
    GHActorCode_CustomCameraZone loose;
    loose.SetActorEntry(&bare);
    loose.m_vCameraPosition = {7.0f, 8.0f, 9.0f};
    loose.Init_PostComponents(0);
    EXPECT_EQ(loose.GetWorldCameraPosition().z, 9.0f);
    GHActorCode_CustomCameraZone::SendCustomCamera(&bare, true, {});
    MXCachedXRefLookup::GetInstance()->Clear();
}
