// Spawners: with a player in range a group is armed, telegraphed and spawned after its interval, the next
// waits for the wave's death (or its health), the maximum deactivates the spawner and completes its
// objective, no groups leave it idle, and a defense reset keeps the health wait sound.
#include "GHNavTestWorld.h"
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "TestLog.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Spawner.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcomponents/GHMissionComponents.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "process/MXCachedXRefLookup.h"
#include "world/GHWorldCode_MissionProgressTracker.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
class SpawnerTest : public GHSessionTest
{
public:
    void SetUp() override
    {
        GHSessionTest::SetUp();
        GHTestReflection();
        auto* player = new MXProjectData_ContactTag;
        player->m_strName = "player"; // its index is the registry's: the tag unregisters by it
        m_Tags.m_apTags.push_back(player);
        m_pLevel = std::make_unique<tNavLevel>();
        m_World = m_pLevel->m_pWorld.get();
        m_World->m_apWorldCodes.push_back(&m_Tracker);
        m_Tracker.SetWorld(m_World);
        // The player as the tag registry lists it.
        m_pPlayerPlace = m_World->NewActor({2000.0f, 0.0f, 0.0f}, player, 10.0f).m_pObject3D;
        m_pLevel->Settle();
        m_pPrefab = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
        // The world reports what a spawn made, health-bound mobs with their tracker.
        m_World->m_Build = [this](MXProjectData_Core_Raw_ActorPrefab*,
                                  MXProjectData_Core_Raw_MXObjectTransform*, tNavTestWorld::tActor& actor)
        {
            if (m_bTrackHealth)
            {
                auto* tracker = new GHActorComponent_SpawnerHealthTracker;
                actor.m_pEntry->AddComponent(tracker);
                tracker->m_pfHealth = &m_afHealth[m_apMade.size()];
            }
            m_apMade.push_back(actor.m_pEntry.get());
            m_Spawner.OnActorCreated(actor.m_pEntry.get());
        };
        m_pPrefab->m_strName = "wave";
        m_Spawner.SetActorEntry(&m_Entry);
        m_Spawner.Init_PreComponents(nullptr, nullptr);
    }
    void TearDown() override
    {
        m_World->m_Build = nullptr;
        m_pLevel.reset();
        GHSessionTest::TearDown();
    }
    GHSpawnerGroup* AddGroup(float interval, bool healthBound)
    {
        auto* group = new GHSpawnerGroup;
        group->m_pPrefab = m_pPrefab.get();
        group->m_fSpawnIntMin = group->m_fSpawnIntMax = interval;
        group->m_bHealthBound = healthBound;
        m_Spawner.m_apSpawnerGroups.push_back(group);
        return group;
    }
    // The prefab's root is a quest item carrying a primary objective.
    void GiveThePrefabAnObjective()
    {
        auto* component = new MXProjectData_Core_Raw_ActorComponent;
        component->m_pDataType = GHActorComponent_QuestObjective::GetReflectedDataType();
        component->m_pData = new GHActorComponent_QuestObjective;
        m_pPrefab->m_apComponents.push_back(component);
        auto* code = new MXProjectData_Core_Raw_ActorEntryCode;
        code->m_pDataType = GHActorCode_QuestItem::GetReflectedDataType();
        code->m_pData = new GHActorCode_QuestItem;
        m_pPrefab->m_apActorCode.push_back(code);
    }
    void Run(float seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0f + 0.5f); ++frame)
            m_Spawner.Update(1.0f / 60.0f);
    }
    const GHWorldCode_MissionProgressTracker::tObjectiveCount& MobKills() const
    {
        return m_Tracker.GetObjectives(QUESTOBJECTIVE_MOB_KILLS, true);
    }

    MXProjectData_ContactTagTopLevel m_Tags;
    std::unique_ptr<tNavLevel> m_pLevel;
    tNavTestWorld* m_World = nullptr;
    GHWorldCode_MissionProgressTracker m_Tracker;
    MXActorComponent_Object3D* m_pPlayerPlace = nullptr;
    std::unique_ptr<MXProjectData_Core_Raw_ActorPrefab> m_pPrefab;
    MXActorEntry m_Entry;
    GHActorCode_Spawner m_Spawner;
    bool m_bTrackHealth = false;
    float m_afHealth[8] = {100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f, 100.0f};
    std::vector<MXActorEntry*> m_apMade;
};
} // namespace

TEST_F(SpawnerTest, APlayerInRangeGetsTelegraphedWavesThatWaitForTheLastOneToDieUpToTheMaximum)
{
    AddGroup(2.0f, false);
    GiveThePrefabAnObjective();
    m_Spawner.m_uiMaxSpawns = 2;
    m_Spawner.Init_PostComponents(0);
    EXPECT_EQ(MobKills().m_ulRequired, 1u);

    Run(0.4f);
    EXPECT_TRUE(m_Spawner.m_bArmed);
    EXPECT_TRUE(m_Spawner.m_bTelegraphPending) << "2 s interval, 1.5 s telegraph";
    Run(0.2f);
    EXPECT_FALSE(m_Spawner.m_bTelegraphPending);
    EXPECT_TRUE(m_apMade.empty());
    Run(1.45f);
    ASSERT_EQ(m_apMade.size(), 1u);
    EXPECT_EQ(m_Spawner.m_uiSpawnCount, 1u);

    // The wave lives: nothing is armed until it dies.
    Run(5.0f);
    EXPECT_FALSE(m_Spawner.m_bArmed);
    EXPECT_EQ(m_apMade.size(), 1u);
    m_World->Destroy(m_apMade[0]);
    EXPECT_TRUE(m_Spawner.m_apSpawnedActors.empty());
    Run(2.1f);
    ASSERT_EQ(m_apMade.size(), 2u);
    EXPECT_FALSE(m_Spawner.m_bArmed);
    EXPECT_EQ(MobKills().m_ulCompleted, 1u);
    Run(60.0f);
    EXPECT_EQ(m_apMade.size(), 2u);
    EXPECT_EQ(MobKills().m_ulCompleted, 1u);
}

TEST_F(SpawnerTest, LeavingRangeFreezesTheCountdownAndNoGroupsOrNoTrackerStayIdle)
{
    AddGroup(1.0f, false);
    m_Spawner.m_bRandomSpawn = true;
    m_Spawner.Init_PostComponents(0);
    Run(0.5f);
    ASSERT_TRUE(m_Spawner.m_bArmed);
    const float left = m_Spawner.m_fSpawnCountdown;
    m_pPlayerPlace->m_vPosition = {9000.0f, 0.0f, 0.0f};
    Run(5.0f);
    EXPECT_EQ(m_Spawner.m_fSpawnCountdown, left);
    EXPECT_TRUE(m_apMade.empty());

    // No groups, in order or at random: never armed, never spawned.
    m_pPlayerPlace->m_vPosition = {2000.0f, 0.0f, 0.0f};
    for (GHSpawnerGroup*& group : m_Spawner.m_apSpawnerGroups)
        delete group;
    m_Spawner.m_apSpawnerGroups.clear();
    m_Spawner.m_bArmed = false;
    Run(3.0f);
    EXPECT_FALSE(m_Spawner.m_bArmed);
    EXPECT_TRUE(m_apMade.empty());

    // Without a tracker in its world a spawner does nothing at all.
    m_World->m_apWorldCodes.clear();
    AddGroup(0.1f, false);
    Run(3.0f);
    EXPECT_TRUE(m_apMade.empty());
}

TEST_F(SpawnerTest, AHealthBoundWaveHoldsTheNextBackUntilItsHealthFallsAndADefenseResetKeepsTheTotalSound)
{
    m_bTrackHealth = true;
    GHSpawnerGroup* group = AddGroup(0.5f, true);
    group->m_fHealthThreshold = 0.5f;
    m_Spawner.Init_PostComponents(0);
    Run(0.6f);
    ASSERT_EQ(m_apMade.size(), 1u);
    EXPECT_EQ(m_Spawner.m_fHealthTotal, 100.0f);
    Run(2.0f);
    EXPECT_EQ(m_apMade.size(), 1u) << "full health holds the next group";

    m_afHealth[0] = 40.0f;
    m_Spawner.ResetSpawns();
    EXPECT_EQ(m_Spawner.m_fHealthTotal, 40.0f);
    Run(2.0f);
    EXPECT_EQ(m_apMade.size(), 1u) << "40 of 40 is above the threshold";

    // The wounded mob goes: the total is back to nothing, not below it.
    m_World->Destroy(m_apMade[0]);
    EXPECT_EQ(m_Spawner.m_fHealthTotal, 0.0f);
    EXPECT_TRUE(m_Spawner.m_apHealthTrackers.empty());
    Run(0.6f);
    EXPECT_EQ(m_apMade.size(), 2u);
    EXPECT_EQ(m_Spawner.m_fHealthTotal, 100.0f);
}
