#include "codelib/GHInputCommand.h"

#include <iterator>

void MXEnumDeclaration<eGHInputCommand>::Declare(MXEnumConverterBase& table)
{
    static constexpr const char* kNames[] = {"MoveLeft", "MoveRight",    "MoveUp",       "MoveDown",
                                             "Jump",     "Dash",         "Overdrive",    "Shoot",
                                             "Back",     "AimUp",        "AimDown",      "AimLeft",
                                             "AimRight", "SecondWeapon", "CooldownAbil", "ShootSecondWeapon",
                                             "Interact", "DownThrough",  "OpenTutorial"};
    static_assert(std::size(kNames) == GHINPUTCOMMAND_OPENTUTORIAL);
    for (uint32_t i = 0; i < std::size(kNames); ++i)
        table.AddString(i + 1, kNames[i]);
}
