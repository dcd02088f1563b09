/*
 * Serves the options screen of a movie-based interface. The movie calls back with a method name
 * and tagged values, OnCallback routes them, and the handlers write into the session's settings,
 * the renderer and the two input translators. In the other direction Refresh pushes the current
 * state into the movie through InvokeOnRoot. Settings change in place while the screen is open:
 * "accept" saves them to the profile, and "back" restores the kept bindings and loads the profile
 * again. Rebinding spans several input updates, as StartCapture records what is to be bound and
 * HandleInput then polls the devices until something is captured.
 */
#include "interfacecode/GHInterfaceCode_OptionsMenu.h"

#include "Input/MXInputProcess.h"
#include "Input/MXInputState.h"
#include "Input/MXInputTranslator.h"
#include "Input/MXInputTypes.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "Reflection/MXReflectedClassType.h"
#include "Rendering/MXRendererInterface.h"
#include "codelib/GHInputCommand.h"
#include "gamestates/GHGameStateConventions.h"
#include "interfacecode/GHBindingLabels.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSession.h"

#include <cstdio>
#include <string>

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_OptionsMenu, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_OptionsMenu, declaration) {}

namespace
{
// The loops over commands below run from the first to the last with both ends included. A command
// whose enum value lies outside this range is not listed, not kept for restoring and not cleared
// when its key goes to another command.
constexpr uint32_t kFirstCommand = GHINPUTCOMMAND_MOVELEFT;
constexpr uint32_t kLastCommand = GHINPUTCOMMAND_OPENTUTORIAL;
// The kinds a translator reports and accepts for a mapped input. The value beside it is a button,
// key or analog number depending on the kind, so the two have to be compared together: button 3
// and key 3 are different inputs.
constexpr int32_t kMappedButton = 0;
constexpr int32_t kMappedKey = 1;
constexpr int32_t kMappedAnalog = 2;
constexpr tInputKey kEscapeKey = INPUTKEY_ESCAPE;
// The position is the slot number, so "tertiary" is slot 2.
constexpr const char* kSlotNames[3] = {"primary", "secondary", "tertiary"};

// Joins one render config set to its side of the movie, so that a quality option is handled by a
// table row instead of a branch of its own.
struct tQualityMovieNames
{
    // Key for FindByName, used both when sending the state and when a selection comes back.
    const char* m_szSet;
    const char* m_szList; // null: no option list
    const char* m_szSelect;
    // Compared with the callback's method name in OnCallback. The same names stand in the list the
    // constructor passes to the base class.
    const char* m_szCallback;
};
// In the order the selections are sent.
constexpr tQualityMovieNames kQualities[] = {
    {"ALQuality", nullptr, "SelectALQuality", "alquality"},
    {"DLQuality", nullptr, "SelectDLQuality", "dlquality"},
    {"TextureQuality", nullptr, "SelectTextureQuality", "texturequality"},
    {"ShadowQuality", "SetShadowQuality", "SelectShadowQuality", "shadowquality"},
    {"FXAA", "SetAAQuality", "SelectAAQuality", "aaquality"},
    {"SSAO", "SetSSAOQuality", "SelectSSAOQuality", "ssaoquality"},
    {"DepthOfField", "SetDOFQuality", "SelectDOFQuality", "dofquality"},
};

// A value the movie sent as another kind reads as 0, false or empty.
bool GHBoolAt(const MXInterfaceValue* values, uint32_t count, uint32_t index)
{
    // The index is tested first, so a call with too few values reads as false and nothing past the
    // array is touched.
    return index < count && values[index].m_ulKind == MXInterfaceValue::KIND_BOOL && values[index].m_bValue;
}

// Accepts the three numeric kinds, since one number may arrive under different tags. A missing
// value and a real 0 look the same to the caller.
int32_t GHIntAt(const MXInterfaceValue* values, uint32_t count, uint32_t index)
{
    if (index >= count)
        return 0;
    const MXInterfaceValue& value = values[index];
    switch (value.m_ulKind)
    {
    case MXInterfaceValue::KIND_INT:
        return value.m_slValue;
    case MXInterfaceValue::KIND_UINT:
        // An unsigned value above the int32_t range comes out negative here, which the index and
        // volume checks of the callers then treat as below their range.
        return static_cast<int32_t>(value.m_ulValue);
    case MXInterfaceValue::KIND_NUMBER:
        // The cast cuts toward zero: 2.9 gives 2 and -0.5 gives 0.
        return static_cast<int32_t>(value.m_dValue);
    default:
        return 0;
    }
}

std::string GHStringAt(const MXInterfaceValue* values, uint32_t count, uint32_t index)
{
    return index < count && values[index].m_ulKind == MXInterfaceValue::KIND_STRING ? values[index].m_strValue
                                                                                    : std::string();
}

MXInterfaceValue GHIntValue(int32_t content)
{
    MXInterfaceValue value;
    value.m_ulKind = MXInterfaceValue::KIND_INT;
    value.m_slValue = content;
    return value;
}

const char* GHCommandName(uint32_t command)
{
    const char* name = MXEnumConverter<eGHInputCommand>::Get().GetString(command);
    // An enum value without a name becomes an empty string, so callers can pass the result on
    // without a null test.
    return name ? name : "";
}

const char* GHButtonName(uint32_t button)
{
    const char* name = MXEnumConverter<eInputButton>::Get().GetString(button);
    return name ? name : "";
}

const char* GHAnalogName(uint32_t control)
{
    const char* name = MXEnumConverter<eInputAnalogControl>::Get().GetString(control);
    // The result is also used to construct a std::string, which must not be given null.
    return name ? name : "";
}

GHPlayerConfigSettings* GHSettings()
{
    return GHGetSessionSettings();
}

void GHSaveProfile()
{
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->SaveProfile(false);
}

// Bindings a command may hold: a command without any counts as having two.
uint32_t GHGamepadSlots(MXInputTranslator* translator, uint32_t command)
{
    // Without the fallback an unbound command would refuse each slot in CaptureGamepad and could
    // not be bound from there. A count of 1 opens slot 0 alone, a count of 0 opens slots 0 and 1.
    const int32_t count = translator->GetCommandNumMappedInputs(command);
    return count > 0 ? static_cast<uint32_t>(count) : 2u;
}
} // namespace

GHInterfaceCode_OptionsMenu::GHInterfaceCode_OptionsMenu()
    : GHInterfaceCode_MovieScreen({"buttonPushed", "volumechanged", "keyboardmapping", "gamepadmapping",
                                   "controllermapping", "resolution", "shadowquality", "alquality",
                                   "dlquality", "afquality", "texturequality", "aaquality", "ssaoquality",
                                   "dofquality"})
{
    // The position of a mode in this list is the index exchanged with the movie, so the order must
    // stay as it is once Refresh has sent it. Without a renderer the list stays empty and
    // FindStoredMode finds nothing.
    if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
        renderer->EnumerateDisplayModes(m_aDisplayModes);
}

// Turns the fractional refresh rate into whole hertz, for the text shown in the movie and for the
// looser comparison in FindStoredMode.
uint32_t GHInterfaceCode_OptionsMenu::RefreshRateHz(const MXDisplayMode& mode)
{
    // With no denominator the numerator is taken as whole hertz, which also avoids dividing by
    // zero.
    if (mode.m_ulRefreshDenominator == 0)
        return mode.m_ulRefreshNumerator;
    const float hz =
        static_cast<float>(mode.m_ulRefreshNumerator) / static_cast<float>(mode.m_ulRefreshDenominator);
    // Adding a half before the cut rounds to the nearest number: 60000 / 1001 is about 59.94,
    // becomes 60.44 and ends as 60, where a plain cast would give 59.
    return static_cast<uint32_t>(hz + 0.5f);
}

// Packs the movie's two flags into the stored style: both give 3, the first alone 0, the second
// alone 1, neither 2. WindowStyleFlags is the inverse, so the two have to change together.
uint32_t GHInterfaceCode_OptionsMenu::WindowStyle(bool first, bool second)
{
    if (first && second)
        return 3;
    if (first)
        return 0;
    return second ? 1 : 2;
}

// Unpacks a stored style into the movie's two flags. Style 2 and values above 3 both give false
// and false, so an out-of-range style would come back from the movie as 2.
void GHInterfaceCode_OptionsMenu::WindowStyleFlags(uint32_t style, bool& first, bool& second)
{
    first = style == 0 || style == 3;
    second = style == 1 || style == 3;
}

// Finds the list index of the stored resolution, or -1 when there are no settings or no mode fits.
// Exact matches are tried over the whole list before rounded ones.
int32_t GHInterfaceCode_OptionsMenu::FindStoredMode() const
{
    const GHPlayerConfigSettings* settings = GHSettings();
    if (!settings)
        return -1;
    // Numerator and denominator are compared unrounded, because 60 / 1 and 60000 / 1001 both round
    // to 60 and could not be told apart otherwise.
    for (size_t i = 0; i < m_aDisplayModes.size(); ++i)
    {
        const MXDisplayMode& mode = m_aDisplayModes[i];
        if (mode.m_ulWidth == settings->m_ulResolution_Width &&
            mode.m_ulHeight == settings->m_ulResolution_Height &&
            mode.m_ulRefreshNumerator == settings->m_ulResolution_RefreshRate &&
            mode.m_ulRefreshDenominator == settings->m_ulResolution_RefreshRate_Denominator)
            return static_cast<int32_t>(i);
    }
    // Here the stored rate is read as whole hertz and its denominator is ignored. A stored 60
    // finds a 60000 / 1001 mode, while a stored numerator of 60000 finds nothing in this pass. The
    // first fitting mode wins.
    for (size_t i = 0; i < m_aDisplayModes.size(); ++i)
    {
        const MXDisplayMode& mode = m_aDisplayModes[i];
        if (mode.m_ulWidth == settings->m_ulResolution_Width &&
            mode.m_ulHeight == settings->m_ulResolution_Height &&
            RefreshRateHz(mode) == settings->m_ulResolution_RefreshRate)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void GHInterfaceCode_OptionsMenu::SendInt(const char* method, int32_t value)
{
    const MXInterfaceValue argument = GHIntValue(value);
    InvokeOnRoot(method, &argument, 1);
}

void GHInterfaceCode_OptionsMenu::SendBool(const char* method, bool value)
{
    const MXInterfaceValue argument = BoolValue(value);
    InvokeOnRoot(method, &argument, 1);
}

// Moves the movie's selection to the stored mode and window flags. It changes no setting, so it
// can follow whatever has just altered them.
void GHInterfaceCode_OptionsMenu::SelectResolution()
{
    const GHPlayerConfigSettings* settings = GHSettings();
    if (!settings)
        return;
    bool first = false, second = false;
    WindowStyleFlags(settings->m_ulWindowStyle, first, second);
    const MXInterfaceValue flags[2] = {BoolValue(first), BoolValue(second)};
    InvokeOnRoot("SelectResolutionAdditionalInformation", flags, 2);
    int32_t index = FindStoredMode();
    // Style 3 stores the desktop's size next to the refresh rate of the chosen mode, and that
    // combination need not be listed. The size alone is then enough, and the index test in the
    // loop condition stops at the first match.
    if (index < 0 && settings->m_ulWindowStyle == 3)
        for (size_t i = 0; i < m_aDisplayModes.size() && index < 0; ++i)
            if (m_aDisplayModes[i].m_ulWidth == settings->m_ulResolution_Width &&
                m_aDisplayModes[i].m_ulHeight == settings->m_ulResolution_Height)
                index = static_cast<int32_t>(i);
    // Without a match nothing is sent, and the movie keeps the selection it has.
    if (index >= 0)
        SendInt("SelectResolution", index);
}

// Sends the choices of those sets that have a list function. The order number sent with each name
// is the same number that SendQualitySelections later uses to mark the current choice.
void GHInterfaceCode_OptionsMenu::SendQualityLists()
{
    for (const tQualityMovieNames& quality : kQualities)
    {
        // These sets get no option list from here, but their selection is still sent by
        // SendQualitySelections.
        if (!quality.m_szList)
            continue;
        MXProjectData_Core_RenderConfigSet* set =
            MXProjectData_Core_RenderConfigSet::FindByName(quality.m_szSet);
        if (!set)
            continue;
        for (const MXProjectData_Core_RenderConfig* config : set->m_apConfigs)
        {
            if (!config)
                continue;
            const MXInterfaceValue values[2] = {GHIntValue(static_cast<int32_t>(config->m_ulOrder)),
                                                StringValue(config->m_strName.c_str())};
            InvokeOnRoot(quality.m_szList, values, 2);
        }
    }
}

void GHInterfaceCode_OptionsMenu::SendQualitySelections()
{
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    for (const tQualityMovieNames& quality : kQualities)
    {
        // The anisotropy goes between the light and the texture selections.
        if (std::string(quality.m_szSet) == "TextureQuality")
        {
            // Turns the anisotropy back into the option index: 2, 4, 8 and 16 give 1, 2, 3 and 4.
            // Other values, and a missing renderer, give option 0. The "afquality" callback does
            // the reverse, so both must cover the same range.
            const int32_t anisotropy = renderer ? renderer->GetAnisotropy() : 0;
            int32_t index = 0;
            for (int32_t i = 1; i <= 4; ++i)
                if (anisotropy == (1 << i))
                    index = i;
            SendInt("SelectAFQuality", index);
        }
        if (MXProjectData_Core_RenderConfigSet* set =
                MXProjectData_Core_RenderConfigSet::FindByName(quality.m_szSet))
            SendInt(quality.m_szSelect, static_cast<int32_t>(set->GetDefaultConfigOrder()));
    }
}

// Brings the movie in line with the settings, player data, display modes, qualities and bindings.
// It runs when the movie reports itself created and again after a reset, and does nothing without
// settings.
void GHInterfaceCode_OptionsMenu::Refresh()
{
    GHPlayerConfigSettings* settings = GHSettings();
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    if (!settings)
        return;
    InvokeOnRoot("ShowBackground", nullptr, 0);
    // The movie's switch has the opposite sense of the stored flag, so it is negated here and
    // again when the button comes back in OnButton.
    SendBool("SetUndressedTiles", !settings->m_bOnlyDressedChunks);
    // Without player data the tutorial is shown as switched on.
    SendBool("SetShowTutorial", !(data && data->m_bSkippedTutorial));
    SendBool("SetForceFeedback", settings->m_bVibration);
    const MXInterfaceValue mode = UnsignedValue(static_cast<uint32_t>(settings->m_eGamepadMode));
    InvokeOnRoot("SetGamepadMode", &mode, 1);
    SendInt("SetMasterVolume", static_cast<int32_t>(settings->GetGlobalVolume()));
    SendInt("SetMusicVolume", static_cast<int32_t>(settings->GetMusicVolume()));
    SendInt("SetFXVolume", static_cast<int32_t>(settings->GetFXVolume()));
    SendKeyboardLabels();
    for (size_t i = 0; i < m_aDisplayModes.size(); ++i)
    {
        const MXDisplayMode& displayMode = m_aDisplayModes[i];
        char text[64];
        // Gives text such as "1920x1080x60Hz". Three ints of at most 11 characters plus the fixed
        // letters and the terminator need 38 bytes, so 64 is enough.
        std::snprintf(text, sizeof(text), "%ix%ix%iHz", static_cast<int>(displayMode.m_ulWidth),
                      static_cast<int>(displayMode.m_ulHeight), static_cast<int>(RefreshRateHz(displayMode)));
        const MXInterfaceValue values[2] = {GHIntValue(static_cast<int32_t>(i)), StringValue(text)};
        InvokeOnRoot("SetResolution", values, 2);
    }
    // The selection is an index into the entries sent just above, so it has to follow them.
    SelectResolution();
    // Refresh can run many times on one object. The flag set at the end lets the option lists go
    // out on the first pass, while the selections are sent on each one.
    if (!m_bQualityListsSent)
        SendQualityLists();
    SendQualitySelections();
    SendGamepadLabels();
    SendGamepadButtonData();
    m_bQualityListsSent = true;
}

// Makes the renderer show what the settings hold. "cancel" uses it to undo a tested mode, and the
// video reset uses it to apply the defaults.
void GHInterfaceCode_OptionsMenu::ApplyStoredMode()
{
    const GHPlayerConfigSettings* settings = GHSettings();
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    if (!settings || !renderer)
        return;
    const int32_t index = FindStoredMode();
    // A window needs no listed mode: a stored size the display does not list is applied as it is.
    MXDisplayMode stored{settings->m_ulResolution_Width, settings->m_ulResolution_Height,
                         settings->m_ulResolution_RefreshRate,
                         settings->m_ulResolution_RefreshRate_Denominator, 0};
    // A listed entry is preferred because a match on the rounded rate then brings the list's own
    // numerator and denominator instead of the stored whole number.
    renderer->SetDisplayMode(index >= 0 ? m_aDisplayModes[static_cast<size_t>(index)] : stored,
                             static_cast<int32_t>(settings->m_ulWindowStyle));
}

// Handles the test, cancel and confirm steps of a resolution change. Testing changes the renderer
// but not the settings, which is what lets cancel go back to them. Confirming writes the settings
// without setting the mode again, and the profile is not saved until a later step does so.
void GHInterfaceCode_OptionsMenu::OnResolution(const MXInterfaceValue* values, uint32_t count)
{
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    GHPlayerConfigSettings* settings = GHSettings();
    const int32_t index = GHIntAt(values, count, 1);
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    const bool known = index >= 0 && static_cast<size_t>(index) < m_aDisplayModes.size();
    const uint32_t style = WindowStyle(GHBoolAt(values, count, 2), GHBoolAt(values, count, 3));
    if (IsButtonKey(values, count, "testresolution"))
    {
        SendBool("ShowMessageConfirmResolution", true);
        // The movie's index names an entry of the list it was sent; another is ignored.
        if (renderer && known)
            renderer->SetDisplayMode(m_aDisplayModes[static_cast<size_t>(index)],
                                     static_cast<int32_t>(style));
    }
    else if (IsButtonKey(values, count, "cancel"))
    {
        SendBool("ShowMessageConfirmResolution", false);
        // The settings still hold the mode from before the test, so applying them undoes it.
        // SelectResolution then moves the movie's selection back as well.
        ApplyStoredMode();
        SelectResolution();
    }
    else if (IsButtonKey(values, count, "confirm"))
    {
        SendBool("ShowMessageConfirmResolution", false);
        if (!settings || !known)
            return;
        // The index is valid here because the return above has dealt with an unknown one.
        const MXDisplayMode& mode = m_aDisplayModes[static_cast<size_t>(index)];
        settings->m_ulResolution_Width = mode.m_ulWidth;
        settings->m_ulResolution_Height = mode.m_ulHeight;
        settings->m_ulResolution_RefreshRate = mode.m_ulRefreshNumerator;
        settings->m_ulResolution_RefreshRate_Denominator = mode.m_ulRefreshDenominator;
        settings->m_ulWindowStyle = style;
        // In style 3 the desktop's size replaces the size of the chosen mode, while the refresh
        // rate stays that of the mode. The movie is told again because the matching entry may now
        // be another one.
        if (style == 3 && renderer)
        {
            renderer->GetDesktopSize(settings->m_ulResolution_Width, settings->m_ulResolution_Height);
            SelectResolution();
        }
    }
}

// Detects a changed texture quality by comparing the set's current order with the stored one, and
// passes the change to the renderer. The stored value must therefore still be the old one when
// this is called.
void GHInterfaceCode_OptionsMenu::CheckTextureQuality()
{
    GHPlayerConfigSettings* settings = GHSettings();
    MXProjectData_Core_RenderConfigSet* set =
        MXProjectData_Core_RenderConfigSet::FindByName("TextureQuality");
    if (!settings || !set)
        return;
    const uint32_t order = set->GetDefaultConfigOrder();
    // Nothing has changed, so the renderer is left alone and m_bTextureQualityChanged keeps its
    // value.
    if (order == settings->m_ulTextureQuality)
        return;
    settings->m_ulTextureQuality = order;
    // The count is the action's unsigned value, as the start-up reads it.
    int32_t mipSkip = 0;
    // The first action with this name counts. Without an active config or such an action the skip
    // stays 0, and that 0 is still sent, replacing the count of the earlier quality.
    if (const MXProjectData_Core_RenderConfig* config = set->GetActiveConfig())
        for (const MXProjectData_Core_RenderConfig_Action* action : config->m_apActions)
            if (action && action->m_strName == "MipSkip")
            {
                mipSkip = static_cast<int32_t>(action->m_ulValue);
                break;
            }
    if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
        renderer->SetTextureMipSkip(mipSkip);
    m_bTextureQualityChanged = true;
}

// Copies the choices made in the render config sets into the settings, applies them and saves the
// profile. Until then a selected quality lives in its set and not in the settings.
void GHInterfaceCode_OptionsMenu::Accept()
{
    GHPlayerConfigSettings* settings = GHSettings();
    if (!settings)
        return;
    for (const GHPlayerConfigSettings::tQualitySetting& quality : GHPlayerConfigSettings::kQualitySettings)
    {
        // Left to CheckTextureQuality below. Copying the order here would make the set and the
        // setting equal, so that method would see no change and the renderer would not get its new
        // mip skip.
        if (std::string(quality.m_szSetName) == "TextureQuality")
            continue;
        if (MXProjectData_Core_RenderConfigSet* set =
                MXProjectData_Core_RenderConfigSet::FindByName(quality.m_szSetName))
            settings->*(quality.m_pMember) = set->GetDefaultConfigOrder();
    }
    if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
        settings->m_ulMaxAnisotropy = static_cast<uint32_t>(renderer->GetAnisotropy());
    CheckTextureQuality();
    // The pipelines read their configs when they initialise: without this a changed quality waits for the
    // next restart or display change.
    if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
        renderer->ApplyRenderSettings();
    // Saving comes last so that the profile holds the orders and the anisotropy copied above.
    GHSaveProfile();
}

// Puts the display settings back to their defaults and carries them through renderer, movie and
// HUD. The steps build on each other: the stored size may still change after the mode is applied,
// and the last two steps read it.
void GHInterfaceCode_OptionsMenu::ResetVideo()
{
    GHPlayerConfigSettings* settings = GHSettings();
    if (!settings)
        return;
    settings->ResetDisplaySettings();
    ApplyStoredMode();
    // Style 3 takes the desktop's size. This has to come before SelectResolution and the HUD call,
    // which would otherwise use the default size.
    if (settings->m_ulWindowStyle == 3)
        if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
            renderer->GetDesktopSize(settings->m_ulResolution_Width, settings->m_ulResolution_Height);
    SelectResolution();
    if (GHGameSession* session = GHGameSession::GetInstance())
        if (GHInterfaceCode* hud = session->GetHUD())
            hud->InitBaseClassWithSize(settings->m_ulResolution_Width, settings->m_ulResolution_Height);
}

// Takes a snapshot of the bindings of both translators, for RestoreBindings to return to. It is
// taken when the movie is created and again after "accept", so "back" undoes what was rebound
// since the later of the two.
void GHInterfaceCode_OptionsMenu::KeepBindings()
{
    // The snapshot replaces the earlier one; appending would let outdated entries take part in the
    // restore.
    m_aKeptBindings.clear();
    for (MXInputTranslator* translator : {g_pKeyboardTranslator, g_pGamepadTranslator})
    {
        if (!translator)
            continue;
        for (uint32_t command = kFirstCommand; command <= kLastCommand; ++command)
            for (int32_t i = 0; i < translator->GetCommandNumMappedInputs(command); ++i)
            {
                tKeptBinding kept;
                kept.m_pTranslator = translator;
                // Kept for comparison, so that a restore can tell whether the translator still
                // works on the same config.
                kept.m_pConfig = translator->GetConfig();
                kept.m_ulCommand = command;
                kept.m_ulIndex = static_cast<uint32_t>(i);
                // The call returns the value and fills in kind and trigger through its reference
                // parameters. All three are needed to write the binding back.
                kept.m_iValue =
                    translator->GetCommandMappedInput(kept.m_ulIndex, command, kept.m_iKind, kept.m_fTrigger);
                m_aKeptBindings.push_back(kept);
            }
    }
}

// Writes the kept bindings back where they still apply. An entry is dropped if its translator is
// no longer one of the two current ones, if another config is active, or if the command now has
// fewer inputs.
void GHInterfaceCode_OptionsMenu::RestoreBindings()
{
    for (const tKeptBinding& kept : m_aKeptBindings)
    {
        MXInputTranslator* translator = kept.m_pTranslator;
        // The kept pointer is compared with the current translators before it is used, because the
        // object it named may have been replaced since the snapshot.
        if (translator != g_pKeyboardTranslator && translator != g_pGamepadTranslator)
            continue;
        // After a change of gamepad layout another config can be active, and the kept values must
        // not be written into that one.
        if (!translator || translator->GetConfig() != kept.m_pConfig ||
            static_cast<int32_t>(kept.m_ulIndex) >= translator->GetCommandNumMappedInputs(kept.m_ulCommand))
            continue;
        int32_t kind = -1;
        float trigger = 0.0f;
        const int32_t value =
            translator->GetCommandMappedInput(kept.m_ulIndex, kept.m_ulCommand, kind, trigger);
        // Entries that are unchanged are not written. The exact float comparison works because the
        // kept trigger is a plain copy of the value read earlier.
        if (value != kept.m_iValue || kind != kept.m_iKind || trigger != kept.m_fTrigger)
            translator->SetCommandMappedInput(kept.m_ulIndex, kept.m_ulCommand, kept.m_iKind, kept.m_iValue,
                                              kept.m_fTrigger);
    }
}

// Handles the plain buttons of the movie. The conditions also test the object a button needs, so
// without settings, player data or session such a button has no effect. Leaving and resetting the
// run are not done here but noted in m_ulPendingAction.
void GHInterfaceCode_OptionsMenu::OnButton(const MXInterfaceValue* values, uint32_t count)
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerConfigSettings* settings = GHSettings();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    if (IsButtonKey(values, count, "undressedtiles") && settings)
        settings->m_bOnlyDressedChunks = !GHBoolAt(values, count, 1);
    else if (IsButtonKey(values, count, "showtutorial") && data)
    {
        data->m_bSkippedTutorial = !GHBoolAt(values, count, 1);
        // Switching the tutorial off also clears the mark that it was done. Switching it on leaves
        // that mark as it is.
        if (data->m_bSkippedTutorial)
            data->m_bHasDoneTutorial = false;
    }
    else if (IsButtonKey(values, count, "forcefeedback") && settings)
        settings->m_bVibration = GHBoolAt(values, count, 1);
    else if (IsButtonKey(values, count, "back"))
    {
        // Rebinding writes straight into the translators, so the kept bindings are put back
        // explicitly. The profile load then replaces the other unsaved changes.
        RestoreBindings();
        if (session)
        {
            session->RequestProfileLoad();
            // The load is requested and then waited for, so the wait has ended before leaving is
            // noted below.
            session->WaitForProfileLoad();
        }
        m_ulPendingAction = ACTION_LEAVE;
    }
    else if (IsButtonKey(values, count, "accept"))
    {
        Accept();
        // The accepted bindings become the new starting point; otherwise a later "back" would undo
        // them.
        KeepBindings();
    }
    else if (IsButtonKey(values, count, "uicreated"))
    {
        // Taken before the movie can offer a rebind, so the snapshot holds the bindings as they
        // were on entry.
        KeepBindings();
        InitBaseClassWithScreenSize();
        const MXInterfaceValue target = StringValue("PC");
        InvokeOnRoot("setTargetSystem", &target, 1);
        SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_A);
        Refresh();
    }
    else if (IsButtonKey(values, count, "resetplayerdata") && session)
    {
        // The reset is saved at once, so the profile load done by "back" does not undo it.
        session->ResetPlayerData();
        session->SaveProfile(false);
        // A mission that is running was started with the old player data, so a reset of the run is
        // noted too.
        if (session->GetMissionState() == GHGameSession::MISSIONSTATE_RUNNING)
            m_ulPendingAction = ACTION_RUN_RESET;
        Refresh();
    }
    else if (IsButtonKey(values, count, "resetsettings") && settings)
    {
        // The page decides which group of settings is reset. An unknown page resets nothing, but
        // the profile is still saved and the movie refreshed.
        const std::string page = GHStringAt(values, count, 1);
        if (page == "gameplay")
        {
            settings->m_bOnlyDressedChunks = true;
            settings->m_bVibration = true;
        }
        else if (page == "controls")
        {
            settings->ResetKeyboardConfig();
            settings->ResetGamepadConfig();
        }
        else if (page == "controls_gamepad")
            settings->ResetGamepadConfig();
        else if (page == "controls_keyboard")
            settings->ResetKeyboardConfig();
        else if (page == "video")
        {
            ResetVideo();
            // ResetVideo does not handle the texture quality of the renderer itself, so a
            // difference between the set and the setting is picked up here.
            CheckTextureQuality();
        }
        else if (page == "audio")
            settings->ResetVolumes();
        // This makes the reset lasting without "accept", along with other settings changed in
        // place before it.
        GHSaveProfile();
        Refresh();
    }
}

// Routes a movie callback by its name. The quality callbacks share one branch at the end, so
// "afquality", which has no config set, must be caught before it.
void GHInterfaceCode_OptionsMenu::OnCallback(const char* method, const MXInterfaceValue* values,
                                             uint32_t count)
{
    const std::string name = method ? method : "";
    GHPlayerConfigSettings* settings = GHSettings();
    if (name == "buttonPushed")
        OnButton(values, count);
    else if (name == "volumechanged" && settings)
    {
        // The movie's slider runs 0..100; anything else is clamped there.
        const int32_t raw = GHIntAt(values, count, 1);
        // The clamp works on the signed number and the cast comes after it: -5 becomes 0, whereas
        // casting first would turn it into a huge value that ends at 100.
        const uint32_t percent = static_cast<uint32_t>(raw < 0 ? 0 : (raw > 100 ? 100 : raw));
        if (IsButtonKey(values, count, "master"))
            settings->SetGlobalVolume(percent);
        else if (IsButtonKey(values, count, "music"))
            settings->SetMusicVolume(percent);
        else if (IsButtonKey(values, count, "fx"))
            settings->SetFXVolume(percent);
    }
    else if (name == "keyboardmapping")
        StartCapture(values, count, BINDING_KEYBOARD);
    else if (name == "controllermapping")
        StartCapture(values, count, BINDING_GAMEPAD);
    else if (name == "gamepadmapping")
        ChooseGamepadLayout(GHStringAt(values, count, 0));
    else if (name == "resolution")
        OnResolution(values, count);
    else if (name == "afquality" && IsButtonKey(values, count, "selectionchanged"))
    {
        // Five options; an index outside them is clamped.
        int32_t index = GHIntAt(values, count, 1);
        index = index < 0 ? 0 : (index > 4 ? 4 : index);
        // Options 1 to 4 become 2, 4, 8 and 16. Option 0 is treated apart because the shift would
        // give 1 instead of 0.
        if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
            renderer->SetAnisotropy(index == 0 ? 0 : (1 << index));
    }
    else if (IsButtonKey(values, count, "selectionchanged"))
    {
        // Selecting changes the config set at once, but the setting follows in Accept. The value
        // passed is the one the movie sent back for the chosen entry.
        for (const tQualityMovieNames& quality : kQualities)
            if (name == quality.m_szCallback)
                if (MXProjectData_Core_RenderConfigSet* set =
                        MXProjectData_Core_RenderConfigSet::FindByName(quality.m_szSet))
                    set->SelectConfig(GHIntAt(values, count, 1));
    }
}

// ---- Bindings ----

void GHInterfaceCode_OptionsMenu::ShowBindingMessage(bool shown)
{
    SendBool("ShowMessageKeyboardBinding", shown);
}

// Notes which command, slot and device are to be bound and shows the prompt. Nothing is bound
// here: the waiting flag makes Capture look at the input on later updates, and a second call
// replaces the request of the first.
void GHInterfaceCode_OptionsMenu::StartCapture(const MXInterfaceValue* values, uint32_t count, uint8_t device)
{
    uint32_t command = 0, slot = 0;
    const std::string commandName = GHStringAt(values, count, 0);
    const std::string slotName = GHStringAt(values, count, 1);
    // An unknown command name falls back to 0, whatever GetValue may have left in the variable.
    if (!MXEnumConverter<eGHInputCommand>::Get().GetValue(commandName.c_str(), command))
        command = 0;
    slot = 0;
    // A slot name outside the table leaves slot 0 in place.
    for (uint32_t i = 0; i < 3; ++i)
        if (slotName == kSlotNames[i])
            slot = i;
    m_ulBindingCommand = command;
    m_ulBindingSlot = slot;
    m_bWaitingForBinding = true;
    m_ucBindingDevice = device;
    ShowBindingMessage(true);
}

// Sends the labels of the whole command range and not just of the command rebound, because binding
// a key can take it away from another command.
void GHInterfaceCode_OptionsMenu::SendKeyboardLabels()
{
    for (uint32_t command = kFirstCommand; command <= kLastCommand; ++command)
    {
        std::string labels[3];
        GHKeyboardLabels(g_pKeyboardTranslator, command, labels, 3, false);
        const MXInterfaceValue values[4] = {StringValue(GHCommandName(command)),
                                            StringValue(labels[0].c_str()), StringValue(labels[1].c_str()),
                                            StringValue(labels[2].c_str())};
        InvokeOnRoot("SetButtonData", values, 4);
    }
}

// Sends up to two gamepad inputs per command, as a short code and a name for each. Commands with
// fewer inputs, or a missing translator, send empty strings, which replaces what the movie had for
// them.
void GHInterfaceCode_OptionsMenu::SendGamepadButtonData()
{
    // Indexed by button value. It is read for values below BUTTON_DPAD_UP, so that constant must
    // not exceed the 12 entries. Values 4 and 5 both give "B5".
    static constexpr uint32_t kButtonNumbers[12] = {1, 2, 3, 4, 5, 5, 6, 6, 7, 8, 9, 10};
    MXInputTranslator* translator = g_pGamepadTranslator;
    for (uint32_t command = kFirstCommand; command <= kLastCommand; ++command)
    {
        std::string codes[2], names[2];
        const int32_t mapped = translator ? translator->GetCommandNumMappedInputs(command) : 0;
        for (int32_t i = 0; i < 2 && i < mapped; ++i)
        {
            int32_t kind = -1;
            float threshold = 0.0f;
            const int32_t value =
                translator->GetCommandMappedInput(static_cast<uint32_t>(i), command, kind, threshold);
            char code[16] = "";
            if (kind == kMappedAnalog && value >= 0 && value < 15)
            {
                // The codes count from 1, so analog control 0 is sent as "A1".
                std::snprintf(code, sizeof(code), "A%i", value + 1);
                // The sign of the threshold tells the two directions of an axis apart:
                // CaptureGamepad stores -0.05 for the negative one, which gets the suffix here.
                names[i] = std::string(GHAnalogName(static_cast<uint32_t>(value))) +
                           (threshold < 0.0f ? "_NEG" : "");
            }
            else if (kind == kMappedButton && value >= 0 && value < 16)
            {
                // The D-pad buttons send a blank code and their own name, whereas the other
                // buttons send a number and the fixed word "Button".
                if (value >= BUTTON_DPAD_UP)
                {
                    std::snprintf(code, sizeof(code), " ");
                    names[i] = GHButtonName(static_cast<uint32_t>(value));
                }
                else
                {
                    std::snprintf(code, sizeof(code), "B%i", static_cast<int>(kButtonNumbers[value]));
                    names[i] = "Button";
                }
            }
            codes[i] = code;
        }
        const MXInterfaceValue values[5] = {StringValue(GHCommandName(command)),
                                            StringValue(codes[0].c_str()), StringValue(names[0].c_str()),
                                            StringValue(codes[1].c_str()), StringValue(names[1].c_str())};
        InvokeOnRoot("SetGamepadButtonData", values, 5);
    }
}

// Labels the controls of the controller picture by what they do. This is the reverse view of
// SendGamepadButtonData, which goes from command to input.
void GHInterfaceCode_OptionsMenu::SendGamepadLabels()
{
    auto label = [this](const char* element, const char* text)
    {
        const MXInterfaceValue values[2] = {StringValue(element), StringValue(text)};
        InvokeOnRoot("SetControllerInputLabel", values, 2);
    };
    // The controls are first set to a dash, so that one which has lost its command does not keep
    // the old label. The loops below then fill in those that are bound.
    for (uint32_t button = 0; button < 16; ++button)
        label(GHButtonName(button), " - ");
    for (uint32_t control = 0; control < 6; ++control)
        label(GHAnalogName(control), " - ");
    MXInputTranslator* translator = g_pGamepadTranslator;
    if (!translator)
        return;
    for (uint32_t command = kFirstCommand; command <= kLastCommand; ++command)
    {
        const int32_t mapped = translator->GetCommandNumMappedInputs(command);
        for (int32_t i = 0; i < 2 && i < mapped; ++i)
        {
            int32_t kind = -1;
            const int32_t value = translator->GetCommandMappedInput(static_cast<uint32_t>(i), command, kind);
            // Skipped before the cast, which would turn a negative value into a large element
            // number.
            if (value < 0)
                continue;
            const uint32_t element = static_cast<uint32_t>(value);
            // A D-pad button is labelled as movement whatever command it carries, and the tutorial
            // command has a text of its own. The remaining buttons show the name of their command.
            if (kind == kMappedButton && element < 16)
                label(GHButtonName(element), element >= BUTTON_DPAD_UP ? "str_movement"
                                             : command == GHINPUTCOMMAND_OPENTUTORIAL
                                                 ? "str_HELP_tab"
                                                 : GHCommandName(command));
            else if (kind == kMappedAnalog && element < 2)
                label(GHAnalogName(element), GHCommandName(command));
            else if (kind == kMappedAnalog && element < 6)
            {
                // Both tests rely on the move commands and the aim commands each being consecutive
                // in the enum. Another command on these axes sends no label, so the dash remains
                // unless a move or aim command shares the axis.
                if (command >= GHINPUTCOMMAND_MOVELEFT && command <= GHINPUTCOMMAND_MOVEDOWN)
                    label(GHAnalogName(element), "str_movement");
                else if (command >= GHINPUTCOMMAND_AIMUP && command <= GHINPUTCOMMAND_AIMRIGHT)
                    label(GHAnalogName(element), "str_aim");
            }
        }
    }
}

// Switches between the three fixed gamepad layouts and the free one, then sends the new bindings
// to the movie. An unknown name changes neither mode nor config.
void GHInterfaceCode_OptionsMenu::ChooseGamepadLayout(const std::string& name)
{
    GHPlayerConfigSettings* settings = GHSettings();
    if (!settings)
        return;
    // The player's own layout has to be stored before SetInputConfig below puts another config in
    // its place; afterwards the current bindings would be those of the new layout.
    if (name != "gamepadfree" && settings->m_eGamepadMode == GAMEPADMODE_FREE)
        settings->StoreCurrentGamepadConfigAsFree();
    // The position is cast to eGHPreDefinedGamepadModes and passed to GetGamepadModeConfig, so the
    // order has to follow that enum.
    static constexpr const char* kLayouts[4] = {"gamepad1", "gamepad2", "gamepad3", "gamepadfree"};
    for (int32_t mode = 0; mode < 4; ++mode)
        if (name == kLayouts[mode])
        {
            settings->m_eGamepadMode = static_cast<eGHPreDefinedGamepadModes>(mode);
            settings->SetInputConfig(GHPlayerConfigSettings::INPUTCONFIG_GAMEPAD,
                                     settings->GetGamepadModeConfig(mode), true);
        }
    SendGamepadLabels();
    SendGamepadButtonData();
}

// Turns the slot shown in the movie into an index in the command's list of inputs, or -1. Keys
// count as slots, and so do buttons from index 2 on; the rest is passed over. With button, key,
// button in the list, slot 0 is index 1 and slot 1 is index 2.
int32_t GHInterfaceCode_OptionsMenu::FindKeyboardBinding(MXInputTranslator* translator) const
{
    const int32_t mapped = translator->GetCommandNumMappedInputs(m_ulBindingCommand);
    uint32_t eligible = 0;
    for (int32_t i = 0; i < mapped && eligible < 3; ++i)
    {
        int32_t kind = -1;
        translator->GetCommandMappedInput(static_cast<uint32_t>(i), m_ulBindingCommand, kind);
        if (kind != kMappedKey && !(kind == kMappedButton && i >= 2))
            continue;
        if (eligible == m_ulBindingSlot)
            return i;
        ++eligible;
    }
    return -1;
}

// Waits for a mouse button or a key and binds it to the noted command and slot. The result is true
// when a mouse button was bound; the key path returns false even after a successful binding.
bool GHInterfaceCode_OptionsMenu::CaptureKeyboard(MXInputState* input, MXPlatform_Controller* controller)
{
    MXInputTranslator* translator = g_pKeyboardTranslator;
    if (!translator)
        return false;
    for (uint32_t edge : {INPUTSTATE_PRESSED, INPUTSTATE_RELEASED})
    {
        // BUTTON_ANY serves as a quick test, so the single buttons are not gone through when none
        // has this edge.
        if (input->GetButtonState(controller, BUTTON_ANY) != edge)
            continue;
        for (uint32_t button = BUTTON_LMB; button <= BUTTON_MB4; ++button)
        {
            if (input->GetButtonState(controller, static_cast<eInputButton>(button)) != edge)
                continue;
            const int32_t index = FindKeyboardBinding(translator);
            // There is no entry to write for this slot, so the mouse is given up for this edge and
            // the search goes on. The capture stays open.
            if (index < 0)
                break;
            // A mouse button serves one command: elsewhere it becomes no key.
            for (uint32_t command = kFirstCommand; command <= kLastCommand; ++command)
                for (int32_t i = 0; i < translator->GetCommandNumMappedInputs(command); ++i)
                {
                    int32_t kind = -1;
                    // Value and kind must both match, as a key with the same number is a different
                    // input.
                    if (translator->GetCommandMappedInput(static_cast<uint32_t>(i), command, kind) ==
                            static_cast<int32_t>(button) &&
                        kind == kMappedButton)
                        translator->SetCommandMappedInput(static_cast<uint32_t>(i), command, kMappedKey, 0,
                                                          0.0f);
                }
            // Written after the loop above. In the other order the loop would find the new binding
            // too and clear it.
            translator->SetCommandMappedInput(static_cast<uint32_t>(index), m_ulBindingCommand, kMappedButton,
                                              static_cast<int32_t>(button), 0.0f);
            ShowBindingMessage(false);
            m_bWaitingForBinding = false;
            SendKeyboardLabels();
            return true;
        }
    }
    // A key is taken when it is let go, so holding one down leaves the capture waiting.
    if (input->GetKeyState(controller, INPUTKEY_ANY) != INPUTSTATE_RELEASED)
        return false;
    // Escape closes the prompt without binding, so it cannot itself be chosen as a key here.
    if (input->GetKeyState(controller, kEscapeKey) == INPUTSTATE_RELEASED)
        ShowBindingMessage(false);
    else
    {
        int32_t key = -1;
        // If several keys are let go in the same update, the one with the lowest number is taken.
        for (int32_t k = 0; k < INPUTKEY_ANY && key < 0; ++k)
            if (input->GetKeyState(controller, static_cast<tInputKey>(k)) == INPUTSTATE_RELEASED)
                key = k;
        const int32_t index = FindKeyboardBinding(translator);
        if (key < 0)
            return false;
        // A command with no keyboard entry in that slot takes no key: the box closes rather than wait for
        // good, and the bindings stay as they were.
        if (index < 0)
        {
            MXWarning("The command '%s' has no keyboard binding %u to set - left as it is",
                      GHCommandName(m_ulBindingCommand), m_ulBindingSlot);
            ShowBindingMessage(false);
            m_bWaitingForBinding = false;
            return false;
        }
        // A key serves one command: wherever else it was bound it becomes no key.
        for (uint32_t command = kFirstCommand; command <= kLastCommand; ++command)
            for (int32_t i = 0; i < translator->GetCommandNumMappedInputs(command); ++i)
            {
                int32_t kind = -1;
                if (translator->GetCommandMappedInput(static_cast<uint32_t>(i), command, kind) == key &&
                    kind == kMappedKey)
                    translator->SetCommandMappedInput(static_cast<uint32_t>(i), command, kMappedKey, 0, 0.0f);
            }
        translator->SetCommandMappedInput(static_cast<uint32_t>(index), m_ulBindingCommand, kMappedKey, key,
                                          0.0f);
        // Dropping through a platform shares its key with moving down, so the key is written to
        // both. This must follow the clearing loop, which would otherwise remove the key from one
        // of them.
        if (m_ulBindingCommand == GHINPUTCOMMAND_DOWNTHROUGH)
            translator->SetCommandMappedInput(static_cast<uint32_t>(index), GHINPUTCOMMAND_MOVEDOWN,
                                              kMappedKey, key, 0.0f);
        ShowBindingMessage(false);
    }
    m_bWaitingForBinding = false;
    SendKeyboardLabels();
    return false;
}

// Waits for an axis or a button of the gamepad and binds it to the noted command and slot. Returns
// true once something was bound; cancelling returns false.
bool GHInterfaceCode_OptionsMenu::CaptureGamepad(MXInputState* input, MXPlatform_Controller* controller)
{
    MXInputTranslator* translator = g_pGamepadTranslator;
    GHPlayerConfigSettings* settings = GHSettings();
    if (!translator)
        return false;
    const uint32_t command = m_ulBindingCommand;
    const uint32_t slot = m_ulBindingSlot;
    // The movie shows two gamepad inputs per command, so slot 2 is refused whatever the count. A
    // command with one input accepts slot 0 alone.
    const bool slotFits = slot <= 1 && slot < GHGamepadSlots(translator, command);
    bool done = false;
    // Shared end of the axis and button paths: it writes the binding, closes the prompt and stops
    // the waiting. The drop-through command takes moving down along with it, as on the keyboard.
    auto bind = [&](int32_t kind, int32_t value, float threshold)
    {
        translator->SetCommandMappedInput(slot, command, kind, value, threshold);
        if (command == GHINPUTCOMMAND_DOWNTHROUGH)
            translator->SetCommandMappedInput(slot, GHINPUTCOMMAND_MOVEDOWN, kind, value, threshold);
        ShowBindingMessage(false);
        m_bWaitingForBinding = false;
        SendGamepadButtonData();
        done = true;
    };
    static constexpr eInputAnalogControl kAxes[6] = {
        ANALOGCONTROL_LEFT_THUMB_X,  ANALOGCONTROL_LEFT_THUMB_Y,  ANALOGCONTROL_LEFT_TRIGGER,
        ANALOGCONTROL_RIGHT_THUMB_X, ANALOGCONTROL_RIGHT_THUMB_Y, ANALOGCONTROL_RIGHT_TRIGGER};
    bool anyAxis = false;
    for (eInputAnalogControl axis : kAxes)
        anyAxis = anyAxis || input->GetAnalogValue(controller, axis) != 0.0f;
    if (anyAxis && slotFits)
        for (eInputAnalogControl axis : kAxes)
        {
            const float value = input->GetAnalogValue(controller, axis);
            // An axis has to pass half its range to be chosen, so a stick resting slightly off
            // centre at 0.1 binds nothing.
            if (value > 0.5f || value < -0.5f)
            {
                // The stored threshold is far lower than the one used for choosing and carries the
                // direction: a reading of 0.7 stores 0.05 and one of -0.8 stores -0.05.
                bind(kMappedAnalog, axis, value > 0.5f ? 0.05f : -0.05f);
                break;
            }
        }
    if (input->GetButtonState(controller, BUTTON_ANY) == INPUTSTATE_RELEASED)
        for (uint32_t button = 0; button < 16; ++button)
            if (input->GetButtonState(controller, static_cast<eInputButton>(button)) == INPUTSTATE_RELEASED)
            {
                // With a slot that does not fit, the button is ignored and the prompt stays open
                // until Escape.
                if (slotFits)
                {
                    bind(kMappedButton, static_cast<int32_t>(button), 0.0f);
                    if (settings)
                        settings->StoreCurrentGamepadConfigAsFree();
                }
                break;
            }
    if (done)
        return true;
    // Escape on the keyboard cancels a gamepad capture as well. It is reached when nothing was
    // bound in this update, so no binding needs undoing.
    if (input->GetKeyState(controller, INPUTKEY_ANY) == INPUTSTATE_RELEASED &&
        input->GetKeyState(controller, kEscapeKey) == INPUTSTATE_RELEASED)
    {
        ShowBindingMessage(false);
        m_bWaitingForBinding = false;
        SendGamepadButtonData();
    }
    return false;
}

// Passes the input to the capture for the noted device. Without a pending request it does nothing,
// so it can be called on each update.
bool GHInterfaceCode_OptionsMenu::Capture(MXInputState* input, MXPlatform_Controller* controller)
{
    if (!m_bWaitingForBinding || !input)
        return false;
    return m_ucBindingDevice == BINDING_GAMEPAD ? CaptureGamepad(input, controller)
                                                : CaptureKeyboard(input, controller);
}

// Entry point for input while the screen is open. The result is true when this update bound a
// mouse button or a gamepad input.
bool GHInterfaceCode_OptionsMenu::HandleInput(MXInputState* input)
{
    SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_A);
    MXInputProcess* process = MXInputProcess::GetInstance();
    // Without an input process the capture still runs, with a null controller.
    return Capture(input, process ? process->UpdateActiveController() : nullptr);
}
