/*
 * Packs the live particles of a range of tasks into float records. Run picks one of four CopyTask
 * instances for a task, by the job's instancing flag and the task's stretch flag. CopyTask walks
 * the task's slots, skips the dead ones and writes the rest back to back through WriteRecord. A
 * record is twenty floats, written once per particle or four times with a corner appended. The
 * task's particle count then goes to the output entry it names.
 */
#include "Particles/MXParticleCopyDataJob.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <emmintrin.h>

namespace
{
struct tRecordConstants
{
    __m128i m_Multiplier; // the layer's colour multiplier, four 16-bit lanes
    __m128 m_LayerValue;  // (0, 0, 0, layer value)
};

// The colour bytes times the multiplier / 255, truncated, as unit floats: exactly
// float(colour * multiplier / 255) / 255.0f per channel. (x * 0x8081) >> 23 is x / 255 for every product
// of two bytes.
inline __m128 Tint(const uint8_t* colour, __m128i multiplier)
{
    int32_t bytes;
    std::memcpy(&bytes, colour, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
    // Two bytes multiply to at most 65025, which still fits an unsigned 16-bit lane. Taking the
    // high half shifts by 16 and the 7 more make 23: colour 200 with multiplier 128 gives 25600,
    // then 100, then 100 / 255 = 0.392.
    const __m128i product = _mm_mullo_epi16(words, multiplier);
    const __m128i quotient = _mm_srli_epi16(_mm_mulhi_epu16(product, _mm_set1_epi16(int16_t(0x8081))), 7);
    return _mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(quotient, zero)), _mm_set1_ps(255.0f));
}

// Runs of neighbouring fields are loaded sixteen bytes at a time: position and size, stretch and angle,
// the normal (and the colour bytes after it, masked off).
static_assert(sizeof(MXVector3) == 12);
static_assert(offsetof(tParticle, m_fSize) == offsetof(tParticle, m_vPosition) + 12);
static_assert(offsetof(tParticle, m_fAngle) == offsetof(tParticle, m_vStretch) + 12);
static_assert(offsetof(tParticle, m_vNormal) + 16 <= sizeof(tParticle));

template <bool kStretched>
inline void WriteRecord(uint8_t* out, const tParticle& p, const tRecordConstants& k)
{
    const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 placement = _mm_loadu_ps(&p.m_vPosition.x);
    const __m128 tint = Tint(p.m_aucColor, k.m_Multiplier);
    const __m128 angle = _mm_set_ss(p.m_fAngle);
    // The OR can merge the two because lane 3 is zero bits on the left and lanes 0 to 2 are zero
    // in m_LayerValue. Unstretched records hold (angle, 0, 0, layer value).
    const __m128 shape =
        _mm_or_ps(kStretched ? _mm_and_ps(_mm_loadu_ps(&p.m_vStretch.x), xyz) : angle, k.m_LayerValue);
    // Gives (frame, 0, 0, angle), so stretched records carry the angle too.
    const __m128 frame =
        _mm_movelh_ps(_mm_set_ss(static_cast<float>(p.m_ucFrame)), _mm_unpacklo_ps(_mm_setzero_ps(), angle));
    const __m128 normal = _mm_and_ps(_mm_loadu_ps(&p.m_vNormal.x), xyz);
    auto* floats = reinterpret_cast<float*>(out);
    _mm_storeu_ps(floats, placement);
    _mm_storeu_ps(floats + 4, tint);
    _mm_storeu_ps(floats + 8, shape);
    _mm_storeu_ps(floats + 12, frame);
    _mm_storeu_ps(floats + 16, normal);
}

constexpr float kCorners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
static_assert(MXParticleCopyDataJob::kInstanceStride == 20 * sizeof(float) &&
              MXParticleCopyDataJob::kCornerStride ==
                  MXParticleCopyDataJob::kInstanceStride + sizeof(kCorners[0]));

// One task's live particles; the number written.
template <bool kInstanced, bool kStretched> uint32_t CopyTask(const MXParticleCopyTask& task)
{
    // Read once: the stores below may alias anything.
    const uint8_t* multiplier = task.m_aucColorMultiplier;
    const tRecordConstants constants = {
        _mm_setr_epi16(multiplier[0], multiplier[1], multiplier[2], multiplier[3], 0, 0, 0, 0),
        _mm_setr_ps(0.0f, 0.0f, 0.0f, task.m_fLayerValue)};
    const tParticle* const particles = task.m_pParticles;
    const int32_t slots = task.m_iSlotCount;
    uint8_t* out = task.m_pDestination;
    uint32_t written = 0;
    for (int32_t i = 0; i < slots; ++i)
    {
        const tParticle& p = particles[i];
        if (!p.m_bAlive)
            continue;
        if constexpr (kInstanced)
        {
            WriteRecord<kStretched>(out, p, constants);
            out += MXParticleCopyDataJob::kInstanceStride;
        }
        else
        {
            // Each corner repeats the full record and adds its two floats, 88 bytes, so a particle
            // takes 352.
            for (const auto& corner : kCorners)
            {
                WriteRecord<kStretched>(out, p, constants);
                std::memcpy(out + MXParticleCopyDataJob::kInstanceStride, corner, sizeof(corner));
                out += MXParticleCopyDataJob::kCornerStride;
            }
        }
        // Counts particles, not records: one even when four corners were written.
        ++written;
    }
    return written;
}
} // namespace

// Handles the tasks from m_ulFirst up to m_ulEnd, cut to the number of tasks. An output index that
// is negative or past m_Outputs drops the count, though the particles are still written.
void MXParticleCopyDataJob::Run()
{
    const uint32_t end = std::min<uint32_t>(m_ulEnd, static_cast<uint32_t>(m_Tasks.size()));
    uint32_t (*const copy[2])(const MXParticleCopyTask&) = {
        m_bInstanced ? CopyTask<true, false> : CopyTask<false, false>,
        m_bInstanced ? CopyTask<true, true> : CopyTask<false, true>};
    for (uint32_t t = m_ulFirst; t < end; ++t)
    {
        const MXParticleCopyTask& task = m_Tasks[t];
        const uint32_t written = copy[task.m_bStretched != 0 ? 1 : 0](task);
        if (task.m_iOutput >= 0 && static_cast<size_t>(task.m_iOutput) < m_Outputs.size())
            m_Outputs[task.m_iOutput].m_ulParticleCount = written;
    }
}
