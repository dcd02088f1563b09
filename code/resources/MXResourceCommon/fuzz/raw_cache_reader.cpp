// Arbitrary bytes as a raw-data cache file: every input must end in entries that fit the file or in a
// refusal, never in a crash, an allocation the file cannot back, a leak or a sanitizer report.
#include "IO/MXIOStream_Memory.h"
#include "ResourceSystem/MXRawCache.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    uint8_t none = 0;
    MXIOStream_Memory stream(bytes.empty() ? &none : bytes.data(), bytes.size());
    MXRawCacheReader reader(&stream);
    uint32_t version = 0;
    uint32_t count = 0;
    if (!reader.ReadVersion(version) || !reader.ReadEntryCount(count))
        return 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        MXRawCacheEntry entry;
        if (!reader.ReadEntry(entry))
            return 0;
        if (entry.m_ulDataLength > size || entry.m_strName.size() > size)
            __builtin_trap();
        (void)MXRawCacheNameHash(entry.m_strName);
    }
    uint32_t stored = 0;
    (void)reader.ReadTrailer(stored);
    return 0;
}
