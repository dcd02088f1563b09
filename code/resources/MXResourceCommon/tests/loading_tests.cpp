// Loading: the background loader's transfers, the block loader's phases and threads, load and unload
// requests through Update, many requests from several threads, and deleting and renaming resources.
#include "BackgroundLoader/MXBackgroundLoader.h"
#include "Foundation/MXThread.h"
#include "IO/MXIOStream_File.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "IO/MXPackFile.h"
#include "MXPackWriter.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "ResourceSystem/MXResourceBinder.h"
#include "ResourceSystem/MXResourceLoader.h"
#include "ResourceSystemFixture.h"
#include "TestLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

using testing::ElementsAre;

namespace
{
using tLoadingThing = MXProjectData_Core_Raw_TestThing;
using tPayload = MXProjectData_Core_Raw_TestThing_Payload;

// Set in SetUp. Phases compare their own thread with it to record where they ran.
std::thread::id g_MainThread;

// Every load phase a resource ran: part, phase and whether it ran on the main thread.
struct tPhaseRecord
{
    // In the expected lists below, part 1 is raw and part 3 is cooked; the phases 0 to 3 are
    // initial, lockstep, fill and final.
    int32_t m_iPart;
    int32_t m_iPhase;
    bool m_bMainThread;
    // ElementsAre compares whole records with it.
    bool operator==(const tPhaseRecord&) const = default;
};
// Guards both record lists, which are filled from the main thread and the loader thread.
std::mutex g_RecordLock;
std::vector<tPhaseRecord> g_aRecords;
// The same with the resource's name, and whether its raw part was loaded when the phase began.
struct tNamedPhaseRecord
{
    std::string m_strName;
    tPhaseRecord m_Phase;
    bool m_bRawLoaded;
};
std::vector<tNamedPhaseRecord> g_aNamedRecords;
// Atomic because the count goes up on the loader thread while the test thread reads it.
std::atomic<int> g_iRawLoads{0};
// Raw loads of the counted type take every phase: initial -> lockstep -> fill -> final. Resources named
// "phased..." always do.
bool g_bPhasedRaw = false;
// Raw loads of the counted type end with a final phase on the main thread.
bool g_bFinalRaw = false;
// The initial phase of raw loads waits until the test opens the gate (within a bound).
std::mutex g_GateLock;
// Belongs to g_GateLock, as does the flag below it.
std::condition_variable g_GateOpened;
bool g_bGateClosed = false;

// With the gate open the condition holds at once and nothing waits. If a test fails before it
// opens the gate, the wait gives up after 20 seconds, so the loader thread cannot hang for good.
void WaitAtGate()
{
    std::unique_lock lock(g_GateLock);
    g_GateOpened.wait_for(lock, std::chrono::seconds(20), [] { return !g_bGateClosed; });
}

void OpenGate()
{
    {
        // The flag changes under the lock, so a thread about to wait cannot miss the change. The
        // lock is let go before the notification, so that a woken thread can take it straight
        // away.
        std::lock_guard lock(g_GateLock);
        g_bGateClosed = false;
    }
    g_GateOpened.notify_all();
}

void Record(int32_t part, int32_t phase)
{
    std::lock_guard lock(g_RecordLock);
    g_aRecords.push_back({part, phase, std::this_thread::get_id() == g_MainThread});
}

// Counts its raw loads and records the threads of its phases.
class MXResourcePlugin_Core_Counted : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_Counted)
    int32_t OnLoadPhase(MXResourceLoadContext* context) override
    {
        // Record takes g_RecordLock and releases it again before the block below locks it.
        // std::mutex is not recursive, so the call must not move inside that block.
        Record(context->m_iPart, context->m_iPhase);
        {
            std::lock_guard lock(g_RecordLock);
            // The state of the raw part is read as the phase begins. The batch test uses it to
            // check that a payload starts after its raw part is done.
            g_aNamedRecords.push_back(
                {GetName(),
                 {context->m_iPart, context->m_iPhase, std::this_thread::get_id() == g_MainThread},
                 GetPartState(RESOURCE_PART_RAW) == RESOURCE_STATE_LOADED});
        }
        if (context->m_iPart != RESOURCE_PART_RAW)
            return MXResource::OnLoadPhase(context);
        if (context->m_iPhase == PHASE_LOAD_INITIAL_OFFTHREAD)
        {
            // The gate comes before the counter and the real work, so a held load has neither been
            // counted nor read its data.
            WaitAtGate();
            ++g_iRawLoads;
            // The base class does the loading, and its answer is overruled below when a test wants
            // more phases.
            const int32_t next = MXResource::OnLoadPhase(context);
            // The name test lets a single resource take every phase while the others of the same
            // type do not.
            if (g_bPhasedRaw || GetName().starts_with("phased"))
                return PHASE_LOAD_LOCKSTEP_MAINTHREAD;
            return g_bFinalRaw ? PHASE_LOAD_FINAL_MAINTHREAD : next;
        }
        // Reached for lockstep, fill and final. The answer to lockstep is PHASE_LOAD_COMPLETE, and
        // still the recorded phases go on with fill, so that answer does not end the load; only
        // fill has to name the phase after it.
        return context->m_iPhase == PHASE_LOAD_FILL_OFFTHREAD ? PHASE_LOAD_FINAL_MAINTHREAD
                                                              : PHASE_LOAD_COMPLETE;
    }
};
MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_Counted, MXResource)

class MXResourceDescriptor_Core_Counted : public MXResourceDescriptor_Core_TestThing
{
public:
    static MXResourceDescriptor_Core_Counted* GetInstance()
    {
        static MXResourceDescriptor_Core_Counted s_Descriptor;
        // Set on each call, with the same value each time. Tests call this function before they
        // register the descriptor, so the type is in place by then.
        s_Descriptor.m_pRawDataType = tLoadingThing::GetReflectedDataType();
        return &s_Descriptor;
    }
    const char* GetTypeName() const override { return "Testing_Counted"; }
    // The short name makes both the folder and the file ending, as in raw/counted/box.rawcounted.
    const char* GetShortName() const override { return "counted"; }
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_Counted::GetStaticType();
    }
};

// Takes the cooked part through every phase: initial -> lockstep -> fill -> final.
class MXPhasedBinder : public MXResourceBinder
{
public:
    int32_t BindData(MXResource*, int32_t phase, void* object, MXReflectedDataType*) override
    {
        Record(RESOURCE_PART_COOKED, phase);
        // Kept so that a test can look at the object that was read from the cooked file.
        m_pObject = object;
        // The default covers lockstep and final. As with the counted type above, completing
        // lockstep still leads on to the fill phase.
        switch (phase)
        {
        case PHASE_LOAD_INITIAL_OFFTHREAD:
            return PHASE_LOAD_LOCKSTEP_MAINTHREAD;
        case PHASE_LOAD_FILL_OFFTHREAD:
            return PHASE_LOAD_FINAL_MAINTHREAD;
        default:
            return PHASE_LOAD_COMPLETE;
        }
    }
    int32_t UnbindData(MXResource*, int32_t phase, void*, MXReflectedDataType*) override
    {
        // With m_iUnbindAnswer at -1 the first call answers 3 and the unload ends. Otherwise the
        // call numbered m_iUnbindAnswerAt gives the chosen answer, and each other call gives phase
        // + 10, which keeps the unload going. With answer 3 at call 999, calls 1 to 998 answer
        // phase + 10 and call 999 ends it.
        ++m_iUnbindCalls;
        return m_iUnbindAnswer >= 0 ? (m_iUnbindCalls == m_iUnbindAnswerAt ? m_iUnbindAnswer : phase + 10)
                                    : 3;
    }
    void* m_pObject = nullptr;
    int m_iUnbindCalls = 0;
    int32_t m_iUnbindAnswer = -1; // >= 0: answer it on call number m_iUnbindAnswerAt, else never 3
    int m_iUnbindAnswerAt = 0;
};

// The object is made by its reflected type, as a load would make it, and not by plain new, so it
// starts out zeroed.
tLoadingThing* NewThing(uint32_t value)
{
    auto* thing = static_cast<tLoadingThing*>(
        tLoadingThing::GetReflectedDataType()->GetObjectConstructor()->CreateZeroed());
    thing->m_ulValue = value;
    return thing;
}

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ArchiveOf(const void* object, MXReflectedDataType* type)
{
    MXIOStream_MemoryDynamic stream;
    Reflection()->Serialize(&stream, object, type, nullptr, true);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(stream.GetSize()));
    // Serializing leaves the stream at its end, so it has to go back to the start before the bytes
    // can be read.
    stream.Seek(0);
    stream.Read(bytes.data(), bytes.size());
    return bytes;
}

class LoadingTest : public ResourceSystemTest
{
public:
    void SetUp() override
    {
        // The base set-up comes first, since it prepares the folder and system state that the
        // tests use. The rest resets globals, which outlive a single test when several run in one
        // process: a flag left set or a gate left closed would change the next test.
        ResourceSystemTest::SetUp();
        g_MainThread = std::this_thread::get_id();
        std::lock_guard lock(g_RecordLock);
        g_aRecords.clear();
        g_aNamedRecords.clear();
        g_iRawLoads = 0;
        g_bPhasedRaw = false;
        g_bFinalRaw = false;
        g_bGateClosed = false;
    }
    MXResourceSystem_Impl& StartWithCounted()
    {
        MXResourceSystem_Impl& system = Start();
        // The fixture's start does not know this type, so it is registered before any resource of
        // it is asked for.
        system.RegisterDescriptor(MXResourceDescriptor_Core_Counted::GetInstance());
        return system;
    }
    // Updates like frames until nothing is left, within a bound.
    bool RunUntilIdle(std::chrono::seconds bound = std::chrono::seconds(20))
    {
        // Answers false when the time runs out, so a stuck load becomes a failed assertion and not
        // a test that never ends.
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (m_pSystem->Update())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // Gives the loader thread time to run between two updates.
            std::this_thread::yield();
        }
        return true;
    }
    void WriteBytes(const std::string& relativeToData, const std::vector<uint8_t>& bytes)
    {
        WriteFile("Data/" + relativeToData, std::string(bytes.begin(), bytes.end()));
    }
    // Saves a resource of the counted type with a raw object of that value, padded to about that size.
    void WriteCountedRaw(const std::string& name, uint32_t value, std::size_t padding = 0)
    {
        // A raw file holds a table of entries, not the bare object, so one is built here with a
        // single entry that has no key. Cooked files in these tests are archives of the object
        // itself.
        tLoadingThing* thing = NewThing(value);
        // The name is a handy place for padding, because loading replaces it with the resource's
        // own name.
        thing->m_strName.assign(padding, 'p');
        MXResource::tDataTable table;
        auto* entry = new MXResource::tDataEntry;
        entry->m_pType = tLoadingThing::GetReflectedDataType();
        entry->m_pData = thing;
        table.m_apData.push_back(entry);
        WriteBytes("raw/counted/" + name + ".rawcounted",
                   ArchiveOf(&table, MXResource::tDataTable::GetReflectedDataType()));
    }
};
} // namespace

TEST_F(LoadingTest, RawPayloadAndCookedLoadThroughUpdateWithPhasesOnTheirThreads)
{
    // Written by one system, loaded by the next.
    {
        // The block ends the use of the first system. Nothing may be kept from it, as the next
        // Start replaces it.
        MXResourceSystem_Impl& writer = Start();
        MXResource* crate = writer.GetResourceByName(Thing(), "crate", true);
        crate->BindRawData(NewThing(41), nullptr, false);
        // The payload bytes, the raw value 41 and the cooked value 77 all differ, so a part read
        // from the wrong file would show.
        auto* payload = new tPayload;
        payload->m_aData = {9, 8, 7};
        crate->BindPayloadData(payload, nullptr);
        ASSERT_TRUE(writer.SaveResource(crate));
    }
    tLoadingThing cooked;
    cooked.m_ulValue = 77;
    // The test type cooks per render API: the current one ("ogl") ends the file name.
    WriteBytes("cooked/linux/testthing/crate.cookedTestThingogl",
               ArchiveOf(&cooked, tLoadingThing::GetReflectedDataType()));

    MXResourceSystem_Impl& system = Start();
    MXPhasedBinder binder;
    system.BindResourceBinder(Thing(), nullptr, nullptr, &binder);
    MXResource* crate = system.GetResourceByName(Thing(), "crate", true);
    system.RequestResourceLoad(crate, true, true, true);
    // The request itself marks the parts as loading, before any Update has run.
    for (int32_t part : {RESOURCE_PART_RAW, RESOURCE_PART_PAYLOAD, RESOURCE_PART_COOKED})
        EXPECT_EQ(crate->GetPartState(part), RESOURCE_STATE_LOADING);
    ASSERT_TRUE(RunUntilIdle());
    for (int32_t part : {RESOURCE_PART_RAW, RESOURCE_PART_PAYLOAD, RESOURCE_PART_COOKED})
        EXPECT_EQ(crate->GetPartState(part), RESOURCE_STATE_LOADED) << part;

    auto* raw = static_cast<tLoadingThing*>(crate->GetCommonRawData());
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->m_ulValue, 41u);
    EXPECT_EQ(raw->m_strName, "crate") << "the loader applies the name-derived members";
    auto* payload = static_cast<tPayload*>(crate->GetPayloadEntry()->m_pData);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(payload->m_aData.begin(), payload->m_aData.end()),
              (std::vector<uint8_t>{9, 8, 7}));
    ASSERT_NE(binder.m_pObject, nullptr);
    EXPECT_EQ(static_cast<tLoadingThing*>(binder.m_pObject)->m_ulValue, 77u);
    // Initial and fill phases off the main thread, lockstep and final on it, in that order.
    std::lock_guard lock(g_RecordLock);
    // The binder records these; the test thing's class records nothing, so the raw and payload
    // loads do not show up in the list.
    EXPECT_THAT(g_aRecords, ElementsAre(tPhaseRecord{3, 0, false}, tPhaseRecord{3, 1, true},
                                        tPhaseRecord{3, 2, false}, tPhaseRecord{3, 3, true}));
}

TEST_F(LoadingTest, RawPhaseRunsOffTheMainThreadOnly)
{
    WriteCountedRaw("barrel", 5);
    MXResourceSystem_Impl& system = StartWithCounted();
    MXResource* barrel =
        system.GetResourceByName(MXResourceDescriptor_Core_Counted::GetInstance(), "barrel", true);
    system.RequestResourceLoad(barrel, true, false, false);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(barrel->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADED);
    std::lock_guard lock(g_RecordLock);
    // A single record: with both flags off the counted type takes its initial phase and is
    // complete, and the main thread runs none of its phases.
    EXPECT_THAT(g_aRecords, ElementsAre(tPhaseRecord{1, 0, false}));
}

TEST_F(LoadingTest, MissingFileEndsTheRequestFailedWithAWarningUntilUnloaded)
{
    MXTestLogInterface log;
    MXResourceSystem_Impl& system = Start();
    MXPhasedBinder binder;
    system.BindResourceBinder(Thing(), nullptr, nullptr, &binder);
    MXResource* ghost = system.GetResourceByName(Thing(), "ghost", true);
    system.RequestResourceLoad(ghost, true, true, true);
    ASSERT_TRUE(RunUntilIdle());
    // Each part fails on its own, and the loop still goes idle, so a missing file does not block
    // the queue.
    for (int32_t part : {RESOURCE_PART_RAW, RESOURCE_PART_PAYLOAD, RESOURCE_PART_COOKED})
        EXPECT_EQ(ghost->GetPartState(part), RESOURCE_STATE_FAILED) << part;
    EXPECT_TRUE(ghost->GetRawDataTable()->m_apData.empty());
    EXPECT_EQ(
        log.Count(
            "Resource file 'raw\\testthing\\ghost.rawTestThing' of resource 'ghost' is missing or empty"),
        1);

    // A failed part is not read again on every request; an unload clears it without unbinding anything.
    system.RequestResourceLoad(ghost, true, true, true);
    // Checked right after the request, without an Update in between: a failed part is not even
    // queued.
    EXPECT_EQ(system.GetQueuedLoadCount(), 0u);
    system.RequestResourceUnload(ghost, true, true, true);
    for (int32_t part : {RESOURCE_PART_RAW, RESOURCE_PART_PAYLOAD, RESOURCE_PART_COOKED})
        EXPECT_EQ(ghost->GetPartState(part), RESOURCE_STATE_UNLOADED) << part;
    // Nothing was ever bound, so the binder must not be asked to unbind it.
    EXPECT_EQ(binder.m_iUnbindCalls, 0);

    // Once the file is there, the next request loads it.
    {
        MXResource* writer = system.GetResourceByName(Thing(), "ghost", false);
        // "writer" is the same resource as "ghost", looked up again by name. It gets data, is
        // saved, and is unloaded once more so that the request below has to read the file.
        writer->BindRawData(NewThing(12), nullptr, false);
        ASSERT_TRUE(system.SaveResourceRaw(writer, nullptr));
        system.RequestResourceUnload(writer, true, false, false);
    }
    system.RequestResourceLoad(ghost, true, false, false);
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(ghost->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADED);
    EXPECT_EQ(static_cast<tLoadingThing*>(ghost->GetCommonRawData())->m_ulValue, 12u);
}

TEST_F(LoadingTest, DeletingAResourceWithFailedPartsEndsAndRemovesIt)
{
    MXResourceSystem_Impl& system = Start();
    MXResource* ghost = system.GetResourceByName(Thing(), "ghost", true);
    system.RequestResourceLoad(ghost, true, true, true);
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_EQ(ghost->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_FAILED);
    // Deleting unloads first, and a part in the failed state has to count as something that can be
    // let go, or the call would not return.
    system.DeleteResource(ghost);
    EXPECT_EQ(system.GetResourceByName(Thing(), "ghost", false), nullptr);
}

namespace
{
// A resource whose cooked part holds its initial phase at the gate; its raw data is the test type's.
class MXResourcePlugin_Core_Watched : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_Watched)
    int32_t OnLoadPhase(MXResourceLoadContext* context) override
    {
        // Just the first phase of the cooked part is held. Every other phase and part goes to the
        // base class.
        if (context->m_iPart == RESOURCE_PART_COOKED && context->m_iPhase == PHASE_LOAD_INITIAL_OFFTHREAD)
        {
            // Set before the wait, so the test can tell that the loader thread has arrived at the
            // gate.
            m_bInInitialPhase.store(true);
            WaitAtGate();
            // The base class is left out here, so the content of the cooked file does not matter,
            // only that the file exists.
            return PHASE_LOAD_COMPLETE;
        }
        return MXResource::OnLoadPhase(context);
    }

public:
    // Written by the loader thread and read by the test thread.
    std::atomic<bool> m_bInInitialPhase{false};
};
MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_Watched, MXResource)

class MXResourceDescriptor_Core_Watched : public MXResourceDescriptor_Core_TestThing
{
public:
    static MXResourceDescriptor_Core_Watched* GetInstance()
    {
        static MXResourceDescriptor_Core_Watched s_Descriptor;
        s_Descriptor.m_pRawDataType = tLoadingThing::GetReflectedDataType();
        return &s_Descriptor;
    }
    const char* GetTypeName() const override { return "Testing_Watched"; }
    const char* GetShortName() const override { return "watched"; }
    // One cooked file per platform, so its name is lamp.cookedwatched, without a render API at the
    // end.
    bool CooksPerRenderApi() const override { return false; }
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_Watched::GetStaticType();
    }
};
} // namespace

// Render code reads a texture's raw data (its resource handle) on the main thread while the texture's
// cooked part loads: the loader thread must not write the raw data's handles meanwhile.
TEST_F(LoadingTest, RawDataHandlesAreWrittenOnlyByTheThreadThatFinishesTheLoad)
{
    MXResourceSystem_Impl& system = Start();
    system.RegisterDescriptor(MXResourceDescriptor_Core_Watched::GetInstance());
    tLoadingThing cooked;
    WriteBytes("cooked/linux/watched/lamp.cookedwatched",
               ArchiveOf(&cooked, tLoadingThing::GetReflectedDataType()));
    auto* lamp = static_cast<MXResourcePlugin_Core_Watched*>(
        system.GetResourceByName(MXResourceDescriptor_Core_Watched::GetInstance(), "lamp", true));
    lamp->BindRawData(NewThing(1), nullptr, false);
    auto* raw = static_cast<tLoadingThing*>(lamp->GetCommonRawData());
    // Binding has already filled the handle. The test clears it next, so any later write becomes
    // visible.
    ASSERT_EQ(raw->m_pResource, lamp);
    // What the main thread last saw; only the main thread may change it.
    raw->m_pResource = nullptr;

    // Closed before the request, or the phase could run through before the test is watching.
    g_bGateClosed = true;
    system.RequestResourceLoad(lamp, false, true, false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Update is needed to hand the load to the loader thread. The loop ends once the phase has
    // reached the gate, or after 20 seconds.
    while (!lamp->m_bInInitialPhase.load() && std::chrono::steady_clock::now() < deadline)
    {
        system.Update();
        std::this_thread::yield();
    }
    ASSERT_TRUE(lamp->m_bInInitialPhase.load());
    // The loader thread ends its phase while the main thread does not step the loader.
    OpenGate();
    // The phase now ends on the loader thread while the main thread calls no Update. A write to
    // the handle within these 300 ms could therefore come only from the loader thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(raw->m_pResource, nullptr) << "written by the loader thread";
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(lamp->GetPartState(RESOURCE_PART_COOKED), RESOURCE_STATE_LOADED);
    // Finishing the load is the main thread's step, and that is where the handle is filled again.
    EXPECT_EQ(raw->m_pResource, lamp) << "applied when the load finishes";
}

TEST_F(LoadingTest, RequestsQueueEachUnloadedPartOnce)
{
    MXResourceSystem_Impl& system = Start();
    MXResource* crate = system.GetResourceByName(Thing(), "crate", true);
    // The second test type has no payload part, which the third request below depends on.
    MXResource* sign = system.GetResourceByName(Bad(), "sign", true);
    system.RequestResourceLoad(crate, true, false, false);
    system.RequestResourceLoad(crate, true, false, false);
    EXPECT_EQ(system.GetQueuedLoadCount(), 1u) << "the second request finds the part queued";
    system.RequestResourceLoad(sign, false, false, true);
    // Still the one entry for crate's raw part: the payload request for sign added nothing and
    // left its state unloaded.
    EXPECT_EQ(system.GetQueuedLoadCount(), 1u) << "a type without a payload part queues no payload";
    EXPECT_EQ(sign->GetPartState(RESOURCE_PART_PAYLOAD), RESOURCE_STATE_UNLOADED);

    // Starts at 99 so that the 0 checked below proves the call wrote it.
    uint32_t pending = 99;
    EXPECT_TRUE(system.IsLoaderIdle(pending)) << "the queue is not looked at while the loader is idle";
    EXPECT_EQ(pending, 0u);
    // Asked while the part is queued: nothing is queued for unloading, so the load runs to its end (failed:
    // crate has no file).
    system.RequestResourceUnload(crate, true, false, false);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(crate->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_FAILED);
    EXPECT_FALSE(system.Update()) << "nothing left: false at once";
}

TEST_F(LoadingTest, EngineThreadRequestsWaitForTheNextUpdate)
{
    WriteCountedRaw("late", 1);
    MXResourceSystem_Impl& system = StartWithCounted();
    MXResource* late =
        system.GetResourceByName(MXResourceDescriptor_Core_Counted::GetInstance(), "late", true);
    // The request comes from a thread started through MXThread, as an engine thread would make it.
    struct tRequester : MXThread::Runnable
    {
        MXResourceSystem_Impl* m_pSystem;
        MXResource* m_pResource;
        void Run() override { m_pSystem->RequestResourceLoad(m_pResource, true, false, false); }
    } requester;
    requester.m_pSystem = &system;
    requester.m_pResource = late;
    MXThread thread;
    thread.Start(&requester);
    // Joined before the checks, so the request has certainly been made by then.
    thread.Join();
    // The state is already loading although the queue is empty: a request from another thread
    // marks the part at once, and the main thread takes it into the queue in its next Update.
    EXPECT_EQ(system.GetQueuedLoadCount(), 0u);
    EXPECT_EQ(late->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADING);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(late->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADED);
}

TEST_F(LoadingTest, HundredsOfConcurrentRequestsLoadEachResourceOnceAndUnloadToZero)
{
    // Item i holds the value i, so a mix-up between resources shows in the values.
    constexpr uint32_t kCount = 300;
    for (uint32_t i = 0; i < kCount; ++i)
        WriteCountedRaw("item" + std::to_string(i), i);
    MXResourceSystem_Impl& system = StartWithCounted();
    MXResourceDescriptor* counted = MXResourceDescriptor_Core_Counted::GetInstance();
    std::vector<MXResource*> resources;
    for (uint32_t i = 0; i < kCount; ++i)
        resources.push_back(system.GetResourceByName(counted, ("item" + std::to_string(i)).c_str(), true));

    // Four engine threads ask for every resource at once while the main thread updates.
    struct tRequester : MXThread::Runnable
    {
        MXResourceSystem_Impl* m_pSystem;
        std::vector<MXResource*>* m_pResources;
        void Run() override
        {
            for (MXResource* resource : *m_pResources)
                m_pSystem->RequestResourceLoad(resource, true, false, false);
        }
    };
    std::vector<std::unique_ptr<MXThread>> threads;
    // Created at full size before any thread starts. The threads keep pointers to the elements,
    // and a vector that grew would move them.
    std::vector<tRequester> requesters(4);
    for (tRequester& requester : requesters)
    {
        requester.m_pSystem = &system;
        requester.m_pResources = &resources;
        threads.push_back(std::make_unique<MXThread>());
        threads.back()->Start(&requester);
    }
    // The main thread asks for the same resources as the four others, which makes 5 x 300 = 1500
    // requests for 300 parts.
    for (MXResource* resource : resources)
        system.RequestResourceLoad(resource, true, false, false);
    // After the joins no new request can come in, so idle below really means that all of them are
    // done.
    for (auto& thread : threads)
        thread->Join();
    ASSERT_TRUE(RunUntilIdle(std::chrono::seconds(60)));

    // The counter goes up once per raw load that actually ran, so 300 means that repeated requests
    // were merged and none was lost.
    EXPECT_EQ(g_iRawLoads.load(), static_cast<int>(kCount));
    for (uint32_t i = 0; i < kCount; ++i)
    {
        ASSERT_EQ(resources[i]->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADED) << i;
        EXPECT_EQ(static_cast<tLoadingThing*>(resources[i]->GetCommonRawData())->m_ulValue, i);
    }
    // Unloading finishes within the request: the states are checked right after it without an
    // Update.
    for (MXResource* resource : resources)
        system.RequestResourceUnload(resource, true, false, false);
    for (MXResource* resource : resources)
    {
        EXPECT_EQ(resource->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_UNLOADED);
        EXPECT_TRUE(resource->GetRawDataTable()->m_apData.empty());
    }
}

TEST_F(LoadingTest, UpdateDoesNotSpinWhileTheLoaderThreadWorks)
{
    WriteCountedRaw("slow", 4);
    MXResourceSystem_Impl& system = StartWithCounted();
    MXResource* slow =
        system.GetResourceByName(MXResourceDescriptor_Core_Counted::GetInstance(), "slow", true);
    // Closed before the request, so the load cannot finish during the ten frames.
    g_bGateClosed = true;
    system.RequestResourceLoad(slow, true, false, false);
    // The loader has already stepped for other reasons, so the test looks at the difference.
    const uint64_t before = system.GetMainLoader()->GetStepCount();
    // Each Update has to answer true, as work is left, but it must return and not wait for the
    // loader thread. 40 steps in ten frames allow four per frame.
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_TRUE(system.Update());
    // A few steps per frame while the phase runs elsewhere: never thousands of passes in one frame.
    EXPECT_LE(system.GetMainLoader()->GetStepCount() - before, 40u);
    EXPECT_EQ(slow->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADING);

    OpenGate();
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(slow->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADED);
}

// Parts load in batches: the loader thread takes a batch's off-thread phases in one go and hands it back
// once, while the main thread's phases keep the order of the requests and a resource's parts keep theirs.
TEST_F(LoadingTest, ABatchCrossesThreadsOnceAndItsMainThreadPhasesKeepTheRequestOrder)
{
    MXTestLogInterface log;
    // Each raw load now ends on the main thread, which gives the order of the final phases that is
    // checked below.
    g_bFinalRaw = true;
    constexpr uint32_t kCount = 70;
    MXResourceDescriptor* counted = MXResourceDescriptor_Core_Counted::GetInstance();
    // Number 40 is named "phased40", which sends that one resource through all four phases in the
    // middle of a batch.
    auto nameOf = [](uint32_t i) { return (i == 40 ? "phased" : "item") + std::to_string(i); };
    {
        // Item 3 has a payload part too, loaded right after its raw part.
        MXResourceSystem_Impl& writer = StartWithCounted();
        MXResource* item = writer.GetResourceByName(counted, "item3", true);
        item->BindRawData(NewThing(3), nullptr, false);
        auto* payload = new tPayload;
        payload->m_aData = {3, 3};
        item->BindPayloadData(payload, nullptr);
        // Saved by a system and not by WriteCountedRaw, since that helper writes no payload file.
        ASSERT_TRUE(writer.SaveResource(item));
    }
    for (uint32_t i = 0; i < kCount; ++i)
    {
        // Item 1's file is larger than a batch's later buffers: it goes back and loads first in the next
        // batch, with the whole buffer. Item 10 has no file.
        if (i != 3 && i != 10)
            WriteCountedRaw(nameOf(i), i, i == 1 ? MXResourceLoader::kBatchSlotBytes + 1000 : 0);
    }
    // All files exist by now, so the start sees the complete folder.
    MXResourceSystem_Impl& system = StartWithCounted();
    std::vector<MXResource*> resources;
    for (uint32_t i = 0; i < kCount; ++i)
    {
        resources.push_back(system.GetResourceByName(counted, nameOf(i).c_str(), true));
        // Requests are made in index order. That order is what the list of final phases is
        // compared with.
        system.RequestResourceLoad(resources.back(), true, false, i == 3);
    }
    const uint64_t handbacksBefore = MXLoadProgress::GetCount(MXLoadProgress::LOAD_EVENT_HANDBACK);
    ASSERT_TRUE(RunUntilIdle());
    // Batches: item 0 (1 to 3 go back), items 1 to 3 (then item 3's payload waits for the next batch), the
    // rest with the lockstep phase of item 40 between two runs.
    static_assert(kCount < MXResourceLoader::kMaxBatch);
    // Counted as a difference, because the counter belongs to the process. The first two batches
    // give one hand-back each. The third gives two, because item 40's lockstep phase on the main
    // thread splits its work on the loader thread. That makes 1 + 1 + 2 = 4.
    EXPECT_EQ(MXLoadProgress::GetCount(MXLoadProgress::LOAD_EVENT_HANDBACK) - handbacksBefore, 4u)
        << "one hand-back per batch and per lockstep phase, not one per part";

    for (uint32_t i = 0; i < kCount; ++i)
    {
        SCOPED_TRACE(i);
        // One missing file fails its own resource only; the others in the same batch still load.
        if (i == 10)
        {
            EXPECT_EQ(resources[i]->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_FAILED);
            continue;
        }
        ASSERT_EQ(resources[i]->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADED);
        EXPECT_EQ(static_cast<tLoadingThing*>(resources[i]->GetCommonRawData())->m_ulValue, i);
    }
    EXPECT_EQ(resources[3]->GetPartState(RESOURCE_PART_PAYLOAD), RESOURCE_STATE_LOADED);
    EXPECT_EQ(log.Count("Resource file 'raw\\counted\\item10.rawcounted' of resource 'item10' is missing or "
                        "empty"),
              1);

    // Nothing is loading any more. The lock keeps to the rule that the lists are read under it.
    std::lock_guard lock(g_RecordLock);
    std::vector<std::string> finals;
    std::vector<tPhaseRecord> phased;
    for (const tNamedPhaseRecord& record : g_aNamedRecords)
    {
        // Lockstep and final belong to the main thread, initial and fill to the loader thread.
        // Comparing the two flags checks both directions for every record.
        const bool mainPhase = record.m_Phase.m_iPhase == PHASE_LOAD_LOCKSTEP_MAINTHREAD ||
                               record.m_Phase.m_iPhase == PHASE_LOAD_FINAL_MAINTHREAD;
        EXPECT_EQ(record.m_Phase.m_bMainThread, mainPhase)
            << record.m_strName << " " << record.m_Phase.m_iPhase;
        // The part is checked too, so a final phase of item 3's payload could not slip into the
        // list of raw loads.
        if (record.m_Phase.m_iPart == RESOURCE_PART_RAW &&
            record.m_Phase.m_iPhase == PHASE_LOAD_FINAL_MAINTHREAD)
            finals.push_back(record.m_strName);
        if (record.m_strName == "phased40")
            phased.push_back(record.m_Phase);
        if (record.m_Phase.m_iPart == RESOURCE_PART_PAYLOAD)
        {
            EXPECT_TRUE(record.m_bRawLoaded) << "item 3's payload began before its raw part was done";
        }
    }
    std::vector<std::string> expected;
    for (uint32_t i = 0; i < kCount; ++i)
        if (i != 10)
            expected.push_back(nameOf(i));
    // 69 names, in request order with item10 left out. "phased40" has to keep its place although
    // it takes longer than its neighbours.
    EXPECT_EQ(finals, expected);
    EXPECT_THAT(phased, ElementsAre(tPhaseRecord{1, 0, false}, tPhaseRecord{1, 1, true},
                                    tPhaseRecord{1, 2, false}, tPhaseRecord{1, 3, true}));
}

TEST_F(LoadingTest, RawLoadThroughEveryPhaseFromFileAndFromMemory)
{
    g_bPhasedRaw = true;
    WriteCountedRaw("box", 2);
    MXResourceSystem_Impl& system = StartWithCounted();
    MXResourceDescriptor* counted = MXResourceDescriptor_Core_Counted::GetInstance();
    MXResource* box = system.GetResourceByName(counted, "box", true);
    system.RequestResourceLoad(box, true, false, false);
    ASSERT_TRUE(RunUntilIdle());
    EXPECT_EQ(box->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADED);
    {
        std::lock_guard lock(g_RecordLock);
        EXPECT_THAT(g_aRecords, ElementsAre(tPhaseRecord{1, 0, false}, tPhaseRecord{1, 1, true},
                                            tPhaseRecord{1, 2, false}, tPhaseRecord{1, 3, true}));
        // The second half compares the whole list again, so the records of the first load must go.
        // The block also releases the lock, which the phases need below.
        g_aRecords.clear();
    }

    // From memory every phase runs on the calling thread, in the same order.
    const std::vector<uint8_t> bytes =
        ReadBytes(m_Folder.Path() / m_strGame / "Data/raw/counted/box.rawcounted");
    // 16 bytes of buffer are enough, because the data is taken from the caller's memory and not
    // read into the loader's own buffer.
    MXResourceLoader loader(&system, &system, 16, false);
    MXResource* copy = system.GetResourceByName(counted, "copy", true);
    loader.LoadResource(copy, bytes.data(), bytes.size());
    // No Update was called: loading from memory is complete when LoadResource returns.
    EXPECT_FALSE(loader.IsBusy());
    EXPECT_EQ(copy->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADED);
    EXPECT_EQ(static_cast<tLoadingThing*>(copy->GetCommonRawData())->m_ulValue, 2u);
    std::lock_guard lock(g_RecordLock);
    // The same four phases as from the file, but now all on the main thread, since that is the
    // calling one.
    EXPECT_THAT(g_aRecords, ElementsAre(tPhaseRecord{1, 0, true}, tPhaseRecord{1, 1, true},
                                        tPhaseRecord{1, 2, true}, tPhaseRecord{1, 3, true}));
}

TEST_F(LoadingTest, LoaderTakesAFileOfExactlyItsBufferAndRefusesOneByteMore)
{
    MXTestLogInterface log;
    MXResourceSystem_Impl& system = StartWithCounted();
    WriteCountedRaw("fits", 3);
    // The size is measured on disk, so the limit test keeps working when the archive format
    // changes.
    const auto size =
        std::filesystem::file_size(m_Folder.Path() / m_strGame / "Data/raw/counted/fits.rawcounted");
    MXResourceDescriptor* counted = MXResourceDescriptor_Core_Counted::GetInstance();
    // First a buffer of exactly the file's size, then one byte less.
    for (uint64_t bufferSize : {uint64_t(size), uint64_t(size - 1)})
    {
        SCOPED_TRACE(bufferSize);
        // Both loaders read the same file, but into two resources, such as "fits200" and "fits199"
        // for a file of 200 bytes. The first result cannot hide the second.
        MXResource* resource =
            system.GetResourceByName(counted, ("fits" + std::to_string(bufferSize)).c_str(), true);
        MXResourceLoader loader(&system, &system, bufferSize, true);
        loader.LoadResource(resource, RESOURCE_PART_RAW, "raw\\counted\\fits.rawcounted", true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (loader.IsBusy() && std::chrono::steady_clock::now() < deadline)
        {
            // This loader is the test's own, so the system's Update does not step it.
            loader.Update();
            std::this_thread::yield();
        }
        ASSERT_FALSE(loader.IsBusy());
        auto* thing = static_cast<tLoadingThing*>(resource->GetCommonRawData());
        if (bufferSize == size)
        {
            EXPECT_EQ(resource->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADED);
            ASSERT_NE(thing, nullptr);
            EXPECT_EQ(thing->m_ulValue, 3u);
        }
        else
        {
            EXPECT_EQ(resource->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_FAILED) << "not loaded";
            EXPECT_EQ(thing, nullptr);
            // The warning has to name both sizes, so that a reader can see by how much the buffer
            // falls short.
            EXPECT_EQ(log.Count("was too large (" + std::to_string(size) + " bytes) for buffer (" +
                                std::to_string(bufferSize) + " bytes)"),
                      1);
        }
    }
}

TEST_F(LoadingTest, ReaderNeverWritesPastTheCallersBuffer)
{
    Start();
    WriteFile("Data/big.bin", std::string(1000, 'x'));
    // The 64 bytes of the buffer proper have 8 guard bytes on each side. The fill value 0xAB
    // differs from the file's 'x', so any stray write shows.
    uint8_t memory[64 + 16];
    std::memset(memory, 0xAB, sizeof(memory));
    MXDataTransferHandleImpl handle;
    handle.Setup(nullptr, memory + 8, 64, "big.bin", 0, kTransferToEnd);
    MXDataSource_HDD::Transfer(handle);
    // The file needs 1000 bytes and the buffer has 64. The result is the needed size, not an
    // amount read, so a caller has to compare it with the capacity before using the data.
    EXPECT_EQ(handle.GetResult(), 1000) << "the size the file needed";
    for (uint8_t byte : memory)
        ASSERT_EQ(byte, 0xAB) << "nothing was read";

    // From offset 950 to the end there are 1000 - 950 = 50 bytes, which fit into 64.
    handle.Setup(nullptr, memory + 8, 64, "big.bin", 950, kTransferToEnd);
    MXDataSource_HDD::Transfer(handle);
    EXPECT_EQ(handle.GetResult(), 50);
    EXPECT_EQ(memory[8], 'x');
    // The first byte after the data, still inside the buffer, is untouched: the reader writes as
    // much as it read and does not clear the rest.
    EXPECT_EQ(memory[8 + 50], 0xAB);
}

TEST_F(LoadingTest, BackgroundTransferRequests)
{
    Start();
    WriteFile("Data/thousand.bin", std::string(1000, 'y'));
    MXBackgroundLoaderInterface* background = MXBackgroundLoaderInterface::GetInstance();
    ASSERT_NE(background, nullptr);
    std::vector<uint8_t> buffer(1000);
    MXDataTransferHandle* handle = nullptr;
    // From offset 100 the file has 900 bytes left, so 899 is too small by a single byte. The size
    // is checked when the request is made, before anything is queued.
    EXPECT_EQ(background->RequestDataTransfer(&handle, 1, "thousand.bin", buffer.data(), 899, 100,
                                              kTransferToEnd, false),
              MXBackgroundLoaderInterface::TRANSFER_BUFFER_TOO_SMALL);
    EXPECT_EQ(background->RequestDataTransfer(&handle, 1, "missing.bin", buffer.data(), 1000, 0,
                                              kTransferToEnd, false),
              MXBackgroundLoaderInterface::TRANSFER_NO_SOURCE);
    // Neither refused request has given out a handle, so there is nothing to release.
    EXPECT_EQ(handle, nullptr);
    ASSERT_EQ(background->RequestDataTransfer(&handle, 1, "thousand.bin", buffer.data(), 900, 100,
                                              kTransferToEnd, false),
              MXBackgroundLoaderInterface::TRANSFER_QUEUED);
    ASSERT_NE(handle, nullptr);
    // kTransferToEnd has been turned into the real length, 1000 - 100.
    EXPECT_EQ(handle->GetLength(), 900u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A finished read reaches the handle through Update, so the loop has to keep calling it.
    while (!handle->IsDone() && std::chrono::steady_clock::now() < deadline)
    {
        background->Update();
        std::this_thread::yield();
    }
    ASSERT_TRUE(handle->IsDone());
    EXPECT_EQ(handle->GetResult(), 900);
    handle->Release();

    // The same path again with the done handle: measured again and read whole.
    ASSERT_EQ(background->RequestDataTransfer(&handle, 1, "thousand.bin", buffer.data(), 1000, 0,
                                              kTransferToEnd, false),
              MXBackgroundLoaderInterface::TRANSFER_QUEUED);
    // The length is 1000 now and not the 900 of the first request, so nothing measured earlier was
    // kept.
    EXPECT_EQ(handle->GetLength(), 1000u);
    // Uses the deadline set before the first wait, so both transfers together have 20 seconds.
    while (!handle->IsDone() && std::chrono::steady_clock::now() < deadline)
    {
        background->Update();
        std::this_thread::yield();
    }
    EXPECT_EQ(handle->GetResult(), 1000);
    handle->Release();
    background->Update();
}

TEST(TransferHandleQueue, HoldsAtMost1024Handles)
{
    MXTransferHandleQueue_Locked queue;
    // One handle more than the queue takes.
    std::vector<MXDataTransferHandleImpl> handles(1025);
    for (uint32_t i = 0; i < 1024; ++i)
        ASSERT_TRUE(queue.Push(&handles[i]));
    // A full queue refuses the handle and keeps what it has; the pops below still give the first
    // 1024.
    EXPECT_FALSE(queue.Push(&handles[1024]));
    // First in, first out. The loaders depend on this order.
    for (uint32_t i = 0; i < 1024; ++i)
        ASSERT_EQ(queue.Pop(), &handles[i]);
    // An empty queue answers null and does not wait.
    EXPECT_EQ(queue.Pop(), nullptr);
}

TEST_F(LoadingTest, DeleteRemovesTheResourceAndItsFiles)
{
    MXResourceSystem_Impl& system = Start();
    MXResource* crate = system.GetResourceByName(Thing(), "crate", true);
    crate->BindRawData(NewThing(1), nullptr, false);
    crate->BindPayloadData(new tPayload, nullptr);
    ASSERT_TRUE(system.SaveResource(crate));
    const auto raw = m_Folder.Path() / m_strGame / "Data/raw/testthing/crate.rawTestThing";
    const auto payload = m_Folder.Path() / m_strGame / "Data/raw/testthing/crate.payloadTestThing";
    ASSERT_TRUE(std::filesystem::exists(raw));
    ASSERT_TRUE(std::filesystem::exists(payload));
    // Taking away the write permission makes the file read-only, which deletion has to cope with.
    std::filesystem::permissions(raw, std::filesystem::perms::owner_read);

    MXResource* keep = system.GetResourceByName(Thing(), "keep", true);
    system.DeleteResource(crate);
    EXPECT_FALSE(std::filesystem::exists(raw)) << "read-only files are deleted too";
    EXPECT_FALSE(std::filesystem::exists(payload));
    EXPECT_EQ(system.GetResourceByName(Thing(), "crate", false), nullptr);
    EXPECT_EQ(system.GetResourceCount(Thing()), 1u);
    // With crate gone the remaining resource moves to index 0, so an index must not be kept across
    // a deletion.
    EXPECT_EQ(system.GetResourceByIndex(Thing(), 0), keep);
}

TEST_F(LoadingTest, RenameMovesTheFilesAndSaves)
{
    MXResourceSystem_Impl& system = Start();
    MXResource* crate = system.GetResourceByName(Thing(), "crate", true);
    crate->BindRawData(NewThing(6), nullptr, false);
    crate->BindPayloadData(new tPayload, nullptr);
    ASSERT_TRUE(system.SaveResource(crate));
    MXResource* other = system.GetResourceByName(Thing(), "other", true);

    // "other" has no files, only an entry in the table. That alone is enough to refuse the name.
    system.RenameResource(crate, "other");
    EXPECT_EQ(crate->GetName(), "crate") << "an existing name changes nothing";

    system.RenameResource(crate, "Sub\\Box");
    // The new name is put into lower case, and its backslash becomes a subfolder on disk, which
    // the rename has to create.
    EXPECT_EQ(crate->GetName(), "sub\\box");
    const auto folder = m_Folder.Path() / m_strGame / "Data/raw/testthing";
    EXPECT_FALSE(std::filesystem::exists(folder / "crate.rawTestThing"));
    EXPECT_FALSE(std::filesystem::exists(folder / "crate.payloadTestThing"));
    EXPECT_TRUE(std::filesystem::exists(folder / "sub/box.rawTestThing"));
    EXPECT_TRUE(std::filesystem::exists(folder / "sub/box.payloadTestThing"));
    // The raw object holds a copy of the name, so it has to be filled again after a rename, or the
    // saved file would carry the old one.
    EXPECT_EQ(static_cast<tLoadingThing*>(crate->GetCommonRawData())->m_strName, "sub\\box");
    EXPECT_NE(other, crate);
    // Found by its new name only.
    EXPECT_EQ(system.GetResourceByName(Thing(), "sub\\box", false), crate);
    EXPECT_EQ(system.GetResourceByName(Thing(), "crate", false), nullptr);
    EXPECT_EQ(system.GetResourceByName(Thing(), "other", false), other);
}

TEST_F(LoadingTest, RenameOntoAnotherResourcesNameInAnyCaseIsRefused)
{
    MXTestLogInterface log;
    MXResourceSystem_Impl& system = Start();
    MXResource* a = system.GetResourceByName(Thing(), "a", true);
    a->BindRawData(NewThing(1), nullptr, false);
    ASSERT_TRUE(system.SaveResource(a));
    MXResource* b = system.GetResourceByName(Thing(), "b", true);
    b->BindRawData(NewThing(2), nullptr, false);
    ASSERT_TRUE(system.SaveResource(b));
    const auto folder = m_Folder.Path() / m_strGame / "Data/raw/testthing";
    // The bytes before the rename, to show afterwards that b's file was not overwritten.
    const std::vector<uint8_t> bBytes = ReadBytes(folder / "b.rawTestThing");

    // Names are compared without regard to case, so "B" is b's name.
    system.RenameResource(a, "B");
    EXPECT_EQ(a->GetName(), "a");
    EXPECT_EQ(log.Count("Refused to rename resource 'a' to 'B': resource 'b' has that name"), 1);
    EXPECT_EQ(ReadBytes(folder / "b.rawTestThing"), bBytes) << "b's file is b's";
    EXPECT_TRUE(std::filesystem::exists(folder / "a.rawTestThing"));
    EXPECT_EQ(system.GetResourceByName(Thing(), "b", false), b);

    // A resource may change the case of its own name.
    MXResource* mixed = system.GetResourceByName(Thing(), "Mixed", true);
    // Here the only match for the new name is the resource itself, so the rename goes through, and
    // the stored name stays in lower case.
    system.RenameResource(mixed, "MIXED");
    EXPECT_EQ(mixed->GetName(), "mixed");
    EXPECT_EQ(system.GetResourceByName(Thing(), "mixed", false), mixed);
}

TEST_F(LoadingTest, DeleteAndRenameStayInsideTheDataFolder)
{
    MXTestLogInterface log;
    MXResourceSystem_Impl& system = Start();
    // A file one level above the data folder that a crafted name would reach.
    WriteFile("victim.rawTestThing", "precious");
    const auto victim = m_Folder.Path() / m_strGame / "victim.rawTestThing";

    MXResource* crate = system.GetResourceByName(Thing(), "crate", true);
    ASSERT_TRUE(system.SaveResource(crate));
    // The type's files lie in Data\raw\testthing. Three steps up lead through raw and Data to the
    // game folder, where the file above lies.
    system.RenameResource(crate, "..\\..\\..\\victim");
    EXPECT_EQ(crate->GetName(), "crate");
    EXPECT_EQ(log.Count("Refused to rename resource 'crate'"), 1);

    // Such a name can still be looked up and created; the limit applies when files are to be moved
    // or deleted.
    MXResource* crafted = system.GetResourceByName(Thing(), "..\\..\\..\\victim", true);
    system.DeleteResource(crafted);
    EXPECT_TRUE(std::filesystem::exists(victim));
    EXPECT_EQ(log.Count("leads outside the data folder: its files are left alone"), 1);
    // The resource itself is gone from the table although its files were left alone.
    EXPECT_EQ(system.GetResourceByName(Thing(), "..\\..\\..\\victim", false), nullptr);
}

TEST_F(LoadingTest, UnloadThatNeverFinishesIsADeadlock)
{
    // The threadsafe style starts the test program anew for the fatal part and does not just fork
    // it. That matters because loader threads may be running, and a fork would not copy them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the first case, -1, the binder has its answer set for call number -1, which no call has,
    // so it never finishes. In the second it would answer 3 on call 1000, and that is already one
    // call too late.
    for (int answerOnLastCall : {-1, 3})
    {
        SCOPED_TRACE(answerOnLastCall);
        MX_EXPECT_FATAL(
            {
                MXResourceSystem_Impl& system = Start();
                MXPhasedBinder binder;
                binder.m_iUnbindAnswer = answerOnLastCall < 0 ? 99 : answerOnLastCall;
                binder.m_iUnbindAnswerAt = answerOnLastCall < 0 ? -1 : 1000;
                system.BindResourceBinder(Thing(), nullptr, nullptr, &binder);
                MXResource* crate = system.GetResourceByName(Thing(), "crate", true);
                crate->SetPartState(RESOURCE_PART_COOKED, RESOURCE_STATE_LOADED);
                system.RequestResourceUnload(crate, false, true, false);
            },
            "Deadlock detected unloading resource 'crate'");
    }
}

TEST_F(LoadingTest, OneThousandUnloadCallsAreStillAllowedToFinishBelowTheLimit)
{
    MXResourceSystem_Impl& system = Start();
    MXPhasedBinder binder;
    binder.m_iUnbindAnswer = 3;
    // Call 999 is the last one that may end the unload; the test above shows that 1000 is over the
    // limit.
    binder.m_iUnbindAnswerAt = 999;
    system.BindResourceBinder(Thing(), nullptr, nullptr, &binder);
    MXResource* crate = system.GetResourceByName(Thing(), "crate", true);
    // The state is set by hand, so the unload has something to do without a cooked file being
    // loaded first.
    crate->SetPartState(RESOURCE_PART_COOKED, RESOURCE_STATE_LOADED);
    system.RequestResourceUnload(crate, false, true, false);
    EXPECT_EQ(binder.m_iUnbindCalls, 999);
    EXPECT_EQ(crate->GetPartState(RESOURCE_PART_COOKED), RESOURCE_STATE_UNLOADED);
}

TEST_F(LoadingTest, LoadingOnABusyLoaderIsFatalAndNamesResourceAndFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool fromMemory : {false, true})
    {
        SCOPED_TRACE(fromMemory);
        // The expected text is used as a pattern, so the dots in "raw.counted.other" stand for the
        // backslashes of the path. The message names the file of the second request, "other", not
        // the one being loaded.
        MX_EXPECT_FATAL(
            {
                WriteCountedRaw("held", 1);
                MXResourceSystem_Impl& system = StartWithCounted();
                MXResource* held =
                    system.GetResourceByName(MXResourceDescriptor_Core_Counted::GetInstance(), "held", true);
                MXResourceLoader loader(&system, &system, 1024, true);
                loader.LoadResource(held, RESOURCE_PART_RAW, "raw\\counted\\held.rawcounted", true);
                // The reader has finished (nothing runs while the process ends); the loader, never
                // stepped, is still busy with the transfer.
                auto* background =
                    static_cast<MXBackgroundLoaderProcess*>(MXBackgroundLoaderInterface::GetInstance());
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (background->GetDataSource(0)->m_OutputQueue.GetCount() == 0 &&
                       std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
                if (fromMemory)
                    loader.LoadResource(held, "", 0);
                else
                    loader.LoadResource(held, RESOURCE_PART_RAW, "raw\\counted\\other.rawcounted", true);
            },
            fromMemory
                ? "Requested to load resource 'held' from memory while the block loader was already busy."
                : "Requested to load resource 'held' from file 'raw.counted.other.rawcounted' while the "
                  "block "
                  "loader was already busy.");
    }
}

// Declared only for the code-library reload test, which marks it removed.
struct MXProjectData_Core_Raw_FromReloadedLibrary
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_FromReloadedLibrary)
    uint32_t m_ulValue = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_FromReloadedLibrary, declaration)
{
    // The type needs a reflected member like any other, so that its objects can be handled through
    // reflection.
    MX_MEMBER(declaration, m_ulValue);
}

TEST_F(LoadingTest, CodeLibReloadUnloadsPayloadAndCookedPartsOfAffectedResourcesOnly)
{
    MXResourceSystem_Impl& system = Start();
    MXResource* affected = system.GetResourceByName(Thing(), "affected", true);
    MXResource* untouched = system.GetResourceByName(Thing(), "untouched", true);
    // Both resources start with the same parts, so the extra entry added below is their only
    // difference.
    for (MXResource* resource : {affected, untouched})
    {
        resource->BindRawData(NewThing(1), nullptr, false);
        resource->BindPayloadData(new tPayload, nullptr);
    }
    auto* entry = new MXResource::tDataEntry;
    // A second entry in the raw table, whose type is about to count as removed. One such entry is
    // enough to make the whole resource affected.
    entry->m_pType = MXProjectData_Core_Raw_FromReloadedLibrary::GetReflectedDataType();
    entry->m_pData = new MXProjectData_Core_Raw_FromReloadedLibrary;
    affected->GetRawDataTable()->m_apData.push_back(entry);
    // The mark is on the type and not on this object, so it has to be a type that other tests do
    // not use.
    entry->m_pType->MarkRemoved();

    system.OnBeforeCodeLibReload();
    EXPECT_EQ(affected->GetPartState(RESOURCE_PART_PAYLOAD), RESOURCE_STATE_UNLOADED);
    // Something is kept on the resource between the two calls. OnAfterCodeLibReload uses it up,
    // and the pointer is null again afterwards.
    EXPECT_NE(affected->m_pReloadCache, nullptr);
    EXPECT_EQ(untouched->GetPartState(RESOURCE_PART_PAYLOAD), RESOURCE_STATE_LOADED);
    EXPECT_EQ(untouched->m_pReloadCache, nullptr);
    system.OnAfterCodeLibReload();
    EXPECT_EQ(affected->m_pReloadCache, nullptr);
    EXPECT_EQ(affected->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADED);
}

TEST_F(LoadingTest, AGameInPacksLoadsFromThePackAndScansNothing)
{
    MXTestLogInterface log;
    tLoadingThing packed;
    packed.m_ulValue = 31;
    MXResource::tDataTable table;
    auto* entry = new MXResource::tDataEntry;
    entry->m_pType = tLoadingThing::GetReflectedDataType();
    entry->m_pData = NewThing(31);
    // The table is packed because the member is a raw file, which holds a table and not a bare
    // object.
    table.m_apData.push_back(entry);
    MXPackWriter writer;
    std::string error;
    // The member's path is relative to the data folder and uses forward slashes, while the loader
    // asks with backslashes.
    ASSERT_TRUE(writer.AddMember("raw/testthing/packed.rawTestThing",
                                 ArchiveOf(&table, MXResource::tDataTable::GetReflectedDataType()), error));
    std::filesystem::create_directories(m_Folder.Path() / m_strGame / "Data");
    ASSERT_TRUE(writer.WriteFile((m_Folder.Path() / m_strGame / "Data/game.pak").string(), {}, error))
        << error;
    // A loose file that an ordinary scan would find. The count of 0 below shows that it is ignored
    // while the game runs from packs.
    WriteFile("Data/raw/testthing/loose.rawTestThing");

    MXResourceSystem_Impl& system = Start();
    EXPECT_TRUE(system.IsRunningFromPackFiles());
    EXPECT_TRUE(system.GetFileList().empty());
    system.PopulateResourceTable(true);
    EXPECT_EQ(system.GetResourceCount(Thing()), 0u);

    // The table is empty, so the resource has to be created by name; its data is then found in the
    // pack.
    MXResource* resource = system.GetResourceByName(Thing(), "packed", true);
    system.RequestResourceLoad(resource, true, false, false);
    ASSERT_TRUE(RunUntilIdle());
    ASSERT_NE(resource->GetCommonRawData(), nullptr);
    EXPECT_EQ(static_cast<tLoadingThing*>(resource->GetCommonRawData())->m_ulValue, 31u);
    // Packs stay mounted with the process: take them down for the tests that follow in this process. Ids
    // are handed out in order, so every pack mounted so far has an id below a new one.
    const int32_t next = MXPackFile::Mount((m_Folder.Path() / m_strGame / "Data/game.pak").string());
    // Mounting once more gives the highest id so far. Counting down from it reaches each older
    // pack, and the loop stops early when none is mounted.
    for (int32_t id = next; id >= 0 && MXPackFile::GetMountedCount() > 0; --id)
        MXPackFile::Unmount(id);
    EXPECT_EQ(MXPackFile::GetMountedCount(), 0);
}

TEST_F(LoadingTest, DestroyingALoaderWaitsForTheReadIntoItsBuffer)
{
    MXResourceSystem_Impl& system = Start();
    // The reader takes its queue in order: with large reads queued ahead, the loader's read is still to
    // come when the loader goes, and is done only once those are.
    constexpr int kReadsAhead = 4;
    // 16 << 20 is 16 MiB, so the four reads queued ahead come to 64 MiB.
    constexpr uint64_t kFillerSize = 16u << 20;
    std::vector<std::unique_ptr<uint8_t[]>> buffers;
    std::vector<MXDataTransferHandle*> ahead(kReadsAhead, nullptr);
    MXBackgroundLoaderInterface* background = MXBackgroundLoaderInterface::GetInstance();
    // The interface may not exist yet, depending on what ran before in this process.
    if (!background)
        background = MXBackgroundLoaderInterface::DoOneTimeInit();
    for (int read = 0; read < kReadsAhead; ++read)
    {
        const std::string name = "filler" + std::to_string(read) + ".bin";
        WriteFile("Data/raw/testthing/" + name, std::string(kFillerSize, 'f'));
        buffers.push_back(std::make_unique<uint8_t[]>(kFillerSize));
        // Each read gets a buffer of its own. The handles are kept, because they show later how
        // far the reader has come.
        ASSERT_EQ(background->RequestDataTransfer(&ahead[read], 0xFFFFFFFF,
                                                  ("raw\\testthing\\" + name).c_str(), buffers.back().get(),
                                                  kFillerSize, 0, kTransferToEnd, true),
                  MXBackgroundLoaderInterface::TRANSFER_QUEUED);
    }
    WriteFile("Data/raw/testthing/big.rawTestThing", std::string(4 << 20, 'z'));
    MXResource* big = system.GetResourceByName(Thing(), "big", true);
    {
        // The 8 MiB buffer holds the 4 MiB file. The loader is destroyed at the end of this block,
        // straight after its request and without having been stepped. The reader would then write
        // into freed memory if the destructor did not wait.
        auto loader = std::make_unique<MXResourceLoader>(&system, &system, 8 << 20, true);
        loader->LoadResource(big, RESOURCE_PART_RAW, "raw\\testthing\\big.rawTestThing", false);
    }
    for (int read = 0; read < kReadsAhead; ++read)
    {
        // The loader's read is last in the queue. If its destructor waited for it, the four reads
        // before it must be done as well, and this can be checked without touching the destroyed
        // loader.
        EXPECT_TRUE(ahead[read]->IsDone()) << "the loader went before the read into its buffer, queued after "
                                           << read + 1 << " others, was done";
        EXPECT_EQ(ahead[read]->GetResult(), static_cast<int64_t>(kFillerSize));
    }
    // The test's reads go back to the loader; their buffers stay until nothing writes into them.
    for (MXDataTransferHandle* handle : ahead)
    {
        // Has no time limit on purpose: if the checks above failed, reads may still be running,
        // and leaving now would free their buffers.
        while (!handle->IsDone())
            std::this_thread::yield();
        handle->Release();
    }
    // Run after the handles are released, so the loader can deal with them while the test's
    // objects still exist.
    background->Update();
}
