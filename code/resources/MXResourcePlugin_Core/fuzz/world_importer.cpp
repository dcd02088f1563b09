// Arbitrary bytes as an earlier-product world export: every input ends in a world or in the kept (here
// absent) data with a warning; never in a crash, a sanitizer report or a fatal stop.
#include "ImporterFuzzInput.h"
#include "Importers/MXActorImporters.h"
#include "ProjectData/MXProjectData_Core_Actor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0)
        FuzzActorImporter<MXProjectData_Core_Raw_ActorWorld, MXResourceImporter_VelmoraWorld>(data, size);
    return 0;
}
