/*
 * Carries a run from the end of a mission to whatever comes next, with one state for a won
 * mission, one for a lost one and one for a finished game. The won and lost states open their
 * movie after a delay; the lost and finished ones walk through phases. Perk, outro and newspaper
 * states are stacked on top, and OnStatePopped lets the state below pick up again. On the won and
 * lost screens the deciding peer chooses and announces the next state, while a client sees a
 * waiting box whose cancel leads to the multiplayer menu. The session and its player data are
 * shared by all three.
 */
#include "Input/MXInputProcess.h"
#include "Input/MXInputTranslator.h"
#include "Interface/MXInterfaceProcess.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/GHActorTriggers.h"
#include "actortrigger/MXActorTrigger.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates_Hub.h"
#include "gamestates/GHGameStates_MissionMenus.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCode_Messagebox.h"
#include "interfacecode/GHInterfaceCode_MissionResults.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

namespace
{
constexpr const char* kWaitingForHost = "str_waiting_for_server_menu_choice";
// Serves both as the lookup that tells whether the game has a hub and as the state to switch to
// when it does.
constexpr const char* kHubState = "interface_hq";
// The visibility pass marks a pawn it found inside the view with this bit.
constexpr uint32_t kGHSeenInView = 1;

// Offline or hosting: this peer decides what follows the results.
bool GHDecides(GHGameSession* session)
{
    // A missing session counts as deciding, so callers still have to test the pointer before they
    // use it.
    return !session || session->GetCoopSession().IsHost();
}

// Only a network session counts as online; local co-op without one is offline here.
bool GHIsOnline(GHGameSession* session)
{
    return session && session->GetCoopSession().GetNetworkSession();
}

// Perk points left: the local player's in single player or online, any playing slot's in local co-op.
bool GHPerksAvailable(GHGameSession* session)
{
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    if (!data)
        return false;
    auto hasPoints = [data](uint32_t slot)
    {
        // A slot without run data or without a class has no perks to look up and counts as having
        // no points.
        GHPlayerRunData* run = data->m_ppRunData[slot];
        GHPlayerCharacterPerks* perks =
            run && run->m_pClass ? data->GetCharacterPerks(slot, run->m_pClass) : nullptr;
        return perks && perks->m_ulLevelUnclaimed > 0;
    };
    // Online is tested first, so a networked session looks at the local player alone even if it
    // also reports local multiplayer.
    if (!GHIsOnline(session) && session->IsLocalMultiplayer())
    {
        // The limit of 4 holds whatever the session reports. With two players, slots 0 and 1 are
        // asked and the loop ends at the first one with points.
        for (int32_t slot = 0; slot < session->GetNumPlayers() && slot < 4; ++slot)
            if (hasPoints(static_cast<uint32_t>(slot)))
                return true;
        return false;
    }
    const uint32_t local = session->GetLocalPlayerIndex();
    // An index of 4 or more is answered with false before the run data is indexed with it.
    return local < 4 && hasPoints(local);
}

// Reads the upgrade flags, then the hero flags, and stops at the first one set. Nothing is cleared
// here, so asking does not mark the news as seen.
bool GHHasNewUnlocks(GHGameSession* session)
{
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    const GHPlayerUnlockableData* unlocks = data ? data->m_pUnlockables : nullptr;
    if (!unlocks)
        return false;
    for (bool isNew : unlocks->m_abUnlockedUpgradeIsNew)
        if (isNew)
            return true;
    for (bool isNew : unlocks->m_abUnlockedHeroIsNew)
        if (isNew)
            return true;
    return false;
}

// Creates the box on the first call only, so a screen may ask on each update without stacking
// boxes. The pointer is filled by reference; the state that holds it deletes the box in OnExit or
// in its destructor.
void GHOpenWaitingBox(GHInterfaceCode_Messagebox*& box, uint32_t icon)
{
    if (box)
        return;
    box = new GHInterfaceCode_Messagebox();
    box->CreateMovie();
    box->SetMessageBox(kWaitingForHost, icon, false, true, "", "");
}

// The results' switch: black at once, then the next state replaces the whole stack once the fade rests.
void GHSwitchBlackAtOnce(MXGameState* next)
{
    if (GHRenderEffects* effects = GHRenderEffects::GetInstance())
    {
        // Both fade values are written before the wait state is stacked, so that state starts from
        // them and not from an earlier fade.
        effects->m_fFadeAmount = 0.0f;
        effects->m_fFadeDelay = 0.25f;
    }
    if (MXGameStateManager* states = GHGetGameStateManager())
        states->AddStateToStack(new GHGameStateGame_WaitForFade(next, nullptr), true);
}

// Does nothing offline or on a client, so callers can announce without asking first which peer
// they run on.
void GHAnnounceToClients(GHGameSession* session, const char* name)
{
    if (session && GHIsOnline(session) && session->GetCoopSession().IsHost())
        session->SendAddGameState(0xFFFF, MXProjectData_Core_GameState::FindByName(name), true);
}

// A client gave up waiting for the host: the mission counts as lost and the multiplayer menu follows.
void GHLeaveToMultiplayer(GHGameSession* session)
{
    if (session)
    {
        // The abort flag goes first, so it is already set while FinishMission runs.
        session->SetAbortingMission(true);
        session->FinishMission(false, 0.0f, 0.0f, true);
    }
    // What is new is read first: the newspaper leads on to the multiplayer menu.
    if (GHHasNewUnlocks(session))
        if (auto* newspaper =
                dynamic_cast<GHGameStateInterface_Newspaper*>(CloneStateDefinition("interface_newspaper")))
        {
            newspaper->m_strNextState = "interface_multiplayer";
            newspaper->m_fNextFadeDelay = 2.0f;
            SwitchStateWithFade(newspaper, 2.0f, -2.0f, nullptr);
            return;
        }
    // Reached when nothing is new, and also when the newspaper definition is missing or makes
    // another class, since the cast then gives null.
    SwitchToDefinitionWithFade("interface_multiplayer", 10.0f, -2.0f, nullptr);
}

// The template's name wins over the fallback, and ".gfx" is added to either. Without a template
// the lost screen asks for "interface_lostmissionmenu.gfx". The result is null when there is no
// interface system.
MXInterface* GHOpenResultsMovie(MXProjectData_Core_Raw_Interface* movieTemplate, const char* fallback)
{
    MXInterfaceSystem* interfaces = MXInterfaceProcess::GetInstance();
    if (!interfaces)
        return nullptr;
    const std::string name = (movieTemplate ? movieTemplate->m_strName : std::string(fallback)) + ".gfx";
    return interfaces->CreateInterface(name.c_str(), 0, 1, nullptr, 1);
}

// Whether the popped state is of the class the definition makes.
bool GHIsStateOf(const MXGameState* state, const MXProjectData_Core_GameState* definition)
{
    // Type names are compared because the stack holds a clone, never the definition itself.
    // Another definition of the same class would match too; a null on either side does not match,
    // which leaves the caller's phase as it was.
    return state && definition && definition->m_pDataType &&
           state->GetType()->m_strName == definition->m_pDataType->GetName();
}

// The menus a run returns to: the main menu alone, the co-op character selection with others (every local
// player not ready yet).
const char* GHRunEndMenu(GHGameSession* session)
{
    // Call this only when the switch is really due: for co-op it does more than pick a name, as it
    // marks the session as returning to the selection and clears the ready flags. A solo run
    // changes nothing.
    const bool coop = session && (GHIsOnline(session) || session->IsLocalMultiplayer());
    if (!coop)
        return "interface_mainmenu";
    session->GetCoopSession().SetClientInMultiplayerRun(true);
    session->GetCoopSession().ClearReadyFlags();
    session->SetReturningToSelection(true);
    return "interface_multiplayercharselection";
}

// The mission is won: what the camera saw last frame of the level's mobs falls; the rest is left alone.
void GHKillVisibleMobs()
{
    std::vector<MXActorEntry*> mobs;
    MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_MOB), mobs);
    for (MXActorEntry* actor : mobs)
    {
        // Each lookup depends on the one before, so an actor without mob code, mesh shape or pawn
        // ends as a null pawn and is skipped like one out of view.
        auto* mob = actor ? actor->GetActorCode<GHActorCode_GenericMob>() : nullptr;
        auto* mesh = mob ? actor->GetComponent<MXActorComponent_MeshShape>() : nullptr;
        MXProjectData_Core_Raw_EditorPawn* pawn = mesh ? mesh->GetPawn() : nullptr;
        if (!pawn || !(pawn->m_ulVisibility & kGHSeenInView))
            continue;
        // The blow goes through the mob's own trigger handler instead of removing the actor, so
        // the mob treats it as damage.
        GHActorTrigger_TakeDamage_Payload blow;
        blow.m_fAmount = 100000.0f;
        blow.m_uiPlayerIndex = 4;
        blow.m_vDamageOrigin = GHActorTrigger_TakeDamage_Payload::kNoDamageOrigin;
        mob->HandleTrigger(&blow, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType());
    }
}

void GHNotifyRejoin(GHGameSession* session)
{
    // Both results screens call this on entry; it acts only while the co-op session reports a
    // rejoin.
    if (!session || !session->GetCoopSession().IsRejoining())
        return;
    if (MXActorEntry* hero = session->GetPlayer(-1, false))
        if (auto* code = hero->GetActorCode<GHActorCode_Hero>())
            code->NotifyRejoined();
}

// The world gets the neutral state (the heroes stand still); the screen, the box and the movie the input.
bool GHForwardInput(MXInputState* input, GHMenuInputGate& gate, GHInterfaceCode* code,
                    GHInterfaceCode_Messagebox* box, MXInterface* movie)
{
    // Comes before the gate, so the heroes are held on the frames whose input is kept back as
    // well.
    GHHoldHeroesStill();
    if (!gate.Passes(input))
        return false;
    // The screen's answer is ignored: the box and the movie are still offered the same input.
    if (code)
        code->HandleInput(input);
    // Input the box takes stops here, so a click on the waiting box does not also press something
    // in the movie behind it.
    if (box && box->HandleInput(input))
        return true;
    return movie ? movie->HandleInput(input) : false;
}
} // namespace

// ---- Won mission ----

GHGameStateInterface_SuccessfulMissionMenu::~GHGameStateInterface_SuccessfulMissionMenu()
{
    // The state owns both objects. OnExit has already deleted the box and cleared its pointer,
    // while the screen code lives on until here or until the next opening replaces it.
    delete m_pMessageBox;
    delete m_pCode;
}

void GHGameStateInterface_SuccessfulMissionMenu::OnEnter()
{
    // Entering only arms the delay; OnUpdate counts it down and opens the movie, so the end of the
    // fight stays in view until then.
    m_fOpenDelay = kOpenDelay;
    m_strNextState.clear();
    m_InputGate.Close();
    GHGameSession* session = GHGameSession::GetInstance();
    // Only the deciding peer makes the heroes invulnerable. A slot without a hero, trigger
    // component or matching trigger is passed over.
    if (session && GHDecides(session))
        for (uint32_t slot = 0; slot < GHGameSession::kPlayerSlots; ++slot)
            if (MXActorEntry* hero = session->GetPlayer(static_cast<int32_t>(slot), true))
                if (auto* triggers = hero->GetComponent<MXActorComponent_Trigger>())
                    if (MXActorTrigger* trigger = triggers->GetTrigger<GHActorTrigger_SetInvulnerable>())
                    {
                        GHActorTrigger_SetInvulnerable_Payload payload;
                        payload.m_bActive = true;
                        trigger->Fire(&payload,
                                      GHActorTrigger_SetInvulnerable_Payload::GetReflectedDataType());
                    }
    if (session && GHDecides(session))
        GHKillVisibleMobs();
    GHNotifyRejoin(session);
}

void GHGameStateInterface_SuccessfulMissionMenu::OnUpdate(float dt)
{
    GHGameSession* session = GHGameSession::GetInstance();
    // The missing movie doubles as the sign that the screen has not opened yet. The opening update
    // returns early, so the first pending action is read one update later.
    if (!m_pMovie)
    {
        m_fOpenDelay -= dt;
        if (m_fOpenDelay > 0.0f)
            return;
        GHRenderEffects::DisableLetterbox();
        delete m_pCode;
        m_pCode = GHInterfaceManager::CreateInterfaceCodeOf<GHInterfaceCode_SuccessfulMissionMenu>(
            "interface_successfulmissionmenu");
        m_pMovie = GHOpenResultsMovie(m_pInterfaceTemplate, "interface_successfulmissionmenu");
        if (m_pCode)
            m_pCode->SetInterface(m_pMovie);
        return;
    }
    if (m_pMessageBox && m_pMessageBox->m_iAnswer == GHInterfaceCode_Messagebox::ANSWER_CANCEL)
    {
        // Cleared before leaving, so one cancel leaves once; left standing, it would finish the
        // mission and start the switch again on the next update.
        m_pMessageBox->m_iAnswer = GHInterfaceCode_Messagebox::ANSWER_NONE;
        GHLeaveToMultiplayer(session);
        return;
    }
    // Any pending action other than 0 holds the screen, and a name in m_strNextState means the
    // switch is already under way.
    if (!m_pCode || m_pCode->m_iPendingAction != 0 || !m_strNextState.empty())
        return;
    Continue();
}

void GHGameStateInterface_SuccessfulMissionMenu::Continue()
{
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    const int32_t reached = data ? data->m_iDifficultyMax : 1;
    const int32_t forVictory = config ? static_cast<int32_t>(config->m_uiNumMissionsForVictory) : 8;
    const int32_t baseGame = config ? static_cast<int32_t>(config->m_uiNumMissionsForVictoryBaseGame) : 7;
    const bool missionsRemain = forVictory >= reached;
    std::string next;
    // Tested before missionsRemain because both can hold. With the fallback numbers 8 and 7,
    // reaching 8 gives the base game ending (8 == 7 + 1) although 8 >= 8 says missions remain;
    // reaching 3 goes on playing, and reaching 9 gives "interface_gamefinished".
    if (reached == baseGame + 1)
        next = "interface_finishBaseGame";
    else if (missionsRemain)
    {
        // Perks are offered here only offline; an online game goes straight on to the next state.
        if (!GHIsOnline(session))
        {
            m_pCode->ClearQueue();
            if (m_pPerkState && GHPerksAvailable(session))
                if (MXGameState* perks = MXCloneGameState(*m_pPerkState))
                {
                    GetManager()->AddStateToStack(perks, true);
                    // This marker keeps OnUpdate from calling Continue again while the perk state
                    // is on top. OnStatePopped puts it back to 0, Continue then runs from the
                    // start, and the perks are offered again while points remain.
                    m_pCode->m_iPendingAction = kPerkStateShown;
                    return;
                }
        }
        // A client leaves m_strNextState empty, so it comes back here on each update; the box is
        // opened only the first time.
        if (!GHDecides(session))
        {
            GHOpenWaitingBox(m_pMessageBox, ICON_WAITING);
            return;
        }
        if (session)
            session->CollectAuthorityPlayerSlots();
        // A game with a hub returns there between missions: its map chooses and its pad starts the next.
        next = MXProjectData_Core_GameState::FindByName(kHubState) ? kHubState : "game_mission";
    }
    else
        next = "interface_gamefinished";

    MXGameState* clone = CloneStateDefinition(next.c_str());
    if (!clone)
    {
        MXWarning("No state definition '%s' follows the won mission", next.c_str());
        // Holds the screen as if an action were pending, so the failed lookup and its warning do
        // not repeat on each update.
        m_pCode->m_iPendingAction = 1;
        return;
    }
    // Set before the switch starts: from now on OnUpdate no longer calls Continue, which would
    // otherwise start a second switch during the fade.
    m_strNextState = next;
    const bool toHub = next == kHubState;
    // With a hub no mission is drawn here, since the choice is made there.
    if (session && !toHub)
    {
        // An empty draw leaves the selection as it is rather than taking an entry that is not there.
        GHGameSession::tMissionList valid;
        session->DetermineValidMissions(valid, false);
        if (!valid.empty())
            session->SetSelectedMission(std::move(valid.front()));
    }
    GHAnnounceToClients(session, next.c_str());
    GHSwitchBlackAtOnce(clone);
    // Needs missionsRemain, not a particular next state. With the fallback numbers, reaching 8
    // leads to the base game ending while missionsRemain is still true, so the drawn mission is
    // started in that case too.
    if (missionsRemain && !toHub && session && session->GetSelectedMission())
        session->StartMission();
}

void GHGameStateInterface_SuccessfulMissionMenu::OnStatePopped(MXGameState*)
{
    // Whatever state was popped, the screen is free again and the next update calls Continue.
    if (m_pCode)
        m_pCode->m_iPendingAction = 0;
}

bool GHGameStateInterface_SuccessfulMissionMenu::HandleInput(MXInputState* input)
{
    return GHForwardInput(input, m_InputGate, m_pCode, m_pMessageBox, m_pMovie);
}

void GHGameStateInterface_SuccessfulMissionMenu::OnExit()
{
    delete m_pMessageBox;
    m_pMessageBox = nullptr;
    if (MXInterfaceSystem* interfaces = MXInterfaceProcess::GetInstance())
        interfaces->StopUISound();
    // The screen removes its movie as it lets go.
    if (m_pCode)
        m_pCode->SetInterface(nullptr);
    // With the movie pointer null, entering this state again waits out a new delay and opens a new
    // movie.
    m_pMovie = nullptr;
}

// ---- Lost mission ----

GHGameStateInterface_LostMissionMenu::~GHGameStateInterface_LostMissionMenu()
{
    delete m_pMessageBox;
    delete m_pCode;
}

void GHGameStateInterface_LostMissionMenu::OnEnter()
{
    GHGameSession* session = GHGameSession::GetInstance();
    // The flag is set for networked and for local co-op alike; a solo run leaves it untouched.
    if (session && (GHIsOnline(session) || session->IsLocalMultiplayer()))
        session->GetCoopSession().SetClientInMultiplayerRun(true);
    m_fOpenDelay = kOpenDelay;
    m_iPhase = PHASE_OPENING;
    m_InputGate.Close();
    GHNotifyRejoin(session);
}

// Takes one phase per update: opening, reading, perks, newspaper, choosing. The shown phases and
// the done phase fall into the default branch and wait, the shown ones until OnStatePopped moves
// them on.
void GHGameStateInterface_LostMissionMenu::OnUpdate(float dt)
{
    GHGameSession* session = GHGameSession::GetInstance();
    switch (m_iPhase)
    {
    case PHASE_OPENING:
        m_fOpenDelay -= dt;
        if (m_fOpenDelay > 0.0f)
            break;
        delete m_pCode;
        m_pCode = GHInterfaceManager::CreateInterfaceCodeOf<GHInterfaceCode_LostMissionMenu>(
            "interface_lostmissionmenu");
        m_pMovie = GHOpenResultsMovie(m_pInterfaceTemplate, "interface_lostmissionmenu");
        if (m_pCode)
        {
            m_pCode->SetInterface(m_pMovie);
            // Only the deciding peer can retry, so on a client the button is both disabled and
            // hidden.
            m_pCode->EnableRetry(GHDecides(session));
            m_pCode->ShowRetry(GHDecides(session));
        }
        // Runs once for each loss, because the phase leaves opening in this same update.
        if (GHPlayerData* data = session ? session->GetPlayerData() : nullptr)
            data->ResetRunData();
        m_iPhase = PHASE_READING;
        break;
    case PHASE_READING:
        // Reading lasts while the pending action is 1. Without screen code the phase moves on at
        // once, so a missing definition cannot hold the player here.
        if (!m_pCode || m_pCode->m_iPendingAction != 1)
            m_iPhase = PHASE_PERKS;
        break;
    case PHASE_PERKS:
        // The following phase is set first and replaced only once a perk state is really stacked.
        // No points, no perk state and a failed clone therefore all lead on to the newspaper.
        m_iPhase = PHASE_NEWSPAPER;
        if (m_pPerkState && GHPerksAvailable(session))
            if (MXGameState* perks = MXCloneGameState(*m_pPerkState))
            {
                GetManager()->AddStateToStack(perks, true);
                m_iPhase = PHASE_PERKS_SHOWN;
            }
        break;
    case PHASE_NEWSPAPER:
        m_iPhase = PHASE_CHOOSING;
        if (m_pNewspaperState && GHHasNewUnlocks(session))
            if (MXGameState* newspaper = MXCloneGameState(*m_pNewspaperState))
            {
                GetManager()->AddStateToStack(newspaper, true);
                m_iPhase = PHASE_NEWSPAPER_SHOWN;
            }
        break;
    case PHASE_CHOOSING:
    {
        // Set before the choice, so the announcement and the switch happen once and later updates
        // rest in the default branch.
        m_iPhase = PHASE_DONE;
        if (m_pCode && m_pCode->m_iPendingAction != 0)
            break;
        if (!GHDecides(session))
        {
            GHOpenWaitingBox(m_pMessageBox, ICON_ERROR);
            break;
        }
        // Asked for only on the deciding peer, because the call also changes the session's co-op
        // flags.
        const char* next = GHRunEndMenu(session);
        if (MXGameState* clone = CloneStateDefinition(next))
        {
            GHAnnounceToClients(session, next);
            GHSwitchBlackAtOnce(clone);
        }
        else
            MXWarning("No state definition '%s' follows the lost mission", next);
        break;
    }
    default:
        break;
    }
    // Stands outside the switch because the box opens as the phase becomes done, where the switch
    // itself no longer does anything.
    if (m_pMessageBox && m_pMessageBox->m_iAnswer == GHInterfaceCode_Messagebox::ANSWER_CANCEL)
    {
        m_pMessageBox->m_iAnswer = GHInterfaceCode_Messagebox::ANSWER_NONE;
        GHLeaveToMultiplayer(session);
    }
}

void GHGameStateInterface_LostMissionMenu::OnStatePopped(MXGameState* poppedState)
{
    // After the perks any popped state moves on, and they are not offered a second time; the
    // newspaper phase ends only when a state of the newspaper's own class is popped.
    if (m_iPhase == PHASE_PERKS_SHOWN)
        m_iPhase = PHASE_NEWSPAPER;
    else if (m_iPhase == PHASE_NEWSPAPER_SHOWN && GHIsStateOf(poppedState, m_pNewspaperState))
        m_iPhase = PHASE_CHOOSING;
}

bool GHGameStateInterface_LostMissionMenu::HandleInput(MXInputState* input)
{
    return GHForwardInput(input, m_InputGate, m_pCode, m_pMessageBox, m_pMovie);
}

void GHGameStateInterface_LostMissionMenu::OnExit()
{
    delete m_pMessageBox;
    m_pMessageBox = nullptr;
    if (GHGameSession* session = GHGameSession::GetInstance())
    {
        session->ClearAuthorityPlayerSlots();
        session->SaveProfile(true);
    }
    if (m_pCode)
        m_pCode->SetInterface(nullptr);
    m_pMovie = nullptr;
}

// ---- Finish game ----

void GHGameStateInterface_FinishGame::OnUpdate(float)
{
    // This state opens no movie of its own: it stacks perks, outro and newspaper one after
    // another, then returns to a menu or to the next mission.
    GHGameSession* session = GHGameSession::GetInstance();
    GHPlayerData* data = session ? session->GetPlayerData() : nullptr;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    switch (m_iPhase)
    {
    case PHASE_PERKS:
    case PHASE_PERKS_SHOWN:
    {
        // Strictly beyond: with 8 missions for victory, 9 reached counts and 8 does not. The
        // 64-bit cast keeps the comparison signed, so a negative m_iDifficultyMax is not read as a
        // huge number.
        const bool beyondVictory =
            data && config &&
            static_cast<int64_t>(config->m_uiNumMissionsForVictory) < data->m_iDifficultyMax;
        m_iPhase = PHASE_OUTRO;
        // Offline, unspent points are enough; online the run must also be beyond victory.
        if (m_pPerkState && (!GHIsOnline(session) || beyondVictory) && GHPerksAvailable(session))
            if (MXGameState* perks = MXCloneGameState(*m_pPerkState))
            {
                GetManager()->AddStateToStack(perks, true);
                m_iPhase = PHASE_PERKS_SHOWN;
            }
        break;
    }
    case PHASE_OUTRO:
        // As with the perks, the next phase stands unless an outro is really stacked, so a game
        // without one passes straight to the newspaper.
        m_iPhase = PHASE_NEWSPAPER;
        if (m_pOutroVideoState)
            if (MXGameState* outro = MXCloneGameState(*m_pOutroVideoState))
            {
                GetManager()->AddStateToStack(outro, true);
                m_iPhase = PHASE_OUTRO_SHOWN;
            }
        break;
    case PHASE_NEWSPAPER:
        m_iPhase = PHASE_RETURN;
        if (m_pNewspaperState && GHHasNewUnlocks(session))
            if (MXGameState* newspaper = MXCloneGameState(*m_pNewspaperState))
            {
                GetManager()->AddStateToStack(newspaper, true);
                m_iPhase = PHASE_NEWSPAPER_SHOWN;
            }
        break;
    case PHASE_RETURN:
    {
        m_iPhase = PHASE_DONE;
        // GHRunEndMenu is asked only when the run ends, since it alters the session; otherwise
        // play goes on with "game_mission".
        const char* next = m_bBackToMainMenu ? GHRunEndMenu(session) : "game_mission";
        if (MXGameState* clone = CloneStateDefinition(next))
        {
            // No peer is turned away before this point, but the announcement itself goes out only
            // from an online host.
            GHAnnounceToClients(session, next);
            SwitchStateWithFade(clone, 10.0f, -2.0f, nullptr);
        }
        else
            MXWarning("No state definition '%s' follows the finished game", next);
        break;
    }
    default:
        break;
    }
}

// Outro and newspaper end only when a state of their own class is popped. Anything else popped
// above this state leaves the phase alone, and the sequence keeps waiting.
void GHGameStateInterface_FinishGame::OnStatePopped(MXGameState* poppedState)
{
    // A popped perk state keeps its phase: the perks are offered again while points remain.
    if (m_iPhase == PHASE_PERKS_SHOWN)
        m_iPhase = PHASE_PERKS;
    else if (m_iPhase == PHASE_OUTRO_SHOWN && GHIsStateOf(poppedState, m_pOutroVideoState))
        m_iPhase = PHASE_NEWSPAPER;
    else if (m_iPhase == PHASE_NEWSPAPER_SHOWN && GHIsStateOf(poppedState, m_pNewspaperState))
        m_iPhase = PHASE_RETURN;
}

bool GHGameStateInterface_FinishGame::HandleInput(MXInputState*)
{
    GHHoldHeroesStill();
    return false;
}

void GHGameStateInterface_FinishGame::OnExit()
{
    // When the run continues, its data has to survive this state, so the reset and the save below
    // are skipped.
    if (!m_bBackToMainMenu)
        return;
    GHGameSession* session = GHGameSession::GetInstance();
    // Back to the first phase, so that entering the state again begins with the perks.
    m_iPhase = PHASE_PERKS;
    if (!session)
        return;
    // Here the flag follows the network alone: local co-op, for which GHRunEndMenu set it to true,
    // ends with false.
    session->GetCoopSession().SetClientInMultiplayerRun(GHIsOnline(session));
    if (GHPlayerData* data = session->GetPlayerData())
        data->ResetRunData();
    session->SaveProfile(true);
}
