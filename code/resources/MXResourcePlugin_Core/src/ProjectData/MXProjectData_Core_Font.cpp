#include "ProjectData/MXProjectData_Core_Font.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Font_Offset, declaration)
{
    MX_MEMBER(declaration, x);
    MX_MEMBER(declaration, y);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Font_UVRect, declaration)
{
    MX_MEMBER(declaration, m_vMin);
    MX_MEMBER(declaration, m_vMax);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Font_Character, declaration)
{
    MX_MEMBER(declaration, m_ulId);
    MX_MEMBER(declaration, m_vPos);
    MX_MEMBER(declaration, m_vSize);
    MX_MEMBER(declaration, m_vOffset);
    MX_MEMBER(declaration, m_slAdvanceX);
    MX_MEMBER(declaration, m_ulPage);
    MX_MEMBER(declaration, m_vUV);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Font, declaration)
{
    declaration.XRefKeys();
    MX_MEMBER(declaration, m_apCharacters);
    MX_MEMBER(declaration, m_ulFontSize);
    MX_MEMBER(declaration, m_strFontPage);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_Interface, declaration)
{
    MX_MEMBER(declaration, m_acBin);
    declaration.XRefKeys();
}

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_Font, MXResource)
MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_Interface, MXResource)

MXResourceDescriptor_Core_Font* MXResourceDescriptor_Core_Font::GetInstance()
{
    static MXResourceDescriptor_Core_Font* s_pInstance = []
    {
        static MXResourceDescriptor_Core_Font s_Descriptor;
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        s_Descriptor.m_pRawDataType = MXProjectData_Core_Font::GetReflectedDataType();
        return &s_Descriptor;
    }();
    return s_pInstance;
}

MXResourceDescriptor_Core_Interface* MXResourceDescriptor_Core_Interface::GetInstance()
{
    static MXResourceDescriptor_Core_Interface* s_pInstance = []
    {
        static MXResourceDescriptor_Core_Interface s_Descriptor;
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        s_Descriptor.m_pRawDataType = MXProjectData_Core_Raw_Interface::GetReflectedDataType();
        return &s_Descriptor;
    }();
    return s_pInstance;
}
