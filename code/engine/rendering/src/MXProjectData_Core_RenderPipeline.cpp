/*
 * Declares the reflected data of a render pipeline, from passes, nodes and pins to render buffers,
 * and handles its creation and teardown. The editor creates pins from a list of contexts and nodes
 * from a handler class; both then allocate their data through the reflected type's constructor.
 * Nodes and pins may share those records, so the pipeline's destructor first collects each address
 * once and destroys the records after their holders. Render buffers count the users of each target
 * size. MXDeclareRenderPipelineTypes should run before nodes are built, since a node finds its
 * data types by name.
 */
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Reflection/MXLayoutView.h"
#include "Rendering/MXRenderNodeHandlerRegistration.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "TypeManager/MXTypeInfo.h"

#include <cstring>
#include <unordered_set>

namespace
{
// Lets the editor pick the referenced object by name.
MXAttribute* RenderPipelineDropDown(int32_t iFlag)
{
    // A new attribute per call, so members do not share one.
    return new MXAttribute_ColumnDropDownEditor("m_strName", "", "", iFlag);
}

// Attributes for a member declared by the XRef keys (names the member, adds none).
template <typename T> MXMemberDeclaration NameKey(MXReflectedTypeDeclaration<T>& declaration)
{
    // The name and offset must be those of the member XRefKeys declared, so call this after it.
    return MXMemberDeclaration(declaration.GetBuilder(), "m_strName",
                               static_cast<uint32_t>(MXGetMemberOffset<T>(&T::m_strName)));
}

MXReflectedDataType* CoreType()
{
    // The type that describes reflected types themselves. Members that hold a MXReflectedDataType
    // pointer are declared with it, and the pipeline's teardown uses it to recognise pointers it
    // must not destroy.
    return MXReflectionInterface::GetInstance()->GetCoreType();
}
} // namespace

// --- Render pass ----------------------------------------------------------------------------------------

void MXProjectData_Core_Raw_RenderPass::tFrameSlot::Clear()
{
    m_apVisibleItems.clear();
    m_aMeshEntries.clear();
    m_aLightEntries.clear();
    m_aParticles.clear();
    m_aDebugItemLists.clear();
}

void MXProjectData_Core_Raw_RenderPass::AdvanceFrameSlot()
{
    // The slot being left is emptied, not the one being entered, so its contents must no longer be
    // needed at this call. The index then wraps: with three slots, slot 2 is followed by slot 0.
    m_aFrameSlots[m_ulFrameSlot].Clear();
    m_ulFrameSlot = (m_ulFrameSlot + 1) % kFrameSlotCount;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Raw_RenderPass, declaration)
{
    using tClass = MXProjectData_Core_Raw_RenderPass;
    declaration.XRefKeys();
    NameKey(declaration).With<MXAttribute_DisplayNameFromMember>("Render Pass: %s");
    // One declaration by name serves all four shader members, so the shader class itself need not
    // be declared first.
    MXReflectedDataType* shaderPass = MXForwardDeclareReflectedDataType("MXCompiledShaderPass_Ref");
    // The skinned alpha-test variant is stored before the plain skinned one.
    const std::pair<MXCompiledShaderPass_Ref * tClass::*, const char*> shaders[] = {
        {&tClass::m_pShader, "m_pShader"},
        {&tClass::m_pShader_AlphaTest, "m_pShader_AlphaTest"},
        {&tClass::m_pShader_Skinned_AlphaTest, "m_pShader_Skinned_AlphaTest"},
        {&tClass::m_pShader_Skinned, "m_pShader_Skinned"},
    };
    // Members are declared in table order, so reordering the table reorders the layout.
    for (const auto& [member, name] : shaders)
        declaration.Pointer(member, name, shaderPass)
            .With<MXAttribute_HideVirtualNode>()
            .With<MXAttribute_XRef>()
            .With(RenderPipelineDropDown(1));
    MX_MEMBER(declaration, m_bAddParticlesToVisible);
    MX_MEMBER(declaration, m_bDebugPrimitivesToVisible);
    MX_MEMBER(declaration, m_bLightPrimitivesToVisible);
    MX_MEMBER(declaration, m_bShadowCastersToVisible);
}

// --- Pin data -------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Texture, declaration)
{
    declaration.TypeAttribute<MXAttribute_DisplayName>("Texture");
    // The texture is a cross-reference, so this record points to it without owning it.
    declaration
        .Pointer(&MXProjectData_Core_RenderNodePinData_Texture::m_pTexture, "m_pTexture",
                 MXForwardDeclareReflectedDataType("MXProjectData_Core_Raw_Texture"))
        .With<MXAttribute_XRef>()
        .With<MXAttribute_HideVirtualNode>()
        .With(RenderPipelineDropDown(0));
}
MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_SwapChain, declaration)
{
    // Has no members of its own here. Texture pins can still read it through the layout view
    // declared at the end of MXDeclareRenderPipelineTypes.
    declaration.TypeAttribute<MXAttribute_DisplayName>("Swap Chain");
}
MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Shader, declaration)
{
    declaration.TypeAttribute<MXAttribute_DisplayName>("Shader");
    MX_MEMBER(declaration, m_strShaderRef);
}
MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Bool, declaration)
{
    declaration.TypeAttribute<MXAttribute_DisplayName>("Bool");
    MX_MEMBER(declaration, m_bData);
}
MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Float, declaration)
{
    declaration.TypeAttribute<MXAttribute_DisplayName>("Float");
    MX_MEMBER(declaration, m_fData);
}
MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Float2, declaration)
{
    declaration.TypeAttribute<MXAttribute_DisplayName>("Float2");
    MX_MEMBER(declaration, m_vData);
}
MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Float3, declaration)
{
    declaration.TypeAttribute<MXAttribute_DisplayName>("Float3");
    MX_MEMBER(declaration, m_vData);
}
MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Float4, declaration)
{
    declaration.TypeAttribute<MXAttribute_DisplayName>("Float4");
    MX_MEMBER(declaration, m_vData);
}
// Empty, but still needed: a camera pin must have a data type, because the pin constructor treats
// a missing one as fatal.
MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Camera, declaration) {}

// --- Pins -----------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderNodePin, declaration)
{
    using tClass = MXProjectData_Core_RenderNodePin;
    declaration.TypeAttribute<MXAttribute_DisplayName>("Pin");
    // GetPinContexts fills the list of choices, and the constructor object builds a pin from the
    // one picked.
    declaration.TypeAttribute<MXAttribute_CtorByContext>("By Type", &tClass::GetPinContexts,
                                                         new MXAttribute_CtorByContext::ObjectCtor<tClass>());
    MX_MEMBER(declaration, m_strPinName)
        .With<MXAttribute_DisplayNameFromMember>("Pin: %s")
        .With<MXAttribute_DisplayName>("Name")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("This is the name of the global pin.");
    // Kind and data type are fixed when the pin is built and must agree with the allocated data,
    // so both are kept out of the property grid.
    MX_MEMBER(declaration, m_eType).With<MXAttribute_HideInPropertyGrid>();
    declaration.Pointer(&tClass::m_pDataType, "m_pDataType", CoreType())
        .With<MXAttribute_HideInPropertyGrid>()
        .With<MXAttribute_HideVirtualNode>();
    // The pointee's type is not fixed but read from m_pDataType of the same pin. Changing one
    // without the other would make reflection read the data with the wrong layout.
    declaration.DynamicPointer(&tClass::m_pPinData, "m_pPinData", "m_pDataType")
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_DisplayName>("Pin Data")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("");
}

void MXProjectData_Core_RenderNodePin::GetPinContexts(std::vector<MXReflectedObjCtorContext*>& out,
                                                      void* argument0, void* argument1, void* argument2)
{
    // One row per kind of pin. Texture and render target share a data type, so the kind has to be
    // carried separately to tell them apart.
    struct tChoice
    {
        const char* m_szLabel;
        MXReflectedDataType* m_pType;
        eRenderNodePinType m_eKind;
    };
    const tChoice choices[] = {
        {"Texture", MXProjectData_Core_RenderNodePinData_Texture::GetReflectedDataType(),
         RENDERNODEPIN_TEXTURE},
        {"Render Target", MXProjectData_Core_RenderNodePinData_Texture::GetReflectedDataType(),
         RENDERNODEPIN_RENDERTARGET},
        {"Swap Chain", MXProjectData_Core_RenderNodePinData_SwapChain::GetReflectedDataType(),
         RENDERNODEPIN_SWAPCHAIN},
        {"Shader", MXProjectData_Core_RenderNodePinData_Shader::GetReflectedDataType(), RENDERNODEPIN_SHADER},
        {"Float", MXProjectData_Core_RenderNodePinData_Float::GetReflectedDataType(), RENDERNODEPIN_FLOAT},
        {"Float2", MXProjectData_Core_RenderNodePinData_Float2::GetReflectedDataType(), RENDERNODEPIN_FLOAT2},
        {"Float3", MXProjectData_Core_RenderNodePinData_Float3::GetReflectedDataType(), RENDERNODEPIN_FLOAT3},
        {"Float4", MXProjectData_Core_RenderNodePinData_Float4::GetReflectedDataType(), RENDERNODEPIN_FLOAT4},
        {"Camera", MXProjectData_Core_RenderNodePinData_Camera::GetReflectedDataType(), RENDERNODEPIN_CAMERA},
        {"Bool", MXProjectData_Core_RenderNodePinData_Bool::GetReflectedDataType(), RENDERNODEPIN_BOOL},
    };
    // Every call allocates a fresh set of contexts and appends them, leaving earlier entries of
    // the list in place. The three caller arguments pass through unchanged as integers; the kind
    // goes last and is read back by the pin constructor as m_uqValue4.
    for (const tChoice& choice : choices)
        out.push_back(new MXReflectedObjCtorContext(
            choice.m_szLabel, reinterpret_cast<uint64_t>(argument0), reinterpret_cast<uint64_t>(argument1),
            reinterpret_cast<uint64_t>(argument2), choice.m_pType, static_cast<uint64_t>(choice.m_eKind)));
}

MXProjectData_Core_RenderNodePin::MXProjectData_Core_RenderNodePin(const MXReflectedObjCtorContext& context)
{
    // The code below calls through the data type, so a context without one cannot produce a pin.
    if (!context.m_pDataType)
        MXFatal("Render Node constructor by context expected a valid payload, that is the pin data layout.");
    // The pin starts out with the context's name.
    m_strPinName = context.m_strName;
    m_pDataType = context.m_pDataType;
    m_eType = static_cast<eRenderNodePinType>(context.m_uqValue4);
    // A type without a constructor gets no data, so users of a pin have to expect a null
    // m_pPinData.
    if (MXReflectedDataType::ObjectConstructorBase* constructor = m_pDataType->GetObjectConstructor())
        m_pPinData = constructor->CreateZeroed();
}

// --- Nodes ----------------------------------------------------------------------------------------------

// Editors pick a handler class; the node is built around it.
template <>
class MXAttribute_CtorByTypeInheritance::ObjectCtor<MXProjectData_Core_RenderNode> final
    : public MXAttribute_CtorByTypeInheritance::ObjectCtorBase
{
public:
    void* Create(const MXTypeInfo* typeInfo, void*, void*) override
    {
        // The node constructor reads the class name through this pointer, so a null class yields
        // no node. The other two arguments are not used.
        return typeInfo ? new MXProjectData_Core_RenderNode(typeInfo) : nullptr;
    }
};

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderNode, declaration)
{
    using tClass = MXProjectData_Core_RenderNode;
    declaration.TypeAttribute<MXAttribute_DisplayName>("Render Node");
    // The choices are the classes derived from the handler class named here; the string must stay
    // equal to that class's registered name.
    declaration.TypeAttribute<MXAttribute_CtorByTypeInheritance>(
        "By Type", "MXRenderNodeHandler", new MXAttribute_CtorByTypeInheritance::ObjectCtor<tClass>());
    declaration.TypeAttribute<MXAttribute_NoSorting>();
    MX_MEMBER(declaration, m_strNodeType)
        .With<MXAttribute_ReadOnly>()
        .With<MXAttribute_DisplayName>("Node Type")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("This is the typename for the node handler.");
    MX_MEMBER(declaration, m_strDisplayName).With<MXAttribute_DisplayNameFromMember>("%s");
    // Paired with the dynamic pointer declared next: this member tells reflection which layout the
    // input data has. The output pair works the same way.
    declaration.Pointer(&tClass::m_pInputNodeDataType, "m_pInputNodeDataType", CoreType())
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_HideInPropertyGrid>();
    declaration.DynamicPointer(&tClass::m_pNodeInputData, "m_pNodeInputData", "m_pInputNodeDataType")
        .With<MXAttribute_DisplayName>("Input Pins")
        .With<MXAttribute_CategoryName>("Input Pins")
        .With<MXAttribute_Description>("");
    declaration.Pointer(&tClass::m_pOutputNodeDataType, "m_pOutputNodeDataType", CoreType())
        .With<MXAttribute_HideInPropertyGrid>()
        .With<MXAttribute_HideVirtualNode>();
    declaration.DynamicPointer(&tClass::m_pNodeOutputData, "m_pNodeOutputData", "m_pOutputNodeDataType")
        .With<MXAttribute_DisplayName>("Output Pins")
        .With<MXAttribute_CategoryName>("Output Pins")
        .With<MXAttribute_Description>("");
    // The pass is a cross-reference, and deleting a node's pipeline leaves it alone. Passes are
    // deleted by the top-level object.
    MX_MEMBER(declaration, m_pRenderPass)
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>()
        .With(RenderPipelineDropDown(0));
}

MXProjectData_Core_RenderNode::MXProjectData_Core_RenderNode(const MXTypeInfo* handlerClass)
    : MXProjectData_Core_RenderNode(handlerClass->m_strName.c_str())
{
}

MXProjectData_Core_RenderNode::MXProjectData_Core_RenderNode(const char* szHandlerClass)
    : m_strNodeType(szHandlerClass), m_strDisplayName(std::string("Render Node: ") + szHandlerClass)
{
    // Data types are found by naming convention: a handler called "MXBlur" would use
    // "MXBlur_Input" and "MXBlur_Output". Both must be declared before the node is built, because
    // a failed lookup leaves the type null and the node without that data.
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    m_pInputNodeDataType = reflection->FindDataType((m_strNodeType + "_Input").c_str());
    m_pOutputNodeDataType = reflection->FindDataType((m_strNodeType + "_Output").c_str());
    auto create = [](MXReflectedDataType* type) -> void*
    {
        MXReflectedDataType::ObjectConstructorBase* constructor =
            type ? type->GetObjectConstructor() : nullptr;
        // A missing type or a type without a constructor gives null, so a handler may have inputs
        // without outputs, or neither.
        return constructor ? constructor->CreateZeroed() : nullptr;
    };
    m_pNodeInputData = create(m_pInputNodeDataType);
    m_pNodeOutputData = create(m_pOutputNodeDataType);
}

// --- Render buffers -------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderBuffer, declaration)
{
    MX_MEMBER(declaration, m_strName).With<MXAttribute_DisplayNameFromMember>("RenderBuffer: %s");
    MX_MEMBER(declaration, m_ulWidth);
    MX_MEMBER(declaration, m_ulHeight);
    MX_MEMBER(declaration, m_eFormat);
    MX_MEMBER(declaration, m_bGetResolutionFromAppResolution);
    MX_MEMBER(declaration, m_fResolutionMult);
    MX_MEMBER(declaration, m_bUpdatedFromCPU);
    MX_MEMBER(declaration, m_bDrawDebug);
    MX_MEMBER(declaration, m_vDebugDrawPos);
    MX_MEMBER(declaration, m_vDebugDrawSize);
}

// The multiplier applies to a fixed size as well as to the application's, and fractions are cut
// off. An application size of 1366x767 with a multiplier of 0.5 gives 683x383, as 383.5 loses its
// half.
MXProjectData_Core_RenderBuffer::tSizeKey
MXProjectData_Core_RenderBuffer::GetTargetSize(uint32_t ulAppWidth, uint32_t ulAppHeight) const
{
    const uint32_t width = m_bGetResolutionFromAppResolution ? ulAppWidth : m_ulWidth;
    const uint32_t height = m_bGetResolutionFromAppResolution ? ulAppHeight : m_ulHeight;
    return {static_cast<uint32_t>(static_cast<float>(width) * m_fResolutionMult),
            static_cast<uint32_t>(static_cast<float>(height) * m_fResolutionMult)};
}

void* MXProjectData_Core_RenderBuffer::AcquireTarget(const tSizeKey& key,
                                                     const std::function<void*(const tSizeKey&)>& create)
{
    // Targets are shared by size. Looking up a new key inserts an entry with no users, so create
    // runs for the first user only and later users of that size get the same texture.
    tSharedTarget& shared = m_SharedTargets[key];
    if (shared.m_iUseCount == 0)
        shared.m_pRenderTexture = create(key);
    // Each acquire counts, even when create returned null, and so each needs one release with the
    // same key.
    ++shared.m_iUseCount;
    return shared.m_pRenderTexture;
}

void MXProjectData_Core_RenderBuffer::ReleaseTarget(const tSizeKey& key,
                                                    const std::function<void(void*)>& destroy)
{
    // Pass the key used to acquire, not one computed afresh: after the application is resized,
    // GetTargetSize returns another size, which ends in the warning below or releases a different
    // target.
    auto found = m_SharedTargets.find(key);
    if (found == m_SharedTargets.end())
    {
        MXWarning("Render buffer '%s' has no target of %ux%u to release", m_strName.c_str(), key.m_ulWidth,
                  key.m_ulHeight);
        return;
    }
    // With two users, the first release only lowers the count from 2 to 1; the second brings it to
    // 0 and destroys the texture.
    if (--found->second.m_iUseCount > 0)
        return;
    // Comes before the erase, because the texture pointer is stored in the entry being erased.
    destroy(found->second.m_pRenderTexture);
    m_SharedTargets.erase(found);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderBufferSet, declaration)
{
    declaration.XRefKeys();
    NameKey(declaration).With<MXAttribute_DisplayNameFromMember>("RenderBuffer Set: %s");
    MX_MEMBER(declaration, m_apRenderBuffer).With<MXAttribute_DisplayName>("List of render buffers");
}

MXProjectData_Core_RenderBufferSet::~MXProjectData_Core_RenderBufferSet()
{
    // The set owns its buffers. Pipelines refer to the set through
    // MXProjectData_Core_RenderBufferSetRef and do not own it.
    for (MXProjectData_Core_RenderBuffer* buffer : m_apRenderBuffer)
        delete buffer;
}

MXProjectData_Core_RenderBuffer* MXProjectData_Core_RenderBufferSet::FindBuffer(const char* szName) const
{
    for (MXProjectData_Core_RenderBuffer* buffer : m_apRenderBuffer)
    {
        // A null name finds nothing, null entries are passed over, and the first of two buffers
        // with the same name is returned.
        if (buffer && szName && buffer->m_strName == szName)
            return buffer;
    }
    return nullptr;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderBufferSetRef, declaration)
{
    // Only the link is held here: deleting a reference object leaves the buffer set itself in
    // place.
    MX_MEMBER(declaration, m_pBufferSet)
        .With<MXAttribute_XRef>()
        .With(RenderPipelineDropDown(0))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_DisplayNameFromMember>("RenderBuffer Set: %s");
}

// --- Pipeline -------------------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderPipeline, declaration)
{
    declaration.TypeAttribute<MXAttribute_DisplayName>("Render Pipeline");
    declaration.TypeAttribute<MXAttribute_Editor>("MXToolComponent_RenderPipeline");
    declaration.XRefKeys();
    NameKey(declaration)
        .With<MXAttribute_DisplayNameFromMember>("Pipeline: %s")
        .With<MXAttribute_DisplayName>("Name")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("This is the name of the render pipeline.");
    MX_MEMBER(declaration, m_apNodes)
        .With<MXAttribute_DisplayName>("Nodes")
        .With<MXAttribute_CategoryName>("Nodes")
        .With<MXAttribute_Description>("");
    MX_MEMBER(declaration, m_apGlobalPins)
        .With<MXAttribute_DisplayName>("Global Pins")
        .With<MXAttribute_CategoryName>("Global Pins")
        .With<MXAttribute_Description>("");
    MX_MEMBER(declaration, m_apConfigSets)
        .With<MXAttribute_DisplayName>("Config Sets")
        .With<MXAttribute_CategoryName>("Config Sets")
        .With<MXAttribute_Description>("");
    // Holds reference objects, which the pipeline deletes, and not the buffer sets they point to.
    MX_MEMBER(declaration, m_apBufferSets);
}

namespace
{
// The records a pipeline's nodes and pins reach, each listed once with its type.
class tReachedRecords
{
public:
    void Add(void* record, MXReflectedDataType* type)
    {
        // Core types are refused because they are reflection's own descriptions, and types without
        // a constructor because nothing could destroy them. The insert stands last on purpose: a
        // record turned down for its type is not marked as seen, so it can still be added later
        // with a usable one. The first accepted type decides how the record is destroyed.
        if (record && type && type != CoreType() && type->GetObjectConstructor() &&
            m_Seen.insert(record).second)
            m_aRecords.emplace_back(record, type);
    }
    // The record and the pin data its own pointers reach (cross-references excluded).
    void AddWithPointees(void* record, MXReflectedDataType* type)
    {
        if (!record || !type)
            return;
        Add(record, type);
        // Follows pointers one level down only: pointers inside the pin data are not visited.
        for (const MXReflectedPrimitive* member : type->GetMembers())
        {
            // Cross-references point to objects owned elsewhere, such as textures, which must
            // survive the pipeline.
            if (member->HasAttribute<MXAttribute_XRef>())
                continue;
            // The type is asked for with the record at hand, since for a dynamic pointer it
            // depends on a sibling member's value.
            if (member->m_eType == REFLECTED_POINTER)
                Add(*reinterpret_cast<void**>(member->GetAddress(record)), member->GetPointerType(record));
            else if (member->m_eType == REFLECTED_POINTER_ARRAY)
            {
                const MXArrayBase& array = *reinterpret_cast<const MXArrayBase*>(member->GetAddress(record));
                // GetElement returns the address of the array's slot, so one more dereference is
                // needed to get the record itself.
                for (std::size_t i = 0; i < array.GetCount(); ++i)
                    Add(*static_cast<void* const*>(array.GetElement(i)), member->m_pPointerType);
            }
        }
    }
    void DestroyAll()
    {
        // Each address is in the list once, so data shared by several nodes or pins is destroyed
        // once.
        for (auto& [record, type] : m_aRecords)
            type->GetObjectConstructor()->Destroy(record);
        // m_Seen keeps its addresses, so a collector that has been emptied would refuse the same
        // addresses in a second round.
        m_aRecords.clear();
    }

private:
    std::unordered_set<void*> m_Seen;
    std::vector<std::pair<void*, MXReflectedDataType*>> m_aRecords;
};
} // namespace

MXProjectData_Core_RenderPipeline::~MXProjectData_Core_RenderPipeline()
{
    // Shared input, output and pin data must go exactly once, after every holder is gone.
    // Pins first: a pin knows its data's own type, while a node's texture member may reach swap-chain data
    // by its texture layout.
    tReachedRecords reached;
    for (MXProjectData_Core_RenderNodePin* pin : m_apGlobalPins)
    {
        if (!pin)
            continue;
        // Data and type are taken from the pin before it is deleted, as both are members of it.
        reached.Add(pin->m_pPinData, pin->m_pDataType);
        delete pin;
    }
    for (MXProjectData_Core_RenderNode* node : m_apNodes)
    {
        if (!node)
            continue;
        // Reading the members needs the input and output data intact, so nothing is destroyed
        // during this loop. Pin data already added through a global pin is skipped here and keeps
        // the type the pin gave it.
        reached.AddWithPointees(node->m_pNodeInputData, node->m_pInputNodeDataType);
        reached.AddWithPointees(node->m_pNodeOutputData, node->m_pOutputNodeDataType);
        delete node;
    }
    // Config sets are owned by the pipeline; for buffer sets only the reference objects are.
    for (MXProjectData_Core_RenderBufferSetRef* reference : m_apBufferSets)
        delete reference;
    for (MXProjectData_Core_RenderConfigSet* set : m_apConfigSets)
        delete set;
    // Runs last, when no pin or node is left that could still point to the records.
    reached.DestroyAll();
}

MXProjectData_Core_RenderNodePin* MXProjectData_Core_RenderPipeline::FindPin(const char* szName) const
{
    for (MXProjectData_Core_RenderNodePin* pin : m_apGlobalPins)
    {
        // Null names and null pins never match; with duplicate names, the earliest pin in the list
        // is returned.
        if (pin && szName && pin->m_strPinName == szName)
            return pin;
    }
    return nullptr;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderPipeline_TopLevel, declaration)
{
    MX_MEMBER(declaration, m_apPipelines)
        .With<MXAttribute_DisplayName>("Pipelines")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("");
    MX_MEMBER(declaration, m_apRenderBuffetSets)
        .With<MXAttribute_DisplayName>("Render Buffer Sets")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("");
    MX_MEMBER(declaration, m_apRenderPasses)
        .With<MXAttribute_DisplayName>("Render Passes")
        .With<MXAttribute_CategoryName>("Members")
        .With<MXAttribute_Description>("");
}

MXProjectData_Core_RenderPipeline_TopLevel::~MXProjectData_Core_RenderPipeline_TopLevel()
{
    // Pipelines go first, because their nodes and references point to the passes and buffer sets
    // deleted after them.
    for (MXProjectData_Core_RenderPipeline* pipeline : m_apPipelines)
        delete pipeline;
    for (MXProjectData_Core_RenderBufferSet* set : m_apRenderBuffetSets)
        delete set;
    for (MXProjectData_Core_Raw_RenderPass* pass : m_apRenderPasses)
        delete pass;
}

void MXDeclareRenderPipelineTypes()
{
    // GetReflectedDataType is called for its effect of making the type known, which is what later
    // lookups by name rely on. A new pin data type needs a line here and a row in GetPinContexts.
    MXProjectData_Core_Raw_RenderPass::GetReflectedDataType();
    MXProjectData_Core_RenderPipeline_TopLevel::GetReflectedDataType();
    MXProjectData_Core_RenderPipeline::GetReflectedDataType();
    MXProjectData_Core_RenderNodePin::GetReflectedDataType();
    MXProjectData_Core_RenderNodePinData_SwapChain::GetReflectedDataType();
    MXProjectData_Core_RenderNodePinData_Bool::GetReflectedDataType();
    MXProjectData_Core_RenderNodePinData_Float::GetReflectedDataType();
    MXProjectData_Core_RenderNodePinData_Float2::GetReflectedDataType();
    MXProjectData_Core_RenderNodePinData_Float3::GetReflectedDataType();
    MXProjectData_Core_RenderNodePinData_Float4::GetReflectedDataType();
    MXProjectData_Core_RenderNodePinData_Shader::GetReflectedDataType();
    MXProjectData_Core_RenderNodePinData_Texture::GetReflectedDataType();
    MXProjectData_Core_RenderNodePinData_Camera::GetReflectedDataType();
    // Drawing nodes read the swap chain's back buffer through their texture pins.
    MXDeclareLayoutView(MXProjectData_Core_RenderNodePinData_SwapChain::GetReflectedDataType(),
                        MXProjectData_Core_RenderNodePinData_Texture::GetReflectedDataType());
    // Comes last, when the pin data types above are already declared.
    MXDeclareRenderNodeHandlerTypes();
}
