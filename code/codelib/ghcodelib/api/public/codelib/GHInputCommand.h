// The player's input commands: what tutorial panels name and what the input bindings map.
#pragma once

#include "Foundation/MXEnumConverter.h"

#include <cstdint>

enum eGHInputCommand : int32_t
{
    GHINPUTCOMMAND_NONE = 0,
    GHINPUTCOMMAND_MOVELEFT = 1,
    GHINPUTCOMMAND_MOVERIGHT = 2,
    GHINPUTCOMMAND_MOVEUP = 3,
    GHINPUTCOMMAND_MOVEDOWN = 4,
    GHINPUTCOMMAND_JUMP = 5,
    GHINPUTCOMMAND_DASH = 6,
    GHINPUTCOMMAND_OVERDRIVE = 7,
    GHINPUTCOMMAND_SHOOT = 8,
    GHINPUTCOMMAND_BACK = 9,
    GHINPUTCOMMAND_AIMUP = 10,
    GHINPUTCOMMAND_AIMDOWN = 11,
    GHINPUTCOMMAND_AIMLEFT = 12,
    GHINPUTCOMMAND_AIMRIGHT = 13,
    GHINPUTCOMMAND_SECONDWEAPON = 14,
    GHINPUTCOMMAND_COOLDOWNABIL = 15,
    GHINPUTCOMMAND_SHOOTSECONDWEAPON = 16,
    GHINPUTCOMMAND_INTERACT = 17,
    GHINPUTCOMMAND_DOWNTHROUGH = 18,
    GHINPUTCOMMAND_OPENTUTORIAL = 19,
};
template <> struct MXEnumDeclaration<eGHInputCommand>
{
    static constexpr int32_t kCount = 20;
    static void Declare(MXEnumConverterBase& table);
};

class MXInputTranslator;
class MXPlatform_Controller;
// The game's translator for the controller's kind: the keyboard's for keyboard and mouse, else the pad's.
// Null for a null controller or while that translator does not exist.
MXInputTranslator* GHTranslatorFor(const MXPlatform_Controller* controller);
