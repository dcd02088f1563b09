// The animation process. Its per-frame work arrives with the animation subsystem; until then it only takes
// part in the frame.
#pragma once

#include "ProcessManager/MXProcess.h"

class MXAnimationProcessMX : public MXProcess
{
    MX_DECLARE_TYPE(MXAnimationProcessMX)

    void Update() override {}
};
