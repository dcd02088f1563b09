#include "Audio/MXAudioProcess.h"

MX_IMPLEMENT_TYPE(MXAudioProcess, MXProcess)
