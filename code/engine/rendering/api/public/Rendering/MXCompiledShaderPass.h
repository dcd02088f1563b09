// A compiled shader pass as stored in cooked shader data and as render code sees it: its state groups, the
// vertex streams it reads and, per stage, the compiled code, the sampler and texture tables and the
// constant-buffer layout. The target platform derives its device pass from it.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Rendering/MXStateGroups.h"

#include <cstdint>
#include <string>

// The names a stage's constants and textures are set by.
class MXConstantBufferDescriptor
{
    MX_DECLARE_REFLECTED_TYPE(MXConstantBufferDescriptor)

    struct tEntry
    {
        MX_DECLARE_REFLECTED_TYPE(tEntry)

        uint32_t m_ulIndex = 0; // texture bind point, or byte offset of a constant in its buffer
        std::string m_strName;
    };

    // The index of the constant whose name matches without regard to case, or -1.
    int32_t FindEntry(const char* szName) const;

    MXArray<tEntry> m_aSamplers;
    MXArray<tEntry> m_aRegister;
};

// One compiled stage. Owns its descriptor; the bytecode is the target platform's program text.
class MXShader
{
    MX_DECLARE_REFLECTED_TYPE(MXShader)

    MXShader() = default;
    ~MXShader();
    MXShader(const MXShader&) = delete;
    MXShader& operator=(const MXShader&) = delete;

    bool IsEmpty() const { return m_acBytecode.empty(); }

    MXArray<MXStateGroupSampler> m_aSamplers; // per texture bind point
    MXArray<MXStateGroupTexture> m_aTextures; // per texture bind point
    MXArray<uint8_t> m_acBytecode;
    MXConstantBufferDescriptor* m_pDescriptor = nullptr;
};

class MXCompiledShaderPass : public MXRefCounter
{
    MX_DECLARE_REFLECTED_TYPE(MXCompiledShaderPass)

    enum eConstantTable : uint32_t
    {
        CONSTANT_TABLE_VERTEX = 0,
        CONSTANT_TABLE_PIXEL = 1,
        CONSTANT_TABLE_GEOMETRY = 2,
    };
    static constexpr uint32_t kConstantTableCount = 3;

    MXCompiledShaderPass() = default;
    // Frees the three stages (and with them their descriptors).
    ~MXCompiledShaderPass() override = default;

    // The device pass takes over the other pass's content; the base has nothing to take.
    virtual void CopyFrom(const MXCompiledShaderPass& /*other*/) {}
    // Null for a table without a layout, and for tables past the three stages.
    virtual const MXConstantBufferDescriptor* GetConstantBufferDescriptor(uint32_t ulTable) const
    {
        return ulTable < kConstantTableCount ? m_pDescriptor[ulTable] : nullptr;
    }
    virtual void CreateSamplerStates() {}
    virtual uint32_t GetSamplerCount(uint32_t /*ulTable*/) const { return 0; }
    virtual const MXStateGroupTexture* GetTexture(uint32_t /*ulTable*/, uint32_t /*ulIndex*/) const
    {
        return nullptr;
    }

    MXStateGroupBlend m_Blend;
    MXStateGroupDepthStencil m_DepthStencil;
    MXStateGroupRasterizer m_Rasterizer;
    std::string m_strName;
    uint32_t m_ulStreamMask = 0;
    MXShader m_VertexShader;
    MXShader m_GeometryShader;
    MXShader m_PixelShader;
    // Indexed by constant table; the stages' own descriptors, not owned here.
    MXConstantBufferDescriptor* m_pDescriptor[kConstantTableCount] = {nullptr, nullptr, nullptr};
};
