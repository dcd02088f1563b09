/*
 * Tests the contract that the plain streams share and then what is special to each of them. One
 * typed test runs the same seeks and reads over file, caller-owned memory and growing memory, each
 * prepared by a small maker type. The caching reader is checked against a made-up 5 GiB stream
 * that computes each byte from its position and logs where reads start, so both wrong data and
 * needless reads show. The last tests cover type registration and the misuses that end the
 * program.
 */
#include "IO/MXIOStream_CachedReader.h"
#include "IO/MXIOStream_CompressedZLib.h"
#include "IO/MXIOStream_File.h"
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "MXIOTestSupport.h"
#include "TypeManager/MXTypeManager.h"

#include <gmock/gmock.h>

#include <numeric>
#include <type_traits>

namespace
{
// Offsets and sizes are 64-bit in the interface itself.
static_assert(std::is_same_v<decltype(&MXIOStream::Seek), void (MXIOStream::*)(uint64_t)>);
// Comparing the exact member pointer types makes a narrower parameter or result fail to build. An
// ordinary call would convert the value silently.
static_assert(std::is_same_v<decltype(&MXIOStream::Read), int64_t (MXIOStream::*)(void*, uint64_t)>);
static_assert(std::is_same_v<decltype(&MXIOStream::Write), int64_t (MXIOStream::*)(const void*, uint64_t)>);
static_assert(std::is_same_v<decltype(&MXIOStream::GetSize), int64_t (MXIOStream::*)()>);
static_assert(std::is_same_v<decltype(&MXIOStream::Tell), int64_t (MXIOStream::*)()>);

// This is 5368709137. Cut to 32 bits it would be 1073741841, so comparing Tell with the full value
// exposes a lost upper half.
constexpr uint64_t kBeyond4GiB = (5ull << 30) + 17;

// The byte at position p is p + 1, so a read from position 3 begins with 4. The values wrap to 0
// after 255.
std::vector<uint8_t> Bytes(std::size_t count)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), uint8_t(1));
    return bytes;
}

// Each maker returns a stream holding the content, positioned at 0 and ready to read.
struct tFileMaker
{
    // Lives as long as the maker, so the folder remains while the test reads from the stream.
    tScratchFolder m_Folder;
    MXRefPtr<MXIOStream> Make(const std::vector<uint8_t>& content)
    {
        // Written and reopened through an engine path: '\' must reach the OS as '/'.
        const std::string path = m_Folder.EnginePrefix() + "content.bin";
        MXRefPtr<MXIOStream> writer = new MXIOStream_File;
        EXPECT_TRUE(writer->Open(path.c_str(), MXIOStream::OPEN_WRITE));
        EXPECT_EQ(writer->Write(content.data(), content.size()), int64_t(content.size()));
        // Closing comes before reopening so that all written bytes are in the file when the second
        // stream measures and reads it.
        writer->Close();
        MXRefPtr<MXIOStream> stream = new MXIOStream_File;
        EXPECT_TRUE(stream->Open(path.c_str(), MXIOStream::OPEN_READ));
        return stream;
    }
};

struct tMemoryMaker
{
    // The stream works directly on this memory, so it belongs to the maker and not to the call. A
    // second Make would change the bytes under the first stream.
    std::vector<uint8_t> m_aBuffer;
    MXRefPtr<MXIOStream> Make(const std::vector<uint8_t>& content)
    {
        m_aBuffer = content;
        return new MXIOStream_Memory(m_aBuffer.data(), m_aBuffer.size());
    }
};

struct tDynamicMaker
{
    MXRefPtr<MXIOStream> Make(const std::vector<uint8_t>& content)
    {
        MXRefPtr<MXIOStream> stream = new MXIOStream_MemoryDynamic;
        EXPECT_EQ(stream->Write(content.data(), content.size()), int64_t(content.size()));
        // Writing leaves the position at the end, and makers promise a stream at 0.
        stream->Seek(0);
        return stream;
    }
};

template <typename Maker> class StreamPositionTest : public ::testing::Test
{
protected:
    Maker m_Maker;
};
using tStreamMakers = ::testing::Types<tFileMaker, tMemoryMaker, tDynamicMaker>;
// Instantiates every TYPED_TEST of the suite once per maker.
TYPED_TEST_SUITE(StreamPositionTest, tStreamMakers);

TYPED_TEST(StreamPositionTest, SeekTellSizeAndEndAgree)
{
    const std::vector<uint8_t> content = Bytes(20);
    // The base class depends on the type parameter, so m_Maker is only found through this->.
    MXRefPtr<MXIOStream> stream = this->m_Maker.Make(content);
    uint8_t buffer[64] = {};

    EXPECT_EQ(stream->GetSize(), 20);
    EXPECT_EQ(stream->Tell(), 0);
    EXPECT_FALSE(stream->IsEOF());

    stream->Seek(3);
    EXPECT_EQ(stream->Tell(), 3);
    // Starts at position 3, so the bytes are 4 to 7 and the position ends at 7. The 13 bytes read
    // next bring it to exactly 20.
    ASSERT_EQ(stream->Read(buffer, 4), 4);
    EXPECT_THAT(std::vector<uint8_t>(buffer, buffer + 4), ::testing::ElementsAre(4, 5, 6, 7));
    EXPECT_EQ(stream->Tell(), 7);
    EXPECT_FALSE(stream->IsEOF());

    // A read that ends exactly at the end is at the end, whatever holds the bytes.
    ASSERT_EQ(stream->Read(buffer, 13), 13);
    EXPECT_EQ(buffer[12], 20);
    EXPECT_EQ(stream->Tell(), 20);
    EXPECT_TRUE(stream->IsEOF());
    EXPECT_EQ(stream->Read(buffer, 1), 0);
    EXPECT_TRUE(stream->IsEOF());

    // Being at the end is a matter of position, not a flag that sticks: seeking back clears it.
    stream->Seek(0);
    EXPECT_FALSE(stream->IsEOF());
    EXPECT_EQ(stream->Read(buffer, sizeof(buffer)), 20) << "a long read stops at the end";
    EXPECT_TRUE(stream->IsEOF());

    stream->Seek(20);
    EXPECT_TRUE(stream->IsEOF());
    EXPECT_EQ(stream->Read(buffer, 1), 0);

    // Positions past 4 GiB are kept whole: a 32-bit position would wrap into the data.
    stream->Seek(kBeyond4GiB);
    EXPECT_EQ(stream->Tell(), int64_t(kBeyond4GiB));
    EXPECT_EQ(stream->Read(buffer, 4), 0);
    EXPECT_TRUE(stream->IsEOF());
    EXPECT_EQ(stream->GetSize(), 20);
}

// --- Stream-specific behaviour --------------------------------------------------------------------------

TEST(MemoryDynamicStream, OverwriteInsideKeepsTheHighWaterMark)
{
    MXIOStream_MemoryDynamic stream;
    const std::vector<uint8_t> ten = Bytes(10);
    const uint8_t four[4] = {0xA, 0xB, 0xC, 0xD};
    EXPECT_EQ(stream.Write(ten.data(), 10), 10);
    // Overwrites positions 2 to 5. The position ends at 6, but the size stays 10 because it
    // follows the furthest byte written.
    stream.Seek(2);
    EXPECT_EQ(stream.Write(four, 4), 4);
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(stream.Tell(), 6);

    // Writing past the end fills the gap with zeros.
    stream.Seek(12);
    // Positions 10 and 11 were never written and read back as 0. The byte lands at 12, which makes
    // the size 13.
    EXPECT_EQ(stream.Write(four, 1), 1);
    EXPECT_EQ(stream.GetSize(), 13);

    std::vector<uint8_t> back(13);
    stream.Seek(0);
    EXPECT_EQ(stream.Read(back.data(), back.size()), 13);
    EXPECT_THAT(back, ::testing::ElementsAre(1, 2, 0xA, 0xB, 0xC, 0xD, 7, 8, 9, 10, 0, 0, 0xA));
}

TEST(MemoryStream, WritesStopAtTheCallersBuffer)
{
    uint8_t buffer[6] = {};
    // The stream is told of only four of the six bytes, and the last two show whether a write ran
    // over.
    MXIOStream_Memory stream(buffer, 4);
    const std::vector<uint8_t> data = Bytes(6);
    // A write that does not fit is cut short and reports the 4 bytes it stored; with no room left
    // the answer is 0, not an error.
    EXPECT_EQ(stream.Write(data.data(), 6), 4);
    EXPECT_EQ(stream.Write(data.data(), 1), 0);
    EXPECT_THAT(buffer, ::testing::ElementsAre(1, 2, 3, 4, 0, 0));

    // The owner re-points the stream at other memory; the position stays.
    uint8_t other[8] = {9, 9, 9, 9, 9, 8, 7, 6};
    // The position is still 4, so with the new size of 8 the read gets the last four bytes, 9 8 7
    // 6.
    stream.SetBuffer(other);
    stream.SetSize(8);
    uint8_t read[8] = {};
    EXPECT_EQ(stream.Read(read, 8), 4);
    EXPECT_THAT(std::vector<uint8_t>(read, read + 4), ::testing::ElementsAre(9, 8, 7, 6));
}

TEST(FileStream, OpenModesAndPaths)
{
    tScratchFolder folder;
    const std::string path = folder.EnginePrefix() + "log.txt";
    MXIOStream_File file;
    // A failed Open leaves the stream unopened, so the same object can still be opened further
    // down. GetSize then answers 0, whereas Seek and IsEOF on an unopened file are fatal.
    EXPECT_FALSE(file.Open(nullptr, MXIOStream::OPEN_READ));
    EXPECT_FALSE(file.Open("", MXIOStream::OPEN_READ));
    EXPECT_FALSE(file.Open((folder.EnginePrefix() + "missing\\x.bin").c_str(), MXIOStream::OPEN_READ));
    EXPECT_EQ(file.GetSize(), 0);

    // A stream being written is not at its end: writing only ever moves the end further.
    ASSERT_TRUE(file.Open(path.c_str(), MXIOStream::OPEN_WRITE));
    // The name is the path exactly as passed, backslashes included. Close clears it.
    EXPECT_EQ(file.GetName(), path);
    EXPECT_FALSE(file.IsEOF());
    EXPECT_EQ(file.Write("abcd", 4), 4);
    EXPECT_FALSE(file.IsEOF());
    file.Close();
    EXPECT_EQ(file.GetName(), "");

    // Any mode but read and write appends; the measured size is the existing length.
    ASSERT_TRUE(file.Open(path.c_str(), 7));
    EXPECT_EQ(file.GetSize(), 4);
    EXPECT_FALSE(file.IsEOF());
    EXPECT_EQ(file.Write("ef", 2), 2);
    EXPECT_FALSE(file.IsEOF());
    file.Close();
    EXPECT_EQ(ReadWholeFile(folder / "log.txt"), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}));

    // Write truncates.
    ASSERT_TRUE(file.Open(path.c_str(), MXIOStream::OPEN_WRITE));
    // Nothing was written, so it is the opening itself that empties the file.
    file.Close();
    EXPECT_TRUE(ReadWholeFile(folder / "log.txt").empty());
}

// A 5 GiB stream that makes its bytes from their position and counts the reads it serves.
class tPatternStream : public MXIOStream
{
public:
    static constexpr uint64_t kSize = 5ull << 30;
    // Evaluates as (position % 251) ^ (position >> 32), cut to a byte. Position 0 gives 0 and
    // position 4 GiB gives 123 ^ 1 = 122, so a reader that loses the upper half gets a different
    // byte there. The period of 251 does not line up with windows of 16 or 64 bytes.
    static uint8_t ByteAt(uint64_t position) { return uint8_t(position % 251 ^ position >> 32); }

    bool Open(const char*, int32_t) override { return true; }
    void Close() override { ++m_iCloses; }
    bool IsEOF() override { return m_uqPosition >= kSize; }
    void Seek(uint64_t position) override { m_uqPosition = position; }
    int64_t Read(void* buffer, uint64_t length) override
    {
        // A failing read leaves before the counters, so m_iReads and m_aReadStarts hold successful
        // reads only, including those that return 0 at the end.
        if (m_bFailReads)
            return -1;
        ++m_iReads;
        m_aReadStarts.push_back(m_uqPosition);
        // The subtraction is done only below kSize, since past the end the unsigned result would
        // wrap to a huge count.
        uint64_t count = m_uqPosition < kSize ? std::min(length, kSize - m_uqPosition) : 0;
        auto* bytes = static_cast<uint8_t*>(buffer);
        for (uint64_t i = 0; i < count; ++i)
            bytes[i] = ByteAt(m_uqPosition + i);
        m_uqPosition += count;
        return int64_t(count);
    }
    int64_t Write(const void*, uint64_t) override { return 0; }
    int64_t GetSize() override { return int64_t(kSize); }
    int64_t Tell() override { return int64_t(m_uqPosition); }
    std::string GetName() override { return "pattern"; }

    bool m_bFailReads = false;
    int m_iReads = 0;
    int m_iCloses = 0;
    std::vector<uint64_t> m_aReadStarts;

private:
    uint64_t m_uqPosition = 0;
};

// ASSERT_EQ needs a void function and leaves only this helper, so one report is made for the first
// wrong byte and the calling test goes on.
void ExpectPattern(const std::vector<uint8_t>& bytes, uint64_t from)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], tPatternStream::ByteAt(from + i)) << "byte " << i << " read from " << from;
}

TEST(CachedReader, ServesSmallReadsFromOneWindow)
{
    tPatternStream wrapped;
    // The reader works on the stream declared before it, which is therefore destroyed after it.
    MXIOStream_CachedReader reader(&wrapped, 64);
    std::vector<uint8_t> bytes(10);

    // Far past 4 GiB the window must still cover the right bytes.
    const uint64_t start = (4ull << 30) + 5;
    reader.Seek(start);
    // Six reads of 10 use 60 of the 64 bytes, which leaves 4 for the next one.
    for (int i = 0; i < 6; ++i)
    {
        ASSERT_EQ(reader.Read(bytes.data(), 10), 10);
        ExpectPattern(bytes, start + 10 * i);
    }
    EXPECT_EQ(wrapped.m_iReads, 1) << "six reads inside one 64-byte window";
    EXPECT_EQ(reader.Tell(), int64_t(start + 60));

    // Straddling the window end refills at the read position.
    ASSERT_EQ(reader.Read(bytes.data(), 10), 10);
    ExpectPattern(bytes, start + 60);
    EXPECT_THAT(wrapped.m_aReadStarts, ::testing::ElementsAre(start, start + 60));

    // Before the window refills too.
    reader.Seek(start - 1);
    ASSERT_EQ(reader.Read(bytes.data(), 1), 1);
    EXPECT_EQ(wrapped.m_aReadStarts.back(), start - 1);

    // A refill that fails holds nothing: the old window's bytes must not come back as these.
    wrapped.m_bFailReads = true;
    reader.Seek(start + 1000);
    // The wrapped stream's -1 reaches the caller as 0 bytes, and the position stays where the seek
    // put it.
    EXPECT_EQ(reader.Read(bytes.data(), 10), 0);
    EXPECT_EQ(reader.Tell(), int64_t(start + 1000));
}

TEST(CachedReader, ReadsOfTheWindowSizeOrMoreBypassIt)
{
    tPatternStream wrapped;
    MXIOStream_CachedReader reader(&wrapped, 16);
    std::vector<uint8_t> bytes(40);

    reader.Seek(100);
    ASSERT_EQ(reader.Read(bytes.data(), 16), 16) << "exactly the capacity is a large read";
    // The 40 bytes arrive in three reads that start 16 apart, at 116, 132 and 148, with only 8
    // bytes needed from the last.
    ASSERT_EQ(reader.Read(bytes.data(), 40), 40);
    ExpectPattern(bytes, 116);
    EXPECT_THAT(wrapped.m_aReadStarts, ::testing::ElementsAre(100, 116, 132, 148));

    // A large read empties the window: the next small read goes back to the wrapped stream.
    reader.Seek(100);
    // Position 100 was read before, but as a large read that leaves nothing in the window.
    ASSERT_EQ(reader.Read(bytes.data(), 4), 4);
    EXPECT_EQ(wrapped.m_aReadStarts.back(), 100u);

    // Clamped at the wrapped stream's end.
    reader.Seek(tPatternStream::kSize - 20);
    EXPECT_EQ(reader.Read(bytes.data(), 40), 20);
    EXPECT_TRUE(reader.IsEOF());
    EXPECT_EQ(reader.Read(bytes.data(), 4), 0);
    // The reader takes no data and refuses to be opened, while Close is handed on to the wrapped
    // stream, as the count below shows.
    EXPECT_EQ(reader.Write(bytes.data(), 4), 0);
    EXPECT_FALSE(reader.Open("x", MXIOStream::OPEN_READ));
    reader.Close();
    EXPECT_EQ(wrapped.m_iCloses, 1);
}

TEST(StreamTypes, RegisteredAsSpecified)
{
    MXTypeManagerImpl* types = MXTypeManagerImpl::GetInstance();
    struct tCase
    {
        const char* m_szName;
        bool m_bCreatable;
    };
    // Types registered as not creatable can still be looked up, but CreateObject answers null for
    // them.
    for (const tCase& c : {tCase{"MXIOStream_File", true}, tCase{"MXIOStream_MemoryDynamic", true},
                           tCase{"MXIOStream", false}, tCase{"MXIOStream_CachedReader", false}})
    {
        SCOPED_TRACE(c.m_szName);
        const MXTypeInfo* type = types->FindTypeByName(c.m_szName);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->m_pParent->m_strName,
                  std::string(c.m_szName) == "MXIOStream" ? "MXTypedObject" : "MXIOStream");
        MXRefPtr<MXTypedObject> object = types->CreateObject(c.m_szName);
        EXPECT_EQ(object != nullptr, c.m_bCreatable);
        if (object)
        {
            // Comparing addresses works because the lookup and the object share one type record.
            EXPECT_EQ(object->GetType(), type);
        }
    }
    MXRefPtr<MXIOStream> compressed = new MXIOStream_CompressedZLib(new MXIOStream_MemoryDynamic);
    // The compressed stream reports the record of its base class, not one of its own.
    EXPECT_EQ(compressed->GetType(), types->FindTypeByName("MXIOStream"));
}

TEST(StreamMisuseDeathTest, IsFatal)
{
    tScratchFolder folder;
    const std::string path = folder / "f.bin";
    // Creation by name passes no memory, and a stream over the caller's memory cannot exist
    // without it.
    MX_EXPECT_FATAL(MXTypeManagerImpl::GetInstance()->CreateObject("MXIOStream_Memory"),
                    "No buffer specified");
    // Nothing has been written yet, so there is no buffer and even a seek to 0 is fatal.
    MX_EXPECT_FATAL(MXIOStream_MemoryDynamic().Seek(0), "No buffer specified!");
    MX_EXPECT_FATAL(MXIOStream_File().Seek(0), "No file handle opened!");
    MX_EXPECT_FATAL(MXIOStream_File().IsEOF(), "No file handle opened!");
    MX_EXPECT_FATAL(
        {
            MXIOStream_File file;
            file.Open(path.c_str(), MXIOStream::OPEN_WRITE);
            file.Open(path.c_str(), MXIOStream::OPEN_WRITE);
        },
        "File '.*f.bin' has already been opened");
    // The first Close cleared the name, which is why the message for the second shows an empty
    // one.
    MX_EXPECT_FATAL(
        {
            MXIOStream_File file;
            file.Open(path.c_str(), MXIOStream::OPEN_WRITE);
            file.Close();
            file.Close();
        },
        "File '' has already been closed, or was never opened");
}
} // namespace
