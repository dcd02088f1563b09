// The physics process. Its per-frame work arrives with the physics subsystem; until then it only takes part
// in the frame.
#pragma once

#include "ProcessManager/MXProcess.h"

class MXPhysicsProcessBullet : public MXProcess
{
    MX_DECLARE_TYPE(MXPhysicsProcessBullet)

    void Update() override {}
};
