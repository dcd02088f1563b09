// The co-op side of the game session: becoming host or client of a network session, the game's own
// datagrams between peers (player records, start positions, loading progress, keys, kicks, the host's
// heartbeat) and what happens when the session ends. Owned by GHGameSession, whose slots it fills.
//
// Peers are other machines: a client acts on host messages (S2P) only when the host sent them; the host
// takes a slot's records only from the peer that plays that slot; slot and key-kind indices, kill
// categories and player names are checked before anything uses them. Main thread only: the network
// session calls in during its update.
#pragma once

#include "Geometry/MXVector3.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "session/GHGameSessionDatagrams.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class GHGameSession;
class MXPlatformServiceMatchmaking;

class GHCoopSession final : public MXNetworkDatagramCallback, public MXPlatformNetworkSessionDestroyCallback
{
public:
    static constexpr uint32_t kPlayerSlots = 4;
    static constexpr uint32_t kKickSessionFull = 1;
    static constexpr uint32_t kKickJoinRestricted = 2;
    // The host's mission or hub could not be built from its data.
    static constexpr uint32_t kKickWorldNotBuilt = 3;
    static constexpr uint32_t kKeyKinds = 3;
    // The last kill category a peer may name.
    static constexpr uint32_t kLastKillCategory = 46;
    // Longest player name kept from a peer, in UTF-16 units.
    static constexpr size_t kMaxPeerNameLength = 32;
    static constexpr float kHostAlivePeriod = 10.0f;
    // A start position of all largest floats is none.
    static constexpr float kNoPosition = 3.4028235e38f;
    static constexpr float kFarFromStart = 2000.0f;

    enum eWatchState : int32_t
    {
        WATCH_NONE = 0,
        WATCH_JOINING = 1,
        WATCH_CONNECTED = 2,
    };

    explicit GHCoopSession(GHGameSession& owner);
    ~GHCoopSession() override;
    GHCoopSession(const GHCoopSession&) = delete;
    GHCoopSession& operator=(const GHCoopSession&) = delete;

    // Registers for the host's datagram types and clears the slot records; returns 0xFFFF.
    uint16_t BecomeHost(MXPlatformNetworkSession* session);
    // Drops the local authority heroes, registers for the client's datagram types and clears the slots.
    void JoinAsClient(MXPlatformNetworkSession* session);
    // Leaves on purpose: no lost-connection message follows.
    void LeaveNetworkSession();
    void KickPlayer(MXPlatformNetworkPlayerHandle* peer, uint32_t reason);

    // Once per frame from the session's update: the host's heartbeat, the client's connection watch, and the
    // return to the main menu after a session ended that this player did not leave.
    void Update(float simDelta);

    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                           MXReflectedDataType* type) override;
    void OnNetworkSessionDestroyed(MXPlatformNetworkSession* session) override;

    MXPlatformNetworkSession* GetNetworkSession() const { return m_pNetworkSession; }
    // Offline, or hosting the network session.
    bool IsHost() const;
    bool IsOnlineClient() const { return m_pNetworkSession && !IsHost(); }
    bool IsConnected() const { return m_bConnected; }
    int32_t GetWatchState() const { return m_iWatchState; }
    uint32_t GetKickReason() const { return m_ulKickReason; }
    // Set by game states just before they abort a mission to leave the session: a client then ignores
    // every datagram.
    void SetLeavingSession(bool leaving) { m_bLeavingSession = leaving; }
    // Set by whoever joins a running game again: the slot the host assigns may differ from the saved one.
    void SetRejoining(bool rejoining) { m_bRejoining = rejoining; }
    bool IsRejoining() const { return m_bRejoining; }
    // Set on a client while it plays a mission of the host's run, cleared when the mission ends: the
    // client's periodic auto-save runs only then.
    void SetClientInMultiplayerRun(bool inRun) { m_bClientInMultiplayerRun = inRun; }
    bool IsClientInMultiplayerRun() const { return m_bClientInMultiplayerRun; }
    // The network id of the slot's player (0xFFFF: none).
    void SetPlayerNetworkId(uint32_t slot, uint16_t id)
    {
        m_aPlayerStatus[slot % kPlayerSlots].m_usNetworkId = id;
    }

    // Sends to every peer of the session but `except` (and the local player).
    void SendToOtherPeers(MXPlatformNetworkPlayerHandle* except, const void* object,
                          MXReflectedDataType* type);
    void SendRequestPlayers();
    // A player's primary shot hurt an enemy here: the peers hear of it and the slot's hero, when present,
    // starts its manual-reload buff. Slots above 3 are none.
    void OnPrimaryWeaponHit(uint32_t slot);
    // Offline or host: the world's camera areas to all peers.
    void SendCameraAreas();
    // The host's menu state, for a peer that joins while a mission-end menu shows.
    void SendCurrentMenuState(MXPlatformNetworkPlayerHandle* peer);
    // The slot's name to all peers, when the slot has one.
    void RegisterPlayerName(uint32_t slot);
    void SetPlayerHeroClass(uint32_t slot, GHProjectData_HeroClass* heroClass, bool ready);
    // Back to the co-op selection after a run: every slot chooses again before the next starts.
    void ClearReadyFlags()
    {
        for (GHGameSession_Datagram_P2S_HeroClassInfo& record : m_aHeroClassRecords)
            record.m_bPlayerIsReady = false;
    }
    // Client: every slot's hero-class record has a class; otherwise: no slot is free.
    bool IsPlayerListFull() const;

    // Offline or host: the leader is slot 0 while its player lives, else the first living player from the
    // current leader on, else slot 0; a change goes to all peers. Needs the player data.
    void DetermineLeaderPlayer();
    uint32_t GetLeaderPlayerIndex();

    // Loading protocol.
    bool AreAllPlayersLoaded();
    void SendServerLoadingFinished();
    void ResetLoadingFinishedFlags();
    void SetHostLoadingDone() { m_bHostLoadingDone = true; }

    // Start positions; slots above 3 are logged.
    void SetStartingLocation(const MXVector3& position, uint32_t slot, bool skipIntro);
    void RemoveStartingLocation(uint32_t slot);
    bool HasStartingLocation(uint32_t slot) const;
    // Set with the host's start position when the hero joins a mission already under way.
    bool IsSkipIntro() const { return m_bSkipIntro; }
    const MXVector3& GetStartingLocation(uint32_t slot) const
    {
        return m_avStartPositions[slot % kPlayerSlots];
    }
    float GetMissionStartTime() const { return m_fMissionStartTime; }
    void SetMissionStartTime(float seconds) { m_fMissionStartTime = seconds; }

    // The mission's progress as the session's mission operations store it.
    uint32_t GetMissionStatus() const { return m_uiMissionStatus; }
    void StoreMissionStatus(uint32_t status) { m_uiMissionStatus = status; }
    uint32_t GetActiveBombs() const { return m_uiActiveBombs; }
    uint32_t GetTotalBombs() const { return m_uiTotalBombs; }
    void StoreBombs(uint32_t active, uint32_t total)
    {
        m_uiActiveBombs = active;
        m_uiTotalBombs = total;
    }
    // To every peer of the network session (nothing offline).
    void SendToAllPeers(const void* object, MXReflectedDataType* type, int32_t kind = 2)
    {
        Send(nullptr, object, type, kind);
    }
    // The slot's hero and status record go (network id none, the slot kept).
    void DropSlotHeroAndStatus(uint32_t slot);

    // Treasure keys, shared by all players: by kind 0 none, 1 normal, 2 big.
    int32_t GetTreasureKeys(uint32_t kind) const { return kind < kKeyKinds ? m_aiTreasureKeys[kind] : 0; }
    void AddTreasureKeys(uint32_t kind, int32_t amount);
    void SetTreasureKeys(uint32_t kind, int32_t count);
    // Every count 0, then normal keys from the slots' hero classes; each count goes to all peers.
    void ResetTreasureKeys();
    void SendTreasureKeyCount(uint32_t kind, int32_t count, MXPlatformNetworkPlayerHandle* peer);
    // A client's payment of keys (a negative amount), which the host applies.
    void SendClientConsumedKeys(uint32_t kind, int32_t amount);

    // Initial keys of a run: each playing slot's starting keys. Offline and on the host they are applied
    // (TryApplyInitialKeys) once every peer's record has arrived; a client sends its own.
    struct tInitialKeys
    {
        bool m_bReceived = false;
        int32_t m_aiAmount[kKeyKinds] = {};
    };
    const tInitialKeys& GetInitialKeys(uint32_t slot) const { return m_aInitialKeys[slot % kPlayerSlots]; }
    // Every slot's record back to not received and empty, the totals 0.
    void ClearInitialPlayerKeys();
    // Offline: slot 0, or with several local players every slot with a player; host: every slot with a
    // player; client: the local slot.
    void InitLocalInitialPlayersKeys();
    void SendInitialPlayerKeys();
    // Host: the sender's own slot takes its class's starting keys, whatever amounts it named.
    void OnInitialPlayerKeys(MXPlatformNetworkPlayerHandle* sender,
                             const GHGameSession_Datagram_P2S_InitialPlayerKeys& datagram);
    void TryApplyInitialKeys();
    // Normal keys a perk granted to the slot's hero: a client asks the host, which bounds the amount.
    void AddPlayerKeyFromPerk(uint32_t slot, int32_t amount);
    // The most keys one firing of a key perk can grant: the largest value of any registered key perk at its
    // most picks; 0 without one.
    static int32_t GetMostKeysFromPerk();

    // The slot records peers exchange.
    const GHGameSession_Datagram_P2S_PlayerHealthChanged& GetPlayerStatus(uint32_t slot) const
    {
        return m_aPlayerStatus[slot % kPlayerSlots];
    }
    const GHGameSession_Datagram_P2S_PlayerWeaponChanged& GetWeaponRecord(uint32_t slot) const
    {
        return m_aWeaponRecords[slot % kPlayerSlots];
    }
    // A local hero's own records: kept in its slot (a slot above 3 is logged and dropped) and, in a network
    // session, sent to every peer with the send kind.
    void StorePlayerStatus(const GHGameSession_Datagram_P2S_PlayerHealthChanged& status, int32_t kind);
    void StoreWeaponRecord(const GHGameSession_Datagram_P2S_PlayerWeaponChanged& record, int32_t kind);
    const GHGameSession_Datagram_P2S_HeroClassInfo& GetHeroClassRecord(uint32_t slot) const
    {
        return m_aHeroClassRecords[slot % kPlayerSlots];
    }
    MXPlatformNetworkPlayerHandle* GetPeerOfSlot(uint32_t slot) const
    {
        return slot < kPlayerSlots ? m_apPeerHandles[slot] : nullptr;
    }
    // kPlayerSlots when the peer has no slot.
    uint32_t GetSlotOfPeer(MXPlatformNetworkPlayerHandle* peer) const;
    // A trigger firing now that names hero `heroNetworkId` (the sender of a `what`): taken when fired on
    // this peer; from a peer's forwarded batch only when that peer plays the hero, else logged and refused.
    bool AcceptFromFiringPeer(uint16_t heroNetworkId, const char* what) const;
    // Clears the slot's records (status, hero class, weapon).
    void ResetSlotRecords(uint32_t slot);
    // What the rules for peers' requests ask of this peer's own knowledge.
    bool IsHostPeer(MXPlatformNetworkPlayerHandle* peer) const { return IsFromHost(peer); }
    // Whether `id` lies in the block of actor ids the peer creates in (the host's below 0x4000).
    bool PeerOwnsNetworkId(MXPlatformNetworkPlayerHandle* peer, uint16_t id) const;
    // The host's own count of each client slot's gold, which bids and status records are held to: started
    // from the first status naming the slot's hero (bounded by the class's starting gold in a fresh run, by
    // the count so far in a run going on), then raised by the gold the host gives that hero and lowered by
    // what it sells it. Both take the hero's network id and do nothing but on the host.
    void NoteGoldGiven(uint16_t heroNetworkId, int64_t amount);
    void NoteGoldSpent(uint16_t heroNetworkId, int64_t amount);
    // The host served the hero goods that were no weapon (a jackpod, or a meta upgrade): its client tells the
    // host of the purchase, and the host takes that news once for each such sale and passes it on to the
    // other members (on the host only).
    void NoteOfferSold(uint16_t heroNetworkId, bool metaUpgrade);
    // News of our own purchase: offline or hosting to every peer; a client tells the host alone, whose word
    // reaches the others (a client's own would be a host message from a client).
    void SendPurchaseNews(const void* object, MXReflectedDataType* type);
    // At most `claimed`, and no more than the host counts for the slot once it counts any.
    int64_t BoundGoldClaim(uint32_t slot, int64_t claimed) const;
    // The slot whose status names the hero; kPlayerSlots when none does.
    uint32_t GetSlotOfHero(uint16_t heroNetworkId) const;
    // A new mission: every peer may tell of its hero at each boss introduction once more.
    void ForgetBossIntros()
    {
        m_aBossIntrosHeard.clear();
        m_aBossIntrosWaiting.clear();
    }

    // A peer's name as it may be shown: valid UTF-8 without control characters, cut to kMaxPeerNameLength.
    // False (the name unchanged) when the bytes are no UTF-8 text.
    static bool SanitizePeerName(const std::string& utf8, std::u16string& out);

private:
    bool IsFromHost(MXPlatformNetworkPlayerHandle* sender) const;
    // A client's news of its own jackpod or upgrade purchase, taken by the host once for each such sale it
    // served that client's hero; every other host message from a client stays refused.
    bool TakePurchaseNews(MXPlatformNetworkPlayerHandle* sender, MXReflectedDataType* type);
    // The slot a record names when `sender` may speak for it: the host takes a slot's records only from
    // the slot's own peer; a client takes any slot from the host and its own slot from any other peer.
    bool AcceptPlayerRecord(MXPlatformNetworkPlayerHandle* sender, uint32_t slot);
    void MapPeer(MXPlatformNetworkPlayerHandle* peer, uint32_t slot);
    // The slot whose id block the host published for a client; kPlayerSlots when it placed none.
    uint32_t PlacedSlotOfPeer(MXPlatformNetworkPlayerHandle* peer) const;
    // On the host: a client's status names the hero it made and keeps playing, with a finite health within
    // its maximum; otherwise the record is warned about once and ignored.
    bool AcceptStatusClaims(MXPlatformNetworkPlayerHandle* sender,
                            const GHGameSession_Datagram_P2S_PlayerHealthChanged& status);
    void ResetStatusRecord(uint32_t slot);
    // On the host: the gold a client's status may claim, by the count above; a claim beyond it by more than
    // the sales it has not heard of yet is warned about once.
    uint32_t CheckGoldClaim(MXPlatformNetworkPlayerHandle* sender,
                            const GHGameSession_Datagram_P2S_PlayerHealthChanged& status);
    // The lowest free slot mapped to the peer (or its slot already); kPlayerSlots when none is free.
    uint32_t AssignSlot(MXPlatformNetworkPlayerHandle* peer);
    void RegisterTypes(const std::vector<MXReflectedDataType*>& types);
    void UnregisterAll();
    void Send(MXPlatformNetworkPlayerHandle* peer, const void* object, MXReflectedDataType* type,
              int32_t kind = 2);
    GHGameSession_Datagram_S2P_PlayerStartPosition BuildStartPosition(uint32_t slot) const;
    // The slot's status, name (when it has one), hero-class and weapon records, each through `send`.
    void SendSlotRecords(uint32_t slot, const std::function<void(const void*, MXReflectedDataType*)>& send);

    void OnPlayerJoined(MXPlatformNetworkPlayerHandle* peer);
    void OnPlayerDropped(MXPlatformNetworkPlayerHandle* peer);
    void OnStartRequest(MXPlatformNetworkPlayerHandle* peer);
    void OnStartPosition(const GHGameSession_Datagram_S2P_PlayerStartPosition& datagram);
    void OnAddGameState(const GHGameSession_Datagram_S2P_AddGameState& datagram);
    // Each slot's name and hero class, to the asker alone.
    void OnRequestPlayers(MXPlatformNetworkPlayerHandle* asker);
    void OnPlayerRejoined(MXPlatformNetworkPlayerHandle* peer, uint32_t slot);
    void OnMobDied(const GHGameSession_Datagram_P2S_MobDied& datagram);
    void OnUpdateCameraAreas(const GHGameSession_Datagram_S2P_UpdateCameraAreas& datagram);
    // A spawner's bar shown on another peer: created, counted down and removed.
    // Only the host's spawners show bars on the others: one per actor of ours it names, at most.
    void OnHealthBarDatagram(MXPlatformNetworkPlayerHandle* sender, const void* object,
                             MXReflectedDataType* type);
    // Pops every state and starts the main menu with the kick reason's message.
    void ReturnToMainMenu();

    GHGameSession& m_Owner;
    MXPlatformNetworkSession* m_pNetworkSession = nullptr;
    std::vector<MXReflectedDataType*> m_apRegistered;
    int32_t m_iWatchState = WATCH_NONE;
    uint32_t m_ulKickReason = 0;
    bool m_bLeavingByChoice = false;
    bool m_bMainMenuPending = false; // the session ended without this player's choice
    bool m_bLeavingSession = false;
    bool m_bConnected = false;
    bool m_bWelcomeReceived = false;
    bool m_bHostLoadingDone = false;
    bool m_bAllPlayersLoaded = false;
    float m_fHostAliveTimer = 0.0f;
    float m_fMissionStartTime = 0.0f;
    uint32_t m_uiMissionStatus = 0;
    uint32_t m_uiActiveBombs = 0;
    uint32_t m_uiTotalBombs = 0;
    bool m_bSkipIntro = false;
    bool m_bRejoining = false;
    bool m_bClientInMultiplayerRun = false;
    MXVector3 m_avStartPositions[kPlayerSlots];
    std::map<MXPlatformNetworkPlayerHandle*, uint32_t> m_aPeerSlots;
    std::map<MXPlatformNetworkPlayerHandle*, double> m_aLastPlayersAnswer; // seconds, per asker
    // Requests held back since the asker's last answer: a player changing screens quickly asks twice, a flood
    // asks many times, and only the flood is warned of.
    std::map<MXPlatformNetworkPlayerHandle*, uint32_t> m_aHeldPlayersRequests;
    std::set<std::pair<std::string, std::string>> m_aBossIntrosHeard;      // (peer name, movie) this mission
    // A client's telling of its hero at a boss introduction, waiting for the hero's replica to be seen there.
    struct tBossIntroWaiting
    {
        MXPlatformNetworkPlayerHandle* m_pPeer;
        std::string m_strMovie;
        float m_fSeconds;
    };
    std::vector<tBossIntroWaiting> m_aBossIntrosWaiting;
    bool BossIntroHeroArrived(MXPlatformNetworkPlayerHandle* peer, const std::string& movie) const;
    // A prop breaks where its owner runs it: a peer's broken prop is taken only at a replica of that peer's
    // (no hero) standing at the place, and each such replica breaks once.
    bool AcceptBrokenProp(MXPlatformNetworkPlayerHandle* sender,
                          const GHGameSession_Datagram_S2P_SpawnDestructible& broken);
    std::set<uint16_t> m_aBrokenProps; // network ids of replicas whose break was heard
    void UpdateBossIntrosWaiting(float simDelta);
    MXPlatformNetworkPlayerHandle* m_apPeerHandles[kPlayerSlots] = {};
    std::map<MXPlatformNetworkPlayerHandle*, bool> m_aPeerLoading;
    // Stores a hero's record in its slot and sends it; a slot out of range is warned of and dropped.
    template <typename T>
    void StoreAndSend(T (&records)[kPlayerSlots], const T& record, int32_t kind, const char* what);

    GHGameSession_Datagram_P2S_PlayerHealthChanged m_aPlayerStatus[kPlayerSlots];
    GHGameSession_Datagram_P2S_PlayerWeaponChanged m_aWeaponRecords[kPlayerSlots];
    GHGameSession_Datagram_P2S_HeroClassInfo m_aHeroClassRecords[kPlayerSlots];
    struct tGoldCount
    {
        uint16_t m_usHero = 0xFFFF; // the hero the count was started or carried for
        bool m_bKnown = false;
        int64_t m_lGold = 0;         // while not known: the gold given before the first status
        int64_t m_lUnheardSales = 0; // sold since the client's last claim within the count
        int64_t m_lSpent = 0;        // everything the host sold the slot since it counts
    };
    tGoldCount m_aGoldCounts[kPlayerSlots];
    // Per slot, jackpod sales [0] and upgrade sales [1] whose purchase news has not come yet.
    uint32_t m_auiUnheardOfferSales[kPlayerSlots][2] = {};
    int32_t m_aiTreasureKeys[kKeyKinds] = {};
    tInitialKeys m_aInitialKeys[kPlayerSlots];
    int32_t m_aiInitialKeyTotals[kKeyKinds] = {};
};
