// The sample world's navigation level on the real engine, offscreen: its three nav spaces walk their
// platforms at the start and spawn their connectors, and the path finder standing on the first platform
// gets a path to the last one through the world's batched requests. The mobs placed there come up from
// their prefabs and records, stand in their nav spaces and get paths the same way.
#include "SampleChecks.h"
#include "SampleEngine.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcomponents/GHActorComponent_ExtendedBody.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/GHActorTriggers.h"
#include "projectdata/GHMobComponents.h"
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
