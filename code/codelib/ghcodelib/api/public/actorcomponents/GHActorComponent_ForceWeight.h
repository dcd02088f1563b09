// An actor's weight against pushes: a hit's force class against the actor's weight class gives nothing, a
// hit without movement, a stagger or a launch. The running push (speed, direction, fall) decays every
// frame; the actor's movement code reads it and moves by it. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHMobComponents.h"

class GHActorComponent_ForceWeight final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_ForceWeight)

    static constexpr uint32_t kNoPush = 0;
    static constexpr uint32_t kHit = 1;
    static constexpr uint32_t kStagger = 2;
    static constexpr uint32_t kLaunch = 3;

    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    // Decays the push; a pushed actor without a motion component is a broken prefab.
    void Update(float dt) override;

    uint32_t GetEffectiveWeightClass() const;
    // The push level 0..3 of a hit of the class and value along the direction.
    uint32_t ApplyForce(uint32_t forceClass, float forceValue, const MXVector3& direction);
    void RegisterImpact();
    // Along the velocity; a positive factor lifts the actor.
    void Launch(const MXVector3& velocity, float gravityFactor);
    void ReflectPush(const MXVector3& normal);
    // What movement code applies this frame.
    MXVector3 GetPushVelocity() const;

    eGHWeightClass m_eWeightClass = GH_WEIGHTCLASS_0;
    float m_fWeightValue = 100.0f;
    uint32_t m_uiForceClass = 0;
    float m_fForceValue = 0.0f;
    float m_fPushSpeed = 0.0f;
    MXVector3 m_vPushDirection{0.0f, 0.0f, 0.0f};
    float m_fFallSpeed = 0.0f;
    float m_fImpactTimer = 0.0f;
    float m_fLocalGravity = 0.0f; // 0: the global gravity
    float m_fLighterByOneTimer = 0.0f;
    bool m_bStunPush = false;
    float m_fLighterByTwoTimer = 0.0f;

private:
    float Gravity() const;
};
