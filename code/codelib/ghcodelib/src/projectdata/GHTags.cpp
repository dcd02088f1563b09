#include "projectdata/GHTags.h"

#include "Reflection/MXAttributes.h"

GHProjectData_Tag::~GHProjectData_Tag()
{
    // The children are owned: a tag tree freed from its root frees every tag in it.
    for (GHProjectData_Tag* child : m_apChildTags)
        delete child;
}

void GHProjectData_Tag::LinkChildren()
{
    for (GHProjectData_Tag* child : m_apChildTags)
    {
        child->m_pParent = this;
        child->LinkChildren();
    }
}

void GHProjectData_Tag::UnlinkChildren()
{
    for (GHProjectData_Tag* child : m_apChildTags)
    {
        child->m_pParent = nullptr;
        child->UnlinkChildren();
    }
}

bool GHProjectData_Tag::MatchesFilter(const GHProjectData_Tag* filter) const
{
    for (const GHProjectData_Tag* tag = this; tag; tag = tag->m_pParent)
        if (tag == filter)
            return true;
    return false;
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_Tag, declaration)
{
    declaration.TypeAttribute<MXAttribute_Icon>("icon_tag");
    GHDeclareNamedRecordKeys(declaration, "Tag: %s");
    MX_MEMBER(declaration, m_strDescription).With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_apChildTags);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_TagRef, declaration)
{
    GHDeclareRecordChoice(declaration, &GHProjectData_TagRef::m_pTag, "m_pTag", "Tag: %s");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_ConfigAudio, declaration)
{
    MXReflectedDataType* collection = GHTypeByName("MXProjectData_Core_Raw_AudioSoundEntryCollection");
    for (auto [member, name] :
         {std::pair{&GHProjectData_ConfigAudio::m_pAboveGroundAmbient, "m_pAboveGroundAmbient"},
          std::pair{&GHProjectData_ConfigAudio::m_pBelowGroundAmbient, "m_pBelowGroundAmbient"}})
        declaration.Pointer(member, name, collection)
            .With<MXAttribute_HideVirtualNode>()
            .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
            .With<MXAttribute_XRef>();
}
