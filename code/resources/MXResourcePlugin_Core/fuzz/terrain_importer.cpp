// Arbitrary bytes as the terrain sources read at every start: the terrain info (XML of layers and their
// ids) and the terrain data. Every input ends in raw data or in the terrain keeping what it had; never in
// a crash, a leak or a sanitizer report.
#include "ImporterFuzzInput.h"
#include "ProjectData/MXProjectData_Core_Terrain.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)s_bQuiet;
    if (size == 0)
        return 0; // a memory stream needs a buffer
    void* payload = nullptr;
    MXResourceImporter_TerrainInfo infoImporter;
    std::unique_ptr<MXProjectData_Core_Raw_TerrainInfo> info(static_cast<MXProjectData_Core_Raw_TerrainInfo*>(
        ConvertFuzzInput(infoImporter, data, size, payload)));
    if (payload)
        std::abort();
    MXResourceImporter_TerrainData dataImporter;
    std::unique_ptr<MXProjectData_Core_Raw_TerrainData> terrain(
        static_cast<MXProjectData_Core_Raw_TerrainData*>(
            ConvertFuzzInput(dataImporter, data, size, payload)));
    if (payload || !terrain || terrain->m_acData.size() != size)
        std::abort();
    return 0;
}
