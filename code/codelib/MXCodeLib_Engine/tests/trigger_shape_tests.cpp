// Trigger shapes: relevant shapes entering, staying in and leaving a shape reach its actor as contact
// events; hulls are split into overlapping chunks; the setters replace the triggers.
#include "Geometry/MXTransformSpace.h"
#include "Physics/MXPhysicsProcessBullet.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "TestLog.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "actortrigger/MXActorTrigger_TriggerShapeContact.h"
#include "world/MXWorldNetworkRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
// Frame hands this one delta first to the physics step and then to each shape's update, so a
// "frame" in these tests is one call of both.
constexpr float kTriggerShapeFrame = 1.0f / 60.0f;

// Records the event kinds and the other actor of each contact event.
class tTriggerShapeContactLog final : public MXActorReactionHandler
{
public:
    void HandleTrigger(void* payload, MXReflectedDataType* type) override
    {
        // The payload arrives untyped, so its type is checked before the cast. ASSERT_EQ returns
        // from this handler on a mismatch: the test is marked failed and nothing is logged.
        ASSERT_EQ(type, MXActorTrigger_TriggerShapeContact_Payload::GetReflectedDataType());
        const auto& contact = *static_cast<MXActorTrigger_TriggerShapeContact_Payload*>(payload);
        // Both lists grow together, so entry i of one describes the same event as entry i of the
        // other until a test clears just one of them.
        m_aEvents.push_back(contact.m_ulData);
        // Only the pointer is kept, and the tests compare it without following it, so the actor
        // may be gone by the time the log is read.
        m_apOthers.push_back(contact.m_pActorB);
    }
    std::vector<uint32_t> m_aEvents;
    std::vector<MXActorEntry*> m_apOthers;
};

// Wraps a tag for the shape's tag lists, which hold reference records and not tags. The record
// only points at the tag, so the tag has to outlive it; the fixture's member tags do.
MXProjectData_ContactTagRef* Ref(MXProjectData_ContactTag* tag)
{
    auto* ref = new MXProjectData_ContactTagRef;
    ref->m_pTag = tag;
    return ref;
}

// An actor of a transform, a trigger component and a trigger shape with the given box and tags.
struct tShapeActor
{
    // Builds the actor by hand in a fixed order: transform, components, the shape's links and
    // values, then Init. The box, radius and tags have to be in place before Init, because the
    // tests expect the physics trigger to exist as soon as this constructor returns.
    tShapeActor(const MXVector3& position, std::vector<MXProjectData_ContactTag*> tags,
                std::vector<MXProjectData_ContactTag*> relevant,
                const MXAABB& box = MXAABB({-50, -50, -50}, {50, 50, 50}), float radius = 0.0f,
                int32_t networkMode = ACTOR_NETWORK_LOCAL)
    {
        m_Transform.m_LocalTransform->m_vPosition = position;
        // Only the local position was written above. This carries it into the world part before
        // the components are given the transform.
        m_Transform.UpdateTransforms();
        m_pActor->m_eNetworkMode = networkMode;
        // The components are handed to the actor below. These members are plain pointers for the
        // tests' use, they end with m_pActor, and this struct never deletes them itself.
        m_pObject3D = new MXActorComponent_Object3D;
        m_pTriggers = new MXActorComponent_Trigger;
        m_pShape = new MXActorComponent_TriggerShape;
        m_pActor->AddComponent(m_pObject3D);
        m_pActor->AddComponent(m_pTriggers);
        m_pActor->AddComponent(m_pShape);
        // The shape reads its position from the first component and sends its contact events
        // through the second, so both links are set before its Init.
        m_pShape->m_pPositionComponent = m_pObject3D;
        m_pShape->m_pTriggerComponent = m_pTriggers;
        m_pShape->m_vTriggerBox = box;
        m_pShape->m_fTriggerRadius = radius;
        for (MXProjectData_ContactTag* tag : tags)
            m_pShape->m_apContactTags.push_back(Ref(tag));
        for (MXProjectData_ContactTag* tag : relevant)
            m_pShape->m_apRelevantTags.push_back(Ref(tag));
        m_pObject3D->Init(nullptr, nullptr, nullptr, &m_Transform);
        m_pTriggers->Init(nullptr, nullptr, nullptr, &m_Transform);
        m_pShape->Init(nullptr, nullptr, nullptr, &m_Transform);
        // The log listens from here on, so an event raised during the Init calls above would not
        // be in it.
        m_pTriggers->GetTrigger<MXActorTrigger_TriggerShapeContact>()->AddListener(&m_Log);
    }
    ~tShapeActor()
    {
        // A test may already have destroyed the actor, and m_pShape then points at nothing that
        // lives. Otherwise Shutdown runs here, while the actor, its transform and the log all
        // still exist. A test that shut the shape down itself causes a second Shutdown, which has
        // to do no harm.
        if (m_pActor)
            m_pShape->Shutdown();
    }
    // Writes the component's position only. The trigger takes the new pose in a later shape
    // update, and physics sees that in the step after it, which is why tests run several frames
    // after a move.
    void MoveTo(const MXVector3& position) { m_pObject3D->m_vPosition = position; }

    // Declared before m_pActor and so destroyed after it: the components were given this object's
    // address in Init.
    MXProjectData_Core_Raw_MXObjectTransform m_Transform;
    std::unique_ptr<MXActorEntry> m_pActor = std::make_unique<MXActorEntry>();
    MXActorComponent_Object3D* m_pObject3D;
    MXActorComponent_Trigger* m_pTriggers;
    MXActorComponent_TriggerShape* m_pShape;
    tTriggerShapeContactLog m_Log;
};

class TriggerShape : public testing::Test
{
public:
    TriggerShape()
    {
        // The local index is the number a trigger descriptor carries for a tag. The hull test
        // relies on it when it expects the list {0} for a shape tagged as player.
        m_Player.m_strName = "player";
        m_Player.m_ulLocalIndex = 0;
        m_Hazard.m_strName = "hazard";
        m_Hazard.m_ulLocalIndex = 1;
    }
    // A physics step (enter and leave reports), then the shapes' updates (poses and stays).
    void Frame(std::initializer_list<tShapeActor*> actors)
    {
        m_Process.UpdateWithDelta(kTriggerShapeFrame);
        // Only the shapes passed in are updated. One left out keeps its old pose and sends no stay
        // for this frame, though physics still steps its trigger.
        for (tShapeActor* actor : actors)
            actor->m_pShape->Update(kTriggerShapeFrame);
    }

    // Held by pointer so that a test can end physics before its shapes. In the other tests the
    // shapes are locals, which are destroyed before this fixture, so they shut down with physics
    // still running.
    std::unique_ptr<MXPhysicsProcessBullet> m_pProcess = std::make_unique<MXPhysicsProcessBullet>();
    // Bound once to the object above. After m_pProcess.reset() it refers to nothing, so Frame must
    // not be called any more.
    MXPhysicsProcessBullet& m_Process = *m_pProcess;
    MXProjectData_ContactTag m_Player;
    MXProjectData_ContactTag m_Hazard;
};

using tEvents = std::vector<uint32_t>;
constexpr uint32_t kEnter = MXActorTrigger_TriggerShapeContact_Payload::kEnter;
constexpr uint32_t kStay = MXActorTrigger_TriggerShapeContact_Payload::kStay;
constexpr uint32_t kLeave = MXActorTrigger_TriggerShapeContact_Payload::kLeave;
} // namespace

TEST_F(TriggerShape, OneEnterThenAStayEveryFrameThenOneLeave)
{
    // The default box reaches 50 units to each side, so the zone covers -50 to 50 on x and the
    // walker 950 to 1050: they start well apart.
    tShapeActor zone({0, 0, 0}, {&m_Hazard}, {&m_Player});
    tShapeActor walker({1000, 0, 0}, {&m_Player}, {});
    ASSERT_EQ(zone.m_pShape->GetPhysicsTriggers().size(), 1u);
    Frame({&zone, &walker});
    Frame({&zone, &walker});
    EXPECT_TRUE(zone.m_Log.m_aEvents.empty());

    walker.MoveTo({20, 0, 0}); // the trigger follows: more than 5 units
    Frame({&zone, &walker});   // re-posed
    Frame({&zone, &walker});   // entered, and a stay in the same update
    Frame({&zone, &walker});
    walker.MoveTo({22, 0, 0}); // under 5 units: no re-pose, still inside
    Frame({&zone, &walker});
    // The step of the next frame still finds the old pose inside the zone, so that frame sends one
    // more stay before the trigger moves. The frame after it reports the leave, and the third must
    // add nothing. The stays are therefore one with the enter, one for the plain frame, one for
    // the small move and one here: four.
    walker.MoveTo({1000, 0, 0});
    Frame({&zone, &walker});
    Frame({&zone, &walker});
    Frame({&zone, &walker});
    EXPECT_EQ(zone.m_Log.m_aEvents, (tEvents{kEnter, kStay, kStay, kStay, kStay, kLeave}));
    // Stay and leave name the same other actor as the enter did.
    for (MXActorEntry* other : zone.m_Log.m_apOthers)
        EXPECT_EQ(other, walker.m_pActor.get());
    EXPECT_TRUE(zone.m_pShape->GetOverlappingActors().empty());
    // Relevance is judged by each side for itself: the zone hears the walker, but the walker hears
    // nothing of the zone.
    EXPECT_TRUE(walker.m_Log.m_aEvents.empty()) << "the walker has no relevant tags";
}

TEST_F(TriggerShape, RepeatedEnterIsOneEventAndAnActorQueuedForDestructionLeavesSilently)
{
    tShapeActor zone({0, 0, 0}, {}, {&m_Player});
    tShapeActor walker({1000, 0, 0}, {&m_Player}, {});
    tShapeActor stranger({1000, 0, 0}, {&m_Hazard}, {});
    // The reports are called directly with no physics step, so the distance of 1000 units plays no
    // part and only the shape's own bookkeeping is tested.
    zone.m_pShape->OnTriggerEnter(walker.m_pShape);
    zone.m_pShape->OnTriggerEnter(walker.m_pShape);
    zone.m_pShape->OnTriggerEnter(stranger.m_pShape); // carries no relevant tag
    EXPECT_EQ(zone.m_Log.m_aEvents, tEvents{kEnter});
    // The set holds actors, not shapes, which is how the second enter of the same actor is
    // recognised as a repeat.
    EXPECT_EQ(zone.m_pShape->GetOverlappingActors(), std::set<MXActorEntry*>{walker.m_pActor.get()});

    // The flag is set by hand, as no world is involved. The actor must still leave the overlap set
    // although no event is sent; otherwise the zone would keep a pointer to an actor about to be
    // deleted.
    walker.m_pActor->m_bDestructionQueued = true;
    zone.m_pShape->OnTriggerLeave(walker.m_pShape);
    EXPECT_EQ(zone.m_Log.m_aEvents, tEvents{kEnter}) << "no leave for an actor queued for destruction";
    EXPECT_TRUE(zone.m_pShape->GetOverlappingActors().empty());
}

TEST_F(TriggerShape, AShapeShuttingDownLeavesTheShapesHoldingIt)
{
    tShapeActor zone({0, 0, 0}, {}, {&m_Player});
    // Kept on the heap so that the walker can be destroyed in the middle of the test while the
    // zone lives on.
    auto walker = std::make_unique<tShapeActor>(MXVector3{0, 0, 0}, std::vector{&m_Player},
                                                std::vector<MXProjectData_ContactTag*>{});
    // Both boxes sit at the origin from the start, so the first step already enters and the update
    // after it adds the stay.
    Frame({&zone, walker.get()});
    ASSERT_EQ(zone.m_Log.m_aEvents.size(), 2u) << "enter and stay";
    // The leave is expected from this call itself: no frame runs before the checks below.
    walker->m_pShape->Shutdown();
    EXPECT_EQ(zone.m_Log.m_aEvents.back(), kLeave);
    EXPECT_TRUE(zone.m_pShape->GetOverlappingActors().empty());
    EXPECT_TRUE(walker->m_pShape->GetPhysicsTriggers().empty());
    // The actor goes first, so the helper's destructor finds m_pActor null and does not touch the
    // deleted shape.
    walker->m_pActor.reset();
    walker.reset();
    Frame({&zone}); // no report about the removed trigger, no stay for a gone actor
    EXPECT_EQ(zone.m_Log.m_aEvents.back(), kLeave);
}

// The program ends physics before the world; the triggers go with physics and the shapes let go of them.
TEST_F(TriggerShape, TriggersOutlivingThePhysicsProcessAreFreed)
{
    tShapeActor zone({0, 0, 0}, {}, {&m_Player});
    tShapeActor walker({0, 0, 0}, {&m_Player}, {});
    // Sets up an overlap first, so that the zone holds the walker when physics ends.
    Frame({&zone, &walker});
    m_pProcess.reset();
    // With no physics left to report the leave, Shutdown itself must empty the walker's trigger
    // list and take the walker out of the zone's set. The helpers' destructors then run Shutdown
    // again, also without physics.
    walker.m_pShape->Shutdown();
    EXPECT_TRUE(walker.m_pShape->GetPhysicsTriggers().empty());
    EXPECT_TRUE(zone.m_pShape->GetOverlappingActors().empty());
}

TEST_F(TriggerShape, OnAReplicaAnotherReplicasShapeNeverEnters)
{
    tShapeActor zone({0, 0, 0}, {}, {&m_Player}, MXAABB({-50, -50, -50}, {50, 50, 50}), 0.0f,
                     ACTOR_NETWORK_REPLICA);
    tShapeActor replica({0, 0, 0}, {&m_Player}, {}, MXAABB({-5, -5, -5}, {5, 5, 5}), 0.0f,
                        ACTOR_NETWORK_REPLICA);
    tShapeActor authority({0, 0, 0}, {&m_Player}, {}, MXAABB({-5, -5, -5}, {5, 5, 5}), 0.0f,
                          ACTOR_NETWORK_AUTHORITY);
    // Both candidates carry the same relevant tag and box, so the network mode alone decides: a
    // replica zone refuses another replica but accepts an authority.
    EXPECT_FALSE(zone.m_pShape->IsRelevant(*replica.m_pShape));
    EXPECT_TRUE(zone.m_pShape->IsRelevant(*authority.m_pShape));
}

TEST_F(TriggerShape, HullPointsAreSplitIntoChunksOf16WithAnOverlapOf4)
{
    // A box of no size with radius 0 gives no trigger, so the hull counts below begin at zero.
    tShapeActor shape({0, 0, 0}, {&m_Player}, {}, MXAABB({0, 0, 0}, {0, 0, 0}));
    ASSERT_TRUE(shape.m_pShape->GetPhysicsTriggers().empty()) << "a flat box and no radius: no trigger";
    struct tCase
    {
        size_t m_uPoints;
        std::vector<size_t> m_aSizes;
    };
    // The second chunk starts 4 points before the end of the first, at index 12. With 17 points it
    // holds 12 to 16, which is 5. With 32 it holds 12 to 31, which is 20: the last chunk takes the
    // whole rest and may exceed 16. Five points fit in one chunk.
    for (const tCase& c : {tCase{17, {16, 5}}, tCase{32, {16, 20}}, tCase{5, {5}}})
    {
        SCOPED_TRACE(c.m_uPoints);
        // Adding appends to the list, so each case has to start from an empty one.
        shape.m_pShape->RemoveAllTriggers();
        std::vector<MXVector3> points;
        // Column i % 4 and row i / 4 together differ for each i, so no two points are equal and a
        // chunk's first point tells which index it began at.
        for (size_t i = 0; i < c.m_uPoints; ++i)
            points.push_back({float(i % 4) * 10.0f, float(i / 4) * 10.0f, float(i % 3) * 10.0f});
        shape.m_pShape->AddConvexTriggers(points, {0, 0, 0});
        const auto& triggers = shape.m_pShape->GetPhysicsTriggers();
        ASSERT_EQ(triggers.size(), c.m_aSizes.size());
        for (size_t i = 0; i < triggers.size(); ++i)
        {
            const std::vector<MXVector3>& hull = triggers[i]->GetDescriptor()->m_avHullPoints;
            ASSERT_EQ(hull.size(), c.m_aSizes[i]);
            // For the second chunk the expected start is 1 * 16 - 4 = 12.
            EXPECT_EQ(hull.front(), points[i == 0 ? 0 : i * 16 - 4]);
            EXPECT_EQ(triggers[i]->GetDescriptor()->m_aulContactTags, std::vector<uint32_t>{0});
        }
    }

    MXTestLog log;
    // The last trigger is still a hull here, left by the 5-point case, so the point count is what
    // gets this call refused.
    shape.m_pShape->ModifyLastConvexTrigger(std::vector<MXVector3>(17));
    EXPECT_EQ(log.Count("more than 16 points"), 1);
    // The sphere replaces the hulls. Four points are within the limit, so the next call can only
    // be refused because the last trigger is no hull.
    shape.m_pShape->SetTriggerRadius(30.0f);
    shape.m_pShape->ModifyLastConvexTrigger(std::vector<MXVector3>(4));
    EXPECT_EQ(log.Count("not a convex hull"), 1);
}

TEST_F(TriggerShape, SettersReplaceTheTriggers)
{
    // Both a box and a radius are given, yet only one trigger is made.
    tShapeActor shape({100, 0, 0}, {}, {}, MXAABB({-50, -50, -50}, {50, 50, 50}), 30.0f);
    ASSERT_EQ(shape.m_pShape->GetPhysicsTriggers().size(), 1u);

    // A radius of zero takes the trigger away but is not stored, so the field stays at 30. The
    // next call with 30 then equals the stored value and brings no trigger back; it takes a
    // different radius, 40, to make one.
    shape.m_pShape->SetTriggerRadius(0.0f);
    EXPECT_TRUE(shape.m_pShape->GetPhysicsTriggers().empty());
    EXPECT_EQ(shape.m_pShape->m_fTriggerRadius, 30.0f) << "the former radius stays";
    shape.m_pShape->SetTriggerRadius(30.0f);
    EXPECT_TRUE(shape.m_pShape->GetPhysicsTriggers().empty()) << "the same radius does nothing";
    shape.m_pShape->SetTriggerRadius(40.0f);
    ASSERT_EQ(shape.m_pShape->GetPhysicsTriggers().size(), 1u);
    EXPECT_EQ(shape.m_pShape->GetPhysicsTriggers()[0]->GetDescriptor()->m_fRadius, 40.0f);

    // With the scale of 2 the accepted box below works out as follows: half extents (5, 10, 15)
    // become (10, 20, 30), and the centre (5, 10, 15) becomes (10, 20, 30), which added to the
    // position (100, 0, 0) gives (110, 20, 30).
    shape.m_pObject3D->m_vScale = {2, 2, 2};
    // This box has no height on y. The old sphere goes all the same, while the stored box keeps
    // its former maximum of 50.
    shape.m_pShape->SetTriggerBox(MXAABB({0, 0, 0}, {10, 0, 10}));
    EXPECT_TRUE(shape.m_pShape->GetPhysicsTriggers().empty()) << "a flat box: no trigger, not stored";
    EXPECT_EQ(shape.m_pShape->m_vTriggerBox.m_vMax, MXVector3(50, 50, 50));
    shape.m_pShape->SetTriggerBox(MXAABB({0, 0, 0}, {10, 20, 30}));
    ASSERT_EQ(shape.m_pShape->GetPhysicsTriggers().size(), 1u);
    // Fetched after the last setter call, since each setter replaces the triggers and their
    // descriptors with them.
    const MXPhysicsTriggerDescriptor* box = shape.m_pShape->GetPhysicsTriggers()[0]->GetDescriptor();
    EXPECT_EQ(box->m_vHalfExtents, MXVector3(10, 20, 30));
    EXPECT_EQ(box->m_vPosition, MXVector3(110, 20, 30));
}

TEST_F(TriggerShape, ContactTagsAndTheOtherActorsTag)
{
    tShapeActor zone({0, 0, 0}, {}, {&m_Player});
    tShapeActor walker({0, 0, 0}, {&m_Player}, {});
    EXPECT_TRUE(zone.m_pShape->HasRelevantTag(&m_Player));
    EXPECT_FALSE(zone.m_pShape->HasRelevantTag(&m_Hazard));
    // The walker was built with this tag, so only the hazard tag on the next line lengthens the
    // list, from one to two.
    walker.m_pShape->AddContactTag(&m_Player);
    walker.m_pShape->AddContactTag(&m_Hazard);
    EXPECT_EQ(walker.m_pShape->m_apContactTags.size(), 2u) << "a tag is listed once";
    walker.m_pShape->RemoveContactTag(&m_Player);
    EXPECT_FALSE(walker.m_pShape->HasContactTag(&m_Player));
    EXPECT_TRUE(walker.m_pShape->HasContactTag(&m_Hazard));

    // Only actor B is filled in, as the tag question is answered from that actor's shape. It sees
    // the tags as they are now, so the player tag removed above is no longer found.
    MXActorTrigger_TriggerShapeContact_Payload payload;
    payload.m_pActorB = walker.m_pActor.get();
    EXPECT_TRUE(payload.DoesOtherActorHaveTag(&m_Hazard));
    EXPECT_FALSE(payload.DoesOtherActorHaveTag(&m_Player));

    // Without a trigger shape on actor B: false and a warning, not a crash.
    MXTestLog log;
    // An actor without components and a null actor are both answered with false, and each gives
    // one warning, hence the count of 2.
    MXActorEntry bare;
    payload.m_pActorB = &bare;
    EXPECT_FALSE(payload.DoesOtherActorHaveTag(&m_Hazard));
    payload.m_pActorB = nullptr;
    EXPECT_FALSE(payload.DoesOtherActorHaveTag(&m_Hazard));
    EXPECT_EQ(log.Count("no MXActorComponent_TriggerShape"), 2);
}

// A shape meets only shapes that carry a tag it finds relevant, including a tag taken on after its trigger
// was made, or one a replica's build record brings.
TEST_F(TriggerShape, ATagTakenOnLaterIsHeard)
{
    tShapeActor zone({0, 0, 0}, {}, {&m_Player});
    tShapeActor stranger({1000, 0, 0}, {&m_Hazard}, {});
    // Named for the record it reads later; it is built in the default local mode, so the replica
    // rule on relevance does not apply to it.
    tShapeActor replica({1000, 500, 0}, {&m_Hazard}, {});
    // Each way takes three frames: the first moves the trigger, the second reports the enter or
    // leave, and the third shows that things have settled. The walker ends outside the zone, ready
    // for another run.
    auto walkIn = [&](tShapeActor& walker)
    {
        walker.MoveTo({20, 0, 0});
        for (int i = 0; i < 3; ++i)
            Frame({&zone, &walker});
        walker.MoveTo({1000, 0, 0});
        for (int i = 0; i < 3; ++i)
            Frame({&zone, &walker});
    };
    // The run without the relevant tag must stay silent, or the enter found after AddContactTag
    // would prove nothing.
    walkIn(stranger);
    EXPECT_TRUE(zone.m_Log.m_aEvents.empty());

    // The trigger already exists, so the new tag has to reach it as well as the shape's list.
    stranger.m_pShape->AddContactTag(&m_Player);
    walkIn(stranger);
    ASSERT_FALSE(zone.m_Log.m_aEvents.empty());
    EXPECT_EQ(zone.m_Log.m_aEvents.front(), kEnter);
    EXPECT_EQ(zone.m_Log.m_aEvents.back(), kLeave);

    // Only the kinds are cleared. The list of other actors keeps its older entries, so the two no
    // longer match by index from here on.
    zone.m_Log.m_aEvents.clear();
    tNetworkBuild_ActorState record;
    // Writing the shape's own record first gives one with valid contents; then only the tags are
    // exchanged before it is read back.
    replica.m_pShape->WriteNetworkBuild(record);
    record.m_apTags.clear();
    record.m_apTags.push_back(&m_Player);
    replica.m_pShape->ReadNetworkBuild(record);
    walkIn(replica);
    ASSERT_FALSE(zone.m_Log.m_aEvents.empty());
    EXPECT_EQ(zone.m_Log.m_aEvents.front(), kEnter);
}

// Queries over the shapes: no tags or a null tag count every shape in the box; an actor carrying two of
// the given tags is listed twice; sphere and trigger queries list each actor once.
TEST_F(TriggerShape, TagQueriesFollowTheDuplicateRules)
{
    // The boxes reach 50 units each way, so the ones at x 80 and y 80 begin at 30 and overlap this
    // one at the origin. The fourth, at x 2000, is outside the box, the sphere and the overlap.
    tShapeActor both({0, 0, 0}, {&m_Player, &m_Hazard}, {});
    tShapeActor player({80, 0, 0}, {&m_Player}, {});
    tShapeActor far({2000, 0, 0}, {&m_Hazard}, {});
    tShapeActor bare({0, 80, 0}, {}, {});
    Frame({&both, &player, &far, &bare});
    using tShape = MXActorComponent_TriggerShape;
    // Sorts copies, so the checks do not depend on the order in which a query lists its actors.
    auto sorted = [](std::vector<MXActorEntry*> actors)
    {
        std::sort(actors.begin(), actors.end());
        return actors;
    };
    const MXAABB box({-300, -300, -300}, {300, 300, 300});
    std::vector<MXActorEntry*> found;

    EXPECT_EQ(tShape::GetActorsInBoxWithContactTags({}, box, found), 3u);
    EXPECT_EQ(sorted(found), sorted({both.m_pActor.get(), player.m_pActor.get(), bare.m_pActor.get()}));
    found.clear();
    EXPECT_EQ(tShape::GetActorsInBoxWithContactTag(nullptr, box, found), 3u);
    found.clear();
    // The actor with both tags counts once for each, and the player once, which makes 3. The
    // untagged actor is not counted here, although the query without tags found it.
    EXPECT_EQ(tShape::GetActorsInBoxWithContactTags({&m_Player, &m_Hazard}, box, found), 3u);
    EXPECT_EQ(sorted(found), sorted({both.m_pActor.get(), both.m_pActor.get(), player.m_pActor.get()}));
    found.clear();
    EXPECT_EQ(tShape::GetActorsInBoxWithContactTag(&m_Hazard, box, found), 1u);
    EXPECT_EQ(found, std::vector<MXActorEntry*>{both.m_pActor.get()});

    found.assign(1, nullptr); // appended to what the list holds
    // Returns the number added, 2, not the length of the list, which is 3 with the null entry put
    // there before.
    EXPECT_EQ(tShape::GetActorsInSphereWithContactTag(&m_Player, {0, 0, 0}, 80.0f, found), 2u);
    EXPECT_EQ(found.size(), 3u);
    found.clear();
    // This query has no region, so the actor at x 2000 is found too.
    EXPECT_EQ(tShape::GetActorsWithContactTag(&m_Hazard, found), 2u);
    EXPECT_EQ(sorted(found), sorted({both.m_pActor.get(), far.m_pActor.get()}));
    // A null tag finds nobody here, unlike in the box queries, where it counts every shape.
    EXPECT_EQ(tShape::GetActorsWithContactTag(nullptr, found), 0u);

    found.clear();
    // A null tag again means any shape. The shape asked about overlaps itself but is left out,
    // also in the query below, where it carries the tag itself.
    EXPECT_EQ(tShape::GetActorsOverlappingTrigger(nullptr, both.m_pShape, found), 2u) << "not itself";
    EXPECT_EQ(sorted(found), sorted({player.m_pActor.get(), bare.m_pActor.get()}));
    found.clear();
    EXPECT_EQ(tShape::GetActorsOverlappingTrigger(&m_Player, both.m_pShape, found), 1u);
    EXPECT_EQ(tShape::GetActorsOverlappingTrigger(&m_Player, nullptr, found), 0u);
}

// A replica's shape is made from the authority's records alone: the build record brings its tags and box,
// the updates its trigger and pose. Local shapes that react to its tags meet it there, and it leaves them
// when the authority's trigger goes.
TEST_F(TriggerShape, AReplicaTakesItsTriggerFromTheAuthoritysRecordsAndLocalShapesMeetIt)
{
    const MXAABB box({-20, -20, 0}, {20, 20, 40});
    tShapeActor authority({0, 0, 0}, {&m_Hazard}, {}, box);
    tNetworkBuild_ActorState build;
    authority.m_pShape->WriteNetworkBuild(build);
    ASSERT_TRUE(build.m_bHasTrigger);
    ASSERT_EQ(build.m_apTags.size(), 1u);
    EXPECT_EQ(build.m_apTags[0], &m_Hazard);
    tNetworkUpdate_InterpolatedState state;
    authority.m_pShape->WriteNetworkUpdate(state.m_State);
    EXPECT_TRUE(state.m_State.m_ucFlags & tNetworkUpdate_ActorState::kTriggerFlag);
    // The authority stands at the origin, and its record is changed to place the replica at x 500.
    // The packed transform and the interpolated position are both changed so that they agree. The
    // zone built there can then meet only the replica.
    MXPackQuantizedTransform(state.m_State.m_transform, {500, 0, 0}, nullptr, {1, 1, 1});
    state.m_vPosition = MXVector3(500, 0, 0);

    // Put together without the helper and without Init or tags, so whatever the shape has later
    // can only have come from the two records.
    MXActorEntry replica;
    replica.m_eNetworkMode = ACTOR_NETWORK_REPLICA;
    replica.AddComponent(new MXActorComponent_Object3D);
    replica.AddComponent(new MXActorComponent_Trigger);
    auto* shape = new MXActorComponent_TriggerShape;
    replica.AddComponent(shape);
    // The build record must be read before the first update: the update makes the trigger from the
    // box and tags that this call stores.
    shape->ReadNetworkBuild(build);
    EXPECT_EQ(shape->m_vTriggerBox.m_vMin, box.m_vMin);
    EXPECT_EQ(shape->m_vTriggerBox.m_vMax, box.m_vMax);
    EXPECT_TRUE(shape->HasContactTag(&m_Hazard));
    EXPECT_TRUE(shape->GetPhysicsTriggers().empty()) << "the trigger comes with the first update";
    shape->ReadNetworkUpdate(state);
    ASSERT_EQ(shape->GetPhysicsTriggers().size(), 1u);

    // The zone covers 450 to 550 on x and -20 to 80 on z. The replica's box there covers 480 to
    // 520 and 0 to 40, so they overlap.
    tShapeActor zone({500, 0, 30}, {&m_Player}, {&m_Hazard});
    Frame({&zone});
    Frame({&zone});
    ASSERT_FALSE(zone.m_Log.m_aEvents.empty()) << "the zone never met the replica";
    EXPECT_EQ(zone.m_Log.m_aEvents.front(), kEnter);
    EXPECT_EQ(zone.m_Log.m_apOthers.front(), &replica);
    std::vector<MXActorEntry*> hazards;
    // The two are the authority and its replica: a query by tag does not tell them apart.
    EXPECT_EQ(MXActorComponent_TriggerShape::GetActorsWithContactTag(&m_Hazard, hazards), 2u);

    // The authority's trigger went.
    state.m_State.m_ucFlags = 0;
    // Without the trigger flag the update removes the trigger, and the zone gets its leave inside
    // this call, with no physics step between.
    shape->ReadNetworkUpdate(state);
    EXPECT_TRUE(shape->GetPhysicsTriggers().empty());
    EXPECT_EQ(zone.m_Log.m_aEvents.back(), kLeave);
    EXPECT_TRUE(shape->HasContactTag(&m_Hazard)) << "a later trigger carries the tags again";
    // A plain actor has no helper to shut its shape down, so the test does it while physics is
    // still running.
    shape->Shutdown();
}
