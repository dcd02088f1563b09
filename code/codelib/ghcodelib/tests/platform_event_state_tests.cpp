// The platform-event states and their handlers on a game-logic process of the test's own, with the LAN
// platform's real input and user services: a lost pad stacks the disconnect state over a menu (and pauses a
// mission first), only a controller nobody holds is taken, a guest cannot take the keyboard, the box follows
// the window's focus; a confirmed sign-in finishes only after the user reports signed in twice; an
// invitation while hosting kicks the peers; the presence tables.
#include "GHCoopTestNetwork.h"
#include "GHNetworkTestSupport.h"
#include "Input/MXInputState.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceLan.h"
#include "Platform/MXPlatformUser.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "StandaloneFramework.h"
#include "TestLog.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHGameStates_PlatformEvents.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_Messagebox.h"
#include "process/MXGameLogicProcess.h"
#include "session/GHPlatformEventHandlers.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace
{
// Input in which the listed controllers release a button (or a key) this frame and nothing else happens.
class tReleasedInput final : public MXInputState
{
public:
    std::set<const MXPlatform_Controller*> m_aButtons;
    std::set<const MXPlatform_Controller*> m_aKeys;

    void Reset() override {}
    uint32_t GetButtonState(const MXPlatform_Controller* controller, eInputButton button) const override
    {
        return button == BUTTON_ANY && m_aButtons.count(controller) ? INPUTSTATE_RELEASED : INPUTSTATE_UP;
    }
    float GetAnalogValue(const MXPlatform_Controller*, eInputAnalogControl) const override { return 0.0f; }
    float GetDeltaTime() const override { return 0.0f; }
    uint32_t GetTimeStamp() const override { return 0; }
    void SetFrameInfo(float, uint32_t) override {}
    void AdvanceFrame() override {}
    void SetButton(const MXPlatform_Controller*, eInputButton, bool) override {}
    void SetAnalogValue(const MXPlatform_Controller*, eInputAnalogControl, float, bool) override {}
    bool HasInput(const MXPlatform_Controller*) const override { return false; }
    void SetKey(const MXPlatform_Controller*, tInputKey, bool) override {}
    uint32_t GetKeyState(const MXPlatform_Controller* controller, tInputKey key) const override
    {
        return key == INPUTKEY_ANY && m_aKeys.count(controller) ? INPUTSTATE_RELEASED : INPUTSTATE_UP;
    }
    uint32_t GetKeyStateAnyController(tInputKey) const override { return INPUTSTATE_UP; }
    bool GetMousePosition(float[2], const MXInputWindow*, bool) const override { return false; }
    void RegisterController(MXPlatform_Controller*) override {}
    void UnregisterController(const MXPlatform_Controller*) override {}
    void GetControllers(std::vector<MXRefPtr<MXPlatform_Controller>>&) const override {}
};

} // namespace

class PlatformEventTest : public GHGameSessionFixture
{
public:
    PlatformEventTest() : GHGameSessionFixture("player") {}
    void SetUp() override
    {
        GHGameSessionFixture::SetUp();
        m_pGameLogic = std::make_unique<MXGameLogicProcess>();
        m_pInput = dynamic_cast<MXPlatformServiceInputLan*>(m_pServices->GetInputService());
        ASSERT_NE(m_pInput, nullptr);
        // Keyboard first, then two pads, as the providers announce them.
        Announce(MX_CONTROLLER_KIND_KEYBOARD_MOUSE, MX_CONTROLLER_PROVIDER_SDLJOYSTICK, 0);
        Announce(MX_CONTROLLER_KIND_GAMEPAD, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0);
        Announce(MX_CONTROLLER_KIND_GAMEPAD, MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 1);
        std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
        m_pInput->GetControllers(controllers);
        ASSERT_EQ(controllers.size(), 3u);
        m_pKeyboard = controllers[0];
        m_pPad = controllers[1];
        m_pSecondPad = controllers[2];
        MXPlatformServiceUser* users = m_pServices->GetUserService();
        m_pPlayer = users->CreatePlayer(users->GetLocalUser(), m_pPad.get());
        ASSERT_NE(m_pPlayer, nullptr);
        ASSERT_TRUE(m_pPlayer->IsActive()) << "the first player is the engaged one";
        m_pHandlers = std::make_unique<GHPlatformEventHandlers>(m_pSession.get(), &States());
        Define("interface_pausemenu", *GHGameStateInterface_PauseMenu::GetStaticType());
    }
    void TearDown() override
    {
        m_pHandlers.reset();
        States().PopUntil(nullptr);
        m_pServices->GetUserService()->RemovePlayer(m_pPlayer);
        delete m_pPlayer;
        for (MXPlatform_Player* guest : m_apGuests)
        {
            m_pServices->GetUserService()->RemovePlayer(guest);
            delete guest;
        }
        m_pGameLogic.reset();
        GHGameSessionFixture::TearDown();
    }
    void Announce(int32_t kind, int32_t provider, int32_t index)
    {
        MXPlatformServiceInputSDL_AddControllerMsg message;
        message.m_iKind = kind;
        message.m_iProvider = provider;
        message.m_iIndex = index;
        message.m_bConnected = true;
        m_pInput->OnAddController(&message);
    }
    void Plug(int32_t provider, int32_t index, bool connected)
    {
        MXPlatformServiceInputSDL_ControllerStatusChangedMsg message;
        message.m_iKind = MX_CONTROLLER_KIND_GAMEPAD;
        message.m_iProvider = provider;
        message.m_iIndex = index;
        message.m_bConnected = connected;
        m_pInput->OnControllerStatusChanged(&message);
    }
    void Unplug(int32_t provider, int32_t index) { Plug(provider, index, false); }
    MXGameStateManager& States() { return *m_pGameLogic->GetGameStateManager(); }
    void Frame(MXInputState* input = nullptr)
    {
        States().Update(0.25f);
        if (input)
            States().HandleInput(input);
    }
    template <typename T> T* Top() { return dynamic_cast<T*>(States().GetTopState()); }
    void Define(const char* name, const MXTypeInfo* stateClass)
    {
        auto definition = std::make_unique<MXProjectData_Core_GameState>(stateClass);
        definition->m_strName = name;
        m_apDefinitions.push_back(std::move(definition));
    }
    std::vector<MXRefPtr<MXPlatform_Controller>> ControllersOf(const MXPlatform_Player* player)
    {
        std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
        player->GetControllers(controllers);
        return controllers;
    }

    std::unique_ptr<MXGameLogicProcess> m_pGameLogic;
    std::unique_ptr<GHPlatformEventHandlers> m_pHandlers;
    std::vector<std::unique_ptr<MXProjectData_Core_GameState>> m_apDefinitions;
    MXPlatformServiceInputLan* m_pInput = nullptr;
    MXRefPtr<MXPlatform_Controller> m_pKeyboard, m_pPad, m_pSecondPad;
    MXPlatform_Player* m_pPlayer = nullptr;
    std::vector<MXPlatform_Player*> m_apGuests;
};

// A lost pad over a front-end screen: the disconnect state covers it with its box, a press of a pad that
// another player holds is not taken, the engaged player may take the keyboard, and the screen below resumes.
TEST_F(PlatformEventTest, ALostPadInTheMenuWaitsForAFreeControllerAndTheEngagedPlayerMayTakeTheKeyboard)
{
    MXTestLogInterface log;
    auto* menu = new GHGameStateInterface_Multiplayer();
    States().AddStateToStack(menu, true);
    Frame();
    Unplug(MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0);
    Frame();
    auto* lost = Top<GHGameState_HandleControllerDisconnect>();
    ASSERT_NE(lost, nullptr) << "the loss is answered at once over a front-end screen";
    EXPECT_EQ(States().GetPreviousState(), menu);
    EXPECT_EQ(lost->GetPlayer(), m_pPlayer);
    EXPECT_NE(lost->GetMessageBox(), nullptr) << "the window has the focus: the box shows";
    EXPECT_TRUE(ControllersOf(m_pPlayer).empty());
    EXPECT_EQ(log.Count(MX_LOG_INFO, "ProcessControllerDisconnect, Showing Controller Disconnect, Gamestate "
                                     "GHGameStateInterface_Multiplayer"),
              1);
    // State changes while it waits stack nothing more.
    Frame();
    EXPECT_EQ(States().GetPreviousState(), menu);

    // A pad that a guest holds is not taken.
    MXPlatformServiceUser* users = m_pServices->GetUserService();
    m_apGuests.push_back(users->CreatePlayer(users->GetLocalUser(), m_pSecondPad.get()));
    tReleasedInput guestsPad;
    guestsPad.m_aButtons.insert(m_pSecondPad.get());
    Frame(&guestsPad);
    EXPECT_EQ(lost->GetStep(), GHGameState_HandleControllerDisconnect::STEP_WAITING);

    tReleasedInput keyboard;
    keyboard.m_aKeys.insert(m_pKeyboard.get());
    Frame(&keyboard);
    EXPECT_EQ(lost->GetStep(), GHGameState_HandleControllerDisconnect::STEP_TAKEN);
    ASSERT_EQ(ControllersOf(m_pPlayer).size(), 1u);
    EXPECT_EQ(ControllersOf(m_pPlayer)[0].get(), m_pKeyboard.get());
    Frame();
    Frame();
    EXPECT_EQ(States().GetTopState(), menu) << "taken and checked, the state leaves";
}

// A guest who lost its pad waits for a pad: the keyboard is the engaged player's.
TEST_F(PlatformEventTest, AGuestCannotTakeTheKeyboardButAFreePad)
{
    MXPlatformServiceUser* users = m_pServices->GetUserService();
    MXPlatform_Player* guest = users->CreatePlayer(users->GetLocalUser(), m_pSecondPad.get());
    m_apGuests.push_back(guest);
    ASSERT_FALSE(guest->IsActive());
    States().AddStateToStack(new GHGameStateInterface_Multiplayer(), true);
    Frame();
    Unplug(MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 1);
    Frame();
    auto* lost = Top<GHGameState_HandleControllerDisconnect>();
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->GetPlayer(), guest);
    tReleasedInput keyboard;
    keyboard.m_aKeys.insert(m_pKeyboard.get());
    Frame(&keyboard);
    EXPECT_EQ(lost->GetStep(), GHGameState_HandleControllerDisconnect::STEP_WAITING);
    // Replugged, its pad is free again (the engaged player keeps the first pad).
    Plug(MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 1, true);
    tReleasedInput pad;
    pad.m_aButtons.insert(m_pSecondPad.get());
    Frame(&pad);
    EXPECT_EQ(lost->GetStep(), GHGameState_HandleControllerDisconnect::STEP_TAKEN);
}

// In a mission the loss pauses first; on a screen outside both groups (the loading screen) it waits for the
// next state change.
TEST_F(PlatformEventTest, ALostPadInAMissionPausesAndAnyOtherStateWaitsForTheNextChange)
{
    MXTestLogInterface log;
    auto* loading = new GHGameState_LoadingScreen(false, false);
    States().AddStateToStack(loading, true);
    Frame();
    Unplug(MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0);
    Frame();
    EXPECT_EQ(States().GetTopState(), loading);
    EXPECT_EQ(log.Count(MX_LOG_INFO,
                        "ProcessControllerDisconnect, Doing Nothing until the next state change, "
                        "Gamestate GHGameState_LoadingScreen"),
              1);

    States().PopUntil(nullptr);
    auto* play = new GHGameStateGame_PlayMission();
    States().AddStateToStack(play, true);
    Frame();
    Frame();
    ASSERT_NE(Top<GHGameState_HandleControllerDisconnect>(), nullptr) << "found at the state change";
    EXPECT_NE(dynamic_cast<GHGameStateInterface_PauseMenu*>(States().GetPreviousState()), nullptr)
        << "the pause menu lies between the mission and the box";
    EXPECT_EQ(log.Count(MX_LOG_INFO,
                        "ProcessControllerDisconnect, Pausing and showing Controller Disconnect, "
                        "Gamestate GHGameStateGame_PlayMission"),
              1);
}

// The box follows the window: gone while it is in the background, back when it returns; a controller is
// taken all the same.
TEST_F(PlatformEventTest, TheDisconnectBoxFollowsTheWindowsFocus)
{
    States().AddStateToStack(new GHGameStateInterface_Multiplayer(), true);
    Frame();
    MXFramework* framework = MXStandaloneFramework();
    framework->NotifyEvent(FRAMEWORK_EVENT_APP_DEACTIVATED, nullptr);
    Unplug(MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0);
    Frame();
    auto* lost = Top<GHGameState_HandleControllerDisconnect>();
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->GetMessageBox(), nullptr) << "in the background";
    framework->NotifyEvent(FRAMEWORK_EVENT_APP_ACTIVATED, nullptr);
    EXPECT_NE(lost->GetMessageBox(), nullptr);
    framework->NotifyEvent(FRAMEWORK_EVENT_APP_DEACTIVATED, nullptr);
    EXPECT_EQ(lost->GetMessageBox(), nullptr);
    tReleasedInput keyboard;
    keyboard.m_aKeys.insert(m_pKeyboard.get());
    Frame(&keyboard);
    EXPECT_EQ(lost->GetStep(), GHGameState_HandleControllerDisconnect::STEP_TAKEN);
    framework->NotifyEvent(FRAMEWORK_EVENT_APP_ACTIVATED, nullptr);
}

// Asked to sign in again, the state finishes only after two updates in which the user is signed in; the
// return-at-once form empties the stack and puts the main menu in place.
TEST_F(PlatformEventTest, ConfirmingANewUserSignsInOverTwoUpdatesOrReturnsToTheMainMenu)
{
    auto* menu = new GHGameStateInterface_Multiplayer();
    States().AddStateToStack(menu, true);
    Frame();
    auto* confirm = new GHGameState_HandleConfirmNewUser(m_pPlayer, false);
    States().AddStateToStack(confirm, true);
    Frame();
    ASSERT_EQ(confirm->GetStep(), GHGameState_HandleConfirmNewUser::STEP_MESSAGE);
    ASSERT_NE(confirm->GetMessageBox(), nullptr);
    tReleasedInput nothing;
    EXPECT_TRUE(confirm->HandleInput(&nothing)) << "every input is taken";
    confirm->GetMessageBox()->m_iAnswer = GHInterfaceCode_Messagebox::ANSWER_CANCEL;
    confirm->HandleInput(&nothing);
    EXPECT_EQ(confirm->GetStep(), GHGameState_HandleConfirmNewUser::STEP_SIGN_IN);
    Frame();
    EXPECT_EQ(confirm->GetStep(), GHGameState_HandleConfirmNewUser::STEP_WAIT_FOR_SIGN_IN);
    EXPECT_EQ(confirm->GetMessageBox(), nullptr);
    Frame();
    EXPECT_EQ(confirm->GetStep(), GHGameState_HandleConfirmNewUser::STEP_CONFIRM_SIGN_IN);
    EXPECT_FALSE(confirm->IsFinished());
    Frame();
    EXPECT_TRUE(confirm->IsFinished());
    Frame();
    EXPECT_EQ(States().GetTopState(), menu);

    Define("interface_mainmenu", *GHGameStateInterface_Multiplayer::GetStaticType());
    States().AddStateToStack(new GHGameState_HandleConfirmNewUser(m_pPlayer, true), true);
    Frame();
    Frame();
    EXPECT_NE(Top<GHGameStateGame_WaitForFade>(), nullptr) << "the stack was emptied for the faded switch";
    EXPECT_EQ(States().GetBottomState(), States().GetTopState());
    EXPECT_EQ(m_pServices->GetUserService()->GetFirstActivePlayer(), nullptr) << "the players were cleared";
}

// An invitation accepted while hosting tells the peers they are kicked before the stack is cleared for the
// invitation state.
TEST_F(PlatformEventTest, AnInvitationWhileHostingKicksThePeers)
{
    GHCoopTestPeer peers[2] = {GHCoopTestPeer("host"), GHCoopTestPeer("other")};
    GHCoopTestNetwork network(true, std::vector<GHCoopTestPeer*>{&peers[0], &peers[1]}, &peers[0]);
    m_pSession->GetCoopSession().BecomeHost(&network);
    MXTestLogInterface log;
    m_pHandlers->m_Invitations.OnGameInviteReceived();
    EXPECT_EQ(log.Count(MX_LOG_INFO, "Kicking player with reason 0"), 1);
    EXPECT_TRUE(m_pHandlers->m_Invitations.IsInvitationPending())
        << "no invitation is pending on the platform: nothing to follow yet";
    network.End();
}

// The presence tables name what the platform shows; a number outside them reads "[NONE]".
TEST(RichPresenceTables, NameThePresencesContextsAndMissions)
{
    const auto& presence = MXEnumConverter<tRichPresence_PresenceString>::Get();
    EXPECT_STREQ(presence.GetString(RICHPRESENCE_LOBBY), "lobby");
    EXPECT_STREQ(presence.GetString(RICHPRESENCE_MAIN_MENU), "main_menu");
    EXPECT_STREQ(MXEnumConverter<tRichPresence_Contexts>::Get().GetString(RICHPRESENCE_CONTEXT_MISSION_END),
                 "mission_end");
    const auto& missions = MXEnumConverter<tRichPresence_Mission>::Get();
    EXPECT_STREQ(missions.GetString(1), "1");
    EXPECT_STREQ(missions.GetString(7), "7");
    EXPECT_STREQ(missions.GetString(0), "[NONE]");
}
