// Arbitrary bytes as a DDS texture source: every input must end in a texture whose payload matches its
// header, or in a refusal with a warning; never in a crash, a sanitizer report, a fatal stop or an
// allocation the file cannot back.
#include "ImporterFuzzInput.h"
#include "Importers/MXCoreImporters.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0; // a memory stream needs a buffer
    MXResourceImporter_DDS importer;
    const tFuzzedTexture imported(importer, data, size);
    if (imported.m_pTexture)
    {
        // Pixel data never exceeds what the file held (widened three-byte pixels grow by a third).
        uint64_t total = 0;
        for (const auto& level : imported.m_pLevels->m_aLevels)
            for (const auto& mip : level.m_aMips)
                total += mip.m_aPixelData.size();
        if (total > uint64_t(size) * 4 / 3 + 64 * imported.m_pTexture->m_ulDepth)
            std::abort();
    }
    return 0;
}
