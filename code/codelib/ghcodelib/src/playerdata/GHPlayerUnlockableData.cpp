/*
 * Keeps a player's unlocked hero classes and meta upgrades, kill totals, pickup totals and
 * per-mission statistics. Per-class kills and picked-up upgrades live in GHPlayerCharacterPerks
 * records, reached through the session's profile, so without a session those parts are skipped or
 * read as zero. Each unlocked list has a flag list matched to it by index, and methods bring the
 * flags up to length before they index them. Which upgrades need unlocking is worked out once, on
 * first demand, from locked pickup prefabs and the conditions that unlock them. In
 * GHPlayerUnlockableData the Inc methods, UnlockUpgrade and OnUpgradePickedup call
 * MarkForReevaluation before they change anything.
 */
#include "playerdata/GHPlayerDataTypes.h"

#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXError.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHUnlockables.h"
#include "projectdata/GHUpgrades.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_Unlockables.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{
// Drops null entries of a saved list together with the flag of the same index, and grows a short flag
// list: a reference that no longer resolves must not shift the flags of the entries after it.
template <typename T> void GHDropUnresolvedWithFlags(MXArray<T*>& list, MXArray<bool>& flags)
{
    // Walks from the back so that an erase moves only entries already checked. The test comes
    // before the decrement, so an empty list never enters the loop. Example: {A, null, B} with
    // flags {true, false, true} becomes {A, B} with {true, true}.
    for (std::size_t i = list.size(); i-- > 0;)
    {
        if (list[i])
            continue;
        list.erase(list.begin() + i);
        // The saved flag list may end before this index; there is then no flag to remove.
        if (i < flags.size())
            flags.erase(flags.begin() + i);
    }
    if (flags.size() < list.size())
        flags.resize(list.size());
}

// For lists that have no flags beside them. The order of the remaining entries is kept.
template <typename T> void GHDropUnresolved(MXArray<T*>& list)
{
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

// The session's profile, whose perks records hold the per-class counts; null without a session.
GHPlayerData* GHUnlockablesProfile()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetPlayerData() : nullptr;
}

// Slot 0 stands in when there is no session. Callers here also need the profile, which is null in
// that case, so the 0 does not select a record.
uint32_t GHUnlockablesLocalSlot()
{
    const GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetLocalPlayerIndex() : 0;
}

// With family set, a base category returns its own total plus those of its members: 1 adds up 1
// and 14 to 20. A member such as 15 maps to 1, not to itself, so it returns its own total even
// with family set. A base category without members sums to just its own total.
uint32_t GHKillTotal(const MXArray<uint32_t>& totals, uint32_t category, bool family)
{
    // A list shorter than the category count reads as zero past its end, so const callers need not
    // resize it first.
    const auto total = [&totals](uint32_t index) { return index < totals.size() ? totals[index] : 0u; };
    if (!family || GetBaseKillCategory(category) != category)
        return total(category);
    uint32_t sum = 0;
    for (uint32_t member = 0; member < KILLCATEGORY_COUNT; ++member)
        if (GetBaseKillCategory(member) == category)
            sum += total(member);
    return sum;
}

// One comparison also catches negative values, since they wrap to large unsigned ones. The cast
// for the message turns them back: 0xFFFFFFFF is printed as -1.
void GHCheckKillCategory(uint32_t category)
{
    if (category >= KILLCATEGORY_COUNT)
        MXFatal("kill category out of range: %d", static_cast<int32_t>(category));
}
} // namespace

// Has to run before the lists are used after a load, because the lookups elsewhere compare entries
// by pointer. Perks are dropped first so that WithdrawCopy is not handed a null.
void GHPlayerCharacterPerks::RepairAfterLoad()
{
    GHDropUnresolved(m_apPerks);
    // The copies carry their perks' names and keys; lookups must keep finding the project's own.
    for (GHProjectData_Perk* perk : m_apPerks)
        GHProjectData_Perk::WithdrawCopy(perk);
    GHDropUnresolved(m_apPickedupUpgrades);
    // Sets the length to exactly one total per category, cutting a longer list as well as growing
    // a shorter one.
    m_auiKillCountPerCategory.resize(KILLCATEGORY_COUNT);
}

void GHPlayerCharacterPerks::IncKillCount(uint32_t category)
{
    GHCheckKillCategory(category);
    // The list can still be short here, so it grows before the index is used.
    if (m_auiKillCountPerCategory.size() < KILLCATEGORY_COUNT)
        m_auiKillCountPerCategory.resize(KILLCATEGORY_COUNT);
    ++m_auiKillCountPerCategory[category];
}

// A short list needs no repair here, since GHKillTotal reads the absent totals as zero. The range
// check still runs, so a bad category is reported rather than read as 0.
uint32_t GHPlayerCharacterPerks::GetKillCount(uint32_t category, bool family) const
{
    GHCheckKillCategory(category);
    return GHKillTotal(m_auiKillCountPerCategory, category, family);
}

// Folds three ranges of categories onto a base: 14 to 20 give 1, 21 to 27 give 2, 28 to 35 give 4.
// Any other value is its own base, which is how GHKillTotal tells a base from a member. A category
// added inside or next to a range changes the family sums.
uint32_t GetBaseKillCategory(uint32_t category)
{
    if (category >= 14 && category <= 20)
        return 1;
    if (category >= 21 && category <= 27)
        return 2;
    if (category >= 28 && category <= 35)
        return 4;
    return category;
}

void GHPlayerUnlockableData::RepairAfterLoad()
{
    // The lists with flags must be cleaned together with them, or a flag would end up describing a
    // different entry. The picked-up list below has no flags and takes the simple form.
    GHDropUnresolvedWithFlags(m_apHeroClasses, m_abUnlockedHeroIsNew);
    GHDropUnresolvedWithFlags(m_apUnlockedMetaUpgrades, m_abUnlockedUpgradeIsNew);
    GHDropUnresolved(m_apPickedupMetaUpgrades);
    m_auiKillCountPerCategory.resize(KILLCATEGORY_COUNT);
    // Only grows: a profile with more missions than the initial number keeps all of its entries.
    if (m_aMissionStats.size() < kInitialMissionStats)
        m_aMissionStats.resize(kInitialMissionStats);
}

void GHPlayerUnlockableData::UnlockHeroClass(GHProjectData_HeroClass* heroClass)
{
    // A null and a repeated class take the same way out, so the list holds each class once and
    // gains no null entry here.
    if (!heroClass || IsHeroClassUnlocked(heroClass))
    {
        MXWarning("failed to unlock hero class");
        return;
    }
    m_apHeroClasses.push_back(heroClass);
    // Resizing to the class list's length, rather than appending, puts the new flag at the right
    // index even if the flags had fallen behind. With three classes and one flag, the list grows
    // to three and the last is set.
    m_abUnlockedHeroIsNew.resize(m_apHeroClasses.size());
    m_abUnlockedHeroIsNew.back() = true;
}

// Compares by pointer, so a copy of a class with the same name does not count. Null is never
// unlocked.
bool GHPlayerUnlockableData::IsHeroClassUnlocked(const GHProjectData_HeroClass* heroClass) const
{
    return heroClass &&
           std::find(m_apHeroClasses.begin(), m_apHeroClasses.end(), heroClass) != m_apHeroClasses.end();
}

// Replaces the content of out. Sorting works on this copy, because m_apHeroClasses itself must
// keep its order to stay matched with m_abUnlockedHeroIsNew. Classes with equal sorting keys stay
// in the order they were unlocked.
void GHPlayerUnlockableData::GetHeroClasses(std::vector<GHProjectData_HeroClass*>& out) const
{
    out.clear();
    for (GHProjectData_HeroClass* heroClass : m_apHeroClasses)
        if (heroClass)
            out.push_back(heroClass);
    std::stable_sort(out.begin(), out.end(),
                     [](const GHProjectData_HeroClass* a, const GHProjectData_HeroClass* b)
                     { return a->m_fSortingKey < b->m_fSortingKey; });
}

// Adds an upgrade once and marks it new. Null and repeated upgrades only give a warning, and the
// lists stay as they were.
void GHPlayerUnlockableData::UnlockMetaUpgrade(GHProjectData_MetaUpgrade* upgrade)
{
    if (!upgrade)
    {
        MXWarning("upgrade prefab does not have meta upgrade; unlockupgrade failed");
        return;
    }
    if (std::find(m_apUnlockedMetaUpgrades.begin(), m_apUnlockedMetaUpgrades.end(), upgrade) !=
        m_apUnlockedMetaUpgrades.end())
    {
        MXWarning("meta upgrade already unlocked");
        return;
    }
    m_apUnlockedMetaUpgrades.push_back(upgrade);
    // The flag is set at the index of the entry just added, whatever length the flag list had
    // before.
    m_abUnlockedUpgradeIsNew.resize(m_apUnlockedMetaUpgrades.size());
    m_abUnlockedUpgradeIsNew.back() = true;
    // A story unlock is taken note of when the player reads it; a plain one at once.
    if (upgrade->m_strStoryContents.empty())
    {
        // When a story unlock is skipped here, this list falls behind the others. The next resize
        // fills the gap, and IsUpgradeUnlocked_Meta copes with the short list until then.
        m_abUnlockedUpgradeIsPickedUp.resize(m_apUnlockedMetaUpgrades.size());
        m_abUnlockedUpgradeIsPickedUp.back() = true;
    }
}

// Builds the list of upgrades that need unlocking and, at the same indices, the conditions that
// unlock them. Both come from project data, so the work is done once and later calls return at
// once.
void GHPlayerUnlockableData::EnsureUpgradeUnlockTable()
{
    if (m_bUpgradeUnlockTableBuilt || !m_aUpgradeUnlockTable.empty())
        return;
    // An empty table is a valid result, so its size alone cannot show that the search has run;
    // this flag does.
    m_bUpgradeUnlockTableBuilt = true;
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    if (!reflection)
        return;
    std::vector<void*> prefabs;
    reflection->GetXRefObjectsOfType(prefabs, MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType(),
                                     false);
    std::vector<std::pair<const MXProjectData_Core_Raw_ActorPrefab*, std::size_t>> lockedPrefabs;
    for (void* object : prefabs)
    {
        const auto* prefab = static_cast<const MXProjectData_Core_Raw_ActorPrefab*>(object);
        const tGHItemPickupInfo pickup = GHGetItemPickupInfo(prefab);
        // An upgrade enters the table only through a prefab that is locked. One that no locked
        // prefab carries stays out and later counts as unlocked from the start.
        if (!pickup.m_pMetaUpgrade || !pickup.m_bLocked)
            continue;
        // Several prefabs may carry the same meta upgrade. They share one entry, so the conditions
        // of all of them are gathered there.
        auto found =
            std::find(m_aUpgradeUnlockTable.begin(), m_aUpgradeUnlockTable.end(), pickup.m_pMetaUpgrade);
        if (found == m_aUpgradeUnlockTable.end())
            found = m_aUpgradeUnlockTable.insert(found, pickup.m_pMetaUpgrade);
        // Stores an index, not an iterator, since a later insert can move the table's storage.
        // Entries are only added at the end, so the index stays right.
        lockedPrefabs.emplace_back(prefab, static_cast<std::size_t>(found - m_aUpgradeUnlockTable.begin()));
    }
    // Sized only after the table is complete, so that each stored index has a condition list.
    m_aUpgradeUnlockConditions.assign(m_aUpgradeUnlockTable.size(), {});
    std::vector<void*> unlockables;
    reflection->GetXRefObjectsOfType(unlockables, GHProjectData_TopLevelUnlockable::GetReflectedDataType(),
                                     false);
    // Tests each locked prefab against each unlock condition. Conditions name prefabs, not meta
    // upgrades, which is why the prefabs were remembered above.
    for (const auto& [prefab, entry] : lockedPrefabs)
        for (void* object : unlockables)
            for (const GHProjectData_UnlockCondition* record :
                 static_cast<const GHProjectData_TopLevelUnlockable*>(object)->m_apUnlockConditions)
            {
                const GHUnlockCondition* condition = record ? record->GetCondition() : nullptr;
                if (condition && condition->Unlocks(prefab))
                    m_aUpgradeUnlockConditions[entry].push_back(condition);
            }
}

// Unlocks the meta upgrade that a pickup prefab carries. A null prefab still triggers the
// reevaluation; a prefab without a meta upgrade ends in the warning of UnlockMetaUpgrade.
void GHPlayerUnlockableData::UnlockUpgrade(const MXProjectData_Core_Raw_ActorPrefab* prefab)
{
    GHWorldCode_Unlockables::MarkForReevaluation();
    if (prefab)
        UnlockMetaUpgrade(GHGetItemPickupMetaUpgrade(prefab, false));
}

// Appends one record per upgrade that needs unlocking, in table order. It does not clear out, so a
// caller that reuses a vector has to empty it.
void GHPlayerUnlockableData::GetMetaUpgradeProgress(std::vector<tGHMetaUpgradeProgress>& out)
{
    EnsureUpgradeUnlockTable();
    for (std::size_t i = 0; i < m_aUpgradeUnlockTable.size(); ++i)
    {
        tGHMetaUpgradeProgress record;
        record.m_pMetaUpgrade = m_aUpgradeUnlockTable[i];
        record.m_bUnlocked =
            IsUpgradeUnlocked_Meta(record.m_pMetaUpgrade, &record.m_bIsNew, nullptr, &record.m_bPickedUp);
        const std::vector<const GHUnlockCondition*> none;
        // The condition list can be shorter than the table, because EnsureUpgradeUnlockTable
        // leaves a table that already has entries alone. Such an entry is handled as one without
        // conditions.
        const auto& conditions = i < m_aUpgradeUnlockConditions.size() ? m_aUpgradeUnlockConditions[i] : none;
        if (!conditions.empty())
        {
            float sum = 0.0f;
            for (const GHUnlockCondition* condition : conditions)
            {
                float progress = 0.0f;
                (void)condition->Test(&progress);
                sum += progress;
            }
            // Progress is the mean over the conditions, capped at 1. Two conditions at 1.0 and 0.5
            // give 0.75. An entry without conditions keeps the record's initial progress, which
            // also avoids dividing by zero.
            record.m_fProgress = std::min(sum / static_cast<float>(conditions.size()), 1.0f);
        }
        out.push_back(record);
    }
}

// Answers whether an upgrade is available and fills whichever outputs are not null. isNew and
// pickedUp are written only for a null upgrade or one found in the unlocked list; on the other
// returns they keep the caller's value, so set them beforehand. It is not const because it may
// build the table and lengthen the flag lists.
bool GHPlayerUnlockableData::IsUpgradeUnlocked_Meta(const GHProjectData_MetaUpgrade* upgrade, bool* isNew,
                                                    bool* needsUnlocking, bool* pickedUp)
{
    if (!upgrade)
    {
        for (bool* output : {isNew, needsUnlocking, pickedUp})
            if (output)
                *output = false;
        // No upgrade means nothing to unlock, so the answer is yes with all outputs false.
        return true;
    }
    EnsureUpgradeUnlockTable();
    const bool locked = std::find(m_aUpgradeUnlockTable.begin(), m_aUpgradeUnlockTable.end(), upgrade) !=
                        m_aUpgradeUnlockTable.end();
    if (needsUnlocking)
        *needsUnlocking = locked;
    // An upgrade outside the table needs no unlocking and is available without being in the
    // unlocked list.
    if (!locked)
        return true;
    // Loads drop unresolved entries, so a null one is ours.
    if (std::find(m_apUnlockedMetaUpgrades.begin(), m_apUnlockedMetaUpgrades.end(), nullptr) !=
        m_apUnlockedMetaUpgrades.end())
        MXFatal("unlocked meta-upgrade is null");
    const auto found = std::find(m_apUnlockedMetaUpgrades.begin(), m_apUnlockedMetaUpgrades.end(), upgrade);
    if (found == m_apUnlockedMetaUpgrades.end())
        return false;
    const auto index = static_cast<std::size_t>(found - m_apUnlockedMetaUpgrades.begin());
    // The flag lists follow the list lazily; a short one grows instead of being read past its end.
    if (m_abUnlockedUpgradeIsNew.size() <= index)
        m_abUnlockedUpgradeIsNew.resize(m_apUnlockedMetaUpgrades.size());
    if (isNew)
        *isNew = m_abUnlockedUpgradeIsNew[index];
    if (m_abUnlockedUpgradeIsPickedUp.size() <= index)
    {
        // The new flags already reach past index at this point, so taking their length makes this
        // list reach it too. The upgrade is reported as not picked up on this call, and later
        // calls read the stored flag.
        m_abUnlockedUpgradeIsPickedUp.resize(m_abUnlockedUpgradeIsNew.size());
        if (pickedUp)
            *pickedUp = false;
    }
    else if (pickedUp)
        *pickedUp = m_abUnlockedUpgradeIsPickedUp[index];
    return true;
}

// Clears the flag of the first unlocked upgrade with this name and stops there. An unknown name
// changes nothing.
void GHPlayerUnlockableData::RemoveUpgradeNewFlag(const std::string& name)
{
    for (std::size_t i = 0; i < m_apUnlockedMetaUpgrades.size(); ++i)
    {
        if (!m_apUnlockedMetaUpgrades[i] || m_apUnlockedMetaUpgrades[i]->m_strName != name)
            continue;
        if (m_abUnlockedUpgradeIsNew.size() <= i)
            m_abUnlockedUpgradeIsNew.resize(m_apUnlockedMetaUpgrades.size());
        m_abUnlockedUpgradeIsNew[i] = false;
        return;
    }
}

// With a hero class the count comes from that class's record in the profile, or is 0 without one.
// With null it comes from the totals held here, which cover all classes.
uint32_t GHPlayerUnlockableData::GetKillCount(uint32_t category, bool family,
                                              const GHProjectData_HeroClass* heroClass) const
{
    GHCheckKillCategory(category);
    if (heroClass)
    {
        GHPlayerData* profile = GHUnlockablesProfile();
        return profile ? profile->GetCharacterPerks(GHUnlockablesLocalSlot(), heroClass)
                             ->GetKillCount(category, family)
                       : 0u;
    }
    return GHKillTotal(m_auiKillCountPerCategory, category, family);
}

// Counts one kill in up to three places: the current class's record if forClass is set, the
// current mission's statistics, and the overall totals.
void GHPlayerUnlockableData::IncKillCount(uint32_t category, bool forClass)
{
    GHWorldCode_Unlockables::MarkForReevaluation();
    // Must come before the counting: the mission statistics below are indexed by category with no
    // check of their own.
    GHCheckKillCategory(category);
    if (forClass)
        if (GHPlayerData* profile = GHUnlockablesProfile())
            profile->GetCharacterPerks(GHUnlockablesLocalSlot(), nullptr)->IncKillCount(category);
    if (m_auiKillCountPerCategory.size() < KILLCATEGORY_COUNT)
        m_auiKillCountPerCategory.resize(KILLCATEGORY_COUNT);
    ++GetCurrentMissionStat().m_pulNumEnemiesKilled[category];
    ++m_auiKillCountPerCategory[category];
}

// Looks first in the list held here, then in the class records. With a hero class only that
// class's record is asked; with null, a hit in the record of any unlocked class is enough.
bool GHPlayerUnlockableData::WasUpgradePickedUp(const GHProjectData_MetaUpgrade* upgrade,
                                                const GHProjectData_HeroClass* heroClass) const
{
    if (std::find(m_apPickedupMetaUpgrades.begin(), m_apPickedupMetaUpgrades.end(), upgrade) !=
        m_apPickedupMetaUpgrades.end())
        return true;
    GHPlayerData* profile = GHUnlockablesProfile();
    if (!profile)
        return false;
    const auto lists = [upgrade](const GHPlayerCharacterPerks& perks)
    {
        return std::find(perks.m_apPickedupUpgrades.begin(), perks.m_apPickedupUpgrades.end(), upgrade) !=
               perks.m_apPickedupUpgrades.end();
    };
    if (heroClass)
        return lists(*profile->GetCharacterPerks(GHUnlockablesLocalSlot(), heroClass));
    // Only records that exist: asking must not make one for every unlocked class.
    for (const GHProjectData_HeroClass* unlocked : m_apHeroClasses)
        for (const GHPlayerCharacterPerks* perks : profile->m_apCharacterPerks)
            if (unlocked && perks && perks->m_strCharacterName == unlocked->m_strName && lists(*perks))
                return true;
    return false;
}

// Records a pickup for the class being played, at most once. It goes into that class's record, not
// into m_apPickedupMetaUpgrades.
void GHPlayerUnlockableData::OnUpgradePickedup(GHProjectData_MetaUpgrade* upgrade)
{
    GHWorldCode_Unlockables::MarkForReevaluation();
    GHPlayerData* profile = GHUnlockablesProfile();
    if (!upgrade || !profile)
        return;
    const uint32_t slot = GHUnlockablesLocalSlot();
    // The slot is checked before it indexes the run data. Without a run the class is null, and
    // WasUpgradePickedUp then searches the records of all unlocked classes.
    const GHPlayerRunData* run = slot < GHPlayerData::kPlayerSlots ? profile->m_ppRunData[slot] : nullptr;
    const GHProjectData_HeroClass* heroClass = run ? run->m_pClass : nullptr;
    if (WasUpgradePickedUp(upgrade, heroClass))
        return;
    profile->GetCharacterPerks(slot, heroClass)->m_apPickedupUpgrades.push_back(upgrade);
    MXLogInfo("Default", "OnUpgradePickedup: '%s'", upgrade->m_strName.c_str());
}

void GHPlayerUnlockableData::IncKeysPickedup_Normal()
{
    GHWorldCode_Unlockables::MarkForReevaluation();
    ++GetCurrentMissionStat().m_ulNumKeysCollected;
    ++m_uiKeysPickedup_Normal;
    MXLogInfo("Default", "IncKeysPickedup_Normal: %u", m_uiKeysPickedup_Normal);
}

void GHPlayerUnlockableData::IncKeysPickedup_Big()
{
    GHWorldCode_Unlockables::MarkForReevaluation();
    ++GetCurrentMissionStat().m_ulNumBigKeysCollected;
    ++m_uiKeysPickedup_Big;
    MXLogInfo("Default", "IncKeysPickedup_Big: %u", m_uiKeysPickedup_Big);
}

// Health has a profile total only; unlike keys and gold, it is not added to the mission
// statistics.
void GHPlayerUnlockableData::IncHealthPickedup(uint32_t amount)
{
    GHWorldCode_Unlockables::MarkForReevaluation();
    m_uiHealthPickedup += amount;
    MXLogInfo("Default", "IncHealthPickedup: %u", m_uiHealthPickedup);
}

void GHPlayerUnlockableData::IncGoldPickedup(uint32_t amount)
{
    GHWorldCode_Unlockables::MarkForReevaluation();
    // The mission keeps both the sum and the number of pickups: two pickups of 50 add 100 to the
    // gold and 2 to the instances. The profile total keeps only the sum.
    tRuntimeMissionStat& stat = GetCurrentMissionStat();
    stat.m_ulGoldCollected += amount;
    ++stat.m_ulNumGoldInstancesCollected;
    m_uiGoldPickedup += amount;
    MXLogInfo("Default", "IncGoldPickedup: %u", m_uiGoldPickedup);
}

void GHPlayerUnlockableData::StartMissionStat(uint32_t mission)
{
    // Missions count from 1; a 0 would select the entry at 0xFFFFFFFF.
    mission = std::max(mission, 1u);
    // Mission 3 uses index 2, so the list must hold at least three entries before that one is
    // reset. Entries of other missions are kept.
    m_uiCurrentMissionStat = mission - 1;
    if (m_aMissionStats.size() < mission)
        m_aMissionStats.resize(mission);
    m_aMissionStats[m_uiCurrentMissionStat] = tRuntimeMissionStat();
    // Starting the first mission begins a new run, so the running total restarts with it.
    if (mission == 1)
        m_RunningTotal = tRuntimeMissionStat();
}

// Grows the list on demand, so counting works even before StartMissionStat has made the entry. The
// reference is for immediate use: a later resize of the list can leave it dangling.
tRuntimeMissionStat& GHPlayerUnlockableData::GetCurrentMissionStat()
{
    if (m_aMissionStats.size() <= m_uiCurrentMissionStat)
        m_aMissionStats.resize(m_uiCurrentMissionStat + 1);
    return m_aMissionStats[m_uiCurrentMissionStat];
}

namespace
{
constexpr float kDebugLineSpacing = 15.0f;
constexpr uint32_t kDebugWhite = 0xFFFFFFFFu;
} // namespace

// Draws one line per category and returns the y below the last one, so that a caller can place the
// next block there.
float GHPlayerUnlockableData::DrawKillCountsDebug(const MXVector2& position) const
{
    MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface();
    const MXEnumConverter<eKillCategory>& names = MXEnumConverter<eKillCategory>::Get();
    MXVector2 line = position;
    char text[96];
    for (uint32_t category = 0; category < KILLCATEGORY_COUNT; ++category)
    {
        // A loaded profile may hold fewer totals than categories.
        const uint32_t total =
            category < m_auiKillCountPerCategory.size() ? m_auiKillCountPerCategory[category] : 0;
        // Longer text is cut to fit the buffer, since snprintf never writes past the given size.
        std::snprintf(text, sizeof(text), "%4d %s", static_cast<int32_t>(total), names.GetString(category));
        draw->DrawText2D(text, line, 0.0f, kDebugWhite);
        line.y += kDebugLineSpacing;
    }
    return line.y;
}

// Works like DrawKillCountsDebug and also returns the y for the next block. A further counter
// needs only another pair in the table.
float GHPlayerUnlockableData::DrawPickupCountsDebug(const MXVector2& position) const
{
    MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface();
    const std::pair<uint32_t, const char*> kLines[] = {{m_uiKeysPickedup_Normal, "keys_normal"},
                                                       {m_uiKeysPickedup_Big, "keys_big"},
                                                       {m_uiHealthPickedup, "health"},
                                                       {m_uiGoldPickedup, "gold"}};
    MXVector2 line = position;
    char text[48];
    for (const auto& [count, name] : kLines)
    {
        // The cast makes the argument match %lu, as uint32_t need not be an unsigned long.
        std::snprintf(text, sizeof(text), "%4lu %s", static_cast<unsigned long>(count), name);
        draw->DrawText2D(text, line, 0.0f, kDebugWhite);
        line.y += kDebugLineSpacing;
    }
    return line.y;
}
