// Shots in the booted sample's mission: the player's hero shows its class's weapon, armour and companion and
// fires the equipped weapon while the mouse button is held; the bullet flies along the aim and hits the
// target dummy, whose health falls with every hit.
// Between two programs on loopback: a shot fired on the joiner hits the replica of the host's dummy, and the
// damage reaches the host's dummy once, as it was sent.
#include "Framework/MXTime.h"
#include "MissionPlay.h"
#include "ProgramProcesses.h"
#include "SampleSession.h"
#include "WorldChecks.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHActorCode_Projectile.h"
#include "actorcode/GHActorCode_StationaryTurret.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_Projectile.h"
#include "session/GHGameSession.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace
{
std::vector<MXActorEntry*> FlyingShots(MXWorldImpl& world)
{
    std::vector<MXActorEntry*> shots;
    for (MXActorEntry* actor : world.GetAllActors())
        if (auto* code = actor->GetActorCode<GHActorCode_Projectile>(); code && !code->IsDespawned())
            shots.push_back(actor);
    return shots;
}

// The network id a line "LAN play: <prefix><id>" names; -1 when the program never said it in time.
long SaidId(tProcess& process, const std::string& prefix, tDeadline deadline)
{
    const size_t from = process.m_strOutput.size();
    if (!WaitForOutput(process, prefix, deadline, from))
        return -1;
    const size_t at = process.m_strOutput.find(prefix, from) + prefix.size();
    if (!WaitForOutput(process, "\n", deadline, at))
        return -1;
    return std::strtol(process.m_strOutput.c_str() + at, nullptr, 10);
}

// Has the host spawn the prefab and waits until the joiner sees its replica; the id, -1 when either side
// said nothing in time.
long SpawnSeenByJoiner(tProcess& host, tProcess& joiner, const std::string& prefab, tDeadline deadline)
{
    SendLine(host, "spawn " + prefab);
    const long id = SaidId(host, "LAN play: spawned " + prefab + " as actor ", deadline);
    if (id <= 0 ||
        !WaitForOutput(joiner, "LAN play: replica " + std::to_string(id) + " of 1111 at (", deadline))
        return -1;
    return id;
}

// The damage records an actor's take-damage trigger hears.
struct tHitsTaken final : MXActorReactionHandler
{
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        if (type == GHActorTrigger_TakeDamage_Payload::GetReflectedDataType())
            m_aHits.push_back(*static_cast<GHActorTrigger_TakeDamage_Payload*>(payload));
    }
    std::vector<GHActorTrigger_TakeDamage_Payload> m_aHits;
};

MXActorTrigger* DamageTriggerOf(MXActorEntry* actor)
{
    auto* triggers = actor ? actor->GetComponent<MXActorComponent_Trigger>() : nullptr;
    return triggers ? triggers->GetTrigger<GHActorTrigger_TakeDamage>() : nullptr;
}
} // namespace

TEST(ShotsInTheMission, TheHeroShowsItsEquipmentAndFiresItsWeaponIntoTheDummyWhileTheButtonIsHeld)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    constexpr float kStep = 1.0f / 30.0f;
    tMissionAtHand at;
    ASSERT_TRUE(EnterMissionWithHero(engine, kStep, at, eHeroHits::Taken));
    MXFramework* framework = at.m_pFramework;
    tTimeData* clock = MXTime::GetTimeData();
    MXWorldImpl* world = at.m_pWorld;
    MXActorEntry* heroActor = at.m_pHero;
    auto* hero = heroActor->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(hero->m_pShootComponent, nullptr) << "the hero carries its shooter";

    // The Gunner's loadout: the weapon in the hand, the full suit of armour and the companion drone.
    GHActorComponent_HeroEquipment* equipment = hero->GetEquipment();
    ASSERT_NE(equipment, nullptr);
    for (eGHItemType type :
         {ITEMTYPE_WEAPON_FRAME, ITEMTYPE_WEAPON_ENGINE, ITEMTYPE_WEAPON_BARREL, ITEMTYPE_ARMOR_1_HELMET,
          ITEMTYPE_ARMOR_2_GAUNTLETS, ITEMTYPE_ARMOR_3_CHESTPLATE, ITEMTYPE_ARMOR_4_GREAVES})
        EXPECT_EQ(equipment->GetSlotActors(type).size(), 1u) << type;
    MXActorEntry* weapon = equipment->GetWeaponActor();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->m_pParent, heroActor);
    EXPECT_EQ(equipment->GetSlotActors(ITEMTYPE_WEAPON_BARREL)[0]->m_pParent, weapon);
    ASSERT_NE(hero->GetPrimaryShotInfo(), nullptr);
    ASSERT_NE(hero->GetPrimaryShotInfo()->m_pShotPattern, nullptr);
    EXPECT_EQ(hero->GetPrimaryShotInfo()->m_pShotPattern->m_strName, "sample_single")
        << "the frame's pattern";
    ASSERT_EQ(hero->GetCompanions().size(), 1u);
    MXActorEntry* companion = hero->GetCompanions()[0].m_pActor;
    for (int frame = 0; frame < 3 && !companion; ++frame)
    {
        framework->RunFrame();
        companion = hero->GetCompanions()[0].m_pActor;
    }
    ASSERT_NE(companion, nullptr) << "the companion upgrade's drone";
    EXPECT_EQ(companion->m_pPrefab ? companion->m_pPrefab->m_strName : "", "companion_drone");
    MXActorEntry* dummyActor = FindActorOfEntry(*world, "target_dummy");
    ASSERT_NE(dummyActor, nullptr);
    auto* dummy = dummyActor->GetActorCode<GHActorCode_GenericMob>();
    ASSERT_NE(dummy, nullptr);
    const float full = dummy->m_fCurrentHealth;
    EXPECT_EQ(full, 1000.0f);
    ASSERT_LT(heroActor->m_vPosition.x, dummyActor->m_vPosition.x) << "the dummy stands to the hero's right";

    // Nothing flies before the button.
    for (int frame = 0; frame < 3; ++frame)
        framework->RunFrame();
    EXPECT_TRUE(FlyingShots(*world).empty());

    FocusProgramWindow();
    PushMouseButton(SDL_BUTTON_LEFT, true);
    std::vector<MXActorEntry*> shots;
    for (int frame = 0; frame < 10 && shots.empty(); ++frame)
    {
        framework->RunFrame();
        shots = FlyingShots(*world);
    }
    ASSERT_FALSE(shots.empty()) << "a shot left while the button was held";
    // The weapon's bullet, beside the pellets the class's free upgrade adds to every shot.
    const auto bullet = std::find_if(shots.begin(), shots.end(),
                                     [](MXActorEntry* actor)
                                     {
                                         const auto* code = actor->GetActorCode<GHActorCode_Projectile>();
                                         return code->m_pData && code->m_pData->m_strName == "sample_bullet";
                                     });
    ASSERT_NE(bullet, shots.end());
    auto* shot = (*bullet)->GetActorCode<GHActorCode_Projectile>();
    EXPECT_TRUE(shot->m_bIsPlayer);
    EXPECT_EQ(shot->m_pOwner, heroActor);
    EXPECT_GT(shot->m_vFlightDirection.x, 0.99f) << "along the hero's aim, to the right";

    // It flies: one frame moves it along +x by its speed.
    const float before = (*bullet)->m_vPosition.x;
    framework->RunFrame();
    EXPECT_NEAR((*bullet)->m_vPosition.x - before, 1500.0f * kStep, 1.0f);

    // The first hit takes health off; held, the button keeps the shots coming at the weapon's rate.
    float health = full;
    for (int frame = 0; frame < 30 && health == full; ++frame)
    {
        framework->RunFrame();
        health = dummy->m_fCurrentHealth;
    }
    EXPECT_LT(health, full);
    for (int frame = 0; frame < 30; ++frame)
        framework->RunFrame();
    EXPECT_LT(dummy->m_fCurrentHealth, health);

    // Let go, the shots stop and the last ones end at the dummy or their range.
    PushMouseButton(SDL_BUTTON_LEFT, false);
    for (int frame = 0; frame < 45; ++frame)
        framework->RunFrame();
    EXPECT_TRUE(FlyingShots(*world).empty());
    const float settled = dummy->m_fCurrentHealth;
    for (int frame = 0; frame < 15; ++frame)
        framework->RunFrame();
    EXPECT_EQ(dummy->m_fCurrentHealth, settled);
    clock->m_fFixedDelta = 0.0f;
}

// Who a shot may hurt, on the sample's own tags: the first hero's bullets fly through a second hero standing
// in their way and hurt only the dummy behind it; the exit turret's bolts hurt the hero (not made
// invulnerable) and never the turret that fired them.
TEST(ShotsInTheMission, AHerosShotsPassAnotherHeroToHurtTheDummyAndTheTurretsBoltsHurtTheHero)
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
    MXActorEntry* firstActor = session->GetPlayer(0, true);
    ASSERT_NE(firstActor, nullptr);
    auto* first = firstActor->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->m_bInvulnerable);
    MXActorEntry* dummyActor = FindActorOfEntry(*world, "target_dummy");
    ASSERT_NE(dummyActor, nullptr);
    auto* dummy = dummyActor->GetActorCode<GHActorCode_GenericMob>();
    ASSERT_NE(dummy, nullptr);
    ASSERT_LT(firstActor->m_vPosition.x + 200.0f, dummyActor->m_vPosition.x);

    // The second player's hero halfway to the dummy, in the line of the first one's fire.
    const MXVector3 between((firstActor->m_vPosition.x + dummyActor->m_vPosition.x) * 0.5f,
                            firstActor->m_vPosition.y, firstActor->m_vPosition.z);
    session->GetCoopSession().SetStartingLocation(between, 1, false);
    session->SpawnPlayer(1, nullptr, true);
    MXActorEntry* secondActor = session->GetPlayer(1, true);
    ASSERT_NE(secondActor, nullptr);
    auto* second = secondActor->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(second, nullptr);
    for (int frame = 0; frame < 10; ++frame)
        framework->RunFrame();
    const float secondFull = second->m_fHealth;
    ASSERT_EQ(secondFull, second->GetMaxHealth());
    tHitsTaken secondHits;
    ASSERT_NE(DamageTriggerOf(secondActor), nullptr);
    DamageTriggerOf(secondActor)->AddListener(&secondHits);

    // Held fire: bullets pass the second hero's place and the dummy behind it loses health.
    const float dummyFull = dummy->m_fCurrentHealth;
    std::vector<MXActorEntry*> shotsBefore; // shots seen short of the second hero, while they fly
    bool passed = false;
    FocusProgramWindow();
    PushMouseButton(SDL_BUTTON_LEFT, true);
    for (int frame = 0; frame < 90 && !(passed && dummy->m_fCurrentHealth < dummyFull); ++frame)
    {
        framework->RunFrame();
        const std::vector<MXActorEntry*> flying = FlyingShots(*world);
        // A shot that went is forgotten before its address could name another.
        std::erase_if(shotsBefore, [&](MXActorEntry* shot)
                      { return std::find(flying.begin(), flying.end(), shot) == flying.end(); });
        for (MXActorEntry* shot : flying)
        {
            const bool seenBefore =
                std::find(shotsBefore.begin(), shotsBefore.end(), shot) != shotsBefore.end();
            if (shot->m_vPosition.x < secondActor->m_vPosition.x - 40.0f && !seenBefore)
                shotsBefore.push_back(shot);
            else if (seenBefore && shot->m_vPosition.x > secondActor->m_vPosition.x + 60.0f)
                passed = true;
        }
    }
    PushMouseButton(SDL_BUTTON_LEFT, false);
    for (int frame = 0; frame < 30; ++frame)
        framework->RunFrame();
    DamageTriggerOf(secondActor)->RemoveListener(&secondHits);
    EXPECT_TRUE(passed) << "a bullet flew on past the second hero";
    EXPECT_LT(dummy->m_fCurrentHealth, dummyFull) << "the bullets hurt the dummy";
    EXPECT_TRUE(secondHits.m_aHits.empty()) << "a hero's shot hurt another hero";
    EXPECT_EQ(second->m_fHealth, secondFull);
    session->DespawnPlayer(1);
    framework->RunFrame();

    // At the exit turret, the hero on its own takes the bolts' damage.
    MXActorEntry* turretActor = nullptr;
    for (MXActorEntry* actor : world->GetAllActors())
        if (actor->m_pPrefab && actor->m_pPrefab->m_strName == "turret_stationary")
            turretActor = actor;
    ASSERT_NE(turretActor, nullptr) << "the exit chunk's standing turret";
    auto* turret = turretActor->GetActorCode<GHActorCode_StationaryTurret>();
    ASSERT_NE(turret, nullptr);
    const float turretFull = turret->m_fHealth;
    const MXVector3 heroPlace = turretActor->m_vPosition + MXVector3(-500.0f, 0.0f, 0.0f);
    session->PlaceHeroesAt(heroPlace);
    const float firstFull = first->m_fHealth;
    tHitsTaken firstHits;
    ASSERT_NE(DamageTriggerOf(firstActor), nullptr);
    DamageTriggerOf(firstActor)->AddListener(&firstHits);
    // A shot's record comes from where the shot was; a blow's from nowhere.
    const auto shotHits = [&]
    {
        return std::count_if(firstHits.m_aHits.begin(), firstHits.m_aHits.end(),
                             [](const GHActorTrigger_TakeDamage_Payload& hit)
                             { return hit.m_vDamageOrigin.x < std::numeric_limits<float>::max(); });
    };
    for (int frame = 0; frame < 30 * 15 && (shotHits() == 0 || first->m_fHealth >= firstFull); ++frame)
    {
        framework->RunFrame();
        if (frame % 30 == 29)
            session->PlaceHeroesAt(heroPlace);
    }
    DamageTriggerOf(firstActor)->RemoveListener(&firstHits);
    ASSERT_GT(shotHits(), 0) << "no enemy shot reached the hero";
    for (const GHActorTrigger_TakeDamage_Payload& hit : firstHits.m_aHits)
        if (hit.m_vDamageOrigin.x < std::numeric_limits<float>::max())
        {
            EXPECT_EQ(hit.m_uiPlayerIndex, 4u) << "an enemy's shot, not a player's";
            EXPECT_GT(hit.m_fAmount, 0.0f);
        }
    EXPECT_LT(first->m_fHealth, firstFull) << "the hero's health fell";
    EXPECT_EQ(turret->m_fHealth, turretFull) << "the turret's own bolts left it whole";
    MXTime::GetTimeData()->m_fFixedDelta = 0.0f;
}

TEST(CombatPrograms, AShotOnTheJoinerHitsTheHostsDummyOnceWithTheDamageItWasSent)
{
    // Two whole engines under the sanitizers on a loaded machine: the deadline only bounds a hang.
    const auto deadline = ProgramDeadline();
    tLanPair pair;
    std::string failure;
    ASSERT_TRUE(StartLanPair(pair, "combat", {"KELVARAN_LAN_COMMANDS=1"}, {"KELVARAN_LAN_COMMANDS=1"}, true,
                             deadline, failure))
        << failure;
    tProcess& host = pair.m_Host;
    tProcess& joiner = pair.m_Joiner;
    ASSERT_TRUE(WaitForOutput(joiner, " of 1111 at (", deadline)) << joiner.m_strOutput;

    // The host's dummy stands at the origin; the joiner sees its replica.
    const long dummy = SpawnSeenByJoiner(host, joiner, "target_dummy", deadline);
    ASSERT_GT(dummy, 0) << host.m_strOutput << joiner.m_strOutput;

    // The joiner's turret, to the right at the dummy's chest height, fires one bullet to the left.
    SendLine(joiner, "spawn turret");
    const long turret = SaidId(joiner, "LAN play: spawned turret as actor ", deadline);
    ASSERT_GT(turret, 0) << joiner.m_strOutput;
    SendLine(joiner, "move " + std::to_string(turret) + " 350 0 90");
    ASSERT_TRUE(WaitForOutput(joiner, "LAN play: moved authority " + std::to_string(turret), deadline))
        << joiner.m_strOutput;
    // A frame longer than the bullet's way through the dummy (a loaded machine under the sanitizers) lets it
    // pass between two overlap checks: the joiner fires again until one lands.
    const size_t before = host.m_strOutput.size();
    const std::string took = "LAN play: actor " + std::to_string(dummy) + " took ";
    bool landed = false;
    for (int attempt = 0; attempt < 8 && !landed; ++attempt)
    {
        const size_t from = joiner.m_strOutput.size();
        SendLine(joiner, "shoot " + std::to_string(turret) + " sample_single 180");
        ASSERT_TRUE(WaitForOutput(
            joiner, "LAN play: actor " + std::to_string(turret) + " shot sample_single\n", deadline, from))
            << joiner.m_strOutput;
        landed = WaitForOutputInFrames(host, took, 1200, deadline, before);
    }
    ASSERT_TRUE(landed) << host.m_strOutput;

    // The hit on the replica is the joiner's to deliver; the host's own copy of the shot does not damage its
    // dummy again. The forwarded trigger carries what the joiner's shot made of the hit: the dummy's first.
    const std::string hit =
        "LAN play: actor " + std::to_string(dummy) +
        " took 10.0 damage (player 4, force class 3, value 200.0, elements 0, friendly 1), "
        "health 990.0\n";
    ASSERT_TRUE(WaitForOutput(host, "\n", deadline, host.m_strOutput.find(took, before))) << host.m_strOutput;
    EXPECT_EQ(host.m_strOutput.find(took, before), host.m_strOutput.find(hit, before)) << host.m_strOutput;
    // A round trip later (a second dummy of the host's reaching the joiner), no second delivery came: the
    // shot stopped at its first hit.
    ASSERT_GT(SpawnSeenByJoiner(host, joiner, "target_dummy", deadline), 0)
        << host.m_strOutput << joiner.m_strOutput;
    const size_t first = host.m_strOutput.find(took, before);
    EXPECT_EQ(host.m_strOutput.find(took, first + took.size()), std::string::npos) << host.m_strOutput;

    ExpectCommandedPairStops(host, joiner, deadline);
}
