/*
 * Shared steps for game states: switching behind a fade, creating interface code, playing videos
 * and movies, and guarding menu input. A switch by name clones the definition, starts the fade and
 * stacks a GHGameStateGame_WaitForFade, whose update replaces the stack's top once the fade has
 * ended. The fade itself lives in GHRenderEffects, and its speed is the signal both sides share.
 * Movies and videos have paired start and release helpers.
 */
#include "gamestates/GHGameStateConventions.h"

#include "Foundation/MXError.h"
#include "Framework/MXFramework.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputState.h"
#include "Input/MXInputTranslator.h"
#include "Input/MXInputTypes.h"
#include "Interface/MXInterfaceProcess.h"
#include "JobSystem/MXJobSystem.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "Video/MXVideoProcess.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_Interface.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

#include <memory>

namespace
{
// Lets Exists answer without creating the manager as a side effect.
bool s_bGHInterfaceManagerMade = false;
} // namespace

MXGameState* CloneStateDefinition(const char* name)
{
    const MXProjectData_Core_GameState* definition = MXProjectData_Core_GameState::FindByName(name);
    return definition ? MXCloneGameState(*definition) : nullptr;
}

MXGameStateManager* GHGetGameStateManager()
{
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    return gameLogic ? gameLogic->GetGameStateManager() : nullptr;
}

void SwitchStateWithFade(MXGameState* next, float fadeDelay, float fadeSpeed, MXGameState* popUntil)
{
    MXGameStateManager* states = GHGetGameStateManager();
    // Held for the moment: a next state nobody takes would otherwise never be freed.
    const MXRefPtr<MXGameState> keep(next);
    // Returning here drops the reference in keep, so a next state that nobody else holds is
    // destroyed and the caller must not use it afterwards.
    if (!states)
    {
        MXWarning("Tried to switch game states, but no game-state manager exists");
        return;
    }
    // The fade is set up before the waiting state is stacked, because that state takes a speed of
    // 0 to mean the fade is over.
    if (GHRenderEffects* effects = GHRenderEffects::GetInstance())
    {
        effects->m_fFadeDelay = fadeDelay;
        effects->m_fFadeSpeed = fadeSpeed;
    }
    states->AddStateToStack(new GHGameStateGame_WaitForFade(next, popUntil), true);
}

bool SwitchToDefinitionWithFade(const char* name, float fadeDelay, float fadeSpeed, MXGameState* popUntil)
{
    // The clone is made before anything changes, so an unknown name leaves both the fade and the
    // state stack as they were.
    MXGameState* next = CloneStateDefinition(name);
    if (!next)
    {
        MXWarning("No gamestate def '%s' to switch to - staying in the current state", name);
        return false;
    }
    SwitchStateWithFade(next, fadeDelay, fadeSpeed, popUntil);
    return true;
}

GHInterfaceManager& GHInterfaceManager::EnsureInstance()
{
    static GHInterfaceManager* s_pInstance = new GHInterfaceManager();
    s_bGHInterfaceManagerMade = true;
    return *s_pInstance;
}

bool GHInterfaceManager::Exists()
{
    return s_bGHInterfaceManagerMade;
}

GHInterfaceCode* GHInterfaceManager::CreateInterfaceCode(const char* name)
{
    EnsureInstance();
    MXReflectedDataType* type = nullptr;
    // The clone's code class derives from the interface code first: the object and its code part share
    // the address.
    return static_cast<GHInterfaceCode*>(GHProjectData_Interface::CloneInterfaceCode(name, &type));
}

// Returns the code only if it is of the requested type, so the caller can cast the result.
GHInterfaceCode* GHInterfaceManager::CreateInterfaceCode(const char* name, const MXTypeInfo* type)
{
    GHInterfaceCode* code = CreateInterfaceCode(name);
    if (code && code->IsA(type))
        return code;
    // A clone of the wrong type has no other holder and is freed here. An unknown name arrives as
    // null, which delete accepts.
    delete code;
    return nullptr;
}

void GHGameStateGame_WaitForFade::OnUpdate(float)
{
    GHRenderEffects* effects = GHRenderEffects::GetInstance();
    // Without render effects there is no fade to wait for, and the switch goes ahead on the first
    // update.
    if (effects && effects->m_fFadeSpeed != 0.0f)
        return;
    // The pop ends this state: what it hands on is read first.
    const MXRefPtr<MXGameState> keep(this);
    const MXRefPtr<MXGameState> next = m_pNext;
    m_pNext.reset();
    MXGameStateManager* states = GetManager();
    // The old states leave before the next one enters. A null next state is allowed and merely
    // uncovers what lies below.
    states->PopUntil(m_pPopUntil);
    if (next)
        states->AddStateToStack(next.get(), false);
}

GHPlayerConfigSettings* GHGetSessionSettings()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetConfigSettings() : nullptr;
}

void GHStateFadeIn()
{
    if (GHRenderEffects* effects = GHRenderEffects::GetInstance())
    {
        effects->m_fFadeSpeed = 2.0f;
        effects->m_fFadeDelay = 0.0f;
    }
}

MXRefPtr<MXVideoPlayerInterface> GHStartStateVideo(const std::string& name, float volume)
{
    // Runs before the player is created, so the screen fades in even when the video cannot be
    // played.
    GHStateFadeIn();
    MXVideoInterface* video = MXVideoInterface::GetInstance();
    MXRefPtr<MXVideoPlayerInterface> player = video ? video->CreatePlayer(name.c_str(), 1, true) : nullptr;
    if (player)
    {
        player->SetVolume(volume);
        player->Start();
    }
    return player;
}

float GHStateVideoMusicVolume()
{
    GHPlayerConfigSettings* settings = GHGetSessionSettings();
    // Both settings are percentages and multiply: global 50 and music 80 give 0.5 * 0.8 = 0.4.
    // Without settings the video plays at full volume.
    return settings ? static_cast<float>(settings->GetGlobalVolume()) / 100.0f *
                          (static_cast<float>(settings->GetMusicVolume()) / 100.0f)
                    : 1.0f;
}

bool GHVideoSkipReleased(MXInputState* input)
{
    MXInputProcess* inputs = MXInputProcess::GetInstance();
    if (!input || !inputs)
        return false;
    const MXPlatform_Controller* controller = inputs->UpdateActiveController();
    // Acts on release, so holding the key or button down does not skip yet.
    return input->GetKeyState(controller, INPUTKEY_ESCAPE) == INPUTSTATE_RELEASED ||
           input->GetButtonState(controller, BUTTON_A) == INPUTSTATE_RELEASED;
}

void GHReleaseStateVideo(MXRefPtr<MXVideoPlayerInterface>& player)
{
    if (!player)
        return;
    // The decoder's jobs may still be reading the player.
    if (MXFramework* framework = MXFramework::GetInstance())
        if (MXJobSystem* jobs = framework->GetJobSystem())
            jobs->WaitForGroups(1u, nullptr, true);
    // Stop and release come after the wait; the caller's reference is cleared too, so calling this
    // again does nothing.
    player->Stop();
    player = nullptr;
}

MXInterface* GHCreateStateMovie(const MXProjectData_Core_Raw_Interface* interfaceTemplate,
                                GHInterfaceCode_MovieScreen* code)
{
    MXInterfaceSystem* interfaces = MXInterfaceProcess::GetInstance();
    // The movie's file name is the template's name plus the extension: "Intro" asks for
    // "Intro.gfx". A missing system or template yields null.
    MXInterface* movie =
        interfaces && interfaceTemplate
            ? interfaces->CreateInterface((interfaceTemplate->m_strName + ".gfx").c_str(), 0, 1, nullptr, 0)
            : nullptr;
    // The code is told even when creation failed, so it holds null rather than an earlier movie.
    if (code)
        code->SetInterface(movie);
    return movie;
}

void GHRemoveStateMovie(GHInterfaceCode_MovieScreen* code, MXInterface* movie)
{
    // With a code object the movie is detached through it, and the movie argument is not used.
    // Only a movie without code is removed directly.
    if (code)
        code->SetInterface(nullptr);
    else if (MXInterfaceSystem* interfaces = MXInterfaceProcess::GetInstance(); interfaces && movie)
        interfaces->RemoveInterface(movie);
}

// Keeps a menu from reacting to a press that began before it opened. The gate starts to pass once
// all keys and buttons are up together, then stays open without looking at the input again.
bool GHMenuInputGate::Passes(MXInputState* input)
{
    if (m_bOpen || !input)
        return m_bOpen;
    MXInputProcess* process = MXInputProcess::GetInstance();
    MXPlatform_Controller* pad = process ? process->UpdateActiveController() : nullptr;
    // Up, not merely released this frame: a release is an event the menu would take too.
    const bool keysUp = input->GetKeyStateAnyController(INPUTKEY_ANY) == INPUTSTATE_UP;
    // With no active controller, the keyboard alone decides.
    const bool buttonsUp = !pad || input->GetButtonState(pad, BUTTON_ANY) == INPUTSTATE_UP;
    m_bOpen = keysUp && buttonsUp;
    return m_bOpen;
}

void GHHoldHeroesStill()
{
    // Held commands are cleared in both translators first, so none is left over when the world
    // handles the neutral input below.
    for (MXInputTranslator* translator : {g_pKeyboardTranslator, g_pGamepadTranslator})
        if (translator)
            translator->ResetCommandStates();
    MXInputProcess* process = MXInputProcess::GetInstance();
    MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance();
    MXWorld* world = logic ? logic->GetWorld() : nullptr;
    if (process && world)
        world->HandleInput(process->GetNeutralInputState());
}
