#include "codelib/GHInputCommand.h"

#include "codelib/GHReflection.h"

#include <iterator>

void MXEnumDeclaration<eGHInputCommand>::Declare(MXEnumConverterBase& table)
{
    static constexpr const char* kNames[] = {"MoveLeft", "MoveRight",    "MoveUp",       "MoveDown",
                                             "Jump",     "Dash",         "Overdrive",    "Shoot",
                                             "Back",     "AimUp",        "AimDown",      "AimLeft",
                                             "AimRight", "SecondWeapon", "CooldownAbil", "ShootSecondWeapon",
                                             "Interact", "DownThrough",  "OpenTutorial"};
    static_assert(std::size(kNames) == GHINPUTCOMMAND_OPENTUTORIAL);
    GHAddEnumNames(table, kNames, 1);
}
