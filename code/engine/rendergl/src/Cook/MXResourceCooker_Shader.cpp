/*
 * Cooks raw shader passes into GLSL stages with their registers and samplers, and avoids repeated
 * compiles through two caches. CookData finds the source and folders, CookShader walks passes and
 * stages, and CompileStage asks FindCached before it runs the compiler. A stage is looked up by a
 * hash of its source and settings, first in a map under the lock, then in a checksummed file. The
 * hash leaves out the text of included files, so a hit counts only after their recorded hashes
 * match what is on disk now.
 */
#include "RenderGL/MXResourceCooker_Shader.h"

#include "Foundation/MXError.h"
#include "Foundation/MXStringUtils.h"
#include "IO/MXFileSystem.h"
#include "IO/MXIOStream.h"
#include "IO/MXIOStream_File.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXRenderInterface.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceContexts.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "ResourceSystem/MXResourceSystemTypes.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
// Changes whenever the compiled form changes, so older cached stages are not taken.
constexpr char kCacheVersion[] = "mx-glsl450-3";
// Written low byte first, so the file itself starts with these four letters in reading order.
constexpr uint32_t kCacheMagic = 0x4353584Du; // "MXSC"

// The raw entry of the platform, else the last common one.
const MXResource::tDataEntry* FindRawEntry(MXResource* resource, MXPlatformInfo* platform)
{
    // The type is not looked at here but by the caller, so a platform entry of the wrong type
    // fails the cook instead of falling back to the common entry.
    const MXResource::tDataEntry* common = nullptr;
    for (const MXResource::tDataEntry* entry : resource->GetRawDataTable()->m_apData)
    {
        if (!entry)
            continue;
        if (platform && entry->m_pKey == platform)
            return entry;
        if (!entry->m_pKey)
            common = entry;
    }
    return common;
}

template <typename... Args> void LogLocated(MXSourceFormat format, Args... args)
{
    MXMessageText text;
    MXFormatLocatedText(text, format.m_Location, format.m_szFormat, args...);
    MXLogInfo("Default", "%s\n", text.c_str());
}

// --- Cache files: little-endian fields, strings as length and bytes -------------------------------------

void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
void PutU64(std::string& out, uint64_t value)
{
    // Low half first, which makes the eight bytes little-endian as a whole, the order the decoder
    // rebuilds the checksum in.
    PutU32(out, static_cast<uint32_t>(value));
    PutU32(out, static_cast<uint32_t>(value >> 32));
}
void PutString(std::string& out, const std::string& value)
{
    PutU32(out, static_cast<uint32_t>(value.size()));
    out += value;
}

// A cursor over the file's bytes that checks each read against what is left. A false result means
// the data is too short; the cursor may already have moved past a first half or a length, so
// reading must stop there.
class tReader
{
public:
    // Keeps a reference, not a copy: the string must outlive the reader.
    explicit tReader(const std::string& data) : m_Data(data) {}
    bool U32(uint32_t& value)
    {
        if (m_ulAt + 4 > m_Data.size())
            return false;
        value = 0;
        // The step through uint8_t prevents sign extension, which would set all higher bits for a
        // byte of 0x80 or above.
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(static_cast<uint8_t>(m_Data[m_ulAt + i])) << (8 * i);
        m_ulAt += 4;
        return true;
    }
    bool U64(uint64_t& value)
    {
        uint32_t low = 0, high = 0;
        if (!U32(low) || !U32(high))
            return false;
        value = low | (static_cast<uint64_t>(high) << 32);
        return true;
    }
    bool String(std::string& value)
    {
        uint32_t size = 0;
        // Compared with the bytes that remain rather than by adding to the cursor, so a huge
        // length cannot overflow. The subtraction cannot go below zero, as the cursor never passes
        // the end.
        if (!U32(size) || size > m_Data.size() - m_ulAt)
            return false;
        value.assign(m_Data, m_ulAt, size);
        m_ulAt += size;
        return true;
    }
    bool AtEnd() const { return m_ulAt == m_Data.size(); }

private:
    const std::string& m_Data;
    size_t m_ulAt = 0;
};

} // namespace

// Layout: magic, stream mask, GLSL, registers, textures, includes, checksum. MXDecodeShaderStage
// reads the same order, so a change to one needs the same change in the other and a new cache
// version.
std::string MXEncodeShaderStage(const tCompiledShaderStage& stage)
{
    std::string out;
    PutU32(out, kCacheMagic);
    PutU32(out, stage.m_ulStreamMask);
    PutString(out, stage.m_strGLSL);
    for (const auto* list : {&stage.m_aRegisters, &stage.m_aTextures})
    {
        PutU32(out, static_cast<uint32_t>(list->size()));
        for (const tCompiledShaderStage::tBinding& binding : *list)
        {
            PutU32(out, binding.m_ulIndex);
            PutString(out, binding.m_strName);
        }
    }
    PutU32(out, static_cast<uint32_t>(stage.m_aIncludes.size()));
    for (const tCompiledShaderStage::tInclude& include : stage.m_aIncludes)
    {
        PutString(out, include.m_strName);
        PutU64(out, include.m_uqContentHash);
    }
    // The GLSL is compiled as it stands: a changed byte must not reach the driver.
    PutU64(out, MXShaderHash(out.data(), out.size()));
    return out;
}

// Accepts only bytes that the encoder would write again unchanged. On a refusal the stage may
// already hold some of the fields, so callers must not use it.
bool MXDecodeShaderStage(const std::string& file, tCompiledShaderStage& stage)
{
    // Eight bytes are the checksum alone; anything shorter has no place for one, and the
    // subtraction below would wrap.
    if (file.size() < 8)
        return false;
    const std::string data = file.substr(0, file.size() - 8);
    uint64_t checksum = 0;
    for (int i = 0; i < 8; ++i)
        checksum |= static_cast<uint64_t>(static_cast<uint8_t>(file[data.size() + i])) << (8 * i);
    // Tested before any field is parsed, so a cut or altered file normally stops here.
    if (checksum != MXShaderHash(data.data(), data.size()))
        return false;
    tReader in(data);
    uint32_t magic = 0;
    if (!in.U32(magic) || magic != kCacheMagic || !in.U32(stage.m_ulStreamMask) ||
        !in.String(stage.m_strGLSL))
        return false;
    for (auto* list : {&stage.m_aRegisters, &stage.m_aTextures})
    {
        uint32_t count = 0;
        // Each entry needs at least 8 bytes, so a count above the byte count cannot be honest. In
        // a 100-byte file a count of 4 billion is refused before resize tries to allocate it.
        if (!in.U32(count) || count > data.size())
            return false;
        list->resize(count);
        for (tCompiledShaderStage::tBinding& binding : *list)
        {
            if (!in.U32(binding.m_ulIndex) || !in.String(binding.m_strName))
                return false;
        }
    }
    // A texture's slot sizes the stage's sampler table: only slots a stage has.
    for (const tCompiledShaderStage::tBinding& texture : stage.m_aTextures)
    {
        if (texture.m_ulIndex >= MXRenderInterface::kTextureSlots)
            return false;
    }
    uint32_t count = 0;
    // The same bound for includes, which take at least 12 bytes each: a 4-byte length and an
    // 8-byte hash.
    if (!in.U32(count) || count > data.size())
        return false;
    stage.m_aIncludes.resize(count);
    for (tCompiledShaderStage::tInclude& include : stage.m_aIncludes)
    {
        if (!in.String(include.m_strName) || !in.U64(include.m_uqContentHash))
            return false;
    }
    // Bytes left over after the last include also mean refusal; otherwise encoding the stage again
    // would give a shorter file.
    return in.AtEnd();
}

namespace
{
// The key is padded to 16 hex digits, so 0x2A becomes 000000000000002a.glslstage. The folder is
// joined as it stands and must end with a separator. The name takes 26 characters and its
// terminator, which fits the buffer.
std::string CacheFile(const std::string& folder, uint64_t key)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%016" PRIx64 ".glslstage", key);
    return folder + name;
}

bool ReadFile(const std::string& path, std::string& data)
{
    MXIOStream_File file;
    if (!file.Open(path.c_str(), MXIOStream::OPEN_READ))
        return false;
    const int64_t size = file.GetSize();
    if (size < 0)
        return false;
    data.resize(static_cast<size_t>(size));
    // An empty file counts as read without calling Read; the decoder then refuses it as too short.
    // A short read makes the whole result false.
    const bool complete = size == 0 || file.Read(data.data(), static_cast<uint64_t>(size)) == size;
    file.Close();
    return complete;
}

void WriteFile(const std::string& path, const std::string& data)
{
    MXIOStream_File file;
    if (!file.Open(path.c_str(), MXIOStream::OPEN_WRITE))
    {
        // The folder is created only after a first open has failed, so the usual write skips that
        // work.
        MXCreateDirectory(MXGetPathDirectory(path), true);
        if (!file.Open(path.c_str(), MXIOStream::OPEN_WRITE))
            return; // only a cache: the next cook compiles again
    }
    // A cut file fails to decode and is compiled over by the next cook.
    file.Write(data.data(), data.size());
    file.Close();
}

// Each hash seeds the next, so every field affects the key. The source name is left out: passes
// with the same code, folder and settings share one entry whatever they are called.
uint64_t SourceKey(const tShaderStageSource& source)
{
    uint64_t key = MXShaderHash(kCacheVersion, sizeof(kCacheVersion));
    const int32_t type = source.m_eType;
    const uint8_t flags[2] = {source.m_bDebug, source.m_bOptimized};
    key = MXShaderHash(&type, sizeof(type), key);
    key = MXShaderHash(flags, sizeof(flags), key);
    for (const std::string* text : {&source.m_strEntryPoint, &source.m_strIncludeFolder, &source.m_strCode})
    {
        // The length goes in before the text so that a border cannot shift unseen: "ab" then "c"
        // and "a" then "bc" give different input to the hash.
        const uint64_t size = text->size();
        key = MXShaderHash(&size, sizeof(size), key);
        key = MXShaderHash(text->data(), text->size(), key);
    }
    return key;
}

// Every type other than geometry and pixel lands on the vertex stage, so CookShader must turn
// unsupported types away first.
MXShader& StageOf(MXCompiledShaderPass& pass, eShaderStageType type)
{
    switch (type)
    {
    case GEOMETRY_SHADER:
        return pass.m_GeometryShader;
    case PIXEL_SHADER:
        return pass.m_PixelShader;
    default:
        return pass.m_VertexShader;
    }
}

// The stage's record from its compiled form and the raw samplers of its textures.
void FillStage(MXShader& shader, const tCompiledShaderStage& compiled,
               const MXProjectData_Core_Raw_Shader_Stage& raw)
{
    shader.m_acBytecode.resize(compiled.m_strGLSL.size());
    // An empty source skips the copy, as an empty array may have no storage to point at.
    if (!compiled.m_strGLSL.empty())
        std::memcpy(shader.m_acBytecode.data(), compiled.m_strGLSL.data(), compiled.m_strGLSL.size());
    // The shader holds its descriptor by plain pointer, and a pass may list two stages of one
    // type. The earlier descriptor is freed before it is replaced.
    delete shader.m_pDescriptor;
    shader.m_pDescriptor = new MXConstantBufferDescriptor;
    for (const tCompiledShaderStage::tBinding& binding : compiled.m_aRegisters)
        shader.m_pDescriptor->m_aRegister.push_back({binding.m_ulIndex, binding.m_strName});
    for (const tCompiledShaderStage::tBinding& texture : compiled.m_aTextures)
    {
        const uint32_t b = texture.m_ulIndex;
        shader.m_pDescriptor->m_aSamplers.push_back({b, texture.m_strName});
        // The tables are indexed by slot and grow to fit: a lone texture at slot 3 gives four
        // entries, with 0 to 2 left at their defaults. The size test keeps a lower slot that comes
        // later from shrinking them.
        if (shader.m_aSamplers.size() < b + 1)
            shader.m_aSamplers.resize(b + 1);
        if (shader.m_aTextures.size() < b + 1)
            shader.m_aTextures.resize(b + 1);
        MXStateGroupSampler& sampler = shader.m_aSamplers[b];
        MXStateGroupTexture& slot = shader.m_aTextures[b];
        const MXProjectData_Core_Raw_Sampler* match = nullptr;
        for (const MXProjectData_Core_Raw_Sampler* candidate : raw.m_apSamplers)
        {
            // Names are matched without regard to case, and the first raw sampler that fits wins.
            if (candidate && strcasecmp(candidate->m_strName.c_str(), texture.m_strName.c_str()) == 0)
            {
                match = candidate;
                break;
            }
        }
        // A texture without a raw sampler is no error; it gets the default filter, wrapped
        // addressing and a custom texture type.
        sampler.m_eFilter = match ? match->m_eFilter : FILTER_DEFAULT;
        sampler.m_eTextureAddressMode_U = match ? match->m_eWrappingModeU : TEXTURE_ADDRESS_WRAP;
        sampler.m_eTextureAddressMode_V = match ? match->m_eWrappingModeV : TEXTURE_ADDRESS_WRAP;
        sampler.m_eTextureAddressMode_W = match ? match->m_eWrappingModeW : TEXTURE_ADDRESS_WRAP;
        sampler.m_eComparisonFunc = COMPARISON_LESS_EQUAL;
        slot.m_eTextureType = match ? match->m_eTextureType : TEXTURE_TYPE_CUSTOM;
        slot.m_pTexture = nullptr;
    }
}
} // namespace

MXResourceDescriptor* MXResourceCooker_Shader::GetDescriptor() const
{
    return MXResourceDescriptor_Core_Shader::GetInstance();
}

bool MXResourceCooker_Shader::SupportsRenderApi(MXRenderApiInfo* renderApi)
{
    return renderApi && renderApi->m_strShortName == kRenderApiName;
}

// Leaves out untouched when there is no error text, which is also the case after an unsupported
// render API.
void MXResourceCooker_Shader::GetLastError(std::string& out)
{
    if (!m_strLastError.empty())
        out = m_strLastError;
}

void MXResourceCooker_Shader::ClearMemoryCache()
{
    // Drops only the stages held in memory; files in the cache folder stay and can still be hit.
    std::lock_guard lock(m_Lock);
    m_Cache.clear();
}

int32_t MXResourceCooker_Shader::CookData(MXIOStream* out, MXResource* resource, MXPlatformInfo* platform,
                                          MXRenderApiInfo* renderApi)
{
    m_strLastError.clear();
    if (!SupportsRenderApi(renderApi))
        return COOK_RENDER_API_UNSUPPORTED;
    const MXResource::tDataEntry* entry = resource ? FindRawEntry(resource, platform) : nullptr;
    void* object = entry ? entry->m_pData : nullptr;
    // The entry is dereferenced only when object is set, which implies that an entry was found.
    if (!object || entry->m_pType != MXProjectData_Core_Raw_Shader::GetReflectedDataType())
    {
        m_strLastError = "No raw data was attached to resource";
        return COOK_FAILED;
    }

    // Includes come from the folder of the resource's source, the cache from its data root.
    std::string includeFolder;
    // Stays empty when the resource has no owner or the owner has no data root; lookups and writes
    // then skip the disk.
    std::string cacheFolder;
    if (MXResourceSystem_RefImpl* owner = resource->GetOwner())
    {
        std::string sourcePath;
        owner->GetResourcePath(sourcePath, resource, nullptr, RESOURCE_PART_IMPORT);
        size_t slash = sourcePath.find_last_of('\\');
        if (slash == std::string::npos)
            slash = sourcePath.find_last_of('/');
        includeFolder = slash == std::string::npos ? std::string() : sourcePath.substr(0, slash + 1);
        std::string root;
        owner->GetDataRoot(root);
        if (!root.empty())
            cacheFolder = root + "tmp\\shadercache\\";
    }

    MXProjectData_Core_Cooked_Shader cooked;
    const int32_t result =
        CookShader(*static_cast<MXProjectData_Core_Raw_Shader*>(object), includeFolder, cooked, cacheFolder);
    // Written also when a stage failed: the other passes are good.
    MXReflectionInterface::GetInstance()->Serialize(
        out, &cooked, MXProjectData_Core_Cooked_Shader::GetReflectedDataType(), nullptr, true);
    // The details of each failed stage go out as warnings in CookShader; this text only sums them
    // up.
    if (result != COOK_OK)
        m_strLastError = "At least one shader stage failed to compile";
    return result;
}

int32_t MXResourceCooker_Shader::CookShader(const MXProjectData_Core_Raw_Shader& raw,
                                            const std::string& includeFolder,
                                            MXProjectData_Core_Cooked_Shader& out,
                                            const std::string& cacheFolder)
{
    // Remembers a failure without ending the loops, so one cook reports every broken stage and
    // still produces the rest.
    bool failed = false;
    for (const MXCompiledShaderPass_Ref* definition : raw.m_apShaders)
    {
        if (!definition)
            continue;
        bool whiteListed = true;
        // whiteListed comes back with the reason for a refusal and serves only the choice of log
        // text. A skipped pass is not a failure.
        if (!definition->IsMeantFor(kRenderApiName, &whiteListed))
        {
            if (!whiteListed)
                LogLocated("Skipping shader '%s' due to render api '%s' being missing from white list",
                           definition->m_strName.c_str(), kRenderApiName);
            else
                LogLocated("Skipping shader '%s' due to render api '%s' being in black list",
                           definition->m_strName.c_str(), kRenderApiName);
            continue;
        }
        auto* pass = new MXCompiledShaderPass;
        // Added before it is filled, so a pass stays in the output even if some of its stages
        // fail.
        out.AddPass(pass);
        pass->m_strName = definition->m_strName;
        // The cast limits the assignment to the state group part of the pass's member. A null
        // group leaves the values the pass was constructed with.
        if (definition->m_pBlend)
            static_cast<MXStateGroupBlend&>(pass->m_Blend) = *definition->m_pBlend;
        if (definition->m_pDepthStencil)
            static_cast<MXStateGroupDepthStencil&>(pass->m_DepthStencil) = *definition->m_pDepthStencil;
        if (definition->m_pRasterizer)
            static_cast<MXStateGroupRasterizer&>(pass->m_Rasterizer) = *definition->m_pRasterizer;

        for (const MXProjectData_Core_Raw_Shader_Stage* stage : definition->m_apStages)
        {
            if (!stage)
                continue;
            if (stage->m_eType != VERTEX_SHADER && stage->m_eType != GEOMETRY_SHADER &&
                stage->m_eType != PIXEL_SHADER)
            {
                MXWarning("Unsupported shader type");
                failed = true;
                continue;
            }
            tShaderStageSource source;
            source.m_strCode = stage->m_strCode;
            source.m_eType = stage->m_eType;
            source.m_strEntryPoint = stage->GetEntryPoint();
            source.m_bDebug = definition->m_bEmbedDebug;
            source.m_bOptimized = definition->m_bOptimized;
            // Part of the cache key: the same code in another folder may include different files
            // of the same name.
            source.m_strIncludeFolder = includeFolder;
            source.m_strSourceName = definition->m_strName;
            tCompiledShaderStage compiled;
            std::string error;
            if (!CompileStage(source, cacheFolder, compiled, error))
            {
                MXWarning(
                    "Error compiling shader '%s' - %s\n%s", definition->m_strName.c_str(),
                    MXEnumConverter<eShaderStageType>::Get().GetString(static_cast<uint32_t>(stage->m_eType)),
                    error.c_str());
                failed = true;
                continue;
            }
            MXShader& shader = StageOf(*pass, stage->m_eType);
            FillStage(shader, compiled, *stage);
            // Only the vertex stage's stream mask is carried over to the pass.
            if (stage->m_eType == VERTEX_SHADER)
                pass->m_ulStreamMask = compiled.m_ulStreamMask;
        }
        // These are second pointers to descriptors that the stages hold. They must be set after
        // the stage loop, because FillStage deletes and replaces descriptors.
        pass->m_pDescriptor[MXCompiledShaderPass::CONSTANT_TABLE_VERTEX] = pass->m_VertexShader.m_pDescriptor;
        pass->m_pDescriptor[MXCompiledShaderPass::CONSTANT_TABLE_PIXEL] = pass->m_PixelShader.m_pDescriptor;
        pass->m_pDescriptor[MXCompiledShaderPass::CONSTANT_TABLE_GEOMETRY] =
            pass->m_GeometryShader.m_pDescriptor;
    }
    return failed ? COOK_FAILED : COOK_OK;
}

// Looks in memory first, then on disk, and checks the includes of either hit in the same way.
// Nothing is stored here; CompileStage does that.
bool MXResourceCooker_Shader::FindCached(uint64_t key, const std::string& cacheFolder,
                                         const std::string& includeFolder, tCompiledShaderStage& out)
{
    bool found = false;
    {
        // The lock covers only the map lookup and the copy, so file reads below do not hold up
        // other threads.
        std::lock_guard lock(m_Lock);
        auto entry = m_Cache.find(key);
        if (entry != m_Cache.end())
        {
            out = entry->second;
            found = true;
        }
    }
    if (!found && !cacheFolder.empty())
    {
        std::string data;
        found = ReadFile(CacheFile(cacheFolder, key), data) && MXDecodeShaderStage(data, out);
    }
    if (!found)
        return false;
    // An included file that changed since makes the stage stale.
    for (const tCompiledShaderStage::tInclude& include : out.m_aIncludes)
    {
        std::string text;
        // An include that can no longer be read counts as changed, so the stage is compiled again
        // and the compiler reports the problem.
        if (!MXReadShaderInclude(includeFolder, include.m_strName, text) ||
            MXShaderHash(text.data(), text.size()) != include.m_uqContentHash)
            return false;
    }
    return true;
}

// No lock is held while compiling, so threads can work on different stages at once. Two threads
// with the same key may both compile it; the later one simply overwrites the entry.
bool MXResourceCooker_Shader::CompileStage(const tShaderStageSource& source, const std::string& cacheFolder,
                                           tCompiledShaderStage& out, std::string& error)
{
    const uint64_t key = SourceKey(source);
    if (FindCached(key, cacheFolder, source.m_strIncludeFolder, out))
    {
        std::lock_guard lock(m_Lock);
        ++m_ulCacheHits;
        // Brings a stage found on disk into memory; for a memory hit it rewrites the same entry.
        m_Cache[key] = out;
        return true;
    }
    tShaderCompileTimes times;
    const bool compiled = MXCompileShaderStage_GL(source, out, error, &times);
    // Held to the end of the function, so the counters, the map and the file write below happen
    // for one thread at a time.
    std::lock_guard lock(m_Lock);
    // Counts failed compiles too, and their times are added as well.
    ++m_ulCompiles;
    m_Times.m_uqGlslang += times.m_uqGlslang;
    m_Times.m_uqLegalise += times.m_uqLegalise;
    m_Times.m_uqCross += times.m_uqCross;
    // Failures are not cached: the same source is compiled again next time, and its error text is
    // produced afresh.
    if (!compiled)
        return false;
    m_Cache[key] = out;
    if (!cacheFolder.empty())
        WriteFile(CacheFile(cacheFolder, key), MXEncodeShaderStage(out));
    return true;
}
