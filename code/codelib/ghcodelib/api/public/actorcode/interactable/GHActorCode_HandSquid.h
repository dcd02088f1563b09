// A thrown buzzsaw: it flies out from its thrower, slowing evenly so that it would stop at its range, turns
// back when its travel or its speed runs out or it strikes a wall, and flies back with growing speed to
// the thrower, where it goes. Every mob it touches is tethered once: the mob takes its damage and, light
// enough, is dragged along; the mobs are let go when the buzzsaw goes. Created and launched on the host.
// Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHMobComponents.h"

#include <cstdint>
#include <vector>

class MXActorComponent_Object3D;
class MXActorComponent_Trigger;

class GHActorCode_HandSquid final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_HandSquid)

    // Walls and level geometry the flight turns at.
    static constexpr uint32_t kWallFilterMask = 0x14001u;

    GHActorCode_HandSquid() = default;
    GHActorCode_HandSquid(const GHActorCode_HandSquid&) = delete;
    GHActorCode_HandSquid& operator=(const GHActorCode_HandSquid&) = delete;
    // Lets every tethered mob that still exists go.
    ~GHActorCode_HandSquid() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    // Listens to contacts; a buzzsaw without a trigger shape is fatal.
    void Init_PostComponents(int32_t) override;
    void Update(float dt) override;
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    // Sends it off along the direction for the thrower with that network id; answers the start speed.
    float Launch(const MXVector3& direction, uint16_t owner);
    // From the thrower's unraised position to the point; 0, with the buzzsaw queued to go, without a
    // thrower or with the thrower exactly where the buzzsaw is.
    float GetReturnDistance(const MXVector3& point);

    bool IsReturning() const { return m_bReturning; }
    float GetTravelLeft() const { return m_fTravelLeft; }
    float GetSpeed() const { return m_fSpeed; }
    const std::vector<uint16_t>& GetTetheredIds() const { return m_ausTetheredIds; }

    // Designer data.
    MXActorComponent_Trigger* m_pTriggerComponent = nullptr;   // link on the same actor
    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // link on the same actor
    MXVector3 m_vVelocity{0.0f, 0.0f, 0.0f};                   // flight direction
    float m_fRange = 1000.0f;
    float m_fDamage = 20.0f;
    float m_fRagdollForce = 200.0f;
    float m_fStopDistance = 0.0f;
    float m_fStartSpeed = 2500.0f;
    eGHWeightClass m_eMaxWeightClass = GH_WEIGHTCLASS_2;

private:
    void TurnBack(const MXVector3& from);
    // The thrower's position, or null when the buzzsaw must end (no thrower, no transform, or the thrower
    // exactly at `here`): it is then queued for destruction.
    const MXVector3* FindOwner(const MXVector3& here);
    void Finish();

    float m_fTravelLeft = 1000.0f;
    float m_fSpeed = 0.0f;
    float m_fDeceleration = -2500.0f;
    bool m_bReturning = false;
    uint16_t m_usOwnerNetworkId = 0;
    float m_fRadius = 0.0f;
    std::vector<uint16_t> m_ausTetheredIds;
    bool m_bListening = false;
};

// The throw's direction in the play plane for an aim angle in degrees: (cos a, 0, sin a).
MXVector3 GHBuzzsawDirection(float degrees);
