// The network encoding: type tables of host and joiner, sparse masks, cross-references between peers, and
// datagrams that must be dropped (never fatal, never leaking, never reading past the bytes received).
#include "ArchiveTestSupport.h"
#include "DamageSweep.h"
#include "IO/MXIOStream_Memory.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Reflection/MXNetworkTypeTable.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using archive_test::Reflection;
} // namespace

// Its name and GUID are the keys by which a record of the host's list finds an object on the
// joiner. No test sends an actor's own members, just references to it, and those travel as a
// two-byte index.
class MXNetTest_Actor : public MXXRefObject<MXNetTest_Actor>
{
    MX_DECLARE_REFLECTED_TYPE(MXNetTest_Actor)
    explicit MXNetTest_Actor(const char* name = "") : m_strName(name) {}
    std::string m_strName;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXNetTest_Actor, declaration)
{
    // A reference is encodable when its target type has cross-reference keys and also a place in
    // the network type table. MXNetTest_Stranger below has the first without the second.
    declaration.XRefKeys();
    declaration.TypeAttribute<MXAttribute_Network>();
}

// A small type that is not sparse, so both members are sent even when they hold their defaults. It
// also counts its live objects, which lets the tests see whether the decoder leaks or destroys
// twice.
struct MXNetTest_Item
{
    MX_DECLARE_REFLECTED_TYPE(MXNetTest_Item)
    MXNetTest_Item() { ++s_iLive; }
    // Declaring the copy constructor also suppresses the implicit move constructor, so an array
    // that relocates its items goes through here and the count stays exact. Assignment creates no
    // object and therefore leaves the count alone.
    MXNetTest_Item(const MXNetTest_Item& other) : m_strLabel(other.m_strLabel), m_iCount(other.m_iCount)
    {
        ++s_iLive;
    }
    MXNetTest_Item& operator=(const MXNetTest_Item&) = default;
    ~MXNetTest_Item() { --s_iLive; }
    std::string m_strLabel;
    int32_t m_iCount = 0;
    static inline int s_iLive = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXNetTest_Item, declaration)
{
    MX_MEMBER(declaration, m_strLabel);
    MX_MEMBER(declaration, m_iCount);
    declaration.TypeAttribute<MXAttribute_Network>();
}

// Stands in the type table like the others but is never what a packet pointer or an expecting
// caller wants. Its body is eight bytes, which the mismatch cases below supply in full.
struct MXNetTest_Other
{
    MX_DECLARE_REFLECTED_TYPE(MXNetTest_Other)
    uint64_t m_uqValue = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXNetTest_Other, declaration)
{
    MX_MEMBER(declaration, m_uqValue);
    declaration.TypeAttribute<MXAttribute_Network>();
}

// Owns its pointees, as objects received over the network do.
struct MXNetTest_Packet
{
    MX_DECLARE_REFLECTED_TYPE(MXNetTest_Packet)
    MXNetTest_Packet() = default;
    // A copy would share the owned pointers, and both destructors would delete them.
    MXNetTest_Packet(const MXNetTest_Packet&) = delete;
    MXNetTest_Packet& operator=(const MXNetTest_Packet&) = delete;
    // Frees the single item, the items of the array and the chain of following packets, which
    // unwinds recursively. The actors and the opaque pointer are not owned and stay untouched.
    // Deleting null is harmless, so null array elements need no check.
    ~MXNetTest_Packet()
    {
        delete m_pOwned;
        for (MXNetTest_Item* item : m_apOwned)
            delete item;
        delete m_pNext;
    }
    uint32_t m_ulSequence = 0;
    // A default other than zero shows that the encoder compares with a default object and not with
    // zeroed memory: a packet still holding 100 here leaves the member out.
    float m_fHealth = 100.0f;
    std::string m_strText;
    std::u16string m_wstrWide;
    MXVector3 m_vPosition;
    MXNetTest_Item m_Embedded;
    MXNetTest_Item* m_pOwned = nullptr;
    MXArray<MXNetTest_Item*> m_apOwned;
    MXArray<MXNetTest_Item> m_aInline;
    MXArray<std::string> m_astrWords;
    MXArray<std::u16string> m_awstrWide;
    MXArray<float> m_afValues;
    MXNetTest_Actor* m_pActor = nullptr;
    MXArray<MXNetTest_Actor*> m_apActors;
    MXNetTest_Packet* m_pNext = nullptr;
    void* m_pOpaque = nullptr;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXNetTest_Packet, declaration)
{
    // The order of these declarations gives each member its mask bit, from 0 for the sequence to
    // 15 for the opaque pointer. The tests write those bits and the resulting bytes by hand, so
    // moving or inserting a member changes them. Sixteen members are also the most for which these
    // tests show a plain two-byte mask.
    MX_MEMBER(declaration, m_ulSequence);
    MX_MEMBER(declaration, m_fHealth);
    MX_MEMBER(declaration, m_strText);
    MX_MEMBER(declaration, m_wstrWide);
    MX_MEMBER(declaration, m_vPosition);
    MX_MEMBER(declaration, m_Embedded);
    // Without the cross-reference attribute a pointer carries its whole object, preceded by that
    // object's own type index. The receiver creates the object and the packet then owns it.
    MX_MEMBER(declaration, m_pOwned);
    MX_MEMBER(declaration, m_apOwned);
    MX_MEMBER(declaration, m_aInline);
    MX_MEMBER(declaration, m_astrWords);
    MX_MEMBER(declaration, m_awstrWide);
    MX_MEMBER(declaration, m_afValues);
    // With the attribute just the index of an existing object is sent, so the receiver looks the
    // actor up and creates nothing.
    MX_MEMBER(declaration, m_pActor).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_apActors).With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_pNext);
    // An address means nothing to another process. The member keeps its mask bit but adds no
    // bytes, and arrives as null in a newly created packet.
    MX_MEMBER(declaration, m_pOpaque, REFLECTED_OPAQUE_POINTER);
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_SparseNetwork>();
}

// Pointer values in a plain array: what a peer sends there would point anywhere.
struct MXNetTest_RawPointers
{
    MX_DECLARE_REFLECTED_TYPE(MXNetTest_RawPointers)
    MXArray<void*> m_apRaw;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXNetTest_RawPointers, declaration)
{
    // Plain array elements are sent as raw bytes, so here the sender would put real addresses into
    // the datagram. The receiver has to refuse the array by its element kind.
    declaration.Array(&MXNetTest_RawPointers::m_apRaw, "m_apRaw", REFLECTED_OPAQUE_POINTER);
    declaration.TypeAttribute<MXAttribute_Network>();
}

// A sparse type with few members and a dirty-mask member.
struct MXNetTest_Status
{
    MX_DECLARE_REFLECTED_TYPE(MXNetTest_Status)
    uint32_t m_ulDirty = 0;
    uint32_t m_ulScore = 0;
    // Not zero, so that a member sent with its default can be told from one that was zeroed.
    float m_fSpeed = 1.5f;
    std::string m_strMood;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXNetTest_Status, declaration)
{
    // This member is not sent as a value and takes no bit: the score is bit 0, the speed bit 1 and
    // the mood bit 2. On sending, its bits force members into the mask; on receiving, it is given
    // the mask that arrived.
    MX_MEMBER(declaration, m_ulDirty).With<MXAttribute_DirtyMaskMember>();
    MX_MEMBER(declaration, m_ulScore);
    MX_MEMBER(declaration, m_fSpeed);
    MX_MEMBER(declaration, m_strMood);
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_SparseNetwork>();
}

// A cross-referenced type that is not networked, and a networked type that refers to it: no datagram can
// carry such a reference, and one that claims to must not stop the receiver.
class MXNetTest_Stranger : public MXXRefObject<MXNetTest_Stranger>
{
    MX_DECLARE_REFLECTED_TYPE(MXNetTest_Stranger)
    std::string m_strName;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXNetTest_Stranger, declaration)
{
    // There are keys but no network attribute, and HostTable leaves the type out, so it has no
    // network index.
    declaration.XRefKeys();
}

struct MXNetTest_Link
{
    MX_DECLARE_REFLECTED_TYPE(MXNetTest_Link)
    MXNetTest_Stranger* m_pStranger = nullptr;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXNetTest_Link, declaration)
{
    MX_MEMBER(declaration, m_pStranger).With<MXAttribute_XRef>();
    declaration.TypeAttribute<MXAttribute_Network>();
}

namespace
{
// A sparse type of N one-byte members, declared through the builder.
template <int N> struct tByteObject
{
    // One-byte members need no padding, so member i lies at offset i and whole objects can be
    // compared with memcmp.
    uint8_t m_aucBytes[N] = {};
};

// Builds the type on the first call for a given N and returns the same one afterwards. Building it
// again would register a second type under the same name.
template <int N> MXReflectedDataType* ByteType()
{
    static MXReflectedDataType* s_pType = nullptr;
    if (s_pType)
        return s_pType;
    const std::string name = "MXNetTest_Bytes" + std::to_string(N);
    MXReflectedDataTypeBuilder builder(name.c_str(), N,
                                       new MXReflectedDataTypeBuilder::ObjectConstructor<tByteObject<N>>());
    s_pType = builder.FetchDataType();
    // Member i gets offset i and size 1, so changing byte i of an object sets exactly mask bit i.
    for (int i = 0; i < N; ++i)
        builder.AddMember(REFLECTED_UINT8, 0, nullptr, ("m_ucByte" + std::to_string(i)).c_str(),
                          static_cast<uint32_t>(i), 1, nullptr);
    builder.AddAttributeType(new MXAttribute_SparseNetwork());
    // Attributes and members are added before the declaration is sealed, and the type is
    // registered once it is complete.
    builder.SealDeclaration();
    Reflection()->RegisterDataType(s_pType);
    return s_pType;
}

MXReflectedDataType* PacketType()
{
    return MXNetTest_Packet::GetReflectedDataType();
}

// The host's list: every networked type, and for the XRef type its objects in local-index order.
std::vector<tNetworkTypeRecord> HostTable()
{
    // The position in this list becomes the type's network index: packet 0, item 1, actor 2, other
    // 3, status 4, the byte types 5 to 8, raw pointers 9 and link 10. Several tests spell these
    // numbers out in their expected bytes, so new types belong at the end.
    std::vector<tNetworkTypeRecord> records;
    for (MXReflectedDataType* type :
         {PacketType(), MXNetTest_Item::GetReflectedDataType(), MXNetTest_Actor::GetReflectedDataType(),
          MXNetTest_Other::GetReflectedDataType(), MXNetTest_Status::GetReflectedDataType(), ByteType<16>(),
          ByteType<17>(), ByteType<32>(), ByteType<33>(), MXNetTest_RawPointers::GetReflectedDataType(),
          MXNetTest_Link::GetReflectedDataType()})
    {
        tNetworkTypeRecord& record = records.emplace_back();
        record.m_pType = type;
        std::vector<void*> objects;
        // This takes in the objects that exist at the moment of the call. A test that sends a
        // reference to an actor must create the actor before it calls HostTable.
        Reflection()->GetXRefObjectsOfType(objects, type, false);
        for (void* object : objects)
        {
            tNetworkXRefRecord& xref = record.m_aXRefs.emplace_back();
            xref.m_strName = type->GetXRefName(object);
            type->GetXRefGUID(xref.m_Guid, object);
            // The index is sixteen bits wide on the wire, and 0xFFFF there stands for a null
            // reference.
            xref.m_usNetworkIndex = static_cast<uint16_t>(type->GetXRefIndex(object));
        }
    }
    return records;
}

// Encodes one object and returns exactly the bytes written. A null object is allowed and yields
// the two header bytes 0xFF 0xFF. Without the header the receiver has to be told the type.
std::vector<uint8_t> Send(const void* object, MXReflectedDataType* type, bool withHeader = true)
{
    MXIOStream_MemoryDynamic stream;
    Reflection()->SerializeNetwork(&stream, object, type, withHeader);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(stream.GetSize()));
    if (!bytes.empty())
    {
        // Writing leaves the stream at its end, so it is rewound before the bytes are read back.
        stream.Seek(0);
        stream.Read(bytes.data(), bytes.size());
    }
    return bytes;
}

// Decodes one datagram. With a null target the decoder creates the object, and the caller must
// release it with DestroyReceived; with a target it decodes into that object and returns it. A
// given type states what is expected, and is required when there is no header to name one. Null
// comes back for a dropped datagram as well as for a null object.
void* Receive(std::vector<uint8_t> bytes, MXReflectedDataType** type = nullptr, void* target = nullptr,
              MXReflectedDataType* given = nullptr, bool withHeader = true)
{
    // The data pointer of an empty vector may be null, so an empty datagram gets a valid address
    // with size 0 instead.
    uint8_t empty = 0;
    MXIOStream_Memory stream(bytes.empty() ? &empty : bytes.data(), bytes.size());
    return Reflection()->DeserializeNetwork(&stream, target, given, type, withHeader);
}

// Destroys through the type's own constructor object, the counterpart of how the decoder made it.
// The object is tested first because a dropped datagram leaves the type null too.
void DestroyReceived(void* object, MXReflectedDataType* type)
{
    if (object)
        type->GetObjectConstructor()->Destroy(object);
}
} // namespace

// The network type table is process-wide: each test leaves it empty.
class NetworkSerialization : public testing::Test
{
protected:
    void TearDown() override { Reflection()->SetNetworkTypeTable({}); }
};

TEST_F(NetworkSerialization, HostAndJoinerExchangeASparseDatagram)
{
    MXTestLog log;
    // The host's objects; nothing else of this type exists.
    auto alpha = std::make_unique<MXNetTest_Actor>("Alpha");
    auto bravo = std::make_unique<MXNetTest_Actor>("Bravo");
    auto charlie = std::make_unique<MXNetTest_Actor>("Charlie");
    // The list is kept in a variable because it has to outlive the host's actors: it is set again
    // later, when just the joiner's objects exist.
    const std::vector<tNetworkTypeRecord> hostTable = HostTable();
    Reflection()->SetNetworkTypeTable(hostTable);
    EXPECT_EQ(log.Count(0, "NETWORKPREPARE: Type MXNetTest_Actor - 3 xref instances\n"), 1);
    // The tests that build datagrams by hand rely on the packet being type 0.
    EXPECT_EQ(PacketType()->GetNetworkTypeIndex(), 0);

    auto packet = std::make_unique<MXNetTest_Packet>();
    packet->m_ulSequence = 12;
    packet->m_strText = "hello";
    packet->m_wstrWide = u"w\u00E9de";
    packet->m_Embedded.m_iCount = 3;
    packet->m_pOwned = new MXNetTest_Item();
    packet->m_pOwned->m_strLabel = "owned";
    packet->m_apOwned = {new MXNetTest_Item(), nullptr};
    packet->m_aInline.resize(2);
    packet->m_aInline[1].m_strLabel = "second";
    packet->m_astrWords = {"one", "", "three"};
    packet->m_awstrWide = {u"\u4E2D"};
    packet->m_afValues = {0.25f, -1.0f};
    packet->m_pActor = bravo.get();
    packet->m_apActors = {charlie.get(), alpha.get(), nullptr};
    // Not null, so the null found on the receiving side proves that the address was not carried
    // over.
    packet->m_pOpaque = packet.get();
    const std::vector<uint8_t> datagram = Send(packet.get(), PacketType());
    // Unchanged members cost nothing: health and position keep their defaults and are not sent.
    const std::vector<uint8_t> defaults = Send(std::make_unique<MXNetTest_Packet>().get(), PacketType());
    // Two bytes of type index and two of mask. The mask is zero because every member equals that
    // of a default packet.
    EXPECT_EQ(defaults.size(), 2u + 2u);

    // The joiner has other objects: Bravo under another name (same GUID), Charlie under its name in other
    // letter case (another GUID), no Alpha, and Delta, which the host does not know.
    const MXGuid bravoGuid = bravo->m_XRefGUID;
    // Host and joiner share one process here. The host's actors must be gone before the joiner's
    // are created, or the records would still match the host's own objects. The datagram was
    // encoded before this point because it needed them.
    alpha.reset();
    bravo.reset();
    charlie.reset();
    MXNetTest_Actor delta("Delta");
    MXNetTest_Actor joinerCharlie("CHARLIE");
    MXNetTest_Actor joinerBravo("renamed");
    // The GUID takes precedence over the name: this actor is called "renamed" and is still the one
    // that Bravo's record has to find.
    joinerBravo.m_XRefGUID = bravoGuid;
    // The same host list is now matched against the joiner's actors. Bravo's record leads to
    // joinerBravo, Charlie's to joinerCharlie and Alpha's to nothing, while Delta has no record
    // and cannot be referred to.
    Reflection()->SetNetworkTypeTable(hostTable);

    MXReflectedDataType* type = nullptr;
    auto* received = static_cast<MXNetTest_Packet*>(Receive(datagram, &type));
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(type, PacketType());
    EXPECT_EQ(received->m_ulSequence, 12u);
    EXPECT_EQ(received->m_fHealth, 100.0f);
    EXPECT_EQ(received->m_strText, "hello");
    EXPECT_EQ(received->m_wstrWide, u"w\u00E9de");
    EXPECT_EQ(received->m_Embedded.m_iCount, 3);
    ASSERT_NE(received->m_pOwned, nullptr);
    EXPECT_EQ(received->m_pOwned->m_strLabel, "owned");
    ASSERT_EQ(received->m_apOwned.size(), 2u);
    EXPECT_NE(received->m_apOwned[0], nullptr);
    EXPECT_EQ(received->m_apOwned[1], nullptr);
    ASSERT_EQ(received->m_aInline.size(), 2u);
    EXPECT_EQ(received->m_aInline[1].m_strLabel, "second");
    EXPECT_EQ(received->m_astrWords, (MXArray<std::string>{"one", "", "three"}));
    EXPECT_EQ(received->m_awstrWide, (MXArray<std::u16string>{u"\u4E2D"}));
    EXPECT_EQ(received->m_afValues, (MXArray<float>{0.25f, -1.0f}));
    EXPECT_EQ(received->m_pActor, &joinerBravo) << "by GUID";
    // Sent as Charlie, Alpha and null. The second element is null because the joiner has no Alpha,
    // the third because it was null already; the array keeps its length and order in both cases.
    EXPECT_EQ(received->m_apActors, (MXArray<MXNetTest_Actor*>{&joinerCharlie, nullptr, nullptr}))
        << "by name without regard to case; an object the joiner lacks is null";
    EXPECT_EQ(received->m_pOpaque, nullptr);
    EXPECT_EQ(received->m_pNext, nullptr);
    DestroyReceived(received, type);
}

TEST_F(NetworkSerialization, SparseMasksBySize)
{
    Reflection()->SetNetworkTypeTable(HostTable());
    // Up to 16 members the mask is a fixed two bytes, from 17 to 32 it is a variable number of
    // 7-bit groups, and with 33 there is none. The cases sit on both sides of each limit.
    const struct
    {
        MXReflectedDataType* m_pType;
        std::size_t m_ulBytes; // header, mask and the one changed byte
    } cases[] = {
        {ByteType<16>(), 2 + 2 + 1},
        {ByteType<17>(), 2 + 1 + 1}, // a long mask in 7-bit groups: bit 3 takes one
        {ByteType<32>(), 2 + 1 + 1},
        {ByteType<33>(), 2 + 33}, // too many members: not sparse, everything is sent
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pType->GetName());
        // Starting from zeroed memory, which equals the default of these types, leaves byte 3 as
        // the one difference. The mask is then 0x08.
        void* object = c.m_pType->GetObjectConstructor()->CreateZeroed();
        static_cast<uint8_t*>(object)[3] = 9;
        const std::vector<uint8_t> bytes = Send(object, c.m_pType);
        EXPECT_EQ(bytes.size(), c.m_ulBytes);
        MXReflectedDataType* type = nullptr;
        void* received = Receive(bytes, &type);
        ASSERT_NE(received, nullptr);
        EXPECT_EQ(type, c.m_pType);
        EXPECT_EQ(std::memcmp(received, object, c.m_pType->GetSize()), 0);
        DestroyReceived(received, type);
        DestroyReceived(object, c.m_pType);
    }
    // A long mask ends within five groups and holds no bit past the 32nd; the datagram must hold it whole.
    const uint16_t index = ByteType<32>()->GetNetworkTypeIndex();
    const uint8_t low = static_cast<uint8_t>(index);
    const uint8_t high = static_cast<uint8_t>(index >> 8);
    // Four full groups cover bits 0 to 27, so the fifth may add just bits 28 to 31, at most 0x0F.
    // The value 0x1F would also set bit 32.
    EXPECT_EQ(Receive({low, high, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}), nullptr);
    // Five groups that all announce another one are too many, even though no mask bit is set in
    // them.
    EXPECT_EQ(Receive({low, high, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}), nullptr);
    // The high bit promises a further group, but the datagram ends here.
    EXPECT_EQ(Receive({low, high, 0x80}), nullptr);
}

TEST_F(NetworkSerialization, DirtyMaskMemberForcesAndReceivesTheMask)
{
    Reflection()->SetNetworkTypeTable(HostTable());
    MXReflectedDataType* statusType = MXNetTest_Status::GetReflectedDataType();
    MXNetTest_Status status;
    // The score takes four bytes after the four of header and mask, hence 8. In the third case it
    // equals the default and is sent all the same, because the dirty mask asks for it; the
    // comparison alone would have left it out.
    const struct
    {
        uint32_t m_ulDirty;
        uint32_t m_ulScore;
        std::size_t m_ulBytes;
        uint32_t m_ulReceivedMask;
    } cases[] = {
        {0, 0, 4, 0},                            // equal to a default object: header and a zero mask
        {0, 5, 8, 0x1},                          // only the score
        {0x1, 0, 8, 0x1},                        // the score marked as changed, back at its initial 0
        {0xFFFFFFFFu, 0, 4 + 4 + 4 + 1, 0xFFFF}, // everything, the mask travels as u16
    };
    for (const auto& c : cases)
    {
        status.m_ulDirty = c.m_ulDirty;
        status.m_ulScore = c.m_ulScore;
        const std::vector<uint8_t> bytes = Send(&status, statusType);
        EXPECT_EQ(bytes.size(), c.m_ulBytes) << c.m_ulDirty;
        MXNetTest_Status target;
        // This differs from the default of 1.5, so it shows whether the speed was overwritten or
        // left as the receiver had it.
        target.m_fSpeed = 7.0f;
        ASSERT_EQ(Receive(bytes, nullptr, &target), &target);
        EXPECT_EQ(target.m_ulDirty, c.m_ulReceivedMask);
        EXPECT_EQ(target.m_ulScore, c.m_ulScore);
        // Bit 0x2 is the speed, as the dirty-mask member itself is not counted.
        EXPECT_EQ(target.m_fSpeed, c.m_ulReceivedMask & 0x2 ? 1.5f : 7.0f)
            << "unsent members keep the receiver's values";
    }
    // Null objects and types outside the table travel as the bare header.
    EXPECT_EQ(Send(nullptr, statusType), (std::vector<uint8_t>{0xFF, 0xFF}));
    EXPECT_EQ(Receive({0xFF, 0xFF}), nullptr);
}

TEST_F(NetworkSerialization, ReceivedObjectsReplaceAndDestroyWhatPointersHeld)
{
    Reflection()->SetNetworkTypeTable(HostTable());
    MXNetTest_Packet source;
    source.m_pOwned = new MXNetTest_Item();
    source.m_pOwned->m_iCount = 4;
    source.m_apOwned = {new MXNetTest_Item()};
    const std::vector<uint8_t> bytes = Send(&source, PacketType());

    // Read after the source is built and encoded, so the source's own three items are already part
    // of the baseline.
    const int before = MXNetTest_Item::s_iLive;
    MXNetTest_Packet target;
    // The target starts with an item behind the pointer and two in the array, where the datagram
    // brings one for each. Overwriting the pointers without destroying these would leak three
    // items and raise the count below.
    target.m_pOwned = new MXNetTest_Item();
    target.m_apOwned = {new MXNetTest_Item(), new MXNetTest_Item()};
    ASSERT_EQ(Receive(bytes, nullptr, &target), &target);
    EXPECT_EQ(target.m_pOwned->m_iCount, 4);
    EXPECT_EQ(target.m_apOwned.size(), 1u);
    // The target's own embedded item and the two received ones: the three it held before are gone.
    EXPECT_EQ(MXNetTest_Item::s_iLive, before + 1 + 2);
}

TEST_F(NetworkSerialization, MalformedDatagramsAreDropped)
{
    Reflection()->SetNetworkTypeTable(HostTable());
    MXNetTest_Actor actor("Echo");
    // Set again now that Echo exists, because HostTable lists just the objects alive when it is
    // called.
    Reflection()->SetNetworkTypeTable(HostTable());
    MXNetTest_Packet source;
    source.m_ulSequence = 1;
    source.m_strText = "abc";
    source.m_pOwned = new MXNetTest_Item();
    source.m_afValues = {1.0f};
    source.m_pActor = &actor;
    const std::vector<uint8_t> valid = Send(&source, PacketType());
    const uint16_t otherIndex = MXNetTest_Other::GetReflectedDataType()->GetNetworkTypeIndex();
    const uint16_t linkIndex = MXNetTest_Link::GetReflectedDataType()->GetNetworkTypeIndex();

    // Datagrams built field by field: header 0 (packet), u16 mask (16 members), then the members it names.
    const auto packetWith = [](uint32_t mask, std::vector<uint8_t> members)
    {
        members.insert(members.begin(), {0, 0, static_cast<uint8_t>(mask), static_cast<uint8_t>(mask >> 8)});
        return members;
    };
    const uint32_t ownedBit = 1u << 6;
    const uint32_t ownedArrayBit = 1u << 7;
    const uint32_t floatsBit = 1u << 11;
    const uint32_t textBit = 1u << 2;
    const uint32_t actorBit = 1u << 12;
    const uint32_t nextBit = 1u << 14;
    std::vector<uint8_t> deep;
    // Each level is four bytes, a header and a mask with the next-packet bit alone, so the
    // following level starts where its pointer is read. The final 0xFF 0xFF is a valid null, which
    // leaves the depth of 300 as the one reason to drop it.
    for (int i = 0; i < 300; ++i)
    {
        const std::vector<uint8_t> level = packetWith(nextBit, {});
        deep.insert(deep.end(), level.begin(), level.end());
    }
    deep.push_back(0xFF);
    deep.push_back(0xFF);
    MXNetTest_RawPointers raw;
    // Any address will do. Encoding it works, so the refusal has to come from the receiver.
    raw.m_apRaw = {&raw};
    const std::vector<uint8_t> rawPointers = Send(&raw, MXNetTest_RawPointers::GetReflectedDataType());

    const struct
    {
        const char* m_szName;
        // The numbers are little-endian: 0x00, 0x7F is index 0x7F00, or 32512. The mismatched
        // objects come with all eight bytes of their value, so they fail by type and not by
        // length. A length of 3 cannot hold whole four-byte floats. The truncated datagram loses
        // its actor reference and the last byte of the float before it.
        std::vector<uint8_t> m_aBytes;
        // A part of the expected warning. It ties each case to its own reason, since a null result
        // alone would also appear if the datagram failed for some other cause.
        const char* m_szWarning;
    } cases[] = {
        {"type index beyond the table", {0x00, 0x7F}, "Invalid reflected data type index '32512'"},
        {"truncated", std::vector<uint8_t>(valid.begin(), valid.end() - 3), "Dropped"},
        {"object of another type for an owned pointer",
         packetWith(ownedBit, {static_cast<uint8_t>(otherIndex), 0, 1, 2, 3, 4, 5, 6, 7, 8}),
         "was sent for a pointer"},
        {"object of another type in an owned array",
         packetWith(ownedArrayBit, {1, 0, 0, 0, static_cast<uint8_t>(otherIndex), 0, 1, 2, 3, 4, 5, 6, 7, 8}),
         "was sent for a pointer"},
        {"element count beyond the datagram", packetWith(ownedArrayBit, {0xFF, 0xFF, 0xFF, 0x7F, 0, 0}),
         "count larger"},
        {"byte length beyond the datagram", packetWith(floatsBit, {0xFF, 0xFF, 0xFF, 0xFF}), "count larger"},
        {"byte length that splits an element", packetWith(floatsBit, {3, 0, 0, 0, 1, 2, 3}), "whole number"},
        {"text without its end", packetWith(textBit, {'a', 'b'}), "text without its end"},
        {"owned objects nested without end", deep, "nested too deeply"},
        {"pointer values from a peer", rawPointers, "cannot be received"},
        {"cross-reference to a type without network index",
         {static_cast<uint8_t>(linkIndex), static_cast<uint8_t>(linkIndex >> 8), 0, 0},
         "Type 'MXNetTest_Stranger' needs to be tagged as network relevant"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        MXTestLog log;
        // The source keeps its items alive through the loop, so the count is compared with this
        // value and not with zero.
        const int items = MXNetTest_Item::s_iLive;
        // Starts as a real type to show that a dropped datagram resets it to null and does not
        // leave it as it was.
        MXReflectedDataType* type = PacketType();
        EXPECT_EQ(Receive(c.m_aBytes, &type), nullptr);
        EXPECT_EQ(type, nullptr);
        // Exactly one matching warning, also for the nested packets, where the failure has to pass
        // back through many levels without being reported at each.
        EXPECT_EQ(log.Count(MX_LOG_WARNING, c.m_szWarning), 1);
        EXPECT_EQ(MXNetTest_Item::s_iLive, items) << "nothing created for a dropped datagram survives";
    }

    // A cross-reference index the joiner's table does not have arrives as null; the datagram stands.
    MXTestLog log;
    // The bytes 0x34, 0x12 are index 0x1234, or 4660. An unknown object costs just its reference,
    // whereas a target type without a network index, as in the link case above, drops the whole
    // datagram.
    std::vector<uint8_t> unknownActor = packetWith(actorBit, {0x34, 0x12});
    MXReflectedDataType* type = nullptr;
    auto* received = static_cast<MXNetTest_Packet*>(Receive(unknownActor, &type));
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->m_pActor, nullptr);
    // The warning says which object of which type, not the reader's insides.
    EXPECT_EQ(log.Count(MX_LOG_WARNING, "names object 4660 of type 'MXNetTest_Actor', beyond the host's"), 1);
    DestroyReceived(received, type);

    // A caller that names the type it expects gets nothing decoded into its object from another type.
    MXNetTest_Other other;
    other.m_uqValue = 0x0102030405060708ull;
    MXNetTest_Packet into;
    into.m_ulSequence = 77;
    type = nullptr;
    // The header names MXNetTest_Other while the caller expects a packet. The types have to be
    // compared before anything is written, which the untouched sequence number of 77 confirms.
    EXPECT_EQ(Receive(Send(&other, MXNetTest_Other::GetReflectedDataType()), &type, &into, PacketType()),
              nullptr);
    EXPECT_EQ(type, nullptr);
    EXPECT_EQ(into.m_ulSequence, 77u);
    EXPECT_EQ(
        log.Count(MX_LOG_WARNING, "a 'MXNetTest_Other' was sent where a 'MXNetTest_Packet' was expected"), 1);
}

TEST_F(NetworkSerialization, DecoderTakesOnlyTheBytesTheDatagramCovers)
{
    Reflection()->SetNetworkTypeTable(HostTable());
    MXNetTest_Packet source;
    source.m_strText = "text";
    source.m_wstrWide = u"wide";
    source.m_astrWords = {"one", "two"};
    source.m_afValues = {1.0f, 2.0f};
    const std::vector<uint8_t> datagram = Send(&source, PacketType());
    std::vector<uint8_t> bytes = datagram;
    // The decoder is not told where the datagram ends and has to find out from the content. A
    // megabyte of other bytes behind it means that reading ahead would succeed and show up in the
    // counters.
    bytes.resize(datagram.size() + (1u << 20), 0xAB); // the next datagrams, or anything else
    archive_test::tCountingStream stream(bytes);
    MXReflectedDataType* type = nullptr;
    // Called directly because Receive makes its own stream, which does not count.
    auto* received = static_cast<MXNetTest_Packet*>(
        Reflection()->DeserializeNetwork(&stream, nullptr, nullptr, &type, true));
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->m_astrWords, (MXArray<std::string>{"one", "two"}));
    // Checked together with the position below: a decoder that read ahead and then moved back
    // would end at the right place but would have read too many bytes.
    EXPECT_EQ(stream.m_uqBytesRead, datagram.size());
    EXPECT_EQ(static_cast<std::size_t>(stream.Tell()), datagram.size());
    DestroyReceived(received, type);
}

TEST_F(NetworkSerialization, EveryTruncationAndByteCorruptionIsDroppedOrDecodedSafely)
{
    MXNetTest_Actor actor("Foxtrot");
    Reflection()->SetNetworkTypeTable(HostTable());
    // Fills nearly every kind of member, so that damage can land in counts, lengths, text, nested
    // headers and references alike.
    MXNetTest_Packet source;
    source.m_ulSequence = 3;
    source.m_strText = "text";
    source.m_wstrWide = u"wide";
    source.m_Embedded.m_strLabel = "embedded";
    source.m_pOwned = new MXNetTest_Item();
    source.m_apOwned = {new MXNetTest_Item()};
    source.m_aInline.resize(1);
    source.m_astrWords = {"w"};
    source.m_awstrWide = {u"x"};
    source.m_afValues = {2.0f};
    source.m_pActor = &actor;
    source.m_apActors = {&actor};
    const std::vector<uint8_t> valid = Send(&source, PacketType());
    int decoded = 0;
    int dropped = 0;
    // Either outcome is accepted for a damaged copy, since a changed value byte can still make a
    // valid datagram. What is tested is that decoding returns at all and that the result can be
    // destroyed.
    const auto attempt = [&](const std::vector<uint8_t>& bytes)
    {
        MXReflectedDataType* type = nullptr;
        void* object = Receive(bytes, &type);
        (object ? decoded : dropped) += 1;
        DestroyReceived(object, type);
    };
    MXForEachDamagedCopy(valid, attempt);
    // Its null reference to a type without a network index brings that path of the decoder into
    // the sweep as well.
    MXNetTest_Link link;
    MXForEachDamagedCopy(Send(&link, MXNetTest_Link::GetReflectedDataType()), attempt);
    // Both results must occur. If everything were dropped, or everything decoded, the sweep would
    // have missed one of the two paths.
    EXPECT_GT(decoded, 0);
    EXPECT_GT(dropped, 0);
}

TEST_F(NetworkSerialization, DatagramsOfEveryShapeMatchTheirBytes)
{
    MXNetTest_Actor actor("Golf");
    Reflection()->SetNetworkTypeTable(HostTable());
    // The host's own table maps each local index to itself.
    const uint16_t actorIndex =
        static_cast<uint16_t>(MXNetTest_Actor::GetReflectedDataType()->GetXRefIndex(&actor));
    // The index depends on which objects exist, so the expected bytes are computed from it, low
    // byte first.
    const uint8_t a0 = static_cast<uint8_t>(actorIndex);
    const uint8_t a1 = static_cast<uint8_t>(actorIndex >> 8);

    // Every member kind of a sparse type with a two-byte mask; unchanged members (health, position, next)
    // are left out, the opaque pointer is announced but carries nothing.
    MXNetTest_Packet packet;
    packet.m_ulSequence = 0x11223344u;
    packet.m_strText = "hi";
    packet.m_wstrWide = u"A";
    packet.m_Embedded.m_strLabel = "e";
    packet.m_Embedded.m_iCount = 2;
    packet.m_pOwned = new MXNetTest_Item();
    packet.m_pOwned->m_strLabel = "o";
    packet.m_pOwned->m_iCount = 3;
    packet.m_apOwned = {new MXNetTest_Item()};
    packet.m_apOwned[0]->m_iCount = -1;
    packet.m_aInline.resize(1);
    packet.m_aInline[0].m_strLabel = "i";
    packet.m_aInline[0].m_iCount = 4;
    packet.m_astrWords = {"a", "bc"};
    packet.m_awstrWide = {u"z"};
    packet.m_afValues = {1.0f};
    packet.m_pActor = &actor;
    packet.m_apActors = {&actor, nullptr};
    packet.m_pOpaque = &packet;
    // Bits 1, 4 and 14 are missing, which gives 0xBFED and the bytes 0xED, 0xBF. Bit 15 is the
    // opaque pointer: it is set because the pointer is not null, yet no bytes follow for it.
    const uint16_t mask = (1u << 0) | (1u << 2) | (1u << 3) | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 8) |
                          (1u << 9) | (1u << 10) | (1u << 11) | (1u << 12) | (1u << 13) | (1u << 15);
    // Text ends with a zero of its own character width, one byte or two. Arrays of objects, texts
    // and references start with an element count, but the plain float array starts with its length
    // in bytes, 4 for one float. Items carry the header 1, 0 just where a pointer leads to them;
    // embedded and inline ones go without, as their type is known from the declaration.
    const std::vector<uint8_t> packetBytes = {
        0x00,
        0x00, // type index 0
        uint8_t(mask),
        uint8_t(mask >> 8), // u16 mask
        0x44,
        0x33,
        0x22,
        0x11, // sequence
        'h',
        'i',
        0, // text
        'A',
        0,
        0,
        0, // wide text
        'e',
        0,
        2,
        0,
        0,
        0, // embedded item, no header
        0x01,
        0x00,
        'o',
        0,
        3,
        0,
        0,
        0, // owned item with header
        1,
        0,
        0,
        0,
        0x01,
        0x00,
        0,
        0xFF,
        0xFF,
        0xFF,
        0xFF, // owned array: count, items with header
        1,
        0,
        0,
        0,
        'i',
        0,
        4,
        0,
        0,
        0, // inline array: count, items without header
        2,
        0,
        0,
        0,
        'a',
        0,
        'b',
        'c',
        0, // text array
        1,
        0,
        0,
        0,
        'z',
        0,
        0,
        0, // wide text array
        4,
        0,
        0,
        0,
        0x00,
        0x00,
        0x80,
        0x3F, // plain array: byte length, bytes
        a0,
        a1, // cross-reference
        2,
        0,
        0,
        0,
        a0,
        a1,
        0xFF,
        0xFF, // cross-reference array
    };
    EXPECT_EQ(Send(&packet, PacketType()), packetBytes);
    MXReflectedDataType* type = nullptr;
    // Decodes the bytes written by hand and not the encoder's output, so a mistake made alike in
    // both directions cannot hide.
    auto* received = static_cast<MXNetTest_Packet*>(Receive(packetBytes, &type));
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->m_ulSequence, 0x11223344u);
    EXPECT_EQ(received->m_fHealth, 100.0f);
    EXPECT_EQ(received->m_strText, "hi");
    EXPECT_EQ(received->m_wstrWide, u"A");
    EXPECT_EQ(received->m_Embedded.m_iCount, 2);
    ASSERT_NE(received->m_pOwned, nullptr);
    EXPECT_EQ(received->m_pOwned->m_strLabel, "o");
    ASSERT_EQ(received->m_apOwned.size(), 1u);
    EXPECT_EQ(received->m_apOwned[0]->m_iCount, -1);
    ASSERT_EQ(received->m_aInline.size(), 1u);
    EXPECT_EQ(received->m_aInline[0].m_iCount, 4);
    EXPECT_EQ(received->m_astrWords, (MXArray<std::string>{"a", "bc"}));
    EXPECT_EQ(received->m_awstrWide, (MXArray<std::u16string>{u"z"}));
    EXPECT_EQ(received->m_afValues, (MXArray<float>{1.0f}));
    EXPECT_EQ(received->m_pActor, &actor);
    EXPECT_EQ(received->m_apActors, (MXArray<MXNetTest_Actor*>{&actor, nullptr}));
    EXPECT_EQ(received->m_pOpaque, nullptr);
    DestroyReceived(received, type);

    // A dirty-mask member of all bits sends every member; the receiver keeps the mask as it travelled.
    MXNetTest_Status status;
    status.m_ulDirty = 0xFFFFFFFFu;
    status.m_ulScore = 7;
    status.m_strMood = "ok";
    // Type index 4, the mask 0xFFFF, score 7, speed 1.5 (0x3FC00000) and the mood. The speed is at
    // its default and is sent nevertheless. Mask bits without a member add nothing.
    const std::vector<uint8_t> statusBytes = {4,    0,    0xFF, 0xFF, 7,   0,   0, 0,
                                              0x00, 0x00, 0xC0, 0x3F, 'o', 'k', 0};
    EXPECT_EQ(Send(&status, MXNetTest_Status::GetReflectedDataType()), statusBytes);
    auto* receivedStatus = static_cast<MXNetTest_Status*>(Receive(statusBytes, &type));
    ASSERT_NE(receivedStatus, nullptr);
    // The sender's 32 bits come back as 16, because the mask of a type this small travels in two
    // bytes.
    EXPECT_EQ(receivedStatus->m_ulDirty, 0x0000FFFFu);
    EXPECT_EQ(receivedStatus->m_ulScore, 7u);
    EXPECT_EQ(receivedStatus->m_strMood, "ok");
    DestroyReceived(receivedStatus, type);

    // The other shapes; what is received encodes to the same bytes again.
    MXNetTest_Item item;
    item.m_strLabel = "L";
    item.m_iCount = 5;
    tByteObject<17> seventeen;
    // Bit 16 falls into the third group, which covers bits 14 to 20, as its bit 2, hence 0x04. The
    // two lower groups are empty but must be sent as 0x80 to say that more follows.
    seventeen.m_aucBytes[16] = 9;
    tByteObject<33> thirtyThree;
    thirtyThree.m_aucBytes[0] = 1;
    // Type index 8 and then the members at once, the first being 1. Filling up to 35 bytes adds
    // the 32 zeros that a mask would have saved.
    std::vector<uint8_t> noMask = {8, 0, 1};
    noMask.resize(2 + 33, 0);
    const struct
    {
        const char* m_szName;
        const void* m_pObject;
        MXReflectedDataType* m_pType;
        bool m_bWithHeader;
        std::vector<uint8_t> m_aBytes;
    } cases[] = {
        {"null object", nullptr, PacketType(), true, {0xFF, 0xFF}},
        {"type that is not sparse",
         &item,
         MXNetTest_Item::GetReflectedDataType(),
         true,
         {1, 0, 'L', 0, 5, 0, 0, 0}},
        {"without header", &item, MXNetTest_Item::GetReflectedDataType(), false, {'L', 0, 5, 0, 0, 0}},
        {"long mask, bit 16 in the third group",
         &seventeen,
         ByteType<17>(),
         true,
         {6, 0, 0x80, 0x80, 0x04, 9}},
        {"too many members for a mask", &thirtyThree, ByteType<33>(), true, noMask},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        EXPECT_EQ(Send(c.m_pObject, c.m_pType, c.m_bWithHeader), c.m_aBytes);
        // With a header the datagram names its type; without one the decoder has nothing else to
        // go by.
        MXReflectedDataType* given = c.m_bWithHeader ? nullptr : c.m_pType;
        type = nullptr;
        void* object = Receive(c.m_aBytes, &type, nullptr, given, c.m_bWithHeader);
        EXPECT_EQ(object == nullptr, c.m_pObject == nullptr);
        if (object)
        {
            // Encoding the received object again also catches a member that was decoded wrongly
            // but is not compared on its own.
            EXPECT_EQ(Send(object, type, c.m_bWithHeader), c.m_aBytes);
        }
        DestroyReceived(object, type);
    }
}

// Not sparse, so two objects with arrays of equal length encode to the same number of bytes
// whatever their values. The test below needs that to compare encodings byte by byte.
struct MXNetTest_Flags
{
    MX_DECLARE_REFLECTED_TYPE(MXNetTest_Flags)
    uint32_t m_ulBefore = 0xA1A1A1A1u;
    bool m_bFlag = false;
    uint8_t m_ucByte = 0;
    MXArray<bool> m_abFlags;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXNetTest_Flags, declaration)
{
    MX_MEMBER(declaration, m_ulBefore);
    MX_MEMBER(declaration, m_bFlag);
    MX_MEMBER(declaration, m_ucByte);
    MX_MEMBER(declaration, m_abFlags);
    declaration.TypeAttribute<MXAttribute_Network>();
}

// A peer may send any byte where a bool goes; taken as it stands it would be a bool the language does not
// have. Each such byte is received as true; a plain byte keeps its value.
TEST_F(NetworkSerialization, AnyByteButZeroSentForABoolIsReceivedAsTrue)
{
    // HostTable does not list this type, so the test sets a table with this one record, which
    // makes it index 0.
    tNetworkTypeRecord record;
    record.m_pType = MXNetTest_Flags::GetReflectedDataType();
    Reflection()->SetNetworkTypeTable({record});
    MXNetTest_Flags off;
    off.m_abFlags = {false, false};
    // A copy that then differs in three one-byte values, so the two encodings differ at just those
    // places.
    MXNetTest_Flags on = off;
    on.m_bFlag = true;
    on.m_ucByte = 1;
    on.m_abFlags[1] = true;
    const std::vector<uint8_t> a = Send(&off, MXNetTest_Flags::GetReflectedDataType());
    const std::vector<uint8_t> b = Send(&on, MXNetTest_Flags::GetReflectedDataType());
    ASSERT_EQ(a.size(), b.size());
    // The positions are found by comparison and not written down, so the test does not depend on
    // the layout. They come in member order: the flag, the byte, the second array element.
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            differing.push_back(i);
    ASSERT_EQ(differing.size(), 3u) << "the flag, the byte and the second element";

    // The lowest bit is clear in 0x02 and 0x80, so a decoder that looked at that bit alone would
    // take them for false.
    for (const uint8_t sent : {uint8_t(0x02), uint8_t(0x80), uint8_t(0xFF)})
    {
        SCOPED_TRACE(static_cast<int>(sent));
        // Starts from the encoding with everything off, so the first array element stays 0 and has
        // to arrive as false.
        std::vector<uint8_t> bytes = a;
        for (const std::size_t at : differing)
            bytes[at] = sent;
        MXReflectedDataType* type = nullptr;
        auto* received = static_cast<MXNetTest_Flags*>(Receive(bytes, &type));
        ASSERT_NE(received, nullptr);
        // Reads the stored byte itself. Comparing the bool with true could hide a byte such as
        // 0x02, and taking the flag by reference avoids looking at a copy.
        const auto byteOf = [](const bool& flag)
        {
            uint8_t byte = 0;
            std::memcpy(&byte, &flag, 1);
            return byte;
        };
        EXPECT_EQ(byteOf(received->m_bFlag), 1u);
        // The neighbouring integer received the same byte and must keep it, so the conversion
        // applies to bools and not to one-byte members in general.
        EXPECT_EQ(received->m_ucByte, sent);
        ASSERT_EQ(received->m_abFlags.size(), 2u);
        EXPECT_EQ(byteOf(received->m_abFlags[0]), 0u);
        EXPECT_EQ(byteOf(received->m_abFlags[1]), 1u);
        EXPECT_EQ(received->m_ulBefore, 0xA1A1A1A1u);
        DestroyReceived(received, type);
    }
}
