#include "Animation/MXAnimationProcessMX.h"

MX_IMPLEMENT_TYPE(MXAnimationProcessMX, MXProcess)
