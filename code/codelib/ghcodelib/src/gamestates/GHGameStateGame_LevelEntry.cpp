/*
 * Brings this machine's heroes into a mission by drop pod, and holds a small preview state for
 * playing the current world directly. The level entry is a phase machine driven by OnUpdate: it
 * gathers the heroes, hides and places them, waits, drops the pods, shows the heroes and finishes.
 * The hero list, the phase and the timer carry over between updates. OnEnter marks the intro as
 * running; OnExit marks it as over, unlocks the heroes and fires the mission-start perks. The
 * preview state can put a level entry on top of itself.
 */
#include "Animation/MXAnimGraph.h"
#include "Foundation/MXError.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "TypeManager/MXTypeManager.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "animstatecode/hero/GHAnimStateCode_Hero.h"
#include "codelib/GHWorldAccess.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHRenderEffects.h"
#include "gamestates/MXGameStateManager.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/MXWorld.h"

namespace
{
constexpr uint16_t kGHNoNetworkId = 0xFFFF;

// The game's hero code once it exists; until then whatever a player slot holds takes part.
bool GHIsHero(const MXActorEntry* actor)
{
    if (!actor)
        return false;
    const MXTypeInfo* hero = MXTypeManagerImpl::GetInstance()->FindTypeByName("GHActorCode_Hero");
    if (!hero)
        return true;
    for (const MXActorCode* code : actor->GetActorCodes())
        if (code && code->IsA(hero))
            return true;
    return false;
}

// Hiding clears the pawn's whole view mask and showing sets all 32 bits, so an earlier partial
// mask is not brought back. Mesh and equipment are switched apart: a hero without a mesh still has
// its equipment changed.
void GHSetHeroVisible(MXActorEntry* hero, bool visible)
{
    auto* mesh = hero->GetComponent<MXActorComponent_MeshShape>();
    if (MXProjectData_Core_Raw_EditorPawn* pawn = mesh ? mesh->GetPawn() : nullptr)
        pawn->m_ulViewMask = visible ? 0xFFFFFFFFu : 0u;
    // The equipment's meshes go and come with the hero's.
    if (auto* code = hero->GetActorCode<GHActorCode_Hero>())
        if (GHActorComponent_HeroEquipment* equipment = code->GetEquipment())
            equipment->SetEquipmentVisible(visible);
}

void GHSwitchHeroState(MXActorEntry* hero, MXReflectedDataType* state)
{
    auto* graph = hero->GetComponent<MXActorComponent_AnimationGraph>();
    if (MXAnimGraph* running = graph ? graph->GetGraph() : nullptr)
        running->SwitchToStateByType(state, false);
}

// An actor without hero code counts as alive, so it still gets a pod and is shown on landing.
bool GHIsDeadHero(MXActorEntry* hero)
{
    auto* code = hero->GetActorCode<GHActorCode_Hero>();
    return code && code->IsDead();
}

// A guest player of this machine in slot 1-3. An online client's own player sits in the client's slot: it
// is this peer's player, not a guest.
MXPlatform_Player* GHLocalGuest(const GHGameSession& session, uint32_t slot)
{
    return slot == session.GetLocalPlayerIndex() ? nullptr : session.GetPlatformPlayer(slot);
}

// Slot 0 is never looked at, and the local player's own slot does not count. With the local player
// in slot 2, a player in slot 1 or 3 makes this true, but the one in slot 2 does not.
bool GHHasLocalCoop(const GHGameSession& session)
{
    for (uint32_t slot = 1; slot < GHGameSession::kPlayerSlots; ++slot)
        if (GHLocalGuest(session, slot))
            return true;
    return false;
}
} // namespace

void GHGameStateGame_LevelEntry::OnEnter()
{
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return;
    session->SetIntroOver(false);
    m_iPhase = PHASE_PLACING;
    // The slots known at this moment steer CollectHeroes: an empty list leads to the one local
    // player, a filled one can lead to a hero for each listed slot.
    m_aulPlayerIndices = session->GetAuthorityPlayerSlots();
}

// Fills m_apHeroes with the heroes this machine drives, spawning those that do not exist yet. It
// may leave the list empty; OnUpdate then calls it again on a later update.
void GHGameStateGame_LevelEntry::CollectHeroes()
{
    GHGameSession& session = *GHGameSession::GetInstance();
    GHCoopSession& coop = session.GetCoopSession();
    const bool localCoop = GHHasLocalCoop(session);
    const bool online = coop.GetNetworkSession() != nullptr;
    const bool listWasEmpty = m_aulPlayerIndices.empty();
    const auto add = [this](MXActorEntry* actor)
    {
        // Replicas are left out, so the entry never hides, moves or locks a hero that another peer
        // controls.
        if (actor && !actor->IsReplica() && GHIsHero(actor))
            m_apHeroes.push_back(actor);
    };
    // One local player: either no slots were known on entry, or the game is online without guests
    // on this machine.
    if (listWasEmpty || (online && !localCoop))
    {
        MXActorEntry* hero = session.GetPlayer(-1, false);
        if (!hero)
        {
            session.SpawnPlayer(session.GetLocalPlayerIndex(), session.GetPlatformPlayer(0), false);
            // The spawn call's result is not used here, so the hero is looked up again. If there
            // is still none, add ignores the null.
            hero = session.GetPlayer(-1, false);
        }
        add(hero);
    }
    else
    {
        // Reached only with a filled slot list. Slots from 1 up lose any network id they hold,
        // while slot 0 keeps its own.
        for (uint32_t slot = 1; slot < GHGameSession::kPlayerSlots; ++slot)
            if (coop.GetPlayerStatus(slot).m_usNetworkId != kGHNoNetworkId)
                coop.SetPlayerNetworkId(slot, kGHNoNetworkId);
        for (uint32_t index : m_aulPlayerIndices)
        {
            MXActorEntry* hero = session.GetPlayer(static_cast<int32_t>(index), true);
            if (!hero)
            {
                // An index beyond the player slots is spawned with a null platform player instead
                // of being used for the slot lookup.
                session.SpawnPlayer(
                    index, index < GHGameSession::kPlayerSlots ? session.GetPlatformPlayer(index) : nullptr,
                    false);
                hero = session.GetPlayer(static_cast<int32_t>(index), true);
            }
            add(hero);
        }
    }
    if (!online && !localCoop)
        return;
    for (uint32_t slot = 1; slot < GHGameSession::kPlayerSlots; ++slot)
    {
        MXPlatform_Player* player = GHLocalGuest(session, slot);
        // Guests are spawned here only when the list was empty on entry. With a filled list the
        // loop above has already dealt with the listed slots, and spawning again could give a
        // guest a second hero.
        if (!player || !listWasEmpty)
            continue;
        session.SpawnPlayer(slot, player, true);
        add(session.GetPlayer(static_cast<int32_t>(slot), true));
    }
    if (localCoop)
    {
        // The guests spawned above may have changed which slots this machine has authority over,
        // so the list is gathered anew before it is copied.
        session.CollectAuthorityPlayerSlots();
        m_aulPlayerIndices = session.GetAuthorityPlayerSlots();
    }
}

// Every update passes the same gates from the top: session, world state, heroes, starting
// location. A gate that fails only puts the entry off to a later update, since the phase has not
// moved.
void GHGameStateGame_LevelEntry::OnUpdate(float dt)
{
    MXWorld* world = GHGetActiveWorld();
    GHGameSession* session = GHGameSession::GetInstance();
    // A client enters once the host's world is in: its own heroes are made in it.
    if (!session || (world && !world->HasAuthority() && !world->IsWorldStateReady()))
        return;
    if (m_apHeroes.empty())
        CollectHeroes();
    if (m_apHeroes.empty())
        return;
    GHCoopSession& coop = session->GetCoopSession();
    const uint32_t local = session->GetLocalPlayerIndex();
    if (local >= GHGameSession::kPlayerSlots || !coop.HasStartingLocation(local))
        return;
    // The lock comes before the skip check, so heroes of a skipped entry are locked as well.
    // OnExit releases it in both cases.
    if (m_iPhase == PHASE_PLACING)
        for (MXActorEntry* hero : m_apHeroes)
            if (auto* code = hero->GetActorCode<GHActorCode_Hero>())
                code->SetLevelStartLock(true);
    if (coop.IsSkipIntro())
    {
        if (GHRenderEffects* effects = GHRenderEffects::GetInstance())
        {
            effects->m_fFadeSpeed = 2.0f;
            effects->m_fFadeDelay = 0.0f;
        }
        // Jumps over placing, waiting and pods. If there is a world, the finishing block further
        // down runs in this same update.
        m_iPhase = PHASE_FINISHING;
    }
    if (!world)
        return;
    // The entry comes here only once the world's codes are all made (a client's with the host's state), so a
    // world without the connector never gets one: waiting would hold the mission for ever.
    if (!GHWorldCode_ArcConnector::Find(world) && !m_bWarnedNoArcConnector)
    {
        MXWarning("The mission world has no arc connector: the heroes are placed without it");
        m_bWarnedNoArcConnector = true;
    }
    if (m_iPhase == PHASE_PLACING)
    {
        const MXVector3& start = coop.GetStartingLocation(local);
        // All heroes of this machine go to the local player's starting location, not to one for
        // each slot.
        for (MXActorEntry* hero : m_apHeroes)
        {
            GHSetHeroVisible(hero, false);
            auto* code = hero->GetActorCode<GHActorCode_Hero>();
            if (code)
                code->SuspendEffects(true);
            GHSwitchHeroState(hero, GHAnimStateCode_Hero_LevelStart::GetReflectedDataType());
            hero->SetPosition(start, true);
            // The drop phase reads this field to put the pod above the hero, so it has to hold the
            // start as well.
            if (auto* place = hero->GetComponent<MXActorComponent_Object3D>())
                place->m_vPosition = start;
            if (code)
                code->SetLevelEntry(true);
        }
        m_iPhase = PHASE_WAITING;
        m_fTimer = kDropDelay;
        return;
    }
    // Ends the level-entry mode that placing switched on, then finishes the state. The start lock
    // stays until OnExit.
    if (m_iPhase == PHASE_FINISHING)
    {
        coop.SendCameraAreas();
        for (MXActorEntry* hero : m_apHeroes)
            if (auto* code = hero->GetActorCode<GHActorCode_Hero>())
                code->SetLevelEntry(false);
        Finish();
    }
    // One timer serves both waits. With 0.1 left and a dt of 0.25 it falls to -0.15 and the phase
    // moves on; the 0.15 left over is not carried into the next wait.
    m_fTimer -= dt;
    if (m_fTimer > 0.0f)
        return;
    // Stepping by one relies on waiting, dropping and landed being consecutive values in that
    // order.
    ++m_iPhase;
    const GHProjectData_ConfigPlayer* player = GHProjectData_GlobalConfig::GetPlayerConfig();
    if (m_iPhase == PHASE_DROPPING)
    {
        // Without a player config the wait is 0, so the next update goes straight on to landing.
        // Without a pod prefab the timer still runs, but nothing is dropped.
        m_fTimer = player ? player->m_fDropPodTimer : 0.0f;
        if (!player || !player->m_pDropPodPrefab)
            return;
        for (MXActorEntry* hero : m_apHeroes)
        {
            auto* place = hero->GetComponent<MXActorComponent_Object3D>();
            if (!place || GHIsDeadHero(hero))
                continue;
            MXProjectData_Core_Raw_MXObjectTransform transform;
            transform.m_LocalTransform->m_vPosition = place->m_vPosition + MXVector3(0.0f, kPodHeight, 0.0f);
            transform.UpdateTransforms();
            world->CreateActor(player->m_pDropPodPrefab, &transform, nullptr, true, nullptr, false);
        }
    }
    else if (m_iPhase == PHASE_LANDED)
    {
        // A hero that came back dead gets no pod and stays hidden.
        for (MXActorEntry* hero : m_apHeroes)
        {
            if (GHIsDeadHero(hero))
                continue;
            GHSetHeroVisible(hero, true);
            if (auto* code = hero->GetActorCode<GHActorCode_Hero>())
                code->SuspendEffects(false);
            GHSwitchHeroState(hero, GHAnimStateCode_Hero_Idle::GetReflectedDataType());
        }
        // Set directly, so no further wait applies: the next update enters the finishing block.
        m_iPhase = PHASE_FINISHING;
    }
}

void GHGameStateGame_LevelEntry::OnExit()
{
    GHRenderEffects::SetAimCursor(true);
    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
        return;
    session->SetIntroOver(true);
    // Uses the list gathered during the updates. If the state ends before any hero was found, this
    // loop and the perk loop do nothing.
    for (MXActorEntry* hero : m_apHeroes)
        if (auto* code = hero->GetActorCode<GHActorCode_Hero>())
            code->SetLevelStartLock(false);
    if (GHPlayerData* profile = session->GetPlayerData())
    {
        for (MXActorEntry* hero : m_apHeroes)
        {
            if (GHPerkHero* perkHero = GHGameSession::FindPerkHero(hero))
            {
                profile->TriggerPerks(GHPERKTRIGGER_ONCE_PER_SESSION, *perkHero);
                profile->TriggerPerks(GHPERKTRIGGER_ON_MISSION_START, *perkHero);
            }
        }
    }
    session->RefreshWeaponsOnClients();
}

// Without a session or a named active world the preview sets nothing up, and m_pWorld is left as
// it was.
void GHGameStateGame_PreviewMission::OnEnter()
{
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    GHGameSession* session = GHGameSession::GetInstance();
    const char* name = gameLogic ? gameLogic->GetActiveWorldName() : nullptr;
    if (!session || !name || !*name)
        return;
    GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // Gravity acts along z alone and is set before the world is activated.
    if (MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance(); physics && config)
        physics->SetGravity(MXVector3(0.0f, 0.0f, config->m_fPhysicsSystemGravity));
    session->SetGameplayActive(true);
    session->SetIntroOver(true);
    m_pWorld = gameLogic->ActivateWorld(name, config ? &config->m_apWorldCode : nullptr);
    std::vector<MXActorEntry*> players;
    MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_PLAYER), players);
    MXActorEntry* adopted = nullptr;
    // The first player actor with network authority is adopted; later ones are passed over. A hero
    // is spawned in slot 0 only if none qualifies.
    for (MXActorEntry* actor : players)
        if (!adopted && actor && actor->m_eNetworkMode == ACTOR_NETWORK_AUTHORITY)
            adopted = actor;
    if (adopted)
        session->AddPlayerActor(adopted);
    else
        session->SpawnPlayer(0, nullptr, true);
    GHInterfaceManager::EnsureInstance();
    session->SetHUD(GHInterfaceManager::CreateInterfaceCode("interface_hud"));
    // The level entry's OnEnter turns the intro-over flag set above back to false until the entry
    // ends.
    if (m_bPlayIntroSequence)
        GetManager()->AddStateToStack(new GHGameStateGame_LevelEntry(), true);
}

void GHGameStateGame_PreviewMission::OnUpdate(float) {}

void GHGameStateGame_PreviewMission::OnExit()
{
    if (GHGameSession* session = GHGameSession::GetInstance())
        session->SetGameplayActive(false);
    if (MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance())
        gameLogic->ActivateWorld(nullptr, nullptr);
    // Cleared once the world is deactivated, so HandleInput no longer forwards to it.
    m_pWorld = nullptr;
}

bool GHGameStateGame_PreviewMission::HandleInput(MXInputState* input)
{
    if (m_pWorld)
        m_pWorld->HandleInput(input);
    return false;
}
