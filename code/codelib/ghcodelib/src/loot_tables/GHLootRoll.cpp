/*
 * Picks loot entries at random, subject to unlock state, a difficulty window and a drop limit.
 * RollLoot fills a list by calling DrawEntry repeatedly; sequential tables roll for each entry in
 * turn, while other tables make one weighted pick. The remaining functions supply the selected
 * mission's difficulty and the configured offset for a player, with defaults when the session or
 * configuration is absent.
 */
#include "Foundation/MXRandom.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHProjectData_Tables.h"
#include "projectdata/GHUnlockables.h"
#include "session/GHGameSession.h"

namespace
{
// The result can still be null; the checks below then treat entries as unlocked and without a
// limit.
GHPlayerData* GHLootPlayerData(GHPlayerData* given)
{
    if (given)
        return given;
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetPlayerData() : nullptr;
}

// Counts as unlocked unless a meta upgrade belongs to the prefab and the player's unlockables say
// otherwise.
bool GHIsEntryUnlocked(const GHLootItem* entry, GHPlayerData* playerData)
{
    if (!entry->m_pPrefab || !playerData || !playerData->m_pUnlockables)
        return true;
    const GHProjectData_MetaUpgrade* upgrade = GHPlayerData::GetMetaUpgradeOfPrefab(entry->m_pPrefab);
    return !upgrade || playerData->m_pUnlockables->IsUpgradeUnlocked_Meta(upgrade, nullptr, nullptr, nullptr);
}

bool GHIsAtDropLimit(const GHLootItem* entry, const GHPlayerData* playerData)
{
    return entry->m_pPrefab && playerData && playerData->IsUpgradeDropLimitReached(entry->m_pPrefab);
}

// The window is inclusive and only applies with a positive maximum.
bool GHIsOutOfWindow(const GHLootItem* entry, float difficulty)
{
    // With a window of 2 to 5, difficulties 2 and 5 pass and 6 does not. With a maximum of 0 the
    // minimum is ignored too.
    return entry->m_fMaxDifficulty > 0.0f &&
           (difficulty < entry->m_fMinDifficulty || difficulty > entry->m_fMaxDifficulty);
}
} // namespace

// A draw may yield nothing, so the list can be shorter than the draw count.
void GHLootTable::RollLoot(std::vector<GHLootItem*>& out, uint32_t difficulty, GHPlayerData* playerData)
{
    out.clear();
    const uint32_t draws = GetDrawCount();
    for (uint32_t i = 0; i < draws; ++i)
        if (GHLootItem* entry = DrawEntry(difficulty, playerData))
            out.push_back(entry);
}

GHLootItem* GHLootTable::DrawEntry(uint32_t difficulty, GHPlayerData* playerData)
{
    playerData = GHLootPlayerData(playerData);
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    const float level = static_cast<float>(difficulty);

    if (m_eTableType == GH_LOOTTABLE_SEQUENTIAL)
    {
        for (GHLootItem* entry : m_apLootEntries)
        {
            if (!entry || !GHIsEntryUnlocked(entry, playerData) || GHIsOutOfWindow(entry, level))
                continue;
            // Each eligible entry gets its own roll, so order matters: of two entries with chance
            // 0.5, the second is reached half the time and comes up in about 0.25 of draws.
            const float draw = random.GetRandom(0.0f, 1.0f);
            if (entry->m_fChance >= draw && !GHIsAtDropLimit(entry, playerData))
                return entry;
        }
        return nullptr;
    }

    // The sum has to use the same filter as the picking loop below, or the weights would not match
    // the drawn range. Window and limit are left out of both and tested only on the picked entry.
    float sum = 0.0f;
    for (const GHLootItem* entry : m_apLootEntries)
        if (entry && GHIsEntryUnlocked(entry, playerData))
            sum += entry->m_fChance;
    float remaining = random.GetRandom(0.0f, sum);
    for (GHLootItem* entry : m_apLootEntries)
    {
        if (!entry || !GHIsEntryUnlocked(entry, playerData))
            continue;
        // With chances 1 and 3 the sum is 4; a draw of 2.5 leaves 1.5 after the first entry and
        // -1.5 after the second, which is picked.
        remaining -= entry->m_fChance;
        if (remaining > 0.0f)
            continue;
        // A pick outside its window ends the draw empty-handed instead of passing to a neighbour.
        if (GHIsOutOfWindow(entry, level))
            return nullptr;
        // An entry at its limit hands the pick on to the next unlocked one.
        if (GHIsAtDropLimit(entry, playerData))
            continue;
        if (entry->m_pPrefab && playerData)
            playerData->RegisterDroppedPrefab(entry->m_pPrefab);
        return entry;
    }
    return nullptr;
}

uint32_t GHLootRollDifficulty()
{
    GHGameSession* session = GHGameSession::GetInstance();
    const tMissionInstance* mission = session ? session->GetSelectedMission() : nullptr;
    return mission ? mission->m_ulDifficulty : 0;
}

// The index is zero-based, so 1 is the second player. Index 0, anything above 3 and a missing
// configuration give a default vector.
MXVector3 GHLootPlayerOffset(size_t index)
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    const GHProjectData_ConfigLoot* loot = config ? config->m_pLoot : nullptr;
    if (!loot)
        return {};
    switch (index)
    {
    case 1:
        return loot->m_vPlayer2Offset;
    case 2:
        return loot->m_vPlayer3Offset;
    case 3:
        return loot->m_vPlayer4Offset;
    default:
        return {};
    }
}
