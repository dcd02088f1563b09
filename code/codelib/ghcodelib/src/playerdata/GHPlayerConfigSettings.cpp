/*
 * Keeps a profile's display, quality, volume and input-binding settings and carries them to the
 * renderer, the audio and the input system. Display repair checks the stored full-screen mode
 * against the renderer's list, falls back to the desktop's mode or to a window, and saves the
 * profile when something changed. For bindings, the settings own template configurations plus one
 * current copy each for keyboard and gamepad, and two global translators are built from the
 * current copies. A change of bindings therefore runs in a fixed order: copy the new
 * configuration, rebuild the translators, then destroy the old copy.
 */
#include "Audio/MXAudioInterface.h"
#include "Foundation/MXError.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputTranslator.h"
#include "MessageSystem/MXMessageInterface.h"
#include "ProjectData/MXProjectData_Core_Raw_InputTranslator.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "Rendering/MXRenderInterfaceProvider.h"
#include "Rendering/MXRendererInterface.h"
#include "codelib/GHInputCommand.h"
#include "codelib/GHReflection.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSession.h"

#include <chrono>
#include <thread>
#include <vector>

// Ties each render configuration set to the member that stores its chosen order, so the
// constructor and ResetDisplaySettings handle all qualities in one loop through the member
// pointer. The names are lookup keys for FindByName and must match the data.
const GHPlayerConfigSettings::tQualitySetting GHPlayerConfigSettings::kQualitySettings[7] = {
    {"ShadowQuality", &GHPlayerConfigSettings::m_ulShadowQuality},
    {"FXAA", &GHPlayerConfigSettings::m_ulAAQuality},
    {"SSAO", &GHPlayerConfigSettings::m_ulSSAOQuality},
    {"DepthOfField", &GHPlayerConfigSettings::m_ulDOFQuality},
    {"ALQuality", &GHPlayerConfigSettings::m_ulALQuality},
    {"DLQuality", &GHPlayerConfigSettings::m_ulDLQuality},
    {"TextureQuality", &GHPlayerConfigSettings::m_ulTextureQuality},
};

// Shared by all settings objects and built from the current configurations of one of them. Either
// is null when there was no input process or no configuration to build from, so readers must
// check.
MXInputTranslator* g_pKeyboardTranslator = nullptr;
MXInputTranslator* g_pGamepadTranslator = nullptr;

namespace
{
constexpr uint32_t kGHSettingsDefaultWidth = 1280;
// The device kind for which ApplyActiveControllerConfig installs bindings; other kinds are only
// recorded.
constexpr uint32_t kGHSettingsGamepadKind = 2;
constexpr const char* kGHInputConfigTypeName = "MXProjectData_Core_Raw_InputTranslator";
constexpr uint32_t kGHSettingsDefaultHeight = 720;
constexpr uint32_t kGHSettingsDefaultRefresh = 60;
// Window styles 0 and 3 are the ones whose display mode gets checked, so falling back to this
// style also ends the check on later runs.
constexpr uint32_t kGHSettingsWindowed = 1;

// The order of the set's default config (all bits set without one); that config becomes the active one
// when the set has none yet.
uint32_t GHSetDefaultOrder(MXProjectData_Core_RenderConfigSet& set)
{
    MXProjectData_Core_RenderConfig* config = set.FindDefaultConfig();
    if (!config)
        return 0xFFFFFFFFu;
    // An active config that is already chosen stays, so constructing another settings object does
    // not change the running quality.
    if (!set.m_pActiveConfig)
        set.m_pActiveConfig = config;
    return config->m_ulOrder;
}
// A copy carries its resource's name but is the settings' own: out of the registry, a name lookup never
// finds it in place of the data's resource (a copy registered in a slot before the resource's would hide
// it, and a reset would copy the edited bindings back).
void GHWithdrawInputConfig(MXProjectData_Core_Raw_InputTranslator* copy)
{
    // Null is accepted because PostLoad hands over every configuration field, and a field stays
    // null when its resource was absent.
    if (copy)
        MXReflectionInterface::GetInstance()->UnregisterXRefObject(
            copy, MXProjectData_Core_Raw_InputTranslator::GetReflectedDataType());
}

// The settings' own deep copy of a configuration; null for none.
MXProjectData_Core_Raw_InputTranslator*
GHCopyInputConfig(const MXProjectData_Core_Raw_InputTranslator* config)
{
    if (!config)
        return nullptr;
    auto* copy =
        static_cast<MXProjectData_Core_Raw_InputTranslator*>(MXReflectionInterface::GetInstance()->Clone(
            config, MXProjectData_Core_Raw_InputTranslator::GetReflectedDataType()));
    // Done before the copy is handed out, so the next lookup of the same name, such as the one in
    // ResetGamepadConfig, still reaches the resource.
    GHWithdrawInputConfig(copy);
    return copy;
}

// A copy of the named input-translator resource; null (warned) when the data has none.
MXProjectData_Core_Raw_InputTranslator* GHCopyInputConfigResource(const char* name)
{
    const MXProjectData_Core_Raw_InputTranslator* resource =
        MXProjectData_Core_Raw_InputTranslator::FindByName(name);
    if (!resource)
    {
        MXWarning("The input configuration '%s' does not exist: its bindings stay empty", name);
        return nullptr;
    }
    return GHCopyInputConfig(resource);
}

// Gives `slot` a copy of `config` and returns what it held, for the caller to release once the
// translators no longer read it.
MXProjectData_Core_Raw_InputTranslator*
GHReplaceInputConfig(MXProjectData_Core_Raw_InputTranslator*& slot,
                     const MXProjectData_Core_Raw_InputTranslator* config)
{
    MXProjectData_Core_Raw_InputTranslator* previous = slot;
    // The copy is made while the old object still exists, so config may be the very object the
    // slot holds.
    slot = GHCopyInputConfig(config);
    return previous;
}

MXInputTranslator* GHBuildInputTranslator(MXProjectData_Core_Raw_InputTranslator* config)
{
    MXInputProcess* input = MXInputProcess::GetInstance();
    if (!input || !config)
        return nullptr;
    return input->CreateInputTranslator(config, &MXEnumConverter<eGHInputCommand>::Get());
}
} // namespace

GHPlayerConfigSettings::GHPlayerConfigSettings()
{
    m_pInputConfigKeyboard_V2 = GHCopyInputConfigResource("default");
    m_pInputConfigFreeGamepad_V2 = GHCopyInputConfigResource("gamepadfree");
    m_pInputConfigGamepad_1_V2 = GHCopyInputConfigResource("gamepad1");
    m_pInputConfigGamepad_2_V2 = GHCopyInputConfigResource("gamepad2");
    m_pInputConfigGamepad_3_V2 = GHCopyInputConfigResource("gamepad3");
    // The current configurations are separate copies, not aliases of the templates: each can be
    // edited, replaced and destroyed without touching the template it came from. A null template
    // gives a null current configuration.
    m_pInputConfigCurrent_V2 = GHCopyInputConfig(m_pInputConfigGamepad_1_V2);
    m_pInputConfigKeyboardCurrent_V2 = GHCopyInputConfig(m_pInputConfigKeyboard_V2);
    // The translators stay with the settings the profile holds (PostLoad): a settings object made only
    // to compare or copy must not take them over and end them when it goes.
    for (const tQualitySetting& quality : kQualitySettings)
        if (auto* set = MXProjectData_Core_RenderConfigSet::FindByName(quality.m_szSetName))
            this->*quality.m_pMember = GHSetDefaultOrder(*set);
}

// Stores the percentage and passes it to the audio group as a factor: 75 is stored as 75 and sent
// as 0.75. The cast to float comes before the division, since an integer division would turn
// everything below 100 into 0.
void GHApplyVolume(uint32_t& member, const char* group, uint32_t percent)
{
    member = percent;
    // Tools and tests run without audio: the stored value is all there is then.
    if (MXAudioInterface* audio = MXAudioInterface::GetInstance())
        audio->SetVolumeGroupUserSettingVolumeMultiplierByName(group, static_cast<float>(percent) / 100.0f);
}

// Gathers the desktop size and display modes for FixResolution, which makes the decision without
// touching the renderer, and saves the profile only when that reports a change. The call blocks
// until the save is done.
void GHPlayerConfigSettings::CheckAndFixResolution()
{
    if (m_ulWindowStyle != 0 && m_ulWindowStyle != 3)
        return;
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    // Without a renderer the size stays 0 by 0 and the mode list empty, so FixResolution finds no
    // match and chooses the window.
    uint32_t desktopWidth = 0;
    uint32_t desktopHeight = 0;
    std::vector<MXDisplayMode> modes;
    if (renderer)
    {
        renderer->GetDesktopSize(desktopWidth, desktopHeight);
        renderer->EnumerateDisplayModes(modes);
    }
    if (!FixResolution(desktopWidth, desktopHeight, modes))
        return;

    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
    {
        MXWarning("No game session: the repaired display mode is not saved");
        return;
    }
    session->SaveProfile(false);
    while (!session->IsSavingDone())
    {
        // Messages are still processed during the wait, so the blocked thread goes on serving them
        // while the save runs.
        if (MXMessageInterface* messages = MXMessageInterface::GetInterface())
            messages->ProcessIncomingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Returns true only when it changed a setting, which tells the caller there is something to save.
// Window styles other than 0 and 3 do not depend on a listed mode and pass unchanged.
bool GHPlayerConfigSettings::FixResolution(uint32_t desktopWidth, uint32_t desktopHeight,
                                           const std::vector<MXDisplayMode>& modes)
{
    if (m_ulWindowStyle != 0 && m_ulWindowStyle != 3)
        return false;
    const MXDisplayMode* best = nullptr;
    bool valid = false;
    for (const MXDisplayMode& mode : modes)
    {
        // Keeps the desktop-sized mode with the highest refresh numerator: with 60/1 and 144/1
        // listed, 144/1 wins in either order. The first of equal entries stays, and a numerator of
        // 0 is never taken.
        if (mode.m_ulWidth == desktopWidth && mode.m_ulHeight == desktopHeight &&
            mode.m_ulRefreshNumerator > (best ? best->m_ulRefreshNumerator : 0))
            best = &mode;
        // Size and both parts of the refresh fraction must match one entry exactly; a stored 60/1
        // does not match a listed 60000/1000.
        if (mode.m_ulWidth == m_ulResolution_Width && mode.m_ulHeight == m_ulResolution_Height &&
            mode.m_ulRefreshNumerator == m_ulResolution_RefreshRate &&
            mode.m_ulRefreshDenominator == m_ulResolution_RefreshRate_Denominator)
            valid = true;
    }
    if (valid)
        return false;
    if (best)
    {
        // Logged before the assignments below, which overwrite the rejected size it reports.
        MXWarning("The resolution %u %u was not valid, resetting to %u %u ", m_ulResolution_Width,
                  m_ulResolution_Height, desktopWidth, desktopHeight);
        // All four values come from one listed mode, so the result passes the same check next
        // time. The window style is kept.
        m_ulResolution_Width = best->m_ulWidth;
        m_ulResolution_Height = best->m_ulHeight;
        m_ulResolution_RefreshRate = best->m_ulRefreshNumerator;
        m_ulResolution_RefreshRate_Denominator = best->m_ulRefreshDenominator;
    }
    else
    {
        MXWarning("The resolution %u %u was not valid, going back to window mode ", m_ulResolution_Width,
                  m_ulResolution_Height);
        // Only the style changes here; the stored size and refresh rate remain.
        m_ulWindowStyle = kGHSettingsWindowed;
    }
    return true;
}

void GHPlayerConfigSettings::ResetDisplaySettings()
{
    m_ulResolution_Width = kGHSettingsDefaultWidth;
    m_ulResolution_Height = kGHSettingsDefaultHeight;
    m_ulResolution_RefreshRate = kGHSettingsDefaultRefresh;
    // The refresh rate is a fraction, here 60/1, so both parts have to be reset together.
    m_ulResolution_RefreshRate_Denominator = 1;
    m_ulWindowStyle = kGHSettingsWindowed;
    for (const tQualitySetting& quality : kQualitySettings)
    {
        auto* set = MXProjectData_Core_RenderConfigSet::FindByName(quality.m_szSetName);
        if (!set)
        {
            MXWarning("The render configuration set '%s' does not exist: its setting stays",
                      quality.m_szSetName);
            continue;
        }
        this->*quality.m_pMember = GHSetDefaultOrder(*set);
        // GHSetDefaultOrder fills in an active config only where there was none, so a set running
        // another quality needs this explicit selection to return to its default.
        set->SelectConfigByOrder(this->*quality.m_pMember);
    }
}

void GHPlayerConfigSettings::PostLoad()
{
    // Loaded copies registered themselves as they were read.
    for (MXProjectData_Core_Raw_InputTranslator* config :
         {m_pInputConfigCurrent_V2, m_pInputConfigKeyboardCurrent_V2, m_pInputConfigKeyboard_V2,
          m_pInputConfigFreeGamepad_V2, m_pInputConfigGamepad_1_V2, m_pInputConfigGamepad_2_V2,
          m_pInputConfigGamepad_3_V2})
        GHWithdrawInputConfig(config);
    // The translators are built from the current copies, not the templates, so the player's saved
    // bindings take effect on load.
    RebuildInputTranslators(m_pInputConfigKeyboardCurrent_V2, m_pInputConfigCurrent_V2);
}

// Replaces both translators even if only one configuration changed. Callers that swap a
// configuration destroy the old one only after this returns, because the old translator may read
// it until it is deleted here. A null configuration leaves that translator null.
void GHPlayerConfigSettings::RebuildInputTranslators(MXProjectData_Core_Raw_InputTranslator* keyboard,
                                                     MXProjectData_Core_Raw_InputTranslator* gamepad)
{
    delete g_pKeyboardTranslator;
    g_pKeyboardTranslator = GHBuildInputTranslator(keyboard);
    delete g_pGamepadTranslator;
    g_pGamepadTranslator = GHBuildInputTranslator(gamepad);
}

// Ends a translator only if it was built from the configuration given, compared by address.
// Settings that do not own the running translators can thus be released without cutting off input
// for those that do.
void GHPlayerConfigSettings::ReleaseInputTranslators(MXProjectData_Core_Raw_InputTranslator* keyboard,
                                                     MXProjectData_Core_Raw_InputTranslator* gamepad)
{
    if (g_pKeyboardTranslator && g_pKeyboardTranslator->GetConfig() == keyboard)
    {
        delete g_pKeyboardTranslator;
        // Cleared so that the delete in a later RebuildInputTranslators does not free the same
        // object twice.
        g_pKeyboardTranslator = nullptr;
    }
    if (g_pGamepadTranslator && g_pGamepadTranslator->GetConfig() == gamepad)
    {
        delete g_pGamepadTranslator;
        g_pGamepadTranslator = nullptr;
    }
}

void GHPlayerConfigSettings::SetInputConfig(int32_t kind, MXProjectData_Core_Raw_InputTranslator* config,
                                            bool force)
{
    // A mode without bindings (or data without them) changes nothing.
    if (!config)
        return;
    // Every kind other than the gamepad one selects the keyboard slot. It is a reference, so the
    // replacement below writes straight into the member.
    MXProjectData_Core_Raw_InputTranslator*& current =
        kind == INPUTCONFIG_GAMEPAD ? m_pInputConfigCurrent_V2 : m_pInputConfigKeyboardCurrent_V2;
    const bool named = kind == INPUTCONFIG_GAMEPAD || kind == INPUTCONFIG_KEYBOARD;
    // Compares names, not addresses, because the current configuration is a copy. Choosing the
    // same named configuration again keeps edits made to the current copy unless force is set; a
    // kind that is neither of the two is always applied.
    if (named && !force && current && current->m_strName == config->m_strName)
        return;
    MXProjectData_Core_Raw_InputTranslator* previous = GHReplaceInputConfig(current, config);
    RebuildInputTranslators(m_pInputConfigKeyboardCurrent_V2, m_pInputConfigCurrent_V2);
    // Last on purpose: the previous copy may be config itself, and the old translator read it
    // until the rebuild.
    GHDestroyOwned(previous, kGHInputConfigTypeName);
}

// Hands out the settings' own template, still owned here; SetInputConfig makes the copy. An
// unlisted mode gives null, which SetInputConfig treats as no change.
MXProjectData_Core_Raw_InputTranslator* GHPlayerConfigSettings::GetGamepadModeConfig(int32_t mode) const
{
    switch (mode)
    {
    case GAMEPADMODE_1:
        return m_pInputConfigGamepad_1_V2;
    case GAMEPADMODE_2:
        return m_pInputConfigGamepad_2_V2;
    case GAMEPADMODE_3:
        return m_pInputConfigGamepad_3_V2;
    case GAMEPADMODE_FREE:
        return m_pInputConfigFreeGamepad_V2;
    default:
        return nullptr;
    }
}

void GHPlayerConfigSettings::ApplyActiveControllerConfig()
{
    MXInputProcess* input = MXInputProcess::GetInstance();
    if (!input)
        return;
    const auto kind = static_cast<uint32_t>(input->GetActiveDeviceKind());
    // Acts only when the device kind changes, so repeated calls with the same device cost no
    // rebuild.
    if (kind == m_ulActiveControllerKind)
        return;
    // Recorded for other kinds too, so going from gamepad to keyboard and back counts as a change
    // and checks the gamepad mode again.
    m_ulActiveControllerKind = kind;
    if (kind == kGHSettingsGamepadKind)
        SetInputConfig(INPUTCONFIG_GAMEPAD, GetGamepadModeConfig(m_eGamepadMode), false);
}

void GHPlayerConfigSettings::StoreCurrentGamepadConfigAsFree()
{
    if (!m_pInputConfigCurrent_V2)
        return;
    MXProjectData_Core_Raw_InputTranslator* previous =
        GHReplaceInputConfig(m_pInputConfigFreeGamepad_V2, m_pInputConfigCurrent_V2);
    // No rebuild is needed before this: the translators are built from the current copies, never
    // from the free template.
    GHDestroyOwned(previous, kGHInputConfigTypeName);
}

void GHPlayerConfigSettings::ResetKeyboardConfig()
{
    if (!m_pInputConfigKeyboard_V2)
        return;
    // Copies from the profile's own keyboard template, not from the project resource.
    MXProjectData_Core_Raw_InputTranslator* previous =
        GHReplaceInputConfig(m_pInputConfigKeyboardCurrent_V2, m_pInputConfigKeyboard_V2);
    RebuildInputTranslators(m_pInputConfigKeyboardCurrent_V2, m_pInputConfigCurrent_V2);
    GHDestroyOwned(previous, kGHInputConfigTypeName);
}

void GHPlayerConfigSettings::ResetGamepadConfig()
{
    // Read from the resource because the free template may hold the player's own bindings, put
    // there by StoreCurrentGamepadConfigAsFree. It is fetched before anything is replaced, so a
    // failed lookup leaves both slots as they were.
    MXProjectData_Core_Raw_InputTranslator* fresh = GHCopyInputConfigResource("gamepadfree");
    if (!fresh)
        return; // the player's bindings stay rather than vanish
    MXProjectData_Core_Raw_InputTranslator* previousFree = m_pInputConfigFreeGamepad_V2;
    m_pInputConfigFreeGamepad_V2 = fresh;
    GHDestroyOwned(previousFree, kGHInputConfigTypeName);
    // The current slot gets a second copy of its own, so later edits to it leave the restored free
    // template intact.
    MXProjectData_Core_Raw_InputTranslator* previous =
        GHReplaceInputConfig(m_pInputConfigCurrent_V2, m_pInputConfigFreeGamepad_V2);
    RebuildInputTranslators(m_pInputConfigKeyboardCurrent_V2, m_pInputConfigCurrent_V2);
    GHDestroyOwned(previous, kGHInputConfigTypeName);
}
