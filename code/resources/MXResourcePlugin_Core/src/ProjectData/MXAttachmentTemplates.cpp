/*
 * Registers attachment templates and the slots that refer to them with the reflection system,
 * giving each member its serialization and editor attributes. A slot only points at a template
 * through an XRef member, while the top-level object owns the templates in its list and deletes
 * them when it is destroyed.
 */
#include "ProjectData/MXAttachmentTemplates.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

MX_IMPLEMENT_REFLECTED_TYPE(MXAttachmentSlotTemplate, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_strName)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_DisplayNameFromMember>("Attachment template: %s");
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>();
    // The index works as a reference key but is kept out of the archive, so it has no saved value
    // to rely on after a load.
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXAttachmentSlot, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_pSlotTemplate)
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>()
        .With<MXAttribute_DisplayNameFromMember>("Attachment slot: %s");
    MX_MEMBER(declaration, m_strBoneName);
    MX_MEMBER(declaration, m_fSoftAttachTime);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_MXProjectData_AttachmentTemplateTopLevel, declaration)
{
    MX_MEMBER(declaration, m_apTemplates);
}

MXProjectData_MXProjectData_AttachmentTemplateTopLevel::
    ~MXProjectData_MXProjectData_AttachmentTemplateTopLevel()
{
    // Templates live as long as the raw data that loaded them.
    for (MXAttachmentSlotTemplate* slotTemplate : m_apTemplates)
        delete slotTemplate;
    // Empties the list so that no deleted pointer stays in it.
    m_apTemplates.clear();
}
