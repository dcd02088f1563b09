// The particles process owns every running particle effect and advances them once per frame on the job
// workers, 100 layers a job. It is also the process-wide particle service (MXParticleInterface): the
// particle-shape component creates, hides and releases effects through it and the render passes wait for
// the frame's particle work before they read particles.
#pragma once

#include "Foundation/MXCriticalSection.h"
#include "Geometry/MXPlane.h"
#include "JobSystem/MXJob.h"
#include "Particles/MXParticleEffect.h"
#include "ProcessManager/MXProcess.h"
#include "Rendering/MXParticleInterface.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

class MXJobSystem;
class MXParticleRenderBinding;
class MXRenderCamera;

class MXParticleUpdateJob final : public MXJob
{
public:
    // Fatal without a frustum list; empties the batch.
    void Init(float fTimeStep, const std::vector<tFrustum>* pFrustums);
    void AddLayer(MXParticleLayer* pLayer) { m_apLayers.push_back(pLayer); }
    size_t GetLayerCount() const { return m_apLayers.size(); }
    void Run() override;
    const char* GetName() const override { return "Particle Update"; }

    // Layers farther than this from every frustum keep their particles frozen.
    static constexpr float kFreezeDistance = 2500.0f;

private:
    std::vector<MXParticleLayer*> m_apLayers;
    float m_fTimeStep = 0.0f;
    const std::vector<tFrustum>* m_pFrustums = nullptr;
};

class MXParticlesProcess final : public MXProcess, public MXParticleInterface
{
    MX_DECLARE_TYPE(MXParticlesProcess)

    static constexpr uint32_t kLayersPerJob = 100;
    static constexpr uint32_t kInitialJobs = 4096;

    MXParticlesProcess();
    ~MXParticlesProcess() override;

    // The published service, or null.
    static MXParticlesProcess* GetInstance()
    {
        return static_cast<MXParticlesProcess*>(MXParticleInterface::GetInstance());
    }

    void Update() override;
    // One update with the given time step (Update reads the simulation time).
    void UpdateWithStep(float fTimeStep);

    void BindRenderer(MXParticleRenderBinding* pBinding) override;
    void UnbindRenderer() override;
    MXParticleEffect* CreateEffect(MXProjectData_Core_Raw_ParticleSystem* const* ppSystem,
                                   const MXVector3& vPosition, const MXMatrix3x3& mOrientation, float fScale,
                                   bool bMirrored) override;
    void SetEffectState(MXParticleEffect* pEffect, bool bDisabled) override;
    void ReleaseEffect(MXParticleEffect* pEffect) override;
    bool WaitForUpdate() override;

    // What the last update did, for tests and statistics.
    uint32_t GetLastJobCount() const { return m_ulLastJobCount; }
    const MXParticleUpdateJob* GetJob(uint32_t index) const { return m_apJobPool[index].get(); }
    size_t GetJobPoolSize() const { return m_apJobPool.size(); }
    const std::vector<MXParticleEffect*>& GetActiveEffects() const { return m_apActive; }
    // Whether this process made the effect and has not deleted it: a draw may meet a pointer that a render
    // pass's frame slot kept from before a world change.
    bool IsLive(const MXParticleEffect* effect);

private:
    void AddJobs(uint32_t count);
    void RemoveFromActive(MXParticleEffect* pEffect);

    MXParticleRenderBinding* m_pRenderBinding = nullptr;
    std::vector<MXParticleEffect*> m_apActive;
    std::vector<MXParticleEffect*> m_apRelease;
    std::vector<MXParticleEffect*> m_apPending;
    // Every effect made and not yet deleted, listed or not (a disabled one is in no list): the process
    // deletes what is left when it goes, as their owners may outlive it.
    std::unordered_set<MXParticleEffect*> m_Made;
    std::vector<tFrustum> m_aFrustums;
    uint32_t m_ulJobGroup = 0;
    std::vector<MXRefPtr<MXParticleUpdateJob>> m_apJobPool;
    MXCriticalSection m_PendingLock;
    bool m_bFewProcessors = false;
    MXJobSystem* m_pJobSystem = nullptr;
    uint32_t m_ulLastJobCount = 0;
    uint32_t m_ulEffectSerial = 0; // seeds of effects, in creation order
    std::vector<MXParticleLayer*> m_apFrameLayers;
    std::vector<MXRenderCamera*> m_apCameras;
};
