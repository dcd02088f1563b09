// The title menu's screen: turns the movie's buttons into a selection the main-menu state polls, keeps the
// "continue" and "rejoin" buttons current and looks for a session the player may rejoin, joining the first
// one found once "rejoin" was pressed. It remembers the last button so the menu can focus it again.
// Main thread only: movie calls arrive during the interface update, search results during the platform's.
#pragma once

#include "Platform/MXPlatformServiceMatchmaking.h"
#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>
#include <string>

class GHInterfaceCode_MainMenu final : public GHInterfaceCode_MovieScreen,
                                       public MXPlatformMatchmaking_FindSessionsCallback,
                                       public MXPlatformMatchmaking_JoinSessionCallback
{
    MX_DECLARE_TYPE(GHInterfaceCode_MainMenu)
    MX_DECLARE_REFLECTED_TYPE(GHInterfaceCode_MainMenu)

    enum eSelection : int32_t
    {
        SELECTION_IDLE = 1,
        SELECTION_SINGLEPLAYER = 2,
        SELECTION_MULTIPLAYER = 3,
        SELECTION_OPTIONS = 4,
        SELECTION_EXIT = 5,
        SELECTION_UNLOCKS = 6,
        SELECTION_STORYUNLOCKS = 7,
        SELECTION_REJOIN = 8,
        SELECTION_JOINING = 10,
        SELECTION_CONTINUE = 12,
        SELECTION_LOCALCOOP = 13,
        SELECTION_SWITCHPROFILE = 14,
        SELECTION_QUICKMATCH = 15,
        SELECTION_CUSTOMMATCH = 16,
        SELECTION_ACHIEVEMENTS = 17,
    };

    GHInterfaceCode_MainMenu();
    // Forgets its pending search: a late result must not reach a screen that is gone.
    ~GHInterfaceCode_MainMenu() override;

    // The state hands input to the movie itself.
    bool HandleInput(MXInputState*) override { return false; }
    void OnCallback(const char* method, const MXInterfaceValue* values, uint32_t count) override;

    // Sends the continue offer and starts the rejoin search when none runs and no session exists. True
    // when a search was requested.
    bool RefreshContinueAndRejoin();

    void OnSessionsFound(uint32_t count) override;
    void OnFindSessionError(int32_t code) override;
    void OnSessionJoined(MXPlatformNetworkSession* session) override;
    void OnJoinSessionError(int32_t code) override;

    void SetPressStartVisibility(bool visible);
    void ShowRejoin(bool show);
    void EnableContinue(bool enable);
    void SetProfileName(const std::u16string& name);
    // Stores the key as the last button; an empty key is stored and nothing is sent.
    void FocusButton(const std::string& button);
    std::string GetLastButton() const { return m_strLastButton; }

    int32_t m_iSelection = SELECTION_IDLE;
    bool m_bRejoinShown = false;
    bool m_bRejoinSearchStarted = false; // never reset: one search per screen is enough to offer rejoin
    bool m_bSearchPending = false;       // our search runs until its answer or our cancel
    bool m_bContinueEnabled = false;
    bool m_bPlayIntro = false;
    bool m_bIntroComplete = false;

private:
    void OnRejoinUnavailable();
    // Withdraws our search from the service, which then answers nobody.
    void CancelSearch();
    void SendBool(const char* method, bool value);
    static MXPlatformServiceMatchmaking* Matchmaking();

    std::string m_strLastButton;
};
