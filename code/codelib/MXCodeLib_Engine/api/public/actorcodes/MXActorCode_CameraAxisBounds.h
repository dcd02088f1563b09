// Limits the world's camera on one side: the actor's starting position (x for left and right, z for top
// and bottom) becomes that side's registered limit when the actor is built. Never updated.
#pragma once

#include "actorcomponents/MXActorComponentCode.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

class MXActorCode_CameraAxisBounds final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(MXActorCode_CameraAxisBounds)

    // A world without a camera world code, or a side outside 0..3, registers nothing (with a warning).
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entryData,
                            MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float) override {}
    void Init_PostComponents(int32_t) override {}

    eMXCameraBoundType m_eType = CAMERA_BOUND_LEFT;
};
