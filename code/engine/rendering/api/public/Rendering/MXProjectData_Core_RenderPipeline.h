// Render pipelines as data. A pipeline is an ordered list of render nodes (each names its handler class
// and holds that handler's input and output records), named global pins through which the application
// feeds it, the render buffer sets it creates targets from and its quality config sets. Data flows through
// shared records: a node's input member, another node's output member and a global pin may point at the
// same pin data record; archives store it once, so the sharing survives saving, loading and cloning.
// Render passes are separate cross-referenced buckets that the visibility pass fills and nodes draw.
//
// Ownership: a pipeline owns its nodes, pins, buffer-set references and config sets, and the input,
// output and pin data records they reach (each freed once, however many point at it). Render passes,
// buffer sets, shader passes and textures belong to the resource that holds them.
#pragma once

#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"
#include "IO/MXReflectedObjCtorContext.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXTextureFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MXCompiledShaderPass_Ref;
class MXProjectData_Core_Raw_RenderShapeMesh;
class MXProjectData_Core_Raw_Texture;
class MXSkeletonPose;
class MXTypeInfo;

// One placement of a mesh shape that a drawing pass draws this frame; copied, so the pawn may change
// meanwhile.
struct MXVisibleMeshEntry
{
    static constexpr uint8_t kAllLayers = 255;

    MXMatrix4x4 m_mWorld;
    MXProjectData_Core_Raw_RenderShapeMesh* m_pShapeMesh = nullptr;
    uint8_t m_ucLayerIndex = kAllLayers;
    MXVector4 m_vShapeParams{0.0f, 0.0f, 0.0f, 0.0f};
    MXSkeletonPose* m_pSkeletonPose = nullptr; // null: drawn with identity bones
    uint8_t m_ucFlags = 0;                     // bits 0 and 1: editor highlight
};

// One placement of a point or spot light that the light pass draws this frame; a copy of the light
// shape's values.
struct MXVisibleLightEntry
{
    MXMatrix4x4 m_mWorld; // row 3 the position, row 0 the axis
    uint8_t m_ucFlags = 0;
    float m_fRadius = 0.0f;
    float m_fProjectionAngle = 0.0f; // degrees
    int32_t m_eLightType = 0;        // 0 point, 1 spot; others are not drawn
    uint8_t m_aucColor[4] = {};      // red, green, blue, alpha
    float m_fLightMultiplier = 0.0f; // negative: a negative light
};

// What the visibility pass puts into a render pass's frame slot; the slot owns it.
class MXRenderPassVisibleItem
{
public:
    virtual ~MXRenderPassVisibleItem() = default;
};

class MXProjectData_Core_Raw_RenderPass : public MXXRefObject<MXProjectData_Core_Raw_RenderPass>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_RenderPass)

    static constexpr uint32_t kFrameSlotCount = 3;

    struct tParticleEntry
    {
        const void* m_pParticle = nullptr;
        MXMatrix4x4 m_mWorld;
        bool m_bFlag0 = false;
        bool m_bFlag1 = false;
    };
    // A copy of one pawn's editor display items.
    struct tDebugItemList
    {
        std::vector<MXEditorPawnItem> m_aItems;
        uint8_t m_bFlag0 = 0;
        uint8_t m_bFlag1 = 0;
    };
    // One frame's visible set: written by the visibility pass in the slot after the current one, read by
    // command-buffer generation in the current one.
    struct tFrameSlot
    {
        std::vector<std::unique_ptr<MXRenderPassVisibleItem>> m_apVisibleItems;
        std::vector<MXVisibleMeshEntry> m_aMeshEntries;
        std::vector<MXVisibleLightEntry> m_aLightEntries;
        std::vector<tParticleEntry> m_aParticles;
        std::vector<tDebugItemList> m_aDebugItemLists;
        void Clear();
    };

    MXProjectData_Core_Raw_RenderPass() = default;
    ~MXProjectData_Core_Raw_RenderPass() override = default;
    MXProjectData_Core_Raw_RenderPass(const MXProjectData_Core_Raw_RenderPass&) = delete;
    MXProjectData_Core_Raw_RenderPass& operator=(const MXProjectData_Core_Raw_RenderPass&) = delete;

    tFrameSlot& GetCurrentSlot() { return m_aFrameSlots[m_ulFrameSlot]; }
    tFrameSlot& GetNextSlot() { return m_aFrameSlots[(m_ulFrameSlot + 1) % kFrameSlotCount]; }
    // At the end of a frame: clears the current slot (freeing its visible items) and moves on.
    void AdvanceFrameSlot();
    uint32_t GetFrameSlotIndex() const { return m_ulFrameSlot; }

    std::string m_strName;
    // Drawing passes pick by skinning and alpha test; a missing alpha-test variant falls back to the plain
    // one.
    MXCompiledShaderPass_Ref* m_pShader = nullptr;
    MXCompiledShaderPass_Ref* m_pShader_AlphaTest = nullptr;
    MXCompiledShaderPass_Ref* m_pShader_Skinned = nullptr;
    MXCompiledShaderPass_Ref* m_pShader_Skinned_AlphaTest = nullptr;
    bool m_bAddParticlesToVisible = false;
    bool m_bDebugPrimitivesToVisible = false;
    bool m_bLightPrimitivesToVisible = false;
    bool m_bShadowCastersToVisible = false;

private:
    uint32_t m_ulFrameSlot = 0;
    tFrameSlot m_aFrameSlots[kFrameSlotCount];
};

// The kind of a global pin; values 2 to 6 are unused.
enum eRenderNodePinType : int32_t
{
    RENDERNODEPIN_TEXTURE = 0,
    RENDERNODEPIN_SHADER = 1,
    RENDERNODEPIN_CAMERA = 7,
    RENDERNODEPIN_SWAPCHAIN = 8,
    RENDERNODEPIN_FLOAT = 9,
    RENDERNODEPIN_FLOAT2 = 10,
    RENDERNODEPIN_FLOAT3 = 11,
    RENDERNODEPIN_FLOAT4 = 12,
    RENDERNODEPIN_RENDERTARGET = 13,
    RENDERNODEPIN_BOOL = 14,
    RENDERNODEPIN_NONE = 15, // a pin made before a kind was chosen
};

// Pin data: the values pins and handler inputs and outputs share. The slots that are not stored are
// filled by the pipeline runtime.
class MXProjectData_Core_RenderNodePinData_Texture
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Texture)
    void* m_pRenderTexture = nullptr; // the texture's, or for a render-target pin the buffer's target
    MXProjectData_Core_Raw_Texture* m_pTexture = nullptr;
    // Runtime, set by the node that writes the buffer each frame. The swap chain's slot keeps the fields
    // below at the same place in both kinds of pin data.
    void* m_pSwapChainSlot = nullptr;
    // Its writer passed its input through untouched: readers take this texture instead of the buffer.
    void* m_pStandIn = nullptr;
    // Nothing was drawn into the buffer since its clear to transparent black (or since it was made): a pass
    // adding it over a target is skipped.
    bool m_bBlank = false;
    // Beyond this rectangle (left, top, right, bottom pixels, row 0 on top) the buffer holds only its clear:
    // a pass adding it over a target of its size may leave the rest out.
    bool m_bBounded = false;
    int32_t m_aiBounds[4] = {};
};
// Begins with the layout of texture pin data (back buffer, no texture asset), so the texture pins of
// drawing nodes can share it to draw into the back buffer.
class MXProjectData_Core_RenderNodePinData_SwapChain
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_SwapChain)
    void* m_pRenderTarget = nullptr;
    void* m_pUnused = nullptr;
    void* m_pSwapChain = nullptr;
    void* m_pStandIn = nullptr; // never set: the back buffer is always drawn
    bool m_bBlank = false;
    bool m_bBounded = false; // never set
    int32_t m_aiBounds[4] = {};
};
static_assert(offsetof(MXProjectData_Core_RenderNodePinData_SwapChain, m_pRenderTarget) ==
                      offsetof(MXProjectData_Core_RenderNodePinData_Texture, m_pRenderTexture) &&
                  offsetof(MXProjectData_Core_RenderNodePinData_SwapChain, m_pUnused) ==
                      offsetof(MXProjectData_Core_RenderNodePinData_Texture, m_pTexture) &&
                  offsetof(MXProjectData_Core_RenderNodePinData_SwapChain, m_pStandIn) ==
                      offsetof(MXProjectData_Core_RenderNodePinData_Texture, m_pStandIn) &&
                  offsetof(MXProjectData_Core_RenderNodePinData_SwapChain, m_bBlank) ==
                      offsetof(MXProjectData_Core_RenderNodePinData_Texture, m_bBlank) &&
                  offsetof(MXProjectData_Core_RenderNodePinData_SwapChain, m_bBounded) ==
                      offsetof(MXProjectData_Core_RenderNodePinData_Texture, m_bBounded) &&
                  offsetof(MXProjectData_Core_RenderNodePinData_SwapChain, m_aiBounds) ==
                      offsetof(MXProjectData_Core_RenderNodePinData_Texture, m_aiBounds),
              "texture pins read swap-chain pin data");
class MXProjectData_Core_RenderNodePinData_Shader
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Shader)
    std::string m_strShaderRef;
};
class MXProjectData_Core_RenderNodePinData_Bool
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Bool)
    bool m_bData = false;
};
class MXProjectData_Core_RenderNodePinData_Float
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Float)
    float m_fData = 0.0f;
};
class MXProjectData_Core_RenderNodePinData_Float2
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Float2)
    MXVector2 m_vData;
};
class MXProjectData_Core_RenderNodePinData_Float3
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Float3)
    MXVector3 m_vData;
};
class MXProjectData_Core_RenderNodePinData_Float4
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Float4)
    MXVector4 m_vData;
};
class MXProjectData_Core_RenderNodePinData_Camera
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderNodePinData_Camera)
    void* m_pRenderCamera = nullptr;
    void* m_pBoundCamera = nullptr;
    void* m_pSecondRenderCamera = nullptr;
};

class MXProjectData_Core_RenderNodePin
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderNodePin)

    MXProjectData_Core_RenderNodePin() = default;
    // A pin of the context's kind: named like the kind, holding a new zeroed record of the context's pin
    // data type. A context without a data type is fatal.
    explicit MXProjectData_Core_RenderNodePin(const MXReflectedObjCtorContext& context);
    // Frees the name only: the pipeline frees the pin data, which others may share.
    ~MXProjectData_Core_RenderNodePin() = default;
    MXProjectData_Core_RenderNodePin(const MXProjectData_Core_RenderNodePin&) = delete;
    MXProjectData_Core_RenderNodePin& operator=(const MXProjectData_Core_RenderNodePin&) = delete;

    // The editor's choices, one context per kind, appended in list order.
    static void GetPinContexts(std::vector<MXReflectedObjCtorContext*>& out, void* argument0, void* argument1,
                               void* argument2);

    eRenderNodePinType m_eType = RENDERNODEPIN_NONE;
    std::string m_strPinName; // found by exact, whole-name comparison
    void* m_pPinData = nullptr;
    MXReflectedDataType* m_pDataType = nullptr;
};

class MXProjectData_Core_RenderNode
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderNode)

    MXProjectData_Core_RenderNode() = default;
    // A node for the handler class, with new zeroed "<class>_Input" and "<class>_Output" records where
    // those reflected types exist.
    explicit MXProjectData_Core_RenderNode(const MXTypeInfo* handlerClass);
    explicit MXProjectData_Core_RenderNode(const char* szHandlerClass);
    // Frees its strings only: the pipeline frees the input and output records, which others may share.
    ~MXProjectData_Core_RenderNode() = default;
    MXProjectData_Core_RenderNode(const MXProjectData_Core_RenderNode&) = delete;
    MXProjectData_Core_RenderNode& operator=(const MXProjectData_Core_RenderNode&) = delete;

    std::string m_strNodeType; // the handler's class name
    std::string m_strDisplayName = "[UNNAMED]";
    void* m_pNodeInputData = nullptr;
    MXReflectedDataType* m_pInputNodeDataType = nullptr;
    void* m_pNodeOutputData = nullptr;
    MXReflectedDataType* m_pOutputNodeDataType = nullptr;
    MXProjectData_Core_Raw_RenderPass* m_pRenderPass = nullptr;
    bool m_bNewCommandBuffer = true; // not stored: every constructed node starts a command buffer
};

// One render target description. Pipelines needing the same buffer at the same size share one target.
class MXProjectData_Core_RenderBuffer
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderBuffer)

    struct tSizeKey
    {
        uint32_t m_ulWidth;
        uint32_t m_ulHeight;
        auto operator<=>(const tSizeKey&) const = default;
    };
    struct tSharedTarget
    {
        int32_t m_iUseCount = 0;
        void* m_pRenderTexture = nullptr;
    };

    MXProjectData_Core_RenderBuffer() = default;
    ~MXProjectData_Core_RenderBuffer() = default;
    MXProjectData_Core_RenderBuffer(const MXProjectData_Core_RenderBuffer&) = delete;
    MXProjectData_Core_RenderBuffer& operator=(const MXProjectData_Core_RenderBuffer&) = delete;

    // The target size for the application's resolution: (truncate(w × multiplier), truncate(h × multiplier)),
    // with w and h the application's when the buffer takes its resolution from it.
    tSizeKey GetTargetSize(uint32_t ulAppWidth, uint32_t ulAppHeight) const;
    // The shared target of that size, made by create on first use; each acquire counts one use.
    void* AcquireTarget(const tSizeKey& key, const std::function<void*(const tSizeKey&)>& create);
    // Gives back a use under the key it was acquired with; the last use destroys the target.
    void ReleaseTarget(const tSizeKey& key, const std::function<void(void*)>& destroy);
    const std::map<tSizeKey, tSharedTarget>& GetSharedTargets() const { return m_SharedTargets; }

    std::string m_strName; // found by exact, whole-name comparison
    uint32_t m_ulWidth = 0;
    uint32_t m_ulHeight = 0;
    tTextureFormat m_eFormat = FORMAT_RGBA;
    bool m_bGetResolutionFromAppResolution = true;
    float m_fResolutionMult = 1.0f;
    bool m_bUpdatedFromCPU = false; // a texture the CPU fills rather than a render target
    bool m_bDrawDebug = false;
    MXVector2 m_vDebugDrawPos;
    MXVector2 m_vDebugDrawSize{512.0f, 512.0f};

private:
    std::map<tSizeKey, tSharedTarget> m_SharedTargets;
};

class MXProjectData_Core_RenderBufferSet : public MXXRefObject<MXProjectData_Core_RenderBufferSet>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderBufferSet)

    MXProjectData_Core_RenderBufferSet() = default;
    ~MXProjectData_Core_RenderBufferSet() override;
    MXProjectData_Core_RenderBufferSet(const MXProjectData_Core_RenderBufferSet&) = delete;
    MXProjectData_Core_RenderBufferSet& operator=(const MXProjectData_Core_RenderBufferSet&) = delete;

    // The buffer of that exact name, or null.
    MXProjectData_Core_RenderBuffer* FindBuffer(const char* szName) const;

    std::string m_strName = "[DEFAULT]";
    MXArray<MXProjectData_Core_RenderBuffer*> m_apRenderBuffer; // owned
};

class MXProjectData_Core_RenderBufferSetRef
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderBufferSetRef)
    MXProjectData_Core_RenderBufferSet* m_pBufferSet = nullptr; // a cross-reference
};

class MXProjectData_Core_RenderPipeline : public MXXRefObject<MXProjectData_Core_RenderPipeline>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderPipeline)

    MXProjectData_Core_RenderPipeline() = default;
    ~MXProjectData_Core_RenderPipeline() override;
    MXProjectData_Core_RenderPipeline(const MXProjectData_Core_RenderPipeline&) = delete;
    MXProjectData_Core_RenderPipeline& operator=(const MXProjectData_Core_RenderPipeline&) = delete;

    // The global pin of that exact name, or null.
    MXProjectData_Core_RenderNodePin* FindPin(const char* szName) const;

    std::string m_strName;
    MXArray<MXProjectData_Core_RenderNode*> m_apNodes; // in execution order
    MXArray<MXProjectData_Core_RenderNodePin*> m_apGlobalPins;
    MXArray<MXProjectData_Core_RenderBufferSetRef*> m_apBufferSets;
    MXArray<MXProjectData_Core_RenderConfigSet*> m_apConfigSets;
};

// The raw data of a render-pipeline resource; owns everything its arrays point to.
class MXProjectData_Core_RenderPipeline_TopLevel
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderPipeline_TopLevel)

    MXProjectData_Core_RenderPipeline_TopLevel() = default;
    // Destroys the pipelines, then the buffer sets, then the render passes.
    ~MXProjectData_Core_RenderPipeline_TopLevel();
    MXProjectData_Core_RenderPipeline_TopLevel(const MXProjectData_Core_RenderPipeline_TopLevel&) = delete;
    MXProjectData_Core_RenderPipeline_TopLevel&
    operator=(const MXProjectData_Core_RenderPipeline_TopLevel&) = delete;

    MXArray<MXProjectData_Core_RenderBufferSet*> m_apRenderBuffetSets;
    MXArray<MXProjectData_Core_RenderPipeline*> m_apPipelines;
    MXArray<MXProjectData_Core_Raw_RenderPass*> m_apRenderPasses;
};

// Declares every pipeline type: the render pass, the top level (with the pipeline, nodes, buffer sets and
// config sets it reaches), the pin and the nine pin data types.
void MXDeclareRenderPipelineTypes();
