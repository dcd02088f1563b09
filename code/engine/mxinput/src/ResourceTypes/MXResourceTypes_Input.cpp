#include "ResourceTypes/MXResourceTypes_Input.h"

#include "ProjectData/MXProjectData_Core_ForceFeedback.h"
#include "ProjectData/MXProjectData_Core_Raw_InputTranslator.h"

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_InputTranslator, MXResource)
MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_ForceFeedback, MXResource)

namespace
{
// Type name, short name, import folder, then per render API, payload, cooked, raw load priority, static,
// critical, start-up import, payload at start-up.
constexpr tCoreTypeSettings kInputTranslator = {
    "InputTranslator", "input", nullptr, true, false, false, 3, true, false, true, true};
constexpr tCoreTypeSettings kForceFeedback = {
    "Force_Feedback", "forcefeedback", nullptr, true, false, false, 3, true, false, false, true};

void EnsureReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}
} // namespace

MXResourceDescriptor_Core_InputTranslator* MXResourceDescriptor_Core_InputTranslator::GetInstance()
{
    static MXResourceDescriptor_Core_InputTranslator s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_Core_InputTranslator::MXResourceDescriptor_Core_InputTranslator()
    : MXResourceDescriptor_CoreType(kInputTranslator)
{
    EnsureReflection();
    m_pRawDataType = MXProjectData_Core_Raw_InputTranslator::GetReflectedDataType();
    MXProjectData_Core_Raw_InputElement::GetReflectedDataType();
    MXProjectData_Core_Raw_InputElementSet::GetReflectedDataType();
    MXProjectData_Core_Raw_InputTypematicRateInfo::GetReflectedDataType();
    MXProjectData_Core_Raw_InputCommand::GetReflectedDataType();
    MXProjectData_Core_Raw_InputControllerDescriptor::GetReflectedDataType();
}

MXResourceDescriptor_Core_ForceFeedback* MXResourceDescriptor_Core_ForceFeedback::GetInstance()
{
    static MXResourceDescriptor_Core_ForceFeedback s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_Core_ForceFeedback::MXResourceDescriptor_Core_ForceFeedback()
    : MXResourceDescriptor_CoreType(kForceFeedback)
{
    EnsureReflection();
    m_pRawDataType = MXProjectData_Core_ForceFeedbackLibrary::GetReflectedDataType();
}
