// The render-pipeline resource type: raw data only, one top-level record owning the resource's pipelines,
// render buffer sets and render passes. Loading it registers each of them under its name, which is how
// the renderer finds "deferred_pipeline" and the visibility pass finds every render pass.
#pragma once

#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"

class MXResourcePlugin_Core_RenderPipeline : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_RenderPipeline)
};

class MXResourceDescriptor_Core_RenderPipeline final : public MXResourceDescriptor
{
public:
    // The one descriptor; the first call declares every pipeline type.
    static MXResourceDescriptor_Core_RenderPipeline* GetInstance();

    const char* GetTypeName() const override { return "Rendering_Pipeline"; }
    const char* GetShortName() const override { return "renderpipeline"; }
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_RenderPipeline::GetStaticType();
    }
    MXReflectedDataType* GetRawDataType() const override { return m_pRawDataType; }
    MXReflectedDataType* GetPayloadDataType() const override { return nullptr; }
    bool CooksPerRenderApi() const override { return false; }
    bool HasPayloadPart() const override { return false; }
    bool HasCookedPart() const override { return false; }
    int32_t GetRawLoadPriority() const override { return 3; }
    int32_t GetAuxiliarySetting() const override { return 2; }
    bool IsStaticByDefault() const override { return true; }
    bool IsCritical() const override { return true; }
    bool ImportsAtStartup() const override { return false; }
    bool LoadsPayloadAtStartup() const override { return true; }
};
