// Arbitrary bytes as the global configuration: the player, mob, loot and mission blocks, the hero's
// prefab and the world codes every world is made with.
#include "GameDataFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tGameDataFuzzer s_Fuzzer({
        {"gh_globalconfig", "globalconfig", "GHProjectData_GlobalConfig"},
    });
    s_Fuzzer.Run(data, size);
    return 0;
}
