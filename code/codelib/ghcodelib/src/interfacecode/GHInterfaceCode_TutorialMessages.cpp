/*
 * Runs one movie in two roles: short hints and objectives during play, and the full tutorial
 * pages. GHInterfaceTutorialMessages owns the screen and its movie and decides whether a message
 * or an objective is showing. GHInterfaceCode_Tutorial opens a page on that shared screen and, on
 * Close, writes the reached step or the turned-off mark to the profile. The movie's close buttons
 * only change flags on the screen, which Close reads afterwards.
 */
#include "interfacecode/GHInterfaceCode_TutorialMessages.h"

#include "Foundation/MXError.h"
#include "Interface/MXInterfaceProcess.h"
#include "Reflection/MXReflectedClassType.h"
#include "gamestates/GHGameStateConventions.h"
#include "interfacecode/GHBindingLabels.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSession.h"

#include <string_view>

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_TutorialMessages, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_TutorialMessages, declaration)
{
    (void)declaration;
}

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_Tutorial, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_Tutorial, declaration)
{
    (void)declaration;
}

// The name given here is the one OnCallback tests and HideTutorial unregisters, so all three must
// change together.
GHInterfaceCode_TutorialMessages::GHInterfaceCode_TutorialMessages()
    : GHInterfaceCode_MovieScreen({"tutorial"})
{
}

// If the interface system is absent or the movie cannot be created, the screen stays without one,
// and later calls warn through HasMovie instead of failing.
void GHInterfaceCode_TutorialMessages::CreateMovie()
{
    MXInterfaceSystem* system = MXInterfaceProcess::GetInstance();
    MXInterface* movie = system ? system->CreateInterface(kMovieName, kDrawOrder, 1, nullptr, 0) : nullptr;
    if (movie)
        SetInterface(movie);
}

// Drops the pointers without removing the movie from the system; that is left to the caller, who
// must fetch the pointer beforehand. Callbacks are unregistered only while the interface process
// lives, as its movies end with it.
void GHInterfaceCode_TutorialMessages::ForgetMovie()
{
    if (m_pInterface && MXInterfaceProcess::GetInstance())
        UnregisterCallbacks();
    m_pInterface = nullptr;
    m_pTutorialMovie = nullptr;
}

bool GHInterfaceCode_TutorialMessages::HasMovie(const char* method) const
{
    if (m_pInterface)
        return true;
    MXWarning("no interface added to the tutorial messages (%s)", method);
    return false;
}

void GHInterfaceCode_TutorialMessages::ShowMessage(bool show)
{
    // Only showing is refused while the tutorial is open; a request to hide still reaches the
    // movie.
    if (show && m_bTutorialOpen)
    {
        MXWarning("Trying to show the tutorial message while the game tutorial screen is already opened");
        return;
    }
    if (!HasMovie("ShowMessage"))
        return;
    const MXInterfaceValue value = BoolValue(show);
    InvokeOnRoot("ShowMessage", &value, 1);
}

// The movie takes the text, three pairs of key and label, and three flags. Keyboard keys have no
// separate label, so the second half of each pair is empty. The ninth value is true here and false
// in the gamepad form.
void GHInterfaceCode_TutorialMessages::SetMessageDataEx(const char* text, const char* key1, const char* key2,
                                                        const char* key3)
{
    if (!HasMovie("SetMessageData"))
        return;
    const MXInterfaceValue values[10] = {
        StringValue(text), StringValue(key1), StringValue(""),  StringValue(key2), StringValue(""),
        StringValue(key3), StringValue(""),   BoolValue(false), BoolValue(true),   BoolValue(false)};
    InvokeOnRoot("SetMessageData", values, 10);
}

void GHInterfaceCode_TutorialMessages::SetMessageData(const char* text, uint32_t command)
{
    // Only kind 1 takes the keyboard form; the other kinds, including 0 for an unknown device, get
    // gamepad labels.
    if (GetActiveDeviceKind() == 1)
    {
        std::string keys[3];
        GHKeyboardLabels(g_pKeyboardTranslator, command, keys, 3);
        SetMessageDataEx(text, keys[0].c_str(), keys[1].c_str(), keys[2].c_str());
        return;
    }
    if (!HasMovie("SetMessageData"))
        return;
    const GHPlayerConfigSettings* settings = GHGetSessionSettings();
    // Missing settings count as not free, so the last flag is then sent as true.
    const bool freeMode = settings && settings->m_eGamepadMode == GAMEPADMODE_FREE;
    tGHBindingLabel pads[3];
    GHGamepadLabels(g_pGamepadTranslator, command, freeMode, pads, 3);
    const MXInterfaceValue values[10] = {StringValue(text),
                                         StringValue(pads[0].m_strKey.c_str()),
                                         StringValue(pads[0].m_strText.c_str()),
                                         StringValue(pads[1].m_strKey.c_str()),
                                         StringValue(pads[1].m_strText.c_str()),
                                         StringValue(pads[2].m_strKey.c_str()),
                                         StringValue(pads[2].m_strText.c_str()),
                                         BoolValue(false),
                                         BoolValue(false),
                                         BoolValue(!freeMode)};
    InvokeOnRoot("SetMessageData", values, 10);
}

void GHInterfaceCode_TutorialMessages::ShowObjective(bool show)
{
    if (!HasMovie("ShowObjective"))
        return;
    const MXInterfaceValue value = BoolValue(show);
    InvokeOnRoot("ShowObjective", &value, 1);
}

void GHInterfaceCode_TutorialMessages::SetObjectiveData(const char* first, const char* second,
                                                        const char* third)
{
    if (!HasMovie("SetObjectiveData"))
        return;
    const MXInterfaceValue values[3] = {StringValue(first), StringValue(second), StringValue(third)};
    InvokeOnRoot("SetObjectiveData", values, 3);
}

void GHInterfaceCode_TutorialMessages::InitBaseClass(MXInterfaceValue* values)
{
    SendInitBaseClass(m_pInterface, values);
    SendInitBaseClass(m_pTutorialMovie, values);
}

// Marks the tutorial as open even when there is no movie, so a second call returns early until it
// is closed. The turn-off request is cleared here and not on closing, because
// GHInterfaceCode_Tutorial::Close still has to read it.
void GHInterfaceCode_TutorialMessages::ShowTutorial(uint32_t page)
{
    if (m_bTutorialOpen)
        return;
    m_bTurnOffRequested = false;
    m_iLastDeviceKind = 0;
    // The pages play in the same movie as the messages. Its callbacks are registered again because
    // HideTutorial takes the "tutorial" callback away.
    m_pTutorialMovie = m_pInterface;
    if (m_pTutorialMovie)
        RegisterCallbacks();
    InitBaseClassWithScreenSize();
    SwitchInputMode(m_iLastDeviceKind, m_pTutorialMovie, INPUTMODE_A);
    m_bTutorialOpen = true;
    GHPlayerConfigSettings* settings = GHGetSessionSettings();
    const bool notFree = !settings || settings->m_eGamepadMode != GAMEPADMODE_FREE;
    if (m_pTutorialMovie)
    {
        const MXInterfaceValue values[3] = {UnsignedValue(page), BoolValue(GetActiveDeviceKind() != 1),
                                            BoolValue(notFree)};
        if (MXInterfaceUIElement* root = m_pTutorialMovie->GetRootElement())
            root->invoke("ShowTutorial", values, 3);
    }
    // Forgetting the device once more makes the next HandleInput repeat the input mode now that
    // the page is up. With a gamepad, enableGamePad is sent before ShowTutorial and again on the
    // first input after it.
    m_iLastDeviceKind = 0;
}

// When the movie's own button has closed the tutorial, OnCallback has already cleared the flag and
// this sends nothing.
void GHInterfaceCode_TutorialMessages::HideTutorial()
{
    if (!m_bTutorialOpen)
        return;
    m_bTutorialOpen = false;
    if (!m_pTutorialMovie)
        return;
    m_pTutorialMovie->UnregisterCallback("tutorial");
    if (MXInterfaceUIElement* root = m_pTutorialMovie->GetRootElement())
        root->invoke("HideTutorial", nullptr, 0);
}

// While the tutorial is closed the input is left untouched and false is returned. While it is open
// the input goes to the whole interface system, whose answer is passed back.
bool GHInterfaceCode_TutorialMessages::HandleInput(MXInputState* input)
{
    if (!m_bTutorialOpen)
        return false;
    SwitchInputMode(m_iLastDeviceKind, m_pTutorialMovie ? m_pTutorialMovie : m_pInterface, INPUTMODE_A);
    MXInterfaceSystem* system = MXInterfaceProcess::GetInstance();
    return system ? system->BroadcastInput(input) : false;
}

void GHInterfaceCode_TutorialMessages::OnCallback(const char* method, const MXInterfaceValue* values,
                                                  uint32_t count)
{
    if (!method || std::string_view(method) != "tutorial")
        return;
    // The size is answered even while the tutorial is closed, since the movie is created long
    // before a page is shown. The button keys below count only while it is open.
    if (IsButtonKey(values, count, "uicreated"))
        InitBaseClassWithScreenSize();
    if (!m_bTutorialOpen)
        return;
    if (IsButtonKey(values, count, "close"))
        m_bTutorialOpen = false;
    else if (IsButtonKey(values, count, "turn_tutorial_off"))
    {
        m_bTutorialOpen = false;
        m_bTurnOffRequested = true;
    }
}

bool GHInterfaceCode_Tutorial::HandleInput(MXInputState* input)
{
    GHInterfaceCode_TutorialMessages* messages = GHInterfaceTutorialMessages::GetActiveScreen();
    return messages ? messages->HandleInput(input) : false;
}

void GHInterfaceCode_Tutorial::Open()
{
    m_bFinished = false;
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    // A page waiting to be unlocked takes precedence over the saved index; page 1 is the fallback
    // without player data. With index 3 saved and step 4 pending, page 4 opens.
    uint32_t page = data ? data->m_uiTutorialIndex : 1;
    if (session && session->IsTutorialUnlockPending())
        page = static_cast<uint32_t>(session->GetPendingTutorialStep());
    GHInterfaceCode_TutorialMessages* messages = GHInterfaceTutorialMessages::GetActiveScreen();
    if (messages && !messages->IsTutorialOpen())
        messages->ShowTutorial(page);
}

// Turning the tutorial off wins over a pending step. With index 3 saved and step 4 pending, a
// plain close saves 4, while turning off saves kTutorialTurnedOff and never stores the 4.
void GHInterfaceCode_Tutorial::Close()
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return;
    GHPlayerData* data = session->GetPlayerData();
    GHInterfaceCode_TutorialMessages* messages = GHInterfaceTutorialMessages::GetActiveScreen();
    const bool turnedOff = messages && messages->IsTurnOffRequested();
    if (data && !turnedOff && session->IsTutorialUnlockPending())
    {
        data->m_uiTutorialIndex = static_cast<uint32_t>(session->GetPendingTutorialStep());
        session->SaveProfile(false);
    }
    // The comparison avoids saving the profile again when the mark is already stored.
    if (data && turnedOff && data->m_uiTutorialIndex != kTutorialTurnedOff)
    {
        data->m_uiTutorialIndex = kTutorialTurnedOff;
        session->SaveProfile(false);
    }
    // The next page waits its five seconds of play from here, not from the last one: without the reset
    // the pages still to come would follow each other as soon as one is closed.
    if (session->IsTutorialUnlockPending())
        session->ResetTutorialTimer();
    // This has to come last, because both the saving of the step and the timer reset ask whether
    // an unlock is pending.
    session->ClearPendingTutorialUnlock();
}

GHInterfaceTutorialMessages::GHInterfaceTutorialMessages()
{
    GHInterfaceManager::EnsureInstance();
    GHInterfaceCode* code = GHInterfaceManager::CreateInterfaceCode("interface_tutorialmessages");
    m_pScreen =
        MXRefPtr<GHInterfaceCode_TutorialMessages>(dynamic_cast<GHInterfaceCode_TutorialMessages*>(code));
    // The entry may name another screen class, in which case the cast gives null. The short-lived
    // reference then lets go of the unwanted object at the end of the block.
    if (code && !m_pScreen)
    {
        MXWarning("interface_tutorialmessages holds no tutorial-messages code");
        MXRefPtr<GHInterfaceCode> drop(code);
    }
    if (m_pScreen)
        m_pScreen->CreateMovie();
}

GHInterfaceTutorialMessages::~GHInterfaceTutorialMessages()
{
    if (m_pScreen && m_pScreen->GetInterface())
    {
        // The pointer is taken first because ForgetMovie clears it. Callbacks are gone before the
        // movie is removed, and the screen's own destructor then finds no movie left to remove.
        MXInterface* movie = m_pScreen->GetInterface();
        m_pScreen->ForgetMovie();
        if (MXInterfaceSystem* system = MXInterfaceProcess::GetInstance())
            system->RemoveInterface(movie);
    }
    m_pScreen = nullptr;
}

GHInterfaceCode_TutorialMessages* GHInterfaceTutorialMessages::GetActiveScreen()
{
    GHInterfaceTutorialMessages* manager = GetInstance();
    return manager ? manager->GetScreen() : nullptr;
}

// There is one message for all players, and the last one to show it owns it. If player 1 shows and
// then player 2 shows, player 2 becomes the owner, and a later hide from player 1 is ignored.
void GHInterfaceTutorialMessages::ShowMessageForPlayer(int32_t player, bool show)
{
    if (show == m_bMessageShown && player == m_iOwner)
        return;
    if (m_bObjectiveShown)
    {
        m_bObjectiveShown = false;
        if (m_pScreen)
            m_pScreen->ShowObjective(false);
    }
    if (!show && player != m_iOwner)
        return;
    m_bMessageShown = show;
    m_iOwner = show ? player : kNoOwner;
    if (m_pScreen)
        m_pScreen->ShowMessage(show);
}

void GHInterfaceTutorialMessages::ShowObjective()
{
    if (m_bObjectiveShown)
        return;
    // The message is hidden in its owner's name, or the owner test would reject the call. It must
    // happen before the objective flag is set, because ShowMessageForPlayer takes down an
    // objective that is marked as shown.
    if (m_bMessageShown)
        ShowMessageForPlayer(m_iOwner, false);
    m_bObjectiveShown = true;
    if (m_pScreen)
        m_pScreen->ShowObjective(true);
}

void GHInterfaceTutorialMessages::HideObjective()
{
    if (!m_bObjectiveShown)
        return;
    m_bObjectiveShown = false;
    if (m_pScreen)
        m_pScreen->ShowObjective(false);
}
