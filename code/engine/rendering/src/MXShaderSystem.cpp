/*
 * Keeps compiled techniques by name and shader providers by render pass ID, and publishes itself
 * through a shared cell that Get reads. Registration takes the lock exclusively, while technique
 * lookups and parameter updates share it. UpdateParameters passes each call on to the providers
 * registered for that pass ID, in the order they were registered. Only one system may occupy the
 * cell at a time; constructing another is fatal.
 */
#include "Rendering/MXShaderSystem.h"

#include "Foundation/MXError.h"
#include "Rendering/MXProjectData_Core_Shader.h"

#include <cstring>
#include <mutex>

namespace
{
MXSharedMemoryPtr<MXShaderSystemImpl>& GetCell()
{
    static MXSharedMemoryPtr<MXShaderSystemImpl> s_Cell(MXShaderSystemImpl::kCellTypeKey,
                                                        MXShaderSystemImpl::kCellGroupKey);
    return s_Cell;
}
// Calling GetCell from a global's initializer binds the cell during static initialization instead
// of at the first lookup.
const bool g_bCellBound = (GetCell(), true);
} // namespace

// This is 32-bit FNV-1a. The cast to an unsigned byte matters where char is signed: 0xE9 must
// enter the XOR as 0xE9, not as 0xFFFFFFE9. An empty name hashes to the start value.
size_t MXShaderSystemImpl::tNameHash::operator()(std::string_view name) const noexcept
{
    uint32_t hash = 0x811C9DC5u;
    for (char c : name)
        hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    return hash;
}

MXShaderSystemImpl::MXShaderSystemImpl()
{
    if (GetCell().Get())
        MXFatalOn("Renderer", "Shader system already present!");
    m_Techniques.max_load_factor(1.0f);
    GetCell().Set(this);
}

MXShaderSystemImpl::~MXShaderSystemImpl()
{
    if (GetCell().Get() == this)
        GetCell().Set(nullptr);
}

MXShaderSystemImpl* MXShaderSystemImpl::Get()
{
    return GetCell().Get();
}

void MXShaderSystemImpl::RegisterTechnique(MXCompiledTechnique* pTechnique)
{
    MXCheck(pTechnique != nullptr, "No technique to register");
    MXRefPtr<MXCompiledTechnique> keep(pTechnique); // a technique nobody held yet is freed on return
    const char* name = pTechnique->GetName();
    // Declared after the reference above, so it is released first: a technique freed on return is
    // destroyed outside the lock.
    std::unique_lock lock(m_Lock);
    std::vector<MXRefPtr<MXCompiledTechnique>>& entry = m_Techniques[name];
    for (const MXRefPtr<MXCompiledTechnique>& registered : entry)
    {
        if (std::strcmp(registered->GetName(), name) == 0)
        {
            // The registered object is updated in place and stays in the table, so pointers
            // already handed out by FindTechnique see the new contents. The technique passed in is
            // not stored in this case.
            registered->UpdateFrom(*pTechnique);
            return;
        }
    }
    entry.push_back(keep);
}

void MXShaderSystemImpl::RegisterShaderProvider(MXShaderProvider* pProvider)
{
    std::vector<const tShaderRenderPass*> passes;
    // The provider is asked before the lock is taken, so its own code does not run under it.
    pProvider->GetRenderPasses(passes);
    if (passes.empty())
    {
        MXWarningOn("Renderer", "A shader provider was registered, but no render passes were specified.");
        return;
    }
    std::unique_lock lock(m_Lock);
    for (const tShaderRenderPass* pass : passes)
    {
        const uint32_t id = pass->m_ucRenderPassId;
        if (id >= kMaxRenderPasses)
            MXFatalOn(
                "Renderer",
                "Render pass had ID %d, which is larger than the max number supported render passes (%d)",
                static_cast<int>(id), static_cast<int>(kMaxRenderPasses));
        // Duplicates are not filtered: a provider that lists the same ID twice is called twice per
        // update.
        m_apProviders[id].push_back(pProvider);
    }
}

MXCompiledTechnique* MXShaderSystemImpl::FindTechnique(const char* szName)
{
    std::shared_lock lock(m_Lock);
    // A null name is looked up as an empty one.
    auto found = m_Techniques.find(std::string_view(szName ? szName : ""));
    if (found == m_Techniques.end() || found->second.empty())
        return nullptr;
    return found->second.front().get();
}

MXCompiledShaderPass* MXShaderSystemImpl::FindShaderPass(const char* szName)
{
    MXCompiledTechnique* technique = FindTechnique(szName);
    // Only the first pass is returned; an unknown technique or one without passes gives null.
    return technique && technique->GetPassCount() > 0 ? technique->GetPass(0) : nullptr;
}

void MXShaderSystemImpl::UpdateParameters(void* pContext, const tShaderRenderPass* pRenderPass,
                                          MXCompiledShaderPass* pShaderPass, void* pValue)
{
    if (!pRenderPass)
        MXFatal("No render pass specified");
    if (!pShaderPass)
        MXFatal("No shader pass specified");
    const uint32_t id = pRenderPass->m_ucRenderPassId;
    if (id >= kMaxRenderPasses)
        return; // no provider can serve it
    // Held while the providers run, so a provider must not register techniques or providers from
    // its UpdateParameters: that needs the exclusive lock and would wait on this one.
    std::shared_lock lock(m_Lock);
    for (MXShaderProvider* provider : m_apProviders[id])
        provider->UpdateParameters(pContext, pRenderPass, pShaderPass, pValue);
}

void MXShaderSystemImpl::ReinitializeCompiledPasses()
{
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    if (!reflection)
        return;
    std::vector<void*> references;
    reflection->GetXRefObjectsOfType(references, MXCompiledShaderPass_Ref::GetReflectedDataType(), false);
    for (void* object : references)
    {
        // References whose pass is null are skipped. The local reference keeps the pass alive
        // during the call, and a pass shared by several references is processed once for each.
        if (MXRefPtr<MXCompiledShaderPass> pass =
                static_cast<MXCompiledShaderPass_Ref*>(object)->PeekCompiledPass())
            pass->CreateSamplerStates();
    }
}
