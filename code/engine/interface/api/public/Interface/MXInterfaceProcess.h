// The interface process. Its per-frame work arrives with the interface subsystem; until then it only takes
// part in the frame.
#pragma once

#include "ProcessManager/MXProcess.h"

class MXInterfaceProcess : public MXProcess
{
    MX_DECLARE_TYPE(MXInterfaceProcess)

    void Update() override {}
};
