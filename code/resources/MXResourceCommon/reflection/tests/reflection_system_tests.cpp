// The reflection system: registry, XRef containers and lookups, pending references and dummies, the graph
// walks, post-loads and CopyAsType.
#include "Reflection/MXReflectionDeclaration.h"
#include "Reflection/MXReflectionSystem.h"
#include "StartTogether.h"
#include "TestLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

// --- Test classes --------------------------------------------------------------------------------------

class MXSysTest_Target : public MXXRefObject<MXSysTest_Target>
{
    // The default argument lets a Target be built without arguments as well as with a name, which
    // is then in place once the constructor has run.
    MX_DECLARE_REFLECTED_TYPE(MXSysTest_Target)
    explicit MXSysTest_Target(const char* name = "") : m_strName(name) { ++s_iLive; }
    // Paired with the increment in the constructor, this keeps s_iLive equal to the number of
    // Targets alive, dummies included. The pending-reference tests compare it before and after a
    // walk to tell a destroyed dummy from a destroyed live object.
    ~MXSysTest_Target() override { --s_iLive; }
    std::string m_strName;
    int32_t m_iValue = 0;
    static inline int s_iLive = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXSysTest_Target, declaration)
{
    // Makes the type searchable: Targets are found below by name and by GUID, whereas
    // MXSysTest_Holder, which lacks this call, answers a name search with null.
    declaration.XRefKeys();
    MX_MEMBER(declaration, m_iValue);
}

// Its own type, so container positions start at 0.
class MXSysTest_Indexed : public MXXRefObject<MXSysTest_Indexed>
{
    MX_DECLARE_REFLECTED_TYPE(MXSysTest_Indexed)
    std::string m_strName;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXSysTest_Indexed, declaration)
{
    declaration.XRefKeys();
}

// The XRef base does not sit at the start of the object.
struct MXSysTest_Padding
{
    virtual ~MXSysTest_Padding() = default;
    // Together with the virtual destructor this puts at least 24 bytes ahead of the XRef base in
    // MXSysTest_Offset, so a pointer to that base and a pointer to the whole object hold different
    // addresses.
    uint64_t m_auqPad[3] = {};
};
class MXSysTest_Offset : public MXSysTest_Padding, public MXXRefObject<MXSysTest_Offset>
{
    MX_DECLARE_REFLECTED_TYPE(MXSysTest_Offset)
    std::string m_strName;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXSysTest_Offset, declaration)
{
    declaration.XRefKeys();
}

// Held by value in MXSysTest_Holder::m_aElements. The copy constructor counts too, because an
// array may copy its elements while it grows; assignment leaves s_iLive alone since it creates no
// object. Each destructor call is thus matched by one constructor call.
struct MXSysTest_Element
{
    MX_DECLARE_REFLECTED_TYPE(MXSysTest_Element)
    MXSysTest_Element() { ++s_iLive; }
    MXSysTest_Element(const MXSysTest_Element& other) : m_strText(other.m_strText), m_pRef(other.m_pRef)
    {
        ++s_iLive;
    }
    MXSysTest_Element& operator=(const MXSysTest_Element&) = default;
    ~MXSysTest_Element() { --s_iLive; }
    std::string m_strText;
    MXSysTest_Target* m_pRef = nullptr;
    static inline int s_iLive = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXSysTest_Element, declaration)
{
    MX_MEMBER(declaration, m_strText);
    // The attribute marks a pointer at an object that lives elsewhere. Copies keep such a pointer
    // as it is, and DetachXRefs unlinks it; a pointer without it, such as m_pOwned in the holder,
    // is treated as owned data.
    MX_MEMBER(declaration, m_pRef).With<MXAttribute_XRef>();
}

// Reached through owning pointers. Just the default constructor counts up, so instances must be
// made with it: an implicit copy would lower s_iLive when destroyed without having raised it.
struct MXSysTest_Owned
{
    MX_DECLARE_REFLECTED_TYPE(MXSysTest_Owned)
    MXSysTest_Owned() { ++s_iLive; }
    ~MXSysTest_Owned() { --s_iLive; }
    std::string m_strText;
    MXSysTest_Target* m_pRef = nullptr;
    static inline int s_iLive = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXSysTest_Owned, declaration)
{
    MX_MEMBER(declaration, m_strText);
    MX_MEMBER(declaration, m_pRef).With<MXAttribute_XRef>();
}

// Offers one member for each way the walks and copies treat data: single and array references, an
// owned pointer, elements by value, an array of owned pointers, plain numbers and a value that is
// not stored.
struct MXSysTest_Holder
{
    MX_DECLARE_REFLECTED_TYPE(MXSysTest_Holder)
    ~MXSysTest_Holder()
    {
        // Frees what the holder owns; null entries are fine for delete. m_pRef and m_apRefs are
        // left alone because their Targets belong to others. Two holders must not share owned
        // pointers, so duplicates are made with CopyAsType, which gives the copy objects of its
        // own.
        delete m_pOwned;
        for (MXSysTest_Owned* owned : m_apOwned)
            delete owned;
    }
    std::string m_strLabel;
    uint32_t m_ulNotStored = 0;
    MXSysTest_Target* m_pRef = nullptr;
    MXArray<MXSysTest_Target*> m_apRefs;
    MXSysTest_Owned* m_pOwned = nullptr;
    MXArray<MXSysTest_Element> m_aElements;
    MXArray<MXSysTest_Owned*> m_apOwned;
    MXArray<uint32_t> m_aulNumbers;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXSysTest_Holder, declaration)
{
    MX_MEMBER(declaration, m_strLabel);
    // Members marked this way are skipped by CopyAsType: with 9 in the source, the copy still has
    // the 0 from its initializer.
    MX_MEMBER(declaration, m_ulNotStored).With<MXAttribute_NoSerialize>();
    MX_MEMBER(declaration, m_pRef).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_apRefs).With<MXAttribute_XRef>();
    // With no XRef attribute the pointer counts as owned: DetachXRefs goes on into the object to
    // reach its m_pRef, and CopyAsType creates a second object.
    MX_MEMBER(declaration, m_pOwned);
    MX_MEMBER(declaration, m_aElements);
    MX_MEMBER(declaration, m_apOwned);
    MX_MEMBER(declaration, m_aulNumbers);
}

// Its constructor already fills what a copy overwrites.
struct MXSysTest_Prefilled : MXSysTest_Holder
{
    MX_DECLARE_REFLECTED_TYPE(MXSysTest_Prefilled)
    MXSysTest_Prefilled()
    {
        // A source cut down to one element and no owned objects then differs from a new object in
        // each of these members: the copy has to shrink the array from 2 to 1 and get rid of two
        // MXSysTest_Owned objects.
        m_aElements.resize(2);
        m_aElements[0].m_strText = "constructed element text that lives on the heap";
        m_aElements[1].m_strText = "another constructed element text on the heap";
        m_pOwned = new MXSysTest_Owned();
        m_apOwned.push_back(new MXSysTest_Owned());
    }
};
MX_IMPLEMENT_REFLECTED_TYPE(MXSysTest_Prefilled, declaration)
{
    MX_MEMBER(declaration, m_strLabel);
    MX_MEMBER(declaration, m_pRef).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pOwned);
    MX_MEMBER(declaration, m_aElements);
    MX_MEMBER(declaration, m_apOwned);
}

// Three pointer members, three rules: the plain array counts as owned, the other two do not. There
// is no destructor that deletes the Targets, so tests can put the addresses of local objects into
// m_apTargets.
struct MXSysTest_Library
{
    MX_DECLARE_REFLECTED_TYPE(MXSysTest_Library)
    MXArray<MXSysTest_Target*> m_apTargets;
    MXSysTest_Target* m_pXRef = nullptr;
    MXSysTest_Target* m_pNotOwned = nullptr;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXSysTest_Library, declaration)
{
    MX_MEMBER(declaration, m_apTargets);
    MX_MEMBER(declaration, m_pXRef).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pNotOwned).With<MXAttribute_MemberDataNotOwned>();
}

// Each PostLoad appends its object's id to the static s_aiOrder, which then shows the order of the
// calls. The vector outlives the test, so it has to be cleared before use.
struct MXSysTest_Post
{
    MX_DECLARE_REFLECTED_TYPE(MXSysTest_Post)
    void PostLoad() { s_aiOrder.push_back(m_iId); }
    int32_t m_iId = 0;
    static inline std::vector<int32_t> s_aiOrder;
};
MX_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(MXSysTest_Post, declaration)
{
    MX_MEMBER(declaration, m_iId);
}

// Has both a type manager record and a reflected type, which is what the binding test needs: it
// reads one through GetStaticType and the other through GetReflectedDataType and expects them to
// be linked.
class MXSysTest_Bound : public MXTypedObject
{
    MX_DECLARE_TYPE(MXSysTest_Bound)
    MX_DECLARE_REFLECTED_TYPE(MXSysTest_Bound)
    float m_fValue = 0.0f;
};
MX_IMPLEMENT_TYPE(MXSysTest_Bound, MXTypedObject)
MX_IMPLEMENT_REFLECTED_TYPE(MXSysTest_Bound, declaration)
{
    MX_MEMBER(declaration, m_fValue);
}

// The counterpart of MXSysTest_LateNetworked: the death test registers this one before
// registration is locked, and registering it again afterwards must be accepted.
struct MXSysTest_Networked
{
    MX_DECLARE_REFLECTED_TYPE(MXSysTest_Networked)
    float m_fValue = 0.0f;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXSysTest_Networked, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_fValue);
}

// First declared only after registration is locked.
struct MXSysTest_LateNetworked
{
    // GetReflectedDataType must not be called on this type before that death test locks
    // registration. Once it is known to the registry, registering it again passes silently and the
    // refusal could no longer be observed.
    MX_DECLARE_REFLECTED_TYPE(MXSysTest_LateNetworked)
    float m_fValue = 0.0f;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXSysTest_LateNetworked, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_fValue);
}

// A fully built XRef record registered by hand: no base class registers it during construction.
struct MXSysTest_Record
{
    // Counts live records, including the dummies the system builds through the ObjectConstructor
    // given in DeclareRecordType.
    MXSysTest_Record() { ++s_iLive; }
    ~MXSysTest_Record() { --s_iLive; }
    std::string m_strName;
    MXGuid m_Guid;
    // 0xFFFFFFFF means not registered. RegisterXRefObject writes the position in the container
    // here and UnregisterXRefObject puts this value back; the stress test relies on it to see
    // which records are registered.
    uint32_t m_ulIndex = 0xFFFFFFFF;
    static inline int s_iLive = 0;
};

namespace
{
MXReflectionSystem* System()
{
    // A second DoOneTimeInit ends the program, so the instance is created just when there is none
    // yet. This lets tests run alone or in any order without a fixture.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return static_cast<MXReflectionSystem*>(MXReflectionInterface::GetInstance());
}

// Declares a record type through the builder; each name makes a type of its own.
MXReflectedDataType* DeclareRecordType(const char* name)
{
    // Follows a fixed order: the builder gets size and constructor, the members are added through
    // the declaration, the declaration is sealed, and registration comes last. Another thread that
    // finds the type by name therefore gets a finished one.
    MXReflectedDataTypeBuilder builder(name, sizeof(MXSysTest_Record),
                                       new MXReflectedDataTypeBuilder::ObjectConstructor<MXSysTest_Record>());
    MXReflectedDataType* type = builder.FetchDataType();
    MXReflectedTypeDeclaration<MXSysTest_Record> declaration(builder);
    // Name, GUID and index are the three keys that XRefKeys supplies for classes with the XRef
    // base; a plain record has to mark its own members.
    MX_MEMBER(declaration, m_strName).With<MXAttribute_XRefKey>();
    MX_MEMBER(declaration, m_Guid).With<MXAttribute_XRefKey>();
    // The index is the container's bookkeeping and differs from run to run with the order of
    // registration, hence it is excluded from stored data.
    MX_MEMBER(declaration, m_ulIndex).With<MXAttribute_XRefKey>().With<MXAttribute_NoSerialize>();
    builder.SealDeclaration();
    System()->RegisterDataType(type);
    return type;
}

MXReflectedDataType* TargetType()
{
    return MXSysTest_Target::GetReflectedDataType();
}
} // namespace

// --- Registry ------------------------------------------------------------------------------------------

TEST(ReflectionRegistry, TypesBindToTheTypeManagerRecordOfTheirName)
{
    MXReflectedDataType* type = MXSysTest_Bound::GetReflectedDataType();
    MXTypeInfo* record = *MXSysTest_Bound::GetStaticType();
    EXPECT_EQ(record->m_pDataType, type);

    // Clearing the link first shows that BindTypeSlots restores it by itself. The list also holds
    // a null entry, which must be passed over.
    record->m_pDataType = nullptr;
    const std::vector<MXReflectedDataType*> list{type, nullptr, TargetType()};
    MXTypeManagerImpl::GetInstance()->BindTypeSlots(list);
    EXPECT_EQ(record->m_pDataType, type);
}

TEST(ReflectionRegistry, EveryRegisteredTypeHasAContainer)
{
    // Holder has no XRef keys, yet it must be listed: a container comes with registration, not
    // with being searchable.
    MXReflectedDataType* holder = MXSysTest_Holder::GetReflectedDataType();
    std::vector<MXReflectedDataType*> types;
    System()->GetXRefContainerTypes(types);
    EXPECT_THAT(types, testing::Contains(TargetType()));
    EXPECT_THAT(types, testing::Contains(holder));
    // Registering a known type a second time hands back the container it already has, so objects
    // registered earlier stay reachable.
    EXPECT_EQ(System()->GetXRefContainer(TargetType()), System()->RegisterDataType(TargetType()));
    EXPECT_EQ(System()->GetNetworkDataType(0), nullptr);
}

TEST(ReflectionRegistry, RemovedTypesAreForgottenAndTheirPositionReused)
{
    MXReflectedDataType* removable = DeclareRecordType("MXSysTest_Removable");
    // Read before the removal, which resets the index to -1.
    const int32_t position = removable->GetXRefTableIndex();
    // Removal takes the type out of the registry but leaves the object in memory, so the checks
    // below may still read it. After DestroyRemovedDataTypes the pointer must no longer be
    // followed.
    System()->RemoveDataType(removable);
    EXPECT_TRUE(removable->IsRemoved());
    EXPECT_EQ(System()->FindDataType("MXSysTest_Removable"), nullptr);
    EXPECT_EQ(removable->GetXRefTableIndex(), -1);
    System()->DestroyRemovedDataTypes();

    // Last freed position first.
    MXReflectedDataType* next = DeclareRecordType("MXSysTest_AfterRemoval");
    EXPECT_EQ(next->GetXRefTableIndex(), position);
}

// A type declared on its first use (a session's packets) while loader threads look types up and reach their
// containers.
TEST(ReflectionRegistry, TypesAreFoundWhileAnotherThreadDeclaresMore)
{
    // Fetched before the threads start, so Target is already declared and the readers have a fixed
    // pointer to compare with.
    MXReflectedDataType* target = TargetType();
    constexpr int kDeclared = 300;
    std::atomic<bool> declaring{true};
    std::atomic<int> misses{0};
    RunOnThreadsStartedTogether(3,
                                [&](int index)
                                {
                                    // Thread 0 declares 300 types while threads 1 and 2 keep
                                    // searching until it lowers the flag. The readers only count
                                    // their misses; the total is checked once after the threads
                                    // are done.
                                    if (index == 0)
                                    {
                                        for (int i = 0; i < kDeclared; ++i)
                                            DeclareRecordType(("MXSysTest_Late" + std::to_string(i)).c_str());
                                        declaring = false;
                                        return;
                                    }
                                    while (declaring)
                                        if (System()->FindDataType("MXSysTest_Target") != target ||
                                            System()->GetXRefContainer(target) == nullptr)
                                            ++misses;
                                });
    EXPECT_EQ(misses, 0);
    for (int i = 0; i < kDeclared; ++i)
        EXPECT_NE(System()->FindDataType(("MXSysTest_Late" + std::to_string(i)).c_str()), nullptr);
}

TEST(ReflectionRegistryDeathTest, ContractBreachesStopTheProgram)
{
    // Called for their side effect: both types are then registered before any child process locks
    // registration or looks for live objects.
    TargetType();
    MXSysTest_Networked::GetReflectedDataType();
    // The statement of each EXPECT_EXIT runs in a child process, so shutting the system down or
    // locking registration there does not reach the other tests. dup2 sends stdout to stderr,
    // since gtest matches its text against the child's stderr alone.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXReflectionInterface::DoOneTimeInit();
        },
        testing::ExitedWithCode(255), testing::HasSubstr("Reflection system already initialized!"));
    // The first call shuts the system down normally; the second one must end the child with the
    // message.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            System()->DoOneTimeDeinit();
            System()->DoOneTimeDeinit();
        },
        testing::ExitedWithCode(255), testing::HasSubstr("Reflection system already deinitialized!"));
    // The stack object is the one active reference the message counts. A registered Target left
    // alive by another test would change the '1' and fail the match.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            MXSysTest_Target target("Alive");
            System()->RemoveDataType(TargetType());
        },
        testing::ExitedWithCode(255),
        testing::HasSubstr(
            "Tried to remove data type 'MXSysTest_Target', but there were still '1' XREFs still active"));
    // Registered types re-register silently; a networked type new to the registry is refused once the
    // session has started.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            System()->SetNetworkTypeRegistrationAllowed(false);
            System()->RegisterDataType(TargetType());
            System()->RegisterDataType(MXSysTest_Networked::GetReflectedDataType());
            MXSysTest_LateNetworked::GetReflectedDataType();
        },
        testing::ExitedWithCode(255),
        testing::HasSubstr(
            "Tried to register networked type 'MXSysTest_LateNetworked' but system has explicitly "
            "disallowed registration"));
}

// --- Containers and lookups ----------------------------------------------------------------------------

TEST(XRefContainer, PositionsAreReusedLastFreedFirst)
{
    // The numbers 0, 1 and 2 need a container that has not been used yet. Deleted objects leave
    // free positions behind, so another test that creates MXSysTest_Indexed objects earlier would
    // shift them.
    auto* a = new MXSysTest_Indexed();
    auto* b = new MXSysTest_Indexed();
    auto* c = new MXSysTest_Indexed();
    EXPECT_EQ(a->m_ulLocalIndex, 0u);
    EXPECT_EQ(b->m_ulLocalIndex, 1u);
    EXPECT_EQ(c->m_ulLocalIndex, 2u);
    // Position 1 is freed first and 0 second. Reuse runs backwards, so d receives 0 and e receives
    // 1, while c keeps 2 throughout.
    delete b;
    delete a;
    auto* d = new MXSysTest_Indexed();
    auto* e = new MXSysTest_Indexed();
    EXPECT_EQ(d->m_ulLocalIndex, 0u);
    EXPECT_EQ(e->m_ulLocalIndex, 1u);
    EXPECT_TRUE(System()->IsXRefObjectRegistered(e, MXSysTest_Indexed::GetReflectedDataType()));
    delete c;
    delete d;
    delete e;
    EXPECT_EQ(System()->GetXRefContainer(MXSysTest_Indexed::GetReflectedDataType())->CountObjects(), 0u);
}

TEST(XRefContainer, ObjectsAreFoundByNameAndGUID)
{
    // Two objects share a name and the lower index is expected to win. Successive tests keep that
    // order because locals die in reverse: objects at 0, 1, 2 free 2, 1, 0, and the next three
    // again receive 0, 1, 2.
    MXSysTest_Target first("Shared");
    MXSysTest_Target second("Shared");
    MXSysTest_Target other("Other");
    EXPECT_EQ(MXSysTest_Target::FindByName("Shared"), &first);
    EXPECT_EQ(MXSysTest_Target::FindByName("Other"), &other);
    // Names are compared with regard to case, so the object called "Other" is not a match here.
    EXPECT_EQ(MXSysTest_Target::FindByName("other"), nullptr);
    EXPECT_EQ(MXSysTest_Target::FindByName(""), nullptr);
    EXPECT_EQ(MXSysTest_Target::FindByName(nullptr), nullptr);
    EXPECT_EQ(System()->FindXRefObjectByGUID(second.m_XRefGUID, TargetType()), &second);
    EXPECT_NE(first.m_XRefGUID, second.m_XRefGUID);

    // Even while an object carries a default-built GUID, a search for that value must answer null:
    // it counts as having no key.
    other.m_XRefGUID = MXGuid{};
    EXPECT_EQ(System()->FindXRefObjectByGUID(MXGuid{}, TargetType()), nullptr);
    // A type without the key answers nothing.
    EXPECT_EQ(System()->FindXRefObjectByName("Shared", MXSysTest_Holder::GetReflectedDataType()), nullptr);
}

TEST(XRefContainer, ObjectsWhoseXRefBaseIsNotFirstRegisterTheirOwnAddress)
{
    MXSysTest_Offset object;
    // The XRef base registers the object during construction, before this name is set. Finding it
    // below shows that the search works with the current name, not the one at registration.
    object.m_strName = "Offset";
    MXReflectedDataType* type = MXSysTest_Offset::GetReflectedDataType();
    // The offset has to be measured from the start of the whole object. Measured from the XRef
    // base it would miss the padding, and the index would be written to the wrong place.
    EXPECT_EQ(type->GetLocalIndexOffset(),
              reinterpret_cast<const char*>(&object.m_ulLocalIndex) - reinterpret_cast<const char*>(&object));
    EXPECT_EQ(MXSysTest_Offset::FindByName("Offset"), &object);
    EXPECT_TRUE(System()->IsXRefObjectRegistered(&object, type));
}

TEST(XRefContainer, ObjectsOfATypeAreListedInIndexOrderOrByGUIDDescending)
{
    // A type of its own keeps the container free of other objects, so the expected lists can be
    // complete.
    MXReflectedDataType* type = DeclareRecordType("MXSysTest_Sorted");
    MXSysTest_Record records[4];
    // Two GUIDs share the first half, so the second half must decide between them. Descending
    // order is {3,0}, {2,5}, {2,1}, {1,0}, which are records 1, 2, 3 and 0.
    const MXGuid guids[] = {{1, 0}, {3, 0}, {2, 5}, {2, 1}};
    for (int i = 0; i < 4; ++i)
    {
        records[i].m_Guid = guids[i];
        System()->RegisterXRefObject(&records[i], type);
    }
    // The null entry placed here must survive the call: results are appended and the caller clears
    // the vector when it wants a fresh list.
    std::vector<void*> listed{nullptr};
    System()->GetXRefObjectsOfType(listed, type, false);
    EXPECT_THAT(listed, testing::ElementsAre(nullptr, &records[0], &records[1], &records[2], &records[3]));
    listed.clear();
    System()->GetXRefObjectsOfType(listed, type, true);
    EXPECT_THAT(listed, testing::ElementsAre(&records[1], &records[2], &records[3], &records[0]));
    // Records have no base class that unregisters them, so this must happen before the array goes
    // out of scope, or the container would keep pointers to dead objects.
    for (auto& record : records)
        System()->UnregisterXRefObject(&record, type);
    EXPECT_EQ(records[2].m_ulIndex, 0xFFFFFFFFu);
}

TEST(XRefContainer, StaysConsistentForTwoReadersWhileAWriterRegisters)
{
    MXReflectedDataType* type = DeclareRecordType("MXSysTest_Stress");
    constexpr int kRecords = 512;
    // Sized once and not resized afterwards, because the container and the readers hold addresses
    // of its elements. Names and GUIDs are also filled in before the threads start and stay
    // unchanged, so reading them needs no lock.
    std::vector<MXSysTest_Record> records(kRecords);
    for (int i = 0; i < kRecords; ++i)
    {
        records[i].m_strName = "record" + std::to_string(i);
        MXGuid::GenerateNew(records[i].m_Guid);
    }
    std::atomic<int> wrongAnswers{0};
    auto reader = [&](int seed)
    {
        for (int n = 0; n < 3000; ++n)
        {
            // 7919 is odd and 512 a power of two, so any 512 consecutive steps visit each record
            // once, in a scattered order. With seed 1 the first two indices are 1 and 240 (7920 %
            // 512).
            const int i = (n * 7919 + seed) % kRecords;
            void* byName = System()->FindXRefObjectByName(records[i].m_strName.c_str(), type);
            void* byGuid = System()->FindXRefObjectByGUID(records[i].m_Guid, type);
            // Null is a valid answer, since the writer may have the record unregistered at that
            // moment. What must not happen is an answer that points at a different record.
            if ((byName && byName != &records[i]) || (byGuid && byGuid != &records[i]))
                ++wrongAnswers;
            // One step in 64 also takes a full listing, 47 per reader. How many objects it holds
            // depends on timing, so just the addresses are checked: each must lie inside the
            // records vector.
            if (n % 64 == 0)
            {
                std::vector<void*> all;
                System()->GetXRefObjectsOfType(all, type, false);
                for (void* object : all)
                {
                    auto* record = static_cast<MXSysTest_Record*>(object);
                    if (record < records.data() || record >= records.data() + kRecords)
                        ++wrongAnswers;
                }
            }
        }
    };
    std::thread first(reader, 1);
    std::thread second(reader, 2);
    // Registers the unregistered half of one parity, then drops every other registered one again.
    for (int round = 0; round < 6; ++round)
    {
        // Round 0 registers all even records and then drops 0, 4, 8 and so on; round 1 does the
        // same for odd ones and drops 1, 5, 9. Later rounds bring back and drop the same ones, so
        // 256 records, those with i % 4 of 2 or 3, remain registered at the end.
        for (int i = round % 2; i < kRecords; i += 2)
        {
            // Skips records still registered from an earlier round, which would otherwise be
            // registered twice. Reading m_ulIndex here is fine because the readers do not access
            // it themselves and this thread does all the registering.
            if (records[i].m_ulIndex == 0xFFFFFFFF)
                System()->RegisterXRefObject(&records[i], type);
        }
        for (int i = round % 2; i < kRecords; i += 4)
            System()->UnregisterXRefObject(&records[i], type);
    }
    first.join();
    second.join();
    EXPECT_EQ(wrongAnswers.load(), 0);

    // Every registered record sits at its own index and is found again.
    MXXRefContainer* container = System()->GetXRefContainer(type);
    // insert reports false for a value already present, which would mean two records claim the
    // same position.
    std::set<uint32_t> indices;
    for (auto& record : records)
    {
        if (record.m_ulIndex == 0xFFFFFFFF)
            continue;
        EXPECT_TRUE(indices.insert(record.m_ulIndex).second);
        EXPECT_EQ(container->m_apObjects[record.m_ulIndex], &record);
        EXPECT_EQ(System()->FindXRefObjectByGUID(record.m_Guid, type), &record);
    }
    EXPECT_EQ(container->CountObjects(), indices.size());
    // Runs over all 512 records although half of them are no longer registered; unregistering such
    // a record must change nothing.
    for (auto& record : records)
        System()->UnregisterXRefObject(&record, type);
    EXPECT_EQ(container->CountObjects(), 0u);
}

// --- Pending references --------------------------------------------------------------------------------

TEST(PendingXRefs, ResolveByGUIDFirstThenByNameElseNullOrADummy)
{
    MXSysTest_Target alpha("Alpha");
    MXSysTest_Target beta("Beta");
    // Constructed in this order so that twinLow gets the lower index. The two lookup paths
    // disagree on equal names: resolution picks twinHigh, FindByName picks twinLow.
    MXSysTest_Target twinLow("Twin");
    MXSysTest_Target twinHigh("Twin");
    MXGuid unknown;
    MXGuid::GenerateNew(unknown);

    struct tCase
    {
        const char* m_szName;
        MXGuid m_Guid;
        bool m_bDummies;
        void* m_pExpected;
    };
    const tCase cases[] = {
        {"Beta", alpha.m_XRefGUID, false, &alpha}, // the GUID wins over the name
        {"Beta", unknown, false, &beta},
        {"Twin", unknown, false, &twinHigh}, // the index keeps the later of two equal names
        {"Nobody", unknown, false, nullptr},
    };
    void* slots[std::size(cases)] = {};
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        slots[i] = &slots; // must be overwritten, null included
        // The queue keeps the address of the slot and writes to it later, so a slot has to stay in
        // place until ResolvePendingXRefs has run.
        System()->QueuePendingXRef(&slots[i], cases[i].m_szName, cases[i].m_Guid, TargetType());
    }
    System()->ResolvePendingXRefs(false);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(slots[i], cases[i].m_pExpected) << i;
    // Outside resolution the lower index wins.
    EXPECT_EQ(MXSysTest_Target::FindByName("Twin"), &twinLow);

    // Dummies belong to the whole system, so counts are compared with this starting value instead
    // of with zero.
    const std::size_t dummiesBefore = System()->GetDummyCount();
    void* slot = nullptr;
    void* unnamed = nullptr;
    MXTestLog log;
    // The last argument describes the referring object for the warning. The second request leaves
    // it out and is reported as "An object" instead.
    System()->QueuePendingXRef(&slot, "Nobody", unknown, TargetType(), "MXSysTest_World 'north'");
    System()->QueuePendingXRef(&unnamed, "Nobody", unknown, TargetType());
    System()->ResolvePendingXRefs(true);
    // A reference to what does not exist is said, with both names.
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "MXSysTest_World 'north' refers to " +
                                            std::string(TargetType()->GetName()) +
                                            " 'Nobody', which does not exist"),
              1);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "An object refers to"), 1);
    {
        // Both requests have the same name and GUID but each received a dummy of its own. This
        // block disposes of the second one: the walk destroys it and queues other.m_pRef, and the
        // resolve must come before other goes out of scope because it writes into that member.
        MXSysTest_Holder other;
        other.m_pRef = static_cast<MXSysTest_Target*>(unnamed);
        System()->DetachXRefs(&other, MXSysTest_Holder::GetReflectedDataType(), false);
        System()->ResolvePendingXRefs(false);
    }
    auto* dummy = static_cast<MXSysTest_Target*>(slot);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->m_strName, "Nobody");
    EXPECT_EQ(dummy->m_XRefGUID, unknown);
    // A dummy carries the name and GUID that were asked for but takes no position in the
    // container. That is why neither lookup returns it and why it does not count as registered.
    EXPECT_EQ(dummy->m_ulLocalIndex, 0xFFFFFFFFu);
    EXPECT_EQ(MXSysTest_Target::FindByName("Nobody"), nullptr);
    EXPECT_EQ(System()->FindXRefObjectByGUID(unknown, TargetType()), nullptr);
    EXPECT_FALSE(System()->IsXRefObjectRegistered(dummy, TargetType()));
    EXPECT_TRUE(System()->IsDummy(dummy));
    EXPECT_EQ(System()->GetDummyCount(), dummiesBefore + 1);

    // The dummy is the system's: a detach walk over the data that points at it destroys it.
    MXSysTest_Holder holder;
    holder.m_pRef = dummy;
    System()->DetachXRefs(&holder, MXSysTest_Holder::GetReflectedDataType(), false);
    EXPECT_EQ(holder.m_pRef, nullptr);
    EXPECT_EQ(System()->GetDummyCount(), dummiesBefore);
    // The walk left holder.m_pRef waiting. Resolving now empties the queue while holder still
    // exists, and the slot stays null because nothing called "Nobody" is registered.
    System()->ResolvePendingXRefs(false);
    EXPECT_EQ(holder.m_pRef, nullptr);
}

TEST(PendingXRefs, DetachToDummiesThenToPendingRelinksToTheLiveObjects)
{
    const int targetsBefore = MXSysTest_Target::s_iLive;
    const std::size_t dummiesBefore = System()->GetDummyCount();
    auto* target = new MXSysTest_Target("Relinked");
    // One Target is referenced from four places: directly, from an array, from an owned object and
    // from an array element. The walk has to reach them all.
    MXSysTest_Holder holder;
    holder.m_pRef = target;
    holder.m_apRefs.push_back(target);
    holder.m_pOwned = new MXSysTest_Owned();
    holder.m_pOwned->m_pRef = target;
    holder.m_aElements.resize(1);
    holder.m_aElements[0].m_pRef = target;
    MXReflectedDataType* type = MXSysTest_Holder::GetReflectedDataType();

    // With true, each live pointer is replaced by a dummy that remembers what it stood for. Every
    // slot gets its own, so four references to one Target give four dummies.
    System()->DetachXRefs(&holder, type, true);
    void* const dummies[] = {holder.m_pRef, holder.m_apRefs[0], holder.m_pOwned->m_pRef,
                             holder.m_aElements[0].m_pRef};
    for (void* dummy : dummies)
    {
        EXPECT_NE(dummy, target);
        EXPECT_TRUE(System()->IsDummy(dummy));
        EXPECT_EQ(static_cast<MXSysTest_Target*>(dummy)->m_strName, "Relinked");
    }
    EXPECT_EQ(System()->GetDummyCount(), dummiesBefore + 4);

    // A second walk leaves the same dummies in place.
    System()->DetachXRefs(&holder, type, true);
    EXPECT_EQ(holder.m_pRef, dummies[0]);
    EXPECT_EQ(holder.m_apRefs[0], dummies[1]);
    EXPECT_EQ(holder.m_pOwned->m_pRef, dummies[2]);
    EXPECT_EQ(holder.m_aElements[0].m_pRef, dummies[3]);

    // Two pointers at one dummy: it is destroyed once and both become pending.
    holder.m_apRefs.push_back(holder.m_pRef);
    // Five slots now point at four dummies. Freeing the shared one twice would corrupt memory, so
    // the walk must notice the repeat. Afterwards the slots wait to be written by address, so
    // m_apRefs must not grow before the resolve.
    System()->DetachXRefs(&holder, type, false);
    EXPECT_EQ(holder.m_pRef, nullptr);
    EXPECT_EQ(System()->GetDummyCount(), dummiesBefore);
    // Of all the Targets created here just the real one is left: the dummies are gone, and the
    // live object was not touched.
    EXPECT_EQ(MXSysTest_Target::s_iLive, targetsBefore + 1);

    System()->ResolvePendingXRefs(false);
    EXPECT_EQ(holder.m_pRef, target);
    EXPECT_THAT(holder.m_apRefs, testing::ElementsAre(target, target));
    EXPECT_EQ(holder.m_pOwned->m_pRef, target);
    EXPECT_EQ(holder.m_aElements[0].m_pRef, target);
    // Possible while holder still points at it, because the holder's destructor does not follow
    // its references.
    delete target;
}

TEST(PendingXRefs, DetachToPendingNeverDestroysALiveObject)
{
    auto* target = new MXSysTest_Target("Live");
    const int live = MXSysTest_Target::s_iLive;
    MXSysTest_Holder holder;
    holder.m_pRef = target;
    // Detaching with false destroys a pointee only if it is a dummy. This one is live, so its
    // pointer is cleared and queued and the object stays.
    System()->DetachXRefs(&holder, MXSysTest_Holder::GetReflectedDataType(), false);
    EXPECT_EQ(holder.m_pRef, nullptr);
    EXPECT_EQ(MXSysTest_Target::s_iLive, live);
    // Dummies are allowed here, but the Target can be found, so the slot must receive the real
    // object again.
    System()->ResolvePendingXRefs(true);
    EXPECT_EQ(holder.m_pRef, target);
    delete target;
}

TEST(PendingXRefs, DummiesLeftOverAreDestroyedWithTheirType)
{
    MXReflectedDataType* type = DeclareRecordType("MXSysTest_Transient");
    MXSysTest_Record first;
    first.m_strName = "First";
    MXGuid::GenerateNew(first.m_Guid);
    System()->RegisterXRefObject(&first, type);
    const int live = MXSysTest_Record::s_iLive;
    void* slot = nullptr;
    // Nothing matches "Missing", so the resolve below builds a dummy through the type's
    // constructor, which raises the count of live records by one.
    System()->QueuePendingXRef(&slot, "Missing", MXGuid{}, type);
    System()->ResolvePendingXRefs(true);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(MXSysTest_Record::s_iLive, live + 1);
    // The dummy is registered by nobody and leaves the live object's position alone.
    EXPECT_EQ(static_cast<MXSysTest_Record*>(slot)->m_ulIndex, 0xFFFFFFFFu);
    EXPECT_EQ(first.m_ulIndex, 0u);
    EXPECT_EQ(System()->FindXRefObjectByName("First", type), &first);
    // Needed before the removal: taking away a type that still has registered objects ends the
    // program. The dummy does not stand in the way, as it is not registered.
    System()->UnregisterXRefObject(&first, type);

    System()->RemoveDataType(type);
    System()->DestroyRemovedDataTypes();
    EXPECT_EQ(MXSysTest_Record::s_iLive, live);
    // slot still holds the address of the destroyed dummy. It may be compared or passed on as a
    // value, but no longer followed.
    EXPECT_FALSE(System()->IsDummy(slot));
}

TEST(PendingXRefs, PostLoadsRunInQueueOrderAfterResolution)
{
    MXReflectedDataType* type = MXSysTest_Post::GetReflectedDataType();
    MXSysTest_Post objects[3];
    // The ids are neither ascending nor descending, so calls sorted by id in either direction
    // would give a different result from 30, 10, 20.
    objects[0].m_iId = 30;
    objects[1].m_iId = 10;
    objects[2].m_iId = 20;
    void* const pointers[] = {&objects[0], &objects[1], &objects[2]};
    MXReflectedDataType* const types[] = {type, type, type};
    MXSysTest_Post::s_aiOrder.clear();
    // Queued in two batches, two objects and then one, to show that the order holds across calls.
    // Nothing runs until the resolve, so a PostLoad can count on references being filled in.
    System()->QueuePostLoads(pointers, types, 2);
    System()->QueuePostLoads(pointers + 2, types + 2, 1);
    EXPECT_TRUE(MXSysTest_Post::s_aiOrder.empty());
    System()->ResolvePendingXRefs(false);
    EXPECT_THAT(MXSysTest_Post::s_aiOrder, testing::ElementsAre(30, 10, 20));
    // The resolve has already emptied the queue, so this extra run must not call any PostLoad a
    // second time.
    System()->RunPendingPostLoads();
    EXPECT_EQ(MXSysTest_Post::s_aiOrder.size(), 3u);
}

// --- Walks ---------------------------------------------------------------------------------------------

TEST(ReflectionWalks, CollectFollowsOwnedMembersOnly)
{
    MXSysTest_Target owned1("Owned1");
    MXSysTest_Target owned2("Owned2");
    MXSysTest_Target shared("Shared");
    MXSysTest_Target notOwned("NotOwned");
    MXSysTest_Library library;
    // owned1 appears twice but is to be reported once. The other two Targets hang on members
    // marked as a reference and as not owned, which the walk does not follow.
    library.m_apTargets = {&owned1, &owned2, &owned1};
    library.m_pXRef = &shared;
    library.m_pNotOwned = &notOwned;
    std::map<MXReflectedDataType*, std::vector<void*>> found;
    System()->CollectXRefObjects(found, &library, MXSysTest_Library::GetReflectedDataType());
    // Target is the sole key: the library itself is walked but has no XRef keys, so it is not
    // collected.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_THAT(found[TargetType()], testing::UnorderedElementsAre(&owned1, &owned2));
    library.m_apTargets.clear();
}

TEST(ReflectionWalks, RegeneratedGUIDsLeaveCrossReferencesAlone)
{
    MXSysTest_Target owned("Owned");
    MXSysTest_Target shared("Shared");
    MXSysTest_Library library;
    library.m_apTargets.push_back(&owned);
    library.m_pXRef = &shared;
    const MXGuid ownedBefore = owned.m_XRefGUID;
    const MXGuid sharedBefore = shared.m_XRefGUID;
    // Objects owned by the library receive new GUIDs, while those it merely refers to keep theirs;
    // otherwise stored references from other data to the shared object would stop matching.
    System()->RegenerateXRefGUIDs(&library, MXSysTest_Library::GetReflectedDataType());
    EXPECT_NE(owned.m_XRefGUID, ownedBefore);
    EXPECT_EQ(shared.m_XRefGUID, sharedBefore);
    // The visited set is cleared after the walk: a second walk changes the GUID again.
    const MXGuid once = owned.m_XRefGUID;
    System()->RegenerateXRefGUIDs(&library, MXSysTest_Library::GetReflectedDataType());
    EXPECT_NE(owned.m_XRefGUID, once);
}

// --- Copies --------------------------------------------------------------------------------------------

TEST(CopyAsType, SharesCrossReferencesAndCopiesOwnedData)
{
    MXSysTest_Target target("Shared");
    MXSysTest_Holder source;
    source.m_strLabel = "label";
    source.m_ulNotStored = 9;
    source.m_pRef = &target;
    source.m_apRefs.push_back(&target);
    source.m_aulNumbers = {1, 2, 3};
    MXReflectedDataType* type = MXSysTest_Holder::GetReflectedDataType();

    auto* copy = static_cast<MXSysTest_Holder*>(System()->CopyAsType(&source, type));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_strLabel, "label");
    EXPECT_EQ(copy->m_ulNotStored, 0u);
    // A reference is copied as a pointer, so source and copy point at the same Target.
    EXPECT_EQ(copy->m_pRef, &target);
    EXPECT_THAT(copy->m_apRefs, testing::ElementsAre(&target));
    EXPECT_EQ(copy->m_pOwned, nullptr);
    EXPECT_THAT(copy->m_aulNumbers, testing::ElementsAre(1u, 2u, 3u));
    // CopyAsType hands the new object to the caller, who frees it through the constructor object
    // of the same type.
    type->GetObjectConstructor()->Destroy(copy);

    source.m_pOwned = new MXSysTest_Owned();
    source.m_pOwned->m_strText = "owned";
    source.m_apOwned.push_back(new MXSysTest_Owned());
    // A null entry must keep its place in the copy, so the array has two entries there too and
    // positions still correspond.
    source.m_apOwned.push_back(nullptr);
    copy = static_cast<MXSysTest_Holder*>(System()->CopyAsType(&source, type));
    ASSERT_NE(copy->m_pOwned, nullptr);
    EXPECT_NE(copy->m_pOwned, source.m_pOwned);
    EXPECT_EQ(copy->m_pOwned->m_strText, "owned");
    ASSERT_EQ(copy->m_apOwned.size(), 2u);
    EXPECT_NE(copy->m_apOwned[0], source.m_apOwned[0]);
    EXPECT_EQ(copy->m_apOwned[1], nullptr);
    type->GetObjectConstructor()->Destroy(copy);

    // With either the source or the type missing there is nothing to copy, and the result is null.
    EXPECT_EQ(System()->CopyAsType(nullptr, type), nullptr);
    EXPECT_EQ(System()->CopyAsType(&source, nullptr), nullptr);
    MXReflectedDataType* core = System()->GetCoreType();
    // Type descriptions are shared, not duplicated: copying one as the core type returns the very
    // same pointer, so types can still be compared by address.
    EXPECT_EQ(System()->CopyAsType(type, core), type);
}

TEST(CopyAsType, ReusesOrDestroysWhatTheNewObjectAlreadyHolds)
{
    // Taken before any object of this test exists. Once the inner block has ended both counters
    // must be back here; one owned object left behind in the copy would leave its counter one too
    // high.
    const int elements = MXSysTest_Element::s_iLive;
    const int owned = MXSysTest_Owned::s_iLive;
    MXReflectedDataType* type = MXSysTest_Prefilled::GetReflectedDataType();
    {
        MXSysTest_Prefilled source;
        source.m_aElements.resize(1);
        source.m_aElements[0].m_strText = "copied element text, long enough for the heap";
        // The source gives up what its constructor made. The pointer is set to null and the array
        // is cleared so that its destructor does not delete the same objects again.
        delete source.m_pOwned;
        source.m_pOwned = nullptr;
        for (MXSysTest_Owned* p : source.m_apOwned)
            delete p;
        source.m_apOwned.clear();

        // The new object starts with two elements and two owned objects from its own constructor.
        // The copy has to cut the array to one element and destroy both owned objects before it
        // overwrites their pointers.
        auto* copy = static_cast<MXSysTest_Prefilled*>(System()->CopyAsType(&source, type));
        ASSERT_EQ(copy->m_aElements.size(), 1u);
        EXPECT_EQ(copy->m_aElements[0].m_strText, source.m_aElements[0].m_strText);
        EXPECT_EQ(copy->m_pOwned, nullptr);
        EXPECT_TRUE(copy->m_apOwned.empty());
        type->GetObjectConstructor()->Destroy(copy);
    }
    EXPECT_EQ(MXSysTest_Element::s_iLive, elements);
    EXPECT_EQ(MXSysTest_Owned::s_iLive, owned);
}

// Clones and archives on loader threads may be the first to ask for the core types: they must be declared
// once, whole. A fresh process (the thread-safe death-test style runs the test anew) is the only place where
// they are still undeclared.
TEST(ReflectionRegistryDeathTest, ThreadsAskingForTheCoreTypesFirstTogetherGetThemDeclaredOnce)
{
    // The expected 3 and 7 are the member counts of the two core types. A declaration run twice or
    // read half done would give other numbers; when a core type gains a member, both the exit
    // condition and the expected text need changing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The system is created before the threads start, so they compete for the core types alone.
    // _Exit ends the child at once with the result as its status, without running static
    // destructors.
    EXPECT_EXIT(
        {
            MXReflectionSystem* reflection = System();
            RunOnThreadsStartedTogether(8,
                                        [reflection](int index)
                                        {
                                            // Four threads ask for the type description and four
                                            // for the member description, so either one may be
                                            // requested first and from several threads at the same
                                            // time.
                                            if (index % 2)
                                                reflection->GetCoreType();
                                            else
                                                reflection->GetCoreMemberType();
                                        });
            const std::size_t typeMembers = reflection->GetCoreType()->GetMembers().size();
            const std::size_t memberMembers = reflection->GetCoreMemberType()->GetMembers().size();
            std::fprintf(stderr, "core members %zu %zu\n", typeMembers, memberMembers);
            std::_Exit(typeMembers == 3 && memberMembers == 7 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "core members 3 7");
}
