/*
 * Runs a mission from loading to the return out of it. OnEnter prepares the world, the HUD and a
 * loading screen on top; the first update checks that the level was built, and a later one starts
 * play once the local starting location is known, with a level entry if no hero is there. After
 * that, updates watch the mission state and bring up the victory or failure screen. Covering
 * states pause gameplay through GameStateHook6, and OnStatePopped resumes it and reacts to which
 * state ended. OnExit undoes the setup, but only the world's owner deactivates the world.
 */
#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXError.h"
#include "Framework/MXTime.h"
#include "Input/MXInputProcess.h"
#include "Input/MXInputTranslator.h"
#include "Interface/MXInterface.h"
#include "Interface/MXInterfaceInternalization.h"
#include "Physics/MXPhysicsInterface.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXRendererInterface.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHActorComponent_FollowCamera.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "audio/GHAudioManager.h"
#include "codelib/GHInputCommand.h"
#include "codelib/GHWorldAccess.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/GHUnbuiltWorld.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_DynamicDisplays.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "interfacecode/GHInterfaceCode_TutorialMessages.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "world/GHWorldCode_MissionProgressTracker.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <algorithm>
#include <string>

namespace
{
// Null both offline and without a game session, so callers use it as their test for online play.
MXPlatformNetworkSession* GHNetworkSession()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return session ? session->GetCoopSession().GetNetworkSession() : nullptr;
}

// Does nothing offline, which lets the state call it without checking first.
void GHSetInGameplay(bool inGameplay)
{
    if (MXPlatformNetworkSession* network = GHNetworkSession())
        network->SetInGameplay(inGameplay);
}

// Searches the whole blend stack, not just its top, so a follow camera lying under another camera
// still prevents a second one.
bool GHHasFollowCamera(const MXWorldComponent_Camera& cameras)
{
    for (const MXWorldComponent_Camera::tBlendEntry& entry : cameras.GetStack())
        if (dynamic_cast<GHActorComponent_FollowCamera*>(entry.m_pCamera))
            return true;
    return false;
}

// The mission is seen through the follow camera, put where the local player starts: it registers itself
// with the world's camera and from then on follows the players.
void GHPlaceFollowCamera(MXWorld& world, const MXVector3& start)
{
    MXWorldComponent_Camera* cameras = GHGetWorldCameras(&world);
    if (!cameras || GHHasFollowCamera(*cameras))
        return;
    MXProjectData_Core_Raw_ActorPrefab* prefab =
        MXProjectData_Core_Raw_ActorPrefab::FindByName("follow_camera");
    if (!prefab)
    {
        MXWarning("No prefab 'follow_camera': the mission keeps the renderer's own camera");
        return;
    }
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = start;
    transform.UpdateTransforms();
    world.CreateActor(prefab, &transform, nullptr, true, nullptr, false);
}

// The objective panel goes while play runs, and before anything else covers the mission.
void GHHideObjective()
{
    GHInterfaceTutorialMessages* messages = GHInterfaceTutorialMessages::GetInstance();
    if (!messages || !messages->IsObjectiveShown())
        return;
    if (messages->IsMessageShown())
        messages->ShowMessageForPlayer(messages->GetOwner(), false);
    messages->HideObjective();
}

// The mission's objective texts (the label keeps its preset without mission data), shown on the panel.
void GHShowMissionObjective(GHGameSession& session)
{
    std::string icon, typeKey, label = "str_ObjectiveTitle", text, secondary;
    if (tMissionInstance* mission = session.GetSelectedMission(); mission && mission->m_pMission)
        session.GetMissionTexts(mission, icon, typeKey, label, text, secondary);
    // Several secondary objectives come joined; the panel shows each in the player's language.
    std::string extras;
    // Splits at " + " and translates each piece. For "str_a + str_b" the first find gives 5, so
    // "str_a" is taken and the search goes on at 8; the next find fails, is capped to the length
    // 13, and "str_b" is taken. Then at becomes 16 and the loop ends. The <= lets a text that ends
    // in the separator yield a last empty piece.
    for (size_t at = 0; at <= secondary.size();)
    {
        const size_t next = std::min(secondary.find(" + ", at), secondary.size());
        if (!extras.empty())
            extras += " + ";
        extras +=
            MXInterfaceInternalization::GetOrCreateInstance()->Translate(secondary.substr(at, next - at));
        // Skips the three characters of the separator. As next is never below at, each pass moves
        // forward and the loop must end.
        at = next + 3;
    }
    secondary = extras;
    GHInterfaceTutorialMessages* messages = GHInterfaceTutorialMessages::GetInstance();
    if (!messages)
        return;
    // The panel is opened before the texts are set, because they go to the screen that GetScreen
    // returns.
    messages->ShowObjective();
    if (GHInterfaceCode_TutorialMessages* screen = messages->GetScreen())
        screen->SetObjectiveData(label.c_str(), text.c_str(), secondary.c_str());
}

void GHShowPlayerNames(bool shown)
{
    if (GHInterfaceCode_DynamicDisplays* displays = GHInterfaceDynamicDisplays::GetActiveScreen())
        for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
            displays->ShowPlayerName(slot, shown);
}
} // namespace

// False only for an online client. Offline play, a host and the case without a session all count
// as owning the world, which decides who activates and deactivates it.
bool GHGameStateGame_PlayMission::OwnsWorld()
{
    GHGameSession* session = GHGameSession::GetInstance();
    return !session || !session->GetCoopSession().IsOnlineClient();
}

// Changes the "enableSky" action in the "CubeSky" project data itself, not a copy held by this
// state. The value therefore outlasts the mission unless OnExit switches it off again. Only the
// first action of that name is changed.
void GHGameStateGame_PlayMission::SetSkyEnabled(bool enabled)
{
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    auto* set = reflection
                    ? static_cast<MXProjectData_Core_RenderConfigSet*>(reflection->FindXRefObjectByName(
                          "CubeSky", MXProjectData_Core_RenderConfigSet::GetReflectedDataType()))
                    : nullptr;
    if (!set)
        return;
    for (MXProjectData_Core_RenderConfig* config : set->m_apConfigs)
    {
        if (!config)
            continue;
        for (MXProjectData_Core_RenderConfig_Action* action : config->m_apActions)
        {
            if (action && action->m_strName == "enableSky")
            {
                action->m_bValue = enabled;
                return;
            }
        }
    }
}

void GHGameStateGame_PlayMission::RestoreNormalCursor()
{
    GHRenderEffects::SetAimCursor(false);
}

void GHGameStateGame_PlayMission::OnEnter()
{
    m_bLevelEntryAnnounced = false;
    m_bLevelEntryFinished = false;
    if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
        renderer->SetMissionActive(true);
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return;
    session->ResetPlayers();
    session->SetGameplayActive(true);
    if (MXFramework* framework = MXFramework::GetInstance())
    {
        framework->AddEventListener(FRAMEWORK_EVENT_APP_DEACTIVATED, this);
        // Remembers the registration so that OnExit removes the listener. The framework was given
        // a pointer to this state and must not keep it beyond the state's life.
        m_bEventCallbackAdded = true;
    }
    GHCoopSession& coop = session->GetCoopSession();
    coop.ResetLoadingFinishedFlags();

    tMissionInstance* mission = session->GetSelectedMission();
    // Without a mission the player is sent to the HQ state and the rest of the setup is skipped:
    // no world, no loading screen and no new HUD.
    if (!mission || !mission->m_pMission)
    {
        MXWarning(
            "Tried to activate gamestate for playing a mission, no mission was present in the game session "
            "- returning to HQ - possibly caused by bad data or invalid interface chain");
        if (MXGameState* hq = CloneStateDefinition("interface_hq"))
            GetManager()->AddStateToStack(hq, false);
        return;
    }
    if (GHPlayerData* profile = session->GetPlayerData(); profile && profile->m_pUnlockables)
        profile->m_pUnlockables->StartMissionStat(mission->m_ulDifficulty);
    m_pMissionWorld = mission->m_pMission;

    GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // Set before the world is activated below. Without a config the physics keeps its present
    // gravity.
    if (MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance(); physics && config)
        physics->SetGravity(MXVector3(0.0f, 0.0f, config->m_fPhysicsSystemGravity));

    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    if (!OwnsWorld())
    {
        // A client plays the host's world. One that follows the host from the lobby has no world yet: it
        // makes the mission's, which then takes the host's world state.
        if (GHPlayerData* profile = session->GetPlayerData())
            profile->m_iDifficultyMax = static_cast<int32_t>(mission->m_ulDifficulty);
        // A client takes the world that is already active, if there is one. The owner's branch
        // below always activates the mission's world by name.
        m_pWorld = gameLogic ? gameLogic->GetWorld() : nullptr;
        if (!m_pWorld && gameLogic)
            m_pWorld = gameLogic->ActivateWorld(m_pMissionWorld->m_strName.c_str(),
                                                config ? &config->m_apWorldCode : nullptr);
    }
    else if (gameLogic)
        m_pWorld = gameLogic->ActivateWorld(m_pMissionWorld->m_strName.c_str(),
                                            config ? &config->m_apWorldCode : nullptr);
    // The track is drawn now but requested only when play starts, and only if the level entry is
    // shown.
    m_pChosenMusic = GHDrawSoundEntry(m_pMusicCollection);
    m_bStarted = false;
    m_bBuildChecked = false;

    SetSkyEnabled(true);
    // Without a world nothing is to load: the first update refuses the mission.
    if (m_pWorld || !OwnsWorld())
        GetManager()->AddStateToStack(new GHGameState_LoadingScreen(true, false), true);

    GHInterfaceManager::EnsureInstance();
    // The old HUD's movies are taken down before SetHUD replaces it, while the session can still
    // hand it out.
    if (auto* previous = dynamic_cast<GHInterfaceCode_HUD*>(session->GetHUD()))
        previous->RemoveMovies();
    session->SetHUD(GHInterfaceManager::CreateInterfaceCode("interface_hud"));
    if (auto* hud = dynamic_cast<GHInterfaceCode_HUD*>(session->GetHUD()))
        hud->CreateMovies();
    m_fHUDDelay = kHUDDelay;
}

void GHGameStateGame_PlayMission::OnUpdate(float)
{
    GHGameSession* session = GHGameSession::GetInstance();
    // The first update comes once the loading screen is gone, before the level entry: the level is
    // built, or never will be.
    if (session && !m_bStarted && !m_bBuildChecked)
    {
        // Set before the check, so the check runs once for each entry into the state, whatever it
        // finds.
        m_bBuildChecked = true;
        const std::string missing = GHFindUnbuiltPart(m_pWorld, OwnsWorld(), true);
        if (!missing.empty())
        {
            // The first mission of a run was chosen in the main menu's hero selection, later ones in the hub.
            const GHPlayerData* profile = session->GetPlayerData();
            // A lowest difficulty of 2 or more means a mission was chosen in the hub before. With
            // 1, or without a profile, the player goes back towards the main menu.
            const bool fromHub = profile && profile->m_iDifficultyMin > 1;
            // The part's name completes the text key, so each name that GHFindUnbuiltPart can
            // return needs its own "str_error_mission_" text.
            GHRefuseUnbuiltWorld(*this, "str_error_mission_" + missing, fromHub);
            return;
        }
    }
    if (!m_pWorld || !session)
        return;
    if (m_bLevelEntryFinished && !m_bLevelEntryAnnounced)
    {
        GHSetInGameplay(true);
        m_bLevelEntryAnnounced = true;
    }
    GHCoopSession& coop = session->GetCoopSession();
    // Runs on each update until the local starting location is known. The early returns leave
    // m_bStarted false, so the whole block is tried again.
    if (!m_bStarted)
    {
        const uint32_t local = session->GetLocalPlayerIndex();
        if (local >= GHGameSession::kPlayerSlots)
            return;
        if (!coop.HasStartingLocation(local))
            return;
        GHPlaceFollowCamera(*m_pWorld, coop.GetStartingLocation(local));
        std::vector<MXActorEntry*> players;
        MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_PLAYER), players);
        bool heroPresent = false;
        // One living actor with local authority is enough. An actor already queued for destruction
        // does not count, because it will be gone before it could be played.
        for (MXActorEntry* actor : players)
            heroPresent |=
                actor && actor->m_eNetworkMode == ACTOR_NETWORK_AUTHORITY && !actor->m_bDestructionQueued;
        if (heroPresent)
        {
            if (GHRenderEffects* effects = GHRenderEffects::GetInstance())
            {
                // With a hero already in the level there is no entry sequence, so the fade is set
                // here.
                effects->m_fFadeSpeed = 2.0f;
                effects->m_fFadeDelay = 0.0f;
            }
        }
        else
        {
            GHAudioManager::GetInstance().RequestMusic(m_pChosenMusic, 0);
            GetManager()->AddStateToStack(new GHGameStateGame_LevelEntry(), true);
        }
        session->SetLastMissionResult(false);
        if (coop.IsHost())
        {
            const tTimeData* clock = MXTime::GetTimeData();
            // Only the host records the start time; without a clock it is 0.
            coop.SetMissionStartTime(clock ? clock->m_fTotal : 0.0f);
        }
        // The return below leaves the first look at the mission state to a later update, after any
        // level entry has been put on the stack.
        m_bStarted = true;
        return;
    }
    // A page the player data unlocked during play comes up over the mission, in single player only.
    if (session->IsTutorialUnlockPending() && !coop.GetNetworkSession() && !session->IsLocalMultiplayer())
        session->OpenTutorial(false);
    const int32_t missionState = session->GetMissionState();
    if (missionState == GHGameSession::MISSIONSTATE_LOST)
    {
        if (MXGameState* failed = CloneStateDefinition("interface_missionfail"))
        {
            GetManager()->AddStateToStack(failed, true);
            // The network session leaves gameplay only if the failure screen could be created.
            // Victory does not touch that flag here.
            GHSetInGameplay(false);
        }
    }
    else if (missionState == GHGameSession::MISSIONSTATE_WON)
    {
        if (MXGameState* won = CloneStateDefinition("interface_missionvictory"))
            GetManager()->AddStateToStack(won, true);
    }
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    if (MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface();
        config && config->m_bDrawChunkDebug && draw)
    {
        std::string chunk;
        session->GetCurrentChunkName(chunk);
        draw->DrawText2DAt(chunk.c_str(), 100.0f, 600.0f, 0.0f, 0xFF00FFFFu);
    }
}

void GHGameStateGame_PlayMission::OnUpdatePostWorld(float dt)
{
    // Counts down even without a HUD. A delay of 0.5 with a dt of 0.25 reaches 0 on the second
    // call, which is not yet below zero, so the panels are first filled on the third.
    m_fHUDDelay -= dt;
    GHGameSession* session = GHGameSession::GetInstance();
    auto* hud = session ? dynamic_cast<GHInterfaceCode_HUD*>(session->GetHUD()) : nullptr;
    // The panels are filled once the level is in place.
    if (!hud || !(m_fHUDDelay < 0.0f))
        return;
    // From here on this runs on every call, so the objective shown after loading goes when the
    // delay runs out and cannot stay up during play.
    GHHideObjective();
    hud->InitPlayers();
    hud->QueueUpdateJob();
}

// The counterpart of OnStatePopped: gameplay, the mission clock and the cursor are suspended here
// and taken up again there.
void GHGameStateGame_PlayMission::GameStateHook6(MXGameState*)
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (session)
        session->SetGameplayActive(false);
    if (session && session->GetHUD())
        GHShowPlayerNames(false);
    // Offline, a covering state (the pause menu) stops the mission's clock; online it runs on.
    if (session && !session->GetCoopSession().GetNetworkSession())
        if (auto* tracker = GHWorldCode_MissionProgressTracker::Find(m_pWorld))
            tracker->m_bTimerPaused = true;
    RestoreNormalCursor();
}

void GHGameStateGame_PlayMission::OnStatePopped(MXGameState* poppedState)
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (session)
        session->SetGameplayActive(true);
    // Tests the flag itself rather than the network state, so a clock paused offline starts again
    // even if a session has come up since.
    if (auto* tracker = GHWorldCode_MissionProgressTracker::Find(m_pWorld);
        tracker && tracker->m_bTimerPaused)
    {
        // The paused time is skipped, not counted at the next advance.
        const tTimeData* clock = MXTime::GetTimeData();
        tracker->m_bTimerPaused = false;
        // If the clock stood at 100 when paused and at 160 now, the last time becomes 160. Left at
        // 100, the next advance would add the 60 seconds spent in the menu.
        tracker->m_fTimerLastTime = clock ? clock->m_fTotal : 0.0f;
    }
    // After the loading screen m_bStarted is still false, so the normal cursor stays; the level
    // entry sets the aim cursor itself when it ends.
    if (m_bStarted && GetManager() && GetManager()->GetPreviousState() == this)
        GHRenderEffects::SetAimCursor(true);
    if (!poppedState)
        return;
    if (poppedState->IsA<GHGameState_LoadingScreen>())
    {
        // Online, the peers are asked for a player start as soon as loading is over. The objective
        // is shown offline as well.
        if (session && GHNetworkSession())
        {
            GHGameSession_Datagram_P2S_RequestPlayerStart request;
            session->GetCoopSession().SendToAllPeers(
                &request, GHGameSession_Datagram_P2S_RequestPlayerStart::GetReflectedDataType());
        }
        if (session)
            GHShowMissionObjective(*session);
    }
    else if (poppedState->IsA<GHGameStateGame_LevelEntry>())
    {
        // From this point the network session is told that this machine is in gameplay.
        m_bLevelEntryFinished = true;
        GHSetInGameplay(true);
        m_bLevelEntryAnnounced = true;
    }
}

// Steps that need the session check for it, since the state may also end without one. The flags,
// the cursor, the world pointer and the sky are reset in any case.
void GHGameStateGame_PlayMission::OnExit()
{
    if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
        renderer->SetMissionActive(false);
    GHGameSession* session = GHGameSession::GetInstance();
    if (session)
    {
        session->GetCoopSession().ResetLoadingFinishedFlags();
        session->SetGameplayActive(false);
        session->SetIntroOver(false);
    }
    GHHideObjective();
    if (GHInterfaceCode_TutorialMessages* screen = GHInterfaceTutorialMessages::GetActiveScreen())
        if (MXInterface* movie = screen->GetInterface())
            movie->UnregisterCallback("tutorial");
    if (m_bEventCallbackAdded)
        if (MXFramework* framework = MXFramework::GetInstance())
            framework->RemoveEventListener(FRAMEWORK_EVENT_APP_DEACTIVATED, this);
    m_bEventCallbackAdded = false;
    RestoreNormalCursor();
    // A client leaves the world active, as the host decides about it, and merely drops its own
    // pointer below.
    if (OwnsWorld())
        if (MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance())
            gameLogic->ActivateWorld(nullptr, nullptr);
    m_pWorld = nullptr;
    SetSkyEnabled(false);
    if (session)
    {
        // The movies go first, because after SetHUD(nullptr) the HUD can no longer be reached
        // through the session.
        if (auto* hud = dynamic_cast<GHInterfaceCode_HUD*>(session->GetHUD()))
            hud->RemoveMovies();
        session->SetHUD(nullptr);
    }
    GHShowPlayerNames(false);
    GHSetInGameplay(false);
}

bool GHGameStateGame_PlayMission::HandleInput(MXInputState* input)
{
    GHGameSession* session = GHGameSession::GetInstance();
    // The tutorial command works in single player only, the same limit as for pages unlocked
    // during play.
    if (session && !GHNetworkSession() && !session->IsLocalMultiplayer())
    {
        MXInputProcess* process = MXInputProcess::GetInstance();
        MXPlatform_Controller* controller = process ? process->UpdateActiveController() : nullptr;
        MXInputTranslator* translator = GHTranslatorFor(controller);
        if (controller && translator &&
            translator->GetCommandState(controller, GHINPUTCOMMAND_OPENTUTORIAL) == COMMANDSTATE_PRESSED)
            session->OpenTutorial(true);
    }
    // The HUD sees the input before the world, but neither can hold it back from the other, and
    // the result is false either way.
    if (GHInterfaceCode* hud = session ? session->GetHUD() : nullptr)
        hud->HandleInput(input);
    if (m_pWorld)
        m_pWorld->HandleInput(input);
    return false;
}

void GHGameStateGame_PlayMission::OnFrameworkEvent(uint32_t eventIndex, void*)
{
    // Losing focus opens the pause menu only offline and while this state is on top. With a menu
    // already covering the mission nothing is added; online, play cannot be stopped for the other
    // players.
    if (eventIndex != FRAMEWORK_EVENT_APP_DEACTIVATED || !GetManager() ||
        GetManager()->GetTopState() != this || GHNetworkSession())
        return;
    OpenPauseMenu(0);
}

// The opener's slot is stored before the menu is created, so the menu can already find it. If the
// definition cannot be cloned, the objective is hidden but the mission goes on.
void GHGameStateGame_PlayMission::OpenPauseMenu(uint32_t playerIndex)
{
    GHHideObjective();
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->SetPauseOpenerIndex(playerIndex);
    if (MXGameState* pause = CloneStateDefinition("interface_pausemenu"))
        GetManager()->AddStateToStack(pause, true);
}
