// The parts mobs are assembled from in the data: a body (movement, push weight, health, hit reactions,
// melee and charge), a weapon (ranges, pattern and timing of the ranged attack) and a modifier without data,
// with the two small records they share and the mob-components resource's root.
#pragma once

#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"
#include "playerdata/GHPlayerDataTypes.h"

#include <cstdint>
#include <string>

class MXProjectData_Core_Raw_ActorPrefab;
class GHProjectData_MultiplayerDamageScaler;
class GHProjectData_ShotPattern;

enum eMovementType : int32_t
{
    MOBMOVEMENT_GROUND_BASIC = 0,
    MOBMOVEMENT_GROUND_JUMPER = 1,
    MOBMOVEMENT_RAIL = 2,
    MOBMOVEMENT_AIRBORNE = 3,
    MOBMOVEMENT_SPIRAL = 4,
    MOBMOVEMENT_COUNT = 5,
};
template <> struct MXEnumDeclaration<eMovementType>
{
    static constexpr int32_t kCount = MOBMOVEMENT_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// A push of force class c moves a mob only when c exceeds the mob's effective weight class.
enum eGHWeightClass : int32_t
{
    GH_WEIGHTCLASS_0 = 0,
    GH_WEIGHTCLASS_1 = 1,
    GH_WEIGHTCLASS_2 = 2,
    GH_WEIGHTCLASS_3 = 3,
    GH_WEIGHTCLASS_4 = 4,
    GH_WEIGHTCLASS_5 = 5,
    GH_WEIGHTCLASS_6 = 6,
    GH_WEIGHTCLASS_COUNT = 7,
};
template <> struct MXEnumDeclaration<eGHWeightClass>
{
    static constexpr int32_t kCount = GH_WEIGHTCLASS_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// The phases of an attack, in the order they run.
enum eGHAttackPhase : uint32_t
{
    ATTACK_PREPARATION = 0,
    ATTACK_IMINNENT = 1,
    ATTACK_COMMITTED = 2,
    ATTACK_RECOVERY = 3,
    ATTACK_PHASE_COUNT = 4,
};
template <> struct MXEnumDeclaration<eGHAttackPhase>
{
    static constexpr int32_t kCount = ATTACK_PHASE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// Duration (seconds) and the attacker's move speed of each phase. Stored alternating phase by phase.
struct tGhAttackTiming
{
    MX_DECLARE_REFLECTED_TYPE(tGhAttackTiming)
    using ePhase = eGHAttackPhase;
    float m_pfTimes[ATTACK_PHASE_COUNT] = {0.1f, 0.1f, 0.1f, 0.1f};
    float m_pfMoveSpeed[ATTACK_PHASE_COUNT] = {0.0f, 0.0f, 500.0f, 0.0f};
};

// One hit-reaction value (a time or a distance) and the damping the mob code scales it by a push with.
struct tHitReactionParameter
{
    MX_DECLARE_REFLECTED_TYPE(tHitReactionParameter)
    float m_fBase = 0.0f;
    float m_fRelevance = 0.0f;
};

enum eGHHitReaction : uint32_t
{
    HITREACTION_STUN_DURATION = 0,
    HITREACTION_STAGGER_DISTANCE = 1,
    HITREACTION_STAGGER_DURATION = 2,
    HITREACTION_LAUNCH_DISTANCE = 3,
    HITREACTION_LAUNCH_DURATION = 4,
    HITREACTION_LAUNCH_EXTRA_DISTANCE = 5,
    HITREACTION_COUNT = 6,
};

class GHMobComponent_Body : public MXXRefObject<GHMobComponent_Body>
{
    MX_DECLARE_REFLECTED_TYPE(GHMobComponent_Body)
    GHMobComponent_Body();
    GHMobComponent_Body(const GHMobComponent_Body&) = delete;
    GHMobComponent_Body& operator=(const GHMobComponent_Body&) = delete;
    ~GHMobComponent_Body() override = default;

    // The kill counter slot of this body's kills; false, with a warning, when the stored category is not
    // one of the 47 (data may hold "[NONE]" or any other number): such kills are not counted.
    bool GetCountedKillCategory(eKillCategory& category) const;

    std::string m_strName = "[DEFAULT]";
    eMovementType m_eMovementType = MOBMOVEMENT_GROUND_BASIC;
    float m_fThreat = 1.0f;
    eGHWeightClass m_eWeightClass = GH_WEIGHTCLASS_0;
    float m_fWeightValue = 50.0f;
    float m_fVulnerabilityDuration = 0.0f;
    eKillCategory m_eKillCategory = KILLCATEGORY_NONE;
    float m_fRagdollMultiplier = 20.0f;
    float m_fRagdollVariation = 0.5f;
    tHitReactionParameter m_tHitParam[HITREACTION_COUNT];
    float m_fHealth = 100.0f;
    uint32_t m_ulNumHealthStages = 1;
    float m_fResilience = 50.0f;
    float m_fBurnTickHealthPercentage = 0.5f;
    float m_fPhysicsClearanceHeight = 100.0f;
    float m_fMeleeAttackDelay = 2.0f;
    bool m_bMeleeAttack = false;
    float m_fMeleeRange = 0.0f;
    float m_fMeleeDamage = 100.0f;
    float m_fMeleeDamageDelay = 0.25f;
    MXProjectData_Core_Raw_ActorPrefab* m_pMeleeWeaponPrefab = nullptr; // not owned
    float m_fDrawWeaponTime = 0.0f;
    float m_fSheathWeaponTime = 0.0f;
    bool m_bRangedSalvoRetargetsAttack = true;
    float m_fRangedAttackDelay = 2.0f;
    float m_fInitialRangedAttackDelay = 0.0f;
    float m_fMoveSpeed_Idle = 500.0f;
    float m_fMoveSpeed_Alarmed = 500.0f;
    float m_fTurningSpeed = 0.0f;
    bool m_bCanTurn = true;
    float m_fMaxJumpDistance = 500.0f;
    float m_fJumpSpeedMult = 2.0f;
    float m_fClosingSpeed = 0.0f;
    float m_fEvadeSpeed = 0.0f;
    float m_fSpiralRangeOffset = 300.0f;
    bool m_bSpiralOrient = true;
    MXVector3 m_vSpiralOffset = MXVector3(0.0f, 0.0f, 0.0f);
    bool m_bChargerAttack = false;
    float m_fChargeStartRange = 1000.0f;
    float m_fChargeAttackRadius = 100.0f;
    tGhAttackTiming m_MeleeTiming;
    tGhAttackTiming m_ChargerTiming;
    GHProjectData_MultiplayerDamageScaler* m_pMultiplayerDamageScaler = nullptr; // not owned
};

class GHMobComponent_Weapon : public MXXRefObject<GHMobComponent_Weapon>
{
    MX_DECLARE_REFLECTED_TYPE(GHMobComponent_Weapon)
    GHMobComponent_Weapon() = default;
    GHMobComponent_Weapon(const GHMobComponent_Weapon&) = delete;
    GHMobComponent_Weapon& operator=(const GHMobComponent_Weapon&) = delete;
    ~GHMobComponent_Weapon() override = default;

    std::string m_strName = "[DEFAULT]";
    float m_fPerceptionRange = 0.0f;
    float m_fDeactivateRange = -1.0f;
    float m_fMinFiringRange = 0.0f;
    float m_fMaxFiringRange = 0.0f;
    bool m_bRequiresLineOfSight = false;
    bool m_bMustFaceTarget = false;
    GHProjectData_ShotPattern* m_pShotPattern = nullptr; // not owned
    tGhAttackTiming m_RangedTiming;
    float m_fMaxFireAngle = 90.0f;  // degrees
    float m_fMinFireAngle = -90.0f; // degrees
};

// Carries no data: a mob's modifier only selects one by reference.
struct GHMobComponent_Modifier
{
    MX_DECLARE_REFLECTED_TYPE(GHMobComponent_Modifier)
};

struct GHProjectData_MobComponents
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_MobComponents)
    GHProjectData_MobComponents() = default;
    GHProjectData_MobComponents(const GHProjectData_MobComponents&) = delete;
    GHProjectData_MobComponents& operator=(const GHProjectData_MobComponents&) = delete;
    ~GHProjectData_MobComponents();

    MXArray<GHMobComponent_Body*> m_apBodyComponents;         // owned
    MXArray<GHMobComponent_Weapon*> m_apWeaponComponents;     // owned
    MXArray<GHMobComponent_Modifier*> m_apModifierComponents; // owned
};
