// A resource's parts: loading each part from its archive, unloading it, binding data, the members the
// resource keeps up to date in its raw data, renaming and the code-library reload cache.
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "ResourceSystem/MXResourceBinder.h"
#include "ResourceSystem/MXResourceSystemTypes.h"
#include "ResourceTestSupport.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using tResourceThing = MXProjectData_Core_Raw_TestThing;
using tResourcePayload = MXProjectData_Core_Raw_TestThing_Payload;

// Takes over the bare pointer that MakeResource returns, so the resource is freed even when a
// failed ASSERT leaves the test early.
struct tResourceDeleter
{
    void operator()(MXResource* resource) const { delete resource; }
};
using tResourcePtr = std::unique_ptr<MXResource, tResourceDeleter>;

tResourcePtr MakeThing(const char* name = "crate")
{
    return tResourcePtr(MakeResource<MXResourceDescriptor_Core_TestThing>(name));
}

// Saves one part of `from` and loads it into `into` as a loader would.
int32_t SaveAndLoad(MXResource& from, MXResource& into, int32_t part, int32_t phase = 0,
                    MXResourceBinder* binder = nullptr)
{
    MXIOStream_MemoryDynamic stream;
    EXPECT_TRUE(from.SaveToStream({part, &stream, Reflection()}));
    // Writing left the position at the end of the stream; without going back the load would find
    // nothing to read.
    stream.Seek(0);
    MXResourceLoadContext context;
    context.m_pBinder = binder;
    context.m_iPart = part;
    context.m_iPhase = phase;
    context.m_pStream = &stream;
    context.m_pReflection = Reflection();
    // The stream ends with this function, so the helper suits loads that finish reading in one
    // call. The result is the resource's answer, passed on unchanged.
    return into.OnLoadPhase(&context);
}

int32_t Unload(MXResource& resource, int32_t part, int32_t phase = 0, MXResourceBinder* binder = nullptr)
{
    MXResourceUnloadContext context;
    context.m_pBinder = binder;
    context.m_iPart = part;
    context.m_iPhase = phase;
    context.m_pReflection = Reflection();
    return resource.OnUnloadPhase(&context);
}

// The caller owns the object until it is bound to a resource. It comes from the reflected
// constructor, so it must go back through Destroy and not through delete.
tResourceThing* ResourceNewThing(uint32_t value)
{
    auto* thing = static_cast<tResourceThing*>(
        tResourceThing::GetReflectedDataType()->GetObjectConstructor()->CreateZeroed());
    thing->m_ulValue = value;
    return thing;
}

// Records what it was handed and answers the phases it is given, one per call.
class MXRecordingBinder : public MXResourceBinder
{
public:
    int32_t BindData(MXResource*, int32_t phase, void* object, MXReflectedDataType* type) override
    {
        m_aiBindPhases.push_back(phase);
        m_pLastObject = object;
        m_pLastType = type;
        // With no scripted answers left, binding reports 4 and unbinding 3, so tests that do not
        // care about phases can leave the list empty.
        return m_aiAnswers.empty() ? 4 : TakeAnswer();
    }
    int32_t UnbindData(MXResource*, int32_t phase, void* object, MXReflectedDataType*) override
    {
        m_aiUnbindPhases.push_back(phase);
        m_pLastObject = object;
        return m_aiAnswers.empty() ? 3 : TakeAnswer();
    }
    // The list must not be empty; both callers check that first. With {1, 3, 4} three calls return
    // 1, 3 and 4 in turn, and a fourth BindData falls back to its default.
    int32_t TakeAnswer()
    {
        const int32_t answer = m_aiAnswers.front();
        m_aiAnswers.erase(m_aiAnswers.begin());
        return answer;
    }

    // One queue shared by binding and unbinding, so a test refills it between the two.
    std::vector<int32_t> m_aiAnswers;
    std::vector<int32_t> m_aiBindPhases;
    std::vector<int32_t> m_aiUnbindPhases;
    // Written by both calls, whereas the type below is noted only when binding.
    void* m_pLastObject = nullptr;
    MXReflectedDataType* m_pLastType = nullptr;
};
} // namespace

TEST(Resource, ConstructionLeavesEveryPartEmpty)
{
    tResourcePtr resource = MakeThing();
    for (int32_t part = 0; part < 4; ++part)
        EXPECT_EQ(resource->GetPartState(part), 0);
    // The table and the two entries exist from the start and only their contents are missing, so
    // callers test the data pointer and not the entry.
    ASSERT_NE(resource->GetRawDataTable(), nullptr);
    EXPECT_TRUE(resource->GetRawDataTable()->m_apData.empty());
    EXPECT_EQ(resource->GetPayloadEntry()->m_pData, nullptr);
    EXPECT_EQ(resource->GetCookedEntry()->m_pData, nullptr);
    EXPECT_EQ(resource->GetCommonRawData(), nullptr);
    EXPECT_EQ(resource->GetType()->m_strName, "MXResourcePlugin_Core_TestThing");
    EXPECT_TRUE(resource->IsA<MXResource>());
}

TEST(Resource, RawPartReloadsEqualAndEveryEntryComesBackCommon)
{
    // Used as a key by its address alone, so it needs no contents, but it has to stay alive as
    // long as the entry that refers to it.
    MXPlatformInfo win;
    tResourcePtr saved = MakeThing();
    saved->BindRawData(ResourceNewThing(11), nullptr, false);
    saved->BindRawData(ResourceNewThing(22), &win, false);
    EXPECT_EQ(saved->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADED);

    tResourcePtr loaded = MakeThing();
    // This object with 99 must be gone after the load: loading replaces the table and does not
    // merge into it.
    loaded->BindRawData(ResourceNewThing(99), nullptr, false);
    // Kept for comparing addresses only; after the load it no longer points to a live table and
    // must not be dereferenced.
    const MXResource::tDataTable* old = loaded->GetRawDataTable();
    // Loading twice replaces the table each time; the old tables and their objects are freed (ASan).
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_EQ(SaveAndLoad(*saved, *loaded, RESOURCE_PART_RAW), PHASE_LOAD_COMPLETE);
        const MXResource::tDataTable* table = loaded->GetRawDataTable();
        EXPECT_NE(table, old);
        ASSERT_EQ(table->m_apData.size(), 2u);
        EXPECT_EQ(table->m_strResourceName, "crate");
        for (std::size_t i = 0; i < 2; ++i)
        {
            // The second entry was saved under the key &win but returns with a null key, because
            // the platform is not restored. The order is kept, so 11 and 22 identify the entries.
            EXPECT_EQ(table->m_apData[i]->m_pKey, nullptr);
            EXPECT_EQ(table->m_apData[i]->m_pType, tResourceThing::GetReflectedDataType());
            EXPECT_EQ(static_cast<tResourceThing*>(table->m_apData[i]->m_pData)->m_ulValue,
                      i == 0 ? 11u : 22u);
        }
        old = table;
    }
}

TEST(Resource, PayloadLoadsAndItsUnloadClearsThePayloadHandles)
{
    tResourcePtr saved = MakeThing();
    // Ownership passes to the resource when the payload is bound, so the test does not delete it.
    auto* payload = new tResourcePayload;
    payload->m_aData = {1, 2, 3};
    saved->BindPayloadData(payload, nullptr);
    EXPECT_EQ(saved->GetPartState(RESOURCE_PART_PAYLOAD), RESOURCE_STATE_LOADED);

    tResourcePtr loaded = MakeThing();
    // Raw data is bound as well, because the handle whose clearing is tested is a member of the
    // raw object.
    loaded->BindRawData(ResourceNewThing(1), nullptr, false);
    EXPECT_EQ(SaveAndLoad(*saved, *loaded, RESOURCE_PART_PAYLOAD), PHASE_LOAD_COMPLETE);
    auto* readBack = static_cast<tResourcePayload*>(loaded->GetPayloadEntry()->m_pData);
    ASSERT_NE(readBack, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(readBack->m_aData.begin(), readBack->m_aData.end()),
              (std::vector<uint8_t>{1, 2, 3}));

    auto* thing = static_cast<tResourceThing*>(loaded->GetCommonRawData());
    // Copies the address of the loaded payload into the raw object's handle, which gives the
    // unload something to clear.
    loaded->UpdateRawMembers();
    EXPECT_EQ(thing->m_pPayload, readBack);
    EXPECT_EQ(Unload(*loaded, RESOURCE_PART_PAYLOAD), 3);
    // The raw object outlives the payload, so a handle left in place would point to freed memory.
    EXPECT_EQ(thing->m_pPayload, nullptr);
    EXPECT_EQ(loaded->GetPayloadEntry()->m_pData, nullptr);
}

TEST(Resource, RawUnloadLeavesAFreshTableAndResumesCrossReferences)
{
    tResourcePtr resource = MakeThing();
    resource->BindRawData(ResourceNewThing(1), nullptr, false);
    // Set directly, so that the check at the end can only pass if the unload itself clears it.
    resource->m_bXRefSuspended = 1;
    EXPECT_EQ(Unload(*resource, RESOURCE_PART_RAW), 3);
    // The table is empty but not null, so the resource can take new raw data straight away.
    EXPECT_TRUE(resource->GetRawDataTable()->m_apData.empty());
    EXPECT_EQ(resource->m_bXRefSuspended, 0);
}

TEST(Resource, UpdateRawMembersSetsNameHandlesAndOnlyEverSetsTheStaticFlag)
{
    tResourcePtr resource = MakeThing("Barrel");
    tResourceThing* thing = ResourceNewThing(0);
    // Binding already updates the members: the name and the resource handle are checked without a
    // call to UpdateRawMembers.
    resource->BindRawData(thing, nullptr, false);
    EXPECT_EQ(thing->m_strName, "Barrel");
    EXPECT_EQ(thing->m_pResource, resource.get());
    EXPECT_EQ(thing->m_pPayload, nullptr);
    EXPECT_EQ(resource->GetRawDataTable()->m_strResourceName, "Barrel");
    EXPECT_EQ(thing->m_Guid, MXGuid()) << "a GUID with the name attribute is skipped";

    EXPECT_EQ(resource->m_bStatic, 0) << "a false flag leaves the static flag as it was";
    // The flag goes one way: true in the raw data sets it on the resource, and a later false
    // leaves it at 1.
    thing->m_bStatic = true;
    resource->UpdateRawMembers();
    EXPECT_EQ(resource->m_bStatic, 1);
    thing->m_bStatic = false;
    resource->UpdateRawMembers();
    EXPECT_EQ(resource->m_bStatic, 1) << "never cleared here";

    auto* payload = new tResourcePayload;
    resource->BindPayloadData(payload, nullptr);
    // The handle was null before the payload was bound; this update must pick up the new address.
    resource->UpdateRawMembers();
    EXPECT_EQ(thing->m_pPayload, payload);
}

TEST(Resource, AttributesOnMembersOfTheWrongKindWarnAndKeepTheValue)
{
    MXTestLogInterface log;
    tResourcePtr resource(MakeResource<MXResourceDescriptor_Core_BadlyTagged>("sign"));
    auto* bad = static_cast<MXProjectData_Core_Raw_BadlyTagged*>(
        MXProjectData_Core_Raw_BadlyTagged::GetReflectedDataType()->GetObjectConstructor()->CreateZeroed());
    // Each member gets a value that an unwanted write would change, since zero could not be told
    // apart from a cleared handle.
    bad->m_ulHandle = 7;
    bad->m_ulPayload = 9;
    bad->m_ulStatic = 1;
    std::strcpy(bad->m_acName, "keep");
    resource->BindRawData(bad, nullptr, false);

    EXPECT_STREQ(bad->m_acName, "keep");
    EXPECT_EQ(bad->m_ulHandle, 7u);
    EXPECT_EQ(bad->m_ulPayload, 9u);
    // The raw member holds 1, yet the flag stays 0: a member of the wrong type is not converted,
    // only reported.
    EXPECT_EQ(resource->m_bStatic, 0);
    // Binding updates the members once, so each of the four misused attributes must be reported
    // exactly once.
    EXPECT_EQ(log.Count("Primitive 'MXProjectData_Core_Raw_BadlyTagged::m_acName' had "
                        "MXAttribute_SetFromResourceName, but wasn't an EASTL::STRING"),
              1);
    EXPECT_EQ(
        log.Count("Primitive 'MXProjectData_Core_Raw_BadlyTagged::m_ulStatic' had MXAttribute_StaticFlag, "
                  "but wasn't a bool"),
        1);
    EXPECT_EQ(log.Count("MXProjectData_Core_Raw_BadlyTagged::m_ulHandle"), 1);
    EXPECT_EQ(log.Count("MXProjectData_Core_Raw_BadlyTagged::m_ulPayload"), 1);
}

TEST(Resource, BindRawDataReplacesTheEntryOfItsKey)
{
    MXPlatformInfo win;
    tResourcePtr resource = MakeThing();
    // Remembered because the test has to free this object itself after it is replaced.
    tResourceThing* first = ResourceNewThing(1);
    resource->BindRawData(first, nullptr, false);
    resource->BindRawData(ResourceNewThing(2), &win, false);
    // Kept: the caller still owns the old object when it asks not to destroy it.
    resource->BindRawData(ResourceNewThing(3), nullptr, false);
    // Still two entries: the null key was already present, so its entry takes the object with 3
    // and no third one is added.
    ASSERT_EQ(resource->GetRawDataTable()->m_apData.size(), 2u);
    EXPECT_EQ(static_cast<tResourceThing*>(resource->GetCommonRawData())->m_ulValue, 3u);
    tResourceThing::GetReflectedDataType()->GetObjectConstructor()->Destroy(first);
    // Destroyed by the resource.
    resource->BindRawData(ResourceNewThing(4), &win, true);
    // Index 1 is still the entry for win; replacing an object does not move its entry.
    EXPECT_EQ(static_cast<tResourceThing*>(resource->GetRawDataTable()->m_apData[1]->m_pData)->m_ulValue, 4u);
}

TEST(Resource, CookedLoadRunsTheBinderOrFinishesAtOnce)
{
    // The cooked file of this type is an archive of its raw object.
    tResourcePtr source = MakeThing();
    source->BindRawData(ResourceNewThing(5), nullptr, false);
    MXIOStream_MemoryDynamic cooked;
    Reflection()->Serialize(&cooked, source->GetCommonRawData(), tResourceThing::GetReflectedDataType(),
                            nullptr, true);

    // Every call gets the same bytes from the beginning, so one archive serves both resources and
    // every phase.
    auto load = [&](MXResource& resource, int32_t phase, MXResourceBinder* binder)
    {
        cooked.Seek(0);
        MXResourceLoadContext context{binder, RESOURCE_PART_COOKED, phase, &cooked, Reflection(), 0};
        return resource.OnLoadPhase(&context);
    };

    // With no binder there is nothing to wait for, so the first call both reads the object and
    // completes the load.
    tResourcePtr plain = MakeThing();
    EXPECT_EQ(load(*plain, 0, nullptr), PHASE_LOAD_COMPLETE);
    ASSERT_NE(plain->GetCookedEntry()->m_pData, nullptr);
    EXPECT_EQ(plain->GetCookedEntry()->m_pType, tResourceThing::GetReflectedDataType());

    MXRecordingBinder binder;
    // One answer for each of the three calls below. Each is returned as the result of the load,
    // and the phase numbers passed in reach the binder as they are: 0, 2 and 3.
    binder.m_aiAnswers = {1, 3, 4};
    tResourcePtr bound = MakeThing();
    EXPECT_EQ(load(*bound, 0, &binder), 1);
    EXPECT_EQ(load(*bound, 2, &binder), 3) << "later phases do not read the stream again";
    EXPECT_EQ(load(*bound, 3, &binder), 4);
    EXPECT_EQ(binder.m_aiBindPhases, (std::vector<int32_t>{0, 2, 3}));
    // The object read in phase 0 is still the one handed over in phase 3.
    EXPECT_EQ(binder.m_pLastObject, bound->GetCookedEntry()->m_pData);

    // Unbinding may take several calls; the cooked object is destroyed only after the last.
    binder.m_aiAnswers = {2, 3};
    EXPECT_EQ(Unload(*bound, RESOURCE_PART_COOKED, 0, &binder), 2);
    EXPECT_NE(bound->GetCookedEntry()->m_pData, nullptr);
    EXPECT_EQ(Unload(*bound, RESOURCE_PART_COOKED, 2, &binder), 3);
    EXPECT_EQ(bound->GetCookedEntry()->m_pData, nullptr);
    EXPECT_EQ(binder.m_aiUnbindPhases, (std::vector<int32_t>{0, 2}));
}

TEST(Resource, DamagedCookedFileWarnsAndStillCallsTheBinderWithoutAnObject)
{
    MXTestLogInterface log;
    // Four chosen bytes followed by twelve zeros, which do not form an archive of the cooked type.
    uint8_t garbage[16] = {0xFF, 1, 2, 3};
    MXIOStream_Memory stream(garbage, sizeof(garbage));
    MXRecordingBinder binder;
    // Preset to something non-null, so that null afterwards proves that the binder was called and
    // was given no object.
    binder.m_pLastObject = &binder;
    tResourcePtr resource = MakeThing("broken");
    MXResourceLoadContext context{&binder, RESOURCE_PART_COOKED, 0, &stream, Reflection(), 0};
    // The binder's default answer: a failed read does not stop the sequence, so a binder has to
    // cope with a null object.
    EXPECT_EQ(resource->OnLoadPhase(&context), 4);
    EXPECT_EQ(binder.m_pLastObject, nullptr);
    EXPECT_EQ(log.Count("failed to load cooked resource 'broken'"), 1);
}

TEST(Resource, SetNameLowerCasesAsciiOnly)
{
    tResourcePtr resource = MakeThing();
    resource->BindRawData(ResourceNewThing(0), nullptr, false);
    // The bytes C3 89 are one letter in UTF-8 and must come through unchanged, while G and N are
    // lowered. The underscore also ends the hex escape, since it is not a hex digit.
    resource->SetName("Gate\xC3\x89_North");
    EXPECT_EQ(resource->GetName(), "gate\xC3\x89_north");
    // Renaming also refreshes the copy of the name inside the raw data.
    EXPECT_EQ(static_cast<tResourceThing*>(resource->GetCommonRawData())->m_strName, "gate\xC3\x89_north");
}

TEST(Resource, CodeLibReloadKeepsNoCacheWhenNothingOfTheLibraryIsUsed)
{
    tResourcePtr unloaded = MakeThing();
    // With no raw data there is nothing to preserve, so the result is false and no cache is made.
    EXPECT_FALSE(unloaded->PreCodeLibReload());
    EXPECT_EQ(unloaded->m_pReloadCache, nullptr);

    tResourcePtr loaded = MakeThing();
    loaded->BindRawData(ResourceNewThing(3), nullptr, false);
    EXPECT_FALSE(loaded->PreCodeLibReload());
    EXPECT_EQ(loaded->m_pReloadCache, nullptr);
    // Must do nothing when no cache was made, so a caller need not remember what the first call
    // returned; the value 3 has to survive.
    loaded->PostCodeLibReload();
    EXPECT_EQ(static_cast<tResourceThing*>(loaded->GetCommonRawData())->m_ulValue, 3u);
}

TEST(ResourceDeathTest, BrokenContractsAreFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct tCase
    {
        const char* m_szName;
        // Takes no arguments and captures nothing, so each case builds everything it needs itself.
        void (*m_fnRun)();
        const char* m_szExpected;
    };
    const tCase cases[] = {
        {"payload without a payload type",
         [] { MakeResource<MXResourceDescriptor_Core_BadlyTagged>("a")->BindPayloadData(nullptr, nullptr); },
         "No payload type specified found for 'a' - possibly caused by programmer forgetting to tag"},
        {"load without reflection",
         []
         {
             // The part is a known one and only the reflection pointer is null, so the message
             // must come from that check.
             MXResourceLoadContext context{nullptr, 1, 0, nullptr, nullptr, 0};
             // The temporary resource lives until the end of this statement, long enough for the
             // call.
             MakeThing("b")->OnLoadPhase(&context);
         },
         "No reflection system was present while trying to load raw/cooked resource 'b'"},
        {"unload without reflection",
         []
         {
             MXResourceUnloadContext context{nullptr, 1, 0, nullptr, nullptr};
             MakeThing("c")->OnUnloadPhase(&context);
         },
         "No reflection system was present while trying to unload raw/cooked resource 'c'"},
        {"unknown load part",
         []
         {
             // No part has the number 7. The message names the resource first and then the number.
             MXResourceLoadContext context{nullptr, 7, 0, nullptr, Reflection(), 0};
             MakeThing("d")->OnLoadPhase(&context);
         },
         "Unknown data type being loaded d - 7"},
        {"unknown unload part",
         []
         {
             // Part 0 exists as a slot on the resource, but it is not one that can be unloaded.
             MXResourceUnloadContext context{nullptr, 0, 0, nullptr, Reflection()};
             MakeThing("e")->OnUnloadPhase(&context);
         },
         "Unknown data type being unloaded e - 0"},
        {"save of the cooked part",
         []
         {
             // Only raw and payload can be saved; part 3 must be refused although stream and
             // reflection are both valid.
             MXIOStream_MemoryDynamic stream;
             MakeThing("f")->SaveToStream({3, &stream, Reflection()});
         },
         "Tried to save non-raw/payload data for resource 'f'"},
        {"cooked data loaded twice",
         []
         {
             tResourcePtr resource = MakeThing("g");
             // Any non-null pointer makes the cooked entry look occupied. The stream is null, so
             // the check has to come before any reading.
             int dummy = 0;
             resource->GetCookedEntry()->m_pData = &dummy;
             MXResourceLoadContext context{nullptr, 3, 0, nullptr, Reflection(), 0};
             resource->OnLoadPhase(&context);
         },
         "Tried to load cooked data for resource 'g', but cooked data was already present"},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szName);
        MX_EXPECT_FATAL(test.m_fnRun(), test.m_szExpected);
    }
}

TEST(Resource, CrossReferenceSuspensionOnlyWhileTheRawPartIsLoaded)
{
    tResourcePtr unloaded = MakeThing();
    // Without loaded raw data the request is ignored, not remembered for later.
    unloaded->SetXRefSuspended(true);
    EXPECT_EQ(unloaded->m_bXRefSuspended, 0);

    tResourcePtr loaded = MakeThing();
    loaded->BindRawData(ResourceNewThing(1), nullptr, false);
    loaded->SetXRefSuspended(true);
    EXPECT_EQ(loaded->m_bXRefSuspended, 1);
    loaded->SetXRefSuspended(false);
    EXPECT_EQ(loaded->m_bXRefSuspended, 0);
    // Suspending and resuming must leave the raw object itself untouched.
    EXPECT_EQ(static_cast<tResourceThing*>(loaded->GetCommonRawData())->m_ulValue, 1u);
}

// Declared only for the reload test, which marks it removed.
struct MXProjectData_Core_Raw_FromUnloadedLibrary
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_FromUnloadedLibrary)
    uint32_t m_ulValue = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_FromUnloadedLibrary, declaration)
{
    MX_MEMBER(declaration, m_ulValue);
}

TEST(Resource, CodeLibReloadCachesRawDataThatUsesARemovedType)
{
    tResourcePtr resource = MakeThing();
    // Built by hand and pushed directly into the table, which bypasses what BindRawData does along
    // the way.
    auto* entry = new MXResource::tDataEntry;
    entry->m_pType = MXProjectData_Core_Raw_FromUnloadedLibrary::GetReflectedDataType();
    entry->m_pData = new MXProjectData_Core_Raw_FromUnloadedLibrary;
    resource->GetRawDataTable()->m_apData.push_back(entry);
    // BindRawData would have set this state; here the test has to, so that the raw part counts as
    // loaded.
    resource->SetPartState(RESOURCE_PART_RAW, RESOURCE_STATE_LOADED);
    // As when the code library that declares the type is unloaded.
    entry->m_pType->MarkRemoved();
    // The opposite of the earlier reload test: the loaded data uses a removed type, so it must be
    // cached and the result is true.
    EXPECT_TRUE(resource->PreCodeLibReload());
    EXPECT_NE(resource->m_pReloadCache, nullptr);
    resource->PostCodeLibReload();
    // The cache lasts only from one call to the other; the second call uses it up.
    EXPECT_EQ(resource->m_pReloadCache, nullptr);
}
