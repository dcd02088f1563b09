#include "Rendering/MXRendererProcess.h"

MX_IMPLEMENT_TYPE(MXRendererProcess, MXProcess)
