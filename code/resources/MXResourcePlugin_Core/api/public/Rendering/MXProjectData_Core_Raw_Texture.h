// Textures as stored data: the raw part describes the image (name, size, format, shape, mip skipping), the
// payload part holds its pixels as levels (one per cube face or array layer) of mip chains, largest mip
// first. Both the ordinary texture type and the interface texture type use these records; the importers
// fill them from DDS sources. While the render API's cooked data is bound, the raw texture holds a cooked
// handle that carries the device texture; render code draws with GetRenderTexture.
#pragma once

#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXTextureFormat.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"
#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

#include <atomic>
#include <cstdint>
#include <string>

class MXTexture;
class MXProjectData_Core_Cooked_TextureHandle;

// Stored as 4 bytes; no name table.
enum eTextureDims : int32_t
{
    TEXTUREDIMS_2D = 1,
    TEXTUREDIMS_CUBE = 3,
};

class MXProjectData_Core_Raw_Texture : public MXXRefObject<MXProjectData_Core_Raw_Texture>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_Texture)

    bool m_bIsStatic = false;
    std::string m_strName;
    uint32_t m_ulWidth = 0;  // of the largest mip, in pixels
    uint32_t m_ulHeight = 0; // of the largest mip, in pixels
    tTextureFormat m_eFormat = FORMAT_RGB;
    eTextureDims m_eDims = TEXTUREDIMS_2D;
    uint32_t m_ulDepth = 1;         // payload levels: 6 for a cube map, the layers of an array
    void* m_pRunResource = nullptr; // the owning resource, set by the resource system
    bool m_bAllowMipSkip = true;    // takes part in mip skipping by texture quality

    // The texture to draw with, never null: the bound device texture, or the renderer's black default
    // while the cooked part is not bound (then the cooked part's load is requested). Needs the renderer
    // process; defined with the renderer. Any thread.
    MXTexture* GetRenderTexture();

    // Not reflected: set and cleared by the render API's binder; not owned.
    MXProjectData_Core_Cooked_TextureHandle* GetCookedHandle() const
    {
        return m_pCookedHandle.load(std::memory_order_acquire);
    }
    void SetCookedHandle(MXProjectData_Core_Cooked_TextureHandle* handle)
    {
        m_pCookedHandle.store(handle, std::memory_order_release);
    }

private:
    std::atomic<MXProjectData_Core_Cooked_TextureHandle*> m_pCookedHandle{nullptr};
};

struct MXProjectData_Core_Raw_Texture_Mip
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_Texture_Mip)

    MXArray<uint8_t> m_aPixelData; // in the texture's format; blocks for the compressed formats
};

struct MXProjectData_Core_Raw_Texture_Level
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_Texture_Level)

    MXArray<MXProjectData_Core_Raw_Texture_Mip> m_aMips; // largest first
};

struct MXProjectData_Core_Raw_Texture_Payload
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_Texture_Payload)

    MXArray<MXProjectData_Core_Raw_Texture_Level> m_aLevels;
};

// The cooked texture as render code holds it: the name and the device texture made by the binder.
class MXProjectData_Core_Cooked_TextureHandle : public MXXRefObject<MXProjectData_Core_Cooked_TextureHandle>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Cooked_TextureHandle)

    std::string m_strName;
    // Not reflected: the device texture; owned by whoever made the handle.
    MXTexture* m_pRenderTexture = nullptr;
};

class MXResourcePlugin_Core_Texture : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_Texture)
};

class MXResourcePlugin_Core_Texture_Scaleform : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_Texture_Scaleform)
};

// Both texture types keep the raw texture and its payload; only their names, folders and start-up import
// differ.
class MXResourceDescriptor_Core_Texture final : public MXResourceDescriptor_CoreType
{
public:
    static MXResourceDescriptor_Core_Texture* GetInstance();

    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_Texture::GetStaticType();
    }
    MXReflectedDataType* GetPayloadDataType() const override
    {
        return MXProjectData_Core_Raw_Texture_Payload::GetReflectedDataType();
    }

private:
    MXResourceDescriptor_Core_Texture();
};

// Interface textures: imported from the movies' folder at start-up.
class MXResourceDescriptor_Core_Texture_Scaleform final : public MXResourceDescriptor_CoreType
{
public:
    static MXResourceDescriptor_Core_Texture_Scaleform* GetInstance();

    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_Texture_Scaleform::GetStaticType();
    }
    MXReflectedDataType* GetPayloadDataType() const override
    {
        return MXProjectData_Core_Raw_Texture_Payload::GetReflectedDataType();
    }

private:
    MXResourceDescriptor_Core_Texture_Scaleform();
};
