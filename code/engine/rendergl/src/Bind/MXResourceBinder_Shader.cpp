/*
 * Wraps each cooked shader pass in a device pass, makes it reachable by name and as a technique,
 * and withdraws it on unbind. The cooked record keeps the device passes between the two calls;
 * unbinding moves them to a retired list guarded by a lock.
 */
#include "RenderGL/MXResourceBinder_Shader.h"

#include "RenderGL/MXCompiledShaderPass_GL.h"
#include "Rendering/MXConstantBuffer.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXShaderSystem.h"
#include "ResourceSystem/MXResourceContexts.h"

int32_t MXResourceBinder_Shader::BindData(MXResource*, int32_t phase, void* cookedObject,
                                          MXReflectedDataType* cookedType)
{
    // A missing or foreign record counts as complete, not as failed, so nothing is bound and no
    // warning is given.
    if (!cookedObject || cookedType != MXProjectData_Core_Cooked_Shader::GetReflectedDataType())
        return PHASE_LOAD_COMPLETE;
    // Programs and samplers need the device's context: on the main thread.
    if (phase != PHASE_LOAD_FINAL_MAINTHREAD && phase != PHASE_LOAD_LOCKSTEP_MAINTHREAD)
        return PHASE_LOAD_FINAL_MAINTHREAD;
    auto* cooked = static_cast<MXProjectData_Core_Cooked_Shader*>(cookedObject);
    for (MXCompiledShaderPass* pass : cooked->m_apShaders)
    {
        if (!pass)
            continue;
        MXRefPtr<MXCompiledShaderPass> device(new MXCompiledShaderPass_GL(pass));
        // A pass whose name has no reference is still wrapped, kept and registered.
        if (MXCompiledShaderPass_Ref* reference =
                MXCompiledShaderPass_Ref::FindByName(pass->m_strName.c_str()))
            reference->SetCompiledPass(device.get());
        cooked->m_apDevicePasses.push_back(device);
        if (MXShaderSystemImpl* shaders = MXShaderSystemImpl::Get())
            shaders->RegisterTechnique(new MXCompiledTechniqueImpl(device.get()));
    }
    return PHASE_LOAD_COMPLETE;
}

int32_t MXResourceBinder_Shader::UnbindData(MXResource*, int32_t, void* cookedObject,
                                            MXReflectedDataType* cookedType)
{
    if (!cookedObject || cookedType != MXProjectData_Core_Cooked_Shader::GetReflectedDataType())
        return kUnloadComplete;
    auto* cooked = static_cast<MXProjectData_Core_Cooked_Shader*>(cookedObject);
    // This loop reads each pass's name, so it must finish before the next one moves the pointers
    // away.
    for (const MXRefPtr<MXCompiledShaderPass>& device : cooked->m_apDevicePasses)
    {
        MXCompiledShaderPass_Ref* reference = MXCompiledShaderPass_Ref::FindByName(device->m_strName.c_str());
        // Another shader's pass of the same name may have taken the reference since.
        if (reference && reference->PeekCompiledPass().get() == device.get())
            reference->SetCompiledPass(nullptr);
    }
    std::lock_guard lock(m_Lock);
    // The references are moved, not dropped, so unbinding does not itself destroy a device pass.
    // The list is shared, hence the lock here and in the count.
    for (MXRefPtr<MXCompiledShaderPass>& device : cooked->m_apDevicePasses)
        m_apRetired.push_back(std::move(device));
    // What remains in the record is a row of moved-from pointers; clearing it lets a second unbind
    // find nothing to do.
    cooked->m_apDevicePasses.clear();
    return kUnloadComplete;
}

size_t MXResourceBinder_Shader::GetRetiredCount()
{
    std::lock_guard lock(m_Lock);
    return m_apRetired.size();
}
