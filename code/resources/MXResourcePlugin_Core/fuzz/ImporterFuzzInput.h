// The fuzz targets of the importers: one input run through an importer as its source stream.
#pragma once

#include "IO/MXIOStream_Memory.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "ResourceSystem/MXResourceImporter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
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

// What a texture importer made of the bytes: the texture and its payload come together, with one level
// per face or layer; anything else stops the fuzzer.
struct tFuzzedTexture
{
    tFuzzedTexture(MXResourceImporter& importer, const uint8_t* data, size_t size)
    {
        void* payload = nullptr;
        m_pTexture.reset(
            static_cast<MXProjectData_Core_Raw_Texture*>(ConvertFuzzInput(importer, data, size, payload)));
        m_pLevels.reset(static_cast<MXProjectData_Core_Raw_Texture_Payload*>(payload));
        if (!m_pTexture != !m_pLevels || (m_pTexture && m_pLevels->m_aLevels.size() != m_pTexture->m_ulDepth))
            std::abort();
    }
    std::unique_ptr<MXProjectData_Core_Raw_Texture> m_pTexture;
    std::unique_ptr<MXProjectData_Core_Raw_Texture_Payload> m_pLevels;
};
