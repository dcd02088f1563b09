// The platform-services process: runs the platform services' per-frame update (their pending results
// first, then the sub-services) once per frame on the main thread.
#pragma once

#include "ProcessManager/MXProcess.h"

#include <cstdint>

class MXPlatformServicesProcess : public MXProcess
{
    MX_DECLARE_TYPE(MXPlatformServicesProcess)

    MXPlatformServicesProcess();
    ~MXPlatformServicesProcess() override;
    void Update() override;

private:
    uint32_t m_ulJobGroup = 0;
};
