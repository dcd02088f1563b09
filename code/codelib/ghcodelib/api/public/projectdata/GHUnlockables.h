// What the player earns across runs: top-level unlockables list conditions on the saved progress, each
// condition lists the records it grants, and a record names a hero class, an upgrade prefab and an
// achievement. Conditions report how far the player has come towards them.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Foundation/MXTypedObject.h"
#include "Reflection/MXArray.h"
#include "TypeManager/MXObjectFactory.h"
#include "codelib/GHReflection.h"
#include "playerdata/GHPlayerDataTypes.h"

#include <cstdint>
#include <string>

class GHProjectData_Achievement;
class GHProjectData_EquipmentVariant;
class GHProjectData_HeroClass;
class GHPlayerData;
class GHProjectData_MetaUpgrade;
class MXProjectData_Core_Raw_ActorPrefab;
struct GHProjectData_Unlockable;

// One requirement on the saved progress. Kinds are created by name (the base never is) and hold what they
// unlock; the records belong to the condition.
class GHUnlockCondition : public MXTypedObject
{
    MX_DECLARE_TYPE(GHUnlockCondition)
    GHUnlockCondition() = default;
    GHUnlockCondition(const GHUnlockCondition&) = delete;
    GHUnlockCondition& operator=(const GHUnlockCondition&) = delete;
    ~GHUnlockCondition() override;

    // Whether a record of this condition names the object as its hero class, upgrade prefab or achievement.
    bool Unlocks(const void* object) const;
    // Whether the condition holds for the session's profile now. `progress`, when given, is always written:
    // 0, then where the kind defines one the progress in [0, 1]. Without a profile nothing holds.
    bool Test(float* progress) const;
    // The same test against a profile the caller already has (null: nothing holds).
    virtual bool TestFor(GHPlayerData* profile, float* progress) const = 0;

    MXArray<GHProjectData_Unlockable*> m_apUnlocks; // owned
};

class GHProjectData_UnlockCondition_RunsCompleted final : public GHUnlockCondition
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_UnlockCondition_RunsCompleted)
    MX_DECLARE_TYPE(GHProjectData_UnlockCondition_RunsCompleted)
    bool TestFor(GHPlayerData* profile, float* progress) const override;

    uint64_t m_ulRequireSuccessRuns = 0;
    uint64_t m_ulRequireFailureRuns = 0;
    uint64_t m_ulRequireAnyRuns = 0;
    GHProjectData_HeroClass* m_pHeroClass = nullptr; // not owned; the class in play must be it, null: any
};

class GHProjectData_UnlockCondition_Kill final : public GHUnlockCondition
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_UnlockCondition_Kill)
    MX_DECLARE_TYPE(GHProjectData_UnlockCondition_Kill)
    bool TestFor(GHPlayerData* profile, float* progress) const override;

    eKillCategory m_eKillCategory = KILLCATEGORY_NONE;
    uint32_t m_ulKillCount = 0;
    GHProjectData_HeroClass* m_pHeroClass = nullptr; // not owned; kills made with it count, null: all
};

enum eGHProjectData_UnlockCondition_PickupType : int32_t
{
    GHUNLOCKPICKUP_NONE = 0,
    GHUNLOCKPICKUP_HEALTH = 1,
    GHUNLOCKPICKUP_KEY_NORMAL = 2,
    GHUNLOCKPICKUP_KEY_BIG = 3,
    GHUNLOCKPICKUP_GOLD = 4,
    GHUNLOCKPICKUP_COUNT = 5,
};
template <> struct MXEnumDeclaration<eGHProjectData_UnlockCondition_PickupType>
{
    static constexpr int32_t kCount = GHUNLOCKPICKUP_COUNT;
    static void Declare(MXEnumConverterBase& table);
};

class GHProjectData_UnlockCondition_Pickup final : public GHUnlockCondition
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_UnlockCondition_Pickup)
    MX_DECLARE_TYPE(GHProjectData_UnlockCondition_Pickup)
    bool TestFor(GHPlayerData* profile, float* progress) const override;

    eGHProjectData_UnlockCondition_PickupType m_ePickupType = GHUNLOCKPICKUP_NONE;
    uint32_t m_uiPickupCount = 0;                    // compared with the all-time total
    GHProjectData_HeroClass* m_pHeroClass = nullptr; // not owned; the class in play must be it, null: any
};

class GHProjectData_UnlockCondition_UnlockedUpgrades final : public GHUnlockCondition
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_UnlockCondition_UnlockedUpgrades)
    MX_DECLARE_TYPE(GHProjectData_UnlockCondition_UnlockedUpgrades)
    bool TestFor(GHPlayerData* profile, float* progress) const override;

    GHProjectData_HeroClass* m_pHeroClass = nullptr; // not owned
    // Not owned; null slots are ignored.
    GHProjectData_MetaUpgrade* m_pMeta0 = nullptr;
    GHProjectData_MetaUpgrade* m_pMeta1 = nullptr;
    GHProjectData_MetaUpgrade* m_pMeta2 = nullptr;
    GHProjectData_MetaUpgrade* m_pMeta3 = nullptr;
    GHProjectData_MetaUpgrade* m_pMeta4 = nullptr;
};

class GHProjectData_UnlockCondition_PickedupUpgrades final : public GHUnlockCondition
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_UnlockCondition_PickedupUpgrades)
    MX_DECLARE_TYPE(GHProjectData_UnlockCondition_PickedupUpgrades)
    bool TestFor(GHPlayerData* profile, float* progress) const override;

    GHProjectData_HeroClass* m_pHeroClass = nullptr; // not owned; whose pickups count, null: anyone's
    // Not owned; null slots are ignored.
    GHProjectData_MetaUpgrade* m_pMeta0 = nullptr;
    GHProjectData_MetaUpgrade* m_pMeta1 = nullptr;
    GHProjectData_MetaUpgrade* m_pMeta2 = nullptr;
    GHProjectData_MetaUpgrade* m_pMeta3 = nullptr;
    GHProjectData_MetaUpgrade* m_pMeta4 = nullptr;
    GHProjectData_MetaUpgrade* m_pMeta5 = nullptr;
    GHProjectData_MetaUpgrade* m_pMeta6 = nullptr;
    GHProjectData_MetaUpgrade* m_pMeta7 = nullptr;
    GHProjectData_MetaUpgrade* m_pMeta8 = nullptr;
    GHProjectData_MetaUpgrade* m_pMeta9 = nullptr;
};

// What a prefab's item pickup carries: its first actor code of that type that carries a meta upgrade (else
// its first of that type); all clear without one.
struct tGHItemPickupInfo
{
    bool m_bHasPickup = false;
    GHProjectData_MetaUpgrade* m_pMetaUpgrade = nullptr;
    bool m_bLocked = false;
    bool m_bOnlyDroppedWhenPickedUp = false;
    GHProjectData_EquipmentVariant* m_pCategory = nullptr; // the item it offers
};
tGHItemPickupInfo GHGetItemPickupInfo(const MXProjectData_Core_Raw_ActorPrefab* prefab);
// The meta upgrade of the prefab's item pickup; with `lockedOnly`, only when the pickup is locked.
GHProjectData_MetaUpgrade* GHGetItemPickupMetaUpgrade(const MXProjectData_Core_Raw_ActorPrefab* prefab,
                                                      bool lockedOnly);
// The prefab when its pickup carries a meta upgrade, else the first of its child prefabs (depth first) that
// does, searched while `depth` stays below `limit`; null when none does.
const MXProjectData_Core_Raw_ActorPrefab*
GHFindPrefabWithMetaUpgradePickup(const MXProjectData_Core_Raw_ActorPrefab* prefab, bool lockedOnly,
                                  uint32_t depth, uint32_t limit);
// The meta upgrade that the prefab's pickup, or a pickup of a prefab it instances directly, carries.
GHProjectData_MetaUpgrade* GHGetPrefabMetaUpgrade(const MXProjectData_Core_Raw_ActorPrefab* prefab);

// One thing a condition grants.
struct GHProjectData_Unlockable
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_Unlockable)
    // Grants the record to the player: the hero class, then the meta upgrade that the upgrade prefab's item
    // pickup carries (in the prefab or one it instances directly; only one that needs unlocking), then the
    // achievement through the platform. What the player has already is left alone.
    void Apply(GHPlayerData& player) const;

    std::string m_strDisplayMsg;
    GHProjectData_HeroClass* m_pHeroClass = nullptr;                // not owned
    MXProjectData_Core_Raw_ActorPrefab* m_pUpgradePrefab = nullptr; // not owned
    GHProjectData_Achievement* m_pAchievement = nullptr;            // not owned
};

// A condition chosen by type in the editor. The stored type must be a condition kind: anything else is
// dropped when loaded, with a warning.
struct GHProjectData_UnlockCondition
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_UnlockCondition)
    GHProjectData_UnlockCondition() = default;
    GHProjectData_UnlockCondition(const GHProjectData_UnlockCondition&) = delete;
    GHProjectData_UnlockCondition& operator=(const GHProjectData_UnlockCondition&) = delete;
    ~GHProjectData_UnlockCondition();

    void PostLoad();
    // The condition, or null when the entry holds none.
    GHUnlockCondition* GetCondition() const;

    std::string m_strName;
    MXReflectedDataType* m_pDataType = nullptr; // not owned
    void* m_pData = nullptr;                    // owned: destroyed through m_pDataType
};

class GHProjectData_TopLevelUnlockable : public MXXRefObject<GHProjectData_TopLevelUnlockable>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_TopLevelUnlockable)
    GHProjectData_TopLevelUnlockable() = default;
    GHProjectData_TopLevelUnlockable(const GHProjectData_TopLevelUnlockable&) = delete;
    GHProjectData_TopLevelUnlockable& operator=(const GHProjectData_TopLevelUnlockable&) = delete;
    ~GHProjectData_TopLevelUnlockable() override;

    // Whether every condition holds; an entry without a condition does not (warned), so a broken entry
    // never unlocks anything.
    // Inline: every kill asks each pending unlockable.
    bool AllConditionsHold() const { return ConditionsHold(false); }
    // The unlockables world code's rule: entries without a condition do not count.
    bool ConditionsWithDataHold() const { return ConditionsHold(true); }

    std::string m_strName;
    MXArray<GHProjectData_UnlockCondition*> m_apUnlockConditions; // owned

private:
    bool ConditionsHold(bool emptyHolds) const;

    mutable bool m_bWarnedEmptyCondition = false; // one warning per broken entry, not one per test
    mutable uint32_t m_uiLastFailedCondition = 0; // tested first next time; never saved
};
