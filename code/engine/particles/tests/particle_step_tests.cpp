// The layer's step against the same integration written plainly, field by field: every mix of tables,
// modes and emitter speed over a table of particles with awkward values must give the same bits.
#include "ParticleTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The wrap of the angle at 2 pi is compared bit for bit, so this must round to the same float as
// the constant used by the layer's step.
constexpr float kPi = 3.14159265358979f;

// Treats v as a row vector: the rows are scaled by x, y and z and added from left to right.
// Another order of additions could round differently.
MXVector3 RowsTimes(const MXMatrix3x3& m, const MXVector3& v)
{
    return m.GetRow(0) * v.x + m.GetRow(1) * v.y + m.GetRow(2) * v.z;
}

// Finishes one particle before the next and takes the per-step values, such as friction and
// gravity, from the layer, so both versions start from the same inputs. Bounds, live count and
// free list are added to, not reset; the caller clears them.
void ReferenceStep(MXParticleLayer& layer, tParticle* first, float dt, uint32_t count)
{
    const MXProjectData_Core_Raw_ParticleLayer& d = *layer.m_pDefinition;
    // The speed setting splits into a weight at birth and one at death, blended by age. 0.25 gives
    // f = 0.5, so 0.5 at birth and 0 at death; 0.8 gives f = 1.6, so 1 at birth and 0.6 at death.
    const float f = 2.0f * d.m_fApplyEmitterSpeed;
    const float atBirth = std::min(f, 1.0f);
    const float atDeath = std::max(f - 1.0f, 0.0f);
    const bool animated =
        d.m_eAnimationMode == PARTICLE_ANIMATION_WRAP || d.m_eAnimationMode == PARTICLE_ANIMATION_CLAMP;
    const bool alignsNormal = d.m_iDistortionMode != 0 &&
                              (d.m_eType == PARTICLE_TYPE_STRETCH_VELOCITY ||
                               d.m_eType == PARTICLE_TYPE_STRETCH_FIXEDLENGTH || d.m_bDistortionPlaneAligned);
    int32_t live = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        tParticle& p = first[i];
        // A dead particle keeps all its bytes and adds nothing to the bounds or the count.
        if (!p.m_bAlive)
            continue;
        // Counted before the age and size tests, so a particle that dies in this step still adds
        // one here.
        ++live;
        // Ages below 0 are lifted to 0. The test for the end follows even when dt is 0, so a
        // particle that starts at age 1 ends at once.
        p.m_fAge = std::clamp(p.m_fAge + dt * p.m_fAgeRate, 0.0f, 1.0f);
        if (p.m_fAge >= 1.0f)
        {
            if (!d.m_bRepeat)
            {
                // The particle leaves here with its new age but its old colour, position and
                // velocity; the byte comparison sees that.
                layer.Kill(p);
                continue;
            }
            // A repeating particle restarts at exactly 0; the time past the end is not carried
            // over.
            p.m_fAge = 0.0f;
        }
        if (d.m_pColorCurve)
        {
            const MXColorF c = d.m_pColorCurve->Lookup(p.m_fAge);
            const float channels[4] = {c.r, c.g, c.b, c.a};
            // Both steps cut off fractions: a channel of 0.5 gives 127, and with a base of 200
            // that is 25400 / 255 = 99. Rounding in either place would change the bytes.
            for (int k = 0; k < 4; ++k)
                p.m_aucColor[k] = static_cast<uint8_t>(
                    static_cast<uint32_t>(MXCurveClamp01(channels[k]) * 255.0f) * p.m_aucBaseColor[k] / 255u);
        }
        else
            std::copy(p.m_aucBaseColor, p.m_aucBaseColor + 4, p.m_aucColor);
        // With a table the size is not tested, so a curve that reaches zero does not end the
        // particle. Without one, a size of zero or less does, after age and colour have already
        // been updated.
        if (d.m_pSizeCurve)
            p.m_fSize = d.m_pSizeCurve->Lookup(p.m_fAge) * p.m_fBaseSize;
        else if (p.m_fSize <= 0.0f)
        {
            layer.Kill(p);
            continue;
        }
        // The move uses the velocity from before this step; gravity and friction act on it further
        // down.
        p.m_vPosition = p.m_vPosition + p.m_vVelocity * dt;
        const MXVector3 extent(p.m_fSize, p.m_fSize, p.m_fSize);
        // The bounds are relative to the layer and are taken before the emitter's displacement is
        // added to the position.
        const MXVector3 relative = p.m_vPosition - layer.m_vWorldPosition;
        layer.m_LocalBounds.AddPoint(relative - extent);
        layer.m_LocalBounds.AddPoint(relative + extent);
        // Without a skinned result a source vertex moves nothing.
        if (layer.m_bAppliesEmitterSpeed && p.m_usSourceVertex == 0xFFFF)
            p.m_vPosition =
                p.m_vPosition + layer.m_vStepDisplacement * (atBirth + (atDeath - atBirth) * p.m_fAge);
        // Friction scales the sum, so it also damps the gravity added in this step.
        p.m_vVelocity =
            (p.m_vVelocity + layer.m_vInertiaGravity * p.m_fInertiaFactor + layer.m_vDirectGravity) *
            layer.m_fFrictionFactor;
        // m_fSpin has two meanings. With a curve it is the phase along it, wrapped at 1, so 0.9 +
        // 0.25 becomes 0.15; without one it is a speed added to the angle.
        if (d.m_pRotationCurve)
        {
            p.m_fSpin = std::fmod(p.m_fSpin + dt * p.m_fRotationCurveRate, 1.0f);
            p.m_fAngle = d.m_pRotationCurve->Lookup(p.m_fSpin);
        }
        else if (p.m_fSpin != 0.0f)
            p.m_fAngle = std::fmod(p.m_fAngle + p.m_fSpin * dt, 2.0f * kPi);
        if (animated)
        {
            p.m_fAnimPhase = std::fmod(p.m_fAnimPhase + dt * p.m_fAnimRate, 1.0f);
            // The factor differs by branch: the layer's frame limit with a curve, the plain number
            // of frames without.
            const float frame = d.m_pAnimCurve ? d.m_pAnimCurve->Lookup(p.m_fAnimPhase) * layer.m_fFrameLimit
                                               : p.m_fAnimPhase * static_cast<float>(d.m_ulNumAnimFrames);
            // Negative frames become 0, and so does NaN, because std::max returns its first
            // argument when the comparison is false. Above 255 the low byte is kept: phase 0.9 of
            // 300 frames is 270, stored as 14.
            p.m_ucFrame = static_cast<uint8_t>(static_cast<uint32_t>(std::max(0.0f, frame)) & 0xFF);
        }
        // The stretch comes after the velocity update and uses the new velocity in modes 1 and 2.
        // In mode 2 a particle at rest keeps its old stretch.
        if (d.m_iDistortionMode == 3)
            p.m_vStretch = RowsTimes(layer.m_mWorldOrientation, d.m_vSizeMultiplier * p.m_fSize);
        else if (d.m_iDistortionMode == 1)
            p.m_vStretch = p.m_vVelocity * p.m_fStretchFactor;
        else if (d.m_iDistortionMode == 2 && !p.m_vVelocity.IsZero())
        {
            const MXVector3& v = p.m_vVelocity;
            const float length = p.m_fStretchFactor;
            // A length of 0 is answered directly, because multiplying by it would give -0 for
            // negative components and NaN for infinite ones, which are different bits.
            p.m_vStretch = length == 0.0f ? MXVector3(0.0f, 0.0f, 0.0f)
                                          : v * (length / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
        }
        if (alignsNormal)
        {
            // Picks whichever of the x and y axes the velocity leans on less, with x on a tie.
            // Plane-aligned layers then take the cross product with the stretch, others the axis
            // itself.
            const MXVector3 axis = std::fabs(p.m_vVelocity.x) > std::fabs(p.m_vVelocity.y)
                                       ? MXVector3(0.0f, 1.0f, 0.0f)
                                       : MXVector3(1.0f, 0.0f, 0.0f);
            MXVector3 normal = d.m_bDistortionPlaneAligned ? axis.Cross(p.m_vStretch) : axis;
            normal.Normalize();
            p.m_vNormal = normal;
        }
    }
    // Added, not assigned, so that the runs over parts of one table sum up.
    layer.m_iLiveCount += live;
}

// A fixed generator for the particle table.
struct tDraws
{
    // A fixed start value gives the same sequence in each run, so a failing particle index can be
    // found again.
    uint32_t m_ulState = 12345;
    float Unit()
    {
        m_ulState = m_ulState * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly, so the result is at least 0 and
        // stays below 1.
        return static_cast<float>(m_ulState >> 8) / 16777216.0f;
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    // As Unit stays below 1, the product stays below 256 and fits the byte.
    uint8_t Byte() { return static_cast<uint8_t>(Unit() * 256.0f); }
};

std::vector<tParticle> MakeParticles()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    tDraws draw;
    std::vector<tParticle> particles(600);
    // The special cases use different prime divisors, so they meet in changing combinations
    // instead of falling on the same particles.
    for (size_t i = 0; i < particles.size(); ++i)
    {
        tParticle& p = particles[i];
        p.m_bAlive = i % 13 == 5 ? 0 : 1;
        // C++ leaves the order of these three draws open, so the table may differ between
        // compilers. The test does not depend on it, since both versions step copies of one table.
        p.m_vPosition = MXVector3(draw.Range(-100, 100), draw.Range(-100, 100), draw.Range(-100, 100));
        // Negative and zero sizes reach the branch that ends particles when there is no size
        // table.
        p.m_fSize = i % 11 == 3 ? -draw.Unit() : (i % 17 == 4 ? 0.0f : draw.Range(0, 50));
        p.m_vVelocity = i % 19 == 7
                            ? MXVector3(0, 0, 0)
                            : MXVector3(draw.Range(-50, 50), draw.Range(-50, 50), draw.Range(-50, 50));
        p.m_vNormal = MXVector3(draw.Range(-1, 1), draw.Range(-1, 1), draw.Range(-1, 1));
        for (int k = 0; k < 4; ++k)
        {
            p.m_aucColor[k] = draw.Byte();
            p.m_aucBaseColor[k] = k == 3 && i % 7 == 0 ? 255 : draw.Byte();
        }
        p.m_vStretch = MXVector3(draw.Range(-5, 5), draw.Range(-5, 5), draw.Range(-5, 5));
        p.m_fAngle = draw.Range(-7, 7);
        p.m_ucFrame = draw.Byte();
        p.m_fStretchFactor = i % 23 == 9 ? 0.0f : draw.Range(-5, 5);
        // The range goes past both ends of life, so the clamp has work to do on either side.
        p.m_fAge = draw.Range(-0.1f, 1.1f);
        p.m_fAgeRate = i % 29 == 1 ? 0.0f : draw.Range(-1, 5);
        p.m_fAnimPhase = draw.Range(-0.5f, 1.5f);
        p.m_fAnimRate = draw.Range(-1, 30);
        // Odd particles have no spin, which covers the case where the angle is left alone.
        p.m_fSpin = i % 2 ? 0.0f : draw.Range(-4, 4);
        p.m_fRotationCurveRate = draw.Range(-1, 3);
        p.m_fBaseSize = draw.Range(-2, 60);
        p.m_fInertiaFactor = draw.Unit();
        // 0xFFFF stands for no source vertex; the particles with 3 must not receive the emitter's
        // displacement.
        p.m_usSourceVertex = i % 31 == 2 ? 3 : 0xFFFF;
    }
    // Ages at and around the ends of life, and values no table or clamp should trip over.
    const float ages[] = {0.0f, -0.0f, 1.0f, 0.99999994f, 0.5f, nan, inf, -inf, 1e-30f, 0.9921875f};
    // Particle 5 would be dead by the rule above, so life is forced on. Odd entries have rate 0
    // and keep their age: 0.99999994, just below 1, must survive. 0.9921875 is 127/128, a step of
    // the 128 used for baking.
    for (size_t k = 0; k < std::size(ages); ++k)
    {
        particles[k].m_bAlive = 1;
        particles[k].m_fAge = ages[k];
        particles[k].m_fAgeRate = k % 2 ? 0.0f : 0.25f;
    }
    particles[20].m_bAlive = 1;
    particles[20].m_fAnimPhase = nan;
    particles[20].m_fSpin = nan;
    particles[21].m_bAlive = 1;
    particles[21].m_fAgeRate = nan;
    particles[22].m_bAlive = 1;
    particles[22].m_fBaseSize = nan;
    particles[22].m_fSize = nan;
    particles[23].m_bAlive = 1;
    // With an infinite component the scale to a fixed length becomes 0, and infinity times 0 is
    // NaN; both versions have to arrive there alike.
    particles[23].m_vVelocity = MXVector3(inf, -1, 0);
    particles[24].m_bAlive = 1;
    // Huge rates put the wrap to the test far outside one turn, forwards for the animation and
    // backwards for the rotation curve.
    particles[24].m_fAnimRate = 1e9f;
    particles[24].m_fRotationCurveRate = -1e9f;
    return particles;
}

struct tConfig
{
    const char* m_szName;
    // Changes the definition in place, before PostLoad has run on it.
    std::function<void(MXProjectData_Core_Raw_ParticleLayer&)> m_Apply;
};

MXCurve* Line(bool rising)
{
    auto* curve = new MXCurve;
    curve->ResetToLine(rising);
    return curve;
}

// Channels that leave 0..1 at both ends, so clamping and the table index both show.
void SteepColours(MXProjectData_Core_Raw_ParticleLayer& d)
{
    // Start and end value per channel. The first runs from -0.5 to 1.5, so it is below 0 for the
    // first quarter and above 1 for the last.
    const float ends[4][2] = {{-0.5f, 1.5f}, {1.0f, 0.0f}, {0.25f, 0.75f}, {2.0f, -1.0f}};
    for (int k = 0; k < 4; ++k)
    {
        MXCurve& curve = d.m_pColorCurve->m_pCurve[k];
        curve.ResetToLine(true);
        curve.m_avPoints[0].m_vPoint.y = ends[k][0];
        curve.m_avPoints[1].m_vPoint.y = ends[k][1];
    }
    // Baking comes after the end points are changed, so that the tables take up the new values.
    d.m_pColorCurve->Bake(128);
}
} // namespace

TEST(ParticleLayer, AStepMatchesThePlainFormulaBitForBitOverEveryMixOfFeatures)
{
    const tConfig configs[] = {
        {"the new layer's defaults, ending lives", [](MXProjectData_Core_Raw_ParticleLayer&) {}},
        {"repeating, friction, inertia-weighted gravity, steep colours, partial emitter speed",
         [](MXProjectData_Core_Raw_ParticleLayer& d)
         {
             d.m_bRepeat = true;
             d.m_fFriction = 0.3f;
             d.m_vGravity = MXVector3(1, -2, -100);
             d.m_bInertiaAffectsGravity = true;
             d.m_fApplyEmitterSpeed = 0.25f;
             SteepColours(d);
         }},
        {"no tables at all, no emitter speed",
         [](MXProjectData_Core_Raw_ParticleLayer& d)
         {
             // The definition holds its curves by plain pointers, so the old one is deleted before
             // the pointer is cleared. Null selects the branch without a table.
             delete d.m_pColorCurve;
             d.m_pColorCurve = nullptr;
             delete d.m_pSizeCurve;
             d.m_pSizeCurve = nullptr;
             d.m_fApplyEmitterSpeed = 0.0f;
             d.m_vGravity = MXVector3(0, 0, -10);
         }},
        {"tables without entries, emitter speed past one",
         [](MXProjectData_Core_Raw_ParticleLayer& d)
         {
             delete d.m_pColorCurve;
             // Present but without entries, unlike the null pointer of the case before: the step
             // takes the table branch and looks up an empty table.
             d.m_pColorCurve = new MXGroupCurve<MXColorF, 4>;
             d.m_pSizeCurve->m_avPoints.clear();
             d.m_pSizeCurve->Bake(128);
             d.m_fApplyEmitterSpeed = 0.8f;
             d.m_bRepeat = true;
         }},
        {"colour table only, repeating",
         [](MXProjectData_Core_Raw_ParticleLayer& d)
         {
             delete d.m_pSizeCurve;
             d.m_pSizeCurve = nullptr;
             SteepColours(d);
             d.m_bRepeat = true;
         }},
        {"size table only",
         [](MXProjectData_Core_Raw_ParticleLayer& d)
         {
             delete d.m_pColorCurve;
             d.m_pColorCurve = nullptr;
             d.m_pSizeCurve->ResetToLine(true);
             d.m_fApplyEmitterSpeed = 0.0f;
         }},
        {"rotation curve, wrapping animation through its curve",
         [](MXProjectData_Core_Raw_ParticleLayer& d)
         {
             d.m_pRotationCurve = Line(true);
             d.m_eRotationMode = PARTICLE_ROTATE_CURVE;
             d.m_eAnimationMode = PARTICLE_ANIMATION_WRAP;
             d.m_ulNumAnimFrames = 16;
             d.m_bRepeat = true;
         }},
        {"clamped animation without a curve past 8 bits of frames, fixed-speed spin",
         [](MXProjectData_Core_Raw_ParticleLayer& d)
         {
             delete d.m_pAnimCurve;
             d.m_pAnimCurve = nullptr;
             d.m_eAnimationMode = PARTICLE_ANIMATION_CLAMP;
             // The number of frames does not fit a byte: from a phase of about 0.853 (256 / 300)
             // on, the stored frame wraps.
             d.m_ulNumAnimFrames = 300;
             d.m_eRotationMode = PARTICLE_ROTATE_FIXEDSPEED;
         }},
        {"stretched by speed along the velocity",
         [](MXProjectData_Core_Raw_ParticleLayer& d)
         {
             // The step branches on m_iDistortionMode, which none of these cases sets; it has to
             // be derived from the flags given here before the step runs.
             d.m_bDistorted = true;
             d.m_eType = PARTICLE_TYPE_STRETCH_VELOCITY;
             d.m_bRepeat = true;
         }},
        {"stretched to a fixed length, plane aligned",
         [](MXProjectData_Core_Raw_ParticleLayer& d)
         {
             d.m_bDistorted = true;
             d.m_FixDistortionLength.m_fAverage = 2.0f;
             d.m_bDistortionPlaneAligned = true;
         }},
        {"stretched by size in a turned local-space layer",
         [](MXProjectData_Core_Raw_ParticleLayer& d)
         {
             d.m_bDistorted = true;
             d.m_bDistortionSizeMode = true;
             d.m_vSizeMultiplier = MXVector3(1, 2, 3);
             // A turned layer has a world orientation other than the identity, so mixing up rows
             // and columns would show in the stretch.
             d.m_vLocalOri = MXVector3(30, 45, 60);
             d.m_vLocalPos = MXVector3(5, -3, 2);
             d.m_bLocalSpace = true;
             d.m_vGravity = MXVector3(0, 0, -100);
             d.m_eType = PARTICLE_TYPE_STRETCH_FIXEDLENGTH;
         }},
    };
    const std::vector<tParticle> table = MakeParticles();
    for (const tConfig& config : configs)
    {
        // Each case gets its own system, because the changes before it deleted curves and altered
        // the definition.
        auto system = MakeSystem(1, 10.0f);
        MXProjectData_Core_Raw_ParticleLayer& definition = *system->m_pEffect->m_apLayers[0];
        config.m_Apply(definition);
        definition.PostLoad();
        // The system stays with the unique_ptr. It is declared before the effect and so is
        // destroyed after it.
        MXProjectData_Core_Raw_ParticleSystem* reference = system.get();
        MXParticleEffect effect(3);
        effect.Setup(&reference, MXVector3(10, 20, 30), MXMatrix3x3(), 1.0f, false);
        // Released on every way out, a failed assertion's too.
        struct tRelease
        {
            MXParticleEffect& m_Effect;
            // The guard is declared after the effect, so this runs while the effect still exists.
            ~tRelease() { m_Effect.m_bDead = true; }
        } release{effect};
        MXParticleLayer& layer = *effect.GetLayers()[0];
        // With 0 nothing moves, yet ages are tested and particles can still end; 0.25 is long
        // enough to carry many across the end of life in one step.
        for (float dt : {0.0f, 1.0f / 60.0f, 0.25f})
        {
            layer.PrepareStep(dt);
            // Set after PrepareStep so that it cannot be replaced there; a displacement other than
            // zero is needed to see the emitter speed at work.
            layer.m_vStepDisplacement = MXVector3(3, -2, 0.5f);
            std::vector<tParticle> expected = table;
            std::vector<tParticle> actual = table;
            // Whole runs and single particles, as the emitter steps its new ones.
            struct tResult
            {
                MXAABB m_Bounds;
                int32_t m_iLive;
                // Offsets into the table, since the two runs work on different vectors and their
                // addresses never match.
                std::vector<ptrdiff_t> m_aiFreed;
            };
            auto run = [&](std::vector<tParticle>& particles, bool plain)
            {
                // Both versions share one layer, so what the previous run left is cleared first.
                // Its free list would also point into particles of another vector.
                layer.m_LocalBounds.Reset();
                layer.m_iLiveCount = 0;
                layer.m_apFreeList.clear();
                // Of 600 particles, 597 go in one run and the last three one by one.
                const uint32_t whole = static_cast<uint32_t>(particles.size()) - 3;
                for (uint32_t first : {0u, whole, whole + 1, whole + 2})
                {
                    const uint32_t count = first == 0 ? whole : 1;
                    if (plain)
                        ReferenceStep(layer, particles.data() + first, dt, count);
                    else
                        layer.StepParticles(particles.data() + first, dt, count);
                }
                // The results are copied out before the next run resets the layer.
                tResult result{layer.m_LocalBounds, layer.m_iLiveCount, {}};
                for (const tParticle* freed : layer.m_apFreeList)
                    result.m_aiFreed.push_back(freed - particles.data());
                return result;
            };
            const tResult want = run(expected, true);
            const tResult got = run(actual, false);
            const std::string where = std::string(config.m_szName) + ", dt " + std::to_string(dt);
            // Comparing bytes tells 0 from -0 and accepts equal NaNs, which a comparison with ==
            // would do the other way round in both cases.
            EXPECT_EQ(std::memcmp(&got.m_Bounds, &want.m_Bounds, sizeof(MXAABB)), 0) << where;
            EXPECT_EQ(got.m_iLive, want.m_iLive) << where;
            // The order in which particles were freed has to match as well, not just the set of
            // them.
            EXPECT_EQ(got.m_aiFreed, want.m_aiFreed) << where;
            // ASSERT stops at the first particle that differs, so one deviation does not report
            // hundreds.
            for (size_t i = 0; i < table.size(); ++i)
                ASSERT_EQ(std::memcmp(&actual[i], &expected[i], sizeof(tParticle)), 0)
                    << where << ", particle " << i;
        }
    }
}
