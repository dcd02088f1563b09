// A boss's attacks as data: what each attack does, on which track, how likely it is drawn, the conditions
// that must hold, its delays and cooldown, the shooters, turrets and movement markers it uses, the named
// integer variables it changes, and the sequence of attacks that follows it. The run-time record the
// scheduler keeps beside each attack is here too. Lists are owned by their record.
#pragma once

#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHMobComponents.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GHActorComponent_ProjectileShooter;
class GHMobComponent_Body;
class GHMobComponent_Weapon;
class MXCurve;
class MXProjectData_Core_Raw_Effect;

enum eGHBossAttackType : int32_t
{
    BOSSATTACK_NONE = 0,
    BOSSATTACK_MELEE = 1,
    BOSSATTACK_RANGED = 2,
    BOSSATTACK_CHARGE = 3,
    BOSSATTACK_SHOTPATTERN_NO_ANIM = 4,
    BOSSATTACK_MOVEMENT_ONLY = 5,
    BOSSATTACK_COUNT = 6,
};
template <> struct MXEnumDeclaration<eGHBossAttackType>
{
    static constexpr int32_t kCount = BOSSATTACK_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eGHBossConditionType : int32_t
{
    BOSSCONDITION_LESS = 0,
    BOSSCONDITION_LESS_EQUAL = 1,
    BOSSCONDITION_EQUAL = 2,
    BOSSCONDITION_GREATER = 3,
    BOSSCONDITION_GREATER_EQUAL = 4,
    BOSSCONDITION_COUNT = 5,
};
template <> struct MXEnumDeclaration<eGHBossConditionType>
{
    static constexpr int32_t kCount = BOSSCONDITION_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eGHBossConditionElement : int32_t
{
    BOSSELEMENT_BOSS_HEALTH = 0,
    BOSSELEMENT_PLAYER_DISTANCE = 1,
    BOSSELEMENT_FACING_TARGET = 2,
    BOSSELEMENT_CUSTOM_VARIABLE = 3,
    BOSSELEMENT_PLAYER_ELEVATION = 4,
    BOSSELEMENT_COUNT = 5,
};
template <> struct MXEnumDeclaration<eGHBossConditionElement>
{
    static constexpr int32_t kCount = BOSSELEMENT_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eGHBossVariableAction : int32_t
{
    BOSSVARIABLE_SET = 0,
    BOSSVARIABLE_ADD = 1,
    BOSSVARIABLE_COUNT = 2,
};
template <> struct MXEnumDeclaration<eGHBossVariableAction>
{
    static constexpr int32_t kCount = BOSSVARIABLE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eGHBossMovementStyle : int32_t
{
    BOSSMOVEMENT_DEFAULT = 0,
    BOSSMOVEMENT_AIM_AT_MOVE_TARGET = 1,
    BOSSMOVEMENT_AIM_AT_ATTACK_TARGET = 2,
    BOSSMOVEMENT_CURVE_LOOPING = 3,
    BOSSMOVEMENT_CURVE_PING_PONG = 4,
    BOSSMOVEMENT_CURVE_ONCE = 5,
    BOSSMOVEMENT_COUNT = 6,
};
template <> struct MXEnumDeclaration<eGHBossMovementStyle>
{
    static constexpr int32_t kCount = BOSSMOVEMENT_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// A named integer of a boss; attacks read it in conditions and change it when they end.
class GHBossAttack_CustomVariable : public MXXRefObject<GHBossAttack_CustomVariable>
{
    MX_DECLARE_REFLECTED_TYPE(GHBossAttack_CustomVariable)
    GHBossAttack_CustomVariable() = default;
    GHBossAttack_CustomVariable(const GHBossAttack_CustomVariable&) = delete;
    GHBossAttack_CustomVariable& operator=(const GHBossAttack_CustomVariable&) = delete;
    ~GHBossAttack_CustomVariable() override = default;

    std::string m_strName = "[UNNAMED]";
    int32_t m_iDefaultValue = 0;
};

struct GHBossAttackCondition
{
    MX_DECLARE_REFLECTED_TYPE(GHBossAttackCondition)
    eGHBossConditionType m_eCondition = BOSSCONDITION_EQUAL;
    eGHBossConditionElement m_eElement = BOSSELEMENT_FACING_TARGET;
    float m_fCompareValue = 0.0f;
    GHBossAttack_CustomVariable* m_pCustomVariable = nullptr; // not owned
};

struct GHBossAttack_CustomVariableAction
{
    MX_DECLARE_REFLECTED_TYPE(GHBossAttack_CustomVariableAction)
    GHBossAttack_CustomVariable* m_pCustomVariable = nullptr; // not owned
    eGHBossVariableAction m_eAction = BOSSVARIABLE_SET;
    int32_t m_iValue = 0;
};

struct GHBossAttack_ProjectileShooterRef
{
    MX_DECLARE_REFLECTED_TYPE(GHBossAttack_ProjectileShooterRef)
    std::string m_strProjectileShooter;
};

struct GHBossAttack_AimTurretRef
{
    MX_DECLARE_REFLECTED_TYPE(GHBossAttack_AimTurretRef)
    std::string m_strAimTurret;
};

// One candidate destination of a movement and how the boss moves and faces on the way there.
class GHBossAttack_MovementMarkerRef
{
    MX_DECLARE_REFLECTED_TYPE(GHBossAttack_MovementMarkerRef)
    GHBossAttack_MovementMarkerRef();
    GHBossAttack_MovementMarkerRef(const GHBossAttack_MovementMarkerRef&) = delete;
    GHBossAttack_MovementMarkerRef& operator=(const GHBossAttack_MovementMarkerRef&) = delete;
    ~GHBossAttack_MovementMarkerRef();

    std::string m_strMovementNode;
    float m_fMovementTime = 0.0f;          // seconds
    MXCurve* m_pMovementCurve_X = nullptr; // owned, each
    MXCurve* m_pMovementCurve_Y = nullptr;
    MXCurve* m_pMovementCurve_Z = nullptr;
    eGHBossMovementStyle m_eFaceStyle = BOSSMOVEMENT_DEFAULT;
    MXCurve* m_pAimCurve_Yaw = nullptr;
    MXCurve* m_pAimCurve_Pitch = nullptr;
    MXCurve* m_pAimCurve_Roll = nullptr;
    bool m_bSnapToLeftRight = false;
    bool m_bAllowPitchLookat = false;
    MXVector3 m_vConstantAngleOffset = MXVector3(0.0f, 0.0f, 0.0f); // degrees
    float m_fAimCurveTime = 1.0f;                                   // seconds
    MXVector3 m_vMovementCurveOffsetMult = MXVector3(1.0f, 1.0f, 1.0f);
    bool m_bTreatMovementX_Offset = false;
    bool m_bTreatMovementY_Offset = false;
    bool m_bTreatMovementZ_Offset = false;
    MXVector3 m_vLookatOffset = MXVector3(0.0f, 0.0f, 0.0f);
    bool m_bInterpolateToTargetPointOrientation = false;
};

class GHBossAttack
{
    MX_DECLARE_REFLECTED_TYPE(GHBossAttack)
    GHBossAttack() = default;
    GHBossAttack(const GHBossAttack&) = delete;
    GHBossAttack& operator=(const GHBossAttack&) = delete;
    ~GHBossAttack();

    // Melee, ranged, charge and movement take the boss's whole body; a shot pattern without animation
    // runs beside them.
    bool IsFullBody() const { return m_eAttackType != BOSSATTACK_SHOTPATTERN_NO_ANIM; }

    std::string m_strAttackName;
    uint32_t m_ulTrack = 0;
    float m_fRelativePriority = 1.0f;
    bool m_bWaitForAnimFinish = true;
    float m_fPreDelay = 0.0f;  // seconds
    float m_fPostDelay = 0.0f; // seconds
    float m_fCooldown = 0.0f;  // seconds
    float m_fInitialCooldown = 0.0f;
    eGHBossAttackType m_eAttackType = BOSSATTACK_NONE;
    bool m_bAimAtTarget = false;
    float m_fPreAimToTagetDelay = 0.0f;
    float m_fPostAimToTagetDelay = 0.0f;
    MXArray<GHBossAttack_ProjectileShooterRef*> m_apProjectileShooterRefs; // owned
    MXArray<GHBossAttack_AimTurretRef*> m_apAimTurretRefs;                 // owned
    MXArray<GHBossAttackCondition*> m_apAttackConditions;                  // owned
    std::string m_strAnimStateName;
    std::string m_strCustomIdle;
    bool m_bIsBossHidden = false;
    GHMobComponent_Weapon* m_pRangedWeapon = nullptr;            // not owned
    GHMobComponent_Body* m_pMeleeWeapon = nullptr;               // not owned
    MXArray<GHBossAttack*> m_apSequence;                         // owned; their own sequences are ignored
    MXArray<GHBossAttack_MovementMarkerRef*> m_apMovementPoints; // owned
    MXProjectData_Core_Raw_Effect* m_pFireEffect = nullptr;      // not owned
    MXArray<GHBossAttack_CustomVariableAction*> m_apCustomVariablesActions; // owned
};

// The scheduler's record beside each attack; never saved.
struct GHBossAttack_Runtime
{
    enum eState : int32_t
    {
        STATE_INACTIVE = 0,
        STATE_PRE_DELAY = 1,
        STATE_TRIGGER_ATTACK = 2,
        STATE_WAIT_SHOTPATTERN = 3,
        STATE_WAIT_FOR_ANIM_FINISH = 4,
        STATE_WAIT_FOR_TURN_FINISH = 5,
        STATE_POST_DELAY = 6,
        STATE_COUNT = 7,
    };

    int32_t m_iSequenceIndex = -1; // -1 while the attack itself runs
    eState m_eState = STATE_INACTIVE;
    float m_fTimer = 0.0f; // cooldown while inactive, else the running delay
    bool m_bAvailable = false;
    int32_t m_iShotPhase = 4; // the attack phases 0-3, 4 done
    float m_fShotPhaseTimer = 0.0f;
    bool m_bAimNow = false;
    bool m_bSalvo = false;
    // The shooters a shot pattern without animation fires through, from its trigger on.
    std::vector<GHActorComponent_ProjectileShooter*> m_apShooters;
    // A full-body step held back while another full-body attack runs (warned once).
    bool m_bWaitingForBody = false;
    // Per shooter, the shot angle in degrees. Keyed by component, iterated only to look one up.
    std::map<GHActorComponent_ProjectileShooter*, float> m_mapShotAngles;
};
template <> struct MXEnumDeclaration<GHBossAttack_Runtime::eState>
{
    static constexpr int32_t kCount = GHBossAttack_Runtime::STATE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// Declares the records and fills the enumerations' name tables.
void GHDeclareBossAttackTypes();
