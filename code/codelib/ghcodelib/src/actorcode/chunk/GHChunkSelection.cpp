/*
 * Chooses which prefab a chunk or sub-chunk selector spawns, and keeps the spawn counts that steer
 * later choices. A selector first asks GetSelectionGroup for a tag group, then GetChunkPrefab or
 * GetSubChunkPrefab, which build a filter and share GetSelectionPrefab. That gathers prefabs whose
 * marker tags fit the group plus those listed by hand, favours ones that fill a minimum quota, and
 * counts the winner's tags. Counts live in one shared GHChunkQuotaHelper with a world scope and a
 * selector scope, so earlier picks change what later ones may choose. Draws come from the caller's
 * generator, so call order matters.
 */
#include "actorcode/chunk/GHChunkSelection.h"

#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "actorcode/GHActorCodes.h"
#include "actorcode/chunk/GHChunkActorCodes.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"

#include <cmath>
#include <vector>

namespace
{
// The prefab's marker record of that type, or null.
void* GHFindMarker(MXProjectData_Core_Raw_ActorPrefab* prefab, const MXReflectedDataType* marker)
{
    if (!prefab)
        return nullptr;
    // The first marker of the type that has data wins; later ones on the same prefab are not
    // looked at. The quota checks and the counting both get their tags this way.
    for (MXProjectData_Core_Raw_ActorEntryCode* code : prefab->m_apActorCode)
        if (code && code->m_pDataType == marker && code->m_pData)
            return code->m_pData;
    return nullptr;
}

// The marker type tells which class the untyped record is, so it must be the type the record was
// found under. A null record or any other type gives null, meaning no tag list.
const MXArray<GHProjectData_TagRef*>* GHMarkerTags(void* data, const MXReflectedDataType* marker)
{
    if (!data)
        return nullptr;
    if (marker == GHActorCode_ChunkPrefab::GetReflectedDataType())
        return &static_cast<GHActorCode_ChunkPrefab*>(data)->m_apTags;
    if (marker == GHActorCode_SubChunkPrefab::GetReflectedDataType())
        return &static_cast<GHActorCode_SubChunkPrefab*>(data)->m_apTags;
    return nullptr;
}

// Chunk markers are held only to the dressed flag, sub-chunk markers only to the difficulty test.
// Any type other than the chunk marker is cast to GHActorCode_SubChunkPrefab, so a filter must
// name one of these two.
bool GHPassesMarkerFilter(void* data, const tChunkSelectionFilter& filter)
{
    if (filter.m_pMarkerType == GHActorCode_ChunkPrefab::GetReflectedDataType())
        return !filter.m_bOnlyDressed || static_cast<GHActorCode_ChunkPrefab*>(data)->m_bIsDressed;
    const auto* sub = static_cast<GHActorCode_SubChunkPrefab*>(data);
    return sub->IsCandidate(filter.m_iDifficulty, filter.m_iLifetimeDifficulty);
}

// Explicit sub-chunk prefabs pass only when each of their markers does; chunk prefabs always pass.
bool GHExplicitPrefabPasses(MXProjectData_Core_Raw_ActorPrefab* prefab, const tChunkSelectionFilter& filter)
{
    // A chunk prefab listed by hand thus gets in even when only dressed chunks are wanted. A
    // sub-chunk prefab with no marker at all passes too, since nothing rejects it.
    if (filter.m_pMarkerType != GHActorCode_SubChunkPrefab::GetReflectedDataType())
        return true;
    for (MXProjectData_Core_Raw_ActorEntryCode* code : prefab->m_apActorCode)
        if (code && code->m_pDataType == filter.m_pMarkerType && code->m_pData &&
            !GHPassesMarkerFilter(code->m_pData, filter))
            return false;
    return true;
}

// One scope in need is enough, whereas the maximum test below wants room in both. A tag that is
// short in the world but satisfied within the chunk still counts as needed.
bool GHBelowMinimumInEitherScope(const GHProjectData_Tag* tag)
{
    const GHChunkQuotaHelper& quotas = GHChunkQuotaHelper::GetInstance();
    return GHChunkQuotaHelper::IsBelowMinimum(tag, quotas.m_apWorldQuotas, quotas.m_mapWorldCounts) ||
           GHChunkQuotaHelper::IsBelowMinimum(tag, quotas.m_apSelectorQuotas, quotas.m_mapSelectorCounts);
}

bool GHBelowMaximumInBothScopes(const GHProjectData_Tag* tag)
{
    const GHChunkQuotaHelper& quotas = GHChunkQuotaHelper::GetInstance();
    return GHChunkQuotaHelper::IsBelowMaximum(tag, quotas.m_apWorldQuotas, quotas.m_mapWorldCounts) &&
           GHChunkQuotaHelper::IsBelowMaximum(tag, quotas.m_apSelectorQuotas, quotas.m_mapSelectorCounts);
}

// The list must not be empty, as an entry is read without a test. With no generator the first
// entry is the choice. The tags are counted here, where both pick paths meet, so the next pick
// already sees this one in its quotas.
MXProjectData_Core_Raw_ActorPrefab* GHPickOne(const tChunkSelectionContext& context,
                                              const std::vector<MXProjectData_Core_Raw_ActorPrefab*>& list,
                                              const MXReflectedDataType* marker)
{
    // One entry is taken without a draw: the generator's state stays as it was.
    size_t index = 0;
    if (list.size() > 1)
        index =
            context.m_pRandom ? context.m_pRandom->GetRandom(0u, static_cast<uint32_t>(list.size() - 1)) : 0;
    MXProjectData_Core_Raw_ActorPrefab* chosen = list[index];
    GHChunkSelectionHelper::CountPrefabTags(chosen, marker);
    return chosen;
}
} // namespace

GHChunkQuotaHelper& GHChunkQuotaHelper::GetInstance()
{
    static GHChunkQuotaHelper s_Instance;
    return s_Instance;
}

// A tag with no count yet has spawned nothing, so a non-zero minimum is unmet. With a minimum of
// 2, a missing count or a count of 1 is below it and 2 is not. A tag without a quota is never
// below a minimum.
bool GHChunkQuotaHelper::IsBelowMinimum(const GHProjectData_Tag* tag, const GHChunkQuotaList& quotas,
                                        const GHChunkCountTable& counts)
{
    for (const GHProjectData_ChunkSpawnQuota* quota : quotas)
    {
        if (!quota || quota->m_pTag != tag)
            continue;
        const auto found = counts.find(tag);
        if (found == counts.end())
            return quota->m_ulMinimumSpawn != 0;
        if (found->second < quota->m_ulMinimumSpawn)
            return true;
    }
    return false;
}

bool GHChunkQuotaHelper::IsBelowMaximum(const GHProjectData_Tag* tag, const GHChunkQuotaList& quotas,
                                        const GHChunkCountTable& counts)
{
    const auto found = counts.find(tag);
    if (found == counts.end())
        return true;
    // Reaching the limit already closes the tag: with a maximum of 3, a count of 2 leaves room and
    // 3 does not. If several quotas name the tag, the strictest decides.
    for (const GHProjectData_ChunkSpawnQuota* quota : quotas)
        if (quota && quota->m_pTag == tag && found->second >= quota->m_ulMaximumSpawn)
            return false;
    return true;
}

void GHChunkQuotaHelper::IncrementCount(const GHProjectData_Tag* tag, GHChunkCountTable& counts)
{
    // Indexing creates a missing entry at zero, so the first spawn gives 1.
    ++counts[tag];
}

// New quotas start from fresh counts, so one chunk's spawns do not use up the next chunk's limits.
// The world counts are left as they are.
void GHChunkQuotaHelper::SetSelectorScope(const GHChunkQuotaList& quotas)
{
    m_apSelectorQuotas = quotas;
    m_mapSelectorCounts.clear();
}

// Restarts the world counts only; the selector scope goes on unchanged.
void GHChunkQuotaHelper::SetWorldScope(const GHChunkQuotaList& quotas)
{
    m_apWorldQuotas = quotas;
    m_mapWorldCounts.clear();
}

// After this the selector tests find no quotas, which leaves the world scope alone to limit picks.
void GHChunkQuotaHelper::ClearSelectorScope()
{
    m_apSelectorQuotas.clear();
    m_mapSelectorCounts.clear();
}

GHProjectData_TagSelectionGroup*
GHChunkSelectionHelper::GetSelectionGroup(const tChunkSelectionContext& context,
                                          const MXArray<GHProjectData_TagSelectionGroup*>& groups)
{
    // A lone group skips the quota and weight checks and uses no draw, so the generator reaches
    // the prefab pick untouched. The entry may be null, which is one reason the selectors test the
    // result.
    if (groups.size() == 1)
        return groups[0];
    // A group whose tag still needs chunks wins whatever the weights.
    for (GHProjectData_TagSelectionGroup* group : groups)
    {
        if (!group)
            continue;
        // The first group in list order with a tag short of its minimum is taken, without a draw
        // and without looking at maximums. A group with no include tags cannot win here.
        for (const GHProjectData_TagRef* reference : group->m_apMustIncludeAllTags)
            if (reference && GHBelowMinimumInEitherScope(reference->m_pTag))
                return group;
    }
    std::vector<GHProjectData_TagSelectionGroup*> eligible;
    for (GHProjectData_TagSelectionGroup* group : groups)
    {
        if (!group)
            continue;
        // One include tag at its maximum in either scope rules the group out. A group without
        // include tags has nothing to test and stays eligible.
        bool allBelow = true;
        for (const GHProjectData_TagRef* reference : group->m_apMustIncludeAllTags)
            if (reference && !GHBelowMaximumInBothScopes(reference->m_pTag))
                allBelow = false;
        if (allBelow)
            eligible.push_back(group);
    }
    const char* name = context.m_strActorName.c_str();
    if (eligible.empty())
    {
        MXWarning(
            "Chunk selector for actor '%s' had no possible selection groups (may be due to quota system) - "
            "please check whether this is intended!",
            name);
        return nullptr;
    }
    float total = 0.0f;
    for (const GHProjectData_TagSelectionGroup* group : eligible)
        total += group->GetDrawWeight();
    if (total == 0.0f || !context.m_pRandom)
    {
        MXWarning(
            "Chunk selector for actor '%s' had a total weight of 0, but had selection groups set - please "
            "check whether this is intended!",
            name);
        return nullptr;
    }
    const float draw = context.m_pRandom->GetRandom(0.0f, total);
    // The running sum adds the weights in the same order as the total, so its last value equals
    // the total and a draw up to that value finds a group. With weights of 1 and 3, a draw of 2.5
    // passes the first group, where the sum is 1, and stops at the second, where it is 4.
    float running = 0.0f;
    for (GHProjectData_TagSelectionGroup* group : eligible)
    {
        running += group->GetDrawWeight();
        if (running >= draw)
        {
            if (running == 0.0f)
            {
                MXWarning(
                    "Chunk selector for actor '%s' had a total weight of 0, but had selection groups set - "
                    "please check whether this is intended!",
                    name);
                return nullptr;
            }
            return group;
        }
    }
    MXWarning(
        "Internal error - Chunk selector for actor '%s' was correctly setup, but no choice was made - have a "
        "programmer check for an unexpected edge case ",
        name);
    return nullptr;
}

// Sets drop repeated tags, which matters because GetSelectionPrefab compares the number of matches
// with the size of the include set.
void GHChunkSelectionHelper::GetSelectionTags(const tChunkSelectionContext& context,
                                              const GHProjectData_TagSelectionGroup& group,
                                              GHChunkTagSet& include, GHChunkTagSet& exclude)
{
    for (const GHProjectData_TagRef* reference : group.m_apMustIncludeAllTags)
    {
        const GHProjectData_Tag* tag = reference ? reference->m_pTag : nullptr;
        if (!tag)
            MXWarning("Chunk Selector for Actor '%s', contained a NULL include tag!",
                      context.m_strActorName.c_str());
        // A null tag goes in after the warning. It raises the set's size while CountMatchingTags
        // never counts null, so no prefab found by tag can fit such a group.
        include.insert(tag);
    }
    for (const GHProjectData_TagRef* reference : group.m_apCannotContainAnyTags)
    {
        const GHProjectData_Tag* tag = reference ? reference->m_pTag : nullptr;
        if (!tag)
            MXWarning("Chunk Selector for Actor '%s', contained a NULL exclusion tag!",
                      context.m_strActorName.c_str());
        // A null in this set has no effect on matching, because the walk up the parents ends
        // before null would be looked up.
        exclude.insert(tag);
    }
}

// Returns how many include tags the prefab's tags cover, directly or through a parent, or -1 if a
// tag or one of its parents is excluded. Say Forest is the parent of Dark and Light: tags Dark and
// Light against an include set of Forest give 1, not 2, because the first walk marks Forest as
// visited. Counting it twice would break the caller's comparison with the set's size.
int32_t GHChunkSelectionHelper::CountMatchingTags(const MXArray<GHProjectData_TagRef*>& tags,
                                                  const GHChunkTagSet& exclude, const GHChunkTagSet& include)
{
    GHChunkTagSet visited;
    int32_t result = 0;
    for (const GHProjectData_TagRef* reference : tags)
    {
        const GHProjectData_Tag* tag = reference ? reference->m_pTag : nullptr;
        // A tag seen before, in the list or as a parent, can be skipped: the walk from the earlier
        // tag has already tested it and its parents for exclusion.
        if (!tag || !visited.insert(tag).second)
            continue;
        bool excluded = false;
        for (const GHProjectData_Tag* up = tag; up; up = up->m_pParent)
            if (exclude.contains(up))
                excluded = true;
        if (excluded)
        {
            // The -1 is final. If later tags could raise it, an excluded prefab might still reach
            // a count that fits.
            result = -1;
            continue;
        }
        if (result == -1)
            continue;
        for (const GHProjectData_Tag* up = tag; up; up = up->m_pParent)
        {
            if (up != tag && !visited.insert(up).second)
                continue;
            if (include.contains(up))
            {
                ++result;
                // Stops at the nearest included tag, so one prefab tag covers at most one include
                // tag. Dark alone does not satisfy an include set of Dark and Forest.
                break;
            }
        }
    }
    return result;
}

const MXArray<GHProjectData_TagRef*>*
GHChunkSelectionHelper::GetMarkerTags(MXProjectData_Core_Raw_ActorPrefab* prefab,
                                      const MXReflectedDataType* marker)
{
    return GHMarkerTags(GHFindMarker(prefab, marker), marker);
}

// True when there is room for all of the prefab's tags and at least one is still short of a
// minimum. A single tag at its maximum gives false whatever the others need, so filling one quota
// does not overrun another.
bool GHChunkSelectionHelper::FillsMinimumQuota(MXProjectData_Core_Raw_ActorPrefab* prefab,
                                               const MXReflectedDataType* marker)
{
    const MXArray<GHProjectData_TagRef*>* tags = GetMarkerTags(prefab, marker);
    if (!tags || tags->empty())
        return false;
    bool belowMinimum = false;
    for (const GHProjectData_TagRef* reference : *tags)
    {
        const GHProjectData_Tag* tag = reference ? reference->m_pTag : nullptr;
        if (!GHBelowMaximumInBothScopes(tag))
            return false;
        belowMinimum = belowMinimum || GHBelowMinimumInEitherScope(tag);
    }
    return belowMinimum;
}

bool GHChunkSelectionHelper::ExceedsNoMaximum(MXProjectData_Core_Raw_ActorPrefab* prefab,
                                              const MXReflectedDataType* marker)
{
    const MXArray<GHProjectData_TagRef*>* tags = GetMarkerTags(prefab, marker);
    // A prefab without the marker, as one listed by hand may be, has no tags for a quota to limit.
    if (!tags)
        return true;
    for (const GHProjectData_TagRef* reference : *tags)
        if (!GHBelowMaximumInBothScopes(reference ? reference->m_pTag : nullptr))
            return false;
    return true;
}

// Counts the marker's listed tags in both scopes. Parents are not counted along with them, so a
// quota covers only prefabs that list its tag themselves.
void GHChunkSelectionHelper::CountPrefabTags(MXProjectData_Core_Raw_ActorPrefab* prefab,
                                             const MXReflectedDataType* marker)
{
    const MXArray<GHProjectData_TagRef*>* tags = GetMarkerTags(prefab, marker);
    if (!tags)
        return;
    GHChunkQuotaHelper& quotas = GHChunkQuotaHelper::GetInstance();
    for (const GHProjectData_TagRef* reference : *tags)
    {
        const GHProjectData_Tag* tag = reference ? reference->m_pTag : nullptr;
        GHChunkQuotaHelper::IncrementCount(tag, quotas.m_mapSelectorCounts);
        GHChunkQuotaHelper::IncrementCount(tag, quotas.m_mapWorldCounts);
    }
}

float GHChunkSelectionHelper::GetChunkDifficultyBonus(uint32_t players)
{
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // Besides giving a lone player no bonus, this keeps players - 1 from wrapping round when the
    // count is 0. With a factor of 0.5, three players give 2 * 0.5 = 1.
    if (players <= 1 || !config || !config->m_pPlayer)
        return 0.0f;
    return static_cast<float>(players - 1) * config->m_pPlayer->m_fMultiplayerChunkDifficultyFactor;
}

MXProjectData_Core_Raw_ActorPrefab*
GHChunkSelectionHelper::GetChunkPrefab(const tChunkSelectionContext& context,
                                       MXProjectData_Core_Raw_ActorPrefab* ownPrefab,
                                       GHProjectData_TagSelectionGroup* group, bool onlyDressed)
{
    GHGameSession* session = GHGameSession::GetInstance();
    tChunkSelectionFilter filter;
    filter.m_pMarkerType = GHActorCode_ChunkPrefab::GetReflectedDataType();
    filter.m_bOnlyDressed = onlyDressed;
    // Read at the moment of the call: a chunk selector that turns tag selection off for its nested
    // selectors does so after this, and still picks by tag itself. Without a session tags are
    // allowed.
    const bool tagsAllowed = !session || !session->GetLevelGeneration().m_bNoTagSelection;
    return GetSelectionPrefab(context, ownPrefab, group, filter, tagsAllowed);
}

MXProjectData_Core_Raw_ActorPrefab*
GHChunkSelectionHelper::GetSubChunkPrefab(const tChunkSelectionContext& context,
                                          MXProjectData_Core_Raw_ActorPrefab* ownPrefab,
                                          GHProjectData_TagSelectionGroup* group)
{
    GHGameSession* session = GHGameSession::GetInstance();
    tChunkSelectionFilter filter;
    filter.m_pMarkerType = GHActorCode_SubChunkPrefab::GetReflectedDataType();
    if (session)
    {
        // The level's fixed inputs, the host's on a client: every peer filters alike.
        const GHGameSession::tLevelGeneration& level = session->GetLevelGeneration();
        filter.m_iDifficulty = session->GetMissionDifficulty();
        // A negative difficulty is passed on without the bonus. Otherwise the bonus is rounded to
        // a whole step, halves going up: difficulty 2 with a bonus of 0.5 gives 3, and with 0.4 it
        // stays 2.
        if (filter.m_iDifficulty >= 0)
            filter.m_iDifficulty +=
                static_cast<int32_t>(std::floor(GetChunkDifficultyBonus(level.m_ulNumPlayers) + 0.5f));
        filter.m_iLifetimeDifficulty = level.m_iLifetimeDifficulty;
    }
    // Comes after the session block so that the configured fallback replaces the session's
    // lifetime difficulty and not the other way round.
    if (MXGetGlobalInfoFlag())
    {
        const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
        if (config && config->m_pDifficulty)
            filter.m_iLifetimeDifficulty = config->m_pDifficulty->m_iFallbackEditorDifficulty;
    }
    const bool tagsAllowed = !session || !session->GetLevelGeneration().m_bNoTagSelection;
    return GetSelectionPrefab(context, ownPrefab, group, filter, tagsAllowed);
}

// Picks in order of need: first among prefabs that help a minimum quota, then among those that
// break no maximum, else nothing. A draw selects by index, so the order in which candidates are
// gathered is part of the result.
MXProjectData_Core_Raw_ActorPrefab* GHChunkSelectionHelper::GetSelectionPrefab(
    const tChunkSelectionContext& context, MXProjectData_Core_Raw_ActorPrefab* ownPrefab,
    GHProjectData_TagSelectionGroup* group, const tChunkSelectionFilter& filter, bool tagSelectionAllowed)
{
    if (!group || group->OffersNothing())
        return nullptr;
    const MXReflectedDataType* marker = filter.m_pMarkerType;
    std::vector<MXProjectData_Core_Raw_ActorPrefab*> candidates;
    std::vector<MXProjectData_Core_Raw_ActorPrefab*> preferred;
    const auto consider = [&](MXProjectData_Core_Raw_ActorPrefab* prefab)
    {
        // Preferred prefabs go into both lists. Counts do not change while gathering, so all
        // candidates are judged against the same quotas.
        candidates.push_back(prefab);
        if (FillsMinimumQuota(prefab, marker))
            preferred.push_back(prefab);
    };
    if (!group->m_apMustIncludeAllTags.empty() || !group->m_apCannotContainAnyTags.empty())
    {
        // A group that uses tags is refused as a whole here, including the prefabs it lists by
        // hand.
        if (!tagSelectionAllowed)
            return nullptr;
        GHChunkTagSet include;
        GHChunkTagSet exclude;
        GetSelectionTags(context, *group, include, exclude);
        // By GUID, not in registration order: that follows how this program happened to load its data, and
        // every peer has to draw from the same list to build the host's level.
        std::vector<void*> prefabs;
        MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
            prefabs, MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType(), true);
        for (void* object : prefabs)
        {
            auto* prefab = static_cast<MXProjectData_Core_Raw_ActorPrefab*>(object);
            // Keeps the search from offering the selector the very prefab it was placed with.
            if (prefab == ownPrefab)
                continue;
            for (MXProjectData_Core_Raw_ActorEntryCode* code : prefab->m_apActorCode)
            {
                if (!code || code->m_pDataType != marker)
                    continue;
                if (!code->m_pData)
                {
                    MXWarning(
                        "ActorPrefab '%s' had an actor code of type '%s' with no data - please delete and "
                        "readd the actor code",
                        prefab->m_strName.c_str(), code->m_pDataType->GetName());
                    continue;
                }
                // Equality demands that all include tags are covered. With only exclusions the
                // include set is empty, so a prefab fits at 0, while an excluded one, at -1, does
                // not.
                if (GHPassesMarkerFilter(code->m_pData, filter) &&
                    CountMatchingTags(*GHMarkerTags(code->m_pData, marker), exclude, include) ==
                        static_cast<int32_t>(include.size()))
                {
                    consider(prefab);
                    // One fitting marker is enough; going on could list the prefab twice and raise
                    // its odds.
                    break;
                }
            }
        }
    }
    // Prefabs listed by hand are not checked against the group's tags. One that the search also
    // found is entered again and so takes a second share of the draw.
    for (const GHProjectData_PrefabRef* reference : group->m_apPrefabs)
        if (reference && reference->m_pPrefab && GHExplicitPrefabPasses(reference->m_pPrefab, filter))
            consider(reference->m_pPrefab);
    if (candidates.empty())
        return nullptr;
    if (!preferred.empty())
        return GHPickOne(context, preferred, marker);
    // Reached when no candidate is needed for a minimum. Prefabs with a tag at its maximum drop
    // out, and if all of them do, the selector gets null and spawns nothing.
    std::vector<MXProjectData_Core_Raw_ActorPrefab*> allowed;
    for (MXProjectData_Core_Raw_ActorPrefab* prefab : candidates)
        if (ExceedsNoMaximum(prefab, marker))
            allowed.push_back(prefab);
    if (allowed.empty())
        return nullptr;
    return GHPickOne(context, allowed, marker);
}
