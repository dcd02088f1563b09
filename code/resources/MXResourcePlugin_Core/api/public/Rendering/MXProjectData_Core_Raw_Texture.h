// Textures as stored data: the raw part describes the image (name, size, format, shape, mip skipping), the
// payload part holds its pixels as levels (one per cube face or array layer) of mip chains, largest mip
// first. Both the ordinary texture type and the interface texture type use these records; the importers
// fill them from DDS sources.
#pragma once

#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXTextureFormat.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"

#include <cstdint>
#include <string>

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

class MXResourcePlugin_Core_Texture : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_Texture)
};

class MXResourcePlugin_Core_Texture_Scaleform : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_Texture_Scaleform)
};

class MXResourceDescriptor_Core_Texture : public MXResourceDescriptor
{
public:
    static MXResourceDescriptor_Core_Texture* GetInstance();

    const char* GetTypeName() const override { return "Rendering_Texture"; }
    const char* GetShortName() const override { return "texture"; }
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_Texture::GetStaticType();
    }
    MXReflectedDataType* GetRawDataType() const override { return m_pRawDataType; }
    MXReflectedDataType* GetPayloadDataType() const override
    {
        return MXProjectData_Core_Raw_Texture_Payload::GetReflectedDataType();
    }
    bool CooksPerRenderApi() const override { return true; }
    bool HasPayloadPart() const override { return true; }
    bool HasCookedPart() const override { return true; }
    int32_t GetRawLoadPriority() const override { return 0; }
    int32_t GetAuxiliarySetting() const override { return 2; }
    bool IsStaticByDefault() const override { return false; }
    bool IsCritical() const override { return false; }
    bool ImportsAtStartup() const override { return false; }
    bool LoadsPayloadAtStartup() const override { return true; }
};

// Interface textures: the texture's data, its own folders, imported from the movies' folder at start-up.
class MXResourceDescriptor_Core_Texture_Scaleform final : public MXResourceDescriptor_Core_Texture
{
public:
    static MXResourceDescriptor_Core_Texture_Scaleform* GetInstance();

    const char* GetTypeName() const override { return "Scaleform_Texture"; }
    const char* GetShortName() const override { return "scaleform_texture"; }
    const char* GetImportFolder() const override { return "interface"; }
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_Texture_Scaleform::GetStaticType();
    }
    bool ImportsAtStartup() const override { return true; }
};
