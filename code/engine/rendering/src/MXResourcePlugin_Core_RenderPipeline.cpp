#include "Rendering/MXResourcePlugin_Core_RenderPipeline.h"

#include "Rendering/MXProjectData_Core_RenderPipeline.h"

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_RenderPipeline, MXResource)

namespace
{
// Type name, short name, import folder, then per render API, payload, cooked, raw load priority, static,
// critical, start-up import, payload at start-up.
constexpr tCoreTypeSettings kRenderPipeline = {
    "Rendering_Pipeline", "renderpipeline", nullptr, false, false, false, 3, true, true, false, true};
} // namespace

MXResourceDescriptor_Core_RenderPipeline* MXResourceDescriptor_Core_RenderPipeline::GetInstance()
{
    static MXResourceDescriptor_Core_RenderPipeline s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_Core_RenderPipeline::MXResourceDescriptor_Core_RenderPipeline()
    : MXResourceDescriptor_CoreType(kRenderPipeline)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXDeclareRenderPipelineTypes();
    m_pRawDataType = MXProjectData_Core_RenderPipeline_TopLevel::GetReflectedDataType();
}
