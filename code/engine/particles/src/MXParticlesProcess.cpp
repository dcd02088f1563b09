/*
 * Creates, steps and deletes particle effects, running their layers on the framework's job system.
 * New or enabled effects wait in a pending list and released ones in a release list, until
 * UpdateWithStep moves them into or out of the active list. That update waits for the previous
 * jobs first, then refreshes the active effects, gathers their layers and the camera frustums, and
 * shares the layers out over pooled jobs. The jobs borrow raw pointers to the layers and to one
 * common frustum list, so neither may go away or change before WaitForUpdate returns.
 */
#include "Particles/MXParticlesProcess.h"

#include "Foundation/MXError.h"
#include "Foundation/MXThread.h"
#include "Framework/MXFramework.h"
#include "Framework/MXSimulationTime.h"
#include "JobSystem/MXJobSystem.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRendererInterface.h"
#include "Rendering/MXRendererProcess.h"

#include <algorithm>

MX_IMPLEMENT_TYPE(MXParticlesProcess, MXProcess)

namespace
{
MXJobSystem* FrameworkJobSystem()
{
    MXFramework* framework = MXFramework::GetInstance();
    if (!framework)
        MXFatal("The particles process needs the framework's job system");
    return framework->GetJobSystem();
}
} // namespace

// --- Update job --------------------------------------------------------------------------------------------

void MXParticleUpdateJob::Init(float fTimeStep, const std::vector<tFrustum>* pFrustums)
{
    // The job stores only the pointer, so the list must outlive the run. An empty list is
    // accepted, a null one is not.
    if (!pFrustums)
        MXFatal("Invalid Arguments");
    m_apLayers.clear();
    m_fTimeStep = fTimeStep;
    m_pFrustums = pFrustums;
}

void MXParticleUpdateJob::Run()
{
    for (MXParticleLayer* layer : m_apLayers)
    {
        // Without a single frustum no layer advances, not even one in local space or marked as
        // always updating.
        if (m_pFrustums->empty())
            continue;
        const MXProjectData_Core_Raw_ParticleLayer& definition = *layer->m_pDefinition;
        bool update = definition.m_bLocalSpace || definition.m_bAlwaysUpdate;
        if (!update)
        {
            // The box grows by kFreezeDistance at both ends of each axis, so a layer just out of
            // view still runs. With a distance of 10, an extent of 0 to 4 is tested as -10 to 14.
            MXAABB box = layer->GetBoundingBox();
            const MXVector3 grow(kFreezeDistance, kFreezeDistance, kFreezeDistance);
            box.m_vMin = box.m_vMin - grow;
            box.m_vMax = box.m_vMax + grow;
            for (const tFrustum& frustum : *m_pFrustums)
            {
                if (MXFrustumOverlapsAABB(frustum.m_aPlanes, box))
                {
                    update = true;
                    break;
                }
            }
        }
        // A layer left out keeps its state as it was, and the time it misses is not passed to it
        // later.
        if (update)
            layer->Update(m_fTimeStep);
    }
}

// --- Process -----------------------------------------------------------------------------------------------

MXParticlesProcess::MXParticlesProcess()
{
    m_pJobSystem = FrameworkJobSystem();
    // One group serves all the jobs of this process, so a single wait covers a whole frame.
    m_ulJobGroup = m_pJobSystem->AcquireJobGroup();
    m_apJobPool.reserve(kInitialJobs);
    AddJobs(kInitialJobs);
    m_bFewProcessors = MXThread::GetUsableProcessorCount() <= 2;
    m_apFrameLayers.reserve(kInitialJobs);
    m_apCameras.reserve(8);
}

MXParticlesProcess::~MXParticlesProcess()
{
    // Releasing the group waits for its jobs first.
    m_pJobSystem->ReleaseJobGroup(m_ulJobGroup);
    // Effects left belong to nobody else now, disabled ones included: end them here rather than leak them.
    MXScopedLock lock(m_PendingLock);
    for (MXParticleEffect* effect : m_Made)
    {
        // Marked as unlisted and dead before the delete, so that the effect's destructor finds it
        // in that state.
        effect->m_iListIndex = -1;
        effect->m_bDead = true;
        delete effect;
    }
    m_Made.clear();
    m_apPending.clear();
}

void MXParticlesProcess::AddJobs(uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        m_apJobPool.emplace_back(new MXParticleUpdateJob);
}

void MXParticlesProcess::BindRenderer(MXParticleRenderBinding* pBinding)
{
    // A second binding is refused until UnbindRenderer has cleared the first.
    if (m_pRenderBinding)
        MXFatal("Particle process already has render bindings");
    m_pRenderBinding = pBinding;
}

void MXParticlesProcess::UnbindRenderer()
{
    m_pRenderBinding = nullptr;
}

MXParticleEffect* MXParticlesProcess::CreateEffect(MXProjectData_Core_Raw_ParticleSystem* const* ppSystem,
                                                   const MXVector3& vPosition,
                                                   const MXMatrix3x3& mOrientation, float fScale,
                                                   bool bMirrored)
{
    // The lock covers the serial counter too, so effects created on two threads cannot get the
    // same number.
    MXScopedLock lock(m_PendingLock);
    auto* effect = new MXParticleEffect(++m_ulEffectSerial);
    effect->Setup(ppSystem, vPosition, mOrientation, fScale, bMirrored);
    // Set together with the push, so that enabling the effect before the next update does not
    // queue it twice.
    effect->m_bPending = true;
    m_apPending.push_back(effect);
    m_Made.insert(effect);
    return effect;
}

void MXParticlesProcess::RemoveFromActive(MXParticleEffect* pEffect)
{
    const int32_t index = pEffect->m_iListIndex;
    if (index < 0 || static_cast<size_t>(index) >= m_apActive.size() || m_apActive[index] != pEffect)
        return;
    // The last entry fills the gap, so nothing is shifted but the order changes: removing A from
    // A, B, C leaves C, B. If the effect is itself the last entry, its index is rewritten here, so
    // the reset to -1 has to come afterwards.
    MXParticleEffect* last = m_apActive.back();
    m_apActive[index] = last;
    last->m_iListIndex = index;
    m_apActive.pop_back();
    pEffect->m_iListIndex = -1;
}

void MXParticlesProcess::SetEffectState(MXParticleEffect* pEffect, bool bDisabled)
{
    if (!pEffect)
        return;
    MXScopedLock lock(m_PendingLock);
    // A pending effect stays in the pending list when disabled. The next update reads this flag
    // and drops it, or lists it if it has been enabled again by then.
    pEffect->m_bDisabled = bDisabled;
    if (bDisabled)
    {
        RemoveFromActive(pEffect);
        return;
    }
    // Enabling an effect that is already listed must not list it twice.
    if (pEffect->m_bPending || pEffect->m_iListIndex != -1 || pEffect->m_bDead)
        return;
    pEffect->m_bPending = true;
    m_apPending.push_back(pEffect);
}

bool MXParticlesProcess::IsLive(const MXParticleEffect* effect)
{
    MXScopedLock lock(m_PendingLock);
    // The address is looked up but never followed, so a pointer to a deleted effect may be passed.
    return m_Made.count(const_cast<MXParticleEffect*>(effect)) != 0;
}

void MXParticlesProcess::ReleaseEffect(MXParticleEffect* pEffect)
{
    if (!pEffect || pEffect->m_bDead)
        return;
    // The flag keeps an effect from entering the release list twice. The delete itself waits for
    // the next update, because running jobs may still use the layers.
    pEffect->m_bDead = true;
    m_apRelease.push_back(pEffect);
}

bool MXParticlesProcess::WaitForUpdate()
{
    // The wait takes a bit mask of groups: group 3 becomes 1u << 3 = 8.
    return m_pJobSystem->WaitForGroups(1u << m_ulJobGroup, nullptr, false);
}

void MXParticlesProcess::Update()
{
    UpdateWithStep(MXSimulationTime::GetDeltaTime());
}

void MXParticlesProcess::UpdateWithStep(float fTimeStep)
{
    // The previous frame's jobs hold layers of effects this update may delete, and jobs are reused.
    WaitForUpdate();

    {
        MXScopedLock lock(m_PendingLock);
        for (MXParticleEffect* effect : m_apPending)
        {
            // Cleared for skipped effects as well, otherwise a disabled one could never be queued
            // again.
            effect->m_bPending = false;
            if (effect->m_bDisabled || effect->m_bDead || effect->m_iListIndex != -1)
                continue;
            effect->m_iListIndex = static_cast<int32_t>(m_apActive.size());
            m_apActive.push_back(effect);
        }
        m_apPending.clear();
    }

    for (MXParticleEffect* effect : m_apRelease)
    {
        RemoveFromActive(effect);
        // A released effect may still wait in the pending list (enabled, then released before an update).
        {
            MXScopedLock lock(m_PendingLock);
            m_apPending.erase(std::remove(m_apPending.begin(), m_apPending.end(), effect), m_apPending.end());
            m_Made.erase(effect);
        }
        delete effect;
    }
    m_apRelease.clear();

    m_apFrameLayers.clear();
    for (MXParticleEffect* effect : m_apActive)
    {
        // When Refresh returns false the effect adds no layers this frame but stays active.
        if (effect->Refresh())
            m_apFrameLayers.insert(m_apFrameLayers.end(), effect->GetLayers().begin(),
                                   effect->GetLayers().end());
    }

    // Without an explicit binding the running renderer gives the cameras.
    m_aFrustums.clear();
    MXParticleRenderBinding* binding = m_pRenderBinding;
    if (!binding)
        binding = MXRendererProcess::GetInstance();
    if (binding)
    {
        m_apCameras.clear();
        binding->CollectCameras(m_apCameras);
        for (MXRenderCamera* camera : m_apCameras)
        {
            if (camera)
                m_aFrustums.push_back(camera->GetFrustum());
        }
    }

    const uint32_t layerCount = static_cast<uint32_t>(m_apFrameLayers.size());
    // Rounds up so that a partly filled job is counted. With 4 layers per job, 9 layers give (9 +
    // 3) / 4 = 3 jobs, holding layers 0-3, 4-7 and 8; no layers give no jobs.
    const uint32_t jobCount = (layerCount + kLayersPerJob - 1) / kLayersPerJob;
    m_ulLastJobCount = jobCount;
    for (uint32_t k = 0; k < jobCount; ++k)
    {
        // Growing the pool moves only the pointers it holds, so jobs already queued this frame
        // keep their addresses.
        if (k >= m_apJobPool.size())
            AddJobs(64);
        MXParticleUpdateJob* job = m_apJobPool[k].get();
        job->Init(fTimeStep, &m_aFrustums);
        const uint32_t end = std::min(layerCount, (k + 1) * kLayersPerJob);
        for (uint32_t i = k * kLayersPerJob; i < end; ++i)
            job->AddLayer(m_apFrameLayers[i]);
        job->SetJobGroupId(m_ulJobGroup);
        job->SetThreadHint(m_bFewProcessors ? 3 : 0);
        m_pJobSystem->AddJob(job, k + 1 == jobCount);
    }
}
