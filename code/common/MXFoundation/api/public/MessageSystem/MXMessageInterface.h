// The message system as the rest of the engine sees it: published once by start-up in the cell
// "MXMessageInterface"/"CORE_FRAMEWORK" and reached through GetInterface.
#pragma once

class MXMessage;
class MXMessageRecipient;
class MXTypeInfo;

class MXMessageInterface
{
public:
    // Registers the recipient with the calling thread for every message class its class handles (or, in
    // promiscuous mode, for every message broadcast on this thread).
    virtual void AddMessageRecipient(MXMessageRecipient* recipient, const MXTypeInfo* recipientClass,
                                     bool promiscuous) = 0;
    // On the thread that added the recipient.
    virtual void RemoveMessageRecipient(MXMessageRecipient* recipient, const MXTypeInfo* recipientClass,
                                        bool promiscuous) = 0;
    // Dispatches what other threads delivered to the calling thread, in order.
    virtual void ProcessIncomingMessages() = 0;
    // Queues for other threads (flushing when immediate or at the threshold), then dispatches here.
    virtual void Broadcast(MXMessage* message, bool immediate) = 0;
    // Hands the calling thread's queued broadcasts to every thread that handles their classes.
    virtual void FlushOutgoingMessages() = 0;
    virtual ~MXMessageInterface() = default;

    // Creates the system and publishes it; once, by start-up.
    static MXMessageInterface* CreateMessageSystem();
    // The published system; fatal when there is none.
    static MXMessageInterface* GetInterface();
};
