/*
 * Registers the GL cookers for textures, shaders and meshes with the resource system's cooking
 * interface, and tells whether a render API description is the GL one. Initialize does the
 * registering in one pass and stops with a fatal error if the context brings no cooking interface.
 * The plug-in keeps no state of its own.
 */
#include "RenderGL/MXResourcePlugin_Core_OGL.h"

#include "Foundation/MXError.h"
#include "RenderGL/MXProjectData_Core_Cooked_Mesh_GL.h"
#include "RenderGL/MXProjectData_Core_Cooked_Texture_GL.h"
#include "RenderGL/MXResourceCooker_Mesh.h"
#include "RenderGL/MXResourceCooker_Shader.h"
#include "RenderGL/MXResourceCooker_Texture.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "ResourceSystem/MXResourceSystemTypes.h"

#include <cstdio>

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_OGL, MXTypedObject)

bool MXResourcePlugin_Core_OGL::IsOwnRenderApi(const MXRenderApiInfo* renderApi)
{
    // A null description counts as another API, so callers need not check first.
    return renderApi && renderApi->m_strShortName == "ogl";
}

void MXResourcePlugin_Core_OGL::Initialize(const tInitContext& context)
{
    context.AssertValid();
    MXResourceCookingInterface* cooking = context.m_pCooking;
    if (!cooking)
        MXFatal("The GL resource plug-in needs the resource system's cooking interface");

    // The result is dropped: the call is made for its effect, ahead of the texture cooker's
    // registration.
    MXProjectData_Core_Cooked_Texture_GL::GetReflectedDataType();
    cooking->RegisterCooker(new MXResourceCooker_Texture);
    // The movies' textures cook like the textures, where the system knows their type.
    if (MXResourceDescriptor_Core_Texture_Scaleform::GetInstance()->m_iTypeIndex != -1)
        cooking->RegisterCooker(
            new MXResourceCooker_Texture(MXResourceDescriptor_Core_Texture_Scaleform::GetInstance()));
    cooking->RegisterCooker(new MXResourceCooker_Shader);
    auto* meshCooker = new MXResourceCooker_Mesh;
    MXProjectData_Core_Cooked_Mesh_GL::GetReflectedDataType();
    cooking->RegisterCooker(meshCooker);

    // fputs adds no line end, so each name carries its own.
    std::fputs("MXProjectData_Core_Cooked_Mesh_GL\n", stdout);
    std::fputs("MXProjectData_Core_Cooked_Texture_GL\n", stdout);
}
