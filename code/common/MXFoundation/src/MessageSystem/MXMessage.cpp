/*
 * Passes a message to the current message system, which must already exist.
 */
#include "MessageSystem/MXMessage.h"

#include "MessageSystem/MXMessageInterface.h"

MX_IMPLEMENT_TYPE(MXMessage, MXTypedObject)

void MXMessage::Broadcast(bool immediate)
{
    MXMessageInterface::GetInterface()->Broadcast(this, immediate);
}
