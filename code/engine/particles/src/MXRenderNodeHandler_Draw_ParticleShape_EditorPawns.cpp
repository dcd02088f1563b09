/*
 * Draws a frame's particle layers into an output target, with separate targets for distortion and
 * for goop, which a full-screen pass then lays into the output. OnTask_Update comes first: it
 * culls and sorts layers, gives them stretches of one locked vertex buffer, copies the particles
 * in and measures the screen area they cover. OnTask_GenerateCommandBuffer draws from that plan
 * and reports on the output whether it is blank or bounded. Both work on the same draw-call list,
 * whose entries point into render data cached per particle system. OnTask_Rest stands in on frames
 * when the world rests.
 */
#include "Particles/MXRenderNodeHandler_Draw_ParticleShape_EditorPawns.h"

#include "Foundation/MXError.h"
#include "Particles/MXParticleEffect.h"
#include "Particles/MXParticlesProcess.h"
#include "Rendering/Handlers/MXHandlerAssets.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXConstantBuffer.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_Shader.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRenderInterfaceProvider.h"
#include "Rendering/MXRenderNode.h"
#include "Rendering/MXShaderSystem.h"
#include "Rendering/MXStateGroups.h"
#include "Rendering/MXVertexBufferSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace MXHandlerAssets;

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_Draw_ParticleShape_EditorPawns)

namespace
{
// Indexed by the number ShaderIndexFor returns, as kBlendOfShader is. Neighbours that share a pass
// name, such as 0 and 1 or 5 and 6, differ in their blend state: the first is premultiplied, the
// second additive. Index 4, goop, has no such partner.
constexpr const char* kParticlePassNames[MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::kShaderCount] = {
    "Particle_Standard",    "Particle_Standard",    "Particle_Standard_LS",
    "Particle_Standard_LS", "Particle_Goop",        "Particle_ColorShift",
    "Particle_ColorShift",  "Particle_HitFeedback", "Particle_HitFeedback",
};
constexpr const char* kCombineGoopName = "Particle_Combine_Goop";
constexpr uint32_t kDrawRegister = 8;   // per draw: (0, 650000, +-1, 1)
constexpr uint32_t kCustomRegister = 9; // per draw: the effect's custom values
constexpr uint8_t kParticleClearNothing[4] = {0, 0, 0, 0};
constexpr uint8_t kClearDistortion[4] = {127, 127, 255, 255};
constexpr uint8_t kParticleOpaqueWhite[4] = {255, 255, 255, 255};

enum eParticleBlend
{
    PARTICLE_BLEND_PREMULTIPLIED,
    PARTICLE_BLEND_ADDITIVE,
    PARTICLE_BLEND_GOOP,
};
// Must stay in step with kParticlePassNames: Init builds one blend state per entry and a layer
// finds its own by the same index. The numbers returned by ShaderIndexFor and the limit tested in
// CornerReachFor follow the same order.
constexpr eParticleBlend kBlendOfShader[MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::kShaderCount] = {
    PARTICLE_BLEND_PREMULTIPLIED, PARTICLE_BLEND_ADDITIVE,      PARTICLE_BLEND_PREMULTIPLIED,
    PARTICLE_BLEND_ADDITIVE,      PARTICLE_BLEND_GOOP,          PARTICLE_BLEND_PREMULTIPLIED,
    PARTICLE_BLEND_ADDITIVE,      PARTICLE_BLEND_PREMULTIPLIED, PARTICLE_BLEND_ADDITIVE,
};

// The compiled pass of that name: from the shader system once bound, else its load is asked for.
MXCompiledShaderPass* FindParticlePass(const std::string& name)
{
    // A null result means "not there yet" to LookUpPasses, which keeps the entry empty and asks
    // again on a later update.
    if (MXShaderSystemImpl* shaders = MXShaderSystemImpl::Get())
        if (MXCompiledShaderPass* pass = shaders->FindShaderPass(name.c_str()))
            return pass;
    return RequestPass(MXCompiledShaderPass_Ref::FindByName(name.c_str()));
}

// Tells whether the pass samples a texture of that name, and in which slot. The slot is written on
// a hit only, so callers use it after a true result. A null pass, or one without a pixel table,
// counts as not having the texture.
bool ParticlePassHasPixelTexture(const MXCompiledShaderPass* pass, const char* name, uint32_t& slot)
{
    const MXConstantBufferDescriptor* descriptor =
        pass ? pass->GetConstantBufferDescriptor(MXCompiledShaderPass::CONSTANT_TABLE_PIXEL) : nullptr;
    if (!descriptor)
        return false;
    for (const MXConstantBufferDescriptor::tEntry& entry : descriptor->m_aSamplers)
        if (entry.m_strName == name)
        {
            slot = entry.m_ulIndex;
            return true;
        }
    return false;
}

const MXMatrix4x4 kParticleIdentity;
} // namespace

// --- Layer set-up -----------------------------------------------------------------------------------------

uint32_t MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::ShaderIndexFor(const std::string& strShaderName,
                                                                            bool bAdditive, bool bLocalSpace)
{
    // The name is tested before the layer's flags. Goop has a single index, so the additive flag
    // makes no difference to it.
    if (strShaderName == "MXParticlesBlood" || strShaderName == "Particle_Blood" ||
        strShaderName == "Particle_Goop")
        return kGoopShader;
    // These names take the local-space pass whatever bLocalSpace says: "SoftParticles_LS" with
    // additive set gives 3 even when the flag is false.
    if (strShaderName == "MXDefaultParticles_LS" || strShaderName == "SoftParticles_LS")
        return bAdditive ? 3 : 2;
    if (strShaderName == "Particle_ColorShift")
        return bAdditive ? 6 : 5;
    if (strShaderName == "Particle_HitFeedback")
        return bAdditive ? 8 : 7;
    // Any other name, "HeatHaze" among them, falls back to the standard passes by its flags: local
    // and additive gives 3, neither gives 0.
    if (bLocalSpace)
        return bAdditive ? 3 : 2;
    return bAdditive ? 1 : 0;
}

// Gives the bit that DrawCalls tests against the mask of the round it is drawing, so a layer takes
// part in the ordinary round or in the distortion round, not in both. The shader index is chosen
// apart from this: a "HeatHaze" layer still uses a standard pass, only with another target.
uint32_t MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::PassKindsFor(const std::string& strShaderName)
{
    return strShaderName == "Particle_Distort" || strShaderName == "HeatHaze" ||
                   strShaderName == "HeatHaze_LS"
               ? kPassDistortion
               : kPassOrdinary;
}

MXProjectData_Core_Raw_Texture*
MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::GetTexture(const std::string& strName)
{
    // Textures are looked up by lower-case name: "particles\Smoke" is searched as
    // "particles\smoke". Bytes outside A to Z stay as they are.
    std::string lower = strName;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (auto* texture = MXProjectData_Core_Raw_Texture::FindByName(lower.c_str()))
        return texture;
    MXWarning("%s::%s(%i)\n\tFailed to find particle texture '%s' - replacing with white",
              "Handlers\\MXRenderNodeHandler_Draw_ParticleShape_EditorPawns", "GetTexture", __LINE__,
              lower.c_str());
    // The replacement goes through the same lookup. If "white" itself is not found, this test ends
    // the recursion and the result is null, which CreateLayerConstants and DrawCall check for.
    return lower == "white" ? nullptr : GetTexture("white");
}

// Reads a layer's parameter text and adds its values to the builder; the caller makes the buffer
// from it. Each name is offered to both the vertex and the pixel table, since the text does not
// say which stage uses it. An empty text adds nothing.
void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::CreateConstantBufferFor(
    MXConstantBufferBuilder& builder, const MXCompiledShaderPass* pPass, const std::string& strParameters)
{
    if (!pPass)
        MXFatal("%s::%s(%i)\n\tNo binding or shader pass passed",
                "Handlers\\MXRenderNodeHandler_Draw_ParticleShape_EditorPawns", "CreateConstantBufferFor",
                __LINE__);
    if (strParameters.empty())
        return;
    // Names and values alternate, split at ';' and '='.
    std::vector<std::string> parts;
    std::string part;
    for (char c : strParameters)
    {
        // "tint=1,0,0;glow=2" becomes the four parts tint, 1,0,0, glow and 2. Both separators act
        // alike, so a part is a name or a value by its position alone, and a stray separator
        // shifts the pairs after it.
        if (c == ';' || c == '=')
        {
            parts.push_back(part);
            part.clear();
        }
        else
            part.push_back(c);
    }
    parts.push_back(part);
    // Stopping at i + 1 drops a last part without a partner, such as the empty one that a closing
    // ';' leaves behind.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
    {
        const std::string& name = parts[i];
        const std::string& text = parts[i + 1];
        for (uint32_t table :
             {MXCompiledShaderPass::CONSTANT_TABLE_VERTEX, MXCompiledShaderPass::CONSTANT_TABLE_PIXEL})
        {
            // The name decides the size: one that contains "transform" fills four registers, any
            // other fills one.
            if (name.find("transform") != std::string::npos)
            {
                // sscanf stops at the first number it cannot read and leaves the rest untouched,
                // so a text with three numbers changes m[0] to m[2] and the other elements keep
                // their identity values.
                float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
                std::sscanf(text.c_str(), "%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f", &m[0], &m[1],
                            &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11], &m[12],
                            &m[13], &m[14], &m[15]);
                builder.SearchAndAddParameter(pPass, static_cast<int32_t>(table), name.c_str(), m, 4);
            }
            else
            {
                // Here too, values not given keep their default: "2" gives (2, 0, 0, 0).
                float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                std::sscanf(text.c_str(), "%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3]);
                builder.SearchAndAddParameter(pPass, static_cast<int32_t>(table), name.c_str(), v, 1);
            }
        }
    }
}

MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::~MXRenderNodeHandler_Draw_ParticleShape_EditorPawns() =
    default;

// Called from Init, from OnTask_Update and after a mode switch. Only empty entries are looked up,
// so a pass once found is kept, and one still loading is picked up by a later call. With geometry
// shaders off, entry 0 is searched as "Particle_Standard_NOGS".
void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::LookUpPasses()
{
    for (uint32_t i = 0; i < kShaderCount; ++i)
        if (!m_apParticlePasses[i])
        {
            std::string name = kParticlePassNames[i];
            if (!m_bGeometryShaders)
                name += "_NOGS";
            m_apParticlePasses[i] = FindParticlePass(name);
        }
    // The combine pass draws a full-screen quad, not particles, so its name takes no suffix and it
    // survives a mode switch.
    if (!m_pCombineGoopPass)
        m_pCombineGoopPass = FindParticlePass(kCombineGoopName);
    m_apCombinePasses[kGoopShader] = m_pCombineGoopPass;
}

void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::CreateBuffers(MXRenderInterface* pInterface)
{
    // Dropped before the interface is tested, so a call without one leaves no buffers, and
    // OnTask_Update stops when it finds no vertex buffer.
    m_pVertexBuffer.reset();
    m_pIndexBuffer.reset();
    if (!pInterface)
        return;
    if (!m_bGeometryShaders)
    {
        // Without geometry shaders a particle is four corners drawn as two triangles. Quad k uses
        // corners 4k to 4k + 3: quad 1 gives 4, 5, 6 and 4, 6, 7. The pattern does not depend on
        // the particles, so it is written once here and DrawCall merely picks where to start in
        // it.
        std::vector<uint32_t> indices(kIndexCount);
        for (uint32_t k = 0; k < kMaxVertices; ++k)
        {
            const uint32_t corner = 4 * k;
            const uint32_t quad[6] = {corner, corner + 1, corner + 2, corner, corner + 2, corner + 3};
            std::memcpy(&indices[6 * k], quad, sizeof(quad));
        }
        m_pIndexBuffer.reset(pInterface->CreateIndexBuffer(kIndexCount, 4, indices.data(), true,
                                                           "ParticleRenderIndexBuffer", 1, 1));
    }
    MXVertexBufferSource_tVertexDeclaration declaration;
    // The stride has to match what MXParticleCopyDataJob writes. PlanDraws makes the same choice
    // when it turns vertex numbers into addresses, so the two must change together.
    declaration.m_usVertexStride = static_cast<uint16_t>(
        m_bGeometryShaders ? MXParticleCopyDataJob::kInstanceStride : MXParticleCopyDataJob::kCornerStride);
    // In both modes five four-float elements fill bytes 0 to 79; the two floats at byte 80 exist
    // only in the four-corner layout. The offsets set the order in memory, not the index: m_uv[3]
    // lies before m_uv[2].
    declaration.m_position = {0, VERTEX_FORMAT_FLOAT32x4};
    declaration.m_color = {16, VERTEX_FORMAT_FLOAT32x4};
    declaration.m_uv[0] = {32, VERTEX_FORMAT_FLOAT32x4};
    declaration.m_uv[1] = {48, VERTEX_FORMAT_FLOAT32x4};
    declaration.m_uv[3] = {64, VERTEX_FORMAT_FLOAT32x4};
    if (!m_bGeometryShaders)
        declaration.m_uv[2] = {80, VERTEX_FORMAT_FLOAT32x2};
    m_pVertexBuffer.reset(
        pInterface->CreateVertexBuffer(declaration, kMaxVertices, nullptr, false, "Particle_VB", 3));
}

void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::Init(MXRenderInterface* pInterface)
{
    m_pCamera =
        m_pInput->m_pCamera ? static_cast<MXRenderCamera*>(m_pInput->m_pCamera->m_pRenderCamera) : nullptr;
    m_pOutput = PinTexture(m_pInput->m_pParticleOutputBuffer);
    m_pAccum = PinTexture(m_pInput->m_pParticleAccumBuffer);
    m_pDepth = PinTexture(m_pInput->m_pRenderTarget_Depth);
    m_pDistortion = PinTexture(m_pInput->m_pDistortionBuffer);
    m_pGBufferDepth = PinTexture(m_pInput->m_pGBuffer_Depth);
    m_aCopyTasks.reserve(4096);
    m_aDrawCalls.reserve(1024);
    MXRenderInterfaceProvider* provider = pInterface ? pInterface->GetInterfaceProvider() : nullptr;
    // Has to be settled before LookUpPasses and CreateBuffers below, which choose pass names,
    // vertex layout and index buffer by it. Without a provider the four-corner way is used.
    m_bGeometryShaders = provider && provider->SupportsGeometryShaders();
    if (pInterface)
    {
        for (uint32_t i = 0; i < kShaderCount; ++i)
        {
            // One state per shader index, owned by the handler. Layers hold plain pointers to
            // these states, so they must not be replaced while render data still refers to them.
            m_apBlendStates[i].reset(pInterface->CreateStateGroupBlend());
            MXStateGroupBlend& blend = *m_apBlendStates[i];
            blend.m_ucBlendMask = 1;
            switch (kBlendOfShader[i])
            {
            case PARTICLE_BLEND_PREMULTIPLIED:
                // The source colour already carries its alpha, so the result is source +
                // destination * (1 - source alpha): 0.2 with alpha 0.5 over 0.6 gives 0.2 + 0.3 =
                // 0.5. Alpha is blended by the same factors.
                blend.m_eSrcBlend = blend.m_eSrcBlendAlpha = BLEND_ONE;
                blend.m_eDestBlend = blend.m_eDestBlendAlpha = BLEND_INV_SRC_ALPHA;
                blend.m_eBlendOp = blend.m_eBlendOpAlpha = BLEND_OP_ADD;
                blend.m_bSeparateAlphaBlend = false;
                break;
            case PARTICLE_BLEND_ADDITIVE:
                // The destination's alpha stays: additive light does not cover what is behind it.
                blend.m_eSrcBlend = BLEND_ONE;
                blend.m_eDestBlend = BLEND_ONE;
                blend.m_eBlendOp = BLEND_OP_ADD;
                blend.m_bSeparateAlphaBlend = true;
                blend.m_eSrcBlendAlpha = BLEND_ZERO;
                blend.m_eDestBlendAlpha = BLEND_ONE;
                blend.m_eBlendOpAlpha = BLEND_OP_ADD;
                break;
            case PARTICLE_BLEND_GOOP:
                // Both factors are one, for alpha as well. Goop draws go to the accumulation
                // target rather than to the output, and CombineGoop later reads the gathered
                // result.
                blend.m_eSrcBlend = blend.m_eSrcBlendAlpha = BLEND_ONE;
                blend.m_eDestBlend = blend.m_eDestBlendAlpha = BLEND_ONE;
                blend.m_bSeparateAlphaBlend = false;
                break;
            }
            blend.Commit();
        }
        m_pDepthTestState.reset(pInterface->CreateStateGroupDepthStencil());
        // Depth is tested but not written: what is already in the depth buffer hides particles
        // behind it, while blended quads do not reject one another.
        m_pDepthTestState->m_bDepth = true;
        m_pDepthTestState->m_bDepthWrite = false;
        m_pDepthTestState->m_bStencil = false;
        m_pDepthTestState->Commit();
        // Chosen in DrawCall for effects that are to be drawn on top, whatever depth lies in front
        // of them.
        m_pNoDepthTestState.reset(pInterface->CreateStateGroupDepthStencil());
        m_pNoDepthTestState->m_bDepth = false;
        m_pNoDepthTestState->m_bDepthWrite = false;
        m_pNoDepthTestState->m_bStencil = false;
        m_pNoDepthTestState->Commit();
    }
    LookUpPasses();
    CreateBuffers(pInterface);
}

void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::SetGeometryShaders(MXRenderInterface* pInterface,
                                                                            bool bEnable)
{
    if (bEnable == m_bGeometryShaders)
        return;
    m_bGeometryShaders = bEnable;
    // Emptied because LookUpPasses skips entries that are filled; without this the passes of the
    // old mode would stay in use with the new vertex layout.
    std::fill(std::begin(m_apParticlePasses), std::end(m_apParticlePasses), nullptr);
    // Every layer takes the passes of the other kind. The old constant buffers may still be the device's
    // current ones: they are kept until the handler goes.
    for (auto& [data, system] : m_mapSystemRenderData)
        m_apRetiredRenderData.push_back(std::move(system));
    // The next CollectDrawItems builds each system anew through GetSystemRenderData. Moving the
    // owning pointers leaves the objects where they were, so draw calls from the last plan still
    // point at existing render data until PlanDraws replaces them.
    m_mapSystemRenderData.clear();
    LookUpPasses();
    CreateBuffers(pInterface);
}

// Gathers the constants of one layer's main pass and makes its buffer. Names are placed by the
// layout of the binding's pass, so m_pPass must be set before the call, and so must texture slot
// 0, whose size is read here. The order is defaults, the layer's own text, values computed from
// the layer, then the global parameters.
void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::CreateLayerConstants(
    MXRenderInterface* pInterface, tGroupBinding& binding, const MXProjectData_Core_Raw_ParticleLayer& layer)
{
    auto builder = std::make_unique<MXConstantBufferBuilder>(MXRenderInterface::g_ConstantBufferCustom);
    const MXCompiledShaderPass* pass = binding.m_pPass;
    // The names for shaping the quad are looked up in the geometry table in one mode and in the
    // vertex table in the other, so the constants belong to the mode they were built in and cannot
    // be carried over a switch.
    const uint32_t stageTable = m_bGeometryShaders ? MXCompiledShaderPass::CONSTANT_TABLE_GEOMETRY
                                                   : MXCompiledShaderPass::CONSTANT_TABLE_VERTEX;
    const auto put = [&](uint32_t table, const char* name, const void* values, int32_t registers)
    { builder->SearchAndAddParameter(pass, static_cast<int32_t>(table), name, values, registers); };

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    put(MXCompiledShaderPass::CONSTANT_TABLE_PIXEL, "g_colortransformcute", identity, 4);
    put(MXCompiledShaderPass::CONSTANT_TABLE_PIXEL, "g_colortransformdark", identity, 4);
    const float softEdge[4] = {50.0f, 0.0f, 0.0f, 0.0f};
    put(stageTable, "g_fsoftedgedistance", softEdge, 1);
    const float cameraOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    put(stageTable, "g_CameraOffset", cameraOffset, 1);
    CreateConstantBufferFor(*builder, pass, layer.m_strParameter);

    const float subX = static_cast<float>(layer.m_vAnimSubdivX);
    const float subY = static_cast<float>(layer.m_vAnimSubdivY);
    MXProjectData_Core_Raw_Texture* diffuse = binding.m_apTextures[0];
    // With no texture in slot 0, or one of zero width or height, the size counts as 1 and the
    // reciprocals below stay finite.
    const float width = diffuse && diffuse->m_ulWidth ? static_cast<float>(diffuse->m_ulWidth) : 1.0f;
    const float height = diffuse && diffuse->m_ulHeight ? static_cast<float>(diffuse->m_ulHeight) : 1.0f;
    // A 4 by 2 grid on a 256 by 128 texture gives (1/4, 1/2, 1/256, 1/128). A subdivision of zero
    // gives zero instead of a division by zero.
    const float stepTexel[4] = {subX != 0.0f ? 1.0f / subX : 0.0f, subY != 0.0f ? 1.0f / subY : 0.0f,
                                1.0f / width, 1.0f / height};
    put(stageTable, "vStepTexel", stepTexel, 1);
    // The first three are switches sent as 0 or 1. The first tells whether the texture has more
    // than one cell: a 1 by 1 grid gives 0, a 4 by 1 grid gives 1.
    const float config[4] = {layer.m_vAnimSubdivX != 1 || layer.m_vAnimSubdivY != 1 ? 1.0f : 0.0f,
                             layer.m_bUseNormal || layer.m_bDistortionPlaneAligned ? 1.0f : 0.0f,
                             layer.m_bDistorted ? 1.0f : 0.0f, layer.m_fDepthOffset * 100.0f};
    put(stageTable, "vConfig", config, 1);
    const float aspect = layer.m_fSizeAspect;
    const float subDivAspect[4] = {subX, subY, aspect, 1.0f};
    put(stageTable, "vSubDivAspect", subDivAspect, 1);
    MXVector2 centre = layer.m_vParticleCenter;
    // Unless m_bDistorted is set, the centre is mirrored on both axes: (0.25, 0.5) becomes (0.75,
    // 0.5), and with an aspect of 1 the corners are then (-0.75, 0.5, 0.25, -0.5).
    if (!layer.m_bDistorted)
        centre = {1.0f - centre.x, 1.0f - centre.y};
    const float cornerUV[4] = {-centre.x, aspect * centre.y, 1.0f - centre.x, (centre.y - 1.0f) * aspect};
    put(stageTable, "vCornerUV", cornerUV, 1);
    // Covers registers 8 and 9 without giving values: DrawCall writes both anew for each draw.
    builder->InternalSetParameter(kDrawRegister, nullptr, 2);
    for (const auto& [name, value] : m_mapGlobalParameters)
        put(stageTable, name.c_str(), &value, 1);
    // Stays null without an interface or when creation fails; DrawCall then leaves the layer out.
    binding.m_pConstants.reset(pInterface ? pInterface->CreateConstantBuffer(*builder) : nullptr);
    if (pInterface && !binding.m_pConstants)
        MXWarning("%s::%s(%i)\n\tFailed to create constant buffer for basic particle system constants",
                  "Handlers\\MXRenderNodeHandler_Draw_ParticleShape_EditorPawns",
                  "CreateParticleGroupBinding_Constants", __LINE__);
}

// Finds or builds the cached render data of one particle system, keyed by the address of its data.
// An entry is reused while the list of layer pointers is the same, length included. Only the
// pointers are compared, so a change inside a layer does not cause a rebuild. A replaced entry is
// retired rather than destroyed, because its constant buffers may still be bound.
MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::tSystemRenderData*
MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::GetSystemRenderData(
    MXRenderInterface* pInterface, const MXProjectData_Core_Raw_ParticleData* pData)
{
    // A new entry holds a null pointer until it is filled further down, so both uses of the old
    // value first check that nothing was added.
    auto [it, added] = m_mapSystemRenderData.try_emplace(pData);
    if (!added && std::equal(it->second->m_apLayerSources.begin(), it->second->m_apLayerSources.end(),
                             pData->m_apLayers.begin(), pData->m_apLayers.end()))
    {
        it->second->m_uqLastSeenFrame = m_uqCollectFrame;
        return it->second.get();
    }
    if (!added)
        m_apRetiredRenderData.push_back(std::move(it->second));
    it->second = std::make_unique<tSystemRenderData>();
    tSystemRenderData& system = *it->second;
    system.m_pData = pData;
    system.m_apLayerSources.assign(pData->m_apLayers.begin(), pData->m_apLayers.end());
    system.m_uqLastSeenFrame = m_uqCollectFrame;
    // One entry per source layer, null layers included, so index i means the same layer in the
    // data, in the effect and here. The entry of a null layer keeps its default values.
    system.m_aLayers.resize(pData->m_apLayers.size());
    for (size_t i = 0; i < pData->m_apLayers.size(); ++i)
    {
        const MXProjectData_Core_Raw_ParticleLayer* layer = pData->m_apLayers[i];
        tLayerRenderData& data = system.m_aLayers[i];
        if (!layer)
            continue;
        data.m_strName = layer->m_strName;
        data.m_ulShaderIndex = ShaderIndexFor(
            layer->m_strShaderName, layer->m_eTransp == PARTICLE_TRANSPARENCY_ADDITIVE, layer->m_bLocalSpace);
        data.m_ulPassKinds = PassKindsFor(layer->m_strShaderName);
        data.m_Main.m_pPass = m_apParticlePasses[data.m_ulShaderIndex];
        data.m_Combine.m_pPass = m_apCombinePasses[data.m_ulShaderIndex];
        // Remembered in m_pDiffuse even when the pass is not loaded yet, so that OnTask_Update can
        // put the texture into its slot once the pass arrives.
        data.m_pDiffuse = GetTexture("particles\\" + layer->m_strDiffuse);
        for (tGroupBinding* binding : {&data.m_Main, &data.m_Combine})
        {
            // The slot comes from the pass itself. A binding without a pass gets no texture, as
            // the helper answers false for null, and a slot beyond kTextureSlots is ignored.
            uint32_t slot = 0;
            if (ParticlePassHasPixelTexture(binding->m_pPass, "BaseTexture", slot) && slot < kTextureSlots)
                binding->m_apTextures[slot] = data.m_pDiffuse;
        }
        if (data.m_Main.m_pPass)
            CreateLayerConstants(pInterface, data.m_Main, *layer);
        // Bindings without a pass have no layout to place constants by: they are not drawn.
        if (data.m_Combine.m_pPass)
        {
            auto builder =
                std::make_unique<MXConstantBufferBuilder>(MXRenderInterface::g_ConstantBufferCustom);
            CreateConstantBufferFor(*builder, data.m_Combine.m_pPass, layer->m_strParameter);
            if (pInterface)
                data.m_Combine.m_pConstants.reset(pInterface->CreateConstantBuffer(*builder));
        }
        data.m_pBlend = m_apBlendStates[data.m_ulShaderIndex].get();
        data.m_fCornerReach = CornerReachFor(*layer, data.m_ulShaderIndex);
        // One local-space layer marks the whole system, and CollectDrawItems then skips the
        // frustum test for all of its layers.
        system.m_bLocalSpace |= layer->m_bLocalSpace;
    }
    return &system;
}

// --- Where the particles lie on the screen
// ------------------------------------------------------------------------------------------------

float MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::CornerReachFor(
    const MXProjectData_Core_Raw_ParticleLayer& layer, uint32_t ulShaderIndex)
{
    // Only the standard passes face the camera with the corners below (the local-space one the same, its
    // centres moved by the layer's frame, which the drawn world matrix carries): a plane-aligned or
    // depth-offset layer, or a parameter of the corners' name, may place them otherwise.
    if (ulShaderIndex > 3 || layer.m_bUseNormal || layer.m_bDistortionPlaneAligned ||
        layer.m_fDepthOffset != 0.0f || layer.m_strParameter.find("vCornerUV") != std::string::npos)
        return -1.0f;
    // The corners lie -cx or 1 - cx across and cy or cy - 1 times the aspect down from the centre (or the
    // same mirrored), times twice the particle's size.
    const MXVector2& centre = layer.m_vParticleCenter;
    // Takes the farther side on each axis, which is the same for c and 1 - c, so the mirroring in
    // CreateLayerConstants does not matter. A centre of (0.5, 0.5) with aspect 1 gives 2 *
    // sqrt(0.25 + 0.25), about 1.41: a particle of size 10 reaches some 14.1 units from its
    // centre.
    const float across = std::max(std::fabs(centre.x), std::fabs(1.0f - centre.x));
    const float down =
        std::fabs(layer.m_fSizeAspect) * std::max(std::fabs(centre.y), std::fabs(1.0f - centre.y));
    const float reach = 2.0f * std::sqrt(across * across + down * down);
    // A negative reach means "unknown" to MeasureParticleBounds, which then gives no rectangle at
    // all.
    return std::isfinite(reach) ? reach : -1.0f;
}

// Projects a square around a view-space centre and widens afDeviceRect (least x, least y, greatest
// x, greatest y) to hold it. On false the rectangle is left as it was, and the caller gives up
// measuring.
bool MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::AddFacingSquare(const MXVector3& vViewCentre,
                                                                         float fReach,
                                                                         const MXMatrix4x4& mProjection,
                                                                         float afDeviceRect[4])
{
    // The quad turns in the view's x-y plane about its centre: the square of its reach holds it whatever
    // its angle, and the square's image is the hull of its four corners' while they lie in front.
    float corners[4][2];
    for (int i = 0; i < 4; ++i)
    {
        // The bits of i pick the sides: 0 is (-, -), 1 is (+, -), 2 is (-, +) and 3 is (+, +). The
        // depth is shared, as the square lies parallel to the view plane.
        const float x = vViewCentre.x + ((i & 1) ? fReach : -fReach);
        const float y = vViewCentre.y + ((i & 2) ? fReach : -fReach);
        const float z = vViewCentre.z;
        const MXMatrix4x4& p = mProjection;
        const float w = x * p[0][3] + y * p[1][3] + z * p[2][3] + p[3][3];
        // At w of zero or below the corner is not in front of the eye, and dividing would fail or
        // throw it to the opposite side, so the four corners would no longer enclose the image.
        // The negated test also refuses NaN.
        if (!(w > 0.0f))
            return false;
        corners[i][0] = (x * p[0][0] + y * p[1][0] + z * p[2][0] + p[3][0]) / w;
        corners[i][1] = (x * p[0][1] + y * p[1][1] + z * p[2][1] + p[3][1]) / w;
        if (!std::isfinite(corners[i][0]) || !std::isfinite(corners[i][1]))
            return false;
    }
    // A loop of its own, so the rectangle grows only after all four corners have passed the tests.
    for (const auto& corner : corners)
    {
        afDeviceRect[0] = std::min(afDeviceRect[0], corner[0]);
        afDeviceRect[1] = std::min(afDeviceRect[1], corner[1]);
        afDeviceRect[2] = std::max(afDeviceRect[2], corner[0]);
        afDeviceRect[3] = std::max(afDeviceRect[3], corner[1]);
    }
    return true;
}

// Turns a device rectangle into left, top, right and bottom pixels, rounded outwards with a margin
// of two. At 1920 by 1080, x from -0.5 to 0.5 and y from 0 to 1 gives 478, 0, 1442 and 542: the
// top comes to -2 and is held at 0.
void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::DeviceRectToPixels(const float afDeviceRect[4],
                                                                            uint32_t ulWidth,
                                                                            uint32_t ulHeight,
                                                                            int32_t aiPixels[4])
{
    constexpr float kMargin = 2.0f;
    const float width = static_cast<float>(ulWidth);
    const float height = static_cast<float>(ulHeight);
    // Device y points up, rows count down from the top.
    const float left = std::clamp((afDeviceRect[0] * 0.5f + 0.5f) * width - kMargin, 0.0f, width);
    const float right = std::clamp((afDeviceRect[2] * 0.5f + 0.5f) * width + kMargin, 0.0f, width);
    const float top = std::clamp((0.5f - afDeviceRect[3] * 0.5f) * height - kMargin, 0.0f, height);
    const float bottom = std::clamp((0.5f - afDeviceRect[1] * 0.5f) * height + kMargin, 0.0f, height);
    // A rectangle that no particle widened is still inside out, and one wholly beyond a side
    // collapses onto that edge; both end as four zeros. The negated test sends NaN the same way.
    if (!(left < right && top < bottom))
    {
        std::fill(aiPixels, aiPixels + 4, 0);
        return;
    }
    aiPixels[0] = static_cast<int32_t>(std::floor(left));
    aiPixels[1] = static_cast<int32_t>(std::floor(top));
    aiPixels[2] = static_cast<int32_t>(std::ceil(right));
    aiPixels[3] = static_cast<int32_t>(std::ceil(bottom));
}

// Finds the pixels that the ordinary draws can touch. Leaving early keeps m_bParticleBounds false,
// which means "extent unknown", not "empty". A global parameter named vCornerUV rules measuring
// out, since it may move the corners away from what CornerReachFor assumes.
void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::MeasureParticleBounds()
{
    m_bParticleBounds = false;
    if (!m_pOutput || !m_pCamera || m_mapGlobalParameters.count("vCornerUV"))
        return;
    // Both matrices are kept so that GetParticleBounds can tell whether the camera is still the
    // one measured with.
    m_pCamera->GetViewMatrix(m_mBoundsView);
    m_pCamera->GetProjectionMatrix(m_mBoundsProjection);
    constexpr float kHuge = std::numeric_limits<float>::max();
    float rect[4] = {kHuge, kHuge, -kHuge, -kHuge};
    // Draw calls and copy tasks pair up by index, because PlanDraws adds one of each per layer.
    // The particle counts tested here come from CopyParticles, which must have run. Distortion
    // layers are passed over, as they do not draw into the output.
    for (size_t i = 0; i < m_aDrawCalls.size() && i < m_aCopyTasks.size(); ++i)
    {
        const tDrawCall& call = m_aDrawCalls[i];
        if (call.m_ulParticleCount == 0 || !(call.m_pRenderData->m_ulPassKinds & kPassOrdinary))
            continue;
        // Goop reaches the output through a combine over the whole buffer.
        const float reach = call.m_bGoop ? -1.0f : call.m_pRenderData->m_fCornerReach;
        // One layer of unknown reach is enough to give up: a rectangle from the remaining layers
        // could cut its particles off. The negated test treats NaN as unknown too.
        if (!(reach >= 0.0f))
            return;
        const MXMatrix4x4 world = DrawnWorldMatrix(call);
        const MXParticleCopyTask& task = m_aCopyTasks[i];
        for (int32_t slot = 0; slot < task.m_iSlotCount; ++slot)
        {
            // The slots cover the layer's whole capacity, dead particles included, so each one has
            // to be tested.
            const tParticle& particle = task.m_pParticles[slot];
            if (!particle.m_bAlive)
                continue;
            // Uses the same world matrix as the draw itself, so the rectangle follows what is
            // drawn.
            const MXVector3 centre = m_mBoundsView.TransformPoint(world.TransformPoint(particle.m_vPosition));
            if (!AddFacingSquare(centre, std::fabs(particle.m_fSize) * reach, m_mBoundsProjection, rect))
                return;
        }
    }
    DeviceRectToPixels(rect, m_pOutput->GetWidth(), m_pOutput->GetHeight(), m_aiParticleBounds);
    m_bParticleBounds = true;
}

bool MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::GetParticleBounds(int32_t aiPixels[4]) const
{
    if (!m_bParticleBounds || !m_pCamera)
        return false;
    // Measured under another camera, the particles may lie anywhere now.
    MXMatrix4x4 view;
    MXMatrix4x4 projection;
    m_pCamera->GetViewMatrix(view);
    m_pCamera->GetProjectionMatrix(projection);
    // Compared byte for byte, so even the smallest difference gives up the bounds. That errs on
    // the side of treating the whole output as touched.
    if (std::memcmp(&view, &m_mBoundsView, sizeof(view)) != 0 ||
        std::memcmp(&projection, &m_mBoundsProjection, sizeof(projection)) != 0)
        return false;
    std::copy(m_aiParticleBounds, m_aiParticleBounds + 4, aiPixels);
    return true;
}

// --- Update: cull, sort, reserve, copy
// ----------------------------------------------------------------------

void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::CollectDrawItems(
    MXRenderInterface* pInterface,
    const std::vector<MXProjectData_Core_Raw_RenderPass::tParticleEntry>& entries, const tFrustum& frustum,
    const MXVector3& vCameraPosition)
{
    m_aDrawItems.clear();
    ++m_uqCollectFrame;
    // Null when there is no instance or it is of another type; entries are then taken without
    // asking whether they are live.
    auto* process = dynamic_cast<MXParticlesProcess*>(MXParticleInterface::GetInstance());
    for (const MXProjectData_Core_Raw_RenderPass::tParticleEntry& entry : entries)
    {
        const auto* effect = static_cast<const MXParticleEffect*>(entry.m_pParticle);
        // Asked by address before anything is read through the pointer, as the entry may name an
        // effect that is no longer there.
        if (process && effect && !process->IsLive(effect))
            continue;
        const MXProjectData_Core_Raw_ParticleData* data = effect ? effect->GetParticleData() : nullptr;
        if (!data)
            continue;
        tSystemRenderData* system = GetSystemRenderData(pInterface, data);
        const std::vector<MXParticleLayer*>& layers = effect->GetLayers();
        const MXVector3 offset = effect->m_vPosition - vCameraPosition;
        const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        // Stops at the shorter list, as the effect's layers and the cached ones are matched by
        // index alone.
        for (uint32_t i = 0; i < layers.size() && i < system->m_aLayers.size(); ++i)
        {
            MXParticleLayer* layer = layers[i];
            if (!layer || layer->GetLiveCount() <= 0)
                continue;
            if (!system->m_bLocalSpace && !MXFrustumOverlapsAABB(frustum.m_aPlanes, layer->GetBoundingBox()))
                continue;
            tDrawItem& item = m_aDrawItems.emplace_back();
            item.m_ulLayerIndex = i;
            item.m_pLayer = layer;
            // Points into the cached system. Entries replaced or forgotten go to the retired list
            // instead of being destroyed, so the pointer holds through planning and drawing.
            item.m_pRenderData = &system->m_aLayers[i];
            // Layers of one effect share a distance, so the id separates them: at distance 10, id
            // 1 gives 9.999 and id 2 gives 9.998, and the higher id is drawn later, over the lower
            // one.
            item.m_fSortKey = distance - 0.001f * static_cast<float>(layer->m_iId);
            item.m_mPlacement = entry.m_mWorld;
            item.m_bDrawOnTop = effect->m_bDrawOnTop;
            std::memcpy(item.m_afCustomValues, effect->m_afCustomValues, sizeof(item.m_afCustomValues));
            std::memcpy(item.m_afColorMultiplier, effect->m_afColorMultiplier,
                        sizeof(item.m_afColorMultiplier));
        }
    }
    // Farthest first, so nearer particles blend over farther ones; equal keys keep the order they were met.
    // Small keys are sorted in place and the items gathered into a second list kept between frames, so a
    // steady scene sorts without allocating (a stable sort takes a buffer each time).
    m_aSortKeys.clear();
    for (uint32_t i = 0; i < m_aDrawItems.size(); ++i)
        m_aSortKeys.push_back({m_aDrawItems[i].m_fSortKey, i});
    std::sort(m_aSortKeys.begin(), m_aSortKeys.end(),
              [](const tSortKey& a, const tSortKey& b)
              { return a.m_fKey > b.m_fKey || (a.m_fKey == b.m_fKey && a.m_ulIndex < b.m_ulIndex); });
    m_aSortedItems.clear();
    for (const tSortKey& key : m_aSortKeys)
        m_aSortedItems.push_back(m_aDrawItems[key.m_ulIndex]);
    m_aDrawItems.swap(m_aSortedItems);
    // Systems unseen for long are forgotten without reading their data, which may be freed.
    for (auto it = m_mapSystemRenderData.begin(); it != m_mapSystemRenderData.end();)
    {
        // Systems met in this pass carry the current frame number, so none that the new items
        // point at is forgotten here.
        if (it->second->m_uqLastSeenFrame + kForgetAfterFrames < m_uqCollectFrame)
        {
            m_apRetiredRenderData.push_back(std::move(it->second));
            it = m_mapSystemRenderData.erase(it);
        }
        else
            ++it;
    }
}

// Lays out the vertex buffer in sorted order: each layer that fits gets its own stretch, one copy
// task and one draw call. The order of the items becomes the order of drawing. With a null
// pVertices the plan is still made, with null destinations, and OnTask_Update leaves out the copy.
void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::PlanDraws(uint8_t* pVertices)
{
    m_aCopyTasks.clear();
    m_aDrawCalls.clear();
    m_ulVertexCount = 0;
    const uint32_t perParticle = m_bGeometryShaders ? 1u : 4u;
    const uint32_t stride =
        m_bGeometryShaders ? MXParticleCopyDataJob::kInstanceStride : MXParticleCopyDataJob::kCornerStride;
    for (const tDrawItem& item : m_aDrawItems)
    {
        if (m_ulVertexCount >= kMaxVertices)
            break;
        // Room by capacity, not by the live count: copies never overlap whatever the live count becomes.
        const uint32_t slots = item.m_pLayer->GetCapacity();
        const uint32_t needed = slots * perParticle;
        // A layer that does not fit is passed over without ending the loop, so a smaller one
        // behind it may still find room. With four corners per particle, a capacity of 100 needs
        // 400 vertices and the next layer starts at 400.
        if (m_ulVertexCount + needed >= kMaxVertices || slots == 0)
            continue;
        const MXProjectData_Core_Raw_ParticleLayer& definition = *item.m_pLayer->m_pDefinition;
        MXParticleCopyTask& task = m_aCopyTasks.emplace_back();
        task.m_fLayerValue = definition.m_fSizeAspect;
        task.m_bStretched = definition.m_bDistorted ? 1 : 0;
        // Held to 0 to 1 and then cut down to a byte: 0.5 gives 127, 1.5 gives 255.
        for (int c = 0; c < 4; ++c)
            task.m_aucColorMultiplier[c] =
                static_cast<uint8_t>(std::clamp(item.m_afColorMultiplier[c], 0.0f, 1.0f) * 255.0f);
        task.m_pParticles = item.m_pLayer->m_aParticles.data();
        task.m_pDestination = pVertices ? pVertices + static_cast<size_t>(m_ulVertexCount) * stride : nullptr;
        task.m_iSlotCount = static_cast<int32_t>(slots);
        // Read before the draw call is added, so it is the index that call is about to get, and
        // CopyParticles finds the count under the same number.
        task.m_iOutput = static_cast<int32_t>(m_aDrawCalls.size());

        tDrawCall& call = m_aDrawCalls.emplace_back();
        // The orientation fills the upper three rows and the position goes into row 3, where
        // DrawnWorldMatrix adds the placement's translation. A world-space layer keeps the matrix
        // its draw call was constructed with.
        if (definition.m_bLocalSpace)
        {
            const MXMatrix3x3& o = item.m_pLayer->m_mWorldOrientation;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    call.m_mWorld.m_af[r][c] = o.m_af[r][c];
            const MXVector3& p = item.m_pLayer->m_vWorldPosition;
            call.m_mWorld.m_af[3][0] = p.x;
            call.m_mWorld.m_af[3][1] = p.y;
            call.m_mWorld.m_af[3][2] = p.z;
        }
        call.m_mPlacement = item.m_mPlacement;
        call.m_bFlippedUV = item.m_pLayer->m_bMirrored && definition.m_bAllowFlippedUV;
        call.m_fSortKey = item.m_fSortKey;
        call.m_bGoop = item.m_pRenderData->m_ulShaderIndex == kGoopShader;
        call.m_ulFirstVertex = m_ulVertexCount;
        call.m_Bounds = item.m_pLayer->GetBoundingBox();
        call.m_bDrawOnTop = item.m_bDrawOnTop;
        std::memcpy(call.m_afCustomValues, item.m_afCustomValues, sizeof(call.m_afCustomValues));
        // Changes the draw call's own copy only, so other layers of the same effect still get the
        // effect's value.
        if (!definition.m_bAllowColorShift)
            call.m_afCustomValues[0] = 0.0f;
        call.m_pRenderData = item.m_pRenderData;
        m_ulVertexCount += needed;
    }
    // Sized before the copy, as the jobs write by index, and reset so that no count carries over
    // from the frame before.
    m_aCopyOutputs.assign(m_aDrawCalls.size(), MXParticleCopyOutput());
}

void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::CopyParticles()
{
    const uint32_t count = static_cast<uint32_t>(m_aCopyTasks.size());
    // Works through the tasks in blocks, the last of which may be shorter: with blocks of 4, ten
    // tasks would run as 0 to 4, 4 to 8 and 8 to 10.
    for (uint32_t first = 0; first < count; first += MXParticleCopyDataJob::kTasksPerJob)
    {
        // Run at once on this thread: the copies are cheap next to handing them out.
        MXParticleCopyDataJob job(m_aCopyTasks, m_aCopyOutputs, first,
                                  std::min(count, first + MXParticleCopyDataJob::kTasksPerJob),
                                  m_bGeometryShaders);
        job.Run();
    }
    // The stretch was reserved by capacity, but the draw covers only as many particles as the copy
    // reports, counted from the start of the stretch.
    for (size_t i = 0; i < m_aDrawCalls.size(); ++i)
        m_aDrawCalls[i].m_ulParticleCount = m_aCopyOutputs[i].m_ulParticleCount;
}

// The order of steps matters. A mode switch replaces the vertex buffer, so it comes before the
// lock; passes are looked up before items are collected, because new render data takes its pass
// pointers then; the copy precedes the measuring, which needs its counts.
void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::OnTask_Update(MXRenderInterface* pInterface)
{
    m_bParticleBounds = false;
    MXProjectData_Core_Raw_RenderPass* renderPass = m_pNode ? m_pNode->GetRenderPass() : nullptr;
    if (!renderPass || !m_pCamera || !pInterface)
        return;
    // Takes the request and leaves -1 in its place, so it is served once: 0 turns geometry shaders
    // off, a positive value turns them on. As it sits behind the tests above, a request made while
    // there is no camera waits for a later update.
    const int32_t requested = m_iRequestedGeometryShaders.exchange(-1);
    if (requested >= 0)
        SetGeometryShaders(pInterface, requested != 0);
    if (!m_pVertexBuffer)
        return;
    LookUpPasses();
    MXVector3 position;
    m_pCamera->GetPosition(position);
    CollectDrawItems(pInterface, renderPass->GetNextSlot().m_aParticles, m_pCamera->GetFrustum(), position);
    // A system met before its passes were loaded takes them now; only systems of this frame, whose data
    // is alive.
    for (auto& [data, system] : m_mapSystemRenderData)
    {
        if (system->m_uqLastSeenFrame != m_uqCollectFrame)
            continue;
        for (size_t i = 0; i < system->m_aLayers.size() && i < data->m_apLayers.size(); ++i)
        {
            tLayerRenderData& layer = system->m_aLayers[i];
            // Skips layers that already have a pass, whose pass is still not loaded, or whose
            // source is null.
            if (layer.m_Main.m_pPass || !m_apParticlePasses[layer.m_ulShaderIndex] || !data->m_apLayers[i])
                continue;
            // The pass comes first, as its layout names the slot and places the constants; then
            // the texture, because CreateLayerConstants reads the size of the one in slot 0.
            layer.m_Main.m_pPass = m_apParticlePasses[layer.m_ulShaderIndex];
            uint32_t slot = 0;
            if (ParticlePassHasPixelTexture(layer.m_Main.m_pPass, "BaseTexture", slot) &&
                slot < kTextureSlots)
                layer.m_Main.m_apTextures[slot] = layer.m_pDiffuse;
            CreateLayerConstants(pInterface, layer.m_Main, *data->m_apLayers[i]);
        }
    }
    auto* vertices = static_cast<uint8_t*>(m_pVertexBuffer->LockData(pInterface));
    PlanDraws(vertices);
    if (vertices)
    {
        CopyParticles();
        MeasureParticleBounds();
    }
    m_pVertexBuffer->UnlockData(pInterface);
}

// --- Drawing
// ------------------------------------------------------------------------------------------------

void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::BindTarget(MXRenderInterface* pInterface,
                                                                    eTarget eTargetKind)
{
    // Marked before the early return below: a target that is still bound may have been cleared
    // since, and the draw about to follow must count even though nothing is rebound.
    if (eTargetKind == TARGET_ACCUM)
        m_eAccumContent = CONTENT_DRAWN;
    else if (eTargetKind == TARGET_OUTPUT)
        m_eOutputContent = CONTENT_DRAWN;
    if (m_eCurrentTarget == eTargetKind)
        return;
    // Remembered so that consecutive layers with the same target do not bind it again. Whoever
    // resets the render targets elsewhere has to set this to TARGET_NONE.
    m_eCurrentTarget = eTargetKind;
    MXTextureSource* target = eTargetKind == TARGET_ACCUM        ? m_pAccum
                              : eTargetKind == TARGET_DISTORTION ? m_pDistortion
                                                                 : m_pOutput;
    pInterface->ResetRenderTargets();
    pInterface->SetRenderTarget(0, target, false);
    pInterface->SetDepthBuffer(m_pDepth, true);
}

void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::ClearTarget(MXRenderInterface* pInterface,
                                                                     eTarget eTargetKind)
{
    eContent& content = eTargetKind == TARGET_ACCUM ? m_eAccumContent : m_eOutputContent;
    if (content == CONTENT_CLEAR)
        return;
    BindTarget(pInterface, eTargetKind);
    pInterface->Clear(1, kParticleClearNothing, 1.0f, 0);
    // Must follow BindTarget, which has just marked the target as drawn. Without it each frame
    // would clear again, and OnTask_Rest would repeat its clear as long as the world rests.
    content = CONTENT_CLEAR;
}

// Draws one planned layer. Its constant buffer belongs to the cached particle data, so several
// effects of one kind use the same buffer in a frame, and registers 8 and 9 have to be written
// again before each draw.
void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::DrawCall(MXRenderInterface* pInterface,
                                                                  const tDrawCall& call, uint32_t ulPassMask)
{
    const tLayerRenderData& layer = *call.m_pRenderData;
    MXCompiledShaderPass* pass = layer.m_Main.m_pPass;
    MXConstantBuffer* constants = layer.m_Main.m_pConstants.get();
    // Without its pass or its constants the layer is not drawn.
    if (!pass || !constants)
        return;
    pInterface->SetShaderPass(pass);
    pInterface->SetDepthStencilState(call.m_bDrawOnTop ? m_pNoDepthTestState.get() : m_pDepthTestState.get());
    for (uint32_t slot = 0; slot < kTextureSlots; ++slot)
        if (layer.m_Main.m_apTextures[slot])
            pInterface->SetTexture(slot, AssetTexture(layer.m_Main.m_apTextures[slot]));
    pInterface->BindConstantBuffers();
    SetRegisters(constants, kCustomRegister, call.m_afCustomValues, 1);
    pInterface->SetBlendState(layer.m_pBlend);
    // Goop goes to the accumulation target whatever the mask; other layers follow the round being
    // drawn.
    if (layer.m_ulShaderIndex == kGoopShader)
        BindTarget(pInterface, TARGET_ACCUM);
    else
        BindTarget(pInterface, (ulPassMask & kPassDistortion) ? TARGET_DISTORTION : TARGET_OUTPUT);
    const float draw[4] = {0.0f, 650000.0f, call.m_bFlippedUV ? -1.0f : 1.0f, 1.0f};
    SetRegisters(constants, kDrawRegister, draw, 1);
    pInterface->BindConstantBuffer(constants);
    pInterface->ResetVertexStreams();
    pInterface->SetVertexBufferStreams(0, m_pVertexBuffer.get(), 0xFFFFFFFFu, 0);
    // With geometry shaders one point is drawn per particle. Otherwise the first vertex, a
    // multiple of four, leads to its quad's indices: vertex 400 is quad 100, which starts at index
    // 600, and 25 particles make 50 triangles.
    if (m_bGeometryShaders)
        pInterface->DrawPrimitive(MXRenderInterface::PRIMITIVE_POINT_LIST, call.m_ulFirstVertex,
                                  call.m_ulParticleCount);
    else
        pInterface->DrawIndexedPrimitive(MXRenderInterface::PRIMITIVE_TRIANGLE_LIST, 0,
                                         call.m_ulFirstVertex / 4 * 6, call.m_ulParticleCount * 2);
    ++m_ulDrawCount;
}

// Used for the draw and for MeasureParticleBounds alike, so both place the particles the same way.
// A layer at (10, 0, 0) with a placement translated by (0, 5, 0) is drawn at (10, 5, 0).
MXMatrix4x4 MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::DrawnWorldMatrix(const tDrawCall& call)
{
    // A local-space layer's particles lie in the layer's frame, so its own orientation and position come
    // first; the placement then moves them by its translation alone, as it moves world-space particles.
    MXMatrix4x4 world = call.m_mWorld;
    world.m_af[3][0] += call.m_mPlacement.m_af[3][0];
    world.m_af[3][1] += call.m_mPlacement.m_af[3][1];
    world.m_af[3][2] += call.m_mPlacement.m_af[3][2];
    return world;
}

// Goes through the plan once for the pass kinds in the mask and tells whether anything was to be
// drawn. The caller turns the answer of the ordinary round into the output's blank flag.
bool MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::DrawCalls(MXRenderInterface* pInterface,
                                                                   uint32_t ulPassMask)
{
    pInterface->SetWorldMatrix(kParticleIdentity);
    pInterface->BindConstantBuffers();
    bool drew = false;
    bool goop = false;
    for (const tDrawCall& call : m_aDrawCalls)
    {
        if (!(call.m_pRenderData->m_ulPassKinds & ulPassMask))
            continue;
        if (call.m_ulParticleCount > 0)
        {
            pInterface->SetWorldMatrix(DrawnWorldMatrix(call));
            DrawCall(pInterface, call, ulPassMask);
            drew = true;
        }
        goop |= call.m_bGoop;
    }
    // Runs once after the loop, when the accumulation target holds the goop of every layer. Goop
    // therefore lands over the ordinary layers, whatever their distance.
    if (goop)
        CombineGoop(pInterface);
    return drew || goop;
}

void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::CombineGoop(MXRenderInterface* pInterface)
{
    if (!m_pCombineGoopPass)
        return;
    // Switches away from the accumulation target before the quad below reads from it as a texture.
    BindTarget(pInterface, TARGET_OUTPUT);
    pInterface->SetShaderPass(m_pCombineGoopPass);
    // The handler's own buffer: one shared by the process would outlive the device.
    if (!m_pCombineConstants)
    {
        auto builder = std::make_unique<MXConstantBufferBuilder>(MXRenderInterface::g_ConstantBufferCustom);
        // Six registers from 0, matching the array written below; the two sizes must change
        // together.
        builder->InternalSetParameter(0, nullptr, 6);
        m_pCombineConstants.reset(pInterface->CreateConstantBuffer(*builder));
        if (!m_pCombineConstants)
            return;
    }
    // Brings colour bytes to the range 0 to 1: 255 gives 1 and 51 gives 0.2.
    const auto bytes = [](const tRenderNodeColor& c)
    { return MXVector4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); };
    const MXVector4 registers[6] = {
        bytes(m_pInput->m_blood_col),
        bytes(m_pInput->m_specular_col),
        m_pInput->m_opacity_range,
        m_pInput->m_darkening_params,
        {m_pInput->m_fake_light_pos.x, m_pInput->m_fake_light_pos.y, m_pInput->m_fake_light_pos.z,
         m_pInput->m_specular_strength.x},
        {0.0f, 0.0f, 0.0f, 0.0f},
    };
    // Written on every combine, so changed input values show in the next frame without a new
    // buffer.
    SetRegisters(m_pCombineConstants.get(), 0, registers, 6);
    pInterface->BindConstantBuffer(m_pCombineConstants.get());
    pInterface->DrawFullscreenQuad(m_pAccum, m_pCombineGoopPass, kParticleOpaqueWhite);
}

void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::OnTask_GenerateCommandBuffer(
    MXRenderInterface* pInterface)
{
    m_ulDrawCount = 0;
    if (m_pInput->m_pParticleOutputBuffer)
    {
        // Starts from "drawn, extent unknown", so that an early return below does not leave an
        // earlier frame's blank flag or bounds standing.
        m_pInput->m_pParticleOutputBuffer->m_bBlank = false;
        m_pInput->m_pParticleOutputBuffer->m_bBounded = false;
    }
    MXProjectData_Core_Raw_RenderPass* renderPass = m_pNode ? m_pNode->GetRenderPass() : nullptr;
    if (!renderPass)
    {
        MXWarning("%s::%s(%i)\n\tRender node had no RenderPass associated with it - dead node! - possibly "
                  "caused by "
                  "temporary debugging that got checked in, or data corruption",
                  "Handlers\\MXRenderNodeHandler_Draw_ParticleShape_EditorPawns",
                  "MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::OnTask_GenerateCommandBuffer",
                  __LINE__);
        return;
    }
    if (!m_pCamera)
        return;
    pInterface->SetCamera(*m_pCamera);
    pInterface->ResetRenderTargets();
    pInterface->SetDepthBuffer(m_pDepth, true);
    // The targets were just reset, so the remembered one no longer holds; this makes the next
    // BindTarget really bind.
    m_eCurrentTarget = TARGET_NONE;
    // A frame that drew nothing into a target leaves it for the next without another clear.
    for (eTarget target : {TARGET_ACCUM, TARGET_OUTPUT})
        ClearTarget(pInterface, target);
    // Read before the draws and put back after the ordinary round, so whatever they set does not
    // outlast them.
    const MXVector4 frameColor = pInterface->GetFrameColor();
    pInterface->SetWorldMatrix(kParticleIdentity);
    pInterface->BindConstantBuffers();
    if (!m_bGeometryShaders)
        pInterface->SetIndexBuffer(m_pIndexBuffer.get());
    const bool drew = DrawCalls(pInterface, kPassOrdinary);
    if (tPinTexture* output = m_pInput->m_pParticleOutputBuffer)
    {
        output->m_bBlank = !drew;
        // The bounds are asked for only when something was drawn. If the answer is false,
        // m_aiBounds may hold old numbers, and the flag tells readers not to use them.
        output->m_bBounded = drew && GetParticleBounds(output->m_aiBounds);
    }
    pInterface->SetFrameColor(frameColor);
    if (m_pDistortion)
    {
        // This target is cleared on every frame that gets here, even if no layer distorts, since
        // its content is not tracked as that of the other two is. The second round then goes
        // through the same plan with the other mask.
        BindTarget(pInterface, TARGET_DISTORTION);
        pInterface->Clear(1, kClearDistortion, 1.0f, 0);
        DrawCalls(pInterface, kPassDistortion);
    }
}

void MXRenderNodeHandler_Draw_ParticleShape_EditorPawns::OnTask_Rest(MXRenderInterface* pInterface)
{
    // No particles while the world rests: the output says so, and the passes that lay it over an image
    // leave it out. Particles of an earlier frame are cleared once; a target never drawn into is left
    // alone, so a front end that never shows a world makes no storage for it.
    m_ulDrawCount = 0;
    tPinTexture* output = m_pInput->m_pParticleOutputBuffer;
    if (!output || !m_pOutput)
        return;
    if (m_eOutputContent == CONTENT_DRAWN)
    {
        // If the output were still remembered as bound, BindTarget would return early after the
        // reset below, and the clear would run with no target set.
        m_eCurrentTarget = TARGET_NONE;
        pInterface->ResetRenderTargets();
        ClearTarget(pInterface, TARGET_OUTPUT);
    }
    // Set even when no clear was needed, as the last drawn frame may have left the flag false.
    output->m_bBlank = true;
    output->m_bBounded = false;
}
