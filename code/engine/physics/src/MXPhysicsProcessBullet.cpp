#include "Physics/MXPhysicsProcessBullet.h"

MX_IMPLEMENT_TYPE(MXPhysicsProcessBullet, MXProcess)
