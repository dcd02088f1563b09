// Effects played on an authority reach its replicas as small unreliable events, batched per frame and
// split to fit a packet; events for actors not built yet wait, key frames stop what the authority ended,
// and a peer can change the effects of no actor but its own.
#include "Geometry/MXHalfFloat.h"
#include "NetworkTestSession.h"
#include "Particles/MXProjectData_Core_EffectBank.h"
#include "TestLog.h"
#include "WorldTestSupport.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "world/MXWorldNetworkMessages.h"
#include "worldcomponents/MXWorldCode_NetworkEffectDispatcher.h"

#include <gmock/gmock.h>

namespace
{
// Builds the prefab record for component class T from its static type. The raw pointer goes
// straight into a prefab's component list, and the order of those calls is the order of the
// records.
template <typename T> MXProjectData_Core_Raw_ActorComponent* EffectDispatchComponentRecord()
{
    return new MXProjectData_Core_Raw_ActorComponent(*T::GetStaticType());
}

// Two worlds live in one process: m_pHostWorld holds the authority, and m_pWorld, from the base
// fixture, plays the client. They aren't connected. The host session only records what is sent,
// and a test decides when, and in whose name, those bytes reach the client, so loss, delay and
// false senders can be staged without a real network.
class EffectDispatchTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // Both switches are statics shared by every world in the process, so they are set before
        // either world is built.
        MXWorldImpl::s_bHibernationEnabled = false;
        MXWorldImpl::s_bActorSchedulingEnabled = false;
        MXDeclareWorldNetworkTypes();
        m_Spark.m_strName = "dispatch_spark";
        m_Bank.m_strName = "dispatch_bank";
        m_Ref.m_pBank = &m_Bank;
        // Effect actors with a transform only: they end at once when stopped.
        MXProjectData_Core_Raw_ActorPrefab* fx = NewPrefab("fx", nullptr);
        fx->m_apComponents.push_back(EffectDispatchComponentRecord<MXActorComponent_Object3D>());
        // The effect has a prefab in its sustain phase only, so one running play amounts to one
        // actor, which is what the counts in the tests rely on.
        auto* entry = new MXProjectData_Core_Raw_EffectInstance;
        entry->m_pEffect = &m_Spark;
        entry->m_pEffectPhase[EFFECTPHASE_SUSTAIN].m_pPrefab = fx;
        m_Bank.m_apEffects.push_back(entry);

        std::vector<tNetworkTypeRecord> records;
        for (MXReflectedDataType* type :
             {MXNetwork_EffectEvents_P2P::GetReflectedDataType(), MXNetwork_EffectEvent::GetReflectedDataType(),
              MXNetwork_EffectKeyFrame_P2P::GetReflectedDataType(), MXNetwork_EffectKeyFrame_Entry::GetReflectedDataType(),
              MXNetwork_EffectStatus::GetReflectedDataType(), MXProjectData_Core_Raw_Effect::GetReflectedDataType(),
              MXProjectData_Core_Raw_EffectBank::GetReflectedDataType(),
              MXActorComponent_Object3D::GetReflectedDataType(), MXActorComponent_Effects::GetReflectedDataType()})
            records.push_back(NetworkTestTypeRecord(type));
        // The table belongs to the single reflection interface, so host and client share it, and a
        // type index written by one means the same type to the other. A type that is to be sent or
        // named in a build state has to be listed here before the worlds start talking.
        MXReflectionInterface::GetInstance()->SetNetworkTypeTable(records);
        // The same list of records is passed to both worlds, which is how each of them gets a
        // dispatcher. The worlds are given its address, so it has to outlive them.
        m_Extra.push_back(NewWorldCodeRecord(*MXWorldCode_NetworkEffectDispatcher::GetStaticType(), nullptr));

        // The host's authority carries the bank; its replica on the client gets it from the build state.
        m_HostSession.m_bHost = true;
        // The bytes of each send are kept because delivery to the client replays them through the
        // real decoding, rather than passing objects across.
        m_HostSession.m_bKeepBytes = true;
        m_pHostWorld = std::make_unique<MXWorldImpl>(m_pWorldData.get(), &m_Extra);
        m_pHostWorld->AttachNetworkSession(&m_HostSession);
        // A heartbeat from the other side makes it a peer that the host sends to. Without it the
        // host would be in a session with nobody to address, and queued events would be discarded
        // unsent.
        MXNetworkMessage_S2P_Heartbeat heartbeat;
        m_pHostWorld->OnNetworkDatagram(&m_HostSession.m_Other, &heartbeat,
                                        MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType());
        MXProjectData_Core_Raw_ActorPrefab* owner = NewPrefab("owner", nullptr);
        owner->m_apComponents.push_back(EffectDispatchComponentRecord<MXActorComponent_Object3D>());
        owner->m_apComponents.push_back(EffectDispatchComponentRecord<MXActorComponent_Effects>());
        // The network role is passed by address, so it needs a named variable.
        const int32_t authority = ACTOR_NETWORK_AUTHORITY;
        m_pAuthority = m_pHostWorld->CreateActor(owner, nullptr, nullptr, true, &authority, false);
        ASSERT_NE(m_pAuthority, nullptr);
        m_pAuthorityEffects = m_pAuthority->GetComponent<MXActorComponent_Effects>();
        m_pAuthorityEffects->AddEffectBank(&m_Ref);

        MXWorldImpl& client = BuildWorld(&m_Extra);
        client.AttachNetworkSession(&m_ClientSession);
        // An empty initial state is enough to count as having received the world state. The
        // client's world holds no replica after it; tests that need one call BuildReplica.
        MXNetworkMessage_S2P_InitialWorldState state;
        client.OnNetworkDatagram(&m_ClientSession.m_Host, &state,
                                 MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType());
    }
    void TearDown() override
    {
        // The worlds go first, since they were built from the records deleted next. The type table
        // is emptied afterwards because the reflection interface outlives the test and would carry
        // the entries into the next one.
        m_pHostWorld.reset();
        m_pWorld.reset();
        for (MXProjectData_Core_Raw_ActorWorldCode* record : m_Extra)
            delete record;
        MXReflectionInterface::GetInstance()->SetNetworkTypeTable({});
        WorldTest::TearDown();
    }

    // The client learns of the authority from a keyframe, as from the host.
    MXActorEntry* BuildReplica()
    {
        // The key frame is filled by hand from the living authority: its network id, then for each
        // component a type index and that component's own build data. Both are appended in one
        // loop, so the table and the data stay in the same order for the reader.
        MXNetworkMessage_Keyframe_UpdateWorldState keyframe;
        tNetworkBuild_ActorState& build = keyframe.m_aActiveActors.emplace_back();
        build.m_usActorNetworkId = m_pAuthority->m_usNetworkId;
        for (MXActorComponentCode* component : m_pAuthority->GetComponents())
        {
            // The component's type name is used to find its reflected type, whose network index is
            // what travels. This works only for components listed in the table from SetUp.
            build.m_ausComponentTable.push_back(
                MXReflectionInterface::GetInstance()->FindDataType(component->GetType()->m_strName.c_str())->GetNetworkTypeIndex());
            component->WriteNetworkBuild(build);
        }
        m_pWorld->OnNetworkDatagram(&m_ClientSession.m_Host, &keyframe,
                                    MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType());
        // The replica is looked up under the authority's id, which both worlds share. The result
        // is null if the client didn't build the actor, so the caller checks it where that
        // matters.
        return m_pWorld->GetActorByNetworkId(m_pAuthority->m_usNetworkId);
    }
    static MXWorldCode_NetworkEffectDispatcher& Dispatcher(MXWorldImpl& world)
    {
        // The lookup is by exact type, which makes the static_cast valid. The result is used
        // without a null check, so the world must have been built with m_Extra.
        return *static_cast<MXWorldCode_NetworkEffectDispatcher*>(
            world.GetWorldCode(*MXWorldCode_NetworkEffectDispatcher::GetStaticType()));
    }
    // Returns copies of the host's sends of one type, so a result stays usable after m_aSent has
    // been cleared.
    std::vector<NetworkTestSession::tSent> Sent(MXReflectedDataType* type) const
    {
        std::vector<NetworkTestSession::tSent> out;
        for (const NetworkTestSession::tSent& sent : m_HostSession.m_aSent)
            if (sent.m_pType == type)
                out.push_back(sent);
        return out;
    }
    // What the host sent since the last call, delivered to the client as from the host.
    void DeliverToClient(MXPlatformNetworkPlayerHandle* from = nullptr)
    {
        for (const NetworkTestSession::tSent& sent : m_HostSession.m_aSent)
        {
            if (sent.m_pType == MXNetwork_EffectEvents_P2P::GetReflectedDataType() ||
                sent.m_pType == MXNetwork_EffectKeyFrame_P2P::GetReflectedDataType())
            {
                // True here means that the datagram was decoded and handed over, not that its
                // events were accepted: deliveries from a wrong sender also pass this check, and
                // their refusal has to be tested by its effects.
                EXPECT_TRUE(DeliverNetworkTestDatagram(sent.m_aBytes, from ? from : &m_ClientSession.m_Host,
                                                       Dispatcher(*m_pWorld)));
            }
        }
        // Clearing includes the sends of other types, which were skipped above and are dropped. A
        // later call therefore delivers only what is new, and a test that wants a replay has to
        // put the sends back first.
        m_HostSession.m_aSent.clear();
    }
    static size_t CountActors(const MXActorComponent_Effects& effects, const MXProjectData_Core_Raw_Effect& effect)
    {
        // Actors already queued for destruction stay in the effect's list until the world removes
        // them, so they count as zero. An effect that was just stopped thus reads as 0 without a
        // world update, and one that isn't running adds nothing.
        size_t count = 0;
        for (const auto& map : effects.GetRunningEffects())
            if (auto it = map.find(&effect); it != map.end())
                for (MXActorEntry* actor : it->second->m_apEffectActors)
                    count += actor->m_bDestructionQueued ? 0 : 1;
        return count;
    }

    // The effect, the bank and the reference point at each other by address and are used by both
    // worlds. As plain members they are destroyed only after TearDown has reset those worlds.
    MXProjectData_Core_Raw_Effect m_Spark;
    MXProjectData_Core_Raw_EffectBank m_Bank;
    MXProjectData_Core_Raw_EffectBank_Ref m_Ref;
    MXArray<MXProjectData_Core_Raw_ActorWorldCode*> m_Extra;
    NetworkTestSession m_HostSession;
    NetworkTestSession m_ClientSession;
    std::unique_ptr<MXWorldImpl> m_pHostWorld;
    // The authority and its effects component belong to the host world. Both pointers dangle once
    // that actor is destroyed, even if the world itself lives on.
    MXActorEntry* m_pAuthority = nullptr;
    MXActorComponent_Effects* m_pAuthorityEffects = nullptr;
};
} // namespace

// Golden bytes: a play with default flags is the type id, mask 0x0047, the id, the kind, the effect's
// index and the half of 1.0.
TEST_F(EffectDispatchTest, APlayEventTravelsAsElevenBytesWithItsDefaultsLeftOut)
{
    MXWorldCode_NetworkEffectDispatcher& dispatcher = Dispatcher(*m_pHostWorld);
    dispatcher.QueuePlayEffect(m_pAuthority, &m_Spark, false, 1.0f, 0.0f, false);
    ASSERT_EQ(dispatcher.GetQueuedEvents().size(), 1u);
    MXIOStream_MemoryDynamic stream;
    MXReflectionInterface::GetInstance()->SerializeNetwork(&stream, dispatcher.GetQueuedEvents()[0].get(),
                                                           MXNetwork_EffectEvent::GetReflectedDataType(), true);
    // Type, actor and effect indices are read at run time, so the test fixes the layout of the
    // bytes and not the numbers that happen to be assigned.
    const uint16_t type = MXNetwork_EffectEvent::GetReflectedDataType()->GetNetworkTypeIndex();
    const uint16_t id = m_pAuthority->m_usNetworkId;
    const uint16_t effect = static_cast<uint16_t>(MXProjectData_Core_Raw_Effect::GetReflectedDataType()->GetXRefIndex(&m_Spark));
    // Numbers are written low byte first. The four bits set in 0x47 match the four values that
    // follow the mask: 2 bytes of id, 1 of kind, 2 of effect index and 2 of half float, 0x3C00 for
    // 1.0. With 2 bytes of type and 2 of mask this makes 11.
    const std::vector<uint8_t> expected = {uint8_t(type), uint8_t(type >> 8), 0x47, 0x00, uint8_t(id), uint8_t(id >> 8),
                                           10, uint8_t(effect), uint8_t(effect >> 8), 0x00, 0x3C};
    EXPECT_EQ(std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()), expected);
}

TEST_F(EffectDispatchTest, AnAuthorityEffectPlaysOnTheReplicaAndAKeyFrameStopsWhatTheAuthorityEnded)
{
    MXActorEntry* replica = BuildReplica();
    ASSERT_NE(replica, nullptr);
    auto* replicaEffects = replica->GetComponent<MXActorComponent_Effects>();
    ASSERT_NE(replicaEffects, nullptr);
    // Nothing in the test gives the client the bank directly, so it can only have come through the
    // build data written by the effects component.
    ASSERT_EQ(replicaEffects->m_apEffectBanks.size(), 1u);

    m_pAuthorityEffects->PlayEffect(&m_Spark, false, 1.0f, 0.0f, false, true, false);
    EXPECT_EQ(CountActors(*m_pAuthorityEffects, m_Spark), 1u);
    // Playing only queues the event; this update is what sends it. The local effect is already
    // running on the authority before anything has gone out.
    Dispatcher(*m_pHostWorld).Update_PostActorComponents(0.1f);
    EXPECT_EQ(Sent(MXNetwork_EffectEvents_P2P::GetReflectedDataType()).size(), 1u);
    EXPECT_EQ(Sent(MXNetwork_EffectKeyFrame_P2P::GetReflectedDataType()).size(), 1u); // the first goes at once
    DeliverToClient();
    EXPECT_EQ(CountActors(*replicaEffects, m_Spark), 1u);

    // The stop is lost; the next key frame, 2 s later, ends the replica's instance by fading it out.
    m_pAuthorityEffects->StopEffect(&m_Spark, true, false);
    // The entry is brought up to date with what the authority still runs, which is now nothing. It
    // must still go out once in that state, since it is what tells the replica to stop, and it is
    // dropped only after that, as the empty list below shows.
    Dispatcher(*m_pHostWorld).RefreshKeyFrameEntry(m_pAuthority);
    // The time since the last key frame adds up over the calls: 1.0 s is too early, and 1.0 + 1.1
    // = 2.1 s passes the 2 s mark.
    Dispatcher(*m_pHostWorld).Update_PostActorComponents(1.0f);
    EXPECT_TRUE(Sent(MXNetwork_EffectKeyFrame_P2P::GetReflectedDataType()).empty());
    Dispatcher(*m_pHostWorld).Update_PostActorComponents(1.1f);
    EXPECT_EQ(Sent(MXNetwork_EffectKeyFrame_P2P::GetReflectedDataType()).size(), 1u);
    EXPECT_TRUE(Dispatcher(*m_pHostWorld).GetKeyFrameEntries().empty());
    DeliverToClient();
    EXPECT_EQ(CountActors(*replicaEffects, m_Spark), 0u);

    // A positioned play arrives at half precision: 100000 becomes 99968.
    const size_t before = m_pWorld->GetAllActors().size();
    // Between 65536 and 131072 a half with 10 fraction bits moves in steps of 64. 100000 / 64 is
    // 1562.5, and 1562 * 64 gives 99968. The usual half format ends at 65504, so this one uses its
    // top exponent for ordinary numbers too. The values 2.5 and -3 survive exactly.
    Dispatcher(*m_pHostWorld).QueuePlayEffectAtPosition(m_pAuthority, {100000.0f, 2.5f, -3.0f}, &m_Spark);
    Dispatcher(*m_pHostWorld).Update_PostActorComponents(0.1f);
    DeliverToClient();
    // The assert also guards the next line: the last actor in the list is the effect's only if
    // exactly one was added.
    ASSERT_EQ(m_pWorld->GetAllActors().size(), before + 1);
    EXPECT_EQ(m_pWorld->GetAllActors().back()->m_vPosition, MXVector3(99968.0f, 2.5f, -3.0f));
}

TEST_F(EffectDispatchTest, EventsGoOutInBatchesOf151AndNeverLargerThanOnePacket)
{
    MXWorldCode_NetworkEffectDispatcher& dispatcher = Dispatcher(*m_pHostWorld);
    dispatcher.Update_PostActorComponents(0.1f);
    EXPECT_TRUE(Sent(MXNetwork_EffectEvents_P2P::GetReflectedDataType()).empty()); // no events, no datagram

    // 152 is the smallest number that overflows one batch. These events are small enough for the
    // limit on their number to be reached before the limit on bytes.
    for (int i = 0; i < 152; ++i)
        dispatcher.QueueSetParticleCustomValue0(m_pAuthority, 0.0f);
    m_HostSession.m_aSent.clear();
    dispatcher.Update_PostActorComponents(0.1f);
    std::vector<NetworkTestSession::tSent> sent = Sent(MXNetwork_EffectEvents_P2P::GetReflectedDataType());
    ASSERT_EQ(sent.size(), 2u);
    // Skips the two bytes of the type id and reads the number of events as 32 bits, low byte
    // first: 151 arrives as 0x97, 0, 0, 0. The shifts bind tighter than the ors, so no parentheses
    // are needed.
    const auto countOf = [](const NetworkTestSession::tSent& datagram)
    { return datagram.m_aBytes[2] | datagram.m_aBytes[3] << 8 | datagram.m_aBytes[4] << 16 | datagram.m_aBytes[5] << 24; };
    EXPECT_EQ(countOf(sent[0]), 151);
    EXPECT_EQ(countOf(sent[1]), 1);
    EXPECT_EQ(sent[0].m_pPeer, &m_HostSession.m_Other);
    EXPECT_EQ(sent[0].m_iKind, 0);

    // Events with every member set are split by their bytes.
    for (int i = 0; i < 151; ++i)
        dispatcher.QueuePlayEffectAtPosition(m_pAuthority, {1.0f, 2.0f, 3.0f}, &m_Spark);
    m_HostSession.m_aSent.clear();
    dispatcher.Update_PostActorComponents(0.1f);
    sent = Sent(MXNetwork_EffectEvents_P2P::GetReflectedDataType());
    // The exact number of datagrams depends on the encoded size of an event, so only the split
    // itself is required. The sum below shows that no event was lost or sent twice at a boundary.
    ASSERT_GE(sent.size(), 2u);
    int total = 0;
    for (const NetworkTestSession::tSent& datagram : sent)
    {
        EXPECT_LE(datagram.m_aBytes.size(), MXWorldCode_NetworkEffectDispatcher::kMaxDatagramBytes);
        total += countOf(datagram);
    }
    EXPECT_EQ(total, 151);
}

TEST_F(EffectDispatchTest, OnlyAuthoritiesQueueAndEventsWaitForASessionAndAWorldState)
{
    MXActorEntry* replica = BuildReplica();
    MXWorldCode_NetworkEffectDispatcher& client = Dispatcher(*m_pWorld);
    // The client holds only a replica of this actor, so the call is ignored, and so is the next
    // one for a null actor. Neither leaves a queued event or a key-frame entry behind.
    client.QueueStopEffect(replica, &m_Spark, false);
    client.QueuePlayEffect(nullptr, &m_Spark, false, 1.0f, 0.0f, false);
    EXPECT_TRUE(client.GetQueuedEvents().empty());
    EXPECT_TRUE(client.GetKeyFrameEntries().empty());

    // A client whose world state has not come yet keeps what it queued.
    MXWorldImpl& waiting = *m_pHostWorld;
    // The session object lives on in the fixture, so its end is acted out: the world is told
    // directly, and its callback is taken off the session by hand before the world is attached
    // again later.
    waiting.OnNetworkSessionDestroyed(&m_HostSession);
    m_HostSession.RemoveDestroyCallback(&waiting);
    Dispatcher(waiting).QueueStopEffect(m_pAuthority, &m_Spark, false);
    Dispatcher(waiting).Update_PostActorComponents(0.1f);
    EXPECT_EQ(Dispatcher(waiting).GetQueuedEvents().size(), 1u);
    // Back in a session with nobody to send to, they go unsent.
    waiting.AttachNetworkSession(&m_HostSession);
    m_HostSession.m_aSent.clear();
    Dispatcher(waiting).Update_PostActorComponents(0.1f);
    EXPECT_TRUE(Dispatcher(waiting).GetQueuedEvents().empty());
    EXPECT_TRUE(Sent(MXNetwork_EffectEvents_P2P::GetReflectedDataType()).empty());
}

namespace
{
// The actor ids of the effect events and key-frame entries delivered to it.
struct tEffectIdsHeard : MXNetworkDatagramCallback
{
    // Takes the dispatcher's place as receiver, so that sent bytes can be decoded without acting
    // on them. The type is compared before each cast because the object arrives as void*. Only ids
    // are copied, one per event in arrival order and with repeats, so nothing refers to the object
    // afterwards.
    void OnNetworkDatagram(MXPlatformNetworkPlayerHandle*, void* object, MXReflectedDataType* type) override
    {
        if (type == MXNetwork_EffectEvents_P2P::GetReflectedDataType())
            for (const MXNetwork_EffectEvent* event : static_cast<MXNetwork_EffectEvents_P2P*>(object)->m_apEvents)
                m_ausEvents.push_back(event->m_usActorNetworkId);
        if (type == MXNetwork_EffectKeyFrame_P2P::GetReflectedDataType())
            for (const MXNetwork_EffectKeyFrame_Entry* entry :
                 static_cast<MXNetwork_EffectKeyFrame_P2P*>(object)->m_apEntries)
                m_ausKeyFrame.push_back(entry->m_usActorNetworkId);
    }
    std::vector<uint16_t> m_ausEvents;
    std::vector<uint16_t> m_ausKeyFrame;
};
} // namespace

// What waited for the session goes out only for the actors still ours when it is sent: a client's world,
// built before the host's state came, had authorities of its own under ids the host's actors then took,
// and the host refused their effects with a warning.
TEST_F(EffectDispatchTest, WhatWaitedForTheSessionGoesOutOnlyForActorsThatAreStillOurs)
{
    MXWorldImpl& waiting = *m_pHostWorld;
    waiting.OnNetworkSessionDestroyed(&m_HostSession);
    m_HostSession.RemoveDestroyCallback(&waiting);
    MXProjectData_Core_Raw_ActorPrefab* owner = NewPrefab("kept_owner", nullptr);
    owner->m_apComponents.push_back(EffectDispatchComponentRecord<MXActorComponent_Object3D>());
    owner->m_apComponents.push_back(EffectDispatchComponentRecord<MXActorComponent_Effects>());
    const int32_t authority = ACTOR_NETWORK_AUTHORITY;
    // A second authority is created while the world has no session. It has the same components and
    // bank as the first, so the two differ only in which one survives.
    MXActorEntry* kept = waiting.CreateActor(owner, nullptr, nullptr, true, &authority, false);
    ASSERT_NE(kept, nullptr);
    kept->GetComponent<MXActorComponent_Effects>()->AddEffectBank(&m_Ref);
    // The id is copied now because the actor is destroyed before the id is needed again.
    const uint16_t gone = m_pAuthority->m_usNetworkId;
    m_pAuthorityEffects->PlayEffect(&m_Spark, false, 1.0f, 0.0f, false, true, false);
    kept->GetComponent<MXActorComponent_Effects>()->PlayEffect(&m_Spark, false, 1.0f, 0.0f, false, true, false);
    // Each has its bank's announcement and the play waiting, and its key-frame entry.
    const auto waitingFor = [&](uint16_t id)
    {
        // Searches the queue as it is at the time of the call, so the number for the kept actor
        // has to be taken before the send empties the queue.
        return std::count_if(Dispatcher(waiting).GetQueuedEvents().begin(), Dispatcher(waiting).GetQueuedEvents().end(),
                             [&](const auto& event) { return event->m_usActorNetworkId == id; });
    };
    // Without something waiting for the actor that is about to go, its absence from the sent
    // events would prove nothing.
    ASSERT_GT(waitingFor(gone), 0);
    const auto keptEvents = waitingFor(kept->m_usNetworkId);
    ASSERT_GT(keptEvents, 0);
    ASSERT_EQ(Dispatcher(waiting).GetKeyFrameEntries().size(), 2u);
    // Destruction is only queued here, and the zero-length update carries it out. Its events were
    // queued before that, so they have to be filtered when they are sent.
    waiting.QueueActorDestruction(m_pAuthority);
    waiting.Update(0.0f);
    ASSERT_EQ(waiting.GetActorByNetworkId(gone), nullptr);

    // In a session again, with a peer to send to.
    waiting.AttachNetworkSession(&m_HostSession);
    // The peer has to be known again before the update; otherwise the queue would be emptied
    // without sending and the check on the kept actor would fail.
    MXNetworkMessage_S2P_Heartbeat heartbeat;
    waiting.OnNetworkDatagram(&m_HostSession.m_Other, &heartbeat, MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType());
    m_HostSession.m_aSent.clear();
    Dispatcher(waiting).Update_PostActorComponents(0.1f);
    tEffectIdsHeard heard;
    for (const NetworkTestSession::tSent& sent : m_HostSession.m_aSent)
    {
        if (sent.m_pType == MXNetwork_EffectEvents_P2P::GetReflectedDataType() ||
            sent.m_pType == MXNetwork_EffectKeyFrame_P2P::GetReflectedDataType())
        {
            EXPECT_TRUE(DeliverNetworkTestDatagram(sent.m_aBytes, &m_ClientSession.m_Host, heard));
        }
    }
    // The expected list is the kept id repeated once per event that waited, so it catches a lost
    // event as well as one sent for the destroyed actor.
    EXPECT_EQ(heard.m_ausEvents, std::vector<uint16_t>(static_cast<size_t>(keptEvents), kept->m_usNetworkId));
    EXPECT_THAT(heard.m_ausKeyFrame, testing::ElementsAre(kept->m_usNetworkId));
    EXPECT_TRUE(Dispatcher(waiting).GetQueuedEvents().empty());
    // The actor was destroyed above, so the fixture's pointer is cleared rather than left
    // dangling.
    m_pAuthority = nullptr;
}

TEST_F(EffectDispatchTest, EventsForAnActorNotBuiltYetWaitUpToTenSecondsInArrivalOrder)
{
    MXWorldCode_NetworkEffectDispatcher& client = Dispatcher(*m_pWorld);
    // The client has no replica yet, so what is delivered for this id has nothing to act on and is
    // held back.
    m_pAuthorityEffects->PlayEffect(&m_Spark, false, 1.0f, 0.0f, false, true, false);
    Dispatcher(*m_pHostWorld).Update_PostActorComponents(0.1f);
    DeliverToClient();
    EXPECT_GT(client.CountPendingEvents(), 0u);
    client.PreUpdate(4.0f);
    MXActorEntry* replica = BuildReplica();
    // Pending events are tried again in PreUpdate. About 4.1 s have passed, well within the limit,
    // so the play is applied once the actor exists, and the pending list is empty afterwards.
    client.PreUpdate(0.1f);
    EXPECT_EQ(client.CountPendingEvents(), 0u);
    EXPECT_EQ(CountActors(*replica->GetComponent<MXActorComponent_Effects>(), m_Spark), 1u);

    // One that waited longer than 10 seconds is dropped, and so is its list.
    m_pWorld->QueueActorDestruction(replica);
    m_pWorld->Update(0.0f);
    ASSERT_EQ(m_pWorld->GetActorByNetworkId(m_pAuthority->m_usNetworkId), nullptr);
    m_pAuthorityEffects->StopEffect(&m_Spark, false, true);
    Dispatcher(*m_pHostWorld).Update_PostActorComponents(0.1f);
    DeliverToClient();
    EXPECT_EQ(client.CountPendingEvents(), 1u);
    // One step of 10.5 s passes the limit of 10 s while the actor is still missing, so the event
    // is discarded and not applied to an actor built later.
    client.PreUpdate(10.5f);
    EXPECT_EQ(client.CountPendingEvents(), 0u);
}

// Every event names an actor: only the peer whose id block holds it may speak for its effects, and
// what waits for an actor is capped.
TEST_F(EffectDispatchTest, APeerChangesTheEffectsOfNoActorButItsOwn)
{
    MXActorEntry* replica = BuildReplica();
    auto* replicaEffects = replica->GetComponent<MXActorComponent_Effects>();
    m_pAuthorityEffects->PlayEffect(&m_Spark, false, 1.0f, 0.0f, false, true, false);
    Dispatcher(*m_pHostWorld).Update_PostActorComponents(0.1f);
    // A copy of all that was sent, key frame included. It is put back into the session before each
    // replay because DeliverToClient clears the list.
    std::vector<NetworkTestSession::tSent> play = m_HostSession.m_aSent;

    MXTestLog log;
    NetworkTestHandle stranger("stranger", 0xFFFF);
    // Neither sender is the host, whose id block holds the actor. The casts give both list
    // elements one common pointer type, which the initializer list needs.
    for (MXPlatformNetworkPlayerHandle* sender : {static_cast<MXPlatformNetworkPlayerHandle*>(&m_ClientSession.m_Other),
                                                  static_cast<MXPlatformNetworkPlayerHandle*>(&stranger)})
    {
        m_HostSession.m_aSent = play;
        DeliverToClient(sender);
        EXPECT_EQ(CountActors(*replicaEffects, m_Spark), 0u);
    }
    // Refused events must not be kept as pending either, or they would be applied on a later
    // update after all.
    EXPECT_EQ(Dispatcher(*m_pWorld).CountPendingEvents(), 0u);

    // The host's own authority cannot be played, stopped or keyed by a client.
    m_HostSession.m_aSent = play;
    // The host now gets its own datagrams back in the name of the client. The number of effect
    // actors must stay at 1: 2 would mean that the play was repeated, and 0 that it was stopped.
    for (const NetworkTestSession::tSent& sent : play)
        DeliverNetworkTestDatagram(sent.m_aBytes, &m_HostSession.m_Other, Dispatcher(*m_pHostWorld));
    EXPECT_EQ(CountActors(*m_pAuthorityEffects, m_Spark), 1u);
    EXPECT_TRUE(Dispatcher(*m_pHostWorld).GetQueuedEvents().empty());

    // Events for ids the host may use but has not built wait, up to a cap per id.
    MXNetwork_EffectEvents_P2P flood;
    // Twice the cap is sent for a single id, so half of the events have to be turned away, and the
    // pending number must equal the cap exactly.
    for (uint32_t i = 0; i < 2 * MXWorldCode_NetworkEffectDispatcher::kMaxPendingPerActor; ++i)
    {
        auto* event = new MXNetwork_EffectEvent;
        event->m_usActorNetworkId = 0x3000;
        event->m_ucEventFlag = 4;
        flood.m_apEvents.push_back(event);
    }
    // The object is handed to the dispatcher directly, without encoding. The sender is the host
    // this time, so the events pass the check on ownership and it is the cap that limits them.
    Dispatcher(*m_pWorld).OnNetworkDatagram(&m_ClientSession.m_Host, &flood, MXNetwork_EffectEvents_P2P::GetReflectedDataType());
    EXPECT_EQ(Dispatcher(*m_pWorld).CountPendingEvents(), MXWorldCode_NetworkEffectDispatcher::kMaxPendingPerActor);
    EXPECT_GE(log.Count(3, "effect events of a peer were refused"), 1);

    // A release that asks to be sent on is applied and never sent on in our name.
    MXNetwork_EffectEvents_P2P release;
    auto* event = new MXNetwork_EffectEvent;
    event->m_usActorNetworkId = replica->m_usNetworkId;
    event->m_ucEventFlag = 7;
    event->m_pEffect = &m_Spark;
    release.m_apEvents.push_back(event);
    Dispatcher(*m_pWorld).OnNetworkDatagram(&m_ClientSession.m_Host, &release, MXNetwork_EffectEvents_P2P::GetReflectedDataType());
    // The replica exists, so the event doesn't have to wait. The client's own queue stays empty,
    // which keeps a received event from being echoed back into the session.
    EXPECT_TRUE(Dispatcher(*m_pWorld).GetQueuedEvents().empty());
}
