/*
 * Registers contact tags, references to them and their owning top-level list with the reflection
 * system, and provides the resource descriptor for tag files. The descriptor is a singleton whose
 * constructor makes sure that reflection is running, then fetches the types and keeps the
 * top-level one as its raw data type. Tags are owned by the top-level list; a reference merely
 * points at one.
 */
#include "ProjectData/MXProjectData_ContactTags.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_ContactTag, declaration)
{
    // Tag references travel over the network by the tag's network index.
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_strName)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_DisplayNameFromMember>("Contact Tag: %s");
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    // Can be used as a key at run time, but is neither saved nor open to editing.
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_strDescription).With<MXAttribute_MultilineTextboxEditor>();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_ContactTagRef, declaration)
{
    MX_MEMBER(declaration, m_pTag)
        .With<MXAttribute_XRef>()
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 0)
        .With<MXAttribute_DisplayNameFromMember>("Contact Tag: %s");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_ContactTagTopLevel, declaration)
{
    MX_MEMBER(declaration, m_apTags);
}

MXProjectData_ContactTagTopLevel::~MXProjectData_ContactTagTopLevel()
{
    // Tag references are not told about this, so they must not be used after the list is gone.
    for (MXProjectData_ContactTag* tag : m_apTags)
        delete tag;
}

MX_IMPLEMENT_TYPE(MXResourcePlugin_ContactTags, MXResource)

namespace
{
// The values are matched to the fields of tCoreTypeSettings by position, so a change in field
// order must be repeated here.
constexpr tCoreTypeSettings kContactTags = {
    "mxcontacttags", "mx_contacttags", nullptr, true, false, false, 0, true, false, false, true};
}

MXResourceDescriptor_ContactTags* MXResourceDescriptor_ContactTags::GetInstance()
{
    // Built on the first call, which is also when the tag types get registered.
    static MXResourceDescriptor_ContactTags s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_ContactTags::MXResourceDescriptor_ContactTags() : MXResourceDescriptor_CoreType(kContactTags)
{
    // Must come before the type requests below, since they need the reflection interface to exist.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    MXProjectData_ContactTag::GetReflectedDataType();
    MXProjectData_ContactTagRef::GetReflectedDataType();
    m_pRawDataType = MXProjectData_ContactTagTopLevel::GetReflectedDataType();
}
