// Arbitrary bytes as a texture-array description over a folder of layer files made here (good, odd-sized,
// cut short, of an unhandled format): every input ends in a texture whose levels match its depth, or in a
// refusal with a warning; never in a crash, a sanitizer report, a fatal stop or a file opened outside the
// texture folder.
#include "FileManager/MXFileSystemManager.h"
#include "ImporterFuzzInput.h"
#include "Importers/MXCoreImporters.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<uint8_t> DDS(uint32_t width, uint32_t height, uint32_t mips, const char* fourCC, size_t dataBytes)
{
    std::vector<uint8_t> bytes(128, 0);
    auto put = [&](size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); };
    std::memcpy(bytes.data(), "DDS ", 4);
    put(4, 124);
    put(12, height);
    put(16, width);
    put(28, mips);
    put(76, 32);
    if (fourCC)
    {
        put(80, 0x4);
        std::memcpy(bytes.data() + 84, fourCC, 4);
    }
    else
    {
        put(80, 0x41);
        put(88, 32);
        put(92, 0xFF0000), put(96, 0xFF00), put(100, 0xFF), put(104, 0xFF000000);
    }
    for (size_t at = 0; at < dataBytes; ++at)
        bytes.push_back(static_cast<uint8_t>(at));
    return bytes;
}

// The layer folder and a file system on it, made once per process and removed at its exit.
struct tLayerFolder
{
    tLayerFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "mxfuzz-texarray-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_Root = pattern;
        const std::filesystem::path textures = m_Root / "import" / "common" / "texture";
        std::filesystem::create_directories(textures);
        auto write = [&](const char* name, const std::vector<uint8_t>& bytes)
        {
            std::ofstream(textures / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        };
        write("a.dds", DDS(8, 8, 2, "DXT1", 40));
        write("b.dds", DDS(6, 6, 3, "DXT1", 48));
        write("c.dds", DDS(5, 3, 3, nullptr, 60 + 8 + 4));
        write("short.dds", DDS(8, 8, 4, "DXT5", 100));
        write("odd.dds", DDS(4, 4, 1, "ATI2", 16));
        // Outside the texture folder: a layer must never reach it.
        write("../../secret.dds", DDS(4, 4, 1, "DXT1", 8));
        m_pFiles = std::make_unique<MXFileSystemManager>();
        m_pFiles->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, (m_Root.string() + "/").c_str());
        m_pFiles->AddSearchPath(".\\", MXFileSystemInterface::FLAG_ALL);
    }
    ~tLayerFolder()
    {
        m_pFiles.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }
    std::filesystem::path m_Root;
    std::unique_ptr<MXFileSystemManager> m_pFiles;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0; // a memory stream needs a buffer
    static tLayerFolder s_Folder;
    MXResourceImporter_TexArray importer;
    const tFuzzedTexture imported(importer, data, size);
    return 0;
}
