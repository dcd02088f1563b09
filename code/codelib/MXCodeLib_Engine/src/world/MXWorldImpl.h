#pragma once

#include "Geometry/MXQuaternion.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "actor/MXActorEntry.h"
#include "world/MXWorld.h"
#include "world/MXWorldNetworkMessages.h"
#include "world/MXWorldNetworkRecords.h"

#include <memory>

#include <array>
#include <cstdint>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

template <typename T> class MXArray;

class MXActorSchedule_Job;
class MXProjectData_Core_Raw_ActorEntry;
class MXProjectData_Core_Raw_ActorLayer;
class MXProjectData_Core_Raw_ActorWorldCode;
class tLongOperationTick;

class MXWorldImpl final : public MXWorld,
                          public MXNetworkDatagramCallback,
                          public MXPlatformNetworkSessionDestroyCallback
{
public:
    // A replication record's part that never travels: the interpolation of a replica.
    struct tReplicationRecord
    {
        tNetworkUpdate_ActorState m_State;
        float m_fTimer = 0.0f;
        float m_fDuration = 0.0f;
        MXVector3 m_vLocalPosition;
        MXVector3 m_vStartPosition;
        MXQuaternion m_qStartRotation;
        MXVector3 m_vTargetPosition;
        MXQuaternion m_qTargetRotation;
        MXVector3 m_vStartAnimation;
        MXVector3 m_vTargetAnimation;
        MXVector3 m_vCurrentPosition;
        MXQuaternion m_qCurrentRotation;
        MXVector3 m_vCurrentAnimation;
        MXVector3 m_vVelocity;
    };
    // What the world knows of one peer (the null peer: this one).
    struct tPeerState
    {
        std::unordered_map<uint16_t, MXActorEntry*> m_IdMap;
        float m_fSinceHeartbeat = 0.0f;
        float m_fLastHeartbeatGap = 0.0f;
        float m_fSinceUpdateSent = 0.0f;
        float m_fSinceSnapshot = 0.0f;
        float m_fSinceUpdateReceived = 0.0f;
        // The peer's own frame numbers (its updates, keyframes and snapshots): what our heartbeats
        // acknowledge, and what tells its stale snapshots apart.
        uint32_t m_ulHighestFrameIndex = 0;
        // The last of our frames the peer's heartbeats acknowledged: our rounds wait on this alone, never on
        // the peer's own numbers, which count another stream.
        uint32_t m_ulAcknowledgedFrame = 0;
        uint32_t m_ulFrameCounter = 0;
        std::vector<tNetworkBuild_ActorState> m_aPendingBuildStates;
        std::vector<uint16_t> m_ausPendingDestroyed;
        // Whether the round being built reaches this peer (worked out before it is built).
        bool m_bTakesRound = false;
        // The peer's own last record of each id whose shared record moved on in a round it missed: its
        // next update of that id is a diff against this, never against a record it did not get. A record
        // of another id stands for none (a whole record is due).
        std::unordered_map<uint16_t, tNetworkUpdate_ActorState> m_MissedRecords;
        // This round's batches for a peer with missed records; the others share the world's.
        std::vector<MXNetworkMessage_UpdateWorldState> m_aOwnBatches;
        bool m_bOwnBatches = false;
    };
    static constexpr uint32_t kRecordCount = 0xFFFF;
    static constexpr float kNetworkUpdateInterval = 0.1f;
    static constexpr float kKeyframeInterval = 2.0f;
    static constexpr float kSnapDistanceSquared = 4000000.0f;

    static constexpr uint32_t kWindowBits = 64;
    static constexpr uint32_t kNoArea = 0xFFFFFFFF;
    static constexpr const char* kMemoryAreaName = "GameLogic-World";
    static constexpr uint32_t kMemoryAreaSize = 356515840;

    // Builds the world codes (the data's first, then each extra type once) and the layers' actors.
    MXWorldImpl(MXProjectData_Core_Raw_ActorWorld* worldData,
                const MXArray<MXProjectData_Core_Raw_ActorWorldCode*>* extraWorldCodes);
    ~MXWorldImpl() override;
    MXWorldImpl(const MXWorldImpl&) = delete;
    MXWorldImpl& operator=(const MXWorldImpl&) = delete;

    bool HandleInput(MXInputState* input) override;
    const char* GetWorldName() const override;
    void Update(float dt) override;
    void SetUpdateEnabled(bool enabled) override { m_bUpdateEnabled = enabled; }
    bool IsUpdateEnabled() const override { return m_bUpdateEnabled; }
    MXActorEntry* CreateActorHierarchy(std::vector<MXActorEntry*>& out,
                                       MXProjectData_Core_Raw_ActorPrefab* prefab,
                                       MXProjectData_Core_Raw_MXObjectTransform* transform,
                                       MXActorCreateCallback* callback, bool replicate,
                                       const int32_t* modeOverride, bool freeze) override;
    MXActorEntry* CreateActor(MXProjectData_Core_Raw_ActorPrefab* prefab,
                              MXProjectData_Core_Raw_MXObjectTransform* transform,
                              MXActorCreateCallback* callback, bool replicate, const int32_t* modeOverride,
                              bool freeze) override;
    void AddToInputList(MXActorEntry* entry) override;
    void RemoveFromInputList(MXActorEntry* entry) override;
    void QueueActorDestruction(MXActorEntry* entry) override;
    uint16_t GetNetworkActorId() override;
    bool IsNetworkIdSpaceLow() const override;
    MXWorldCode* GetWorldCode(const MXTypeInfo* type) override;
    const MXAABB& GetWorldBounds() const override { return m_WorldBounds; }
    MXActorEntry* GetActorByNetworkId(uint16_t id) override;
    bool IsWorldStateReady() const override { return m_bWorldStateReady; }

    // Replication. The world joins the platform's session when one exists at construction or appears
    // later, and leaves it when it ends.
    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle* sender, void* object,
                           MXReflectedDataType* type) override;
    void OnNetworkSessionDestroyed(MXPlatformNetworkSession* session) override;
    // Joins the given session (tests; the world finds the platform's own itself).
    void AttachNetworkSession(MXPlatformNetworkSession* session);
    MXPlatformNetworkSession* GetNetworkSession() const { return m_pSession; }
    void ResetNetworkActorIds() override;
    bool WasNetworkUpdateSent() const override { return m_bNetworkUpdateSent; }
    void GetConnectedPeers(std::vector<MXPlatformNetworkPlayerHandle*>& out) const override;
    void ResetReplicationMarks() override;
    bool HasAuthority() const override { return !m_bClientWorld; }
    bool IsClientWorld() const { return m_bClientWorld; }
    // Null for ids without a record (no session yet).
    const tReplicationRecord* GetReplicationRecord(uint16_t id) const;
    const tPeerState* FindPeerState(const MXPlatformNetworkPlayerHandle* peer) const;
    // Whether an id may name an actor of that peer: below 0xFFFE and inside the peer's id block.
    bool IsPeerNetworkId(MXPlatformNetworkPlayerHandle* peer, uint16_t id) const;
    // Whether the handle is a member of the joined session (never this peer's own null handle).
    bool IsSessionMember(const MXPlatformNetworkPlayerHandle* peer) const;
    // In a session with the world state in place: what is sent now reaches a world like ours.
    bool IsNetworkActive() const { return m_pSession && m_bWorldStateReady; }

    uint64_t GetUpdateRegionMask(const MXVector3& point) const override;
    uint32_t AddUpdateWindow(const MXAABB& box) override;
    void ResetUpdateRegion(uint32_t windowIndex) override;
    void SetActiveUpdateRegion(const MXAABB& box) override;
    const MXAABB& GetActiveUpdateRegion() const override { return m_ActiveUpdateRegion; }
    void SetSchedulingRegion(const MXAABB& box) override { m_SchedulingRegion = box; }
    const MXAABB& GetSchedulingRegion() const override { return m_SchedulingRegion; }
    uint64_t GetActiveWindowMask() const override { return m_uqActiveWindowMask; }
    void GetUpdateWindows(std::vector<std::pair<MXAABB, uint32_t>>& out) const override;
    void ClampToUpdateWindows(MXVector3& point) const override;

    void AddArea(const MXVector4& rectangle, const uint8_t flags[4]) override;
    void ClearAreas() override;
    void ClampToArea(MXVector4& rectangle, const MXVector3& point, uint32_t axisFlags) const override;
    void GetAreaBoxes(std::vector<MXAABB>& out) const override;
    void GetAreaFlags(uint32_t index, uint8_t flags[4]) const override;
    uint32_t FindAreaIndex(float x, float z) const override;

    MXActorEntry* GetActorUnderConstruction() const override { return m_pActorUnderConstruction; }
    MXActorEntry* GetLastCreatedActor() const override { return m_pLastCreatedActor; }
    const char* GetEmptyString() const override { return ""; }
    MXProjectData_Core_Raw_ActorWorld* GetWorldData() const override { return m_pWorldData; }

    void AddActorEntry(MXActorEntry* entry);
    // The entry's network id, or 0xFFFF.
    uint16_t RemoveActorEntry(MXActorEntry* entry);
    MXActorEntry* RecursivelyCreateActor(std::vector<MXActorEntry*>& out,
                                         MXProjectData_Core_Raw_ActorEntry* entry,
                                         MXProjectData_Core_Raw_ActorPrefab* prefab,
                                         MXProjectData_Core_Raw_MXObjectTransform* transform,
                                         MXActorCreateCallback* callback, bool replicate,
                                         const int32_t* modeOverride, bool forceCreate,
                                         bool returnPartialRoot);

    // Read-only views for the owner's tools and tests.
    const std::vector<MXActorEntry*>& GetAllActors() const override { return m_apAllActors; }
    bool IsTearingDown() const override { return m_bTearingDown; }
    const std::vector<MXActorEntry*>& GetAwakeActors() const { return m_apAwakeActors; }
    const std::vector<MXActorEntry*>& GetInputList() const { return m_apInputList; }
    const std::vector<MXWorldCode*>& GetWorldCodes() const { return m_apWorldCodes; }
    const std::vector<MXActorEntry*>& GetHibernationBucket(uint32_t window) const
    {
        return m_aapHibernationBuckets[window];
    }
    int32_t GetActorCount() const { return m_iActorCount; }
    uint32_t GetUpdateCounter() const { return m_ulUpdateCounter; }
    // The thread the last scheduling job ran on; read after an update began.
    std::thread::id GetLastSchedulingThread() const { return m_LastSchedulingThread; }
    // The job system group of the scheduling job; 0 when no job system runs (the job then runs inline).
    uint32_t GetJobGroup() const { return m_ulJobGroup; }

    // Process-wide switches; both on unless a test turns them off.
    static inline bool s_bHibernationEnabled = true;
    static inline bool s_bActorSchedulingEnabled = true;
    // Below this many actors in the frame the intervals are computed on the calling thread: a few
    // nanoseconds an actor cost less than waking a worker and waiting for it next frame.
    static inline uint32_t s_ulInlineSchedulingActors = 4096;

    // A sleeping actor moved to other windows sleeps in theirs, so their activity wakes it.
    void MoveHibernation(MXActorEntry* actor);

private:
    friend class MXActorSchedule_Job;

    void CreateWorldCode(MXProjectData_Core_Raw_ActorWorldCode& record);
    void Populate();
    // Calls tick after each top-level actor when given.
    void PopulateLayer(MXProjectData_Core_Raw_ActorLayer* layer, tLongOperationTick* tick);
    void ProcessDestructionQueue();
    void CheckForActorWakeup();
    void CreateWorldDataCodes();
    void ReplaceWorldDataCodes();
    void Hibernate(MXActorEntry* actor, uint64_t mask);
    void UpdateActorCode(std::vector<MXActorEntry*>& list, std::vector<MXActorEntry*>& hierarchy, float dt);
    void UpdateComponents(std::vector<MXActorEntry*>& list, std::vector<MXActorEntry*>& hierarchy, float dt);
    void WaitForSchedulingJob();
    // The scheduling rule over the actors updated this frame (replicas and skipped actors keep theirs).
    void ComputeUpdateIntervals(const std::vector<MXActorEntry*>& entries) const;
    bool IsInsideActiveWindows(const MXActorEntry* actor) const
    {
        return (actor->m_ulUpdateRegionMask & m_uqActiveWindowMask) != 0;
    }
    bool IsWindowInUse(uint32_t index) const;

    // Replication (MXWorldReplication.cpp).
    tPeerState& SelectPeer(MXPlatformNetworkPlayerHandle* peer);
    void SelectNullPeer() { m_pSelectedPeer = m_aPeers.front().second.get(); }
    void FindNetworkSession();
    void DetachNetworkSession();
    void EnsureReplicationRecords();
    uint16_t GetNetworkIdCapacity() const;
    void WriteBuildState(MXActorEntry* actor, tNetworkBuild_ActorState& state, bool reannounced);
    void QueueBuildStateToPeers(MXActorEntry* actor, bool reannounced);
    void NetworkSync(float dt);
    void BuildUpdateBatches(const std::vector<MXActorEntry*>& relevant, float dt);
    void SendUpdates();
    void SendKeyframes(MXPlatformNetworkPlayerHandle* peer,
                       const std::vector<tNetworkBuild_ActorState>& states,
                       const std::vector<uint16_t>& destroyed, uint32_t frameIndex);
    void SendInitialWorldState(MXPlatformNetworkPlayerHandle* peer);
    // A host's world that ends tells the clients.
    void SendWorldDestroyed();
    MXActorEntry* BuildReplica(MXPlatformNetworkPlayerHandle* sender, const tNetworkBuild_ActorState& state);
    void ReceiveUpdates(MXPlatformNetworkPlayerHandle* sender,
                        const MXNetworkMessage_UpdateWorldState& message);
    void ReceiveKeyframe(MXPlatformNetworkPlayerHandle* sender,
                         const MXNetworkMessage_Keyframe_UpdateWorldState& message);
    void ReceiveSnapshot(MXPlatformNetworkPlayerHandle* sender,
                         const MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot& message);
    void DropPeer(MXPlatformNetworkPlayerHandle* sender);
    // Every actor torn down, every peer forgotten: the host's world went, or the host's world replaces ours.
    void ClearReplicatedWorld();
    void InterpolateReplica(MXActorEntry* actor, float dt);
    // A replica's glide, its components told the result, and their update.
    void AdvanceReplica(MXActorEntry* actor, float dt);
    // Its last record places it on a carrier, relative to where the carrier stands.
    bool IsRidingReplica(const MXActorEntry* actor) const;
    void RemoveFromIdMaps(MXActorEntry* entry, uint16_t id);
    // The id's sent records start again: the actor went, or its replicas are built anew.
    void ForgetSentRecords(uint16_t id);
    uint32_t CountWindowsInUse() const;

    MXProjectData_Core_Raw_ActorWorld* m_pWorldData; // not owned
    std::vector<MXWorldCode*> m_apWorldCodes;        // owned
    int32_t m_iActorCount = 0;
    std::vector<MXActorEntry*> m_apAwakeActors;
    std::vector<MXActorEntry*> m_apAllActors; // owned
    bool m_bUpdateEnabled = true;
    std::vector<MXActorEntry*> m_apInputList;
    std::vector<MXActorEntry*> m_apInputSnapshot; // scratch of HandleInput
    std::vector<MXActorEntry*> m_apDestructionQueue;
    MXAABB m_WorldBounds;
    size_t m_uiWorldDataCodeCount = 0; // the first codes of the list came from the world data
    std::vector<MXVector4> m_aAreas;
    std::vector<std::array<uint8_t, 4>> m_aAreaFlags;
    std::vector<MXActorEntry*> m_aapHibernationBuckets[kWindowBits];
    // The null peer first, then every peer in the order first heard of.
    std::vector<std::pair<MXPlatformNetworkPlayerHandle*, std::unique_ptr<tPeerState>>> m_aPeers;
    tPeerState* m_pSelectedPeer = nullptr;
    MXPlatformNetworkSession* m_pSession = nullptr;
    std::vector<tReplicationRecord> m_aRecords; // kRecordCount once a session was joined
    // Replication marks hold the pass + 1 of an actor's last relevant pass; 0 is never, so passes count
    // from 1 and a reset mark always differs.
    uint32_t m_ulReplicationPass = 1;
    bool m_bNetworkUpdateSent = false;
    int32_t m_iNetworkedActorCount = 0;
    float m_fPopulationHeartbeat = 0.0f;
    // Scratch of the network sync, kept between frames.
    std::vector<MXActorEntry*> m_apRelevant;
    std::vector<uint16_t> m_ausActiveIds;
    std::vector<tNetworkBuild_ActorState> m_aCurrentBuildStates;
    std::vector<MXNetworkMessage_UpdateWorldState> m_aUpdateBatches;
    std::vector<tPeerState*> m_apMissingPeers;
    std::vector<tPeerState*> m_apOwnBatchPeers;
    bool m_bClientWorld = false;
    bool m_bPopulating = false;
    bool m_bTearingDown = false; // set by the destructor before the first actor goes
    bool m_bWorldStateReady = true;
    uint32_t m_ulUpdateCounter = 0;
    uint32_t m_ulCreationDepth = 0;
    uint16_t m_usNetworkIdPrefix = 0;
    uint16_t m_usNetworkIdCounter = 0;
    std::vector<MXAABB> m_aUpdateWindows;
    std::vector<uint32_t> m_aulFreeWindows;
    MXAABB m_ActiveUpdateRegion;
    MXAABB m_SchedulingRegion;
    uint64_t m_uqActiveWindowMask = ~uint64_t(0);
    bool m_bWindowsChanged = false;
    uint32_t m_ulReplicationSuppressionDepth = 0;
    MXActorEntry* m_pActorUnderConstruction = nullptr;
    MXActorEntry* m_pLastCreatedActor = nullptr;
    uint32_t m_ulSerialCounter = 0;
    uint32_t m_ulCreationFreezeDepth = 0;
    uint32_t m_ulJobGroup = 0;

    // Reused every frame so that a steady update does not allocate.
    std::vector<MXActorEntry*> m_apUpdateList;
    std::vector<MXActorEntry*> m_apHierarchyList;
    std::vector<MXActorEntry*> m_apChildren;
    std::vector<MXActorEntry*> m_apChain;
    std::vector<MXActorEntry*> m_apRiders; // replicas placed after their carriers
    std::vector<std::pair<MXActorEntry*, std::vector<MXActorEntry*>>> m_aGroups;
    uint32_t m_ulGroupCount = 0;
    MXActorSchedule_Job* m_pScheduleJob = nullptr; // one reference held
    bool m_bScheduleJobQueued = false;
    std::thread::id m_LastSchedulingThread;
};
