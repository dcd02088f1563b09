// The game's states as game-state definitions store them: each class's declared members are its settings,
// edited with the definition and reaching a running state only through a clone of the definition's
// prototype. Six menu states can also be created "By Interface" from an interface movie resource, which
// they then hold as their template. The mission's states (loading screen, play mission, level entry,
// preview) and the faded switch's wait run here; a menu state not built yet does nothing and never
// finishes on its own. Main thread only.
#pragma once

#include "Framework/MXFramework.h"
#include "Interface/MXInterface.h"
#include "Platform/MXPlatformServiceUser.h"
#include "codelib/GHReflection.h"
#include "gamestates/GHCameras.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/MXGameState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GHInterfaceCode_CharSelection;
class GHProjectData_HeroClass;
class GHInterfaceCode_LoadingScreen;
class GHInterfaceCode_MainMenu;
class GHInterfaceCode_MultiplayerMenu;
class GHInterfaceCode_ManagePerks;
class GHInterfaceCode_Messagebox;
class GHInterfaceCode_SingleplayerMenu;
class GHInterfaceCode_Subtitles;
class GHGameSession;
class MXPlatformServiceInput;
class MXPlatform_Controller;
class MXPlatform_User;
class MXActorEntry;
class MXInterface;
class MXProjectData_Core_GameState;
class MXWorld;
class MXProjectData_Core_Raw_ActorWorld;
class MXProjectData_Core_Raw_AudioSoundEntry;
class MXProjectData_Core_Raw_AudioSoundEntryCollection;
class MXProjectData_Core_Raw_Interface;
class MXReflectedObjCtorContext;
class MXVideoPlayerInterface;
class GHProjectData_VideoSubtitlesTopLevel;

class GHGameState_Declared : public MXGameState
{
public:
    void OnEnter() override {}
    void OnExit() override {}
    void OnUpdate(float) override {}
    void GameStateHook6(MXGameState*) override {}
    void OnStatePopped(MXGameState*) override {}
    bool HandleInput(MXInputState*) override { return false; }
};

// One context per registered interface movie resource, labelled with its name; none when there is none.
void GHGetInterfaceContexts(std::vector<MXReflectedObjCtorContext*>& out, void* argument0, void* argument1,
                            void* argument2);
// The interface movie resource a "By Interface" context offered, or null.
MXProjectData_Core_Raw_Interface* GHGetContextInterface(const MXReflectedObjCtorContext& context);

#define GH_DECLARE_GAME_STATE(Class)                                                                         \
    MX_DECLARE_TYPE(Class)                                                                                   \
    MX_DECLARE_REFLECTED_TYPE(Class)

// States made "By Interface" hold the chosen movie resource; every other member keeps its default.
#define GH_DECLARE_INTERFACE_STATE(Class)                                                                    \
    GH_DECLARE_GAME_STATE(Class)                                                                             \
    Class() = default;                                                                                       \
    explicit Class(const MXReflectedObjCtorContext& context)                                                 \
        : m_pInterfaceTemplate(GHGetContextInterface(context))                                               \
    {                                                                                                        \
    }

// Covers the picture while a world is prepared: shows progress and a tip, warms up the render data of the
// world, waits for the resource system (and in a network session for the peers) and then fades out and
// pops itself, so that the state below continues.
class GHGameState_LoadingScreen final : public GHGameState_Declared
{
    GH_DECLARE_GAME_STATE(GHGameState_LoadingScreen)
    static constexpr float kClientTimeout = 20.0f; // seconds a client waits before it may cancel
    static constexpr float kHostTimeout = 10.0f;
    static constexpr float kReportPeriod = 3.0f;

    GHGameState_LoadingScreen() = default;
    GHGameState_LoadingScreen(bool waitForAllPlayers, bool autoContinue)
        : m_bWaitForAllPlayers(waitForAllPlayers), m_bAutoContinue(autoContinue)
    {
    }
    ~GHGameState_LoadingScreen() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    bool HandleInput(MXInputState* input) override;
    bool CoversWorld() const override { return true; }

    // The percentage for an initial pending count and the current one: 100 without a count to measure
    // against.
    static uint32_t ComputeProgress(uint32_t initial, uint32_t pending);
    GHInterfaceCode_LoadingScreen* GetCode() const { return m_pCode; }
    GHCamera_LoadingScreen* GetCamera() const { return m_pCamera.get(); }
    uint32_t GetProgress() const { return m_ulProgress; }
    void SetAutoContinue(bool autoContinue) { m_bAutoContinue = autoContinue; }
    // The state that follows once the screen has left, in place of those below it; none: the state below
    // continues.
    void SetNextState(MXGameState* next) { m_pNext = next; }

private:
    // A client gives up: the mission counts as lost and the main menu replaces the whole stack.
    void AbortToMainMenu();
    void Leave();
    // Once the local player's start is known, the world is seen from the fixed loading view.
    void PlaceCamera();
    void ShowRandomTip();
    static void WarmUpRenderData();

    GHInterfaceCode_LoadingScreen* m_pCode = nullptr; // owned
    MXInterface* m_pMovie = nullptr;                  // owned by the interface system
    bool m_bLoadingStarted = false;
    uint32_t m_ulInitialPending = 0;
    bool m_bWaitForAllPlayers = false;
    bool m_bShowTip = false;
    bool m_bAutoContinue = false;
    float m_fResendTimer = 0.0f;
    float m_fWaitTimer = 0.0f;
    float m_fLoadedReportTimer = -1.0f;
    std::unique_ptr<GHCamera_LoadingScreen> m_pCamera; // registered with the world's camera while it exists
    uint32_t m_ulProgress = 0;
    MXRefPtr<MXGameState> m_pNext;
};

// The faded switch's wait: once the fade rests it pops the stack down to its target and puts the next
// state (if any) in place.
class GHGameStateGame_WaitForFade final : public GHGameState_Declared
{
    GH_DECLARE_GAME_STATE(GHGameStateGame_WaitForFade)
    GHGameStateGame_WaitForFade() = default;
    GHGameStateGame_WaitForFade(MXGameState* next, MXGameState* popUntil)
        : m_pNext(next), m_pPopUntil(popUntil)
    {
    }

    void OnUpdate(float dt) override;
    MXGameState* GetNext() const { return m_pNext.get(); }
    MXGameState* GetPopUntil() const { return m_pPopUntil; }

private:
    MXRefPtr<MXGameState> m_pNext; // held until the stack takes it
    MXGameState* m_pPopUntil = nullptr;
};

// The state under which a mission is played: activates the mission's world, covers it with the loading
// screen, runs the level entry once the local player's start is known, watches for defeat and victory,
// hands input to the HUD and the world and opens the pause menu when the window loses focus offline.
class GHGameStateGame_PlayMission final : public MXGameState, public MXFrameworkEventCallback
{
    GH_DECLARE_GAME_STATE(GHGameStateGame_PlayMission)
    static constexpr float kHUDDelay = 0.5f;

    ~GHGameStateGame_PlayMission() override = default;

    bool HandleInput(MXInputState* input) override;
    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    void OnUpdatePostWorld(float dt) override;
    void GameStateHook6(MXGameState* newState) override;
    void OnStatePopped(MXGameState* poppedState) override;
    void OnFrameworkEvent(uint32_t eventIndex, void* argument) override;

    // Pushes the pause menu over the mission for that player's controller.
    void OpenPauseMenu(uint32_t playerIndex);
    // The "enableSky" config of the render config set "CubeSky"; nothing when either is missing.
    static void SetSkyEnabled(bool enabled);

    MXWorld* GetWorld() const { return m_pWorld; }
    bool IsStarted() const { return m_bStarted; }
    bool IsLevelEntryFinished() const { return m_bLevelEntryFinished; }

    MXProjectData_Core_Raw_AudioSoundEntryCollection* m_pMusicCollection = nullptr;

private:
    // Offline, or hosting: this peer owns the mission's world.
    static bool OwnsWorld();
    void RestoreNormalCursor();

    MXProjectData_Core_Raw_ActorWorld* m_pMissionWorld = nullptr;
    MXWorld* m_pWorld = nullptr;
    bool m_bStarted = false;
    MXProjectData_Core_Raw_AudioSoundEntry* m_pChosenMusic = nullptr;
    float m_fHUDDelay = 0.0f;
    bool m_bLevelEntryAnnounced = false;
    bool m_bLevelEntryFinished = false;
    bool m_bEventCallbackAdded = false;
    bool m_bBuildChecked = false;
};

// The intro of every mission: hides the heroes, places them at the local player's start, drops a pod
// above each living hero after four seconds, shows them again when the pod has landed and finishes.
class GHGameStateGame_LevelEntry final : public GHGameState_Declared
{
    GH_DECLARE_GAME_STATE(GHGameStateGame_LevelEntry)
    enum ePhase : int32_t
    {
        PHASE_PLACING = 0,
        PHASE_WAITING = 1,
        PHASE_DROPPING = 2,
        PHASE_LANDED = 3,
        PHASE_FINISHING = 4,
    };
    static constexpr float kDropDelay = 4.0f;
    static constexpr float kPodHeight = 75.0f;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;

    int32_t GetPhase() const { return m_iPhase; }
    const std::vector<MXActorEntry*>& GetHeroes() const { return m_apHeroes; }

private:
    void CollectHeroes();

    int32_t m_iPhase = PHASE_PLACING;
    float m_fTimer = 0.0f;
    std::vector<uint32_t> m_aulPlayerIndices;
    std::vector<MXActorEntry*> m_apHeroes;
    bool m_bWarnedNoArcConnector = false;
};

// Shows the world already active (loaded for testing) as if it were a mission: its game world codes, a
// hero for player 0, the HUD and, when asked, the level entry.
class GHGameStateGame_PreviewMission final : public GHGameState_Declared
{
    GH_DECLARE_GAME_STATE(GHGameStateGame_PreviewMission)
    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    bool HandleInput(MXInputState* input) override;

    MXWorld* m_pWorld = nullptr;
    bool m_bPlayIntroSequence = false;
};

// Plays an attract video in a loop over a silenced game until, after its first second, any input comes.
class GHGameState_Attract final : public GHGameState_Declared
{
    GH_DECLARE_GAME_STATE(GHGameState_Attract)
    static constexpr float kInputDelay = 1.0f;

    // Out of line: the player's type is complete only there.
    GHGameState_Attract();
    ~GHGameState_Attract() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    bool HandleInput(MXInputState* input) override;

    MXVideoPlayerInterface* GetPlayer() const { return m_pPlayer.get(); }

    std::string m_strVideo = "attract";

private:
    float m_fInputDelay = 0.0f;
    MXRefPtr<MXVideoPlayerInterface> m_pPlayer;
    uint32_t m_ulSavedGlobalVolume = 100; // percent
};

// Shows one movie for a second of its own updates, then puts the main menu in its place: a check of a
// movie template.
class GHGameStateScaleformTest final : public GHGameState_Declared
{
    GH_DECLARE_GAME_STATE(GHGameStateScaleformTest)
    static constexpr float kDisplayTime = 1.0f;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;

    MXInterface* GetMovie() const { return m_pMovie; }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;

private:
    MXInterface* m_pMovie = nullptr; // owned by the interface system
    float m_fDisplayTimer = 0.0f;
};

// A boss's introduction movie over the running mission: the heroes stand still, the boss holds for the
// intro's duration, and the state finishes when the movie calls "intro_finished".
class GHGameStateInterface_BossIntro final : public GHGameState_Declared, public MXInterfaceCallback
{
    GH_DECLARE_GAME_STATE(GHGameStateInterface_BossIntro)
    void OnEnter() override;
    void OnExit() override;
    // With skippable set, Escape, Return or the pad's first button fades the movie out on its press.
    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;
    void ReceiveCallback(const char*, const char*) override {}

    MXInterface* GetMovie() const { return m_pMovie; }

    // Not declared: the session sets them on the clone it pushes.
    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    float m_fDuration = 3.0f;
    // Nothing in the game sets it: an intro plays to its end.
    bool m_bSkippable = false;

private:
    MXInterface* m_pMovie = nullptr; // owned by the interface system
};

// The front end's home: shows the main menu's movie over no world, resets the session to no mission,
// binds the first player through the press-start overlay it pushes on every entry, draws the build number
// and turns the screen's selection into switches to the other front-end screens, the continued run, the
// join of a network session or the program's end.
class GHGameStateInterface_MainMenu final : public GHGameState_Declared
{
    GH_DECLARE_INTERFACE_STATE(GHGameStateInterface_MainMenu)
    static constexpr float kSwitchFadeDelay = 10.0f;
    static constexpr float kSwitchFadeSpeed = -2.0f;
    static constexpr float kMissionFadeDelay = 4.0f;
    static constexpr float kJoinFadeDelay = 5.0f;
    static constexpr float kMissionFadeSpeed = -1.0f;
    static constexpr float kRefreshPeriod = 5.0f; // seconds between rejoin searches
    static constexpr const char* kBuildFileName = "build.txt";

    ~GHGameStateInterface_MainMenu() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    void OnStatePopped(MXGameState* state) override;
    bool HandleInput(MXInputState* input) override;

    // Tells the movie and the cursor when the player moved between mouse and pad; press start calls it too.
    void RefreshInputMode();
    GHInterfaceCode_MainMenu* GetCode() const { return m_pCode; }
    MXInterface* GetMovie() const { return m_pMovie; }
    GHInterfaceCode_Messagebox* GetMessageBox() const { return m_pMessageBox.get(); }
    uint32_t GetBuildNumber() const { return m_ulBuildNumber; }
    // The number in the build file in `folder`; 0 when it is missing or holds no number.
    static uint32_t ReadBuildNumber(const std::string& folder);

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    MXProjectData_Core_Raw_AudioSoundEntryCollection* m_pMusicCollection = nullptr;
    // Not declared: the text key of an error to show once the menu starts (a lost or refused session).
    std::string m_strPendingErrorText;

private:
    void OpenMessageBox(const char* text, uint32_t icon, bool firstShown, bool secondShown);
    void CloseMessageBox();
    void SwitchTo(const char* name);
    // Actions 2 and 13 wait behind a box while a network session is still there.
    void SwitchWhenOffline(const char* name);
    // The options menu, told to come back to the main menu.
    void OpenOptions();
    void StartMission(float fadeDelay);
    void Continue();
    void UpdateJoin();
    static bool HasNetworkSession();
    static void LeavePlatformSession();

    MXInterface* m_pMovie = nullptr;             // owned by the interface system
    GHInterfaceCode_MainMenu* m_pCode = nullptr; // owned
    uint32_t m_ulBuildNumber = 0;
    char m_szBuildText[24] = "[BUILD]0"; // "[BUILD]" and the build number
    std::unique_ptr<GHInterfaceCode_Messagebox> m_pMessageBox;
    int32_t m_iMessageBoxChoice = 0;
    bool m_bJoining = false;
    int32_t m_iLastDeviceKind = 0;
    float m_fRefreshTimer = 0.0f;
};

// Over the main menu on each of its entries: waits for any button or key of any controller (or for the
// movie's intro to end) and binds that controller and the platform's user to the first player, loads the
// profile and lets the menu advance. Finishes at once when a player is already signed in.
class GHGameStateInterface_MainMenu_PressStart final : public GHGameState_Declared
{
    GH_DECLARE_GAME_STATE(GHGameStateInterface_MainMenu_PressStart)
    enum ePhase : int32_t
    {
        PHASE_WAITING = 0,
        PHASE_SELECTING_USER = 1, // never entered here: the platform has one local user
        PHASE_BOUND = 2,
        PHASE_LOADING = 3,
        PHASE_DONE = 4,
    };

    void OnEnter() override;
    void OnUpdate(float dt) override;
    bool HandleInput(MXInputState* input) override;

    int32_t GetPhase() const { return m_iPhase; }
    MXPlatform_Controller* GetChosenController() const { return m_pChosenController.get(); }

private:
    void Bind(MXPlatform_User* user, MXPlatform_Controller* controller);

    GHGameStateInterface_MainMenu* m_pMainMenu = nullptr;
    GHInterfaceCode_MainMenu* m_pMainMenuCode = nullptr;
    int32_t m_iPhase = PHASE_WAITING;
    MXRefPtr<MXPlatform_Controller> m_pChosenController;
};

// Over the main menu when the player asks to play as another account: the platform lets the player pick one
// on the controller of the signed-in player; the chosen user is bound to the first player and its profile is
// loaded. A cancelled pick returns to the menu unchanged while a player is still signed in.
class GHGameStateInterface_MainMenu_SwitchProfile final : public GHGameState_Declared,
                                                          public MXPlatformServiceUser_Callback
{
    GH_DECLARE_GAME_STATE(GHGameStateInterface_MainMenu_SwitchProfile)
    enum ePhase : int32_t
    {
        PHASE_ASK = 0,
        PHASE_SELECTING_USER = 1,
        PHASE_CHOSEN = 2,
        PHASE_LOADING = 3,
        PHASE_DONE = 4,
    };

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    void OnUserSignInChanged(MXPlatform_User*) override {}
    void OnUserSelected(MXPlatform_User* user) override;

    int32_t GetPhase() const { return m_iPhase; }

private:
    MXPlatformServiceUser* m_pUserService = nullptr;
    MXPlatformServiceInput* m_pInputService = nullptr;
    MXRefPtr<MXPlatform_Controller> m_pController;
    GHGameSession* m_pSession = nullptr;
    int32_t m_iPhase = PHASE_ASK;
    bool m_bRegistered = false;
};

// A logo video at start-up: it plays its video at the player's music volume and, when the video ends or
// Escape (or the pad's first button) is released, switches to its next state with a long fade.
class GHGameState_BumperVideo final : public GHGameState_Declared
{
    GH_DECLARE_GAME_STATE(GHGameState_BumperVideo)
    static constexpr float kNextFadeDelay = 10.0f;
    static constexpr float kNextFadeSpeed = -2.0f;

    // Out of line: the player's type is complete only there.
    GHGameState_BumperVideo();
    ~GHGameState_BumperVideo() override;

    // Without a player for the video it goes to its next state at once.
    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    bool HandleInput(MXInputState* input) override;

    MXVideoPlayerInterface* GetPlayer() const { return m_pPlayer.get(); }
    // As if the player had skipped it (an invitation takes the player elsewhere).
    void FinishAsSkipped() { GoToNext(); }

    std::string m_strVideo = "studiologo";
    MXProjectData_Core_GameState* m_pNextState = nullptr; // null: the state finishes itself

private:
    void GoToNext();

    MXRefPtr<MXVideoPlayerInterface> m_pPlayer;
    bool m_bLeaving = false;
};

// The single-player hero selection: the screen over the hub world (seen through a zoom camera while a world
// is active, its heroes standing still); it starts a new run in "game_mission", opens the perk screen for
// a re-roll or goes back to the main menu. Entered with no world (the main menu leaves none), it brings up
// its own hub world and shows the hero of the class on screen there.
class GHGameStateInterface_CharSelection final : public GHGameState_Declared
{
    GH_DECLARE_INTERFACE_STATE(GHGameStateInterface_CharSelection)
    static constexpr float kBackFadeDelay = 10.0f;
    static constexpr float kBackFadeSpeed = -2.0f;
    static constexpr float kRunFadeDelay = 4.0f;
    static constexpr float kRunFadeSpeed = -1.0f;

    ~GHGameStateInterface_CharSelection() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    void OnStatePopped(MXGameState* state) override;
    bool HandleInput(MXInputState* input) override;

    GHInterfaceCode_CharSelection* GetCode() const { return m_pCode; }
    MXInterface* GetMovie() const { return m_pMovie; }
    GHCamera_PlayerZoom* GetCamera() const { return m_pCamera.get(); }
    const GHProjectData_HeroClass* GetShownHeroClass() const { return m_pShownClass; }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    MXProjectData_Core_Raw_ActorWorld* m_pWorldDesc = nullptr; // the world brought up when none is active

private:
    void StartRun();
    void OpenPerks();
    void ShowFocusedHero();
    void ReleaseOwnWorld();

    bool m_bOwnsWorld = false;
    bool m_bRunStarted = false;
    const GHProjectData_HeroClass* m_pShownClass = nullptr; // whose look the hub's hero wears

    std::unique_ptr<GHCamera_PlayerZoom> m_pCamera;   // registered with the world's camera while it exists
    MXInterface* m_pMovie = nullptr;                  // owned by the interface system
    GHInterfaceCode_CharSelection* m_pCode = nullptr; // owned
    GHMenuInputGate m_InputGate;
    bool m_bLeaving = false;
};

// The perk screen of one hero over the state that opened it (the hero selection for a re-roll, the results
// while levels wait to be claimed): it puts a fresh perk screen in its own place while the local player's
// current class still has a level to claim, and finishes otherwise.
class GHGameStateInterface_ManagePerks final : public GHGameState_Declared
{
    GH_DECLARE_INTERFACE_STATE(GHGameStateInterface_ManagePerks)
    static constexpr const char* kDefinitionName = "interface_manageperks";

    ~GHGameStateInterface_ManagePerks() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    bool HandleInput(MXInputState* input) override;

    GHInterfaceCode_ManagePerks* GetCode() const { return m_pCode; }
    MXInterface* GetMovie() const { return m_pMovie; }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    // Not declared: set by the state that pushes it. The label is the perk to re-roll (empty for a level-up)
    // and the class name picks the hero whose perks are managed (empty: the player's current class).
    std::string m_strLabel;
    std::string m_strHeroClassName;

private:
    MXInterface* m_pMovie = nullptr;                // owned by the interface system
    GHInterfaceCode_ManagePerks* m_pCode = nullptr; // owned
    GHMenuInputGate m_InputGate;
    bool m_bLeaving = false;
};

// A story video with its subtitle lines shown in the subtitles movie at the video's own time; when the video
// ends, or Escape (or the pad's first button) is released, its next state takes its place with the long
// fade, or it finishes without one.
class GHGameStateInterface_SubtitledVideo final : public GHGameState_Declared
{
    GH_DECLARE_GAME_STATE(GHGameStateInterface_SubtitledVideo)
    static constexpr float kNextFadeDelay = 10.0f;
    static constexpr float kNextFadeSpeed = -2.0f;

    // Out of line: the player's type is complete only there.
    GHGameStateInterface_SubtitledVideo();
    ~GHGameStateInterface_SubtitledVideo() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    bool HandleInput(MXInputState* input) override;

    MXVideoPlayerInterface* GetPlayer() const { return m_pPlayer.get(); }
    MXInterface* GetMovie() const { return m_pMovie; }
    // As if the player had skipped it (an invitation takes the player elsewhere).
    void FinishAsSkipped() { Leave(); }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    MXProjectData_Core_GameState* m_pNextState = nullptr; // null: the state finishes itself
    std::string m_strVideoName;
    GHProjectData_VideoSubtitlesTopLevel* m_pSubtitles = nullptr;

private:
    void Leave();

    MXInterface* m_pMovie = nullptr;                       // owned by the interface system
    GHInterfaceCode_Subtitles* m_pSubtitlesCode = nullptr; // owned
    MXRefPtr<MXVideoPlayerInterface> m_pPlayer;
    bool m_bLeaving = false;
};

// The single-player menu: back to the main menu, or the map, which leads to the multiplayer menu in a
// network session and to the main menu otherwise. The next screen replaces it without a fade.
class GHGameStateInterface_Singleplayer final : public GHGameState_Declared
{
    GH_DECLARE_INTERFACE_STATE(GHGameStateInterface_Singleplayer)
    ~GHGameStateInterface_Singleplayer() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    bool HandleInput(MXInputState* input) override;

    GHInterfaceCode_SingleplayerMenu* GetCode() const { return m_pCode; }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;

private:
    MXInterface* m_pMovie = nullptr;                     // owned by the interface system
    GHInterfaceCode_SingleplayerMenu* m_pCode = nullptr; // owned
};

// The online menu: host a session, find and join one, or play local co-op. It goes on to the co-op lobby
// once a session is made or joined (or for local co-op), and back to the main menu on "back" or when the
// player gives up waiting for a joined host.
class GHGameStateInterface_Multiplayer final : public GHGameState_Declared
{
    GH_DECLARE_INTERFACE_STATE(GHGameStateInterface_Multiplayer)
    static constexpr float kSwitchFadeDelay = 3.0f;
    static constexpr float kSwitchFadeSpeed = -2.0f;
    ~GHGameStateInterface_Multiplayer() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    bool HandleInput(MXInputState* input) override;

    GHInterfaceCode_MultiplayerMenu* GetCode() const { return m_pCode; }
    MXInterface* GetMovie() const { return m_pMovie; }
    GHInterfaceCode_Messagebox* GetMessageBox() const { return m_pMessageBox.get(); }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    std::string m_strWaitForServer = "str_waiting_for_server";

private:
    void OpenMessageBox(const char* text);
    void SwitchTo(const char* name);

    MXInterface* m_pMovie = nullptr;                    // owned by the interface system
    GHInterfaceCode_MultiplayerMenu* m_pCode = nullptr; // owned
    std::unique_ptr<GHInterfaceCode_Messagebox> m_pMessageBox;
    GHMenuInputGate m_BoxGate; // the key that led to the box is no answer to it
    bool m_bWaitingForServerStart = false;
    bool m_bLeaving = false;
};

#undef GH_DECLARE_INTERFACE_STATE
#undef GH_DECLARE_GAME_STATE

// The menus over and after a mission.
#include "gamestates/GHGameStates_MissionMenus.h"
// The hub and its menus.
#include "gamestates/GHGameStates_Hub.h"
// The tutorial pages.
#include "gamestates/GHGameStates_Tutorial.h"
// The developer's actor inspector.
#include "gamestates/GHGameStates_DebugInspect.h"
// The co-op lobby and the way into it.
#include "gamestates/GHGameStates_Multiplayer.h"
