/*
 * Drives the message system from several threads and checks who receives a message, when and in
 * what order. A broadcast reaches the recipients of the sending thread at once and waits in that
 * thread's outgoing queue; a flush passes it to the other threads that handle its class, and these
 * dispatch it when they process their incoming queues. Worker objects run steps on other threads
 * while their caller waits. Recipients record what arrives, and a live-message counter and the
 * reference counts show when messages are released.
 */
#include "Foundation/MXSemaphore.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Foundation/MXThread.h"
#include "MessageSystem/MXMessage.h"
#include "MessageSystem/MXMessageDelegate.h"
#include "MessageSystem/MXMessageInterface.h"
#include "MessageSystem/MXMessageRecipient.h"
#include "MessageSystem/MXMessageSystem.h"
#include "TypeManager/MXTypeManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Counts MXTestMessage and the class derived from it. Atomic because messages are made and
// released on different threads.
std::atomic<int> g_iLiveMessages{0};

class MXTestMessage : public MXMessage
{
    MX_DECLARE_TYPE(MXTestMessage)
    explicit MXTestMessage(int value = 0) : m_iValue(value) { ++g_iLiveMessages; }
    ~MXTestMessage() override { --g_iLiveMessages; }
    int m_iValue;
};

// Has a type of its own but no delegate, which shows that delivery goes by exact class.
class MXTestDerivedMessage : public MXTestMessage
{
    MX_DECLARE_TYPE(MXTestDerivedMessage)
    using MXTestMessage::MXTestMessage;
};

class MXTestOtherMessage : public MXMessage
{
    MX_DECLARE_TYPE(MXTestOtherMessage)
};

// Handled by one recipient class only, so which threads hold it can be counted.
class MXTestSharedMessage : public MXMessage
{
    MX_DECLARE_TYPE(MXTestSharedMessage)
};

// A class the type manager never heard of.
class MXTestUnregisteredMessage : public MXMessage
{
public:
    // Returns the address of a type pointer, as delegates expect of a message class, but the
    // pointer stays null.
    static MXTypeInfo** GetStaticType()
    {
        static MXTypeInfo* s_pNone = nullptr;
        return &s_pNone;
    }
};

MX_IMPLEMENT_TYPE(MXTestMessage, MXMessage)
MX_IMPLEMENT_TYPE(MXTestDerivedMessage, MXTestMessage)
MX_IMPLEMENT_TYPE(MXTestOtherMessage, MXMessage)
MX_IMPLEMENT_TYPE(MXTestSharedMessage, MXMessage)

struct tReceipt
{
    const void* m_pRecipient;
    const MXTypeInfo* m_pClass;
    int m_iValue;
    std::thread::id m_Thread;
};

// Constructing one registers it with the constructing thread for the classes its delegates name,
// and destroying it undoes that, so a test picks the thread by where it creates the object.
// Receipts go to the given log, which must outlive the recipient, or to its own list.
class MXTestRecipient : public MXTypedObject, public MXMessageRecipient
{
    MX_DECLARE_TYPE(MXTestRecipient)
    explicit MXTestRecipient(std::vector<tReceipt>* log = nullptr)
        : MXMessageRecipient(*GetStaticType()), m_pLog(log ? log : &m_aReceived)
    {
    }
    void OnTest(MXTestMessage* message)
    {
        m_pLog->push_back({this, message->GetType(), message->m_iValue, std::this_thread::get_id()});
        if (m_OnTest)
            m_OnTest(*message);
    }
    void OnOther(MXTestOtherMessage* message)
    {
        m_pLog->push_back({this, message->GetType(), -1, std::this_thread::get_id()});
    }
    void OnUnregistered(MXTestUnregisteredMessage*) {}

    std::vector<tReceipt> m_aReceived;
    std::vector<tReceipt>* m_pLog;
    std::function<void(MXTestMessage&)> m_OnTest;
};

class MXTestSharedRecipient : public MXTypedObject, public MXMessageRecipient
{
    MX_DECLARE_TYPE(MXTestSharedRecipient)
    MXTestSharedRecipient() : MXMessageRecipient(*GetStaticType()) {}
    void OnShared(MXTestSharedMessage* message) { m_apReceived.push_back(message); }
    // Plain pointers, which leave the reference count alone; the tests read that count to see who
    // still holds the message.
    std::vector<const MXMessage*> m_apReceived;
};

// Listens to everything broadcast on the threads it is registered with in promiscuous mode.
class MXTestSnooper : public MXTypedObject, public MXMessageRecipient
{
    MX_DECLARE_TYPE(MXTestSnooper)
    MXTestSnooper() : MXMessageRecipient(*GetStaticType()) {}
    void OnReceivedPromiscuousMessage(MXMessage* message) override { m_apSeen.push_back(message->GetType()); }
    // Does nothing, so that m_apSeen lists promiscuous deliveries alone. It has to exist, because
    // constructing a recipient whose class has no delegate is fatal.
    void OnOther(MXTestOtherMessage*) {}
    std::vector<const MXTypeInfo*> m_apSeen;
};

// Declares no delegates.
class MXTestSilentRecipient : public MXTypedObject, public MXMessageRecipient
{
    MX_DECLARE_TYPE(MXTestSilentRecipient)
    MXTestSilentRecipient() : MXMessageRecipient(*GetStaticType()) {}
};

// Must stand above g_bCallbacksRegistered: variables at namespace scope in one file are
// initialised from top to bottom, and the registrations dereference these type slots.
MX_IMPLEMENT_TYPE(MXTestRecipient, MXTypedObject)
MX_IMPLEMENT_TYPE(MXTestSharedRecipient, MXTypedObject)
MX_IMPLEMENT_TYPE(MXTestSnooper, MXTypedObject)
MX_IMPLEMENT_TYPE(MXTestSilentRecipient, MXTypedObject)

const bool g_bCallbacksRegistered =
    MXMessageSystem::RegisterMessageCallback(
        *MXTestRecipient::GetStaticType(),
        new MXMessageDelegate<MXTestRecipient, MXTestMessage>(&MXTestRecipient::OnTest)) &&
    MXMessageSystem::RegisterMessageCallback(
        *MXTestRecipient::GetStaticType(),
        new MXMessageDelegate<MXTestRecipient, MXTestOtherMessage>(&MXTestRecipient::OnOther)) &&
    MXMessageSystem::RegisterMessageCallback(
        *MXTestSharedRecipient::GetStaticType(),
        new MXMessageDelegate<MXTestSharedRecipient, MXTestSharedMessage>(
            &MXTestSharedRecipient::OnShared)) &&
    MXMessageSystem::RegisterMessageCallback(
        *MXTestSnooper::GetStaticType(),
        new MXMessageDelegate<MXTestSnooper, MXTestOtherMessage>(&MXTestSnooper::OnOther));

// An engine thread that runs one task at a time for the test, synchronously.
class MXTestWorker : public MXThread::Runnable
{
public:
    // Started in the body, once the semaphores and the quit flag exist, because Run() uses them
    // right away.
    MXTestWorker() : m_Thread(-1, -1, "message test worker") { m_Thread.Start(this); }
    ~MXTestWorker() override
    {
        // Set before the signal, so Run() sees it on waking; the semaphore orders the two
        // accesses, and the flag needs no lock. Joining keeps the members alive until the thread
        // has left Run().
        m_bQuit = true;
        m_Go.Signal();
        m_Thread.Join();
    }
    // Blocks until the task has finished, so tasks may capture the caller's locals by reference.
    // There is one task slot: two callers at once would overwrite each other, and a call from the
    // worker itself would wait for ever.
    void Do(std::function<void()> task)
    {
        m_Task = std::move(task);
        m_Go.Signal();
        m_Done.Wait();
    }
    std::thread::id GetId()
    {
        std::thread::id id;
        Do([&] { id = std::this_thread::get_id(); });
        return id;
    }
    void Run() override
    {
        for (;;)
        {
            m_Go.Wait();
            if (m_bQuit)
                return;
            m_Task();
            m_Done.Signal();
        }
    }

private:
    MXThread m_Thread;
    MXSemaphore m_Go;
    MXSemaphore m_Done;
    std::function<void()> m_Task;
    bool m_bQuit = false;
};

std::vector<int> Values(const std::vector<tReceipt>& receipts)
{
    std::vector<int> values;
    for (const tReceipt& receipt : receipts)
        values.push_back(receipt.m_iValue);
    return values;
}

std::vector<int> Range(int first, int end)
{
    std::vector<int> values;
    for (int i = first; i < end; ++i)
        values.push_back(i);
    return values;
}

void BroadcastTest(int value, bool immediate = false)
{
    (new MXTestMessage(value))->Broadcast(immediate);
}

// Bound in the test process: a death-test child has another pid, so a holder made there names a new cell.
MXSharedMemoryPtr<MXMessageInterface>& InterfaceCell()
{
    static MXSharedMemoryPtr<MXMessageInterface> s_Cell("MXMessageInterface", "CORE_FRAMEWORK");
    return s_Cell;
}

// One system for the whole process, as in the program; each test starts with the main thread drained.
class MessageSystemTest : public ::testing::Test
{
protected:
    // Creates the system only when the cell is empty. Flushing and draining run before a test
    // makes its recipients, so messages left by an earlier test are dispatched without reaching
    // them.
    void SetUp() override
    {
        if (!InterfaceCell().Get())
            MXMessageInterface::CreateMessageSystem();
        m_pSystem = MXMessageInterface::GetInterface();
        m_pSystem->FlushOutgoingMessages();
        m_pSystem->ProcessIncomingMessages();
    }

    MXMessageInterface* m_pSystem = nullptr;
};
} // namespace

TEST_F(MessageSystemTest, PublishedUnderTheirNames)
{
    MXSharedMemoryPtr<MXMessageInterface> system("MXMessageInterface", "CORE_FRAMEWORK");
    EXPECT_EQ(system.Get(), m_pSystem);
    MXSharedMemoryPtr<MXMessageSystem::tStaticData> registry("MXMessageSystem::tStaticData", "instance");
    ASSERT_NE(registry.Get(), nullptr);
    EXPECT_TRUE(g_bCallbacksRegistered);

    MXTypeManagerImpl* types = MXTypeManagerImpl::GetInstance();
    const MXTypeInfo* message = types->FindTypeByName("MXMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_pParent->m_strName, "MXTypedObject");
    MXRefPtr<MXTypedObject> created(types->CreateObject("MXMessage"));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetType(), message);
}

// Both recipients write to one log, so the order between them is visible. Nothing is flushed until
// the end: delivery on the sending thread does not wait for it.
TEST_F(MessageSystemTest, RecipientsOfTheSendingThreadReceiveAtOnceByExactClass)
{
    std::vector<tReceipt> log;
    MXTestRecipient first(&log);
    MXTestRecipient second(&log);
    const auto main = std::this_thread::get_id();

    BroadcastTest(5);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].m_pRecipient, &first); // in order of registration
    EXPECT_EQ(log[1].m_pRecipient, &second);
    EXPECT_EQ(log[0].m_iValue, 5);
    EXPECT_EQ(log[0].m_Thread, main);

    (new MXTestDerivedMessage(6))->Broadcast(false); // a delegate for the base class does not see it
    EXPECT_EQ(log.size(), 2u);

    (new MXTestOtherMessage)->Broadcast(false); // the class's second delegate
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2].m_pClass, *MXTestOtherMessage::GetStaticType());

    // Queued for other threads until flushed, then released: no other thread handles these classes.
    EXPECT_EQ(g_iLiveMessages, 2);
    // The two live messages are 5 and 6. The MXTestOtherMessage is queued as well but does not
    // touch the counter.
    m_pSystem->FlushOutgoingMessages();
    EXPECT_EQ(g_iLiveMessages, 0);
}

// Takes the three steps apart, broadcast and flush on the worker, then processing on the main
// thread, and checks after each of the first two that nothing has arrived.
TEST_F(MessageSystemTest, OtherThreadsReceiveOnlyAfterFlushAndDrain)
{
    MXTestRecipient recipient;
    MXTestWorker worker;

    worker.Do([] { BroadcastTest(7); });
    m_pSystem->ProcessIncomingMessages();
    EXPECT_TRUE(recipient.m_aReceived.empty()); // not flushed yet

    worker.Do([] { MXMessageInterface::GetInterface()->FlushOutgoingMessages(); });
    EXPECT_TRUE(recipient.m_aReceived.empty()); // not drained yet

    m_pSystem->ProcessIncomingMessages();
    ASSERT_EQ(Values(recipient.m_aReceived), std::vector<int>{7});
    EXPECT_EQ(recipient.m_aReceived[0].m_Thread, std::this_thread::get_id());

    m_pSystem->ProcessIncomingMessages();
    EXPECT_EQ(recipient.m_aReceived.size(), 1u);
    EXPECT_EQ(g_iLiveMessages, 0);
}

// A new worker starts with an empty outgoing queue, so the count is exact: 63 broadcasts stay put,
// and the next makes 64 and sends values 0 to 63. Later 64 and 65 travel together with the
// immediate 66, in order.
TEST_F(MessageSystemTest, SixtyFourthOrImmediateBroadcastFlushes)
{
    MXTestRecipient recipient;
    MXTestWorker worker;

    worker.Do(
        []
        {
            for (int i = 0; i < 63; ++i)
                BroadcastTest(i);
        });
    m_pSystem->ProcessIncomingMessages();
    EXPECT_TRUE(recipient.m_aReceived.empty());

    worker.Do([] { BroadcastTest(63); });
    m_pSystem->ProcessIncomingMessages();
    EXPECT_EQ(Values(recipient.m_aReceived), Range(0, 64));

    worker.Do(
        []
        {
            BroadcastTest(64);
            BroadcastTest(65);
            BroadcastTest(66, true);
        });
    m_pSystem->ProcessIncomingMessages();
    EXPECT_EQ(Values(recipient.m_aReceived), Range(0, 67));
}

// Processing takes up to 1024 messages at a time and goes on while a pass leaves some behind. The
// passes are 0..1023, 1024..2047, then 2048..2499 with the late 10000 behind them, 453 in all.
// That pass empties the queue, so 20000, sent while 2048 is dispatched, is left for the next call.
TEST_F(MessageSystemTest, DrainsEachQueuedMessageOnceInOrderInPassesOf1024)
{
    constexpr int kQueued = 2500;
    constexpr int kLateInSecondPass = 10000; // delivered while the pass of 1024..2047 is dispatched
    constexpr int kEarlyInThirdPass = 20000; // delivered while the last pass (2048..2499) is dispatched
    MXTestRecipient recipient;
    MXTestWorker worker;

    worker.Do(
        [&]
        {
            for (int i = 0; i < kQueued; ++i)
                BroadcastTest(i);
            // 2500 is not a multiple of 64, so without this the tail would stay in the worker's
            // outgoing queue.
            MXMessageInterface::GetInterface()->FlushOutgoingMessages();
        });
    recipient.m_OnTest = [&](MXTestMessage& message)
    {
        // Dispatch holds no lock: the worker can deliver meanwhile.
        if (message.m_iValue == 2047)
            worker.Do([] { BroadcastTest(kLateInSecondPass, true); });
        if (message.m_iValue == 2048)
            worker.Do([] { BroadcastTest(kEarlyInThirdPass, true); });
    };

    m_pSystem->ProcessIncomingMessages();
    std::vector<int> expected = Range(0, kQueued);
    expected.push_back(kLateInSecondPass); // the queue was not empty after that pass was taken
    EXPECT_EQ(Values(recipient.m_aReceived), expected);

    m_pSystem->ProcessIncomingMessages(); // the last pass emptied the queue, so this one waited
    expected.push_back(kEarlyInThirdPass);
    EXPECT_EQ(Values(recipient.m_aReceived), expected);
    EXPECT_EQ(g_iLiveMessages, 0);
}

// Recipients are built inside Do() because registration belongs to the calling thread. The
// bystander has used the system but registered nothing, so a flush must not queue the message for
// it.
TEST_F(MessageSystemTest, EveryReceivingThreadGetsTheSameMessage)
{
    MXTestWorker receiverA;
    MXTestWorker receiverB;
    MXTestWorker bystander; // uses the system, handles nothing
    std::unique_ptr<MXTestSharedRecipient> atA, atB;
    receiverA.Do([&] { atA = std::make_unique<MXTestSharedRecipient>(); });
    receiverB.Do([&] { atB = std::make_unique<MXTestSharedRecipient>(); });
    bystander.Do([] { (new MXTestOtherMessage)->Broadcast(true); });
    MXTestSharedRecipient atMain;

    MXRefPtr<MXTestSharedMessage> message(new MXTestSharedMessage);
    message->Broadcast(false);
    EXPECT_EQ(atMain.m_apReceived, std::vector<const MXMessage*>{message.get()});

    receiverA.Do([] { MXMessageInterface::GetInterface()->ProcessIncomingMessages(); });
    EXPECT_TRUE(atA->m_apReceived.empty());

    m_pSystem->FlushOutgoingMessages();
    EXPECT_EQ(message->GetRefCount(), 3); // ours and one in each receiver's queue, none for the bystander
    for (MXTestWorker* worker : {&receiverA, &receiverB, &bystander})
        worker->Do([] { MXMessageInterface::GetInterface()->ProcessIncomingMessages(); });
    EXPECT_EQ(atA->m_apReceived, std::vector<const MXMessage*>{message.get()});
    EXPECT_EQ(atB->m_apReceived, std::vector<const MXMessage*>{message.get()});
    EXPECT_EQ(message->GetRefCount(), 1);

    // Destroyed on the threads that registered them, since removal works on the calling thread's
    // table. Left to the end of the test, the pointers would be released on the main thread.
    receiverA.Do([&] { atA.reset(); });
    receiverB.Do([&] { atB.reset(); });
}

// The one snooper is an ordinary recipient on the main thread and a promiscuous one on the worker.
// Promiscuous mode shows it a broadcast made on that thread as it is sent, whatever the class, but
// does not make other threads queue messages for it.
TEST_F(MessageSystemTest, PromiscuousRecipientsSeeOnlyTheirOwnThreadsBroadcasts)
{
    MXTestSnooper snooper; // registered normally on the main thread
    MXTestWorker worker;
    MXTestRecipient unaware;
    auto* snooperClass = *MXTestSnooper::GetStaticType();
    worker.Do([&] { MXMessageInterface::GetInterface()->AddMessageRecipient(&snooper, snooperClass, true); });

    BroadcastTest(1, true);
    (new MXTestOtherMessage)->Broadcast(true);
    worker.Do([] { MXMessageInterface::GetInterface()->ProcessIncomingMessages(); });
    EXPECT_TRUE(snooper.m_apSeen.empty()); // nothing was queued for the worker

    worker.Do([] { (new MXTestDerivedMessage(2))->Broadcast(false); });
    EXPECT_EQ(snooper.m_apSeen, std::vector<const MXTypeInfo*>{*MXTestDerivedMessage::GetStaticType()});

    worker.Do(
        [&]
        {
            // Undone on the worker and with the same flag, as that is where and how it was added;
            // 3 then goes unseen.
            MXMessageInterface::GetInterface()->RemoveMessageRecipient(&snooper, snooperClass, true);
            BroadcastTest(3, true);
        });
    EXPECT_EQ(snooper.m_apSeen.size(), 1u);
    m_pSystem->ProcessIncomingMessages();
    // The 2 is absent because it was a derived message, and -1 stands for the MXTestOtherMessage.
    EXPECT_EQ(Values(unaware.m_aReceived), (std::vector<int>{1, -1, 3}));
}

// Each recipient is entered once per delegate, so destroying the second takes out two entries, one
// for each message class. The other two keep their order in both.
TEST_F(MessageSystemTest, RemovingARecipientRemovesAllItsPairsAndKeepsTheOthersInOrder)
{
    std::vector<tReceipt> log;
    MXTestRecipient first(&log);
    auto second = std::make_unique<MXTestRecipient>(&log);
    MXTestRecipient third(&log);
    const void* removed = second.get();
    second.reset();

    BroadcastTest(1);
    (new MXTestOtherMessage)->Broadcast(false);
    ASSERT_EQ(log.size(), 4u);
    const void* expected[] = {&first, &third, &first, &third};
    for (std::size_t i = 0; i < log.size(); ++i)
    {
        EXPECT_EQ(log[i].m_pRecipient, expected[i]) << i;
        EXPECT_NE(log[i].m_pRecipient, removed);
    }
}

// Values encode the sender and its position: 7001 is sender 2, message 1001. Messages of different
// senders may interleave, but each sender's must arrive in order and without a gap.
TEST_F(MessageSystemTest, ConcurrentSendersLoseNothing)
{
    constexpr int kSenders = 4;
    constexpr int kPerSender = 3000;
    MXTestRecipient recipient;
    std::atomic<int> finished{0};
    std::vector<std::unique_ptr<MXTestWorker>> workers;
    for (int s = 0; s < kSenders; ++s)
        workers.push_back(std::make_unique<MXTestWorker>());

    // Each sender runs on its own thread while this one drains.
    std::vector<std::thread> starters;
    // Do() blocks its caller, so each worker gets a helper thread; the main thread stays free to
    // process.
    for (int s = 0; s < kSenders; ++s)
        starters.emplace_back(
            [&, s]
            {
                workers[s]->Do(
                    [&, s]
                    {
                        for (int i = 0; i < kPerSender; ++i)
                            BroadcastTest(s * kPerSender + i, i % 97 == 0);
                        MXMessageInterface::GetInterface()->FlushOutgoingMessages();
                        // Counted after the flush, so once all four are in, every message has
                        // reached the main thread's queue and the last ProcessIncomingMessages()
                        // call takes whatever the loop missed.
                        ++finished;
                    });
            });
    while (finished < kSenders)
        m_pSystem->ProcessIncomingMessages();
    for (std::thread& starter : starters)
        starter.join();
    m_pSystem->ProcessIncomingMessages();

    std::vector<int> next(kSenders, 0);
    for (const tReceipt& receipt : recipient.m_aReceived)
    {
        const int sender = receipt.m_iValue / kPerSender;
        EXPECT_EQ(receipt.m_iValue % kPerSender, next[sender]) << "sender " << sender;
        next[sender] = receipt.m_iValue % kPerSender + 1;
    }
    EXPECT_EQ(recipient.m_aReceived.size(), static_cast<std::size_t>(kSenders * kPerSender));
}

// The worker never processes its queue, so that queue holds one reference besides the test's own,
// hence 2. Leaving the inner block joins the thread, and its data must have let go by then.
TEST_F(MessageSystemTest, ThreadDataOfAnEndedThreadReleasesWhatWasQueuedForIt)
{
    MXRefPtr<MXTestSharedMessage> message(new MXTestSharedMessage);
    {
        MXTestWorker worker;
        // Ends with its recipient gone but its table still naming the class: the message is queued to it.
        worker.Do([] { MXTestSharedRecipient passing; });
        message->Broadcast(true);
        EXPECT_EQ(message->GetRefCount(), 2);
    }
    EXPECT_EQ(message->GetRefCount(), 1);
}

using MessageSystemDeathTest = MessageSystemTest;

// googletest runs suites whose names end in DeathTest before the others. Each action has to end
// its child with code 255; one that returned would count as a failure.
TEST_F(MessageSystemDeathTest, BrokenContractsAreFatal)
{
    struct tCase
    {
        const char* m_szText;
        std::function<void()> m_Action;
    };
    const tCase cases[] = {
        {"Internal error - message registration failed, or message recipient 'MXTestSilentRecipient' had no "
         "message callbacks",
         [] { MXTestSilentRecipient silent; }},
        {"Internal error - static message callback system had no callbacks registered for message recipient "
         "'MXTestSilentRecipient'",
         []
         {
             // The class alone brings about this failure. Making an MXTestSilentRecipient to pass
             // in would already end the child with the previous case's message.
             MXMessageInterface::GetInterface()->RemoveMessageRecipient(
                 nullptr, *MXTestSilentRecipient::GetStaticType(), false);
         }},
        {"No type specified for message recipient", [] { MXMessageRecipient nothing(nullptr); }},
        {"Message recipient of type 'MXTestRecipient' was put into promiscuous mode, but didn't override "
         "OnReceivedPromiscuousMessage.",
         []
         {
             MXTestRecipient plain;
             MXMessageInterface::GetInterface()->AddMessageRecipient(&plain,
                                                                     *MXTestRecipient::GetStaticType(), true);
             BroadcastTest(1);
         }},
        {"Invalid type registration for message type",
         [] {
             MXMessageDelegate<MXTestRecipient, MXTestUnregisteredMessage> broken(
                 &MXTestRecipient::OnUnregistered);
         }},
        {"Tried to use message system, but no message system was created! Remember to call "
         "MXMessageInterface::CreateMessageSystem",
         []
         {
             InterfaceCell().Set(nullptr);
             MXMessageInterface::GetInterface();
         }},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szText);
        // The text is matched as a regular expression against the child's stderr, the only stream
        // googletest captures here, so stdout is first pointed at it.
        EXPECT_EXIT(
            {
                dup2(2, 1);
                c.m_Action();
            },
            ::testing::ExitedWithCode(255), c.m_szText);
    }
}

// Leaves one message in each place: 1 in this thread's incoming queue, sent by the worker; 2 in
// the worker's incoming queue, as its table still names the class; 3 unflushed in this thread's
// outgoing queue. Deleting the system must release all three and clear the registry pointer. _exit
// ends the child without running destructors, so the worker is not joined and does not touch the
// deleted system.
TEST_F(MessageSystemDeathTest, DestructionReleasesQueuedMessagesAndTheRegistry)
{
    // In a child: the process keeps one system.
    EXPECT_EXIT(
        {
            auto recipient = std::make_unique<MXTestRecipient>();
            {
                MXTestWorker worker;
                worker.Do([] { BroadcastTest(1, true); });
                // Queued on this thread and for a thread that never drains.
                worker.Do([] { MXTestRecipient passing; });
                BroadcastTest(2, true);
                recipient.reset();
                BroadcastTest(3);
                delete MXMessageInterface::GetInterface();
                const bool released = g_iLiveMessages == 0 && !MXMessageSystem::tStaticData::GetInstance();
                _exit(released ? 0 : 1);
            }
        },
        ::testing::ExitedWithCode(0), "");
}

// The registrations were made once, by g_bCallbacksRegistered at program start, and are not
// repeated after the delete, so they must carry over to the new system. Values 7 and 8 arrive
// without a flush because sender and recipient share a thread. The log stands outside the inner
// block to outlive the recipient.
TEST_F(MessageSystemDeathTest, ASystemMadeAfterADeletedOneDeliversByTheStaticRegistrations)
{
    // In a child: the process keeps one system. Without the registrations a recipient's construction is
    // fatal, and its messages would find no delegate.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            delete MXMessageInterface::GetInterface();
            MXMessageInterface::CreateMessageSystem();
            std::vector<tReceipt> log;
            {
                MXTestRecipient recipient(&log);
                BroadcastTest(7);
                BroadcastTest(8);
            }
            _exit(log.size() == 2 && log[0].m_iValue == 7 && log[1].m_iValue == 8 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
