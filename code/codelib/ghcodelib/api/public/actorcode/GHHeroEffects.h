// The hero's effects and controller vibrations (eGHVibration is the shot patterns'), named like their
// resources: code asks by value, the names are resolved once and cached.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "actorcomponents/MXActorComponent_ControllerVibration.h"
#include "projectdata/GHShotPattern.h"

#include <cstdint>

class MXProjectData_Core_Raw_Effect;

enum eGHHeroEffects : int32_t
{
    GHHEROEFFECT_JETPACK = 0,
    GHHEROEFFECT_JUMPBOOT_L = 1,
    GHHEROEFFECT_JUMPBOOT_R = 2,
    GHHEROEFFECT_HEALTH_5 = 3,
    GHHEROEFFECT_HEALTH_4 = 4,
    GHHEROEFFECT_HEALTH_3 = 5,
    GHHEROEFFECT_HEALTH_2 = 6,
    GHHEROEFFECT_HEALTH_1 = 7,
    GHHEROEFFECT_INVULNERABILITY = 8,
    GHHEROEFFECT_OFFSCREEN = 9,
    GHHEROEFFECT_JUMP = 10,
    GHHEROEFFECT_HOVER = 11,
    GHHEROEFFECT_DASH = 12,
    GHHEROEFFECT_DASHIMPACT = 13,
    GHHEROEFFECT_DASHIMPACT_HORIZONTAL = 14,
    GHHEROEFFECT_HIT = 15,
    GHHEROEFFECT_LAND = 16,
    GHHEROEFFECT_FOOTSTEP_L = 17,
    GHHEROEFFECT_FOOTSTEP_R = 18,
    GHHEROEFFECT_GOOPY = 19,
    GHHEROEFFECT_BACK_GLOW = 20,
    GHHEROEFFECT_WEAPON_BREAK = 21,
    GHHEROEFFECT_ARMOR_BREAK = 22,
    GHHEROEFFECT_ARMOR_GAIN = 23,
    GHHEROEFFECT_DEATH = 24,
    GHHEROEFFECT_REVIVING = 25,
    GHHEROEFFECT_REVIVED = 26,
    GHHEROEFFECT_OVERDRIVE_GAIN = 27,
    GHHEROEFFECT_OVERDRIVE_PULL = 28,
    GHHEROEFFECT_OVERDRIVE_LOSS = 29,
    GHHEROEFFECT_HEALKIT = 30,
    GHHEROEFFECT_OVERDRIVE_WARNING = 31,
    GHHEROEFFECT_OFFSCREEN_TELEPORT = 32,
    GHHEROEFFECT_SECONDARY_WEAPON_CHARGED = 33,
    GHHEROEFFECT_SECONDARY_WEAPON_RELOADED = 34,
    GHHEROEFFECT_COUNT = 35,
};
template <> struct MXEnumDeclaration<eGHHeroEffects>
{
    static constexpr int32_t kCount = 36; // the last is "[NONE]"
    static void Declare(MXEnumConverterBase& table);
};

// Null when no effect resource has the value's name.
MXProjectData_Core_Raw_Effect* GHGetHeroEffect(eGHHeroEffects effect);
MXActorComponent_ControllerVibration::VibrationEffect* GHGetVibrationEffect(eGHVibration vibration);
