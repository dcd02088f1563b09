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

void GHInterfaceCode_LoadingScreen::SendValue(const char* method, const MXInterfaceValue& value)
{
    if (HasMovie(method))
        InvokeOnRoot(method, &value, 1);
}

void GHInterfaceCode_LoadingScreen::SetText(const char* text)
{
    SendValue("setText", StringValue(text));
}

void GHInterfaceCode_LoadingScreen::SetProgress(uint32_t percent)
{
    SendValue("setProgress", UnsignedValue(percent));
}

void GHInterfaceCode_LoadingScreen::ShowButton(const char* label, bool enabled)
{
    if (m_bButtonShown)
        return;
    m_bButtonShown = true;
    if (!HasMovie("showButton"))
        return;
    const MXInterfaceValue values[3] = {BoolValue(true), StringValue(label), BoolValue(enabled)};
    InvokeOnRoot("showButton", values, 3);
}

void GHInterfaceCode_LoadingScreen::SetTip(const char* text)
{
    SendValue("setTip", StringValue(text));
}

void GHInterfaceCode_LoadingScreen::ShowTip(bool visible)
{
    SendValue("showTip", BoolValue(visible));
}

void GHInterfaceCode_LoadingScreen::SetMission(uint32_t mission)
{
    SendValue("setNextMission", UnsignedValue(mission));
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
