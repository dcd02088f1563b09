// A mob in the booted sample's mission: a brawler spawned from its prefab beside the player's hero sees the
// hero, closes in through its states and strikes it through the hero's take-damage trigger; killed by a
// player's hit it dies through its death state into a ragdoll, is recorded once as the player's kill and
// leaves the world when the ragdoll's time is up, leaving its loot where it fell. A climber climbs where it
// was placed before it fights. In the sample room a hero holding its fire button meets a patroller, a
// charger and a jumper that jumps the gap. The arena's worm comes up out of the ground round the hero, its
// body on its head's trail. Between two programs on loopback, a patroller of the host's shows on the joiner,
// walks there as on the host and dies on both.
#include "Animation/MXAnimGraph.h"
#include "Animation/MXAnimTask_Ragdoll.h"
#include "Foundation/MXRandom.h"
#include "Framework/MXTime.h"
#include "MissionPlay.h"
#include "Particles/MXProjectData_Core_ParticleSystem.h"
#include "ProgramProcesses.h"
#include "SampleSession.h"
#include "WorldChecks.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/chunk/GHChunkActorCodes.h"
#include "actorcomponents/GHActorComponent_ExtendedBody.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "animstatecode/genericmob/GHAnimStateCode_GenericMob.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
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
    tMissionAtHand at;
    ASSERT_TRUE(EnterMissionWithHero(engine, kStep, at, eHeroHits::Taken));
    MXFramework* framework = at.m_pFramework;
    MXWorldImpl* world = at.m_pWorld;
    GHGameSession* session = at.m_pSession;
    MXActorEntry* hero = at.m_pHero;
    tHeroHits hits;
    auto* heroTriggers = hero->GetComponent<MXActorComponent_Trigger>();
    ASSERT_NE(heroTriggers, nullptr);
    heroTriggers->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(&hits);

    // The brawler stands a little above the ground to the hero's right and settles onto it.
    auto* prefab = MXProjectData_Core_Raw_ActorPrefab::FindByName("mob_brawler");
    ASSERT_NE(prefab, nullptr);
    // A mob's speed and reach are drawn within 20 % of its body's, from the shared generator that every idle
    // squid and level actor draws from before: this seed gives the brawler a reach just under its body's
    // 200, whatever else the level drew.
    MXRandomGeneratorCRT::GetProgramInstance().Seed(4543u);
    MXActorEntry* brawler = world->CreateActor(prefab, nullptr, nullptr, false, nullptr, false);
    ASSERT_NE(brawler, nullptr);
    auto* mob = brawler->GetActorCode<GHActorCode_GenericMob>();
    ASSERT_NE(mob, nullptr);
    ASSERT_LE(mob->m_fSpeedScale, 1.0f) << "the seed draws a reach within the body's";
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
    const uint32_t before = NewestActorSerial(*world);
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
    const auto* ragdoll = dynamic_cast<const MXAnimTask_Ragdoll_Simulate*>(graph->GetCurrentTask());
    ASSERT_NE(ragdoll, nullptr) << "it dies into a ragdoll";
    EXPECT_FLOAT_EQ(ragdoll->GetDuration(), 1.5f) << "simulated for its ragdoll's time";
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(session->GetMobDeathRecords().size(), records + 1);
    std::vector<MXActorEntry*> loot;
    for (MXActorEntry* actor : world->GetAllActors())
        if (actor->m_uiSerial > before && actor->m_pPrefab && actor->m_pPrefab->m_strName == "pickup_salvage")
            loot.push_back(actor);
    ASSERT_EQ(loot.size(), 1u) << "the brawler's loot dropped once, for the one player";
    // The death cannot be missed: its burst of fire goes off where the brawler fell.
    const auto burstAt = [&](const char* system)
    {
        for (MXActorEntry* actor : world->GetAllActors())
            if (const auto* shape = actor->GetComponent<MXActorComponent_ParticleShape>();
                actor->m_uiSerial > before && shape && shape->GetParticleSystem() &&
                shape->GetParticleSystem()->m_strName == system)
                return std::fabs(actor->m_vPosition.x - deathPlace.x) < 100.0f;
        return false;
    };
    EXPECT_TRUE(burstAt("mob_death"));
    EXPECT_TRUE(burstAt("hit_burst")) << "the killing hit flashes too";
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
    EXPECT_GE(frames * kStep, 1.4f) << "removed only when its ragdoll's time is up";
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(session->GetMobDeathRecords().size(), records + 1);
}

// A climber's graph starts in the climb over the ledge it is placed on: it is held where it was placed while
// the climb plays (the climb's ledge is the goal it had before any plan), then stands and fights with the
// query filter its set-up gave it, not the one the motion had before the set-up.
TEST(MobsInTheMission, AClimberClimbsWhereItWasPlacedAndLeavesTheClimbWithItsOwnQueryFilter)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    constexpr float kStep = 1.0f / 30.0f;
    tMissionAtHand at;
    ASSERT_TRUE(EnterMissionWithHero(engine, kStep, at, eHeroHits::Ignored));
    auto* prefab = MXProjectData_Core_Raw_ActorPrefab::FindByName("mob_climber");
    ASSERT_NE(prefab, nullptr);
    const MXVector3 ledge = at.m_pHero->m_vPosition + MXVector3(500.0f, 0.0f, 0.0f);
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = ledge;
    transform.UpdateTransforms();
    MXActorEntry* climber = at.m_pWorld->CreateActor(prefab, &transform, nullptr, false, nullptr, false);
    ASSERT_NE(climber, nullptr);
    MXAnimGraph* graph = climber->GetComponent<MXActorComponent_AnimationGraph>()->GetGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_STREQ(graph->GetCurrentState()->GetStateName(), "ClimberClimbLedge");
    auto* motion = climber->GetComponent<MXActorComponent_Motion>();
    ASSERT_NE(motion, nullptr);
    const uint32_t filter = motion->m_uiQueryGroupMask;
    EXPECT_NE(filter, 0u) << "the set-up's own filter";
    int frames = 0;
    for (; frames < 60 && std::string(graph->GetCurrentState()->GetStateName()) == "ClimberClimbLedge";
         ++frames)
    {
        at.m_pFramework->RunFrame();
        const MXVector3 place = climber->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
        EXPECT_NEAR(place.x, ledge.x, 1.0f) << "held at its ledge in frame " << frames;
        EXPECT_NEAR(place.z, ledge.z, 1.0f) << "held at its ledge in frame " << frames;
    }
    EXPECT_STRNE(graph->GetCurrentState()->GetStateName(), "ClimberClimbLedge")
        << "the climb ends with its clip";
    EXPECT_GT(frames, 1) << "the climb plays its clip";
    EXPECT_EQ(motion->m_uiQueryGroupMask, filter);
}

// A beaten brawler that leaves neither salvage nor health leaves energy, and the hero that touches it
// credits its hero class with the energy's experience: a mission's kills are what levels a class.
TEST(MobsInTheMission, ABeatenBrawlerLeavesEnergyThatTheHeroTakesAsExperience)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    constexpr float kStep = 1.0f / 30.0f;
    tMissionAtHand at;
    ASSERT_TRUE(EnterMissionWithHero(engine, kStep, at, eHeroHits::Ignored));
    MXWorldImpl* world = at.m_pWorld;
    GHPlayerData* profile = engine.Profile();
    ASSERT_TRUE(profile && profile->m_ppRunData[0] && profile->m_ppRunData[0]->m_pClass);
    const GHPlayerCharacterPerks* perks = profile->GetCharacterPerks(0, profile->m_ppRunData[0]->m_pClass);
    ASSERT_NE(perks, nullptr);
    const uint32_t experience = perks->m_ulCurrentXP;
    const uint32_t levels = perks->m_ulLevelUnclaimed;

    auto* prefab = MXProjectData_Core_Raw_ActorPrefab::FindByName("mob_brawler");
    ASSERT_NE(prefab, nullptr);
    MXActorEntry* brawler = world->CreateActor(prefab, nullptr, nullptr, false, nullptr, false);
    ASSERT_NE(brawler, nullptr);
    const MXVector3 start = at.m_pHero->m_vPosition + MXVector3(600.0f, 0.0f, 50.0f);
    brawler->GetComponent<MXActorComponent_Object3D>()->m_vPosition = start;
    brawler->SetPosition(start, false);
    for (int frame = 0; frame < 10; ++frame)
        at.m_pFramework->RunFrame();
    const uint32_t before = NewestActorSerial(*world);
    // From this seed the next dozen draws all lie above a half, so the loot table's salvage and health miss
    // whatever else draws before them, and the energy, which always comes, drops.
    MXRandomGeneratorCRT::GetProgramInstance().Seed(6721u);
    GHActorTrigger_TakeDamage_Payload hit;
    hit.m_fAmount = 10000.0f;
    hit.m_uiPlayerIndex = 0;
    brawler->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
        &hit, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    at.m_pFramework->RunFrame();
    std::vector<MXActorEntry*> energy;
    for (MXActorEntry* actor : world->GetAllActors())
        if (actor->m_uiSerial > before && actor->m_pPrefab && actor->m_pPrefab->m_strName == "pickup_energy")
            energy.push_back(actor);
    ASSERT_EQ(energy.size(), 1u) << "the brawler's loot is its energy";

    // It comes to rest, and the hero walks into it.
    for (int frame = 0; frame < 45; ++frame)
        at.m_pFramework->RunFrame();
    ASSERT_TRUE(InWorld(*world, energy.front())) << "untouched, the energy waits";
    at.m_pSession->PlaceHeroesAt(energy.front()->GetComponent<MXActorComponent_Object3D>()->m_vPosition);
    for (int frame = 0; frame < 60 && InWorld(*world, energy.front()); ++frame)
        at.m_pFramework->RunFrame();
    EXPECT_FALSE(InWorld(*world, energy.front())) << "taken, the energy goes";
    EXPECT_TRUE(perks->m_ulCurrentXP > experience || perks->m_ulLevelUnclaimed > levels)
        << "the hero class gained experience: " << perks->m_ulCurrentXP << " after " << experience;
    EXPECT_EQ(profile->m_pUnlockables->GetCurrentMissionStat().m_ulXPCollected, 20.0f)
        << "the mission counts the energy's experience";
}

namespace
{
// A seed whose mission level draws the gap chunk, where the sample room's mobs stand.
constexpr const char* kSampleRoomSeed = "11";

// The first actor of the prefab in the chunk around x (other chunks hold mobs of the same kinds).
MXActorEntry* ActorOfPrefab(MXWorldImpl& world, const char* prefab, float x)
{
    for (MXActorEntry* actor : world.GetAllActors())
        if (actor->m_pPrefab && actor->m_pPrefab->m_strName == prefab &&
            std::fabs(actor->m_vPosition.x - x) < 1000.0f)
            return actor;
    return nullptr;
}
} // namespace

// The sample room in the mission: a hero placed on the gap's left ground holds the fire button. The charger
// behind it charges and hurts it; the jumper on the right ground jumps the gap toward it, its current space
// then the left one, lands on the left ground and falls to the hero's shots; each kill is recorded once and
// leaves its loot. The patroller further right walks its ground.
TEST(MobsInTheMission, TheSampleRoomsMobsFightAHeroThatHoldsItsFireButton)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tScopedEnv seed{"KELVARAN_SEED", kSampleRoomSeed};
    tSampleSessionEngine engine;
    constexpr float kStep = 1.0f / 30.0f;
    tMissionAtHand at;
    ASSERT_TRUE(EnterMissionWithHero(engine, kStep, at, eHeroHits::Taken));
    MXFramework* framework = at.m_pFramework;
    MXWorldImpl* world = at.m_pWorld;
    GHGameSession* session = at.m_pSession;
    MXActorEntry* hero = at.m_pHero;

    MXActorEntry* gap = nullptr;
    for (MXActorEntry* actor : world->GetAllActors())
        if (auto* chunk = actor->GetActorCode<GHActorCode_ChunkSelector>();
            chunk && chunk->m_pChosenPrefab && chunk->m_pChosenPrefab->m_strName == "chunk_gap")
            gap = actor;
    ASSERT_NE(gap, nullptr) << "seed " << kSampleRoomSeed << " draws no gap";
    const float room = gap->m_vPosition.x;
    MXActorEntry* charger = ActorOfPrefab(*world, "mob_charger", room);
    MXActorEntry* jumper = ActorOfPrefab(*world, "mob_jumper", room);
    MXActorEntry* patroller = ActorOfPrefab(*world, "mob_patroller", room);
    ASSERT_TRUE(charger && jumper && patroller);
    EXPECT_LT(charger->m_vPosition.x, room - 150.0f);
    EXPECT_GT(jumper->m_vPosition.x, room + 150.0f);
    auto* jumperNavigation = jumper->GetComponent<GHActorComponent_Navigation>();
    ASSERT_NE(jumperNavigation, nullptr);
    // The hero's bullets fly right, at the jumper across the gap, and would stun it out of its jump: they
    // pass it until it has landed.
    auto* jumperShape = jumper->GetComponent<MXActorComponent_TriggerShape>();
    ASSERT_NE(jumperShape, nullptr);
    jumperShape->RemoveContactTag(GHGetContactTag(GH_TAG_RECEIVE_PLAYER_PROJECTILE_DAMAGE));

    tHeroHits hits;
    auto* heroTriggers = hero->GetComponent<MXActorComponent_Trigger>();
    ASSERT_NE(heroTriggers, nullptr);
    heroTriggers->GetTrigger<GHActorTrigger_TakeDamage>()->AddListener(&hits);
    const size_t records = session->GetMobDeathRecords().size();
    // Each death's pickups are counted as the death is told, right after they are made: a pickup dropped
    // at the hero's feet may be taken within the frame.
    struct tDeaths
    {
        int m_iCount = 0;
        uint32_t m_uiBefore = 0;
        std::set<MXActorEntry*> m_Loot;
        std::string m_strWho;
    } deathsSeen;
    deathsSeen.m_uiBefore = NewestActorSerial(*world);
    auto onDeath = [](GHActorCode_GenericMob& mob, MXWorld* in, void* context)
    {
        auto& seen = *static_cast<tDeaths*>(context);
        ++seen.m_iCount;
        const MXActorEntry* entry = mob.GetActorEntry();
        seen.m_strWho += entry && entry->m_pPrefab ? entry->m_pPrefab->m_strName + " " : "? ";
        if (!in)
            return;
        for (MXActorEntry* actor : in->GetAllActors())
            if (actor->m_uiSerial > seen.m_uiBefore && actor->m_pPrefab &&
                (actor->m_pPrefab->m_strName == "pickup_salvage" ||
                 actor->m_pPrefab->m_strName == "pickup_health"))
                seen.m_Loot.insert(actor);
    };
    GHAddMobDeathListener(onDeath, &deathsSeen);
    const int& deaths = deathsSeen.m_iCount;
    const std::set<MXActorEntry*>& loot = deathsSeen.m_Loot;

    const MXVector3 stand(room - 450.0f, hero->m_vPosition.y, 0.0f);
    session->PlaceHeroesAt(stand);
    FocusProgramWindow();
    PushMouseButton(SDL_BUTTON_LEFT, true);
    std::map<MXActorEntry*, std::set<std::string>> states;
    bool landedLeft = false;
    bool fellAfterLanding = false;
    for (int frame = 0; frame < 1200 && InWorld(*world, jumper); ++frame)
    {
        framework->RunFrame();
        // A mob away from the camera's focus hibernates without its components.
        for (MXActorEntry* mob : {charger, jumper, patroller})
            if (auto* graph =
                    InWorld(*world, mob) ? mob->GetComponent<MXActorComponent_AnimationGraph>() : nullptr;
                graph && graph->GetGraph() && graph->GetGraph()->GetCurrentState())
                states[mob].insert(graph->GetGraph()->GetCurrentState()->GetStateName());
        if (InWorld(*world, jumper) && states[jumper].count("MobJump") &&
            jumperNavigation->GetCurrentSpace() &&
            jumperNavigation->GetCurrentSpace()->GetActorEntry()->m_vPosition.x < room && !landedLeft)
        {
            landedLeft = true;
            jumperShape->AddContactTag(GHGetContactTag(GH_TAG_RECEIVE_PLAYER_PROJECTILE_DAMAGE));
        }
        else if (landedLeft && InWorld(*world, jumper))
            if (auto* graph = jumper->GetComponent<MXActorComponent_AnimationGraph>();
                graph && graph->GetGraph() && graph->GetGraph()->GetCurrentState() &&
                std::string(graph->GetGraph()->GetCurrentState()->GetStateName()) == "MobFall")
                fellAfterLanding = true;
        // The hero stands its ground: pushes and charges do not carry it off.
        if (frame % 30 == 29)
            session->PlaceHeroesAt(stand);
    }
    PushMouseButton(SDL_BUTTON_LEFT, false);
    heroTriggers->GetTrigger<GHActorTrigger_TakeDamage>()->RemoveListener(&hits);
    GHRemoveMobDeathListener(onDeath, &deathsSeen);

    EXPECT_TRUE(states[patroller].count("MobPatrol")) << "the patroller walks its ground";
    EXPECT_TRUE(states[charger].count("MobChargeAttack")) << "the charger charges the hero";
    std::string jumperStates;
    for (const std::string& state : states[jumper])
        jumperStates += state + " ";
    EXPECT_TRUE(states[jumper].count("MobJump")) << "the jumper jumps the gap; it was in " << jumperStates;
    EXPECT_TRUE(landedLeft) << "the jumper's current space became the left one";
    EXPECT_FALSE(fellAfterLanding) << "it landed on the left ground, not in the gap";
    EXPECT_FALSE(InWorld(*world, jumper)) << "the hero's shots killed it";
    EXPECT_FALSE(hits.m_afAmounts.empty()) << "the hero was hurt";
    // Each mob that died (the charger may run itself into the gap) left one pickup for the one player.
    EXPECT_GE(deaths, 1);
    EXPECT_LE(session->GetMobDeathRecords().size(), records + static_cast<size_t>(deaths));
    EXPECT_EQ(loot.size(), static_cast<size_t>(deaths)) << "the dead: " << deathsSeen.m_strWho;
}

namespace
{
// A seed whose mission level draws an arena chunk, where a worm lives.
constexpr const char* kArenaSeed = "7";

// How far the point lies from the nearest point of the poly-line.
float DistanceToPath(const std::vector<MXVector3>& path, const MXVector3& point)
{
    float nearest = path.empty() ? INFINITY : (point - path.front()).Length();
    for (size_t i = 1; i < path.size(); ++i)
    {
        const MXVector3 along = path[i] - path[i - 1];
        const float length = along.Length();
        const float t = length > 0.0f
                            ? std::clamp((point - path[i - 1]).Dot(along) / (length * length), 0.0f, 1.0f)
                            : 0.0f;
        nearest = std::min(nearest, (point - (path[i - 1] + along * t)).Length());
    }
    return nearest;
}
} // namespace

// The arena's worm in the mission, with the hero standing in the arena: it circles the hero in the play
// plane about a point under the ground, so that its head comes up out of the arena's ground in a low arch
// and goes back in; its three segments and its tail lie on the path the head has taken, each one
// separation behind the one before, a body that follows its head rather than a row left where it spawned.
TEST(MobsInTheMission, TheArenasWormArchesOutOfTheGroundWithItsSegmentsOnItsHeadsPath)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tScopedEnv seed{"KELVARAN_SEED", kArenaSeed};
    tSampleSessionEngine engine;
    constexpr float kStep = 1.0f / 30.0f;
    tMissionAtHand at;
    ASSERT_TRUE(EnterMissionWithHero(engine, kStep, at, eHeroHits::Ignored));
    MXWorldImpl* world = at.m_pWorld;

    MXActorEntry* arena = nullptr;
    for (MXActorEntry* actor : world->GetAllActors())
        if (auto* chunk = actor->GetActorCode<GHActorCode_ChunkSelector>();
            chunk && chunk->m_pChosenPrefab && chunk->m_pChosenPrefab->m_strName == "chunk_arena" &&
            (!arena || actor->m_vPosition.x < arena->m_vPosition.x))
            arena = actor;
    ASSERT_NE(arena, nullptr) << "seed " << kArenaSeed << " draws no arena";
    MXActorEntry* head = ActorOfPrefab(*world, "mob_worm", arena->m_vPosition.x);
    ASSERT_NE(head, nullptr);
    auto* body = head->GetComponent<GHActorComponent_ExtendedBody>();
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->GetSegments().size(), 4u);
    const float ground = arena->m_vPosition.z; // the arena's ground is level with its slot
    const float separation = body->m_fSeperationDist;

    const MXVector3 stand(arena->m_vPosition.x + 400.0f, at.m_pHero->m_vPosition.y, ground);
    at.m_pSession->PlaceHeroesAt(stand);
    std::vector<MXVector3> path;
    float travelled = 0.0f;
    float lowest = INFINITY;
    float highest = -INFINITY;
    float offPath = 0.0f;
    float closest = INFINITY;
    float farthest = 0.0f;
    int bodyFrames = 0;
    for (int frame = 0; frame < 300; ++frame) // ten seconds: about two rounds
    {
        at.m_pFramework->RunFrame();
        ASSERT_TRUE(InWorld(*world, head)) << "frame " << frame;
        const MXVector3 now = head->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
        if (!path.empty())
            travelled += (now - path.back()).Length();
        path.push_back(now);
        lowest = std::min(lowest, now.z);
        highest = std::max(highest, now.z);
        // The hero stands its ground: the arena's brawler does not push it off.
        if (frame % 30 == 29)
            at.m_pSession->PlaceHeroesAt(stand);
        // Once the head has gone further than its body is long, the whole body lies on its path.
        if (travelled < separation * 6.0f)
            continue;
        ++bodyFrames;
        MXVector3 previous = now;
        for (size_t k = 0; k < body->GetSegments().size(); ++k)
        {
            const MXVector3 segment =
                body->GetSegments()[k]->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
            offPath = std::max(offPath, DistanceToPath(path, segment));
            if (k > 0)
            {
                closest = std::min(closest, (segment - previous).Length());
                farthest = std::max(farthest, (segment - previous).Length());
            }
            previous = segment;
        }
    }
    ASSERT_GT(bodyFrames, 150) << "the head went " << travelled;
    EXPECT_LT(offPath, 1.0f) << "the segments lie on the head's path";
    EXPECT_GT(closest, separation * 0.95f) << "one separation apart along the path";
    EXPECT_LT(farthest, separation + 0.5f);
    EXPECT_LT(lowest, ground - 100.0f) << "the worm goes under the ground";
    EXPECT_GT(highest, ground + 100.0f) << "and comes up out of it";
    EXPECT_LT(highest, ground + 200.0f) << "in a low arch over the hero, not flying over the arena";
}

// A mob of the host's between two programs on loopback: a patroller spawned on the host, set down beside the
// heroes a little above the ground (a body put exactly on the ground's face finds no ground under it and
// falls through), appears on the joiner where the host has it, walks on the host and its replica follows,
// and once the host's player kills it, it goes on both.
// The heroes are named as the level entry begins, some six seconds of play before the drop pods land; mobs
// do nothing until then. The mob is set down during the entry (so it cannot fall before it is moved) and
// its walk is looked for only once the host plays the mission: on a loaded machine the entry can outlast
// any number of looks.
TEST(MobPrograms, AHostsMobAppearsOnTheJoinerWhereTheHostHasItFollowsItsWalkAndDiesOnBoth)
{
    // Two whole engines under the sanitizers on a loaded machine: the deadline only bounds a hang.
    const auto deadline = ProgramDeadline();
    tMissionPair two;
    std::string failure;
    ASSERT_TRUE(StartMissionPair(two, "mobpair", deadline, failure)) << failure;
    tProcess& host = two.m_Pair.m_Host;
    tProcess& joiner = two.m_Pair.m_Joiner;
    const long hostHero = two.m_lHostHero;
    float heroAt[3] = {};
    ASSERT_TRUE(PlaceSaid(host, hostHero, "actor", heroAt, deadline)) << host.m_strOutput;

    SendLine(host, "spawn mob_patroller");
    const long mob = NumberSaid(host, "LAN play: spawned mob_patroller as actor ", deadline);
    ASSERT_GT(mob, 0) << host.m_strOutput;
    ASSERT_LT(mob, 0xFFFF) << "a networked mob\n" << host.m_strOutput;
    SendLine(host, "move " + std::to_string(mob) + " " + std::to_string(heroAt[0] + 300.0f) + " 0 50");
    ASSERT_TRUE(WaitForOutput(host, "LAN play: moved authority " + std::to_string(mob), deadline))
        << host.m_strOutput;

    ASSERT_TRUE(WaitForOutput(host, "LAN play: state GHGameStateGame_PlayMission", deadline))
        << "the host never began to play the mission\n"
        << host.m_strOutput;

    // Where the host has it, the joiner shows it, standing on the ground beside the heroes; the host walks
    // it along its ground and the replica keeps up.
    const std::string replica = "LAN play: replica " + std::to_string(mob);
    ASSERT_TRUE(WaitForOutput(joiner, replica + " of 1111 at (", deadline, 0)) << joiner.m_strOutput;
    float first[3] = {};
    ASSERT_TRUE(PlaceSaid(host, mob, "actor", first, deadline)) << host.m_strOutput;
    float onHost[3] = {}, onJoiner[3] = {};
    bool walked = false, together = false;
    // A look costs a frame or two of each program, and a patroller stands between its walks: counted in
    // looks, the wait is shorter in game time the quicker the programs' frames are.
    for (int look = 0; look < 300 && !(walked && together); ++look)
    {
        ASSERT_TRUE(PlaceSaid(host, mob, "actor", onHost, deadline)) << "gone from the host\n"
                                                                     << host.m_strOutput;
        ASSERT_TRUE(PlaceSaid(joiner, mob, "replica", onJoiner, deadline)) << "gone from the joiner\n"
                                                                           << joiner.m_strOutput;
        EXPECT_GT(onHost[2], -100.0f) << "on its ground, not falling";
        walked = walked || std::fabs(onHost[0] - first[0]) > 100.0f;
        // Asked one after the other: the mob walks on between the two answers.
        together = walked && std::fabs(onJoiner[0] - onHost[0]) < 150.0f &&
                   std::fabs(onJoiner[2] - onHost[2]) < 50.0f;
    }
    EXPECT_TRUE(walked) << "the host's mob walks from (" << first[0] << ", " << first[2] << ") to ("
                        << onHost[0] << ", " << onHost[2] << ")\n"
                        << host.m_strOutput;
    EXPECT_TRUE(together) << "host " << onHost[0] << ", " << onHost[2] << "; joiner " << onJoiner[0] << ", "
                          << onJoiner[2];
    EXPECT_LT(std::fabs(first[0] - (heroAt[0] + 300.0f)), 400.0f) << "beside the heroes";

    // The host's player kills it: its death plays on the host, then it goes on both.
    const size_t joinerBefore = joiner.m_strOutput.size();
    SendLine(host, "hit " + std::to_string(mob) + " 100000");
    ASSERT_TRUE(WaitForOutput(host, "LAN play: hit actor " + std::to_string(mob), deadline))
        << host.m_strOutput;
    EXPECT_TRUE(WaitForOutput(joiner, replica + " went", deadline, joinerBefore)) << joiner.m_strOutput;
    const size_t asked = host.m_strOutput.size();
    SendLine(host, "where " + std::to_string(mob));
    EXPECT_TRUE(WaitForOutput(host, "LAN play: no actor " + std::to_string(mob), deadline, asked))
        << host.m_strOutput;

    ExpectCommandedPairStops(host, joiner, deadline);
}
