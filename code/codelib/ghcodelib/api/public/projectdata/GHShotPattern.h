// Shot patterns: the projectiles a shooter fires in one go or as a salvo. Hero classes, the global
// configuration, enemies, upgrades and trigger payloads point to them; shots carry them by reference.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"

#include <cstdint>
#include <string>
#include <vector>

class GHProjectData_Projectile;
class MXProjectData_Core_Raw_ActorPrefab;
struct MXProjectData_Core_Raw_EffectBank_Ref;
struct tGHShotPatternOverrides;

// Controller vibration effects, named as the effects themselves.
enum eGHVibration : int32_t
{
    GH_VIBRATION_HERO_HURT = 0,
    GH_VIBRATION_HERO_LOSE_ARMOR,
    GH_VIBRATION_HERO_SHOOT,
    GH_VIBRATION_HERO_DASH_HIT_OBJECT,
    GH_VIBRATION_HERO_DASH_HIT_WALL,
    GH_VIBRATION_HERO_ARC_PULL,
    GH_VIBRATION_HERO_PICKUP,
    GH_VIBRATION_HERO_RESTORE_ARMOR,
    GH_VIBRATION_COUNT,
};
template <> struct MXEnumDeclaration<eGHVibration>
{
    static constexpr int32_t kCount = GH_VIBRATION_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// One shot of a pattern, owned by it.
struct GHProjectData_ShotPattern_Element
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ShotPattern_Element)
    float m_fProjAngle = 0.0f;                         // degrees
    float m_fFireDelay = 0.0f;                         // seconds before the element fires again
    float m_fFireDelayOverride = 0.0f;                 // used instead while m_bOverride is set
    float m_fSalvoDelay = 0.0f;                        // salvo patterns: from the salvo's start to this shot
    GHProjectData_Projectile* m_pProjectile = nullptr; // not owned
    GHProjectData_Projectile* m_pProjectileOverride = nullptr; // not owned; wins when set
    bool m_bShootInLocalSpace = true;                          // the angle is relative to the aim
    bool m_bOverride = false;                                  // run-time only, never declared

    // The projectile this element fires, or null when it fires nothing.
    GHProjectData_Projectile* GetFiredProjectile() const
    {
        return m_pProjectileOverride ? m_pProjectileOverride : m_pProjectile;
    }
};

class GHProjectData_ShotPattern : public MXXRefObject<GHProjectData_ShotPattern>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ShotPattern)
    GHProjectData_ShotPattern() = default;
    GHProjectData_ShotPattern(const GHProjectData_ShotPattern&) = delete;
    GHProjectData_ShotPattern& operator=(const GHProjectData_ShotPattern&) = delete;
    virtual ~GHProjectData_ShotPattern();

    std::string m_strName = "[DEFAULT]";
    std::string m_strDescription = "Put your description here for what this shot pattern should be used for";
    MXArray<GHProjectData_ShotPattern_Element*> m_apElements;                // owned, in firing order
    MXArray<MXProjectData_Core_Raw_EffectBank_Ref*> m_apEffectBanks;         // owned
    MXArray<MXProjectData_Core_Raw_EffectBank_Ref*> m_apEffectBanksOverride; // owned
    bool m_bRandom = false;
    bool m_bIsSalvo = false;
    float m_fRecoilPower = 0.0f;
    bool m_bMirroring = true;
    bool m_bRestartFireEffectWithShot = true;
    eGHVibration m_eVibrationEffect = GH_VIBRATION_COUNT;                      // reads "[NONE]": no vibration
    MXProjectData_Core_Raw_ActorPrefab* m_pOverrideProjectilePrefab = nullptr; // not owned
    std::string m_strOverrideBone;
    bool m_bOverride = false; // run-time only, never declared

    // Whether the element angles are negated for this aim angle (degrees, any range): the pattern
    // faces the other way when the aim lies strictly between 90 and 270 degrees.
    bool IsMirrored(float aimAngleDegrees) const;
    // The element's direction (degrees) for an aim angle.
    float GetShotAngle(const GHProjectData_ShotPattern_Element& element, float aimAngleDegrees) const;
    // The fire effect banks in force: the shooter's override list while it is on (even empty), else the
    // pattern's own. Empties `out` first and keeps its capacity.
    void GetEffectBanks(std::vector<MXProjectData_Core_Raw_EffectBank_Ref*>& out,
                        const tGHShotPatternOverrides* overrides = nullptr) const;
};
