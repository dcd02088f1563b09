#include "ResourceSystem/MXResourceLoader.h"

#include "BackgroundLoader/MXBackgroundLoader.h"
#include "Foundation/MXCriticalSection.h"
#include "Foundation/MXError.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem.h"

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
} // namespace

MXResourceLoader::MXResourceLoader(MXResourceCreationInterface* creation, MXResourceBindingInterface* binding,
                                   uint64_t bufferSize, bool ownThread)
    : m_pCreation(creation), m_DataStream(&g_NoBytes, 0), m_pBinding(binding)
{
    if (!binding)
        MXFatal("No resource binder provided for resource loader");
    m_pBackgroundLoader = MXBackgroundLoaderInterface::GetInstance();
    if (!m_pBackgroundLoader)
        m_pBackgroundLoader = MXBackgroundLoaderInterface::DoOneTimeInit();
    // Allocated once and never touched up front: pages are only used as large files arrive.
    m_pBuffer.reset(new uint8_t[bufferSize ? bufferSize : 1]);
    m_uqBufferSize = bufferSize;
    m_DataStream.SetBuffer(m_pBuffer.get());
    m_DataStream.SetSize(bufferSize);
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
    if (m_pTransferHandle)
    {
        // The reader writes into this loader's buffer until the transfer is done.
        while (!m_pTransferHandle->IsDone())
            std::this_thread::yield();
        m_pTransferHandle->Release();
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

void MXResourceLoader::LoadResource(MXResource* resource, int32_t part, const char* path,
                                    bool updateRawMembers)
{
    if (IsBusy())
        MXFatal("Requested to load resource '%s' from file '%s' while the block loader was already busy.",
                resource->GetName().c_str(), path);
    if (m_pTransferHandle)
        MXFatal("Block loader already had an active transfer handle.");
    const int32_t result = m_pBackgroundLoader->RequestDataTransfer(
        &m_pTransferHandle, 0xFFFFFFFF, path, m_pBuffer.get(), m_uqBufferSize, 0, kTransferToEnd, true);
    if (result != 0)
        MXFatal("Failed to load resource file %s - Error code %i", path, result);
    m_DataStream.SetBuffer(m_pBuffer.get());
    m_DataStream.SetSize(m_uqBufferSize);
    m_pResource = resource;
    m_iPart = part;
    m_bUpdateRawMembers = updateRawMembers ? 1 : 0;
    m_strPath = path;
    resource->SetPartState(part, RESOURCE_STATE_LOADING);
    m_iState.store(STATE_TRANSFER, std::memory_order_release);
}

void MXResourceLoader::LoadResource(MXResource* resource, const void* bytes, uint64_t length)
{
    if (IsBusy())
        MXFatal("Requested to load resource '%s' from memory while the block loader was already busy.",
                resource->GetName().c_str());
    if (m_pTransferHandle)
        MXFatal("Block loader already had an active transfer handle.");
    m_pResource = resource;
    m_iPart = RESOURCE_PART_RAW;
    m_bUpdateRawMembers = 1;
    resource->SetPartState(RESOURCE_PART_RAW, RESOURCE_STATE_LOADING);
    m_iTransferredSize = static_cast<int64_t>(length);
    // The stream only reads; the caller keeps the bytes.
    m_DataStream.SetBuffer(const_cast<void*>(bytes));
    m_DataStream.SetSize(length);
    m_DataStream.Seek(0);

    m_iState.store(STATE_INITIAL, std::memory_order_release);
    HandleCreateThread();
    int32_t state = m_iNextState;
    while (state != STATE_IDLE)
    {
        switch (state)
        {
        case STATE_LOCKSTEP:
            RunPhase(PHASE_LOAD_LOCKSTEP_MAINTHREAD, false);
            m_iState.store(STATE_FILL, std::memory_order_release);
            HandleFillThread();
            state = m_iNextState;
            break;
        case STATE_FINAL:
            RunPhase(PHASE_LOAD_FINAL_MAINTHREAD, true);
            state = STATE_FINISHED;
            break;
        default:
            state = STATE_IDLE;
            break;
        }
    }
    m_iState.store(STATE_IDLE, std::memory_order_release);
    if (m_bRawMembersDue)
        resource->UpdateRawMembers();
    m_bRawMembersDue = 0;
    m_pCreation->OnResourcePartLoaded(resource, RESOURCE_PART_RAW);
    m_DataStream.SetBuffer(m_pBuffer.get());
    m_DataStream.SetSize(m_uqBufferSize);
}

int32_t MXResourceLoader::RunPhase(int32_t phase, bool withBinder)
{
    MXResourceLoadContext context;
    context.m_pBinder = withBinder ? m_pBinding->GetResourceBinder(m_pResource->GetDescriptor()) : nullptr;
    context.m_iPart = m_iPart;
    context.m_iPhase = phase;
    context.m_pStream = &m_DataStream;
    context.m_pReflection = MXReflectionInterface::GetInstance();
    context.m_bUpdateRawMembers = m_bUpdateRawMembers;
    return m_pResource->OnLoadPhase(&context);
}

void MXResourceLoader::HandleCreateThread()
{
    switch (RunPhase(PHASE_LOAD_INITIAL_OFFTHREAD, true))
    {
    case PHASE_LOAD_LOCKSTEP_MAINTHREAD:
        m_iNextState = STATE_LOCKSTEP;
        break;
    case PHASE_LOAD_FINAL_MAINTHREAD:
        m_iNextState = STATE_FINAL;
        break;
    case PHASE_LOAD_COMPLETE:
        // Done by the stepping thread in Finish: other threads read the raw data's handles while this part
        // loads (a texture's raw data while its cooked part loads), so only that thread may write them.
        m_bRawMembersDue = m_bUpdateRawMembers;
        m_iNextState = STATE_FINISHED;
        break;
    default:
        MXFatal("Invalid next state specified - only 'PHASE_LOAD_LOCKSTEP_MAINTHREAD' or "
                "'PHASE_LOAD_FINAL_MAINTHREAD' is allowed after PHASE_LOAD_INITIAL_OFFTHREAD");
    }
}

void MXResourceLoader::HandleFillThread()
{
    if (RunPhase(PHASE_LOAD_FILL_OFFTHREAD, true) != PHASE_LOAD_FINAL_MAINTHREAD)
        MXFatal("Invalid next state specified - only 'PHASE_LOAD_FINAL_MAINTHREAD' is allowed after "
                "PHASE_LOAD_FILL_OFFTHREAD");
    m_iNextState = STATE_FINAL;
}

void MXResourceLoader::Run()
{
    while (m_bRun.load(std::memory_order_acquire))
    {
        m_pWakeUp->Wait();
        switch (m_iState.load(std::memory_order_acquire))
        {
        case STATE_INITIAL:
            HandleCreateThread();
            break;
        case STATE_FILL:
            HandleFillThread();
            break;
        case STATE_QUIT:
            break;
        default:
            MXFatal("Invalid state for block loader (%i)!", m_iState.load());
        }
        m_pDone->Signal();
        MXLoadProgress::Notify();
    }
}

void MXResourceLoader::Finish()
{
    m_iState.store(STATE_IDLE, std::memory_order_release);
    if (m_bRawMembersDue)
        m_pResource->UpdateRawMembers();
    m_bRawMembersDue = 0;
    m_pCreation->OnResourcePartLoaded(m_pResource, m_iPart);
}

void MXResourceLoader::Fail()
{
    m_iState.store(STATE_IDLE, std::memory_order_release);
    m_bRawMembersDue = 0;
    m_pResource->SetPartState(m_iPart, RESOURCE_STATE_FAILED);
}

void MXResourceLoader::Update()
{
    MXScopedLock lock(GetLoaderLock());
    m_uqStepCount.fetch_add(1, std::memory_order_relaxed);
    m_pBackgroundLoader->Update();
    for (;;)
    {
        switch (m_iState.load(std::memory_order_acquire))
        {
        case STATE_TRANSFER:
        {
            if (m_pTransferHandle)
            {
                if (!m_pTransferHandle->IsDone())
                    return;
                m_iTransferredSize = m_pTransferHandle->GetResult();
                m_pTransferHandle->Release();
                m_pTransferHandle = nullptr;
            }
            else
            {
                m_iState.store(STATE_FINAL, std::memory_order_release);
                continue;
            }
            if (m_iTransferredSize == 0)
            {
                // Nothing to run phases on: a failed load, which callers tell from a loaded part.
                MXWarning("Resource file '%s' of resource '%s' is missing or empty", m_strPath.c_str(),
                          m_pResource->GetName().c_str());
                Fail();
                return;
            }
            if (m_iTransferredSize < 0 || static_cast<uint64_t>(m_iTransferredSize) > m_uqBufferSize)
            {
                // Data files are outside input: one that does not fit is refused, never read past the
                // buffer, and the load fails like one of a missing file.
                MXWarning("Transfer of resource '%s' was too large (%" PRId64 " bytes) for buffer (%" PRIu64
                          " bytes)",
                          m_pResource->GetName().c_str(), m_iTransferredSize, m_uqBufferSize);
                Fail();
                return;
            }
            m_DataStream.SetSize(static_cast<uint64_t>(m_iTransferredSize));
            m_DataStream.Seek(0);
            m_iState.store(STATE_INITIAL, std::memory_order_release);
            if (!m_pThread)
            {
                HandleCreateThread();
                m_iState.store(m_iNextState, std::memory_order_release);
                continue;
            }
            m_pWakeUp->Signal();
            [[fallthrough]];
        }
        case STATE_INITIAL:
            if (m_pThread && !m_pDone->TryWait())
                return;
            m_iState.store(m_iNextState, std::memory_order_release);
            continue;
        case STATE_LOCKSTEP:
            RunPhase(PHASE_LOAD_LOCKSTEP_MAINTHREAD, true);
            m_iState.store(STATE_FILL, std::memory_order_release);
            if (!m_pThread)
            {
                HandleFillThread();
                m_iState.store(m_iNextState, std::memory_order_release);
                continue;
            }
            m_pWakeUp->Signal();
            [[fallthrough]];
        case STATE_FILL:
            if (m_pThread && !m_pDone->TryWait())
                return;
            m_iState.store(STATE_FINAL, std::memory_order_release);
            continue;
        case STATE_FINAL:
            RunPhase(PHASE_LOAD_FINAL_MAINTHREAD, true);
            m_iState.store(STATE_FINISHED, std::memory_order_release);
            return;
        case STATE_FINISHED:
            Finish();
            return;
        default:
            return;
        }
    }
}
