// The program's command input and the reports it prints: one object per program, kept between its
// start and stop (MXLanPlay.h), its members defined in a file per group of commands and reports.
#pragma once

#include "Framework/MXActorReactionHandler.h"
#include "Framework/MXFramework.h"
#include "Interface/MXInterface.h"
#include "Movie/MXMovie.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "actor/MXActorCallbacks.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actortrigger/GHActorTriggers.h"
#include "gamestates/MXGameStateManager.h"
#include "process/MXGameLogicInterface.h"
#include "session/GHGameSession.h"
#include "world/MXWorldNetworkMessages.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class GHActorCode_Hero;
class GHGameStateInterface_Multiplayer;
class MXActorTrigger_TriggerShapeContact;
class MXPlatformServiceLan;
class MXPlatformServiceUser;
class MXPlatform_Player;
class MXWorld;

// Replicas that move further than this within one frame are reported: the rover's own pace never does.
inline constexpr float kReportedStep = 100.0f;
inline constexpr size_t kLongestCommand = 200;

// Tells the damage one of our spawned actors takes, with the members a peer's hit carries and the health a
// mob has left after it.
class tDamageReport final : public MXActorReactionHandler
{
public:
    explicit tDamageReport(MXActorEntry* actor) : m_pActor(actor)
    {
        if (auto* trigger = TriggerOf(actor))
            trigger->AddListener(this);
    }
    tDamageReport(const tDamageReport&) = delete;
    tDamageReport& operator=(const tDamageReport&) = delete;
    ~tDamageReport() override
    {
        if (auto* trigger = TriggerOf(m_pActor))
            trigger->RemoveListener(this);
    }

    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        if (type != GHActorTrigger_TakeDamage_Payload::GetReflectedDataType() || !payload)
            return;
        const auto& damage = *static_cast<const GHActorTrigger_TakeDamage_Payload*>(payload);
        const auto* mob = m_pActor->GetActorCode<GHActorCode_GenericMob>();
        std::printf(
            "LAN play: actor %u took %.1f damage (player %u, force class %d, value %.1f, elements %u, "
            "friendly %d), health %.1f\n",
            m_pActor->m_usNetworkId, damage.m_fAmount, damage.m_uiPlayerIndex,
            static_cast<int>(damage.m_eForceClass), damage.m_fForceValue, damage.m_uiElementMask,
            damage.m_bPlayerFriendly ? 1 : 0, mob ? mob->m_fCurrentHealth : 0.0f);
        std::fflush(stdout);
    }

    MXActorEntry* m_pActor;

private:
    static MXActorTrigger* TriggerOf(MXActorEntry* actor)
    {
        auto* triggers = actor ? actor->GetComponent<MXActorComponent_Trigger>() : nullptr;
        return triggers ? triggers->GetTrigger<GHActorTrigger_TakeDamage>() : nullptr;
    }
};

// The game logic's world, or null before it has one.
MXWorld* LanPlayWorld();

class MXLanPlay final : public MXPlatformServices_Matchmaking_CreateSessionCallback,
                        public MXPlatformMatchmaking_JoinSessionCallback,
                        public MXPlatformMatchmaking_GameInviteCallback,
                        public MXNetworkDatagramCallback,
                        public MXPlatformNetworkSessionDestroyCallback,
                        public MXFrameworkEventCallback,
                        public MXActorDestroyCallback,
                        public MXActorReactionHandler,
                        public MXGameStateCallback
{
public:
    MXLanPlay(MXPlatformServiceMatchmaking* matchmaking, bool takesCommands)
        : m_pMatchmaking(matchmaking), m_bReadsCommands(takesCommands)
    {
    }

    // Callbacks, and what the program's start and stop call.
    void OnSessionCreated(MXPlatformNetworkSession* session) override;
    void OnCreateSessionError(int32_t code) override;
    void OnGameInviteReceived() override;
    void OnSessionJoined(MXPlatformNetworkSession* session) override;
    void OnJoinSessionError(int32_t code) override;
    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                           MXReflectedDataType* type) override;
    void OnNetworkSessionDestroyed(MXPlatformNetworkSession*) override;
    static MXGameStateManager* States();
    void OnFrameworkEvent(uint32_t eventIndex, void*) override;
    void Leave(MXPlatformServiceLan* services);
    void EngageLocalPlayer(MXPlatformServiceLan* services);
    void OnGameStateChanged(MXGameState* top) override;
    // Started to host or to join at the front end: the logo leads to the co-op lobby, not the main menu.
    void LeadStartUpToLobby() { m_bToLobby = true; }
    void OnActorDestroyed(MXActorEntry* entry) override;
    void HandleTrigger(void* payload, MXReflectedDataType* type) override;

private:
    struct tSeenReplica
    {
        uint16_t m_usId;
        MXActorEntry* m_pEntry;
        MXPlatformNetworkPlayerHandle* m_pOwner;
        MXVector3 m_vFirst;
        MXVector3 m_vLast;  // where it stood when its last step was told
        MXVector3 m_vFrame; // where it stood in the previous frame
        bool m_bMoved;
        bool m_bVelocityShown;
        bool m_bTriggerShown = false;
        bool m_bParticlesShown = false;
        bool m_bSoundShown = false;
    };

    // The top game state when it is of type T, or null.
    template <typename T> static const T* TopState()
    {
        MXGameStateManager* states = States();
        return states ? dynamic_cast<const T*>(states->GetTopState()) : nullptr;
    }

    // The movie runtime a state shows, or null before it has one.
    template <typename T> static MXMovie* MovieOf(const T* state)
    {
        auto* movie = state ? dynamic_cast<MXMovieInstance*>(state->GetMovie()) : nullptr;
        return movie ? movie->FindMovie() : nullptr;
    }

    // The session, the frame, and what every command file shares (MXLanPlay.cpp).
    void ReleaseLocalPlayer();
    static MXActorEntry* TriggeredActor(MXWorld* world, unsigned id);
    static bool ParseWhole(const char* text, long& value);
    static MXActorEntry* OwnAuthority(MXWorld* world, unsigned id);
    static std::string Printable(const std::string& text);
    static std::vector<MXReflectedDataType*> WatchedTypes();
    void Watch(MXPlatformNetworkSession* session);
    [[gnu::format(printf, 1, 2)]] static void Say(const char* format, ...);
    bool IsFromHost(const MXPlatformNetworkPlayerHandle* sender) const;
    static bool FirstFrom(std::vector<MXPlatformNetworkPlayerHandle*>& seen,
                          MXPlatformNetworkPlayerHandle* sender);

    // The menus and the lobby as this machine shows them (MXLanPlay_MenuReports.cpp).
    void ReportMainMenuFocus();
    void ReportListedGames();
    void ReportLobby();
    void OnSlotGiven(GHGameSession* game);
    void ReportNames(GHGameSession* game);

    // The run: heroes, players, perks, mission, keys and gold (MXLanPlay_RunReports.cpp).
    void ReportHeroes();
    void ReportPlayers();
    void ReportPerkFirings();
    void ReportMission();
    void ReportKeys();
    void ReportOwnHero();
    void TellOwnClass(GHGameSession* game, const GHActorCode_Hero* hero);
    static void ReportHudPanels();
    static void SayResults();
    void ReportGold();

    // The other members' replicas and what meets our own actors (MXLanPlay_ReplicaReports.cpp).
    tSeenReplica* FindReplica(uint16_t id);
    void ReportReplicas(const MXNetworkMessage_UpdateWorldState& message,
                        MXPlatformNetworkPlayerHandle* sender);
    void ReportReplicaSteps();
    static void ReportReplicaParts(tSeenReplica& replica);
    static MXActorTrigger_TriggerShapeContact* ContactTriggerOf(MXActorEntry* actor);
    void ReportKeyframe(const MXNetworkMessage_Keyframe_UpdateWorldState& message,
                        MXPlatformNetworkPlayerHandle* sender);
    void ReportSnapshot(const MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot& message,
                        MXPlatformNetworkPlayerHandle* sender);

    // Reading the command input (MXLanPlay_Commands.cpp).
    void ReadCommands();
    void RunCommand(const std::string& line);

    // Keys pushed as the keyboard would (MXLanPlay_InputCommands.cpp).
    static void PushKey(const char* name, const char* way);
    static void PushButton(const char* name, const char* way);
    void TapKey(const char* name);
    void ReleaseTappedKeys();

    // Our own actors and what the world holds (MXLanPlay_WorldCommands.cpp).
    void SpawnActor(MXWorld* world, const char* prefab);
    static void MoveOwnAuthority(MXWorld* world, unsigned id, const MXVector3& offset);
    static void RemoveOwnAuthority(MXWorld* world, unsigned id);
    void CountActors(MXWorld* world, const char* prefab);
    void RunShootCommand(MXWorld* world, const std::string& line);
    static void SayActorOf(MXWorld* world, const char* prefab);
    static void SayWhere(MXWorld* world, unsigned id);
    // The state the actor's anim graph is in, by its name in the graph's data.
    static void SayAnimState(MXWorld* world, unsigned id);
    void OpenInspector();
    // A copy of the named state definition over the running state (over), or in its place, as data that
    // names a state puts it there.
    void PushStateDefinition(const char* name, bool over);
    static void SayArcConnector(MXWorld* world);
    static void SayLevel(const MXWorld* world);

    // Test shortcuts through this player's own hero and run (MXLanPlay_CheatCommands.cpp).
    void TakeUpgrade(const char* name);
    void TakePerk(const char* name);
    void RunHitCommand(MXWorld* world, const std::string& line);
    void RunKeysCommand(const std::string& line);
    static bool OwnHeroAndTarget(MXWorld* world, unsigned id, MXActorEntry*& hero,
                                 const MXActorEntry*& target);
    void PlaceOwnHero(MXWorld* world, unsigned id);
    void PlaceOwnHeroOn(MXWorld* world, unsigned id);
    void KillOwnHero();
    void GuardOwnHero(bool guarded);
    static void CompleteObjectives(MXWorld* world);

    // A hostile peer: forged requests and the records a test compares (MXLanPlay_HostileCommands.cpp).
    void RunBidCommand(MXWorld* world, const std::string& line);
    void SendHostOnly(bool start);
    template <typename TTrigger, typename TPayload>
    void ForgeTrigger(MXWorld* world, unsigned id, TPayload& payload, const char* what);
    void RunHostileCommand(MXWorld* world, const std::string& line);
    void SayLedger(MXWorld* world);
    void Interact(MXWorld* world, unsigned id, unsigned hero);

    MXPlatformServiceMatchmaking* m_pMatchmaking;
    MXPlatformNetworkSession* m_pSession = nullptr;
    MXPlatformServiceUser* m_pUsers = nullptr;
    MXPlatform_Player* m_pLocalPlayer = nullptr; // made here, released at the stop
    bool m_bSlotReported = false;
    std::string m_strLastNames;
    bool m_bJoining = false;
    bool m_bToLobby = false;
    bool m_bReadsCommands;
    std::string m_strCommand;
    std::vector<MXPlatformNetworkPlayerHandle*> m_aWorldStates;
    std::vector<MXPlatformNetworkPlayerHandle*> m_aHeartbeats;
    std::vector<MXPlatformNetworkPlayerHandle*> m_aAnswers;
    std::vector<tSeenReplica> m_aReplicas;
    std::vector<MXActorEntry*> m_apWatchedContacts; // our spawned actors whose contacts are reported
    std::vector<std::unique_ptr<tDamageReport>> m_apDamageReports; // and the damage they take
    int32_t m_aiLastKeys[GHCoopSession::kKeyKinds] = {};
    uint16_t m_usOwnHero = MXActorEntry::kNoNetworkId;
    int32_t m_iLastMissionState = -1;
    uint32_t m_uiLastLeader = ~0u;
    int32_t m_iLastPodState = -2;
    bool m_bLastPodPrompt = false;
    uint16_t m_usLastPod = MXActorEntry::kNoNetworkId;
    uint16_t m_usOfferedPickup = 0;
    float m_fLastReloadBuff = 0.0f;
    int64_t m_iLastGold = -1;
    static constexpr int kTapFrames = 2;
    std::vector<std::pair<std::string, int>> m_aTaps; // keys held down and the frames until their release
    std::string m_strLobby;
    std::string m_strLastState;
    std::string m_strListedGames;
    const GHGameStateInterface_Multiplayer* m_pReadyOnlineMenu = nullptr; // only compared, never used
    std::string m_strOnlineFocus;
    std::string m_strMainMenuFocus;
    int m_iLastHeroes = -1;
    int m_iLastPlayers = -1;
    std::map<std::string, uint32_t> m_aPerkFirings; // by perk name, in the run of this player
};
