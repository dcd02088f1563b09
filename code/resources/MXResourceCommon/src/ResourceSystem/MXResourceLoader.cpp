#include "ResourceSystem/MXResourceLoader.h"

#include "BackgroundLoader/MXBackgroundLoader.h"
#include "Foundation/MXCriticalSection.h"
#include "Foundation/MXError.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <thread>

namespace
{
// Every loader's Update runs under it: the main thread and an updater thread may both step one loader.
MXCriticalSection& GetLoaderLock()
{
    static MXCriticalSection s_Lock;
    return s_Lock;
}

// A byte that is never read: the data stream needs a buffer before the first load.
uint8_t g_NoBytes = 0;

// Slot states past the loader's own: a read that leaves no phase to run.
constexpr int32_t kSlotEmpty = 8;     // missing or empty file
constexpr int32_t kSlotTooLarge = 9;  // larger than the whole buffer
constexpr int32_t kSlotReturned = 10; // larger than its batch buffer: handed back to the owner

// The reader wakes a waiting loader thread when it has read what it was given; this only bounds the sleep.
constexpr auto kReadRecheck = std::chrono::milliseconds(50);
} // namespace

// One part of a batch.
struct tLoadSlot
{
    tLoadSlot() : m_DataStream(&g_NoBytes, 0) {}

    MXResource* m_pResource = nullptr;
    int32_t m_iPart = 0;
    uint8_t m_bUpdateRawMembers = 0;
    uint8_t m_bRawMembersDue = 0; // set by the initial phase, applied by Finish on the stepping thread
    int32_t m_iState = MXResourceLoader::STATE_IDLE;
    int64_t m_iTransferredSize = 0;
    std::string m_strPath;
    MXDataTransferHandle* m_pTransferHandle = nullptr;
    uint8_t* m_pBuffer = nullptr;
    uint64_t m_uqBufferSize = 0;
    MXIOStream_Memory m_DataStream;
};

MXResourceLoader::MXResourceLoader(MXResourceCreationInterface* creation, MXResourceBindingInterface* binding,
                                   uint64_t bufferSize, bool ownThread)
    : m_pCreation(creation), m_pBinding(binding)
{
    if (!binding)
        MXFatal("No resource binder provided for resource loader");
    m_pBackgroundLoader = MXBackgroundLoaderInterface::GetInstance();
    if (!m_pBackgroundLoader)
        m_pBackgroundLoader = MXBackgroundLoaderInterface::DoOneTimeInit();
    // Allocated once and never touched up front: pages are only used as large files arrive.
    m_pBuffer.reset(new uint8_t[bufferSize ? bufferSize : 1]);
    m_uqBufferSize = bufferSize;
    m_ulSlotCapacity = ownThread ? kMaxBatch : 1;
    m_pSlots.reset(new tLoadSlot[m_ulSlotCapacity]);
    m_pSlots[0].m_DataStream.SetBuffer(m_pBuffer.get());
    m_pSlots[0].m_DataStream.SetSize(bufferSize);
    if (ownThread)
    {
        m_pWakeUp = std::make_unique<MXSemaphore>();
        m_pDone = std::make_unique<MXSemaphore>();
        m_pThread = std::make_unique<MXThread>(-1, 102400, "[MX:UNNNAMED]");
        m_pThread->Start(this);
    }
}

MXResourceLoader::~MXResourceLoader()
{
    Stop();
    for (uint32_t i = 0; i < m_ulSlotCapacity; ++i)
    {
        MXDataTransferHandle* handle = m_pSlots[i].m_pTransferHandle;
        if (!handle)
            continue;
        // The reader writes into this loader's buffers until the transfer is done.
        while (!handle->IsDone())
            std::this_thread::yield();
        handle->Release();
    }
}

void MXResourceLoader::Stop()
{
    if (!m_pThread)
        return;
    m_iState.store(STATE_QUIT, std::memory_order_release);
    m_bRun.store(false, std::memory_order_release);
    m_pWakeUp->Signal();
    m_pThread->Join();
    m_pThread.reset();
}

void MXResourceLoader::SetSlotState(int32_t state)
{
    m_iState.store(state, std::memory_order_release);
}

void MXResourceLoader::LoadResource(MXResource* resource, int32_t part, const char* path,
                                    bool updateRawMembers)
{
    LoadResources({{path, resource, part, updateRawMembers ? 1 : 0}});
}

void MXResourceLoader::LoadResources(const std::vector<MXResourceRequest>& requests)
{
    if (requests.empty())
        return;
    if (IsBusy())
        MXFatal("Requested to load resource '%s' from file '%s' while the block loader was already busy.",
                requests.front().m_pResource->GetName().c_str(), requests.front().m_strFilePath.c_str());
    for (uint32_t i = 0; i < m_ulSlotCapacity; ++i)
        if (m_pSlots[i].m_pTransferHandle)
            MXFatal("Block loader already had an active transfer handle.");
    const uint32_t count = static_cast<uint32_t>(std::min<std::size_t>(requests.size(), m_ulSlotCapacity));
    if (count > 1 && !m_BatchBuffer.GetData())
    {
        m_BatchBuffer = MXPageBlock((kMaxBatch - 1) * kBatchSlotBytes, MXPageBlock::ePageSize::Huge);
        if (!m_BatchBuffer.GetData())
            MXFatal("No memory for the buffers of a batch of %u resource files", count);
    }

    // Every file of the batch goes to the reader at once: it reads them one after the other without waiting
    // for the phases in between.
    uint32_t started = 0;
    for (; started < count; ++started)
    {
        const MXResourceRequest& request = requests[started];
        tLoadSlot& slot = m_pSlots[started];
        slot.m_pBuffer =
            started == 0 ? m_pBuffer.get() : m_BatchBuffer.GetData() + (started - 1) * kBatchSlotBytes;
        slot.m_uqBufferSize = started == 0 ? m_uqBufferSize : kBatchSlotBytes;
        const int32_t result = m_pBackgroundLoader->RequestDataTransfer(
            &slot.m_pTransferHandle, 0xFFFFFFFF, request.m_strFilePath.c_str(), slot.m_pBuffer,
            slot.m_uqBufferSize, 0, kTransferToEnd, true);
        if (result != 0)
        {
            if (started == 0)
                MXFatal("Failed to load resource file %s - Error code %i", request.m_strFilePath.c_str(),
                        result);
            // The reader's queue is full: the rest waits for a later batch.
            slot.m_pTransferHandle = nullptr;
            break;
        }
        slot.m_pResource = request.m_pResource;
        slot.m_iPart = request.m_iPart;
        slot.m_bUpdateRawMembers = request.m_iUpdateRawMembers ? 1 : 0;
        slot.m_bRawMembersDue = 0;
        slot.m_strPath = request.m_strFilePath;
        slot.m_iTransferredSize = 0;
        slot.m_DataStream.SetBuffer(slot.m_pBuffer);
        slot.m_DataStream.SetSize(slot.m_uqBufferSize);
        slot.m_iState = STATE_TRANSFER;
        request.m_pResource->SetPartState(request.m_iPart, RESOURCE_STATE_LOADING);
    }
    m_aReturned.insert(m_aReturned.end(), requests.begin() + started, requests.end());
    m_ulSlotCount = started;
    m_ulFinishSlot = 0;
    m_ulRunSlot = 0;
    SetSlotState(STATE_TRANSFER);
    // The loader thread waits for the reads itself, so the batch crosses to it once.
    if (m_pThread)
        StartRun();
}

std::vector<MXResourceRequest> MXResourceLoader::TakeReturnedRequests()
{
    std::vector<MXResourceRequest> returned;
    returned.swap(m_aReturned);
    return returned;
}

void MXResourceLoader::StartRun()
{
    m_bRunOut = true;
    m_pWakeUp->Signal();
}

void MXResourceLoader::LoadResource(MXResource* resource, const void* bytes, uint64_t length)
{
    if (IsBusy())
        MXFatal("Requested to load resource '%s' from memory while the block loader was already busy.",
                resource->GetName().c_str());
    tLoadSlot& slot = m_pSlots[0];
    if (slot.m_pTransferHandle)
        MXFatal("Block loader already had an active transfer handle.");
    slot.m_pResource = resource;
    slot.m_iPart = RESOURCE_PART_RAW;
    slot.m_bUpdateRawMembers = 1;
    slot.m_bRawMembersDue = 0;
    resource->SetPartState(RESOURCE_PART_RAW, RESOURCE_STATE_LOADING);
    slot.m_iTransferredSize = static_cast<int64_t>(length);
    // The stream only reads; the caller keeps the bytes.
    slot.m_DataStream.SetBuffer(const_cast<void*>(bytes));
    slot.m_DataStream.SetSize(length);
    slot.m_DataStream.Seek(0);

    SetSlotState(STATE_INITIAL);
    HandleCreateThread(slot);
    while (slot.m_iState != STATE_IDLE)
    {
        switch (slot.m_iState)
        {
        case STATE_LOCKSTEP:
            RunPhase(slot, PHASE_LOAD_LOCKSTEP_MAINTHREAD, false);
            SetSlotState(STATE_FILL);
            HandleFillThread(slot);
            break;
        case STATE_FINAL:
            RunPhase(slot, PHASE_LOAD_FINAL_MAINTHREAD, true);
            slot.m_iState = STATE_FINISHED;
            break;
        default:
            slot.m_iState = STATE_IDLE;
            break;
        }
    }
    SetSlotState(STATE_IDLE);
    if (slot.m_bRawMembersDue)
        resource->UpdateRawMembers();
    slot.m_bRawMembersDue = 0;
    m_pCreation->OnResourcePartLoaded(resource, RESOURCE_PART_RAW);
    slot.m_DataStream.SetBuffer(m_pBuffer.get());
    slot.m_DataStream.SetSize(m_uqBufferSize);
}

int32_t MXResourceLoader::RunPhase(tLoadSlot& slot, int32_t phase, bool withBinder)
{
    MXResourceLoadContext context;
    context.m_pBinder =
        withBinder ? m_pBinding->GetResourceBinder(slot.m_pResource->GetDescriptor()) : nullptr;
    context.m_iPart = slot.m_iPart;
    context.m_iPhase = phase;
    context.m_pStream = &slot.m_DataStream;
    context.m_pReflection = MXReflectionInterface::GetInstance();
    context.m_bUpdateRawMembers = slot.m_bUpdateRawMembers;
    return slot.m_pResource->OnLoadPhase(&context);
}

void MXResourceLoader::HandleCreateThread(tLoadSlot& slot)
{
    switch (RunPhase(slot, PHASE_LOAD_INITIAL_OFFTHREAD, true))
    {
    case PHASE_LOAD_LOCKSTEP_MAINTHREAD:
        slot.m_iState = STATE_LOCKSTEP;
        break;
    case PHASE_LOAD_FINAL_MAINTHREAD:
        slot.m_iState = STATE_FINAL;
        break;
    case PHASE_LOAD_COMPLETE:
        // Done by the stepping thread in Finish: other threads read the raw data's handles while this part
        // loads (a texture's raw data while its cooked part loads), so only that thread may write them.
        slot.m_bRawMembersDue = slot.m_bUpdateRawMembers;
        slot.m_iState = STATE_FINISHED;
        break;
    default:
        MXFatal("Invalid next state specified - only 'PHASE_LOAD_LOCKSTEP_MAINTHREAD' or "
                "'PHASE_LOAD_FINAL_MAINTHREAD' is allowed after PHASE_LOAD_INITIAL_OFFTHREAD");
    }
}

void MXResourceLoader::HandleFillThread(tLoadSlot& slot)
{
    if (RunPhase(slot, PHASE_LOAD_FILL_OFFTHREAD, true) != PHASE_LOAD_FINAL_MAINTHREAD)
        MXFatal("Invalid next state specified - only 'PHASE_LOAD_FINAL_MAINTHREAD' is allowed after "
                "PHASE_LOAD_FILL_OFFTHREAD");
    slot.m_iState = STATE_FINAL;
}

bool MXResourceLoader::TakeTransfer(tLoadSlot& slot, uint32_t index, bool wait)
{
    MXDataTransferHandle* handle = slot.m_pTransferHandle;
    while (!handle->IsDone())
    {
        if (!wait)
            return false;
        const uint64_t seen = MXLoadProgress::GetCount(MXLoadProgress::LOAD_EVENT_READS);
        if (handle->IsDone())
            break;
        MXLoadProgress::WaitPast(MXLoadProgress::LOAD_EVENT_READS, seen, kReadRecheck);
    }
    slot.m_iTransferredSize = handle->GetResult();
    handle->Release();
    slot.m_pTransferHandle = nullptr;
    if (slot.m_iTransferredSize == 0)
        slot.m_iState = kSlotEmpty;
    else if (slot.m_iTransferredSize < 0 ||
             static_cast<uint64_t>(slot.m_iTransferredSize) > slot.m_uqBufferSize)
        // Nothing was read: a later file of a batch tries again with the whole buffer.
        slot.m_iState = index > 0 ? kSlotReturned : kSlotTooLarge;
    else
    {
        slot.m_DataStream.SetBuffer(slot.m_pBuffer);
        slot.m_DataStream.SetSize(static_cast<uint64_t>(slot.m_iTransferredSize));
        slot.m_DataStream.Seek(0);
        slot.m_iState = STATE_INITIAL;
    }
    return true;
}

void MXResourceLoader::RunBatch(bool waitForReads)
{
    for (uint32_t i = m_ulRunSlot; i < m_ulSlotCount; ++i)
    {
        tLoadSlot& slot = m_pSlots[i];
        if (slot.m_iState == STATE_TRANSFER)
        {
            if (!TakeTransfer(slot, i, waitForReads))
            {
                m_ulRunSlot = i;
                return;
            }
            if (slot.m_iState == kSlotReturned)
            {
                // The later reads still write into their buffers: they end first and go back too.
                for (uint32_t later = i + 1; later < m_ulSlotCount; ++later)
                {
                    TakeTransfer(m_pSlots[later], later, true);
                    m_pSlots[later].m_iState = kSlotReturned;
                }
                break;
            }
        }
        if (slot.m_iState == STATE_INITIAL)
        {
            HandleCreateThread(slot);
            if (slot.m_iState == STATE_LOCKSTEP)
            {
                // The stepping thread's phase comes next; the rest of the batch waits for it.
                m_ulRunSlot = i;
                return;
            }
        }
        else if (slot.m_iState == STATE_FILL)
            HandleFillThread(slot);
    }
    m_ulRunSlot = m_ulSlotCount;
}

void MXResourceLoader::Run()
{
    while (m_bRun.load(std::memory_order_acquire))
    {
        m_pWakeUp->Wait();
        switch (const int32_t state = m_iState.load(std::memory_order_acquire))
        {
        case STATE_TRANSFER:
        case STATE_INITIAL:
        case STATE_FILL:
            RunBatch(true);
            break;
        case STATE_QUIT:
            break;
        default:
            MXFatal("Invalid state for block loader (%i)!", state);
        }
        // One wake for the whole run, however many parts it took.
        m_pDone->Signal();
        MXLoadProgress::Notify(MXLoadProgress::LOAD_EVENT_HANDBACK);
    }
}

void MXResourceLoader::EndBatch()
{
    m_ulSlotCount = 0;
    m_ulFinishSlot = 0;
    m_ulRunSlot = 0;
    SetSlotState(STATE_IDLE);
}

void MXResourceLoader::Finish(tLoadSlot& slot)
{
    MXResource* resource = slot.m_pResource;
    const int32_t part = slot.m_iPart;
    if (slot.m_bRawMembersDue)
        resource->UpdateRawMembers();
    slot.m_bRawMembersDue = 0;
    slot.m_iState = STATE_IDLE;
    if (++m_ulFinishSlot == m_ulSlotCount)
        EndBatch();
    else
        SetSlotState(m_pSlots[m_ulFinishSlot].m_iState);
    m_pCreation->OnResourcePartLoaded(resource, part);
}

void MXResourceLoader::Fail(tLoadSlot& slot)
{
    slot.m_bRawMembersDue = 0;
    slot.m_iState = STATE_IDLE;
    slot.m_pResource->SetPartState(slot.m_iPart, RESOURCE_STATE_FAILED);
    if (++m_ulFinishSlot == m_ulSlotCount)
        EndBatch();
    else
        SetSlotState(m_pSlots[m_ulFinishSlot].m_iState);
}

void MXResourceLoader::Update()
{
    MXScopedLock lock(GetLoaderLock());
    m_uqStepCount.fetch_add(1, std::memory_order_relaxed);
    m_bWaiting = false;
    m_pBackgroundLoader->Update();
    while (m_ulSlotCount != 0)
    {
        if (m_bRunOut)
        {
            if (!m_pDone->TryWait())
            {
                m_bWaiting = true;
                m_eAwaited = MXLoadProgress::LOAD_EVENT_HANDBACK;
                return;
            }
            m_bRunOut = false;
        }
        tLoadSlot& slot = m_pSlots[m_ulFinishSlot];
        SetSlotState(slot.m_iState);
        switch (slot.m_iState)
        {
        case STATE_TRANSFER:
        case STATE_INITIAL:
        case STATE_FILL:
            m_ulRunSlot = m_ulFinishSlot;
            if (m_pThread)
            {
                StartRun();
                continue;
            }
            // Without a thread of its own the loader runs the off-thread phases here, once the read is done.
            RunBatch(false);
            if (slot.m_iState == STATE_TRANSFER)
            {
                m_bWaiting = true;
                m_eAwaited = MXLoadProgress::LOAD_EVENT_READS;
                return;
            }
            continue;
        case STATE_LOCKSTEP:
            RunPhase(slot, PHASE_LOAD_LOCKSTEP_MAINTHREAD, true);
            slot.m_iState = STATE_FILL;
            continue;
        case STATE_FINAL:
            RunPhase(slot, PHASE_LOAD_FINAL_MAINTHREAD, true);
            slot.m_iState = STATE_FINISHED;
            SetSlotState(STATE_FINISHED);
            return;
        case STATE_FINISHED:
            Finish(slot);
            continue;
        case kSlotEmpty:
            // Nothing to run phases on: a failed load, which callers tell from a loaded part.
            MXWarning("Resource file '%s' of resource '%s' is missing or empty", slot.m_strPath.c_str(),
                      slot.m_pResource->GetName().c_str());
            Fail(slot);
            continue;
        case kSlotTooLarge:
            // Data files are outside input: one that does not fit is refused, never read past the buffer,
            // and the load fails like one of a missing file.
            MXWarning("Transfer of resource '%s' was too large (%" PRId64 " bytes) for buffer (%" PRIu64
                      " bytes)",
                      slot.m_pResource->GetName().c_str(), slot.m_iTransferredSize, slot.m_uqBufferSize);
            Fail(slot);
            continue;
        case kSlotReturned:
            for (uint32_t i = m_ulFinishSlot; i < m_ulSlotCount; ++i)
            {
                tLoadSlot& back = m_pSlots[i];
                m_aReturned.push_back(
                    {back.m_strPath, back.m_pResource, back.m_iPart, back.m_bUpdateRawMembers});
                back.m_iState = STATE_IDLE;
            }
            EndBatch();
            return;
        default:
            return;
        }
    }
}
