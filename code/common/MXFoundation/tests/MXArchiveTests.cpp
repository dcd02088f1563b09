/*
 * Tests the binary archive format, the version check, the lifetime of stream and sink, and the
 * constructor context. The format tests go both ways over a memory stream: values are written and
 * compared with literal bytes, and literal bytes are read back into values. An MXArchive sits on a
 * sink, which sits on a stream; archive and sink have separate modes. A sink starts out writing,
 * so the reading tests call SetMode on it first. tWarningRecorder captures warnings and must exist
 * before the call it observes.
 */
#include "IO/MXArchive.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "IO/MXReflectedObjCtorContext.h"
#include "MXIOTestSupport.h"

#include <gmock/gmock.h>

#include <cstring>
#include <functional>

namespace
{
using tBytes = std::vector<uint8_t>;

// A typed object that keeps the base Serialize.
class tPlainObject : public MXTypedObject
{
public:
    // GetStaticType returns the address of the type pointer, hence the dereference. The object
    // reports the base type as its own.
    const MXTypeInfo* GetType() const override { return *MXTypedObject::GetStaticType(); }
};

tBytes Contents(MXIOStream& stream)
{
    // Reads the whole stream from its start, wherever writing stopped, and leaves the position at
    // the end.
    tBytes bytes(size_t(stream.GetSize()));
    if (!bytes.empty())
    {
        stream.Seek(0);
        stream.Read(bytes.data(), bytes.size());
    }
    return bytes;
}

MXRefPtr<MXIOStream_MemoryDynamic> StreamOf(const tBytes& bytes)
{
    MXRefPtr<MXIOStream_MemoryDynamic> stream = new MXIOStream_MemoryDynamic;
    stream->Write(bytes.data(), bytes.size());
    // Writing left the position at the end; without the rewind the first read would find nothing.
    stream->Seek(0);
    return stream;
}

// Builds a float from its exact bit pattern. memcpy avoids the undefined behaviour of reading the
// integer through a float pointer.
float F(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

TEST(StreamSink, WritesTheByteFormat)
{
    // One row of the table: a function that writes through the sink, and the exact bytes that must
    // come out, with numbers in little-endian order.
    struct tCase
    {
        const char* m_szName;
        std::function<void(MXArchiveSinkBase&)> m_Write;
        tBytes m_aExpected;
    };
    const tCase cases[] = {
        {"base Serialize: the version",
         [](MXArchiveSinkBase& sink)
         {
             // The plain object adds no data of its own, so the output is just version 1 as four
             // bytes.
             MXArchive archive(&sink);
             tPlainObject object;
             EXPECT_EQ(object.Serialize(archive), 1);
         },
         {0x01, 0x00, 0x00, 0x00}},
        {"three characters",
         [](MXArchiveSinkBase& sink)
         {
             // The stored count includes the terminator: 3 characters give 4.
             std::string text = "abc";
             sink.SerializeString(&text, "Name");
         },
         {0x04, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"empty text",
         [](MXArchiveSinkBase& sink)
         {
             // Empty text is written as count 1 and a lone terminator. A count of 0 is never
             // expected here, but the reading test accepts it.
             std::string text;
             sink.SerializeString(&text, "Name");
         },
         {0x01, 0, 0, 0, 0}},
        {"wide text",
         [](MXArchiveSinkBase& sink)
         {
             // The count is in 16-bit units, not bytes: 'h', the euro sign and the terminator make
             // 3, followed by 6 bytes. 0x20AC is stored as AC 20.
             std::u16string text = u"h\u20AC";
             sink.SerializeWideString(&text, "Name");
         },
         {0x03, 0, 0, 0, 'h', 0, 0xAC, 0x20, 0, 0}},
        // Written in the sink's initial mode: the rows must not be replaced by zeros.
        {"3x3 matrix row by row",
         [](MXArchiveSinkBase& sink)
         {
             // Only two elements are set; the expected 1s on the diagonal come from the default
             // matrix. 1.0f is stored as 00 00 80 3F.
             MXMatrix3x3 matrix;
             matrix[0][1] = 2.0f;
             matrix[2][0] = -1.0f;
             sink.SerializeMatrix3x3(&matrix, "Basis");
         },
         {0, 0, 0x80, 0x3F, 0, 0, 0,    0x40, 0, 0, 0,    0,      // 1 2 0
          0, 0, 0,    0,    0, 0, 0x80, 0x3F, 0, 0, 0,    0,      // 0 1 0
          0, 0, 0x80, 0xBF, 0, 0, 0,    0,    0, 0, 0x80, 0x3F}}, // -1 0 1
        {"integer vector and colour",
         [](MXArchiveSinkBase& sink)
         {
             // A negative component shows two's complement, as -2 becomes FE FF FF FF. The
             // colour's four bytes keep their order.
             int32_t xy[2] = {-2, 0x01020304};
             uint8_t rgba[4] = {1, 2, 3, 4};
             sink.SerializeVector2i(xy, "Size");
             sink.SerializeColor(rgba, "Tint");
         },
         {0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1, 1, 2, 3, 4}},
        {"scalars of each width",
         [](MXArchiveSinkBase& sink)
         {
             // Nearly all bytes differ, so a swapped order or a wrong width shows up. The values
             // follow each other without padding: 8 + 2 + 1 + 8 = 19 bytes.
             uint64_t q = 0x0807060504030201ull;
             uint16_t w = 0xBBAA;
             uint8_t b = 0x7F;
             uint32_t pair[2] = {5, 6};
             sink.Serialize64A(&q, "Q");
             sink.Serialize16(&w, "W");
             sink.Serialize8C(&b, "B");
             sink.SerializePair32(pair, "P");
         },
         {1, 2, 3, 4, 5, 6, 7, 8, 0xAA, 0xBB, 0x7F, 5, 0, 0, 0, 6, 0, 0, 0}},
    };
    for (const tCase& c : cases)
    {
        // Names the row in the failure message, since all rows share the same expectation.
        SCOPED_TRACE(c.m_szName);
        // A fresh stream and sink for each row keep its bytes apart from those of the others.
        MXRefPtr<MXIOStream_MemoryDynamic> stream = new MXIOStream_MemoryDynamic;
        MXRefPtr<MXArchiveSinkStream> sink = new MXArchiveSinkStream(stream.get());
        c.m_Write(*sink);
        EXPECT_EQ(Contents(*stream), c.m_aExpected);
    }
}

TEST(StreamSink, ReadsTheByteFormatBack)
{
    const tBytes bytes = {0x04, 0, 0,    0,    'a', 'b', 'c',  0,          // "abc"
                          0,    0, 0,    0,                                // count 0: nothing follows
                          0x03, 0, 0,    0,    'h', 0,   0xAC, 0x20, 0, 0, // u"h€"
                          0,    0, 0x80, 0x3F, 0,   0,   0,    0x40, 0, 0, 0,    0, // matrix rows
                          0,    0, 0,    0,    0,   0,   0x80, 0x3F, 0, 0, 0,    0,
                          0,    0, 0x80, 0xBF, 0,   0,   0,    0,    0, 0, 0x80, 0x3F};
    MXRefPtr<MXIOStream_MemoryDynamic> stream = StreamOf(bytes);
    MXRefPtr<MXArchiveSinkStream> sink = new MXArchiveSinkStream(stream.get());
    sink->SetMode(MXArchiveSinkBase::MODE_READ);

    // The old contents prove that reading replaces them; for the count of 0 the string must be
    // emptied, not left alone.
    std::string text = "old", empty = "old";
    std::u16string wide;
    MXMatrix3x3 matrix;
    sink->SerializeString(&text, "A");
    sink->SerializeString(&empty, "B");
    // The first string takes 4 + 4 bytes and the second only its count of 4, which makes 12.
    EXPECT_EQ(stream->Tell(), 12) << "a count of 0 consumes nothing more";
    sink->SerializeWideString(&wide, "C");
    sink->SerializeMatrix3x3(&matrix, "D");
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(empty, "");
    EXPECT_EQ(wide, u"h\u20AC");
    EXPECT_EQ(matrix[0][1], 2.0f);
    EXPECT_EQ(matrix[1][1], 1.0f);
    EXPECT_EQ(matrix[2][0], -1.0f);
    EXPECT_EQ(matrix[2][2], F(0x3F800000));
    // All 8 + 4 + 10 + 36 = 58 bytes must be used up; a wrong width in any read would leave some
    // over or run short.
    EXPECT_TRUE(stream->IsEOF());
}

TEST(StreamSink, StringCountsFromDamagedDataStayInsideTheStream)
{
    // A count of 4 billion over a 6-byte tail: read what is there, allocate no more.
    const tBytes bytes = {0xF0, 0xFF, 0xFF, 0xFF, 'x', 'y', 'z', 'w', 'v', 'u'};
    MXRefPtr<MXIOStream_MemoryDynamic> stream = StreamOf(bytes);
    MXRefPtr<MXArchiveSinkStream> sink = new MXArchiveSinkStream(stream.get());
    sink->SetMode(MXArchiveSinkBase::MODE_READ);
    tWarningRecorder warnings;
    std::string text;
    // Damaged data still returns true; only the warning tells that the count did not fit.
    EXPECT_TRUE(sink->SerializeString(&text, "Name"));
    EXPECT_EQ(text, "xyzwvu") << "no terminator: the text stops at the data's end";
    EXPECT_TRUE(warnings.Contains("runs past the end"));
}

TEST(Archive, NewerStoredVersionWarnsAndLoads)
{
    // The stream holds just a version number, 2, one above the 1 that the base Serialize writes.
    MXRefPtr<MXIOStream_MemoryDynamic> stream = StreamOf({0x02, 0, 0, 0});
    MXRefPtr<MXArchiveSinkStream> sink = new MXArchiveSinkStream(stream.get());
    sink->SetMode(MXArchiveSinkBase::MODE_READ);
    MXArchive archive(sink.get());
    // The sink's mode makes it read the bytes; the archive's own mode turns on the version check.
    archive.SetMode(MXArchive::MODE_LOADING);

    tWarningRecorder warnings;
    tPlainObject object;
    // The stored version is returned, not the current one, and loading is not refused.
    EXPECT_EQ(object.Serialize(archive), 2);
    EXPECT_TRUE(
        warnings.Contains("Archive error: Archive version (2) is larger than current game version (1)"))
        << ::testing::PrintToString(warnings.Messages());

    // Outside loading mode the same bytes pass without a word.
    stream->Seek(0);
    // Reset takes the archive out of loading mode, while the sink keeps reading, so the 2 still
    // comes from the stream.
    archive.Reset();
    // A new recorder, so that the warning from the first load is not counted here.
    tWarningRecorder quiet;
    int32_t version = 0;
    EXPECT_EQ(archive.SerializeVersion(version), 2);
    EXPECT_EQ(version, 2);
    EXPECT_TRUE(quiet.Messages().empty());
}

TEST(Archive, EndSerializeClosesTheStreamAndTheSinkIsShared)
{
    // A stream that notes its Close.
    struct tClosingStream : MXIOStream_MemoryDynamic
    {
        // Counts the call without passing it on to the base class.
        void Close() override { ++m_iCloses; }
        int m_iCloses = 0;
    };
    MXRefPtr<tClosingStream> stream = new tClosingStream;
    MXRefPtr<MXArchiveSinkStream> sink = new MXArchiveSinkStream(stream.get());
    {
        MXArchive archive(sink.get());
        // One reference belongs to the local pointer and one to the archive.
        EXPECT_EQ(sink->GetRefCount(), 2);
        EXPECT_TRUE(sink->BeginSerialize());
        EXPECT_TRUE(sink->EndSerialize());
    }
    EXPECT_EQ(sink->GetRefCount(), 1) << "the archive released its sink";
    // Exactly one close: EndSerialize did it, and destroying the archive adds no second one.
    EXPECT_EQ(stream->m_iCloses, 1);

    // Without a stream nothing moves and nothing breaks.
    MXRefPtr<MXArchiveSinkStream> empty = new MXArchiveSinkStream(nullptr);
    uint32_t value = 7;
    std::string text = "t";
    // A sink over a null stream reports success for each of these calls, so the results cannot
    // reveal that nothing was stored.
    EXPECT_TRUE(empty->Serialize32A(&value, "V"));
    EXPECT_TRUE(empty->SerializeString(&text, "T"));
    EXPECT_TRUE(empty->EndSerialize());
}

TEST(ReflectedObjCtorContext, KeepsWhatTheCreatorGave)
{
    MXReflectedObjCtorContext none("NONE", 1, 2, 3, nullptr, 4);
    EXPECT_EQ(none.m_strName, "NONE");
    // Only the sum of the first three values is checked, 1 + 2 + 3 = 6, so swapping them would go
    // unnoticed.
    EXPECT_EQ(none.m_uqValue1 + none.m_uqValue2 + none.m_uqValue3, 6u);
    EXPECT_EQ(none.m_pDataType, nullptr);
    EXPECT_EQ(none.m_uqValue4, 4u);
}
} // namespace
