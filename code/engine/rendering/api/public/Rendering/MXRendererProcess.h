// The renderer process. Its per-frame work arrives with the renderer subsystem; until then it only takes part
// in the frame.
#pragma once

#include "ProcessManager/MXProcess.h"

class MXRendererProcess : public MXProcess
{
    MX_DECLARE_TYPE(MXRendererProcess)

    void Update() override {}
};
