#include "RenderGL/MXResourcePlugin_Core_OGL.h"

#include "Foundation/MXError.h"
#include "RenderGL/MXResourceCooker_Shader.h"
#include "ResourceSystem/MXResourceSystem.h"

void MXResourcePlugin_Core_OGL::Initialize(const tInitContext& context)
{
    context.AssertValid();
    context.m_pCooking->RegisterCooker(new MXResourceCooker_Shader);
}
