/*
 * Supplies the display names of the eGHHeroEffects values and turns hero effect and vibration enum
 * values into the project data linked to them. Declare feeds the name array into the enum's
 * converter table. The two getters then hand a converter, a wanted data type and the numeric enum
 * value to the shared MXCachedXRefLookup, so neither keeps a table of its own.
 */
#include "actorcode/GHHeroEffects.h"

#include "Particles/MXProjectData_Core_EffectBank.h"
#include "codelib/GHReflection.h"
#include "process/MXCachedXRefLookup.h"

#include <iterator>

namespace
{
// The strings carry no enum values, so position alone ties a name to its effect: index 0 is
// "Hero_Jetpack", index 1 "Hero_JumpBoot_L". Insert or move an entry together with its enumerator.
const char* const kGHHeroEffectNames[] = {"Hero_Jetpack",
                                          "Hero_JumpBoot_L",
                                          "Hero_JumpBoot_R",
                                          "Hero_Health_5",
                                          "Hero_Health_4",
                                          "Hero_Health_3",
                                          "Hero_Health_2",
                                          "Hero_Health_1",
                                          "Hero_Invulnerability",
                                          "Hero_Offscreen",
                                          "Hero_Jump",
                                          "Hero_Hover",
                                          "Hero_Dash",
                                          "Hero_DashImpact",
                                          "Hero_DashImpact_Horizontal",
                                          "Hero_Hit",
                                          "Hero_Land",
                                          "Hero_Footstep_L",
                                          "Hero_Footstep_R",
                                          "Goopy",
                                          "Hero_Back_Glow",
                                          "Hero_Weapon_Break",
                                          "Hero_Armor_Break",
                                          "Hero_Armor_Gain",
                                          "Hero_Death",
                                          "Hero_Reviving",
                                          "Hero_Revived",
                                          "Hero_Overdrive_Gain",
                                          "Hero_Overdrive_Pull",
                                          "Hero_Overdrive_Loss",
                                          "Hero_HealKit",
                                          "Hero_Overdrive_Warning",
                                          "Hero_Offscreen_Teleport",
                                          "Hero_Secondary_Weapon_Charged",
                                          "Hero_Secondary_Weapon_Reloaded",
                                          "[NONE]"};
// Stops the build when a name is missing or surplus, with "[NONE]" counted as an entry. Two
// swapped names still pass, since the sizes stay equal.
static_assert(std::size(kGHHeroEffectNames) == MXEnumDeclaration<eGHHeroEffects>::kCount);

} // namespace

void MXEnumDeclaration<eGHHeroEffects>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHHeroEffectNames);
}

MXProjectData_Core_Raw_Effect* GHGetHeroEffect(eGHHeroEffects effect)
{
    // The reflected type in the request and the type in the cast must change together, because
    // static_cast does no check at run time.
    return static_cast<MXProjectData_Core_Raw_Effect*>(MXCachedXRefLookup::GetInstance()->Lookup(
        &MXEnumConverter<eGHHeroEffects>::Get(), MXProjectData_Core_Raw_Effect::GetReflectedDataType(),
        static_cast<uint32_t>(effect)));
}

MXActorComponent_ControllerVibration::VibrationEffect* GHGetVibrationEffect(eGHVibration vibration)
{
    // Takes the same route as GHGetHeroEffect, but keyed by the eGHVibration converter, so equal
    // numbers in the two enums remain separate requests.
    return static_cast<MXActorComponent_ControllerVibration::VibrationEffect*>(
        MXCachedXRefLookup::GetInstance()->Lookup(
            &MXEnumConverter<eGHVibration>::Get(),
            MXActorComponent_ControllerVibration::VibrationEffect::GetReflectedDataType(),
            static_cast<uint32_t>(vibration)));
}
