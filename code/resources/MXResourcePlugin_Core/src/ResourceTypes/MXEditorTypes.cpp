/*
 * Supplies the type implementations for an abstract callback handler and a concrete physics entry.
 */
#include "ResourceTypes/MXEditorTypes.h"

MX_IMPLEMENT_ABSTRACT_TYPE(MXEditorPawnCallbackHandler, MXTypedObject)
MX_IMPLEMENT_TYPE(MXEditorPhysicsEntry, MXTypedObject)
