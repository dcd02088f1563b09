// The game's states as game-state definitions store them: each class's declared members are its settings,
// edited with the definition and reaching a running state only through a clone of the definition's
// prototype. Six menu states can also be created "By Interface" from an interface movie resource, which
// they then hold as their template. What the states do on entry and each frame belongs to the game-state
// subsystem; until it is built a pushed state of these classes does nothing and never finishes on its own.
// Main thread only.
#pragma once

#include "codelib/GHReflection.h"
#include "gamestates/MXGameState.h"

#include <string>

class MXProjectData_Core_GameState;
class MXProjectData_Core_Raw_ActorWorld;
class MXProjectData_Core_Raw_AudioSoundEntry;
class MXProjectData_Core_Raw_AudioSoundEntryCollection;
class MXProjectData_Core_Raw_Interface;
class MXReflectedObjCtorContext;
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

class GHGameState_LoadingScreen final : public GHGameState_Declared
{
    GH_DECLARE_GAME_STATE(GHGameState_LoadingScreen)
};

class GHGameStateGame_WaitForFade final : public GHGameState_Declared
{
    GH_DECLARE_GAME_STATE(GHGameStateGame_WaitForFade)
};

class GHGameStateInterface_BossIntro final : public GHGameState_Declared
{
    GH_DECLARE_GAME_STATE(GHGameStateInterface_BossIntro)
    // Not declared: the session sets them on the clone it pushes.
    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    float m_fDuration = 3.0f;
};

class GHGameStateInterface_MainMenu final : public GHGameState_Declared
{
    GH_DECLARE_INTERFACE_STATE(GHGameStateInterface_MainMenu)
    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    MXProjectData_Core_Raw_AudioSoundEntryCollection* m_pMusicCollection = nullptr;
    // Not declared: the text key of an error to show once the menu starts (a lost or refused session).
    std::string m_strPendingErrorText;
};

class GHGameState_BumperVideo final : public GHGameState_Declared
{
    GH_DECLARE_GAME_STATE(GHGameState_BumperVideo)
    std::string m_strVideo = "studiologo";
    MXProjectData_Core_GameState* m_pNextState = nullptr; // null: the state finishes itself
};

class GHGameStateInterface_CharSelection final : public GHGameState_Declared
{
    GH_DECLARE_INTERFACE_STATE(GHGameStateInterface_CharSelection)
    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
};

class GHGameStateInterface_FinishGame final : public GHGameState_Declared
{
    GH_DECLARE_GAME_STATE(GHGameStateInterface_FinishGame)
    bool m_bBackToMainMenu = true;
    MXProjectData_Core_GameState* m_pPerkState = nullptr;
    MXProjectData_Core_GameState* m_pOutroVideoState = nullptr;
    MXProjectData_Core_GameState* m_pNewspaperState = nullptr;
};

class GHGameStateInterface_HQ final : public GHGameState_Declared
{
    GH_DECLARE_INTERFACE_STATE(GHGameStateInterface_HQ)
    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr; // stored; the hub opens no movie
    MXProjectData_Core_Raw_ActorWorld* m_pWorldDesc = nullptr;
    MXProjectData_Core_Raw_AudioSoundEntry* m_pMusicTrack = nullptr;
};

class GHGameStateInterface_LostMissionMenu final : public GHGameState_Declared
{
    GH_DECLARE_INTERFACE_STATE(GHGameStateInterface_LostMissionMenu)
    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    MXProjectData_Core_GameState* m_pPerkState = nullptr;
    MXProjectData_Core_GameState* m_pNewspaperState = nullptr;
};

class GHGameStateInterface_SubtitledVideo final : public GHGameState_Declared
{
    GH_DECLARE_GAME_STATE(GHGameStateInterface_SubtitledVideo)
    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    MXProjectData_Core_GameState* m_pNextState = nullptr;
    std::string m_strVideoName;
    GHProjectData_VideoSubtitlesTopLevel* m_pSubtitles = nullptr;
};

class GHGameStateInterface_SuccessfulMissionMenu final : public GHGameState_Declared
{
    GH_DECLARE_INTERFACE_STATE(GHGameStateInterface_SuccessfulMissionMenu)
    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    MXProjectData_Core_GameState* m_pPerkState = nullptr;
};

class GHGameStateInterface_Multiplayer final : public GHGameState_Declared
{
    GH_DECLARE_INTERFACE_STATE(GHGameStateInterface_Multiplayer)
    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr;
    std::string m_strWaitForServer = "str_waiting_for_server";
};

#undef GH_DECLARE_INTERFACE_STATE
#undef GH_DECLARE_GAME_STATE
