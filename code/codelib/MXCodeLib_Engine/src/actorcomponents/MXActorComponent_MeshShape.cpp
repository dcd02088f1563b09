/*
 * Puts a mesh into the world through a pawn, keeps it placed by the actor's position component and
 * replicates it. Init builds the pawn from placed data, while ReadNetworkUpdate builds, replaces
 * or drops it to match the received record. Both paths share CreatePawn, and
 * RefreshSkinnedMeshResult passes the current pose and matrix on to skinning. A pose may be
 * borrowed from another actor, which is then watched so that the pointer is dropped when that
 * actor is destroyed.
 */
#include "actorcomponents/MXActorComponent_MeshShape.h"

#include "Animation/MXAnimationData.h"
#include "Animation/MXAnimationInterface.h"
#include "Animation/MXSkeletonPose.h"
#include "Geometry/MXHalfFloat.h"
#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXSkinnedMeshResult.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXComponentPawn.h"
#include "world/MXWorld.h"
#include "world/MXWorldImpl.h"

#include <algorithm>

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_MeshShape)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_MeshShape, declaration)
{
    using tClass = MXActorComponent_MeshShape;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_mesh");
    declaration
        .Pointer(&tClass::m_pPositionComponent, "m_pPositionComponent",
                 MXActorComponent_Object3D::GetReflectedDataType())
        .HiddenXRef();
}

MXActorComponent_MeshShape::~MXActorComponent_MeshShape()
{
    // The watched actor holds a callback to this component, which must be gone before the
    // component is.
    StopWatchingSharedPoseActor();
    DeletePawn();
}

// Order matters: the skinning result lets go of the pose first, then the pose is freed if this
// component owns it, then the pawn goes. A borrowed pose is only forgotten, since its memory
// belongs to someone else.
void MXActorComponent_MeshShape::DeletePawn()
{
    if (!m_pPawn)
        return;
    if (auto* result = static_cast<MXSkinnedMeshResult*>(m_pPawn->m_pSkinnedMeshResult.get()))
        result->SetSource(nullptr, nullptr, MXMatrix4x4());
    if (m_bOwnsPose)
        delete static_cast<MXSkeletonPose*>(m_pPawn->m_pSkeletonPose);
    m_pPawn->m_pSkeletonPose = nullptr;
    m_bOwnsPose = false;
    MXDeleteComponentPawn(m_pPawn, m_bPawnRegistered);
}

void MXActorComponent_MeshShape::StopWatchingSharedPoseActor()
{
    if (m_pSharedPoseActor)
        m_pSharedPoseActor->RemoveDestroyCallback(this);
    m_pSharedPoseActor = nullptr;
}

// The runtime skeleton is built once and cached on the skeleton data, so later components with the
// same data reuse it. Only the first LOD is consulted. When the mesh has no skeleton data,
// m_pSkeleton is left as it was.
void MXActorComponent_MeshShape::ResolveSkeleton()
{
    if (!m_pMesh || m_pMesh->m_apLods.empty() || !m_pMesh->m_apLods[0])
        return;
    MXProjectData_Core_Raw_AnimationSkeleton* data = m_pMesh->m_apLods[0]->m_pSkeleton;
    if (!data)
        return;
    if (!data->m_pRunSkeleton)
        if (MXAnimationInterface* animation = MXAnimationInterface::GetInstance())
            data->m_pRunSkeleton = animation->CreateSkeleton(data);
    m_pSkeleton = data->m_pRunSkeleton;
}

// Creates the skinning result on first need and feeds it the pose, mesh and matrix of the moment.
// These are passed in anew on each call, so it has to follow any change of pose or placement.
// Meshes without a skinning result mesh are left alone.
void MXActorComponent_MeshShape::RefreshSkinnedMeshResult()
{
    if (!m_pPawn || !m_pMesh || !m_pMesh->m_pSkinningResultMesh)
        return;
    if (!m_pPawn->m_pSkinnedMeshResult)
        m_pPawn->m_pSkinnedMeshResult = new MXSkinnedMeshResult;
    static_cast<MXSkinnedMeshResult*>(m_pPawn->m_pSkinnedMeshResult.get())
        ->SetSource(static_cast<MXSkeletonPose*>(m_pPawn->m_pSkeletonPose), m_pMesh->m_pSkinningResultMesh,
                    m_pPawn->m_pTransform->m_WorldTransform->m_mScaled);
}

// Overwrites m_pPawn, so callers must make sure that no pawn exists.
void MXActorComponent_MeshShape::CreatePawn(const MXProjectData_Core_Raw_MXObjectTransform& transform,
                                            bool excludeFromShadows)
{
    m_pPawn = MXNewComponentPawn(this, GetReflectedDataType(), m_pActorEntry);
    m_bPawnRegistered = true;
    m_pPawn->m_ulVisibility = excludeFromShadows ? 4u : 0u;
    // Callers pass a transform that may live on their stack, so the pawn needs a copy of its own.
    auto* own = new MXProjectData_Core_Raw_MXObjectTransform;
    *own->m_WorldTransform = *transform.m_WorldTransform;
    m_pPawn->m_pTransform = own;
    m_pPawn->m_ucSubMesh = m_ucSubMesh;
    // The pawn points at the member, not at the mesh, so a later SetMesh reaches it without
    // another assignment.
    m_pPawn->m_ppMesh = &m_pMesh;
}

void MXActorComponent_MeshShape::Init(MXProjectData_Core_Raw_ActorComponent*,
                                      MXProjectData_Core_Raw_ActorEntry* entryData,
                                      MXProjectData_Core_Raw_ActorPrefab* prefab,
                                      MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    m_pMesh = entryData && entryData->m_pDefaultEditorShape ? entryData->m_pDefaultEditorShape
              : prefab                                      ? prefab->m_pDefaultEditorShape
                                                            : nullptr;
    // Placed data cannot name a sibling: without a link the pawn would never leave its spawn point.
    if (!m_pPositionComponent && m_pActorEntry)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    // The pawn from an earlier call stays; creating another would lose the pointer to it.
    if (m_pPawn)
        return;
    MXProjectData_Core_Raw_MXObjectTransform fallback;
    CreatePawn(transform ? *transform : fallback, entryData && entryData->m_bExcludeFromShadowPass);
    if (m_pPositionComponent)
        m_pPositionComponent->m_pComponent_MeshShape = this;
    ResolveSkeleton();
    RefreshSkinnedMeshResult();
}

// Stores the pointer without taking ownership. Without a pawn the pose is not remembered, and
// skinning sees a new pose at the next RefreshSkinnedMeshResult.
void MXActorComponent_MeshShape::SetSkeletonPose(MXSkeletonPose* pose)
{
    if (m_pPawn)
        m_pPawn->m_pSkeletonPose = pose;
}

MXSkeletonPose* MXActorComponent_MeshShape::GetSkeletonPose() const
{
    return m_pPawn ? static_cast<MXSkeletonPose*>(m_pPawn->m_pSkeletonPose) : nullptr;
}

void MXActorComponent_MeshShape::Update(float)
{
    if (!m_pPositionComponent || !m_pPawn)
        return;
    const MXVector3& position = m_pPositionComponent->m_vPosition;
    // Placement comes before the refresh, which hands the pawn's scaled matrix to skinning.
    MXPlaceComponentPawn(*m_pPawn->m_pTransform->m_WorldTransform, position, m_pPositionComponent->m_mRotation,
                         m_pPositionComponent->m_vScale);
    RefreshSkinnedMeshResult();

    if (!m_pActorEntry)
        return;
    if (m_pMesh)
    {
        // The largest axis scale is used for the whole box. With scale (1, 3, 2), position x 10
        // and a box from -1 to 2 in x, the bounds run from 7 to 16. Without a mesh they shrink to
        // the position itself.
        const float s = GetMaxScale();
        const MXAABB& box = m_pMesh->GetBounds();
        m_pActorEntry->SetBounds(MXAABB(position + box.m_vMin * s, position + box.m_vMax * s));
    }
    else
        m_pActorEntry->SetBounds(MXAABB(position, position));
}

// The pawn is kept while hibernating and only its registration changes, so waking needs no
// rebuild.
void MXActorComponent_MeshShape::OnHibernate(bool hibernating)
{
    MXSetComponentPawnRegistered(m_pPawn, m_bPawnRegistered, !hibernating);
}

void MXActorComponent_MeshShape::SetMesh(MXProjectData_Core_Raw_RenderShapeMesh* mesh,
                                         uint8_t subMeshSelector)
{
    // For the mesh already set nothing changes, the sub mesh selector included.
    if (mesh == m_pMesh)
        return;
    // Cleared first because ResolveSkeleton returns early for a mesh without a skeleton, which
    // would leave the former mesh's skeleton in place.
    m_pSkeleton = nullptr;
    m_pMesh = mesh;
    ResolveSkeleton();
    m_ucSubMesh = subMeshSelector;
    if (m_pPawn)
        m_pPawn->m_ucSubMesh = subMeshSelector;
}

// Factors accumulate: 2 followed by 0.5 gives the starting scale again.
void MXActorComponent_MeshShape::ScaleMesh(float factor)
{
    if (!m_pPawn || !m_pPawn->m_pTransform)
        return;
    m_pPawn->m_pTransform->m_WorldTransform->m_fUniformHierarchyScale *= factor;
    m_pPawn->m_pTransform->UpdateTransforms();
}

float MXActorComponent_MeshShape::GetMaxScale() const
{
    if (!m_pPawn || !m_pPawn->m_pTransform)
        return 1.0f;
    const MXVector3& scale = m_pPawn->m_pTransform->m_WorldTransform->m_vScale;
    return std::max({scale.x, scale.y, scale.z});
}

// The pawn and its transform must exist; both callers check this. Without rotation a null pointer
// goes to the packer.
void MXActorComponent_MeshShape::WriteTransform(tNetwork_TransformQuantized& transform,
                                                bool withRotation) const
{
    const MXTransformSpace& world = *m_pPawn->m_pTransform->m_WorldTransform;
    const MXMatrix3x3 rotation = world.m_mRigid.GetMatrix3x3();
    MXPackQuantizedTransform(transform, world.m_vPosition, withRotation ? &rotation : nullptr, world.m_vScale);
}

void MXActorComponent_MeshShape::WriteNetworkBuild(tNetworkBuild_ActorState& record)
{
    if (m_pPawn && m_pPawn->m_pTransform && !m_pPositionComponent)
        WriteTransform(record.m_transform, true);
}

void MXActorComponent_MeshShape::WriteNetworkUpdate(tNetworkUpdate_ActorState& record)
{
    // A hidden pawn travels as no mesh: the replica drops its pawn.
    record.m_pMeshShape = m_pPawn && m_pPawn->m_ulViewMask != 0 ? m_pMesh : nullptr;
    if (m_pPawn && m_pPawn->m_pTransform)
        WriteTransform(record.m_transform, !m_pPositionComponent);
    if (m_pPawn)
    {
        // Half floats lose precision: 0.5 arrives unchanged, 0.1 as about 0.09998.
        record.m_usExposedParamX = MXConvertFloatToHalf(m_pPawn->m_vShading1.x);
        record.m_usExposedParamY = MXConvertFloatToHalf(m_pPawn->m_vShading1.y);
        record.m_usExposedParamZ = MXConvertFloatToHalf(m_pPawn->m_vShading1.z);
        record.m_usExposedParamW = MXConvertFloatToHalf(m_pPawn->m_vShading1.w);
    }
    // The actor travels as its network id, which the receiver looks up in its own world.
    record.m_usSharedPoseActor =
        m_pSharedPoseActor ? m_pSharedPoseActor->m_usNetworkId : tNetworkUpdate_ActorState::kNoActor;
}

void MXActorComponent_MeshShape::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    const tNetworkUpdate_ActorState& record = state.m_State;
    // The second test covers a pawn whose mesh is already null: the two pointers are then equal,
    // yet the pawn still has to go.
    if (m_pPawn && (record.m_pMeshShape != m_pMesh || !record.m_pMeshShape))
        DeletePawn();
    MXMatrix3x3 decodedRotation;
    state.m_qRotation.GetMatrix3x3(decodedRotation);
    const MXVector3 scale = MXUnpackQuantizedScale(record.m_transform);
    if (record.m_pMeshShape && !m_pPawn)
    {
        // Must precede CreatePawn, which copies the sub mesh selector into the pawn.
        SetMesh(record.m_pMeshShape, kAllSubMeshes);
        MXProjectData_Core_Raw_MXObjectTransform placed;
        MXPlaceComponentPawn(*placed.m_WorldTransform, state.m_vPosition, decodedRotation, scale);
        CreatePawn(placed, false);
        if (m_pActorEntry)
            m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
        // CreatePawn leaves the pawn marked as registered, so for a hibernating actor that is
        // undone at once.
        if (m_pActorEntry && m_pActorEntry->m_bHibernating)
            OnHibernate(true);
    }
    if (m_pPawn)
    {
        m_pPawn->m_vShading1 = {
            MXConvertHalfToFloat(record.m_usExposedParamX), MXConvertHalfToFloat(record.m_usExposedParamY),
            MXConvertHalfToFloat(record.m_usExposedParamZ), MXConvertHalfToFloat(record.m_usExposedParamW)};
        if (m_pPositionComponent)
        {
            // Attached replicas are placed relative to their parent, which the position component knows.
            const bool attached = m_pActorEntry && m_pActorEntry->m_pParent;
            MXPlaceComponentPawn(*m_pPawn->m_pTransform->m_WorldTransform,
                                 attached ? m_pPositionComponent->m_vPosition : state.m_vPosition,
                                 attached ? m_pPositionComponent->m_mRotation : decodedRotation, scale);
        }
    }

    const uint16_t sharedId = record.m_usSharedPoseActor;
    const uint16_t currentId =
        m_pSharedPoseActor ? m_pSharedPoseActor->m_usNetworkId : tNetworkUpdate_ActorState::kNoActor;
    // Callbacks and poses are touched only when the id changes. If the lookup finds no actor, the
    // pointer stays null, the ids still differ and the next update tries again.
    if (currentId != sharedId)
    {
        StopWatchingSharedPoseActor();
        MXActorEntry* shared = nullptr;
        if (sharedId != tNetworkUpdate_ActorState::kNoActor && m_pActorEntry && m_pActorEntry->m_pWorld)
            shared = static_cast<MXWorld*>(m_pActorEntry->m_pWorld)->GetActorByNetworkId(sharedId);
        m_pSharedPoseActor = shared;
        if (shared)
        {
            shared->AddDestroyCallback(this);
            auto* sharedMesh = shared->GetComponent<MXActorComponent_MeshShape>();
            if (sharedMesh && sharedMesh->m_pPawn && m_pPawn)
            {
                // An owned pose is freed before its pointer is replaced. The flag is then cleared
                // so that DeletePawn does not free the other actor's pose.
                if (m_bOwnsPose)
                    delete static_cast<MXSkeletonPose*>(m_pPawn->m_pSkeletonPose);
                m_pPawn->m_pSkeletonPose = sharedMesh->m_pPawn->m_pSkeletonPose;
                m_bOwnsPose = false;
            }
        }
    }
    // Comes last so that skinning gets both the new placement and a newly borrowed pose.
    RefreshSkinnedMeshResult();
}

void MXActorComponent_MeshShape::OnActorDestroyed(MXActorEntry* actor)
{
    if (!m_pSharedPoseActor || actor->m_usNetworkId != m_pSharedPoseActor->m_usNetworkId)
        return;
    if (m_pPawn)
    {
        // The result drops the borrowed pose but keeps mesh and matrix, so nothing reads the pose
        // after its actor is gone.
        if (auto* result = static_cast<MXSkinnedMeshResult*>(m_pPawn->m_pSkinnedMeshResult.get()))
            result->SetSource(nullptr, m_pMesh ? m_pMesh->m_pSkinningResultMesh : nullptr,
                              m_pPawn->m_pTransform->m_WorldTransform->m_mScaled);
        m_pPawn->m_pSkeletonPose = nullptr;
    }
    m_pSharedPoseActor = nullptr;
}
