// Arbitrary bytes as a pack file: mounting either refuses it or gives members whose reads stay inside
// them. The first input byte picks the form: odd = the rest is an unscrambled pack that gets its checksum
// and scrambles here (so the fuzzer reaches the table checks behind the checksum), even = raw file bytes.
#include "IO/MXPackFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
uint32_t Load(const std::vector<uint8_t>& b, std::size_t at, bool swapped)
{
    const uint32_t v =
        uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    return swapped ? __builtin_bswap32(v) : v;
}

void Seal(std::vector<uint8_t>& pack)
{
    using namespace MXPackFormat;
    const tScrambleSettings keys = MXPackFile::GetScrambleSettings();
    if (pack.size() >= kHeaderSize)
    {
        const bool swapped = Load(pack, kOffsetByteOrderMark, false) != kByteOrderMark;
        const uint64_t count = Load(pack, kOffsetCount, swapped);
        const uint64_t tables = kHeaderSize + kEntrySize * count;
        const uint64_t dataStart = Load(pack, kOffsetDataStart, swapped);
        if (count < 0x80000000u && tables <= dataStart && dataStart <= pack.size())
        {
            std::vector<uint8_t> counted(pack.begin(), pack.begin() + std::ptrdiff_t(dataStart));
            std::memset(counted.data() + kOffsetReserved, 0xFF, 4);
            std::memset(counted.data() + kOffsetChecksum, 0xFF, 4);
            uint32_t checksum = UpdateChecksum(kChecksumStart, counted.data(), counted.size());
            if (swapped)
                checksum = __builtin_bswap32(checksum);
            std::memcpy(pack.data() + kOffsetChecksum, &checksum, 4);
            ScrambleNames(pack.data() + tables, dataStart - tables, keys.m_usNameKey, false);
        }
    }
    for (uint8_t& byte : pack)
        byte ^= keys.m_ucDataKey;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<uint8_t> pack(data + 1, data + size);
    if (data[0] & 1)
        Seal(pack);

    const int fd = memfd_create("pack", 0);
    if (fd < 0 || write(fd, pack.data(), pack.size()) != static_cast<ssize_t>(pack.size()))
        __builtin_trap();
    const int32_t id = MXPackFile::Mount("/proc/self/fd/" + std::to_string(fd));
    if (id >= 0)
    {
        std::vector<std::string> paths;
        std::vector<int64_t> times;
        MXPackFile::ListMembers(paths, times);
        std::vector<uint8_t> buffer(4096);
        for (const std::string& path : paths)
        {
            // An unsorted directory may hide a listed member from the lookup.
            MXIOStream_PackFile stream(MXPackFile::OpenMember(path), path);
            const int64_t memberSize = stream.GetSize();
            if (memberSize < 0)
                continue;
            int64_t total = 0;
            for (int64_t got; (got = stream.Read(buffer.data(), buffer.size())) > 0;)
                total += got;
            if (total != memberSize)
                __builtin_trap(); // a member that passed the checks is fully inside the file
        }
        MXPackFile::Unmount(id);
    }
    close(fd);
    return 0;
}
