// The hero: spawned into its slot by the session in a real world, its input turned into move and aim with
// scripted translators, its steering and facing, and its status in the session's slot.
#include "GHCoopTestNetwork.h"
#include "GHHeroTestInput.h"
#include "GHHeroTestWorld.h"
#include "GHNetworkTestSupport.h"
#include "Input/MXInputState.h"
#include "Input/MXInputTranslator.h"
#include "Physics/MXProjectData_Core_Raw_PhysicsCollection.h"
#include "Platform/MXPlatformController.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "ScriptedInputState.h"
#include "TestLog.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_Ragdoll.h"
#include "actortrigger/MXActorTrigger.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "actortrigger/MXActorTrigger_WorldGeomContact.h"
#include "codelib/GHInputCommand.h"
#include "gamestates/GHGameStates.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicProcess.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/MXWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr float kStep = 1.0f / 60.0f;

// A hero on a bare actor with a motion component and no session: input reaches it through the two
// scripted translators.
class HeroInput : public testing::Test
{
public:
    HeroInput()
    {
        m_pSavedKeyboard = g_pKeyboardTranslator;
        m_pSavedGamepad = g_pGamepadTranslator;
        g_pKeyboardTranslator = &m_Keys;
        g_pGamepadTranslator = &m_Pad;
        m_pPlace = new MXActorComponent_Object3D;
        m_pMotion = new MXActorComponent_Motion;
        m_pMotion->m_pPositionComponent = m_pPlace;
        m_Actor.AddComponent(m_pPlace);
        m_Actor.AddComponent(m_pMotion);
        m_pHero = new GHActorCode_Hero;
        m_Actor.AddActorCode(m_pHero);
        m_pHero->SetActorEntry(&m_Actor);
        m_pHero->Init_PreComponents(nullptr, nullptr);
        m_pHero->Init_PostComponents(0);
    }
    ~HeroInput() override
    {
        m_Actor.Teardown();
        g_pKeyboardTranslator = m_pSavedKeyboard;
        g_pGamepadTranslator = m_pSavedGamepad;
    }
    void Use(MXPlatform_Controller* controller) { m_pHero->SetController(controller); }
    void Frame(tGHScriptedTranslator& translator)
    {
        m_pHero->HandleInput(&m_State);
        translator.NextFrame();
    }

    MXInputTranslator* m_pSavedKeyboard = nullptr;
    MXInputTranslator* m_pSavedGamepad = nullptr;
    tGHScriptedTranslator m_Keys;
    tGHScriptedTranslator m_Pad;
    tScriptedInputState m_State;
    MXActorEntry m_Actor;
    MXActorComponent_Object3D* m_pPlace = nullptr;
    MXActorComponent_Motion* m_pMotion = nullptr;
    GHActorCode_Hero* m_pHero = nullptr;
    MXRefPtr<MXPlatform_Controller> m_pKeyboard{
        new MXPlatformController_SDL(1, MX_CONTROLLER_KIND_KEYBOARD_MOUSE, MX_CONTROLLER_PROVIDER_SDLJOYSTICK,
                                     0, true, MX_CONTROLLER_NO_USER)};
    MXRefPtr<MXPlatform_Controller> m_pGamepad{
        new MXPlatformController_SDL(2, MX_CONTROLLER_KIND_GAMEPAD, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER,
                                     0, true, MX_CONTROLLER_NO_USER)};
};
} // namespace

TEST_F(HeroInput, SidewaysKeysActTheFrameAfterThePressVerticalKeysOnThePress)
{
    Use(m_pKeyboard.get());
    m_Keys.Press(GHINPUTCOMMAND_MOVERIGHT);
    Frame(m_Keys);
    EXPECT_EQ(m_pHero->m_vMoveInput.x, 0.0f);
    EXPECT_EQ(m_pHero->m_vMoveDirection.x, 1.0f) << "no direction falls back to the facing";
    Frame(m_Keys);
    EXPECT_EQ(m_pHero->m_vMoveInput.x, 1.0f);

    m_Keys.Press(GHINPUTCOMMAND_MOVEUP);
    Frame(m_Keys);
    EXPECT_EQ(m_pHero->m_vMoveInput.y, 1.0f);
    EXPECT_EQ(m_pHero->m_vMoveDirection.y, 1.0f);

    // Both sideways keys held: right wins.
    m_Keys.m_aStates.clear();
    m_Keys.m_aStates[GHINPUTCOMMAND_MOVELEFT] = COMMANDSTATE_HELD;
    m_Keys.m_aStates[GHINPUTCOMMAND_MOVERIGHT] = COMMANDSTATE_HELD;
    Frame(m_Keys);
    EXPECT_EQ(m_pHero->m_vMoveInput.x, 1.0f);
    EXPECT_TRUE(m_pHero->m_bMouseAimMode) << "a keyboard aims with the mouse";
}

TEST_F(HeroInput, AStickMovesThroughItsValueButTurnsTheDirectionOnlyPastHalfWay)
{
    Use(m_pGamepad.get());
    const struct
    {
        uint32_t m_uiCommand;
        float m_fValue;
        float m_fInputX, m_fInputY, m_fDirectionX, m_fDirectionY;
        bool m_bDown;
    } cases[] = {
        {GHINPUTCOMMAND_MOVERIGHT, 0.4f, 0.4f, 0.0f, 1.0f, 0.0f, false}, // the facing stands in
        {GHINPUTCOMMAND_MOVELEFT, 0.4f, -0.4f, 0.0f, 1.0f, 0.0f, false},
        {GHINPUTCOMMAND_MOVELEFT, 0.8f, -0.8f, 0.0f, -1.0f, 0.0f, false},
        {GHINPUTCOMMAND_MOVEUP, -0.7f, 0.0f, 0.7f, 0.0f, 1.0f, false}, // a negative up still means up
        {GHINPUTCOMMAND_MOVEDOWN, 0.9f, 0.0f, -0.9f, 0.0f, -1.0f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_uiCommand);
        m_Pad.m_aValues.clear();
        m_Pad.m_aValues[c.m_uiCommand] = c.m_fValue;
        Frame(m_Pad);
        EXPECT_FLOAT_EQ(m_pHero->m_vMoveInput.x, c.m_fInputX);
        EXPECT_FLOAT_EQ(m_pHero->m_vMoveInput.y, c.m_fInputY);
        EXPECT_EQ(m_pHero->m_vMoveDirection.x, c.m_fDirectionX);
        EXPECT_EQ(m_pHero->m_vMoveDirection.y, c.m_fDirectionY);
        EXPECT_EQ(m_pHero->m_bDownHeld, c.m_bDown);
        EXPECT_FALSE(m_pHero->m_bMouseAimMode);
    }
    // A stick at 0.4 moves the hero without turning it.
    m_Pad.m_aValues.clear();
    m_Pad.m_aValues[GHINPUTCOMMAND_MOVELEFT] = 0.4f;
    Frame(m_Pad);
    for (int frame = 0; frame < 30; ++frame)
        m_pHero->UpdateMovement(kStep, false);
    EXPECT_LT(m_pMotion->m_vVelocity.x, 0.0f);
    EXPECT_TRUE(m_pHero->m_bFacingRight);

    // The aim stick aims; at rest the aim follows the digital move direction.
    m_Pad.m_aValues.clear();
    m_Pad.m_aValues[GHINPUTCOMMAND_AIMUP] = 0.5f;
    Frame(m_Pad);
    EXPECT_TRUE(m_pHero->m_bAimStickActive);
    EXPECT_FLOAT_EQ(m_pHero->m_vAimDirection.y, 0.5f);
    EXPECT_FLOAT_EQ(m_pHero->m_vAimScreenPoint.y, 0.25f);
}

// Interact is read after the hit-freeze test and takes its frame: a frozen hero starts no bid, and the
// frame of the press moves nothing.
TEST_F(HeroInput, InteractIsIgnoredWhileFrozenAndTakesTheFrameOfItsPress)
{
    Use(m_pKeyboard.get());
    const struct
    {
        const char* m_szCase;
        float m_fFreeze;
        bool m_bBidStarts;
    } cases[] = {
        {"frozen", 0.2f, false},
        {"at exactly 0 the hero is not frozen", 0.0f, true},
        {"thawed", -1.0f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szCase);
        m_Keys.m_aStates.clear();
        m_pHero->m_vMoveInput = MXVector2(0.0f, 0.0f);
        m_pHero->m_usPickupNetworkId = 7;
        m_pHero->m_fPickupHoldTime = 1.5f;
        m_pHero->m_fPickupHoldCountdown = -1.0f;
        m_pHero->m_fHitFreezeTimer = c.m_fFreeze;
        m_Keys.Press(GHINPUTCOMMAND_INTERACT);
        m_Keys.m_aStates[GHINPUTCOMMAND_MOVEUP] = COMMANDSTATE_HELD;
        EXPECT_TRUE(m_pHero->HandleInput(&m_State)) << "the input is taken either way";
        EXPECT_EQ(m_pHero->m_fPickupHoldCountdown, c.m_bBidStarts ? 1.5f : -1.0f);
        EXPECT_EQ(m_pHero->m_vMoveInput.y, 0.0f) << "neither a frozen frame nor the press moves the hero";
        m_Keys.NextFrame();
        m_pHero->m_fHitFreezeTimer = -1.0f;
        m_pHero->HandleInput(&m_State);
        EXPECT_EQ(m_pHero->m_vMoveInput.y, 1.0f) << "the next frame moves";
        // Letting go before the hold time is up ends the bid, and that frame too is Interact's.
        m_Keys.m_aStates[GHINPUTCOMMAND_INTERACT] = COMMANDSTATE_RELEASED;
        m_Keys.m_aStates[GHINPUTCOMMAND_MOVEUP] = COMMANDSTATE_UP;
        EXPECT_TRUE(m_pHero->HandleInput(&m_State));
        EXPECT_EQ(m_pHero->m_fPickupHoldCountdown, -1.0f);
        EXPECT_EQ(m_pHero->m_vMoveInput.y, 1.0f);
    }
    m_pHero->m_usPickupNetworkId = 0;
}

TEST_F(HeroInput, WithoutAControllerTheInputIsNotTakenAndNothingChanges)
{
    m_Keys.Press(GHINPUTCOMMAND_MOVEUP);
    EXPECT_FALSE(m_pHero->HandleInput(&m_State));
    EXPECT_EQ(m_pHero->m_vMoveInput.y, 0.0f);
    EXPECT_EQ(GHGetCommandState(nullptr, GHINPUTCOMMAND_MOVEUP), COMMANDSTATE_UP);
}

TEST_F(HeroInput, OneStepFromRestAcceleratesAndACoastStops)
{
    m_pHero->m_vMoveInput = MXVector2(1.0f, 0.0f);
    MXVector3 velocity(0.0f, 0.0f, 0.0f);
    m_pHero->UpdateHorizontalVelocity(velocity, kStep, true);
    EXPECT_FLOAT_EQ(velocity.x, 4000.0f * kStep);
    // Gravity is clamped at the gravity value itself.
    EXPECT_FLOAT_EQ(velocity.z, -m_pHero->m_fGravity * kStep);

    const struct
    {
        const char* m_szCase;
        float m_fInput;
        float m_fBefore;
        float m_fAfter;
    } cases[] = {
        {"a coast under 5 % of the run speed stops", 0.0f, 30.0f, 0.0f},
        {"a coast slows by the deceleration", 0.0f, 700.0f, 700.0f - 6000.0f * kStep},
        {"a coast that would change sign stops", 0.0f, -60.0f, 0.0f},
        {"above the limit it slows by the deceleration", 1.0f, 3000.0f, 3000.0f - 6000.0f * kStep},
        {"steering against the motion takes the smaller step", -1.0f, 700.0f, 700.0f - 4000.0f * kStep},
        {"once the sign flips the new value is used", -1.0f, 10.0f, 10.0f - 4000.0f * kStep},
        {"the run speed caps the acceleration", 1.0f, 790.0f, 800.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szCase);
        m_pHero->m_vMoveInput = MXVector2(c.m_fInput, 0.0f);
        velocity = MXVector3(c.m_fBefore, 0.0f, 0.0f);
        m_pHero->UpdateHorizontalVelocity(velocity, kStep, false);
        EXPECT_FLOAT_EQ(velocity.x, c.m_fAfter);
    }
    // A dead hero runs at 80 % of the speed.
    m_pHero->m_bIsDead = 1;
    m_pHero->m_vMoveInput = MXVector2(1.0f, 0.0f);
    velocity = MXVector3(600.0f, 0.0f, 0.0f);
    m_pHero->UpdateHorizontalVelocity(velocity, kStep, false);
    EXPECT_FLOAT_EQ(velocity.x, 640.0f);
}

TEST_F(HeroInput, TheHeroTurnsLeftOnlyBeyondTheAimThresholdAndBackOnAnyRightwardAim)
{
    const struct
    {
        float m_fAimX;
        bool m_bFacingRight;
    } steps[] = {{-0.15f, true}, {-0.16f, false}, {0.0f, false}, {0.01f, true}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.m_fAimX);
        m_pHero->m_vAimDirection = MXVector2(step.m_fAimX, 0.0f);
        for (int frame = 0; frame < 20; ++frame)
            m_pHero->UpdateFacing(kStep);
        EXPECT_EQ(m_pHero->m_bFacingRight, step.m_bFacingRight);
    }
    // The turn is limited by the turn speed: one frame moves 1000 / 60 degrees.
    m_pHero->m_vAimDirection = MXVector2(-1.0f, 0.0f);
    m_pHero->UpdateFacing(kStep);
    EXPECT_NEAR(m_pHero->m_fCurrentYaw, -1000.0f * kStep, 1e-3f);
}

TEST_F(HeroInput, AimsSnapToTheNearestFacing)
{
    const struct
    {
        float m_fX, m_fY, m_fYaw;
    } cases[] = {{1, 0, 0}, {-1, 0, 180}, {-1, 1, 180}, {1, -1, 0}, {-1, 0.3f, 180}, {-0.2f, 1, 0}};
    for (const auto& c : cases)
    {
        m_pHero->m_vAimDirection = MXVector2(c.m_fX, c.m_fY);
        EXPECT_EQ(m_pHero->GetFacingYawForAim(), c.m_fYaw) << c.m_fX << "," << c.m_fY;
    }
}

TEST_F(HeroInput, ADashRequestWaitsForItsDelayAndIsSpentOnce)
{
    m_pHero->m_bDashAvailable = true;
    m_pHero->m_bDashRequested = true;
    m_pHero->m_fDashInputDelayLeft = 0.1f;
    EXPECT_TRUE(m_pHero->ConsumeDashRequest(true));
    EXPECT_FALSE(m_pHero->ConsumeDashRequest(true));
    m_pHero->m_bDashRequested = true;
    m_pHero->m_fPostDashTimer = 0.2f;
    EXPECT_FALSE(m_pHero->ConsumeDashRequest(true));
}

TEST_F(HeroInput, ADropThroughNeedsTheStickDownAndAController)
{
    // Without the down flag nothing is asked of the controller; without one nothing drops.
    EXPECT_FALSE(m_pHero->TryDropThrough());
    m_pHero->m_bDownHeld = true;
    EXPECT_FALSE(m_pHero->TryDropThrough());
    EXPECT_FALSE(m_pHero->m_bDropThroughInProgress);
}

// Mouse aiming: the first cursor seen is only a reference; the aim follows once the cursor moved.
TEST_F(HeroInput, TheMouseAimsOnlyAfterTheCursorFirstMoves)
{
    const MXVector2 hero(0.5f, 0.5f);
    m_pHero->ReadMouseAim({0.9f, 0.5f}, hero, 1.0f);
    EXPECT_EQ(m_pHero->m_vAimDirection.x, 1.0f);
    m_pHero->ReadMouseAim({0.9f, 0.5f}, hero, 1.0f);
    EXPECT_EQ(m_pHero->m_vAimDirection.x, 1.0f);
    EXPECT_FALSE(m_pHero->m_bCursorMoved);
    m_pHero->ReadMouseAim({0.1f, 0.5f}, hero, 1.0f);
    EXPECT_TRUE(m_pHero->m_bCursorMoved);
    EXPECT_FLOAT_EQ(m_pHero->m_vAimDirection.x, -1.0f);
    // On the hero's own point the last aim stays.
    m_pHero->ReadMouseAim({0.505f, 0.5f}, hero, 1.0f);
    EXPECT_FLOAT_EQ(m_pHero->m_vAimDirection.x, -1.0f);
}

// In co-op every peer makes its own players' heroes in its own world: a client its slot's, the host its
// own; neither makes one for a slot that another peer plays.
TEST_F(HeroSpawn, OnlineEachPeerMakesOnlyItsOwnSlotsHero)
{
    GHCoopTestPeer host("host"), joiner("joiner");
    {
        SCOPED_TRACE("client in slot 1");
        GHCoopTestNetwork network(false, {&host, &joiner}, &host);
        ASSERT_NO_FATAL_FAILURE(JoinInSlotOne(network, host));
        GHActorCode_Hero* own = Spawn(1, MXVector3(150.0f, 0.0f, 0.0f));
        ASSERT_NE(own, nullptr) << "a client plays its own hero";
        EXPECT_EQ(own->GetPlayerIndex(), 1u);
        EXPECT_EQ(Spawn(0, MXVector3(0.0f, 0.0f, 0.0f)), nullptr) << "the host's slot";
        EXPECT_EQ(Spawn(2, MXVector3(300.0f, 0.0f, 0.0f)), nullptr) << "another joiner's slot";
        for (int32_t slot = 0; slot < 4; ++slot)
            m_pSession->DespawnPlayer(slot);
        network.End();
    }
    {
        SCOPED_TRACE("host");
        GHCoopTestNetwork network(true, {&joiner}, nullptr);
        m_pSession->BecomeHost(&network);
        EXPECT_NE(Spawn(0, MXVector3(0.0f, 0.0f, 0.0f)), nullptr);
        EXPECT_EQ(Spawn(1, MXVector3(150.0f, 0.0f, 0.0f)), nullptr) << "the joiner makes its own";
        for (int32_t slot = 0; slot < 4; ++slot)
            m_pSession->DespawnPlayer(slot);
        network.End();
    }
}

// A client's own player sits in the client's slot, not in a co-op guest's: its level entry makes that
// slot's hero once and keeps only heroes that live on.
TEST_F(HeroSpawn, AClientsLevelEntryMakesItsSlotsHeroOnce)
{
    tGHLocalPadPlayer local(*m_pServices, *m_pSession);
    GHCoopTestPeer host("host"), joiner("joiner");
    GHCoopTestNetwork network(false, {&host, &joiner}, &host);
    ASSERT_NO_FATAL_FAILURE(JoinInSlotOne(network, host));

    GHGameStateGame_LevelEntry entry;
    entry.OnEnter();
    entry.OnUpdate(0.25f);
    MXActorEntry* hero = m_pSession->GetPlayer(1, false);
    ASSERT_NE(hero, nullptr);
    EXPECT_FALSE(hero->m_bDestructionQueued);
    EXPECT_EQ(entry.GetHeroes(), std::vector<MXActorEntry*>{hero});
    EXPECT_EQ(std::count_if(entry.GetHeroes().begin(), entry.GetHeroes().end(),
                            [](const MXActorEntry* made) { return made->m_bDestructionQueued; }),
              0);

    m_pSession->DespawnPlayer(1);
    network.End();
}

// A rejoining client's hero tells the host once that it is back: its status, its weapon, its run's class
// (ready), and the rejoin notice; a second frame sends nothing of it again.
TEST_F(HeroSpawn, ARejoiningHeroSendsItsRunsClassReadyAndTheNoticeOnce)
{
    GHCoopTestPeer host("host"), joiner("joiner");
    GHCoopTestNetwork network(false, {&host, &joiner}, &host);
    ASSERT_NO_FATAL_FAILURE(JoinInSlotOne(network, host));
    GHPlayerData* data = m_pSession->GetPlayerData();
    ASSERT_NE(data, nullptr);
    if (!data->m_ppRunData[1])
        data->m_ppRunData[1] = new GHPlayerRunData;
    GHProjectData_HeroClass heroClass;
    heroClass.m_strName = "rejoin_class";
    GHActorCode_Hero* hero = Spawn(1, MXVector3(150.0f, 0.0f, 0.0f));
    ASSERT_NE(hero, nullptr);
    data->m_ppRunData[1]->m_pClass = &heroClass;
    m_pSession->GetCoopSession().SetRejoining(true);
    network.ClearSent();

    for (int frame = 0; frame < 2; ++frame)
        hero->NotifyRejoined();
    const auto classes = network.SentTo<GHGameSession_Datagram_P2S_HeroClassInfo>(&host);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0]->m_ulPlayerIndex, 1u);
    EXPECT_EQ(classes[0]->m_pHeroClass, &heroClass);
    EXPECT_TRUE(classes[0]->m_bPlayerIsReady);
    const auto notices = network.SentTo<GHGameSession_Datagram_P2S_OnPlayerRejoigned>(&host);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0]->m_uiPlayerIndex, 1u);
    EXPECT_FALSE(m_pSession->GetCoopSession().IsRejoining());

    data->m_ppRunData[1]->m_pClass = nullptr;
    m_pSession->DespawnPlayer(1);
    network.End();
}

TEST_F(HeroSpawn, AHeroSpawnedIntoSlotTwoTakesItsIndexGlowInputListAndTriggers)
{
    MXTestLogInterface log;
    GHActorCode_Hero* hero = Spawn(2, MXVector3(100.0f, 0.0f, 0.0f));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->GetPlayerIndex(), 2u);
    EXPECT_EQ(m_pSession->GetLocalPlayerIndex(), 0u) << "the session's own index comes back";
    EXPECT_EQ(hero->m_fMoveSpeed, 950.0f);
    EXPECT_EQ(hero->m_fHealth, 80.0f);
    EXPECT_EQ(hero->m_fMaxAcceleration, 4000.0f);
    EXPECT_FLOAT_EQ(hero->m_fParticleValue, -0.2f);
    EXPECT_TRUE(hero->IsRegisteredForInput());
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "already"), 0) << "on the input list once";
    EXPECT_EQ(hero->m_pMotionComponent->m_uiQueryGroupMask, 0x1500Bu);

    auto* triggers = hero->GetActorEntry()->GetComponent<MXActorComponent_Trigger>();
    ASSERT_NE(triggers, nullptr);
    const auto listens = [hero](MXActorTrigger* trigger)
    {
        const auto& listeners = trigger->GetListeners();
        return std::count(listeners.begin(), listeners.end(), static_cast<MXActorReactionHandler*>(hero));
    };
    EXPECT_EQ(listens(triggers->GetTrigger<GHActorTrigger_TakeDamage>()), 1);
    EXPECT_EQ(listens(triggers->GetTrigger<MXActorTrigger_WorldGeomContact>()), 1);
    EXPECT_EQ(listens(triggers->GetTrigger<GHActorTrigger_LevelExit>()), 1);
    EXPECT_EQ(listens(triggers->GetTrigger<GHActorTrigger_StorylineObject>()), 1);
    EXPECT_EQ(listens(triggers->GetTrigger<GHActorTrigger_GetPushed>()), 0) << "not one of the hero's";
    hero->StopListeningToTriggers();
    EXPECT_EQ(listens(triggers->GetTrigger<GHActorTrigger_TakeDamage>()), 0);
}

TEST_F(HeroSpawn, TheStatusGoesOutOnlyAfterMoreThanItsPeriodWithEveryValue)
{
    GHPlayerData* data = m_pSession->GetPlayerData();
    ASSERT_NE(data, nullptr);
    if (!data->m_ppRunData[1])
        data->m_ppRunData[1] = new GHPlayerRunData;
    GHPlayerRunData& run = *data->m_ppRunData[1];
    run.m_iGold = 321;
    run.m_fSecondWeaponAmmo = 4.0f;
    run.m_fSecondWeaponHealth = 7.0f;
    run.m_fSecondWeaponHealthMax = 9.0f;
    GHActorCode_Hero* hero = Spawn(1, MXVector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(hero, nullptr);
    hero->m_fHealth = 55.0f;
    hero->m_fHealthRegenDelay = 10.0f; // no regeneration while the period runs
    hero->m_bEvadeDamage = true;
    hero->m_usPickupNetworkId = 17;
    const GHCoopSession& coop = m_pSession->GetCoopSession();

    hero->Update(0.5f);
    hero->Update(0.5f);
    EXPECT_EQ(coop.GetPlayerStatus(1).m_fHealth, 0.0f) << "exactly the period sends nothing";
    hero->Update(0.0001f);
    const GHGameSession_Datagram_P2S_PlayerHealthChanged& status = coop.GetPlayerStatus(1);
    EXPECT_EQ(status.m_ulPlayerIndex, 1u);
    EXPECT_EQ(status.m_usNetworkId, hero->GetActorEntry()->m_usNetworkId);
    EXPECT_EQ(status.m_fHealth, 55.0f);
    EXPECT_EQ(status.m_fCurrentMaxHealth, 80.0f);
    EXPECT_EQ(status.m_fCurAmmo, 4.0f);
    EXPECT_EQ(status.m_fMaxAmmo, 0.0f);
    EXPECT_EQ(status.m_fCurWeaponHealth, 7.0f);
    EXPECT_EQ(status.m_fMaxWeaponHealth, 9.0f);
    EXPECT_EQ(status.m_ulGold, 321u);
    EXPECT_TRUE(status.m_bEvadeDamage);
    EXPECT_FALSE(status.m_bBounceBullets);
    EXPECT_FALSE(status.m_bIsDead);
    EXPECT_TRUE(status.m_bXPVisible);
    EXPECT_EQ(status.m_uiItemPickupID, 17u);
    EXPECT_EQ(hero->m_fStatusTimer, 0.0f);
}

TEST_F(HeroSpawn, ASummonedSecondPlayerTeleportsToTheLeaderAndTheLeaderNeverMovesItself)
{
    GHActorCode_Hero* leader = Spawn(0, MXVector3(-400.0f, 0.0f, 0.0f));
    GHActorCode_Hero* second = Spawn(1, MXVector3(3000.0f, 0.0f, 0.0f));
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(second, nullptr);
    m_pSession->SetSelectedMission(std::make_unique<tMissionInstance>());
    ASSERT_EQ(m_pSession->GetNumPlayers(), 2);

    m_pSession->SummonPlayersToHost();
    EXPECT_TRUE(second->m_bTeleportToLeaderRequest);
    EXPECT_FALSE(leader->m_bTeleportToLeaderRequest);
    second->Update(kStep);
    const MXVector3& placed = second->GetActorEntry()->m_vPosition;
    // No geometry around: the free space's centre is the leader's point itself.
    EXPECT_FLOAT_EQ(placed.x, -400.0f);
    EXPECT_FLOAT_EQ(placed.z, 0.0f);
    EXPECT_FALSE(second->m_bTeleportToLeaderRequest);
    EXPECT_FLOAT_EQ(second->m_fOffscreenTimer, m_pConfig->m_pPlayer->m_fOffscreenTeleportTime);

    // Without a selected mission the teleport never runs.
    m_pSession->SetSelectedMission(nullptr);
    second->RequestTeleportToLeader();
    second->GetActorEntry()->SetPosition(MXVector3(2000.0f, 0.0f, 0.0f), true);
    second->Update(kStep);
    EXPECT_FLOAT_EQ(second->GetActorEntry()->m_vPosition.x, 2000.0f);
}

namespace
{
// Records where the hero asks its graph to draw the debug view.
class tRecordingGraph final : public MXActorComponent_AnimationGraph
{
public:
    void DrawGraphDebug(float x, float y) override { m_aDrawn.emplace_back(x, y); }
    std::vector<std::pair<float, float>> m_aDrawn;
};

// Hears the bids a pickup is sent.
class tBidListener final : public MXActorReactionHandler
{
public:
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        if (type != GHActorTrigger_ItemPickupBid_Payload::GetReflectedDataType())
            return;
        m_afHealth.push_back(static_cast<GHActorTrigger_ItemPickupBid_Payload*>(payload)->m_fHeroHealth);
    }
    std::vector<float> m_afHealth;
};
} // namespace

// The graph's debug view is drawn every frame at (100, 300) while the flag is set and the players are in
// the hub or in a mission; never in the menus, never without the flag.
TEST_F(HeroSpawn, TheGraphsDebugViewShowsInTheHubOrAMissionWhenTheFlagIsSet)
{
    GHActorCode_Hero* hero = Spawn(0, MXVector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(hero, nullptr);
    tRecordingGraph graph;
    MXActorComponent_AnimationGraph* own = hero->m_pGraphComponent;
    hero->m_pGraphComponent = &graph;
    const struct
    {
        bool m_bFlag;
        bool m_bHub;
        bool m_bMission;
        bool m_bDrawn;
    } cases[] = {{true, true, false, true},
                 {true, false, true, true},
                 {true, false, false, false},
                 {false, true, true, false}};
    for (const auto& c : cases)
    {
        graph.m_aDrawn.clear();
        hero->m_bDrawGraphDebug = c.m_bFlag;
        m_pSession->SetInHub(c.m_bHub);
        m_pSession->SetGameplayActive(c.m_bMission);
        hero->Update(kStep);
        hero->Update(kStep);
        if (c.m_bDrawn)
        {
            ASSERT_EQ(graph.m_aDrawn.size(), 2u) << "once a frame";
            EXPECT_EQ(graph.m_aDrawn[0], std::make_pair(100.0f, 300.0f));
        }
        else
            EXPECT_TRUE(graph.m_aDrawn.empty()) << c.m_bFlag << c.m_bHub << c.m_bMission;
    }
    m_pSession->SetInHub(false);
    m_pSession->SetGameplayActive(false);
    hero->m_pGraphComponent = own;
}

// A second player out of view teleports to the leader; a leader with no place yet (still at the origin)
// leaves the arc connector's point as the target instead of no move at all.
TEST_F(HeroSpawn, AnOffscreenSecondPlayerFallsBackOnTheArcConnectorWhenTheLeaderHasNoPlace)
{
    // The level brings an arc connector: the world is made again with one.
    GHDeclareArcConnectorTypes();
    m_pGameLogic.reset();
    m_pWorldData->m_apWorldCode.push_back(
        new MXProjectData_Core_Raw_ActorWorldCode(*GHWorldCode_ArcConnector::GetStaticType()));
    m_pGameLogic = std::make_unique<MXGameLogicProcess>();
    ASSERT_NE(m_pGameLogic->ActivateWorld("hero_test_world", nullptr), nullptr);
    GHActorCode_Hero* leader = Spawn(0, MXVector3(600.0f, 0.0f, 0.0f));
    GHActorCode_Hero* second = Spawn(1, MXVector3(3000.0f, 0.0f, 0.0f));
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(second, nullptr);
    m_pSession->SetSelectedMission(std::make_unique<tMissionInstance>());
    GHWorldCode_ArcConnector* arc = second->GetArcConnector();
    ASSERT_NE(arc, nullptr);
    // With no counted player the connector heads for the leader and comes to rest there.
    for (int frame = 0; frame < 600; ++frame)
        arc->Update_PostActorComponents(kStep);
    MXVector3 point;
    arc->GetPosition(point);
    ASSERT_NEAR(point.x, 600.0f, 1.0f);

    auto* leaderPlace = leader->GetActorEntry()->GetComponent<MXActorComponent_Object3D>();
    ASSERT_NE(leaderPlace, nullptr);
    leaderPlace->m_vPosition = MXVector3(0.0f, 0.0f, 0.0f);
    second->RequestTeleportToLeader();
    second->Update(kStep);
    EXPECT_FLOAT_EQ(second->GetActorEntry()->m_vPosition.x, point.x) << "no geometry: the point itself";
    EXPECT_FLOAT_EQ(second->GetActorEntry()->m_vPosition.z, point.z);

    // A placed leader is the target again.
    leaderPlace->m_vPosition = MXVector3(-200.0f, 0.0f, 0.0f);
    second->RequestTeleportToLeader();
    second->Update(kStep);
    EXPECT_FLOAT_EQ(second->GetActorEntry()->m_vPosition.x, -200.0f);
    m_pSession->SetSelectedMission(nullptr);
}

// The bid is the last step of the frame: a bid that goes out in the frame whose status is sent names the
// health that status just recorded, not the one of a second ago.
TEST_F(HeroSpawn, ABidSentInTheFrameOfAStatusCarriesThatStatussHealth)
{
    MXProjectData_Core_Raw_ActorPrefab pickupPrefab;
    pickupPrefab.m_strName = "bid_pickup";
    pickupPrefab.m_bRequiresNetworkReplication = true;
    for (const MXTypeInfo* type :
         {*MXActorComponent_Object3D::GetStaticType(), *MXActorComponent_Trigger::GetStaticType()})
        pickupPrefab.m_apComponents.push_back(new MXProjectData_Core_Raw_ActorComponent(type));
    MXWorld* world = m_pGameLogic->GetWorld();
    ASSERT_NE(world, nullptr);
    MXActorEntry* pickup = world->CreateActor(&pickupPrefab, nullptr, nullptr, true, nullptr, false);
    ASSERT_NE(pickup, nullptr);
    ASSERT_NE(pickup->m_usNetworkId, MXActorEntry::kNoNetworkId);
    tBidListener listener;
    pickup->GetComponent<MXActorComponent_Trigger>()->GetTrigger<GHActorTrigger_ItemPickupBid>()->AddListener(
        &listener);

    GHPlayerData* data = m_pSession->GetPlayerData();
    ASSERT_NE(data, nullptr);
    if (!data->m_ppRunData[0])
        data->m_ppRunData[0] = new GHPlayerRunData;
    GHActorCode_Hero* hero = Spawn(0, MXVector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(hero, nullptr);
    hero->m_fHealthRegenDelay = 10.0f;
    hero->SendPlayerHealthChanged();
    ASSERT_EQ(m_pSession->GetCoopSession().GetPlayerStatus(0).m_fHealth, 80.0f);
    hero->m_fHealth = 55.0f;
    // No hold time: the bid goes at the next update, which is also the one whose status is due.
    hero->m_usPickupNetworkId = pickup->m_usNetworkId;
    hero->m_fPickupHoldTime = 0.0f;
    hero->m_fPickupHoldCountdown = 0.0f;
    hero->m_fStatusTimer = hero->m_fStatusPeriod;
    hero->Update(kStep);
    ASSERT_EQ(listener.m_afHealth.size(), 1u);
    EXPECT_EQ(listener.m_afHealth[0], 55.0f);
    EXPECT_EQ(m_pSession->GetCoopSession().GetPlayerStatus(0).m_uiItemPickupID, pickup->m_usNetworkId)
        << "the status still names the pickup the bid went to";
    pickup->GetComponent<MXActorComponent_Trigger>()
        ->GetTrigger<GHActorTrigger_ItemPickupBid>()
        ->RemoveListener(&listener);
    world->QueueActorDestruction(pickup);
}

// A fallen hero's body is the one made for its class: the first ragdoll entry naming the run's class is
// taken and the ragdoll rebuilt with it; a run without a class keeps what the component chose.
TEST_F(HeroSpawn, TheRagdollIsTheFirstEntryMadeForTheRunsClass)
{
    // The game declares the entry type at its registration, which the program runs and this fixture does
    // not; the engine's component only names it.
    ASSERT_NE(GHProjectData_RagdollMesh_Ref::GetReflectedDataType(), nullptr);
    GHProjectData_HeroClass gunner, scout;
    gunner.m_strName = "ragdoll_gunner";
    scout.m_strName = "ragdoll_scout";
    MXProjectData_Core_Raw_RenderShapeMesh gunnerBody, scoutBody, secondScoutBody;
    MXProjectData_Core_Raw_PhysicsCollection physics;
    auto* component = new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Ragdoll::GetStaticType());
    auto* ragdollData = static_cast<MXActorComponent_Ragdoll*>(component->m_pData);
    ragdollData->m_bRagdollShapeRandom = false;
    for (const auto& [heroClass, body] : {std::pair{&gunner, &gunnerBody}, std::pair{&scout, &scoutBody},
                                          std::pair{&scout, &secondScoutBody}})
    {
        auto* entry = new GHProjectData_RagdollMesh_Ref; // owned by the component's data
        entry->m_pHeroClass = heroClass;
        entry->m_pMesh = body;
        entry->m_pPhysics = &physics;
        ragdollData->m_ppPotentialRagdollShapes.push_back(entry);
    }
    m_pPrefab->m_apComponents.push_back(component);
    GHPlayerData* data = m_pSession->GetPlayerData();
    ASSERT_NE(data, nullptr);
    if (!data->m_ppRunData[1])
        data->m_ppRunData[1] = new GHPlayerRunData;
    const struct
    {
        GHProjectData_HeroClass* m_pClass;
        MXProjectData_Core_Raw_RenderShapeMesh* m_pExpected;
    } cases[] = {{&scout, &scoutBody}, {&gunner, &gunnerBody}, {nullptr, nullptr}};
    for (const auto& c : cases)
    {
        data->m_ppRunData[1]->m_pClass = c.m_pClass;
        GHActorCode_Hero* hero = Spawn(1, MXVector3(0.0f, 0.0f, 0.0f));
        ASSERT_NE(hero, nullptr);
        auto* ragdoll = hero->GetActorEntry()->GetComponent<MXActorComponent_Ragdoll>();
        ASSERT_NE(ragdoll, nullptr);
        EXPECT_EQ(ragdoll->m_pRagdollShape, c.m_pExpected) << (c.m_pClass ? c.m_pClass->m_strName : "none");
        EXPECT_EQ(ragdoll->m_pPhysicsCollection, c.m_pClass ? &physics : nullptr);
        m_pSession->DespawnPlayer(1);
    }
    data->m_ppRunData[1]->m_pClass = nullptr;
}
