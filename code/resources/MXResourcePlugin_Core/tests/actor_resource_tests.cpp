// Prefab, layer and world resources refuse a stored record graph that must not be trusted, whether it
// arrives from a raw file or from an importer, and keep a sound one.
#include "IO/MXIOStream_MemoryDynamic.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ResourceTypes/MXResourceTypes_Core.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Creates the reflection singleton only while none exists, so any test can run alone or after the
// others. The tests call it before Cases(), so the descriptors in that table are first fetched
// with reflection already up.
MXReflectionInterface* ActorResourceReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return MXReflectionInterface::GetInstance();
}

// NaN makes every ordered comparison false and is unequal even to itself, so a range test has to
// be written with that in mind to catch it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The two variants differ in a single coordinate, so a refusal of the damaged one can only come
// from that value. The caller owns the returned entry and hands it on by pushing it into a
// prefab's or layer's actor array.
MXProjectData_Core_Raw_ActorEntry* NewTent(bool damaged)
{
    auto* entry = new MXProjectData_Core_Raw_ActorEntry;
    entry->m_strName = "tent";
    if (damaged)
        entry->m_pTransform->m_LocalTransform->m_vPosition.y = kNaN;
    return entry;
}

// One row per resource type, so that a single test body covers all of them. The raw object travels
// as void* because the three raw classes differ; its real type has to come from m_pDescriptor in
// the same row.
struct tCase
{
    const char* m_szName;
    MXResourceDescriptor* m_pDescriptor;
    std::function<MXResource*()> m_fnCreate;
    // Builds a new graph on every call. The graph is handed on at once, either to the table in
    // WriteRawFile or to BindRawData.
    std::function<void*(bool damaged)> m_fnMakeRaw;
};

// The table is a function-local static, so the descriptors are fetched on the first call and not
// at program start, when reflection would not yet be initialised.
const tCase* Cases()
{
    static const tCase s_aCases[] = {
        {"prefab", MXResourceDescriptor_Core_ActorPrefab::GetInstance(),
         [] { return new MXResourcePlugin_Core_ActorPrefab; },
         [](bool damaged) -> void*
         {
             auto* prefab = new MXProjectData_Core_Raw_ActorPrefab;
             prefab->m_strName = "camp";
             prefab->m_apActors.push_back(NewTent(damaged));
             return prefab;
         }},
        {"layer", MXResourceDescriptor_Core_ActorLayer::GetInstance(),
         [] { return new MXResourcePlugin_Core_ActorLayer; },
         [](bool damaged) -> void*
         {
             auto* layer = new MXProjectData_Core_Raw_ActorLayer;
             layer->m_strName = "camp";
             layer->m_apActors.push_back(NewTent(damaged));
             return layer;
         }},
        {"world", MXResourceDescriptor_Core_ActorWorld::GetInstance(),
         [] { return new MXResourcePlugin_Core_ActorWorld; },
         [](bool damaged) -> void*
         {
             auto* world = new MXProjectData_Core_Raw_ActorWorld;
             world->m_strName = "camp";
             // The world is damaged in its own transform, not in an actor as in the two rows
             // above, so this row shows that the root object's values are checked too.
             if (damaged)
                 world->m_pTransform->m_LocalTransform->m_vPosition.x = kNaN;
             return world;
         }},
    };
    return s_aCases;
}
// Must match the number of rows in s_aCases: Cases() returns a bare pointer, which carries no
// length.
constexpr int kCaseCount = 3;

// The name 'camp' is the one the tests look for in the log messages, so changing it here means
// changing every Count() string as well.
std::unique_ptr<MXResource> NewResource(const tCase& test)
{
    std::unique_ptr<MXResource> resource(test.m_fnCreate());
    resource->SetDescriptor(test.m_pDescriptor);
    resource->SetName("camp");
    return resource;
}

// The bytes of a raw file holding the object as its common entry.
void WriteRawFile(MXIOStream_MemoryDynamic& stream, MXReflectedDataType* type, void* object)
{
    MXResource::tDataTable table;
    auto* entry = new MXResource::tDataEntry;
    // The entry records the type beside the untyped pointer; without it the serializer could not
    // know the layout of the object.
    entry->m_pType = type;
    entry->m_pData = object;
    table.m_apData.push_back(entry);
    ActorResourceReflection()->Serialize(&stream, &table, MXResource::tDataTable::GetReflectedDataType(),
                                         nullptr, true);
    // Writing leaves the stream position at the end, so it is rewound for the load that follows.
    stream.Seek(0);
}
} // namespace

// Each type is loaded twice, once sound and once damaged, which makes six loads in all.
TEST(ActorResources, AGraphFromARawFileIsCheckedBeforeItIsKept)
{
    ActorResourceReflection();
    for (int i = 0; i < kCaseCount; ++i)
    {
        const tCase& test = Cases()[i];
        for (const bool damaged : {false, true})
        {
            SCOPED_TRACE(std::string(test.m_szName) + (damaged ? " damaged" : " sound"));
            // A new log for each load keeps the expected counts at exactly 0 or 1.
            MXTestLog log;
            std::unique_ptr<MXResource> resource = NewResource(test);
            MXIOStream_MemoryDynamic stream;
            WriteRawFile(stream, test.m_pDescriptor->GetRawDataType(), test.m_fnMakeRaw(damaged));

            MXResourceLoadContext context;
            context.m_iPart = RESOURCE_PART_RAW;
            context.m_pStream = &stream;
            context.m_pReflection = ActorResourceReflection();
            // A refusal does not fail the load phase: it completes either way, and only the
            // missing raw data and the log tell the two apart.
            EXPECT_EQ(resource->OnLoadPhase(&context), PHASE_LOAD_COMPLETE);
            // Compares two truth values: the raw data must be null when the graph was damaged and
            // present when it was not.
            EXPECT_EQ(resource->GetCommonRawData() == nullptr, damaged);
            EXPECT_EQ(log.Count("Refused the raw data of resource 'camp'"), damaged ? 1 : 0);
            EXPECT_EQ(log.Count("Actor data 'camp' refused"), damaged ? 1 : 0);
        }
    }
}

TEST(ActorResources, RawDataGoneBeforeReferencesResolveLeavesNothingQueued)
{
    // Raw data waits for the next resolution of references for its post-loads. A resource whose raw data
    // is refused, unloaded or destroyed before that must take its share out of the queue.
    ActorResourceReflection();
    MXTestLog log;
    // Keeps the fate 0 resources alive past the loop, so that the resolution at the end still has
    // valid work to do.
    std::vector<std::unique_ptr<MXResource>> kept;
    for (int i = 0; i < kCaseCount; ++i)
    {
        const tCase& test = Cases()[i];
        SCOPED_TRACE(test.m_szName);
        // Fate 0 is kept, 1 is refused for its damage, 2 is unloaded by hand, and 3 is destroyed
        // while still loaded, when the unique_ptr leaves scope.
        for (int fate = 0; fate < 4; ++fate)
        {
            std::unique_ptr<MXResource> resource = NewResource(test);
            MXIOStream_MemoryDynamic stream;
            WriteRawFile(stream, test.m_pDescriptor->GetRawDataType(), test.m_fnMakeRaw(fate == 1));
            MXResourceLoadContext context;
            context.m_iPart = RESOURCE_PART_RAW;
            context.m_pStream = &stream;
            context.m_pReflection = ActorResourceReflection();
            EXPECT_EQ(resource->OnLoadPhase(&context), PHASE_LOAD_COMPLETE);
            if (fate == 2)
            {
                MXResourceUnloadContext unload;
                unload.m_iPart = RESOURCE_PART_RAW;
                unload.m_pReflection = ActorResourceReflection();
                resource->OnUnloadPhase(&unload);
            }
            // fate 3: the resource itself goes
            if (fate == 0)
                kept.push_back(std::move(resource));
        }
    }
    // The log spans the whole test and only fate 1 is damaged, so there is one refusal per type,
    // three in total.
    EXPECT_EQ(log.Count("Refused the raw data of resource 'camp'"), kCaseCount);
    // By now only the kept graphs exist. A queue entry left by any other would make this call work
    // on freed memory.
    ActorResourceReflection()->ResolvePendingXRefs(false);
    for (const auto& resource : kept)
        EXPECT_NE(resource->GetCommonRawData(), nullptr);
}

TEST(ActorResources, AGraphFromAnImporterIsCheckedBeforeItIsBound)
{
    ActorResourceReflection();
    for (int i = 0; i < kCaseCount; ++i)
    {
        const tCase& test = Cases()[i];
        SCOPED_TRACE(test.m_szName);
        MXTestLog log;
        std::unique_ptr<MXResource> resource = NewResource(test);
        void* sound = test.m_fnMakeRaw(false);
        resource->BindRawData(sound, nullptr, true);
        // Comparing addresses shows that the resource holds the very object it was given.
        EXPECT_EQ(resource->GetCommonRawData(), sound);

        // A refused replacement is destroyed (the sanitizers watch); the bound object stays.
        resource->BindRawData(test.m_fnMakeRaw(true), nullptr, true);
        EXPECT_EQ(log.Count("Refused the raw data of resource 'camp'"), 1);
        EXPECT_EQ(resource->GetCommonRawData(), sound);
    }
}

TEST(ActorResources, APrefabThatNestsItselfIsRefusedWhenBound)
{
    ActorResourceReflection();
    MXTestLog log;
    auto resource = std::make_unique<MXResourcePlugin_Core_ActorPrefab>();
    resource->SetDescriptor(MXResourceDescriptor_Core_ActorPrefab::GetInstance());
    resource->SetName("camp");
    auto* prefab = new MXProjectData_Core_Raw_ActorPrefab;
    prefab->m_strName = "camp";
    prefab->m_apActors.push_back(NewTent(false));
    // The smallest possible cycle: the prefab's only actor instances that same prefab. A walk that
    // followed m_pPrefab without remembering where it had been would never end.
    prefab->m_apActors[0]->m_pPrefab = prefab;
    resource->BindRawData(prefab, nullptr, true);
    EXPECT_EQ(resource->GetCommonRawData(), nullptr);
    // The message names the cycle, which proves the refusal came from the nesting check and not
    // from a bad value, since the tent itself is sound.
    EXPECT_EQ(log.Count("Actor data 'camp' refused: prefab 'camp' instances itself"), 1);
}
