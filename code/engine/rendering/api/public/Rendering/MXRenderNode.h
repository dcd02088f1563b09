// A render node: the run-time side of one node of a pipeline's template copy. It creates the node's
// handler by the class name the data gives and forwards the pipeline's per-frame calls to it; without a
// handler (unknown class, or skipped by the current config) every call does nothing. Nodes are made and
// owned by their pipeline. InitializeHandlers, ShutdownHandler and PrepareOnMainThread run on the main
// thread while no render job uses the pipeline; Update, BeginGenerate and GenerateCommandBuffer on the
// render job's thread.
#pragma once

#include <cstdint>
#include <vector>

class MXRenderInterface;
class MXRenderNodeHandler;
class MXRenderPipelineImpl;
class MXProjectData_Core_RenderNode;
class MXProjectData_Core_Raw_RenderPass;

class MXRenderNode
{
public:
    // The handler must have been shut down.
    virtual ~MXRenderNode() = default;
    virtual void InitializeHandlers(MXRenderInterface* pInterface, MXRenderPipelineImpl* pPipeline) = 0;
    virtual void ShutdownHandler() = 0;
    virtual const char* GetNodeType() const = 0;
    virtual const char* GetDisplayName() const = 0;
    // Appends every node reachable through dependencies once per frame id, each after its dependencies.
    virtual void CollectDependenciesFirst(uint32_t ulFrameId, std::vector<MXRenderNode*>& nodes) = 0;
    virtual void BeginGenerate(const std::vector<MXRenderInterface*>& interfaces) = 0;
    virtual void GenerateCommandBuffer(MXRenderInterface* pInterface) = 0;
    virtual void Update(MXRenderInterface* pInterface) = 0;
    virtual void PrepareOnMainThread(MXRenderInterface* pInterface) = 0;
    // False: the node must be generated on the immediate interface. True without a handler.
    virtual bool IsEnabled() = 0;
    // False without a handler.
    virtual bool HasCommandBuffer() = 0;
    virtual MXProjectData_Core_Raw_RenderPass* GetRenderPass() const = 0;
    virtual MXProjectData_Core_RenderNode* GetNodeData() const = 0;
};

class MXRenderNodeImpl final : public MXRenderNode
{
public:
    // The node data belongs to the pipeline's template copy.
    explicit MXRenderNodeImpl(MXProjectData_Core_RenderNode* pNodeData);
    ~MXRenderNodeImpl() override;

    // Creates a new handler of the data's class (a warning and no handler when the class is unknown, or
    // when the records are not of the types the handler reads) and sets it up with the node's input and
    // output records.
    void InitializeHandlers(MXRenderInterface* pInterface, MXRenderPipelineImpl* pPipeline) override;
    void ShutdownHandler() override;
    const char* GetNodeType() const override;
    const char* GetDisplayName() const override;
    void CollectDependenciesFirst(uint32_t ulFrameId, std::vector<MXRenderNode*>& nodes) override;
    void BeginGenerate(const std::vector<MXRenderInterface*>& interfaces) override;
    void GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    void Update(MXRenderInterface* pInterface) override;
    void PrepareOnMainThread(MXRenderInterface* pInterface) override;
    bool IsEnabled() override;
    bool HasCommandBuffer() override;
    MXProjectData_Core_Raw_RenderPass* GetRenderPass() const override;
    MXProjectData_Core_RenderNode* GetNodeData() const override { return m_pNodeData; }

    MXRenderNodeHandler* GetHandler() const { return m_pHandler; }
    bool DrawsTheWorld() const;
    // A frame in which a pass that draws the world rests.
    void Rest(MXRenderInterface* pInterface);
    void AddDependency(MXRenderNode* pNode) { m_apDependencies.push_back(pNode); }

private:
    bool HasRecordsOfItsHandler() const;

    uint32_t m_ulLastFrameId = 0xFFFFFFFFu;
    MXRenderNodeHandler* m_pHandler = nullptr; // one reference, owned
    MXProjectData_Core_RenderNode* m_pNodeData = nullptr;
    std::vector<MXRenderNode*> m_apDependencies;
};
