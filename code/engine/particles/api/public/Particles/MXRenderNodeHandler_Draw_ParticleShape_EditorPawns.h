// The particle pass: draws the particle effects that the visibility pass placed in the node's render pass.
// OnTask_Update culls and sorts the effects' layers (farthest first), reserves room for each in one
// shared dynamic vertex buffer and copies the live particles into it; OnTask_GenerateCommandBuffer draws
// them: ordinary layers into the particle output buffer, "goop" layers into the accumulation buffer (then
// combined into the output), distortion layers into the distortion buffer. With geometry shaders a
// particle is one point expanded by the shader, without them four corners drawn through an index buffer.
// Shaders, blend states and per-layer constants are prepared once per particle system and kept.
#pragma once

#include "Geometry/MXAABB.h"
#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXPlane.h"
#include "Geometry/MXVector4.h"
#include "Particles/MXParticleCopyDataJob.h"
#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"
#include "Rendering/MXProjectData_Core_RenderPipeline.h"
#include "Rendering/MXRenderNodeHandler.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class MXCompiledShaderPass;
class MXConstantBuffer;
class MXIndexBufferSource;
class MXRenderCamera;
class MXStateGroupBlend;
class MXStateGroupDepthStencil;
class MXTextureSource;
class MXVertexBufferSource;
struct MXConstantBufferBuilder;

class MXRenderNodeHandler_Draw_ParticleShape_EditorPawns final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_Draw_ParticleShape_EditorPawns_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_Draw_ParticleShape_EditorPawns)

    bool DrawsTheWorld() const override { return true; }

public:
    static constexpr uint32_t kShaderCount = 9;
    static constexpr uint32_t kGoopShader = 4;
    static constexpr uint32_t kMaxVertices = 0x8000;
    static constexpr uint32_t kIndexCount = 0x30000;
    static constexpr uint32_t kTextureSlots = 8;
    static constexpr uint32_t kConstantSlot = 2;
    // Pass kinds of a layer: the bits a drawing step's mask selects.
    static constexpr uint32_t kPassOrdinary = 1;
    static constexpr uint32_t kPassDistortion = 2;

    enum eTarget : uint32_t
    {
        TARGET_OUTPUT = 0,
        TARGET_ACCUM = 1,
        TARGET_DISTORTION = 3,
        TARGET_NONE = 4, // forces the next bind
    };

    // A compiled pass with its constants and pixel textures.
    struct tGroupBinding
    {
        MXCompiledShaderPass* m_pPass = nullptr;
        std::unique_ptr<MXConstantBuffer> m_pConstants;
        MXProjectData_Core_Raw_Texture* m_apTextures[kTextureSlots] = {};
    };

    struct tLayerRenderData
    {
        std::string m_strName;
        uint32_t m_ulShaderIndex = 0;
        uint32_t m_ulPassKinds = kPassOrdinary;
        tGroupBinding m_Main;
        tGroupBinding m_Combine;
        // The asset, not its device texture: that goes when the asset unloads and is asked for at each draw.
        MXProjectData_Core_Raw_Texture* m_pDiffuse = nullptr;
        MXStateGroupBlend* m_pBlend = nullptr;
        // How far a corner of the layer's quad lies from the particle's centre, in particle sizes; below 0
        // when the layer's pass may place its corners otherwise.
        float m_fCornerReach = -1.0f;
    };

    struct tSystemRenderData
    {
        const MXProjectData_Core_Raw_ParticleData* m_pData = nullptr;
        std::vector<tLayerRenderData> m_aLayers; // one per layer of the data, in its order
        bool m_bLocalSpace = false;              // any layer is: the system is never culled
        // The layers it was made from: data replaced at the same address is told apart by them.
        std::vector<const MXProjectData_Core_Raw_ParticleLayer*> m_apLayerSources;
        uint64_t m_uqLastSeenFrame = 0; // the collection that last met the system
    };
    // Systems no effect drew for this many collections are forgotten: their data may be gone.
    static constexpr uint64_t kForgetAfterFrames = 120;

    // One visible layer of one placed effect, in the order it is drawn.
    struct tDrawItem
    {
        uint32_t m_ulLayerIndex = 0;
        MXParticleLayer* m_pLayer = nullptr;
        tLayerRenderData* m_pRenderData = nullptr;
        float m_fSortKey = 0.0f;
        MXMatrix4x4 m_mPlacement;
        bool m_bDrawOnTop = false;
        float m_afCustomValues[4] = {};
        float m_afColorMultiplier[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    };

    struct tDrawCall
    {
        MXMatrix4x4 m_mWorld;
        MXMatrix4x4 m_mPlacement;
        bool m_bFlippedUV = false;
        float m_fSortKey = 0.0f;
        bool m_bGoop = false;
        uint32_t m_ulFirstVertex = 0;
        uint32_t m_ulParticleCount = 0;
        MXAABB m_Bounds;
        bool m_bDrawOnTop = false;
        float m_afCustomValues[4] = {};
        tLayerRenderData* m_pRenderData = nullptr;
    };

    ~MXRenderNodeHandler_Draw_ParticleShape_EditorPawns() override;

    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface* pInterface) override;
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    void OnTask_Rest(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    // The shader index (0..8) of a layer from its shader name and transparency.
    static uint32_t ShaderIndexFor(const std::string& strShaderName, bool bAdditive, bool bLocalSpace);
    // kPassDistortion for the distortion shaders, else kPassOrdinary.
    static uint32_t PassKindsFor(const std::string& strShaderName);
    // The texture of that name (lower-cased); "white" with a warning when missing, null when that is too.
    static MXProjectData_Core_Raw_Texture* GetTexture(const std::string& strName);
    // Writes the "name=values;name=values" parameters into the builder at the registers the pass's vertex
    // and pixel tables give them. A null pass is fatal.
    static void CreateConstantBufferFor(MXConstantBufferBuilder& builder, const MXCompiledShaderPass* pPass,
                                        const std::string& strParameters);

    // The steps of OnTask_Update. Items of the placed effects whose layers have live particles and are in
    // view, sorted farthest first.
    void CollectDrawItems(MXRenderInterface* pInterface,
                          const std::vector<MXProjectData_Core_Raw_RenderPass::tParticleEntry>& entries,
                          const tFrustum& frustum, const MXVector3& vCameraPosition);
    // Reserves room for the items in sort order (whole layers by capacity; a layer that does not fit is
    // left out) and plans their copies into pVertices (null: plan only).
    void PlanDraws(uint8_t* pVertices);
    // Runs the planned copies; each sets its draw call's particle count.
    void CopyParticles();

    // The corner reach of a layer drawn by the standard camera-facing pass: the longest offset of its quad's
    // corners around the centre (pivot and aspect), in particle sizes; -1 for any other layer.
    static float CornerReachFor(const MXProjectData_Core_Raw_ParticleLayer& layer, uint32_t ulShaderIndex);
    // Adds a camera-facing square around a view-space centre, reaching fReach along the view's x and y, to
    // a device rectangle (min x, min y, max x, max y) through the projection. False, the rectangle left as
    // it was, when a corner does not lie in front of the camera plane.
    static bool AddFacingSquare(const MXVector3& vViewCentre, float fReach, const MXMatrix4x4& mProjection,
                                float afDeviceRect[4]);
    // A device rectangle as whole pixels of a target (left, top, right, bottom; row 0 on top), widened by
    // two pixels each side for rounding and held to the target.
    static void DeviceRectToPixels(const float afDeviceRect[4], uint32_t ulWidth, uint32_t ulHeight,
                                   int32_t aiPixels[4]);
    // The world matrix a draw call's particles are drawn under: a local-space layer's orientation and
    // position (identity for world-space layers), moved by the placement's translation.
    static MXMatrix4x4 DrawnWorldMatrix(const tDrawCall& call);
    // Where the last update's ordinary particles can lie on the output buffer; false when only the whole
    // buffer is sure.
    bool GetParticleBounds(int32_t aiPixels[4]) const;

    // Geometry-shader expansion (true where the device has it). A request (any thread between frames)
    // takes effect at the next update, which rebuilds the buffers and takes the other passes.
    bool UsesGeometryShaders() const { return m_bGeometryShaders; }
    void RequestGeometryShaders(bool bEnable) { m_iRequestedGeometryShaders = bEnable ? 1 : 0; }
    const std::vector<tDrawItem>& GetDrawItems() const { return m_aDrawItems; }
    const std::vector<tDrawCall>& GetDrawCalls() const { return m_aDrawCalls; }
    uint32_t GetVertexCount() const { return m_ulVertexCount; }
    // Draws issued by the last command buffer.
    uint32_t GetDrawCount() const { return m_ulDrawCount; }
    // The cached render data of a system whose data is alive now; marks it seen in this collection.
    tSystemRenderData* GetSystemRenderData(MXRenderInterface* pInterface,
                                           const MXProjectData_Core_Raw_ParticleData* pData);
    std::size_t GetCachedSystemCount() const { return m_mapSystemRenderData.size(); }

private:
    void SetGeometryShaders(MXRenderInterface* pInterface, bool bEnable);
    void LookUpPasses();
    void CreateBuffers(MXRenderInterface* pInterface);
    void CreateLayerConstants(MXRenderInterface* pInterface, tGroupBinding& binding,
                              const MXProjectData_Core_Raw_ParticleLayer& layer);
    // Binds the target to be drawn into.
    void BindTarget(MXRenderInterface* pInterface, eTarget eTargetKind);
    // Clears the accumulation or output target unless it holds only its clear already.
    void ClearTarget(MXRenderInterface* pInterface, eTarget eTargetKind);
    // True when anything was drawn.
    bool DrawCalls(MXRenderInterface* pInterface, uint32_t ulPassMask);
    void DrawCall(MXRenderInterface* pInterface, const tDrawCall& call, uint32_t ulPassMask);
    void CombineGoop(MXRenderInterface* pInterface);
    // After the copies: the particles' rectangle on the output buffer under the camera of this update.
    void MeasureParticleBounds();

    MXRenderCamera* m_pCamera = nullptr;
    MXTextureSource* m_pOutput = nullptr;
    MXTextureSource* m_pAccum = nullptr;
    MXTextureSource* m_pDepth = nullptr;
    MXTextureSource* m_pDistortion = nullptr;
    MXTextureSource* m_pGBufferDepth = nullptr; // kept, not drawn with
    bool m_bGeometryShaders = false;
    std::atomic<int32_t> m_iRequestedGeometryShaders{-1}; // -1: no request
    MXCompiledShaderPass* m_apParticlePasses[kShaderCount] = {};
    MXCompiledShaderPass* m_apCombinePasses[kShaderCount] = {};
    MXCompiledShaderPass* m_pCombineGoopPass = nullptr;
    std::unique_ptr<MXStateGroupBlend> m_apBlendStates[kShaderCount];
    std::unique_ptr<MXStateGroupDepthStencil> m_pDepthTestState;
    std::unique_ptr<MXStateGroupDepthStencil> m_pNoDepthTestState;
    std::unique_ptr<MXVertexBufferSource> m_pVertexBuffer;
    std::unique_ptr<MXIndexBufferSource> m_pIndexBuffer;
    std::vector<MXParticleCopyTask> m_aCopyTasks;
    std::vector<MXParticleCopyOutput> m_aCopyOutputs;
    std::vector<tDrawItem> m_aDrawItems;
    // The sort's scratch, kept so its room is reused.
    struct tSortKey
    {
        float m_fKey;
        uint32_t m_ulIndex;
    };
    std::vector<tSortKey> m_aSortKeys;
    std::vector<tDrawItem> m_aSortedItems;
    std::vector<tDrawCall> m_aDrawCalls;
    uint32_t m_ulVertexCount = 0;
    uint32_t m_ulDrawCount = 0;
    eTarget m_eCurrentTarget = TARGET_NONE;
    // What this handler left in its accumulation and output targets. Untouched ones are cleared before the
    // first draw; while the world rests, only an output that still holds particles needs its clear.
    enum eContent : uint8_t
    {
        CONTENT_UNTOUCHED,
        CONTENT_CLEAR,
        CONTENT_DRAWN,
    };
    eContent m_eAccumContent = CONTENT_UNTOUCHED;
    eContent m_eOutputContent = CONTENT_UNTOUCHED;
    std::unordered_map<const MXProjectData_Core_Raw_ParticleData*, std::unique_ptr<tSystemRenderData>>
        m_mapSystemRenderData;
    std::unordered_map<std::string, MXVector4> m_mapGlobalParameters;
    std::unique_ptr<MXConstantBuffer> m_pCombineConstants;
    // From before a switch of passes, a rebuild or a prune: their constant buffers may still be the
    // device's current ones.
    std::vector<std::unique_ptr<tSystemRenderData>> m_apRetiredRenderData;
    uint64_t m_uqCollectFrame = 0;
    bool m_bParticleBounds = false;
    int32_t m_aiParticleBounds[4] = {};
    // The camera's matrices the bounds were measured with.
    MXMatrix4x4 m_mBoundsView;
    MXMatrix4x4 m_mBoundsProjection;
};
