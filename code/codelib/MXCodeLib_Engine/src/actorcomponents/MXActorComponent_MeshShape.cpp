#include "actorcomponents/MXActorComponent_MeshShape.h"

#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXComponentPawn.h"

#include <algorithm>

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_MeshShape)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_MeshShape, declaration)
{
    using tClass = MXActorComponent_MeshShape;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>([](std::vector<std::string>& out, const MXReflectedDataType*,
                                                   const void*) { out.emplace_back("icon_mesh"); });
    declaration
        .Pointer(&tClass::m_pPositionComponent, "m_pPositionComponent",
                 MXActorComponent_Object3D::GetReflectedDataType())
        .With<MXAttribute_HideInPropertyGrid>()
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>();
}

MXActorComponent_MeshShape::~MXActorComponent_MeshShape()
{
    MXDeleteComponentPawn(m_pPawn, m_bPawnRegistered);
}

void MXActorComponent_MeshShape::CreatePawn(const MXProjectData_Core_Raw_MXObjectTransform& transform,
                                            bool excludeFromShadows)
{
    m_pPawn = MXNewComponentPawn(this, GetReflectedDataType(), m_pActorEntry);
    m_bPawnRegistered = true;
    m_pPawn->m_ulVisibility = excludeFromShadows ? 4u : 0u;
    auto* own = new MXProjectData_Core_Raw_MXObjectTransform;
    *own->m_WorldTransform = *transform.m_WorldTransform;
    m_pPawn->m_pTransform = own;
    m_pPawn->m_ucSubMesh = m_ucSubMesh;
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
    if (m_pPawn)
        return;
    MXProjectData_Core_Raw_MXObjectTransform fallback;
    CreatePawn(transform ? *transform : fallback, entryData && entryData->m_bExcludeFromShadowPass);
    if (m_pPositionComponent)
        m_pPositionComponent->m_pComponent_MeshShape = this;
}

void MXActorComponent_MeshShape::Update(float)
{
    if (!m_pPositionComponent || !m_pPawn)
        return;
    MXTransformSpace& world = *m_pPawn->m_pTransform->m_WorldTransform;
    const MXVector3& position = m_pPositionComponent->m_vPosition;
    const MXVector3& scale = m_pPositionComponent->m_vScale;
    world.m_vPosition = position;
    world.m_vScale = scale;
    world.m_mRigid.SetMatrix3x3(m_pPositionComponent->m_mRotation);
    world.m_mRigid.SetTranslation(position);
    MXMatrix4x4 scaling;
    scaling[0][0] = scale.x;
    scaling[1][1] = scale.y;
    scaling[2][2] = scale.z;
    world.m_mScaled = scaling * world.m_mRigid;
    world.m_mScaled.SetTranslation(position);

    if (!m_pActorEntry)
        return;
    if (m_pMesh)
    {
        const float s = GetMaxScale();
        const MXAABB& box = m_pMesh->GetBounds();
        m_pActorEntry->SetBounds(MXAABB(position + box.m_vMin * s, position + box.m_vMax * s));
    }
    else
        m_pActorEntry->SetBounds(MXAABB(position, position));
}

void MXActorComponent_MeshShape::OnHibernate(bool hibernating)
{
    MXSetComponentPawnRegistered(m_pPawn, m_bPawnRegistered, !hibernating);
}

void MXActorComponent_MeshShape::SetMesh(MXProjectData_Core_Raw_RenderShapeMesh* mesh,
                                         uint8_t subMeshSelector)
{
    if (mesh == m_pMesh)
        return;
    m_pMesh = mesh;
    m_ucSubMesh = subMeshSelector;
    if (m_pPawn)
        m_pPawn->m_ucSubMesh = subMeshSelector;
}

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
