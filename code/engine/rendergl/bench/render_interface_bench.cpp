// A frame of 500 draws through the render interface against a bare full-screen clear in the same run, on
// whatever GL the offscreen device finds (Mesa's software rasteriser here). Counters per frame: GL calls,
// state changes the caches skipped, bytes of constants uploaded. Compare the frame to the clear as a ratio.
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXRenderInterface_GL.h"
#include "Rendering/MXConstantBuffer.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;
// The counts divide evenly: each of the 4 passes gets 125 consecutive draws, and since a texture
// lasts 25 draws, every pass change falls on a texture change.
constexpr uint32_t kDraws = 500;
constexpr uint32_t kPasses = 4;
constexpr uint32_t kTextures = 8;

// Only `world` is applied, so the quad's coordinates are already in clip space. Input locations 0
// and 5 have to agree with the stream mask set on the cooked pass and with the vertex declaration.
const char* kVertexShader = R"(#version 450
layout(std140, binding = 1) uniform g_GlobalConstantBufferObject { mat4 worldView; mat4 worldViewProjection; mat4 world; };
layout(location = 0) in vec3 inPosition;
layout(location = 5) in vec2 inUV;
layout(location = 0) out vec2 vUV;
out gl_PerVertex { vec4 gl_Position; };
void main() { gl_Position = world * vec4(inPosition, 1.0); vUV = inUV; }
)";

// Binding 0 is the unit that SetTexture(0, ...) fills for each draw.
const char* kPixelShader = R"(#version 450
layout(binding = 0) uniform sampler2D diffuse;
layout(location = 0) in vec2 vUV;
layout(location = 0) out vec4 outColor;
void main() { outColor = texture(diffuse, vUV); }
)";

struct tScene
{
    // Members are destroyed in reverse order, so buffers, textures and passes go before the
    // interface, and the device with its GL context goes last. Keep the device first.
    std::unique_ptr<MXGLDevice> m_pDevice;
    std::unique_ptr<MXRenderInterface_GL> m_pInterface;
    std::unique_ptr<MXRenderBuffer> m_pTarget;
    std::unique_ptr<MXRenderBuffer> m_pDepth;
    std::vector<MXRefPtr<MXCompiledShaderPass>> m_apCooked;
    std::vector<MXRefPtr<MXCompiledShaderPass_GL>> m_apPasses;
    std::vector<std::unique_ptr<MXTexture>> m_apTextures;
    std::unique_ptr<MXVertexBufferSource> m_pQuad;
    std::string m_strError;

    // Without a device the constructor stops here with m_pDevice null and the reason in
    // m_strError. Every benchmark has to test m_pDevice before it touches another member, as the
    // rest stay null or empty.
    tScene()
    {
        m_pDevice = MXGLDevice::Create(false, m_strError);
        if (!m_pDevice)
            return;
        m_pInterface = std::make_unique<MXRenderInterface_GL>(false);
        MXTextureDesc desc;
        desc.m_ulWidth = kWidth;
        desc.m_ulHeight = kHeight;
        // The description keeps its default FORMAT_RGBA for the colour target; the same
        // description with a depth format then yields a depth buffer of equal size.
        m_pTarget = std::make_unique<MXRenderBuffer>(desc, "frame");
        desc.m_eFormat = FORMAT_D24S8;
        m_pDepth = std::make_unique<MXRenderBuffer>(desc, "depth");
        for (uint32_t i = 0; i < kPasses; ++i)
        {
            // m_apCooked holds a reference to each cooked pass for the scene's whole life, because
            // the GL pass is built from a bare pointer.
            MXRefPtr<MXCompiledShaderPass> cooked(new MXCompiledShaderPass);
            cooked->m_strName = "bench" + std::to_string(i);
            cooked->m_ulStreamMask = VERTEX_STREAM_POSITION | VERTEX_STREAM_UV0;
            // Copies up to the terminator, so the stored code has no trailing zero byte.
            for (const char* c = kVertexShader; *c; ++c)
                cooked->m_VertexShader.m_acBytecode.push_back(static_cast<uint8_t>(*c));
            for (const char* c = kPixelShader; *c; ++c)
                cooked->m_PixelShader.m_acBytecode.push_back(static_cast<uint8_t>(*c));
            cooked->m_PixelShader.m_aSamplers.resize(1);
            cooked->m_Rasterizer.m_eCullMode = CULL_NONE;
            // Together with the depth write below, the four passes get four different states: 0
            // opaque with depth write, 1 blended with depth write, 2 opaque without, 3 blended
            // without. Each pass switch therefore changes real device state.
            cooked->m_Blend.m_ucBlendMask = i & 1;
            cooked->m_Blend.m_eSrcBlend = BLEND_SRC_ALPHA;
            cooked->m_Blend.m_eDestBlend = BLEND_INV_SRC_ALPHA;
            cooked->m_DepthStencil.m_bDepthWrite = i < 2;
            m_apCooked.push_back(cooked);
            m_apPasses.emplace_back(new MXCompiledShaderPass_GL(cooked.get()));
        }
        for (uint32_t i = 0; i < kTextures; ++i)
        {
            // Every channel, alpha included, holds 30 * i, which runs from 0 to 210 and so fits a
            // byte.
            std::vector<uint8_t> texels(64 * 64 * 4, static_cast<uint8_t>(30 * i));
            MXTextureDesc texture;
            texture.m_ulWidth = 64;
            texture.m_ulHeight = 64;
            texture.m_bImmutable = true;
            texture.m_pData = texels.data();
            m_apTextures.push_back(std::make_unique<MXTexture>(texture, "texture"));
        }
        MXVertexBufferSource_tVertexDeclaration declaration;
        // Five floats per vertex: 12 bytes of position, then 8 bytes of uv starting at offset 12.
        declaration.m_usVertexStride = 20;
        declaration.m_position = {0, VERTEX_FORMAT_FLOAT32x3};
        declaration.m_uv[0] = {12, VERTEX_FORMAT_FLOAT32x2};
        // A quad of a twentieth of the screen's width, moved by the world matrix.
        const float s = 0.1f;
        // Strip order: top left, top right, bottom left, bottom right. Four vertices give the two
        // triangles each draw asks for.
        const float vertices[4][5] = {
            {-s, s, 0.5f, 0, 0}, {s, s, 0.5f, 1, 0}, {-s, -s, 0.5f, 0, 1}, {s, -s, 0.5f, 1, 1}};
        m_pQuad.reset(m_pInterface->CreateVertexBuffer(declaration, 4, vertices, true, "bench_quad", 1));
        // The software rasteriser compiles code for each new state on first use: keep that out of the timing.
        for (int i = 0; i < 3; ++i)
        {
            Frame();
            End();
        }
    }

    // Opens a frame and leaves it open, so each call needs a matching End(). The targets are set
    // before clearing because the clear works on what is bound.
    void Clear()
    {
        const uint8_t colour[4] = {20, 40, 60, 255};
        m_pInterface->BeginFrame();
        m_pInterface->SetRenderTarget(0, m_pTarget.get(), false);
        m_pInterface->SetDepthBuffer(m_pDepth.get(), true);
        m_pInterface->Clear(0x10 | MXRenderInterface::kClearDepth, colour, 1.0f, 0);
    }

    // Draws sorted by pass, then texture, as a renderer submits them; every draw moves the quad.
    void Frame()
    {
        Clear();
        MXMatrix4x4 world;
        for (uint32_t d = 0; d < kDraws; ++d)
        {
            // Multiplying before dividing matters in integers: draw 124 gives 496 / 500 = 0, draw
            // 125 gives 1 and draw 499 gives 3.
            MXCompiledShaderPass_GL* pass = m_apPasses[d * kPasses / kDraws].get();
            // On false the streams are reset and the quad bound again; on true the binding of an
            // earlier draw is still in place. The draw follows in both cases.
            if (!m_pInterface->SetShaderPass(pass))
            {
                m_pInterface->ResetVertexStreams();
                m_pInterface->SetVertexBufferStreams(0, m_pQuad.get(), 0xFFFFFFFF, 0);
            }
            // Set for every draw though it changes only at each 25th, which leaves the repeats for
            // the interface to filter. Draws 200 to 224 are back at texture 0.
            m_pInterface->SetTexture(0, m_apTextures[(d / 25) % kTextures].get());
            // A grid of 20 columns and 25 rows: x runs from -0.95 to 0.95 and y from 0.95 down to
            // -0.97.
            world.SetTranslation({-0.95f + 0.1f * static_cast<float>(d % 20),
                                  0.95f - 0.08f * static_cast<float>(d / 20), 0.0f});
            m_pInterface->SetWorldMatrix(world);
            m_pInterface->DrawPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_STRIP, 0, 2);
        }
    }

    // glFinish blocks until the GL has completed the work; without it the timing would cover
    // little more than submission.
    void End()
    {
        m_pInterface->EndFrame();
        glFinish();
    }
};

// Built on the first call and shared by all benchmarks here. They call it ahead of their timing
// loops, so set-up and warm-up frames are not measured.
tScene& Scene()
{
    static tScene scene;
    return scene;
}

void BM_BareFullScreenClear(benchmark::State& state)
{
    tScene& scene = Scene();
    if (!scene.m_pDevice)
    {
        state.SkipWithError(scene.m_strError.c_str());
        return;
    }
    for (auto _ : state)
    {
        scene.Clear();
        scene.End();
    }
}
BENCHMARK(BM_BareFullScreenClear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameOf500Draws(benchmark::State& state)
{
    tScene& scene = Scene();
    if (!scene.m_pDevice)
    {
        state.SkipWithError(scene.m_strError.c_str());
        return;
    }
    MXRenderInterface_GL::tStats total;
    for (auto _ : state)
    {
        // Resetting per iteration keeps the warm-up and other benchmarks out of the totals; the
        // counters are added up before the next reset.
        scene.m_pInterface->ResetStats();
        scene.Frame();
        scene.End();
        const MXRenderInterface_GL::tStats& stats = scene.m_pInterface->GetStats();
        total.m_ullGLCalls += stats.m_ullGLCalls;
        total.m_ullSkippedStateChanges += stats.m_ullSkippedStateChanges;
        total.m_ullConstantBytesUploaded += stats.m_ullConstantBytesUploaded;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["gl_calls_per_frame"] = static_cast<double>(total.m_ullGLCalls) / frames;
    state.counters["skipped_state_changes_per_frame"] =
        static_cast<double>(total.m_ullSkippedStateChanges) / frames;
    state.counters["constant_bytes_per_frame"] =
        static_cast<double>(total.m_ullConstantBytesUploaded) / frames;
}
BENCHMARK(BM_FrameOf500Draws)->Unit(benchmark::kMillisecond)->UseRealTime();

// A crowd's bone palettes: 700 skinned draws' worth of uploads into one 768-register palette, each of a
// skeleton of range(0) bones. Runs: only the skeleton's rows of the three tables (what the skinning helper
// marks); Whole: all 768 registers each time, the floor it replaced. Compare the two as a ratio.
constexpr uint32_t kPaletteUploads = 700;

// With runs, 24 bones mean registers 0-23, 256-279 and 512-535: 72 registers or 1152 bytes per
// upload, against 12288 bytes for all 768. The bone count must be at least 1, being a divisor
// below, and at most 256, or the runs would overlap.
void PaletteUploads(benchmark::State& state, bool runs)
{
    tScene& scene = Scene();
    if (!scene.m_pDevice)
    {
        state.SkipWithError(scene.m_strError.c_str());
        return;
    }
    MXConstantBufferBuilder builder(MXRenderInterface::g_GlobalSkinning);
    builder.InternalSetParameter(0, nullptr, 768);
    std::unique_ptr<MXConstantBuffer> palette(scene.m_pInterface->CreateConstantBuffer(builder));
    const uint32_t bones = static_cast<uint32_t>(state.range(0));
    // Reset once, after the palette is created, so the counters sum over all iterations and are
    // divided by their number at the end.
    scene.m_pInterface->ResetStats();
    for (auto _ : state)
    {
        for (uint32_t upload = 0; upload < kPaletteUploads; ++upload)
        {
            palette->m_aRegisters[upload % bones].m_aulValues[0] = upload;
            // The run fields and the dirty flag are set anew for each upload, so none depends on
            // what the previous Upload left in them.
            palette->m_ulFirstRegister = 0;
            palette->m_ulRunRegisters = runs ? bones : 0;
            palette->m_ulRunCount = 3;
            palette->m_ulRunStride = 256;
            palette->m_bDirty = true;
            palette->Upload(scene.m_pInterface.get());
        }
        glFinish();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["gl_calls_per_frame"] =
        static_cast<double>(scene.m_pInterface->GetStats().m_ullGLCalls) / frames;
    state.counters["constant_bytes_per_frame"] =
        static_cast<double>(scene.m_pInterface->GetStats().m_ullConstantBytesUploaded) / frames;
}

void BM_BonePaletteUploads_Runs(benchmark::State& state)
{
    PaletteUploads(state, true);
}
void BM_BonePaletteUploads_Whole(benchmark::State& state)
{
    PaletteUploads(state, false);
}
BENCHMARK(BM_BonePaletteUploads_Whole)->Arg(24)->Arg(64)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BonePaletteUploads_Runs)->Arg(24)->Arg(64)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
