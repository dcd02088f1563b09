// Cross-thread message throughput: this thread broadcasts, an engine thread drains and handles.
// Allocations are counted over every thread of the process while the benchmark runs.
#include "HeapAllocationCounter.h"
#include "Foundation/MXSemaphore.h"
#include "Foundation/MXThread.h"
#include "MessageSystem/MXMessage.h"
#include "MessageSystem/MXMessageDelegate.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageRecipient.h"
#include "MessageSystem/MXMessageSystem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>


namespace
{
// Carries no payload, so the figures show the cost of the messaging itself.
class MXBenchMessage : public MXMessage
{
    MX_DECLARE_TYPE(MXBenchMessage)
};
MX_IMPLEMENT_TYPE(MXBenchMessage, MXMessage)

class MXBenchRecipient : public MXTypedObject, public MXMessageRecipient
{
    MX_DECLARE_TYPE(MXBenchRecipient)
    MXBenchRecipient() : MXMessageRecipient(*GetStaticType()) {}
    // The release pairs with the acquire in GetReceived, so the sender sees the handler's earlier
    // writes along with the count.
    void OnMessage(MXBenchMessage*) { m_uqReceived.fetch_add(1, std::memory_order_release); }
    std::atomic<uint64_t> m_uqReceived{0};
};
MX_IMPLEMENT_TYPE(MXBenchRecipient, MXTypedObject)

const bool g_bRegistered = MXMessageSystem::RegisterMessageCallback(
    *MXBenchRecipient::GetStaticType(),
    new MXMessageDelegate<MXBenchRecipient, MXBenchMessage>(&MXBenchRecipient::OnMessage));

// Drains whenever woken, like a job runner.
class MXConsumer : public MXThread::Runnable
{
public:
    // The thread starts in the body because Run uses members declared after m_Thread, which are
    // constructed by then. Waiting for m_Ready guarantees that m_pRecipient is set before anyone
    // calls GetReceived.
    MXConsumer() : m_Thread(-1, 0x100000, "consumer")
    {
        m_Thread.Start(this);
        m_Ready.Wait();
    }
    // The flag must be set before the signal: a thread woken first could read false and go back to
    // sleep, and Join would never return. Joining here also ends Run before the semaphores are
    // destroyed.
    ~MXConsumer() override
    {
        m_bQuit = true;
        m_Wake.Signal();
        m_Thread.Join();
    }
    void Run() override
    {
        // Lives on the consumer thread's stack, so m_pRecipient is valid only while Run is
        // running.
        MXBenchRecipient recipient;
        m_pRecipient = &recipient;
        m_Ready.Signal();
        while (!m_bQuit.load(std::memory_order_acquire))
        {
            m_Wake.Wait();
            MXMessageInterface::GetInterface()->ProcessIncomingMessages();
        }
        m_pRecipient = nullptr;
    }
    // Call only between the end of the constructor and the start of the destructor; the pointer is
    // not checked.
    uint64_t GetReceived() const { return m_pRecipient->m_uqReceived.load(std::memory_order_acquire); }
    void Wake() { m_Wake.Signal(); }

private:
    MXThread m_Thread;
    MXSemaphore m_Ready;
    MXSemaphore m_Wake;
    std::atomic<bool> m_bQuit{false};
    MXBenchRecipient* m_pRecipient = nullptr;
};

// Created on the first call and shared by all later benchmark runs in the process.
MXMessageInterface* GetSystem()
{
    static MXMessageInterface* s_pSystem = MXMessageInterface::CreateMessageSystem();
    return s_pSystem;
}

// Returns the new number of messages sent, which the caller must pass back in next time. `reused`
// is ignored when kNewMessages is true.
template <bool kNewMessages>
uint64_t Send(MXMessageInterface* system, MXConsumer& consumer, MXBenchMessage* reused, uint64_t sent)
{
    if constexpr (kNewMessages)
        system->Broadcast(new MXBenchMessage, false);
    else
        system->Broadcast(reused, false);
    if (++sent % MXMessageSystem::kFlushThreshold == 0)
        consumer.Wake(); // the 64th broadcast has just flushed
    return sent;
}

// The flush pushes out a last batch below the threshold: 100000 sends are 1562 batches of 64 and
// 32 left over. `count` is the total since this consumer was made, not since the last wait.
void WaitUntilReceived(MXMessageInterface* system, MXConsumer& consumer, uint64_t count)
{
    system->FlushOutgoingMessages();
    while (consumer.GetReceived() < count)
        consumer.Wake();
}

// The library may call this several times with different iteration counts; each call has its own
// consumer, with a count from 0, and its own warm-up.
template <bool kNewMessages> void RunCrossThread(benchmark::State& state)
{
    MXMessageInterface* system = GetSystem();
    MXConsumer consumer;
    // This reference keeps the one message alive across all broadcasts.
    MXRefPtr<MXBenchMessage> reused(new MXBenchMessage);

    // Warm up: the queues reach their working size before anything is counted.
    uint64_t sent = 0;
    while (sent < 100000)
        sent = Send<kNewMessages>(system, consumer, reused.get(), sent);
    WaitUntilReceived(system, consumer, sent);

    // Both baselines are taken after the queues have drained, so warm-up traffic is not counted.
    const uint64_t warm = sent;
    const uint64_t allocations = MXBenchHeapAllocations();
    for (auto _ : state)
        sent = Send<kNewMessages>(system, consumer, reused.get(), sent);
    // Runs after the timed loop, but before the allocation counter is read, so allocations made
    // while handling the last messages are included.
    WaitUntilReceived(system, consumer, sent);
    const double measured = static_cast<double>(sent - warm);

    state.counters["msgs/s"] = benchmark::Counter(measured, benchmark::Counter::kIsRate);
    state.counters["allocs/msg"] =
        static_cast<double>(MXBenchHeapAllocations() - allocations) / measured;
}

void BM_CrossThread_SameMessage(benchmark::State& state)
{
    RunCrossThread<false>(state);
}
void BM_CrossThread_NewMessage(benchmark::State& state)
{
    RunCrossThread<true>(state);
}
} // namespace

// Real time makes the rate messages per wall-clock second instead of per second of this thread's
// CPU time.
BENCHMARK(BM_CrossThread_SameMessage)->UseRealTime();
BENCHMARK(BM_CrossThread_NewMessage)->UseRealTime();
