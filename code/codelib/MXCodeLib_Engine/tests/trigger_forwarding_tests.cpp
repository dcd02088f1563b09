// Triggers fired on a replica travel to the authority's peer in one reliable batch per frame and fire
// there; what a peer forwards is checked before anything of ours reacts.
#include "NetworkTestSession.h"
#include "Reflection/MXNetworkTypeTable.h"
#include "TestLog.h"
#include "WorldTestSupport.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "world/MXWorldNetworkMessages.h"
#include "worldcomponents/MXWorldComponent_NetworkTriggerDispatcher.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace
{
// Notes the data value of each trigger it receives, in order, so a test can see what fired, how
// often and in which sequence.
class ForwardTestHandler final : public MXActorReactionHandler
{
public:
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        // A fatal assertion returns from this function, so a payload of another type is never read
        // through the cast below.
        ASSERT_EQ(type, MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType());
        m_aulData.push_back(static_cast<MXActorTrigger_TriggerShapeContact_Payload*>(payload)->m_ulData);
    }
    std::vector<uint32_t> m_aulData;
};

// Holds a host world and a client world in one process, with the same actor as authority in one
// and replica in the other. No transport joins them: each session keeps what was sent through it,
// and a test delivers those bytes to the other side by hand.
class TriggerForwardingTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        MXDeclareWorldNetworkTypes();
        // Only types in this table have a network index, which the component table, the trigger
        // types and the serialiser rely on. It is therefore installed before either world is
        // built. The heartbeat is listed just to serve as a wrong payload later.
        std::vector<tNetworkTypeRecord> records;
        for (MXReflectedDataType* type :
             {MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch::GetReflectedDataType(),
              MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEvent::GetReflectedDataType(),
              MXActorTrigger_TriggerShapeContact::GetReflectedDataType(),
              MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType(),
              MXActorComponent_Object3D::GetReflectedDataType(), MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType()})
            records.emplace_back().m_pType = type;
        MXReflectionInterface::GetInstance()->SetNetworkTypeTable(records);
        // Both worlds are built with this record, so each one gets its own dispatcher.
        m_Extra.push_back(NewWorldCodeRecord(*MXWorldComponent_NetworkTriggerDispatcher::GetStaticType(), nullptr));

        // The host holds the authority; the client builds its replica from a keyframe.
        m_HostSession.m_bHost = true;
        // The sent bytes are kept so that a test can pass a real batch on to the other world.
        m_HostSession.m_bKeepBytes = true;
        m_ClientSession.m_bKeepBytes = true;
        m_pHostWorld = std::make_unique<MXWorldImpl>(m_pWorldData.get(), &m_Extra);
        m_pHostWorld->AttachNetworkSession(&m_HostSession);
        const int32_t authority = ACTOR_NETWORK_AUTHORITY;
        MXProjectData_Core_Raw_ActorPrefab* door = NewPrefab("door", nullptr);
        door->m_apComponents.push_back(new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Object3D::GetStaticType()));
        m_pAuthority = m_pHostWorld->CreateActor(door, nullptr, nullptr, true, &authority, false);
        ASSERT_NE(m_pAuthority, nullptr);
        ASSERT_EQ(m_pAuthority->m_eNetworkMode, ACTOR_NETWORK_AUTHORITY);
        // The trigger component is added by hand on both sides. The prefab and the keyframe only
        // know the position component.
        AddTriggerComponent(*m_pAuthority)->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(&m_Handler);

        MXWorldImpl& client = BuildWorld(&m_Extra);
        client.AttachNetworkSession(&m_ClientSession);
        MXNetworkMessage_S2P_InitialWorldState state;
        client.OnNetworkDatagram(&m_ClientSession.m_Host, &state,
                                 MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType());
        MXNetworkMessage_Keyframe_UpdateWorldState keyframe;
        tNetworkBuild_ActorState build;
        // The shared network id is what makes the two actors counterparts: a trigger fired on the
        // replica names this id, and the host finds its authority by it.
        build.m_usActorNetworkId = m_pAuthority->m_usNetworkId;
        build.m_ausComponentTable.push_back(MXActorComponent_Object3D::GetReflectedDataType()->GetNetworkTypeIndex());
        keyframe.m_aActiveActors.push_back(build);
        client.OnNetworkDatagram(&m_ClientSession.m_Host, &keyframe,
                                 MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType());
        m_pReplica = client.GetActorByNetworkId(m_pAuthority->m_usNetworkId);
        ASSERT_NE(m_pReplica, nullptr);
        ASSERT_EQ(m_pReplica->m_eNetworkMode, ACTOR_NETWORK_REPLICA);
        // The replica has a handler of its own, so a trigger that fires locally can be told from
        // one that reached the host.
        AddTriggerComponent(*m_pReplica)->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(&m_ReplicaHandler);
    }
    // Both worlds go first because they were built from the records in m_Extra, which are deleted
    // next. The type table is emptied last so that the following suite does not inherit it.
    void TearDown() override
    {
        m_pHostWorld.reset();
        m_pWorld.reset();
        for (MXProjectData_Core_Raw_ActorWorldCode* record : m_Extra)
            delete record;
        MXReflectionInterface::GetInstance()->SetNetworkTypeTable({});
        WorldTest::TearDown();
    }
    static MXActorComponent_Trigger* AddTriggerComponent(MXActorEntry& actor)
    {
        auto* component = new MXActorComponent_Trigger;
        actor.AddComponent(component);
        component->Init(nullptr, nullptr, nullptr, nullptr);
        return component;
    }
    // Fires as game code would. The payload lives only for the duration of the call, so a
    // forwarded trigger has to be written out before Fire returns and cannot be queued as a
    // pointer.
    static void FireOn(MXActorEntry& actor, uint32_t data)
    {
        MXActorTrigger_TriggerShapeContact_Payload payload;
        payload.m_ulNetworkIdActorA = actor.m_usNetworkId;
        payload.m_ulData = data;
        actor.GetComponent<MXActorComponent_Trigger>()->GetTrigger<MXActorTrigger_TriggerShapeContact>()->Fire(
            &payload, MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType());
    }
    // Works only for a world built with m_Extra; the result is dereferenced without a check.
    MXWorldComponent_NetworkTriggerDispatcher& Dispatcher(MXWorldImpl& world)
    {
        return *static_cast<MXWorldComponent_NetworkTriggerDispatcher*>(
            world.GetWorldCode(*MXWorldComponent_NetworkTriggerDispatcher::GetStaticType()));
    }
    // The session records other messages as well, so batches are picked out by type.
    std::vector<NetworkTestSession::tSent> SentBatches(NetworkTestSession& session)
    {
        std::vector<NetworkTestSession::tSent> out;
        for (const NetworkTestSession::tSent& sent : session.m_aSent)
            if (sent.m_pType == MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch::GetReflectedDataType())
                out.push_back(sent);
        return out;
    }
    // A batch as a peer would write it, with one event.
    static std::vector<uint8_t> EncodeBatch(uint16_t actor, uint16_t triggerType, const std::vector<uint8_t>& blob)
    {
        MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch batch;
        auto* event = new MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEvent;
        event->m_usActor = actor;
        event->m_ulTriggerType = triggerType;
        // The payload goes in as ready-made bytes. That lets a caller put a damaged or foreign
        // payload inside a batch that is otherwise well formed.
        for (const uint8_t byte : blob)
            event->m_acDataBlob.push_back(byte);
        batch.m_apEvents.push_back(event);
        MXIOStream_MemoryDynamic stream;
        MXReflectionInterface::GetInstance()->SerializeNetwork(
            &stream, &batch, MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch::GetReflectedDataType(), true);
        // Copied out because the buffer belongs to the stream, which ends with this function.
        return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
    }

    MXArray<MXProjectData_Core_Raw_ActorWorldCode*> m_Extra;
    NetworkTestSession m_HostSession;
    NetworkTestSession m_ClientSession;
    // The client world is the base fixture's m_pWorld; the host world is held here.
    std::unique_ptr<MXWorldImpl> m_pHostWorld;
    MXActorEntry* m_pAuthority = nullptr;
    MXActorEntry* m_pReplica = nullptr;
    ForwardTestHandler m_Handler;
    ForwardTestHandler m_ReplicaHandler;
};
} // namespace

TEST_F(TriggerForwardingTest, AReplicasTriggersReachTheAuthorityInOneReliableBatchPerFrame)
{
    // Attaching the session to the world has already registered the batch type with it.
    EXPECT_THAT(m_HostSession.m_apRegistered,
                testing::Contains(MXWorldComponent_NetworkTriggerDatagram_P2P_TriggerEventBatch::GetReflectedDataType()));
    MXWorldComponent_NetworkTriggerDispatcher& dispatcher = Dispatcher(*m_pWorld);
    // A frame without forwarded triggers sends nothing.
    dispatcher.Update_PostActorComponents(0.1f);
    EXPECT_TRUE(SentBatches(m_ClientSession).empty());

    // Three triggers between two dispatcher updates must leave as one batch, with their order
    // kept.
    FireOn(*m_pReplica, 0);
    FireOn(*m_pReplica, 1);
    FireOn(*m_pReplica, 2);
    EXPECT_TRUE(m_ReplicaHandler.m_aulData.empty()); // nothing runs on the replica
    dispatcher.Update_PostActorComponents(0.1f);
    const std::vector<NetworkTestSession::tSent> batches = SentBatches(m_ClientSession);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].m_pPeer, nullptr);
    EXPECT_EQ(batches[0].m_iKind, 2);
    EXPECT_TRUE(dispatcher.GetPendingBatch().m_apEvents.empty());

    // The host fires them on its authority, in firing order.
    ASSERT_TRUE(DeliverNetworkTestDatagram(batches[0].m_aBytes, &m_HostSession.m_Other, Dispatcher(*m_pHostWorld)));
    EXPECT_THAT(m_Handler.m_aulData, ElementsAre(0u, 1u, 2u));

    // A batch for a replica on the receiving side, or an id nobody holds, fires nothing.
    m_ReplicaHandler.m_aulData.clear();
    // In the client world the same id belongs to a replica, so the same batch finds no authority
    // to fire on.
    ASSERT_TRUE(DeliverNetworkTestDatagram(batches[0].m_aBytes, &m_ClientSession.m_Host, dispatcher));
    EXPECT_TRUE(m_ReplicaHandler.m_aulData.empty());

    // With a session gone the queue is emptied all the same.
    m_pWorld->OnNetworkSessionDestroyed(&m_ClientSession);
    // The world was told of the end while the session object still exists. Its callback is removed
    // too, or the session's real destruction would notify a world that TearDown has already
    // deleted.
    m_ClientSession.RemoveDestroyCallback(m_pWorld.get());
    FireOn(*m_pReplica, 3);
    dispatcher.Update_PostActorComponents(0.1f);
    EXPECT_TRUE(dispatcher.GetPendingBatch().m_apEvents.empty());
    // Still the one batch from before: the queue was emptied, but the last trigger was not sent.
    EXPECT_EQ(SentBatches(m_ClientSession).size(), 1u);
}

TEST_F(TriggerForwardingTest, APeersForwardedTriggerFiresNothingUnlessEveryPartIsRight)
{
    MXWorldComponent_NetworkTriggerDispatcher& host = Dispatcher(*m_pHostWorld);
    MXActorTrigger_TriggerShapeContact_Payload payload;
    // Only the data value is set. The actor to fire on comes from the event around the payload,
    // not from the payload's own id fields.
    payload.m_ulData = 7;
    MXIOStream_MemoryDynamic stream;
    MXReflectionInterface::GetInstance()->SerializeNetwork(
        &stream, &payload, MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType(), true);
    const std::vector<uint8_t> good(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
    // Starting from one good payload, a byte is added or cut off, so length is all that is wrong
    // with these two.
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
    const uint16_t trigger = MXActorTrigger_TriggerShapeContact::GetReflectedDataType()->GetNetworkTypeIndex();
    // This index is in the table and leads to a real class that is no trigger. 0x7FFF further down
    // lies far beyond the six entries and leads to no class at all.
    const uint16_t notATrigger = MXActorComponent_Object3D::GetReflectedDataType()->GetNetworkTypeIndex();
    // A heartbeat where the shape-contact payload belongs.
    MXNetworkMessage_S2P_Heartbeat heartbeat;
    MXIOStream_MemoryDynamic other;
    MXReflectionInterface::GetInstance()->SerializeNetwork(&other, &heartbeat,
                                                           MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType(), true);
    const std::vector<uint8_t> wrongPayload(other.GetBuffer(), other.GetBuffer() + other.GetSize());
    NetworkTestHandle stranger("stranger", 0xFFFF);

    struct tCase
    {
        const char* m_szWhat;
        MXPlatformNetworkPlayerHandle* m_pSender;
        uint16_t m_usActor;
        uint16_t m_usTriggerType;
        std::vector<uint8_t> m_aBlob;
    };
    const uint16_t id = m_pAuthority->m_usNetworkId;
    // Each case spoils one part and leaves the others right, so a case that fires points to the
    // check that let it through.
    const tCase cases[] = {
        {"a sender outside the session", &stranger, id, trigger, good},
        {"a class that is no trigger", &m_HostSession.m_Other, id, notATrigger, good},
        {"an unknown type id", &m_HostSession.m_Other, id, 0x7FFF, good},
        {"another payload type", &m_HostSession.m_Other, id, trigger, wrongPayload},
        {"bytes after the payload", &m_HostSession.m_Other, id, trigger, longer},
        {"a cut payload", &m_HostSession.m_Other, id, trigger, shorter},
        {"an id nobody holds", &m_HostSession.m_Other, static_cast<uint16_t>(id + 1), trigger, good},
    };
    MXTestLog log;
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_szWhat);
        DeliverNetworkTestDatagram(EncodeBatch(c.m_usActor, c.m_usTriggerType, c.m_aBlob), c.m_pSender, host);
        // The handler collects over all cases, so once one has fired, the later ones fail here
        // too. The first failing trace names the cause.
        EXPECT_TRUE(m_Handler.m_aulData.empty());
    }
    // The same batch from a member, whole and right, fires.
    DeliverNetworkTestDatagram(EncodeBatch(id, trigger, good), &m_HostSession.m_Other, host);
    EXPECT_THAT(m_Handler.m_aulData, ElementsAre(7u));
}
