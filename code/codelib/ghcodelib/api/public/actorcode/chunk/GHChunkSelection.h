// How level assembly picks what to build: a selector draws one of its selection groups by weight (spawn
// quotas override the weights), then one prefab of the group: any prefab whose marker carries the group's
// tags, plus its explicit prefabs, filtered by difficulty and quotas. Every draw comes from the selector's
// own generator, so peers that seed alike choose alike. Main thread only, during actor creation.
#pragma once

#include "Reflection/MXArray.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

class MXProjectData_Core_Raw_ActorPrefab;
class MXRandomGeneratorCRT;
class MXReflectedDataType;
class GHProjectData_Tag;
struct GHProjectData_ChunkSpawnQuota;
struct GHProjectData_TagRef;
struct GHProjectData_TagSelectionGroup;

using GHChunkQuotaList = MXArray<GHProjectData_ChunkSpawnQuota*>;
using GHChunkCountTable = std::unordered_map<const GHProjectData_Tag*, uint32_t>;
using GHChunkTagSet = std::unordered_set<const GHProjectData_Tag*>;

// The two quota scopes: the selector that ran last (its quotas, counts since it started) and the level
// (the level template's quotas, counts for the whole level). Neither owns its quota records.
class GHChunkQuotaHelper
{
public:
    static GHChunkQuotaHelper& GetInstance();

    static bool IsBelowMinimum(const GHProjectData_Tag* tag, const GHChunkQuotaList& quotas,
                               const GHChunkCountTable& counts);
    static bool IsBelowMaximum(const GHProjectData_Tag* tag, const GHChunkQuotaList& quotas,
                               const GHChunkCountTable& counts);
    static void IncrementCount(const GHProjectData_Tag* tag, GHChunkCountTable& counts);

    void SetSelectorScope(const GHChunkQuotaList& quotas);
    void SetWorldScope(const GHChunkQuotaList& quotas);
    // A destroyed selector's quota records must not be read again.
    void ClearSelectorScope();

    GHChunkQuotaList m_apSelectorQuotas;
    GHChunkCountTable m_mapSelectorCounts;
    GHChunkQuotaList m_apWorldQuotas;
    GHChunkCountTable m_mapWorldCounts;
};

struct tChunkSelectionContext
{
    std::string m_strActorName;                // for messages
    MXRandomGeneratorCRT* m_pRandom = nullptr; // the selector's generator for this choice
};

// Which marker a selection looks for: the chunk marker may ask for dressed chunks only, the sub-chunk
// marker filters by the difficulty window and the lifetime difficulty.
struct tChunkSelectionFilter
{
    const MXReflectedDataType* m_pMarkerType = nullptr;
    bool m_bOnlyDressed = false; // chunk marker
    int32_t m_iDifficulty = -1;  // sub-chunk marker; below 0: no mission, every window passes
    int32_t m_iLifetimeDifficulty = 0;
};

class GHChunkSelectionHelper
{
public:
    static GHProjectData_TagSelectionGroup*
    GetSelectionGroup(const tChunkSelectionContext& context,
                      const MXArray<GHProjectData_TagSelectionGroup*>& groups);
    static void GetSelectionTags(const tChunkSelectionContext& context,
                                 const GHProjectData_TagSelectionGroup& group, GHChunkTagSet& include,
                                 GHChunkTagSet& exclude);
    // Chunk marker: the session's no-tag flag and the player setting for dressed chunks apply.
    static MXProjectData_Core_Raw_ActorPrefab* GetChunkPrefab(const tChunkSelectionContext& context,
                                                              MXProjectData_Core_Raw_ActorPrefab* ownPrefab,
                                                              GHProjectData_TagSelectionGroup* group,
                                                              bool onlyDressed);
    // Sub-chunk marker, with the session's difficulty and the level's lifetime difficulty.
    static MXProjectData_Core_Raw_ActorPrefab*
    GetSubChunkPrefab(const tChunkSelectionContext& context, MXProjectData_Core_Raw_ActorPrefab* ownPrefab,
                      GHProjectData_TagSelectionGroup* group);
    // The choice itself, with the filter made by the callers above; null when nothing fits.
    static MXProjectData_Core_Raw_ActorPrefab*
    GetSelectionPrefab(const tChunkSelectionContext& context, MXProjectData_Core_Raw_ActorPrefab* ownPrefab,
                       GHProjectData_TagSelectionGroup* group, const tChunkSelectionFilter& filter,
                       bool tagSelectionAllowed);

    // -1 when a tag or an ancestor is excluded, else the number of distinct include tags reached.
    static int32_t CountMatchingTags(const MXArray<GHProjectData_TagRef*>& tags, const GHChunkTagSet& exclude,
                                     const GHChunkTagSet& include);
    static bool FillsMinimumQuota(MXProjectData_Core_Raw_ActorPrefab* prefab,
                                  const MXReflectedDataType* marker);
    static bool ExceedsNoMaximum(MXProjectData_Core_Raw_ActorPrefab* prefab,
                                 const MXReflectedDataType* marker);
    static void CountPrefabTags(MXProjectData_Core_Raw_ActorPrefab* prefab,
                                const MXReflectedDataType* marker);

    // The marker's tags: the first actor-code entry of the prefab of that type with data; null without.
    static const MXArray<GHProjectData_TagRef*>* GetMarkerTags(MXProjectData_Core_Raw_ActorPrefab* prefab,
                                                               const MXReflectedDataType* marker);
    // The difficulty added for a level played by that many players.
    static float GetChunkDifficultyBonus(uint32_t players);
};
