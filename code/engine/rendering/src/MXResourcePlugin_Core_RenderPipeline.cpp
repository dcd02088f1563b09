#include "Rendering/MXResourcePlugin_Core_RenderPipeline.h"

#include "Rendering/MXProjectData_Core_RenderPipeline.h"

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_RenderPipeline, MXResource)

MXResourceDescriptor_Core_RenderPipeline* MXResourceDescriptor_Core_RenderPipeline::GetInstance()
{
    static MXResourceDescriptor_Core_RenderPipeline* s_pInstance = []
    {
        static MXResourceDescriptor_Core_RenderPipeline s_Descriptor;
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXDeclareRenderPipelineTypes();
        s_Descriptor.m_pRawDataType = MXProjectData_Core_RenderPipeline_TopLevel::GetReflectedDataType();
        return &s_Descriptor;
    }();
    return s_pInstance;
}
