/*
 * Ties one node record of a pipeline to the handler object that does its work. InitializeHandlers
 * finds the handler class by the type name in the record, creates it and passes it the record's
 * input and output data; from then on the frame calls are forwarded to it. A node without a
 * handler is still usable: forwarded calls do nothing and queries return fixed defaults.
 * ShutdownHandler has to run before the node is destroyed.
 */
#include "Rendering/MXRenderNode.h"

#include "Foundation/MXError.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXRenderInterface.h"
#include "Rendering/MXRenderNodeHandler.h"
#include "TypeManager/MXTypeManager.h"

MX_IMPLEMENT_ABSTRACT_TYPE(MXRenderNodeHandler, MXTypedObject)

MXRenderNodeImpl::MXRenderNodeImpl(MXProjectData_Core_RenderNode* pNodeData) : m_pNodeData(pNodeData) {}

MXRenderNodeImpl::~MXRenderNodeImpl()
{
    MXFatalErrorInDestructorScope scope;
    MXCheck(m_pHandler == nullptr, "Render node '%s' destroyed before its handler was shut down",
            GetDisplayName());
}

void MXRenderNodeImpl::InitializeHandlers(MXRenderInterface* pInterface, MXRenderPipelineImpl* pPipeline)
{
    // Drops the handler of an earlier initialisation first, so calling this again replaces it
    // instead of leaking its reference.
    ShutdownHandler();
    if (!m_pNodeData)
        return;
    MXTypeManagerImpl* types = MXTypeManagerImpl::GetInstance();
    const MXTypeInfo* type = types->FindTypeByName(m_pNodeData->m_strNodeType.c_str());
    if (type && !HasRecordsOfItsHandler())
    {
        MXWarning(
            "Render node '%s' holds input or output records of other types than its handler '%s' reads: "
            "it stays without a handler",
            GetDisplayName(), GetNodeType());
        return;
    }
    // The class is checked before Create because the cast below is unchecked; a registered type
    // that is no handler ends in the same warning as an unknown name.
    MXTypedObject* created =
        type && type->IsDerivedFrom(*MXRenderNodeHandler::GetStaticType()) ? type->Create() : nullptr;
    if (!created)
    {
        MXWarning("Failed to find render handler '%s' for render node - are you possibly missing a codelib "
                  "reference?",
                  m_pNodeData->m_strNodeType.c_str());
        return;
    }
    m_pHandler = static_cast<MXRenderNodeHandler*>(created);
    // This is the node's own reference, given back in ShutdownHandler. It is taken before Setup,
    // which receives this node and may hand it on.
    m_pHandler->AddRef();
    m_pHandler->Setup(m_pNodeData->m_pNodeInputData, m_pNodeData->m_pNodeOutputData, this, pInterface,
                      pPipeline);
}

bool MXRenderNodeImpl::HasRecordsOfItsHandler() const
{
    // A handler reads its records as "<class>_Input" and "<class>_Output", the types new nodes are made
    // with; pipeline files may say otherwise.
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    const std::string& name = m_pNodeData->m_strNodeType;
    MXReflectedDataType* input = reflection ? reflection->FindDataType((name + "_Input").c_str()) : nullptr;
    MXReflectedDataType* output = reflection ? reflection->FindDataType((name + "_Output").c_str()) : nullptr;
    // A side without a registered record type must have no type in the node either; a side with
    // one needs both the matching type and actual data. Setup gets the records as they are, so a
    // mismatch has to be caught here.
    return m_pNodeData->m_pInputNodeDataType == input && (!input || m_pNodeData->m_pNodeInputData) &&
           m_pNodeData->m_pOutputNodeDataType == output && (!output || m_pNodeData->m_pNodeOutputData);
}

void MXRenderNodeImpl::ShutdownHandler()
{
    if (MXRenderNodeHandler* handler = m_pHandler)
    {
        // The member is cleared before Release, so a call that comes back to the node while the
        // handler goes away finds no handler.
        m_pHandler = nullptr;
        handler->Release();
    }
}

const char* MXRenderNodeImpl::GetNodeType() const
{
    return m_pNodeData ? m_pNodeData->m_strNodeType.c_str() : "";
}

const char* MXRenderNodeImpl::GetDisplayName() const
{
    return m_pNodeData ? m_pNodeData->m_strDisplayName.c_str() : "";
}

void MXRenderNodeImpl::CollectDependenciesFirst(uint32_t ulFrameId, std::vector<MXRenderNode*>& nodes)
{
    if (ulFrameId == m_ulLastFrameId)
        return;
    // Marked before the recursion: a node reached by two paths is listed once, and a cycle of
    // dependencies ends here instead of recursing forever.
    m_ulLastFrameId = ulFrameId;
    for (MXRenderNode* dependency : m_apDependencies)
        dependency->CollectDependenciesFirst(ulFrameId, nodes);
    // Added after its dependencies, so if A needs B and B needs C the order is C, B, A.
    nodes.push_back(this);
}

void MXRenderNodeImpl::BeginGenerate(const std::vector<MXRenderInterface*>& interfaces)
{
    if (m_pHandler)
        m_pHandler->HandlerHook4(interfaces);
}

void MXRenderNodeImpl::GenerateCommandBuffer(MXRenderInterface* pInterface)
{
    // Captures would show each node by its display name; the GL back end has no debug groups yet, so
    // there is no event to open around the handler.
    if (m_pHandler)
        m_pHandler->OnTask_GenerateCommandBuffer(pInterface);
}

void MXRenderNodeImpl::Rest(MXRenderInterface* pInterface)
{
    if (m_pHandler)
        m_pHandler->OnTask_Rest(pInterface);
}

void MXRenderNodeImpl::Update(MXRenderInterface* pInterface)
{
    if (m_pHandler)
        m_pHandler->OnTask_Update(pInterface);
}

void MXRenderNodeImpl::PrepareOnMainThread(MXRenderInterface* pInterface)
{
    if (m_pHandler)
        m_pHandler->HandlerHook7(pInterface);
}

bool MXRenderNodeImpl::IsEnabled()
{
    return m_pHandler ? m_pHandler->SupportsDeferredContext() : true;
}

bool MXRenderNodeImpl::DrawsTheWorld() const
{
    // False without a handler, so such a node takes the normal path in a frame and simply draws
    // nothing.
    return m_pHandler && m_pHandler->DrawsTheWorld();
}

bool MXRenderNodeImpl::HasCommandBuffer()
{
    return m_pHandler ? m_pHandler->HasCommandBuffer() : false;
}

MXProjectData_Core_Raw_RenderPass* MXRenderNodeImpl::GetRenderPass() const
{
    return m_pNodeData ? m_pNodeData->m_pRenderPass : nullptr;
}
