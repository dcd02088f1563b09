// Arbitrary bytes as the project file ("project.xml", read at every start): every input is taken or
// refused; the data path that comes out is an engine folder path, and nothing crashes or leaks.
#include "ResourceSystem/MXProjectConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string s_Path = []
    {
        std::freopen("/dev/null", "w", stdout);
        char path[] = "/tmp/kelvaran-fuzz-project-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0)
            std::abort();
        close(fd);
        return std::string(path);
    }();
    static const bool s_bRemovedAtExit = std::atexit([] { unlink(s_Path.c_str()); }) == 0;
    (void)s_bRemovedAtExit;
    FILE* file = std::fopen(s_Path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    MXProjectConfig config;
    config.m_strDataPath = "\\root\\";
    if (config.ReadFromFile(s_Path.c_str()) &&
        (config.m_strDataPath.empty() || config.m_strDataPath.back() != '\\'))
        std::abort();
    return 0;
}
