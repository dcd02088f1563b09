// What both kinds of pickup share: the pop-up and fall: speed positive downward, a ray ahead each frame, and
// a rest at the height offset + 1 above the first ground hit.
#pragma once

#include "Geometry/MXVector3.h"
#include "actor/MXActorEntry.h"
#include "actortrigger/MXActorTrigger.h"

#include <cstdint>

struct tGHPickupFall
{
    float m_fGravity = 1500.0f;
    float m_fMaxSpeed = 6000.0f;
    float m_fHeightOffset = 0.0f;
    float m_fRayBackOff = 0.0f; // the ray starts this far behind the pickup
    uint32_t m_uiFilter = 0;
};

// One frame of the fall; sets `landed` on touching ground while falling, stops a rise under a ceiling.
void GHStepPickupFall(MXActorEntry* actor, const tGHPickupFall& fall, float dt, float& speed, bool& landed);

// Fires the actor's trigger of that class with the payload; nothing for an actor without triggers.
template <typename Trigger, typename Payload> void GHFirePickupTrigger(MXActorEntry* actor, Payload& payload)
{
    auto* triggers = actor ? actor->GetComponent<MXActorComponent_Trigger>() : nullptr;
    if (MXActorTrigger* trigger = triggers ? triggers->GetTrigger<Trigger>() : nullptr)
        trigger->Fire(&payload, Payload::GetReflectedDataType());
}
