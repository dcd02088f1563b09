/*
 * Gives an actor a body in the physics world and keeps it in step with the actor's Object3D
 * component. Init builds a static body, or a kinematic one for an actor built from the network,
 * and Update pushes the actor's transform into it. MakeDynamicBox swaps in a simulated box and
 * reverses the flow, so that Update copies the body's transform back to the actor. For the
 * network, one side writes the body's transform, shape and flags, and the other builds a kinematic
 * copy and moves it with the records.
 */
#include "actorcomponents/MXActorComponent_Physics.h"

#include "Foundation/MXRandom.h"
#include "Geometry/MXHalfFloat.h"
#include "Geometry/MXTransformSpace.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXPhysicsMeshSource_RawMesh.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "world/MXWorldNetworkRecords.h"

#include <cfloat>

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_Physics)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_Physics, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_physics");
    MX_MEMBER(declaration, m_eGroup);
    MX_MEMBER(declaration, m_bUseBoxShape);
    MX_MEMBER(declaration, m_bSpawnInit);
}

namespace
{
MXVector3 PhysicsScaled(const MXVector3& a, const MXVector3& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// A box around the collision mesh's bounds, unscaled: the body is not scaled with the actor.
MXRefPtr<MXPhysicsShape> MakeBoundsBox(const MXProjectData_Core_Raw_Mesh& mesh)
{
    auto* box = new MXPhysicsShapeBox;
    const MXAABB& bounds = mesh.m_boundingBox;
    // Half the size and the midpoint of the bounds: from -1 to 3 on x, with m_vScale.x at 1, the
    // half extent is 2 and the local position 1.
    box->m_vHalfExtents = PhysicsScaled(bounds.m_vMax - bounds.m_vMin, box->m_vScale) * 0.5f;
    box->m_vLocalPosition = PhysicsScaled(bounds.m_vMax + bounds.m_vMin, box->m_vScale) * 0.5f;
    return MXRefPtr<MXPhysicsShape>(box);
}

MXQuaternion QuaternionOf(const MXMatrix3x3& rotation)
{
    MXQuaternion q;
    q.SetFromMatrix3x3(rotation);
    return q;
}
} // namespace

MXActorComponent_Physics::~MXActorComponent_Physics()
{
    RemovePhysicsActor();
}

// Picks the mesh to collide with. A collision mesh whose local index is 0xFFFFFFFF counts as
// absent, and the fallback is taken instead. The result can be null, so the callers test it before
// use.
MXProjectData_Core_Raw_Mesh*
MXActorComponent_Physics::ChooseCollisionMesh(const MXProjectData_Core_Raw_RenderShapeMesh* mesh)
{
    if (!mesh)
        return nullptr;
    if (mesh->m_pCollisionMesh && mesh->m_pCollisionMesh->m_ulLocalIndex != 0xFFFFFFFF)
        return mesh->m_pCollisionMesh;
    return mesh->m_pCollisionMesh_Fallback;
}

// Leaves m_pPhysicsActor as it was when physics is not running, so MakeDynamicBox tests the
// pointer afterwards. The assignment does not release an earlier body: Init and MakeDynamicBox
// call RemovePhysicsActor first, and ReadNetworkUpdate asks for a copy only when there is no body.
void MXActorComponent_Physics::CreateBody(const MXPhysicsActorDescriptor& descriptor)
{
    MXPhysicsActorInterface* actors = MXPhysicsInterface::GetRunningActorInterface();
    if (!actors)
    {
        MXWarning("No physics: the actor gets no body");
        return;
    }
    m_pPhysicsActor = actors->CreateActor(descriptor);
}

// The collision mesh must not be null, since the box branch dereferences it. m_bUseBoxShape has to
// be settled before the call, because it alone decides between box and mesh.
void MXActorComponent_Physics::AddShape(MXPhysicsActorDescriptor& descriptor,
                                        MXProjectData_Core_Raw_Mesh* collision, const MXVector3& scale)
{
    if (m_bUseBoxShape)
    {
        descriptor.m_apShapes.push_back(MakeBoundsBox(*collision));
        return;
    }
    // The shape is given a raw pointer to this source, so the component must keep the source for
    // as long as the body lives. Assigning here frees the previous source, which no body may still
    // be using.
    m_pMeshSource =
        std::make_unique<MXPhysicsMeshSource_RawMesh>(collision, MXResourceSystem_RefImpl::GetInstance());
    auto* shape = new MXPhysicsShapeMesh(m_pMeshSource.get());
    shape->m_fMass = 0.0f;
    shape->m_vScale = scale;
    // Kept for WriteNetworkUpdate, which sends it when no other component describes the scale.
    m_vShapeScale = scale;
    descriptor.m_apShapes.emplace_back(shape);
}

void MXActorComponent_Physics::Init(MXProjectData_Core_Raw_ActorComponent*,
                                    MXProjectData_Core_Raw_ActorEntry* entryData,
                                    MXProjectData_Core_Raw_ActorPrefab* prefab,
                                    MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    // A component can be initialised again after MakeDynamicBox. Without this reset, Update would
    // go on copying the new body's transform over the actor's.
    m_bPhysicsDrivesTransform = false;
    RemovePhysicsActor();
    // The entry's own shape wins over the one its prefab brings.
    if (entryData && entryData->m_pDefaultEditorShape)
        m_pRenderShapeMesh = entryData->m_pDefaultEditorShape;
    else
        m_pRenderShapeMesh = prefab ? prefab->m_pDefaultEditorShape : nullptr;
    if (!m_pRenderShapeMesh)
        return;
    MXProjectData_Core_Raw_Mesh* collision = ChooseCollisionMesh(m_pRenderShapeMesh);
    // m_pRenderShapeMesh stays set even when no body is made here, so that MakeDynamicBox can
    // still find a collision mesh when it is called without one.
    if (!collision || !m_bSpawnInit)
        return;

    // From here on, transform and its world transform must be valid; the earlier returns do not
    // need them.
    const MXTransformSpace& world = *transform->m_WorldTransform;
    MXPhysicsActorDescriptor descriptor;
    AddShape(descriptor, collision, world.m_vScale);
    descriptor.m_iKind = 1;
    // A copy of a networked actor is moved by the records that arrive, hence kinematic; other
    // actors start out static.
    descriptor.m_iMovementType = m_pActorEntry && m_pActorEntry->m_bBuiltFromNetwork
                                     ? MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC
                                     : MXPhysicsActorDescriptor::MOVEMENT_STATIC;
    // The offset is given in unscaled units: an offset of 1 on y with a y scale of 2 moves the
    // body up by 2.
    descriptor.m_vPosition =
        world.m_vPosition + PhysicsScaled(m_pRenderShapeMesh->m_vCollisionOffset, world.m_vScale);
    descriptor.m_qRotation = QuaternionOf(world.m_mRigid.GetMatrix3x3());
    descriptor.m_iGroup = m_eGroup;
    descriptor.m_pOwnerComponent = this;
    descriptor.m_pOwnerActorEntry = m_pActorEntry;
    CreateBody(descriptor);
}

// Needs both a body and an Object3D component; with either missing, nothing is synchronised.
// m_bPhysicsDrivesTransform decides which of the two is the source, so that they never overwrite
// each other in the same step.
void MXActorComponent_Physics::Update(float)
{
    auto* object3D = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (!object3D || !m_pPhysicsActor)
        return;
    if (m_bPhysicsDrivesTransform)
    {
        MXQuaternion rotation;
        m_pPhysicsActor->GetPhysicsTransform(object3D->m_vPosition, rotation);
        rotation.GetMatrix3x3(object3D->m_mRotation);
    }
    else
        m_pPhysicsActor->SetPhysicsTransform(object3D->m_vPosition, QuaternionOf(object3D->m_mRotation),
                                             false);
}

void MXActorComponent_Physics::WriteNetworkBuild(tNetworkBuild_ActorState& record)
{
    // The group travels as one byte, and the reader checks it against kPhysicsGroupCount.
    record.m_ucPhysicsGroup = static_cast<uint8_t>(m_eGroup & 0xFF);
}

// A group out of range leaves the current one in place. The group enters a body through its
// descriptor, so it has to be read before CreateReplicaBody builds one.
void MXActorComponent_Physics::ReadNetworkBuild(const tNetworkBuild_ActorState& record)
{
    // The physics layer stops the program on a group it cannot filter.
    if (record.m_ucPhysicsGroup < kPhysicsGroupCount)
        m_eGroup = static_cast<tPhysicsGroup>(record.m_ucPhysicsGroup);
}

void MXActorComponent_Physics::WriteNetworkUpdate(tNetworkUpdate_ActorState& record)
{
    if (m_pPhysicsActor)
    {
        MXVector3 position;
        MXQuaternion rotation;
        m_pPhysicsActor->GetPhysicsTransform(position, rotation);
        MXMatrix3x3 matrix;
        rotation.GetMatrix3x3(matrix);
        // Half floats get coarser with distance: between 1024 and 2048 their step is 1, so a
        // position of 1500.4 arrives as 1500.
        record.m_transform.m_usPosX = MXConvertFloatToHalf(position.x);
        record.m_transform.m_usPosY = MXConvertFloatToHalf(position.y);
        record.m_transform.m_usPosZ = MXConvertFloatToHalf(position.z);
        MXPackQuantizedRotation(record.m_transform, matrix);
        // A shape already in the record is kept. The physics shape only fills the gap, because
        // CreateReplicaBody cannot build anything without one.
        if (!record.m_pMeshShape)
        {
            record.m_pMeshShape = m_pRenderShapeMesh;
            // Nothing else describes the actor's scale to the peers.
            if (m_pActorEntry && !m_pActorEntry->GetComponent<MXActorComponent_Object3D>() &&
                !m_pActorEntry->GetComponent<MXActorComponent_MeshShape>())
            {
                record.m_transform.m_usScaleX = MXConvertFloatToHalf(m_vShapeScale.x);
                record.m_transform.m_usScaleY = MXConvertFloatToHalf(m_vShapeScale.y);
                record.m_transform.m_usScaleZ = MXConvertFloatToHalf(m_vShapeScale.z);
            }
        }
    }
    // The flags are added with OR because other components put theirs in the same byte. If this
    // one is missing, the reader removes its body.
    if (m_pPhysicsActor)
        record.m_ucFlags |= kNetworkHasBody;
    if (m_bUseBoxShape)
        record.m_ucFlags |= kNetworkBoxShape;
}

void MXActorComponent_Physics::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    const tNetworkUpdate_ActorState& record = state.m_State;
    // Must be read before CreateReplicaBody, because AddShape chooses the shape by it.
    m_bUseBoxShape = (record.m_ucFlags & kNetworkBoxShape) != 0;
    const bool hasBody = (record.m_ucFlags & kNetworkHasBody) != 0;
    if (hasBody && !m_pPhysicsActor)
        CreateReplicaBody(state);
    else if (!hasBody && m_pPhysicsActor)
        RemovePhysicsActor();
    // Tested again because CreateReplicaBody may have returned without making a body.
    if (m_pPhysicsActor)
        m_pPhysicsActor->SetPhysicsTransform(state.m_vPosition, state.m_qRotation, false);
}

// Builds the local copy of a peer's body, and is called only while there is none. It returns
// without changing any member until the record holds a shape with a collision mesh and a scale.
void MXActorComponent_Physics::CreateReplicaBody(const tNetworkUpdate_InterpolatedState& state)
{
    const tNetworkUpdate_ActorState& record = state.m_State;
    if (!record.m_pMeshShape)
        return;
    MXProjectData_Core_Raw_Mesh* collision = ChooseCollisionMesh(record.m_pMeshShape);
    const MXVector3 scale(MXConvertHalfToFloat(record.m_transform.m_usScaleX),
                          MXConvertHalfToFloat(record.m_transform.m_usScaleY),
                          MXConvertHalfToFloat(record.m_transform.m_usScaleZ));
    // Retried on the next update: the mesh or the scale may still be on its way.
    if (!collision || (scale.x == 0.0f && scale.y == 0.0f && scale.z == 0.0f))
        return;
    // Remembered so that this side can also write the shape into records or build a dynamic box
    // from it.
    m_pRenderShapeMesh = record.m_pMeshShape;
    MXPhysicsActorDescriptor descriptor;
    AddShape(descriptor, collision, scale);
    descriptor.m_iKind = 1;
    descriptor.m_iMovementType = MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC;
    descriptor.m_vPosition = state.m_vPosition;
    descriptor.m_qRotation = state.m_qRotation;
    descriptor.m_iGroup = m_eGroup;
    descriptor.m_pOwnerComponent = this;
    CreateBody(descriptor);
}

// Can be called at any time and more than once, as the pointer is cleared after the release. The
// mesh source goes last, since the body's shape may point to it until the body is gone; it is also
// freed when no body was ever made from it.
void MXActorComponent_Physics::RemovePhysicsActor()
{
    if (m_pPhysicsActor)
    {
        if (MXPhysicsActorInterface* actors = MXPhysicsInterface::GetRunningActorInterface())
            actors->RemoveActor(m_pPhysicsActor);
        else
            // Physics shut down first and let go of its scenes: our reference is the body's last.
            m_pPhysicsActor->Release();
        m_pPhysicsActor = nullptr;
    }
    m_pMeshSource.reset();
}

// Replaces the body with a simulated box of the mesh's bounds, or of one sub-mesh's, and sets it
// moving. Without a mesh it uses this component's own collision mesh; otherwise it prefers the
// first layer of the first LOD and falls back on the mesh's collision mesh. The checks come before
// RemovePhysicsActor, so a call that fails them leaves the existing body alone.
void MXActorComponent_Physics::MakeDynamicBox(MXProjectData_Core_Raw_RenderShapeMesh* mesh,
                                              uint8_t subMeshIndex, const MXVector3& velocity,
                                              const MXVector3& angularVelocity)
{
    // The Object3D component supplies the start position, rotation and scale, and later receives
    // the simulated transform from Update.
    auto* object3D = m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (!object3D)
        return;
    const MXProjectData_Core_Raw_Mesh* bounded = nullptr;
    if (!mesh)
        bounded = ChooseCollisionMesh(m_pRenderShapeMesh);
    else if (!mesh->m_apLods.empty() && !mesh->m_apLods[0]->m_apLayers.empty() &&
             mesh->m_apLods[0]->m_apLayers[0]->m_pMesh)
        bounded = mesh->m_apLods[0]->m_apLayers[0]->m_pMesh;
    else
        bounded = ChooseCollisionMesh(mesh);
    if (!bounded)
        return;
    // kWholeMesh is exempt from the range check because it stands for the whole mesh and is no
    // index.
    if (subMeshIndex != kWholeMesh && subMeshIndex >= bounded->m_aSubMesh.size())
        return;

    MXAABB bounds = bounded->m_boundingBox;
    if (subMeshIndex != kWholeMesh)
    {
        const MXAABB& corners = bounded->m_aSubMesh[subMeshIndex].m_boundingBox;
        bounds = MXAABB();
        bounds.AddPoint(corners.m_vMin);
        bounds.AddPoint(corners.m_vMax);
    }
    // Bounds that are inverted or were never filled give no usable box. With a minimum of 3 and a
    // maximum of 1 on x, for instance, a cube from -10 to 10 takes their place.
    if (bounds.m_vMin.x > bounds.m_vMax.x || bounds.m_vMin.y > bounds.m_vMax.y ||
        bounds.m_vMin.z > bounds.m_vMax.z || bounds.m_vMin.x == -FLT_MAX || bounds.m_vMin.y == -FLT_MAX)
        bounds = MXAABB({-10.0f, -10.0f, -10.0f}, {10.0f, 10.0f, 10.0f});

    // The callers use this on components without a body; one left over would be orphaned.
    RemovePhysicsActor();
    auto* box = new MXPhysicsShapeBox;
    // The actor's scale goes into the size: bounds from -1 to 3 on x with a scale of 2 give a half
    // extent of 4.
    box->m_vHalfExtents = PhysicsScaled(bounds.m_vMax - bounds.m_vMin, object3D->m_vScale) * 0.5f;
    box->m_vLocalPosition = (bounds.m_vMax + bounds.m_vMin) * 0.5f;
    box->m_fMass = 100.0f;
    box->m_vScale = object3D->m_vScale;

    MXPhysicsActorDescriptor descriptor;
    descriptor.m_iKind = 1;
    descriptor.m_iMovementType = MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC;
    descriptor.m_apShapes.emplace_back(box);
    descriptor.m_vPosition = object3D->m_vPosition;
    descriptor.m_qRotation = QuaternionOf(object3D->m_mRotation);
    descriptor.m_iGroup = m_eGroup;
    descriptor.m_pOwnerComponent = this;
    CreateBody(descriptor);
    if (!m_pPhysicsActor)
        return;
    // Only the linear velocity is varied, so boxes launched with the same velocity drift apart. A
    // speed of 10 with a factor of 0.75 becomes 7.5.
    const float factor = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0.5f, 1.0f);
    m_pPhysicsActor->SetLinearVelocity(velocity * factor);
    m_pPhysicsActor->SetAngularVelocity(angularVelocity);
    // Set last and only with a body in place: from the next Update on, the simulation moves the
    // actor.
    m_bPhysicsDrivesTransform = true;
}
