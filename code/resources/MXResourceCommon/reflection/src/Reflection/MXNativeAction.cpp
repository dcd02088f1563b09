/*
 * Implements the reflected types of two abstract classes, parent before child.
 */
#include "Reflection/MXNativeAction.h"

MX_IMPLEMENT_ABSTRACT_TYPE(MXNativeAction, MXTypedObject)
MX_IMPLEMENT_ABSTRACT_TYPE(MXReflectedObjectAction, MXNativeAction)
