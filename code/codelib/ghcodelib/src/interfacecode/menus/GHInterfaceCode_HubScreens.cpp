/*
 * Connects the armory, crafting, unlock gallery and newspaper screens to their movies. In the
 * first two, a button key from the movie changes the slot, tab or selected index, and the lists
 * and figures are then rebuilt from the session's player data and pushed back as named calls. The
 * gallery sends its upgrades once its movie reports "uicreated", while the newspaper fills its
 * page during Init and then clears the marks it has reported. Results for the code that owns a
 * screen are left in member fields such as m_iAction and m_bFinished. List positions sent to the
 * movie come back as selection indices, so sending and lookup must use the same list.
 */
#include "interfacecode/GHInterfaceCode_HubScreens.h"

#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Reflection/MXReflectedClassType.h"
#include "interfacecode/GHInterfaceCode_MissionResults.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHEquipmentAttribute.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "world/GHWorldNetworkRecords.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_ArmoryMenu, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_ArmoryMenu, declaration) {}
MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_CraftingMenu, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_CraftingMenu, declaration) {}
MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_UnlocksMenu, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_UnlocksMenu, declaration) {}
MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_Newspaper, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_Newspaper, declaration) {}

namespace
{
MXInterfaceValue GHHubIntValue(int32_t content)
{
    MXInterfaceValue value;
    value.m_ulKind = MXInterfaceValue::KIND_INT;
    value.m_slValue = content;
    return value;
}

// Gives the text of an enum value, or an empty string for a value outside the enum. The wide
// signed parameter lets negative values be rejected before the cast to unsigned, where -1 would
// turn into a huge index.
template <typename E> const char* GHHubEnumText(int64_t value)
{
    if (value < 0 || value >= MXEnumDeclaration<E>::kCount)
        return "";
    const char* name = MXEnumConverter<E>::Get().GetString(static_cast<uint32_t>(value));
    return name ? name : "";
}

std::string GHHubTranslate(const char* key)
{
    MXInterfaceInternalization* texts = MXInterfaceInternalization::GetOrCreateInstance();
    // Without a translation instance the key itself is shown, so the caller still has a text to
    // print.
    return texts ? texts->Translate(key) : std::string(key);
}

// The movie reports numbers as whatever kind its script produced; anything that is no whole number in
// range reads as `fallback`, so a bad value selects nothing.
int32_t GHHubIndexArgument(const MXInterfaceValue* values, uint32_t count, uint32_t index, int32_t fallback)
{
    if (!values || index >= count)
        return fallback;
    const MXInterfaceValue& value = values[index];
    switch (value.m_ulKind)
    {
    case MXInterfaceValue::KIND_UINT:
        return value.m_ulValue <= 0x7FFFFFFFu ? static_cast<int32_t>(value.m_ulValue) : fallback;
    case MXInterfaceValue::KIND_INT:
        return value.m_slValue;
    case MXInterfaceValue::KIND_NUMBER:
        // The range test comes before the conversion because casting an out-of-range double to int
        // is undefined in C++. NaN fails the comparisons and gives the fallback too. For example,
        // 2.0 becomes 2, while 2.5 and 3000000000.0 give the fallback.
        return value.m_dValue >= -2147483648.0 && value.m_dValue <= 2147483647.0 &&
                       std::floor(value.m_dValue) == value.m_dValue
                   ? static_cast<int32_t>(value.m_dValue)
                   : fallback;
    default:
        return fallback;
    }
}

const char* GHHubFirstString(const MXInterfaceValue* values, uint32_t count)
{
    if (!values || count == 0 || values[0].m_ulKind != MXInterfaceValue::KIND_STRING)
        return nullptr;
    // The pointer refers to text inside the movie's argument array, so it is valid only as long as
    // that array. The callers copy it into a std::string before doing further work.
    return values[0].m_strValue.c_str();
}

GHPlayerRunData* GHHubFirstRunData()
{
    GHPlayerData* data = GHInterfaceCode::GetSessionPlayerData();
    return data ? data->m_ppRunData[0] : nullptr;
}

// The weapon the crafting bench works on: the first run's temporary weapon while it holds one.
const GHProjectData_EquipmentWeaponInstance* GHHubFirstRunWeapon()
{
    GHPlayerRunData* run = GHHubFirstRunData();
    return run ? (run->m_pTemporaryWeapon ? run->m_pTemporaryWeapon : run->m_pWeapon) : nullptr;
}

bool GHHubIsListType(int32_t itemType)
{
    return itemType >= 0 && itemType < ITEMTYPE_COUNT;
}
} // namespace

// Returns the items of one type as the menus see them. The vector is a copy, but the items it
// points to still belong to the inventory. A type outside the list range gives an empty result,
// which makes it fine to pass tabs that have no list. Entries may be null and keep their position.
std::vector<GHProjectData_EquipmentInstance*> GHInventoryListOf(const GHPlayerInventoryData& inventory,
                                                                int32_t itemType)
{
    std::vector<GHProjectData_EquipmentInstance*> out;
    if (!GHHubIsListType(itemType))
        return out;
    // The unsaved list replaces the saved one as soon as it holds anything; the two are not
    // merged. With five saved and two unsaved items, the result is the two unsaved ones.
    const auto& unsaved = inventory.m_apInventoryItemsUnsaved[itemType];
    const auto& list = unsaved.empty() ? inventory.m_apInventoryItems[itemType] : unsaved;
    out.assign(list.begin(), list.end());
    return out;
}

// ---- Armory ----

const char* GHInterfaceCode_ArmoryMenu::ArmorStatName(int32_t row)
{
    static constexpr const char* kNames[] = {"Arc", "Head", "Chest", "Arms", "Legs", "Total"};
    // The limit 6 is the length of the table above and has to change with it. Row 0 is "Arc" and
    // row 5 is "Total".
    return row >= 0 && row < 6 ? kNames[row] : "[ERROR]";
}

// Acts on the first argument alone and ignores the method name. A call whose first argument is no
// string does nothing, and so does an unknown key.
void GHInterfaceCode_ArmoryMenu::OnCallback(const char*, const MXInterfaceValue* values, uint32_t count)
{
    const char* key = GHHubFirstString(values, count);
    if (!key)
        return;
    const std::string button = key;
    if (button == "back")
    {
        m_iAction = ACTION_BACK;
        return;
    }
    if (button == "uicreated")
    {
        InitBaseClassWithScreenSize();
        const MXInterfaceValue tab = GHHubIntValue(2);
        InvokeOnRoot("SetTabState", &tab, 1);
        // The slot is set before the refresh because RefreshItems lists whatever m_iSlot names.
        // The armory therefore opens on helmets.
        m_iSlot = ITEMTYPE_ARMOR_1_HELMET;
        RefreshItems();
        InvokeOnRoot("enableMouse", nullptr, 0);
        return;
    }
    if (button == "selecteditemchanged")
    {
        // A missing or malformed index becomes -1, which stands for no selection.
        m_iSelectedItem = GHHubIndexArgument(values, count, 1, -1);
        ShowItemStats();
        return;
    }
    static constexpr struct
    {
        const char* m_szKey;
        int32_t m_iSlot; // -1 keeps the slot
    } kSlotKeys[] = {{"arc", ITEMTYPE_AMMO},
                     {"head", ITEMTYPE_ARMOR_1_HELMET},
                     {"chest", ITEMTYPE_ARMOR_3_CHESTPLATE},
                     {"arms", ITEMTYPE_ARMOR_2_GAUNTLETS},
                     {"legs", ITEMTYPE_ARMOR_4_GREAVES},
                     {"dragEnd", -1},
                     {"replace", -1},
                     {"scrap", -1}};
    for (const auto& entry : kSlotKeys)
        if (button == entry.m_szKey)
        {
            // Slot values must not be negative to be taken over, since a negative one in the table
            // means that the current slot is kept and only redrawn.
            if (entry.m_iSlot >= 0)
                m_iSlot = entry.m_iSlot;
            RefreshItems();
            return;
        }
}

void GHInterfaceCode_ArmoryMenu::RefreshItems()
{
    InvokeOnRoot("ClearItems", nullptr, 0);
    GHPlayerData* data = GetSessionPlayerData();
    if (data && data->m_pInventoryData)
    {
        const std::vector<GHProjectData_EquipmentInstance*> items =
            GHInventoryListOf(*data->m_pInventoryData, m_iSlot);
        for (uint32_t index = 0; index < items.size(); ++index)
        {
            // The position in the list is sent as the item's index. Null entries are skipped
            // without renumbering, so with a gap at position 1 the movie receives 0 and 2, and a
            // returned index still points to the same item.
            const GHProjectData_EquipmentInstance* item = items[index];
            if (!item)
                continue;
            const std::string name = item->m_ppVariant ? item->m_ppVariant->m_strName : std::string();
            const MXInterfaceValue row[4] = {UnsignedValue(index), StringValue(name.c_str()),
                                             StringValue("test_weapon.dds"),
                                             UnsignedValue(static_cast<uint32_t>(item->m_eQuality))};
            InvokeOnRoot("SetItem", row, 4);
        }
    }
    for (int32_t row = 1; row <= 5; ++row)
    {
        const int32_t value = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0, 10);
        const MXInterfaceValue stats[3] = {GHHubIntValue(row), StringValue(ArmorStatName(row)),
                                           UnsignedValue(static_cast<uint32_t>(value))};
        InvokeOnRoot("SetArmorStats", stats, 3);
    }
    ShowItemStats();
}

void GHInterfaceCode_ArmoryMenu::ShowItemStats()
{
    // Set ahead of the early return below, so a redraw puts the action back to ACTION_OPEN whether
    // or not the slot holds an item.
    m_iAction = ACTION_OPEN;
    GHPlayerRunData* run = GHHubFirstRunData();
    // The slot is checked against the list range before it is used as an index into the equipped
    // items. A missing run or an empty slot ends the method without touching the movie.
    const GHProjectData_EquipmentInstance* equipped =
        run && GHHubIsListType(m_iSlot) ? run->m_ppEquippedArmorAndAmmo[m_iSlot] : nullptr;
    if (!equipped)
        return;
    const MXInterfaceValue title = StringValue("Name of the Item");
    InvokeOnRoot("SetItemStatName", &title, 1);
    uint32_t shown = 0;
    for (const GHProjectData_EquipmentAttributeInstance* attribute : equipped->m_apAttributes)
    {
        if (shown >= 3)
            break;
        if (!attribute || attribute->m_fValue != 0.0f)
            continue;
        char text[32];
        std::snprintf(text, sizeof(text), "%d fire", static_cast<int>(attribute->m_fValue));
        const MXInterfaceValue values[2] = {UnsignedValue(++shown), StringValue(text)};
        InvokeOnRoot("SetItemStatAdditionalAttribute", values, 2);
    }
}

// ---- Crafting ----

bool GHInterfaceCode_CraftingMenu::HandleInput(MXInputState*)
{
    SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_A);
    return false;
}

// Translates button keys into an action, a tab or a selection and redraws what depends on it. A
// new selection refreshes only the compared weapon and the materials, while a tab change rebuilds
// the item list too.
void GHInterfaceCode_CraftingMenu::OnCallback(const char*, const MXInterfaceValue* values, uint32_t count)
{
    const char* key = GHHubFirstString(values, count);
    if (!key)
        return;
    const std::string button = key;
    // There is no return here, but no later branch matches "back", so the action stays as set.
    if (button == "back")
        m_iAction = ACTION_LEAVE;
    if (button == "acceptweapon")
    {
        m_iAction = ACTION_LEAVE;
        return;
    }
    if (button == "testweapon")
    {
        m_iAction = ACTION_TESTWEAPON;
        return;
    }
    if (button == "uicreated")
    {
        InitBaseClassWithScreenSize();
        SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_A);
        const MXInterfaceValue tab = GHHubIntValue(1);
        InvokeOnRoot("SetTabState", &tab, 1);
        // The tab must be chosen before RefreshItems, which reads it to decide which list to send.
        // The bench opens on engines.
        m_iTab = ITEMTYPE_WEAPON_ENGINE;
        RefreshItems();
        GHPlayerData* data = GetSessionPlayerData();
        if (data && !data->m_bCraftingTutorialShown)
        {
            const MXInterfaceValue show = BoolValue(true);
            InvokeOnRoot("ShowTutorial", &show, 1);
            // The flag is raised before the profile is saved, so the save runs with the tutorial
            // already marked as shown. On later visits the test above then skips it.
            data->m_bCraftingTutorialShown = true;
            GHGameSession::GetInstance()->SaveProfile(false);
        }
        return;
    }
    if (button == "selecteditemchanged")
    {
        m_iSelectedItem = GHHubIndexArgument(values, count, 1, -1);
        ShowWeaponData(false);
        ShowMaterials();
        return;
    }
    static constexpr struct
    {
        const char* m_szKey;
        int32_t m_iTab; // -1 keeps the tab
    } kTabKeys[] = {{"ammos", ITEMTYPE_AMMO},
                    {"weapons", kWeaponsTab},
                    {"engines", ITEMTYPE_WEAPON_ENGINE},
                    {"frames", ITEMTYPE_WEAPON_FRAME},
                    {"barrels", ITEMTYPE_WEAPON_BARREL},
                    {"dragEnd", -1},
                    {"replace", -1},
                    {"scrap", -1}};
    for (const auto& entry : kTabKeys)
        if (button == entry.m_szKey)
        {
            // kWeaponsTab goes through this same test, so it must not be negative or the "weapons"
            // key would keep the old tab. It must also differ from the item types, because
            // RefreshItems tells the weapon list apart by this value alone.
            if (entry.m_iTab >= 0)
                m_iTab = entry.m_iTab;
            RefreshItems();
            return;
        }
}

// Rebuilds the item list of the current tab, then the material rows and both weapon views. Whole
// weapons come from their own inventory list and the other tabs from GHInventoryListOf. Without an
// inventory the list is cleared and stays empty, but the figures below are still sent.
void GHInterfaceCode_CraftingMenu::RefreshItems()
{
    InvokeOnRoot("ClearItems", nullptr, 0);
    GHPlayerData* data = GetSessionPlayerData();
    GHPlayerInventoryData* inventory = data ? data->m_pInventoryData : nullptr;
    if (inventory && m_iTab == kWeaponsTab)
    {
        for (uint32_t index = 0; index < inventory->m_apInventoryWeapons.size(); ++index)
        {
            const GHProjectData_EquipmentWeaponInstance* weapon = inventory->m_apInventoryWeapons[index];
            if (!weapon)
                continue;
            std::vector<std::string> keys;
            const std::string name = weapon->GetDisplayName(keys);
            const MXInterfaceValue row[4] = {UnsignedValue(index), StringValue(name.c_str()),
                                             StringValue("test_weapon.dds"), UnsignedValue(0)};
            InvokeOnRoot("SetItem", row, 4);
        }
    }
    else if (inventory)
    {
        const std::vector<GHProjectData_EquipmentInstance*> items = GHInventoryListOf(*inventory, m_iTab);
        const std::string typeName = GHHubEnumText<eGHItemType>(m_iTab);
        for (uint32_t index = 0; index < items.size(); ++index)
        {
            GHProjectData_EquipmentInstance* item = items[index];
            if (!item)
                continue;
            const std::string name = typeName + item->GetDisplayName();
            std::string icon;
            // A variant with a non-zero type supplies the icon, and only without such a variant is
            // the category asked. If the chosen source has an empty icon name, the other one is
            // not tried.
            if (item->m_ppVariant && item->m_ppVariant->m_eType != 0)
                icon = item->m_ppVariant->m_strNameInterfaceIcon;
            else if (item->m_ppCategory)
                icon = item->m_ppCategory->m_strNameInterfaceIcon;
            // An empty name falls back to the default picture; otherwise the suffix is appended,
            // so "abc" becomes "abc_centered.dds".
            icon = icon.empty() ? "test_weapon.dds" : icon + "_centered.dds";
            const MXInterfaceValue row[4] = {UnsignedValue(index), StringValue(name.c_str()),
                                             StringValue(icon.c_str()),
                                             UnsignedValue(static_cast<uint32_t>(item->m_eQuality))};
            InvokeOnRoot("SetItem", row, 4);
        }
    }
    ShowMaterials();
    // The movie keeps two views, told apart by the flag: the weapon as it is, and the weapon with
    // the selected part built in. Both are refreshed here.
    ShowWeaponData(true);
    ShowWeaponData(false);
}

// Builds the texts and states for one material quality, from the count in the present weapon
// (figureA) and the count with the selected part (figureB). With a stock of 5 and the stock text
// "Stock", 2 and 1 give "2 - 1 ( Stock: 5", while 1 and 3 give "1 + 2 ( Stock: 5". Equal counts
// use the base text, "2 ( Stock: 5".
GHInterfaceCode_CraftingMenu::tMaterialRow
GHInterfaceCode_CraftingMenu::DescribeMaterial(uint32_t figureA, uint32_t figureB, uint32_t stock,
                                               const std::string& stockText)
{
    // The signed copies match the %i format and are used for the texts only. The state test below
    // compares the unsigned originals.
    const int a = static_cast<int>(figureA), b = static_cast<int>(figureB), s = static_cast<int>(stock);
    char base[256], change[256];
    std::snprintf(base, sizeof(base), "%i ( %s: %i", a, stockText.c_str(), s);
    if (b < a)
        std::snprintf(change, sizeof(change), "%i - %i ( %s: %i", a, a - b, stockText.c_str(), s);
    else
        std::snprintf(change, sizeof(change), "%i + %i ( %s: %i", a, b - a, stockText.c_str(), s);
    // The state is 0 when none is needed, -1 when more is needed than is in stock and 1 when the
    // stock suffices. With a stock of 1, a figure of 2 gives -1 and a figure of 1 gives 1.
    auto state = [stock](uint32_t figure) { return figure == 0 ? 0 : figure > stock ? -1 : 1; };
    tMaterialRow row;
    row.m_strBase = base;
    row.m_strSummary = figureA == figureB ? base : change;
    row.m_iStateB = state(figureB);
    row.m_iStateA = state(figureA);
    return row;
}

// Counts the weapon's parts by quality, once as built and once with the selected part in place of
// the one it would replace. The results are stored in the inventory, where ShowMaterials reads
// them, so this has to run first.
void GHInterfaceCode_CraftingMenu::UpdateMaterialFigures()
{
    GHPlayerData* data = GetSessionPlayerData();
    GHPlayerInventoryData* inventory = data ? data->m_pInventoryData : nullptr;
    if (!inventory)
        return;
    // The counting below only adds, so both tables must start from zero or the figures would grow
    // with each redraw.
    std::fill(std::begin(inventory->m_ulMaterialInWeapon), std::end(inventory->m_ulMaterialInWeapon), 0u);
    std::fill(std::begin(inventory->m_ulMaterialWithSelection),
              std::end(inventory->m_ulMaterialWithSelection), 0u);
    const GHProjectData_EquipmentWeaponInstance* weapon = GHHubFirstRunWeapon();
    // The order frame, engine, barrel has to match the item type values, because the loop below
    // uses the type itself as the index into this array. ShowWeaponData relies on the same order.
    const GHProjectData_EquipmentInstance* parts[3] = {weapon ? weapon->m_pFrame : nullptr,
                                                       weapon ? weapon->m_pEngine : nullptr,
                                                       weapon ? weapon->m_pBarrel : nullptr};
    const GHProjectData_EquipmentInstance* selected = SelectedPart();
    // A quality out of the table's range (damaged data) counts nowhere.
    auto count = [](uint32_t* figures, const GHProjectData_EquipmentInstance* part)
    {
        if (part && part->m_eQuality >= 0 && part->m_eQuality < ITEMQUALITY_COUNT)
            ++figures[part->m_eQuality];
    };
    // Take a frame and engine of quality 1 and a barrel of quality 2. The weapon then counts two
    // of quality 1 and one of quality 2. Selecting an engine of quality 2 turns the second table
    // into one of quality 1 and two of quality 2, while the first table stays as it was.
    for (int32_t slot = ITEMTYPE_WEAPON_FRAME; slot <= ITEMTYPE_WEAPON_BARREL; ++slot)
    {
        count(inventory->m_ulMaterialInWeapon, parts[slot]);
        count(inventory->m_ulMaterialWithSelection, selected && slot == m_iTab ? selected : parts[slot]);
    }
}

void GHInterfaceCode_CraftingMenu::ShowMaterials()
{
    UpdateMaterialFigures();
    GHPlayerData* data = GetSessionPlayerData();
    const GHPlayerInventoryData* inventory = data ? data->m_pInventoryData : nullptr;
    const std::string stockText = GHHubTranslate("str_Stock");
    // At most five rows are sent even if there are more qualities. The movie numbers them from 1,
    // so quality 0 goes out as row 1. Without an inventory the rows are still sent, with all
    // figures at 0.
    for (uint32_t quality = 0; quality < ITEMQUALITY_COUNT && quality < 5; ++quality)
    {
        const uint32_t stock = inventory ? inventory->m_ulInventoryMaterial[quality] : 0;
        const tMaterialRow row =
            inventory ? DescribeMaterial(inventory->m_ulMaterialInWeapon[quality],
                                         inventory->m_ulMaterialWithSelection[quality], stock, stockText)
                      : DescribeMaterial(0, 0, 0, stockText);
        const MXInterfaceValue values[5] = {
            GHHubIntValue(static_cast<int32_t>(quality) + 1), StringValue(row.m_strSummary.c_str()),
            StringValue(row.m_strBase.c_str()), GHHubIntValue(row.m_iStateB), GHHubIntValue(row.m_iStateA)};
        InvokeOnRoot("SetMaterials", values, 5);
    }
}

// Returns the selected list entry if the current tab holds weapon parts. On the ammo or weapons
// tab, without an inventory, or with an index outside the list, it returns null, which callers
// treat as no change to the weapon. A null entry in the list has the same effect.
const GHProjectData_EquipmentInstance* GHInterfaceCode_CraftingMenu::SelectedPart() const
{
    if (m_iTab != ITEMTYPE_WEAPON_FRAME && m_iTab != ITEMTYPE_WEAPON_ENGINE &&
        m_iTab != ITEMTYPE_WEAPON_BARREL)
        return nullptr;
    GHPlayerData* data = GetSessionPlayerData();
    if (!data || !data->m_pInventoryData || m_iSelectedItem < 0)
        return nullptr;
    const std::vector<GHProjectData_EquipmentInstance*> items =
        GHInventoryListOf(*data->m_pInventoryData, m_iTab);
    // The cast to an unsigned type is correct only because negative indices were turned away
    // above.
    return static_cast<size_t>(m_iSelectedItem) < items.size() ? items[m_iSelectedItem] : nullptr;
}

// Sends one view of the bench weapon: unchanged when asIs is true, otherwise with the selected
// part swapped in. It computes shot data for the present weapon and for a temporary candidate,
// then sends the names, symbols, qualities, compared attribute rows and effects. Without a
// selection the candidate has the same parts as the weapon.
void GHInterfaceCode_CraftingMenu::ShowWeaponData(bool asIs)
{
    m_iAction = ACTION_OPEN;
    GHPlayerData* data = GetSessionPlayerData();
    const GHProjectData_EquipmentWeaponInstance* weapon = GHHubFirstRunWeapon();
    const GHProjectData_EquipmentInstance* parts[3] = {weapon ? weapon->m_pFrame : nullptr,
                                                       weapon ? weapon->m_pEngine : nullptr,
                                                       weapon ? weapon->m_pBarrel : nullptr};
    const GHProjectData_EquipmentInstance* selected = asIs ? nullptr : SelectedPart();
    // SelectedPart returns a part only for the frame, engine and barrel tabs, which keeps this
    // index within the three entries.
    if (selected)
        parts[m_iTab] = selected;
    // Tabs other than engine and barrel, including ammo and weapons, count as a frame change in
    // the comparison.
    const GHWeaponComparison::ePart changed =
        m_iTab == ITEMTYPE_WEAPON_ENGINE   ? GHWeaponComparison::PART_ENGINE
        : m_iTab == ITEMTYPE_WEAPON_BARREL ? GHWeaponComparison::PART_BARREL
                                           : GHWeaponComparison::PART_FRAME;

    // The candidate borrows the parts; nothing of it is owned.
    GHProjectData_EquipmentWeaponInstance candidate;
    candidate.m_pFrame = const_cast<GHProjectData_EquipmentInstance*>(parts[0]);
    candidate.m_pEngine = const_cast<GHProjectData_EquipmentInstance*>(parts[1]);
    candidate.m_pBarrel = const_cast<GHProjectData_EquipmentInstance*>(parts[2]);
    GHWorld_ProjectileShotInfo currentShot, candidateShot;
    // Without a weapon both shot infos keep their initial state, and the rest of the method still
    // runs and sends values based on it.
    if (data && weapon)
    {
        data->ComputeShotInfo(currentShot, 0, weapon);
        data->ComputeShotInfo(candidateShot, 0, &candidate);
    }
    std::vector<std::string> keys;
    std::string name;
    // While a part is selected, the title is that part's name and not the name of the assembled
    // weapon.
    if (selected)
        name = const_cast<GHProjectData_EquipmentInstance*>(selected)->GetDisplayName();
    else
        name = candidate.GetDisplayName(keys);
    // The borrowed parts are let go only after the shot computation and GetDisplayName have read
    // them, and before the candidate goes out of scope. Code that needs the parts further down
    // uses the parts array.
    candidate.m_pFrame = candidate.m_pEngine = candidate.m_pBarrel = nullptr;

    // Both tables are indexed directly by enum value, so their order and length must follow the
    // enums. Icon type 2 gives "str_tooltip_title_weaponsymbol_cannon" and projectile type 1 gives
    // "str_tooltip_title_projectilesymbol_bullet". A new enum value needs a new entry here, as the
    // range checks below compare with the enum counts.
    static constexpr const char* kWeaponSymbols[] = {"blunderbuss", "daravudu", "cannon",
                                                     "hurler",      "lance",    "caster"};
    static constexpr const char* kProjectileSymbols[] = {"", "bullet", "energy", "missles"};
    const GHProjectData_EquipmentVariant* frameCategory = parts[0] ? parts[0]->m_ppCategory : nullptr;
    std::string icon, weaponTitle, weaponText, projectileTitle, projectileText, keyword;
    // The symbol and its two text keys come from the frame's category. Without a category, or with
    // an icon type out of range, all three stay empty.
    if (frameCategory && frameCategory->m_eTypeIcon >= 0 && frameCategory->m_eTypeIcon < ITEMTYPEICON_COUNT)
    {
        icon = GHHubEnumText<eGHItemTypeIcon>(frameCategory->m_eTypeIcon);
        weaponTitle =
            std::string("str_tooltip_title_weaponsymbol_") + kWeaponSymbols[frameCategory->m_eTypeIcon];
        weaponText =
            std::string("str_tooltip_text_weaponsymbol_") + kWeaponSymbols[frameCategory->m_eTypeIcon];
    }
    if (frameCategory && frameCategory->m_eType == ITEMTYPE_INTERNAL_WEAPON_CATEGORY)
        keyword = frameCategory->m_strNameInterface_Keyword;
    if (currentShot.m_eType > PROJECTILETYPE_NONE && currentShot.m_eType < PROJECTILETYPE_COUNT)
    {
        projectileTitle =
            std::string("str_tooltip_title_projectilesymbol_") + kProjectileSymbols[currentShot.m_eType];
        projectileText =
            std::string("str_tooltip_text_projectilesymbol_") + kProjectileSymbols[currentShot.m_eType];
    }
    auto qualityOf = [](const GHProjectData_EquipmentInstance* part)
    { return part ? GHHubEnumText<eGHItemQuality>(part->m_eQuality) : ""; };
    // The movie takes these by position. The three qualities go out as engine, frame, barrel,
    // which differs from the order of the parts array.
    const MXInterfaceValue weaponData[12] = {BoolValue(asIs),
                                             StringValue(name.c_str()),
                                             StringValue(icon.c_str()),
                                             StringValue(GHHubEnumText<eProjectileType>(currentShot.m_eType)),
                                             StringValue(weaponTitle.c_str()),
                                             StringValue(weaponText.c_str()),
                                             StringValue(projectileTitle.c_str()),
                                             StringValue(projectileText.c_str()),
                                             StringValue(qualityOf(parts[1])),
                                             StringValue(qualityOf(parts[0])),
                                             StringValue(qualityOf(parts[2])),
                                             StringValue(keyword.c_str())};
    InvokeOnRoot("SetWeaponData", weaponData, 12);
    const MXInterfaceValue view = BoolValue(asIs);
    // Both clear calls name the view, so the other view's rows stay. They have to come before the
    // loop that fills this view again.
    InvokeOnRoot("ClearAttributeForWeapon", &view, 1);
    InvokeOnRoot("ClearAdditionalAttributeForWeapon", &view, 1);
    for (const GHWeaponComparison::tRow& row :
         GHWeaponComparison::CompareRows(currentShot, candidateShot, changed, asIs))
    {
        MXInterfaceValue candidateValue, emphasis;
        candidateValue.m_ulKind = emphasis.m_ulKind = MXInterfaceValue::KIND_NUMBER;
        candidateValue.m_dValue = row.m_dCandidate;
        emphasis.m_dValue = row.m_dEmphasis;
        const MXInterfaceValue values[8] = {view,
                                            UnsignedValue(row.m_ulRow),
                                            StringValue(row.m_szAttribute),
                                            candidateValue,
                                            emphasis,
                                            GHHubIntValue(row.m_iComparison),
                                            StringValue(row.m_szTitle),
                                            StringValue(row.m_szText)};
        InvokeOnRoot("SetAttributeForWeaponData", values, 8);
    }
    // The engine's own modifier keywords come first. Only if there are none, or no engine, is a
    // text derived from the candidate's shot data.
    std::string effects = parts[1] ? parts[1]->GetModifierKeywords() : std::string();
    if (effects.empty())
        effects = GHWeaponComparison::DescribeEffects(candidateShot);
    const MXInterfaceValue additional[3] = {view, UnsignedValue(1), StringValue(effects.c_str())};
    InvokeOnRoot("SetAdditionalAttributeForWeaponData", additional, 3);
}

// ---- Unlock galleries ----

void GHInterfaceCode_UnlocksMenu::Init(MXInterface* movie, bool storyVariant)
{
    GHInterfaceCode_MovieScreen::Init(movie);
    m_bStoryVariant = storyVariant;
    m_bMovieCreated = false;
    m_bNewMarksCleared = false;
    m_iLastDeviceKind = 0;
}

bool GHInterfaceCode_UnlocksMenu::HandleInput(MXInputState*)
{
    SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_A);
    return true;
}

// Makes sure an icon name ends in .dds, whatever the case of the letters. "a.DDS" is returned
// unchanged, "a" becomes "a.dds" and "a.png" becomes "a.png.dds", since another extension is kept
// and not replaced.
std::string GHInterfaceCode_UnlocksMenu::IconFile(const std::string& icon)
{
    const size_t dot = icon.rfind('.');
    if (dot != std::string::npos)
    {
        std::string extension = icon.substr(dot + 1);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == "dds")
            return icon;
    }
    return icon + ".dds";
}

// Unlike the armory and crafting callbacks, this one looks at the method name first. "uicreated"
// arrives here as a key of "buttonPushed", and the upgrades are sent only then.
void GHInterfaceCode_UnlocksMenu::OnCallback(const char* method, const MXInterfaceValue* values,
                                             uint32_t count)
{
    const std::string name = method ? method : "";
    if (name == "buttonPushed")
    {
        if (IsButtonKey(values, count, "back"))
            m_iBackRequested = 1;
        else if (IsButtonKey(values, count, "uicreated"))
        {
            InitBaseClassWithScreenSize();
            m_bMovieCreated = true;
            SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_A);
            AddUpgrades();
        }
    }
    else if (name == "NoLongerNew")
    {
        const char* upgrade = GHHubFirstString(values, count);
        // A missing or non-string name is treated as empty. The cleared mark below is set in that
        // case too.
        const std::string upgradeName = upgrade ? upgrade : "";
        MXLogInfo("Default", "this unlockable is no longer new: %s", upgradeName.c_str());
        if (GHPlayerData* data = GetSessionPlayerData(); data && data->m_pUnlockables)
            data->m_pUnlockables->RemoveUpgradeNewFlag(upgradeName);
        m_bNewMarksCleared = true;
    }
}

void GHInterfaceCode_UnlocksMenu::AddUpgrades()
{
    GHPlayerData* data = GetSessionPlayerData();
    std::vector<tGHMetaUpgradeProgress> progress;
    if (data && data->m_pUnlockables)
        data->m_pUnlockables->GetMetaUpgradeProgress(progress);
    // Entries without an upgrade sort as ID 0 and are skipped later. The check is needed here
    // because the sort sees them before the loop filters them out. Equal IDs keep the order in
    // which they were delivered.
    auto key = [](const tGHMetaUpgradeProgress& entry)
    { return entry.m_pMetaUpgrade ? entry.m_pMetaUpgrade->m_uiUpgradeID : 0; };
    std::stable_sort(progress.begin(), progress.end(),
                     [&key](const tGHMetaUpgradeProgress& a, const tGHMetaUpgradeProgress& b)
                     { return key(a) < key(b); });
    for (const tGHMetaUpgradeProgress& entry : progress)
    {
        const GHProjectData_MetaUpgrade* upgrade = entry.m_pMetaUpgrade;
        // The two variants split the upgrades between them. The story variant shows those with
        // story text, the other one those without: empty text with the flag true is skipped, and
        // so is filled text with the flag false.
        if (!upgrade || upgrade->m_strStoryContents.empty() == m_bStoryVariant)
            continue;
        const std::string icon = IconFile(upgrade->m_strIcon);
        const MXInterfaceValue values[11] = {
            StringValue(upgrade->m_strName.c_str()),
            StringValue(upgrade->m_strName.c_str()),
            StringValue(upgrade->m_strDescription.c_str()),
            StringValue(icon.c_str()),
            BoolValue(entry.m_bUnlocked),
            StringValue(upgrade->m_strHowToUnlock.c_str()),
            BoolValue(entry.m_bIsNew),
            StringValue(upgrade->m_strStoryContents.c_str()),
            StringValue(upgrade->m_strBonusLine.c_str()),
            UnsignedValue(static_cast<uint32_t>(upgrade->m_eStoryBackgroundType)),
            NumberValue(entry.m_fProgress)};
        InvokeOnRoot("addUpgrade", values, 11);
    }
    // Sent even when no upgrade passed the filter, so the movie learns that the list is complete
    // in either case.
    InvokeOnRoot("addingUpgradesFinished", nullptr, 0);
    const MXInterfaceValue story = BoolValue(m_bStoryVariant);
    InvokeOnRoot("setMenuVariant_StoryUnlocks", &story, 1);
}

// ---- Newspaper ----

void GHInterfaceCode_Newspaper::Init(MXInterface* movie)
{
    GHInterfaceCode_MovieScreen::Init(movie);
    m_iLastDeviceKind = 0;
    m_bFinished = false;
    FillPage();
}

bool GHInterfaceCode_Newspaper::HandleInput(MXInputState*)
{
    SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_A);
    return true;
}

void GHInterfaceCode_Newspaper::OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count)
{
    // Only the "Newspaper" method with the key "finished" ends the screen. The method is checked
    // for null first, as building a std::string from null is undefined.
    if (!method || std::string(method) != "Newspaper" || !IsButtonKey(values, count, "finished"))
        return;
    if (m_pInterface)
        if (MXInterfaceUIElement* root = m_pInterface->GetRootElement())
            root->SetVisible(false);
    // Set even when there is no movie or root element to hide, so the end is still reported.
    m_bFinished = true;
}

// Announces new heroes, picked-up upgrades and gained boons, and resets each group's marks after
// reading them. A second call therefore repeats none of the heroes or boons unless new ones have
// been marked since.
void GHInterfaceCode_Newspaper::FillPage()
{
    GHPlayerData* data = GetSessionPlayerData();
    GHPlayerUnlockableData* unlocks = data ? data->m_pUnlockables : nullptr;
    if (unlocks)
    {
        for (size_t index = 0; index < unlocks->m_apHeroClasses.size(); ++index)
        {
            const GHProjectData_HeroClass* heroClass = unlocks->m_apHeroClasses[index];
            // The flags run parallel to the class list but may be shorter. A class without a flag
            // counts as not new.
            if (!heroClass || index >= unlocks->m_abUnlockedHeroIsNew.size() ||
                !unlocks->m_abUnlockedHeroIsNew[index])
                continue;
            const MXInterfaceValue values[3] = {StringValue("character"),
                                                StringValue(heroClass->m_strName.c_str()), StringValue("")};
            InvokeOnRoot("DescribeUnlock", values, 3);
        }
        // Cleared only after the loop above has read them, and for the whole flag list, including
        // entries whose class pointer is null.
        for (size_t index = 0; index < unlocks->m_abUnlockedHeroIsNew.size(); ++index)
            unlocks->m_abUnlockedHeroIsNew[index] = false;

        std::vector<tGHMetaUpgradeProgress> progress;
        unlocks->GetMetaUpgradeProgress(progress);
        for (const tGHMetaUpgradeProgress& entry : progress)
        {
            const GHProjectData_MetaUpgrade* upgrade = entry.m_pMetaUpgrade;
            // Only upgrades that are both unlocked and picked up are announced. Those with story
            // text are left out.
            if (!upgrade || !entry.m_bUnlocked || !entry.m_bPickedUp || !upgrade->m_strStoryContents.empty())
                continue;
            const MXInterfaceValue values[3] = {StringValue("upgrade"),
                                                StringValue(upgrade->m_strName.c_str()),
                                                StringValue(upgrade->m_strIcon.c_str())};
            InvokeOnRoot("DescribeUnlock", values, 3);
        }

        if (unlocks->m_uiNewlyGainedBoons != 0)
        {
            // Sixteen characters are enough for any 32-bit integer: the longest, -2147483648,
            // takes 11 plus the terminator. A gain of 2 with 5 boons in total is sent as the texts
            // "2" and "5".
            char gained[16], total[16];
            std::snprintf(gained, sizeof(gained), "%d", static_cast<int>(unlocks->m_uiNewlyGainedBoons));
            std::snprintf(total, sizeof(total), "%d", static_cast<int>(data->m_uiNumBoons));
            const MXInterfaceValue values[3] = {StringValue("perk_reroll"), StringValue(gained),
                                                StringValue(total)};
            InvokeOnRoot("DescribeUnlock", values, 3);
            unlocks->m_uiNewlyGainedBoons = 0;
        }
        // These marks are reset only once the upgrade progress has been fetched and announced
        // above.
        for (size_t index = 0; index < unlocks->m_abUnlockedUpgradeIsPickedUp.size(); ++index)
            unlocks->m_abUnlockedUpgradeIsPickedUp[index] = false;
    }
    // Sent without player data as well, so the movie is told that the page is complete even if it
    // is empty.
    InvokeOnRoot("DescribingUnlocksFinished", nullptr, 0);
}
