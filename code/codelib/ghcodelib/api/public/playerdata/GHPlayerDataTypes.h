// The records of the two save containers: the profile ("savegamev2", root GHPlayerData) and the settings
// ("settingsv5", root GHPlayerConfigSettings), and the mission record the host sends when a mission
// starts. Member names, order, codes and nesting are the save format; members not declared are working
// state that is never saved.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Geometry/MXVector2.h"
#include "Reflection/MXArray.h"
#include "actortrigger/GHActorTriggers.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHPerks.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct GHEquipmentStats;
struct GHWorld_ProjectileShotInfo;
struct tGHMetaUpgradeStack;
class GHPlayerData;
class GHProjectData_HeroClass;
class GHProjectData_MetaUpgrade;
class GHProjectData_Perk;
class GHUnlockCondition;
class GHWorldCode_LevelTemplate;
class MXActorEntry;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_ActorWorld;
class MXProjectData_Core_Raw_ActorWorldRef;
class MXProjectData_Core_Raw_InputTranslator;
struct MXDisplayMode;
enum eGHItemAttributeType : int32_t;

enum eKillCategory : int32_t
{
    KILLCATEGORY_NONE = 0,
    KILLCATEGORY_BATTLE_GATE_4 = 46,
    KILLCATEGORY_COUNT = 47,
};
template <> struct MXEnumDeclaration<eKillCategory>
{
    static constexpr int32_t kCount = KILLCATEGORY_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// The family head a kill category counts towards: goblins 1, orks 2, bosses 4; any other counts alone.
uint32_t GetBaseKillCategory(uint32_t category);

enum eQVNOverdriveMode : int32_t
{
    OD_NONE = 0,
    OD_AURA,
    OD_TIME_TUNNEL,
    OD_INVULN,
    OD_LIGHTNING,
    OD_BASIC,
    OD_HARPOON,
    OD_HEROSHOT,
    OD_COUNT,
};
template <> struct MXEnumDeclaration<eQVNOverdriveMode>
{
    static constexpr int32_t kCount = OD_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eGHPreDefinedGamepadModes : int32_t
{
    GAMEPADMODE_1 = 0,
    GAMEPADMODE_2,
    GAMEPADMODE_3,
    GAMEPADMODE_FREE,
    GAMEPADMODE_COUNT,
};
template <> struct MXEnumDeclaration<eGHPreDefinedGamepadModes>
{
    static constexpr int32_t kCount = GAMEPADMODE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eAutoSaveMissionStatus : int32_t
{
    AUTOSAVEMISSIONSTATUS_STARTED = 0,
    AUTOSAVEMISSIONSTATUS_COMPLETED,
    AUTOSAVEMISSIONSTATUS_COUNT,
};
template <> struct MXEnumDeclaration<eAutoSaveMissionStatus>
{
    static constexpr int32_t kCount = AUTOSAVEMISSIONSTATUS_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// A mission's objective kinds, as the mission progress tracker names them; 6 marks a missing objective.
enum eGHMissionObjectiveType : int32_t
{
    QUESTOBJECTIVE_LOCATION = 0,
    QUESTOBJECTIVE_QUEST_ITEMS,
    QUESTOBJECTIVE_MOB_KILLS,
    QUESTOBJECTIVE_RUSH,
    QUESTOBJECTIVE_SURVIVE_TIME,
    QUESTOBJECTIVE_TIMELIMIT,
    QUESTOBJECTIVE_COUNT,
};
template <> struct MXEnumDeclaration<eGHMissionObjectiveType>
{
    static constexpr int32_t kCount = QUESTOBJECTIVE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// Counters of one mission, or of a whole run.
struct tRuntimeMissionStat
{
    MX_DECLARE_REFLECTED_TYPE(tRuntimeMissionStat)
    float m_ulXPCollected = 0.0f;
    uint32_t m_ulGoldCollected = 0;
    uint32_t m_ulNumGoldInstancesCollected = 0;
    uint32_t m_ulNumKeysCollected = 0;
    uint32_t m_ulNumBigKeysCollected = 0;
    uint32_t m_ulNumGoldInstancesSpent = 0;
    uint32_t m_ulGoldSpent = 0;
    float m_fDamageDealt = 0.0f;
    float m_fDamageReceived = 0.0f;
    uint32_t m_pulPickupsSpawned[10] = {};
    uint32_t m_pulPickupsCollected[10] = {};
    uint32_t m_pulNumEnemiesSpawned[KILLCATEGORY_COUNT] = {};
    uint32_t m_pulNumEnemiesKilled[KILLCATEGORY_COUNT] = {};
};

// A perk's counter within a run.
struct GHPerkRunData
{
    MX_DECLARE_REFLECTED_TYPE(GHPerkRunData)
    std::string m_strPerkName;
    uint32_t m_TriggerCount = 0;
    // The player's money mark and active flag of the perk in this run; never saved.
    tGHPerkPlayerState m_State;
    tGHInstanceSerial m_Serial; // the run's counter cache checks it
};

// One player's run. Travels in pickup bids, so it is a network type.
class GHPlayerRunData
{
public:
    MX_DECLARE_REFLECTED_TYPE(GHPlayerRunData)
    GHPlayerRunData() = default;
    GHPlayerRunData(const GHPlayerRunData&) = delete;
    GHPlayerRunData& operator=(const GHPlayerRunData&) = delete;
    ~GHPlayerRunData();

    // After a load: drops references that no longer resolve and marks the secondary weapon as such.
    void PostLoad();

    // The class for a new run: the configuration's starting class, else the first unlocked class (by
    // sorting key) whose name holds "Daravudu"; without such a class the current one stays.
    void PickRandomClass(const GHPlayerData& playerData);
    // Releases both weapons with their parts and the equipped armour and ammunition.
    void DestroyInstances();
    // The run's starting equipment from its class's templates at the configured starting quality: both
    // weapons' parts, armour, ammunition and flag; primary parts the class lacks come from the random-loot
    // templates (all three, exceptional, with the marker file beside the executable).
    void CreateInstances();
    // Each primary weapon part that is missing, or every part with `force`, made anew from its random-loot
    // template at the quality.
    void FillWeaponParts(bool force, eGHItemQuality quality);
    static constexpr const char* kRandomInitialWeaponMarker = "randominitialweapon.txt";
    // Gold gained or, when negative, spent; the purse never goes below 0.
    void AddGold(int32_t amount);
    // Each distinct meta upgrade held with its stacks, in the order first held.
    void CountMetaUpgrades(std::vector<tGHMetaUpgradeStack>& out) const;
    uint32_t CountStacks(const GHProjectData_MetaUpgrade* upgrade) const;
    // True while the run holds fewer stacks of `upgrade` than it may be picked.
    bool CanAddMetaUpgrade(const GHProjectData_MetaUpgrade* upgrade) const;
    // One more stack; a primary-weapon pattern override of kind 2 or 3 replaces the held one of its kind.
    void AddMetaUpgrade(GHProjectData_MetaUpgrade* upgrade);
    // The class's two free upgrades, each when set.
    void AddClassFreeUpgrades();
    // Pickups flying to this player; not owned, never saved or sent.
    void AddAttractedActor(MXActorEntry* actor) { m_apAttractedActors.push_back(actor); }
    void RemoveAttractedActor(MXActorEntry* actor) { std::erase(m_apAttractedActors, actor); }
    const std::vector<MXActorEntry*>& GetAttractedActors() const { return m_apAttractedActors; }
    // The run's counter of a perk, created on first use.
    GHPerkRunData* GetPerkRunData(const std::string& perkName);
    // The same for the perk's name, remembered per perk object: events fire perks far more often than
    // counters are made, and a name comparison per firing was most of a firing's cost.
    GHPerkRunData* GetPerkRunData(const GHProjectData_Perk& perk);
    // The upgrade's description in the current language, each "%LEVEL" replaced by the stacks held; empty
    // for null.
    std::string GetUpgradeDescription(const GHProjectData_MetaUpgrade* upgrade) const;
    // Whether no part of the upgrade excludes the category of either weapon's frame; null is allowed.
    bool IsUpgradeAllowedForWeapons(GHProjectData_MetaUpgrade* upgrade) const;
    // Appends, in registration order, the meta upgrades the run may still take: allowed for its weapons,
    // below their stack limit and unlocked in the session's profile (none without a profile).
    void GetAvailableMetaUpgrades(std::vector<GHProjectData_MetaUpgrade*>& out) const;
    // The class's attributes of `kind` applied to `value` (a factor each, or an addend each), then the
    // upgrades held, each with its stacks.
    void ApplyMultiplicativeModifiers(float& value, eGHItemAttributeType kind,
                                      const GHProjectData_EquipmentWeaponInstance* weapon) const;
    void ApplyAdditiveModifiers(float& value, eGHItemAttributeType kind,
                                const GHProjectData_EquipmentWeaponInstance* weapon) const;
    // The hero's stat block: the frame's (the living secondary weapon's) run-speed, health and health-bonus
    // attributes with the class and upgrades, armour abilities of the primary frame and the class, then
    // each upgrade's own contribution.
    void ComputeEquipmentStats(GHEquipmentStats& out) const;
    // Effects of the weapon of the shot's role (proc effects only, and only with `proc`), of the class and
    // of the upgrades held.
    void SetupShotEffects(GHWorld_ProjectileShotInfo& info, bool proc, bool weaponEffects) const;
    bool HasProcableShotEffects(bool primary) const;
    // The weapon of a role: the temporary weapon stands in for the primary one.
    const GHProjectData_EquipmentWeaponInstance* GetWeaponOfRole(bool primary) const;

    static constexpr eGHItemType kSavedEquipmentSlots[] = {ITEMTYPE_ARMOR_1_HELMET,
                                                           ITEMTYPE_ARMOR_2_GAUNTLETS,
                                                           ITEMTYPE_ARMOR_3_CHESTPLATE,
                                                           ITEMTYPE_ARMOR_4_GREAVES,
                                                           ITEMTYPE_AMMO,
                                                           ITEMTYPE_BACKER_FLAG};

    GHProjectData_HeroClass* m_pClass = nullptr;                                    // not owned
    GHProjectData_EquipmentWeaponInstance* m_pWeapon = nullptr;                     // owned
    GHProjectData_EquipmentWeaponInstance* m_pSecondaryWeapon = nullptr;            // owned
    GHProjectData_EquipmentInstance* m_ppEquippedArmorAndAmmo[ITEMTYPE_COUNT] = {}; // owned; six slots saved
    GHProjectData_EquipmentWeaponInstance* m_pTemporaryWeapon = nullptr;            // owned
    uint32_t m_ulPlayerIndex = 0;
    uint32_t m_iGold = 0;
    uint32_t m_iGoldSpent = 0;
    float m_fHealth = 0.0f;
    float m_fSecondWeaponAmmo = 0.0f;
    float m_fSecondWeaponHealth = 0.0f;
    float m_fSecondWeaponHealthMax = 0.0f;
    MXArray<GHProjectData_MetaUpgrade*> m_apMetaUpgrades; // not owned; one entry per stack
    float m_fProcReadiness_RechargePercentage = 0.0f;
    MXArray<GHPerkRunData*> m_aPerkRunData; // owned

private:
    // GetPerkRunData's slow path: finds the counter by name and remembers it for the perk object.
    GHPerkRunData* RememberPerkRunData(const GHProjectData_Perk& perk);

    std::vector<MXActorEntry*> m_apAttractedActors;
    // A perk object's counter and its position in m_aPerkRunData; checked against the list on each use.
    struct tPerkCounterSlot
    {
        uint64_t m_ulPerkSerial;
        GHPerkRunData* m_pCounter;
        uint64_t m_ulCounterSerial;
        std::size_t m_uIndex;
    };
    std::vector<tPerkCounterSlot> m_aPerkCounterSlots; // never saved or sent
};

// The items and weapons the player holds.
// An upgrade that needs unlocking, as the unlock screens list it.
struct tGHMetaUpgradeProgress
{
    GHProjectData_MetaUpgrade* m_pMetaUpgrade = nullptr;
    bool m_bUnlocked = false;
    bool m_bIsNew = false;
    bool m_bPickedUp = false;
    float m_fProgress = 1.0f;
};

struct GHPlayerInventoryData
{
    MX_DECLARE_REFLECTED_TYPE(GHPlayerInventoryData)
    GHPlayerInventoryData() = default;
    GHPlayerInventoryData(const GHPlayerInventoryData&) = delete;
    GHPlayerInventoryData& operator=(const GHPlayerInventoryData&) = delete;
    ~GHPlayerInventoryData();

    static constexpr eGHItemType kSavedItemLists[] = {ITEMTYPE_AMMO, ITEMTYPE_WEAPON_FRAME,
                                                      ITEMTYPE_WEAPON_ENGINE, ITEMTYPE_WEAPON_BARREL};

    MXArray<GHProjectData_EquipmentInstance*> m_apInventoryItems[ITEMTYPE_COUNT]; // owned; four lists saved
    MXArray<GHProjectData_EquipmentInstance*> m_apInventoryItemsUnsaved[ITEMTYPE_COUNT]; // owned; never saved
    MXArray<GHProjectData_EquipmentWeaponInstance*> m_apInventoryWeapons;                // owned
    uint32_t m_ulInventoryMaterial[ITEMQUALITY_COUNT] = {};
    // The crafting bench's figures per quality, never saved: the parts of that quality in the weapon looked
    // at, and the same with the chosen part put in (what the bench compares with the stock).
    uint32_t m_ulMaterialInWeapon[ITEMQUALITY_COUNT] = {};
    uint32_t m_ulMaterialWithSelection[ITEMQUALITY_COUNT] = {};
};

// Unlocks and the statistics unlock conditions read.
struct GHPlayerUnlockableData
{
    MX_DECLARE_REFLECTED_TYPE(GHPlayerUnlockableData)
    static constexpr uint32_t kInitialMissionStats = 8;
    GHPlayerUnlockableData();

    // After a load: unresolved classes and upgrades leave together with their flags, short flag lists
    // grow to their lists, and the kill totals and mission statistics have their sizes.
    void RepairAfterLoad();

    // Appends the class with its "new" flag set; null or already unlocked warns and changes nothing.
    void UnlockHeroClass(GHProjectData_HeroClass* heroClass);
    bool IsHeroClassUnlocked(const GHProjectData_HeroClass* heroClass) const;
    // The unlocked classes by ascending sorting key.
    void GetHeroClasses(std::vector<GHProjectData_HeroClass*>& out) const;
    // Appends the upgrade as unlocked and new; a plain upgrade is also taken note of at once, a story
    // unlock waits for the player. Null warns; an unlocked one warns and changes nothing.
    void UnlockMetaUpgrade(GHProjectData_MetaUpgrade* upgrade);
    // Unlocks the meta upgrade that the prefab's own item pickup carries (warned when it carries none);
    // null does nothing.
    void UnlockUpgrade(const MXProjectData_Core_Raw_ActorPrefab* prefab);
    // One record per upgrade that needs unlocking, in table order: unlocked, new and noted flags and the
    // mean progress of its conditions, capped at 1 (1 without conditions).
    void GetMetaUpgradeProgress(std::vector<tGHMetaUpgradeProgress>& out);
    // Once, while the table is empty: the meta upgrades that locked pickups of the actor prefabs carry, in
    // prefab registration order, each with the unlock conditions that name a prefab carrying it.
    void EnsureUpgradeUnlockTable();
    // Whether the upgrade is unlocked: true for one that needs no unlocking (not in the unlock table),
    // else whether it is in the unlocked list, with its "new" and noted flags. Outputs may be null.
    bool IsUpgradeUnlocked_Meta(const GHProjectData_MetaUpgrade* upgrade, bool* isNew, bool* needsUnlocking,
                                bool* pickedUp);
    // Clears the "new" flag of the first unlocked upgrade of that name.
    void RemoveUpgradeNewFlag(const std::string& name);

    // The total of a category, or with `family` of a family head, the whole family's; with a class, the
    // local player's count for that class. Fatal above 46.
    uint32_t GetKillCount(uint32_t category, bool family,
                          const GHProjectData_HeroClass* heroClass = nullptr) const;
    // One kill in the current mission and in the total, and with `forClass` for the local player's class.
    // Fatal above 46.
    void IncKillCount(uint32_t category, bool forClass = false);
    // Whether the upgrade was picked up: ever, or by the class (any unlocked class without one).
    bool WasUpgradePickedUp(const GHProjectData_MetaUpgrade* upgrade,
                            const GHProjectData_HeroClass* heroClass) const;
    // Notes a first pick-up of the upgrade by the local player's class.
    void OnUpgradePickedup(GHProjectData_MetaUpgrade* upgrade);
    void IncKeysPickedup_Normal();
    void IncKeysPickedup_Big();
    void IncHealthPickedup(uint32_t amount);
    void IncGoldPickedup(uint32_t amount);
    // Starts the statistic of the 1-based mission of the run; the first also restarts the running total.
    void StartMissionStat(uint32_t mission);
    tRuntimeMissionStat& GetCurrentMissionStat();
    // Debug overlays in white for one frame, a line every 15 units down from the screen position: each
    // kill category's total and name, or the four pickup totals. Return the y below the last line.
    float DrawKillCountsDebug(const MXVector2& position) const;
    float DrawPickupCountsDebug(const MXVector2& position) const;

    MXArray<bool> m_abUnlockedUpgradeIsPickedUp; // never saved
    uint32_t m_uiCurrentMissionStat = 0;         // never saved
    // The upgrades that locked pickups carry, which need unlocking; never saved.
    std::vector<GHProjectData_MetaUpgrade*> m_aUpgradeUnlockTable;
    // The conditions of each table entry, by index (none for an entry beyond the list); never saved.
    std::vector<std::vector<const GHUnlockCondition*>> m_aUpgradeUnlockConditions;
    bool m_bUpgradeUnlockTableBuilt = false;

    // Boons gained since the end-of-run menus last showed them; never saved.
    uint32_t m_uiNewlyGainedBoons = 0;

    uint64_t m_ulNumRunsSuccess = 0;
    uint64_t m_ulNumRunsFailed = 0;
    MXArray<GHProjectData_HeroClass*> m_apHeroClasses;            // not owned
    MXArray<GHProjectData_MetaUpgrade*> m_apUnlockedMetaUpgrades; // not owned
    MXArray<bool> m_abUnlockedUpgradeIsNew;
    MXArray<bool> m_abUnlockedHeroIsNew;
    MXArray<uint32_t> m_auiKillCountPerCategory;
    uint32_t m_uiKeysPickedup_Normal = 0;
    uint32_t m_uiKeysPickedup_Big = 0;
    uint32_t m_uiHealthPickedup = 0;
    uint32_t m_uiGoldPickedup = 0;
    MXArray<GHProjectData_MetaUpgrade*> m_apPickedupMetaUpgrades; // not owned
    tRuntimeMissionStat m_RunningTotal;
    MXArray<tRuntimeMissionStat> m_aMissionStats;
};

// What one hero class has earned across runs.
struct GHPlayerCharacterPerks
{
    MX_DECLARE_REFLECTED_TYPE(GHPlayerCharacterPerks)
    GHPlayerCharacterPerks();
    GHPlayerCharacterPerks(const GHPlayerCharacterPerks&) = delete;
    GHPlayerCharacterPerks& operator=(const GHPlayerCharacterPerks&) = delete;
    ~GHPlayerCharacterPerks();

    // After a load: unresolved perks and upgrades leave and the kill totals have their size.
    void RepairAfterLoad();

    std::string m_strCharacterName;
    MXArray<GHProjectData_Perk*> m_apPerks; // owned copies of the project's perks
    uint32_t m_ulLevel = 0;
    uint32_t m_ulLevelUnclaimed = 0;
    uint32_t m_ulCurrentXP = 0;
    MXArray<uint32_t> m_auiKillCountPerCategory;
    MXArray<GHProjectData_MetaUpgrade*> m_apPickedupUpgrades; // not owned

    // Experience the level after `levels` claimed and unclaimed ones needs, from the player
    // configuration's base and factor (0 without a configuration).
    static uint32_t GetXPForLevel(uint32_t levels);
    uint32_t GetXPForNextLevel() const { return GetXPForLevel(m_ulLevel + m_ulLevelUnclaimed); }

    // Appends each distinct perk held with that id (every one for GHPERK_COUNT), first entries in record
    // order, unless `out` already lists the same perk.
    void GetPerks(std::vector<GHProjectData_Perk*>& out, eGHPerk id) const;
    // One more stack (the record's own copy of `perk`) unless null or at its maximum; with `claimLevel` an
    // unclaimed level, when there is one, becomes claimed.
    void AddPerk(const GHProjectData_Perk* perk, bool claimLevel);
    bool HasPerk(const GHProjectData_Perk* perk) const { return GetPerkStackCount(perk) > 0; }
    // The first stack of `oldPerk` becomes a copy of `newPerk`; nothing when either is null or none matches.
    void ReplacePerk(const GHProjectData_Perk* oldPerk, const GHProjectData_Perk* newPerk);
    uint32_t GetPerkStackCount(const GHProjectData_Perk* perk) const;
    // The perk's value at the stacks held (0 for null), or at one more with `nextLevel`.
    float GetPerkValue(const GHProjectData_Perk* perk, bool nextLevel) const;
    // The perk's description in the current language with its value tokens replaced; empty for null.
    std::string GetPerkDescription(const GHProjectData_Perk* perk, bool nextLevel) const;
    // Kills with this class, by the unlockables' rule for families. Fatal above 46.
    void IncKillCount(uint32_t category);
    uint32_t GetKillCount(uint32_t category, bool family) const;
    // Appends the upgrade unless null or listed.
    void AddPickedupUpgrade(GHProjectData_MetaUpgrade* upgrade);

    // A distinct generic perk of the record with its stacks.
    struct tHeldPerk
    {
        GHProjectData_Perk* m_pPerk;
        uint32_t m_uiStacks;
    };
    // The distinct generic perks that fire on `trigger` (money perks on a purchase too), first entries
    // in record order. Valid until the record changes; never null for a trigger of the table.
    const std::vector<tHeldPerk>& GetGenericPerksFiredBy(eGHPerkTrigger trigger) const;

    // Unique among every record the process ever made (never reused, saved or copied): the profile's
    // class look-up sees a record replaced even at a freed one's address.
    uint64_t GetInstanceSerial() const { return m_Serial.m_ulValue; }

private:
    tGHInstanceSerial m_Serial;

    // Rebuilt on the first event after the list of perk objects changes (the copy of that list tells).
    mutable std::vector<GHProjectData_Perk*> m_apIndexedPerks;
    mutable std::array<std::vector<tHeldPerk>, GHPERKTRIGGER_COUNT> m_aGenericPerksByTrigger;
    mutable bool m_bIndexBuilt = false;
};

struct GHPlayerBossData_BossStat
{
    MX_DECLARE_REFLECTED_TYPE(GHPlayerBossData_BossStat)
    std::string m_strBossName; // the boss's kill category name
    bool m_bKilled = false;
};

struct GHPlayerBossData_Character
{
    MX_DECLARE_REFLECTED_TYPE(GHPlayerBossData_Character)
    GHPlayerBossData_Character() = default;
    GHPlayerBossData_Character(const GHPlayerBossData_Character&) = delete;
    GHPlayerBossData_Character& operator=(const GHPlayerBossData_Character&) = delete;
    ~GHPlayerBossData_Character();
    std::string m_strHeroClassName;
    MXArray<GHPlayerBossData_BossStat*> m_apBossesData; // owned
};

struct GHPlayerBossData
{
    MX_DECLARE_REFLECTED_TYPE(GHPlayerBossData)
    GHPlayerBossData() = default;
    GHPlayerBossData(const GHPlayerBossData&) = delete;
    GHPlayerBossData& operator=(const GHPlayerBossData&) = delete;
    ~GHPlayerBossData();
    MXArray<GHPlayerBossData_Character*> m_apCharactersBossData; // owned
};

// The profile.
class GHPlayerData
{
public:
    MX_DECLARE_REFLECTED_TYPE(GHPlayerData)
    static constexpr uint32_t kPlayerSlots = 4;
    static constexpr uint32_t kMaxTutorialIndex = 5;
    GHPlayerData();
    GHPlayerData(const GHPlayerData&) = delete;
    GHPlayerData& operator=(const GHPlayerData&) = delete;
    ~GHPlayerData();

    // After a load, on the main thread: every slot has run data, the owned records exist and each is
    // repaired, whatever the file held.
    void RepairAfterLoad();

    // Rolls the attribute lists anew: with the inventory, every item of each typed list as that list's item
    // type; then of every slot's run the barrel, frame and engine of the primary weapon, then of the
    // secondary (the parts that exist).
    void RebuildItemAttributes(bool includeInventory);
    // Everything a weapon fires, from its frame's attributes, the run's class and the chestplate's
    // overdrive. A null weapon is fatal. False, with `info` at its defaults, without run data for the
    // slot, a complete weapon or an equipped chestplate.
    bool ComputeShotInfo(GHWorld_ProjectileShotInfo& info, uint32_t slot,
                         const GHProjectData_EquipmentWeaponInstance* weapon);
    // True when `index` is the next tutorial step (it becomes the session's pending unlock) or the one
    // already pending. Indices above kMaxTutorialIndex warn and answer false.
    bool CheckTutorialUnlock(uint32_t index);
    // The perks record of a class (found by exact name, else created); without a class, that of the
    // slot's run, the selected class, or the local player's run. No class at all is fatal.
    GHPlayerCharacterPerks* GetCharacterPerks(uint32_t slot, const GHProjectData_HeroClass* heroClass);
    // Experience for the hero: its experience perks fire first (not again for experience a perk grants),
    // then at most one level per grant, none at the level cap; the run's current mission statistic counts
    // the amount either way.
    // Whether GetCharacterPerks(slot, nullptr) finds a class for the slot (it is fatal without one).
    bool HasCharacterClass(uint32_t slot) const;
    // The same for the local player's slot: its class record then counts the kills the player's game credits.
    bool HasLocalCharacterClass() const;
    void AddExperience(uint32_t amount, GHPerkHero& hero);
    // A perk to offer on a level-up, drawn by weight among the registered perks that the local player's
    // class may still take, leaving out `exclude`; null when none may be offered.
    GHProjectData_Perk* PickRandomPerk(const GHProjectData_Perk* exclude);
    // Activates, with its stacks, each generic perk of the hero's class whose trigger this is (money perks
    // on a purchase too); EndPerkTrigger ends those of exactly this trigger.
    void TriggerPerks(eGHPerkTrigger trigger, GHPerkHero& hero);
    void EndPerkTrigger(eGHPerkTrigger trigger, GHPerkHero& hero);
    // The configuration's debug start: with its switch set, every unlocked class's record gets each of the
    // configuration's perks once, within the perk's maximum. Part of construction.
    void AddConfiguredStartPerks();
    // Whether the slot's player can pay `price` in `currency` (1 health, 10 normal keys, 11 big keys, any
    // other gold); `factor` (passed as 1) becomes the perk discount the caller charges with. False without
    // run data for the slot.
    bool CanAfford(uint32_t slot, int32_t currency, int32_t price, float& factor);
    // Releases the slot's run and takes `run` (owned), stamped with the slot.
    void SetRunData(uint32_t slot, GHPlayerRunData* run);
    // One more drop of `upgrade` in this run; null does nothing.
    void RegisterDroppedUpgrade(GHProjectData_MetaUpgrade* upgrade);
    uint32_t GetDroppedUpgradeCount(const GHProjectData_MetaUpgrade* upgrade) const;
    // The meta upgrade that a pickup prefab (or one it instances directly) carries, or null.
    static GHProjectData_MetaUpgrade*
    GetMetaUpgradeOfPrefab(const MXProjectData_Core_Raw_ActorPrefab* prefab);
    // One more drop of the prefab's meta upgrade, unless the prefab's own pickup counts only when taken.
    void RegisterDroppedPrefab(const MXProjectData_Core_Raw_ActorPrefab* prefab);
    // Whether the prefab's meta upgrade has a drop limit that this run's drops have reached.
    bool IsUpgradeDropLimitReached(const MXProjectData_Core_Raw_ActorPrefab* prefab) const;
    // New runs for every slot: a slot keeps its class (and gets its free upgrades) or picks one; the
    // difficulty window and gold start from the configuration.
    void ResetRunData();
    // The host's auto-save of the run: the first of a run starts the runs afresh with the chosen class;
    // each keeps a copy of slot 0's run, its gold, the difficulty window and the drops. Fatal off the host.
    void PrepareAutoSave(bool missionCompleted);
    // Starts a run from the auto-save, which stays. Fatal off the host or without an auto-save.
    void RestoreFromAutoSave();
    // Releases the auto-save of the run; the saved treasure keys stay.
    void ClearAutoSave();

    int32_t m_iHighestDifficultyMax = 1;                     // never saved
    bool m_bGrantingPerkExperience = false;                  // never saved; experience perks are firing
    GHProjectData_HeroClass* m_pSelectedHeroClass = nullptr; // not owned; never saved
    // Never saved: the hero rebuilds its weapon on the next frame.
    bool m_bEquipmentChanged = false;
    // Drops per meta upgrade in this run, in first-drop order; never saved.
    std::vector<std::pair<GHProjectData_MetaUpgrade*, uint32_t>> m_DroppedUpgradeCounts;

    int32_t m_iDifficultyMin = 0;
    int32_t m_iDifficultyMax = 1;
    bool m_bHasDoneTutorial = false;
    bool m_bSkippedTutorial = false;
    uint32_t m_uiTotalXP = 0;
    uint32_t m_uiUnclaimedXP = 0;
    uint32_t m_uiPlayerLevel = 0;
    uint32_t m_uiXPCheckpoint = 0;
    float m_fPlayerVersion = 0.0f;
    eQVNOverdriveMode m_eOverdriveMode = OD_NONE;
    bool m_bCraftingTutorialShown = false;
    MXArray<MXProjectData_Core_Raw_ActorWorldRef*> m_apFinishedGateMissions; // owned
    GHPlayerRunData* m_ppRunData[kPlayerSlots] = {};                         // owned
    GHPlayerInventoryData* m_pInventoryData = nullptr;                       // owned
    GHPlayerUnlockableData* m_pUnlockables = nullptr;                        // owned
    MXArray<GHPlayerCharacterPerks*> m_apCharacterPerks;                     // owned
    GHPlayerBossData* m_pBossData = nullptr;                                 // owned
    uint32_t m_ulLeaderPlayerIndex = 0;
    bool m_bInMultiplayerSession = false;
    uint32_t m_ulSessionPlayerIndex = 0;
    uint32_t m_uiNumBoons = 0;
    bool m_bHasProgressSaved = false;
    int32_t m_iSavedDifficultyMin = 0;
    int32_t m_iSavedDifficultyMax = 1;
    uint32_t m_uiSavedRandomSeed = 0;
    uint32_t m_eAutoSaveMissionStatus = AUTOSAVEMISSIONSTATUS_STARTED;
    uint32_t m_uiSavedGold = 0;
    std::string m_strSavedHeroClass;
    GHPlayerRunData* m_pSavedRundata = nullptr;                   // owned
    MXArray<GHProjectData_MetaUpgrade*> m_apSavedDroppedUpgrades; // not owned
    MXArray<uint32_t> m_apSavedTreasuryKeys;
    uint32_t m_uiTutorialIndex = 0;

private:
    // GetCharacterPerks by class pointer: every perk event asks, and a name comparison per event was a
    // large share of its cost. Valid while m_apCharacterPerks holds the records of these serials in this
    // order; hero classes are project data that outlive the profile, as the runs' class pointers assume.
    struct tClassRecord
    {
        const GHProjectData_HeroClass* m_pClass;
        GHPlayerCharacterPerks* m_pRecord;
    };
    bool ClassRecordsStillValid() const;
    void ForgetClassRecords();
    std::vector<uint64_t> m_aClassRecordSerials; // never saved
    std::vector<tClassRecord> m_aClassRecords;   // never saved
};

// Rebuilds the element mask of a shot from its effect mask: piercing, bouncing and explosive become their
// proc elements and leave the effect mask; incendiary, shocking, slowing and pattern keep their effect.
void GHElementMaskFromEffectMask(uint32_t& elementMask, uint32_t& effectMask);

// The volume operations the settings screens and the audio use on either kind of settings record.
class GHLocalConfigSettingsInterface
{
public:
    virtual ~GHLocalConfigSettingsInterface() = default;
    // Stores 100/75/100; the audio keeps its volumes until a setter runs.
    virtual void ResetVolumes() = 0;
    // Each setter stores the percent and gives its volume group ("MASTER", "MUSIC", "FX") the user-setting
    // multiplier percent / 100, unclamped: above 100 is louder than the mix.
    virtual void SetGlobalVolume(uint32_t percent) = 0;
    virtual uint32_t GetGlobalVolume() = 0;
    virtual void SetMusicVolume(uint32_t percent) = 0;
    virtual uint32_t GetMusicVolume() = 0;
    virtual void SetFXVolume(uint32_t percent) = 0;
    virtual uint32_t GetFXVolume() = 0;
};

// Stores the percent and hands the group its multiplier (without audio only the stored value changes).
void GHApplyVolume(uint32_t& member, const char* group, uint32_t percent);

// The volume operations over the three percent members of a settings record T.
template <typename T> class GHConfigVolumes : public GHLocalConfigSettingsInterface
{
public:
    void ResetVolumes() override
    {
        Self().m_ulVolume_Modifier_Global = 100;
        Self().m_ulVolume_Modifier_Music = 75;
        Self().m_ulVolume_Modifier_FX = 100;
    }
    void SetGlobalVolume(uint32_t percent) override
    {
        GHApplyVolume(Self().m_ulVolume_Modifier_Global, "MASTER", percent);
    }
    uint32_t GetGlobalVolume() override { return Self().m_ulVolume_Modifier_Global; }
    void SetMusicVolume(uint32_t percent) override
    {
        GHApplyVolume(Self().m_ulVolume_Modifier_Music, "MUSIC", percent);
    }
    uint32_t GetMusicVolume() override { return Self().m_ulVolume_Modifier_Music; }
    void SetFXVolume(uint32_t percent) override
    {
        GHApplyVolume(Self().m_ulVolume_Modifier_FX, "FX", percent);
    }
    uint32_t GetFXVolume() override { return Self().m_ulVolume_Modifier_FX; }

private:
    T& Self() { return static_cast<T&>(*this); }
};

// The player's settings.
class GHPlayerConfigSettings : public GHConfigVolumes<GHPlayerConfigSettings>
{
public:
    MX_DECLARE_REFLECTED_TYPE(GHPlayerConfigSettings)
    // Defaults; each quality member takes its render-configuration set's default order.
    GHPlayerConfigSettings();
    GHPlayerConfigSettings(const GHPlayerConfigSettings&) = delete;
    GHPlayerConfigSettings& operator=(const GHPlayerConfigSettings&) = delete;
    ~GHPlayerConfigSettings() override;
    // The live translators are rebuilt from the current bindings: for the settings the profile holds, once
    // read or made.
    void PostLoad();

    // Main thread, before the main window exists: a stored display mode (window styles 0 and 3 only) that
    // the display does not list becomes the desktop's best mode, or the window style falls back to 1; a
    // repaired mode is saved at once and the call waits until the save is written.
    void CheckAndFixResolution();
    // The repair alone, against the desktop's size and the display's modes; true when it changed anything.
    bool FixResolution(uint32_t desktopWidth, uint32_t desktopHeight,
                       const std::vector<MXDisplayMode>& modes);
    // 1280 x 720 at 60/1, window style 1, every quality member at its set's default, and each set's active
    // config the one of that order. Sets that do not exist are skipped with a warning.
    void ResetDisplaySettings();

    // Bindings. Every configuration is the settings' own deep copy of an input-translator resource
    // ("default", "gamepadfree", "gamepad1".."gamepad3"); a resource the data lacks leaves its copy null
    // (warned), and a null configuration is never applied. Main thread.
    enum eInputConfigKind : int32_t
    {
        INPUTCONFIG_KEYBOARD = 0,
        INPUTCONFIG_GAMEPAD = 1,
    };
    // On a change of the input service's controller kind; a switch to a gamepad applies the gamepad mode's
    // bindings (unless the current ones already carry that name).
    void ApplyActiveControllerConfig();
    // Kind 1 replaces the current gamepad bindings, any other kind the current keyboard bindings, with a copy
    // of `config`, then rebuilds both translators. Without `force`, kinds 0 and 1 keep current bindings that
    // carry the same name.
    void SetInputConfig(int32_t kind, MXProjectData_Core_Raw_InputTranslator* config, bool force);
    // Keeps the edits made in free mode before the options leave it.
    void StoreCurrentGamepadConfigAsFree();
    void ResetKeyboardConfig();
    // The free bindings come back from "gamepadfree" and become the current ones; the mode stays.
    void ResetGamepadConfig();
    // The configuration of a gamepad mode; null for a value that names no mode.
    MXProjectData_Core_Raw_InputTranslator* GetGamepadModeConfig(int32_t mode) const;
    // Replaces the process's two translators by ones built from these configurations (none without an
    // input process or a configuration).
    static void RebuildInputTranslators(MXProjectData_Core_Raw_InputTranslator* keyboard,
                                        MXProjectData_Core_Raw_InputTranslator* gamepad);
    // Ends each translator only when it was built from the given configuration.
    static void ReleaseInputTranslators(MXProjectData_Core_Raw_InputTranslator* keyboard,
                                        MXProjectData_Core_Raw_InputTranslator* gamepad);

    // The seven quality members and the names of their render-configuration sets, in the start-up order.
    struct tQualitySetting
    {
        const char* m_szSetName;
        uint32_t GHPlayerConfigSettings::*m_pMember;
    };
    static const tQualitySetting kQualitySettings[7];

    uint32_t m_ulVolume_Modifier_Global = 100;
    uint32_t m_ulVolume_Modifier_Music = 75;
    uint32_t m_ulVolume_Modifier_FX = 100;
    uint32_t m_ulResolution_Width = 1280;
    uint32_t m_ulResolution_Height = 720;
    uint32_t m_ulResolution_RefreshRate = 60;
    uint32_t m_ulResolution_RefreshRate_Denominator = 1;
    uint32_t m_ulWindowStyle = 1;
    uint32_t m_ulShadowQuality = 0;
    uint32_t m_ulAAQuality = 0;
    uint32_t m_ulSSAOQuality = 0;
    uint32_t m_ulDOFQuality = 0;
    uint32_t m_ulALQuality = 0;
    uint32_t m_ulDLQuality = 0;
    uint32_t m_ulTextureQuality = 0;
    uint32_t m_ulMaxAnisotropy = 2;
    eGHPreDefinedGamepadModes m_eGamepadMode = GAMEPADMODE_1;
    MXProjectData_Core_Raw_InputTranslator* m_pInputConfigCurrent_V2 = nullptr;         // owned
    MXProjectData_Core_Raw_InputTranslator* m_pInputConfigKeyboardCurrent_V2 = nullptr; // owned
    MXProjectData_Core_Raw_InputTranslator* m_pInputConfigKeyboard_V2 = nullptr;        // owned
    MXProjectData_Core_Raw_InputTranslator* m_pInputConfigFreeGamepad_V2 = nullptr;     // owned
    MXProjectData_Core_Raw_InputTranslator* m_pInputConfigGamepad_1_V2 = nullptr;       // owned
    MXProjectData_Core_Raw_InputTranslator* m_pInputConfigGamepad_2_V2 = nullptr;       // owned
    MXProjectData_Core_Raw_InputTranslator* m_pInputConfigGamepad_3_V2 = nullptr;       // owned
    bool m_bOnlyDressedChunks = true;
    bool m_bVibration = true;
    // Not saved: the controller kind last applied (0 none, 1 keyboard and mouse, 2 gamepad).
    uint32_t m_ulActiveControllerKind = 1;
};

// The game's two input translators, built by the player's settings from their current bindings and
// replaced only by them; the hero's input and the screens read them. Null without an input process.
class MXInputTranslator;
extern MXInputTranslator* g_pKeyboardTranslator;
extern MXInputTranslator* g_pGamepadTranslator;

// The three volumes alone.
class GHLocalConfigSettings : public GHConfigVolumes<GHLocalConfigSettings>
{
public:
    MX_DECLARE_REFLECTED_TYPE(GHLocalConfigSettings)
    void PostLoad() {}
    uint32_t m_ulVolume_Modifier_Global = 100;
    uint32_t m_ulVolume_Modifier_Music = 75;
    uint32_t m_ulVolume_Modifier_FX = 100;
};

// A mission offered to or played by the players.
struct tMissionInstance
{
    MX_DECLARE_REFLECTED_TYPE(tMissionInstance)
    MXProjectData_Core_Raw_ActorWorld* m_pMission = nullptr; // not owned
    uint32_t m_ulDifficulty = 0;
    uint32_t m_ulLifeTime = 3;
    eGHMissionObjectiveType m_ePrimaryMissionType = QUESTOBJECTIVE_COUNT;
    eGHMissionObjectiveType m_eSecondaryMissionType_1 = QUESTOBJECTIVE_COUNT;
    eGHMissionObjectiveType m_eSecondaryMissionType_2 = QUESTOBJECTIVE_COUNT;

    // Run-time only, never declared, so none of it travels: the template the mission was made from, its
    // objectives' parameters, and how the difficulty came about (1 drawn, 3 not).
    GHWorldCode_LevelTemplate* m_pLevelTemplate = nullptr; // not owned
    float m_fPrimaryMissionData = 0.0f;
    float m_fSecondaryMissionData1 = 0.0f;
    float m_fSecondaryMissionData2 = 0.0f;
    uint32_t m_ulDrawMode = 3;
};

// Declares the saved-data types (the profile's tree, the settings, the mission record).
void GHDeclarePlayerDataTypes();
