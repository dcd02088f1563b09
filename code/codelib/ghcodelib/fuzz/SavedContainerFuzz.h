// The fuzz targets of the saved containers: arbitrary bytes as the archive of one container's root type,
// read as the profile storage reads it. The archive either reads into an object or is refused; nothing
// crashes, leaks or stops the program, and nothing of a refused read stays.
#pragma once

#include "Framework/MXPluginInitContext.h"
#include "IO/MXIOStream_Memory.h"
#include "Reflection/MXReflectionInterface.h"
#include "codelib/GHCodeLib_Registration.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

template <typename T> void FuzzSavedContainer(const uint8_t* data, size_t size)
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
    MXReflectedDataType* type = T::GetReflectedDataType();
    void* root = reflection->DeserializeOwnedGraph(&stream, &type);
    reflection->ResolvePendingXRefs(false);
    reflection->RunPendingPostLoads();
    if (root)
        type->GetObjectConstructor()->Destroy(root);
}
