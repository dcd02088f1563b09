// Deep copies go through an in-memory archive, so they follow the archive's rules exactly: owned objects
// are copied once each, cross-references keep pointing at the registered objects, every GUID is new.
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Reflection/MXReflectionSystem.h"

void* MXReflectionSystem::Clone(const void* object, MXReflectedDataType* type)
{
    if (!object)
        return nullptr;
    MXIOStream_MemoryDynamic stream;
    Serialize(&stream, object, type, nullptr, true);
    stream.Seek(0);
    return Deserialize(&stream, nullptr, true, true, true);
}
