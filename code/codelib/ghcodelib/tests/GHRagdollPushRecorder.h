// A physics ragdoll that only records the pushes it is given, placed in a ragdoll component for as long as
// the recorder lives: enemy damage tests read the impulse a lethal hit leaves for the death state.
#pragma once

#include "Physics/MXPhysicsRagdoll.h"
#include "actorcomponents/MXActorComponent_Ragdoll.h"

#include <vector>

class tGHRagdollPushRecorder final : public MXPhysicsActorRagdoll
{
public:
    explicit tGHRagdollPushRecorder(MXActorComponent_Ragdoll& component) : m_pComponent(&component)
    {
        m_pComponent->m_pRagdollActor = this;
    }
    // The component would hand its ragdoll back to the physics, which never made this one.
    ~tGHRagdollPushRecorder() override { m_pComponent->m_pRagdollActor = nullptr; }
    tGHRagdollPushRecorder(const tGHRagdollPushRecorder&) = delete;
    tGHRagdollPushRecorder& operator=(const tGHRagdollPushRecorder&) = delete;

    int32_t GetMovementType() const override { return MOVEMENT_SIMULATED; }
    void SetMovementType(int32_t) override {}
    bool StartSimulation(MXPhysicsRagdollPose*, const MXRigidTransform&) override { return false; }
    void StopSimulation() override {}
    bool IsSimulating() const override { return false; }
    void UpdatePhysicsFromAnimation(MXPhysicsRagdollPose*, const MXRigidTransform&) override {}
    void UpdateAnimationFromPhysics(MXPhysicsRagdollPose*) override {}
    void GetRootTransform(MXVector3&, MXQuaternion&) const override {}
    void SetRootTransform(const MXVector3&, const MXQuaternion&) override {}
    void ApplyImpulse(const MXVector3& impulse, float variation) override
    {
        m_vImpulse = impulse;
        m_fVariation = variation;
        ++m_iPushes;
    }
    const MXRagdollBoneMapping* GetMapping() const override { return nullptr; }
    const std::vector<MXPhysicsActor*>& GetBodies() const override { return m_apBodies; }

    MXVector3 m_vImpulse;
    float m_fVariation = 0.0f;
    int m_iPushes = 0;

private:
    MXActorComponent_Ragdoll* m_pComponent;
    std::vector<MXPhysicsActor*> m_apBodies;
};
