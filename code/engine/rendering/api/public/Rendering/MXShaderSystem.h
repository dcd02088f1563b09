// The process-wide registry of compiled techniques by name and of the shader providers of each render
// pass. The renderer creates the one instance, published in "MXShaderSystemImpl"/"CORE_RENDER"; binders
// register techniques while the render job looks them up, so the technique map is behind a shared lock.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Rendering/MXConstantBuffer.h"

#include <cstdint>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A render pass as providers see it: its first byte is its id.
struct tShaderRenderPass
{
    uint8_t m_ucRenderPassId = 0;
};

// Updates shader parameters for the render passes it serves.
class MXShaderProvider
{
public:
    virtual ~MXShaderProvider() = default;
    virtual void GetRenderPasses(std::vector<const tShaderRenderPass*>& out) = 0;
    virtual void Reserved() {}
    virtual void UpdateParameters(void* pContext, const tShaderRenderPass* pRenderPass,
                                  MXCompiledShaderPass* pShaderPass, void* pValue) = 0;
};

class MXShaderSystemInterface
{
public:
    static constexpr uint32_t kMaxRenderPasses = 255;

    virtual ~MXShaderSystemInterface() = default;
    // A technique whose name is registered already hands its passes to the registered one, so holders
    // of that one see them; otherwise it is stored.
    virtual void RegisterTechnique(MXCompiledTechnique* pTechnique) = 0;
    virtual void RegisterShaderProvider(MXShaderProvider* pProvider) = 0;
    // Pass 0 of the technique of that name, or null.
    virtual MXCompiledShaderPass* FindShaderPass(const char* szName) = 0;
    // Calls every provider of the render pass, in registration order.
    virtual void UpdateParameters(void* pContext, const tShaderRenderPass* pRenderPass,
                                  MXCompiledShaderPass* pShaderPass, void* pValue) = 0;
    // Every bound pass of every known pass reference rebuilds its samplers (the anisotropy changed).
    virtual void ReinitializeCompiledPasses() = 0;
};

class MXShaderSystemImpl final : public MXShaderSystemInterface
{
public:
    static constexpr const char* kCellTypeKey = "MXShaderSystemImpl";
    static constexpr const char* kCellGroupKey = "CORE_RENDER";

    // Publishes itself; a second live shader system is fatal.
    MXShaderSystemImpl();
    ~MXShaderSystemImpl() override;
    MXShaderSystemImpl(const MXShaderSystemImpl&) = delete;
    MXShaderSystemImpl& operator=(const MXShaderSystemImpl&) = delete;

    // The published shader system, or null.
    static MXShaderSystemImpl* Get();

    void RegisterTechnique(MXCompiledTechnique* pTechnique) override;
    void RegisterShaderProvider(MXShaderProvider* pProvider) override;
    MXCompiledShaderPass* FindShaderPass(const char* szName) override;
    void UpdateParameters(void* pContext, const tShaderRenderPass* pRenderPass,
                          MXCompiledShaderPass* pShaderPass, void* pValue) override;
    void ReinitializeCompiledPasses() override;
    // The first technique registered under the name, or null.
    MXCompiledTechnique* FindTechnique(const char* szName);

private:
    // 32-bit FNV-1a over the name's bytes.
    struct tNameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view name) const noexcept;
    };

    std::vector<MXShaderProvider*> m_apProviders[kMaxRenderPasses];
    std::unordered_map<std::string, std::vector<MXRefPtr<MXCompiledTechnique>>, tNameHash, std::equal_to<>>
        m_Techniques;
    mutable std::shared_mutex m_Lock;
};
