// The states that interrupt whatever the player is doing when the platform reports something about its
// users, controllers or invitations: a signed-out user, a lost controller, an accepted invitation. The
// platform event handlers of the game session push them; each is always made in code with its arguments.
// Main thread only.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "gamestates/GHGameStates.h"

#include <cstdint>
#include <memory>

class GHGameSession;
class GHInterfaceCode_Messagebox;
class MXInputInterface;
class MXPlatformServiceInput;
class MXPlatformServiceUser;
class MXPlatform_Controller;
class MXPlatform_Player;

// The signed-in user of a player changed or signed out: either straight back to the main menu, or a box
// that asks whether to return there or to sign in again.
class GHGameState_HandleConfirmNewUser final : public MXGameState
{
    MX_DECLARE_TYPE(GHGameState_HandleConfirmNewUser)
    MX_DECLARE_REFLECTED_TYPE(GHGameState_HandleConfirmNewUser)
    enum eStep : int32_t
    {
        STEP_NONE = 0,
        STEP_MESSAGE = 1,
        STEP_RETURN_TO_MENU = 2,
        STEP_SIGN_IN = 3,
        STEP_WAIT_FOR_SIGN_IN = 4,
        STEP_CONFIRM_SIGN_IN = 5,
    };
    static constexpr float kMenuFadeDelay = 10.0f;
    static constexpr float kMenuFadeSpeed = -2.0f;

    GHGameState_HandleConfirmNewUser() : GHGameState_HandleConfirmNewUser(nullptr, false) {}
    GHGameState_HandleConfirmNewUser(MXPlatform_Player* player, bool returnAtOnce);
    ~GHGameState_HandleConfirmNewUser() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    void GameStateHook6(MXGameState*) override {}
    void OnStatePopped(MXGameState*) override {}
    // Every input is taken while the state is up.
    bool HandleInput(MXInputState* input) override;

    int32_t GetStep() const { return m_iStep; }
    GHInterfaceCode_Messagebox* GetMessageBox() const { return m_pMessageBox.get(); }

private:
    void ShowSignedOutMessage();
    void ClearEngagedPlayers();

    MXPlatformServiceInput* m_pInputService = nullptr;
    MXPlatformServiceUser* m_pUserService = nullptr;
    GHGameSession* m_pSession = nullptr;
    int32_t m_iStep = STEP_NONE;
    MXPlatform_Player* m_pPlayer = nullptr; // may be null
    bool m_bReturnAtOnce = false;
    std::unique_ptr<GHInterfaceCode_Messagebox> m_pMessageBox;
};

// An engaged player lost its controller: a message until any controller is pressed, which then becomes the
// player's.
class GHGameState_HandleControllerDisconnect final : public MXGameState
{
    MX_DECLARE_TYPE(GHGameState_HandleControllerDisconnect)
    MX_DECLARE_REFLECTED_TYPE(GHGameState_HandleControllerDisconnect)
    enum eStep : int32_t
    {
        STEP_WAITING = 1,
        STEP_TAKEN = 2,
        STEP_DONE = 3,
    };

    // The player is required (fatal without one).
    GHGameState_HandleControllerDisconnect(MXPlatform_Player* player, bool showMessage);
    ~GHGameState_HandleControllerDisconnect() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    void GameStateHook6(MXGameState*) override {}
    void OnStatePopped(MXGameState*) override {}
    bool HandleInput(MXInputState* input) override;

    // The box follows whether the application has the foreground.
    void SetShowMessage(bool show);
    void ShowDisconnectMessage();
    int32_t GetStep() const { return m_iStep; }
    MXPlatform_Player* GetPlayer() const { return m_pPlayer; }
    GHInterfaceCode_Messagebox* GetMessageBox() const { return m_pMessageBox.get(); }

private:
    void SetTargetPlayer(MXPlatform_Player* player);
    void UpdateInputHint();

    MXPlatformServiceInput* m_pInputService = nullptr;
    GHGameSession* m_pSession = nullptr;
    MXInputInterface* m_pInput = nullptr;
    int32_t m_iStep = STEP_WAITING;
    MXPlatform_Player* m_pPlayer = nullptr;
    std::unique_ptr<GHInterfaceCode_Messagebox> m_pMessageBox;
    bool m_bShowMessage = false;
    int32_t m_iShownDeviceKind = 0;
    bool m_bMenuControllerWasFixed = false;
    MXRefPtr<MXPlatform_Controller> m_pSavedMenuController;
};

// The player accepted an invitation to another player's session: makes sure the invited user has a player
// and a controller, loads that user's profile, joins and hands the game over to the host.
class GHGameState_HandleGameInvitation final : public MXGameState,
                                               public MXPlatformMatchmaking_JoinSessionCallback
{
    MX_DECLARE_TYPE(GHGameState_HandleGameInvitation)
    MX_DECLARE_REFLECTED_TYPE(GHGameState_HandleGameInvitation)
    enum eStep : int32_t
    {
        STEP_WAITING_FOR_CONTROLLER = 0,
        STEP_JOINING = 1,
        STEP_FAILED = 2,
        STEP_JOINED = 3,
    };
    static constexpr float kHostFadeDelay = 5.0f;
    static constexpr float kHostFadeSpeed = -1.0f;

    GHGameState_HandleGameInvitation();
    ~GHGameState_HandleGameInvitation() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    void GameStateHook6(MXGameState*) override {}
    void OnStatePopped(MXGameState*) override {}
    bool HandleInput(MXInputState* input) override;

    void OnSessionJoined(MXPlatformNetworkSession* session) override;
    void OnJoinSessionError(int32_t code) override;

    int32_t GetStep() const { return m_iStep; }
    bool IsJoinRunning() const { return m_bJoinRunning; }
    GHInterfaceCode_Messagebox* GetMessageBox() const { return m_pMessageBox.get(); }

private:
    void CreatePlayerForInvitedUser();
    void CreatePlayer(MXPlatform_User* user, MXPlatform_Controller* controller);
    void ShowControllerEngagementMessage();
    void JoinInvitedSession();
    void ReturnToMainMenu();
    void ReturnToMainMenuWithError(int32_t code);

    MXPlatformServiceUser* m_pUserService = nullptr;
    MXPlatformServiceInput* m_pInputService = nullptr;
    MXPlatformServiceMatchmaking* m_pMatchmaking = nullptr;
    GHGameSession* m_pSession = nullptr;
    MXInputInterface* m_pInput = nullptr;
    int32_t m_iStep = STEP_WAITING_FOR_CONTROLLER;
    std::unique_ptr<GHInterfaceCode_Messagebox> m_pMessageBox;
    bool m_bJoinRunning = false;
    bool m_bJoinRequested = false;  // a join callback is registered with the matchmaking service
    bool m_bLoadingProfile = false; // the invited user's profile is being read before the join
    bool m_bSwitched = false;       // the switch to the host's state is under way
    GHGameStateInterface_MainMenu* m_pPendingMenu = nullptr; // the menu just queued, for its error text
};
