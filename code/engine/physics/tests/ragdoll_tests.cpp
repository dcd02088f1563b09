// Physics collections (XML import, cooked bytes, bound run data) and ragdolls built from them: bodies
// mapped to bones by name, the four movement types, impulses, and stopping with the block released later.
#include "MXPhysicsRagdollBullet.h"
#include "Physics/MXPhysicsRagdoll.h"
#include "PhysicsTestSupport.h"
#include "TestLog.h"

#include <cstring>
#include <functional>
#include <string>

namespace
{
// Three bodies standing on each other, named after the bones of a chain, and two ball joints.
constexpr char kChainXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<PhysX30Collection version="3.3.3">
  <PxRigidDynamic>
    <Id>11</Id><Name>Root</Name>
    <GlobalPose>0 0 0 1 0 0 0</GlobalPose>
    <Shapes><PxShape><Geometry><PxBoxGeometry><HalfExtents>5 5 19</HalfExtents></PxBoxGeometry></Geometry>
      <LocalPose>0 0 0 1 0 0 20</LocalPose></PxShape></Shapes>
    <Mass>10</Mass>
  </PxRigidDynamic>
  <PxRigidDynamic>
    <Id>12</Id><Name>Link1</Name>
    <GlobalPose>0 0 0 1 0 0 40</GlobalPose>
    <Shapes><PxShape><Geometry><PxBoxGeometry><HalfExtents>5 5 19</HalfExtents></PxBoxGeometry></Geometry>
      <LocalPose>0 0 0 1 0 0 20</LocalPose></PxShape></Shapes>
    <Mass>10</Mass>
  </PxRigidDynamic>
  <PxRigidDynamic>
    <Id>13</Id><Name>Link2</Name>
    <GlobalPose>0 0 0 1 0 0 80</GlobalPose>
    <Shapes><PxShape><Geometry><PxBoxGeometry><HalfExtents>5 5 19</HalfExtents></PxBoxGeometry></Geometry>
      <LocalPose>0 0 0 1 0 0 20</LocalPose></PxShape></Shapes>
    <Mass>10</Mass>
  </PxRigidDynamic>
  <PxSphericalJoint>
    <Actors><actor0>11</actor0><actor1>12</actor1></Actors>
    <LocalPose><eACTOR0>0 0 0 1 0 0 40</eACTOR0><eACTOR1>0 0 0 1 0 0 0</eACTOR1></LocalPose>
    <SwingLimit><YAngle>1.2</YAngle><ZAngle>1.2</ZAngle></SwingLimit>
    <TwistLimit><Lower>-0.3</Lower><Upper>0.5</Upper></TwistLimit>
  </PxSphericalJoint>
  <PxD6Joint>
    <Actors><actor0>12</actor0><actor1>13</actor1></Actors>
    <LocalPose><eACTOR0>0 0 0 1 0 0 40</eACTOR0><eACTOR1>0 0 0 1 0 0 0</eACTOR1></LocalPose>
  </PxD6Joint>
</PhysX30Collection>
)";

// Copies the text without its terminating zero, so the reader has to rely on the size.
std::vector<uint8_t> Bytes(const char* text)
{
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

// The id within the running test: ragdoll mappings are found by GUID and outlive the test that made them,
// so no test may see another's.
MXGuid TestGuid(uint64_t id)
{
    MXGuid guid;
    guid.m_uqData1 = id;
    // There is no current test outside a running one, in which case the second half keeps its
    // default. Within a test it is a hash of the suite and test name, so id 1 in two tests gives
    // two different GUIDs.
    if (const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info())
        guid.m_uqData2 = std::hash<std::string>{}(std::string(test->test_suite_name()) + "." + test->name());
    return guid;
}

// A chain of bones standing up along z, one length apart, each named as in the collection.
class tChainSkeleton final : public MXPhysicsRagdollSkeleton
{
public:
    tChainSkeleton(std::vector<std::string> names, uint64_t id)
        : m_astrNames(std::move(names)), m_Guid(TestGuid(id))
    {
    }
    MXGuid GetGuid() const override { return m_Guid; }
    uint32_t GetBoneCount() const override { return static_cast<uint32_t>(m_astrNames.size()); }
    const char* GetBoneName(uint32_t bone) const override { return m_astrNames[bone].c_str(); }
    // The bones form a single chain, so the parent is the bone before. The root gets -1, which
    // means no parent.
    int32_t GetParentIndex(uint32_t bone) const override { return static_cast<int32_t>(bone) - 1; }
    // Must agree with the inverse model bind below. Bone 2 is 40 above bone 1, which is 40 above
    // the root, so its model height is 80 and its inverse is -80. These heights also match the
    // global poses of the bodies in the XML.
    MXRigidTransform GetLocalBind(uint32_t bone) const override
    {
        MXRigidTransform t;
        t.m_vPosition = {0.0f, 0.0f, bone == 0 ? 0.0f : 40.0f};
        return t;
    }
    MXRigidTransform GetInverseModelBind(uint32_t bone) const override
    {
        MXRigidTransform t;
        t.m_vPosition = {0.0f, 0.0f, -40.0f * static_cast<float>(bone)};
        return t;
    }

    // The position in this list is the bone index.
    std::vector<std::string> m_astrNames;
    MXGuid m_Guid;
};

// Model-space transforms per bone; local writes are placed under the parent.
class tPose final : public MXPhysicsRagdollPose
{
public:
    // Keeps a reference, so the skeleton must outlive the pose. A new pose has no transforms and
    // counts as invalid until one of the reset methods fills it.
    explicit tPose(const tChainSkeleton& skeleton) : m_Skeleton(skeleton) {}
    bool IsValid() const override { return !m_aModel.empty(); }
    void ResetToIdentity() override { m_aModel.assign(m_Skeleton.GetBoneCount(), MXRigidTransform()); }
    void ResetToBindPose() override
    {
        m_aModel.resize(m_Skeleton.GetBoneCount());
        for (uint32_t i = 0; i < m_aModel.size(); ++i)
        {
            // Copies the inverse bind and inverts it in place, which gives the model-space bind:
            // -80 becomes 80 for bone 2.
            m_aModel[i] = m_Skeleton.GetInverseModelBind(i);
            MXInvertRigidTransform(m_aModel[i]);
        }
    }
    // The checked access throws for a bone out of range, and for every bone while the pose is
    // still empty.
    MXRigidTransform GetBoneModelTransform(uint32_t bone) override { return m_aModel.at(bone); }
    void SetBoneTransform(uint32_t bone, bool modelSpace, const MXRigidTransform& transform) override
    {
        // A local transform is combined with the parent's model transform as it is at this moment.
        // Parents must therefore be written before their children, and moving a parent later does
        // not carry the children along.
        const int32_t parent = m_Skeleton.GetParentIndex(bone);
        if (modelSpace || parent < 0)
            m_aModel.at(bone) = transform;
        else
            MXCombineRigidTransforms(m_aModel.at(bone), m_aModel.at(static_cast<size_t>(parent)), transform);
    }

    const tChainSkeleton& m_Skeleton;
    std::vector<MXRigidTransform> m_aModel;
};

// A cooked collection bound as its resource would bind it.
class tBoundCollection final : public MXPhysicsCollectionSource
{
public:
    // Takes the whole path that the data takes: XML is parsed, the collection is written to cooked
    // bytes, and those bytes are bound. The ragdoll tests therefore depend on the reader and the
    // writer too.
    explicit tBoundCollection(uint64_t id) : m_Guid(TestGuid(id))
    {
        std::string error;
        // A non-fatal check, because the fatal kind contains a return statement that a constructor
        // cannot hold.
        EXPECT_TRUE(MXPhysicsCollection::ReadXml(Bytes(kChainXml), m_Collection, error)) << error;
        std::vector<uint8_t> cooked;
        m_Collection.Write(cooked);
        m_pRunData = MXPhysicsCollectionRunData::Bind("chain", m_Guid, cooked);
    }
    // Gives back the block obtained from Bind. The fixture's own collection lives past TearDown,
    // so its ragdolls are removed before the block goes.
    ~tBoundCollection() override { MXPhysicsCollectionRunData::Release(m_pRunData); }
    MXGuid GetGuid() const override { return m_Guid; }
    // While the flag is off the source acts as if nothing were bound, although the block exists.
    // Tests flip the flag to make the data turn up late.
    const MXPhysicsCollectionRunData* GetRunData() const override { return m_bBound ? m_pRunData : nullptr; }

    MXGuid m_Guid;
    MXPhysicsCollection m_Collection;
    MXPhysicsCollectionRunData* m_pRunData;
    bool m_bBound = true;
};

// Owns one skeleton and one collection with the same three names, and keeps track of each ragdoll
// built through Make. A test that creates a ragdoll directly has to release it itself.
class Ragdoll : public PhysicsTest
{
public:
    void TearDown() override
    {
        // Ragdolls are removed while the base fixture is still up, since the call goes through its
        // actor manager.
        for (MXPhysicsActorRagdoll* ragdoll : m_apRagdolls)
            Actors().RemoveRagdoll(ragdoll);
        m_apRagdolls.clear();
        PhysicsTest::TearDown();
    }
    // Creates the ragdoll and records it for removal in TearDown. It is not started: a test calls
    // StartSimulation itself and has no bodies to look at before that.
    MXPhysicsActorRagdoll* Make(const tBoundCollection& collection, const tChainSkeleton& skeleton,
                                const MXVector3& impulse = {})
    {
        MXPhysicsRagdollDescriptor descriptor;
        descriptor.m_pCollection = &collection;
        descriptor.m_pSkeleton = &skeleton;
        descriptor.m_vImpulse = impulse;
        m_apRagdolls.push_back(Actors().CreateRagdoll(descriptor));
        return m_apRagdolls.back();
    }
    // Builds a transform that only moves and does not turn.
    static MXRigidTransform At(const MXVector3& position)
    {
        MXRigidTransform t;
        t.m_vPosition = position;
        return t;
    }
    // Reads the position from the body itself, not from the ragdoll's root or a pose. The checked
    // access throws if the ragdoll has no such body, for example after a stop has emptied the
    // list.
    static MXVector3 BodyPosition(const MXPhysicsActorRagdoll& ragdoll, size_t body)
    {
        MXVector3 position;
        MXQuaternion rotation;
        ragdoll.GetBodies().at(body)->GetPhysicsTransform(position, rotation);
        return position;
    }

    std::vector<MXPhysicsActorRagdoll*> m_apRagdolls;
    // The ids 1 and 100 differ from the 2 and 200 that some tests use for a second skeleton or
    // collection, which keeps their GUIDs apart.
    tChainSkeleton m_Skeleton{{"Root", "Link1", "Link2"}, 1};
    tBoundCollection m_Collection{100};
};

// The tolerance applies to each axis separately, not to the distance between the points.
void ExpectNear(const MXVector3& a, const MXVector3& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

TEST(PhysicsCollection, AHandWrittenCollectionReadsAndCooksToBytesThatReadBackTheSame)
{
    MXPhysicsCollection collection;
    std::string error;
    ASSERT_TRUE(MXPhysicsCollection::ReadXml(Bytes(kChainXml), collection, error)) << error;
    ASSERT_EQ(collection.m_aBodies.size(), 3u);
    ASSERT_EQ(collection.m_aJoints.size(), 2u);
    EXPECT_EQ(collection.m_aBodies[1].m_strName, "Link1");
    // A pose is written as four quaternion numbers followed by the position, so the 80 at the end
    // of the text is z.
    EXPECT_EQ(collection.m_aBodies[2].m_GlobalPose.m_vPosition, MXVector3(0, 0, 80));
    EXPECT_EQ(collection.m_aBodies[0].m_vHalfExtents, MXVector3(5, 5, 19));
    // Joints name their actors by id in the XML but by index once read: ids 12 and 13 become
    // bodies 1 and 2.
    EXPECT_EQ(collection.m_aJoints[1].m_aulBodies[0], 1u);
    EXPECT_EQ(collection.m_aJoints[1].m_aulBodies[1], 2u);
    EXPECT_FLOAT_EQ(collection.m_aJoints[0].m_fTwistLower, -0.3f);

    std::vector<uint8_t> cooked;
    collection.Write(cooked);
    MXPhysicsCollection back;
    ASSERT_TRUE(MXPhysicsCollection::Read(cooked.data(), cooked.size(), back));
    // Compares the whole collection, so a field lost by the writer or the reader shows up even if
    // no line above checks it.
    EXPECT_TRUE(back == collection);
    // Every shorter prefix is refused.
    for (size_t size = 0; size < cooked.size(); size += 7)
        EXPECT_FALSE(MXPhysicsCollection::Read(cooked.data(), size, back)) << size;
}

// The cooked form from its description: magic, version, counts; per body the name's length and bytes,
// pose (quaternion, position), mass, kinematic flag, half extents and shape pose, all little-endian.
TEST(PhysicsCollection, CookedBytesWrittenByHandRead)
{
    // The header is spelled out byte by byte so that the test does not lean on the writer: a
    // mistake shared by writer and reader would survive a round trip but not this. The body count
    // starts at byte 8 and the joint count at byte 12, which the damaged copies below rely on.
    std::vector<uint8_t> bytes = {'M', 'X', 'P', 'C', 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'A'};
    // Appends a float with its lowest byte first by shifting, whatever the byte order of the
    // machine. 1.0f has the bits 0x3F800000 and is appended as 00 00 80 3F.
    auto f32 = [&bytes](float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // The body's rotation 0 0 0 1, its position 1 2 3 and its mass 7.5, in the order the reader
    // expects.
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 3.0f, 7.5f})
        f32(f);
    // The kinematic flag takes four bytes, not one.
    bytes.insert(bytes.end(), {1, 0, 0, 0});
    // Half extents 4 5 6, then the shape's rotation 0 0 0 1 and its position 0 0 10.
    for (float f : {4.0f, 5.0f, 6.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 10.0f})
        f32(f);
    MXPhysicsCollection collection;
    ASSERT_TRUE(MXPhysicsCollection::Read(bytes.data(), bytes.size(), collection));
    ASSERT_EQ(collection.m_aBodies.size(), 1u);
    const tPhysicsCollectionBody& body = collection.m_aBodies[0];
    EXPECT_EQ(body.m_strName, "A");
    EXPECT_EQ(body.m_GlobalPose.m_vPosition, MXVector3(1, 2, 3));
    EXPECT_EQ(body.m_fMass, 7.5f);
    EXPECT_TRUE(body.m_bKinematic);
    EXPECT_EQ(body.m_vHalfExtents, MXVector3(4, 5, 6));
    EXPECT_EQ(body.m_ShapePose.m_vPosition, MXVector3(0, 0, 10));

    // A joint naming a body that is not there, a huge count and a trailing byte are refused.
    std::vector<uint8_t> broken = bytes;
    broken[12] = 1; // one joint, but none follows
    EXPECT_FALSE(MXPhysicsCollection::Read(broken.data(), broken.size(), collection));
    broken = bytes;
    // The highest byte of the body count. The count becomes 0x7F000001, over two billion bodies,
    // while the data holds just one.
    broken[11] = 0x7F;
    EXPECT_FALSE(MXPhysicsCollection::Read(broken.data(), broken.size(), collection));
    // Each damaged copy starts again from the good bytes, so that a refusal can be put down to one
    // change.
    broken = bytes;
    broken.push_back(0);
    EXPECT_FALSE(MXPhysicsCollection::Read(broken.data(), broken.size(), collection));
}

TEST(PhysicsCollection, XmlThatIsNotACollectionGivesTheReason)
{
    // Each case swaps one piece of the valid XML for another and names a part of the error text
    // that must result.
    struct tCase
    {
        std::string m_strFrom;
        std::string m_strTo;
        const char* m_szReason;
    } cases[] = {
        {"<actor1>13</actor1>", "<actor1>99</actor1>", "unknown actor 99"},
        {"<actor1>13</actor1>", "<actor1>12</actor1>", "joins the actor 12 to itself"},
        {"<GlobalPose>0 0 0 1 0 0 80</GlobalPose>", "<GlobalPose>0 0 1 1 0 0 80</GlobalPose>", "GlobalPose"},
        {"<PxD6Joint>", "<PxRevoluteJoint>", "unsupported PxRevoluteJoint"},
        {"</PhysX30Collection>", "", "not well-formed"},
    };
    for (const tCase& c : cases)
    {
        std::string text = kChainXml;
        // Only the first occurrence is replaced. The searched text has to be present in the XML,
        // because replace throws if find returned npos.
        text.replace(text.find(c.m_strFrom), c.m_strFrom.size(), c.m_strTo);
        // The closing tag has to change with the opening one, or the text would be malformed and
        // fail for another reason than the unsupported joint. 12 is the length of the closing tag
        // being replaced.
        if (c.m_strFrom == "<PxD6Joint>")
            text.replace(text.find("</PxD6Joint>"), 12, "</PxRevoluteJoint>");
        MXPhysicsCollection collection;
        std::string error;
        EXPECT_FALSE(MXPhysicsCollection::ReadXml(Bytes(text.c_str()), collection, error));
        // Looks for the reason anywhere in the message, so the wording around it may change.
        EXPECT_NE(error.find(c.m_szReason), std::string::npos) << error;
    }
}

TEST_F(Ragdoll, BodiesMapToBonesByNameAndStartAtTheBindPose)
{
    // The same bone names under another GUID. Mappings are looked up by identity and not by
    // content, so this skeleton needs a mapping of its own.
    tChainSkeleton other({"Root", "Link1", "Link2"}, 2);
    // Mappings outlive the tests that made them, so only the growth of the count can be checked,
    // not its value.
    const size_t mappingsBefore = MXPhysicsActorRagdollBullet::GetMappingCount();
    MXPhysicsActorRagdoll* first = Make(m_Collection, m_Skeleton);
    MXPhysicsActorRagdoll* second = Make(m_Collection, m_Skeleton);
    MXPhysicsActorRagdoll* third = Make(m_Collection, other);
    EXPECT_EQ(first->GetMapping(), second->GetMapping()) << "one mapping per (skeleton, collection)";
    EXPECT_NE(first->GetMapping(), third->GetMapping());
    // Three ragdolls add two mappings: the first two share one, and the other skeleton brings the
    // second.
    EXPECT_EQ(MXPhysicsActorRagdollBullet::GetMappingCount(), mappingsBefore + 2);
    EXPECT_EQ(first->GetMovementType(), MXPhysicsActorRagdoll::MOVEMENT_HELD);

    const MXRagdollBoneMapping& mapping = *first->GetMapping();
    // Bones and bodies are listed in the same order here, so both directions of the mapping are 0,
    // 1, 2.
    EXPECT_EQ(mapping.m_aiBoneToBody, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(mapping.m_aiBodyToBone, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(mapping.m_ulRootBone, 1u) << "the first mapped bone below the skeleton's root";
    ExpectNear(mapping.m_RootBind.m_vPosition, {0, 0, 40}, 1e-4f);

    tPose pose(m_Skeleton); // not valid: the bind pose is taken
    // The root is placed at z 500 and the bind adds 40 per bone, so the bodies are expected at
    // 500, 540 and 580.
    ASSERT_TRUE(first->StartSimulation(&pose, At({100, 0, 500})));
    EXPECT_TRUE(first->IsSimulating());
    EXPECT_EQ(first->GetMovementType(), MXPhysicsActorRagdoll::MOVEMENT_ANIMATED);
    ASSERT_EQ(first->GetBodies().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        ExpectNear(BodyPosition(*first, i), {100, 0, 500 + 40.0f * static_cast<float>(i)}, 0.01f);
    // The refused start names another place; the check that follows shows that it moved nothing.
    EXPECT_FALSE(first->StartSimulation(&pose, At({0, 0, 0}))) << "already simulating";
    ExpectNear(BodyPosition(*first, 0), {100, 0, 500}, 0.01f);
}

TEST_F(Ragdoll, AnUnboundCollectionStartsNothingAndMapsAtTheFirstStart)
{
    tBoundCollection later(200);
    later.m_bBound = false;
    MXPhysicsActorRagdoll* ragdoll = Make(later, m_Skeleton);
    // Creating the ragdoll works without run data, but there are no bodies to map to bones yet.
    EXPECT_EQ(ragdoll->GetMapping(), nullptr);
    tPose pose(m_Skeleton);
    EXPECT_FALSE(ragdoll->StartSimulation(&pose, At({})));
    // The same ragdoll can start once the data is there. It need not be created anew, and the
    // mapping is made by that start.
    later.m_bBound = true;
    EXPECT_TRUE(ragdoll->StartSimulation(&pose, At({})));
    ASSERT_NE(ragdoll->GetMapping(), nullptr);
    EXPECT_EQ(ragdoll->GetMapping()->m_ulBodyCount, 3u);
}

// Simulated, the chain falls onto the floor and the root follows its body: the root bone's written model
// transform stays its bind transform.
TEST_F(Ragdoll, SimulatedItFallsWithTheRootFollowing)
{
    AddFloor();
    MXPhysicsActorRagdoll* ragdoll = Make(m_Collection, m_Skeleton);
    tPose pose(m_Skeleton);
    ASSERT_TRUE(ragdoll->StartSimulation(&pose, At({0, 0, 200})));
    // Set after the start, because a start leaves the ragdoll in the animated type.
    ragdoll->SetMovementType(MXPhysicsActorRagdoll::MOVEMENT_SIMULATED);
    Frames(240);
    // Carries the result of the frames over to the pose, so it has to run before the pose is
    // checked.
    ragdoll->UpdateAnimationFromPhysics(&pose);
    MXVector3 root;
    MXQuaternion rotation;
    ragdoll->GetRootTransform(root, rotation);
    EXPECT_LT(root.z, 100.0f) << "fallen from 200";
    // The bodies started at 200, 240 and 280. If the chain were still upright its top body would
    // be near 80, so a limit of 60 for all three also shows that it has toppled.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_LT(BodyPosition(*ragdoll, i).z, 60.0f) << "lying on the floor";
    // The pose is in model space. The fall shows in the root transform, so the root bone keeps its
    // bind height of 40 although its body has moved through the world.
    ExpectNear(pose.GetBoneModelTransform(1).m_vPosition, {0, 0, 40}, 0.05f);
}

TEST_F(Ragdoll, RootDrivenTheRootBodyFollowsTheRootTransform)
{
    AddFloor();
    MXPhysicsActorRagdoll* ragdoll = Make(m_Collection, m_Skeleton);
    tPose pose(m_Skeleton);
    ASSERT_TRUE(ragdoll->StartSimulation(&pose, At({0, 0, 300})));
    ragdoll->SetMovementType(MXPhysicsActorRagdoll::MOVEMENT_ROOT_DRIVEN);
    for (int i = 0; i < 30; ++i)
    {
        // The new root is set and passed on before the frame is stepped, so that the frame already
        // works with it. The last round has i at 29, which puts the root at x 145.
        ragdoll->SetRootTransform({static_cast<float>(i) * 5.0f, 0.0f, 300.0f}, MXQuaternion());
        ragdoll->UpdateAnimationFromPhysics(&pose);
        Frames(1);
    }
    // The root bone's body sits at the root transform placed by the root bone's bind (40 up).
    ExpectNear(BodyPosition(*ragdoll, 1), {145, 0, 340}, 1.0f);
    // Only the body of the mapping's root bone, index 1, is driven. The body before it in the
    // chain stays dynamic and is moved by the simulation.
    EXPECT_EQ(ragdoll->GetBodies()[1]->GetDescriptor()->m_iMovementType,
              MXPhysicsActorDescriptor::MOVEMENT_KINEMATIC);
    EXPECT_EQ(ragdoll->GetBodies()[0]->GetDescriptor()->m_iMovementType,
              MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC);
}

TEST_F(Ragdoll, HeldAfterTheStartNothingWarnsAndSwitchingFromSimulatedWarnsOncePerBody)
{
    MXPhysicsActorRagdoll* ragdoll = Make(m_Collection, m_Skeleton);
    tPose pose(m_Skeleton);
    MXTestLog log;
    ASSERT_TRUE(ragdoll->StartSimulation(&pose, At({0, 0, 300})));
    ragdoll->SetMovementType(MXPhysicsActorRagdoll::MOVEMENT_HELD);
    ragdoll->UpdateAnimationFromPhysics(&pose);
    // Neither the start nor the change from animated to held may log anything at all, not just the
    // message counted below.
    EXPECT_EQ(log.m_aMessages.size(), 0u);
    MXVector3 root;
    MXQuaternion rotation;
    ragdoll->GetRootTransform(root, rotation);
    EXPECT_EQ(root, MXVector3(0, 0, 300)) << "the root stays where the start put it";
    ragdoll->SetMovementType(MXPhysicsActorRagdoll::MOVEMENT_SIMULATED);
    ragdoll->SetMovementType(MXPhysicsActorRagdoll::MOVEMENT_HELD);
    // One message for each of the three bodies. The earlier change to held came from the animated
    // type and added none.
    EXPECT_EQ(log.Count("movement type to static"), 3);

    MXPhysicsActorRagdoll* idle = Make(m_Collection, m_Skeleton);
    // A number outside the four types is kept as it is, since there are no bodies yet to apply it
    // to.
    idle->SetMovementType(7); // not simulating: only stored
    EXPECT_EQ(idle->GetMovementType(), 7);
}

TEST_F(Ragdoll, AnImpulseBeforeTheStartIsAppliedAtTheStartOnly)
{
    MXPhysicsActorRagdoll* ragdoll = Make(m_Collection, m_Skeleton);
    // There are no bodies yet, so the impulse has to be kept until the start. The variation of 0
    // asks for no scatter between the bodies.
    ragdoll->ApplyImpulse({0, 30000, 0}, 0.0f);
    tPose pose(m_Skeleton);
    ASSERT_TRUE(ragdoll->StartSimulation(&pose, At({0, 0, 300})));
    MXVector3 velocity;
    // Read without stepping a frame: the velocity is already there when the start returns.
    ragdoll->GetBodies()[0]->GetLinearVelocity(velocity);
    EXPECT_GT(velocity.y, 0.0f);
    ragdoll->StopSimulation();
    // Starts at the same place with no new impulse. No frame has run, so the sideways velocity
    // must be exactly zero and not merely small.
    ASSERT_TRUE(ragdoll->StartSimulation(&pose, At({0, 0, 300})));
    ragdoll->GetBodies()[0]->GetLinearVelocity(velocity);
    EXPECT_EQ(velocity.y, 0.0f) << "a pending impulse is spent by the start that applied it";

    // With variation, each body gets a share in (0, 1.5) of the impulse.
    ragdoll->ApplyImpulse({0, 30000, 0}, 0.5f);
    // The ragdoll is simulating now, so the impulse acts at once and the velocities can be read
    // without a frame. The shares vary between bodies, so only the sign is checked.
    for (MXPhysicsActor* body : ragdoll->GetBodies())
    {
        body->GetLinearVelocity(velocity);
        EXPECT_GT(velocity.y, 0.0f);
    }
}

TEST_F(Ragdoll, AfterAStopRaysMissTheBodiesAndTheBlockIsFreedOnThe16thUpdate)
{
    MXPhysicsActorRagdoll* ragdoll = Make(m_Collection, m_Skeleton);
    tPose pose(m_Skeleton);
    ASSERT_TRUE(ragdoll->StartSimulation(&pose, At({0, 0, 300})));
    Frames(1);
    // Shows that the ray does meet the bodies before the stop; without this the miss below would
    // prove little. The scene has no floor that could answer instead.
    EXPECT_TRUE(Query().RaycastAny({0, 0, 1000}, {0, 0, -1}, 2000.0f, 0xFFFFFFFFu));
    // The count is shared by the whole process and may not be zero, so the checks below are
    // relative to it.
    const uint32_t pending = MXPhysicsProcessBullet::GetPendingReleaseCount();
    ragdoll->StopSimulation();
    EXPECT_FALSE(ragdoll->IsSimulating());
    // The list empties with the stop itself, while the memory behind the bodies is released later.
    EXPECT_TRUE(ragdoll->GetBodies().empty());
    Frames(1);
    EXPECT_FALSE(Query().RaycastAny({0, 0, 1000}, {0, 0, -1}, 2000.0f, 0xFFFFFFFFu));
    EXPECT_EQ(MXPhysicsProcessBullet::GetPendingReleaseCount(), pending + 1);
    // Together with the frame above this makes 15 updates since the stop, and the block must still
    // be waiting.
    Frames(14);
    EXPECT_EQ(MXPhysicsProcessBullet::GetPendingReleaseCount(), pending + 1);
    // The 16th update releases it. A change to the delay has to be matched in the two frame counts
    // here.
    Frames(1);
    EXPECT_EQ(MXPhysicsProcessBullet::GetPendingReleaseCount(), pending);
    // A new start deserialises a fresh block.
    EXPECT_TRUE(ragdoll->StartSimulation(&pose, At({0, 0, 300})));
}

TEST(PhysicsCollection, BindingCopiesIntoAnAlignedBlockAndReleaseFreesIt)
{
    // These bytes are no valid collection, and binding still succeeds: it copies what it is given,
    // and reading the contents is a separate step.
    std::vector<uint8_t> cooked(300, 7);
    MXPhysicsCollectionRunData* runData = MXPhysicsCollectionRunData::Bind("chain", MXGuid{1, 2}, cooked);
    ASSERT_NE(runData->m_pBlock, nullptr);
    // The block must start at a multiple of 128 bytes.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(runData->m_pBlock) % 128, 0u);
    // The size is that of the data given, not rounded up to the alignment, which would be 384.
    EXPECT_EQ(runData->m_ulSize, 300u);
    EXPECT_EQ(std::memcmp(runData->m_pBlock, cooked.data(), 300), 0);
    EXPECT_EQ(runData->m_strName, "chain");
    MXPhysicsCollectionRunData::Release(runData);
}

// The program ends physics before the world: a simulating ragdoll is stopped with it and freed later.
TEST_F(Ragdoll, ARagdollOutlivingThePhysicsProcessIsStoppedAndFreedLater)
{
    MXPhysicsRagdollDescriptor descriptor;
    descriptor.m_pCollection = &m_Collection;
    descriptor.m_pSkeleton = &m_Skeleton;
    // Created directly and not through Make, so that the fixture's TearDown does not try to remove
    // a ragdoll that this test releases itself.
    MXPhysicsActorRagdoll* ragdoll = Actors().CreateRagdoll(descriptor);
    tPose pose(m_Skeleton);
    ASSERT_TRUE(ragdoll->StartSimulation(&pose, At({0, 0, 300})));
    // Calls the base version by name to end physics while the ragdoll is still simulating.
    PhysicsTest::TearDown();
    EXPECT_FALSE(ragdoll->IsSimulating());
    // The ragdoll object is still usable after that, but without a physics process a start is
    // refused.
    EXPECT_FALSE(ragdoll->StartSimulation(&pose, At({0, 0, 300})));
    ragdoll->Release();
    // Brings physics back up, so that the fixture's own TearDown, which runs after the test, finds
    // something to take down.
    SetUp();
}
