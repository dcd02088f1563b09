// What a prompt shows for the input a command is bound to, from the live bindings: the key's display name
// (or a mouse button's) for keyboard-and-mouse players, the button's key and text for gamepad players.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

class MXInputTranslator;

struct tGHBindingLabel
{
    std::string m_strKey;
    std::string m_strText;
};

// The first labels of the command's mappings in the translator, at most `count`; how many were found.
// Keys give their display name (with blankUnbound, an unbound key's "str_none" shows nothing), buttons
// from the third mapping on give "str_" and the button's name.
uint32_t GHKeyboardLabels(MXInputTranslator* translator, uint32_t command, std::string* labels,
                          uint32_t count, bool blankUnbound = true);
// As above for a gamepad: in free mode buttons are numbered ("B6") and analog controls named ("A3"); in
// the fixed layouts a button is its name.
uint32_t GHGamepadLabels(MXInputTranslator* translator, uint32_t command, bool freeMode,
                         tGHBindingLabel* labels, uint32_t count);
// The gamepad button table's name, "[ERROR]" outside it.
const char* GHGamepadButtonName(uint32_t button);

// What a prompt sends for the key that answers it: for a keyboard-and-mouse player the key's name, nothing
// and true; for a pad player the button's key, its text and whether the pad has a fixed layout. Read from
// the live translators and settings.
struct tGHBindingTriple
{
    std::string m_strFirst;
    std::string m_strSecond;
    bool m_bThird = true;
};
tGHBindingTriple GHCommandBindingTriple(uint32_t command, bool keyboard);
