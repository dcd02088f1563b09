// Arbitrary bytes as a mob's prefab or as the mob components (bodies, weapons, modifiers) the mobs are
// made of, for the mobs placed in the mission's chunks.
#include "GameDataFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tGameDataFuzzer s_Fuzzer({
        {"gh_mobcomponents", "sample_mobs", "GHProjectData_MobComponents"},
        {"actorprefab", "mob_brawler", "MXProjectData_Core_Raw_ActorPrefab"},
        {"actorprefab", "mob_shooter", "MXProjectData_Core_Raw_ActorPrefab"},
        {"actorprefab", "mob_jumper", "MXProjectData_Core_Raw_ActorPrefab"},
        {"actorprefab", "mob_patroller", "MXProjectData_Core_Raw_ActorPrefab"},
        {"actorprefab", "mob_charger", "MXProjectData_Core_Raw_ActorPrefab"},
        {"actorprefab", "mob_worm", "MXProjectData_Core_Raw_ActorPrefab"},
    });
    s_Fuzzer.Run(data, size);
    return 0;
}
