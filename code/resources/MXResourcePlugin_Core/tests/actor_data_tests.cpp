// The actor data records: what archives carry, defaults, ownership, a nested prefab through an archive,
// the "By Prefab" construction, layer check boxes, and the refusal of graphs that must not be trusted.
#include "DamageSweep.h"
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "IO/MXReflectedObjCtorContext.h"
#include "ProjectData/MXProjectDataHelpers.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "TestLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace
{
// Creates the reflection interface on first use, so tests can run alone or in any order.
MXReflectionInterface* Reflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return MXReflectionInterface::GetInstance();
}

// Settings data held by code, component, trigger and world-code records; counts its destructions.
int g_iDataDestroyed = 0;
struct MXTestActorData
{
    MX_DECLARE_REFLECTED_TYPE(MXTestActorData)
    ~MXTestActorData() { ++g_iDataDestroyed; }
    uint32_t m_ulValue = 0;
};
// The value is declared as a member so that archives carry it and a test can recognise a record
// after loading.
MX_IMPLEMENT_REFLECTED_TYPE(MXTestActorData, declaration)
{
    MX_MEMBER(declaration, m_ulValue);
}

// Makes a code, component, trigger or world-code record with test data attached. These record
// types share the type and data members, which is all the template needs. The data belongs to the
// record: deleting the record destroys it and raises g_iDataDestroyed by one.
template <typename Record> Record* NewRecord(uint32_t value)
{
    auto* record = new Record;
    record->m_pDataType = MXTestActorData::GetReflectedDataType();
    // Made through the reflected type's own constructor object, because the record knows its data
    // only as an untyped pointer plus that type.
    auto* data = static_cast<MXTestActorData*>(record->m_pDataType->GetObjectConstructor()->CreateZeroed());
    data->m_ulValue = value;
    record->m_pData = data;
    return record;
}

// Makes an entry and, given a parent, links both directions: the child points up, and the parent's
// child list takes ownership. Without a parent the caller must pass the entry to an owner. The
// transform's parent link is not set here.
MXProjectData_Core_Raw_ActorEntry* NewEntry(const char* name,
                                            MXProjectData_Core_Raw_ActorEntry* parent = nullptr)
{
    auto* entry = new MXProjectData_Core_Raw_ActorEntry;
    entry->m_strName = name;
    if (parent)
    {
        entry->m_pParentActor = parent;
        parent->m_apChildren.push_back(entry);
    }
    return entry;
}

// Keeps the order in which the type lists its members, as the archive test compares the order as
// well as the names.
std::vector<std::string> MemberNames(const MXReflectedDataType* type)
{
    std::vector<std::string> names;
    for (const MXReflectedPrimitive* member : type->GetMembers())
        names.push_back(member->m_strName);
    return names;
}

class ActorDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Reflection();
        // The counter is global and outlives a test, so without this reset the expected totals
        // would depend on which tests ran before.
        g_iDataDestroyed = 0;
    }
};
} // namespace

// Pins the names and the order of the archived members. Moving a declaration fails here even if
// the set of members stays the same, because vectors are compared element by element.
TEST_F(ActorDataTest, ArchivesCarryTheMembersInDeclarationOrder)
{
    // Shared by the four kinds of typed record, in which the data type comes before the data it
    // describes.
    const std::vector<std::string> typed = {"m_strName", "m_pDataType", "m_pData"};
    struct tCase
    {
        MXReflectedDataType* m_pType;
        std::vector<std::string> m_aMembers;
    };
    const tCase cases[] = {
        {MXProjectData_Core_Raw_ActorComponent::GetReflectedDataType(), typed},
        {MXProjectData_Core_Raw_ActorEntryCode::GetReflectedDataType(), typed},
        {MXProjectData_Core_Raw_ActorTrigger::GetReflectedDataType(), typed},
        {MXProjectData_Core_Raw_ActorWorldCode::GetReflectedDataType(), typed},
        {MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType(),
         {"m_strName", "m_XRefGUID", "m_ulLocalIndex", "m_strDescription", "m_bPartialReplication",
          "m_bRequiresNetworkReplication", "m_apActorCode", "m_apActors", "m_apComponents",
          "m_pDefaultEditorShape", "m_pDefaultParticleShape", "m_pRunResource"}},
        {MXProjectData_Core_Raw_ActorEntry::GetReflectedDataType(),
         {"m_pTransform", "m_strName", "m_apActorCode", "m_pParentActor", "m_pDefaultEditorShape",
          "m_bExcludeFromShadowPass", "m_bRequiresNetworkReplication", "m_bPartialReplication",
          "m_pDefaultParticleShape", "m_pPrefab", "m_apChildren", "m_apComponents", "m_bPartialPrefabRoot"}},
        {MXProjectData_Core_Raw_ActorLayer::GetReflectedDataType(),
         {"m_strName", "m_XRefGUID", "m_ulLocalIndex", "m_apActors", "m_bIsActiveLayer"}},
        {MXProjectData_Core_Raw_ActorLayerRef::GetReflectedDataType(), {"m_pLayerRef", "m_bIsActiveLayer"}},
        {MXProjectData_Core_Raw_EditorPawn::GetReflectedDataType(), {"m_ulLocalIndex"}},
        {MXProjectData_Core_Raw_ActorWorldRef::GetReflectedDataType(), {"m_pWorld"}},
        {MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType(),
         {"m_apSubWorlds", "m_apLayers", "m_apWorldCode", "m_strName", "m_XRefGUID", "m_ulLocalIndex",
          "m_pTransform", "m_pDefaultLayer"}},
        {MXTransformSpace::GetReflectedDataType(),
         {"m_vPosition", "m_vYPR", "m_vScale", "m_fUniformHierarchyScale"}},
        {MXProjectData_Core_Raw_MXObjectTransform::GetReflectedDataType(),
         {"m_LocalTransform", "m_WorldTransform", "m_pParentTransform"}},
    };
    for (const tCase& test : cases)
    {
        // Names the type in a failure message, since all cases share the same two expectations.
        SCOPED_TRACE(test.m_pType->GetName());
        EXPECT_TRUE(test.m_pType->IsDeclarationSealed());
        EXPECT_EQ(MemberNames(test.m_pType), test.m_aMembers);
    }
    // The XRef types are found by name; the world is described to peers.
    EXPECT_TRUE(MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType()->IsXRefType());
    EXPECT_TRUE(MXProjectData_Core_Raw_ActorLayer::GetReflectedDataType()->IsXRefType());
    EXPECT_NE(MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType()->GetAttribute<MXAttribute_Network>(),
              nullptr);
}

// Checks what a record holds before anything is loaded into it, both for records built directly
// and for one built through reflection.
TEST_F(ActorDataTest, NewRecordsHaveTheirDefaults)
{
    MXProjectData_Core_Raw_ActorEntry entry;
    EXPECT_EQ(entry.m_strName, "[DEFAULT]");
    EXPECT_TRUE(entry.m_bRequiresNetworkReplication);
    EXPECT_FALSE(entry.m_bPartialReplication);
    // An assertion and not an expectation, because the next line follows the pointer.
    ASSERT_NE(entry.m_pTransform, nullptr);
    EXPECT_EQ(entry.m_pTransform->m_pParentTransform, nullptr);

    MXProjectData_Core_Raw_ActorPrefab prefab;
    EXPECT_TRUE(prefab.m_bRequiresNetworkReplication);
    EXPECT_FALSE(prefab.m_bPartialReplication);

    // A new world has one active, unnamed default layer and nothing else.
    MXProjectData_Core_Raw_ActorWorld world;
    ASSERT_NE(world.m_pDefaultLayer, nullptr);
    EXPECT_TRUE(world.m_pDefaultLayer->m_bIsActiveLayer);
    EXPECT_EQ(world.m_pDefaultLayer->m_strName, "");
    EXPECT_TRUE(world.m_apSubWorlds.empty());
    EXPECT_TRUE(world.m_apLayers.empty());
    EXPECT_TRUE(world.m_apWorldCode.empty());
    EXPECT_EQ(world.m_pTransform->m_LocalTransform->m_vPosition, MXVector3());
    // The pawn uses the world's own transform object, not a copy, so moving one moves the other.
    // The damaged-world test checks the same link after loading.
    EXPECT_EQ(world.m_pEditorPawn->m_pTransform, world.m_pTransform);
    EXPECT_EQ(world.m_pEditorPawn->m_pOwner, &world);

    // Built by the path that loading uses. This object starts out inactive, with no layer.
    MXProjectData_Core_Raw_ActorLayerRef* reference = static_cast<MXProjectData_Core_Raw_ActorLayerRef*>(
        MXProjectData_Core_Raw_ActorLayerRef::GetReflectedDataType()->GetObjectConstructor()->CreateZeroed());
    EXPECT_EQ(reference->m_pLayerRef, nullptr);
    EXPECT_FALSE(reference->m_bIsActiveLayer);
    delete reference;

    // Pins the start values of a pawn that belongs to no world.
    MXProjectData_Core_Raw_EditorPawn pawn;
    EXPECT_EQ(pawn.m_ucSubMesh, 255);
    EXPECT_EQ(pawn.m_ulViewMask, 0u);
    EXPECT_EQ(pawn.m_ulEditorPawn, 1u);
    EXPECT_EQ(pawn.m_vShading2.w, 1.0f);
}

// Tells owning pointers from referencing ones by counting destroyed test data. Values 1 to 3 hang
// below the world, 4 and 5 below the prefab and 6 below the trigger, so the count after each reset
// shows exactly what was freed.
TEST_F(ActorDataTest, OwnersFreeEverythingTheyOwnAndNothingTheyReference)
{
    {
        auto world = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
        world->m_apWorldCode.push_back(NewRecord<MXProjectData_Core_Raw_ActorWorldCode>(1));
        // Owned by the test. If the world also freed the referenced layer, it would be destroyed
        // twice.
        auto referenced = std::make_unique<MXProjectData_Core_Raw_ActorLayer>();
        auto* reference = new MXProjectData_Core_Raw_ActorLayerRef;
        reference->m_pLayerRef = referenced.get();
        world->m_apLayers.push_back(reference);

        // The world's default layer will own the root, the root owns the child, and each of the
        // two carries one counted record.
        MXProjectData_Core_Raw_ActorEntry* root = NewEntry("root");
        root->m_apComponents.push_back(NewRecord<MXProjectData_Core_Raw_ActorComponent>(2));
        MXProjectData_Core_Raw_ActorEntry* child = NewEntry("child", root);
        child->m_apActorCode.push_back(NewRecord<MXProjectData_Core_Raw_ActorEntryCode>(3));
        world->m_pDefaultLayer->m_apActors.push_back(root);

        auto prefab = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
        prefab->m_apActorCode.push_back(NewRecord<MXProjectData_Core_Raw_ActorEntryCode>(4));
        prefab->m_apComponents.push_back(NewRecord<MXProjectData_Core_Raw_ActorComponent>(5));
        prefab->m_apActors.push_back(NewEntry("top"));
        // An entry merely refers to the prefab it instances, so the prefab must survive the entry.
        root->m_pPrefab = prefab.get();

        std::unique_ptr<MXProjectData_Core_Raw_ActorTrigger> trigger(
            NewRecord<MXProjectData_Core_Raw_ActorTrigger>(6));

        // Destroys the world while the referenced layer and prefab are still held, which lets the
        // lines below look at them afterwards.
        world.reset();
        // The world's code, the layer's entries and their records are gone; the referenced layer and
        // prefab live on.
        EXPECT_EQ(g_iDataDestroyed, 3);
        // Reading through the pointer is part of the check: a freed layer would show up under a
        // memory checker.
        EXPECT_TRUE(referenced->m_bIsActiveLayer);
        EXPECT_EQ(prefab->m_apActors.size(), 1u);
        // Two records go with the prefab and one with the trigger, which brings the count from 3
        // to 6.
        prefab.reset();
        trigger.reset();
    }
    EXPECT_EQ(g_iDataDestroyed, 6);
}

// Sends a three-level tree, tent over barrel over lid, through an archive and checks that values,
// parent links and transform links are rebuilt, while the prefab reference leads to the existing
// object.
TEST_F(ActorDataTest, ANestedPrefabSurvivesAnArchiveAndChildrenRelinkToTheirParentsTransform)
{
    // Has to stay alive until the archive is read: the reference to it is resolved to this very
    // object, which prefabs allow because they can be found by name.
    auto instanced = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    instanced->m_strName = "props\\barrel";

    MXProjectData_Core_Raw_ActorPrefab source;
    source.m_strName = "mobs\\camp";
    source.m_apActorCode.push_back(NewRecord<MXProjectData_Core_Raw_ActorEntryCode>(11));
    MXProjectData_Core_Raw_ActorEntry* tent = NewEntry("tent");
    // An offset on x for the tent and on z for the barrel keeps the two contributions apart in the
    // world position checked at the end.
    tent->m_pTransform->m_LocalTransform->m_vPosition = {100, 0, 0};
    MXProjectData_Core_Raw_ActorEntry* barrel = NewEntry("barrel", tent);
    barrel->m_pPrefab = instanced.get();
    barrel->m_pTransform->m_LocalTransform->m_vPosition = {0, 0, 5};
    barrel->m_apComponents.push_back(NewRecord<MXProjectData_Core_Raw_ActorComponent>(12));
    MXProjectData_Core_Raw_ActorEntry* lid = NewEntry("lid", barrel);
    // This rotation is thrown away together with the transform. The zero rotation expected after
    // loading shows that the lid got a new one and kept nothing of the old.
    lid->m_pTransform->m_LocalTransform->m_vYPR = {90, 0, 0};
    // Stored without a transform: it gets a fresh one when loaded.
    delete lid->m_pTransform;
    // Serializing the tree and destroying it later both look at this pointer, so it must not be
    // left pointing at the deleted object.
    lid->m_pTransform = nullptr;
    source.m_apActors.push_back(tent);

    MXIOStream_MemoryDynamic stream;
    Reflection()->Serialize(&stream, &source, MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType(),
                            nullptr, true);
    // Writing leaves the position behind the last byte, so the stream is rewound before it is
    // read.
    stream.Seek(0);
    // A local variable because Deserialize takes the type by address.
    MXReflectedDataType* type = MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType();
    std::unique_ptr<MXProjectData_Core_Raw_ActorPrefab> copy(static_cast<MXProjectData_Core_Raw_ActorPrefab*>(
        Reflection()->Deserialize(&stream, &type, true, true, true)));
    ASSERT_NE(copy, nullptr);

    EXPECT_EQ(copy->m_strName, "mobs\\camp");
    // The size checks are assertions because the following lines index the arrays.
    ASSERT_EQ(copy->m_apActorCode.size(), 1u);
    EXPECT_EQ(static_cast<MXTestActorData*>(copy->m_apActorCode[0]->m_pData)->m_ulValue, 11u);
    ASSERT_EQ(copy->m_apActors.size(), 1u);
    MXProjectData_Core_Raw_ActorEntry* tentCopy = copy->m_apActors[0];
    ASSERT_EQ(tentCopy->m_apChildren.size(), 1u);
    MXProjectData_Core_Raw_ActorEntry* barrelCopy = tentCopy->m_apChildren[0];
    ASSERT_EQ(barrelCopy->m_apChildren.size(), 1u);
    MXProjectData_Core_Raw_ActorEntry* lidCopy = barrelCopy->m_apChildren[0];
    EXPECT_EQ(barrelCopy->m_strName, "barrel");
    EXPECT_EQ(barrelCopy->m_pPrefab, instanced.get()); // a reference, resolved, not copied
    EXPECT_EQ(static_cast<MXTestActorData*>(barrelCopy->m_apComponents[0]->m_pData)->m_ulValue, 12u);

    // Parent links and transform links follow the tree.
    EXPECT_EQ(tentCopy->m_pParentActor, nullptr);
    EXPECT_EQ(barrelCopy->m_pParentActor, tentCopy);
    EXPECT_EQ(tentCopy->m_pTransform->m_pParentTransform, nullptr);
    EXPECT_EQ(barrelCopy->m_pTransform->m_pParentTransform, tentCopy->m_pTransform);
    ASSERT_NE(lidCopy->m_pTransform, nullptr);
    // The new transform is linked to the parent like the loaded ones, although the archive held
    // nothing for it.
    EXPECT_EQ(lidCopy->m_pTransform->m_pParentTransform, barrelCopy->m_pTransform);
    EXPECT_EQ(lidCopy->m_pTransform->m_LocalTransform->m_vYPR, MXVector3());
    // Goes from parent to child, because the barrel's world position builds on the tent's: (100,
    // 0, 0) plus (0, 0, 5) gives (100, 0, 5).
    tentCopy->m_pTransform->UpdateTransforms();
    barrelCopy->m_pTransform->UpdateTransforms();
    EXPECT_EQ(barrelCopy->m_pTransform->m_WorldTransform->m_vPosition, MXVector3(100, 0, 5));
    // The loaded graph has to pass the same check that prefab resources apply to their raw data.
    EXPECT_TRUE(MXValidateActorPrefab(*copy, "mobs\\camp"));
}

// Covers a transform stored on its own whose parent lies outside the stored object. The copy must
// have no parent at all, neither the old address nor an empty new object.
TEST_F(ActorDataTest, ATransformStoredWithoutItsParentLoadsWithoutOne)
{
    // The parent belongs to an entry outside what is stored: nothing of it is stored or made on loading.
    MXProjectData_Core_Raw_MXObjectTransform parent;
    MXProjectData_Core_Raw_MXObjectTransform child;
    // The parent is a local object that the child only refers to; both are destroyed separately at
    // the end of the test.
    child.m_pParentTransform = &parent;
    child.m_LocalTransform->m_vPosition = {1, 2, 3};
    MXReflectedDataType* type = MXProjectData_Core_Raw_MXObjectTransform::GetReflectedDataType();
    MXIOStream_MemoryDynamic stream;
    Reflection()->Serialize(&stream, &child, type, nullptr, true);
    stream.Seek(0);
    std::unique_ptr<MXProjectData_Core_Raw_MXObjectTransform> loaded(
        static_cast<MXProjectData_Core_Raw_MXObjectTransform*>(
            Reflection()->Deserialize(&stream, &type, true, true, true)));
    // Cloning has to follow the same rule as loading, so both copies go through the same checks.
    std::unique_ptr<MXProjectData_Core_Raw_MXObjectTransform> cloned(
        static_cast<MXProjectData_Core_Raw_MXObjectTransform*>(Reflection()->Clone(&child, type)));
    for (const auto* copy : {loaded.get(), cloned.get()})
    {
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->m_pParentTransform, nullptr);
        EXPECT_EQ(copy->m_LocalTransform->m_vPosition, MXVector3(1, 2, 3));
    }
}

// Covers the list of construction choices offered for a new entry: one without a prefab, and one
// for each prefab that the list finds.
TEST_F(ActorDataTest, EntriesByPrefabAreNamedAfterTheChoice)
{
    auto prefab = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    // The prefab is made and named before the choices are collected, since its name is what
    // identifies its choice. The unusual name avoids a clash with prefabs from other places.
    prefab->m_strName = "ByPrefabTestMob";
    auto* attribute =
        MXProjectData_Core_Raw_ActorEntry::GetReflectedDataType()->GetAttribute<MXAttribute_CtorByContext>();
    ASSERT_NE(attribute, nullptr);
    std::vector<MXRefPtr<MXAttribute_ConstructorBase>> choices;
    attribute->GetCtorAttribs(choices, nullptr, nullptr, nullptr);
    // At least two and not exactly two, as other prefabs may be registered too. The choice without
    // a prefab has the fixed index 0; the other is searched by label.
    ASSERT_GE(choices.size(), 2u);
    EXPECT_STREQ(choices[0]->GetLabel(), "NONE");

    // The created entry belongs to the caller, so it goes straight into a unique_ptr.
    std::unique_ptr<MXProjectData_Core_Raw_ActorEntry> none(
        static_cast<MXProjectData_Core_Raw_ActorEntry*>(choices[0]->CreateObject(nullptr, nullptr, nullptr)));
    EXPECT_EQ(none->m_strName, "[NEW ACTOR]");
    EXPECT_EQ(none->m_pPrefab, nullptr);

    for (auto& choice : choices)
    {
        if (std::string(choice->GetLabel()) != "ByPrefabTestMob")
            continue;
        std::unique_ptr<MXProjectData_Core_Raw_ActorEntry> mob(
            static_cast<MXProjectData_Core_Raw_ActorEntry*>(choice->CreateObject(nullptr, nullptr, nullptr)));
        // The prefix is part of the entry's name and not of the choice's label, which is the bare
        // prefab name.
        EXPECT_EQ(mob->m_strName, "[PREFAB]ByPrefabTestMob");
        EXPECT_EQ(mob->m_pPrefab, prefab.get());
        // Leaving here marks success; running past the loop means that no label matched, which is
        // reported as a failure.
        return;
    }
    ADD_FAILURE() << "no choice for the prefab";
}

// The reference and the layer both have an active flag. Ticking the box on the reference must
// change its own flag and leave the layer's alone, because other references may point to the same
// layer.
TEST_F(ActorDataTest, ACheckBoxOnALayerReferenceChangesOnlyThatReference)
{
    MXProjectData_Core_Raw_ActorLayer layer;
    // Starts active, so that switching to false is a visible change.
    MXProjectData_Core_Raw_ActorLayerRef reference{&layer, true};
    auto* box = MXProjectData_Core_Raw_ActorLayerRef::GetReflectedDataType()
                    ->GetAttribute<MXAttribute_TreeCheckbox>();
    MXReflectedDataType* refType = MXProjectData_Core_Raw_ActorLayerRef::GetReflectedDataType();
    std::vector<void*> changed;
    // Called directly, as the editor's tree would call it. The last argument collects the objects
    // that were changed.
    box->GetSetFunction()(refType, &reference, false, changed);
    EXPECT_FALSE(reference.m_bIsActiveLayer);
    EXPECT_TRUE(layer.m_bIsActiveLayer);
    EXPECT_THAT(changed, ElementsAre(&reference));
    EXPECT_FALSE(box->GetGetFunction()(refType, &reference));
    // A foreign object is left alone.
    box->GetSetFunction()(MXProjectData_Core_Raw_ActorLayer::GetReflectedDataType(), &layer, false, changed);
    EXPECT_TRUE(layer.m_bIsActiveLayer);
    // Still the one entry from the first call: an object of another type adds nothing to the list.
    EXPECT_EQ(changed.size(), 1u);
}

// Applies one damage at a time to a fresh prefab and checks the verdict, the exact message and
// that the graph can be destroyed afterwards. Cases without a reason must be accepted silently.
TEST_F(ActorDataTest, GraphsThatMustNotBeTrustedAreRefusedWithTheResourceName)
{
    // The damage function gets the prefab under test and a second one, which only the indirect
    // cycle uses.
    struct tCase
    {
        const char* m_szName;
        std::function<void(MXProjectData_Core_Raw_ActorPrefab&, MXProjectData_Core_Raw_ActorPrefab& other)>
            m_fnDamage;
        const char* m_szReason; // null: accepted
    };
    // Not a number fails every ordinary comparison, so the validator has to test for it
    // explicitly. The lambda copies the value.
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const tCase cases[] = {
        {"sound", [](auto&, auto&) {}, nullptr},
        {"a wrong parent link is mended",
         [](auto& prefab, auto&) { prefab.m_apActors[0]->m_apChildren[0]->m_pParentActor = nullptr; },
         nullptr},
        {"instances itself",
         [](auto& prefab, auto&) { prefab.m_apActors[0]->m_apChildren[0]->m_pPrefab = &prefab; },
         "prefab 'camp' instances itself"},
        {"instances itself through another prefab",
         [](auto& prefab, auto& other)
         {
             // Closes a ring of two: the prefab's tent instances the other prefab, whose entry
             // instances the first one again. Neither instances itself directly, so looking at one
             // level would miss it.
             prefab.m_apActors[0]->m_pPrefab = &other;
             other.m_apActors.push_back(NewEntry("back"));
             other.m_apActors[0]->m_pPrefab = &prefab;
         },
         "prefab 'camp' instances itself"},
        {"position not finite",
         [kNaN](auto& prefab, auto&)
         { prefab.m_apActors[0]->m_pTransform->m_LocalTransform->m_vPosition.y = kNaN; },
         "actor entry 'tent' has a transform that is not finite"},
        {"scale infinite",
         [](auto& prefab, auto&)
         {
             // Damages the world transform of a nested entry, while the case before damages the
             // local one of a top-level entry. Both spaces and all levels have to be checked.
             prefab.m_apActors[0]->m_apChildren[0]->m_pTransform->m_WorldTransform->m_fUniformHierarchyScale =
                 std::numeric_limits<float>::infinity();
         },
         "actor entry 'barrel' has a transform that is not finite"},
        {"an entry owned twice",
         [](auto& prefab, auto&) { prefab.m_apActors.push_back(prefab.m_apActors[0]->m_apChildren[0]); },
         "1 references to objects that are owned elsewhere"},
        {"an entry owning its ancestor",
         [](auto& prefab, auto&)
         { prefab.m_apActors[0]->m_apChildren[0]->m_apChildren.push_back(prefab.m_apActors[0]); },
         "1 references to objects that are owned elsewhere"},
        {"a record's data that is the prefab itself",
         [](auto& prefab, auto&)
         {
             // A record owns its data, so this one would destroy the prefab that contains it. The
             // type given is the true one, so only the ownership is wrong.
             auto* record = new MXProjectData_Core_Raw_ActorComponent;
             record->m_pDataType = MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType();
             record->m_pData = &prefab;
             prefab.m_apActors[0]->m_apComponents.push_back(record);
         },
         "1 references to objects that are owned elsewhere"},
        {"two entries sharing one transform space",
         [](auto& prefab, auto&)
         {
             MXProjectData_Core_Raw_MXObjectTransform* second =
                 prefab.m_apActors[0]->m_apChildren[0]->m_pTransform;
             // The barrel's own space is freed before its pointer is redirected, otherwise it
             // would leak. After that two transforms claim the tent's space.
             delete second->m_LocalTransform;
             second->m_LocalTransform = prefab.m_apActors[0]->m_pTransform->m_LocalTransform;
         },
         "1 references to objects that are owned elsewhere"},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szName);
        // New for each case, so messages from an earlier one cannot satisfy or disturb the counts.
        MXTestLog log;
        auto other = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
        auto prefab = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
        // The prefab's own name differs from the resource name passed to the validator. In the
        // cycle messages both appear: the resource name in the prefix, the prefab's name in the
        // reason.
        prefab->m_strName = "camp";
        // The undamaged tree is a tent with one child, the barrel, so the damage functions can
        // rely on m_apActors[0] and its m_apChildren[0].
        MXProjectData_Core_Raw_ActorEntry* tent = NewEntry("tent");
        NewEntry("barrel", tent);
        prefab->m_apActors.push_back(tent);
        test.m_fnDamage(*prefab, *other);

        const bool accepted = MXValidateActorPrefab(*prefab, "actorprefabs\\camp");
        EXPECT_EQ(accepted, test.m_szReason == nullptr);
        // The whole message has to match and appear once, so a reason reported twice fails as
        // well.
        if (test.m_szReason)
            EXPECT_EQ(log.Count(std::string("Actor data 'actorprefabs\\camp' refused: ") + test.m_szReason),
                      1);
        else
            EXPECT_EQ(log.m_aMessages.size(), 0u);
        // Holds in every case. A wrong link is mended, and where the barrel is listed twice, its
        // place below the tent is the one that remains.
        EXPECT_EQ(tent->m_apChildren[0]->m_pParentActor, tent);
        // Whatever was refused is destroyed once (the sanitizers watch).
        prefab.reset();
    }
}

// Feeds many damaged copies of a small prefab archive to the reader. A copy may be refused or may
// load with wrong content; either way, nothing may crash or be freed twice.
TEST_F(ActorDataTest, DamagedPrefabArchivesAreRefusedOrReadIntoGraphsThatAreSafeToDestroy)
{
    MXProjectData_Core_Raw_ActorPrefab source;
    source.m_strName = "damage";
    MXProjectData_Core_Raw_ActorEntry* top = NewEntry("a");
    // Builds a tree in which a owns b and d, and b owns c, so damage can hit siblings as well as
    // nested entries.
    NewEntry("c", NewEntry("b", top));
    NewEntry("d", top);
    source.m_apActors.push_back(top);
    source.m_apComponents.push_back(NewRecord<MXProjectData_Core_Raw_ActorComponent>(1));
    MXIOStream_MemoryDynamic stream;
    Reflection()->Serialize(&stream, &source, MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType(),
                            nullptr, true);
    // The archive is copied out of the stream into a plain buffer, from which the damaged copies
    // are made.
    std::vector<uint8_t> valid(static_cast<std::size_t>(stream.GetSize()));
    stream.Seek(0);
    ASSERT_EQ(stream.Read(valid.data(), valid.size()), static_cast<int64_t>(valid.size()));

    // Takes the messages that the refusals produce; this test does not look at them.
    MXTestLog quiet;
    int read = 0;
    MXForEachDamagedCopy(valid,
                         [&](std::vector<uint8_t> bytes)
                         {
                             if (bytes.empty())
                                 return; // a stream needs a buffer
                             // Reads from the callback's own copy of the bytes, which lives until
                             // the callback returns and so outlasts the stream.
                             MXIOStream_Memory input(bytes.data(), bytes.size());
                             MXReflectedDataType* type =
                                 MXProjectData_Core_Raw_ActorPrefab::GetReflectedDataType();
                             auto* prefab = static_cast<MXProjectData_Core_Raw_ActorPrefab*>(
                                 Reflection()->Deserialize(&input, &type, true, true, true));
                             // Null means that the reader itself refused the copy, which is a
                             // valid outcome.
                             if (!prefab)
                                 return;
                             ++read;
                             // The verdict is ignored, since both outcomes are allowed. The call
                             // still has to come before the delete, because it deals with
                             // references to objects that are owned elsewhere, which would
                             // otherwise be destroyed more than once.
                             MXValidateActorPrefab(*prefab, "damage");
                             delete prefab;
                         });
    // Guards the test itself: if every copy were refused by the reader, validation and destruction
    // would never have been tried.
    EXPECT_GT(read, 0);
}

// Does for a world what the test above does for a prefab, with world code, a layer reference and a
// default layer that holds a small tree.
TEST_F(ActorDataTest, DamagedWorldArchivesAreRefusedOrReadIntoGraphsThatAreSafeToDestroy)
{
    MXProjectData_Core_Raw_ActorWorld source;
    source.m_strName = "damaged_world";
    source.m_apWorldCode.push_back(NewRecord<MXProjectData_Core_Raw_ActorWorldCode>(1));
    // A reference without a layer is a legal part of the archive, so the null pointer is stored
    // and damaged along with the rest.
    source.m_apLayers.push_back(new MXProjectData_Core_Raw_ActorLayerRef{nullptr, true});
    MXProjectData_Core_Raw_ActorEntry* top = NewEntry("a");
    // NewEntry returns the child, so the component ends up on b and not on a.
    NewEntry("b", top)->m_apComponents.push_back(NewRecord<MXProjectData_Core_Raw_ActorComponent>(2));
    source.m_pDefaultLayer->m_apActors.push_back(top);
    MXIOStream_MemoryDynamic stream;
    Reflection()->Serialize(&stream, &source, MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType(),
                            nullptr, true);
    std::vector<uint8_t> valid(static_cast<std::size_t>(stream.GetSize()));
    stream.Seek(0);
    ASSERT_EQ(stream.Read(valid.data(), valid.size()), static_cast<int64_t>(valid.size()));

    MXTestLog quiet;
    int read = 0;
    MXForEachDamagedCopy(valid,
                         [&](std::vector<uint8_t> bytes)
                         {
                             if (bytes.empty())
                                 return; // a stream needs a buffer
                             MXIOStream_Memory input(bytes.data(), bytes.size());
                             MXReflectedDataType* type =
                                 MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType();
                             // The stream starts at its first byte, so no rewind is needed here,
                             // unlike after writing.
                             auto* world = static_cast<MXProjectData_Core_Raw_ActorWorld*>(
                                 Reflection()->Deserialize(&input, &type, true, true, true));
                             if (!world)
                                 return;
                             ++read;
                             // Done before the pawn is checked and the world deleted, so both see
                             // the graph as validation leaves it.
                             MXValidateActorWorld(*world, "damaged_world");
                             // A loaded world's pawn follows the world's own transform.
                             EXPECT_EQ(world->m_pEditorPawn->m_pTransform, world->m_pTransform);
                             delete world;
                         });
    // At least one damaged copy must load, or the pawn check and the delete above were never
    // reached.
    EXPECT_GT(read, 0);
}

// Checks the three helpers one after the other: the text comparison, the creation by type name and
// the clearing of a list of owned pointers.
TEST_F(ActorDataTest, DataToolHelpers)
{
    struct tCase
    {
        const char* m_szA;
        const char* m_szB;
        std::size_t m_uLength;
        int m_iExpected;
    };
    // The results are compared exactly, so the helper has to return -1, 0 or 1 and not just any
    // value with the right sign. In the last row '[' is 0x5B and 'a' is 0x61, which gives -1;
    // folding to upper case would compare it with 0x41 and give 1.
    const tCase cases[] = {
        {"Props\\Barrel", "props\\barrel", 12, 0},
        {"abc", "abd", 3, -1},
        {"abd", "ABC", 3, 1},
        {"abX", "abY", 2, 0},      // only the given length
        {"\xC4x", "\xE4x", 2, -1}, // no folding beyond ASCII
        {"[", "a", 1, -1},         // '[' (0x5B) stays below the folded letters
    };
    for (const tCase& test : cases)
        EXPECT_EQ(MXCompareNoCase(test.m_szA, test.m_szB, test.m_uLength), test.m_iExpected) << test.m_szA;

    MXTestActorData::GetReflectedDataType(); // declared, so it can be found by name
    // An output of the helper: it receives the type that was found, and an unknown name sets it
    // back to null, as the last two checks show.
    MXReflectedDataType* type = nullptr;
    std::unique_ptr<MXTestActorData> data(
        static_cast<MXTestActorData*>(MXCreateReflectedObject(type, "MXTestActorData")));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(type, MXTestActorData::GetReflectedDataType());
    EXPECT_EQ(MXCreateReflectedObject(type, "MXNoSuchType"), nullptr);
    EXPECT_EQ(type, nullptr);

    MXArray<MXProjectData_Core_Raw_ActorComponent*> list;
    list.push_back(NewRecord<MXProjectData_Core_Raw_ActorComponent>(1));
    // A null pointer in the list must be tolerated and must not be counted.
    list.push_back(nullptr);
    MXDeleteAllAndClear(list);
    EXPECT_TRUE(list.empty());
    // One record was in the list. The object held by `data` is of the counted type too, but it
    // lives until the test ends and so does not show up here.
    EXPECT_EQ(g_iDataDestroyed, 1);
}
