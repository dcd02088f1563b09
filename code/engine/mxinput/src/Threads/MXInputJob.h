// The per-frame polling job and the runnable it runs: every provider's Poll, then the worker's broadcasts
// leave for the main thread.
#pragma once

#include "Foundation/MXThread.h"
#include "JobSystem/MXJob.h"

#include <vector>

class MXInputProvider;

class MXInputThread final : public MXThread::Runnable
{
public:
    explicit MXInputThread(const std::vector<MXInputProvider*>& providers);
    ~MXInputThread() override;
    void Run() override;

private:
    std::vector<MXInputProvider*> m_apProviders; // copy of the process's list
    int32_t m_iMemoryArea = -1;                  // no area of its own: the job's is pushed
};

class MXInputJob final : public MXJob
{
public:
    MXInputJob(MXThread::Runnable* runnable, int32_t memoryArea)
        : m_pRunnable(runnable), m_iMemoryArea(memoryArea)
    {
    }
    void Run() override;
    const char* GetName() const override { return "MXInputJob"; }

private:
    MXThread::Runnable* m_pRunnable; // the process's input thread, not owned
    int32_t m_iMemoryArea;
};
