// Arbitrary bytes as a saved profile read from the user's storage: the archive either reads into a
// profile or is refused; nothing crashes, leaks or stops the program, and nothing of a refused read stays.
#include "Framework/MXPluginInitContext.h"
#include "IO/MXIOStream_Memory.h"
#include "Reflection/MXReflectionInterface.h"
#include "codelib/GHCodeLib_Registration.h"
#include "playerdata/GHPlayerDataTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bReady = []
    {
        std::freopen("/dev/null", "w", stdout);
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        GHCodeLib_RegisterTypes(MXPluginInitContext{});
        return true;
    }();
    (void)s_bReady;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0); // the memory stream needs a buffer even for no bytes
    MXIOStream_Memory stream(bytes.data(), size);
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    MXReflectedDataType* type = GHPlayerData::GetReflectedDataType();
    void* root = reflection->Deserialize(&stream, &type, true, false, true);
    reflection->ResolvePendingXRefs(false);
    reflection->RunPendingPostLoads();
    if (root)
        type->GetObjectConstructor()->Destroy(root);
    return 0;
}
