#include "interfacecode/GHInterfaceCode_LoadingScreen.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_LoadingScreen, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_LoadingScreen, declaration)
{
    declaration
        .Pointer(&GHInterfaceCode_LoadingScreen::m_pInterfaceTemplate, "m_pInterfaceTemplate",
                 GHTypeByName("MXProjectData_Core_Raw_Interface"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 0);
}

GHInterfaceCode_LoadingScreen::GHInterfaceCode_LoadingScreen() : GHInterfaceCode_MovieScreen({"buttonPushed"})
{
}

bool GHInterfaceCode_LoadingScreen::HasMovie(const char* method)
{
    if (m_pInterface)
        return true;
    // A movie that failed to load leaves the screen without one: loading goes on without it.
    MXWarning("no interface added to the loadingscreen (%s)", method);
    return false;
}

void GHInterfaceCode_LoadingScreen::SetText(const char* text)
{
    if (!HasMovie("setText"))
        return;
    MXInterfaceValue value;
    value.m_ulKind = MXInterfaceValue::KIND_STRING;
    value.m_strValue = text ? text : "";
    InvokeOnRoot("setText", &value, 1);
}

void GHInterfaceCode_LoadingScreen::SetProgress(uint32_t percent)
{
    if (!HasMovie("setProgress"))
        return;
    MXInterfaceValue value;
    value.m_ulKind = MXInterfaceValue::KIND_UINT;
    value.m_ulValue = percent;
    InvokeOnRoot("setProgress", &value, 1);
}

void GHInterfaceCode_LoadingScreen::ShowButton(const char* label, bool enabled)
{
    if (m_bButtonShown)
        return;
    m_bButtonShown = true;
    if (!HasMovie("showButton"))
        return;
    MXInterfaceValue values[3];
    values[0].m_ulKind = MXInterfaceValue::KIND_BOOL;
    values[0].m_bValue = 1;
    values[1].m_ulKind = MXInterfaceValue::KIND_STRING;
    values[1].m_strValue = label ? label : "";
    values[2].m_ulKind = MXInterfaceValue::KIND_BOOL;
    values[2].m_bValue = enabled ? 1 : 0;
    InvokeOnRoot("showButton", values, 3);
}

void GHInterfaceCode_LoadingScreen::SetTip(const char* text)
{
    if (!HasMovie("setTip"))
        return;
    MXInterfaceValue value;
    value.m_ulKind = MXInterfaceValue::KIND_STRING;
    value.m_strValue = text ? text : "";
    InvokeOnRoot("setTip", &value, 1);
}

void GHInterfaceCode_LoadingScreen::ShowTip(bool visible)
{
    if (!HasMovie("showTip"))
        return;
    MXInterfaceValue value;
    value.m_ulKind = MXInterfaceValue::KIND_BOOL;
    value.m_bValue = visible ? 1 : 0;
    InvokeOnRoot("showTip", &value, 1);
}

void GHInterfaceCode_LoadingScreen::SetMission(uint32_t mission)
{
    if (!HasMovie("setNextMission"))
        return;
    MXInterfaceValue value;
    value.m_ulKind = MXInterfaceValue::KIND_UINT;
    value.m_ulValue = mission;
    InvokeOnRoot("setNextMission", &value, 1);
}

bool GHInterfaceCode_LoadingScreen::HandleInput(MXInputState* input)
{
    SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_C);
    return m_pInterface ? m_pInterface->HandleInput(input) : false;
}

void GHInterfaceCode_LoadingScreen::OnCallback(const char*, const MXInterfaceValue* values, uint32_t count)
{
    if (IsButtonKey(values, count, "cancel"))
        m_iCancelRequested = 1;
}
