/*
 * Registers the boss attack data types and their enums with the reflection system, and creates and
 * releases the objects those types own. The name tables feed the enum Declare functions, while the
 * type blocks list the members of each class, with pointers to shared assets going through a
 * separate helper. GHDeclareBossAttackTypes is the single call that touches each of these types
 * and converters. Ownership is by raw pointer: a movement marker allocates six curves and deletes
 * them itself, and an attack deletes the entries of its lists.
 */
#include "actorcode/GHBossAttack.h"

#include "ProjectData/MXCurve.h"
#include "Reflection/MXAttributes.h"

namespace
{
const char* const kAttackTypeNames[] = {"None",         "Melee", "Ranged", "Charge", "ShotPattern No Anim",
                                        "Movement only"};
const char* const kConditionTypeNames[] = {"Less", "Less Equal", "Equal", "Greater", "Greater Equal"};
const char* const kConditionElementNames[] = {"Boss Health", "Player Distance",
                                              "Is facing attack target (1 facing, -1 behind)",
                                              "Custom Variable", "Player's relative elevation"};
const char* const kVariableActionNames[] = {"Set", "Add"};
const char* const kMovementStyleNames[] = {
    "Default behavior",          "Aim at Move Target",          "Aim at Attack Target",
    "Animation Curve (Looping)", "Animation Curve (Ping Pong)", "Animation Curve (Once)"};
const char* const kRuntimeStateNames[] = {"Inactive",
                                          "Pre Delay",
                                          "Trigger Attack",
                                          "Wait Shotpattern",
                                          "Wait For Anim Finish",
                                          "Wait For Turn Finish",
                                          "Post Delay"};
// Each table must match its enum entry for entry. These asserts compare lengths only: adding an
// enumerator without a name, or losing a comma so that two strings merge into one, stops the
// build, but swapping two names still compiles and mislabels both values.
static_assert(std::size(kAttackTypeNames) == BOSSATTACK_COUNT);
static_assert(std::size(kConditionTypeNames) == BOSSCONDITION_COUNT);
static_assert(std::size(kConditionElementNames) == BOSSELEMENT_COUNT);
static_assert(std::size(kVariableActionNames) == BOSSVARIABLE_COUNT);
static_assert(std::size(kMovementStyleNames) == BOSSMOVEMENT_COUNT);
static_assert(std::size(kRuntimeStateNames) == GHBossAttack_Runtime::STATE_COUNT);

// Two keys with zero tangents.
MXCurve* GHNewTwoKeyCurve(float first, float second)
{
    // The caller owns the returned curve. The arguments are the heights at x = 0 and x = 1, so
    // (0.5, 0.5) gives the points (0, 0.5) and (1, 0.5), a flat line.
    auto* curve = new MXCurve(2);
    curve->m_avPoints[0].m_vPoint = MXVector2(0.0f, first);
    curve->m_avPoints[1].m_vPoint = MXVector2(1.0f, second);
    // Has to come after the keys are written, since it works from their x values; here the largest
    // is 1.
    curve->UpdateLargestKeyX();
    return curve;
}

// Frees the objects in an owning list and empties it, so a second call finds nothing to do. Null
// entries are harmless to delete. The same pointer must not sit in the list twice, because
// clearing one slot leaves the other still pointing at the freed object.
template <typename T> void GHDeleteAll(MXArray<T*>& list)
{
    // Taken by reference so that the null below lands in the array slot and not in a copy.
    for (T*& entry : list)
    {
        delete entry;
        entry = nullptr;
    }
    list.clear();
}

// Fixes the asset type name for fields that point to a custom variable, so conditions and variable
// actions can't drift apart on that string. C is deduced separately from T, which lets a member
// inherited from a base class be passed too.
template <typename T, typename U, typename C>
void GHDeclareVariableReference(MXReflectedTypeDeclaration<T>& declaration, U* C::*member, const char* name)
{
    GHDeclareAssetReference(declaration, member, name, "GHBossAttack_CustomVariable");
}
} // namespace

// The table is passed as an array with no count and no end marker, so its length has to come from
// the array type. Handing over a plain pointer instead would lose it.
void MXEnumDeclaration<eGHBossAttackType>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kAttackTypeNames);
}
void MXEnumDeclaration<eGHBossConditionType>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kConditionTypeNames);
}
void MXEnumDeclaration<eGHBossConditionElement>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kConditionElementNames);
}
void MXEnumDeclaration<eGHBossVariableAction>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kVariableActionNames);
}
void MXEnumDeclaration<eGHBossMovementStyle>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kMovementStyleNames);
}
void MXEnumDeclaration<GHBossAttack_Runtime::eState>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kRuntimeStateNames);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHBossAttack_CustomVariable, declaration)
{
    declaration.XRefKeys("%s");
    MX_MEMBER(declaration, m_iDefaultValue);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHBossAttackCondition, declaration)
{
    using T = GHBossAttackCondition;
    MX_MEMBER(declaration, m_eCondition);
    MX_MEMBER(declaration, m_eElement);
    MX_MEMBER(declaration, m_fCompareValue);
    // The field name is a hand-written string here, so renaming the member means changing it as
    // well.
    GHDeclareVariableReference(declaration, &T::m_pCustomVariable, "m_pCustomVariable");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHBossAttack_CustomVariableAction, declaration)
{
    using T = GHBossAttack_CustomVariableAction;
    GHDeclareVariableReference(declaration, &T::m_pCustomVariable, "m_pCustomVariable");
    MX_MEMBER(declaration, m_eAction);
    MX_MEMBER(declaration, m_iValue);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHBossAttack_ProjectileShooterRef, declaration)
{
    // The label is taken from this member's own text: with "%s", a value of "LeftGun" reads as
    // LeftGun.
    MX_MEMBER(declaration, m_strProjectileShooter).With<MXAttribute_DisplayNameFromMember>("%s");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHBossAttack_AimTurretRef, declaration)
{
    MX_MEMBER(declaration, m_strAimTurret).With<MXAttribute_DisplayNameFromMember>("%s");
}

// Movement curves start as a ramp from 0 to 1, while aim curves stay at 0.5 from end to end. Every
// field gets its own allocation, because the destructor deletes all six separately.
GHBossAttack_MovementMarkerRef::GHBossAttack_MovementMarkerRef()
    : m_pMovementCurve_X(GHNewTwoKeyCurve(0.0f, 1.0f)), m_pMovementCurve_Y(GHNewTwoKeyCurve(0.0f, 1.0f)),
      m_pMovementCurve_Z(GHNewTwoKeyCurve(0.0f, 1.0f)), m_pAimCurve_Yaw(GHNewTwoKeyCurve(0.5f, 0.5f)),
      m_pAimCurve_Pitch(GHNewTwoKeyCurve(0.5f, 0.5f)), m_pAimCurve_Roll(GHNewTwoKeyCurve(0.5f, 0.5f))
{
}

// A curve may be null here, but it must not be shared with another field or marker, or it would be
// deleted twice.
GHBossAttack_MovementMarkerRef::~GHBossAttack_MovementMarkerRef()
{
    for (MXCurve* curve : {m_pMovementCurve_X, m_pMovementCurve_Y, m_pMovementCurve_Z, m_pAimCurve_Yaw,
                           m_pAimCurve_Pitch, m_pAimCurve_Roll})
        delete curve;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHBossAttack_MovementMarkerRef, declaration)
{
    // Fetches the curve type before the members below that point to it.
    MXCurve::GetReflectedDataType();
    MX_MEMBER(declaration, m_strMovementNode).With<MXAttribute_DisplayNameFromMember>("%s");
    MX_MEMBER(declaration, m_fMovementTime);
    MX_MEMBER(declaration, m_pMovementCurve_X);
    MX_MEMBER(declaration, m_pMovementCurve_Y);
    MX_MEMBER(declaration, m_pMovementCurve_Z);
    MX_MEMBER(declaration, m_eFaceStyle);
    MX_MEMBER(declaration, m_pAimCurve_Yaw);
    MX_MEMBER(declaration, m_pAimCurve_Pitch);
    MX_MEMBER(declaration, m_pAimCurve_Roll);
    MX_MEMBER(declaration, m_bSnapToLeftRight);
    MX_MEMBER(declaration, m_bAllowPitchLookat);
    MX_MEMBER(declaration, m_vConstantAngleOffset);
    MX_MEMBER(declaration, m_fAimCurveTime);
    MX_MEMBER(declaration, m_vMovementCurveOffsetMult);
    MX_MEMBER(declaration, m_bTreatMovementX_Offset);
    MX_MEMBER(declaration, m_bTreatMovementY_Offset);
    MX_MEMBER(declaration, m_bTreatMovementZ_Offset);
    MX_MEMBER(declaration, m_vLookatOffset);
    MX_MEMBER(declaration, m_bInterpolateToTargetPointOrientation);
}

// Only the list entries belong to the attack. The weapons and the fire effect are declared as
// asset references and are deliberately absent here. A new owning list needs its own line.
GHBossAttack::~GHBossAttack()
{
    GHDeleteAll(m_apProjectileShooterRefs);
    GHDeleteAll(m_apAimTurretRefs);
    GHDeleteAll(m_apAttackConditions);
    GHDeleteAll(m_apSequence);
    GHDeleteAll(m_apMovementPoints);
    GHDeleteAll(m_apCustomVariablesActions);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHBossAttack, declaration)
{
    using T = GHBossAttack;
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    // Referenced before their own declarations may have run.
    GHTypeByName("GHProjectData_ShotPattern");
    GHTypeByName("MXAnimStateCode");
    // These two classes are available in C++ here, so they are fetched directly; the two above are
    // looked up by name string.
    GHBossAttack_CustomVariable::GetReflectedDataType();
    MXCurve::GetReflectedDataType();
    MX_MEMBER(declaration, m_strAttackName).With<MXAttribute_DisplayNameFromMember>("%s");
    MX_MEMBER(declaration, m_ulTrack);
    MX_MEMBER(declaration, m_fRelativePriority);
    MX_MEMBER(declaration, m_bWaitForAnimFinish);
    MX_MEMBER(declaration, m_fPreDelay);
    MX_MEMBER(declaration, m_fPostDelay);
    MX_MEMBER(declaration, m_fCooldown);
    MX_MEMBER(declaration, m_fInitialCooldown);
    MX_MEMBER(declaration, m_eAttackType);
    // The three aiming fields share one category, so the string must be spelled the same on each.
    MX_MEMBER(declaration, m_bAimAtTarget).With<MXAttribute_CategoryName>("Aim to target");
    MX_MEMBER(declaration, m_fPreAimToTagetDelay).With<MXAttribute_CategoryName>("Aim to target");
    MX_MEMBER(declaration, m_fPostAimToTagetDelay).With<MXAttribute_CategoryName>("Aim to target");
    MX_MEMBER(declaration, m_apProjectileShooterRefs);
    MX_MEMBER(declaration, m_apAimTurretRefs);
    MX_MEMBER(declaration, m_apAttackConditions);
    MX_MEMBER(declaration, m_strAnimStateName);
    MX_MEMBER(declaration, m_strCustomIdle);
    MX_MEMBER(declaration, m_bIsBossHidden);
    // The last argument names the asset type as text, which the compiler can't check against the
    // pointer. Ranged and melee slots name different types, so they aren't interchangeable.
    GHDeclareAssetReference(declaration, &T::m_pRangedWeapon, "m_pRangedWeapon", "GHMobComponent_Weapon");
    GHDeclareAssetReference(declaration, &T::m_pMeleeWeapon, "m_pMeleeWeapon", "GHMobComponent_Body");
    MX_MEMBER(declaration, m_apSequence);
    MX_MEMBER(declaration, m_apMovementPoints);
    GHDeclareAssetReference(declaration, &T::m_pFireEffect, "m_pFireEffect", "MXProjectData_Core_Raw_Effect");
    MX_MEMBER(declaration, m_apCustomVariablesActions);
}

// The calls are made for their side effects and the results are dropped. A new reflected type or
// enum in this group needs a line here too.
void GHDeclareBossAttackTypes()
{
    // Custom variables come first because conditions and variable actions refer to them, and the
    // attack comes after the smaller types.
    GHBossAttack_CustomVariable::GetReflectedDataType();
    GHBossAttackCondition::GetReflectedDataType();
    GHBossAttack_CustomVariableAction::GetReflectedDataType();
    GHBossAttack_MovementMarkerRef::GetReflectedDataType();
    GHBossAttack_ProjectileShooterRef::GetReflectedDataType();
    GHBossAttack_AimTurretRef::GetReflectedDataType();
    GHBossAttack::GetReflectedDataType();
    MXEnumConverter<eGHBossAttackType>::Get();
    MXEnumConverter<eGHBossConditionType>::Get();
    MXEnumConverter<eGHBossConditionElement>::Get();
    MXEnumConverter<eGHBossVariableAction>::Get();
    MXEnumConverter<eGHBossMovementStyle>::Get();
    MXEnumConverter<GHBossAttack_Runtime::eState>::Get();
}
