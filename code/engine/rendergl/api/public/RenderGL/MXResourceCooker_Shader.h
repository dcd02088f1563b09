// Cooks shader resources for "ogl": every pass meant for the render API is compiled stage by stage into GLSL
// with its reflection (constant names and offsets, textures by bind point, the vertex streams read), and the
// list of compiled passes is written as the cooked shader. A stage failing marks the cook failed but the
// other stages and passes are still cooked and written.
//
// Compiled stages are kept by a hash of their source (code, stage, entry point, options, include folder,
// and the content of every file it included): an unchanged stage is not compiled again, within the run and,
// through the data root's "tmp\shadercache\", across runs.
#pragma once

#include "RenderGL/MXShaderCompiler_GL.h"
#include "ResourceSystem/MXResourceCooker.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

// A compiled stage as a cache file holds it: little-endian fields, then a checksum over them. Decoding is
// given the file's bytes and takes only a whole, undamaged stage.
std::string MXEncodeShaderStage(const tCompiledShaderStage& stage);
[[nodiscard]] bool MXDecodeShaderStage(const std::string& file, tCompiledShaderStage& stage);

class MXResourceCooker_Shader final : public MXResourceCooker
{
public:
    static constexpr const char* kRenderApiName = "ogl";

    MXResourceDescriptor* GetDescriptor() const override;
    int32_t CookData(MXIOStream* out, MXResource* resource, MXPlatformInfo* platform,
                     MXRenderApiInfo* renderApi) override;
    void GetLastError(std::string& out) override;
    bool SupportsRenderApi(MXRenderApiInfo* renderApi) override;

    // The passes of the raw shader meant for "ogl", compiled into `out` (which owns them). Includes are read
    // below the folder (an engine path ending in '\'). COOK_OK, or COOK_FAILED when a stage failed or had an
    // unsupported type.
    int32_t CookShader(const MXProjectData_Core_Raw_Shader& raw, const std::string& includeFolder,
                       MXProjectData_Core_Cooked_Shader& out, const std::string& cacheFolder = std::string());

    // Drops what is kept in memory (files stay).
    void ClearMemoryCache();

    uint32_t GetCompileCount() const { return m_ulCompiles; }
    uint32_t GetCacheHitCount() const { return m_ulCacheHits; }
    const tShaderCompileTimes& GetTimes() const { return m_Times; }

private:
    bool CompileStage(const tShaderStageSource& source, const std::string& cacheFolder,
                      tCompiledShaderStage& out, std::string& error);
    bool FindCached(uint64_t key, const std::string& cacheFolder, const std::string& includeFolder,
                    tCompiledShaderStage& out);

    std::string m_strLastError;
    std::mutex m_Lock; // cooks may come from loader threads
    std::unordered_map<uint64_t, tCompiledShaderStage> m_Cache;
    uint32_t m_ulCompiles = 0;
    uint32_t m_ulCacheHits = 0;
    tShaderCompileTimes m_Times;
};
