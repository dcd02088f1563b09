// Shader resources. The raw part is what authors edit: named passes, each with the HLSL of its stages, the
// samplers each stage reads, three state groups and the render APIs it is meant for. The cooked part, one
// per render API, holds the compiled passes. Render data names a pass through its reference, found by
// name; the reference hands out the compiled pass once a binder has bound one of that name.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Foundation/MXRefCounter.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXStateGroups.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"

#include <cstdint>
#include <string>
#include <vector>

class MXProjectData_Core_Raw_Texture;

enum eShaderStageType : int32_t
{
    VERTEX_SHADER = 0,
    GEOMETRY_SHADER = 1,
    PIXEL_SHADER = 2,
    COMPUTE_SHADER = 3,
};

template <> struct MXEnumDeclaration<eShaderStageType>
{
    static constexpr int32_t kCount = 4;
    static void Declare(MXEnumConverterBase& table);
};

// One texture input of a stage, matched to the code's texture variable by name without regard to case.
class MXProjectData_Core_Raw_Sampler
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_Sampler)

    std::string m_strName = "UNNAMED";
    MXProjectData_Core_Raw_Texture* m_pTexture = nullptr; // cross-reference, not owned
    eTextureAddressMode m_eWrappingModeU = TEXTURE_ADDRESS_WRAP;
    eTextureAddressMode m_eWrappingModeV = TEXTURE_ADDRESS_WRAP;
    eTextureAddressMode m_eWrappingModeW = TEXTURE_ADDRESS_WRAP;
    eFilterMode m_eFilter = FILTER_DEFAULT;
    eTextureType m_eTextureType = TEXTURE_TYPE_CUSTOM;
};

class MXProjectData_Core_Raw_Shader_Stage
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_Shader_Stage)

    MXProjectData_Core_Raw_Shader_Stage() = default;
    ~MXProjectData_Core_Raw_Shader_Stage();
    MXProjectData_Core_Raw_Shader_Stage(const MXProjectData_Core_Raw_Shader_Stage&) = delete;
    MXProjectData_Core_Raw_Shader_Stage& operator=(const MXProjectData_Core_Raw_Shader_Stage&) = delete;

    // The entry point the cooker compiles: the stage's own, else "vs_main", "gs_main" or "ps_main".
    const char* GetEntryPoint() const;

    std::string m_strCode; // HLSL
    eShaderStageType m_eType = VERTEX_SHADER;
    MXArray<MXProjectData_Core_Raw_Sampler*> m_apSamplers; // owned

    std::string m_strEntryPoint; // run time only; empty in everything read from a file
};

// One render API of a white or black list, by its short name ("ogl" here), compared exactly.
class MXShaderListEntry
{
    MX_DECLARE_REFLECTED_TYPE(MXShaderListEntry)

    std::string m_strPlatformName;
};

class MXCompiledShaderPass_Ref : public MXXRefObject<MXCompiledShaderPass_Ref>
{
    MX_DECLARE_REFLECTED_TYPE(MXCompiledShaderPass_Ref)

    MXCompiledShaderPass_Ref();
    // Deletes the state groups and drops the bound pass; the stages and list entries belong to whoever
    // made them (the raw shader deletes them with its references).
    ~MXCompiledShaderPass_Ref() override;
    MXCompiledShaderPass_Ref(const MXCompiledShaderPass_Ref&) = delete;
    MXCompiledShaderPass_Ref& operator=(const MXCompiledShaderPass_Ref&) = delete;

    // The bound pass, or null after asking the owning resource for its cooked data (at once, on the
    // calling thread's queue). Called by the render job: the bound pass is read without a lock.
    MXCompiledShaderPass* GetCompiledPass();
    // Binders only. Holds one reference on the pass; null unbinds.
    void SetCompiledPass(MXCompiledShaderPass* pPass);
    // The bound pass without asking for a load.
    MXRefPtr<MXCompiledShaderPass> PeekCompiledPass() const { return m_pCompiledPass; }

    // True when the pass is cooked for the render API: the white list, when not empty, names it and the
    // black list does not.
    bool IsMeantFor(const char* szRenderApi, bool* pWhiteListed = nullptr) const;

    std::string m_strName = "UNNAMED";
    bool m_bEmbedDebug = false;
    bool m_bOptimized = true;
    MXArray<MXProjectData_Core_Raw_Shader_Stage*> m_apStages;
    MXStateGroupBlend* m_pBlend = nullptr;               // owned
    MXStateGroupDepthStencil* m_pDepthStencil = nullptr; // owned
    MXStateGroupRasterizer* m_pRasterizer = nullptr;     // owned
    void* m_pRunResource = nullptr;                      // the owning resource, set by the resource system
    MXArray<MXShaderListEntry*> m_apWhiteListRenderAPI;
    MXArray<MXShaderListEntry*> m_apBlackListRenderAPI;

private:
    MXRefPtr<MXCompiledShaderPass> m_pCompiledPass;
};

class MXProjectData_Core_Raw_Shader
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_Shader)

    MXProjectData_Core_Raw_Shader() = default;
    // Deletes each reference with its stages, samplers and list entries.
    ~MXProjectData_Core_Raw_Shader();
    MXProjectData_Core_Raw_Shader(const MXProjectData_Core_Raw_Shader&) = delete;
    MXProjectData_Core_Raw_Shader& operator=(const MXProjectData_Core_Raw_Shader&) = delete;

    MXArray<MXCompiledShaderPass_Ref*> m_apShaders;
};

class MXProjectData_Core_Cooked_Shader
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Cooked_Shader)

    MXProjectData_Core_Cooked_Shader() = default;
    // Drops its reference on each pass: passes a device pass still uses live on.
    ~MXProjectData_Core_Cooked_Shader();
    MXProjectData_Core_Cooked_Shader(const MXProjectData_Core_Cooked_Shader&) = delete;
    MXProjectData_Core_Cooked_Shader& operator=(const MXProjectData_Core_Cooked_Shader&) = delete;

    // Appends a pass and holds a reference on it.
    void AddPass(MXCompiledShaderPass* pPass);
    // After loading: holds a reference on every pass read.
    void PostLoad();

    MXArray<MXCompiledShaderPass*> m_apShaders; // one reference held on each

    // Run time: the device passes the binder made from the passes, in order.
    std::vector<MXRefPtr<MXCompiledShaderPass>> m_apDevicePasses;

private:
    void HoldReferences();
    // False while a load fills the array: a load that fails half-way frees what it read.
    bool m_bReferenced = false;
};

class MXResourcePlugin_Core_Shader : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_Shader)
};

class MXResourceDescriptor_Core_Shader final : public MXResourceDescriptor
{
public:
    // The one descriptor; the first call declares the shader types and the state groups.
    static MXResourceDescriptor_Core_Shader* GetInstance();

    const char* GetTypeName() const override { return "Rendering_Shader"; }
    const char* GetShortName() const override { return "shader"; }
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_Shader::GetStaticType();
    }
    MXReflectedDataType* GetRawDataType() const override { return m_pRawDataType; }
    MXReflectedDataType* GetPayloadDataType() const override { return nullptr; }
    bool CooksPerRenderApi() const override { return true; }
    bool HasPayloadPart() const override { return false; }
    bool HasCookedPart() const override { return true; }
    int32_t GetRawLoadPriority() const override { return 3; }
    int32_t GetAuxiliarySetting() const override { return 2; }
    bool IsStaticByDefault() const override { return true; }
    bool IsCritical() const override { return true; }
    bool ImportsAtStartup() const override { return false; }
    bool LoadsPayloadAtStartup() const override { return true; }
};
