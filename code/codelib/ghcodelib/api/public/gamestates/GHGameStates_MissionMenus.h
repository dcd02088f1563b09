// The menus over a running mission and after it: pause, options (also opened from the main menu) and the
// results of a won or lost mission. Each opens its screen's movie, hands it input and acts on the choice
// its screen records. Main thread only.
#pragma once

#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"

#include <string>

class MXProjectData_Core_Raw_AudioSoundEntry;
class GHInterfaceCode_FinishGame;
class GHInterfaceCode_LostMissionMenu;
class GHInterfaceCode_Messagebox;
class GHInterfaceCode_OptionsMenu;
class GHInterfaceCode_PauseMenu;
class GHInterfaceCode_SuccessfulMissionMenu;

// Over the mission or the hub: gives the menu to the pausing player's controller, freezes the world
// offline, lowers the gameplay sounds and shows the pause movie that the session keeps between pauses.
class GHGameStateInterface_PauseMenu final : public GHGameState_Declared
{
    MX_DECLARE_TYPE(GHGameStateInterface_PauseMenu)
    MX_DECLARE_REFLECTED_TYPE(GHGameStateInterface_PauseMenu)
    GHGameStateInterface_PauseMenu() = default;
    explicit GHGameStateInterface_PauseMenu(const MXReflectedObjCtorContext& context)
        : m_pInterfaceTemplate(GHGetContextInterface(context))
    {
    }
    ~GHGameStateInterface_PauseMenu() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    void OnStatePopped(MXGameState* poppedState) override;
    bool HandleInput(MXInputState* input) override;

    // Offline or hosting, outside the hub and a tutorial level.
    bool ShowsAbortMission() const;
    GHInterfaceCode_PauseMenu* GetCode() const { return m_pCode; }
    MXInterface* GetMovie() const { return m_pMovie; }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    MXProjectData_Core_Raw_AudioSoundEntryCollection* m_pMusicCollection = nullptr;

private:
    MXInterface* m_pMovie = nullptr;              // the session's cached movie
    GHInterfaceCode_PauseMenu* m_pCode = nullptr; // owned
    bool m_bResumed = false;
    bool m_bLeaving = false;
    GHMenuInputGate m_InputGate;
    MXProjectData_Core_Raw_AudioSoundEntry* m_pMusicBeforePause = nullptr; // not owned
};

// The options movie: volumes, bindings, display and quality settings, gameplay switches. Back returns to
// the state below, or, with a return name, switches to that definition with a fade.
class GHGameStateInterface_OptionsMenu final : public GHGameState_Declared
{
    MX_DECLARE_TYPE(GHGameStateInterface_OptionsMenu)
    MX_DECLARE_REFLECTED_TYPE(GHGameStateInterface_OptionsMenu)
    static constexpr const char* kCallbacks[14] = {
        "buttonPushed",   "volumechanged", "keyboardmapping", "gamepadmapping", "controllermapping",
        "resolution",     "shadowquality", "alquality",       "dlquality",      "afquality",
        "texturequality", "aaquality",     "ssaoquality",     "dofquality"};

    GHGameStateInterface_OptionsMenu() = default;
    explicit GHGameStateInterface_OptionsMenu(const MXReflectedObjCtorContext& context)
        : m_pInterfaceTemplate(GHGetContextInterface(context))
    {
    }
    ~GHGameStateInterface_OptionsMenu() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    bool HandleInput(MXInputState* input) override;

    GHInterfaceCode_OptionsMenu* GetCode() const { return m_pCode; }
    MXInterface* GetMovie() const { return m_pMovie; }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    // Not declared: set by the opener on the clone; empty returns to the state below.
    std::string m_strReturnState;

private:
    MXInterface* m_pMovie = nullptr;                // owned by the interface system
    GHInterfaceCode_OptionsMenu* m_pCode = nullptr; // owned
    GHMenuInputGate m_InputGate;
    // A capture takes the next key released: not the release of the key that started it.
    GHMenuInputGate m_CaptureGate;
    bool m_bCapturing = false;
};

// After a won mission: the heroes cannot be hurt any more, the results movie opens after a short delay,
// and once the player confirms the run goes on in the hub when the game has one, else with the next
// mission (or ends in a game-end screen). In a network session only the host chooses; a client waits for
// the host's state.
class GHGameStateInterface_SuccessfulMissionMenu final : public GHGameState_Declared
{
    MX_DECLARE_TYPE(GHGameStateInterface_SuccessfulMissionMenu)
    MX_DECLARE_REFLECTED_TYPE(GHGameStateInterface_SuccessfulMissionMenu)
    static constexpr float kOpenDelay = 0.5f;
    static constexpr int32_t kPerkStateShown = 2;

    GHGameStateInterface_SuccessfulMissionMenu() = default;
    explicit GHGameStateInterface_SuccessfulMissionMenu(const MXReflectedObjCtorContext& context)
        : m_pInterfaceTemplate(GHGetContextInterface(context))
    {
    }
    ~GHGameStateInterface_SuccessfulMissionMenu() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    void OnStatePopped(MXGameState* poppedState) override;
    bool HandleInput(MXInputState* input) override;

    GHInterfaceCode_SuccessfulMissionMenu* GetCode() const { return m_pCode; }
    // The definition chosen once the player confirmed; empty before, or while a client waits.
    const std::string& GetNextState() const { return m_strNextState; }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    MXProjectData_Core_GameState* m_pPerkState = nullptr;

private:
    void Continue();

    MXInterface* m_pMovie = nullptr; // owned by the interface system
    float m_fOpenDelay = kOpenDelay;
    GHInterfaceCode_SuccessfulMissionMenu* m_pCode = nullptr; // owned
    GHInterfaceCode_Messagebox* m_pMessageBox = nullptr;      // owned
    std::string m_strNextState;
    GHMenuInputGate m_InputGate;
};

// After a lost mission: the defeat movie, then the perk and newspaper steps when they apply, then back to
// the main menu (or the co-op character selection); a client waits for the host.
class GHGameStateInterface_LostMissionMenu final : public GHGameState_Declared
{
    MX_DECLARE_TYPE(GHGameStateInterface_LostMissionMenu)
    MX_DECLARE_REFLECTED_TYPE(GHGameStateInterface_LostMissionMenu)
    static constexpr float kOpenDelay = 0.5f;
    enum ePhase : int32_t
    {
        PHASE_OPENING = 0,
        PHASE_READING = 1,
        PHASE_PERKS = 2,
        PHASE_PERKS_SHOWN = 3,
        PHASE_NEWSPAPER = 4,
        PHASE_NEWSPAPER_SHOWN = 5,
        PHASE_CHOOSING = 6,
        PHASE_DONE = 7,
    };

    GHGameStateInterface_LostMissionMenu() = default;
    explicit GHGameStateInterface_LostMissionMenu(const MXReflectedObjCtorContext& context)
        : m_pInterfaceTemplate(GHGetContextInterface(context))
    {
    }
    ~GHGameStateInterface_LostMissionMenu() override;

    void OnEnter() override;
    void OnExit() override;
    void OnUpdate(float dt) override;
    void OnStatePopped(MXGameState* poppedState) override;
    bool HandleInput(MXInputState* input) override;

    GHInterfaceCode_LostMissionMenu* GetCode() const { return m_pCode; }
    int32_t GetPhase() const { return m_iPhase; }

    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    MXProjectData_Core_GameState* m_pPerkState = nullptr;
    MXProjectData_Core_GameState* m_pNewspaperState = nullptr;

private:
    MXInterface* m_pMovie = nullptr; // owned by the interface system
    float m_fOpenDelay = kOpenDelay;
    GHInterfaceCode_LostMissionMenu* m_pCode = nullptr;  // owned
    GHInterfaceCode_Messagebox* m_pMessageBox = nullptr; // owned
    int32_t m_iPhase = PHASE_OPENING;
    GHMenuInputGate m_InputGate;
};

// After the last mission: the perk state while points remain, the outro video and the newspaper, each when
// it is set; then back to the menus (or on to another mission). It shows no movie of its own.
class GHGameStateInterface_FinishGame final : public GHGameState_Declared
{
    MX_DECLARE_TYPE(GHGameStateInterface_FinishGame)
    MX_DECLARE_REFLECTED_TYPE(GHGameStateInterface_FinishGame)
    enum ePhase : int32_t
    {
        PHASE_PERKS = 0,
        PHASE_PERKS_SHOWN = 1,
        PHASE_OUTRO = 2,
        PHASE_OUTRO_SHOWN = 3,
        PHASE_NEWSPAPER = 4,
        PHASE_NEWSPAPER_SHOWN = 5,
        PHASE_RETURN = 6,
        PHASE_DONE = 7,
    };

    void OnExit() override;
    void OnUpdate(float dt) override;
    void OnStatePopped(MXGameState* poppedState) override;
    bool HandleInput(MXInputState* input) override;

    ~GHGameStateInterface_FinishGame() override;
    int32_t GetPhase() const { return m_iPhase; }
    GHInterfaceCode_FinishGame* GetCode() const { return m_pCode; }
    MXInterface* GetMovie() const { return m_pMovie; }

    bool m_bBackToMainMenu = true;
    MXProjectData_Core_GameState* m_pPerkState = nullptr;
    MXProjectData_Core_GameState* m_pOutroVideoState = nullptr;
    MXProjectData_Core_GameState* m_pNewspaperState = nullptr;

private:
    // The end-of-game screen, shown once the steps before the return are done; true while it waits for
    // the player's "back".
    bool ShowScreenUntilBack();
    void RemoveScreen();

    int32_t m_iPhase = PHASE_PERKS;
    GHInterfaceCode_FinishGame* m_pCode = nullptr; // owned
    MXInterface* m_pMovie = nullptr;               // owned by the interface system
    bool m_bScreenTried = false;
    GHMenuInputGate m_InputGate;
};
