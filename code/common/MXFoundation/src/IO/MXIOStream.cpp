/*
 * Supplies the type implementation for MXIOStream, an abstract type based on MXTypedObject.
 */
#include "IO/MXIOStream.h"

MX_IMPLEMENT_ABSTRACT_TYPE(MXIOStream, MXTypedObject)
