// A mob in the booted sample's mission: a brawler spawned from its prefab beside the player's hero sees the
// hero, closes in through its states and strikes it through the hero's take-damage trigger; killed by a
// player's hit it dies through its death state, is recorded once as the player's kill and leaves the world
// when its death clip has played, leaving its loot where it fell.
#include "Animation/MXAnimGraph.h"
#include "Foundation/MXRandom.h"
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
#include <vector>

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

TEST(MobsInTheMission, ABrawlerStrikesTheHeroAndDiesIntoItsRemovalWithTheKillRecordedOnceAndItsLootDropped)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    constexpr float kStep = 1.0f / 30.0f;
    ASSERT_NE(EnterMissionToPlay(engine, kStep), nullptr) << "the mission's level entry never finished";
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
    std::set<MXActorEntry*> before(world->GetAllActors().begin(), world->GetAllActors().end());
    const MXVector3 deathPlace = brawler->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    // From this seed the next dozen draws all fall below 0.2, so the brawler's loot table drops its first
    // entry (salvage, half the time otherwise) whatever else draws before it.
    MXRandomGeneratorCRT::GetProgramInstance().Seed(741499398u);
    GHActorTrigger_TakeDamage_Payload hit;
    hit.m_fAmount = 10000.0f;
    hit.m_uiPlayerIndex = 0;
    brawler->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
        &hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    framework->RunFrame();
    EXPECT_STREQ(graph->GetCurrentState()->GetStateName(), "MobDie");
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(session->GetMobDeathRecords().size(), records + 1);
    std::vector<MXActorEntry*> loot;
    for (MXActorEntry* actor : world->GetAllActors())
        if (!before.count(actor) && actor->m_pPrefab && actor->m_pPrefab->m_strName == "pickup_salvage")
            loot.push_back(actor);
    ASSERT_EQ(loot.size(), 1u) << "the brawler's loot dropped once, for the one player";
    const MXVector3 landed = loot.front()->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    EXPECT_NEAR(landed.x, deathPlace.x, 1.0f);
    EXPECT_EQ(landed.y, 0.0f) << "loot lands at depth 0";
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
