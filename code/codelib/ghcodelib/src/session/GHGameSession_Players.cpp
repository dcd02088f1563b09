// The game session's heroes: spawning and despawning the hero of a slot, heroes that join from elsewhere,
// the lookups of a slot's actor, and the periodic save of a client in a host's run.
#include "codelib/GHWorldAccess.h"
#include "session/GHGameSession.h"

#include "Foundation/MXError.h"
#include "Geometry/MXTransformSpace.h"
#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "world/MXWorld.h"

#include <algorithm>

namespace
{
// The co-op status of an empty slot carries this id. GetPlayer refuses to look it up and
// GetNumPlayers leaves such a slot out of its online count.
constexpr uint16_t kGHPlayersNoNetworkId = 0xFFFF;

// Red, green, blue of each slot's pads.
constexpr uint8_t kGHPlayersSlotColours[GHGameSession::kPlayerSlots][3] = {
    {0, 153, 255}, {255, 0, 0}, {0, 255, 0}, {255, 204, 0}};

// The slot indexes the colour table unchecked, so a caller passes one below kPlayerSlots.
void GHPlayersLightPads(const MXPlatform_Player* player, uint32_t slot)
{
    // Callers hand over a slot's entry as it stands, so a slot without a platform player ends
    // here.
    if (!player)
        return;
    std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
    player->GetControllers(controllers);
    const uint8_t* colour = kGHPlayersSlotColours[slot];
    for (const MXRefPtr<MXPlatform_Controller>& controller : controllers)
        if (controller)
            controller->SetLightColor(colour[0], colour[1], colour[2]);
}

} // namespace

// One registration per actor: GetPlayer may resolve the same replica again, and
// ForgetWatchedActors removes one callback for each entry.
void GHGameSession::WatchActor(MXActorEntry* actor)
{
    if (std::find(m_apWatchedActors.begin(), m_apWatchedActors.end(), actor) != m_apWatchedActors.end())
        return;
    actor->AddDestroyCallback(this);
    m_apWatchedActors.push_back(actor);
}

void GHGameSession::ForgetWatchedActors()
{
    // The callbacks go before the list does, because the list is the record of which actors still
    // call this session.
    for (MXActorEntry* actor : m_apWatchedActors)
        actor->RemoveDestroyCallback(this);
    m_apWatchedActors.clear();
}

void GHGameSession::OnActorDestroyed(MXActorEntry* actor)
{
    // The entry goes first, or ForgetWatchedActors would later call into an actor that no longer
    // exists.
    std::erase(m_apWatchedActors, actor);
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        if (m_apHeroes[slot] != actor)
            continue;
        m_apHeroes[slot] = nullptr;
        // Only our own hero going empties the slot. A replica goes while its player plays on (out of view,
        // a world change): the slot keeps its owner's id, which finds the replica when it comes back, and a
        // player who leaves empties it with the drop.
        if (!actor->IsReplica())
            m_pCoop->SetPlayerNetworkId(slot, kGHPlayersNoNetworkId);
    }
}

// The local slot returns its stored hero with no id check. For another slot, resolve decides
// whether the world may be searched: without it only a replica already stored is returned. With
// it, a slot storing actor 40 while its status says 57 drops 40, asks the world for 57 and keeps
// the answer.
MXActorEntry* GHGameSession::GetPlayer(int32_t slot, bool resolve)
{
    if (slot == -1)
        slot = static_cast<int32_t>(m_ulLocalPlayerIndex);
    if (!CheckSlot(slot))
        return nullptr;
    // A reference, so that the assignments below change the slot itself and the next call finds
    // the result there.
    MXActorEntry*& stored = m_apHeroes[slot];
    if (static_cast<uint32_t>(slot) == m_ulLocalPlayerIndex)
        return stored;
    if (!resolve)
        return stored && stored->IsReplica() ? stored : nullptr;
    const uint16_t networkId = m_pCoop->GetPlayerStatus(static_cast<uint32_t>(slot)).m_usNetworkId;
    if (stored && stored->m_usNetworkId == networkId)
        return stored;
    // The slot's player is whatever actor now carries its network id (a replica may be rebuilt).
    stored = nullptr;
    MXWorld* world = GHGetActiveWorld();
    if (networkId == kGHPlayersNoNetworkId || !world)
        return nullptr;
    stored = world->GetActorByNetworkId(networkId);
    // The stored pointer is raw; the destroy callback is what clears it when the replica goes.
    if (stored)
        WatchActor(stored);
    return stored;
}

// The slot's old hero goes before anything is checked, so a spawn that fails further down leaves
// the slot empty.
void GHGameSession::SpawnPlayer(uint32_t slot, MXPlatform_Player* player, bool startOfLife)
{
    DespawnPlayer(static_cast<int32_t>(slot));
    if (!player)
    {
        MXPlatformServices* services = MXPlatformServices::GetInstance();
        MXPlatformServiceUser* users = services ? services->GetUserService() : nullptr;
        if (MXPlatform_Player* current = users ? users->GetFirstActivePlayer() : nullptr)
            AddUIPlayer(current);
    }
    GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    MXProjectData_Core_Raw_ActorPrefab* prefab =
        config && config->m_pPlayer ? config->m_pPlayer->m_pDefaultPlayerPrefab : nullptr;
    if (!prefab)
    {
        MXWarning("No player template specified in the global config");
        return;
    }
    // The range test comes first, so the co-op session is not asked about a slot outside the
    // table.
    if (slot >= kPlayerSlots || !m_pCoop->HasStartingLocation(slot))
    {
        MXWarning("No player statring location was found");
        return;
    }
    MXWorld* world = GHGetActiveWorld();
    if (!world)
    {
        MXWarning("No active world found");
        return;
    }
    // Every peer runs its own world and its own players' heroes are its authorities there; another peer's
    // hero arrives as a replica, never made here.
    if (m_pCoop->GetNetworkSession() && !IsOwnSlot(slot))
        return;
    MXProjectData_Core_Raw_MXObjectTransform transform;
    transform.m_LocalTransform->m_vPosition = m_pCoop->GetStartingLocation(slot);
    transform.UpdateTransforms();
    // The hero's initialisation reads the local player index as its own slot.
    const uint32_t localSlot = m_ulLocalPlayerIndex;
    // Set only around CreateActor and put back before the null test, so a failed creation leaves
    // the local index as it was.
    m_ulLocalPlayerIndex = slot;
    MXActorEntry* hero = world->CreateActor(prefab, &transform, nullptr, true, nullptr, false);
    m_ulLocalPlayerIndex = localSlot;
    if (!hero)
        return;
    // The slot holds the hero before OnSpawned runs, so code called from there already finds it in
    // the slot.
    m_apHeroes[slot] = hero;
    if (auto* code = hero->GetActorCode<GHActorCode_Hero>())
    {
        // The player passed in wins over the one stored for the slot. With neither, the hero gets
        // a null controller.
        MXPlatform_Player* owner = player ? player : m_apPlatformPlayers[slot];
        code->SetController(owner ? owner->GetActiveController() : nullptr);
        code->OnSpawned(startOfLife);
    }
    WatchActor(hero);
    m_pCoop->SetPlayerNetworkId(slot, hero->m_usNetworkId);
}

// A slot is ours if it is the local one, or if it has a platform player here and no peer behind
// it, as a second player on this machine does. The slot must be in range; SpawnPlayer checks that
// before it asks.
bool GHGameSession::IsOwnSlot(uint32_t slot) const
{
    return slot == m_ulLocalPlayerIndex || (m_apPlatformPlayers[slot] && !m_pCoop->GetPeerOfSlot(slot));
}

// Destruction is only queued, so the slot and its id are cleared here. When the destroy callback
// comes, OnActorDestroyed finds the old hero in no slot and cannot wipe the id of a hero spawned
// there since.
void GHGameSession::DespawnPlayer(int32_t slot)
{
    if (slot == -1)
        slot = static_cast<int32_t>(m_ulLocalPlayerIndex);
    if (!CheckSlot(slot))
        return;
    MXActorEntry* hero = m_apHeroes[slot];
    if (!hero)
        return;
    if (MXWorld* world = GHGetActiveWorld())
        world->QueueActorDestruction(hero);
    m_apHeroes[slot] = nullptr;
    m_pCoop->SetPlayerNetworkId(static_cast<uint32_t>(slot), kGHPlayersNoNetworkId);
}

// The actor takes the lowest free slot: with 0 and 1 held it lands in 2. A null actor or a full
// table gives 0xFFFF.
uint16_t GHGameSession::AddPlayerActor(MXActorEntry* actor)
{
    if (!actor)
        return kGHPlayersNoNetworkId;
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        if (m_apHeroes[slot])
            continue;
        m_apHeroes[slot] = actor;
        WatchActor(actor);
        m_pCoop->SetPlayerNetworkId(slot, actor->m_usNetworkId);
        return actor->m_usNetworkId;
    }
    return kGHPlayersNoNetworkId;
}

// The heroes are not destroyed here, only dropped from their slots. The request goes out after the
// loop, when all slots are empty.
void GHGameSession::ResetPlayers()
{
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        m_pCoop->RemoveStartingLocation(slot);
        m_apHeroes[slot] = nullptr;
        m_pCoop->SetPlayerNetworkId(slot, kGHPlayersNoNetworkId);
    }
    m_pCoop->SendRequestPlayers();
}

// Online the ids are counted, since a replica out of view leaves a null pointer while its player
// still plays. Offline the heroes themselves count.
int32_t GHGameSession::GetNumPlayers() const
{
    int32_t players = 0;
    const bool online = m_pCoop->GetNetworkSession() != nullptr;
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (online ? m_pCoop->GetPlayerStatus(slot).m_usNetworkId != kGHPlayersNoNetworkId
                   : m_apHeroes[slot] != nullptr)
            ++players;
    return players;
}

uint32_t GHGameSession::GetPlayerIndexOfActor(MXActorEntry* actor)
{
    // The null test matters: an empty slot resolves to null and would otherwise match a null
    // actor.
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (actor && GetPlayer(static_cast<int32_t>(slot), true) == actor)
            return slot;
    return 0xFFFFFFFFu;
}

void GHGameSession::CollectAuthorityPlayerSlots()
{
    m_aulAuthoritySlots.clear();
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        const MXActorEntry* hero = GetPlayer(static_cast<int32_t>(slot), true);
        if (hero && !hero->IsReplica())
            m_aulAuthoritySlots.push_back(slot);
    }
}

// A client's own player sits at platform entry 0 whatever its session slot, so the entry and the
// colour differ: a client in slot 2 lights the pads of entry 0 green.
void GHGameSession::UpdateControllerLightColors()
{
    if (m_pCoop->IsOnlineClient())
    {
        if (m_ulLocalPlayerIndex < kPlayerSlots)
            GHPlayersLightPads(m_apPlatformPlayers[0], m_ulLocalPlayerIndex);
        return;
    }
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
        GHPlayersLightPads(m_apPlatformPlayers[slot], slot);
}

// On a client any controller plays the local slot, so there is nothing to search.
uint32_t GHGameSession::GetSlotOfController(MXPlatform_Controller* controller) const
{
    if (m_pCoop->IsOnlineClient())
        return controller ? m_ulLocalPlayerIndex : kNoSlot;
    return FindSlotOfController(controller);
}

void GHGameSession::UpdateClientAutoSave(float simDelta)
{
    const GHPlayerData* data = GetPlayerData();
    if (!m_pCoop->IsClientInMultiplayerRun() || !m_pCoop->IsOnlineClient() || !data ||
        !data->m_bInMultiplayerSession || m_pCoop->IsRejoining())
        return;
    // The timer runs only while the conditions above hold, and otherwise keeps its value. With
    // 0.01 left, a step of 0.016 saves and starts a full period; the overshoot is not carried
    // over.
    m_fClientSaveTimer -= simDelta;
    if (m_fClientSaveTimer >= 0.0f)
        return;
    SaveProfile(true);
    m_fClientSaveTimer = m_fClientSavePeriod;
}
