// An equipment instance's attributes rebuilt from its parts, and the names and keywords players read.
#include "Interface/MXInterfaceInternalization.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHEquipmentAttribute.h"
#include "projectdata/GHEquipmentVariant.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace
{
using tGHKindTable = std::array<GHEquipmentAttribute*, ITEMATTRIBUTE_COUNT>;

const std::string& GHLocalize(const std::string& key)
{
    return MXInterfaceInternalization::GetOrCreateInstance()->Translate(key);
}

// Has to pass before a kind is used as an index into a tGHKindTable, which has exactly
// ITEMATTRIBUTE_COUNT slots.
bool GHValidKind(const GHEquipmentAttribute* attribute)
{
    return attribute && attribute->m_eType >= 0 && attribute->m_eType < ITEMATTRIBUTE_COUNT;
}

// The translation key is "str_" plus the enum's registered name; a type outside the range is
// looked up as "str_[ERROR]".
std::string GHItemTypeWord(eGHItemType type)
{
    const char* name =
        type >= 0 && type < ITEMTYPE_COUNT ? MXEnumConverter<eGHItemType>::Get().GetString(type) : "[ERROR]";
    return GHLocalize(std::string("str_") + name);
}

// The separator depends on the name so far, not on the word: adding an empty word to "A" gives "A
// ", while an empty name gets no leading space.
void GHAppendWord(std::string& name, const std::string& word)
{
    if (!name.empty())
        name += ' ';
    name += word;
}

// Calls the action once for each matching part, so one instance that merges two attributes of a
// kind contributes twice. Null instances and null parts are passed over.
template <typename Action>
void GHForEachHeldAttribute(const GHProjectData_EquipmentInstance& item, int32_t kind, Action action)
{
    for (const GHProjectData_EquipmentAttributeInstance* instance : item.m_apAttributes)
        if (instance)
            for (const GHEquipmentAttribute* attribute : instance->m_apAttributes)
                if (attribute && attribute->m_eType == kind)
                    action(*attribute);
}
} // namespace

// Replaces all held attributes: variant and category are merged into one instance per kind, then
// the modifiers add instances of their own. ChooseAttributeSet is asked once per source, so
// everything taken from a source belongs to the same set.
void GHProjectData_EquipmentInstance::RebuildAttributes(eGHItemType itemType)
{
    // The item owns its instances. Pointers obtained earlier, for example from
    // FindOverdriveModeAttribute, are invalid from here on.
    for (GHProjectData_EquipmentAttributeInstance* instance : m_apAttributes)
        delete instance;
    m_apAttributes.clear();

    // Both tables start with null in every slot and are indexed by kind. In the variant's table a
    // later attribute of the same kind replaces the earlier one, unlike in the category's table
    // below.
    tGHKindTable fromVariant{};
    tGHKindTable fromCategory{};
    if (m_ppVariant && !m_ppVariant->m_apAttributeSets.empty())
        if (const GHProjectData_EquipmentVariant_AttributeSet* set = m_ppVariant->ChooseAttributeSet())
            for (GHEquipmentAttribute* attribute : set->m_apAttributes)
                if (GHValidKind(attribute))
                    fromVariant[attribute->m_eType] = attribute;
    // There is a single slot for the whole category, so it ends up with the last repeat found.
    // With kinds 1, 1, 2 the second attribute of kind 1 lands here and joins the instance for kind
    // 1.
    GHEquipmentAttribute* extra = nullptr;
    const bool mergesCategory = itemType == ITEMTYPE_WEAPON_FRAME || itemType == ITEMTYPE_ARMOR_3_CHESTPLATE;
    if (mergesCategory && m_ppCategory && !m_ppCategory->m_apAttributeSets.empty())
        if (const GHProjectData_EquipmentVariant_AttributeSet* set = m_ppCategory->ChooseAttributeSet())
            for (GHEquipmentAttribute* attribute : set->m_apAttributes)
                if (GHValidKind(attribute))
                {
                    // The first of a kind wins; a repeated kind is carried as an extra.
                    if (fromCategory[attribute->m_eType])
                        extra = attribute;
                    else
                        fromCategory[attribute->m_eType] = attribute;
                }
    // A kind held by either source gets one instance, in ascending order. If the variant has kind
    // 1 and the category kinds 1 and 2, the result is an instance with both parts for kind 1 and
    // one with only the category part for kind 2.
    for (int32_t kind = 0; kind < ITEMATTRIBUTE_COUNT; ++kind)
        if (fromVariant[kind] || fromCategory[kind])
            m_apAttributes.push_back(
                GHCreateAttributeInstance(fromVariant[kind], fromCategory[kind],
                                          extra && extra->m_eType == kind ? extra : nullptr, nullptr));
    for (size_t i = 0; i < m_apModifiers.size(); ++i)
    {
        GHProjectData_EquipmentVariant* mod = m_apModifiers[i];
        // The search covers only the entries before i, so the first occurrence is kept: in A, B, A
        // the third entry is found at position 0 and skipped. The category is left out here even
        // for item types that do not merge it above.
        if (!mod || mod == m_ppCategory ||
            std::find(m_apModifiers.begin(), m_apModifiers.begin() + i, mod) != m_apModifiers.begin() + i)
            continue;
        // Modifier attributes are not merged by kind; each becomes a separate instance and acts on
        // top of the merged ones when values are multiplied or added.
        if (const GHProjectData_EquipmentVariant_AttributeSet* set = mod->ChooseAttributeSet())
            for (const GHEquipmentAttribute* attribute : set->m_apAttributes)
                if (attribute)
                    m_apAttributes.push_back(GHCreateAttributeInstance(attribute, nullptr, nullptr, nullptr));
    }
}

// The caller's value is the base and stays unchanged when nothing matches: 10 with attributes of
// 1.5 and 2 becomes 30.
void GHProjectData_EquipmentInstance::MultiplyAttributeValue(float& value, int32_t kind) const
{
    GHForEachHeldAttribute(*this, kind,
                           [&](const GHEquipmentAttribute& attribute) { value *= attribute.m_fValue; });
}

// The sum counterpart of MultiplyAttributeValue: 10 with attributes of 1.5 and 2 becomes 13.5.
void GHProjectData_EquipmentInstance::AddAttributeValue(float& value, int32_t kind) const
{
    GHForEachHeldAttribute(*this, kind,
                           [&](const GHEquipmentAttribute& attribute) { value += attribute.m_fValue; });
}

// Returns the first instance with such a part, or null. The item keeps ownership, and the pointer
// lasts until the next RebuildAttributes.
GHProjectData_EquipmentAttributeInstance* GHProjectData_EquipmentInstance::FindOverdriveModeAttribute() const
{
    for (GHProjectData_EquipmentAttributeInstance* instance : m_apAttributes)
        if (instance)
            for (const GHEquipmentAttribute* attribute : instance->m_apAttributes)
                if (attribute && attribute->m_eType == ITEMATTRIBUTE_OVERDRIVE_MODE)
                    return instance;
    return nullptr;
}

// A name that is already set wins. Otherwise the words are joined in the order name modifiers,
// mods, base name, type word.
const std::string& GHProjectData_EquipmentInstance::GetDisplayName()
{
    if (!m_strCustomName.empty())
        return m_strCustomName;
    std::string name;
    for (const std::string& key : m_apNameModifiers)
        GHAppendWord(name, GHLocalize(key));
    for (const GHProjectData_EquipmentVariant* mod : m_apModifiers)
    {
        // A skipped mod still leaves its separator.
        const bool named = mod && mod->m_eType != ITEMTYPE_INTERNAL_WEAPON_CATEGORY;
        // If the name so far is "A" and the next word "B", a skipped mod between them leaves two
        // spaces.
        GHAppendWord(name, named ? GHLocalize(mod->m_strNameInterface) : std::string());
    }
    if (!m_ppVariant)
        GHAppendWord(name, "str_NoVariantFound");
    else if (m_ppVariant->m_eType == ITEMTYPE_WEAPON_FRAME)
    {
        // A weapon frame is named after its category, not its own variant. The fallback text is
        // appended as it stands, without translation.
        GHAppendWord(name,
                     m_ppCategory ? GHLocalize(m_ppCategory->m_strNameInterface) : "str_NoCategoryFound");
        GHAppendWord(name, GHItemTypeWord(m_ppVariant->m_eType));
    }
    else
    {
        GHAppendWord(name, GHLocalize(m_ppVariant->m_strNameInterface));
        GHAppendWord(name, GHItemTypeWord(m_ppVariant->m_eType));
    }
    // The built name is stored in the custom name field, so later calls return it without looking
    // at the parts. Changed modifiers show up only once that field has been emptied.
    m_strCustomName = name;
    return m_strCustomName;
}

std::string GHProjectData_EquipmentInstance::GetModifierKeywords() const
{
    std::string text;
    for (const GHProjectData_EquipmentVariant* mod : m_apModifiers)
    {
        if (!mod || mod->m_eType == ITEMTYPE_INTERNAL_WEAPON_CATEGORY)
            continue;
        // The comma depends on the text so far, so the list cannot start with a separator even if
        // the first keyword is empty.
        if (!text.empty())
            text += ", ";
        text += GHLocalize(mod->m_strNameInterface_Keyword);
        // Looks through all sets of the mod, not just a chosen one, and appends a number for each
        // projectile effect found.
        for (const GHProjectData_EquipmentVariant_AttributeSet* set : mod->m_apAttributeSets)
            if (set)
                for (const GHEquipmentAttribute* attribute : set->m_apAttributes)
                    if (attribute && attribute->m_eType == ITEMATTRIBUTE_PROJECTILE_EFFECT)
                    {
                        // Appended in two steps: GCC 12 misreads " " + std::string as an overlapping copy.
                        text += ' ';
                        // Adding 0.5 before the truncating cast rounds non-negative values to the
                        // nearest whole number: 2.6 becomes 3.1 and prints as 3.
                        text += std::to_string(static_cast<int32_t>(attribute->m_fValue + 0.5f));
                    }
    }
    return text;
}

// Appends to keys without clearing it: first the category key, which is empty if there is no frame
// or category, then one key per non-null mod.
std::string GHProjectData_EquipmentWeaponInstance::GetDisplayName(std::vector<std::string>& keys) const
{
    const GHProjectData_EquipmentVariant* category = m_pFrame ? m_pFrame->m_ppCategory : nullptr;
    const std::string key = category ? category->m_strNameInterface : std::string();
    keys.push_back(key);
    std::string name = GHLocalize(key) + " ";
    if (!m_pFrame)
        return name;
    for (const GHProjectData_EquipmentVariant* mod : m_pFrame->m_apModifiers)
    {
        if (!mod)
            continue;
        keys.push_back(mod->m_strNameInterface);
        // A mod with an empty translation still has its key in the list but adds nothing to the
        // name, so keys and visible parts can differ in number.
        const std::string& text = GHLocalize(mod->m_strNameInterface);
        if (!text.empty())
            name += " + " + text;
    }
    return name;
}

// Takes the first mod that has an icon, and curse then describes that same mod. If none has one,
// icon is left alone and curse describes the last non-null mod. Without a frame or mods both
// outputs keep the caller's values.
void GHProjectData_EquipmentWeaponInstance::GetModifierIcon(std::string& icon, bool& curse) const
{
    if (!m_pFrame)
        return;
    for (const GHProjectData_EquipmentVariant* mod : m_pFrame->m_apModifiers)
    {
        if (!mod)
            continue;
        std::string lower = mod->m_strNameInterface;
        // The character is taken as unsigned because std::tolower is undefined for negative values
        // other than EOF, which a plain char can produce for non-ASCII bytes.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        curse = lower.size() >= 5 && lower.find("curse") != std::string::npos;
        if (!mod->m_strNameInterfaceIcon.empty())
        {
            icon = mod->m_strNameInterfaceIcon;
            return;
        }
    }
}
