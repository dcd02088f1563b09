// The input process. Its per-frame work arrives with the input subsystem; until then it only takes part
// in the frame.
#pragma once

#include "ProcessManager/MXProcess.h"

class MXInputProcess : public MXProcess
{
    MX_DECLARE_TYPE(MXInputProcess)

    void Update() override {}
};
