// Particle data defaults and bakes, layer simulation (seeded), and the particles process with its jobs.
#include "ParticleTestSupport.h"
#include "Particles/MXParticleCopyDataJob.h"
#include "Particles/MXProjectData_Core_EffectBank.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Default-constructed and shared by every Setup and CreateEffect call here, so effects start
// unrotated. The motion test relies on this when it expects a layer's X axis to be the world X
// axis.
const MXMatrix3x3 kIdentity;

// A released effect: deleting it directly is the process's job, tests do it through this.
struct tEffect
{
    // The fixed default seed makes the random draws the same on each run, so exact particle counts
    // can be compared.
    explicit tEffect(MXProjectData_Core_Raw_ParticleSystem* system, uint32_t seed = 7) : m_Effect(seed)
    {
        // Has to be set before Setup, which builds the layers from whatever the pointer holds at
        // that moment. With a null system there would be no layers and Layer() would index an
        // empty list.
        m_pSystem = system;
        m_Effect.Setup(&m_pSystem, MXVector3(0, 0, 0), kIdentity, 1.0f, false);
    }
    // The destructor body runs before the members are destroyed, so the effect is already marked
    // dead when its own destructor starts.
    ~tEffect() { m_Effect.m_bDead = true; }
    MXParticleLayer& Layer(size_t i = 0) { return *m_Effect.GetLayers()[i]; }
    // The effect is given the address of this member and reads the system through it again on
    // Refresh. Declared before m_Effect, it is destroyed after it, so the address stays valid for
    // the effect's whole life.
    MXProjectData_Core_Raw_ParticleSystem* m_pSystem;
    MXParticleEffect m_Effect;
};

// Walks the whole pool, because dead particles keep their slots in m_aParticles; the pool's size
// says nothing about how many are alive.
uint32_t Alive(const MXParticleLayer& layer)
{
    uint32_t alive = 0;
    for (const tParticle& particle : layer.m_aParticles)
        alive += particle.m_bAlive ? 1u : 0u;
    return alive;
}
} // namespace

TEST(ParticleData, NewLayerHasItsDefaultsAndTables)
{
    EnsureReflection();
    MXProjectData_Core_Raw_ParticleLayer layer;
    EXPECT_EQ(layer.m_strName, "NEW LAYER");
    EXPECT_EQ(layer.m_strParameter.size(), 146u);
    // A negative average means no fixed count. The capacity is then derived from rate and
    // lifetime, as the capacity test below shows.
    EXPECT_EQ(layer.m_Emitter.m_FixedParticleCount.m_fAverage, -1.0f);
    EXPECT_EQ(layer.m_Emitter.m_SpawnRate.m_fAverage, 100.0f);
    EXPECT_EQ(layer.m_Emitter.m_fConeAngle, 360.0f);
    // The box starts out empty: with the minimum at the largest float, taking the smaller value
    // with the first real point replaces it.
    EXPECT_EQ(layer.m_vBoundingBoxMin.x, FLT_MAX);
    ASSERT_EQ(layer.m_pColorCurve->GetTable().size(), 128u);
    EXPECT_EQ(layer.m_pColorCurve->GetTable()[77].a, 1.0f);
    ASSERT_EQ(layer.m_pSizeCurve->GetTable().size(), 128u);
    EXPECT_EQ(layer.m_pSizeCurve->GetTable()[3], 1.0f);
    EXPECT_FLOAT_EQ(layer.m_pAnimCurve->GetTable()[64], 0.5f);
    // Entry i samples the curve at i / 128, so the last entry falls just short of 1. The value
    // fits the ease 3t^2 - 2t^3 at t = 127/128: 1 - 3/16384 + 2/2097152 = 0.9998178.
    EXPECT_FLOAT_EQ(layer.m_pAnimCurve->GetTable()[127], 0.9998178f);
    EXPECT_EQ(layer.m_pRotationCurve, nullptr);

    // The size table follows the growth at the next bake.
    layer.m_Growth.m_fAverage = 3.0f;
    layer.PostLoad();
    EXPECT_EQ(layer.m_pSizeCurve->GetTable()[3], 3.0f);
}

TEST(ParticleData, PostLoadDerivesDistortionModeAndBakesTheCountCurve)
{
    EnsureReflection();
    struct tCase
    {
        bool m_bDistorted, m_bSizeMode;
        float m_fFixedLength;
        int32_t m_iMode;
    };
    // The rows fix the precedence. Without distortion the mode is 0 even if size mode is set; size
    // mode gives 3 even with a fixed length of 5; otherwise a length of 5 gives 2 and a length of
    // 0 gives 1.
    const tCase cases[] = {
        {false, true, 5.0f, 0}, {true, true, 5.0f, 3}, {true, false, 5.0f, 2}, {true, false, 0.0f, 1}};
    for (const tCase& row : cases)
    {
        MXProjectData_Core_Raw_ParticleLayer layer;
        layer.m_bDistorted = row.m_bDistorted;
        layer.m_bDistortionSizeMode = row.m_bSizeMode;
        layer.m_FixDistortionLength.m_fAverage = row.m_fFixedLength;
        layer.PostLoad();
        EXPECT_EQ(layer.m_iDistortionMode, row.m_iMode);
    }

    MXProjectData_Core_Raw_ParticleEmitter emitter;
    emitter.PostLoad(); // no curve: nothing to bake
    // The rate has to be in place before PostLoad, because the bake multiplies it into the table.
    // The last entry is therefore 100, a rate rather than a 0..1 factor.
    emitter.m_SpawnRate.m_fAverage = 100.0f;
    emitter.m_pCountCurve = new MXCurve;
    emitter.m_pCountCurve->ResetToLine(false);
    emitter.PostLoad();
    ASSERT_EQ(emitter.m_pCountCurve->GetTable().size(), 32u);
    EXPECT_EQ(emitter.m_pCountCurve->GetTable()[31], 100.0f);
}

TEST(ParticleResource, BinderNamesTheDataAfterItsSystemAndChecksTheType)
{
    auto system = MakeSystem();
    MXResourceBinder_ParticleSystem binder;
    MXReflectedDataType* type = MXProjectData_Core_Raw_ParticleSystem::GetReflectedDataType();
    EXPECT_EQ(binder.BindData(nullptr, 0, system.get(), type), 4);
    EXPECT_EQ(system->m_pEffect->m_strName, "sparks");
    // Unbinding leaves the name as it was set by the bind; nothing is restored or cleared.
    EXPECT_EQ(binder.UnbindData(nullptr, 0, system.get(), type), 3);
    EXPECT_EQ(system->m_pEffect->m_strName, "sparks");

    // Another object is not written through a wrong cast.
    std::string other = "untouched";
    // The result is the same 4 as for a matching type, so the return value does not tell a caller
    // that the object was skipped. Only the unchanged string shows it.
    EXPECT_EQ(binder.BindData(nullptr, 0, &other, MXCurve::GetReflectedDataType()), 4);
    EXPECT_EQ(other, "untouched");

    MXResourceDescriptor_Core_ParticleSystem* descriptor =
        MXResourceDescriptor_Core_ParticleSystem::GetInstance();
    EXPECT_STREQ(descriptor->GetTypeName(), "Rendering_ParticleSystem");
    EXPECT_STREQ(descriptor->GetShortName(), "particle");
    EXPECT_EQ(descriptor->GetRawLoadPriority(), 1);
    EXPECT_EQ(descriptor->GetRawDataType(), type);
    EXPECT_EQ(descriptor->GetResourceType(), *MXResourcePlugin_Core_ParticleSystem::GetStaticType());
}

TEST(ParticleLayer, CapacityFollowsRateLifetimeAndFixedCount)
{
    struct tCase
    {
        float m_fRate, m_fLifetime, m_fFixed;
        uint32_t m_ulCapacity;
    };
    // Ordered comparisons with NaN are all false, so a simple upper clamp would let it pass.
    // Converting NaN or 1e30 to an integer is undefined, so the limits must be applied while the
    // value is still a float.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected values fit rate x lifetime + 8: 100 x 1 + 8 = 108, and 0 + 8 = 8 for a negative
    // or NaN rate. A fixed count of 5 replaces that, but a fixed count of 1e30 cannot raise it
    // above 108.
    const tCase cases[] = {
        {100.0f, 1.0f, -1.0f, 108u}, {100.0f, 1.0f, 5.0f, 5u},
        {-50.0f, 1.0f, -1.0f, 8u}, // a negative rate from data holds no particles beyond the margin
        {nan, 1.0f, -1.0f, 8u},      {1e30f, 1.0f, -1.0f, MXParticleLayer::kMaxCapacity},
        {100.0f, 1.0f, 1e30f, 108u},
    };
    for (const tCase& row : cases)
    {
        auto system = MakeSystem(1, row.m_fRate);
        MXProjectData_Core_Raw_ParticleLayer* definition = system->m_pEffect->m_apLayers[0];
        definition->m_LifeTime.m_fAverage = row.m_fLifetime;
        definition->m_Emitter.m_FixedParticleCount.m_fAverage = row.m_fFixed;
        // The layer sizes its pool while the effect is set up, so the definition has to be
        // complete before this line.
        tEffect effect(system.get());
        EXPECT_EQ(effect.Layer().GetCapacity(), row.m_ulCapacity) << row.m_fRate << " " << row.m_fFixed;
    }
}

TEST(ParticleLayer, StartupFillPreAgesAShareOfTheCapacity)
{
    struct tCase
    {
        float m_fPercent, m_fLifetime;
        uint32_t m_ulAlive;
    };
    // The shares are taken from the capacity, margin included: 50% of 108 is 54, and 150% is
    // limited to the full 108. A lifetime of 0 leaves only the margin of 8, of which half is 4.
    const tCase cases[] = {{50.0f, 1.0f, 54u}, {0.0f, 1.0f, 0u}, {150.0f, 1.0f, 108u}, {50.0f, 0.0f, 4u}};
    for (const tCase& row : cases)
    {
        auto system = MakeSystem(1, 100.0f);
        MXProjectData_Core_Raw_ParticleLayer* definition = system->m_pEffect->m_apLayers[0];
        definition->m_LifeTime.m_fAverage = row.m_fLifetime;
        definition->m_Emitter.m_StartupFillPerecntage.m_fAverage = row.m_fPercent;
        tEffect effect(system.get());
        EXPECT_EQ(Alive(effect.Layer()), row.m_ulAlive) << row.m_fPercent;
        for (const tParticle& particle : effect.Layer().m_aParticles)
        {
            if (!particle.m_bAlive)
                continue;
            // Aged by a fraction of the life; never-ageing particles stay where they were born.
            EXPECT_GE(particle.m_fAge, 0.0f);
            // Age is a fraction of the life, so 1 would already be the end of it; a pre-aged
            // particle has to start strictly below that.
            EXPECT_LT(particle.m_fAge, 1.0f);
            if (row.m_fLifetime == 0.0f)
            {
                EXPECT_EQ(particle.m_fAge, 0.0f);
            }
        }
    }
}

TEST(ParticleLayer, EmissionCarriesFractionsAndHonoursTheFixedCount)
{
    auto system = MakeSystem(1, 10.0f);
    tEffect effect(system.get());
    std::vector<uint32_t> perStep;
    for (int step = 0; step < 6; ++step)
    {
        // The difference equals the number of births only while no particle dies. The counts are
        // unsigned, so a net loss would wrap to a huge number instead of going negative.
        const uint32_t before = Alive(effect.Layer());
        effect.Layer().Update(0.05f);
        perStep.push_back(Alive(effect.Layer()) - before);
    }
    // 10 per second x 0.05 s is half a particle a step. The first step emits nothing and carries
    // 0.5, the second reaches 1.0 and emits one, and so on; dropping the fraction would emit
    // nothing at all.
    EXPECT_EQ(perStep, (std::vector<uint32_t>{0, 1, 0, 1, 0, 1}));

    auto capped = MakeSystem(1, 1000.0f);
    capped->m_pEffect->m_apLayers[0]->m_Emitter.m_FixedParticleCount.m_fAverage = 5.0f;
    // A life of 100 s keeps all particles alive through the 1 s simulated, so a count of 5 cannot
    // come from deaths balancing births.
    capped->m_pEffect->m_apLayers[0]->m_LifeTime.m_fAverage = 100.0f;
    tEffect few(capped.get());
    for (int step = 0; step < 20; ++step)
        few.Layer().Update(0.05f);
    EXPECT_EQ(Alive(few.Layer()), 5u);
    // The emitter counts its fixed number down as it emits, from 5 to 0, and stops there although
    // the rate alone asks for 1000 in this time.
    EXPECT_EQ(few.m_Effect.GetEmitters()[0]->m_ulRemainingCount, 0u);

    // No group life: nothing is emitted; a negative one never ends.
    auto quiet = MakeSystem(1, 100.0f);
    quiet->m_pEffect->m_apLayers[0]->m_GroupLifeTime.m_fAverage = 0.0f;
    tEffect none(quiet.get());
    // At 100 per second this step would otherwise emit 50 particles.
    none.Layer().Update(0.5f);
    EXPECT_EQ(Alive(none.Layer()), 0u);
}

TEST(ParticleLayer, CountCurvesNeedAPositiveLookupTime)
{
    auto system = MakeSystem(1, 100.0f);
    MXProjectData_Core_Raw_ParticleEmitter& emitter = system->m_pEffect->m_apLayers[0]->m_Emitter;
    emitter.m_pCountCurve = new MXCurve;
    emitter.m_pCountCurve->ResetToLine(false);
    emitter.m_fCountLookupTime = 0.0f;
    // Bakes the table after the curve is assigned, so the layer gets a usable curve and the lookup
    // time of 0 is the one thing that turns it off.
    emitter.PostLoad();
    tEffect effect(system.get());
    effect.Layer().Update(0.1f);
    EXPECT_EQ(Alive(effect.Layer()), 10u) << "without a lookup time the constant rate stands";
    // The phase must not advance here: 0.1 s divided by a lookup time of 0 would be infinite. The
    // count above is simply 100 x 0.1 = 10.
    EXPECT_EQ(effect.m_Effect.GetEmitters()[0]->m_fCountPhase, 0.0f);
}

TEST(ParticleLayer, MotionFollowsFrictionGravityAndDelay)
{
    auto system = MakeSystem(1, 1.0f);
    MXProjectData_Core_Raw_ParticleLayer* definition = system->m_pEffect->m_apLayers[0];
    definition->m_fFriction = 0.5f;
    definition->m_Speed.m_fAverage = 100.0f;
    definition->m_Emitter.m_fConeAngle = 0.0f;
    definition->m_LifeTime.m_fAverage = 10.0f;
    // With a count of one, the second Update cannot emit again, so the particle found below stays
    // the only one. The life of 10 s keeps it alive through both steps.
    definition->m_Emitter.m_FixedParticleCount.m_fAverage = 1.0f;
    tEffect effect(system.get());
    effect.Layer().Update(1.0f); // the one particle is born
    tParticle* particle = nullptr;
    for (tParticle& p : effect.Layer().m_aParticles)
        particle = p.m_bAlive ? &p : particle;
    ASSERT_NE(particle, nullptr);
    // Taken after birth and used as the reference, so the friction check compares one step with
    // the next and does not depend on how the birth step treated the initial speed.
    const float speed = particle->m_vVelocity.Length();
    EXPECT_NEAR(particle->m_vVelocity.x, speed, 1e-3f) << "a cone of 0 emits along the layer's X axis";
    effect.Layer().Update(1.0f);
    EXPECT_NEAR(particle->m_vVelocity.Length(), speed * 0.5f, 1e-3f);

    // Inertia 1 takes gravity away entirely.
    auto heavy = MakeSystem(1, 1.0f);
    MXProjectData_Core_Raw_ParticleLayer* inert = heavy->m_pEffect->m_apLayers[0];
    inert->m_vGravity = MXVector3(0, 0, -100);
    inert->m_bInertiaAffectsGravity = true;
    inert->m_Inertia.m_fAverage = 1.0f;
    // Fills the pool at setup. At a rate of 1 the 0.1 s step would emit only a tenth of a
    // particle, and the loop would have no moving particle to look at.
    inert->m_Emitter.m_StartupFillPerecntage.m_fAverage = 100.0f;
    tEffect still(heavy.get());
    still.Layer().Update(0.1f);
    // Full gravity would have left -100 x 0.1 s = -10 here.
    for (const tParticle& p : still.Layer().m_aParticles)
        EXPECT_EQ(p.m_vVelocity.z, 0.0f);

    // A delay of 0.5 s at time scale 2 ends after 0.25 s of frame time.
    auto late = MakeSystem(1, 100.0f);
    late->m_pEffect->m_apLayers[0]->m_Delay.m_fAverage = 0.5f;
    late->m_pEffect->m_apLayers[0]->m_TimeScale.m_fAverage = 2.0f;
    tEffect delayed(late.get());
    // Each call uses 0.125 x 2 = 0.25 s of the delay, so two calls consume exactly 0.5 s and
    // emission starts in the third. These values are exact in binary, so rounding cannot shift the
    // end of the delay.
    delayed.Layer().Update(0.125f);
    delayed.Layer().Update(0.125f);
    EXPECT_EQ(Alive(delayed.Layer()), 0u);
    delayed.Layer().Update(0.125f);
    EXPECT_GT(Alive(delayed.Layer()), 0u);
}

TEST(ParticleLayer, LifeEndsOrRepeats)
{
    for (bool repeat : {false, true})
    {
        auto system = MakeSystem(1, 1.0f);
        MXProjectData_Core_Raw_ParticleLayer* definition = system->m_pEffect->m_apLayers[0];
        definition->m_bRepeat = repeat;
        // One particle in total, so the 1.5 s step below cannot emit a replacement. Whatever is
        // alive afterwards is the first particle repeating its life.
        definition->m_Emitter.m_FixedParticleCount.m_fAverage = 1.0f;
        tEffect effect(system.get());
        effect.Layer().Update(1.0f);
        ASSERT_EQ(Alive(effect.Layer()), 1u);
        effect.Layer().Update(1.5f);
        EXPECT_EQ(Alive(effect.Layer()), repeat ? 1u : 0u);
        // A particle that ends returns its slot to the free list, while a repeating one keeps it.
        // With a fixed count of 1 the pool has one slot, so the list holds either all of it or
        // nothing.
        EXPECT_EQ(effect.Layer().m_apFreeList.size(), repeat ? 0u : 1u);
    }

    // A layer without live particles reports an inverted box.
    auto empty = MakeSystem(1, 0.0f);
    tEffect effect(empty.get());
    effect.Layer().Update(0.1f);
    const MXAABB box = effect.Layer().GetBoundingBox();
    // Minimum above maximum is the sign for an empty box, so code that reads the box has to test
    // for it before treating it as a place in the world.
    EXPECT_GT(box.m_vMin.x, box.m_vMax.x);
}

// Colour over life: the table's channels are clamped to 0..1 before they become bytes, and each byte is
// scaled by the base colour with truncation; the size reads its own table.
TEST(ParticleLayer, ColourAndSizeOverLifeComeFromTheTablesClampedAndScaledByTheBase)
{
    struct tCase
    {
        float m_afChannels[4];
        uint8_t m_aucBase[4];
        uint8_t m_aucExpected[4];
    };
    // 0.3 x 255 = 76.5 -> 76, x 100 / 255 = 29.8 -> 29; 0.75 -> 191, x 200 / 255 = 149.8 -> 149.
    const tCase cases[] = {{{-0.5f, 0.3f, 1.7f, 0.75f}, {50, 100, 255, 200}, {0, 29, 255, 149}},
                           {{1.0f, 0.0f, 0.5f, 2.0f}, {255, 255, 1, 0}, {255, 0, 0, 0}}};
    for (const tCase& c : cases)
    {
        auto system = MakeSystem(1, 1.0f);
        MXProjectData_Core_Raw_ParticleLayer* definition = system->m_pEffect->m_apLayers[0];
        for (int k = 0; k < 4; ++k)
        {
            // Without keys the loop below would change nothing, and the case would test the
            // default curve instead.
            ASSERT_FALSE(definition->m_pColorCurve->m_pCurve[k].m_avPoints.empty());
            // All keys of a channel get the same height, so the curve is flat and the value read
            // at age 0.25 is the channel value itself.
            for (MXCurvePoint& key : definition->m_pColorCurve->m_pCurve[k].m_avPoints)
                key.m_vPoint.y = c.m_afChannels[k];
        }
        // Steps read the baked table and not the keys, so the edit has no effect until it is baked
        // again. 128 is the size a new layer's table has.
        definition->m_pColorCurve->Bake(128);
        tEffect effect(system.get());
        MXParticleLayer& layer = effect.Layer();
        // Built by hand outside the layer's pool, so neither emission nor the free list takes
        // part.
        tParticle particle{};
        particle.m_bAlive = 1;
        particle.m_fAge = 0.25f;
        particle.m_fBaseSize = 3.0f;
        std::copy(c.m_aucBase, c.m_aucBase + 4, particle.m_aucBaseColor);
        particle.m_usSourceVertex = 0xFFFF;
        // Runs the parts of a step directly, the preparation first. A time step of 0 leaves the
        // age at 0.25, so the lookups happen at a known point.
        layer.PrepareStep(0.0f);
        layer.StepParticles(&particle, 0.0f, 1);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(particle.m_aucColor[k], c.m_aucExpected[k]) << "channel " << k;
        EXPECT_EQ(particle.m_fSize, definition->m_pSizeCurve->Lookup(0.25f) * 3.0f);
    }
}

TEST(ParticleEffect, ScaleMirrorsAndRefreshFollowsTheResource)
{
    auto system = MakeSystem(2);
    MXProjectData_Core_Raw_ParticleSystem* reference = nullptr;
    MXParticleEffect effect;
    // Setup accepts an address that holds null. The effect then has no layers, and Refresh returns
    // false until the resource appears at that address.
    effect.Setup(&reference, MXVector3(1, 2, 3), kIdentity, 1.0f, false);
    EXPECT_TRUE(effect.GetLayers().empty());
    EXPECT_FALSE(effect.Refresh());
    reference = system.get();
    EXPECT_TRUE(effect.Refresh());
    ASSERT_EQ(effect.GetLayers().size(), 2u);
    EXPECT_EQ(effect.GetLayers()[1]->m_iId, 1);
    // The position given to Setup is kept by the effect while there is no resource, and reaches
    // the layers once they are built.
    EXPECT_EQ(effect.GetLayers()[0]->m_vWorldPosition, MXVector3(1, 2, 3));

    effect.SetScale(-2.0f);
    // The sign is split off: the layer stores the magnitude 2 and a separate mirrored flag. Zero
    // is not negative, so the call below clears the flag.
    EXPECT_EQ(effect.GetLayers()[0]->m_fScale, 2.0f);
    EXPECT_TRUE(effect.GetLayers()[0]->m_bMirrored);
    effect.SetScale(0.0f);
    EXPECT_FALSE(effect.GetLayers()[0]->m_bMirrored);

    reference = nullptr; // unloaded
    EXPECT_FALSE(effect.Refresh());
    // The layers go as soon as the resource does, so none is left that refers to an unloaded
    // definition.
    EXPECT_TRUE(effect.GetLayers().empty());
    // This test uses the effect without tEffect, so it has to mark it dead itself before it goes
    // out of scope.
    effect.m_bDead = true;
}

// A restart plays the effect again as a new one: parameters at once, layers at the next refresh (workers
// may be stepping them until then), in the storage the layers already have.
TEST(ParticleEffect, ARestartStartsOverInPlaceAtTheNextRefresh)
{
    auto system = MakeSystem(1, 1000.0f);
    system->m_pEffect->m_apLayers[0]->m_Emitter.m_FixedParticleCount.m_fAverage = 5.0f;
    system->m_pEffect->m_apLayers[0]->m_LifeTime.m_fAverage = 100.0f;
    tEffect effect(system.get());
    for (int step = 0; step < 20; ++step)
        effect.Layer().Update(0.05f);
    ASSERT_EQ(Alive(effect.Layer()), 5u);
    // Moves the effect away from its starting state in several ways, so that each value checked
    // after the restart has something to undo.
    effect.m_Effect.StopEmitters();
    effect.m_Effect.SetEmissionPaused(true);
    effect.m_Effect.m_afColorMultiplier[3] = 0.25f;
    effect.m_Effect.m_afCustomValues[1] = 7.0f;
    effect.m_Effect.m_bDrawOnTop = true;
    // Kept only to compare addresses: if the refresh allocated a new pool, the pointer would
    // differ.
    const tParticle* storage = effect.Layer().m_aParticles.data();

    effect.m_Effect.Restart();
    EXPECT_FALSE(effect.m_Effect.m_bEmissionPaused);
    EXPECT_FALSE(effect.m_Effect.m_bDrawOnTop);
    EXPECT_EQ(effect.m_Effect.m_afColorMultiplier[3], 1.0f);
    EXPECT_EQ(effect.m_Effect.m_afCustomValues[1], 0.0f);
    EXPECT_EQ(Alive(effect.Layer()), 5u) << "the layers wait for the refresh";

    EXPECT_TRUE(effect.m_Effect.Refresh());
    EXPECT_EQ(Alive(effect.Layer()), 0u);
    // The layer keeps this count besides the flags in the particles, so a reset has to clear both
    // or they would disagree.
    EXPECT_EQ(effect.Layer().GetLiveCount(), 0);
    EXPECT_FALSE(effect.Layer().m_bPaused);
    // The earlier run used the fixed count up; without refilling it the restarted effect would
    // have nothing left to emit.
    EXPECT_EQ(effect.m_Effect.GetEmitters()[0]->m_ulRemainingCount, 5u);
    EXPECT_EQ(effect.Layer().m_aParticles.data(), storage);
    // The second run reaches five again only if both StopEmitters and the emission pause have been
    // undone.
    for (int step = 0; step < 20; ++step)
        effect.Layer().Update(0.05f);
    EXPECT_EQ(Alive(effect.Layer()), 5u);

    // Only once: a later refresh leaves the layers running.
    EXPECT_TRUE(effect.m_Effect.Refresh());
    EXPECT_EQ(Alive(effect.Layer()), 5u);
}

TEST_F(ParticlesProcessTest, LayersRunInJobsOfAHundred)
{
    auto system = MakeSystem(250, 100.0f);
    // The process reads the system through this variable's address, so the variable has to outlive
    // the effect.
    MXProjectData_Core_Raw_ParticleSystem* reference = system.get();
    MXParticleEffect* effect =
        m_pProcess->CreateEffect(&reference, MXVector3(0, 0, 500), kIdentity, 1.0f, false);
    Frame();
    // 250 layers split into 100 + 100 + 50. Jobs are filled in order and the last takes the
    // remainder.
    EXPECT_EQ(m_pProcess->GetLastJobCount(), 3u);
    EXPECT_EQ(m_pProcess->GetJob(0)->GetLayerCount(), 100u);
    EXPECT_EQ(m_pProcess->GetJob(2)->GetLayerCount(), 50u);
    EXPECT_GT(effect->CountLiveParticles(), 0u);
    m_pProcess->ReleaseEffect(effect);
    // A second release before the frame has to be ignored; queued twice, the effect would be
    // removed twice. After the next Frame the pointer must not be used.
    m_pProcess->ReleaseEffect(effect); // queued once
    Frame();
    EXPECT_TRUE(m_pProcess->GetActiveEffects().empty());
    EXPECT_EQ(m_pProcess->GetLastJobCount(), 0u);
}

TEST_F(ParticlesProcessTest, EffectsReleasedBeforeTheirFirstUpdateNeverRun)
{
    auto system = MakeSystem(1);
    MXProjectData_Core_Raw_ParticleSystem* reference = system.get();
    MXParticleEffect* effect =
        m_pProcess->CreateEffect(&reference, MXVector3(0, 0, 500), kIdentity, 1.0f, false);
    // No Frame has run since the creation, so the next one finds the effect new and released at
    // once, and has to drop it without building a job.
    m_pProcess->ReleaseEffect(effect);
    Frame();
    EXPECT_TRUE(m_pProcess->GetActiveEffects().empty());
    EXPECT_EQ(m_pProcess->GetLastJobCount(), 0u);
}

TEST_F(ParticlesProcessTest, DisabledEffectsFreezeAndResumeOnce)
{
    auto system = MakeSystem(1, 100.0f);
    MXProjectData_Core_Raw_ParticleSystem* reference = system.get();
    MXParticleEffect* effect =
        m_pProcess->CreateEffect(&reference, MXVector3(0, 0, 500), kIdentity, 1.0f, false);
    Frame();
    const uint32_t live = effect->CountLiveParticles();
    ASSERT_GT(live, 0u);
    // Passing true disables the effect. It leaves the active list at once, without waiting for a
    // frame.
    m_pProcess->SetEffectState(effect, true);
    EXPECT_TRUE(m_pProcess->GetActiveEffects().empty());
    Frame();
    EXPECT_EQ(effect->CountLiveParticles(), live) << "frozen, particles kept";
    m_pProcess->SetEffectState(effect, false);
    // The repeat comes while the first enabling still waits for a frame; the one further down
    // comes when the effect is already active. Both must leave a single entry, or the effect would
    // be stepped twice per frame.
    m_pProcess->SetEffectState(effect, false);
    Frame();
    ASSERT_EQ(m_pProcess->GetActiveEffects().size(), 1u) << "enabled twice, listed once";
    m_pProcess->SetEffectState(effect, false);
    Frame();
    EXPECT_EQ(m_pProcess->GetActiveEffects().size(), 1u);
    EXPECT_GT(effect->CountLiveParticles(), live);
    m_pProcess->ReleaseEffect(effect);
    Frame();
}

TEST_F(ParticlesProcessTest, LayersFarFromEveryViewFreeze)
{
    auto nearSystem = MakeSystem(1, 100.0f);
    auto farSystem = MakeSystem(1, 100.0f);
    auto alwaysSystem = MakeSystem(1, 100.0f);
    auto localSystem = MakeSystem(1, 100.0f);
    alwaysSystem->m_pEffect->m_apLayers[0]->m_bAlwaysUpdate = true;
    localSystem->m_pEffect->m_apLayers[0]->m_bLocalSpace = true;
    // The effects hold the addresses of these elements, so the array has to stay in place until
    // they are released.
    MXProjectData_Core_Raw_ParticleSystem* refs[] = {nearSystem.get(), farSystem.get(), alwaysSystem.get(),
                                                     localSystem.get()};
    // 2000 beyond the far plane is within reach; 4000 beyond it is not.
    const float depth[] = {3000.0f, 5000.0f, 5000.0f, 5000.0f};
    MXParticleEffect* effects[4];
    for (int i = 0; i < 4; ++i)
        effects[i] = m_pProcess->CreateEffect(&refs[i], MXVector3(0, 0, depth[i]), kIdentity, 1.0f, false);
    // A layer without particles has no place yet and always steps: the first frame emits everywhere.
    Frame();
    uint32_t first[4];
    for (int i = 0; i < 4; ++i)
        first[i] = effects[i]->CountLiveParticles();
    // Five particles fit a frame of 0.05 s at 100 per second.
    EXPECT_EQ(first[1], 5u);
    Frame();
    EXPECT_GT(effects[0]->CountLiveParticles(), first[0]);
    EXPECT_EQ(effects[1]->CountLiveParticles(), first[1]) << "frozen once its particles are far away";
    EXPECT_GT(effects[2]->CountLiveParticles(), first[2]);
    // A local-space layer keeps stepping at the same depth of 5000 at which the ordinary layer
    // froze.
    EXPECT_GT(effects[3]->CountLiveParticles(), first[3]);

    // Without any camera nothing is simulated.
    m_Binding.m_bHasCamera = false;
    const uint32_t live = effects[2]->CountLiveParticles();
    Frame();
    EXPECT_EQ(effects[2]->CountLiveParticles(), live);
    for (MXParticleEffect* effect : effects)
        m_pProcess->ReleaseEffect(effect);
    Frame();
}

TEST(ParticleCopy, WritesLiveParticlesAsInstancesOrCorners)
{
    std::vector<tParticle> particles(3, tParticle{});
    // The live particle lies between two dead ones, yet its data is expected at the start of the
    // buffer: output is packed and does not follow slot numbers.
    tParticle& live = particles[1];
    live.m_bAlive = 1;
    live.m_vPosition = MXVector3(1, 2, 3);
    live.m_fSize = 4;
    const uint8_t colour[4] = {255, 128, 0, 255};
    std::copy(colour, colour + 4, live.m_aucColor);
    live.m_fAngle = 0.5f;
    live.m_ucFrame = 7;
    live.m_vNormal = MXVector3(0, 0, 1);
    live.m_vStretch = MXVector3(9, 8, 7);

    for (bool instanced : {true, false})
    {
        const uint32_t stride =
            instanced ? MXParticleCopyDataJob::kInstanceStride : MXParticleCopyDataJob::kCornerStride;
        const uint32_t vertices = instanced ? 1u : 4u;
        // The fill byte marks memory that was not written, which the check after the comparison
        // uses to find a write beyond the one live particle.
        std::vector<uint8_t> buffer(3 * vertices * stride, 0xEE);
        std::vector<MXParticleCopyTask> tasks(2);
        tasks[0].m_fLayerValue = 1.5f;
        const uint8_t multiplier[4] = {255, 255, 255, 128};
        std::copy(multiplier, multiplier + 4, tasks[0].m_aucColorMultiplier);
        tasks[0].m_pParticles = particles.data();
        tasks[0].m_pDestination = buffer.data();
        tasks[0].m_iSlotCount = 3;
        // Shares the first task's destination. That does no harm here because a task without live
        // particles writes nothing.
        tasks[1] = tasks[0];
        tasks[1].m_pParticles = &particles[2]; // a layer whose particles are all dead
        tasks[1].m_iSlotCount = 1;
        tasks[1].m_iOutput = 1;
        std::vector<MXParticleCopyOutput> outputs(2);
        // A wrong value on purpose: the job has to write 0 for an empty layer and not just leave
        // the output alone.
        outputs[1].m_ulParticleCount = 99;
        // The two numbers are the first task and the one past the last, so 0, 2 covers both tasks.
        MXParticleCopyDataJob job(tasks, outputs, 0, 2, instanced);
        job.Run();
        EXPECT_EQ(outputs[0].m_ulParticleCount, 1u);
        EXPECT_EQ(outputs[1].m_ulParticleCount, 0u);

        // Floats 0-3 are position and size, 4-7 the colour, 8 the angle, 11 the layer value, 12
        // the frame and 16-18 the normal. Alpha is 255 x 128 / 255 = 128, then divided by 255.
        const float expected[20] = {
            1,    2, 3, 4, 1.0f, 128.0f / 255.0f, 0.0f, 128.0f / 255.0f, 0.5f, 0, 0, 1.5f, 7, 0, 0,
            0.5f, 0, 0, 1, 0};
        for (uint32_t v = 0; v < vertices; ++v)
        {
            // Sized for the larger corner layout, which adds two floats after the 20 shared ones;
            // an instance fills only the first 20.
            float got[22];
            std::memcpy(got, buffer.data() + v * stride, stride);
            for (int i = 0; i < 20; ++i)
                EXPECT_FLOAT_EQ(got[i], expected[i]) << "vertex " << v << " float " << i;
            if (!instanced)
            {
                // Each of the four vertices repeats the particle's data and differs only in this
                // pair, in this order around the quad.
                const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
                EXPECT_EQ(got[20], corners[v][0]);
                EXPECT_EQ(got[21], corners[v][1]);
            }
        }
        EXPECT_EQ(buffer[vertices * stride], 0xEE) << "nothing is written past the live particles";
    }
    // Stretched layers pass their stretch vector in place of the angle.
    std::vector<MXParticleCopyTask> tasks(1);
    tasks[0].m_bStretched = 1;
    tasks[0].m_pParticles = particles.data();
    std::vector<uint8_t> buffer(3 * MXParticleCopyDataJob::kInstanceStride);
    tasks[0].m_pDestination = buffer.data();
    tasks[0].m_iSlotCount = 3;
    std::vector<MXParticleCopyOutput> outputs(1);
    MXParticleCopyDataJob(tasks, outputs, 0, 1, true).Run();
    float got[20];
    std::memcpy(got, buffer.data(), sizeof(got));
    // The x and z of the stretch vector (9, 8, 7), where the unstretched layout had the angle 0.5
    // and a 0.
    EXPECT_EQ(got[8], 9.0f);
    EXPECT_EQ(got[10], 7.0f);
}

// Each channel is exactly float(colour x multiplier / 255, truncated) / 255 for every pair of bytes.
TEST(ParticleCopy, ColoursAreExactForEveryByteAndMultiplier)
{
    std::vector<tParticle> particles(256, tParticle{});
    for (uint32_t c = 0; c < 256; ++c)
    {
        particles[c].m_bAlive = 1;
        // The cast wraps at 256, so over the 256 particles each channel still takes every byte
        // value once. The offset makes the channels differ, so swapped channels would show.
        for (uint32_t k = 0; k < 4; ++k)
            particles[c].m_aucColor[k] = static_cast<uint8_t>(c + 67 * k);
    }
    const uint32_t stride = MXParticleCopyDataJob::kInstanceStride;
    std::vector<uint8_t> buffer(256 * 256 * stride);
    std::vector<MXParticleCopyTask> tasks(256);
    std::vector<MXParticleCopyOutput> outputs(256);
    for (uint32_t m = 0; m < 256; ++m)
    {
        // Wraps like the colours above. Together, 256 tasks by 256 particles give every channel
        // all 65536 pairs of colour and multiplier.
        for (uint32_t k = 0; k < 4; ++k)
            tasks[m].m_aucColorMultiplier[k] = static_cast<uint8_t>(m + 101 * k);
        tasks[m].m_pParticles = particles.data();
        tasks[m].m_iSlotCount = 256;
        // Each task has its own block of 256 instances. All particles are alive, so packing leaves
        // particle c at index c of its block.
        tasks[m].m_pDestination = buffer.data() + m * 256 * stride;
        tasks[m].m_iOutput = static_cast<int32_t>(m);
    }
    // The end of each range is first + kTasksPerJob without a limit, so kTasksPerJob has to divide
    // 256 or the last job would run past the tasks.
    for (uint32_t first = 0; first < 256; first += MXParticleCopyDataJob::kTasksPerJob)
        MXParticleCopyDataJob(tasks, outputs, first, first + MXParticleCopyDataJob::kTasksPerJob, true).Run();
    uint32_t wrong = 0;
    for (uint32_t m = 0; m < 256; ++m)
    {
        for (uint32_t c = 0; c < 256; ++c)
        {
            float got[4];
            // Skips the 16 bytes of position and size to reach the four colour floats.
            std::memcpy(got, buffer.data() + (m * 256 + c) * stride + 16, sizeof(got));
            for (uint32_t k = 0; k < 4; ++k)
            {
                const uint32_t product = particles[c].m_aucColor[k] * tasks[m].m_aucColorMultiplier[k];
                // The integer division truncates before the conversion: 100 x 200 = 20000, / 255 =
                // 78.4, so 78 / 255 is expected and not 78.4 / 255.
                const float want = static_cast<float>(product / 255u) / 255.0f;
                // Compares the bits, so a difference in the last place counts as wrong. Mismatches
                // are summed because a check on each of the 262144 values could flood the output.
                wrong += std::memcmp(&got[k], &want, sizeof(float)) != 0 ? 1u : 0u;
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(EffectBanks, NewRecordsHaveTheirDefaultsAndTheTypeItsSettings)
{
    EnsureReflection();
    MXProjectData_Core_Raw_EffectPhase phase;
    EXPECT_EQ(phase.m_fTimeout, -1.0f);
    EXPECT_EQ(phase.m_pPrefab, nullptr);
    EXPECT_EQ(phase.m_pParticleShape, nullptr);
    MXProjectData_Core_Raw_EffectBank bank;
    MXProjectData_Core_Raw_Effect effect;
    EXPECT_EQ(bank.m_strName, "[UNNAMED]");
    EXPECT_EQ(effect.m_strName, "[UNNAMED]");
    MXProjectData_Core_Raw_EffectBank_Ref reference;
    EXPECT_EQ(reference.m_pBank, nullptr);
    EXPECT_EQ(reference.m_vOffset, MXVector3(0, 0, 0));

    // Banks and effects are found by name; the bank owns its instances.
    bank.m_strName = "hits";
    bank.m_apEffects.push_back(new MXProjectData_Core_Raw_EffectInstance);
    EXPECT_EQ(MXProjectData_Core_Raw_EffectBank::FindByName("hits"), &bank);

    MXResourceDescriptor_EffectBanks* descriptor = MXResourceDescriptor_EffectBanks::GetInstance();
    EXPECT_STREQ(descriptor->GetTypeName(), "effectbank");
    EXPECT_STREQ(descriptor->GetShortName(), "effectbanks");
    EXPECT_EQ(descriptor->GetRawLoadPriority(), 0);
    EXPECT_EQ(descriptor->GetRawDataType(), MXProjectData_Core_Raw_EffectTopLevel::GetReflectedDataType());
    MXReflectedDataType* instance = MXProjectData_Core_Raw_EffectInstance::GetReflectedDataType();
    // The reflected name of an array element includes the bracketed index text with its spaces, so
    // a lookup has to spell it exactly like this.
    EXPECT_GE(instance->FindMemberIndex("m_pEffectPhase[ EFFECTPHASE_SUSTAIN ]"), 0);
}
