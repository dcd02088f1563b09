/*
 * Runs the network side of a cooperative game for GHGameSession: it hands out player slots, keeps
 * status, class, weapon and gold records per slot, and turns datagrams into changes of those
 * records and of the owner. BecomeHost or JoinAsClient registers the datagram types of the role,
 * after which OnNetworkDatagram filters host-only types and dispatches the rest. The host decides
 * slots, keys, gold limits and the leader; clients ask and mirror. Update drives what takes time,
 * such as the heartbeat and waiting boss introductions. When the session is destroyed the state
 * returns to offline values, and the way back to the menu waits for a later Update.
 */
#include "session/GHCoopSession.h"

#include "codelib/GHWorldAccess.h"
#include "interfacecode/GHInterfaceCode_DynamicDisplays.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "world/GHWorldCode_MissionProgressTracker.h"

#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXError.h"
#include "Foundation/MXStringFormat.h"
#include "Foundation/MXStringUtils.h"
#include "Framework/MXTime.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Platform/MXPlatformServices.h"
#include "ProjectData/MXProjectData_Core_Font.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "Reflection/MXReflectionInterface.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcode/interactable/GHActorCode_Debris.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "gamestates/GHGameStateConventions.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/MXGameStateManager.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHPerks.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "session/GHGameSession.h"
#include "session/GHHeroBounds.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_NetworkTriggerDispatcher.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

namespace
{
// Stands for "no hero" in a status record and for "no particular actor" in a state change. It
// cannot collide with a client's id, since the highest block, that of slot 3, ends at 0xC7FF.
constexpr uint16_t kGHCoopNoNetworkId = 0xFFFF;
constexpr int32_t kGHCoopReliable = 2;
constexpr int32_t kGHCoopUnreliable = 0;
constexpr uint32_t kGHCoopKeyNormal = 1;
constexpr uint32_t kGHCoopBossCategory = 4;
// Name parts of a weapon record and camera areas of one update: more than any level uses.
constexpr size_t kGHCoopMaxWeaponNameParts = 16;
constexpr size_t kGHCoopMaxCameraAreas = 256;
constexpr uint32_t kGHCoopWaitTextColour = 0xFF0000FFu; // red, opaque
constexpr float kGHCoopWaitTextSeconds = 5.0f;

// OnNetworkDatagram compares these pointers to tell messages apart, so the code relies on a type
// giving the same pointer at every call.
template <typename T> MXReflectedDataType* GHCoopType()
{
    return T::GetReflectedDataType();
}

// Null when there are no platform services or they offer no matchmaking. The callers here test for
// it, so the session code also runs without the service.
MXPlatformServiceMatchmaking* GHCoopMatchmaking()
{
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    return services ? services->GetMatchmakingService() : nullptr;
}

MXGameStateManager* GHCoopStates()
{
    MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance();
    return logic ? logic->GetGameStateManager() : nullptr;
}

// Derived states count as the type as well. A null manager, an empty stack and a null type all
// answer false, so the result of GHCoopStates can be passed in untested.
bool GHCoopTopStateIs(MXGameStateManager* states, const MXTypeInfo* type)
{
    MXGameState* top = states ? states->GetTopState() : nullptr;
    return top && type && top->GetType()->IsDerivedFrom(type);
}

// The value of a start position that was never set. HasStartingLocation recognises it by exact
// comparison, so it has to be written through this helper and not as some other far-off point.
MXVector3 GHCoopNoPosition()
{
    return MXVector3(GHCoopSession::kNoPosition, GHCoopSession::kNoPosition, GHCoopSession::kNoPosition);
}

// Registered by the host, in this order.
std::vector<MXReflectedDataType*> GHCoopHostTypes()
{
    // The purchase news types are host-only by GHCoopIsHostOnly and still needed here:
    // TakePurchaseNews lets a client's news of a counted sale through, and the host passes it on
    // to the others.
    return {GHCoopType<MXNetworkMessage_S2P_Player_Joined>(),
            GHCoopType<MXNetworkMessage_S2P_Player_Dropped>(),
            GHCoopType<GHGameSession_Datagram_P2S_LoadingFinished>(),
            GHCoopType<GHGameSession_Datagram_P2S_ShouldWaitForLoad>(),
            GHCoopType<GHGameSession_Datagram_P2S_PlayerHealthChanged>(),
            GHCoopType<GHGameSession_Datagram_P2S_HeroClassInfo>(),
            GHCoopType<GHGameSession_Datagram_S2P_RegisterPlayerName>(),
            GHCoopType<GHGameSession_Datagram_P2S_PlayerWeaponChanged>(),
            GHCoopType<GHGameSession_Datagram_P2S_RequestPlayerStart>(),
            GHCoopType<GHGameSession_Datagram_P2S_MobDied>(),
            GHCoopType<GHGameSession_Datagram_P2P_RequestPlayers>(),
            GHCoopType<GHGameSession_Datagram_S2P_SendBossCutscene>(),
            GHCoopType<GHGameSession_Datagram_S2P_SendUpgradePickedUp>(),
            GHCoopType<GHGameSession_Datagram_S2P_SendWeaponPickedUp>(),
            GHCoopType<GHGameSession_Datagram_S2P_SendJackpodBought>(),
            GHCoopType<GHGameSession_Datagram_S2P_SendAmountOfKeys>(),
            GHCoopType<GHGameSession_Datagram_S2P_SendClientConsumedKeys>(),
            GHCoopType<GHGameSession_Datagram_P2S_OnPlayerRejoigned>(),
            GHCoopType<GHGameSession_Datagram_P2P_CreateHealthBar>(),
            GHCoopType<GHGameSession_Datagram_P2P_UpdateHealthBarAmount>(),
            GHCoopType<GHGameSession_Datagram_P2P_RemoveHealthBar>(),
            GHCoopType<GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill>(),
            GHCoopType<GHGameSession_Datagram_P2S_InitialPlayerKeys>(),
            GHCoopType<GHGameSession_Datagram_P2S_AddPlayerKeyFromPerk>(),
            // A client's own props (its hero's shields) break on the client, which tells every peer.
            GHCoopType<GHGameSession_Datagram_S2P_SpawnDestructible>(),
            // Only the host starts missions, chooses them, changes the peers' states and kicks: heard
            // here only so that a client's attempt is refused with a log line.
            GHCoopType<GHGameSession_Datagram_S2P_MissionStarted>(),
            GHCoopType<GHGameSession_Datagram_S2P_AddGameState>(),
            GHCoopType<GHGameSession_Datagram_S2P_FinishedMission>(),
            GHCoopType<GHGameSession_Datagram_S2P_PlayerKicked>()};
}

// Registered by a client, in this order.
std::vector<MXReflectedDataType*> GHCoopClientTypes()
{
    // MXNetworkMessage_S2P_Player_Joined is absent because only the host places newcomers. Types
    // that stand in both lists, such as names, class records and weapon records, may come from any
    // member and are sorted by AcceptPlayerRecord.
    return {GHCoopType<MXNetworkMessage_S2P_Player_Dropped>(),
            GHCoopType<GHGameSesssion_Datagram_S2P_UpdateMissionStatus>(),
            GHCoopType<GHGameSession_Datagram_S2P_PlayerStartPosition>(),
            GHCoopType<GHGameSession_Datagram_S2P_MissionStarted>(),
            GHCoopType<GHGameSesssion_Datagram_S2P_UpdateBombs>(),
            GHCoopType<GHGameSession_Datagram_S2P_FinishedMission>(),
            GHCoopType<GHGameSession_Datagram_S2P_ShowServerWaitScreen>(),
            GHCoopType<GHGameSession_Datagram_S2P_AddGameState>(),
            GHCoopType<GHGameSession_Datagram_S2P_AllPlayersLoaded>(),
            GHCoopType<GHGameSession_Datagram_S2P_SpawnDestructible>(),
            GHCoopType<GHGameSession_Datagram_P2S_PlayerHealthChanged>(),
            GHCoopType<GHGameSession_Datagram_P2S_HeroClassInfo>(),
            GHCoopType<GHGameSession_Datagram_S2P_RegisterPlayerName>(),
            GHCoopType<GHGameSession_Datagram_P2S_PlayerWeaponChanged>(),
            GHCoopType<GHGameSession_Datagram_P2S_MobDied>(),
            GHCoopType<GHGameSession_Datagram_S2P_SummonToHost>(),
            GHCoopType<GHGameSession_Datagram_S2P_GenericMobDieMessage>(),
            GHCoopType<GHGameSession_Datagram_P2P_RequestPlayers>(),
            GHCoopType<GHGameSession_Datagram_S2P_SendBossCutscene>(),
            GHCoopType<GHGameSession_Datagram_S2P_SendUpgradePickedUp>(),
            GHCoopType<GHGameSession_Datagram_S2P_SendWeaponPickedUp>(),
            GHCoopType<GHGameSession_Datagram_S2P_SendJackpodBought>(),
            GHCoopType<GHGameSession_Datagram_S2P_UpdateCameraAreas>(),
            GHCoopType<GHGameSession_Datagram_S2P_SendAmountOfKeys>(),
            GHCoopType<GHGameSession_Datagram_S2P_SendClientConsumedKeys>(),
            GHCoopType<GHGameSession_Datagram_S2P_SendPrimaryWeaponHit>(),
            GHCoopType<GHGameSession_Datagram_S2P_SendLeaderPlayerIndex>(),
            GHCoopType<GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus>(),
            GHCoopType<GHGameSession_Datagram_P2P_CreateHealthBar>(),
            GHCoopType<GHGameSession_Datagram_P2P_UpdateHealthBarAmount>(),
            GHCoopType<GHGameSession_Datagram_P2P_RemoveHealthBar>(),
            GHCoopType<GHGameSession_Datagram_S2P_HostAlive>(),
            GHCoopType<GHGameSession_Datagram_S2P_PlayerKicked>(),
            GHCoopType<GHGameSession_Datagram_S2P_Welcome>()};
}

// Datagrams only the host may send: a client's is ignored everywhere, the host's own included. Mob deaths
// too, though named like a client's report: the host's mobs die and the host tells. A broken prop is told
// by whichever member owns it (a client's hero owns its shields), so S2P_SpawnDestructible is not here.
// S2P_RegisterPlayerName and S2P_SendClientConsumedKeys are named like host messages but clients send them:
// they are player records, checked as such. So is S2P_SendBossCutscene: each program's own intro zone counts
// its own heroes and tells every peer, so a client's hero walking in is told by that client (and the host
// plays it only once it sees that hero at the zone). A client's S2P_SendJackpodBought tells of its own
// purchase: the host takes it only for a sale it served that client (TakePurchaseNews).
bool GHCoopIsHostOnly(MXReflectedDataType* type)
{
    // Filled on the first call and kept. A new message that only the host may send belongs in this
    // list as well as in the client's registrations: some branches of OnNetworkDatagram, such as
    // those for bombs and mission status, have no check of their own and lean on this one.
    static const std::vector<MXReflectedDataType*> kHostOnly = {
        GHCoopType<GHGameSession_Datagram_P2S_MobDied>(),
        GHCoopType<GHGameSesssion_Datagram_S2P_UpdateMissionStatus>(),
        GHCoopType<GHGameSession_Datagram_S2P_PlayerStartPosition>(),
        GHCoopType<GHGameSession_Datagram_S2P_MissionStarted>(),
        GHCoopType<GHGameSesssion_Datagram_S2P_UpdateBombs>(),
        GHCoopType<GHGameSession_Datagram_S2P_FinishedMission>(),
        GHCoopType<GHGameSession_Datagram_S2P_ShowServerWaitScreen>(),
        GHCoopType<GHGameSession_Datagram_S2P_AddGameState>(),
        GHCoopType<GHGameSession_Datagram_S2P_AllPlayersLoaded>(),
        GHCoopType<GHGameSession_Datagram_S2P_SummonToHost>(),
        GHCoopType<GHGameSession_Datagram_S2P_GenericMobDieMessage>(),
        GHCoopType<GHGameSession_Datagram_S2P_SendUpgradePickedUp>(),
        GHCoopType<GHGameSession_Datagram_S2P_SendWeaponPickedUp>(),
        GHCoopType<GHGameSession_Datagram_S2P_SendJackpodBought>(),
        GHCoopType<GHGameSession_Datagram_S2P_UpdateCameraAreas>(),
        GHCoopType<GHGameSession_Datagram_S2P_SendAmountOfKeys>(),
        GHCoopType<GHGameSession_Datagram_S2P_SendPrimaryWeaponHit>(),
        GHCoopType<GHGameSession_Datagram_S2P_SendLeaderPlayerIndex>(),
        GHCoopType<GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus>(),
        GHCoopType<GHGameSession_Datagram_S2P_HostAlive>(),
        GHCoopType<GHGameSession_Datagram_S2P_PlayerKicked>(),
        GHCoopType<GHGameSession_Datagram_S2P_Welcome>()};
    return std::find(kHostOnly.begin(), kHostOnly.end(), type) != kHostOnly.end();
}

// Whether the hero stands in (or at the edge of) one of the active world's boss introduction zones that
// plays the movie: a peer tells of its hero walking in, and the hero's replica here must be there too.
bool GHCoopHeroAtBossIntro(const std::string& name, uint16_t heroNetworkId)
{
    // The replica trails its hero by a few updates.
    constexpr float kGHCoopZoneMargin = 300.0f;
    // No world, no hero with that id or the "no hero" marker all answer false: a peer whose hero
    // cannot be found here has not been seen at any zone.
    MXWorld* world = GHGetActiveWorld();
    const MXActorEntry* hero =
        world && heroNetworkId != kGHCoopNoNetworkId ? world->GetActorByNetworkId(heroNetworkId) : nullptr;
    if (!hero)
        return false;
    for (MXActorEntry* actor : world->GetAllActors())
    {
        const auto* zone = actor ? actor->GetActorCode<GHActorCode_BossIntroTrigger>() : nullptr;
        // Zones are matched by the name of their movie. Two zones may play the same one, so a zone
        // that is too far away does not end the search.
        if (!zone || !zone->m_pInterfaceTemplate || zone->m_pInterfaceTemplate->m_strName != name)
            continue;
        // The reach is a sphere around the zone: the larger of the trigger radius and half the
        // box's diagonal. A box of 600 by 200 by 600 has a diagonal of about 872, so a reach of
        // 436, and with the margin a hero up to 736 away passes. Without a trigger shape the reach
        // stays 0 and the margin alone decides.
        float reach = 0.0f;
        if (const auto* shape = actor->GetComponent<MXActorComponent_TriggerShape>())
        {
            const MXAABB& box = shape->m_vTriggerBox;
            reach = std::max({shape->m_fTriggerRadius, (box.m_vMax - box.m_vMin).Length() * 0.5f});
        }
        if ((hero->m_vPosition - actor->m_vPosition).Length() <= reach + kGHCoopZoneMargin)
            return true;
    }
    return false;
}

// The movie of one of the active world's boss introduction zones.
bool GHCoopIsBossIntroMovie(const std::string& name)
{
    // The empty name is refused before the search, so a datagram that names nothing cannot match a
    // template whose own name is empty.
    MXWorld* world = GHGetActiveWorld();
    if (!world || name.empty())
        return false;
    for (MXActorEntry* actor : world->GetAllActors())
        if (const auto* zone = actor ? actor->GetActorCode<GHActorCode_BossIntroTrigger>() : nullptr)
            if (zone->m_pInterfaceTemplate && zone->m_pInterfaceTemplate->m_strName == name)
                return true;
    return false;
}

// A client slot's block of network actor ids: the slot in the top two bits.
uint16_t GHCoopSlotIdPrefix(uint32_t slot)
{
    // Slot 1 gives 0x4000, slot 2 gives 0x8000 and slot 3 gives 0xC000; slot 0 gives 0, the host's
    // own range. The scheme ends at four slots: 4 << 14 is 0x10000, which the cast to 16 bits
    // would turn into 0.
    return static_cast<uint16_t>(slot << 14);
}

// Run on an index read from a datagram before it indexes a per-slot array. It logs the refusal
// itself, with the name given in what, so callers only have to return.
bool GHCoopValidSlot(uint32_t slot, const char* what)
{
    if (slot < GHCoopSession::kPlayerSlots)
        return true;
    MXWarning("A peer's %s names player index %u (max %u): ignored", what, slot, GHCoopSession::kPlayerSlots);
    return false;
}

// Takes 64 bits so that the signed and unsigned fields of the different messages arrive unchanged:
// a kind of -1 is still -1 here and refused, where a cast to uint32_t at the caller would have
// made a huge index of it.
bool GHCoopValidKeyKind(int64_t kind)
{
    if (kind >= 0 && kind < static_cast<int64_t>(GHCoopSession::kKeyKinds))
        return true;
    MXWarning("A peer named the key kind %lld (max %u): ignored", static_cast<long long>(kind),
              GHCoopSession::kKeyKinds - 1);
    return false;
}
} // namespace

// The owner is kept by reference and must outlive this object. Each record gets its own slot
// number written in, because records are sent as they stand and the receiver files them by that
// number.
GHCoopSession::GHCoopSession(GHGameSession& owner) : m_Owner(owner)
{
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        m_avStartPositions[slot] = GHCoopNoPosition();
        ResetSlotRecords(slot);
    }
}

// The session holds this object as a datagram handler and as a destroy callback. Both are
// withdrawn here, or the session would later call into freed memory.
GHCoopSession::~GHCoopSession()
{
    if (m_pNetworkSession)
    {
        UnregisterAll();
        m_pNetworkSession->RemoveDestroyCallback(this);
    }
}

// No session counts as host. An offline game then takes the same paths as a hosted one for keys,
// leader and slots, and Send turns into nothing.
bool GHCoopSession::IsHost() const
{
    return !m_pNetworkSession || m_pNetworkSession->IsHost();
}

// A null sender is never the host, even when the session has no host player to compare with. On
// the host's own machine its own handle passes.
bool GHCoopSession::IsFromHost(MXPlatformNetworkPlayerHandle* sender) const
{
    return m_pNetworkSession && sender && sender == m_pNetworkSession->GetHostPlayer();
}

// Lets a client's news of its own purchase past the host-only filter, once per sale. NoteOfferSold
// adds one to the slot's counter and each news takes one off: after one upgrade sold to slot 2,
// m_auiUnheardOfferSales[2][1] is 1, the first news is taken and leaves 0, and a second one is
// refused. The second index is 1 for upgrades and 0 for the other kind.
bool GHCoopSession::TakePurchaseNews(MXPlatformNetworkPlayerHandle* sender, MXReflectedDataType* type)
{
    const bool upgrade = type == GHCoopType<GHGameSession_Datagram_S2P_SendUpgradePickedUp>();
    if ((!upgrade && type != GHCoopType<GHGameSession_Datagram_S2P_SendJackpodBought>()) || !IsHost())
        return false;
    // GetSlotOfPeer answers kPlayerSlots for an unknown peer, one past the end of the array, so
    // the range has to be tested before the counter is read.
    const uint32_t slot = GetSlotOfPeer(sender);
    if (slot >= kPlayerSlots || m_auiUnheardOfferSales[slot][upgrade] == 0)
        return false;
    --m_auiUnheardOfferSales[slot][upgrade];
    return true;
}

// The host tells every peer itself. A client tells the host alone, which checks the news against
// its sales and passes it on; told directly, the other clients would drop it, as these types count
// only from the host.
void GHCoopSession::SendPurchaseNews(const void* object, MXReflectedDataType* type)
{
    if (!m_pNetworkSession)
        return;
    if (!IsOnlineClient())
        Send(nullptr, object, type);
    else if (MXPlatformNetworkPlayerHandle* host = m_pNetworkSession->GetHostPlayer())
        Send(host, object, type);
}

// A null peer means everyone. Without a session nothing happens, so callers need not ask first
// whether the game is online.
void GHCoopSession::Send(MXPlatformNetworkPlayerHandle* peer, const void* object, MXReflectedDataType* type,
                         int32_t kind)
{
    if (m_pNetworkSession)
        m_pNetworkSession->SendDatagram(peer, object, type, kind);
}

// m_pNetworkSession must be set before this runs, as the loop uses it untested. Earlier
// registrations go first, so a change of role leaves no handler of the former role behind, and the
// list is remembered because UnregisterAll has to undo exactly these.
void GHCoopSession::RegisterTypes(const std::vector<MXReflectedDataType*>& types)
{
    UnregisterAll();
    for (MXReflectedDataType* type : types)
        m_pNetworkSession->RegisterForNetworkDatagram(type, this);
    m_apRegistered = types;
}

// The list is cleared even without a session. Otherwise its entries would be taken off the next
// session, where they were never registered by this list.
void GHCoopSession::UnregisterAll()
{
    if (m_pNetworkSession)
        for (MXReflectedDataType* type : m_apRegistered)
            m_pNetworkSession->UnregisterForNetworkDatagram(type, this);
    m_apRegistered.clear();
}

// Files a record under the slot it names and sends the same record to everyone, so this machine's
// copy and what the peers hear cannot drift apart. A bad index stops both steps: nothing is stored
// and nothing sent. The array is taken by reference with its size, so one of another length does
// not compile.
template <typename T>
void GHCoopSession::StoreAndSend(T (&records)[kPlayerSlots], const T& record, int32_t kind, const char* what)
{
    if (record.m_ulPlayerIndex >= kPlayerSlots)
    {
        MXWarning("A hero's %s names player %u: not stored", what, record.m_ulPlayerIndex);
        return;
    }
    records[record.m_ulPlayerIndex] = record;
    Send(nullptr, &record, GHCoopType<T>(), kind);
}

// The record is stored before it is sent, so code here that reads the status, such as
// GetSlotOfHero or the choice of a leader, works with the new values at once.
void GHCoopSession::StorePlayerStatus(const GHGameSession_Datagram_P2S_PlayerHealthChanged& status,
                                      int32_t kind)
{
    StoreAndSend(m_aPlayerStatus, status, kind, "status");
}

void GHCoopSession::StoreWeaponRecord(const GHGameSession_Datagram_P2S_PlayerWeaponChanged& record,
                                      int32_t kind)
{
    StoreAndSend(m_aWeaponRecords, record, kind, "weapon record");
}

// The hero id and the slot number are written after the defaults because others read them:
// GetSlotOfHero and the leader choice need the "no hero" marker, and receivers file the record by
// its index. The slot is not tested here; both callers have done so.
void GHCoopSession::ResetStatusRecord(uint32_t slot)
{
    m_aPlayerStatus[slot] = GHGameSession_Datagram_P2S_PlayerHealthChanged{};
    m_aPlayerStatus[slot].m_usNetworkId = kGHCoopNoNetworkId;
    m_aPlayerStatus[slot].m_ulPlayerIndex = slot;
}

// Wipes what was known of a slot's player, so that whoever takes the slot next inherits no class,
// weapon, gold count or unheard sale from the one before.
void GHCoopSession::ResetSlotRecords(uint32_t slot)
{
    if (slot >= kPlayerSlots)
        return;
    ResetStatusRecord(slot);
    m_aHeroClassRecords[slot] = GHGameSession_Datagram_P2S_HeroClassInfo{};
    m_aHeroClassRecords[slot].m_ulPlayerIndex = slot;
    m_aWeaponRecords[slot] = GHGameSession_Datagram_P2S_PlayerWeaponChanged{};
    m_aWeaponRecords[slot].m_ulPlayerIndex = slot;
    m_aGoldCounts[slot] = tGoldCount{};
    m_auiUnheardOfferSales[slot][0] = m_auiUnheardOfferSales[slot][1] = 0;
}

// Forgets the hero only. Class, weapon, gold count and unheard sales stay, as the same player may
// get another hero in this slot.
void GHCoopSession::DropSlotHeroAndStatus(uint32_t slot)
{
    if (slot >= kPlayerSlots)
        return;
    m_Owner.m_apHeroes[slot] = nullptr;
    ResetStatusRecord(slot);
}

// Takes the host role for a session that was just made. The heroes and the free slots are left as
// they are, because an offline game already counts as the host's. The return value is the marker
// in every case.
uint16_t GHCoopSession::BecomeHost(MXPlatformNetworkSession* session)
{
    m_bLeavingSession = false;
    m_bLeavingByChoice = false;
    // The old session is let go of while the pointer still names it; after the assignment below,
    // UnregisterAll would address the new session and leave the old one calling this object.
    if (m_pNetworkSession && m_pNetworkSession != session)
    {
        UnregisterAll();
        m_pNetworkSession->RemoveDestroyCallback(this);
    }
    m_pNetworkSession = session;
    m_iWatchState = WATCH_CONNECTED;
    RegisterTypes(GHCoopHostTypes());
    session->AddDestroyCallback(this);
    // Only the hero id and the index of a status are rewritten, health and gold keep their values.
    // Class records start empty and are filled again through SetPlayerHeroClass.
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        m_aPlayerStatus[slot].m_usNetworkId = kGHCoopNoNetworkId;
        m_aPlayerStatus[slot].m_ulPlayerIndex = slot;
        m_aHeroClassRecords[slot] = GHGameSession_Datagram_P2S_HeroClassInfo{};
        m_aHeroClassRecords[slot].m_ulPlayerIndex = slot;
    }
    return kGHCoopNoNetworkId;
}

// Gives up the local game and prepares for the host's: own heroes go, the client's types are
// registered, every slot is emptied and the selected mission is dropped. The slot number and the
// start position arrive later, with the host's PlayerStartPosition.
void GHCoopSession::JoinAsClient(MXPlatformNetworkSession* session)
{
    m_bLeavingSession = false;
    // The local authority heroes go: the host's world brings the players from now on.
    MXWorld* world = GHGetActiveWorld();
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        MXActorEntry* hero = m_Owner.m_apHeroes[slot];
        // Replicas are skipped here because they belong to another machine, which decides when
        // they end. For an own hero the pointer is dropped at once, though the actor is only
        // queued for destruction.
        if (hero && !hero->IsReplica())
        {
            if (world)
                world->QueueActorDestruction(hero);
            m_Owner.m_apHeroes[slot] = nullptr;
            m_aPlayerStatus[slot].m_usNetworkId = kGHCoopNoNetworkId;
        }
    }
    if (m_pNetworkSession && m_pNetworkSession != session)
    {
        UnregisterAll();
        m_pNetworkSession->RemoveDestroyCallback(this);
    }
    // Stays false until the host's type tables have arrived, which Update watches for in
    // WATCH_JOINING, or until a start position comes in.
    m_bConnected = false;
    m_pNetworkSession = session;
    m_iWatchState = WATCH_JOINING;
    m_bLeavingByChoice = false;
    RegisterTypes(GHCoopClientTypes());
    session->AddDestroyCallback(this);
    // The pointers the first loop skipped, those to replicas, go here. The start positions return
    // to the marker so that one left from the local game is not taken for the host's.
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        m_Owner.m_apHeroes[slot] = nullptr;
        m_aPlayerStatus[slot].m_usNetworkId = kGHCoopNoNetworkId;
        m_aPlayerStatus[slot].m_ulPlayerIndex = slot;
        m_aHeroClassRecords[slot] = GHGameSession_Datagram_P2S_HeroClassInfo{};
        m_aHeroClassRecords[slot].m_ulPlayerIndex = slot;
        m_avStartPositions[slot] = GHCoopNoPosition();
    }
    // The host names the mission; it comes with GHGameSession_Datagram_S2P_MissionStarted.
    m_Owner.SetSelectedMission(nullptr);
}

void GHCoopSession::LeaveNetworkSession()
{
    MXPlatformServiceMatchmaking* matchmaking = GHCoopMatchmaking();
    if (!matchmaking)
        return;
    // Has to be noted before LeaveSession is called, because OnNetworkSessionDestroyed reads the
    // flag and then leaves out the return to the main menu. Without a session the flag stays off,
    // or it would be mistaken for the player's wish when a later session is lost.
    if (matchmaking->GetSession() && m_pNetworkSession)
        m_bLeavingByChoice = true;
    matchmaking->LeaveSession();
}

// Only tells the peer why. It leaves by itself when it hears this, and ReturnToMainMenu there
// picks the text for the reason. Slot and peer map are untouched here; a peer that held a slot is
// cleared by OnPlayerDropped.
void GHCoopSession::KickPlayer(MXPlatformNetworkPlayerHandle* peer, uint32_t reason)
{
    MXLogInfo("Default", "Kicking player with reason %u", reason);
    GHGameSession_Datagram_S2P_PlayerKicked kick;
    kick.m_uiReason = static_cast<uint16_t>(reason);
    Send(peer, &kick, GHCoopType<GHGameSession_Datagram_S2P_PlayerKicked>());
}

void GHCoopSession::Update(float simDelta)
{
    if (m_pNetworkSession && m_pNetworkSession->IsHost())
    {
        // The timer goes back to 0 and does not carry the excess over, so two heartbeats are
        // always more than kHostAlivePeriod apart. An offline game, which also counts as host,
        // sends none: the test asks the session itself.
        m_fHostAliveTimer += simDelta;
        if (m_fHostAliveTimer > kHostAlivePeriod)
        {
            m_fHostAliveTimer = 0.0f;
            GHGameSession_Datagram_S2P_HostAlive alive;
            Send(nullptr, &alive, GHCoopType<GHGameSession_Datagram_S2P_HostAlive>());
        }
    }
    if (m_iWatchState == WATCH_JOINING)
    {
        // The session is connected once the host's type table has arrived.
        if (m_pNetworkSession && m_pNetworkSession->HasNetworkTypeTables())
        {
            m_bConnected = true;
            m_iWatchState = WATCH_CONNECTED;
        }
    }
    else if (m_iWatchState == WATCH_CONNECTED)
    {
        // BecomeHost starts in WATCH_CONNECTED, so this runs on a host as well as on a joined
        // client. The lost session is noticed after the call, which therefore runs once more
        // before the watch ends.
        m_Owner.UpdateClientAutoSave(simDelta);
        if (!m_pNetworkSession)
            m_iWatchState = WATCH_NONE;
    }
    // The second half of OnNetworkSessionDestroyed, which only sets the flag. It is acted on here
    // because the session is gone by now and its replication no longer holds the world that the
    // change of state tears down.
    if (m_bMainMenuPending && !m_pNetworkSession)
    {
        m_bMainMenuPending = false;
        ReturnToMainMenu();
    }
    UpdateBossIntrosWaiting(simDelta);
}

// A peer without a slot gives kPlayerSlots, so the comparison must come first: it keeps the status
// array from being read past its end.
bool GHCoopSession::BossIntroHeroArrived(MXPlatformNetworkPlayerHandle* peer, const std::string& movie) const
{
    const uint32_t slot = GetSlotOfPeer(peer);
    return slot < kPlayerSlots && GHCoopHeroAtBossIntro(movie, m_aPlayerStatus[slot].m_usNetworkId);
}

// Tries each boss introduction that was held back again on every update. An entry leaves the list
// in two ways: its hero has reached the zone and the movie starts, or the waiting time is over and
// the peer is warned about.
void GHCoopSession::UpdateBossIntrosWaiting(float simDelta)
{
    // Long enough for a replica's few updates on a loaded machine, short beside a boss fight.
    constexpr float kGHCoopBossIntroWait = 3.0f;
    // The peers' handles go with the session.
    if (!m_pNetworkSession)
        m_aBossIntrosWaiting.clear();
    // The loop head has no increment: erasing an entry moves the next one to index i, so i only
    // grows when an entry stays.
    for (size_t i = 0; i < m_aBossIntrosWaiting.size();)
    {
        tBossIntroWaiting& waiting = m_aBossIntrosWaiting[i];
        waiting.m_fSeconds += simDelta;
        const bool arrived = BossIntroHeroArrived(waiting.m_pPeer, waiting.m_strMovie);
        // The time is added before the test, and arrival is looked at once more in the last round.
        // With updates of 0.5 seconds an entry is tried at 0.5, 1.0 and so on, and the sixth try,
        // at 3.0, either plays the movie or drops the entry.
        if (!arrived && waiting.m_fSeconds < kGHCoopBossIntroWait)
        {
            ++i;
            continue;
        }
        const std::string peer = waiting.m_pPeer ? waiting.m_pPeer->GetName() : std::string("?");
        // emplace reports false when this peer's telling of the movie was already heard. The movie
        // then does not start again, and as the hero has arrived there is no warning either; the
        // entry just goes.
        if (arrived && m_aBossIntrosHeard.emplace(peer, waiting.m_strMovie).second)
            m_Owner.StartBossCutscene(waiting.m_strMovie);
        else if (!arrived)
            m_pNetworkSession->WarnPeer(
                waiting.m_pPeer, "boss cutscene away",
                MXStringFormat("Peer %s told of the boss introduction '%.64s' with its hero away from the "
                               "zone: ignored",
                               peer.c_str(), waiting.m_strMovie.c_str()));
        m_aBossIntrosWaiting.erase(m_aBossIntrosWaiting.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Addresses the players one by one, since a null peer would reach the excepted one as well. Empty
// entries are passed over.
void GHCoopSession::SendToOtherPeers(MXPlatformNetworkPlayerHandle* except, const void* object,
                                     MXReflectedDataType* type)
{
    if (!m_pNetworkSession)
        return;
    std::vector<MXPlatformNetworkPlayerHandle*> players;
    m_pNetworkSession->GetPlayers(players);
    // The first entry is the local player.
    for (size_t i = 1; i < players.size(); ++i)
        if (players[i] && players[i] != except)
            Send(players[i], object, type);
}

// Asks every member for names and classes. Each one answers in OnRequestPlayers, to the asker
// alone.
void GHCoopSession::SendRequestPlayers()
{
    GHGameSession_Datagram_P2P_RequestPlayers request;
    Send(nullptr, &request, GHCoopType<GHGameSession_Datagram_P2P_RequestPlayers>());
}

// Sent with kind 0, which the constants above call unreliable: a lost message costs one reload
// buff and no lasting state. Every peer hears it and only the one playing the slot acts on it; the
// host also starts the buff on its own copy of the hero.
void GHCoopSession::OnPrimaryWeaponHit(uint32_t slot)
{
    if (slot >= kPlayerSlots)
        return;
    GHGameSession_Datagram_S2P_SendPrimaryWeaponHit hit;
    hit.m_uiPlayerIndex = static_cast<uint8_t>(slot);
    Send(nullptr, &hit, GHCoopType<GHGameSession_Datagram_S2P_SendPrimaryWeaponHit>(), 0);
    MXActorEntry* hero = m_Owner.GetPlayer(static_cast<int32_t>(slot), true);
    if (auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr)
        code->StartManualReloadBuff();
}

// The display name is set before the conversion, so this machine shows the name even when it has
// no UTF-8 form and cannot be sent.
void GHCoopSession::RegisterPlayerName(uint32_t slot)
{
    if (slot >= kPlayerSlots || !m_Owner.HasPlayerName(slot))
        return;
    m_Owner.m_astrDisplayNames[slot] = m_Owner.GetPlayerName(slot);
    GHGameSession_Datagram_S2P_RegisterPlayerName name;
    name.m_ulPlayerIndex = slot;
    if (!MXWideToUtf8(m_Owner.m_astrDisplayNames[slot].c_str(), name.m_strPlayerNameUTF8))
        return;
    Send(nullptr, &name, GHCoopType<GHGameSession_Datagram_S2P_RegisterPlayerName>());
}

// Changes the record, the owner's class pointer and the peers together. The host reads
// m_apHeroClasses for starting gold, starting keys and the health limit, while the record is what
// newcomers are sent, so the two must not differ.
void GHCoopSession::SetPlayerHeroClass(uint32_t slot, GHProjectData_HeroClass* heroClass, bool ready)
{
    if (!GHCoopValidSlot(slot, "hero class"))
        return;
    m_aHeroClassRecords[slot].m_ulPlayerIndex = slot;
    m_aHeroClassRecords[slot].m_pHeroClass = heroClass;
    m_aHeroClassRecords[slot].m_bPlayerIsReady = ready;
    m_Owner.m_apHeroClasses[slot] = heroClass;
    Send(nullptr, &m_aHeroClassRecords[slot], GHCoopType<GHGameSession_Datagram_P2S_HeroClassInfo>());
}

// A client has no list of free slots to go by, so it counts the session as full once every slot's
// record names a class. A host or offline game asks its own list.
bool GHCoopSession::IsPlayerListFull() const
{
    if (IsOnlineClient())
    {
        for (const GHGameSession_Datagram_P2S_HeroClassInfo& record : m_aHeroClassRecords)
            if (!record.m_pHeroClass)
                return false;
        return true;
    }
    return m_Owner.m_aulFreeLocalSlots.empty();
}

// Answers kPlayerSlots for a peer that plays no slot. Every use as an index needs the comparison
// with kPlayerSlots first.
uint32_t GHCoopSession::GetSlotOfPeer(MXPlatformNetworkPlayerHandle* peer) const
{
    const auto found = m_aPeerSlots.find(peer);
    return found == m_aPeerSlots.end() ? kPlayerSlots : found->second;
}

// For an event that reached this machine through a network trigger. No firing peer means it began
// here and it is accepted; otherwise the named hero has to be the one in the firing peer's own
// status record.
bool GHCoopSession::AcceptFromFiringPeer(uint16_t heroNetworkId, const char* what) const
{
    MXPlatformNetworkPlayerHandle* peer = MXWorldComponent_NetworkTriggerDispatcher::GetFiringPeer();
    if (!peer)
        return true;
    const uint32_t slot = GetSlotOfPeer(peer);
    if (slot < kPlayerSlots && GetPlayerStatus(slot).m_usNetworkId == heroNetworkId)
        return true;
    MXWarning("A peer's %s names hero %u, which it does not play: refused", what,
              static_cast<uint32_t>(heroNetworkId));
    return false;
}

// Holds a client's status against what the host knows before it is stored; a client takes statuses
// without this check. The slot must be in range already, as it indexes the records at once, so the
// caller runs AcceptPlayerRecord first.
bool GHCoopSession::AcceptStatusClaims(MXPlatformNetworkPlayerHandle* sender,
                                       const GHGameSession_Datagram_P2S_PlayerHealthChanged& status)
{
    if (!IsHost() || IsFromHost(sender))
        return true;
    const char* fault = nullptr;
    // The hero stored so far, read before the caller overwrites it. A change of hero is refused
    // only while the old one still lives in this world; once that actor is gone, as in a new
    // mission, a new id is taken.
    const uint16_t known = m_aPlayerStatus[status.m_ulPlayerIndex].m_usNetworkId;
    MXWorld* world = GHGetActiveWorld();
    // The finite tests have to be here because a comparison with NaN is false, so a NaN health
    // would pass both range tests. A health of 120 with a maximum of 100 is refused; 0 of 100
    // passes.
    if (!std::isfinite(status.m_fHealth) || !std::isfinite(status.m_fCurrentMaxHealth) ||
        status.m_fHealth < 0.0f || status.m_fHealth > status.m_fCurrentMaxHealth)
        fault = "a health that is not finite or above its maximum";
    // The host cannot see the hero's armour and upgrades: its maximum is held to the most any hero of the
    // slot's class can have by the data.
    else if (status.m_fCurrentMaxHealth >
             GHMostHeroMaxHealth(m_Owner.GetPlayerHeroClass(status.m_ulPlayerIndex)))
        fault = "a maximum health above the most its hero can have";
    // The slot's hero is the one its peer made in its own id block, and stays that hero while it lives here.
    else if (status.m_usNetworkId != kGHCoopNoNetworkId &&
             m_pNetworkSession->GetNetworkIdPrefix(sender) != 0xFFFF &&
             !PeerOwnsNetworkId(sender, status.m_usNetworkId))
        fault = "a hero the peer did not make";
    else if (known != kGHCoopNoNetworkId && known != status.m_usNetworkId && world &&
             world->GetActorByNetworkId(known))
        fault = "another hero than the one it plays";
    if (!fault)
        return true;
    m_pNetworkSession->WarnPeer(sender, std::string("status claim: ") + fault,
                                MXStringFormat("Peer %s sent a status for slot %u with %s (hero %u): ignored",
                                               sender ? sender->GetName().c_str() : "?",
                                               status.m_ulPlayerIndex, fault,
                                               static_cast<uint32_t>(status.m_usNetworkId)));
    return false;
}

// The marker is refused first, because every empty slot carries it: a search for 0xFFFF would
// otherwise name the first slot without a hero as its owner.
uint32_t GHCoopSession::GetSlotOfHero(uint16_t heroNetworkId) const
{
    if (heroNetworkId == kGHCoopNoNetworkId)
        return kPlayerSlots;
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (m_aPlayerStatus[slot].m_usNetworkId == heroNetworkId)
            return slot;
    return kPlayerSlots;
}

// Raises the host's count for gold it gave out. It also counts before the slot's first status has
// arrived, when m_bKnown is not set: CheckGoldClaim adds what has gathered here to the starting
// amount.
void GHCoopSession::NoteGoldGiven(uint16_t heroNetworkId, int64_t amount)
{
    const uint32_t slot = GetSlotOfHero(heroNetworkId);
    if (!m_pNetworkSession || !IsHost() || slot >= kPlayerSlots || amount <= 0)
        return;
    m_aGoldCounts[slot].m_lGold += amount;
}

// Counts a sale the buyer has yet to tell of. The flag picks the same column TakePurchaseNews
// uses, 1 for an upgrade.
void GHCoopSession::NoteOfferSold(uint16_t heroNetworkId, bool metaUpgrade)
{
    const uint32_t slot = GetSlotOfHero(heroNetworkId);
    if (!m_pNetworkSession || !IsHost() || slot >= kPlayerSlots)
        return;
    ++m_auiUnheardOfferSales[slot][metaUpgrade];
}

// Books a purchase so that later claims are held to what is left. With a count of 100 and a price
// of 30 the count falls to 70 and m_lUnheardSales rises to 30; a status that still says 100 is
// then 30 above the count, which CheckGoldClaim lowers without a warning. Gold paid back by perks
// comes on top.
void GHCoopSession::NoteGoldSpent(uint16_t heroNetworkId, int64_t amount)
{
    const uint32_t slot = GetSlotOfHero(heroNetworkId);
    if (!m_pNetworkSession || !IsHost() || slot >= kPlayerSlots || amount <= 0)
        return;
    tGoldCount& count = m_aGoldCounts[slot];
    if (!count.m_bKnown)
        return;
    // The hero pays what it has at most, as its own purse does.
    const int64_t paid = std::min(count.m_lGold, amount);
    count.m_lGold -= paid;
    count.m_lUnheardSales += paid;
    // The client's perks that pay gold back for money spent fire on its own machine; the host cannot see
    // which it chose, so the count takes the most they could give.
    const int64_t spent = count.m_lSpent;
    // The spent total grows by the full price even when less could be paid. The helper gets the
    // total before and after this purchase, and what it returns is added to the count.
    count.m_lSpent += amount;
    count.m_lGold += GHMostSpendingPerkGold(spent, count.m_lSpent);
}

// Caps a claim and changes nothing. While the count is unknown the claim passes as it is; with a
// count of 70 a claim of 100 becomes 70 and one of 50 stays 50.
int64_t GHCoopSession::BoundGoldClaim(uint32_t slot, int64_t claimed) const
{
    if (slot >= kPlayerSlots || !m_aGoldCounts[slot].m_bKnown)
        return claimed;
    return std::min(claimed, m_aGoldCounts[slot].m_lGold);
}

// Returns the gold to store for a client's status: the claim itself, or the host's count if the
// claim is higher. The count rises with NoteGoldGiven, falls with NoteGoldSpent and is set up anew
// for each new hero of the slot. On a client, and for the host's own status, the claim passes
// untouched.
uint32_t GHCoopSession::CheckGoldClaim(MXPlatformNetworkPlayerHandle* sender,
                                       const GHGameSession_Datagram_P2S_PlayerHealthChanged& status)
{
    const uint32_t slot = status.m_ulPlayerIndex;
    const int64_t claimed = status.m_ulGold;
    if (!IsHost() || IsFromHost(sender) || slot >= kPlayerSlots)
        return status.m_ulGold;
    tGoldCount& count = m_aGoldCounts[slot];
    // Before the slot's hero is made its purse is the lobby's, not yet the run's.
    if (status.m_usNetworkId == kGHCoopNoNetworkId)
        return static_cast<uint32_t>(BoundGoldClaim(slot, claimed));
    int64_t bound = count.m_lGold;
    // m_usHero remembers which hero the count was set up for, so a status with another id restarts
    // the count once and the statuses after it are only compared.
    if (!count.m_bKnown || count.m_usHero != status.m_usNetworkId)
    {
        // A new hero of the slot: a new mission, or the first the host hears of. In a fresh run every
        // player starts with its class's gold; a run going on carries what the host counted, or (for a
        // player the host meets now) what the player joined with. A player that chose no class here (one
        // started straight into the mission) tells its purse with its hero's first status.
        const GHProjectData_HeroClass* heroClass = m_Owner.m_apHeroClasses[slot];
        const GHPlayerData* data = m_Owner.GetPlayerData();
        const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
        const int32_t floor =
            config && config->m_pDifficulty ? config->m_pDifficulty->m_iStartingDifficultyFloor : 0;
        // A run is fresh while the saved difficulty is still at its starting floor, or when there
        // is no player data. The floor counts as at least 1: with a configured floor of 0 a
        // difficulty of 1 is fresh and 2 is a run going on.
        const bool freshRun = !data || data->m_iDifficultyMin <= std::max(floor, 1);
        const int64_t start = heroClass        ? std::max<int64_t>(heroClass->m_iStartingGold, 0)
                              : count.m_bKnown ? count.m_lGold
                                               : claimed;
        // A hero's first status may come before its run is set up: the count is what it may hold, not
        // what it told first.
        if (count.m_bKnown)
            bound = freshRun ? std::max(count.m_lGold, start) : count.m_lGold;
        else
            bound = (freshRun ? start : std::max(claimed, start)) + count.m_lGold;
        // For example a class with 50 starting gold, 20 given before the first status and a claim
        // of 200. In a fresh run the bound is 50 + 20 = 70; in a run going on it is the larger of
        // 200 and 50, plus 20, so 220. A count already known as 300 stays 300 either way.
        count.m_bKnown = true;
        count.m_usHero = status.m_usNetworkId;
        count.m_lGold = bound;
        // Sales to the former hero do not excuse a higher claim by the new one.
        count.m_lUnheardSales = 0;
    }
    // A claim within the count is stored as told, and the count is not lowered to it, so it stays
    // an upper bound. It also shows that the client has heard of its sales, which ends the
    // allowance for them.
    if (claimed <= count.m_lGold)
    {
        count.m_lUnheardSales = 0;
        return status.m_ulGold;
    }
    // A status sent before the client heard of a sale still shows the price: held to the count quietly.
    if (claimed - count.m_lGold > count.m_lUnheardSales)
        m_pNetworkSession->WarnPeer(
            sender, "gold claim",
            MXStringFormat("Peer %s claimed %lld gold for slot %u, more than the %lld the host counts: held "
                           "to the count",
                           sender ? sender->GetName().c_str() : "?", static_cast<long long>(claimed), slot,
                           static_cast<long long>(count.m_lGold)));
    return static_cast<uint32_t>(count.m_lGold);
}

// Ties a datagram, which only gives a position, to an actual prop: the nearest unbroken replica
// within reach that the sender owns. The prop's id is remembered, so it can be told as broken only
// once. The check runs on host and clients alike, and ownership is read from the id ranges.
bool GHCoopSession::AcceptBrokenProp(MXPlatformNetworkPlayerHandle* sender,
                                     const GHGameSession_Datagram_S2P_SpawnDestructible& broken)
{
    // Replicas trail their owner's moving props (a hero's shields) by a few updates.
    constexpr float kGHCoopPropReach = 150.0f;
    MXWorld* world = GHGetActiveWorld();
    // A broken prop's id goes with its replica; a later actor may take it.
    std::erase_if(m_aBrokenProps,
                  [world](uint16_t id)
                  {
                      const MXActorEntry* actor = world ? world->GetActorByNetworkId(id) : nullptr;
                      return !actor || !actor->IsReplica();
                  });
    const MXVector3& at = broken.m_vPos;
    std::vector<MXActorEntry*> players;
    MXActorComponent_TriggerShape::GetActorsWithContactTag(GHGetContactTag(GH_TAG_PLAYER), players);
    MXActorEntry* prop = nullptr;
    // Starting at the reach lets one comparison serve as limit and as search for the nearest: each
    // hit tightens it. With props at 140 and 60 from the position, the one at 60 is taken; one at
    // exactly 150 still counts.
    float nearest = kGHCoopPropReach;
    // A position that is not finite skips the search, as no distance to it means anything, and
    // ends in the warning like a position without a prop.
    if (world && std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
        for (MXActorEntry* actor : world->GetAllActors())
        {
            // A hero is no prop, also before its first status tells the host its id: it carries the
            // players' contact tag.
            if (!actor || !actor->IsReplica() || !PeerOwnsNetworkId(sender, actor->m_usNetworkId) ||
                m_aBrokenProps.count(actor->m_usNetworkId) ||
                GetSlotOfHero(actor->m_usNetworkId) < kPlayerSlots ||
                std::find(players.begin(), players.end(), actor) != players.end())
                continue;
            const float distance = (actor->m_vPosition - at).Length();
            if (distance <= nearest)
            {
                nearest = distance;
                prop = actor;
            }
        }
    if (prop)
    {
        m_aBrokenProps.insert(prop->m_usNetworkId);
        return true;
    }
    m_pNetworkSession->WarnPeer(
        sender, "broken prop",
        MXStringFormat("Peer %s told of a broken prop where none of its props stands unbroken: ignored",
                       sender ? sender->GetName().c_str() : "?"));
    return false;
}

// A prefix of 0 is the host and covers ids below 0x4000. A client owns 0x800 ids from its prefix:
// slot 1 has 0x4000 to 0x47FF, and 0x4800 belongs to nobody. A prefix of 0xFFFF is a peer without
// a block. The test id >= prefix is needed because the difference is an int, and a negative one
// would pass the comparison with the block size.
bool GHCoopSession::PeerOwnsNetworkId(MXPlatformNetworkPlayerHandle* peer, uint16_t id) const
{
    constexpr uint16_t kHostIdLimit = 0x4000;
    constexpr uint16_t kClientIdBlock = 0x800;
    if (!m_pNetworkSession || !peer)
        return false;
    const uint16_t prefix = m_pNetworkSession->GetNetworkIdPrefix(peer);
    if (prefix == 0)
        return id < kHostIdLimit;
    return prefix != 0xFFFF && id >= prefix && id - prefix < kClientIdBlock;
}

// Reads the slot back from the id block the host published, so 0x8000 gives slot 2. The search
// starts at 1, since 0 is the host's prefix. A peer without a client block gives kPlayerSlots.
uint32_t GHCoopSession::PlacedSlotOfPeer(MXPlatformNetworkPlayerHandle* peer) const
{
    if (!m_pNetworkSession || !peer)
        return kPlayerSlots;
    const uint16_t prefix = m_pNetworkSession->GetNetworkIdPrefix(peer);
    for (uint32_t slot = 1; slot < kPlayerSlots; ++slot)
        if (prefix == GHCoopSlotIdPrefix(slot))
            return slot;
    return kPlayerSlots;
}

// Writes both directions of the peer mapping, so they agree about the new pair. It does not clear
// an earlier slot of the peer or an earlier holder of the slot; a caller that moves a peer has to
// do that first, as AcceptPlayerRecord does. The slot must be below kPlayerSlots.
void GHCoopSession::MapPeer(MXPlatformNetworkPlayerHandle* peer, uint32_t slot)
{
    m_aPeerSlots[peer] = slot;
    m_apPeerHandles[slot] = peer;
    // Every member takes the block of the slot the host gave, whatever order the lobby lists it in: a
    // player back in another slot is then not cut off by the block of the one it had.
    if (IsHost() && m_pNetworkSession && slot > 0)
        m_pNetworkSession->PublishNetworkIdPrefix(peer, GHCoopSlotIdPrefix(slot));
}

// A peer that already has a slot keeps it, so a join followed by a start request does not use up
// two. Otherwise the first free slot is taken, the lowest because the list is kept sorted: from
// {1, 2, 3} a newcomer gets 1 and the next one 2. With nothing free the answer is kPlayerSlots.
uint32_t GHCoopSession::AssignSlot(MXPlatformNetworkPlayerHandle* peer)
{
    const uint32_t known = GetSlotOfPeer(peer);
    if (known < kPlayerSlots)
        return known;
    std::vector<uint32_t>& free = m_Owner.m_aulFreeLocalSlots;
    // The peer map is the record of who plays what: a slot listed free that a member plays is not free.
    std::erase_if(free, [this](uint32_t slot) { return slot < kPlayerSlots && m_apPeerHandles[slot]; });
    if (free.empty())
        return kPlayerSlots;
    const uint32_t slot = free.front();
    free.erase(free.begin());
    MapPeer(peer, slot);
    return slot;
}

// Decides whether the sender may write the record of this slot. The host accepts a peer's own slot
// only; a client accepts every slot from the host and from another client the one it plays. On a
// client a yes can also change the peer map, so callers check the content of a name or weapon
// record before they ask.
bool GHCoopSession::AcceptPlayerRecord(MXPlatformNetworkPlayerHandle* sender, uint32_t slot)
{
    if (!GHCoopValidSlot(slot, "player record"))
        return false;
    if (IsHost())
    {
        // Each slot speaks for itself. Players pass on what they heard of the others: dropped quietly.
        const uint32_t own = GetSlotOfPeer(sender);
        if (own != slot)
        {
            if (own >= kPlayerSlots)
                MXWarning("A peer sent a player record for slot %u, which it does not play: ignored", slot);
            return false;
        }
        return true;
    }
    if (IsFromHost(sender))
        return true;
    // Slot 0 is the host's and the local slot is this player's own, so neither is for another
    // client to tell.
    if (slot == 0 || slot == m_Owner.m_ulLocalPlayerIndex)
        return false;
    // A client the host has placed plays the slot of the id block the host gave it, whatever it claimed
    // before: peers pass on the names of every slot, so a first record may be another's.
    if (const uint32_t placed = PlacedSlotOfPeer(sender); placed < kPlayerSlots)
    {
        if (slot != placed)
            return false;
        // The peer has moved or was not mapped as placed. Its old slot loses the handle, and
        // whoever held the new slot, unless it is the host, loses its map entry; without both
        // steps two peers would seem to play one slot or one peer two.
        if (GetSlotOfPeer(sender) != slot || m_apPeerHandles[slot] != sender)
        {
            if (const uint32_t before = GetSlotOfPeer(sender);
                before < kPlayerSlots && m_apPeerHandles[before] == sender)
                m_apPeerHandles[before] = nullptr;
            if (MXPlatformNetworkPlayerHandle* holder = m_apPeerHandles[slot];
                holder && holder != sender && holder != m_pNetworkSession->GetHostPlayer())
                m_aPeerSlots.erase(holder);
            MapPeer(sender, slot);
        }
        return true;
    }
    // Not placed yet: its own slot only, which it claims with its first record; the local slot and a slot
    // another peer holds are not its.
    const uint32_t known = GetSlotOfPeer(sender);
    // The host's handle in a slot does not count as a claim by another peer, so it does not keep a
    // client from taking that slot.
    const bool claimedByOther = m_apPeerHandles[slot] && m_apPeerHandles[slot] != sender &&
                                m_apPeerHandles[slot] != m_pNetworkSession->GetHostPlayer();
    if (known == slot)
        return true;
    if (known < kPlayerSlots || slot == 0 || slot == m_Owner.m_ulLocalPlayerIndex || claimedByOther)
        return false;
    MapPeer(sender, slot);
    return true;
}

// The mission status stays 0 here and the callers fill in the real one. The distance is measured
// only if the host has a start position: against the marker value it would always look far. When
// the host is far from it, the newcomer starts at the host's hero and skips the intro.
GHGameSession_Datagram_S2P_PlayerStartPosition GHCoopSession::BuildStartPosition(uint32_t slot) const
{
    GHGameSession_Datagram_S2P_PlayerStartPosition start;
    start.m_vPosition = m_avStartPositions[slot];
    start.m_ulIndex = slot;
    start.m_uiMissionStatus = 0;
    // A host that went far from its own start brings the newcomer to where it is.
    const MXActorEntry* hostHero = m_Owner.m_apHeroes[0];
    if (hostHero && HasStartingLocation(0) &&
        (hostHero->m_vPosition - m_avStartPositions[0]).Length() > kFarFromStart)
    {
        start.m_vPosition = hostHero->m_vPosition;
        start.m_bSkipIntro = true;
    }
    return start;
}

// The callback decides who receives the records: all others when a player joins, the peer alone
// when one rejoins. Status, class and weapon records go out even for an empty slot, whose status
// then carries the "no hero" marker. The name is a local variable, so the callback must not keep
// the pointers it gets.
void GHCoopSession::SendSlotRecords(uint32_t slot,
                                    const std::function<void(const void*, MXReflectedDataType*)>& send)
{
    send(&m_aPlayerStatus[slot], GHCoopType<GHGameSession_Datagram_P2S_PlayerHealthChanged>());
    if (m_Owner.HasPlayerName(slot))
    {
        GHGameSession_Datagram_S2P_RegisterPlayerName name;
        name.m_ulPlayerIndex = slot;
        if (MXWideToUtf8(m_Owner.GetPlayerName(slot).c_str(), name.m_strPlayerNameUTF8))
            send(&name, GHCoopType<GHGameSession_Datagram_S2P_RegisterPlayerName>());
    }
    send(&m_aHeroClassRecords[slot], GHCoopType<GHGameSession_Datagram_P2S_HeroClassInfo>());
    send(&m_aWeaponRecords[slot], GHCoopType<GHGameSession_Datagram_P2S_PlayerWeaponChanged>());
}

// Places a newcomer on the host. The refusals come before a slot is taken, so a kicked peer leaves
// no trace in the free list. After that the order is greeting, records to the others, loading
// flag, key counts, then the start position and, if a mission runs, the mission itself. With no
// game state on the stack it ends after the key counts.
void GHCoopSession::OnPlayerJoined(MXPlatformNetworkPlayerHandle* peer)
{
    if (!IsHost() || !peer)
        return;
    if (IsPlayerListFull())
    {
        KickPlayer(peer, kKickSessionFull);
        return;
    }
    MXPlatformServiceMatchmaking* matchmaking = GHCoopMatchmaking();
    if (matchmaking && matchmaking->GetPlayerJoinState(peer) == 1)
    {
        KickPlayer(peer, kKickJoinRestricted);
        return;
    }
    const uint32_t slot = AssignSlot(peer);
    if (slot >= kPlayerSlots)
    {
        KickPlayer(peer, kKickSessionFull);
        return;
    }
    GHGameSession_Datagram_S2P_Welcome welcome;
    Send(peer, &welcome, GHCoopType<GHGameSession_Datagram_S2P_Welcome>());
    GHGameSession_Datagram_S2P_PlayerStartPosition start = BuildStartPosition(slot);
    start.m_uiMissionStatus = m_uiMissionStatus;
    for (uint32_t other = 0; other < kPlayerSlots; ++other)
        SendSlotRecords(other, [&](const void* record, MXReflectedDataType* type)
                        { SendToOtherPeers(peer, record, type); });
    MapPeer(peer, slot);
    // From here AreAllPlayersLoaded waits for this peer, until it sends LoadingFinished.
    m_aPeerLoading[peer] = false;
    for (uint32_t kind = 0; kind < kKeyKinds; ++kind)
        SendTreasureKeyCount(kind, m_aiTreasureKeys[kind], nullptr);

    MXGameStateManager* states = GHCoopStates();
    if (!states || !states->GetTopState())
        return;
    // On a results or end screen the newcomer gets its slot number but no place to stand, and
    // SendCurrentMenuState then brings it to the same screen.
    if (GHCoopTopStateIs(states, *GHGameStateInterface_SuccessfulMissionMenu::GetStaticType()) ||
        GHCoopTopStateIs(states, *GHGameStateInterface_LostMissionMenu::GetStaticType()) ||
        GHCoopTopStateIs(states, *GHGameStateInterface_FinishGame::GetStaticType()))
    {
        start.m_bIgnorePosition = true;
        Send(peer, &start, GHCoopType<GHGameSession_Datagram_S2P_PlayerStartPosition>());
    }
    else
    {
        // A newcomer to a running mission is brought into it; the host's hub is no mission.
        if (GHGetActiveWorld() && m_Owner.GetSelectedMission() &&
            !states->FindState(*GHGameStateInterface_HQ::GetStaticType(), false))
        {
            // The position is held back because the newcomer still has to load the world. It asks
            // for its start with RequestPlayerStart, and OnStartRequest then sends a position that
            // counts.
            start.m_bIgnorePosition = true;
            GHGameSession_Datagram_S2P_MissionStarted started;
            started.m_pMission = m_Owner.GetSelectedMission();
            Send(peer, &started, GHCoopType<GHGameSession_Datagram_S2P_MissionStarted>());
            started.m_pMission = nullptr; // the session's, not the datagram's
            SendCameraAreas();
        }
        Send(peer, &start, GHCoopType<GHGameSession_Datagram_S2P_PlayerStartPosition>());
        GHGameSesssion_Datagram_S2P_UpdateBombs bombs;
        bombs.m_uiActiveBombs = m_uiActiveBombs;
        bombs.m_uiTotalBombs = m_uiTotalBombs;
        Send(peer, &bombs, GHCoopType<GHGameSesssion_Datagram_S2P_UpdateBombs>());
    }
    SendCurrentMenuState(peer);
}

// Sends a peer to the host's present screen, but only if that is the won, lost or finished screen;
// for any other state nothing is sent.
void GHCoopSession::SendCurrentMenuState(MXPlatformNetworkPlayerHandle* peer)
{
    MXGameStateManager* states = GHCoopStates();
    MXGameState* top = states ? states->GetTopState() : nullptr;
    if (!top)
        return;
    if (!GHCoopTopStateIs(states, *GHGameStateInterface_SuccessfulMissionMenu::GetStaticType()) &&
        !GHCoopTopStateIs(states, *GHGameStateInterface_LostMissionMenu::GetStaticType()) &&
        !GHCoopTopStateIs(states, *GHGameStateInterface_FinishGame::GetStaticType()))
        return;
    std::vector<void*> definitions;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        definitions, MXProjectData_Core_GameState::GetReflectedDataType(), false);
    // The message carries the name of a state definition, while the stack only knows the state's
    // class. The definitions are therefore searched for one whose data type has the class's name,
    // and the first match is sent.
    for (void* object : definitions)
    {
        const auto* definition = static_cast<const MXProjectData_Core_GameState*>(object);
        if (!definition->m_pDataType || definition->m_pDataType->GetName() != top->GetType()->m_strName)
            continue;
        GHGameSession_Datagram_S2P_AddGameState add;
        add.m_usActorId = kGHCoopNoNetworkId;
        add.m_strGameState = definition->m_strName;
        add.m_bFadeAndTeardown = true;
        add.m_bReinit = false;
        add.m_bKeepCurrent = false;
        Send(peer, &add, GHCoopType<GHGameSession_Datagram_S2P_AddGameState>());
        return;
    }
}

// The peer's world is ready and it asks where to begin. This answer carries the mission status and
// the mission's start time, and its position is meant to be used, unlike the one sent to a player
// joining a running mission.
void GHCoopSession::OnStartRequest(MXPlatformNetworkPlayerHandle* peer)
{
    if (!IsHost())
        return;
    if (!GHGetActiveWorld())
    {
        MXWarning("");
        return;
    }
    // A peer without a slot while none is free leaves the session unchanged.
    const uint32_t slot = AssignSlot(peer);
    if (slot >= kPlayerSlots)
        return;
    m_apPeerHandles[slot] = peer;
    GHGameSession_Datagram_S2P_PlayerStartPosition start = BuildStartPosition(slot);
    start.m_uiMissionStatus = m_uiMissionStatus;
    start.m_fMissionStartTime = m_fMissionStartTime;
    Send(peer, &start, GHCoopType<GHGameSession_Datagram_S2P_PlayerStartPosition>());
    // The leader may have been chosen before this peer could hear of it, and DetermineLeaderPlayer
    // only tells of changes, so the present one is told again here, to everyone.
    if (GHPlayerData* data = m_Owner.GetPlayerData())
    {
        GHGameSession_Datagram_S2P_SendLeaderPlayerIndex leader;
        leader.m_uiLeaderPlayerIndex = static_cast<uint8_t>(data->m_ulLeaderPlayerIndex);
        Send(nullptr, &leader, GHCoopType<GHGameSession_Datagram_S2P_SendLeaderPlayerIndex>());
    }
}

// Runs on the host and on clients. The handle array and the peer map are cleaned separately, as a
// peer may stand in only one of them. For a peer in both, ResetPlayerSlot runs twice on the same
// slot, so it has to bear being repeated.
void GHCoopSession::OnPlayerDropped(MXPlatformNetworkPlayerHandle* peer)
{
    m_aLastPlayersAnswer.erase(peer);
    m_aHeldPlayersRequests.erase(peer);
    std::erase_if(m_aBossIntrosWaiting, [peer](const tBossIntroWaiting& w) { return w.m_pPeer == peer; });
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        if (m_apPeerHandles[slot] == peer)
        {
            m_apPeerHandles[slot] = nullptr;
            m_Owner.ResetPlayerSlot(slot);
        }
    }
    const auto mapped = m_aPeerSlots.find(peer);
    if (mapped != m_aPeerSlots.end())
    {
        const uint32_t slot = mapped->second;
        // The slot goes back in sorted order and only if it is not listed yet: {1, 3} with slot 2
        // returned becomes {1, 2, 3}. AssignSlot takes the front and counts on this order. Slot 0
        // is never listed, as it is the host's.
        std::vector<uint32_t>& free = m_Owner.m_aulFreeLocalSlots;
        // Only the host hands slots out; a client's map only remembers who plays what.
        if (IsHost() && slot != 0 && std::find(free.begin(), free.end(), slot) == free.end())
            free.insert(std::lower_bound(free.begin(), free.end(), slot), slot);
        // Withdraws the peer's id block, so PeerOwnsNetworkId grants it nothing from here on.
        if (IsHost() && m_pNetworkSession)
            m_pNetworkSession->PublishNetworkIdPrefix(peer, 0xFFFF);
        m_aPeerSlots.erase(mapped);
        m_Owner.ResetPlayerSlot(slot);
    }
    m_aPeerLoading.erase(peer);
}

// Takes over the slot the host gave. Everything that depends on the number follows from here: the
// local player index, the run data and the block from which new network ids are taken.
void GHCoopSession::OnStartPosition(const GHGameSession_Datagram_S2P_PlayerStartPosition& datagram)
{
    if (!GHCoopValidSlot(datagram.m_ulIndex, "start position"))
        return;
    GHPlayerData* data = m_Owner.GetPlayerData();
    // A player that comes back may get another number. Its run data moves with it by a swap, so
    // the other entry is kept too: from slot 1 to slot 2, entries 1 and 2 change places. This must
    // run before m_ulSessionPlayerIndex is overwritten, as the old number is read from there.
    if (m_bRejoining && data && data->m_ulSessionPlayerIndex != datagram.m_ulIndex &&
        data->m_ulSessionPlayerIndex < kPlayerSlots)
        std::swap(data->m_ppRunData[data->m_ulSessionPlayerIndex], data->m_ppRunData[datagram.m_ulIndex]);
    m_Owner.m_ulLocalPlayerIndex = datagram.m_ulIndex;
    if (data)
        data->m_ulSessionPlayerIndex = datagram.m_ulIndex;
    // What we make from now on takes ids from the slot's block, the one the host checks them against.
    if (m_pNetworkSession && !IsHost() && datagram.m_ulIndex > 0)
    {
        m_pNetworkSession->SetNetworkIdBase(GHCoopSlotIdPrefix(datagram.m_ulIndex));
        if (MXWorld* world = GHGetActiveWorld())
            world->ResetNetworkActorIds();
    }
    // On a client SetStartingLocation only stores the position and the intro flag; it sends
    // something only on a host. A position marked as ignored leaves the earlier start as it is.
    if (!datagram.m_bIgnorePosition)
        SetStartingLocation(datagram.m_vPosition, datagram.m_ulIndex, datagram.m_bSkipIntro);
    m_bConnected = true;
    m_uiMissionStatus = datagram.m_uiMissionStatus;
    m_fMissionStartTime = datagram.m_fMissionStartTime;
}

void GHCoopSession::OnAddGameState(const GHGameSession_Datagram_S2P_AddGameState& datagram)
{
    // An actor id addresses one player: only the machine whose local hero has that id goes on. The
    // marker addresses whoever receives the message.
    if (datagram.m_usActorId != kGHCoopNoNetworkId)
    {
        const MXActorEntry* local = m_Owner.m_apHeroes[m_Owner.m_ulLocalPlayerIndex];
        if (!local || local->m_usNetworkId != datagram.m_usActorId)
            return;
    }
    const MXProjectData_Core_GameState* definition =
        MXProjectData_Core_GameState::FindByName(datagram.m_strGameState.c_str());
    if (!definition)
    {
        MXWarning("Failed to find gamestate '%s'", datagram.m_strGameState.c_str());
        return;
    }
    MXGameStateManager* states = GHCoopStates();
    if (!states)
        return;
    MXGameState* top = states->GetTopState();
    // A state of this class on top already does the job, so a repeated message does not stack a
    // second copy. With m_bReinit set a new one is made regardless.
    if (top && definition->m_pDataType && top->GetType()->m_strName == definition->m_pDataType->GetName() &&
        !datagram.m_bReinit)
        return;
    MXGameState* state = MXCloneGameState(*definition);
    if (!state)
        return;
    // The host moving on (from the results, say): everything below goes once the fade rests, so that the
    // client's finished mission and results never stay under the next state.
    if (datagram.m_bFadeAndTeardown)
    {
        SwitchStateWithFade(state, 10.0f, -2.0f, nullptr);
        return;
    }
    states->AddStateToStack(state, datagram.m_bKeepCurrent);
}

namespace
{
// Requests within one second of the last answer that make a flood rather than quick screen changes.
constexpr uint32_t kFloodOfPlayersRequests = 4;
} // namespace

// Answers a request with the names and classes known here. Requests within a second of the last
// answer are held back without a reply and counted per asker.
void GHCoopSession::OnRequestPlayers(MXPlatformNetworkPlayerHandle* asker)
{
    // A flood of requests must not become a flood of answers to everyone: the asker alone hears them, once
    // a second at most.
    const double now =
        static_cast<double>(MXQueryPerformanceCounter()) / static_cast<double>(MXQueryPerformanceFrequency());
    const auto last = m_aLastPlayersAnswer.find(asker);
    if (last != m_aLastPlayersAnswer.end() && now - last->second < 1.0)
    {
        // The count starts over with each answer. After an answer at 10.0 seconds, requests at
        // 10.1, 10.2 and 10.3 are dropped quietly and the one at 10.4 brings the warning; a
        // request at 11.0 is answered again and clears the count.
        if (++m_aHeldPlayersRequests[asker] >= kFloodOfPlayersRequests && m_pNetworkSession)
            m_pNetworkSession->WarnPeer(
                asker, "request players",
                MXStringFormat("Peer %s asks for the players more than once a second: answered once a second",
                               asker ? asker->GetName().c_str() : "?"));
        return;
    }
    m_aLastPlayersAnswer[asker] = now;
    m_aHeldPlayersRequests.erase(asker);
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
    {
        if (m_Owner.HasPlayerName(slot))
        {
            m_Owner.m_astrDisplayNames[slot] = m_Owner.GetPlayerName(slot);
            GHGameSession_Datagram_S2P_RegisterPlayerName name;
            name.m_ulPlayerIndex = slot;
            if (MXWideToUtf8(m_Owner.m_astrDisplayNames[slot].c_str(), name.m_strPlayerNameUTF8))
                Send(asker, &name, GHCoopType<GHGameSession_Datagram_S2P_RegisterPlayerName>());
        }
        if (m_Owner.GetPlatformPlayer(slot))
        {
            // The stored record is brought up to date from the owner before it goes out. This also
            // sets its ready flag to false, in the copy kept here as well as in the answer.
            m_aHeroClassRecords[slot].m_ulPlayerIndex = slot;
            m_aHeroClassRecords[slot].m_pHeroClass = m_Owner.m_apHeroClasses[slot];
            m_aHeroClassRecords[slot].m_bPlayerIsReady = false;
            Send(asker, &m_aHeroClassRecords[slot], GHCoopType<GHGameSession_Datagram_P2S_HeroClassInfo>());
        }
    }
}

// The peer must name the slot the host has it in. It then gets the records of the other slots and
// all key counts, to itself alone; its own record is left out, being its own to tell.
void GHCoopSession::OnPlayerRejoined(MXPlatformNetworkPlayerHandle* peer, uint32_t slot)
{
    if (!IsHost() || !GHCoopValidSlot(slot, "rejoin") || GetSlotOfPeer(peer) != slot)
        return;
    for (uint32_t other = 0; other < kPlayerSlots; ++other)
    {
        if (other != slot)
            SendSlotRecords(other,
                            [&](const void* record, MXReflectedDataType* type) { Send(peer, record, type); });
    }
    for (uint32_t kind = 0; kind < kKeyKinds; ++kind)
        SendTreasureKeyCount(kind, m_aiTreasureKeys[kind], peer);
}

// Category and time are checked before anything is counted or stored. Only a client counts the
// kill for its unlockables here; the death record is added on every machine.
void GHCoopSession::OnMobDied(const GHGameSession_Datagram_P2S_MobDied& datagram)
{
    if (datagram.m_uiKillCategory > kLastKillCategory)
    {
        MXWarning("A peer reported a kill of category %u (max %u): ignored", datagram.m_uiKillCategory,
                  kLastKillCategory);
        return;
    }
    if (!std::isfinite(datagram.m_fTime))
    {
        MXWarning("A peer reported a kill at a time that is not finite: ignored");
        return;
    }
    GHPlayerData* data = m_Owner.GetPlayerData();
    if (!IsHost() && data && data->m_pUnlockables)
    {
        // Counted for the class only when there is one: the count would otherwise have no record to go to.
        data->m_pUnlockables->IncKillCount(datagram.m_uiKillCategory, data->HasLocalCharacterClass());
        if (GetBaseKillCategory(datagram.m_uiKillCategory) == kGHCoopBossCategory)
            m_Owner.OnBossKilled(datagram.m_uiKillCategory);
    }
    m_Owner.AddMobDeathRecord(datagram);
}

// Rebuilds the world's areas from two flat lists: area i has its corners at 2i and 2i + 1 and its
// four flags from 4i on. Area 1, for instance, uses corners 2 and 3 and flags 4 to 7. An odd last
// corner is lost in the division. The limit is tested before ClearAreas, so a refused message
// leaves the present areas alone.
void GHCoopSession::OnUpdateCameraAreas(const GHGameSession_Datagram_S2P_UpdateCameraAreas& datagram)
{
    MXWorld* world = GHGetActiveWorld();
    if (!world)
        return;
    const size_t areas = datagram.m_pValidCameraAreas.size() / 2;
    if (areas > kGHCoopMaxCameraAreas)
    {
        MXWarning("The host sent %zu camera areas (at most %zu): ignored", areas, kGHCoopMaxCameraAreas);
        return;
    }
    world->ClearAreas();
    for (size_t i = 0; i < areas; ++i)
    {
        // Too few flags end the rebuild at this point: the areas before it stay, the rest are not
        // added.
        if (datagram.m_pbCameraAreaInfo.size() < (i + 1) * 4)
            return;
        const MXVector2& low = datagram.m_pValidCameraAreas[i * 2];
        const MXVector2& high = datagram.m_pValidCameraAreas[i * 2 + 1];
        const uint8_t flags[4] = {datagram.m_pbCameraAreaInfo[i * 4], datagram.m_pbCameraAreaInfo[i * 4 + 1],
                                  datagram.m_pbCameraAreaInfo[i * 4 + 2],
                                  datagram.m_pbCameraAreaInfo[i * 4 + 3]};
        world->AddArea(MXVector4(low.x, low.y, high.x, high.y), flags);
    }
}

// Packs the areas in the layout OnUpdateCameraAreas reads: two corners and four flags each, pushed
// in step so that the indices match. A box is reduced to its ground plane, with z stored as the y
// of the two-part vector. Every peer receives the update, not just a newcomer.
void GHCoopSession::SendCameraAreas()
{
    MXWorld* world = GHGetActiveWorld();
    if (!world || !IsHost())
        return;
    GHGameSession_Datagram_S2P_UpdateCameraAreas update;
    std::vector<MXAABB> boxes;
    world->GetAreaBoxes(boxes);
    for (uint32_t i = 0; i < boxes.size(); ++i)
    {
        update.m_pValidCameraAreas.push_back(MXVector2(boxes[i].m_vMin.x, boxes[i].m_vMin.z));
        update.m_pValidCameraAreas.push_back(MXVector2(boxes[i].m_vMax.x, boxes[i].m_vMax.z));
        uint8_t flags[4] = {};
        world->GetAreaFlags(i, flags);
        for (uint8_t flag : flags)
            update.m_pbCameraAreaInfo.push_back(flag);
    }
    Send(nullptr, &update, GHCoopType<GHGameSession_Datagram_S2P_UpdateCameraAreas>());
}

// Receives every registered datagram. The object is destroyed after dispatch, so a branch copies
// what it keeps or, as for a started mission, takes the pointer out. Only the joined message may
// come without an object, because its whole news is the sender.
void GHCoopSession::OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                                      MXReflectedDataType* type)
{
    if (!m_pNetworkSession || (!object && type != GHCoopType<MXNetworkMessage_S2P_Player_Joined>()))
        return;
    const bool host = IsHost();
    // A client on its way out takes in nothing more. A host does, since the other players still
    // depend on its records.
    if (m_bLeavingSession && !host)
        return;
    // TakePurchaseNews uses up a counted sale, so it stands last: it is reached only for a
    // host-only type that did not come from the host.
    if (GHCoopIsHostOnly(type) && !IsFromHost(sender) && !TakePurchaseNews(sender, type))
    {
        m_pNetworkSession->WarnPeer(
            sender, std::string("host only ") + type->GetName(),
            MXStringFormat("A '%s' datagram that only the host may send came from another peer (%s): ignored",
                           type->GetName(), sender ? sender->GetName().c_str() : "?"));
        return;
    }
    // A client's purchase news the host took: the other members hear it from the host.
    if (host && !IsFromHost(sender) && GHCoopIsHostOnly(type))
        SendToOtherPeers(sender, object, type);

    if (type == GHCoopType<MXNetworkMessage_S2P_Player_Joined>())
        OnPlayerJoined(sender);
    else if (type == GHCoopType<MXNetworkMessage_S2P_Player_Dropped>())
        OnPlayerDropped(sender);
    else if (type == GHCoopType<GHGameSession_Datagram_P2S_RequestPlayerStart>())
        OnStartRequest(sender);
    else if (type == GHCoopType<GHGameSesssion_Datagram_S2P_UpdateBombs>())
    {
        const auto* bombs = static_cast<const GHGameSesssion_Datagram_S2P_UpdateBombs*>(object);
        m_uiActiveBombs = bombs->m_uiActiveBombs;
        m_uiTotalBombs = bombs->m_uiTotalBombs;
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_SpawnDestructible>())
    {
        const auto& broken = *static_cast<const GHGameSession_Datagram_S2P_SpawnDestructible*>(object);
        if (AcceptBrokenProp(sender, broken))
            GHSpawnDebrisFromDatagram(broken);
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_UpdateCameraAreas>())
        OnUpdateCameraAreas(*static_cast<const GHGameSession_Datagram_S2P_UpdateCameraAreas*>(object));
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_SendAmountOfKeys>())
    {
        const auto* keys = static_cast<const GHGameSession_Datagram_S2P_SendAmountOfKeys*>(object);
        // A count from the host replaces the client's own; a negative one is read as 0.
        if (!host && GHCoopValidKeyKind(keys->m_iType))
            SetTreasureKeys(static_cast<uint32_t>(keys->m_iType), std::max(keys->m_iAmount, 0));
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_SendClientConsumedKeys>())
    {
        const auto* keys = static_cast<const GHGameSession_Datagram_S2P_SendClientConsumedKeys*>(object);
        // The amount travels unsigned and is turned back here: -1 for one key used is sent as
        // 0xFFFFFFFF and becomes -1 again. AddTreasureKeys then lowers the count and tells
        // everyone the new total.
        const auto amount = static_cast<int32_t>(keys->m_iAmount);
        if (!host || !GHCoopValidKeyKind(keys->m_iType))
            return;
        // A client pays with keys; it never adds any, and only a peer that plays a slot pays.
        if (GetSlotOfPeer(sender) >= kPlayerSlots || amount >= 0)
        {
            MXWarning("A peer sent consumed keys of %d without a slot or above 0: ignored", amount);
            return;
        }
        AddTreasureKeys(static_cast<uint32_t>(keys->m_iType), amount);
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_MissionStarted>())
    {
        auto* started = static_cast<GHGameSession_Datagram_S2P_MissionStarted*>(object);
        if (host)
            return;
        // The record is the session's from now on; the datagram is destroyed after dispatch.
        std::unique_ptr<tMissionInstance> mission(std::exchange(started->m_pMission, nullptr));
        // The pointer was already taken out of the datagram, so on this return the unique_ptr
        // frees the record; nobody else would.
        if (!mission || !mission->m_pMission)
        {
            MXWarning("A mission start named no known world: ignored");
            return;
        }
        m_Owner.OnMissionStartedByHost(std::move(mission));
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_FinishedMission>())
    {
        if (host)
            return;
        const auto* finished = static_cast<const GHGameSession_Datagram_S2P_FinishedMission*>(object);
        // FinishMission runs while the mission is still selected, and only afterwards is the
        // selection cleared.
        m_Owner.FinishMission(finished->m_bSuccess, finished->m_fSecondaryA, finished->m_fSecondaryB,
                              finished->m_bAborted);
        m_Owner.m_pSelectedMission.reset();
    }
    else if (type == GHCoopType<GHGameSesssion_Datagram_S2P_UpdateMissionStatus>())
        m_Owner.SetMissionStatus(
            static_cast<const GHGameSesssion_Datagram_S2P_UpdateMissionStatus*>(object)->m_uiMissionStatus);
    else if (type == GHCoopType<GHGameSession_Datagram_P2P_CreateHealthBar>() ||
             type == GHCoopType<GHGameSession_Datagram_P2P_UpdateHealthBarAmount>() ||
             type == GHCoopType<GHGameSession_Datagram_P2P_RemoveHealthBar>())
        OnHealthBarDatagram(sender, object, type);
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus>())
    {
        const auto* status =
            static_cast<const GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus*>(object);
        if (!host)
            m_Owner.ShowLevelEndPrompt(status->m_uiPlayerIndex, status->m_bShow);
    }
    else if (type == GHCoopType<GHGameSession_Datagram_P2S_PlayerHealthChanged>())
    {
        const auto* status = static_cast<const GHGameSession_Datagram_P2S_PlayerHealthChanged*>(object);
        const uint32_t slot = status->m_ulPlayerIndex;
        // The order matters: AcceptPlayerRecord proves the slot to be in range, and
        // AcceptStatusClaims then uses it as an index without a test.
        if (!AcceptPlayerRecord(sender, slot) || !AcceptStatusClaims(sender, *status))
            return;
        // A placed client's own slot is its own to tell: the host passes every slot's record on when someone
        // joins, and taking its copy back would set this player's gold and health to what they were.
        if (!host && m_bConnected && slot == m_Owner.m_ulLocalPlayerIndex)
            return;
        m_aPlayerStatus[slot] = *status;
        // Overwrites the gold just copied from the datagram with the amount the host grants. The
        // run data below takes its gold from the record and not from the datagram, so both hold
        // the bounded figure.
        m_aPlayerStatus[slot].m_ulGold = CheckGoldClaim(sender, *status);
        if (GHPlayerData* data = m_Owner.GetPlayerData(); data && data->m_ppRunData[slot])
        {
            data->m_ppRunData[slot]->m_iGold = m_aPlayerStatus[slot].m_ulGold;
            data->m_ppRunData[slot]->m_fHealth = status->m_fHealth;
        }
    }
    else if (type == GHCoopType<GHGameSession_Datagram_P2S_HeroClassInfo>())
    {
        const auto* record = static_cast<const GHGameSession_Datagram_P2S_HeroClassInfo*>(object);
        if (AcceptPlayerRecord(sender, record->m_ulPlayerIndex))
        {
            m_aHeroClassRecords[record->m_ulPlayerIndex] = *record;
            m_Owner.m_apHeroClasses[record->m_ulPlayerIndex] = record->m_pHeroClass;
        }
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_RegisterPlayerName>())
    {
        const auto* record = static_cast<const GHGameSession_Datagram_S2P_RegisterPlayerName*>(object);
        std::u16string name;
        // The text is decoded before the slot is looked at: AcceptPlayerRecord can give an
        // unplaced peer the slot it names, and an unreadable name is not to have that effect.
        if (!SanitizePeerName(record->m_strPlayerNameUTF8, name))
        {
            MXWarning("A peer sent a player name that is not UTF-8 text: ignored");
            return;
        }
        if (AcceptPlayerRecord(sender, record->m_ulPlayerIndex))
            m_Owner.m_astrDisplayNames[record->m_ulPlayerIndex] = name;
    }
    else if (type == GHCoopType<GHGameSession_Datagram_P2S_PlayerWeaponChanged>())
    {
        const auto* record = static_cast<const GHGameSession_Datagram_P2S_PlayerWeaponChanged*>(object);
        // Tested before AcceptPlayerRecord for the same reason as a name: a refused record must
        // not claim a slot.
        if (record->m_aWeaponNamePartsNotTranslated.size() > kGHCoopMaxWeaponNameParts)
        {
            MXWarning("A peer sent a weapon name of %zu parts (at most %zu): ignored",
                      record->m_aWeaponNamePartsNotTranslated.size(), kGHCoopMaxWeaponNameParts);
            return;
        }
        if (AcceptPlayerRecord(sender, record->m_ulPlayerIndex))
            m_aWeaponRecords[record->m_ulPlayerIndex] = *record;
    }
    else if (type == GHCoopType<GHGameSession_Datagram_P2S_MobDied>())
        OnMobDied(*static_cast<const GHGameSession_Datagram_P2S_MobDied*>(object));
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_PlayerStartPosition>())
    {
        if (!host)
            OnStartPosition(*static_cast<const GHGameSession_Datagram_S2P_PlayerStartPosition*>(object));
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_ShowServerWaitScreen>())
    {
        MXGameStateManager* states = GHCoopStates();
        if (!states || !states->GetTopState() ||
            GHCoopTopStateIs(states, *GHGameStateInterface_Multiplayer::GetStaticType()))
            return;
        const auto* wait = static_cast<const GHGameSession_Datagram_S2P_ShowServerWaitScreen*>(object);
        std::u16string text;
        std::string shown;
        // The host's text goes through the cleaning used for names, so control characters are gone
        // and it is cut to kMaxPeerNameLength units. It is then converted back to UTF-8, because
        // that is what the drawing call takes here.
        if (SanitizePeerName(wait->m_strMesasge, text) && MXWideToUtf8(text.c_str(), shown))
            if (MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface())
                draw->DrawText2DAt(shown.c_str(), 300.0f, 300.0f, kGHCoopWaitTextSeconds,
                                   kGHCoopWaitTextColour);
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_AddGameState>())
    {
        if (!host)
            OnAddGameState(*static_cast<const GHGameSession_Datagram_S2P_AddGameState*>(object));
    }
    else if (type == GHCoopType<GHGameSession_Datagram_P2S_LoadingFinished>())
    {
        if (host)
            m_aPeerLoading[sender] = true;
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_AllPlayersLoaded>())
        m_bAllPlayersLoaded = true;
    else if (type == GHCoopType<GHGameSession_Datagram_P2S_ShouldWaitForLoad>())
    {
        // A peer asks whether the waiting is over. If so everyone is told; if not, nothing is
        // sent, so silence means "not yet" and the peer has to ask again or wait for the news.
        if (AreAllPlayersLoaded())
        {
            GHGameSession_Datagram_S2P_AllPlayersLoaded loaded;
            Send(nullptr, &loaded, GHCoopType<GHGameSession_Datagram_S2P_AllPlayersLoaded>());
        }
    }
    else if (type == GHCoopType<GHGameSession_Datagram_P2P_RequestPlayers>())
        OnRequestPlayers(sender);
    else if (type == GHCoopType<GHGameSession_Datagram_P2S_OnPlayerRejoigned>())
        OnPlayerRejoined(
            sender,
            static_cast<const GHGameSession_Datagram_P2S_OnPlayerRejoigned*>(object)->m_uiPlayerIndex);
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_SendLeaderPlayerIndex>())
    {
        const uint32_t leader = static_cast<const GHGameSession_Datagram_S2P_SendLeaderPlayerIndex*>(object)
                                    ->m_uiLeaderPlayerIndex;
        GHPlayerData* data = m_Owner.GetPlayerData();
        if (!host && data && GHCoopValidSlot(leader, "leader"))
            data->m_ulLeaderPlayerIndex = leader;
    }
    else if (type == GHCoopType<GHGameSession_Datagram_P2S_AddPlayerKeyFromPerk>())
    {
        const auto* perk = static_cast<const GHGameSession_Datagram_P2S_AddPlayerKeyFromPerk*>(object);
        if (!host || !GHCoopValidKeyKind(perk->m_uiType))
            return;
        // The slot in the message has to be the sender's own; for a peer without a slot
        // GetSlotOfPeer gives kPlayerSlots.
        if (GetSlotOfPeer(sender) != perk->m_uiPlayerIndex)
        {
            MXWarning("A peer sent perk keys for slot %u, which it does not play: ignored",
                      perk->m_uiPlayerIndex);
            return;
        }
        // Key perks give normal keys, at most what the richest of them gives at its most picks.
        const int32_t most = GetMostKeysFromPerk();
        if (perk->m_uiType != kGHCoopKeyNormal || perk->m_iAmount <= 0 || perk->m_iAmount > most)
        {
            MXWarning("A peer sent %d perk keys of kind %u (a perk gives 1 to %d of kind 1): ignored",
                      perk->m_iAmount, perk->m_uiType, most);
            return;
        }
        AddTreasureKeys(perk->m_uiType, perk->m_iAmount);
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_SummonToHost>())
    {
        // Without a position the heroes go to the leader, which is the hero code's own move.
        const auto* summon = static_cast<const GHGameSession_Datagram_S2P_SummonToHost*>(object);
        if (host)
            return;
        if (summon->m_bUsePosition)
            m_Owner.PlaceHeroesAt(summon->m_vPosition);
        else
            m_Owner.RequestHeroesToLeader(nullptr);
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_SendBossCutscene>())
    {
        // Any member may tell of its hero at a boss, but only with a movie one of our intro zones plays.
        const std::string& name =
            static_cast<const GHGameSession_Datagram_S2P_SendBossCutscene*>(object)->m_strBossName;
        const std::string peer = sender ? sender->GetName() : std::string("?");
        // The host plays it only for a player whose hero it sees at that zone; the hero's replica may
        // follow the telling by a few updates, so the telling waits for it a little (Update).
        if (host && GHCoopIsBossIntroMovie(name) && !m_aBossIntrosHeard.count({peer, name}) &&
            !BossIntroHeroArrived(sender, name))
        {
            // A telling that is already waiting is not queued a second time, so repeating it
            // neither extends the wait nor adds a second entry for the same movie.
            const bool waiting = std::any_of(m_aBossIntrosWaiting.begin(), m_aBossIntrosWaiting.end(),
                                             [&](const tBossIntroWaiting& w)
                                             { return w.m_pPeer == sender && w.m_strMovie == name; });
            if (!waiting)
                m_aBossIntrosWaiting.push_back({sender, name, 0.0f});
        }
        // Each player walks into a zone once: its peer tells of it once a mission.
        else if (GHCoopIsBossIntroMovie(name) && !m_aBossIntrosHeard.emplace(peer, name).second)
            m_pNetworkSession->WarnPeer(
                sender, "boss cutscene again",
                MXStringFormat("Peer %s told of the boss introduction '%.64s' again in "
                               "this mission: ignored",
                               peer.c_str(), name.c_str()));
        else if (GHCoopIsBossIntroMovie(name))
            m_Owner.StartBossCutscene(name);
        else
            m_pNetworkSession->WarnPeer(
                sender, "boss cutscene",
                MXStringFormat("A peer's boss introduction names a movie that no boss introduction zone here "
                               "plays (%s): ignored",
                               sender ? sender->GetName().c_str() : "?"));
    }
    else if (type == GHCoopType<GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill>())
    {
        if (host)
            m_Owner.SpawnCooldownSkill(
                sender,
                *static_cast<const GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill*>(object));
    }
    else if (type == GHCoopType<GHGameSession_Datagram_P2S_InitialPlayerKeys>())
    {
        if (host)
            OnInitialPlayerKeys(sender,
                                *static_cast<const GHGameSession_Datagram_P2S_InitialPlayerKeys*>(object));
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_GenericMobDieMessage>())
    {
        if (!host)
            m_Owner.OnEnemyDeadForLivingHeroes();
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_Welcome>())
    {
        if (host)
            return;
        // A host greets a peer once per session: a second greeting means the two disagree about it.
        if (m_bWelcomeReceived)
        {
            MXWarning(
                "Woah something went terribly wrong, we already got a welcome message, abort the session!");
            if (MXPlatformServiceMatchmaking* matchmaking = GHCoopMatchmaking())
                matchmaking->LeaveSession();
            return;
        }
        m_bWelcomeReceived = true;
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_PlayerKicked>())
    {
        // The reason is stored before the session is left: losing the session leads to
        // ReturnToMainMenu, which picks its text by this number. m_bLeavingByChoice is not set
        // here, so that way to the menu stays open.
        m_ulKickReason = static_cast<const GHGameSession_Datagram_S2P_PlayerKicked*>(object)->m_uiReason;
        if (MXPlatformServiceMatchmaking* matchmaking = GHCoopMatchmaking())
            matchmaking->LeaveSession();
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_SendPrimaryWeaponHit>())
    {
        // The host saw this client's primary shot land: the client's own hero gets the reload buff. The host
        // tells every peer, so a hit of another slot is not this client's to act on: that slot's own program
        // hears of it too and its hero's ammunition is its own.
        const uint32_t slot =
            static_cast<const GHGameSession_Datagram_S2P_SendPrimaryWeaponHit*>(object)->m_uiPlayerIndex;
        if (slot != m_Owner.GetLocalPlayerIndex())
            return;
        MXActorEntry* hero = m_Owner.GetPlayer(static_cast<int32_t>(slot), false);
        if (auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr)
            code->StartManualReloadBuff();
    }
    else if (type == GHCoopType<GHGameSession_Datagram_S2P_SendUpgradePickedUp>() ||
             type == GHCoopType<GHGameSession_Datagram_S2P_SendWeaponPickedUp>() ||
             type == GHCoopType<GHGameSession_Datagram_S2P_SendJackpodBought>())
    {
        // Someone took the offer: no slot's prompt for it may stay up.
        if (auto* hud = dynamic_cast<GHInterfaceCode_HUD*>(m_Owner.GetHUD()))
            for (uint32_t player = 0; player < GHInterfaceCode_HUD::kSlots; ++player)
            {
                // An upgrade has a prompt of its own; the other two types share the general one.
                if (type == GHCoopType<GHGameSession_Datagram_S2P_SendUpgradePickedUp>())
                    hud->HideNewUpgradeInfo(player);
                else
                    hud->HideInfo(player);
            }
    }
    // Every other registered type acts on parts of the game that are not there yet (the dynamic displays,
    // debris, the hero's teleport); the heartbeat has no effect.
}

// Puts everything back to the state of an offline game. The callback is withdrawn from whichever
// session reports, but only the end of the current one resets anything, so a late report of an
// older session does not disturb its successor.
void GHCoopSession::OnNetworkSessionDestroyed(MXPlatformNetworkSession* session)
{
    if (session)
        session->RemoveDestroyCallback(this);
    if (!session || session != m_pNetworkSession)
        return;
    // Only the list is cleared, with no unregistering, as the session is going away itself. Left
    // filled, its entries would be taken off the next session by RegisterTypes.
    m_apRegistered.clear();
    m_bConnected = false;
    m_bLeavingSession = false;
    m_bWelcomeReceived = false;
    m_pNetworkSession = nullptr;
    m_Owner.m_pSelectedMission.reset();
    m_Owner.m_iMissionState = GHGameSession::MISSIONSTATE_NONE;
    m_Owner.m_aulFreeLocalSlots.clear();
    m_aPeerSlots.clear();
    m_aPeerLoading.clear();
    m_bHostLoadingDone = false;
    for (MXPlatformNetworkPlayerHandle*& peer : m_apPeerHandles)
        peer = nullptr;
    // Offline the local player has slot 0 and the other three are free, in the ascending order
    // AssignSlot and OnPlayerDropped rely on.
    m_Owner.m_aulFreeLocalSlots = {1, 2, 3};
    m_Owner.m_ulLocalPlayerIndex = 0;
    // A player who chose to leave is not sent to the main menu from here. In every other case, a
    // kick included, the flag below makes Update do so.
    if (m_bLeavingByChoice)
    {
        m_bLeavingByChoice = false;
        return;
    }
    // Not here: popping the states tears the world down, whose replication still holds this session
    // while it is being destroyed.
    m_bMainMenuPending = true;
}

// Replaces all states with the main menu, showing why the session ended. The new state is made and
// checked first, so that a missing definition leaves the present states on the stack and not an
// empty one.
void GHCoopSession::ReturnToMainMenu()
{
    MXGameStateManager* states = GHCoopStates();
    if (!states)
        return;
    const MXProjectData_Core_GameState* definition =
        MXProjectData_Core_GameState::FindByName("interface_mainmenu");
    MXGameState* state = definition ? MXCloneGameState(*definition) : nullptr;
    auto* menu = dynamic_cast<GHGameStateInterface_MainMenu*>(state);
    if (!menu)
    {
        MXWarning("Failed to find gamestate '%s'", "interface_mainmenu");
        // Unreferenced until pushed: the holder frees it.
        const MXRefPtr<MXGameState> unused(state);
        return;
    }
    // The number is the one the host sent with its kick. A value that is none of the three known
    // reasons means the connection was simply lost.
    switch (m_ulKickReason)
    {
    case kKickSessionFull:
        menu->m_strPendingErrorText = "str_error_multiplayer_session_full";
        break;
    case kKickJoinRestricted:
        menu->m_strPendingErrorText = "str_error_multiplayer_joinable_restricted";
        break;
    case kKickWorldNotBuilt:
        menu->m_strPendingErrorText = "str_error_host_world_not_built";
        break;
    default:
        menu->m_strPendingErrorText = "str_lost_host_connection";
        break;
    }
    states->PopAllStates();
    states->AddStateToStack(menu, true);
}

// Host only: picks the player the others follow. The host's own hero leads whenever it is alive;
// if not, the search begins at the previous leader, so that a living one keeps the role. If nobody
// is alive the answer is 0.
void GHCoopSession::DetermineLeaderPlayer()
{
    GHPlayerData* data = m_Owner.GetPlayerData();
    if (!data || !IsHost())
        return;
    const uint32_t previous = data->m_ulLeaderPlayerIndex;
    const auto alive = [this](uint32_t slot)
    { return m_aPlayerStatus[slot].m_usNetworkId != kGHCoopNoNetworkId && !m_aPlayerStatus[slot].m_bIsDead; };
    uint32_t leader = 0;
    if (!alive(0))
    {
        uint32_t slot = previous < kPlayerSlots ? previous : 1;
        // Looks at each slot once, going round with & 3, which fits four slots. With a previous
        // leader of 2 and slots 0, 2 and 3 dead, it looks at 2, 3, 0 and finds 1.
        for (uint32_t step = 0; step < kPlayerSlots; ++step, slot = (slot + 1) & 3)
        {
            if (alive(slot))
            {
                leader = slot;
                break;
            }
        }
    }
    data->m_ulLeaderPlayerIndex = leader;
    // The peers hear of changes only; OnStartRequest tells the present leader to a player who
    // comes later.
    if (leader == previous)
        return;
    GHGameSession_Datagram_S2P_SendLeaderPlayerIndex message;
    message.m_uiLeaderPlayerIndex = static_cast<uint8_t>(leader);
    Send(nullptr, &message, GHCoopType<GHGameSession_Datagram_S2P_SendLeaderPlayerIndex>());
}

// An index out of range is decided anew on the host. On a client DetermineLeaderPlayer does
// nothing, so the result falls back to 0 until the host names one; the caller can always use the
// result as an index.
uint32_t GHCoopSession::GetLeaderPlayerIndex()
{
    GHPlayerData* data = m_Owner.GetPlayerData();
    if (!data)
        return 0;
    if (data->m_ulLeaderPlayerIndex >= kPlayerSlots)
        DetermineLeaderPlayer();
    return data->m_ulLeaderPlayerIndex < kPlayerSlots ? data->m_ulLeaderPlayerIndex : 0;
}

// Offline the answer is yes. A client repeats what the host last announced. The host asks its list
// of peers, and an empty list is no: a session nobody has joined yet does not count as loaded. A
// yes is also remembered in m_bAllPlayersLoaded.
bool GHCoopSession::AreAllPlayersLoaded()
{
    if (!m_pNetworkSession)
        return true;
    if (!IsHost())
        return m_bAllPlayersLoaded;
    if (m_aPeerLoading.empty())
        return false;
    for (const auto& [peer, loaded] : m_aPeerLoading)
        if (!loaded)
            return false;
    m_bAllPlayersLoaded = true;
    return true;
}

// A client reports to the host that its world is loaded. A host or offline game arms the progress
// tracker in place of that. A world without one is tolerated unless the mission has a time
// objective, which is then fatal.
void GHCoopSession::SendServerLoadingFinished()
{
    if (IsOnlineClient())
    {
        GHGameSession_Datagram_P2S_LoadingFinished finished;
        Send(nullptr, &finished, GHCoopType<GHGameSession_Datagram_P2S_LoadingFinished>());
    }
    else if (auto* tracker = GHWorldCode_MissionProgressTracker::Find(GHGetActiveWorld()))
        tracker->ArmForMission();
    else if (const tMissionInstance* mission = m_Owner.GetSelectedMission();
             mission && (mission->m_ePrimaryMissionType == QUESTOBJECTIVE_SURVIVE_TIME ||
                         mission->m_eSecondaryMissionType_1 == QUESTOBJECTIVE_TIMELIMIT ||
                         mission->m_eSecondaryMissionType_2 == QUESTOBJECTIVE_TIMELIMIT))
        MXFatal("Unable to load Progress Tracker for Defend Mission.");
}

// Clears the flags but keeps the peers in the map, so the next load waits for every one of them
// again.
void GHCoopSession::ResetLoadingFinishedFlags()
{
    m_bAllPlayersLoaded = false;
    m_bHostLoadingDone = false;
    for (auto& [peer, loaded] : m_aPeerLoading)
        loaded = false;
}

// Stores a slot's start and, on a host with no mission selected, sends it to the peer playing the
// slot. The intro flag is a single one for all slots, so the last call decides it.
void GHCoopSession::SetStartingLocation(const MXVector3& position, uint32_t slot, bool skipIntro)
{
    if (slot >= kPlayerSlots)
    {
        MXWarning("Invalid player index %i (max %i)", static_cast<int32_t>(slot),
                  static_cast<int32_t>(kPlayerSlots));
        return;
    }
    m_avStartPositions[slot] = position;
    m_bSkipIntro = skipIntro;
    // Only the host places players; during a mission each peer asks for its start instead.
    if (!m_pNetworkSession || !IsHost() || m_Owner.GetSelectedMission())
        return;
    GHGameSession_Datagram_S2P_PlayerStartPosition start;
    start.m_vPosition = position;
    start.m_ulIndex = slot;
    start.m_bSkipIntro = skipIntro;
    start.m_fMissionStartTime = m_fMissionStartTime;
    // The map is keyed by peer, so the slot is searched for among its values. A slot nobody plays
    // sends nothing.
    for (const auto& [peer, mapped] : m_aPeerSlots)
        if (mapped == slot)
            Send(peer, &start, GHCoopType<GHGameSession_Datagram_S2P_PlayerStartPosition>());
}

void GHCoopSession::RemoveStartingLocation(uint32_t slot)
{
    if (slot >= kPlayerSlots)
    {
        MXWarning("Invalid player index %i (max %i)", static_cast<int32_t>(slot),
                  static_cast<int32_t>(kPlayerSlots));
        return;
    }
    m_avStartPositions[slot] = GHCoopNoPosition();
}

// All three coordinates have to carry the marker, so a real position that matches it in one axis
// still counts as set. The index is wrapped and not refused: slot 5 would read slot 1.
bool GHCoopSession::HasStartingLocation(uint32_t slot) const
{
    const MXVector3& at = m_avStartPositions[slot % kPlayerSlots];
    return !(at.x == kNoPosition && at.y == kNoPosition && at.z == kNoPosition);
}

// Changes a key count by an amount that may be negative. A client may only take keys away here;
// additions reach it as totals from the host.
void GHCoopSession::AddTreasureKeys(uint32_t kind, int32_t amount)
{
    if (kind >= kKeyKinds)
        return;
    if (IsOnlineClient() && amount > 0)
        return;
    int32_t& count = m_aiTreasureKeys[kind];
    // The negation is done in 64 bits, because the lowest int32_t has no positive counterpart in
    // 32. Using 3 keys with 2 left logs a line and leaves 0. In the other direction the sum is
    // held to the largest int32_t.
    if (amount < 0 && static_cast<int64_t>(count) < -static_cast<int64_t>(amount))
    {
        MXLogInfo("Default", "Tried to set keys to an invalid state");
        count = 0;
    }
    else
        count = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(count) + amount, 0,
                                                         std::numeric_limits<int32_t>::max()));
    SendTreasureKeyCount(kind, count, nullptr);
}

// An unchanged count ends here, so repeating a total causes no further message.
void GHCoopSession::SetTreasureKeys(uint32_t kind, int32_t count)
{
    if (kind >= kKeyKinds || m_aiTreasureKeys[kind] == count)
        return;
    m_aiTreasureKeys[kind] = count;
    if (IsHost())
        SendTreasureKeyCount(kind, count, nullptr);
}

// Starts a mission's keys from the classes alone. Every slot with a class adds its starting keys
// to the normal kind, so classes with 1 and 2 keys give 3, and the other kinds stay at 0.
void GHCoopSession::ResetTreasureKeys()
{
    for (int32_t& count : m_aiTreasureKeys)
        count = 0;
    for (const GHProjectData_HeroClass* heroClass : m_Owner.m_apHeroClasses)
        if (heroClass)
            m_aiTreasureKeys[kGHCoopKeyNormal] += heroClass->m_iStartingKeys;
    // The counts are the host's to tell: a client starting the next mission of the run only resets its own.
    if (IsOnlineClient())
        return;
    for (uint32_t kind = 0; kind < kKeyKinds; ++kind)
        SendTreasureKeyCount(kind, m_aiTreasureKeys[kind], nullptr);
}

// Tells the total and not the change, so hearing it twice does no harm and each message makes up
// for a missed one. A null peer means everyone.
void GHCoopSession::SendTreasureKeyCount(uint32_t kind, int32_t count, MXPlatformNetworkPlayerHandle* peer)
{
    GHGameSession_Datagram_S2P_SendAmountOfKeys keys;
    keys.m_iAmount = count;
    keys.m_iType = static_cast<int16_t>(kind);
    Send(peer, &keys, GHCoopType<GHGameSession_Datagram_S2P_SendAmountOfKeys>());
}

// The amount is expected to be below zero, as the host refuses 0 and more. The cast to unsigned
// keeps the bits and the host casts them back. The client's own count is not changed here.
void GHCoopSession::SendClientConsumedKeys(uint32_t kind, int32_t amount)
{
    if (!IsOnlineClient())
        return;
    GHGameSession_Datagram_S2P_SendClientConsumedKeys keys;
    keys.m_iAmount = static_cast<uint32_t>(amount);
    keys.m_iType = static_cast<int16_t>(kind);
    Send(nullptr, &keys, GHCoopType<GHGameSession_Datagram_S2P_SendClientConsumedKeys>());
}

// Resets the received marks together with the amounts, so the counts of one mission do not pass
// for the answers of the next.
void GHCoopSession::ClearInitialPlayerKeys()
{
    for (tInitialKeys& keys : m_aInitialKeys)
        keys = tInitialKeys{};
    for (int32_t& total : m_aiInitialKeyTotals)
        total = 0;
}

// Prepares the starting keys of the players this machine knows of: a client for its own slot, an
// offline game for slot 0, a host for every slot with a platform player. A slot without a class
// gets an empty record.
void GHCoopSession::InitLocalInitialPlayersKeys()
{
    const auto initialise = [this](uint32_t slot)
    {
        tInitialKeys& keys = m_aInitialKeys[slot];
        keys = tInitialKeys{};
        if (const GHProjectData_HeroClass* heroClass = m_Owner.m_apHeroClasses[slot])
        {
            keys.m_aiAmount[kGHCoopKeyNormal] = heroClass->m_iStartingKeys;
            // The host needs no message to know its keys, so the entry counts as received at once.
            // On a client the mark stays off.
            keys.m_bReceived = IsHost();
        }
    };
    if (IsOnlineClient())
    {
        initialise(m_Owner.m_ulLocalPlayerIndex % kPlayerSlots);
        return;
    }
    if (m_Owner.IsOfflineSinglePlayer())
    {
        initialise(0);
        return;
    }
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (m_Owner.GetPlatformPlayer(slot))
            initialise(slot);
}

// The amounts are sent in the order of their kinds, since the receiver takes the position in the
// list for the kind.
void GHCoopSession::SendInitialPlayerKeys()
{
    if (!IsOnlineClient())
        return;
    const uint32_t slot = m_Owner.m_ulLocalPlayerIndex % kPlayerSlots;
    GHGameSession_Datagram_P2S_InitialPlayerKeys keys;
    keys.m_uiPlayerIndex = slot;
    for (const int32_t amount : m_aInitialKeys[slot].m_aiAmount)
        keys.m_auiAmount.push_back(static_cast<uint32_t>(amount));
    Send(nullptr, &keys, GHCoopType<GHGameSession_Datagram_P2S_InitialPlayerKeys>());
}

// The host gives a slot what its class gives and uses the peer's numbers only for comparison. The
// message mainly says that the peer is ready, which TryApplyInitialKeys waits for.
void GHCoopSession::OnInitialPlayerKeys(MXPlatformNetworkPlayerHandle* sender,
                                        const GHGameSession_Datagram_P2S_InitialPlayerKeys& datagram)
{
    if (!IsHost())
        return;
    const uint32_t slot = GetSlotOfPeer(sender);
    if (slot >= kPlayerSlots || datagram.m_uiPlayerIndex != slot)
    {
        MXWarning("A peer sent initial keys for slot %u, which it does not play: ignored",
                  datagram.m_uiPlayerIndex);
        return;
    }
    // A slot starts with what its class gives: the peer's own numbers only have to agree.
    tInitialKeys keys;
    if (const GHProjectData_HeroClass* heroClass = m_Owner.m_apHeroClasses[slot])
        keys.m_aiAmount[kGHCoopKeyNormal] = heroClass->m_iStartingKeys;
    for (uint32_t kind = 0; kind < kKeyKinds; ++kind)
    {
        // Kinds the peer left out count as 0, and entries beyond the known kinds are not read. The
        // cast undoes the sender's change to unsigned.
        const int64_t named =
            kind < datagram.m_auiAmount.size() ? static_cast<int32_t>(datagram.m_auiAmount[kind]) : 0;
        if (named != keys.m_aiAmount[kind])
        {
            MXWarning("A peer named %lld initial keys of kind %u for slot %u, its class gives %d: the "
                      "class's taken",
                      static_cast<long long>(named), kind, slot, keys.m_aiAmount[kind]);
        }
    }
    // Set even when the numbers differed: the class's amounts are used then, and the other players
    // do not have to wait for a corrected message.
    keys.m_bReceived = true;
    m_aInitialKeys[slot] = keys;
    TryApplyInitialKeys();
}

// Adds up the starting keys of all slots and applies them once every mapped peer has sent its own.
// With 1 key for the host and 1 and 2 for two clients the counts become 4, but while one of the
// clients is silent only the totals are worked out. The counts are replaced and not added to, so
// running it again gives the same result.
void GHCoopSession::TryApplyInitialKeys()
{
    if (!IsHost())
        return;
    for (uint32_t kind = 0; kind < kKeyKinds; ++kind)
    {
        int64_t total = 0;
        for (const tInitialKeys& keys : m_aInitialKeys)
            total += keys.m_aiAmount[kind];
        m_aiInitialKeyTotals[kind] =
            static_cast<int32_t>(std::clamp<int64_t>(total, 0, std::numeric_limits<int32_t>::max()));
    }
    for (const auto& [peer, slot] : m_aPeerSlots)
        if (!m_aInitialKeys[slot].m_bReceived)
            return;
    for (uint32_t kind = 0; kind < kKeyKinds; ++kind)
    {
        m_aiTreasureKeys[kind] = m_aiInitialKeyTotals[kind];
        SendTreasureKeyCount(kind, m_aiTreasureKeys[kind], nullptr);
    }
}

// A client asks the host, which checks slot, kind and amount before it adds anything; the client's
// own count changes when the new total comes back. A host or offline game adds directly.
void GHCoopSession::AddPlayerKeyFromPerk(uint32_t slot, int32_t amount)
{
    if (IsOnlineClient())
    {
        GHGameSession_Datagram_P2S_AddPlayerKeyFromPerk keys;
        keys.m_uiPlayerIndex = slot;
        keys.m_iAmount = amount;
        keys.m_uiType = kGHCoopKeyNormal;
        Send(nullptr, &keys, GHCoopType<GHGameSession_Datagram_P2S_AddPlayerKeyFromPerk>());
        return;
    }
    AddTreasureKeys(kGHCoopKeyNormal, amount);
}

// Finds the largest number of keys one perk can give at its highest pick count, the limit for a
// client's message of perk keys. Without such a perk the result is 0 and every such message is
// refused. A value of 2.9 counts as 2. The top of the range is tested before the cast, as
// converting a float too large for int32_t is undefined.
int32_t GHCoopSession::GetMostKeysFromPerk()
{
    std::vector<void*> perks;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        perks, GHProjectData_Perk::GetReflectedDataType(), false);
    float most = 0.0f;
    for (void* object : perks)
    {
        const auto* perk = static_cast<const GHProjectData_Perk*>(object);
        if (perk->m_ePerkAction == GHPERKACTION_GIVESILVERKEYS)
            most = std::max(most, perk->GetValue(perk->m_uiMaxPicks));
    }
    // A firing gives the value truncated.
    return most >= static_cast<float>(std::numeric_limits<int32_t>::max())
               ? std::numeric_limits<int32_t>::max()
               : static_cast<int32_t>(most);
}

// Turns text from another machine into something that can be shown. It fails, leaving out as it
// was, only when the bytes are not valid UTF-8. Control characters are dropped and the rest is cut
// to length, so "A", a tab and "B" become "AB".
bool GHCoopSession::SanitizePeerName(const std::string& utf8, std::u16string& out)
{
    std::u16string decoded;
    if (!MXUtf8StringToWide(utf8, decoded))
        return false;
    out.clear();
    for (const char16_t unit : decoded)
    {
        if (unit < 0x20 || (unit >= 0x7F && unit < 0xA0))
            continue;
        // The length is counted in UTF-16 units that were kept; dropped characters do not use up
        // any of it.
        if (out.size() >= kMaxPeerNameLength)
            break;
        out.push_back(unit);
    }
    // A cut between the halves of a pair would leave half a character.
    if (!out.empty() && out.back() >= 0xD800 && out.back() < 0xDC00)
        out.pop_back();
    return true;
}

// Handles the three messages about enemy health bars. Without an active display screen they are
// ignored before any check, so no warning is given either. Only the host's are acted on.
void GHCoopSession::OnHealthBarDatagram(MXPlatformNetworkPlayerHandle* sender, const void* object,
                                        MXReflectedDataType* type)
{
    // A peer's bar ids and names are shown text: bounded before they reach the screen.
    constexpr size_t kMaxId = 16, kMaxName = 128;
    GHInterfaceCode_DynamicDisplays* displays = GHInterfaceDynamicDisplays::GetActiveScreen();
    if (!displays)
        return;
    const std::string name = sender ? sender->GetName() : std::string("?");
    if (!IsFromHost(sender))
    {
        m_pNetworkSession->WarnPeer(
            sender, "health bar",
            MXStringFormat("Peer %s sent an enemy health bar, which only the host shows: ignored",
                           name.c_str()));
        return;
    }
    if (type == GHCoopType<GHGameSession_Datagram_P2P_CreateHealthBar>())
    {
        const auto* create = static_cast<const GHGameSession_Datagram_P2P_CreateHealthBar*>(object);
        // The id is the network id of the spawner whose bar it is: one bar each.
        char* end = nullptr;
        // The whole text has to be a number: for "12x" the parse stops at the x and the bar is
        // refused. An empty text needs its own test, because there the end is reached at once.
        // 65535 is the "no actor" marker and is refused too, as is an id that already has a bar.
        const unsigned long id = std::strtoul(create->m_strId.c_str(), &end, 10);
        const std::vector<std::string>& shown = displays->GetEnemyHealthBars();
        if (create->m_strId.empty() || *end != '\0' || id >= 0xFFFF ||
            std::find(shown.begin(), shown.end(), create->m_strId) != shown.end())
        {
            m_pNetworkSession->WarnPeer(
                sender, "health bar id",
                MXStringFormat("Peer %s sent a health bar for '%.16s', no actor id without a bar: ignored",
                               name.c_str(), create->m_strId.c_str()));
            return;
        }
        // Text over the limits creates no bar and gives no warning. The update and remove branches
        // apply the same limit to the id before they pass it on.
        if (create->m_strId.size() <= kMaxId && create->m_strName.size() <= kMaxName)
            displays->CreateEnemyHealthBar(create->m_strId, create->m_iX, create->m_iY, create->m_fScale,
                                           "boss", create->m_uiMaxHP, create->m_strName);
    }
    else if (type == GHCoopType<GHGameSession_Datagram_P2P_UpdateHealthBarAmount>())
    {
        const auto* update = static_cast<const GHGameSession_Datagram_P2P_UpdateHealthBarAmount*>(object);
        if (update->m_strId.size() <= kMaxId)
            displays->UpdateEnemyHealthBarValue(update->m_strId, update->m_uiHP);
    }
    else
    {
        const auto* remove = static_cast<const GHGameSession_Datagram_P2P_RemoveHealthBar*>(object);
        if (remove->m_strId.size() <= kMaxId)
            displays->RemoveEnemyHealthBar(remove->m_strId);
    }
}
