// mxpack: packs a folder into one pack file the engine mounts.
//   mxpack <folder> <output.pak> [--data-key N] [--name-key N]
// Keys default to the engine's settings; numbers may be decimal or 0x-prefixed hexadecimal.
#include "MXPackWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: mxpack <folder> <output.pak> [--data-key N] [--name-key N]\n");
    return 2;
}

bool ParseKey(const char* text, unsigned long limit, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul(text, &end, 0);
    return *text && *end == '\0' && text[0] != '-' && value <= limit;
}
} // namespace

int main(int argc, char** argv)
{
    std::string folder, output;
    tPackWriterOptions options;
    for (int i = 1; i < argc; ++i)
    {
        unsigned long value = 0;
        if (std::strcmp(argv[i], "--data-key") == 0 && i + 1 < argc)
        {
            if (!ParseKey(argv[++i], 0xFF, value))
                return Usage();
            options.m_Scramble.m_ucDataKey = static_cast<uint8_t>(value);
        }
        else if (std::strcmp(argv[i], "--name-key") == 0 && i + 1 < argc)
        {
            if (!ParseKey(argv[++i], 0xFFFF, value))
                return Usage();
            options.m_Scramble.m_usNameKey = static_cast<uint16_t>(value);
        }
        else if (argv[i][0] == '-')
            return Usage();
        else if (folder.empty())
            folder = argv[i];
        else if (output.empty())
            output = argv[i];
        else
            return Usage();
    }
    if (folder.empty() || output.empty())
        return Usage();

    MXPackWriter writer;
    std::string error;
    if (!writer.AddFolder(folder, error) || !writer.WriteFile(output, options, error))
    {
        std::fprintf(stderr, "mxpack: %s\n", error.c_str());
        return 1;
    }
    std::printf("mxpack: %zu files packed into %s\n", writer.GetMemberCount(), output.c_str());
    return 0;
}
