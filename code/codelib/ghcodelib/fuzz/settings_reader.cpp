// Arbitrary bytes as saved settings ("settingsv5") read from the user's storage.
#include "SavedContainerFuzz.h"
#include "playerdata/GHPlayerDataTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSavedContainer<GHPlayerConfigSettings>(data, size);
    return 0;
}
