// The audio process. Its per-frame work arrives with the audio subsystem; until then it only takes part
// in the frame.
#pragma once

#include "ProcessManager/MXProcess.h"

class MXAudioProcess : public MXProcess
{
    MX_DECLARE_TYPE(MXAudioProcess)

    void Update() override {}
};
