/*
 * Registers the two abstract code bases as types derived from MXTypedObject.
 */
#include "actorcomponents/MXActorComponentCode.h"

MX_IMPLEMENT_ABSTRACT_TYPE(MXActorComponentCode, MXTypedObject)
MX_IMPLEMENT_ABSTRACT_TYPE(MXActorCode, MXTypedObject)
