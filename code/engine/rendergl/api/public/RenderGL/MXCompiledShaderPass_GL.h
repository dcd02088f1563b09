// State groups turned into device state, and the device form of a compiled shader pass.
// GL has no blend, depth or rasteriser objects: each group keeps the GL values it applies, built once when
// its description is final; samplers are real sampler objects. The device records are swapped atomically
// so the render thread never sees a half-built one while a loader thread rebuilds a pass.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Rendering/MXCompiledShaderPass.h"
#include "Rendering/MXStateGroups.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct tBlendStateGL : MXRefCounter
{
    struct tTarget
    {
        bool m_bEnable = false;
        uint32_t m_uSrc = 0, m_uDest = 0, m_uOp = 0;
        uint32_t m_uSrcAlpha = 0, m_uDestAlpha = 0, m_uOpAlpha = 0;
        bool m_abWrite[4] = {true, true, true, true};
    };
    tTarget m_aTargets[8];
    bool m_bIndependent = false;
};

struct tDepthStencilStateGL : MXRefCounter
{
    bool m_bDepth = true;
    bool m_bDepthWrite = true;
    uint32_t m_uDepthFunc = 0;
    bool m_bStencil = false;
    uint32_t m_ulReadMask = 0xFF;
    uint32_t m_ulWriteMask = 0xFF;
    struct tFace
    {
        uint32_t m_uFail = 0, m_uDepthFail = 0, m_uPass = 0, m_uFunc = 0;
    };
    tFace m_Front;
    tFace m_Back;
};

struct tRasterizerStateGL : MXRefCounter
{
    uint32_t m_uPolygonMode = 0;
    bool m_bCull = true;
    uint32_t m_uCullFace = 0;
    uint32_t m_uFrontFace = 0;
    float m_fDepthBias = 0.0f;
    float m_fDepthBiasClamp = 0.0f;
    float m_fSlopeScaledDepthBias = 0.0f;
    bool m_bDepthClamp = false;
    bool m_bScissor = false;
    bool m_bMultisample = false;
};

struct tSamplerGL : MXRefCounter
{
    ~tSamplerGL() override;
    uint32_t m_uSampler = 0;
};

class MXStateGroupBlend_GL final : public MXStateGroupBlend
{
public:
    void CreateDeviceState() override;
    MXRefPtr<tBlendStateGL> GetDeviceState() const { return m_pDevice; }
    void SetHash(uint32_t ulHash) { m_ulHash = ulHash; }

private:
    MXRefPtr<tBlendStateGL> m_pDevice;
};

class MXStateGroupDepthStencil_GL final : public MXStateGroupDepthStencil
{
public:
    void CreateDeviceState() override;
    MXRefPtr<tDepthStencilStateGL> GetDeviceState() const { return m_pDevice; }
    void SetHash(uint32_t ulHash) { m_ulHash = ulHash; }

private:
    MXRefPtr<tDepthStencilStateGL> m_pDevice;
};

class MXStateGroupRasterizer_GL final : public MXStateGroupRasterizer
{
public:
    void CreateDeviceState() override;
    MXRefPtr<tRasterizerStateGL> GetDeviceState() const { return m_pDevice; }
    uint32_t GetHash() const { return m_ulHash; }
    // The content hash over the record's members, computed by the pass that owns the group.
    void ComputeAndStoreHash();
    void SetHash(uint32_t ulHash) { m_ulHash = ulHash; }

private:
    uint32_t m_ulHash = 0;
    MXRefPtr<tRasterizerStateGL> m_pDevice;
};

class MXStateGroupSampler_GL final : public MXStateGroupSampler
{
public:
    MXStateGroupSampler_GL() = default;
    explicit MXStateGroupSampler_GL(const MXStateGroupSampler& description);
    void CreateDeviceState() override;
    // 0 when no sampler object exists.
    uint32_t GetSamplerObject() const;
    void SetHash(uint32_t ulHash) { m_ulHash = ulHash; }

private:
    MXRefPtr<tSamplerGL> m_pDevice;
};

// Vertex inputs sit at the attribute location of their stream bit (POSITION 0, NORMAL 1, ... TEXCOORDn 5 +
// n): the cooker places them there and vertex arrays bind them there.
[[nodiscard]] int32_t MXGetVertexInputLocation(const char* szSemantic, uint32_t ulSemanticIndex);

class MXCompiledShaderPass_GL final : public MXCompiledShaderPass
{
public:
    // Sampler tables.
    static constexpr uint32_t kTableVertex = 0;
    static constexpr uint32_t kTablePixel = 1;
    static constexpr uint32_t kTableGeometry = 2;

    // Program objects shared between passes that take over one another's content.
    struct tPrograms : MXRefCounter
    {
        ~tPrograms() override;
        // Compiles and links on the first call, with a GL context current: a pass no frame draws costs
        // no driver work at start-up. A stage that fails is warned about then, once.
        void Build();
        MXRefPtr<MXCompiledShaderPass> m_pSource; // the stages' text, until built
        std::string m_strName;
        uint32_t m_uVertex = 0;
        uint32_t m_uGeometry = 0;
        uint32_t m_uPixel = 0;
        uint32_t m_uPipeline = 0;
        std::vector<uint32_t> m_aulActiveInputs; // attribute locations the vertex program reads
    };

    struct tStage
    {
        const MXShader* m_pShader = nullptr; // in the cooked pass; never null once built
        std::vector<std::shared_ptr<MXStateGroupSampler_GL>> m_apSamplers;
        uint32_t m_ulStreamMask = 0;
    };

    // Builds the programs, states and samplers of a cooked pass, which it keeps a reference on.
    explicit MXCompiledShaderPass_GL(MXCompiledShaderPass* pCooked);
    ~MXCompiledShaderPass_GL() override;

    void CopyFrom(const MXCompiledShaderPass& other) override;
    void CreateSamplerStates() override { RecreateSamplers(); }
    void RecreateSamplers();
    uint32_t GetSamplerCount(uint32_t ulTable) const override;
    const MXStateGroupTexture* GetTexture(uint32_t ulTable, uint32_t ulIndex) const override;

    const tStage& GetStage(uint32_t ulTable) const { return m_aStages[ulTable]; }
    MXStateGroupBlend_GL& GetBlend() { return m_BlendGL; }
    MXStateGroupDepthStencil_GL& GetDepthStencil() { return m_DepthStencilGL; }
    MXStateGroupRasterizer_GL& GetRasterizer() { return m_RasterizerGL; }
    // 0 when no stage compiled.
    uint32_t GetPipeline() const { return GetPrograms() ? m_pPrograms->m_uPipeline : 0; }
    const MXRefPtr<tPrograms>& GetPrograms() const
    {
        if (m_pPrograms)
            m_pPrograms->Build();
        return m_pPrograms;
    }
    // The attribute location of a semantic, or -1 when the vertex stage does not read it.
    int32_t FindInputLocation(const char* szSemantic, uint32_t ulSemanticIndex) const;

private:
    void BuildStages();

    MXRefPtr<MXCompiledShaderPass> m_pCooked;
    MXStateGroupBlend_GL m_BlendGL;
    MXStateGroupDepthStencil_GL m_DepthStencilGL;
    MXStateGroupRasterizer_GL m_RasterizerGL;
    tStage m_aStages[3];
    MXRefPtr<tPrograms> m_pPrograms;
};
