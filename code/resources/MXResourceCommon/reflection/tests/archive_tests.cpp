// The reflection archive: round trips of object graphs, archives of older declarations and versions,
// cross-references, and damaged archives, which must be refused or loaded safely.
#include "ArchiveTestSupport.h"
#include "ArchiveTestTypes.h"
#include "DamageSweep.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>

using namespace archive_test;

namespace
{
MXReflectedDataType* NodeType()
{
    return MXArcTest_Node::GetReflectedDataType();
}

// A node graph and the registered targets it refers to; frees what it built.
struct tSourceGraph
{
    // Each field gets a value that a wrong width, sign or conversion would change: -1234 needs a
    // sign, 0xA5 has its top bit set, 1.0 / 3.0 loses digits as a float, and -(1 << 40) does not
    // fit 32 bits. The pointers lead into this struct's own members, so a copied tSourceGraph
    // would still point into the one it was copied from.
    tSourceGraph()
    {
        node.m_ulId = 7;
        node.m_strName = "root";
        std::strcpy(node.m_szTag, "tag");
        node.m_eKind = ARCKIND_TREE;
        node.m_sSmall = -1234;
        node.m_ucFlags = 0xA5;
        node.m_dPrecise = 1.0 / 3.0;
        node.m_iqBig = -(int64_t(1) << 40);
        node.m_vPosition = MXVector3(1.5f, -2.0f, 3.25f);
        node.m_ulColour = 0x80402010u;
        node.m_Guid = MXGuid{0x1122334455667788ull, 0x99AABBCCDDEEFF00ull};
        node.m_ulNotStored = 99;
        node.m_Embedded.m_strLabel = "embedded";
        node.m_Embedded.m_afSamples = {1.0f, 2.0f};
        shared.m_strLabel = "shared";
        shared.m_iValue = 42;
        other.m_strLabel = "other";
        node.m_pShared = &shared;
        again.m_strLabel = "again";
        first.m_strLabel = "first";
        node.m_pSharedAgain = &again;
        // The null in the middle keeps its slot: the array must come back with three elements, not
        // two, so an absent object is stored as an element rather than skipped. m_apTargets does
        // the same for cross-references, and m_astrTags for an empty string.
        node.m_apLeaves = {&first, nullptr, &other};
        node.m_aInline.resize(2);
        node.m_aInline[0].m_strLabel = "inline0";
        node.m_aInline[1].m_iValue = -5;
        node.m_aInline[1].m_afSamples = {0.5f};
        node.m_astrTags = {"a", "", "longer tag text"};
        node.m_avPoints = {MXVector3(1, 2, 3), MXVector3(4, 5, 6)};
        node.m_aucBytes = {0, 255, 7};
        node.m_pTarget = &alpha;
        node.m_apTargets = {&beta, nullptr, &alpha};
        node.m_pChild = &child;
        // A pointer back to the root through a member that is not stored. If it were treated as an
        // owning pointer, the write would be refused for giving the root a second owner.
        node.m_pOpaque = &node;
        child.m_ulId = 8;
        child.m_strName = "child";
        childLeaf.m_strLabel = "child leaf";
        child.m_pShared = &childLeaf;
    }

    MXArcTest_Target alpha{"alpha"};
    MXArcTest_Target beta{"beta"};
    MXArcTest_Leaf shared;
    MXArcTest_Leaf other;
    MXArcTest_Leaf again;
    MXArcTest_Leaf first;
    MXArcTest_Leaf childLeaf;
    MXArcTest_Node child;
    MXArcTest_Node node;
};
} // namespace

// Writes the whole graph, reads it back from the same stream and compares each kind of member.
// Values must be equal, owned objects must be new ones, and cross-references must lead to the very
// objects registered here. The last part turns the source into graphs with two owners for one
// object and expects each to be refused.
TEST(ReflectionArchive, GraphRoundTripsWithArraysTextAndCrossReferencesButNeverTwoOwners)
{
    tSourceGraph source;
    std::vector<MXReflectedDataType*> types;
    MXIOStream_MemoryDynamic stream;
    Reflection()->Serialize(&stream, &source.node, NodeType(), &types, true);
    // The descriptors' own types lead the list, the type descriptor first and the member
    // descriptor second. The damage tests rely on the same order when they take type id 0 for a
    // type descriptor and type id 1 for a member record.
    EXPECT_EQ(types.front(), Reflection()->GetCoreType());
    EXPECT_EQ(types[1], Reflection()->GetCoreMemberType());
    EXPECT_NE(std::find(types.begin(), types.end(), MXArcTest_Leaf::GetReflectedDataType()), types.end());
    EXPECT_NE(std::find(types.begin(), types.end(), MXArcTest_Target::GetReflectedDataType()), types.end());

    stream.Seek(0);
    MXReflectedDataType* type = nullptr;
    auto* copy = static_cast<MXArcTest_Node*>(Reflection()->Deserialize(&stream, &type, true, false, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(type, NodeType());
    // The reader must stop exactly at the end of the archive, or a second archive in the same
    // stream could not be read after it.
    EXPECT_EQ(stream.Tell(), stream.GetSize());

    EXPECT_EQ(copy->m_ulId, 7u);
    EXPECT_EQ(copy->m_strName, "root");
    EXPECT_STREQ(copy->m_szTag, "tag");
    EXPECT_EQ(copy->m_eKind, ARCKIND_TREE);
    EXPECT_EQ(copy->m_sSmall, -1234);
    EXPECT_EQ(copy->m_ucFlags, 0xA5);
    EXPECT_EQ(copy->m_dPrecise, 1.0 / 3.0);
    EXPECT_EQ(copy->m_iqBig, -(int64_t(1) << 40));
    EXPECT_EQ(copy->m_vPosition.z, 3.25f);
    EXPECT_EQ(copy->m_ulColour, 0x80402010u);
    EXPECT_EQ(copy->m_Guid, source.node.m_Guid);
    // The source held 99. Reading 5 shows that the stored value was stepped over without
    // disturbing the members that follow it.
    EXPECT_EQ(copy->m_ulNotStored, 5u) << "written, but not applied";
    EXPECT_EQ(copy->m_pOpaque, nullptr) << "never stored";

    EXPECT_EQ(copy->m_Embedded.m_strLabel, "embedded");
    EXPECT_EQ(copy->m_Embedded.m_afSamples, (MXArray<float>{1.0f, 2.0f}));
    ASSERT_NE(copy->m_pShared, nullptr);
    // An owned object must be a new one. If the copy held the source's leaf, DestroyGraph would
    // free a member of source.
    EXPECT_NE(copy->m_pShared, &source.shared);
    EXPECT_EQ(copy->m_pShared->m_iValue, 42);
    ASSERT_NE(copy->m_pSharedAgain, nullptr);
    EXPECT_EQ(copy->m_pSharedAgain->m_strLabel, "again");
    ASSERT_EQ(copy->m_apLeaves.size(), 3u);
    EXPECT_EQ(copy->m_apLeaves[0]->m_strLabel, "first");
    EXPECT_EQ(copy->m_apLeaves[1], nullptr);
    EXPECT_EQ(copy->m_apLeaves[2]->m_strLabel, "other");
    ASSERT_EQ(copy->m_aInline.size(), 2u);
    EXPECT_EQ(copy->m_aInline[0].m_strLabel, "inline0");
    EXPECT_EQ(copy->m_aInline[1].m_iValue, -5);
    EXPECT_EQ(copy->m_aInline[1].m_afSamples, (MXArray<float>{0.5f}));
    EXPECT_EQ(copy->m_astrTags, (MXArray<std::string>{"a", "", "longer tag text"}));
    ASSERT_EQ(copy->m_avPoints.size(), 2u);
    EXPECT_EQ(copy->m_avPoints[1].y, 5.0f);
    EXPECT_EQ(copy->m_aucBytes, (MXArray<uint8_t>{0, 255, 7}));

    // Cross-references point at the registered objects themselves.
    EXPECT_EQ(copy->m_pTarget, &source.alpha);
    // The order and the null slot are kept, and the targets are compared by address: beta first,
    // then nothing, then alpha.
    EXPECT_EQ(copy->m_apTargets, (MXArray<MXArcTest_Target*>{&source.beta, nullptr, &source.alpha}));

    ASSERT_NE(copy->m_pChild, nullptr);
    EXPECT_EQ(copy->m_pChild->m_strName, "child");
    EXPECT_EQ(copy->m_pChild->m_pShared->m_strLabel, "child leaf");

    // Post-loads ran once for every leaf read, embedded ones included.
    EXPECT_EQ(copy->m_pShared->m_iPostLoads, 1);
    EXPECT_EQ(copy->m_Embedded.m_iPostLoads, 1);
    EXPECT_EQ(copy->m_aInline[1].m_iPostLoads, 1);

    // The set names objects that the copy refers to but that must survive it. Alpha and beta are
    // members of source, so freeing them here would free storage that was never allocated on its
    // own.
    DestroyGraph(copy, NodeType(), {&source.alpha, &source.beta});

    // One object under two owning pointers, of one object or of two, would be freed twice: refused.
    for (MXArcTest_Leaf** owner : {&source.node.m_pSharedAgain, &source.child.m_pShared})
    {
        // The old pointer is put back at the end of each pass. Otherwise the second pass would
        // start with m_pSharedAgain still on the shared leaf, and the graph would hold two faults
        // instead of the one being counted. The first pass shares the leaf within one object, the
        // second between the node and its child.
        MXArcTest_Leaf* const kept = *owner;
        *owner = &source.shared;
        MXTestLog log;
        EXPECT_EQ(Read(Write(&source.node, NodeType())), nullptr);
        EXPECT_EQ(log.Count("would have a second owner"), 1);
        *owner = kept;
    }
    // So is a pointer owning the root, which the caller owns.
    source.child.m_pChild = &source.node;
    // The root has index 0 and no owning member in the archive, but the caller owns what
    // Deserialize returns. A child pointing back at it would therefore make a second owner, and
    // the message has to name the object, its type and the member.
    MXTestLog log;
    EXPECT_EQ(Read(Write(&source.node, NodeType())), nullptr);
    EXPECT_EQ(log.Count("object 0 of type 'MXArcTest_Node' would have a second owner in member 'm_pChild'"),
              1);
    source.child.m_pChild = nullptr;
}

// A target may be reached both by a cross-reference and by an owning pointer, and which one the
// writer meets first decides how it is stored. Met first by cross-reference it has only a key, and
// both pointers lead to the registered original. Met first by the owner it gets a record, and both
// lead to the new copy.
TEST(ReflectionArchive, OwningPointersAndCrossReferencesToTheSameObject)
{
    tSourceGraph source;
    // First reached through a cross-reference: stored by key only, so the owning pointer finds it again.
    source.node.m_pOwnedTarget = &source.alpha;
    // With the array cleared, m_pTarget is the one cross-reference left to alpha, so the case
    // depends on that member alone being written ahead of m_pOwnedTarget.
    source.node.m_apTargets.clear();
    auto* viaXRef = static_cast<MXArcTest_Node*>(Read(Write(&source.node, NodeType())));
    ASSERT_NE(viaXRef, nullptr);
    EXPECT_EQ(viaXRef->m_pTarget, &source.alpha);
    EXPECT_EQ(viaXRef->m_pOwnedTarget, &source.alpha);
    // m_pOwnedTarget of this copy holds source.alpha itself, so here the keep set stops an owning
    // pointer, not just a cross-reference, from freeing it.
    DestroyGraph(viaXRef, NodeType(), {&source.alpha, &source.beta});

    // First reached through the owning pointer: a record of its own, and the later cross-reference
    // points at the copy.
    MXArcTest_Target gamma("gamma");
    gamma.m_fWeight = 2.5f;
    // m_pTarget has to be null here: left on alpha it would add a cross-reference that has nothing
    // to do with gamma.
    source.node.m_pTarget = nullptr;
    source.node.m_pOwnedTarget = &gamma;
    source.node.m_apTargets = {&gamma};
    auto* viaOwner = static_cast<MXArcTest_Node*>(Read(Write(&source.node, NodeType())));
    ASSERT_NE(viaOwner, nullptr);
    ASSERT_NE(viaOwner->m_pOwnedTarget, nullptr);
    EXPECT_NE(viaOwner->m_pOwnedTarget, &gamma);
    EXPECT_EQ(viaOwner->m_pOwnedTarget->m_fWeight, 2.5f);
    // The copy takes over the stored GUID while gamma is still alive, so two registered objects
    // now carry the same one. The different local index shows that the copy did not take over
    // gamma's registration along with it.
    EXPECT_EQ(viaOwner->m_pOwnedTarget->m_XRefGUID, gamma.m_XRefGUID);
    EXPECT_NE(viaOwner->m_pOwnedTarget->m_ulLocalIndex, gamma.m_ulLocalIndex) << "registered on its own";
    // Gamma is registered under the same GUID, yet the cross-reference must lead to the object
    // from the archive. A lookup in the registry alone could return gamma instead.
    EXPECT_EQ(viaOwner->m_apTargets[0], viaOwner->m_pOwnedTarget);
    DestroyGraph(viaOwner, NodeType(), {&source.alpha, &source.beta});
}

// One set of bytes is read three times while the registered objects change around it. The stored
// key is the GUID and the name "alpha", so the outcome depends only on who is registered at the
// time of each read.
TEST(ReflectionArchive, CrossReferencesResolveByGuidThenByNameOrWait)
{
    MXArcTest_Node node;
    // Held by pointer so that it can be destroyed in the middle of the test, which takes its GUID
    // out of the registry.
    auto original = std::make_unique<MXArcTest_Target>("alpha");
    node.m_pTarget = original.get();
    const std::vector<uint8_t> bytes = Write(&node, NodeType());

    // Same GUID, other name: found by GUID.
    original->m_strName = "renamed";
    auto* byGuid = static_cast<MXArcTest_Node*>(Read(bytes));
    EXPECT_EQ(byGuid->m_pTarget, original.get());
    DestroyGraph(byGuid, NodeType());

    // Gone; another object carries the name: found by name.
    original.reset();
    MXArcTest_Target sameName("alpha");
    auto* byName = static_cast<MXArcTest_Node*>(Read(bytes));
    EXPECT_EQ(byName->m_pTarget, &sameName);
    DestroyGraph(byName, NodeType());

    // Loaded before the target exists: a pending reference, filled when references are resolved.
    sameName.m_strName = "elsewhere";
    // Nothing is called "alpha" at this point: the original is gone and sameName has just been
    // renamed. Changing m_strName is enough for that, since the lookup by name finds nothing.
    auto* waiting = static_cast<MXArcTest_Node*>(Read(bytes));
    EXPECT_EQ(waiting->m_pTarget, nullptr);
    MXArcTest_Target late("alpha");
    // This writes into waiting->m_pTarget, so the graph must stay alive until the call has
    // returned. A graph that has to go earlier needs DropPendingOf first, as the next test shows.
    Reflection()->ResolvePendingXRefs(false);
    EXPECT_EQ(waiting->m_pTarget, &late);
    DestroyGraph(waiting, NodeType());
}

// Reads the same bytes twice with work left pending, drops one graph and resolves. The queues hold
// addresses inside the graphs, so a graph freed with its entries still queued would be written to
// after its end. The entries of the other graph must survive the drop.
TEST(ReflectionArchive, AGraphDroppedBeforeResolutionLeavesNoQueuedWorkBehind)
{
    // Post-loading leaves embedded, inline, owned and in a child, and references to a target not there yet.
    auto target = std::make_unique<MXArcTest_Target>("later");
    MXArcTest_Leaf owned;
    MXArcTest_Node child;
    child.m_pTarget = target.get();
    MXArcTest_Node node;
    node.m_aInline.resize(2);
    node.m_pShared = &owned;
    node.m_pTarget = target.get();
    node.m_apTargets = {target.get()};
    node.m_pChild = &child;
    const std::vector<uint8_t> bytes = Write(&node, NodeType());
    // The target must be gone before the reads. While it lived, its GUID would be found at once
    // and no reference would be left waiting.
    target.reset();

    // Read the way raw data is: post-loads and references wait for the next resolution.
    auto* dropped = static_cast<MXArcTest_Node*>(Read(bytes, nullptr, false, false));
    auto* kept = static_cast<MXArcTest_Node*>(Read(bytes, nullptr, false, false));
    ASSERT_NE(dropped, nullptr);
    ASSERT_NE(kept, nullptr);
    // A count of 0 confirms that the post-loads are really queued. Had they already run, the check
    // for exactly one run further down would prove nothing about the queue.
    EXPECT_EQ(kept->m_Embedded.m_iPostLoads, 0);
    // This has to come before DestroyGraph, because it walks the graph to find the queued entries
    // that belong to it, and afterwards there is no graph left to walk.
    Reflection()->DropPendingOf(dropped, NodeType());
    DestroyGraph(dropped, NodeType());

    // Only the kept graph is patched and post-loaded, once (the sanitizers watch the freed one).
    MXArcTest_Target late("later");
    // One call both fills the references and runs the queued post-loads: no other call stands
    // between this line and the checks that expect a count of 1.
    Reflection()->ResolvePendingXRefs(false);
    EXPECT_EQ(kept->m_pTarget, &late);
    ASSERT_EQ(kept->m_apTargets.size(), 1u);
    EXPECT_EQ(kept->m_apTargets[0], &late);
    ASSERT_NE(kept->m_pChild, nullptr);
    EXPECT_EQ(kept->m_pChild->m_pTarget, &late);
    // One leaf for each way a node can hold one: embedded, in an inline array, behind an owning
    // pointer, and embedded in an owned child.
    const MXArcTest_Leaf* leaves[] = {&kept->m_Embedded, &kept->m_aInline[0], &kept->m_aInline[1],
                                      kept->m_pShared, &kept->m_pChild->m_Embedded};
    for (const MXArcTest_Leaf* leaf : leaves)
    {
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->m_iPostLoads, 1);
    }
    // The queue must be empty by now. If resolving had left the entries in place, this call would
    // raise the count to 2.
    Reflection()->RunPendingPostLoads();
    EXPECT_EQ(kept->m_Embedded.m_iPostLoads, 1);
    DestroyGraph(kept, NodeType());
}

// Builds the two older forms out of the bytes of the current one, because the writer produces only
// version 2. Two registered targets tell the versions apart: the GUID leads to one of them and the
// name "alpha" to the other, so the pointer that comes back shows which key the reader used.
TEST(ReflectionArchive, OlderVersionsOfTheFormat)
{
    MXArcTest_Node node;
    node.m_strName = "versioned";
    MXArcTest_Target byGuidTarget("alpha");
    node.m_pTarget = &byGuidTarget;
    const std::vector<uint8_t> v2 = Write(&node, NodeType());
    const tLayout layout = ReadLayout(v2);
    // The name now leads to another object than the GUID does.
    byGuidTarget.m_strName = "old alpha";
    MXArcTest_Target byNameTarget("alpha");

    // Version 1: the cross-reference entries carry no GUIDs.
    std::vector<uint8_t> v1(v2.begin(), v2.begin() + static_cast<std::ptrdiff_t>(layout.m_XRefTableAt));
    // The version is the signed 64-bit number at offset 8, after the 8-byte marker. The table
    // offset follows it at 16.
    Set<int64_t>(v1, 8, 1);
    const uint32_t xrefs = Get<uint32_t>(v2, layout.m_XRefTableAt);
    v1.insert(v1.end(), v2.begin() + static_cast<std::ptrdiff_t>(layout.m_XRefTableAt),
              v2.begin() + static_cast<std::ptrdiff_t>(layout.m_XRefTableAt) + 4);
    std::size_t at = layout.m_XRefTableAt + 4;
    for (uint32_t i = 0; i < xrefs; ++i)
    {
        // An entry is 8 bytes, a 32-bit length, the text of that length and a 16-byte GUID. With a
        // length of 6, for example, 12 + 6 = 18 bytes are copied, and the position in the source
        // moves on by 34 to pass over the GUID.
        const uint32_t length = Get<uint32_t>(v2, at + 8);
        v1.insert(v1.end(), v2.begin() + static_cast<std::ptrdiff_t>(at),
                  v2.begin() + static_cast<std::ptrdiff_t>(at + 12 + length));
        at += 12 + length + 16;
    }

    // Version 0: no marker and version, records from offset 8, the cross-reference table is not read.
    std::vector<uint8_t> v0(v2.begin() + 16, v2.end());
    Set<uint64_t>(v0, 0, layout.m_uqTableOffset - 16);
    for (uint32_t i = 0; i < layout.m_ulObjects; ++i)
    {
        // m_StartsAt was measured in the version 2 bytes, so it also lies 16 lower here. A start
        // of 0 marks an object without a record and must stay 0: taking 16 from it would wrap
        // around to a huge offset.
        const std::size_t startAt = layout.m_StartsAt - 16 + i * 8u;
        if (const uint64_t start = Get<uint64_t>(v0, startAt))
            Set<uint64_t>(v0, startAt, start - 16);
    }

    // Version 0 expects null although both targets are registered: its cross-reference table is
    // ignored, so the reader has no key to look up.
    const struct
    {
        const char* m_szName;
        const std::vector<uint8_t>& m_aBytes;
        MXArcTest_Target* m_pExpected;
    } cases[] = {
        {"version 2", v2, &byGuidTarget},
        {"version 1", v1, &byNameTarget},
        {"version 0", v0, nullptr},
    };
    for (const auto& c : cases)
    {
        auto* read = static_cast<MXArcTest_Node*>(Read(c.m_aBytes));
        ASSERT_NE(read, nullptr) << c.m_szName;
        EXPECT_EQ(read->m_strName, "versioned") << c.m_szName;
        EXPECT_EQ(read->m_pTarget, c.m_pExpected) << c.m_szName;
        DestroyGraph(read, NodeType());
    }
}

// --- Older declarations ----------------------------------------------------------------------------------

// The same class before and after a change; the old one is stored under a name of the same length and
// then renamed in the archive's bytes.
struct MXArcTest_VerOld
{
    MX_DECLARE_REFLECTED_TYPE(MXArcTest_VerOld)
    std::string m_strName;
    float m_fSpeed = 0.0f;
    uint32_t m_ulRemoved = 0;
    MXArray<std::string> m_astrRemoved;
    MXArray<MXArcTest_Leaf> m_aRemovedLeaves;
    int32_t m_iCount = 0;
    float m_fBecameArray = 0.0f;
    MXArray<float> m_afBecameScalar;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXArcTest_VerOld, declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_fSpeed);
    MX_MEMBER(declaration, m_ulRemoved);
    MX_MEMBER(declaration, m_astrRemoved);
    MX_MEMBER(declaration, m_aRemovedLeaves);
    MX_MEMBER(declaration, m_iCount);
    MX_MEMBER(declaration, m_fBecameArray);
    MX_MEMBER(declaration, m_afBecameScalar);
}

// The members stand in another order, and some have another type under the old name. The initial
// values differ from what the old object stores, which makes a member left alone distinguishable
// from one that was filled.
struct MXArcTest_VerNew
{
    MX_DECLARE_REFLECTED_TYPE(MXArcTest_VerNew)
    uint32_t m_ulAdded = 77;
    int64_t m_iqCount = 0;
    uint32_t m_ulSpeed = 0;
    std::string m_strName;
    MXArray<float> m_afBecameArray{9.0f};
    float m_fBecameScalar = 4.0f;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXArcTest_VerNew, declaration)
{
    MX_MEMBER(declaration, m_ulAdded);
    // The second argument is the name in the archive, so a C++ member can be renamed and still
    // find its old data. Here it also widens from 32 to 64 bits, and -9 must keep its sign.
    declaration.Member(&MXArcTest_VerNew::m_iqCount, "m_iCount");
    // A float member that is now an unsigned 32-bit one.
    declaration.Member(&MXArcTest_VerNew::m_ulSpeed, "m_fSpeed");
    MX_MEMBER(declaration, m_strName);
    // These two swap their shapes: the array is bound to what was stored as a scalar, and the
    // scalar to what was stored as an array. Neither conversion is attempted, so both must keep
    // their initial values of {9.0f} and 4.0f.
    declaration.Member(&MXArcTest_VerNew::m_afBecameArray, "m_fBecameArray");
    declaration.Member(&MXArcTest_VerNew::m_fBecameScalar, "m_afBecameScalar");
}

TEST(ReflectionArchive, OlderDeclarationLoadsByMemberName)
{
    MXArcTest_VerOld old;
    old.m_strName = "veteran";
    old.m_fSpeed = 3.7f;
    old.m_ulRemoved = 5;
    old.m_astrRemoved = {"gone", "too"};
    old.m_aRemovedLeaves.resize(3);
    old.m_iCount = -9;
    old.m_fBecameArray = 1.0f;
    old.m_afBecameScalar = {1.0f, 2.0f};
    std::vector<uint8_t> bytes = Write(&old, MXArcTest_VerOld::GetReflectedDataType());
    // Both names have 16 characters. A name of another length would shift the bytes behind it, and
    // the stored offsets would no longer fit.
    RenameInPlace(bytes, "MXArcTest_VerOld", "MXArcTest_VerNew");

    MXReflectedDataType* type = MXArcTest_VerNew::GetReflectedDataType();
    auto* loaded = static_cast<MXArcTest_VerNew*>(Read(bytes, &type));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(type, MXArcTest_VerNew::GetReflectedDataType());
    EXPECT_EQ(loaded->m_strName, "veteran");
    // The number is converted, not the bits: 3.7f is cut to 3. Copying the four bytes unchanged
    // would give a value above one thousand million.
    EXPECT_EQ(loaded->m_ulSpeed, 3u) << "converted from the stored float";
    EXPECT_EQ(loaded->m_iqCount, -9);
    EXPECT_EQ(loaded->m_ulAdded, 77u) << "added member keeps its constructor's value";
    EXPECT_EQ(loaded->m_afBecameArray, MXArray<float>{9.0f}) << "stored scalar does not fill an array";
    EXPECT_EQ(loaded->m_fBecameScalar, 4.0f) << "stored array does not fill a scalar";
    DestroyGraph(loaded, type);
}

// A stored type identical to the running declaration is read as that type without its descriptor; any
// member stored otherwise sends the whole type down the descriptor path, where the stored form decides.
TEST(ReflectionArchive, AStoredTypeStandsForTheRunningOneOnlyWhenEveryMemberIsStoredAsDeclared)
{
    MXArcTest_Leaf leaf;
    leaf.m_strLabel = "label";
    leaf.m_iValue = 42;
    leaf.m_afSamples = {1.5f, -2.0f};
    const std::vector<uint8_t> written = Write(&leaf, MXArcTest_Leaf::GetReflectedDataType());
    // A member record: u32 type id, the name (u32 length, text, zero), then u32 size, code, child code,
    // offset, index and the pointee's object index.
    const auto fieldAfterName = [&](const std::string& name, int field)
    {
        // Takes the first place where the name occurs, then steps over the name, its closing zero
        // and the fields in front of the wanted one. For "m_iValue" and kCode that is 8 + 1 + 4 =
        // 13 bytes past the start of the name.
        const auto at = std::search(written.begin(), written.end(), name.begin(), name.end());
        EXPECT_NE(at, written.end()) << name;
        return static_cast<std::size_t>(at - written.begin()) + name.size() + 1 + 4 * field;
    };
    constexpr int kSize = 0, kCode = 1, kChildCode = 2;
    struct tCase
    {
        const char* m_szWhat;
        std::function<void(std::vector<uint8_t>&)> m_Patch;
        bool m_bRefused;
        int32_t m_iValue;
        MXArray<float> m_afSamples;
    };
    // Floats read back as the integers their bits are.
    const auto asInteger = [](float value) { return static_cast<float>(std::bit_cast<int32_t>(value)); };
    // A value of 0 comes about in two ways. Under another name the member finds no stored data and
    // keeps its initial value. Under the float code the bits of 42 are read as about 5.9e-44,
    // which is cut to 0 on conversion to an integer. A 32-bit code with a width of 2 contradicts
    // itself, so that archive is refused.
    const tCase cases[] = {
        {"as declared", [](std::vector<uint8_t>&) {}, false, 42, {1.5f, -2.0f}},
        {"a member of another name",
         [](std::vector<uint8_t>& b) { RenameInPlace(b, "m_iValue", "m_iValuX"); },
         false,
         0,
         {1.5f, -2.0f}},
        {"a member of another code",
         [&](std::vector<uint8_t>& b)
         { Set<int32_t>(b, fieldAfterName("m_iValue", kCode), REFLECTED_FLOAT); },
         false,
         0,
         {1.5f, -2.0f}},
        {"a width that does not match the code",
         [&](std::vector<uint8_t>& b) { Set<uint32_t>(b, fieldAfterName("m_iValue", kSize), 2); },
         true,
         0,
         {}},
        {"elements of another code",
         [&](std::vector<uint8_t>& b)
         { Set<int32_t>(b, fieldAfterName("m_afSamples", kChildCode), REFLECTED_INT32); },
         false,
         42,
         {asInteger(1.5f), asInteger(-2.0f)}},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szWhat);
        std::vector<uint8_t> bytes = written;
        test.m_Patch(bytes);
        MXReflectedDataType* type = MXArcTest_Leaf::GetReflectedDataType();
        MXTestLog log;
        auto* loaded = static_cast<MXArcTest_Leaf*>(Read(bytes, &type));
        if (test.m_bRefused)
        {
            EXPECT_EQ(loaded, nullptr);
            EXPECT_EQ(log.Count(MX_LOG_WARNING, "stored member width does not match its code"), 1);
            // There is nothing to compare or to destroy after a refusal, and the checks below
            // would dereference null.
            continue;
        }
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->m_strLabel, "label");
        EXPECT_EQ(loaded->m_iValue, test.m_iValue);
        EXPECT_EQ(loaded->m_afSamples, test.m_afSamples);
        DestroyGraph(loaded, type);
    }
}

TEST(ReflectionArchive, RootsOfUnknownOrUnexpectedTypesReadAsNull)
{
    MXTestLog log;
    MXArcTest_Leaf leaf;
    std::vector<uint8_t> bytes = Write(&leaf, MXArcTest_Leaf::GetReflectedDataType());

    // The type pointer works in both directions: it goes in as the type the caller expects and
    // comes out as the type that was read, or null when nothing was. The caller must set it again
    // before another read, as is done further down.
    MXReflectedDataType* expected = NodeType();
    EXPECT_EQ(Read(bytes, &expected), nullptr);
    EXPECT_EQ(expected, nullptr);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "expected type 'MXArcTest_Node', but got 'MXArcTest_Leaf'"), 1);

    // Both names have 14 characters, so only the name changes and the rest of the archive stays
    // intact. The expected type is still the leaf, but the stored root type can no longer be
    // found.
    RenameInPlace(bytes, "MXArcTest_Leaf", "MXArcTest_Lost");
    MXReflectedDataType* type = MXArcTest_Leaf::GetReflectedDataType();
    EXPECT_EQ(Read(bytes, &type), nullptr);
    EXPECT_EQ(type, nullptr);
    // The log covers both reads. The single refusal belongs to the type mismatch above, so the
    // read with the unknown type must not have added one.
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Refused"), 1) << "an unknown type is not damage";

    // Nothing written but the descriptors: an empty archive.
    EXPECT_EQ(Read(Write(nullptr, NodeType())), nullptr);
}

// Reads with the flag that asks for new GUIDs, which lets one archive be loaded beside its
// original without two objects sharing an identity. It must reach plain GUID members as well as
// the registration GUIDs of owned targets.
TEST(ReflectionArchive, RegeneratedGuidsOnRead)
{
    tSourceGraph source;
    source.node.m_pOwnedTarget = &source.beta;
    // With the cross-references removed, beta is met through the owning pointer and gets a record
    // of its own. Reached by cross-reference first, it would be stored as a key and read back as
    // beta itself, with nothing to regenerate.
    source.node.m_pTarget = nullptr;
    source.node.m_apTargets.clear();
    auto* read = static_cast<MXArcTest_Node*>(Read(Write(&source.node, NodeType()), nullptr, true));
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read->m_Guid, source.node.m_Guid);
    ASSERT_NE(read->m_pOwnedTarget, nullptr);
    EXPECT_NE(read->m_pOwnedTarget->m_XRefGUID, source.beta.m_XRefGUID);
    // Being different from the old GUID is not enough, since a cleared one would be different too.
    // It must also not be the default value.
    EXPECT_NE(read->m_pOwnedTarget->m_XRefGUID, MXGuid());
    DestroyGraph(read, NodeType(), {&source.alpha, &source.beta});
}

struct MXArcTest_Phantoz
{
    MX_DECLARE_REFLECTED_TYPE(MXArcTest_Phantoz)
    uint32_t m_ulValue = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXArcTest_Phantoz, declaration)
{
    MX_MEMBER(declaration, m_ulValue);
}

TEST(ReflectionArchive, RecordOfAForwardDeclaredTypeIsRefused)
{
    // A save or resource file is outside input: a type only known by name refuses it, it never stops us.
    MXTestLog log;
    MXArcTest_Phantoz phantom;
    // Written with a complete type of the same name length, because a type that is only declared
    // has no members to write. Renaming then makes the archive refer to MXArcTest_Phantom, which
    // is known by name but has a size of 0, so no object can be created for it.
    std::vector<uint8_t> bytes = Write(&phantom, MXArcTest_Phantoz::GetReflectedDataType());
    RenameInPlace(bytes, "MXArcTest_Phantoz", "MXArcTest_Phantom");
    MXForwardDeclareReflectedDataType("MXArcTest_Phantom");
    EXPECT_EQ(Read(bytes), nullptr);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Data type 'MXArcTest_Phantom' had a size of 0 bytes"), 1);
}

// --- Pointers that do not own ------------------------------------------------------------------------------

namespace
{
// The not-owned pointer comes first, so the writer meets a shared leaf through it before its owner.
struct MXArcTest_LinkNew
{
    MX_DECLARE_REFLECTED_TYPE(MXArcTest_LinkNew)
    MXArcTest_Leaf* m_pNotOwned = nullptr;
    MXArcTest_Leaf* m_pOwned = nullptr;
};
// The same members, the first one owning: how the writer stored such a pointer before.
struct MXArcTest_LinkOld
{
    MX_DECLARE_REFLECTED_TYPE(MXArcTest_LinkOld)
    MXArcTest_Leaf* m_pNotOwned = nullptr;
    MXArcTest_Leaf* m_pOwned = nullptr;
};
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXArcTest_LinkNew, declaration)
{
    MX_MEMBER(declaration, m_pNotOwned).With<MXAttribute_MemberDataNotOwned>();
    MX_MEMBER(declaration, m_pOwned);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXArcTest_LinkOld, declaration)
{
    MX_MEMBER(declaration, m_pNotOwned);
    MX_MEMBER(declaration, m_pOwned);
}

// A pointer that does not own may lead only to an object that some owner in the same archive
// keeps; otherwise it reads back as null. Three sources are tried: a leaf outside the graph, a
// leaf owned by the other member, and an archive in which the pointer was still stored as an
// owning one.
TEST(ReflectionArchive, ANotOwnedPointerStoresNoObjectAndKeepsOnlyWhatAnOwnerKeeps)
{
    MXReflectedDataType* linkType = MXArcTest_LinkNew::GetReflectedDataType();
    MXArcTest_Leaf owned;
    owned.m_iValue = 1;
    MXArcTest_Leaf outside;
    outside.m_iValue = 2;
    MXArcTest_LinkNew link;
    link.m_pOwned = &owned;

    // Pointing outside the archive: no record is written for it and it reads back as null.
    link.m_pNotOwned = &outside;
    const std::vector<uint8_t> bytes = Write(&link, linkType);
    const tLayout layout = ReadLayout(bytes);
    // The outside leaf still takes an index in the object table, because the pointer field needs a
    // number to store. Its start stays 0, which is how the reader knows that there is no record
    // behind it.
    uint32_t unwritten = 0;
    for (uint32_t i = 0; i < layout.m_ulObjects; ++i)
        unwritten += layout.Start(bytes, i) == 0;
    EXPECT_EQ(unwritten, 1u);
    // A clone copies the same way as the round trip.
    for (auto* apart : {static_cast<MXArcTest_LinkNew*>(Read(bytes)),
                        static_cast<MXArcTest_LinkNew*>(Reflection()->Clone(&link, linkType))})
    {
        ASSERT_NE(apart, nullptr);
        EXPECT_EQ(apart->m_pNotOwned, nullptr);
        ASSERT_NE(apart->m_pOwned, nullptr);
        EXPECT_EQ(apart->m_pOwned->m_iValue, 1);
        DestroyGraph(apart, linkType);
    }

    // Pointing at what the archive owns elsewhere, met first through the not-owned pointer: one object.
    link.m_pNotOwned = &owned;
    for (auto* shared : {static_cast<MXArcTest_LinkNew*>(Read(Write(&link, linkType))),
                         static_cast<MXArcTest_LinkNew*>(Reflection()->Clone(&link, linkType))})
    {
        ASSERT_NE(shared, nullptr);
        ASSERT_NE(shared->m_pOwned, nullptr);
        EXPECT_NE(shared->m_pOwned, &owned);
        EXPECT_EQ(shared->m_pNotOwned, shared->m_pOwned);
        EXPECT_EQ(shared->m_pOwned->m_iValue, 1);
        DestroyGraph(shared, linkType);
    }

    // An archive written when the pointer was stored as owned: its object is not handed out to nobody.
    MXArcTest_LinkOld old;
    // In this form the outside leaf does have a record. The reader creates an object from it, but
    // the running declaration says that the pointer does not own, so no member would ever free it.
    // The pointer must therefore become null, and the object must not be left behind.
    old.m_pNotOwned = &outside;
    old.m_pOwned = &owned;
    std::vector<uint8_t> oldBytes = Write(&old, MXArcTest_LinkOld::GetReflectedDataType());
    RenameInPlace(oldBytes, "MXArcTest_LinkOld", "MXArcTest_LinkNew");
    auto* earlier = static_cast<MXArcTest_LinkNew*>(Read(oldBytes));
    ASSERT_NE(earlier, nullptr);
    EXPECT_EQ(earlier->m_pNotOwned, nullptr);
    ASSERT_NE(earlier->m_pOwned, nullptr);
    EXPECT_EQ(earlier->m_pOwned->m_iValue, 1);
    DestroyGraph(earlier, linkType);
}

// --- Archives inside longer streams ----------------------------------------------------------------------

TEST(ReflectionArchive, ArchiveAfterOtherBytesCarriesStreamPositionsAndReadsBackFromThere)
{
    // Writes the same graph once at the start of a stream and once behind 11 other bytes, with a
    // second archive after it. Stored offsets are positions in the stream, not distances from the
    // start of the archive, so the two copies differ in exactly those numbers.
    tSourceGraph source;
    const std::vector<uint8_t> atStart = Write(&source.node, NodeType());
    const std::string prefix = "other bytes";
    MXIOStream_MemoryDynamic stream;
    stream.Write(prefix.data(), prefix.size());
    Reflection()->Serialize(&stream, &source.node, NodeType(), nullptr, true);
    const uint64_t second = static_cast<uint64_t>(stream.Tell());
    Reflection()->Serialize(&stream, &source.shared, MXArcTest_Leaf::GetReflectedDataType(), nullptr, true);
    std::vector<uint8_t> all(static_cast<std::size_t>(stream.GetSize()));
    stream.Seek(0);
    stream.Read(all.data(), all.size());

    // The same archive, with the table offset and every record start moved by the prefix.
    std::vector<uint8_t> expected = atStart;
    const tLayout layout = ReadLayout(atStart);
    // With the 11 bytes of "other bytes" in front, a table offset of 1000, for example, is stored
    // as 1011. The field itself stays at offset 16 of its archive, after the marker and the
    // version.
    Set<uint64_t>(expected, 16, layout.m_uqTableOffset + prefix.size());
    for (uint32_t i = 0; i < layout.m_ulObjects; ++i)
    {
        // A start of 0 means that no record exists. It is not a position and does not move with
        // the prefix.
        if (const uint64_t start = layout.Start(atStart, i))
            Set<uint64_t>(expected, layout.m_StartsAt + i * 8u, start + prefix.size());
    }
    ASSERT_EQ(second, prefix.size() + atStart.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                           all.begin() + static_cast<std::ptrdiff_t>(prefix.size())));

    // Read back in order from where each archive starts; each read leaves the stream after its archive.
    stream.Seek(prefix.size());
    auto* node = static_cast<MXArcTest_Node*>(Reflection()->Deserialize(&stream, nullptr, true, false, true));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_strName, "root");
    EXPECT_EQ(node->m_pChild->m_strName, "child");
    EXPECT_EQ(static_cast<uint64_t>(stream.Tell()), second);
    auto* leaf = static_cast<MXArcTest_Leaf*>(Reflection()->Deserialize(&stream, nullptr, true, false, true));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->m_iValue, 42);
    EXPECT_EQ(stream.Tell(), stream.GetSize());
    DestroyGraph(leaf, MXArcTest_Leaf::GetReflectedDataType());
    DestroyGraph(node, NodeType(), {&source.alpha, &source.beta});

    // Read at the start of the stream, the moved offsets do not fit: refused, not misread.
    MXTestLog log;
    // Cutting off the prefix puts the archive at position 0 while its table offset is still 11 too
    // high, so the object table would be read from the wrong bytes.
    std::vector<uint8_t> moved(all.begin() + static_cast<std::ptrdiff_t>(prefix.size()), all.end());
    EXPECT_EQ(Read(moved), nullptr);
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "Refused"), 1);
}

// Other data may follow an archive, and some streams are slow or cannot go back. The reader must
// find the end from the archive's own tables, so reading the remainder of the stream to look for
// it is not allowed.
TEST(ReflectionArchive, ReaderTakesOnlyTheBytesTheArchiveCovers)
{
    tSourceGraph source;
    const std::vector<uint8_t> archive = Write(&source.node, NodeType());
    std::vector<uint8_t> bytes = archive;
    bytes.resize(archive.size() + (1u << 20), 0xAB); // whatever the stream holds after it
    tCountingStream stream(bytes);
    auto* read = static_cast<MXArcTest_Node*>(Reflection()->Deserialize(&stream, nullptr, true, false, true));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_strName, "root");
    // Counts the bytes fetched, which the final position alone cannot show: a reader that loaded
    // the whole stream and then moved back would end at the same place.
    EXPECT_EQ(stream.m_uqBytesRead, archive.size());
    EXPECT_EQ(static_cast<std::size_t>(stream.Tell()), archive.size());
    DestroyGraph(read, NodeType(), {&source.alpha, &source.beta});
}

// --- Damaged archives ------------------------------------------------------------------------------------

namespace
{
// Holds one member of each kind that stores an index, a count or a length, which are the fields
// where damage can lead the reader astray. The order of declaration fixes the record layout that
// the offsets below describe, so a member added or moved here changes those offsets.
struct MXArcTest_Box
{
    MX_DECLARE_REFLECTED_TYPE(MXArcTest_Box)
    uint32_t m_ulMagic = 0;
    MXArcTest_Leaf m_Inner;
    MXArcTest_Leaf* m_pLeaf = nullptr;
    MXArray<float> m_afValues;
    std::string m_strText;
    MXArcTest_Target* m_pRef = nullptr;
    MXArcTest_Target* m_pOwnedRef = nullptr;
    MXArcTest_Box* m_pNext = nullptr;
};

MXReflectedDataType* BoxType()
{
    return MXArcTest_Box::GetReflectedDataType();
}

// Two boxes: the root (index 0) holds an embedded leaf (1), an owned leaf (2), a cross-reference (3)
// and the next box (4), which holds its own embedded leaf (5).
struct tBoxes
{
    tBoxes()
    {
        first.m_ulMagic = 0xB0B0B0B0u;
        first.m_Inner.m_strLabel = "inner";
        first.m_pLeaf = &leaf;
        first.m_afValues = {1.0f, 2.0f, 3.0f};
        first.m_strText = "text";
        first.m_pRef = &target;
        first.m_pNext = &second;
        second.m_ulMagic = 2;
        second.m_Inner.m_iValue = 11;
        leaf.m_strLabel = "leaf";
    }
    MXArcTest_Target target{"box target"};
    MXArcTest_Leaf leaf;
    MXArcTest_Box second;
    MXArcTest_Box first;
};

// Record offsets of the root box's fields.
constexpr std::size_t kInnerIndex = 8;
// A record starts with its 32-bit type id, so m_ulMagic lies at 4, the index of the embedded leaf
// at 8 and this one at 12. An embedded object has a record of its own, and the box stores only its
// index.
constexpr std::size_t kLeafIndex = 12;
constexpr std::size_t kArrayCount = 16;
// The array takes its count at 16 and three floats of 4 bytes, which puts the text length at 16 +
// 4 + 12 = 32. This holds only while m_afValues has three elements.
constexpr std::size_t kTextLength = 16 + 4 + 3 * 4;
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXArcTest_Box, declaration)
{
    MX_MEMBER(declaration, m_ulMagic);
    MX_MEMBER(declaration, m_Inner);
    MX_MEMBER(declaration, m_pLeaf);
    MX_MEMBER(declaration, m_afValues);
    MX_MEMBER(declaration, m_strText);
    MX_MEMBER(declaration, m_pRef).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pOwnedRef);
    MX_MEMBER(declaration, m_pNext);
}

// Patches one place at a time in a valid archive. An index that leads to the wrong object costs
// only the member that holds it, which keeps null or its initial value while the rest loads.
// Damage to counts, sizes, offsets or type descriptions refuses the whole archive, because nothing
// read after it could be placed with certainty.
TEST(ReflectionArchive, DamagedFieldsAreRefusedOrBoundToSafeValues)
{
    tBoxes boxes;
    const std::vector<uint8_t> valid = Write(&boxes.first, BoxType());
    const tLayout layout = ReadLayout(valid);
    const std::size_t root = static_cast<std::size_t>(layout.Start(valid, 0));
    // These checks tie the offsets to the actual bytes. If the writer or the declaration changed,
    // the patches would hit other fields, and the cases could pass without testing what their
    // names say.
    ASSERT_EQ(Get<uint32_t>(valid, root + 4), 0xB0B0B0B0u);
    ASSERT_EQ(Get<uint32_t>(valid, root + kLeafIndex), 2u);
    // The size includes the type id at the front, so root + rootSize is the end of the record. The
    // text has a variable length, which makes it easier to count the last fields back from that
    // end.
    const std::size_t rootSize = static_cast<std::size_t>(Get<uint64_t>(valid, layout.m_SizesAt));
    ASSERT_EQ(Get<uint32_t>(valid, root + rootSize - 4), 4u) << "the root's last field is the next box";
    ASSERT_EQ(layout.TypeIdOf(valid, 4), layout.TypeIdOf(valid, 0)) << "index 4 is the second box";
    // Looks for a record of type id 1, a stored member description. It is a genuine record in the
    // same table, but it is not an object that a box member could hold.
    const uint32_t memberRecord = [&]
    {
        for (uint32_t i = 0; i < layout.m_ulObjects; ++i)
            if (layout.Start(valid, i) && layout.TypeIdOf(valid, i) == 1)
                return i;
        return 0u;
    }();
    const auto memberCodeAt = [&](const char* name)
    {
        // The closing zero is part of the search key, so the name matches only at its end and not
        // as the beginning of a longer one.
        const std::string key = std::string(name) + '\0';
        const auto it = std::search(valid.begin(), valid.end(), key.begin(), key.end());
        return static_cast<std::size_t>(it - valid.begin()) + key.size() +
               4; // after the name: width, then code
    };

    using tMutation = std::function<void(std::vector<uint8_t>&)>;
    using tCheck = std::function<void(MXArcTest_Box*)>;
    // Cases that redirect an index to the second box also clear the root's last field with
    // 0xFFFFFFFF, the stored form of a null pointer. Otherwise the box would be reached through
    // m_pNext as well, and the case would no longer test an object that only the wrong member
    // names.
    const struct
    {
        const char* m_szName;
        tMutation m_Mutate;
        tCheck m_Check; // null: the archive is refused
    } cases[] = {
        {"record type id beyond the type table", [&](auto& b) { Set<uint32_t>(b, root, 999); }, nullptr},
        {"pointer index beyond the object table",
         [&](auto& b) { Set<uint32_t>(b, root + kLeafIndex, 0x7FFFFFFF); },
         [](MXArcTest_Box* box)
         {
             EXPECT_EQ(box->m_pLeaf, nullptr);
             EXPECT_NE(box->m_pNext, nullptr);
         }},
        {"pointer to an object of another type", [&](auto& b) { Set<uint32_t>(b, root + kLeafIndex, 4); },
         [](MXArcTest_Box* box)
         {
             EXPECT_EQ(box->m_pLeaf, nullptr);
             EXPECT_EQ(box->m_pNext->m_ulMagic, 2u);
         }},
        {"pointer to a stored member record",
         [&](auto& b) { Set<uint32_t>(b, root + kLeafIndex, memberRecord); },
         [](MXArcTest_Box* box) { EXPECT_EQ(box->m_pLeaf, nullptr); }},
        {"embedded member naming a record of another type",
         [&](auto& b)
         {
             Set<uint32_t>(b, root + kInnerIndex, 4);
             Set<uint32_t>(b, root + rootSize - 4, 0xFFFFFFFFu); // nothing else reads the second box first
         },
         [](MXArcTest_Box* box)
         {
             EXPECT_EQ(box->m_Inner.m_strLabel, "") << "the box record must not land in the leaf's storage";
             EXPECT_EQ(box->m_pNext, nullptr);
         }},
        {"object read for a pointer that refuses it",
         [&](auto& b)
         {
             Set<uint32_t>(b, root + kLeafIndex, 4);
             Set<uint32_t>(b, root + rootSize - 4, 0xFFFFFFFFu);
         },
         [](MXArcTest_Box* box)
         {
             // The second box is read, reached by nothing, and destroyed: the leak check at exit sees it.
             EXPECT_EQ(box->m_pLeaf, nullptr);
             EXPECT_EQ(box->m_pNext, nullptr);
         }},
        {"embedded member naming the root", [&](auto& b) { Set<uint32_t>(b, root + kInnerIndex, 0); },
         [](MXArcTest_Box* box) { EXPECT_EQ(box->m_Inner.m_strLabel, ""); }},
        {"array count beyond the record", [&](auto& b) { Set<uint32_t>(b, root + kArrayCount, 0x40000000); },
         nullptr},
        {"text length beyond the record", [&](auto& b) { Set<uint32_t>(b, root + kTextLength, 0xFFFFFFF0u); },
         nullptr},
        {"record size beyond the records",
         [&](auto& b) { Set<uint64_t>(b, layout.m_SizesAt, layout.m_uqTableOffset); }, nullptr},
        {"record starting inside the header", [&](auto& b) { Set<uint64_t>(b, layout.m_StartsAt, 4); },
         nullptr},
        {"object count beyond the file",
         [&](auto& b) { Set<uint32_t>(b, layout.m_uqTableOffset, 0x10000000); }, nullptr},
        {"table offset beyond the file", [&](auto& b) { Set<uint64_t>(b, 16, b.size() + 1); }, nullptr},
        {"unknown version", [&](auto& b) { Set<int64_t>(b, 8, 3); }, nullptr},
        {"type id repeated in the type table",
         [&](auto& b)
         { Set<uint32_t>(b, layout.m_TypeTableAt + 12, Get<uint32_t>(b, layout.m_TypeTableAt + 4)); },
         nullptr},
        {"cross-reference of a type id without descriptor",
         [&](auto& b) { Set<uint32_t>(b, layout.m_XRefTableAt + 8, 999); }, nullptr},
        {"stored member of a code outside the format",
         [&](auto& b) { Set<uint32_t>(b, memberCodeAt("m_afValues"), 20); }, nullptr},
        {"stored member width that does not fit its code",
         [&](auto& b) { Set<uint32_t>(b, memberCodeAt("m_ulMagic"), REFLECTED_INT64); }, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        MXTestLog log;
        // Each case starts again from the valid bytes, so damage does not add up from one case to
        // the next.
        std::vector<uint8_t> bytes = valid;
        c.m_Mutate(bytes);
        auto* box = static_cast<MXArcTest_Box*>(Read(bytes));
        if (!c.m_Check)
        {
            EXPECT_EQ(box, nullptr);
            EXPECT_EQ(log.Count(MX_LOG_WARNING, "Refused reflection archive"), 1);
            continue;
        }
        ASSERT_NE(box, nullptr);
        // The first field lies before the damaged ones, so it must be right in each archive that
        // loads at all.
        EXPECT_EQ(box->m_ulMagic, 0xB0B0B0B0u);
        c.m_Check(box);
        DestroyGraph(box, BoxType(), {&boxes.target});
    }
}

// A cross-reference may find an object that the same read has just created. That object can still
// be destroyed at the end of the read if no owner took it, and then the cross-reference must not
// keep its address.
TEST(ReflectionArchive, CrossReferenceFindsAnObjectOfTheSameReadOnlyWhileItIsKept)
{
    // The cross-reference and the owned target are two objects of one name; when the archive is read
    // neither is registered any more, so the name leads to the owned target's copy.
    MXArcTest_Leaf leaf;
    auto twin = std::make_unique<MXArcTest_Target>("twin");
    auto owned = std::make_unique<MXArcTest_Target>("twin");
    MXArcTest_Box box;
    box.m_pLeaf = &leaf;
    box.m_pRef = twin.get();
    box.m_pOwnedRef = owned.get();
    const std::vector<uint8_t> valid = Write(&box, BoxType());
    twin.reset();
    owned.reset();
    const tLayout layout = ReadLayout(valid);
    // The last three fields of a box are m_pRef, m_pOwnedRef and m_pNext, 4 bytes each. The owned
    // target's index therefore lies 8 bytes before the end of the record.
    const std::size_t root = static_cast<std::size_t>(layout.Start(valid, 0));
    const std::size_t rootEnd = root + static_cast<std::size_t>(Get<uint64_t>(valid, layout.m_SizesAt));
    ASSERT_EQ(Get<uint32_t>(valid, rootEnd - 8), 4u) << "the owned target is object 4";

    auto* intact = static_cast<MXArcTest_Box*>(Read(valid));
    ASSERT_NE(intact, nullptr);
    ASSERT_NE(intact->m_pOwnedRef, nullptr);
    EXPECT_EQ(intact->m_pRef, intact->m_pOwnedRef);
    DestroyGraph(intact, BoxType());

    // Damaged: the owned target is read for a leaf pointer, which refuses it, and nothing else keeps it.
    std::vector<uint8_t> damaged = valid;
    // Object 4 is a target and the pointer wants a leaf, so the object is created, registered
    // under "twin" and then not accepted. Clearing m_pOwnedRef as well removes the one member that
    // would have kept it.
    Set<uint32_t>(damaged, root + kLeafIndex, 4);
    Set<uint32_t>(damaged, rootEnd - 8, 0xFFFFFFFFu);
    auto* read = static_cast<MXArcTest_Box*>(Read(damaged));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_pLeaf, nullptr);
    EXPECT_EQ(read->m_pOwnedRef, nullptr);
    EXPECT_EQ(read->m_pRef, nullptr) << "the object it found was destroyed with what refused it";
    DestroyGraph(read, BoxType());
}

// Runs through the damaged copies that MXForEachDamagedCopy makes and handles each result as a
// caller would: read, resolve, destroy. There is no expected value for a single copy. What counts
// is that no step touches memory it should not, and that the sweep contains both refused and
// loaded archives.
TEST(ReflectionArchive, EveryTruncationAndByteCorruptionIsRefusedOrLoadedSafely)
{
    tBoxes boxes;
    MXArcTest_Target sameName("box target"); // lets damaged GUIDs still resolve by name
    const std::vector<uint8_t> valid = Write(&boxes.first, BoxType());
    const std::set<const void*> keep{&boxes.target, &sameName};
    int loaded = 0;
    int refused = 0;
    const auto attempt = [&](const std::vector<uint8_t>& bytes)
    {
        // The expected type is passed in because a damaged type id could turn the root into
        // something else. Such an archive then gives null, and DestroyGraph never frees an object
        // under the wrong type.
        MXReflectedDataType* type = BoxType();
        void* root = Read(bytes, &type);
        // Unresolved references point into the graph: settle them before it goes.
        Reflection()->ResolvePendingXRefs(false);
        (root ? loaded : refused) += 1;
        // Also called after a refusal, when both root and type may be null. The keep set holds
        // both targets named "box target", since a damaged copy may resolve to either.
        DestroyGraph(root, type, keep);
    };
    MXForEachDamagedCopy(valid, attempt);
    // Both outcomes occur; the sanitizers judge the rest.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

// Each case ends by asking the registry for "owned". While a loaded box exists, the registry may
// know that name only as what m_pOwnedRef holds, and once the box is gone, or after a refusal, it
// must not know the name at all.
TEST(ReflectionArchive, NoObjectOfADamagedArchiveOutlivesWhatWasHandedOut)
{
    // Objects that register themselves stay findable by name while they live: the leak check cannot see
    // them leak, the registry can.
    MXArcTest_Leaf leaf;
    auto owned = std::make_unique<MXArcTest_Target>("owned");
    MXArcTest_Box second;
    MXArcTest_Box box;
    box.m_ulMagic = 1;
    box.m_pLeaf = &leaf;
    box.m_pOwnedRef = owned.get();
    box.m_pNext = &second;
    const std::vector<uint8_t> valid = Write(&box, BoxType());
    // The original must be gone before anything is read. While it lived, the lookup by name would
    // find it and hide an object left over from the archive.
    owned.reset();
    MXReflectedDataType* targetType = MXArcTest_Target::GetReflectedDataType();
    ASSERT_EQ(Reflection()->FindXRefObjectByName("owned", targetType), nullptr);

    const tLayout layout = ReadLayout(valid);
    const std::size_t root = static_cast<std::size_t>(layout.Start(valid, 0));
    const std::size_t rootEnd = root + static_cast<std::size_t>(Get<uint64_t>(valid, layout.m_SizesAt));
    // The index fields m_pRef, m_pOwnedRef and m_pNext end the record, at 12, 8 and 4 bytes before
    // its end.
    const std::size_t refAt = rootEnd - 12;
    const std::size_t ownedAt = rootEnd - 8;
    const uint32_t ownedIndex = Get<uint32_t>(valid, ownedAt);
    const uint32_t secondIndex = Get<uint32_t>(valid, rootEnd - 4);
    ASSERT_EQ(Get<uint32_t>(valid, refAt), 0xFFFFFFFFu) << "no cross-reference stored";
    ASSERT_EQ(layout.TypeIdOf(valid, secondIndex), layout.TypeIdOf(valid, 0));
    ASSERT_NE(layout.TypeIdOf(valid, ownedIndex), layout.TypeIdOf(valid, 0));
    const std::size_t innerRecord =
        static_cast<std::size_t>(layout.Start(valid, Get<uint32_t>(valid, root + kInnerIndex)));
    const std::size_t secondRecord = static_cast<std::size_t>(layout.Start(valid, secondIndex));

    using tMutation = std::function<void(std::vector<uint8_t>&)>;
    // In the first cases the owned target is created but ends up with another holder or none. In
    // the last three the read fails after some objects may already exist; the second box, for
    // example, is read after the owned target, so refusing it there means destroying a target that
    // is already registered.
    const struct
    {
        const char* m_szName;
        tMutation m_Mutate;
        bool m_bLoads;
        bool m_bOwnedKept; // the owned target is still what m_pOwnedRef holds
    } cases[] = {
        {"intact", [](auto&) {}, true, true},
        {"a cross-reference alone names the owned target's record",
         [&](auto& b)
         {
             Set<uint32_t>(b, refAt, ownedIndex);
             Set<uint32_t>(b, ownedAt, 0xFFFFFFFFu);
         },
         true, false},
        {"a cross-reference keeps an object that an owning pointer refused",
         [&](auto& b)
         {
             Set<uint32_t>(b, refAt, ownedIndex);
             Set<uint32_t>(b, root + kLeafIndex, ownedIndex);
             Set<uint32_t>(b, ownedAt, 0xFFFFFFFFu);
         },
         true, false},
        {"an owning pointer refuses what another one keeps",
         [&](auto& b) { Set<uint32_t>(b, root + kLeafIndex, ownedIndex); }, true, true},
        {"a record read after the owned target is damaged",
         [&](auto& b) { Set<uint32_t>(b, secondRecord + kArrayCount, 0x40000000u); }, false, false},
        {"an embedded record is damaged", [&](auto& b) { Set<uint32_t>(b, innerRecord + 4, 0xFFFFFFF0u); },
         false, false},
        {"the root record claims the type descriptor's type", [&](auto& b) { Set<uint32_t>(b, root, 0); },
         false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        MXTestLog log;
        std::vector<uint8_t> bytes = valid;
        c.m_Mutate(bytes);
        auto* read = static_cast<MXArcTest_Box*>(Read(bytes));
        EXPECT_EQ(read != nullptr, c.m_bLoads);
        if (read)
        {
            EXPECT_EQ(read->m_pRef, nullptr) << "a cross-reference never holds an object nothing owns";
            EXPECT_EQ(read->m_pOwnedRef != nullptr, c.m_bOwnedKept);
            // One comparison covers both outcomes: the registry finds the object that the box
            // owns, or null when the box owns none.
            EXPECT_EQ(Reflection()->FindXRefObjectByName("owned", targetType), read->m_pOwnedRef);
        }
        // No keep set is needed here, because the original target is gone and whatever the box
        // owns was created by this read.
        DestroyGraph(read, BoxType());
        EXPECT_EQ(Reflection()->FindXRefObjectByName("owned", targetType), nullptr);
    }
}

// The two 32-bit fields are markers around the flags. If a bool or the array were read with the
// wrong width, the field behind it would be read from the wrong place and lose its pattern.
struct MXArcTest_Flags
{
    MX_DECLARE_REFLECTED_TYPE(MXArcTest_Flags)
    uint32_t m_ulBefore = 0xA1A1A1A1u;
    bool m_bFlag = false;
    uint8_t m_ucByte = 0;
    MXArray<bool> m_abFlags;
    uint32_t m_ulAfter = 0xB2B2B2B2u;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXArcTest_Flags, declaration)
{
    MX_MEMBER(declaration, m_ulBefore);
    MX_MEMBER(declaration, m_bFlag);
    MX_MEMBER(declaration, m_ucByte);
    MX_MEMBER(declaration, m_abFlags);
    MX_MEMBER(declaration, m_ulAfter);
}

namespace
{
// Where the archives of two objects differ: the one stored byte that tells them apart.
std::size_t StoredByteOf(const MXArcTest_Flags& off, const MXArcTest_Flags& on)
{
    const std::vector<uint8_t> a = Write(&off, MXArcTest_Flags::GetReflectedDataType());
    const std::vector<uint8_t> b = Write(&on, MXArcTest_Flags::GetReflectedDataType());
    if (a.size() != b.size())
        return SIZE_MAX;
    std::size_t found = SIZE_MAX;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
        {
            if (found != SIZE_MAX)
                return SIZE_MAX;
            found = i;
        }
    return found;
}

// Copies the byte that the bool occupies. Comparing the bool itself would not do, since the
// compiler may assume that it holds 0 or 1, and a stray 0x80 could still look like true.
uint8_t ByteOf(const bool& flag)
{
    uint8_t byte = 0;
    std::memcpy(&byte, &flag, 1);
    return byte;
}
} // namespace

// A damaged save or data file may store any byte where a bool was written; reading it into a bool as it
// stands makes a value the language does not have. Each such byte reads as true; a plain byte keeps its
// value.
TEST(ReflectionArchive, AnyStoredByteButZeroInABoolReadsAsTrue)
{
    MXArcTest_Flags off;
    off.m_abFlags.push_back(false);
    off.m_abFlags.push_back(false);
    // Each variant is a copy of off with one field switched from 0 to 1, so StoredByteOf finds one
    // differing byte for each of them.
    MXArcTest_Flags flagOn = off;
    flagOn.m_bFlag = true;
    MXArcTest_Flags elementOn = off;
    elementOn.m_abFlags[1] = true;
    MXArcTest_Flags byteOn = off;
    byteOn.m_ucByte = 1;
    const std::size_t flagAt = StoredByteOf(off, flagOn);
    const std::size_t elementAt = StoredByteOf(off, elementOn);
    const std::size_t byteAt = StoredByteOf(off, byteOn);
    ASSERT_NE(flagAt, SIZE_MAX);
    ASSERT_NE(elementAt, SIZE_MAX);
    ASSERT_NE(byteAt, SIZE_MAX);

    // 0x02 and 0x80 have the lowest bit clear, so a reader that kept only that bit would return
    // false for them.
    for (const uint8_t stored : {uint8_t(0x02), uint8_t(0x80), uint8_t(0xFF)})
    {
        SCOPED_TRACE(static_cast<int>(stored));
        std::vector<uint8_t> bytes = Write(&off, MXArcTest_Flags::GetReflectedDataType());
        bytes[flagAt] = stored;
        bytes[elementAt] = stored;
        bytes[byteAt] = stored;
        MXReflectedDataType* type = nullptr;
        auto* read = static_cast<MXArcTest_Flags*>(Read(bytes, &type));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(ByteOf(read->m_bFlag), 1u);
        ASSERT_EQ(read->m_abFlags.size(), 2u);
        // This element was not patched. It shows that the conversion works element by element and
        // does not turn a stored zero into true.
        EXPECT_EQ(ByteOf(read->m_abFlags[0]), 0u);
        EXPECT_EQ(ByteOf(read->m_abFlags[1]), 1u);
        // The neighbouring uint8_t gets the same patch and must come back unchanged, so the
        // conversion depends on the bool type and not on the width of one byte.
        EXPECT_EQ(read->m_ucByte, stored);
        EXPECT_EQ(read->m_ulBefore, 0xA1A1A1A1u);
        EXPECT_EQ(read->m_ulAfter, 0xB2B2B2B2u);
        DestroyGraph(read, type);
    }
}
