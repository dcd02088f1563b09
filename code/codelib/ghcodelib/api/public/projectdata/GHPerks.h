// Perks: bonuses a hero class holds, one record entry per pick. Named perks are implemented in code and
// read here for their values; generic perks fire on an event with a chance and give an action, a shot
// pattern, a meta upgrade and a prefab.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"

#include <cstdint>
#include <string>

class GHPerkHero;
class GHPlayerData;
class GHProjectData_MetaUpgrade;
class GHProjectData_ShotPattern;
class MXActorEntry;
class MXProjectData_Core_Raw_ActorPrefab;
class MXRandomGeneratorCRT;

enum eGHPerk : int32_t
{
    GHPERK_FIRESTARTER = 0,
    GHPERK_HARBINGER,
    GHPERK_BULLET_MASTER,
    GHPERK_ENERGY_HOG,
    GHPERK_UBERDRIVE,
    GHPERK_LEAN_MEAN_MACHINE,
    GHPERK_BRUTAL_AMBUSH,
    GHPERK_BREAKNECK_AMBUSH,
    GHPERK_CATAPULT_AMBUSH,
    GHPERK_BRUTAL_ONSLAUGHT,
    GHPERK_BREAKNECK_ONSLAUGHT,
    GHPERK_CATAPULT_ONSLAUGHT,
    GHPERK_BRUTAL_OVERLOAD,
    GHPERK_BREAKNECK_OVERLOAD,
    GHPERK_CATAPULT_OVERLOAD,
    GHPERK_EVASION,
    GHPERK_GUN_AND_RUN,
    GHPERK_EMERGENCY_REPAIR,
    GHPERK_POWER_ARMOR,
    GHPERK_TEMPERED_STEEL,
    GHPERK_HUNGRY_CHEST_COST_MODIFIER,
    GHPERK_VENDOR_COST_MODIFIER,
    GHPERK_HEALING_HEALS_WEAPON_PERCENT,
    GHPERK_OTHERS,
    GHPERK_COUNT,
};
template <> struct MXEnumDeclaration<eGHPerk>
{
    static constexpr int32_t kCount = GHPERK_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eGHPerkTrigger : int32_t
{
    GHPERKTRIGGER_NONE = 0,
    GHPERKTRIGGER_ONCE_PER_SESSION,
    GHPERKTRIGGER_ON_MISSION_START,
    GHPERKTRIGGER_WHILE_ABILITY_COOLDOWN,
    GHPERKTRIGGER_ON_USE_ABILITY,
    GHPERKTRIGGER_ON_XP_GAINED,
    GHPERKTRIGGER_ON_HEALED,
    GHPERKTRIGGER_ON_LOSTHEALTH,
    GHPERKTRIGGER_ON_DEATH,
    GHPERKTRIGGER_WHILE_OVER_HEALTH,
    GHPERKTRIGGER_ON_START_DASH,
    GHPERKTRIGGER_ON_PURCHASE,
    GHPERKTRIGGER_ON_SPEND_AMOUNT_OF_MONEY,
    GHPERKTRIGGER_ON_DROP_LOOT,
    GHPERKTRIGGER_WHILE_HOVERING,
    GHPERKTRIGGER_ON_ENEMY_DEAD,
    GHPERKTRIGGER_COUNT,
};
template <> struct MXEnumDeclaration<eGHPerkTrigger>
{
    static constexpr int32_t kCount = GHPERKTRIGGER_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

enum eGHPerkAction : int32_t
{
    GHPERKACTION_NONE = 0,
    GHPERKACTION_GIVEGOLD,
    GHPERKACTION_GIVEEXPERIENCE,
    GHPERKACTION_GIVESILVERKEYS,
    GHPERKACTION_GIVEHP,
    GHPERKACTION_GIVE_WEAPONHP,
    GHPERKACTION_GIVE_ORBITAL_SHIELD,
    GHPERKACTION_COUNT,
};
template <> struct MXEnumDeclaration<eGHPerkAction>
{
    static constexpr int32_t kCount = GHPERKACTION_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// What one player's copy of a generic perk remembers within a run. Kept per player, never on the shared
// definition, so players holding the same perk do not disturb each other; reset when a run starts.
struct tGHPerkPlayerState
{
    int64_t m_iMoneyAtLastFiring = 0; // money spent in the run when the perk last fired
    bool m_bActive = false;           // a cooldown perk that fired and whose trigger has not ended

    void ResetForRun(int64_t moneySpent)
    {
        m_iMoneyAtLastFiring = moneySpent;
        m_bActive = false;
    }
};

// A number unique among every object that holds one, never reused: a copy takes a new one and assignment
// keeps its own. Perk caches key on it, so a new object at a freed one's address is never taken for the
// old. Never saved or sent.
struct tGHInstanceSerial
{
    tGHInstanceSerial() : m_ulValue(Next()) {}
    tGHInstanceSerial(const tGHInstanceSerial&) : m_ulValue(Next()) {}
    tGHInstanceSerial& operator=(const tGHInstanceSerial&) { return *this; }
    uint64_t m_ulValue;

private:
    static uint64_t Next();
};

class GHProjectData_Perk : public MXXRefObject<GHProjectData_Perk>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_Perk)
    GHProjectData_Perk() = default;
    GHProjectData_Perk(const GHProjectData_Perk&) = delete;
    GHProjectData_Perk& operator=(const GHProjectData_Perk&) = delete;
    ~GHProjectData_Perk() override = default;

    // The first registered perk with that id, or null. Does not allocate once warm.
    static GHProjectData_Perk* FindById(eGHPerk id);
    // A copy that a profile owns is no project perk: it leaves the perk table, so lookups, offers and the
    // peers' numbering of perks never see it. Null is ignored.
    static void WithdrawCopy(GHProjectData_Perk* copy);
    // Same perk: id, meta upgrade, trigger, action and name agree (the values may differ).
    static bool IsSamePerk(const GHProjectData_Perk* first, const GHProjectData_Perk* second);
    // The picks of this perk in a hero class's record (one entry per pick).
    uint32_t CountPicks(const MXArray<GHProjectData_Perk*>& record) const;
    bool CanBePicked(const MXArray<GHProjectData_Perk*>& record) const
    {
        return CountPicks(record) < m_uiMaxPicks;
    }
    // A random offer among the registered perks, by weight, leaving out `leaveOut` and every perk the record
    // holds to its maximum; null when no weight remains.
    static GHProjectData_Perk* ChooseRandomOffer(const MXArray<GHProjectData_Perk*>& record,
                                                 const GHProjectData_Perk* leaveOut,
                                                 MXRandomGeneratorCRT& random);

    // The value with that many picks (0 without a pick), and the value the next pick would give: the level
    // value is added once per pick, so the sums match the tuned data to the last bit.
    float GetValue(uint32_t picks) const;
    float GetNextValue(uint32_t picks) const;
    // `text` with the value tokens replaced (plain substitution; the text is never a format).
    std::string ReplaceValueTokens(std::string text, uint32_t picks, bool nextPick) const;

    // Whether one firing with that many picks takes effect: the chance (times the picks when it grows per
    // level) against one draw; a chance of 1 or more always does, 0 or less never.
    bool TakesEffect(uint32_t picks, MXRandomGeneratorCRT& random) const;
    // The same with the program's generator.
    bool TakesEffect(uint32_t picks) const;
    // How many times a money perk takes effect now that the run's spent money is `moneySpent`: once per whole
    // step (`m_fOtherValue`, 1 when that is below 1) since its last firing. A firing moves the mark to
    // `moneySpent`, so a remainder below a step is not carried over; less money than remembered (a new run)
    // counts from 0.
    uint32_t TakeMoneyFirings(tGHPerkPlayerState& state, int64_t moneySpent) const;

    // One activation for the hero, with the hero's stack count of this perk: the run's once-per-session
    // count, the chance and the money steps decide how often; each time the prefab, shot pattern, meta
    // upgrade and action take effect. `owner` is the profile whose record and runs the hero's slot uses.
    void Activate(GHPlayerData& owner, GHPerkHero& hero, uint32_t stacks);
    // Takes back what an active cooldown perk granted; nothing for a perk that is not active.
    void End(GHPlayerData& owner, GHPerkHero& hero, uint32_t stacks);

    std::string m_strName = "Name This Perk";
    eGHPerk m_ePerk = GHPERK_COUNT;
    uint32_t m_uiMaxPicks = 1;
    std::string m_strDescription = "Long text about the perk here.";
    std::string m_strIcon;
    uint32_t m_ulRandomWeight = 1;
    float m_fBaseValue = 0.0f;
    float m_fLevelValue = 0.0f;
    float m_fOtherValue = 0.0f;
    float m_fSecondValue = 0.0f;
    bool m_bLocalCoopOnlyHost = false;
    bool m_bChanceIncreasesPerLevel = false;
    bool m_bAddUpgradePerLevel = false;
    bool m_bAddPrefabPerLevel = false;
    eGHPerkTrigger m_ePerkTigger = GHPERKTRIGGER_NONE;
    float m_fChanceInPercent = 1.0f; // a fraction despite the name
    eGHPerkAction m_ePerkAction = GHPERKACTION_NONE;
    GHProjectData_ShotPattern* m_pShotPattern = nullptr;          // not owned
    GHProjectData_MetaUpgrade* m_pMetaUpgrade = nullptr;          // not owned
    MXProjectData_Core_Raw_ActorPrefab* m_pSpawnPrefab = nullptr; // not owned

    // Unique among every perk object the process ever made (never reused, never saved or copied): run
    // data keys its counter cache by it, so a freed perk's address taken by another cannot alias.
    uint64_t GetInstanceSerial() const { return m_Serial.m_ulValue; }

private:
    template <typename GetRandom> bool TakesEffect(uint32_t picks, GetRandom getRandom) const;

    tGHInstanceSerial m_Serial;
};

// What a perk's activation asks of the hero that holds it. The hero's actor code implements it; the perk
// reaches the hero's actor for its triggers. Main thread only.
class GHPerkHero
{
public:
    virtual ~GHPerkHero() = default;
    virtual uint32_t GetPlayerSlot() const = 0;
    // The hero's actor, or null while it has none.
    virtual MXActorEntry* GetPerkActor() const = 0;
    // Builds the prefab at the transform of the hero actor's 3D object, in the hero's world.
    virtual void SpawnAtHero(MXProjectData_Core_Raw_ActorPrefab* prefab) = 0;
    virtual void FireShotPattern(GHProjectData_ShotPattern* pattern) = 0;
    virtual void RefreshEquipmentStats() = 0;
    virtual void RepairSecondWeapon(float amount) = 0;
    virtual void AddOrbitalShields(uint32_t count) = 0;
};

struct GHProjectData_PerksTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_PerksTopLevel)
    GHProjectData_PerksTopLevel() = default;
    GHProjectData_PerksTopLevel(const GHProjectData_PerksTopLevel&) = delete;
    GHProjectData_PerksTopLevel& operator=(const GHProjectData_PerksTopLevel&) = delete;
    ~GHProjectData_PerksTopLevel();

    MXArray<GHProjectData_Perk*> m_pPerks; // owned
};
