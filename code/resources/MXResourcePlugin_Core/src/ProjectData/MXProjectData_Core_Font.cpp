/*
 * Registers the reflected layout of font and interface data, and provides one shared descriptor
 * for each of the two resource types. GetInstance builds a descriptor on its first call; the
 * constructor hands fixed settings to the base class, makes sure reflection is running, and then
 * records which reflected type holds the raw data.
 */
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

namespace
{
// Type name, short name, import folder, then per render API, payload, cooked, raw load priority, static,
// critical, start-up import, payload at start-up.
constexpr tCoreTypeSettings kFont = {
    "Rendering_Font", "font", nullptr, false, false, false, 3, true, false, false, true};
// Unlike kFont, this type is set per render API and has raw load priority 0 instead of 3.
constexpr tCoreTypeSettings kInterface = {"interface", "interface", nullptr, true,  false, false,
                                          0,           true,        false,   false, true};

// Both descriptor constructors call this, since either may be the first to run. The check keeps a
// second call from initialising reflection again.
void EnsureReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}
} // namespace

MXResourceDescriptor_Core_Font* MXResourceDescriptor_Core_Font::GetInstance()
{
    // A function-local static is constructed on the first call only, and C++ makes that
    // construction thread-safe. The returned pointer refers to this static, so callers must not
    // delete it.
    static MXResourceDescriptor_Core_Font s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_Core_Font::MXResourceDescriptor_Core_Font() : MXResourceDescriptor_CoreType(kFont)
{
    // Has to come before the GetReflectedDataType call, so that the reflection instance exists
    // when the type is requested.
    EnsureReflection();
    m_pRawDataType = MXProjectData_Core_Font::GetReflectedDataType();
}

MXResourceDescriptor_Core_Interface* MXResourceDescriptor_Core_Interface::GetInstance()
{
    static MXResourceDescriptor_Core_Interface s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_Core_Interface::MXResourceDescriptor_Core_Interface()
    : MXResourceDescriptor_CoreType(kInterface)
{
    EnsureReflection();
    m_pRawDataType = MXProjectData_Core_Raw_Interface::GetReflectedDataType();
}
