/*
 * Registers the reflected members of the texture records and builds the descriptors for the two
 * texture resource types. The MX_IMPLEMENT_REFLECTED_TYPE bodies attach attributes that tell the
 * editor and the archives how to treat a member. Both descriptor constructors hand a settings
 * table to their common base and then run DeclareTextureTypes, which creates the reflection
 * interface if needed before it asks for a type. A descriptor is built when its GetInstance is
 * first called, so none of this depends on the order of static initialisation between source
 * files.
 */
#include "Rendering/MXProjectData_Core_Raw_Texture.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_Texture, declaration)
{
    MX_MEMBER(declaration, m_bIsStatic).With<MXAttribute_StaticFlag>();
    MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>().With<MXAttribute_ReadOnly>();
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    // Part of the XRef key like the name and the GUID, but the only one of the three marked
    // NoSerialize, so it must not be relied on to come back from an archive.
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_ulWidth)
        .With<MXAttribute_DisplayName>("Width")
        .With<MXAttribute_CategoryName>("Texture Dimensions")
        .With<MXAttribute_Description>("Width of the texture.")
        .With<MXAttribute_ReadOnly>();
    // Carries two display names: a fixed one, and a pattern whose %s is filled from a member's
    // value.
    MX_MEMBER(declaration, m_ulHeight)
        .With<MXAttribute_DisplayNameFromMember>("Texture with height %s (hidden property m_eDims)")
        .With<MXAttribute_DisplayName>("Height")
        .With<MXAttribute_CategoryName>("Texture Dimensions")
        .With<MXAttribute_Description>(
            "Height of the texture.\nThis is also the value used also used as a name for this virtual node")
        .With<MXAttribute_ReadOnly>();
    MX_MEMBER(declaration, m_eFormat)
        .With<MXAttribute_DisplayName>("Format")
        .With<MXAttribute_CategoryName>("Texture")
        .With<MXAttribute_Description>("Internal format of the texture.")
        .With<MXAttribute_ReadOnly>();
    MX_MEMBER(declaration, m_eDims).With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_ulDepth).With<MXAttribute_ReadOnly>();
    // Spelled out instead of using MX_MEMBER because it passes the extra REFLECTED_OPAQUE_POINTER
    // argument. The name is therefore a hand-written string and must be changed together with the
    // member.
    declaration
        .Member(&MXProjectData_Core_Raw_Texture::m_pRunResource, "m_pRunResource", REFLECTED_OPAQUE_POINTER)
        .With<MXAttribute_SetResourceHandle>();
    MX_MEMBER(declaration, m_bAllowMipSkip)
        .With<MXAttribute_DisplayName>("MipSkip")
        .With<MXAttribute_CategoryName>("Texture Skipped mipmaps")
        .With<MXAttribute_Description>("Texture can have its mips skipped according to texture quality.")
        .With<MXAttribute_ReadOnly>();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_Texture_Mip, declaration)
{
    MX_MEMBER(declaration, m_aPixelData);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_Texture_Level, declaration)
{
    MX_MEMBER(declaration, m_aMips)
        .With<MXAttribute_HideInPropertyGrid>()
        .With<MXAttribute_HideVirtualNode>();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_Texture_Payload, declaration)
{
    // Set on the type, not on a member, so it covers whatever members are added later.
    declaration.TypeAttribute<MXAttribute_ReadOnly>();
    MX_MEMBER(declaration, m_aLevels).With<MXAttribute_HideInPropertyGrid>();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Cooked_TextureHandle, declaration)
{
    MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
}

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_Texture, MXResource)
MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_Texture_Scaleform, MXResource)

namespace
{
// Type name, short name, import folder, then per render API, payload, cooked, raw load priority, static,
// critical, start-up import, payload at start-up.
constexpr tCoreTypeSettings kTexture = {
    "Rendering_Texture", "texture", nullptr, true, true, true, 0, false, false, false, true};
// Differs from kTexture in its names, its import folder and the start-up import flag, which is
// true here. The values are positional, so a field added in the middle shifts those after it.
constexpr tCoreTypeSettings kTextureScaleform = {
    "Scaleform_Texture", "scaleform_texture", "interface", true, true, true, 0, false, false, true, true};

// Needed by both constructors, since the two resource types share one raw record type.
void DeclareTextureTypes(MXResourceDescriptor& descriptor)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    descriptor.m_pRawDataType = MXProjectData_Core_Raw_Texture::GetReflectedDataType();
    // The returned types are dropped on purpose: asking for them declares them, so that they can
    // be found by name later.
    MXProjectData_Core_Cooked_TextureHandle::GetReflectedDataType();
    MXProjectData_Core_Raw_Texture_Payload::GetReflectedDataType();
}
} // namespace

MXResourceDescriptor_Core_Texture::MXResourceDescriptor_Core_Texture()
    : MXResourceDescriptor_CoreType(kTexture)
{
    DeclareTextureTypes(*this);
}

MXResourceDescriptor_Core_Texture_Scaleform::MXResourceDescriptor_Core_Texture_Scaleform()
    : MXResourceDescriptor_CoreType(kTextureScaleform)
{
    DeclareTextureTypes(*this);
}

MXResourceDescriptor_Core_Texture* MXResourceDescriptor_Core_Texture::GetInstance()
{
    // Built on the first call and shared by all later ones; callers get a pointer they must not
    // delete.
    static MXResourceDescriptor_Core_Texture s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_Core_Texture_Scaleform* MXResourceDescriptor_Core_Texture_Scaleform::GetInstance()
{
    static MXResourceDescriptor_Core_Texture_Scaleform s_Instance;
    return &s_Instance;
}
