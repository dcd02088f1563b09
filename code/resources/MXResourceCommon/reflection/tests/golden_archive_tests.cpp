// Archives of every version built byte by byte from the format's description, not by our writer: the
// reader must take them, and the writer must produce the current version's bytes exactly. A round trip
// alone cannot see a writer and reader that are wrong the same way.
#include "ArchiveTestSupport.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace archive_test;

class MXGoldTest_Target : public MXXRefObject<MXGoldTest_Target>
{
    MX_DECLARE_REFLECTED_TYPE(MXGoldTest_Target)
    explicit MXGoldTest_Target(const char* name = "") : m_strName(name) {}
    std::string m_strName;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXGoldTest_Target, declaration)
{
    declaration.XRefKeys();
}

struct MXGoldTest_Item
{
    MX_DECLARE_REFLECTED_TYPE(MXGoldTest_Item)
    uint32_t m_ulCount = 0;
    std::string m_strLabel;
    MXGoldTest_Target* m_pTarget = nullptr;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXGoldTest_Item, declaration)
{
    MX_MEMBER(declaration, m_ulCount);
    MX_MEMBER(declaration, m_strLabel);
    MX_MEMBER(declaration, m_pTarget).With<MXAttribute_XRef>();
}

namespace
{
constexpr uint32_t kNull = 0xFFFFFFFFu;

struct tBytes
{
    std::vector<uint8_t> m_aBytes;

    template <typename T> tBytes& Put(T value)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        m_aBytes.insert(m_aBytes.end(), raw, raw + sizeof(T));
        return *this;
    }
    tBytes& U32(uint32_t value) { return Put(value); }
    tBytes& U64(uint64_t value) { return Put(value); }
    // A dynamic string: u32 length + 1, the characters, a 0 byte.
    tBytes& Text(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size() + 1));
        m_aBytes.insert(m_aBytes.end(), text.begin(), text.end());
        m_aBytes.push_back(0);
        return *this;
    }
    // Characters without terminator (cross-reference names).
    tBytes& Chars(const std::string& text)
    {
        m_aBytes.insert(m_aBytes.end(), text.begin(), text.end());
        return *this;
    }
};

// The layout-dependent fields of a member descriptor (offset, width, child code) are this build's own;
// everything else comes from the format: names, codes, order, indices.
struct tMemberInfo
{
    const char* m_szName;
    int32_t m_eCode;
    uint32_t m_ulPointerType; // object index of the pointee's descriptor, or kNull
};

std::vector<uint8_t> MemberRecord(const MXReflectedDataType* type, uint32_t index, const tMemberInfo& info,
                                  int32_t storedCode, uint32_t storedWidth)
{
    const MXReflectedPrimitive* live = type->GetMembers()[index];
    tBytes record;
    record.U32(1).Text(info.m_szName).U32(storedWidth).U32(static_cast<uint32_t>(storedCode));
    record.U32(static_cast<uint32_t>(live->m_eChildType)).U32(live->m_ulOffset).U32(index);
    record.U32(info.m_ulPointerType);
    return record.m_aBytes;
}

std::vector<uint8_t> DescriptorRecord(const MXReflectedDataType* type, const char* name,
                                      const std::vector<uint32_t>& members)
{
    tBytes record;
    record.U32(0).U32(type->GetSize()).Text(name).U32(static_cast<uint32_t>(members.size()));
    for (uint32_t member : members)
        record.U32(member);
    return record.m_aBytes;
}

struct tRecord
{
    uint32_t m_ulIndex;
    std::vector<uint8_t> m_aBytes;
};

struct tXRefEntry
{
    uint32_t m_ulIndex;
    uint32_t m_ulTypeId;
    std::string m_strName;
    MXGuid m_Guid;
};

// Header, records in the given order, then the object, data type and cross-reference tables.
std::vector<uint8_t> Assemble(int64_t version, const std::vector<tRecord>& records, uint32_t objectCount,
                              const std::vector<std::pair<uint32_t, uint32_t>>& typeTable,
                              const std::vector<tXRefEntry>& xrefs)
{
    tBytes archive;
    if (version > 0)
        archive.Put<int64_t>(-1).Put<int64_t>(version).U64(0);
    else
        archive.U64(0);
    std::vector<uint64_t> starts(objectCount, 0);
    std::vector<uint64_t> sizes(objectCount, 0);
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        starts[records[i].m_ulIndex] = archive.m_aBytes.size();
        archive.m_aBytes.insert(archive.m_aBytes.end(), records[i].m_aBytes.begin(),
                                records[i].m_aBytes.end());
        sizes[records[i].m_ulIndex] = records[i].m_aBytes.size();
    }
    const uint64_t tableOffset = archive.m_aBytes.size();
    std::memcpy(archive.m_aBytes.data() + (version > 0 ? 16 : 0), &tableOffset, sizeof(tableOffset));
    archive.U32(objectCount);
    for (uint64_t start : starts)
        archive.U64(start);
    for (uint64_t size : sizes)
        archive.U64(size);
    archive.U32(static_cast<uint32_t>(typeTable.size()));
    for (const auto& [id, descriptor] : typeTable)
        archive.U32(id).U32(descriptor);
    if (version > 0)
    {
        archive.U32(static_cast<uint32_t>(xrefs.size()));
        for (const tXRefEntry& xref : xrefs)
        {
            archive.U32(xref.m_ulIndex)
                .U32(xref.m_ulTypeId)
                .U32(static_cast<uint32_t>(xref.m_strName.size()));
            archive.Chars(xref.m_strName);
            if (version >= 2)
                archive.U64(xref.m_Guid.m_uqData1).U64(xref.m_Guid.m_uqData2);
        }
    }
    return archive.m_aBytes;
}

// A member record as the running program declares the member.
std::vector<uint8_t> DeclaredMemberRecord(const MXReflectedDataType* type, uint32_t index, tMemberInfo info)
{
    return MemberRecord(type, index, info, info.m_eCode, type->GetMembers()[index]->m_ulMemberSize);
}

// The descriptors of the two core types at the given object indices, and their members from `first` on (the
// core member type's seven, then the core type's three), in the order our writer stores them.
void AddCoreTypeRecords(std::vector<tRecord>& records, uint32_t coreDescriptor, uint32_t coreMemberDescriptor,
                        uint32_t first)
{
    MXReflectedDataType* core = Reflection()->GetCoreType();
    MXReflectedDataType* coreMember = Reflection()->GetCoreMemberType();
    std::vector<uint32_t> members(7);
    for (uint32_t i = 0; i < 7; ++i)
        members[i] = first + i;
    records.push_back({coreMemberDescriptor, DescriptorRecord(coreMember, "MXReflectedPrimitive", members)});
    const tMemberInfo primitive[] = {{"m_strName", 2, kNull},
                                     {"m_ulMemberSize", 16, kNull},
                                     {"m_eType", 4, kNull},
                                     {"m_eChildType", 4, kNull},
                                     {"m_ulOffset", 16, kNull},
                                     {"m_ulMemberIndex", 16, kNull},
                                     {"m_pPointerType", 19, coreDescriptor}};
    for (uint32_t i = 7; i-- > 0;)
        records.push_back({first + i, DeclaredMemberRecord(coreMember, i, primitive[i])});
    records.push_back({coreDescriptor,
                       DescriptorRecord(core, "MXReflectedDataTypeImpl", {first + 7, first + 8, first + 9})});
    const tMemberInfo dataType[] = {
        {"m_ulSize", 16, kNull}, {"m_strName", 2, kNull}, {"m_apMembers", 22, coreMemberDescriptor}};
    for (uint32_t i = 3; i-- > 0;)
        records.push_back({first + 7 + i, DeclaredMemberRecord(core, i, dataType[i])});
}

// One item whose target is reached only as a cross-reference, with the descriptors of every type used,
// in the order the writer takes objects from its queue (last queued first):
//   0 the item (type id 2)            1 its target (type id 3, no record)
//   2..5 descriptors of type ids 0..3 6..8 the target's members   9..11 the item's members
//   12..18 the core member type's members                        19..21 the core type's members
// `count` is the item's first member as stored: its code, width and value bytes.
std::vector<uint8_t> ItemArchive(int64_t version, int32_t countCode, uint32_t countWidth,
                                 const std::vector<uint8_t>& countBytes, const std::string& targetName,
                                 const MXGuid& targetGuid)
{
    MXReflectedDataType* item = MXGoldTest_Item::GetReflectedDataType();
    MXReflectedDataType* target = MXGoldTest_Target::GetReflectedDataType();
    const auto member = DeclaredMemberRecord;

    tBytes root;
    root.U32(2);
    root.m_aBytes.insert(root.m_aBytes.end(), countBytes.begin(), countBytes.end());
    root.Text("gold").U32(1);

    std::vector<tRecord> records;
    records.push_back({0, root.m_aBytes});
    records.push_back({5, DescriptorRecord(target, "MXGoldTest_Target", {6, 7, 8})});
    records.push_back({8, member(target, 2, {"m_ulLocalIndex", 16, kNull})});
    records.push_back({7, member(target, 1, {"m_XRefGUID", 24, kNull})});
    records.push_back({6, member(target, 0, {"m_strName", 2, kNull})});
    records.push_back({4, DescriptorRecord(item, "MXGoldTest_Item", {9, 10, 11})});
    records.push_back({11, member(item, 2, {"m_pTarget", 19, 5})});
    records.push_back({10, member(item, 1, {"m_strLabel", 2, kNull})});
    records.push_back({9, MemberRecord(item, 0, {"m_ulCount", countCode, kNull}, countCode, countWidth)});
    AddCoreTypeRecords(records, 2, 3, 12);
    return Assemble(version, records, 22, {{0, 2}, {1, 3}, {2, 4}, {3, 5}}, {{1, 3, targetName, targetGuid}});
}

template <typename T> std::vector<uint8_t> BytesOf(T value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}
} // namespace

TEST(ReflectionArchiveGolden, CurrentVersionIsWrittenAndReadExactly)
{
    MXGoldTest_Target anchor("Anchor");
    MXGoldTest_Item item;
    item.m_ulCount = 3;
    item.m_strLabel = "gold";
    item.m_pTarget = &anchor;
    const std::vector<uint8_t> golden =
        ItemArchive(2, 16, 4, BytesOf<uint32_t>(3), "Anchor", anchor.m_XRefGUID);
    EXPECT_EQ(Write(&item, MXGoldTest_Item::GetReflectedDataType()), golden);

    // Another object of the same name: the GUID decides.
    MXGoldTest_Target sameName("Anchor");
    MXReflectedDataType* type = MXGoldTest_Item::GetReflectedDataType();
    auto* read = static_cast<MXGoldTest_Item*>(Read(golden, &type));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_ulCount, 3u);
    EXPECT_EQ(read->m_strLabel, "gold");
    EXPECT_EQ(read->m_pTarget, &anchor);
    delete read;
}

// Plain members with padding between some of them: the record holds each declared value in declaration
// order and nothing of the padding, however the writer and reader group neighbouring members.
struct MXGoldTest_Packed
{
    MX_DECLARE_REFLECTED_TYPE(MXGoldTest_Packed)
    uint8_t m_ucSmall = 0;  // three bytes of padding follow
    uint32_t m_ulFirst = 0; // the next three lie side by side
    uint32_t m_ulSecond = 0;
    uint16_t m_usLast = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXGoldTest_Packed, declaration)
{
    MX_MEMBER(declaration, m_ucSmall);
    MX_MEMBER(declaration, m_ulFirst);
    MX_MEMBER(declaration, m_ulSecond);
    MX_MEMBER(declaration, m_usLast);
}

TEST(ReflectionArchiveGolden, PlainMembersAreStoredWithoutTheirPadding)
{
    MXReflectedDataType* packed = MXGoldTest_Packed::GetReflectedDataType();
    ASSERT_EQ(packed->GetMembers()[1]->m_ulOffset, 4u);
    ASSERT_EQ(packed->GetMembers()[3]->m_ulOffset, 12u);
    MXGoldTest_Packed object;
    // Padding that is not zero shows up wherever it would be copied.
    std::memset(static_cast<void*>(&object), 0xEE, sizeof(object));
    object.m_ucSmall = 0x11;
    object.m_ulFirst = 0x22222222u;
    object.m_ulSecond = 0x33333333u;
    object.m_usLast = 0x4444;

    //   0 the object (type id 2)   1..3 descriptors of type ids 0..2   4..7 its members
    //   8..14 the core member type's members   15..17 the core type's members
    tBytes root;
    root.U32(2).Put<uint8_t>(0x11).U32(0x22222222u).U32(0x33333333u).Put<uint16_t>(0x4444);
    std::vector<tRecord> records;
    records.push_back({0, root.m_aBytes});
    records.push_back({3, DescriptorRecord(packed, "MXGoldTest_Packed", {4, 5, 6, 7})});
    records.push_back({7, DeclaredMemberRecord(packed, 3, {"m_usLast", 14, kNull})});
    records.push_back({6, DeclaredMemberRecord(packed, 2, {"m_ulSecond", 16, kNull})});
    records.push_back({5, DeclaredMemberRecord(packed, 1, {"m_ulFirst", 16, kNull})});
    records.push_back({4, DeclaredMemberRecord(packed, 0, {"m_ucSmall", 12, kNull})});
    AddCoreTypeRecords(records, 1, 2, 8);
    const std::vector<uint8_t> golden = Assemble(2, records, 18, {{0, 1}, {1, 2}, {2, 3}}, {});
    EXPECT_EQ(Write(&object, packed), golden);

    MXReflectedDataType* type = packed;
    auto* read = static_cast<MXGoldTest_Packed*>(Read(golden, &type));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_ucSmall, 0x11);
    EXPECT_EQ(read->m_ulFirst, 0x22222222u);
    EXPECT_EQ(read->m_ulSecond, 0x33333333u);
    EXPECT_EQ(read->m_usLast, 0x4444);
    delete read;
}

TEST(ReflectionArchiveGolden, OlderVersionsAndMembersStoredAsAnotherType)
{
    MXGoldTest_Target anchor("Anchor");
    // A GUID nobody has: version 2 falls back to the name; version 1 has only the name.
    const MXGuid unknown{0x0123456789ABCDEFull, 0x0FEDCBA987654321ull};
    const struct
    {
        const char* m_szName;
        std::vector<uint8_t> m_aBytes;
        uint32_t m_ulCount;
        MXGoldTest_Target* m_pTarget;
    } cases[] = {
        // Stored as a float, read into the unsigned member by conversion; cross-reference by name.
        {"version 2, float", ItemArchive(2, 5, 4, BytesOf<float>(3.75f), "Anchor", unknown), 3, &anchor},
        {"version 1, float", ItemArchive(1, 5, 4, BytesOf<float>(7.5f), "Anchor", unknown), 7, &anchor},
        // No header, records from offset 8, no cross-reference table: the target stays null.
        {"version 0, uint16", ItemArchive(0, 14, 2, BytesOf<uint16_t>(515), "Anchor", unknown), 515, nullptr},
        {"version 0, int64", ItemArchive(0, 17, 8, BytesOf<int64_t>(40000), "", unknown), 40000, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        MXReflectedDataType* type = MXGoldTest_Item::GetReflectedDataType();
        auto* read = static_cast<MXGoldTest_Item*>(Read(c.m_aBytes, &type));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(type, MXGoldTest_Item::GetReflectedDataType());
        EXPECT_EQ(read->m_ulCount, c.m_ulCount);
        EXPECT_EQ(read->m_strLabel, "gold");
        EXPECT_EQ(read->m_pTarget, c.m_pTarget);
        delete read;
    }
}

// Owns its parts the way game types do: its destructor frees them.
struct MXGoldTest_Part
{
    MX_DECLARE_REFLECTED_TYPE(MXGoldTest_Part)
    MXGoldTest_Part() { ++s_iLive; }
    ~MXGoldTest_Part() { --s_iLive; }
    MXGoldTest_Part(const MXGoldTest_Part&) = delete;
    MXGoldTest_Part& operator=(const MXGoldTest_Part&) = delete;
    uint32_t m_ulValue = 0;
    static inline int s_iLive = 0;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXGoldTest_Part, declaration)
{
    MX_MEMBER(declaration, m_ulValue);
}

struct MXGoldTest_Holder
{
    MX_DECLARE_REFLECTED_TYPE(MXGoldTest_Holder)
    MXGoldTest_Holder() = default;
    ~MXGoldTest_Holder()
    {
        delete m_pFirst;
        delete m_pSecond;
        for (MXGoldTest_Part* part : m_apParts)
            delete part;
    }
    MXGoldTest_Holder(const MXGoldTest_Holder&) = delete;
    MXGoldTest_Holder& operator=(const MXGoldTest_Holder&) = delete;
    uint32_t m_ulCount = 0; // pointers must not sit at offset 0
    MXGoldTest_Part* m_pFirst = nullptr;
    MXGoldTest_Part* m_pSecond = nullptr;
    MXArray<MXGoldTest_Part*> m_apParts;
};
MX_IMPLEMENT_REFLECTED_TYPE(MXGoldTest_Holder, declaration)
{
    MX_MEMBER(declaration, m_ulCount);
    MX_MEMBER(declaration, m_pFirst);
    MX_MEMBER(declaration, m_pSecond);
    MX_MEMBER(declaration, m_apParts);
}

namespace
{
// A holder (object 0, type id 2) and two parts (objects 1 and 2, type id 3), with the pointers naming the
// given object indices:
//   3..6 descriptors of type ids 0..3   7 the part's member   8..11 the holder's members
//   12..18 the core member type's members   19..21 the core type's members
std::vector<uint8_t> HolderArchive(uint32_t first, uint32_t second, const std::vector<uint32_t>& parts)
{
    MXReflectedDataType* holder = MXGoldTest_Holder::GetReflectedDataType();
    MXReflectedDataType* part = MXGoldTest_Part::GetReflectedDataType();
    const auto member = DeclaredMemberRecord;

    tBytes root;
    root.U32(2).U32(5).U32(first).U32(second).U32(static_cast<uint32_t>(parts.size()));
    for (uint32_t index : parts)
        root.U32(index);
    std::vector<tRecord> records;
    records.push_back({0, root.m_aBytes});
    records.push_back({1, tBytes().U32(3).U32(11).m_aBytes});
    records.push_back({2, tBytes().U32(3).U32(22).m_aBytes});
    records.push_back({6, DescriptorRecord(part, "MXGoldTest_Part", {7})});
    records.push_back({7, member(part, 0, {"m_ulValue", 16, kNull})});
    records.push_back({5, DescriptorRecord(holder, "MXGoldTest_Holder", {8, 9, 10, 11})});
    records.push_back({8, member(holder, 0, {"m_ulCount", 16, kNull})});
    records.push_back({9, member(holder, 1, {"m_pFirst", 19, 6})});
    records.push_back({10, member(holder, 2, {"m_pSecond", 19, 6})});
    records.push_back({11, member(holder, 3, {"m_apParts", 22, 6})});
    AddCoreTypeRecords(records, 3, 4, 12);
    return Assemble(2, records, 22, {{0, 3}, {1, 4}, {2, 5}, {3, 6}}, {});
}
} // namespace

TEST(ReflectionArchiveGolden, AnOwnedGraphGivingAnObjectTwoOwnersIsRefused)
{
    const struct
    {
        const char* m_szName;
        uint32_t m_ulFirst;
        uint32_t m_ulSecond;
        std::vector<uint32_t> m_aulParts;
        bool m_bRefused;
    } cases[] = {
        {"each part one owner", 1, 2, {kNull}, false},
        {"two pointers, one part", 1, 1, {}, true},
        {"a pointer and an array element", 2, kNull, {1, 2}, true},
        {"one array, the part twice", kNull, kNull, {1, 2, 1}, true},
        // Not a part: the pointer stays null.
        {"the root as a part", 0, 1, {}, false},
        {"a descriptor as a part", 4, 1, {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        MXTestLog log;
        MXReflectedDataType* type = MXGoldTest_Holder::GetReflectedDataType();
        auto* read = static_cast<MXGoldTest_Holder*>(
            ReadOwnedGraph(HolderArchive(c.m_ulFirst, c.m_ulSecond, c.m_aulParts), &type));
        EXPECT_EQ(read == nullptr, c.m_bRefused);
        EXPECT_EQ(log.Count("would have a second owner"), c.m_bRefused ? 1 : 0);
        if (read && c.m_ulFirst == 1)
        {
            ASSERT_NE(read->m_pFirst, nullptr);
            EXPECT_EQ(read->m_pFirst->m_ulValue, 11u);
            ASSERT_NE(read->m_pSecond, nullptr);
            EXPECT_EQ(read->m_pSecond->m_ulValue, 22u);
        }
        delete read; // a second owner would free its part twice here
        EXPECT_EQ(MXGoldTest_Part::s_iLive, 0) << "nothing read outlives the refusal";
    }
}
