// Clone: deep copies with the archive's rules, made directly or through an in-memory archive.
#include "ArchiveTestSupport.h"
#include "ArchiveTestTypes.h"
#include "Reflection/MXReflectionSystem.h"
#include "StartTogether.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace archive_test;

namespace
{
// Builds small object graphs on the stack, clones them, and checks what is copied, what is shared
// and what is made fresh. Ordinary tests go through Clone; the comparing tests call CloneDirectly
// and CloneThroughArchive on the same source and let tGraphComparer walk the two results in step.
// Types defined here isolate one condition each: a clone made during post-load, a first clone on
// several threads, neighbouring plain members, and text the archive cannot hold. The reflection
// system is shared by the tests, so some clone twice to cover both the first walk of a type and
// the kept one. Copies live on the heap and are released at the end of a test, with stack objects
// they still point at passed in a set.
MXReflectedDataType* CloneNodeType()
{
    return MXArcTest_Node::GetReflectedDataType();
}

// Clone hands back an untyped pointer, so the cast is right only because the type passed beside
// the node is the node's own. The caller owns the result and must destroy it.
MXArcTest_Node* CloneNode(const MXArcTest_Node& node)
{
    return static_cast<MXArcTest_Node*>(Reflection()->Clone(&node, CloneNodeType()));
}
} // namespace

// Two copies are made from one source so that fresh identities can be compared between the copies
// as well as against the source.
TEST(ReflectionClone, CopiesAreDeepShareCrossReferencesAndGetFreshGuids)
{
    MXArcTest_Target registered("registered");
    MXArcTest_Target owned("owned");
    MXArcTest_Leaf leaf;
    leaf.m_strLabel = "leaf";
    MXArcTest_Node child;
    child.m_strName = "child";
    MXArcTest_Node node;
    node.m_strName = "template";
    MXGuid::GenerateNew(node.m_Guid);
    // The copy is later expected to hold 5, so 99 makes a wrongly copied value visible.
    node.m_ulNotStored = 99;
    // A non-null opaque pointer is needed here: the copy must come out null, which a null source
    // could not show.
    node.m_pOpaque = &node;
    // One leaf is reached through two members. The copy must contain one new leaf reached twice,
    // not two leaves and not the source leaf.
    node.m_pShared = &leaf;
    node.m_pSharedAgain = &leaf;
    // An element held by value inside the array, so that post-load is also checked for objects
    // that have no allocation of their own.
    node.m_aInline.resize(1);
    node.m_pTarget = &registered;
    // Same class as the registered target, but held through an owning member. The member decides
    // the treatment: m_pTarget keeps its address in the copy, while m_pOwnedTarget gets a new
    // object.
    node.m_pOwnedTarget = &owned;
    node.m_pChild = &child;

    MXArcTest_Node* first = CloneNode(node);
    MXArcTest_Node* second = CloneNode(node);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (MXArcTest_Node* copy : {first, second})
    {
        EXPECT_EQ(copy->m_strName, "template");
        ASSERT_NE(copy->m_pShared, nullptr);
        EXPECT_NE(copy->m_pShared, &leaf);
        EXPECT_EQ(copy->m_pShared->m_strLabel, "leaf");
        EXPECT_EQ(copy->m_pSharedAgain, copy->m_pShared);
        ASSERT_NE(copy->m_pChild, nullptr);
        EXPECT_NE(copy->m_pChild, &child);
        EXPECT_EQ(copy->m_pChild->m_strName, "child");
        EXPECT_EQ(copy->m_pTarget, &registered) << "cross-references keep their target";
        ASSERT_NE(copy->m_pOwnedTarget, nullptr);
        EXPECT_NE(copy->m_pOwnedTarget, &owned);
        EXPECT_EQ(copy->m_pOwnedTarget->m_strName, "owned");
        // The copied target is entered in the registry beside its source, so it needs its own GUID
        // and its own local index to be told apart from it.
        EXPECT_NE(copy->m_pOwnedTarget->m_XRefGUID, owned.m_XRefGUID);
        EXPECT_TRUE(Reflection()->IsXRefObjectRegistered(copy->m_pOwnedTarget,
                                                         MXArcTest_Target::GetReflectedDataType()));
        EXPECT_NE(copy->m_pOwnedTarget->m_ulLocalIndex, owned.m_ulLocalIndex);
        EXPECT_NE(copy->m_Guid, node.m_Guid);
        // 99 in the source and 5 in the copy: the member is neither carried over nor zeroed.
        EXPECT_EQ(copy->m_ulNotStored, 5u);
        EXPECT_EQ(copy->m_pOpaque, nullptr);
        EXPECT_EQ(copy->m_pShared->m_iPostLoads, 1) << "post-loads ran before Clone returned";
        EXPECT_EQ(copy->m_aInline[0].m_iPostLoads, 1);
    }
    // Repeated clones must be independent of each other; a table of copied addresses surviving
    // from the first clone would make these equal.
    EXPECT_NE(first->m_pShared, second->m_pShared);
    EXPECT_NE(first->m_Guid, second->m_Guid);
    EXPECT_NE(first->m_pOwnedTarget->m_XRefGUID, second->m_pOwnedTarget->m_XRefGUID);

    // The set names a stack object that both copies still point at. The copied owned target is
    // left out of it because it belongs to the copy.
    DestroyGraph(first, CloneNodeType(), {&registered});
    DestroyGraph(second, CloneNodeType(), {&registered});
    EXPECT_EQ(Reflection()->Clone(nullptr, CloneNodeType()), nullptr);
}

TEST(ReflectionClone, CrossReferenceToAnUnregisteredObjectWaitsForResolution)
{
    MXReflectedDataType* targetType = MXArcTest_Target::GetReflectedDataType();
    MXArcTest_Target placeholder("unregistered");
    // Taken out of the registry before cloning, so the clone finds no object for the reference and
    // leaves the pointer null instead of keeping the placeholder's address.
    Reflection()->UnregisterXRefObject(&placeholder, targetType);
    MXArcTest_Node node;
    node.m_pTarget = &placeholder;

    MXArcTest_Node* copy = CloneNode(node);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_pTarget, nullptr);
    // Carries the placeholder's name, and the waiting reference is bound to it when pending
    // references are resolved.
    MXArcTest_Target arrived("unregistered");
    Reflection()->ResolvePendingXRefs(false);
    // The test never writes this pointer itself: resolution stores into the copy, so the copy has
    // to be alive at that moment.
    EXPECT_EQ(copy->m_pTarget, &arrived);
    DestroyGraph(copy, CloneNodeType());
}

// As the root of a clone, a cross-referenced object is really copied. This differs from reaching
// it through a cross-reference member, where the existing object is kept.
TEST(ReflectionClone, ClonedCrossReferencedObjectIsANewRegisteredObject)
{
    MXReflectedDataType* targetType = MXArcTest_Target::GetReflectedDataType();
    MXArcTest_Target original("original");
    original.m_fWeight = 3.0f;
    auto* copy = static_cast<MXArcTest_Target*>(Reflection()->Clone(&original, targetType));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_strName, "original");
    EXPECT_EQ(copy->m_fWeight, 3.0f);
    EXPECT_NE(copy->m_XRefGUID, original.m_XRefGUID);
    EXPECT_NE(copy->m_ulLocalIndex, original.m_ulLocalIndex);
    // Lookup by the new GUID must lead to the copy, which shows that it was registered under the
    // identity it now carries and not under the source's.
    EXPECT_EQ(Reflection()->FindXRefObjectByGUID(copy->m_XRefGUID, targetType), copy);
    targetType->GetObjectConstructor()->Destroy(copy);
}

namespace
{
// Walks two copies side by side and reports the first difference: values, text and arrays equal, GUIDs
// fresh in both, pointers with the same sharing, cross-references at the same objects.
class tGraphComparer
{
public:
    // Pairs from an earlier call are dropped first, because the same graphs are compared again
    // after their pending pointers were filled in. An empty result means that no difference was
    // found.
    std::string Compare(const void* a, const void* b, MXReflectedDataType* type)
    {
        m_Pairs.clear();
        ComparePointer(a, b, type, "root");
        return m_strDifference;
    }

private:
    // Keeps the first path reported and ignores later ones, since one early mismatch often brings
    // others after it.
    void Differ(const std::string& where)
    {
        if (m_strDifference.empty())
            m_strDifference = where;
    }
    // Settles null, already visited and identical objects before it descends, so CompareObject
    // sees two distinct, non-null objects whenever it is reached from here.
    void ComparePointer(const void* a, const void* b, MXReflectedDataType* type, const std::string& where)
    {
        if (!a || !b)
        {
            // Two nulls are equal and end quietly; one null against an object is a difference.
            if (a != b)
                Differ(where + ": null in one copy only");
            return;
        }
        // A second visit checks sharing instead of contents. If two members of the first copy lead
        // to leaf L, paired earlier with M, the second copy must lead to M both times. Returning
        // here also ends the walk on cyclic graphs.
        if (const auto it = m_Pairs.find(a); it != m_Pairs.end())
        {
            if (it->second != b)
                Differ(where + ": shared differently");
            return;
        }
        // Recorded before descending, so a pointer back to this object from below finds the pair
        // instead of recursing forever.
        m_Pairs[a] = b;
        if (a == b)
            return; // the same object outside the copies (a cross-reference target)
        if (!type)
            return Differ(where + ": no type");
        CompareObject(a, b, type, where);
    }
    // Embedded objects and array elements come here directly and get no entry in m_Pairs. An
    // embedded first member has the address of its owner, so an entry for it would clash with the
    // owner's.
    void CompareObject(const void* a, const void* b, MXReflectedDataType* type, const std::string& where)
    {
        for (const MXReflectedPrimitive* member : type->GetMembers())
        {
            // Paths grow on the way down, for example root.m_pChild.m_strName, so a failing test
            // prints where the copies part.
            const std::string at = where + "." + member->GetName();
            const std::byte* x = member->GetAddress(a);
            const std::byte* y = member->GetAddress(b);
            if (!member->m_bSerialized || member->m_eType == REFLECTED_OPAQUE_POINTER)
                continue; // constructor values (local indices differ by design)
            switch (member->m_eType)
            {
            // The test is reversed for GUIDs: equal bytes are the failure, because both copies
            // must have received an identity of their own.
            case REFLECTED_GUID:
                if (std::memcmp(x, y, sizeof(MXGuid)) == 0)
                    Differ(at + ": both copies got the same GUID");
                break;
            case REFLECTED_NESTED:
                CompareObject(x, y, member->m_pPointerType, at);
                break;
            // Compared as strings, since the raw bytes of a std::string may hold addresses that
            // differ between copies with equal text.
            case REFLECTED_STRING:
                if (*reinterpret_cast<const std::string*>(x) != *reinterpret_cast<const std::string*>(y))
                    Differ(at);
                break;
            case REFLECTED_POINTER:
                // The pointee's type is asked of the owning object a, and the same type is then
                // used to read both sides.
                ComparePointer(*reinterpret_cast<void* const*>(x), *reinterpret_cast<void* const*>(y),
                               member->GetPointerType(a), at);
                break;
            case REFLECTED_ARRAY:
            case REFLECTED_POINTER_ARRAY:
            {
                // Both array kinds are read through the untyped base, which gives the count, the
                // element size and element addresses without knowing the element class.
                const auto& ax = *reinterpret_cast<const MXArrayBase*>(x);
                const auto& ay = *reinterpret_cast<const MXArrayBase*>(y);
                if (ax.GetCount() != ay.GetCount())
                {
                    Differ(at + ": counts");
                    // Leaves the switch before the element loop, which runs to the count of ax and
                    // would otherwise index past the end of a shorter ay.
                    break;
                }
                for (std::size_t i = 0; i < ax.GetCount(); ++i)
                {
                    const std::string element = at + "[" + std::to_string(i) + "]";
                    // The order of these branches matters: pointers, embedded objects and strings
                    // need their own comparison, and what remains is plain data that can be
                    // compared byte by byte.
                    if (member->m_eType == REFLECTED_POINTER_ARRAY)
                        ComparePointer(*static_cast<void* const*>(ax.GetElement(i)),
                                       *static_cast<void* const*>(ay.GetElement(i)), member->m_pPointerType,
                                       element);
                    else if (member->m_eChildType == REFLECTED_NESTED)
                        CompareObject(ax.GetElement(i), ay.GetElement(i), member->m_pPointerType, element);
                    else if (member->m_eChildType == REFLECTED_STRING)
                    {
                        if (*static_cast<const std::string*>(ax.GetElement(i)) !=
                            *static_cast<const std::string*>(ay.GetElement(i)))
                            Differ(element);
                    }
                    else if (std::memcmp(ax.GetElement(i), ay.GetElement(i), ax.GetElementSize()) != 0)
                        Differ(element);
                }
                break;
            }
            default:
                // Compares the full stored width, so a fixed text buffer must agree in the bytes
                // after its terminator as well. Floats are compared by bits, which separates 0.0
                // from -0.0.
                if (std::memcmp(x, y, member->m_ulMemberSize) != 0)
                    Differ(at);
                break;
            }
        }
    }

    // Maps an object of the first copy to its partner in the second. Entries are valid during one
    // Compare call.
    std::map<const void*, const void*> m_Pairs;
    std::string m_strDifference;
};
} // namespace

// The archive round trip serves as the reference, so the source graph varies as many member kinds
// as it can: null elements, empty text, shared targets and references that cannot be resolved yet.
TEST(ReflectionClone, DirectCopyEqualsTheArchiveRoundTrip)
{
    MXReflectedDataType* targetType = MXArcTest_Target::GetReflectedDataType();
    MXArcTest_Target registered("registered");
    MXArcTest_Target sharedTarget("shared target"); // reached first as a cross-reference, then owned
    MXArcTest_Target owned("owned");                // reached first as owned, then as a cross-reference
    MXArcTest_Target placeholder("not yet there");
    Reflection()->UnregisterXRefObject(&placeholder, targetType);
    MXArcTest_Leaf shared;
    shared.m_strLabel = "shared";
    shared.m_afSamples = {1.0f, 2.0f};
    MXArcTest_Leaf other;
    other.m_iValue = -3;
    // Each leaf has one owner: an archive refuses a graph that gives one two (checked at the end).
    MXArcTest_Leaf again;
    again.m_strLabel = "again";
    MXArcTest_Leaf third;
    third.m_iValue = 3;
    MXArcTest_Leaf fourth;
    fourth.m_afSamples = {4.0f};
    MXArcTest_Node grandchild;
    grandchild.m_strName = "grandchild";
    grandchild.m_pShared = &fourth;
    grandchild.m_apTargets = {&owned};
    MXArcTest_Node child;
    // The explicit length of 7 keeps the zero byte and the three letters after it; built from a
    // plain literal, the string would already end at "cut" and prove nothing.
    child.m_strName = std::string("cut\0off", 7);
    child.m_pOwnedTarget = &owned;
    child.m_pChild = &grandchild;
    child.m_pTarget = &placeholder;
    MXArcTest_Node node;
    node.m_ulId = 1;
    node.m_strName = "varied";
    std::strcpy(node.m_szTag, "1234567");
    node.m_eKind = ARCKIND_ROCK;
    node.m_sSmall = -7;
    node.m_dPrecise = 2.5;
    node.m_vPosition = MXVector3(1, 2, 3);
    MXGuid::GenerateNew(node.m_Guid);
    node.m_ulNotStored = 42;
    node.m_Embedded.m_strLabel = "embedded";
    node.m_Embedded.m_afSamples = {3.0f};
    node.m_pShared = &shared;
    node.m_pSharedAgain = &again;
    // The null sits between two leaves, so dropping it would change the count and moving it would
    // break the pairing by index.
    node.m_apLeaves = {&other, nullptr, &third};
    node.m_aInline.resize(2);
    node.m_aInline[1].m_strLabel = "inline";
    node.m_astrTags = {"x", ""};
    node.m_avPoints = {MXVector3(4, 5, 6)};
    node.m_aucBytes = {1, 2, 3};
    node.m_pTarget = &sharedTarget;
    node.m_pOwnedTarget = &sharedTarget;
    // The element at index 2 refers to the unregistered placeholder. It must keep its slot as null
    // until the object arrives.
    node.m_apTargets = {&registered, nullptr, &placeholder};
    node.m_pChild = &child;
    node.m_pOpaque = &node;

    void* direct = nullptr;
    // Success is the return value and the copy comes back through the last argument. The cast to
    // the concrete system lets the test choose the path itself instead of leaving the choice to
    // Clone.
    ASSERT_TRUE(
        static_cast<MXReflectionSystem*>(Reflection())->CloneDirectly(&node, CloneNodeType(), direct));
    void* archived =
        static_cast<MXReflectionSystem*>(Reflection())->CloneThroughArchive(&node, CloneNodeType());
    ASSERT_NE(direct, nullptr);
    ASSERT_NE(archived, nullptr);
    tGraphComparer comparer;
    EXPECT_EQ(comparer.Compare(direct, archived, CloneNodeType()), "");
    auto* copy = static_cast<MXArcTest_Node*>(direct);
    EXPECT_EQ(copy->m_pOwnedTarget, &sharedTarget) << "reached first as a cross-reference: not copied";
    EXPECT_EQ(copy->m_pChild->m_strName, "cut") << "text ends at its first 0 byte, as in an archive";
    EXPECT_EQ(copy->m_apTargets[2], nullptr);
    EXPECT_NE(copy->m_Guid, node.m_Guid);
    EXPECT_NE(copy->m_pChild->m_pOwnedTarget->m_XRefGUID, owned.m_XRefGUID);

    // Both wait for the same missing object.
    MXArcTest_Target arrived("not yet there");
    Reflection()->ResolvePendingXRefs(false);
    // Compared again because resolution has written into both copies. The pointers that were null
    // on both sides must now lead to the same object, which the comparer accepts as an outside
    // target.
    EXPECT_EQ(comparer.Compare(direct, archived, CloneNodeType()), "");
    EXPECT_EQ(copy->m_apTargets[2], &arrived);
    EXPECT_EQ(copy->m_pChild->m_pTarget, &arrived);
    // Objects on this test's stack that the copies refer to. sharedTarget belongs here although an
    // owning member holds it, because both copies kept its address instead of making a new target.
    const std::set<const void*> keep{&registered, &sharedTarget, &arrived};
    DestroyGraph(direct, CloneNodeType(), keep);
    DestroyGraph(archived, CloneNodeType(), keep);
}

namespace
{
// Clones the leaf it owns as it is loaded: a clone made while another clone is under way.
struct MXArcTest_Cloner
{
    MX_DECLARE_REFLECTED_TYPE(MXArcTest_Cloner)
    void PostLoad()
    {
        if (m_pLeaf)
            m_pLeafCopy = static_cast<MXArcTest_Leaf*>(
                Reflection()->Clone(m_pLeaf, MXArcTest_Leaf::GetReflectedDataType()));
    }
    std::string m_strName;
    MXArcTest_Leaf* m_pLeaf = nullptr;
    // Gives the outer clone further objects to finish besides the leaf, so state disturbed by the
    // nested clone would show up in them.
    MXArray<MXArcTest_Leaf*> m_apMore;
    MXArcTest_Leaf* m_pLeafCopy = nullptr; // not reflected
};
} // namespace

// m_pLeafCopy is left out of the declaration, so neither cloning nor the walk that destroys a
// graph knows about it.
MX_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(MXArcTest_Cloner, declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_pLeaf);
    MX_MEMBER(declaration, m_apMore);
}

TEST(ReflectionClone, AClonePostLoadsMakeWhileTheirCloneRunsLeavesItIntact)
{
    MXArcTest_Leaf leaf;
    leaf.m_strLabel = "leaf";
    leaf.m_afSamples = {1.0f, 2.0f};
    MXArcTest_Leaf more[3];
    MXArcTest_Cloner cloner;
    cloner.m_strName = "cloner";
    cloner.m_pLeaf = &leaf;
    cloner.m_apMore = {&more[0], &more[1], &more[2]};
    MXReflectedDataType* type = MXArcTest_Cloner::GetReflectedDataType();
    // The second round repeats the nested clone once both types have already been cloned.
    for (int round = 0; round < 2; ++round)
    {
        auto* copy = static_cast<MXArcTest_Cloner*>(Reflection()->Clone(&cloner, type));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->m_strName, "cloner");
        ASSERT_NE(copy->m_pLeaf, nullptr);
        // Non-null shows that PostLoad ran and that the copy's m_pLeaf was already set when it
        // did.
        ASSERT_NE(copy->m_pLeafCopy, nullptr);
        EXPECT_NE(copy->m_pLeafCopy, copy->m_pLeaf);
        EXPECT_EQ(copy->m_pLeafCopy->m_strLabel, "leaf");
        EXPECT_EQ(copy->m_pLeafCopy->m_afSamples, leaf.m_afSamples);
        EXPECT_EQ(copy->m_pLeafCopy->m_iPostLoads, 1);
        ASSERT_EQ(copy->m_apMore.size(), 3u);
        for (MXArcTest_Leaf* copied : copy->m_apMore)
        {
            ASSERT_NE(copied, nullptr);
            EXPECT_EQ(copied->m_iPostLoads, 1) << "every object of the outer clone loaded once";
        }
        EXPECT_EQ(copy->m_pLeaf->m_iPostLoads, 1);
        // Must be freed by hand, and before the owner goes, because the pointer is not reflected
        // and is lost with the owner.
        delete copy->m_pLeafCopy;
        DestroyGraph(copy, type);
    }
}

// The per-thread address table starts at 1,024 slots: a graph of more objects makes it grow mid-clone, and
// the next, small clone must find nothing of the large one in it.
TEST(ReflectionClone, AGraphLargerThanTheAddressTableCopiesWholeAndTheNextCloneStartsClean)
{
    // Sized once and not resized afterwards: the node stores addresses of the elements, which a
    // reallocation would leave dangling.
    std::vector<MXArcTest_Leaf> leaves(1500);
    MXArcTest_Node big;
    big.m_strName = "big";
    for (std::size_t i = 0; i < leaves.size(); ++i)
    {
        leaves[i].m_iValue = static_cast<int32_t>(i);
        // The first sample repeats the index, so a leaf that ends up in the wrong slot is noticed;
        // leaf 1499 holds 1499.0 and 0.5.
        leaves[i].m_afSamples = {static_cast<float>(i), 0.5f};
        big.m_apLeaves.push_back(&leaves[i]);
    }
    big.m_avPoints = {MXVector3(1, 2, 3), MXVector3(4, 5, 6)};

    void* direct = nullptr;
    ASSERT_TRUE(static_cast<MXReflectionSystem*>(Reflection())->CloneDirectly(&big, CloneNodeType(), direct));
    void* archived =
        static_cast<MXReflectionSystem*>(Reflection())->CloneThroughArchive(&big, CloneNodeType());
    tGraphComparer comparer;
    EXPECT_EQ(comparer.Compare(direct, archived, CloneNodeType()), "");
    DestroyGraph(direct, CloneNodeType());
    DestroyGraph(archived, CloneNodeType());

    // One leaf reached twice: the direct copy makes one copy (an archive refuses such a graph).
    big.m_apLeaves.push_back(&leaves[7]);
    // The previous direct copy is already destroyed, so the variable can take the new one.
    ASSERT_TRUE(static_cast<MXReflectionSystem*>(Reflection())->CloneDirectly(&big, CloneNodeType(), direct));
    auto* copy = static_cast<MXArcTest_Node*>(direct);
    ASSERT_EQ(copy->m_apLeaves.size(), 1501u);
    // Slot 1500 was filled with the source leaf of slot 7. Equal addresses mean that the earlier
    // entry was still found after the table had grown.
    EXPECT_EQ(copy->m_apLeaves[1500], copy->m_apLeaves[7]);
    EXPECT_EQ(copy->m_apLeaves[1499]->m_afSamples[0], 1499.0f);
    EXPECT_EQ(copy->m_avPoints, big.m_avPoints);
    DestroyGraph(direct, CloneNodeType());

    // A small graph at addresses the large one may have used.
    MXArcTest_Node small;
    small.m_strName = "small";
    // This leaf was also part of the large graph. An entry left over for its address would hand
    // out a copy that has since been destroyed.
    small.m_apLeaves = {&leaves[3], &leaves[3]};
    MXArcTest_Node* smallCopy = CloneNode(small);
    ASSERT_NE(smallCopy, nullptr);
    ASSERT_EQ(smallCopy->m_apLeaves.size(), 2u);
    EXPECT_NE(smallCopy->m_apLeaves[0], &leaves[3]);
    EXPECT_EQ(smallCopy->m_apLeaves[0], smallCopy->m_apLeaves[1]);
    EXPECT_EQ(smallCopy->m_apLeaves[0]->m_iValue, 3);
    DestroyGraph(smallCopy, CloneNodeType());
}

// Text is kept up to its first 0 byte, as the archive keeps it, whether the clone scans it in place (short
// names) or through the library (longer text).
TEST(ReflectionClone, TextIsCutAtItsFirstZeroByteAtEveryLength)
{
    // Texts with a zero byte are built with explicit lengths so the byte survives. Traced: 5 bytes
    // "le\0af" give "le", 35 letters plus 5 bytes starting with zero give the 35 letters, and a
    // leading zero gives empty text whatever follows.
    const struct
    {
        std::string m_strText;
        std::string m_strExpected;
    } cases[] = {
        {"", ""},
        {"leaf", "leaf"},
        {std::string("le\0af", 5), "le"},
        {std::string(32, 'x'), std::string(32, 'x')},
        {std::string(33, 'y'), std::string(33, 'y')},
        {std::string(35, 'z') + std::string("\0tail", 5), std::string(35, 'z')},
        {std::string("\0", 1) + std::string(40, 'w'), ""},
    };
    MXReflectedDataType* type = MXArcTest_Leaf::GetReflectedDataType();
    for (const auto& test : cases)
    {
        MXArcTest_Leaf leaf;
        leaf.m_strLabel = test.m_strText;
        auto* copy = static_cast<MXArcTest_Leaf*>(Reflection()->Clone(&leaf, type));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->m_strLabel, test.m_strExpected) << "text of " << test.m_strText.size() << " bytes";
        // The expected text is checked twice, against the table and against a real archive round
        // trip, so the table cannot drift away from the archive's behaviour.
        auto* archived = static_cast<MXArcTest_Leaf*>(
            static_cast<MXReflectionSystem*>(Reflection())->CloneThroughArchive(&leaf, type));
        ASSERT_NE(archived, nullptr);
        EXPECT_EQ(copy->m_strLabel, archived->m_strLabel);
        DestroyGraph(copy, type);
        DestroyGraph(archived, type);
    }
}

namespace
{
// Cloned only by the test below: its first clones run on several threads at once.
struct MXCloneTest_FirstOnThreads
{
    MX_DECLARE_REFLECTED_TYPE(MXCloneTest_FirstOnThreads)
    std::string m_strName;
    MXArray<float> m_afValues;
    MXArcTest_Leaf* m_pLeaf = nullptr;
};
} // namespace

// Covers text, an array of plain values and an owned pointer, so an incomplete walk would leave a
// visible gap in a copy.
MX_IMPLEMENT_REFLECTED_TYPE(MXCloneTest_FirstOnThreads, declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_afValues);
    MX_MEMBER(declaration, m_pLeaf);
}

// A type's walk is worked out by its first clone and kept: threads that clone it first at the same time
// must each get a whole copy, and share one kept walk without a leak or a race.
TEST(ReflectionClone, ThreadsCloningATypeForTheFirstTimeTogetherEachGetAWholeCopy)
{
    MXArcTest_Leaf leaf;
    leaf.m_strLabel = "leaf";
    leaf.m_afSamples = {4.0f, 5.0f};
    MXCloneTest_FirstOnThreads source;
    source.m_strName = "first";
    source.m_afValues = {1.0f, 2.0f, 3.0f};
    source.m_pLeaf = &leaf;
    // Fetched before the threads start, so the declaration itself is finished and the threads meet
    // only in the first clone.
    MXReflectedDataType* type = MXCloneTest_FirstOnThreads::GetReflectedDataType();

    constexpr int kThreads = 4;
    // One slot per thread, allocated beforehand. Each thread writes its own index and the vector
    // is not resized, so no lock is needed.
    std::vector<MXCloneTest_FirstOnThreads*> copies(kThreads, nullptr);
    RunOnThreadsStartedTogether(
        kThreads, [&](int i)
        { copies[i] = static_cast<MXCloneTest_FirstOnThreads*>(Reflection()->Clone(&source, type)); });
    // Checked on the main thread. The slots are read without locking, which relies on the helper
    // returning after its threads are done.
    for (MXCloneTest_FirstOnThreads* copy : copies)
    {
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->m_strName, "first");
        EXPECT_EQ(copy->m_afValues, source.m_afValues);
        ASSERT_NE(copy->m_pLeaf, nullptr);
        EXPECT_NE(copy->m_pLeaf, &leaf);
        EXPECT_EQ(copy->m_pLeaf->m_strLabel, "leaf");
        EXPECT_EQ(copy->m_pLeaf->m_afSamples, leaf.m_afSamples);
        DestroyGraph(copy, type);
    }
}

namespace
{
// Plain members back to back, with one the archive does not store and one it does not know between them.
struct MXCloneTest_PlainRun
{
    // Five 4-byte members follow one another, so a single block from m_ulFirst to m_ulThird would
    // also overwrite the 5 and the 7 between them. The copy has to be split at both places.
    MX_DECLARE_REFLECTED_TYPE(MXCloneTest_PlainRun)
    uint32_t m_ulFirst = 0;
    uint32_t m_ulSkipped = 5;
    uint32_t m_ulSecond = 0;
    uint32_t m_ulUnlisted = 7; // not reflected
    uint32_t m_ulThird = 0;
    MXVector3 m_vPosition;
    MXVector3 m_vScale;
};
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXCloneTest_PlainRun, declaration)
{
    MX_MEMBER(declaration, m_ulFirst);
    // Declared but not stored, while m_ulUnlisted is absent from the list altogether: two
    // different reasons for a gap in the copied run.
    MX_MEMBER(declaration, m_ulSkipped).With<MXAttribute_NoSerialize>();
    MX_MEMBER(declaration, m_ulSecond);
    MX_MEMBER(declaration, m_ulThird);
    MX_MEMBER(declaration, m_vPosition);
    MX_MEMBER(declaration, m_vScale);
}

// Neighbouring plain members are copied as one block: a member left out of the archive, or unknown to it,
// must still keep its constructor value, exactly as the round trip leaves it.
TEST(ReflectionClone, PlainMembersCopiedTogetherLeaveTheMembersBetweenThemAlone)
{
    // Source values differ from the constructor values throughout, so a member wrongly copied and
    // a member wrongly skipped both show.
    MXCloneTest_PlainRun source;
    source.m_ulFirst = 11;
    source.m_ulSkipped = 12;
    source.m_ulSecond = 13;
    source.m_ulUnlisted = 14;
    source.m_ulThird = 15;
    source.m_vPosition = MXVector3(1, 2, 3);
    source.m_vScale = MXVector3(4, 5, 6);
    MXReflectedDataType* type = MXCloneTest_PlainRun::GetReflectedDataType();
    for (int round = 0; round < 2; ++round) // the second clone walks the kept table
    {
        auto* copy = static_cast<MXCloneTest_PlainRun*>(Reflection()->Clone(&source, type));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->m_ulFirst, 11u);
        EXPECT_EQ(copy->m_ulSkipped, 5u);
        EXPECT_EQ(copy->m_ulSecond, 13u);
        EXPECT_EQ(copy->m_ulUnlisted, 7u);
        EXPECT_EQ(copy->m_ulThird, 15u);
        EXPECT_EQ(copy->m_vPosition, source.m_vPosition);
        EXPECT_EQ(copy->m_vScale, source.m_vScale);
        DestroyGraph(copy, type);
    }
}

namespace
{
// Wide text is a member the archive cannot hold: the direct copy must leave such graphs to the round trip.
struct MXCloneTest_WideText
{
    MX_DECLARE_REFLECTED_TYPE(MXCloneTest_WideText)
    std::string m_strName;
    std::u16string m_wstrText;
};
// Has no wide text itself. The member that cannot be stored is one pointer away, so the refusal
// must come from walking the graph and not from looking at the root type.
struct MXCloneTest_HoldsWideText
{
    MX_DECLARE_REFLECTED_TYPE(MXCloneTest_HoldsWideText)
    uint32_t m_ulId = 0;
    MXCloneTest_WideText* m_pText = nullptr;
};
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXCloneTest_WideText, declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_wstrText);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXCloneTest_HoldsWideText, declaration)
{
    MX_MEMBER(declaration, m_ulId);
    MX_MEMBER(declaration, m_pText);
}

TEST(ReflectionClone, AMemberTheArchiveCannotHoldAnywhereInTheGraphLeavesTheDirectCopyUnmade)
{
    MXCloneTest_WideText text;
    text.m_strName = "text";
    text.m_wstrText = u"wide";
    MXCloneTest_HoldsWideText holder;
    holder.m_ulId = 3;
    holder.m_pText = &text;
    auto* system = static_cast<MXReflectionSystem*>(Reflection());
    for (int round = 0; round < 2; ++round) // the second walk reads the kept table
    {
        // Starts as a non-null address, so the null check after the call shows that a refused copy
        // clears the output.
        void* copy = &holder;
        EXPECT_FALSE(system->CloneDirectly(&text, MXCloneTest_WideText::GetReflectedDataType(), copy));
        EXPECT_EQ(copy, nullptr);
        copy = &holder;
        EXPECT_FALSE(system->CloneDirectly(&holder, MXCloneTest_HoldsWideText::GetReflectedDataType(), copy));
        EXPECT_EQ(copy, nullptr);
    }
    // Without the wide text the same holder is copied directly.
    holder.m_pText = nullptr;
    void* copy = nullptr;
    // The declared type still mentions the wide text class, but no such object is reached now. The
    // refusal therefore depends on the objects present, not on the types a member could lead to.
    ASSERT_TRUE(system->CloneDirectly(&holder, MXCloneTest_HoldsWideText::GetReflectedDataType(), copy));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<MXCloneTest_HoldsWideText*>(copy)->m_ulId, 3u);
    DestroyGraph(copy, MXCloneTest_HoldsWideText::GetReflectedDataType());
}
