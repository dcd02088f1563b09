// Recursive locks: a thread that holds an MXCriticalSection may enter it again; it is free once every
// Enter has been matched by a Leave. MXScopedLock holds one for the length of a scope.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

class MXCriticalSection
{
public:
    MXCriticalSection();
    // Fatal when another thread holds the lock; the holder itself may destroy it.
    ~MXCriticalSection();
    MXCriticalSection(const MXCriticalSection&) = delete;
    MXCriticalSection& operator=(const MXCriticalSection&) = delete;

    void Enter()
    {
        m_pMutex->lock();
        ++m_ulDepth;
    }
    [[nodiscard]] bool TryEnter()
    {
        if (!m_pMutex->try_lock())
            return false;
        ++m_ulDepth;
        return true;
    }
    void Leave()
    {
        --m_ulDepth;
        m_pMutex->unlock();
    }

private:
    std::unique_ptr<std::recursive_mutex> m_pMutex;
    // Entries of the holding thread; only the holder touches it, under the lock.
    uint32_t m_ulDepth = 0;
};

class MXScopedLock
{
public:
    explicit MXScopedLock(MXCriticalSection& lock) : m_Lock(lock) { m_Lock.Enter(); }
    ~MXScopedLock() { m_Lock.Leave(); }
    MXScopedLock(const MXScopedLock&) = delete;
    MXScopedLock& operator=(const MXScopedLock&) = delete;

private:
    MXCriticalSection& m_Lock;
};
