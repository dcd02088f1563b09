/*
 * Exercises the storage service and the file functions that replace a file in one step. Storage
 * requests return at once and run as jobs on a worker, which calls the recorder from its own
 * thread; a test waits for the jobs and then takes the recorded events. The file tests need no
 * service: they kill writing processes at varying moments, make a write fail on purpose, and check
 * what remains in the folder and which error is reported.
 */
#include "FatalSetting.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Platform/MXPlatformFiles.h"
#include "Platform/MXPlatformServiceStorage.h"
#include "PlatformTestSupport.h"

#include <cerrno>
#include <mutex>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// Records what the storage jobs report, from the worker.
class MXStorageRecorder final : public MXPlatformServiceStorage_ReadCallback,
                                public MXPlatformServiceStorage_WriteCallback
{
public:
    void OnDataRead(uint32_t callerId, MXIOStream* stream) override
    {
        // Held to the end of the function, which is why the event is added here and not through
        // Record: that would lock the same mutex again, and std::mutex cannot be locked twice by
        // one thread.
        std::lock_guard lock(m_Lock);
        std::string bytes;
        // A null stream is recorded as a read without bytes, so its event ends in a space after
        // the id.
        if (stream)
        {
            // The reader gets the stream at its start. The read below takes the full size from the
            // current position and would come up short from anywhere else.
            EXPECT_EQ(stream->Tell(), 0);
            bytes.resize(static_cast<size_t>(stream->GetSize()));
            stream->Read(bytes.data(), bytes.size());
        }
        m_aEvents.push_back("read " + std::to_string(callerId) + " " + bytes);
        m_bOnMainThread = m_bOnMainThread || std::this_thread::get_id() == m_MainThread;
    }
    void OnDataReadError(uint32_t callerId, int32_t error) override
    {
        Record("read error " + std::to_string(callerId) + " " + std::to_string(error));
    }
    void OnDataWritten(uint32_t callerId) override { Record("written " + std::to_string(callerId)); }
    void OnDataWriteError(uint32_t callerId, int32_t error) override
    {
        Record("write error " + std::to_string(callerId) + " " + std::to_string(error));
    }
    std::vector<std::string> Take()
    {
        std::lock_guard lock(m_Lock);
        return std::exchange(m_aEvents, {});
    }

    // Taken when the fixture is built, so it is the thread that runs the test and makes the
    // requests.
    std::thread::id m_MainThread = std::this_thread::get_id();
    // Once set it stays set: a single callback on the test's thread is enough to fail the check,
    // whatever came after it.
    bool m_bOnMainThread = false;

private:
    void Record(std::string event)
    {
        std::lock_guard lock(m_Lock);
        m_aEvents.push_back(std::move(event));
        m_bOnMainThread = m_bOnMainThread || std::this_thread::get_id() == m_MainThread;
    }
    std::mutex m_Lock;
    std::vector<std::string> m_aEvents;
};

MXRefPtr<MXIOStream> Stream(const std::string& bytes)
{
    MXRefPtr<MXIOStream> stream(new MXIOStream_MemoryDynamic);
    // Empty input skips the write and gives a stream of size 0. Otherwise the stream is not
    // rewound after writing, and the tests still expect its whole content to be stored.
    if (!bytes.empty())
        stream->Write(bytes.data(), bytes.size());
    return stream;
}
} // namespace

class PlatformStorageTest : public PlatformTest
{
public:
    void SetUp() override
    {
        PlatformTest::SetUp();
        Initialize();
        m_pStorage = m_pServices->GetStorageService();
    }
    MXPlatformServiceStorage* m_pStorage = nullptr;
    MXStorageRecorder m_Recorder;
};

TEST_F(PlatformStorageTest, ContainersAreWrittenAndReadWholeOnTheWorker)
{
    using tEvents = std::vector<std::string>;
    // Nothing has been stored under this name yet. The request itself is accepted, and the missing
    // file is reported later by the callback, as error 1 for caller 0.
    EXPECT_TRUE(m_pStorage->RequestDataReadAsync(nullptr, 0, "savegamev2", 0, &m_Recorder));
    WaitForJobs();
    EXPECT_EQ(m_Recorder.Take(), (tEvents{"read error 0 1"}));

    // The explicit length keeps the zero byte and what follows it: 5 + 1 + 5 = 11 bytes. The
    // expected event below needs 18 for the same reason, 7 for "read 0 " and 11 for the data.
    const MXRefPtr<MXIOStream> profile = Stream(std::string("level\0seven", 11));
    EXPECT_TRUE(
        m_pStorage->RequestDataWriteAsync(nullptr, 0, "savegamev2", 0, profile.get(), &m_Recorder, false));
    // Requested without waiting for the write. It finds the new content only because the jobs run
    // in the order of the requests; run first, it would report error 1 again.
    EXPECT_TRUE(m_pStorage->RequestDataReadAsync(nullptr, 0, "savegamev2", 0, &m_Recorder));
    WaitForJobs();
    EXPECT_EQ(m_Recorder.Take(), (tEvents{"written 0", std::string("read 0 level\0seven", 18)}));
    EXPECT_EQ(ReadText(UserFolder() / "savegamev2.dat"), std::string("level\0seven", 11));
    EXPECT_FALSE(m_Recorder.m_bOnMainThread);

    // An empty stream makes an empty file, which reads as no data.
    const MXRefPtr<MXIOStream> empty = Stream("");
    EXPECT_TRUE(
        m_pStorage->RequestDataWriteAsync(nullptr, 1, "settingsv5", 1, empty.get(), &m_Recorder, false));
    EXPECT_TRUE(m_pStorage->RequestDataReadAsync(nullptr, 1, "settingsv5", 1, &m_Recorder));
    // Without callbacks the work is done and nobody hears of it.
    EXPECT_TRUE(m_pStorage->RequestDataWriteAsync(nullptr, 0, "quiet", 4, profile.get(), nullptr, false));
    WaitForJobs();
    EXPECT_EQ(m_Recorder.Take(), (tEvents{"written 1", "read error 1 1"}));
    EXPECT_TRUE(std::filesystem::exists(UserFolder() / "settingsv5.dat"));
    EXPECT_EQ(std::filesystem::file_size(UserFolder() / "settingsv5.dat"), 0u);
    EXPECT_TRUE(std::filesystem::exists(UserFolder() / "quiet.dat"));

    // Returns false, and the answer is already there without waiting for a job: a read with no
    // bytes, although the file exists.
    EXPECT_FALSE(m_pStorage->RequestDataQueryAsync(nullptr, 0, "savegamev2", 3, &m_Recorder));
    EXPECT_EQ(m_Recorder.Take(), (tEvents{"read 3 "}));
}

TEST_F(PlatformStorageTest, NamesThatLeaveTheUserFolderAreRefused)
{
    using tEvents = std::vector<std::string>;
    const MXRefPtr<MXIOStream> bytes = Stream("x");
    const std::string tooLong(65, 'n');
    // Both requests accept every one of these names, and the refusal comes through the callback:
    // error 9 for the write, error 1 for the read, the same as for a file that does not exist.
    for (const char* name : {"../escape", "a/b", "a\\b", "..", "", tooLong.c_str()})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(m_pStorage->RequestDataWriteAsync(nullptr, 0, name, 7, bytes.get(), &m_Recorder, false));
        EXPECT_TRUE(m_pStorage->RequestDataReadAsync(nullptr, 0, name, 7, &m_Recorder));
        WaitForJobs();
        EXPECT_EQ(m_Recorder.Take(), (tEvents{"write error 7 9", "read error 7 1"}));
    }
    // The first name would have landed here, one level above the user's folder.
    EXPECT_FALSE(std::filesystem::exists(UserFolder().parent_path() / "escape.dat"));
}

TEST_F(PlatformStorageTest, LocalSettingsAreFatalBeforeAnyJob)
{
    const MXRefPtr<MXIOStream> bytes = Stream("x");
    // With no callback given, the fatal error is the only way the caller can learn of the refusal,
    // and it has to come out of the request itself.
    MX_EXPECT_FATAL_THROWN(
        m_pStorage->RequestDataReadAsync(nullptr, STORAGE_DATA_TYPE__LOCALSETTINGS, "a", 0, nullptr),
        "STORAGE_DATA_TYPE__LOCALSETTINGS not yet supported on this platform");
    MX_EXPECT_FATAL_THROWN(m_pStorage->RequestDataWriteAsync(nullptr, STORAGE_DATA_TYPE__LOCALSETTINGS, "a",
                                                             0, bytes.get(), nullptr, false),
                           "STORAGE_DATA_TYPE__LOCALSETTINGS not yet supported on this platform");
}

TEST_F(PlatformStorageTest, ARefreshReachesEachListenerOnceInTheNextUpdate)
{
    struct tListener final : MXPlatformServiceStorage_Listener
    {
        std::vector<int32_t> m_aValues;
        void OnStorageChanged(int32_t value) override { m_aValues.push_back(value); }
    } a, b;
    m_pStorage->AddStorageListener(&a);
    m_pStorage->AddStorageListener(&b);
    EXPECT_TRUE(m_pStorage->RequestStorageRefresh());
    EXPECT_TRUE(a.m_aValues.empty());
    m_pServices->Update();
    // The second update must bring nothing more: each listener still holds a single value
    // afterwards.
    m_pServices->Update();
    EXPECT_EQ(a.m_aValues, std::vector<int32_t>{0});
    EXPECT_EQ(b.m_aValues, std::vector<int32_t>{0});
    m_pStorage->RemoveStorageListener(&a);
    m_pStorage->RequestStorageRefresh();
    m_pServices->Update();
    EXPECT_EQ(a.m_aValues.size(), 1u);
    // Still registered, so it hears the second refresh as well, 1 + 1 = 2, while the removed
    // listener stays at 1.
    EXPECT_EQ(b.m_aValues.size(), 2u);
}

// A writer killed at any moment leaves the old file or the new one, never a part of either.
TEST(PlatformFiles, AKilledWriterNeverLeavesATornFile)
{
    tScratchFolder folder;
    const std::string path = folder / "savegamev2.dat";
    const std::string older(256 << 10, 'A');
    // The two contents differ in length as well as in letter, 262144 against 266240 bytes, so a
    // file cut short or mixed from both equals neither.
    const std::string newer((256 << 10) + 4096, 'B');
    ASSERT_TRUE(MXWriteFileAtomic(path, older.data(), older.size()));
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> delay(0, 4000);
    for (int round = 0; round < 200; ++round)
    {
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0)
        {
            // The child writes until it is killed. The first pass writes the newer content over
            // the older, so the file changes from the first write on.
            for (uint64_t i = 0;; ++i)
            {
                const std::string& bytes = i % 2 ? older : newer;
                if (!MXWriteFileAtomic(path, bytes.data(), bytes.size()))
                    _exit(3);
            }
        }
        // Between 0 and 4000 microseconds, so that over 200 rounds the kill falls at different
        // points of a write.
        usleep(static_cast<useconds_t>(delay(random)));
        kill(writer, SIGKILL);
        int status = 0;
        // The file is read only once the child is gone, so nothing can change it during the check.
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        // A child that left with code 3 was not ended by a signal. That would mean a failed write
        // and not a killed one, and the round would prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own in round " << round;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(MXReadWholeFile(path, bytes));
        const std::string text(bytes.begin(), bytes.end());
        // Compares inside the condition, so a failure prints the round and the size and not a
        // quarter of a megabyte of letters.
        ASSERT_TRUE(text == older || text == newer) << "round " << round << ": " << text.size() << " bytes";
    }
    // What the killed writers left is cleaned up; the file stays.
    MXRemoveStaleTemporaryFiles(folder.Path().string());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"savegamev2.dat"});
}

TEST(PlatformFiles, AWriteThatFailsLeavesTheOldFileAndNoTemporary)
{
    tScratchFolder folder;
    MXTestLogInterface log;
    const std::string path = folder / "settingsv5.dat";
    ASSERT_TRUE(MXWriteFileAtomic(path, "old", 3));
    // The target is a folder now: the rename fails.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    // With an entry inside, the folder cannot be removed as an empty one either, so the target
    // really stays in the way.
    std::filesystem::create_directory(path + "/keep");
    int error = 0;
    EXPECT_FALSE(MXWriteFileAtomic(path, "new", 3, &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "Cannot write"));
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++count;
    // The one entry is the folder standing at the target. A temporary file left by the failed
    // write would make it two.
    EXPECT_EQ(count, 1u);
    // The parent folder does not exist. The write does not create it and reports that cause,
    // replacing the error from before.
    EXPECT_FALSE(MXWriteFileAtomic(folder / "missing/x.dat", "new", 3, &error));
    EXPECT_EQ(error, ENOENT);
}

// A refused write names its cause: the kinds the storage has a text for, else the errno itself.
TEST(PlatformFiles, AWriteErrorKeepsItsCause)
{
    // A cause without a kind of its own is added to STORAGE_ERROR_SYSTEM, so the errno can be
    // recovered by subtraction: EACCES is 13 on Linux and becomes STORAGE_ERROR_SYSTEM + 13.
    // Values that are no errno, 0 and -1, fall back to the general refusal.
    const struct
    {
        int m_iErrno;
        int32_t m_iKind;
    } cases[] = {
        {0, STORAGE_ERROR_WRITE_REFUSED},
        {ENOSPC, STORAGE_ERROR_NO_SPACE},
        {EDQUOT, STORAGE_ERROR_NO_SPACE},
        {EACCES, STORAGE_ERROR_SYSTEM + EACCES},
        {EROFS, STORAGE_ERROR_SYSTEM + EROFS},
        {-1, STORAGE_ERROR_WRITE_REFUSED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MXStorageErrorFromErrno(c.m_iErrno), c.m_iKind) << c.m_iErrno;
}
