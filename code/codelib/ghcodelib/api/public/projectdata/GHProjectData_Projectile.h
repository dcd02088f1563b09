// Projectiles: the data of one kind of shot (flight, trigger shape, hit, look, shot events and curves),
// held with the shot patterns by the "gh_shotpatterns" resource, and the per-shooter overrides a weapon
// applies to a shared pattern.
#pragma once

#include "Geometry/MXVector3.h"
#include "ProjectData/MXCurve.h"
#include "Reflection/MXArray.h"
#include "actortrigger/GHActorTriggers.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHShotPattern.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

class MXCurve;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_RenderShapeMesh;
class MXProjectData_Core_Raw_ParticleSystem;
class MXAttachmentSlotTemplate;

enum eProjectileEffect : int32_t
{
    PROJECTILEEFFECT_EMPTY = 0,
    PROJECTILEEFFECT_PIERCING,
    PROJECTILEEFFECT_INCENDIARY,
    PROJECTILEEFFECT_EXPLOSIVE,
    PROJECTILEEFFECT_SHOCKING,
    PROJECTILEEFFECT_SLOWING,
    PROJECTILEEFFECT_BOUNCING,
    PROJECTILEEFFECT_STICKY,
    PROJECTILEEFFECT_SEEKING,
    PROJECTILEEFFECT_BUFF_DEBUFF,
    PROJECTILEEFFECT_HEALTHKIT_SPAWNER,
    PROJECTILEEFFECT_PATTERN,
    PROJECTILEEFFECT_GHOSTLY,
    PROJECTILEEFFECT_COUNT,
};
template <> struct MXEnumDeclaration<eProjectileEffect>
{
    static constexpr int32_t kCount = PROJECTILEEFFECT_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eGHShotTrigger : int32_t
{
    GHST_ONHIT_OBJ = 0,
    GHST_ONHIT_WALL,
    GHST_ONDIST,
    GHST_ONTIME,
    GHST_ONBOUNCE,
    GHST_ONHIT_PC,
    GHST_ONHIT_NPC,
    GHST_ONHIT_OTHER,
    GHST_DIST_STUN,
    GHST_PUSH,
    GHST_ON_DESPAWN,
    GHST_COUNT,
};
template <> struct MXEnumDeclaration<eGHShotTrigger>
{
    static constexpr int32_t kCount = GHST_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eGHShotEvent : int32_t
{
    GHSE_NO_ACTION = 0,
    GHSE_DESPAWN,
    GHSE_ADD_PATTERN,
    GHSE_TO_PATTERN,
    GHSE_REDIRECT,
    GHSE_ADD_PATTERN_ONCE,
    GHSE_TO_CHOKE,
    GHSE_SPAWN_PREFAB,
    GHSE_ADD_PATTERN_AIMED,
    GHSE_ADD_PATTERN_AIMED_ONCE,
    GHSE_COUNT,
};
template <> struct MXEnumDeclaration<eGHShotEvent>
{
    static constexpr int32_t kCount = GHSE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eGHProjectileCurveType : int32_t
{
    GH_CURVE_CLAMP = 0,
    GH_CURVE_REPEAT,
    GH_CURVE_PINGPONG,
    GH_CURVE_TYPE_COUNT,
};
template <> struct MXEnumDeclaration<eGHProjectileCurveType>
{
    static constexpr int32_t kCount = GH_CURVE_TYPE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eGHExplosionStage : int32_t
{
    GH_EXPLOSION_NONE = 0,
    GH_EXPLOSION_INERT,
    GH_EXPLOSION_PRIMED,
    GH_EXPLOSION_BLAST,
    GH_EXPLOSION_COUNT,
};
template <> struct MXEnumDeclaration<eGHExplosionStage>
{
    static constexpr int32_t kCount = GH_EXPLOSION_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// The effects a projectile and its shooter play, resolved by name; each overdrive variant follows its
// plain effect, so a projectile plays value + 1 for overdrive shots.
enum eGHProjectileEffects : int32_t
{
    GH_PROJECTILEEFFECT_SHOTPATTERN_FIRE = 0,
    GH_PROJECTILEEFFECT_SHOTPATTERN_FIRE_OVERDRIVE,
    GH_PROJECTILEEFFECT_SHOTPATTERN_MUZZLEFLASH,
    GH_PROJECTILEEFFECT_ONBOUNCE,
    GH_PROJECTILEEFFECT_ONBOUNCE_OVERDRIVE,
    GH_PROJECTILEEFFECT_ONDISTANCE,
    GH_PROJECTILEEFFECT_ONDISTANCE_OVERDRIVE,
    GH_PROJECTILEEFFECT_ONTIME,
    GH_PROJECTILEEFFECT_ONTIME_OVERDRIVE,
    GH_PROJECTILEEFFECT_ONHIT_OBJECT,
    GH_PROJECTILEEFFECT_ONHIT_OBJECT_OVERDRIVE,
    GH_PROJECTILEEFFECT_ONHIT_WALL,
    GH_PROJECTILEEFFECT_ONHIT_WALL_OVERDRIVE,
    GH_PROJECTILEEFFECT_ONFLYING,
    GH_PROJECTILEEFFECT_ONFLYING_OVERDRIVE,
    GH_PROJECTILEEFFECT_ONFLYING_GOOP,
    GH_PROJECTILEEFFECT_ONFLYING_GOOP_OVERDRIVE,
    GH_PROJECTILEEFFECT_ONFLYING_FIRE,
    GH_PROJECTILEEFFECT_ONFLYING_FIRE_OVERDRIVE,
    GH_PROJECTILEEFFECT_ONFLYING_SHOCK,
    GH_PROJECTILEEFFECT_ONFLYING_SHOCK_OVERDRIVE,
    GH_PROJECTILEEFFECT_ONFLYING_EXPLOSIVE,
    GH_PROJECTILEEFFECT_ONFLYING_EXPLOSIVE_OVERDRIVE,
    GH_PROJECTILEEFFECT_DESPAWN,
    GH_PROJECTILEEFFECT_ONSPAWN,
    GH_PROJECTILEEFFECT_ONFLYING_PATTERN,
    GH_PROJECTILEEFFECT_ONFLYING_PATTERN_OVERDRIVE,
    GH_PROJECTILEEFFECT_ONFLYING_SPECIAL,
    GH_PROJECTILEEFFECT_WEAPON_CHARGE_UP,
    GH_PROJECTILEEFFECT_WEAPON_CHARGE_LOOP,
    GH_PROJECTILEEFFECT_COUNT,
};
template <> struct MXEnumDeclaration<eGHProjectileEffects>
{
    static constexpr int32_t kCount = GH_PROJECTILEEFFECT_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// The contact tags a projectile obeys.
enum eGHProjectileTags : int32_t
{
    GH_PROJECTILETAG_BLOCK_PLAYER = 0,
    GH_PROJECTILETAG_BLOCK_MOB,
    GH_PROJECTILETAG_RECEIVE_PLAYER_DAMAGE,
    GH_PROJECTILETAG_RECEIVE_MOB_DAMAGE,
    GH_PROJECTILETAG_HAZARD,
    GH_PROJECTILETAG_PASS,
    GH_PROJECTILETAG_COUNT,
};
template <> struct MXEnumDeclaration<eGHProjectileTags>
{
    static constexpr int32_t kCount = GH_PROJECTILETAG_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

class MXProjectData_ContactTag;
class MXProjectData_Core_Raw_Effect;
// The contact tag named like the value, resolved once per cache lifetime; null when no tag has the name.
MXProjectData_ContactTag* GHGetProjectileTag(eGHProjectileTags tag);
// The effect resource named like the value; null when none has the name.
MXProjectData_Core_Raw_Effect* GHGetProjectileEffect(eGHProjectileEffects effect);

// Element procs of a projectile, a fire hazard or a push area.
struct GHProjectData_ElementDropDown
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ElementDropDown)
    bool m_bGoopy = false;
    float m_fGoopyProc = 0.0f;
    bool m_bFlaming = false;
    float m_fFlamingProc = 0.0f;
    bool m_bProcExplosive = false;
    float m_fExplosiveProc = 0.0f;
    eGHExplosionStage m_eExplosive = GH_EXPLOSION_NONE;
    bool m_bShocking = false;
    float m_fShockingProc = 0.0f;
};

// One rule of a projectile: when the trigger happens, do the event.
struct GHProjectData_ProjectileEvent
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ProjectileEvent)
    eGHShotTrigger m_eShotTrigger = GHST_ONHIT_OBJ;
    eGHShotEvent m_eShotEvent = GHSE_NO_ACTION;
    float m_fEventData = 0.0f;
    float m_fEventAccumulator = 0.0f; // never declared: counts on a projectile's own copy
    float m_fTriggerData = 0.0f;
    GHProjectData_ShotPattern* m_pShotPattern = nullptr;      // not owned
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab = nullptr;  // not owned
    MXAttachmentSlotTemplate* m_pShooterAttachment = nullptr; // not owned
    MXAttachmentSlotTemplate* m_pPrefabAttachment = nullptr;  // not owned

    // The trigger's name, or "[ERROR]" for a value outside the table.
    std::string GetDisplayName() const;
};

// A value over a projectile's flight time, shaped by a curve of heights 0..1.
struct GHProjectData_ProjectileCurve
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ProjectileCurve)
    GHProjectData_ProjectileCurve();
    GHProjectData_ProjectileCurve(const GHProjectData_ProjectileCurve&) = delete;
    GHProjectData_ProjectileCurve& operator=(const GHProjectData_ProjectileCurve&) = delete;
    ~GHProjectData_ProjectileCurve();

    float m_fMinValue = 0.0f;
    float m_fMaxValue = 100.0f;
    float m_fDuration = 5.0f; // seconds mapped onto x 0..1
    eGHProjectileCurveType m_eCurveType = GH_CURVE_CLAMP;
    MXCurve* m_pCurve = nullptr; // owned

    // The value after `seconds` of flight; 0 without a curve or with a zero duration. Allocates nothing.
    // Inline: every shot with a speed or rotation curve evaluates it every frame.
    float Evaluate(float seconds) const;
};

// std::floor to the bit, without the library call the default instruction set makes of it: only below
// 2^23 may a float have a fraction, and there it fits an int32; NaN and infinities are their own floor.
inline float GHCurveFloor(float x)
{
    if (!(std::fabs(x) < 8388608.0f))
        return x;
    const float truncated = static_cast<float>(static_cast<int32_t>(x));
    // copysign keeps floor(-0) at -0.
    return truncated > x ? truncated - 1.0f : std::copysign(truncated, x);
}

inline float GHProjectData_ProjectileCurve::Evaluate(float seconds) const
{
    if (!m_pCurve || m_fDuration == 0.0f)
        return 0.0f;
    float x = seconds / m_fDuration;
    switch (m_eCurveType)
    {
    case GH_CURVE_CLAMP:
        x = std::clamp(x, 0.0f, 1.0f);
        break;
    case GH_CURVE_REPEAT:
        x -= GHCurveFloor(x);
        break;
    case GH_CURVE_PINGPONG:
        x = 2.0f * (x * 0.5f - GHCurveFloor(x * 0.5f));
        if (x >= 1.0f)
            x = 2.0f - x;
        break;
    default:
        return 0.0f;
    }
    return m_fMinValue + (m_fMaxValue - m_fMinValue) * m_pCurve->Evaluate(x).y;
}

class GHProjectData_Projectile : public MXXRefObject<GHProjectData_Projectile>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_Projectile)
    GHProjectData_Projectile() = default;
    GHProjectData_Projectile(const GHProjectData_Projectile&) = delete;
    GHProjectData_Projectile& operator=(const GHProjectData_Projectile&) = delete;
    ~GHProjectData_Projectile() override;

    // m_fSpeed, never above the global projectile block's maximum.
    float GetClampedSpeed() const;

    std::string m_strName = "[DEFAULT]";
    std::string m_strDescription = "Put your description here!";
    bool m_bOkToModify = true;
    bool m_bLinked = false;
    float m_fRange = 0.0f;
    MXVector3 m_vPath{0.0f, 0.0f, 0.0f};
    float m_fRadius = 0.0f;
    MXVector3 m_vTriggerMin{0.0f, 0.0f, 0.0f}; // stored as "m_vRectangularTriggerShape.m_vMin"
    MXVector3 m_vTriggerMax{0.0f, 0.0f, 0.0f}; // stored as "m_vRectangularTriggerShape.m_vMax"
    float m_fTriggerRotationOffset = 0.0f;
    bool m_bIgnoreBlockingShields = false;
    float m_fSpeed = 0.0f;
    float m_fGravity = 0.0f;
    bool m_bBounce = false;
    int32_t m_iFinalBounce = 0;
    bool m_bStaysAttachedToParent = false;
    bool m_bForceInvertRotation = false;
    bool m_bMirrorInvertsRotation = false;
    bool m_bMirrorInvertsGeometry = true;
    bool m_bParentIsOriginalShooter = false;
    bool m_bHitAll = false;
    bool m_bHitSelf = false;
    float m_fDamage = 0.0f;
    bool m_bRequiresLineOfSightForDamage = false;
    eGHForceClass m_eForceClass = GH_FORCECLASS_0;
    float m_fForceValue = 0.0f;
    float m_fRagdollForce = 0.0f;
    bool m_bAutoProcPierce = false;
    bool m_bCanCatch = false;
    bool m_bGhostly = false;
    bool m_bPiercing = false;
    bool m_bActivatesProcs = true;
    MXProjectData_Core_Raw_RenderShapeMesh* m_pMeshShape = nullptr;    // not owned
    MXProjectData_Core_Raw_ParticleSystem* m_pParticleShape = nullptr; // not owned
    GHProjectData_ElementDropDown m_elementDropDown;
    // The lists own their entries: each object of the archive has exactly one owner.
    MXArray<GHProjectData_ProjectileEvent*> m_apEvents;
    MXArray<MXProjectData_Core_Raw_EffectBank_Ref*> m_apEffectBanks;
    MXArray<GHProjectData_ProjectileCurve*> m_apSpeedCurve;    // only the first is used
    MXArray<GHProjectData_ProjectileCurve*> m_apRotationCurve; // only the first is used
};

struct GHProjectData_ProjectileRef
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ProjectileRef)
    GHProjectData_Projectile* m_pProjectile = nullptr; // not owned
};

struct GHProjectData_ShotPatternRef
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ShotPatternRef)
    GHProjectData_ShotPattern* m_pShotPattern = nullptr; // not owned
};

// The root of a shot-pattern resource; owns its patterns and projectiles.
struct GHProjectData_ShotPatternsTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ShotPatternsTopLevel)
    GHProjectData_ShotPatternsTopLevel() = default;
    GHProjectData_ShotPatternsTopLevel(const GHProjectData_ShotPatternsTopLevel&) = delete;
    GHProjectData_ShotPatternsTopLevel& operator=(const GHProjectData_ShotPatternsTopLevel&) = delete;
    ~GHProjectData_ShotPatternsTopLevel();

    MXArray<GHProjectData_ShotPattern*> m_pShotPatterns;
    MXArray<GHProjectData_Projectile*> m_apProjectiles;
};

// What one shooter's weapon upgrades change on a pattern it fires. Kept by the shooter, never written into
// the shared pattern, so other shooters of the same pattern keep its data.
struct tGHShotPatternOverrides
{
    bool m_bUseEffectBanksOverride = false;
    std::vector<MXProjectData_Core_Raw_EffectBank_Ref*> m_apEffectBanksOverride; // not owned
    bool m_bUseElementOverrides = false;
    GHProjectData_Projectile* m_pProjectileOverride = nullptr; // not owned; null keeps each element's own
    float m_fFireDelayOverride = 0.0f;

    void Clear();
};

// The projectile an element fires for this shooter, or null when it fires nothing.
GHProjectData_Projectile* GHGetFiredProjectile(const GHProjectData_ShotPattern_Element& element,
                                               const tGHShotPatternOverrides* overrides);
float GHGetFireDelay(const GHProjectData_ShotPattern_Element& element,
                     const tGHShotPatternOverrides* overrides);
// The vibration effect index of a pattern, or -1 for none (values past the table, the default among them).
int32_t GHGetVibrationIndex(const GHProjectData_ShotPattern& pattern);
