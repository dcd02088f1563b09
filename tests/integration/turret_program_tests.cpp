// The turrets of the booted sample's mission, in its exit chunk: the standing turret turns its barrel toward
// the hero beside it, telegraphs and fires its salvo of bolts at the hero, and is destroyed once hits have
// taken its health. The sensor near the chunk's start is paired with the one-shot turret
// made after it: a hero stepping into the sensor wakes the turret, which fires one salvo, sleeps again and
// re-arms the sensor. The gobot by the drop pod steps toward a hero on alternating feet and stops within 500
// of it, facing it.
#include "Animation/MXAnimGraph.h"
#include "Framework/MXTime.h"
#include "MissionPlay.h"
#include "SampleSession.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Gobot.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHActorCode_StationaryTurret.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcomponents/GHActorComponent_ComplexTrigger.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "process/MXGameLogicInterface.h"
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
std::vector<MXActorEntry*> WithPrefab(MXWorldImpl& world, const char* name)
{
    std::vector<MXActorEntry*> found;
    for (MXActorEntry* actor : world.GetAllActors())
        if (actor->m_pPrefab && actor->m_pPrefab->m_strName == name)
            found.push_back(actor);
    return found;
}

bool InWorld(MXWorldImpl& world, const MXActorEntry* actor)
{
    const auto& actors = world.GetAllActors();
    return std::find(actors.begin(), actors.end(), actor) != actors.end();
}

uint32_t PairOf(const MXActorEntry* actor)
{
    const auto* component = actor->GetComponent<GHActorComponent_ComplexTrigger>();
    return component ? component->m_uiPairId : 0u;
}
} // namespace

TEST(TurretsInTheMission, TheExitTurretFiresItsSalvoAtTheHeroAndIsDestroyedByHits)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    constexpr float kStep = 1.0f / 30.0f;
    tMissionAtHand at;
    ASSERT_TRUE(EnterMissionWithHero(engine, kStep, at, eHeroHits::Ignored));
    MXFramework* framework = at.m_pFramework;
    MXWorldImpl* world = at.m_pWorld;
    GHGameSession* session = at.m_pSession;

    const std::vector<MXActorEntry*> standing = WithPrefab(*world, "turret_stationary");
    ASSERT_EQ(standing.size(), 1u) << "the turret layer's standing turret";
    MXActorEntry* turretActor = standing[0];
    auto* turret = turretActor->GetActorCode<GHActorCode_StationaryTurret>();
    ASSERT_NE(turret, nullptr);
    EXPECT_TRUE(turret->m_bActive);
    EXPECT_FALSE(turret->m_bTriggered);
    auto* aim = turretActor->GetComponent<GHActorComponent_AimTurret>();
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim->m_pStationaryTurret, turret) << "the barrel aims for the turret";

    // The hero stands to the turret's left; the barrel turns that way and the salvo comes: bolts that leave
    // the turret and fly on toward the hero.
    const MXVector3 turretPlace = turretActor->GetComponent<MXActorComponent_Object3D>()->m_vPosition;
    const MXVector3 heroPlace = turretPlace + MXVector3(-500.0f, 0.0f, 0.0f);
    session->PlaceHeroesAt(heroPlace);
    std::map<MXActorEntry*, std::pair<float, float>> bolts; // first and latest x of shots seen at the turret
    std::set<MXActorEntry*> others;
    bool telegraphed = false;
    auto towardTheHero = [&]
    {
        return std::count_if(bolts.begin(), bolts.end(),
                             [&](const auto& bolt)
                             { return bolt.second.first - bolt.second.second > 250.0f; });
    };
    for (int frame = 0; frame < 30 * 10 && towardTheHero() < 3; ++frame)
    {
        framework->RunFrame();
        telegraphed = telegraphed || turret->m_bTelegraphPlaying;
        // Shots that go are forgotten before their entries could name another actor at that address.
        std::map<MXActorEntry*, std::pair<float, float>> alive;
        for (MXActorEntry* shot : WithPrefab(*world, "mob_pellet"))
        {
            const float x = shot->GetComponent<MXActorComponent_Object3D>()->m_vPosition.x;
            if (const auto known = bolts.find(shot); known != bolts.end())
                alive[shot] = {known->second.first, x};
            else if (!others.count(shot) && std::fabs(x - turretPlace.x) < 150.0f)
                alive[shot] = {x, x};
            else
                others.insert(shot);
        }
        for (const auto& [shot, xs] : bolts)
            if (!alive.count(shot) && xs.first - xs.second > 250.0f)
                alive[shot] = xs; // flown far enough already: kept as a count, never read again
        bolts = std::move(alive);
        std::erase_if(others, [&](MXActorEntry* shot) { return !InWorld(*world, shot); });
        if (frame % 30 == 0)
            session->PlaceHeroesAt(heroPlace);
    }
    EXPECT_TRUE(telegraphed) << "the telegraph played before the salvo";
    EXPECT_GE(towardTheHero(), 3) << "a salvo of three bolts flew from the turret toward the hero";
    EXPECT_NEAR(std::fabs(turret->m_fFiringAngle), 180.0f, 15.0f) << "aimed to the left, at the hero";
    EXPECT_NEAR(aim->m_fAppliedAngle, -turret->m_fFiringAngle, 1e-3f) << "the barrel shows the aim";

    // Hits as a player's shots would deliver them: 40 health goes in three hits of 15.
    auto hit = [&]
    {
        GHActorTrigger_TakeDamage_Payload damage;
        damage.m_fAmount = 15.0f;
        damage.m_uiPlayerIndex = 0;
        turretActor->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_TakeDamage>()->Fire(
            &damage, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    };
    hit();
    hit();
    framework->RunFrame();
    ASSERT_TRUE(InWorld(*world, turretActor)) << "10 health left";
    EXPECT_NEAR(turret->m_fHealth, 10.0f, 1e-3f);
    hit();
    for (int frame = 0; frame < 5 && InWorld(*world, turretActor); ++frame)
        framework->RunFrame();
    EXPECT_FALSE(InWorld(*world, turretActor)) << "destroyed by the hit that took its last health";
}

TEST(TurretsInTheMission, AHeroSettingOffTheSensorWakesItsOneShotTurretWhichFiresOnceAndRearmsIt)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    constexpr float kStep = 1.0f / 30.0f;
    tMissionAtHand at;
    ASSERT_TRUE(EnterMissionWithHero(engine, kStep, at, eHeroHits::Ignored));
    MXFramework* framework = at.m_pFramework;
    MXWorldImpl* world = at.m_pWorld;
    GHGameSession* session = at.m_pSession;

    const std::vector<MXActorEntry*> oneShots = WithPrefab(*world, "turret_oneshot");
    ASSERT_EQ(oneShots.size(), 1u);
    auto* turret = oneShots[0]->GetActorCode<GHActorCode_StationaryTurret>();
    ASSERT_NE(turret, nullptr);
    MXActorEntry* sensorActor = nullptr;
    for (MXActorEntry* actor : WithPrefab(*world, "sensor"))
        if (PairOf(actor) != 0 && PairOf(actor) == PairOf(oneShots[0]))
            sensorActor = actor;
    ASSERT_NE(sensorActor, nullptr) << "the turret pairs with the sensor made before it";
    auto* sensor = sensorActor->GetActorCode<GHActorCode_Sensor>();
    ASSERT_NE(sensor, nullptr);

    // Asleep while nobody comes near.
    for (int frame = 0; frame < 30; ++frame)
        framework->RunFrame();
    EXPECT_FALSE(turret->m_bActive);
    EXPECT_TRUE(sensor->m_bArmed);

    // The hero steps into the sensor: the turret wakes, fires its salvo and sleeps again.
    session->PlaceHeroesAt(sensorActor->GetComponent<MXActorComponent_Object3D>()->m_vPosition);
    bool woke = false;
    for (int frame = 0; frame < 30 * 5 && !(woke && turret->m_bSpent); ++frame)
    {
        framework->RunFrame();
        woke = woke || turret->m_bActive;
    }
    EXPECT_TRUE(woke) << "the sensor woke its turret";
    EXPECT_TRUE(turret->m_bSpent) << "one salvo fired";
    EXPECT_FALSE(turret->m_bActive);
    // The hero leaves the sensor; the spent turret re-arms it for the next one who comes.
    session->PlaceHeroesAt(sensorActor->GetComponent<MXActorComponent_Object3D>()->m_vPosition +
                           MXVector3(-600.0f, 0.0f, 0.0f));
    for (int frame = 0; frame < 10; ++frame)
        framework->RunFrame();
    EXPECT_TRUE(sensor->m_bArmed) << "re-armed by its spent turret";
}

TEST(TurretsInTheMission, TheExitGobotStepsTowardTheHeroAndStopsWithin500FacingIt)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    constexpr float kStep = 1.0f / 30.0f;
    tMissionAtHand at;
    ASSERT_TRUE(EnterMissionWithHero(engine, kStep, at, eHeroHits::Ignored));
    MXFramework* framework = at.m_pFramework;
    MXWorldImpl* world = at.m_pWorld;
    GHGameSession* session = at.m_pSession;

    const std::vector<MXActorEntry*> gobots = WithPrefab(*world, "mob_gobot");
    ASSERT_EQ(gobots.size(), 1u) << "the exit guards' gobot";
    MXActorEntry* gobot = gobots[0];
    auto* code = gobot->GetActorCode<GHActorCode_Gobot>();
    ASSERT_NE(code, nullptr);
    ASSERT_NE(code->Mob(), nullptr) << "a gobot is a mob with more";
    MXAnimGraph* graph = gobot->GetComponent<MXActorComponent_AnimationGraph>()->GetGraph();
    ASSERT_NE(graph, nullptr);
    auto* position = gobot->GetComponent<MXActorComponent_Object3D>();

    // The hero stands 1000 to the gobot's left, which it faces: it walks there step by step and stops.
    const MXVector3 heroPlace = position->m_vPosition + MXVector3(-1000.0f, 0.0f, 0.0f);
    session->PlaceHeroesAt(heroPlace);
    std::set<std::string> states;
    int footChanges = 0;
    bool foot = code->m_bFootFlag;
    for (int frame = 0; frame < 30 * 20 && InWorld(*world, gobot); ++frame)
    {
        framework->RunFrame();
        states.insert(graph->GetCurrentState()->GetStateName());
        footChanges += code->m_bFootFlag != foot;
        foot = code->m_bFootFlag;
        if (states.count("GobotMove") &&
            std::string(graph->GetCurrentState()->GetStateName()) == "GobotIdle" &&
            std::fabs(heroPlace.x - position->m_vPosition.x) <= 500.0f)
            break;
        if (frame % 30 == 0)
            session->PlaceHeroesAt(heroPlace);
    }
    ASSERT_TRUE(InWorld(*world, gobot));
    EXPECT_EQ(states.count("GobotMove"), 1u) << "it walked";
    EXPECT_GE(footChanges, 2) << "on alternating feet";
    EXPECT_LE(std::fabs(heroPlace.x - position->m_vPosition.x), 500.0f + 1.0f) << "stopped within 500";
    EXPECT_LT(position->m_mRotation.GetRow(0).x, 0.0f) << "facing the hero";
    EXPECT_FLOAT_EQ(code->Mob()->m_fArrivalRadius, 500.0f);
}
