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
#include <utility>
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

// An actor importer run over the bytes: the result and the reference objects it made are freed again; a
// payload stops the fuzzer.
template <typename tRaw, typename tImporter> void FuzzActorImporter(const uint8_t* data, size_t size)
{
    tImporter importer;
    void* payload = nullptr;
    std::unique_ptr<tRaw> raw(static_cast<tRaw*>(ConvertFuzzInput(importer, data, size, payload)));
    std::vector<std::pair<void*, MXReflectedDataType*>> references;
    importer.TakeCreatedObjects(references);
    raw.reset();
    for (auto& [object, type] : references)
        type->GetObjectConstructor()->Destroy(object);
    if (payload)
        std::abort();
}
