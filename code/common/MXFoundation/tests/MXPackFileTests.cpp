// Pack files: a pack written byte by byte from the format, packs made by the pack tool, overriding, the
// byte-swapped twin, the copy choice among duplicated members, handles across list changes, and damaged or
// hostile packs (every truncation, corruptions, and tables that pass the checksum but point outside).
#include "DamageSweep.h"
#include "IO/MXPackFile.h"
#include "IO/MXPackScramble.h"
#include "MXIOTestSupport.h"
#include "MXPackWriter.h"

#include <gmock/gmock.h>
#include <zlib.h>

#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Checks the pack reader from several sides. Plain structs are assembled into pack bytes without
// the project's writer, so reader and format are compared independently, and single fields can be
// made wrong under a matching checksum. Other tests build packs with the writer class or by
// running the tool as a child process, then read members back whole, in pieces, from threads and
// after unmounting. The list of mounted packs and the scramble keys are shared by the whole
// process, so each test unmounts its packs and restores changed keys. The descramble routines are
// also tested alone.
extern char** environ;

namespace
{
using ::testing::ElementsAre;

// --- A pack built from plain fields, the way the format describes it -----------------------------------

struct tPlainEntry
{
    uint32_t m_ulSize;
    uint32_t m_ulOffset;
    uint32_t m_ulNameOffset;
    uint32_t m_ulDirectoryOffset;
    // Index of another entry in the sorted directory. Assemble() stores 16 bits of it, split over
    // two words.
    uint32_t m_ulHint;
};

// The fields need not agree with each other: tests change one and Assemble() writes it as given.
// The defaults make a little-endian pack of the accepted version.
struct tPlainPack
{
    uint32_t m_ulVersion = 0x00010000;
    std::optional<uint32_t> m_ulCount; // the number of entries when not given
    int32_t m_iHint = 0;
    int64_t m_iDataStart = -1; // -1: right after the name table
    std::vector<tPlainEntry> m_aEntries;
    std::vector<uint8_t> m_aNames; // unscrambled
    std::vector<uint8_t> m_aData;
    bool m_bBigEndian = false;
    bool m_bAlternativeNames = false;
    bool m_bBreakChecksum = false;
};

// Overwrites four bytes that must already exist at the position. 0x01020304 becomes 04 03 02 01,
// or 01 02 03 04 when big is set.
void Put(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value, bool big)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(big ? value >> (24 - 8 * i) : value >> (8 * i));
}

// Hand-assembled: 52-byte header, 16-byte entries, name table, data; checksum, name scramble, byte XOR.
std::vector<uint8_t> Assemble(const tPlainPack& plain)
{
    const bool big = plain.m_bBigEndian;
    // Where the name table starts. The small pack has two entries, so 52 + 32 = 84; its 20 bytes
    // of names put the data at 104, and its 6 bytes of data end the file at 110.
    const std::size_t tables = 52 + 16 * plain.m_aEntries.size();
    const std::size_t dataStart =
        plain.m_iDataStart >= 0 ? std::size_t(plain.m_iDataStart) : tables + plain.m_aNames.size();
    std::vector<uint8_t> bytes(tables);
    std::memcpy(bytes.data(), "HAND MADE PACK      ", 20);
    // Comes out in the pack's own byte order, which lets a reader recognise a byte-swapped pack.
    Put(bytes, 20, 0x01020304, big);
    Put(bytes, 24, 0x12345678, big); // reserved: counted as all ones
    Put(bytes, 28, plain.m_ulVersion, big);
    // A given count changes only this field; the directory keeps its real length.
    Put(bytes, 36, plain.m_ulCount.value_or(uint32_t(plain.m_aEntries.size())), big);
    Put(bytes, 40, uint32_t(plain.m_iHint), big);
    Put(bytes, 44, uint32_t(dataStart), big);
    Put(bytes, 48, 0xCAFE, big);
    for (std::size_t i = 0; i < plain.m_aEntries.size(); ++i)
    {
        const tPlainEntry& e = plain.m_aEntries[i];
        Put(bytes, 52 + 16 * i, e.m_ulSize, big);
        Put(bytes, 56 + 16 * i, e.m_ulOffset, big);
        // The top byte of each offset word carries half of the hint, which leaves 24 bits for the
        // offset. With hint 0x1234, name offset 8 and directory offset 16, the words are
        // 0x12000008 and 0x34000010.
        Put(bytes, 60 + 16 * i, e.m_ulNameOffset | (e.m_ulHint >> 8) << 24, big);
        Put(bytes, 64 + 16 * i, e.m_ulDirectoryOffset | (e.m_ulHint & 0xFF) << 24, big);
    }
    bytes.insert(bytes.end(), plain.m_aNames.begin(), plain.m_aNames.end());
    // Fills a gap before the data with zeros. The max keeps a data start that lies inside the
    // tables from cutting them off.
    bytes.resize(std::max(bytes.size(), dataStart));
    bytes.insert(bytes.end(), plain.m_aData.begin(), plain.m_aData.end());

    // One's complement of the standard CRC-32 over the header (words 24 and 32 as all ones), the
    // directory and the plain name table.
    std::vector<uint8_t> counted(bytes.begin(),
                                 bytes.begin() + std::ptrdiff_t(tables + plain.m_aNames.size()));
    // Changed in the copy only; the pack keeps its reserved word, and its checksum is written
    // below.
    std::fill_n(counted.begin() + 24, 4, 0xFF);
    std::fill_n(counted.begin() + 32, 4, 0xFF);
    // Has to be computed before the two steps below, since it covers the names unscrambled and the
    // bytes without the XOR. zlib's result already includes a final inversion, which the ~ takes
    // back.
    uint32_t checksum = ~static_cast<uint32_t>(crc32(0, counted.data(), static_cast<uInt>(counted.size())));
    // Flipping the lowest bit is enough to make the checksum wrong.
    Put(bytes, 32, checksum ^ (plain.m_bBreakChecksum ? 1u : 0u), big);

    // Default settings, so these packs mount only while the engine uses the same keys.
    const MXPackFormat::tScrambleSettings keys;
    MXPackFormat::ScrambleNames(bytes.data() + tables, plain.m_aNames.size(), keys.m_usNameKey,
                                plain.m_bAlternativeNames);
    // Covers the whole file, header included, and comes after the name scramble, so a reader
    // undoes the XOR first.
    for (uint8_t& b : bytes)
        b ^= keys.m_ucDataKey;
    return bytes;
}

// Name record: big-endian hash of the whole path, the file name reversed, NUL.
std::vector<uint8_t> NameRecord(uint16_t hash, const std::string& reversedName)
{
    std::vector<uint8_t> record;
    record.reserve(reversedName.size() + 3);
    record.push_back(uint8_t(hash >> 8));
    record.push_back(uint8_t(hash & 0xFF));
    record.insert(record.end(), reversedName.begin(), reversedName.end());
    record.push_back(0);
    return record;
}

// Computes h * 31 + c, cut to 16 bits at each character. The path must be given as packs store it,
// in lower case with backslashes: "a.txt" gives 37731 and "dir\b.txt" gives 43733.
uint16_t Hash(const std::string& path)
{
    uint32_t h = 0;
    for (unsigned char c : path)
        h = (h * 31 + c) & 0xFFFF;
    return static_cast<uint16_t>(h);
}

// Mounts bytes from a file; unmounts on destruction.
class tMounted
{
public:
    // Id() is -1 when the pack is refused. A second pack mounted from the same folder at the same
    // time needs its own name, or it overwrites the first one's file.
    tMounted(const tScratchFolder& folder, const std::vector<uint8_t>& bytes,
             const std::string& name = "p.pak")
    {
        WriteWholeFile(folder / name, bytes);
        m_iId = MXPackFile::Mount(folder / name);
    }
    // Unmounts also when an ASSERT leaves the test early, so later tests do not find this pack's
    // members. A refused pack has nothing to unmount.
    ~tMounted()
    {
        if (m_iId >= 0)
            MXPackFile::Unmount(m_iId);
    }
    int32_t Id() const { return m_iId; }

private:
    int32_t m_iId = -1;
};

// The member's bytes, or "<none>".
std::string ReadMember(const std::string& path)
{
    std::unique_ptr<MXPackFile::tMemberHandle> handle = MXPackFile::OpenMember(path);
    if (!handle)
        return "<none>";
    // Takes over the handle, which is released with the stream on return.
    MXIOStream_PackFile stream(std::move(handle), path);
    std::string text(static_cast<std::size_t>(stream.GetSize()), '\0');
    text.resize(static_cast<std::size_t>(stream.Read(text.data(), text.size())));
    return text;
}

std::vector<uint8_t> PackFileBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The small pack the golden and damage tests share: "a.txt" at the root and "dir\b.txt".
tPlainPack SmallPlainPack()
{
    tPlainPack plain;
    const std::vector<uint8_t> a = NameRecord(Hash("a.txt"), "txt.a");
    const std::vector<uint8_t> b = NameRecord(Hash("dir\\b.txt"), "txt.b");
    plain.m_aNames = a;
    plain.m_aNames.insert(plain.m_aNames.end(), b.begin(), b.end());
    // The folder name follows the two 8-byte records, so it starts at 16. It is stored reversed
    // like the file names, but without a hash.
    const uint32_t dirOffset = uint32_t(plain.m_aNames.size());
    for (char c : std::string("rid"))
        plain.m_aNames.push_back(uint8_t(c));
    plain.m_aNames.push_back(0);
    plain.m_aData = PackFileBytes("hi!xyz");
    // Size 3 at data offset 0, name record at 0. Directory offset 0 stands for the root, and hint
    // 1 points to the other entry.
    tPlainEntry entryA = {3, 0, 0, 0, 1};
    tPlainEntry entryB = {3, 3, uint32_t(a.size()), dirOffset, 0};
    // Sorted by hash first.
    if (Hash("a.txt") < Hash("dir\\b.txt"))
        plain.m_aEntries = {entryA, entryB};
    else
    {
        // Hints are positions in the sorted directory, so they change with the order. With the
        // hashes 37731 and 43733, "a.txt" comes first and the branch above is taken.
        entryA.m_ulHint = 0;
        entryB.m_ulHint = 1;
        plain.m_aEntries = {entryB, entryA};
    }
    return plain;
}

TEST(PackFile, HandWrittenPackMountsAndFindsItsMembers)
{
    tScratchFolder folder;
    for (bool big : {false, true})
        for (bool alternative : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "big-endian " << big << ", alternative names " << alternative);
            tPlainPack plain = SmallPlainPack();
            plain.m_bBigEndian = big;
            plain.m_bAlternativeNames = alternative;
            tMounted pack(folder, Assemble(plain));
            ASSERT_GE(pack.Id(), 0);
            struct tCase
            {
                const char* m_szPath;
                const char* m_szExpected;
            };
            // Upper case and forward slashes must find the same members. The misses lie close by:
            // a right name in the wrong folder, and folder names one letter shorter or longer than
            // the stored "dir".
            const tCase cases[] = {
                {"a.txt", "hi!"},          {"A.TXT", "hi!"},        {"dir\\b.txt", "xyz"},
                {"DIR/B.TXT", "xyz"},      {"b.txt", "<none>"},     {"x\\a.txt", "<none>"},
                {"dir\\a.txt", "<none>"},  {"ir\\b.txt", "<none>"}, {"", "<none>"},
                {"adir\\b.txt", "<none>"},
            };
            for (const tCase& c : cases)
                EXPECT_EQ(ReadMember(c.m_szPath), c.m_szExpected) << c.m_szPath;
        }
}

TEST(PackFile, RefusesBadVersionsChecksumsAndEveryTruncation)
{
    tScratchFolder folder;
    // Compared again at the end; the count is taken relative because the list belongs to the whole
    // process.
    const int32_t before = MXPackFile::GetMountedCount();
    struct tCase
    {
        const char* m_szLabel;
        std::function<void(tPlainPack&)> m_Change;
    };
    // Assemble() computes the checksum after the change. Apart from the case that breaks the
    // checksum itself, each pack carries a matching one, and the bad field has to be caught by its
    // own check. For example, a 3-byte member at offset 4 would end at 7, but there are only 6
    // bytes of data.
    const tCase cases[] = {
        {"version 0x00010001", [](tPlainPack& p) { p.m_ulVersion = 0x00010001; }},
        {"checksum off by one", [](tPlainPack& p) { p.m_bBreakChecksum = true; }},
        {"negative count", [](tPlainPack& p) { p.m_ulCount = 0xFFFFFFFF; }},
        {"data start inside the directory", [](tPlainPack& p) { p.m_iDataStart = 60; }},
        {"name offset past the table", [](tPlainPack& p) { p.m_aEntries[0].m_ulNameOffset = 0xFFFFF0; }},
        {"name record without its hash",
         [](tPlainPack& p) { p.m_aEntries[0].m_ulNameOffset = uint32_t(p.m_aNames.size() - 2); }},
        {"directory offset past the table",
         [](tPlainPack& p) { p.m_aEntries[1].m_ulDirectoryOffset = uint32_t(p.m_aNames.size()); }},
        {"name table without a final NUL", [](tPlainPack& p) { p.m_aNames.back() = 'x'; }},
        {"member past the file", [](tPlainPack& p) { p.m_aEntries[1].m_ulOffset = 4; }},
        {"member offset wraps", [](tPlainPack& p) { p.m_aEntries[1].m_ulOffset = 0xFFFFFFFE; }},
        {"negative member size", [](tPlainPack& p) { p.m_aEntries[0].m_ulSize = 0x80000000; }},
        {"data start past the file", [](tPlainPack& p) { p.m_iDataStart = 100000; }},
    };
    for (const tCase& c : cases)
    {
        // A new pack for each case, so only one thing is wrong at a time.
        tPlainPack plain = SmallPlainPack();
        c.m_Change(plain);
        tMounted pack(folder, Assemble(plain));
        EXPECT_EQ(pack.Id(), -1) << c.m_szLabel;
    }

    const std::vector<uint8_t> valid = Assemble(SmallPlainPack());
    // Covers lengths 0 to 109 of the 110 bytes. The uncut pack is left out, since it is valid.
    for (std::size_t length = 0; length < valid.size(); ++length)
    {
        tMounted pack(folder, std::vector<uint8_t>(valid.begin(), valid.begin() + std::ptrdiff_t(length)));
        EXPECT_EQ(pack.Id(), -1) << "cut at " << length;
    }
    EXPECT_EQ(MXPackFile::Mount(folder / "does-not-exist.pak"), -1);
    EXPECT_EQ(MXPackFile::GetMountedCount(), before) << "refused packs leave the list unchanged";
}

TEST(PackFile, CorruptedPacksNeverReadOutsideTheirMembers)
{
    tScratchFolder folder;
    int mounted = 0;
    MXForEachDamagedCopy(Assemble(SmallPlainPack()),
                         [&](const std::vector<uint8_t>& bytes)
                         {
                             tMounted pack(folder, bytes);
                             if (pack.Id() < 0)
                                 return;
                             // The checksum covers the header, directory and names but not the
                             // member data, so copies damaged only in the data still mount.
                             // Without this count the test could pass with no member read at all.
                             ++mounted;
                             for (const char* path : {"a.txt", "dir\\b.txt"})
                                 ReadMember(path); // sanitizers watch the reads
                         });
    EXPECT_GT(mounted, 0) << "damage inside member data keeps the pack usable";
}

TEST(PackFile, OutOfRangeHintsStartTheSearchInTheMiddle)
{
    tScratchFolder folder;
    tPlainPack plain = SmallPlainPack();
    // All three hints miss the two entries. 2 is the closest possible miss, one past the last
    // index, while 70000 does not even fit in 16 bits.
    plain.m_iHint = 70000;
    plain.m_aEntries[0].m_ulHint = 0xFFFF;
    plain.m_aEntries[1].m_ulHint = 2;
    tMounted pack(folder, Assemble(plain));
    ASSERT_GE(pack.Id(), 0);
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(ReadMember("a.txt"), "hi!");
        EXPECT_EQ(ReadMember("dir\\b.txt"), "xyz");
    }
}

TEST(PackFile, CopiesAreChosenByTheirDistanceFromTheHintedData)
{
    // One hinted member "h" (data at 100) and three copies of "c" at 40, 160 and 230. From the hint, the
    // copy at 160 is 30 away at half weight; 40 is 60 away. With the hint on the last copy the walk first
    // goes back to the run's start.
    tScratchFolder folder;
    tPlainPack plain;
    const std::vector<uint8_t> h = NameRecord(Hash("h"), "h");
    const std::vector<uint8_t> c = NameRecord(Hash("c"), "c");
    plain.m_aNames = h;
    plain.m_aNames.insert(plain.m_aNames.end(), c.begin(), c.end());
    const uint32_t cOffset = uint32_t(h.size());
    plain.m_aData.assign(240, '.');
    for (auto [at, letter] : {std::pair{40, 'A'}, {100, 'H'}, {160, 'B'}, {230, 'C'}})
        plain.m_aData[at] = uint8_t(letter);
    // The directory is sorted by hash. "c" hashes to 99 and "h" to 104, so the copies take places
    // 0 to 2 and "h" takes place 3.
    const bool hFirst = Hash("h") < Hash("c");
    const uint32_t hPlace = hFirst ? 0 : 3, cFirst = hFirst ? 1 : 0;
    tPlainEntry entries[4];
    entries[hPlace] = {1, 100, 0, 0, hPlace};
    // The three copies share one name record and differ only in where their data lies, in
    // ascending order. Each hints at "h", so finding a copy does not move the point that distances
    // are measured from.
    entries[cFirst + 0] = {1, 40, cOffset, 0, hPlace};
    entries[cFirst + 1] = {1, 160, cOffset, 0, hPlace};
    entries[cFirst + 2] = {1, 230, cOffset, 0, hPlace};
    plain.m_aEntries.assign(entries, entries + 4);
    plain.m_iHint = int32_t(hPlace);
    tMounted pack(folder, Assemble(plain));
    ASSERT_GE(pack.Id(), 0);
    EXPECT_EQ(ReadMember("h"), "H");
    // From 100, the copy at 40 counts 60, the one at 160 counts 60 / 2 = 30 and the one at 230
    // counts 130 / 2 = 65, so the middle one wins. Without the half weight, the first two would
    // tie.
    EXPECT_EQ(ReadMember("c"), "B") << "forward distance counts half";
    EXPECT_EQ(ReadMember("h"), "H");
    EXPECT_EQ(ReadMember("c"), "B");
}

// --- Packs from the pack tool ----------------------------------------------------------------------------

class PackTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Mixed spellings on purpose: "Textures/Hero" and "textures/hero" end up as one folder in
        // the pack. The empty file checks that a member of size 0 is kept. The large one is
        // 2621447 bytes.
        m_aFiles = {
            {"Readme.TXT", PackFileBytes("top level")},
            {"Textures/Hero/Diffuse.DDS", PackFileBytes("texture")},
            {"textures/hero/normal.dds", {}},
            // Several of the reader's pieces and a tail shorter than one step of its descramble.
            {"raw/mesh/a.rawmesh", std::vector<uint8_t>((5u << 19) + 7)},
        };
        // Fills the last entry, so the large file has to stay at the end of the list. The i / 256
        // term makes neighbouring blocks of 256 bytes differ.
        for (std::size_t i = 0; i < m_aFiles.back().second.size(); ++i)
            m_aFiles.back().second[i] = uint8_t(i * 7 + i / 256);
        for (const auto& [path, data] : m_aFiles)
        {
            std::filesystem::create_directories(
                std::filesystem::path(m_Folder / ("in/" + path)).parent_path());
            WriteWholeFile(m_Folder / ("in/" + path), data);
        }
    }
    // A missing member gives the single byte 0xEE, so it cannot be taken for an empty one, which
    // gives an empty vector.
    std::vector<uint8_t> ReadAll(const std::string& path)
    {
        std::unique_ptr<MXPackFile::tMemberHandle> handle = MXPackFile::OpenMember(path);
        if (!handle)
            return {0xEE};
        MXIOStream_PackFile stream(std::move(handle), path);
        std::vector<uint8_t> data(static_cast<std::size_t>(stream.GetSize()));
        EXPECT_EQ(stream.Read(data.data(), data.size()), int64_t(data.size()));
        EXPECT_TRUE(stream.IsEOF());
        return data;
    }

    tScratchFolder m_Folder;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_aFiles;
};

// Runs the built tool; its exit status, or -1.
int RunPackTool(std::vector<std::string> arguments)
{
    // The program's own path must be the first argument. It is inserted before the pointers are
    // collected, because growing the vector later would leave them dangling.
    arguments.insert(arguments.begin(), MX_PACK_TOOL);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the tool's output and error text to nowhere; the tests look at the exit status alone.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, MX_PACK_TOOL, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // A failed spawn returns an error number, and there is then no child to wait for. A tool ended
    // by a signal also gives -1, so a crash is not mistaken for an exit status.
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST_F(PackTool, PackedFolderMountsAndReadsBackByteIdentical)
{
    ASSERT_EQ(RunPackTool({m_Folder / "in", m_Folder / "data.pak"}), 0);
    const int32_t id = MXPackFile::Mount(m_Folder.EnginePrefix() + "data.pak");
    ASSERT_GE(id, 0);
    for (const auto& [path, data] : m_aFiles)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(ReadAll(path), data);
        std::string other = path;
        // Reads each member a second time with backslashes and in upper case, since a lookup must
        // ignore both differences.
        std::replace(other.begin(), other.end(), '/', '\\');
        for (char& ch : other)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(ReadAll(other), data) << other;
    }
    std::vector<std::string> paths;
    std::vector<int64_t> times;
    MXPackFile::ListMembers(paths, times);
    // ListMembers takes no pack id, so the check allows further paths and any order.
    EXPECT_THAT(paths, testing::IsSupersetOf({"readme.txt", "textures\\hero\\diffuse.dds",
                                              "textures\\hero\\normal.dds", "raw\\mesh\\a.rawmesh"}));
    EXPECT_GT(times.back(), 0);
    MXPackFile::Unmount(id);

    // One key in hexadecimal and one in decimal, so the tool must accept both. 0x3C goes into the
    // data key and 4660 into the name key, as in the settings used below.
    EXPECT_EQ(
        RunPackTool({m_Folder / "in", m_Folder / "keyed.pak", "--data-key", "0x3C", "--name-key", "4660"}),
        0);
    EXPECT_EQ(MXPackFile::Mount(m_Folder / "keyed.pak"), -1) << "other keys than the engine's setting";
    const MXPackFormat::tScrambleSettings defaults = MXPackFile::GetScrambleSettings();
    MXPackFile::SetScrambleSettings({0x3C, 4660});
    const int32_t keyed = MXPackFile::Mount(m_Folder / "keyed.pak");
    EXPECT_GE(keyed, 0);
    EXPECT_EQ(ReadAll("readme.txt"), PackFileBytes("top level"));
    MXPackFile::Unmount(keyed);
    // The keys apply to the whole process; left changed, they would make later tests' packs fail
    // to mount.
    MXPackFile::SetScrambleSettings(defaults);

    // Status 1 means that packing failed, status 2 that the arguments were wrong: a missing output
    // path, or a data key of 256, which does not fit in a byte. Neither may leave an output file
    // behind.
    EXPECT_EQ(RunPackTool({m_Folder / "missing", m_Folder / "x.pak"}), 1);
    EXPECT_EQ(RunPackTool({m_Folder / "in"}), 2);
    EXPECT_EQ(RunPackTool({m_Folder / "in", m_Folder / "x.pak", "--data-key", "256"}), 2);
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "x.pak"));
}

TEST_F(PackTool, SymbolicLinksAreStoredUnderTheirOwnNamesAndNoNameLeavesTheFolder)
{
    namespace fs = std::filesystem;
    // Lies next to "in", not below it, so it can enter the pack only through the link.
    WriteWholeFile(m_Folder / "elsewhere.txt", PackFileBytes("outside"));
    fs::create_symlink("Readme.TXT", fs::path(m_Folder / "in/alias.txt"));
    fs::create_symlink(fs::path(m_Folder / "elsewhere.txt"), fs::path(m_Folder / "in/Textures/outside.txt"));
    // Following this link would add the texture files a second time under "again".
    fs::create_directory_symlink(fs::path(m_Folder / "in/Textures"), fs::path(m_Folder / "in/again"));
    // The folder is named with a trailing separator: the names still start below it.
    MXPackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddFolder(m_Folder / "in/", error)) << error;
    ASSERT_TRUE(writer.WriteFile(m_Folder / "links.pak", {}, error)) << error;
    // Four real files and two links to files make 6.
    EXPECT_EQ(writer.GetMemberCount(), m_aFiles.size() + 2) << "a link to a folder is not followed";
    const int32_t id = MXPackFile::Mount(m_Folder / "links.pak");
    ASSERT_GE(id, 0);
    EXPECT_EQ(ReadAll("alias.txt"), PackFileBytes("top level"));
    EXPECT_EQ(ReadAll("readme.txt"), PackFileBytes("top level"));
    EXPECT_EQ(ReadAll("textures\\outside.txt"), PackFileBytes("outside"));
    std::vector<std::string> paths;
    std::vector<int64_t> times;
    MXPackFile::ListMembers(paths, times);
    // The link's target lies outside the packed folder, but the member is named after the link, so
    // no stored path may climb out.
    for (const std::string& path : paths)
        EXPECT_EQ(path.find(".."), std::string::npos) << path;
    MXPackFile::Unmount(id);

    // A link to nothing fails the pack with its name, and the tool says so by its exit status.
    fs::create_symlink("missing.txt", fs::path(m_Folder / "in/broken.txt"));
    MXPackWriter broken;
    EXPECT_FALSE(broken.AddFolder(m_Folder / "in", error));
    EXPECT_NE(error.find("broken.txt' is a symbolic link to nothing that can be packed"), std::string::npos)
        << error;
    EXPECT_EQ(RunPackTool({m_Folder / "in", m_Folder / "broken.pak"}), 1);
    EXPECT_FALSE(fs::exists(m_Folder / "broken.pak"));
}

TEST_F(PackTool, LaterPacksOverrideAndHandlesSurviveListChanges)
{
    MXPackWriter first, second;
    std::string error;
    ASSERT_TRUE(first.AddFolder(m_Folder / "in", error)) << error;
    ASSERT_TRUE(second.AddMember("readme.txt", PackFileBytes("overridden"), error));
    ASSERT_TRUE(second.AddMember("extra/only.txt", PackFileBytes("only here"), error));
    // Paths are compared after folding case and separators, so this one equals "extra/only.txt".
    EXPECT_FALSE(second.AddMember("EXTRA\\Only.txt", PackFileBytes("again"), error))
        << "same path in another case";
    // A path that ends in a separator has no file name to store.
    EXPECT_FALSE(second.AddMember("folder/", {}, error));
    ASSERT_TRUE(first.WriteFile(m_Folder / "1.pak", {}, error)) << error;
    // The second pack gets the other byte order, so the overriding below also works across a mixed
    // pair.
    tPackWriterOptions big;
    big.m_bBigEndian = true;
    ASSERT_TRUE(second.WriteFile(m_Folder / "2.pak", big, error)) << error;

    const int32_t one = MXPackFile::Mount(m_Folder / "1.pak");
    const int32_t two = MXPackFile::Mount(m_Folder / "2.pak");
    ASSERT_GE(one, 0);
    ASSERT_GE(two, 0) << "the byte-swapped twin mounts";
    // Both packs hold this path, and the one mounted last wins; the next path exists only in the
    // first pack.
    EXPECT_EQ(ReadAll("README.txt"), PackFileBytes("overridden"));
    EXPECT_EQ(ReadAll("textures/hero/diffuse.dds"), PackFileBytes("texture"));

    // A handle into the later pack keeps working when the earlier pack goes; one into it does not.
    auto later =
        std::make_unique<MXIOStream_PackFile>(MXPackFile::OpenMember("extra/only.txt"), "extra/only.txt");
    auto earlier =
        std::make_unique<MXIOStream_PackFile>(MXPackFile::OpenMember("raw/mesh/a.rawmesh"), "mesh");
    uint8_t partial[100];
    // Moves the position to 100 before the unmount, so the -1 from Tell() below is really a
    // change.
    ASSERT_EQ(earlier->Read(partial, sizeof(partial)), 100);
    EXPECT_EQ(earlier->Tell(), 100);
    MXPackFile::Unmount(one);
    MXPackFile::Unmount(one); // unknown now: nothing happens
    std::string text(9, '\0');
    EXPECT_EQ(later->Read(text.data(), 9), 9);
    EXPECT_EQ(text, "only here");
    EXPECT_EQ(earlier->Read(partial, sizeof(partial)), 0);
    EXPECT_EQ(earlier->GetSize(), -1);
    EXPECT_EQ(earlier->Tell(), -1);
    EXPECT_EQ(ReadAll("readme.txt"), PackFileBytes("overridden"));
    // Only the first pack had this member, so it is gone, while "readme.txt" still comes from the
    // second.
    EXPECT_EQ(ReadAll("textures/hero/diffuse.dds"), std::vector<uint8_t>{0xEE});
    later->Close();
    EXPECT_EQ(later->GetSize(), -1);
    MXPackFile::Unmount(two);
}

TEST_F(PackTool, SeeksClampAndShortFilesEndReadsEarly)
{
    MXPackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddMember("first.bin", PackFileBytes("0123456789"), error));
    // Its data ends the pack file, so cutting 50000 bytes off the file below leaves exactly half
    // of the member.
    ASSERT_TRUE(writer.AddMember("second.bin", std::vector<uint8_t>(100000, 0x42), error));
    ASSERT_TRUE(writer.WriteFile(m_Folder / "s.pak", {}, error));
    const int32_t id = MXPackFile::Mount(m_Folder / "s.pak");
    ASSERT_GE(id, 0);

    std::unique_ptr<MXPackFile::tMemberHandle> handle = MXPackFile::OpenMember("first.bin");
    ASSERT_TRUE(handle);
    EXPECT_TRUE(MXPackFile::SeekMember(handle.get(), 10)) << "to the size";
    // An out-of-range seek returns false but still moves: 11 ends at the size, 10, and -3 ends at
    // 0.
    EXPECT_FALSE(MXPackFile::SeekMember(handle.get(), 11));
    EXPECT_EQ(handle->m_iPosition, 10);
    EXPECT_FALSE(MXPackFile::SeekMember(handle.get(), -3));
    EXPECT_EQ(handle->m_iPosition, 0);
    ASSERT_TRUE(MXPackFile::SeekMember(handle.get(), 7));
    // Zeroed so that the three bytes read, from position 7 to 10, end as a string.
    char tail[8] = {};
    EXPECT_EQ(MXPackFile::ReadMember(handle.get(), tail, 8), 3) << "clamped to the member";
    EXPECT_STREQ(tail, "789");
    EXPECT_FALSE(MXPackFile::IsHandleValid(nullptr));

    // The pack's file loses its tail after the mount: the read returns what came, the next one seeks back.
    std::filesystem::resize_file(m_Folder / "s.pak", std::filesystem::file_size(m_Folder / "s.pak") - 50000);
    std::unique_ptr<MXPackFile::tMemberHandle> second = MXPackFile::OpenMember("second.bin");
    std::vector<uint8_t> big(100000);
    EXPECT_EQ(MXPackFile::ReadMember(second.get(), big.data(), 100000), 50000);
    // The short read stopped at the end of the shortened file; another handle of the same pack
    // must still read its own bytes afterwards.
    ASSERT_TRUE(MXPackFile::SeekMember(handle.get(), 0));
    EXPECT_EQ(MXPackFile::ReadMember(handle.get(), tail, 4), 4);
    EXPECT_EQ(std::string(tail, 4), "0123");
    MXPackFile::Unmount(id);
}

// Members of every size around the descramble's 16- and 64-byte steps, read whole and in odd pieces from
// odd positions: every byte comes back, none past the member.
TEST_F(PackTool, MembersOfUnalignedSizesReadBackInOddPieces)
{
    // One below, at and above each step width; the last size needs many steps and still ends
    // unaligned.
    const std::size_t sizes[] = {1, 15, 16, 17, 63, 64, 65, 127, 1000003};
    std::vector<std::vector<uint8_t>> contents;
    MXPackWriter writer;
    std::string error;
    for (std::size_t size : sizes)
    {
        std::vector<uint8_t> bytes(size);
        // Adding the size gives each member different bytes at the same position, so data from a
        // neighbouring member would not match.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 131 + size);
        ASSERT_TRUE(
            writer.AddMember(std::string("m").append(std::to_string(size)).append(".bin"), bytes, error));
        contents.push_back(std::move(bytes));
    }
    ASSERT_TRUE(writer.WriteFile(m_Folder / "u.pak", {}, error));
    const int32_t id = MXPackFile::Mount(m_Folder / "u.pak");
    ASSERT_GE(id, 0);
    for (std::size_t k = 0; k < contents.size(); ++k)
    {
        const std::string path = std::string("m").append(std::to_string(sizes[k])).append(".bin");
        SCOPED_TRACE(path);
        const std::vector<uint8_t>& expected = contents[k];
        // The read asks for 8 bytes more than the member has. It must return the member's size and
        // leave the 0xEE filling untouched.
        std::vector<uint8_t> whole(expected.size() + 8, 0xEE);
        {
            MXIOStream_PackFile stream(MXPackFile::OpenMember(path), path);
            EXPECT_EQ(stream.Read(whole.data(), whole.size()), int64_t(expected.size()));
        }
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), whole.begin()));
        EXPECT_EQ(whole[expected.size()], 0xEE) << "nothing written past the member";

        // Neither 7 nor 4109 is a multiple of 16, so successive reads start at changing offsets
        // within a step. The start at a third of the size adds another odd position.
        for (std::size_t piece : {std::size_t(7), std::size_t(4096 + 13)})
        {
            std::unique_ptr<MXPackFile::tMemberHandle> handle = MXPackFile::OpenMember(path);
            const int32_t start = static_cast<int32_t>(expected.size() / 3);
            ASSERT_TRUE(MXPackFile::SeekMember(handle.get(), start));
            std::vector<uint8_t> read;
            std::vector<uint8_t> buffer(piece);
            // Ends when a read gives nothing; the last piece is usually shorter than the buffer,
            // so only the bytes received are appended.
            for (int32_t got;
                 (got = MXPackFile::ReadMember(handle.get(), buffer.data(), int32_t(piece))) > 0;)
                read.insert(read.end(), buffer.begin(), buffer.begin() + got);
            EXPECT_TRUE(std::equal(read.begin(), read.end(), expected.begin() + start, expected.end()) &&
                        read.size() == expected.size() - std::size_t(start))
                << "piece " << piece;
        }
    }
    MXPackFile::Unmount(id);
}

TEST_F(PackTool, StreamsReadFromSeveralThreads)
{
    MXPackWriter writer;
    std::string error;
    ASSERT_TRUE(writer.AddFolder(m_Folder / "in", error));
    ASSERT_TRUE(writer.WriteFile(m_Folder / "t.pak", {}, error));
    const int32_t id = MXPackFile::Mount(m_Folder / "t.pak");
    ASSERT_GE(id, 0);
    // Each thread opens its own stream 50 times and reads in steps of 1000 bytes. The large member
    // takes 2622 reads a round, which gives the other thread many chances to come in between.
    auto reader = [&](const std::string& path, const std::vector<uint8_t>& expected, int& wrong)
    {
        for (int round = 0; round < 50; ++round)
        {
            MXIOStream_PackFile stream(MXPackFile::OpenMember(path), path);
            std::vector<uint8_t> data(expected.size());
            for (std::size_t at = 0; at < data.size(); at += 1000)
                stream.Read(data.data() + at, std::min<std::size_t>(1000, data.size() - at));
            wrong += data != expected;
        }
    };
    // One counter per thread, looked at only after both joins, so the counters need no lock.
    int wrongA = 0, wrongB = 0;
    // std::thread copies its arguments; the wrappers pass the data and the counter by reference
    // instead.
    std::thread a(reader, m_aFiles[0].first, std::cref(m_aFiles[0].second), std::ref(wrongA));
    std::thread b(reader, m_aFiles[3].first, std::cref(m_aFiles[3].second), std::ref(wrongB));
    a.join();
    b.join();
    EXPECT_EQ(wrongA + wrongB, 0);
    MXPackFile::Unmount(id);
}

TEST(PackFileDeathTest, WritingToAMemberIsFatal)
{
    // The stream gets no handle, since the write has to end the process whatever the stream holds.
    MXIOStream_PackFile stream(nullptr, "x");
    MX_EXPECT_FATAL(stream.Write("a", 1), "Not supported");
}
} // namespace

// Both forms of the descramble against a byte at a time: every length around their block and step widths,
// source and target off their alignment, in place and into another buffer.
TEST(PackScramble, BothFormsUndoEveryByteAtEveryLengthAndAlignment)
{
    using tForm = void (*)(uint8_t*, const uint8_t*, uint64_t, uint8_t);
    // The 32-byte form joins only if the check allows it, so on other machines the test covers the
    // 16-byte form alone.
    std::vector<std::pair<const char*, tForm>> forms = {{"16-byte", &MXUndoPackScramble16}};
    if (MXPackScrambleHasWideForm())
        forms.push_back({"32-byte", &MXUndoPackScramble32});
    // Lengths just below, at and above 16, 32, 64 and 128 exercise the wide loops and the tail
    // after them; 4099 adds a long run with a tail of 3.
    const uint64_t lengths[] = {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 255, 4099};
    const uint8_t key = 0xA7;
    for (const auto& [name, form] : forms)
        for (uint64_t length : lengths)
            for (std::size_t shift = 0; shift < 3; ++shift)
            {
                SCOPED_TRACE(testing::Message() << name << ", " << length << " bytes, shifted " << shift);
                std::vector<uint8_t> source(length + 8);
                for (std::size_t i = 0; i < source.size(); ++i)
                    source[i] = static_cast<uint8_t>(i * 37 + 11);
                // The reference is made a byte at a time, starting at the shifted source position.
                std::vector<uint8_t> expected(length);
                for (uint64_t i = 0; i < length; ++i)
                    expected[i] = source[shift + i] ^ key;

                // The output starts at index 1, so the filling on both sides shows a write before
                // or after it. With shifts 0 and 2 the source and target are also misaligned
                // relative to each other.
                std::vector<uint8_t> target(length + 8, 0xEE);
                form(target.data() + 1, source.data() + shift, length, key);
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), target.begin() + 1));
                EXPECT_EQ(target[0], 0xEE);
                EXPECT_EQ(target[length + 1], 0xEE) << "nothing written past the end";

                std::vector<uint8_t> inPlace = source;
                // Source and target are the same address here, so no byte may be read again after
                // it has been written.
                form(inPlace.data() + shift, inPlace.data() + shift, length, key);
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), inPlace.begin() + shift));
            }
}

TEST_F(PackTool, ReadingAFolderCountsEachKeptFileOfTheKeptTotal)
{
    MXPackWriter writer;
    std::string error;
    std::vector<std::pair<std::size_t, std::size_t>> heard;
    // The filter sees the name with its spelling on disk. It drops one of the four files, which
    // leaves the total of 3.
    const auto keep = [](const std::string& name) { return name != "Readme.TXT"; };
    ASSERT_TRUE(writer.AddMember("first.bin", {1}, error)) << error;
    // The callback gets the number of files read so far and the total. The total is already 3 at
    // the first call, so the filter has to be applied to the whole folder before reading is
    // reported.
    ASSERT_TRUE(writer.AddFolder(m_Folder / "in", error, keep,
                                 [&heard](std::size_t read, std::size_t total)
                                 { heard.emplace_back(read, total); }))
        << error;
    // Members added before the folder are not its files.
    const std::vector<std::pair<std::size_t, std::size_t>> expected = {{1, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(heard, expected);
    // The member added by hand and the three kept files.
    EXPECT_EQ(writer.GetMemberCount(), 4u);
}
