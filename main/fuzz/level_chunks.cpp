// Arbitrary bytes as one file of the mission's level: a chunk (the start, the exit or one between), a
// dressing placed in the chunks, the layer of chunk slots, or the chunk tags that choose among them.
#include "GameDataFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tGameDataFuzzer s_Fuzzer({
        {"actorprefab", "chunk_start", "MXProjectData_Core_Raw_ActorPrefab"},
        {"actorprefab", "chunk_exit", "MXProjectData_Core_Raw_ActorPrefab"},
        {"actorprefab", "chunk_arena", "MXProjectData_Core_Raw_ActorPrefab"},
        {"actorprefab", "chunk_corridor_low", "MXProjectData_Core_Raw_ActorPrefab"},
        {"actorprefab", "subchunk_crates", "MXProjectData_Core_Raw_ActorPrefab"},
        {"actorprefab", "subchunk_pillars", "MXProjectData_Core_Raw_ActorPrefab"},
        {"actorlayer", "mission_chunks", "MXProjectData_Core_Raw_ActorLayer"},
        {"gh_tags", "chunk_tags", "GHProjectData_TagTopLevel"},
    });
    s_Fuzzer.Run(data, size);
    return 0;
}
