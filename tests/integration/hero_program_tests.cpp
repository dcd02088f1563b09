// The player's hero in the booted sample's mission: spawned into the local slot from the configured hero
// prefab, on the ground at its start, driven by keys that reach it through SDL's event queue through its
// run, jump, fall and landing states, kept in the follow camera's view, a second player's hero that
// stays out of the camera's view is brought back to the leader, a second local player's hero that
// falls is revived, the hero left among the mobs at the level's exit is struck down by them, and the
// hero's abilities (the cooldown ability, dash, hover, dive slam and kick) play from their keys; the
// sawyer's fire walk leaves flames behind, a perk adds an orbital shield at the mission's start, and each
// class enters with its own body and weapon.
#include "Animation/MXAnimGraph.h"
#include "Animation/MXAnimTask_Ragdoll.h"
#include "Framework/MXTime.h"
#include "MissionPlay.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformServiceInput.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRendererInterface.h"
#include "SampleSession.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHHeroEffects.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcode/hazards/GHActorCode_FireHazard.h"
#include "actorcomponents/GHActorComponent_FollowCamera.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actorcomponents/GHActorComponent_Overdrive.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Ragdoll.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "animstatecode/hero/GHAnimStateCode_Hero.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHPlayerUpgrade.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "world/MXWorldImpl.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr float kStep = 1.0f / 30.0f;

// The program's clock steps a fixed 1/30 s per frame while the test runs.
struct tFixedFrames
{
    tFixedFrames() { MXTime::GetTimeData()->m_fFixedDelta = kStep; }
    ~tFixedFrames() { MXTime::GetTimeData()->m_fFixedDelta = 0.0f; }
};

// Starts the booted sample's mission, presses "Play" on the loading screen once it shows, and runs until
// the level entry is over.
void EnterMissionPastEntry(tSampleSessionEngine& engine)
{
    GHGameStateGame_PlayMission* play = EnterMission(engine, kStep);
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->IsLevelEntryFinished());
}

void RunFrames(MXFramework* framework, int frames)
{
    for (int frame = 0; frame < frames; ++frame)
        framework->RunFrame();
}

// Where a point shows on the game's render camera, 0..1 from the top left.
MXVector3 OnScreen(const MXVector3& point)
{
    std::vector<MXRenderCamera*> cameras;
    MXRendererInterface::GetInstance()->CollectCameras(cameras);
    MXVector3 screen(-1.0f, -1.0f, -1.0f);
    if (!cameras.empty())
        cameras.front()->WorldToScreen(screen, point);
    return screen;
}

std::string StateOf(const GHActorCode_Hero& hero)
{
    return hero.m_pGraphComponent->GetGraph()->GetCurrentState()->GetStateName();
}

template <typename Trigger, typename Payload> void FireAt(MXActorEntry* actor, Payload& payload)
{
    auto* triggers = actor->GetComponent<MXActorComponent_Trigger>();
    ASSERT_NE(triggers, nullptr);
    triggers->GetTrigger<Trigger>()->Fire(&payload, Payload::GetReflectedDataType());
}

uint32_t ViewMaskOf(MXActorEntry* actor)
{
    auto* mesh = actor->GetComponent<MXActorComponent_MeshShape>();
    return mesh && mesh->GetPawn() ? mesh->GetPawn()->m_ulViewMask : 0xDEADu;
}

int CountActorsOfPrefab(MXWorldImpl& world, const std::string& prefab)
{
    int count = 0;
    for (MXActorEntry* actor : world.GetAllActors())
        count += actor->m_pPrefab && actor->m_pPrefab->m_strName == prefab;
    return count;
}

MXActorEntry* NewestActorOfPrefab(MXWorldImpl& world, const std::string& prefab)
{
    MXActorEntry* newest = nullptr;
    for (MXActorEntry* actor : world.GetAllActors())
        if (actor->m_pPrefab && actor->m_pPrefab->m_strName == prefab)
            newest = actor;
    return newest;
}

// A pad plugged in for the second local player; unplugged at the end.
struct tVirtualPad
{
    tVirtualPad()
    {
        m_iDevice = AttachVirtualGamepad("Virtual Second Player Pad", 0x5779);
        m_pJoystick = m_iDevice >= 0 ? SDL_JoystickOpen(m_iDevice) : nullptr;
    }
    ~tVirtualPad()
    {
        if (m_pJoystick)
            SDL_JoystickClose(m_pJoystick);
        if (m_iDevice >= 0)
            SDL_JoystickDetachVirtual(m_iDevice);
    }
    int32_t m_iDevice = -1;
    SDL_Joystick* m_pJoystick = nullptr;
};

// The booted sample in its mission, past the level entry, with the local player's hero.
class HeroInTheMission : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        m_pEngine = std::make_unique<tSampleSessionEngine>();
        m_pFramework = m_pEngine->m_Engine.m_pFramework;
        m_pFrames = std::make_unique<tFixedFrames>();
        ASSERT_NO_FATAL_FAILURE(EnterMissionPastEntry(*m_pEngine));
        m_pSession = m_pEngine->Session();
        m_pActor = m_pSession->GetPlayer(-1, false);
        ASSERT_NE(m_pActor, nullptr);
        m_pHero = m_pActor->GetActorCode<GHActorCode_Hero>();
        ASSERT_NE(m_pHero, nullptr);
    }

    tScopedEnv m_Mission{"KELVARAN_MISSION", "1"};
    std::unique_ptr<tSampleSessionEngine> m_pEngine;
    std::unique_ptr<tFixedFrames> m_pFrames; // back to the real clock before the engine goes
    MXFramework* m_pFramework = nullptr;
    GHGameSession* m_pSession = nullptr;
    MXActorEntry* m_pActor = nullptr;
    GHActorCode_Hero* m_pHero = nullptr;
};
// Whether the effect shows on the component: played and one of its actors still there.
bool EffectShows(const MXActorComponent_Effects* effects, const MXProjectData_Core_Raw_Effect* effect)
{
    if (!effects || !effect)
        return false;
    for (const MXActorComponent_Effects::tRunningMap& running : effects->GetRunningEffects())
        if (const auto it = running.find(effect);
            it != running.end() && !it->second->m_apEffectActors.empty())
            return true;
    return false;
}
} // namespace

TEST_F(HeroInTheMission, TheLocalHeroSpawnsFromTheHeroPrefabAndKeysSteerIt)
{
    EXPECT_STREQ(m_pActor->m_pPrefab->m_strName.c_str(), "hero_gunner");
    EXPECT_EQ(m_pHero->GetPlayerIndex(), 0u);
    EXPECT_EQ(m_pHero->m_fMoveSpeed, 800.0f);
    EXPECT_EQ(m_pHero->m_fDefaultMaxHealth, 100.0f);
    // The starting frame's run-speed attribute of 0.95 slows the hero's run.
    EXPECT_FLOAT_EQ(m_pHero->GetMaxRunSpeed(), 800.0f * 0.95f);
    EXPECT_TRUE(m_pHero->IsRegisteredForInput());
    ASSERT_NE(m_pHero->m_pMotionComponent, nullptr);
    EXPECT_NEAR(m_pActor->m_vPosition.z, 0.0f, 1.0f) << "standing on the ground at its start";

    // Holding "d" steers right from the frame after the press; "a" then steers left.
    FocusProgramWindow();
    PushKey(SDL_SCANCODE_D, true);
    for (int frame = 0; frame < 5; ++frame)
        m_pFramework->RunFrame();
    ASSERT_NE(m_pHero->GetController(), nullptr);
    EXPECT_EQ(m_pHero->GetController()->GetDeviceKind(), MX_CONTROLLER_KIND_KEYBOARD_MOUSE);
    EXPECT_EQ(m_pHero->m_vMoveInput.x, 1.0f);
    EXPECT_EQ(m_pHero->m_vMoveDirection.x, 1.0f);
    PushKey(SDL_SCANCODE_D, false);
    PushKey(SDL_SCANCODE_A, true);
    for (int frame = 0; frame < 5; ++frame)
        m_pFramework->RunFrame();
    EXPECT_EQ(m_pHero->m_vMoveInput.x, -1.0f);
    EXPECT_EQ(m_pHero->m_vMoveDirection.x, -1.0f);
    PushKey(SDL_SCANCODE_A, false);
    for (int frame = 0; frame < 3; ++frame)
        m_pFramework->RunFrame();
    EXPECT_EQ(m_pHero->m_vMoveInput.x, 0.0f);

    // Its status reaches the session's slot within the second.
    for (int frame = 0; frame < 40; ++frame)
        m_pFramework->RunFrame();
    EXPECT_EQ(m_pSession->GetCoopSession().GetPlayerStatus(0).m_usNetworkId, m_pActor->m_usNetworkId);
    EXPECT_EQ(m_pSession->GetCoopSession().GetPlayerStatus(0).m_fCurrentMaxHealth, 100.0f);

    // The class's free rapid-fire upgrade brings one orbital shield, circling 150 out above the hero.
    ASSERT_EQ(m_pHero->GetOrbitalShields().size(), 1u);
    const MXActorEntry* shield = m_pHero->GetOrbitalShields()[0];
    EXPECT_STREQ(shield->m_pPrefab->m_strName.c_str(), "orbital_shield");
    const MXVector3 offset = shield->m_vPosition - (m_pActor->m_vPosition + MXVector3(0.0f, 0.0f, 90.0f));
    EXPECT_NEAR(std::sqrt(offset.x * offset.x + offset.z * offset.z), 150.0f, 1.0f);
}

// Run, jump, fall and land on the real program: the keys go through SDL's queue, the states are the hero
// graph's own, the position is the character controller's.
TEST_F(HeroInTheMission, HeldKeysRunJumpFallAndLandThroughTheHerosStates)
{
    ASSERT_NE(m_pHero->m_pGraphComponent, nullptr);
    ASSERT_NE(m_pHero->m_pGraphComponent->GetGraph(), nullptr);
    const MXVector3& at = m_pActor->m_vPosition;
    for (int frame = 0; frame < 60 && StateOf(*m_pHero) != "Idle"; ++frame)
        m_pFramework->RunFrame();
    ASSERT_EQ(StateOf(*m_pHero), "Idle");
    FocusProgramWindow();

    const MXVector3 start = at;
    PushKey(SDL_SCANCODE_D, true);
    RunFrames(m_pFramework, 10);
    EXPECT_EQ(StateOf(*m_pHero), "Run");
    EXPECT_GT(at.x, start.x + 100.0f) << "a third of a second at up to 800 units a second";
    EXPECT_NEAR(at.z, start.z, 1.0f) << "along the ground";
    PushKey(SDL_SCANCODE_D, false);
    for (int frame = 0; frame < 30 && StateOf(*m_pHero) != "Idle"; ++frame)
        m_pFramework->RunFrame();
    EXPECT_EQ(StateOf(*m_pHero), "Idle") << "coasting stops";

    const float ground = at.z;
    PushKey(SDL_SCANCODE_SPACE, true);
    RunFrames(m_pFramework, 2);
    EXPECT_EQ(StateOf(*m_pHero), "Jump");
    const float early = at.z;
    RunFrames(m_pFramework, 3);
    EXPECT_GT(early, ground + 10.0f);
    EXPECT_GT(at.z, early + 10.0f) << "still rising while Jump is held";

    PushKey(SDL_SCANCODE_SPACE, false);
    std::vector<std::string> seen{StateOf(*m_pHero)};
    float top = at.z;
    for (int frame = 0; frame < 90 && !(m_pHero->m_pMotionComponent->m_bOnGround && seen.back() == "Idle");
         ++frame)
    {
        m_pFramework->RunFrame();
        top = std::max(top, at.z);
        if (seen.back() != StateOf(*m_pHero))
            seen.push_back(StateOf(*m_pHero));
    }
    ASSERT_GE(seen.size(), 4u) << testing::PrintToString(seen);
    EXPECT_EQ(seen.front(), "Jump");
    EXPECT_EQ(seen[seen.size() - 3], "FallLoop") << testing::PrintToString(seen);
    EXPECT_EQ(seen[seen.size() - 2], "Land") << testing::PrintToString(seen);
    EXPECT_EQ(seen.back(), "Idle") << testing::PrintToString(seen);
    EXPECT_GT(top, ground + 40.0f);
    EXPECT_NEAR(at.z, ground, 1.0f) << "back on the ground";
}

// The follow camera frames the hero: its body shows a tenth of the view's height or more, and it stays in the
// middle band of the view (the camera leads a third of the half-view towards where the hero faces) while it
// stands and after it ran.
TEST_F(HeroInTheMission, TheFollowCameraKeepsTheHeroPlainlyInTheMiddleOfTheView)
{
    auto* motion = m_pActor->GetComponent<MXActorComponent_Motion>();
    ASSERT_NE(motion, nullptr);
    const float height = motion->m_fCharacterControllerCapsuleHeight;
    const auto expectFramed = [&](const char* when)
    {
        SCOPED_TRACE(when);
        const MXVector3& at = m_pActor->m_vPosition;
        const MXVector3 feet = OnScreen(at);
        const MXVector3 head = OnScreen(MXVector3(at.x, at.y, at.z + height));
        const MXVector3 middle = OnScreen(MXVector3(at.x, at.y, at.z + height * 0.5f));
        EXPECT_GT(middle.x, 0.25f);
        EXPECT_LT(middle.x, 0.75f);
        EXPECT_GT(middle.y, 0.3f);
        EXPECT_LT(middle.y, 0.7f);
        EXPECT_GT(feet.y - head.y, 0.1f) << "plainly visible";
    };
    RunFrames(m_pFramework, 30);
    expectFramed("standing at the start");

    FocusProgramWindow();
    PushKey(SDL_SCANCODE_A, true);
    RunFrames(m_pFramework, 20);
    PushKey(SDL_SCANCODE_A, false);
    RunFrames(m_pFramework, 45);
    expectFramed("after running left");
}

// The camera's actor stays where the level placed it, at the start, while the view moves on: taken to the
// far end of the level and back again, the hero is in the middle of the view each time, and the camera's
// actor never hibernates with the start's update window.
TEST_F(HeroInTheMission, TheFollowCameraFollowsTheHeroToTheLevelsFarEndAndBack)
{
    auto* world = dynamic_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    MXActorEntry* camera = nullptr;
    MXActorEntry* exit = nullptr;
    MXActorEntry* item = nullptr;
    for (MXActorEntry* actor : world->GetAllActors())
    {
        if (actor->GetComponent<GHActorComponent_FollowCamera>())
            camera = actor;
        if (actor->GetActorCode<GHActorCode_LevelExit>())
            exit = actor;
        if (actor->GetActorCode<GHActorCode_QuestItem>())
            item = actor;
    }
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(exit, nullptr);
    ASSERT_NE(item, nullptr);
    const MXVector3 placed = camera->m_vPosition;
    ASSERT_GT(exit->m_vPosition.x - placed.x, 5000.0f) << "the exit lies far outside the start's window";

    const struct
    {
        const char* m_szWhere;
        MXVector3 m_vAt;
    } places[] = {{"at the exit", exit->m_vPosition},
                  {"at the quest item by the start", item->m_vPosition},
                  {"at the exit again", exit->m_vPosition}};
    for (const auto& place : places)
    {
        SCOPED_TRACE(place.m_szWhere);
        m_pSession->PlaceHeroesAt(place.m_vAt);
        RunFrames(m_pFramework, 60);
        const MXVector3& at = m_pActor->m_vPosition;
        ASSERT_NEAR(at.x, place.m_vAt.x, 300.0f) << "the hero stayed where it was taken";
        const MXVector3 middle = OnScreen(MXVector3(at.x, at.y, at.z + 75.0f));
        EXPECT_GT(middle.x, 0.1f);
        EXPECT_LT(middle.x, 0.9f);
        EXPECT_GT(middle.y, 0.1f);
        EXPECT_LT(middle.y, 0.9f);
        EXPECT_FALSE(camera->m_bHibernating);
        EXPECT_EQ(camera->m_vPosition.x, placed.x) << "the camera's actor itself does not move";
    }
}

// A second player's hero that the camera does not see counts down the configured time, then comes to the
// leader; the camera's frustum and the drawn flag are the running renderer's.
TEST_F(HeroInTheMission, ASecondHeroOutOfViewForTheConfiguredTimeTeleportsToTheLeader)
{
    MXActorEntry* leader = m_pSession->GetPlayer(0, true);
    ASSERT_EQ(leader, m_pActor);
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    ASSERT_NE(config, nullptr);
    const float wait = config->m_pPlayer->m_fOffscreenTeleportTime;

    constexpr float kFarAway = 7000.0f; // on the level, far outside the view
    m_pSession->GetCoopSession().SetStartingLocation(MXVector3(kFarAway, 0.0f, 0.0f), 1, false);
    m_pSession->SpawnPlayer(1, nullptr, true);
    MXActorEntry* second = m_pSession->GetPlayer(1, true);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(m_pSession->GetNumPlayers(), 2);
    GHActorCode_Hero* other = second->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(other, nullptr);

    // Counting down, with the off-screen effect on, and still where it was short of the time.
    const int shortOf = static_cast<int>((wait - 0.2f) / kStep);
    RunFrames(m_pFramework, shortOf);
    EXPECT_TRUE(other->m_bOffscreenEffectPlaying);
    EXPECT_LT(other->m_fOffscreenTimer, wait - 0.1f);
    EXPECT_GT(second->m_vPosition.x, kFarAway - 100.0f);

    for (int frame = 0; frame < 30 && second->m_vPosition.x > kFarAway / 2.0f; ++frame)
        m_pFramework->RunFrame();
    EXPECT_NEAR(second->m_vPosition.x, leader->m_vPosition.x, 300.0f) << "brought to the leader";
    EXPECT_FALSE(other->m_bOffscreenEffectPlaying);
    EXPECT_FLOAT_EQ(other->m_fOffscreenTimer, wait);
    m_pSession->DespawnPlayer(1);
    m_pFramework->RunFrame();
}

// Two local players: the second player's hero, steered by a virtual pad, takes hits through its damage
// trigger until it dies; its body ragdolls, then hides and keeps with the leader; healed to the revival
// threshold it drops back in a pod behind the leader, stands up with the threshold less the cost, and its
// pad steers it again.
TEST_F(HeroInTheMission, ASecondLocalPlayersHeroDiesIntoARagdollHidesAtTheLeaderAndIsRevivedByAPod)
{
    MXFramework* framework = m_pFramework;
    GHGameSession* session = m_pSession;
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    ASSERT_NE(config, nullptr);
    const GHProjectData_ConfigPlayer& player = *config->m_pPlayer;
    ASSERT_NE(player.m_pDropPodPrefab, nullptr);
    const std::string pod = player.m_pDropPodPrefab->m_strName;

    // The second local player: a pad of its own and a hero beside the first.
    tVirtualPad pad;
    ASSERT_NE(pad.m_pJoystick, nullptr) << SDL_GetError();
    RunFrames(framework, 5);
    MXActorEntry* leader = session->GetPlayer(0, true);
    ASSERT_NE(leader, nullptr);
    session->GetCoopSession().SetStartingLocation(leader->m_vPosition + MXVector3(150.0f, 0.0f, 0.0f), 1,
                                                  false);
    session->SpawnPlayer(1, nullptr, true);
    MXActorEntry* second = session->GetPlayer(1, true);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(session->GetLeaderPlayer(), leader) << "the first player leads";
    GHActorCode_Hero* hero = second->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(hero, nullptr);
    std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
    m_pEngine->m_Engine.m_pServices->GetInputService()->GetControllers(controllers);
    for (const auto& controller : controllers)
        if (controller->GetDeviceKind() == MX_CONTROLLER_KIND_GAMEPAD && controller->IsConnected())
            hero->SetController(controller.get());
    ASSERT_NE(hero->GetController(), nullptr) << "the pad steers the second hero";
    RunFrames(framework, 20);
    ASSERT_FALSE(hero->IsDead());
    ASSERT_EQ(hero->m_fHealth, hero->GetMaxHealth());
    auto* equipment = second->GetComponent<GHActorComponent_HeroEquipment>();
    ASSERT_NE(equipment, nullptr);
    ASSERT_FALSE(equipment->GetSlotActors(ITEMTYPE_WEAPON_FRAME).empty());
    size_t weaponPieces = 0;
    for (const eGHItemType type : {ITEMTYPE_WEAPON_FRAME, ITEMTYPE_WEAPON_ENGINE, ITEMTYPE_WEAPON_BARREL})
        weaponPieces += equipment->GetSlotActors(type).size();
    const auto debris = [&]
    {
        return std::count_if(world->GetAllActors().begin(), world->GetAllActors().end(),
                             [](const MXActorEntry* actor)
                             {
                                 return !actor->m_bDestructionQueued && actor->m_pPrefab &&
                                        actor->m_pPrefab->m_strName == "debris_piece";
                             });
    };
    const auto debrisBefore = static_cast<size_t>(debris());

    // Hits through its damage trigger, each after the last one's ghost time, until none is left.
    const auto hit = [&](float amount)
    {
        GHActorTrigger_TakeDamage_Payload damage;
        damage.m_fAmount = amount;
        FireAt<GHActorTrigger_TakeDamage>(second, damage);
    };
    hit(40.0f);
    EXPECT_FLOAT_EQ(hero->m_fHealth, hero->GetMaxHealth() - 40.0f);
    EXPECT_TRUE(EffectShows(hero->GetEffects(), GHGetHeroEffect(GHHEROEFFECT_HIT))) << "the hit flashes";
    hit(40.0f);
    EXPECT_FLOAT_EQ(hero->m_fHealth, hero->GetMaxHealth() - 40.0f) << "the ghost time blocks the second";
    for (int frame = 0; frame < 300 && !hero->IsDead(); ++frame)
    {
        framework->RunFrame();
        if (hero->m_fGhostTimer <= 0.0f)
            hit(40.0f);
    }
    ASSERT_TRUE(hero->IsDead());
    EXPECT_EQ(hero->m_fHealth, 0.0f);
    EXPECT_EQ(StateOf(*hero), "Die");
    EXPECT_TRUE(EffectShows(hero->GetEffects(), GHGetHeroEffect(GHHEROEFFECT_DEATH))) << "the down shows";
    EXPECT_TRUE(session->GetCoopSession().GetPlayerStatus(1).m_bIsDead) << "the status says so";
    EXPECT_TRUE(equipment->GetSlotActors(ITEMTYPE_WEAPON_FRAME).empty()) << "the weapon goes with the body";
    EXPECT_GE(static_cast<size_t>(debris()), debrisBefore + weaponPieces) << "its pieces fly off as debris";

    // The corpse is the ragdoll's for the ragdoll's time.
    RunFrames(framework, 2);
    auto* ragdoll = second->GetComponent<MXActorComponent_Ragdoll>();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_NE(ragdoll->GetRagdollActor(), nullptr);
    // The body falls as the class it plays: the sample's hero lists one ragdoll entry per class.
    const GHPlayerRunData* run = session->GetPlayerData()->m_ppRunData[1];
    ASSERT_TRUE(run && run->m_pClass);
    EXPECT_EQ(ragdoll->m_pRagdollShape, run->m_pClass->m_overridesPlayer.m_pDefaultEditorShape);
    auto* task =
        MXTypedCast<MXAnimTask_Ragdoll_Simulate>(hero->m_pGraphComponent->GetGraph()->GetCurrentTask());
    ASSERT_NE(task, nullptr) << "the Die state plays the ragdoll task";
    EXPECT_EQ(task->GetRagdoll(), ragdoll->GetRagdollActor());
    EXPECT_TRUE(ragdoll->GetRagdollActor()->IsSimulating());
    EXPECT_NE(ViewMaskOf(second), 0u) << "the body still shows";

    // Then the body hides and keeps with the leader, which walks on.
    RunFrames(framework, static_cast<int>(ragdoll->m_fMaxRagdollDuration / kStep) + 10);
    EXPECT_FALSE(ragdoll->GetRagdollActor()->IsSimulating());
    EXPECT_EQ(ViewMaskOf(second), 0u);
    FocusProgramWindow();
    PushKey(SDL_SCANCODE_D, true);
    RunFrames(framework, 15);
    PushKey(SDL_SCANCODE_D, false);
    RunFrames(framework, 5);
    EXPECT_NEAR(second->m_vPosition.x, leader->m_vPosition.x, 1.0f);
    EXPECT_NEAR(second->m_vPosition.z, leader->m_vPosition.z, 1.0f);
    EXPECT_EQ(ViewMaskOf(second), 0u) << "still hidden once the ghost time is over";
    const float damageBefore = hero->m_fHealth;
    hit(10.0f);
    EXPECT_EQ(hero->m_fHealth, damageBefore) << "damage no longer reaches the hidden body";

    // Healed short of the threshold it stays down; at the threshold a pod drops behind the leader.
    const int podsBefore = CountActorsOfPrefab(*world, pod);
    GHActorTrigger_GetHealed_Payload heal;
    heal.m_fAmount = player.m_fRevivalHealthThreshold - 1.0f;
    FireAt<GHActorTrigger_GetHealed>(second, heal);
    EXPECT_TRUE(hero->IsDead());
    EXPECT_EQ(StateOf(*hero), "Die");
    EXPECT_TRUE(EffectShows(hero->GetEffects(), GHGetHeroEffect(GHHEROEFFECT_DEATH)))
        << "the down shows while the hero waits to be revived";
    heal.m_fAmount = 1.0f;
    FireAt<GHActorTrigger_GetHealed>(second, heal);
    EXPECT_EQ(StateOf(*hero), "Revival");
    EXPECT_FLOAT_EQ(hero->m_fHealth, player.m_fRevivalHealthThreshold - player.m_fRevivalHealthCost);
    ASSERT_EQ(CountActorsOfPrefab(*world, pod), podsBefore + 1);
    MXActorEntry* dropped = NewestActorOfPrefab(*world, pod);
    EXPECT_NEAR(dropped->m_vPosition.x, leader->m_vPosition.x, 1.0f);
    EXPECT_NEAR(dropped->m_vPosition.y, leader->m_vPosition.y + 75.0f, 1.0f);

    // After the pod's time the hero stands, shows and is alive again.
    RunFrames(framework, static_cast<int>(player.m_fDropPodTimer / kStep) - 5);
    EXPECT_TRUE(hero->IsDead()) << "still in the pod";
    RunFrames(framework, 10);
    EXPECT_FALSE(hero->IsDead());
    EXPECT_NE(StateOf(*hero), "Revival");
    EXPECT_NE(StateOf(*hero), "Die");
    EXPECT_EQ(ViewMaskOf(second), 0xFFFFFFFFu);
    EXPECT_FALSE(equipment->GetSlotActors(ITEMTYPE_WEAPON_FRAME).empty()) << "rebuilt on standing up";
    RunFrames(framework, 35);
    EXPECT_FALSE(session->GetCoopSession().GetPlayerStatus(1).m_bIsDead);

    // The second player's pad steers its hero again.
    const float x = second->m_vPosition.x;
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad.m_pJoystick, SDL_CONTROLLER_AXIS_LEFTX, 32767), 0)
        << SDL_GetError();
    RunFrames(framework, 20);
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad.m_pJoystick, SDL_CONTROLLER_AXIS_LEFTX, 0), 0);
    EXPECT_GT(second->m_vPosition.x, x + 50.0f);

    // Another fall starts the death over.
    hero->m_fGhostTimer = 0.0f;
    hit(1000.0f);
    EXPECT_TRUE(hero->IsDead());
    EXPECT_EQ(StateOf(*hero), "Die");
    session->DespawnPlayer(1);
    framework->RunFrame();
}

// Left among the exit's mobs, the hero takes their own strikes until it falls: nothing but the mobs hurts
// it once it stands there.
TEST_F(HeroInTheMission, TheExitsMobsStrikeTheHeroDown)
{
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    MXActorEntry* exit = nullptr;
    for (MXActorEntry* actor : world->GetAllActors())
        if (actor->GetActorCode<GHActorCode_LevelExit>())
            exit = actor;
    ASSERT_NE(exit, nullptr);
    // Worn down beforehand so that the test need not wait out a whole fight: the last strikes are theirs.
    m_pHero->ChangeHealth(5.0f - m_pHero->m_fHealth);
    ASSERT_EQ(m_pHero->m_fHealth, 5.0f);
    m_pHero->m_fGhostTimer = 0.0f;

    // Placed again each second: the mobs push the hero about.
    int frames = 0;
    float lowest = m_pHero->m_fHealth;
    for (; frames < static_cast<int>(60.0f / kStep) && !m_pHero->IsDead(); ++frames)
    {
        if (frames % 30 == 0)
            m_pSession->PlaceHeroesAt(exit->m_vPosition);
        m_pFramework->RunFrame();
        lowest = std::min(lowest, m_pHero->m_fHealth);
    }
    ASSERT_TRUE(m_pHero->IsDead()) << "after " << frames << " frames the health was down to " << lowest;
    EXPECT_EQ(m_pHero->m_fHealth, 0.0f);
    EXPECT_EQ(StateOf(*m_pHero), "Die");

    // Its strikers are the mobs about it, still alive.
    int near = 0;
    for (MXActorEntry* actor : world->GetAllActors())
        if (auto* mob = actor->GetActorCode<GHActorCode_GenericMob>())
            near += mob->m_fCurrentHealth > 0.0f && !actor->m_bDestructionQueued &&
                    std::abs(actor->m_vPosition.x - m_pActor->m_vPosition.x) < 600.0f;
    EXPECT_GT(near, 0);
    RunFrames(m_pFramework, 35);
    EXPECT_TRUE(m_pSession->GetCoopSession().GetPlayerStatus(0).m_bIsDead);

    // Healed to the threshold it comes back in a pod and stands up again.
    const GHProjectData_ConfigPlayer& player = *GHProjectData_GlobalConfig::GetGlobalConfig()->m_pPlayer;
    GHActorTrigger_GetHealed_Payload heal;
    heal.m_fAmount = player.m_fRevivalHealthThreshold;
    FireAt<GHActorTrigger_GetHealed>(m_pActor, heal);
    EXPECT_EQ(StateOf(*m_pHero), "Revival");
    RunFrames(m_pFramework, static_cast<int>(player.m_fDropPodTimer / kStep) + 10);
    EXPECT_FALSE(m_pHero->IsDead());
}

namespace
{
// Presses and lets go of a key: down for one frame.
void TapKey(MXFramework* framework, SDL_Scancode key)
{
    PushKey(key, true);
    framework->RunFrame();
    PushKey(key, false);
    framework->RunFrame();
}

// Runs until the hero is in the state (or the frames run out); the states passed on the way, in order.
std::vector<std::string> RunUntil(MXFramework* framework, const GHActorCode_Hero& hero, const char* state,
                                  int frames)
{
    std::vector<std::string> seen{StateOf(hero)};
    for (int frame = 0; frame < frames && seen.back() != state; ++frame)
    {
        framework->RunFrame();
        if (seen.back() != StateOf(hero))
            seen.push_back(StateOf(hero));
    }
    return seen;
}
} // namespace

// The Gunner's cooldown key fires the harpoon fan: the meter empties, the status shows the ability while it
// runs, then the meter recharges to the cost.
TEST_F(HeroInTheMission, TheCooldownKeySpendsTheHarpoonMeterWhichRechargesToItsCost)
{
    GHActorComponent_Overdrive* overdrive = m_pHero->GetOverdrive();
    ASSERT_NE(overdrive, nullptr);
    ASSERT_FALSE(overdrive->IsSetupPending()) << "the primary weapon set the ability up";
    EXPECT_EQ(overdrive->GetMode(), GHActorComponent_Overdrive::kModeHarpoon);
    EXPECT_FLOAT_EQ(overdrive->GetActivationCost(), 6.0f);
    EXPECT_FLOAT_EQ(overdrive->GetMeter(), 6.0f) << "ready from the start";
    auto* world = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
    ASSERT_NE(world, nullptr);
    for (int frame = 0; frame < 60 && StateOf(*m_pHero) != "Idle"; ++frame)
        m_pFramework->RunFrame();
    ASSERT_EQ(StateOf(*m_pHero), "Idle");
    const int shotsBefore = CountActorsOfPrefab(*world, "projectile_hero");

    FocusProgramWindow();
    PushKey(SDL_SCANCODE_E, true);
    for (int frame = 0; frame < 5 && overdrive->GetMeter() != 0.0f; ++frame)
        m_pFramework->RunFrame();
    EXPECT_EQ(overdrive->GetMeter(), 0.0f);
    EXPECT_GT(overdrive->GetRemainingActiveTime(), 0.0f);
    EXPECT_GT(CountActorsOfPrefab(*world, "projectile_hero"), shotsBefore) << "the harpoon fan flies";
    EXPECT_EQ(m_pSession->GetCoopSession().GetPlayerStatus(0).m_uiActiveOverdrive,
              static_cast<uint32_t>(GHActorComponent_Overdrive::kModeHarpoon));
    PushKey(SDL_SCANCODE_E, false);

    RunFrames(m_pFramework, 60); // one second running, one recharging
    EXPECT_EQ(overdrive->GetRemainingActiveTime(), 0.0f);
    EXPECT_NEAR(overdrive->GetMeter(), 1.0f, 0.1f);
    EXPECT_NEAR(m_pSession->GetCoopSession().GetPlayerStatus(0).m_fCurOverdrive, overdrive->GetMeter(),
                1e-4f);
    RunFrames(m_pFramework, 160);
    EXPECT_FLOAT_EQ(overdrive->GetMeter(), 6.0f) << "full again, and no further";
}

// Dash, hover and dive slam from the keys on the real program: the dash lunges along the ground, a held
// jump turns into a hover at the top of the rise, and Dash with S held in the air hangs and then slams
// down to the ground.
TEST_F(HeroInTheMission, TheDashHoverAndDiveSlamKeysMoveTheHeroThroughTheirStates)
{
    // The mission's mobs fire when their draws say so: a hit would knock the hero out of the move under way.
    m_pHero->m_bDebugHeroInvuln = true;
    const MXVector3& at = m_pActor->m_vPosition;
    for (int frame = 0; frame < 60 && StateOf(*m_pHero) != "Idle"; ++frame)
        m_pFramework->RunFrame();
    ASSERT_EQ(StateOf(*m_pHero), "Idle");
    FocusProgramWindow();

    // The dash: requested on the press, taken after the input delay, about 0.88 x 500 to the right.
    const float startX = at.x;
    TapKey(m_pFramework, SDL_SCANCODE_LSHIFT);
    std::vector<std::string> seen = RunUntil(m_pFramework, *m_pHero, "Dash", 10);
    ASSERT_EQ(seen.back(), "Dash") << testing::PrintToString(seen);
    EXPECT_TRUE(m_pHero->m_bBounceBullets) << "the Gunner deflects: shots bounce off the dashing hero";
    seen = RunUntil(m_pFramework, *m_pHero, "Idle", 40);
    EXPECT_EQ(seen.back(), "Idle") << testing::PrintToString(seen);
    EXPECT_EQ(seen[1], "Recover") << "the deflecting class recovers after its dash";
    EXPECT_GT(at.x - startX, 300.0f);
    EXPECT_LT(at.x - startX, 520.0f);
    EXPECT_FALSE(m_pHero->m_bBounceBullets);
    RunFrames(m_pFramework, 30); // the post-dash time

    // The hover: Jump held past the top of the rise.
    const float ground = at.z;
    PushKey(SDL_SCANCODE_SPACE, true);
    seen = RunUntil(m_pFramework, *m_pHero, "Hover", 60);
    ASSERT_EQ(seen.back(), "Hover") << testing::PrintToString(seen);
    const float hoverStart = at.z;
    RunFrames(m_pFramework, 10);
    EXPECT_EQ(StateOf(*m_pHero), "Hover");
    EXPECT_GE(at.z, hoverStart - 1.0f) << "held up while Jump stays down";
    EXPECT_GT(at.z, ground + 100.0f);
    PushKey(SDL_SCANCODE_SPACE, false);
    seen = RunUntil(m_pFramework, *m_pHero, "Idle", 120);
    EXPECT_EQ(seen.back(), "Idle") << testing::PrintToString(seen);
    EXPECT_NEAR(at.z, ground, 1.0f);
    RunFrames(m_pFramework, 5);

    // The dive slam: jump, let go, then Dash with S held while falling.
    TapKey(m_pFramework, SDL_SCANCODE_SPACE);
    RunFrames(m_pFramework, 3);
    PushKey(SDL_SCANCODE_S, true);
    PushKey(SDL_SCANCODE_LSHIFT, true);
    seen = RunUntil(m_pFramework, *m_pHero, "DiveSlam", 30);
    ASSERT_EQ(seen.back(), "DiveSlam") << testing::PrintToString(seen);
    EXPECT_FALSE(m_pHero->m_bDiveSlamAllowed);
    PushKey(SDL_SCANCODE_LSHIFT, false);
    const float hang = at.z;
    RunFrames(m_pFramework, 3);
    EXPECT_GT(at.z, hang) << "hangs, drifting up";
    seen = RunUntil(m_pFramework, *m_pHero, "DashImpact", 60);
    PushKey(SDL_SCANCODE_S, false);
    ASSERT_EQ(seen.back(), "DashImpact") << testing::PrintToString(seen);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Dash"), seen.end()) << testing::PrintToString(seen);
    EXPECT_NEAR(at.z, ground, 2.0f) << "slammed down to the ground";
}

// A dead hero kicks instead of dashing: the lunge covers 100 units on the real controller, then KickEnd
// stands it still. A dead hero's input stops before its states (the hero's input handling), so the test
// enters the kick as the states' input rules would.
TEST_F(HeroInTheMission, ADeadHerosKickCoversAHundredUnits)
{
    for (int frame = 0; frame < 60 && StateOf(*m_pHero) != "Idle"; ++frame)
        m_pFramework->RunFrame();
    ASSERT_EQ(StateOf(*m_pHero), "Idle");
    m_pHero->m_bIsDead = 1;
    const float startX = m_pActor->m_vPosition.x;
    m_pHero->m_pGraphComponent->GetGraph()->SwitchToStateByType(
        GHAnimStateCode_Hero_Kick::GetReflectedDataType(), false);
    std::vector<std::string> seen = RunUntil(m_pFramework, *m_pHero, "KickEnd", 10);
    ASSERT_EQ(seen.back(), "KickEnd") << testing::PrintToString(seen);
    RunFrames(m_pFramework, 2);
    EXPECT_NEAR(std::fabs(m_pActor->m_vPosition.x - startX), 100.0f, 2.0f) << "along the aim";
    m_pHero->m_bIsDead = 0;
}

// The sawyer's starting upgrade makes the hero walk on fire: set up for its class, the hero throws a flame
// up and behind it at the upgrade's interval; the flame cannot hurt heroes, burns for the upgrade's 2 s and
// is gone.
TEST_F(HeroInTheMission, TheSawyersStartingUpgradeLeavesFlamesBehindTheHeroThatBurnOutAfterTwoSeconds)
{
    auto* sawyer = GHProjectData_HeroClass::FindByName("heroclass_Sawyer_template");
    ASSERT_NE(sawyer, nullptr);
    MXWorldImpl* world = static_cast<MXWorldImpl*>(m_pActor->GetWorld());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(CountActorsOfPrefab(*world, "flame_exhaust"), 0) << "the gunner has no fire walk";
    m_pHero->SetupForHeroClass(sawyer, false, true);
    ASSERT_NE(m_pHero->GetRunData(), nullptr);
    EXPECT_EQ(m_pHero->GetRunData()->CountStacks(GHProjectData_MetaUpgrade::FindByName("sample_fire_walk")),
              1u);
    ASSERT_NE(m_pHero->GetEquipmentStats(), nullptr);
    ASSERT_TRUE(m_pHero->GetEquipmentStats()->m_bFireWalk);

    MXActorEntry* flame = nullptr;
    for (int frame = 0; frame < 20 && !flame; ++frame)
    {
        m_pFramework->RunFrame();
        flame = NewestActorOfPrefab(*world, "flame_exhaust");
    }
    ASSERT_NE(flame, nullptr) << "a flame within the 0.4 s interval";
    auto* hazard = flame->GetActorCode<GHActorCode_FireHazard>();
    ASSERT_NE(hazard, nullptr);
    EXPECT_FALSE(hazard->m_bCanHitPlayer);
    EXPECT_GT(hazard->m_fDuration, 1.8f);
    EXPECT_LE(hazard->m_fDuration, 2.0f);
    const float startZ = flame->m_vPosition.z;
    RunFrames(m_pFramework, 3);
    EXPECT_GT(flame->m_vPosition.z, startZ) << "thrown upwards first";
    // A second flame follows at the interval while the first still burns.
    RunFrames(m_pFramework, 12);
    EXPECT_GE(CountActorsOfPrefab(*world, "flame_exhaust"), 2);
    bool gone = false;
    for (int frame = 0; frame < 60 && !gone; ++frame)
    {
        m_pFramework->RunFrame();
        const std::vector<MXActorEntry*>& actors = world->GetAllActors();
        gone = std::find(actors.begin(), actors.end(), flame) == actors.end();
    }
    EXPECT_TRUE(gone) << "burnt out after its 2 s";
}

// A perk held at the mission's start adds an orbital shield beyond the ones the equipment gives; the hero
// is what the perk acts on.
TEST(HeroPerksInTheMission, TheAegisPerkAddsAnOrbitingShieldWhenTheMissionStarts)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    tFixedFrames frames;
    MXFramework* framework = engine.m_Engine.m_pFramework;
    framework->SetFrameLimit(1);
    StartGame(engine.m_Engine.m_pResources, framework);
    GHProjectData_Perk* aegis = GHProjectData_Perk::FindByName("sample_aegis");
    ASSERT_NE(aegis, nullptr);
    GHPlayerData* profile = engine.Profile();
    ASSERT_NE(profile, nullptr);
    std::vector<void*> classes;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        classes, GHProjectData_HeroClass::GetReflectedDataType(), false);
    for (void* heroClass : classes)
        profile->GetCharacterPerks(0, static_cast<GHProjectData_HeroClass*>(heroClass))
            ->AddPerk(aegis, false);
    GHGameStateGame_PlayMission* play =
        PlayUntilMissionEntered(framework, MXGameLogicInterface::GetInstance()->GetGameStateManager(), kStep);
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->IsLevelEntryFinished());
    MXActorEntry* actor = engine.Session()->GetPlayer(-1, false);
    ASSERT_NE(actor, nullptr);
    auto* hero = actor->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(GHGameSession::FindPerkHero(actor), static_cast<GHPerkHero*>(hero));
    ASSERT_NE(hero->GetEquipmentStats(), nullptr);
    const size_t fromEquipment = hero->GetEquipmentStats()->m_ulOrbitalShields;
    ASSERT_LT(fromEquipment, 3u);
    RunFrames(framework, 5);
    EXPECT_EQ(hero->GetOrbitalShields().size(), fromEquipment + 1) << "one more than the equipment's";
    EXPECT_EQ(engine.Profile()->m_ppRunData[0]->GetPerkRunData("sample_aegis")->m_TriggerCount, 1u);
    for (MXActorEntry* shield : hero->GetOrbitalShields())
        EXPECT_LT((shield->m_vPosition - actor->m_vPosition).Length(), 400.0f) << "orbiting the hero";
    RunFrames(framework, 30);
    EXPECT_EQ(hero->GetOrbitalShields().size(), fromEquipment + 1) << "it stays";
}

// The class the character selection picks is the hero that enters the mission: its own body on the one hero
// prefab and its own primary weapon; setting the hero up for each other class swaps both.
TEST(HeroClassesInTheMission, EachClassShowsItsOwnBodyAndFiresItsOwnWeapon)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    tScopedEnv mission{"KELVARAN_MISSION", "1"};
    tSampleSessionEngine engine;
    tFixedFrames frames;
    MXFramework* framework = engine.m_Engine.m_pFramework;
    framework->SetFrameLimit(1);
    StartGame(engine.m_Engine.m_pResources, framework);
    GHPlayerData* profile = engine.Profile();
    ASSERT_NE(profile, nullptr);
    auto* sawyer = GHProjectData_HeroClass::FindByName("heroclass_Sawyer_template");
    ASSERT_NE(sawyer, nullptr);
    // What the selection screen leaves for the local player.
    profile->m_pSelectedHeroClass = sawyer;
    GHGameStateGame_PlayMission* play =
        PlayUntilMissionEntered(framework, MXGameLogicInterface::GetInstance()->GetGameStateManager(), kStep);
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(play->IsLevelEntryFinished());
    MXActorEntry* actor = engine.Session()->GetPlayer(-1, false);
    ASSERT_NE(actor, nullptr);
    auto* hero = actor->GetActorCode<GHActorCode_Hero>();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->m_pMeshShape, nullptr);
    const auto shown = [hero] {
        return hero->m_pMeshShape->GetMesh() ? hero->m_pMeshShape->GetMesh()->m_strName
                                             : std::string("(none)");
    };
    const auto frame = [hero]
    {
        const GHPlayerRunData* run = hero->GetRunData();
        const GHProjectData_EquipmentInstance* item =
            run && run->m_pWeapon ? run->m_pWeapon->m_pFrame : nullptr;
        return item && item->m_ppVariant ? item->m_ppVariant->m_strName : std::string("(none)");
    };
    ASSERT_NE(hero->GetRunData(), nullptr);
    EXPECT_EQ(hero->GetRunData()->m_pClass, sawyer) << "the selected class, not the starting one";
    EXPECT_EQ(profile->m_pSelectedHeroClass, nullptr) << "the selection is used up";
    EXPECT_EQ(shown(), "hero_sawyer");
    EXPECT_EQ(frame(), "sample_frame");

    const struct
    {
        const char* m_pClass;
        const char* m_pBody;
        const char* m_pFrame;
        const char* m_pPattern;
    } kClasses[] = {
        {"heroclass_Gunner_template", "hero_gunner", "sample_frame", "sample_single"},
        {"heroclass_Scout_template", "hero_scout", "sample_secondary_frame", "sample_spread"},
        {"heroclass_Sawyer_template", "hero_sawyer", "sample_frame", "sample_single"},
    };
    for (const auto& entry : kClasses)
    {
        SCOPED_TRACE(entry.m_pClass);
        auto* heroClass = GHProjectData_HeroClass::FindByName(entry.m_pClass);
        ASSERT_NE(heroClass, nullptr);
        hero->SetupForHeroClass(heroClass, false, true);
        RunFrames(framework, 2);
        EXPECT_EQ(shown(), entry.m_pBody);
        EXPECT_EQ(frame(), entry.m_pFrame);
        ASSERT_NE(hero->m_pShotPattern, nullptr);
        EXPECT_EQ(hero->m_pShotPattern->m_strName, entry.m_pPattern);
    }
}
