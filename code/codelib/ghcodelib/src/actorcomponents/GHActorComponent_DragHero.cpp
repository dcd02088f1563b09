/*
 * Keeps a hero on the moving actor it stands on. Each update takes the ground body from the hero's
 * character controller, steps the hero along with a moving, non-kinematic carrier, and stores the
 * carrier's network id together with the hero's offset from it. WriteNetworkUpdate later reads
 * that stored pair, so a record reflects the last Update.
 */
#include "actorcomponents/GHActorComponent_DragHero.h"

#include "Geometry/MXHalfFloat.h"
#include "Physics/MXPhysicsInterface.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/interactable/GHActorCode_MoveMe.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "codelib/GHWorldAccess.h"
#include "world/MXWorldNetworkRecords.h"

MX_IMPLEMENT_ACTOR_COMPONENT(GHActorComponent_DragHero)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorComponent_DragHero, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

namespace
{
// The body the hero's controller reports it stands on, or null.
MXPhysicsActor* GroundBody(MXActorEntry* hero)
{
    const auto* code = hero ? hero->GetActorCode<GHActorCode_Hero>() : nullptr;
    MXPhysicsCharacterController* controller =
        code && code->m_pMotionComponent ? code->m_pMotionComponent->GetCharacterController() : nullptr;
    return controller ? controller->GetGroundActor() : nullptr;
}
} // namespace

// Null when the hero, its controller, the ground body, the descriptor or the owner is missing, so
// callers need a single check.
MXActorEntry* GHActorComponent_DragHero::FindGround(MXActorEntry* hero)
{
    MXPhysicsActor* body = GroundBody(hero);
    const MXPhysicsActorDescriptor* descriptor = body ? body->GetDescriptor() : nullptr;
    return descriptor ? descriptor->m_pOwnerActorEntry : nullptr;
}

void GHActorComponent_DragHero::Update(float dt)
{
    if (!m_pActorEntry || !m_pActorEntry->GetActorCode<GHActorCode_Hero>())
        return;
    MXPhysicsActor* body = GroundBody(m_pActorEntry);
    const MXPhysicsActorDescriptor* descriptor = body ? body->GetDescriptor() : nullptr;
    MXActorEntry* ground = descriptor ? descriptor->m_pOwnerActorEntry : nullptr;
    // The id is held as a signed 16-bit value in which -1 stands for no ground.
    const int16_t groundId = ground ? static_cast<int16_t>(ground->m_usNetworkId) : int16_t(-1);
    if (ground)
    {
        auto* carrierMotion = ground->GetComponent<MXActorComponent_Motion>();
        // An actor with GHActorCode_MoveMe counts as moving even at zero velocity, so a platform
        // that pauses still carries the hero.
        const bool moving = ground->GetActorCode<GHActorCode_MoveMe>() ||
                            (carrierMotion && !(carrierMotion->m_vVelocity == MXVector3(0.0f, 0.0f, 0.0f)));
        auto* place = m_pActorEntry->GetComponent<MXActorComponent_Object3D>();
        if (moving && carrierMotion && place)
        {
            MXVector3 position = place->m_vPosition;
            // A kinematic carrier has carried the controller by its whole displacement before the hero's own
            // move, either way: a step more here would put the hero a frame ahead of it, inside it on the way
            // down. Any other carrier is followed here, downward only in height.
            if (descriptor->m_iMovementType != MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC)
            {
                const MXVector3& velocity = carrierMotion->m_vVelocity;
                position.x += velocity.x * dt;
                position.y += velocity.y * dt;
                if (velocity.z < 0.0f)
                    position.z += velocity.z * dt;
                GHMoveActor(m_pActorEntry, position);
            }
            if (auto* carrierPlace = ground->GetComponent<MXActorComponent_Object3D>())
            {
                m_sCarrierNetworkId = groundId;
                // Measured after the step above, so the offset describes where the hero ends this
                // frame.
                m_vCarrierOffset = position - carrierPlace->m_vPosition;
                return;
            }
        }
    }
    // Reached when this frame set no carrier. Standing on something else, or on nothing, drops the
    // stored id; ground that has merely stopped moving keeps it.
    if (groundId != m_sCarrierNetworkId)
        m_sCarrierNetworkId = -1;
}

void GHActorComponent_DragHero::WriteNetworkUpdate(tNetworkUpdate_ActorState& record)
{
    // Without a carrier the -1 goes out as 65535 and the position fields stay as the caller filled
    // them.
    record.m_usAttachParent = static_cast<uint16_t>(m_sCarrierNetworkId);
    if (m_sCarrierNetworkId == -1)
        return;
    // Half floats lose precision with size: an offset near 100 keeps steps of 1/16, while a
    // coordinate near 5000 would have steps of 4.
    record.m_transform.m_usPosX = MXConvertFloatToHalf(m_vCarrierOffset.x);
    record.m_transform.m_usPosY = MXConvertFloatToHalf(m_vCarrierOffset.y);
    record.m_transform.m_usPosZ = MXConvertFloatToHalf(m_vCarrierOffset.z);
}
