// Path requests in batches: mobs queue requests during a world update; at its end the world code runs all
// of them as one composite job on a job worker, inside the physics lock; at the start of the next world
// update it waits for the batch and files each result under its request's id for the mob to take.
// Queue, cancel and take are main-thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "JobSystem/MXJob.h"
#include "actor/MXActorCallbacks.h"
#include "actorcomponents/GHNavigation.h"
#include "codelib/GHReflection.h"
#include "world/MXWorldCode.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class MXJobSystem;

// Runs its listed jobs one after another inside the physics lock; the jobs are neither owned nor held.
class MXJob_Composite final : public MXJob
{
public:
    void Run() override;
    const char* GetName() const override { return "CompositeJob"; }

    std::vector<MXJob*> m_apJobs;
};

class GHWorldCode_NavigationRequests final : public MXWorldCode
{
    MX_DECLARE_TYPE(GHWorldCode_NavigationRequests)
    MX_DECLARE_REFLECTED_TYPE(GHWorldCode_NavigationRequests)

    struct tRequestResult
    {
        bool m_bFound = false;
        bool m_bFallbackUsed = false;
        GHActorComponent_Navigation::tPathResult m_Path;
    };

    struct tNavigationRequests
    {
        // Watches the requesting actor and forgets it when it goes.
        class GHActorDestroyCallback final : public MXActorDestroyCallback
        {
        public:
            void OnActorDestroyed(MXActorEntry* entry) override;
            tNavigationRequests* m_pRequest = nullptr;
            MXActorEntry* m_pWatched = nullptr;
        };

        ~tNavigationRequests() { Unwatch(); }
        void Watch(MXActorEntry* actor);
        void Unwatch();

        uint64_t m_ullId = 0;
        MXVector3 m_vTarget;
        float m_fLinkRadius = 0.0f;
        int32_t m_iTryFallback = 0;
        MXVector3 m_vFallbackTarget;
        MXActorEntry* m_pActor = nullptr;
        GHActorDestroyCallback m_Callback;
        GHWorldCode_NavigationRequests* m_pOwner = nullptr;
        bool m_bCancelled = false; // cancelled while its batch ran: its result is dropped, not filed
    };

    class GHJob_ProcessNavigation final : public MXJob
    {
    public:
        void Run() override;
        tNavigationRequests m_Request;
        tRequestResult m_Result;
    };

    GHWorldCode_NavigationRequests();
    ~GHWorldCode_NavigationRequests() override;

    uint64_t QueueRequest(MXActorEntry* actor, const MXVector3& target, float linkRadius, int32_t tryFallback,
                          const MXVector3& fallbackTarget);
    void CancelRequest(uint64_t id);
    bool HasResult(uint64_t id) const { return m_Results.count(id) != 0; }
    // Copies and erases a stored result; out stays as it was when there is none.
    void TakeResult(uint64_t id, tRequestResult& out);

    void PreUpdate(float dt) override;
    void Update_PostActorComponents(float dt) override;
    void OnWorldDestroyed() override;

    // For tests and tools: the job system in use (the framework's unless set).
    void SetJobSystem(MXJobSystem* jobs) { m_pJobSystem = jobs; }
    size_t GetPendingCount() const { return m_apPending.size(); }
    size_t GetJobsInFlight() const { return m_apInFlight.size(); }
    size_t GetStoredResultCount() const { return m_Results.size(); }

private:
    friend struct tNavigationRequests;
    MXJobSystem* GetJobSystem() const;
    // Waits for the batch of the physics group, if one was started.
    void WaitForBatch();
    uint64_t NextRequestId(uint64_t from) const;
    void Recycle(MXRefPtr<GHJob_ProcessNavigation> job);
    void FreeEverything();

    uint64_t m_ullNextId = 0;
    std::vector<MXRefPtr<GHJob_ProcessNavigation>> m_apPending; // queued since the last batch
    std::unordered_map<uint64_t, tRequestResult> m_Results;
    uint32_t m_ulJobGroup = 0;
    std::vector<MXRefPtr<GHJob_ProcessNavigation>> m_apInFlight;
    MXRefPtr<MXJob_Composite> m_pComposite; // this frame's batch, one of the kept composites
    std::vector<MXRefPtr<MXJob_Composite>> m_apComposites;
    bool m_bBatchStarted = false;
    MXJobSystem* m_pJobSystem = nullptr;
    // Spent jobs and map nodes kept for reuse, so a warm frame allocates nothing.
    std::vector<MXRefPtr<GHJob_ProcessNavigation>> m_apSpare;
    std::vector<std::unordered_map<uint64_t, tRequestResult>::node_type> m_SpareNodes;
};
