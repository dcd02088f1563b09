// The hub's station screens and the pages about unlocks: the armory (armour and ammunition of one slot),
// the crafting bench (weapon parts, ammunition and weapons by tab, the material stock and the weapon panel),
// the unlock galleries (ordinary and story unlocks in one screen) and the newspaper that announces what is
// new once. Each records the player's choice for its owner state to poll; only the crafting tutorial flag,
// the 'new' marks and the newspaper's marks are changed here. Main thread only.
#pragma once

#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>
#include <string>
#include <vector>

struct GHProjectData_EquipmentInstance;
struct GHPlayerInventoryData;

class GHInterfaceCode_ArmoryMenu final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_ArmoryMenu)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_ArmoryMenu)

    enum eAction : int32_t
    {
        ACTION_BACK = 0,
        ACTION_OPEN = 1,
    };

    GHInterfaceCode_ArmoryMenu() : GHInterfaceCode_MovieScreen({"buttonPushed"}) {}

    // The state hands input straight to the movie.
    bool HandleInput(MXInputState*) override { return false; }
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    void RefreshItems();
    void ShowItemStats();
    // The row name of an armour-stat row (0 "Arc" to 5 "Total"), "[ERROR]" out of range.
    static const char* ArmorStatName(int32_t row);

    int32_t m_iAction = ACTION_OPEN;
    int32_t m_iSelectedItem = 0;
    int32_t m_iSlot = 0;
};

class GHInterfaceCode_CraftingMenu final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_CraftingMenu)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_CraftingMenu)

    enum eAction : int32_t
    {
        ACTION_LEAVE = 0,
        ACTION_TESTWEAPON = 1,
        ACTION_OPEN = 2,
    };
    static constexpr int32_t kWeaponsTab = 10;

    // What one quality's row of the material panel reads.
    struct tMaterialRow
    {
        std::string m_strSummary;
        std::string m_strBase;
        int32_t m_iStateB = 0; // 0 none, -1 more than the stock, 1 covered
        int32_t m_iStateA = 0;
    };

    GHInterfaceCode_CraftingMenu() : GHInterfaceCode_MovieScreen({"buttonPushed"}) {}

    // Switches the movie between mouse and pad; never claims the input.
    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    void RefreshItems();
    void ShowMaterials();
    // The weapon panel: `asIs` shows the current weapon, otherwise the selected part put in.
    void ShowWeaponData(bool asIs);
    // A row from the figures A and B, the stock S and the localised word for the stock.
    static tMaterialRow DescribeMaterial(uint32_t figureA, uint32_t figureB, uint32_t stock,
                                         const std::string& stockText);

    int32_t m_iAction = ACTION_OPEN;
    int32_t m_iSelectedItem = 0;
    int32_t m_iTab = 0;

private:
    // The selected entry of a frames, engines or barrels tab; null elsewhere or out of range.
    const GHProjectData_EquipmentInstance* SelectedPart() const;
    // Counts the current weapon's parts by quality into the inventory's two figures, without and with the
    // selected part in its place.
    void UpdateMaterialFigures();
};

// The tab's or slot's list: the unsaved per-type list when it holds anything, else the saved one.
std::vector<GHProjectData_EquipmentInstance*> GHInventoryListOf(const GHPlayerInventoryData& inventory,
                                                                int32_t itemType);

class GHInterfaceCode_UnlocksMenu final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_UnlocksMenu)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_UnlocksMenu)

    GHInterfaceCode_UnlocksMenu() : GHInterfaceCode_MovieScreen({"buttonPushed", "NoLongerNew"}) {}

    // Attaches the movie for one visit; `storyVariant` lists only the upgrades with story contents.
    void Init(MXInterface* movie, bool storyVariant);
    using GHInterfaceCode_MovieScreen::DeInit;
    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;
    void ReceiveCallback(const char*, const char*) override {}

    void AddUpgrades();
    // The icon file: ".dds" appended unless the text after the last '.' already reads dds.
    static std::string IconFile(const std::string& icon);

    bool IsStoryVariant() const { return m_bStoryVariant; }
    bool IsMovieCreated() const { return m_bMovieCreated; }
    bool NewMarksCleared() const { return m_bNewMarksCleared; }

    int32_t m_iBackRequested = 0;

private:
    bool m_bStoryVariant = false;
    bool m_bMovieCreated = false;
    bool m_bNewMarksCleared = false;
};

class GHInterfaceCode_Newspaper final : public GHInterfaceCode_MovieScreen
{
    MX_DECLARE_TYPE(GHInterfaceCode_Newspaper)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_Newspaper)

    GHInterfaceCode_Newspaper() : GHInterfaceCode_MovieScreen({"Newspaper"}) {}

    // Attaches the movie and fills the page at once: showing the news consumes it.
    void Init(MXInterface* movie);
    using GHInterfaceCode_MovieScreen::DeInit;
    bool HandleInput(MXInputState* input) override;
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;
    void ReceiveCallback(const char*, const char*) override {}

    void FillPage();
    bool IsFinished() const { return m_bFinished; }
    // Told by the owner state; kept for the page, which does not depend on it.
    void SetHasNextState(bool hasNext) { m_bHasNextState = hasNext; }

private:
    bool m_bFinished = false;
    bool m_bHasNextState = false;
};
