// Terrain resources: the terrain tool's XML into the 32-tile atlas (ids, tiling numbers, repeated and
// nested layers, refused ids and malformed files that keep the old data), the height file's bytes kept
// exactly, and the records' way through the reflection archive.
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "ProjectData/MXProjectData_Core_Terrain.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using tTile = MXProjectData_Core_Raw_TerrainInfo::tAtlasTile;

// Needed before any test uses the reflection instance, which TerrainData dereferences without a
// null check. Repeated calls do nothing once the instance exists.
void TerrainEnsureReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}

// The importer's answer for the text, with `current` as the raw data the resource holds.
void* TerrainImport(const std::string& xml, void* current = nullptr)
{
    TerrainEnsureReflection();
    // A local, writable copy backs the stream, which is given a bare pointer and a size; it
    // outlives the conversion below.
    std::string bytes = xml;
    MXIOStream_Memory source(bytes.data(), bytes.size());
    MXResourceImporter_TerrainInfo importer;
    void* payload = nullptr;
    void* raw = importer.ConvertToRaw(payload, nullptr, &source, current);
    // Checked for every import made through this helper: terrain info yields raw data only and
    // leaves the payload pointer null.
    EXPECT_EQ(payload, nullptr);
    return raw;
}

// Passes no current data, so the returned object is a new one that the unique_ptr may own. Tests
// that pass their own current object call TerrainImport directly, since the importer can return
// that same pointer.
std::unique_ptr<MXProjectData_Core_Raw_TerrainInfo> ImportInfo(const std::string& xml)
{
    return std::unique_ptr<MXProjectData_Core_Raw_TerrainInfo>(
        static_cast<MXProjectData_Core_Raw_TerrainInfo*>(TerrainImport(xml)));
}
} // namespace

TEST(TerrainInfo, TheToolsXmlFillsTheAtlasByIdAndTheSizeAndRatioFromTheRoot)
{
    // The layers come in the order 32, 1, 5 to show that the id, not the position in the file,
    // picks the tile: id 32 goes to index 31 and id 1 to index 0.
    auto info = ImportInfo(R"(<Terrain pixel_ratio="0.25" macrotex_dir="terrain\macro">
        <WorldExtents x="4096" y="2048"/>
        <TextureLayer id="32" vision_id="7" diffuse="grass_d" normal="grass_n" tiling_x="2.6" tiling_y="+4"
                      mip_bias="-0.5" user_value="3"/>
        <TextureLayer id="1" tiling_x="-3" tiling_y="12abc"/>
        <Group><TextureLayer id="5"/></Group>
    </Terrain>)");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->m_aTiles.size(), 32u);
    const tTile& last = info->m_aTiles[31];
    EXPECT_EQ(last.m_ucID, 32);
    EXPECT_EQ(last.m_ucVisionId, 7);
    EXPECT_EQ(last.m_strDiffuseTexture, "grass_d");
    EXPECT_EQ(last.m_strNormalTexture, "grass_n");
    EXPECT_EQ(last.m_vTiling.x, 3) << "a decimal tiling is rounded";
    EXPECT_EQ(last.m_vTiling.y, 4) << "a leading plus is read";
    EXPECT_FLOAT_EQ(last.m_fMipBias, -0.5f);
    EXPECT_FLOAT_EQ(last.m_fUserValue, 3.0f);
    const tTile& first = info->m_aTiles[0];
    EXPECT_EQ(first.m_ucID, 1);
    EXPECT_EQ(first.m_ucVisionId, 255) << "a missing vision id reads 255";
    EXPECT_EQ(first.m_vTiling.x, 0) << "a negative tiling reads 0";
    // Reading stops at the first character that is no digit, so "12abc" gives 12.
    EXPECT_EQ(first.m_vTiling.y, 12);
    // Only siblings of the first layer are read; every other position keeps a default tile.
    for (uint32_t position = 1; position < 31; ++position)
    {
        // An id of 0 marks an unused tile. The layer inside Group has id 5 and would sit at
        // position 4, which stays unused as well.
        EXPECT_EQ(info->m_aTiles[position].m_ucID, 0) << position;
        EXPECT_TRUE(info->m_aTiles[position].m_strDiffuseTexture.empty());
    }
    EXPECT_EQ(info->m_vTerrainSize.x, 4096);
    EXPECT_EQ(info->m_vTerrainSize.y, 2048);
    EXPECT_FLOAT_EQ(info->m_fSizeRatio, 0.25f);
    // The escaped literal is a single backslash, as in the XML: the path is kept as written, with
    // no change of separators.
    EXPECT_EQ(info->m_strMacroTexDir, "terrain\\macro");
}

// Both layers name id 3 and so share the tile at index 2. The second has no mip_bias or
// user_value, so 1 and 2 fall back to 0, while "rock" and the tiling 5 by 6 stay from the first.
TEST(TerrainInfo, ALayerRepeatingAnIdResetsItsNumbersButKeepsTexturesAndTilingItLacks)
{
    auto info = ImportInfo(R"(<Terrain>
        <TextureLayer id="3" vision_id="1" diffuse="rock" tiling_x="5" tiling_y="6" mip_bias="1" user_value="2"/>
        <TextureLayer id="3" vision_id="9" normal="rock_n"/>
        <WorldExtents x="10"/>
    </Terrain>)");
    ASSERT_NE(info, nullptr);
    const tTile& tile = info->m_aTiles[2];
    EXPECT_EQ(tile.m_ucVisionId, 9);
    EXPECT_EQ(tile.m_fMipBias, 0.0f);
    EXPECT_EQ(tile.m_fUserValue, 0.0f);
    EXPECT_EQ(tile.m_strDiffuseTexture, "rock");
    EXPECT_EQ(tile.m_strNormalTexture, "rock_n");
    EXPECT_EQ(tile.m_vTiling.x, 5);
    EXPECT_EQ(tile.m_vTiling.y, 6);
    // An incomplete extent is a warning and size (0, 0).
    EXPECT_EQ(info->m_vTerrainSize.x, 0);
    // The x of 10 is not kept on its own: without a y both sides read 0.
    EXPECT_EQ(info->m_vTerrainSize.y, 0);
}

TEST(TerrainInfo, LayersWithoutAUsableIdAreSkippedWithAWarning)
{
    // 300 keeps its low 8 bits (44); a missing id reads 255; 0 names no tile.
    const char* layers[] = {R"(<TextureLayer id="300" diffuse="x"/>)", R"(<TextureLayer diffuse="x"/>)",
                            R"(<TextureLayer id="0" diffuse="x"/>)",
                            R"(<TextureLayer id="33" diffuse="x"/>)"};
    // The ids as the warning quotes them, paired by index with the layers above: 300 - 256 = 44,
    // so the message shows the reduced id and not the text from the file.
    const char* ids[] = {"'44'", "'255'", "'0'", "'33'"};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(layers[i]);
        // Set up before the import so that it sees the warnings, and renewed in each round so that
        // counts do not add up across cases.
        MXTestLogInterface log;
        // A valid layer follows the refused one, which shows that the importer goes on after a
        // skip instead of giving up the file.
        auto info = ImportInfo(std::string("<Terrain>") + layers[i] +
                               R"(<TextureLayer id="2" diffuse="y"/></Terrain>)");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(log.Count(MX_LOG_WARNING, std::string("Tile ID of ") + ids[i]), 1);
        int used = 0;
        for (const tTile& tile : info->m_aTiles)
            used += tile.m_ucID != 0;
        // Only the tile for id 2 may be in use; a refused id that was clamped or wrapped into the
        // atlas would raise the count.
        EXPECT_EQ(used, 1);
        EXPECT_EQ(info->m_aTiles[1].m_strDiffuseTexture, "y");
    }
}

TEST(TerrainInfo, AFileThatDoesNotParseOrHoldsNoElementKeepsTheCurrentData)
{
    TerrainEnsureReflection();
    // Lives on the stack and stays owned by the test: the importer returns its address, which must
    // not end up in a unique_ptr.
    MXProjectData_Core_Raw_TerrainInfo current;
    // Two kinds of failure with separate warnings: broken markup is a parse error, while text with
    // no element at all, even if only whitespace, counts as empty.
    const std::pair<std::string, std::string> cases[] = {
        {"<Terrain><TextureLayer id=\"1\"></Terrain>", "Parse error"},
        {"<Terrain", "Parse error"},
        {"", "Empty prefab file"},
        {"  \n", "Empty prefab file"},
    };
    for (const auto& [xml, warning] : cases)
    {
        SCOPED_TRACE(xml);
        MXTestLogInterface log;
        EXPECT_EQ(TerrainImport(xml, &current), &current);
        EXPECT_TRUE(log.Contains(MX_LOG_WARNING, warning));
    }
}

TEST(TerrainData, TheHeightFileIsKeptByteForByteAndSurvivesTheArchive)
{
    TerrainEnsureReflection();
    MXResourceImporter_TerrainData importer;
    EXPECT_EQ(importer.GetDescriptor(), MXResourceDescriptor_Core_TerrainData::GetInstance());
    EXPECT_STREQ(importer.GetSourceExtension(), "staticterrain");
    // The length is no multiple of two or four, so rounding to whole words would show up in the
    // comparison.
    std::vector<uint8_t> bytes(1027);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    // The empty file is a case of its own: it must still give an object with no bytes rather than
    // null.
    for (std::size_t size : {std::size_t{0}, bytes.size()})
    {
        MXIOStream_Memory source(bytes.data(), size);
        void* payload = nullptr;
        std::unique_ptr<MXProjectData_Core_Raw_TerrainData> data(
            static_cast<MXProjectData_Core_Raw_TerrainData*>(
                importer.ConvertToRaw(payload, nullptr, &source, nullptr)));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(payload, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(data->m_acData.begin(), data->m_acData.end()),
                  std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)));

        MXIOStream_MemoryDynamic archive;
        MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
        reflection->Serialize(&archive, data.get(),
                              MXProjectData_Core_Raw_TerrainData::GetReflectedDataType(), nullptr, true);
        archive.Seek(0);
        MXReflectedDataType* type = MXProjectData_Core_Raw_TerrainData::GetReflectedDataType();
        std::unique_ptr<MXProjectData_Core_Raw_TerrainData> back(
            static_cast<MXProjectData_Core_Raw_TerrainData*>(
                reflection->Deserialize(&archive, &type, true, true, true)));
        ASSERT_NE(back, nullptr);
        // Compares with the imported data, which was checked against the source bytes above, so
        // equality here reaches back to the file itself.
        EXPECT_EQ(std::vector<uint8_t>(back->m_acData.begin(), back->m_acData.end()),
                  std::vector<uint8_t>(data->m_acData.begin(), data->m_acData.end()));
    }
}

TEST(TerrainInfo, TheDescriptorsAnswerAsTheResourceSystemExpects)
{
    TerrainEnsureReflection();
    // The casts give both list elements the same base pointer type; without them the loop's list
    // would have no common type to deduce.
    for (MXResourceDescriptor* descriptor :
         {static_cast<MXResourceDescriptor*>(MXResourceDescriptor_Core_TerrainInfo::GetInstance()),
          static_cast<MXResourceDescriptor*>(MXResourceDescriptor_Core_TerrainData::GetInstance())})
    {
        EXPECT_FALSE(descriptor->CooksPerRenderApi());
        EXPECT_FALSE(descriptor->HasPayloadPart());
        EXPECT_FALSE(descriptor->HasCookedPart());
        EXPECT_EQ(descriptor->GetRawLoadPriority(), 1);
        EXPECT_TRUE(descriptor->IsStaticByDefault());
        EXPECT_FALSE(descriptor->IsCritical());
        EXPECT_TRUE(descriptor->ImportsAtStartup());
        EXPECT_TRUE(descriptor->LoadsPayloadAtStartup());
    }
    // The type name and the folder name differ in case, and the comparison is case-sensitive, so
    // the two cannot be swapped.
    EXPECT_STREQ(MXResourceDescriptor_Core_TerrainInfo::GetInstance()->GetTypeName(), "Terrain_Info");
    EXPECT_STREQ(MXResourceDescriptor_Core_TerrainInfo::GetInstance()->GetImportFolder(), "terrain_info");
    EXPECT_STREQ(MXResourceDescriptor_Core_TerrainData::GetInstance()->GetTypeName(), "Terrain_Data");
    EXPECT_STREQ(MXResourceDescriptor_Core_TerrainData::GetInstance()->GetShortName(), "terrain_data");
}
