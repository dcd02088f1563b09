// The fuzz targets of the importers: one input run through an importer as its source stream.
#pragma once

#include "IO/MXIOStream_Memory.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResourceImporter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The raw object the importer makes of the bytes (or null), its payload in `payload`. size > 0: a memory
// stream needs a buffer.
inline void* ConvertFuzzInput(MXResourceImporter& importer, const uint8_t* data, size_t size, void*& payload)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    std::vector<uint8_t> bytes(data, data + size);
    MXIOStream_Memory stream(bytes.data(), bytes.size());
    payload = nullptr;
    return importer.ConvertToRaw(payload, nullptr, &stream, nullptr);
}
