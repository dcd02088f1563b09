// The game-logic process. Its per-frame work arrives with the game-logic subsystem; until then it only takes
// part in the frame.
#pragma once

#include "ProcessManager/MXProcess.h"

class MXGameLogicProcess : public MXProcess
{
    MX_DECLARE_TYPE(MXGameLogicProcess)

    void Update() override {}
};
