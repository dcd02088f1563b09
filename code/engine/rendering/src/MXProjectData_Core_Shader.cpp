/*
 * Describes shaders, their stages and their compiled passes to the reflection system, and manages
 * the lifetime of these objects. A raw shader owns pass references, which hold stages, render
 * state and platform lists; IsMeantFor() filters them by render API, and GetCompiledPass() returns
 * the compiled pass or requests a load of its resource. A cooked shader shares its compiled passes
 * by reference count, taking its references in PostLoad() or at the first AddPass(). The
 * descriptor's GetInstance() registers the types once, after making sure the reflection interface
 * exists.
 */
#include "Rendering/MXProjectData_Core_Shader.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "ResourceSystem/MXResourceSystem.h"

#include <atomic>

// Pairs each stage value with the text that stands for it. The strings match the enumerator names
// and should be kept when an enumerator is renamed if existing text is still to be recognised.
void MXEnumDeclaration<eShaderStageType>::Declare(MXEnumConverterBase& table)
{
    table.AddString(VERTEX_SHADER, "VERTEX_SHADER");
    table.AddString(GEOMETRY_SHADER, "GEOMETRY_SHADER");
    table.AddString(PIXEL_SHADER, "PIXEL_SHADER");
    table.AddString(COMPUTE_SHADER, "COMPUTE_SHADER");
}

namespace
{
// Built at static initialisation, with the other render enum tables.
const bool g_bStageTableBuilt = (MXEnumConverter<eShaderStageType>::Get(), true);

// Deletes the items and empties the array, so no dangling pointers remain and a second call does
// nothing. Null entries are harmless, because deleting null has no effect.
template <typename T> void DeleteAll(MXArray<T*>& items)
{
    for (T* item : items)
        delete item;
    items.clear();
}
} // namespace

// --- Compiled passes -----------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE_NAMED(
    MXConstantBufferDescriptor::tEntry, "tEntry",
    MXReflectedDataTypeBuilder::ObjectConstructor<MXConstantBufferDescriptor::tEntry>, declaration)
{
    MX_MEMBER(declaration, m_ulIndex);
    MX_MEMBER(declaration, m_strName);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXConstantBufferDescriptor, declaration)
{
    // Samplers and registers use the same record, an index with a name. Asking for the entry type
    // here completes it before the arrays that nest it are declared.
    declaration.Array(&MXConstantBufferDescriptor::m_aSamplers, "m_aSamplers", REFLECTED_NESTED,
                      tEntry::GetReflectedDataType());
    declaration.Array(&MXConstantBufferDescriptor::m_aRegister, "m_aRegister", REFLECTED_NESTED,
                      tEntry::GetReflectedDataType());
}

MXShader::~MXShader()
{
    // The stage owns its descriptor, and a stage without one simply deletes null.
    delete m_pDescriptor;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXShader, declaration)
{
    // Arrays of nested records need their element types complete.
    MXReflectedDataType* sampler = MXStateGroupSampler::GetReflectedDataType();
    MXReflectedDataType* texture = MXStateGroupTexture::GetReflectedDataType();
    MXReflectedDataType* descriptor = MXConstantBufferDescriptor::GetReflectedDataType();
    declaration.Array(&MXShader::m_aSamplers, "m_aSamplers", REFLECTED_NESTED, sampler);
    declaration.Array(&MXShader::m_aTextures, "m_aTextures", REFLECTED_NESTED, texture);
    // Hidden from the property grid only; the bytecode is still a declared member.
    MX_MEMBER(declaration, m_acBytecode).With<MXAttribute_HideInPropertyGrid>();
    declaration.Pointer(&MXShader::m_pDescriptor, "m_pDescriptor", descriptor);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXCompiledShaderPass, declaration)
{
    using tClass = MXCompiledShaderPass;
    declaration.Nested(&tClass::m_Blend, "m_Blend", MXStateGroupBlend::GetReflectedDataType());
    declaration.Nested(&tClass::m_DepthStencil, "m_DepthStencil",
                       MXStateGroupDepthStencil::GetReflectedDataType());
    declaration.Nested(&tClass::m_Rasterizer, "m_Rasterizer", MXStateGroupRasterizer::GetReflectedDataType());
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_ulStreamMask);
    declaration.Nested(&tClass::m_VertexShader, "m_VertexShader", MXShader::GetReflectedDataType());
    declaration.Nested(&tClass::m_GeometryShader, "m_GeometryShader", MXShader::GetReflectedDataType());
    declaration.Nested(&tClass::m_PixelShader, "m_PixelShader", MXShader::GetReflectedDataType());
    // The names keep the brackets and blanks: they are what stored files hold.
    static constexpr const char* kNames[kConstantTableCount] = {"m_pDescriptor[ CONSTANT_TABLE_VERTEX ]",
                                                                "m_pDescriptor[ CONSTANT_TABLE_PIXEL ]",
                                                                "m_pDescriptor[ CONSTANT_TABLE_GEOMETRY ]"};
    // The loop index selects both the name and the array slot, so the order of kNames has to
    // follow the slots of m_pDescriptor: vertex, pixel, geometry.
    for (uint32_t table = 0; table < kConstantTableCount; ++table)
    {
        // Array elements have no member pointer of their own, so the offset is worked out from the
        // start of the array. With 8-byte pointers, table 0 lies at the array's offset, table 1 at
        // 8 bytes beyond it and table 2 at 16.
        const uint32_t offset = static_cast<uint32_t>(MXGetMemberOffset<tClass>(&tClass::m_pDescriptor) +
                                                      table * sizeof(MXConstantBufferDescriptor*));
        declaration.GetBuilder().AddMemberPointer(MXConstantBufferDescriptor::GetReflectedDataType(),
                                                  kNames[table], offset, sizeof(MXConstantBufferDescriptor*));
        // The stages own their descriptors; the table only names them.
        declaration.GetBuilder().AddAttributeMember(kNames[table], offset,
                                                    new MXAttribute_MemberDataNotOwned);
    }
}

// --- Raw shader ----------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_Sampler, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    declaration.TypeAttribute<MXAttribute_InvalidateRenderPipeline>();
    MX_MEMBER(declaration, m_strName).With<MXAttribute_DisplayNameFromMember>("%s");
    // A pointer needs only the name of the texture type, so a forward declaration is enough.
    declaration
        .Pointer(&MXProjectData_Core_Raw_Sampler::m_pTexture, "m_pTexture",
                 MXForwardDeclareReflectedDataType("MXProjectData_Core_Raw_Texture"))
        .With<MXAttribute_HideVirtualNode>()
        .With(new MXAttribute_ColumnDropDownEditor("m_strName", "", "", 1))
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_eWrappingModeU);
    MX_MEMBER(declaration, m_eWrappingModeV);
    MX_MEMBER(declaration, m_eWrappingModeW);
    MX_MEMBER(declaration, m_eFilter);
    MX_MEMBER(declaration, m_eTextureType);
}

MXProjectData_Core_Raw_Shader_Stage::~MXProjectData_Core_Raw_Shader_Stage()
{
    DeleteAll(m_apSamplers);
}

// An explicit entry point wins over the stage's default, so a vertex stage with no name set yields
// "vs_main". In the explicit case the result points into m_strEntryPoint and is valid only while
// the stage exists and that string is unchanged.
const char* MXProjectData_Core_Raw_Shader_Stage::GetEntryPoint() const
{
    if (!m_strEntryPoint.empty())
        return m_strEntryPoint.c_str();
    switch (m_eType)
    {
    case VERTEX_SHADER:
        return "vs_main";
    case GEOMETRY_SHADER:
        return "gs_main";
    case PIXEL_SHADER:
        return "ps_main";
    default:
        return "";
    }
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_Shader_Stage, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    declaration.TypeAttribute<MXAttribute_InvalidateRenderPipeline>();
    MX_MEMBER(declaration, m_strCode).With<MXAttribute_MultilineTextboxEditor>();
    MX_MEMBER(declaration, m_eType).With<MXAttribute_DisplayNameFromMember>("%s");
    MX_MEMBER(declaration, m_apSamplers);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXShaderListEntry, declaration)
{
    MX_MEMBER(declaration, m_strPlatformName);
}

// The three state blocks are allocated up front, so a newly made pass reference has default blend,
// depth-stencil and rasterizer state instead of null pointers.
MXCompiledShaderPass_Ref::MXCompiledShaderPass_Ref()
    : m_pBlend(new MXStateGroupBlend), m_pDepthStencil(new MXStateGroupDepthStencil),
      m_pRasterizer(new MXStateGroupRasterizer)
{
}

// Frees the state blocks but not the stages or the platform lists. Those are deleted by the raw
// shader that holds this object, just before it deletes the object itself.
MXCompiledShaderPass_Ref::~MXCompiledShaderPass_Ref()
{
    delete m_pBlend;
    delete m_pDepthStencil;
    delete m_pRasterizer;
    // The compiled pass is let go through its handle and not deleted directly, since cooked
    // shaders can hold the same pass.
    m_pCompiledPass = nullptr;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXCompiledShaderPass_Ref, declaration)
{
    using tClass = MXCompiledShaderPass_Ref;
    // Called to make the names known to reflection; the returned types are not needed.
    MXForwardDeclareReflectedDataType("MXStateGroupBlend");
    MXForwardDeclareReflectedDataType("MXStateGroupDepthStencil");
    MXForwardDeclareReflectedDataType("MXStateGroupRasterizer");
    MXForwardDeclareReflectedDataType("MXCompiledShaderPass");
    declaration.TypeAttribute<MXAttribute_Editor>("MXToolComponent_ShaderEditor");
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    declaration.TypeAttribute<MXAttribute_InvalidateRenderPipeline>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_shader");
    declaration.XRefKeys();
    // The name a second time, for the editor's display name: stored files hold it twice.
    MX_MEMBER(declaration, m_strName).With<MXAttribute_DisplayNameFromMember>("%s");
    MX_MEMBER(declaration, m_bEmbedDebug);
    MX_MEMBER(declaration, m_bOptimized);
    MX_MEMBER(declaration, m_apStages);
    declaration.Pointer(&tClass::m_pBlend, "m_pBlend", MXStateGroupBlend::GetReflectedDataType());
    declaration.Pointer(&tClass::m_pDepthStencil, "m_pDepthStencil",
                        MXStateGroupDepthStencil::GetReflectedDataType());
    declaration.Pointer(&tClass::m_pRasterizer, "m_pRasterizer",
                        MXStateGroupRasterizer::GetReflectedDataType());
    // Reflection sees just an opaque pointer here. GetCompiledPass() casts it to MXResource, so
    // whatever is stored must be one.
    declaration.Member(&tClass::m_pRunResource, "m_pRunResource", REFLECTED_OPAQUE_POINTER)
        .With<MXAttribute_SetResourceHandle>();
    MX_MEMBER(declaration, m_apWhiteListRenderAPI);
    MX_MEMBER(declaration, m_apBlackListRenderAPI);
}

// Returns the compiled pass if it has been set. Otherwise it asks the resource's owner to load the
// resource and returns null, even if the load were to finish during the call. Callers must
// therefore cope with null and ask again later. Without a resource or an owner no request is made.
MXCompiledShaderPass* MXCompiledShaderPass_Ref::GetCompiledPass()
{
    if (MXCompiledShaderPass* pass = m_pCompiledPass.get())
        return pass;
    auto* resource = static_cast<MXResource*>(m_pRunResource);
    if (resource && resource->GetOwner())
        resource->GetOwner()->RequestResourceLoad(resource, false, true, false);
    return nullptr;
}

// Once a pass is set, GetCompiledPass() stops requesting loads; setting null makes it request them
// again.
void MXCompiledShaderPass_Ref::SetCompiledPass(MXCompiledShaderPass* pPass)
{
    m_pCompiledPass = pPass;
}

// A pass is accepted if the white list admits the API and the black list does not name it. With
// white list {A, B} and black list {B}, A is accepted, B is refused by the black list, and C is
// refused by the white list. Names are compared exactly, including case, and a null name is
// treated as an empty one.
bool MXCompiledShaderPass_Ref::IsMeantFor(const char* szRenderApi, bool* pWhiteListed) const
{
    const std::string api = szRenderApi ? szRenderApi : "";
    // An empty white list admits every API. A list holding nothing but null entries is not empty,
    // so it admits none.
    bool white = m_apWhiteListRenderAPI.empty();
    for (const MXShaderListEntry* entry : m_apWhiteListRenderAPI)
        white |= entry && entry->m_strPlatformName == api;
    // Written before the black list is looked at, so it reports the white list alone: for B in the
    // example above it is true although the function returns false.
    if (pWhiteListed)
        *pWhiteListed = white;
    if (!white)
        return false;
    for (const MXShaderListEntry* entry : m_apBlackListRenderAPI)
    {
        if (entry && entry->m_strPlatformName == api)
            return false;
    }
    return true;
}

// Clears what each pass reference points to before deleting it, because its own destructor leaves
// the stages and lists alone. Stages delete their samplers in turn.
MXProjectData_Core_Raw_Shader::~MXProjectData_Core_Raw_Shader()
{
    for (MXCompiledShaderPass_Ref* pass : m_apShaders)
    {
        if (!pass)
            continue;
        DeleteAll(pass->m_apStages);
        DeleteAll(pass->m_apWhiteListRenderAPI);
        DeleteAll(pass->m_apBlackListRenderAPI);
        delete pass;
    }
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_Shader, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    MX_MEMBER(declaration, m_apShaders);
}

// --- Cooked shader -------------------------------------------------------------------------------------

MXProjectData_Core_Cooked_Shader::~MXProjectData_Core_Cooked_Shader()
{
    m_apDevicePasses.clear();
    for (MXCompiledShaderPass* pass : m_apShaders)
    {
        // If references were taken, each entry gives back exactly one. If HoldReferences() never
        // ran, the passes were not counted by this object, so a pass is deleted directly, and only
        // when its count of 0 shows that nobody else holds it.
        if (pass && m_bReferenced)
            pass->Release();
        else if (pass && pass->GetRefCount() == 0)
            delete pass;
    }
}

// Takes one reference per non-null entry, once in the object's lifetime. The flag makes repeated
// calls harmless and tells the destructor which way to let go. A pass listed twice gets two
// references and is released twice.
void MXProjectData_Core_Cooked_Shader::HoldReferences()
{
    if (m_bReferenced)
        return;
    m_bReferenced = true;
    for (MXCompiledShaderPass* pass : m_apShaders)
    {
        if (pass)
            pass->AddRef();
    }
}

// Adds a pass and takes a reference to it; a null pass is still appended and occupies a position
// in the array.
void MXProjectData_Core_Cooked_Shader::AddPass(MXCompiledShaderPass* pPass)
{
    // Has to run before the append. On a cooked shader that holds no references yet, appending
    // first would let HoldReferences() count the new pass as well, giving it two references while
    // the destructor releases one.
    HoldReferences();
    if (pPass)
        pPass->AddRef();
    m_apShaders.push_back(pPass);
}

// Loading fills m_apShaders without going through AddPass(), so the references for those passes
// are taken here.
void MXProjectData_Core_Cooked_Shader::PostLoad()
{
    HoldReferences();
}

MX_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(MXProjectData_Core_Cooked_Shader, declaration)
{
    MX_MEMBER(declaration, m_apShaders);
}

// --- Resource type -------------------------------------------------------------------------------------

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_Shader, MXResource)

MXResourceDescriptor_Core_Shader* MXResourceDescriptor_Core_Shader::GetInstance()
{
    // Initialising a local static runs the lambda once, so the types are registered on the first
    // call only.
    static MXResourceDescriptor_Core_Shader* s_pInstance = []
    {
        static MXResourceDescriptor_Core_Shader s_Descriptor;
        // Reflection must exist before the first type is requested below.
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        // Most of these calls are made for their effect: asking for a type runs its declaration,
        // which completes names that were only forward declared, such as MXCompiledShaderPass. A
        // new shader type that no declaration here reaches needs its own call.
        MXCompiledShaderPass_Ref::GetReflectedDataType();
        // The raw shader is the type the descriptor keeps, so it is the one result that is stored.
        s_Descriptor.m_pRawDataType = MXProjectData_Core_Raw_Shader::GetReflectedDataType();
        MXProjectData_Core_Cooked_Shader::GetReflectedDataType();
        MXConstantBufferDescriptor::GetReflectedDataType();
        MXStateGroupBlend::GetReflectedDataType();
        MXStateGroupDepthStencil::GetReflectedDataType();
        MXStateGroupRasterizer::GetReflectedDataType();
        MXStateGroupSampler::GetReflectedDataType();
        MXStateGroupTesselation::GetReflectedDataType();
        MXStateGroupTexture::GetReflectedDataType();
        MXProjectData_Core_Raw_Shader_Stage::GetReflectedDataType();
        MXProjectData_Core_Raw_Sampler::GetReflectedDataType();
        MXShaderListEntry::GetReflectedDataType();
        MXCompiledShaderPass::GetReflectedDataType();
        MXShader::GetReflectedDataType();
        return &s_Descriptor;
    }();
    return s_pInstance;
}
