// The attachment-slots and simple skeletal animation components on actors assembled by hand: children
// placed at points (soft blends, bones, offsets from the child's own slot), points rebuilt, replicas
// following the authority's list; a looping clip held by its start delay and wrapping at its end.
#include "Animation/MXAnimationClip.h"
#include "Animation/MXAnimationData.h"
#include "Animation/MXAnimationProcessMX.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "TestLog.h"
#include "WorldTestSupport.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_AttachmentSlots.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_SimpleSkeletalAnimation.h"
#include "world/MXWorldImpl.h"
#include "world/MXWorldNetworkRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Actors are put together from components and driven by direct calls, so the moment of each
// placement is known. A child is attached through SetParent on its entry. The parent's slots
// component then writes the child's transform, both during that call and in later Update calls.
// Skeleton, mesh, clip and slot templates belong to the fixtures and are only lent to the
// components, so TearDown cuts the borrowed pointers before the holders go. The replication test
// passes the authority's records to a replica in the same world, with no session between them. The
// animation tests look mainly at the clip time, which Update alone advances.
void EnsureAttachmentReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
}

// A chain of two bones, "root" at the origin and "tip" 40 above it, with its run skeleton.
std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> TwoBoneSkeleton()
{
    auto skeleton = std::make_unique<MXProjectData_Core_Raw_AnimationSkeleton>();
    skeleton->m_strName = "attach_chain";
    for (int j = 0; j < 2; ++j)
    {
        // The root has to be pushed before the tip, because the tip takes m_apBones[0] as its
        // parent.
        auto* bone = new MXProjectData_Core_Raw_AnimationSkeletonBone;
        bone->m_strName = j ? "tip" : "root";
        bone->m_ulBoneIndex = static_cast<uint32_t>(j);
        bone->m_vLocalTranslation = MXVector3(0.0f, 0.0f, j ? 40.0f : 0.0f);
        // The inverse translation cancels the bone's resting place in object space: for the tip 40
        // + -40 = 0, for the root 0.
        bone->m_vInvObjTranslation = MXVector3(0.0f, 0.0f, j ? -40.0f : 0.0f);
        bone->m_pParentBone = j ? skeleton->m_apBones[0] : nullptr;
        skeleton->m_apBones.push_back(bone);
    }
    // Built after the loop, since the run skeleton is made from the raw one and both bones must be
    // in it by then.
    skeleton->m_pRunSkeleton = new MXSkeletonMX(skeleton.get());
    return skeleton;
}

// An empty bone name puts the point at the actor's own transform. A soft time of 0.5 blends the
// child in over half a second, while the -1 used by most tests places it at once.
MXAttachmentSlot* NewSlot(MXAttachmentSlotTemplate* slotTemplate, const char* bone, float softTime)
{
    auto* slot = new MXAttachmentSlot;
    slot->m_pSlotTemplate = slotTemplate;
    slot->m_strBoneName = bone;
    slot->m_fSoftAttachTime = softTime;
    return slot;
}

// Plain pointers into one assembled actor; copying the struct copies no actor. m_pMesh and
// m_pSlots stay null when the actor was made without those parts, and m_pEntry is the one to tear
// down and delete.
struct tAttachTestActor
{
    MXActorEntry* m_pEntry = nullptr;
    MXActorComponent_Object3D* m_pTransform = nullptr;
    MXActorComponent_MeshShape* m_pMesh = nullptr;
    MXActorComponent_AttachmentSlots* m_pSlots = nullptr;
};

// An actor with a transform at the position; a mesh on the chain and attachment slots when asked. The
// entry is the caller's (or a world's) to delete.
tAttachTestActor MakeAttachActor(const MXVector3& position, MXProjectData_Core_Raw_RenderShapeMesh* mesh,
                                 std::initializer_list<MXAttachmentSlot*> slots, bool withSlots = true)
{
    tAttachTestActor actor;
    actor.m_pEntry = new MXActorEntry;
    actor.m_pEntry->m_bNoUpdateRegion = true;
    actor.m_pTransform = new MXActorComponent_Object3D;
    actor.m_pTransform->m_vPosition = position;
    // With unit scale a bone 40 up the chain also lies 40 away in the world, which the expected
    // positions count on.
    actor.m_pTransform->m_vScale = MXVector3(1.0f, 1.0f, 1.0f);
    actor.m_pEntry->AddComponent(actor.m_pTransform);
    if (mesh)
    {
        actor.m_pMesh = new MXActorComponent_MeshShape;
        actor.m_pEntry->AddComponent(actor.m_pMesh);
        // The mesh is set before the slots are initialised below, so a slot that names a bone has
        // a skeleton to find it in.
        actor.m_pMesh->SetMesh(mesh, MXActorComponent_MeshShape::kAllSubMeshes);
    }
    if (withSlots)
    {
        actor.m_pSlots = new MXActorComponent_AttachmentSlots;
        // The list is filled before Init, because the tests read the attachment points right after
        // this function without any other call that would build them.
        for (MXAttachmentSlot* slot : slots)
            actor.m_pSlots->m_apAttachmentSlots.push_back(slot);
        actor.m_pEntry->AddComponent(actor.m_pSlots);
        actor.m_pSlots->Init(nullptr, nullptr, nullptr, nullptr);
    }
    return actor;
}

void ExpectAt(const tAttachTestActor& actor, const MXVector3& position)
{
    EXPECT_NEAR(actor.m_pTransform->m_vPosition.x, position.x, 1e-3f);
    EXPECT_NEAR(actor.m_pTransform->m_vPosition.y, position.y, 1e-3f);
    EXPECT_NEAR(actor.m_pTransform->m_vPosition.z, position.z, 1e-3f);
}

// Lends one skeleton, one mesh and two slot templates to all actors of a test. The templates are
// told apart by address, so they must stay in place for as long as an actor refers to them.
class AttachmentSlotsTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        EnsureAttachmentReflection();
        m_pSkeleton = TwoBoneSkeleton();
        m_Mesh.m_apLods.push_back(new MXProjectData_Core_Raw_RenderShapeMeshLod);
        m_Mesh.m_apLods[0]->m_pSkeleton = m_pSkeleton.get();
        m_Hand.m_strName = "AT_TestHand";
        m_Grip.m_strName = "AT_TestGrip";
    }
    // Actors outside a world are torn down here before the base fixture ends. Those added to a
    // world must not be passed to Own, or they would be deleted twice.
    void TearDown() override
    {
        m_Mesh.m_apLods[0]->m_pSkeleton = nullptr; // not the mesh's
        for (tAttachTestActor* actor : m_apOwned)
        {
            actor->m_pEntry->Teardown();
            delete actor->m_pEntry;
        }
        WorldTest::TearDown();
    }
    // Each struct gets its own heap allocation, so the returned reference stays valid when later
    // calls make the vector grow. The tests hold on to the parent while they add children.
    tAttachTestActor& Own(tAttachTestActor actor)
    {
        m_aActors.push_back(std::make_unique<tAttachTestActor>(actor));
        m_apOwned.push_back(m_aActors.back().get());
        return *m_aActors.back();
    }

    std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> m_pSkeleton;
    MXProjectData_Core_Raw_RenderShapeMesh m_Mesh;
    MXAttachmentSlotTemplate m_Hand;
    MXAttachmentSlotTemplate m_Grip;
    std::vector<std::unique_ptr<tAttachTestActor>> m_aActors;
    std::vector<tAttachTestActor*> m_apOwned; // actors outside a world, torn down by the test
};
} // namespace

TEST_F(AttachmentSlotsTest, ASoftSlotBlendsTheChildInThenFollowsThePointExactly)
{
    // The child starts 1 unit from the point and the soft time is 0.5 s, so the blend can be read
    // directly from x.
    tAttachTestActor& parent =
        Own(MakeAttachActor({100.0f, 0.0f, 0.0f}, nullptr, {NewSlot(&m_Hand, "", 0.5f)}));
    tAttachTestActor& child = Own(MakeAttachActor({101.0f, 0.0f, 0.0f}, nullptr, {}, false));
    child.m_pEntry->SetParent(parent.m_pEntry, &m_Hand, nullptr, true, nullptr);
    ASSERT_EQ(parent.m_pSlots->GetAttachmentPoints()[0].m_aChildren.size(), 1u);
    ExpectAt(child, {101.0f, 0.0f, 0.0f}); // placed at once with no time gone
    // Half of the soft time has gone, so the child is halfway: 101 + 0.5 * (100 - 101) = 100.5.
    parent.m_pSlots->Update(0.25f);
    ExpectAt(child, {100.5f, 0.0f, 0.0f});
    parent.m_pSlots->Update(0.25f);
    ExpectAt(child, {100.0f, 0.0f, 0.0f});
    // The blend is complete by now. The parent jumps 30 units and the child must be there after a
    // single short step, with no new blend.
    parent.m_pTransform->m_vPosition = MXVector3(130.0f, 5.0f, 0.0f);
    parent.m_pSlots->Update(0.1f);
    ExpectAt(child, {130.0f, 5.0f, 0.0f});
    // The entry keeps a position of its own, which has to follow the transform component.
    EXPECT_EQ(child.m_pEntry->m_vPosition.x, 130.0f);

    // Detaching through the hierarchy takes the child off its point.
    child.m_pEntry->SetParent(nullptr, nullptr, nullptr, true, nullptr);
    EXPECT_TRUE(parent.m_pSlots->GetAttachmentPoints()[0].m_aChildren.empty());
}

TEST_F(AttachmentSlotsTest, PointsFollowBonesTakeTheChildsSlotAsOffsetAndRebuildingDetachesAll)
{
    // Two points share the hand template; a third is on the chain's tip.
    tAttachTestActor& parent = Own(MakeAttachActor(
        {100.0f, 0.0f, 0.0f}, &m_Mesh,
        {NewSlot(&m_Hand, "", -1.0f), NewSlot(&m_Hand, "", -1.0f), NewSlot(&m_Grip, "tip", -1.0f)}));
    ASSERT_EQ(parent.m_pSlots->GetAttachmentPoints().size(), 3u);

    tAttachTestActor& tipChild = Own(MakeAttachActor({0.0f, 0.0f, 0.0f}, nullptr, {}, false));
    tipChild.m_pEntry->SetParent(parent.m_pEntry, &m_Grip, nullptr, true, nullptr);
    // No Update has run: SetParent alone places the child, at the parent's 100 in x plus the tip's
    // 40 in z.
    ExpectAt(tipChild, {100.0f, 0.0f, 40.0f}); // the tip of the resting chain
    EXPECT_EQ(parent.m_pSlots->GetAttachmentPoints()[2].m_iBoneIndex, 1);

    // The child's own grip slot names its tip: that bone's transform replaces the given offset.
    tAttachTestActor& held =
        Own(MakeAttachActor({0.0f, 0.0f, 0.0f}, &m_Mesh, {NewSlot(&m_Grip, "tip", -1.0f)}));
    MXMatrix4x4 offset;
    // The 7 lies along x and the tip's 40 along z, so the result shows which of the two was
    // applied.
    offset.SetTranslation(MXVector3(7.0f, 0.0f, 0.0f));
    held.m_pEntry->SetParent(parent.m_pEntry, &m_Hand, &m_Grip, true, &offset);
    // The hand point is at the parent's origin, and the child's tip adds its 40 as it is, not
    // inverted. The 7 of the given offset does not appear.
    ExpectAt(held, {100.0f, 0.0f, 40.0f});
    // Both points use the hand template, so the one child is listed on each of them. This makes
    // the rebuild below meet the same child twice.
    for (int point = 0; point < 2; ++point)
        EXPECT_EQ(parent.m_pSlots->GetAttachmentPoints()[point].m_aChildren.size(), 1u) << point;
    // The attachment value is the address of the child's slot template, kept as an integer; it
    // returns to 0 on detaching.
    EXPECT_EQ(held.m_pEntry->m_ulAttachmentValue, reinterpret_cast<uint64_t>(&m_Grip));

    // Without the child's slot the given offset holds.
    tAttachTestActor& plain = Own(MakeAttachActor({0.0f, 0.0f, 0.0f}, nullptr, {}, false));
    // The grip template is passed here too, but this child has no slots component to look it up
    // in, so x is 100 + 7.
    plain.m_pEntry->SetParent(parent.m_pEntry, &m_Hand, &m_Grip, true, &offset);
    ExpectAt(plain, {107.0f, 0.0f, 0.0f});

    // Rebuilding detaches every child exactly once.
    parent.m_pSlots->RebuildAttachmentPoints(nullptr);
    for (tAttachTestActor* child : {&tipChild, &held, &plain})
    {
        EXPECT_EQ(child->m_pEntry->m_pParent, nullptr);
        EXPECT_EQ(child->m_pEntry->m_ulAttachmentValue, 0u);
    }
    // The link is checked from both ends: the children have no parent, and the parent lists no
    // children on its entry or on its points.
    EXPECT_TRUE(parent.m_pEntry->m_apChildEntries.empty());
    for (const auto& point : parent.m_pSlots->GetAttachmentPoints())
        EXPECT_TRUE(point.m_aChildren.empty());
}

TEST_F(AttachmentSlotsTest, AReplicaAttachesWhatTheAuthorityListsAndDropsOnlyLocalChildren)
{
    MXWorldImpl& world = BuildWorld();
    // Id, mode and world are set before the entry is handed over, so the world finds them complete
    // when it adds the actor. Actors added here never go through Own.
    auto add = [&world](tAttachTestActor actor, uint16_t id, int32_t mode)
    {
        actor.m_pEntry->m_usNetworkId = id;
        actor.m_pEntry->m_eNetworkMode = mode;
        actor.m_pEntry->m_pWorld = &world;
        world.AddActorEntry(actor.m_pEntry); // the world deletes it
        return actor;
    };
    tAttachTestActor authority =
        add(MakeAttachActor({0.0f, 0.0f, 0.0f}, &m_Mesh, {NewSlot(&m_Hand, "", -1.0f)}), 1,
            ACTOR_NETWORK_AUTHORITY);
    tAttachTestActor sword =
        add(MakeAttachActor({0.0f, 0.0f, 0.0f}, nullptr, {}, false), 2, ACTOR_NETWORK_AUTHORITY);
    // The sword has no slots of its own, yet the grip template given here must still reach the
    // record as the child's slot.
    sword.m_pEntry->SetParent(authority.m_pEntry, &m_Hand, &m_Grip, true, nullptr);
    tNetworkUpdate_ActorState record;
    authority.m_pSlots->WriteNetworkUpdate(record);
    ASSERT_EQ(record.m_aAttachedActors.size(), 1u);
    EXPECT_EQ(record.m_aAttachedActors[0].m_usChild, 2);
    EXPECT_EQ(record.m_aAttachedActors[0].m_pParentSlot, &m_Hand);
    EXPECT_EQ(record.m_aAttachedActors[0].m_pChildSlot, &m_Grip);
    // The record was written before this and keeps its one entry. The updates further down copy
    // that entry and change only the child's id.
    sword.m_pEntry->SetParent(nullptr, nullptr, nullptr, true, nullptr);

    // The replica's slots come from the build record; its children by network id from the update.
    tNetworkBuild_ActorState build;
    authority.m_pSlots->WriteNetworkBuild(build);
    // Made with an empty slot list, so its slots can only come from the build record. It stands at
    // x = 50, where an attached child must then appear.
    tAttachTestActor replica =
        add(MakeAttachActor({50.0f, 0.0f, 0.0f}, &m_Mesh, {}), 10, ACTOR_NETWORK_REPLICA);
    replica.m_pSlots->ReadNetworkBuild(build);
    // One row for each network mode of the child: whether it stays attached once the authority's
    // list no longer names it. Local and authority children are dropped; replica and effect-local
    // ones stay.
    struct tCase
    {
        int32_t m_iMode;
        bool m_bKeptWhenUnlisted;
    };
    const tCase cases[] = {{ACTOR_NETWORK_LOCAL, false},
                           {ACTOR_NETWORK_AUTHORITY, false},
                           {ACTOR_NETWORK_REPLICA, true},
                           {ACTOR_NETWORK_EFFECT_LOCAL, true}};
    uint16_t id = 20;
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.m_iMode);
        tAttachTestActor copy = add(MakeAttachActor({0.0f, 0.0f, 0.0f}, nullptr, {}, false), id, c.m_iMode);
        tNetworkUpdate_InterpolatedState state;
        state.m_State.m_pMeshShape = &m_Mesh; // the first update's mesh makes the points
        state.m_State.m_aAttachedActors = record.m_aAttachedActors;
        // The copy was added under the current id, so the increment comes after its use. The four
        // cases take ids 20 to 23.
        state.m_State.m_aAttachedActors[0].m_usChild = id++;
        replica.m_pSlots->ReadNetworkUpdate(state);
        EXPECT_TRUE(replica.m_pSlots->m_bNetworkDriven);
        EXPECT_EQ(copy.m_pEntry->m_pParent, replica.m_pEntry);
        EXPECT_EQ(copy.m_pEntry->m_ulAttachmentValue, reinterpret_cast<uint64_t>(&m_Grip));
        ExpectAt(copy, {50.0f, 0.0f, 0.0f});
        // The authority drops it from its list.
        replica.m_pSlots->ReadNetworkUpdate(tNetworkUpdate_InterpolatedState());
        EXPECT_EQ(copy.m_pEntry->m_pParent == replica.m_pEntry, c.m_bKeptWhenUnlisted);
        // A child that was kept is detached by hand, so the next case starts clean and the last
        // check can expect a replica without children.
        if (copy.m_pEntry->m_pParent)
            copy.m_pEntry->SetParent(nullptr, nullptr, nullptr, true, nullptr);
    }
    // An id nobody has attaches nothing.
    tNetworkUpdate_InterpolatedState unknown;
    unknown.m_State.m_aAttachedActors = record.m_aAttachedActors;
    // The ids in this world are 1, 2, 10 and 20 to 23, so looking up 999 finds no actor.
    unknown.m_State.m_aAttachedActors[0].m_usChild = 999;
    replica.m_pSlots->ReadNetworkUpdate(unknown);
    EXPECT_TRUE(replica.m_pEntry->m_apChildEntries.empty());
}

namespace
{
// The animation process is created before the clip and released after it, so it exists for as long
// as a clip or a component might need it.
class SimpleSkeletalAnimationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureAttachmentReflection();
        m_pProcess = std::make_unique<MXAnimationProcessMX>();
        m_pSkeleton = TwoBoneSkeleton();
        m_pClip = std::make_unique<MXProjectData_Core_Raw_AnimationClip>();
        m_pClip->m_strName = "test_loop";
        m_pClip->m_pSkeleton = m_pSkeleton.get();
        m_pClip->m_fAnimLength = 1.0f;
        m_Payload.m_ulBakedFramerate = 2;
        // Both keyframes hold the resting chain with identity rotations, so playing the clip does
        // not move the bones. Each track has one value per bone, in bone order.
        for (int k = 0; k < 2; ++k)
        {
            auto* keyframe = new MXProjectData_Core_Raw_AnimationClip_Keyframe;
            for (int j = 0; j < 2; ++j)
            {
                keyframe->m_aLocalPositionTrack.push_back(MXVector4(0.0f, 0.0f, j ? 40.0f : 0.0f, 0.0f));
                keyframe->m_aLocalOrienationTrack.push_back(MXVector4(0.0f, 0.0f, 0.0f, 1.0f));
            }
            m_Payload.m_aKeysFrame.push_back(keyframe);
        }
        m_pClip->m_pPayloadData = &m_Payload;
    }
    void TearDown() override
    {
        // The payload and the skeleton are the fixture's. Both pointers are cleared before the
        // clip is destroyed, so its destructor finds nothing it does not own.
        m_pClip->m_pPayloadData = nullptr;
        m_pClip->m_pSkeleton = nullptr; // the test's
        m_pClip.reset();
        m_pProcess.reset();
    }
    // The order matters: the mesh shape goes on first and the animation is assigned before Init,
    // which looks for the mesh and makes the clip. Without a mesh, Init only warns and m_pClip
    // stays null.
    MXActorComponent_SimpleSkeletalAnimation* AddTo(MXActorEntry& actor, bool withMesh)
    {
        if (withMesh)
            actor.AddComponent(new MXActorComponent_MeshShape);
        auto* component = new MXActorComponent_SimpleSkeletalAnimation;
        component->m_pAnimation = m_pClip.get();
        actor.AddComponent(component);
        component->Init(nullptr, nullptr, nullptr, nullptr);
        return component;
    }

    std::unique_ptr<MXAnimationProcessMX> m_pProcess;
    std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> m_pSkeleton;
    std::unique_ptr<MXProjectData_Core_Raw_AnimationClip> m_pClip;
    MXProjectData_Core_Raw_AnimationClip_Payload m_Payload;
};
} // namespace

TEST_F(SimpleSkeletalAnimationTest, TheStartDelayHoldsTheClipAndTheTimeWrapsOncePerUpdate)
{
    MXActorEntry actor;
    MXActorComponent_SimpleSkeletalAnimation* component = AddTo(actor, true);
    ASSERT_NE(component->GetPose(), nullptr);
    EXPECT_EQ(component->GetPose()->GetSkeleton(), component->m_pClip->GetSkeleton());
    component->m_fStartDelay = 0.5f;
    // With a delay of 0.5 and steps of 0.2, the first two updates use up 0.4 and the time stays 0.
    // The third passes the delay by 0.1, and only that remainder is played; the fourth adds a full
    // 0.2.
    for (const float expected : {0.0f, 0.0f, 0.1f, 0.3f})
    {
        component->Update(0.2f);
        EXPECT_NEAR(component->GetTime(), expected, 1e-5f);
    }
    // The clip is 1 second long, so 0.95 + 0.1 = 1.05 wraps to 0.05.
    component->m_fTime = 0.95f;
    component->Update(0.1f);
    EXPECT_NEAR(component->GetTime(), 0.05f, 1e-5f);
    // Two durations in one step: one wrap per update.
    component->Update(2.0f);
    // 0.05 + 2.0 = 2.05, less one length, is 1.05. The time can therefore lie past the clip's end
    // after a long step.
    EXPECT_NEAR(component->GetTime(), 1.05f, 1e-5f);
    actor.Teardown();
}

TEST_F(SimpleSkeletalAnimationTest, WithoutAMeshItWarnsAndAReplicaLearnsTheClipFromTheBuildRecord)
{
    MXTestLog log;
    MXActorEntry lonely;
    MXActorComponent_SimpleSkeletalAnimation* inert = AddTo(lonely, false);
    EXPECT_EQ(log.Count("No position component was present for mesh shape component"), 1);
    EXPECT_EQ(inert->m_pClip, nullptr);
    inert->Update(0.5f);
    EXPECT_EQ(inert->GetTime(), 0.0f);

    // The authority names its clip; the replica, built without one, makes it and plays like the authority.
    tNetworkBuild_ActorState build;
    MXActorEntry authority;
    AddTo(authority, true)->WriteNetworkBuild(build);
    EXPECT_EQ(build.m_pSimpleAnimation, m_pClip.get());
    MXActorEntry replica;
    replica.m_eNetworkMode = ACTOR_NETWORK_REPLICA;
    replica.AddComponent(new MXActorComponent_MeshShape);
    auto* copy = new MXActorComponent_SimpleSkeletalAnimation;
    replica.AddComponent(copy);
    // Init is never called on this component. Reading the record alone must make the clip and find
    // the mesh component.
    copy->ReadNetworkBuild(build);
    ASSERT_NE(copy->m_pClip, nullptr);
    EXPECT_EQ(copy->m_pMeshComponent, replica.GetComponent<MXActorComponent_MeshShape>());
    // Goes through the actor instead of the component, so it also shows that the actor passes its
    // update on.
    replica.UpdateComponents(0.25f);
    EXPECT_NEAR(copy->GetTime(), 0.25f, 1e-6f);
    lonely.Teardown();
    authority.Teardown();
    replica.Teardown();
}
