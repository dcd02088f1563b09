#include "PhysicsTestSupport.h"

#include <algorithm>
#include <string>

namespace
{
// Records every call as "<name>:<event>:<other>".
class RecordingCallback : public MXPhysicsTriggerCallback
{
public:
    RecordingCallback(std::string name, std::vector<std::string>& log)
        : m_strName(std::move(name)), m_Log(log)
    {
    }
    void OnTriggerEnter(void* other) override { Record("enter", other); }
    void OnTriggerLeave(void* other) override { Record("leave", other); }
    void TriggerCallbackHook3(void* removedEntry) override { Record("removed", removedEntry); }

    std::function<void()> m_OnEnter;

private:
    void Record(const char* event, void* other)
    {
        m_Log.push_back(m_strName + ":" + event + ":" + (other ? static_cast<const char*>(other) : "null"));
        if (std::string(event) == "enter" && m_OnEnter)
            m_OnEnter();
    }
    std::string m_strName;
    std::vector<std::string>& m_Log;
};

MXPhysicsTriggerDescriptor Sphere(const char* owner, MXPhysicsTriggerCallback* callback, const MXVector3& at,
                                  float radius = 40.0f)
{
    MXPhysicsTriggerDescriptor descriptor;
    descriptor.m_pOwner = const_cast<char*>(owner);
    descriptor.m_pActorEntry = reinterpret_cast<MXActorEntry*>(const_cast<char*>(owner));
    descriptor.m_pCallback = callback;
    descriptor.m_fRadius = radius;
    descriptor.m_vPosition = at;
    return descriptor;
}
} // namespace

TEST_F(PhysicsTest, TwoTriggersEachGetOneEnterAndOneLeave)
{
    std::vector<std::string> log;
    RecordingCallback a("A", log), b("B", log);
    MXPhysicsTrigger* ta = AddTrigger(Sphere("a", &a, {0, 0, 0}));
    AddTrigger(Sphere("b", &b, {500, 0, 0}));
    Frames(2);
    EXPECT_TRUE(log.empty());
    ta->SetTransform({450, 0, 0}, MXQuaternion());
    Frames(5);
    EXPECT_EQ(log, (std::vector<std::string>{"B:enter:a", "A:enter:b"}));
    ta->SetTransform({0, 0, 0}, MXQuaternion());
    Frames(5);
    EXPECT_EQ(log, (std::vector<std::string>{"B:enter:a", "A:enter:b", "B:leave:a", "A:leave:b"}));

    // A disabled trigger takes part in no pair.
    log.clear();
    ta->SetTriggerEnabled(false);
    ta->SetTransform({450, 0, 0}, MXQuaternion());
    Frames(5);
    EXPECT_TRUE(log.empty());
    ta->SetTriggerEnabled(true);
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"B:enter:a", "A:enter:b"}));
}

// A trigger that leaves one trigger and enters another within one frame hears the leave first, whichever of
// the two was made first: an owner that keeps one contact at a time then takes the second.
TEST_F(PhysicsTest, InOneFrameALeaveIsDeliveredBeforeAnEnter)
{
    for (bool leftMadeFirst : {true, false})
    {
        SCOPED_TRACE(leftMadeFirst ? "the left trigger made first" : "the entered trigger made first");
        std::vector<std::string> log;
        RecordingCallback left("L", log), entered("E", log), mover("M", log);
        const float y = leftMadeFirst ? 0.0f : 5000.0f;
        MXPhysicsTriggerDescriptor l = Sphere("l", &left, {0, y, 0}), e = Sphere("e", &entered, {200, y, 0});
        if (leftMadeFirst)
        {
            AddTrigger(l);
            AddTrigger(e);
        }
        else
        {
            AddTrigger(e);
            AddTrigger(l);
        }
        MXPhysicsTrigger* moving = AddTrigger(Sphere("m", &mover, {0, y, 0}, 10));
        Frames(1);
        EXPECT_EQ(log, (std::vector<std::string>{"M:enter:l", "L:enter:m"}));
        log.clear();
        moving->SetTransform({200, y, 0}, MXQuaternion());
        Frames(1);
        EXPECT_EQ(log, (std::vector<std::string>{"M:leave:l", "L:leave:m", "M:enter:e", "E:enter:m"}));
    }
}

// Triggers whose owners listen to nothing are never paired with each other; one that listens still hears
// them, and they it.
TEST_F(PhysicsTest, TriggersThatDoNotListenAreNotPairedWithEachOther)
{
    std::vector<std::string> log;
    RecordingCallback a("A", log), b("B", log), c("C", log);
    MXPhysicsTriggerDescriptor quietA = Sphere("a", &a, {0, 0, 0});
    MXPhysicsTriggerDescriptor quietB = Sphere("b", &b, {50, 0, 0});
    quietA.m_bListens = false;
    quietB.m_bListens = false;
    AddTrigger(quietA);
    AddTrigger(quietB);
    Frames(3);
    EXPECT_TRUE(log.empty());

    MXPhysicsTrigger* tc = AddTrigger(Sphere("c", &c, {500, 0, 0}));
    tc->SetTransform({25, 0, 0}, MXQuaternion());
    Frames(3);
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"A:enter:c", "B:enter:c", "C:enter:a", "C:enter:b"}));
}

// Two overlapping triggers are paired only when one hears a tag the other carries, or hears every tag; a tag
// taken on later pairs the trigger with those that hear it.
TEST_F(PhysicsTest, TriggersArePairedOnlyWhenOneHearsATagTheOtherCarries)
{
    struct tSide
    {
        bool m_bListens;
        std::vector<uint32_t> m_aulHeard;
        std::vector<uint32_t> m_aulCarried;
    };
    struct tCase
    {
        const char* m_szName;
        tSide m_A;
        tSide m_B;
        bool m_bPaired;
    };
    const tCase cases[] = {
        {"a hears a tag b carries", {true, {1}, {}}, {false, {}, {2, 1}}, true},
        {"b hears a tag a carries", {true, {4}, {3}}, {true, {3}, {}}, true},
        {"neither hears a tag of the other", {true, {1}, {3}}, {true, {2}, {3}}, false},
        {"a listens to every tag", {true, {}, {}}, {true, {5}, {3}}, true},
        {"a hears b's tag but listens to nothing", {false, {1}, {}}, {false, {}, {1}}, false},
        {"tags from 63 up are heard together", {true, {70}, {}}, {false, {}, {64}}, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const tCase& test = cases[i];
        SCOPED_TRACE(test.m_szName);
        std::vector<std::string> log;
        RecordingCallback a("A", log), b("B", log);
        const float x = 1000.0f * static_cast<float>(i);
        MXPhysicsTriggerDescriptor da = Sphere("a", &a, {x, 0, 0}), db = Sphere("b", &b, {x + 50, 0, 0});
        for (auto [descriptor, side] : {std::pair{&da, &test.m_A}, std::pair{&db, &test.m_B}})
        {
            descriptor->m_bListens = side->m_bListens;
            descriptor->m_aulHeardTags = side->m_aulHeard;
            descriptor->m_aulContactTags = side->m_aulCarried;
        }
        MXPhysicsTrigger* ta = AddTrigger(da);
        MXPhysicsTrigger* tb = AddTrigger(db);
        Frames(2);
        EXPECT_EQ(log.size(), test.m_bPaired ? 2u : 0u);
        Actors().RemoveTrigger(ta);
        Actors().RemoveTrigger(tb);
        Forget(ta);
        Forget(tb);
        Frames(1);
    }

    std::vector<std::string> log;
    RecordingCallback a("A", log), b("B", log);
    MXPhysicsTriggerDescriptor da = Sphere("a", &a, {0, 5000, 0}), db = Sphere("b", &b, {50, 5000, 0});
    da.m_aulHeardTags = {1};
    db.m_aulHeardTags = {7};
    db.m_aulContactTags = {2};
    AddTrigger(da);
    MXPhysicsTrigger* tb = AddTrigger(db);
    Frames(2);
    EXPECT_TRUE(log.empty());
    tb->AddCarriedTag(2); // carried already: nothing changes
    tb->AddCarriedTag(1);
    Frames(2);
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"A:enter:b", "B:enter:a"}));
}

// A row of shots that carry one tag and hear another, each overlapping its neighbours, before a target
// that carries what they hear.
struct tShotRow
{
    static constexpr int kShots = 100;
    static constexpr float kSpacing = 20.0f; // radius 12: neighbours overlap
    tShotRow(PhysicsTest& test, std::vector<std::string>& log, float y)
    {
        m_astrNames.reserve(kShots);
        for (int i = 0; i < kShots; ++i)
        {
            m_astrNames.push_back("s" + std::to_string(i));
            m_apCallbacks.push_back(std::make_unique<RecordingCallback>("S" + std::to_string(i), log));
            MXPhysicsTriggerDescriptor shot = Sphere(m_astrNames.back().c_str(), m_apCallbacks.back().get(),
                                                     {kSpacing * static_cast<float>(i), y, 0}, 12.0f);
            shot.m_aulContactTags = {1};
            shot.m_aulHeardTags = {2};
            m_apShots.push_back(test.AddTrigger(shot));
        }
    }
    std::vector<std::string> m_astrNames;
    std::vector<std::unique_ptr<RecordingCallback>> m_apCallbacks;
    std::vector<MXPhysicsTrigger*> m_apShots;
};

// Shots that hear none of each other's tags are never offered to each other as candidates, however much
// their boxes overlap, and still meet what they can hit as they fly.
TEST_F(PhysicsTest, ShotsDoNotMeetEachOtherButMeetWhatTheyCanHit)
{
    std::vector<std::string> log;
    tShotRow row(*this, log, 0.0f);
    RecordingCallback target("T", log);
    MXPhysicsTriggerDescriptor hit = Sphere("t", &target, {1000, 20, 0}, 10.0f); // touches s50 only
    hit.m_aulContactTags = {2};
    hit.m_bListens = false;
    AddTrigger(hit);
    const MXPhysicsTriggerBroadphaseBullet& broadphase = m_pProcess->GetScene(0)->GetTriggerBroadphase();
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"T:enter:s50", "S50:enter:t"}));
    // Only the shots whose boxes reach the target's were offered, not the hundred pairs of neighbours.
    EXPECT_LE(broadphase.GetCandidateCount(), 6u);

    // The row flies on, 5 a frame: s50 leaves the target and s49 reaches it.
    log.clear();
    for (int frame = 1; frame <= 4; ++frame)
    {
        for (int i = 0; i < tShotRow::kShots; ++i)
            row.m_apShots[i]->SetTransform({tShotRow::kSpacing * float(i) + 5.0f * float(frame), 0, 0},
                                           MXQuaternion());
        Frames(1);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"T:leave:s50", "S50:leave:t", "T:enter:s49", "S49:enter:t"}));
    EXPECT_LE(broadphase.GetCandidateCount(), 30u);
    EXPECT_EQ(broadphase.GetClassCount(), 2u);
}

// A shot in the crowd that touches a target hears its leave, and the target the shot's, whichever way the
// contact ends; one removed is told to the target as a removal. A new shot in its place meets the target.
TEST_F(PhysicsTest, AShotAmongShotsStillLeavesWhenMovedAwayDisabledOrRemoved)
{
    enum eEnd
    {
        MOVED,
        DISABLED,
        REMOVED
    };
    struct tCase
    {
        const char* m_szName;
        eEnd m_eEnd;
        std::vector<std::string> m_astrLog;
    };
    const tCase cases[] = {
        {"moved away", MOVED, {"T:leave:s50", "S50:leave:t"}},
        {"disabled", DISABLED, {"T:leave:s50", "S50:leave:t"}},
        {"removed", REMOVED, {"T:removed:s50"}},
    };
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        const tCase& test = cases[c];
        SCOPED_TRACE(test.m_szName);
        std::vector<std::string> log;
        const float y = 1000.0f * static_cast<float>(c);
        tShotRow row(*this, log, y);
        RecordingCallback target("T", log);
        MXPhysicsTriggerDescriptor hit = Sphere("t", &target, {1000, y + 20, 0}, 10.0f);
        hit.m_aulContactTags = {2};
        hit.m_aulHeardTags = {1};
        MXPhysicsTrigger* tt = AddTrigger(hit);
        Frames(1);
        std::sort(log.begin(), log.end());
        ASSERT_EQ(log, (std::vector<std::string>{"S50:enter:t", "T:enter:s50"}));
        log.clear();
        MXPhysicsTrigger* shot = row.m_apShots[50];
        switch (test.m_eEnd)
        {
        case MOVED:
            shot->SetTransform({1000, y + 400, 0}, MXQuaternion());
            break;
        case DISABLED:
            shot->SetTriggerEnabled(false);
            break;
        case REMOVED:
            Actors().RemoveTrigger(shot);
            Forget(shot);
            break;
        }
        Frames(1);
        EXPECT_EQ(log, test.m_astrLog);
        log.clear();
        Frames(2);
        EXPECT_TRUE(log.empty());

        RecordingCallback another("N", log);
        MXPhysicsTriggerDescriptor next = Sphere("n", &another, {1000, y, 0}, 12.0f);
        next.m_aulContactTags = {1};
        next.m_aulHeardTags = {2};
        MXPhysicsTrigger* tn = AddTrigger(next);
        Frames(1);
        EXPECT_EQ(log, (std::vector<std::string>{"N:enter:t", "T:enter:n"}));
        for (MXPhysicsTrigger* held : {tt, tn})
        {
            Actors().RemoveTrigger(held);
            Forget(held);
        }
        for (MXPhysicsTrigger*& held : row.m_apShots)
            if (held && held != shot)
            {
                Actors().RemoveTrigger(held);
                Forget(held);
            }
        if (test.m_eEnd != REMOVED)
        {
            Actors().RemoveTrigger(shot);
            Forget(shot);
        }
        Frames(1);
    }
}

TEST_F(PhysicsTest, RemovalInsideACallbackIsDeferred)
{
    std::vector<std::string> log;
    RecordingCallback a("A", log), b("B", log), c("C", log);
    MXPhysicsTrigger* ta = AddTrigger(Sphere("a", &a, {0, 0, 0}));
    MXPhysicsTrigger* tb = AddTrigger(Sphere("b", &b, {50, 0, 0}));
    AddTrigger(Sphere("c", &c, {0, 50, 0}));
    // B's first enter removes A: A hears nothing more, and B's own removal waits for the delivery's end.
    bool removed = false;
    b.m_OnEnter = [&]
    {
        if (removed)
            return;
        removed = true;
        Actors().RemoveTrigger(ta);
        Forget(ta);
        EXPECT_TRUE(Actors().IsDispatching());
    };
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"B:enter:a", "C:enter:b", "B:enter:c"}));
    std::vector<void*> owners;
    EXPECT_EQ(Actors().OverlapSphere(owners, {-40, 0, 0}, 5, 0), 0u); // a is gone
    ASSERT_EQ(Actors().OverlapSphere(owners, {0, 60, 0}, 5, 0), 1u);
    EXPECT_STREQ(static_cast<const char*>(owners[0]), "c");

    // Outside a delivery removal is immediate; partners hear of it, with the removed trigger's actor
    // entry, in the next step: c touched both.
    log.clear();
    Actors().RemoveTrigger(tb);
    Forget(tb);
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"C:removed:a", "C:removed:b"}));
}

// A trigger nudged a few centimetres at a time meets and leaves another where their shapes do, whatever
// bounds the broadphase keeps for it; a query just beside it finds nothing.
TEST_F(PhysicsTest, NudgedTriggersTouchWhereTheirShapesDo)
{
    std::vector<std::string> log;
    RecordingCallback a("A", log), b("B", log);
    MXPhysicsTrigger* ta = AddTrigger(Sphere("a", &a, {301, 0, 0}));
    AddTrigger(Sphere("b", &b, {500, 0, 0}));
    Frames(1);
    // The spheres (radius 40) touch from x = 420 on: the last step apart is 418, the first touching 421.
    float x = 301.0f;
    while (log.empty() && x < 500.0f)
    {
        x += 3.0f;
        ta->SetTransform({x, 0, 0}, MXQuaternion());
        Frames(1);
    }
    EXPECT_EQ(x, 421.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"B:enter:a", "A:enter:b"}));
    for (int step = 0; step < 3; ++step)
    {
        ta->SetTransform({x, 0, 0}, MXQuaternion());
        Frames(1);
    }
    EXPECT_EQ(log.size(), 2u);
    ta->SetTransform({418, 0, 0}, MXQuaternion());
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"B:enter:a", "A:enter:b", "B:leave:a", "A:leave:b"}));

    std::vector<void*> owners;
    EXPECT_EQ(Actors().OverlapTrigger(owners, ta, 0), 0u);
    EXPECT_EQ(Actors().OverlapSphere(owners, {418, 45, 0}, 2, 0), 0u); // 3 cm beside a
    EXPECT_EQ(Actors().OverlapSphere(owners, {418, 38, 0}, 1, 0), 1u);
}

TEST_F(PhysicsTest, OverlapQueriesSeeEnabledTriggersOnly)
{
    std::vector<std::string> log;
    RecordingCallback a("A", log);
    AddBox({0, 0, 0}, {50, 50, 50}, MXPhysicsActorDescriptor::MOVEMENT_DYNAMIC, 3);
    std::vector<void*> owners;
    EXPECT_EQ(Actors().OverlapSphere(owners, {0, 0, 0}, 100, 0), 0u);
    MXPhysicsTriggerDescriptor box = Sphere("box", &a, {300, 0, 0});
    box.m_vHalfExtents = {10, 10, 10};
    MXPhysicsTrigger* tbox = AddTrigger(box);
    MXPhysicsTrigger* tsphere = AddTrigger(Sphere("sphere", &a, {0, 0, 0}, 40));
    EXPECT_EQ(Actors().OverlapSphere(owners, {0, 0, 0}, 100, 0), 1u);
    EXPECT_EQ(Actors().OverlapBox(owners, MXAABB({250, -50, -50}, {350, 50, 50}), 0), 1u);
    EXPECT_EQ(owners, (std::vector<void*>{const_cast<char*>("sphere"), const_cast<char*>("box")}));
    owners.clear();
    EXPECT_EQ(Actors().OverlapTrigger(owners, tbox, 0), 0u); // not itself
    tbox->SetTransform({45, 0, 0}, MXQuaternion());
    EXPECT_EQ(Actors().OverlapTrigger(owners, tbox, 0), 1u);
    tsphere->SetTriggerEnabled(false);
    EXPECT_EQ(Actors().OverlapSphere(owners, {0, 0, 0}, 100, 0), 1u); // box only
}

TEST_F(PhysicsTest, TriggerShapes)
{
    MXTestLog log;
    struct tCase
    {
        MXVector3 m_vHalfExtents;
        float m_fRadius;
        int m_iShapeType;
    };
    for (const tCase& c :
         {tCase{{0, 0, 0}, 40, SPHERE_SHAPE_PROXYTYPE}, tCase{{0, 0, 1}, 40, BOX_SHAPE_PROXYTYPE}})
    {
        MXPhysicsTriggerDescriptor descriptor = Sphere("t", nullptr, {0, 0, 0}, c.m_fRadius);
        descriptor.m_vHalfExtents = c.m_vHalfExtents;
        auto* trigger = static_cast<MXPhysicsTriggerBullet*>(AddTrigger(descriptor));
        EXPECT_EQ(trigger->GetObject()->getCollisionShape()->getShapeType(), c.m_iShapeType);
        trigger->UpdateShape({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}});
    }
    EXPECT_EQ(log.Count("Cannot set convex hull on trigger shape that was not created as a convex hull"), 2);

    // A hull trigger reshapes; points that give no hull leave it as it was.
    MXPhysicsTriggerDescriptor hull = Sphere("hull", nullptr, {1000, 0, 0});
    hull.m_avHullPoints = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    auto* trigger = static_cast<MXPhysicsTriggerBullet*>(AddTrigger(hull));
    EXPECT_EQ(trigger->GetObject()->getCollisionShape()->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
    std::vector<void*> owners;
    EXPECT_EQ(Actors().OverlapSphere(owners, {1080, 0, 0}, 5, 0), 0u);
    const std::vector<MXVector3> bigger = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}};
    trigger->UpdateShape(bigger);
    EXPECT_EQ(trigger->GetDescriptor()->m_avHullPoints, bigger);
    EXPECT_EQ(Actors().OverlapSphere(owners, {1020, 5, 5}, 5, 0), 1u);
    trigger->UpdateShape({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(trigger->GetDescriptor()->m_avHullPoints, bigger);
    EXPECT_TRUE(log.Contains("the trigger keeps its shape"));

    // No hull at all: a sphere rather than a trigger without shape.
    MXPhysicsTriggerDescriptor flat = Sphere("flat", nullptr, {0, 0, 0}, 0);
    flat.m_avHullPoints = {{0, 0, 0}, {30, 0, 0}, {0, 30, 0}, {30, 30, 0}};
    auto* fallback = static_cast<MXPhysicsTriggerBullet*>(AddTrigger(flat));
    EXPECT_EQ(fallback->GetObject()->getCollisionShape()->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
    EXPECT_TRUE(log.Contains("falls back to a sphere"));
}

// A trigger on a mesh takes the whole mesh, the sub-meshes beyond the 32nd included.
TEST_F(PhysicsTest, MeshTriggerTakesEverySubMesh)
{
    MXTestMeshSource mesh;
    std::vector<float> positions;
    std::vector<uint32_t> indices;
    std::vector<tPhysicsSubMeshRange> subMeshes;
    for (uint32_t i = 0; i < 34; ++i)
    {
        // A small tetrahedron per sub-mesh, the last one far out along x.
        const float x = i == 33 ? 1000.0f : 10.0f * i;
        const uint32_t base = static_cast<uint32_t>(positions.size() / 4);
        for (const MXVector3& p :
             {MXVector3(x, 0, 0), MXVector3(x + 5, 0, 0), MXVector3(x, 5, 0), MXVector3(x, 0, 5)})
            positions.insert(positions.end(), {p.x, p.y, p.z, 1.0f});
        subMeshes.push_back({static_cast<uint32_t>(indices.size()), 3});
        indices.insert(indices.end(), {base, base + 1, base + 2});
    }
    mesh.SetGeometry(positions, indices, subMeshes);
    MXPhysicsTriggerDescriptor descriptor = Sphere("mesh", nullptr, {0, 0, 0});
    descriptor.m_pConvexMeshSource = &mesh;
    auto* trigger = static_cast<MXPhysicsTriggerBullet*>(AddTrigger(descriptor));
    EXPECT_TRUE(trigger->IsConvex());
    std::vector<void*> owners;
    EXPECT_EQ(Actors().OverlapSphere(owners, {995, 1, 1}, 2, 0), 1u);
}

TEST_F(PhysicsTest, ContactTagsAreReusedAndBounded)
{
    MXTestLog log;
    MXPhysicsTriggerDescriptor first = Sphere("first", nullptr, {0, 0, 0});
    first.m_aulContactTags = {3, 0xFFFFFFFFu};
    MXPhysicsTrigger* a = AddTrigger(first);
    MXPhysicsTriggerDescriptor second = Sphere("second", nullptr, {0, 0, 0});
    second.m_aulContactTags = {3};
    AddTrigger(second);
    EXPECT_TRUE(log.Contains("Contact tag 4294967295 is beyond"));
    std::vector<void*> owners;
    EXPECT_EQ(Actors().GetContactTagOwners(owners, 3), 2u);
    EXPECT_EQ(Actors().GetContactTagOwners(owners, 2), 0u);
    EXPECT_EQ(Actors().GetContactTagOwners(owners, 99), 0u);
    Actors().RemoveTrigger(a);
    Forget(a);
    owners.clear();
    EXPECT_EQ(Actors().GetContactTagOwners(owners, 3), 1u);
    EXPECT_STREQ(static_cast<const char*>(owners[0]), "second");
    // The freed entry is taken again.
    EXPECT_EQ(Actors().RegisterContactTagOwner(const_cast<char*>("third"), 3), 0u);
    Actors().UnregisterContactTagOwner(3, 0);
    Actors().UnregisterContactTagOwner(3, 0);
    Actors().UnregisterContactTagOwner(70, 0);
    EXPECT_EQ(log.Count("has no entry"), 2);
}

// A walker that comes to rest just outside a zone it crossed leaves it: the pair of boxes found while it
// walked is dropped once it stands still, and with it the contact the two boxes' last touch left behind.
TEST_F(PhysicsTest, AWalkerThatStopsJustOutsideAZoneLeavesIt)
{
    std::vector<std::string> log;
    RecordingCallback zone("Z", log), walker("W", log);
    MXPhysicsTriggerDescriptor box = Sphere("z", &zone, {-150, 150, 200});
    box.m_vHalfExtents = {300, 300, 200};
    AddTrigger(box);
    MXPhysicsTriggerDescriptor body = Sphere("w", &walker, {0, 0, 90});
    body.m_vHalfExtents = {30, 30, 90};
    MXPhysicsTrigger* moving = AddTrigger(body);
    Frames(3);
    ASSERT_EQ(log, (std::vector<std::string>{"W:enter:z", "Z:enter:w"}));
    log.clear();
    // Out of the zone's side, slowing to a stop 24 beyond it.
    for (float x : {-9.0f,   -22.0f,  -40.0f,  -62.0f,  -88.0f,  -113.0f, -138.0f, -164.0f,
                    -189.0f, -214.0f, -240.0f, -265.0f, -290.0f, -316.0f, -341.0f, -366.0f,
                    -392.0f, -417.0f, -442.0f, -468.0f, -486.0f, -498.0f, -504.0f})
    {
        moving->SetTransform({x, 0, 90}, MXQuaternion());
        Frames(1);
    }
    Frames(5);
    EXPECT_EQ(log, (std::vector<std::string>{"W:leave:z", "Z:leave:w"}));
}
