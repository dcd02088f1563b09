// Arbitrary bytes as a bitmap-font description: every input ends in a font of 256 cells or in a refusal
// with a warning; never in a crash, a sanitizer report or a fatal stop.
#include "IO/MXIOStream_Memory.h"
#include "Importers/MXCoreImporters.h"
#include "ProjectData/MXProjectData_Core_Font.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0; // a memory stream needs a buffer
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    std::vector<uint8_t> bytes(data, data + size);
    MXIOStream_Memory stream(bytes.data(), bytes.size());
    MXResourceImporter_Font importer;
    void* payload = nullptr;
    std::unique_ptr<MXProjectData_Core_Font> font(
        static_cast<MXProjectData_Core_Font*>(importer.ConvertToRaw(payload, nullptr, &stream, nullptr)));
    if (payload || (font && font->m_apCharacters.size() != MXProjectData_Core_Font::kCharacterCount))
        std::abort();
    return 0;
}
