// Lets child actors ride on named attachment points of an actor (a weapon in a hand, an item on a back):
// one point per attachment slot of the actor's mesh and of the component's own list. Children attached
// through the actor hierarchy are placed every frame at their point, following its bone when the slot
// names one, optionally blending in over the slot's soft attach time. The authority lists which child sits
// on which slot; a replica attaches and detaches its own copies to match. Main thread only.
#pragma once

#include "Animation/MXSkeletonPose.h"
#include "Geometry/MXMatrix4x4.h"
#include "Geometry/MXQuaternion.h"
#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "actorcomponents/MXActorComponentCode.h"

#include <vector>

class MXActorComponent_MeshShape;
class MXActorComponent_Object3D;
class MXAttachmentSlot;
class MXAttachmentSlotTemplate;
class MXProjectData_Core_Raw_RenderShapeMesh;
class MXSkeleton;

class MXActorComponent_AttachmentSlots : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_AttachmentSlots)

    struct tAttachedChild
    {
        MXActorEntry* m_pChild = nullptr;
        MXVector3 m_vStartPosition{0.0f, 0.0f, 0.0f};
        MXQuaternion m_qStartRotation{0.0f, 0.0f, 0.0f, 1.0f};
        float m_fElapsed = 0.0f;
    };

    struct tAttachmentPoint
    {
        MXAttachmentSlot* m_pSlot = nullptr;
        int32_t m_iBoneIndex = kBoneNotLookedUp; // -1: the skeleton has no such bone
        const MXSkeleton* m_pSkeleton = nullptr; // the skeleton the index belongs to
        std::vector<tAttachedChild> m_aChildren;
        MXMatrix4x4 m_mOffset;
    };
    static constexpr int32_t kBoneNotLookedUp = -2;

    MXActorComponent_AttachmentSlots() = default;
    ~MXActorComponent_AttachmentSlots() override;
    MXActorComponent_AttachmentSlots(const MXActorComponent_AttachmentSlots&) = delete;
    MXActorComponent_AttachmentSlots& operator=(const MXActorComponent_AttachmentSlots&) = delete;

    // Points from the entry's editor shape (else the prefab's) and the component's own slots.
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    // Children leave while their points and this actor are still whole.
    void Shutdown() override;
    void Update(float dt) override;
    void UpdateReplica(float dt) override { Update(dt); }
    void WriteNetworkBuild(tNetworkBuild_ActorState& record) override;
    void ReadNetworkBuild(const tNetworkBuild_ActorState& record) override;
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& record) override;
    // Replicas: attaches the children the record lists and detaches the others (effects excepted).
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;
    // parentSlot and childSlot are slot templates; the offset may be null (identity).
    void AttachChild(MXActorEntry* child, const void* parentSlot, const void* childSlot,
                     const MXMatrix4x4* offset) override;
    void OnChildDetached(MXActorEntry* child) override;

    // Detaches every child, then makes one point per slot of the mesh (may be null) and of the component.
    void RebuildAttachmentPoints(MXProjectData_Core_Raw_RenderShapeMesh* mesh);
    const std::vector<tAttachmentPoint>& GetAttachmentPoints() const { return m_apAttachmentPoints; }

    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // the live sibling
    MXActorComponent_MeshShape* m_pMeshComponent = nullptr;    // the live sibling
    bool m_bNetworkDriven = false;
    MXArray<MXAttachmentSlot*> m_apAttachmentSlots; // owned
    std::vector<tAttachmentPoint> m_apAttachmentPoints;

private:
    void ClearAttachmentPoints();
    void PlaceChildren(tAttachmentPoint& point, const MXMatrix4x4& world, const MXSkeletalTransform& object,
                       float dt);
    void ComputeParentFrame(MXMatrix4x4& world, MXSkeletalTransform& object) const;

    // Stands in for the mesh's pose while it has none; kept so no point makes a pose per frame.
    MXSkeletonPose m_RestPose;
};
