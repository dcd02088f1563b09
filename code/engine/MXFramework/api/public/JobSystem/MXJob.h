// A unit of work for the job system. The creator holds it through MXRefPtr, sets its group (and, to pin
// it to a worker, its thread hint) and adds it; the job system keeps its own reference until the main
// thread releases the group's finished jobs, so the job system never destroys a job on a worker.
#pragma once

#include "Foundation/MXRefCounter.h"
#include "Foundation/MXThread.h"

#include <cstdint>

class MXJob : public MXThread::Runnable, public MXRefCounter
{
public:
    ~MXJob() override = default;
    // Runs on a worker, or on a thread that helps while it waits.
    void Run() override = 0;
    virtual const char* GetName() const { return "[UNNAMED]"; }

    // 0 or less, 5, 10 or more: either worker; 1-4: worker 0; 6-9: worker 1.
    int32_t GetThreadHint() const { return m_iThreadHint; }
    void SetThreadHint(int32_t hint) { m_iThreadHint = hint; }
    // 0 (the default group) or a group from AcquireJobGroup; must be set before AddJob.
    uint32_t GetJobGroupId() const { return m_ulJobGroupId; }
    void SetJobGroupId(uint32_t groupId) { m_ulJobGroupId = groupId; }

private:
    int32_t m_iThreadHint = 1;
    uint32_t m_ulJobGroupId = 0xFFFFFFFF;
};
