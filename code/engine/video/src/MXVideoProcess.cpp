#include "Video/MXVideoProcess.h"

MX_IMPLEMENT_TYPE(MXVideoProcess, MXProcess)
