/*
 * Turns one HLSL shader stage into desktop GLSL 4.50 plus the tables that go with it: vertex
 * stream mask, constant registers, textures and the includes read. MXCompileShaderStage_GL keeps a
 * fixed order: glslang parses and emits SPIR-V, the stream mask is read from that, SPIRV-Tools
 * legalises it, and SPIRV-Cross writes the GLSL, which is then patched as text. Semantics survive
 * as decorations and decide attribute and varying locations, so stages compiled apart still fit
 * together. A compile step that fails returns false and leaves a text in the error argument.
 */
#include "RenderGL/MXShaderCompiler_GL.h"

#include "Foundation/MXStringUtils.h"
#include "IO/MXIOStream_File.h"
#include "Rendering/MXVertexBufferSource.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv-tools/optimizer.hpp>
#include <spirv_cross/spirv_glsl.hpp>

#include <algorithm>
#include <bit>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <strings.h>

namespace
{
// Units of the first texture of each stage; the GL render interface binds the same.
constexpr uint32_t kUnitBasePixel = 0;
// Pixel textures take units 0 to 15, vertex 16 to 31 and geometry 32 upwards. The ranges stay
// apart only while a stage's t registers are below 16.
constexpr uint32_t kUnitBaseVertex = 16;
constexpr uint32_t kUnitBaseGeometry = 32;

uint64_t Now()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void EnsureGlslang()
{
    // The process-wide setup of glslang has to precede the first shader object. call_once also
    // makes other threads wait until it has finished.
    static std::once_flag s_Once;
    std::call_once(s_Once, [] { glslang::InitializeProcess(); });
}

EShLanguage GLStageOf(eShaderStageType type)
{
    switch (type)
    {
    case GEOMETRY_SHADER:
        return EShLangGeometry;
    case PIXEL_SHADER:
        return EShLangFragment;
    default:
        return EShLangVertex;
    }
}

const char* StageMacro(eShaderStageType type)
{
    switch (type)
    {
    case GEOMETRY_SHADER:
        return "MX_GEOMETRY_SHADER";
    case PIXEL_SHADER:
        return "MX_PIXEL_SHADER";
    default:
        return "MX_VERTEX_SHADER";
    }
}

bool IsOutsideRoot(const std::string& name)
{
    // Rooted names and names with a colon, such as a drive letter, are refused outright, and so is
    // the empty name.
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return true;
    // Depth counts the folders entered and may not fall below zero at any step: "a/../b.h" goes 1,
    // 0, 1 and is inside, "a/../../b.h" goes 1, 0, -1 and is outside.
    int32_t depth = 0;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..")
        {
            if (--depth < 0)
                return true;
        }
        else if (!part.empty() && part != ".")
            ++depth;
        start = end + 1;
    }
    return false;
}

// Serves both include kinds from the one folder, as the stage's source folder is both.
class tIncluder final : public glslang::TShader::Includer
{
public:
    tIncluder(const std::string& folder, std::vector<tCompiledShaderStage::tInclude>& read)
        : m_strFolder(folder), m_aRead(read)
    {
    }
    IncludeResult* includeSystem(const char* name, const char*, size_t) override { return Open(name); }
    IncludeResult* includeLocal(const char* name, const char*, size_t) override { return Open(name); }
    void releaseInclude(IncludeResult* result) override
    {
        if (result)
        {
            delete static_cast<std::string*>(result->userData);
            delete result;
        }
    }

private:
    IncludeResult* Open(const char* name)
    {
        // On the heap because the result given to glslang points into this text. It travels along
        // as userData and is freed in releaseInclude.
        auto* text = new std::string;
        // A null name is read as an empty one, which is refused, so name is not null further down.
        // Returning null tells glslang that the include could not be resolved.
        if (!MXReadShaderInclude(m_strFolder, name ? name : "", *text))
        {
            delete text;
            return nullptr;
        }
        // Keeps the name as the shader wrote it, once per open, so a file included twice is listed
        // twice.
        m_aRead.push_back({name, MXShaderHash(text->data(), text->size())});
        return new IncludeResult(name, text->data(), text->size(), text);
    }

    std::string m_strFolder;
    // The caller's list, which has to outlive the includer.
    std::vector<tCompiledShaderStage::tInclude>& m_aRead;
};

// A run of locations for one semantic: index i gets base + i while i is below the count.
struct tVaryingBase
{
    const char* m_szSemantic;
    uint32_t m_ulBase;
    uint32_t m_ulCount;
};
// Runs of different semantics must not overlap, or two varyings would land on one location.
// BINORMAL and BITANGENT share 24 and 25, so an output with one name meets an input with the
// other.
constexpr tVaryingBase kVaryings[] = {{"TEXCOORD", 0, 16}, {"COLOR", 16, 4},    {"NORMAL", 20, 2},
                                      {"TANGENT", 22, 2},  {"BINORMAL", 24, 2}, {"BITANGENT", 24, 2},
                                      {"POSITION", 26, 2}};

// Splits "TEXCOORD3" into "TEXCOORD" and 3.
void SplitSemantic(const std::string& semantic, std::string& name, uint32_t& index)
{
    // Walks back over the trailing digits. Without any the index is 0, so "COLOR" and "COLOR0"
    // mean the same.
    size_t digits = semantic.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1])))
        --digits;
    name = semantic.substr(0, digits);
    index = digits < semantic.size()
                ? static_cast<uint32_t>(std::strtoul(semantic.c_str() + digits, nullptr, 10))
                : 0;
}

bool VaryingLocation(const std::string& semantic, uint32_t& location)
{
    std::string name;
    uint32_t index = 0;
    SplitSemantic(semantic, name, index);
    for (const tVaryingBase& varying : kVaryings)
    {
        // Case is ignored. TEXCOORD3 gives 0 + 3 = 3 and COLOR1 gives 16 + 1 = 17, while COLOR4
        // fails the count test instead of running into NORMAL at 20.
        if (strcasecmp(name.c_str(), varying.m_szSemantic) == 0 && index < varying.m_ulCount)
        {
            location = varying.m_ulBase + index;
            return true;
        }
    }
    return false;
}

// Descends into nested structs; vectors, matrices and arrays report the type of their elements.
// One integer member at any depth is enough to keep Cross from flattening the block.
bool IsFloatOnly(const spirv_cross::Compiler& compiler, const spirv_cross::SPIRType& type)
{
    if (type.basetype == spirv_cross::SPIRType::Struct)
    {
        for (uint32_t member : type.member_types)
        {
            if (!IsFloatOnly(compiler, compiler.get_type(member)))
                return false;
        }
        return true;
    }
    return type.basetype == spirv_cross::SPIRType::Float;
}

// Turns the flattened "uniform vec4 NAME[N];" into a uniform block at the binding: the block's bytes are
// the registers.
bool MakeBlock(std::string& glsl, const std::string& name, uint32_t binding)
{
    // The bracket in the key keeps mx_cb1 from matching mx_cb10.
    const std::string key = "uniform vec4 " + name + "[";
    const size_t at = glsl.find(key);
    if (at == std::string::npos)
        return false;
    const size_t end = glsl.find(';', at);
    if (end == std::string::npos)
        return false;
    // Skips the 8 characters of "uniform ". At binding 2, "uniform vec4 mx_cb2[4];" becomes
    // "layout(std140, binding = 2) uniform mx_cb2_block { vec4 mx_cb2[4]; };". The block has no
    // instance name, so the shader body can go on using mx_cb2[i] unchanged.
    const std::string declaration = glsl.substr(at + 8, end - at - 8); // "vec4 NAME[N]"
    glsl.replace(at, end + 1 - at,
                 "layout(std140, binding = " + std::to_string(binding) + ") uniform " + name + "_block { " +
                     declaration + "; };");
    return true;
}

bool RunGlslang(const tShaderStageSource& source, std::vector<uint32_t>& spirv,
                std::vector<tCompiledShaderStage::tInclude>& includes, std::string& error, bool parseOnly)
{
    EnsureGlslang();
    const EShLanguage stage = GLStageOf(source.m_eType);
    glslang::TShader shader(stage);
    // glslang keeps these pointers and makes no copies, so code, length, name and the preamble
    // below have to live until the parse is done.
    const char* code = source.m_strCode.c_str();
    const int length = static_cast<int>(source.m_strCode.size());
    const char* name = source.m_strSourceName.c_str();
    shader.setStringsWithLengthsAndNames(&code, &length, &name, 1);
    const std::string preamble =
        std::string("#define MX_PLATFORM_GL 1\n#define ") + StageMacro(source.m_eType) + " 1\n";
    shader.setPreamble(preamble.c_str());
    shader.setEntryPoint(source.m_strEntryPoint.c_str());
    shader.setSourceEntryPoint(source.m_strEntryPoint.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Keeps the semantics as decorations: stage interfaces are matched by them.
    shader.setEnvTargetHlslFunctionality1();
    shader.setHlslIoMapping(true);
    shader.setAutoMapBindings(true);
    // These locations are provisional for vertex inputs and varyings, as Cross sets them anew from
    // the semantics.
    shader.setAutoMapLocations(true);
    auto messages =
        static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslOffsets);
    if (source.m_bDebug)
        messages = static_cast<EShMessages>(messages | EShMsgDebugInfo);
    tIncluder includer(source.m_strIncludeFolder, includes);
    // The parse fills the include list as it goes, so the list holds what was read even if the
    // parse fails.
    if (!shader.parse(GetDefaultResources(), 100, false, messages, includer))
    {
        error = shader.getInfoLog();
        return false;
    }
    if (parseOnly)
        return true;
    // Declared after the shader and so destroyed before it, which is the order glslang requires.
    glslang::TProgram program;
    program.addShader(&shader);
    // mapIO works on the linked program and has to run before GlslangToSpv, so that the bindings
    // it assigns reach the SPIR-V.
    if (!program.link(messages) || !program.mapIO())
    {
        error = program.getInfoLog();
        return false;
    }
    glslang::SpvOptions options;
    options.generateDebugInfo = source.m_bDebug;
    options.disableOptimizer = true; // legalised apart, so it can be timed
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(*program.getIntermediate(stage), spirv, &logger, &options);
    const std::string messagesText = logger.getAllMessages();
    // Empty output is what counts as failure here, so callers must pass in an empty vector. Log
    // text is dropped on success.
    if (spirv.empty())
    {
        error = messagesText.empty() ? "no SPIR-V produced" : messagesText;
        return false;
    }
    return true;
}

// Resources handed to helper functions become plain variables again; without it samplers go wrong.
bool Legalise(std::vector<uint32_t>& spirv, bool optimise, std::string& error)
{
    spvtools::Optimizer optimizer(SPV_ENV_VULKAN_1_0);
    optimizer.SetMessageConsumer(
        [&error](spv_message_level_t level, const char*, const spv_position_t&, const char* message)
        {
            // Graver levels have lower numbers in SPIRV-Tools: errors and worse are kept, warnings
            // and notes dropped.
            if (level <= SPV_MSG_ERROR)
                error += std::string(message) + "\n";
        });
    optimizer.RegisterLegalizationPasses();
    if (optimise)
        optimizer.RegisterPerformancePasses();
    spvtools::OptimizerOptions options;
    // The validator would check the input before the passes run, when resources may still be
    // handed to functions in ways Vulkan does not allow.
    options.set_run_validator(false);
    // A separate result, swapped in only on success, leaves the input as it was if a pass fails.
    std::vector<uint32_t> result;
    if (!optimizer.Run(spirv.data(), spirv.size(), &result, options))
    {
        if (error.empty())
            error = "SPIR-V legalisation failed";
        return false;
    }
    spirv.swap(result);
    return true;
}

bool StreamMask(const spirv_cross::Compiler& compiler, const spirv_cross::ShaderResources& resources,
                uint32_t& mask, std::string& error)
{
    mask = 0;
    for (const spirv_cross::Resource& input : resources.stage_inputs)
    {
        const std::string& semantic =
            compiler.get_decoration_string(input.id, spv::DecorationHlslSemanticGOOGLE);
        std::string name;
        uint32_t index = 0;
        SplitSemantic(semantic, name, index);
        uint32_t bit = 0;
        // One unknown semantic fails the whole stage. The bits found are joined, so inputs with
        // bits 0x1 and 0x4 give the mask 0x5.
        if (!MXFindVertexStreamBit(name.c_str(), index, bit))
        {
            error = "Unknown shader semantic (" + semantic + ") found";
            return false;
        }
        mask |= bit;
    }
    return true;
}

bool Cross(const tShaderStageSource& source, std::vector<uint32_t>&& spirv, tCompiledShaderStage& out,
           std::string& error)
{
    spirv_cross::CompilerGLSL compiler(std::move(spirv));
    spirv_cross::CompilerGLSL::Options options;
    options.version = 450;
    options.es = false;
    // GLSL for plain GL has no separate textures and samplers, which is why they are combined
    // further down.
    options.vulkan_semantics = false;
    options.separate_shader_objects = true;
    compiler.set_common_options(options);

    spirv_cross::ShaderResources resources = compiler.get_shader_resources();

    // Stage interfaces by semantic.
    if (source.m_eType == VERTEX_SHADER)
    {
        for (const spirv_cross::Resource& input : resources.stage_inputs)
        {
            std::string name;
            uint32_t index = 0;
            SplitSemantic(compiler.get_decoration_string(input.id, spv::DecorationHlslSemanticGOOGLE), name,
                          index);
            uint32_t bit = 0;
            // The location is the number of the stream's bit: 0x8 gives location 3. A zero bit is
            // passed over, since countr_zero would return 32 for it.
            if (MXFindVertexStreamBit(name.c_str(), index, bit) && bit)
                compiler.set_decoration(input.id, spv::DecorationLocation,
                                        static_cast<uint32_t>(std::countr_zero(bit)));
        }
    }
    // Vertex inputs and pixel outputs stay out, as they do not face another shader stage. An
    // output and the next stage's input with the same semantic get the same location from the
    // table.
    std::vector<const spirv_cross::Resource*> varyings;
    if (source.m_eType != VERTEX_SHADER)
        for (const spirv_cross::Resource& input : resources.stage_inputs)
            varyings.push_back(&input);
    if (source.m_eType != PIXEL_SHADER)
        for (const spirv_cross::Resource& output : resources.stage_outputs)
            varyings.push_back(&output);
    for (const spirv_cross::Resource* varying : varyings)
    {
        const std::string& semantic =
            compiler.get_decoration_string(varying->id, spv::DecorationHlslSemanticGOOGLE);
        uint32_t location = 0;
        if (!VaryingLocation(semantic, location))
        {
            error = "Unknown varying semantic (" + semantic + ") of '" + varying->name + "'";
            return false;
        }
        compiler.set_decoration(varying->id, spv::DecorationLocation, location);
    }

    // Constant buffers: names and byte offsets of the members, then flattened into register arrays.
    std::vector<std::pair<std::string, uint32_t>> blocks;
    for (const spirv_cross::Resource& buffer : resources.uniform_buffers)
    {
        const spirv_cross::SPIRType& type = compiler.get_type(buffer.base_type_id);
        // Listed for float and mixed blocks alike. In a flattened block each vec4 spans 16 bytes,
        // so a member at byte 20 starts in the y component of element 1.
        for (uint32_t i = 0; i < type.member_types.size(); ++i)
            out.m_aRegisters.push_back({compiler.type_struct_member_offset(type, i),
                                        compiler.get_member_name(buffer.base_type_id, i)});
        const uint32_t binding = compiler.get_decoration(buffer.id, spv::DecorationBinding);
        if (IsFloatOnly(compiler, type))
        {
            // The name is built from the binding so that MakeBlock can find the declaration in the
            // finished text.
            const std::string name = "mx_cb" + std::to_string(binding);
            // The flattened array takes the block's name.
            compiler.set_name(buffer.id, name);
            compiler.set_name(buffer.base_type_id, name);
            compiler.flatten_buffer_block(buffer.id);
            // Flattening turns the block into a plain uniform array without a binding, so the
            // binding is kept here and put back after compile.
            blocks.emplace_back(name, binding);
        }
    }

    // Textures by their t register; each gets the unit of its bind point in this stage.
    const uint32_t unitBase = source.m_eType == PIXEL_SHADER    ? kUnitBasePixel
                              : source.m_eType == VERTEX_SHADER ? kUnitBaseVertex
                                                                : kUnitBaseGeometry;
    // This list holds the plain t register, without the unit base of the stage.
    for (const spirv_cross::Resource& image : resources.separate_images)
        out.m_aTextures.push_back({compiler.get_decoration(image.id, spv::DecorationBinding), image.name});
    // A texel fetch uses a texture without a sampler, but GL wants a combined one. The dummy has
    // to exist before the pairs are built.
    compiler.build_dummy_sampler_for_combined_images();
    compiler.build_combined_image_samplers();
    for (const spirv_cross::CombinedImageSampler& combined : compiler.get_combined_image_samplers())
    {
        // A texture used with two samplers gives two uniforms, hence both names in the new one.
        // They share a unit: t2 in a vertex shader gives 16 + 2 = 18 for each.
        compiler.set_name(combined.combined_id, compiler.get_name(combined.image_id) + "_" +
                                                    compiler.get_name(combined.sampler_id));
        compiler.set_decoration(combined.combined_id, spv::DecorationBinding,
                                unitBase +
                                    compiler.get_decoration(combined.image_id, spv::DecorationBinding));
    }

    // Comes after all renaming, decorating and flattening, since those calls only affect text
    // written later.
    out.m_strGLSL = compiler.compile();
    for (const auto& [name, binding] : blocks)
    {
        if (!MakeBlock(out.m_strGLSL, name, binding))
        {
            error = "Constant buffer at binding " + std::to_string(binding) + " was not written";
            return false;
        }
    }
    return true;
}
} // namespace

uint64_t MXShaderHash(const void* data, size_t size, uint64_t hash)
{
    // The hash passed in is the starting state, so buffers can be chained: hashing "b" from the
    // hash of "a" equals hashing "ab" in one go. Size zero returns the start value, and the
    // product wraps at 64 bits.
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

bool MXReadShaderInclude(const std::string& folder, const std::string& name, std::string& text)
{
    // IsOutsideRoot splits the name just as the loop below does, so each ".." that gets this far
    // has a part for pop_back to remove.
    if (folder.empty() || IsOutsideRoot(name))
        return false;
    // Steps are resolved here: "x\..\" needs no folder x on disk.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..")
            parts.pop_back();
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    // No separator is added after the folder, so it has to end in one. Folder "src\" with
    // "a/b/../c.h" gives "src\a\c.h".
    std::string path = folder;
    for (size_t i = 0; i < parts.size(); ++i)
        path += (i ? "\\" : "") + parts[i];
    MXIOStream_File file;
    if (!file.Open(path.c_str(), MXIOStream::OPEN_READ))
        return false;
    const int64_t size = file.GetSize();
    if (size < 0)
        return false;
    text.resize(static_cast<size_t>(size));
    // A short read is a failure, while an empty file is a valid include and skips the read.
    const bool complete = size == 0 || file.Read(text.data(), static_cast<uint64_t>(size)) == size;
    file.Close();
    return complete;
}

bool MXParseShaderStage_GL(const tShaderStageSource& source, std::string& error)
{
    // Both lists only satisfy the signature: a parse-only run writes no SPIR-V, and the includes
    // it gathers are discarded.
    std::vector<uint32_t> spirv;
    std::vector<tCompiledShaderStage::tInclude> includes;
    return RunGlslang(source, spirv, includes, error, true);
}

bool MXCompileShaderStage_GL(const tShaderStageSource& source, tCompiledShaderStage& out, std::string& error,
                             tShaderCompileTimes* times)
{
    // Clears results of an earlier stage. After a failure out can be partly filled, for instance
    // with the includes read before the error.
    out = tCompiledShaderStage();
    error.clear();
    std::vector<uint32_t> spirv;
    uint64_t start = Now();
    const bool parsed = RunGlslang(source, spirv, out.m_aIncludes, error, false);
    uint64_t end = Now();
    // Times are added, not set, so one record can sum up several stages and the caller chooses its
    // start values. Failed parses count too, as the result is tested afterwards.
    if (times)
        times->m_uqGlslang += end - start;
    if (!parsed)
        return false;
    // The streams are those the entry point declares, read or not: legalisation drops unread inputs.
    if (source.m_eType == VERTEX_SHADER)
    {
        // SPIRV-Cross reports errors by throwing, and the catch turns them into the error text.
        // The compiler object gets a copy of the code, because Legalise still needs spirv.
        try
        {
            const spirv_cross::Compiler declared(spirv);
            if (!StreamMask(declared, declared.get_shader_resources(), out.m_ulStreamMask, error))
                return false;
        }
        catch (const spirv_cross::CompilerError& e)
        {
            error = e.what();
            return false;
        }
    }
    // Started anew, so that reading the streams counts towards neither glslang nor legalisation.
    start = Now();
    const bool legal = Legalise(spirv, source.m_bOptimized, error);
    end = Now();
    if (times)
        times->m_uqLegalise += end - start;
    if (!legal)
        return false;
    start = end;
    bool crossed = false;
    try
    {
        // Gives the SPIR-V away, so spirv must not be used after this call.
        crossed = Cross(source, std::move(spirv), out, error);
    }
    catch (const spirv_cross::CompilerError& e)
    {
        error = e.what();
        crossed = false;
    }
    if (times)
        times->m_uqCross += Now() - start;
    return crossed;
}
