/*
 * Turns button callbacks from a movie into matchmaking requests and screen changes. Create, find
 * and join requests are asynchronous: each is given this object as listener, and the outcome
 * arrives later in one of the On... handlers. Progress and errors go to a message box that is
 * built when needed and destroyed to close it; while it has a movie, it takes the input ahead of
 * the menu. Leaving the screen is requested by setting m_iAction. A search has to finish before a
 * join can match, because Join walks the session count that OnSessionsFound stored.
 */
#include "interfacecode/GHInterfaceCode_MultiplayerMenu.h"

#include "Foundation/MXError.h"
#include "Interface/MXInterfaceProcess.h"
#include "Platform/MXPlatformServices.h"
#include "Reflection/MXReflectedClassType.h"
#include "interfacecode/GHInterfaceCode_Messagebox.h"
#include "session/GHGameSession.h"

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_MultiplayerMenu, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_MultiplayerMenu, declaration)
{
    (void)declaration;
}

namespace
{
constexpr uint32_t kGHSessionMembers = 4;
constexpr int32_t kGHVisibilityPublic = 0;
constexpr int32_t kGHVisibilityPrivate = 2;
constexpr int32_t kGHAnySkill = -1;
// The last code the matchmaking error table names.
constexpr int32_t kGHLastMatchmakingError = MXPlatformServiceMatchmaking::MATCHMAKING_UNKNOWN_ERROR;

// The range check keeps unnamed codes away from the table: -1 gives the literal "[ERROR]", while
// the last named code is still looked up.
const char* GHMatchmakingErrorText(int32_t code)
{
    return code >= 0 && code <= kGHLastMatchmakingError ? MXPlatformServiceMatchmaking::GetErrorTextId(code)
                                                        : "[ERROR]";
}
} // namespace

GHInterfaceCode_MultiplayerMenu::GHInterfaceCode_MultiplayerMenu()
    : GHInterfaceCode_MovieScreen({"buttonPushed"})
{
}

GHInterfaceCode_MultiplayerMenu::~GHInterfaceCode_MultiplayerMenu()
{
    // Find and create requests were started with this object as listener, so they are withdrawn
    // before it ceases to exist.
    if (MXPlatformServiceMatchmaking* matchmaking = Matchmaking())
    {
        matchmaking->CancelFindSessions(this);
        matchmaking->CancelCreateSession(this);
    }
    HideMessage();
}

MXPlatformServiceMatchmaking* GHInterfaceCode_MultiplayerMenu::Matchmaking()
{
    return GetMatchmakingService();
}

// The free places (limit minus members) are subtracted from four: 1 member with a limit of 4 shows
// "(1/4)", 1 member with a limit of 2 shows "(3/4)". Join compares this same text with the chosen
// row, so a change of format has to reach both the list and the comparison, as it does by sharing
// this method.
std::string GHInterfaceCode_MultiplayerMenu::FormatSessionText(const tFoundSessionInfo& info)
{
    // A lobby larger than the game's four would make the count run below zero.
    const int64_t taken = static_cast<int64_t>(kGHSessionMembers) + info.m_ulMembers - info.m_ulMemberLimit;
    return info.m_strName + " (" + std::to_string(taken < 0 ? 0 : taken) + "/" +
           std::to_string(kGHSessionMembers) + ")";
}

void GHInterfaceCode_MultiplayerMenu::OnCallback(const char*, const MXInterfaceValue* values, uint32_t count)
{
    // The count is tested first, so values[0] is not read for a callback without arguments.
    if (count == 0 || values[0].m_ulKind != MXInterfaceValue::KIND_STRING)
        return;
    const std::string& key = values[0].m_strValue;
    if (key == "back")
        m_iAction = ACTION_BACK;
    else if (key == "start_new_private")
        CreateSession(kGHVisibilityPrivate);
    else if (key == "start_new_public")
        CreateSession(kGHVisibilityPublic);
    else if (key == "start_new_localcoop")
        m_iAction = ACTION_TO_SELECTION;
    else if (key == "join")
    {
        if (count < 2 || values[1].m_ulKind != MXInterfaceValue::KIND_STRING || values[1].m_strValue.empty())
            return;
        // Compared in Join with freshly formatted session texts, so it has to be the exact row
        // text that was passed to AddServer.
        m_strJoinTarget = values[1].m_strValue;
        Join();
    }
    else if (key == "quick")
    {
        // The flag outlives this call: OnSessionsFound reads it when the search answers, and then
        // joins instead of only listing.
        m_bQuickJoin = true;
        Refresh();
    }
    else if (key == "refresh")
    {
        m_bQuickJoin = false;
        Refresh();
    }
    else if (key == "uicreated")
        InitBaseClassWithScreenSize();
}

void GHInterfaceCode_MultiplayerMenu::CreateSession(int32_t visibility)
{
    // Shown before the request, because a refusal is reported further down and a later waiting box
    // would cover that error.
    ShowMessage("str_creating_server", ICON_WAITING);
    MXPlatformServiceMatchmaking* matchmaking = Matchmaking();
    if (!matchmaking)
        return;
    const int32_t answer =
        matchmaking->StartMultiplayerSessionAsync(visibility, kGHSessionMembers, this, kGHAnySkill);
    // A refused request would leave the waiting box up for good: it is shown as the error it is.
    if (answer != MXPlatformServiceMatchmaking::MATCHMAKING_STARTED)
        OnCreateSessionError(answer);
}

void GHInterfaceCode_MultiplayerMenu::Refresh()
{
    MXPlatformServiceMatchmaking* matchmaking = Matchmaking();
    if (!matchmaking || !m_pInterface)
        return;
    // OnSessionsFound only adds rows, so the old ones are removed before a new search or they
    // would be listed twice.
    InvokeOnRoot("ClearServers", nullptr, 0);
    matchmaking->FindMultiplayerSessionsAsync(this, kGHAnySkill);
}

// Takes the first session in a quick join, otherwise the first whose formatted text equals
// m_strJoinTarget. Without a match, m_iAction stays as it was.
void GHInterfaceCode_MultiplayerMenu::Join()
{
    MXPlatformServiceMatchmaking* matchmaking = Matchmaking();
    if (!matchmaking)
        return;
    for (int32_t i = 0; i < m_iSessionCount; ++i)
    {
        const tFoundSessionInfo* info = matchmaking->GetFoundSession(static_cast<uint32_t>(i));
        if (!info)
            break;
        if (!m_bQuickJoin && FormatSessionText(*info) != m_strJoinTarget)
            continue;
        // The service is given the position in its own result list, which is why the loop counts
        // over that list and not over the rows on screen.
        matchmaking->JoinMultiplayerSessionAsync(static_cast<uint32_t>(i), this);
        m_iAction = ACTION_JOINING;
        return;
    }
}

void GHInterfaceCode_MultiplayerMenu::OnSessionCreated(MXPlatformNetworkSession* session)
{
    HideMessage();
    m_iAction = ACTION_TO_SELECTION;
    if (GHGameSession* game = GHGameSession::GetInstance())
        game->BecomeHost(session);
}

void GHInterfaceCode_MultiplayerMenu::OnCreateSessionError(int32_t code)
{
    // Dropping the waiting box first makes ShowMessage build a new one for the error.
    HideMessage();
    ShowMessage(GHMatchmakingErrorText(code), ICON_ERROR);
}

void GHInterfaceCode_MultiplayerMenu::OnSessionsFound(uint32_t count)
{
    // Stored before the loop, since the quick join below calls Join, which uses it as its bound.
    m_iSessionCount = static_cast<int32_t>(count);
    MXPlatformServiceMatchmaking* matchmaking = Matchmaking();
    for (uint32_t i = 0; i < count && matchmaking; ++i)
    {
        const tFoundSessionInfo* info = matchmaking->GetFoundSession(i);
        if (!info)
            break;
        const std::string text = FormatSessionText(*info);
        const MXInterfaceValue values[4] = {StringValue(text.c_str()), StringValue(""), StringValue(""),
                                            StringValue("")};
        InvokeOnRoot("AddServer", values, 4);
        // Tested after the first usable result, so with three sessions found only one row is added
        // before joining. With none found the loop is skipped and just the box is closed.
        if (m_bQuickJoin)
        {
            HideMessage();
            Join();
            return;
        }
    }
    HideMessage();
}

void GHInterfaceCode_MultiplayerMenu::OnFindSessionError(int32_t code)
{
    ShowMessage(GHMatchmakingErrorText(code), ICON_ERROR);
}

void GHInterfaceCode_MultiplayerMenu::OnSessionJoined(MXPlatformNetworkSession* session)
{
    m_iAction = ACTION_JOINING;
    if (GHGameSession* game = GHGameSession::GetInstance())
        game->JoinAsClient(session);
}

void GHInterfaceCode_MultiplayerMenu::OnJoinSessionError(int32_t code)
{
    ShowMessage(GHMatchmakingErrorText(code), ICON_ERROR);
}

// Reuses a box that is already there and replaces its contents; null or empty text leaves
// everything unchanged.
void GHInterfaceCode_MultiplayerMenu::ShowMessage(const char* text, uint32_t icon)
{
    if (!text || !*text)
        return;
    if (!m_pMessageBox)
        m_pMessageBox = std::make_unique<GHInterfaceCode_Messagebox>();
    // The gate is closed only for a box that has no movie yet. Changing the text of a visible box
    // leaves its gate as it is.
    if (!m_pMessageBox->GetInterface())
        m_BoxGate.Close();
    m_pMessageBox->CreateMovie();
    m_pMessageBox->SetMessageBox(text, icon, false, true, "", "");
}

void GHInterfaceCode_MultiplayerMenu::HideMessage()
{
    // The box's own destructor detaches and removes its movie.
    m_pMessageBox.reset();
}

bool GHInterfaceCode_MultiplayerMenu::HandleInput(MXInputState* input)
{
    // The rest of the method uses the box without a null test, so one is created even when there
    // is nothing to show.
    if (!m_pMessageBox)
        m_pMessageBox = std::make_unique<GHInterfaceCode_Messagebox>();
    if (m_pMessageBox->GetInterface() && !m_BoxGate.Passes(input))
        return false;
    m_pMessageBox->HandleInput(input);
    SwitchInputMode(m_iLastDeviceKind, m_pInterface, INPUTMODE_A);
    // An answer closes the box, and the same input then goes on to the menu. A box with a movie
    // but no answer ends the call before that.
    if (m_pMessageBox->m_iAnswer != GHInterfaceCode_Messagebox::ANSWER_NONE)
    {
        // Cancelling also leaves the menu; other answers only close the box.
        if (m_pMessageBox->m_iAnswer == GHInterfaceCode_Messagebox::ANSWER_CANCEL)
            m_iAction = ACTION_BACK;
        HideMessage();
    }
    else if (m_pMessageBox->GetInterface())
        return false;
    if (m_pInterface)
        m_pInterface->HandleInput(input);
    return false;
}
