#include "actorcomponents/MXActorComponent_ParticleShape.h"

#include "Geometry/MXTransformSpace.h"
#include "Particles/MXParticlesProcess.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXComponentPawn.h"

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_ParticleShape)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_ParticleShape, declaration)
{
    using tClass = MXActorComponent_ParticleShape;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_particle");
    declaration
        .Pointer(&tClass::m_pPositionComponent, "m_pPositionComponent",
                 MXActorComponent_Object3D::GetReflectedDataType())
        .HiddenXRef();
    declaration
        .Pointer(&tClass::m_pMeshComponent, "m_pMeshComponent",
                 MXActorComponent_MeshShape::GetReflectedDataType())
        .HiddenXRef();
}

MXActorComponent_ParticleShape::~MXActorComponent_ParticleShape()
{
    ReleaseEffect();
    MXDeleteComponentPawn(m_pPawn, m_bPawnRegistered);
}

void MXActorComponent_ParticleShape::ReleaseEffect()
{
    if (!m_pEffect)
        return;
    if (MXParticleInterface* particles = MXParticleInterface::GetInstance())
        particles->ReleaseEffect(m_pEffect);
    m_pEffect = nullptr;
    if (m_pPawn)
        m_pPawn->m_pParticleEffect = nullptr;
}

void MXActorComponent_ParticleShape::CreatePawn(const MXProjectData_Core_Raw_MXObjectTransform& transform)
{
    m_pPawn = MXNewComponentPawn(this, GetReflectedDataType(), m_pActorEntry);
    m_bPawnRegistered = true;
    auto* own = new MXProjectData_Core_Raw_MXObjectTransform;
    MXTransformSpace& world = *own->m_WorldTransform;
    const MXTransformSpace& given = *transform.m_WorldTransform;
    world.m_vPosition = given.m_vPosition;
    world.m_vScale = given.m_vScale;
    world.m_mRigid = given.m_mRigid;
    MXMatrix4x4 scaling;
    scaling[0][0] = given.m_vScale.x;
    scaling[1][1] = given.m_vScale.y;
    scaling[2][2] = given.m_vScale.z;
    world.m_mScaled = scaling * world.m_mRigid;
    world.m_mScaled.SetTranslation(given.m_vPosition);
    m_pPawn->m_pTransform = own;
}

void MXActorComponent_ParticleShape::Init(MXProjectData_Core_Raw_ActorComponent*,
                                          MXProjectData_Core_Raw_ActorEntry* entryData,
                                          MXProjectData_Core_Raw_ActorPrefab* prefab,
                                          MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    m_usSkinActorId = 0xFFFF;
    // Spawned effect actors follow their position component only when it is bound.
    if (!m_pPositionComponent && m_pActorEntry)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    MXDeleteComponentPawn(m_pPawn, m_bPawnRegistered);
    m_pParticleSystem = entryData && entryData->m_pDefaultParticleShape ? entryData->m_pDefaultParticleShape
                        : prefab                                        ? prefab->m_pDefaultParticleShape
                                                                        : nullptr;
    MXProjectData_Core_Raw_MXObjectTransform fallback;
    const MXProjectData_Core_Raw_MXObjectTransform& placement = transform ? *transform : fallback;
    CreatePawn(placement);
    const MXTransformSpace& world = *placement.m_WorldTransform;
    const float scale = (world.m_vScale.x + world.m_vScale.y + world.m_vScale.z) / 3.0f;
    ReleaseEffect();
    if (MXParticleInterface* particles = MXParticleInterface::GetInstance())
    {
        const MXMatrix3x3 rotation = world.m_mRigid.GetMatrix3x3();
        m_pEffect = particles->CreateEffect(&m_pParticleSystem, world.m_vPosition, rotation,
                                            scale < 0.0f ? -scale : scale, scale < 0.0f);
    }
    m_pPawn->m_pParticleEffect = m_pEffect;
}

void MXActorComponent_ParticleShape::Update(float)
{
    if (!m_pPositionComponent || !m_pPawn || !m_pEffect)
        return;
    MXTransformSpace& world = *m_pPawn->m_pTransform->m_WorldTransform;
    const MXVector3& position = m_pPositionComponent->m_vPosition;
    const MXVector3& scale = m_pPositionComponent->m_vScale;
    world.m_vPosition = position;
    world.m_vScale = scale;
    world.m_mRigid.SetMatrix3x3(m_pPositionComponent->m_mRotation);
    world.m_mRigid.SetTranslation(position);
    m_pEffect->SetPosition(position);
    m_pEffect->SetScale((scale.x + scale.y + scale.z) / 3.0f);
    m_pEffect->SetOrientation(m_pPositionComponent->m_mRotation);
    if (m_pActorEntry)
        m_pActorEntry->SetBounds(MXAABB(position, position));
}

void MXActorComponent_ParticleShape::OnHibernate(bool hibernating)
{
    MXSetComponentPawnRegistered(m_pPawn, m_bPawnRegistered, !hibernating);
    if (m_pEffect)
        if (MXParticleInterface* particles = MXParticleInterface::GetInstance())
            particles->SetEffectState(m_pEffect, hibernating);
}
