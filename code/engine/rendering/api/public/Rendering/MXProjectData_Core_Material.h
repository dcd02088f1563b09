// Materials: which shader pass a surface uses in each render pass, which textures feed the shader's texture
// inputs, and its lighting parameters. Meshes own the materials they were imported with; materials are
// also resources of their own. Draw handlers read them during the render job and keep per-pass tables of
// texture slot to shader input in the bindings (the cached slots).
#pragma once

#include "Geometry/MXVector4.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"

#include <cstdint>
#include <string>
#include <vector>

class MXCompiledShaderPass;
class MXCompiledShaderPass_Ref;
class MXProjectData_Core_Raw_RenderPass;
class MXProjectData_Core_Raw_Texture;

// Maps a material's texture slots to the texture inputs of one compiled pass. Never stored.
class MXShaderCachedSlot
{
public:
    static constexpr uint32_t kUnbound = 0xFFFFFFFF;

    MXShaderCachedSlot() = default;
    MXShaderCachedSlot(const MXShaderCachedSlot&) : MXShaderCachedSlot() {}
    MXShaderCachedSlot& operator=(const MXShaderCachedSlot&) { return *this; }

    // The table needs building when it was built for another pass (or never).
    bool IsBuiltFor(const MXCompiledShaderPass* pass) const { return m_pCachedPass == pass && pass; }

    const MXCompiledShaderPass* m_pCachedPass = nullptr;
    std::vector<uint32_t> m_aulSlotToInput; // per texture slot: shader texture input, or kUnbound
    uint8_t m_bBusy = 0;                    // set while the table is built
};

class MXProjectData_Core_Raw_MaterialPassBinding : public MXShaderCachedSlot
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_MaterialPassBinding)

    MXProjectData_Core_Raw_RenderPass* m_pRenderPass = nullptr; // cross-reference
    MXCompiledShaderPass_Ref* m_pShader = nullptr;              // null: not drawn in that pass
};

class MXProjectData_Core_Raw_MaterialTextureSlot
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_MaterialTextureSlot)

    // After loading: a slot without a texture looks its default texture up by name.
    void PostLoad();
    // The texture name a default-texture path stands for: the part behind "texture\" of a "u:\" path.
    static std::string ResolveDefaultTextureName(const std::string& name);

    std::string m_strSlotName; // "diffuse", "normal", "specular" or a shader texture name
    std::string m_strDefaultTexture;
    MXProjectData_Core_Raw_Texture* m_pTexture = nullptr; // cross-reference
};

// Stored in the order of the declaration, not of these fields.
struct MXProjectData_Core_Raw_Material_Params
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_Material_Params)

    uint8_t m_bAlphaTest = 0;
    float m_fSpecularMultiplier = 1.0f;
    float m_fSpecularStrength = 4.0f;
    uint8_t m_colMaterialAmbient[4] = {255, 255, 255, 255};
    float m_fGlobalAmbientMultiplier = 0.5f;
    float m_fAlphaTestThreshold = 0.5f;
    float m_fGlobalLightmapMask = 0.0f;
    uint8_t m_colRimlightColor[4] = {255, 255, 255, 255};
    MXVector4 m_vRimParams{0.0f, 0.0f, 0.0f, 0.0f};
};

class MXProjectData_Core_Raw_Material : public MXXRefObject<MXProjectData_Core_Raw_Material>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_Material)

    // What a draw of this material in one render pass uses.
    enum ePassChoice
    {
        PASS_NOT_DRAWN,      // the binding names no shader
        PASS_BINDING_SHADER, // the binding's shader
        PASS_DEFAULT_SHADER, // no binding: the handler's default for the pass
    };

    MXProjectData_Core_Raw_Material() = default;
    // Frees the slots and bindings it holds.
    ~MXProjectData_Core_Raw_Material() override;
    MXProjectData_Core_Raw_Material(const MXProjectData_Core_Raw_Material&) = delete;
    MXProjectData_Core_Raw_Material& operator=(const MXProjectData_Core_Raw_Material&) = delete;

    // The first binding for the pass, or null; later bindings for the same pass do not count.
    MXProjectData_Core_Raw_MaterialPassBinding*
    FindBinding(const MXProjectData_Core_Raw_RenderPass* pass) const;
    ePassChoice ChoosePass(const MXProjectData_Core_Raw_RenderPass* pass,
                           MXProjectData_Core_Raw_MaterialPassBinding** binding) const;

    std::string m_strName;
    MXArray<MXProjectData_Core_Raw_MaterialTextureSlot*> m_apTextureSlots; // owned, in slot order
    MXArray<MXProjectData_Core_Raw_MaterialPassBinding*> m_apBindings;     // owned
    MXProjectData_Core_Raw_Material_Params m_props;

    // Run-time, for the draw handlers.
    int32_t m_iMaterialTableIndex = -1;
    void* m_pConstantBuffer = nullptr;
};

class MXResourcePlugin_Core_Material : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_Material)
};

class MXResourceDescriptor_Core_Material final : public MXResourceDescriptor
{
public:
    // The one descriptor; the first call declares the binding, slot and material types.
    static MXResourceDescriptor_Core_Material* GetInstance();

    const char* GetTypeName() const override { return "Rendering_Material"; }
    const char* GetShortName() const override { return "material"; }
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_Material::GetStaticType();
    }
    MXReflectedDataType* GetRawDataType() const override { return m_pRawDataType; }
    MXReflectedDataType* GetPayloadDataType() const override { return nullptr; }
    bool CooksPerRenderApi() const override { return false; }
    bool HasPayloadPart() const override { return false; }
    bool HasCookedPart() const override { return false; }
    int32_t GetRawLoadPriority() const override { return 0; }
    int32_t GetAuxiliarySetting() const override { return 2; }
    bool IsStaticByDefault() const override { return true; }
    bool IsCritical() const override { return false; }
    bool ImportsAtStartup() const override { return false; }
    bool LoadsPayloadAtStartup() const override { return true; }
};
