// Delegates: which member function of a recipient class handles which message class. Each recipient
// class declares its delegates once, during static initialisation:
//
//   static const bool s_bRegistered = MXMessageSystem::RegisterMessageCallback(
//       *MXFoo::GetStaticType(), new MXMessageDelegate<MXFoo, MXBarMessage>(&MXFoo::OnBar));
//
// Only the exact class counts: a delegate for a base message class does not see derived messages.
#pragma once

#include "Foundation/MXError.h"
#include "MessageSystem/MXMessage.h"
#include "MessageSystem/MXMessageRecipient.h"

#include <type_traits>

class MXMessageDelegateBase
{
public:
    virtual ~MXMessageDelegateBase() = default;
    virtual void Invoke(MXMessageRecipient* recipient, MXMessage* message) = 0;

    const MXTypeInfo* GetMessageClass() const { return m_pMessageClass; }

protected:
    const MXTypeInfo* m_pMessageClass = nullptr;
};

template <typename R, typename M> class MXMessageDelegate final : public MXMessageDelegateBase
{
    static_assert(std::is_base_of_v<MXMessageRecipient, R>,
                  "the recipient class must be an MXMessageRecipient");
    static_assert(std::is_base_of_v<MXMessage, M>, "the message class must be an MXMessage");

public:
    using tHandler = void (R::*)(M*);

    explicit MXMessageDelegate(tHandler handler) : m_pfnHandler(handler)
    {
        m_pMessageClass = *M::GetStaticType();
        if (!m_pMessageClass)
            MXFatal("Invalid type registration for message type");
    }

    void Invoke(MXMessageRecipient* recipient, MXMessage* message) override
    {
        (static_cast<R*>(recipient)->*m_pfnHandler)(static_cast<M*>(message));
    }

private:
    tHandler m_pfnHandler;
};
