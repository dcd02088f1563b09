/*
 * Runs a message box movie from its creation to the player's answer. CreateMovie loads it,
 * SetMessageBox fills in texts, icon and buttons, and the movie reports back through OnCallback.
 * Until it has reported "messageboxcreated", HandleInput holds input back; afterwards input goes
 * to the movie, and its "ok" or "cancel" ends up in m_iAnswer.
 */
#include "interfacecode/GHInterfaceCode_Messagebox.h"

#include "Foundation/MXError.h"
#include "Interface/MXInterfaceProcess.h"
#include "Reflection/MXReflectedClassType.h"

void MXEnumDeclaration<eGHMessageboxIcons>::Declare(MXEnumConverterBase& table)
{
    table.AddString(ICON_NONE, "icon_none");
    table.AddString(ICON_ERROR, "icon_error");
    table.AddString(ICON_WAITING, "icon_waiting");
    table.AddString(ICON_QUESTION, "icon_question");
    table.AddString(ICON_NOTIFICATION, "icon_notification");
}

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_Messagebox, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_Messagebox, declaration)
{
    (void)declaration;
    (void)MXEnumConverter<eGHMessageboxIcons>::Get();
}

GHInterfaceCode_Messagebox::GHInterfaceCode_Messagebox() : GHInterfaceCode_MovieScreen({"buttonPushed"}) {}

// May be called repeatedly. A box already shown is left alone if it has its movie or if there is
// no system to make one; a shown box that lost its movie gets a new one.
void GHInterfaceCode_Messagebox::CreateMovie()
{
    MXInterfaceSystem* system = MXInterfaceProcess::GetInstance();
    if (m_iShown && (m_pInterface || !system))
        return;
    // The flag must not carry over from an earlier movie, or HandleInput would pass input to the
    // new one before it has reported.
    m_bCreated = false;
    if (!system)
    {
        MXWarning("No interface system for the message box");
        return;
    }
    MXInterface* movie = system->CreateInterface(kMovieName, kDrawOrder, 1, nullptr, 0);
    if (!movie)
        return;
    // Reached only with a real movie, so a failed creation leaves m_iShown as it was and a later
    // call can try again.
    SetInterface(movie);
    m_iShown = 1;
}

void GHInterfaceCode_Messagebox::SetMessageBox(const char* text, uint32_t icon, bool firstShown,
                                               bool secondShown, const char* firstLabel,
                                               const char* secondLabel)
{
    if (!m_pInterface)
    {
        // A movie that failed to load leaves the box without one: the game goes on without it.
        MXWarning("no interface added to the Messagebox");
        return;
    }
    const MXInterfaceValue values[6] = {
        StringValue(text),        StringValue(MXEnumConverter<eGHMessageboxIcons>::Get().GetString(icon)),
        StringValue(firstLabel),  BoolValue(firstShown),
        StringValue(secondLabel), BoolValue(secondShown)};
    InvokeOnRoot("setMessageBox", values, 6);
}

bool GHInterfaceCode_Messagebox::HandleInput(MXInputState* input)
{
    SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_B);
    if (!m_pInterface)
        return false; // no movie to wait for: swallowing would lock the player out for good
    // Returning true here uses up the input while the movie is still being set up.
    if (!m_bCreated)
        return true;
    return m_pInterface->HandleInput(input);
}

void GHInterfaceCode_Messagebox::OnCallback(const char*, const MXInterfaceValue* values, uint32_t count)
{
    if (IsButtonKey(values, count, "messageboxcreated"))
    {
        InitBaseClassWithScreenSize();
        m_bCreated = true;
    }
    else if (IsButtonKey(values, count, "ok"))
        m_iAnswer = ANSWER_OK;
    else if (IsButtonKey(values, count, "cancel"))
        m_iAnswer = ANSWER_CANCEL;
}
