// The arc connector: the living players' centre and box, the point easing toward it or toward the nearest
// magnet in reach, the per-player element cooldowns, the rush rating, and a client that takes the point
// from its host alone.
#include "GHCoopTestNetwork.h"
#include "GHNavTestWorld.h"
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_FollowCamera.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHCoopSession.h"
#include "session/GHGameSession.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/GHWorldNetworkRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
class ArcConnectorTest : public GHSessionTest
{
public:
    void SetUp() override
    {
        GHSessionTest::SetUp();
        GHTestReflection();
        m_pTags = Tags();
        m_pLevel = std::make_unique<tNavLevel>();
        m_World = m_pLevel->m_pWorld.get();
        m_Arc.SetWorld(m_World);
        m_World->m_apWorldCodes.push_back(&m_Arc);
    }
    void TearDown() override
    {
        for (uint32_t slot = 0; slot < 4; ++slot)
            m_pSession->DespawnPlayer(static_cast<int32_t>(slot));
        std::erase(m_World->m_apWorldCodes, &m_Arc);
        m_pLevel.reset();
        GHSessionTest::TearDown();
    }

    // A hero of the next free slot, alive, with a network id of its own.
    MXActorEntry* NewPlayer(const MXVector3& at)
    {
        MXActorEntry* hero = m_World->NewActor(at, m_pTags->m_apTags[0], 10.0f).m_pEntry.get();
        hero->m_usNetworkId = static_cast<uint16_t>(0x10 + m_uiPlayers++);
        EXPECT_NE(m_pSession->AddPlayerActor(hero), 0xFFFF);
        return hero;
    }
    void Kill(uint32_t slot, MXActorEntry* hero)
    {
        GHGameSession_Datagram_P2S_PlayerHealthChanged status;
        status.m_ulPlayerIndex = slot;
        status.m_usNetworkId = hero->m_usNetworkId;
        status.m_bIsDead = true;
        m_pSession->GetCoopSession().StorePlayerStatus(status, 0);
    }
    GHActorCode_ArcMagnet* NewMagnet(const MXVector3& at, float radius, bool withCode = true)
    {
        tNavTestWorld::tActor& actor = m_World->NewActor(at, m_pTags->m_apTags[1], 10.0f);
        if (!withCode)
            return nullptr;
        auto* magnet = new GHActorCode_ArcMagnet;
        magnet->m_fAttractionRadius = radius;
        actor.m_pEntry->AddActorCode(magnet);
        return magnet;
    }
    void Step(float dt, int frames = 1)
    {
        for (int frame = 0; frame < frames; ++frame)
            m_Arc.Update_PostActorComponents(dt);
    }
    MXVector3 Position() const
    {
        MXVector3 out;
        return m_Arc.GetPosition(out);
    }
    MXVector3 Target() const
    {
        MXVector3 out;
        return m_Arc.GetTargetPosition(out);
    }

    // The tags the game looks up by name live for the whole run, as loaded data would.
    static MXProjectData_ContactTagTopLevel* Tags()
    {
        static auto* const s_pTags = []
        {
            auto* tags = new MXProjectData_ContactTagTopLevel;
            tags->m_apTags = {new MXProjectData_ContactTag, new MXProjectData_ContactTag};
            return tags;
        }();
        return s_pTags;
    }
    tGHNamedTag m_PlayerName{Tags()->m_apTags[0], "player"};
    tGHNamedTag m_MagnetName{Tags()->m_apTags[1], "arc_magnet"};

    MXProjectData_ContactTagTopLevel* m_pTags = nullptr;
    std::unique_ptr<tNavLevel> m_pLevel;
    tNavTestWorld* m_World = nullptr;
    GHWorldCode_ArcConnector m_Arc;
    uint32_t m_uiPlayers = 0;
};

void ExpectNear(const MXVector3& actual, const MXVector3& expected, const char* what = "")
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}
} // namespace

// Only living heroes of the session with a network id count: a dead one and a player-tagged actor outside
// the session are left out of the centre, the box and the closest-player search. With nobody counted the
// leader stands in.
TEST_F(ArcConnectorTest, TheCentreBoundsAndClosestPlayerCountOnlyLivingPlayersOfTheSession)
{
    MXActorEntry* first = NewPlayer({0.0f, 0.0f, 0.0f});
    NewPlayer({1000.0f, 0.0f, 0.0f});
    MXActorEntry* dead = NewPlayer({-4000.0f, 0.0f, 0.0f});
    Kill(2, dead);
    m_World->NewActor({9000.0f, 0.0f, 0.0f}, m_pTags->m_apTags[0], 10.0f); // not a hero of the session
    Step(0.0f);

    MXVector3 centre;
    ExpectNear(m_Arc.GetTrueCenter(centre), {500.0f, 0.0f, 0.0f});
    ExpectNear(m_Arc.GetPlayerBounds().m_vMin, {-500.0f, -500.0f, -500.0f});
    ExpectNear(m_Arc.GetPlayerBounds().m_vMax, {1500.0f, 500.0f, 500.0f});
    MXVector3 closest;
    ASSERT_TRUE(m_Arc.GetClosestPlayer(closest));
    ExpectNear(closest, {0.0f, 0.0f, 0.0f}); // a tie keeps the first
    MXVector3 midpoint;
    ExpectNear(m_Arc.GetCameraCentre(midpoint), {250.0f, 0.0f, 0.0f}, "halfway to the leader in slot 0");

    // Everyone dead: the leader's place is the centre.
    Kill(0, first);
    Kill(1, m_pSession->GetPlayer(1, true));
    Step(0.0f);
    ExpectNear(m_Arc.GetTrueCenter(centre), {0.0f, 0.0f, 0.0f});
    ExpectNear(m_Arc.GetPlayerBounds().m_vMax, {500.0f, 500.0f, 500.0f});
}

// The follow camera of a group centres on the group through the connector, not on the leader: four heroes
// spread over a chunk, the leader at one end, and the camera settles halfway between their centre and the
// leader, however the leader moves.
TEST_F(ArcConnectorTest, TheFollowCameraOfAGroupSettlesOnTheConnectorsCameraCentre)
{
    struct tOpen final : MXCameraRegistrationInterface
    {
        void UnregisterCamera(MXGameLogicCamera* camera, float) override
        {
            camera->SetRegistrationInterface(nullptr);
        }
        void GetCameraBounds(MXVector4& bounds) override { bounds = {-1e30f, 1e30f, 1e30f, -1e30f}; }
    } open;
    MXActorEntry* leader = NewPlayer({0.0f, 0.0f, 0.0f});
    for (const float x : {1000.0f, 2000.0f, 3000.0f})
        NewPlayer({x, 0.0f, 0.0f});
    GHActorComponent_FollowCamera camera;
    camera.Init(nullptr, nullptr, nullptr, nullptr);
    camera.SetRegistrationInterface(&open);
    const auto settle = [&] {
        for (int frame = 0; frame < 240; ++frame)
        {
            Step(1.0f / 60.0f);
            camera.Update(1.0f / 60.0f);
            MXVector3 position;
            MXMatrix3x3 rotation;
            float horizontal = 90.0f, vertical = 0.0f, nearPlane = 5.0f, farPlane = 40000.0f;
            camera.GetCameraState(position, rotation, horizontal, vertical, nearPlane, farPlane);
        }
    };
    for (const auto& [leaderX, centreX] : {std::pair{0.0f, 750.0f}, {6000.0f, 4500.0f}})
    {
        leader->m_vPosition.x = leaderX;
        leader->GetComponent<MXActorComponent_Object3D>()->m_vPosition.x = leaderX;
        settle();
        MXVector3 centre;
        EXPECT_NEAR(m_Arc.GetCameraCentre(centre).x, centreX, 1e-2f);
        EXPECT_NEAR(camera.GetFocus().x, centreX, 5.0f) << "leader at " << leaderX;
    }
    camera.SetRegistrationInterface(nullptr);
}

// Four heroes spread over a chunk, the leader at either end: once the camera has settled each of them stands
// inside the view's half width from the camera, the sample's narrow band (1200 high at 2500, 400 more
// zoom-out a player) as well as the defaults; the rule's own pull-back alone cut the far end's hero off.
TEST_F(ArcConnectorTest, TheFollowCameraOfFourSpreadHeroesFramesEveryOne)
{
    struct tOpen final : MXCameraRegistrationInterface
    {
        void UnregisterCamera(MXGameLogicCamera* camera, float) override
        {
            camera->SetRegistrationInterface(nullptr);
        }
        void GetCameraBounds(MXVector4& bounds) override { bounds = {-1e30f, 1e30f, 1e30f, -1e30f}; }
    } open;
    std::vector<MXActorEntry*> heroes;
    for (const float x : {0.0f, 800.0f, 1600.0f, 2400.0f})
        heroes.push_back(NewPlayer({x, 0.0f, 0.0f}));
    const struct
    {
        const char* m_szName;
        float m_fFrustumHeight;
        float m_fZoomOutPerPlayer;
        float m_fLeaderX;
    } cases[] = {
        {"sample, leader left", 1200.0f, 400.0f, 0.0f},
        {"sample, leader right", 1200.0f, 400.0f, 3200.0f},
        {"defaults, leader left", 2000.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        heroes[0]->m_vPosition.x = c.m_fLeaderX;
        heroes[0]->GetComponent<MXActorComponent_Object3D>()->m_vPosition.x = c.m_fLeaderX;
        GHActorComponent_FollowCamera camera;
        camera.m_fViewFrustumHeight = c.m_fFrustumHeight;
        camera.m_fMaxZoomOutPerPlayer = c.m_fZoomOutPerPlayer;
        camera.Init(nullptr, nullptr, nullptr, nullptr);
        camera.SetRegistrationInterface(&open);
        MXVector3 position;
        float vertical = 0.0f;
        for (int frame = 0; frame < 600; ++frame)
        {
            Step(1.0f / 60.0f);
            camera.Update(1.0f / 60.0f);
            MXMatrix3x3 rotation;
            float horizontal = 90.0f, nearPlane = 5.0f, farPlane = 40000.0f;
            camera.GetCameraState(position, rotation, horizontal, vertical, nearPlane, farPlane);
        }
        // The half width the camera sees on the heroes' plane, as the renderer widens the vertical field.
        const float halfWidth = std::fabs(position.y) * std::tan(vertical * 0.5f * 3.14159265f / 180.0f) *
                                GHActorComponent_FollowCamera::kAspect;
        for (MXActorEntry* hero : heroes)
        {
            const float x = hero->GetComponent<MXActorComponent_Object3D>()->m_vPosition.x;
            EXPECT_LT(std::fabs(x - position.x), 0.95f * halfWidth)
                << "hero at " << x << ", camera at " << position.x << " seeing " << halfWidth << " each side";
        }
        camera.SetRegistrationInterface(nullptr);
    }
}

// From rest the point gains its acceleration each frame up to its top speed, arrives when the next step
// would pass the target, then rests for its rest time while the target is further than the unscaled
// distance.
TEST_F(ArcConnectorTest, ThePointAcceleratesArrivesAndRests)
{
    MXActorEntry* hero = NewPlayer({300.0f, 0.0f, 0.0f});
    m_Arc.m_fDistMult = 1.0f;
    m_Arc.m_fAccel = 1000.0f;
    m_Arc.m_fSpeed = 500.0f;
    m_Arc.m_fRestTime = 2.0f;
    const float expected[] = {10.0f, 30.0f, 60.0f, 100.0f, 150.0f, 200.0f, 250.0f, 300.0f};
    for (float x : expected)
    {
        Step(0.1f);
        ExpectNear(Position(), {x, 0.0f, 0.0f});
    }
    EXPECT_NEAR(m_Arc.GetVelocity().x, 500.0f, 1e-3f) << "landed on the target without passing it";
    Step(0.1f);
    ExpectNear(m_Arc.GetVelocity(), {0.0f, 0.0f, 0.0f}, "arrived");
    EXPECT_EQ(m_Arc.GetRestTimer(), 2.0f);

    // The party moves on: the point waits out its rest, then sets off again.
    hero->GetComponent<MXActorComponent_Object3D>()->m_vPosition = MXVector3(1300.0f, 0.0f, 0.0f);
    Step(0.5f, 3);
    ExpectNear(Position(), {300.0f, 0.0f, 0.0f});
    Step(0.5f, 2);
    EXPECT_GT(Position().x, 300.0f) << "moving once the rest is over";
}

// Speed and acceleration are scaled by distance: not at all up to the unscaled distance, the full factor
// from the far distance on, in between along the line. A step that would pass the target lands on it.
TEST_F(ArcConnectorTest, DistanceScalesTheSpeedAndAShortStepArrives)
{
    struct tCase
    {
        float m_fDistMult;
        float m_fDistance;
        float m_fSpeed; // after one frame of 0.1 s from rest, acceleration 50
    };
    const tCase cases[] = {
        {0.0f, 6000.0f, 0.0f},  {0.0f, 5000.0f, 0.0f}, {2.0f, 2525.0f, 7.5f},
        {2.0f, 5000.0f, 10.0f}, {0.0f, 30.0f, 5.0f},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE("mult " + std::to_string(c.m_fDistMult) + " at " + std::to_string(c.m_fDistance));
        GHWorldCode_ArcConnector arc;
        arc.SetWorld(m_World);
        arc.m_fDistMult = c.m_fDistMult;
        MXActorEntry* hero = NewPlayer({c.m_fDistance, 0.0f, 0.0f});
        arc.Update_PostActorComponents(0.1f);
        EXPECT_NEAR(arc.GetVelocity().x, c.m_fSpeed, 1e-4f);
        MXVector3 at;
        EXPECT_NEAR(arc.GetPosition(at).x, c.m_fSpeed * 0.1f, 1e-4f);
        m_pSession->DespawnPlayer(static_cast<int32_t>(m_uiPlayers - 1));
        m_World->Destroy(hero);
        m_uiPlayers = 0;
    }

    // One unit short of the target at 60 frames a second: the step of about 1.67 arrives.
    GHWorldCode_ArcConnector arc;
    arc.SetWorld(m_World);
    arc.m_fAccel = 6000.0f; // 100 a second after the first frame
    arc.m_fRestTime = 0.75f;
    NewPlayer({1.0f, 0.0f, 0.0f});
    arc.Update_PostActorComponents(1.0f / 60.0f);
    MXVector3 at;
    ExpectNear(arc.GetPosition(at), {1.0f, 0.0f, 0.0f});
    ExpectNear(arc.GetVelocity(), {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(arc.GetRestTimer(), 0.75f);
}

// A magnet draws the point while the centre is strictly within its radius; the nearest such magnet wins,
// and of two at the same distance the later one. A magnet-tagged actor without the magnet code is ignored.
TEST_F(ArcConnectorTest, ThePointFollowsTheNearestMagnetInReachAndTheLaterOneOnTies)
{
    NewPlayer({0.0f, 0.0f, 0.0f});
    Step(0.0f);
    ExpectNear(Target(), {0.0f, 0.0f, 0.0f}, "no magnet: the centre");

    NewMagnet({800.0f, 0.0f, 0.0f}, 800.0f); // exactly at its radius: out of reach
    NewMagnet({100.0f, 0.0f, 0.0f}, 1000.0f, false);
    Step(0.0f);
    ExpectNear(Target(), {0.0f, 0.0f, 0.0f});

    NewMagnet({0.0f, 0.0f, 600.0f}, 800.0f);
    Step(0.0f);
    ExpectNear(Target(), {0.0f, 0.0f, 600.0f});
    NewMagnet({-400.0f, 0.0f, 0.0f}, 800.0f);
    Step(0.0f);
    ExpectNear(Target(), {-400.0f, 0.0f, 0.0f}, "the nearer one");
    NewMagnet({400.0f, 0.0f, 0.0f}, 500.0f);
    Step(0.0f);
    ExpectNear(Target(), {400.0f, 0.0f, 0.0f}, "the later of two at the same distance");
}

// A cooldown blocks the player's element from the first call until the configured proc delay has run out;
// other players and elements are free; a slot or element past the table is always blocked.
TEST_F(ArcConnectorTest, ElementCooldownsBlockRepeatsUntilTheProcDelayRunsOut)
{
    auto config = std::make_unique<GHProjectData_GlobalConfig>();
    config->m_pElement->m_pfPlayerProcDelay[GH_ELEMENT_PROC_BOUNCE] = 1.0f;
    ASSERT_EQ(GHProjectData_GlobalConfig::GetGlobalConfig(), config.get());
    struct tCall
    {
        uint32_t m_uiPlayer;
        uint32_t m_uiElement;
        bool m_bBlocked;
    };
    const tCall first[] = {
        {0, GH_ELEMENT_PROC_BOUNCE, false},
        {0, GH_ELEMENT_PROC_BOUNCE, true},
        {1, GH_ELEMENT_PROC_BOUNCE, false},
        {0, GH_ELEMENT_FIRE, false},
        {0, GH_ELEMENT_FIRE, false}, // no delay configured: never blocks
        {4, GH_ELEMENT_PROC_BOUNCE, true},
        {0, 12, true},
        {0, 0xFFFFFFFFu, true},
    };
    for (const tCall& call : first)
        EXPECT_EQ(m_Arc.CheckElementCooldown(call.m_uiPlayer, call.m_uiElement), call.m_bBlocked)
            << "player " << call.m_uiPlayer << ", element " << call.m_uiElement;

    Step(0.6f);
    EXPECT_TRUE(m_Arc.CheckElementCooldown(0, GH_ELEMENT_PROC_BOUNCE)) << "0.4 s left";
    EXPECT_NEAR(m_Arc.GetElementCooldown(0, GH_ELEMENT_PROC_BOUNCE), 0.4f, 1e-5f);
    Step(0.6f);
    EXPECT_FALSE(m_Arc.CheckElementCooldown(0, GH_ELEMENT_PROC_BOUNCE)) << "run out, and armed again";
    EXPECT_TRUE(m_Arc.CheckElementCooldown(0, GH_ELEMENT_PROC_BOUNCE));

    // The hero's timers count down the same way, and stop at the first value at or below 0.
    m_Arc.m_afHeroTimers[2][6] = 0.5f;
    m_Arc.m_bHeroTimersRunning = true;
    Step(0.3f, 3);
    EXPECT_NEAR(m_Arc.m_afHeroTimers[2][6], -0.1f, 1e-5f);
    EXPECT_FALSE(m_Arc.m_bHeroTimersRunning);
}

// The rush rating: 1.0 when the time taken less the pause beats the reference at the fast speed, 0.5 when
// it beats it at the plain speed, else 0.0.
TEST(ArcConnectorRush, TheRatingIsOneHalfOrNothingByTheTimeTaken)
{
    struct tCase
    {
        float m_fMeasure;
        float m_fReference;
        float m_fRating;
    };
    // Speed 200 and multiplier 1.5: 3000 units take 10 s fast and 15 s plain, after the 5 s pause.
    const tCase cases[] = {
        {0.0f, 0.0f, 1.0f},     {14.9f, 3000.0f, 1.0f}, {15.0f, 3000.0f, 0.5f},
        {19.9f, 3000.0f, 0.5f}, {20.0f, 3000.0f, 0.0f}, {60.0f, 3000.0f, 0.0f},
    };
    for (const tCase& c : cases)
    {
        GHWorldCode_ArcConnector arc;
        arc.m_fRushMeasure = c.m_fMeasure;
        arc.m_fRushReference = c.m_fReference;
        EXPECT_EQ(arc.GetRushRating(), c.m_fRating) << c.m_fMeasure << " s for " << c.m_fReference;
    }
}

// A client takes the point and the closest player from its host's datagram (not the true centre, which it
// computes itself); another peer's datagram changes nothing. A host sends on the world's network frames and
// says farewell when it goes.
TEST_F(ArcConnectorTest, AClientFollowsOnlyItsHostsDatagrams)
{
    GHCoopTestPeer host("host"), other("other");
    {
        GHCoopTestNetwork network(false, {&host, &other}, &host);
        GHWorldCode_ArcConnector client;
        client.SetWorld(m_World);
        client.OnNetworkSessionJoined(&network);
        ASSERT_TRUE(network.IsRegistered(GHWorldComponent_ArcConnectorDatagram_S2P::GetReflectedDataType()));
        NewPlayer({100.0f, 0.0f, 0.0f});

        GHWorldComponent_ArcConnectorDatagram_S2P state;
        state.m_vPosition = MXVector2(700.0f, -20.0f);
        state.m_vTrueCenter = MXVector2(5.0f, 5.0f);
        state.m_usActorId = 7;
        state.m_vClosestPlayer = MXVector2(650.0f, 10.0f);
        state.m_bHasClosestPlayer = true;
        network.Deliver(&other, state);
        MXVector3 at;
        ExpectNear(client.GetPosition(at), {0.0f, 0.0f, 0.0f}, "not from the host");

        network.Deliver(&host, state);
        client.Update_PostActorComponents(0.1f);
        ExpectNear(client.GetPosition(at), {700.0f, 0.0f, -20.0f});
        ExpectNear(client.GetTargetPosition(at), {700.0f, 0.0f, -20.0f});
        MXVector3 closest;
        EXPECT_TRUE(client.GetClosestPlayer(closest));
        ExpectNear(closest, {650.0f, 0.0f, 10.0f});
        ExpectNear(client.GetTrueCenter(at), {100.0f, 0.0f, 0.0f}, "its own centre");
        EXPECT_TRUE(network.SentTo<GHWorldComponent_ArcConnectorDatagram_S2P>(&host).empty())
            << "a client sends nothing";
        client.OnNetworkSessionLeft(&network, false);
        EXPECT_FALSE(network.IsRegistered(GHWorldComponent_ArcConnectorDatagram_S2P::GetReflectedDataType()));
        network.End();
    }
    {
        GHCoopTestNetwork network(true, {&other}, nullptr);
        {
            GHWorldCode_ArcConnector hosting;
            hosting.SetWorld(m_World);
            hosting.OnNetworkSessionJoined(&network);
            GHWorldComponent_ArcConnectorDatagram_S2P forged;
            forged.m_vPosition = MXVector2(900.0f, 900.0f);
            network.Deliver(&other, forged);
            MXVector3 at;
            ExpectNear(hosting.GetPosition(at), {0.0f, 0.0f, 0.0f}, "a host moves its own point");
            hosting.Update_PostActorComponents(0.1f);
            EXPECT_TRUE(network.SentTo<GHWorldComponent_ArcConnectorDatagram_S2P>(&other).empty())
                << "only on the world's network frames";
        }
        const auto sent = network.SentTo<GHWorldComponent_ArcConnectorDatagram_S2P>(&other);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->m_usActorId, 0xFFFF);
        EXPECT_FALSE(sent[0]->m_bHasClosestPlayer);
        EXPECT_EQ(sent[0]->m_vPosition.x, 0.0f);
        network.End();
    }
}
