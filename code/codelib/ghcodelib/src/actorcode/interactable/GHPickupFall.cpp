/*
 * Moves a pickup one frame along z: gravity raises the downward speed up to its cap, a ray looks
 * ahead in the direction of travel, and the actor is moved, held or put to rest. The caller keeps
 * speed and landed between frames; landed is set here but never cleared.
 */
#include "actorcode/interactable/GHPickupFall.h"

#include "Physics/MXPhysicsInterface.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "codelib/GHWorldAccess.h"

#include <algorithm>
#include <cmath>

void GHStepPickupFall(MXActorEntry* actor, const tGHPickupFall& fall, float dt, float& speed, bool& landed)
{
    const auto* transform = actor ? actor->GetComponent<MXActorComponent_Object3D>() : nullptr;
    if (!transform)
        return;
    speed = std::min(speed + dt * fall.m_fGravity, fall.m_fMaxSpeed);
    // A negative speed is a rise: from -600, a gravity of 1500 and a dt of 0.1 give -450, so the
    // ray points up and a free pickup climbs 45.
    const float up = speed < 0.0f ? 1.0f : -1.0f;
    MXVector3 position = transform->m_vPosition;
    const MXVector3 from{position.x, position.y, position.z - fall.m_fRayBackOff * up};
    MXPhysicsInterface* physics = MXPhysicsInterface::GetInstance();
    MXPhysicsQueryInterface* query = physics ? physics->CreateQuery(0) : nullptr;
    MXPhysicsRaycastHit hit;
    const float length = std::fabs(dt * speed) + fall.m_fHeightOffset + 10.0f;
    if (!query || !query->RaycastNearest(from, {0.0f, 0.0f, up}, length, fall.m_uiFilter, &hit))
        position.z -= dt * speed;
    else if (up > 0.0f)
    {
        speed = 0.0f;
        return;
    }
    else
    {
        position = {hit.m_vPosition.x, hit.m_vPosition.y, hit.m_vPosition.z + fall.m_fHeightOffset + 1.0f};
        speed = 0.0f;
        landed = true;
    }
    GHMoveActor(actor, position);
}
