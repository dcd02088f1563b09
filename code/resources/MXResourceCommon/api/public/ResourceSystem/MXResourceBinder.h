// Turns a freshly loaded cooked part into what the runtime uses (a render texture, a sound) and takes it
// down again. Registered per type, platform and render API; the loader passes the matching one.
#pragma once

#include <cstdint>

class MXResource;
class MXReflectedDataType;

class MXResourceBinder
{
public:
    virtual ~MXResourceBinder() = default;
    // Returns the next load phase: 1 lockstep on the main thread, 3 final on the main thread, 4 done.
    // The cooked object is null when the cooked file did not load.
    virtual int32_t BindData(MXResource* resource, int32_t phase, void* cookedObject,
                             MXReflectedDataType* cookedType) = 0;
    // Returns 3 when the unbind is complete, else the phase to be called again with.
    virtual int32_t UnbindData(MXResource* resource, int32_t phase, void* cookedObject,
                               MXReflectedDataType* cookedType) = 0;
};
