/*
 * Holds child actors at the attachment slots of a parent actor, on a bone of its skeleton where
 * the slot names one. Slots from the mesh data and from the component's own list become attachment
 * points; AttachChild records a child at the points of a slot template, and Update moves the
 * recorded children after the parent. The points borrow their slot pointers, so the slots must
 * outlive them. On the network, slots travel with the build record and attached children with the
 * update record, from which the receiver works out what to attach and detach.
 */
#include "actorcomponents/MXActorComponent_AttachmentSlots.h"

#include "Animation/MXSkeleton.h"
#include "Framework/MXSimulationTime.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "world/MXWorld.h"
#include "world/MXWorldImpl.h"
#include "world/MXWorldNetworkRecords.h"

#include <algorithm>

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_AttachmentSlots)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_AttachmentSlots, declaration)
{
    using tClass = MXActorComponent_AttachmentSlots;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_attachmentslots");
    declaration
        .Pointer(&tClass::m_pPositionComponent, "m_pPositionComponent",
                 MXActorComponent_Object3D::GetReflectedDataType())
        .HiddenXRef();
    declaration
        .Pointer(&tClass::m_pMeshComponent, "m_pMeshComponent",
                 MXActorComponent_MeshShape::GetReflectedDataType())
        .HiddenXRef();
    MX_MEMBER(declaration, m_apAttachmentSlots);
}

namespace
{
// Carries rotation and position only; no scale enters a frame built here.
MXMatrix4x4 AttachmentRotationMatrix(const MXQuaternion& rotation, const MXVector3& position)
{
    MXMatrix3x3 rows;
    rotation.GetMatrix3x3(rows);
    MXMatrix4x4 out;
    out.SetMatrix3x3(rows);
    out.SetTranslation(position);
    return out;
}

// Normalized so that the blend in PlaceChildren and the bone lookup start from a unit rotation,
// whatever rounding the matrix has gathered.
MXQuaternion AttachmentQuaternionOf(const MXMatrix3x3& rows)
{
    MXQuaternion q;
    q.SetFromMatrix3x3(rows);
    q.Normalize();
    return q;
}

// Clears the link from both ends. The parent pointer is reset once more after RemoveChild, so the
// child ends without a parent whatever that call leaves behind.
void AttachmentDetach(MXActorEntry* child)
{
    child->m_ulAttachmentValue = 0;
    if (child->m_pParent)
        child->m_pParent->RemoveChild(child, true);
    child->m_pParent = nullptr;
}
} // namespace

// Children are let go before the slots are freed, because the points hold plain pointers to them.
// Only the component's own slots are deleted; those that came from the mesh are borrowed.
MXActorComponent_AttachmentSlots::~MXActorComponent_AttachmentSlots()
{
    ClearAttachmentPoints();
    for (MXAttachmentSlot* slot : m_apAttachmentSlots)
        delete slot;
}

void MXActorComponent_AttachmentSlots::Init(MXProjectData_Core_Raw_ActorComponent*,
                                            MXProjectData_Core_Raw_ActorEntry* entryData,
                                            MXProjectData_Core_Raw_ActorPrefab* prefab,
                                            MXProjectData_Core_Raw_MXObjectTransform*)
{
    // A pointer that is already set is kept; the lookup on the actor only fills gaps.
    if (!m_pPositionComponent && m_pActorEntry)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    if (!m_pMeshComponent && m_pActorEntry)
        m_pMeshComponent = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
    // The entry's own mesh wins over the prefab's. With neither, the mesh is null and only the
    // component's own slots become points.
    MXProjectData_Core_Raw_RenderShapeMesh* mesh = entryData && entryData->m_pDefaultEditorShape
                                                       ? entryData->m_pDefaultEditorShape
                                                   : prefab ? prefab->m_pDefaultEditorShape
                                                            : nullptr;
    RebuildAttachmentPoints(mesh);
}

void MXActorComponent_AttachmentSlots::Shutdown()
{
    ClearAttachmentPoints();
}

// Leaves the component without points until RebuildAttachmentPoints runs again: until then
// AttachChild finds no slot and Update places nothing.
void MXActorComponent_AttachmentSlots::ClearAttachmentPoints()
{
    // Taken out first: detaching tells this component, which must not edit the list being walked.
    std::vector<tAttachmentPoint> points;
    points.swap(m_apAttachmentPoints);
    for (tAttachmentPoint& point : points)
        for (tAttachedChild& child : point.m_aChildren)
            AttachmentDetach(child.m_pChild);
}

// Every attached child is detached first, since its record lives in the points being replaced.
// Mesh slots come before the component's own: a mesh list of {A, null} and an own list of {B} give
// two points, A then B.
void MXActorComponent_AttachmentSlots::RebuildAttachmentPoints(MXProjectData_Core_Raw_RenderShapeMesh* mesh)
{
    ClearAttachmentPoints();
    auto add = [this](MXAttachmentSlot* slot)
    {
        // Null slots get no point, so the other methods may use m_pSlot without a check.
        if (!slot)
            return;
        tAttachmentPoint& point = m_apAttachmentPoints.emplace_back();
        point.m_pSlot = slot;
    };
    if (mesh)
        for (MXAttachmentSlot* slot : mesh->m_apAttachmentSlots)
            add(slot);
    for (MXAttachmentSlot* slot : m_apAttachmentSlots)
        add(slot);
}

// Gives the parent's pose in two forms: a matrix without scale for slots that have no bone, and a
// skeletal transform for the bone lookup. Callers must have checked m_pPositionComponent.
void MXActorComponent_AttachmentSlots::ComputeParentFrame(MXMatrix4x4& world,
                                                          MXSkeletalTransform& object) const
{
    const MXActorComponent_Object3D& transform = *m_pPositionComponent;
    world.SetIdentity();
    world.SetMatrix3x3(transform.m_mRotation);
    world.SetTranslation(transform.m_vPosition);
    object.m_qRotation = AttachmentQuaternionOf(transform.m_mRotation);
    object.m_vPosition = transform.m_vPosition;
    // The skeletal transform has one scale for all axes, so the three are averaged: (1, 1, 4)
    // becomes 2.
    object.m_fScale = (transform.m_vScale.x + transform.m_vScale.y + transform.m_vScale.z) / 3.0f;
}

// Works out one frame for the point and moves all its children there, at once or blended over the
// slot's soft attach time. The frame comes from the bone if the slot names one that the skeleton
// has, else from the parent's own transform.
void MXActorComponent_AttachmentSlots::PlaceChildren(tAttachmentPoint& point, const MXMatrix4x4& world,
                                                     const MXSkeletalTransform& object, float dt)
{
    if (point.m_aChildren.empty())
        return;
    // The slot's run-time transform reference is never filled here: the point's frame is its offset.
    const MXMatrix4x4 local = point.m_mOffset;
    MXMatrix4x4 frame = world * local;

    const MXAttachmentSlot& slot = *point.m_pSlot;
    MXSkeleton* skeleton = m_pMeshComponent ? m_pMeshComponent->GetSkeleton() : nullptr;
    if (!slot.m_strBoneName.empty() && skeleton)
    {
        MXSkeletonPose* pose = m_pMeshComponent->GetSkeletonPose();
        // The mesh's pose counts only while it belongs to the mesh's present skeleton. Otherwise
        // the bind pose stands in, so that children still get a place on the bone when there is no
        // matching animated pose.
        if (!pose || pose->GetSkeleton() != skeleton)
        {
            // The skeleton is set again only when it changed, while the bind pose is restored on
            // each use.
            if (m_RestPose.GetSkeleton() != skeleton)
                m_RestPose.SetSkeleton(skeleton);
            m_RestPose.ResetToBindPose();
            pose = &m_RestPose;
        }
        // The search by name is done once per skeleton and its result kept in the point. A
        // skeleton change makes the old index meaningless, so it forces a new search.
        if (point.m_iBoneIndex == kBoneNotLookedUp || point.m_pSkeleton != pose->GetSkeleton())
        {
            point.m_pSkeleton = pose->GetSkeleton();
            point.m_iBoneIndex =
                point.m_pSkeleton ? point.m_pSkeleton->FindBoneIndex(slot.m_strBoneName.c_str()) : -1;
        }
        // With a negative index the frame from the parent's transform stays in force.
        if (point.m_iBoneIndex >= 0)
        {
            MXVector3 position;
            MXQuaternion rotation;
            float scale = 1.0f;
            // Passing the parent's transform yields the bone in world space. The returned scale
            // does not enter the frame, so a child keeps its own size.
            pose->GetBoneWorldTransform(static_cast<uint32_t>(point.m_iBoneIndex), position, rotation, scale,
                                        object);
            frame = local * AttachmentRotationMatrix(rotation, position);
        }
    }

    const MXVector3 target = frame.GetTranslation();
    const MXMatrix3x3 targetRows = frame.GetMatrix3x3();
    for (tAttachedChild& attached : point.m_aChildren)
    {
        MXActorEntry* child = attached.m_pChild;
        auto* transform = child->GetComponent<MXActorComponent_Object3D>();
        // A child without a transform component stays in the list but is not moved.
        if (!transform)
            continue;
        if (slot.m_fSoftAttachTime > 0.0f)
        {
            // The target is taken anew on each call, so the blend follows a moving parent. With a
            // soft attach time of 0.5 and 0.125 elapsed, f is 0.25 and the child has covered a
            // quarter of the way; the clamp holds it at the slot once the time has passed.
            attached.m_fElapsed += dt;
            const float f = std::clamp(attached.m_fElapsed / slot.m_fSoftAttachTime, 0.0f, 1.0f);
            transform->m_vPosition = attached.m_vStartPosition + (target - attached.m_vStartPosition) * f;
            MXQuaternion rotation;
            MXQuaternion::Slerp(rotation, attached.m_qStartRotation, AttachmentQuaternionOf(targetRows), f);
            rotation.GetMatrix3x3(transform->m_mRotation);
        }
        else
        {
            transform->m_vPosition = target;
            transform->m_mRotation = targetRows;
        }
        child->SetPosition(transform->m_vPosition, false);
        // A child outside every update window lives in its parent's.
        if (child->m_ulUpdateRegionMask == 0)
            child->SetPosition(m_pPositionComponent->m_vPosition, false);
    }
}

// The parent's frame is computed once and shared by all points. Children follow the transform as
// it stands at this call, so a later move of the parent shows only at the next one.
void MXActorComponent_AttachmentSlots::Update(float dt)
{
    if (!m_pPositionComponent)
        return;
    MXMatrix4x4 world;
    MXSkeletalTransform object;
    ComputeParentFrame(world, object);
    for (tAttachmentPoint& point : m_apAttachmentPoints)
        PlaceChildren(point, world, object, dt);
}

// Slots are matched by the address of their template, not by name. The loop does not stop at the
// first match: each point with that template records the child. Without a position component
// nothing is recorded.
void MXActorComponent_AttachmentSlots::AttachChild(MXActorEntry* child, const void* parentSlot,
                                                   const void* childSlot, const MXMatrix4x4* offset)
{
    if (!m_pPositionComponent || !child)
        return;
    MXMatrix4x4 world;
    MXSkeletalTransform object;
    ComputeParentFrame(world, object);
    const auto* parentTemplate = static_cast<const MXAttachmentSlotTemplate*>(parentSlot);
    const auto* childTemplate = static_cast<const MXAttachmentSlotTemplate*>(childSlot);
    for (tAttachmentPoint& point : m_apAttachmentPoints)
    {
        if (point.m_pSlot->m_pSlotTemplate != parentTemplate)
            continue;
        // The offset belongs to the point, so children sharing the point share the latest offset.
        point.m_mOffset = offset ? *offset : MXMatrix4x4();
        // The child's own slot for this attachment: its bone's transform in the child's skeleton is the
        // offset.
        auto* childMesh = child->GetComponent<MXActorComponent_MeshShape>();
        auto* childSlots = child->GetComponent<MXActorComponent_AttachmentSlots>();
        // The child's slot is searched among the points of its own component, so those must have
        // been built before the child is attached.
        if (childTemplate && childMesh && childMesh->GetSkeleton() && childSlots)
        {
            const MXAttachmentSlot* match = nullptr;
            for (const tAttachmentPoint& own : childSlots->m_apAttachmentPoints)
                if (own.m_pSlot->m_pSlotTemplate == childTemplate)
                {
                    match = own.m_pSlot;
                    break;
                }
            const MXSkeleton* childSkeleton = childMesh->GetSkeleton();
            const int32_t bone = match ? childSkeleton->FindBoneIndex(match->m_strBoneName.c_str()) : -1;
            // Without a matching slot or bone, the offset set above remains.
            if (bone >= 0)
            {
                const MXSkeletonBone* data = childSkeleton->GetBoneByIndex(static_cast<uint32_t>(bone));
                const MXVector4& q = *data->GetLocalOrientation();
                point.m_mOffset =
                    AttachmentRotationMatrix(MXQuaternion(q.x, q.y, q.z, q.w), *data->GetLocalTranslation());
            }
        }
        tAttachedChild& record = point.m_aChildren.emplace_back();
        record.m_pChild = child;
        auto* childTransform = child->GetComponent<MXActorComponent_Object3D>();
        // The start pose must be taken before PlaceChildren below overwrites the child's
        // transform.
        if (point.m_pSlot->m_fSoftAttachTime > 0.0f && childTransform)
        {
            record.m_vStartPosition = childTransform->m_vPosition;
            record.m_qStartRotation = AttachmentQuaternionOf(childTransform->m_mRotation);
        }
        // Places the new child without waiting for the next Update. The zero time step leaves
        // running blends of other children where they are.
        PlaceChildren(point, world, object, 0.0f);
    }
}

// Removes the records only and leaves the child itself alone. Since this edits the lists, code
// that detaches children must not be walking them at the time.
void MXActorComponent_AttachmentSlots::OnChildDetached(MXActorEntry* child)
{
    for (tAttachmentPoint& point : m_apAttachmentPoints)
    {
        auto it =
            std::find_if(point.m_aChildren.begin(), point.m_aChildren.end(),
                         [child](const tAttachedChild& attached) { return attached.m_pChild == child; });
        if (it != point.m_aChildren.end())
            point.m_aChildren.erase(it);
    }
}

// A null slot is written as null, which keeps the list's positions; ReadNetworkBuild skips it.
void MXActorComponent_AttachmentSlots::WriteNetworkBuild(tNetworkBuild_ActorState& record)
{
    // The record owns what it carries: copies, never the component's own slots.
    for (const MXAttachmentSlot* slot : m_apAttachmentSlots)
        record.m_apAttachmentSlots.push_back(slot ? new MXAttachmentSlot(*slot) : nullptr);
}

// The new slots are owned here and freed by the destructor. No points are made yet: the slots take
// effect when RebuildAttachmentPoints next runs.
void MXActorComponent_AttachmentSlots::ReadNetworkBuild(const tNetworkBuild_ActorState& record)
{
    for (const MXAttachmentSlot* source : record.m_apAttachmentSlots)
    {
        if (!source)
            continue;
        auto* slot = new MXAttachmentSlot;
        slot->m_pSlotTemplate = source->m_pSlotTemplate;
        slot->m_strBoneName = source->m_strBoneName;
        slot->m_uqRuntime = source->m_uqRuntime;
        slot->m_fSoftAttachTime = source->m_fSoftAttachTime;
        m_apAttachmentSlots.push_back(slot);
    }
    if (m_pActorEntry)
    {
        // Unlike in Init, pointers that were already set are replaced.
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
        m_pMeshComponent = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
    }
}

// Writes one entry for each child at each point. Slots are named by their templates, the same
// pointers by which the receiving side finds its points.
void MXActorComponent_AttachmentSlots::WriteNetworkUpdate(tNetworkUpdate_ActorState& record)
{
    for (const tAttachmentPoint& point : m_apAttachmentPoints)
        for (const tAttachedChild& attached : point.m_aChildren)
        {
            tNetworkUpdate_AttachmentInfo& info = record.m_aAttachedActors.emplace_back();
            info.m_usChild = attached.m_pChild->m_usNetworkId;
            info.m_pParentSlot = point.m_pSlot->m_pSlotTemplate;
            // The child's slot template is read from an integer member of the child; zero, as
            // AttachmentDetach leaves it, becomes a null pointer.
            info.m_pChildSlot =
                reinterpret_cast<MXAttachmentSlotTemplate*>(attached.m_pChild->m_ulAttachmentValue);
        }
}

// Brings the attached children in line with the received list. With A and B attached and B and C
// received, B is struck from the unlisted children, C is attached and A is detached.
void MXActorComponent_AttachmentSlots::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    m_bNetworkDriven = true;
    // Done only while there are no points, because a rebuild would detach every child.
    if (m_apAttachmentPoints.empty() && state.m_State.m_pMeshShape)
        RebuildAttachmentPoints(state.m_State.m_pMeshShape);
    // A child may sit at several points but is noted once, so that it is detached once.
    std::vector<MXActorEntry*> unlisted;
    for (const tAttachmentPoint& point : m_apAttachmentPoints)
        for (const tAttachedChild& attached : point.m_aChildren)
            if (std::find(unlisted.begin(), unlisted.end(), attached.m_pChild) == unlisted.end())
                unlisted.push_back(attached.m_pChild);

    MXWorldImpl* world = m_pActorEntry ? m_pActorEntry->m_pWorld : nullptr;
    for (const tNetworkUpdate_AttachmentInfo& info : state.m_State.m_aAttachedActors)
    {
        MXActorEntry* child = world ? world->GetActorByNetworkId(info.m_usChild) : nullptr;
        // Attaching edits the points: walk by index over what exists now.
        for (std::size_t i = 0; i < m_apAttachmentPoints.size(); ++i)
        {
            if (m_apAttachmentPoints[i].m_pSlot->m_pSlotTemplate != info.m_pParentSlot)
                continue;
            // Struck off before the checks below, so a child that is listed for an existing slot
            // stays attached even when nothing new has to be done for it.
            std::erase(unlisted, child);
            if (!child || child == m_pActorEntry || child->m_pParent == m_pActorEntry || !m_pMeshComponent ||
                !m_pMeshComponent->GetSkeleton())
                continue;
            auto* childMesh = child->GetComponent<MXActorComponent_MeshShape>();
            // A child whose mesh has no skeleton yet is passed over; a later update that still
            // lists it can attach it.
            if (childMesh && !childMesh->GetSkeleton())
                continue;
            MXMatrix4x4 identity;
            child->SetParent(m_pActorEntry, info.m_pParentSlot, info.m_pChildSlot, true, &identity);
            break;
        }
    }
    // Replicas and local effects keep their place even when the received state does not list them.
    for (MXActorEntry* child : unlisted)
        if (child->m_eNetworkMode != ACTOR_NETWORK_REPLICA &&
            child->m_eNetworkMode != ACTOR_NETWORK_EFFECT_LOCAL)
            AttachmentDetach(child);
    // Places the children in the same call, so that new attachments do not wait for the next
    // regular Update.
    Update(MXSimulationTime::GetDeltaTime());
}
