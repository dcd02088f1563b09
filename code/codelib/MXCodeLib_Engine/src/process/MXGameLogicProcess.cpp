#include "process/MXGameLogicProcess.h"

MX_IMPLEMENT_TYPE(MXGameLogicProcess, MXProcess)
