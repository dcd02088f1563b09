// Arbitrary bytes as the LAN user's files: what comes before the first 0 byte is "user.txt", the rest the
// user's "stats.txt". Both are read at every start; any content gives a user with an id and a usable name,
// and nothing crashes or stops the program.
#include "Platform/MXPlatformFiles.h"
#include "Platform/MXPlatformLanProfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string s_Base = []
    {
        char folder[] = "/tmp/kelvaran-fuzz-user-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        setenv("XDG_DATA_HOME", folder, 1);
        // One user folder for every input, so "stats.txt" is always read.
        setenv("KELVARAN_USER_ID", "1", 1);
        std::freopen("/dev/null", "w", stdout);
        const std::string base = folder;
        if (!MXMakeFolders(base + "/Kelvaran/1"))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(std::getenv("XDG_DATA_HOME")); });
        return base;
    }();
    size_t split = 0;
    while (split < size && data[split] != 0)
        ++split;
    WriteFile(s_Base + "/Kelvaran/user.txt", data, split);
    const size_t rest = split < size ? split + 1 : size;
    WriteFile(s_Base + "/Kelvaran/1/stats.txt", data + rest, size - rest);

    MXPlatformLanProfile profile;
    for (const char c : profile.GetPersonaName())
    {
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F)
            std::abort();
    }
    if (profile.GetPersonaName().empty() || profile.GetUserId() == 0)
        std::abort();
    // Damaged files are kept aside: clear them, or every run would add one.
    for (const auto& entry : std::filesystem::directory_iterator(s_Base + "/Kelvaran"))
        if (entry.path().filename().string().rfind("user.txt.unreadable-", 0) == 0)
            std::filesystem::remove(entry.path());
    return 0;
}
