/*
 * Runs the input side of each frame, from polling in a job to the game's receiver and the command
 * translators. Update waits for the previous job, moves what the providers gathered into the event
 * queue, starts the next job and then applies the queued events to the input state. DispatchInput
 * shows that state to the translators and the receiver and advances it. The process owns its
 * providers, queue and states but only borrows the receiver and the translators. The provider
 * factory must be set before the process is constructed, while a receiver may be installed before
 * or after.
 */
#include "Input/MXInputProcess.h"

#include "Foundation/MXError.h"
#include "Framework/MXFramework.h"
#include "Framework/MXTime.h"
#include "Input/MXInputEvent.h"
#include "Input/MXInputProvider.h"
#include "Input/MXInputProvider_SDLJoystick_Mapping.h"
#include "Input/MXInputReceiver.h"
#include "Input/MXInputTranslator.h"
#include "JobSystem/MXJobSystem.h"
#include "MemoryManager/MXMemoryManager.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Platform/MXPlatformController.h"
#include "ProjectData/MXProjectData_Core_Raw_InputTranslator.h"
#include "State/MXInputStateImpl.h"
#include "Threads/MXInputJob.h"
#include "Translator/MXInputTranslatorImpl.h"

#include <algorithm>
#include <ctime>

MX_IMPLEMENT_TYPE(MXInputProcess, MXProcess)

namespace
{
MXInputProviderFactory g_pfnProviderFactory = nullptr;

// Receivers constructed before the process wait here.
MXSharedMemoryPtr<MXInputReceiver>& PendingReceiverCell()
{
    // Built on first use, so a receiver installed during static initialisation finds the cell
    // ready.
    static MXSharedMemoryPtr<MXInputReceiver> s_Cell("MXInputReceiver", "pending");
    return s_Cell;
}

MXJobSystem* GetJobSystem()
{
    MXFramework* framework = MXFramework::GetInstance();
    if (!framework)
        MXFatal("The input process needs the framework's job system");
    return framework->GetJobSystem();
}

uint64_t PackOffset(int32_t x, int32_t y)
{
    // Each half goes through uint32_t first, since widening a negative x directly would fill the
    // upper half with ones. For example, (-1, 2) packs to 0x00000002FFFFFFFF.
    return static_cast<uint64_t>(static_cast<uint32_t>(x)) |
           (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32);
}
} // namespace

uint32_t MXTimeStampProvider::GetTimeStamp()
{
    // The monotonic clock is immune to changes of the wall clock. The sum is formed in 64 bits and
    // then cut to 32, so the millisecond count starts again at 0 after about 49.7 days. 12 s and
    // 345678901 ns give 12345.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

void MXInputProvider::SetVibration(MXPlatform_Controller*, float, float) {}

char MXInputProvider::GetKeyCharacter(uint8_t code) const
{
    return MXInputKeyMapping::GetUSLayoutCharacter(code);
}

// The process calls the factory in its constructor, so one set later adds no providers to a
// process that already exists.
void MXSetInputProviderFactory(MXInputProviderFactory factory)
{
    g_pfnProviderFactory = factory;
}

MXInputProviderFactory MXGetInputProviderFactory()
{
    return g_pfnProviderFactory;
}

void MXInstallInputReceiver(MXInputReceiver* receiver)
{
    if (MXInputProcess* process = MXInputProcess::GetInstance())
        process->SetReceiver(receiver);
    else
        PendingReceiverCell().Set(receiver);
}

MXInputReceiver::~MXInputReceiver()
{
    // The process would otherwise call a destroyed receiver next frame.
    if (MXInputProcess* process = MXInputProcess::GetInstance(); process && process->GetReceiver() == this)
        process->SetReceiver(nullptr);
    // The process copies the waiting receiver without emptying this cell, so both places can hold
    // the same receiver and each has to be checked.
    if (PendingReceiverCell().Get() == this)
        PendingReceiverCell().Set(nullptr);
}

MXInputProcess* MXInputProcess::GetInstance()
{
    static MXSharedMemoryPtr<MXInputProcess> s_Cell(kCellTypeKey, kCellGroupKey);
    return s_Cell.Get();
}

MXInputProcess::MXInputProcess()
{
    m_InstanceCell.Set(this);
    m_pReceiver = PendingReceiverCell().Get();
    m_pTimeStampProvider = std::make_unique<MXTimeStampProvider>();
    m_pEventQueue = std::make_unique<MXInputEventQueueImpl>();
    m_pInputState = std::make_unique<MXInputStateImpl>();
    m_pNeutralInputState = std::make_unique<MXInputStateImpl>();
    if (g_pfnProviderFactory)
        g_pfnProviderFactory(m_pTimeStampProvider.get(), m_apProviders);
    for (MXInputProvider* provider : m_apProviders)
    {
        // The first provider with a keyboard wins; GetKeyName asks it for characters and falls
        // back to the US layout when there is none.
        if (provider && provider->ProvidesKeyboard() && !m_pKeyboardProvider)
            m_pKeyboardProvider = provider;
    }
    // Built from the provider list, so it has to come after the factory has filled it.
    m_pInputThread = std::make_unique<MXInputThread>(m_apProviders);
    m_iJobMemoryArea = static_cast<int32_t>(
        MXMemoryManager::GetInstance()->GetMemoryAreaOverride(MXMemoryManager::ALLOC_CPU));
    // Held for the life of the process; WaitForInputJob turns the number into a bit of a 32-bit
    // mask, so it must be below 32.
    m_ulJobGroup = GetJobSystem()->AcquireJobGroup();
    m_apControllerScratch.reserve(16);
}

MXInputProcess::~MXInputProcess()
{
    // Wait first: releasing the group while the job runs would hand a busy group back.
    WaitForInputJob();
    // The framework may already be gone at shutdown, so unlike GetJobSystem this does not treat
    // its absence as fatal.
    if (MXFramework* framework = MXFramework::GetInstance())
        framework->GetJobSystem()->ReleaseJobGroup(m_ulJobGroup);
    m_pKeyboardProvider = nullptr;
    // Torn down from user to used: the job was given the input thread, and the input thread was
    // given the providers.
    m_pJobObject.reset();
    m_pInputThread.reset();
    for (MXInputProvider* provider : m_apProviders)
        delete provider;
    m_apProviders.clear();
    // Translators stay with their owners; with the cell cleared below they no longer reach the process.
    m_apTranslators.clear();
    m_pEventQueue.reset();
    // Clears the cell only if it still names this object, so a process registered since then stays
    // reachable.
    if (m_InstanceCell.Get() == this)
        m_InstanceCell.Set(nullptr);
}

void MXInputProcess::Update()
{
    if (HasPendingJob())
        WaitForInputJob();
    // The previous job's messages become events before the next job starts, so a reading always reaches
    // the game exactly one frame after its poll, never in the same frame when the worker is quick.
    MXMessageInterface::GetInterface()->ProcessIncomingMessages();
    uint32_t eventCount = 0;
    for (MXInputProvider* provider : m_apProviders)
        eventCount += provider->TakeEvents(m_pEventQueue.get());
    // Without new events the queue is empty or still sorted: ApplyEvents may have left events
    // there on a frame that was not a tick.
    if (eventCount != 0)
        m_pEventQueue->Sort();
    // Done between the wait above and the spawn below, so no input job is running during the
    // refresh.
    for (MXInputProvider* provider : m_apProviders)
        provider->RefreshOnMainThread();
    if (!HasPendingJob())
        SpawnInputJob();
    if (!HasPendingJob())
        MXFatal("No input job was spawned!");
    ApplyEvents();
}

void MXInputProcess::SpawnInputJob()
{
    if (HasPendingJob())
        return;
    // One job object serves every frame: the previous frame's job was waited for and released.
    MXInputJob* job = m_pJobObject.get();
    // A count of 1 means that only m_pJobObject still holds the job. With any other holder it is
    // not reused, and a new job takes its place.
    if (!job || job->GetRefCount() != 1)
    {
        job = new MXInputJob(m_pInputThread.get(), m_iJobMemoryArea);
        m_pJobObject = job;
    }
    job->SetThreadHint(0);
    job->SetJobGroupId(m_ulJobGroup);
    // This reference belongs to m_pPendingJob and is given back by WaitForInputJob, separately
    // from the one m_pJobObject keeps for reuse.
    job->AddRef();
    if (MXInputJob* old = m_pPendingJob.exchange(job))
        old->Release();
    GetJobSystem()->AddJob(job, true);
}

void MXInputProcess::WaitForInputJob()
{
    if (!HasPendingJob())
        return;
    // The mask selects the input group alone: group 3 gives 8. The pending slot is emptied only
    // after the wait, so HasPendingJob stays true while the job may run.
    GetJobSystem()->WaitForGroups(1u << m_ulJobGroup, nullptr, false);
    if (MXInputJob* job = m_pPendingJob.exchange(nullptr))
        job->Release();
}

void MXInputProcess::ApplyEvents()
{
    const tTimeData* time = MXTime::GetTimeData();
    // With a minimum step set, frames that are not ticks leave the events queued; they are all
    // applied together on the next tick. Without time data the events are applied each time, with
    // a delta of 0.
    if (time && time->m_fMinStep != 0.0f && !time->m_bTick)
        return;
    const uint32_t count = m_pEventQueue->GetEventCount();
    for (uint32_t i = 0; i < count; ++i)
        m_pEventQueue->GetEvent(i)->ApplyEvent(m_pInputState.get());
    m_pEventQueue->Clear();
    DispatchInput(time ? MXTime::GetClampedDeltaTime() : 0.0f, m_pTimeStampProvider->GetTimeStamp());
}

void MXInputProcess::DispatchInput(float delta, uint32_t now)
{
    if (!m_pInputState)
        return;
    // While input is suppressed, the translators and the receiver are shown the neutral state.
    // Events have still been applied to the real one by then, so it is reset below.
    MXInputState* state = m_bInputSuppressed ? m_pNeutralInputState.get() : m_pInputState.get();
    if (m_bInputSuppressed)
    {
        m_pInputState->Reset();
        m_pInputState->SetFrameInfo(delta, now);
        for (MXInputTranslator* translator : m_apTranslators)
            translator->OnStartInput(state);
        m_pInputState->AdvanceFrame();
        for (MXInputTranslator* translator : m_apTranslators)
            translator->OnEndInput(state);
    }
    state->SetFrameInfo(delta, now);
    // The order matters: translators take in the state before the receiver asks about it, and
    // AdvanceFrame runs only once the receiver is done. Translators are served even without a
    // receiver.
    for (MXInputTranslator* translator : m_apTranslators)
        translator->OnStartInput(state);
    if (m_pReceiver)
        m_pReceiver->HandleInput(state);
    state->AdvanceFrame();
    for (MXInputTranslator* translator : m_apTranslators)
        translator->OnEndInput(state);
}

MXInputTranslator* MXInputProcess::CreateInputTranslator(MXProjectData_Core_Raw_InputTranslator* config,
                                                         const MXEnumConverterBase* commandEnum)
{
    auto* translator = new MXInputTranslatorImpl(config, commandEnum);
    // Only a plain pointer is kept. The caller owns the translator, which must leave the list
    // through RemoveInputTranslator before it is deleted, or the next dispatch would call it.
    m_apTranslators.push_back(translator);
    return translator;
}

MXInputTranslator* MXInputProcess::CreateInputTranslator(const char* configName, void*,
                                                         const MXEnumConverterBase* commandEnum)
{
    MXProjectData_Core_Raw_InputTranslator* config =
        MXProjectData_Core_Raw_InputTranslator::FindByName(configName);
    // An unknown name is fatal rather than returning null. A null name is printed as an empty
    // string because %s needs a valid pointer.
    if (!config)
        MXFatal("Input translator config file '%s' not loaded!", configName ? configName : "");
    return CreateInputTranslator(config, commandEnum);
}

void MXInputProcess::RemoveInputTranslator(MXInputTranslator* translator)
{
    // A translator that is not listed is ignored, so removing it twice does no harm.
    const auto it = std::find(m_apTranslators.begin(), m_apTranslators.end(), translator);
    if (it != m_apTranslators.end())
        m_apTranslators.erase(it);
}

void MXInputProcess::SetVibration(float small, float big, MXPlatform_Controller* controller)
{
    // The request goes to every provider, whichever one the controller belongs to. Note that the
    // controller moves from last argument to first.
    for (MXInputProvider* provider : m_apProviders)
        provider->SetVibration(controller, small, big);
}

void MXInputProcess::SetExclusiveController(MXPlatform_Controller* controller)
{
    // Takes effect at the next UpdateActiveController, which then skips its search until null is
    // set here again.
    m_pExclusiveController = controller;
}

// Must follow every change of m_pActiveController. The result is 0 for no controller, 1 for
// keyboard and mouse and 2 for a gamepad; a controller of any other kind leaves the previous
// value.
void MXInputProcess::DeriveDeviceKind()
{
    if (!m_pActiveController)
        m_iActiveDeviceKind = 0;
    else if (m_pActiveController->GetDeviceKind() == MX_CONTROLLER_KIND_KEYBOARD_MOUSE)
        m_iActiveDeviceKind = 1;
    else if (m_pActiveController->GetDeviceKind() == MX_CONTROLLER_KIND_GAMEPAD)
        m_iActiveDeviceKind = 2;
}

void MXInputProcess::SetActiveController(MXPlatform_Controller* controller)
{
    m_pActiveController = controller;
    DeriveDeviceKind();
}

// An exclusive controller wins outright. Otherwise the first controller in the state's list that
// has input becomes active, and when none has, the current one stays as long as it is still
// listed. For example, with an idle gamepad active, a key press switches to the keyboard and kind
// 1, and letting go of the key does not switch back.
MXPlatform_Controller* MXInputProcess::UpdateActiveController()
{
    if (m_pExclusiveController)
    {
        m_pActiveController = m_pExclusiveController;
        DeriveDeviceKind();
        return m_pActiveController;
    }
    m_apControllerScratch.clear();
    m_pInputState->GetControllers(m_apControllerScratch);
    bool metActive = false;
    bool found = false;
    for (const MXRefPtr<MXPlatform_Controller>& controller : m_apControllerScratch)
    {
        if (controller.get() == m_pActiveController)
            metActive = true;
        if (m_pInputState->HasInput(controller.get()))
        {
            m_pActiveController = controller.get();
            found = true;
            break;
        }
    }
    // Dropped at once, so the list does not keep an unplugged controller alive until the next
    // call.
    m_apControllerScratch.clear();
    if (!found && !metActive)
    {
        m_iActiveDeviceKind = 0;
        // Null at this point, since a set exclusive controller has already returned above.
        return m_pExclusiveController;
    }
    DeriveDeviceKind();
    return m_pActiveController;
}

MXInputState* MXInputProcess::GetInputState()
{
    return m_pInputState.get();
}

MXInputState* MXInputProcess::GetNeutralInputState()
{
    return m_pNeutralInputState.get();
}

void MXInputProcess::ResetTranslators()
{
    for (MXInputTranslator* translator : m_apTranslators)
        translator->ResetCommandStates();
}

int32_t MXInputProcess::GetVirtualKey(int32_t key)
{
    return MXInputKeyMapping::GetVirtualKey(key);
}

// Keys with a name of their own are answered by the mapping table; the rest become the single
// character their key code produces. The returned reference is the caller's own string, so it
// lives as long as that does.
const std::string& MXInputProcess::GetKeyName(int32_t key, std::string& out)
{
    MXInputKeyMapping::GetKeyNameId(key, out);
    // Saved settings may hold any number: out-of-range keys have no name.
    if (!out.empty() || key <= 0 || key >= INPUTKEY_COUNT)
        return out;
    const uint8_t code = MXInputKeyMapping::MapKeyToDIK(key);
    const char character = m_pKeyboardProvider ? m_pKeyboardProvider->GetKeyCharacter(code)
                                               : MXInputKeyMapping::GetUSLayoutCharacter(code);
    out.assign(1, character);
    return out;
}

void MXInputProcess::SetCursorOffset(int32_t x, int32_t y)
{
    // Both coordinates go out in one atomic store, so a reader on another thread can't pair a new
    // x with an old y. Relaxed order is enough because the value stands alone and publishes no
    // other data.
    m_uqCursorOffset.store(PackOffset(x, y), std::memory_order_relaxed);
}

void MXInputProcess::GetCursorOffset(int32_t& x, int32_t& y)
{
    const uint64_t packed = m_uqCursorOffset.load(std::memory_order_relaxed);
    // Undoes PackOffset: 0x00000002FFFFFFFF gives back x = -1 from the low half and y = 2 from the
    // high half.
    x = static_cast<int32_t>(static_cast<uint32_t>(packed));
    y = static_cast<int32_t>(static_cast<uint32_t>(packed >> 32));
}

void MXInputProcess::OnDevicesChanged()
{
    for (MXInputProvider* provider : m_apProviders)
        provider->OnDevicesChanged();
}
