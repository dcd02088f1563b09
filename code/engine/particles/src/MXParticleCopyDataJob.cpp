#include "Particles/MXParticleCopyDataJob.h"

#include <algorithm>
#include <cstring>

void MXParticleCopyDataJob::Run()
{
    static constexpr float kCorners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    const uint32_t end = std::min<uint32_t>(m_ulEnd, static_cast<uint32_t>(m_Tasks.size()));
    for (uint32_t t = m_ulFirst; t < end; ++t)
    {
        const MXParticleCopyTask& task = m_Tasks[t];
        uint8_t* out = task.m_pDestination;
        uint32_t written = 0;
        for (int32_t i = 0; i < task.m_iSlotCount; ++i)
        {
            const tParticle& p = task.m_pParticles[i];
            if (!p.m_bAlive)
                continue;
            float record[20];
            record[0] = p.m_vPosition.x;
            record[1] = p.m_vPosition.y;
            record[2] = p.m_vPosition.z;
            record[3] = p.m_fSize;
            for (int c = 0; c < 4; ++c)
                record[4 + c] = static_cast<float>(static_cast<uint32_t>(p.m_aucColor[c]) *
                                                   task.m_aucColorMultiplier[c] / 255u) /
                                255.0f;
            if (task.m_bStretched)
            {
                record[8] = p.m_vStretch.x;
                record[9] = p.m_vStretch.y;
                record[10] = p.m_vStretch.z;
            }
            else
            {
                record[8] = p.m_fAngle;
                record[9] = 0.0f;
                record[10] = 0.0f;
            }
            record[11] = task.m_fLayerValue;
            record[12] = static_cast<float>(p.m_ucFrame);
            record[13] = 0.0f;
            record[14] = 0.0f;
            record[15] = p.m_fAngle;
            record[16] = p.m_vNormal.x;
            record[17] = p.m_vNormal.y;
            record[18] = p.m_vNormal.z;
            record[19] = 0.0f;
            if (m_bInstanced)
            {
                std::memcpy(out, record, kInstanceStride);
                out += kInstanceStride;
            }
            else
            {
                for (const auto& corner : kCorners)
                {
                    std::memcpy(out, record, kInstanceStride);
                    std::memcpy(out + kInstanceStride, corner, sizeof(corner));
                    out += kCornerStride;
                }
            }
            ++written;
        }
        if (task.m_iOutput >= 0 && static_cast<size_t>(task.m_iOutput) < m_Outputs.size())
            m_Outputs[task.m_iOutput].m_ulParticleCount = written;
    }
}
