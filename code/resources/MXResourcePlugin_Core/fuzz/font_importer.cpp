// Arbitrary bytes as a bitmap-font description: every input ends in a font of 256 cells or in a refusal
// with a warning; never in a crash, a sanitizer report or a fatal stop.
#include "ImporterFuzzInput.h"
#include "Importers/MXCoreImporters.h"
#include "ProjectData/MXProjectData_Core_Font.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0; // a memory stream needs a buffer
    MXResourceImporter_Font importer;
    void* payload = nullptr;
    std::unique_ptr<MXProjectData_Core_Font> font(
        static_cast<MXProjectData_Core_Font*>(ConvertFuzzInput(importer, data, size, payload)));
    if (payload || (font && font->m_apCharacters.size() != MXProjectData_Core_Font::kCharacterCount))
        std::abort();
    return 0;
}
