// The raw-data cache and the start-up phases: the file's bytes, the reader's checks on damaged files,
// the queue the loader threads take entries from, and whole start-ups that write, trust, refuse and
// rewrite "tmp\rawcache.dat".
#include "DamageSweep.h"
#include "IO/MXIOStream_File.h"
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "IO/MXPackFile.h"
#include "MXPackWriter.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "ResourceSystem/MXLoadThread.h"
#include "ResourceSystem/MXQueue_LockFree.h"
#include "ResourceSystem/MXRawCache.h"
#include "ResourceSystem/MXResourceLoader.h"
#include "ResourceSystemFixture.h"
#include "TestLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sched.h>
#include <set>
#include <sys/stat.h>
#include <thread>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace
{
using tRawCacheThing = MXProjectData_Core_Raw_TestThing;

// Raw loads of the cached type record their thread; with the barrier up, each waits (within a bound)
// until that many different threads are loading at once.
std::mutex g_LoadLock;
// Signalled by each raw load after it has noted itself under g_LoadLock. Loads held at the barrier
// and a test thread can both be waiting on it, hence notify_all.
std::condition_variable g_LoadArrived;
// A set, so its size is the number of different threads that loaded, however many resources each
// of them took.
std::set<std::thread::id> g_aLoadThreads;
// A multiset, so a resource loaded twice counts twice.
std::multiset<std::string> g_aLoadedNames;
// Zero means no barrier. A number above the threads that really load makes each load sit out its
// full wait.
std::size_t g_uThreadBarrier = 0;
// Raw loads of the cached type wait while it is up (within a bound): a start-up caught half way.
bool g_bHoldRawLoads = false;
// Notified once g_bHoldRawLoads has been lowered under g_LoadLock.
std::condition_variable g_RawLoadsReleased;
// Counts raw loads that have come back from the base class, whether they succeeded or failed.
int g_iRawLoadsFinished = 0;

// The resource class of the cached test types. It watches and delays the off-thread raw phase and
// leaves the loading itself to MXResource, so the data still takes the ordinary way in.
class MXResourcePlugin_Core_Cached : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_Cached)
    int32_t OnLoadPhase(MXResourceLoadContext* context) override
    {
        if (context->m_iPart == RESOURCE_PART_RAW && context->m_iPhase == PHASE_LOAD_INITIAL_OFFTHREAD)
        {
            // The lock ends with this block, before the base class loads. Held any longer, it
            // would let one load run at a time and hide whether the threads work side by side.
            std::unique_lock lock(g_LoadLock);
            g_aLoadThreads.insert(std::this_thread::get_id());
            g_aLoadedNames.insert(GetName());
            g_LoadArrived.notify_all();
            // The wait gives up the lock while it sleeps, so other loads can still enter and note
            // themselves. After 20 seconds the load goes on regardless, which turns a hang into a
            // failed check.
            g_RawLoadsReleased.wait_for(lock, std::chrono::seconds(20), [] { return !g_bHoldRawLoads; });
            if (g_uThreadBarrier)
                g_LoadArrived.wait_for(lock, std::chrono::seconds(20),
                                       [] { return g_aLoadThreads.size() >= g_uThreadBarrier; });
        }
        const int32_t result = MXResource::OnLoadPhase(context);
        // Counted after the base class returns, so a count of zero means that no load has got
        // through yet.
        if (context->m_iPart == RESOURCE_PART_RAW && context->m_iPhase == PHASE_LOAD_INITIAL_OFFTHREAD)
        {
            std::lock_guard lock(g_LoadLock);
            ++g_iRawLoadsFinished;
        }
        return result;
    }
};
MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_Cached, MXResource)

// A type of each raw-load priority; they share the raw data type of the test type.
template <int32_t Priority>
class MXResourceDescriptor_Core_Cached : public MXResourceDescriptor_Core_TestThing
{
public:
    // Each priority is a class of its own and so has a static descriptor of its own. The raw data
    // type is set again on every call, to the same value.
    static MXResourceDescriptor_Core_Cached* GetInstance()
    {
        static MXResourceDescriptor_Core_Cached s_Descriptor;
        s_Descriptor.m_pRawDataType = tRawCacheThing::GetReflectedDataType();
        return &s_Descriptor;
    }
    // The priority is also the index into both name tables, so it has to lie between 0 and 4.
    const char* GetTypeName() const override { return kNames[Priority]; }
    const char* GetShortName() const override { return kShortNames[Priority]; }
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_Cached::GetStaticType();
    }
    int32_t GetRawLoadPriority() const override { return Priority; }

private:
    // Index 1 is an unused place that keeps the other names at the index of their priority. The
    // short names show up in paths: "cached" gives "raw\cached\item0.rawcached".
    static constexpr const char* kNames[] = {"Testing_Cached0", "", "Testing_Cached2", "Testing_Cached",
                                             "Testing_Cached4"};
    static constexpr const char* kShortNames[] = {"cached0", "", "cached2", "cached", "cached4"};
};
using tCached = MXResourceDescriptor_Core_Cached<3>;

// A file that cannot be opened gives an empty vector, which the reader then refuses like any other
// damaged cache.
std::vector<uint8_t> RawCacheReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary and closes at the end of the statement, so the bytes are in the file
// when this returns. The folder must exist already.
void WriteBytesTo(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Makes the contents of a raw file holding one object with the given value. The same bytes serve
// as a loose file and as an entry's data in a cache, so a test can give the two different values
// and see which one was loaded.
std::vector<uint8_t> RawArchive(uint32_t value)
{
    MXResource::tDataTable table;
    auto* entry = new MXResource::tDataEntry;
    entry->m_pType = tRawCacheThing::GetReflectedDataType();
    auto* thing = static_cast<tRawCacheThing*>(
        tRawCacheThing::GetReflectedDataType()->GetObjectConstructor()->CreateZeroed());
    thing->m_ulValue = value;
    entry->m_pData = thing;
    table.m_apData.push_back(entry);
    MXIOStream_MemoryDynamic stream;
    Reflection()->Serialize(&stream, &table, MXResource::tDataTable::GetReflectedDataType(), nullptr, true);
    // The size is taken first, then the stream goes back to its start, because writing has left
    // the position behind the last byte.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(stream.GetSize()));
    stream.Seek(0);
    stream.Read(bytes.data(), bytes.size());
    return bytes;
}

// The lowest byte goes first: 0x12345678 becomes 78 56 34 12.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// The low half goes first, which makes all eight bytes run from lowest to highest.
void PutU64(std::vector<uint8_t>& out, uint64_t value)
{
    PutU32(out, static_cast<uint32_t>(value));
    PutU32(out, static_cast<uint32_t>(value >> 32));
}

// What a test chooses for one entry. The lengths are worked out when the file is laid out, and
// there the data length comes before the stamp.
struct tHandEntry
{
    std::string m_strName;
    std::string m_strType;
    uint64_t m_uqStamp;
    std::vector<uint8_t> m_aData;
};

// A cache file laid out field by field from the format's description, not by our writer.
std::vector<uint8_t> HandWrittenCache(const std::vector<tHandEntry>& entries, uint32_t version = 3)
{
    // Eight bytes of header, then the entries, then eight bytes of trailer. An entry costs 20
    // bytes beside its name, type and data, so name "n", type "t" and two data bytes make a file
    // of 8 + 24 + 8 = 40 bytes.
    std::vector<uint8_t> out;
    PutU32(out, version);
    PutU32(out, static_cast<uint32_t>(entries.size()));
    uint32_t check = 0;
    for (const tHandEntry& entry : entries)
    {
        PutU32(out, static_cast<uint32_t>(entry.m_strName.size()));
        out.insert(out.end(), entry.m_strName.begin(), entry.m_strName.end());
        PutU32(out, static_cast<uint32_t>(entry.m_strType.size()));
        out.insert(out.end(), entry.m_strType.begin(), entry.m_strType.end());
        PutU32(out, static_cast<uint32_t>(entry.m_aData.size()));
        PutU64(out, entry.m_uqStamp);
        out.insert(out.end(), entry.m_aData.begin(), entry.m_aData.end());
        // Exclusive or makes the check independent of the entries' order: "a" and "ab" give 97 ^
        // 6339 = 6306 either way round. Types, stamps and data do not enter into it.
        check ^= MXRawCacheNameHash(entry.m_strName);
    }
    PutU32(out, check);
    PutU32(out, 0x12345678);
    return out;
}

// Everything the reader accepts from a buffer, or nothing when it refuses.
struct tReadResult
{
    // Tells whether the rest may be used: entries read before a later refusal stay in the list.
    bool m_bAccepted = false;
    std::vector<MXRawCacheEntry> m_aEntries;
    uint32_t m_ulNameCheck = 0;
};

// Takes the steps in the order the file has them, since the reader only moves forward, and stops
// at the first refusal. The entries can be returned although the buffer ends here, because they
// share ownership of the block the reader took.
tReadResult ReadAll(std::vector<uint8_t> bytes)
{
    tReadResult result;
    // The data pointer of an empty vector may be null, so an empty file is given the address of
    // this byte and a size of zero.
    uint8_t none = 0;
    MXIOStream_Memory stream(bytes.empty() ? &none : bytes.data(), bytes.size());
    MXRawCacheReader reader(&stream);
    uint32_t version = 0;
    uint32_t count = 0;
    if (!reader.ReadVersion(version) || !reader.ReadEntryCount(count))
        return result;
    for (uint32_t i = 0; i < count; ++i)
    {
        MXRawCacheEntry entry;
        if (!reader.ReadEntry(entry))
            return result;
        // Nothing read may claim more bytes than the file holds.
        EXPECT_LE(entry.m_ulDataLength + entry.m_strName.size() + entry.m_strTypeName.size(), bytes.size());
        result.m_aEntries.push_back(std::move(entry));
    }
    // The check is handed back and not compared here; a caller who cares sets it against the
    // hashes of the names.
    result.m_bAccepted = reader.ReadTrailer(result.m_ulNameCheck);
    return result;
}

// Sets access and change time to a whole second. The assertion leaves this function alone, so the
// calling test runs on after a failure.
void SetStamp(const std::string& path, std::time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class RawCacheTest : public ResourceSystemTest
{
public:
    void SetUp() override
    {
        ResourceSystemTest::SetUp();
        // These records are globals and outlive a test, so each test begins by clearing them.
        std::lock_guard lock(g_LoadLock);
        g_aLoadThreads.clear();
        g_aLoadedNames.clear();
        g_uThreadBarrier = 0;
    }

    // A path of the host system with forward slashes, for the standard file functions. The
    // resource system's own calls take DataRoot() with backslashes instead.
    std::string DataFolder() { return (m_Folder.Path() / m_strGame / "Data").string(); }
    std::string CacheFile() { return DataFolder() + "/tmp/rawcache.dat"; }
    std::string RawFile(const std::string& name)
    {
        return DataFolder() + "/raw/cached/" + name + ".rawcached";
    }

    // Creates the folders as needed and replaces an existing file, so it serves both to add a
    // resource and to change one.
    void WriteRaw(const std::string& name, uint32_t value)
    {
        std::filesystem::create_directories(DataFolder() + "/raw/cached");
        WriteBytesTo(RawFile(name), RawArchive(value));
    }
    // The value of an item is its number, which is what Expected() builds again for the
    // comparison.
    void WriteItems(int count)
    {
        for (int i = 0; i < count; ++i)
            WriteRaw("item" + std::to_string(i), static_cast<uint32_t>(i));
    }
    // A cache written a minute ahead: no raw file written by the test can be as new, whatever the
    // resolution of the file system's clock.
    void MoveCacheAhead() { SetStamp(CacheFile(), std::time(nullptr) + 60); }

    // Registers the type but loads nothing yet, so a test can still add resources, a progress
    // handler or options of its own before Initialize.
    MXResourceSystem_Impl& StartCached()
    {
        MXResourceSystem_Impl& system = Start();
        system.RegisterDescriptor(tCached::GetInstance());
        return system;
    }
    MXResourceSystem_Impl& StartAndInitialize()
    {
        MXResourceSystem_Impl& system = StartCached();
        MXResourceInitOptions options;
        options.m_bLoadRawAndCritical = 1;
        options.m_bLoadStatic = 1;
        system.Initialize(options);
        return system;
    }

    // Name -> value of every cached-type resource, each of which must be loaded.
    std::map<std::string, uint32_t> LoadedValues()
    {
        std::map<std::string, uint32_t> values;
        for (uint32_t i = 0; i < m_pSystem->GetResourceCount(tCached::GetInstance()); ++i)
        {
            MXResource* resource = m_pSystem->GetResourceByIndex(tCached::GetInstance(), i);
            EXPECT_EQ(resource->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_LOADED)
                << resource->GetName();
            auto* raw = static_cast<tRawCacheThing*>(resource->GetCommonRawData());
            // 0xDEAD stands for a resource without raw data. No test writes that value, so it
            // cannot be taken for a loaded one.
            values[resource->GetName()] = raw ? raw->m_ulValue : 0xDEAD;
        }
        return values;
    }
    static std::map<std::string, uint32_t> Expected(int count)
    {
        std::map<std::string, uint32_t> values;
        for (int i = 0; i < count; ++i)
            values["item" + std::to_string(i)] = static_cast<uint32_t>(i);
        return values;
    }
};
} // namespace

// --- The file and its reader --------------------------------------------------------------------------

TEST(RawCacheFormat, NameHashFollowsTheFormula)
{
    // The hash starts at 0, and each character c turns h into ((h >> 25) + c) ^ (h * 65). For "ab"
    // the first step gives 97 and the second 98 ^ 6305 = 6339.
    EXPECT_EQ(MXRawCacheNameHash(""), 0u);
    EXPECT_EQ(MXRawCacheNameHash("a"), 97u);
    EXPECT_EQ(MXRawCacheNameHash("ab"), 6339u);
    // Bytes above 0x7F count as negative: 0xE9 is -23, so the hash is 2^32 - 23.
    EXPECT_EQ(MXRawCacheNameHash("\xE9"), 0xFFFFFFE9u);
    // Worked in 32 bits: 97 >> 25 is 0, so the result is 0xFFFFFFE9 ^ 6305 = 0xFFFFE748. Reading
    // the byte as 233 would give another number.
    EXPECT_EQ(MXRawCacheNameHash("a\xE9"), ((97u >> 25) + 0xFFFFFFE9u) ^ (97u * 65u));
}

TEST(RawCacheFormat, ReaderTakesHandWrittenBytesAndRefusesEveryTruncation)
{
    // The eight bytes of the first stamp all differ, so a wrong byte order would show. The second
    // entry has no data, which is a valid entry and not an end.
    const std::vector<uint8_t> valid = HandWrittenCache(
        {{"crate", "Testing_Cached", 0x0102030405060708ull, {1, 2, 3}}, {"Ab", "Testing_Thing", 7, {}}});
    const tReadResult read = ReadAll(valid);
    // Has to stop the test on failure, because the lines below index into the entries.
    ASSERT_TRUE(read.m_bAccepted);
    ASSERT_EQ(read.m_aEntries.size(), 2u);
    EXPECT_EQ(read.m_aEntries[0].m_strName, "crate");
    EXPECT_EQ(read.m_aEntries[0].m_strTypeName, "Testing_Cached");
    EXPECT_EQ(read.m_aEntries[0].m_uqStamp, 0x0102030405060708ull);
    ASSERT_EQ(read.m_aEntries[0].m_ulDataLength, 3u);
    EXPECT_EQ(read.m_aEntries[0].m_pData[2], 3);
    EXPECT_EQ(read.m_aEntries[1].m_strName, "Ab") << "case kept";
    EXPECT_EQ(read.m_aEntries[1].m_ulDataLength, 0u);
    EXPECT_EQ(read.m_ulNameCheck, MXRawCacheNameHash("crate") ^ MXRawCacheNameHash("Ab"));

    // Cut anywhere, the file ends before its end marker: refused. Changed anywhere: refused or read
    // within its bytes, never a crash or an allocation the file cannot back (ASan watches).
    int truncationsAccepted = 0;
    MXForEachDamagedCopy(valid,
                         [&](const std::vector<uint8_t>& damaged)
                         {
                             // Only shorter copies must be refused. The others are read for the
                             // checks inside ReadAll and for what the sanitizer sees, since a
                             // changed data byte can leave a file that is still well formed.
                             const tReadResult result = ReadAll(damaged);
                             if (damaged.size() < valid.size() && result.m_bAccepted)
                                 ++truncationsAccepted;
                         });
    EXPECT_EQ(truncationsAccepted, 0);
}

TEST(RawCacheFormat, LengthsBeyondTheFileAreRefusedBeforeAnythingIsAllocated)
{
    struct tCase
    {
        const char* m_szWhat;
        std::size_t m_uOffset; // of a u32 in a one-entry file of name "n", type "t", 2 data bytes
        uint32_t m_ulValue;
    };
    // Layout: version 0, count 4, name length 8, name 12, type length 13, type 17, data length 18.
    const tCase cases[] = {
        {"entry count", 4, 0xFFFFFFFF},  {"entry count", 4, 2},           {"name length", 8, 0xFFFFFFF0},
        {"type length", 13, 0x7FFFFFFF}, {"data length", 18, 0xFFFFFFFF}, {"data length", 18, 3},
    };
    const std::vector<uint8_t> valid = HandWrittenCache({{"n", "t", 1, {5, 6}}});
    ASSERT_TRUE(ReadAll(valid).m_bAccepted);
    // The two small values are the close calls. With a count of 2, the trailer would be read as
    // another entry whose name length is the check, 110 for "n", with four bytes left. With a data
    // length of 3, the data swallows the first byte of the trailer and seven remain where eight
    // are needed.
    for (const tCase& damage : cases)
    {
        SCOPED_TRACE(damage.m_szWhat);
        std::vector<uint8_t> bytes = valid;
        for (int i = 0; i < 4; ++i)
            bytes[damage.m_uOffset + i] = static_cast<uint8_t>(damage.m_ulValue >> (8 * i));
        EXPECT_FALSE(ReadAll(bytes).m_bAccepted);
    }
    std::vector<uint8_t> longer = valid;
    longer.push_back(0);
    EXPECT_FALSE(ReadAll(longer).m_bAccepted) << "bytes after the end marker: not a file we wrote";
}

TEST(RawCacheFormat, EveryStreamIsTakenWholeAndItsEntriesShareTheBytesUntilTheLastLetsGo)
{
    // Larger than a stdio buffer: a file shortened after opening reads short.
    const std::vector<uint8_t> cache =
        HandWrittenCache({{"crate", "Testing_Cached", 9, {1, 2, 3}},
                          {"barrel", "Testing_Cached", 8, {4, 5, 6, 7}},
                          {"big", "Testing_Cached", 7, std::vector<uint8_t>(3 * 4096, 0xB1)}});
    // The streams differ in where their bytes come from and where the cache begins, and the reader
    // must treat them alike: it starts at the stream's current position and takes everything to
    // the end.
    tScratchFolder folder;
    const std::string prefix = "some bytes before the cache";
    std::vector<uint8_t> behind(prefix.begin(), prefix.end());
    behind.insert(behind.end(), cache.begin(), cache.end());
    WriteBytesTo(folder / "plain.dat", cache);
    WriteBytesTo(folder / "behind.dat", behind);
    WriteBytesTo(folder / "shortened.dat", cache);

    // The stream is made by a function so that each case opens its file only when its turn comes.
    struct tCase
    {
        const char* m_szWhat;
        std::function<MXRefPtr<MXIOStream>()> m_Open;
        bool m_bAccepted;
    };
    // Expectations are used instead of assertions because an assertion cannot leave a function
    // that returns a value.
    auto open = [&](const char* name, uint64_t position)
    {
        MXRefPtr<MXIOStream_File> file = new MXIOStream_File;
        EXPECT_TRUE(file->Open((folder / name).c_str(), MXIOStream::OPEN_READ));
        file->Seek(position);
        return MXRefPtr<MXIOStream>(file.get());
    };
    std::vector<uint8_t> memory = cache;
    const tCase cases[] = {
        {"memory", [&] { return MXRefPtr<MXIOStream>(new MXIOStream_Memory(memory.data(), memory.size())); },
         true},
        {"a file", [&] { return open("plain.dat", 0); }, true},
        {"a file read from a position", [&] { return open("behind.dat", prefix.size()); }, true},
        // Reads short: refused whole, never an entry cut at the new end.
        {"a file shortened after it was opened",
         [&]
         {
             MXRefPtr<MXIOStream> stream = open("shortened.dat", 0);
             // The cut comes after the opening, so the stream was opened on the full length. Half
             // of the 12427 bytes ends inside the data of "big"; the two entries before it are
             // whole, and the file is refused all the same.
             std::filesystem::resize_file(folder / "shortened.dat", cache.size() / 2);
             return stream;
         },
         false},
    };
    for (const tCase& source : cases)
    {
        SCOPED_TRACE(source.m_szWhat);
        MXRefPtr<MXIOStream> stream = source.m_Open();
        // Declared outside the block of the reader, so that the entries outlive it.
        std::vector<MXRawCacheEntry> entries(3);
        {
            MXRawCacheReader reader(stream.get());
            // Closed before the first read: the reader must have taken all the bytes when it was
            // made.
            stream->Close();
            uint32_t version = 0;
            uint32_t count = 0;
            uint32_t check = 0;
            // The calls are joined so that a refusal ends the reading, and they follow the order
            // of the file. For a shortened file it does not matter which of them refuses.
            const bool accepted = reader.ReadVersion(version) && reader.ReadEntryCount(count) &&
                                  reader.ReadEntry(entries[0]) && reader.ReadEntry(entries[1]) &&
                                  reader.ReadEntry(entries[2]) && reader.ReadTrailer(check);
            ASSERT_EQ(accepted, source.m_bAccepted);
            if (!accepted)
                continue;
        }
        // One block: the second entry's bytes lie where the file has them, behind its own header.
        const uint8_t* first = entries[0].m_pData.get();
        // From the first entry's data it is 3 bytes to its end, then 4 + 6 for the name "barrel",
        // 4 + 14 for the type, 4 for the data length and 8 for the stamp: 43 in all.
        EXPECT_EQ(entries[1].m_pData.get(), first + 3 + 4 + 6 + 4 + 14 + 4 + 8);
        EXPECT_THAT(std::vector<uint8_t>(first, first + 3), ElementsAre(1, 2, 3));
        // The reader is gone; the bytes stay while an entry still holds them, and go with the last one.
        const std::weak_ptr<const uint8_t[]> bytes = entries[0].m_pData;
        // The weak pointer taken above watches the block without keeping it. The entries let go in
        // the order first, third, second, so the block has to survive the loss of the entry at its
        // front and of the one at its back.
        entries[0].m_pData.reset();
        EXPECT_EQ(entries[2].m_pData[3 * 4096 - 1], 0xB1);
        entries[2].m_pData.reset();
        ASSERT_FALSE(bytes.expired());
        const uint8_t* second = entries[1].m_pData.get();
        EXPECT_THAT(std::vector<uint8_t>(second, second + 4), ElementsAre(4, 5, 6, 7));
        entries[1].m_pData.reset();
        EXPECT_TRUE(bytes.expired());
    }
}

// --- The queue ------------------------------------------------------------------------------------------

TEST(LockFreeQueue, LastInFirstOutAndGrowsInsteadOfOverrunningItsPool)
{
    // A pool of four has to grow early and often, while the default pool has to grow only near the
    // end.
    for (uint32_t nodes : {4u, MXQueue_LockFree::kDefaultNodeCount})
    {
        SCOPED_TRACE(nodes);
        MXQueue_LockFree queue(nodes);
        void* value = nullptr;
        EXPECT_FALSE(queue.Pop(value)) << "empty";
        const uintptr_t count = MXQueue_LockFree::kDefaultNodeCount + 7000;
        // The values are plain numbers dressed as pointers and are never followed. They start at
        // 1, so none of them is null.
        for (uintptr_t i = 1; i <= count; ++i)
            ASSERT_TRUE(queue.Push(reinterpret_cast<void*>(i)));
        // Nothing has been taken out yet, so all the values are held at once and the capacity
        // cannot be smaller than their number.
        EXPECT_GE(queue.GetCapacity(), count);
        // The counter is unsigned, so the loop has to end at 1: a condition of i >= 0 would always
        // hold.
        for (uintptr_t i = count; i >= 1; --i)
        {
            ASSERT_TRUE(queue.Pop(value));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(value), i);
        }
        EXPECT_FALSE(queue.Pop(value));
    }
}

TEST(LockFreeQueue, EveryValuePushedWhileFourThreadsPopComesOutExactlyOnce)
{
    MXQueue_LockFree queue(64); // small: growth happens while consumers run
    constexpr uintptr_t kCount = 50000;
    std::atomic<bool> done{false};
    std::vector<std::vector<uintptr_t>> taken(4);
    std::vector<std::thread> consumers;
    // Each consumer fills a list of its own, which needs no lock. The outer vector already has its
    // four lists and does not grow, so the references stay valid.
    for (auto& list : taken)
        consumers.emplace_back(
            [&]
            {
                for (;;)
                {
                    void* value = nullptr;
                    if (queue.Pop(value))
                        list.push_back(reinterpret_cast<uintptr_t>(value));
                    else if (done.load())
                        return;
                    else
                        std::this_thread::yield();
                }
            });
    for (uintptr_t i = 1; i <= kCount; ++i)
        queue.Push(reinterpret_cast<void*>(i));
    done = true;
    for (std::thread& consumer : consumers)
        consumer.join();
    // The lists are read after the joins, when no consumer writes any more. Sorted, the values
    // must be exactly 1 to 50000: the size and the run of numbers together rule out both a lost
    // value and one taken twice.
    std::vector<uintptr_t> all;
    for (const auto& list : taken)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), kCount);
    for (uintptr_t i = 0; i < kCount; ++i)
        ASSERT_EQ(all[i], i + 1);
}

// --- Start-up through the cache -------------------------------------------------------------------------

TEST_F(RawCacheTest, FirstStartWritesTheCacheAndTheSecondLoadsTheSameDataFromItOnFourThreads)
{
    constexpr int kCount = 24;
    WriteItems(kCount);
    {
        MXTestLogInterface log;
        StartAndInitialize();
        EXPECT_TRUE(m_pSystem->IsInitialized());
        EXPECT_TRUE(log.Contains(0, "Cache File Write Count 24"));
        // The first start reads back the file it has just written, so both starts load by way of
        // the cache.
        EXPECT_TRUE(log.Contains(0, "Cache File Read Count 24"));
        EXPECT_EQ(LoadedValues(), Expected(kCount));
        EXPECT_FALSE(m_pSystem->HasResourceUpdater()) << "stopped by the end of the raw phase";
    }
    ASSERT_TRUE(std::filesystem::exists(CacheFile()));
    // Without this, a raw file written in the same tick as the cache could count as newer, and the
    // second start would rewrite the cache.
    MoveCacheAhead();
    const std::vector<uint8_t> written = RawCacheReadBytes(CacheFile());

    g_aLoadThreads.clear();
    // Each load now waits until four threads have arrived, so one quick thread cannot take all 24
    // entries before the others get going.
    g_uThreadBarrier = 4;
    MXTestLogInterface log;
    StartAndInitialize();
    EXPECT_EQ(log.Count(0, "Cache File Write Count"), 0) << "a current cache is not rewritten";
    EXPECT_TRUE(log.Contains(0, "Cache File Read Count 24"));
    EXPECT_EQ(RawCacheReadBytes(CacheFile()), written);
    EXPECT_EQ(LoadedValues(), Expected(kCount));
    std::lock_guard lock(g_LoadLock);
    EXPECT_EQ(g_aLoadThreads.size(), 4u) << "four loader threads, each loading at the same time";
    // The main thread takes no share in the loading here; it feeds the loader threads.
    EXPECT_EQ(g_aLoadThreads.count(std::this_thread::get_id()), 0u);
}

TEST_F(RawCacheTest, ACacheIsRewrittenWhenARawFileIsTouchedOrAResourceAdded)
{
    WriteItems(6);
    StartAndInitialize();
    MoveCacheAhead();
    // The word struct is needed because stat is also the name of the function called next.
    struct stat cache;
    ASSERT_EQ(stat(CacheFile().c_str(), &cache), 0);

    // Touched: the raw file's stamp equals the cache's (equal counts as stale) and holds a new value.
    WriteRaw("item3", 333);
    // The cache's own time was set to a whole second, so copying the seconds makes the two times
    // exactly equal.
    SetStamp(RawFile("item3"), cache.st_mtim.tv_sec);
    const std::vector<uint8_t> old = RawCacheReadBytes(CacheFile());
    // A second name for the same file. Replacing the cache leaves the old bytes under this name,
    // while writing into it would change them under both names.
    std::filesystem::create_hard_link(CacheFile(), CacheFile() + ".old");
    {
        MXTestLogInterface log;
        StartAndInitialize();
        EXPECT_TRUE(log.Contains(0, "Cache File Write Count 6"));
        // Made whole beside the old one, then put in its place: never written over in place.
        EXPECT_EQ(RawCacheReadBytes(CacheFile() + ".old"), old);
        EXPECT_NE(RawCacheReadBytes(CacheFile()), old);
        EXPECT_FALSE(std::filesystem::exists(CacheFile() + ".new"));
        std::map<std::string, uint32_t> expected = Expected(6);
        expected["item3"] = 333;
        EXPECT_EQ(LoadedValues(), expected);
    }
    MoveCacheAhead();

    // Added: a new resource is not in the cache, and the set of names no longer matches.
    WriteRaw("item6", 6);
    // Dated before the cache, so age cannot be the cause of the rewrite; only the missing name
    // can.
    SetStamp(RawFile("item6"), std::time(nullptr) - 60);
    {
        MXTestLogInterface log;
        StartAndInitialize();
        EXPECT_EQ(log.Count(0, "Cache File Write Count 7"), 1);
        EXPECT_TRUE(log.Contains(0, "Cache File Read Count 7"));
        std::map<std::string, uint32_t> expected = Expected(7);
        expected["item3"] = 333;
        EXPECT_EQ(LoadedValues(), expected);
    }
}

TEST_F(RawCacheTest, ADamagedCacheIsRegeneratedNeverTrusted)
{
    WriteItems(4);
    StartAndInitialize();
    MoveCacheAhead();
    // The first start leaves a sound cache, and each case below damages a fresh copy of it. The
    // bytes also serve as the expected result of every rewrite.
    const std::vector<uint8_t> valid = RawCacheReadBytes(CacheFile());
    // Offsets in the first entry: name length 8, name "item0" 12, type length 17, type "Testing_Cached"
    // 21, data length 35, stamp 39, data 47.
    auto setU32 = [](std::vector<uint8_t>& bytes, std::size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    struct tDamage
    {
        const char* m_szWhat;
        std::function<void(std::vector<uint8_t>&)> m_Apply;
    };
    // The cases go through the file from front to back: lengths that end too early, a wrong
    // version, counts no file can back, then fields that are well formed but do not fit the
    // resources, such as the stamp or "xtem0" for "item0". The name check lies 8 bytes before the
    // end, just ahead of the end marker.
    const tDamage damages[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"cut in the header", [](auto& b) { b.resize(6); }},
        {"cut in the first name", [](auto& b) { b.resize(14); }},
        {"cut in the last entry's data", [&](auto& b) { b.resize(valid.size() - 20); }},
        {"end marker missing", [&](auto& b) { b.resize(valid.size() - 4); }},
        {"end marker changed", [&](auto& b) { b.back() ^= 0x40; }},
        {"old version", [&](auto& b) { setU32(b, 0, 2); }},
        {"huge entry count", [&](auto& b) { setU32(b, 4, 0xFFFFFFF0); }},
        {"huge name length", [&](auto& b) { setU32(b, 8, 0x7FFFFFF0); }},
        {"huge data length", [&](auto& b) { setU32(b, 35, 0xFFFFFFF0); }},
        {"stamp changed", [&](auto& b) { b[39] ^= 0x01; }},
        {"name of no resource", [&](auto& b) { b[12] = 'x'; }},
        {"name check changed", [&](auto& b) { b[b.size() - 8] ^= 0x10; }},
        {"bytes after the end", [&](auto& b) { b.push_back(0); }},
    };
    for (const tDamage& damage : damages)
    {
        SCOPED_TRACE(damage.m_szWhat);
        std::vector<uint8_t> bytes = valid;
        damage.m_Apply(bytes);
        WriteBytesTo(CacheFile(), bytes);
        // Writing the file gave it the present time. Unless it is moved ahead again, it could be
        // rewritten for its age alone and the damage would go untested.
        MoveCacheAhead();
        MXTestLogInterface log;
        StartAndInitialize();
        EXPECT_EQ(log.Count(0, "Cache File Write Count 4"), 1);
        EXPECT_EQ(LoadedValues(), Expected(4));
        // Holds because the entries come in a fixed order and the raw files have not been touched
        // since the first start.
        EXPECT_EQ(RawCacheReadBytes(CacheFile()), valid) << "the same inputs make the same file";
    }
}

TEST_F(RawCacheTest, AnEntryOfAnUnknownTypeIsSkippedAndItsResourceLoadsFromItsFile)
{
    WriteItems(3);
    StartAndInitialize();
    MoveCacheAhead();
    std::vector<uint8_t> bytes = RawCacheReadBytes(CacheFile());
    // The name check covers names and not types, so the file still passes as a whole and only this
    // entry finds no descriptor.
    bytes[21] = 'X'; // "Testing_Cached" of item0 becomes "Xesting_Cached"
    WriteBytesTo(CacheFile(), bytes);
    MoveCacheAhead();
    MXTestLogInterface log;
    StartAndInitialize();
    EXPECT_EQ(log.Count(0, "Cache File Write Count"), 0) << "the names still match: the file is kept";
    EXPECT_EQ(LoadedValues(), Expected(3)) << "item0 is left queued and loads the slow way";
}

TEST_F(RawCacheTest, AStaleShippedCacheServesOnlyWhatItHoldsAndTheRestLoadsFromFiles)
{
    WriteItems(3);
    // "tmp" is a file: the working cache can be neither read nor written.
    WriteFile("Data/tmp", "not a folder");
    MXResourceSystem_Impl& system = StartCached();
    // The stamps are asked from the system itself, so the entries carry just what it will compare
    // them with. This works before Initialize, as soon as the system exists.
    uint64_t stamp0 = 0;
    uint64_t stamp2 = 0;
    ASSERT_TRUE(system.LookupFileStamp(stamp0, (DataRoot() + "raw\\cached\\item0.rawcached").c_str()));
    ASSERT_TRUE(system.LookupFileStamp(stamp2, (DataRoot() + "raw\\cached\\item2.rawcached").c_str()));
    // item0 current (with a value of its own, to tell where it came from), item1 stale: reading stops there.
    WriteBytesTo(DataFolder() + "/raw/rawcache.dat",
                 HandWrittenCache({{"item0", "Testing_Cached", stamp0, RawArchive(100)},
                                   {"item1", "Testing_Cached", 1, RawArchive(101)},
                                   {"item2", "Testing_Cached", stamp2, RawArchive(102)}}));
    MXResourceInitOptions options;
    options.m_bLoadRawAndCritical = 1;
    system.Initialize(options);
    // 100 can only come from the cache, while 1 and 2 are the values in the files. A 102 would
    // mean that reading went on past the stale entry.
    EXPECT_EQ(LoadedValues(), (std::map<std::string, uint32_t>{{"item0", 100}, {"item1", 1}, {"item2", 2}}));
}

TEST_F(RawCacheTest, WithoutAnyCacheTheRawPartsLoadOneByOneWithProgressAtHundreds)
{
    // More than a hundred, so that the count passes through 100 on its way down, and no multiple
    // of it, so that the starting number itself must not be reported.
    WriteItems(150);
    WriteFile("Data/tmp", "not a folder");
    MXTestLogInterface log;
    MXResourceSystem_Impl& system = StartCached();
    std::vector<std::string> texts;
    system.SetProgressTextHandler([&](const char* text) { texts.push_back(text); });
    MXResourceInitOptions options;
    options.m_bLoadRawAndCritical = 1;
    system.Initialize(options);
    EXPECT_EQ(log.Count("Failed to load any prepared cache file - falling back to older single threaded "
                        "loading system"),
              1);
    EXPECT_EQ(log.Count("The raw-data cache '" + DataRoot() + "tmp\\rawcache.dat' cannot be written"), 1);
    EXPECT_EQ(LoadedValues(), Expected(150));
    // Sent only while the number still queued is a multiple of 100 (how many of those moments an Update
    // passes over depends on how fast the files arrive): never at 150.
    for (const std::string& text : texts)
    {
        // Searching backwards from position 0 can only match at the start, so this asks whether
        // the text begins with these words.
        if (text.rfind("Loading raw resources - ", 0) != 0)
            continue;
        EXPECT_THAT(text, testing::AnyOf("Loading raw resources - 100 entries remaining",
                                         "Loading raw resources - 0 entries remaining"));
    }
    EXPECT_THAT(
        std::vector<std::string>(texts.begin(), texts.begin() + 3),
        ElementsAre("Loading Raw resources", "Regenerating raw cache if needed ", "Loading raw cache file "));
}

TEST_F(RawCacheTest, RawRequestsAndCacheEntriesFollowPriorityThenRegistrationThenCreation)
{
    // Registered with priority 4 first and filled with "b" before "a", so neither the order of
    // registration nor that of the alphabet could give the expected list. The type of priority 3
    // has no resources and leaves no trace in the file.
    MXResourceSystem_Impl& system = Start();
    system.RegisterDescriptor(MXResourceDescriptor_Core_Cached<4>::GetInstance());
    system.RegisterDescriptor(MXResourceDescriptor_Core_Cached<0>::GetInstance());
    system.RegisterDescriptor(MXResourceDescriptor_Core_Cached<2>::GetInstance());
    system.RegisterDescriptor(MXResourceDescriptor_Core_Cached<3>::GetInstance());
    // Each turn creates one name in all three types, so the entries of one type are not created
    // next to each other and have to be brought together. The casts give the list one element
    // type, since each priority is a class of its own.
    for (const char* name : {"b", "a"})
        for (MXResourceDescriptor* type :
             {static_cast<MXResourceDescriptor*>(MXResourceDescriptor_Core_Cached<4>::GetInstance()),
              static_cast<MXResourceDescriptor*>(MXResourceDescriptor_Core_Cached<0>::GetInstance()),
              static_cast<MXResourceDescriptor*>(MXResourceDescriptor_Core_Cached<2>::GetInstance())})
            system.GetResourceByName(type, name, true);
    MXResourceInitOptions options;
    options.m_bLoadRawAndCritical = 1;
    system.Initialize(options);

    const std::vector<uint8_t> bytes = RawCacheReadBytes(CacheFile());
    const tReadResult read = ReadAll(bytes);
    ASSERT_TRUE(read.m_bAccepted);
    std::vector<std::string> order;
    for (const MXRawCacheEntry& entry : read.m_aEntries)
        order.push_back(entry.m_strTypeName + "/" + entry.m_strName);
    EXPECT_THAT(order, ElementsAre("Testing_Cached0/b", "Testing_Cached0/a", "Testing_Cached2/b",
                                   "Testing_Cached2/a", "Testing_Cached4/b", "Testing_Cached4/a"));
    // The resource keeps its place in the file although it has nothing to load. Its name therefore
    // counts in the name check, and a later start finds the set complete.
    EXPECT_EQ(read.m_aEntries.front().m_ulDataLength, 0u) << "no raw file: an empty entry";
}

TEST_F(RawCacheTest, AResourceWithoutARawFileFailsItsLoadWithAWarningNotAFatalStop)
{
    WriteItems(2);
    // Made by code (as an import source makes one) and never saved: no raw file exists.
    auto start = [&]
    {
        MXResourceSystem_Impl& system = StartCached();
        // Made again for each start, because a new system knows nothing of a resource that has no
        // file.
        system.GetResourceByName(tCached::GetInstance(), "orphan", true);
        MXResourceInitOptions options;
        options.m_bLoadRawAndCritical = 1;
        system.Initialize(options);
    };
    {
        // On the first start the missing file is noticed once and the load ends as failed, while
        // the start-up itself runs to its end.
        MXTestLogInterface log;
        start();
        EXPECT_EQ(log.Count("Failed to open file"), 1);
        EXPECT_EQ(m_pSystem->GetResourceByName(tCached::GetInstance(), "orphan", false)
                      ->GetPartState(RESOURCE_PART_RAW),
                  RESOURCE_STATE_FAILED);
    }
    // The second start takes the other way to the same result: the cache is current and holds an
    // empty entry for the orphan, so the warning comes from the empty data and not from a file
    // that cannot be opened.
    MoveCacheAhead();
    MXTestLogInterface log;
    start();
    EXPECT_EQ(log.Count(0, "Cache File Write Count"), 0);
    MXResource* orphan = m_pSystem->GetResourceByName(tCached::GetInstance(), "orphan", false);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_FAILED);
    EXPECT_EQ(orphan->GetCommonRawData(), nullptr);
    EXPECT_EQ(log.Count("Resource file of resource 'orphan' is missing or empty"), 1);
}

namespace
{
// Stands in for the renderer's fullscreen splash: records what it was made with and whether it lives.
struct tFakeFullscreenSplash final : MXSplashScreen
{
    static inline std::string s_strPipeline;
    static inline void* s_pWindow = nullptr;
    // Raised by the constructor and lowered by the destructor, so zero after a start-up means that
    // every splash made was also deleted.
    static inline int s_iLive = 0;
    static inline int s_iShown = 0;
    // Each test starts from nothing: the counts must not carry over a repeated run.
    static void Reset()
    {
        s_strPipeline.clear();
        s_pWindow = nullptr;
        s_iLive = 0;
        s_iShown = 0;
    }
    // Has the form the factory setter expects. The new object belongs to the caller, who deletes
    // it through the base class.
    static MXSplashScreen* Create(const char* pipeline, void* window)
    {
        s_strPipeline = pipeline;
        s_pWindow = window;
        return new tFakeFullscreenSplash;
    }
    tFakeFullscreenSplash() { ++s_iLive; }
    ~tFakeFullscreenSplash() override { --s_iLive; }
    // Counts the call and reports success, since the count is above zero once raised.
    bool Show() override { return ++s_iShown > 0; }
    bool Hide() override { return false; }
    void SetProgressText(const char*) override {}
};
} // namespace

TEST_F(RawCacheTest, AStartupListResourceIsLoadedFirstAndNeverAgainFromTheCache)
{
    tFakeFullscreenSplash::Reset();
    MXSetFullscreenSplashFactory(&tFakeFullscreenSplash::Create);
    WriteItems(3);
    // This start names no splash device, so the fake factory is not used and the count of shown
    // splashes still begins at zero for the next one.
    StartAndInitialize(); // a cache that holds item1 too
    MoveCacheAhead();
    // Drops the names noted while the cache was made, so the counts at the end speak of the second
    // start alone.
    g_aLoadedNames.clear();
    MXResourceSystem_Impl& system = StartCached();
    // Only its address matters: the fake splash records it as the window and never looks behind
    // it.
    int device = 0;
    MXResourceInitOptions options;
    options.m_pFullscreenSplashDevice = &device;
    // The type is written in lower case although it is registered as "Testing_Cached", so the
    // lookup must ignore case. The second line names an unknown type, which costs a warning and
    // does not stop the start-up.
    options.m_aStartupList = {{"item1", "testing_cached"}, {"ghost", "No_Such_Type"}};
    options.m_strFullscreenSplashName = "splash_pipeline";
    options.m_bLoadRawAndCritical = 1;
    MXTestLogInterface log;
    system.Initialize(options);
    // The factory is global, so it is taken out again before the checks, or later tests would get
    // the fake.
    MXSetFullscreenSplashFactory(nullptr);
    // What the list loaded is shown on the window from then to the end of the start-up.
    EXPECT_EQ(tFakeFullscreenSplash::s_strPipeline, "splash_pipeline");
    EXPECT_EQ(tFakeFullscreenSplash::s_pWindow, &device);
    EXPECT_EQ(tFakeFullscreenSplash::s_iShown, 1);
    EXPECT_EQ(tFakeFullscreenSplash::s_iLive, 0);
    EXPECT_EQ(system.GetSplashScreen(), nullptr);
    EXPECT_EQ(log.Count("Start-up resource 'ghost' names no resource type 'No_Such_Type'"), 1);
    MXResource* first = system.GetResourceByName(tCached::GetInstance(), "item1", false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_bStartup, 1);
    EXPECT_EQ(LoadedValues(), Expected(3));
    std::lock_guard lock(g_LoadLock);
    // The cache holds item1 as well. A count of one shows that its entry was passed over after the
    // start-up list had loaded the resource.
    EXPECT_EQ(g_aLoadedNames.count("item1"), 1u);
    EXPECT_EQ(g_aLoadedNames.count("item0"), 1u);
}

TEST_F(RawCacheTest, InPacksTheShippedCacheCreatesItsResourcesAndIsTrusted)
{
    // The pack holds the cache and no raw files, so both resources can come from nowhere else.
    // Their stamps, 5 and 0, match no file and must not be compared. One type is written in
    // another case, and one is unknown and skipped.
    MXPackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddMember("raw/rawcache.dat",
                                 HandWrittenCache({{"alpha", "Testing_Cached", 5, RawArchive(7)},
                                                   {"beta", "testing_cached", 0, RawArchive(8)},
                                                   {"skipped", "No_Such_Type", 0, RawArchive(9)}}),
                                 error));
    // The pack has to lie in the data folder before the system is made, because the system decides
    // at its start whether it runs from packs.
    std::filesystem::create_directories(DataFolder());
    const std::string pack = DataFolder() + "/game.pak";
    ASSERT_TRUE(writer.WriteFile(pack, {}, error)) << error;
    {
        MXResourceSystem_Impl& system = StartCached();
        ASSERT_TRUE(system.IsRunningFromPackFiles());
        MXResourceInitOptions options;
        options.m_bImport = 1;
        options.m_bLoadRawAndCritical = 1;
        system.Initialize(options);
        EXPECT_EQ(LoadedValues(), (std::map<std::string, uint32_t>{{"alpha", 7}, {"beta", 8}}));
        EXPECT_FALSE(std::filesystem::exists(CacheFile())) << "a shipped game writes no cache";
    }
    // Mounted packs belong to the whole process and would show up in the tests that follow.
    // Mounting once more yields an id to count down from, which relies on earlier mounts having
    // lower ids, and the loop ends when none is left.
    const int32_t next = MXPackFile::Mount(pack);
    for (int32_t id = next; id >= 0 && MXPackFile::GetMountedCount() > 0; --id)
        MXPackFile::Unmount(id);
    EXPECT_EQ(MXPackFile::GetMountedCount(), 0);
}

// --- The start-up in two halves around the render device --------------------------------------------------

namespace
{
// What a start-up leaves behind: each cached resource's raw state and value, the warnings (sorted: loader
// threads finish in any order) and the cache file's entries (name, type and data: the stamps include the
// files' change times, which differ from one writing of the files to the next).
struct tStartupOutcome
{
    // By name, the state of the raw part and then its value, with 0xDEAD for a resource without
    // data.
    std::map<std::string, std::pair<int32_t, uint32_t>> m_Resources;
    std::multiset<std::string> m_aWarnings;
    // The first element says whether the file was read as a whole, so a missing cache and one
    // without entries do not look alike.
    std::vector<std::string> m_aCache;

    bool operator==(const tStartupOutcome&) const = default;
};

// The test library finds this through the type's namespace and prints outcomes with it when a
// comparison fails.
void PrintTo(const tStartupOutcome& outcome, std::ostream* out)
{
    for (const auto& [name, loaded] : outcome.m_Resources)
        *out << name << "=" << loaded.first << "/" << loaded.second << " ";
    for (const std::string& warning : outcome.m_aWarnings)
        *out << "\n  warning: " << warning;
    *out << "\n  cache entries: " << outcome.m_aCache.size();
}
} // namespace

TEST_F(RawCacheTest, StartedOnItsOwnThreadTheStartUpLoadsWhatInitializeLoadsAndWarnsTheSame)
{
    struct tCase
    {
        const char* m_szName;
        std::function<void()> m_Prepare; // the files, before the system is made
        bool m_bOrphan;                  // a resource made by code, without a raw file
    };
    // Runs a whole start-up to get a real cache, then spoils its last byte. The file is moved
    // ahead afterwards, so the damage and not its age makes it be rewritten.
    const auto damagedCache = [this]
    {
        StartAndInitialize();
        std::vector<uint8_t> bytes = RawCacheReadBytes(CacheFile());
        bytes.back() ^= 0x40; // the end marker
        WriteBytesTo(CacheFile(), bytes);
        MoveCacheAhead();
    };
    const tCase cases[] = {
        {"no cache yet", [] {}, false},
        {"a current cache",
         [this]
         {
             StartAndInitialize();
             MoveCacheAhead();
         },
         false},
        {"a damaged cache", damagedCache, false},
        {"a resource without a raw file", [] {}, true},
        {"no cache can be written", [this] { WriteFile("Data/tmp", "not a folder"); }, false},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szName);
        tStartupOutcome outcomes[2];
        // Run 0 starts up in one call and sets the standard; run 1 does it in two halves. Both
        // begin with newly written files, so nothing from the first can help the second.
        for (int threaded = 0; threaded < 2; ++threaded)
        {
            // The old system goes first, before the files it works on are deleted. The folder
            // "exe" was removed with the rest and is made again.
            m_pSystem.reset();
            std::filesystem::remove_all(DataFolder());
            std::filesystem::create_directories(DataFolder() + "/exe");
            WriteItems(12);
            test.m_Prepare();
            {
                // Cleared after the preparation, which may itself have run a start-up and filled
                // these records.
                std::lock_guard lock(g_LoadLock);
                g_aLoadedNames.clear();
                g_iRawLoadsFinished = 0;
            }
            MXResourceSystem_Impl& system = StartCached();
            if (test.m_bOrphan)
                system.GetResourceByName(tCached::GetInstance(), "orphan", true);
            // The thread is kept beside each text, so that the checks below can tell who sent it.
            std::vector<std::pair<std::string, std::thread::id>> texts;
            system.SetProgressTextHandler([&](const char* text)
                                          { texts.emplace_back(text, std::this_thread::get_id()); });
            MXResourceInitOptions options;
            options.m_bLoadRawAndCritical = 1;
            options.m_bLoadStatic = 1;
            MXTestLogInterface log;
            if (threaded)
            {
                {
                    // Raised before the start-up begins; any later, a quick load could be finished
                    // before the check below.
                    std::lock_guard lock(g_LoadLock);
                    g_bHoldRawLoads = true;
                }
                system.StartInitialize(options);
                // Back while the raw data is still on its way: a load arrives and none can finish.
                {
                    // The check and the release happen under one lock: a load that has arrived is
                    // still waiting, and none can slip through between looking at the count and
                    // lowering the flag.
                    std::unique_lock lock(g_LoadLock);
                    EXPECT_TRUE(g_LoadArrived.wait_for(lock, std::chrono::seconds(20),
                                                       [] { return !g_aLoadedNames.empty(); }));
                    EXPECT_EQ(g_iRawLoadsFinished, 0);
                    g_bHoldRawLoads = false;
                }
                g_RawLoadsReleased.notify_all();
                // Waits for the first half only. The system then counts as started but not as
                // initialized, and the second half is left to this thread.
                system.WaitForStartedInitialize();
                // The raw data is in; the critical and static data waits for the device.
                EXPECT_TRUE(system.IsInitializeStarted());
                EXPECT_FALSE(system.IsInitialized());
                system.FinishInitialize();
                EXPECT_FALSE(system.IsInitializeStarted());
                // The splash's texts come from this thread alone: none while the first half ran.
                for (const auto& [text, thread] : texts)
                {
                    EXPECT_EQ(thread, std::this_thread::get_id()) << text;
                    EXPECT_TRUE(text.rfind("Loading static", 0) == 0 ||
                                text.rfind("Loading critical", 0) == 0)
                        << text;
                }
            }
            else
            {
                system.Initialize(options);
            }
            EXPECT_TRUE(system.IsInitialized());
            EXPECT_FALSE(system.HasResourceUpdater());
            tStartupOutcome& outcome = outcomes[threaded];
            for (uint32_t i = 0; i < system.GetResourceCount(tCached::GetInstance()); ++i)
            {
                MXResource* resource = system.GetResourceByIndex(tCached::GetInstance(), i);
                const auto* raw = static_cast<tRawCacheThing*>(resource->GetCommonRawData());
                outcome.m_Resources[resource->GetName()] = {resource->GetPartState(RESOURCE_PART_RAW),
                                                            raw ? raw->m_ulValue : 0xDEAD};
            }
            std::lock_guard lock(log.m_Lock);
            // Only warnings are compared; other messages may differ between the two ways without
            // harm.
            for (const tLoggedMessage& message : log.m_aMessages)
                if (message.m_ulLevel == MX_LOG_WARNING)
                    outcome.m_aWarnings.insert(message.m_strText);
            // Where no cache could be written this reads an empty vector, which is refused, and
            // the outcome then says "none" for both runs.
            const tReadResult cache = ReadAll(RawCacheReadBytes(CacheFile()));
            outcome.m_aCache.push_back(cache.m_bAccepted ? "whole" : "none");
            for (const MXRawCacheEntry& entry : cache.m_aEntries)
                outcome.m_aCache.push_back(
                    entry.m_strTypeName + "/" + entry.m_strName + "/" +
                    std::string(reinterpret_cast<const char*>(entry.m_pData.get()), entry.m_ulDataLength));
        }
        EXPECT_EQ(outcomes[1], outcomes[0]);
        // Twelve items, and the orphan where there is one. Without this check two runs that both
        // loaded nothing would pass as equal.
        EXPECT_EQ(outcomes[0].m_Resources.size(), test.m_bOrphan ? 13u : 12u);
    }
}

TEST_F(RawCacheTest, StartedBesideTheMainThreadTheLoadLeavesItAProcessor)
{
    // The processors this thread may use now, kept so that they can be given back after each case.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            processors.push_back(cpu);
    struct tCase
    {
        std::size_t m_uProcessors;
        std::size_t m_uLoadingThreads; // the start-up thread alone when there are no loader threads
    };
    // The expected number is the processors less two, but at least one: 6 give 4, 3 give 1, and 2
    // also give 1.
    const tCase cases[] = {{2, 1}, {3, 1}, {4, 2}, {6, 4}};
    // The cache is made once, with all processors. The cases below then only read it, and the
    // threads counted are those that load from it.
    WriteItems(16);
    StartAndInitialize();
    MoveCacheAhead();
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_uProcessors);
        if (processors.size() < test.m_uProcessors)
            continue; // this machine cannot show it
        // The threads this one starts inherit its processors.
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (std::size_t i = 0; i < test.m_uProcessors; ++i)
            CPU_SET(processors[i], &fewer);
        // Has to come before the system is made and the start-up begun, since threads take over
        // the processors of the one that starts them.
        ASSERT_EQ(sched_setaffinity(0, sizeof(fewer), &fewer), 0);
        {
            std::lock_guard lock(g_LoadLock);
            g_aLoadThreads.clear();
            // The loads wait for exactly the expected number of threads. With fewer, the waits
            // would run out and the count below would be too small; with more, it would be too
            // large.
            g_uThreadBarrier = test.m_uLoadingThreads;
        }
        MXTestLogInterface log;
        MXResourceSystem_Impl& system = StartCached();
        MXResourceInitOptions options;
        options.m_bLoadRawAndCritical = 1;
        system.StartInitialize(options);
        system.FinishInitialize();
        // Given back as soon as the start-up is over, so that a failed check below cannot leave
        // later tests with fewer processors.
        ASSERT_EQ(sched_setaffinity(0, sizeof(allowed), &allowed), 0);
        EXPECT_EQ(log.Count(0, "Cache File Write Count"), 0) << "served from the cache";
        EXPECT_EQ(LoadedValues(), Expected(16));
        std::lock_guard lock(g_LoadLock);
        EXPECT_EQ(g_aLoadThreads.size(), test.m_uLoadingThreads);
        EXPECT_EQ(g_aLoadThreads.count(std::this_thread::get_id()), 0u);
    }
}

TEST_F(RawCacheTest, AFatalErrorOnTheStartUpThreadEndsTheProcessAsOnTheMainThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A shipped cache of another version cannot be regenerated: fatal, whichever thread reads it.
    const auto shipOldCache = [this]
    {
        // Called inside the death checks and therefore in the child process, so the pack it mounts
        // and the threads it starts are gone when that process ends.
        MXPackWriter writer;
        std::string error;
        writer.AddMember("raw/rawcache.dat",
                         HandWrittenCache({{"alpha", "Testing_Cached", 5, RawArchive(7)}}, 2), error);
        std::filesystem::create_directories(DataFolder());
        writer.WriteFile(DataFolder() + "/game.pak", {}, error);
    };
    MXResourceInitOptions options;
    options.m_bLoadRawAndCritical = 1;
    EXPECT_DEATH(
        {
            shipOldCache();
            StartCached().Initialize(options);
        },
        "Invalid cache version detected and regeneration is disabled");
    // The same fault met by the start-up thread. The process may end during either call, so both
    // stand inside the check.
    EXPECT_DEATH(
        {
            shipOldCache();
            MXResourceSystem_Impl& system = StartCached();
            system.StartInitialize(options);
            system.FinishInitialize();
        },
        "Invalid cache version detected and regeneration is disabled");

    // Broken contracts of the two halves, on loose files again.
    std::filesystem::remove(DataFolder() + "/game.pak");
    // Finishing needs a start-up that was begun, and the system stops instead of doing nothing.
    EXPECT_DEATH(StartCached().FinishInitialize(), "finished without being begun");
    EXPECT_DEATH(
        {
            MXResourceSystem_Impl& system = StartCached();
            system.StartInitialize(options);
            system.StartInitialize(options);
        },
        "begun twice");
    // A fullscreen splash needs the render device, which does not exist yet when the first half
    // runs. The options are copied so that the ones shared by the other checks stay without a
    // splash.
    EXPECT_DEATH(
        {
            int device = 0;
            MXResourceInitOptions splash = options;
            splash.m_pFullscreenSplashDevice = &device;
            StartCached().StartInitialize(splash);
        },
        "cannot begin before the render device");
}

// --- The threads wait rather than spin ------------------------------------------------------------------

TEST_F(RawCacheTest, IdleLoaderThreadsAndTheUpdaterWaitInsteadOfSpinning)
{
    WriteItems(8);
    MXResourceSystem_Impl& system = StartCached();
    // Creates the resources from the raw files without loading them, so the threads started below
    // find nothing to do at first.
    system.PopulateResourceTable(false);

    MXRawCacheFeed feed;
    std::vector<std::unique_ptr<MXThread>> threads;
    std::vector<std::unique_ptr<MXLoadThread>> loaders;
    for (int i = 0; i < 4; ++i)
    {
        // Each loading thread owns a loader of its own and shares the feed with the others.
        loaders.push_back(std::make_unique<MXLoadThread>(
            &system, std::make_unique<MXResourceLoader>(&system, &system, 1024, false), &feed, UINT32_MAX));
        threads.push_back(std::make_unique<MXThread>());
        threads.back()->Start(loaders.back().get());
    }
    MXResourceUpdater updater(&system);
    MXThread updaterThread;
    updaterThread.Start(&updater);

    // For a fifth of a second nothing is queued: five waiting threads burn next to no processor time.
    const uint64_t stepsBefore = system.GetMainLoader()->GetStepCount();
    // This clock adds up the processor time of all threads of the process, so one spinning thread
    // shows even while this one sleeps.
    timespec cpuBefore{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuBefore);
    {
        std::mutex lock;
        std::condition_variable never;
        std::unique_lock held(lock);
        // The condition never holds, so a chance wake-up cannot cut the 200 ms short, and this
        // thread spends no processor time either.
        never.wait_for(held, std::chrono::milliseconds(200), [] { return false; });
    }
    timespec cpuAfter{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuAfter);
    // The nanosecond part may be negative and still comes out right: from 1.9 s to 2.1 s it is 1 -
    // 0.8 = 0.2.
    const double cpuSeconds =
        double(cpuAfter.tv_sec - cpuBefore.tv_sec) + double(cpuAfter.tv_nsec - cpuBefore.tv_nsec) * 1e-9;
    // Five spinning threads would take about 1 s here; the bound leaves room for the rest of the process
    // (sanitizer threads, the file system's reader) on a loaded machine.
    EXPECT_LT(cpuSeconds, 0.5) << "the idle threads keep the processors busy";
    EXPECT_LT(system.GetMainLoader()->GetStepCount() - stepsBefore, 20u);

    // Then work arrives and every entry is loaded by the waiting threads.
    std::vector<std::unique_ptr<MXRawCacheEntry>> entries;
    for (int i = 0; i < 8; ++i)
    {
        auto entry = std::make_unique<MXRawCacheEntry>();
        entry->m_strName = "item" + std::to_string(i);
        entry->m_pResource =
            system.GetResourceByName(tCached::GetInstance(), entry->m_strName.c_str(), false);
        ASSERT_NE(entry->m_pResource, nullptr);
        // The values 50 to 57 differ from the 0 to 7 in the files, so the check at the end can
        // tell that the data came from the entries.
        const std::vector<uint8_t> data = RawArchive(static_cast<uint32_t>(50 + i));
        entry->m_ulDataLength = static_cast<uint32_t>(data.size());
        auto bytes = std::make_unique<uint8_t[]>(data.size());
        std::copy(data.begin(), data.end(), bytes.get());
        entry->m_pData = std::move(bytes);
        // Counted before it is pushed. The other way round, a waiting thread could finish the
        // entry first and take it off a count that does not include it yet.
        feed.m_ulRemaining.fetch_add(1);
        feed.Push(entry.get());
        // The feed holds a plain pointer, so the entry must live until the threads are done.
        // Moving the owner into the vector leaves the entry itself where it is.
        entries.push_back(std::move(entry));
    }
    {
        std::unique_lock lock(feed.m_DrainedLock);
        ASSERT_TRUE(feed.m_Drained.wait_for(lock, std::chrono::seconds(20),
                                            [&] { return feed.m_ulRemaining.load() == 0; }));
    }
    // Told the number of loader threads, so that all four wake and return; the joins below would
    // otherwise wait for ever.
    feed.Stop(4);
    for (auto& thread : threads)
        thread->Join();
    updater.Stop();
    updaterThread.Join();
    for (int i = 0; i < 8; ++i)
    {
        auto* raw = static_cast<tRawCacheThing*>(entries[i]->m_pResource->GetCommonRawData());
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(raw->m_ulValue, static_cast<uint32_t>(50 + i));
        EXPECT_EQ(entries[i]->m_pData, nullptr) << "released once loaded";
    }
}

// While the start-up updater thread takes requests, the main thread deletes resources and asks for raw
// files of its choice: both change the queue the updater takes from.
TEST_F(RawCacheTest, DeletingAndQueueingWhileTheUpdaterTakesRequestsLosesNothing)
{
    WriteItems(64);
    MXResourceSystem_Impl& system = StartCached();
    // The resources must exist before the updater starts, because the loop below looks them up
    // without creating them.
    system.PopulateResourceTable(false);
    MXResourceUpdater updater(&system);
    MXThread updaterThread;
    updaterThread.Start(&updater);
    std::vector<MXResource*> doomed;
    for (int i = 0; i < 64; ++i)
    {
        const std::string name = "item" + std::to_string(i);
        MXResource* resource = system.GetResourceByName(tCached::GetInstance(), name.c_str(), false);
        ASSERT_NE(resource, nullptr);
        // Every second resource is to go. It is queued like the others, so the deletion meets
        // requests that may be waiting, under way or already served.
        if (i % 2)
            doomed.push_back(resource);
        system.RequestResourceLoadFromRawFile(resource, ("raw\\cached\\" + name + ".rawcached").c_str(),
                                              true);
    }
    system.DeleteResources(doomed);
    // Bounds the polling below: a request that is lost yet still counted ends in a failed
    // comparison and not in an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    uint32_t queued = 0;
    while (system.HasPendingLoads(queued) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // The updater is stopped and joined before the values are read, so nothing loads while they
    // are compared.
    updater.Stop();
    updaterThread.Join();
    EXPECT_EQ(system.GetResourceCount(tCached::GetInstance()), 32u);
    std::map<std::string, uint32_t> expected;
    for (int i = 0; i < 64; i += 2)
        expected["item" + std::to_string(i)] = static_cast<uint32_t>(i);
    EXPECT_EQ(LoadedValues(), expected);
}

TEST_F(RawCacheTest, ARescanFindsResourcesAddedWhileRunning)
{
    WriteItems(2);
    MXResourceSystem_Impl& system = StartAndInitialize();
    // Written after the start-up has scanned the folder, so the system cannot know of it yet.
    WriteRaw("late", 9);
    system.RescanResources(true, nullptr);
    MXResource* late = system.GetResourceByName(tCached::GetInstance(), "late", false);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->GetPartState(RESOURCE_PART_RAW), RESOURCE_STATE_UNLOADED) << "found, loaded on demand";
    // The two from the start and the new one: a rescan must not create the known resources again.
    EXPECT_EQ(system.GetResourceCount(tCached::GetInstance()), 3u);
}
