// The event the motion component sends its own actor when a move touches world geometry: from the
// character controller's move (the contact normal and the controller's contact points) or from the
// raycast controller's movement ray (the whole hit). Local only: it never goes to the network.
#pragma once

#include "Physics/MXPhysicsTypes.h"
#include "actortrigger/MXActorTrigger.h"

#include <vector>

struct MXActorTrigger_WorldGeomContact_Payload
{
    MX_DECLARE_REFLECTED_TYPE(MXActorTrigger_WorldGeomContact_Payload)

    bool m_bRaycastContact = false;
    // A raycast contact's whole hit; for a controller contact only the normal means anything.
    MXPhysicsRaycastHit m_Hit;
    MXVector3 m_vMovement; // the position change over the controller's move; zero for a raycast contact
    std::vector<tPhysicsControllerContact> m_aContactPoints;
};

class MXActorTrigger_WorldGeomContact : public MXActorTrigger
{
    MX_DECLARE_ACTOR_TYPE(MXActorTrigger_WorldGeomContact)
    MXReflectedDataType* GetPayloadType() const override
    {
        return MXActorTrigger_WorldGeomContact_Payload::GetReflectedDataType();
    }
};
