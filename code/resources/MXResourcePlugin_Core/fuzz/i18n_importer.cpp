// Arbitrary bytes as a string-table source: every input ends in a table whose entries come from the file
// (never more text than it held); never in a crash or a sanitizer report.
#include "ImporterFuzzInput.h"
#include "i18n/MXProjectData_Core_Raw_i18nStringTable.h"
#include "i18n/MXResourceImporter_i18n.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0; // a memory stream needs a buffer
    MXResourceImporter_i18n importer;
    void* payload = nullptr;
    std::unique_ptr<MXProjectData_Core_Raw_i18nStringTable> table(
        static_cast<MXProjectData_Core_Raw_i18nStringTable*>(
            ConvertFuzzInput(importer, data, size, payload)));
    if (!table || payload)
        std::abort();
    // Each entry takes its id, its '=' and at least one line-end byte from the file.
    size_t used = 0;
    for (const MXProjectData_Core_Raw_i18nStringTable_Entry* entry : table->m_apEntries)
        used += entry->m_strStringId.size() + entry->m_strLocalizedString.size() + 2;
    if (used > size)
        std::abort();
    return 0;
}
