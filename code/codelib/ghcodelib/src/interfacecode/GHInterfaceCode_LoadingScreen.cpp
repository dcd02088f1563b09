/*
 * Forwards changes of the loading screen to its movie, with each argument turned into a string.
 * The setters all go through Invoke, which drops the call while there is no interface; no text or
 * number is kept here to be sent again later.
 */
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"

#include "Interface/MXInterface.h"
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

void GHInterfaceCode_LoadingScreen::Invoke(const char* method, const std::vector<std::string>& arguments)
{
    if (m_pInterface)
        m_pInterface->InvokeWithArguments(method, arguments);
}

void GHInterfaceCode_LoadingScreen::SetText(const char* text)
{
    // A null text is sent as an empty string, because a std::string must not be built from a null
    // pointer.
    Invoke("setText", {text ? text : ""});
}

void GHInterfaceCode_LoadingScreen::SetProgress(uint32_t percent)
{
    Invoke("setProgress", {std::to_string(percent)});
}

void GHInterfaceCode_LoadingScreen::ShowButton(const char* label, bool enabled)
{
    // Only the first call gets through. While the flag is set, a later call with another label or
    // enabled state changes nothing on the screen.
    if (m_bButtonShown)
        return;
    m_bButtonShown = true;
    Invoke("showButton", {"true", label ? label : "", enabled ? "true" : "false"});
}

void GHInterfaceCode_LoadingScreen::SetTip(const char* text)
{
    Invoke("setTip", {text ? text : ""});
}

void GHInterfaceCode_LoadingScreen::ShowTip(bool visible)
{
    Invoke("showTip", {visible ? "true" : "false"});
}

void GHInterfaceCode_LoadingScreen::SetMission(uint32_t mission)
{
    Invoke("setMission", {std::to_string(mission)});
}
