// World replication between peers: the records' bytes on the wire, replicas built from keyframes, the
// glide or snap of an update, peers dropping, and what a peer may not do to our world.
#include "Geometry/MXHalfFloat.h"
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "NetworkTestSession.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXNetworkTypeTable.h"
#include "Reflection/MXReflectionInterface.h"
#include "TestLog.h"
#include "TypeManager/MXTypeManager.h"
#include "WorldTestSupport.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "actorcomponents/MXActorComponent_Motion.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "world/MXWorldNetworkMessages.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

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
        world.OnNetworkDatagram(&m_Session.m_Host, &state,
                                MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType());
        return world;
    }
    static tNetworkBuild_ActorState BuildState(uint16_t id, const MXVector3& at,
                                               std::vector<uint16_t> table = {0})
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
    void SendKeyframe(MXWorldImpl& world, MXPlatformNetworkPlayerHandle* from,
                      std::vector<tNetworkBuild_ActorState> states, std::vector<uint16_t> deleted = {})
    {
        MXNetworkMessage_Keyframe_UpdateWorldState keyframe;
        for (const tNetworkBuild_ActorState& state : states)
            keyframe.m_aActiveActors.push_back(state);
        for (const uint16_t id : deleted)
            keyframe.m_ausDeletedActors.push_back(id);
        world.OnNetworkDatagram(from, &keyframe,
                                MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType());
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

    // The update record's 32-bit mask travels in 7-bit groups, lowest first. The attach parent (bit 21)
    // always travels: both sides know it, so its bit stays out of the mask.
    tNetworkUpdate_ActorState update;
    EXPECT_EQ(ReplicationEncode(&update, tNetworkUpdate_ActorState::GetReflectedDataType()),
              (std::vector<uint8_t>{0x00, 0xFE, 0xFF}));
    // The actor id is bit 3; the keyframe countdown and the dirty mask never travel.
    update.m_usActorNetworkId = 0x0102;
    update.m_fKeyframeCountdown = 5.0f;
    EXPECT_EQ(ReplicationEncode(&update, tNetworkUpdate_ActorState::GetReflectedDataType()),
              (std::vector<uint8_t>{0x08, 0x02, 0x01, 0xFE, 0xFF}));
    // A record marked whole sends the members not at their initial value, and a 33rd bit for the rest.
    update.m_ulDirtyMask = 0xFFFFFFFFu;
    EXPECT_EQ(ReplicationEncode(&update, tNetworkUpdate_ActorState::GetReflectedDataType()),
              (std::vector<uint8_t>{0x88, 0x80, 0x80, 0x80, 0x10, 0x02, 0x01, 0xFE, 0xFF}));
    {
        // The receiver takes it whole: marked so, the members left out at their initial values.
        std::vector<uint8_t> bytes =
            ReplicationEncode(&update, tNetworkUpdate_ActorState::GetReflectedDataType());
        const std::size_t size = bytes.size();
        bytes.push_back(0);
        MXIOStream_Memory stream(bytes.data(), size);
        tNetworkUpdate_ActorState decoded;
        ASSERT_NE(MXReflectionInterface::GetInstance()->DeserializeNetwork(
                      &stream, &decoded, tNetworkUpdate_ActorState::GetReflectedDataType(), nullptr, false),
                  nullptr);
        EXPECT_EQ(decoded.m_ulDirtyMask, 0xFFFFFFFFu);
        EXPECT_EQ(decoded.m_usActorNetworkId, 0x0102);
        EXPECT_EQ(decoded.m_usAttachParent, update.m_usAttachParent);
        EXPECT_FALSE(decoded.m_bYAxis);
    }
    update.m_ulDirtyMask = 0;
    // Bit 28, the turret's axis flag: the fifth group.
    update.m_usActorNetworkId = tNetworkUpdate_ActorState::kNoActor;
    update.m_bYAxis = true;
    EXPECT_EQ(ReplicationEncode(&update, tNetworkUpdate_ActorState::GetReflectedDataType()),
              (std::vector<uint8_t>{0x80, 0x80, 0x80, 0x80, 0x01, 0xFE, 0xFF, 0x01}));
}

// Each round's record carries what its writers changed since the last one sent for the id: the id (it
// differs from a fresh record), the transform when the actor moved, one of four values that share a word
// of the record when only that one changed.
TEST_F(ReplicationTest, AnUpdateCarriesOnlyTheMembersWrittenDifferentlyFromTheLastRound)
{
    // The datagrams are decoded here.
    NumberEveryNetworkType();
    m_Session.m_bHost = true;
    m_Session.m_bKeepBytes = true;
    MXWorldImpl& world = BuildWorld();
    world.AttachNetworkSession(&m_Session);
    MXProjectData_Core_Raw_ActorPrefab* prefab = NewPrefab("mover", nullptr);
    prefab->m_apComponents.push_back(
        new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Object3D::GetStaticType()));
    MXActorEntry* mover = world.CreateActor(prefab, nullptr, nullptr, true, nullptr, false);
    auto* transform = mover->GetComponent<MXActorComponent_Object3D>();
    ASSERT_NE(transform, nullptr);
    world.OnNetworkDatagram(&m_Session.m_Other, nullptr,
                            MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType());
    MXNetworkMessage_S2P_Heartbeat heartbeat;
    heartbeat.m_ulFrameIndex = 0xFFFFFFFFu; // the peer has seen every round
    // The change mask of the update record of the round.
    const auto round = [&]() -> uint32_t
    {
        world.OnNetworkDatagram(&m_Session.m_Other, &heartbeat,
                                MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType());
        m_Session.m_aSent.clear();
        world.Update(0.2f);
        for (const NetworkTestSession::tSent& sent : m_Session.m_aSent)
        {
            if (sent.m_pType != MXNetworkMessage_UpdateWorldState::GetReflectedDataType())
                continue;
            std::vector<uint8_t> bytes(sent.m_aBytes);
            bytes.push_back(0);
            MXIOStream_Memory stream(bytes.data(), sent.m_aBytes.size());
            MXReflectedDataType* type = nullptr;
            auto* message = static_cast<MXNetworkMessage_UpdateWorldState*>(
                MXReflectionInterface::GetInstance()->DeserializeNetwork(&stream, nullptr, nullptr, &type,
                                                                         true));
            if (!message)
                return 0xDEADu;
            const uint32_t mask =
                message->m_aUpdateActors.size() == 1 ? message->m_aUpdateActors[0].m_ulDirtyMask : 0xBADu;
            type->GetObjectConstructor()->Destroy(message);
            return mask;
        }
        return 0xF00Du;
    };
    // The attach parent (bit 21) is taken every round, so it travels every round.
    constexpr uint32_t kAlways = (1u << 3) | (1u << 21);
    EXPECT_EQ(round(), 0xFFFFFFFFu) << "the first record of an id is whole";
    EXPECT_EQ(round(), kAlways);
    transform->m_vPosition.y += 50.0f;
    EXPECT_EQ(round(), (1u << 0) | kAlways);
    transform->m_vRotationAroundObject.y = 1.0f;
    EXPECT_EQ(round(), kAlways | (1u << 23));
    transform->m_mRotation.SetFromYawPitchRoll(1.0f, 0.0f, 0.0f);
    transform->m_vRotationAroundObject.w = 1.0f;
    EXPECT_EQ(round(), (1u << 0) | kAlways | (1u << 25));
    EXPECT_EQ(round(), kAlways);
}

// A member that points at another component of the same actor must be a reference: an owning pointer would
// take whatever object a peer's datagram or an archive puts there, and nothing would ever free it.
TEST_F(ReplicationTest, NoNetworkTypeOwnsAComponentOfItsActor)
{
    const MXTypeInfo* component = *MXActorComponentCode::GetStaticType();
    std::vector<MXReflectedDataType*> types;
    MXReflectionInterface::GetInstance()->GetDataTypesWithAttribute(types,
                                                                    *MXAttribute_Network::GetStaticType());
    ASSERT_FALSE(types.empty());
    std::vector<std::string> owning;
    for (const MXReflectedDataType* type : types)
    {
        for (const MXReflectedPrimitive* member : type->GetMembers())
        {
            if ((member->m_eType != REFLECTED_POINTER && member->m_eType != REFLECTED_POINTER_ARRAY) ||
                !member->m_pPointerType || member->HasAttribute<MXAttribute_XRef>())
                continue;
            const MXTypeInfo* pointee =
                MXTypeManagerImpl::GetInstance()->FindTypeByName(member->m_pPointerType->GetName());
            if (pointee && pointee->IsDerivedFrom(component))
                owning.push_back(std::string(type->GetName()) + "::" + member->GetName());
        }
    }
    EXPECT_THAT(owning, ::testing::IsEmpty());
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

// A replica's shape whose bounds follow its place, as a mesh's do: 100 wide, 10 high.
class MXTestCarrierShape : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXTestCarrierShape)
    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Update(float) override {}
    void UpdateReplica(float) override
    {
        const MXVector3 half(50.0f, 50.0f, 5.0f);
        m_pActorEntry->SetBounds(
            MXAABB(m_pActorEntry->m_vPosition - half, m_pActorEntry->m_vPosition + half));
    }
};
MX_IMPLEMENT_ACTOR_COMPONENT(MXTestCarrierShape)
MX_IMPLEMENT_REFLECTED_TYPE(MXTestCarrierShape, declaration)
{
    (void)declaration;
}

// A replica riding another (a hero on a lift) stands at its offset from where the carrier's replica stands
// in the same frame, whichever of the two comes first in the world: on long frames a rider placed against
// the carrier's place of the frame before is a whole frame's travel off it.
TEST_F(ReplicationTest, ARiderStandsAtItsOffsetFromItsCarriersPlaceOfTheSameFrame)
{
    constexpr uint16_t kCarrier = 7;
    constexpr uint16_t kRider = 8;
    std::vector<tNetworkTypeRecord> records(5);
    records[0].m_pType = MXActorComponent_Object3D::GetReflectedDataType();
    records[1].m_pType = MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType();
    records[2].m_pType = tNetwork_TransformQuantized::GetReflectedDataType();
    records[3].m_pType = MXActorComponent_Motion::GetReflectedDataType();
    records[4].m_pType = MXTestCarrierShape::GetReflectedDataType();
    MXTestCarrierShape::GetStaticType();
    MXReflectionInterface::GetInstance()->SetNetworkTypeTable(records);
    for (const bool riderFirst : {true, false})
    {
        SCOPED_TRACE(riderFirst ? "the rider built first" : "the carrier built first");
        MXWorldImpl& world = JoinedWorld();
        const tNetworkBuild_ActorState carrier = BuildState(kCarrier, {0, 0, 100}, {0, 4});
        const tNetworkBuild_ActorState rider = BuildState(kRider, {0, 0, 112});
        SendKeyframe(world, &m_Session.m_Host,
                     riderFirst ? std::vector{rider, carrier} : std::vector{carrier, rider});
        MXActorEntry* carrierReplica = world.GetActorByNetworkId(kCarrier);
        MXActorEntry* riderReplica = world.GetActorByNetworkId(kRider);
        ASSERT_NE(carrierReplica, nullptr);
        ASSERT_NE(riderReplica, nullptr);
        world.Update(0.2f);
        // The carrier rises 40 a frame of 0.2 s; the rider stands 12 above it.
        for (int frame = 1; frame <= 10; ++frame)
        {
            MXNetworkMessage_UpdateWorldState message;
            for (const auto& [id, at, parent] : {std::tuple{kCarrier, MXVector3(0, 0, 100.0f + 40.0f * frame),
                                                            tNetworkUpdate_ActorState::kNoParent},
                                                 std::tuple{kRider, MXVector3(0, 0, 12), kCarrier}})
            {
                tNetworkUpdate_ActorState& update = message.m_aUpdateActors.emplace_back();
                update.m_usActorNetworkId = id;
                update.m_transform = BuildState(id, at).m_transform;
                update.m_usAttachParent = parent;
                update.m_ulDirtyMask = 0xFFFFFFFFu;
            }
            message.m_bIsLastUpdate = true;
            world.OnNetworkDatagram(&m_Session.m_Host, &message,
                                    MXNetworkMessage_UpdateWorldState::GetReflectedDataType());
            world.Update(0.2f);
            const float carrierZ = carrierReplica->GetComponent<MXActorComponent_Object3D>()->m_vPosition.z;
            EXPECT_NEAR(riderReplica->GetComponent<MXActorComponent_Object3D>()->m_vPosition.z,
                        carrierZ + 12.0f, 0.5f)
                << "frame " << frame << ", the carrier at " << carrierZ;
        }
        m_pWorld.reset();
    }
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
    world.OnNetworkDatagram(&m_Session.m_Other, &destroyed,
                            MXNetworkMessage_S2P_WorldDestroyed::GetReflectedDataType());
    MXNetworkMessage_S2P_InitialWorldState state;
    state.m_pWorld = m_pWorldData.get();
    world.OnNetworkDatagram(&m_Session.m_Other, &state,
                            MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType());
    EXPECT_EQ(world.GetActorByNetworkId(0x4801), replica);
    EXPECT_TRUE(world.IsWorldStateReady());
    world.OnNetworkDatagram(&m_Session.m_Host, &destroyed,
                            MXNetworkMessage_S2P_WorldDestroyed::GetReflectedDataType());
    EXPECT_EQ(world.GetActorByNetworkId(0x4801), nullptr);
    EXPECT_FALSE(world.IsWorldStateReady());
}

// A joiner builds the host's world again: what the host replicates arrives as replicas and is not built
// here, but what is never replicated (the level's own ground) comes from nobody, so the joiner builds it.
TEST_F(ReplicationTest, AJoinerBuildsTheWorldsUnreplicatedActorsAndLeavesTheReplicatedOnesToTheHost)
{
    MXProjectData_Core_Raw_ActorEntry* ground = NewEntry("ground", {0, 0, 0}, "ground");
    ground->m_bRequiresNetworkReplication = false;
    MXProjectData_Core_Raw_ActorEntry* step = NewEntry("step", {0, 0, 50}, "step");
    step->m_bRequiresNetworkReplication = false;
    ground->m_apChildren.push_back(step);
    ground->m_apChildren.push_back(NewEntry("crate", {0, 100, 0}, "crate"));
    m_pWorldData->m_pDefaultLayer->m_apActors.push_back(ground);
    m_pWorldData->m_pDefaultLayer->m_apActors.push_back(NewEntry("mob", {300, 0, 0}, "mob"));

    MXWorldImpl& world = BuildWorld();
    world.AttachNetworkSession(&m_Session);
    MXNetworkMessage_S2P_InitialWorldState state;
    state.m_pWorld = m_pWorldData.get();
    world.OnNetworkDatagram(&m_Session.m_Host, &state,
                            MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType());
    std::vector<std::string> built;
    for (const MXActorEntry* actor : world.GetAllActors())
        built.push_back(actor->m_pEntryData ? actor->m_pEntryData->m_strName : "?");
    EXPECT_THAT(built, ::testing::UnorderedElementsAre("ground", "step"));
}

TEST_F(ReplicationTest, ADroppedPeersReplicasGoAndItsStateWithThem)
{
    MXWorldImpl& world = JoinedWorld();
    SendKeyframe(world, &m_Session.m_Host, {BuildState(3, {})});
    SendKeyframe(world, &m_Session.m_Other, {BuildState(0x4803, {})});
    ASSERT_EQ(world.GetAllActors().size(), 2u);
    ASSERT_NE(world.FindPeerState(&m_Session.m_Other), nullptr);

    world.OnNetworkDatagram(&m_Session.m_Other, nullptr,
                            MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType());
    EXPECT_EQ(world.FindPeerState(&m_Session.m_Other), nullptr) << "no empty entry stays behind";
    world.Update(0.1f);
    ASSERT_EQ(world.GetAllActors().size(), 1u);
    EXPECT_EQ(world.GetActorByNetworkId(3), world.GetAllActors().front());
    // The host's heartbeats keep coming: the world answers and its peers still work.
    MXNetworkMessage_S2P_Heartbeat heartbeat;
    world.OnNetworkDatagram(&m_Session.m_Host, &heartbeat,
                            MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType());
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
    world.OnNetworkDatagram(&m_Session.m_Other, nullptr,
                            MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType());
    EXPECT_EQ(m_Session.CountSent(MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType()), 1u);
    MXNetworkMessage_S2P_Heartbeat heartbeat;
    world.OnNetworkDatagram(&m_Session.m_Other, &heartbeat,
                            MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType());

    world.Update(0.2f);
    EXPECT_EQ(m_Session.CountSent(MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType()), 1u);
    EXPECT_EQ(m_Session.CountSent(MXNetworkMessage_UpdateWorldState::GetReflectedDataType()), 1u);
    EXPECT_TRUE(world.WasNetworkUpdateSent());
    // The peer has not said it saw frame 1: no second batch until it does.
    world.Update(0.2f);
    world.OnNetworkDatagram(&m_Session.m_Other, &heartbeat,
                            MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType());
    world.Update(0.2f);
    EXPECT_EQ(m_Session.CountSent(MXNetworkMessage_UpdateWorldState::GetReflectedDataType()), 1u);
    heartbeat.m_ulFrameIndex = 1;
    world.OnNetworkDatagram(&m_Session.m_Other, &heartbeat,
                            MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType());
    world.Update(0.2f);
    EXPECT_EQ(m_Session.CountSent(MXNetworkMessage_UpdateWorldState::GetReflectedDataType()), 2u);
}

// A joiner placed late by its session, hearing the host and another member before the host's world state:
// its actor from before the session holds an id of no block of its own, so nothing is announced until the
// state has come; from then on its ids are its own block's.
TEST_F(ReplicationTest, AJoinerAnnouncesNothingBeforeTheHostsWorldStateAndThenTakesIdsOfItsOwnBlock)
{
    m_pWorldData->m_pDefaultLayer->m_apActors.push_back(NewEntry("a", {10, 0, 0}, "A"));
    MXWorldImpl& world = BuildWorld();
    m_Session.m_bPlaced = false;
    world.AttachNetworkSession(&m_Session);
    MXNetworkMessage_S2P_Heartbeat heartbeat;
    for (int i = 0; i < 10; ++i)
    {
        for (MXPlatformNetworkPlayerHandle* peer : {&m_Session.m_Host, &m_Session.m_Other})
            world.OnNetworkDatagram(peer, &heartbeat, MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType());
        world.Update(0.2f);
    }
    for (MXReflectedDataType* type :
         {MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType(),
          MXNetworkMessage_Keyframe_UpdateWorldStateSnapshot::GetReflectedDataType(),
          MXNetworkMessage_UpdateWorldState::GetReflectedDataType()})
        EXPECT_EQ(m_Session.CountSent(type), 0u) << type->GetName();

    m_Session.m_bPlaced = true;
    MXNetworkMessage_S2P_InitialWorldState state;
    world.OnNetworkDatagram(&m_Session.m_Host, &state,
                            MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType());
    const uint16_t id = world.GetNetworkActorId();
    EXPECT_GE(id, 0x4000);
    EXPECT_LT(id, 0x4800);
}

// The end of a host's world reaches every client reliably; a client's world ends for itself alone.
TEST_F(ReplicationTest, AHostsWorldThatEndsTellsEveryClient)
{
    for (const bool host : {true, false})
    {
        SCOPED_TRACE(host ? "host" : "client");
        m_Session.m_bHost = host;
        BuildWorld().AttachNetworkSession(&m_Session);
        m_Session.m_aSent.clear();
        m_pWorld.reset();
        MXReflectedDataType* type = MXNetworkMessage_S2P_WorldDestroyed::GetReflectedDataType();
        ASSERT_EQ(m_Session.CountSent(type), host ? 1u : 0u);
        if (host)
        {
            const auto sent =
                std::find_if(m_Session.m_aSent.begin(), m_Session.m_aSent.end(),
                             [type](const NetworkTestSession::tSent& s) { return s.m_pType == type; });
            EXPECT_EQ(sent->m_pPeer, nullptr);
            EXPECT_EQ(sent->m_iKind, 2);
        }
        EXPECT_TRUE(m_Session.m_apRegistered.empty()) << "the world left the session";
    }
}

// A world code whose snapshot is a heartbeat with its value; it keeps the values of the snapshots it
// receives.
class MXTestSnapshotWorldCode : public MXWorldCode
{
    MX_DECLARE_ACTOR_TYPE(MXTestSnapshotWorldCode)
    void CollectInitialWorldState(std::vector<std::pair<MXReflectedDataType*, void*>>& out) override
    {
        MXReflectedDataType* type = MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType();
        auto* snapshot =
            static_cast<MXNetworkMessage_S2P_Heartbeat*>(type->GetObjectConstructor()->CreateZeroed());
        snapshot->m_ulFrameIndex = s_ulValue;
        out.emplace_back(type, snapshot);
    }
    void OnReceiveInitialWorldFromServer(void* datagram) override
    {
        for (const auto& entry : static_cast<MXNetworkMessage_S2P_InitialWorldState*>(datagram)->m_aWorldCode)
            if (entry.m_pDataType == MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType() && entry.m_pData)
                m_aulReceived.push_back(
                    static_cast<MXNetworkMessage_S2P_Heartbeat*>(entry.m_pData)->m_ulFrameIndex);
    }
    static inline uint32_t s_ulValue = 0;
    std::vector<uint32_t> m_aulReceived;
};
MX_IMPLEMENT_ACTOR_TYPE(MXTestSnapshotWorldCode, "MXWorldCode")
MX_IMPLEMENT_REFLECTED_TYPE(MXTestSnapshotWorldCode, declaration)
{
    (void)declaration;
}

// A component that writes into each round's update record whatever its test asks for.
class MXTestUpdateWriter : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXTestUpdateWriter)
    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Update(float) override {}
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& update) override
    {
        if (s_Write)
            s_Write(update);
    }
    static inline std::function<void(tNetworkUpdate_ActorState&)> s_Write;
};
MX_IMPLEMENT_ACTOR_COMPONENT(MXTestUpdateWriter)
MX_IMPLEMENT_REFLECTED_TYPE(MXTestUpdateWriter, declaration)
{
    (void)declaration;
}

namespace
{
// A host's world and a client's world joined by a link of our own: what each sends reaches the other as the
// bytes a session would carry, unless the link is down.
class LinkedWorldsTest : public ReplicationTest
{
protected:
    void SetUp() override
    {
        ReplicationTest::SetUp();
        NumberEveryNetworkType();
        m_Session.m_bHost = true;
        m_Session.m_bKeepBytes = true;
        m_ClientSession.m_bKeepBytes = true;
    }
    void TearDown() override
    {
        m_pClient.reset();
        ReplicationTest::TearDown();
    }

    // The host's world with one networked actor on the move, the client's world joined to it.
    MXActorEntry* Join(const MXArray<MXProjectData_Core_Raw_ActorWorldCode*>* extra = nullptr)
    {
        MXWorldImpl& host = BuildWorld(extra);
        host.AttachNetworkSession(&m_Session);
        m_pClient = std::make_unique<MXWorldImpl>(m_pWorldData.get(), extra);
        m_pClient->AttachNetworkSession(&m_ClientSession);
        MXProjectData_Core_Raw_ActorPrefab* prefab = NewPrefab("mover", nullptr);
        prefab->m_apComponents.push_back(
            new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Object3D::GetStaticType()));
        MXActorEntry* mover = host.CreateActor(prefab, nullptr, nullptr, true, nullptr, false);
        host.OnNetworkDatagram(&m_Session.m_Other, nullptr,
                               MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType());
        return mover;
    }
    // One frame of both worlds, then what each sent crosses the link.
    void Frame(float dt)
    {
        m_pWorld->Update(dt);
        m_pClient->Update(dt);
        Carry(m_Session, *m_pClient, &m_ClientSession.m_Host);
        Carry(m_ClientSession, *m_pWorld, &m_Session.m_Other);
    }
    void Carry(NetworkTestSession& from, MXWorldImpl& to, MXPlatformNetworkPlayerHandle* sender)
    {
        std::vector<NetworkTestSession::tSent> sent;
        sent.swap(from.m_aSent);
        if (m_bLinkDown)
            return;
        for (const NetworkTestSession::tSent& datagram : sent)
        {
            if (&from != &m_ClientSession || datagram.m_pType != m_pLostFromClient)
            {
                EXPECT_TRUE(DeliverNetworkTestDatagram(datagram.m_aBytes, sender, to))
                    << datagram.m_pType->GetName();
            }
        }
    }

    NetworkTestSession m_ClientSession;
    MXReflectedDataType* m_pLostFromClient = nullptr; // datagrams of this type from the client are lost
    std::unique_ptr<MXWorldImpl> m_pClient;
    bool m_bLinkDown = false;
};
} // namespace

// A 10 s blackout: once the link is back the replica is where its authority is again within two seconds,
// not after a glide as long as the silence was.
TEST_F(LinkedWorldsTest, AReplicaCatchesUpWithinTwoSecondsOfALinkComingBack)
{
    MXActorEntry* mover = Join();
    auto* transform = mover->GetComponent<MXActorComponent_Object3D>();
    ASSERT_NE(transform, nullptr);
    constexpr float kFrame = 1.0f / 60.0f;
    constexpr float kSpeed = 100.0f; // units a second along +x: 10 s of it is too short a way to snap
    const auto step = [&]
    {
        transform->m_vPosition.x += kSpeed * kFrame;
        mover->SetPosition(transform->m_vPosition, false);
        Frame(kFrame);
    };
    const auto lag = [&]
    {
        MXActorEntry* replica = m_pClient->GetActorByNetworkId(mover->m_usNetworkId);
        return replica ? transform->m_vPosition.x -
                             replica->GetComponent<MXActorComponent_Object3D>()->m_vPosition.x
                       : 1e9f;
    };
    for (int frame = 0; frame < 5 * 60; ++frame)
        step();
    ASSERT_LT(lag(), 2.0f * kSpeed) << "the replica follows before the blackout";

    m_bLinkDown = true;
    for (int frame = 0; frame < 10 * 60; ++frame)
        step();
    m_bLinkDown = false;
    int caughtUp = -1;
    for (int frame = 0; frame < 30 * 60 && caughtUp < 0; ++frame)
    {
        step();
        if (std::fabs(lag()) < 2.0f * kSpeed)
            caughtUp = frame;
    }
    ASSERT_GE(caughtUp, 0) << "still " << lag() << " units behind after 30 s";
    EXPECT_LT(caughtUp, 2 * 60) << "caught up only after " << caughtUp * kFrame << " s";
    // And it stays with it.
    for (int frame = 0; frame < 3 * 60; ++frame)
    {
        step();
        EXPECT_LT(std::fabs(lag()), 2.0f * kSpeed) << "frame " << frame;
    }
}

// A host with two clients. The second joins late, while the host's actor stands still, and later misses the
// host's rounds while its acknowledgements are held back, during which the actor moves once: its replica
// stands where the actor stands from its first frame on and takes the move as soon as the rounds reach it
// again, never kept where a record it did not get leaves it (the origin, or the place before the move).
TEST_F(LinkedWorldsTest, APeerThatJoinsLateOrMissesRoundsIsSentWhatItLacksSinceItsOwnLastRecord)
{
    MXActorEntry* mover = Join();
    auto* transform = mover->GetComponent<MXActorComponent_Object3D>();
    ASSERT_NE(transform, nullptr);
    const auto place = [&](float x)
    {
        transform->m_vPosition = MXVector3(x, 0, 0);
        mover->SetPosition(transform->m_vPosition, false);
    };
    place(300.0f);

    NetworkTestSession secondSession;
    secondSession.m_bKeepBytes = true;
    NetworkTestHandle second("second", 0x5000);
    MXWorldImpl secondWorld(m_pWorldData.get(), nullptr);
    secondWorld.AttachNetworkSession(&secondSession);
    bool secondJoined = false;
    bool holdSecond = false;
    constexpr float kFrame = 1.0f / 30.0f;
    const auto frame = [&]
    {
        m_pWorld->Update(kFrame);
        m_pClient->Update(kFrame);
        secondWorld.Update(kFrame);
        std::vector<NetworkTestSession::tSent> sent;
        sent.swap(m_Session.m_aSent);
        for (const NetworkTestSession::tSent& datagram : sent)
        {
            if (datagram.m_pPeer != &second)
            {
                EXPECT_TRUE(
                    DeliverNetworkTestDatagram(datagram.m_aBytes, &m_ClientSession.m_Host, *m_pClient));
            }
            if (datagram.m_pPeer == &second || (!datagram.m_pPeer && secondJoined))
            {
                EXPECT_TRUE(
                    DeliverNetworkTestDatagram(datagram.m_aBytes, &secondSession.m_Host, secondWorld));
            }
        }
        Carry(m_ClientSession, *m_pWorld, &m_Session.m_Other);
        sent.swap(secondSession.m_aSent);
        secondSession.m_aSent.clear();
        if (!holdSecond && secondJoined)
        {
            for (const NetworkTestSession::tSent& datagram : sent)
                EXPECT_TRUE(DeliverNetworkTestDatagram(datagram.m_aBytes, &second, *m_pWorld));
        }
    };
    // The replica's x on that client; NaN without one.
    const auto replicaX = [&](MXWorldImpl& world)
    {
        MXActorEntry* replica = world.GetActorByNetworkId(mover->m_usNetworkId);
        auto* object = replica ? replica->GetComponent<MXActorComponent_Object3D>() : nullptr;
        return object ? object->m_vPosition.x : std::nanf("");
    };

    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_NEAR(replicaX(*m_pClient), 300.0f, 1.0f);

    secondJoined = true;
    m_pWorld->OnNetworkDatagram(&second, nullptr, MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType());
    int seen = 0;
    for (int i = 0; i < 45; ++i)
    {
        frame();
        const float x = replicaX(secondWorld);
        if (std::isnan(x))
            continue;
        ++seen;
        EXPECT_NEAR(x, 300.0f, 1.0f) << "frame " << i << " after the second client joined";
    }
    EXPECT_GT(seen, 30) << "the second client has its replica";

    // Its acknowledgements held back for half a second (well inside the host's patience): it misses rounds,
    // one of which carries the move.
    holdSecond = true;
    for (int i = 0; i < 6; ++i)
        frame();
    place(900.0f);
    // Where the replica glides to.
    const auto targetX = [&](MXWorldImpl& world)
    { return world.GetReplicationRecord(mover->m_usNetworkId)->m_vTargetPosition.x; };
    for (int i = 0; i < 9; ++i)
        frame();
    EXPECT_NEAR(targetX(*m_pClient), 900.0f, 1.0f) << "the first client took the move";
    EXPECT_NEAR(targetX(secondWorld), 300.0f, 1.0f) << "the second missed it";
    holdSecond = false;
    for (int i = 0; i < 9; ++i)
        frame();
    EXPECT_NEAR(targetX(secondWorld), 900.0f, 1.0f) << "the second client took the move it missed";
    for (int i = 0; i < 45; ++i)
        frame();
    EXPECT_NEAR(replicaX(secondWorld), 900.0f, 1.0f);
    EXPECT_NEAR(replicaX(*m_pClient), 900.0f, 1.0f);
}

// Each kind of member of an update record set away from its initial value and then back to it, in the middle
// of the authority's full-update period: the replica's record takes the return within a few rounds, not
// only with the next full update seconds later.
TEST_F(LinkedWorldsTest, AMemberChangedBackToItsInitialValueReachesTheReplicaInTheNextRound)
{
    MXActorEntry* mover = Join();
    auto* transform = mover->GetComponent<MXActorComponent_Object3D>();
    ASSERT_NE(transform, nullptr);
    MXProjectData_Core_Raw_ActorPrefab* prefab = NewPrefab("writer", nullptr);
    prefab->m_apComponents.push_back(
        new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Object3D::GetStaticType()));
    prefab->m_apComponents.push_back(
        new MXProjectData_Core_Raw_ActorComponent(*MXTestUpdateWriter::GetStaticType()));
    MXActorEntry* writer = m_pWorld->CreateActor(prefab, nullptr, nullptr, true, nullptr, false);
    ASSERT_NE(writer, nullptr);

    bool on = false;
    struct tCase
    {
        const char* m_pName;
        MXActorEntry* m_pActor;
        std::function<void(tNetworkUpdate_ActorState&)> m_Write; // writes the changed value while `on`
        std::function<bool(const tNetworkUpdate_ActorState&)> m_IsOn;
    };
    const uint16_t parentId = mover->m_usNetworkId;
    const tCase cases[] = {
        {"a nested record: the transform back at the origin", mover, nullptr,
         [](const tNetworkUpdate_ActorState& state) { return state.m_transform.m_usPosX != 0; }},
        {"a flag byte: the attached flag cleared", writer,
         [&](tNetworkUpdate_ActorState& state)
         {
             if (on)
                 state.m_ucFlags |= tNetworkUpdate_ActorState::kAttachedFlag;
         },
         [](const tNetworkUpdate_ActorState& state)
         { return (state.m_ucFlags & tNetworkUpdate_ActorState::kAttachedFlag) != 0; }},
        {"a scalar: the health bar at 0", writer,
         [&](tNetworkUpdate_ActorState& state)
         {
             if (on)
                 state.m_ucHealthbarPackedData = 200;
         },
         [](const tNetworkUpdate_ActorState& state) { return state.m_ucHealthbarPackedData != 0; }},
        {"a member with a non-zero initial value: the attach parent gone", writer,
         [&](tNetworkUpdate_ActorState& state)
         {
             if (on)
                 state.m_usAttachParent = parentId;
         },
         [](const tNetworkUpdate_ActorState& state)
         { return state.m_usAttachParent != tNetworkUpdate_ActorState::kNoParent; }},
        {"an array: the attachment list emptied", writer,
         [&](tNetworkUpdate_ActorState& state)
         {
             if (on)
                 state.m_aAttachedActors.push_back(tNetworkUpdate_AttachmentInfo{parentId, nullptr, nullptr});
         },
         [](const tNetworkUpdate_ActorState& state) { return !state.m_aAttachedActors.empty(); }},
    };
    constexpr float kFrame = 1.0f / 30.0f;
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        const uint16_t id = c.m_pActor->m_usNetworkId;
        MXTestUpdateWriter::s_Write = c.m_Write;
        const auto set = [&](bool value)
        {
            on = value;
            if (!c.m_Write)
            {
                transform->m_vPosition = MXVector3(value ? 300.0f : 0.0f, 0.0f, 0.0f);
                mover->SetPosition(transform->m_vPosition, false);
            }
        };
        const auto replicaState = [&]() -> const tNetworkUpdate_ActorState*
        {
            const MXWorldImpl::tReplicationRecord* record = m_pClient->GetReplicationRecord(id);
            return m_pClient->GetActorByNetworkId(id) && record && record->m_State.m_usActorNetworkId == id
                       ? &record->m_State
                       : nullptr;
        };
        set(true);
        for (int i = 0; i < 30; ++i)
            Frame(kFrame);
        ASSERT_NE(replicaState(), nullptr);
        ASSERT_TRUE(c.m_IsOn(*replicaState())) << "the change reached the replica";
        // Back to the initial value well before the authority's next full update of the id.
        const auto countdown = [&]
        { return m_pWorld->GetReplicationRecord(id)->m_State.m_fKeyframeCountdown; };
        // The countdown runs down by a frame's time a round: a full period is several seconds.
        for (int i = 0; i < 30 * 30 && countdown() < 1.5f; ++i)
            Frame(kFrame);
        ASSERT_GE(countdown(), 1.5f);
        set(false);
        for (int i = 0; i < 9; ++i)
            Frame(kFrame);
        ASSERT_GT(countdown(), 0.5f) << "no full update came in between";
        ASSERT_NE(replicaState(), nullptr);
        EXPECT_FALSE(c.m_IsOn(*replicaState())) << "the return reached the replica";
    }
    MXTestUpdateWriter::s_Write = nullptr;
    ASSERT_NE(m_pClient->GetReplicationRecord(parentId), nullptr);
    EXPECT_NEAR(m_pClient->GetReplicationRecord(parentId)->m_vTargetPosition.x, 0.0f, 1.0f)
        << "the replica glides back to the origin";
}

// The client's actor comes into being seconds after the host began its rounds to it, so the client's frame
// numbers run behind the host's. The keyframe that reports its removal is lost: the client's next snapshot
// still removes the host's replica. Its frame numbers are the client's own, and must not be measured against
// the host's acknowledged ones.
TEST_F(LinkedWorldsTest, ASnapshotFromAPeerWhoseFramesRunBehindOursStillRemovesWhatItNoLongerHas)
{
    m_Session.m_Other.m_usPrefix = 0x4000; // the client's own block, as its session placed it
    Join();
    constexpr float kFrame = 1.0f / 30.0f;
    for (int i = 0; i < 90; ++i)
        Frame(kFrame);
    MXProjectData_Core_Raw_ActorPrefab* prefab = NewPrefab("clients", nullptr);
    prefab->m_apComponents.push_back(
        new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Object3D::GetStaticType()));
    MXActorEntry* own = m_pClient->CreateActor(prefab, nullptr, nullptr, true, nullptr, false);
    ASSERT_NE(own, nullptr);
    const uint16_t id = own->m_usNetworkId;
    for (int i = 0; i < 30; ++i)
        Frame(kFrame);
    ASSERT_NE(m_pWorld->GetActorByNetworkId(id), nullptr) << "the host has the client's actor";

    m_pLostFromClient = MXNetworkMessage_Keyframe_UpdateWorldState::GetReflectedDataType();
    m_pClient->QueueActorDestruction(own);
    int gone = -1;
    for (int i = 0; i < 5 * 30 && gone < 0; ++i)
    {
        Frame(kFrame);
        if (!m_pWorld->GetActorByNetworkId(id))
            gone = i;
    }
    EXPECT_GE(gone, 0) << "the replica outlived the client's snapshots";
    // The host's rounds still wait on what the client acknowledged of them, and go on.
    const uint32_t before = m_pWorld->FindPeerState(&m_Session.m_Other)->m_ulFrameCounter;
    for (int i = 0; i < 30; ++i)
        Frame(kFrame);
    EXPECT_GT(m_pWorld->FindPeerState(&m_Session.m_Other)->m_ulFrameCounter, before + 5);
}

// The host's world codes put their snapshots into the initial world state; the client's world codes get them.
TEST_F(LinkedWorldsTest, TheInitialWorldStateCarriesTheWorldCodesSnapshots)
{
    MXArray<MXProjectData_Core_Raw_ActorWorldCode*> extra;
    extra.push_back(NewWorldCodeRecord(*MXTestSnapshotWorldCode::GetStaticType(), nullptr));
    MXTestSnapshotWorldCode::s_ulValue = 7;
    Join(&extra);
    Frame(0.1f);
    auto* received = static_cast<MXTestSnapshotWorldCode*>(
        m_pClient->GetWorldCode(*MXTestSnapshotWorldCode::GetStaticType()));
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->m_aulReceived, std::vector<uint32_t>{7});
    EXPECT_TRUE(m_pClient->IsWorldStateReady());
    m_pClient.reset();
    m_pWorld.reset();
    for (MXProjectData_Core_Raw_ActorWorldCode* record : extra)
        delete record;
}

// A member that joined before the host's world was made (in the lobby) makes its own world later: the host's
// announcement went out before that world was there. The client's world asks for the state, takes it once
// (a second copy changes nothing), and from then on both worlds hear each other: the host's actor has its
// replica and the host counts the client among its connected peers.
TEST_F(LinkedWorldsTest, AClientWorldMadeAfterTheHostsAnnouncementAsksForTheStateTakesItOnceAndReplicates)
{
    MXArray<MXProjectData_Core_Raw_ActorWorldCode*> extra;
    extra.push_back(NewWorldCodeRecord(*MXTestSnapshotWorldCode::GetStaticType(), nullptr));
    MXTestSnapshotWorldCode::s_ulValue = 5;
    MXWorldImpl& host = BuildWorld(&extra);
    host.AttachNetworkSession(&m_Session);
    MXProjectData_Core_Raw_ActorPrefab* prefab = NewPrefab("mover", nullptr);
    prefab->m_apComponents.push_back(
        new MXProjectData_Core_Raw_ActorComponent(*MXActorComponent_Object3D::GetStaticType()));
    MXActorEntry* mover = host.CreateActor(prefab, nullptr, nullptr, true, nullptr, false);
    m_Session.m_aSent.clear();

    m_pClient = std::make_unique<MXWorldImpl>(m_pWorldData.get(), &extra);
    m_pClient->AttachNetworkSession(&m_ClientSession);
    EXPECT_EQ(m_ClientSession.CountSent(MXWorldDatagram_P2S_RequestInitialWorldState::GetReflectedDataType()),
              1u);
    EXPECT_EQ(m_ClientSession.m_aSent.front().m_pPeer, &m_ClientSession.m_Host);
    // The next keyframe round (every 2 s) brings the host's actors to the newcomer.
    for (int i = 0; i < 75; ++i)
        Frame(1.0f / 30.0f);
    EXPECT_TRUE(m_pClient->IsWorldStateReady());
    EXPECT_NE(m_pClient->GetActorByNetworkId(mover->m_usNetworkId), nullptr) << "the host's actor's replica";
    std::vector<MXPlatformNetworkPlayerHandle*> connected;
    host.GetConnectedPeers(connected);
    EXPECT_THAT(connected, ::testing::ElementsAre(&m_Session.m_Other));

    MXWorldDatagram_P2S_RequestInitialWorldState again;
    host.OnNetworkDatagram(&m_Session.m_Other, &again,
                           MXWorldDatagram_P2S_RequestInitialWorldState::GetReflectedDataType());
    Frame(1.0f / 30.0f);
    auto* received = static_cast<MXTestSnapshotWorldCode*>(
        m_pClient->GetWorldCode(*MXTestSnapshotWorldCode::GetStaticType()));
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->m_aulReceived, std::vector<uint32_t>{5}) << "the state is taken once";
    EXPECT_NE(m_pClient->GetActorByNetworkId(mover->m_usNetworkId), nullptr);
    m_pClient.reset();
    m_pWorld.reset();
    for (MXProjectData_Core_Raw_ActorWorldCode* record : extra)
        delete record;
}

// A state that no world takes (it came before the world that would have heard it) frees its snapshots.
TEST(ReplicationRecords, AnInitialWorldStateThatNoWorldTakesFreesItsSnapshots)
{
    MXDeclareWorldNetworkTypes();
    MXReflectedDataType* type = MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType();
    auto* state = static_cast<MXNetworkMessage_S2P_InitialWorldState*>(
        MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType()
            ->GetObjectConstructor()
            ->CreateZeroed());
    MXNetworkMessage_S2P_InitialWorldState_WorldCodeEntry entry;
    entry.m_pDataType = type;
    entry.m_pData = type->GetObjectConstructor()->CreateZeroed();
    state->m_aWorldCode.push_back(entry);
    // The leak checker of the sanitized build sees a snapshot that outlives this.
    MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType()->GetObjectConstructor()->Destroy(state);
}

// A client that joins while on another world takes the host's world with that world's codes: they, not the
// old world's, get the host's snapshots; the program's extra codes stay.
TEST_F(ReplicationTest, AReceivedOtherWorldReplacesTheOldWorldsCodesWithItsOwn)
{
    m_pWorldData->m_apWorldCode.push_back(NewWorldCodeRecord(*MXTestWorldCode::GetStaticType(), "old"));
    MXArray<MXProjectData_Core_Raw_ActorWorldCode*> extra;
    extra.push_back(NewWorldCodeRecord(*MXTestOtherWorldCode::GetStaticType(), nullptr));
    MXWorldImpl& world = BuildWorld(&extra);
    MXWorldCode* programCode = world.GetWorldCode(*MXTestOtherWorldCode::GetStaticType());
    ASSERT_NE(programCode, nullptr);
    world.AttachNetworkSession(&m_Session);

    auto hostWorld = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
    hostWorld->m_strName = "worlds\\mission";
    hostWorld->m_apWorldCode.push_back(NewWorldCodeRecord(*MXTestWorldCode::GetStaticType(), "mission"));
    hostWorld->m_apWorldCode.push_back(
        NewWorldCodeRecord(*MXTestSnapshotWorldCode::GetStaticType(), nullptr));
    MXNetworkMessage_S2P_InitialWorldState state;
    state.m_pWorld = hostWorld.get();
    MXReflectedDataType* type = MXNetworkMessage_S2P_Heartbeat::GetReflectedDataType();
    auto* snapshot =
        static_cast<MXNetworkMessage_S2P_Heartbeat*>(type->GetObjectConstructor()->CreateZeroed());
    snapshot->m_ulFrameIndex = 9;
    MXNetworkMessage_S2P_InitialWorldState_WorldCodeEntry entry;
    entry.m_pDataType = type;
    entry.m_pData = snapshot;
    state.m_aWorldCode.push_back(entry);
    world.OnNetworkDatagram(&m_Session.m_Host, &state,
                            MXNetworkMessage_S2P_InitialWorldState::GetReflectedDataType());

    EXPECT_EQ(world.GetWorldData(), hostWorld.get());
    auto* code = static_cast<MXTestWorldCode*>(world.GetWorldCode(*MXTestWorldCode::GetStaticType()));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->m_strTag, "mission");
    auto* received =
        static_cast<MXTestSnapshotWorldCode*>(world.GetWorldCode(*MXTestSnapshotWorldCode::GetStaticType()));
    ASSERT_NE(received, nullptr) << "the received world's own code is missing";
    EXPECT_EQ(received->m_aulReceived, std::vector<uint32_t>{9});
    EXPECT_EQ(world.GetWorldCode(*MXTestOtherWorldCode::GetStaticType()), programCode);
    EXPECT_EQ(world.GetWorldCodes().size(), 3u);
    m_pWorld.reset();
    for (MXProjectData_Core_Raw_ActorWorldCode* record : extra)
        delete record;
}
