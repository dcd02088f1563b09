/*
 * Turns the upgrades a player has picked into changes of attribute values, equipment stats and
 * shots. A run's list of meta upgrades is first reduced by GHCountMetaUpgradeStacks to distinct
 * entries with counts; the GHFold functions then walk these stacks and hand the count to the four
 * upgrades held in each meta upgrade, which change the caller's value in place. Weapon upgrades
 * take their numbers from the attribute set of a mod, minor ones from their own factors and only
 * while their conditions hold. Conditions read the player's state through two shared function
 * pointers, which GHSetUpgradeConditionSource must have set before live values are seen. The
 * reflected type declarations describe the same classes to the data system and the editor.
 */
#include "projectdata/GHUpgrades.h"

#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSession.h"
#include "world/GHWorldNetworkRecords.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <unordered_set>

namespace
{
// The texts are tied to the enumerators by position alone, here and in the tables below. A new
// enumerator needs its text at the same place; the assert compares just the number of entries and
// would not notice two that are swapped.
constexpr const char* kGHUpgradeConditionTypeNames[] = {"Less", "Less Equal", "Equal", "Greater",
                                                        "Greater Equal"};
static_assert(std::size(kGHUpgradeConditionTypeNames) == UPGRADECONDITION_COUNT);
constexpr const char* kGHUpgradeConditionElementNames[] = {"Hero Health Percentage", "Hero Gold"};
static_assert(std::size(kGHUpgradeConditionElementNames) == UPGRADECONDITION_ELEMENT_COUNT);
constexpr const char* kGHUpgradeActionTriggerNames[] = {
    "none",   "onhit",        "onhealed",   "onshot",      "ondeath", "onjump",
    "onland", "onpickupgold", "onpickupxp", "onpickupkey", "ondash",  "onhover"};
static_assert(std::size(kGHUpgradeActionTriggerNames) == UPGRADEACTION_COUNT);
constexpr const char* kGHQVNUpgradeNames[] = {"none",
                                              "incinerate",
                                              "explosive",
                                              "goopy",
                                              "cluster",
                                              "rising",
                                              "shrapnel",
                                              "shockwave",
                                              "jump jets",
                                              "hover",
                                              "orbital shield",
                                              "flame exhaust",
                                              "evasive dash",
                                              "dash reflect",
                                              "dive slam",
                                              "voltaic",
                                              "placeholder for new upgrades"};
// The placeholder counts as an entry too, so the enum's count has to be 17 for this to compile. A
// new upgrade name goes in at the position of its enumerator.
static_assert(std::size(kGHQVNUpgradeNames) == QVNUPGRADE_COUNT);
constexpr const char* kGHStoryBackgroundNames[] = {"blueprint", "journal",   "letter", "newspaper",
                                                   "note",      "punchcard", "record"};
static_assert(std::size(kGHStoryBackgroundNames) == STORYBACKGROUND_COUNT);

// Factors and amounts of a minor at most this large in magnitude mean "no effect".
constexpr float kGHUpgradeNoEffect = 1.1920929e-7f;

// Null until GHSetUpgradeConditionSource installs a function. Readers copy the pointer into a
// local once and call that copy, so a change made meanwhile cannot turn it null between the test
// and the call.
std::atomic<GHPlayerData* (*)()> s_pGHUpgradePlayerData{nullptr};
// Writes the health fraction of the given player into the reference and returns whether it could;
// on false the written value is not used.
std::atomic<bool (*)(uint32_t, float&)> s_pGHUpgradeHeroHealth{nullptr};

// The name key with the upgrade's category and the editor's display text.
template <typename T>
void GHUpgradeDeclareKeys(MXReflectedTypeDeclaration<T>& declaration, const char* display)
{
    declaration.XRefKeys();
    // The name comes with the keys and gets no MX_MEMBER here, so its attributes are attached
    // through the builder, by the member's name and its offset in T.
    const auto offset = static_cast<uint32_t>(MXGetMemberOffset<T>(&T::m_strName));
    declaration.GetBuilder().AddAttributeMember("m_strName", offset,
                                                new MXAttribute_CategoryName("Description"));
    // The display text is a pattern with one %s, such as "Minor: %s", which lets the editor tell
    // the kinds apart in a list of names.
    declaration.GetBuilder().AddAttributeMember("m_strName", offset,
                                                new MXAttribute_DisplayNameFromMember(display));
}

// Description, icon and random weight, which every upgrade kind declares after its keys.
template <typename T> void GHUpgradeDeclareDescription(MXReflectedTypeDeclaration<T>& declaration)
{
    // The word template is required because the type of the declaration depends on T; without it
    // the compiler would read the following angle bracket as a less-than sign.
    MX_MEMBER(declaration, m_strDescription)
        .template With<MXAttribute_CategoryName>("Description")
        .template With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_strIcon).template With<MXAttribute_CategoryName>("Description");
    MX_MEMBER(declaration, m_ulRandomWeight).template With<MXAttribute_CategoryName>("Description");
}

// The member is taken as auto because each asset pointer has its own pointer-to-member type. The
// name and the asset type are plain strings that the compiler does not check against the member,
// so a rename has to be made in both places.
template <typename T>
void GHUpgradeDeclareAsset(MXReflectedTypeDeclaration<T>& declaration, auto member, const char* name,
                           const char* type, const char* category)
{
    GHDeclareAssetReference(declaration, member, name, type)
        .template With<MXAttribute_CategoryName>(category);
}

// Frees the reference objects, which belong to the upgrade that lists them. Null entries are
// harmless to delete. The array keeps its stale pointers, so this is fit for destructors, where
// nobody reads the list afterwards.
void GHUpgradeDestroyRefs(MXArray<GHProjectData_EquipmentVariantRef*>& refs)
{
    for (GHProjectData_EquipmentVariantRef* ref : refs)
        delete ref;
}

// Compares by address, not by name. Null references are passed over and an empty list excludes
// nothing. A reference whose variant is null would match a null category, so callers should sort
// out a null category first, as SuitsWeaponCategories does.
bool GHUpgradeListsCategory(const MXArray<GHProjectData_EquipmentVariantRef*>& refs,
                            const GHProjectData_EquipmentVariant* category)
{
    return std::any_of(refs.begin(), refs.end(),
                       [category](const GHProjectData_EquipmentVariantRef* ref)
                       { return ref && ref->m_pVariant == category; });
}

// The warnings of a mod without exactly one attribute set, and the set used then. They repeat on every
// lookup, as each points at data to mend. Out of line: the lookup runs several times per upgrade and fold.
template <typename T>
[[gnu::noinline, gnu::cold]] GHProjectData_EquipmentVariant_AttributeSet*
GHWeaponUpgradeSetMisfit(const T& upgrade, const GHProjectData_EquipmentVariant& mod, bool primary)
{
    // Only counts other than one get here, so the set list is either empty or has at least two
    // entries. That is why the code after this block can read index 0 without another test.
    if (mod.m_apAttributeSets.empty())
    {
        if (primary)
            MXWarning("Missing the required, single attribute set of the mod '%s' used in the major primary "
                      "weapon upgrade '%s'.",
                      mod.m_strName.c_str(), upgrade.m_strName.c_str());
        else
            MXWarning("Missing the required, single attribute set of the mod '%s' used in the major "
                      "secondary weapon upgrade '%s'.",
                      mod.m_strName.c_str(), upgrade.m_strName.c_str());
        // The helpers that receive the set take null as "no effect", so the upgrade simply changes
        // nothing.
        return nullptr;
    }
    if (primary)
        MXWarning("Mod '%s' has more than 1 attribute set. Only one the first attribute set will be used "
                  "for the major primary weapon upgrade '%s'.",
                  mod.m_strName.c_str(), upgrade.m_strName.c_str());
    else
        MXWarning("Mod '%s' has more than 1 attribute set. Only one the first attribute set will be used "
                  "for the major secondary weapon upgrade '%s'.",
                  mod.m_strName.c_str(), upgrade.m_strName.c_str());
    return mod.m_apAttributeSets[0];
}

// The single attribute set of a weapon upgrade's mod.
template <typename T>
GHProjectData_EquipmentVariant_AttributeSet* GHWeaponUpgradeSet(const T& upgrade, bool primary)
{
    const GHProjectData_EquipmentVariant* mod = upgrade.m_pMod;
    // An upgrade without a mod gives null silently; the warnings are kept for a mod that is there
    // but has the wrong number of sets.
    if (!mod)
        return nullptr;
    // Typed pointers rather than size(), which divides by the array's run-time element size.
    if (mod->m_apAttributeSets.end() - mod->m_apAttributeSets.begin() != 1) [[unlikely]]
        return GHWeaponUpgradeSetMisfit(upgrade, *mod, primary);
    return mod->m_apAttributeSets[0];
}

// Whether a weapon upgrade for the primary (or secondary) weapon acts on a query about this weapon.
bool GHWeaponUpgradeActsOn(const GHProjectData_EquipmentWeaponInstance* weapon, bool primary)
{
    // A null weapon means the query is not about one weapon, and then both the primary and the
    // secondary upgrade act. With factors 1.2 and 1.5 such a query is scaled by 1.8, while a query
    // about a primary weapon gets only the 1.2.
    return !weapon || weapon->m_bIsPrimaryWeapon == primary;
}

// Stacks compound: an entry of 1.2 at 3 stacks turns 100 into 172.8. Several entries of the same
// attribute type in one set multiply with each other as well, and zero stacks leave the value as
// it was. There is no "no effect" threshold here, so an entry of 0 makes the value 0.
void GHWeaponUpgradeMultiply(const GHProjectData_EquipmentVariant_AttributeSet* set, uint32_t stacks,
                             float& value, eGHItemAttributeType attribute)
{
    if (!set)
        return;
    for (const GHEquipmentAttribute* entry : set->m_apAttributes)
        if (entry && entry->m_eType == attribute)
            for (uint32_t i = 0; i < stacks; ++i)
                value *= entry->m_fValue;
}

// Stacks add up linearly, in contrast to the multiplicative version: an entry of 5 at 3 stacks
// adds 15. Entries of the same type in one set are summed.
void GHWeaponUpgradeAdd(const GHProjectData_EquipmentVariant_AttributeSet* set, uint32_t stacks, float& value,
                        eGHItemAttributeType attribute)
{
    if (!set)
        return;
    for (const GHEquipmentAttribute* entry : set->m_apAttributes)
        if (entry && entry->m_eType == attribute)
            value += static_cast<float>(stacks) * entry->m_fValue;
}

// The flag splits the projectile effects into two groups: true adds just the proc effects, false
// just the others. A caller that wants both must call twice, and no effect is then added twice.
// The number of stacks plays no part, so an effect goes in once per call for each matching entry.
void GHWeaponUpgradeShotEffects(const GHProjectData_EquipmentVariant_AttributeSet* set,
                                GHWorld_ProjectileShotInfo& shot, bool proc)
{
    if (!set)
        return;
    for (const GHEquipmentAttribute* entry : set->m_apAttributes)
    {
        if (!entry || entry->m_eType != ITEMATTRIBUTE_PROJECTILE_EFFECT ||
            GHIsProcEffect(entry->m_eEffect) != proc)
            continue;
        GHAddShotEffect(shot, *entry);
    }
}

// Uses the same filter as GHWeaponUpgradeShotEffects with proc set, so a true here means that call
// would find at least one effect to add. It needs no shot to ask.
bool GHWeaponUpgradeHasProc(const GHProjectData_EquipmentVariant_AttributeSet* set)
{
    return set && std::any_of(set->m_apAttributes.begin(), set->m_apAttributes.end(),
                              [](const GHEquipmentAttribute* entry) {
                                  return entry && entry->m_eType == ITEMATTRIBUTE_PROJECTILE_EFFECT &&
                                         GHIsProcEffect(entry->m_eEffect);
                              });
}

// A factor of 0 stands for a field left unset, so it is skipped instead of wiping out the target;
// as a result no minor can scale something down to exactly 0 by its factor. Other factors compound
// per stack: 0.9 at 2 stacks turns 100 into 81. The test is on the magnitude, so negative factors
// are applied.
void GHUpgradeMultiply(float& target, float factor, uint32_t stacks)
{
    if (std::fabs(factor) > kGHUpgradeNoEffect)
        for (uint32_t i = 0; i < stacks; ++i)
            target *= factor;
}

// The set is passed in by the caller so that it can span several lists: an object that sits in two
// different lists is recognised by its address and freed with the first one.
template <typename T> void GHUpgradeDeleteOnce(MXArray<T*>& list, std::unordered_set<const void*>& deleted)
{
    for (T*& entry : list)
    {
        // The same object listed twice is still freed once.
        if (entry && deleted.insert(entry).second)
            delete entry;
        // Also clears the repeated entries, so no pointer to a freed object stays in the list.
        entry = nullptr;
    }
}
} // namespace

void MXEnumDeclaration<eGHProjectData_UpgradeConditionType>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHUpgradeConditionTypeNames);
}
void MXEnumDeclaration<eGHProjectData_UpgradeConditionElement>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHUpgradeConditionElementNames);
}
void MXEnumDeclaration<eGHUpgradeActionTrigger>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHUpgradeActionTriggerNames);
}
void MXEnumDeclaration<eQVNUpgrades>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHQVNUpgradeNames);
}
void MXEnumDeclaration<eGHStoryBackgroundUIType>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHStoryBackgroundNames);
}

// The release stores pair with the acquire loads in Test and GHGetConditionPlayerData, so whatever
// was set up before this call is visible to a thread that sees the new pointer. The two are stored
// separately, not as one unit. Passing null for one removes that source: conditions then compare
// against 0, and GHGetConditionPlayerData goes back to the game session.
void GHSetUpgradeConditionSource(const tGHUpgradeConditionSource& source)
{
    s_pGHUpgradePlayerData.store(source.m_pGetPlayerData, std::memory_order_release);
    s_pGHUpgradeHeroHealth.store(source.m_pGetHeroHealthFraction, std::memory_order_release);
}

GHPlayerData* GHGetConditionPlayerData()
{
    // An installed function has the last word: if it returns null, that null is passed on and the
    // session is not asked.
    if (auto* query = s_pGHUpgradePlayerData.load(std::memory_order_acquire))
        return query();
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetPlayerData() : nullptr;
}

// ---- conditions

bool GHProjectData_UpgradeCondition::Test(uint32_t playerIndex) const
{
    // The 0 stands wherever no real value can be had: no source installed, a failed query, an
    // unknown player or a player without run data. A condition can therefore hold without data:
    // "Less" with 0.5 gives true, "Greater" with 0.5 gives false.
    float value = 0.0f;
    switch (m_eElement)
    {
    case UPGRADECONDITION_HERO_HEALTH_PERCENTAGE:
        // A failing query may already have written to the value, so it is set back to 0. With no
        // source installed the value still has its initial 0.
        if (auto* health = s_pGHUpgradeHeroHealth.load(std::memory_order_acquire);
            health && !health(playerIndex, value))
            value = 0.0f;
        break;
    case UPGRADECONDITION_HERO_GOLD:
        // Reads the installed source only and does not turn to the game session as
        // GHGetConditionPlayerData does. The index is checked before it is used on the run data
        // slots, and a slot may be empty.
        if (auto* query = s_pGHUpgradePlayerData.load(std::memory_order_acquire))
            if (const GHPlayerData* data = query(); data && playerIndex < GHPlayerData::kPlayerSlots)
                if (const GHPlayerRunData* run = data->m_ppRunData[playerIndex])
                    value = static_cast<float>(run->m_iGold);
        break;
    // The element comes from data, so it can lie outside the enum. Such a condition fails, which
    // switches off the whole minor that owns it.
    default:
        MXWarning("Invalid element %i for upgrade condition.", static_cast<int>(m_eElement));
        return false;
    }
    // The player's value is on the left and the number from the data on the right: health at 0.3
    // with "Less" and 0.5 holds.
    switch (m_eCondition)
    {
    case UPGRADECONDITION_LESS:
        return value < m_fCompareValue;
    case UPGRADECONDITION_LESS_EQUAL:
        return value <= m_fCompareValue;
    case UPGRADECONDITION_EQUAL:
        // An exact comparison without tolerance. Whole amounts of gold up to 16,777,216 are exact
        // as floats, but a health fraction has to match to the last bit, so ranges suit health
        // better.
        return value == m_fCompareValue;
    case UPGRADECONDITION_GREATER:
        return value > m_fCompareValue;
    case UPGRADECONDITION_GREATER_EQUAL:
        return value >= m_fCompareValue;
    default:
        MXWarning("Invalid comparison %i for upgrade condition.", static_cast<int>(m_eCondition));
        return false;
    }
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_UpgradeCondition, declaration)
{
    MX_MEMBER(declaration, m_eCondition);
    MX_MEMBER(declaration, m_eElement);
    MX_MEMBER(declaration, m_fCompareValue);
}

// ---- major primary weapon

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHProjectData_UpgradeMajorPrimaryWeapon, "GHPlayerUpgrade")

GHProjectData_UpgradeMajorPrimaryWeapon::~GHProjectData_UpgradeMajorPrimaryWeapon()
{
    // The effect banks belong to this upgrade, but are destroyed through their type name instead
    // of delete, just as their type is looked up by name in the declaration. The mod, the pattern
    // and the projectile are references to assets and are left alone.
    for (MXProjectData_Core_Raw_EffectBank_Ref*& bank : m_apEffectBanks)
        GHDestroyOwned(bank, "MXProjectData_Core_Raw_EffectBank_Ref");
    GHUpgradeDestroyRefs(m_apExcludedWeaponCategories);
}

GHProjectData_EquipmentVariant_AttributeSet* GHProjectData_UpgradeMajorPrimaryWeapon::GetAttributeSet() const
{
    // The flag only chooses the wording of the warnings; the lookup itself is the same for both
    // weapon kinds.
    return GHWeaponUpgradeSet(*this, true);
}

void GHProjectData_UpgradeMajorPrimaryWeapon::ModifyAttributeMultiplicative(
    uint32_t, uint32_t stacks, float& value, eGHItemAttributeType attribute,
    const GHProjectData_EquipmentWeaponInstance* weapon)
{
    // The weapon is tested before the set is looked up, so a query about the other weapon costs no
    // lookup and repeats no warning about a misfit mod. The player does not matter, as this kind
    // has no conditions.
    if (GHWeaponUpgradeActsOn(weapon, true))
        GHWeaponUpgradeMultiply(GetAttributeSet(), stacks, value, attribute);
}

void GHProjectData_UpgradeMajorPrimaryWeapon::ModifyAttributeAdditive(
    uint32_t, uint32_t stacks, float& value, eGHItemAttributeType attribute,
    const GHProjectData_EquipmentWeaponInstance* weapon)
{
    if (GHWeaponUpgradeActsOn(weapon, true))
        GHWeaponUpgradeAdd(GetAttributeSet(), stacks, value, attribute);
}

// Armor abilities are on or off, so the number of stacks is ignored and the flags are only ever
// switched on here. An upgrade therefore cannot take away an ability that another one has granted.
void GHProjectData_UpgradeMajorPrimaryWeapon::ApplyEquipmentStats(uint32_t, uint32_t, GHEquipmentStats& stats)
{
    const GHProjectData_EquipmentVariant_AttributeSet* set = GetAttributeSet();
    if (!set)
        return;
    // The ability indexes a fixed array and comes from data, so both ends of its range are checked
    // before the write.
    for (const GHEquipmentAttribute* entry : set->m_apAttributes)
        if (entry && entry->m_eType == ITEMATTRIBUTE_ARMOR_ABILITY && entry->m_eArmorAbility >= 0 &&
            entry->m_eArmorAbility < ARMORABILITY_COUNT)
            stats.m_abArmorAbilities[entry->m_eArmorAbility] = true;
}

void GHProjectData_UpgradeMajorPrimaryWeapon::AddShotEffects(uint32_t, uint32_t,
                                                             GHWorld_ProjectileShotInfo& shot, bool proc)
{
    // The shot itself says which weapon fired it, so there is no "both weapons" case as with a
    // null weapon in the attribute queries.
    if (shot.m_bIsPrimaryWeapon)
        GHWeaponUpgradeShotEffects(GetAttributeSet(), shot, proc);
}

bool GHProjectData_UpgradeMajorPrimaryWeapon::HasProcShotEffects(bool primaryWeapon)
{
    // The order matters for cost: with the flag first, a question about the secondary weapon never
    // reaches the attribute set lookup.
    return primaryWeapon && GHWeaponUpgradeHasProc(GetAttributeSet());
}

bool GHProjectData_UpgradeMajorPrimaryWeapon::IsWeaponCategoryExcluded(
    const GHProjectData_EquipmentVariant* category, bool primaryWeapon)
{
    // The list speaks for the primary weapon alone: the same category asked about as a secondary
    // weapon is not excluded by it.
    return primaryWeapon && GHUpgradeListsCategory(m_apExcludedWeaponCategories, category);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_UpgradeMajorPrimaryWeapon, declaration)
{
    using T = GHProjectData_UpgradeMajorPrimaryWeapon;
    declaration.TypeAttribute<MXAttribute_Network>();
    GHUpgradeDeclareKeys(declaration, "Major PW: %s");
    GHUpgradeDeclareDescription(declaration);
    MX_MEMBER(declaration, m_ePatternOverrideType).With<MXAttribute_CategoryName>("Override");
    // The pointer and the quoted name must refer to the same member; the string is not derived
    // from the pointer.
    GHUpgradeDeclareAsset(declaration, &T::m_pOverrideProjectile, "m_pOverrideProjectile",
                          "GHProjectData_Projectile", "Override");
    GHUpgradeDeclareAsset(declaration, &T::m_pPattern, "m_pPattern", "GHProjectData_ShotPattern", "Override");
    MX_MEMBER(declaration, m_bUseEffectBankOverride).With<MXAttribute_CategoryName>("Override");
    declaration.PointerArray(&T::m_apEffectBanks, "m_apEffectBanks",
                             GHTypeByName("MXProjectData_Core_Raw_EffectBank_Ref"));
    MX_MEMBER(declaration, m_fFireDelay).With<MXAttribute_CategoryName>("Override");
    GHUpgradeDeclareAsset(declaration, &T::m_pMod, "m_pMod", "GHProjectData_EquipmentVariant", "Mod Variant");
    MX_MEMBER(declaration, m_apExcludedWeaponCategories);
}

// ---- major secondary weapon

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHProjectData_UpgradeMajorSecondaryWeapon, "GHPlayerUpgrade")

GHProjectData_UpgradeMajorSecondaryWeapon::~GHProjectData_UpgradeMajorSecondaryWeapon()
{
    // Only the references are owned; the mod they sit beside is an asset reference and is not
    // freed.
    GHUpgradeDestroyRefs(m_apExcludedWeaponCategories);
}

GHProjectData_EquipmentVariant_AttributeSet*
GHProjectData_UpgradeMajorSecondaryWeapon::GetAttributeSet() const
{
    return GHWeaponUpgradeSet(*this, false);
}

void GHProjectData_UpgradeMajorSecondaryWeapon::ModifyAttributeMultiplicative(
    uint32_t, uint32_t stacks, float& value, eGHItemAttributeType attribute,
    const GHProjectData_EquipmentWeaponInstance* weapon)
{
    // The opposite of the primary kind for a given weapon, yet equal to it for a null one, where
    // both act.
    if (GHWeaponUpgradeActsOn(weapon, false))
        GHWeaponUpgradeMultiply(GetAttributeSet(), stacks, value, attribute);
}

void GHProjectData_UpgradeMajorSecondaryWeapon::ModifyAttributeAdditive(
    uint32_t, uint32_t stacks, float& value, eGHItemAttributeType attribute,
    const GHProjectData_EquipmentWeaponInstance* weapon)
{
    if (GHWeaponUpgradeActsOn(weapon, false))
        GHWeaponUpgradeAdd(GetAttributeSet(), stacks, value, attribute);
}

void GHProjectData_UpgradeMajorSecondaryWeapon::AddShotEffects(uint32_t, uint32_t,
                                                               GHWorld_ProjectileShotInfo& shot, bool proc)
{
    // Exactly one of the two weapon kinds accepts a given shot, so an effect that both mods list
    // is added by the one that fits the weapon fired.
    if (!shot.m_bIsPrimaryWeapon)
        GHWeaponUpgradeShotEffects(GetAttributeSet(), shot, proc);
}

bool GHProjectData_UpgradeMajorSecondaryWeapon::HasProcShotEffects(bool primaryWeapon)
{
    return !primaryWeapon && GHWeaponUpgradeHasProc(GetAttributeSet());
}

bool GHProjectData_UpgradeMajorSecondaryWeapon::IsWeaponCategoryExcluded(
    const GHProjectData_EquipmentVariant* category, bool primaryWeapon)
{
    // Counts for the secondary weapon alone, mirroring the primary kind.
    return !primaryWeapon && GHUpgradeListsCategory(m_apExcludedWeaponCategories, category);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_UpgradeMajorSecondaryWeapon, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    GHUpgradeDeclareKeys(declaration, "Major SW: %s");
    GHUpgradeDeclareDescription(declaration);
    GHUpgradeDeclareAsset(declaration, &GHProjectData_UpgradeMajorSecondaryWeapon::m_pMod, "m_pMod",
                          "GHProjectData_EquipmentVariant", "Mod Variant");
    MX_MEMBER(declaration, m_apExcludedWeaponCategories);
}

// ---- minor

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHProjectData_UpgradeMinor, "GHPlayerUpgrade")

GHProjectData_UpgradeMinor::~GHProjectData_UpgradeMinor()
{
    // Both the references and the conditions are owned by this minor, so a condition object must
    // not be shared between two minors.
    GHUpgradeDestroyRefs(m_apExcludedWeaponCategories);
    for (GHProjectData_UpgradeCondition* condition : m_apUpgradeConditions)
        delete condition;
}

// The conditions are joined by "and": one that fails ends the test, and an empty list counts as
// fulfilled, so a minor without conditions is permanently active. Nothing is cached, so the answer
// follows the player's state from one query to the next, for instance when health drops below a
// limit in the middle of a run.
bool GHProjectData_UpgradeMinor::TestConditions(uint32_t playerIndex) const
{
    for (const GHProjectData_UpgradeCondition* condition : m_apUpgradeConditions)
    {
        // A missing condition cannot hold.
        if (!condition || !condition->Test(playerIndex))
            return false;
    }
    return true;
}

void GHProjectData_UpgradeMinor::EvaluateConditions(float, uint32_t playerIndex)
{
    TestConditions(playerIndex);
}

void GHProjectData_UpgradeMinor::ModifyAttributeMultiplicative(
    uint32_t playerIndex, uint32_t stacks, float& value, eGHItemAttributeType attribute,
    const GHProjectData_EquipmentWeaponInstance* weapon)
{
    // A minor needs to know the weapon, since its factors differ between primary and secondary. A
    // query without one is left unchanged, unlike with the weapon majors, which act on it.
    if (!TestConditions(playerIndex) || !weapon)
        return;
    const bool primary = weapon->m_bIsPrimaryWeapon;
    // Starts at the value that GHUpgradeMultiply skips, so a combination without a factor falls
    // through and changes nothing. Rate of fire asked about a secondary weapon, or ammo
    // regeneration about a primary one, ends up here with 0.
    float factor = 0.0f;
    if (attribute == ITEMATTRIBUTE_DPS)
        factor = primary ? m_fPrimaryWeaponDPS : m_fSecondaryWeaponDPS;
    else if (attribute == ITEMATTRIBUTE_RATE_OF_FIRE && primary)
        factor = m_fPrimaryWeaponRateOfFire;
    else if (attribute == ITEMATTRIBUTE_AMMO_REGEN && !primary)
        factor = m_fSecondaryWeaponAmmoRegen;
    // With a DPS factor of 1.1 for the primary weapon and 2 stacks, a value of 50 becomes 60.5.
    GHUpgradeMultiply(value, factor, stacks);
}

void GHProjectData_UpgradeMinor::ModifyAttributeAdditive(uint32_t playerIndex, uint32_t, float&,
                                                         eGHItemAttributeType,
                                                         const GHProjectData_EquipmentWeaponInstance*)
{
    TestConditions(playerIndex);
}

// The conditions are judged once for the whole call, so either every field below is considered or
// none is. Fields left at 0 are skipped one by one.
void GHProjectData_UpgradeMinor::ApplyEquipmentStats(uint32_t playerIndex, uint32_t stacks,
                                                     GHEquipmentStats& stats)
{
    if (!TestConditions(playerIndex))
        return;
    GHUpgradeMultiply(stats.m_fHealthMultiplier, m_fPlayerHP, stacks);
    // Added rather than multiplied, so stacks grow linearly: 25 at 3 stacks raises the bonus by
    // 75. It goes into a field of its own, apart from the health multiplier, so the order of these
    // two steps does not matter.
    if (std::fabs(m_fPlayerHPAdditive) > kGHUpgradeNoEffect)
        for (uint32_t i = 0; i < stacks; ++i)
            stats.m_fHealthBonus += m_fPlayerHPAdditive;
    GHUpgradeMultiply(stats.m_fRunSpeedMultiplier, m_fRunSpeed, stacks);
    GHUpgradeMultiply(stats.m_fGhostingDurationMultiplier, m_fGhostingDuration, stacks);
    // The member is used as a factor, not as a share to subtract: 0.9 at 2 stacks leaves 0.81 of
    // the multiplier, and 0.1 would leave a tenth of it.
    GHUpgradeMultiply(stats.m_fCooldownMultiplier, m_fCooldownReduction, stacks);
    GHUpgradeMultiply(stats.m_fHealingMultiplier, m_fHealing, stacks);
}

void GHProjectData_UpgradeMinor::AddShotEffects(uint32_t playerIndex, uint32_t, GHWorld_ProjectileShotInfo&,
                                                bool)
{
    TestConditions(playerIndex);
}

bool GHProjectData_UpgradeMinor::IsWeaponCategoryExcluded(const GHProjectData_EquipmentVariant* category,
                                                          bool)
{
    // The weapon flag is ignored, so a listed category is excluded whether it is carried as the
    // primary or the secondary weapon.
    return GHUpgradeListsCategory(m_apExcludedWeaponCategories, category);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_UpgradeMinor, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    GHUpgradeDeclareKeys(declaration, "Minor: %s");
    GHUpgradeDeclareDescription(declaration);
    MX_MEMBER(declaration, m_ulMaxStackSize).With<MXAttribute_CategoryName>("Limit");
    // The category text tells whoever edits the data how a number is applied. For the
    // multiplicative ones 1.1 means a tenth more per stack, 1 changes nothing and 0 counts as
    // unset; for the additive one the number itself is added per stack.
    MX_MEMBER(declaration, m_fPrimaryWeaponDPS)
        .With<MXAttribute_CategoryName>("Primary Weapon (multiplicative)");
    MX_MEMBER(declaration, m_fPrimaryWeaponRateOfFire)
        .With<MXAttribute_CategoryName>("Primary Weapon (multiplicative)");
    MX_MEMBER(declaration, m_fSecondaryWeaponDPS)
        .With<MXAttribute_CategoryName>("Secondary Weapon (multiplicative)");
    MX_MEMBER(declaration, m_fSecondaryWeaponAmmoRegen)
        .With<MXAttribute_CategoryName>("Secondary Weapon (multiplicative)");
    MX_MEMBER(declaration, m_fPlayerHP).With<MXAttribute_CategoryName>("Player Properties (multiplicative)");
    MX_MEMBER(declaration, m_fPlayerHPAdditive)
        .With<MXAttribute_CategoryName>("Player Properties (additive)");
    MX_MEMBER(declaration, m_fCooldownReduction)
        .With<MXAttribute_CategoryName>("Player Properties (multiplicative)");
    MX_MEMBER(declaration, m_fGhostingDuration)
        .With<MXAttribute_CategoryName>("Player Properties (multiplicative)");
    MX_MEMBER(declaration, m_fRunSpeed).With<MXAttribute_CategoryName>("Player Properties (multiplicative)");
    MX_MEMBER(declaration, m_fHealing).With<MXAttribute_CategoryName>("Player Properties (multiplicative)");
    MX_MEMBER(declaration, m_apExcludedWeaponCategories);
    MX_MEMBER(declaration, m_eGHUpgradeActionTrigger).With<MXAttribute_CategoryName>("UpgradeAction");
    MX_MEMBER(declaration, m_bUseAim).With<MXAttribute_CategoryName>("UpgradeAction");
    GHUpgradeDeclareAsset(declaration, &GHProjectData_UpgradeMinor::m_pOnTriggerPattern,
                          "m_pOnTriggerPattern", "GHProjectData_ShotPattern", "UpgradeAction");
    MX_MEMBER(declaration, m_fChance).With<MXAttribute_CategoryName>("UpgradeAction");
    MX_MEMBER(declaration, m_apUpgradeConditions);
}

// ---- hero major

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHProjectData_UpgradeMajor, "GHPlayerUpgrade")

GHProjectData_UpgradeMajor::~GHProjectData_UpgradeMajor()
{
    // Patterns and the prefab are asset references, so only the excluded categories are freed.
    GHUpgradeDestroyRefs(m_apExcludedWeaponCategories);
}

// Two rules are mixed here. Jumps and hover duration add up over stacks and over different
// upgrades, while dive slam, wrath, shields and fire walk overwrite what is there, so the last
// upgrade in fold order that sets one decides its values and further stacks of it change nothing.
// A field that is unset leaves the stats of earlier upgrades in place.
void GHProjectData_UpgradeMajor::ApplyEquipmentStats(uint32_t, uint32_t stacks, GHEquipmentStats& stats)
{
    stats.m_ulJumpJetJumps += stacks * m_ulJumpJetJumps;
    // The duration doubles as the switch for the ability. With 1.5 and 2 stacks the flag is set
    // and 3 is added to the duration.
    if (m_fHoverBootsDuration > 0.0f)
    {
        stats.m_bHoverBoots = true;
        stats.m_fHoverBootsDuration += static_cast<float>(stacks) * m_fHoverBootsDuration;
    }
    // The pointer is the switch: without a pattern the hover duration is not carried over,
    // whatever its value. The member is called a projectile, but it refers to a shot pattern.
    if (m_pDiveSlamProjectile)
    {
        stats.m_bDiveSlam = true;
        stats.m_pDiveSlamPattern = m_pDiveSlamProjectile;
        stats.m_fDiveSlamHoverDuration = m_fDiveSlamHoverDuration;
    }
    // Sets the same kind of ability flag that a primary weapon mod can set through its armor
    // ability entries, and supplies the blast pattern along with it.
    if (m_pWrathArmorProjectile)
    {
        stats.m_pWrathfulBlastPattern = m_pWrathArmorProjectile;
        stats.m_abArmorAbilities[ARMORABILITY_WRATHFUL] = true;
    }
    // The count is the switch and is assigned, not added: upgrades with 2 and then 3 shields give
    // 3, not 5. The spawn time is taken from the same upgrade, so the pair stays consistent.
    if (m_ulNumOrbitalShields != 0)
    {
        stats.m_ulOrbitalShields = m_ulNumOrbitalShields;
        stats.m_fOrbitalShieldSpawnTime = m_fOrbitalShieldSpawnTime;
    }
    if (m_fFireWalkDuration > 0.0f)
    {
        stats.m_bFireWalk = true;
        stats.m_fFireWalkDuration = m_fFireWalkDuration;
        stats.m_fFireWalkHazardSpawnTime = m_fFireWalkHazardSpawnTime;
    }
}

bool GHProjectData_UpgradeMajor::IsWeaponCategoryExcluded(const GHProjectData_EquipmentVariant* category,
                                                          bool)
{
    // As with the minor kind, the exclusion holds for either weapon.
    return GHUpgradeListsCategory(m_apExcludedWeaponCategories, category);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_UpgradeMajor, declaration)
{
    using T = GHProjectData_UpgradeMajor;
    declaration.TypeAttribute<MXAttribute_Network>();
    GHUpgradeDeclareKeys(declaration, "Major: %s");
    GHUpgradeDeclareDescription(declaration);
    MX_MEMBER(declaration, m_ulJumpJetJumps).With<MXAttribute_CategoryName>("Jump Jets");
    GHUpgradeDeclareAsset(declaration, &T::m_pSpawnPrefab, "m_pSpawnPrefab",
                          "MXProjectData_Core_Raw_ActorPrefab", "Spawn");
    MX_MEMBER(declaration, m_fSpawnDelay).With<MXAttribute_CategoryName>("Spawn");
    MX_MEMBER(declaration, m_fHoverBootsDuration).With<MXAttribute_CategoryName>("Hover Boots");
    GHUpgradeDeclareAsset(declaration, &T::m_pDiveSlamProjectile, "m_pDiveSlamProjectile",
                          "GHProjectData_ShotPattern", "Dive Slam");
    MX_MEMBER(declaration, m_fDiveSlamHoverDuration).With<MXAttribute_CategoryName>("Dive Slam");
    GHUpgradeDeclareAsset(declaration, &T::m_pWrathArmorProjectile, "m_pWrathArmorProjectile",
                          "GHProjectData_ShotPattern", "Wrath Armor");
    MX_MEMBER(declaration, m_ulNumOrbitalShields).With<MXAttribute_CategoryName>("Orbital Shield");
    MX_MEMBER(declaration, m_fOrbitalShieldSpawnTime).With<MXAttribute_CategoryName>("Orbital Shield");
    MX_MEMBER(declaration, m_fFireWalkDuration).With<MXAttribute_CategoryName>("Fire Walk (old version)");
    MX_MEMBER(declaration, m_fFireWalkHazardSpawnTime)
        .With<MXAttribute_CategoryName>("Fire Walk (old version)");
    MX_MEMBER(declaration, m_apExcludedWeaponCategories);
}

// ---- the older record

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_Upgrade, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    GHUpgradeDeclareKeys(declaration, "DEPRECATED Upgrade: %s");
    // Declared one by one instead of through GHUpgradeDeclareDescription, because that would also
    // declare a random weight, which is not among this record's declared members.
    MX_MEMBER(declaration, m_strDescription)
        .With<MXAttribute_CategoryName>("Description")
        .With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_strIcon).With<MXAttribute_CategoryName>("Description");
    MX_MEMBER(declaration, m_eUpgrade).With<MXAttribute_CategoryName>("Description");
    MX_MEMBER(declaration, m_uiMaxPicks).With<MXAttribute_CategoryName>("Upgrade Limits");
    MX_MEMBER(declaration, m_fBaseValue).With<MXAttribute_CategoryName>("Value");
    MX_MEMBER(declaration, m_fLevelValue).With<MXAttribute_CategoryName>("Value");
    MX_MEMBER(declaration, m_fMaxValue).With<MXAttribute_CategoryName>("Value");
    MX_MEMBER(declaration, m_fOtherValue).With<MXAttribute_CategoryName>("Value");
    MX_MEMBER(declaration, m_fSecondValue).With<MXAttribute_CategoryName>("Value");
}

// ---- meta upgrades

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHProjectData_MetaUpgrade, "MXTypedObject")

void GHProjectData_MetaUpgrade::GetUpgrades(GHPlayerUpgrade* (&out)[4])
{
    // Despite their prefix these members are objects held by value, so the pointers are never null
    // and stay valid exactly as long as the meta upgrade does. Callers must not delete them. Keep
    // the order in step with GHFoldEachUpgrade, which names the same four.
    out[0] = &m_pMajorPrimaryWeapon;
    out[1] = &m_pMajorSecondaryWeapon;
    out[2] = &m_pMajorHero;
    out[3] = &m_pMinorHero;
}

// One objection from any of the four upgrades against either weapon rejects the whole set, since
// they are granted together.
bool GHProjectData_MetaUpgrade::SuitsWeaponCategories(const GHProjectData_EquipmentVariant* primaryCategory,
                                                      const GHProjectData_EquipmentVariant* secondaryCategory)
{
    GHPlayerUpgrade* upgrades[4];
    GetUpgrades(upgrades);
    // The flag travels with its category, because the weapon majors answer only for their own
    // weapon. A null category means that weapon puts no limit on the choice and is skipped; with
    // both null the answer is true.
    for (auto [category, primary] : {std::pair{primaryCategory, true}, std::pair{secondaryCategory, false}})
        if (category)
            for (GHPlayerUpgrade* upgrade : upgrades)
                if (upgrade->IsWeaponCategoryExcluded(category, primary))
                    return false;
    return true;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_MetaUpgrade, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    GHUpgradeDeclareKeys(declaration, "Meta Upgrade: %s");
    MX_MEMBER(declaration, m_uiUpgradeID).With<MXAttribute_CategoryName>("Description");
    // Written out here, as a meta upgrade declares a rarity weight in place of the random weight
    // that GHUpgradeDeclareDescription would add.
    MX_MEMBER(declaration, m_strDescription)
        .With<MXAttribute_CategoryName>("Description")
        .With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_strIcon).With<MXAttribute_CategoryName>("Description");
    MX_MEMBER(declaration, m_strHowToUnlock)
        .With<MXAttribute_CategoryName>("Description")
        .With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_uiMaxPicks).With<MXAttribute_CategoryName>("Frequency");
    MX_MEMBER(declaration, m_uiRarityWeight).With<MXAttribute_CategoryName>("Frequency");
    MX_MEMBER(declaration, m_uiRarityLevel).With<MXAttribute_CategoryName>("Frequency");
    MX_MEMBER(declaration, m_uiMaxDropCount).With<MXAttribute_CategoryName>("Frequency");
    MX_MEMBER(declaration, m_bIsVisible).With<MXAttribute_CategoryName>("IsVisible Ingame ( Pausemenu etc )");
    MX_MEMBER(declaration, m_pMajorPrimaryWeapon);
    MX_MEMBER(declaration, m_pMajorSecondaryWeapon);
    MX_MEMBER(declaration, m_pMajorHero);
    MX_MEMBER(declaration, m_pMinorHero);
    GHDeclareAssetReference(declaration, &GHProjectData_MetaUpgrade::m_pAssociatedEffect,
                            "m_pAssociatedEffect", "MXProjectData_Core_Raw_Effect");
    MX_MEMBER(declaration, m_strStoryContents)
        .With<MXAttribute_CategoryName>("Story Unlocks Only")
        .With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_strBonusLine)
        .With<MXAttribute_CategoryName>("Story Unlocks Only")
        .With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_eStoryBackgroundType).With<MXAttribute_CategoryName>("Story Unlocks Only");
}

void GHCountMetaUpgradeStacks(const MXArray<GHProjectData_MetaUpgrade*>& run,
                              std::vector<tGHMetaUpgradeStack>& out)
{
    // Earlier contents are dropped, so a caller can keep one vector and reuse its memory for
    // repeated counts.
    out.clear();
    // Runs repeat their order (each pick of a set adds the set again), so the entry after the last one
    // found is tried first; the search is the fallback.
    std::size_t next = 0;
    // Each distinct meta upgrade ends up in the result once, in order of its first pick. For the
    // run A, B, A, B, A the first two are appended, the third is found by searching and moves the
    // guess to B, the fourth hits that guess, and the fifth is searched again; the result is A
    // with 3 stacks and B with 2.
    for (GHProjectData_MetaUpgrade* meta : run)
    {
        // Dropping null here is what allows the folds to follow m_pMetaUpgrade without a check of
        // their own.
        if (!meta)
            continue;
        // The bound is needed because the guess often points one past the end, after a new entry
        // or after a match on the last one.
        if (next < out.size() && out[next].m_pMetaUpgrade == meta)
        {
            ++out[next++].m_ulStacks;
            continue;
        }
        // Runs hold a few dozen entries: a linear search keeps first-occurrence order without a map.
        auto it =
            std::find_if(out.begin(), out.end(),
                         [meta](const tGHMetaUpgradeStack& stack) { return stack.m_pMetaUpgrade == meta; });
        if (it == out.end())
        {
            // A first pick starts at one stack. The guess then points past the end, where the next
            // new entry will be appended.
            out.push_back({meta, 1});
            next = out.size();
        }
        else
        {
            ++it->m_ulStacks;
            next = static_cast<std::size_t>(it - out.begin()) + 1;
        }
    }
}

namespace
{
// The four upgrades of each meta upgrade in GetUpgrades order. They are held by value, so each one's kind
// is its declared type: `apply` names the kind's operation, which binds directly and inlines instead of
// four virtual calls per meta upgrade and fold.
template <typename F> void GHFoldEachUpgrade(const std::vector<tGHMetaUpgradeStack>& stacks, F&& apply)
{
    for (const tGHMetaUpgradeStack& stack : stacks)
    {
        // Not checked for null: the stacks have to come from GHCountMetaUpgradeStacks or keep the
        // same promise. The meta upgrades must also outlive the stacks, which only point at them.
        GHProjectData_MetaUpgrade& meta = *stack.m_pMetaUpgrade;
        apply(meta.m_pMajorPrimaryWeapon, stack.m_ulStacks);
        apply(meta.m_pMajorSecondaryWeapon, stack.m_ulStacks);
        apply(meta.m_pMajorHero, stack.m_ulStacks);
        apply(meta.m_pMinorHero, stack.m_ulStacks);
    }
}
} // namespace

// One value runs through the whole list, so each upgrade works on the result of the one before.
// Starting from 100, a factor of 1.2 at 2 stacks and another of 1.1 at 1 stack give 158.4. The
// caller supplies the starting value, and since sums and products do not commute, the order of
// this fold and the additive one matters when both are applied to the same value.
void GHFoldAttributeMultiplicative(const std::vector<tGHMetaUpgradeStack>& stacks, uint32_t playerIndex,
                                   float& value, eGHItemAttributeType attribute,
                                   const GHProjectData_EquipmentWeaponInstance* weapon)
{
    // The qualified name calls exactly the version of the declared type. A class derived from one
    // of the four kinds would not have its override called here.
    GHFoldEachUpgrade(
        stacks, [&]<typename U>(U& upgrade, uint32_t count)
        { upgrade.U::ModifyAttributeMultiplicative(playerIndex, count, value, attribute, weapon); });
}

void GHFoldAttributeAdditive(const std::vector<tGHMetaUpgradeStack>& stacks, uint32_t playerIndex,
                             float& value, eGHItemAttributeType attribute,
                             const GHProjectData_EquipmentWeaponInstance* weapon)
{
    GHFoldEachUpgrade(stacks, [&]<typename U>(U& upgrade, uint32_t count)
                      { upgrade.U::ModifyAttributeAdditive(playerIndex, count, value, attribute, weapon); });
}

// The stats need sensible starting values, such as 1 for the multipliers, because the upgrades
// multiply, add to and partly overwrite what they find. Later stacks win for the overwritten
// fields, which makes the order of the list matter.
void GHFoldEquipmentStats(const std::vector<tGHMetaUpgradeStack>& stacks, uint32_t playerIndex,
                          GHEquipmentStats& stats)
{
    GHFoldEachUpgrade(stacks, [&]<typename U>(U& upgrade, uint32_t count)
                      { upgrade.U::ApplyEquipmentStats(playerIndex, count, stats); });
}

// Adds one group of effects per call, chosen by proc, to the shot that is passed in. What is
// already on the shot is not cleared first.
void GHFoldShotEffects(const std::vector<tGHMetaUpgradeStack>& stacks, uint32_t playerIndex,
                       GHWorld_ProjectileShotInfo& shot, bool proc)
{
    GHFoldEachUpgrade(stacks, [&]<typename U>(U& upgrade, uint32_t count)
                      { upgrade.U::AddShotEffects(playerIndex, count, shot, proc); });
}

// Goes through the virtual calls and its own loop, so that it can stop at the first hit; a return
// inside the function given to GHFoldEachUpgrade would leave only that function, not the walk. No
// stacks give false.
bool GHFoldHasProcShotEffects(const std::vector<tGHMetaUpgradeStack>& stacks, bool primaryWeapon)
{
    for (const tGHMetaUpgradeStack& stack : stacks)
    {
        GHPlayerUpgrade* upgrades[4];
        stack.m_pMetaUpgrade->GetUpgrades(upgrades);
        for (GHPlayerUpgrade* upgrade : upgrades)
            if (upgrade->HasProcShotEffects(primaryWeapon))
                return true;
    }
    return false;
}

// The sum must not be 0, as the result is a remainder of a division by it. The result lies between
// 0 and sum - 1.
uint64_t GHDrawWeightBelow(uint64_t sum, MXRandomGeneratorCRT& random)
{
    // One step yields 15 bits; beyond that range a second step supplies 15 more, else the later entries
    // could never be drawn.
    uint64_t draw = random.NextValue();
    // One step covers 0 to 32767, which is just enough for a sum of 32768. With two steps of 2 and
    // 5 the draw is 2 * 32768 + 5 = 65541, and for a sum of 40000 the result is 25541. The larger
    // case uses up two numbers of the generator, so later draws from the same generator shift.
    if (sum > 32768)
        draw = (draw << 15) | random.NextValue();
    return draw % sum;
}

// Picks with a chance proportional to the rarity weight. A meta upgrade offered twice counts with
// its weight twice, and null entries count as weight 0.
GHProjectData_MetaUpgrade* GHDrawMetaUpgradeByRarity(const std::vector<GHProjectData_MetaUpgrade*>& offered,
                                                     MXRandomGeneratorCRT& random)
{
    uint64_t sum = 0;
    for (const GHProjectData_MetaUpgrade* meta : offered)
        sum += meta ? meta->m_uiRarityWeight : 0u;
    // Covers an empty offer and one whose weights are all 0. It also protects the division in
    // GHDrawWeightBelow, and it leaves the generator untouched.
    if (sum == 0)
        return nullptr;
    const uint64_t draw = GHDrawWeightBelow(sum, random);
    uint64_t total = 0;
    for (GHProjectData_MetaUpgrade* meta : offered)
    {
        // Adds up the weights until the running total passes the draw. With weights 5, 0 and 3 the
        // draws 0 to 4 take the first and 5 to 7 the third; the strict comparison keeps the entry
        // of weight 0 from being picked. Both loops must count the weights in the same way, or the
        // total would not end at the sum the draw was made for.
        total += meta ? meta->m_uiRarityWeight : 0u;
        if (meta && total > draw)
            return meta;
    }
    return nullptr;
}

// ---- the table

GHProjectData_UpgradesTopLevel::~GHProjectData_UpgradesTopLevel()
{
    // One set serves the five lists, so an object listed in more than one of them is still freed
    // only once. A set per list would free it again.
    std::unordered_set<const void*> deleted;
    GHUpgradeDeleteOnce(m_apMetaUpgrades, deleted);
    GHUpgradeDeleteOnce(m_apMinorUpgrades, deleted);
    GHUpgradeDeleteOnce(m_apMajorUpgrades, deleted);
    GHUpgradeDeleteOnce(m_apMajorPWUpgrades, deleted);
    GHUpgradeDeleteOnce(m_apMajorSWUpgrades, deleted);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_UpgradesTopLevel, declaration)
{
    MX_MEMBER(declaration, m_apMetaUpgrades);
    MX_MEMBER(declaration, m_apMinorUpgrades);
    MX_MEMBER(declaration, m_apMajorUpgrades);
    MX_MEMBER(declaration, m_apMajorPWUpgrades);
    MX_MEMBER(declaration, m_apMajorSWUpgrades);
    // Declared with the table though no member holds it.
    GHTypeByName("GHProjectData_Upgrade");
}
