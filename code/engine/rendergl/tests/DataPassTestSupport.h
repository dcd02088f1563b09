// Passes made from the sample data's own HLSL (data/import/common/shader/): the sources copied into a
// scratch folder, the passes cooked, stored and bound by name for a test's render interface.
#pragma once

#include "RenderGL/MXResourceBinder_Shader.h"
#include "RenderGL/MXResourceCooker_Shader.h"
#include "RenderInterfaceTestSupport.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXShaderSystem.h"
#include "ResourceSystem/MXResourceSystemTypes.h"
#include "ScratchFolder.h"

#include <fstream>
#include <initializer_list>
#include <sstream>

namespace gl_test
{
// A file that cannot be opened gives an empty string, with no error raised here.
inline std::string ReadDataShaderSource(const char* name)
{
    std::ifstream file(std::string(MX_TEST_SOURCE_DIR "/data/import/common/shader/") + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A test calls CopySources and AddPass first, then CookAndBind once, and draws after that.
class DataPassTest : public RenderInterfaceTest
{
protected:
    void SetUp() override
    {
        // Reflection outlives a single test, so only the first one to get here initialises it.
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXResourceDescriptor_Core_Shader::GetInstance();
        RenderInterfaceTest::SetUp();
    }
    void TearDown() override
    {
        // Unbinding comes before the base class resets the render interface. A test that stopped
        // before binding skips it.
        if (m_bBound)
            m_Binder.UnbindData(nullptr, 0, &m_Cooked,
                                MXProjectData_Core_Cooked_Shader::GetReflectedDataType());
        RenderInterfaceTest::TearDown();
    }

    void CopySources(std::initializer_list<const char*> names)
    {
        // The temporary stream closes at the end of the statement, so each copy is complete before
        // cooking starts.
        for (const char* name : names)
            std::ofstream(m_Folder.Path() / name) << ReadDataShaderSource(name);
    }
    // Both stages from the code, drawn as the interface's quads are: no culling, no depth, alpha blended.
    MXCompiledShaderPass_Ref* AddPass(const char* name, const char* code)
    {
        // The pass joins m_Raw below; the returned pointer lets a test change its state until
        // CookAndBind cooks it.
        auto* pass = new MXCompiledShaderPass_Ref;
        pass->m_strName = name;
        for (eShaderStageType type : {VERTEX_SHADER, PIXEL_SHADER})
        {
            auto* stage = new MXProjectData_Core_Raw_Shader_Stage;
            stage->m_eType = type;
            stage->m_strCode = code;
            pass->m_apStages.push_back(stage);
        }
        pass->m_pRasterizer->m_eCullMode = CULL_NONE;
        pass->m_pDepthStencil->m_bDepth = false;
        pass->m_pDepthStencil->m_bDepthWrite = false;
        pass->m_pBlend->m_ucBlendMask = 1;
        // With additive blending, a source of 1.0 at alpha 0.25 over 0.2 gives 0.25 + 0.75 * 0.2 =
        // 0.4.
        pass->m_pBlend->m_eSrcBlend = BLEND_SRC_ALPHA;
        pass->m_pBlend->m_eDestBlend = BLEND_INV_SRC_ALPHA;
        m_Raw.m_apShaders.push_back(pass);
        return pass;
    }
    // Call through ASSERT_NO_FATAL_FAILURE.
    void CookAndBind()
    {
        MXTestLogInterface log;
        ASSERT_EQ(m_Cooker.CookShader(m_Raw, m_Folder.EnginePath(), m_Cooked), MXResourceCooker::COOK_OK);
        MXReflectedDataType* type = MXProjectData_Core_Cooked_Shader::GetReflectedDataType();
        // Each bind phase returns the phase to run next, so this result names the call that
        // follows.
        ASSERT_EQ(m_Binder.BindData(nullptr, PHASE_LOAD_INITIAL_OFFTHREAD, &m_Cooked, type),
                  PHASE_LOAD_FINAL_MAINTHREAD);
        // Set between the two phases, so TearDown also unbinds when the final phase fails.
        m_bBound = true;
        ASSERT_EQ(m_Binder.BindData(nullptr, PHASE_LOAD_FINAL_MAINTHREAD, &m_Cooked, type),
                  PHASE_LOAD_COMPLETE);
    }

    // Members are destroyed in reverse order: the cooked and raw data go before the binder, the
    // cooker and the shader system.
    tScratchFolder m_Folder;
    MXShaderSystemImpl m_Shaders;
    MXResourceCooker_Shader m_Cooker;
    MXResourceBinder_Shader m_Binder;
    MXProjectData_Core_Raw_Shader m_Raw;
    MXProjectData_Core_Cooked_Shader m_Cooked;
    bool m_bBound = false;
};
} // namespace gl_test
