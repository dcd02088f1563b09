// Shader cooking: one stage split into its steps (glslang, legalisation, SPIRV-Cross) against the floor of
// glslang's front end alone on the same source, and the sample project's shaders cooked cold and from the
// cache. Report ratios: the stage to the floor, the cached project to the cold one.
#include "RenderGL/MXResourceCooker_Shader.h"
#include "RenderGL/MXShaderCompiler_GL.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The sample project's import folder, as an engine path.
std::string SampleFolder()
{
    std::string folder = std::string(MX_SOURCE_DIR) + "/data/import/common/shader/";
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    return folder;
}

std::string ReadSample(const char* name)
{
    std::ifstream file(std::string(MX_SOURCE_DIR) + "/data/import/common/shader/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

tShaderStageSource MeshPixelStage()
{
    tShaderStageSource source;
    source.m_strCode = ReadSample("mesh.hlsl");
    source.m_eType = PIXEL_SHADER;
    source.m_strEntryPoint = "ps_main";
    source.m_strIncludeFolder = SampleFolder();
    source.m_strSourceName = "Mesh_Textured";
    return source;
}

// The passes of the sample project's shader resources, as their raw data names them.
std::unique_ptr<MXProjectData_Core_Raw_Shader> SampleProject()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    auto raw = std::make_unique<MXProjectData_Core_Raw_Shader>();
    const std::pair<const char*, const char*> passes[] = {
        {"MXInterface_Default", "#include \"interface.hlsl\"\n"},
        {"MXDebug_Default", "#include \"debug.hlsl\"\n"},
        {"MXDebug_Font", "#define MX_DEBUG_FONT 1\n#include \"debug.hlsl\"\n"},
        {"Mesh_Textured", "#include \"mesh.hlsl\"\n"}};
    for (const auto& [name, code] : passes)
    {
        auto* pass = new MXCompiledShaderPass_Ref;
        pass->m_strName = std::string("Bench_") + name;
        for (eShaderStageType type : {VERTEX_SHADER, PIXEL_SHADER})
        {
            auto* stage = new MXProjectData_Core_Raw_Shader_Stage;
            stage->m_eType = type;
            stage->m_strCode = code;
            pass->m_apStages.push_back(stage);
        }
        raw->m_apShaders.push_back(pass);
    }
    return raw;
}

void BM_GlslangFrontEndFloor(benchmark::State& state)
{
    const tShaderStageSource source = MeshPixelStage();
    std::string error;
    for (auto _ : state)
    {
        if (!MXParseShaderStage_GL(source, error))
            state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_GlslangFrontEndFloor)->Unit(benchmark::kMillisecond);

void BM_CompileStage(benchmark::State& state)
{
    const tShaderStageSource source = MeshPixelStage();
    tShaderCompileTimes times;
    std::string error;
    for (auto _ : state)
    {
        tCompiledShaderStage out;
        if (!MXCompileShaderStage_GL(source, out, error, &times))
            state.SkipWithError(error.c_str());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["glslang_ms"] = static_cast<double>(times.m_uqGlslang) / runs / 1e6;
    state.counters["legalise_ms"] = static_cast<double>(times.m_uqLegalise) / runs / 1e6;
    state.counters["cross_ms"] = static_cast<double>(times.m_uqCross) / runs / 1e6;
}
BENCHMARK(BM_CompileStage)->Unit(benchmark::kMillisecond);

void BM_CookSampleProjectCold(benchmark::State& state)
{
    std::unique_ptr<MXProjectData_Core_Raw_Shader> raw = SampleProject();
    for (auto _ : state)
    {
        MXResourceCooker_Shader cooker;
        MXProjectData_Core_Cooked_Shader cooked;
        if (cooker.CookShader(*raw, SampleFolder(), cooked) != MXResourceCooker::COOK_OK)
            state.SkipWithError("cook failed");
    }
    state.counters["stages"] = 8;
}
BENCHMARK(BM_CookSampleProjectCold)->Unit(benchmark::kMillisecond);

// A new cooker each time, served by the cache folder a first cook filled: the start-up of a later run.
void BM_CookSampleProjectFromCache(benchmark::State& state)
{
    std::unique_ptr<MXProjectData_Core_Raw_Shader> raw = SampleProject();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mx_shader_bench_" + std::to_string(::getpid()));
    std::string cacheFolder = folder.string() + "/";
    for (char& c : cacheFolder)
        if (c == '/')
            c = '\\';
    {
        MXResourceCooker_Shader warm;
        MXProjectData_Core_Cooked_Shader cooked;
        (void)warm.CookShader(*raw, SampleFolder(), cooked, cacheFolder);
    }
    for (auto _ : state)
    {
        MXResourceCooker_Shader cooker;
        MXProjectData_Core_Cooked_Shader cooked;
        if (cooker.CookShader(*raw, SampleFolder(), cooked, cacheFolder) != MXResourceCooker::COOK_OK ||
            cooker.GetCompileCount() != 0)
            state.SkipWithError("not served by the cache");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CookSampleProjectFromCache)->Unit(benchmark::kMillisecond);
} // namespace
