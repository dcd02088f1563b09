// The input receiver is the input subsystem's interface.
#pragma once

#include "Input/MXInputReceiver.h"
