// The core importers: DDS textures (sizes, formats, reordering, cube maps, damage), texture arrays, bitmap
// fonts and interface movies, each fed bytes written by the test.
#include "DDSTestSupport.h"
#include "FileManager/MXFileSystemManager.h"
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Importers/MXCoreImporters.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "ResourceSystem/MXResource.h"
#include "ScratchFolder.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The texture and its payload from one import, held together so that both are freed when the test
// ends. A refused import leaves both pointers empty, which is how the refusal tests tell the
// outcome.
struct tImported
{
    std::unique_ptr<MXProjectData_Core_Raw_Texture> m_pTexture;
    std::unique_ptr<MXProjectData_Core_Raw_Texture_Payload> m_pPayload;
};

// A single static resource serves all imports, so each call renames the same object. The reference
// is good for one ConvertToRaw call at a time; a test that kept two of them would see the later
// name in both.
MXResource& NamedResource(const char* name)
{
    static MXResource s_Resource;
    s_Resource.m_strName = name;
    return s_Resource;
}

// Shared path of the DDS, interface texture and texture array tests: the bytes go into a memory
// stream, the importer converts the stream, and both results come back owned. Raw type and payload
// type are fixed by the casts, so only importers that produce MXProjectData_Core_Raw_Texture may
// be passed in.
tImported Import(MXResourceImporter& importer, std::vector<uint8_t> bytes, const char* name = "tex")
{
    // The reflection instance is global to the test program and whichever test runs first has to
    // create it. The check keeps later calls from initialising it again, and lets each test run
    // alone or in any order.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXIOStream_MemoryDynamic stream;
    if (!bytes.empty()) // an empty stream has no buffer to seek in
    {
        stream.Write(bytes.data(), bytes.size());
        // Writing leaves the position at the end, so without this step the importer would start
        // reading after the last byte.
        stream.Seek(0);
    }
    // ConvertToRaw hands the payload back through this pointer. It starts null so that an importer
    // that gives up before setting it yields an empty m_pPayload and not a stray address.
    void* payload = nullptr;
    tImported result;
    result.m_pTexture.reset(static_cast<MXProjectData_Core_Raw_Texture*>(
        importer.ConvertToRaw(payload, &NamedResource(name), &stream, nullptr)));
    // The cast has to come after the conversion above, since the payload pointer is only filled in
    // by that call.
    result.m_pPayload.reset(static_cast<MXProjectData_Core_Raw_Texture_Payload*>(payload));
    return result;
}

tImported ImportDDS(std::vector<uint8_t> bytes)
{
    MXResourceImporter_DDS importer;
    return Import(importer, std::move(bytes));
}

// Turns a level into a plain list of byte counts, so one comparison checks the number of mips as
// well as the size of each, and a failure prints the whole chain.
std::vector<uint64_t> MipSizes(const MXProjectData_Core_Raw_Texture_Level& level)
{
    std::vector<uint64_t> sizes;
    for (const MXProjectData_Core_Raw_Texture_Mip& mip : level.m_aMips)
        sizes.push_back(mip.m_aPixelData.size());
    return sizes;
}

uint64_t Sum(const std::vector<uint64_t>& sizes)
{
    uint64_t total = 0;
    for (uint64_t size : sizes)
        total += size;
    return total;
}
} // namespace

// Each row gives a header and the sizes its mips must have. The data appended to the header is
// exactly the sum of those sizes, so an importer that computes a larger chain runs out of bytes
// and one that computes a smaller chain fails the size comparison.
TEST(DDSImporter, MipChainsHaveTheTabledSizes)
{
    struct tCase
    {
        const char* m_szName;
        tDDSFile m_File;
        std::vector<uint64_t> m_aSizes;
        tTextureFormat m_eFormat;
    };
    // Compressed sizes are blocks times block bytes: 8 for DXT1, 16 for DXT3 and DXT5. A 256x256
    // DXT1 is 64x64 blocks, 32768 bytes, and the chain falls by a quarter until the 4x4, 2x2 and
    // 1x1 mips, which take one block of 8 bytes each. Uncompressed rows are width x height x bytes
    // per pixel, such as 4x4x3 = 48 for RGB.
    const tCase cases[] = {
        {"DXT1 256 with 9 mips",
         tDDSFile::Compressed("DXT1", 256, 256, 9),
         {32768, 8192, 2048, 512, 128, 32, 8, 8, 8},
         FORMAT_DXT1},
        {"DXT3 keeps its own format", tDDSFile::Compressed("DXT3", 16, 16, 3), {256, 64, 16}, FORMAT_DXT3},
        {"DXT5", tDDSFile::Compressed("DXT5", 8, 8, 2), {64, 16}, FORMAT_DXT5},
        {"zero mips read as one", tDDSFile::Compressed("DXT1", 8, 8, 0), {32}, FORMAT_DXT1},
        // More mips than a chain has would shift sizes past the 1x1 mip (and past 64 bits from 32 on).
        {"mip count clamped to the chain", tDDSFile::Compressed("DXT1", 4, 4, 40), {8, 8, 8}, FORMAT_DXT1},
        {"luminance",
         []
         {
             tDDSFile f;
             // Size is left at the default of tDDSFile, and the expected 16 and 4 bytes are a 4x4
             // and a 2x2 mip of one byte per pixel.
             f.m_ulFlags = tDDSFile::kLuminance;
             f.m_ulMipCount = 2;
             return f;
         }(),
         {16, 4},
         FORMAT_R8},
        {"luminance with alpha",
         []
         {
             tDDSFile f;
             // The alpha flag adds a second byte to each pixel, so the same 4x4 image takes 32
             // bytes and the format changes from FORMAT_R8 to FORMAT_G8R8.
             f.m_ulFlags = tDDSFile::kLuminance | tDDSFile::kAlphaPixels;
             return f;
         }(),
         {32},
         FORMAT_G8R8},
        {"RGBA in stored order",
         tDDSFile::Rgb(4, 2, 2, true, 0xFF, 0xFF00, 0xFF0000, 0xFF000000),
         {32, 8},
         FORMAT_RGBA},
        {"RGB in stored order", tDDSFile::Rgb(4, 4, 1, false, 0xFF, 0xFF00, 0xFF0000, 0), {48}, FORMAT_RGB},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        std::vector<uint8_t> bytes = c.m_File.WithData(Sum(c.m_aSizes));
        tImported imported = ImportDDS(bytes);
        // Fatal checks guard the pointers, because the lines below dereference them. They end the
        // whole test, so the rows after a failing one are not run.
        ASSERT_TRUE(imported.m_pTexture);
        ASSERT_TRUE(imported.m_pPayload);
        EXPECT_EQ(imported.m_pTexture->m_strName, "tex");
        EXPECT_EQ(imported.m_pTexture->m_ulWidth, c.m_File.m_ulWidth);
        EXPECT_EQ(imported.m_pTexture->m_ulHeight, c.m_File.m_ulHeight);
        EXPECT_EQ(imported.m_pTexture->m_eFormat, c.m_eFormat);
        EXPECT_EQ(imported.m_pTexture->m_eDims, TEXTUREDIMS_2D);
        EXPECT_EQ(imported.m_pTexture->m_ulDepth, 1u);
        EXPECT_TRUE(imported.m_pTexture->m_bAllowMipSkip);
        // A plain 2D texture has one level that holds all its mips; cube maps and arrays use one
        // level per face or layer.
        ASSERT_EQ(imported.m_pPayload->m_aLevels.size(), 1u);
        EXPECT_EQ(MipSizes(imported.m_pPayload->m_aLevels[0]), c.m_aSizes);
        // The bytes follow the header in order.
        EXPECT_EQ(imported.m_pPayload->m_aLevels[0].m_aMips[0].m_aPixelData[1], 1);
    }
}

namespace
{
// A header as image encoders write it, field by field in file order (magic, size, flags, height, width,
// pitch or linear size, depth, mip count, 11 reserved, pixel format of 8 fields, 4 caps, 1 reserved).
std::vector<uint8_t> EncoderHeader(std::initializer_list<uint32_t> fields)
{
    std::vector<uint8_t> bytes;
    for (uint32_t value : fields)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    return bytes;
}

// `count` bytes numbered from `first`, so each mip's bytes show where in the file they came from.
void AppendNumbered(std::vector<uint8_t>& bytes, std::size_t count, uint8_t first)
{
    for (std::size_t at = 0; at < count; ++at)
        bytes.push_back(static_cast<uint8_t>(first + at));
}
} // namespace

// A 72x27 DXT1 with its full chain as encoders store it: every mip in whole 4x4 blocks of 8 bytes, so
// 27 rows are 7 block rows and the 4x1 to 1x1 mips are one block each. Every mip holds its own bytes.
TEST(DDSImporter, DXT1WithSidesNotMultiplesOfFourHasWholeBlocksPerMip)
{
    const uint32_t kDDS = 0x20534444, kDXT1 = 0x31545844;
    // Height comes before width in this order, so 27 precedes 72. The linear size 1008 is the top
    // mip: 18 x 7 blocks of 8 bytes. The 32 values make 128 bytes, which the next check confirms,
    // because a dropped or extra field would shift everything after it.
    std::vector<uint8_t> bytes =
        EncoderHeader({kDDS, 124, 0x000A1007, 27, 72,  1008,  0, 7, 0, 0, 0, 0,        0, 0, 0, 0,
                       0,    0,   0,          32, 0x4, kDXT1, 0, 0, 0, 0, 0, 0x401008, 0, 0, 0, 0});
    ASSERT_EQ(bytes.size(), 128u);
    // 18x7, 9x4, 5x2, 3x1, 1x1, 1x1 and 1x1 blocks.
    const std::vector<uint64_t> sizes = {1008, 288, 80, 24, 8, 8, 8};
    // Mip n starts with the byte 16 * n, so the seven mips begin with 0, 16, 32 and so on up to
    // 96. A mip read from the wrong offset then shows a wrong first byte even when its size is
    // right.
    for (std::size_t mip = 0; mip < sizes.size(); ++mip)
        AppendNumbered(bytes, sizes[mip], static_cast<uint8_t>(16 * mip));

    tImported imported = ImportDDS(bytes);
    ASSERT_TRUE(imported.m_pTexture);
    EXPECT_EQ(imported.m_pTexture->m_ulWidth, 72u);
    EXPECT_EQ(imported.m_pTexture->m_ulHeight, 27u);
    EXPECT_EQ(imported.m_pTexture->m_eFormat, FORMAT_DXT1);
    const auto& level = imported.m_pPayload->m_aLevels[0];
    ASSERT_EQ(MipSizes(level), sizes);
    // First and last byte together pin both ends of a mip. For mip 1 they are 16 and 16 + 288 - 1
    // = 303, which is 47 after the cast to a byte.
    for (std::size_t mip = 0; mip < sizes.size(); ++mip)
    {
        const auto& data = level.m_aMips[mip].m_aPixelData;
        EXPECT_EQ(data[0], static_cast<uint8_t>(16 * mip)) << "mip " << mip << " starts at its own bytes";
        EXPECT_EQ(data[data.size() - 1], static_cast<uint8_t>(16 * mip + sizes[mip] - 1)) << "mip " << mip;
    }
}

// A complete 100x100 chain of 7 mips in the BGRA layout encoders write (pitch 400): each mip is its own
// width x height x 4 bytes (100, 50, 25, 12, 6, 3, 1), none is read short or refused.
TEST(DDSImporter, UncompressedChainOfSidesNotPowersOfTwoIsSizedPerMip)
{
    const uint32_t kDDS = 0x20534444;
    // The red mask 0x00FF0000 selects the third byte of a pixel and the blue mask 0x000000FF the
    // first. That makes the file BGRA, so the importer has to swap the two while it also sizes the
    // mips.
    std::vector<uint8_t> bytes =
        EncoderHeader({kDDS, 124,        0x0002100F, 100,        100,        400,      0, 7, 0,  0,    0,
                       0,    0,          0,          0,          0,          0,        0, 0, 32, 0x41, 0,
                       32,   0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 0x401008, 0, 0, 0,  0});
    ASSERT_EQ(bytes.size(), 128u);
    const std::vector<uint64_t> sizes = {40000, 10000, 2500, 576, 144, 36, 4};
    // The red byte carries the mip number, so a pixel that ends up in the wrong mip is visible
    // after the reordering. The chain adds up to 53260 bytes.
    for (std::size_t mip = 0; mip < sizes.size(); ++mip)
        for (uint64_t pixel = 0; pixel < sizes[mip] / 4; ++pixel)
            bytes.insert(bytes.end(), {0x10, 0x20, static_cast<uint8_t>(mip), 0xFF}); // b, g, r, a

    tImported imported = ImportDDS(bytes);
    ASSERT_TRUE(imported.m_pTexture);
    EXPECT_EQ(imported.m_pTexture->m_eFormat, FORMAT_RGBA);
    const auto& level = imported.m_pPayload->m_aLevels[0];
    ASSERT_EQ(MipSizes(level), sizes);
    for (std::size_t mip = 0; mip < sizes.size(); ++mip)
    {
        const auto& data = level.m_aMips[mip].m_aPixelData;
        // After the swap red comes first: a file pixel 10 20 03 FF of mip 3 has to read 03 20 10
        // FF. Checking the first and the last pixel shows that the reordering covers the mip from
        // end to end.
        const std::vector<uint8_t> expected = {static_cast<uint8_t>(mip), 0x20, 0x10, 0xFF};
        EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 4), expected) << "mip " << mip;
        EXPECT_EQ(std::vector<uint8_t>(data.end() - 4, data.end()), expected) << "mip " << mip;
    }
    // One byte less than the chain is refused, not read short.
    bytes.pop_back();
    // Made only now, after the successful import, so that the count covers just the refused one.
    MXTestLogInterface log;
    EXPECT_FALSE(ImportDDS(bytes).m_pTexture);
    EXPECT_EQ(log.Count("fewer bytes than its header"), 1);
}

// Strips, odd sides and single mips: each mip from its own width and height, block formats in whole
// blocks; a side of 0 has no pixels and is refused.
TEST(DDSImporter, StripsAndOddSidesHaveTheirEncodersSizes)
{
    struct tCase
    {
        const char* m_szName;
        tDDSFile m_File;
        std::vector<uint64_t> m_aSizes;
    };
    // Builds single-channel files of a given size, with one byte per pixel, so an expected mip
    // size is simply width x height.
    auto luminance = [](uint32_t width, uint32_t height, uint32_t mips)
    {
        tDDSFile f;
        f.m_ulWidth = width, f.m_ulHeight = height, f.m_ulMipCount = mips;
        f.m_ulFlags = tDDSFile::kLuminance;
        return f;
    };
    const uint32_t r = 0xFF, g = 0xFF00, b = 0xFF0000, a = 0xFF000000;
    // A side halves rounding down and stops at 1, so RGB 3x5 goes to 1x2 and 1x1: 45, 6 and 3
    // bytes. Block formats round each side up to whole blocks: DXT3 100x60 is 25 x 15 blocks of 16
    // bytes, 6000, and its 50x30 mip is 13 x 8 blocks, 1664. Rounding down there would give 12 x 7
    // and lose the right and bottom edges.
    const tCase cases[] = {
        {"RGBA 1x8 strip", tDDSFile::Rgb(1, 8, 4, true, r, g, b, a), {32, 16, 8, 4}},
        {"RGBA 8x1 strip", tDDSFile::Rgb(8, 1, 4, true, r, g, b, a), {32, 16, 8, 4}},
        {"RGB 3x5 with 3 mips", tDDSFile::Rgb(3, 5, 3, false, r, g, b, 0), {45, 6, 3}},
        {"luminance 3x3", luminance(3, 3, 2), {9, 1}},
        {"DXT5 1x8 strip", tDDSFile::Compressed("DXT5", 1, 8, 4), {32, 16, 16, 16}},
        {"DXT1 5x5 without mips", tDDSFile::Compressed("DXT1", 5, 5, 1), {32}},
        {"DXT1 6x6 with mips", tDDSFile::Compressed("DXT1", 6, 6, 3), {32, 8, 8}},
        {"DXT3 100x60", tDDSFile::Compressed("DXT3", 100, 60, 2), {6000, 1664}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        tImported imported = ImportDDS(c.m_File.WithData(Sum(c.m_aSizes)));
        ASSERT_TRUE(imported.m_pTexture);
        EXPECT_EQ(MipSizes(imported.m_pPayload->m_aLevels[0]), c.m_aSizes);
        // The last byte of the file ends the last mip: nothing was left unread.
        const auto& last = imported.m_pPayload->m_aLevels[0].m_aMips.back().m_aPixelData;
        // WithData numbers its bytes from 0, so the last one is the sum less 1, cut to a byte. For
        // DXT3 100x60 that is 7663, which leaves 239.
        EXPECT_EQ(last[last.size() - 1], static_cast<uint8_t>(Sum(c.m_aSizes) - 1));
    }
    MXTestLogInterface log;
    // Eight bytes of data are supplied, so the refusal comes from the zero width and not from a
    // short file.
    EXPECT_FALSE(ImportDDS(tDDSFile::Compressed("DXT1", 0, 8, 1).WithData(8)).m_pTexture);
    EXPECT_EQ(log.Count("has no pixels (0x8)"), 1);
}

TEST(DDSImporter, SwappedChannelMasksAreReorderedInEveryMip)
{
    // BGRA: red in the third byte, blue in the first.
    const tDDSFile file = tDDSFile::Rgb(256, 256, 9, true, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    std::vector<uint8_t> bytes = file.Header();
    // The size of the whole chain is summed from the sides, and the same pixel fills all of it:
    // 349524 bytes or 87381 pixels. The importer must then swap red and blue in each of the nine
    // mips, not just in the top one.
    uint64_t total = 0;
    for (uint32_t mip = 0; mip < 9; ++mip)
        total += uint64_t(256 >> mip) * (256 >> mip) * 4;
    for (uint64_t pixel = 0; pixel < total / 4; ++pixel)
        bytes.insert(bytes.end(), {0x11, 0x22, 0x33, 0x44}); // b, g, r, a

    tImported imported = ImportDDS(bytes);
    ASSERT_TRUE(imported.m_pTexture);
    EXPECT_EQ(imported.m_pTexture->m_eFormat, FORMAT_RGBA);
    const auto& mips = imported.m_pPayload->m_aLevels[0].m_aMips;
    ASSERT_EQ(mips.size(), 9u);
    EXPECT_EQ(mips[0].m_aPixelData.size(), 262144u);
    for (uint32_t mip = 0; mip < 9; ++mip)
    {
        const auto& data = mips[mip].m_aPixelData;
        ASSERT_EQ(data.size(), uint64_t(256 >> mip) * (256 >> mip) * 4) << "mip " << mip;
        // The four channels are tested in one fatal check, so the first bad pixel stops the test
        // and names its mip and byte. Separate non-fatal checks could report tens of thousands of
        // failures for one mistake.
        for (std::size_t at = 0; at < data.size(); at += 4)
            ASSERT_TRUE(data[at] == 0x33 && data[at + 1] == 0x22 && data[at + 2] == 0x11 &&
                        data[at + 3] == 0x44)
                << "mip " << mip << " byte " << at;
    }
}

TEST(DDSImporter, ReorderedThreeBytePixelsBecomeOpaqueFourBytePixels)
{
    // BGR with 2 mips of 2x2 and 1x1: 12 + 3 bytes.
    const tDDSFile file = tDDSFile::Rgb(2, 2, 2, false, 0xFF0000, 0xFF00, 0xFF, 0);
    std::vector<uint8_t> bytes = file.Header();
    // Five pixels cover both mips: four for the 2x2 and one for the 1x1. Blue counts up from 0x10,
    // so the fifth pixel, with 0x14, can be recognised as the content of the second mip.
    for (int pixel = 0; pixel < 5; ++pixel)
        bytes.insert(bytes.end(), {uint8_t(0x10 + pixel), 0x20, 0x30}); // b, g, r

    tImported imported = ImportDDS(bytes);
    ASSERT_TRUE(imported.m_pTexture);
    // Four bytes per pixel are the four-byte format, whatever the source held.
    EXPECT_EQ(imported.m_pTexture->m_eFormat, FORMAT_RGBA);
    const auto& mips = imported.m_pPayload->m_aLevels[0].m_aMips;
    // Output grows from 12 and 3 bytes to 16 and 4. The source offset thus advances by 3 bytes per
    // pixel and the target by 4, and a mix-up of the two would show in the pixels below.
    ASSERT_EQ(MipSizes(imported.m_pPayload->m_aLevels[0]), (std::vector<uint64_t>{16, 4}));
    for (int pixel = 0; pixel < 4; ++pixel)
    {
        const uint8_t* p = mips[0].m_aPixelData.data() + pixel * 4;
        // The file has no alpha, so the fourth byte must be filled with 0xFF; 0 would make the
        // texture fully transparent.
        EXPECT_EQ(std::vector<uint8_t>(p, p + 4),
                  (std::vector<uint8_t>{0x30, 0x20, uint8_t(0x10 + pixel), 0xFF}));
    }
    EXPECT_EQ(std::vector<uint8_t>(mips[1].m_aPixelData.begin(), mips[1].m_aPixelData.end()),
              (std::vector<uint8_t>{0x30, 0x20, 0x14, 0xFF}));
}

TEST(DDSImporter, CubeMapsHaveSixFacesInFileOrder)
{
    tDDSFile file = tDDSFile::Compressed("DXT5", 4, 4, 1);
    file.m_ulCaps2 = tDDSFile::kCubeMap;
    std::vector<uint8_t> bytes = file.Header();
    // A 4x4 DXT5 face is one block of 16 bytes. Filling it with the face number makes any change
    // of order or offset visible in the last byte, which is checked for each face.
    for (uint8_t face = 0; face < 6; ++face)
        bytes.insert(bytes.end(), 16, face);

    tImported imported = ImportDDS(bytes);
    ASSERT_TRUE(imported.m_pTexture);
    EXPECT_EQ(imported.m_pTexture->m_eDims, TEXTUREDIMS_CUBE);
    // Depth counts the faces of a cube map and matches the number of levels in the payload.
    EXPECT_EQ(imported.m_pTexture->m_ulDepth, 6u);
    ASSERT_EQ(imported.m_pPayload->m_aLevels.size(), 6u);
    for (uint8_t face = 0; face < 6; ++face)
    {
        const auto& mips = imported.m_pPayload->m_aLevels[face].m_aMips;
        ASSERT_EQ(mips.size(), 1u);
        EXPECT_EQ(mips[0].m_aPixelData.size(), 16u);
        EXPECT_EQ(mips[0].m_aPixelData[15], face);
    }
}

// Each row breaks one thing and has to end the same way: no texture, no payload and exactly one
// matching warning. A payload left behind by a failed import would be caught here too.
TEST(DDSImporter, UnhandledAndDamagedFilesAreRefused)
{
    struct tCase
    {
        const char* m_szName;
        std::vector<uint8_t> m_aBytes;
        const char* m_szWarning;
    };
    tDDSFile noFlags;
    // With all bits set, rounding a side up to blocks in 32 bits wraps: 0xFFFFFFFF + 3 becomes 2,
    // which is 0 blocks. The size would then come out tiny and the 64 bytes of data would seem
    // enough.
    tDDSFile huge = tDDSFile::Compressed("DXT1", 0xFFFFFFFF, 0xFFFFFFFF, 32);
    // Two sides of 2^31 and four bytes per pixel multiply to 2^64, which wraps to 0 even in 64
    // bits. The size has to be compared with the data in a way that notices this, or the file
    // would pass as complete.
    tDDSFile hugeRgb = tDDSFile::Rgb(0x80000000, 0x80000000, 1, true, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    const tCase cases[] = {
        {"unknown FourCC", tDDSFile::Compressed("ATI2", 4, 4, 1).WithData(16),
         "Texture format not handled for file"},
        {"no pixel-format flag", noFlags.WithData(64), "Texture format not handled for file"},
        {"header cut short",
         []
         {
             // A full header takes 128 bytes, so 100 ends inside it and the importer must check
             // the length before it reads the fields.
             auto b = tDDSFile::Compressed("DXT1", 4, 4, 1).Header();
             b.resize(100);
             return b;
         }(),
         "shorter than a DDS header"},
        {"data cut short", tDDSFile::Compressed("DXT1", 8, 8, 2).WithData(39), "fewer bytes than its header"},
        {"sides whose product overflows", huge.WithData(64), "fewer bytes than its header"},
        {"four-byte pixels of huge sides", hugeRgb.WithData(64), "fewer bytes than its header"},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        // A new log for each row keeps the warnings of earlier rows out of the count.
        MXTestLogInterface log;
        tImported imported = ImportDDS(c.m_aBytes);
        EXPECT_FALSE(imported.m_pTexture);
        EXPECT_FALSE(imported.m_pPayload);
        EXPECT_EQ(log.Count(c.m_szWarning), 1);
    }
}

TEST(DDSImporter, InterfaceTexturesUseTheirOwnType)
{
    MXResourceImporter_DDS_Scaleform importer;
    // Same conversion as the plain DDS importer but another descriptor, and the descriptor decides
    // the import folder and the type name. The raw data type must stay the shared one, since
    // Import casts the result to it.
    EXPECT_EQ(importer.GetDescriptor(), MXResourceDescriptor_Core_Texture_Scaleform::GetInstance());
    EXPECT_STREQ(importer.GetDescriptor()->GetImportFolder(), "interface");
    EXPECT_STREQ(importer.GetDescriptor()->GetShortName(), "scaleform_texture");
    EXPECT_EQ(importer.GetDescriptor()->GetRawDataType(),
              MXResourceDescriptor_Core_Texture::GetInstance()->GetRawDataType());
    tImported imported = Import(importer, tDDSFile::Compressed("DXT1", 4, 4, 1).WithData(8));
    ASSERT_TRUE(imported.m_pTexture);
    EXPECT_EQ(imported.m_pTexture->m_eFormat, FORMAT_DXT1);
}

// --- Texture arrays -------------------------------------------------------------------------------------

class TexArrayImporter : public testing::Test
{
protected:
    TexArrayImporter()
    {
        m_pFiles = std::make_unique<MXFileSystemManager>();
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP,
                                  (m_Scratch.Path().string() + "/").c_str());
        // A non-fatal check, since the fatal ones return from the function and can't be used in a
        // constructor.
        EXPECT_TRUE(m_pFiles->AddSearchPath(".\\", MXFileSystemInterface::FLAG_ALL));
    }
    void WriteLayer(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // Binary mode keeps bytes of value 10 from being expanded to two on Windows, which would
        // shift the data. The stream closes when the function returns, so the file is complete
        // before an import opens it.
        std::ofstream out(m_Scratch.File("import/common/texture/" + name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    tImported ImportText(const std::string& text)
    {
        MXResourceImporter_TexArray importer;
        // The resource name "array" is what the importer's warnings quote.
        return Import(importer, std::vector<uint8_t>(text.begin(), text.end()), "array");
    }

    // Declared before the manager, so it is destroyed after it: the folder still exists while the
    // manager shuts down.
    tScratchFolder m_Scratch;
    std::unique_ptr<MXFileSystemManager> m_pFiles;
};

TEST_F(TexArrayImporter, AMissingLayerLeavesTheLastLevelEmpty)
{
    // 40 bytes are the two mips of a 6x6 DXT1, 32 + 8. The second argument differs between the
    // files and shows up in their first data byte, which tells below which file filled which
    // level.
    WriteLayer("first.dds", tDDSFile::Compressed("DXT1", 6, 6, 2).WithData(40, 1));
    WriteLayer("third.dds", tDDSFile::Compressed("DXT1", 6, 6, 2).WithData(40, 3));
    MXTestLogInterface log;
    tImported imported = ImportText(
        "<array><layer>first.dds</layer><layer>second.dds</layer><layer>third.dds</layer></array>");
    ASSERT_TRUE(imported.m_pTexture);
    EXPECT_EQ(log.Count("Failed to load texture 'import\\common\\texture\\second.dds' for texarray 'array'"),
              1);
    // Depth counts the layers named in the description, including the one that failed to load. The
    // loaded ones move up, so third.dds sits at index 1 and the last index stays without mips. A
    // level index therefore matches a layer's position only when all layers load.
    EXPECT_EQ(imported.m_pTexture->m_ulDepth, 3u);
    EXPECT_EQ(imported.m_pTexture->m_eFormat, FORMAT_DXT1);
    EXPECT_EQ(imported.m_pTexture->m_ulWidth, 6u);
    const auto& levels = imported.m_pPayload->m_aLevels;
    ASSERT_EQ(levels.size(), 3u);
    // Layers count whole blocks as single textures do: 6x6 is 2x2 blocks, 3x3 one.
    EXPECT_EQ(MipSizes(levels[0]), (std::vector<uint64_t>{32, 8}));
    EXPECT_EQ(MipSizes(levels[1]), (std::vector<uint64_t>{32, 8}));
    EXPECT_EQ(levels[0].m_aMips[0].m_aPixelData[0], 1);
    EXPECT_EQ(levels[1].m_aMips[0].m_aPixelData[0], 3);
    EXPECT_TRUE(levels[2].m_aMips.empty());
}

TEST_F(TexArrayImporter, LayersOutsideTheTextureFolderAreNotOpened)
{
    WriteLayer("inside.dds", tDDSFile::Compressed("DXT1", 4, 4, 1).WithData(8));
    // A file two levels up from the texture folder: a pasted ".." would reach it.
    {
        std::ofstream out(m_Scratch.File("import/secret.dds"), std::ios::binary);
        const auto bytes = tDDSFile::Compressed("DXT1", 4, 4, 1).WithData(8);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    MXTestLogInterface log;
    // This path names a file that exists inside the texture folder and is refused all the same: an
    // absolute path is judged by its form, not by where it ends.
    const std::string absolute = m_Scratch.Path().string() + "/import/common/texture/inside.dds";
    tImported imported = ImportText("<array><layer>..\\..\\secret.dds</layer><layer>" + absolute +
                                    "</layer><layer>inside.dds</layer></array>");
    ASSERT_TRUE(imported.m_pTexture);
    // Both refused layers warn, yet the import goes on. The one accepted layer lands in level 0,
    // and depth keeps counting all three.
    EXPECT_EQ(log.Count("leaves the texture folder"), 2);
    EXPECT_EQ(imported.m_pTexture->m_ulDepth, 3u);
    EXPECT_EQ(imported.m_pPayload->m_aLevels[0].m_aMips.size(), 1u);
    EXPECT_TRUE(imported.m_pPayload->m_aLevels[1].m_aMips.empty());
}

// Unlike a missing layer, which only leaves a gap, a layer whose format isn't handled ends the
// whole import, and so does a text without a root element.
TEST_F(TexArrayImporter, BadDescriptionsAndLayersGiveNoTexture)
{
    WriteLayer("odd.dds", tDDSFile::Compressed("ATI1", 4, 4, 1).WithData(8));
    struct tCase
    {
        const char* m_szText;
        const char* m_szWarning;
    };
    const tCase cases[] = {
        {"", "has no root element"},
        {"<array><layer>odd.dds</layer></array>", "Texture format not handled for file"},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szText);
        MXTestLogInterface log;
        tImported imported = ImportText(c.m_szText);
        EXPECT_FALSE(imported.m_pTexture);
        EXPECT_FALSE(imported.m_pPayload);
        EXPECT_EQ(log.Count(c.m_szWarning), 1);
    }
}

// --- Fonts ----------------------------------------------------------------------------------------------

namespace
{
// Font counterpart of Import. A font comes back as one object, so the payload pointer has to stay
// null, and that is checked on each call. An empty text yields an empty stream, as in Import.
std::unique_ptr<MXProjectData_Core_Font> ImportFont(const std::string& text)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXIOStream_MemoryDynamic stream;
    if (!text.empty())
    {
        stream.Write(text.data(), text.size());
        stream.Seek(0);
    }
    MXResourceImporter_Font importer;
    void* payload = nullptr;
    auto* font = static_cast<MXProjectData_Core_Font*>(
        importer.ConvertToRaw(payload, &NamedResource("debug"), &stream, nullptr));
    EXPECT_EQ(payload, nullptr);
    return std::unique_ptr<MXProjectData_Core_Font>(font);
}

// Wraps character elements in a description that is otherwise complete. The count attribute is
// passed apart from the elements, so tests can make the two disagree, and the scale attributes can
// be replaced to break only that part.
std::string FontText(const std::string& chars, const char* count = "2",
                     const char* common = "scaleW=\"256\" scaleH=\"128\"")
{
    return std::string("<font><info size=\"32\"/><common ") + common +
           "/><pages><page id=\"0\" file=\"debug_0.dds\"/></pages><chars count=\"" + count + "\">" + chars +
           "</chars></font>";
}
} // namespace

TEST(FontImporter, CharactersGetTheirCellsAndTextureCoordinates)
{
    // Three elements are passed while the count says 2: the count doesn't limit how many are read.
    // The character with id 300 lies outside the 256 cells of the table.
    auto font =
        ImportFont(FontText("<char id=\"65\" x=\"10\" y=\"20\" width=\"8\" height=\"12\" xoffset=\"-2\" "
                            "yoffset=\"3\" xadvance=\"9\" page=\"0\"/>"
                            "<char id=\"300\" x=\"1\" y=\"1\" width=\"1\" height=\"1\" xadvance=\"50\"/>"
                            "<char id=\"66\" x=\"30\" y=\"0\" width=\"4\" height=\"4\"/>"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->m_strName, "debug");
    EXPECT_EQ(font->m_ulFontSize, 32u);
    EXPECT_EQ(font->m_strFontPage, "debug_0.dds");
    // The table has a fixed 256 cells indexed by character id, so a lookup needs no search, and
    // ids without an element keep an empty cell.
    ASSERT_EQ(font->m_apCharacters.size(), 256u);

    const MXProjectData_Core_Font_Character& a = font->m_apCharacters[65];
    EXPECT_EQ(a.m_ulId, 65u);
    EXPECT_EQ(a.m_vPos.x, 10.0f);
    EXPECT_EQ(a.m_vSize.y, 12.0f);
    // Texture coordinates are the pixel box divided by the page size: 10 / 256 and 20 / 128 for
    // the minimum, (10 + 8) / 256 and (20 + 12) / 128 for the maximum.
    EXPECT_FLOAT_EQ(a.m_vUV.m_vMin.x, 0.0390625f);
    EXPECT_FLOAT_EQ(a.m_vUV.m_vMin.y, 0.15625f);
    EXPECT_FLOAT_EQ(a.m_vUV.m_vMax.x, 0.0703125f);
    EXPECT_FLOAT_EQ(a.m_vUV.m_vMax.y, 0.25f);
    // Negative offsets read as unsigned numbers: 0.
    EXPECT_EQ(a.m_vOffset.x, 0);
    EXPECT_EQ(a.m_vOffset.y, 3);
    EXPECT_EQ(a.m_slAdvanceX, 9);

    // Id 300 is skipped before its attributes count: 66 keeps 65's advance and offsets.
    const MXProjectData_Core_Font_Character& b = font->m_apCharacters[66];
    EXPECT_EQ(b.m_ulId, 66u);
    EXPECT_EQ(b.m_slAdvanceX, 9);
    EXPECT_EQ(b.m_vOffset.y, 3);
    EXPECT_FLOAT_EQ(b.m_vUV.m_vMax.x, 34.0f / 256.0f);

    // A cell without a character has id 0 and an inverted box, with its minimum above its maximum,
    // so it can't be mistaken for a real area of the page.
    const MXProjectData_Core_Font_Character& none = font->m_apCharacters[67];
    EXPECT_EQ(none.m_ulId, 0u);
    EXPECT_EQ(none.m_vUV.m_vMin.x, FLT_MAX);
    EXPECT_EQ(none.m_vUV.m_vMax.y, -FLT_MAX);
}

TEST(FontImporter, NoCharacterElementsGiveEmptyCells)
{
    // A count of 1 with no elements still gives a font: the count attribute alone passes the check
    // for characters. With a count of 0 the same text is refused, as a later test shows.
    auto font = ImportFont(FontText("", "1"));
    ASSERT_TRUE(font);
    ASSERT_EQ(font->m_apCharacters.size(), 256u);
    for (const MXProjectData_Core_Font_Character& character : font->m_apCharacters)
        EXPECT_EQ(character.m_vUV.m_vMin.y, FLT_MAX);
}

TEST(FontImporter, AnEmptyDescriptionIsAWarning)
{
    MXTestLogInterface log;
    EXPECT_FALSE(ImportFont(""));
    EXPECT_EQ(log.Count("Empty debug font file!"), 1);
}

// Font descriptions are outside data: a broken one is refused with its reason, and the program goes on.
TEST(FontImporter, BrokenDescriptionsAreRefusedWithAWarning)
{
    struct tCase
    {
        std::string m_strText;
        const char* m_szWarning;
    };
    // Each row gets past the earlier checks and fails at its own. A missing scaleW is treated like
    // 0, which would otherwise be a divisor for the texture coordinates. The last row has a page
    // element but no characters, so it passes the page check and stops at the next one.
    const tCase cases[] = {
        {FontText("", "1", "scaleW=\"0\" scaleH=\"128\""), "Bad font size"},
        {FontText("", "1", "scaleH=\"128\""), "Bad font size"},
        {"<font><common scaleW=\"1\" scaleH=\"1\"/></font>", "missing 'info' tag"},
        {"<font><info/><common scaleW=\"1\" scaleH=\"1\"/><pages/></font>",
         "No font page was present for debug font"},
        {FontText("", "0"), "No font characters were present"},
        {"<font><info/><common scaleW=\"1\" scaleH=\"1\"/><pages><page/></pages></font>",
         "No font characters were present"},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szWarning);
        MXTestLogInterface log;
        EXPECT_FALSE(ImportFont(c.m_strText));
        // This form of Count also takes the log level, so a message raised at another level
        // doesn't count.
        EXPECT_EQ(log.Count(MX_LOG_WARNING, c.m_szWarning), 1);
    }
}

// --- Interface movies -----------------------------------------------------------------------------------

TEST(InterfaceImporter, TheWholeMovieIsKept)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    // The zero in fourth place shows that the content is taken by length: handled as a C string,
    // it would end after three of the seven bytes.
    std::vector<uint8_t> movie = {'G', 'F', 'X', 0, 1, 2, 0xFF};
    MXIOStream_Memory stream(movie.data(), movie.size());
    MXResourceImporter_Interface importer;
    void* payload = nullptr;
    std::unique_ptr<MXProjectData_Core_Raw_Interface> raw(static_cast<MXProjectData_Core_Raw_Interface*>(
        importer.ConvertToRaw(payload, &NamedResource("hud"), &stream, nullptr)));
    ASSERT_TRUE(raw);
    EXPECT_EQ(payload, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(raw->m_acBin.begin(), raw->m_acBin.end()), movie);
    EXPECT_STREQ(importer.GetSourceExtension(), "gfx");
}

// --- Stored layouts -------------------------------------------------------------------------------------

namespace
{
// Lists the members in the order the reflected type holds them. The tests compare it with an
// ordered list, so a member that is added, renamed or moved fails them as well as one that is
// removed.
std::vector<std::string> ImporterMemberNames(const MXReflectedDataType* type)
{
    std::vector<std::string> names;
    for (const MXReflectedPrimitive* member : type->GetMembers())
        names.push_back(member->m_strName);
    return names;
}
} // namespace

TEST(TextureData, StoredLayoutAndDefaults)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    // Render data name the raw texture before its declaration runs; the declaration completes that type.
    MXReflectedDataType* named = MXForwardDeclareReflectedDataType("MXProjectData_Core_Raw_Texture");
    EXPECT_EQ(MXProjectData_Core_Raw_Texture::GetReflectedDataType(), named);
    EXPECT_EQ(ImporterMemberNames(named),
              (std::vector<std::string>{"m_bIsStatic", "m_strName", "m_XRefGUID", "m_ulLocalIndex",
                                        "m_ulWidth", "m_ulHeight", "m_eFormat", "m_eDims", "m_ulDepth",
                                        "m_pRunResource", "m_bAllowMipSkip"}));
    EXPECT_EQ(ImporterMemberNames(MXProjectData_Core_Raw_Texture_Payload::GetReflectedDataType()),
              std::vector<std::string>{"m_aLevels"});
    EXPECT_EQ(ImporterMemberNames(MXProjectData_Core_Font::GetReflectedDataType()),
              (std::vector<std::string>{"m_strName", "m_XRefGUID", "m_ulLocalIndex", "m_apCharacters",
                                        "m_ulFontSize", "m_strFontPage"}));
    EXPECT_EQ(ImporterMemberNames(MXProjectData_Core_Raw_Interface::GetReflectedDataType()),
              (std::vector<std::string>{"m_acBin", "m_strName", "m_XRefGUID", "m_ulLocalIndex"}));

    MXProjectData_Core_Raw_Texture texture;
    EXPECT_FALSE(texture.m_bIsStatic);
    EXPECT_EQ(texture.m_ulDepth, 1u);
    EXPECT_TRUE(texture.m_bAllowMipSkip);
    // The name is set after construction and the lookup must still find this very object, so name
    // lookup has to follow later changes of m_strName.
    texture.m_strName = "stone";
    EXPECT_EQ(MXProjectData_Core_Raw_Texture::FindByName("stone"), &texture);

    MXResourceDescriptor* plain = MXResourceDescriptor_Core_Texture::GetInstance();
    MXResourceDescriptor* movie = MXResourceDescriptor_Core_Texture_Scaleform::GetInstance();
    EXPECT_STREQ(plain->GetTypeName(), "Rendering_Texture");
    EXPECT_STREQ(plain->GetImportFolder(), "texture");
    EXPECT_FALSE(plain->ImportsAtStartup());
    EXPECT_TRUE(movie->ImportsAtStartup());
    // Both descriptors share the payload type, while their resource types must differ or interface
    // textures couldn't be told apart from plain ones.
    EXPECT_EQ(movie->GetPayloadDataType(), plain->GetPayloadDataType());
    EXPECT_NE(movie->GetResourceType(), plain->GetResourceType());
}
