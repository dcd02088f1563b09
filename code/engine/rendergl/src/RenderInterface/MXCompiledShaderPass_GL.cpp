/*
 * Translates cooked render state and shader text into OpenGL objects and plain state records. The
 * lookup functions at the top turn engine enumerations into GL constants, and each state group's
 * CreateDeviceState stores its result in m_pDevice. A pass takes over the cooked groups and sets
 * up its samplers while it is constructed, but only parks the cooked pass in a tPrograms, whose
 * Build later links the stages. CopyFrom hands the same tPrograms and sampler objects to another
 * pass, so these are shared and not duplicated. Whatever creates or deletes GL objects here needs
 * a current GL context.
 */
#include "RenderGL/MXCompiledShaderPass_GL.h"

#include "Foundation/MXError.h"
#include "Reflection/MXReflectedDataType.h"
#include "RenderGL/MXGLDevice.h"
#include "RenderGL/MXTexture.h"
#include "Rendering/MXVertexBufferSource.h"

#include <epoxy/gl.h>

#include <bit>
#include <cfloat>

namespace
{
// Value 0 of each engine enumeration is reserved and maps to the first real value.
GLenum BlendFactor(eBlendMode e)
{
    static constexpr GLenum kTable[] = {GL_ZERO,
                                        GL_ZERO,
                                        GL_ONE,
                                        GL_SRC_COLOR,
                                        GL_ONE_MINUS_SRC_COLOR,
                                        GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_ALPHA,
                                        GL_DST_ALPHA,
                                        GL_ONE_MINUS_DST_ALPHA,
                                        GL_DST_COLOR,
                                        GL_ONE_MINUS_DST_COLOR,
                                        GL_SRC_ALPHA_SATURATE,
                                        GL_CONSTANT_COLOR, // the constant stays (1, 1, 1, 1)
                                        GL_ONE_MINUS_CONSTANT_COLOR,
                                        GL_SRC1_COLOR,
                                        GL_ONE_MINUS_SRC1_COLOR,
                                        GL_SRC1_ALPHA,
                                        GL_ONE_MINUS_SRC1_ALPHA};
    // The enumeration is used directly as an index, so both ends are checked first. Value 5 gives
    // GL_SRC_ALPHA, while 18 or a negative value gives GL_ZERO.
    return e >= 0 && e < static_cast<int32_t>(std::size(kTable)) ? kTable[e] : GL_ZERO;
}

GLenum BlendOp(eBlendOp e)
{
    // Order matters: 2 is source minus destination and 3 is destination minus source. Values
    // outside the table fall back to addition, which is also GL's default.
    static constexpr GLenum kTable[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                        GL_MIN,      GL_MAX};
    return e >= 0 && e < static_cast<int32_t>(std::size(kTable)) ? kTable[e] : GL_FUNC_ADD;
}

GLenum Comparison(eComparisonFunc e)
{
    static constexpr GLenum kTable[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    // A value outside the table compares as GL_NEVER, so a test that uses it rejects everything.
    // Value 4 gives GL_LEQUAL.
    return e >= 0 && e < static_cast<int32_t>(std::size(kTable)) ? kTable[e] : GL_NEVER;
}

GLenum StencilOp(eStencilOp e)
{
    // GL_INCR and GL_DECR stop at the ends of the range and the wrapping forms go round: in an
    // 8-bit stencil, 255 stays 255 under entry 4 but becomes 0 under entry 7.
    static constexpr GLenum kTable[] = {GL_KEEP, GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                                        GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return e >= 0 && e < static_cast<int32_t>(std::size(kTable)) ? kTable[e] : GL_KEEP;
}

GLenum AddressMode(eTextureAddressMode e)
{
    static constexpr GLenum kTable[] = {GL_REPEAT,        GL_REPEAT,          GL_MIRRORED_REPEAT,
                                        GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER, GL_MIRROR_CLAMP_TO_EDGE};
    return e >= 0 && e < static_cast<int32_t>(std::size(kTable)) ? kTable[e] : GL_REPEAT;
}

// One engine filter mode split into the separate settings GL wants. GL expresses the mip choice
// through the minifying filter alone, so m_uMag is just GL_NEAREST or GL_LINEAR.
struct tFilterGL
{
    GLenum m_uMin;
    GLenum m_uMag;
    bool m_bAnisotropic;
    bool m_bCompare;
};

// Unlike the tables above, this one has no reserved first entry: row 0 is already point filtering.
// The row order must follow eFilterMode.
tFilterGL Filter(eFilterMode e)
{
    static constexpr tFilterGL kTable[] = {
        {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, false, false}, // MIN_MAG_MIP_POINT
        {GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, false, false},  // MIN_MAG_POINT_MIP_LINEAR
        {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR, false, false},  // MIN_POINT_MAG_LINEAR_MIP_POINT
        {GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, false, false},   // MIN_POINT_MAG_MIP_LINEAR
        {GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST, false, false},  // MIN_LINEAR_MAG_MIP_POINT
        {GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST, false, false},   // MIN_LINEAR_MAG_POINT_MIP_LINEAR
        {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, false, false},   // MIN_MAG_LINEAR_MIP_POINT
        {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, false, false},    // MIN_MAG_MIP_LINEAR
        {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, true, false},     // ANISOTROPIC
    };
    // The comparison modes run in the same order as the plain ones, so subtracting the first of
    // them finds the matching row. The first comparison mode plus 7 lands on row 7, linear
    // throughout, and differs from it only in m_bCompare.
    if (e >= FILTER_COMPARISON_MIN_MAG_MIP_POINT && e <= FILTER_COMPARISON_ANISOTROPIC)
    {
        // A copy, because the table is constant and shared by every call.
        tFilterGL filter = kTable[e - FILTER_COMPARISON_MIN_MAG_MIP_POINT];
        filter.m_bCompare = true;
        return filter;
    }
    if (e >= 0 && e <= FILTER_ANISOTROPIC)
        return kTable[e];
    // Modes in neither range get trilinear filtering. FILTER_DEFAULT is replaced by
    // CreateDeviceState before it gets here.
    return kTable[FILTER_MIN_MAG_MIP_LINEAR];
}

// Chains the hash through the reflected members one after another, each result seeding the next.
// Padding between members is left out, as its bytes are indeterminate and would make equal groups
// hash differently. The result depends on the order of the members.
uint32_t HashMembers(const void* group, const MXReflectedDataType* type, uint32_t hash)
{
    for (const MXReflectedPrimitive* member : type->GetMembers())
        hash = MXStateGroupHash(reinterpret_cast<const uint8_t*>(member->GetAddress(group)),
                                member->m_ulMemberSize, hash);
    return hash;
}

// Compiles and links one stage as a separable program, which is what lets Build combine stages in
// a pipeline. Zero means either that the stage has no source or that it failed; only a failure is
// logged.
GLuint MakeProgram(GLenum stage, const MXArray<uint8_t>& bytecode, const std::string& passName)
{
    if (bytecode.empty())
        return 0;
    // The byte array holds shader text with its length kept apart, whereas glCreateShaderProgramv
    // expects a terminated string. The copy supplies the terminator.
    const std::string source(reinterpret_cast<const char*>(bytecode.data()), bytecode.size());
    const char* text = source.c_str();
    const GLuint program = glCreateShaderProgramv(stage, 1, &text);
    GLint linked = GL_FALSE;
    // A program of 0 means GL could not create the object at all. linked then stays GL_FALSE, and
    // the warning goes out with an empty log.
    if (program)
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        char log[1024] = {};
        if (program)
            glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        MXWarning("Failed to create shader for pass '%s': %s", passName.c_str(), log);
        // glDeleteProgram ignores 0, so both kinds of failure can share this path.
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
} // namespace

void MXStateGroupBlend_GL::CreateDeviceState()
{
    MXRefPtr<tBlendStateGL> state(new tBlendStateGL);
    for (uint32_t i = 0; i < 8; ++i)
    {
        tBlendStateGL::tTarget& target = state->m_aTargets[i];
        // Bit i switches blending for target i. The factors and operations below are the same for
        // all eight targets.
        target.m_bEnable = (m_ucBlendMask >> i) & 1;
        target.m_uSrc = BlendFactor(m_eSrcBlend);
        target.m_uDest = BlendFactor(m_eDestBlend);
        target.m_uOp = BlendOp(m_eBlendOp);
        // The alpha factors apply whether or not separate alpha blending is asked for.
        target.m_uSrcAlpha = BlendFactor(m_eSrcBlendAlpha);
        target.m_uDestAlpha = BlendFactor(m_eDestBlendAlpha);
        target.m_uOpAlpha = BlendOp(m_eBlendOpAlpha);
        // Each target owns four bits, the lowest four belonging to target 0. With a mask of 0x7F
        // target 0 writes all four channels, target 1 writes channels 0 to 2, and the remaining
        // targets write nothing.
        const uint32_t mask = (m_ulColorWriteMask >> (4 * i)) & 0xF;
        for (uint32_t c = 0; c < 4; ++c)
            target.m_abWrite[c] = (mask >> c) & 1;
    }
    // Targets can differ only in their enable bit and write mask, so comparing those with target 0
    // is enough. A blend mask of 0xFF with a write mask of 0xFFFFFFFF needs no per-target state; a
    // blend mask of 0x01 does, because target 1 differs from target 0.
    const uint32_t firstMask = m_ulColorWriteMask & 0xF;
    for (uint32_t i = 1; i < 8; ++i)
        state->m_bIndependent |= ((m_ucBlendMask >> i) & 1) != (m_ucBlendMask & 1) ||
                                 ((m_ulColorWriteMask >> (4 * i)) & 0xF) != firstMask;
    m_pDevice = state;
}

void MXStateGroupDepthStencil_GL::CreateDeviceState()
{
    MXRefPtr<tDepthStencilStateGL> state(new tDepthStencilStateGL);
    state->m_bDepth = m_bDepth;
    state->m_bDepthWrite = m_bDepthWrite;
    state->m_uDepthFunc = Comparison(m_eDepthComparisonFunc);
    state->m_bStencil = m_bStencil;
    state->m_ulReadMask = m_ucStencilReadMask;
    state->m_ulWriteMask = m_ucStencilWriteMask;
    // Both faces from their own members, whatever the two-sided flag says.
    state->m_Front = {StencilOp(m_eStencilFailOp_Front), StencilOp(m_eStencilDepthFailOp_Front),
                      StencilOp(m_eStencilPassOp_Front), Comparison(m_eStencilComparisonFunc_Front)};
    state->m_Back = {StencilOp(m_eStencilFailOp_Back), StencilOp(m_eStencilDepthFailOp_Back),
                     StencilOp(m_eStencilPassOp_Back), Comparison(m_eStencilComparisonFunc_Back)};
    m_pDevice = state;
}

void MXStateGroupRasterizer_GL::CreateDeviceState()
{
    MXRefPtr<tRasterizerStateGL> state(new tRasterizerStateGL);
    // Every fill mode other than solid is drawn as lines.
    state->m_uPolygonMode = m_eFillMode == FILL_SOLID ? GL_FILL : GL_LINE;
    // Any value other than front or back turns culling off. The face chosen next is then GL_BACK,
    // which has no effect while culling is disabled.
    state->m_bCull = m_eCullMode == CULL_FRONT || m_eCullMode == CULL_BACK;
    state->m_uCullFace = m_eCullMode == CULL_FRONT ? GL_FRONT : GL_BACK;
    // The flag false makes faces that run counter-clockwise in the image the front ones. With the clip
    // origin upper left GL measures winding as the image shows it, so the flag maps inverted.
    state->m_uFrontFace = m_bFlag_CCW ? GL_CW : GL_CCW;
    // The engine keeps the bias as an integer, while glPolygonOffset takes its units as a float.
    state->m_fDepthBias = static_cast<float>(m_iDepthBias);
    state->m_fDepthBiasClamp = m_fDepthBiasClamp;
    state->m_fSlopeScaledDepthBias = m_fSlopeScaledDepthBias;
    // The two notions are opposites: GL stops clipping against the near and far planes when depth
    // clamping is enabled, so clipping on means clamping off.
    state->m_bDepthClamp = !m_bFlag_DepthClip;
    state->m_bScissor = m_bFlag_ScissorTest;
    state->m_bMultisample = m_bFlag_Multisample;
    m_pDevice = state;
}

// Folds the hash already stored into the new one, so the result depends on m_ulHash as well as on
// the members, and a second call gives another value. Set the hash to 0 beforehand, as the pass
// constructor does, when equal descriptions must hash equally.
void MXStateGroupRasterizer_GL::ComputeAndStoreHash()
{
    uint32_t hash = HashMembers(this, MXStateGroupRasterizer::GetReflectedDataType(), 0);
    hash = MXStateGroupHash(reinterpret_cast<const uint8_t*>(&m_ulHash), sizeof(m_ulHash), hash);
    m_ulHash = hash;
}

// Deletes the GL object along with its holder, so the last reference has to be dropped where a GL
// context is current.
tSamplerGL::~tSamplerGL()
{
    if (m_uSampler)
        glDeleteSamplers(1, &m_uSampler);
}

// Copies the description only. No GL sampler exists until CreateDeviceState has run, and
// GetSamplerObject depends on that.
MXStateGroupSampler_GL::MXStateGroupSampler_GL(const MXStateGroupSampler& description)
{
    m_eFilter = description.m_eFilter;
    m_eTextureAddressMode_U = description.m_eTextureAddressMode_U;
    m_eTextureAddressMode_V = description.m_eTextureAddressMode_V;
    m_eTextureAddressMode_W = description.m_eTextureAddressMode_W;
    m_fMipLodBias = description.m_fMipLodBias;
    m_ulMaxAni = description.m_ulMaxAni;
    m_eComparisonFunc = description.m_eComparisonFunc;
    for (uint32_t i = 0; i < 4; ++i)
        m_afBorderColor[i] = description.m_afBorderColor[i];
    // Taken over from the description and not recomputed from the copied members.
    m_ulHash = description.GetHash();
}

// Builds a new GL sampler on each run and then replaces the one in m_pDevice. The anisotropy
// setting is read here and nowhere later, so a change of setting reaches a sampler only when this
// runs again.
void MXStateGroupSampler_GL::CreateDeviceState()
{
    const uint32_t anisotropy = MXTextureQuality::GetAnisotropy();
    eFilterMode mode = m_eFilter;
    // The default filter follows the quality setting: a setting of 0 gives trilinear, any other
    // value gives anisotropic.
    if (mode == FILTER_DEFAULT)
        mode = anisotropy ? FILTER_ANISOTROPIC : FILTER_MIN_MAG_MIP_LINEAR;
    const tFilterGL filter = Filter(mode);
    MXRefPtr<tSamplerGL> sampler(new tSamplerGL);
    glCreateSamplers(1, &sampler->m_uSampler);
    const GLuint s = sampler->m_uSampler;
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter.m_uMin));
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter.m_uMag));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(m_eTextureAddressMode_U)));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(m_eTextureAddressMode_V)));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, static_cast<GLint>(AddressMode(m_eTextureAddressMode_W)));
    glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, m_fMipLodBias);
    // The renderer's level, not the stored one, and only for an anisotropic filter (a point or linear
    // sampler given it would be filtered anisotropically too), within what the device can afford.
    const MXGLDevice* device = MXGLDevice::GetInstance();
    // With a setting of 16 on a device that manages 8 the level is 8. A setting of 0 is raised to
    // 1, which covers a filter that asks for anisotropy by itself, and without a device the level
    // is 1 too.
    const uint32_t level =
        std::min(std::max(1u, anisotropy), device ? device->GetMaxSamplerAnisotropy() : 1u);
    glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY,
                        filter.m_bAnisotropic ? static_cast<float>(level) : 1.0f);
    glSamplerParameteri(s, GL_TEXTURE_COMPARE_MODE, filter.m_bCompare ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
    // Set for every sampler, though GL consults it only when the compare mode above is
    // GL_COMPARE_REF_TO_TEXTURE.
    glSamplerParameteri(s, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(Comparison(m_eComparisonFunc)));
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, m_afBorderColor);
    glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, 0.0f);
    glSamplerParameterf(s, GL_TEXTURE_MAX_LOD, FLT_MAX);
    m_pDevice = sampler;
}

// Returns 0 until a device state exists. Binding sampler 0 in GL makes the texture's own
// parameters apply.
uint32_t MXStateGroupSampler_GL::GetSamplerObject() const
{
    MXRefPtr<tSamplerGL> device = m_pDevice;
    return device ? device->m_uSampler : 0;
}

// The pipeline goes first because it refers to the stage programs. Stages that were absent or
// failed hold 0 and are skipped.
MXCompiledShaderPass_GL::tPrograms::~tPrograms()
{
    if (m_uPipeline)
        glDeleteProgramPipelines(1, &m_uPipeline);
    for (GLuint program : {m_uVertex, m_uGeometry, m_uPixel})
    {
        if (program)
            glDeleteProgram(program);
    }
}

// Links the stages at first use instead of at load. Taking the cooked pass out of m_pSource makes
// later calls return at once, so a stage that failed is not tried again.
void MXCompiledShaderPass_GL::tPrograms::Build()
{
    if (!m_pSource)
        return;
    const MXRefPtr<MXCompiledShaderPass> source = std::move(m_pSource);
    m_uVertex = MakeProgram(GL_VERTEX_SHADER, source->m_VertexShader.m_acBytecode, m_strName);
    m_uPixel = MakeProgram(GL_FRAGMENT_SHADER, source->m_PixelShader.m_acBytecode, m_strName);
    m_uGeometry = MakeProgram(GL_GEOMETRY_SHADER, source->m_GeometryShader.m_acBytecode, m_strName);
    // Created even if no stage linked; a stage without a program is simply left empty in the
    // pipeline.
    glCreateProgramPipelines(1, &m_uPipeline);
    if (m_uVertex)
    {
        glUseProgramStages(m_uPipeline, GL_VERTEX_SHADER_BIT, m_uVertex);
        GLint inputs = 0;
        // GL lists only the inputs the linked shader really reads, since unused ones are dropped.
        // FindInputLocation relies on this list to tell which vertex streams matter.
        glGetProgramInterfaceiv(m_uVertex, GL_PROGRAM_INPUT, GL_ACTIVE_RESOURCES, &inputs);
        for (GLint i = 0; i < inputs; ++i)
        {
            const GLenum property = GL_LOCATION;
            GLint location = -1;
            glGetProgramResourceiv(m_uVertex, GL_PROGRAM_INPUT, static_cast<GLuint>(i), 1, &property, 1,
                                   nullptr, &location);
            // Built-ins such as gl_VertexID have no location.
            if (location >= 0)
                m_aulActiveInputs.push_back(static_cast<uint32_t>(location));
        }
    }
    if (m_uPixel)
        glUseProgramStages(m_uPipeline, GL_FRAGMENT_SHADER_BIT, m_uPixel);
    if (m_uGeometry)
        glUseProgramStages(m_uPipeline, GL_GEOMETRY_SHADER_BIT, m_uGeometry);
}

// Takes name, stream mask and state groups from the cooked pass, then sets up stages and programs.
// The order counts: BuildStages reads m_pCooked and m_ulStreamMask, so both must be set before it.
MXCompiledShaderPass_GL::MXCompiledShaderPass_GL(MXCompiledShaderPass* pCooked) : m_pCooked(pCooked)
{
    MXCheck(pCooked != nullptr, "A compiled pass needs its cooked pass");
    m_strName = pCooked->m_strName;
    m_ulStreamMask = pCooked->m_ulStreamMask;

    // The cast assigns just the base part, leaving what the GL class adds untouched. The hash is
    // then set explicitly, before Commit.
    static_cast<MXStateGroupBlend&>(m_BlendGL) = pCooked->m_Blend;
    m_BlendGL.SetHash(pCooked->m_Blend.GetHash());
    m_BlendGL.Commit();
    static_cast<MXStateGroupDepthStencil&>(m_DepthStencilGL) = pCooked->m_DepthStencil;
    m_DepthStencilGL.SetHash(pCooked->m_DepthStencil.GetHash());
    m_DepthStencilGL.Commit();
    static_cast<MXStateGroupRasterizer&>(m_RasterizerGL) = pCooked->m_Rasterizer;
    // Cleared because ComputeAndStoreHash mixes in the old value; starting from 0 makes the hash
    // depend on the members alone.
    m_RasterizerGL.SetHash(0);
    m_RasterizerGL.ComputeAndStoreHash();
    m_RasterizerGL.CreateDeviceState();
    // The inherited groups are filled from the GL groups only once those are complete.
    m_Blend = m_BlendGL;
    m_DepthStencil = m_DepthStencilGL;
    m_Rasterizer = m_RasterizerGL;

    BuildStages();

    // Nothing is compiled here. The programs object keeps the cooked pass until Build consumes it,
    // and has its own copy of the name for warnings.
    MXRefPtr<tPrograms> programs(new tPrograms);
    programs->m_pSource = pCooked;
    programs->m_strName = m_strName;
    m_pPrograms = programs;

    m_pDescriptor[CONSTANT_TABLE_VERTEX] = pCooked->m_VertexShader.m_pDescriptor;
    m_pDescriptor[CONSTANT_TABLE_PIXEL] = pCooked->m_PixelShader.m_pDescriptor;
    m_pDescriptor[CONSTANT_TABLE_GEOMETRY] = pCooked->m_GeometryShader.m_pDescriptor;
}

MXCompiledShaderPass_GL::~MXCompiledShaderPass_GL() = default;

void MXCompiledShaderPass_GL::BuildStages()
{
    // The position in this array is the table index used for m_aStages: 0 vertex, 1 pixel, 2
    // geometry.
    const MXShader* shaders[3] = {&m_pCooked->m_VertexShader, &m_pCooked->m_PixelShader,
                                  &m_pCooked->m_GeometryShader};
    for (uint32_t table = 0; table < 3; ++table)
    {
        tStage& stage = m_aStages[table];
        // Points into the cooked pass, so m_pCooked has to stay alive as long as the stage is
        // used.
        stage.m_pShader = shaders[table];
        stage.m_ulStreamMask = table == kTableVertex ? m_ulStreamMask : 0;
        stage.m_apSamplers.clear();
        for (const MXStateGroupSampler& description : shaders[table]->m_aSamplers)
        {
            auto sampler = std::make_shared<MXStateGroupSampler_GL>(description);
            sampler->Commit();
            stage.m_apSamplers.push_back(sampler);
        }
    }
}

// Makes this pass a second user of the source's GL objects. A pass of any other class is ignored
// and leaves this one unchanged.
void MXCompiledShaderPass_GL::CopyFrom(const MXCompiledShaderPass& other)
{
    const auto* source = dynamic_cast<const MXCompiledShaderPass_GL*>(&other);
    if (!source)
        return;
    m_strName = source->m_strName;
    m_ulStreamMask = source->m_ulStreamMask;
    m_pCooked = source->m_pCooked;
    // Shared, not rebuilt: whichever pass triggers Build first does the work for all of them.
    m_pPrograms = source->m_pPrograms;
    m_BlendGL = source->m_BlendGL;
    m_DepthStencilGL = source->m_DepthStencilGL;
    m_RasterizerGL = source->m_RasterizerGL;
    m_Blend = source->m_Blend;
    m_DepthStencil = source->m_DepthStencil;
    m_Rasterizer = source->m_Rasterizer;
    // The copied m_pShader still points into the source's cooked pass, which is why m_pCooked is
    // taken over as well.
    for (uint32_t table = 0; table < 3; ++table)
        m_aStages[table] = source->m_aStages[table];
    for (uint32_t table = 0; table < kConstantTableCount; ++table)
        m_pDescriptor[table] = source->m_pDescriptor[table];
}

// Commits the existing sampler objects again, for settings such as anisotropy that are read only
// while a sampler is created. Passes made by CopyFrom hold the same objects and see the change
// too.
void MXCompiledShaderPass_GL::RecreateSamplers()
{
    for (uint32_t table : {kTableVertex, kTablePixel, kTableGeometry})
    {
        for (const std::shared_ptr<MXStateGroupSampler_GL>& sampler : m_aStages[table].m_apSamplers)
            sampler->Commit();
    }
}

uint32_t MXCompiledShaderPass_GL::GetSamplerCount(uint32_t ulTable) const
{
    return ulTable < 3 ? static_cast<uint32_t>(m_aStages[ulTable].m_apSamplers.size()) : 0;
}

// The index is checked against the samplers first, so a stage with 4 samplers warns about index 4.
// An unknown table counts as having none and ends in the same warning. The result points into the
// shader's own array.
const MXStateGroupTexture* MXCompiledShaderPass_GL::GetTexture(uint32_t ulTable, uint32_t ulIndex) const
{
    const uint32_t count = GetSamplerCount(ulTable);
    if (ulIndex >= count)
    {
        MXWarning("Invalid index '%i' specified, shader only had %i samplers for table %i",
                  static_cast<int32_t>(ulIndex), static_cast<int32_t>(count), static_cast<int32_t>(ulTable));
        return nullptr;
    }
    const MXArray<MXStateGroupTexture>& textures = m_aStages[ulTable].m_pShader->m_aTextures;
    // A stage may have fewer textures than samplers; the surplus indices give null without a
    // warning.
    return ulIndex < textures.size() ? &textures[ulIndex] : nullptr;
}

// The attribute location is the number of the stream's bit: a mask of 0x10 gives location 4.
int32_t MXGetVertexInputLocation(const char* szSemantic, uint32_t ulSemanticIndex)
{
    uint32_t mask = 0;
    // An empty mask must be caught here, since std::countr_zero would return 32 for it and that
    // would pass for a location.
    if (!MXFindVertexStreamBit(szSemantic, ulSemanticIndex, mask) || mask == 0)
        return -1;
    return static_cast<int32_t>(std::countr_zero(mask));
}

// Gives the location only if the linked vertex shader reads that input. An unknown semantic,
// missing programs and an unused input all give -1.
int32_t MXCompiledShaderPass_GL::FindInputLocation(const char* szSemantic, uint32_t ulSemanticIndex) const
{
    const int32_t location = MXGetVertexInputLocation(szSemantic, ulSemanticIndex);
    const MXRefPtr<tPrograms> programs = GetPrograms();
    if (location < 0 || !programs)
        return -1;
    for (uint32_t input : programs->m_aulActiveInputs)
    {
        if (input == static_cast<uint32_t>(location))
            return location;
    }
    return -1;
}
