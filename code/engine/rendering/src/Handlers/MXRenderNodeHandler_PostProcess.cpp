/*
 * Records the image-space passes around the lit scene: ambient occlusion and its blur, depth of
 * field, anti-aliasing with colour grading, and the cube sky. The handlers resolve their targets
 * and create their buffers in Init, so Init has to run before recording; the ones that follow a
 * light preset read it on update and keep the result. Recording binds the target, fills the
 * registers laid out in Init and draws. Depth of field and grading skip or replace their draw when
 * it would not change the image.
 */
#include "Foundation/MXError.h"
#include "MXHandlerAssets.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Lighting.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_PostProcess.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXConstantBuffer.h"
#include "Rendering/MXLightingSources.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRendererInterface.h"
#include "Rendering/MXVertexBufferSource.h"

#include <memory>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_SSAO)
MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_SSAO_Blur)
MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_DepthOfField)
MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_AA)
MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_CubeSky)

namespace
{
constexpr uint8_t kPostWhite[4] = {255, 255, 255, 255};

// Carries a missing pin through as a null camera, so callers test one pointer for both cases.
MXRenderCamera* PostPinCamera(tPinCamera* pPin)
{
    return pPin ? static_cast<MXRenderCamera*>(pPin->m_pRenderCamera) : nullptr;
}

// Binds the named textures into the pass and draws it over the target.
template <uint32_t Count>
void PostDrawQuad(MXRenderInterface* pInterface, MXTextureSource* pTexture, MXCompiledShaderPass* pPass,
                  const tNamedTexture (&textures)[Count])
{
    // The count comes from the array type, so the table and its length cannot drift apart. Slots
    // that no name fills stay null.
    MXTextureSource* slots[MXRenderInterface::kTextureSlots] = {};
    SlotsByName(pPass, textures, Count, slots);
    pInterface->DrawFullscreenQuad(pTexture, pPass, kPostWhite, slots, MXRenderInterface::kTextureSlots);
}
} // namespace

// Returns the flag of the first action with the given name in the set's active configuration. A
// missing set, configuration or action gives the fallback, so an effect keeps its default state
// when nothing is configured.
bool MXRenderConfigBool(const char* szSet, const char* szAction, bool bFallback)
{
    const MXProjectData_Core_RenderConfigSet* set = MXProjectData_Core_RenderConfigSet::FindByName(szSet);
    const MXProjectData_Core_RenderConfig* config = set ? set->GetActiveConfig() : nullptr;
    if (!config)
        return bFallback;
    for (const MXProjectData_Core_RenderConfig_Action* action : config->m_apActions)
        if (action && action->m_strName == szAction)
            return action->m_bValue;
    return bFallback;
}

// --- Ambient occlusion -----------------------------------------------------------------------------------

const float (&MXRenderNodeHandler_SSAO::NoiseTable())[kNoiseSize * kNoiseSize][4]
{
    // Built once, on first use; a static's initialisation is thread-safe.
    struct tTable
    {
        float m_af[kNoiseSize * kNoiseSize][4];
        tTable()
        {
            // A fixed seed makes the table the same on every run. The 32-bit multiplication wraps
            // by design; bits 16 to 30 give 0 to 32767, mapped to -1 up to just below 1. The first
            // step turns 123 into 28854610, whose upper bits are 440, so the first value is about
            // -0.973.
            uint32_t x = 123;
            auto next = [&x]
            {
                x = x * 214013u + 2531011u;
                return 2.0f * static_cast<float>((x >> 16) & 0x7FFFu) / 32768.0f - 1.0f;
            };
            for (auto& texel : m_af)
            {
                // Four separate declarators are evaluated from left to right, which fixes the
                // order of the draws. They are stored backwards: the first value drawn ends up in
                // the fourth channel.
                const float a = next(), b = next(), c = next(), d = next();
                texel[0] = d;
                texel[1] = c;
                texel[2] = b;
                texel[3] = a;
            }
        }
    };
    static const tTable s_Table;
    return s_Table.m_af;
}

MXRenderNodeHandler_SSAO::~MXRenderNodeHandler_SSAO()
{
    delete m_pConstantBuffer;
    // The noise texture lives in the input block, not in the handler. The pointer is cleared after
    // the release so that nothing reads it there afterwards.
    if (m_pInput && m_pInput->m_pNoiseTexture)
    {
        AsTextureSource(m_pInput->m_pNoiseTexture)->Release();
        m_pInput->m_pNoiseTexture = nullptr;
    }
}

void MXRenderNodeHandler_SSAO::Init(MXRenderInterface* pInterface)
{
    m_pRenderTarget = PinTexture(m_pInput->m_pRenderTarget);
    m_pDepthStencil = PinTexture(m_pInput->m_pDepthStencil);
    delete m_pConstantBuffer;
    // Registers 0 to 3 take the inverse projection, 4 to 7 the view matrix, and 8 to 13 the
    // projection followed by two parameter vectors. The recording task writes at these same
    // offsets.
    m_pConstantBuffer = pInterface ? MakeConstantBuffer(pInterface, MXRenderInterface::g_ConstantBufferCustom,
                                                        {{0, 4}, {4, 4}, {8, 6}})
                                   : nullptr;
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    // The texture is made once and kept over later Init calls; creating it again would lose the
    // reference already held.
    if (!renderer || m_pInput->m_pNoiseTexture)
        return;
    MXTexture* noise = renderer->CreateTexture("NoiseTex", kNoiseSize, kNoiseSize, FORMAT_RGBA32F);
    if (!noise)
        return;
    // The renderer hands over the creator's reference; the destructor gives it back.
    m_pInput->m_pNoiseTexture = noise;
    // The row length is in bytes: four 32-bit floats, 16 bytes, for each texel.
    AsTextureSource(noise)->UploadMipData(0, NoiseTable(), kNoiseSize * 16, MXTextureSource::kKeepFormat);
}

void MXRenderNodeHandler_SSAO::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    // Target and depth-stencil are bound before the inputs are checked, so a frame that returns
    // below has still changed the interface's targets.
    pInterface->ResetRenderTargets();
    pInterface->SetRenderTarget(0, m_pRenderTarget, false);
    pInterface->SetDepthBuffer(m_pDepthStencil, true);
    MXCompiledShaderPass* pass = RequestPass(m_pInput->m_pShader);
    MXRenderCamera* camera = PostPinCamera(m_pInput->m_pCamera);
    if (!m_pInput->m_pShader || !camera || !pass || !m_pInput->m_pGBufferDepth ||
        !m_pInput->m_pGBufferNormal || !m_pConstantBuffer)
        return;
    pInterface->SetCamera(*camera);
    MXTextureSource* depth = PinTexture(m_pInput->m_pGBufferDepth);
    const tNamedTexture textures[] = {{"DepthTexture", depth},
                                      {"NormalTexture", PinTexture(m_pInput->m_pGBufferNormal)},
                                      {"NoiseTexture", AsTextureSource(m_pInput->m_pNoiseTexture)}};
    MXMatrix4x4 projection, view;
    camera->GetProjectionMatrix(projection);
    camera->GetViewMatrix(view);
    // Invert works in place, so it is applied to a copy: the shader gets both the projection and
    // its inverse.
    MXMatrix4x4 inverse = projection;
    inverse.Invert();
    const MXVector4 params[2] = {{m_pInput->m_fAmbientOcclusionPower, m_pInput->m_fAORadiusInShader,
                                  m_pInput->m_fInvAmbientOcclusionDistance,
                                  m_pInput->m_fAmbientOcclusionIntensity},
                                 {m_pInput->m_fAmbientOcclusionBias, m_pInput->m_fScaleFactor, 0.0f, 0.0f}};
    SetRegisters(m_pConstantBuffer, 0, &inverse, 4);
    SetRegisters(m_pConstantBuffer, 4, &view, 4);
    SetRegisters(m_pConstantBuffer, 8, &projection, 4);
    SetRegisters(m_pConstantBuffer, 12, params, 2);
    pInterface->BindConstantBuffer(m_pConstantBuffer);
    PostDrawQuad(pInterface, depth, pass, textures);
}

// One step along x in texture coordinates, so a multiplier of 1 is one texel: on a width of 960
// that is about 0.00104. The y part stays 0, which makes the pass blur along rows only.
MXVector4 MXRenderNodeHandler_SSAO_Blur::HorizontalStep(float fStepMul, uint32_t ulWidth)
{
    return {fStepMul / static_cast<float>(ulWidth), 0.0f, 0.0f, 0.0f};
}

// The same step along y, measured by the height, since texels need not cover equal fractions in
// both directions.
MXVector4 MXRenderNodeHandler_SSAO_Blur::VerticalStep(float fStepMul, uint32_t ulHeight)
{
    return {0.0f, fStepMul / static_cast<float>(ulHeight), 0.0f, 0.0f};
}

// Goes by the name of the active "SSAO" configuration, not by an action inside it. Any name other
// than "Off" enables the blur, and so does having no configuration.
bool MXRenderNodeHandler_SSAO_Blur::BlurEnabled()
{
    const MXProjectData_Core_RenderConfigSet* set = MXProjectData_Core_RenderConfigSet::FindByName("SSAO");
    const MXProjectData_Core_RenderConfig* config = set ? set->GetActiveConfig() : nullptr;
    return !config || config->m_strName != "Off";
}

MXRenderNodeHandler_SSAO_Blur::~MXRenderNodeHandler_SSAO_Blur()
{
    delete m_pConstantBuffer;
}

void MXRenderNodeHandler_SSAO_Blur::Init(MXRenderInterface* pInterface)
{
    m_pBlurTarget = PinTexture(m_pInput->m_pBlurTarget);
    m_pBlurScratch = PinTexture(m_pInput->m_pBlurScratch);
    delete m_pConstantBuffer;
    m_pConstantBuffer =
        pInterface ? MakeConstantBuffer(pInterface, MXRenderInterface::g_ConstantBufferCustom, {{0, 1}})
                   : nullptr;
    // Read here once, so a changed setting takes effect with the next Init.
    m_bEnabled = BlurEnabled() ? 1 : 0;
}

void MXRenderNodeHandler_SSAO_Blur::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    m_ulDrawCount = 0;
    if (!m_pBlurTarget || !m_pBlurScratch)
        return;
    pInterface->ResetRenderTargets();
    MXCompiledShaderPass* pass = RequestPass(m_pInput->m_pShader);
    // A pass count of 0 leaves here too, with the blur target untouched and the draw count at 0.
    if (!m_pInput->m_pShader || !m_pInput->m_pCamera || !m_bEnabled || !pass || !m_pInput->m_pGBufferDepth ||
        !m_pInput->m_pGBufferNormal || !m_pInput->m_pBlurTarget || m_pInput->m_ulNumPasses == 0 ||
        !m_pConstantBuffer)
        return;
    MXTextureSource* depth = PinTexture(m_pInput->m_pGBufferDepth);
    MXTextureSource* normal = PinTexture(m_pInput->m_pGBufferNormal);
    const MXVector4 horizontal = HorizontalStep(m_pInput->m_fStepMul, m_pBlurTarget->GetWidth());
    const MXVector4 vertical = VerticalStep(m_pInput->m_fStepMul, m_pBlurTarget->GetHeight());
    // Each round blurs across into the scratch texture and then down back into the blur target.
    // The image therefore starts and ends in the blur target whatever the number of passes, and
    // later rounds blur the result of earlier ones.
    for (uint32_t i = 0; i < m_pInput->m_ulNumPasses; ++i)
    {
        pInterface->SetRenderTarget(0, m_pBlurScratch, false);
        pInterface->SetDepthBuffer(nullptr, true);
        SetRegisters(m_pConstantBuffer, 0, &horizontal, 1);
        // The one buffer serves both directions, so it is refilled and bound again before each
        // draw.
        pInterface->BindConstantBuffer(m_pConstantBuffer);
        const tNamedTexture across[] = {
            {"DepthTexture", depth}, {"NormalTexture", normal}, {"BaseTexture", m_pBlurTarget}};
        PostDrawQuad(pInterface, m_pBlurTarget, pass, across);
        // The scratch texture is finished as a target before the second half samples it. The same
        // holds below for the blur target, which the next round reads.
        pInterface->FinishRenderTarget(m_pBlurScratch);

        pInterface->SetRenderTarget(0, m_pBlurTarget, true);
        const tNamedTexture down[] = {
            {"DepthTexture", depth}, {"NormalTexture", normal}, {"BaseTexture", m_pBlurScratch}};
        SetRegisters(m_pConstantBuffer, 0, &vertical, 1);
        pInterface->BindConstantBuffer(m_pConstantBuffer);
        PostDrawQuad(pInterface, m_pBlurScratch, pass, down);
        pInterface->FinishRenderTarget(m_pBlurTarget);
        m_ulDrawCount += 2;
    }
}

// --- Depth of field --------------------------------------------------------------------------------------

MXVector4 MXRenderNodeHandler_DepthOfField::TexelSizes(uint32_t ulWidth, uint32_t ulHeight)
{
    // The first two values are the texel size of the image, the last two that of a quarter-size
    // version: 1920 by 1080 gives 1/1920, 1/1080, 1/480 and 1/270. Neither size may be 0.
    const float w = static_cast<float>(ulWidth);
    const float h = static_cast<float>(ulHeight);
    return {1.0f / w, 1.0f / h, 1.0f / (w / 4.0f), 1.0f / (h / 4.0f)};
}

MXRenderNodeHandler_DepthOfField::~MXRenderNodeHandler_DepthOfField()
{
    delete m_pConstantBuffer;
}

void MXRenderNodeHandler_DepthOfField::Init(MXRenderInterface* pInterface)
{
    // The input a pass-through left standing in may be gone with a resize.
    if (m_pInput->m_pRenderTarget)
        m_pInput->m_pRenderTarget->m_pStandIn = nullptr;
    m_pRenderTarget = PinTexture(m_pInput->m_pRenderTarget);
    delete m_pConstantBuffer;
    m_pConstantBuffer =
        pInterface ? MakeConstantBuffer(pInterface, MXRenderInterface::g_ConstantBufferCustom, {{0, 2}})
                   : nullptr;
    // Like the other settings in these passes, this one is sampled in Init and holds until Init
    // runs again.
    m_bEnableDOF = MXRenderConfigBool("DepthOfField", "enableDOF", true) ? 1 : 0;
}

bool MXRenderNodeHandler_DepthOfField::LeavesImageUnchanged(const MXRenderCamera* pCamera) const
{
    // With the effect off, the pass would be a plain copy whatever the camera sees.
    if (!m_bEnableDOF)
        return true;
    // Without a camera the far plane is unknown, so the answer is the cautious one.
    if (!pCamera)
        return false;
    // The blur starts past the focus range's end, and no depth lies beyond the far plane.
    float nearPlane = 0.0f, farPlane = 0.0f;
    pCamera->GetNearFar(nearPlane, farPlane);
    // With a far plane at 1000, a focus end of 1000 or more leaves nothing to blur, while 999
    // still needs the pass.
    return m_pInput->m_fFocusDistanceEnd >= farPlane;
}

void MXRenderNodeHandler_DepthOfField::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    m_ulDrawCount = 0;
    if (m_pInput->m_pRenderTarget)
    {
        // Then the pass would only copy its input: the readers take the input itself.
        MXTextureSource* input = LeavesImageUnchanged(PostPinCamera(m_pInput->m_pCamera))
                                     ? PinTexture(m_pInput->m_pInputImage)
                                     : nullptr;
        m_pInput->m_pRenderTarget->m_pStandIn = input;
        if (input)
            return;
    }
    pInterface->ResetRenderTargets();
    pInterface->SetRenderTarget(0, m_pRenderTarget, true);
    MXCompiledShaderPass_Ref* reference =
        m_bEnableDOF ? m_pInput->m_pShader : m_pInput->m_pShader_Passthrough;
    if (!reference)
        return;
    MXCompiledShaderPass* pass = RequestPass(reference);
    MXRenderCamera* camera = PostPinCamera(m_pInput->m_pCamera);
    MXTextureSource* image = PinTexture(m_pInput->m_pInputImage);
    if (!camera || !pass || !m_pInput->m_pGBufferDepth || !image || !m_pConstantBuffer)
        return;
    pInterface->SetCamera(*camera);
    MXTextureSource* depth = PinTexture(m_pInput->m_pGBufferDepth);
    const tNamedTexture textures[] = {{"DepthTexture", depth}, {"HiTexture", image}};
    // Register 0 holds the focus range and register 1 the texel sizes, measured on the input image
    // and not on the target.
    const MXVector4 registers[2] = {
        {m_pInput->m_fFocusDistanceStart, m_pInput->m_fFocusDistanceEnd, 0.0f, 0.0f},
        TexelSizes(image->GetWidth(), image->GetHeight())};
    SetRegisters(m_pConstantBuffer, 0, registers, 2);
    pInterface->BindConstantBuffer(m_pConstantBuffer);
    PostDrawQuad(pInterface, depth, pass, textures);
    ++m_ulDrawCount;
}

// --- Anti-aliasing and grading ---------------------------------------------------------------------------

MXMatrix4x4 MXRenderNodeHandler_AA::MakeColorMatrix(float s, float c, float b)
{
    const float r = (1.0f - s) * 0.3086f;
    const float g = (1.0f - s) * 0.6094f;
    const float k = (1.0f - s) * 0.082f;
    const float t = 0.5f - 0.5f * c + b;
    MXMatrix4x4 m;
    const float rows[4][4] = {{c * (r + s), c * g, c * k, t},
                              {c * r, c * (g + s), c * k, t},
                              {c * r, c * g, c * (k + s), t},
                              {0.0f, 0.0f, 0.0f, c}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = rows[i][j];
    return m;
}

MXMatrix4x4 MXRenderNodeHandler_AA::GradeFor(const MXLightingPresetParams* pPreset,
                                             const float* pfBrightnessModifier)
{
    // Without a preset the grade is neutral, though the modifier still applies.
    float s = 1.0f, c = 1.0f, b = 0.0f;
    if (pPreset)
    {
        s = pPreset->m_fSaturation;
        c = pPreset->m_fContrast;
        b = pPreset->m_fBrightness;
    }
    // The modifier scales brightness measured from -1: a brightness of 0 with a modifier of 1.2
    // becomes 0.2, a modifier of 1 changes nothing, and 0 gives -1.
    if (pfBrightnessModifier)
        b = (b + 1.0f) * *pfBrightnessModifier - 1.0f;
    return MakeColorMatrix(s, c, b);
}

MXRenderNodeHandler_AA::~MXRenderNodeHandler_AA()
{
    delete m_pConstantBuffer;
}

void MXRenderNodeHandler_AA::Init(MXRenderInterface* pInterface)
{
    m_pRenderTarget = PinTexture(m_pInput->m_pRenderTarget);
    delete m_pConstantBuffer;
    m_pConstantBuffer =
        pInterface ? MakeConstantBuffer(pInterface, MXRenderInterface::g_ConstantBufferCustom, {{0, 8}})
                   : nullptr;
    m_bEnableFXAA = MXRenderConfigBool("FXAA", "enableFXAA", true) ? 1 : 0;
}

void MXRenderNodeHandler_AA::OnTask_Update(MXRenderInterface*)
{
    // The modifier is optional, so its address is taken only if the pin is set. The value is used
    // at once and just the finished matrix is kept for recording.
    const float* modifier =
        m_pInput->m_pfBrightnessModifier ? &m_pInput->m_pfBrightnessModifier->m_fData : nullptr;
    m_mColorMatrix = GradeFor(MXLightingPins::Preset(m_pInput->m_pLightPreset), modifier);
}

// Compares exactly, without a tolerance. A matrix that is off by rounding, or holds a NaN, counts
// as different and merely costs the normal draw.
bool MXRenderNodeHandler_AA::IsIdentity(const MXMatrix4x4& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != (i == j ? 1.0f : 0.0f))
                return false;
    return true;
}

void MXRenderNodeHandler_AA::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    m_bCopied = false;
    pInterface->ResetRenderTargets();
    pInterface->SetRenderTarget(0, m_pRenderTarget, true);
    // Without anti-aliasing the pass still runs for its grading, with the shader that does only
    // that.
    MXCompiledShaderPass_Ref* reference =
        m_bEnableFXAA ? m_pInput->m_pShader : m_pInput->m_pShader_OnlyToneMapping;
    MXCompiledShaderPass* pass = RequestPass(reference);
    MXRenderCamera* camera = PostPinCamera(m_pInput->m_pCamera);
    MXTextureSource* image = PinTexture(m_pInput->m_pInputImage);
    if (!camera || !reference || !pass || !image || !m_pConstantBuffer)
        return;
    // Grading alone by the identity writes each texel as it is with alpha 1: a copy where it can be one.
    m_bCopied = !m_bEnableFXAA && IsIdentity(m_mColorMatrix) &&
                pInterface->CopyAsOpaqueFullscreenQuad(image, m_pRenderTarget);
    // The interface may decline the copy; m_bCopied is then false and the draw below does the
    // work.
    if (m_bCopied)
        return;
    MXVector3 position;
    camera->GetPosition(position);
    MXMatrix4x4 view;
    camera->GetViewMatrix(view);
    // These follow the colour matrix in registers 4 to 7: the input's texel size, the camera
    // position and the first two rows of the view matrix. Together they fill the eight registers
    // reserved in Init.
    const MXVector4 registers[4] = {{1.0f / static_cast<float>(image->GetWidth()),
                                     1.0f / static_cast<float>(image->GetHeight()), 0.0f, 0.0f},
                                    {position.x, position.y, position.z, 0.0f},
                                    {view[0][0], view[0][1], view[0][2], view[0][3]},
                                    {view[1][0], view[1][1], view[1][2], view[1][3]}};
    SetRegisters(m_pConstantBuffer, 0, &m_mColorMatrix, 4);
    SetRegisters(m_pConstantBuffer, 4, registers, 4);
    pInterface->BindConstantBuffer(m_pConstantBuffer);
    pInterface->DrawFullscreenQuad(image, pass, kPostWhite);
}

// --- Cube sky --------------------------------------------------------------------------------------------

const MXRenderNodeHandler_CubeSky::tSkyVertex (&MXRenderNodeHandler_CubeSky::Vertices())[kVertexCount]
{
    // Four corners for each of the six faces, listed in order around the face, as Indices expects.
    // The second triple is the face normal, which the vertex declaration in Init does not point
    // at.
    static const tSkyVertex s_aVertices[kVertexCount] = {
        {{-1, 1, 1}, {0, 1, 0}},   {{1, 1, 1}, {0, 1, 0}},     {{1, 1, -1}, {0, 1, 0}},
        {{-1, 1, -1}, {0, 1, 0}},  {{-1, -1, 1}, {0, -1, 0}},  {{1, -1, 1}, {0, -1, 0}},
        {{1, -1, -1}, {0, -1, 0}}, {{-1, -1, -1}, {0, -1, 0}}, {{1, 1, 1}, {1, 0, 0}},
        {{1, -1, 1}, {1, 0, 0}},   {{1, -1, -1}, {1, 0, 0}},   {{1, 1, -1}, {1, 0, 0}},
        {{-1, 1, 1}, {-1, 0, 0}},  {{-1, -1, 1}, {-1, 0, 0}},  {{-1, -1, -1}, {-1, 0, 0}},
        {{-1, 1, -1}, {-1, 0, 0}}, {{-1, 1, 1}, {0, 0, 1}},    {{1, 1, 1}, {0, 0, 1}},
        {{1, -1, 1}, {0, 0, 1}},   {{-1, -1, 1}, {0, 0, 1}},   {{-1, 1, -1}, {0, 0, -1}},
        {{1, 1, -1}, {0, 0, -1}},  {{1, -1, -1}, {0, 0, -1}},  {{-1, -1, -1}, {0, 0, -1}},
    };
    return s_aVertices;
}

const uint16_t (&MXRenderNodeHandler_CubeSky::Indices())[kIndexCount]
{
    struct tIndices
    {
        uint16_t m_aus[kIndexCount];
        tIndices()
        {
            for (uint16_t f = 0; f < 6; ++f)
            {
                // Each face owns four vertices in a row and is split along the diagonal from its
                // first to its third corner. Face 1 starts at 4 and gives 4, 6, 5 and 4, 7, 6.
                const uint16_t b = static_cast<uint16_t>(4 * f);
                const uint16_t face[6] = {b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1),
                                          b, static_cast<uint16_t>(b + 3), static_cast<uint16_t>(b + 2)};
                for (int i = 0; i < 6; ++i)
                    m_aus[6 * f + i] = face[i];
            }
        }
    };
    static const tIndices s_Indices;
    return s_Indices.m_aus;
}

bool MXRenderNodeHandler_CubeSky::SkyEnabled()
{
    return MXRenderConfigBool("CubeSky", "enableSky", true);
}

// The default cube map is used only when the pin names no object at all. A pin whose object yields
// no preset, or a preset without a sky box, gives null, and the recording task then draws the cube
// in black.
MXProjectData_Core_Raw_Texture* MXRenderNodeHandler_CubeSky::ChooseSkyAsset(const tPinActorCode* pPin)
{
    if (pPin && pPin->m_pActorCode)
    {
        const MXLightingPresetParams* preset = MXLightingPins::Preset(pPin);
        return preset ? preset->m_pSkyBox : nullptr;
    }
    return MXProjectData_Core_Raw_Texture::FindByName("sky\\sky_cubemap");
}

// The handler owns the two buffers and the private camera; the targets belong to their pins.
MXRenderNodeHandler_CubeSky::~MXRenderNodeHandler_CubeSky()
{
    delete m_pVertices;
    delete m_pIndices;
    delete m_pSkyCamera;
}

void MXRenderNodeHandler_CubeSky::Init(MXRenderInterface* pInterface)
{
    m_pRenderTarget = PinTexture(m_pInput->m_pRenderTarget);
    m_pDepthTarget = PinTexture(m_pInput->m_pDepthTarget);
    // Camera and buffers are made once and reused, so a repeated Init only resolves the targets
    // again.
    if (!m_pSkyCamera)
        m_pSkyCamera = new MXRenderCameraImpl;
    if (!pInterface || m_pVertices)
        return;
    MXVertexBufferSource_tVertexDeclaration declaration;
    declaration.m_usVertexStride = sizeof(tSkyVertex);
    // The shader takes the position as its normal too: the direction from the cube's centre.
    declaration.m_position = {0, VERTEX_FORMAT_FLOAT32x3};
    declaration.m_normal = {0, VERTEX_FORMAT_FLOAT32x3};
    m_pVertices = pInterface->CreateVertexBuffer(declaration, kVertexCount, Vertices(), true, "SkyCube", 1);
    m_pIndices = pInterface->CreateIndexBuffer(kIndexCount, 2, Indices(), true, "SkyCube", 1, 0);
}

void MXRenderNodeHandler_CubeSky::OnTask_Update(MXRenderInterface*)
{
    // Chosen while the game waits: the preset's actor may go away during the game update.
    m_pSkyAsset = ChooseSkyAsset(m_pInput->m_pLightPreset);
    // Stored along with the asset, so recording does not have to read the configuration.
    m_bSkyEnabled = SkyEnabled();
}

void MXRenderNodeHandler_CubeSky::OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    MXCompiledShaderPass* pass = RequestPass(m_pInput->m_pShader);
    MXRenderCamera* camera = PostPinCamera(m_pInput->m_pCamera);
    if (!m_pDepthTarget || !m_pRenderTarget || !camera || !pass || !m_pVertices || !m_pIndices)
        return;
    pInterface->ResetRenderTargets();
    pInterface->SetDepthBuffer(m_pDepthTarget, false);
    pInterface->SetRenderTarget(0, m_pRenderTarget, true);
    MXTextureSource* black = BlackTexture();
    // A disabled sky still fills the target with black, otherwise the old contents would show
    // wherever no geometry is drawn.
    if (!m_bSkyEnabled)
    {
        pInterface->DrawFullscreenQuad(black, nullptr, kPostWhite);
        return;
    }
    MXVector3 position;
    camera->GetPosition(position);
    MXMatrix4x4 world;
    // The cube is scaled evenly and centred on the camera, so moving the camera never brings a
    // face closer.
    world[0][0] = kScale;
    world[1][1] = kScale;
    world[2][2] = kScale;
    world.SetTranslation(position);
    // A copy with its own planes, so the cube is never clipped and the view's camera stays as it is.
    m_pSkyCamera->CopyFrom(*camera);
    m_pSkyCamera->SetNearFar(kNear, kFar);
    pInterface->SetCamera(*m_pSkyCamera);
    pInterface->SetWorldMatrix(world);
    pInterface->SetShaderPass(pass);
    // Rows the letterbox will cover are left out, as the full-screen passes around the sky leave them.
    pInterface->ScissorToShownRows();
    pInterface->SetIndexBuffer(m_pIndices);
    pInterface->ResetVertexStreams();
    pInterface->SetVertexBufferStreams(0, m_pVertices, 0xFFFFFFFFu, 0);
    // No chosen asset means a black cube. An asset whose texture is not available gives null
    // instead, and the draw is left out for that frame.
    MXTextureSource* sky = m_pSkyAsset ? AssetTexture(m_pSkyAsset) : black;
    if (sky)
    {
        pInterface->SetTexture(0, sky);
        // The count is in triangles, three indices each: six faces of six indices make 12.
        pInterface->DrawIndexedPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_LIST, 0, 0, kIndexCount / 3);
    }
    // Puts the view's camera back, as the sky camera with its own planes would otherwise stay set
    // for whatever is recorded next.
    pInterface->SetCamera(*camera);
}
