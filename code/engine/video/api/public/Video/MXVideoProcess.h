// The video process. Its per-frame work arrives with the video subsystem; until then it only takes part
// in the frame.
#pragma once

#include "ProcessManager/MXProcess.h"

class MXVideoProcess : public MXProcess
{
    MX_DECLARE_TYPE(MXVideoProcess)

    void Update() override {}
};
