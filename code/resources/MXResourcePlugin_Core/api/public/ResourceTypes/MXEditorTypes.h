// Two classes the editing tools build on; the running program only registers them with the type manager.
#pragma once

#include "Foundation/MXTypedObject.h"
#include "TypeManager/MXObjectFactory.h"

// Base of the handlers of editor pawns (the audio subsystem's sound-entry handler derives from it).
class MXEditorPawnCallbackHandler : public MXTypedObject
{
    MX_DECLARE_TYPE(MXEditorPawnCallbackHandler)
};

class MXEditorPhysicsEntry : public MXTypedObject
{
    MX_DECLARE_TYPE(MXEditorPhysicsEntry)

    void* m_pFirst = nullptr;
    void* m_pSecond = nullptr;
};
