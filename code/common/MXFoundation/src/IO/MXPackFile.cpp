#include "IO/MXPackFile.h"

#include "Foundation/MXCriticalSection.h"
#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "IO/MXIOStream_File.h"
#include "IO/MXPackScramble.h"
#include "MXOSPath.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <zlib.h>

using namespace MXPackFormat;

uint32_t MXPackFormat::UpdateChecksum(uint32_t running, const uint8_t* bytes, std::size_t size)
{
    // zlib inverts the register on the way in and out; the pack keeps it uninverted.
    uLong crc = running ^ 0xFFFFFFFFu;
    while (size > 0)
    {
        const uInt chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(crc) ^ 0xFFFFFFFFu;
}

namespace
{
// Large enough for one read call to carry its cost, small enough to stay in the cache until descrambled
// (64 KiB pieces took 3x a plain read of a large member here, 256 KiB 1.9x, 1 MiB 1.5x).
constexpr uint64_t kReadPiece = 1u << 20;

struct tEntry
{
    int32_t m_iSize;
    uint32_t m_ulOffset;
    uint32_t m_ulNameField;
    uint32_t m_ulDirectoryField;

    uint32_t NameOffset() const { return m_ulNameField & kNameOffsetMask; }
    uint32_t DirectoryOffset() const { return m_ulDirectoryField & kNameOffsetMask; }
    int32_t Hint() const
    {
        return static_cast<int32_t>((m_ulNameField >> 24) << 8 | (m_ulDirectoryField >> 24));
    }
};

struct tPackRecord
{
    int32_t m_iId = -1;
    std::vector<tEntry> m_aDirectory;
    std::vector<uint8_t> m_aNames;
    // Lookups on several threads may overwrite it; it steers the search, never its result.
    std::atomic<int32_t> m_iCurrentHint{0};
    std::string m_strPath;   // normalised, as it is reported
    std::string m_strOSPath; // as opened: the folders keep their case
    int32_t m_iEntryCount = 0;
    uint32_t m_ulDataStart = 0;
    uint32_t m_ulReservedValue = 0;
    MXRefPtr<MXIOStream_File> m_pFile;
    MXCriticalSection m_Lock;
    uint64_t m_uqFilePosition = 0;
    // The whole file mapped read-only once the tables check out: a member is then descrambled from the
    // page cache into the caller's buffer in one pass instead of a copy and a second pass. Null when the
    // file could not be mapped; reads then go through the file.
    const uint8_t* m_pMapped = nullptr;
    uint64_t m_uqMappedSize = 0;

    ~tPackRecord()
    {
        if (m_pMapped)
            munmap(const_cast<uint8_t*>(m_pMapped), m_uqMappedSize);
        if (m_pFile)
            m_pFile->Close();
    }
    // Packs are replaced by writing a new file and renaming it over the old one, so a mapping keeps the
    // bytes it was made from.
    void MapFile()
    {
        const int descriptor = m_pFile ? m_pFile->GetDescriptor() : -1;
        struct stat info;
        // Only the file whose tables were checked, at the size they were checked against.
        if (descriptor < 0 || fstat(descriptor, &info) != 0 || info.st_size <= 0 ||
            info.st_size != m_pFile->GetSize())
            return;
        void* mapped =
            mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
        if (mapped == MAP_FAILED)
            return;
        m_pMapped = static_cast<const uint8_t*>(mapped);
        m_uqMappedSize = static_cast<uint64_t>(info.st_size);
    }
    // A hint from the pack may point anywhere; outside the directory the search starts in the middle.
    int32_t SaneHint(int32_t hint) const
    {
        return hint >= 0 && hint < m_iEntryCount ? hint : m_iEntryCount / 2;
    }
};

struct tInternalData
{
    std::vector<std::unique_ptr<tPackRecord>> m_apPacks;
    int32_t m_iNextPackId = 0;
    uint16_t m_usNameKey = tScrambleSettings{}.m_usNameKey;
    uint8_t m_ucDataKey = tScrambleSettings{}.m_ucDataKey;
};

tInternalData& GetData()
{
    static MXSharedMemoryPtr<tInternalData> s_Cell("MXPackFile", "instance");
    if (!s_Cell.Get())
        s_Cell.Set(new tInternalData());
    return *s_Cell.Get();
}

// Serialises every read through a pack stream, and list changes against those reads.
MXCriticalSection& GetReadLock()
{
    static MXCriticalSection s_Lock;
    return s_Lock;
}

uint32_t LoadWord(const uint8_t* bytes, bool swapped)
{
    const uint32_t value =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return swapped ? __builtin_bswap32(value) : value;
}

std::string NormalizePackPath(std::string path)
{
    for (char& c : path)
        c = NormalizeChar(c);
    return path;
}

// Four blocks a step, four independent blocks keeping the loads ahead of the stores; no wider block than
// the target's registers (a wider one is split through the stack, and a byte loop is not vectorised at
// -O2). Every x86-64 has 16-byte registers; processors with AVX2 take 32-byte blocks, chosen once at run
// time. `from` may equal `to`.
template <typename Block>
__attribute__((always_inline)) inline void UndoScrambleBlocks(uint8_t* to, const uint8_t* from,
                                                              uint64_t length, uint8_t key)
{
    constexpr uint64_t kWidth = sizeof(Block);
    Block wide;
    for (uint64_t i = 0; i < kWidth; ++i)
        wide[i] = key;
    uint64_t i = 0;
    for (; i + 4 * kWidth <= length; i += 4 * kWidth)
    {
        Block a, b, c, d;
        std::memcpy(&a, from + i, kWidth);
        std::memcpy(&b, from + i + kWidth, kWidth);
        std::memcpy(&c, from + i + 2 * kWidth, kWidth);
        std::memcpy(&d, from + i + 3 * kWidth, kWidth);
        a ^= wide;
        b ^= wide;
        c ^= wide;
        d ^= wide;
        std::memcpy(to + i, &a, kWidth);
        std::memcpy(to + i + kWidth, &b, kWidth);
        std::memcpy(to + i + 2 * kWidth, &c, kWidth);
        std::memcpy(to + i + 3 * kWidth, &d, kWidth);
    }
    for (; i + kWidth <= length; i += kWidth)
    {
        Block block;
        std::memcpy(&block, from + i, kWidth);
        block ^= wide;
        std::memcpy(to + i, &block, kWidth);
    }
    for (; i < length; ++i)
        to[i] = from[i] ^ key;
}

typedef uint8_t tPackScrambleBlock16 __attribute__((vector_size(16)));
typedef uint8_t tPackScrambleBlock32 __attribute__((vector_size(32)));
} // namespace

void MXUndoPackScramble16(uint8_t* to, const uint8_t* from, uint64_t length, uint8_t key)
{
    UndoScrambleBlocks<tPackScrambleBlock16>(to, from, length, key);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void MXUndoPackScramble32(uint8_t* to, const uint8_t* from, uint64_t length,
                                                          uint8_t key)
{
    UndoScrambleBlocks<tPackScrambleBlock32>(to, from, length, key);
}

bool MXPackScrambleHasWideForm()
{
    return __builtin_cpu_supports("avx2");
}
#else
void MXUndoPackScramble32(uint8_t* to, const uint8_t* from, uint64_t length, uint8_t key)
{
    MXUndoPackScramble16(to, from, length, key);
}

bool MXPackScrambleHasWideForm()
{
    return false;
}
#endif

namespace
{

void UndoScrambleInto(uint8_t* to, const uint8_t* from, uint64_t length, uint8_t key)
{
    static const bool s_bWide = MXPackScrambleHasWideForm();
    if (s_bWide)
        MXUndoPackScramble32(to, from, length, key);
    else
        MXUndoPackScramble16(to, from, length, key);
}

// Undoes the data scramble of a piece of the pack's file into the destination: straight from the mapping
// when there is one, else read there and undone in place piece by piece while the bytes are still in the
// cache. The pack's lock is held.
uint64_t ReadScrambled(tPackRecord& pack, uint64_t fileOffset, uint8_t* destination, uint64_t length,
                       uint8_t key)
{
    struct stat info;
    if (pack.m_pMapped && fstat(pack.m_pFile->GetDescriptor(), &info) == 0)
    {
        // A file cut short after the mount ends the read where its bytes end, as a read call would;
        // touching mapped pages past the end would be a bus error.
        const uint64_t available =
            std::min(pack.m_uqMappedSize, static_cast<uint64_t>(std::max<off_t>(info.st_size, 0)));
        const uint64_t count = fileOffset < available ? std::min(length, available - fileOffset) : 0;
        UndoScrambleInto(destination, pack.m_pMapped + fileOffset, count, key);
        return count;
    }
    if (pack.m_uqFilePosition != fileOffset)
        pack.m_pFile->Seek(fileOffset);
    uint64_t count = 0;
    while (count < length)
    {
        const uint64_t piece = std::min<uint64_t>(length - count, kReadPiece);
        const int64_t got = pack.m_pFile->Read(destination + count, piece);
        if (got <= 0)
            break;
        UndoScrambleInto(destination + count, destination + count, static_cast<uint64_t>(got), key);
        count += static_cast<uint64_t>(got);
    }
    pack.m_uqFilePosition = fileOffset + count;
    return count;
}

uint32_t TablesChecksum(const uint8_t* header, const std::vector<uint8_t>& directory,
                        const std::vector<uint8_t>& names)
{
    uint8_t counted[kHeaderSize];
    std::memcpy(counted, header, kHeaderSize);
    std::memset(counted + kOffsetReserved, 0xFF, 4);
    std::memset(counted + kOffsetChecksum, 0xFF, 4);
    uint32_t checksum = UpdateChecksum(kChecksumStart, counted, kHeaderSize);
    checksum = UpdateChecksum(checksum, directory.data(), directory.size());
    return UpdateChecksum(checksum, names.data(), names.size());
}

// Reads and checks the header and tables. Everything an entry points at must lie inside the file, so
// lookups and reads never leave the tables or the member.
bool ReadTables(tPackRecord& pack, const tInternalData& data)
{
    uint8_t header[kHeaderSize];
    if (ReadScrambled(pack, 0, header, kHeaderSize, data.m_ucDataKey) != kHeaderSize)
        return false;
    const bool swapped = LoadWord(header + kOffsetByteOrderMark, false) != kByteOrderMark;
    auto field = [&](uint32_t offset) { return LoadWord(header + offset, swapped); };
    if (field(kOffsetVersion) != kVersion)
        return false;

    const int32_t count = static_cast<int32_t>(field(kOffsetCount));
    const uint64_t dataStart = field(kOffsetDataStart);
    const uint64_t tablesStart =
        kHeaderSize + uint64_t(kEntrySize) * static_cast<uint64_t>(std::max(count, 0));
    const int64_t fileSize = pack.m_pFile->GetSize();
    if (count < 0 || dataStart < tablesStart || fileSize < 0 || dataStart > static_cast<uint64_t>(fileSize))
        return false;

    std::vector<uint8_t> directory(tablesStart - kHeaderSize);
    std::vector<uint8_t> names(dataStart - tablesStart);
    if (ReadScrambled(pack, kHeaderSize, directory.data(), directory.size(), data.m_ucDataKey) !=
            directory.size() ||
        ReadScrambled(pack, tablesStart, names.data(), names.size(), data.m_ucDataKey) != names.size())
        return false;

    const std::vector<uint8_t> raw = names;
    ScrambleNames(names.data(), names.size(), data.m_usNameKey, false);
    if (TablesChecksum(header, directory, names) != field(kOffsetChecksum))
    {
        names = raw;
        ScrambleNames(names.data(), names.size(), data.m_usNameKey, true);
        if (TablesChecksum(header, directory, names) != field(kOffsetChecksum))
            return false;
    }

    // A NUL at the very end lets every string that starts inside the table end inside it.
    if (count > 0 && (names.empty() || names.back() != 0))
        return false;
    const uint64_t dataSize = static_cast<uint64_t>(fileSize) - dataStart;
    pack.m_aDirectory.resize(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t* word = directory.data() + uint64_t(i) * kEntrySize;
        tEntry& entry = pack.m_aDirectory[i];
        entry = {static_cast<int32_t>(LoadWord(word, swapped)), LoadWord(word + 4, swapped),
                 LoadWord(word + 8, swapped), LoadWord(word + 12, swapped)};
        if (entry.m_iSize < 0 || uint64_t(entry.m_ulOffset) + uint64_t(entry.m_iSize) > dataSize)
            return false;
        if (uint64_t(entry.NameOffset()) + 2 >= names.size() || entry.DirectoryOffset() >= names.size())
            return false;
    }

    pack.m_aNames = std::move(names);
    pack.m_iEntryCount = count;
    pack.m_iCurrentHint = pack.SaneHint(static_cast<int32_t>(field(kOffsetHint)));
    pack.m_ulDataStart = static_cast<uint32_t>(dataStart);
    pack.m_ulReservedValue = field(kOffsetReservedValue);
    return true;
}

// Negative when the path sorts before the entry, 0 when it names it, positive after. The stored strings
// are reversed, so the path is walked from its end.
int ComparePath(const tPackRecord& pack, const std::string& path, uint16_t hash, const tEntry& entry)
{
    const uint8_t* record = pack.m_aNames.data() + entry.NameOffset();
    if (int d = (hash >> 8) - record[0])
        return d;
    if (int d = (hash & 0xFF) - record[1])
        return d;
    const auto* p = reinterpret_cast<const uint8_t*>(path.data());
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(path.size()) - 1;
    for (const uint8_t* s = record + 2; *s; ++s, --i)
    {
        if (i < 0)
            return -1;
        if (int d = p[i] - *s)
            return d;
    }
    if (entry.DirectoryOffset() == 0)
        return i >= 0 ? 1 : 0;
    if (i < 0)
        return -1;
    if (p[i] != '\\')
        return p[i] - '\\';
    --i;
    for (const uint8_t* s = pack.m_aNames.data() + entry.DirectoryOffset(); *s; ++s, --i)
    {
        if (i < 0)
            return -1;
        if (int d = p[i] - *s)
            return d;
    }
    return i >= 0 ? 1 : 0;
}

int32_t FindInPack(tPackRecord& pack, const std::string& path, uint16_t hash)
{
    const int32_t count = pack.m_iEntryCount;
    if (count == 0)
        return -1;
    const int32_t hint = pack.SaneHint(pack.m_iCurrentHint.load(std::memory_order_relaxed));
    int32_t lo = 0, hi = count - 1, probe = hint, found = -1;
    while (hi - lo > 1)
    {
        const int c = ComparePath(pack, path, hash, pack.m_aDirectory[probe]);
        if (c == 0)
        {
            found = probe;
            break;
        }
        (c < 0 ? hi : lo) = c < 0 ? probe - 1 : probe + 1;
        probe = (lo + hi) / 2;
    }
    for (int32_t k = lo; found < 0 && k <= hi; ++k)
        if (ComparePath(pack, path, hash, pack.m_aDirectory[k]) == 0)
            found = k;
    if (found < 0 || found == hint)
        return found;

    // Copies of one member share its name record; prefer the copy stored at or after the hinted data.
    const uint32_t nameOffset = pack.m_aDirectory[found].NameOffset();
    int32_t first = found;
    while (first > 0 && pack.m_aDirectory[first - 1].NameOffset() == nameOffset)
        --first;
    const uint32_t reference = pack.m_aDirectory[hint].m_ulOffset;
    int32_t best = first;
    uint32_t bestDistance = UINT32_MAX;
    for (int32_t k = first; k < count && pack.m_aDirectory[k].NameOffset() == nameOffset; ++k)
    {
        const uint32_t offset = pack.m_aDirectory[k].m_ulOffset;
        const uint32_t distance = offset >= reference ? (offset - reference) / 2 : reference - offset;
        if (distance < bestDistance)
        {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

tPackRecord* ResolvePack(MXPackFile::tMemberHandle* handle)
{
    if (!handle || handle->m_iPackIndex < 0)
        return nullptr;
    auto& packs = GetData().m_apPacks;
    const auto index = static_cast<std::size_t>(handle->m_iPackIndex);
    if (index >= packs.size() || packs[index]->m_iId != handle->m_iPackId)
    {
        auto found = std::find_if(packs.begin(), packs.end(),
                                  [&](const auto& pack) { return pack->m_iId == handle->m_iPackId; });
        if (found == packs.end())
            return nullptr;
        handle->m_iPackIndex = static_cast<int32_t>(found - packs.begin());
    }
    tPackRecord* pack = packs[static_cast<std::size_t>(handle->m_iPackIndex)].get();
    if (handle->m_iEntryIndex < 0 || handle->m_iEntryIndex >= pack->m_iEntryCount)
        return nullptr;
    return pack;
}
} // namespace

int32_t MXPackFile::Mount(const std::string& path)
{
    tInternalData& data = GetData();
    auto pack = std::make_unique<tPackRecord>();
    pack->m_iId = data.m_iNextPackId;
    data.m_iNextPackId = (data.m_iNextPackId + 1) & 0x7FFFFFFF;
    pack->m_strPath = NormalizePackPath(path);
    pack->m_strOSPath = MXToOSPath(path);

    MXRefPtr<MXIOStream_File> file = new MXIOStream_File();
    if (!file->Open(path.c_str(), MXIOStream::OPEN_READ))
        return -1;
    pack->m_pFile = file;
    if (!ReadTables(*pack, data))
        return -1;
    pack->MapFile();

    const int32_t id = pack->m_iId;
    MXScopedLock lock(GetReadLock());
    data.m_apPacks.push_back(std::move(pack));
    return id;
}

void MXPackFile::Unmount(int32_t packId)
{
    auto& packs = GetData().m_apPacks;
    MXScopedLock lock(GetReadLock());
    for (auto pack = packs.rbegin(); pack != packs.rend(); ++pack)
        if ((*pack)->m_iId == packId)
        {
            packs.erase(std::next(pack).base());
            return;
        }
}

std::unique_ptr<MXPackFile::tMemberHandle> MXPackFile::OpenMember(const std::string& path)
{
    const std::string normalised = NormalizePackPath(path);
    const uint16_t hash = HashPath(normalised);
    auto& packs = GetData().m_apPacks;
    for (std::size_t index = packs.size(); index-- > 0;)
    {
        tPackRecord& pack = *packs[index];
        const int32_t entry = FindInPack(pack, normalised, hash);
        if (entry < 0)
            continue;
        pack.m_iCurrentHint.store(pack.SaneHint(pack.m_aDirectory[entry].Hint()), std::memory_order_relaxed);
        auto handle = std::make_unique<tMemberHandle>();
        *handle = {static_cast<int32_t>(index), pack.m_iId, entry, 0};
        return handle;
    }
    return nullptr;
}

bool MXPackFile::IsHandleValid(tMemberHandle* handle)
{
    return ResolvePack(handle) != nullptr;
}

int32_t MXPackFile::ReadMember(tMemberHandle* handle, void* destination, int32_t length)
{
    tPackRecord* pack = ResolvePack(handle);
    if (!pack || length <= 0)
        return 0;
    MXScopedLock lock(pack->m_Lock);
    const tEntry& entry = pack->m_aDirectory[handle->m_iEntryIndex];
    const int32_t wanted = std::min(length, entry.m_iSize - handle->m_iPosition);
    if (wanted <= 0)
        return 0;
    const uint64_t fileOffset =
        uint64_t(pack->m_ulDataStart) + entry.m_ulOffset + uint64_t(handle->m_iPosition);
    const uint64_t count = ReadScrambled(*pack, fileOffset, static_cast<uint8_t*>(destination),
                                         uint64_t(wanted), GetData().m_ucDataKey);
    handle->m_iPosition += static_cast<int32_t>(count);
    return static_cast<int32_t>(count);
}

bool MXPackFile::SeekMember(tMemberHandle* handle, int32_t position)
{
    tPackRecord* pack = ResolvePack(handle);
    if (!pack)
        return false;
    const int32_t size = pack->m_aDirectory[handle->m_iEntryIndex].m_iSize;
    handle->m_iPosition = std::clamp(position, 0, size);
    return position >= 0 && position <= size;
}

int32_t MXPackFile::GetMemberSize(tMemberHandle* handle)
{
    tPackRecord* pack = ResolvePack(handle);
    return pack ? pack->m_aDirectory[handle->m_iEntryIndex].m_iSize : -1;
}

std::string MXPackFile::GetMemberPath(int32_t packIndex, int32_t entryIndex)
{
    auto& packs = GetData().m_apPacks;
    if (packIndex < 0 || static_cast<std::size_t>(packIndex) >= packs.size())
        return {};
    const tPackRecord& pack = *packs[static_cast<std::size_t>(packIndex)];
    if (entryIndex < 0 || entryIndex >= pack.m_iEntryCount)
        return {};
    const tEntry& entry = pack.m_aDirectory[entryIndex];
    std::string path = reinterpret_cast<const char*>(pack.m_aNames.data() + entry.NameOffset() + 2);
    if (entry.DirectoryOffset() != 0)
        path +=
            '\\' + std::string(reinterpret_cast<const char*>(pack.m_aNames.data() + entry.DirectoryOffset()));
    std::reverse(path.begin(), path.end());
    return path;
}

void MXPackFile::ListMembers(std::vector<std::string>& paths, std::vector<int64_t>& times)
{
    auto& packs = GetData().m_apPacks;
    for (std::size_t index = 0; index < packs.size(); ++index)
    {
        struct stat info;
        const int64_t time = stat(packs[index]->m_strOSPath.c_str(), &info) == 0 ? int64_t(info.st_mtime) : 0;
        for (int32_t entry = 0; entry < packs[index]->m_iEntryCount; ++entry)
        {
            paths.push_back(GetMemberPath(static_cast<int32_t>(index), entry));
            times.push_back(time);
        }
    }
}

int32_t MXPackFile::GetMountedCount()
{
    return static_cast<int32_t>(GetData().m_apPacks.size());
}

void MXPackFile::SetScrambleSettings(const tScrambleSettings& settings)
{
    GetData().m_ucDataKey = settings.m_ucDataKey;
    GetData().m_usNameKey = settings.m_usNameKey;
}

tScrambleSettings MXPackFile::GetScrambleSettings()
{
    return {GetData().m_ucDataKey, GetData().m_usNameKey};
}

// --- Member stream ------------------------------------------------------------------------------------

MXIOStream_PackFile::MXIOStream_PackFile(std::unique_ptr<MXPackFile::tMemberHandle> handle, std::string name)
    : m_strName(std::move(name)), m_pHandle(std::move(handle))
{
}

void MXIOStream_PackFile::Seek(uint64_t position)
{
    MXPackFile::SeekMember(m_pHandle.get(), static_cast<int32_t>(std::min<uint64_t>(position, INT32_MAX)));
}

int64_t MXIOStream_PackFile::Read(void* buffer, uint64_t length)
{
    MXScopedLock lock(GetReadLock());
    return MXPackFile::ReadMember(m_pHandle.get(), buffer,
                                  static_cast<int32_t>(std::min<uint64_t>(length, INT32_MAX)));
}

int64_t MXIOStream_PackFile::Write(const void*, uint64_t)
{
    MXFatal("Not supported");
}

int64_t MXIOStream_PackFile::GetSize()
{
    return MXPackFile::GetMemberSize(m_pHandle.get());
}

int64_t MXIOStream_PackFile::Tell()
{
    return MXPackFile::IsHandleValid(m_pHandle.get()) ? m_pHandle->m_iPosition : -1;
}
