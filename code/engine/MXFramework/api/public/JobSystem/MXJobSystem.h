// Runs jobs on two worker threads beside the main thread. Jobs belong to one of 32 groups so that a
// caller waits for its own jobs only; group 0 is the default group, whose finished jobs every frame's
// Update releases. Finished jobs are counted off and released on the thread that waits or updates.
// Group masks: bit g stands for group g; in WaitForGroups bit 0 selects every group.
#pragma once

#include "Foundation/MXThread.h"

#include <cstdint>

class MXJob;

class MXJobSystem
{
public:
    static constexpr uint32_t kGroupCount = 32;
    static constexpr uint32_t kDefaultGroup = 0;

    virtual uint32_t GetWorkerCount() = 0;
    // Returns once the selected groups have nothing pending, then releases their finished jobs. With help
    // the caller runs queued jobs meanwhile; an idle runnable is called whenever nothing finished.
    // Answers whether bit 0 was set.
    virtual bool WaitForGroups(uint32_t groupMask, MXThread::Runnable* idle, bool helpWithJobs) = 0;
    // True when no group of the mask has pending jobs; otherwise counts off what has finished.
    virtual bool AreGroupsIdle(uint32_t groupMask) = 0;
    virtual void ReleaseFinishedJobs(uint32_t groupMask) = 0;
    // Once per frame on the main thread: releases the default group's finished jobs, wakes the workers.
    virtual void Update() = 0;
    // Waits for every group, then stops the workers.
    virtual void Shutdown() = 0;
    // Main thread only.
    virtual uint32_t AcquireJobGroup() = 0;
    // Waits for the group first; main thread only.
    virtual void ReleaseJobGroup(uint32_t groupId) = 0;
    // Any thread. Without the wake-up the job waits for the next one (at the latest the next Update):
    // a batch asks for it with its last job only.
    virtual void AddJob(MXJob* job, bool wakeWorkers) = 0;
    virtual ~MXJobSystem() = default;
};
