// The platform-services process. Its per-frame work arrives with the platform-services subsystem; until then
// it only takes part in the frame.
#pragma once

#include "ProcessManager/MXProcess.h"

class MXPlatformServicesProcess : public MXProcess
{
    MX_DECLARE_TYPE(MXPlatformServicesProcess)

    void Update() override {}
};
