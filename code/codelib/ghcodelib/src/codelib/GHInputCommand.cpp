/*
 * Registers the command names for reflection and picks the input translator that matches a
 * controller's device.
 */
#include "codelib/GHInputCommand.h"

#include "Platform/MXPlatformController.h"
#include "codelib/GHReflection.h"
#include "playerdata/GHPlayerDataTypes.h"

#include <iterator>

void MXEnumDeclaration<eGHInputCommand>::Declare(MXEnumConverterBase& table)
{
    static constexpr const char* kNames[] = {"MoveLeft", "MoveRight",    "MoveUp",       "MoveDown",
                                             "Jump",     "Dash",         "Overdrive",    "Shoot",
                                             "Back",     "AimUp",        "AimDown",      "AimLeft",
                                             "AimRight", "SecondWeapon", "CooldownAbil", "ShootSecondWeapon",
                                             "Interact", "DownThrough",  "OpenTutorial"};
    // Ties the list to the enum: numbering starts at 1, so the 19th name has to land on
    // OpenTutorial with value 19. A name added on one side only stops the build.
    static_assert(std::size(kNames) == GHINPUTCOMMAND_OPENTUTORIAL);
    GHAddEnumNames(table, kNames, 1);
}

MXInputTranslator* GHTranslatorFor(const MXPlatform_Controller* controller)
{
    if (!controller)
        return nullptr;
    // Any device kind other than keyboard and mouse gets the gamepad translator.
    return controller->GetDeviceKind() == MX_CONTROLLER_KIND_KEYBOARD_MOUSE ? g_pKeyboardTranslator
                                                                            : g_pGamepadTranslator;
}
