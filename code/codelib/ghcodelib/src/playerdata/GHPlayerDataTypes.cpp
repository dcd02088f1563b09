/*
 * Describes the player's data types to the reflection system and holds the constructors and
 * destructors that set up and free them. Each type lists its members once in a declaration body;
 * GHDeclarePlayerDataTypes asks for the outer types, and the bodies request nested ones such as
 * the run data. Fixed arrays are declared element by element under names built from constants or
 * enumeration texts, so those texts are part of the data format. The destructors free what a type
 * owns, while members marked with MXAttribute_XRef refer to project data that lives elsewhere.
 */
#include "playerdata/GHPlayerDataTypes.h"

#include "Foundation/MXStringFormat.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "projectdata/GHProjectData_GlobalConfig.h"

#include <algorithm>
#include <iterator>

namespace
{
// The position in the list stands for the enumeration value, so a new name goes where its constant
// stands. These texts also end up in the member names of the mission statistics, for example
// "m_pulNumEnemiesKilled[ ork ]".
constexpr const char* kGHKillCategoryNames[] = {"none",
                                                "goblin",
                                                "ork",
                                                "balloon",
                                                "boss",
                                                "angel",
                                                "turret",
                                                "shield_emitter",
                                                "robocopter",
                                                "sharkopede",
                                                "sharkopede_small",
                                                "shroud",
                                                "drill_worm",
                                                "flying_mine",
                                                "goblin_melee",
                                                "goblin_shooter",
                                                "goblin_gasmask",
                                                "goblin_heavy",
                                                "goblin_suicider",
                                                "goblin_swarming",
                                                "goblin_walker",
                                                "ork_charger",
                                                "ork_plasma",
                                                "ork_grenade",
                                                "ork_mine",
                                                "ork_thrower",
                                                "ork_split",
                                                "ork_heavy_plasma_dlc_fire_regeneration",
                                                "boss_mech",
                                                "boss_orcopter",
                                                "boss_dark_matter",
                                                "boss_shark",
                                                "boss_tank",
                                                "boss_airship",
                                                "boss_final",
                                                "boss_final_pope",
                                                "generic_enemy_01",
                                                "generic_enemy_02",
                                                "generic_enemy_03",
                                                "generic_enemy_04",
                                                "generic_enemy_05",
                                                "generic_enemy_06",
                                                "battle_gate",
                                                "battle_gate_1",
                                                "battle_gate_2",
                                                "battle_gate_3",
                                                "battle_gate_4"};
// This catches a missing or surplus name at compile time, but not two names in the wrong order.
static_assert(std::size(kGHKillCategoryNames) == KILLCATEGORY_COUNT);

// The order follows eQVNOverdriveMode, with the same rule as for the kill categories: one text per
// value, in the order of the values.
constexpr const char* kGHOverdriveModeNames[] = {"OD_none",      "OD_aura",  "OD_time_tunnel", "OD_invuln",
                                                 "OD_lightning", "OD_basic", "OD_harpoon",     "OD_heroshot"};
static_assert(std::size(kGHOverdriveModeNames) == OD_COUNT);

constexpr const char* kGHGamepadModeNames[] = {"mode1", "mode2", "mode3", "free"};
static_assert(std::size(kGHGamepadModeNames) == GAMEPADMODE_COUNT);

// The texts carry the full scope in front of the constant. Values are looked up by exactly these
// texts, so the prefix belongs to the name and is no decoration.
constexpr const char* kGHObjectiveTypeNames[] = {
    "GHWorldCode_MissionProgressTracker::QUESTOBJECTIVE_LOCATION",
    "GHWorldCode_MissionProgressTracker::QUESTOBJECTIVE_QUEST_ITEMS",
    "GHWorldCode_MissionProgressTracker::QUESTOBJECTIVE_MOB_KILLS",
    "GHWorldCode_MissionProgressTracker::QUESTOBJECTIVE_RUSH",
    "GHWorldCode_MissionProgressTracker::QUESTOBJECTIVE_SURVIVE_TIME",
    "GHWorldCode_MissionProgressTracker::QUESTOBJECTIVE_TIMELIMIT"};
static_assert(std::size(kGHObjectiveTypeNames) == QUESTOBJECTIVE_COUNT);

// Owned pointer elements declared one by one, named after the constant of their index.
template <typename T, typename E>
void DeclareOwnedPlayerDataElement(MXReflectedTypeDeclaration<T>& declaration, uint32_t arrayOffset,
                                   std::size_t index, const char* memberName, const char* indexName,
                                   MXReflectedDataType* type)
{
    // The element is addressed from the start of the array: with 8-byte pointers, index 3 lies 24
    // bytes after arrayOffset. The name becomes, for instance, "m_ppEquippedArmorAndAmmo[
    // ITEMTYPE_AMMO ]", so a reordering of the enumeration moves the offset but leaves the name
    // alone.
    const std::string name = MXStringFormat("%s[ %s ]", memberName, indexName);
    declaration.GetBuilder().AddMemberPointer(
        type, name.c_str(), arrayOffset + static_cast<uint32_t>(index * sizeof(E*)), sizeof(E*));
}

// Supplies the index part of the declared names for equipment slots and inventory lists. The texts
// repeat the constants letter by letter; changing one changes the name under which that element is
// declared.
const char* GHItemTypeConstant(eGHItemType type)
{
    switch (type)
    {
    case ITEMTYPE_WEAPON_FRAME:
        return "ITEMTYPE_WEAPON_FRAME";
    case ITEMTYPE_WEAPON_ENGINE:
        return "ITEMTYPE_WEAPON_ENGINE";
    case ITEMTYPE_WEAPON_BARREL:
        return "ITEMTYPE_WEAPON_BARREL";
    case ITEMTYPE_ARMOR_1_HELMET:
        return "ITEMTYPE_ARMOR_1_HELMET";
    case ITEMTYPE_ARMOR_2_GAUNTLETS:
        return "ITEMTYPE_ARMOR_2_GAUNTLETS";
    case ITEMTYPE_ARMOR_3_CHESTPLATE:
        return "ITEMTYPE_ARMOR_3_CHESTPLATE";
    case ITEMTYPE_ARMOR_4_GREAVES:
        return "ITEMTYPE_ARMOR_4_GREAVES";
    case ITEMTYPE_AMMO:
        return "ITEMTYPE_AMMO";
    case ITEMTYPE_BACKER_FLAG:
        return "ITEMTYPE_BACKER_FLAG";
    // A type without a case yields an empty text, and two of them in one array would be declared
    // under the same name. Whoever extends kSavedEquipmentSlots or kSavedItemLists has to add a
    // case here.
    default:
        return "";
    }
}
} // namespace

void MXEnumDeclaration<eKillCategory>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHKillCategoryNames);
}
void MXEnumDeclaration<eQVNOverdriveMode>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHOverdriveModeNames);
}
void MXEnumDeclaration<eGHPreDefinedGamepadModes>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHGamepadModeNames);
}
void MXEnumDeclaration<eAutoSaveMissionStatus>::Declare(MXEnumConverterBase& table)
{
    // These two names are given together with their constants, so unlike the lists above they do
    // not depend on the order of the enumeration.
    table.AddString(AUTOSAVEMISSIONSTATUS_STARTED, "Started");
    table.AddString(AUTOSAVEMISSIONSTATUS_COMPLETED, "Completed");
}
void MXEnumDeclaration<eGHMissionObjectiveType>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHObjectiveTypeNames);
}

GH_IMPLEMENT_REFLECTED_TYPE(tRuntimeMissionStat, declaration)
{
    MX_MEMBER(declaration, m_ulXPCollected);
    MX_MEMBER(declaration, m_ulGoldCollected);
    MX_MEMBER(declaration, m_ulNumGoldInstancesCollected);
    MX_MEMBER(declaration, m_ulNumKeysCollected);
    MX_MEMBER(declaration, m_ulNumBigKeysCollected);
    MX_MEMBER(declaration, m_ulNumGoldInstancesSpent);
    MX_MEMBER(declaration, m_ulGoldSpent);
    MX_MEMBER(declaration, m_fDamageDealt);
    MX_MEMBER(declaration, m_fDamageReceived);
    // The counters are named after the enumerations' texts: renaming a value changes the save format.
    MXReflectedDataTypeBuilder& builder = declaration.GetBuilder();
    // Declares one 32-bit counter as a member of its own. The pattern must hold exactly one %s,
    // which takes the text of the enumeration value.
    const auto add = [&builder](uint32_t offset, const char* pattern, const char* valueName)
    {
        const std::string name = MXStringFormat(pattern, valueName);
        builder.AddMember(REFLECTED_UINT32, 0, nullptr, name.c_str(), offset, sizeof(uint32_t), nullptr);
    };
    // Gives the byte offset of one array element inside the record: element 2 lies 8 bytes after
    // the first. The array length is part of the parameter type, so this accepts only arrays of
    // 10, and the kill counters need their own version below.
    const auto offsetOf = [](uint32_t(tRuntimeMissionStat::*member)[10], uint32_t index) {
        return static_cast<uint32_t>(MXGetMemberOffset<tRuntimeMissionStat>(member) +
                                     index * sizeof(uint32_t));
    };
    const auto killOffsetOf = [](uint32_t(tRuntimeMissionStat::*member)[KILLCATEGORY_COUNT], uint32_t index) {
        return static_cast<uint32_t>(MXGetMemberOffset<tRuntimeMissionStat>(member) +
                                     index * sizeof(uint32_t));
    };
    const MXEnumConverterBase& pickups = MXEnumConverter<eGHPickupTypeHUD>::Get();
    // The bound repeats the array length from offsetOf. If the arrays change size, offsetOf stops
    // compiling, but this number has to be changed by hand.
    for (uint32_t i = 0; i < 10; ++i)
    {
        add(offsetOf(&tRuntimeMissionStat::m_pulPickupsSpawned, i), "m_pulPickupsSpawned[ %s ]",
            pickups.GetString(i));
        add(offsetOf(&tRuntimeMissionStat::m_pulPickupsCollected, i), "m_pulPickupsCollected[ %s ]",
            pickups.GetString(i));
    }
    const MXEnumConverterBase& kills = MXEnumConverter<eKillCategory>::Get();
    // Spawned and killed counters share index and text, so both arrays describe the same category
    // at the same position.
    for (uint32_t i = 0; i < KILLCATEGORY_COUNT; ++i)
    {
        add(killOffsetOf(&tRuntimeMissionStat::m_pulNumEnemiesSpawned, i), "m_pulNumEnemiesSpawned[ %s ]",
            kills.GetString(i));
        add(killOffsetOf(&tRuntimeMissionStat::m_pulNumEnemiesKilled, i), "m_pulNumEnemiesKilled[ %s ]",
            kills.GetString(i));
    }
}

GH_IMPLEMENT_REFLECTED_TYPE(GHPerkRunData, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_strPerkName);
    MX_MEMBER(declaration, m_TriggerCount);
}

// Frees the temporary weapon and the perk counters itself and leaves the equipment instances to
// DestroyInstances. The class and the meta upgrades are not deleted: the run only refers to them,
// and other runs may hold the same ones.
GHPlayerRunData::~GHPlayerRunData()
{
    DestroyInstances();
    delete m_pTemporaryWeapon;
    for (GHPerkRunData* perk : m_aPerkRunData)
        delete perk;
}

void GHPlayerRunData::PostLoad()
{
    // Every reference that no longer resolves goes: later code counts and applies each entry.
    m_apMetaUpgrades.erase(std::remove(m_apMetaUpgrades.begin(), m_apMetaUpgrades.end(), nullptr),
                           m_apMetaUpgrades.end());
    // The flag is cleared whatever the loaded weapon says. ComputeShotInfo copies it into the shot
    // and uses it to ask for the proc effects, so a secondary weapon with the flag set would be
    // treated as the primary one.
    if (m_pSecondaryWeapon)
        m_pSecondaryWeapon->m_bIsPrimaryWeapon = false;
}

GH_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(GHPlayerRunData, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // The class is declared as a cross reference, in line with the destructor, which leaves it
    // alone. The weapons below carry no such attribute because they are part of the run.
    declaration.Pointer(&GHPlayerRunData::m_pClass, "m_pClass", GHTypeByName("GHProjectData_HeroClass"))
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pWeapon);
    MX_MEMBER(declaration, m_pSecondaryWeapon);
    const auto slots =
        static_cast<uint32_t>(MXGetMemberOffset<GHPlayerRunData>(&GHPlayerRunData::m_ppEquippedArmorAndAmmo));
    // Only the slots listed in kSavedEquipmentSlots are declared; an item in any other slot of the
    // array is not described to the reflection system. GHCloneRunData copies through this same
    // type description, so the list matters to the auto-save as well.
    for (eGHItemType slot : kSavedEquipmentSlots)
        DeclareOwnedPlayerDataElement<GHPlayerRunData, GHProjectData_EquipmentInstance>(
            declaration, slots, slot, "m_ppEquippedArmorAndAmmo", GHItemTypeConstant(slot),
            GHProjectData_EquipmentInstance::GetReflectedDataType());
    MX_MEMBER(declaration, m_pTemporaryWeapon);
    MX_MEMBER(declaration, m_ulPlayerIndex);
    MX_MEMBER(declaration, m_iGold);
    MX_MEMBER(declaration, m_iGoldSpent);
    MX_MEMBER(declaration, m_fHealth);
    MX_MEMBER(declaration, m_fSecondWeaponAmmo);
    MX_MEMBER(declaration, m_fSecondWeaponHealth);
    MX_MEMBER(declaration, m_fSecondWeaponHealthMax);
    // An entry can come back as null when its upgrade no longer resolves. PostLoad removes those,
    // so the length of the array after loading may be smaller than what was saved.
    declaration
        .PointerArray(&GHPlayerRunData::m_apMetaUpgrades, "m_apMetaUpgrades",
                      GHTypeByName("GHProjectData_MetaUpgrade"))
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_fProcReadiness_RechargePercentage);
    MX_MEMBER(declaration, m_aPerkRunData);
}

// Both sets of item lists own their items, the saved and the unsaved ones, so an item may stand in
// only one list; in two it would be deleted twice. The same holds for moving an item: it has to
// leave the old list.
GHPlayerInventoryData::~GHPlayerInventoryData()
{
    for (auto* lists : {&m_apInventoryItems, &m_apInventoryItemsUnsaved})
        for (MXArray<GHProjectData_EquipmentInstance*>& list : *lists)
            for (GHProjectData_EquipmentInstance* item : list)
                delete item;
    for (GHProjectData_EquipmentWeaponInstance* weapon : m_apInventoryWeapons)
        delete weapon;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHPlayerInventoryData, declaration)
{
    // Only m_apInventoryItems is declared. The lists in m_apInventoryItemsUnsaved have the same
    // layout but are left out on purpose of their name, and items there are not described for
    // saving.
    const auto lists = static_cast<uint32_t>(
        MXGetMemberOffset<GHPlayerInventoryData>(&GHPlayerInventoryData::m_apInventoryItems));
    for (eGHItemType list : kSavedItemLists)
    {
        const std::string name = MXStringFormat("m_apInventoryItems[ %s ]", GHItemTypeConstant(list));
        // Each list is a whole array object, so the step from one list to the next is the size of
        // that object, not of a pointer. An index of 2 lands two array objects after the first.
        declaration.GetBuilder().AddMemberArrayPointer(
            GHProjectData_EquipmentInstance::GetReflectedDataType(), name.c_str(),
            lists + static_cast<uint32_t>(list * sizeof(MXArray<GHProjectData_EquipmentInstance*>)),
            sizeof(MXArray<GHProjectData_EquipmentInstance*>));
    }
    MX_MEMBER(declaration, m_apInventoryWeapons);
    // The names are in the order of the quality values, because the loop below uses one index for
    // both the name and the offset. The assertion checks the number of names only.
    static constexpr const char* kQualities[] = {"ITEMQUALITY_COMMON", "ITEMQUALITY_UNCOMMON",
                                                 "ITEMQUALITY_RARE", "ITEMQUALITY_EXCEPTIONAL",
                                                 "ITEMQUALITY_LEGENDARY"};
    static_assert(std::size(kQualities) == ITEMQUALITY_COUNT);
    const auto materials = static_cast<uint32_t>(
        MXGetMemberOffset<GHPlayerInventoryData>(&GHPlayerInventoryData::m_ulInventoryMaterial));
    // Each quality gets its own 32-bit member. The third one, index 2, is named
    // "m_ulInventoryMaterial[ ITEMQUALITY_RARE ]" and lies 8 bytes after the first.
    for (uint32_t i = 0; i < ITEMQUALITY_COUNT; ++i)
    {
        const std::string name = MXStringFormat("m_ulInventoryMaterial[ %s ]", kQualities[i]);
        declaration.GetBuilder().AddMember(REFLECTED_UINT32, 0, nullptr, name.c_str(),
                                           materials + i * static_cast<uint32_t>(sizeof(uint32_t)),
                                           sizeof(uint32_t), nullptr);
    }
}

// The kill counters get their full length at once, so a category can be used as an index from the
// start. They are filled with 0 explicitly, which does not depend on what resize leaves in new
// elements.
GHPlayerUnlockableData::GHPlayerUnlockableData()
{
    m_auiKillCountPerCategory.resize(KILLCATEGORY_COUNT);
    std::fill(m_auiKillCountPerCategory.begin(), m_auiKillCountPerCategory.end(), 0u);
    m_aMissionStats.resize(kInitialMissionStats);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHPlayerUnlockableData, declaration)
{
    MX_MEMBER(declaration, m_ulNumRunsSuccess);
    MX_MEMBER(declaration, m_ulNumRunsFailed);
    // Project data types are looked up by name. Both results are kept because the upgrade type is
    // needed again further down for the picked-up upgrades.
    MXReflectedDataType* heroClass = GHTypeByName("GHProjectData_HeroClass");
    MXReflectedDataType* metaUpgrade = GHTypeByName("GHProjectData_MetaUpgrade");
    declaration.PointerArray(&GHPlayerUnlockableData::m_apHeroClasses, "m_apHeroClasses", heroClass)
        .With<MXAttribute_XRef>();
    declaration
        .PointerArray(&GHPlayerUnlockableData::m_apUnlockedMetaUpgrades, "m_apUnlockedMetaUpgrades",
                      metaUpgrade)
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_abUnlockedUpgradeIsNew).With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_abUnlockedHeroIsNew).With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_auiKillCountPerCategory).With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_uiKeysPickedup_Normal);
    MX_MEMBER(declaration, m_uiKeysPickedup_Big);
    MX_MEMBER(declaration, m_uiHealthPickedup);
    MX_MEMBER(declaration, m_uiGoldPickedup);
    declaration
        .PointerArray(&GHPlayerUnlockableData::m_apPickedupMetaUpgrades, "m_apPickedupMetaUpgrades",
                      metaUpgrade)
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_RunningTotal);
    MX_MEMBER(declaration, m_aMissionStats);
}

// Same rule as for the unlockables: one counter per kill category, all at 0, so that a new record
// can count any category without growing the array first.
GHPlayerCharacterPerks::GHPlayerCharacterPerks()
{
    m_auiKillCountPerCategory.resize(KILLCATEGORY_COUNT);
    std::fill(m_auiKillCountPerCategory.begin(), m_auiKillCountPerCategory.end(), 0u);
}

// The perks belong to this record and are destroyed through their type name. The picked-up
// upgrades are only referred to and stay untouched.
GHPlayerCharacterPerks::~GHPlayerCharacterPerks()
{
    for (GHProjectData_Perk*& perk : m_apPerks)
        GHDestroyOwned(perk, "GHProjectData_Perk");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHPlayerCharacterPerks, declaration)
{
    MX_MEMBER(declaration, m_strCharacterName);
    // There is no cross-reference attribute here, unlike the picked-up upgrades below: the perk
    // objects are this record's own, and the destructor frees them. Adding or removing the
    // attribute would have to go together with a change there.
    declaration.PointerArray(&GHPlayerCharacterPerks::m_apPerks, "m_apPerks",
                             GHTypeByName("GHProjectData_Perk"));
    MX_MEMBER(declaration, m_ulLevel);
    MX_MEMBER(declaration, m_ulLevelUnclaimed);
    MX_MEMBER(declaration, m_ulCurrentXP);
    MX_MEMBER(declaration, m_auiKillCountPerCategory).With<MXAttribute_HideInPropertyGrid>();
    declaration
        .PointerArray(&GHPlayerCharacterPerks::m_apPickedupUpgrades, "m_apPickedupUpgrades",
                      GHTypeByName("GHProjectData_MetaUpgrade"))
        .With<MXAttribute_XRef>();
}

GH_IMPLEMENT_REFLECTED_TYPE(GHPlayerBossData_BossStat, declaration)
{
    MX_MEMBER(declaration, m_strBossName);
    MX_MEMBER(declaration, m_bKilled);
}

// Boss records are owned on two levels: GHPlayerBossData deletes its characters, and each
// character deletes its own statistics here. A statistic must therefore not be shared between
// characters.
GHPlayerBossData_Character::~GHPlayerBossData_Character()
{
    for (GHPlayerBossData_BossStat* boss : m_apBossesData)
        delete boss;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHPlayerBossData_Character, declaration)
{
    MX_MEMBER(declaration, m_strHeroClassName);
    MX_MEMBER(declaration, m_apBossesData);
}

GHPlayerBossData::~GHPlayerBossData()
{
    for (GHPlayerBossData_Character* character : m_apCharactersBossData)
        delete character;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHPlayerBossData, declaration)
{
    MX_MEMBER(declaration, m_apCharactersBossData);
}

// Builds a usable profile without any loaded data. The difficulty range is taken from the
// configuration when there is one; otherwise the members keep the values they were initialised
// with, and the runs get no random class.
GHPlayerData::GHPlayerData()
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    if (config && config->m_pDifficulty)
    {
        m_iDifficultyMin = config->m_pDifficulty->m_iStartingDifficultyFloor;
        m_iDifficultyMax = config->m_pDifficulty->m_iStartingDifficultyCeiling;
    }
    // Nothing has been played yet, so the starting ceiling is also the highest one.
    // RestoreFromAutoSave can raise it later.
    m_iHighestDifficultyMax = m_iDifficultyMax;
    m_pInventoryData = new GHPlayerInventoryData;
    m_pUnlockables = new GHPlayerUnlockableData;
    // The order matters from here on, because PickRandomClass receives this object while it is
    // still being built. Inventory, unlockables and start perks are in place by then, but the runs
    // of the later slots and the boss data are not.
    AddConfiguredStartPerks();
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        m_ppRunData[slot] = new GHPlayerRunData;
        if (config)
            m_ppRunData[slot]->PickRandomClass(*this);
    }
    m_pBossData = new GHPlayerBossData;
}

// Frees the finished gate missions, the runs, the perk records, the saved run and the three single
// data objects. The saved run is a clone of its own, so deleting it beside the run of slot 0 frees
// nothing twice. The saved dropped upgrades are references and are left alone.
GHPlayerData::~GHPlayerData()
{
    for (MXProjectData_Core_Raw_ActorWorldRef* world : m_apFinishedGateMissions)
        delete world;
    for (GHPlayerRunData* run : m_ppRunData)
        delete run;
    delete m_pInventoryData;
    delete m_pUnlockables;
    for (GHPlayerCharacterPerks* perks : m_apCharacterPerks)
        delete perks;
    delete m_pBossData;
    delete m_pSavedRundata;
}

// Lists what belongs to the profile's described state. The highest difficulty ceiling and the live
// drop counts are not declared: RepairAfterLoad sets the first from the loaded ceiling, and the
// second reach the data only through the list the auto-save writes.
GH_IMPLEMENT_REFLECTED_TYPE(GHPlayerData, declaration)
{
    MX_MEMBER(declaration, m_iDifficultyMin);
    MX_MEMBER(declaration, m_iDifficultyMax);
    MX_MEMBER(declaration, m_bHasDoneTutorial);
    MX_MEMBER(declaration, m_bSkippedTutorial);
    MX_MEMBER(declaration, m_uiTotalXP);
    MX_MEMBER(declaration, m_uiUnclaimedXP);
    MX_MEMBER(declaration, m_uiPlayerLevel);
    MX_MEMBER(declaration, m_uiXPCheckpoint);
    MX_MEMBER(declaration, m_fPlayerVersion);
    MX_MEMBER(declaration, m_eOverdriveMode);
    MX_MEMBER(declaration, m_bCraftingTutorialShown);
    MX_MEMBER(declaration, m_apFinishedGateMissions);
    const auto runs = static_cast<uint32_t>(MXGetMemberOffset<GHPlayerData>(&GHPlayerData::m_ppRunData));
    // Each slot is declared as a pointer member of its own, with its index in the name. A slot may
    // be null after loading; RepairAfterLoad then puts an empty run into it.
    for (std::size_t i = 0; i < kPlayerSlots; ++i)
        declaration.GetBuilder().AddMemberPointer(
            GHPlayerRunData::GetReflectedDataType(), GHElementName("m_ppRunData", i).c_str(),
            runs + static_cast<uint32_t>(i * sizeof(GHPlayerRunData*)), sizeof(GHPlayerRunData*));
    MX_MEMBER(declaration, m_pInventoryData);
    MX_MEMBER(declaration, m_pUnlockables);
    MX_MEMBER(declaration, m_apCharacterPerks);
    MX_MEMBER(declaration, m_pBossData);
    MX_MEMBER(declaration, m_ulLeaderPlayerIndex);
    MX_MEMBER(declaration, m_bInMultiplayerSession);
    MX_MEMBER(declaration, m_ulSessionPlayerIndex);
    MX_MEMBER(declaration, m_uiNumBoons);
    // This flag and m_pSavedRundata belong together. If the flag is loaded without a run,
    // RepairAfterLoad takes it back, since restoring without a run is fatal.
    MX_MEMBER(declaration, m_bHasProgressSaved);
    MX_MEMBER(declaration, m_iSavedDifficultyMin);
    MX_MEMBER(declaration, m_iSavedDifficultyMax);
    MX_MEMBER(declaration, m_uiSavedRandomSeed);
    MX_MEMBER(declaration, m_eAutoSaveMissionStatus);
    MX_MEMBER(declaration, m_uiSavedGold);
    MX_MEMBER(declaration, m_strSavedHeroClass);
    MX_MEMBER(declaration, m_pSavedRundata);
    // One entry stands for one drop, so the same upgrade may appear several times and duplicates
    // must not be removed. The entries refer to project data and are not owned.
    declaration
        .PointerArray(&GHPlayerData::m_apSavedDroppedUpgrades, "m_apSavedDroppedUpgrades",
                      GHTypeByName("GHProjectData_MetaUpgrade"))
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_apSavedTreasuryKeys).With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_uiTutorialIndex);
}

// The two current translators are handed to ReleaseInputTranslators while they still exist. The
// loop after it destroys them, so the two steps cannot change places.
GHPlayerConfigSettings::~GHPlayerConfigSettings()
{
    ReleaseInputTranslators(m_pInputConfigKeyboardCurrent_V2, m_pInputConfigCurrent_V2);
    // Goes over the addresses of the members, so GHDestroyOwned works on the pointers themselves
    // and not on copies. A translator member added to the class needs an entry here as well as in
    // the declaration below.
    for (MXProjectData_Core_Raw_InputTranslator** config :
         {&m_pInputConfigCurrent_V2, &m_pInputConfigKeyboardCurrent_V2, &m_pInputConfigKeyboard_V2,
          &m_pInputConfigFreeGamepad_V2, &m_pInputConfigGamepad_1_V2, &m_pInputConfigGamepad_2_V2,
          &m_pInputConfigGamepad_3_V2})
        GHDestroyOwned(*config, "MXProjectData_Core_Raw_InputTranslator");
}

GH_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(GHPlayerConfigSettings, declaration)
{
    MX_MEMBER(declaration, m_ulVolume_Modifier_Global);
    MX_MEMBER(declaration, m_ulVolume_Modifier_Music);
    MX_MEMBER(declaration, m_ulVolume_Modifier_FX);
    MX_MEMBER(declaration, m_ulResolution_Width);
    MX_MEMBER(declaration, m_ulResolution_Height);
    MX_MEMBER(declaration, m_ulResolution_RefreshRate);
    MX_MEMBER(declaration, m_ulResolution_RefreshRate_Denominator);
    MX_MEMBER(declaration, m_ulWindowStyle);
    MX_MEMBER(declaration, m_ulShadowQuality);
    MX_MEMBER(declaration, m_ulAAQuality);
    MX_MEMBER(declaration, m_ulSSAOQuality);
    MX_MEMBER(declaration, m_ulDOFQuality);
    MX_MEMBER(declaration, m_ulALQuality);
    MX_MEMBER(declaration, m_ulDLQuality);
    MX_MEMBER(declaration, m_ulTextureQuality);
    MX_MEMBER(declaration, m_ulMaxAnisotropy);
    MX_MEMBER(declaration, m_eGamepadMode);
    // One lookup serves all seven translator members. They are declared without a cross-reference
    // attribute, matching the destructor, which destroys each of them as owned.
    MXReflectedDataType* translator = GHTypeByName("MXProjectData_Core_Raw_InputTranslator");
    declaration.Pointer(&GHPlayerConfigSettings::m_pInputConfigCurrent_V2, "m_pInputConfigCurrent_V2",
                        translator);
    declaration.Pointer(&GHPlayerConfigSettings::m_pInputConfigKeyboardCurrent_V2,
                        "m_pInputConfigKeyboardCurrent_V2", translator);
    declaration.Pointer(&GHPlayerConfigSettings::m_pInputConfigKeyboard_V2, "m_pInputConfigKeyboard_V2",
                        translator);
    declaration.Pointer(&GHPlayerConfigSettings::m_pInputConfigFreeGamepad_V2, "m_pInputConfigFreeGamepad_V2",
                        translator);
    declaration.Pointer(&GHPlayerConfigSettings::m_pInputConfigGamepad_1_V2, "m_pInputConfigGamepad_1_V2",
                        translator);
    declaration.Pointer(&GHPlayerConfigSettings::m_pInputConfigGamepad_2_V2, "m_pInputConfigGamepad_2_V2",
                        translator);
    declaration.Pointer(&GHPlayerConfigSettings::m_pInputConfigGamepad_3_V2, "m_pInputConfigGamepad_3_V2",
                        translator);
    MX_MEMBER(declaration, m_bOnlyDressedChunks);
    MX_MEMBER(declaration, m_bVibration);
}

// Holds the same three volume settings, under the same member names, as the player's
// configuration, but as a separate type with its own values and its own step after loading.
GH_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(GHLocalConfigSettings, declaration)
{
    MX_MEMBER(declaration, m_ulVolume_Modifier_Global);
    MX_MEMBER(declaration, m_ulVolume_Modifier_Music);
    MX_MEMBER(declaration, m_ulVolume_Modifier_FX);
}

GH_IMPLEMENT_REFLECTED_TYPE(tMissionInstance, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // The mission is a reference to a world of the project data, so copying or dropping an
    // instance does not concern the world itself. The dropdown attribute names m_strName as the
    // column, so that member has to exist under this name in the world type.
    declaration
        .Pointer(&tMissionInstance::m_pMission, "m_pMission",
                 GHTypeByName("MXProjectData_Core_Raw_ActorWorld"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_ulDifficulty);
    MX_MEMBER(declaration, m_ulLifeTime);
    MX_MEMBER(declaration, m_ePrimaryMissionType);
    MX_MEMBER(declaration, m_eSecondaryMissionType_1);
    MX_MEMBER(declaration, m_eSecondaryMissionType_2);
}

// The returned types are not used; the calls are made so that the declarations get built. A new
// outer type needs a line here, while a type that is a member of one of these four is requested by
// the declaration that contains it.
void GHDeclarePlayerDataTypes()
{
    GHPlayerData::GetReflectedDataType();
    GHPlayerConfigSettings::GetReflectedDataType();
    GHLocalConfigSettings::GetReflectedDataType();
    tMissionInstance::GetReflectedDataType();
}
