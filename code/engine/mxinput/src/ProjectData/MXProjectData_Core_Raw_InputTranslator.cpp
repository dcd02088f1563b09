#include "ProjectData/MXProjectData_Core_Raw_InputTranslator.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Translator/MXInputTranslatorImpl.h"

#include <algorithm>

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_InputElement, declaration)
{
    MX_MEMBER(declaration, m_eType);
    MX_MEMBER(declaration, m_bActive);
    MX_MEMBER(declaration, m_fTriggerValue);
    MX_MEMBER(declaration, m_eButton);
    MX_MEMBER(declaration, m_eAnalogControl);
    MX_MEMBER(declaration, m_eKey);
}

bool MXProjectData_Core_Raw_InputElement::IsValid() const
{
    switch (m_eType)
    {
    case INPUTELEMENT_BUTTON:
        return MXIsValidInputButton(m_eButton);
    case INPUTELEMENT_KEY:
        return MXIsValidInputKey(m_eKey);
    case INPUTELEMENT_ANALOG:
        return MXIsValidAnalogControl(m_eAnalogControl);
    default:
        return false;
    }
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_InputElementSet, declaration)
{
    declaration.TypeAttribute<MXAttribute_Icon>("icon_input_elementset");
    MX_MEMBER(declaration, m_strName).With<MXAttribute_DisplayNameFromMember>("Input Element Set %s");
    MX_MEMBER(declaration, m_aElements);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_InputTypematicRateInfo, declaration)
{
    MX_MEMBER(declaration, m_fTypematicInitialDelay);
    MX_MEMBER(declaration, m_fTypematicRepeatDelay);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_InputCommand, declaration)
{
    declaration.TypeAttribute<MXAttribute_Icon>("icon_input_command");
    MX_MEMBER(declaration, m_strName).With<MXAttribute_DisplayNameFromMember>("Input Command %s");
    // The configuration's own sets and rates: a command only names them.
    MX_MEMBER(declaration, m_apElementSet).With<MXAttribute_MemberDataNotOwned>();
    MX_MEMBER(declaration, m_pTypematicInfo).With<MXAttribute_MemberDataNotOwned>();
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_InputControllerDescriptor, declaration)
{
    MX_MEMBER(declaration, m_aFromButton);
    MX_MEMBER(declaration, m_aToButton);
    MX_MEMBER(declaration, m_aFromAnalog);
    MX_MEMBER(declaration, m_aToAnalog);
}

MX_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(MXProjectData_Core_Raw_InputTranslator, declaration)
{
    MX_MEMBER(declaration, m_strName)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_DisplayNameFromMember>("Input Translator %s")
        .With<MXAttribute_SetFromResourceName>();
    MX_MEMBER(declaration, m_XRefGUID).With<MXAttribute_XRefKey>().With<MXAttribute_SetFromResourceName>();
    MX_MEMBER(declaration, m_ulLocalIndex)
        .With<MXAttribute_XRefKey>()
        .With<MXAttribute_NoSerialize>()
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_apCommands);
    MX_MEMBER(declaration, m_apTypematicInfo);
    MX_MEMBER(declaration, m_apElementSets);
    MX_MEMBER(declaration, m_pControllerDescriptor);
}

MXProjectData_Core_Raw_InputTranslator::~MXProjectData_Core_Raw_InputTranslator()
{
    // A translator still working on this configuration must not read it again.
    const std::vector<MXInputTranslatorImpl*> translators = m_apTranslators;
    for (MXInputTranslatorImpl* translator : translators)
        translator->OnConfigDestroyed();
    for (MXProjectData_Core_Raw_InputCommand* command : m_apCommands)
        delete command;
    for (MXProjectData_Core_Raw_InputTypematicRateInfo* info : m_apTypematicInfo)
        delete info;
    for (MXProjectData_Core_Raw_InputElementSet* set : m_apElementSets)
        delete set;
    delete m_pControllerDescriptor;
}

void MXProjectData_Core_Raw_InputTranslator::PostLoad()
{
    (void)Validate();
}

bool MXProjectData_Core_Raw_InputTranslator::Validate() const
{
    bool valid = true;
    for (const MXProjectData_Core_Raw_InputElementSet* set : m_apElementSets)
    {
        if (!set)
            continue;
        for (const MXProjectData_Core_Raw_InputElement& element : set->m_aElements)
        {
            if (element.IsValid())
                continue;
            MXWarningOn(
                "Input",
                "Input element of set '%s' in config '%s' has an invalid binding (type %i, button %i, key "
                "%i, analog %i); it never matches",
                set->m_strName.c_str(), m_strName.c_str(), static_cast<int>(element.m_eType),
                static_cast<int>(element.m_eButton), static_cast<int>(element.m_eKey),
                static_cast<int>(element.m_eAnalogControl));
            valid = false;
        }
    }
    return valid;
}

void MXProjectData_Core_Raw_InputTranslator::AttachTranslator(MXInputTranslatorImpl* translator)
{
    m_apTranslators.push_back(translator);
}

void MXProjectData_Core_Raw_InputTranslator::DetachTranslator(MXInputTranslatorImpl* translator)
{
    m_apTranslators.erase(std::remove(m_apTranslators.begin(), m_apTranslators.end(), translator),
                          m_apTranslators.end());
}
