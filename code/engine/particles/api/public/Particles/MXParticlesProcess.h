// The particles process. Its per-frame work arrives with the particles subsystem; until then it only takes
// part in the frame.
#pragma once

#include "ProcessManager/MXProcess.h"

class MXParticlesProcess : public MXProcess
{
    MX_DECLARE_TYPE(MXParticlesProcess)

    void Update() override {}
};
