// Arbitrary bytes as the program's command line ("/build <n>", "+connect_lobby <id>", "/language
// <word>"), read by the LAN platform services at start: any line gives a build number, a lobby (0: none)
// and a language override of at most 64 characters, and a language. Nothing crashes or stops the program.
#include "MessageSystem/MXMessageInterface.h"
#include "Platform/MXPlatformServiceLan.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bReady = []
    {
        char folder[] = "/tmp/kelvaran-fuzz-commandline-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        setenv("XDG_DATA_HOME", folder, 1);
        // No lobby traffic: the services listen on loopback only.
        setenv("KELVARAN_LAN", "loopback", 1);
        std::freopen("/dev/null", "w", stdout);
        // As the program does before it makes the services.
        MXMessageInterface::CreateMessageSystem();
        std::atexit([] { std::filesystem::remove_all(std::getenv("XDG_DATA_HOME")); });
        return true;
    }();
    (void)s_bReady;
    // The program joins its arguments into one line, which never holds a 0 byte.
    std::string line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find('\0'));
    MXPlatformServiceLan services;
    services.Initialize(line.c_str());
    // An unknown word is only warned about: the language falls back to English.
    if (services.GetLanguageOverride().size() > 64)
        std::abort();
    services.GetLanguage();
    return 0;
}
