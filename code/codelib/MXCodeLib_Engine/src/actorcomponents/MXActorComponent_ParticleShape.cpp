/*
 * Shows a particle effect at an actor's place through two linked objects: a pawn that carries the
 * transform, and an effect made by the particle interface, to which the pawn keeps a plain
 * pointer. Locally, Init creates both and Update moves them with the position component. On a
 * replica, ReadNetworkUpdate creates them when a record first names a particle system, then drives
 * them from each record. The pawn must exist before CreateEffect runs, since that stores the
 * effect in it. Hibernation and parking both hide the effect, and ApplyShown combines them.
 */
#include "actorcomponents/MXActorComponent_ParticleShape.h"

#include "Geometry/MXHalfFloat.h"
#include "Geometry/MXTransformSpace.h"
#include "Particles/MXParticleEffect.h"
#include "Particles/MXParticlesProcess.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Rendering/MXSkinnedMeshResult.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXComponentPawn.h"
#include "world/MXWorld.h"
#include "world/MXWorldImpl.h"
#include "world/MXWorldNetworkRecords.h"

namespace
{
// Follows mesh, pawn and skin result, giving null as soon as one is missing. The pointer is
// borrowed: the pawn's smart pointer keeps the ownership, so callers fetch it again rather than
// store it.
MXSkinnedMeshResult* SkinOf(const MXActorComponent_MeshShape* mesh)
{
    const MXProjectData_Core_Raw_EditorPawn* pawn = mesh ? mesh->GetPawn() : nullptr;
    return pawn ? static_cast<MXSkinnedMeshResult*>(pawn->m_pSkinnedMeshResult.get()) : nullptr;
}
} // namespace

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

// The effect goes first, while the pawn still exists, because ReleaseEffect clears the pawn's
// pointer to it.
MXActorComponent_ParticleShape::~MXActorComponent_ParticleShape()
{
    ReleaseEffect();
    MXDeleteComponentPawn(m_pPawn, m_bPawnRegistered);
}

void MXActorComponent_ParticleShape::ReleaseEffect()
{
    if (!m_pEffect)
        return;
    // Without a particle interface there is nobody to hand the effect back to, so only the
    // pointers are cleared.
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
    // The pawn gets a transform of its own because callers pass locals that end with their
    // function. The values are copied, never the pointer.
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
    // Written after the product, so the translation is exactly the given position whatever the
    // scaling did to it.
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
    // A repeated Init must drop the earlier pawn before CreatePawn overwrites the pointer. The
    // earlier effect is released later, inside CreateEffect.
    MXDeleteComponentPawn(m_pPawn, m_bPawnRegistered);
    // The actor entry's own particle shape wins over the prefab's; with neither, the system is
    // null.
    m_pParticleSystem = entryData && entryData->m_pDefaultParticleShape ? entryData->m_pDefaultParticleShape
                        : prefab                                        ? prefab->m_pDefaultParticleShape
                                                                        : nullptr;
    MXProjectData_Core_Raw_MXObjectTransform fallback;
    const MXProjectData_Core_Raw_MXObjectTransform& placement = transform ? *transform : fallback;
    CreatePawn(placement);
    CreateEffect(placement);
}

void MXActorComponent_ParticleShape::CreateEffect(const MXProjectData_Core_Raw_MXObjectTransform& transform)
{
    const MXTransformSpace& world = *transform.m_WorldTransform;
    // The effect takes a single size, so the three axes are averaged and the sign is passed
    // separately. A scale of (2, 2, 5) gives size 3 without the flag; (1, 1, -5) averages to -1
    // and gives size 1 with the flag set.
    const float scale = (world.m_vScale.x + world.m_vScale.y + world.m_vScale.z) / 3.0f;
    ReleaseEffect();
    if (MXParticleInterface* particles = MXParticleInterface::GetInstance())
    {
        const MXMatrix3x3 rotation = world.m_mRigid.GetMatrix3x3();
        // The address of m_pParticleSystem is passed, not its value. ReadNetworkUpdate later
        // writes to that same member without making a new effect while the pawn exists.
        m_pEffect = particles->CreateEffect(&m_pParticleSystem, world.m_vPosition, rotation,
                                            scale < 0.0f ? -scale : scale, scale < 0.0f);
    }
    m_pPawn->m_pParticleEffect = m_pEffect;
}

void MXActorComponent_ParticleShape::SetEffectCustomValues(float x, float y, float z, float w)
{
    // The values live only in the effect: set without one they are lost, and a newly created
    // effect does not inherit them.
    if (!m_pEffect)
        return;
    m_pEffect->m_afCustomValues[0] = x;
    m_pEffect->m_afCustomValues[1] = y;
    m_pEffect->m_afCustomValues[2] = z;
    m_pEffect->m_afCustomValues[3] = w;
}

void MXActorComponent_ParticleShape::SetEffectDrawOnTop(bool onTop)
{
    if (m_pEffect)
        m_pEffect->m_bDrawOnTop = onTop;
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
    // Fetched anew on each update, since the mesh's pawn or its skin may have changed or gone;
    // null then reaches the effect.
    if (m_pMeshComponent)
        m_pEffect->SetSkinnedMeshResult(SkinOf(m_pMeshComponent));
    if (m_pActorEntry)
        m_pActorEntry->SetBounds(MXAABB(position, position));
}

void MXActorComponent_ParticleShape::WriteNetworkUpdate(tNetworkUpdate_ActorState& record)
{
    // A null system tells the receiver to delete its pawn, so an effect whose pawn has an empty
    // view mask disappears on replicas too.
    record.m_pParticleData = m_pPawn && m_pPawn->m_ulViewMask != 0 ? m_pParticleSystem : nullptr;
    if (m_pPawn)
    {
        // With a mesh shape the parameters are the mesh's.
        if (!m_pMeshComponent && m_pEffect)
        {
            record.m_usExposedParamX = MXConvertFloatToHalf(m_pEffect->m_afCustomValues[0]);
            record.m_usExposedParamY = MXConvertFloatToHalf(m_pEffect->m_afCustomValues[1]);
            record.m_usExposedParamZ = MXConvertFloatToHalf(m_pEffect->m_afCustomValues[2]);
            record.m_usExposedParamW = MXConvertFloatToHalf(m_pEffect->m_afCustomValues[3]);
        }
        // Added to the flags, never replacing them: the record's other components own the other bits.
        if (!m_pEffect)
            record.m_ucFlags |= tNetworkUpdate_ActorState::kParticleNoEffectFlag;
        else
        {
            if (m_pEffect->m_bEmissionPaused)
                record.m_ucFlags |= tNetworkUpdate_ActorState::kParticlePausedFlag;
            if (m_pEffect->m_bDrawOnTop)
                record.m_ucFlags |= tNetworkUpdate_ActorState::kParticleDrawFlag;
        }
    }
    record.m_usSharedPoseActor = m_usSkinActorId;
}

// Needs a live effect. The actor's own mesh is bound first, then replaced by the mesh of the actor
// that m_usSkinActorId names. If that actor or its mesh shape cannot be found, the own mesh stays
// bound.
void MXActorComponent_ParticleShape::BindSkin()
{
    m_pEffect->SetSkinnedMeshResult(SkinOf(m_pMeshComponent));
    if (m_usSkinActorId == MXActorEntry::kNoNetworkId || !m_pActorEntry || !m_pActorEntry->m_pWorld)
        return;
    MXActorEntry* skin = static_cast<MXWorld*>(m_pActorEntry->m_pWorld)->GetActorByNetworkId(m_usSkinActorId);
    if (const auto* mesh = skin ? skin->GetComponent<MXActorComponent_MeshShape>() : nullptr)
        m_pEffect->SetSkinnedMeshResult(SkinOf(mesh));
}

void MXActorComponent_ParticleShape::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    const tNetworkUpdate_ActorState& record = state.m_State;
    m_pParticleSystem = record.m_pParticleData;
    m_usSkinActorId = record.m_usSharedPoseActor;
    if (!m_pParticleSystem)
    {
        // The effect stays, showing nothing, until the component goes.
        MXDeleteComponentPawn(m_pPawn, m_bPawnRegistered);
        return;
    }
    MXMatrix3x3 rotation;
    state.m_qRotation.GetMatrix3x3(rotation);
    // Scale is read from the record itself, while position and rotation come from the interpolated
    // state.
    const MXVector3 scale = MXUnpackQuantizedScale(record.m_transform);
    // True for the first record with a system, and again after a record without one removed the
    // pawn. In the second case CreateEffect releases the effect that had stayed behind.
    if (!m_pPawn)
    {
        MXProjectData_Core_Raw_MXObjectTransform placed;
        MXPlaceComponentPawn(*placed.m_WorldTransform, state.m_vPosition, rotation, scale);
        CreatePawn(placed);
        // CreatePawn marks the new pawn as registered, so for an actor already hibernating it has
        // to be taken out again.
        if (m_pActorEntry && m_pActorEntry->m_bHibernating)
            OnHibernate(true);
        if (m_pActorEntry)
        {
            // Looked up only when the pawn is made; later updates reuse these pointers.
            m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
            m_pMeshComponent = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
        }
        CreateEffect(placed);
    }
    // The pawn can exist without an effect, for instance when there was no particle interface at
    // creation.
    if (!m_pEffect)
        return;
    BindSkin();
    if (m_pPositionComponent)
    {
        // An attached replica stands where its parent puts it, which the position component knows.
        const bool attached = m_pActorEntry && m_pActorEntry->m_pParent;
        MXTransformSpace& world = *m_pPawn->m_pTransform->m_WorldTransform;
        MXPlaceComponentPawn(world, attached ? m_pPositionComponent->m_vPosition : state.m_vPosition,
                             attached ? m_pPositionComponent->m_mRotation : rotation, scale);
        m_pEffect->SetPosition(world.m_vPosition);
        m_pEffect->SetOrientation(world.m_mRigid.GetMatrix3x3());
        m_pEffect->SetScale((scale.x + scale.y + scale.z) / 3.0f);
    }
    if (record.m_ucFlags & tNetworkUpdate_ActorState::kParticleNoEffectFlag)
        m_pEffect->StopEmitters();
    // Pause and draw-on-top are assigned from their bits in both directions, so a cleared bit
    // undoes an earlier set one. Stopping the emitters above has no such reverse here.
    m_pEffect->SetEmissionPaused((record.m_ucFlags & tNetworkUpdate_ActorState::kParticlePausedFlag) != 0);
    m_pEffect->m_bDrawOnTop = (record.m_ucFlags & tNetworkUpdate_ActorState::kParticleDrawFlag) != 0;
    // These arrive as half floats, so 0.1 becomes about 0.09998. Code that compares them with
    // exact values has to allow for that.
    m_pEffect->m_afCustomValues[0] = MXConvertHalfToFloat(record.m_usExposedParamX);
    m_pEffect->m_afCustomValues[1] = MXConvertHalfToFloat(record.m_usExposedParamY);
    m_pEffect->m_afCustomValues[2] = MXConvertHalfToFloat(record.m_usExposedParamZ);
    m_pEffect->m_afCustomValues[3] = MXConvertHalfToFloat(record.m_usExposedParamW);
}

void MXActorComponent_ParticleShape::OnHibernate(bool hibernating)
{
    // Hibernation only hides; unlike parking, it neither stops nor restarts the emitters.
    ApplyShown(hibernating);
}

void MXActorComponent_ParticleShape::SetParked(bool parked)
{
    // Repeating the current state must do nothing, or a second call with false would restart an
    // effect that is already playing.
    if (m_bParked == parked)
        return;
    m_bParked = parked;
    if (m_pEffect)
    {
        if (parked)
            m_pEffect->StopEmitters();
        else
            m_pEffect->Restart();
    }
    // The hibernation state is passed along so that unparking a hibernating actor restarts its
    // effect but leaves it hidden.
    ApplyShown(m_pActorEntry && m_pActorEntry->m_bHibernating);
}

void MXActorComponent_ParticleShape::ApplyShown(bool hibernating)
{
    // Either reason is enough to hide, and both must end before the pawn is registered again. The
    // effect gets the same answer, so the two stay in step.
    const bool hidden = hibernating || m_bParked;
    MXSetComponentPawnRegistered(m_pPawn, m_bPawnRegistered, !hidden);
    if (m_pEffect)
        if (MXParticleInterface* particles = MXParticleInterface::GetInstance())
            particles->SetEffectState(m_pEffect, hidden);
}
