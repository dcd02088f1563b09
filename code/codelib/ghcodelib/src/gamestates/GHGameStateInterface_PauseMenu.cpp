/*
 * Holds the game while the pause menu is up and carries out what the player picks in it. OnEnter
 * takes over the controller, world, music, effects volume and movie; OnExit gives them back,
 * partly depending on whether the player resumed or is leaving, so a change to one needs a look at
 * the other. The menu code only leaves a pending action, which OnUpdate reads and clears: resume
 * ends the state, options are stacked on top, exit and abort finish the mission and switch. The
 * movie is kept in the session from one pause to the next and is only hidden in between.
 */
#include "Audio/MXAudioInterface.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputTranslator.h"
#include "Interface/MXInterfaceProcess.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "audio/GHAudioManager.h"
#include "codelib/GHInputCommand.h"
#include "codelib/GHWorldAccess.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates_Hub.h"
#include "gamestates/GHGameStates_MissionMenus.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_PauseMenu.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "world/MXWorld.h"

namespace
{
// Either list of the player's unlock news has an unseen entry.
bool GHHasUnseenNews(GHGameSession* session)
{
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    const GHPlayerUnlockableData* unlocks = data ? data->m_pUnlockables : nullptr;
    if (!unlocks)
        return false;
    // The lists are visited through pointers, so neither array is copied for the check.
    for (const MXArray<bool>* news : {&unlocks->m_abUnlockedUpgradeIsNew, &unlocks->m_abUnlockedHeroIsNew})
        for (bool isNew : *news)
            if (isNew)
                return true;
    return false;
}

MXWorld* GHPausedWorld()
{
    // Null without game logic, so callers test the result before they touch the world.
    MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance();
    return logic ? logic->GetWorld() : nullptr;
}
} // namespace

GHGameStateInterface_PauseMenu::~GHGameStateInterface_PauseMenu()
{
    delete m_pCode;
}

bool GHGameStateInterface_PauseMenu::ShowsAbortMission() const
{
    // The entry is hidden without a session, on a client, while the hub is on the stack and in a
    // tutorial level. With no mission selected it is still shown.
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session || !session->GetCoopSession().IsHost())
        return false;
    if (MXGameStateManager* states = GetManager())
        if (states->FindState(*GHGameStateInterface_HQ::GetStaticType(), false))
            return false;
    const tMissionInstance* mission = session->GetSelectedMission();
    return !(mission && mission->m_pLevelTemplate && mission->m_pLevelTemplate->m_bIsTutorialLevel);
}

void GHGameStateInterface_PauseMenu::OnEnter()
{
    // These two tell OnExit how the pause ended. If neither is set by then, the effects volume and
    // the music are left as they are.
    m_bResumed = false;
    m_bLeaving = false;
    m_InputGate.Close();
    GHGameSession* session = GHGameSession::GetInstance();
    const bool owner = !session || session->GetCoopSession().IsHost();
    const uint32_t opener = session ? session->GetPauseOpenerIndex() : 0;
    MXInputProcess* input = MXInputProcess::GetInstance();
    // Only the host's side ties input to one controller, that of the player who opened the pause.
    if (owner && input && session)
        if (MXPlatform_Player* player = session->GetPlatformPlayer(opener))
            input->SetExclusiveController(player->GetActiveController());

    MXWorld* world = GHPausedWorld();
    // The world stops only when no other machine shares it; local co-op stops too, since it has no
    // network session.
    if (session && !session->GetCoopSession().GetNetworkSession())
    {
        if (world)
            world->SetUpdateEnabled(false);
    }
    else
        GHHoldHeroesStill(); // the world runs on: the local hero only stands still

    GHAudioManager& music = GHAudioManager::GetInstance();
    // Remembered before the pause track is requested. The other way round the pause track itself
    // would be stored, and resuming would bring it back instead of the mission's music.
    m_pMusicBeforePause = music.GetRequestedMusic().m_pSound;
    if (m_pMusicCollection && !m_pMusicCollection->m_apCollection.empty())
        music.RequestMusic(GHDrawSoundEntry(m_pMusicCollection), 1);

    delete m_pCode;
    m_pCode = GHInterfaceManager::CreateInterfaceCodeOf<GHInterfaceCode_PauseMenu>("interface_pausemenu");

    // The host's movie belongs to whoever opened the pause, a client's to its own local player.
    const uint32_t movieOwner = owner ? opener : (session ? session->GetLocalPlayerIndex() : 0);
    bool cached = false;
    m_pMovie = nullptr;
    // The kept movie is reused only for the same owner. If player 0 paused last and player 1
    // pauses now, the old movie is removed and a new one is created and stored for player 1.
    if (session && session->GetPauseMovie() && session->GetPauseMovieOwner() == movieOwner)
    {
        m_pMovie = session->GetPauseMovie();
        cached = true;
    }
    else if (MXInterfaceProcess* interfaces = MXInterfaceProcess::GetInstance())
    {
        if (session && session->GetPauseMovie())
            interfaces->RemoveInterface(session->GetPauseMovie());
        const std::string name =
            (m_pInterfaceTemplate ? m_pInterfaceTemplate->m_strName : std::string("interface_pausemenu")) +
            ".gfx";
        m_pMovie = interfaces->CreateInterface(name.c_str(), 2, 1, nullptr, 0);
        if (session)
            session->SetPauseMovie(m_pMovie, movieOwner);
    }

    if (m_pCode)
    {
        m_pCode->AttachMovie(m_pMovie, ShowsAbortMission());
        // Needed for a kept movie as well, because OnExit unregistered the callback at the end of
        // the last pause.
        if (m_pMovie)
            m_pMovie->RegisterCallback("buttonPushed", m_pCode);
    }
    if (m_pMovie)
        if (MXInterfaceUIElement* root = m_pMovie->GetRootElement())
            root->SetVisible(true);
    // A kept movie may still show what it held at the last pause; a newly created one skips this.
    if (cached && m_pCode)
        m_pCode->Refresh();
    if (MXAudioInterface* audio = MXAudioInterface::GetInstance())
        audio->VolumeGroupFadeOut("FX_GAMEPLAY", 0.5f, 0);
}

void GHGameStateInterface_PauseMenu::OnUpdate(float)
{
    if (!m_pCode || m_pCode->m_iPendingAction == GHInterfaceCode_PauseMenu::ACTION_NONE)
        return;
    GHGameSession* session = GHGameSession::GetInstance();
    // Copied because the menu's own field is cleared before the action has been fully carried out.
    const int32_t action = m_pCode->m_iPendingAction;
    std::string next;
    std::string newspaperNext; // what the newspaper leads to when it comes first
    switch (action)
    {
    case GHInterfaceCode_PauseMenu::ACTION_EXIT:
    case GHInterfaceCode_PauseMenu::ACTION_ABORTMISSION:
    {
        // Finished before the news is checked below, so unlocks recorded by this call can still
        // bring up the newspaper.
        if (session)
            session->FinishMission(false, 0.0f, 0.0f, true);
        m_bLeaving = true;
        const bool single =
            !session || (!session->GetCoopSession().GetNetworkSession() && !session->IsLocalMultiplayer());
        // Alone, both choices lead to the main menu. In a group, exit leads anyone to the
        // character selection, while abort does so only for the host and sends a client to the
        // main menu.
        if (single)
            next = "interface_mainmenu";
        else if (action == GHInterfaceCode_PauseMenu::ACTION_EXIT || session->GetCoopSession().IsHost())
        {
            // Back to the group's lobby, where everyone chooses again before the next run.
            session->SetReturningToSelection(true);
            session->GetCoopSession().ClearReadyFlags();
            next = "interface_multiplayercharselection";
        }
        else
            next = "interface_mainmenu";
        if (GHHasUnseenNews(session))
        {
            // The newspaper steps in front and the real destination moves aside, to be handed to
            // it once it has been cloned.
            newspaperNext = next;
            next = "interface_newspaper";
        }
        break;
    }
    case GHInterfaceCode_PauseMenu::ACTION_RESUME:
        m_pCode->m_iPendingAction = GHInterfaceCode_PauseMenu::ACTION_NONE;
        m_bResumed = true;
        Finish();
        return;
    case GHInterfaceCode_PauseMenu::ACTION_OPTIONS:
        next = "interface_optionsmenu";
        break;
    case GHInterfaceCode_PauseMenu::ACTION_INVITE:
        if (MXPlatformServices* platform = MXPlatformServices::GetInstance())
            if (MXPlatformServiceMatchmaking* matchmaking = platform->GetMatchmakingService())
                matchmaking->InvitePlayerToGame(nullptr);
        m_pCode->m_iPendingAction = GHInterfaceCode_PauseMenu::ACTION_NONE;
        return;
    default:
        // An action not known here is dropped, so it does not come back on each update.
        m_pCode->m_iPendingAction = GHInterfaceCode_PauseMenu::ACTION_NONE;
        return;
    }
    m_pCode->m_iPendingAction = GHInterfaceCode_PauseMenu::ACTION_NONE;
    if (m_bLeaving)
    {
        MXGameState* clone = CloneStateDefinition(next.c_str());
        if (!clone)
            return;
        float fadeDelay = 10.0f;
        // The cast gives null for any other state, which keeps the delay of 10. The newspaper gets
        // 2 and passes the same value on to the state after it.
        if (auto* newspaper = dynamic_cast<GHGameStateInterface_Newspaper*>(clone);
            newspaper && !newspaperNext.empty())
        {
            newspaper->m_strNextState = newspaperNext;
            newspaper->m_fNextFadeDelay = 2.0f;
            fadeDelay = 2.0f;
        }
        SwitchStateWithFade(clone, fadeDelay, -2.0f, nullptr);
        return;
    }
    // Only the options get this far, since the other choices have returned. They go on top of the
    // pause menu, which stays on the stack beneath them.
    if (MXGameState* options = CloneStateDefinition(next.c_str()))
        GetManager()->AddStateToStack(options, true);
}

void GHGameStateInterface_PauseMenu::OnStatePopped(MXGameState*)
{
    // Closed again so that the key that left the options does not also act on the pause menu if it
    // is still down.
    m_InputGate.Close();
    if (m_pCode)
        m_pCode->m_iPendingAction = GHInterfaceCode_PauseMenu::ACTION_NONE;
}

bool GHGameStateInterface_PauseMenu::HandleInput(MXInputState* input)
{
    GHGameSession* session = GHGameSession::GetInstance();
    // Tested before the gate, so the tutorial key works while other input is still held back. With
    // a network session or local co-op it is not read here.
    if (session && !session->GetCoopSession().GetNetworkSession() && !session->IsLocalMultiplayer())
    {
        MXInputProcess* process = MXInputProcess::GetInstance();
        MXPlatform_Controller* controller = process ? process->UpdateActiveController() : nullptr;
        MXInputTranslator* translator = GHTranslatorFor(controller);
        if (controller && translator &&
            translator->GetCommandState(controller, GHINPUTCOMMAND_OPENTUTORIAL) == COMMANDSTATE_PRESSED)
        {
            session->OpenTutorial(true);
            return false;
        }
    }
    if (!m_InputGate.Passes(input))
        return false;
    // The interface process gets the input first, the menu's own code after it; both see the same
    // input.
    if (MXInterfaceProcess* interfaces = MXInterfaceProcess::GetInstance())
        interfaces->BroadcastInput(input);
    if (m_pCode)
        m_pCode->HandleInput(input);
    return false;
}

void GHGameStateInterface_PauseMenu::OnExit()
{
    // Switched on without asking whether OnEnter had stopped the world, so it runs again even if
    // the session has gone online in the meantime.
    if (MXWorld* world = GHPausedWorld())
        world->SetUpdateEnabled(true);
    // A program shutting down ends the interface process, and its movies, before its game states.
    if (m_pMovie && MXInterfaceProcess::GetInstance())
    {
        // The movie is detached and hidden, not removed, because the session keeps it for the next
        // pause.
        m_pMovie->UnregisterCallback("buttonPushed");
        if (MXInterfaceUIElement* root = m_pMovie->GetRootElement())
            root->SetVisible(false);
    }
    if (m_bResumed || m_bLeaving)
        if (MXAudioInterface* audio = MXAudioInterface::GetInstance())
            audio->VolumeGroupFadeIn("FX_GAMEPLAY", 1.0f, 0.5f, 0);
    // Leaving keeps the pause music until the next state asks for its own.
    if (m_bResumed)
        GHAudioManager::GetInstance().RequestMusic(m_pMusicBeforePause, 1);
    // Released on each exit, whichever peer it is; otherwise the other controllers would stay shut
    // out after the pause.
    if (MXInputProcess* input = MXInputProcess::GetInstance())
        input->SetExclusiveController(nullptr);
}
