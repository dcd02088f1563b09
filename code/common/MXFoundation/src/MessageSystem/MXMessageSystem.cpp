/*
 * Delivers messages to recipients on the sending thread at once and to other threads through
 * queues. Static registration fills a table of delegates by recipient class; adding a recipient
 * copies its class's delegates into the calling thread's table, keyed by message class. A
 * broadcast runs the sender's own recipients before it returns and collects the message in an
 * outgoing queue, which a flush spreads to the incoming queues of other threads. Those threads
 * handle it when they call ProcessIncomingMessages themselves. Where both locks are needed, the
 * system lock is taken before a thread lock.
 */
#include "MessageSystem/MXMessageSystem.h"

#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "MXMessageQueue.h"
#include "MessageSystem/MXMessage.h"
#include "MessageSystem/MXMessageDelegate.h"
#include "MessageSystem/MXMessageRecipient.h"
#include "TypeManager/MXTypeInfo.h"

#include <algorithm>
#include <atomic>
#include <mutex>

struct MXMessageSystem::tThreadData
{
    struct tRecipientPair
    {
        MXMessageRecipient* m_pRecipient;
        MXMessageDelegateBase* m_pDelegate;
    };

    MXCriticalSection m_ThreadLock;
    // Message class → (recipient, delegate) in registration order. Changed only by the owning thread, and
    // then under the thread lock, as flushing threads read it under that lock.
    std::unordered_map<const MXTypeInfo*, std::vector<tRecipientPair>> m_RecipientTable;
    MXMessageQueue m_IncomingQueue; // under the thread lock
    // Needs no lock, like the outgoing queue below: adding, removing, broadcasting and dispatching
    // each work on the calling thread's own data.
    std::vector<MXMessageRecipient*> m_apPromiscuousRecipients;
    std::vector<MXRefPtr<MXMessage>> m_apOutgoingQueue;
};

namespace
{
MXSharedMemoryPtr<MXMessageInterface>& GetInterfaceCell()
{
    static MXSharedMemoryPtr<MXMessageInterface> s_Cell("MXMessageInterface", "CORE_FRAMEWORK");
    return s_Cell;
}

// Systems alive now, by serial: a thread that ends hands its data back only to a system that still exists.
struct tLiveSystems
{
    std::mutex m_Lock;
    std::unordered_map<uint64_t, MXMessageSystem*> m_Systems;
};

tLiveSystems& GetLiveSystems()
{
    // Never destroyed: threads may end during the static destructors.
    static tLiveSystems* s_pLive = new tLiveSystems;
    return *s_pLive;
}

std::atomic<uint64_t> g_uqNextSerial{1};

struct tRegistration
{
    const MXTypeInfo* m_pRecipientClass;
    MXMessageDelegateBase* m_pDelegate;
};

// Every registration of the process, in order; owns the delegates. Static initialisation registers once,
// while a registry goes with each message system: one made after an earlier system was deleted is filled
// from here again. Never destroyed: systems may be deleted during the static destructors.
std::vector<tRegistration>& GetRegistrations()
{
    static auto* s_pRegistrations = new std::vector<tRegistration>;
    return *s_pRegistrations;
}

// The first registration of a class creates its entry. Setting the class on it lets a look-up tell
// a real entry from the empty one.
void AddToRegistry(MXMessageSystem::tStaticData& registry, const tRegistration& registration)
{
    MXMessageSystem::tCallbackEntry& entry = registry.m_Entries[registration.m_pRecipientClass];
    entry.m_pRecipientClass = registration.m_pRecipientClass;
    entry.m_apDelegates.push_back(registration.m_pDelegate);
}

struct tThreadSlot
{
    MXMessageSystem::tThreadData* m_pData = nullptr;
    // Serials start at 1, so 0 matches no system and a fresh slot reads as having no data.
    uint64_t m_uqSystemSerial = 0;

    ~tThreadSlot()
    {
        if (!m_pData)
            return;
        tLiveSystems& live = GetLiveSystems();
        // Held through the call below: a system's destructor needs this lock to leave the map, so
        // the system cannot go away in the meantime.
        std::lock_guard lock(live.m_Lock);
        auto it = live.m_Systems.find(m_uqSystemSerial);
        if (it != live.m_Systems.end())
            it->second->ReleaseThreadData(m_pData);
    }
};

thread_local tThreadSlot t_ThreadSlot;

// Recipients are added on several threads and the registry takes no lock: a look-up never inserts. An
// absent class reads as an entry without class, as a freshly made one would.
const MXMessageSystem::tCallbackEntry& FindCallbackEntry(const MXTypeInfo* recipientClass)
{
    static const MXMessageSystem::tCallbackEntry s_Empty;
    // Callers check first that the registry exists, as it is dereferenced here.
    const auto& entries = MXMessageSystem::tStaticData::GetInstance()->m_Entries;
    auto it = entries.find(recipientClass);
    return it != entries.end() ? it->second : s_Empty;
}
} // namespace

// --- Static registry -----------------------------------------------------------------------------------

MXMessageSystem::tStaticData::tStaticData()
{
    m_Entries.max_load_factor(1.0f);
    for (const tRegistration& registration : GetRegistrations())
        AddToRegistry(*this, registration);
}

MXMessageSystem::tStaticData::~tStaticData() = default;

bool MXMessageSystem::RegisterMessageCallback(const MXTypeInfo* recipientClass,
                                              MXMessageDelegateBase* delegate)
{
    tStaticData* registry = tStaticData::GetInstance();
    // A missing registry is made before the new registration joins the list. In the other order
    // its constructor would already copy the registration, AddToRegistry would add the delegate
    // again, and the handler would run twice per message.
    if (!registry)
        registry = new tStaticData; // publishes itself
    GetRegistrations().push_back({recipientClass, delegate});
    AddToRegistry(*registry, GetRegistrations().back());
    return true;
}

// --- Interface -----------------------------------------------------------------------------------------

MXMessageInterface* MXMessageInterface::CreateMessageSystem()
{
    auto* system = new MXMessageSystem;
    GetInterfaceCell().Set(system);
    return system;
}

MXMessageInterface* MXMessageInterface::GetInterface()
{
    MXMessageInterface* system = GetInterfaceCell().Get();
    if (!system)
        MXFatal("Tried to use message system, but no message system was created! Remember to call "
                "MXMessageInterface::CreateMessageSystem");
    return system;
}

// --- System --------------------------------------------------------------------------------------------

MXMessageSystem::MXMessageSystem() : m_uqSerial(g_uqNextSerial.fetch_add(1))
{
    m_apThreadData.reserve(64);
    if (!tStaticData::GetInstance())
        new tStaticData;
    tLiveSystems& live = GetLiveSystems();
    std::lock_guard lock(live.m_Lock);
    live.m_Systems[m_uqSerial] = this;
}

MXMessageSystem::~MXMessageSystem()
{
    {
        // Leaving the live map comes first, so a thread that ends from here on no longer calls
        // into this system.
        tLiveSystems& live = GetLiveSystems();
        std::lock_guard lock(live.m_Lock);
        live.m_Systems.erase(m_uqSerial);
    }
    // Works on the deleting thread's queues only: its outgoing messages move to other threads'
    // queues, then its incoming ones are dispatched. The registry goes after that, because
    // handlers run here may still add or remove recipients, which needs it.
    FlushOutgoingMessages();
    ProcessIncomingMessages();
    delete tStaticData::GetInstance();
    // The thread data goes with the system: it holds the messages still queued for its threads.
    MXScopedLock lock(m_SystemLock);
    m_apThreadData.clear();
}

MXMessageSystem::tThreadData* MXMessageSystem::GetThreadData() const
{
    // Compared by serial, not by address: a new system may be allocated where an old one stood,
    // and the slot's pointer into the old system's data must not be taken for current.
    return t_ThreadSlot.m_uqSystemSerial == m_uqSerial ? t_ThreadSlot.m_pData : nullptr;
}

void MXMessageSystem::InitializeThreadData()
{
    MXScopedLock lock(m_SystemLock);
    if (GetThreadData())
        MXFatal("Thread data already initialized!");
    auto data = std::make_unique<tThreadData>();
    data->m_RecipientTable.max_load_factor(1.0f);
    data->m_apOutgoingQueue.reserve(m_ulFlushThreshold);
    // The slot keeps a bare pointer while the system owns the data. Growth of the vector moves
    // only the unique_ptrs, so the pointer stays good.
    t_ThreadSlot.m_pData = data.get();
    t_ThreadSlot.m_uqSystemSerial = m_uqSerial;
    m_apThreadData.push_back(std::move(data));
}

MXMessageSystem::tThreadData* MXMessageSystem::EnsureThreadData()
{
    if (tThreadData* data = GetThreadData())
        return data;
    InitializeThreadData();
    tThreadData* data = GetThreadData();
    if (!data)
        MXFatal("Failed to initialize thread data");
    return data;
}

void MXMessageSystem::ReleaseThreadData(tThreadData* data)
{
    std::unique_ptr<tThreadData> released;
    {
        MXScopedLock lock(m_SystemLock);
        auto it =
            std::find_if(m_apThreadData.begin(), m_apThreadData.end(),
                         [data](const std::unique_ptr<tThreadData>& entry) { return entry.get() == data; });
        if (it == m_apThreadData.end())
            return;
        released = std::move(*it);
        m_apThreadData.erase(it);
    }
    // Messages still queued for the thread are released outside the system lock.
}

void MXMessageSystem::AddMessageRecipient(MXMessageRecipient* recipient, const MXTypeInfo* recipientClass,
                                          bool promiscuous)
{
    if (!tStaticData::GetInstance())
        return;
    tThreadData* data = EnsureThreadData();
    if (promiscuous)
    {
        // No table entries are made in this mode, so the recipient does not also get messages
        // through its class's delegates.
        data->m_apPromiscuousRecipients.push_back(recipient);
        return;
    }
    const tCallbackEntry& entry = FindCallbackEntry(recipientClass);
    if (entry.m_pRecipientClass != recipientClass)
        MXFatal("Internal error - message registration failed, or message recipient '%s' had no message "
                "callbacks",
                recipientClass->m_strName.c_str());
    // An insert may rehash the table while another thread's flush searches it, hence the lock.
    // Each delegate gives one pair: a class with two delegates for message A and one for B adds
    // two pairs under A and one under B.
    MXScopedLock lock(data->m_ThreadLock);
    for (MXMessageDelegateBase* delegate : entry.m_apDelegates)
        data->m_RecipientTable[delegate->GetMessageClass()].push_back({recipient, delegate});
}

// Has to run on the thread that added the recipient, since only the calling thread's data is
// searched.
void MXMessageSystem::RemoveMessageRecipient(MXMessageRecipient* recipient, const MXTypeInfo* recipientClass,
                                             bool promiscuous)
{
    if (!tStaticData::GetInstance())
        return;
    tThreadData* data = GetThreadData();
    if (promiscuous)
    {
        if (!data)
            return;
        auto& list = data->m_apPromiscuousRecipients;
        auto it = std::find(list.begin(), list.end(), recipient);
        if (it != list.end())
            list.erase(it);
        return;
    }
    const tCallbackEntry& entry = FindCallbackEntry(recipientClass);
    if (entry.m_pRecipientClass != recipientClass)
        MXFatal("Internal error - static message callback system had no callbacks registered for message "
                "recipient '%s'",
                recipientClass->m_strName.c_str());
    if (!data)
        return; // nothing was added on this thread
    MXScopedLock lock(data->m_ThreadLock);
    for (MXMessageDelegateBase* delegate : entry.m_apDelegates)
    {
        auto& pairs = data->m_RecipientTable[delegate->GetMessageClass()];
        // Drops all pairs of the recipient under this message class, so a second delegate for the
        // same class finds none left. The vector stays in the table even when emptied, so a
        // Dispatch walking it keeps a valid reference.
        std::erase_if(pairs, [recipient](const tThreadData::tRecipientPair& pair)
                      { return pair.m_pRecipient == recipient; });
    }
}

void MXMessageSystem::Broadcast(MXMessage* message, bool immediate)
{
    // A flush clears the outgoing queue and its reference; this one keeps the message alive for
    // the local dispatch.
    const MXRefPtr<MXMessage> hold(message);
    tThreadData* data = EnsureThreadData();
    // Queued before the local dispatch, so messages that a handler broadcasts in turn line up
    // behind this one.
    data->m_apOutgoingQueue.emplace_back(message);
    if (immediate || data->m_apOutgoingQueue.size() >= m_ulFlushThreshold)
    {
        FlushOutgoingMessages();
        if (!data->m_apOutgoingQueue.empty())
            MXFatal("Failed to flush broadcast queue");
    }
    Dispatch(*data, message);
}

void MXMessageSystem::FlushOutgoingMessages()
{
    tThreadData* data = GetThreadData();
    if (!data || data->m_apOutgoingQueue.empty())
        return;
    // Keeps the thread list unchanged during the walk and lets one flush run at a time, so a
    // sender's batch is not interleaved with another's in a target queue.
    MXScopedLock systemLock(m_SystemLock);
    for (const std::unique_ptr<tThreadData>& target : m_apThreadData)
    {
        // The sender's own recipients are served by Broadcast.
        if (target.get() == data)
            continue;
        MXScopedLock threadLock(target->m_ThreadLock);
        const auto& table = target->m_RecipientTable;
        if (table.empty())
            continue;
        for (const MXRefPtr<MXMessage>& message : data->m_apOutgoingQueue)
        {
            // Matches the exact message type, without trying base classes. PushBack takes its own
            // reference, so clearing the outgoing queue leaves delivered messages alive.
            if (table.find(message->GetType()) != table.end())
                target->m_IncomingQueue.PushBack(message.get());
        }
    }
    data->m_apOutgoingQueue.clear();
}

void MXMessageSystem::ProcessIncomingMessages()
{
    tThreadData* data = GetThreadData();
    if (!data)
        return;
    MXMessage* batch[kDrainBatchSize];
    for (;;)
    {
        std::size_t count = 0;
        bool drained;
        {
            // Covers only the popping. Handlers run unlocked because they may broadcast, and a
            // flush takes the system lock first; holding a thread lock at that point would reverse
            // the order and could deadlock.
            MXScopedLock lock(data->m_ThreadLock);
            while (count < kDrainBatchSize && !data->m_IncomingQueue.IsEmpty())
                batch[count++] = data->m_IncomingQueue.PopFront();
            // Ends the call after the batch that emptied the queue, so messages arriving during
            // its dispatch wait for the next call. With a batch size of 32, 70 queued messages
            // would go as 32, 32 and 6.
            drained = data->m_IncomingQueue.IsEmpty();
        }
        if (count == 0)
            return;
        for (std::size_t i = 0; i < count; ++i)
            Dispatch(*data, batch[i]);
        // Gives back the references that PopFront handed over.
        for (std::size_t i = 0; i < count; ++i)
            batch[i]->Release();
        if (drained)
            return;
    }
}

void MXMessageSystem::Dispatch(tThreadData& data, MXMessage* message)
{
    // Indexed loops: a handler that adds or removes recipients on this thread must not break the walk.
    const auto& promiscuous = data.m_apPromiscuousRecipients;
    for (std::size_t i = 0; i < promiscuous.size(); ++i)
        promiscuous[i]->OnReceivedPromiscuousMessage(message);

    // Read without the thread lock: only this thread changes the table, and other threads merely
    // read it.
    auto it = data.m_RecipientTable.find(message->GetType());
    if (it == data.m_RecipientTable.end())
        return;
    // A handler may add recipients and rehash the map, which invalidates iterators but not
    // references to its values, so the walk uses this reference and not the iterator.
    const std::vector<tThreadData::tRecipientPair>& pairs = it->second;
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        // Copied, because a handler that adds a recipient for this message class can reallocate
        // the vector during the call.
        const tThreadData::tRecipientPair pair = pairs[i];
        pair.m_pDelegate->Invoke(pair.m_pRecipient, message);
    }
}
