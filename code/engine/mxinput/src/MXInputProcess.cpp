/*
 * Passes MXInputProcess and MXProcess to the MX_IMPLEMENT_TYPE macro, nothing else.
 */
#include "Input/MXInputProcess.h"

MX_IMPLEMENT_TYPE(MXInputProcess, MXProcess)
