// Arbitrary bytes as a DDS texture source: every input must end in a texture whose payload matches its
// header, or in a refusal with a warning; never in a crash, a sanitizer report, a fatal stop or an
// allocation the file cannot back.
#include "ImporterFuzzInput.h"
#include "Importers/MXCoreImporters.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0; // a memory stream needs a buffer
    MXResourceImporter_DDS importer;
    void* payload = nullptr;
    std::unique_ptr<MXProjectData_Core_Raw_Texture> texture(
        static_cast<MXProjectData_Core_Raw_Texture*>(ConvertFuzzInput(importer, data, size, payload)));
    std::unique_ptr<MXProjectData_Core_Raw_Texture_Payload> levels(
        static_cast<MXProjectData_Core_Raw_Texture_Payload*>(payload));
    if (!texture != !levels)
        std::abort();
    if (texture)
    {
        if (levels->m_aLevels.size() != texture->m_ulDepth)
            std::abort();
        // Pixel data never exceeds what the file held (widened three-byte pixels grow by a third).
        uint64_t total = 0;
        for (const auto& level : levels->m_aLevels)
            for (const auto& mip : level.m_aMips)
                total += mip.m_aPixelData.size();
        if (total > uint64_t(size) * 4 / 3 + 64 * texture->m_ulDepth)
            std::abort();
    }
    return 0;
}
