/*
 * Runs the character selection screen and the single-player menu. Both follow one pattern: OnEnter
 * creates a code object and a movie, the code object records the player's choice in m_iAction, and
 * OnUpdate acts on it. The character selection also brings up a world of its own when none is
 * active, shows the focused class there as a live hero, and takes both down again on exit.
 * m_bOwnsWorld guards that preview, and m_bRunStarted decides whether the run data survives it.
 */
#include "Foundation/MXError.h"
#include "Input/MXInputProcess.h"
#include "Interface/MXInterfaceProcess.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "codelib/GHWorldAccess.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_TutorialMessages.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

GHGameStateInterface_CharSelection::~GHGameStateInterface_CharSelection()
{
    // OnExit removes the movie but does not delete the code object itself; that happens here or at
    // the next OnEnter.
    delete m_pCode;
}

void GHGameStateInterface_CharSelection::OnEnter()
{
    // The flags are set afresh on each entry, so nothing left from an earlier visit can block
    // OnUpdate or pass for a world this screen owns.
    m_bLeaving = false;
    m_InputGate.Close();
    m_bOwnsWorld = false;
    m_bRunStarted = false;
    m_pShownClass = nullptr;
    // The main menu leaves no world: the hero is shown in the hub, brought up for the screen.
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    // An already active world is used as it is and stays unowned, so ReleaseOwnWorld will not take
    // it down.
    if (gameLogic && !GHGetActiveWorld() && m_pWorldDesc)
    {
        GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
        m_bOwnsWorld = gameLogic->ActivateWorld(m_pWorldDesc->m_strName.c_str(),
                                                config ? &config->m_apWorldCode : nullptr) != nullptr;
    }
    // Looked up after the activation above, because the cameras belong to whichever world is
    // active now.
    if (MXWorldComponent_Camera* cameras = GHGetWorldCameras(GHGetActiveWorld()))
    {
        m_pCamera = std::make_unique<GHCamera_PlayerZoom>();
        cameras->RegisterCamera(m_pCamera.get(), GHZoomCameraBlendTime());
    }
    delete m_pCode;
    m_pCode = GHInterfaceManager::CreateInterfaceCodeOf<GHInterfaceCode_CharSelection>(
        "interface_characterselection");
    m_pMovie = GHCreateStateMovie(m_pInterfaceTemplate, m_pCode);
    if (GHRenderEffects* effects = GHRenderEffects::GetInstance())
    {
        effects->m_fFadeSpeed = 2.0f;
        effects->m_fFadeDelay = 0.0f;
    }
}

// Called on every update, but it does real work only when the hero is missing or the focused class
// differs from m_pShownClass. Every early return simply leaves the work to a later update.
void GHGameStateInterface_CharSelection::ShowFocusedHero()
{
    GHGameSession* session = GHGameSession::GetInstance();
    // In a world that was active before the screen opened, the players' heroes are left alone.
    if (!m_bOwnsWorld || !session || !m_pCode)
        return;
    MXActorEntry* hero = session->GetPlayer(-1, false);
    // The small hub streams in behind the screen: the hero comes once its starting place is known.
    if (!hero)
    {
        if (!session->GetCoopSession().HasStartingLocation(session->GetLocalPlayerIndex()))
            return;
        session->SpawnPlayer(session->GetLocalPlayerIndex(), nullptr, true);
        hero = session->GetPlayer(-1, false);
        // A newly spawned hero has not been set up yet. Forgetting the shown class forces the
        // setup below even if the focus has not moved.
        m_pShownClass = nullptr;
    }
    GHProjectData_HeroClass* heroClass = m_pCode->GetFocusedHeroClass();
    auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr;
    if (!code || !heroClass || heroClass == m_pShownClass)
        return;
    // A fresh run of the class on screen: its look, its armour and its weapon, as a run would start.
    code->SetupForHeroClass(heroClass, false, true);
    // Recorded only after the setup, so an update that found no hero or no class is tried again.
    m_pShownClass = heroClass;
}

// Undoes what OnEnter and ShowFocusedHero brought up. The hero is despawned and the run data reset
// while the world is still active; the world goes last.
void GHGameStateInterface_CharSelection::ReleaseOwnWorld()
{
    if (!m_bOwnsWorld)
        return;
    // Cleared first, so a second call does nothing.
    m_bOwnsWorld = false;
    m_pShownClass = nullptr;
    if (GHGameSession* session = GHGameSession::GetInstance())
    {
        if (GHInterfaceTutorialMessages* messages = GHInterfaceTutorialMessages::GetInstance())
            messages->ShowMessageForPlayer(static_cast<int32_t>(session->GetLocalPlayerIndex()), false);
        session->DespawnPlayer(-1);
        // Leaving without a run, the preview's run (its gold, its weapon) is made fresh again.
        if (GHPlayerData* data = session->GetPlayerData(); data && !m_bRunStarted)
            data->ResetRunData();
    }
    if (MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance())
        gameLogic->ActivateWorld(nullptr, nullptr);
}

void GHGameStateInterface_CharSelection::OnExit()
{
    // This must come before ReleaseOwnWorld, which deactivates the world whose camera component
    // was given the raw pointer. Only after that may the camera be destroyed.
    if (m_pCamera)
        if (MXWorldComponent_Camera* cameras = GHGetWorldCameras(GHGetActiveWorld()))
            cameras->UnregisterCamera(m_pCamera.get(), GHZoomCameraBlendTime());
    m_pCamera.reset();
    ReleaseOwnWorld();
    GHRemoveStateMovie(m_pCode, m_pMovie);
    m_pMovie = nullptr;
    if (MXInputProcess* input = MXInputProcess::GetInstance())
        input->ResetTranslators();
}

// Neutral input goes to the world before the gate is asked, so the heroes stand still even while
// the gate holds the player's keys back. Input that passes goes to the code object first and then
// to the movie, whose answer is returned.
bool GHGameStateInterface_CharSelection::HandleInput(MXInputState* input)
{
    MXInputProcess* inputs = MXInputProcess::GetInstance();
    if (inputs)
        inputs->ResetTranslators();
    // The heroes of the hub stand still while the screen is up.
    if (MXWorld* world = GHGetActiveWorld(); world && inputs)
        world->HandleInput(inputs->GetNeutralInputState());
    // The key that closed the perk screen may still be down when the selection is on top again.
    if (!m_InputGate.Passes(input))
        return false;
    if (m_pCode)
        m_pCode->HandleInput(input);
    return m_pMovie ? m_pMovie->HandleInput(input) : false;
}

// Reached from OnUpdate with m_pCode set. Both failure paths come before m_bLeaving is raised, so
// the screen stays usable after them.
void GHGameStateInterface_CharSelection::StartRun()
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    if (!data)
        return;
    data->ClearAutoSave();
    GHGameSession::tMissionList missions;
    session->DetermineValidMissions(missions, false);
    // Without a mission there is no run to start: the choice is forgotten and the screen stays.
    if (missions.empty())
    {
        MXWarning("No mission can be drawn for a new run - staying in the character selection");
        // Left at ACTION_SELECTED, the next OnUpdate would call StartRun again and repeat the
        // warning on each update.
        m_pCode->m_iAction = GHInterfaceCode_CharSelection::ACTION_IDLE;
        return;
    }
    session->SetSelectedMission(std::move(missions.front()));
    MXGameState* mission = CloneStateDefinition("game_mission");
    if (!mission)
    {
        MXWarning("No gamestate def 'game_mission' to start - staying in the character selection");
        m_pCode->m_iAction = GHInterfaceCode_CharSelection::ACTION_IDLE;
        return;
    }
    // Stops OnUpdate while the fade runs, so the choice cannot start a second mission.
    // m_bRunStarted then makes ReleaseOwnWorld keep the run data.
    m_bLeaving = true;
    m_bRunStarted = true;
    SwitchStateWithFade(mission, kRunFadeDelay, kRunFadeSpeed, nullptr);
    session->StartMission();
}

// The selection stays on the stack beneath the perk screen, and OnStatePopped picks up from here
// when that screen closes.
void GHGameStateInterface_CharSelection::OpenPerks()
{
    m_pCode->m_iAction = GHInterfaceCode_CharSelection::ACTION_IDLE;
    // Without the perk screen's definition a re-roll only costs the boon.
    MXGameState* perks = CloneStateDefinition(GHGameStateInterface_ManagePerks::kDefinitionName);
    if (!perks)
        return;
    // The perk and the class are passed on before the push, so the screen has them when it is
    // entered.
    if (auto* screen = dynamic_cast<GHGameStateInterface_ManagePerks*>(perks))
    {
        screen->m_strLabel = m_pCode->GetRerollPerk();
        screen->m_strHeroClassName = m_pCode->GetRerollClass();
    }
    GetManager()->AddStateToStack(perks, true);
}

void GHGameStateInterface_CharSelection::OnUpdate(float)
{
    if (!m_pCode || m_bLeaving)
        return;
    ShowFocusedHero();
    switch (m_pCode->m_iAction)
    {
    case GHInterfaceCode_CharSelection::ACTION_BACK:
        // The screen counts as leaving only if the switch reports success. Otherwise the action is
        // still ACTION_BACK and the next update tries again.
        m_bLeaving =
            SwitchToDefinitionWithFade("interface_mainmenu", kBackFadeDelay, kBackFadeSpeed, nullptr);
        break;
    case GHInterfaceCode_CharSelection::ACTION_SELECTED:
        StartRun();
        break;
    case GHInterfaceCode_CharSelection::ACTION_REROLL_PERK:
        OpenPerks();
        break;
    default:
        break;
    }
}

void GHGameStateInterface_CharSelection::OnStatePopped(MXGameState*)
{
    // Closed ahead of the null test, so that a key still held from the popped screen is kept back
    // in any case.
    m_InputGate.Close();
    if (!m_pCode)
        return;
    m_pCode->OnPerksManaged();
    // A choice made meanwhile is dropped, so OnUpdate does not act on it as soon as the screen is
    // on top again.
    m_pCode->m_iAction = GHInterfaceCode_CharSelection::ACTION_IDLE;
}

GHGameStateInterface_Singleplayer::~GHGameStateInterface_Singleplayer()
{
    delete m_pCode;
}

void GHGameStateInterface_Singleplayer::OnEnter()
{
    delete m_pCode;
    m_pCode =
        GHInterfaceManager::CreateInterfaceCodeOf<GHInterfaceCode_SingleplayerMenu>("interface_singleplayer");
    m_pMovie = GHCreateStateMovie(m_pInterfaceTemplate, m_pCode);
}

void GHGameStateInterface_Singleplayer::OnExit()
{
    GHRemoveStateMovie(m_pCode, m_pMovie);
    m_pMovie = nullptr;
}

// ACTION_MAP leads to the multiplayer screen when a network session exists; every other
// combination leads to the main menu.
void GHGameStateInterface_Singleplayer::OnUpdate(float)
{
    if (!m_pCode || m_pCode->m_iAction == GHInterfaceCode_SingleplayerMenu::ACTION_IDLE)
        return;
    GHGameSession* session = GHGameSession::GetInstance();
    const bool online = session && session->GetCoopSession().GetNetworkSession();
    const char* next = m_pCode->m_iAction == GHInterfaceCode_SingleplayerMenu::ACTION_MAP && online
                           ? "interface_multiplayer"
                           : "interface_mainmenu";
    // Cleared before the push, so one choice causes one attempt, even when the definition is not
    // found.
    m_pCode->m_iAction = GHInterfaceCode_SingleplayerMenu::ACTION_IDLE;
    if (MXGameState* state = CloneStateDefinition(next))
        GetManager()->AddStateToStack(state, false);
}

bool GHGameStateInterface_Singleplayer::HandleInput(MXInputState* input)
{
    return m_pMovie ? m_pMovie->HandleInput(input) : false;
}
