/*
 * Plays one animation clip in a loop on the actor's mesh. Init finds the sibling components and
 * makes the clip with a pose for its skeleton; Update advances the time, samples the clip into the
 * pose and hands the pose to the mesh component. This component owns clip and pose while the mesh
 * only borrows the pose, so it must be taken back before it is deleted. A network build record can
 * replace the animation.
 */
#include "actorcomponents/MXActorComponent_SimpleSkeletalAnimation.h"

#include "Animation/MXAnimationClip.h"
#include "Animation/MXAnimationData.h"
#include "Animation/MXAnimationInterface.h"
#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "world/MXWorldNetworkRecords.h"

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_SimpleSkeletalAnimation)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_SimpleSkeletalAnimation, declaration)
{
    using tClass = MXActorComponent_SimpleSkeletalAnimation;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_simple_animation");
    declaration
        .Pointer(&tClass::m_pMeshComponent, "m_pMeshComponent",
                 MXActorComponent_MeshShape::GetReflectedDataType())
        .HiddenXRef();
    declaration
        .Pointer(&tClass::m_pPositionComponent, "m_pPositionComponent",
                 MXActorComponent_Object3D::GetReflectedDataType())
        .HiddenXRef();
    declaration
        .Pointer(&tClass::m_pAnimation, "m_pAnimation",
                 MXProjectData_Core_Raw_AnimationClip::GetReflectedDataType())
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
}

MXActorComponent_SimpleSkeletalAnimation::~MXActorComponent_SimpleSkeletalAnimation()
{
    DestroyClip();
}

// Overwrites m_pClip and m_pPose without freeing them, so it may only run when both are empty:
// Init checks for a clip, and ReadNetworkBuild calls DestroyClip first.
void MXActorComponent_SimpleSkeletalAnimation::MakeClip()
{
    MXAnimationInterface* animation = MXAnimationInterface::GetInstance();
    if (!animation || !m_pAnimation)
        return;
    m_pClip = animation->CreateAnimationClip(m_pAnimation, nullptr);
    m_pPose = new MXSkeletonPose(m_pClip->GetSkeleton());
    m_pPose->ResetToBindPose();
}

void MXActorComponent_SimpleSkeletalAnimation::DestroyClip()
{
    // The mesh is cleared only if it still shows this pose; a pose set by someone else stays. Left
    // in place, ours would dangle after the delete.
    if (m_pMeshComponent && m_pPose && m_pMeshComponent->GetSkeletonPose() == m_pPose)
        m_pMeshComponent->SetSkeletonPose(nullptr);
    delete m_pPose;
    delete m_pClip;
    m_pPose = nullptr;
    m_pClip = nullptr;
}

void MXActorComponent_SimpleSkeletalAnimation::Init(MXProjectData_Core_Raw_ActorComponent*,
                                                    MXProjectData_Core_Raw_ActorEntry*,
                                                    MXProjectData_Core_Raw_ActorPrefab*,
                                                    MXProjectData_Core_Raw_MXObjectTransform*)
{
    if (!m_pMeshComponent && m_pActorEntry)
        m_pMeshComponent = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
    if (!m_pPositionComponent && m_pActorEntry)
        m_pPositionComponent = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
    if (!m_pMeshComponent)
    {
        MXWarning("%s::%s(%i)\n\tNo position component was present for mesh shape component", __FILE__,
                  __func__, __LINE__);
        return;
    }
    m_fTime = 0.0f;
    if (!m_pClip)
        MakeClip();
}

void MXActorComponent_SimpleSkeletalAnimation::Shutdown()
{
    if (m_pMeshComponent && m_pPose && m_pMeshComponent->GetSkeletonPose() == m_pPose)
        m_pMeshComponent->SetSkeletonPose(nullptr);
    // Forgotten here so that the destructor's DestroyClip does not reach for a mesh component that
    // may already be gone.
    m_pMeshComponent = nullptr;
}

void MXActorComponent_SimpleSkeletalAnimation::Update(float dt)
{
    if (!m_pAnimation || !m_pClip)
        return;
    if (m_fStartDelay > 0.0f)
    {
        // With 0.1 s of delay left and a step of 0.25 s, the delay becomes -0.15 and the time
        // moves on by 0.15. The delay then stays at or below zero, so later steps count in full.
        m_fStartDelay -= dt;
        // The part of the step past the delay's end is played.
        if (m_fStartDelay < 0.0f)
            m_fTime -= m_fStartDelay;
    }
    else
        m_fTime += dt;
    const float duration = m_pClip->GetLength();
    // The remainder is carried into the next round to keep the loop even: at 2.1 s in a 2 s clip,
    // playback goes on at 0.1 s.
    if (duration <= m_fTime)
        m_fTime -= duration;
    // Also runs during the start delay, so the mesh holds the clip's pose at the current time
    // while it waits.
    m_pClip->Sample(*m_pPose, m_fTime);
    if (m_pMeshComponent)
        m_pMeshComponent->SetSkeletonPose(m_pPose);
}

void MXActorComponent_SimpleSkeletalAnimation::WriteNetworkBuild(tNetworkBuild_ActorState& record)
{
    record.m_pSimpleAnimation = m_pAnimation;
}

void MXActorComponent_SimpleSkeletalAnimation::ReadNetworkBuild(const tNetworkBuild_ActorState& record)
{
    // The same animation keeps its clip, and playback goes on undisturbed; only a different or
    // missing clip is rebuilt.
    if (record.m_pSimpleAnimation != m_pAnimation || !m_pClip)
    {
        DestroyClip();
        m_pAnimation = record.m_pSimpleAnimation;
        MakeClip();
    }
    if (m_pActorEntry)
        m_pMeshComponent = m_pActorEntry->GetComponent<MXActorComponent_MeshShape>();
}
