#include "RenderGL/MXResourceBinder_Texture.h"

#include "Foundation/MXError.h"
#include "Framework/MXFramework.h"
#include "JobSystem/MXJobSystem.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXProjectData_Core_Cooked_Texture_GL.h"
#include "RenderGL/MXTexture.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceContexts.h"

#include <memory>

namespace
{
MXProjectData_Core_Raw_Texture* FindRawTexture(MXResource* resource)
{
    MXResource::tDataTable* table = resource->GetRawDataTable();
    if (!table)
        return nullptr;
    for (MXResource::tDataEntry* entry : table->m_apData)
    {
        if (!entry || entry->m_pKey)
            continue;
        if (entry->m_pType != MXProjectData_Core_Raw_Texture::GetReflectedDataType())
            return nullptr;
        return static_cast<MXProjectData_Core_Raw_Texture*>(entry->m_pData);
    }
    return nullptr;
}

MXProjectData_Core_Cooked_Texture_GL* AsCookedTexture(void* object, MXReflectedDataType* type)
{
    return object && type == MXProjectData_Core_Cooked_Texture_GL::GetReflectedDataType()
               ? static_cast<MXProjectData_Core_Cooked_Texture_GL*>(object)
               : nullptr;
}

int32_t MakeTexture(MXResource* resource, MXProjectData_Core_Cooked_Texture_GL& cooked)
{
    MXProjectData_Core_Raw_Texture* raw = FindRawTexture(resource);
    // The record's own reference, else the resource's raw texture: either describes the image.
    const MXProjectData_Core_Raw_Texture* description = cooked.m_pRawData ? cooked.m_pRawData : raw;
    if (!description)
    {
        MXWarning("Couldn't find Raw data for %s.", resource->GetName().c_str());
        return MXResourceBinder_Texture::kBindFailed;
    }
    MXRefPtr<MXTexture> texture(new MXTexture(*description, cooked.m_pPayload, resource->GetName().c_str()));
    // The mips live on the device from here on.
    delete cooked.m_pPayload;
    cooked.m_pPayload = nullptr;
    // Refused data or a device that refused the texture (both warned): it stays black.
    if (!texture->IsValid() || !texture->GetShaderResourceView())
        return MXResourceBinder_Texture::kBindFailed;

    auto* handle = new MXProjectData_Core_Cooked_TextureHandle;
    handle->m_strName = cooked.m_strName;
    handle->m_pRenderTexture = texture.get();
    texture->AddRef();
    cooked.m_pTexture = texture.get();
    cooked.m_pHandle = handle;
    if (raw)
        raw->SetCookedHandle(handle);
    return PHASE_LOAD_COMPLETE;
}

// Whether GL calls can be made on this thread now: its own context, or a loader context taken here.
struct tContextOnThisThread
{
    // On the heap: GCC 12 cannot see that an optional emplaced once was empty before, and warns.
    std::unique_ptr<MXGLLoaderContextScope> m_pLoader;
    bool m_bCurrent = false;
    bool m_bLoader = false;

    tContextOnThisThread()
    {
        MXGLDevice* device = MXGLDevice::GetInstance();
        if (!device)
            return;
        if (device->HasCurrentContext())
        {
            m_bCurrent = true;
            return;
        }
        m_pLoader = std::make_unique<MXGLLoaderContextScope>();
        m_bCurrent = m_bLoader = m_pLoader->IsCurrent();
    }
};
} // namespace

int32_t MXResourceBinder_Texture::BindData(MXResource* resource, int32_t phase, void* cookedObject,
                                           MXReflectedDataType* cookedType)
{
    MXProjectData_Core_Cooked_Texture_GL* cooked = AsCookedTexture(cookedObject, cookedType);
    if (!cooked)
    {
        // The first phase may not fail: the loader allows only a main-thread phase after it.
        if (phase == PHASE_LOAD_INITIAL_OFFTHREAD)
            return PHASE_LOAD_FINAL_MAINTHREAD;
        MXWarning("Couldn't find cooked data for %s.", resource->GetName().c_str());
        return kBindFailed;
    }
    if (cooked->m_pHandle)
        return PHASE_LOAD_COMPLETE;
    if (cooked->m_bBindFailed)
        return kBindFailed;
    tContextOnThisThread context;
    if (!context.m_bCurrent)
    {
        if (phase == PHASE_LOAD_INITIAL_OFFTHREAD)
            return PHASE_LOAD_FINAL_MAINTHREAD;
        MXWarning("No GL context to make texture '%s' on", resource->GetName().c_str());
        return kBindFailed;
    }
    const int32_t result = MakeTexture(resource, *cooked);
    cooked->m_bBindFailed = result != PHASE_LOAD_COMPLETE;
    // Complete before another context may sample it.
    if (context.m_bLoader)
        MXGLDevice::FenceAndWait();
    if (phase == PHASE_LOAD_INITIAL_OFFTHREAD && result != PHASE_LOAD_COMPLETE)
        return PHASE_LOAD_FINAL_MAINTHREAD; // reported from the main thread
    return result;
}

int32_t MXResourceBinder_Texture::UnbindData(MXResource* resource, int32_t, void* cookedObject,
                                             MXReflectedDataType* cookedType)
{
    MXProjectData_Core_Raw_Texture* raw = FindRawTexture(resource);
    MXProjectData_Core_Cooked_Texture_GL* cooked = AsCookedTexture(cookedObject, cookedType);
    if (raw && (!cooked || raw->GetCookedHandle() == cooked->m_pHandle))
        raw->SetCookedHandle(nullptr);
    if (!cooked || (!cooked->m_pHandle && !cooked->m_pTexture))
        return kUnloadComplete;

    // A render job that read the handle before it was taken off may still draw with it: destroy only
    // once every job group is idle. Binding and unbinding never run inside a job.
    if (MXFramework* framework = MXFramework::GetInstance())
    {
        if (MXJobSystem* jobs = framework->GetJobSystem())
            jobs->WaitForGroups(1u, nullptr, true);
    }
    // Without a GL context here the device frees the texture on its own thread.
    if (cooked->m_pTexture)
        cooked->m_pTexture->Release();
    cooked->m_pTexture = nullptr;
    delete cooked->m_pHandle;
    cooked->m_pHandle = nullptr;
    return kUnloadComplete;
}
