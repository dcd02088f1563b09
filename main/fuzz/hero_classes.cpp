// Arbitrary bytes as the hero classes or as the hero's prefab that the global configuration names.
#include "GameDataFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tGameDataFuzzer s_Fuzzer({
        {"gh_heroclasses", "sample", "GHProjectData_HeroClassesTopLevel"},
        {"actorprefab", "hero_gunner", "MXProjectData_Core_Raw_ActorPrefab"},
    });
    s_Fuzzer.Run(data, size);
    return 0;
}
