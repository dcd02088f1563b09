// The code behind a render node. A handler class is registered with the type manager under its own name
// (parent "MXRenderNodeHandler") and created by that name when a pipeline initialises its nodes; it turns
// the node's reflected input and output records into work on the render interface once per frame.
//
// Per frame, for one pipeline:
//   1. render job, first phase: OnTask_Update of every node, in pipeline order (main thread blocked);
//   2. render job, second phase: HandlerHook4 of every node, then OnTask_GenerateCommandBuffer of every
//      node in pipeline order (overlaps the main thread's game update);
//   3. main thread, at the start of the next renderer update, once the generation has ended:
//      HandlerHook7 of every node (presenting happens here).
// Setup and Init run on the thread that initialises the pipeline, while none of its frames is generated.
// Handlers keep no locks; the order above is their synchronisation.
#pragma once

#include "Foundation/MXTypedObject.h"
#include "TypeManager/MXObjectFactory.h"

#include <vector>

class MXRenderInterface;
class MXRenderNode;
class MXRenderPipelineImpl;

class MXRenderNodeHandler : public MXTypedObject
{
    MX_DECLARE_TYPE(MXRenderNodeHandler)

    ~MXRenderNodeHandler() override = default;
    // Binds the handler to its node: input and output are the node's records (owned by the node data).
    virtual void Setup(void* pInput, void* pOutput, MXRenderNode* pNode, MXRenderInterface* pInterface,
                       MXRenderPipelineImpl* pPipeline) = 0;
    // Before the pipeline's command buffers are generated, with every interface that records this frame
    // (the immediate one first).
    virtual void HandlerHook4(const std::vector<MXRenderInterface*>& /*interfaces*/) {}
    virtual void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) = 0;
    virtual void OnTask_Update(MXRenderInterface* pInterface) = 0;
    // Main thread, after the pipeline's previous frame has been generated.
    virtual void HandlerHook7(MXRenderInterface* /*pInterface*/) {}
    // False forces the node onto the immediate interface.
    virtual bool SupportsDeferredContext() { return true; }
    // True when OnTask_GenerateCommandBuffer records anything.
    virtual bool HasCommandBuffer() = 0;
    // True for the passes that draw the world (or prepare its drawing): with no world shown they rest.
    virtual bool DrawsTheWorld() const { return false; }
    // In place of OnTask_GenerateCommandBuffer while such a pass rests: whatever its outputs tell the
    // passes after it must still hold.
    virtual void OnTask_Rest(MXRenderInterface* /*pInterface*/) {}
};

// The output type of handlers that have none.
struct MXRenderNodeHandler_NoOutput
{
};

// A handler bound to its reflected input type (and output type, for the few that have one).
template <typename Input, typename Output = MXRenderNodeHandler_NoOutput>
class MXRenderNodeHandler_InOut : public MXRenderNodeHandler
{
public:
    void Setup(void* pInput, void* pOutput, MXRenderNode* pNode, MXRenderInterface* pInterface,
               MXRenderPipelineImpl* pPipeline) final
    {
        m_pInput = static_cast<Input*>(pInput);
        m_pOutput = static_cast<Output*>(pOutput);
        m_pNode = pNode;
        m_pPipeline = pPipeline;
        Init(pInterface);
    }
    // Caches what the handler needs from its pins; runs once per Setup.
    virtual void Init(MXRenderInterface* pInterface) = 0;

protected:
    Input* m_pInput = nullptr;   // never freed here
    Output* m_pOutput = nullptr; // null without an output type
    MXRenderNode* m_pNode = nullptr;
    MXRenderPipelineImpl* m_pPipeline = nullptr;
};

// Registers a handler class under its own name with parent "MXRenderNodeHandler"; in one .cpp.
#define MX_IMPLEMENT_RENDER_NODE_HANDLER(Class) MX_IMPLEMENT_TYPE(Class, MXRenderNodeHandler)
