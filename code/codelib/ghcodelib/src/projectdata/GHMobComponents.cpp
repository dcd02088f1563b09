/*
 * Describes the parts a mob is assembled from, namely bodies, weapons and modifiers, to the
 * reflection system, with the names of their enumerations. Fixed arrays such as attack timings and
 * hit reactions are declared element by element, each under a name taken from the tables at the
 * top, so those tables must follow the order of the enumerators. A container owns the component
 * lists and frees them. Besides the declarations there are the default hit reaction values and a
 * check on the stored kill category.
 */
#include "projectdata/GHMobComponents.h"

#include "Foundation/MXError.h"
#include "ProjectData/MXProjectDataHelpers.h"
#include "Reflection/MXAttributes.h"

namespace
{
// Position is the value, so an entry has to stand where its enumerator does.
const char* const kGHMovementTypeNames[] = {"MOBMOVEMENT_GROUND_BASIC", "MOBMOVEMENT_GROUND_JUMPER",
                                            "MOBMOVEMENT_RAIL", "MOBMOVEMENT_AIRBORNE", "MOBMOVEMENT_SPIRAL"};
// Stops the build when an enumerator is added without a name. It compares counts only, so two
// swapped names would still pass.
static_assert(std::size(kGHMovementTypeNames) == MOBMOVEMENT_COUNT, "one name per movement type");

const char* const kGHWeightClassNames[] = {"GH_WEIGHTCLASS_0", "GH_WEIGHTCLASS_1", "GH_WEIGHTCLASS_2",
                                           "GH_WEIGHTCLASS_3", "GH_WEIGHTCLASS_4", "GH_WEIGHTCLASS_5",
                                           "GH_WEIGHTCLASS_6"};
static_assert(std::size(kGHWeightClassNames) == GH_WEIGHTCLASS_COUNT, "one name per weight class");

// Used to build member names for the timing arrays. The spelling is part of those names, so
// correcting it would rename the members.
const char* const kGHAttackPhaseNames[] = {"ATTACK_PREPARATION", "ATTACK_IMINNENT", "ATTACK_COMMITTED",
                                           "ATTACK_RECOVERY"};
static_assert(std::size(kGHAttackPhaseNames) == ATTACK_PHASE_COUNT, "one name per attack phase");

// What messages name a phase by.
const char* const kGHAttackPhaseTableNames[] = {
    "tGhAttackTiming::ATTACK_PREPARATION", "tGhAttackTiming::ATTACK_IMINNENT",
    "tGhAttackTiming::ATTACK_COMMITTED", "tGhAttackTiming::ATTACK_RECOVERY"};
static_assert(std::size(kGHAttackPhaseTableNames) == ATTACK_PHASE_COUNT, "one name per attack phase");

// Names the elements of m_tHitParam. The default values in the GHMobComponent_Body constructor
// follow the same order.
const char* const kGHHitReactionNames[] = {
    "HITREACTION_STUN_DURATION",   "HITREACTION_STAGGER_DISTANCE", "HITREACTION_STAGGER_DURATION",
    "HITREACTION_LAUNCH_DISTANCE", "HITREACTION_LAUNCH_DURATION",  "HITREACTION_LAUNCH_EXTRA_DISTANCE"};
static_assert(std::size(kGHHitReactionNames) == HITREACTION_COUNT, "one name per hit reaction");
} // namespace

void MXEnumDeclaration<eMovementType>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHMovementTypeNames);
}

void MXEnumDeclaration<eGHAttackPhase>::Declare(MXEnumConverterBase& table)
{
    // Registers the qualified names, while the timing members below are built from the short ones;
    // the two tables are not interchangeable.
    GHAddEnumNames(table, kGHAttackPhaseTableNames);
}

void MXEnumDeclaration<eGHWeightClass>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHWeightClassNames);
}

// Declares two float arrays as single members, one for each phase and array, so that each value
// gets its own name.
GH_IMPLEMENT_REFLECTED_TYPE(tGhAttackTiming, declaration)
{
    declaration.TypeAttribute<MXAttribute_SkipVirtualNode>();
    // Alternating between the two arrays phase by phase, as stored.
    constexpr auto kFloat = static_cast<eReflectedType>(mx_detail::tMemberKind<float>::kType);
    // Start of each array within the object; the element offsets in the loop are added to these.
    const auto times = static_cast<uint32_t>(MXGetMemberOffset<tGhAttackTiming>(&tGhAttackTiming::m_pfTimes));
    const auto speeds =
        static_cast<uint32_t>(MXGetMemberOffset<tGhAttackTiming>(&tGhAttackTiming::m_pfMoveSpeed));
    // The order is time then speed for the first phase, time then speed for the second, and so on.
    // Two separate loops would change the order of the members.
    for (uint32_t phase = 0; phase < ATTACK_PHASE_COUNT; ++phase)
    {
        // Distance in bytes from the start of the array. With floats of 4 bytes, phase 2 lies at 8
        // in both arrays.
        const auto at = static_cast<uint32_t>(phase * sizeof(float));
        declaration.GetBuilder().AddMember(kFloat, 0, nullptr,
                                           GHElementName("m_pfTimes", kGHAttackPhaseNames[phase]).c_str(),
                                           times + at, sizeof(float), nullptr);
        declaration.GetBuilder().AddMember(kFloat, 0, nullptr,
                                           GHElementName("m_pfMoveSpeed", kGHAttackPhaseNames[phase]).c_str(),
                                           speeds + at, sizeof(float), nullptr);
    }
}

// One hit reaction value, made of a base and a relevance. A body holds one of these per hit
// reaction.
GH_IMPLEMENT_REFLECTED_TYPE(tHitReactionParameter, declaration)
{
    declaration.TypeAttribute<MXAttribute_SkipVirtualNode>();
    MX_MEMBER(declaration, m_fBase);
    MX_MEMBER(declaration, m_fRelevance);
}

// Sets the base of each hit reaction and leaves the relevance to the type's own default.
GHMobComponent_Body::GHMobComponent_Body()
{
    // Listed in the order of kGHHitReactionNames: stun duration 2, stagger distance 800, stagger
    // duration 2, launch distance 1600, launch duration 2, extra launch distance 400. A new
    // reaction needs a value here, since a missing one would silently become 0.
    const float bases[HITREACTION_COUNT] = {2.0f, 800.0f, 2.0f, 1600.0f, 2.0f, 400.0f};
    for (uint32_t i = 0; i < HITREACTION_COUNT; ++i)
        m_tHitParam[i].m_fBase = bases[i];
}

// Tells whether kills of this body count and under which category. On false the output is left
// untouched, so the caller must not read it.
bool GHMobComponent_Body::GetCountedKillCategory(eKillCategory& category) const
{
    // Compared as a plain integer, because the stored number may match no enumerator.
    const int32_t stored = m_eKillCategory;
    // Valid values run from 0 to KILLCATEGORY_COUNT - 1. The count itself is refused, which
    // matters to a caller that uses the category as an index.
    if (stored < 0 || stored >= KILLCATEGORY_COUNT)
    {
        MXWarning("Body '%s' has kill category %d, not one of the %d: its kills are not counted",
                  m_strName.c_str(), stored, static_cast<int32_t>(KILLCATEGORY_COUNT));
        return false;
    }
    category = m_eKillCategory;
    return true;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHMobComponent_Body, declaration)
{
    using C = GHMobComponent_Body;
    // A body named "Crab" is labelled "Body : Crab".
    declaration.XRefKeys("Body : %s");
    MX_MEMBER(declaration, m_eMovementType);
    MX_MEMBER(declaration, m_fThreat);
    MX_MEMBER(declaration, m_eWeightClass);
    MX_MEMBER(declaration, m_fWeightValue);
    MX_MEMBER(declaration, m_fVulnerabilityDuration);
    MX_MEMBER(declaration, m_eKillCategory);
    MX_MEMBER(declaration, m_fRagdollMultiplier);
    MX_MEMBER(declaration, m_fRagdollVariation);
    // Fetched once, as the elements declared in the loop all nest this same type.
    MXReflectedDataType* hitReaction = tHitReactionParameter::GetReflectedDataType();
    const auto hitParams = static_cast<uint32_t>(MXGetMemberOffset<C>(&C::m_tHitParam));
    // Each element becomes a nested member of its own. Element 3 lies three parameter sizes past
    // the start of the array and takes its name from HITREACTION_LAUNCH_DISTANCE.
    for (uint32_t i = 0; i < HITREACTION_COUNT; ++i)
        declaration.GetBuilder().AddMember(
            REFLECTED_NESTED, 0, hitReaction, GHElementName("m_tHitParam", kGHHitReactionNames[i]).c_str(),
            hitParams + static_cast<uint32_t>(i * sizeof(tHitReactionParameter)),
            sizeof(tHitReactionParameter), nullptr);
    MX_MEMBER(declaration, m_fHealth);
    MX_MEMBER(declaration, m_ulNumHealthStages);
    MX_MEMBER(declaration, m_fResilience);
    MX_MEMBER(declaration, m_fBurnTickHealthPercentage);
    MX_MEMBER(declaration, m_fPhysicsClearanceHeight);
    // The category groups members in the editor. It is set on each member singly, so a new melee
    // value needs it as well.
    MX_MEMBER(declaration, m_fMeleeAttackDelay).With<MXAttribute_CategoryName>("Melee");
    MX_MEMBER(declaration, m_bMeleeAttack).With<MXAttribute_CategoryName>("Melee");
    MX_MEMBER(declaration, m_fMeleeRange).With<MXAttribute_CategoryName>("Melee");
    MX_MEMBER(declaration, m_fMeleeDamage).With<MXAttribute_CategoryName>("Melee");
    MX_MEMBER(declaration, m_fMeleeDamageDelay).With<MXAttribute_CategoryName>("Melee");
    GHDeclareAssetReference(declaration, &C::m_pMeleeWeaponPrefab, "m_pMeleeWeaponPrefab",
                            "MXProjectData_Core_Raw_ActorPrefab")
        .With<MXAttribute_CategoryName>("Melee");
    MX_MEMBER(declaration, m_fDrawWeaponTime).With<MXAttribute_CategoryName>("Melee");
    MX_MEMBER(declaration, m_fSheathWeaponTime).With<MXAttribute_CategoryName>("Melee");
    MX_MEMBER(declaration, m_bRangedSalvoRetargetsAttack).With<MXAttribute_CategoryName>("Ranged");
    MX_MEMBER(declaration, m_fRangedAttackDelay).With<MXAttribute_CategoryName>("Ranged");
    MX_MEMBER(declaration, m_fInitialRangedAttackDelay).With<MXAttribute_CategoryName>("Ranged");
    // This and the next two members are declared again further down. Both sets have to stay, each
    // in its place.
    MX_MEMBER(declaration, m_fMoveSpeed_Idle).With<MXAttribute_CategoryName>("Move");
    MX_MEMBER(declaration, m_fMoveSpeed_Alarmed).With<MXAttribute_CategoryName>("Move");
    MX_MEMBER(declaration, m_fTurningSpeed).With<MXAttribute_CategoryName>("Move");
    MX_MEMBER(declaration, m_bCanTurn).With<MXAttribute_CategoryName>("Move");
    MX_MEMBER(declaration, m_fMaxJumpDistance).With<MXAttribute_CategoryName>("Move");
    MX_MEMBER(declaration, m_fJumpSpeedMult).With<MXAttribute_CategoryName>("Move");
    // The stored format holds these three a second time; reading sets each twice with the same value. An
    // attribute given by offset would land on the first declaration, so each goes on its own entry.
    for (const auto& [member, name] : {std::pair{&C::m_fMoveSpeed_Idle, "m_fMoveSpeed_Idle"},
                                       std::pair{&C::m_fMoveSpeed_Alarmed, "m_fMoveSpeed_Alarmed"},
                                       std::pair{&C::m_fTurningSpeed, "m_fTurningSpeed"}})
    {
        // Appends a second entry for the same field.
        declaration.Member(member, name);
        // Picks the entry just appended, so no other member may be declared between these two
        // statements.
        declaration.GetBuilder().FetchDataType()->GetMembers().back()->AddAttribute(
            new MXAttribute_CategoryName("Move"));
    }
    MX_MEMBER(declaration, m_fClosingSpeed).With<MXAttribute_CategoryName>("Move");
    MX_MEMBER(declaration, m_fEvadeSpeed).With<MXAttribute_CategoryName>("Move");
    MX_MEMBER(declaration, m_fSpiralRangeOffset).With<MXAttribute_CategoryName>("Move");
    MX_MEMBER(declaration, m_bSpiralOrient).With<MXAttribute_CategoryName>("Move");
    MX_MEMBER(declaration, m_vSpiralOffset).With<MXAttribute_CategoryName>("Move");
    MX_MEMBER(declaration, m_bChargerAttack).With<MXAttribute_CategoryName>("Charge");
    MX_MEMBER(declaration, m_fChargeStartRange).With<MXAttribute_CategoryName>("Charge");
    MX_MEMBER(declaration, m_fChargeAttackRadius).With<MXAttribute_CategoryName>("Charge");
    // The melee and charge attacks have separate timings of the same type, each with a time and a
    // move speed per phase. The ranged timing sits in the weapon component.
    MX_MEMBER(declaration, m_MeleeTiming);
    MX_MEMBER(declaration, m_ChargerTiming);
    GHDeclareAssetReference(declaration, &C::m_pMultiplayerDamageScaler, "m_pMultiplayerDamageScaler",
                            "GHProjectData_MultiplayerDamageScaler");
}

// Holds the ranges, firing angles, shot pattern and timing of a ranged attack. The delays between
// ranged attacks are members of the body instead.
GH_IMPLEMENT_REFLECTED_TYPE(GHMobComponent_Weapon, declaration)
{
    using C = GHMobComponent_Weapon;
    declaration.XRefKeys("Weapon : %s");
    MX_MEMBER(declaration, m_fPerceptionRange);
    MX_MEMBER(declaration, m_fDeactivateRange);
    MX_MEMBER(declaration, m_fMinFiringRange);
    MX_MEMBER(declaration, m_fMaxFiringRange);
    MX_MEMBER(declaration, m_bRequiresLineOfSight);
    MX_MEMBER(declaration, m_bMustFaceTarget);
    // A link to a shared shot pattern, with its type given as text that the compiler does not
    // check.
    GHDeclareAssetReference(declaration, &C::m_pShotPattern, "m_pShotPattern", "GHProjectData_ShotPattern");
    MX_MEMBER(declaration, m_RangedTiming);
    MX_MEMBER(declaration, m_fMaxFireAngle);
    MX_MEMBER(declaration, m_fMinFireAngle);
}

// Declares no members of its own here, just a type attribute.
GH_IMPLEMENT_REFLECTED_TYPE(GHMobComponent_Modifier, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

// Frees the three component lists, so a component must belong to one container and be listed once.
// Anything that points at a component must be gone or reset by then.
GHProjectData_MobComponents::~GHProjectData_MobComponents()
{
    MXDeleteAllAndClear(m_apBodyComponents);
    MXDeleteAllAndClear(m_apWeaponComponents);
    MXDeleteAllAndClear(m_apModifierComponents);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_MobComponents, declaration)
{
    using C = GHProjectData_MobComponents;
    // The element types are looked up by name. Each name has to fit the array beside it, as text
    // is not checked against the pointer type.
    declaration.PointerArray(&C::m_apBodyComponents, "m_apBodyComponents",
                             GHTypeByName("GHMobComponent_Body"));
    declaration.PointerArray(&C::m_apWeaponComponents, "m_apWeaponComponents",
                             GHTypeByName("GHMobComponent_Weapon"));
    declaration.PointerArray(&C::m_apModifierComponents, "m_apModifierComponents",
                             GHTypeByName("GHMobComponent_Modifier"));
}
