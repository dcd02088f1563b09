#include "Platform/MXPlatformServicesProcess.h"

MX_IMPLEMENT_TYPE(MXPlatformServicesProcess, MXProcess)
