/*
 * Decides when unlockable content is earned and grants it. A top-level unlockable holds typed
 * entries, each wrapping one condition object built from its reflected type; ConditionsHold asks
 * them against one player profile and is true only when none fails. The condition kinds compare
 * the profile's counters or upgrade records with their own requirements and can report progress
 * from 0 to 1. Granting is separate: Apply on an unlockable record opens the hero class, the
 * upgrade found in a pickup prefab and the platform achievement. PostLoad has to check a loaded
 * entry's type before its condition is used, because GetCondition casts without a check.
 */
#include "projectdata/GHUnlockables.h"

#include "Foundation/MXError.h"
#include "Platform/MXPlatformServiceAchievement.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectedClassType.h"
#include "Reflection/MXReflectionInterface.h"
#include "TypeManager/MXTypeManager.h"
#include "projectdata/GHEquipmentVariant.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_Interface.h"
#include "projectdata/GHUpgrades.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <source_location>
#include <string>
#include <vector>

namespace
{
constexpr const char* kGHUnlockPickupTypeNames[] = {"none", "health", "key_normal", "key_big", "gold"};
static_assert(std::size(kGHUnlockPickupTypeNames) == GHUNLOCKPICKUP_COUNT);

// The share is capped at 1: 3 of 4 gives 0.75 and 9 of 4 gives 1. The caller must rule out a
// requirement of zero, which each caller here does before the call.
float GHUnlockRatio(uint64_t have, uint64_t required)
{
    return std::min(1.0f, static_cast<float>(have) / static_cast<float>(required));
}

// Reads the class from the first run slot only; null means no run data there, or a run without a
// class.
const GHProjectData_HeroClass* GHUnlockClassInPlay(const GHPlayerData& data)
{
    return data.m_ppRunData[0] ? data.m_ppRunData[0]->m_pClass : nullptr;
}

// Only a differing class in play fails the restriction; a missing one on either side passes.
bool GHUnlockClassRestrictionPasses(const GHPlayerData& data, const GHProjectData_HeroClass* required)
{
    const GHProjectData_HeroClass* inPlay = GHUnlockClassInPlay(data);
    return !inPlay || !required || inPlay == required;
}

const char* GHUnlockClassName(const GHProjectData_HeroClass* heroClass)
{
    return heroClass ? heroClass->m_strName.c_str() : "<null>";
}

// The profile's unlock statistics, or null (then nothing holds). Not const: the upgrade query keeps its
// flag lists in step with the unlocked list.
GHPlayerUnlockableData* GHUnlockData(GHPlayerData* profile)
{
    return profile ? profile->m_pUnlockables : nullptr;
}

// Out of line and cold: its text buffer would otherwise give every test, which almost always fails, a
// large stack frame.
template <typename... Args>
[[gnu::noinline, gnu::cold]] void GHUnlockLogSuccess(const std::source_location& location, const char* format,
                                                     Args... args)
{
    MXMessageText text;
    MXFormatLocatedText(text, location, format, args...);
    MXLog("Default", MX_LOG_INFO, text.c_str());
}

// Whether every named upgrade meets `met`; the share that does is the progress, when one is named. Null
// slots are skipped, and every slot is asked even after a miss so that the share is right.
template <typename Met>
bool GHUnlockAllUpgradesMet(std::initializer_list<const GHProjectData_MetaUpgrade*> slots, float* progress,
                            Met met)
{
    // Only named slots count. With three named and two met the progress becomes 2/3 and the result
    // is false. With none named both counts stay 0: the result is true and the progress keeps what
    // the caller put there.
    uint32_t wanted = 0;
    uint32_t reached = 0;
    for (const GHProjectData_MetaUpgrade* upgrade : slots)
    {
        if (!upgrade)
            continue;
        ++wanted;
        if (met(upgrade))
            ++reached;
    }
    if (progress && wanted != 0)
        *progress = GHUnlockRatio(reached, wanted);
    return reached == wanted;
}

// Every kind declares what it unlocks first.
template <typename T> void GHDeclareUnlockConditionBase(MXReflectedTypeDeclaration<T>& declaration)
{
    declaration.PointerArray(&T::m_apUnlocks, "m_apUnlocks", GHTypeByName("GHProjectData_Unlockable"));
}

// The upgrade kinds: what they unlock, the hero class, then the meta-upgrade slots "m_pMeta0" on.
template <typename T>
void GHDeclareUnlockUpgradeSlots(MXReflectedTypeDeclaration<T>& declaration,
                                 std::initializer_list<GHProjectData_MetaUpgrade * T::*> slots)
{
    GHDeclareUnlockConditionBase(declaration);
    GHDeclareAssetReference(declaration, &T::m_pHeroClass, "m_pHeroClass", "GHProjectData_HeroClass");
    // The name comes from the place in the list, not from the member, so callers must pass the
    // slots in ascending order without gaps; otherwise a member would be declared under another
    // slot's name.
    uint32_t index = 0;
    for (GHProjectData_MetaUpgrade* T::*slot : slots)
    {
        const std::string name = "m_pMeta" + std::to_string(index++);
        GHDeclareAssetReference(declaration, slot, name.c_str(), "GHProjectData_MetaUpgrade");
    }
}
} // namespace

void MXEnumDeclaration<eGHProjectData_UnlockCondition_PickupType>::Declare(MXEnumConverterBase& table)
{
    GHAddEnumNames(table, kGHUnlockPickupTypeNames);
}

// ---- the abstract condition

MX_IMPLEMENT_ABSTRACT_TYPE(GHUnlockCondition, MXTypedObject)

GHUnlockCondition::~GHUnlockCondition()
{
    // The records are owned; the hero classes, prefabs and achievements they point to are not
    // deleted here.
    for (GHProjectData_Unlockable* record : m_apUnlocks)
        delete record;
}

// Convenience form for the current condition player. A caller with many conditions can fetch the
// profile once and call TestFor, as ConditionsHold does.
bool GHUnlockCondition::Test(float* progress) const
{
    return TestFor(GHGetConditionPlayerData(), progress);
}

// Compares by address, so the object may be a hero class, a prefab or an achievement without the
// caller saying which. Null records are skipped.
bool GHUnlockCondition::Unlocks(const void* object) const
{
    for (const GHProjectData_Unlockable* record : m_apUnlocks)
        if (record && (object == record->m_pHeroClass || object == record->m_pUpgradePrefab ||
                       object == record->m_pAchievement))
            return true;
    return false;
}

// ---- runs completed

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHProjectData_UnlockCondition_RunsCompleted, "GHUnlockCondition")

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_UnlockCondition_RunsCompleted, declaration)
{
    using T = GHProjectData_UnlockCondition_RunsCompleted;
    GHDeclareUnlockConditionBase(declaration);
    MX_MEMBER(declaration, m_ulRequireSuccessRuns);
    MX_MEMBER(declaration, m_ulRequireFailureRuns);
    MX_MEMBER(declaration, m_ulRequireAnyRuns);
    GHDeclareAssetReference(declaration, &T::m_pHeroClass, "m_pHeroClass", "GHProjectData_HeroClass");
}

// Every non-zero run requirement must be met, and the class in play must not differ from the named
// one. The progress covers the run counts alone, so it can reach 1 while the class restriction
// still makes the test fail.
bool GHProjectData_UnlockCondition_RunsCompleted::TestFor(GHPlayerData* profile, float* progress) const
{
    // Cleared before the first early return, so that a missing profile reports 0 and not an old
    // value.
    if (progress)
        *progress = 0.0f;
    const GHPlayerData* data = profile;
    const GHPlayerUnlockableData* unlocks = GHUnlockData(profile);
    if (!unlocks)
        return false;
    const uint64_t success = unlocks->m_ulNumRunsSuccess;
    const uint64_t failed = unlocks->m_ulNumRunsFailed;
    if (progress)
    {
        // Averages the requirements in use, each capped at 1 so that a surplus in one cannot hide
        // a shortfall in another. Needing 10 successes and 4 failures with 5 and 4 on record gives
        // (0.5 + 1) / 2 = 0.75. A requirement of 0 is left out, which also avoids dividing by it.
        float sum = 0.0f;
        uint32_t taken = 0;
        for (auto [have, required] :
             {std::pair{success, m_ulRequireSuccessRuns}, std::pair{failed, m_ulRequireFailureRuns},
              std::pair{success + failed, m_ulRequireAnyRuns}})
            if (required != 0)
            {
                sum += GHUnlockRatio(have, required);
                ++taken;
            }
        if (taken != 0)
            *progress = std::min(1.0f, sum / static_cast<float>(taken));
    }
    if (success < m_ulRequireSuccessRuns || failed < m_ulRequireFailureRuns ||
        success + failed < m_ulRequireAnyRuns)
        return false;
    if (!GHUnlockClassRestrictionPasses(*data, m_pHeroClass))
        return false;
    GHUnlockLogSuccess(
        std::source_location::current(),
        "unlockcondition_runscompleted succeeded: successruns:%llu failureruns:%llu anyruns:%llu "
        "heroclass:%s",
        static_cast<unsigned long long>(m_ulRequireSuccessRuns),
        static_cast<unsigned long long>(m_ulRequireFailureRuns),
        static_cast<unsigned long long>(m_ulRequireAnyRuns), GHUnlockClassName(m_pHeroClass));
    return true;
}

// ---- kills

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHProjectData_UnlockCondition_Kill, "GHUnlockCondition")

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_UnlockCondition_Kill, declaration)
{
    using T = GHProjectData_UnlockCondition_Kill;
    GHDeclareUnlockConditionBase(declaration);
    MX_MEMBER(declaration, m_eKillCategory);
    MX_MEMBER(declaration, m_ulKillCount);
    GHDeclareAssetReference(declaration, &T::m_pHeroClass, "m_pHeroClass", "GHProjectData_HeroClass");
}

// Holds once the kills in the category reach the required count. The hero class is passed to the
// count query instead of being compared with the class in play, so the current run's class is not
// looked at here.
bool GHProjectData_UnlockCondition_Kill::TestFor(GHPlayerData* profile, float* progress) const
{
    if (progress)
        *progress = 0.0f;
    // Category "none" and values past the table never hold.
    if (m_eKillCategory < 1 || m_eKillCategory > KILLCATEGORY_BATTLE_GATE_4)
        return false;
    const GHPlayerUnlockableData* unlocks = GHUnlockData(profile);
    if (!unlocks)
        return false;
    // A family head counts its whole family.
    const uint32_t kills = unlocks->GetKillCount(static_cast<uint32_t>(m_eKillCategory), true, m_pHeroClass);
    // With a count of 0 there is no ratio to take: the progress stays 0 although the comparison
    // below holds.
    if (progress && m_ulKillCount != 0)
        *progress = GHUnlockRatio(kills, m_ulKillCount);
    return kills >= m_ulKillCount;
}

// ---- pickups

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHProjectData_UnlockCondition_Pickup, "GHUnlockCondition")

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_UnlockCondition_Pickup, declaration)
{
    using T = GHProjectData_UnlockCondition_Pickup;
    GHDeclareUnlockConditionBase(declaration);
    MX_MEMBER(declaration, m_ePickupType);
    MX_MEMBER(declaration, m_uiPickupCount);
    GHDeclareAssetReference(declaration, &T::m_pHeroClass, "m_pHeroClass", "GHProjectData_HeroClass");
}

// The pickup type selects one profile counter, which must reach the required count; the class
// restriction is then checked against the run in play.
bool GHProjectData_UnlockCondition_Pickup::TestFor(GHPlayerData* profile, float* progress) const
{
    if (progress)
        *progress = 0.0f;
    const GHPlayerData* data = profile;
    const GHPlayerUnlockableData* unlocks = GHUnlockData(profile);
    if (!unlocks)
        return false;
    uint32_t counter = 0;
    switch (m_ePickupType)
    {
    case GHUNLOCKPICKUP_HEALTH:
        counter = unlocks->m_uiHealthPickedup;
        break;
    case GHUNLOCKPICKUP_KEY_NORMAL:
        counter = unlocks->m_uiKeysPickedup_Normal;
        break;
    case GHUNLOCKPICKUP_KEY_BIG:
        counter = unlocks->m_uiKeysPickedup_Big;
        break;
    case GHUNLOCKPICKUP_GOLD:
        counter = unlocks->m_uiGoldPickedup;
        break;
    // Type none and unknown values have no counter and never hold, even with a required count of
    // 0.
    default:
        return false;
    }
    if (progress && m_uiPickupCount != 0)
        *progress = GHUnlockRatio(counter, m_uiPickupCount);
    if (counter < m_uiPickupCount)
        return false;
    // Checked last, after the progress is written, so the progress can be full while a different
    // class in play keeps the condition from holding.
    return GHUnlockClassRestrictionPasses(*data, m_pHeroClass);
}

// ---- unlocked and picked-up upgrades

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHProjectData_UnlockCondition_UnlockedUpgrades, "GHUnlockCondition")

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_UnlockCondition_UnlockedUpgrades, declaration)
{
    using T = GHProjectData_UnlockCondition_UnlockedUpgrades;
    GHDeclareUnlockUpgradeSlots(declaration,
                                {&T::m_pMeta0, &T::m_pMeta1, &T::m_pMeta2, &T::m_pMeta3, &T::m_pMeta4});
}

// Each named upgrade must be reported as unlocked and as one that needs unlocking. The progress is
// written before the class restriction is asked and does not reflect it.
bool GHProjectData_UnlockCondition_UnlockedUpgrades::TestFor(GHPlayerData* profile, float* progress) const
{
    if (progress)
        *progress = 0.0f;
    const GHPlayerData* data = profile;
    GHPlayerUnlockableData* unlocks = GHUnlockData(profile);
    if (!unlocks)
        return false;
    // An upgrade that needs no unlocking can never be earned here, so it never counts as met.
    const bool met = GHUnlockAllUpgradesMet({m_pMeta0, m_pMeta1, m_pMeta2, m_pMeta3, m_pMeta4}, progress,
                                            [unlocks](const GHProjectData_MetaUpgrade* upgrade)
                                            {
                                                bool isNew = false;
                                                // The query also answers true for an upgrade that
                                                // needs no unlocking, so this flag is what tells the
                                                // two apart.
                                                bool needsUnlocking = false;
                                                return unlocks->IsUpgradeUnlocked_Meta(
                                                           upgrade, &isNew, &needsUnlocking, nullptr) &&
                                                       needsUnlocking;
                                            });
    if (!met || !GHUnlockClassRestrictionPasses(*data, m_pHeroClass))
        return false;
    GHUnlockLogSuccess(std::source_location::current(),
                       "unlockcondition_unlockedupgrades succeeded: heroclass:%s",
                       GHUnlockClassName(m_pHeroClass));
    return true;
}

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHProjectData_UnlockCondition_PickedupUpgrades, "GHUnlockCondition")

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_UnlockCondition_PickedupUpgrades, declaration)
{
    using T = GHProjectData_UnlockCondition_PickedupUpgrades;
    GHDeclareUnlockUpgradeSlots(declaration,
                                {&T::m_pMeta0, &T::m_pMeta1, &T::m_pMeta2, &T::m_pMeta3, &T::m_pMeta4,
                                 &T::m_pMeta5, &T::m_pMeta6, &T::m_pMeta7, &T::m_pMeta8, &T::m_pMeta9});
}

bool GHProjectData_UnlockCondition_PickedupUpgrades::TestFor(GHPlayerData* profile, float* progress) const
{
    if (progress)
        *progress = 0.0f;
    const GHPlayerUnlockableData* unlocks = GHUnlockData(profile);
    if (!unlocks)
        return false;
    // The class only chooses whose pickups count; the class in play does not matter.
    const bool met = GHUnlockAllUpgradesMet(
        {m_pMeta0, m_pMeta1, m_pMeta2, m_pMeta3, m_pMeta4, m_pMeta5, m_pMeta6, m_pMeta7, m_pMeta8, m_pMeta9},
        progress,
        [this, unlocks](const GHProjectData_MetaUpgrade* upgrade)
        { return unlocks->WasUpgradePickedUp(upgrade, m_pHeroClass); });
    if (!met)
        return false;
    GHUnlockLogSuccess(std::source_location::current(),
                       "unlockcondition_pickedupupgrades succeeded: heroclass:%s",
                       GHUnlockClassName(m_pHeroClass));
    return true;
}

// ---- records, entries and the top level

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_Unlockable, declaration)
{
    using T = GHProjectData_Unlockable;
    MX_MEMBER(declaration, m_strDisplayMsg).With<MXAttribute_CategoryName>("Unlock Messages");
    GHDeclareAssetReference(declaration, &T::m_pHeroClass, "m_pHeroClass", "GHProjectData_HeroClass");
    GHDeclareAssetReference(declaration, &T::m_pUpgradePrefab, "m_pUpgradePrefab",
                            "MXProjectData_Core_Raw_ActorPrefab");
    GHDeclareAssetReference(declaration, &T::m_pAchievement, "m_pAchievement", "GHProjectData_Achievement");
}

namespace
{
// A member of an item pickup's record, read by name: the pickup is known by its reflected data (the
// actor code's type "GHActorCode_ItemPickup"), and a record without the member reads as zero.
template <typename T>
T GHPickupMember(const MXProjectData_Core_Raw_ActorEntryCode& code, const char* name, int32_t kind,
                 MXReflectedDataType* pointee = nullptr)
{
    // Zero-initialised, because every failed check below falls through to returning it: an absent
    // flag reads as false and an absent pointer as null.
    T value{};
    const int32_t index = code.m_pDataType->FindMemberIndex(name);
    const MXReflectedPrimitive* member =
        index >= 0 ? code.m_pDataType->GetMemberInfo(static_cast<uint32_t>(index)) : nullptr;
    // The copy takes sizeof(T) bytes, so the stored kind has to agree with T. For pointers the
    // pointee type is compared as well, or an unrelated record would be handed back as the wanted
    // class.
    if (member && member->m_eType == kind && (!pointee || member->m_pPointerType == pointee))
        std::memcpy(&value, member->GetAddress(code.m_pData), sizeof(value));
    return value;
}

bool GHIsItemPickupCode(const MXProjectData_Core_Raw_ActorEntryCode* code)
{
    // Data and type are tested along with the name, as GHPickupMember uses both without checking.
    return code && code->m_pData && code->m_pDataType &&
           std::strcmp(code->m_pDataType->GetName(), "GHActorCode_ItemPickup") == 0;
}

// The prefabs its actors instance directly, in entry order; what sits below an instanced prefab belongs to
// that prefab.
std::vector<const MXProjectData_Core_Raw_ActorPrefab*>
GHChildPrefabs(const MXProjectData_Core_Raw_ActorPrefab& prefab)
{
    std::vector<const MXProjectData_Core_Raw_ActorPrefab*> children;
    std::vector<const MXProjectData_Core_Raw_ActorEntry*> entries(prefab.m_apActors.begin(),
                                                                  prefab.m_apActors.end());
    // The list grows while it is walked, so the loop goes by index; an iterator could be
    // invalidated by the insert. Nested actors come after the whole level above them: entries X
    // with prefab P, Y with a child holding Q, and Z with R give P, R, Q.
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const MXProjectData_Core_Raw_ActorEntry* entry = entries[i];
        if (!entry)
            continue;
        if (entry->m_pPrefab)
            children.push_back(entry->m_pPrefab);
        else
            entries.insert(entries.end(), entry->m_apChildren.begin(), entry->m_apChildren.end());
    }
    return children;
}
} // namespace

tGHItemPickupInfo GHGetItemPickupInfo(const MXProjectData_Core_Raw_ActorPrefab* prefab)
{
    // The first pickup that carries an upgrade speaks for the prefab; without one, the first pickup.
    tGHItemPickupInfo info;
    if (!prefab)
        return info;
    for (const MXProjectData_Core_Raw_ActorEntryCode* code : prefab->m_apActorCode)
    {
        if (!GHIsItemPickupCode(code))
            continue;
        GHProjectData_MetaUpgrade* upgrade = GHPickupMember<GHProjectData_MetaUpgrade*>(
            *code, "m_pMetaUpgrade", REFLECTED_POINTER, GHProjectData_MetaUpgrade::GetReflectedDataType());
        // After the first pickup only one with an upgrade can replace it. For a plain pickup
        // followed by upgrades U and V, the plain one is taken, U overwrites it and the loop stops
        // before V.
        if (info.m_bHasPickup && !upgrade)
            continue;
        info.m_bHasPickup = true;
        info.m_pMetaUpgrade = upgrade;
        info.m_bLocked = GHPickupMember<uint8_t>(*code, "m_bLocked", REFLECTED_UINT8) != 0;
        info.m_bOnlyDroppedWhenPickedUp =
            GHPickupMember<uint8_t>(*code, "m_bOnlyDroppedWhenPickedUp", REFLECTED_UINT8) != 0;
        info.m_pCategory = GHPickupMember<GHProjectData_EquipmentVariant*>(
            *code, "m_pCategory", REFLECTED_POINTER, GHProjectData_EquipmentVariant::GetReflectedDataType());
        if (upgrade)
            break;
    }
    return info;
}

GHProjectData_MetaUpgrade* GHGetItemPickupMetaUpgrade(const MXProjectData_Core_Raw_ActorPrefab* prefab,
                                                      bool lockedOnly)
{
    const tGHItemPickupInfo info = GHGetItemPickupInfo(prefab);
    // With lockedOnly, an upgrade whose pickup is not locked gives null. Only the pickup chosen by
    // GHGetItemPickupInfo is judged; a locked one later in the prefab is not looked for.
    return !lockedOnly || info.m_bLocked ? info.m_pMetaUpgrade : nullptr;
}

const MXProjectData_Core_Raw_ActorPrefab*
GHFindPrefabWithMetaUpgradePickup(const MXProjectData_Core_Raw_ActorPrefab* prefab, bool lockedOnly,
                                  uint32_t depth, uint32_t limit)
{
    // The limit counts levels: starting at depth 0 with a limit of 2 tests the prefab and its
    // direct children. It also ends the recursion if a prefab contains itself.
    if (!prefab || depth >= limit)
        return nullptr;
    if (GHGetItemPickupMetaUpgrade(prefab, lockedOnly))
        return prefab;
    // Each child is searched down to the limit before the next one, so a deep match under the
    // first child wins over a direct match in the second.
    for (const MXProjectData_Core_Raw_ActorPrefab* child : GHChildPrefabs(*prefab))
        if (const MXProjectData_Core_Raw_ActorPrefab* found =
                GHFindPrefabWithMetaUpgradePickup(child, lockedOnly, depth + 1, limit))
            return found;
    return nullptr;
}

GHProjectData_MetaUpgrade* GHGetPrefabMetaUpgrade(const MXProjectData_Core_Raw_ActorPrefab* prefab)
{
    // When the search finds nothing, its null prefab yields a default pickup info, and that
    // carries no upgrade.
    return GHGetItemPickupMetaUpgrade(GHFindPrefabWithMetaUpgradePickup(prefab, false, 0, 2), false);
}

// Grants what this record names, each part on its own: null parts are skipped, and a player
// without unlock data still has the achievement sent to the platform.
void GHProjectData_Unlockable::Apply(GHPlayerData& player) const
{
    // The class first, then the upgrade: both ask the unlock data first, so a repeat grants nothing.
    if (GHPlayerUnlockableData* unlocks = player.m_pUnlockables)
    {
        if (m_pHeroClass && !unlocks->IsHeroClassUnlocked(m_pHeroClass))
            unlocks->UnlockHeroClass(m_pHeroClass);
        // An upgrade that needs no unlocking counts as unlocked.
        GHProjectData_MetaUpgrade* upgrade = GHGetPrefabMetaUpgrade(m_pUpgradePrefab);
        bool needsUnlocking = false;
        // Both answers are needed: the upgrade is granted only if it is not yet unlocked and is of
        // the kind that must be unlocked.
        if (upgrade && !unlocks->IsUpgradeUnlocked_Meta(upgrade, nullptr, &needsUnlocking, nullptr) &&
            needsUnlocking)
            unlocks->UnlockMetaUpgrade(upgrade);
    }
    // Every call reaches the platform: whether the achievement was earned before is the platform's to know.
    if (!m_pAchievement)
        return;
    // Without platform services or an achievement service the achievement is skipped without a
    // message; the class and upgrade granted above remain.
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    if (!services || !services->GetAchievementService())
        return;
    MXPlatformServiceUser* users = services->GetUserService();
    services->GetAchievementService()->UnlockAchievement(users ? users->GetFirstActivePlayer() : nullptr,
                                                         m_pAchievement->m_ulTrophyIDPS4,
                                                         m_pAchievement->m_strName.c_str());
}

namespace
{
// Builds a new entry for a chosen condition kind: the kind's name leads to its reflected type,
// whose constructor makes the zeroed object that the entry then owns.
class GHUnlockConditionByType final : public MXAttribute_CtorByTypeInheritance::ObjectCtorBase
{
public:
    void* Create(const MXTypeInfo* typeInfo, void*, void*) override
    {
        if (!typeInfo)
            return nullptr;
        MXReflectedDataType* type =
            MXReflectionInterface::GetInstance()->FindDataType(typeInfo->m_strName.c_str());
        // The checks that can fail come before the allocation, so returning null leaves nothing
        // behind.
        if (!type)
            return nullptr;
        auto* entry = new GHProjectData_UnlockCondition;
        entry->m_strName = typeInfo->m_strName;
        entry->m_pDataType = type;
        entry->m_pData = type->GetObjectConstructor()->CreateZeroed();
        return entry;
    }
};
} // namespace

GHProjectData_UnlockCondition::~GHProjectData_UnlockCondition()
{
    // The object is destroyed through its reflected type because m_pData is untyped and a plain
    // delete could not run the right destructor.
    if (m_pData && m_pDataType)
        m_pDataType->GetObjectConstructor()->Destroy(m_pData);
}

// Drops the object of an entry whose type is no condition kind, since GetCondition would otherwise
// cast unrelated data to GHUnlockCondition.
void GHProjectData_UnlockCondition::PostLoad()
{
    if (!m_pDataType)
        return;
    // The stored type decides what is built: only a condition kind may be used as one.
    const MXTypeInfo* kind = MXTypeManagerImpl::GetInstance()->FindTypeByName(m_pDataType->GetName());
    // A type that the type manager does not know is dropped just like one with another base.
    if (kind && kind->IsDerivedFrom(*GHUnlockCondition::GetStaticType()))
        return;
    MXWarning("Unlock condition '%s' names '%s', which is no unlock condition; it is dropped.",
              m_strName.c_str(), m_pDataType->GetName());
    if (m_pData)
        m_pDataType->GetObjectConstructor()->Destroy(m_pData);
    // Both pointers are cleared together: the destructor then has nothing to destroy again, and
    // GetCondition returns null, which ConditionsHold treats as an empty entry.
    m_pData = nullptr;
    m_pDataType = nullptr;
}

GHUnlockCondition* GHProjectData_UnlockCondition::GetCondition() const
{
    // m_pData is an untyped pointer, so this cast neither checks nor adjusts it. It rests on the
    // check made in PostLoad and on newly created entries holding a condition kind.
    return static_cast<GHUnlockCondition*>(m_pData);
}

GH_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(GHProjectData_UnlockCondition, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    declaration.TypeAttribute<MXAttribute_SkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_CtorByTypeInheritance>("By Type", "GHUnlockCondition",
                                                                 new GHUnlockConditionByType());
    GHDeclareTypedRecordMembers(declaration);
}

// Deleting an entry also destroys the condition object it wraps.
GHProjectData_TopLevelUnlockable::~GHProjectData_TopLevelUnlockable()
{
    for (GHProjectData_UnlockCondition* entry : m_apUnlockConditions)
        delete entry;
}

// True when no entry fails, so a list without entries gives true. emptyHolds decides what an entry
// without a condition answers: true lets it pass, false makes it fail with a warning.
bool GHProjectData_TopLevelUnlockable::ConditionsHold(bool emptyHolds) const
{
    // Re-tested after every kill, while almost always some condition still fails: the one that failed
    // last time goes first, so a pending unlockable usually costs one test. The answer does not depend
    // on the order.
    GHPlayerData* profile = GHGetConditionPlayerData();
    const auto holds = [this, profile, emptyHolds](const GHProjectData_UnlockCondition* entry)
    {
        const GHUnlockCondition* condition = entry ? entry->GetCondition() : nullptr;
        if (!condition && emptyHolds)
            return true;
        if (!condition)
        {
            // An empty entry would otherwise unlock at once.
            if (!m_bWarnedEmptyCondition)
                MXWarning("Unlockable '%s' has an entry without a condition: it never holds.",
                          m_strName.c_str());
            // Set on the first such entry, so the warning appears once per unlockable even though
            // the test is repeated often.
            m_bWarnedEmptyCondition = true;
            return false;
        }
        return condition->TestFor(profile, nullptr);
    };
    // Typed pointer difference: the array's size() divides by its run-time element size, which here
    // cost more than the test itself.
    const std::size_t count =
        static_cast<std::size_t>(m_apUnlockConditions.end() - m_apUnlockConditions.begin());
    // The remembered index may lie past the end of a shorter list, in which case the pass starts
    // at 0. With three entries and index 2 the order is 2, 0, 1.
    const std::size_t first = m_uiLastFailedCondition < count ? m_uiLastFailedCondition : 0;
    if (count != 0 && !holds(m_apUnlockConditions[first]))
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (i != first && !holds(m_apUnlockConditions[i]))
        {
            m_uiLastFailedCondition = static_cast<uint32_t>(i);
            return false;
        }
    return true;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_TopLevelUnlockable, declaration)
{
    using T = GHProjectData_TopLevelUnlockable;
    declaration.XRefKeys();
    // These two members are not declared with MX_MEMBER here; their attributes are attached by
    // name and offset, so each name must go with the offset of the same member.
    const auto nameAt = static_cast<uint32_t>(MXGetMemberOffset<T>(&T::m_strName));
    const auto guidAt = static_cast<uint32_t>(MXGetMemberOffset<T>(&T::m_XRefGUID));
    declaration.GetBuilder().AddAttributeMember("m_strName", nameAt, new MXAttribute_SetFromResourceName);
    declaration.GetBuilder().AddAttributeMember("m_strName", nameAt,
                                                new MXAttribute_DisplayNameFromMember("%s"));
    declaration.GetBuilder().AddAttributeMember("m_XRefGUID", guidAt, new MXAttribute_SetFromResourceName);
    MX_MEMBER(declaration, m_apUnlockConditions);
}
