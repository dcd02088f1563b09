// Batched path requests on the framework's job workers: ids count from 0, results appear at the next
// world update, a requester destroyed while its request is out leaves a not-found result.
#include "GHNavTestWorld.h"
#include "ScopedFramework.h"

#include <gtest/gtest.h>

#include "world/GHWorldCode_NavigationRequests.h"

namespace
{
class NavRequests : public testing::Test
{
protected:
    struct tLevel : tNavLevel
    {
        using tNavLevel::AddGround;
        using tNavLevel::BuildSpace;
        using tNavLevel::m_pPhysics;
        using tNavLevel::m_pWorld;
        using tNavLevel::Settle;
    };
    // One world update of the code as the world runs it.
    void WorldUpdate()
    {
        m_Code.PreUpdate(1.0f / 60.0f);
        m_Code.Update_PostActorComponents(1.0f / 60.0f);
    }

    // The framework (for its job workers) comes first, so physics gets its job group.
    tScopedFramework m_Framework;
    tNavLevel m_Level;
    GHWorldCode_NavigationRequests m_Code;
};
} // namespace

TEST_F(NavRequests, ThreeRequestsOfOneFrameGetTheirResultsAtTheNextWorldUpdate)
{
    ASSERT_GT(m_Level.m_pPhysics->GetJobGroup(), 0);
    m_Level.AddGround(-1010, -30);
    m_Level.AddGround(340, 1320);
    m_Level.BuildSpace({-520, 0, 60});
    m_Level.BuildSpace({830, 0, 60});
    GHActorComponent_Navigation* mobs[3];
    for (int i = 0; i < 3; ++i)
        mobs[i] = m_Level.m_pWorld->NewMob({-520.0f + 100.0f * static_cast<float>(i), 0, 0});
    m_Level.Settle();

    m_Code.PreUpdate(1.0f / 60.0f);
    std::vector<uint64_t> ids;
    for (GHActorComponent_Navigation* mob : mobs)
        ids.push_back(m_Code.QueueRequest(mob->GetActorEntry(), {830, 0, 0}, 500.0f, 0, {0, 0, 0}));
    EXPECT_EQ(ids, (std::vector<uint64_t>{0, 1, 2}));
    m_Code.Update_PostActorComponents(1.0f / 60.0f);
    EXPECT_EQ(m_Code.GetJobsInFlight(), 3u);
    for (uint64_t id : ids)
        EXPECT_FALSE(m_Code.HasResult(id)) << "not before the next update";

    // The second mob goes while the batch is out.
    m_Level.m_pWorld->Destroy(mobs[1]->GetActorEntry());
    m_Code.PreUpdate(1.0f / 60.0f);
    GHWorldCode_NavigationRequests::tRequestResult result;
    for (uint64_t id : {0u, 2u})
    {
        ASSERT_TRUE(m_Code.HasResult(id));
        m_Code.TakeResult(id, result);
        EXPECT_TRUE(result.m_bFound) << id;
        EXPECT_EQ(result.m_Path.m_iKind, 1) << id;
        EXPECT_FALSE(m_Code.HasResult(id)) << "taken";
    }
    ASSERT_TRUE(m_Code.HasResult(1));
    result.m_bFound = true;
    m_Code.TakeResult(1, result);
    EXPECT_FALSE(result.m_bFound);
    EXPECT_FALSE(result.m_bFallbackUsed);

    // Ids go on from 3; a result nobody took keeps its id out of use.
    EXPECT_EQ(m_Code.QueueRequest(mobs[0]->GetActorEntry(), {830, 0, 0}, 500.0f, 0, {0, 0, 0}), 3u);
    m_Code.Update_PostActorComponents(1.0f / 60.0f);
    m_Code.PreUpdate(1.0f / 60.0f);
    EXPECT_TRUE(m_Code.HasResult(3));
}

TEST_F(NavRequests, ACancelledRequestNeverRunsAndAFailedTargetTriesTheFallback)
{
    m_Level.AddGround(-1010, -30);
    m_Level.BuildSpace({-520, 0, 60});
    GHActorComponent_Navigation* mob = m_Level.m_pWorld->NewMob({-520, 0, 0});
    m_Level.Settle();

    const uint64_t cancelled = m_Code.QueueRequest(mob->GetActorEntry(), {-800, 0, 0}, 500.0f, 0, {});
    m_Code.CancelRequest(cancelled);
    const uint64_t fallback =
        m_Code.QueueRequest(mob->GetActorEntry(), {0, 0, 9000}, 500.0f, 1, {-800, 0, 0});
    EXPECT_EQ(fallback, 1u) << "ids only count up";
    WorldUpdate();
    m_Code.PreUpdate(1.0f / 60.0f);
    GHWorldCode_NavigationRequests::tRequestResult result;
    m_Code.TakeResult(fallback, result);
    EXPECT_TRUE(result.m_bFound);
    EXPECT_TRUE(result.m_bFallbackUsed);
    EXPECT_EQ(m_Code.GetPendingCount(), 0u);
}
