// Counting semaphore used as a wake-up signal: each Signal lets exactly one Wait through; surplus signals
// accumulate (up to 0x7FFFFFFF) for later waits. It carries no data.
#pragma once

#include <memory>

class MXSemaphore
{
public:
    struct tSemaphoreRecord;

    MXSemaphore();
    ~MXSemaphore();
    MXSemaphore(const MXSemaphore&) = delete;
    MXSemaphore& operator=(const MXSemaphore&) = delete;

    // Blocks until a signal is available and takes it.
    void Wait();
    // Takes a signal when one is available; never blocks.
    [[nodiscard]] bool TryWait();
    void Signal();

private:
    std::unique_ptr<tSemaphoreRecord> m_pRecord;
};
