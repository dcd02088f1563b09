// Arbitrary bytes as a physics collection source (the XML a ragdoll's bodies and joints come from): it is
// read whole or refused with a reason, and what was read writes to cooked bytes that read back equal.
#include "Physics/MXPhysicsRagdoll.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> text(data, data + size);
    text.push_back(0); // the importer keeps sources 0-terminated
    MXPhysicsCollection collection;
    std::string error;
    if (!MXPhysicsCollection::ReadXml(text, collection, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    std::vector<uint8_t> cooked;
    collection.Write(cooked);
    MXPhysicsCollection again;
    if (!MXPhysicsCollection::Read(cooked.data(), cooked.size(), again) || !(again == collection))
        std::abort();
    return 0;
}
