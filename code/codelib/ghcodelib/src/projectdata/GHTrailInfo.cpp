/*
 * Describes a trail look to the reflection system: a texture and a shader, both cross references
 * picked from a list by name, plus the spacing and width of the trail. The types of the two
 * references are found by name when the declaration runs.
 */
#include "projectdata/GHTrailInfo.h"

#include "Reflection/MXAttributes.h"

// A network type: the world's actor update records name the trail look a trail uses.
GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_TrailInfo, declaration)
{
    using T = GHProjectData_TrailInfo;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.XRefKeys();
    declaration.Pointer(&T::m_pLinkTexture, "m_pLinkTexture", GHTypeByName("MXProjectData_Core_Raw_Texture"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1);
    declaration.Pointer(&T::m_pLinkShader, "m_pLinkShader", GHTypeByName("MXCompiledShaderPass_Ref"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1);
    MX_MEMBER(declaration, m_fTrailSpacing);
    MX_MEMBER(declaration, m_fTrailWidth);
}
