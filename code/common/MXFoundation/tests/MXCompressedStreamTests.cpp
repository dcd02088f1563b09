/*
 * Checks a stream wrapper that stores gzip data against the system's gzip, against damaged files
 * and against memory streams that record what reaches them. Content goes in through one Write and
 * comes back through GetSize followed by one Read of that size, because partial reads and second
 * writes are fatal. A file that does not begin with the gzip signature is passed through, and the
 * wrapped stream then does the work. The fixture's helpers run this round trip on files in a
 * scratch folder, while the tests at the end build their streams by hand.
 */
#include "IO/MXIOStream_CompressedZLib.h"
#include "IO/MXIOStream_File.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "MXIOTestSupport.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <functional>
#include <random>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>

// The child process gets this environment unchanged through posix_spawnp.
extern char** environ;

namespace
{
// Runs the system's gzip with the arguments, standard output into a file; the exit status, or -1.
int RunGzip(std::vector<std::string> arguments, const std::string& output)
{
    // By convention argv[0] is the program's own name. The vector is a by-value copy, so the
    // caller's list stays as it was.
    arguments.insert(arguments.begin(), "gzip");
    std::vector<char*> argv;
    // The pointers lead into the strings themselves, so arguments must not grow or shrink between
    // here and the spawn.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // The spawn call finds the end of the list by this null entry.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Redirects descriptor 1 in the child only. O_TRUNC lets a loop reuse one output name without
    // leftovers from a longer earlier result.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // The error comes back as the return value, not through errno. A program that cannot be
    // started may also show up later as exit status 127.
    const int spawned = posix_spawnp(&pid, "gzip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    // A child ended by a signal has no exit status, so it counts as -1 and cannot be mistaken for
    // success.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Repeats a 20-character phrase and raises each byte by 0, 1 or 2, changing every 1000 bytes. Byte
// 0 is 't' (116), and byte 1000 is again phrase index 0 but raised by 1, giving 'u' (117). The
// long repeats make it shrink well.
std::vector<uint8_t> Compressible(std::size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t("the quick brown fox "[i % 20] + i / 1000 % 3);
    return bytes;
}

// Takes the low eight bits of each generator value. A fixed seed gives the same bytes on every
// run, so whether they compress, or happen to begin with the gzip signature, cannot change between
// runs.
std::vector<uint8_t> Random(std::size_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(generator());
    return bytes;
}

// googletest builds a new fixture for each test, so every test starts with its own scratch folder
// and may reuse file names freely.
class CompressedStream : public ::testing::Test
{
protected:
    // Writes through a compressed stream over a file stream; returns what Write answered.
    int64_t WriteCompressed(const std::string& name, const std::vector<uint8_t>& content)
    {
        MXRefPtr<MXIOStream_CompressedZLib> stream = new MXIOStream_CompressedZLib(new MXIOStream_File);
        EXPECT_TRUE(stream->Open((m_Folder.EnginePrefix() + name).c_str(), MXIOStream::OPEN_WRITE));
        // All content has to go in with this one call, as a second Write on the same stream is
        // fatal.
        const int64_t written = stream->Write(content.data(), content.size());
        stream->Close();
        return written;
    }

    // Opening is expected to succeed for damaged files too; damage shows up later, in GetSize or
    // Read.
    MXRefPtr<MXIOStream_CompressedZLib> OpenForReading(const std::string& name)
    {
        MXRefPtr<MXIOStream_CompressedZLib> stream = new MXIOStream_CompressedZLib(new MXIOStream_File);
        EXPECT_TRUE(stream->Open((m_Folder.EnginePrefix() + name).c_str(), MXIOStream::OPEN_READ));
        return stream;
    }

    // GetSize, then one read of exactly that size. Empty when the size was refused.
    std::vector<uint8_t> ReadBack(const std::string& name, int64_t* readResult = nullptr)
    {
        MXRefPtr<MXIOStream_CompressedZLib> stream = OpenForReading(name);
        const int64_t size = stream->GetSize();
        // A refused size is -1, and casting that to size_t would ask for an enormous buffer, hence
        // the check before the cast.
        std::vector<uint8_t> content(size > 0 ? size_t(size) : 0);
        // An empty file still gets a Read of zero bytes, while a refused size skips the read and
        // reports 0. If the read fails, the returned vector keeps its full length, so readResult
        // is what tells failure from real zero bytes.
        const int64_t got = size >= 0 ? stream->Read(content.data(), content.size()) : 0;
        if (readResult)
            *readResult = got;
        stream->Close();
        return content;
    }

    tScratchFolder m_Folder;
};

TEST_F(CompressedStream, EngineFilesOpenWithGzip)
{
    const std::vector<uint8_t> content = Compressible(100000);
    // Write answers the bytes it took, not the smaller count it stored.
    EXPECT_EQ(WriteCompressed("engine.bin", content), int64_t(content.size()));

    const std::vector<uint8_t> stored = ReadWholeFile(m_Folder / "engine.bin");
    // A gzip member has at least a 10-byte header and an 8-byte trailer. The check also keeps the
    // three-byte range below inside the vector.
    ASSERT_GE(stored.size(), 18u);
    EXPECT_LT(stored.size(), content.size() / 4);
    // The two signature bytes, then compression method 8, which is deflate.
    EXPECT_THAT(std::vector<uint8_t>(stored.begin(), stored.begin() + 3),
                ::testing::ElementsAre(0x1F, 0x8B, 0x08));
    ASSERT_EQ(RunGzip({"-d", "-c", m_Folder / "engine.bin"}, m_Folder / "engine.out"), 0);
    EXPECT_EQ(ReadWholeFile(m_Folder / "engine.out"), content);

    // And back through the engine.
    EXPECT_EQ(ReadBack("engine.bin"), content);
}

TEST_F(CompressedStream, GzipFilesReadThroughTheEngine)
{
    const std::vector<uint8_t> content = Compressible(70000);
    WriteWholeFile(m_Folder / "plain.txt", content);
    // Given a named file, gzip also puts that name into the header, so the deflate data does not
    // start right after the ten fixed bytes and the reader has to skip the extra field.
    ASSERT_EQ(RunGzip({"-9", "-c", m_Folder / "plain.txt"}, m_Folder / "tool.gz"), 0);

    int64_t result = 0;
    EXPECT_EQ(ReadBack("tool.gz", &result), content);
    EXPECT_EQ(result, int64_t(content.size()));

    // A gzip member of nothing reads as nothing.
    WriteWholeFile(m_Folder / "empty.txt", {});
    ASSERT_EQ(RunGzip({"-c", m_Folder / "empty.txt"}, m_Folder / "empty.gz"), 0);
    MXRefPtr<MXIOStream_CompressedZLib> stream = OpenForReading("empty.gz");
    EXPECT_FALSE(stream->IsPassThrough());
    // Zero is a valid size here and must stay distinct from -1, the answer for a damaged file.
    EXPECT_EQ(stream->GetSize(), 0);
    stream->Close();
}

TEST_F(CompressedStream, IncompressibleDataStaysPlain)
{
    // No content, content too short to win back the 18 bytes of gzip framing, and a longer run
    // without repeats.
    for (std::size_t count : {0u, 5u, 4096u})
    {
        SCOPED_TRACE(count);
        const std::vector<uint8_t> content = Random(count, uint32_t(count) + 1);
        EXPECT_EQ(WriteCompressed("random.bin", content), int64_t(count));
        EXPECT_EQ(ReadWholeFile(m_Folder / "random.bin"), content) << "stored unchanged";

        // Read back as a plain file: the wrapped stream seeks, tells and sizes.
        MXRefPtr<MXIOStream_CompressedZLib> stream = OpenForReading("random.bin");
        EXPECT_TRUE(stream->IsPassThrough());
        EXPECT_EQ(stream->GetSize(), int64_t(count));
        // With 0 bytes there is no content[2] to compare with. Seeking to 2 works only because the
        // stream passes through; on compressed data a seek to 1 is fatal.
        if (count > 2)
        {
            stream->Seek(2);
            EXPECT_EQ(stream->Tell(), 2);
            uint8_t byte = 0;
            EXPECT_EQ(stream->Read(&byte, 1), 1);
            EXPECT_EQ(byte, content[2]);
        }
        stream->Close();
    }
}

// Content that starts like a gzip file would be taken for compressed data if it were stored plain.
// It therefore has to be wrapped in a member even when that makes the file larger, as with the
// three bytes of the first case.
TEST_F(CompressedStream, ContentBeginningWithTheSignatureReadsBackAsWritten)
{
    std::vector<uint8_t> gzipFile = Compressible(3000);
    WriteWholeFile(m_Folder / "inner.txt", gzipFile);
    ASSERT_EQ(RunGzip({"-c", m_Folder / "inner.txt"}, m_Folder / "inner.gz"), 0);
    // From here on the variable holds the compressed file; until now it held the text that went
    // into it.
    gzipFile = ReadWholeFile(m_Folder / "inner.gz");

    auto signed_ = [](std::vector<uint8_t> rest)
    {
        rest.insert(rest.begin(), {0x1F, 0x8B, 0x08});
        return rest;
    };
    struct tCase
    {
        const char* m_szName;
        std::vector<uint8_t> m_aContent;
    };
    // The last case has 200003 bytes. A stored deflate block holds at most 65535, so data that
    // does not shrink needs at least four of them.
    const tCase cases[] = {
        {"the signature alone", signed_({})},
        {"the signature and a flag byte", signed_({0})},
        {"the signature and random bytes", signed_(Random(5000, 7))},
        {"the signature and compressible bytes", signed_(Compressible(5000))},
        {"a whole gzip file", gzipFile},
        {"random bytes over several stored blocks", signed_(Random(200000, 9))},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        EXPECT_EQ(WriteCompressed("signed.bin", c.m_aContent), int64_t(c.m_aContent.size()));
        // Neither a byte count nor the usual -1, so a result that was not filled in stands out.
        int64_t result = -2;
        EXPECT_EQ(ReadBack("signed.bin", &result), c.m_aContent);
        EXPECT_EQ(result, int64_t(c.m_aContent.size()));
        // Still one ordinary gzip member for the tools.
        ASSERT_EQ(RunGzip({"-d", "-c", m_Folder / "signed.bin"}, m_Folder / "signed.out"), 0);
        EXPECT_EQ(ReadWholeFile(m_Folder / "signed.out"), c.m_aContent);
    }
}

TEST_F(CompressedStream, ThousandZerosStoreTheirSize)
{
    const std::vector<uint8_t> zeros(1000, 0);
    WriteCompressed("zeros.gz", zeros);
    const std::vector<uint8_t> stored = ReadWholeFile(m_Folder / "zeros.gz");
    ASSERT_GE(stored.size(), 20u);
    // A gzip member ends with its uncompressed size in four bytes, lowest first. For 1000 these
    // are E8 03 00 00, and 232 + 3 * 256 = 1000.
    const uint8_t* isize = stored.data() + stored.size() - 4;
    EXPECT_EQ(isize[0] | isize[1] << 8 | isize[2] << 16 | isize[3] << 24, 1000);

    MXRefPtr<MXIOStream_CompressedZLib> stream = OpenForReading("zeros.gz");
    EXPECT_FALSE(stream->IsPassThrough());
    // Position 0 is accepted on compressed data, unlike the seek to 1 in MisuseIsFatal.
    stream->Seek(0);
    EXPECT_EQ(stream->Tell(), 0);
    EXPECT_EQ(stream->GetSize(), 1000);
    // Filled with 0xFF so that a read which leaves the buffer untouched cannot pass for zeros.
    std::vector<uint8_t> back(1000, 0xFF);
    EXPECT_EQ(stream->Read(back.data(), back.size()), 1000);
    EXPECT_EQ(back, zeros);
    stream->Close();
}

// Damaged members are a warning and a failed read, never a crash or an allocation from their stored size.
TEST_F(CompressedStream, DamagedFilesFailCleanly)
{
    const std::vector<uint8_t> content = Compressible(5000);
    WriteCompressed("good.gz", content);
    const std::vector<uint8_t> good = ReadWholeFile(m_Folder / "good.gz");
    // Keeps the offsets below valid: the first 10 bytes, the last 8, and a midpoint that lies
    // behind the fixed header and before the trailer.
    ASSERT_GT(good.size(), 40u);
    WriteWholeFile(m_Folder / "empty.txt", {});
    ASSERT_EQ(RunGzip({"-c", m_Folder / "empty.txt"}, m_Folder / "empty.gz"), 0);
    const std::vector<uint8_t> empty = ReadWholeFile(m_Folder / "empty.gz");

    // Each damage function works on a fresh copy of the good file, so the cases do not add up.
    auto with = [&](std::function<void(std::vector<uint8_t>&)> damage)
    {
        std::vector<uint8_t> bytes = good;
        damage(bytes);
        return bytes;
    };
    // Overwrites the trailer's size field, lowest byte first. 5001 is 0x1389 and is stored as 89
    // 13 00 00.
    auto setSize = [](std::vector<uint8_t>& b, uint32_t size)
    {
        for (int i = 0; i < 4; ++i)
            b[b.size() - 4 + i] = uint8_t(size >> 8 * i);
    };
    struct tCase
    {
        const char* m_szName;
        std::vector<uint8_t> m_aBytes;
        bool m_bSizeRefused; // GetSize must answer -1; otherwise either that or a failed read
    };
    // Where the trailer is cut off, the last four bytes are deflate data and claim an arbitrary
    // size, so either answer is accepted. A wrong checksum, or a size of 5001 for 5000 bytes, only
    // shows once the data has been inflated. With a second full member the trailer says 5000
    // although the file holds twice that.
    const tCase cases[] = {
        {"signature only", {0x1F, 0x8B, 0x08}, true},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10), true},
        {"stored size beyond any inflation", with([&](auto& b) { setSize(b, 0xFFFFFFF0u); }), true},
        {"truncated, trailer gone", std::vector<uint8_t>(good.begin(), good.end() - 8), false},
        {"truncated in the middle", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
         false},
        {"corrupted deflate data", with([](auto& b) { b[b.size() / 2] ^= 0x5A; }), false},
        {"corrupted checksum", with([](auto& b) { b[b.size() - 8] ^= 1; }), false},
        {"stored size off by one", with([&](auto& b) { setSize(b, uint32_t(content.size() + 1)); }), false},
        // What follows the member makes the last four bytes claim an empty content.
        {"zero padding behind the member", with([](auto& b) { b.insert(b.end(), 4, 0); }), true},
        {"longer zero padding", with([](auto& b) { b.insert(b.end(), 512, 0); }), true},
        {"an empty second member", with([&](auto& b) { b.insert(b.end(), empty.begin(), empty.end()); }),
         true},
        {"an empty member, then padding",
         with(
             [&](auto& b)
             {
                 // Replaces the good file altogether. The last four bytes are zero just as in a
                 // valid empty member, so the size field alone cannot reveal the padding.
                 b.assign(empty.begin(), empty.end());
                 b.insert(b.end(), 4, 0);
             }),
         true},
        {"a second member with content", with([&](auto& b) { b.insert(b.end(), good.begin(), good.end()); }),
         false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        WriteWholeFile(m_Folder / "bad.gz", c.m_aBytes);
        // Exists before the stream is opened, so a warning from Open, GetSize or Read is caught,
        // and being local to the loop it holds nothing from earlier cases.
        tWarningRecorder warnings;
        MXRefPtr<MXIOStream_CompressedZLib> stream = OpenForReading("bad.gz");
        EXPECT_FALSE(stream->IsPassThrough());
        const int64_t size = stream->GetSize();
        if (c.m_bSizeRefused)
        {
            EXPECT_EQ(size, -1);
        }
        // After a refusal the caller has no size to ask for, so even a one-byte read must answer 0
        // instead of ending the program as a partial read would.
        if (size < 0)
        {
            EXPECT_EQ(size, -1);
            EXPECT_EQ(stream->Read(nullptr, 0), 0);
            uint8_t byte = 0;
            EXPECT_EQ(stream->Read(&byte, 1), 0) << "a refused size makes no read fatal";
        }
        else
        {
            ASSERT_GE(size, 0);
            // The spare byte keeps data() a real pointer even if the claimed size is 0.
            std::vector<uint8_t> buffer(size_t(size) + 1);
            EXPECT_EQ(stream->Read(buffer.data(), uint64_t(size)), 0);
        }
        EXPECT_TRUE(warnings.Contains("Damaged compressed file"))
            << ::testing::PrintToString(warnings.Messages());
        stream->Close();
    }
}

TEST(CompressedStreamLimits, ContentOf4GiBOrMoreIsStoredPlain)
{
    // The stored size has 32 bits: such content could never be read back compressed.
    struct tCountingStream : MXIOStream_MemoryDynamic
    {
        // Counts and drops the bytes, so more than 4 GiB can pass through without being stored.
        int64_t Write(const void*, uint64_t length) override
        {
            m_uqWritten += length;
            return int64_t(length);
        }
        int64_t Tell() override { return 0; }
        uint64_t m_uqWritten = 0;
    };
    // The length is 4295032832, which cut to 32 bits would be 65536. A narrowed length anywhere on
    // the way shows up as a wrong count.
    const uint64_t length = (4ull << 30) + 65536;
    // Untouched zero pages: nothing of this is ever committed.
    void* content = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // mmap reports failure with MAP_FAILED, which is not a null pointer.
    ASSERT_NE(content, MAP_FAILED);
    MXRefPtr<tCountingStream> inner = new tCountingStream;
    MXRefPtr<MXIOStream_CompressedZLib> stream = new MXIOStream_CompressedZLib(inner.get());
    EXPECT_EQ(stream->Write(content, length), int64_t(length));
    // Equality also proves that no header or trailer was added and that no part was written twice.
    EXPECT_EQ(inner->m_uqWritten, length);
    EXPECT_TRUE(stream->IsPassThrough());
    munmap(content, length);
}

TEST(CompressedStreamLimits, ShortMemberNeverSeeksBeforeItsStart)
{
    struct tSeekRecorder : MXIOStream_MemoryDynamic
    {
        // Notes the position, then seeks as usual, so the recorder changes nothing for the stream
        // under test.
        void Seek(uint64_t position) override
        {
            m_aSeeks.push_back(position);
            MXIOStream_MemoryDynamic::Seek(position);
        }
        std::vector<uint64_t> m_aSeeks;
    };
    // Three and ten bytes are both below the 18 of the smallest member. Looking for a four-byte
    // field at the end of three bytes would give 3 - 4, which wraps to a huge unsigned position,
    // and the comparison below catches that.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{0x1F, 0x8B, 0x08},
                                              std::vector<uint8_t>{0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 3}})
    {
        MXRefPtr<tSeekRecorder> inner = new tSeekRecorder;
        inner->Write(bytes.data(), bytes.size());
        // Writing left the position at the end, and the reader has to start at the signature. This
        // seek is recorded as well, but 0 always passes the check.
        inner->Seek(0);
        MXRefPtr<MXIOStream_CompressedZLib> stream = new MXIOStream_CompressedZLib(inner.get());
        tWarningRecorder warnings;
        ASSERT_TRUE(stream->Open("short", MXIOStream::OPEN_READ));
        EXPECT_EQ(stream->GetSize(), -1);
        for (uint64_t position : inner->m_aSeeks)
            EXPECT_LE(position, bytes.size());
        EXPECT_TRUE(warnings.Contains("shorter than a gzip member"));
    }
}

// googletest runs suites whose names end in DeathTest before the others.
TEST(CompressedStreamDeathTest, MisuseIsFatal)
{
    // The local references end with the lambda, so the returned reader alone has to keep the
    // memory stream alive.
    auto makeCompressed = []
    {
        // A compressed member in memory, opened for reading.
        static const std::vector<uint8_t> content(1000, 0);
        MXRefPtr<MXIOStream_MemoryDynamic> inner = new MXIOStream_MemoryDynamic;
        MXRefPtr<MXIOStream_CompressedZLib> writer = new MXIOStream_CompressedZLib(inner.get());
        writer->Write(content.data(), content.size());
        inner->Seek(0);
        MXRefPtr<MXIOStream_CompressedZLib> reader = new MXIOStream_CompressedZLib(inner.get());
        reader->Open("memory", MXIOStream::OPEN_READ);
        return reader;
    };
    // Confirms that the zeros really were stored compressed. On a passed-through stream the seek
    // below would be an ordinary one.
    EXPECT_FALSE(makeCompressed()->IsPassThrough());
    MX_EXPECT_FATAL(MXIOStream_CompressedZLib(nullptr), "Must provide valid MXIOStream for compressed ZLib");
    MX_EXPECT_FATAL(makeCompressed()->Seek(1), "Seeking is currently not supported for compressed streams");
    // Asks for 10 of 1000 bytes after a valid GetSize, so the short length is the only thing
    // wrong.
    MX_EXPECT_FATAL(
        {
            auto stream = makeCompressed();
            stream->GetSize();
            uint8_t buffer[10];
            stream->Read(buffer, 10);
        },
        "Cannot currently decompress partial streams for now");
    // The rule holds even for three bytes, far too few to gain from compression.
    MX_EXPECT_FATAL(
        {
            MXRefPtr<MXIOStream_CompressedZLib> stream =
                new MXIOStream_CompressedZLib(new MXIOStream_MemoryDynamic);
            stream->Write("abc", 3);
            stream->Write("abc", 3);
        },
        "Can only write the whole stream in one call for now");
}
} // namespace
