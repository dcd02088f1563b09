// First-in first-out ring of message references. It grows by doubling and never shrinks, so a queue that
// has reached its working size takes and gives messages without allocating.
#pragma once

#include "MessageSystem/MXMessage.h"

#include <cstddef>
#include <memory>

class MXMessageQueue
{
public:
    MXMessageQueue() = default;
    MXMessageQueue(const MXMessageQueue&) = delete;
    MXMessageQueue& operator=(const MXMessageQueue&) = delete;
    ~MXMessageQueue()
    {
        while (m_ulCount > 0)
            PopFront()->Release();
    }

    bool IsEmpty() const { return m_ulCount == 0; }
    std::size_t GetCount() const { return m_ulCount; }

    // Takes a reference of its own.
    void PushBack(MXMessage* message)
    {
        if (m_ulCount == m_ulCapacity)
            Grow();
        message->AddRef();
        m_apSlots[(m_ulHead + m_ulCount) & (m_ulCapacity - 1)] = message;
        ++m_ulCount;
    }

    // The caller takes over the queue's reference.
    MXMessage* PopFront()
    {
        MXMessage* message = m_apSlots[m_ulHead];
        m_ulHead = (m_ulHead + 1) & (m_ulCapacity - 1);
        --m_ulCount;
        return message;
    }

private:
    void Grow()
    {
        const std::size_t capacity = m_ulCapacity ? m_ulCapacity * 2 : 64;
        auto slots = std::make_unique<MXMessage*[]>(capacity);
        for (std::size_t i = 0; i < m_ulCount; ++i)
            slots[i] = m_apSlots[(m_ulHead + i) & (m_ulCapacity - 1)];
        m_apSlots = std::move(slots);
        m_ulCapacity = capacity;
        m_ulHead = 0;
    }

    std::unique_ptr<MXMessage*[]> m_apSlots;
    std::size_t m_ulCapacity = 0; // a power of two
    std::size_t m_ulHead = 0;
    std::size_t m_ulCount = 0;
};
