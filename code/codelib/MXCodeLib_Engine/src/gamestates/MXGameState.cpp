#include "gamestates/MXGameState.h"

MX_IMPLEMENT_ABSTRACT_TYPE(MXGameState, MXTypedObject)
