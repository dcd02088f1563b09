#include "MXLoadThread.h"

#include "Foundation/MXError.h"
#include "MemoryManager/MXMemoryManager.h"
#include "ResourceSystem/MXRawCache.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceLoader.h"
#include "ResourceSystem/MXResourceSystem_Impl.h"

#include <chrono>

void MXRawCacheFeed::Push(void* entry)
{
    m_Queue.Push(entry);
    m_Pushed.Signal();
}

void MXRawCacheFeed::Stop(uint32_t threadCount)
{
    m_bStop.store(true, std::memory_order_release);
    for (uint32_t i = 0; i < threadCount; ++i)
        m_Pushed.Signal();
}

MXLoadThread::MXLoadThread(MXResourceSystem_Impl* system, std::unique_ptr<MXResourceLoader> loader,
                           MXRawCacheFeed* feed, uint32_t areaId)
    : m_pSystem(system), m_pLoader(std::move(loader)), m_pFeed(feed), m_ulAreaId(areaId)
{
}

MXLoadThread::~MXLoadThread() = default;

void MXLoadThread::Run()
{
    // Only with an area: the manager's first-use set-up is not safe to race from several threads.
    const bool ownArea = m_ulAreaId != UINT32_MAX;
    MXMemoryManager* memory = ownArea ? MXMemoryManager::GetInstance() : nullptr;
    if (ownArea)
        memory->PushMemoryAreaOverride(MXMemoryManager::ALLOC_CPU, m_ulAreaId);
    for (;;)
    {
        m_pFeed->m_Pushed.Wait();
        void* value = nullptr;
        if (!m_pFeed->m_Queue.Pop(value))
        {
            if (m_pFeed->m_bStop.load(std::memory_order_acquire))
                break;
            continue;
        }
        auto* entry = static_cast<MXRawCacheEntry*>(value);
        // The reader pushes no entry of a start-up resource: those were loaded before the splash.
        if (entry->m_ulDataLength == 0)
        {
            // As for a missing file on the slow path: a failed load, and said so.
            MXWarning("Resource file of resource '%s' is missing or empty", entry->m_strName.c_str());
            entry->m_pResource->SetPartState(RESOURCE_PART_RAW, RESOURCE_STATE_FAILED);
        }
        else
        {
            m_pLoader->LoadResource(entry->m_pResource, entry->m_pData.get(), entry->m_ulDataLength);
        }
        entry->m_pData.reset();
        if (m_pFeed->m_ulRemaining.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            std::lock_guard lock(m_pFeed->m_DrainedLock);
            m_pFeed->m_Drained.notify_all();
        }
    }
    if (ownArea)
        memory->PopMemoryAreaOverride(MXMemoryManager::ALLOC_CPU, m_ulAreaId);
}

void MXResourceUpdater::Run()
{
    for (;;)
    {
        const bool busy = m_pSystem->Update();
        std::unique_lock lock(m_Lock);
        // Busy: Update itself slept until the loader moved on, so it runs again at once. Idle: sleep until
        // woken.
        if (!busy)
            m_Wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_bStop || m_bWoken; });
        if (m_bStop)
            return;
        m_bWoken = false;
    }
}

void MXResourceUpdater::Wake()
{
    {
        std::lock_guard lock(m_Lock);
        m_bWoken = true;
    }
    m_Wake.notify_one();
}

void MXResourceUpdater::Stop()
{
    {
        std::lock_guard lock(m_Lock);
        m_bStop = true;
    }
    m_Wake.notify_one();
}
