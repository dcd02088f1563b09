/*
 * Runs the main menu: it clears away what the last game left, then turns the button recorded in
 * m_iSelection into a change of state. Entering drops missions, heroes, the world and the network
 * session, and puts a press-start state on top. After that OnUpdate polls the selection on every
 * update. Actions that must wait, for a session to end or a server to answer, leave the selection
 * set so that they are called again. A message box shows the waiting, and HandleInput brings its
 * answer back through m_iMessageBoxChoice.
 */
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXError.h"
#include "Foundation/MXStringUtils.h"
#include "Framework/MXFramework.h"
#include "Input/MXInputProcess.h"
#include "Interface/MXInterfaceProcess.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "actor/MXActorEntry.h"
#include "audio/GHAudioManager.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHGameStates_MissionMenus.h"
#include "gamestates/GHGameStates_Multiplayer.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "session/GHGameSession.h"
#include "session/GHMenuState.h"
#include "session/GHProfileStorage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

GHGameStateInterface_MainMenu::~GHGameStateInterface_MainMenu()
{
    delete m_pCode;
}

// True only if the game session exists as well, so code behind this test may use
// GHGameSession::GetInstance() without a null check.
bool GHGameStateInterface_MainMenu::HasNetworkSession()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session && session->GetCoopSession().GetNetworkSession();
}

void GHGameStateInterface_MainMenu::LeavePlatformSession()
{
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    MXPlatformServiceMatchmaking* matchmaking = services ? services->GetMatchmakingService() : nullptr;
    if (!matchmaking)
        return;
    // Without a co-op network session there may still be a matchmaking session, which is left
    // directly.
    if (!HasNetworkSession())
    {
        matchmaking->LeaveSession();
        return;
    }
    // Left on purpose: the co-op session then shows no lost-connection message.
    GHCoopSession& coop = GHGameSession::GetInstance()->GetCoopSession();
    coop.SetLeavingSession(true);
    coop.LeaveNetworkSession();
}

// Reads the whole file as text and converts it to a number. A file that cannot be opened gives 0.
uint32_t GHGameStateInterface_MainMenu::ReadBuildNumber(const std::string& folder)
{
    std::ifstream file(std::filesystem::path(folder) / kBuildFileName, std::ios::binary);
    if (!file)
        return 0;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return MXStringToUInt32(text.c_str());
}

// The order counts: the UI players and the mission go first, then the heroes, then the world they
// stand in, and the platform session last. The press-start state is pushed at the very end, once
// the menu beneath it is complete.
void GHGameStateInterface_MainMenu::OnEnter()
{
    GHGameStateGame_PlayMission::SetSkyEnabled(false);
    if (!MXGetGlobalInfoFlag())
        GHRenderEffects::SetCursorVisible(false);
    GHRenderEffects::SetAimCursor(false);
    if (MXInputProcess* input = MXInputProcess::GetInstance())
        input->SetVibration(0.0f, 0.0f, nullptr);

    GHGameSession* session = GHGameSession::GetInstance();
    if (session)
    {
        // Clearing the mission draws the menu's mood; a second draw would put this peer's generator a
        // number ahead of the others'.
        session->SetSelectedMission(nullptr);
        // The test compares before it decrements, so the unsigned slot ends cleanly after 0: with
        // 4 slots the loop visits 3, 2, 1, 0.
        for (uint32_t slot = GHGameSession::kPlayerSlots; slot-- > 0;)
            session->RemoveUIPlayer(slot);
        session->GetCoopSession().SetClientInMultiplayerRun(false);
    }
    m_ulBuildNumber = 0;
    if (GHRenderEffects* effects = GHRenderEffects::GetInstance())
    {
        effects->m_fFadeSpeed = 2.0f;
        effects->m_fFadeDelay = 0.0f;
    }
    // The collection must hold at least one entry before a sound is drawn from it.
    if (m_pMusicCollection && !m_pMusicCollection->m_apCollection.empty())
        GHAudioManager::GetInstance().RequestMusic(GHDrawSoundEntry(m_pMusicCollection), 0);

    delete m_pCode;
    m_pCode = GHInterfaceManager::CreateInterfaceCodeOf<GHInterfaceCode_MainMenu>("interface_mainmenu");
    m_pMovie = GHCreateStateMovie(m_pInterfaceTemplate, m_pCode);
    // The movie shows itself once it reports that it is built.
    if (MXInterfaceUIElement* root = m_pMovie ? m_pMovie->GetRootElement() : nullptr)
        root->SetVisible(false);

    // Heroes that are replicas are skipped; only this peer's own are despawned here.
    if (session)
        for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
            if (MXActorEntry* hero = session->GetPlayer(static_cast<int32_t>(slot), false);
                hero && !hero->IsReplica())
                session->DespawnPlayer(static_cast<int32_t>(slot));
    if (MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance())
        gameLogic->ActivateWorld(nullptr, nullptr);
    LeavePlatformSession();

    m_fRefreshTimer = 0.0f;
    // Without the file the menu shows "[BUILD]0".
    m_ulBuildNumber = ReadBuildNumber(GHExecutableFolder());
    // Made once: the text is drawn every frame.
    std::snprintf(m_szBuildText, sizeof(m_szBuildText), "[BUILD]%i", static_cast<int32_t>(m_ulBuildNumber));
    m_bJoining = false;
    m_pMessageBox.reset();
    // When this state is popped, OnStatePopped chooses the button that gets the focus.
    GetManager()->AddStateToStack(new GHGameStateInterface_MainMenu_PressStart(), true);
}

void GHGameStateInterface_MainMenu::OnExit()
{
    m_pMessageBox.reset();
    GHGameSession* session = GHGameSession::GetInstance();
    // Kept in the session, which outlives this state, so that the next visit can put the focus
    // back on the same button.
    if (m_pCode && session)
        session->GetMenuState().SetMenuName(m_pCode->GetLastButton());
    GHRemoveStateMovie(m_pCode, m_pMovie);
    m_pMovie = nullptr;
}

// A box that is already open is replaced. The two flags choose which of its buttons are shown;
// with both false, as for "str_Loading", the player can only wait.
void GHGameStateInterface_MainMenu::OpenMessageBox(const char* text, uint32_t icon, bool firstShown,
                                                   bool secondShown)
{
    m_pMessageBox = std::make_unique<GHInterfaceCode_Messagebox>();
    m_pMessageBox->CreateMovie();
    m_pMessageBox->SetMessageBox(text, icon, firstShown, secondShown, "", "");
}

void GHGameStateInterface_MainMenu::CloseMessageBox()
{
    m_pMessageBox.reset();
}

// Needs m_pCode, which OnUpdate has tested before any selection is handled. The selection is
// cleared first, so the following updates do not ask for the same switch again while the fade
// runs.
void GHGameStateInterface_MainMenu::SwitchTo(const char* name)
{
    m_pCode->m_iSelection = GHInterfaceCode_MainMenu::SELECTION_IDLE;
    SwitchToDefinitionWithFade(name, kSwitchFadeDelay, kSwitchFadeSpeed, GetManager()->GetPreviousState());
}

void GHGameStateInterface_MainMenu::OpenOptions()
{
    m_pCode->m_iSelection = GHInterfaceCode_MainMenu::SELECTION_IDLE;
    MXGameState* next = CloneStateDefinition("interface_optionsmenu");
    auto* options = dynamic_cast<GHGameStateInterface_OptionsMenu*>(next);
    if (!options)
    {
        MXWarning("No gamestate def 'interface_optionsmenu' to switch to - staying in the main menu");
        // Nothing else holds a clone of the wrong type; the reference pointer releases it when the
        // scope ends.
        const MXRefPtr<MXGameState> unused(next);
        return;
    }
    // The menu it replaces is gone by then: the options come back to a fresh one.
    options->m_strReturnState = "interface_mainmenu";
    SwitchStateWithFade(options, kSwitchFadeDelay, kSwitchFadeSpeed, GetManager()->GetPreviousState());
}

// Waits by being called again: while the network session exists the selection is left as it is, so
// each update comes back here. The first call opens the box, later ones return at once, and the
// first call after the session has ended closes the box and switches.
void GHGameStateInterface_MainMenu::SwitchWhenOffline(const char* name)
{
    if (HasNetworkSession())
    {
        if (!m_pMessageBox)
            OpenMessageBox("str_Loading", ICON_WAITING, false, false);
        return;
    }
    CloseMessageBox();
    SwitchTo(name);
}

// Shared by Continue and UpdateJoin, which differ in the fade delay. It uses the session without a
// null check, so callers must have one.
void GHGameStateInterface_MainMenu::StartMission(float fadeDelay)
{
    GHGameSession* session = GHGameSession::GetInstance();
    MXGameState* mission = CloneStateDefinition("game_mission");
    if (!mission)
    {
        MXWarning("No gamestate def 'game_mission' to start - staying in the main menu");
        // Returning here keeps the session from starting a mission that has no state to run it.
        return;
    }
    SwitchStateWithFade(mission, fadeDelay, kMissionFadeSpeed, nullptr);
    session->StartMission();
}

// Waits for the network session to end in the same way as SwitchWhenOffline, then loads the saved
// run and starts its mission. The selection is kept only during the wait.
void GHGameStateInterface_MainMenu::Continue()
{
    if (HasNetworkSession())
    {
        if (!m_pMessageBox)
            OpenMessageBox("str_Loading", ICON_WAITING, false, false);
        return;
    }
    GHGameSession* session = GHGameSession::GetInstance();
    for (uint32_t slot = GHGameSession::kPlayerSlots; slot-- > 0;)
        session->RemoveUIPlayer(slot);
    GHPlayerData* data = session->GetPlayerData();
    // Cleared before the checks below, so that a continue that fails is not tried again on each
    // update.
    m_pCode->m_iSelection = GHInterfaceCode_MainMenu::SELECTION_IDLE;
    // Restoring needs a saved run; a button pressed without one leaves the menu as it is.
    if (!data->m_bHasProgressSaved)
    {
        MXWarning("'continue' without a saved run - staying in the main menu");
        return;
    }
    // This comes before the missions are determined, so that they are drawn with the saved run in
    // place.
    data->RestoreFromAutoSave();
    GHGameSession::tMissionList missions;
    session->DetermineValidMissions(missions, true);
    if (missions.empty())
        return;
    session->SetSelectedMission(std::move(missions.front()));
    StartMission(kMissionFadeDelay);
}

// Called on each update while the selection is SELECTION_JOINING. It ends in one of two ways: the
// client is connected and the mission starts, or the player cancels and a fresh main menu replaces
// this one.
void GHGameStateInterface_MainMenu::UpdateJoin()
{
    GHGameSession* session = GHGameSession::GetInstance();
    // No box means the wait has just begun. m_bJoining tells HandleInput to pass the box's answer
    // on to m_iMessageBoxChoice.
    if (!m_pMessageBox)
    {
        m_bJoining = true;
        OpenMessageBox("str_waiting_for_server", ICON_WAITING, false, true);
    }
    if (session->GetCoopSession().IsOnlineClient() && session->GetCoopSession().IsConnected())
    {
        m_pCode->m_iSelection = GHInterfaceCode_MainMenu::SELECTION_IDLE;
        CloseMessageBox();
        StartMission(kJoinFadeDelay);
        return;
    }
    // 0 means that no answer has arrived yet.
    if (m_iMessageBoxChoice == 0)
        return;
    // The box is opened with its second button only, so cancelling is the one answer expected
    // here.
    if (m_iMessageBoxChoice != GHInterfaceCode_Messagebox::ANSWER_CANCEL)
        MXFatal("MessageBox choice added without updating the code properly");
    // The session is left before the answer and the joining flag are cleared, so a late connection
    // is not taken up by the menu.
    LeavePlatformSession();
    m_iMessageBoxChoice = 0;
    m_bJoining = false;
    SwitchTo("interface_mainmenu");
}

void GHGameStateInterface_MainMenu::OnUpdate(float dt)
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHProfileStorage* storage = session ? &session->GetProfileStorage() : nullptr;
    // Both storage slots must have been read, and the player data and settings must exist, before
    // the menu runs. The code below relies on this and uses session and storage without further
    // checks.
    if (!storage || !storage->IsReadDone(GHProfileStorage::kSlotSaveGame) ||
        !storage->IsReadDone(GHProfileStorage::kSlotSettings) || !session->GetPlayerData() ||
        !session->GetConfigSettings())
        MXFatal("this should not happen");

    // Containers set aside at start-up are told of once, on the first menu the player sees.
    if (m_strPendingErrorText.empty() && !m_pMessageBox)
        m_strPendingErrorText = storage->TakePlayerNotice();
    // A text handed over by another state, as GHRefuseUnbuiltWorld does, comes before the storage
    // notice, which is taken only when no text is pending and no box is open. Clearing the text
    // after use keeps the box from being opened again on the next update.
    if (!m_strPendingErrorText.empty())
    {
        OpenMessageBox(m_strPendingErrorText.c_str(), ICON_ERROR, true, false);
        m_strPendingErrorText.clear();
    }
    if (!m_pCode)
        return;
    // The offers are refreshed only while nothing is selected. If the refresh returns false, the
    // timer stays at or below zero and the next update tries again; otherwise the next refresh
    // waits for kRefreshPeriod.
    if (m_pCode->m_iSelection == GHInterfaceCode_MainMenu::SELECTION_IDLE)
    {
        m_fRefreshTimer -= dt;
        if (m_fRefreshTimer <= 0.0f && m_pCode->RefreshContinueAndRejoin())
            m_fRefreshTimer = kRefreshPeriod;
    }
    if (MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface())
    {
        const GHPlayerConfigSettings* settings = session->GetConfigSettings();
        // The text stands 50 above the bottom edge: with a height of 1080 it is drawn at y = 1030.
        draw->DrawText2DAt(m_szBuildText, 0.0f, static_cast<float>(settings->m_ulResolution_Height) - 50.0f,
                           0.0f, 0xFFFFFFFFu);
    }

    switch (m_pCode->m_iSelection)
    {
    case GHInterfaceCode_MainMenu::SELECTION_SINGLEPLAYER:
        SwitchWhenOffline("interface_characterselection");
        break;
    case GHInterfaceCode_MainMenu::SELECTION_MULTIPLAYER:
        SwitchTo("interface_multiplayer");
        break;
    case GHInterfaceCode_MainMenu::SELECTION_OPTIONS:
        OpenOptions();
        break;
    case GHInterfaceCode_MainMenu::SELECTION_EXIT:
        m_pCode->m_iSelection = GHInterfaceCode_MainMenu::SELECTION_IDLE;
        if (MXFramework* framework = MXFramework::GetInstance())
            framework->RequestStop();
        break;
    case GHInterfaceCode_MainMenu::SELECTION_UNLOCKS:
        SwitchTo("interface_unlocksmenu");
        break;
    case GHInterfaceCode_MainMenu::SELECTION_STORYUNLOCKS:
        SwitchTo("interface_storyunlocksmenu");
        break;
    case GHInterfaceCode_MainMenu::SELECTION_REJOIN:
        // An answer left from an earlier box would otherwise end the new join as soon as
        // UpdateJoin looks at it.
        m_iMessageBoxChoice = 0;
        break;
    case GHInterfaceCode_MainMenu::SELECTION_JOINING:
        UpdateJoin();
        break;
    case GHInterfaceCode_MainMenu::SELECTION_CONTINUE:
        Continue();
        break;
    case GHInterfaceCode_MainMenu::SELECTION_LOCALCOOP:
        SwitchWhenOffline("interface_multiplayercharselection");
        break;
    case GHInterfaceCode_MainMenu::SELECTION_QUICKMATCH:
    case GHInterfaceCode_MainMenu::SELECTION_CUSTOMMATCH:
    {
        // Read before the selection is cleared on the next line; afterwards the two buttons could
        // no longer be told apart.
        const bool find = m_pCode->m_iSelection == GHInterfaceCode_MainMenu::SELECTION_QUICKMATCH;
        m_pCode->m_iSelection = GHInterfaceCode_MainMenu::SELECTION_IDLE;
        GetManager()->AddStateToStack(new GHGameStateInterface_MultiplayerMatchmaking(find), true);
        break;
    }
    case GHInterfaceCode_MainMenu::SELECTION_SWITCHPROFILE:
        m_pCode->m_iSelection = GHInterfaceCode_MainMenu::SELECTION_IDLE;
        GetManager()->AddStateToStack(new GHGameStateInterface_MainMenu_SwitchProfile, true);
        break;
    case GHInterfaceCode_MainMenu::SELECTION_ACHIEVEMENTS:
        // The LAN platform has no achievements overlay to open.
        m_pCode->m_iSelection = GHInterfaceCode_MainMenu::SELECTION_IDLE;
        break;
    default:
        break;
    }
}

// Whatever state was on top, the old selection is dropped first, so the menu does not act on it
// again. The rest depends on the type of the popped state: a changed profile, a finished
// matchmaking, or press-start, which sets the focus.
void GHGameStateInterface_MainMenu::OnStatePopped(MXGameState* state)
{
    if (!m_pCode)
        return;
    m_pCode->m_iSelection = GHInterfaceCode_MainMenu::SELECTION_IDLE;
    if (dynamic_cast<GHGameStateInterface_MainMenu_SwitchProfile*>(state))
    {
        MXPlatformServices* services = MXPlatformServices::GetInstance();
        MXPlatformServiceUser* users = services ? services->GetUserService() : nullptr;
        MXPlatform_Player* player = users ? users->GetFirstActivePlayer() : nullptr;
        if (player && player->GetUser())
            m_pCode->SetProfileName(player->GetUser()->GetDisplayName());
        // With the timer at 0 the next idle update refreshes the offers at once, since they may
        // differ for the new profile.
        m_fRefreshTimer = 0.0f;
        return;
    }
    // A matchmaking that got its game leaves the menu's offers stale: they are looked at again at once.
    if (auto* matchmaking = dynamic_cast<GHGameStateInterface_MultiplayerMatchmaking*>(state))
    {
        const eGHMatchmakingState phase = matchmaking->GetMatchmakingState();
        // In any other phase the timer simply runs on.
        if (phase == MATCHMAKING_CONNECTED || phase == MATCHMAKING_TO_SELECTION)
            m_fRefreshTimer = 0.0f;
        return;
    }
    if (!dynamic_cast<GHGameStateInterface_MainMenu_PressStart*>(state))
        return;
    GHGameSession* session = GHGameSession::GetInstance();
    std::string button = session ? session->GetMenuState().GetMenuName() : std::string();
    // A remembered "rejoin" is not trusted, because that offer may be gone. If the name was
    // "rejoin", the offer is no longer shown and continuing is possible, the focus goes to
    // "continue"; with neither on offer it goes to "singleplayer".
    if (button.empty() || button == "rejoin")
        button = m_pCode->m_bRejoinShown       ? "rejoin"
                 : m_pCode->m_bContinueEnabled ? "continue"
                                               : "singleplayer";
    m_pCode->FocusButton(button);
    m_fRefreshTimer = 0.0f;
}

// Acts only when the kind of device changes, so the movie is not called for every input. Kind 2
// switches the mouse off in the movie and hides the cursor; every other kind does the opposite.
void GHGameStateInterface_MainMenu::RefreshInputMode()
{
    const int32_t kind = GHInterfaceCode::GetActiveDeviceKind();
    if (kind == m_iLastDeviceKind)
        return;
    m_iLastDeviceKind = kind;
    if (MXInterfaceUIElement* root = m_pMovie ? m_pMovie->GetRootElement() : nullptr)
    {
        const MXInterfaceValue mouse = GHInterfaceCode::BoolValue(kind != 2);
        root->invoke("enableMouse", &mouse, 1);
    }
    GHRenderEffects::SetCursorVisible(kind != 2);
}

// The code object sees the input in every case. An open message box then takes it in place of the
// movie, so the buttons behind the box cannot be pressed. The result is false on every path.
bool GHGameStateInterface_MainMenu::HandleInput(MXInputState* input)
{
    if (!m_pCode)
        return false;
    m_pCode->HandleInput(input);
    RefreshInputMode();
    if (!m_pMessageBox)
    {
        if (m_pMovie)
            m_pMovie->HandleInput(input);
        return false;
    }
    m_pMessageBox->HandleInput(input);
    if (m_pMessageBox->m_iAnswer != GHInterfaceCode_Messagebox::ANSWER_NONE)
    {
        // The answer is copied before the box is destroyed. Outside a join it has no further use,
        // and the box just closes.
        if (m_bJoining)
            m_iMessageBoxChoice = m_pMessageBox->m_iAnswer;
        m_pMessageBox.reset();
    }
    return false;
}
