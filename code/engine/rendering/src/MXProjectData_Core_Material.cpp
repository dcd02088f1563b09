/*
 * Declares the reflected layout of materials, their texture slots and their pass bindings, and
 * answers which shader a material uses in a given render pass. After loading, a slot without a
 * texture reference looks one up from its stored default name. ChoosePass builds on FindBinding to
 * tell a missing binding from one that has no shader. The resource descriptor at the end registers
 * these types on first use.
 */
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXRenderInterface.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"

namespace
{
MXAttribute* DropDown()
{
    // Each call makes a new attribute, so no two members share one.
    return new MXAttribute_ColumnDropDownEditor("m_strName", "", "", 0);
}

MXReflectedDataType* TypeNamed(const char* name)
{
    // An already declared type is reused; otherwise an empty declaration stands in, so the order
    // in which types get declared does not matter here.
    if (MXReflectedDataType* type = MXReflectionInterface::GetInstance()->FindDataType(name))
        return type;
    return MXForwardDeclareReflectedDataType(name);
}

template <typename T>
MXMemberDeclaration Existing(MXReflectedTypeDeclaration<T>& declaration, const char* name, uint32_t offset)
{
    // Names a member that is already in the type, to hang attributes on it. Call it after the
    // XRefKeys call that declares the member.
    return MXMemberDeclaration(declaration.GetBuilder(), name, offset);
}
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_MaterialPassBinding, declaration)
{
    using tClass = MXProjectData_Core_Raw_MaterialPassBinding;
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    MX_MEMBER(declaration, m_pRenderPass)
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>()
        .With(DropDown())
        .With<MXAttribute_DisplayNameFromMember>("Pass binding: %s");
    declaration.Pointer(&tClass::m_pShader, "m_pShader", TypeNamed("MXCompiledShaderPass_Ref"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>()
        .With(DropDown());
}

MX_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(MXProjectData_Core_Raw_MaterialTextureSlot, declaration)
{
    using tClass = MXProjectData_Core_Raw_MaterialTextureSlot;
    declaration.TypeAttribute<MXAttribute_Icon>("icon_materialslots");
    MX_MEMBER(declaration, m_strSlotName);
    MX_MEMBER(declaration, m_strDefaultTexture);
    declaration
        .Pointer(&tClass::m_pTexture, "m_pTexture", MXProjectData_Core_Raw_Texture::GetReflectedDataType())
        .With<MXAttribute_XRef>()
        .With<MXAttribute_HideVirtualNode>()
        .With(DropDown());
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_Material_Params, declaration)
{
    declaration.TypeAttribute<MXAttribute_SkipVirtualNode>();
    MX_MEMBER(declaration, m_fSpecularMultiplier);
    MX_MEMBER(declaration, m_fSpecularStrength);
    MX_MEMBER(declaration, m_colMaterialAmbient, REFLECTED_COLOR);
    MX_MEMBER(declaration, m_fAlphaTestThreshold);
    MX_MEMBER(declaration, m_fGlobalAmbientMultiplier);
    MX_MEMBER(declaration, m_fGlobalLightmapMask);
    MX_MEMBER(declaration, m_colRimlightColor, REFLECTED_COLOR);
    MX_MEMBER(declaration, m_vRimParams);
    MX_MEMBER(declaration, m_bAlphaTest);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_Material, declaration)
{
    using tClass = MXProjectData_Core_Raw_Material;
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_material");
    // Has to come before the two Existing calls, which refer to the name and GUID members by name
    // and offset.
    declaration.XRefKeys();
    Existing(declaration, "m_strName", static_cast<uint32_t>(MXGetMemberOffset<tClass>(&tClass::m_strName)))
        .With<MXAttribute_DisplayNameFromMember>("%s")
        .With<MXAttribute_SetFromResourceName>();
    Existing(declaration, "m_XRefGUID", static_cast<uint32_t>(MXGetMemberOffset<tClass>(&tClass::m_XRefGUID)))
        .With<MXAttribute_SetFromResourceName>();
    MX_MEMBER(declaration, m_apTextureSlots);
    MX_MEMBER(declaration, m_apBindings);
    MX_MEMBER(declaration, m_props);
}

// --- Texture slots --------------------------------------------------------------------------------------

std::string MXProjectData_Core_Raw_MaterialTextureSlot::ResolveDefaultTextureName(const std::string& name)
{
    // Cuts an absolute path on the u: drive down to the part after the first texture folder:
    // "u:\data\texture\wall\brick.dds" becomes "wall\brick.dds". The match is case-sensitive, and
    // a name without the drive or the folder comes back unchanged.
    static constexpr const char kFolder[] = "texture\\";
    if (name.size() > 7 && name.find("u:\\") != std::string::npos)
    {
        const std::size_t at = name.find(kFolder);
        if (at != std::string::npos)
            return name.substr(at + sizeof(kFolder) - 1);
    }
    return name;
}

void MXProjectData_Core_Raw_MaterialTextureSlot::PostLoad()
{
    // A reference that is already set wins over the default name.
    if (m_strDefaultTexture.empty() || m_pTexture)
        return;
    m_pTexture =
        MXProjectData_Core_Raw_Texture::FindByName(ResolveDefaultTextureName(m_strDefaultTexture).c_str());
}

// --- Materials ------------------------------------------------------------------------------------------

MXProjectData_Core_Raw_Material::~MXProjectData_Core_Raw_Material()
{
    // The material owns its slots, bindings and constant buffer. The textures, passes and shaders
    // they refer to are not deleted here.
    for (MXProjectData_Core_Raw_MaterialTextureSlot* slot : m_apTextureSlots)
        delete slot;
    for (MXProjectData_Core_Raw_MaterialPassBinding* binding : m_apBindings)
        delete binding;
    // The cast gives delete the real type, so that the buffer's own destructor runs.
    delete static_cast<MXConstantBuffer*>(m_pConstantBuffer);
}

MXProjectData_Core_Raw_MaterialPassBinding*
MXProjectData_Core_Raw_Material::FindBinding(const MXProjectData_Core_Raw_RenderPass* pass) const
{
    // Null entries are skipped, and the first of several bindings for the same pass wins. The
    // returned binding still belongs to the material.
    for (MXProjectData_Core_Raw_MaterialPassBinding* binding : m_apBindings)
        if (binding && binding->m_pRenderPass == pass)
            return binding;
    return nullptr;
}

MXProjectData_Core_Raw_Material::ePassChoice
MXProjectData_Core_Raw_Material::ChoosePass(const MXProjectData_Core_Raw_RenderPass* pass,
                                            MXProjectData_Core_Raw_MaterialPassBinding** binding) const
{
    MXProjectData_Core_Raw_MaterialPassBinding* found = FindBinding(pass);
    // The out parameter is optional and is written in every case, with null when the pass has no
    // binding.
    if (binding)
        *binding = found;
    // No binding means the pass's default shader, whereas a binding with a null shader switches
    // drawing off for that pass. Removing a binding and clearing its shader are therefore
    // different edits.
    if (!found)
        return PASS_DEFAULT_SHADER;
    return found->m_pShader ? PASS_BINDING_SHADER : PASS_NOT_DRAWN;
}

// --- Resource type --------------------------------------------------------------------------------------

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_Material, MXResource)

MXResourceDescriptor_Core_Material* MXResourceDescriptor_Core_Material::GetInstance()
{
    // The initialiser runs once, on the first call; later calls just return the pointer.
    static MXResourceDescriptor_Core_Material* s_pInstance = []
    {
        static MXResourceDescriptor_Core_Material s_Descriptor;
        // Type declaration needs the reflection instance, so it is started here if nothing has
        // done so yet.
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXProjectData_Core_Raw_MaterialPassBinding::GetReflectedDataType();
        MXProjectData_Core_Raw_MaterialTextureSlot::GetReflectedDataType();
        s_Descriptor.m_pRawDataType = MXProjectData_Core_Raw_Material::GetReflectedDataType();
        return &s_Descriptor;
    }();
    return s_pInstance;
}
