// Arbitrary bytes as a loot table or as the equipment tables the loot rolls its items from; the mission's
// mobs are killed so that their loot drops.
#include "GameDataFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tGameDataFuzzer s_Fuzzer({
        {"gh_loottables", "sample", "GHProjectData_LootTableTopLevel"},
        {"gh_loottables", "pickups", "GHProjectData_LootTableTopLevel"},
        {"gh_loottables", "boss", "GHProjectData_LootTableTopLevel"},
        {"gh_equiptables", "sample", "GHProjectData_EquipmentTableTopLevel"},
    });
    s_Fuzzer.Run(data, size);
    return 0;
}
