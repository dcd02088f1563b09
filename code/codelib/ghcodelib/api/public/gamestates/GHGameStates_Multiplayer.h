// The way into a co-op game: the short matchmaking state the main menu pushes for a quick or a custom
// match, and the co-op lobby, where every player picks a hero class in a column and readies up and the host
// (or the one machine of a local game) starts the mission. Main thread only: state operations in the game
// logic's update, matchmaking and controller callbacks in the platform services' update.
#pragma once

#include "Framework/MXFramework.h"
#include "Platform/MXPlatformServiceInput.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "gamestates/GHCameras.h"
#include "gamestates/GHGameStates.h"
#include "interfacecode/GHInterfaceCode_Messagebox.h"
#include "interfacecode/GHInterfaceCode_MultiplayerCharSelection.h"
#include "interfacecode/GHInterfaceCode_MultiplayerMenu.h"

#include <cstdint>
#include <memory>

class MXPlatform_Player;

enum eGHMatchmakingState : int32_t
{
    MATCHMAKING_STARTING = 0,
    MATCHMAKING_CREATING = 1,
    MATCHMAKING_SEARCHING = 2,
    MATCHMAKING_JOINING = 3,
    MATCHMAKING_CONNECTED = 4,
    MATCHMAKING_FAILED = 5,
    MATCHMAKING_CLOSED = 6,
    MATCHMAKING_TO_SELECTION = 7,
};

// Made directly by the main menu (never by name): in create mode it hosts a new public session, in search
// mode it joins the first session of the same build. It talks to the player only through a message box and
// hands the session to the game session; once the local side may go on it fades to the co-op lobby, which
// takes the main menu's place. A closed box or a failure leaves the platform session and ends the state.
class GHGameStateInterface_MultiplayerMatchmaking final
    : public MXGameState,
      public MXPlatformServices_Matchmaking_CreateSessionCallback,
      public MXPlatformMatchmaking_JoinSessionCallback,
      public MXPlatformMatchmaking_FindSessionsCallback,
      public MXFrameworkEventCallback
{
public:
    static constexpr uint32_t kFrameworkEventClose = 5;
    static constexpr float kSelectionFadeDelay = 3.0f;
    static constexpr float kSelectionFadeSpeed = -2.0f;

    explicit GHGameStateInterface_MultiplayerMatchmaking(bool findSession) : m_bFindSession(findSession) {}
    ~GHGameStateInterface_MultiplayerMatchmaking() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    void GameStateHook6(MXGameState*) override {}
    void OnStatePopped(MXGameState*) override {}
    bool HandleInput(MXInputState* input) override;

    void OnSessionCreated(MXPlatformNetworkSession* session) override;
    void OnCreateSessionError(int32_t code) override;
    void OnSessionJoined(MXPlatformNetworkSession* session) override;
    void OnJoinSessionError(int32_t code) override;
    void OnSessionsFound(uint32_t count) override;
    void OnFindSessionError(int32_t code) override;
    void OnFrameworkEvent(uint32_t eventIndex, void* argument) override;

    // The message-box text of a matchmaking error code; "[ERROR]" outside the table.
    static const char* GetErrorText(int32_t code);

    eGHMatchmakingState GetMatchmakingState() const { return m_eMatchmakingState; }
    GHInterfaceCode_Messagebox* GetMessageBox() const { return m_pMessagebox.get(); }
    bool IsFindSession() const { return m_bFindSession; }

private:
    void StartCreateSession();
    void StartFindSessions();
    void OnSessionReady(MXPlatformNetworkSession* session);
    void ShowError(int32_t code);
    GHInterfaceCode_Messagebox* CreateMessagebox();
    void RemoveMessagebox();
    void LeavePlatformSession();
    void Close();

    MXPlatformServiceMatchmaking* m_pMatchmakingService = nullptr;
    std::unique_ptr<GHInterfaceCode_Messagebox> m_pMessagebox;
    GHMenuInputGate m_BoxGate; // a box takes no key that was down when it opened
    eGHMatchmakingState m_eMatchmakingState = MATCHMAKING_STARTING;
    bool m_bFindSession;
    bool m_bListening = false;
};

// The co-op lobby: owns the lobby screen's movie and code and a zoom camera on the hero, follows the
// platform's controller events (a guest whose pad goes leaves; an engaged player's loss is answered by the
// controller-disconnect screen once it exists) and acts on the screen's result: back to the previous menu,
// or the faded start of "game_mission".
class GHGameStateInterface_MultiplayerCharSelection final : public GHGameState_Declared,
                                                            public MXPlatfromServiceInput_Callback
{
    MX_DECLARE_TYPE(GHGameStateInterface_MultiplayerCharSelection)
    MX_DECLARE_REFLECTED_TYPE(GHGameStateInterface_MultiplayerCharSelection)
    static constexpr float kMissionFadeDelay = 5.0f;
    static constexpr float kMissionFadeSpeed = -1.0f;

    GHGameStateInterface_MultiplayerCharSelection() = default;
    explicit GHGameStateInterface_MultiplayerCharSelection(const MXReflectedObjCtorContext& context)
        : m_pInterfaceTemplate(GHGetContextInterface(context))
    {
    }
    ~GHGameStateInterface_MultiplayerCharSelection() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    void OnStatePopped(MXGameState* state) override;
    bool HandleInput(MXInputState* input) override;

    void OnControllerConnected(MXPlatform_Controller* controller) override;
    void OnControllerDisconnected(MXPlatform_Controller* controller) override;

    GHInterfaceCode_MultiplayerCharSelection* GetCode() const { return m_pCode.get(); }
    MXInterface* GetMovie() const { return m_pMovie; }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;

private:
    void RefreshPlayers();
    void HandleLostController(MXPlatform_Player* player);
    void StartMission();

    std::unique_ptr<GHCamera_PlayerZoom> m_pCamera;
    MXInterface* m_pMovie = nullptr; // owned by the interface system
    std::unique_ptr<GHInterfaceCode_MultiplayerCharSelection> m_pCode;
    MXPlatformServiceInput* m_pInputService = nullptr;
    bool m_bFirstUpdateDone = false;
    bool m_bLeaving = false;
};
