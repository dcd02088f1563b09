/*
 * Gives an actor a ragdoll, built from a physics collection and the skeleton of a mesh's first
 * LOD. Init or SelectRagdollShape picks the pair and creates the ragdoll, while the animation
 * graph's simulate task starts and stops the simulation. Update then carries the root transform
 * between ragdoll and Object3D component, in a direction set by the movement type. On the network,
 * the collection travels in the build record and a flag tells whether the ragdoll is simulated.
 * When it is torn down, the graph's tasks must let go first, then physics, then the skeleton.
 */
#include "actorcomponents/MXActorComponent_Ragdoll.h"

#include "Animation/MXAnimGraph.h"
#include "Animation/MXAnimTask_Ragdoll.h"
#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Physics/MXPhysicsInterface.h"
#include "Physics/MXProjectData_Core_Raw_PhysicsCollection.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "world/MXWorldNetworkRecords.h"

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_Ragdoll)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_Ragdoll, declaration)
{
    using tClass = MXActorComponent_Ragdoll;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_ragdoll");
    declaration
        .Pointer(&tClass::m_pPosition, "m_pPosition", MXActorComponent_Object3D::GetReflectedDataType())
        .HiddenXRef();
    MX_MEMBER(declaration, m_pPhysicsCollection).With<MXAttribute_HideVirtualNode>().With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_fMaxRagdollDuration);
    MX_MEMBER(declaration, m_pRagdollShape).With<MXAttribute_HideVirtualNode>().With<MXAttribute_XRef>();
    // The game declares the entries' type; the engine only names it, so that the game's types are all
    // declared by the game's own registration.
    MXReflectedDataType* shapes =
        MXReflectionInterface::GetInstance()->FindDataType("GHProjectData_RagdollMesh_Ref");
    declaration.PointerArray(&tClass::m_ppPotentialRagdollShapes, "m_ppPotentialRagdollShapes",
                             shapes ? shapes
                                    : MXForwardDeclareReflectedDataType("GHProjectData_RagdollMesh_Ref"));
    MX_MEMBER(declaration, m_bRagdollShapeRandom);
}

// The component owns the entries of m_ppPotentialRagdollShapes, so they are deleted here along
// with the ragdoll.
MXActorComponent_Ragdoll::~MXActorComponent_Ragdoll()
{
    RemoveRagdoll();
    for (GHProjectData_RagdollMesh_Ref* entry : m_ppPotentialRagdollShapes)
        delete entry;
}

void MXActorComponent_Ragdoll::Shutdown()
{
    // Siblings are still there: the graph's tasks let go of the ragdoll before it goes.
    ReleaseRagdollFromTasks();
}

// Stops the simulate tasks in the actor's graph that hold this ragdoll; tasks working with another
// one are left running. Without an actor entry, animation component or graph there is nothing to
// stop.
void MXActorComponent_Ragdoll::ReleaseRagdollFromTasks()
{
    if (!m_pRagdollActor || !m_pActorEntry)
        return;
    MXActorComponent_AnimationGraph* animation =
        m_pActorEntry->GetComponent<MXActorComponent_AnimationGraph>();
    MXAnimGraph* graph = animation ? animation->GetGraph() : nullptr;
    if (!graph)
        return;
    for (uint32_t i = 0; i < graph->GetTaskCount(); ++i)
        if (auto* task = MXTypedCast<MXAnimTask_Ragdoll_Simulate>(graph->GetTask(i)))
            if (task->GetRagdoll() == m_pRagdollActor)
                task->StopSimulation();
}

// The order matters: a task still simulating would keep using a removed ragdoll, and the ragdoll
// was given a raw pointer to m_pSkeleton, so the skeleton is freed last. Clearing m_pRagdollActor
// makes a second call harmless and lets CreateRagdollActor build a new one.
void MXActorComponent_Ragdoll::RemoveRagdoll()
{
    if (!m_pRagdollActor)
        return;
    ReleaseRagdollFromTasks();
    if (MXPhysicsActorInterface* actors = MXPhysicsInterface::GetRunningActorInterface())
        actors->RemoveRagdoll(m_pRagdollActor);
    else
        // Physics ended first and stopped the ragdoll: ours is the last reference.
        m_pRagdollActor->Release();
    m_pRagdollActor = nullptr;
    m_pSkeleton.reset();
}

// Does nothing while a ragdoll exists, so replacing one takes a RemoveRagdoll first. A missing
// collection, mesh or run data also ends the call quietly, and ReadNetworkUpdate simply tries
// again with the next record.
void MXActorComponent_Ragdoll::CreateRagdollActor(MXProjectData_Core_Raw_RenderShapeMesh* mesh)
{
    if (!m_pPhysicsCollection || !mesh || m_pRagdollActor || !m_pPhysicsCollection->GetRunData())
        return;
    // Only the first LOD is asked for a skeleton; the other LODs are not searched.
    MXProjectData_Core_Raw_AnimationSkeleton* skeleton =
        mesh->m_apLods.empty() || !mesh->m_apLods[0] ? nullptr : mesh->m_apLods[0]->m_pSkeleton;
    MXPhysicsActorInterface* actors = MXPhysicsInterface::GetRunningActorInterface();
    if (!skeleton || !actors)
    {
        // A mesh without a skeleton has no bones to map; without physics nothing can simulate.
        MXWarning("Ragdoll mesh shape has no skeleton, or physics is not running: no ragdoll");
        return;
    }
    // The descriptor carries a plain pointer to this object, so the member has to hold it before
    // the ragdoll is made and until it is removed.
    m_pSkeleton = std::make_unique<MXRagdollSkeletonMX>(skeleton);
    MXPhysicsRagdollDescriptor descriptor;
    descriptor.m_pCollection = m_pPhysicsCollection;
    descriptor.m_pSkeleton = m_pSkeleton.get();
    descriptor.m_ulSceneId = 0;
    descriptor.m_iGroup = PHYSICSGROUP_RAGDOLL_NO_COLLISION;
    m_pRagdollActor = actors->CreateRagdoll(descriptor);
    // Skeleton and physics were checked above, so a failure here is treated as fatal, while their
    // absence only gives a warning.
    if (!m_pRagdollActor)
        MXFatal("Failed to create ragdoll.");
}

// Without a shape this only warns: the overload it calls returns on a null mesh.
void MXActorComponent_Ragdoll::CreateRagdollActor()
{
    if (!m_pRagdollShape)
        MXWarning("Ragdoll mesh shape not set in ragdoll component");
    CreateRagdollActor(m_pRagdollShape);
}

// Switches mesh and physics collection together, since the two have to match. An index out of
// range or an empty entry changes nothing. With recreate false only the choice is stored, which
// suits Init because it creates the ragdoll itself afterwards.
void MXActorComponent_Ragdoll::SelectRagdollShape(uint32_t index, bool recreate)
{
    if (index >= m_ppPotentialRagdollShapes.size() || !m_ppPotentialRagdollShapes[index])
        return;
    m_pRagdollShape = m_ppPotentialRagdollShapes[index]->m_pMesh;
    m_pPhysicsCollection = m_ppPotentialRagdollShapes[index]->m_pPhysics;
    if (!recreate)
        return;
    // The old ragdoll has to go first, or CreateRagdollActor would return without building the new
    // one.
    RemoveRagdoll();
    CreateRagdollActor();
}

void MXActorComponent_Ragdoll::Init(MXProjectData_Core_Raw_ActorComponent*,
                                    MXProjectData_Core_Raw_ActorEntry* entryData,
                                    MXProjectData_Core_Raw_ActorPrefab* prefab,
                                    MXProjectData_Core_Raw_MXObjectTransform*)
{
    if (!m_pPosition && m_pActorEntry)
        m_pPosition = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    const uint32_t count = static_cast<uint32_t>(m_ppPotentialRagdollShapes.size());
    if (count > 0)
    {
        // With candidates but no random choice, no ragdoll is made here; it waits for
        // SelectRagdollShape to be called with recreate set.
        if (!m_bRagdollShapeRandom)
            return;
        // The remainder keeps the index inside the list: a random value of 7 with 3 candidates
        // picks entry 1. A single candidate needs no random number.
        const uint32_t index =
            count == 1 ? 0 : MXRandomGeneratorCRT::GetProgramInstance().NextValue() % count;
        SelectRagdollShape(index, false);
    }
    MXProjectData_Core_Raw_RenderShapeMesh* mesh = m_pRagdollShape;
    // An explicit or randomly chosen ragdoll shape comes first, then the prefab's shape; the
    // entry's shape is used only when there is no prefab.
    if (!mesh)
        mesh =
            prefab ? prefab->m_pDefaultEditorShape : (entryData ? entryData->m_pDefaultEditorShape : nullptr);
    CreateRagdollActor(mesh);
}

void MXActorComponent_Ragdoll::Update(float)
{
    if (!m_pRagdollActor || !m_pPhysicsCollection || !m_pPosition)
        return;
    MXQuaternion rotation;
    // A simulated ragdoll moves the actor, while a root-driven one follows it. In other types,
    // such as the held one, neither side is written.
    switch (m_pRagdollActor->GetMovementType())
    {
    case MXPhysicsActorRagdoll::MOVEMENT_SIMULATED:
        m_pRagdollActor->GetRootTransform(m_pPosition->m_vPosition, rotation);
        rotation.GetMatrix3x3(m_pPosition->m_mRotation);
        break;
    case MXPhysicsActorRagdoll::MOVEMENT_ROOT_DRIVEN:
        rotation.SetFromMatrix3x3(m_pPosition->m_mRotation);
        // A rotation matrix that has picked up rounding errors yields a quaternion slightly off
        // unit length, which would not be a pure rotation.
        rotation.Normalize();
        m_pRagdollActor->SetRootTransform(m_pPosition->m_vPosition, rotation);
        break;
    default:
        break;
    }
}

void MXActorComponent_Ragdoll::WriteNetworkBuild(tNetworkBuild_ActorState& record)
{
    record.m_pRagdoll = m_pPhysicsCollection;
}

void MXActorComponent_Ragdoll::ReadNetworkBuild(const tNetworkBuild_ActorState& record)
{
    // A record without a collection keeps the one this component already has.
    if (record.m_pRagdoll)
        m_pPhysicsCollection = record.m_pRagdoll;
}

void MXActorComponent_Ragdoll::WriteNetworkUpdate(tNetworkUpdate_ActorState& record)
{
    // Sent only while the simulation moves the actor; a held or root-driven ragdoll leaves the
    // flag clear.
    if (m_pRagdollActor && m_pRagdollActor->GetMovementType() == MXPhysicsActorRagdoll::MOVEMENT_SIMULATED)
        record.m_ucFlags |= kNetworkSimulated;
}

// Brings the local ragdoll in line with the peer's. It creates a missing one from the record's
// mesh, then acts only if the graph's current task is the simulate task. A simulation already
// running has just its movement type adjusted; otherwise one is started at the record's transform.
void MXActorComponent_Ragdoll::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    if (m_pPhysicsCollection && !m_pRagdollActor)
        CreateRagdollActor(state.m_State.m_pMeshShape);
    MXActorComponent_AnimationGraph* animation =
        m_pActorEntry ? m_pActorEntry->GetComponent<MXActorComponent_AnimationGraph>() : nullptr;
    MXAnimGraph* graph = animation ? animation->GetGraph() : nullptr;
    if (!graph || !m_pRagdollActor)
        return;
    // The graph's current task is its first active one.
    MXAnimTask* current = nullptr;
    for (uint32_t i = 0; i < graph->GetTaskCount() && !current; ++i)
        if (graph->GetTask(i) && graph->GetTask(i)->IsActive())
            current = graph->GetTask(i);
    auto* task = MXTypedCast<MXAnimTask_Ragdoll_Simulate>(current);
    if (!task)
        return;
    const bool simulated = (state.m_State.m_ucFlags & kNetworkSimulated) != 0;
    const int32_t movement = m_pRagdollActor->GetMovementType();
    if (m_pRagdollActor->IsSimulating())
    {
        // Only a real change is passed on. Without the flag, a simulated ragdoll becomes held,
        // while a root-driven one stays as it is.
        if (simulated && movement != MXPhysicsActorRagdoll::MOVEMENT_SIMULATED)
            m_pRagdollActor->SetMovementType(MXPhysicsActorRagdoll::MOVEMENT_SIMULATED);
        else if (!simulated && movement == MXPhysicsActorRagdoll::MOVEMENT_SIMULATED)
            m_pRagdollActor->SetMovementType(MXPhysicsActorRagdoll::MOVEMENT_HELD);
        return;
    }
    const MXQuaternion& q = state.m_qRotation;
    const MXVector3& p = state.m_vPosition;
    // Rotation first as x, y, z, w, then the position: seven floats in the order handed to
    // StartSimulation.
    const float start[7] = {q.x, q.y, q.z, q.w, p.x, p.y, p.z};
    // The simulation starts held even if the peer's is already simulated; a later record finds it
    // simulating and switches the type above.
    task->StartSimulation(m_pRagdollActor, start, m_fMaxRagdollDuration,
                          MXPhysicsActorRagdoll::MOVEMENT_HELD);
}
