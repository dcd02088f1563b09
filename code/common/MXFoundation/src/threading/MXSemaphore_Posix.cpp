#include "Foundation/MXSemaphore.h"

#include "Foundation/MXError.h"

#include <cerrno>
#include <climits>
#include <semaphore.h>

// The record stays at one address: a sem_t must not move once initialised.
struct MXSemaphore::tSemaphoreRecord
{
    sem_t m_Semaphore;
};

// SEM_VALUE_MAX is 0x7FFFFFFF on this system, the maximum count the callers rely on.
static_assert(SEM_VALUE_MAX >= 0x7FFFFFFF);

MXSemaphore::MXSemaphore() : m_pRecord(std::make_unique<tSemaphoreRecord>())
{
    if (sem_init(&m_pRecord->m_Semaphore, 0, 0) != 0)
        MXFatal("CreateSemaphore failed!");
}

MXSemaphore::~MXSemaphore()
{
    sem_destroy(&m_pRecord->m_Semaphore);
}

void MXSemaphore::Wait()
{
    while (sem_wait(&m_pRecord->m_Semaphore) != 0)
    {
        if (errno != EINTR)
            MXFatal("WaitForSingleObject failed!");
    }
}

bool MXSemaphore::TryWait()
{
    while (sem_trywait(&m_pRecord->m_Semaphore) != 0)
    {
        if (errno == EAGAIN)
            return false;
        if (errno != EINTR)
            MXFatal("WaitForSingleObject failed!");
    }
    return true;
}

void MXSemaphore::Signal()
{
    // Only a count at the maximum fails; the signal is then surplus to 0x7FFFFFFF waiting ones.
    if (sem_post(&m_pRecord->m_Semaphore) != 0)
        MXWarning("ReleaseSemaphore failed!");
}
