// Terrain resources: a "Terrain_Info" holds the atlas of up to 32 texture tiles, the pixels per world unit,
// the folder of the macro textures and the terrain's extent, imported from the terrain tool's XML; a
// "Terrain_Data" holds the bytes of a ".staticterrain" height file exactly as they are. Terrain actors
// reference one of each; nothing else reads them.
#pragma once

#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResourceImporter.h"
#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

#include <cstdint>
#include <string>

// Two integers, declared to the reflection system as the members "<name>.x" and "<name>.y".
struct MXTerrainInt2
{
    int32_t x = 0;
    int32_t y = 0;
};

class MXProjectData_Core_Raw_TerrainInfo : public MXXRefObject<MXProjectData_Core_Raw_TerrainInfo>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_TerrainInfo)

    static constexpr uint32_t kTileCount = 32;

    struct tAtlasTile
    {
        MX_DECLARE_REFLECTED_TYPE(tAtlasTile)

        uint8_t m_ucVisionId = 0; // the tile's id in the terrain tool
        uint8_t m_ucID = 0;       // 1..32; 0: an empty tile
        std::string m_strDiffuseTexture;
        std::string m_strNormalTexture;
        MXTerrainInt2 m_vTiling; // texture repeats along x and y
        float m_fMipBias = 0.0f;
        float m_fUserValue = 0.0f;
    };

    MXProjectData_Core_Raw_TerrainInfo() = default;
    MXProjectData_Core_Raw_TerrainInfo(const MXProjectData_Core_Raw_TerrainInfo&) = delete;
    MXProjectData_Core_Raw_TerrainInfo& operator=(const MXProjectData_Core_Raw_TerrainInfo&) = delete;

    std::string m_strName;
    MXArray<tAtlasTile> m_aTiles; // an import leaves exactly 32: tile n at n - 1
    float m_fSizeRatio = 0.0f;    // pixels per world unit
    std::string m_strMacroTexDir;
    MXTerrainInt2 m_vTerrainSize; // extent along x and y
};

class MXProjectData_Core_Raw_TerrainData : public MXXRefObject<MXProjectData_Core_Raw_TerrainData>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_TerrainData)

    MXProjectData_Core_Raw_TerrainData() = default;
    MXProjectData_Core_Raw_TerrainData(const MXProjectData_Core_Raw_TerrainData&) = delete;
    MXProjectData_Core_Raw_TerrainData& operator=(const MXProjectData_Core_Raw_TerrainData&) = delete;

    std::string m_strName;
    MXArray<uint8_t> m_acData; // the whole source file, byte for byte
};

MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_TerrainInfo, MXResourcePlugin_Core_TerrainInfo)
MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_TerrainData, MXResourcePlugin_Core_TerrainData)

// The terrain tool's XML: TextureLayer elements (siblings of the first one under the root) fill the atlas
// by their id, "WorldExtents" gives the size, the root's "pixel_ratio" and "macrotex_dir" the rest. A layer
// whose id is missing, 0 or above 32 is skipped with a warning; a file that does not parse, or holds no
// element, keeps the current raw data with a warning.
class MXResourceImporter_TerrainInfo : public MXResourceImporter
{
public:
    MXResourceDescriptor* GetDescriptor() const override;
    const char* GetSourceExtension() const override { return "xml"; }
    void* ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source, void* currentRaw) override;
};

// The ".staticterrain" file's bytes, unchanged.
class MXResourceImporter_TerrainData : public MXResourceImporter
{
public:
    MXResourceDescriptor* GetDescriptor() const override;
    const char* GetSourceExtension() const override { return "staticterrain"; }
    void* ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source, void* currentRaw) override;
    void GetLastError(std::string& out) override { out = m_strLastError; }

private:
    std::string m_strLastError;
};
