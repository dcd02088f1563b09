// The upgrades resource: minor upgrades (stacked factors, conditions, an action on a hero event), hero
// major upgrades (abilities), the two weapon major upgrades (an equipment mod's attributes), the meta
// upgrade that embeds one of each and is what a run collects, and the table that owns them all.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedClassType.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHPlayerUpgrade.h"

#include <cstdint>
#include <string>
#include <vector>

// These types appear below only behind pointers, so declaring their names is enough. Code that
// destroys the owned effect bank entries needs the full MXProjectData_Core_Raw_EffectBank_Ref,
// since deleting through an incomplete type is undefined.
class GHPlayerData;
class GHProjectData_Projectile;
class GHProjectData_ShotPattern;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_Effect;
struct MXProjectData_Core_Raw_EffectBank_Ref;

// How a condition compares the measured value with m_fCompareValue. The values run from 0 without
// gaps, so COUNT comes out as 5 and is a size, not a comparison.
enum eGHProjectData_UpgradeConditionType : int32_t
{
    UPGRADECONDITION_LESS = 0,
    UPGRADECONDITION_LESS_EQUAL,
    UPGRADECONDITION_EQUAL,
    UPGRADECONDITION_GREATER,
    UPGRADECONDITION_GREATER_EQUAL,
    UPGRADECONDITION_COUNT,
};
// Connects the enum to the name converter, which takes its size from kCount. A new value has to go
// before COUNT, or it falls outside the table; the other enums here follow the same pattern.
template <> struct MXEnumDeclaration<eGHProjectData_UpgradeConditionType>
{
    static constexpr int32_t kCount = UPGRADECONDITION_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// What a condition measures for the player slot. Despite its name, the health element is supplied
// as a fraction: the source reports health over maximum, so 30 of 120 arrives as 0.25.
enum eGHProjectData_UpgradeConditionElement : int32_t
{
    UPGRADECONDITION_HERO_HEALTH_PERCENTAGE = 0,
    UPGRADECONDITION_HERO_GOLD,
    UPGRADECONDITION_ELEMENT_COUNT,
};
template <> struct MXEnumDeclaration<eGHProjectData_UpgradeConditionElement>
{
    static constexpr int32_t kCount = UPGRADECONDITION_ELEMENT_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// The hero event that sets off a minor upgrade's action. NONE takes a slot in the table as well,
// so COUNT is 12 for eleven real events.
enum eGHUpgradeActionTrigger : int32_t
{
    UPGRADEACTION_NONE = 0,
    UPGRADEACTION_ONHIT,
    UPGRADEACTION_ONHEALED,
    UPGRADEACTION_ONSHOT,
    UPGRADEACTION_ONDEATH,
    UPGRADEACTION_ONJUMP,
    UPGRADEACTION_ONLAND,
    UPGRADEACTION_ONPICKUPGOLD,
    UPGRADEACTION_ONPICKUPXP,
    UPGRADEACTION_ONPICKUPKEY,
    UPGRADEACTION_ONDASH,
    UPGRADEACTION_ONHOVER,
    UPGRADEACTION_COUNT,
};
template <> struct MXEnumDeclaration<eGHUpgradeActionTrigger>
{
    static constexpr int32_t kCount = UPGRADEACTION_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// Among the records here only GHProjectData_Upgrade uses this list. The newer records have no such
// kind: an ability follows from the fields that are set, as a hover duration above 0 grants hover
// boots.
enum eQVNUpgrades : int32_t
{
    QVNUPGRADE_NONE = 0,
    QVNUPGRADE_INCINERATE,
    QVNUPGRADE_EXPLOSIVE,
    QVNUPGRADE_GOOPY,
    QVNUPGRADE_CLUSTER,
    QVNUPGRADE_RISING,
    QVNUPGRADE_SHRAPNEL,
    QVNUPGRADE_SHOCKWAVE,
    QVNUPGRADE_JUMP_JETS,
    QVNUPGRADE_HOVER,
    QVNUPGRADE_ORBITAL_SHIELD,
    QVNUPGRADE_FLAME_EXHAUST,
    QVNUPGRADE_EVASIVE_DASH,
    QVNUPGRADE_DASH_REFLECT,
    QVNUPGRADE_DIVE_SLAM,
    QVNUPGRADE_VOLTAIC,
    QVNUPGRADE_PLACEHOLDER,
    QVNUPGRADE_COUNT,
};
template <> struct MXEnumDeclaration<eQVNUpgrades>
{
    static constexpr int32_t kCount = QVNUPGRADE_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// There is no value for "no background", so an upgrade without a story still reads BLUEPRINT.
// Whether there is a story to show follows from m_strStoryContents, not from this.
enum eGHStoryBackgroundUIType : int32_t
{
    STORYBACKGROUND_BLUEPRINT = 0,
    STORYBACKGROUND_JOURNAL,
    STORYBACKGROUND_LETTER,
    STORYBACKGROUND_NEWSPAPER,
    STORYBACKGROUND_NOTE,
    STORYBACKGROUND_PUNCHCARD,
    STORYBACKGROUND_RECORD,
    STORYBACKGROUND_COUNT,
};
template <> struct MXEnumDeclaration<eGHStoryBackgroundUIType>
{
    static constexpr int32_t kCount = STORYBACKGROUND_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

// What upgrade conditions measure. The game session installs the source while it exists; without one (or
// without the slot's hero or run data) the measured value is 0.
struct tGHUpgradeConditionSource
{
    // Takes no slot index, so whoever calls it has to pick the slot's run data out of the result.
    GHPlayerData* (*m_pGetPlayerData)() = nullptr;
    // The slot's hero health over its maximum; false when the slot has no hero.
    bool (*m_pGetHeroHealthFraction)(uint32_t playerIndex, float& fraction) = nullptr;
};
// A default-constructed source has both pointers null, which is the state without a session. The
// functions get no context argument, so they have to find the session themselves, and they must
// stay callable for as long as they are installed.
void GHSetUpgradeConditionSource(const tGHUpgradeConditionSource& source);

// One comparison; a minor upgrade needs all of its conditions to hold. A missing hero or session
// is measured as 0 rather than treated as a failure, so EQUAL with a compare value of 0 holds even
// then.
struct GHProjectData_UpgradeCondition
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_UpgradeCondition)
    eGHProjectData_UpgradeConditionType m_eCondition = UPGRADECONDITION_LESS;
    eGHProjectData_UpgradeConditionElement m_eElement = UPGRADECONDITION_HERO_HEALTH_PERCENTAGE;
    // Shared by both elements, so its unit follows m_eElement: switching a condition from gold to
    // health gives the same number another meaning.
    float m_fCompareValue = 0.0f;

    // Whether the condition holds for the player slot; a value outside either table fails, with a warning.
    bool Test(uint32_t playerIndex) const;
};

// Serves both as a part embedded in a meta upgrade and as an entry of its own in the upgrades
// table. GHPlayerUpgrade is the second base, so its address may differ from the object's; convert
// between them with a typed cast, never through void*.
class GHProjectData_UpgradeMajorPrimaryWeapon : public MXXRefObject<GHProjectData_UpgradeMajorPrimaryWeapon>,
                                                public GHPlayerUpgrade
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_UpgradeMajorPrimaryWeapon)
    MX_DECLARE_TYPE(GHProjectData_UpgradeMajorPrimaryWeapon)
    GHProjectData_UpgradeMajorPrimaryWeapon() = default;
    // The arrays below own what their pointers refer to. A member-by-member copy would leave two
    // objects destroying the same entries, so copying is ruled out here and in the other upgrade
    // classes that own arrays.
    GHProjectData_UpgradeMajorPrimaryWeapon(const GHProjectData_UpgradeMajorPrimaryWeapon&) = delete;
    GHProjectData_UpgradeMajorPrimaryWeapon&
    operator=(const GHProjectData_UpgradeMajorPrimaryWeapon&) = delete;
    ~GHProjectData_UpgradeMajorPrimaryWeapon() override;

    std::string m_strName;
    std::string m_strDescription;
    std::string m_strIcon;
    // Handed out through GetRandomWeight. The draw for an item pickup does not use it; that one
    // goes by the meta upgrade's m_uiRarityWeight.
    uint32_t m_ulRandomWeight = 1;
    ePatternOverrideType m_ePatternOverrideType = PATTERNOVERRIDE_NONE;
    GHProjectData_Projectile* m_pOverrideProjectile = nullptr; // not owned
    GHProjectData_ShotPattern* m_pPattern = nullptr;           // not owned
    bool m_bUseEffectBankOverride = false;
    MXArray<MXProjectData_Core_Raw_EffectBank_Ref*> m_apEffectBanks;          // owned
    float m_fFireDelay = 0.0f;                                                // seconds
    // Where the upgrade's weapon attributes come from, by way of GetAttributeSet. That can return
    // null, so each use of the set has to check it first.
    GHProjectData_EquipmentVariant* m_pMod = nullptr;                         // not owned
    // Weapon categories this upgrade must not be combined with. IsWeaponCategoryExcluded answers
    // for them, and SuitsWeaponCategories asks it on behalf of the whole meta upgrade.
    MXArray<GHProjectData_EquipmentVariantRef*> m_apExcludedWeaponCategories; // owned

    // The mod's first attribute set, or null; a mod with no set or several sets is warned about.
    GHProjectData_EquipmentVariant_AttributeSet* GetAttributeSet() const;

    const std::string& GetName() const override { return m_strName; }
    const std::string& GetDescription() const override { return m_strDescription; }
    const std::string& GetIcon() const override { return m_strIcon; }
    // The upgrade's own limit. How often a run may hold the meta upgrade around it is set
    // separately by m_uiMaxPicks, which starts at 3.
    uint32_t GetMaxStackSize() const override { return 1; }
    uint32_t GetRandomWeight() const override { return m_ulRandomWeight; }
    // Empty because this kind has no condition list; of the upgrades here only the minor one keeps
    // conditions.
    void EvaluateConditions(float, uint32_t) override {}
    // `value` is both input and output: a fold passes the same variable through the upgrades one
    // after another, so each sees what the earlier ones left. Floating-point rounding makes the
    // result depend on that order, which is why the order has to be the same on every peer.
    void ModifyAttributeMultiplicative(uint32_t playerIndex, uint32_t stacks, float& value,
                                       eGHItemAttributeType attribute,
                                       const GHProjectData_EquipmentWeaponInstance* weapon) override;
    void ModifyAttributeAdditive(uint32_t playerIndex, uint32_t stacks, float& value,
                                 eGHItemAttributeType attribute,
                                 const GHProjectData_EquipmentWeaponInstance* weapon) override;
    void ApplyEquipmentStats(uint32_t playerIndex, uint32_t stacks, GHEquipmentStats& stats) override;
    // Adds to the shot in place. `proc` tells which of the two passes is running, and
    // HasProcShotEffects lets a caller find out beforehand whether a weapon has anything for the
    // proc pass.
    void AddShotEffects(uint32_t playerIndex, uint32_t stacks, GHWorld_ProjectileShotInfo& shot,
                        bool proc) override;
    bool HasProcShotEffects(bool primaryWeapon) override;
    bool IsWeaponCategoryExcluded(const GHProjectData_EquipmentVariant* category,
                                  bool primaryWeapon) override;
};

// The counterpart for the second weapon. It draws on a mod in the same way but has no pattern,
// projectile, effect bank or fire delay of its own, and it leaves the hero's equipment stats
// alone.
class GHProjectData_UpgradeMajorSecondaryWeapon
    : public MXXRefObject<GHProjectData_UpgradeMajorSecondaryWeapon>,
      public GHPlayerUpgrade
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_UpgradeMajorSecondaryWeapon)
    MX_DECLARE_TYPE(GHProjectData_UpgradeMajorSecondaryWeapon)
    GHProjectData_UpgradeMajorSecondaryWeapon() = default;
    GHProjectData_UpgradeMajorSecondaryWeapon(const GHProjectData_UpgradeMajorSecondaryWeapon&) = delete;
    GHProjectData_UpgradeMajorSecondaryWeapon&
    operator=(const GHProjectData_UpgradeMajorSecondaryWeapon&) = delete;
    ~GHProjectData_UpgradeMajorSecondaryWeapon() override;

    std::string m_strName;
    std::string m_strDescription;
    std::string m_strIcon;
    uint32_t m_ulRandomWeight = 1;
    GHProjectData_EquipmentVariant* m_pMod = nullptr;                         // not owned
    MXArray<GHProjectData_EquipmentVariantRef*> m_apExcludedWeaponCategories; // owned

    GHProjectData_EquipmentVariant_AttributeSet* GetAttributeSet() const;

    const std::string& GetName() const override { return m_strName; }
    const std::string& GetDescription() const override { return m_strDescription; }
    const std::string& GetIcon() const override { return m_strIcon; }
    uint32_t GetMaxStackSize() const override { return 1; }
    uint32_t GetRandomWeight() const override { return m_ulRandomWeight; }
    void EvaluateConditions(float, uint32_t) override {}
    void ModifyAttributeMultiplicative(uint32_t playerIndex, uint32_t stacks, float& value,
                                       eGHItemAttributeType attribute,
                                       const GHProjectData_EquipmentWeaponInstance* weapon) override;
    void ModifyAttributeAdditive(uint32_t playerIndex, uint32_t stacks, float& value,
                                 eGHItemAttributeType attribute,
                                 const GHProjectData_EquipmentWeaponInstance* weapon) override;
    // Deliberately without effect: an upgrade of this kind works through the attribute and shot
    // hooks only, whereas the primary weapon's also changes the stats.
    void ApplyEquipmentStats(uint32_t, uint32_t, GHEquipmentStats&) override {}
    void AddShotEffects(uint32_t playerIndex, uint32_t stacks, GHWorld_ProjectileShotInfo& shot,
                        bool proc) override;
    bool HasProcShotEffects(bool primaryWeapon) override;
    bool IsWeaponCategoryExcluded(const GHProjectData_EquipmentVariant* category,
                                  bool primaryWeapon) override;
};

// Works in two ways: its factors take part in the folds, and it can also launch a shot pattern
// when a hero event occurs. The action is described by the trigger, the pattern, the aim flag and
// the chance, each available through a virtual getter.
class GHProjectData_UpgradeMinor : public MXXRefObject<GHProjectData_UpgradeMinor>, public GHPlayerUpgrade
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_UpgradeMinor)
    MX_DECLARE_TYPE(GHProjectData_UpgradeMinor)
    GHProjectData_UpgradeMinor() = default;
    GHProjectData_UpgradeMinor(const GHProjectData_UpgradeMinor&) = delete;
    GHProjectData_UpgradeMinor& operator=(const GHProjectData_UpgradeMinor&) = delete;
    ~GHProjectData_UpgradeMinor() override;

    std::string m_strName;
    std::string m_strDescription;
    std::string m_strIcon;
    uint32_t m_ulRandomWeight = 1;
    // Set per record, unlike the major upgrades, whose limit is fixed at 1.
    uint32_t m_ulMaxStackSize = 1;
    // Factors of 0 (magnitude at most the float epsilon) have no effect.
    float m_fPrimaryWeaponDPS = 0.0f;
    float m_fPrimaryWeaponRateOfFire = 0.0f;
    float m_fSecondaryWeaponDPS = 0.0f;
    float m_fSecondaryWeaponAmmoRegen = 0.0f;
    float m_fPlayerHP = 0.0f;
    float m_fPlayerHPAdditive = 0.0f;
    float m_fCooldownReduction = 0.0f;
    float m_fGhostingDuration = 0.0f;
    float m_fRunSpeed = 0.0f;
    // Starts at 1 while the factors above start at 0, so resetting the whole group to a single
    // value would change what a fresh record does.
    float m_fHealing = 1.0f;
    MXArray<GHProjectData_EquipmentVariantRef*> m_apExcludedWeaponCategories; // owned
    // NONE, the default, names no event, so such a record contributes through its factors alone.
    eGHUpgradeActionTrigger m_eGHUpgradeActionTrigger = UPGRADEACTION_NONE;
    bool m_bUseAim = true;
    GHProjectData_ShotPattern* m_pOnTriggerPattern = nullptr;       // not owned
    // Compared with the draw inclusively: at 0.25 a draw of 0.2 or of exactly 0.25 fires and 0.3
    // does not. The default of 1 always fires, because draws stay below 1.
    float m_fChance = 1.0f;                                         // 0-1
    MXArray<GHProjectData_UpgradeCondition*> m_apUpgradeConditions; // owned; all must hold

    virtual eGHUpgradeActionTrigger GetActionTrigger() const { return m_eGHUpgradeActionTrigger; }
    virtual GHProjectData_ShotPattern* GetOnTriggerPattern() const { return m_pOnTriggerPattern; }
    virtual bool GetUseAim() const { return m_bUseAim; }
    // ActionFires reads m_fChance directly, so overriding this getter alone leaves the odds of
    // firing as they are.
    virtual float GetChance() const { return m_fChance; }

    // Every condition holds for the player slot (an empty list always holds).
    bool TestConditions(uint32_t playerIndex) const;
    // Whether the action fires for a draw in [0, 1): a chance of 0 or below never fires, even on a draw
    // of exactly 0.
    bool ActionFires(float draw) const { return m_fChance > 0.0f && draw <= m_fChance; }

    const std::string& GetName() const override { return m_strName; }
    const std::string& GetDescription() const override { return m_strDescription; }
    const std::string& GetIcon() const override { return m_strIcon; }
    uint32_t GetMaxStackSize() const override { return m_ulMaxStackSize; }
    uint32_t GetRandomWeight() const override { return m_ulRandomWeight; }
    // The major upgrades override this with an empty body; here there are conditions to evaluate
    // for the given slot.
    void EvaluateConditions(float value, uint32_t playerIndex) override;
    void ModifyAttributeMultiplicative(uint32_t playerIndex, uint32_t stacks, float& value,
                                       eGHItemAttributeType attribute,
                                       const GHProjectData_EquipmentWeaponInstance* weapon) override;
    void ModifyAttributeAdditive(uint32_t playerIndex, uint32_t stacks, float& value,
                                 eGHItemAttributeType attribute,
                                 const GHProjectData_EquipmentWeaponInstance* weapon) override;
    void ApplyEquipmentStats(uint32_t playerIndex, uint32_t stacks, GHEquipmentStats& stats) override;
    void AddShotEffects(uint32_t playerIndex, uint32_t stacks, GHWorld_ProjectileShotInfo& shot,
                        bool proc) override;
    // Says only that there is nothing for the proc pass. The upgrade still takes part in shots
    // through AddShotEffects.
    bool HasProcShotEffects(bool) override { return false; }
    // Asked per weapon: `primaryWeapon` says which of the two the category belongs to. One
    // embedded upgrade that answers true makes the whole meta upgrade unsuitable.
    bool IsWeaponCategoryExcluded(const GHProjectData_EquipmentVariant* category,
                                  bool primaryWeapon) override;
};

// Holds hero abilities that are switched on by their data, without separate flags: a positive
// duration or a set pattern grants the ability. A default-constructed one, as found in a meta
// upgrade that doesn't use this part, therefore grants none of those.
class GHProjectData_UpgradeMajor : public MXXRefObject<GHProjectData_UpgradeMajor>, public GHPlayerUpgrade
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_UpgradeMajor)
    MX_DECLARE_TYPE(GHProjectData_UpgradeMajor)
    GHProjectData_UpgradeMajor() = default;
    GHProjectData_UpgradeMajor(const GHProjectData_UpgradeMajor&) = delete;
    GHProjectData_UpgradeMajor& operator=(const GHProjectData_UpgradeMajor&) = delete;
    ~GHProjectData_UpgradeMajor() override;

    std::string m_strName;
    std::string m_strDescription;
    std::string m_strIcon;
    uint32_t m_ulRandomWeight = 1;
    // Scales with the stack count: a value of 2 at 3 stacks stands for 6 jumps.
    uint32_t m_ulJumpJetJumps = 0;                                // per stack
    MXProjectData_Core_Raw_ActorPrefab* m_pSpawnPrefab = nullptr; // not owned
    // The -1 is a marker and not a length of time, so clamping negative delays to 0 would lose the
    // distinction.
    float m_fSpawnDelay = 0.0f;                                   // seconds; -1 spawns once at once
    float m_fHoverBootsDuration = 0.0f;                           // per stack; above 0 grants hover boots
    // The pointer is the switch. A hover duration below without a pattern here does not grant the
    // dive slam.
    GHProjectData_ShotPattern* m_pDiveSlamProjectile = nullptr;   // not owned; set grants the dive slam
    float m_fDiveSlamHoverDuration = 0.0f;
    GHProjectData_ShotPattern* m_pWrathArmorProjectile = nullptr; // not owned; set grants wrathful armour
    uint32_t m_ulNumOrbitalShields = 0;
    float m_fOrbitalShieldSpawnTime = 0.0f;
    float m_fFireWalkDuration = 0.0f; // above 0 grants the fire walk
    float m_fFireWalkHazardSpawnTime = 0.0f;
    MXArray<GHProjectData_EquipmentVariantRef*> m_apExcludedWeaponCategories; // owned

    const std::string& GetName() const override { return m_strName; }
    const std::string& GetDescription() const override { return m_strDescription; }
    const std::string& GetIcon() const override { return m_strIcon; }
    uint32_t GetMaxStackSize() const override { return 1; }
    uint32_t GetRandomWeight() const override { return m_ulRandomWeight; }
    void EvaluateConditions(float, uint32_t) override {}
    // Hero abilities are not weapon attributes, so both attribute hooks leave the running value as
    // it is.
    void ModifyAttributeMultiplicative(uint32_t, uint32_t, float&, eGHItemAttributeType,
                                       const GHProjectData_EquipmentWeaponInstance*) override
    {
    }
    void ModifyAttributeAdditive(uint32_t, uint32_t, float&, eGHItemAttributeType,
                                 const GHProjectData_EquipmentWeaponInstance*) override
    {
    }
    // The only hook through which this kind contributes to a fold; the attribute and shot hooks
    // are empty.
    void ApplyEquipmentStats(uint32_t playerIndex, uint32_t stacks, GHEquipmentStats& stats) override;
    void AddShotEffects(uint32_t, uint32_t, GHWorld_ProjectileShotInfo&, bool) override {}
    bool HasProcShotEffects(bool) override { return false; }
    bool IsWeaponCategoryExcluded(const GHProjectData_EquipmentVariant* category,
                                  bool primaryWeapon) override;
};

// The older upgrade record: still declared, held by no list.
class GHProjectData_Upgrade : public MXXRefObject<GHProjectData_Upgrade>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_Upgrade)
    GHProjectData_Upgrade() = default;
    GHProjectData_Upgrade(const GHProjectData_Upgrade&) = delete;
    GHProjectData_Upgrade& operator=(const GHProjectData_Upgrade&) = delete;

    std::string m_strName = "Name This Upgrade";
    std::string m_strDescription = "Long text about the upgrade here.";
    std::string m_strIcon;
    eQVNUpgrades m_eUpgrade = QVNUPGRADE_NONE;
    uint32_t m_uiMaxPicks = 3;
    float m_fBaseValue = 0.0f;
    float m_fLevelValue = 0.0f;
    float m_fMaxValue = 0.0f;
    float m_fOtherValue = 0.0f;
    float m_fSecondValue = 0.0f;
};

// Contains its four upgrades as objects, not pointers, despite their m_p prefix. They always exist
// and live exactly as long as this record, so pointers from GetUpgrades must not be deleted or
// kept beyond it. Since those parts cannot be copied, neither can this.
class GHProjectData_MetaUpgrade : public MXXRefObject<GHProjectData_MetaUpgrade>, public MXTypedObject
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_MetaUpgrade)
    MX_DECLARE_TYPE(GHProjectData_MetaUpgrade)
    GHProjectData_MetaUpgrade() = default;
    GHProjectData_MetaUpgrade(const GHProjectData_MetaUpgrade&) = delete;
    GHProjectData_MetaUpgrade& operator=(const GHProjectData_MetaUpgrade&) = delete;
    // The default is enough: the embedded upgrades release what they own in their own destructors,
    // and the associated effect belongs to someone else.
    ~GHProjectData_MetaUpgrade() override = default;

    virtual const std::string& GetName() const { return m_strName; }
    virtual const std::string& GetDescription() const { return m_strDescription; }
    virtual const std::string& GetIcon() const { return m_strIcon; }
    virtual uint32_t GetMaxPicks() const { return m_uiMaxPicks; }

    // The embedded upgrades in the order every fold calls them: primary weapon, secondary weapon, hero
    // major, minor.
    void GetUpgrades(GHPlayerUpgrade* (&out)[4]);
    // Whether no embedded upgrade excludes the weapons' categories; a null category asks nothing.
    bool SuitsWeaponCategories(const GHProjectData_EquipmentVariant* primaryCategory,
                               const GHProjectData_EquipmentVariant* secondaryCategory);

    // A record nobody has named still carries this prompt, so testing for an empty name does not
    // find it.
    std::string m_strName = "Name This Upgrade";
    // Sixteen bits, so 65535 is the highest ID. New records all start at 0 and share that ID until
    // each is given its own.
    uint16_t m_uiUpgradeID = 0;
    std::string m_strDescription = "Long text about the upgrade here.";
    std::string m_strIcon;
    std::string m_strHowToUnlock;
    uint32_t m_uiMaxPicks = 3;     // most copies one run may hold
    // Since the default is 0, a new record stays out of pickup draws until it gets a weight.
    // Weights count relative to the others on offer: 30 against 10 is drawn three times in four.
    uint16_t m_uiRarityWeight = 0; // weight in an item pickup's draw; 0 is never drawn
    uint16_t m_uiRarityLevel = 0;
    uint32_t m_uiMaxDropCount = 0; // 0: no limit
    bool m_bIsVisible = true;
    // Declared in the same order in which GetUpgrades lists them, and that is the order the folds
    // follow. Reordering the calls could change folded values and would have to happen on every
    // peer alike.
    GHProjectData_UpgradeMajorPrimaryWeapon m_pMajorPrimaryWeapon;
    GHProjectData_UpgradeMajorSecondaryWeapon m_pMajorSecondaryWeapon;
    GHProjectData_UpgradeMajor m_pMajorHero;
    GHProjectData_UpgradeMinor m_pMinorHero;
    MXProjectData_Core_Raw_Effect* m_pAssociatedEffect = nullptr; // not owned
    // The text itself is the flag, so even a single blank makes the record a story unlock.
    std::string m_strStoryContents;                               // non-empty: a story unlock
    std::string m_strBonusLine;
    eGHStoryBackgroundUIType m_eStoryBackgroundType = STORYBACKGROUND_BLUEPRINT;
};

// The distinct meta upgrades of a run with the number of times each occurs, in order of first occurrence
// (never by address: peers must fold in the same order). Null entries are skipped.
struct tGHMetaUpgradeStack
{
    // Borrowed from the run, which in turn refers to records owned by the upgrades table. The
    // entry must not outlive the record.
    GHProjectData_MetaUpgrade* m_pMetaUpgrade = nullptr;
    uint32_t m_ulStacks = 0;
};
// A run of A, B, null, A gives A with 2 stacks and then B with 1. The result is a snapshot, so it
// has to be counted again whenever the run changes; otherwise the folds work with old stack
// counts.
void GHCountMetaUpgradeStacks(const MXArray<GHProjectData_MetaUpgrade*>& run,
                              std::vector<tGHMetaUpgradeStack>& out);

// The run's upgrades folded in: each distinct meta upgrade once, its four upgrades in GetUpgrades order.
void GHFoldAttributeMultiplicative(const std::vector<tGHMetaUpgradeStack>& stacks, uint32_t playerIndex,
                                   float& value, eGHItemAttributeType attribute,
                                   const GHProjectData_EquipmentWeaponInstance* weapon);
// Kept apart from the multiplicative fold so that the caller decides which comes first. The order
// matters: 100 with a factor of 1.5 and an addition of 10 gives 160 when scaled first and 165 when
// added first.
void GHFoldAttributeAdditive(const std::vector<tGHMetaUpgradeStack>& stacks, uint32_t playerIndex,
                             float& value, eGHItemAttributeType attribute,
                             const GHProjectData_EquipmentWeaponInstance* weapon);
void GHFoldEquipmentStats(const std::vector<tGHMetaUpgradeStack>& stacks, uint32_t playerIndex,
                          GHEquipmentStats& stats);
// Changes the shot in place, so folding twice into the same shot in the same pass would offer the
// effects twice.
void GHFoldShotEffects(const std::vector<tGHMetaUpgradeStack>& stacks, uint32_t playerIndex,
                       GHWorld_ProjectileShotInfo& shot, bool proc);
// Hero major and minor upgrades always answer false, so only the two weapon upgrades of a meta
// upgrade can make this true.
bool GHFoldHasProcShotEffects(const std::vector<tGHMetaUpgradeStack>& stacks, bool primaryWeapon);

// An item pickup's draw among offered meta upgrades by rarity weight: null when every weight is 0. The
// draw takes two generator steps when the weights sum beyond 32767, so every entry stays reachable.
GHProjectData_MetaUpgrade* GHDrawMetaUpgradeByRarity(const std::vector<GHProjectData_MetaUpgrade*>& offered,
                                                     MXRandomGeneratorCRT& random);

// Root of the resource and sole owner of its records. Runs, unlock conditions and pickups refer to
// meta upgrades by plain pointer, so the table has to outlive them all.
struct GHProjectData_UpgradesTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_UpgradesTopLevel)
    GHProjectData_UpgradesTopLevel() = default;
    GHProjectData_UpgradesTopLevel(const GHProjectData_UpgradesTopLevel&) = delete;
    GHProjectData_UpgradesTopLevel& operator=(const GHProjectData_UpgradesTopLevel&) = delete;
    // Ends the life of all listed records, after which pointers to them held anywhere else dangle.
    ~GHProjectData_UpgradesTopLevel();

    // Every listed object is owned by this table.
    MXArray<GHProjectData_MetaUpgrade*> m_apMetaUpgrades;
    // Entries in these lists are objects in their own right. The address of a part embedded in a
    // meta upgrade must not be added, because the table would then destroy memory inside another
    // record.
    MXArray<GHProjectData_UpgradeMinor*> m_apMinorUpgrades;
    MXArray<GHProjectData_UpgradeMajor*> m_apMajorUpgrades;
    MXArray<GHProjectData_UpgradeMajorPrimaryWeapon*> m_apMajorPWUpgrades;
    MXArray<GHProjectData_UpgradeMajorSecondaryWeapon*> m_apMajorSWUpgrades;
};
