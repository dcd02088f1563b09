// The message system: per-thread queues and recipient tables, and the static registry of delegates.
//
// Locks: the system lock guards the list of thread data and is held for a whole flush; each thread's
// lock guards its incoming queue and recipient table. The system lock is taken first, then at most one
// thread lock. Draining takes only the own thread lock and dispatches with no lock held.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "Foundation/MXCriticalSection.h"
#include "MessageSystem/MXMessageInterface.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class MXMessageDelegateBase;

class MXMessageSystem final : public MXMessageInterface
{
public:
    struct tCallbackEntry
    {
        const MXTypeInfo* m_pRecipientClass = nullptr; // null in an entry made by a look-up only
        std::vector<MXMessageDelegateBase*> m_apDelegates;
    };

    // Recipient class → its delegates, in registration order. Filled during static initialisation and
    // again whenever a message system is made without one; deleted with the message system. The delegates
    // live as long as the process.
    class tStaticData : public MXAutoSingleton_ProcessShared<tStaticData>
    {
    public:
        static constexpr const char* kCellTypeKey = "MXMessageSystem::tStaticData";
        static constexpr const char* kCellGroupKey = "instance";

        tStaticData();
        ~tStaticData() override;

        std::unordered_map<const MXTypeInfo*, tCallbackEntry> m_Entries;
    };

    struct tThreadData;

    // Declares that recipients of that class receive the delegate's message class. Returns true.
    static bool RegisterMessageCallback(const MXTypeInfo* recipientClass, MXMessageDelegateBase* delegate);

    MXMessageSystem();
    ~MXMessageSystem() override;

    void AddMessageRecipient(MXMessageRecipient* recipient, const MXTypeInfo* recipientClass,
                             bool promiscuous) override;
    void RemoveMessageRecipient(MXMessageRecipient* recipient, const MXTypeInfo* recipientClass,
                                bool promiscuous) override;
    void ProcessIncomingMessages() override;
    void Broadcast(MXMessage* message, bool immediate) override;
    void FlushOutgoingMessages() override;

    static constexpr uint32_t kFlushThreshold = 64;
    static constexpr uint32_t kDrainBatchSize = 1024;

    // Called when a thread that used this system ends.
    void ReleaseThreadData(tThreadData* data);

private:
    tThreadData* GetThreadData() const;
    void InitializeThreadData();
    tThreadData* EnsureThreadData();
    void Dispatch(tThreadData& data, MXMessage* message);

    MXCriticalSection m_SystemLock;
    uint32_t m_ulFlushThreshold = kFlushThreshold;
    std::vector<std::unique_ptr<tThreadData>> m_apThreadData;
    uint64_t m_uqSerial; // tells this system's thread data from that of a destroyed one
};
