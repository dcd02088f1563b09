// Arbitrary bytes as a particle system source (XML): every input ends in a particle system or in the
// resource keeping what it had; never in a crash, a leak or a sanitizer report.
#include "IO/MXIOStream_Memory.h"
#include "Particles/MXProjectData_Core_ParticleSystem.h"
#include "Particles/MXResourceImporter_ParticleSystem.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bReady = []
    {
        std::freopen("/dev/null", "w", stdout);
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        return true;
    }();
    (void)s_bReady;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0); // a memory stream needs a buffer even for no bytes
    MXIOStream_Memory stream(bytes.data(), size);
    MXResourceImporter_ParticleSystem importer;
    void* payload = nullptr;
    std::unique_ptr<MXProjectData_Core_Raw_ParticleSystem> system(
        static_cast<MXProjectData_Core_Raw_ParticleSystem*>(
            importer.ConvertToRaw(payload, nullptr, &stream, nullptr)));
    if (payload)
        std::abort();
    return 0;
}
