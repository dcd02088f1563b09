/*
 * Drives a physics ragdoll as an animation task with a set duration. StartSimulation records the
 * ragdoll, start transform, duration and movement type; the physics itself starts at the next
 * SamplePose, where a pose is at hand, and later samples copy the physics result back into the
 * pose. Update keeps the time and ends the task independently of sampling. StopSimulation, which
 * the destructor also runs, halts the ragdoll and drops the pointer to it.
 */
#include "Animation/MXAnimTask_Ragdoll.h"

#include "Animation/MXRagdollPose.h"
#include "Animation/MXSkeletonPose.h"
#include "Physics/MXPhysicsRagdoll.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedClassType.h"
#include "Reflection/MXReflectionDeclaration.h"

MX_IMPLEMENT_REFLECTED_CLASS_TYPE(MXAnimTask_Ragdoll_Simulate, "MXAnimTask")
namespace
{
// The comma expression calls GetStaticType during static initialisation and then yields true; the
// call matters, not the stored value.
[[maybe_unused]] const bool s_bRegisteredRagdollTask = (MXAnimTask_Ragdoll_Simulate::GetStaticType(), true);
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXAnimTask_Ragdoll_Simulate, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_fBlendTimeOverride);
}

MXAnimTask_Ragdoll_Simulate::~MXAnimTask_Ragdoll_Simulate()
{
    StopSimulation();
}

void MXAnimTask_Ragdoll_Simulate::Init(MXAnimStateCode* stateCode, MXAnimGraph* graph, float startTime,
                                       bool startAsFraction, float unused)
{
    MXAnimTask::Init(stateCode, graph, startTime, startAsFraction, unused);
    m_bGrace = true;
}

void MXAnimTask_Ragdoll_Simulate::Update(float dt, MXAnimGraph* graph, void* eventSink, MXActorEntry* entry,
                                         float* budget)
{
    MXAnimTask::Update(dt, graph, eventSink, entry, budget);
    // With a duration of 1.0 and steps of 0.5, the second update reaches 1.0 and clears m_bGrace,
    // and the third calls Finish.
    m_fElapsed += dt;
    if (m_fElapsed < m_fDuration)
        return;
    // One more update past the duration before the task ends.
    if (m_bGrace)
        m_bGrace = false;
    else
        Finish();
}

void MXAnimTask_Ragdoll_Simulate::SetTime(float time, bool asFraction)
{
    m_fElapsed = asFraction ? time * m_fDuration : time;
}

float MXAnimTask_Ragdoll_Simulate::GetTime(bool asFraction) const
{
    // Without a positive duration no fraction can be formed, so the elapsed time itself is
    // returned even when a fraction was asked for.
    return asFraction && m_fDuration > 0.0f ? m_fElapsed / m_fDuration : m_fElapsed;
}

void MXAnimTask_Ragdoll_Simulate::SamplePose(MXSkeletonPose* pose)
{
    if (!m_pRagdoll || !pose)
        return;
    MXRagdollPoseMX adapter(pose);
    if (m_pRagdoll->IsSimulating())
    {
        m_pRagdoll->UpdateAnimationFromPhysics(&adapter);
        return;
    }
    // A ragdoll that cannot start is asked again at every sample.
    m_pRagdoll->StartSimulation(&adapter, m_StartTransform);
    m_pRagdoll->SetMovementType(m_iMovementType);
}

void MXAnimTask_Ragdoll_Simulate::StartSimulation(MXPhysicsActorRagdoll* ragdoll, const float* transform,
                                                  float duration, int32_t movementType)
{
    m_pRagdoll = ragdoll;
    m_StartTransform = {};
    if (transform)
    {
        // A non-null transform must point to at least seven floats: the rotation as x, y, z, w,
        // then the position as x, y, z. Null keeps the default transform set above.
        m_StartTransform.m_qRotation = MXQuaternion(transform[0], transform[1], transform[2], transform[3]);
        m_StartTransform.m_vPosition = MXVector3(transform[4], transform[5], transform[6]);
    }
    m_fDuration = duration;
    m_iMovementType = movementType;
    m_fElapsed = 0.0f;
}

void MXAnimTask_Ragdoll_Simulate::StopSimulation()
{
    if (m_pRagdoll)
        m_pRagdoll->StopSimulation();
    m_pRagdoll = nullptr;
}

void MXTouchRagdollAnimationTypes()
{
    MXAnimTask_Ragdoll_Simulate::GetStaticType();
    MXAnimTask_Ragdoll_Simulate::GetReflectedDataType();
}
