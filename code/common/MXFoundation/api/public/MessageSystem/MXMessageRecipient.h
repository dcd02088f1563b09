// Base of every object that receives messages. It registers with the thread that constructs it, for the
// message classes its class declared delegates for, and must be destroyed on that thread while the
// message system still exists.
#pragma once

#include <cstdint>

class MXMessage;
class MXTypeInfo;

class MXMessageRecipient
{
public:
    // recipientClass: the class whose delegates apply (usually *T::GetStaticType()); must not be null.
    explicit MXMessageRecipient(const MXTypeInfo* recipientClass);
    virtual ~MXMessageRecipient();
    MXMessageRecipient(const MXMessageRecipient&) = delete;
    MXMessageRecipient& operator=(const MXMessageRecipient&) = delete;

    // Every message broadcast on the thread, for recipients registered in promiscuous mode.
    virtual void OnReceivedPromiscuousMessage(MXMessage* message);

    const MXTypeInfo* GetRecipientClass() const { return m_pRecipientClass; }

protected:
    const MXTypeInfo* m_pRecipientClass;
    uint8_t m_bPromiscuous; // the mode the recipient is registered in
};
