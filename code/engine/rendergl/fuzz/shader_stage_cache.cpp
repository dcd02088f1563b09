// Arbitrary bytes as a compiled stage from the data root's shader cache: the input as it stands (which its
// checksum almost always refuses), and the input given a matching checksum so the fields behind it are
// reached. A stage is taken whole and writes back to the same bytes, or is refused; nothing crashes or
// allocates more than the file could back.
#include "RenderGL/MXResourceCooker_Shader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string raw(reinterpret_cast<const char*>(data), size);
    std::string summed = raw;
    const uint64_t checksum = MXShaderHash(raw.data(), raw.size());
    for (int i = 0; i < 8; ++i)
        summed.push_back(static_cast<char>(checksum >> (8 * i)));
    for (const std::string* file : std::initializer_list<const std::string*>{&raw, &summed})
    {
        tCompiledShaderStage stage;
        if (MXDecodeShaderStage(*file, stage) && MXEncodeShaderStage(stage) != *file)
            std::abort();
    }
    return 0;
}
