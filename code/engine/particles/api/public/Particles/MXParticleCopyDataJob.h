// Turns the live particles of a run of layer tasks into vertex data for the particle pass: one 80-byte
// record per particle (instanced, expanded by a geometry shader) or four 88-byte corner vertices. Tasks
// write disjoint ranges and their own output record, so several jobs may run at once.
#pragma once

#include "JobSystem/MXJob.h"
#include "Particles/MXParticleEffect.h"

#include <cstdint>
#include <vector>

struct MXParticleCopyTask
{
    float m_fLayerValue = 1.0f; // the layer's quad aspect
    uint8_t m_bStretched = 0;   // distorted layers pass their stretch vector
    uint8_t m_aucColorMultiplier[4] = {255, 255, 255, 255};
    const tParticle* m_pParticles = nullptr;
    uint8_t* m_pDestination = nullptr; // room for every slot
    int32_t m_iSlotCount = 0;
    int32_t m_iOutput = 0; // index of the output record
};

struct MXParticleCopyOutput
{
    uint32_t m_ulParticleCount = 0;
};

class MXParticleCopyDataJob final : public MXJob
{
public:
    static constexpr uint32_t kInstanceStride = 80;
    static constexpr uint32_t kCornerStride = 88;
    static constexpr uint32_t kTasksPerJob = 50;

    MXParticleCopyDataJob(const std::vector<MXParticleCopyTask>& tasks,
                          std::vector<MXParticleCopyOutput>& outputs, uint32_t ulFirst, uint32_t ulEnd,
                          bool bInstanced)
        : m_Tasks(tasks), m_Outputs(outputs), m_ulFirst(ulFirst), m_ulEnd(ulEnd), m_bInstanced(bInstanced)
    {
    }
    void Run() override;
    const char* GetName() const override { return "MXParticleCopyDataJob"; }

private:
    const std::vector<MXParticleCopyTask>& m_Tasks;
    std::vector<MXParticleCopyOutput>& m_Outputs;
    uint32_t m_ulFirst;
    uint32_t m_ulEnd;
    bool m_bInstanced;
};
