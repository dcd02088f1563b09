// World replication between peers: the records' bytes on the wire, replicas built from keyframes, the
// glide or snap of an update, peers dropping, and what a peer may not do to our world.
#include "Geometry/MXHalfFloat.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "NetworkTestSession.h"
#include "Reflection/MXNetworkTypeTable.h"
#include "Reflection/MXReflectionInterface.h"
#include "TestLog.h"
#include "WorldTestSupport.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "world/MXWorldNetworkMessages.h"

#include <gmock/gmock.h>

#include <cstring>

namespace
{
std::vector<uint8_t> ReplicationEncode(const void* object, MXReflectedDataType* type)
{
    MXIOStream_MemoryDynamic stream;
    MXReflectionInterface::GetInstance()->SerializeNetwork(&stream, object, type, false);
    return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

class ReplicationTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        MXDeclareWorldNetworkTypes();
        // Both peers' tables: the transform component, a record that is no component, the world's datagrams,
        // the motion component.
        std::vector<tNetworkTypeRecord> records(4);
        records[0].m_pType = MXActorComponent_Object3D::GetReflectedDataType();
        records[1].m_pType = MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType();
        records[2].m_pType = tNetwork_TransformQuantized::GetReflectedDataType();
        records[3].m_pType = MXActorComponent_Motion::GetReflectedDataType();
        MXReflectionInterface::GetInstance()->SetNetworkTypeTable(records);
    }
    void TearDown() override
    {
        MXReflectionInterface::GetInstance()->SetNetworkTypeTable({});
        WorldTest::TearDown();
    }

    // A joined client's world, empty, with the host's world state received.
    MXWorldImpl& JoinedWorld()
    {
        MXWorldImpl& world = BuildWorld();
        world.AttachNetworkSession(&m_Session);
        MXNetworkMessage_S2P_InitialWorldState state;
        world.OnNetworkDatagram(&m_Session.m_Host, &state, MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType());
        return world;
    }
    static tNetworkBuild_ActorState BuildState(uint16_t id, const MXVector3& at, std::vector<uint16_t> table = {0})
    {
        tNetworkBuild_ActorState state;
        state.m_usActorNetworkId = id;
        for (const uint16_t index : table)
            state.m_ausComponentTable.push_back(index);
        state.m_transform.m_usPosX = MXConvertFloatToHalf(at.x);
        state.m_transform.m_usPosY = MXConvertFloatToHalf(at.y);
        state.m_transform.m_usPosZ = MXConvertFloatToHalf(at.z);
        return state;
    }
    void SendKeyframe(MXWorldImpl& world, MXPlatformNetworkPlayerHandle* from, std::vector<tNetworkBuild_ActorState> states,
                      std::vector<uint16_t> deleted = {})
    {
        MXNetworkMessage_Keyframe_UpdateWorldState keyframe;
        for (const tNetworkBuild_ActorState& state : states)
            keyframe.m_aActiveActors.push_back(state);
        for (const uint16_t id : deleted)
            keyframe.m_ausDeletedActors.push_back(id);
        world.OnNetworkDatagram(from, &keyframe, MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType());
    }
    void SendUpdate(MXWorldImpl& world, MXPlatformNetworkPlayerHandle* from, uint16_t id, const MXVector3& at)
    {
        MXNetworkMessage_UpdateWorldState message;
        tNetworkUpdate_ActorState update;
        update.m_usActorNetworkId = id;
        update.m_transform = BuildState(id, at).m_transform;
        update.m_ulDirtyMask = 0xFFFFFFFFu;
        message.m_aUpdateActors.push_back(update);
        message.m_bIsLastUpdate = true;
        world.OnNetworkDatagram(from, &message, MXNetworkMessage_UpdateWorldState::GetReflectedDataType());
    }

    NetworkTestSession m_Session;
};
} // namespace

// Golden bytes: the change mask comes first, then only the members that differ from a fresh record.
TEST(ReplicationRecords, DefaultRecordsTravelAsTheirMaskAloneAndChangedMembersFollowIt)
{
    MXDeclareWorldNetworkTypes();
    tNetwork_TransformQuantized transform;
    EXPECT_EQ(ReplicationEncode(&transform, tNetwork_TransformQuantized::GetReflectedDataType()),
              (std::vector<uint8_t>{0x00, 0x00}));
    transform.m_usPosY = 0x3C00; // 1.0
    transform.m_cRoll = -1;
    EXPECT_EQ(ReplicationEncode(&transform, tNetwork_TransformQuantized::GetReflectedDataType()),
              (std::vector<uint8_t>{0x02, 0x01, 0x00, 0x3C, 0xFF}));

    tNetworkUpdate_ActorState update;
    EXPECT_EQ(ReplicationEncode(&update, tNetworkUpdate_ActorState::GetReflectedDataType()),
              (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00}));
    // The actor id is bit 3; the keyframe countdown and the dirty mask never travel.
    update.m_usActorNetworkId = 0x0102;
    update.m_fKeyframeCountdown = 5.0f;
    EXPECT_EQ(ReplicationEncode(&update, tNetworkUpdate_ActorState::GetReflectedDataType()),
              (std::vector<uint8_t>{0x08, 0x00, 0x00, 0x00, 0x02, 0x01}));
}

TEST_F(ReplicationTest, AKeyframeBuildsAReplicaThatGlidesNearAndSnapsFarAndAKeyframeRemovesIt)
{
    MXWorldImpl& world = JoinedWorld();
    EXPECT_TRUE(world.IsClientWorld());
    EXPECT_TRUE(world.IsWorldStateReady());
    SendKeyframe(world, &m_Session.m_Host, {BuildState(7, {100, 0, 0})});
    MXActorEntry* replica = world.GetActorByNetworkId(7);
    ASSERT_NE(replica, nullptr);
    EXPECT_TRUE(replica->IsReplica());
    ASSERT_EQ(replica->GetComponents().size(), 1u);
    auto* transform = replica->GetComponent<MXActorComponent_Object3D>();
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->m_vPosition, MXVector3(100, 0, 0));

    // The first update of an id snaps; the next one, 500 units on, glides over twice the update gap.
    SendUpdate(world, &m_Session.m_Host, 7, {200, 0, 0});
    world.Update(0.05f);
    EXPECT_EQ(transform->m_vPosition, MXVector3(200, 0, 0));
    world.Update(0.1f);
    SendUpdate(world, &m_Session.m_Host, 7, {700, 0, 0});
    world.Update(0.1f);
    EXPECT_GT(transform->m_vPosition.x, 200.0f);
    EXPECT_LT(transform->m_vPosition.x, 700.0f);
    world.Update(1.0f);
    EXPECT_FLOAT_EQ(transform->m_vPosition.x, 700.0f);
    // 3,000 units away: beyond 2,000 it snaps at once.
    SendUpdate(world, &m_Session.m_Host, 7, {3700, 0, 0});
    world.Update(0.01f);
    EXPECT_FLOAT_EQ(transform->m_vPosition.x, 3700.0f);
    // A stopped clock moves nothing and divides by nothing.
    world.Update(0.0f);
    EXPECT_TRUE(std::isfinite(world.GetReplicationRecord(7)->m_vVelocity.x));

    SendKeyframe(world, &m_Session.m_Host, {}, {7});
    world.Update(0.01f);
    EXPECT_EQ(world.GetActorByNetworkId(7), nullptr);
    EXPECT_TRUE(world.GetAllActors().empty());
}

// The replica's motion takes the velocity of its glide and moves nothing itself; a step too small to divide
// by leaves the last velocity.
TEST_F(ReplicationTest, AReplicasMotionCarriesTheVelocityOfItsGlide)
{
    MXWorldImpl& world = JoinedWorld();
    SendKeyframe(world, &m_Session.m_Host, {BuildState(7, {100, 0, 0}, {0, 3})});
    MXActorEntry* replica = world.GetActorByNetworkId(7);
    ASSERT_NE(replica, nullptr);
    auto* motion = replica->GetComponent<MXActorComponent_Motion>();
    ASSERT_NE(motion, nullptr);
    SendUpdate(world, &m_Session.m_Host, 7, {200, 0, 0});
    world.Update(0.05f);
    world.Update(0.1f);
    SendUpdate(world, &m_Session.m_Host, 7, {700, 0, 0});
    world.Update(0.1f);
    const MXActorComponent_Object3D* transform = replica->GetComponent<MXActorComponent_Object3D>();
    EXPECT_GT(motion->m_vVelocity.x, 0.0f);
    EXPECT_EQ(motion->m_vVelocity, world.GetReplicationRecord(7)->m_vVelocity);
    const float x = transform->m_vPosition.x;
    world.Update(1e-40f);
    EXPECT_FALSE(std::isfinite(world.GetReplicationRecord(7)->m_vVelocity.x));
    EXPECT_TRUE(std::isfinite(motion->m_vVelocity.x));
    EXPECT_GT(motion->m_vVelocity.x, 0.0f);
    EXPECT_EQ(transform->m_vPosition.x, x);
}

TEST_F(ReplicationTest, APeersWordNeitherBuildsNorChangesWhatIsNotItsOwn)
{
    MXWorldImpl& world = JoinedWorld();
    MXTestLog log;
    struct tCase
    {
        const char* m_szWhat;
        MXPlatformNetworkPlayerHandle* m_pFrom;
        tNetworkBuild_ActorState m_State;
    };
    const tCase cases[] = {
        {"an id at the top of the space", &m_Session.m_Host, BuildState(0xFFFE, {})},
        {"the absent id", &m_Session.m_Host, BuildState(0xFFFF, {})},
        {"an id of our own block", &m_Session.m_Host, BuildState(0x4001, {})},
        {"another client names the host's id", &m_Session.m_Other, BuildState(5, {})},
        {"a client beyond its 2,048 ids", &m_Session.m_Other, BuildState(0x4800 + 0x800, {})},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szWhat);
        SendKeyframe(world, test.m_pFrom, {test.m_State});
        EXPECT_EQ(world.GetActorByNetworkId(test.m_State.m_usActorNetworkId), nullptr);
        EXPECT_TRUE(world.GetAllActors().empty());
    }

    // A component table that names datagram records instead of components builds a replica of components
    // only, with a warning per refused entry.
    SendKeyframe(world, &m_Session.m_Other, {BuildState(0x4801, {50, 0, 0}, {1, 2, 0, 999})});
    MXActorEntry* replica = world.GetActorByNetworkId(0x4801);
    ASSERT_NE(replica, nullptr);
    ASSERT_EQ(replica->GetComponents().size(), 1u);
    EXPECT_NE(replica->GetComponent<MXActorComponent_Object3D>(), nullptr);
    EXPECT_EQ(log.Count("which is no component"), 2);

    // Updates for an actor of another peer change nothing.
    SendUpdate(world, &m_Session.m_Host, 0x4801, {900, 0, 0});
    world.Update(0.1f);
    EXPECT_EQ(replica->GetComponent<MXActorComponent_Object3D>()->m_vPosition, MXVector3(50, 0, 0));

    // Only the host ends or replaces the world.
    MXNetworkMessage_S2P_WorldDestroyed destroyed;
    world.OnNetworkDatagram(&m_Session.m_Other, &destroyed, MXNetworkMessage_S2P_WorldDestroyed::GetReflectedDataType());
    MXNetworkMessage_S2P_InitialWorldState state;
    state.m_pWorld = m_pWorldData.get();
    world.OnNetworkDatagram(&m_Session.m_Other, &state, MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType());
    EXPECT_EQ(world.GetActorByNetworkId(0x4801), replica);
    EXPECT_TRUE(world.IsWorldStateReady());
    world.OnNetworkDatagram(&m_Session.m_Host, &destroyed, MXNetworkMessage_S2P_WorldDestroyed::GetReflectedDataType());
    EXPECT_EQ(world.GetActorByNetworkId(0x4801), nullptr);
    EXPECT_FALSE(world.IsWorldStateReady());
}

TEST_F(ReplicationTest, ADroppedPeersReplicasGoAndItsStateWithThem)
{
    MXWorldImpl& world = JoinedWorld();
    SendKeyframe(world, &m_Session.m_Host, {BuildState(3, {})});
    SendKeyframe(world, &m_Session.m_Other, {BuildState(0x4803, {})});
    ASSERT_EQ(world.GetAllActors().size(), 2u);
    ASSERT_NE(world.FindPeerState(&m_Session.m_Other), nullptr);

    world.OnNetworkDatagram(&m_Session.m_Other, nullptr, MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType());
    EXPECT_EQ(world.FindPeerState(&m_Session.m_Other), nullptr) << "no empty entry stays behind";
    world.Update(0.1f);
    ASSERT_EQ(world.GetAllActors().size(), 1u);
    EXPECT_EQ(world.GetActorByNetworkId(3), world.GetAllActors().front());
    // The host's heartbeats keep coming: the world answers and its peers still work.
    MXNetworkMessage_S2P_Heartbeat heartbeat;
    world.OnNetworkDatagram(&m_Session.m_Host, &heartbeat, MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType());
    EXPECT_EQ(m_Session.CountSent(MXNetworkMessage_P2P_Heartbeat_Discovery::GetReflectedDataType()), 1u);
}

TEST_F(ReplicationTest, OnlyAJoinedClientsWorldLacksAuthority)
{
    MXWorld& offline = BuildWorld();
    EXPECT_TRUE(offline.HasAuthority());
    std::vector<MXPlatformNetworkPlayerHandle*> peers;
    offline.GetConnectedPeers(peers);
    EXPECT_TRUE(peers.empty());
    MXWorld& client = JoinedWorld();
    EXPECT_FALSE(client.HasAuthority());
    client.GetConnectedPeers(peers);
    EXPECT_FALSE(peers.empty());
}

TEST_F(ReplicationTest, AfterTheMarksAreResetEveryAuthorityIsSentInFullAgain)
{
    m_Session.m_bHost = true;
    m_pWorldData->m_pDefaultLayer->m_apActors.push_back(NewEntry("a", {10, 0, 0}, "A"));
    MXWorldImpl& impl = BuildWorld();
    impl.AttachNetworkSession(&m_Session);
    impl.OnNetworkDatagram(&m_Session.m_Other, nullptr,
                           MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType());
    MXNetworkMessage_S2P_Heartbeat heartbeat;
    impl.OnNetworkDatagram(&m_Session.m_Other, &heartbeat,
                           MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType());
    MXWorld& world = impl;
    EXPECT_TRUE(world.HasAuthority());
    world.Update(0.2f);
    ASSERT_EQ(impl.GetAllActors().size(), 1u);
    MXTestCode* code = impl.GetAllActors()[0]->GetActorCode<MXTestCode>();
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->m_iRefreshes, 1);
    const size_t keyframes =
        m_Session.CountSent(MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType());
    world.Update(0.2f);
    EXPECT_EQ(code->m_iRefreshes, 1);
    EXPECT_EQ(m_Session.CountSent(MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType()),
              keyframes);

    world.ResetReplicationMarks();
    world.Update(0.2f);
    EXPECT_EQ(code->m_iRefreshes, 2);
    EXPECT_EQ(m_Session.CountSent(MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType()),
              keyframes + 1);
}

TEST_F(ReplicationTest, AHostAnnouncesItsActorsInKeyframesAndSendsUpdatesOnlyAfterTheyWereSeen)
{
    m_Session.m_bHost = true;
    m_pWorldData->m_pDefaultLayer->m_apActors.push_back(NewEntry("a", {10, 0, 0}, "A"));
    MXWorldImpl& world = BuildWorld();
    world.AttachNetworkSession(&m_Session);
    m_Session.m_aSent.clear();
    world.OnNetworkDatagram(&m_Session.m_Other, nullptr, MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType());
    EXPECT_EQ(m_Session.CountSent(MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType()), 1u);
    MXNetworkMessage_S2P_Heartbeat heartbeat;
    world.OnNetworkDatagram(&m_Session.m_Other, &heartbeat, MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType());

    world.Update(0.2f);
    EXPECT_EQ(m_Session.CountSent(MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType()), 1u);
    EXPECT_EQ(m_Session.CountSent(MXNetworkMessage_UpdateWorldState::GetReflectedDataType()), 1u);
    EXPECT_TRUE(world.WasNetworkUpdateSent());
    // The peer has not said it saw frame 1: no second batch until it does.
    world.Update(0.2f);
    world.OnNetworkDatagram(&m_Session.m_Other, &heartbeat, MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType());
    world.Update(0.2f);
    EXPECT_EQ(m_Session.CountSent(MXNetworkMessage_UpdateWorldState::GetReflectedDataType()), 1u);
    heartbeat.m_ulFrameIndex = 1;
    world.OnNetworkDatagram(&m_Session.m_Other, &heartbeat, MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType());
    world.Update(0.2f);
    EXPECT_EQ(m_Session.CountSent(MXNetworkMessage_UpdateWorldState::GetReflectedDataType()), 2u);
}
