/*
 * Rolls new equipment items from a template and a quality. GHCreateEquipmentInstance drives the
 * work: it settles on a variant, insists on a base variant for the item type, fills one attribute
 * table from the variant and one from a weapon category, turns each occupied kind into an
 * attribute instance and then adds mods by quality. Variants are fetched from the reflection
 * registry at each request, so no list is cached here. The rolls share the program-wide random
 * generator, so adding, dropping or reordering a draw changes the rolls after it.
 */
#include "projectdata/GHEquipment.h"

#include "Foundation/MXRandom.h"
#include "Reflection/MXReflectionInterface.h"
#include "projectdata/GHEquipmentVariant.h"

#include <array>
#include <memory>
#include <vector>

namespace
{
using tGHAttributeTable = std::array<GHEquipmentAttribute*, ITEMATTRIBUTE_COUNT>;


// Also true for a list that holds nothing but null entries, so callers still test the set they
// take from it.
bool GHHasAttributeSets(const GHProjectData_EquipmentVariant* variant)
{
    return variant && !variant->m_apAttributeSets.empty();
}

// A later attribute of a kind replaces an earlier one; kinds out of range come from data and are skipped.
void GHFillByKind(tGHAttributeTable& table, const GHProjectData_EquipmentVariant_AttributeSet* set)
{
    // ChooseAttributeSet can return null; the table then stays as it was.
    if (!set)
        return;
    for (GHEquipmentAttribute* attribute : set->m_apAttributes)
        if (attribute && attribute->m_eType >= 0 && attribute->m_eType < ITEMATTRIBUTE_COUNT)
            table[attribute->m_eType] = attribute;
}

// The four armour pieces and the backer flag share one base type. A type without a base gives
// ITEMTYPE_COUNT, which GHCreateEquipmentInstance searches for like any other value, so it creates
// nothing unless a registered variant carries that value.
eGHItemType GHBaseTypeOf(eGHItemType type)
{
    switch (type)
    {
    case ITEMTYPE_WEAPON_FRAME:
        return ITEMTYPE_INTERNAL_BASE_FRAME;
    case ITEMTYPE_WEAPON_ENGINE:
        return ITEMTYPE_INTERNAL_BASE_ENGINE;
    case ITEMTYPE_WEAPON_BARREL:
        return ITEMTYPE_INTERNAL_BASE_BARREL;
    case ITEMTYPE_ARMOR_1_HELMET:
    case ITEMTYPE_ARMOR_2_GAUNTLETS:
    case ITEMTYPE_ARMOR_3_CHESTPLATE:
    case ITEMTYPE_ARMOR_4_GREAVES:
    case ITEMTYPE_BACKER_FLAG:
        return ITEMTYPE_INTERNAL_BASE_ARMOR;
    default:
        return ITEMTYPE_COUNT;
    }
}

// ITEMTYPE_COUNT: the template's type takes no mods.
eGHItemType GHModTypeOf(eGHItemType type)
{
    // Armour falls to the default, so no quality gives it mods.
    switch (type)
    {
    case ITEMTYPE_WEAPON_FRAME:
        return ITEMTYPE_INTERNAL_MOD_FRAME;
    case ITEMTYPE_WEAPON_ENGINE:
        return ITEMTYPE_INTERNAL_MOD_ENGINE;
    case ITEMTYPE_WEAPON_BARREL:
        return ITEMTYPE_INTERNAL_MOD_BARREL;
    case ITEMTYPE_WEAPON_MAGAZINE:
        return ITEMTYPE_INTERNAL_MOD_MAGAZINE;
    default:
        return ITEMTYPE_COUNT;
    }
}

// An upper limit, since a mod without attribute sets is left out later. The highest value, two,
// matches the two mod slots of the template.
uint32_t GHModCountOf(eGHItemQuality quality)
{
    switch (quality)
    {
    case ITEMQUALITY_UNCOMMON:
        return 1;
    case ITEMQUALITY_RARE:
    case ITEMQUALITY_EXCEPTIONAL:
    case ITEMQUALITY_LEGENDARY:
        return 2;
    default:
        return 0;
    }
}
} // namespace

// The returned pointers are borrowed from the registry and must not be deleted by the caller.
// Without a reflection interface the list is empty.
std::vector<GHProjectData_EquipmentVariant*> GHGetRegisteredVariants()
{
    std::vector<void*> objects;
    if (MXReflectionInterface* reflection = MXReflectionInterface::GetInstance())
        reflection->GetXRefObjectsOfType(objects, GHProjectData_EquipmentVariant::GetReflectedDataType(),
                                         false);
    std::vector<GHProjectData_EquipmentVariant*> variants;
    variants.reserve(objects.size());
    // The registry hands out untyped pointers; the cast holds because the query above asked for
    // this very type.
    for (void* object : objects)
        variants.push_back(static_cast<GHProjectData_EquipmentVariant*>(object));
    return variants;
}

// Weighted pick among the variants of a type that are marked as random rewards, or null when there
// are none.
GHProjectData_EquipmentVariant* GHPickRandomVariantOfType(eGHItemType type)
{
    std::vector<GHProjectData_EquipmentVariant*> candidates;
    float sum = 0.0f;
    for (GHProjectData_EquipmentVariant* variant : GHGetRegisteredVariants())
        if (variant->m_eType == type && variant->m_bChooseAsRandomReward)
        {
            candidates.push_back(variant);
            sum += variant->m_fRandomRewardWeight;
        }
    // A lone candidate is returned whatever its weight and without using up a random draw.
    if (candidates.size() < 2)
        return candidates.empty() ? nullptr : candidates.front();
    const float draw = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0.0f, 1.0f);
    float total = 0.0f;
    for (GHProjectData_EquipmentVariant* variant : candidates)
    {
        // Each candidate owns a stretch of 0 to 1 as wide as its share. With weights 1 and 3 the
        // total runs 0.25, then 1.0, so a draw of 0.6 passes over the first and picks the second.
        total += variant->m_fRandomRewardWeight / sum;
        if (total > draw)
            return variant;
    }
    // Rounding can leave the total just short of a draw near 1; the last candidate takes that
    // remainder.
    return candidates.back();
}

// Merges up to four source attributes into one instance, skipping null ones, so the stored list
// can be shorter than four but keeps the argument order. The caller owns the result.
GHProjectData_EquipmentAttributeInstance* GHCreateAttributeInstance(const GHEquipmentAttribute* a,
                                                                    const GHEquipmentAttribute* b,
                                                                    const GHEquipmentAttribute* c,
                                                                    const GHEquipmentAttribute* d)
{
    auto* instance = new GHProjectData_EquipmentAttributeInstance;
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    // The instance keeps copies: it outlives a reload of the variants it was rolled from.
    for (const GHEquipmentAttribute* attribute : {a, b, c, d})
        if (attribute)
            instance->m_apAttributes.push_back(static_cast<GHEquipmentAttribute*>(
                reflection->Clone(attribute, GHEquipmentAttribute::GetReflectedDataType())));
    // One roll for the whole instance, shared by the copies gathered above.
    instance->m_fValue = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0.0f, 1.0f);
    return instance;
}

// Returns a new instance that the caller owns, or null when the template is missing, no variant is
// found or the base is unusable.
GHProjectData_EquipmentInstance* GHCreateEquipmentInstance(const GHEquipmentItemTemplate* itemTemplate,
                                                           eGHItemQuality quality)
{
    if (!itemTemplate)
        return nullptr;
    // A variant fixed by the template wins and costs no random draw.
    GHProjectData_EquipmentVariant* variant = itemTemplate->m_pVariant
                                                  ? itemTemplate->m_pVariant
                                                  : GHPickRandomVariantOfType(itemTemplate->m_eType);
    if (!variant)
        return nullptr;
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    // The unique_ptr frees the half-built instance when the base check below returns early.
    auto instance = std::make_unique<GHProjectData_EquipmentInstance>();
    instance->m_ulTier = 0;
    instance->m_eQuality = quality;
    instance->m_fRandomModifier = random.GetRandom(0.9f, 1.1f);
    instance->m_ppVariant = variant;
    const GHProjectData_EquipmentVariant_AttributeSet* set = variant->ChooseAttributeSet();

    const eGHItemType baseType = GHBaseTypeOf(itemTemplate->m_eType);
    // The first match becomes the base, so registration order decides between several.
    const GHProjectData_EquipmentVariant* base = nullptr;
    for (const GHProjectData_EquipmentVariant* candidate : GHGetRegisteredVariants())
        if (candidate->m_eType == baseType && GHHasAttributeSets(candidate))
        {
            base = candidate;
            break;
        }
    // Weapon parts need a base to exist too, although only types with the armour base read
    // attributes from it.
    if (!base || !base->m_apAttributeSets.front())
        return nullptr;

    // The braces set each entry to null, which the merge loop reads as "kind absent".
    tGHAttributeTable fromVariant{};
    tGHAttributeTable fromCategory{};
    GHFillByKind(fromVariant, set);
    // The base's durability replaces the variant's own, or supplies it where the variant has none.
    // This must follow GHFillByKind, which would otherwise overwrite it.
    if (baseType == ITEMTYPE_INTERNAL_BASE_ARMOR)
        for (GHEquipmentAttribute* attribute : base->m_apAttributeSets.front()->m_apAttributes)
            if (attribute && attribute->m_eType == ITEMATTRIBUTE_DURABILITY)
                fromVariant[ITEMATTRIBUTE_DURABILITY] = attribute;

    // Looked up for armour as well. The result may be null; it is stored as it is and adds no
    // attributes.
    GHProjectData_EquipmentVariant* category =
        itemTemplate->m_pWeaponCategory ? itemTemplate->m_pWeaponCategory
                                        : GHPickRandomVariantOfType(ITEMTYPE_INTERNAL_WEAPON_CATEGORY);
    instance->m_ppCategory = category;
    if (GHHasAttributeSets(category))
        GHFillByKind(fromCategory, category->ChooseAttributeSet());
    // A kind in both tables gives one instance with two copies, the variant's first. If the
    // variant has kinds A and B and the category has B and C, three instances result, and the one
    // for B holds two copies.
    for (int32_t kind = 0; kind < ITEMATTRIBUTE_COUNT; ++kind)
        if (fromVariant[kind] || fromCategory[kind])
            instance->m_apAttributes.push_back(
                GHCreateAttributeInstance(fromVariant[kind], fromCategory[kind], nullptr, nullptr));

    const eGHItemType modType = GHModTypeOf(itemTemplate->m_eType);
    const uint32_t mods = modType == ITEMTYPE_COUNT ? 0 : GHModCountOf(quality);
    // For a rare barrel the first pass takes m_pModSlot1 and the second m_pModSlot2, and an empty
    // slot gets a random mod of the type. An uncommon one looks at the first slot alone.
    for (uint32_t i = 0; i < mods; ++i)
    {
        GHProjectData_EquipmentVariant* slot = i == 0 ? itemTemplate->m_pModSlot1 : itemTemplate->m_pModSlot2;
        GHProjectData_EquipmentVariant* mod = slot ? slot : GHPickRandomVariantOfType(modType);
        if (!GHHasAttributeSets(mod))
            continue;
        const GHProjectData_EquipmentVariant_AttributeSet* modSet = mod->ChooseAttributeSet();
        // Recorded before the set is tested, so a mod whose chosen set is null is still listed but
        // adds no attributes.
        instance->m_apModifiers.push_back(mod);
        // Mod attributes are not merged by kind with the ones above: each becomes an instance with
        // its own roll.
        if (modSet)
            for (const GHEquipmentAttribute* attribute : modSet->m_apAttributes)
                if (attribute)
                    instance->m_apAttributes.push_back(
                        GHCreateAttributeInstance(attribute, nullptr, nullptr, nullptr));
    }
    return instance.release();
}
