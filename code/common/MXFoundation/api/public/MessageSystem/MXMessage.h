// Typed, reference-counted messages. A message is broadcast from any thread: recipients on that thread
// get it at once, those on other threads when the sender flushes and their thread drains. Every
// receiving thread gets the same object; queues hold references until it is dispatched.
#pragma once

#include "Foundation/MXTypedObject.h"
#include "TypeManager/MXObjectFactory.h"

class MXMessage : public MXTypedObject
{
    MX_DECLARE_TYPE(MXMessage)

    // Through the published message system. A message held by nobody is released when this returns.
    virtual void Broadcast(bool immediate);
};
