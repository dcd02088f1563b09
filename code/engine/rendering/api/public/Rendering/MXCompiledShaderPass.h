// A compiled shader pass as render code sees it: its state groups, vertex streams and the constant-buffer
// layout of each stage. The target platform derives its device pass from it; the stored form of shader
// data and its stages come with the shader resource.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Rendering/MXStateGroups.h"

#include <cstdint>
#include <string>
#include <vector>

// The names a stage's constants and textures are set by.
class MXConstantBufferDescriptor
{
public:
    struct tEntry
    {
        uint32_t m_ulIndex = 0; // texture bind point, or byte offset of a constant
        std::string m_strName;
    };

    // The index of the constant whose name matches without regard to case, or -1.
    int32_t FindEntry(const char* szName) const;

    std::vector<tEntry> m_aSamplers;
    std::vector<tEntry> m_aRegister;
};

class MXCompiledShaderPass : public MXRefCounter
{
public:
    enum eConstantTable : uint32_t
    {
        CONSTANT_TABLE_VERTEX = 0,
        CONSTANT_TABLE_PIXEL = 1,
        CONSTANT_TABLE_GEOMETRY = 2,
    };
    static constexpr uint32_t kConstantTableCount = 3;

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
    MXConstantBufferDescriptor* m_pDescriptor[kConstantTableCount] = {nullptr, nullptr, nullptr}; // not owned
};
