#include "Particles/MXParticlesProcess.h"

MX_IMPLEMENT_TYPE(MXParticlesProcess, MXProcess)
