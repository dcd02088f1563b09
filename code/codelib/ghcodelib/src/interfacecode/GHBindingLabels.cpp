/*
 * Turns the inputs mapped to a command into the label texts shown in the interface. Both label
 * functions walk the translator's mappings in order, sort them by element kind and fill the
 * caller's array up to a given count. GHCommandBindingTriple builds on them with a count of one,
 * choosing keyboard or gamepad and, for the gamepad, the session's gamepad mode.
 */
#include "interfacecode/GHBindingLabels.h"

#include "Foundation/MXEnumConverter.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputTranslator.h"
#include "Input/MXInputTypes.h"
#include "gamestates/GHGameStateConventions.h"
#include "playerdata/GHPlayerDataTypes.h"

#include <cstdio>

namespace
{
constexpr int32_t kElementButton = 0;
constexpr int32_t kElementKey = 1;
constexpr int32_t kElementAnalog = 2;
// Only the first two mappings of a command are a gamepad's.
constexpr uint32_t kGamepadMappings = 2;
constexpr int32_t kGamepadButtons = 16;
constexpr int32_t kAnalogControls = 15;
} // namespace

const char* GHGamepadButtonName(uint32_t button)
{
    const char* name = MXEnumConverter<eInputButton>::Get().GetString(static_cast<int32_t>(button));
    return name ? name : "[ERROR]";
}

// Writes at most count labels and returns how many were written, so labels must have room for
// count entries. Entries past the result are left as they were, and a null translator gives 0.
uint32_t GHKeyboardLabels(MXInputTranslator* translator, uint32_t command, std::string* labels,
                          uint32_t count, bool blankUnbound)
{
    uint32_t found = 0;
    const int32_t mapped = translator ? translator->GetCommandNumMappedInputs(command) : 0;
    MXInputProcess* input = MXInputProcess::GetInstance();
    for (int32_t i = 0; i < mapped && found < count; ++i)
    {
        // Starts at -1, which matches none of the element kinds, so a mapping whose kind is not
        // filled in produces no keyboard label.
        int32_t kind = -1;
        const int32_t value = translator->GetCommandMappedInput(static_cast<uint32_t>(i), command, kind);
        if (kind == kElementKey)
        {
            std::string name;
            if (input)
                input->GetKeyName(value, name);
            // An unbound key still uses up a place in the array. With blankUnbound it appears as
            // an empty text instead of str_none.
            labels[found++] = blankUnbound && name == "str_none" ? std::string() : name;
        }
        else if (kind == kElementButton && i >= static_cast<int32_t>(kGamepadMappings))
            labels[found++] = std::string("str_") + GHGamepadButtonName(static_cast<uint32_t>(value));
    }
    return found;
}

// The two modes count differently. Outside free mode anything but a valid pad button is skipped
// and takes no place, while in free mode each mapping takes one, if need be with empty texts.
uint32_t GHGamepadLabels(MXInputTranslator* translator, uint32_t command, bool freeMode,
                         tGHBindingLabel* labels, uint32_t count)
{
    uint32_t found = 0;
    const int32_t mapped = translator ? translator->GetCommandNumMappedInputs(command) : 0;
    for (int32_t i = 0; i < mapped && found < count; ++i)
    {
        int32_t kind = -1;
        const int32_t value = translator->GetCommandMappedInput(static_cast<uint32_t>(i), command, kind);
        const bool padMapping = i < static_cast<int32_t>(kGamepadMappings);
        const bool button = kind == kElementButton && padMapping && value >= 0 && value < kGamepadButtons;
        tGHBindingLabel label;
        if (!freeMode)
        {
            if (!button)
                continue;
            label.m_strKey = std::string("str_") + GHGamepadButtonName(static_cast<uint32_t>(value));
            label.m_strText = GHGamepadButtonName(static_cast<uint32_t>(value));
        }
        else if (button && value >= BUTTON_DPAD_UP)
        {
            label.m_strKey = " ";
            label.m_strText = GHGamepadButtonName(static_cast<uint32_t>(value));
        }
        else if (button)
        {
            // The pad's printed numbers: the two shoulder pairs share a number each.
            const int32_t number = value + 1 - (value >= 5 ? 1 : 0) - (value >= 7 ? 1 : 0);
            char key[16];
            std::snprintf(key, sizeof(key), "B%i", number);
            label.m_strKey = key;
            label.m_strText = "Button";
        }
        else if (kind == kElementAnalog && padMapping && value >= 0 && value < kAnalogControls)
        {
            char key[16];
            // Analog controls count from one on screen, so value 0 reads A1 and value 14 reads
            // A15.
            std::snprintf(key, sizeof(key), "A%i", value + 1);
            label.m_strKey = key;
            const char* name = MXEnumConverter<eInputAnalogControl>::Get().GetString(value);
            label.m_strText = name ? name : "[ERROR]";
        }
        // Any other mapping still takes its place, empty.
        labels[found++] = std::move(label);
    }
    return found;
}

// Texts stay empty when the command has no fitting mapping. For the keyboard only the first text
// is filled, and m_bThird keeps its initial value.
tGHBindingTriple GHCommandBindingTriple(uint32_t command, bool keyboard)
{
    tGHBindingTriple triple;
    if (keyboard)
    {
        GHKeyboardLabels(g_pKeyboardTranslator, command, &triple.m_strFirst, 1);
        return triple;
    }
    const GHPlayerConfigSettings* settings = GHGetSessionSettings();
    // Without session settings the pad counts as not free, so the plain button names are used.
    const bool freeMode = settings && settings->m_eGamepadMode == GAMEPADMODE_FREE;
    triple.m_bThird = !freeMode;
    tGHBindingLabel pad;
    // With a count of one, free mode shows the first mapping even if its label is empty, whereas
    // the other mode searches on to the first pad button.
    if (GHGamepadLabels(g_pGamepadTranslator, command, freeMode, &pad, 1))
    {
        triple.m_strFirst = pad.m_strKey;
        triple.m_strSecond = pad.m_strText;
    }
    return triple;
}
