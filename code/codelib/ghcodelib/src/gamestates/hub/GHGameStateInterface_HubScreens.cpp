/*
 * Runs the hub's armory and crafting stations, the unlock galleries and the newspaper. Each state
 * creates a screen object and its movie on entry, passes input on, polls the screen in OnUpdate
 * for a wish to leave, and removes the movie on exit. The screen object outlives OnExit and is
 * deleted by the next OnEnter or the destructor. A missing screen counts as a wish to leave, so
 * the player is not held. Stations return through Finish, galleries fade to the main menu, and the
 * newspaper may go on to a named next state.
 */
#include "Audio/MXAudioInterface.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Foundation/MXError.h"
#include "Input/MXInputProcess.h"
#include "Interface/MXInterfaceProcess.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "audio/GHAudioManager.h"
#include "codelib/GHWorldAccess.h"
#include "gamestates/GHCameras.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_HubScreens.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

namespace
{
// Zero when the config or its camera part is absent, so the zoom camera is still registered, with
// a blend time of 0.
float GHStationBlendTime()
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config && config->m_pCamera ? config->m_pCamera->m_fZoomCameraBlendTime : 0.0f;
}

// A movie the screen attaches with Init rather than SetInterface: created here, removed here.
MXInterface* GHCreateAttachedMovie(const MXProjectData_Core_Raw_Interface* interfaceTemplate)
{
    // The file name is the template's name plus ".gfx": a template named "page" asks for
    // "page.gfx". No interface system or no template gives null, which callers must expect.
    MXInterfaceSystem* interfaces = MXInterfaceProcess::GetInstance();
    return interfaces && interfaceTemplate
               ? interfaces->CreateInterface((interfaceTemplate->m_strName + ".gfx").c_str(), 0, 1, nullptr,
                                             0)
               : nullptr;
}

void GHRemoveAttachedMovie(MXInterface* movie)
{
    if (MXInterfaceSystem* interfaces = MXInterfaceProcess::GetInstance(); interfaces && movie)
        interfaces->RemoveInterface(movie);
}
} // namespace

// ---- Armory and crafting ----

GHGameStateInterface_HubStation::~GHGameStateInterface_HubStation()
{
    delete m_pCode;
}

void GHGameStateInterface_HubStation::OnEnter()
{
    m_bLeaving = false;
    m_InputGate.Close();
    if (MXWorldComponent_Camera* cameras = GHGetWorldCameras(GHGetActiveWorld()))
    {
        m_pCamera = std::make_unique<GHCamera_PlayerZoom>();
        cameras->RegisterCamera(m_pCamera.get(), GHStationBlendTime());
    }
    GHInterfaceManager::EnsureInstance();
    // A second entry finds the screen of the last one still here, since OnExit removes the movie
    // but does not delete the screen.
    delete m_pCode;
    m_pCode = static_cast<GHInterfaceCode_MovieScreen*>(
        GHInterfaceManager::CreateInterfaceCode(ScreenName(), ScreenType()));
    if (!m_pCode)
        MXWarning("No interface definition '%s' - the station's screen cannot open", ScreenName());
    // The movie's "buttonPushed" reaches the screen.
    m_pMovie = GHCreateStateMovie(m_pInterfaceTemplate, m_pCode);
}

void GHGameStateInterface_HubStation::OnUpdate(float)
{
    // Keeps Finish to one call per entry. In the test below m_pCode must come first, because the
    // WantsToLeave overrides dereference the screen unchecked.
    if (m_bLeaving)
        return;
    // Without its screen the player could never leave: the station hands back to the hub.
    if (!m_pCode || WantsToLeave())
    {
        m_bLeaving = true;
        Finish();
    }
}

bool GHGameStateInterface_HubStation::HandleInput(MXInputState* input)
{
    GHHoldHeroesStill();
    // The Interact key that opened the station may still be down.
    if (!m_InputGate.Passes(input))
        return false;
    // The crafting screen reads the input itself before the movie does; other stations pass it to
    // the movie alone. The movie's answer is the one returned.
    if (IsCrafting() && m_pCode)
        m_pCode->HandleInput(input);
    return m_pMovie ? m_pMovie->HandleInput(input) : false;
}

void GHGameStateInterface_HubStation::OnExit()
{
    // Unregistering comes before the reset. With the order turned round, this test would fail and
    // the camera component would be left with a camera that is gone.
    if (m_pCamera)
        if (MXWorldComponent_Camera* cameras = GHGetWorldCameras(GHGetActiveWorld()))
            cameras->UnregisterCamera(m_pCamera.get(), GHStationBlendTime());
    m_pCamera.reset();
    GHRemoveStateMovie(m_pCode, m_pMovie);
    m_pMovie = nullptr;
    if (IsCrafting())
        if (MXInputProcess* input = MXInputProcess::GetInstance())
            input->ResetTranslators();
}

// The static cast relies on OnEnter having created the screen with this class's ScreenType.
GHInterfaceCode_ArmoryMenu* GHGameStateInterface_ArmoryMenu::GetCode() const
{
    return static_cast<GHInterfaceCode_ArmoryMenu*>(GetScreen());
}

const MXTypeInfo* GHGameStateInterface_ArmoryMenu::ScreenType() const
{
    return *GHInterfaceCode_ArmoryMenu::GetStaticType();
}

// Needs an existing screen, which OnUpdate checks before it asks.
bool GHGameStateInterface_ArmoryMenu::WantsToLeave() const
{
    return GetCode()->m_iAction == GHInterfaceCode_ArmoryMenu::ACTION_BACK;
}

GHInterfaceCode_CraftingMenu* GHGameStateInterface_CraftingMenu::GetCode() const
{
    return static_cast<GHInterfaceCode_CraftingMenu*>(GetScreen());
}

const MXTypeInfo* GHGameStateInterface_CraftingMenu::ScreenType() const
{
    return *GHInterfaceCode_CraftingMenu::GetStaticType();
}

bool GHGameStateInterface_CraftingMenu::WantsToLeave() const
{
    return GetCode()->m_iAction == GHInterfaceCode_CraftingMenu::ACTION_LEAVE;
}

// ---- Unlock galleries ----

GHGameStateInterface_UnlockGallery::~GHGameStateInterface_UnlockGallery()
{
    delete m_pCode;
}

void GHGameStateInterface_UnlockGallery::OnEnter()
{
    m_bLeaving = false;
    m_InputGate.Close();
    GHInterfaceManager::EnsureInstance();
    delete m_pCode;
    m_pCode = GHInterfaceManager::CreateInterfaceCodeOf<GHInterfaceCode_UnlocksMenu>("interface_unlocksmenu");
    m_pMovie = GHCreateAttachedMovie(m_pInterfaceTemplate);
    if (m_pCode && m_pMovie)
        m_pCode->Init(m_pMovie, IsStory());
    else
        MXWarning("The unlock gallery has no %s",
                  m_pCode ? "movie" : "interface definition 'interface_unlocksmenu'");
    if (GHRenderEffects* effects = GHRenderEffects::GetInstance())
    {
        effects->m_fFadeSpeed = 2.0f;
        effects->m_fFadeDelay = 0.0f;
    }
}

void GHGameStateInterface_UnlockGallery::OnUpdate(float)
{
    if (m_bLeaving)
        return;
    // Without its screen the gallery could never be left: it goes back at once.
    if (m_pCode && m_pCode->GetInterface() && m_pCode->m_iBackRequested != 1)
        return;
    // m_bLeaving is set just when the switch was accepted, so a failed one is tried again on the
    // next update.
    if (SwitchToDefinitionWithFade("interface_mainmenu", kBackFadeDelay, kBackFadeSpeed, nullptr))
        m_bLeaving = true;
}

// Returns true on every path, also while leaving or while the gate is closed, unlike the station,
// which returns the movie's answer.
bool GHGameStateInterface_UnlockGallery::HandleInput(MXInputState* input)
{
    if (m_bLeaving || !m_InputGate.Passes(input))
        return true;
    if (m_pCode)
        m_pCode->HandleInput(input);
    if (m_pMovie)
        m_pMovie->HandleInput(input);
    return true;
}

void GHGameStateInterface_UnlockGallery::OnExit()
{
    // The profile is written on the way out, and just when the screen reports cleared marks, so a
    // visit that changed none costs no save.
    if (m_pCode && m_pCode->NewMarksCleared())
        if (GHGameSession* session = GHGameSession::GetInstance())
            session->SaveProfile(false);
    // DeInit comes before the movie is removed, while the interface the screen was given in Init
    // still exists.
    if (m_pCode && m_pCode->GetInterface())
        m_pCode->DeInit();
    GHRemoveAttachedMovie(m_pMovie);
    m_pMovie = nullptr;
}

// ---- Newspaper ----

GHGameStateInterface_Newspaper::~GHGameStateInterface_Newspaper()
{
    delete m_pCode;
}

void GHGameStateInterface_Newspaper::OnEnter()
{
    m_bLeaving = false;
    GHInterfaceManager::EnsureInstance();
    delete m_pCode;
    m_pCode = GHInterfaceManager::CreateInterfaceCodeOf<GHInterfaceCode_Newspaper>("interface_newspaper");
    m_pMovie = GHCreateAttachedMovie(m_pInterfaceTemplate);
    if (m_pCode)
    {
        m_pCode->SetHasNextState(!m_strNextState.empty());
        if (m_pMovie)
            m_pCode->Init(m_pMovie);
    }
    if (m_pMusicCollection && !m_pMusicCollection->m_apCollection.empty())
    {
        MXProjectData_Core_Raw_AudioSoundEntry* music = GHDrawSoundEntry(m_pMusicCollection);
        // Asking again for the music already asked for would restart it.
        if (music && GHAudioManager::GetInstance().GetRequestedMusic().m_pSound != music)
            GHAudioManager::GetInstance().RequestMusic(music, 0);
    }
    // The "FX" group stays faded out until OnExit fades it back in, so leaving must run through
    // OnExit.
    if (MXAudioInterface* audio = MXAudioInterface::GetInstance())
        audio->VolumeGroupFadeOut("FX", kFxFadeTime, 0);
}

void GHGameStateInterface_Newspaper::OnUpdate(float)
{
    if (m_bLeaving)
        return;
    // Without its page nothing could ever be read: the state goes on as if it had been.
    if (m_pCode && m_pCode->GetInterface() && !m_pCode->IsFinished())
        return;
    // Set before any way out is taken, so the state leaves once. An empty next state and one
    // missing from the database both end in Finish, and the player gets back to where the
    // newspaper was opened.
    m_bLeaving = true;
    if (m_strNextState.empty())
    {
        Finish();
        return;
    }
    MXGameState* next = CloneStateDefinition(m_strNextState.c_str());
    if (!next)
    {
        MXWarning("failed to transition to new game state: '%s'; could not find core gamestate in database",
                  m_strNextState.c_str());
        Finish();
        return;
    }
    // A delay equal to the threshold counts as short: the next state then goes straight onto the
    // stack without a fade.
    if (m_fNextFadeDelay > kLongFadeThreshold)
        SwitchStateWithFade(next, m_fNextFadeDelay, kNextFadeSpeed, this);
    else
        GetManager()->AddStateToStack(next, false);
}

bool GHGameStateInterface_Newspaper::HandleInput(MXInputState* input)
{
    if (m_bLeaving)
        return false;
    if (m_pCode)
        m_pCode->HandleInput(input);
    if (m_pMovie)
        m_pMovie->HandleInput(input);
    return true;
}

void GHGameStateInterface_Newspaper::OnExit()
{
    if (m_pCode && m_pCode->GetInterface())
        m_pCode->DeInit();
    GHRemoveAttachedMovie(m_pMovie);
    m_pMovie = nullptr;
    if (MXAudioInterface* audio = MXAudioInterface::GetInstance())
        audio->VolumeGroupFadeIn("FX", 1.0f, 1.0f, 0);
}
