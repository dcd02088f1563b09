/*
 * Sends subtitle text to its movie, and lets the finish screen pass input to its own movie and
 * note the back button.
 */
#include "interfacecode/GHInterfaceCode_Subtitles.h"

#include "Reflection/MXReflectedClassType.h"

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_Subtitles, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_Subtitles, declaration)
{
    (void)declaration;
}

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_FinishGame, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_FinishGame, declaration)
{
    (void)declaration;
}

// Null text is sent as an empty string, because StringValue replaces it.
void GHInterfaceCode_Subtitles::ShowText(const char* text)
{
    const MXInterfaceValue value = StringValue(text);
    InvokeOnRoot("ShowText", &value, 1);
}

void GHInterfaceCode_Subtitles::HideText()
{
    InvokeOnRoot("HideText", nullptr, 0);
}

bool GHInterfaceCode_FinishGame::HandleInput(MXInputState* input)
{
    // The device change is announced before the movie sees the input that may have caused it.
    SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_A);
    if (m_pInterface)
        m_pInterface->HandleInput(input);
    return false;
}

void GHInterfaceCode_FinishGame::OnCallback(const char*, const MXInterfaceValue* values, uint32_t count)
{
    // Zero is the value that marks the button as pressed; other keys leave the field alone.
    if (IsButtonKey(values, count, "back"))
        m_iBackPending = 0;
}
