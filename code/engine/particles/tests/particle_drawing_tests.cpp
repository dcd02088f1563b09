// The particle pass without a device: which pass and blend a layer takes, how the placed effects' layers
// are culled, ordered and given room in the vertex buffer, what the copies write, and where layer
// parameters land in a pass's constants.
#include "ParticleTestSupport.h"

#include "Particles/MXRenderNodeHandler_Draw_ParticleShape_EditorPawns.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXConstantBuffer.h"
#include "TestLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using tParticleDrawHandler = MXRenderNodeHandler_Draw_ParticleShape_EditorPawns;

namespace
{
// An effect of a system with every layer half filled at once, at `position`; ended like a released one.
struct tDrawnEffect
{
    tDrawnEffect(MXProjectData_Core_Raw_ParticleSystem* system, const MXVector3& position) : m_pSystem(system)
    {
        // Setup gets the address of the member, not of the constructor's parameter, so the address
        // holds for as long as the effect does. The member is declared before m_Effect and is
        // therefore destroyed after it.
        m_Effect.Setup(&m_pSystem, position, MXMatrix3x3(), 1.0f, false);
    }
    // The body runs before m_Effect's own destructor, so the effect is already marked dead when it
    // is destroyed.
    ~tDrawnEffect() { m_Effect.m_bDead = true; }
    MXProjectData_Core_Raw_ParticleSystem* m_pSystem;
    MXParticleEffect m_Effect;
};

// Makes one layer per rate, in the order given. At a rate of 100 and a lifetime of 1 s a layer
// levels off near 100 live particles, so a fill of 50 percent starts it with about 50 and leaves
// part of its capacity unused.
std::unique_ptr<MXProjectData_Core_Raw_ParticleSystem> HalfFilledSystem(std::vector<float> rates)
{
    auto system = MakeSystem(0);
    for (float rate : rates)
    {
        auto* layer = new MXProjectData_Core_Raw_ParticleLayer;
        layer->m_Emitter.m_SpawnRate.m_fAverage = rate;
        layer->m_Emitter.m_StartupFillPerecntage.m_fAverage = 50.0f;
        layer->m_LifeTime.m_fAverage = 1.0f;
        layer->m_Speed.m_fAverage = 0.0f;
        layer->PostLoad();
        system->m_pEffect->m_apLayers.push_back(layer);
    }
    return system;
}

// A camera at the origin looking along +z.
struct tParticleView
{
    // In a 90-degree view a point is inside the sides while x and y are smaller in size than z.
    // Effects on the z axis between 1 and 5000 are therefore seen, and those at negative z lie
    // behind the camera.
    tParticleView()
    {
        m_Camera.SetProjection(90.0f, 90.0f, 1.0f);
        m_Camera.SetNearFar(1.0f, 5000.0f);
    }
    // Runs the collecting step alone, with default placements. The eye is passed as the origin, so
    // the sort key of an effect on the z axis is simply its distance.
    void Collect(tParticleDrawHandler& handler, const std::vector<const MXParticleEffect*>& effects)
    {
        std::vector<MXProjectData_Core_Raw_RenderPass::tParticleEntry> entries;
        for (const MXParticleEffect* effect : effects)
            entries.emplace_back().m_pParticle = effect;
        handler.CollectDrawItems(nullptr, entries, m_Camera.GetFrustum(), MXVector3(0, 0, 0));
    }
    MXRenderCameraImpl m_Camera;
};
} // namespace

TEST(ParticleDrawing, ALayersShaderNameAndTransparencyPickItsShaderAndPassKind)
{
    struct tCase
    {
        const char* m_szName;
        bool m_bAdditive;
        bool m_bLocalSpace;
        uint32_t m_ulIndex;
        uint32_t m_ulKinds;
    };
    // In the first three rows the flags do the choosing: additive adds 1 and local space adds 2,
    // so both together give 3. SoftParticles_LS reaches 2 with the local-space flag off, by its
    // name alone. Particle_Goop with both flags and MXParticlesBlood with neither share index 4.
    // HeatHaze keeps index 0 and changes the pass kind instead.
    const tCase cases[] = {
        {"", false, false, 0, tParticleDrawHandler::kPassOrdinary},
        {"", true, false, 1, tParticleDrawHandler::kPassOrdinary},
        {"", true, true, 3, tParticleDrawHandler::kPassOrdinary},
        {"SoftParticles_LS", false, false, 2, tParticleDrawHandler::kPassOrdinary},
        {"Particle_Goop", true, true, 4, tParticleDrawHandler::kPassOrdinary},
        {"MXParticlesBlood", false, false, 4, tParticleDrawHandler::kPassOrdinary},
        {"Particle_ColorShift", true, false, 6, tParticleDrawHandler::kPassOrdinary},
        {"Particle_HitFeedback", false, true, 7, tParticleDrawHandler::kPassOrdinary},
        {"HeatHaze", false, false, 0, tParticleDrawHandler::kPassDistortion},
        {"particle_goop", false, false, 0, tParticleDrawHandler::kPassOrdinary}, // names are exact
    };
    for (const tCase& row : cases)
    {
        SCOPED_TRACE(row.m_szName);
        EXPECT_EQ(tParticleDrawHandler::ShaderIndexFor(row.m_szName, row.m_bAdditive, row.m_bLocalSpace),
                  row.m_ulIndex);
        EXPECT_EQ(tParticleDrawHandler::PassKindsFor(row.m_szName), row.m_ulKinds);
    }
}

TEST(ParticleDrawing, FartherEffectsDrawFirstAndLayersOfOneEffectInLayerOrder)
{
    MXTestLogInterface log; // no particle texture here: the pass warns and goes on
    auto system = HalfFilledSystem({100.0f, 100.0f});
    tDrawnEffect nearEffect(system.get(), MXVector3(0, 0, 100));
    tDrawnEffect farEffect(system.get(), MXVector3(0, 0, 300));
    tParticleView view;
    tParticleDrawHandler handler;
    // The near effect is handed in first, so the expected order can only come from sorting.
    view.Collect(handler, {&nearEffect.m_Effect, &farEffect.m_Effect});

    const std::vector<tParticleDrawHandler::tDrawItem>& items = handler.GetDrawItems();
    ASSERT_EQ(items.size(), 4u);
    const MXParticleLayer* expected[] = {farEffect.m_Effect.GetLayers()[0], farEffect.m_Effect.GetLayers()[1],
                                         nearEffect.m_Effect.GetLayers()[0],
                                         nearEffect.m_Effect.GetLayers()[1]};
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].m_pLayer, expected[i]) << i;
    // The key is the distance less 0.001 for each step in layer order: 300 for the far effect's
    // first layer, 299.999 for its second. Larger keys draw first, which keeps the layers of one
    // effect in order.
    EXPECT_NEAR(items[0].m_fSortKey, 300.0f, 1e-3f);
    EXPECT_NEAR(items[1].m_fSortKey, 300.0f - 0.001f, 1e-3f);
    // The layers name no texture, so the path in the warning ends right after the folder.
    EXPECT_GT(log.Count(MX_LOG_WARNING, "Failed to find particle texture 'particles\\'"), 0);

    // Two effects at one place: equal keys keep the order the effects came in, frame after frame.
    tDrawnEffect first(system.get(), MXVector3(0, 0, 200));
    tDrawnEffect second(system.get(), MXVector3(0, 0, 200));
    // The same handler serves both frames, so anything it keeps from the first must not change the
    // order in the second.
    for (int frame = 0; frame < 2; ++frame)
    {
        view.Collect(handler, {&first.m_Effect, &second.m_Effect});
        const std::vector<tParticleDrawHandler::tDrawItem>& tied = handler.GetDrawItems();
        // Each Collect starts the list over: four items again, not the earlier ones with four
        // more.
        ASSERT_EQ(tied.size(), 4u);
        // The effects interleave here. Both first layers have key 200 and both second layers
        // 199.999, so the first layers come as a pair before the second ones, and within each pair
        // the order of the effects decides.
        const MXParticleLayer* order[] = {first.m_Effect.GetLayers()[0], second.m_Effect.GetLayers()[0],
                                          first.m_Effect.GetLayers()[1], second.m_Effect.GetLayers()[1]};
        for (size_t i = 0; i < tied.size(); ++i)
            EXPECT_EQ(tied[i].m_pLayer, order[i]) << "frame " << frame << ", item " << i;
    }
}

// The pass caches per system: a system no effect draws any more is forgotten after a while (its data may be
// freed), and data replaced with other layers is not taken for the old.
TEST(ParticleDrawing, CachedSystemsAreForgottenWhenUnusedAndRebuiltWhenTheirLayersChange)
{
    MXTestLogInterface log;
    auto kept = HalfFilledSystem({100.0f});
    auto gone = HalfFilledSystem({100.0f, 100.0f});
    tDrawnEffect keptEffect(kept.get(), MXVector3(0, 0, 100));
    tParticleView view;
    tParticleDrawHandler handler;
    {
        // The inner scope ends this effect before its system is freed below.
        tDrawnEffect goneEffect(gone.get(), MXVector3(0, 0, 200));
        view.Collect(handler, {&keptEffect.m_Effect, &goneEffect.m_Effect});
        EXPECT_EQ(handler.GetCachedSystemCount(), 2u);
    }
    const MXProjectData_Core_Raw_ParticleData* goneData = gone->m_pEffect;
    // The handler still holds a cache entry for this system, while the data behind it is gone. The
    // collects that follow must age the entry out without following its pointer.
    gone.reset();
    // The entry outlives exactly kForgetAfterFrames collects that do not use it, and the next one
    // drops it. The kept system is drawn in each of them, so its own entry does not age.
    for (uint64_t frame = 0; frame < tParticleDrawHandler::kForgetAfterFrames; ++frame)
        view.Collect(handler, {&keptEffect.m_Effect});
    EXPECT_EQ(handler.GetCachedSystemCount(), 2u) << "kept for a while";
    view.Collect(handler, {&keptEffect.m_Effect});
    EXPECT_EQ(handler.GetCachedSystemCount(), 1u) << "then forgotten without reading its data";
    (void)goneData;

    // The same data object with a layer more: its cache is made anew.
    auto* extra = new MXProjectData_Core_Raw_ParticleLayer;
    extra->PostLoad();
    kept->m_pEffect->m_apLayers.push_back(extra);
    // The address of the data is the same as before, so the address alone cannot show that the
    // entry is stale. The entry was made with one layer and must now come back with two. The
    // running effect was set up with one layer and is not collected again after this.
    EXPECT_EQ(handler.GetSystemRenderData(nullptr, kept->m_pEffect)->m_aLayers.size(), 2u);
}

TEST(ParticleDrawing, OnlyLocalSpaceSystemsOutsideTheViewAreKept)
{
    MXTestLogInterface log;
    auto world = HalfFilledSystem({100.0f});
    auto local = HalfFilledSystem({100.0f});
    // The flag is set before an effect is made from the system, so the effect is set up with it.
    local->m_pEffect->m_apLayers[0]->m_bLocalSpace = true;
    // This effect and the next stand at the same point behind the camera and differ only in the
    // local-space flag, so the flag alone decides which one stays.
    tDrawnEffect behindWorld(world.get(), MXVector3(0, 0, -500));
    tDrawnEffect behindLocal(local.get(), MXVector3(0, 0, -500));
    tDrawnEffect inView(world.get(), MXVector3(0, 0, 500));
    tParticleView view;
    tParticleDrawHandler handler;
    view.Collect(handler, {&behindWorld.m_Effect, &behindLocal.m_Effect, &inView.m_Effect});
    ASSERT_EQ(handler.GetDrawItems().size(), 2u);
    // Both remaining effects are 500 away from the eye, one behind and one ahead. Their keys tie,
    // and the order they were handed in puts the one behind first.
    EXPECT_EQ(handler.GetDrawItems()[0].m_pLayer, behindLocal.m_Effect.GetLayers()[0]);
    EXPECT_EQ(handler.GetDrawItems()[1].m_pLayer, inView.m_Effect.GetLayers()[0]);
}

TEST(ParticleDrawing, ALayerThatDoesNotFitIsDroppedWholeAndASmallerLaterOneKept)
{
    MXTestLogInterface log;
    // Four corners a particle: 10,000 particles a second for a second need more than the 32,768 vertices.
    auto big = HalfFilledSystem({10000.0f});
    auto small = HalfFilledSystem({100.0f});
    // The big layer is farther away, so it sorts first and asks for room first. Its 10,000
    // particles would take 40,000 vertices; once it is refused, the small layer still gets the
    // buffer from vertex 0.
    tDrawnEffect far(big.get(), MXVector3(0, 0, 900));
    tDrawnEffect near(small.get(), MXVector3(0, 0, 100));
    tParticleView view;
    tParticleDrawHandler handler;
    // Four vertices a particle holds only without geometry shaders, and the sums here rest on it.
    ASSERT_FALSE(handler.UsesGeometryShaders());
    view.Collect(handler, {&near.m_Effect, &far.m_Effect});
    // Collecting keeps both layers; the one without room is dropped later, by PlanDraws.
    ASSERT_EQ(handler.GetDrawItems().size(), 2u);
    // No vertex memory is needed, as only the layout is looked at and nothing is copied.
    handler.PlanDraws(nullptr);

    ASSERT_EQ(handler.GetDrawCalls().size(), 1u);
    const MXParticleLayer& kept = *near.m_Effect.GetLayers()[0];
    EXPECT_EQ(handler.GetDrawCalls()[0].m_ulFirstVertex, 0u);
    EXPECT_EQ(handler.GetVertexCount(), kept.GetCapacity() * 4u) << "room by capacity, not by live count";
    // Live count and capacity must differ, or the check on the vertex count could not tell which
    // of the two it was based on.
    EXPECT_LT(static_cast<uint32_t>(kept.GetLiveCount()), kept.GetCapacity());
}

TEST(ParticleDrawing, CopiesWriteEachLiveParticleOnceAndCountThemPerDraw)
{
    MXTestLogInterface log;
    auto system = HalfFilledSystem({100.0f, 40.0f});
    // Only the first layer gets the flag, so the two draws of one effect can be compared for what
    // it changes.
    system->m_pEffect->m_apLayers[0]->m_bAllowColorShift = true;
    tDrawnEffect effect(system.get(), MXVector3(0, 0, 200));
    effect.m_Effect.m_afCustomValues[0] = 0.75f;
    effect.m_Effect.m_afColorMultiplier[1] = 0.5f;
    tParticleView view;
    tParticleDrawHandler handler;
    view.Collect(handler, {&effect.m_Effect});
    const uint32_t capacity0 = effect.m_Effect.GetLayers()[0]->GetCapacity();
    const uint32_t capacity1 = effect.m_Effect.GetLayers()[1]->GetCapacity();
    // Sized for both layers at full capacity, four corners a particle. The fill byte keeps corners
    // that were never written from reading as zeros.
    std::vector<uint8_t> vertices((capacity0 + capacity1) * 4u * MXParticleCopyDataJob::kCornerStride, 0xCD);
    // PlanDraws has to come first: it gives each draw its place in this memory, and CopyParticles
    // then writes there and leaves the live counts in the draw calls.
    handler.PlanDraws(vertices.data());
    handler.CopyParticles();

    const std::vector<tParticleDrawHandler::tDrawCall>& calls = handler.GetDrawCalls();
    ASSERT_EQ(calls.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const MXParticleLayer& layer = *effect.m_Effect.GetLayers()[i];
        // The second draw starts after the whole capacity of the first, not after its live
        // particles, so there may be a gap of unwritten corners between them.
        EXPECT_EQ(calls[i].m_ulFirstVertex, i == 0 ? 0u : capacity0 * 4u);
        // Counted from the particles themselves, as a measure independent of both the draw call's
        // count and the layer's own.
        uint32_t alive = 0;
        for (const tParticle& particle : layer.m_aParticles)
            alive += particle.m_bAlive ? 1u : 0u;
        EXPECT_EQ(calls[i].m_ulParticleCount, alive);
        EXPECT_GT(alive, 0u);
        EXPECT_EQ(static_cast<uint32_t>(layer.GetLiveCount()), alive)
            << "a pre-filled layer counts each once";
        // The first copied corner is the first live particle, its green halved by the effect's colour.
        const tParticle* first = nullptr;
        // The first live particle need not be in slot 0; the copy skips dead slots and packs the
        // live ones from the start of the draw's room.
        for (const tParticle& particle : layer.m_aParticles)
            if (particle.m_bAlive && !first)
                first = &particle;
        ASSERT_NE(first, nullptr);
        float record[22];
        std::memcpy(record,
                    vertices.data() +
                        static_cast<size_t>(calls[i].m_ulFirstVertex) * MXParticleCopyDataJob::kCornerStride,
                    sizeof(record));
        // Position and size go through unchanged, so they are compared exactly.
        EXPECT_EQ(record[0], first->m_vPosition.x);
        EXPECT_EQ(record[3], first->m_fSize);
        // The multiplier 0.5 becomes the byte 127, as 127.5 is cut down, and the product is cut
        // down again. A green of 200 gives 200 * 127 / 255 = 99, stored as 99 / 255, or about
        // 0.388.
        EXPECT_FLOAT_EQ(record[5], static_cast<float>(first->m_aucColor[1] * 127u / 255u) / 255.0f);
    }
    // The first layer allows colour shift; the second does not, and loses the first custom value.
    EXPECT_EQ(calls[0].m_afCustomValues[0], 0.75f);
    EXPECT_EQ(calls[1].m_afCustomValues[0], 0.0f);
}

TEST(ParticleDrawing, LayerParametersLandWhereThePassesTablesPlaceThem)
{
    MXCompiledShaderPass pass;
    MXConstantBufferDescriptor vertex;
    // Offsets are in bytes and a register holds four floats, 16 bytes. Offset 48 is therefore
    // register 3, and 64 in the pixel table is register 4.
    vertex.m_aRegister.push_back({48, "g_tint"});
    MXConstantBufferDescriptor pixel;
    pixel.m_aRegister.push_back({64, "g_colortransformcute"});
    pass.m_pDescriptor[MXCompiledShaderPass::CONSTANT_TABLE_VERTEX] = &vertex;
    pass.m_pDescriptor[MXCompiledShaderPass::CONSTANT_TABLE_PIXEL] = &pixel;

    auto builder = std::make_unique<MXConstantBufferBuilder>(2);
    tParticleDrawHandler::CreateConstantBufferFor(
        *builder, &pass, "g_tint=0.5,1,2,3;unknown=9;g_colortransformcute=2,0,0,0,0,3,0,0,0,0,4,0,0,0,0,5;");
    float tint[4];
    // The registers hold raw 32-bit values, so the floats are read back by copying their bits, not
    // by converting numbers.
    std::memcpy(tint, builder->m_aRegisters[3].m_aulValues, sizeof(tint));
    EXPECT_EQ(tint[0], 0.5f);
    EXPECT_EQ(tint[3], 3.0f);
    float rows[16];
    std::memcpy(rows, builder->m_aRegisters[4].m_aulValues, sizeof(rows));
    // The sixteen values fill four registers in a row. The diagonal 2, 3, 4, 5 sits at 0, 5, 10
    // and 15, so a shift by even one value would show.
    EXPECT_EQ(rows[0], 2.0f);
    EXPECT_EQ(rows[5], 3.0f);
    EXPECT_EQ(rows[15], 5.0f);
    // The written range runs from the tint in register 3 through the matrix in 4 to 7, and the end
    // is one past the last, 8.
    EXPECT_EQ(builder->m_iFirstRegister, 3);
    EXPECT_EQ(builder->m_iEndRegister, 8) << "the unknown name writes nothing";

    auto empty = std::make_unique<MXConstantBufferBuilder>(2);
    tParticleDrawHandler::CreateConstantBufferFor(*empty, &pass, "");
    EXPECT_FALSE(empty->HasWritten());
    // A missing pass ends the process, so gtest runs this call in a child process and matches its
    // message.
    EXPECT_DEATH(tParticleDrawHandler::CreateConstantBufferFor(*empty, nullptr, "a=1"),
                 "No binding or shader pass");
    // The descriptors are locals declared after the pass and are destroyed before it. Clearing
    // both slots keeps the pass from holding pointers to them when its own turn comes.
    pass.m_pDescriptor[0] = pass.m_pDescriptor[1] = nullptr;
}

TEST(ParticleDrawing, AFacingSquaresScreenRectangleHoldsItsCornersAndGivesUpAtTheCameraPlane)
{
    // A 90-degree perspective along +z, depth 0 to 1 from 1 to 5000.
    MXMatrix4x4 projection;
    // With row vectors, w becomes z, and depth is (z - 1) * 5000 / 4999 divided by z: 0 at z = 1
    // and 1 at z = 5000. The x and y scales stay 1, so the device position is just x / z and y /
    // z.
    projection[2][2] = 5000.0f / 4999.0f;
    projection[2][3] = 1.0f;
    projection[3][2] = -5000.0f / 4999.0f;
    projection[3][3] = 0.0f;
    // Comparisons with NaN are false, so a centre like this must be turned away by a test that
    // asks for a good value, not one that looks for a bad one.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct tCase
    {
        MXVector3 m_vCentre;
        float m_fReach;
        bool m_bInFront;
        float m_afRect[4]; // the 90-degree view: x / z and y / z
    };
    // The reach goes out to each side before the division. In the second row x runs from 80 to 120
    // and y from -60 to -20; over a depth of 200 that gives 0.4 to 0.6 and -0.3 to -0.1.
    const tCase cases[] = {
        {{0.0f, 0.0f, 200.0f}, 20.0f, true, {-0.1f, -0.1f, 0.1f, 0.1f}},
        {{100.0f, -40.0f, 200.0f}, 20.0f, true, {0.4f, -0.3f, 0.6f, -0.1f}},
        {{0.0f, 0.0f, 0.0f}, 1.0f, false, {}},
        {{0.0f, 0.0f, -50.0f}, 1.0f, false, {}},
        {{nan, 0.0f, 200.0f}, 1.0f, false, {}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_vCentre.z);
        // The rectangle starts inside out, its minimum above its maximum, so the first square
        // added sets all four sides. A refused square must leave these starting values as they
        // are.
        float rect[4] = {10.0f, 10.0f, -10.0f, -10.0f};
        ASSERT_EQ(tParticleDrawHandler::AddFacingSquare(c.m_vCentre, c.m_fReach, projection, rect),
                  c.m_bInFront);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(rect[i], c.m_bInFront ? c.m_afRect[i] : (i < 2 ? 10.0f : -10.0f), 1e-5f) << i;
    }
    // A second square widens the rectangle to hold both.
    float rect[4] = {10.0f, 10.0f, -10.0f, -10.0f};
    tParticleDrawHandler::AddFacingSquare({0.0f, 0.0f, 200.0f}, 20.0f, projection, rect);
    tParticleDrawHandler::AddFacingSquare({100.0f, -40.0f, 200.0f}, 20.0f, projection, rect);
    // Each side keeps the outermost value of the two squares: left and top come from the first,
    // bottom and right from the second.
    EXPECT_NEAR(rect[0], -0.1f, 1e-5f);
    EXPECT_NEAR(rect[1], -0.3f, 1e-5f);
    EXPECT_NEAR(rect[2], 0.6f, 1e-5f);
    EXPECT_NEAR(rect[3], 0.1f, 1e-5f);
}

TEST(ParticleDrawing, ADeviceRectangleBecomesPixelsTwoWiderEachSideHeldToTheTarget)
{
    struct tCase
    {
        float m_afDevice[4];
        int32_t m_aiPixels[4]; // left, top, right, bottom; row 0 on top
    };
    // In the first row x goes from 0.45 * 1280 = 576 to 0.55 * 1280 = 704, and two pixels more
    // each side make 574 and 706. Device y points up while rows count down, so the top row comes
    // from the larger y: 0.45 * 720 = 324, less 2, is 322. In the second row the widening past the
    // edge is held at 0.
    const tCase cases[] = {
        {{-0.1f, -0.1f, 0.1f, 0.1f}, {574, 322, 706, 398}},
        {{-1.0f, 0.5f, -0.5f, 1.0f}, {0, 0, 322, 182}}, // the top left corner
        {{-5.0f, -5.0f, 5.0f, 5.0f}, {0, 0, 1280, 720}},
        {{2.0f, 2.0f, 3.0f, 3.0f}, {0, 0, 0, 0}},       // off the screen: nothing
        {{1e30f, 1e30f, -1e30f, -1e30f}, {0, 0, 0, 0}}, // no square added
    };
    for (const tCase& c : cases)
    {
        // Starting at -1 shows that the empty results are really written as zeros.
        int32_t pixels[4] = {-1, -1, -1, -1};
        tParticleDrawHandler::DeviceRectToPixels(c.m_afDevice, 1280, 720, pixels);
        EXPECT_EQ(std::vector<int32_t>(pixels, pixels + 4),
                  std::vector<int32_t>(c.m_aiPixels, c.m_aiPixels + 4))
            << c.m_afDevice[0] << ", " << c.m_afDevice[1];
    }
}

TEST(ParticleDrawing, OnlyTheStandardCameraFacingPassesHaveAKnownCornerReach)
{
    // Each call starts from a fresh layer and changes only what is given, so a different answer is
    // due to that change alone.
    const auto reach = [](uint32_t shader, const auto& change)
    {
        MXProjectData_Core_Raw_ParticleLayer layer;
        change(layer);
        return tParticleDrawHandler::CornerReachFor(layer, shader);
    };
    const auto none = [](MXProjectData_Core_Raw_ParticleLayer&) {};
    // Corners half a size each way from the middle pivot, twice the size in all: 2 * sqrt(0.5).
    EXPECT_NEAR(reach(0, none), 1.41421f, 1e-4f);
    // With the pivot in a corner, the opposite corner is a whole size away on both axes, and the
    // aspect of 2 doubles one of them. Doubled in all, that is 2 * sqrt(1 + 4), about 4.47.
    EXPECT_NEAR(reach(1,
                      [](MXProjectData_Core_Raw_ParticleLayer& l)
                      {
                          l.m_vParticleCenter = {0.0f, 0.0f};
                          l.m_fSizeAspect = 2.0f;
                      }),
                2.0f * std::sqrt(5.0f), 1e-4f);
    // The local-space pass faces the camera alike; the layer's frame only moves the centres.
    EXPECT_NEAR(reach(3, [](MXProjectData_Core_Raw_ParticleLayer& l) { l.m_bLocalSpace = true; }), 1.41421f,
                1e-4f);
    // A result of -1 means the reach is not known. The cases below each spoil a layer that shader
    // 0 would otherwise accept, in a single way.
    EXPECT_EQ(reach(4, none), -1.0f) << "goop";
    EXPECT_EQ(reach(0, [](MXProjectData_Core_Raw_ParticleLayer& l) { l.m_bUseNormal = true; }), -1.0f);
    EXPECT_EQ(reach(0, [](MXProjectData_Core_Raw_ParticleLayer& l) { l.m_bDistortionPlaneAligned = true; }),
              -1.0f);
    EXPECT_EQ(reach(0, [](MXProjectData_Core_Raw_ParticleLayer& l) { l.m_fDepthOffset = 1.0f; }), -1.0f);
    // Here the fields keep their defaults, and the parameter string alone is enough to make the
    // reach unknown.
    EXPECT_EQ(
        reach(0, [](MXProjectData_Core_Raw_ParticleLayer& l) { l.m_strParameter = "vCornerUV=0,0,1,1"; }),
        -1.0f);
}

// A local-space layer's particles lie in the layer's frame: they are drawn turned and moved with the layer
// on its turned, moved effect, then by the placement's translation; world-space particles by that alone.
TEST(ParticleDrawing, LocalSpaceParticlesAreDrawnInTheirLayersFrameAndPlacementsOnlyMoveThem)
{
    MXTestLogInterface log;
    auto system = HalfFilledSystem({100.0f, 100.0f});
    MXProjectData_Core_Raw_ParticleLayer& local = *system->m_pEffect->m_apLayers[0];
    local.m_bLocalSpace = true;
    local.m_vLocalPos = MXVector3(0.0f, 5.0f, 0.0f);
    local.m_Emitter.m_eType = PARTICLE_EMITTER_BOX;
    local.m_Emitter.m_vSizeOrRadius = MXVector3(10.0f, 0.0f, 0.0f); // a line along the layer's x
    tDrawnEffect effect(system.get(), MXVector3(30.0f, 0.0f, 200.0f));
    // A quarter turn about z: x goes to y, y to -x.
    MXMatrix3x3 turn;
    // Each row is the image of one axis, as vectors multiply from the left: row 0 is where x ends
    // up.
    turn.SetRow(0, MXVector3(0.0f, 1.0f, 0.0f));
    turn.SetRow(1, MXVector3(-1.0f, 0.0f, 0.0f));
    turn.SetRow(2, MXVector3(0.0f, 0.0f, 1.0f));
    effect.m_Effect.SetOrientation(turn);

    // A placement turned about x and moved 50 along z: only its move counts.
    std::vector<MXProjectData_Core_Raw_RenderPass::tParticleEntry> entries(1);
    entries[0].m_pParticle = &effect.m_Effect;
    MXMatrix4x4& placement = entries[0].m_mWorld;
    // Only the entries that differ from the identity are set. This turn would take y to z and z to
    // -y, so it would show in the drawn positions if it were applied.
    placement.m_af[1][1] = placement.m_af[2][2] = 0.0f;
    placement.m_af[1][2] = 1.0f;
    placement.m_af[2][1] = -1.0f;
    placement.m_af[3][2] = 50.0f;
    tParticleView view;
    tParticleDrawHandler handler;
    // Called directly, as the view's Collect would leave the placement at its default.
    handler.CollectDrawItems(nullptr, entries, view.m_Camera.GetFrustum(), MXVector3(0, 0, 0));
    ASSERT_EQ(handler.GetDrawItems().size(), 2u);
    handler.PlanDraws(nullptr);
    ASSERT_EQ(handler.GetDrawCalls().size(), 2u);

    for (size_t i = 0; i < 2; ++i)
    {
        const MXParticleLayer& layer = *handler.GetDrawItems()[i].m_pLayer;
        const bool isLocal = layer.m_pDefinition->m_bLocalSpace;
        SCOPED_TRACE(isLocal ? "local space" : "world space");
        const MXMatrix4x4 world = tParticleDrawHandler::DrawnWorldMatrix(handler.GetDrawCalls()[i]);
        float spread = 0.0f;
        uint32_t checked = 0;
        for (const tParticle& particle : layer.m_aParticles)
        {
            if (!particle.m_bAlive)
                continue;
            // The layer's offset (0, 5, 0) turns into (-5, 0, 0), which moves the effect's (30, 0,
            // 200) to (25, 0, 200), and the placement adds 50 to z. A local particle at (4, 0, 0)
            // is thus drawn at (25, 4, 250). A world-space position already includes the effect's
            // place, so it only gains the 50.
            const MXVector3 p = particle.m_vPosition;
            // Local: the layer stands 5 along the effect's turned y, at (25, 0, 200), its axes turned.
            const MXVector3 expected =
                isLocal ? MXVector3(25.0f - p.y, p.x, 250.0f + p.z) : MXVector3(p.x, p.y, p.z + 50.0f);
            const MXVector3 drawn = world.TransformPoint(p);
            EXPECT_NEAR(drawn.x, expected.x, 1e-3f);
            EXPECT_NEAR(drawn.y, expected.y, 1e-3f);
            EXPECT_NEAR(drawn.z, expected.z, 1e-3f);
            spread = std::max(spread, std::fabs(p.x));
            ++checked;
        }
        // Without a live particle the loop would compare nothing and still pass.
        EXPECT_GT(checked, 0u);
        if (isLocal)
        {
            EXPECT_GT(spread, 2.0f) << "the line along the layer's x shows the turn";
        }
    }
    // The first item is the local-space layer, so the local branch above was really taken.
    EXPECT_TRUE(handler.GetDrawItems()[0].m_pLayer->m_pDefinition->m_bLocalSpace);
}
