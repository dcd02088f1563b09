/*
 * Finds the pawns that one camera's view should draw, places them, and hands them to the render
 * passes. HandlerHook7 runs the steps in order: Gather walks worlds, layers and prefabs and makes
 * placements, RunFrustumChecks adds the remaining registered pawns, and then lighting pins,
 * physics mirrors and pass lists are filled. The steps share m_apVisiblePawns, the per-view
 * instance lists stored on the pawns, and a frame stamp that marks what is up to date. Init must
 * have run first, since it looks up the camera and the target passes.
 */
#include "Animation/MXAnimationData.h"
#include "Animation/MXAnimationInterface.h"
#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "JobSystem/MXJobSystem.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Geometry.h"
#include "Rendering/MXLightingSources.h"
#include "Rendering/MXParticleInterface.h"
#include "Rendering/MXPhysicsMeshSource_RawMesh.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderNode.h"
#include "ResourceSystem/MXResourceSystem.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_CalculateVisiblePawns)

namespace
{
// These bits live in a pawn's m_ulVisibility. Where the frustum check sets this bit, it sets the
// shadow-range bit too.
constexpr uint32_t kInFrustum = 1u << 0;
// Set for pawns inside the frustum or within kShadowMargin of it, because something just out of
// sight can still throw a shadow into the picture.
constexpr uint32_t kInShadowRange = 1u << 1;
// The frustum check leaves this bit as it finds it. Distribute reads it to keep a pawn out of
// shadow caster passes.
constexpr uint32_t kNoShadow = 1u << 2;
constexpr uint32_t kAllViews = 0xFFFFFFFFu;

// One source is shared by all handlers. Being a local static, it is built on first use, so it can
// be set during start-up regardless of the order in which other globals are initialised.
std::function<uint64_t()>& ActiveRegionSource()
{
    static std::function<uint64_t()> s_Source;
    return s_Source;
}

// The mesh's bounds placed by the world matrix, as the centre and half extents of the box of its eight
// transformed corners: each world half extent is the sum of the local ones weighted by the matrix's
// absolute values. False for an inverted (empty) box, which has no centre.
bool WorldCentreAndExtent(const MXAABB& local, const MXMatrix4x4& world, MXVector3& centre, MXVector3& extent)
{
    // Written as a negated test so that a NaN bound is refused along with min > max. A flat box,
    // with min equal to max on an axis, is accepted.
    if (!(local.m_vMin.x <= local.m_vMax.x && local.m_vMin.y <= local.m_vMax.y && local.m_vMin.z <= local.m_vMax.z))
        return false;
    centre = world.TransformPoint((local.m_vMin + local.m_vMax) * 0.5f);
    const MXVector3 half = (local.m_vMax - local.m_vMin) * 0.5f;
    const float(&m)[4][4] = world.m_af;
    // Column j of the matrix feeds world axis j. For a quarter turn about z, half extents (2, 1,
    // 0.5) become (1, 2, 0.5). The absolute values keep opposite signs from cancelling, which
    // would make the box too small.
    extent = {std::fabs(m[0][0]) * half.x + std::fabs(m[1][0]) * half.y + std::fabs(m[2][0]) * half.z,
              std::fabs(m[0][1]) * half.x + std::fabs(m[1][1]) * half.y + std::fabs(m[2][1]) * half.z,
              std::fabs(m[0][2]) * half.x + std::fabs(m[1][2]) * half.y + std::fabs(m[2][2]) * half.z};
    return true;
}

// The same bounds as a box of the eight transformed corners (an inverted box keeps what they give).
MXAABB WorldBox(const MXAABB& local, const MXMatrix4x4& world)
{
    MXAABB box;
    // The low three bits of the corner number choose max over min for x, y and z. Corner 5, binary
    // 101, takes max x, min y and max z.
    for (uint32_t corner = 0; corner < 8; ++corner)
        box.AddPoint(world.TransformPoint({corner & 1 ? local.m_vMax.x : local.m_vMin.x,
                                           corner & 2 ? local.m_vMax.y : local.m_vMin.y,
                                           corner & 4 ? local.m_vMax.z : local.m_vMin.z}));
    return box;
}

// The light a pawn stands for: its owner is a light shape, or an actor entry with one.
const MXLightShapeParams* LightOf(const MXProjectData_Core_Raw_EditorPawn* pawn)
{
    // Gives null when no lighting source is registered or the pawn has no owner, and callers then
    // treat the pawn as something other than a light.
    const MXLightingSources* sources = MXLightingSources::Get();
    return sources && pawn->m_pOwner ? sources->AsLightShape(pawn->m_pOwner, pawn->m_pOwnerType) : nullptr;
}

// The pawn points at the slot that holds the mesh, not at the mesh. A mesh swapped in its slot is
// therefore seen here at once, and ExpandPrefabForPawn can point the pawn at a different slot.
MXProjectData_Core_Raw_RenderShapeMesh* ShapeOf(const MXProjectData_Core_Raw_EditorPawn* pawn)
{
    return pawn->m_ppMesh ? *pawn->m_ppMesh : nullptr;
}

// Returns a reference on purpose: PublishLighting stores the address of this matrix in a pin,
// which a returned copy would leave dangling.
const MXMatrix4x4& WorldMatrixOf(const MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    return transform->m_WorldTransform->m_mScaled;
}

// Whether the pass draws a shape: a material binding for the pass with a shader, or else any of the
// pass's own shaders.
bool PassDrawsShape(const MXProjectData_Core_Raw_RenderPass* pass,
                    const MXProjectData_Core_Raw_RenderShapeMesh* shape)
{
    // Looks at the first level of detail and expects it to exist. Distribute checks that before
    // calling.
    for (const MXProjectData_Core_Raw_RenderShapeMeshLayer* layer : shape->m_apLods[0]->m_apLayers)
    {
        if (!layer || !layer->m_pMesh || !layer->m_pMaterial)
            continue;
        const MXProjectData_Core_Raw_MaterialPassBinding* binding = layer->m_pMaterial->FindBinding(pass);
        if (binding && binding->m_pShader)
            return true;
    }
    // Reached when no layer offers a binding with a shader. A shape whose layers are empty or lack
    // materials can thus still be drawn with a shader of the pass.
    return pass->m_pShader || pass->m_pShader_AlphaTest || pass->m_pShader_Skinned ||
           pass->m_pShader_Skinned_AlphaTest;
}
} // namespace

// --- Frustum-check job ------------------------------------------------------------------------------------

void MXCalculatePawnFrustumCheckJob::Set(const tFrustum& frustum, uint32_t ulViewIndex,
                                         MXProjectData_Core_Raw_EditorPawn* const* ppPawns, int32_t iCount,
                                         MXPawnFrustumBatch* pResult, uint64_t uqActiveRegions)
{
    // Stores pointers and copies nothing but the plain numbers. The frustum, the pawn array and
    // the result record must outlive Run, which RunFrustumChecks ensures by waiting for the jobs.
    m_pFrustum = &frustum;
    m_ulViewIndex = ulViewIndex;
    m_ppPawns = ppPawns;
    m_iCount = iCount;
    m_pResult = pResult;
    m_uqActiveRegions = uqActiveRegions;
}

void MXCalculatePawnFrustumCheckJob::Run()
{
    // A job that was not given a frustum through Set does nothing.
    if (m_pFrustum)
        CheckPawns(*m_pFrustum, m_ulViewIndex, m_ppPawns, m_iCount, m_pResult, m_uqActiveRegions);
}

void MXCalculatePawnFrustumCheckJob::CheckPawns(const tFrustum& frustum, uint32_t ulViewIndex,
                                                MXProjectData_Core_Raw_EditorPawn* const* ppPawns,
                                                int32_t iCount, MXPawnFrustumBatch* pResult,
                                                uint64_t uqActiveRegions)
{
    const MXPlane* planes = frustum.m_aPlanes;
    const uint32_t viewBit = 1u << ulViewIndex;
    // A box with centre c and half extents e reaches |n|.e toward a plane past n.c + d: its farthest
    // corner. Both tests (the box, and the box grown by the shadow margin) come from one walk of the planes.
    MXVector3 absNormals[6];
    float marginReach[6];
    for (uint32_t p = 0; p < 6; ++p)
    {
        absNormals[p] = {std::fabs(planes[p].a), std::fabs(planes[p].b), std::fabs(planes[p].c)};
        // Growing a box by a margin on all three axes adds that margin times the sum of the
        // normal's absolute components to its reach. With normal (0.6, 0.8, 0) and a margin of 10,
        // the reach grows by 14.
        marginReach[p] = kShadowMargin * (absNormals[p].x + absNormals[p].y + absNormals[p].z);
    }
    for (int32_t i = 0; i < iCount; ++i)
    {
        MXProjectData_Core_Raw_EditorPawn* pawn = ppPawns[i];
        // Collected pawns already got their placements in Gather. Testing them again would list
        // them twice and add a second instance.
        if (!(pawn->m_ulViewMask & viewBit) || pawn->m_bCollected)
            continue;
        // Pawns without a region mask are not culled and go straight to the branch that marks them
        // visible.
        if (pawn->m_puqUpdateRegionMask)
        {
            // Clears just the two results of this test, so a pawn that fails below ends with both
            // off and kNoShadow survives. A pawn has one set of bits for all views, so they must
            // be used before another view is checked.
            pawn->m_ulVisibility &= ~(kInFrustum | kInShadowRange);
            ++pResult->m_iTested;
            // One region in common is enough. A pawn with none is left out of the result
            // altogether, unlike one that merely fails the frustum test, which is still listed
            // with its bits off.
            if (!(uqActiveRegions & *pawn->m_puqUpdateRegionMask))
            {
                ++pResult->m_iOutsideRegions;
                continue;
            }
            const MXProjectData_Core_Raw_RenderShapeMesh* shape = ShapeOf(pawn);
            MXVector3 centre;
            MXVector3 extent;
            if (shape && pawn->m_pTransform &&
                WorldCentreAndExtent(shape->GetBounds(), WorldMatrixOf(pawn->m_pTransform), centre, extent))
            {
                bool inFrustum = true;
                bool inShadowRange = true;
                for (uint32_t p = 0; p < 6; ++p)
                {
                    // The signed distance of the box's farthest corner from the plane. A centre at
                    // -3 with a reach of 2 gives -1, so the box lies fully behind. With a margin
                    // reach of 5 the sum is 4, and the pawn stays in shadow range.
                    const float reach = planes[p].GetDistance(centre) + absNormals[p].x * extent.x +
                                        absNormals[p].y * extent.y + absNormals[p].z * extent.z;
                    if (reach > 0.0f)
                        continue;
                    // No break yet: a later plane may still rule out the shadow range as well.
                    inFrustum = false;
                    if (reach + marginReach[p] <= 0.0f)
                    {
                        inShadowRange = false;
                        break;
                    }
                }
                if (inFrustum)
                    pawn->m_ulVisibility |= kInFrustum | kInShadowRange;
                else
                {
                    // A pawn outside both volumes is counted here and again in m_iOutsideBoth, so
                    // the two totals overlap.
                    ++pResult->m_iOutsideFrustum;
                    if (inShadowRange)
                        pawn->m_ulVisibility |= kInShadowRange;
                    else
                        ++pResult->m_iOutsideBoth;
                }
            }
            else if (shape && pawn->m_pTransform)
            {
                // Inverted bounds have no usable centre, so they take this slower route through
                // the eight corners and the library's overlap test. The bits and counters follow
                // the same rules as above.
                MXAABB box = WorldBox(shape->GetBounds(), WorldMatrixOf(pawn->m_pTransform));
                if (MXFrustumOverlapsAABB(planes, box))
                    pawn->m_ulVisibility |= kInFrustum | kInShadowRange;
                else
                {
                    ++pResult->m_iOutsideFrustum;
                    const MXVector3 margin{kShadowMargin, kShadowMargin, kShadowMargin};
                    // Moves both corners outward by the margin, which is what marginReach stands
                    // for in the faster test.
                    box.m_vMin = box.m_vMin - margin;
                    box.m_vMax = box.m_vMax + margin;
                    if (MXFrustumOverlapsAABB(planes, box))
                        pawn->m_ulVisibility |= kInShadowRange;
                    else
                        ++pResult->m_iOutsideBoth;
                }
            }
            else if (const MXLightShapeParams* light = pawn->m_pTransform ? LightOf(pawn) : nullptr)
            {
                // A light is seen while any of its sphere is in front of every plane.
                const MXVector3 centre = WorldMatrixOf(pawn->m_pTransform).GetTranslation();
                // The sphere test stops at the first plane that rejects it. With a radius of 5, a
                // centre 4 behind a plane still passes, as -4 is greater than -5, while one 6
                // behind does not.
                bool inside = true;
                for (uint32_t p = 0; p < 6 && inside; ++p)
                    inside = planes[p].GetDistance(centre) > -light->m_fRadius;
                // Lights get no shadow margin: they are either in both ranges or in neither. A
                // rejected light is not added to the outside counters.
                if (inside)
                    pawn->m_ulVisibility |= kInFrustum | kInShadowRange;
            }
        }
        else
            pawn->m_ulVisibility |= kInFrustum | kInShadowRange;
        // Culled pawns are listed too, and Distribute sorts them out by their bits. The index
        // counts from the first pawn of this batch, so the caller has to add the batch's start.
        pResult->m_aulIndices.push_back(static_cast<uint32_t>(i));
        // A pawn checked here stands at its own transform, which becomes its instance for the
        // view. Jobs write to the pawns and the record of their own batch, which is why no lock is
        // taken.
        if (pawn->m_pTransform)
            pawn->m_aInstances[ulViewIndex].push_back(pawn->m_pTransform);
    }
}

// --- Handler ----------------------------------------------------------------------------------------------

namespace
{
// The pose of a mesh entry lives as long as the set that holds the entry.
class MXVisiblePose final : public MXRenderPassVisibleItem
{
public:
    // Takes ownership of the pose. Mesh entries in the same slot hold the bare pointer, so this
    // item has to stay in the slot for as long as they do.
    explicit MXVisiblePose(MXSkeletonPose* pose) : m_pPose(pose) {}
    std::unique_ptr<MXSkeletonPose> m_pPose;
};

// Expects a matrix without scale, because the axes of a scaled one do not describe a pure
// rotation.
MXQuaternion RotationOf(const MXMatrix4x4& rigid)
{
    MXQuaternion rotation;
    rotation.SetFromMatrix3x3(rigid.GetMatrix3x3());
    return rotation;
}

// The mesh a mirror's shape is made of: the collision mesh when asked for in the editor, else the first
// layer's mesh, else the collision mesh.
MXProjectData_Core_Raw_Mesh* MirrorMesh(const MXProjectData_Core_Raw_RenderShapeMesh& shape,
                                        bool useCollisionMesh)
{
    // The request for the collision mesh is honoured while the global info flag is on; otherwise
    // the choice falls through to the drawn mesh.
    if (useCollisionMesh && shape.m_pCollisionMesh && MXGetGlobalInfoFlag())
        return shape.m_pCollisionMesh;
    const MXProjectData_Core_Raw_RenderShapeMeshLod* lod =
        shape.m_apLods.empty() ? nullptr : shape.m_apLods[0];
    const MXProjectData_Core_Raw_RenderShapeMeshLayer* layer =
        lod && !lod->m_apLayers.empty() ? lod->m_apLayers[0] : nullptr;
    if (layer && layer->m_pMesh)
        return layer->m_pMesh;
    // May be null when the shape has neither mesh, and UpdatePhysicsMirror then makes no mirror.
    return shape.m_pCollisionMesh;
}

// The run-time skeleton the entries of a skinned pawn are posed on: the shape's own (made once and kept
// on the skeleton data), else the one of the pawn's pose.
const MXSkeleton* EntrySkeleton(const MXProjectData_Core_Raw_RenderShapeMesh& shape,
                                const MXSkeletonPose& pose)
{
    // Reads the first level of detail without a check, relying on Distribute having tested it.
    MXProjectData_Core_Raw_AnimationSkeleton* data = shape.m_apLods[0]->m_pSkeleton;
    if (data)
    {
        // If there is no animation interface yet, or it returns nothing, the field stays null and
        // the next call tries again. Meanwhile the skeleton of the pawn's pose is used.
        if (!data->m_pRunSkeleton)
            if (MXAnimationInterface* animation = MXAnimationInterface::GetInstance())
                data->m_pRunSkeleton = animation->CreateSkeleton(data);
        if (data->m_pRunSkeleton)
            return data->m_pRunSkeleton;
    }
    return pose.GetSkeleton();
}

template <typename T> void GetAll(std::vector<void*>& out)
{
    // The vector is emptied first but keeps its memory, so the member vectors passed in settle at
    // a size and stop allocating. The objects come back untyped, and callers cast them to the T
    // they asked for.
    out.clear();
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(out, T::GetReflectedDataType(), false);
}
} // namespace

void MXRenderNodeHandler_CalculateVisiblePawns::SetActiveRegionSource(std::function<uint64_t()> source)
{
    // Replaces the source for all handlers. Passing an empty function brings back the default in
    // GetActiveRegions.
    ActiveRegionSource() = std::move(source);
}

uint64_t MXRenderNodeHandler_CalculateVisiblePawns::GetActiveRegions()
{
    const std::function<uint64_t()>& source = ActiveRegionSource();
    // With no source all 64 regions count as active. A pawn whose mask is zero still fails the
    // region test, since it shares no bit with any value.
    return source ? source() : ~0ull;
}

uint64_t MXRenderNodeHandler_CalculateVisiblePawns::GetInstanceKey(
    const MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    // The key is the address in m_pOwner. For transforms from MakeInstance that is the address of
    // the stored identity, so it stays the same from frame to frame even though pooled transforms
    // change hands.
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(transform->m_pOwner));
}

MXRenderNodeHandler_CalculateVisiblePawns::~MXRenderNodeHandler_CalculateVisiblePawns()
{
    // Comes first, while the mesh sources and entries that the physics actors point to still
    // exist.
    RemoveAllMirrors();
    // Pawns must not keep placements that go with this handler.
    if (!m_OwnedTransforms.empty())
    {
        GetAll<MXProjectData_Core_Raw_EditorPawn>(m_apScratch);
        // Goes through all registered pawns and all views, because pooled transforms may be named
        // in lists that the last run did not touch. Placements from other handlers are kept.
        for (void* object : m_apScratch)
            for (auto& list : static_cast<MXProjectData_Core_Raw_EditorPawn*>(object)->m_aInstances)
                std::erase_if(list, [&](const MXProjectData_Core_Raw_MXObjectTransform* t)
                              { return m_OwnedTransforms.count(t) != 0; });
    }
    MXFramework* framework = MXFramework::GetInstance();
    // All bits set means no job group was acquired. The framework may already be gone when the
    // handler is destroyed, so it is checked as well.
    if (m_ulJobGroup != 0xFFFFFFFFu && framework && framework->GetJobSystem())
        framework->GetJobSystem()->ReleaseJobGroup(m_ulJobGroup);
}

void MXRenderNodeHandler_CalculateVisiblePawns::Init(MXRenderInterface*)
{
    m_bThreadedFrustumChecks = false;
    m_ulFrameStamp = 0;
    // Keeps the camera found now. If the input, the pin or the render camera is missing, the
    // pointer is null and HandlerHook7 yields an empty list.
    m_pCamera = m_pInput && m_pInput->m_pCamera
                    ? static_cast<MXRenderCamera*>(m_pInput->m_pCamera->m_pRenderCamera)
                    : nullptr;
    m_pbDebugInspect = nullptr;
    // The first matching action wins, and the address of its value is kept, so later changes are
    // seen without another Init. The inner loop may walk a temporary copy of the action list, but
    // its elements are pointers, so the address is that of the real action.
    if (const auto* set = MXProjectData_Core_RenderConfigSet::FindByName("DebugInspect"))
        for (const MXProjectData_Core_RenderConfig* config : set->m_apConfigs)
            for (const MXProjectData_Core_RenderConfig_Action* action :
                 config ? config->m_apActions : decltype(config->m_apActions)())
                if (action && action->m_strName == "enableDebugInspect" && !m_pbDebugInspect)
                    m_pbDebugInspect = &action->m_bValue;
    m_apTargetRenderPasses.clear();
    // A node with its own render pass leaves the target list empty. Visible pawns are still worked
    // out, but HandlerHook4 and Distribute then have no passes to serve.
    if (m_pNode && m_pNode->GetRenderPass())
        return;
    // Takes the passes registered at this moment; one registered later is not served until Init
    // runs again.
    std::vector<void*> passes;
    GetAll<MXProjectData_Core_Raw_RenderPass>(passes);
    for (void* pass : passes)
        m_apTargetRenderPasses.push_back(static_cast<MXProjectData_Core_Raw_RenderPass*>(pass));
}

void MXRenderNodeHandler_CalculateVisiblePawns::HandlerHook4(const std::vector<MXRenderInterface*>&)
{
    for (MXProjectData_Core_Raw_RenderPass* pass : m_apTargetRenderPasses)
        pass->AdvanceFrameSlot();
}

void MXRenderNodeHandler_CalculateVisiblePawns::Refresh(MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    // A transform already stamped for this frame is up to date, so entries sharing a parent cause
    // it to be recalculated once and not once per child.
    if (!transform || !transform->m_WorldTransform ||
        transform->m_WorldTransform->m_ulUpdateStamp == m_ulFrameStamp)
        return;
    // Stamped first: a parent chain that loops ends here.
    transform->m_WorldTransform->m_ulUpdateStamp = m_ulFrameStamp;
    // Parents go first so that UpdateTransforms finds them already current.
    Refresh(transform->m_pParentTransform);
    transform->UpdateTransforms();
    // Set again so the stamp holds even if UpdateTransforms writes to the world transform.
    transform->m_WorldTransform->m_ulUpdateStamp = m_ulFrameStamp;
}

// Places source under instance and returns a pooled transform that the handler owns. It is good
// until the next Gather for the same view takes it back, so callers must not keep it longer.
MXProjectData_Core_Raw_MXObjectTransform* MXRenderNodeHandler_CalculateVisiblePawns::MakeInstance(
    const MXProjectData_Core_Raw_MXObjectTransform& source,
    const MXProjectData_Core_Raw_MXObjectTransform& instance, const void* owner, uint64_t uqId,
    uint32_t ulViewIndex)
{
    MXProjectData_Core_Raw_MXObjectTransform* transform;
    // A new transform is allocated just when the pool is empty. The set filled here lets the
    // destructor tell its own placements from those of other handlers.
    if (m_apFreeTransforms.empty())
    {
        m_apAllTransforms.push_back(std::make_unique<MXProjectData_Core_Raw_MXObjectTransform>());
        transform = m_apAllTransforms.back().get();
        m_OwnedTransforms.insert(transform);
    }
    else
    {
        transform = m_apFreeTransforms.back();
        m_apFreeTransforms.pop_back();
    }
    m_aapUsedTransforms[ulViewIndex].push_back(transform);
    MXTransformSpace& world = *transform->m_WorldTransform;
    // Starts from a full copy of the source's world space, then replaces the matrices and position
    // below. The remaining fields keep the source's values.
    world = *source.m_WorldTransform;
    const tInstanceKey key{owner, uqId};
    std::vector<tInstanceMemo>& memo = m_aaInstanceMemo[ulViewIndex];
    // The memo remembers the identity given to the n-th call for this view. Walks tend to repeat
    // from frame to frame, so the third call usually finds its key in memo[2] and skips the map
    // lookup. On a mismatch the map decides and the memo is corrected.
    const uint32_t cursor = m_aulInstanceCursor[ulViewIndex]++;
    MXGuid* guid;
    if (cursor < memo.size() && memo[cursor].m_Key == key)
        guid = memo[cursor].m_pGuid;
    else
    {
        // An identity is generated the first time a key is seen and reused afterwards. Memo
        // entries and transforms keep pointers to the stored values, so the map must be of a kind
        // that does not move its elements when it grows.
        auto [it, added] = m_mapInstanceGuids.try_emplace(key);
        if (added)
            MXGuid::GenerateNew(it->second);
        guid = &it->second;
        if (cursor < memo.size())
            memo[cursor] = {key, guid};
        else
            memo.push_back({key, guid});
    }
    // The identity's address is the instance's key: stable for the handler's lifetime.
    transform->m_pOwner = reinterpret_cast<MXProjectData_Core_Raw_MXObjectTransform*>(guid);
    const MXMatrix4x4& placement = instance.m_WorldTransform->m_mRigid;
    // The source's matrix is applied first, then the placement: an entry at x = 2 under a
    // placement at x = 10 lands at x = 12. Both products use the rigid placement, so a scale on
    // the placement is not passed on.
    world.m_mRigid = world.m_mRigid * placement;
    world.m_mScaled = world.m_mScaled * placement;
    world.m_vPosition = world.m_mScaled.GetTranslation();
    return transform;
}

void MXRenderNodeHandler_CalculateVisiblePawns::CollectPrefabPawns(MXProjectData_Core_Raw_ActorPrefab* prefab,
                                                                   uint32_t ulViewIndex)
{
    // Gather resets this flag for each run. It keeps a prefab from being collected twice in one
    // view and ends the recursion when prefabs refer to each other.
    if (prefab->m_bVisited)
        return;
    prefab->m_bVisited = 1;
    // True when the view shows the prefab itself, and its pawns then stand at their own
    // transforms. For a prefab that is merely placed in a layer the pawns are listed without an
    // instance, and ExpandPrefabForPawn supplies the placements.
    const bool shown = (prefab->m_ulViewMask >> ulViewIndex) & 1u;
    if (shown && prefab->m_pEditorPawn)
    {
        MXProjectData_Core_Raw_EditorPawn* pawn = prefab->m_pEditorPawn;
        m_apVisiblePawns.push_back(pawn);
        if (pawn->m_pTransform)
            pawn->m_aInstances[ulViewIndex].push_back(pawn->m_pTransform);
    }
    // One stack for every walk: a nested walk works above the base of the one that called it.
    std::vector<MXProjectData_Core_Raw_ActorEntry*>& stack = m_apEntryStack;
    const size_t base = stack.size();
    stack.insert(stack.end(), prefab->m_apActors.begin(), prefab->m_apActors.end());
    while (stack.size() > base)
    {
        MXProjectData_Core_Raw_ActorEntry* entry = stack.back();
        stack.pop_back();
        if (!entry)
            continue;
        // Children are queued before the pawn is checked, so they are visited even when their
        // parent has no pawn.
        stack.insert(stack.end(), entry->m_apChildren.begin(), entry->m_apChildren.end());
        MXProjectData_Core_Raw_EditorPawn* pawn = entry->m_pEditorPawn;
        if (!pawn)
            continue;
        Refresh(pawn->m_pTransform);
        m_apVisiblePawns.push_back(pawn);
        if (shown && pawn->m_pTransform)
            pawn->m_aInstances[ulViewIndex].push_back(pawn->m_pTransform);
        if (entry->m_pPrefab)
            CollectPrefabPawns(entry->m_pPrefab, ulViewIndex);
    }
}

void MXRenderNodeHandler_CalculateVisiblePawns::WarnCircular(const MXProjectData_Core_Raw_ActorPrefab* prefab)
{
    // Once per prefab: the pass meets it again every frame.
    if (m_WarnedCircular.insert(prefab).second)
        MXWarning("Circular prefab reference detected in prefab '%s': the branch is not expanded",
                  prefab->m_strName.c_str());
}

void MXRenderNodeHandler_CalculateVisiblePawns::ExpandPrefabForPawn(
    MXProjectData_Core_Raw_ActorPrefab* prefab, MXProjectData_Core_Raw_EditorPawn* pawn,
    MXProjectData_Core_Raw_EditorPawn* root, uint32_t ulViewIndex)
{
    if (pawn->m_pOwner && pawn->m_pOwnerType == MXProjectData_Core_Raw_ActorEntry::GetReflectedDataType())
    {
        auto* owner = static_cast<MXProjectData_Core_Raw_ActorEntry*>(pawn->m_pOwner);
        // An entry's own default shape takes precedence over the one of its prefab. The address of
        // the slot is stored, so a later change to that shape reaches the pawn.
        pawn->m_ppMesh =
            owner->m_pDefaultEditorShape ? &owner->m_pDefaultEditorShape : &prefab->m_pDefaultEditorShape;
    }
    // A prefab that instances itself, directly or through others, would place copies without end.
    if (std::find(m_apExpansionPath.begin(), m_apExpansionPath.end(), prefab) != m_apExpansionPath.end())
    {
        // The mesh slot was already set above, so the pawn itself can still be drawn; what stops
        // here is the placing of the prefab's contents.
        WarnCircular(prefab);
        return;
    }
    // The path holds the prefabs now being expanded, not all those seen. If A contains B twice,
    // both copies are placed; if B contains A again, the walk stops there. The pop at the end must
    // match this push.
    m_apExpansionPath.push_back(prefab);
    // One stack for every walk: a nested walk works above the base of the one that called it.
    std::vector<MXProjectData_Core_Raw_ActorEntry*>& stack = m_apEntryStack;
    const size_t base = stack.size();
    stack.insert(stack.end(), prefab->m_apActors.begin(), prefab->m_apActors.end());
    while (stack.size() > base)
    {
        MXProjectData_Core_Raw_ActorEntry* entry = stack.back();
        stack.pop_back();
        if (!entry)
            continue;
        stack.insert(stack.end(), entry->m_apChildren.begin(), entry->m_apChildren.end());
        MXProjectData_Core_Raw_EditorPawn* entryPawn = entry->m_pEditorPawn;
        if (!entryPawn || !entry->m_pTransform)
            continue;
        // The loop below walks this pawn's placements while adding to the entry pawn's. If both
        // were the same pawn, the list would grow as fast as it is read and the loop would not
        // end.
        if (entryPawn == pawn)
        {
            WarnCircular(prefab);
            continue;
        }
        Refresh(entry->m_pTransform);
        // Created on demand, so pawns that are not part of an expanded prefab do not carry the
        // list.
        if (!entryPawn->m_pInstanceOwners)
            entryPawn->m_pInstanceOwners =
                std::make_unique<std::vector<std::pair<const MXProjectData_Core_Raw_MXObjectTransform*,
                                                       MXProjectData_Core_Raw_EditorPawn*>>>();
        // Placements multiply: a pawn standing in three places whose prefab has two entries with
        // pawns gives six instances, three for each entry pawn.
        std::vector<MXProjectData_Core_Raw_MXObjectTransform*>& placements = pawn->m_aInstances[ulViewIndex];
        for (size_t i = 0; i < placements.size(); ++i)
        {
            // Named by the placement it is made under, not only by the root: a root placed twice (two
            // worlds, two entries) places the prefab's entries twice, each with its own identity.
            MXProjectData_Core_Raw_MXObjectTransform* instance =
                MakeInstance(*entry->m_pTransform, *placements[i], entry, GetInstanceKey(placements[i]), ulViewIndex);
            entryPawn->m_aInstances[ulViewIndex].push_back(instance);
            // Records which root pawn an instance came from. The root is handed down unchanged
            // through nested prefabs, so an inner instance leads back to the outermost pawn.
            entryPawn->m_pInstanceOwners->emplace_back(instance, root);
        }
        if (entry->m_pPrefab)
            ExpandPrefabForPawn(entry->m_pPrefab, entryPawn, root, ulViewIndex);
    }
    m_apExpansionPath.pop_back();
}

void MXRenderNodeHandler_CalculateVisiblePawns::Gather(uint32_t ulViewIndex)
{
    const uint32_t viewBit = 1u << ulViewIndex;
    // A new stamp makes all transforms count as stale, so Refresh recalculates the ones this run
    // touches.
    ++m_ulFrameStamp;
    m_apVisiblePawns.clear();
    // Only our own placements come back to the pool: another pass on the same view keeps its own.
    std::vector<MXProjectData_Core_Raw_MXObjectTransform*>& used = m_aapUsedTransforms[ulViewIndex];
    // The pawns' lists for this view may still name these transforms. They are cleared just below,
    // before MakeInstance hands the transforms out again.
    m_apFreeTransforms.insert(m_apFreeTransforms.end(), used.begin(), used.end());
    used.clear();
    m_aulInstanceCursor[ulViewIndex] = 0;
    GetAll<MXProjectData_Core_Raw_EditorPawn>(m_apRegistered);
    for (void* object : m_apRegistered)
    {
        auto* pawn = static_cast<MXProjectData_Core_Raw_EditorPawn*>(object);
        // Instance lists are kept per view and just this view's is emptied. The owner list has no
        // view index, so it describes the latest run.
        pawn->m_aInstances[ulViewIndex].clear();
        pawn->m_bCollected = 0;
        if (pawn->m_pInstanceOwners)
            pawn->m_pInstanceOwners->clear();
    }

    std::vector<void*>& layers = m_apLayers;
    GetAll<MXProjectData_Core_Raw_ActorLayer>(layers);
    for (void* object : layers)
    {
        auto* layer = static_cast<MXProjectData_Core_Raw_ActorLayer*>(object);
        layer->m_bVisible = 0;
        layer->m_apVisibleWorlds.clear();
    }
    std::vector<void*>& prefabs = m_apPrefabs;
    GetAll<MXProjectData_Core_Raw_ActorPrefab>(prefabs);
    for (void* object : prefabs)
    {
        auto* prefab = static_cast<MXProjectData_Core_Raw_ActorPrefab*>(object);
        prefab->m_bShown = 0;
        prefab->m_bVisited = 0;
    }

    GetAll<MXProjectData_Core_Raw_ActorWorld>(m_apScratch);
    for (void* object : m_apScratch)
    {
        auto* world = static_cast<MXProjectData_Core_Raw_ActorWorld*>(object);
        // Worlds hidden in this view are skipped, and so are worlds without a transform, which
        // would leave their layers nothing to be placed under.
        if (!(world->m_ulViewMask & viewBit) || !world->m_pTransform)
            continue;
        Refresh(world->m_pTransform);
        // A layer collects all the worlds that show it, and its entries later get one instance for
        // each.
        auto show = [world](MXProjectData_Core_Raw_ActorLayer* layer)
        {
            layer->m_bVisible = 1;
            layer->m_apVisibleWorlds.push_back(world);
        };
        if (world->m_pDefaultLayer && world->m_pDefaultLayer->m_bIsActiveLayer)
            show(world->m_pDefaultLayer);
        // A referenced layer needs both switches on, its own and the one on the reference, so one
        // world can hide a layer that another shows.
        for (const MXProjectData_Core_Raw_ActorLayerRef* ref : world->m_apLayers)
            if (ref && ref->m_pLayerRef && ref->m_bIsActiveLayer && ref->m_pLayerRef->m_bIsActiveLayer)
                show(ref->m_pLayerRef);
    }

    std::vector<MXProjectData_Core_Raw_ActorEntry*>& stack = m_apEntryStack;
    for (void* object : layers)
    {
        auto* layer = static_cast<MXProjectData_Core_Raw_ActorLayer*>(object);
        if (!layer->m_bVisible)
            continue;
        // Replaces the whole stack, which is fine because no other walk is under way at this
        // point; the nested walks further down work above a base instead.
        stack.assign(layer->m_apActors.begin(), layer->m_apActors.end());
        while (!stack.empty())
        {
            MXProjectData_Core_Raw_ActorEntry* entry = stack.back();
            stack.pop_back();
            if (!entry)
                continue;
            stack.insert(stack.end(), entry->m_apChildren.begin(), entry->m_apChildren.end());
            MXProjectData_Core_Raw_EditorPawn* pawn = entry->m_pEditorPawn;
            if (!pawn || !entry->m_pTransform)
                continue;
            Refresh(entry->m_pTransform);
            // Makes the loop over prefabs below collect this one even if its own view mask leaves
            // the view out.
            if (entry->m_pPrefab)
                entry->m_pPrefab->m_bShown = 1;
            m_apVisiblePawns.push_back(pawn);
            for (void* shownBy : layer->m_apVisibleWorlds)
            {
                const MXProjectData_Core_Raw_MXObjectTransform* placement =
                    static_cast<MXProjectData_Core_Raw_ActorWorld*>(shownBy)->m_pTransform;
                // The entry together with the address of the world's transform names the instance.
                // An entry shown by two worlds therefore gets two identities, and each stays the
                // same from frame to frame.
                pawn->m_aInstances[ulViewIndex].push_back(
                    MakeInstance(*entry->m_pTransform, *placement, entry,
                                 static_cast<uint64_t>(reinterpret_cast<uintptr_t>(placement)), ulViewIndex));
            }
        }
    }

    // Has to follow the walk over the layers, which is what sets m_bShown.
    for (void* object : prefabs)
    {
        auto* prefab = static_cast<MXProjectData_Core_Raw_ActorPrefab*>(object);
        if ((prefab->m_ulViewMask & viewBit) || prefab->m_bShown)
            CollectPrefabPawns(prefab, ulViewIndex);
    }

    // Expansion comes last because it multiplies the placements made above. It adds instances to
    // pawns and none to m_apVisiblePawns, so the count taken here covers the whole list.
    const size_t gathered = m_apVisiblePawns.size();
    for (size_t i = 0; i < gathered; ++i)
    {
        MXProjectData_Core_Raw_EditorPawn* pawn = m_apVisiblePawns[i];
        if (pawn->m_ppPrefab && *pawn->m_ppPrefab)
        {
            m_apExpansionPath.clear();
            ExpandPrefabForPawn(*pawn->m_ppPrefab, pawn, pawn, ulViewIndex);
        }
    }
}

void MXRenderNodeHandler_CalculateVisiblePawns::RunFrustumChecks(
    const tFrustum& frustum, uint32_t ulViewIndex,
    const std::vector<MXProjectData_Core_Raw_EditorPawn*>& pawns)
{
    // Gathered pawns are placed by the project data, not culled.
    for (MXProjectData_Core_Raw_EditorPawn* pawn : m_apVisiblePawns)
        pawn->m_bCollected = 1;
    const uint32_t count = static_cast<uint32_t>(pawns.size());
    if (count == 0)
        return;
    // Rounds up, so a partial batch gets a job of its own: 130 pawns in batches of 64 would need
    // 3.
    const uint32_t batches = (count + kBatchSize - 1) / kBatchSize;
    // The records only grow in number, and the loop below resets the ones used this time, so their
    // index vectors keep their memory.
    if (m_aBatches.size() < batches)
        m_aBatches.resize(batches);
    for (uint32_t b = 0; b < batches; ++b)
    {
        MXPawnFrustumBatch& batch = m_aBatches[b];
        batch.m_iTested = batch.m_iOutsideFrustum = batch.m_iOutsideBoth = batch.m_iOutsideRegions = 0;
        batch.m_aulIndices.clear();
    }
    // Asked once on this thread, so all batches test against the same regions and the source is
    // not called from worker threads.
    const uint64_t regions = GetActiveRegions();
    MXFramework* framework = MXFramework::GetInstance();
    MXJobSystem* jobs = framework ? framework->GetJobSystem() : nullptr;
    if (!m_bThreadedFrustumChecks || !jobs)
    {
        // One pass over every pawn on this thread; all indices land in the first record.
        MXCalculatePawnFrustumCheckJob::CheckPawns(frustum, ulViewIndex, pawns.data(),
                                                   static_cast<int32_t>(count), &m_aBatches[0], regions);
        // The single batch starts at pawn 0, so its indices need no shift.
        for (uint32_t index : m_aBatches[0].m_aulIndices)
            m_apVisiblePawns.push_back(pawns[index]);
        return;
    }
    // Acquired on the first threaded run, then kept until the destructor releases it.
    if (m_ulJobGroup == 0xFFFFFFFFu)
        m_ulJobGroup = jobs->AcquireJobGroup();
    // The job objects are kept from run to run, so a frame allocates none.
    while (m_apJobs.size() < batches)
        m_apJobs.emplace_back(new MXCalculatePawnFrustumCheckJob);
    for (uint32_t b = 0; b < batches; ++b)
    {
        const uint32_t first = b * kBatchSize;
        // The last batch takes what is left, so it does not read past the pawn array.
        const uint32_t size = std::min(kBatchSize, count - first);
        MXCalculatePawnFrustumCheckJob* job = m_apJobs[b].get();
        job->Set(frustum, ulViewIndex, pawns.data() + first, static_cast<int32_t>(size), &m_aBatches[b],
                 regions);
        job->SetJobGroupId(m_ulJobGroup);
        job->SetThreadHint(0);
        jobs->AddJob(job, b + 1 == batches);
    }
    // The jobs hold pointers to the frustum, the pawns and the batch records, and the merge below
    // reads what they wrote. Leaving or reading before they finish would break both.
    jobs->WaitForGroups(1u << m_ulJobGroup, nullptr, true);
    // Merges in batch order and not in order of completion, so the list comes out as in the
    // single-threaded path. Index 5 of batch 2 is pawn 2 * kBatchSize + 5.
    for (uint32_t b = 0; b < batches; ++b)
        for (uint32_t index : m_aBatches[b].m_aulIndices)
            m_apVisiblePawns.push_back(pawns[b * kBatchSize + index]);
}

MXPhysicsActorInterface* MXRenderNodeHandler_CalculateVisiblePawns::GetPhysicsActors() const
{
    // An interface set on the handler takes precedence over the global one. The result is null
    // when neither exists, and callers check for that.
    if (m_pPhysicsActors)
        return m_pPhysicsActors;
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    return physics ? physics->GetActorInterface() : nullptr;
}

MXPhysicsActor* MXRenderNodeHandler_CalculateVisiblePawns::FindPhysicsMirror(uint64_t uqInstanceKey) const
{
    const auto it = m_mapEditorPhysics.find(uqInstanceKey);
    return it == m_mapEditorPhysics.end() ? nullptr : it->second.m_pActor;
}

void MXRenderNodeHandler_CalculateVisiblePawns::RemoveAllMirrors()
{
    MXPhysicsActorInterface* actors = GetPhysicsActors();
    for (auto& [key, record] : m_mapEditorPhysics)
    {
        if (actors)
            actors->RemoveActor(record.m_pActor);
        else
            record.m_pActor->Release(); // physics let go of its scenes: ours is the last reference
    }
    // The records go after their actors. A record holds the mesh source that the actor's shape
    // points to and the entry behind its user pointer, so clearing earlier would leave the actor
    // with dangling pointers.
    m_mapEditorPhysics.clear();
}

void MXRenderNodeHandler_CalculateVisiblePawns::UpdatePhysicsMirror(uint32_t ulViewIndex)
{
    MXPhysicsActorInterface* actors = GetPhysicsActors();
    if (!actors)
        return;
    // The pointer leads into the render configuration, so switching inspection on or off takes
    // effect on the next run.
    const bool inspect = m_pbDebugInspect && *m_pbDebugInspect;
    const bool useCollisionMesh = m_pInput && m_pInput->m_bUseCollisionMesh;
    for (MXProjectData_Core_Raw_EditorPawn* pawn : m_apVisiblePawns)
    {
        MXProjectData_Core_Raw_RenderShapeMesh* shape = ShapeOf(pawn);
        // With inspection on, all visible pawns with a shape are mirrored. Otherwise a pawn must
        // ask for a physics entry and must not be one that belongs to all views.
        if (!shape || !(inspect || (pawn->m_ulViewMask != kAllViews && pawn->m_bCreatePhysicsEntry)))
            continue;
        for (const MXProjectData_Core_Raw_MXObjectTransform* instance : pawn->m_aInstances[ulViewIndex])
        {
            const uint64_t key = GetInstanceKey(instance);
            const MXTransformSpace& placed = *instance->m_WorldTransform;
            // With inspection the pawn's own placement; the rotation leaves the scale out, which the
            // shape carries.
            const MXTransformSpace& posed =
                inspect && pawn->m_pTransform ? *pawn->m_pTransform->m_WorldTransform : placed;
            const MXVector3 position = inspect ? posed.m_mScaled.GetTranslation() : posed.m_vPosition;
            const MXQuaternion rotation = RotationOf(posed.m_mRigid);
            auto it = m_mapEditorPhysics.find(key);
            if (it != m_mapEditorPhysics.end() && !(it->second.m_vScale == placed.m_vScale))
            {
                // A shape is made at one scale: a new scale needs a new actor.
                actors->RemoveActor(it->second.m_pActor);
                m_mapEditorPhysics.erase(it);
                // With the iterator at the end, the code below carries on as if the instance were
                // new and builds an actor at the new scale.
                it = m_mapEditorPhysics.end();
            }
            if (it != m_mapEditorPhysics.end())
            {
                // The fresh stamp saves this mirror from the clean-up at the end of the method.
                it->second.m_ulSeenStamp = m_ulFrameStamp;
                it->second.m_pEntry->m_pPawn = pawn;
                it->second.m_pActor->SetPhysicsTransform(position, rotation, false);
                continue;
            }
            MXProjectData_Core_Raw_Mesh* mesh = MirrorMesh(*shape, useCollisionMesh);
            if (!mesh)
                continue;
            tPhysicsRecord record;
            // The shape created below keeps a bare pointer to this mesh source, which is why the
            // record owns it for as long as the actor exists.
            record.m_pMeshSource =
                std::make_unique<MXPhysicsMeshSource_RawMesh>(mesh, MXResourceSystem_RefImpl::GetInstance());
            auto* meshShape = new MXPhysicsShapeMesh(record.m_pMeshSource.get());
            meshShape->m_vScale = placed.m_vScale;
            record.m_pEntry = new MXEditorPhysicsEntry;
            record.m_pEntry->m_pPawn = pawn;
            record.m_pEntry->m_uqInstanceKey = key;
            MXPhysicsActorDescriptor descriptor;
            descriptor.m_iKind = 1;
            descriptor.m_apShapes.emplace_back(meshShape);
            descriptor.m_vPosition = position;
            descriptor.m_qRotation = rotation;
            // The view index with the top bit set: view 2 gives 0x80000002, a negative number once
            // stored as a signed value.
            descriptor.m_iGroup = static_cast<int32_t>(ulViewIndex | 0x80000000u);
            record.m_pActor = actors->CreateActor(descriptor);
            // Nothing has been stored in the map yet, so a failed creation drops the record and is
            // tried again on the next run.
            if (!record.m_pActor)
                continue;
            // Leads from the actor back to the pawn and the instance key. The entry is held by the
            // record, so the pointer stays valid while the record is in the map.
            record.m_pActor->SetUserPointer(record.m_pEntry.get());
            record.m_vScale = placed.m_vScale;
            record.m_ulSeenStamp = m_ulFrameStamp;
            m_mapEditorPhysics.emplace(key, std::move(record));
        }
    }
    // Mirrors not stamped in this run belong to instances that are gone. The erase call returns
    // the next element, which is why the loop header does not advance the iterator.
    for (auto it = m_mapEditorPhysics.begin(); it != m_mapEditorPhysics.end();)
    {
        if (it->second.m_ulSeenStamp == m_ulFrameStamp)
        {
            ++it;
            continue;
        }
        actors->RemoveActor(it->second.m_pActor);
        it = m_mapEditorPhysics.erase(it);
    }
}

void MXRenderNodeHandler_CalculateVisiblePawns::Distribute(uint32_t ulViewIndex)
{
    const uint32_t viewBit = 1u << ulViewIndex;
    for (MXProjectData_Core_Raw_EditorPawn* pawn : m_apVisiblePawns)
    {
        const std::vector<MXProjectData_Core_Raw_MXObjectTransform*>& instances =
            pawn->m_aInstances[ulViewIndex];
        for (MXProjectData_Core_Raw_RenderPass* pass : m_apTargetRenderPasses)
        {
            // Particle effects go to the passes that take them, one placement per instance; nothing else.
            if (pass->m_bAddParticlesToVisible && pawn->m_pParticleEffect)
            {
                std::vector<MXProjectData_Core_Raw_RenderPass::tParticleEntry>& particles =
                    pass->GetNextSlot().m_aParticles;
                MXMatrix4x4 ownInverse = pawn->m_pTransform ? pawn->m_pTransform->m_WorldTransform->m_mRigid
                                                            : MXMatrix4x4();
                // This short form of inversion is valid for a rotation with a translation, so it
                // has to be given the rigid matrix and not the scaled one.
                ownInverse.InvertOrthonormal();
                for (const MXProjectData_Core_Raw_MXObjectTransform* instance : instances)
                {
                    MXProjectData_Core_Raw_RenderPass::tParticleEntry& entry = particles.emplace_back();
                    entry.m_pParticle = pawn->m_pParticleEffect;
                    // A component's pawn is its one placement: the effect already stands there.
                    if (pawn->m_ulViewMask != 0xFFFFFFFFu)
                        entry.m_mWorld = instance->m_WorldTransform->m_mRigid * ownInverse;
                }
                continue;
            }
            // Pawns that do not name this view in their mask came in through a layer or prefab and
            // were not frustum tested, so their bits say nothing about this view and are not
            // looked at.
            if (pawn->m_ulViewMask & viewBit)
            {
                if (pass->m_bShadowCastersToVisible)
                {
                    // Shadow passes accept the wider range, so a caster just outside the picture
                    // is kept, unless the pawn is marked as casting none.
                    if ((pawn->m_ulVisibility & kNoShadow) || !(pawn->m_ulVisibility & kInShadowRange))
                        continue;
                }
                else if (!(pawn->m_ulVisibility & kInFrustum))
                    continue;
            }
            MXProjectData_Core_Raw_RenderPass::tFrameSlot& slot = pass->GetNextSlot();
            if (pass->m_bDebugPrimitivesToVisible && !pawn->m_aDebugItems.empty())
            {
                slot.m_aDebugItemLists.push_back({pawn->m_aDebugItems, 0, 0});
                // In a pass that takes debug items, a pawn that has some gives those and neither
                // light nor mesh.
                continue;
            }
            if (pass->m_bLightPrimitivesToVisible)
            {
                // A pawn that is not a light falls through to the mesh code, so a pass can take
                // both kinds.
                if (const MXLightShapeParams* light = LightOf(pawn))
                {
                    std::vector<MXVisibleLightEntry>& lights = slot.m_aLightEntries;
                    for (const MXProjectData_Core_Raw_MXObjectTransform* instance : instances)
                    {
                        MXVisibleLightEntry& entry = lights.emplace_back();
                        entry.m_mWorld = WorldMatrixOf(instance);
                        entry.m_fRadius = light->m_fRadius;
                        entry.m_fProjectionAngle = light->m_fProjectionAngle;
                        entry.m_eLightType = light->m_eLightType;
                        entry.m_aucColor[0] = light->m_color.r;
                        entry.m_aucColor[1] = light->m_color.g;
                        entry.m_aucColor[2] = light->m_color.b;
                        entry.m_aucColor[3] = light->m_color.a;
                        entry.m_fLightMultiplier = light->m_fLightMultiplier;
                    }
                    continue;
                }
            }
            MXProjectData_Core_Raw_RenderShapeMesh* shape = ShapeOf(pawn);
            // The level of detail must be checked before PassDrawsShape, which reads it straight
            // away, as EntrySkeleton does later.
            if (!shape || shape->m_apLods.empty() || !shape->m_apLods[0] || !PassDrawsShape(pass, shape))
                continue;
            // The owner is an untyped pointer, so its reflected type has to be compared before the
            // cast to an actor entry.
            if (pass->m_bShadowCastersToVisible && pawn->m_pOwner &&
                pawn->m_pOwnerType == MXProjectData_Core_Raw_ActorEntry::GetReflectedDataType() &&
                static_cast<const MXProjectData_Core_Raw_ActorEntry*>(pawn->m_pOwner)
                    ->m_bExcludeFromShadowPass)
                continue;
            // Stops before a pose is copied that no mesh entry would use.
            if (instances.empty())
                continue;
            MXSkeletonPose* pose = nullptr;
            if (auto* source = static_cast<MXSkeletonPose*>(pawn->m_pSkeletonPose))
            {
                // The entries' own copy: the pawn's pose moves on while the render job draws.
                pose = new MXSkeletonPose(EntrySkeleton(*shape, *source));
                pose->CopyFrom(source);
                // The slot takes over the pose here. One copy serves all instances of the pawn in
                // this pass, and another pass makes its own.
                slot.m_apVisibleItems.push_back(std::make_unique<MXVisiblePose>(pose));
            }
            for (const MXProjectData_Core_Raw_MXObjectTransform* instance : instances)
            {
                MXVisibleMeshEntry& entry = slot.m_aMeshEntries.emplace_back();
                entry.m_mWorld = WorldMatrixOf(instance);
                entry.m_pShapeMesh = shape;
                entry.m_ucLayerIndex = pawn->m_ucSubMesh;
                entry.m_vShapeParams = pawn->m_vShading1;
                entry.m_pSkeletonPose = pose;
                // Packs the two highlights into bits 0 and 1, so a pawn with both gets 3.
                entry.m_ucFlags =
                    static_cast<uint8_t>((pawn->m_bHighlight1 ? 1 : 0) | (pawn->m_bHighlight2 ? 2 : 0));
            }
        }
    }
}

void MXRenderNodeHandler_CalculateVisiblePawns::HandlerHook7(MXRenderInterface*)
{
    // The view number indexes arrays and is used as a shift, so a camera without a usable one ends
    // the run here. The list is emptied so that pawns of an earlier run are not taken for current
    // ones.
    if (!m_pCamera || m_pCamera->GetId() >= MXProjectData_Core_Raw_EditorPawn::kViewCount)
    {
        ++m_ulFrameStamp;
        m_apVisiblePawns.clear();
        return;
    }
    const uint32_t view = m_pCamera->GetId();

    Gather(view);
    m_apCandidates.clear();
    // Uses the list that Gather fetched instead of asking again, so both steps work on the same
    // set of pawns.
    for (void* object : m_apRegistered)
        m_apCandidates.push_back(static_cast<MXProjectData_Core_Raw_EditorPawn*>(object));
    RunFrustumChecks(m_pCamera->GetFrustum(), view, m_apCandidates);
    if (MXGetGlobalInfoFlag())
        for (MXProjectData_Core_Raw_EditorPawn* pawn : m_apVisiblePawns)
            if (pawn->m_pCallback)
            {
                // The items are rebuilt on each run and must be ready before Distribute passes
                // them on. Without the clear, old ones would pile up.
                pawn->m_aDebugItems.clear();
                pawn->m_pCallback->DrawEditorPawn(pawn, view);
            }
    PublishLighting();
    // The passes copy particles from the effects placed below: the frame's particle jobs must be done.
    if (MXParticleInterface* particles = MXParticleInterface::GetInstance())
        particles->WaitForUpdate();
    // Mirrors and passes both read the instance lists, so both come after the gathering and the
    // frustum checks.
    UpdatePhysicsMirror(view);
    Distribute(view);
}

void MXRenderNodeHandler_CalculateVisiblePawns::PublishLighting()
{
    MXRenderNodeHandler_CalculateVisiblePawns_Output* output = m_pOutput;
    if (!output)
        return;
    tPinActorCode* pins[3] = {output->m_pMainLight, output->m_pSecondaryLight, output->m_pGradientRegion};
    // Resets the pins before the search, so a light that has disappeared does not stay published.
    // The objects are overwritten and not replaced, which keeps pointers to them valid.
    for (tPinActorCode* pin : pins)
        if (pin)
            *pin = tPinActorCode();
    const MXLightingSources* sources = MXLightingSources::Get();
    if (!sources)
        return;
    m_apElements.clear();
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        m_apElements, MXLightingElement_XREF::GetReflectedDataType(), false);
    // A later element overrides an earlier one of the same role.
    for (void* object : m_apElements)
    {
        const MXProjectData_Core_Raw_EditorPawn* pawn = static_cast<MXLightingElement_XREF*>(object)->m_pPawn;
        if (!pawn || !pawn->m_pOwner)
            continue;
        tPinActorCode* pin = nullptr;
        // A preset in some other state matches neither branch and leaves the pin null. It is not
        // tried as a gradient region either.
        if (const MXLightingPresetParams* preset = sources->AsPreset(pawn->m_pOwner, pawn->m_pOwnerType))
        {
            if (preset->m_eState == MXLightingPresetParams::STATE_PRIMARY)
                pin = pins[0];
            else if (preset->m_eState == MXLightingPresetParams::STATE_SECONDARY)
                pin = pins[1];
        }
        else if (sources->AsGradient(pawn->m_pOwner, pawn->m_pOwnerType))
            pin = pins[2];
        if (!pin)
            continue;
        pin->m_pActorCode = pawn->m_pOwner;
        pin->m_pActorCodeType = pawn->m_pOwnerType;
        // The gradient region is published without a transform. For the other two the pin points
        // into the pawn's own transform, so it follows later updates and must not outlive that
        // pawn.
        pin->m_pTransform = pin == pins[2] || !pawn->m_pTransform ? nullptr : &WorldMatrixOf(pawn->m_pTransform);
    }
}
