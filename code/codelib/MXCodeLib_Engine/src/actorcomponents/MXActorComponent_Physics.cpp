#include "actorcomponents/MXActorComponent_Physics.h"

#include "Foundation/MXRandom.h"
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
#include "actorcomponents/MXActorComponent_Object3D.h"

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

MXProjectData_Core_Raw_Mesh*
MXActorComponent_Physics::ChooseCollisionMesh(const MXProjectData_Core_Raw_RenderShapeMesh* mesh)
{
    if (!mesh)
        return nullptr;
    if (mesh->m_pCollisionMesh && mesh->m_pCollisionMesh->m_ulLocalIndex != 0xFFFFFFFF)
        return mesh->m_pCollisionMesh;
    return mesh->m_pCollisionMesh_Fallback;
}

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

void MXActorComponent_Physics::Init(MXProjectData_Core_Raw_ActorComponent*,
                                    MXProjectData_Core_Raw_ActorEntry* entryData,
                                    MXProjectData_Core_Raw_ActorPrefab* prefab,
                                    MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    m_bPhysicsDrivesTransform = false;
    RemovePhysicsActor();
    if (entryData && entryData->m_pDefaultEditorShape)
        m_pRenderShapeMesh = entryData->m_pDefaultEditorShape;
    else
        m_pRenderShapeMesh = prefab ? prefab->m_pDefaultEditorShape : nullptr;
    if (!m_pRenderShapeMesh)
        return;
    MXProjectData_Core_Raw_Mesh* collision = ChooseCollisionMesh(m_pRenderShapeMesh);
    if (!collision || !m_bSpawnInit)
        return;

    const MXTransformSpace& world = *transform->m_WorldTransform;
    MXPhysicsActorDescriptor descriptor;
    if (m_bUseBoxShape)
        descriptor.m_apShapes.push_back(MakeBoundsBox(*collision));
    else
    {
        m_pMeshSource =
            std::make_unique<MXPhysicsMeshSource_RawMesh>(collision, MXResourceSystem_RefImpl::GetInstance());
        auto* shape = new MXPhysicsShapeMesh(m_pMeshSource.get());
        shape->m_fMass = 0.0f;
        shape->m_vScale = world.m_vScale;
        m_vShapeScale = world.m_vScale;
        descriptor.m_apShapes.emplace_back(shape);
    }
    descriptor.m_iKind = 1;
    descriptor.m_iMovementType = m_pActorEntry && m_pActorEntry->m_bBuiltFromNetwork
                                     ? MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC
                                     : MXPhysicsActorDescriptor::MOVEMENT_STATIC;
    descriptor.m_vPosition =
        world.m_vPosition + PhysicsScaled(m_pRenderShapeMesh->m_vCollisionOffset, world.m_vScale);
    descriptor.m_qRotation = QuaternionOf(world.m_mRigid.GetMatrix3x3());
    descriptor.m_iGroup = m_eGroup;
    descriptor.m_pOwnerComponent = this;
    descriptor.m_pOwnerActorEntry = m_pActorEntry;
    CreateBody(descriptor);
}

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

void MXActorComponent_Physics::MakeDynamicBox(MXProjectData_Core_Raw_RenderShapeMesh* mesh,
                                              uint8_t subMeshIndex, const MXVector3& velocity,
                                              const MXVector3& angularVelocity)
{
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
    if (bounds.m_vMin.x > bounds.m_vMax.x || bounds.m_vMin.y > bounds.m_vMax.y ||
        bounds.m_vMin.z > bounds.m_vMax.z || bounds.m_vMin.x == -FLT_MAX || bounds.m_vMin.y == -FLT_MAX)
        bounds = MXAABB({-10.0f, -10.0f, -10.0f}, {10.0f, 10.0f, 10.0f});

    // The callers use this on components without a body; one left over would be orphaned.
    RemovePhysicsActor();
    auto* box = new MXPhysicsShapeBox;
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
    const float factor = MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0.5f, 1.0f);
    m_pPhysicsActor->SetLinearVelocity(velocity * factor);
    m_pPhysicsActor->SetAngularVelocity(angularVelocity);
    m_bPhysicsDrivesTransform = true;
}
