/*
 * Simulates particle effects on the CPU. An effect builds one emitter and one layer per layer
 * definition; a layer owns an array of particle slots and its own random generator. Update places
 * the layer, steps the live particles and then lets the emitter spawn new ones, which are aged by
 * part of the step through the same StepParticles. PrepareStep has to run before StepParticles, as
 * it computes the friction, gravity and displacement the step reads. Kill and TakeFreeSlot recycle
 * slots, and Refresh rebuilds the layers when the particle data behind the effect changes.
 */
#include "Particles/MXParticleEffect.h"

#include "Foundation/MXError.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

#include <emmintrin.h>

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kDegreesToRadians = kPi / 180.0f;

// Scales to the length; a zero length gives the zero vector, a zero vector stays as it is (with a warning).
void SetLength(MXVector3& v, float length)
{
    if (length == 0.0f)
    {
        v = MXVector3(0.0f, 0.0f, 0.0f);
        return;
    }
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f)
    {
        MXWarning("Tried to set length on null vector!");
        return;
    }
    // A negative length makes the factor negative and so flips the vector. The fixed-length
    // stretch relies on this to point against the velocity.
    const float factor = length / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    v = MXVector3(v.x * factor, v.y * factor, v.z * factor);
}

bool IsNonZero(const MXVector3& v)
{
    return !(v.x == 0.0f && v.y == 0.0f && v.z == 0.0f);
}

// Treats v as coordinates along the matrix rows, so (1, 0, 0) gives row 0. This takes a vector
// from the layer's or effect's own axes to the world; PrepareStep goes the other way with dot
// products.
MXVector3 RowsTimes(const MXMatrix3x3& m, const MXVector3& v)
{
    return m.GetRow(0) * v.x + m.GetRow(1) * v.y + m.GetRow(2) * v.z;
}

// The four channels at once: each byte = clamp(c, 0, 1) x 255 truncated (NaN reads 0), times the base
// colour's byte / 255 truncated; (x * 0x8081) >> 23 is x / 255 for every product of two bytes.
inline void TintOverLife(const MXColorF& c, const uint8_t* base, uint8_t* out)
{
    static_assert(sizeof(MXColorF) == 4 * sizeof(float));
    // The operand order matters: _mm_max_ps returns its second operand when one is NaN, which is
    // the zero here. A channel of 0.5 becomes 127, and with a base byte of 200 the result is 25400
    // / 255 = 99.
    const __m128 unit = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(&c.r), _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128i bytes = _mm_cvttps_epi32(_mm_mul_ps(unit, _mm_set1_ps(255.0f)));
    int32_t baseBytes;
    std::memcpy(&baseBytes, base, 4);
    const __m128i baseWords = _mm_unpacklo_epi8(_mm_cvtsi32_si128(baseBytes), _mm_setzero_si128());
    const __m128i product = _mm_mullo_epi16(_mm_packs_epi32(bytes, bytes), baseWords);
    const __m128i quotient = _mm_srli_epi16(_mm_mulhi_epu16(product, _mm_set1_epi16(int16_t(0x8081))), 7);
    const int32_t tinted = _mm_cvtsi128_si32(_mm_packus_epi16(quotient, quotient));
    std::memcpy(out, &tinted, 4);
}

// A count from data: negative, NaN and huge values are kept within what the drawing pass can hold.
uint32_t ClampedCount(float value)
{
    // Written as a negated comparison so that NaN also ends here. Both range checks come before
    // the cast, because converting a float outside the range of uint32_t is undefined.
    if (!(value > 0.0f))
        return 0;
    return value >= static_cast<float>(MXParticleLayer::kMaxCapacity) ? MXParticleLayer::kMaxCapacity
                                                                      : static_cast<uint32_t>(value);
}
} // namespace

// --- Emitter -----------------------------------------------------------------------------------------------

MXParticleEmitter::MXParticleEmitter(const MXProjectData_Core_Raw_ParticleEmitter* pDefinition)
    : m_pDefinition(pDefinition)
{
}

MXParticleEmitter::~MXParticleEmitter() = default;

void MXParticleEmitter::SetSkinnedMeshResult(MXSkinnedMeshResult* pResult)
{
    m_pSkinnedResult = pResult;
}

// Sets the start position by emitter shape. SpawnParticle must have marked the particle alive
// beforehand, since the mesh case may kill it again and that has to stick.
void MXParticleEmitter::PlaceParticle(tParticle& particle, MXParticleLayer& layer)
{
    const MXProjectData_Core_Raw_ParticleLayer& definition = *layer.m_pDefinition;
    const float scale = layer.m_fScale;
    const MXVector3& size = m_pDefinition->m_vSizeOrRadius;
    const MXMatrix3x3& axes = layer.m_mEmissionOrientation;
    // 0xFFFF stands for no source vertex; StepRun uses it to tell particles that follow the
    // layer's movement from those that follow a mesh vertex.
    particle.m_usSourceVertex = 0xFFFF;
    // In world space the base lies between the emitter's last position and the present one: from x
    // = 2 to x = 6 with a factor of 0.25 it is x = 3. In local space it stays at the origin.
    MXVector3 base(0.0f, 0.0f, 0.0f);
    if (!definition.m_bLocalSpace)
        base = m_vPreviousPosition +
               (layer.m_vWorldPosition - m_vPreviousPosition) * definition.m_fApplyEmitterSpeed;
    switch (m_pDefinition->m_eType)
    {
    case PARTICLE_EMITTER_POINT:
        particle.m_vPosition = base;
        break;
    case PARTICLE_EMITTER_SPHERE:
        // DrawRandomVector returns a vector of exactly this length, so particles start on the
        // sphere's surface and not inside it.
        particle.m_vPosition = base + layer.DrawRandomVector(scale * size.x);
        break;
    case PARTICLE_EMITTER_BOX:
    {
        // Drawn in separate statements because C++ leaves the evaluation order of function
        // arguments open. Drawing inside the constructor call could change the sequence a seed
        // produces.
        const float a = layer.GetRandom(-1.0f, 1.0f) * size.x * scale;
        const float b = layer.GetRandom(-1.0f, 1.0f) * size.y * scale;
        const float c = layer.GetRandom(-1.0f, 1.0f) * size.z * scale;
        particle.m_vPosition =
            definition.m_bLocalSpace ? MXVector3(a, b, c) : base + RowsTimes(axes, MXVector3(a, b, c));
        break;
    }
    case PARTICLE_EMITTER_MESH:
    {
        MXSkinnedMeshResult* result = m_pSkinnedResult.get();
        if (result)
            result->EnsureReady();
        // Without positions there is nothing to pick from, and the modulo below would divide by
        // zero. The slot goes back to the free list and the rest of the spawn only writes to a
        // dead particle.
        if (!result || result->GetPositions().empty())
        {
            layer.Kill(particle);
            return;
        }
        const std::vector<MXVector3>& positions = result->GetPositions();
        const uint32_t index = layer.DrawRandomIndex() % static_cast<uint32_t>(positions.size());
        particle.m_vPosition = positions[index] * scale;
        // Capped at 0xFFFE so that a high index in a large mesh is not taken for the no-vertex
        // mark.
        particle.m_usSourceVertex = static_cast<uint16_t>(std::min<uint32_t>(index, 0xFFFE));
        break;
    }
    case PARTICLE_EMITTER_PLANE:
    {
        const float u1 = layer.GetRandom(-1.0f, 1.0f);
        const float u2 = layer.GetRandom(-1.0f, 1.0f);
        if (definition.m_bLocalSpace)
            particle.m_vPosition = MXVector3(0.0f, u1 * size.x, u2 * size.y);
        else
            particle.m_vPosition =
                base + (axes.GetRow(1) * (u1 * size.x) + axes.GetRow(2) * (u2 * size.y)) * scale;
        break;
    }
    default:
        break;
    }
}

// Returns a velocity, not a unit direction: its length is a speed drawn from the definition. A
// negative cone angle means any direction. Otherwise the cone opens around row 0 of the emission
// axes, or around the x axis in local space.
MXVector3 MXParticleEmitter::DrawEmissionDirection(MXParticleLayer& layer)
{
    const MXProjectData_Core_Raw_ParticleLayer& definition = *layer.m_pDefinition;
    if (m_pDefinition->m_fConeAngle < 0.0f)
        return layer.DrawRandomVector(layer.DrawRandom(definition.m_Speed));
    const float azimuth = layer.GetRandom(0.0f, 1.0f) * 2.0f * kPi;
    // The angle away from the cone's axis, between the minimum and the cone angle. With a minimum
    // of 10, a cone of 30 and a draw of 0.5 it is 20 degrees.
    const float polar =
        (layer.GetRandom(0.0f, 1.0f) * (m_pDefinition->m_fConeAngle - m_pDefinition->m_fMinAngle) +
         m_pDefinition->m_fMinAngle) *
        kDegreesToRadians;
    float sideY = std::sin(polar) * std::cos(azimuth);
    float sideZ = std::sin(polar) * std::sin(azimuth);
    // A constraint flattens the cone into a plane by dropping one sideways part. SetLength below
    // restores the drawn speed, so flattened particles are not slower.
    if (m_pDefinition->m_eConeConstraint == PARTICLE_EMITTER_CONE_YAW)
        sideZ = 0.0f;
    else if (m_pDefinition->m_eConeConstraint == PARTICLE_EMITTER_CONE_PITCH)
        sideY = 0.0f;
    MXVector3 direction;
    if (definition.m_bLocalSpace)
        direction = MXVector3(std::cos(polar), sideY, sideZ);
    else
    {
        const MXMatrix3x3& axes = layer.m_mEmissionOrientation;
        direction = axes.GetRow(0) * std::cos(polar) + axes.GetRow(2) * sideZ + axes.GetRow(1) * sideY;
    }
    SetLength(direction, layer.DrawRandom(definition.m_Speed));
    return direction;
}

// Spawns the particles due in this step. The remaining count limits the total, with 0xFFFFFFFF
// meaning no limit and 0 ending emission until Start sets it again.
bool MXParticleEmitter::Emit(MXParticleLayer& layer, float dt)
{
    if (m_ulRemainingCount == 0)
        return false;
    float rate = m_pDefinition->m_SpawnRate.m_fAverage;
    // The count curve needs a positive lookup time; otherwise the constant rate stands.
    const float lookupTime = m_pDefinition->m_fCountLookupTime;
    if (m_pDefinition->m_pCountCurve && lookupTime > 0.0f && std::isfinite(lookupTime))
    {
        // The phase runs from 0 to 1 once per lookup time and wraps, so the count curve repeats
        // for as long as the layer emits. The curve's value replaces the average rate.
        m_fCountPhase = std::fmod(dt / lookupTime + m_fCountPhase, 1.0f);
        rate = m_pDefinition->m_pCountCurve->Lookup(m_fCountPhase);
    }
    if (m_pDefinition->m_SpawnRate.m_fVariance > 0.0f)
        rate *= 1.0f + layer.GetRandom(-1.0f, 1.0f) * m_pDefinition->m_SpawnRate.m_fVariance;
    // A negative or non-finite rate emits nothing rather than a wrapped count.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        rate = 0.0f;
    // The fmod drops the whole particles of the last step and keeps the fraction. At rate 25 and
    // dt 0.1 the first step reaches 2.5 and emits 2; the next reaches 0.5 + 2.5 = 3 and emits 3.
    // Particles cut off by a limit are not made up for later.
    m_fAccumulator = std::fmod(m_fAccumulator, 1.0f) + rate * dt;
    uint32_t count = m_fAccumulator >= static_cast<float>(MXParticleLayer::kMaxCapacity)
                         ? MXParticleLayer::kMaxCapacity
                         : static_cast<uint32_t>(std::max(m_fAccumulator, 0.0f));
    count = std::min(count, m_ulRemainingCount);
    if (m_ulRemainingCount != 0xFFFFFFFF)
        m_ulRemainingCount -= count;
    for (uint32_t i = 0; i < count; ++i)
    {
        tParticle* particle = layer.TakeFreeSlot();
        if (!particle)
            break;
        layer.SpawnParticle(*particle);
        // Particles of one step are spread over it rather than born at one point.
        const float t = static_cast<float>(i) * (0.99999f / static_cast<float>(count)) * dt;
        // Each newborn has its own step length, so the layer's step values are recomputed for it.
        // With 4 particles and dt 0.1 they are about 0, 0.025, 0.05 and 0.075 old. StepParticles
        // also adds them to the live count and bounds that Update has begun.
        layer.PrepareStep(t);
        layer.StepParticles(particle, t, 1);
    }
    // Kept for the next call, where PlaceParticle spreads between this position and the new one.
    m_vPreviousPosition = layer.m_vWorldPosition;
    return count != 0;
}

// --- Layer -------------------------------------------------------------------------------------------------

MXParticleLayer::MXParticleLayer(MXParticleEffect* pEffect,
                                 const MXProjectData_Core_Raw_ParticleLayer* pDefinition,
                                 MXParticleEmitter* pEmitter, bool bMirrored, float fScale, uint32_t ulSeed)
    : m_pEmitter(pEmitter), m_pEffect(pEffect), m_pDefinition(pDefinition), m_bMirrored(bMirrored),
      m_fScale(fScale), m_Random(ulSeed)
{
    // Has to come after the initialisers, because Start already draws random numbers, reads the
    // scale and fills the layer through the emitter.
    Start();
}

// Brings the layer back to its starting state without reseeding m_Random, so a restarted layer
// goes on with its random sequence and does not replay the first run.
void MXParticleLayer::Restart()
{
    m_iLastPose = -1;
    m_iCurrentPose = -1;
    m_bPaused = false;
    m_vStepDisplacement = MXVector3(0.0f, 0.0f, 0.0f);
    if (m_pEmitter)
    {
        m_pEmitter->m_fCountPhase = 0.0f;
        m_pEmitter->m_fAccumulator = 0.0f;
    }
    Start();
}

void MXParticleLayer::Start()
{
    const MXProjectData_Core_Raw_ParticleLayer* pDefinition = m_pDefinition;
    m_vScaledLocalPosition = pDefinition->m_vLocalPos * m_fScale;
    m_vLocalOrientation = pDefinition->m_vLocalOri;
    // Slightly under the frame count, so that a curve value of 1 still lands on the last frame: 8
    // frames give 7.99, which truncates to 7.
    m_fFrameLimit = static_cast<float>(pDefinition->m_ulNumAnimFrames) - 0.01f;
    UpdatePlacement();
    // UpdatePlacement has just added the jump from the old position to the new one. It is cleared
    // so that the first particles are not dragged along by it, and the emitter's previous position
    // is set for the same reason.
    m_vDisplacementAccumulator = MXVector3(0.0f, 0.0f, 0.0f);
    if (m_pEmitter)
        m_pEmitter->m_vPreviousPosition = m_vWorldPosition;

    m_fGroupLife = DrawRandom(pDefinition->m_GroupLifeTime);
    m_fTimeScale = DrawRandom(pDefinition->m_TimeScale);
    m_fDelay = DrawRandom(pDefinition->m_Delay);
    // A negative group life means the layer emits without end. With a group life of zero Update
    // does not emit at all.
    m_bEndless = m_fGroupLife < 0.0f;

    const MXProjectData_Core_Raw_ParticleEmitter& emitter = pDefinition->m_Emitter;
    // Stays at the no-limit value unless the definition asks for a fixed count, which is then at
    // least 1.
    uint32_t fixedCount = 0xFFFFFFFF;
    if (emitter.m_FixedParticleCount.m_fAverage > 0.0f)
        fixedCount = std::max(1u, ClampedCount(DrawRandom(emitter.m_FixedParticleCount)));
    const uint32_t byRate = ClampedCount(emitter.m_SpawnRate.m_fAverage * pDefinition->m_LifeTime.m_fAverage);
    // Room for the particles alive at once on average, plus 8 spare. A rate of 20 with a lifetime
    // of 2 gives 48 slots, while a fixed count of 10 needs only 10.
    const uint32_t capacity = std::min({fixedCount, byRate + 8, kMaxCapacity});
    // May move the array, which leaves the pointers in the free list stale. StartupFill clears
    // that list before a slot is taken, so it has to follow.
    m_aParticles.resize(capacity);
    m_apFreeList.reserve(capacity);
    if (m_pEmitter)
        m_pEmitter->m_ulRemainingCount = fixedCount;
    m_bAppliesEmitterSpeed = pDefinition->m_fApplyEmitterSpeed != 0.0f;
    m_ulNeverUsedCount = capacity;
    StartupFill();
}

// The variance is relative to the average: a generator value of 24576 gives u = 0.5, and an
// average of 10 with variance 0.2 then yields 11. One number is drawn even at zero variance, so
// the sequence does not depend on that.
float MXParticleLayer::DrawRandom(const MXRandomFloat& value)
{
    const float u = 2.0f * static_cast<float>(m_Random.NextValue()) / 32768.0f - 1.0f;
    return value.m_fAverage * (1.0f + u * value.m_fVariance);
}

// Picks a point in a cube and scales it to the length, so directions lean a little towards the
// cube's corners. Drawing the exact centre leaves a zero vector, whatever the length.
MXVector3 MXParticleLayer::DrawRandomVector(float fLength)
{
    MXVector3 v;
    v.x = 2.0f * static_cast<float>(m_Random.NextValue()) / 32768.0f - 1.0f;
    v.y = 2.0f * static_cast<float>(m_Random.NextValue()) / 32768.0f - 1.0f;
    v.z = 2.0f * static_cast<float>(m_Random.NextValue()) / 32768.0f - 1.0f;
    SetLength(v, fLength);
    return v;
}

// Empties the layer and fills part of it with particles of mixed ages, so that an effect can look
// as if it had been running. The fill is a percentage of the capacity: 50 of 48 slots gives 24
// particles.
void MXParticleLayer::StartupFill()
{
    const MXRandomFloat& fill = m_pDefinition->m_Emitter.m_StartupFillPerecntage;
    const uint32_t capacity = GetCapacity();
    const float fraction = DrawRandom(fill);
    const uint32_t target =
        std::min(ClampedCount(std::floor(fraction * static_cast<float>(capacity) * 0.01f)), capacity);
    // Slots, never-used count and free list are reset together. If one of them kept its old state,
    // a slot could be handed out twice or lost.
    std::fill(m_aParticles.begin(), m_aParticles.end(), tParticle{});
    m_ulNeverUsedCount = capacity;
    m_apFreeList.clear();
    PrepareStep(0.001f);
    m_LocalBounds.Reset();
    for (uint32_t i = 0; i < target; ++i)
    {
        tParticle* particle = TakeFreeSlot();
        if (!particle)
            break;
        SpawnParticle(*particle);
        // Particles that do not age keep their spawn state: there is no lifetime to age them by.
        if (particle->m_fAgeRate <= 0.0f)
            continue;
        // Eight steps of t add up to a random share of the lifetime. With a lifetime of 2 the age
        // rate is 0.5, and a draw of 0.5 gives t = 0.125, so the particle ends at age 1.0, half
        // its life. Small steps let gravity and friction bend the path.
        const float t = GetRandom(0.0f, 1.0f) / (particle->m_fAgeRate * 8.0f);
        PrepareStep(t);
        for (int step = 0; step < 8; ++step)
            StepParticles(particle, t, 1);
    }
    // The steps above counted each particle once per step: the layer holds what is alive now.
    m_iLiveCount = static_cast<int32_t>(std::count_if(m_aParticles.begin(), m_aParticles.end(),
                                                      [](const tParticle& p) { return p.m_bAlive != 0; }));
}

// Derives the layer's world position and axes from the effect's placement and the layer's own
// offset and angles. It may run several times between two steps, since the effect's setters call
// it as well as Update.
void MXParticleLayer::UpdatePlacement()
{
    const float ax = m_vLocalOrientation.x * kDegreesToRadians;
    const float ay = m_vLocalOrientation.y * kDegreesToRadians;
    const float az = m_vLocalOrientation.z * kDegreesToRadians;
    const float cX = std::cos(ax), sX = std::sin(ax);
    const float cY = std::cos(ay), sY = std::sin(ay);
    const float cZ = std::cos(az), sZ = std::sin(az);
    MXMatrix3x3 local;
    // Angles are in degrees: x turns about the third axis, y about the second and z about the
    // first. An orientation of (90, 0, 0) gives the rows (0, 1, 0), (-1, 0, 0) and (0, 0, 1).
    local.SetRow(0, MXVector3(cX * cY, sX * cY, -sY));
    local.SetRow(1, MXVector3(sZ * cX * sY - sX * cZ, sX * sZ * sY + cX * cZ, sZ * cY));
    local.SetRow(2, MXVector3(cX * cZ * sY + sX * sZ, sX * cZ * sY - sZ * cX, cY * cZ));
    // The conditional yields a temporary, as one branch is an lvalue and the other is not. Binding
    // it to a const reference keeps it alive to the end of the function.
    const MXMatrix3x3& effect = m_pEffect ? m_pEffect->m_mOrientation : MXMatrix3x3();
    const MXVector3 effectPosition = m_pEffect ? m_pEffect->m_vPosition : MXVector3(0.0f, 0.0f, 0.0f);
    const MXMatrix3x3 world = local * effect;
    const MXVector3 position = effectPosition + RowsTimes(effect, m_vScaledLocalPosition);
    // Adds up, so that several moves between two steps are all carried to the next PrepareStep,
    // which takes the sum and clears it.
    m_vDisplacementAccumulator = m_vDisplacementAccumulator + (position - m_vWorldPosition);
    m_vWorldPosition = position;
    m_mEmissionOrientation = world;
    m_mWorldOrientation = world;
}

// The local bounds are relative to the layer's position, so the box follows a moved layer even
// before the next step.
MXAABB MXParticleLayer::GetBoundingBox() const
{
    return MXAABB(m_LocalBounds.m_vMin + m_vWorldPosition, m_LocalBounds.m_vMax + m_vWorldPosition);
}

// Hands out slots that were never used first, from the end of the array down, then the one freed
// last. Returns null when the layer is full. The slot still holds old values and is not alive
// until SpawnParticle has set it up.
tParticle* MXParticleLayer::TakeFreeSlot()
{
    if (m_ulNeverUsedCount > 0)
        return &m_aParticles[--m_ulNeverUsedCount];
    if (m_apFreeList.empty())
        return nullptr;
    tParticle* particle = m_apFreeList.back();
    m_apFreeList.pop_back();
    return particle;
}

// Call it only for a live particle, and once. A second call would list the slot twice and later
// give it to two particles. The list was reserved for the full capacity, so pushing does not
// allocate.
void MXParticleLayer::Kill(tParticle& particle)
{
    particle.m_bAlive = 0;
    m_apFreeList.push_back(&particle);
}

void MXParticleLayer::Update(float dt)
{
    UpdatePlacement();
    dt *= m_fTimeScale;
    // The delay counts down in scaled time. The step that ends it is used up whole, and particles
    // from the start-up fill stand still until then.
    if (m_fDelay > 0.0f)
    {
        m_fDelay -= dt;
        return;
    }
    PrepareStep(dt);
    // Bounds and live count start afresh here, because StepParticles only adds to them; the
    // emitter's newborns are added afterwards.
    m_LocalBounds.Reset();
    m_iLiveCount = 0;
    StepParticles(m_aParticles.data(), dt, GetCapacity());
    m_vStepDisplacement = MXVector3(0.0f, 0.0f, 0.0f);
    if (m_pEmitter && !m_bPaused && (m_bEndless || m_fGroupLife > 0.0f))
        m_pEmitter->Emit(*this, dt);
    // Only set once all particles have moved. If it changed during the loop, the first particle to
    // follow the mesh would take the pose's displacement and the rest would miss it.
    m_iLastPose = m_iCurrentPose;
}

void MXParticleLayer::PrepareStep(float dt)
{
    const MXProjectData_Core_Raw_ParticleLayer& d = *m_pDefinition;
    // The share of velocity kept over the step. The power makes it independent of the step length:
    // friction 0.5 keeps 0.25 over one step of 2 as well as over two steps of 1.
    m_fFrictionFactor = d.m_fFriction > 0.0f ? std::pow(1.0f - d.m_fFriction, dt) : 1.0f;
    const MXVector3 gravity = d.m_vGravity * dt;
    // Gravity goes into one of the two vectors and the other is zero. StepRun can then add both
    // without a branch, scaling only the first by the particle's inertia factor.
    m_vInertiaGravity = d.m_bInertiaAffectsGravity ? gravity : MXVector3(0.0f, 0.0f, 0.0f);
    m_vDirectGravity = d.m_bInertiaAffectsGravity ? MXVector3(0.0f, 0.0f, 0.0f) : gravity;
    if (d.m_bLocalSpace)
    {
        // Local-space particles live in the layer's axes, so the world gravity is projected on
        // each row. For a rotation this undoes RowsTimes.
        const MXMatrix3x3& m = m_mWorldOrientation;
        m_vInertiaGravity = MXVector3(m.GetRow(0).Dot(m_vInertiaGravity), m.GetRow(1).Dot(m_vInertiaGravity),
                                      m.GetRow(2).Dot(m_vInertiaGravity));
        m_vDirectGravity = MXVector3(m.GetRow(0).Dot(m_vDirectGravity), m.GetRow(1).Dot(m_vDirectGravity),
                                     m.GetRow(2).Dot(m_vDirectGravity));
    }
    // Taking the sum and clearing it applies a move once. When Emit calls this again for its
    // newborns in the same update, they get no displacement.
    m_vStepDisplacement = m_vDisplacementAccumulator;
    m_vDisplacementAccumulator = MXVector3(0.0f, 0.0f, 0.0f);
}

void MXParticleLayer::SpawnParticle(tParticle& p)
{
    const MXProjectData_Core_Raw_ParticleLayer& d = *m_pDefinition;
    // Set before the emitter places the particle, since PlaceParticle may kill it.
    p.m_bAlive = 1;
    const float lifetime = DrawRandom(d.m_LifeTime);
    p.m_fAge = 0.0f;
    // Age runs from 0 to 1, so a lifetime of 4 gives a rate of 0.25. A lifetime of zero or less
    // gives rate 0 and the particle does not age.
    p.m_fAgeRate = lifetime > 0.0f ? 1.0f / lifetime : 0.0f;
    p.m_fInertiaFactor = std::max(0.0f, 1.0f - DrawRandom(d.m_Inertia));
    // With a curve, the step computes the size from the base size. Without one, the size is fixed
    // here and the step kills the particle if it is zero or negative.
    if (d.m_pSizeCurve)
    {
        p.m_fSize = 0.0f;
        p.m_fBaseSize = DrawRandom(d.m_StartSize) * m_fScale;
    }
    else
    {
        const float growth = DrawRandom(d.m_Growth);
        p.m_fBaseSize = 0.0f;
        p.m_fSize = DrawRandom(d.m_StartSize) * growth * m_fScale;
    }
    if (m_pEmitter)
    {
        m_pEmitter->PlaceParticle(p, *this);
        p.m_vVelocity = m_pEmitter->DrawEmissionDirection(*this) * m_fScale;
    }
    if (d.m_bDistorted)
    {
        if (d.m_bDistortionSizeMode)
            p.m_vStretch = d.m_vSizeMultiplier * p.m_fSize;
        else if (d.m_iDistortionMode == 2)
        {
            // The minus sign makes the stretch point against the velocity, like a trail. The
            // factor is kept because StepExtras rebuilds the stretch from the changing velocity.
            p.m_fStretchFactor = -DrawRandom(d.m_FixDistortionLength);
            if (IsNonZero(p.m_vVelocity))
            {
                p.m_vStretch = p.m_vVelocity;
                SetLength(p.m_vStretch, p.m_fStretchFactor);
                p.m_vStretch = p.m_vStretch * m_fScale;
            }
            else
                p.m_vStretch = MXVector3(0.0f, 0.0f, 0.0f);
        }
        else if (d.m_iDistortionMode == 1)
        {
            p.m_fStretchFactor = -DrawRandom(d.m_SpeedMultiplier);
            p.m_vStretch = p.m_vVelocity * (p.m_fStretchFactor * m_fScale);
        }
        else
            p.m_vStretch = MXVector3(0.0f, 0.0f, 0.0f);
        // Moves the particle forward by nine tenths of its trail. For a stretch of (-2, 0, 0) it
        // starts 1.8 ahead, so position plus stretch lies just 0.2 behind the spawn point.
        p.m_vPosition = p.m_vPosition - p.m_vStretch * 0.9f;
    }
    else
    {
        p.m_vStretch.x = p.m_fSize;
        p.m_vStretch.z = 1.0f;
    }
    if (d.m_bUseNormal)
    {
        p.m_vNormal = d.m_vNormal * m_fScale;
        if (!d.m_bLocalSpace)
            p.m_vNormal = RowsTimes(m_mWorldOrientation, p.m_vNormal);
    }
    // Wrapping animations take their own cycle time, while clamped ones run at the ageing rate and
    // so pass through once per life.
    if (d.m_eAnimationMode == PARTICLE_ANIMATION_WRAP)
    {
        const float cycle = DrawRandom(d.m_AnimTime);
        p.m_fAnimRate = cycle > 0.0f ? 1.0f / cycle : 0.0f;
    }
    else if (d.m_eAnimationMode == PARTICLE_ANIMATION_CLAMP)
        p.m_fAnimRate = p.m_fAgeRate;
    if (d.m_bStartRandomAnimFrame)
    {
        float phase = GetRandom(0.0f, 1.0f);
        p.m_fAnimPhase = phase;
        if (d.m_pAnimCurve && d.m_eAnimationMode == PARTICLE_ANIMATION_NONE && d.m_ulNumAnimFrames > 1)
            phase = (m_fFrameLimit / static_cast<float>(d.m_ulNumAnimFrames)) * d.m_pAnimCurve->Lookup(phase);
        // A phase of 0.5 with 8 frames gives 3.9995, so frame 3. The maximum with 0 keeps a
        // negative curve value or a frame count of 0 out of the unsigned cast.
        p.m_ucFrame = static_cast<uint8_t>(static_cast<uint32_t>(
            std::max(0.0f, (static_cast<float>(d.m_ulNumAnimFrames) - 0.001f) * phase)));
    }
    else
    {
        p.m_fAnimPhase = 0.0f;
        p.m_ucFrame = 0;
    }
    switch (d.m_eRotationMode)
    {
    case PARTICLE_ROTATE_FIXEDSPEED:
        p.m_fAngle = GetRandom(d.m_vInitialAngle.x, d.m_vInitialAngle.y) * kDegreesToRadians;
        p.m_fSpin = GetRandom(d.m_vRotationSpeed.x, d.m_vRotationSpeed.y) * kDegreesToRadians;
        break;
    case PARTICLE_ROTATE_CURVE:
    {
        p.m_fAngle = 0.0f;
        // In this mode m_fSpin is the position in the curve, not a turning speed. It stays below 1
        // so that the division by 1 - m_fSpin holds.
        p.m_fSpin = d.m_bRandomRotationCurveOffset ? GetRandom(0.0f, 0.999f) : 0.0f;
        // Without a set duration the curve ends as the particle dies: an offset of 0.25 and a
        // lifetime of 3 give a duration of 4, and the remaining 0.75 of the curve takes 3.
        const float duration =
            d.m_fRotationCurveDuration > 0.0f ? d.m_fRotationCurveDuration : lifetime / (1.0f - p.m_fSpin);
        p.m_fRotationCurveRate = duration != 0.0f ? 1.0f / duration : 0.0f;
        break;
    }
    default:
        p.m_fAngle = GetRandom(d.m_vInitialAngle.x, d.m_vInitialAngle.y) * kDegreesToRadians;
        p.m_fSpin = 0.0f;
        break;
    }
    for (int c = 0; c < 4; ++c)
        p.m_aucBaseColor[c] = d.m_ModColor[c];
}

namespace
{
// What a step reads of the layer and its definition, held in locals: the particle's colour bytes may
// alias anything, so otherwise every byte written reloads it.
struct tStep
{
    MXSkinnedMeshResult* m_pSkin;
    MXCurveTableView<MXColorF> m_ColourCurve;
    MXCurveTableView<float> m_SizeCurve;
    MXCurveTableView<float> m_RotationCurve;
    MXCurveTableView<float> m_AnimCurve;
    bool m_bHasRotationCurve;
    bool m_bHasAnimCurve;
    bool m_bRepeat;
    bool m_bAnimated;
    bool m_bAlignsNormal;
    bool m_bPlaneAligned;
    int32_t m_iDistortionMode;
    float m_fAtBirth;
    float m_fAtDeath;
    float m_fAnimFrames;
    float m_fFrameLimit;
    MXVector3 m_vSizeMultiplier;
    // Lane 3 is 0; the loop leaves lane 3 of its results unused.
    __m128 m_Origin;
    __m128 m_InertiaGravity;
    __m128 m_DirectGravity;
    __m128 m_StepDisplacement;
    __m128 m_Friction;
    __m128 m_BoundsMin;
    __m128 m_BoundsMax;
};

__m128 LoadVector(const MXVector3& v)
{
    return _mm_setr_ps(v.x, v.y, v.z, 0.0f);
}

// The table's entry for a time, as MXCurveTableView::Lookup reads it, without the branches: an empty
// table reads its empty value as a table of one. The scale is at most the table's size, far below 2^63,
// where the signed conversion gives the index the unsigned one does.
template <typename T> struct tTableRead
{
    const T* m_pEntries;
    std::size_t m_uLast;
    float m_fScale;

    // For an empty table the pointer refers to a member of the view itself, so the view has to
    // outlive this object.
    explicit tTableRead(const MXCurveTableView<T>& view)
        : m_pEntries(view.m_uCount ? view.m_pEntries : &view.m_Empty),
          m_uLast(view.m_uCount ? view.m_uCount - 1 : 0), m_fScale(view.m_uCount ? view.m_fScale : 0.0f)
    {
    }
    const T& operator()(float t) const
    {
        // max(t, 0) then min(., 1) is MXCurveClamp01, NaN reading 0.
        const __m128 unit = _mm_min_ss(_mm_max_ss(_mm_set_ss(t), _mm_setzero_ps()), _mm_set_ss(1.0f));
        const auto index = static_cast<std::size_t>(_mm_cvttss_si64(_mm_mul_ss(unit, _mm_set_ss(m_fScale))));
        // A time of 1 can give an index equal to the table's size: with 4 entries and a scale of
        // 4, 0.5 reads entry 2 and 1.0 is capped from 4 to 3.
        return m_pEntries[index < m_uLast ? index : m_uLast];
    }
};

// std::clamp(v, 0, 1): NaN stays NaN.
inline float ClampAge(float v)
{
    // The value is the second operand in both calls, and that is the one returned for NaN.
    // Swapping the operands would turn NaN into a bound.
    return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(1.0f), _mm_max_ss(_mm_setzero_ps(), _mm_set_ss(v))));
}

// A particle's turn at its own spin, for layers without a rotation curve.
inline void Spin(tParticle& p, float dt)
{
    if (p.m_fSpin != 0.0f)
        p.m_fAngle = std::fmod(p.m_fAngle + p.m_fSpin * dt, 2.0f * kPi);
}

// The rotation, animation and stretch of one particle, for layers that have any of them.
void StepExtras(const tStep& k, const MXMatrix3x3& orientation, tParticle& p, float dt)
{
    if (k.m_bHasRotationCurve)
    {
        p.m_fSpin = std::fmod(p.m_fSpin + dt * p.m_fRotationCurveRate, 1.0f);
        p.m_fAngle = k.m_RotationCurve.Lookup(p.m_fSpin);
    }
    else
        Spin(p, dt);
    if (k.m_bAnimated)
    {
        p.m_fAnimPhase = std::fmod(p.m_fAnimPhase + dt * p.m_fAnimRate, 1.0f);
        const float frame = k.m_bHasAnimCurve ? k.m_AnimCurve.Lookup(p.m_fAnimPhase) * k.m_fFrameLimit
                                              : p.m_fAnimPhase * k.m_fAnimFrames;
        // The frame field keeps 8 bits: higher frames wrap.
        p.m_ucFrame = static_cast<uint8_t>(static_cast<uint32_t>(std::max(0.0f, frame)) & 0xFF);
    }
    switch (k.m_iDistortionMode)
    {
    case 3:
        p.m_vStretch = RowsTimes(orientation, k.m_vSizeMultiplier * p.m_fSize);
        break;
    case 1:
        p.m_vStretch = p.m_vVelocity * p.m_fStretchFactor;
        break;
    case 2:
        // A particle at rest keeps its last stretch, as it has no direction to derive a new one
        // from.
        if (IsNonZero(p.m_vVelocity))
        {
            p.m_vStretch = p.m_vVelocity;
            SetLength(p.m_vStretch, p.m_fStretchFactor);
        }
        break;
    default:
        break;
    }
    if (k.m_bAlignsNormal)
    {
        // Picks the axis the velocity leans on less, comparing x and y only: a velocity of (5, 1,
        // 0) picks the y axis. That keeps the axis away from the direction of a stretch that
        // follows the velocity.
        const MXVector3 axis = std::fabs(p.m_vVelocity.x) > std::fabs(p.m_vVelocity.y)
                                   ? MXVector3(0.0f, 1.0f, 0.0f)
                                   : MXVector3(1.0f, 0.0f, 0.0f);
        MXVector3 normal = k.m_bPlaneAligned ? axis.Cross(p.m_vStretch) : axis;
        normal.Normalize();
        p.m_vNormal = normal;
    }
}

// Particles of a skinned emitter follow their source vertex's move in the last pose.
void FollowSourceVertex(MXParticleLayer& layer, MXSkinnedMeshResult& skin, tParticle& p, float w)
{
    skin.EnsureReady();
    // Adds the displacement only if the mesh was computed anew since the layer's last update. The
    // new count goes to m_iCurrentPose and Update commits it. A vertex index past the
    // displacements is ignored.
    if (skin.GetComputationCount() != layer.m_iLastPose)
    {
        layer.m_iCurrentPose = skin.GetComputationCount();
        const std::vector<MXVector3>& moved = skin.GetDisplacements();
        if (p.m_usSourceVertex < moved.size())
            p.m_vPosition = p.m_vPosition + moved[p.m_usSourceVertex] * w;
    }
}

// One instance per mix of the features most layers differ in, so the common mixes test nothing per
// particle for what they lack. Vector lanes follow the scalar formula's operations one for one: the
// results are the same bits.
template <bool kColour, bool kSize, bool kEmitterSpeed, bool kExtras>
int32_t StepRun(MXParticleLayer& layer, tStep& k, tParticle* pFirst, float dt, uint32_t count)
{
    static_assert(offsetof(tParticle, m_fSize) == offsetof(tParticle, m_vPosition) + sizeof(MXVector3));
    static_assert(offsetof(tParticle, m_vVelocity) + 16 <= sizeof(tParticle));
    const tTableRead<MXColorF> colourTable(k.m_ColourCurve);
    const tTableRead<float> sizeTable(k.m_SizeCurve);
    const __m128 step = _mm_set1_ps(dt);
    __m128 boundsMin = k.m_BoundsMin;
    __m128 boundsMax = k.m_BoundsMax;
    int32_t live = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        tParticle& p = pFirst[i];
        if (!p.m_bAlive)
            continue;
        ++live;
        // Ageing comes first, so that a particle at the end of its life is killed before anything
        // else is computed. If the layer repeats, only the age returns to 0; position and velocity
        // carry on.
        float age = ClampAge(p.m_fAge + dt * p.m_fAgeRate);
        if (age >= 1.0f)
        {
            if (!k.m_bRepeat)
            {
                p.m_fAge = age;
                layer.Kill(p);
                continue;
            }
            age = 0.0f;
        }
        p.m_fAge = age;
        if constexpr (kColour)
            TintOverLife(colourTable(age), p.m_aucBaseColor, p.m_aucColor);
        else
            std::memcpy(p.m_aucColor, p.m_aucBaseColor, 4);
        float size;
        if constexpr (kSize)
            size = sizeTable(age) * p.m_fBaseSize;
        else
        {
            size = p.m_fSize;
            // Only layers without a size curve kill by size, as a curve may well pass through zero
            // during a particle's life.
            if (size <= 0.0f)
            {
                layer.Kill(p);
                continue;
            }
        }
        // Position and size, velocity and the normal's x: sixteen bytes each.
        const __m128 velocity = _mm_loadu_ps(&p.m_vVelocity.x);
        // Moves by the velocity from before this step; gravity and friction change it further
        // down.
        __m128 position = _mm_add_ps(_mm_loadu_ps(&p.m_vPosition.x), _mm_mul_ps(velocity, step));
        const __m128 extent = _mm_set1_ps(size);
        const __m128 relative = _mm_sub_ps(position, k.m_Origin);
        // Both corners go into the minimum and the maximum, so a negative size from a curve still
        // widens the box correctly. A NaN corner leaves the box as it was, because these
        // operations then return their second operand.
        const __m128 low = _mm_sub_ps(relative, extent);
        const __m128 high = _mm_add_ps(relative, extent);
        // min(point, box) and max(point, box) are std::min(box, point) and std::max(box, point).
        boundsMin = _mm_min_ps(high, _mm_min_ps(low, boundsMin));
        boundsMax = _mm_max_ps(high, _mm_max_ps(low, boundsMax));
        float w = 0.0f;
        if constexpr (kEmitterSpeed)
        {
            // The share of the layer's movement a particle takes on, blended from birth to death.
            // From 1 at birth to 0.5 at death it is 0.75 at half age.
            w = k.m_fAtBirth + (k.m_fAtDeath - k.m_fAtBirth) * age;
            if (p.m_usSourceVertex == 0xFFFF)
                position = _mm_add_ps(position, _mm_mul_ps(k.m_StepDisplacement, _mm_set1_ps(w)));
        }
        // (x, y, z, size) from (x, y, z, -) and the size.
        _mm_storeu_ps(&p.m_vPosition.x,
                      _mm_shuffle_ps(position, _mm_unpackhi_ps(position, extent), _MM_SHUFFLE(1, 0, 1, 0)));
        if constexpr (kEmitterSpeed)
        {
            // Comes after the position is stored, because FollowSourceVertex adds to the stored
            // value and the store would overwrite it.
            if (p.m_usSourceVertex != 0xFFFF && k.m_pSkin)
                FollowSourceVertex(layer, *k.m_pSkin, p, w);
        }
        const __m128 moved = _mm_mul_ps(
            _mm_add_ps(_mm_add_ps(velocity, _mm_mul_ps(k.m_InertiaGravity, _mm_set1_ps(p.m_fInertiaFactor))),
                       k.m_DirectGravity),
            k.m_Friction);
        // Writes 8 bytes and then 4. The load above took 16, but a full store would overwrite the
        // field behind the velocity.
        _mm_storel_pi(reinterpret_cast<__m64*>(&p.m_vVelocity.x), moved);
        _mm_store_ss(&p.m_vVelocity.z, _mm_movehl_ps(moved, moved));
        if constexpr (kExtras)
            StepExtras(k, layer.m_mWorldOrientation, p, dt);
        else
            Spin(p, dt);
    }
    k.m_BoundsMin = boundsMin;
    k.m_BoundsMax = boundsMax;
    return live;
}

using tStepRun = int32_t (*)(MXParticleLayer&, tStep&, tParticle*, float, uint32_t);

template <uint32_t... kMix>
constexpr std::array<tStepRun, sizeof...(kMix)> MakeStepRuns(std::integer_sequence<uint32_t, kMix...>)
{
    // Bit 1 is the colour curve, 2 the size curve, 4 the emitter speed and 8 the extras, so entry
    // 5 has colour and emitter speed. StepParticles must build its index with the same bits.
    return {StepRun<(kMix & 1) != 0, (kMix & 2) != 0, (kMix & 4) != 0, (kMix & 8) != 0>...};
}

constexpr std::array<tStepRun, 16> kStepRuns = MakeStepRuns(std::make_integer_sequence<uint32_t, 16>());
} // namespace

// Steps count slots from pFirst and skips the dead ones. Bounds and live count are extended, not
// reset, so that Update's full pass and the single newborns of Emit can add up.
void MXParticleLayer::StepParticles(tParticle* pFirst, float dt, uint32_t count)
{
    const MXProjectData_Core_Raw_ParticleLayer& d = *m_pDefinition;
    const float f = 2.0f * d.m_fApplyEmitterSpeed;
    tStep k;
    k.m_pSkin = m_pEmitter ? m_pEmitter->m_pSkinnedResult.get() : nullptr;
    const bool hasColourCurve = d.m_pColorCurve != nullptr;
    const bool hasSizeCurve = d.m_pSizeCurve != nullptr;
    k.m_bHasRotationCurve = d.m_pRotationCurve != nullptr;
    k.m_bHasAnimCurve = d.m_pAnimCurve != nullptr;
    k.m_ColourCurve = hasColourCurve ? d.m_pColorCurve->GetTableView() : MXCurveTableView<MXColorF>{};
    k.m_SizeCurve = hasSizeCurve ? d.m_pSizeCurve->GetTableView() : MXCurveTableView<float>{};
    k.m_RotationCurve =
        k.m_bHasRotationCurve ? d.m_pRotationCurve->GetTableView() : MXCurveTableView<float>{};
    k.m_AnimCurve = k.m_bHasAnimCurve ? d.m_pAnimCurve->GetTableView() : MXCurveTableView<float>{};
    k.m_bRepeat = d.m_bRepeat;
    k.m_bAnimated =
        d.m_eAnimationMode == PARTICLE_ANIMATION_WRAP || d.m_eAnimationMode == PARTICLE_ANIMATION_CLAMP;
    k.m_iDistortionMode = d.m_iDistortionMode;
    k.m_bAlignsNormal = k.m_iDistortionMode != 0 &&
                        (d.m_eType == PARTICLE_TYPE_STRETCH_VELOCITY ||
                         d.m_eType == PARTICLE_TYPE_STRETCH_FIXEDLENGTH || d.m_bDistortionPlaneAligned);
    k.m_bPlaneAligned = d.m_bDistortionPlaneAligned;
    // Splits the emitter speed setting so that the average over a life equals it: 0.25 gives 0.5
    // at birth and 0 at death, 0.75 gives 1 and 0.5, and 1 gives 1 throughout.
    k.m_fAtBirth = std::min(f, 1.0f);
    k.m_fAtDeath = std::max(f - 1.0f, 0.0f);
    k.m_fAnimFrames = static_cast<float>(d.m_ulNumAnimFrames);
    k.m_fFrameLimit = m_fFrameLimit;
    k.m_vSizeMultiplier = d.m_vSizeMultiplier;
    k.m_Origin = LoadVector(m_vWorldPosition);
    k.m_InertiaGravity = LoadVector(m_vInertiaGravity);
    k.m_DirectGravity = LoadVector(m_vDirectGravity);
    k.m_StepDisplacement = LoadVector(m_vStepDisplacement);
    k.m_Friction = _mm_set1_ps(m_fFrictionFactor);
    k.m_BoundsMin = LoadVector(m_LocalBounds.m_vMin);
    k.m_BoundsMax = LoadVector(m_LocalBounds.m_vMax);
    // Plain spinning is not an extra, since StepRun handles it on its own. Aligned normals need no
    // test, as they require a distortion mode other than 0.
    const bool extras = k.m_bHasRotationCurve || k.m_bAnimated || k.m_iDistortionMode != 0;
    const uint32_t mix = (hasColourCurve ? 1u : 0u) | (hasSizeCurve ? 2u : 0u) |
                         (m_bAppliesEmitterSpeed ? 4u : 0u) | (extras ? 8u : 0u);
    m_iLiveCount += kStepRuns[mix](*this, k, pFirst, dt, count);
    alignas(16) float lanes[2][4];
    _mm_store_ps(lanes[0], k.m_BoundsMin);
    _mm_store_ps(lanes[1], k.m_BoundsMax);
    m_LocalBounds = MXAABB(MXVector3(lanes[0][0], lanes[0][1], lanes[0][2]),
                           MXVector3(lanes[1][0], lanes[1][1], lanes[1][2]));
}

// --- Effect ------------------------------------------------------------------------------------------------

MXParticleEffect::MXParticleEffect(uint32_t ulSeed) : m_ulSeed(ulSeed) {}

// The effect must have been taken off the active list and flagged as dead before it is deleted;
// otherwise this reports a fatal error.
MXParticleEffect::~MXParticleEffect()
{
    MXFatalErrorInDestructorScope scope;
    DestroyLayers();
    if (m_iListIndex != -1)
        MXFatal("Internal error - particle effect still assigned to active list while being deleted!");
    else if (!m_bDead)
        MXFatal("Internal error - particle effect not flagged as dead!");
}

// The effect owns layers and emitters through raw pointers. Layers go first because they point to
// the emitters.
void MXParticleEffect::DestroyLayers()
{
    for (MXParticleLayer* layer : m_apLayers)
        delete layer;
    m_apLayers.clear();
    for (MXParticleEmitter* emitter : m_apEmitters)
        delete emitter;
    m_apEmitters.clear();
}

// Appends to the lists without clearing them, so existing layers have to be destroyed before.
// Without particle data the effect keeps its placement and has no layers.
void MXParticleEffect::Setup(MXProjectData_Core_Raw_ParticleSystem* const* ppSystem,
                             const MXVector3& vPosition, const MXMatrix3x3& mOrientation, float fScale,
                             bool bMirrored)
{
    m_ppSystem = ppSystem;
    m_pParticleData = ppSystem && *ppSystem ? (*ppSystem)->m_pEffect : nullptr;
    // Has to be set before the layers are built, as their constructor reads position and
    // orientation from the effect.
    m_vPosition = vPosition;
    m_mOrientation = mOrientation;
    m_fScale = fScale;
    m_bMirrored = bMirrored;
    m_bEmissionPaused = false;
    if (!m_pParticleData)
        return;
    int32_t id = 0;
    for (const MXProjectData_Core_Raw_ParticleLayer* definition : m_pParticleData->m_apLayers)
    {
        if (!definition)
            continue;
        auto* emitter = new MXParticleEmitter(&definition->m_Emitter);
        m_apEmitters.push_back(emitter);
        // Each layer draws from its own generator: deterministic per effect, whichever worker runs it.
        const uint32_t seed = m_ulSeed * 2654435761u + static_cast<uint32_t>(id) * 40503u + 1u;
        // The emitter is created first because the layer's constructor already uses it. Null
        // definitions were skipped without using up an id, so ids stay consecutive.
        auto* layer = new MXParticleLayer(this, definition, emitter, bMirrored, fScale, seed);
        layer->m_iId = id++;
        m_apLayers.push_back(layer);
    }
    SetSkinnedMeshResult(m_pSkinnedResult.get());
}

// Follows the system pointer to see whether the data is gone, replaced or unchanged. Layers point
// into that data, so they are dropped as soon as it differs. Returns false if there is nothing to
// simulate.
bool MXParticleEffect::Refresh()
{
    const bool restart = std::exchange(m_bRestartPending, false);
    if (m_ppSystem && m_pParticleData && !*m_ppSystem)
    {
        DestroyLayers();
        m_pParticleData = nullptr;
    }
    if (m_ppSystem && *m_ppSystem && (*m_ppSystem)->m_pEffect != m_pParticleData)
    {
        DestroyLayers();
        // The new layers start by themselves, so a pending restart needs no further work here.
        Setup(m_ppSystem, m_vPosition, m_mOrientation, m_fScale, m_bMirrored);
    }
    else if (restart)
        for (MXParticleLayer* layer : m_apLayers)
            layer->Restart();
    return m_pParticleData != nullptr;
}

// Resets the drawing values at once but leaves the layers alone until the next Refresh carries out
// the restart.
void MXParticleEffect::Restart()
{
    std::fill(std::begin(m_afColorMultiplier), std::end(m_afColorMultiplier), 1.0f);
    std::fill(std::begin(m_afCustomValues), std::end(m_afCustomValues), 0.0f);
    m_bDrawOnTop = false;
    m_bEmissionPaused = false;
    m_bRestartPending = true;
}

void MXParticleEffect::SetPosition(const MXVector3& vPosition)
{
    m_vPosition = vPosition;
    for (MXParticleLayer* layer : m_apLayers)
        layer->UpdatePlacement();
}

void MXParticleEffect::SetOrientation(const MXMatrix3x3& mOrientation)
{
    m_mOrientation = mOrientation;
    for (MXParticleLayer* layer : m_apLayers)
        layer->UpdatePlacement();
}

void MXParticleEffect::SetScale(float fScale)
{
    for (MXParticleLayer* layer : m_apLayers)
    {
        // A negative scale is kept as a mirror flag and a positive size: -2 becomes mirrored with
        // scale 2.
        layer->m_bMirrored = fScale < 0.0f;
        layer->m_fScale = fScale < 0.0f ? -fScale : fScale;
    }
}

// Makes Emit return at once. Living particles run out their lives, and a restart gives the
// emitters a new count.
void MXParticleEffect::StopEmitters()
{
    for (MXParticleEmitter* emitter : m_apEmitters)
        emitter->m_ulRemainingCount = 0;
}

void MXParticleEffect::SetEmissionPaused(bool bPaused)
{
    m_bEmissionPaused = bPaused;
    for (MXParticleLayer* layer : m_apLayers)
        layer->m_bPaused = bPaused;
}

void MXParticleEffect::SetSkinnedMeshResult(MXSkinnedMeshResult* pResult)
{
    m_pSkinnedResult = pResult;
    for (MXParticleEmitter* emitter : m_apEmitters)
        emitter->SetSkinnedMeshResult(pResult);
}

// Counts the flags in the slots and so does not depend on the running count the steps keep.
uint32_t MXParticleEffect::CountLiveParticles() const
{
    uint32_t live = 0;
    for (const MXParticleLayer* layer : m_apLayers)
    {
        for (const tParticle& particle : layer->m_aParticles)
            live += particle.m_bAlive ? 1u : 0u;
    }
    return live;
}
