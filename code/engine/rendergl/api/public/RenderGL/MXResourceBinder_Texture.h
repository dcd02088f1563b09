// Binds cooked "ogl" textures: makes the device texture and its cooked handle, frees the uploaded mips and
// hangs the handle on the raw texture, where render code finds it. Unbinding takes the handle off the raw
// texture first and destroys texture and handle only once no render job can still be reading them.
//
// The device texture is made on a thread with a GL context: the loader thread's shared context when one is
// free (fenced before the load reports done), else the main thread's in the final phase.
#pragma once

#include "ResourceSystem/MXResourceBinder.h"

class MXResourceBinder_Texture final : public MXResourceBinder
{
public:
    // The state after binding when no texture could be made; it draws black.
    static constexpr int32_t kBindFailed = 5;

    int32_t BindData(MXResource* resource, int32_t phase, void* cookedObject,
                     MXReflectedDataType* cookedType) override;
    int32_t UnbindData(MXResource* resource, int32_t phase, void* cookedObject,
                       MXReflectedDataType* cookedType) override;
};
