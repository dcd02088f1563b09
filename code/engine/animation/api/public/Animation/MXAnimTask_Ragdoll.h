// The task that hands an actor's pose to a physics ragdoll for a time: its first sample starts the
// ragdoll's simulation from the pose built so far, later samples write the simulated bodies back into the
// pose. It ends by itself after its duration (plus one grace update). The ragdoll belongs to the caller
// (the ragdoll component); whoever removes a ragdoll must stop the task's simulation first. Main thread.
#pragma once

#include "Animation/MXAnimTask.h"
#include "Geometry/MXRigidTransform.h"

class MXPhysicsActorRagdoll;

class MXAnimTask_Ragdoll_Simulate : public MXAnimTask
{
    MX_DECLARE_TYPE(MXAnimTask_Ragdoll_Simulate)
    MX_DECLARE_REFLECTED_TYPE(MXAnimTask_Ragdoll_Simulate)

    MXAnimTask_Ragdoll_Simulate() = default;
    // Stops a held ragdoll's simulation.
    ~MXAnimTask_Ragdoll_Simulate() override;
    MXAnimTask_Ragdoll_Simulate(const MXAnimTask_Ragdoll_Simulate&) = delete;
    MXAnimTask_Ragdoll_Simulate& operator=(const MXAnimTask_Ragdoll_Simulate&) = delete;

    void Init(MXAnimStateCode* stateCode, MXAnimGraph* graph, float startTime, bool startAsFraction,
              float unused) override;
    // Elapsed time grows by the unscaled step.
    void Update(float dt, MXAnimGraph* graph, void* eventSink, MXActorEntry* entry, float* budget) override;
    void SetTime(float time, bool asFraction) override;
    float GetTime(bool asFraction) const override;
    void SamplePose(MXSkeletonPose* pose) override;
    const MXAABB* GetBounds() const override { return &m_Bounds; }

    // The transform is seven floats: rotation (x, y, z, w), then position; copied as given. The
    // simulation starts at the next sample.
    void StartSimulation(MXPhysicsActorRagdoll* ragdoll, const float* transform, float duration,
                         int32_t movementType);
    // Stops and forgets the ragdoll; safe to call again.
    void StopSimulation();
    float GetDuration() const { return m_fDuration; }
    MXPhysicsActorRagdoll* GetRagdoll() const { return m_pRagdoll; }

private:
    MXPhysicsActorRagdoll* m_pRagdoll = nullptr; // not owned
    MXRigidTransform m_StartTransform;
    MXAABB m_Bounds; // stays empty: the task adds nothing to the graph's box
    float m_fDuration = 0.0f;
    bool m_bGrace = true;
    float m_fElapsed = 0.0f;
    int32_t m_iMovementType = 0;
};

void MXTouchRagdollAnimationTypes();
