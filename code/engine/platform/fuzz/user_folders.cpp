// Arbitrary bytes as a user file beside two user folders and the names they keep: up to the first 0 byte
// "user.txt", up to the second the first folder's "name.txt", the rest the second's. A changed, cut or
// foreign user file, and names of any bytes, give a user with an id, a folder that is there and a usable
// name; a switch to either folder reads its name. Nothing crashes or stops the program.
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
constexpr const char* kFirst = "123456789";
constexpr const char* kSecond = "987654321";

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

// The next part of the input, up to a 0 byte or the end.
size_t Part(const uint8_t* data, size_t size, size_t from)
{
    size_t end = from;
    while (end < size && data[end] != 0)
        ++end;
    return end;
}

void ExpectUsableName(const std::string& name)
{
    if (name.empty())
        std::abort();
    for (const char c : name)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F)
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string s_Base = []
    {
        char folder[] = "/tmp/kelvaran-fuzz-folders-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        setenv("XDG_DATA_HOME", folder, 1);
        unsetenv("KELVARAN_USER_ID");
        std::freopen("/dev/null", "w", stdout);
        std::atexit([] { std::filesystem::remove_all(std::getenv("XDG_DATA_HOME")); });
        return std::string(folder);
    }();
    const std::string root = s_Base + "/Kelvaran";
    // Each input starts from the same two users and nothing else.
    std::filesystem::remove_all(root);
    if (!MXMakeFolders(root + "/" + kFirst) || !MXMakeFolders(root + "/" + kSecond))
        std::abort();
    const size_t user = Part(data, size, 0);
    WriteFile(root + "/user.txt", data, user);
    const size_t firstFrom = user < size ? user + 1 : size;
    const size_t first = Part(data, size, firstFrom);
    WriteFile(root + "/" + kFirst + "/name.txt", data + firstFrom, first - firstFrom);
    const size_t secondFrom = first < size ? first + 1 : size;
    WriteFile(root + "/" + kSecond + "/name.txt", data + secondFrom, size - secondFrom);

    MXPlatformLanProfile profile;
    ExpectUsableName(profile.GetPersonaName());
    if (profile.GetUserId() == 0 || profile.GetUserFolder().empty() ||
        !std::filesystem::is_directory(profile.GetUserFolder()))
        std::abort();
    for (const char* id : {kFirst, kSecond})
    {
        if (!profile.SwitchToLocalUser(std::strtoull(id, nullptr, 10)))
            std::abort();
        ExpectUsableName(profile.GetPersonaName());
    }
    return 0;
}
