/*
 * Turns terrain source files into raw project data and declares the reflected types and
 * descriptors for them. Terrain info is parsed from XML into a fixed table of atlas tiles plus a
 * few terrain-wide values, while terrain data is kept as an unparsed block of bytes. The importers
 * differ on failure: the info importer hands back the current raw data, the data importer returns
 * null and leaves a message in m_strLastError. On success both return a newly allocated object
 * that the caller takes over.
 */
#include "ProjectData/MXProjectData_Core_Terrain.h"

#include "Foundation/MXError.h"
#include "Foundation/MXStringUtils.h"
#include "IO/MXIOStream.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Toolbox/MXToolbox.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_TerrainInfo, MXResource)
MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_TerrainData, MXResource)

namespace
{
// The two integers of an MXTerrainInt2 member, as "<name>.x" and "<name>.y".
template <typename tClass, typename tDeclaration>
void DeclareInt2(tDeclaration& declaration, MXTerrainInt2 tClass::*member, const char* nameX,
                 const char* nameY)
{
    // Each integer is registered as its own member at the offset of the pair plus its offset
    // inside MXTerrainInt2. For a pair at offset 40 with y four bytes in, the entries are 40 and
    // 44.
    const auto offset = static_cast<uint32_t>(MXGetMemberOffset<tClass>(member));
    declaration.GetBuilder().AddMember(REFLECTED_INT32, 0, nullptr, nameX,
                                       offset + static_cast<uint32_t>(offsetof(MXTerrainInt2, x)),
                                       sizeof(int32_t), nullptr);
    declaration.GetBuilder().AddMember(REFLECTED_INT32, 0, nullptr, nameY,
                                       offset + static_cast<uint32_t>(offsetof(MXTerrainInt2, y)),
                                       sizeof(int32_t), nullptr);
}

// The pointer parameter exists only so that tClass can be deduced; callers pass null and it is not
// dereferenced. The template keyword before With is required because the type of declaration
// depends on a template parameter.
template <typename tDeclaration, typename tClass> void TerrainDeclareKeys(tDeclaration& declaration, tClass*)
{
    MX_MEMBER(declaration, m_strName)
        .template With<MXAttribute_XRefKey>()
        .template With<MXAttribute_SetFromResourceName>();
    MX_MEMBER(declaration, m_XRefGUID).template With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_ulLocalIndex)
        .template With<MXAttribute_XRefKey>()
        .template With<MXAttribute_NoSerialize>()
        .template With<MXAttribute_ReadOnly>()
        .template With<MXAttribute_HideInPropertyGrid>();
}

// Both read with the rules of the terrain tool's own reader: atoi, only the low 8 bits kept, 255 when the
// attribute is missing.
uint8_t ReadId(const rapidxml::xml_node<char>* node, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
    // The cast wraps before any range check: "256" becomes 0, "257" becomes 1 and "-1" becomes
    // 255. Text without a leading number gives 0.
    return attribute ? static_cast<uint8_t>(std::atoi(attribute->value())) : 255;
}

// Null means the attribute is missing, which lets callers leave a default in place. The text
// belongs to the parsed document, so the pointer must not be kept beyond it.
const char* Text(const rapidxml::xml_node<char>* node, const char* name)
{
    const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
    return attribute ? attribute->value() : nullptr;
}

// The terrain types keep no cooked part: there is no cooked type and no cooker, and a static type that
// claimed one would ask for a cooked file at every start.
constexpr tCoreTypeSettings kTerrainInfo = {"Terrain_Info", "terrain_info", nullptr, false, false, false, 1,
                                            true,           false,          true,    true};
constexpr tCoreTypeSettings kTerrainData = {"Terrain_Data", "terrain_data", nullptr, false, false, false, 1,
                                            true,           false,          true,    true};
} // namespace

// The nested type is registered under its qualified name, with its object constructor passed
// explicitly.
MX_IMPLEMENT_REFLECTED_TYPE_NAMED(
    MXProjectData_Core_Raw_TerrainInfo::tAtlasTile, "MXProjectData_Core_Raw_TerrainInfo::tAtlasTile",
    MXReflectedDataTypeBuilder::ObjectConstructor<MXProjectData_Core_Raw_TerrainInfo::tAtlasTile>,
    declaration)
{
    using tClass = MXProjectData_Core_Raw_TerrainInfo::tAtlasTile;
    MX_MEMBER(declaration, m_ucVisionId);
    MX_MEMBER(declaration, m_ucID);
    MX_MEMBER(declaration, m_strDiffuseTexture);
    MX_MEMBER(declaration, m_strNormalTexture);
    DeclareInt2<tClass>(declaration, &tClass::m_vTiling, "m_vTiling.x", "m_vTiling.y");
    MX_MEMBER(declaration, m_fMipBias);
    MX_MEMBER(declaration, m_fUserValue);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_TerrainInfo, declaration)
{
    using tClass = MXProjectData_Core_Raw_TerrainInfo;
    TerrainDeclareKeys(declaration, static_cast<tClass*>(nullptr));
    MX_MEMBER(declaration, m_aTiles);
    MX_MEMBER(declaration, m_fSizeRatio);
    MX_MEMBER(declaration, m_strMacroTexDir);
    DeclareInt2<tClass>(declaration, &tClass::m_vTerrainSize, "m_vTerrainSize.x", "m_vTerrainSize.y");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_TerrainData, declaration)
{
    using tClass = MXProjectData_Core_Raw_TerrainData;
    TerrainDeclareKeys(declaration, static_cast<tClass*>(nullptr));
    // Only hidden from the property grid: unlike m_ulLocalIndex, it is not marked NoSerialize.
    MX_MEMBER(declaration, m_acData).With<MXAttribute_HideInPropertyGrid>();
}

MXResourceDescriptor_Core_TerrainInfo* MXResourceDescriptor_Core_TerrainInfo::GetInstance()
{
    static MXResourceDescriptor_Core_TerrainInfo s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_Core_TerrainInfo::MXResourceDescriptor_Core_TerrainInfo()
    : MXResourceDescriptor_CoreType(kTerrainInfo)
{
    m_pRawDataType = MXProjectData_Core_Raw_TerrainInfo::GetReflectedDataType();
}

MXResourceDescriptor_Core_TerrainData* MXResourceDescriptor_Core_TerrainData::GetInstance()
{
    static MXResourceDescriptor_Core_TerrainData s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_Core_TerrainData::MXResourceDescriptor_Core_TerrainData()
    : MXResourceDescriptor_CoreType(kTerrainData)
{
    m_pRawDataType = MXProjectData_Core_Raw_TerrainData::GetReflectedDataType();
}

// --- Importers ---------------------------------------------------------------------------------------------

MXResourceDescriptor* MXResourceImporter_TerrainInfo::GetDescriptor() const
{
    return MXResourceDescriptor_Core_TerrainInfo::GetInstance();
}

// Returning currentRaw signals that nothing was replaced. This function neither changes nor frees
// that object, so on success the caller holds both the old and the new one.
void* MXResourceImporter_TerrainInfo::ConvertToRaw(void*&, MXResource*, MXIOStream* source, void* currentRaw)
{
    const std::string name = source ? source->GetName() : std::string();
    const int64_t size = source ? source->GetSize() : -1;
    // One extra zero byte terminates the text for strchr and the parser. A size of 10 allocates 11
    // bytes, and the -1 of a missing source still allocates 1, so the buffer is valid before the
    // size check below.
    std::vector<char> text(static_cast<std::size_t>(std::max<int64_t>(size, 0)) + 1, '\0');
    if (size < 0 || (size > 0 && source->Read(text.data(), static_cast<uint64_t>(size)) != size))
    {
        MXWarning("Terrain info '%s' could not be read: the terrain keeps its current data", name.c_str());
        return currentRaw;
    }
    // A file that does not parse is data, not a broken program: the terrain keeps what it had.
    rapidxml::xml_document<char> document;
    MXToolbox::tXmlParseError error;
    // Looked up before parsing, since rapidxml can write into the buffer it parses. It separates
    // broken XML from a file with no markup at all; an empty or blank file goes on to the warning
    // about an empty file.
    const bool holdsMarkup = std::strchr(text.data(), '<') != nullptr;
    const bool parsed = MXToolbox::ParseXml(document, text.data(), &error);
    if (!parsed && holdsMarkup)
    {
        MXWarning("Parse error : %s in terrain info '%s': the terrain keeps its current data",
                  error.m_strWhat.c_str(), name.c_str());
        return currentRaw;
    }
    const rapidxml::xml_node<char>* root = parsed ? document.first_node() : nullptr;
    if (!root)
    {
        MXWarning("Empty prefab file '%s'", name.c_str());
        return currentRaw;
    }

    auto info = std::make_unique<MXProjectData_Core_Raw_TerrainInfo>();
    // The table has its full size from the start, so a tile can be reached by id in whatever order
    // the layers come. Ids without a layer keep a default tile.
    info->m_aTiles.resize(MXProjectData_Core_Raw_TerrainInfo::kTileCount);
    for (const rapidxml::xml_node<char>* layer = root->first_node("TextureLayer"); layer;
         layer = layer->next_sibling("TextureLayer"))
    {
        const uint8_t id = ReadId(layer, "id");
        // This id is not range-checked, so a missing one is stored as 255.
        const uint8_t visionId = ReadId(layer, "vision_id");
        // Ids run from 1 to 32; a missing id reads as 255. Outside data never stops the program.
        if (id == 0 || id > MXProjectData_Core_Raw_TerrainInfo::kTileCount)
        {
            MXWarning("Tile ID of '%i' is out of range (1 to %i) in terrain info '%s': the layer is skipped",
                      static_cast<int>(id), static_cast<int>(MXProjectData_Core_Raw_TerrainInfo::kTileCount),
                      name.c_str());
            continue;
        }
        // Ids start at 1 and the table at 0, so id 1 fills slot 0 and id 32 fills slot 31. The
        // check above rules out id 0, which would otherwise index before the table.
        MXProjectData_Core_Raw_TerrainInfo::tAtlasTile& tile = info->m_aTiles[id - 1u];
        tile.m_ucID = id;
        tile.m_ucVisionId = visionId;
        // A repeated id writes to the same tile again. Bias and user value restart from 0, but
        // tiling and texture names that the later layer omits keep the earlier layer's values.
        tile.m_fMipBias = 0.0f;
        tile.m_fUserValue = 0.0f;
        if (const char* value = Text(layer, "mip_bias"))
            tile.m_fMipBias = MXStringToFloat(value);
        if (const char* value = Text(layer, "user_value"))
            tile.m_fUserValue = MXStringToFloat(value);
        if (const char* value = Text(layer, "tiling_x"))
            tile.m_vTiling.x = static_cast<int32_t>(MXStringToUInt32(value));
        if (const char* value = Text(layer, "tiling_y"))
            tile.m_vTiling.y = static_cast<int32_t>(MXStringToUInt32(value));
        if (const char* value = Text(layer, "diffuse"))
            tile.m_strDiffuseTexture = value;
        if (const char* value = Text(layer, "normal"))
            tile.m_strNormalTexture = value;
    }
    if (const rapidxml::xml_node<char>* extents = root->first_node("WorldExtents"))
    {
        // Read into a local first, so a vector that fails to load leaves m_vTerrainSize at its
        // default.
        int32_t size2[2] = {0, 0};
        if (MXToolbox::LoadVector(extents, size2))
            info->m_vTerrainSize = {size2[0], size2[1]};
    }
    // These two values are attributes of the root element, whereas the extents above are a child
    // element.
    if (const char* value = Text(root, "pixel_ratio"))
        info->m_fSizeRatio = MXStringToFloat(value);
    if (const char* value = Text(root, "macrotex_dir"))
        info->m_strMacroTexDir = value;
    // Until this point the unique_ptr would free the object on an exception; release passes
    // ownership to the caller.
    return info.release();
}

MXResourceDescriptor* MXResourceImporter_TerrainData::GetDescriptor() const
{
    return MXResourceDescriptor_Core_TerrainData::GetInstance();
}

void* MXResourceImporter_TerrainData::ConvertToRaw(void*&, MXResource*, MXIOStream* source, void*)
{
    // Cleared first so that a message from an earlier import does not remain after a successful
    // one.
    m_strLastError.clear();
    const int64_t size = source ? source->GetSize() : -1;
    // A missing source counts as size -1 and fails here. A size of 0 is accepted and produces an
    // object with no bytes.
    if (size < 0)
    {
        m_strLastError = "the source cannot be read";
        return nullptr;
    }
    auto data = std::make_unique<MXProjectData_Core_Raw_TerrainData>();
    data->m_acData.resize(static_cast<std::size_t>(size));
    // A short read counts as failure, and the unique_ptr then frees the partly filled object. The
    // source cannot be null inside this branch, because a size above 0 came from it.
    if (size > 0 && source->Read(data->m_acData.data(), static_cast<uint64_t>(size)) != size)
    {
        m_strLastError = "the source could not be read whole";
        MXWarning("Terrain data '%s': %s", source->GetName().c_str(), m_strLastError.c_str());
        return nullptr;
    }
    return data.release();
}
