// The fuzz targets of the saved containers: arbitrary bytes as one container's stored bytes, read as the
// profile storage reads them. Bytes that begin with the container's header are read as they stand (the
// header and its checksum fuzzed too); any other bytes are the archive under a valid header and checksum,
// so the mutations reach the archive's reader. The archive either reads into an object or is refused;
// nothing crashes, leaks or stops the program, and nothing of a refused read stays.
#pragma once

#include "Framework/MXPluginInitContext.h"
#include "IO/MXIOStream_Memory.h"
#include "Reflection/MXReflectionInterface.h"
#include "codelib/GHCodeLib_Registration.h"
#include "session/GHProfileStorage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>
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
    std::vector<uint8_t> stored;
    if (size >= 4 && std::memcmp(data, "KVSV", 4) == 0)
        stored.assign(data, data + size);
    else
        stored = GHProfileStorage::WrapContainer(data, size);
    size_t offset = 0;
    size_t length = 0;
    const GHProfileStorage::eUnwrap unwrap = GHProfileStorage::UnwrapContainer(stored, offset, length);
    if (unwrap != GHProfileStorage::eUnwrap::OK && unwrap != GHProfileStorage::eUnwrap::LEGACY)
        return;
    std::vector<uint8_t> bytes(stored.begin() + static_cast<std::ptrdiff_t>(offset),
                               stored.begin() + static_cast<std::ptrdiff_t>(offset + length));
    bytes.push_back(0); // the memory stream needs a buffer even for no bytes
    MXIOStream_Memory stream(bytes.data(), length);
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    MXReflectedDataType* type = T::GetReflectedDataType();
    void* root = reflection->DeserializeOwnedGraph(&stream, &type);
    reflection->ResolvePendingXRefs(false);
    reflection->RunPendingPostLoads();
    if (!root)
        return;
    // The profile is repaired before the game uses it.
    if constexpr (std::is_same_v<T, GHPlayerData>)
        static_cast<T*>(root)->RepairAfterLoad();
    type->GetObjectConstructor()->Destroy(root);
}
