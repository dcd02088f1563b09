// The game session's listeners that connect platform events with the game-state stack: a signed-out user,
// a lost controller, an accepted invitation, and the rich presence that tells the platform what the player
// is doing. Each also listens to the state stack, so an event that arrives while the current state cannot
// be interrupted is handled at the next state change. Main thread only.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Framework/MXFramework.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "gamestates/MXGameState.h"

#include <cstdint>
#include <string>

class GHGameSession;
class MXGameStateManager;
class MXPlatform_Player;

enum tRichPresence_PresenceString : int32_t
{
    RICHPRESENCE_IDLE = 0,
    RICHPRESENCE_IN_MISSION = 1,
    RICHPRESENCE_MAIN_MENU = 2,
    RICHPRESENCE_LOBBY = 3,
    RICHPRESENCE_COUNT = 4,
};

enum tRichPresence_Contexts : int32_t
{
    RICHPRESENCE_CONTEXT_MISSION_START = 0,
    RICHPRESENCE_CONTEXT_MISSION_END = 1,
    RICHPRESENCE_CONTEXT_COUNT = 2,
};

// Mission numbers 1-7 name themselves.
enum tRichPresence_Mission : int32_t
{
    RICHPRESENCE_MISSION_COUNT = 8,
};

template <> struct MXEnumDeclaration<tRichPresence_PresenceString>
{
    static constexpr int32_t kCount = RICHPRESENCE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};
template <> struct MXEnumDeclaration<tRichPresence_Contexts>
{
    static constexpr int32_t kCount = RICHPRESENCE_CONTEXT_COUNT;
    static void Declare(MXEnumConverterBase& table);
};
template <> struct MXEnumDeclaration<tRichPresence_Mission>
{
    static constexpr int32_t kCount = RICHPRESENCE_MISSION_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// Which of the handlers' state groups a top state belongs to.
enum eGHPlatformEventGroup : int32_t
{
    PLATFORMEVENT_GROUP_OTHER = 0,
    PLATFORMEVENT_GROUP_FRONT_END = 1,
    PLATFORMEVENT_GROUP_MENU = 2,
};
eGHPlatformEventGroup GHPlatformEventGroupOf(const MXGameState* state);

class GHUserSignInSignOutHandler final : public MXPlatformServiceUser_Callback,
                                         public MXGameStateCallback,
                                         public MXPlatformServices_Callback
{
public:
    GHUserSignInSignOutHandler(GHGameSession* session, MXGameStateManager* states);
    ~GHUserSignInSignOutHandler() override;

    void OnUserSignInChanged(MXPlatform_User* user) override;
    void OnGameStateChanged(MXGameState* topState) override;
    void OnPlatformEvent(uint32_t event, void* data) override;
    void ProcessProfileChange(MXPlatform_Player* player);

private:
    void ProcessAllPlayers();

    MXPlatformServiceUser* m_pUserService = nullptr;
    MXPlatformServiceInput* m_pInputService = nullptr;
    GHGameSession* m_pSession = nullptr;
    MXGameStateManager* m_pStates = nullptr;
    MXPlatformServices* m_pPlatform = nullptr;
};

class GHControllerHandler final : public MXPlatfromServiceInput_Callback,
                                  public MXGameStateCallback,
                                  public MXFrameworkEventCallback
{
public:
    GHControllerHandler(GHGameSession* session, MXGameStateManager* states);
    ~GHControllerHandler() override;

    void OnControllerConnected(MXPlatform_Controller* controller) override;
    void OnControllerDisconnected(MXPlatform_Controller* controller) override;
    void OnGameStateChanged(MXGameState* topState) override;
    void OnFrameworkEvent(uint32_t eventIndex, void* argument) override;
    void ProcessControllerDisconnect(MXPlatform_Player* player);

    bool IsApplicationActive() const { return m_bApplicationActive; }

private:
    void CheckPlayers();

    GHGameSession* m_pSession = nullptr;
    MXPlatformServiceInput* m_pInputService = nullptr;
    MXGameStateManager* m_pStates = nullptr;
    MXPlatformServiceUser* m_pUserService = nullptr;
    MXPlatformServices* m_pPlatform = nullptr;
    bool m_bApplicationActive = true;
    bool m_bFrameworkListening = false;
};

class GHInvitationHandler final : public MXPlatformMatchmaking_GameInviteCallback,
                                  public MXGameStateCallback,
                                  public MXPlatformServices_Callback
{
public:
    GHInvitationHandler(GHGameSession* session, MXGameStateManager* states);
    ~GHInvitationHandler() override;

    void OnGameInviteReceived() override;
    void OnGameStateChanged(MXGameState* topState) override;
    void OnPlatformEvent(uint32_t event, void* data) override;
    void ProcessGameInvitations();

    bool IsInvitationPending() const { return m_bInvitationPending; }

private:
    MXPlatformServiceUser* m_pUserService = nullptr;
    MXPlatformServiceMatchmaking* m_pMatchmaking = nullptr;
    MXPlatformServiceInput* m_pInputService = nullptr;
    GHGameSession* m_pSession = nullptr;
    MXGameStateManager* m_pStates = nullptr;
    MXPlatformServices* m_pPlatform = nullptr;
    bool m_bInvitationPending = false;
    bool m_bRegistering = false;
};

class GHRichPresence final : public MXGameStateCallback
{
public:
    GHRichPresence(GHGameSession* session, MXGameStateManager* states);
    ~GHRichPresence() override;

    void OnGameStateChanged(MXGameState* topState) override;
    int32_t GetMissionNumber() const { return m_iMission; }

private:
    void SetPresence(MXPlatform_Player* player, tRichPresence_PresenceString presence);
    void SetContext(MXPlatform_Player* player, tRichPresence_Contexts context);

    GHGameSession* m_pSession = nullptr;
    MXGameStateManager* m_pStates = nullptr;
    MXPlatformServicePresence* m_pPresence = nullptr;
    MXPlatformServiceUser* m_pUserService = nullptr;
    int32_t m_iMission = 0;
};

// Where a state finishes the last state of the stack (a fault of data or code), the game returns to the
// main menu with a warning naming that state, rather than showing a black screen for good.
class GHStateStackKeeper final : public MXGameStateCallback
{
public:
    explicit GHStateStackKeeper(MXGameStateManager* states);
    ~GHStateStackKeeper() override;

    void OnGameStateChanged(MXGameState* topState) override;

private:
    MXGameStateManager* m_pStates = nullptr;
    std::string m_strLastTop;
};

// The listeners, made together once the session and the state stack both exist, and removed together.
struct GHPlatformEventHandlers
{
    GHPlatformEventHandlers(GHGameSession* session, MXGameStateManager* states)
        : m_SignIn(session, states), m_Controllers(session, states), m_Invitations(session, states),
          m_Presence(session, states), m_StackKeeper(states)
    {
    }
    GHUserSignInSignOutHandler m_SignIn;
    GHControllerHandler m_Controllers;
    GHInvitationHandler m_Invitations;
    GHRichPresence m_Presence;
    GHStateStackKeeper m_StackKeeper;
};
