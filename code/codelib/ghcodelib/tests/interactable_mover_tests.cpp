// Things that move and carry: the path mover (a shuttle per activation, open, closed and ping-pong paths,
// start-stop phases, easing), the thrown buzzsaw (its flight, walls, one tether per mob and the release),
// and the squid taxi (tether ranges, the prime countdown, the drag of the living players and the flight's
// end). Hand-built actors in a small world with real physics.
#include "GHNavTestWorld.h"
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "actor/MXActorEntry.h"
#include "actorcode/interactable/GHActorCode_HandSquid.h"
#include "actorcode/interactable/GHActorCode_MoveMe.h"
#include "actorcode/interactable/GHActorCode_MoverRocket.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "projectdata/GHProjectData_PathNodes.h"
#include "session/GHGameSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
using tContact = MXActorTrigger_TriggerShapeContact_Payload;

// Every payload of one trigger type an actor receives.
template <typename Payload> struct tHeard final : MXActorReactionHandler
{
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        if (type == Payload::GetReflectedDataType())
            m_aPayloads.push_back(*static_cast<Payload*>(payload));
    }
    std::vector<Payload> m_aPayloads;
};

class MoverTest : public GHSessionTest
{
public:
    void SetUp() override
    {
        GHSessionTest::SetUp();
        GHTestReflection();
        m_pLevel = std::make_unique<tNavLevel>();
        m_pPlayer = std::make_unique<tNavLevel::tPlayerTag>();
        m_pMob = std::make_unique<tNavLevel::tMobTag>();
        m_World = m_pLevel->m_pWorld.get();
        m_World->m_bDeferDestruction = true;
    }
    void TearDown() override
    {
        m_pLevel->m_pWorld.reset();
        m_pMob.reset();
        m_pPlayer.reset();
        m_pLevel.reset();
        GHSessionTest::TearDown();
    }
    MXProjectData_ContactTag* PlayerTag() const { return m_pPlayer->m_pTag; }
    MXProjectData_ContactTag* MobTag() const { return m_pMob->m_pTag; }

    static MXVector3 PositionOf(const MXActorEntry* actor)
    {
        return actor->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    }

    GHActorCode_MoveMe* NewMover(const MXVector3& at)
    {
        tNavTestWorld::tActor& actor = m_World->NewActor(at);
        auto* mover = new GHActorCode_MoveMe;
        actor.m_pEntry->AddActorCode(mover);
        return mover;
    }
    // A path of nodes at these offsets from the mover's start, each at `speed`.
    static void SetPath(GHActorCode_MoveMe* mover, const std::vector<MXVector3>& offsets, float speed)
    {
        for (const MXVector3& offset : offsets)
        {
            auto* node = new GHProjectData_PathNode;
            node->m_pTransform->m_LocalTransform->m_vPosition = offset;
            node->m_fSpeed = speed;
            mover->m_pPathNodes->m_apNodes.push_back(node);
        }
    }
    static void Init(GHActorCode_MoveMe* mover, const MXVector3& at)
    {
        MXProjectData_Core_Raw_MXObjectTransform placement;
        placement.m_LocalTransform->m_vPosition = at;
        placement.UpdateTransforms();
        mover->Init_PreComponents(nullptr, &placement);
        mover->Init_PostComponents(0);
    }

    std::unique_ptr<tNavLevel> m_pLevel;
    std::unique_ptr<tNavLevel::tPlayerTag> m_pPlayer;
    std::unique_ptr<tNavLevel::tMobTag> m_pMob;
    tNavTestWorld* m_World = nullptr;
};

bool Near(const MXVector3& a, const MXVector3& b, float tolerance = 0.01f)
{
    return (a - b).Length() <= tolerance;
}
} // namespace

// Without a path the mover waits; each activation sends it, at 800 units a second, to the far end
// (start + (500, 0, 500), 707 units: 54 frames) and the next one back to the start. It is always updated
// and its body is kinematic.
TEST_F(MoverTest, TheDefaultMoverShuttlesToItsEndPointAndBackPerActivation)
{
    const MXVector3 start(100.0f, 0.0f, 50.0f);
    GHActorCode_MoveMe* mover = NewMover(start);
    Init(mover, start);
    MXActorEntry* actor = mover->GetActorEntry();
    EXPECT_EQ(actor->m_ulUpdateRegionMask, ~0ull);
    EXPECT_TRUE(actor->m_bNoUpdateRegion);
    EXPECT_EQ(actor->m_bBuiltFromNetwork, 1u) << "the body-kind flag: kinematic";

    for (int frame = 0; frame < 60; ++frame)
        mover->Update(kFrame);
    EXPECT_TRUE(Near(PositionOf(actor), start)) << "not sent yet";

    for (const MXVector3& goal : {start + MXVector3(500.0f, 0.0f, 500.0f), start})
    {
        mover->SendToOtherEnd();
        int frames = 0;
        while (mover->m_bMoving && frames < 200)
        {
            mover->Update(kFrame);
            ++frames;
        }
        EXPECT_EQ(frames, 54);
        EXPECT_TRUE(Near(PositionOf(actor), goal, 1e-3f));
    }
}

// The same three nodes run open (rest at the last), closed (back to the start at the speed to base, then
// node 0 again) and ping-pong (back down the nodes to the start and out again). The targets are listed in
// the order the mover reaches them.
TEST_F(MoverTest, PathsRunOpenClosedAndPingPong)
{
    const MXVector3 start(0.0f, 0.0f, 0.0f);
    const std::vector<MXVector3> nodes = {{300.0f, 0.0f, 0.0f}, {300.0f, 0.0f, 300.0f}, {0.0f, 0.0f, 300.0f}};
    struct tCase
    {
        const char* m_szName;
        bool m_bClosed;
        bool m_bReturn;
        std::vector<int> m_aiReached; // node index, -1 the start
    };
    const tCase cases[] = {
        {"open", false, false, {0, 1, 2}},
        {"closed", true, false, {0, 1, 2, -1, 0, 1}},
        {"ping-pong", false, true, {0, 1, 2, 1, 0, -1, 0, 1}},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szName);
        GHActorCode_MoveMe* mover = NewMover(start);
        SetPath(mover, nodes, 600.0f);
        mover->m_fTravelSpeed = 600.0f;
        mover->m_fNavSpeedToBase = 600.0f;
        mover->m_bNavClosedPath = test.m_bClosed;
        mover->m_bNavReturnAtEnd = test.m_bReturn;
        Init(mover, start);
        std::vector<int> reached;
        uint32_t index = mover->m_uiNodeIndex;
        for (int frame = 0; frame < 60 * 8 && reached.size() < test.m_aiReached.size() + 1; ++frame)
        {
            mover->Update(kFrame);
            if (mover->m_uiNodeIndex == index)
                continue;
            index = mover->m_uiNodeIndex;
            const MXVector3 at = PositionOf(mover->GetActorEntry());
            int which = -2;
            for (size_t i = 0; i < nodes.size(); ++i)
                if (Near(at, start + nodes[i]))
                    which = static_cast<int>(i);
            if (Near(at, start))
                which = -1;
            // The index also jumps where a path wraps round or turns, between two arrivals.
            if (which != -2)
                reached.push_back(which);
        }
        if (!test.m_bClosed && !test.m_bReturn)
        {
            EXPECT_TRUE(Near(PositionOf(mover->GetActorEntry()), start + nodes[2]))
                << "rests at the last node";
        }
        reached.resize(std::min(reached.size(), test.m_aiReached.size()));
        EXPECT_EQ(reached, test.m_aiReached);
    }
}

// Waiting for its phases (not always moving, 2 s moving and 1 s stopped), the mover moves in the moving
// phases only and halts on reaching a node until the next one. With a deceleration factor of 2 toward a node
// speed of 100 from 800 the speed falls by 2 x speed x dt each frame, is not held at 100, and the frame after
// it fell below 100 takes 100 as a higher target.
TEST_F(MoverTest, StartStopPhasesAlternateAndTheSpeedEasesPastTheNodeSpeed)
{
    {
        GHActorCode_MoveMe* mover = NewMover({0.0f, 0.0f, 0.0f});
        SetPath(mover, {{5000.0f, 0.0f, 0.0f}}, 400.0f);
        mover->m_fTravelSpeed = 400.0f;
        mover->m_bNavAlwaysMoving = false;
        mover->m_bNavStartStop = true;
        mover->m_fNavTimeMoving = 2.0f;
        mover->m_fNavTimeStopped = 1.0f;
        Init(mover, {0.0f, 0.0f, 0.0f});
        std::vector<float> xs;
        for (int frame = 0; frame < 60 * 7; ++frame)
        {
            mover->Update(kFrame);
            xs.push_back(PositionOf(mover->GetActorEntry()).x);
        }
        const auto moved = [&](float from, float to)
        { return xs[static_cast<size_t>(to * 60.0f)] - xs[static_cast<size_t>(from * 60.0f)]; };
        EXPECT_NEAR(moved(0.2f, 1.8f), 640.0f, 10.0f) << "first moving phase";
        EXPECT_FLOAT_EQ(moved(2.2f, 2.9f), 0.0f) << "stopped phase";
        EXPECT_NEAR(moved(3.2f, 4.8f), 640.0f, 10.0f) << "second moving phase";
        EXPECT_FLOAT_EQ(moved(5.2f, 5.9f), 0.0f);
    }
    {
        GHActorCode_MoveMe* mover = NewMover({0.0f, 0.0f, 0.0f});
        SetPath(mover, {{100000.0f, 0.0f, 0.0f}}, 100.0f);
        mover->m_fTravelSpeed = 800.0f;
        mover->m_fSpeedFactorDecrease = 2.0f;
        Init(mover, {0.0f, 0.0f, 0.0f});
        float expected = 800.0f;
        bool wentBelow = false;
        for (int frame = 0; frame < 120; ++frame)
        {
            mover->Update(kFrame);
            if (expected < 100.0f)
            {
                expected = 100.0f; // below the target: it is higher now, and without easing taken at once
                wentBelow = true;
            }
            else if (expected > 100.0f)
                expected -= expected * 2.0f * kFrame;
            ASSERT_NEAR(mover->m_fCurrentSpeed, expected, 0.01f) << "frame " << frame;
        }
        EXPECT_TRUE(wentBelow);
        EXPECT_FLOAT_EQ(mover->m_fCurrentSpeed, 100.0f);
    }
}

namespace
{
// A thrower and its buzzsaw: the thrower (network id 7) at the origin, the buzzsaw (id 9, radius 20) at the
// thrower's raised point, listening to its triggers.
struct tThrow
{
    MXActorEntry* m_pOwner = nullptr;
    GHActorCode_HandSquid* m_pSquid = nullptr;
};
} // namespace

class HandSquidTest : public MoverTest
{
public:
    tThrow NewThrow(const MXVector3& owner, const MXVector3& squidAt)
    {
        tThrow result;
        result.m_pOwner = m_World->NewActor(owner).m_pEntry.get();
        result.m_pOwner->m_usNetworkId = 7;
        tNavTestWorld::tActor& squid = m_World->NewActor(squidAt, &m_pLevel->m_SpaceTag, 20.0f);
        squid.m_pEntry->m_usNetworkId = 9;
        squid.m_pShape->m_fTriggerRadius = 20.0f;
        auto* triggers = new MXActorComponent_Trigger;
        squid.m_pEntry->AddComponent(triggers);
        result.m_pSquid = new GHActorCode_HandSquid;
        result.m_pSquid->m_pTriggerComponent = triggers;
        result.m_pSquid->m_pPositionComponent = squid.m_pObject3D;
        squid.m_pEntry->AddActorCode(result.m_pSquid);
        result.m_pSquid->Init_PostComponents(0);
        m_pLevel->Settle();
        return result;
    }
    // Runs the squid until its actor is queued for destruction (at most 5 s); the frames it took.
    static int FlyHome(GHActorCode_HandSquid* squid, float& furthestX)
    {
        int frames = 0;
        furthestX = -1e9f;
        while (!squid->GetActorEntry()->m_bDestructionQueued && frames < 300)
        {
            squid->Update(kFrame);
            furthestX = std::max(furthestX, PositionOf(squid->GetActorEntry()).x);
            ++frames;
        }
        return frames;
    }
};

// Without walls the buzzsaw flies its range (speed and travel run out together, 0.8 s at 2500 over 1000),
// turns and is back at the thrower's raised point after about as long. A wall ahead turns it at once, one
// radius off the wall in the depth plane 0; a wall on the way back ends the flight. A range of 0 cannot
// slow it down: it turns back at once and still comes home.
TEST_F(HandSquidTest, ItFliesItsRangeAndComesBackOrTurnsAtAWall)
{
    {
        tThrow toss = NewThrow({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 151.0f});
        EXPECT_FLOAT_EQ(toss.m_pSquid->Launch({2.0f, 0.0f, 0.0f}, 7), 2500.0f);
        float furthest = 0.0f;
        const int frames = FlyHome(toss.m_pSquid, furthest);
        EXPECT_NEAR(furthest, 1000.0f, 1.0f);
        EXPECT_NEAR(frames, 96, 12) << "0.8 s out, about as long back";
        EXPECT_TRUE(Near(PositionOf(toss.m_pSquid->GetActorEntry()), {0.0f, 0.0f, 151.0f}, 5.0f));
    }
    {
        m_pLevel->AddWall(500.0f, 600.0f);
        m_pLevel->AddWall(-150.0f, -100.0f);
        tThrow toss = NewThrow({-400.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 151.0f});
        toss.m_pSquid->Launch({1.0f, 0.0f, 0.0f}, 7);
        int frames = 0;
        while (!toss.m_pSquid->IsReturning() && frames < 60)
        {
            toss.m_pSquid->Update(kFrame);
            ++frames;
        }
        const MXVector3 turned = PositionOf(toss.m_pSquid->GetActorEntry());
        EXPECT_NEAR(turned.x, 480.0f, 0.5f) << "one radius off the wall";
        EXPECT_FLOAT_EQ(turned.y, 0.0f);
        EXPECT_LT(frames, 20) << "turned at the wall, not at the end of its range";
        float furthest = 0.0f;
        FlyHome(toss.m_pSquid, furthest);
        EXPECT_TRUE(toss.m_pSquid->GetActorEntry()->m_bDestructionQueued);
        EXPECT_GT(PositionOf(toss.m_pSquid->GetActorEntry()).x, -100.0f)
            << "ended at the wall on the way back";
    }
    {
        tThrow toss = NewThrow({0.0f, 0.0f, 0.0f}, {300.0f, 0.0f, 151.0f});
        toss.m_pSquid->m_fRange = 0.0f;
        EXPECT_FLOAT_EQ(toss.m_pSquid->Launch({1.0f, 0.0f, 0.0f}, 7), 0.0f);
        EXPECT_TRUE(toss.m_pSquid->IsReturning());
        float furthest = 0.0f;
        FlyHome(toss.m_pSquid, furthest);
        EXPECT_TRUE(toss.m_pSquid->GetActorEntry()->m_bDestructionQueued);
        EXPECT_TRUE(std::isfinite(PositionOf(toss.m_pSquid->GetActorEntry()).x));
        EXPECT_LE(furthest, 300.0f);
    }
}

// A mob entering twice is tethered once, with the squid's damage, force and weight class along its flight;
// an actor without the "mob" tag never is; the buzzsaw's end lets every tethered mob that still exists go.
TEST_F(HandSquidTest, EachMobIsTetheredOnceAndLetGoWhenTheBuzzsawGoes)
{
    tThrow toss = NewThrow({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 151.0f});
    toss.m_pSquid->Launch({0.0f, 0.0f, 3.0f}, 7);
    MXActorEntry* squid = toss.m_pSquid->GetActorEntry();
    std::vector<tHeard<GHActorTrigger_HarpoonTether_Payload>> heard(3);
    std::vector<MXActorEntry*> others;
    for (size_t i = 0; i < heard.size(); ++i)
    {
        tNavTestWorld::tActor& other =
            m_World->NewActor({50.0f, 0.0f, 151.0f}, i < 2 ? MobTag() : PlayerTag(), 10.0f);
        other.m_pEntry->m_usNetworkId = static_cast<uint16_t>(20 + i);
        auto* triggers = new MXActorComponent_Trigger;
        other.m_pEntry->AddComponent(triggers);
        triggers->GetTrigger<GHActorTrigger_HarpoonTether>()->AddListener(&heard[i]);
        others.push_back(other.m_pEntry.get());
    }
    const auto enter = [&](MXActorEntry* other)
    {
        tContact contact;
        contact.m_pActorA = squid;
        contact.m_pActorB = other;
        contact.m_ulData = tContact::kEnter;
        squid->GetComponent<MXActorComponent_Trigger>()
            ->GetTrigger<MXActorTrigger_TriggerShapeContact>()
            ->Fire(&contact, tContact::GetReflectedDataType());
    };
    for (int round = 0; round < 2; ++round)
        for (MXActorEntry* other : others)
            enter(other);
    ASSERT_EQ(heard[0].m_aPayloads.size(), 1u);
    ASSERT_EQ(heard[1].m_aPayloads.size(), 1u);
    EXPECT_TRUE(heard[2].m_aPayloads.empty()) << "not a mob";
    const GHActorTrigger_HarpoonTether_Payload& tether = heard[0].m_aPayloads[0];
    EXPECT_TRUE(tether.m_bTetherActive);
    EXPECT_EQ(tether.m_uiHarpoonNetworkID, 9u);
    EXPECT_EQ(tether.m_uiWeightClass, 2u);
    EXPECT_FLOAT_EQ(tether.m_fDamage, 20.0f);
    EXPECT_FLOAT_EQ(tether.m_fRagdollForce, 200.0f);
    EXPECT_TRUE(Near(tether.m_vForceDir, {0.0f, 0.0f, 1.0f}, 1e-5f));
    EXPECT_EQ(toss.m_pSquid->GetTetheredIds(), (std::vector<uint16_t>{20, 21}));

    m_World->Destroy(others[1]); // gone before the buzzsaw
    m_World->Destroy(squid);
    ASSERT_EQ(heard[0].m_aPayloads.size(), 2u);
    EXPECT_FALSE(heard[0].m_aPayloads[1].m_bTetherActive);
    EXPECT_EQ(heard[0].m_aPayloads[1].m_uiHarpoonNetworkID, 9u);
    EXPECT_FLOAT_EQ(heard[0].m_aPayloads[1].m_fDamage, 0.0f);
}

namespace
{
// A waiting taxi and the players around it.
struct tTaxiScene
{
    GHActorCode_MoverRocket* m_pTaxi = nullptr;
    std::vector<MXActorEntry*> m_apPlayers;
    std::vector<std::unique_ptr<tHeard<GHActorTrigger_TaxiTether_Payload>>> m_apTethers;
    std::vector<std::unique_ptr<tHeard<GHActorTrigger_RocketDrag_Payload>>> m_apDrags;
};
} // namespace

class TaxiTest : public MoverTest
{
public:
    // The taxi (network id 40) waits at x = 0 (its code keeps it 400 deep); the players (ids 50, 51, ...)
    // are in the session's slots in the order given.
    tTaxiScene NewScene(const std::vector<MXVector3>& players, MXActorEntry* linked = nullptr,
                        bool linkedIsAncestor = true)
    {
        tTaxiScene scene;
        for (size_t i = 0; i < players.size(); ++i)
        {
            tNavTestWorld::tActor& player = m_World->NewActor(players[i], PlayerTag(), 10.0f);
            player.m_pEntry->m_usNetworkId = static_cast<uint16_t>(50 + i);
            auto* triggers = new MXActorComponent_Trigger;
            player.m_pEntry->AddComponent(triggers);
            scene.m_apTethers.push_back(std::make_unique<tHeard<GHActorTrigger_TaxiTether_Payload>>());
            scene.m_apDrags.push_back(std::make_unique<tHeard<GHActorTrigger_RocketDrag_Payload>>());
            triggers->GetTrigger<GHActorTrigger_TaxiTether>()->AddListener(scene.m_apTethers.back().get());
            triggers->GetTrigger<GHActorTrigger_RocketDrag>()->AddListener(scene.m_apDrags.back().get());
            m_pSession->AddPlayerActor(player.m_pEntry.get());
            scene.m_apPlayers.push_back(player.m_pEntry.get());
        }
        tNavTestWorld::tActor& taxi = m_World->NewActor({0.0f, 0.0f, 0.0f});
        taxi.m_pEntry->m_usNetworkId = 40;
        auto* triggers = new MXActorComponent_Trigger;
        taxi.m_pEntry->AddComponent(triggers);
        scene.m_pTaxi = new GHActorCode_MoverRocket;
        scene.m_pTaxi->m_pTriggerComponent = triggers;
        taxi.m_pEntry->AddActorCode(scene.m_pTaxi);
        // The actor the world built just before the taxi, when it is the ancestor the taxi is built under.
        m_World->m_pLastCreated = linked;
        m_World->m_pUnderConstruction = linkedIsAncestor ? linked : nullptr;
        scene.m_pTaxi->Init_PreComponents(nullptr, nullptr);
        m_World->m_pLastCreated = m_World->m_pUnderConstruction = nullptr;
        scene.m_pTaxi->Init_PostComponents(0);
        m_pLevel->Settle();
        return scene;
    }
    static void Damage(GHActorCode_MoverRocket* taxi, float amount, uint32_t player, bool primary)
    {
        GHActorTrigger_TakeDamage_Payload hit;
        hit.m_fAmount = amount;
        hit.m_uiPlayerIndex = player;
        hit.m_bIsPrimaryWeapon = primary;
        taxi->GetActorEntry()
            ->GetComponent<MXActorComponent_Trigger>()
            ->GetTrigger<GHActorTrigger_TakeDamage>()
            ->Fire(&hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    }
};

// Tethers are strictly nearer than the range (3D, the taxi 400 deep): 399 tethers and 400 does not. A
// tethered player keeps its tether out to the detach range; a changed tether is told once.
TEST_F(TaxiTest, PlayersNearerThanTheRangeAreTetheredAndStayUntilTheDetachRange)
{
    tTaxiScene scene = NewScene({{0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}});
    EXPECT_FLOAT_EQ(PositionOf(scene.m_pTaxi->GetActorEntry()).y, -400.0f);
    scene.m_pTaxi->Update(kFrame);
    scene.m_pTaxi->Update(kFrame);
    EXPECT_TRUE(scene.m_pTaxi->m_abTethered[0]);
    EXPECT_FALSE(scene.m_pTaxi->m_abTethered[1]);
    ASSERT_EQ(scene.m_apTethers[0]->m_aPayloads.size(), 1u) << "told once";
    EXPECT_TRUE(scene.m_apTethers[0]->m_aPayloads[0].m_bTetherActive);
    EXPECT_EQ(scene.m_apTethers[0]->m_aPayloads[0].m_uiTaxiNetworkID, 40u);
    EXPECT_TRUE(scene.m_apTethers[1]->m_aPayloads.empty());

    scene.m_pTaxi->m_fTetherAttachRange = 300.0f;
    scene.m_pTaxi->m_fTetherDetachRange = 500.0f;
    auto* first = scene.m_apPlayers[0]->GetComponent<MXActorComponent_Object3D>();
    struct tStep
    {
        float m_fDistance;
        bool m_bTethered;
    };
    for (const tStep& step :
         {tStep{450.0f, true}, tStep{520.0f, false}, tStep{450.0f, false}, tStep{250.0f, true}})
    {
        first->m_vPosition = MXVector3(0.0f, -400.0f + step.m_fDistance, 0.0f);
        scene.m_pTaxi->Update(kFrame);
        EXPECT_EQ(scene.m_pTaxi->m_abTethered[0], step.m_bTethered) << step.m_fDistance;
    }
    EXPECT_EQ(scene.m_apTethers[0]->m_aPayloads.size(), 3u);
}

// Primed, the taxi tethers everyone once anyone is tethered, lowers its countdown once per player slot
// (4 s lasts 61 updates of 1/60 s) and launches: each living player is dragged on the next bone, toward
// its landing offset in the play plane; a dead one keeps no offset. The flight then runs in a straight line
// to the target, arrives exactly there, releases the tethers and is gone 5 s later with its linked actor.
TEST_F(TaxiTest, APrimedTaxiDragsTheLivingPlayersFliesToItsTargetAndGoesWithItsLinkedActor)
{
    MXActorEntry* pad = m_World->NewActor({0.0f, -400.0f, -100.0f}).m_pEntry.get();
    tTaxiScene scene = NewScene(
        {{0.0f, -100.0f, 0.0f}, {2000.0f, 0.0f, 0.0f}, {0.0f, -50.0f, 0.0f}, {0.0f, -60.0f, 0.0f}}, pad);
    EXPECT_EQ(scene.m_pTaxi->GetLinkedActor(), pad);
    GHActorCode_MoverRocket* taxi = scene.m_pTaxi;
    taxi->m_vRocketTarget = MXVector3(800.0f, 0.0f, 0.0f);
    for (uint32_t k = 0; k < 4; ++k)
        taxi->m_avPlayerPosition[k] = MXVector3(100.0f * static_cast<float>(k + 1), 30.0f, 10.0f);
    auto status = m_pSession->GetCoopSession().GetPlayerStatus(2);
    status.m_ulPlayerIndex = 2;
    status.m_bIsDead = true;
    m_pSession->GetCoopSession().StorePlayerStatus(status, 0);

    taxi->TriggerSquid();
    EXPECT_EQ(taxi->GetState(), MOVERROCKET_PRIMING);
    int updates = 0;
    while (taxi->GetState() == MOVERROCKET_PRIMING && updates < 100)
    {
        taxi->Update(kFrame);
        ++updates;
        if (updates != 1)
            continue;
        for (uint32_t slot = 0; slot < 4; ++slot)
        {
            EXPECT_TRUE(taxi->m_abTethered[slot]) << "everyone, once anyone is tethered";
        }
    }
    EXPECT_EQ(updates, 61);
    EXPECT_EQ(taxi->GetState(), MOVERROCKET_GRABBING);
    EXPECT_TRUE(scene.m_apTethers[1]->m_aPayloads.back().m_bTetherActive) << "the far player too";

    // The dead player (slot 2) is skipped without using up an offset.
    const struct
    {
        size_t m_uiPlayer;
        const char* m_szBone;
        float m_fLandingX;
    } dragged[] = {{0, "AT_Squid_01", 100.0f}, {1, "AT_Squid_02", 200.0f}, {3, "AT_Squid_03", 300.0f}};
    for (const auto& expected : dragged)
    {
        ASSERT_EQ(scene.m_apDrags[expected.m_uiPlayer]->m_aPayloads.size(), 1u) << expected.m_szBone;
        const GHActorTrigger_RocketDrag_Payload& drag = scene.m_apDrags[expected.m_uiPlayer]->m_aPayloads[0];
        EXPECT_EQ(drag.m_strAttachBone, expected.m_szBone);
        EXPECT_EQ(drag.m_uiRocketNetworkID, 40u);
        EXPECT_FLOAT_EQ(drag.m_fTravelTime, 1.0f);
        EXPECT_TRUE(Near(drag.m_vRocketStartPos, {0.0f, -400.0f, 0.0f}));
        EXPECT_TRUE(Near(drag.m_vRocketEndPos, {800.0f, -400.0f, 0.0f}));
        EXPECT_TRUE(Near(drag.m_vPlayerEndPos, {expected.m_fLandingX, 0.0f, 10.0f})) << "in the play plane";
        EXPECT_EQ(scene.m_apPlayers[expected.m_uiPlayer]->m_pParent, taxi->GetActorEntry());
    }
    EXPECT_TRUE(scene.m_apDrags[2]->m_aPayloads.empty()) << "dead";

    taxi->Update(kFrame);
    EXPECT_EQ(taxi->GetState(), MOVERROCKET_GRABBING) << "the grab animation starts the flight";
    taxi->StartFlight();
    std::vector<float> xs;
    while (taxi->GetState() == MOVERROCKET_FLYING && xs.size() < 200)
    {
        taxi->Update(kFrame);
        xs.push_back(PositionOf(taxi->GetActorEntry()).x);
    }
    ASSERT_EQ(taxi->GetState(), MOVERROCKET_ARRIVED);
    EXPECT_NEAR(static_cast<float>(xs.size()), 61.0f, 1.0f);
    EXPECT_FLOAT_EQ(xs.back(), 800.0f) << "exactly on the target";
    EXPECT_NEAR(xs[29], 800.0f * 30.0f / 60.0f, 0.5f) << "constant speed";

    const size_t toldBefore = scene.m_apTethers[0]->m_aPayloads.size();
    taxi->Update(kFrame);
    EXPECT_EQ(taxi->GetState(), MOVERROCKET_FINISHED);
    ASSERT_EQ(scene.m_apTethers[0]->m_aPayloads.size(), toldBefore + 1);
    EXPECT_FALSE(scene.m_apTethers[0]->m_aPayloads.back().m_bTetherActive);
    for (int frame = 0; frame < 5 * 60 - 2; ++frame)
        taxi->Update(kFrame);
    EXPECT_FALSE(taxi->GetActorEntry()->m_bDestructionQueued) << "not before 5 s";
    for (int frame = 0; frame < 4; ++frame)
        taxi->Update(kFrame);
    EXPECT_TRUE(taxi->GetActorEntry()->m_bDestructionQueued);
    EXPECT_TRUE(pad->m_bDestructionQueued) << "the linked actor goes with it";
}

// Damage from a player's primary weapon counts; a secondary weapon, a mob (player 4) or 0 change nothing.
// 30 then 80 on 100 health prime it; with extra health 20, a further 10 while priming launches it on the
// next update. A zero flight offset is a flight of no time: the taxi stays where it is and arrives at once.
// A linked actor destroyed first is let go: the taxi's removal does not reach for it; an actor built last
// that is no part of the taxi's creation is never linked.
TEST_F(TaxiTest, PrimaryWeaponDamagePrimesItAndExtraDamageLaunchesItAtOnce)
{
    MXActorEntry* pad = m_World->NewActor({0.0f, -400.0f, -100.0f}).m_pEntry.get();
    MXActorEntry* stranger = m_World->NewActor({500.0f, 0.0f, 0.0f}).m_pEntry.get();
    EXPECT_EQ(NewScene({}, stranger, false).m_pTaxi->GetLinkedActor(), nullptr)
        << "built last, but no part of the taxi's creation";
    tTaxiScene scene = NewScene({{3000.0f, 0.0f, 0.0f}}, pad);
    m_World->Destroy(pad);
    EXPECT_EQ(scene.m_pTaxi->GetLinkedActor(), nullptr);
    GHActorCode_MoverRocket* taxi = scene.m_pTaxi;
    taxi->m_fExtraHealth = 20.0f;
    struct tHit
    {
        float m_fAmount;
        uint32_t m_uiPlayer;
        bool m_bPrimary;
        float m_fHealth;
        eGHMoverRocketState m_eState;
    };
    for (const tHit& hit :
         {tHit{30.0f, 0, false, 100.0f, MOVERROCKET_IDLE}, tHit{30.0f, 4, true, 100.0f, MOVERROCKET_IDLE},
          tHit{0.0f, 0, true, 100.0f, MOVERROCKET_IDLE}, tHit{30.0f, 0, true, 70.0f, MOVERROCKET_IDLE},
          tHit{80.0f, 1, true, -10.0f, MOVERROCKET_PRIMING}})
    {
        Damage(taxi, hit.m_fAmount, hit.m_uiPlayer, hit.m_bPrimary);
        EXPECT_FLOAT_EQ(taxi->m_fHealth, hit.m_fHealth) << hit.m_fAmount;
        EXPECT_EQ(taxi->GetState(), hit.m_eState) << hit.m_fAmount;
    }
    Damage(taxi, 10.0f, 0, true);
    EXPECT_FLOAT_EQ(taxi->m_fCountdown, 0.0f);
    taxi->Update(kFrame);
    EXPECT_EQ(taxi->GetState(), MOVERROCKET_GRABBING);

    taxi->StartFlight();
    taxi->Update(kFrame);
    EXPECT_EQ(taxi->GetState(), MOVERROCKET_ARRIVED) << "no target: arrived on the first flight update";
    EXPECT_TRUE(Near(PositionOf(taxi->GetActorEntry()), {0.0f, -400.0f, 0.0f}));
    for (int frame = 0; frame < 6 * 60; ++frame)
        taxi->Update(kFrame);
    EXPECT_TRUE(taxi->GetActorEntry()->m_bDestructionQueued);
}
