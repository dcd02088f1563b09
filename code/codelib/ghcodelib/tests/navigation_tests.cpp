// The navigation graph on real physics: spaces walk the ground and spawn connectors, connectors link by
// walks and jump arcs, the search answers the next two waypoints and remembers only true dead ends,
// temporary spaces switch their connector on and off.
#include "GHNavTestWorld.h"
#include "animstatecode/genericmob/GHAnimStateCode_GenericMob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
class NavTest : public testing::Test, public tNavLevel
{
};

std::vector<float> ConnectorXs(const GHActorComponent_NavSpace& space)
{
    std::vector<float> xs;
    for (const GHActorComponent_NavConnector* connector : space.m_apConnectors)
        xs.push_back(connector->GetPosition().x);
    return xs;
}

// The x range the space's hulls cover.
std::pair<float, float> HullSpan(const GHActorComponent_NavSpace& space)
{
    float low = 1e30f, high = -1e30f;
    const auto* shape = space.GetActorEntry()->GetComponent<MXActorComponent_TriggerShape>();
    for (const MXPhysicsTrigger* trigger : shape->GetPhysicsTriggers())
        for (const MXVector3& point : trigger->GetDescriptor()->m_avHullPoints)
        {
            low = std::min(low, point.x + trigger->GetDescriptor()->m_vPosition.x);
            high = std::max(high, point.x + trigger->GetDescriptor()->m_vPosition.x);
        }
    return {low, high};
}
} // namespace

TEST_F(NavTest, ASpaceBetweenWallsSpawnsOnlyItsStartAndItsHullsSpanWallToWall)
{
    AddGround(-3000, 3000);
    AddWall(-600, -510);
    AddWall(510, 600);
    GHActorComponent_NavSpace* space = BuildSpace({0, 0, 60});
    ASSERT_TRUE(space->IsBuilt());
    ASSERT_EQ(space->m_apConnectors.size(), 1u);
    const GHActorComponent_NavConnector* start = space->m_apConnectors[0];
    EXPECT_EQ(start->m_iKind, GHActorComponent_NavConnector::KIND_OTHER);
    EXPECT_EQ(start->m_iIndex, 0);
    EXPECT_NEAR(start->GetPosition().z, 26.0f, 0.01f) << "1 above the ground (its normal), raised by 25";
    EXPECT_EQ(HullSpan(*space), std::make_pair(-500.0f, 500.0f));

    // Points over the hulls map to the space; one far above maps to none.
    EXPECT_EQ(GHFindNavSpaceAt({300, 0, 50}, true, false), space);
    EXPECT_EQ(GHFindNavSpaceAt({300, 0, 450}, false, false), space) << "within the 400 box";
    EXPECT_EQ(GHFindNavSpaceAt({300, 0, 700}, false, true), nullptr);
    EXPECT_EQ(GHFindNavSpaceAt({300, 0, 450}, true, false), nullptr) << "exact only: no growing boxes";
    EXPECT_EQ(GHFindNavSpaceAt({0, 0, 60}, true, true), space) << "through its connector";

    // A second space on the same ground finds the first one's hull and spawns nothing.
    const int created = m_pWorld->m_iCreated;
    GHActorComponent_NavSpace* second = BuildSpace({200, 0, 60});
    EXPECT_TRUE(second->IsBuilt());
    EXPECT_TRUE(second->m_apConnectors.empty());
    EXPECT_EQ(m_pWorld->m_iCreated, created);
}

TEST_F(NavTest, OpenGroundSpawnsConnectorsEveryFiveHundredFiftyAfterTheFirstFiveHundred)
{
    AddGround(-30000, 30000);
    GHActorComponent_NavSpace* space = BuildSpace({0, 0, 60});
    const std::vector<float> xs = ConnectorXs(*space);
    ASSERT_GT(xs.size(), 80u) << xs.front() << " " << xs.back();
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    const auto at = [&](float x) { return std::find(xs.begin(), xs.end(), x) != xs.end(); };
    for (float x : {-1600.0f, -1050.0f, -500.0f, 0.0f, 500.0f, 1050.0f, 1600.0f, 2150.0f})
        EXPECT_TRUE(at(x)) << x;
    EXPECT_FALSE(at(550.0f));
    for (const GHActorComponent_NavConnector* connector : space->m_apConnectors)
        EXPECT_EQ(connector->m_iKind, GHActorComponent_NavConnector::KIND_OTHER) << "no ledge ends";
    EXPECT_LE(xs.back(), 25000.0f);
    EXPECT_GE(xs.back(), 24000.0f);
    EXPECT_EQ(xs.size() % 2, 1u) << "both walks alike around the start";
}

TEST_F(NavTest, ALedgeEndsTheWalkWithAnEndConnectorUnlessSomethingStandsBelowTheLip)
{
    AddGround(-1020, 1020);
    GHActorComponent_NavSpace* space = BuildSpace({0, 0, 60});
    ASSERT_EQ(space->m_apConnectors.size(), 5u) << ::testing::PrintToString(ConnectorXs(*space));
    const GHActorComponent_NavConnector* left = space->m_apConnectors.front();
    const GHActorComponent_NavConnector* right = space->m_apConnectors.back();
    EXPECT_EQ(left->m_iKind, GHActorComponent_NavConnector::KIND_LEDGE_NEG_X);
    EXPECT_EQ(right->m_iKind, GHActorComponent_NavConnector::KIND_LEDGE_POS_X);
    EXPECT_NEAR(left->GetPosition().x, -1100.0f, 0.01f);
    EXPECT_NEAR(right->GetPosition().x, 1100.0f, 0.01f);
    EXPECT_NEAR(right->GetPosition().z, 0.0f, 0.01f) << "at the last ground point's height";

    // A wall below the lip on the +x side: that end gets no connector.
    AddGround(3980, 6020);
    AddWall(6060, 6200, 230, -200); // its top 30 above the ground's
    GHActorComponent_NavSpace* blocked = BuildSpace({5000, 0, 60});
    EXPECT_EQ(blocked->m_apConnectors.front()->m_iKind, GHActorComponent_NavConnector::KIND_LEDGE_NEG_X);
    EXPECT_EQ(blocked->m_apConnectors.back()->m_iKind, GHActorComponent_NavConnector::KIND_OTHER);
}

TEST_F(NavTest, ASpaceInTheAirOrUnderALowCeilingNeverBuilds)
{
    GHActorComponent_NavSpace* air = BuildSpace({0, 0, 1000});
    for (int frame = 0; frame < 80; ++frame)
        air->Update(1.0f / 60.0f);
    EXPECT_FALSE(air->IsBuilt());

    AddGround(4000, 6000);
    AddWall(4000, 6000, 50, 150); // a ceiling 150 above the ground
    GHActorComponent_NavSpace* low = BuildSpace({5000, 0, 60});
    EXPECT_TRUE(low->IsBuilt()) << "the probe hit";
    EXPECT_TRUE(low->m_apConnectors.empty());
    EXPECT_EQ(m_pWorld->m_iCreated, 0);
}

TEST_F(NavTest, TheJumpVelocityRisesAndFallsBackInTheFlightTime)
{
    const float g = 6500.0f;
    struct tCase
    {
        MXVector3 m_vStart, m_vEnd, m_vExpected;
    };
    for (const tCase& c :
         {tCase{{0, 0, 0}, {300, 0, 0}, {500, 0, 0.3f * g}}, tCase{{0, 0, 0}, {0, 0, 0}, {0, 0, 0.3f * g}},
          tCase{{100, 0, 0}, {-200, 0, 60}, {-500, 0, 0.3f * g + 100}}})
    {
        const MXVector3 v =
            GHAnimStateCode_GenericMob_Jump::CalculateJumpVelocity(c.m_vStart, c.m_vEnd, 0.6f);
        EXPECT_NEAR(v.x, c.m_vExpected.x, 0.01f);
        EXPECT_NEAR(v.y, c.m_vExpected.y, 0.01f);
        EXPECT_NEAR(v.z, c.m_vExpected.z, 0.05f);
    }
}

namespace
{
// Three platforms with gaps of 300 between their ledge ends and a fourth far out of reach.
class NavGraph : public NavTest
{
protected:
    void BuildLevel(bool wallInFirstGap = false)
    {
        AddGround(-1010, -30);  // A: ledge ends at -1070 and 30
        AddGround(340, 1320);   // B: ledge ends at 280 and 1380
        AddGround(1690, 2670);  // C: ledge ends at 1630 and 2730
        AddGround(9030, 10010); // D: far away
        if (wallInFirstGap)
            AddWall(140, 170, 1000, -400);
        m_pA = BuildSpace({-520, 0, 60});
        m_pB = BuildSpace({830, 0, 60});
        m_pC = BuildSpace({2180, 0, 60});
        m_pD = BuildSpace({9520, 0, 60});
    }
    GHActorComponent_NavSpace* m_pA = nullptr;
    GHActorComponent_NavSpace* m_pB = nullptr;
    GHActorComponent_NavSpace* m_pC = nullptr;
    GHActorComponent_NavSpace* m_pD = nullptr;
};
} // namespace

TEST_F(NavGraph, LedgeEndsOfNeighbouringSpacesLinkByAJumpArcUnlessAWallBlocksIt)
{
    BuildLevel();
    GHActorComponent_NavConnector* aEnd = m_pA->m_apConnectors.back();
    GHActorComponent_NavConnector* bEnd = m_pB->m_apConnectors.front();
    ASSERT_NEAR(aEnd->GetPosition().x, 30.0f, 0.01f);
    ASSERT_NEAR(bEnd->GetPosition().x, 280.0f, 0.01f);
    EXPECT_TRUE(aEnd->CanTraverseTo(bEnd));
    EXPECT_TRUE(bEnd->CanTraverseTo(aEnd));
    aEnd->RefreshCrossSpaceLinks(500.0f);
    EXPECT_EQ(aEnd->m_CrossSpaceLinks.at(500.0f), std::vector<GHActorComponent_NavConnector*>{bEnd});
    aEnd->RefreshCrossSpaceLinks(100.0f);
    EXPECT_EQ(aEnd->m_CrossSpaceLinks.size(), 1u) << "one radius at a time";
    EXPECT_TRUE(aEnd->m_CrossSpaceLinks.at(100.0f).empty());

    // Same-space neighbours: the first connector has only a right one.
    m_pA->m_apConnectors[0]->RefreshSameSpaceNeighbours();
    EXPECT_EQ(m_pA->m_apConnectors[0]->m_apSameSpaceNeighbours,
              std::vector<GHActorComponent_NavConnector*>{m_pA->m_apConnectors[1]});
}

TEST_F(NavGraph, AWallInTheGapBlocksTheArc)
{
    BuildLevel(true);
    EXPECT_FALSE(m_pA->m_apConnectors.back()->CanTraverseTo(m_pB->m_apConnectors.front()));
}

TEST_F(NavGraph, APathAcrossThreeSpacesGivesNextAndAfterConnectorsAndTheGapKind)
{
    BuildLevel();
    GHActorComponent_Navigation* mob = m_pWorld->NewMob({0, 0, 0}); // at A's +x end
    Settle();
    GHActorComponent_Navigation::tPathResult path;
    ASSERT_TRUE(mob->FindPath(path, {2180, 0, 0}, 500.0f));
    EXPECT_EQ(mob->GetCurrentSpace(), m_pA);
    EXPECT_EQ(path.m_pStartConnector, m_pA->m_apConnectors.back());
    ASSERT_NE(path.m_pNextConnector, nullptr);
    EXPECT_EQ(path.m_pNextConnector->m_pOwnerSpace, m_pB);
    EXPECT_EQ(path.m_iKind, 2) << "a jump";
    ASSERT_NE(path.m_pAfterConnector, nullptr);
    EXPECT_EQ(path.m_vFirstWaypoint, path.m_pNextConnector->GetPosition());
    EXPECT_EQ(path.m_vSecondWaypoint, path.m_pAfterConnector->GetPosition());

    // From the middle of A the next step is a walk.
    GHActorComponent_Navigation* walker = m_pWorld->NewMob({-520, 0, 0});
    Settle();
    ASSERT_TRUE(walker->FindPath(path, {2180, 0, 0}, 500.0f));
    EXPECT_EQ(path.m_pNextConnector->m_pOwnerSpace, m_pA);
    EXPECT_EQ(path.m_iKind, 1);

    // Target on the start connector: both waypoints are the target, no connectors, kind untouched.
    path.m_iKind = 7;
    ASSERT_TRUE(walker->FindPath(path, {-520, 0, 0}, 500.0f));
    EXPECT_EQ(path.m_pNextConnector, nullptr);
    EXPECT_EQ(path.m_pAfterConnector, nullptr);
    EXPECT_EQ(path.m_vFirstWaypoint, MXVector3(-520, 0, 0));
    EXPECT_EQ(path.m_vSecondWaypoint, MXVector3(-520, 0, 0));
    EXPECT_EQ(path.m_iKind, 7);
}

TEST_F(NavGraph, AnUnreachablePairFailsAndTheSecondAskSearchesNothing)
{
    BuildLevel();
    GHActorComponent_Navigation* mob = m_pWorld->NewMob({-520, 0, 0});
    Settle();
    GHActorComponent_Navigation::tPathResult path;
    EXPECT_FALSE(mob->FindPath(path, {9520, 0, 0}, 500.0f));
    GHActorComponent_NavConnector* start = path.m_pStartConnector;
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start->m_UnreachableSet.size(), 1u);
    EXPECT_EQ((*start->m_UnreachableSet.begin())->m_pOwnerSpace, m_pD);

    // Forget every edge: a search would rebuild them (with rays); the second ask must not.
    for (GHActorComponent_NavSpace* space : {m_pA, m_pB, m_pC})
        for (GHActorComponent_NavConnector* connector : space->m_apConnectors)
        {
            connector->m_iNeighbourStamp = -1;
            connector->m_CrossSpaceLinks.clear();
        }
    EXPECT_FALSE(mob->FindPath(path, {9520, 0, 0}, 500.0f));
    for (GHActorComponent_NavSpace* space : {m_pA, m_pB, m_pC})
        for (GHActorComponent_NavConnector* connector : space->m_apConnectors)
        {
            EXPECT_EQ(connector->m_iNeighbourStamp, -1);
            EXPECT_TRUE(connector->m_CrossSpaceLinks.empty());
        }
    EXPECT_FALSE(mob->FindPath(path, {400, 0, 9000}, 500.0f)) << "no space near the target";
}

// A level weighs its searches alike however many levels the program built before it: the second of two
// identical levels gives its connectors and its mob the identities of the first.
TEST(NavIdentity, TheSameLevelBuiltAgainInTheSameProgramWeighsItsSearchesAlike)
{
    auto identities = []
    {
        tNavLevel level;
        level.AddGround(-1010, -30);
        level.AddGround(340, 1320);
        std::vector<uint32_t> out;
        for (GHActorComponent_NavSpace* space :
             {level.BuildSpace({-520, 0, 60}), level.BuildSpace({830, 0, 60})})
            for (const GHActorComponent_NavConnector* connector : space->m_apConnectors)
                out.push_back(connector->GetIdentity());
        out.push_back(GHNavIdentity(level.m_pWorld->NewMob({-520, 0, 0})->GetActorEntry()));
        return out;
    };
    const std::vector<uint32_t> first = identities();
    EXPECT_EQ(identities(), first);
    std::vector<uint32_t> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "each its own";
}

TEST_F(NavGraph, EachMobKeepsItsOwnRouteAndADisabledConnectorIsNeverEntered)
{
    BuildLevel();
    GHActorComponent_Navigation* mob = m_pWorld->NewMob({-520, 0, 0});
    Settle();
    GHActorComponent_Navigation::tPathResult first, again;
    ASSERT_TRUE(mob->FindPath(first, {2180, 0, 0}, 500.0f));
    ASSERT_TRUE(mob->FindPath(again, {2180, 0, 0}, 500.0f));
    EXPECT_EQ(first.m_pNextConnector, again.m_pNextConnector);

    // Disabling B's entry cuts the only way across: the counter rises and the search fails.
    const int32_t before = GHGetNavChangeCounter();
    GHActorComponent_NavConnector* bEntry = m_pB->m_apConnectors.front();
    bEntry->m_bEnabled = false;
    GHIncrementNavChangeCounter();
    EXPECT_EQ(GHGetNavChangeCounter(), before + 1);
    EXPECT_FALSE(mob->FindPath(again, {2180, 0, 0}, 500.0f));
}

// A search cut short by its 100-node pool proves nothing: the pair is not written off.
TEST_F(NavTest, ASearchThatRanOutOfNodesLeavesThePairSearchable)
{
    AddGround(-60000, 60000);
    GHActorComponent_NavSpace* left = BuildSpace({0, 0, 60});
    GHActorComponent_NavSpace* right = BuildSpace({49000, 0, 60}); // stops at the first one's hull
    ASSERT_GT(left->m_apConnectors.size() + right->m_apConnectors.size(), 120u);
    GHActorComponent_Navigation* mob = m_pWorld->NewMob({-24000, 0, 0});
    Settle();
    GHActorComponent_Navigation::tPathResult path;
    ASSERT_TRUE(mob->FindPath(path, {-20000, 0, 0}, 800.0f)) << "a short way is found";
    EXPECT_FALSE(mob->FindPath(path, {58000, 0, 0}, 800.0f));
    ASSERT_NE(path.m_pStartConnector, nullptr);
    EXPECT_TRUE(path.m_pStartConnector->m_UnreachableSet.empty());
}

TEST_F(NavTest, ATemporarySpacePutsOneConnectorOnItsActorAndTakesItAwayOnce)
{
    tNavTestWorld::tActor& barrel = m_pWorld->NewActor({300, 0, 0});
    auto* temporary = m_pWorld->AddComponent<GHActorComponent_TempNavSpace>(barrel);
    temporary->SetActive(true);
    EXPECT_FALSE(temporary->IsActive()) << "no mesh height: does nothing";

    temporary->m_fHeight = 80.0f;
    temporary->SetActive(true);
    ASSERT_TRUE(temporary->IsActive());
    GHActorComponent_NavSpace* space = temporary->GetNavSpace();
    ASSERT_EQ(space->m_apConnectors.size(), 1u);
    GHActorComponent_NavConnector* connector = space->m_apConnectors[0];
    EXPECT_TRUE(space->IsTemporary());
    EXPECT_EQ(connector->GetPosition(), MXVector3(300, 0, 110));
    EXPECT_EQ(connector->m_iKind, 0);
    EXPECT_EQ(connector->m_iIndex, -1);
    EXPECT_EQ(connector->m_pOwnerSpace, space);
    temporary->SetActive(true);
    EXPECT_EQ(m_pWorld->m_iCreated, 1) << "already on";

    const int32_t before = GHGetNavChangeCounter();
    temporary->SetActive(false);
    temporary->SetActive(false);
    EXPECT_EQ(GHGetNavChangeCounter(), before + 1);
    EXPECT_FALSE(connector->m_bEnabled);
    EXPECT_EQ(connector->m_pOwnerSpace, space) << "the connector keeps its space alive";

    // Switched on again and its connector destroyed: still on; switching off disables nothing more.
    temporary->SetActive(true);
    m_pWorld->Destroy(temporary->GetConnectorActor());
    EXPECT_TRUE(temporary->IsActive());
    EXPECT_EQ(temporary->GetConnectorActor(), nullptr);
    temporary->SetActive(false);
    EXPECT_EQ(GHGetNavChangeCounter(), before + 1);

    // A connector left behind by a switched-off component may go before the component does.
    tNavTestWorld::tActor& crate = m_pWorld->NewActor({900, 0, 0});
    auto* other = m_pWorld->AddComponent<GHActorComponent_TempNavSpace>(crate);
    other->m_fHeight = 40.0f;
    other->SetActive(true);
    MXActorEntry* left = other->GetConnectorActor();
    ASSERT_NE(left, nullptr);
    other->SetActive(false);
    m_pWorld->Destroy(left);
    m_pWorld->Destroy(crate.m_pEntry.get()); // the component goes without touching the gone connector
}

// A door or bridge opens and closes all mission long: its connector comes back each time, on the ground's
// current top, instead of a new connector actor per toggle.
TEST_F(NavTest, TogglingATemporarySpaceReusesItsConnectorAndLeavesNoActorsBehind)
{
    tNavTestWorld::tActor& bridge = m_pWorld->NewActor({300, 0, 0});
    auto* temporary = m_pWorld->AddComponent<GHActorComponent_TempNavSpace>(bridge);
    temporary->m_fHeight = 80.0f;
    temporary->SetActive(true);
    MXActorEntry* connectorActor = temporary->GetConnectorActor();
    ASSERT_NE(connectorActor, nullptr);
    auto* connector = connectorActor->GetComponent<GHActorComponent_NavConnector>();
    GHActorComponent_NavSpace* space = temporary->GetNavSpace();
    const std::size_t actors = m_pWorld->GetActorCount();
    const int32_t before = GHGetNavChangeCounter();
    for (int toggle = 1; toggle <= 5; ++toggle)
    {
        temporary->SetActive(false);
        EXPECT_FALSE(temporary->IsActive());
        EXPECT_FALSE(connector->m_bEnabled);
        bridge.m_pObject3D->m_vPosition.x += 100.0f;
        temporary->SetActive(true);
        ASSERT_TRUE(temporary->IsActive()) << toggle;
        EXPECT_EQ(temporary->GetConnectorActor(), connectorActor) << toggle;
        EXPECT_TRUE(connector->m_bEnabled) << toggle;
        EXPECT_EQ(connector->GetPosition(), MXVector3(300.0f + 100.0f * static_cast<float>(toggle), 0, 110))
            << toggle;
        EXPECT_EQ(temporary->GetNavSpace(), space) << toggle;
        ASSERT_EQ(space->m_apConnectors.size(), 1u);
        EXPECT_EQ(space->m_apConnectors[0], connector);
    }
    EXPECT_EQ(m_pWorld->GetActorCount(), actors);
    EXPECT_EQ(m_pWorld->m_iCreated, 1);
    EXPECT_EQ(GHGetNavChangeCounter(), before + 5) << "every switch-off still tells the graph";

    // A connector gone while switched off is replaced by a fresh one.
    temporary->SetActive(false);
    m_pWorld->Destroy(connectorActor);
    EXPECT_EQ(temporary->GetConnectorActor(), nullptr);
    temporary->SetActive(true);
    EXPECT_TRUE(temporary->IsActive());
    EXPECT_EQ(m_pWorld->m_iCreated, 2);
    ASSERT_NE(temporary->GetConnectorActor(), nullptr);
    EXPECT_TRUE(temporary->GetConnectorActor()->GetComponent<GHActorComponent_NavConnector>()->m_bEnabled);
}
