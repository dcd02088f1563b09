// Arbitrary bytes as a WAVE source or payload: the chunk walk, the format test and the encoder must read
// only within the bytes and end for every input.
#include "Audio/MXWaveFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // An exact-size copy, so that a read past the end is caught even for empty input.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size ? size : 1]);
    if (size)
        std::copy(data, data + size, bytes.get());
    tWaveInfo info;
    if (MXReadWaveInfo(bytes.get(), size, info) && info.m_bHasData &&
        info.m_uqDataOffset + info.m_uqDataSize > size)
        __builtin_trap();
    MXIsMSADPCMWave(bytes.get(), size);
    std::vector<uint8_t> encoded;
    if (MXEncodeWaveToMSADPCM(bytes.get(), size, encoded) && !MXIsMSADPCMWave(encoded.data(), encoded.size()))
        __builtin_trap();
    return 0;
}
