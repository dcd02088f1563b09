/*
 * Holds the game's tuning data in sections, declares their members to the reflection system and
 * turns some of them into results: multiplayer factors, the difficulty window after a mission and
 * the number of mods for a difficulty. GetGlobalConfig finds the registered configuration once and
 * then serves it from an atomic cache, which the destructor clears. The player count comes through
 * a query that other code installs with GHSetSessionPlayersQuery, and without one a single player
 * is assumed. The difficulty methods keep no state of their own: StartRun sets up a window that
 * the caller owns, and the mission methods then move it.
 */
#include "projectdata/GHProjectData_GlobalConfig.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "projectdata/GHTags.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
// Null until a lookup succeeds, and again after the cached configuration is destroyed. It is a
// plain pointer without ownership.
std::atomic<GHProjectData_GlobalConfig*> s_pGHCachedGlobalConfig{nullptr};
// One warning per stretch without a configuration, not one per frame.
std::atomic<bool> s_bGHGlobalConfigMissingWarned{false};
// Null means that no session code has installed a query, and GHGetPlayersInEffect then answers 1.
std::atomic<GHSessionPlayersQuery> s_pGHSessionPlayersQuery{nullptr};

// An asset reference: hidden node, a name drop-down, stored by reference.
template <typename T, typename U>
MXMemberDeclaration GHConfigXRef(MXReflectedTypeDeclaration<T>& declaration, U* T::*member, const char* name,
                                 const char* typeName)
{
    // The declaration is returned so that a caller can chain a category to it. The template
    // keyword is needed because the type in front depends on T and U; without it the compiler
    // would read the bracket as a less-than sign.
    return declaration.Pointer(member, name, GHTypeByName(typeName))
        .template With<MXAttribute_HideVirtualNode>()
        .template With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .template With<MXAttribute_XRef>();
}

constexpr const char* kGHConfigPrefab = "MXProjectData_Core_Raw_ActorPrefab";
constexpr const char* kGHConfigShotPattern = "GHProjectData_ShotPattern";

// One named slot of a per-element array, declared as "name[ GH_ELEMENT_X ]".
struct tGHElementSlot
{
    // The number is the index into the array and gives the offset, while the name is only text for
    // the declared member. Nothing checks that the two belong together.
    eGHElementNumber m_eNumber;
    const char* m_szName;
};

// Declares one element of m_apElementalBitPrefab as a member of its own, with the same reference
// attributes that GHConfigXRef gives a single pointer. The builder is used directly, since a
// member pointer can name the whole array but not one of its elements.
void GHConfigDeclareBitPrefab(MXReflectedTypeDeclaration<GHProjectData_ConfigElement>& declaration,
                              tGHElementSlot slot, const char* category)
{
    // The spaces inside the brackets are part of the member's name, as in "m_apElementalBitPrefab[
    // GH_ELEMENT_FIRE ]".
    const std::string name = std::string("m_apElementalBitPrefab[ ") + slot.m_szName + " ]";
    // Start of the array plus one pointer size for each slot before this one: with 8-byte
    // pointers, number 2 lies 16 bytes in. The slot number must be within the array, because
    // nothing here checks it.
    const auto offset = static_cast<uint32_t>(
        MXGetMemberOffset<GHProjectData_ConfigElement>(&GHProjectData_ConfigElement::m_apElementalBitPrefab) +
        slot.m_eNumber * sizeof(void*));
    MXReflectedDataTypeBuilder& builder = declaration.GetBuilder();
    // The attribute calls below repeat this name and offset to say which member they mean, so all
    // of them must use the same two values.
    builder.AddMemberPointer(GHTypeByName(kGHConfigPrefab), name.c_str(), offset, sizeof(void*));
    builder.AddAttributeMember(name.c_str(), offset, new MXAttribute_HideVirtualNode);
    builder.AddAttributeMember(name.c_str(), offset,
                               new MXAttribute_ColumnDropDownEditor("m_strName", "", "", 1));
    builder.AddAttributeMember(name.c_str(), offset, new MXAttribute_XRef);
    builder.AddAttributeMember(name.c_str(), offset, new MXAttribute_CategoryName(category));
}

// Does for one float of m_pfPlayerProcDelay what GHConfigDeclareBitPrefab does for a pointer, but
// without the reference attributes, since a plain number refers to no asset.
void GHConfigDeclareProcDelay(MXReflectedTypeDeclaration<GHProjectData_ConfigElement>& declaration,
                              tGHElementSlot slot)
{
    const std::string name = std::string("m_pfPlayerProcDelay[ ") + slot.m_szName + " ]";
    // The stride is the size of a float here: number 3 lies 12 bytes past the start of the array.
    const auto offset = static_cast<uint32_t>(
        MXGetMemberOffset<GHProjectData_ConfigElement>(&GHProjectData_ConfigElement::m_pfPlayerProcDelay) +
        slot.m_eNumber * sizeof(float));
    MXReflectedDataTypeBuilder& builder = declaration.GetBuilder();
    builder.AddMember(REFLECTED_FLOAT, 0, nullptr, name.c_str(), offset, sizeof(float), nullptr);
    builder.AddAttributeMember(name.c_str(), offset, new MXAttribute_CategoryName("Proc Timers"));
}
} // namespace

// May be called again to replace the query, and null goes back to counting one player. The release
// store pairs with the acquire load in GHGetPlayersInEffect, so what was written before installing
// the query is visible to the thread that calls it.
void GHSetSessionPlayersQuery(GHSessionPlayersQuery query)
{
    s_pGHSessionPlayersQuery.store(query, std::memory_order_release);
}

// Never returns less than 1, so callers may subtract 1 from the unsigned result. A multiplayer
// session with 3 players gives 3; one with a single player gives 1, and so does any count while
// the multiplayer flag is off.
uint32_t GHGetPlayersInEffect()
{
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // replaces the query in between.
    const GHSessionPlayersQuery query = s_pGHSessionPlayersQuery.load(std::memory_order_acquire);
    if (!query)
        return 1;
    const tGHSessionPlayers players = query();
    return players.m_bMultiplayer && players.m_uiNumPlayers >= 2 ? players.m_uiNumPlayers : 1;
}

// Multiplies the configured factor, raised to the number of extra players, by the base-2 logarithm
// of the players plus one. With a factor of 0.5 and 3 players that is 0.25 times 2, so 0.5. The
// result is always finite and above zero.
float GHProjectData_ConfigPlayer::GetMultiplayerDamageReduction() const
{
    const auto players = static_cast<float>(GHGetPlayersInEffect());
    // For one player the power has exponent 0 and the logarithms cancel out, so the result is 1
    // whatever the factor is. Dividing by the logarithm of 2 turns the natural logarithm into base
    // 2.
    const float reduction = std::pow(m_fMultiplayerDamageReductionFactor, players - 1.0f) *
                            (std::log(players + 1.0f) / std::log(2.0f));
    // A divisor: zero, negative or not finite would zero, flip or poison the damage.
    constexpr float kEpsilon = std::numeric_limits<float>::epsilon();
    // The finite test is needed beside the comparison, because a value that is not a number
    // compares false with everything and would pass. An infinite result also becomes epsilon.
    if (!std::isfinite(reduction) || reduction < kEpsilon)
        return kEpsilon;
    return reduction;
}

float GHProjectData_ConfigPlayer::GetMultiplayerChunkDifficultyBonus() const
{
    const uint32_t players = GHGetPlayersInEffect();
    // A lone player gets exactly 0, whatever value the factor has.
    if (players <= 1)
        return 0.0f;
    return static_cast<float>(players - 1) * m_fMultiplayerChunkDifficultyFactor;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigPlayer, declaration)
{
    using C = GHProjectData_ConfigPlayer;
    // Shortens the common case of a plain member with just a category. The name is passed as text
    // beside the member pointer and the compiler does not compare them, so a renamed member has to
    // be changed in both places. It returns nothing, so members that need a further attribute are
    // declared without it.
    const auto category = [&](auto member, const char* name, const char* text)
    { declaration.Member(member, name).template With<MXAttribute_CategoryName>(text); };
    category(&C::m_fPlayerSpecialProc, "m_fPlayerSpecialProc", "Player");
    category(&C::m_fPostDashTime, "m_fPostDashTime", "Player");
    category(&C::m_uiPlayerLevelCap, "m_uiPlayerLevelCap", "Player experience");
    category(&C::m_fPlayerXPFactor, "m_fPlayerXPFactor", "Player experience");
    category(&C::m_uiBaseXP, "m_uiBaseXP", "Player experience");
    GHConfigXRef(declaration, &C::m_pDropPodPrefab, "m_pDropPodPrefab", kGHConfigPrefab);
    category(&C::m_fDropPodTimer, "m_fDropPodTimer", "Player");
    category(&C::m_uiNumBoonsPerWalkthrough, "m_uiNumBoonsPerWalkthrough", "Player");
    GHConfigXRef(declaration, &C::m_pStartingClass, "m_pStartingClass", "GHProjectData_HeroClass")
        .With<MXAttribute_CategoryName>("Starting");
    GHConfigXRef(declaration, &C::m_pDefaultPlayerPrefab, "m_pDefaultPlayerPrefab", kGHConfigPrefab)
        .With<MXAttribute_CategoryName>("Starting");
    category(&C::m_eStartingItemQuality, "m_eStartingItemQuality", "Starting");
    category(&C::m_fPlayerJumpHeight, "m_fPlayerJumpHeight", "Movement");
    category(&C::m_fOffscreenTeleportTime, "m_fOffscreenTeleportTime", "Movement");
    category(&C::m_fDropDownAngle, "m_fDropDownAngle", "Movement");
    category(&C::m_fHealthRegenDelay, "m_fHealthRegenDelay", "Health Points");
    category(&C::m_fHealthRegenPercPerSec, "m_fHealthRegenPercPerSec", "Health Points");
    category(&C::m_fNakedHealth, "m_fNakedHealth", "Health Points");
    category(&C::m_fSecondaryWeaponHealth, "m_fSecondaryWeaponHealth", "Health Points");
    category(&C::m_fRestHealthBonus, "m_fRestHealthBonus", "Health Points");
    category(&C::m_fRevivalHealthThreshold, "m_fRevivalHealthThreshold", "Revival");
    category(&C::m_fRevivalHealthCost, "m_fRevivalHealthCost", "Revival");
    category(&C::m_fMaxScatterFactor, "m_fMaxScatterFactor", "Scatter Behavior");
    category(&C::m_fMinPrecisionFactor, "m_fMinPrecisionFactor", "Scatter Behavior");
    category(&C::m_fPrecisionDecayFactor, "m_fPrecisionDecayFactor", "Scatter Behavior");
    category(&C::m_fPrecisionRecoveryRate, "m_fPrecisionRecoveryRate", "Scatter Behavior");
    category(&C::m_fBaseScatterHeight, "m_fBaseScatterHeight", "Scatter Behavior");
    category(&C::m_fPrecisionRecoverDelay, "m_fPrecisionRecoverDelay", "Scatter Behavior");
    category(&C::m_fOnHitUpForce, "m_fOnHitUpForce", "On Hit");
    category(&C::m_fOnHitDirectionForce, "m_fOnHitDirectionForce", "On Hit");
    category(&C::m_bArmorPiecesToMatchUpgrades, "m_bArmorPiecesToMatchUpgrades", "Wear Armor");
    category(&C::m_uiUpgradesForGreaves, "m_uiUpgradesForGreaves", "Wear Armor");
    category(&C::m_uiUpgradesForChestplate, "m_uiUpgradesForChestplate", "Wear Armor");
    category(&C::m_uiUpgradesForGauntlets, "m_uiUpgradesForGauntlets", "Wear Armor");
    category(&C::m_uiUpgradesForHelmet, "m_uiUpgradesForHelmet", "Wear Armor");
    category(&C::m_ulHealthPartsForGreaves, "m_ulHealthPartsForGreaves", "Wear Armor");
    category(&C::m_ulHealthPartsForChestplate, "m_ulHealthPartsForChestplate", "Wear Armor");
    category(&C::m_ulHealthPartsForGauntlets, "m_ulHealthPartsForGauntlets", "Wear Armor");
    category(&C::m_ulHealthPartsForHelmet, "m_ulHealthPartsForHelmet", "Wear Armor");
    category(&C::m_fMultiplayerDamageReductionFactor, "m_fMultiplayerDamageReductionFactor", "Multiplayer");
    // The description shown with this member spells out the formula of
    // GetMultiplayerChunkDifficultyBonus, so the two have to change together.
    MX_MEMBER(declaration, m_fMultiplayerChunkDifficultyFactor)
        .With<MXAttribute_Description>(
            "The Factor will be Multiplied by the Amount of Players - 1 and added to the difficulty")
        .With<MXAttribute_CategoryName>("Multiplayer");
    category(&C::m_fMaximumRunSpeed, "m_fMaximumRunSpeed", "Multiplayer");
    category(&C::m_fMinimumRunSpeed, "m_fMinimumRunSpeed", "Multiplayer");
    category(&C::m_fManualReloadBuffDuration, "m_fManualReloadBuffDuration",
             "Secondary Weapon Manual Reload");
    category(&C::m_fManualReloadFrequency, "m_fManualReloadFrequency", "Secondary Weapon Manual Reload");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigArcConnector, declaration)
{
    MX_MEMBER(declaration, m_fArcBeamDamageFactor).With<MXAttribute_CategoryName>("Arc Connector");
    GHConfigXRef(declaration, &GHProjectData_ConfigArcConnector::m_pDefaultArcConnector,
                 "m_pDefaultArcConnector", kGHConfigPrefab)
        .With<MXAttribute_CategoryName>("Arc Connector");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigElement, declaration)
{
    MX_MEMBER(declaration, m_uiAblazeTicks).With<MXAttribute_CategoryName>("Element Fire");
    MX_MEMBER(declaration, m_fAblazeTickInterval).With<MXAttribute_CategoryName>("Elemental Fire");
    MX_MEMBER(declaration, m_fGoopSlowPercentPC).With<MXAttribute_CategoryName>("Elemental Goop");
    MX_MEMBER(declaration, m_fGoopSlowPercentMob).With<MXAttribute_CategoryName>("Elemental Goop");
    MX_MEMBER(declaration, m_fGoopSlowDurationPC).With<MXAttribute_CategoryName>("Elemental Goop");
    MX_MEMBER(declaration, m_fGoopSlowDurationMob).With<MXAttribute_CategoryName>("Elemental Goop");
    MX_MEMBER(declaration, m_fGoopImmobilizeDuration).With<MXAttribute_CategoryName>("Elemental Goop");
    MX_MEMBER(declaration, m_fPostProcPauseTime).With<MXAttribute_CategoryName>("Proc");
    MX_MEMBER(declaration, m_fMinTimeBetweenExplosions).With<MXAttribute_CategoryName>("Elemental Explosion");
    // Both members get the same attribute, so they are declared in a loop over pairs of member
    // pointer and name. The pointer and the text in a pair must name the same member.
    for (auto [member, name] : {std::pair{&GHProjectData_ConfigElement::m_uiBitMinNum, "m_uiBitMinNum"},
                                std::pair{&GHProjectData_ConfigElement::m_uiBitMaxNum, "m_uiBitMaxNum"}})
        declaration.Member(member, name).With<MXAttribute_CategoryName>("Elemental Properties");
    // A braced list needs elements of one type, so these members stand in a list of their own,
    // apart from the bit counts above.
    for (auto [member, name] : {std::pair{&GHProjectData_ConfigElement::m_fBitAngleMin, "m_fBitAngleMin"},
                                std::pair{&GHProjectData_ConfigElement::m_fBitAngleMax, "m_fBitAngleMax"},
                                std::pair{&GHProjectData_ConfigElement::m_fBitDistMin, "m_fBitDistMin"},
                                std::pair{&GHProjectData_ConfigElement::m_fBitDistMax, "m_fBitDistMax"}})
        declaration.Member(member, name).With<MXAttribute_CategoryName>("Elemental Properties");
    // The elements are declared one by one because each goes under a different category. Only
    // these three slots of the prefab array are declared to the reflection system; any other slot
    // would need its own line.
    GHConfigDeclareBitPrefab(declaration, {GH_ELEMENT_FIRE, "GH_ELEMENT_FIRE"}, "Elemental Fire");
    GHConfigDeclareBitPrefab(declaration, {GH_ELEMENT_GOOP, "GH_ELEMENT_GOOP"}, "Elemental Goop");
    GHConfigDeclareBitPrefab(declaration, {GH_ELEMENT_LIGHTNING, "GH_ELEMENT_LIGHTNING"},
                             "Elemental Lightning");
    // The order of this list only sets the order of declaration. Where a value lies in the array
    // comes from the enum number, so the list can be reordered without moving data, but a slot
    // left out of it is not declared.
    for (tGHElementSlot slot : {tGHElementSlot{GH_ELEMENT_GOOP, "GH_ELEMENT_GOOP"},
                                tGHElementSlot{GH_ELEMENT_FIRE, "GH_ELEMENT_FIRE"},
                                tGHElementSlot{GH_ELEMENT_LIGHTNING, "GH_ELEMENT_LIGHTNING"},
                                tGHElementSlot{GH_ELEMENT_PROC_EXPLODE, "GH_ELEMENT_PROC_EXPLODE"},
                                tGHElementSlot{GH_ELEMENT_PROC_PIERCE, "GH_ELEMENT_PROC_PIERCE"},
                                tGHElementSlot{GH_ELEMENT_PROC_BOUNCE, "GH_ELEMENT_PROC_BOUNCE"}})
        GHConfigDeclareProcDelay(declaration, slot);
    MX_MEMBER(declaration, m_fLightningArcMaximumDistance)
        .With<MXAttribute_CategoryName>("Elemental Lightning");
    GHConfigXRef(declaration, &GHProjectData_ConfigElement::m_pLightningArcBeamPrefab,
                 "m_pLightningArcBeamPrefab", kGHConfigPrefab)
        .With<MXAttribute_CategoryName>("Elemental Lightning");
    MX_MEMBER(declaration, m_fLightningShockTime).With<MXAttribute_CategoryName>("Elemental Lightning");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigProjectile, declaration)
{
    MX_MEMBER(declaration, m_uiProjectileMaxRecursion).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_fProjectileNPCUpBounceDegrees).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_fMaxProjectileSpeed).With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_fUpScale).With<MXAttribute_CategoryName>("Projectile Sizing");
    MX_MEMBER(declaration, m_fDownScale).With<MXAttribute_CategoryName>("Projectile Sizing");
    MX_MEMBER(declaration, m_iStartSecondParticle).With<MXAttribute_CategoryName>("Projectile Sizing");
    MX_MEMBER(declaration, m_iNoSizeMin).With<MXAttribute_CategoryName>("Projectile Sizing");
    MX_MEMBER(declaration, m_iNoSizeMax).With<MXAttribute_CategoryName>("Projectile Sizing");
    MX_MEMBER(declaration, m_iMinSizeCategory).With<MXAttribute_CategoryName>("Projectile Sizing");
    MX_MEMBER(declaration, m_iMaxSizeCategory).With<MXAttribute_CategoryName>("Projectile Sizing");
    MX_MEMBER(declaration, m_fShotHitRadiusMultiplier).With<MXAttribute_CategoryName>("Projectile Sizing");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigMob, declaration)
{
    GHConfigXRef(declaration, &GHProjectData_ConfigMob::m_pMobProjectile, "m_pMobProjectile", kGHConfigPrefab)
        .With<MXAttribute_CategoryName>("Projectile");
    MX_MEMBER(declaration, m_fWhiteFlashDuration).With<MXAttribute_CategoryName>("Mob Effects");
    MX_MEMBER(declaration, m_fMaxWhiteout).With<MXAttribute_CategoryName>("Mob Effects");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigForce, declaration)
{
    MX_MEMBER(declaration, m_fForce_BaseLaunchDist).With<MXAttribute_CategoryName>("Force Properties");
    MX_MEMBER(declaration, m_fForce_ExtraLaunchDist).With<MXAttribute_CategoryName>("Force Properties");
    MX_MEMBER(declaration, m_fForce_StaggerDist).With<MXAttribute_CategoryName>("Force Properties");
    MX_MEMBER(declaration, m_fForce_SingleImpactTime).With<MXAttribute_CategoryName>("Force Properties");
    MX_MEMBER(declaration, m_fForce_Decay).With<MXAttribute_CategoryName>("Force Properties");
    MX_MEMBER(declaration, m_fRagdollImpulseForceMultiplier)
        .With<MXAttribute_CategoryName>("Force Properties");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigMods, declaration)
{
    MX_MEMBER(declaration, m_fHardened_HP_Modifier).With<MXAttribute_CategoryName>("Mods");
    MX_MEMBER(declaration, m_fMercurial_Move_Boost).With<MXAttribute_CategoryName>("Mods");
    MX_MEMBER(declaration, m_fGhostly_Time_Bonus).With<MXAttribute_CategoryName>("Mods");
    MX_MEMBER(declaration, m_fSuperCharge_Activate_Cost_Modifier).With<MXAttribute_CategoryName>("Mods");
    MX_MEMBER(declaration, m_fWrathful_Blast_Chance).With<MXAttribute_CategoryName>("Wrath Armor");
    GHConfigXRef(declaration, &GHProjectData_ConfigMods::m_pWrathfulBlast, "m_pWrathfulBlast",
                 kGHConfigShotPattern)
        .With<MXAttribute_CategoryName>("Wrath Armor");
    MX_MEMBER(declaration, m_fDiveSlamHoverTime).With<MXAttribute_CategoryName>("Dive Slam (DEPRECATED)");
    // The array is declared element by element, as for the elemental prefabs, but with plain
    // indices. This is the offset of element 0, and the loop adds the rest.
    const auto offset = static_cast<uint32_t>(
        MXGetMemberOffset<GHProjectData_ConfigMods>(&GHProjectData_ConfigMods::m_pDiveSlam));
    MXReflectedDataTypeBuilder& builder = declaration.GetBuilder();
    // The temporary object is there only to name the array: its length is part of the type, so the
    // loop follows when the array's size changes.
    for (std::size_t i = 0; i < std::size(GHProjectData_ConfigMods{}.m_pDiveSlam); ++i)
    {
        // The name and the offset below come from the same index, which keeps each declared
        // element on its own slot. With 8-byte pointers, index 2 lies 16 bytes after the first.
        const std::string name = GHElementName("m_pDiveSlam", i);
        const auto at = offset + static_cast<uint32_t>(i * sizeof(void*));
        builder.AddMemberPointer(GHTypeByName(kGHConfigShotPattern), name.c_str(), at, sizeof(void*));
        builder.AddAttributeMember(name.c_str(), at, new MXAttribute_HideVirtualNode);
        builder.AddAttributeMember(name.c_str(), at,
                                   new MXAttribute_ColumnDropDownEditor("m_strName", "", "", 1));
        builder.AddAttributeMember(name.c_str(), at, new MXAttribute_XRef);
        builder.AddAttributeMember(name.c_str(), at, new MXAttribute_CategoryName("Dive Slam (DEPRECATED)"));
    }
    MX_MEMBER(declaration, m_fDeflectDashDist).With<MXAttribute_CategoryName>("Deflect");
    MX_MEMBER(declaration, m_fDeflectRecoveryTime).With<MXAttribute_CategoryName>("Deflect");
    MX_MEMBER(declaration, m_fDeflectHitTime).With<MXAttribute_CategoryName>("Deflect");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigLoot, declaration)
{
    MX_MEMBER(declaration, m_uiTierDifficultySpan).With<MXAttribute_CategoryName>("Loot");
    MX_MEMBER(declaration, m_uiEquipmentTierSpread).With<MXAttribute_CategoryName>("Loot");
    MX_MEMBER(declaration, m_fDropRateAdjustment).With<MXAttribute_CategoryName>("Loot");
    MX_MEMBER(declaration, m_fBaseTierMultiplier).With<MXAttribute_CategoryName>("Loot");
    MX_MEMBER(declaration, m_uiMaxPerks).With<MXAttribute_CategoryName>("Perks");
    MX_MEMBER(declaration, m_uiRarePerkCostDivisor).With<MXAttribute_CategoryName>("Perks");
    MX_MEMBER(declaration, m_uiLegendPerkCostDivisor).With<MXAttribute_CategoryName>("Perks");
    MX_MEMBER(declaration, m_bUseDeprecatedUpgrades).With<MXAttribute_CategoryName>("Upgrades");
    MX_MEMBER(declaration, m_fGoldFactor_2Players).With<MXAttribute_CategoryName>("GoldFactor_2Players");
    MX_MEMBER(declaration, m_fGoldFactor_3Players).With<MXAttribute_CategoryName>("GoldFactor_3Players");
    MX_MEMBER(declaration, m_fGoldFactor_4Players).With<MXAttribute_CategoryName>("GoldFactor_4Players");
    MX_MEMBER(declaration, m_vPlayer2Offset).With<MXAttribute_CategoryName>("Loot Table Multiplayer Scale");
    MX_MEMBER(declaration, m_vPlayer3Offset).With<MXAttribute_CategoryName>("Loot Table Multiplayer Scale");
    MX_MEMBER(declaration, m_vPlayer4Offset).With<MXAttribute_CategoryName>("Loot Table Multiplayer Scale");
}

// Sets only the two bounds. The highest ceiling in the window is left as it was, so a caller that
// wants to begin a new record has to reset it.
void GHProjectData_ConfigDifficulty::StartRun(tGHDifficultyWindow& window) const
{
    window.m_iFloor = m_iStartingDifficultyFloor;
    window.m_iCeiling = m_iStartingDifficultyCeiling;
}

// Sorts the mission into the lower or upper half of the window and leaves the change to
// ApplyMissionOutcome. A mission exactly at the midpoint counts as the upper half.
void GHProjectData_ConfigDifficulty::ApplyMissionResult(tGHDifficultyWindow& window,
                                                        int32_t missionDifficulty, bool succeeded) const
{
    // One operand is widened before the addition, so two large bounds cannot overflow. The
    // division drops the fraction: a window of 10 to 15 has its midpoint at 12, so difficulty 11
    // is below it and 12 is not.
    const int64_t midpoint = (static_cast<int64_t>(window.m_iFloor) + window.m_iCeiling) / 2;
    ApplyMissionOutcome(window, missionDifficulty < midpoint, succeeded);
}

// Moves the floor after each mission, but the ceiling only after failing one below the midpoint or
// winning one at or above it. The configured changes are added as they stand, so a window that
// should sink after a failure needs negative values. From 10 to 20, with fail changes of -2 and
// -4, a starting floor of 5 and a least gap of 8, a failure below the midpoint gives 8 to 16, and
// one above it gives 8 to 20.
void GHProjectData_ConfigDifficulty::ApplyMissionOutcome(tGHDifficultyWindow& window, bool belowMidpoint,
                                                         bool succeeded) const
{
    // Widened so that data near the int32 limits cannot overflow the sums.
    const int64_t floor = window.m_iFloor;
    const int64_t ceiling = window.m_iCeiling;
    // The new bounds are worked out in locals, and the window is written only at the end, once the
    // limits have been applied.
    int64_t newFloor = floor;
    int64_t newCeiling = ceiling;
    if (!succeeded)
    {
        newFloor += m_iMissionFailDifficultyFloorChange;
        if (belowMidpoint)
            newCeiling += m_iMissionFailDifficultyCeilingChange;
        // The floor is settled first because the ceiling is measured from it. With a starting
        // floor of 5 and a least gap of 8, a floor that fell to 4 goes back to 5 and the ceiling
        // must be at least 13; measured too early, 12 would have passed.
        newFloor = std::max<int64_t>(newFloor, m_iStartingDifficultyFloor);
        newCeiling = std::max<int64_t>(newCeiling, newFloor + m_ulMinFloorToCeilingAmount);
    }
    else
    {
        newFloor += m_iMissionSuccessDifficultyFloorChange;
        if (!belowMidpoint)
            newCeiling += m_iMissionSuccessDifficultyCeilingChange;
        // The order is the reverse of the failure case: the ceiling is capped first and the floor
        // is then held below it. If a window of 85 to 98 gains 5 on both ends, with a maximum of
        // 100 and a least gap of 12, the ceiling goes from 103 to 100 and the floor from 90 to 88.
        // Limiting the floor against 103 would have left it at 90.
        newCeiling = std::min<int64_t>(newCeiling, m_iMaxDifficultyCeiling);
        newFloor = std::min<int64_t>(newFloor, newCeiling - m_ulMinCeilingToFloorAmount);
    }
    constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
    // The sums may lie outside the 32-bit range of the window. Clamping stops them at the limit,
    // where a bare cast would turn a very high difficulty into a negative one.
    window.m_iFloor = static_cast<int32_t>(std::clamp(newFloor, kLow, kHigh));
    window.m_iCeiling = static_cast<int32_t>(std::clamp(newCeiling, kLow, kHigh));
    // Only a success can raise the record, and it is compared with the ceiling as stored, after
    // all limits. A failure never lowers it, so the record can stand above the present ceiling.
    if (succeeded)
        window.m_iHighestCeiling = std::max(window.m_iHighestCeiling, window.m_iCeiling);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigDifficulty, declaration)
{
    MX_MEMBER(declaration, m_iStartingDifficultyFloor).With<MXAttribute_CategoryName>("Difficulty");
    MX_MEMBER(declaration, m_iStartingDifficultyCeiling).With<MXAttribute_CategoryName>("Difficulty");
    MX_MEMBER(declaration, m_iMaxDifficultyCeiling).With<MXAttribute_CategoryName>("Difficulty");
    MX_MEMBER(declaration, m_iMissionFailDifficultyFloorChange).With<MXAttribute_CategoryName>("Difficulty");
    MX_MEMBER(declaration, m_iMissionFailDifficultyCeilingChange)
        .With<MXAttribute_CategoryName>("Difficulty");
    MX_MEMBER(declaration, m_iMissionSuccessDifficultyFloorChange)
        .With<MXAttribute_CategoryName>("Difficulty");
    MX_MEMBER(declaration, m_iMissionSuccessDifficultyCeilingChange)
        .With<MXAttribute_CategoryName>("Difficulty");
    MX_MEMBER(declaration, m_ulMinFloorToCeilingAmount).With<MXAttribute_CategoryName>("Difficulty");
    MX_MEMBER(declaration, m_ulMinCeilingToFloorAmount).With<MXAttribute_CategoryName>("Difficulty");
    MX_MEMBER(declaration, m_ulMinRandomMissionLifetime).With<MXAttribute_CategoryName>("Difficulty");
    MX_MEMBER(declaration, m_ulMaxRandomMissionLifetime).With<MXAttribute_CategoryName>("Difficulty");
    MX_MEMBER(declaration, m_iFallbackEditorDifficulty).With<MXAttribute_CategoryName>("Editor Fallback");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigCamera, declaration)
{
    MX_MEMBER(declaration, m_fZoomCameraCameraDistance);
    MX_MEMBER(declaration, m_fZoomCameraViewFrustumHeight);
    MX_MEMBER(declaration, m_fZoomCameraOffsetX);
    MX_MEMBER(declaration, m_fZoomCameraOffsetZ);
    MX_MEMBER(declaration, m_fZoomCameraBlendTime);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigAchievement, declaration)
{
    MX_MEMBER(declaration, m_ulAchievement_VeteranDifficulty).With<MXAttribute_CategoryName>("Achievements");
    MX_MEMBER(declaration, m_ulAchievement_ProtectorDifficulty)
        .With<MXAttribute_CategoryName>("Achievements");
    MX_MEMBER(declaration, m_ulAchievement_BannerCollectCount).With<MXAttribute_CategoryName>("Achievements");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigMission, declaration)
{
    MX_MEMBER(declaration, m_ulNumRandomMissionsBase).With<MXAttribute_CategoryName>("Missions");
    MX_MEMBER(declaration, m_fPerActivationScaling).With<MXAttribute_CategoryName>("Missions");
    MX_MEMBER(declaration, m_fOffscreenDistance).With<MXAttribute_CategoryName>("Missions");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigOverdrive, declaration)
{
    using C = GHProjectData_ConfigOverdrive;
    MX_MEMBER(declaration, m_fShotODActivation).With<MXAttribute_CategoryName>("Shot Overdrive");
    MX_MEMBER(declaration, m_fShotODDuration).With<MXAttribute_CategoryName>("Shot Overdrive");
    MX_MEMBER(declaration, m_fShotODRadius).With<MXAttribute_CategoryName>("Shot Overdrive");
    GHConfigXRef(declaration, &C::m_pShotActiveEffect, "m_pShotActiveEffect", "MXProjectData_Core_Raw_Effect")
        .With<MXAttribute_CategoryName>("Shot Overdrive");
    MX_MEMBER(declaration, m_fInvulnActivation).With<MXAttribute_CategoryName>("Invulnerability");
    MX_MEMBER(declaration, m_fInvulnDuration).With<MXAttribute_CategoryName>("Invulnerability");
    MX_MEMBER(declaration, m_fInvulnRadius).With<MXAttribute_CategoryName>("Invulnerability");
    MX_MEMBER(declaration, m_fZapActivation).With<MXAttribute_CategoryName>("Zap Tether");
    MX_MEMBER(declaration, m_fZapDuration).With<MXAttribute_CategoryName>("Zap Tether");
    MX_MEMBER(declaration, m_fZapPulseTime).With<MXAttribute_CategoryName>("Zap Tether");
    MX_MEMBER(declaration, m_fZapDoT).With<MXAttribute_CategoryName>("Zap Tether");
    MX_MEMBER(declaration, m_fZapRadius).With<MXAttribute_CategoryName>("Zap Tether");
    MX_MEMBER(declaration, m_fBasicActivation).With<MXAttribute_CategoryName>("Basic");
    MX_MEMBER(declaration, m_fBasicDuration).With<MXAttribute_CategoryName>("Basic");
    GHConfigXRef(declaration, &C::m_pBasicODShotPattern, "m_pBasicODShotPattern", kGHConfigShotPattern)
        .With<MXAttribute_CategoryName>("Basic");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigAbilities, declaration)
{
    using C = GHProjectData_ConfigAbilities;
    MX_MEMBER(declaration, m_fBuzzsawDuration).With<MXAttribute_CategoryName>("Buzzsaw");
    MX_MEMBER(declaration, m_fBuzzsawAngle).With<MXAttribute_CategoryName>("Buzzsaw");
    GHConfigXRef(declaration, &C::m_pBuzzsawPrefab, "m_pBuzzsawPrefab", kGHConfigPrefab)
        .With<MXAttribute_CategoryName>("Buzzsaw");
    MX_MEMBER(declaration, m_fHarpoonActivation).With<MXAttribute_CategoryName>("Harpoon");
    MX_MEMBER(declaration, m_fHarpoonDuration).With<MXAttribute_CategoryName>("Harpoon");
    GHConfigXRef(declaration, &C::m_pHarpoonShotPattern, "m_pHarpoonShotPattern", kGHConfigShotPattern)
        .With<MXAttribute_CategoryName>("Harpoon");
    MX_MEMBER(declaration, m_fReflectDashDist).With<MXAttribute_CategoryName>("Reflect");
    MX_MEMBER(declaration, m_fReflectRecoverTime).With<MXAttribute_CategoryName>("Reflect");
    GHConfigXRef(declaration, &C::m_pMeatgrinderDeathPattern, "m_pMeatgrinderDeathPattern",
                 kGHConfigShotPattern)
        .With<MXAttribute_CategoryName>("Meatgrinder");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigEquipmentRange, declaration)
{
    declaration.XRefKeys();
    MX_MEMBER(declaration, m_ulStart).With<MXAttribute_CategoryName>("Difficulty Start");
    MX_MEMBER(declaration, m_ulMods).With<MXAttribute_CategoryName>("Number of Mods (former Tier)");
}

// The array owns its ranges, so each must come from new and be listed once. Null entries do no
// harm here.
GHProjectData_ConfigEquipmentRanges::~GHProjectData_ConfigEquipmentRanges()
{
    for (GHProjectData_ConfigEquipmentRange* range : m_apRanges)
        delete range;
}

// Picks the range with the highest start that the mission difficulty has reached, so the ranges
// need not be sorted. With starts 1, 10 and 20 giving 1, 2 and 3 mods, difficulty 15 gives 2 and
// difficulty 20 gives 3. Below the lowest start, or without ranges, the result is 0. If two ranges
// share a start, the first one listed counts.
uint32_t GHProjectData_ConfigEquipmentRanges::GetNumMods(int32_t missionDifficulty) const
{
    // The comparison with it is strict, so a start has to be at least 1 to be considered.
    uint32_t bestStart = 0;
    uint32_t mods = 0;
    for (const GHProjectData_ConfigEquipmentRange* range : m_apRanges)
    {
        if (!range)
            continue;
        // A start above INT32_MAX never applies: as a signed value it would pass any difficulty.
        if (range->m_ulStart > bestStart && range->m_ulStart <= static_cast<uint32_t>(INT32_MAX) &&
            static_cast<int32_t>(range->m_ulStart) <= missionDifficulty)
        {
            // The start is kept along with the mods, since it is what the later ranges have to
            // beat.
            bestStart = range->m_ulStart;
            mods = range->m_ulMods;
        }
    }
    return mods;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigEquipmentRanges, declaration)
{
    declaration.PointerArray(&GHProjectData_ConfigEquipmentRanges::m_apRanges, "m_apRanges",
                             GHTypeByName("GHProjectData_ConfigEquipmentRange"));
}

// Allocates every section up front, so a new configuration has all of them in place before any
// data is loaded. A new section needs an entry here, a delete in the destructor and a line in the
// reflected declaration.
GHProjectData_GlobalConfig::GHProjectData_GlobalConfig()
    : m_pPlayer(new GHProjectData_ConfigPlayer), m_pArcConnector(new GHProjectData_ConfigArcConnector),
      m_pElement(new GHProjectData_ConfigElement), m_pProjectile(new GHProjectData_ConfigProjectile),
      m_pMob(new GHProjectData_ConfigMob), m_pForce(new GHProjectData_ConfigForce),
      m_pLoot(new GHProjectData_ConfigLoot), m_pDifficulty(new GHProjectData_ConfigDifficulty),
      m_pCamera(new GHProjectData_ConfigCamera), m_pAchivement(new GHProjectData_ConfigAchievement),
      m_pMission(new GHProjectData_ConfigMission), m_pOverdrive(new GHProjectData_ConfigOverdrive),
      m_pAbilities(new GHProjectData_ConfigAbilities), m_pMods(new GHProjectData_ConfigMods),
      m_pEquimentRanges(new GHProjectData_ConfigEquipmentRanges), m_pAudio(new GHProjectData_ConfigAudio)
{
}

GHProjectData_GlobalConfig::~GHProjectData_GlobalConfig()
{
    // The accessor must never hand out a configuration that is gone.
    GHProjectData_GlobalConfig* self = this;
    // Clears the cache only if it holds this very object, so destroying a second configuration
    // leaves the cached one in use. It comes before the deletes, so that a lookup made meanwhile
    // does not get an object whose sections are going away. Pointers fetched earlier are not
    // covered: their holders must be done with them by now.
    s_pGHCachedGlobalConfig.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    // The exchange empties the member before the delete runs, so anything that looks at the
    // configuration while a section is being destroyed finds null there and not a dying object.
    // The same holds for the sections that follow.
    delete std::exchange(m_pPlayer, nullptr);
    delete std::exchange(m_pArcConnector, nullptr);
    delete std::exchange(m_pElement, nullptr);
    delete std::exchange(m_pProjectile, nullptr);
    delete std::exchange(m_pMob, nullptr);
    delete std::exchange(m_pForce, nullptr);
    delete std::exchange(m_pLoot, nullptr);
    delete std::exchange(m_pDifficulty, nullptr);
    delete std::exchange(m_pCamera, nullptr);
    delete std::exchange(m_pAchivement, nullptr);
    delete std::exchange(m_pMission, nullptr);
    delete std::exchange(m_pOverdrive, nullptr);
    delete std::exchange(m_pAbilities, nullptr);
    delete std::exchange(m_pMods, nullptr);
    delete std::exchange(m_pEquimentRanges, nullptr);
    delete std::exchange(m_pAudio, nullptr);
}

// Returns null when no configuration is registered, so callers have to check. The section belongs
// to the configuration and must not be deleted or kept beyond its life.
const GHProjectData_ConfigPlayer* GHProjectData_GlobalConfig::GetPlayerConfig()
{
    const GHProjectData_GlobalConfig* config = GetGlobalConfig();
    return config ? config->m_pPlayer : nullptr;
}

// Serves the cached pointer if there is one, and otherwise asks the reflection system for the
// registered configurations and caches the first. It can return null, for example before the data
// is loaded.
GHProjectData_GlobalConfig* GHProjectData_GlobalConfig::GetGlobalConfig()
{
    // The acquire load pairs with the release store below, so a thread that gets the pointer from
    // here also sees what the storing thread had written before it.
    if (GHProjectData_GlobalConfig* cached = s_pGHCachedGlobalConfig.load(std::memory_order_acquire))
        return cached;
    std::vector<void*> configs;
    // Without a reflection interface the list stays empty, and the call ends like one that found
    // no configuration.
    if (MXReflectionInterface* reflection = MXReflectionInterface::GetInstance())
        reflection->GetXRefObjectsOfType(configs, GetReflectedDataType(), false);
    // A miss is not cached: the next call searches again, so a configuration registered later is
    // found without any reset.
    if (configs.empty())
    {
        // The exchange sets the flag and returns its old value in one step, so if several threads
        // miss at once only one of them warns.
        if (!s_bGHGlobalConfigMissingWarned.exchange(true))
            MXWarning("Global config is missing - please update data");
        return nullptr;
    }
    // If more than one configuration is registered, the first in the reflection system's list is
    // used and the rest are ignored.
    auto* config = static_cast<GHProjectData_GlobalConfig*>(configs.front());
    s_pGHCachedGlobalConfig.store(config, std::memory_order_release);
    // Arms the warning again, so that losing this configuration later is reported once more.
    s_bGHGlobalConfigMissingWarned.store(false);
    return config;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_GlobalConfig, declaration)
{
    using C = GHProjectData_GlobalConfig;
    MX_MEMBER(declaration, m_uiNumMissionsForVictory).With<MXAttribute_CategoryName>("Game");
    MX_MEMBER(declaration, m_uiNumMissionsForVictoryBaseGame).With<MXAttribute_CategoryName>("Game");
    MX_MEMBER(declaration, m_fGravity).With<MXAttribute_CategoryName>("Gravity");
    MX_MEMBER(declaration, m_fTerminalVelocity).With<MXAttribute_CategoryName>("Gravity");
    MX_MEMBER(declaration, m_fPermeableGravityBoost).With<MXAttribute_CategoryName>("Gravity");
    MX_MEMBER(declaration, m_fPercentOfHealthForDeadPlayerOnNewLevel);
    MX_MEMBER(declaration, m_fMaxWorldHeight).With<MXAttribute_CategoryName>("World");
    declaration.XRefKeys("Global Config : %s");
    GHConfigXRef(declaration, &C::m_pDebrisObject, "m_pDebrisObject", kGHConfigPrefab);
    // Looked up once, because the two arrays below hold the same type of object.
    MXReflectedDataType* worldCode = GHTypeByName("MXProjectData_Core_Raw_ActorWorldCode");
    declaration.PointerArray(&C::m_apWorldCode, "m_apWorldCode", worldCode)
        .With<MXAttribute_NoSkipVirtualNode>();
    declaration.PointerArray(&C::m_apWorldCode_Client, "m_apWorldCode_Client", worldCode)
        .With<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_fRailFadeInTime).With<MXAttribute_CategoryName>("Rail movement");
    GHConfigXRef(declaration, &C::m_pOverrideMood, "m_pOverrideMood", "GHProjectData_Tag")
        .With<MXAttribute_CategoryName>("Mood");
    // Mood tags are tags of the tags resource, named by reference: embedded copies would register a second
    // tag of the same name.
    declaration.PointerArray(&C::m_apMoodTags, "m_apMoodTags", GHTypeByName("GHProjectData_Tag"))
        .With<MXAttribute_NoSkipVirtualNode>()
        .With<MXAttribute_XRef>();
    GHConfigXRef(declaration, &C::m_pLevelEntryCamClip, "m_pLevelEntryCamClip",
                 "MXProjectData_Core_Raw_AnimationClip")
        .With<MXAttribute_CategoryName>("Level Entry Anims");
    GHConfigXRef(declaration, &C::m_pLevelEntryArcConnectorClip, "m_pLevelEntryArcConnectorClip",
                 "MXProjectData_Core_Raw_AnimationClip")
        .With<MXAttribute_CategoryName>("Level Entry Anims");
    MX_MEMBER(declaration, m_bDrawSubchunkDebug).With<MXAttribute_CategoryName>("Subchunk");
    MX_MEMBER(declaration, m_bDrawChunkDebug).With<MXAttribute_CategoryName>("Subchunk");
    // The sections are separate objects behind pointers, and each has its own declaration above.
    // Their names here, odd spellings included, match the members in the class, because MX_MEMBER
    // takes the member itself.
    MX_MEMBER(declaration, m_pPlayer);
    MX_MEMBER(declaration, m_pArcConnector);
    MX_MEMBER(declaration, m_pElement);
    MX_MEMBER(declaration, m_pProjectile);
    MX_MEMBER(declaration, m_pMob);
    MX_MEMBER(declaration, m_pForce);
    MX_MEMBER(declaration, m_pLoot);
    MX_MEMBER(declaration, m_pDifficulty);
    MX_MEMBER(declaration, m_pCamera);
    MX_MEMBER(declaration, m_pAchivement);
    MX_MEMBER(declaration, m_pMission);
    MX_MEMBER(declaration, m_pOverdrive);
    MX_MEMBER(declaration, m_pAbilities);
    MX_MEMBER(declaration, m_pMods);
    MX_MEMBER(declaration, m_pEquimentRanges);
    MX_MEMBER(declaration, m_pAudio);
    MX_MEMBER(declaration, m_ulFixedSeed).With<MXAttribute_CategoryName>("Seed/Generation");
    MX_MEMBER(declaration, m_bDrawAnimDebug).With<MXAttribute_CategoryName>("Debug");
    MX_MEMBER(declaration, m_ulDrawMissionDebug).With<MXAttribute_CategoryName>("Debug");
    MX_MEMBER(declaration, m_bShowHealthChangeDebug).With<MXAttribute_CategoryName>("Debug");
    MX_MEMBER(declaration, m_bShowNavPointsDebug).With<MXAttribute_CategoryName>("Debug");
    MX_MEMBER(declaration, m_bAddPerksAddStart).With<MXAttribute_CategoryName>("Debug");
    // The five perk slots have the same type, so one list can hold them all. Each is stored as a
    // reference to a registered perk and not as a copy of its own.
    for (auto [member, name] : {std::pair{&C::m_pPerk, "m_pPerk"}, std::pair{&C::m_pPerk1, "m_pPerk1"},
                                std::pair{&C::m_pPerk2, "m_pPerk2"}, std::pair{&C::m_pPerk3, "m_pPerk3"},
                                std::pair{&C::m_pPerk4, "m_pPerk4"}})
        GHConfigXRef(declaration, member, name, "GHProjectData_Perk").With<MXAttribute_CategoryName>("Debug");
    MX_MEMBER(declaration, m_fPhysicsSystemGravity).With<MXAttribute_CategoryName>("System");
    MX_MEMBER(declaration, m_fLightExclusionPadding).With<MXAttribute_CategoryName>("Rendering");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHHeroWeaponPickupRef, declaration)
{
    GHConfigXRef(declaration, &GHHeroWeaponPickupRef::m_pWeaponPickup, "m_pWeaponPickup", kGHConfigPrefab);
}
