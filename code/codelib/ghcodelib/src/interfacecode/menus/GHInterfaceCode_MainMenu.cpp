/*
 * Turns the main menu movie's button messages into a selection number and runs the background
 * search that decides whether the rejoin button is shown. OnCallback writes m_iSelection, and
 * choices that leave the menu also cancel the search. RefreshContinueAndRejoin starts a search
 * whose answer arrives later in OnSessionsFound or OnFindSessionError. A found session is joined
 * only while the selection is SELECTION_REJOIN, so that number also acts as the state of the
 * rejoin flow.
 */
#include "interfacecode/GHInterfaceCode_MainMenu.h"

#include "Foundation/MXError.h"
#include "Interface/MXInterfaceProcess.h"
#include "Platform/MXPlatformServices.h"
#include "Reflection/MXReflectedClassType.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSession.h"

#include <iterator>

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(GHInterfaceCode_MainMenu, "GHInterfaceCode")
GH_IMPLEMENT_REFLECTED_TYPE(GHInterfaceCode_MainMenu, declaration)
{
    (void)declaration;
}

namespace
{
struct tGHMainMenuKey
{
    const char* m_szKey;
    int32_t m_iSelection;
};

// Buttons that only set a selection; a choice that leaves the menu forgets the rejoin search.
constexpr tGHMainMenuKey kGHLeavingKeys[] = {
    {"singleplayer", GHInterfaceCode_MainMenu::SELECTION_SINGLEPLAYER},
    {"multiplayer", GHInterfaceCode_MainMenu::SELECTION_MULTIPLAYER},
    {"localcoop", GHInterfaceCode_MainMenu::SELECTION_LOCALCOOP},
    {"options", GHInterfaceCode_MainMenu::SELECTION_OPTIONS},
    {"exit", GHInterfaceCode_MainMenu::SELECTION_EXIT},
    {"unlocks", GHInterfaceCode_MainMenu::SELECTION_UNLOCKS},
    {"storyunlocks", GHInterfaceCode_MainMenu::SELECTION_STORYUNLOCKS},
    {"continue", GHInterfaceCode_MainMenu::SELECTION_CONTINUE},
    {"multiplayerQuickMatch", GHInterfaceCode_MainMenu::SELECTION_QUICKMATCH},
    {"multiplayerCustomMatch", GHInterfaceCode_MainMenu::SELECTION_CUSTOMMATCH},
};
} // namespace

GHInterfaceCode_MainMenu::GHInterfaceCode_MainMenu()
    : GHInterfaceCode_MovieScreen({"buttonPushed", "IntroComplete_WaitingForPressStart"})
{
}

// The search holds this object as its receiver, so it has to be cancelled before the object goes
// away, or a late result would call into freed memory.
GHInterfaceCode_MainMenu::~GHInterfaceCode_MainMenu()
{
    CancelSearch();
}

MXPlatformServiceMatchmaking* GHInterfaceCode_MainMenu::Matchmaking()
{
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    return services ? services->GetMatchmakingService() : nullptr;
}

void GHInterfaceCode_MainMenu::OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count)
{
    // This message is told apart by its method name alone, so it is handled before the values are
    // looked at.
    if (method && std::string(method) == "IntroComplete_WaitingForPressStart")
    {
        m_bIntroComplete = true;
        return;
    }
    // The count is tested first, so values[0] is never read from an empty array.
    if (count == 0 || values[0].m_ulKind != MXInterfaceValue::KIND_STRING)
        return;
    const std::string& key = values[0].m_strValue;
    // A message box over the menu reports through the same name; its key is no menu button.
    if (key.find("messageboxcreated") == std::string::npos)
        m_strLastButton = key;

    for (const tGHMainMenuKey& entry : kGHLeavingKeys)
    {
        // Whole strings are compared, so "multiplayer" does not catch "multiplayerQuickMatch" and
        // the table order has no effect.
        if (key != entry.m_szKey)
            continue;
        // The slots are reset before the selection is written, so code that acts on the local
        // co-op choice finds them already reset.
        if (entry.m_iSelection == SELECTION_LOCALCOOP)
            if (GHGameSession* session = GHGameSession::GetInstance())
                for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
                    session->ResetPlayerSlot(slot);
        m_iSelection = entry.m_iSelection;
        CancelSearch();
        return;
    }
    if (key == "rejoin")
    {
        // The selection must be set before the refresh, because OnSessionsFound joins only when it
        // reads SELECTION_REJOIN. If a search is already running, its result serves this press
        // too.
        m_iSelection = SELECTION_REJOIN;
        RefreshContinueAndRejoin();
    }
    else if (key == "mainmenu_created")
    {
        InitBaseClassWithScreenSize();
        if (MXInterfaceUIElement* root = m_pInterface ? m_pInterface->GetRootElement() : nullptr)
            root->SetVisible(true);
        if (m_bPlayIntro)
        {
            // Cleared before the call so the intro plays once per request, even if the movie
            // reports its creation again.
            m_bPlayIntro = false;
            InvokeOnRoot("playIntro", nullptr, 0);
        }
    }
    else if (key == "switchprofile")
        m_iSelection = SELECTION_SWITCHPROFILE;
    else if (key == "achievements")
        m_iSelection = SELECTION_ACHIEVEMENTS;
}

// Returns false when there is no matchmaking or a session already exists. True means the service
// could be asked, even if it did not start a search.
bool GHInterfaceCode_MainMenu::RefreshContinueAndRejoin()
{
    GHGameSession* session = GHGameSession::GetInstance();
    const GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    m_bContinueEnabled = data && data->m_bHasProgressSaved;
    EnableContinue(m_bContinueEnabled);
    // Until a first search has started the button is hidden. Later refreshes leave it as the last
    // result set it, so it does not flicker while a new search runs.
    if (!m_bRejoinSearchStarted)
    {
        m_bRejoinShown = false;
        ShowRejoin(false);
    }
    MXPlatformServiceMatchmaking* matchmaking = Matchmaking();
    if (!matchmaking || matchmaking->GetSession())
        return false;
    // The press-start state and the menu's first refresh both ask: the search still running answers both,
    // and a second request would only be refused.
    if (m_bSearchPending)
        return true;
    if (matchmaking->FindRestrictedSessionsAsync(this, -1) ==
        MXPlatformServiceMatchmaking::MATCHMAKING_STARTED)
    {
        m_bRejoinSearchStarted = true;
        m_bSearchPending = true;
    }
    return true;
}

void GHInterfaceCode_MainMenu::CancelSearch()
{
    // The flag is cleared even without a service, so the next refresh is free to start a new
    // search.
    m_bSearchPending = false;
    if (MXPlatformServiceMatchmaking* matchmaking = Matchmaking())
        matchmaking->CancelFindSessions(this);
}

void GHInterfaceCode_MainMenu::OnSessionsFound(uint32_t count)
{
    m_bSearchPending = false;
    if (count == 0)
    {
        OnRejoinUnavailable();
        return;
    }
    // Focus moves only when the button first appears; a repeated result does not pull it away from
    // where the player has gone since.
    if (!m_bRejoinShown)
    {
        m_bRejoinShown = true;
        ShowRejoin(true);
        FocusButton("rejoin");
    }
    // Without a rejoin press the result only reveals the button. With one, a count of 2 joins the
    // session at index 0.
    if (m_iSelection != SELECTION_REJOIN)
        return;
    // Leaving SELECTION_REJOIN before the request keeps another search result from starting a
    // second join.
    m_iSelection = SELECTION_JOINING;
    if (MXPlatformServiceMatchmaking* matchmaking = Matchmaking())
        matchmaking->JoinMultiplayerSessionAsync(0, this);
}

void GHInterfaceCode_MainMenu::OnFindSessionError(int32_t)
{
    m_bSearchPending = false;
    OnRejoinUnavailable();
}

void GHInterfaceCode_MainMenu::OnSessionJoined(MXPlatformNetworkSession* session)
{
    if (GHGameSession* game = GHGameSession::GetInstance())
    {
        game->JoinAsClient(session);
        game->GetCoopSession().SetRejoining(true);
    }
    // Written again so that a choice made while the join was running does not win over it.
    m_iSelection = SELECTION_JOINING;
}

void GHInterfaceCode_MainMenu::OnJoinSessionError(int32_t)
{
    OnRejoinUnavailable();
}

void GHInterfaceCode_MainMenu::OnRejoinUnavailable()
{
    // The old flag is read before it is cleared: focus moves only if it may be on the button about
    // to be hidden.
    if (m_bRejoinShown)
        FocusButton("singleplayer");
    m_bRejoinShown = false;
    // Only a waiting rejoin falls back to idle; any other selection made meanwhile is kept.
    if (m_iSelection == SELECTION_REJOIN)
        m_iSelection = SELECTION_IDLE;
    ShowRejoin(false);
}

void GHInterfaceCode_MainMenu::SendBool(const char* method, bool value)
{
    if (!m_pInterface)
    {
        MXWarning("The main menu has no movie for '%s'", method);
        return;
    }
    const MXInterfaceValue argument = BoolValue(value);
    InvokeOnRoot(method, &argument, 1);
}

void GHInterfaceCode_MainMenu::SetPressStartVisibility(bool visible)
{
    SendBool("setPressStartVisibility", visible);
}

void GHInterfaceCode_MainMenu::ShowRejoin(bool show)
{
    // Tested here as well as in SendBool, so a call without a movie passes silently instead of
    // logging a warning.
    if (m_pInterface)
        SendBool("ShowRejoin", show);
}

void GHInterfaceCode_MainMenu::EnableContinue(bool enable)
{
    SendBool("enableContinue", enable);
}

void GHInterfaceCode_MainMenu::SetProfileName(const std::u16string& name)
{
    MXInterfaceValue argument;
    // The name is UTF-16, so the argument is built by hand as a wide string instead of through
    // StringValue, which is given char text elsewhere here.
    argument.m_ulKind = MXInterfaceValue::KIND_WSTRING;
    argument.m_wstrValue = name;
    InvokeOnRoot("SetProfileName", &argument, 1);
}

void GHInterfaceCode_MainMenu::FocusButton(const std::string& button)
{
    // Stored before the empty test, so an empty name clears the remembered button without calling
    // the movie.
    m_strLastButton = button;
    if (button.empty())
        return;
    const MXInterfaceValue argument = StringValue(button.c_str());
    InvokeOnRoot("focusButton", &argument, 1);
}
