#include "Foundation/MXCriticalSection.h"

#include "Foundation/MXError.h"

#include <new>

// The system's recursive mutex waits in the kernel after a short spin of its own; no extra spin here.
MXCriticalSection::MXCriticalSection() : m_pMutex(new (std::nothrow) std::recursive_mutex)
{
    if (!m_pMutex)
        MXFatal("InitializeCriticalSection failed!");
}

MXCriticalSection::~MXCriticalSection()
{
    MXFatalErrorInDestructorScope scope;
    if (!m_pMutex)
        return;
    if (!TryEnter())
        MXFatal("Cannot delete MXCriticalSection which is in use!");
    // The holder may destroy it: release every entry so the mutex is destroyed unlocked.
    for (uint32_t depth = m_ulDepth; depth > 0; --depth)
        Leave();
    m_pMutex.reset();
}
