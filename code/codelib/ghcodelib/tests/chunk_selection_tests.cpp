// How level assembly chooses on small hand-made prefab sets: the seed alone decides the group and the
// prefab, quotas override weights and bound counts, tags match through their ancestors, and the record a
// host gives joining clients survives the wire with the level's fixed inputs.
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "TestLog.h"
#include "actorcode/GHActorCodes.h"
#include "actorcode/chunk/GHChunkActorCodes.h"
#include "actorcode/chunk/GHChunkSelection.h"
#include "projectdata/GHTags.h"
#include "world/GHWorldNetworkRecords.h"
#include "world/GHWorldUpdateRegions.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// Tags, prefabs and groups made for one test and freed with it.
struct tChunkFixture
{
    // The quota helper is one object for the whole program, so its quotas and counts would carry
    // over between tests. They are emptied on the way in and on the way out.
    tChunkFixture()
    {
        GHTestReflection();
        GHChunkQuotaHelper::GetInstance().SetWorldScope({});
        GHChunkQuotaHelper::GetInstance().ClearSelectorScope();
    }
    ~tChunkFixture()
    {
        // The helper still points at this test's quotas, so both scopes are emptied before the
        // quotas are deleted below.
        GHChunkQuotaHelper::GetInstance().SetWorldScope({});
        GHChunkQuotaHelper::GetInstance().ClearSelectorScope();
        for (GHProjectData_TagSelectionGroup* group : m_apGroups)
            delete group;
        for (GHProjectData_ChunkSpawnQuota* quota : m_apQuotas)
            delete quota;
    }

    GHProjectData_Tag* Tag(const char* name, GHProjectData_Tag* parent = nullptr)
    {
        // The vector holds owning pointers, so the returned address stays valid as more tags are
        // added. The local reference does not, and is used only before the next insertion.
        auto& tag = m_apTags.emplace_back(std::make_unique<GHProjectData_Tag>());
        tag->m_strName = name;
        tag->m_pParent = parent;
        return tag.get();
    }
    // A chunk prefab whose marker carries the tags.
    MXProjectData_Core_Raw_ActorPrefab* Chunk(const char* name, std::vector<GHProjectData_Tag*> tags)
    {
        auto& prefab = m_apPrefabs.emplace_back(std::make_unique<MXProjectData_Core_Raw_ActorPrefab>());
        prefab->m_strName = name;
        auto* marker = new GHActorCode_ChunkPrefab;
        marker->m_bIsDressed = true;
        for (GHProjectData_Tag* tag : tags)
        {
            auto* reference = new GHProjectData_TagRef;
            reference->m_pTag = tag;
            marker->m_apTags.push_back(reference);
        }
        auto* code = new MXProjectData_Core_Raw_ActorEntryCode;
        // The entry keeps its data as a pointer plus a type, so the two have to agree: the type is
        // what says how the marker is read.
        code->m_pDataType = GHActorCode_ChunkPrefab::GetReflectedDataType();
        code->m_pData = marker;
        prefab->m_apActorCode.push_back(code);
        return prefab.get();
    }
    GHProjectData_TagSelectionGroup* Group(float weight, std::vector<GHProjectData_Tag*> include,
                                           std::vector<GHProjectData_Tag*> exclude = {})
    {
        auto* group = m_apGroups.emplace_back(new GHProjectData_TagSelectionGroup);
        group->m_fWeight = weight;
        for (GHProjectData_Tag* tag : include)
            group->m_apMustIncludeAllTags.push_back(Ref(tag));
        for (GHProjectData_Tag* tag : exclude)
            group->m_apCannotContainAnyTags.push_back(Ref(tag));
        return group;
    }
    // The fixture owns the quota and frees it. It has no effect until the test passes it to
    // SetWorldScope.
    GHProjectData_ChunkSpawnQuota* Quota(GHProjectData_Tag* tag, uint32_t minimum, uint32_t maximum)
    {
        auto* quota = m_apQuotas.emplace_back(new GHProjectData_ChunkSpawnQuota);
        quota->m_pTag = tag;
        quota->m_ulMinimumSpawn = minimum;
        quota->m_ulMaximumSpawn = maximum;
        return quota;
    }
    // Makes a new reference each time, as the tag can be shared but each list needs references of
    // its own. Whoever calls this outside a group has to free the result.
    static GHProjectData_TagRef* Ref(GHProjectData_Tag* tag)
    {
        auto* reference = new GHProjectData_TagRef;
        reference->m_pTag = tag;
        return reference;
    }

    // Group and prefab for a seed, as a chunk selector draws them.
    std::pair<GHProjectData_TagSelectionGroup*, MXProjectData_Core_Raw_ActorPrefab*>
    Choose(uint32_t seed, const MXArray<GHProjectData_TagSelectionGroup*>& groups)
    {
        // A new generator for each call, used first for the group and then for the prefab, so the
        // seed fixes both. With quotas set, calls still affect each other, because a chosen prefab
        // is counted.
        MXRandomGeneratorCRT random(seed);
        tChunkSelectionContext context{"slot", &random};
        GHProjectData_TagSelectionGroup* group = GHChunkSelectionHelper::GetSelectionGroup(context, groups);
        return {group, GHChunkSelectionHelper::GetChunkPrefab(context, nullptr, group, true)};
    }

    std::vector<std::unique_ptr<GHProjectData_Tag>> m_apTags;
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_ActorPrefab>> m_apPrefabs;
    std::vector<GHProjectData_TagSelectionGroup*> m_apGroups;
    std::vector<GHProjectData_ChunkSpawnQuota*> m_apQuotas;
};

MXArray<GHProjectData_TagRef*> Refs(std::vector<GHProjectData_Tag*> tags)
{
    MXArray<GHProjectData_TagRef*> refs;
    for (GHProjectData_Tag* tag : tags)
        refs.push_back(tChunkFixture::Ref(tag));
    return refs;
}
} // namespace

TEST(ChunkSelection, AFixedSeedPicksTheSameGroupAndPrefabAndOtherSeedsPickOthers)
{
    tChunkFixture f;
    GHProjectData_Tag* corridor = f.Tag("corridor");
    GHProjectData_Tag* arena = f.Tag("arena");
    f.Chunk("corridor_a", {corridor});
    f.Chunk("corridor_b", {corridor});
    f.Chunk("corridor_c", {corridor});
    f.Chunk("arena_a", {arena});
    // Three corridors share the heavier group and one arena has the lighter one, so both the draw
    // of the group and the draw within it matter.
    const MXArray<GHProjectData_TagSelectionGroup*> groups{f.Group(2.0f, {corridor}), f.Group(1.0f, {arena})};

    const auto first = f.Choose(1234, groups);
    ASSERT_NE(first.second, nullptr);
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(f.Choose(1234, groups), first);
    // The multiplication wraps in 32 bits and spreads the small numbers 1 to 64 over the whole
    // range. The seeds are fixed, so the result is the same on each run.
    std::set<MXProjectData_Core_Raw_ActorPrefab*> seen;
    for (uint32_t seed = 1; seed <= 64; ++seed)
        seen.insert(f.Choose(seed * 2654435761u, groups).second);
    EXPECT_EQ(seen.size(), 4u) << "every prefab comes up for some seed";
}

TEST(ChunkSelection, AGroupBelowItsMinimumBeatsHeavierGroupsWithoutADraw)
{
    tChunkFixture f;
    GHProjectData_Tag* corridor = f.Tag("corridor");
    GHProjectData_Tag* arena = f.Tag("arena");
    f.Chunk("corridor_a", {corridor});
    MXProjectData_Core_Raw_ActorPrefab* arenaPrefab = f.Chunk("arena_a", {arena});
    GHProjectData_TagSelectionGroup* heavy = f.Group(100.0f, {corridor});
    GHProjectData_TagSelectionGroup* light = f.Group(1.0f, {arena});
    // No arena has been counted yet, so its minimum of 1 is open and the light group must win
    // against a weight of 100 to 1.
    GHChunkQuotaHelper::GetInstance().SetWorldScope({f.Quota(arena, 1, 5)});

    MXRandomGeneratorCRT random(99);
    tChunkSelectionContext context{"slot", &random};
    EXPECT_EQ(GHChunkSelectionHelper::GetSelectionGroup(context, {heavy, light}), light);
    EXPECT_EQ(GHChunkSelectionHelper::GetChunkPrefab(context, nullptr, light, true), arenaPrefab);
    // The state is still the seed it started from. A draw here would shift later choices, so
    // skipping it is part of the result a seed gives.
    EXPECT_EQ(random.GetState(), 99u) << "one group, one candidate: nothing drawn";

    // Counted once, the minimum is met and the weights rule again.
    EXPECT_EQ(GHChunkQuotaHelper::GetInstance().m_mapWorldCounts[arena], 1u);
    int heavyWins = 0;
    // By weight the heavy group should win about 100 of 101 times, close to all 50 seeds. The
    // bound of 40 leaves room for the few that go to light.
    for (uint32_t seed = 1; seed <= 50; ++seed)
        heavyWins += f.Choose(seed * 2654435761u, {heavy, light}).first == heavy;
    EXPECT_GT(heavyWins, 40);
}

TEST(ChunkSelection, AMaximumLetsItsFirstPrefabThroughThenShutsTheTagOut)
{
    tChunkFixture f;
    GHProjectData_Tag* gap = f.Tag("gap");
    GHProjectData_Tag* corridor = f.Tag("corridor");
    f.Chunk("gap_a", {gap});
    MXProjectData_Core_Raw_ActorPrefab* corridorPrefab = f.Chunk("corridor_a", {corridor});
    // Even a maximum of 0 lets one prefab through, as the check below shows: the tag is shut out
    // only after its first has been counted.
    GHChunkQuotaHelper::GetInstance().SetWorldScope({f.Quota(gap, 0, 0)});
    GHProjectData_TagSelectionGroup* gaps = f.Group(1.0f, {gap});
    const MXArray<GHProjectData_TagSelectionGroup*> both{gaps, f.Group(1.0f, {corridor})};

    MXRandomGeneratorCRT random(5);
    tChunkSelectionContext context{"slot", &random};
    ASSERT_NE(GHChunkSelectionHelper::GetChunkPrefab(context, nullptr, gaps, true), nullptr)
        << "the first passes";
    EXPECT_EQ(GHChunkSelectionHelper::GetChunkPrefab(context, nullptr, gaps, true), nullptr) << "then none";
    // The groups weigh the same, so without the quota about half of these seeds would ask for a
    // gap. With the tag shut out, each of them has to end at the corridor.
    for (uint32_t seed = 1; seed <= 20; ++seed)
        EXPECT_EQ(f.Choose(seed, both).second, corridorPrefab);
}

TEST(ChunkSelection, TagsMatchThroughTheirAncestorsAndAnExcludedAncestorNeverMatches)
{
    tChunkFixture f;
    GHProjectData_Tag* chunk = f.Tag("chunk");
    GHProjectData_Tag* corridor = f.Tag("corridor", chunk);
    GHProjectData_Tag* narrow = f.Tag("narrow", corridor);
    GHProjectData_Tag* cave = f.Tag("cave");
    GHProjectData_Tag* deep = f.Tag("deep", cave);
    struct tCase
    {
        const char* m_szWhat;
        std::vector<GHProjectData_Tag*> m_apPrefabTags;
        GHChunkTagSet m_Include;
        GHChunkTagSet m_Exclude;
        int32_t m_iExpected;
    };
    // The result is the number of include tags that were matched, not the number of prefab tags
    // that match: corridor and narrow both lead to chunk and count as 1. An excluded tag gives -1
    // whether it comes before or after a match. Matching goes up from child to parent, never down.
    const tCase cases[] = {
        {"own tag", {corridor}, {corridor}, {}, 1},
        {"child of the include tag", {narrow}, {chunk}, {}, 1},
        {"two include tags, one each", {narrow, deep}, {chunk, cave}, {}, 2},
        {"the same ancestor counts once", {corridor, narrow}, {chunk}, {}, 1},
        {"parent does not match a child include", {corridor}, {narrow}, {}, 0},
        {"excluded ancestor", {deep}, {}, {cave}, -1},
        {"excluded ancestor beside a match", {narrow, deep}, {chunk}, {cave}, -1},
        {"excluded before a match", {deep, narrow}, {chunk}, {cave}, -1},
    };
    for (const tCase& c : cases)
    {
        const MXArray<GHProjectData_TagRef*> refs = Refs(c.m_apPrefabTags);
        EXPECT_EQ(GHChunkSelectionHelper::CountMatchingTags(refs, c.m_Exclude, c.m_Include), c.m_iExpected)
            << c.m_szWhat;
        for (GHProjectData_TagRef* reference : refs)
            delete reference;
    }

    // Through the whole choice: the group asking for "chunk" takes the narrow corridor, never the cave.
    MXProjectData_Core_Raw_ActorPrefab* narrowPrefab = f.Chunk("narrow_a", {narrow});
    // It matches "chunk" through narrow, but deep descends from the excluded cave, so it must
    // never be picked.
    f.Chunk("deep_corridor", {narrow, deep});
    GHProjectData_TagSelectionGroup* group = f.Group(1.0f, {chunk}, {cave});
    for (uint32_t seed = 1; seed <= 10; ++seed)
        EXPECT_EQ(f.Choose(seed, {group}).second, narrowPrefab);
}

// Two programs can load the same prefabs in another order: a seed still has to pick the same prefab on both,
// or a joiner dresses the host's level differently. The prefabs swap names and GUIDs here, as if registered
// the other way round.
TEST(ChunkSelection, ASeedPicksTheSamePrefabWhateverOrderThePrefabsWereLoadedIn)
{
    tChunkFixture f;
    GHProjectData_Tag* dressing = f.Tag("dressing");
    std::vector<MXProjectData_Core_Raw_ActorPrefab*> prefabs = {
        f.Chunk("pillars", {dressing}), f.Chunk("crates", {dressing}), f.Chunk("arch", {dressing})};
    // Gives each prefab a GUID of its own, something that does not depend on the order of loading.
    for (size_t i = 0; i < prefabs.size(); ++i)
        prefabs[i]->m_XRefGUID = MXGuid{0x1000 + i, 0};
    GHProjectData_TagSelectionGroup* group = f.Group(1.0f, {dressing});
    const auto picks = [&]
    {
        std::vector<std::string> names;
        // Names are compared and not pointers, because after the swap the same prefab object goes
        // by another name.
        for (uint32_t seed = 1; seed <= 16; ++seed)
            names.push_back(f.Choose(seed * 2654435761u, {group}).second->m_strName);
        return names;
    };
    const std::vector<std::string> loadedOneWay = picks();
    // All three must come up first; if each seed gave the same prefab, the comparison below would
    // prove little.
    ASSERT_EQ(std::set<std::string>(loadedOneWay.begin(), loadedOneWay.end()).size(), 3u);

    // The objects keep their places and only the identities of the first and the last change. A
    // choice by place would now give "arch" wherever it gave "pillars" before.
    std::swap(prefabs[0]->m_strName, prefabs[2]->m_strName);
    std::swap(prefabs[0]->m_XRefGUID, prefabs[2]->m_XRefGUID);
    EXPECT_EQ(picks(), loadedOneWay);
}

TEST(ChunkSelection, ChunkSeedsComeFromTwoGeneratorStepsAndDressingSeedsSaturate)
{
    uint32_t state = 1234;
    const uint32_t seed = GHActorCode_ChunkSelector::DrawChunkSeed(state);
    MXRandomGeneratorCRT crt(1234);
    // Two separate statements, because C++ does not fix the order in which the operands of one
    // expression are evaluated. Each step gives 15 bits, so the first lands above the second and
    // the seed stays below 2 to the power of 30.
    const uint32_t high = crt.NextValue();
    const uint32_t low = crt.NextValue();
    EXPECT_EQ(seed, (high << 15) | low);
    EXPECT_EQ(state, crt.GetState());
    EXPECT_LT(seed, 1u << 30);

    // Positions beyond 32 bits or not numbers give the same seed on every machine.
    EXPECT_EQ(GHActorCode_SubChunkSelector::MixSeed(0, {1e12f, -1e12f, NAN}, nullptr),
              uint32_t(INT32_MAX) ^ uint32_t(INT32_MIN));
    EXPECT_NE(GHActorCode_SubChunkSelector::MixSeed(7, {100, 0, 0}, nullptr),
              GHActorCode_SubChunkSelector::MixSeed(7, {200, 0, 0}, nullptr));
}

TEST(ClientWorldSpawn, TheHostsRecordCrossesTheWireWithTheLevelsFixedInputs)
{
    GHTestReflection();
    MXReflectedDataType* type = tInitalData_ClientWorldSpawn::GetReflectedDataType();
    // The type table has to be in place before the record is encoded, as the receiving side finds
    // the record's type through it.
    GHInstallHostTypeTable();
    tInitalData_ClientWorldSpawn record;
    record.m_ulStartingSeed = 4242;
    record.m_aSeed = {3u, 17u};
    // Null prefabs have to cross as well: the lists keep their length of two, which the deep
    // comparison below checks.
    record.m_apPrefabs = {nullptr, nullptr};
    record.m_strMood = "mood_tense";
    record.m_iLifetimeDifficulty = 9;
    record.m_ulNumPlayers = 3;
    MXReflectedDataType* receivedType = nullptr;
    void* received = GHDecode(GHEncode(&record, type), &receivedType);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(receivedType, type);
    EXPECT_TRUE(GHDeepEqual(&record, received, type));
    EXPECT_EQ(static_cast<tInitalData_ClientWorldSpawn*>(received)->m_iLifetimeDifficulty, 9);
    // The decoder returns an untyped pointer, so the object is destroyed through its reflected
    // type; a plain delete would not run its destructor.
    type->GetObjectConstructor()->Destroy(received);
    // The reflection data is shared by the whole program, so the table is emptied again and later
    // tests do not inherit it.
    GHTestReflection()->SetNetworkTypeTable({});
}
