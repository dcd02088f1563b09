// Attachment templates: named kinds of attachment point ("AT_Center") that meshes, actors and game code
// find by name, and the slot record that binds a template to a bone.
#pragma once

#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstdint>
#include <string>

class MXAttachmentSlotTemplate : public MXXRefObject<MXAttachmentSlotTemplate>
{
    MX_DECLARE_REFLECTED_TYPE(MXAttachmentSlotTemplate)

    std::string m_strName;
};

class MXAttachmentSlot
{
    MX_DECLARE_REFLECTED_TYPE(MXAttachmentSlot)

    MXAttachmentSlotTemplate* m_pSlotTemplate = nullptr; // XRef
    std::string m_strBoneName;
    float m_fSoftAttachTime = -1.0f; // seconds
    uint64_t m_uqRuntime = 0;        // not stored
};

// The raw data of an "attachmenttemplates" resource; owns its templates.
class MXProjectData_MXProjectData_AttachmentTemplateTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_MXProjectData_AttachmentTemplateTopLevel)

    MXProjectData_MXProjectData_AttachmentTemplateTopLevel() = default;
    ~MXProjectData_MXProjectData_AttachmentTemplateTopLevel();
    MXProjectData_MXProjectData_AttachmentTemplateTopLevel(
        const MXProjectData_MXProjectData_AttachmentTemplateTopLevel&) = delete;
    MXProjectData_MXProjectData_AttachmentTemplateTopLevel&
    operator=(const MXProjectData_MXProjectData_AttachmentTemplateTopLevel&) = delete;

    MXArray<MXAttachmentSlotTemplate*> m_apTemplates;
};
