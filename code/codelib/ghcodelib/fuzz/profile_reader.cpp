// Arbitrary bytes as a saved profile ("savegamev2") read from the user's storage.
#include "SavedContainerFuzz.h"
#include "playerdata/GHPlayerDataTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSavedContainer<GHPlayerData>(data, size);
    return 0;
}
