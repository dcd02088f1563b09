#include "interfacecode/GHInterfaceCodes.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"
#include "Reflection/MXReflectionInterface.h"
#include "TypeManager/MXTypeManager.h"

MX_IMPLEMENT_TYPE(GHInterfaceCode, MXTypedObject)

#define GH_IMPLEMENT_INTERFACE_CODE(Class)                                                                   \
    MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, "GHInterfaceCode")                                              \
    GH_IMPLEMENT_REFLECTED_TYPE(Class, declaration)

#define GH_IMPLEMENT_MEMBERLESS_INTERFACE_CODE(Class)                                                        \
    GH_IMPLEMENT_INTERFACE_CODE(Class) {}

GH_IMPLEMENT_MEMBERLESS_INTERFACE_CODE(GHInterfaceCode_Messagebox)
GH_IMPLEMENT_MEMBERLESS_INTERFACE_CODE(GHInterfaceCode_MainMenu)
GH_IMPLEMENT_MEMBERLESS_INTERFACE_CODE(GHInterfaceCode_CharSelection)
GH_IMPLEMENT_MEMBERLESS_INTERFACE_CODE(GHInterfaceCode_TutorialMessages)
GH_IMPLEMENT_MEMBERLESS_INTERFACE_CODE(GHInterfaceCode_MultiplayerMenu)
GH_IMPLEMENT_MEMBERLESS_INTERFACE_CODE(GHInterfaceCode_DynamicDisplays)
GH_IMPLEMENT_MEMBERLESS_INTERFACE_CODE(GHInterfaceCode_Subtitles)
GH_IMPLEMENT_MEMBERLESS_INTERFACE_CODE(GHInterfaceCode_SuccessfulMissionMenu)
GH_IMPLEMENT_MEMBERLESS_INTERFACE_CODE(GHInterfaceCode_LostMissionMenu)
GH_IMPLEMENT_MEMBERLESS_INTERFACE_CODE(GHInterfaceCode_FinishGame)

GH_IMPLEMENT_INTERFACE_CODE(GHInterfaceCode_HUD)
{
    MX_MEMBER(declaration, m_fMinimapPollTime);
}

#undef GH_IMPLEMENT_MEMBERLESS_INTERFACE_CODE
#undef GH_IMPLEMENT_INTERFACE_CODE

namespace
{
class GHInterfaceCodeRefByType final : public MXAttribute_CtorByTypeInheritance::ObjectCtorBase
{
public:
    void* Create(const MXTypeInfo* typeInfo, void*, void*) override
    {
        return typeInfo ? new GHProjectData_Core_InterfaceCodeRef(typeInfo) : nullptr;
    }
};
} // namespace

GH_IMPLEMENT_REFLECTED_TYPE(GHProjectData_Core_InterfaceCodeRef, declaration)
{
    declaration.TypeAttribute<MXAttribute_CtorByTypeInheritance>("By Type", "GHInterfaceCode",
                                                                 new GHInterfaceCodeRefByType());
    GHDeclareTypedRecordMembers(declaration);
}

GHInterfaceCode* GHProjectData_Core_InterfaceCodeRef::ClonePrototype() const
{
    if (!m_pData || !m_pDataType)
        return nullptr;
    // Stored data names the class: only a screen class may come out of it.
    const MXTypeInfo* codeClass = MXTypeManagerImpl::GetInstance()->FindTypeByName(m_pDataType->GetName());
    if (!codeClass || !codeClass->IsDerivedFrom(*GHInterfaceCode::GetStaticType()))
    {
        MXWarning("Interface code entry '%s' names '%s', which is no interface code class", m_strName.c_str(),
                  m_pDataType->GetName());
        return nullptr;
    }
    return static_cast<GHInterfaceCode*>(MXReflectionInterface::GetInstance()->Clone(m_pData, m_pDataType));
}
