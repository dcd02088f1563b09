#pragma once

#include "actor/MXActorEntry.h"
#include "world/MXWorld.h"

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

class MXWorldImpl final : public MXWorld
{
public:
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
    MXActorEntry* CreateActorHierarchy(std::vector<MXActorEntry*>& out, MXProjectData_Core_Raw_ActorPrefab* prefab,
                                       MXProjectData_Core_Raw_MXObjectTransform* transform,
                                       MXActorCreateCallback* callback, bool replicate, const int32_t* modeOverride,
                                       bool freeze) override;
    MXActorEntry* CreateActor(MXProjectData_Core_Raw_ActorPrefab* prefab,
                              MXProjectData_Core_Raw_MXObjectTransform* transform, MXActorCreateCallback* callback,
                              bool replicate, const int32_t* modeOverride, bool freeze) override;
    void AddToInputList(MXActorEntry* entry) override;
    void RemoveFromInputList(MXActorEntry* entry) override;
    void QueueActorDestruction(MXActorEntry* entry) override;
    uint16_t GetNetworkActorId() override;
    bool IsNetworkIdSpaceLow() const override;
    MXWorldCode* GetWorldCode(const MXTypeInfo* type) override;
    const MXAABB& GetWorldBounds() const override { return m_WorldBounds; }
    MXActorEntry* GetActorByNetworkId(uint16_t id) override;
    bool IsWorldStateReady() const override { return m_bWorldStateReady; }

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
    const char* GetEmptyString() const override { return ""; }
    MXProjectData_Core_Raw_ActorWorld* GetWorldData() const override { return m_pWorldData; }

    void AddActorEntry(MXActorEntry* entry);
    // The entry's network id, or 0xFFFF.
    uint16_t RemoveActorEntry(MXActorEntry* entry);
    MXActorEntry* RecursivelyCreateActor(std::vector<MXActorEntry*>& out, MXProjectData_Core_Raw_ActorEntry* entry,
                                         MXProjectData_Core_Raw_ActorPrefab* prefab,
                                         MXProjectData_Core_Raw_MXObjectTransform* transform,
                                         MXActorCreateCallback* callback, bool replicate, const int32_t* modeOverride,
                                         bool forceCreate, bool returnPartialRoot);

    // Read-only views for the owner's tools and tests.
    const std::vector<MXActorEntry*>& GetAllActors() const { return m_apAllActors; }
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

private:
    friend class MXActorSchedule_Job;

    void CreateWorldCode(MXProjectData_Core_Raw_ActorWorldCode& record);
    void Populate();
    // Calls tick after each top-level actor when given.
    void PopulateLayer(MXProjectData_Core_Raw_ActorLayer* layer, tLongOperationTick* tick);
    void RequestPawnData();
    void ProcessDestructionQueue();
    void CheckForActorWakeup();
    void Hibernate(MXActorEntry* actor, uint64_t mask);
    void UpdateActorCode(std::vector<MXActorEntry*>& list, std::vector<MXActorEntry*>& hierarchy, float dt);
    void UpdateComponents(std::vector<MXActorEntry*>& list, std::vector<MXActorEntry*>& hierarchy, float dt);
    void WaitForSchedulingJob();
    bool IsInsideActiveWindows(const MXActorEntry* actor) const
    {
        return (actor->m_ulUpdateRegionMask & m_uqActiveWindowMask) != 0;
    }
    bool IsWindowInUse(uint32_t index) const;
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
    std::vector<MXVector4> m_aAreas;
    std::vector<std::array<uint8_t, 4>> m_aAreaFlags;
    std::vector<MXActorEntry*> m_aapHibernationBuckets[kWindowBits];
    // The null peer's id map; the replication layer adds one per remote peer.
    std::unordered_map<uint16_t, MXActorEntry*> m_IdMap;
    bool m_bClientWorld = false;
    bool m_bPopulating = false;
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
    uint32_t m_ulSerialCounter = 0;
    uint32_t m_ulCreationFreezeDepth = 0;
    uint32_t m_ulJobGroup = 0;

    // Reused every frame so that a steady update does not allocate.
    std::vector<MXActorEntry*> m_apUpdateList;
    std::vector<MXActorEntry*> m_apHierarchyList;
    std::vector<MXActorEntry*> m_apChildren;
    std::vector<MXActorEntry*> m_apChain;
    std::vector<std::pair<MXActorEntry*, std::vector<MXActorEntry*>>> m_aGroups;
    uint32_t m_ulGroupCount = 0;
    MXActorSchedule_Job* m_pScheduleJob = nullptr; // one reference held
    bool m_bScheduleJobQueued = false;
    std::thread::id m_LastSchedulingThread;
};
