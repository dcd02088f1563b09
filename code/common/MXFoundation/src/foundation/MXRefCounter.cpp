/*
 * Drops references, destroys the object with the last one, and treats destruction with a nonzero
 * count as fatal.
 */
#include "Foundation/MXRefCounter.h"

#include "Foundation/MXError.h"

MXRefCounter::~MXRefCounter()
{
    MXFatalErrorInDestructorScope scope;
    if (m_iRefCount.load(std::memory_order_relaxed) != 0)
        MXFatal("Reference count was not null when destroyed!");
}

void MXRefCounter::Release() const
{
    if (m_iRefCount.load(std::memory_order_relaxed) <= 0)
        MXFatal("Tried to release reference on object without any active references!");
    // fetch_sub returns the old count, so 1 marks the last reference; acq_rel makes other holders'
    // earlier writes visible before destruction.
    if (m_iRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        DestroyReleased();
}
