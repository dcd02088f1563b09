/*
 * Runs actors' path searches as one batch on the job system and keeps the results until they are
 * asked for. QueueRequest returns an id and puts a job in m_apPending; Update_PostActorComponents
 * moves the pending jobs to m_apInFlight and starts them as one composite; the next PreUpdate
 * waits for it and files the results by id for TakeResult. Jobs, result nodes and composites are
 * kept for reuse. In-flight jobs and their actors must not be freed while a worker may read them,
 * so the code that frees them calls WaitForBatch first.
 */
#include "world/GHWorldCode_NavigationRequests.h"

#include "Framework/MXFramework.h"
#include "JobSystem/MXJobSystem.h"
#include "Physics/MXPhysicsInterface.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"

#include <algorithm>

namespace
{
constexpr size_t kReservedRequests = 256;
}

// Runs the jobs one after another on a single thread. The physics critical section is entered once
// around the whole batch and not for each search.
void MXJob_Composite::Run()
{
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    if (physics)
        physics->EnterCriticalSection();
    for (MXJob* job : m_apJobs)
        job->Run();
    if (physics)
        physics->LeaveCriticalSection();
}

MX_IMPLEMENT_TYPE(GHWorldCode_NavigationRequests, MXWorldCode)
GH_IMPLEMENT_REFLECTED_TYPE(GHWorldCode_NavigationRequests, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

// --- Requests ------------------------------------------------------------------------------------------

void GHWorldCode_NavigationRequests::tNavigationRequests::GHActorDestroyCallback::OnActorDestroyed(
    MXActorEntry* entry)
{
    if (entry != m_pWatched)
        return;
    // The batch may be reading the request: it has to finish before the actor is forgotten.
    if (m_pRequest && m_pRequest->m_pOwner)
        m_pRequest->m_pOwner->WaitForBatch();
    // Cleared without removing the callback, so that a later Unwatch does not touch the destroyed
    // actor. With m_pActor null, a search not yet started returns at once and a finished one is
    // filed as an empty result.
    m_pWatched = nullptr;
    if (m_pRequest && m_pRequest->m_pActor == entry)
        m_pRequest->m_pActor = nullptr;
}

// The actor is given the address of m_Callback, so the request must stay where it is while it
// watches. Unwatch comes first because a reused request must not stay registered with an earlier
// actor.
void GHWorldCode_NavigationRequests::tNavigationRequests::Watch(MXActorEntry* actor)
{
    Unwatch();
    m_pActor = actor;
    m_Callback.m_pRequest = this;
    m_Callback.m_pWatched = actor;
    if (actor)
        actor->AddDestroyCallback(&m_Callback);
}

void GHWorldCode_NavigationRequests::tNavigationRequests::Unwatch()
{
    if (m_Callback.m_pWatched)
        m_Callback.m_pWatched->RemoveDestroyCallback(&m_Callback);
    m_Callback.m_pWatched = nullptr;
    m_pActor = nullptr;
}

void GHWorldCode_NavigationRequests::GHJob_ProcessNavigation::Run()
{
    MXActorEntry* actor = m_Request.m_pActor;
    if (!actor)
        return;
    auto* navigation = actor->GetComponent<GHActorComponent_Navigation>();
    if (!navigation)
        return;
    // The second search is made just when the first finds nothing and a fallback is allowed.
    // m_bFallbackUsed means that the fallback was tried, so it can be true with m_bFound false.
    m_Result.m_bFound = navigation->FindPath(m_Result.m_Path, m_Request.m_vTarget, m_Request.m_fLinkRadius);
    if (!m_Result.m_bFound && m_Request.m_iTryFallback)
    {
        m_Result.m_bFound =
            navigation->FindPath(m_Result.m_Path, m_Request.m_vFallbackTarget, m_Request.m_fLinkRadius);
        m_Result.m_bFallbackUsed = true;
    }
}

// --- World code ----------------------------------------------------------------------------------------

GHWorldCode_NavigationRequests::GHWorldCode_NavigationRequests()
{
    // Space set aside in advance, not a limit; more requests than this make the containers grow.
    m_apPending.reserve(kReservedRequests);
    m_apInFlight.reserve(kReservedRequests);
    m_apSpare.reserve(kReservedRequests);
    m_SpareNodes.reserve(kReservedRequests);
    m_Results.reserve(kReservedRequests);
}

GHWorldCode_NavigationRequests::~GHWorldCode_NavigationRequests()
{
    FreeEverything();
}

void GHWorldCode_NavigationRequests::OnWorldDestroyed()
{
    FreeEverything();
}

// Called when the world is destroyed and again from the destructor; the second call finds
// everything empty.
void GHWorldCode_NavigationRequests::FreeEverything()
{
    // Requests and results go only once no worker can be reading them.
    WaitForBatch();
    m_apInFlight.clear();
    m_apPending.clear();
    m_apSpare.clear();
    m_Results.clear();
    m_SpareNodes.clear();
    m_pComposite = nullptr;
    m_apComposites.clear();
}

MXJobSystem* GHWorldCode_NavigationRequests::GetJobSystem() const
{
    // A job system set on this object goes before the framework's.
    if (m_pJobSystem)
        return m_pJobSystem;
    MXFramework* framework = MXFramework::GetInstance();
    return framework ? framework->GetJobSystem() : nullptr;
}

// Returns at once when no batch is marked as started. The wait is for the whole job group, so
// other jobs in that group are waited for too. The group is used as a bit number in a 32-bit mask:
// group 3 gives 0x8, and it has to be below 32.
void GHWorldCode_NavigationRequests::WaitForBatch()
{
    if (!m_bBatchStarted)
        return;
    if (MXJobSystem* jobs = GetJobSystem())
        jobs->WaitForGroups(1u << m_ulJobGroup, nullptr, true);
    m_bBatchStarted = false;
}

// Returns the first id at or after from that has neither a pending request nor a stored result:
// with 7 pending and 8 still stored, from 7 gives 9.
uint64_t GHWorldCode_NavigationRequests::NextRequestId(uint64_t from) const
{
    for (uint64_t id = from;; ++id)
    {
        const bool pending = std::any_of(m_apPending.begin(), m_apPending.end(),
                                         [id](const auto& job) { return job->m_Request.m_ullId == id; });
        if (!pending && !m_Results.count(id))
            return id;
    }
}

uint64_t GHWorldCode_NavigationRequests::QueueRequest(MXActorEntry* actor, const MXVector3& target,
                                                      float linkRadius, int32_t tryFallback,
                                                      const MXVector3& fallbackTarget)
{
    MXRefPtr<GHJob_ProcessNavigation> job;
    if (!m_apSpare.empty())
    {
        job = std::move(m_apSpare.back());
        m_apSpare.pop_back();
    }
    else
        job = new GHJob_ProcessNavigation;
    tNavigationRequests& request = job->m_Request;
    request.m_pOwner = this;
    request.m_ullId = m_ullNextId;
    request.m_vTarget = target;
    request.m_fLinkRadius = linkRadius;
    request.m_iTryFallback = tryFallback;
    request.m_vFallbackTarget = fallbackTarget;
    request.m_bCancelled = false;
    request.Watch(actor);
    // A reused job still carries the result of its last search.
    job->m_Result = tRequestResult();
    const uint64_t id = request.m_ullId;
    m_apPending.push_back(std::move(job));
    // The job has to be in m_apPending by now: the search starts at the id just given out, and the
    // pending entry is what makes it move on.
    m_ullNextId = NextRequestId(id);
    return id;
}

// Looks in all the places a request can be. A pending job is recycled, a stored result is dropped
// and its node kept, and a running job is just flagged so that the caller need not wait; PreUpdate
// discards it.
void GHWorldCode_NavigationRequests::CancelRequest(uint64_t id)
{
    auto pending = std::find_if(m_apPending.begin(), m_apPending.end(),
                                [id](const auto& job) { return job->m_Request.m_ullId == id; });
    if (pending != m_apPending.end())
    {
        MXRefPtr<GHJob_ProcessNavigation> job = std::move(*pending);
        m_apPending.erase(pending);
        Recycle(std::move(job));
    }
    if (auto stored = m_Results.find(id); stored != m_Results.end())
        m_SpareNodes.push_back(m_Results.extract(stored));
    // Filed, nobody would ever take it: it would stay for the whole mission.
    for (const MXRefPtr<GHJob_ProcessNavigation>& job : m_apInFlight)
        if (job->m_Request.m_ullId == id)
            job->m_Request.m_bCancelled = true;
}

// Leaves out untouched while there is no result, so the caller has to set it up beforehand. A
// result can be taken once, as its node goes back to the spares.
void GHWorldCode_NavigationRequests::TakeResult(uint64_t id, tRequestResult& out)
{
    auto stored = m_Results.find(id);
    if (stored == m_Results.end())
        return;
    out = stored->second;
    m_SpareNodes.push_back(m_Results.extract(stored));
}

// The job is taken by value and callers move theirs in, so a count of 1 means that this parameter
// is the last holder. A caller that kept its own reference would prevent the reuse.
void GHWorldCode_NavigationRequests::Recycle(MXRefPtr<GHJob_ProcessNavigation> job)
{
    job->m_Request.Unwatch();
    // A job the job system still holds cannot be reused yet; it goes with its last reference.
    if (job->GetRefCount() == 1)
        m_apSpare.push_back(std::move(job));
}

void GHWorldCode_NavigationRequests::PreUpdate(float)
{
    // The physics group is waited for every update, batch or not.
    if (MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance())
    {
        // A negative group is treated as 0, which stands for no group and so for no wait.
        m_ulJobGroup = static_cast<uint32_t>(std::max(physics->GetJobGroup(), 0));
        m_bBatchStarted = m_ulJobGroup != 0;
    }
    WaitForBatch();
    for (MXRefPtr<GHJob_ProcessNavigation>& job : m_apInFlight)
    {
        const uint64_t id = job->m_Request.m_ullId;
        if (job->m_Request.m_bCancelled)
        {
            Recycle(std::move(job));
            continue;
        }
        // A requester gone while its search ran gets nothing, whichever finished first.
        if (!job->m_Request.m_pActor)
            job->m_Result = tRequestResult();
        if (auto stored = m_Results.find(id); stored != m_Results.end())
            stored->second = job->m_Result;
        else if (!m_SpareNodes.empty())
        {
            // An extracted node may be given a new key and put back, which files the result
            // without allocating a map node.
            auto node = std::move(m_SpareNodes.back());
            m_SpareNodes.pop_back();
            node.key() = id;
            node.mapped() = job->m_Result;
            m_Results.insert(std::move(node));
        }
        else
            m_Results.emplace(id, job->m_Result);
        Recycle(std::move(job));
    }
    // The entries were moved from or skipped over in the loop, and the list must be empty before
    // the next batch is gathered.
    m_apInFlight.clear();
}

void GHWorldCode_NavigationRequests::Update_PostActorComponents(float)
{
    for (MXRefPtr<GHJob_ProcessNavigation>& job : m_apPending)
        m_apInFlight.push_back(std::move(job));
    m_apPending.clear();
    if (m_apInFlight.empty())
        return;
    // A kept composite is reused once the job system has let go of it; a worker may hold the last one a
    // little after the wait, so a second one is made then and both are kept.
    m_pComposite = nullptr;
    // m_pComposite was cleared first because it holds a reference of its own: a free composite
    // would otherwise count 2 and be passed over.
    for (const MXRefPtr<MXJob_Composite>& composite : m_apComposites)
        if (composite->GetRefCount() == 1)
        {
            m_pComposite = composite;
            break;
        }
    if (!m_pComposite)
    {
        m_pComposite = new MXJob_Composite;
        m_apComposites.push_back(m_pComposite);
    }
    m_pComposite->m_apJobs.clear();
    // m_apInFlight keeps its references to these jobs until PreUpdate has waited for the batch.
    for (const MXRefPtr<GHJob_ProcessNavigation>& job : m_apInFlight)
        m_pComposite->m_apJobs.push_back(job.get());
    MXJobSystem* jobs = GetJobSystem();
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    if (!jobs || !physics)
    {
        // Without workers the batch runs at once; its results still appear at the next update.
        m_pComposite->Run();
        return;
    }
    GHResolveNavTags();
    m_ulJobGroup = static_cast<uint32_t>(std::max(physics->GetJobGroup(), 0));
    if (m_ulJobGroup == 0)
    {
        m_pComposite->Run();
        return;
    }
    m_pComposite->SetJobGroupId(m_ulJobGroup);
    m_pComposite->SetThreadHint(0);
    // Set before the job is handed over, so that WaitForBatch waits from the moment a worker could
    // start.
    m_bBatchStarted = true;
    jobs->AddJob(m_pComposite.get(), true);
}
