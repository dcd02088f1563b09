// Attaches cooked shaders to the GL device: each cooked pass becomes a device pass, bound to the pass
// reference of its name and registered with the shader system as a one-pass technique. GL objects are made
// on the main thread, where the device's context is current.
//
// Unbinding only clears the references: the render job may still hold a pass it fetched earlier in the
// frame. Unbound device passes are kept by the binder until it goes (after the renderer's last frame), and
// the shader system's techniques keep theirs too, so no pass is freed under a frame.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "ResourceSystem/MXResourceBinder.h"

#include <mutex>
#include <vector>

class MXCompiledShaderPass;

class MXResourceBinder_Shader final : public MXResourceBinder
{
public:
    int32_t BindData(MXResource* resource, int32_t phase, void* cookedObject,
                     MXReflectedDataType* cookedType) override;
    int32_t UnbindData(MXResource* resource, int32_t phase, void* cookedObject,
                       MXReflectedDataType* cookedType) override;

    size_t GetRetiredCount();

private:
    std::mutex m_Lock;
    std::vector<MXRefPtr<MXCompiledShaderPass>> m_apRetired;
};
