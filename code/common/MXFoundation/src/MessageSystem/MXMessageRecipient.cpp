/*
 * Registers a recipient with the message system when constructed and withdraws it when destroyed;
 * both act on the calling thread's data, so both belong on the same thread.
 */
#include "MessageSystem/MXMessageRecipient.h"

#include "Foundation/MXError.h"
#include "MessageSystem/MXMessageInterface.h"
#include "TypeManager/MXTypeInfo.h"

MXMessageRecipient::MXMessageRecipient(const MXTypeInfo* recipientClass) : m_bPromiscuous(0)
{
    if (!recipientClass)
        MXFatal("No type specified for message recipient");
    m_pRecipientClass = recipientClass;
    // The flag is still 0 here, so a recipient starts out registered through its class's
    // callbacks.
    MXMessageInterface::GetInterface()->AddMessageRecipient(this, m_pRecipientClass, m_bPromiscuous != 0);
}

MXMessageRecipient::~MXMessageRecipient()
{
    MXFatalErrorInDestructorScope scope;
    MXMessageInterface::GetInterface()->RemoveMessageRecipient(this, m_pRecipientClass, m_bPromiscuous != 0);
}

void MXMessageRecipient::OnReceivedPromiscuousMessage(MXMessage*)
{
    MXFatal("Message recipient of type '%s' was put into promiscuous mode, but didn't override "
            "OnReceivedPromiscuousMessage.",
            m_pRecipientClass->m_strName.c_str());
}
