/*
 * Describes projectile data to the reflection system and decides which values a shot uses when it
 * is fired. The name tables feed the enum converters, which in turn serve display names and the
 * cached lookups of tags and effects. A projectile owns its events, effect bank references and
 * curves and deletes them, while its mesh and particle shapes are cross references that it leaves
 * alone. The functions at the end choose between what a shot pattern or its element stores and
 * what a tGHShotPatternOverrides passed by the caller puts in its place; that pointer may be null.
 */
#include "projectdata/GHProjectData_Projectile.h"

#include "Foundation/MXError.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "ProjectData/MXCurve.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "Reflection/MXAttributes.h"
#include "process/MXCachedXRefLookup.h"
#include "projectdata/GHProjectData_GlobalConfig.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Position is the only link between a name and its enum value, here and in the tables below, so a
// new value needs its name at the same index. The asserts compare only the counts: a missing name
// stops the build, but two swapped names compile and give both values the wrong text.
constexpr const char* kGHProjectileEffectNames[] = {
    "empty",  "piercing", "incendiary",  "explosive",         "shocking", "slowing", "bouncing",
    "sticky", "seeking",  "buff/debuff", "healthkit_spawner", "pattern",  "ghostly"};
static_assert(std::size(kGHProjectileEffectNames) == PROJECTILEEFFECT_COUNT);
constexpr const char* kGHShotTriggerNames[] = {
    "GHST_ONHIT_OBJ", "GHST_ONHIT_WALL",  "GHST_ONDIST",    "GHST_ONTIME", "GHST_ONBOUNCE",  "GHST_ONHIT_PC",
    "GHST_ONHIT_NPC", "GHST_ONHIT_OTHER", "GHST_DIST_STUN", "GHST_PUSH",   "GHST_ON_DESPAWN"};
static_assert(std::size(kGHShotTriggerNames) == GHST_COUNT);
constexpr const char* kGHShotEventNames[] = {"GHSE_NO_ACTION",         "GHSE_DESPAWN",
                                             "GHSE_ADD_PATTERN",       "GHSE_TO_PATTERN",
                                             "GHSE_REDIRECT",          "GHSE_ADD_PATTERN_ONCE",
                                             "GHSE_TO_CHOKE",          "GHSE_SPAWN_PREFAB",
                                             "GHSE_ADD_PATTERN_AIMED", "GHSE_ADD_PATTERN_AIMED_ONCE"};
static_assert(std::size(kGHShotEventNames) == GHSE_COUNT);
constexpr const char* kGHCurveTypeNames[] = {"Clamp", "Repeat", "PingPong"};
static_assert(std::size(kGHCurveTypeNames) == GH_CURVE_TYPE_COUNT);
constexpr const char* kGHExplosionStageNames[] = {"NONE", "INERT", "PRIMED", "BLAST"};
static_assert(std::size(kGHExplosionStageNames) == GH_EXPLOSION_COUNT);
constexpr const char* kGHProjectileEffectsNames[] = {"ShotPattern_Fire",
                                                     "ShotPattern_Fire_Overdrive",
                                                     "ShotPattern_MuzzleFlash",
                                                     "Projectile_OnBounce",
                                                     "Projectile_OnBounce_Overdrive",
                                                     "Projectile_OnDistance",
                                                     "Projectile_OnDistance_Overdrive",
                                                     "Projectile_OnTime",
                                                     "Projectile_OnTime_Overdrive",
                                                     "Projectile_OnHit_Object",
                                                     "Projectile_OnHit_Object_Overdrive",
                                                     "Projectile_OnHit_Wall",
                                                     "Projectile_OnHit_Wall_Overdrive",
                                                     "Projectile_OnFlying",
                                                     "Projectile_OnFlying_Overdrive",
                                                     "Projectile_OnFlying_Element_Goop",
                                                     "Projectile_OnFlying_Element_Goop_Overdrive",
                                                     "Projectile_OnFlying_Element_Fire",
                                                     "Projectile_OnFlying_Element_Fire_Overdrive",
                                                     "Projectile_OnFlying_Element_Shock",
                                                     "Projectile_OnFlying_Element_Shock_Overdrive",
                                                     "Projectile_OnFlying_Element_Explosive",
                                                     "Projectile_OnFlying_Element_Explosive_Overdrive",
                                                     "Projectile_Despawn",
                                                     "Projectile_OnSpawn",
                                                     "Projectile_OnFlying_Element_Pattern",
                                                     "Projectile_OnFlying_Element_Pattern_Overdrive",
                                                     "Projectile_OnFlying_Special",
                                                     "Weapon_Charge_Up",
                                                     "Weapon_Charge_Loop"};
static_assert(std::size(kGHProjectileEffectsNames) == GH_PROJECTILEEFFECT_COUNT);
constexpr const char* kGHProjectileTagNames[] = {"block_projectile_player",
                                                 "block_projectile_mob",
                                                 "receive_player_projectile_damage",
                                                 "receive_mob_projectile_damage",
                                                 "hazard",
                                                 "pass_projectile"};
static_assert(std::size(kGHProjectileTagNames) == GH_PROJECTILETAG_COUNT);

// Declares a pointer to a record that lives elsewhere, so the editor offers a choice of records by
// m_strName instead of a nested object. The target type is given by name, which lets the member be
// declared without that type's definition. The word template before With is required because the
// type of the declaration depends on T.
template <typename T, typename U>
MXMemberDeclaration GHProjectileXRef(MXReflectedTypeDeclaration<T>& declaration, U* T::*member,
                                     const char* name, const char* typeName)
{
    return declaration.Pointer(member, name, GHTypeByName(typeName))
        .template With<MXAttribute_HideVirtualNode>()
        .template With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .template With<MXAttribute_XRef>();
}

void GHProjectileEventDisplayName(std::string& out, const MXReflectedDataType* type, const void* object)
{
    // The object arrives as an untyped pointer, so the type has to be compared before the cast
    // below. Reading another type's memory as an event would give garbage instead of a clear
    // error. The type itself may be null, which the message allows for.
    if (type != GHProjectData_ProjectileEvent::GetReflectedDataType())
        MXFatal("Internal error - Invalid callback - requested display name of type '%s', but expecting "
                "GHProjectData_ProjectileEvent - check with a programmer",
                type ? type->GetName() : "null");
    out = static_cast<const GHProjectData_ProjectileEvent*>(object)->GetDisplayName();
}
} // namespace

void MXEnumDeclaration<eProjectileEffect>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHProjectileEffectNames);
}
void MXEnumDeclaration<eGHShotTrigger>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHShotTriggerNames);
}
void MXEnumDeclaration<eGHShotEvent>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHShotEventNames);
}
void MXEnumDeclaration<eGHProjectileCurveType>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHCurveTypeNames);
}
void MXEnumDeclaration<eGHExplosionStage>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHExplosionStageNames);
}
void MXEnumDeclaration<eGHProjectileEffects>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHProjectileEffectsNames);
}
void MXEnumDeclaration<eGHProjectileTags>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHProjectileTagNames);
}

MXProjectData_ContactTag* GHGetProjectileTag(eGHProjectileTags tag)
{
    // The lookup receives the enum's converter, the record type and the number, so the tag is
    // found by way of kGHProjectileTagNames. Changing a name in that table therefore also changes
    // what this lookup has to go on.
    return static_cast<MXProjectData_ContactTag*>(MXCachedXRefLookup::GetInstance()->Lookup(
        &MXEnumConverter<eGHProjectileTags>::Get(), MXProjectData_ContactTag::GetReflectedDataType(),
        static_cast<uint32_t>(tag)));
}

// Works like GHGetProjectileTag, but with the names in kGHProjectileEffectsNames and with effect
// records as the target type. Don't confuse eGHProjectileEffects, used here, with
// eProjectileEffect, which has a separate and shorter table.
MXProjectData_Core_Raw_Effect* GHGetProjectileEffect(eGHProjectileEffects effect)
{
    return static_cast<MXProjectData_Core_Raw_Effect*>(MXCachedXRefLookup::GetInstance()->Lookup(
        &MXEnumConverter<eGHProjectileEffects>::Get(), MXProjectData_Core_Raw_Effect::GetReflectedDataType(),
        static_cast<uint32_t>(effect)));
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ElementDropDown, declaration)
{
    // The stored order: the four flags, the four chances, then the stage.
    declaration.TypeAttribute<MXAttribute_Network>();
    // The category, not the position, groups a flag with its chance for editing: m_bGoopy and
    // m_fGoopyProc both carry "Goop" although three other members are declared between them.
    // Moving them together here would change the stored order.
    MX_MEMBER(declaration, m_bGoopy).With<MXAttribute_CategoryName>("Goop");
    MX_MEMBER(declaration, m_bFlaming).With<MXAttribute_CategoryName>("Flaming");
    MX_MEMBER(declaration, m_bShocking).With<MXAttribute_CategoryName>("Shocking");
    MX_MEMBER(declaration, m_bProcExplosive).With<MXAttribute_CategoryName>("Explosive");
    MX_MEMBER(declaration, m_fGoopyProc).With<MXAttribute_CategoryName>("Goop");
    MX_MEMBER(declaration, m_fFlamingProc).With<MXAttribute_CategoryName>("Flaming");
    MX_MEMBER(declaration, m_fShockingProc).With<MXAttribute_CategoryName>("Shocking");
    MX_MEMBER(declaration, m_fExplosiveProc).With<MXAttribute_CategoryName>("Explosive");
    MX_MEMBER(declaration, m_eExplosive).With<MXAttribute_CategoryName>("Explosive");
}

std::string GHProjectData_ProjectileEvent::GetDisplayName() const
{
    if (m_eShotTrigger < 0 || m_eShotTrigger > GHST_COUNT)
        return "[ERROR]";
    return MXEnumConverter<eGHShotTrigger>::Get().GetString(static_cast<uint32_t>(m_eShotTrigger));
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ProjectileEvent, declaration)
{
    using C = GHProjectData_ProjectileEvent;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_DisplayNameFromDelegate>(&GHProjectileEventDisplayName);
    MX_MEMBER(declaration, m_eShotTrigger);
    MX_MEMBER(declaration, m_eShotEvent);
    MX_MEMBER(declaration, m_fEventData);
    MX_MEMBER(declaration, m_fTriggerData);
    GHProjectileXRef(declaration, &C::m_pShotPattern, "m_pShotPattern", "GHProjectData_ShotPattern");
    GHProjectileXRef(declaration, &C::m_pPrefab, "m_pPrefab", "MXProjectData_Core_Raw_ActorPrefab");
    // Both attachment slots get the same declaration. The braced list compiles only while the two
    // members have the same type, because its pairs must all deduce to one type; a slot of another
    // type needs a declaration of its own.
    for (auto [member, name] : {std::pair{&C::m_pShooterAttachment, "m_pShooterAttachment"},
                                std::pair{&C::m_pPrefabAttachment, "m_pPrefabAttachment"}})
        declaration.Pointer(member, name, GHTypeByName("MXAttachmentSlotTemplate"))
            .With<MXAttribute_XRef>()
            .With<MXAttribute_HideVirtualNode>()
            .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1);
}

// The curve is allocated with two points because the body writes to indices 0 and 1. They span the
// horizontal range from 0 to 1.
GHProjectData_ProjectileCurve::GHProjectData_ProjectileCurve() : m_pCurve(new MXCurve(2))
{
    // A flat line at height 1: the value is the maximum throughout.
    m_pCurve->m_avPoints[0].m_vPoint = MXVector2(0.0f, 1.0f);
    m_pCurve->m_avPoints[1].m_vPoint = MXVector2(1.0f, 1.0f);
}

GHProjectData_ProjectileCurve::~GHProjectData_ProjectileCurve()
{
    // The constructor's curve belongs to this object alone, so whoever puts another one in
    // m_pCurve must delete the old one first and hand over ownership of the new one.
    delete m_pCurve;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ProjectileCurve, declaration)
{
    MX_MEMBER(declaration, m_fMinValue).With<MXAttribute_CategoryName>("Values");
    MX_MEMBER(declaration, m_fMaxValue).With<MXAttribute_CategoryName>("Values");
    MX_MEMBER(declaration, m_fDuration).With<MXAttribute_CategoryName>("Values");
    MX_MEMBER(declaration, m_eCurveType).With<MXAttribute_CategoryName>("Values");
    MX_MEMBER(declaration, m_pCurve);
}

GHProjectData_Projectile::~GHProjectData_Projectile()
{
    // Events are deleted from last to first. The index runs one above the element it deletes,
    // because an unsigned counter can't go below zero: with three events, i takes 3, 2 and 1 and
    // deletes entries 2, 1 and 0. An empty list skips the loop.
    for (std::size_t i = m_apEvents.size(); i > 0; --i)
        delete m_apEvents[i - 1];
    // Bank references are released through GHDestroyOwned with their type name, not with a plain
    // delete as for the events and curves. The name must stay the same as the one given for
    // m_apEffectBanks in the declaration below.
    for (MXProjectData_Core_Raw_EffectBank_Ref*& bank : m_apEffectBanks)
        GHDestroyOwned(bank, "MXProjectData_Core_Raw_EffectBank_Ref");
    for (GHProjectData_ProjectileCurve* curve : m_apSpeedCurve)
        delete curve;
    for (GHProjectData_ProjectileCurve* curve : m_apRotationCurve)
        delete curve;
}

// Only the upper end is limited: with a maximum of 40, a speed of 50 becomes 40, while 30 and -5
// stay as they are. Without a global config, or without its projectile section, the stored speed
// is returned unlimited, so callers can't count on the maximum being applied. The stored m_fSpeed
// isn't changed.
float GHProjectData_Projectile::GetClampedSpeed() const
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    if (!config || !config->m_pProjectile)
        return m_fSpeed;
    return std::min(m_fSpeed, config->m_pProjectile->m_fMaxProjectileSpeed);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_Projectile, declaration)
{
    using C = GHProjectData_Projectile;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Icon>([](std::vector<std::string>& out, const MXReflectedDataType*,
                                                   const void*) { out.emplace_back("icon_projectile"); });
    MX_MEMBER(declaration, m_strName)
        .With<MXAttribute_CategoryName>("Base")
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_DisplayNameFromMember>("Projectile: %s");
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    // This index is a key like the name and the GUID, but it is kept out of the saved data and
    // hidden from the property grid. Don't expect a value for it in a stored record.
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_strDescription)
        .With<MXAttribute_CategoryName>("Base")
        .With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_bOkToModify).With<MXAttribute_CategoryName>("Base");
    MX_MEMBER(declaration, m_bLinked).With<MXAttribute_CategoryName>("Base");
    MX_MEMBER(declaration, m_fRange).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_vPath).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_fRadius).With<MXAttribute_CategoryName>("Projectile");
    // The two corners are separate members in C++, yet they are declared under a dotted name, as
    // if they sat inside one shape. That is why Member is called with an explicit name here;
    // MX_MEMBER takes the member's own.
    declaration.Member(&C::m_vTriggerMin, "m_vRectangularTriggerShape.m_vMin")
        .With<MXAttribute_CategoryName>("Projectile");
    declaration.Member(&C::m_vTriggerMax, "m_vRectangularTriggerShape.m_vMax")
        .With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_fTriggerRotationOffset).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_bIgnoreBlockingShields).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_fSpeed).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_fGravity).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_bBounce).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_iFinalBounce).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_bStaysAttachedToParent).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_bForceInvertRotation).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_bMirrorInvertsRotation).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_bMirrorInvertsGeometry).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_bParentIsOriginalShooter).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_bHitAll).With<MXAttribute_CategoryName>("Hit Effect");
    MX_MEMBER(declaration, m_bHitSelf).With<MXAttribute_CategoryName>("Hit Effect");
    MX_MEMBER(declaration, m_fDamage).With<MXAttribute_CategoryName>("Hit Effect");
    MX_MEMBER(declaration, m_bRequiresLineOfSightForDamage).With<MXAttribute_CategoryName>("Hit Effect");
    MX_MEMBER(declaration, m_eForceClass).With<MXAttribute_CategoryName>("Hit Effect");
    MX_MEMBER(declaration, m_fForceValue).With<MXAttribute_CategoryName>("Hit Effect");
    MX_MEMBER(declaration, m_fRagdollForce).With<MXAttribute_CategoryName>("Hit Effect");
    MX_MEMBER(declaration, m_bAutoProcPierce).With<MXAttribute_CategoryName>("Hit Effect");
    MX_MEMBER(declaration, m_bCanCatch).With<MXAttribute_CategoryName>("Hit Effect");
    MX_MEMBER(declaration, m_bGhostly).With<MXAttribute_CategoryName>("Hit Effect");
    MX_MEMBER(declaration, m_bPiercing).With<MXAttribute_CategoryName>("Hit Effect");
    MX_MEMBER(declaration, m_bActivatesProcs).With<MXAttribute_CategoryName>("Hit Effect");
    // These two shapes are cross references, which is why the destructor doesn't delete them. A
    // member that the projectile should own must be declared differently and added to the
    // destructor.
    GHProjectileXRef(declaration, &C::m_pMeshShape, "m_pMeshShape", "MXProjectData_Core_Raw_RenderShapeMesh");
    GHProjectileXRef(declaration, &C::m_pParticleShape, "m_pParticleShape",
                     "MXProjectData_Core_Raw_ParticleSystem");
    MX_MEMBER(declaration, m_elementDropDown).With<MXAttribute_HideVirtualNode>();
    MX_MEMBER(declaration, m_apEvents);
    declaration.PointerArray(&C::m_apEffectBanks, "m_apEffectBanks",
                             GHTypeByName("MXProjectData_Core_Raw_EffectBank_Ref"));
    MX_MEMBER(declaration, m_apSpeedCurve);
    MX_MEMBER(declaration, m_apRotationCurve);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ProjectileRef, declaration)
{
    GHDeclareRecordChoice(declaration, &GHProjectData_ProjectileRef::m_pProjectile, "m_pProjectile",
                          "Projectile Ref: %s");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ShotPatternRef, declaration)
{
    GHDeclareRecordChoice(declaration, &GHProjectData_ShotPatternRef::m_pShotPattern, "m_pShotPattern",
                          "Shot Pattern: %s");
}

GHProjectData_ShotPatternsTopLevel::~GHProjectData_ShotPatternsTopLevel()
{
    // Both lists own their entries. Patterns go first, so a projectile from the second list that a
    // pattern's element refers to still exists while that pattern is being destroyed.
    for (GHProjectData_ShotPattern* pattern : m_pShotPatterns)
        delete pattern;
    for (GHProjectData_Projectile* projectile : m_apProjectiles)
        delete projectile;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ShotPatternsTopLevel, declaration)
{
    MX_MEMBER(declaration, m_pShotPatterns);
    MX_MEMBER(declaration, m_apProjectiles);
}

// Puts the overrides back to a state in which the functions below use the pattern's and element's
// own values. The bank and projectile pointers are dropped without a delete, so the overrides
// never own what they point to.
void tGHShotPatternOverrides::Clear()
{
    m_bUseEffectBanksOverride = false;
    m_apEffectBanksOverride.clear();
    m_bUseElementOverrides = false;
    m_pProjectileOverride = nullptr;
    m_fFireDelayOverride = 0.0f;
}

void GHProjectData_ShotPattern::GetEffectBanks(std::vector<MXProjectData_Core_Raw_EffectBank_Ref*>& out,
                                               const tGHShotPatternOverrides* overrides) const
{
    // The caller's list is emptied first, so old entries don't pile up when one vector is reused.
    // For the same reason it must not be the override list itself, which would be empty before it
    // is copied. Only pointers are copied; the banks keep their owner.
    out.clear();
    // The flag decides, not the length of the list. An override that is switched on with an empty
    // list gives no banks at all, which is how a caller can silence a pattern's own banks.
    if (overrides && overrides->m_bUseEffectBanksOverride)
        out.insert(out.end(), overrides->m_apEffectBanksOverride.begin(),
                   overrides->m_apEffectBanksOverride.end());
    else
        out.insert(out.end(), m_apEffectBanks.begin(), m_apEffectBanks.end());
}

GHProjectData_Projectile* GHGetFiredProjectile(const GHProjectData_ShotPattern_Element& element,
                                               const tGHShotPatternOverrides* overrides)
{
    // A null projectile in the overrides means "keep the element's own", even with the flag on.
    // That lets a caller override the delay alone.
    if (overrides && overrides->m_bUseElementOverrides && overrides->m_pProjectileOverride)
        return overrides->m_pProjectileOverride;
    return element.GetFiredProjectile();
}

float GHGetFireDelay(const GHProjectData_ShotPattern_Element& element,
                     const tGHShotPatternOverrides* overrides)
{
    // Unlike the projectile, the delay has no value that means "not set", so the flag alone is
    // enough and 0 is a real delay. With the flag on, a null projectile and a delay of 0.2, an
    // element with delay 0.5 still fires its own projectile, but with 0.2. Without the flag, the
    // element's own override comes before its normal delay.
    if (overrides && overrides->m_bUseElementOverrides)
        return overrides->m_fFireDelayOverride;
    return element.m_bOverride ? element.m_fFireDelayOverride : element.m_fFireDelay;
}

int32_t GHGetVibrationIndex(const GHProjectData_ShotPattern& pattern)
{
    // Going through a signed integer lets a negative value from data be caught as well. Valid
    // results run from 0 to GH_VIBRATION_COUNT - 1; the count itself and anything beyond give -1,
    // so callers must test for -1 before using the result as an index.
    const int32_t value = pattern.m_eVibrationEffect;
    return value >= 0 && value < GH_VIBRATION_COUNT ? value : -1;
}
