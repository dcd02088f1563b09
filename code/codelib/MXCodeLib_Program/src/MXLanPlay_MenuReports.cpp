#include "MXLanPlay_Impl.h"

#include "Foundation/MXStringUtils.h"
#include "gamestates/GHGameStates.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "projectdata/GHHeroClass.h"

#include <cmath>
#include <string>

// A session that ended without this player's choice returns to the main menu with its reason.
void MXLanPlay::OnGameStateChanged(MXGameState* top)
{
    // The main menu leaves any session on entry, so the start-up chain's end is moved past it. Only the
    // bumper that would lead to the main menu is redirected: earlier ones of a chain still play.
    if (auto* bumper = dynamic_cast<GHGameState_BumperVideo*>(top);
        bumper && m_bToLobby && bumper->m_pNextState && bumper->m_pNextState->m_strName == "interface_mainmenu")
    {
        if (const MXProjectData_Core_GameState* lobby =
                MXProjectData_Core_GameState::FindByName("interface_multiplayercharselection"))
        {
            bumper->m_pNextState = const_cast<MXProjectData_Core_GameState*>(lobby);
            m_bToLobby = false;
        }
    }
    const auto* menu = dynamic_cast<const GHGameStateInterface_MainMenu*>(top);
    if (menu && !menu->m_strPendingErrorText.empty())
        Say("the main menu shows \"%s\"", menu->m_strPendingErrorText.c_str());
    // A test driving the menus by keys waits for the screens by these lines.
    const std::string name = top ? top->GetType()->m_strName : "(none)";
    if (m_bReadsCommands && name != m_strLastState)
    {
        m_strLastState = name;
        Say("state %s", name.c_str());
    }
}

// Which button the main menu's focus frame stands on, each time that changes: the focus also moves by
// itself (a rejoin search that finds a game puts it on "rejoin"), so a test walks it by these lines.
void MXLanPlay::ReportMainMenuFocus()
{
    MXMovie* runtime = MovieOf(TopState<GHGameStateInterface_MainMenu>());
    tMovieDisplayInfo focus;
    if (!runtime || !runtime->GetDisplayInfo("menu.focus", focus) || !focus.m_bVisible)
    {
        m_strMainMenuFocus.clear();
        return;
    }
    static constexpr const char* kButtons[] = {
        "continue", "rejoin",       "singleplayer",          "multiplayer",
        "unlocks",  "storyunlocks", "multiplayerQuickMatch", "multiplayerCustomMatch",
        "options",  "exit",         "switchprofile"};
    std::string focused;
    for (const char* key : kButtons)
    {
        tMovieDisplayInfo button;
        const std::string path = std::string("menu.button_") + key;
        if (!runtime->GetDisplayInfo(path.c_str(), button) || !button.m_bVisible)
            continue;
        // The frame sits just above and left of its button: a little more so beside a side button.
        const bool side = button.m_dX > 0.0;
        if (std::fabs(focus.m_dY - (button.m_dY - (side ? 6.0 : 2.0))) < 1.0 &&
            std::fabs(focus.m_dX - (side ? button.m_dX - 6.0 : -4.0)) < 1.0)
            focused = key;
    }
    if (focused.empty() || focused == m_strMainMenuFocus)
        return;
    m_strMainMenuFocus = focused;
    Say("the main menu's focus is on %s", focused.c_str());
}

// The games the online menu shows, as the player reads them, each time the list changes.
void MXLanPlay::ReportListedGames()
{
    const auto* online = TopState<GHGameStateInterface_Multiplayer>();
    MXMovie* runtime = MovieOf(online);
    if (!runtime)
    {
        m_pReadyOnlineMenu = nullptr;
        return;
    }
    // Keys pressed before the movie's first frame go nowhere: a test waits for this line. The first frame
    // puts the focus frame on the first button.
    tMovieDisplayInfo focus;
    if (!runtime->GetDisplayInfo("focus", focus) || focus.m_dX <= 0.0)
        return;
    if (m_pReadyOnlineMenu != online)
    {
        m_pReadyOnlineMenu = online;
        m_strOnlineFocus.clear();
        Say("the online menu is ready");
    }
    // Where the focus frame stands: on a button of the left column (70 apart) or a listed game (60
    // apart), so that a test moves it until it is where it wants it.
    const bool onButton = focus.m_dX < 500.0;
    const long row = std::lround((focus.m_dY - (onButton ? 184.0 : 244.0)) / (onButton ? 70.0 : 60.0));
    const std::string focused = std::string(onButton ? "button " : "game ") + std::to_string(row);
    if (focused != m_strOnlineFocus)
    {
        m_strOnlineFocus = focused;
        Say("the online menu's focus is on %s", focused.c_str());
    }
    std::string listed;
    constexpr int kRows = 8;
    for (int row = 0; row < kRows; ++row)
    {
        std::string text;
        const std::string path = "list.row" + std::to_string(row);
        tMovieDisplayInfo info;
        if (!runtime->GetDisplayInfo(path.c_str(), info) || !info.m_bVisible ||
            !runtime->GetText((path + ".label").c_str(), false, text))
            continue;
        listed += (listed.empty() ? "\"" : ", \"") + Printable(text) + "\"";
    }
    if (listed == m_strListedGames)
        return;
    m_strListedGames = listed;
    if (!listed.empty())
        Say("the online menu lists %s", listed.c_str());
}

// The lobby's columns as this machine shows them (class and readiness), each time they change.
void MXLanPlay::ReportLobby()
{
    const auto* lobby = TopState<GHGameStateInterface_MultiplayerCharSelection>();
    const GHInterfaceCode_MultiplayerCharSelection* code = lobby ? lobby->GetCode() : nullptr;
    if (!code)
        return;
    std::string line;
    for (uint32_t slot = 0; slot < GHInterfaceCode_MultiplayerCharSelection::kSlots; ++slot)
    {
        const GHProjectData_HeroClass* heroClass = code->GetSlotClass(slot);
        line += (slot ? ", " : "") + std::to_string(slot) + "=" +
                (heroClass ? Printable(heroClass->m_strName) : "-") + (code->IsReady(slot) ? " ready" : "");
    }
    if (line == m_strLobby)
        return;
    m_strLobby = line;
    Say("lobby %s", line.c_str());
}

// The host gave this client its slot: the character selection would now make the players known.
void MXLanPlay::OnSlotGiven(GHGameSession* game)
{
    if (!game || m_bSlotReported)
        return;
    m_bSlotReported = true;
    const uint32_t slot = game->GetLocalPlayerIndex();
    Say("this player plays slot %u", slot);
    game->RegisterPlayerName(slot);
    game->GetCoopSession().SendRequestPlayers();
    ReportNames(game);
}

// Every slot's name as this peer knows it, each time that changes.
void MXLanPlay::ReportNames(GHGameSession* game)
{
    if (!game)
        return;
    std::string line;
    for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
    {
        std::string name;
        if (!MXWideToUtf8(game->GetPlayerName(slot).c_str(), name))
            name.assign(1, '?'); // not `= "?"`: GCC 12 warns of an overlapping copy there
        if (slot)
            line += ", ";
        line += std::to_string(slot) + "=" + name;
    }
    if (line == m_strLastNames)
        return;
    m_strLastNames = line;
    Say("names %s", line.c_str());
}
