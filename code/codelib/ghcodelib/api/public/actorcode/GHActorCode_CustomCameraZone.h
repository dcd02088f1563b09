// A level volume that takes the camera away from the co-op follow logic while a player stands in it: a
// player entering the zone's trigger shape gets the custom camera with the zone's fixed position, a player
// leaving gets it switched off. A level event can switch a zone on or off for every player at once.
// Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"

class MXActorComponent_Trigger;
class MXActorEntry;

class GHActorCode_CustomCameraZone final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_CustomCameraZone)

    GHActorCode_CustomCameraZone() = default;
    GHActorCode_CustomCameraZone(const GHActorCode_CustomCameraZone&) = delete;
    GHActorCode_CustomCameraZone& operator=(const GHActorCode_CustomCameraZone&) = delete;
    // Stops listening to the zone's contacts.
    ~GHActorCode_CustomCameraZone() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Update(float) override {}
    // Listens to the zone's contacts; the camera position becomes a world position once, here.
    void Init_PostComponents(int32_t) override;
    // Contacts of "player"-tagged actors: entering sends the camera on, leaving sends it off.
    void HandleTrigger(void* payload, MXReflectedDataType* payloadType) override;

    // Fires the actor's custom-camera trigger; nothing for an actor without a trigger component.
    static void SendCustomCamera(MXActorEntry* actor, bool on, const MXVector3& position);
    // Flips the zone and tells every player the new state at once, inside the zone or not.
    void ToggleCameraEnabled();

    const MXVector3& GetWorldCameraPosition() const { return m_vWorldCameraPosition; }

    MXActorComponent_Trigger* m_pTriggerComponent = nullptr; // the zone's own
    MXVector3 m_vCameraPosition{0.0f, 0.0f, 0.0f};           // relative to the zone actor
    bool m_bCameraEnabled = true;

private:
    MXVector3 m_vWorldCameraPosition{0.0f, 0.0f, 0.0f};
};
