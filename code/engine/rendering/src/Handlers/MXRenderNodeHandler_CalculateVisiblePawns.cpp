#include "Framework/MXFrameworkImpl.h"
#include "JobSystem/MXJobSystem.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Rendering/Handlers/MXRenderNodeHandlers_Geometry.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRenderNode.h"

#include <algorithm>

MX_IMPLEMENT_RENDER_NODE_HANDLER(MXRenderNodeHandler_CalculateVisiblePawns)

namespace
{
constexpr uint32_t kInFrustum = 1u << 0;
constexpr uint32_t kInShadowRange = 1u << 1;
constexpr uint32_t kNoShadow = 1u << 2;
constexpr uint32_t kAllViews = 0xFFFFFFFFu;

std::function<uint64_t()>& ActiveRegionSource()
{
    static std::function<uint64_t()> s_Source;
    return s_Source;
}

// The mesh's bounds placed by the world matrix: the box of its eight transformed corners.
MXAABB WorldBox(const MXAABB& local, const MXMatrix4x4& world)
{
    MXAABB box;
    for (uint32_t corner = 0; corner < 8; ++corner)
        box.AddPoint(world.TransformPoint({corner & 1 ? local.m_vMax.x : local.m_vMin.x,
                                           corner & 2 ? local.m_vMax.y : local.m_vMin.y,
                                           corner & 4 ? local.m_vMax.z : local.m_vMin.z}));
    return box;
}

MXProjectData_Core_Raw_RenderShapeMesh* ShapeOf(const MXProjectData_Core_Raw_EditorPawn* pawn)
{
    return pawn->m_ppMesh ? *pawn->m_ppMesh : nullptr;
}

const MXMatrix4x4& WorldMatrixOf(const MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    return transform->m_WorldTransform->m_mScaled;
}

// Whether the pass draws a shape: a material binding for the pass with a shader, or else any of the
// pass's own shaders.
bool PassDrawsShape(const MXProjectData_Core_Raw_RenderPass* pass,
                    const MXProjectData_Core_Raw_RenderShapeMesh* shape)
{
    for (const MXProjectData_Core_Raw_RenderShapeMeshLayer* layer : shape->m_apLods[0]->m_apLayers)
    {
        if (!layer || !layer->m_pMesh || !layer->m_pMaterial)
            continue;
        const MXProjectData_Core_Raw_MaterialPassBinding* binding = layer->m_pMaterial->FindBinding(pass);
        if (binding && binding->m_pShader)
            return true;
    }
    return pass->m_pShader || pass->m_pShader_AlphaTest || pass->m_pShader_Skinned ||
           pass->m_pShader_Skinned_AlphaTest;
}
} // namespace

// --- Frustum-check job ------------------------------------------------------------------------------------

void MXCalculatePawnFrustumCheckJob::Set(const tFrustum& frustum, uint32_t ulViewIndex,
                                         MXProjectData_Core_Raw_EditorPawn* const* ppPawns, int32_t iCount,
                                         MXPawnFrustumBatch* pResult, uint64_t uqActiveRegions)
{
    m_pFrustum = &frustum;
    m_ulViewIndex = ulViewIndex;
    m_ppPawns = ppPawns;
    m_iCount = iCount;
    m_pResult = pResult;
    m_uqActiveRegions = uqActiveRegions;
}

void MXCalculatePawnFrustumCheckJob::Run()
{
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
    for (int32_t i = 0; i < iCount; ++i)
    {
        MXProjectData_Core_Raw_EditorPawn* pawn = ppPawns[i];
        if (!(pawn->m_ulViewMask & viewBit) || pawn->m_bCollected)
            continue;
        if (pawn->m_puqUpdateRegionMask)
        {
            pawn->m_ulVisibility &= ~(kInFrustum | kInShadowRange);
            ++pResult->m_iTested;
            if (!(uqActiveRegions & *pawn->m_puqUpdateRegionMask))
            {
                ++pResult->m_iOutsideRegions;
                continue;
            }
            const MXProjectData_Core_Raw_RenderShapeMesh* shape = ShapeOf(pawn);
            if (shape && pawn->m_pTransform)
            {
                MXAABB box = WorldBox(shape->GetBounds(), WorldMatrixOf(pawn->m_pTransform));
                if (MXFrustumOverlapsAABB(planes, box))
                    pawn->m_ulVisibility |= kInFrustum | kInShadowRange;
                else
                {
                    ++pResult->m_iOutsideFrustum;
                    const MXVector3 margin{kShadowMargin, kShadowMargin, kShadowMargin};
                    box.m_vMin = box.m_vMin - margin;
                    box.m_vMax = box.m_vMax + margin;
                    if (MXFrustumOverlapsAABB(planes, box))
                        pawn->m_ulVisibility |= kInShadowRange;
                    else
                        ++pResult->m_iOutsideBoth;
                }
            }
        }
        else
            pawn->m_ulVisibility |= kInFrustum | kInShadowRange;
        pResult->m_aulIndices.push_back(static_cast<uint32_t>(i));
        if (pawn->m_pTransform)
            pawn->m_aInstances[ulViewIndex].push_back(pawn->m_pTransform);
    }
}

// --- Handler ----------------------------------------------------------------------------------------------

void MXRenderNodeHandler_CalculateVisiblePawns::SetActiveRegionSource(std::function<uint64_t()> source)
{
    ActiveRegionSource() = std::move(source);
}

uint64_t MXRenderNodeHandler_CalculateVisiblePawns::GetActiveRegions()
{
    const std::function<uint64_t()>& source = ActiveRegionSource();
    return source ? source() : ~0ull;
}

MXRenderNodeHandler_CalculateVisiblePawns::~MXRenderNodeHandler_CalculateVisiblePawns()
{
    MXFrameworkImpl* framework = MXFrameworkImpl::GetInstance();
    if (m_ulJobGroup != 0xFFFFFFFFu && framework && framework->GetJobSystem())
        framework->GetJobSystem()->ReleaseJobGroup(m_ulJobGroup);
}

void MXRenderNodeHandler_CalculateVisiblePawns::Init(MXRenderInterface*)
{
    m_bThreadedFrustumChecks = false;
    m_ulFrameStamp = 0;
    m_pCamera = m_pInput && m_pInput->m_pCamera
                    ? static_cast<MXRenderCamera*>(m_pInput->m_pCamera->m_pRenderCamera)
                    : nullptr;
    m_apTargetRenderPasses.clear();
    if (m_pNode && m_pNode->GetRenderPass())
        return;
    std::vector<void*> passes;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        passes, MXProjectData_Core_Raw_RenderPass::GetReflectedDataType(), false);
    for (void* pass : passes)
        m_apTargetRenderPasses.push_back(static_cast<MXProjectData_Core_Raw_RenderPass*>(pass));
}

void MXRenderNodeHandler_CalculateVisiblePawns::HandlerHook4(const std::vector<MXRenderInterface*>&)
{
    for (MXProjectData_Core_Raw_RenderPass* pass : m_apTargetRenderPasses)
        pass->AdvanceFrameSlot();
}

void MXRenderNodeHandler_CalculateVisiblePawns::RunFrustumChecks(
    const tFrustum& frustum, uint32_t ulViewIndex,
    const std::vector<MXProjectData_Core_Raw_EditorPawn*>& pawns)
{
    const uint32_t count = static_cast<uint32_t>(pawns.size());
    if (count == 0)
        return;
    const uint32_t batches = (count + kBatchSize - 1) / kBatchSize;
    if (m_aBatches.size() < batches)
        m_aBatches.resize(batches);
    for (uint32_t b = 0; b < batches; ++b)
    {
        MXPawnFrustumBatch& batch = m_aBatches[b];
        batch.m_iTested = batch.m_iOutsideFrustum = batch.m_iOutsideBoth = batch.m_iOutsideRegions = 0;
        batch.m_aulIndices.clear();
    }
    const uint64_t regions = GetActiveRegions();
    MXFrameworkImpl* framework = MXFrameworkImpl::GetInstance();
    MXJobSystem* jobs = framework ? framework->GetJobSystem() : nullptr;
    if (!m_bThreadedFrustumChecks || !jobs)
    {
        // One pass over every pawn on this thread; all indices land in the first record.
        MXCalculatePawnFrustumCheckJob::CheckPawns(frustum, ulViewIndex, pawns.data(),
                                                   static_cast<int32_t>(count), &m_aBatches[0], regions);
        for (uint32_t index : m_aBatches[0].m_aulIndices)
            m_apVisiblePawns.push_back(pawns[index]);
        return;
    }
    if (m_ulJobGroup == 0xFFFFFFFFu)
        m_ulJobGroup = jobs->AcquireJobGroup();
    // The job objects are kept from run to run, so a frame allocates none.
    while (m_apJobs.size() < batches)
        m_apJobs.emplace_back(new MXCalculatePawnFrustumCheckJob);
    for (uint32_t b = 0; b < batches; ++b)
    {
        const uint32_t first = b * kBatchSize;
        const uint32_t size = std::min(kBatchSize, count - first);
        MXCalculatePawnFrustumCheckJob* job = m_apJobs[b].get();
        job->Set(frustum, ulViewIndex, pawns.data() + first, static_cast<int32_t>(size), &m_aBatches[b],
                 regions);
        job->SetJobGroupId(m_ulJobGroup);
        job->SetThreadHint(0);
        jobs->AddJob(job, b + 1 == batches);
    }
    jobs->WaitForGroups(1u << m_ulJobGroup, nullptr, true);
    for (uint32_t b = 0; b < batches; ++b)
        for (uint32_t index : m_aBatches[b].m_aulIndices)
            m_apVisiblePawns.push_back(pawns[b * kBatchSize + index]);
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
            if (pawn->m_ulViewMask & viewBit)
            {
                if (pass->m_bShadowCastersToVisible)
                {
                    if ((pawn->m_ulVisibility & kNoShadow) || !(pawn->m_ulVisibility & kInShadowRange))
                        continue;
                }
                else if (!(pawn->m_ulVisibility & kInFrustum))
                    continue;
            }
            MXProjectData_Core_Raw_RenderShapeMesh* shape = ShapeOf(pawn);
            if (!shape || shape->m_apLods.empty() || !shape->m_apLods[0] || !PassDrawsShape(pass, shape))
                continue;
            std::vector<MXVisibleMeshEntry>& entries = pass->GetNextSlot().m_aMeshEntries;
            for (const MXProjectData_Core_Raw_MXObjectTransform* instance : instances)
            {
                MXVisibleMeshEntry& entry = entries.emplace_back();
                entry.m_mWorld = WorldMatrixOf(instance);
                entry.m_pShapeMesh = shape;
                entry.m_ucLayerIndex = pawn->m_ucSubMesh;
                entry.m_vShapeParams = pawn->m_vShading1;
                entry.m_ucFlags =
                    static_cast<uint8_t>((pawn->m_bHighlight1 ? 1 : 0) | (pawn->m_bHighlight2 ? 2 : 0));
            }
        }
    }
}

void MXRenderNodeHandler_CalculateVisiblePawns::HandlerHook7(MXRenderInterface*)
{
    ++m_ulFrameStamp;
    m_apVisiblePawns.clear();
    if (!m_pCamera || m_pCamera->GetId() >= MXProjectData_Core_Raw_EditorPawn::kViewCount)
        return;
    const uint32_t view = m_pCamera->GetId();

    m_apRegistered.clear();
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        m_apRegistered, MXProjectData_Core_Raw_EditorPawn::GetReflectedDataType(), false);
    m_apCandidates.clear();
    for (void* object : m_apRegistered)
    {
        auto* pawn = static_cast<MXProjectData_Core_Raw_EditorPawn*>(object);
        pawn->m_aInstances[view].clear();
        pawn->m_bCollected = 0;
        m_apCandidates.push_back(pawn);
    }
    RunFrustumChecks(m_pCamera->GetFrustum(), view, m_apCandidates);
    Distribute(view);
}
