// The sample world's navigation level on the real engine, offscreen: its three nav spaces walk their
// platforms at the start and spawn their connectors, and the path finder standing on the first platform
// gets a path to the last one through the world's batched requests.
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "world/GHWorldCode_NavigationRequests.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>

#include <unistd.h>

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
