// The handlers that put the world's meshes into the G-buffer: the visibility pass (which pawns each render
// pass draws this frame, with their world transforms), the deferred material table (one small index per
// distinct set of lighting parameters, looked up by the lighting passes) and the geometry pass (the meshes
// of the visible set drawn with their materials). The visibility pass runs on the main thread in
// HandlerHook7; the other two on the render job.
#pragma once

#include "Foundation/MXGuid.h"
#include "Foundation/MXRefCounter.h"
#include "Geometry/MXPlane.h"
#include "Geometry/MXVector3.h"
#include "JobSystem/MXJob.h"
#include "Physics/MXPhysicsInterface.h"
#include "Rendering/Handlers/MXRenderNodeHandlerRecords.h"
#include "Rendering/MXRenderNodeHandler.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class MXConstantBuffer;
class MXCompiledShaderPass;
class MXRenderCamera;
class MXTextureSource;
class MXProjectData_Core_Raw_ActorEntry;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_EditorPawn;
class MXProjectData_Core_Raw_MXObjectTransform;
class MXProjectData_Core_Raw_Material;
class MXProjectData_Core_Raw_Mesh;
struct MXVisibleMeshEntry;
class MXProjectData_Core_Raw_MaterialTextureSlot;
class MXProjectData_Core_Raw_RenderPass;
class MXProjectData_Core_Raw_RenderShapeMeshLayer;
class MXCookedMeshDevice;
class MXShaderCachedSlot;
template <typename T> class MXArray;

// --- Deferred material table --------------------------------------------------------------------------

class MXRenderNodeHandler_LPP_Materials final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_LPP_Materials_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_LPP_Materials)

    bool DrawsTheWorld() const override { return true; }

    // The G-buffer keeps the index in one byte.
    static constexpr uint32_t kMaxEntries = 256;
    static constexpr uint32_t kTexelsPerEntry = 3;

    struct tTexel
    {
        float m_af[4];
    };
    using tEntryKey = std::array<tTexel, kTexelsPerEntry>;
    static_assert(sizeof(tEntryKey) == 48, "entries are compared as 48 bytes");

    // Hash of the 48 bytes: h = ((h >> 25) + b) ^ (h * 65), each byte taken as signed.
    static uint32_t HashEntry(const tEntryKey& key);
    // The three texels of a material's lighting parameters.
    static tEntryKey MakeEntry(const MXProjectData_Core_Raw_Material& material);

    // Rebuilds the table into the scratch from the materials (in order) and sets their indices. At most
    // ulTexelCapacity / 3 entries and kMaxEntries fit; later distinct materials get entry 0 with a warning
    // (once per build). Returns the number of entries.
    uint32_t BuildTable(const std::vector<void*>& materials, uint32_t ulTexelCapacity);
    const std::vector<tTexel>& GetTable() const { return m_aScratch; }

    void Init(MXRenderInterface* pInterface) override;
    // Rebuilds and uploads the table every frame.
    void OnTask_Update(MXRenderInterface* pInterface) override;
    void OnTask_GenerateCommandBuffer(MXRenderInterface*) override {}
    bool HasCommandBuffer() override { return false; }

private:
    struct tBucketEntry
    {
        tEntryKey m_Key;
        uint32_t m_ulIndex;
    };

    MXTextureSource* m_pTable = nullptr;
    std::vector<tTexel> m_aScratch;
    std::vector<void*> m_apMaterials;
    std::unordered_map<uint32_t, std::vector<tBucketEntry>> m_Buckets;
};

// --- Geometry pass --------------------------------------------------------------------------------------

class MXRenderNodeHandler_Draw_MeshShape_EditorPawns final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_Draw_MeshShape_EditorPawns_Input>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_Draw_MeshShape_EditorPawns)

    bool DrawsTheWorld() const override { return true; }

    static constexpr uint32_t kMaterialRegisters = 6;

    ~MXRenderNodeHandler_Draw_MeshShape_EditorPawns() override;

    // The layers [first, end) of the first LOD an entry draws: all for 255, else the one of that index,
    // none when the index is past the layers.
    static void GetLayerRange(uint8_t ucLayerIndex, uint32_t ulLayerCount, uint32_t& ulFirst,
                              uint32_t& ulEnd);
    // The layer's cooked mesh on the device; null (after asking for its load) while it is not bound.
    static MXRefPtr<MXCookedMeshDevice>
    AcquireLayerMesh(const MXProjectData_Core_Raw_RenderShapeMeshLayer& layer);
    // Whether a layer mesh is drawn with the skinned shaders: under a pose and with bone streams. A rigid
    // mesh swapped onto an animated actor has no bone inputs for those shaders to read.
    static bool DrawsSkinned(const MXVisibleMeshEntry& entry, const MXProjectData_Core_Raw_Mesh& mesh);
    // Streams and indices of the mesh bound for the current pass.
    static void BindLayerMesh(MXRenderInterface* pInterface, MXCookedMeshDevice& device);
    // Draws the layer's sub-mesh, or the whole mesh when the sub-mesh index is past the mesh's.
    static void DrawLayerRange(MXRenderInterface* pInterface, MXCookedMeshDevice& device,
                               const MXProjectData_Core_Raw_RenderShapeMeshLayer& layer);
    // The six material registers (x, y, z, w each) of a material.
    static void MakeMaterialRegisters(const MXProjectData_Core_Raw_Material& material,
                                      float afOut[kMaterialRegisters][4]);
    // Maps the material's texture slots to the pass's pixel texture inputs, once per pass. Two recorders
    // may reach one slot at the same time: the second waits for the first's table.
    static void EnsureShaderCachedSlot(MXCompiledShaderPass* pPass, MXShaderCachedSlot& slot,
                                       const MXArray<MXProjectData_Core_Raw_MaterialTextureSlot*>& slots);
    // The pass a layer of the material is drawn with in the render pass: default or skinned, the
    // alpha-test variant when the material tests alpha and the pass has one, a binding's own pass; null
    // draws nothing. Resolving requests the passes that are not loaded yet.
    static MXCompiledShaderPass* ChoosePass(MXProjectData_Core_Raw_RenderPass* pRenderPass,
                                            MXProjectData_Core_Raw_Material* pMaterial, bool bSkinned,
                                            MXShaderCachedSlot** ppSlot);

    void Init(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface* pInterface) override;
    void OnTask_GenerateCommandBuffer(MXRenderInterface* pInterface) override;
    bool HasCommandBuffer() override { return true; }

    uint32_t GetUpdateCount() const { return m_ulUpdateCount; }
    // Draw calls of the last recording.
    uint32_t GetDrawCount() const { return m_ulDrawCount; }

private:
    uint32_t m_ulUpdateCount = 0;
    uint32_t m_ulDrawCount = 0;
    MXTextureSource* m_apTargets[4] = {};
    MXTextureSource* m_pDepth = nullptr;
    MXRenderCamera* m_pCamera = nullptr;
    MXConstantBuffer* m_pIdentityPalette = nullptr;
    MXConstantBuffer* m_pSkinnedPalette = nullptr;
    MXConstantBuffer* m_pObjectConstants = nullptr;
};

// --- Visibility -----------------------------------------------------------------------------------------

// Which pawns of one slice passed one view's test: indices within the slice.
struct MXPawnFrustumBatch
{
    MXPawnFrustumBatch() { m_aulIndices.reserve(128); }
    int32_t m_iTested = 0;
    int32_t m_iOutsideFrustum = 0;
    int32_t m_iOutsideBoth = 0;
    int32_t m_iOutsideRegions = 0;
    std::vector<uint32_t> m_aulIndices;
};

// Tests one slice of pawns against a view's six planes and the active update regions; writes only its
// own batch record and the slice's pawns.
class MXCalculatePawnFrustumCheckJob final : public MXJob
{
public:
    static constexpr float kShadowMargin = 1000.0f;

    MXCalculatePawnFrustumCheckJob() = default;
    // Points the job at its slice; a job is set again for every run (the caller waits for it in between).
    void Set(const tFrustum& frustum, uint32_t ulViewIndex, MXProjectData_Core_Raw_EditorPawn* const* ppPawns,
             int32_t iCount, MXPawnFrustumBatch* pResult, uint64_t uqActiveRegions);
    void Run() override;
    const char* GetName() const override { return "MXCalculatePawnFrustumCheckJob"; }
    // The work of one job, on the calling thread.
    static void CheckPawns(const tFrustum& frustum, uint32_t ulViewIndex,
                           MXProjectData_Core_Raw_EditorPawn* const* ppPawns, int32_t iCount,
                           MXPawnFrustumBatch* pResult, uint64_t uqActiveRegions);

private:
    const tFrustum* m_pFrustum = nullptr;
    uint32_t m_ulViewIndex = 0;
    MXProjectData_Core_Raw_EditorPawn* const* m_ppPawns = nullptr;
    int32_t m_iCount = 0;
    MXPawnFrustumBatch* m_pResult = nullptr;
    uint64_t m_uqActiveRegions = 0;
};

// The user data of a physics actor that mirrors one drawn instance: which pawn, and the instance's key.
class MXEditorPhysicsEntry final : public MXRefCounter
{
public:
    MXProjectData_Core_Raw_EditorPawn* m_pPawn = nullptr;
    uint64_t m_uqInstanceKey = 0;
};

class MXRenderNodeHandler_CalculateVisiblePawns final
    : public MXRenderNodeHandler_InOut<MXRenderNodeHandler_CalculateVisiblePawns_Input,
                                       MXRenderNodeHandler_CalculateVisiblePawns_Output>
{
    MX_DECLARE_TYPE(MXRenderNodeHandler_CalculateVisiblePawns)

    bool DrawsTheWorld() const override { return true; }

    static constexpr uint32_t kBatchSize = 600;

    // The active update regions as a mask of area bits; all bits without a world. The game logic installs
    // it; main thread.
    static void SetActiveRegionSource(std::function<uint64_t()> source);
    static uint64_t GetActiveRegions();
    // The key under which a transform's physics mirror is kept: its own address for a pawn's own
    // transform, the address of its identity for a generated instance.
    static uint64_t GetInstanceKey(const MXProjectData_Core_Raw_MXObjectTransform* transform);

    ~MXRenderNodeHandler_CalculateVisiblePawns() override;

    void Init(MXRenderInterface* pInterface) override;
    // Empties each target pass's current set and moves it on to the set written last.
    void HandlerHook4(const std::vector<MXRenderInterface*>& interfaces) override;
    // Gathers, culls and distributes the next frame's visible sets.
    void HandlerHook7(MXRenderInterface* pInterface) override;
    void OnTask_Update(MXRenderInterface*) override {}
    void OnTask_GenerateCommandBuffer(MXRenderInterface*) override {}
    bool HasCommandBuffer() override { return false; }

    void SetThreadedFrustumChecks(bool bThreaded) { m_bThreadedFrustumChecks = bThreaded; }
    void SetCamera(MXRenderCamera* pCamera) { m_pCamera = pCamera; }
    void SetTargetRenderPasses(std::vector<MXProjectData_Core_Raw_RenderPass*> passes)
    {
        m_apTargetRenderPasses = std::move(passes);
    }
    // Mirrors go to this actor interface instead of the physics process's (null: the process's).
    void SetPhysicsActorInterface(MXPhysicsActorInterface* pActors) { m_pPhysicsActors = pActors; }
    const std::vector<MXProjectData_Core_Raw_EditorPawn*>& GetVisiblePawns() const
    {
        return m_apVisiblePawns;
    }
    uint32_t GetPhysicsMirrorCount() const { return static_cast<uint32_t>(m_mapEditorPhysics.size()); }
    MXPhysicsActor* FindPhysicsMirror(uint64_t uqInstanceKey) const;

    // The steps of HandlerHook7 for view ulViewIndex, in its order.
    // Empties the pawns' lists for the view and collects the project data's pawns: the active layers of
    // the worlds the view shows (one instance per world), the prefabs the view shows or that shown entries
    // instance, and the instances that prefab entries place.
    void Gather(uint32_t ulViewIndex);
    // Runs the frustum checks of view ulViewIndex over the pawns (inline or on the workers) and appends
    // the listed ones to the visible pawns.
    void RunFrustumChecks(const tFrustum& frustum, uint32_t ulViewIndex,
                          const std::vector<MXProjectData_Core_Raw_EditorPawn*>& pawns);
    // Keeps one physics actor per drawn instance of the pawns that ask for one (or of all with debug
    // inspection on); removes the actors of instances no longer drawn.
    void UpdatePhysicsMirror(uint32_t ulViewIndex);
    // Writes the visible pawns' mesh and light entries and debug items into the next set of every target
    // pass.
    void Distribute(uint32_t ulViewIndex);
    // Fills the main-light, secondary-light and gradient-region pins from the lighting elements.
    void PublishLighting();

private:
    struct tPhysicsRecord
    {
        MXPhysicsActor* m_pActor = nullptr; // the creation's reference, given back by RemoveActor
        MXVector3 m_vScale;
        MXRefPtr<MXEditorPhysicsEntry> m_pEntry;
        std::unique_ptr<MXPhysicsMeshSource> m_pMeshSource;
        uint32_t m_ulSeenStamp = 0;
    };

    void Refresh(MXProjectData_Core_Raw_MXObjectTransform* transform);
    // A placement of S under I with the stable identity (owner, id), made for the view's gather.
    MXProjectData_Core_Raw_MXObjectTransform*
    MakeInstance(const MXProjectData_Core_Raw_MXObjectTransform& source,
                 const MXProjectData_Core_Raw_MXObjectTransform& instance, const void* owner, uint64_t uqId,
                 uint32_t ulViewIndex);
    void CollectPrefabPawns(MXProjectData_Core_Raw_ActorPrefab* prefab, uint32_t ulViewIndex);
    void ExpandPrefabForPawn(MXProjectData_Core_Raw_ActorPrefab* prefab,
                             MXProjectData_Core_Raw_EditorPawn* pawn, MXProjectData_Core_Raw_EditorPawn* root,
                             uint32_t ulViewIndex);
    void WarnCircular(const MXProjectData_Core_Raw_ActorPrefab* prefab);
    MXPhysicsActorInterface* GetPhysicsActors() const;
    void RemoveAllMirrors();

    uint32_t m_ulFrameStamp = 0;
    MXRenderCamera* m_pCamera = nullptr;
    bool m_bThreadedFrustumChecks = false;
    uint32_t m_ulJobGroup = 0xFFFFFFFFu;
    const bool* m_pbDebugInspect = nullptr;
    MXPhysicsActorInterface* m_pPhysicsActors = nullptr;
    std::vector<MXProjectData_Core_Raw_RenderPass*> m_apTargetRenderPasses;
    std::vector<MXProjectData_Core_Raw_EditorPawn*> m_apVisiblePawns;
    std::vector<MXProjectData_Core_Raw_MXObjectTransform*> m_apFreeTransforms; // owned
    // The placements made for each view in its last gather: back to the pool at the view's next one.
    std::vector<MXProjectData_Core_Raw_MXObjectTransform*>
        m_aapUsedTransforms[MXProjectData_Core_Raw_EditorPawn::kViewCount];
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_MXObjectTransform>> m_apAllTransforms;
    std::unordered_set<const MXProjectData_Core_Raw_MXObjectTransform*> m_OwnedTransforms;
    std::unordered_map<uint64_t, tPhysicsRecord> m_mapEditorPhysics;
    // An instance's identity by its owner and placement key, found with one lookup a frame.
    struct tInstanceKey
    {
        const void* m_pOwner;
        uint64_t m_uqId;
        bool operator==(const tInstanceKey&) const = default;
    };
    struct tInstanceKeyHash
    {
        size_t operator()(const tInstanceKey& key) const
        {
            return std::hash<uint64_t>()(reinterpret_cast<uintptr_t>(key.m_pOwner) * 0x9E3779B97F4A7C15ull ^
                                         key.m_uqId);
        }
    };
    std::unordered_map<tInstanceKey, MXGuid, tInstanceKeyHash> m_mapInstanceGuids;
    // A view's gather makes its instances in the same order frame after frame: the identities in the order
    // of its last gather, so a steady scene finds each without a map lookup.
    struct tInstanceMemo
    {
        tInstanceKey m_Key;
        MXGuid* m_pGuid;
    };
    std::vector<tInstanceMemo> m_aaInstanceMemo[MXProjectData_Core_Raw_EditorPawn::kViewCount];
    uint32_t m_aulInstanceCursor[MXProjectData_Core_Raw_EditorPawn::kViewCount] = {};
    std::vector<MXProjectData_Core_Raw_ActorPrefab*> m_apExpansionPath; // prefabs being expanded
    std::unordered_set<const void*> m_WarnedCircular;
    std::vector<void*> m_apRegistered;
    std::vector<void*> m_apScratch;
    std::vector<void*> m_apLayers;
    std::vector<void*> m_apPrefabs;
    std::vector<MXProjectData_Core_Raw_ActorEntry*> m_apEntryStack;
    std::vector<MXProjectData_Core_Raw_EditorPawn*> m_apCandidates;
    std::vector<void*> m_apElements;
    std::vector<MXPawnFrustumBatch> m_aBatches;
    std::vector<MXRefPtr<MXCalculatePawnFrustumCheckJob>> m_apJobs; // kept and set again each run
};
