#include "Interface/MXInterfaceProcess.h"

MX_IMPLEMENT_TYPE(MXInterfaceProcess, MXProcess)
