// A mob in the booted sample's mission: a brawler spawned from its prefab beside the player's hero sees the
// hero, closes in through its states and strikes it through the hero's take-damage trigger; killed by a
// player's hit it dies through its death state, is recorded once as the player's kill and leaves the world
// when its death clip has played.
#include "Animation/MXAnimGraph.h"
#include "Framework/MXTime.h"
#include "MissionPlay.h"
#include "SampleSession.h"
#include "WorldChecks.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "animstatecode/genericmob/GHAnimStateCode_GenericMob.h"
#include "process/MXGameLogicInterface.h"
#include "session/GHGameSession.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>

namespace
{
// The take-damage triggers the hero receives, as its own code does.
struct tHeroHits final : MXActorReactionHandler
{
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        if (type == GHActorTrigger_TakeDamage_Payload::GetReflectedDataType())
            m_afAmounts.push_back(static_cast<GHActorTrigger_TakeDamage_Payload*>(payload)->m_fAmount);
    }
    std::vector<float> m_afAmounts;
};

bool InWorld(MXWorldImpl& world, const MXActorEntry* actor)
{
    const auto& actors = world.GetAllActors();
    return std::find(actors.begin(), actors.end(), actor) != actors.end();
}
} // namespace

TEST(MobsInTheMission, ABrawlerStrikesTheHeroAndDiesIntoItsRemovalWithTheKillRecordedOnce)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    constexpr float kStep = 1.0f / 30.0f;
    GHGameStateGame_PlayMission* play = EnterMission(engine, kStep);
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->IsLevelEntryFinished());
    MXFramework* framework = engine.m_Engine.m_pFramework;
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    GHGameSession* session = engine.Session();
    MXActorEntry* hero = session->GetPlayer(-1, false);
    ASSERT_NE(hero, nullptr);
    tHeroHits hits;
    auto* heroTriggers = hero->GetComponent<MXActorComponent_Trigger>();
    ASSERT_NE(heroTriggers, nullptr);
    heroTriggers->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(&hits);

    // The brawler stands a little above the ground to the hero's right and settles onto it.
    auto* prefab = MXProjectData_Core_Raw_ActorPrefab::FindByName("mob_brawler");
    ASSERT_NE(prefab, nullptr);
    MXActorEntry* brawler = world->CreateActor(prefab, nullptr, nullptr, false, nullptr, false);
    ASSERT_NE(brawler, nullptr);
    auto* mob = brawler->GetActorCode<GHActorCode_GenericMob>();
    ASSERT_NE(mob, nullptr);
    const MXVector3 start = hero->m_vPosition + MXVector3(350.0f, 0.0f, 50.0f);
    brawler->GetComponent<MXActorComponent_Object3D>()->m_vPosition = start;
    brawler->SetPosition(start, false);
    MXAnimGraph* graph = brawler->GetComponent<MXActorComponent_AnimationGraph>()->GetGraph();
    ASSERT_NE(graph, nullptr);

    std::set<std::string> states;
    std::string last;
    MXVector3 where = start;
    for (int frame = 0; frame < 300 && hits.m_afAmounts.empty(); ++frame)
    {
        framework->RunFrame();
        ASSERT_TRUE(InWorld(*world, brawler))
            << "gone from " << last << " at " << where.x << " " << where.z << " in frame " << frame;
        last = graph->GetCurrentState()->GetStateName();
        where = brawler->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
        states.insert(last);
    }
    ASSERT_FALSE(hits.m_afAmounts.empty()) << "the brawler never struck the hero";
    EXPECT_EQ(hits.m_afAmounts.front(), mob->m_pBody->m_fMeleeDamage);
    EXPECT_TRUE(mob->m_bAlarmed);
    EXPECT_EQ(states.count("MobMeleeAttack"), 1u);
    const float reach =
        std::fabs(brawler->GetComponent<MXActorComponent_Object3D>()->m_vPosition.x - hero->m_vPosition.x);
    EXPECT_LT(reach, 200.0f + 1.0f) << "struck from within its reach";
    heroTriggers->GetTrigger<GHActorTrigger_TakeDamage>()->RemoveListener(&hits);

    // A player's killing hit: one kill record, the death state, and the mob gone once its death has played.
    int deaths = 0;
    auto onDeath = [](GHActorCode_GenericMob&, MXWorld*, void* count) { ++*static_cast<int*>(count); };
    GHAddMobDeathListener(onDeath, &deaths);
    const size_t records = session->GetMobDeathRecords().size();
    GHActorTrigger_TakeDamage_Payload hit;
    hit.m_fAmount = 10000.0f;
    hit.m_uiPlayerIndex = 0;
    brawler->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
        &hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    framework->RunFrame();
    EXPECT_STREQ(graph->GetCurrentState()->GetStateName(), "MobDie");
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(session->GetMobDeathRecords().size(), records + 1);
    int frames = 0;
    while (InWorld(*world, brawler) && frames < 120)
    {
        framework->RunFrame();
        ++frames;
    }
    GHRemoveMobDeathListener(onDeath, &deaths);
    EXPECT_FALSE(InWorld(*world, brawler)) << "still in the world after its death";
    EXPECT_GE(frames * kStep, 0.9f) << "removed only after its death clip";
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(session->GetMobDeathRecords().size(), records + 1);
}
