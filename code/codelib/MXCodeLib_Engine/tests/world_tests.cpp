// The world: building layers and prefabs into actors, world codes, registration, the input list and the
// destruction queue.
#include "TestLog.h"
#include "WorldTestSupport.h"

#include <gmock/gmock.h>

#include <map>

using testing::ElementsAre;

namespace
{
// Keeps created and destroyed actors in the order the calls arrive, as plain pointers that tests
// compare but do not follow. With m_pRequeue set, the destroy call also queues that actor, which
// lets a test add to the destruction queue while the world is working through it.
class RecordingCallback : public MXActorCreateCallback, public MXActorDestroyCallback
{
public:
    void OnActorCreated(MXActorEntry* entry) override { m_apCreated.push_back(entry); }
    void OnActorDestroyed(MXActorEntry* entry) override
    {
        m_apDestroyed.push_back(entry);
        // The dying actor still knows its world during this call, and the queue is reached through
        // it.
        if (m_pRequeue)
            entry->m_pWorld->QueueActorDestruction(m_pRequeue);
    }
    std::vector<MXActorEntry*> m_apCreated;
    std::vector<MXActorEntry*> m_apDestroyed;
    MXActorEntry* m_pRequeue = nullptr;
};

// A watcher an actor puts on its parent: the actor's teardown takes it off again.
class OwnedWatcher : public MXActorDestroyCallback
{
public:
    explicit OwnedWatcher(MXActorEntry* owner) : m_pOwner(owner) {}
    void OnActorDestroyed(MXActorEntry*) override { ++m_iCalls; }
    // Naming the owner is what ties this callback to the child: it sits on the parent's list, and
    // the child's teardown can recognise it there as its own.
    MXActorEntry* GetOwnerActor() override { return m_pOwner; }
    MXActorEntry* m_pOwner;
    int m_iCalls = 0;
};
} // namespace

TEST_F(WorldTest, AnAttachedChildsTeardownDropsTheCallbacksItLeftOnItsParent)
{
    // Teardown takes the child out of the parent's list first and still needs its parent afterwards, so
    // taking a child out of the list leaves its parent pointer to whoever detaches it.
    BuildWorld();
    MXActorEntry* parent = Spawn("parent", {});
    MXActorEntry* child = Spawn("child", {});
    child->SetParent(parent, nullptr, nullptr, true, nullptr);
    OwnedWatcher watcher(child);
    // The watcher is a local object registered on the parent, while its owner is the child that is
    // destroyed first.
    parent->AddDestroyCallback(&watcher);
    m_pWorld->QueueActorDestruction(child);
    m_pWorld->Update(0.1f);
    EXPECT_TRUE(parent->m_apChildEntries.empty());
    EXPECT_TRUE(parent->m_apDestroyCallbacks.empty());
    // With the parent destroyed as well, a watcher left on its list would be called now and the
    // count would be 1.
    m_pWorld->QueueActorDestruction(parent);
    m_pWorld->Update(0.1f);
    EXPECT_EQ(watcher.m_iCalls, 0);
}

TEST_F(WorldTest, ActivatingAWorldBuildsItsLayerActorsInTheSpecifiedCallOrder)
{
    // Two layers: the referenced one first (entries last to first), then the default layer.
    auto& layer = m_apLayers.emplace_back(std::make_unique<MXProjectData_Core_Raw_ActorLayer>());
    // The last argument is the tag that the actor's code writes into the world log. An entry given
    // null has no code of its own.
    layer->m_apActors.push_back(NewEntry("a", {1, 0, 0}, "A"));
    layer->m_apActors.push_back(NewEntry("b", {2, 0, 0}, "B"));
    layer->m_bIsActiveLayer = false; // not consulted
    auto* layerRef = new MXProjectData_Core_Raw_ActorLayerRef;
    layerRef->m_pLayerRef = layer.get();
    m_pWorldData->m_apLayers.push_back(layerRef);
    m_pWorldData->m_pDefaultLayer->m_apActors.push_back(NewEntry("c", {0, 0, 7}, "C"));
    // An entry with nothing of its own builds no actor, but its children are built.
    MXProjectData_Core_Raw_ActorEntry* empty = NewEntry("empty", {}, nullptr);
    empty->m_apChildren.push_back(NewEntry("d", {0, 3, 0}, "D"));
    m_pWorldData->m_pDefaultLayer->m_apActors.push_back(empty);
    // The world code logs its init before any actor's code does, as the first expected entry
    // shows.
    m_pWorldData->m_apWorldCode.push_back(NewWorldCodeRecord(*MXTestWorldCode::GetStaticType(), "W"));
    // Shifts everything built from this world's data by 100 on x.
    m_pWorldData->m_pTransform->m_LocalTransform->m_vPosition = {100, 0, 0};

    // Each layer is built from its last entry to its first: B before A, then D from the empty
    // entry before C. D is reached as a child and not as an entry of the layer itself, and logs no
    // reset.
    MXWorldImpl& world = BuildWorld();
    EXPECT_THAT(g_aWorldLog,
                ElementsAre("world W:init", "B:pre", "B:init", "B:post", "B:reset", "A:pre", "A:init", "A:post",
                            "A:reset", "D:pre", "D:init", "D:post", "C:pre", "C:init", "C:post", "C:reset"));
    ASSERT_EQ(world.GetAllActors().size(), 4u);
    EXPECT_EQ(world.GetActorCount(), 4);
    std::vector<std::string> names;
    for (MXActorEntry* actor : world.GetAllActors())
    {
        names.push_back(actor->m_pEntryData->m_strName);
        // The name was added just before, so the size minus one is this actor's place: serials
        // count up from 0 in the order of creation.
        EXPECT_EQ(actor->m_uiSerial, names.size() - 1);
        // Layer actors replicate by default.
        EXPECT_EQ(actor->m_eNetworkMode, ACTOR_NETWORK_AUTHORITY);
        // Each authority gets a network id under which the world finds exactly this actor.
        EXPECT_EQ(world.GetActorByNetworkId(actor->m_usNetworkId), actor);
    }
    EXPECT_THAT(names, ElementsAre("b", "a", "d", "c"));
    // Placed under the world's transform; the bounds grew by each creation position.
    EXPECT_FLOAT_EQ(world.GetAllActors()[0]->m_vPosition.x, 102.0f);
    EXPECT_FLOAT_EQ(world.GetWorldBounds().m_vMax.z, 7.0f);
}

TEST_F(WorldTest, AQueuedActorGoesAtTheNextUpdateExactlyOnceAndLeavesTheInputList)
{
    MXWorldImpl& world = BuildWorld();
    MXActorEntry* first = Spawn("first", {});
    MXActorEntry* second = Spawn("second", {});
    RecordingCallback watcher;
    first->AddDestroyCallback(&watcher);
    first->AddDestroyCallback(&watcher); // once only
    second->AddDestroyCallback(&watcher);
    world.AddToInputList(first);
    world.AddToInputList(second);

    world.QueueActorDestruction(first);
    // Neither the second request for the same actor nor the null one may lead to another
    // destruction.
    world.QueueActorDestruction(first);
    world.QueueActorDestruction(nullptr);
    EXPECT_TRUE(watcher.m_apDestroyed.empty());
    // Queued while the queue is processed: waits for the following update.
    watcher.m_pRequeue = second;
    world.Update(0.1f);
    // One entry, although the watcher was added twice and the actor was queued twice.
    EXPECT_THAT(watcher.m_apDestroyed, ElementsAre(first));
    EXPECT_THAT(world.GetAllActors(), ElementsAre(second));
    // The input list no longer holds the deleted actor (the sanitizer reports a use after free otherwise).
    EXPECT_THAT(world.GetInputList(), ElementsAre(second));
    g_aWorldLog.clear();
    // The result is false because no code consumed the input, not because nobody was called.
    EXPECT_FALSE(world.HandleInput(nullptr));
    EXPECT_THAT(g_aWorldLog, ElementsAre("second:input"));

    // Cleared before the second actor goes, or its own destroy callback would queue it once more
    // while it is being destroyed.
    watcher.m_pRequeue = nullptr;
    world.Update(0.1f);
    EXPECT_THAT(watcher.m_apDestroyed, ElementsAre(first, second));
    EXPECT_TRUE(world.GetAllActors().empty());
    EXPECT_TRUE(world.GetInputList().empty());
    EXPECT_EQ(world.GetActorCount(), 0);
    // A further update finds the queue empty, so the watcher still has its two entries.
    world.Update(0.1f);
    EXPECT_EQ(watcher.m_apDestroyed.size(), 2u);
}

TEST_F(WorldTest, TheInputListWarnsOnRepeatsAndEveryCodeHearsTheInput)
{
    MXWorldImpl& world = BuildWorld();
    // An empty list counts as input not consumed.
    EXPECT_FALSE(world.HandleInput(nullptr));
    MXActorEntry* first = Spawn("first", {});
    MXActorEntry* second = Spawn("second", {});
    // The first code consumes the input, which decides the result, true, but does not keep it from
    // the second code.
    first->GetActorCode<MXTestCode>()->m_bConsumeInput = true;
    MXTestLog log;
    world.AddToInputList(first);
    world.AddToInputList(second);
    // The repeat gives one warning and no second entry, so the actor is called once per input.
    world.AddToInputList(first);
    EXPECT_EQ(log.Count(3, "tried to add itself multiple times to the input list"), 1);
    world.RemoveFromInputList(nullptr);
    EXPECT_THAT(world.GetInputList(), ElementsAre(first, second));
    g_aWorldLog.clear();
    EXPECT_TRUE(world.HandleInput(nullptr));
    EXPECT_THAT(g_aWorldLog, ElementsAre("first:input", "second:input"));
}

TEST_F(WorldTest, ACodeThatLeavesTheInputListDoesNotRobTheNextActorOfItsInput)
{
    MXWorldImpl& world = BuildWorld();
    MXActorEntry* first = Spawn("first", {});
    MXActorEntry* second = Spawn("second", {});
    MXActorEntry* third = Spawn("third", {});
    // The first code takes its own actor off the list during the call. The others then move up one
    // place, and a plain walk by index would pass over the second actor.
    first->GetActorCode<MXTestCode>()->m_pTakeOffInputList = first;
    for (MXActorEntry* entry : {first, second, third})
        world.AddToInputList(entry);
    g_aWorldLog.clear();
    world.HandleInput(nullptr);
    EXPECT_THAT(g_aWorldLog, ElementsAre("first:input", "second:input", "third:input"));
    EXPECT_THAT(world.GetInputList(), ElementsAre(second, third));

    // An actor taken off the list by an earlier code of the same frame is not called.
    second->GetActorCode<MXTestCode>()->m_pTakeOffInputList = third;
    g_aWorldLog.clear();
    world.HandleInput(nullptr);
    EXPECT_THAT(g_aWorldLog, ElementsAre("second:input"));
}

TEST_F(WorldTest, TheLastCreatedActorIsTheEntryBuiltBeforeTheOneInitialising)
{
    MXWorld& world = BuildWorld();
    EXPECT_EQ(world.GetLastCreatedActor(), nullptr);
    MXActorEntry* first = Spawn("first", {});
    EXPECT_EQ(world.GetLastCreatedActor(), first);
    MXActorEntry* second = Spawn("second", {});
    // The pointer moves on only after the new actor's init, so during init a code sees the actor
    // made before its own.
    EXPECT_EQ(second->GetActorCode<MXTestCode>()->m_pLastCreatedAtInit, first);
    EXPECT_EQ(world.GetLastCreatedActor(), second);
    // A destroyed actor is never handed out afterwards.
    world.QueueActorDestruction(second);
    world.Update(0.1f);
    // The answer becomes null and does not fall back to the first actor, though that one still
    // exists.
    EXPECT_EQ(world.GetLastCreatedActor(), nullptr);
}

TEST_F(WorldTest, ASelfNestingPrefabGivesNullAtDepth101WithItsWarnings)
{
    BuildWorld();
    MXProjectData_Core_Raw_ActorPrefab* loop = NewPrefab("props\\loop", "L");
    MXProjectData_Core_Raw_ActorEntry* inner = NewEntry("inner", {}, nullptr);
    // The prefab's only entry names the prefab itself, so without a depth limit the building would
    // never end.
    inner->m_pPrefab = loop;
    loop->m_apActors.push_back(inner);

    MXTestLog log;
    std::vector<MXActorEntry*> built;
    // The refusal at depth 101 concerns only the innermost actor: the hundred levels around it are
    // completed, and the call returns the outermost one.
    MXActorEntry* root = m_pWorld->CreateActorHierarchy(built, loop, nullptr, nullptr, false, nullptr, false);
    ASSERT_NE(root, nullptr);
    // Depths 1 to 100 each built one actor; the out list ends with the root.
    EXPECT_EQ(built.size(), 100u);
    EXPECT_EQ(built.back(), root);
    EXPECT_EQ(log.Count(3, "The end is nigh - creating prefab'props\\loop'/actor'inner'"), 11);
    EXPECT_EQ(log.Count(3, "Possibly caused by prefab 'props\\loop' or actor 'inner'"), 1);
    // The chain of actors under construction is wound back fully, though its innermost step
    // failed.
    EXPECT_EQ(m_pWorld->GetActorUnderConstruction(), nullptr);
    // The world goes on working.
    EXPECT_EQ(m_pWorld->CreateActor(nullptr, nullptr, nullptr, true, nullptr, false), nullptr);
    m_pWorld->Update(0.1f);
}

TEST_F(WorldTest, ReplicationFollowsTheFlagsAndAPartialRootChildSharesTheRootsId)
{
    BuildWorld();
    // replicate = false: nothing becomes an authority.
    MXActorEntry* local = Spawn("local", {});
    EXPECT_EQ(local->m_eNetworkMode, ACTOR_NETWORK_LOCAL);
    EXPECT_EQ(local->m_usNetworkId, MXActorEntry::kNoNetworkId);

    MXProjectData_Core_Raw_ActorPrefab* prefab = NewPrefab("hero", "R");
    MXProjectData_Core_Raw_ActorEntry* child = NewEntry("hand", {}, "H");
    // This flag makes the child a part of the root for replication, so it gets no id of its own.
    child->m_bPartialPrefabRoot = true;
    prefab->m_apActors.push_back(child);
    // The mode is passed by address; the other calls in these tests pass null there and name no
    // mode.
    const int32_t authority = ACTOR_NETWORK_AUTHORITY;
    std::vector<MXActorEntry*> built;
    RecordingCallback callback;
    MXActorEntry* root = m_pWorld->CreateActorHierarchy(built, prefab, nullptr, &callback, true, &authority, false);
    ASSERT_EQ(built.size(), 2u);
    // Children are finished before their parent, so the root comes last, both in the list and in
    // the created callbacks.
    MXActorEntry* hand = built[0];
    EXPECT_EQ(built[1], root);
    EXPECT_THAT(callback.m_apCreated, ElementsAre(hand, root));
    EXPECT_EQ(hand->m_eNetworkMode, ACTOR_NETWORK_PARTIAL_CHILD);
    EXPECT_EQ(hand->m_usNetworkId, root->m_usNetworkId);
    // Two actors carry this id, and the lookup has to give the root.
    EXPECT_EQ(m_pWorld->GetActorByNetworkId(root->m_usNetworkId), root);

    // Removing the child must not end the root's registration.
    m_pWorld->QueueActorDestruction(hand);
    m_pWorld->Update(0.1f);
    EXPECT_EQ(m_pWorld->GetActorByNetworkId(root->m_usNetworkId), root);
    // Removal returns the id that was given up, or the value for none if the actor had no
    // registration. It takes the actor out of the world without deleting it, hence the two deletes
    // at the end.
    EXPECT_EQ(m_pWorld->RemoveActorEntry(local), MXActorEntry::kNoNetworkId);
    EXPECT_EQ(m_pWorld->RemoveActorEntry(root), root->m_usNetworkId);
    EXPECT_EQ(m_pWorld->GetActorByNetworkId(root->m_usNetworkId), nullptr);
    delete local;
    delete root;
}

TEST_F(WorldTest, WorldCodesAreMadeOncePerTypeAndRunTheirPhasesInOrder)
{
    m_pWorldData->m_apWorldCode.push_back(NewWorldCodeRecord(*MXTestWorldCode::GetStaticType(), "data"));
    m_pWorldData->m_apWorldCode.push_back(new MXProjectData_Core_Raw_ActorWorldCode); // incomplete: skipped
    MXArray<MXProjectData_Core_Raw_ActorWorldCode*> extra;
    // The world's own records are taken first, so the code tagged "data" is kept and this one is
    // dropped.
    extra.push_back(NewWorldCodeRecord(*MXTestWorldCode::GetStaticType(), "extra")); // type present
    extra.push_back(NewWorldCodeRecord(*MXTestOtherWorldCode::GetStaticType(), nullptr));
    extra.push_back(NewWorldCodeRecord(*MXTestOtherWorldCode::GetStaticType(), nullptr)); // twice
    // A null record gives one warning and does not stop the rest.
    extra.push_back(nullptr);
    MXTestLog log;
    MXWorldImpl& world = BuildWorld(&extra);
    EXPECT_EQ(log.Count(3, "Encountered NULL entry in additional world components"), 1);
    ASSERT_EQ(world.GetWorldCodes().size(), 2u);
    auto* code = static_cast<MXTestWorldCode*>(world.GetWorldCode(*MXTestWorldCode::GetStaticType()));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->m_strTag, "data");
    EXPECT_EQ(code->GetWorld(), &world);
    // The base type is not matched by the codes derived from it.
    EXPECT_NE(world.GetWorldCode(*MXTestOtherWorldCode::GetStaticType()), nullptr);
    // Exact type only.
    EXPECT_EQ(world.GetWorldCode(*MXWorldCode::GetStaticType()), nullptr);

    Spawn("A", {});
    // Drops the entries of the building and the spawn, so that the log shows one update alone.
    g_aWorldLog.clear();
    world.Update(0.5f);
    EXPECT_THAT(g_aWorldLog, ElementsAre("world data:pre", "world data:update", "world data:post"));
    // The test made these records itself and frees them after their use. Deleting the null entry
    // does nothing.
    for (auto* record : extra)
        delete record;
}

TEST_F(WorldTest, ActorEntriesBuildFromTheirOwnRecordsAndResolveSiblings)
{
    MXWorldImpl& world = BuildWorld();
    MXProjectData_Core_Raw_ActorPrefab* prefab = NewPrefab("props\\crate", nullptr);
    // A code record without data: a warning; the next code still builds.
    auto* broken = new MXProjectData_Core_Raw_ActorEntryCode;
    // The name serves only to make the warning recognisable; the record has neither type nor data.
    broken->m_strName = "Missing";
    prefab->m_apActorCode.push_back(broken);
    prefab->m_apActorCode.push_back(NewCodeRecord("code"));
    // A component record without data between two valid ones.
    prefab->m_apComponents.push_back(NewComponentRecord("first"));
    prefab->m_apComponents.push_back(new MXProjectData_Core_Raw_ActorComponent);
    MXProjectData_Core_Raw_ActorComponent* third = NewComponentRecord("third");
    prefab->m_apComponents.push_back(third);
    // The peer comes after the component that refers to it, so the reference can be resolved only
    // once all the components exist.
    auto* peerRecord = new MXProjectData_Core_Raw_ActorComponent(*MXTestPeerComponent::GetStaticType());
    prefab->m_apComponents.push_back(peerRecord);
    // The stored reference names the peer's type; the actor's own peer replaces it.
    static_cast<MXTestComponent*>(third->m_pData)->m_pPeer = static_cast<MXTestPeerComponent*>(peerRecord->m_pData);

    MXTestLog log;
    MXActorEntry* actor = world.CreateActor(prefab, nullptr, nullptr, false, nullptr, false);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(log.Count(3, "ACTOR CODE DATA FAILURE! Did not find data or data type 'Missing' for actor '' or "
                           "prefab 'props\\crate'"),
              1);
    ASSERT_EQ(actor->GetActorCodes().size(), 1u);
    // Four records, one of them without data, give three components. The record "third" therefore
    // lands at index 1.
    ASSERT_EQ(actor->GetComponents().size(), 3u);
    auto* built = static_cast<MXTestComponent*>(actor->GetComponents()[1]);
    EXPECT_EQ(built->m_strTag, "third");
    EXPECT_EQ(built->m_pInitRecord, third);
    // The peer must be the one built for this actor, not the data object in the prefab, which
    // every actor made from it would share.
    EXPECT_EQ(built->m_pPeer, actor->GetComponent<MXTestPeerComponent>());
    EXPECT_EQ(actor->GetActorCodes()[0]->GetActorEntry(), actor);
}

TEST_F(WorldTest, ParentsAndTeardownLeaveChildrenAsRoots)
{
    BuildWorld();
    MXActorEntry* parent = Spawn("parent", {});
    MXActorEntry* child = Spawn("child", {});
    // An actor cannot be its own parent; the request is refused and it stays a root.
    parent->SetParent(parent, nullptr, nullptr, true, nullptr);
    EXPECT_EQ(parent->m_pParent, nullptr);
    const int value = 0;
    child->SetParent(parent, nullptr, &value, true, nullptr);
    EXPECT_EQ(child->m_pParent, parent);
    // The address itself is kept as a bare number, so what the variable holds plays no part.
    // Detaching sets the number back to zero.
    EXPECT_EQ(child->m_ulAttachmentValue, reinterpret_cast<uint64_t>(&value));
    EXPECT_THAT(parent->m_apChildEntries, ElementsAre(child));
    child->SetParent(nullptr, nullptr, nullptr, true, nullptr);
    EXPECT_TRUE(parent->m_apChildEntries.empty());
    EXPECT_EQ(child->m_ulAttachmentValue, 0u);

    child->SetParent(parent, nullptr, nullptr, true, nullptr);
    // Only the parent was queued. The child loses its parent pointer but stays in the world.
    m_pWorld->QueueActorDestruction(parent);
    m_pWorld->Update(0.1f);
    EXPECT_EQ(child->m_pParent, nullptr);
    EXPECT_THAT(m_pWorld->GetAllActors(), ElementsAre(child));

    // A replica's region changes are never counted.
    child->m_eNetworkMode = ACTOR_NETWORK_REPLICA;
    child->SetPosition({5, 0, 0}, true);
    EXPECT_EQ(child->m_usRegionChangeCount, 0);
    child->m_eNetworkMode = ACTOR_NETWORK_LOCAL;
    // The position is the same as before and still counts as a change: the counter follows the
    // call, not the distance moved.
    child->SetPosition({5, 0, 0}, true);
    EXPECT_EQ(child->m_usRegionChangeCount, 1);
}

// A code that makes an actor as it goes (loot owed by a pickup) does so while the world runs; while the
// world itself is destroyed, creation is refused, since the actor list is being walked.
TEST_F(WorldTest, ActorsMadeAsAnActorGoesAppearInPlayAndAreRefusedWhileTheWorldIsDestroyed)
{
    MXTestLog log;
    BuildWorld();
    MXProjectData_Core_Raw_ActorPrefab* loot = NewPrefab("loot", "loot");
    std::vector<MXActorEntry*> spawned;
    // Gives an actor's code the prefab to build when it is destroyed and the list in which to note
    // the result, null included.
    auto owes = [&](MXActorEntry* actor) {
        auto* code = static_cast<MXTestCode*>(actor->GetActorCodes()[0]);
        code->m_pSpawnWhenDestroyed = loot;
        code->m_pSpawnedWhenDestroyed = &spawned;
    };
    MXActorEntry* pickup = Spawn("pickup", {});
    owes(pickup);
    m_pWorld->QueueActorDestruction(pickup);
    m_pWorld->Update(0.1f);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_NE(spawned[0], nullptr);
    // The pickup is gone, and the loot made during its teardown stays as an ordinary actor.
    EXPECT_THAT(m_pWorld->GetAllActors(), ElementsAre(spawned[0]));

    // Enough owing actors that a list grown under the walk would move.
    for (int i = 0; i < 64; ++i)
        owes(Spawn("pickup", {}));
    spawned.clear();
    EXPECT_FALSE(m_pWorld->IsTearingDown());
    // The world is ended here, not by the fixture, because the codes still write to the local list
    // while they go.
    m_pWorld.reset();
    ASSERT_EQ(spawned.size(), 64u);
    // Each code did ask for its loot and was given null; the log holds one message for each of the
    // 64.
    for (MXActorEntry* refused : spawned)
        EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(log.Count(3, "Actor 'loot' not created: its world is being destroyed"), 64);
}

TEST_F(WorldTest, ChildrenNamingAPrefabSitAtTheirParentsPlacementTimesTheirOwnLocalPart)
{
    // Records as loaded: local parts set, stored world parts never brought up to date.
    BuildWorld();
    MXProjectData_Core_Raw_ActorPrefab* prop = NewPrefab("props\\prop", "P");
    MXProjectData_Core_Raw_ActorPrefab* chunk = NewPrefab("chunks\\chunk", "C");
    // Writes only the local part of the transform and leaves out UpdateTransforms, so building has
    // to work from the local parts. An entry with a parent is linked through the actor, the
    // transform and the child list, and is not added to the prefab's own list.
    const auto placeAsLoaded = [&](const char* name, const MXVector3& local, const char* tag,
                                   MXProjectData_Core_Raw_ActorEntry* parent)
    {
        MXProjectData_Core_Raw_ActorEntry* record = NewEntry(name, {}, tag);
        record->m_pTransform->m_LocalTransform->m_vPosition = local;
        if (parent)
        {
            record->m_pParentActor = parent;
            record->m_pTransform->m_pParentTransform = parent->m_pTransform;
            parent->m_apChildren.push_back(record);
        }
        else
            chunk->m_apActors.push_back(record);
        return record;
    };
    // Has no code of its own, only a prefab, which makes it a different case from "arm", whose
    // code makes it an actor directly.
    MXProjectData_Core_Raw_ActorEntry* top = placeAsLoaded("top", {0, 0, 7}, nullptr, nullptr);
    top->m_pPrefab = prop;
    MXProjectData_Core_Raw_ActorEntry* arm = placeAsLoaded("arm", {10, 0, 0}, "A", nullptr);
    MXProjectData_Core_Raw_ActorEntry* hand = placeAsLoaded("hand", {0, 5, 0}, nullptr, arm);
    hand->m_pPrefab = prop;

    MXProjectData_Core_Raw_MXObjectTransform at;
    at.m_LocalTransform->m_vPosition = {100, 0, 0};
    // The turn by 90 degrees makes sure that offsets are rotated too. Adding the positions alone
    // would put "arm" and "hand" in the wrong place.
    at.m_LocalTransform->m_vYPR = {90, 0, 0};
    at.UpdateTransforms();
    std::vector<MXActorEntry*> built;
    ASSERT_NE(m_pWorld->CreateActorHierarchy(built, chunk, &at, nullptr, false, nullptr, false), nullptr);

    std::map<std::string, MXVector3> positions;
    // Actors without entry data have no name to look up and are passed over.
    for (MXActorEntry* actor : built)
        if (actor->m_pEntryData)
            positions[actor->m_pEntryData->m_strName] = actor->m_vPosition;
    const MXMatrix4x4& placed = at.m_WorldTransform->m_mRigid;
    const struct
    {
        // Each expected local position runs up to the prefab's root: "hand" is (0, 5, 0) on top of
        // its parent's (10, 0, 0), which gives (10, 5, 0).
        const char* m_szName;
        MXVector3 m_vLocal;
    } cases[] = {{"top", {0, 0, 7}}, {"arm", {10, 0, 0}}, {"hand", {10, 5, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        // Stops here if the actor is missing, as operator[] below would otherwise insert a new
        // entry and compare that.
        ASSERT_EQ(positions.count(c.m_szName), 1u);
        const MXVector3 expected = placed.TransformPoint(c.m_vLocal);
        // Compared with a tolerance, since the rotation leaves small rounding differences.
        EXPECT_NEAR(positions[c.m_szName].x, expected.x, 1e-3f);
        EXPECT_NEAR(positions[c.m_szName].y, expected.y, 1e-3f);
        EXPECT_NEAR(positions[c.m_szName].z, expected.z, 1e-3f);
    }
}
