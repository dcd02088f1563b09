/*
 * Describes types and their members at run time and works on objects through those descriptions:
 * it finds keys and attributes, compares objects and checks default ones. A description first
 * collects members and attributes; SealDeclaration then derives the dirty indices, the always-sent
 * mask, the local index offset and the first key members that later lookups read. Access to an
 * object goes through member offsets, so an object passed in must be of the described type. The
 * two core types are registered here with the members that archives store, and a locked,
 * process-wide set records which types may stand in for which layout.
 */
#include "Reflection/MXReflectedDataTypeImpl.h"
#include "Reflection/MXLayoutView.h"

#include "Foundation/MXError.h"
#include "Foundation/MXStringFormat.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXCloneSteps.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "TypeManager/MXTypeInfo.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <shared_mutex>
#include <utility>

namespace
{
// Indexed by type code, in bytes inside a live object: a dynamic string or array counts its
// 32-byte holder, not its contents. Zero marks a width that has to come from the nested type or
// the child code.
constexpr uint32_t kFixedWidths[] = {
    0,  // unused
    0,  // 1 nested: the nested type's size
    32, // 2 dynamic string
    8,  // 3 static string
    4,  // 4 enumeration
    4,  // 5 float
    8,  // 6 double
    8,  // 7 vector2
    12, // 8 vector3
    16, // 9 vector4
    4,  // 10 colour
    1,  // 11 int8
    1,  // 12 uint8
    2,  // 13 int16
    2,  // 14 uint16
    4,  // 15 int32
    4,  // 16 uint32
    8,  // 17 int64
    8,  // 18 uint64
    8,  // 19 pointer
    0,  // 20 sized as child: the child code's width
    32, // 21 array of values
    32, // 22 array of pointers
    8,  // 23 opaque pointer
    16, // 24 GUID
    32, // 25 dynamic wide string
    8,  // 26 plain 8-byte value
};
static_assert(std::size(kFixedWidths) == REFLECTED_NONE, "one width per code 0 to 26");

// Returns the first match in the order the attributes were added, counting a derived attribute
// class as a match, so adding order decides between two candidates.
MXAttribute* FindAttribute(const std::vector<MXAttribute*>& attributes, const MXTypeInfo* attributeClass)
{
    if (!attributeClass)
        return nullptr;
    for (MXAttribute* attribute : attributes)
    {
        const MXTypeInfo* type = attribute->GetType();
        if (type == attributeClass || (type && type->IsDerivedFrom(attributeClass)))
            return attribute;
    }
    return nullptr;
}

template <typename A> bool Carries(const MXReflectedPrimitive* member)
{
    return member->HasAttribute<A>();
}

const MXReflectedPrimitive* ScanFirstKey(const MXArray<MXReflectedPrimitive*>& members, eReflectedType type)
{
    for (const MXReflectedPrimitive* member : members)
    {
        if (member->m_eType == type && Carries<MXAttribute_XRefKey>(member))
            return member;
    }
    return nullptr;
}

bool IsFillPattern(const std::byte* bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](std::byte b) { return b == std::byte{0xCD}; });
}
} // namespace

// Nested and child-sized members take their width from elsewhere. The child code is passed on as
// the type, so code 20 with child 8 gives 12, and with a nested child the nested type's size.
// Codes outside 1 to 26 give 0.
uint32_t MXGetReflectedMemberWidth(int32_t type, int32_t childType, const MXReflectedDataType* nestedType)
{
    if (type == REFLECTED_NESTED)
        return nestedType ? nestedType->GetSize() : 0;
    if (type == REFLECTED_SIZED_AS_CHILD)
        return childType == REFLECTED_SIZED_AS_CHILD ? 0
                                                     : MXGetReflectedMemberWidth(childType, 0, nestedType);
    if (type < 1 || type >= REFLECTED_NONE)
        return 0;
    return kFixedWidths[type];
}

// --- Members -------------------------------------------------------------------------------------------

MXReflectedPrimitive::MXReflectedPrimitive() = default;

MXReflectedPrimitive::~MXReflectedPrimitive()
{
    for (MXAttribute* attribute : m_apAttributes)
        delete attribute;
}

// A pointer with a dynamic type member keeps its pointee's type in the object itself, and that may
// be null. Without an object only the declared type can be given.
MXReflectedDataType* MXReflectedPrimitive::GetPointerType(const void* object) const
{
    if (m_pDynamicTypeMember && object)
    {
        MXReflectedDataType* type = nullptr;
        std::memcpy(&type, m_pDynamicTypeMember->GetAddress(object), sizeof(type));
        return type;
    }
    return m_pPointerType;
}

MXAttribute* MXReflectedPrimitive::GetAttribute(const MXTypeInfo* attributeClass) const
{
    return FindAttribute(m_apAttributes, attributeClass);
}

void MXReflectedPrimitive::AddAttribute(MXAttribute* attribute)
{
    m_apAttributes.push_back(attribute);
}

// --- Types ---------------------------------------------------------------------------------------------

MXReflectedDataType::MXReflectedDataType() = default;

// Owns its attributes, members, object constructor and clone steps, but not the types its members
// point at. The archive reader has to allow for this: it empties a stored type's member list
// before destroying the type, because there the read context owns the members.
MXReflectedDataType::~MXReflectedDataType()
{
    for (MXAttribute* attribute : m_apTypeAttributes)
        delete attribute;
    for (MXReflectedPrimitive* member : m_apMembers)
        delete member;
    delete m_pObjectConstructor;
    delete m_pCloneSteps.load();
}

// Sealing sets the offset from a uint32 member tagged as key, so a sealed type without one has no
// place for the index and ends in the fatal error.
void MXReflectedDataType::SetXRefIndex(void* object, int32_t index) const
{
    if (m_iLocalIndexOffset < 0)
        MXFatal("Tried to instantiate an XREF object '%s', but no index was specified.\nThis is probably "
                "caused by "
                "someone declaring an object as an XREF, but didn't register an xref key.\nEither remove the "
                "XREF "
                "deriviation or add the members to the reflection system",
                GetName());
    std::memcpy(static_cast<std::byte*>(object) + m_iLocalIndexOffset, &index, sizeof(index));
}

int32_t MXReflectedDataType::GetXRefIndex(const void* object) const
{
    if (m_iLocalIndexOffset < 0 || !object)
        return -1;
    int32_t index = -1;
    std::memcpy(&index, static_cast<const std::byte*>(object) + m_iLocalIndexOffset, sizeof(index));
    return index;
}

// Answers whether two objects of this type are certainly unchanged, erring towards a difference:
// two strings that both hold "a" still count as changed. Members with dirty index -1 are left out.
bool MXReflectedDataType::CompareMembers(const void* first, const void* second) const
{
    for (const MXReflectedPrimitive* member : m_apMembers)
    {
        if (member == m_pDirtyMaskMember || member->m_iDirtyIndex == -1)
            continue;
        const std::byte* a = member->GetAddress(first);
        const std::byte* b = member->GetAddress(second);
        switch (member->m_eType)
        {
        case REFLECTED_NESTED:
            if (member->m_pPointerType && !member->m_pPointerType->CompareMembers(a, b))
                return false;
            break;
        // Byte-equal array heads have the same capacity, so testing the first one covers both.
        case REFLECTED_ARRAY:
        case REFLECTED_POINTER_ARRAY:
            // Equal only while neither array holds storage.
            if (std::memcmp(a, b, sizeof(MXArrayBase)) != 0 ||
                reinterpret_cast<const MXArrayBase*>(a)->GetCapacity() != 0)
                return false;
            break;
        case REFLECTED_STRING:
            // Like the arrays: two strings count as unchanged only while both hold no text.
            if (!reinterpret_cast<const std::string*>(a)->empty() ||
                !reinterpret_cast<const std::string*>(b)->empty())
                return false;
            break;
        case REFLECTED_WIDE_STRING:
            if (!reinterpret_cast<const std::u16string*>(a)->empty() ||
                !reinterpret_cast<const std::u16string*>(b)->empty())
                return false;
            break;
        default:
            if (std::memcmp(a, b, member->m_ulMemberSize) != 0)
                return false;
            break;
        }
    }
    return true;
}

MXReflectedDataTypeImpl::MXReflectedDataTypeImpl(const char* name, uint32_t size,
                                                 ObjectConstructorBase* objectConstructor)
{
    m_strName = name ? name : "";
    m_ulSize = size;
    m_pObjectConstructor = objectConstructor;
}

MXReflectedPrimitive* MXReflectedDataTypeImpl::GetMemberInfo(uint32_t index) const
{
    if (index >= m_apMembers.size())
        MXFatal("Specified invalid member index '%i' for reflected data type '%s'", static_cast<int>(index),
                m_strName.c_str());
    return m_apMembers[index];
}

int32_t MXReflectedDataTypeImpl::FindMemberIndex(const char* name) const
{
    if (!name)
        return -1;
    const std::string_view wanted(name);
    for (std::size_t i = 0; i < m_apMembers.size(); ++i)
    {
        if (m_apMembers[i]->m_strName == wanted)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Must run after the last member and attribute were added, because everything here is derived from
// them. Dirty indices count up in member order and pass over the mask member: with members A,
// mask, B, A gets 0 and B gets 1.
void MXReflectedDataTypeImpl::SealDeclaration()
{
    m_bSealed = 1;
    m_iLocalIndexOffset = -1;
    m_ulAlwaysSentMask = 0;
    int32_t dirtyIndex = 0;
    bool guidKey = false;
    bool indexKey = false;
    for (MXReflectedPrimitive* member : m_apMembers)
    {
        if (Carries<MXAttribute_NoSerialize>(member))
            member->m_bSerialized = 0;
        if (Carries<MXAttribute_DirtyMaskMember>(member))
            m_pDirtyMaskMember = member;
        else
            member->m_iDirtyIndex = dirtyIndex++;
        // The mask has 32 bits, so a member from index 32 on gets none, and shifting that far
        // would be undefined. Index 3 sets the value 8.
        if (member->m_iDirtyIndex >= 0 && member->m_iDirtyIndex < 32 &&
            Carries<MXAttribute_NoParticialUpdateCheck>(member))
            m_ulAlwaysSentMask |= 1u << member->m_iDirtyIndex;
        if (Carries<MXAttribute_XRefKey>(member))
        {
            m_bXRefType = 1;
            if (member->m_eType == REFLECTED_GUID)
            {
                m_pXRefGUIDMember = member;
                guidKey = true;
            }
            else if (member->m_eType == REFLECTED_UINT32)
            {
                m_iLocalIndexOffset = static_cast<int32_t>(member->m_ulOffset);
                indexKey = true;
            }
            else if (member->m_eType == REFLECTED_STRING)
            {
                m_pXRefNameMember = member;
            }
        }
    }
    m_pFirstNameKey = ScanFirstKey(m_apMembers, REFLECTED_STRING);
    m_pFirstGUIDKey = ScanFirstKey(m_apMembers, REFLECTED_GUID);
    // A name key alone is not enough: a cross-referenced type needs a GUID or a uint32 index key.
    if (m_bXRefType && !guidKey && !indexKey)
        MXFatal("XRef data type '%s' didn't have a member of type 'MXGuid' tagged with 'MXAttribute_XRefKey' "
                "- Check "
                "the reflection system registration",
                m_strName.c_str());
}

void MXReflectedDataTypeImpl::AddAttribute(MXAttribute* attribute)
{
    m_apTypeAttributes.push_back(attribute);
}

MXAttribute* MXReflectedDataTypeImpl::GetAttribute(const MXTypeInfo* attributeClass) const
{
    return FindAttribute(m_apTypeAttributes, attributeClass);
}

// The type's own attribute wins over its members, and of the members the first that carries a
// display attribute decides, even when it is no text and the result stays empty. The reader uses
// this on stored types: the format "%s" on m_strName yields the stored type's name.
void MXReflectedDataTypeImpl::GetDisplayName(std::string& out, const void* object) const
{
    out.clear();
    if (!object)
        return;
    if (const auto* named = GetAttribute<MXAttribute_DisplayName>())
    {
        out = named->GetText();
        return;
    }
    for (const MXReflectedPrimitive* member : m_apMembers)
    {
        const auto* plain = member->GetAttribute<MXAttribute_DisplayName>();
        const auto* formatted = member->GetAttribute<MXAttribute_DisplayNameFromMember>();
        if (!plain && !formatted)
            continue;
        std::string text;
        if (member->m_eType == REFLECTED_STRING)
            text = *reinterpret_cast<const std::string*>(member->GetAddress(object));
        else if (member->m_eType == REFLECTED_STATIC_STRING)
        {
            const char* inlineText = reinterpret_cast<const char*>(member->GetAddress(object));
            text.assign(inlineText, strnlen(inlineText, member->m_ulMemberSize));
        }
        else
            return;
        out = plain ? text : MXStringFormat(formatted->GetText(), text.c_str());
        return;
    }
}

// Ask only for strings or GUIDs: once sealed, every other code gets the GUID key.
const MXReflectedPrimitive* MXReflectedDataTypeImpl::FirstKey(eReflectedType type) const
{
    if (m_bSealed)
        return type == REFLECTED_STRING ? m_pFirstNameKey : m_pFirstGUIDKey;
    return ScanFirstKey(m_apMembers, type);
}

const char* MXReflectedDataTypeImpl::GetXRefName(const void* object) const
{
    const MXReflectedPrimitive* key = object ? FirstKey(REFLECTED_STRING) : nullptr;
    return key ? reinterpret_cast<const std::string*>(key->GetAddress(object))->c_str() : "";
}

// True only says that an object was given; without a GUID key the output keeps its former value,
// so set it beforehand.
bool MXReflectedDataTypeImpl::GetXRefGUID(MXGuid& out, const void* object) const
{
    if (!object)
        return false;
    if (const MXReflectedPrimitive* key = FirstKey(REFLECTED_GUID))
        std::memcpy(&out, key->GetAddress(object), sizeof(MXGuid));
    return true;
}

// Looks for pointer members that still hold the fill pattern after the default object was built,
// which means its constructor left them unset. Only direct pointer members are examined, not those
// of nested types; messages are appended to the text.
bool MXReflectedDataTypeImpl::ValidateDefaultObject(std::string& errorText) const
{
    if (!m_pObjectConstructor)
        return true;
    void* object = m_pObjectConstructor->CreateFilled();
    if (!object)
        return true;
    bool valid = true;
    for (const MXReflectedPrimitive* member : m_apMembers)
    {
        if (member->m_eType != REFLECTED_POINTER)
            continue;
        std::byte* pointer = member->GetAddress(object);
        if (!IsFillPattern(pointer, sizeof(void*)))
            continue;
        errorText += MXStringFormat("Pointer member '%s.%s' was not correctly initialized. This will cause "
                                    "crashes when importing resources.\n",
                                    m_strName.c_str(), member->m_strName.c_str());
        valid = false;
        // The destructor may free what the member points at: never hand it the fill pattern.
        std::memset(pointer, 0, sizeof(void*));
    }
    m_pObjectConstructor->Destroy(object);
    return valid;
}

// --- The two core types ---------------------------------------------------------------------------------

MX_IMPLEMENT_REFLECTED_TYPE(MXReflectedDataTypeImpl, declaration)
{
    MX_MEMBER(declaration, m_ulSize);
    MX_MEMBER(declaration, m_strName).With<MXAttribute_DisplayNameFromMember>("%s");
    MX_MEMBER(declaration, m_apMembers);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXReflectedPrimitive, declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_ulMemberSize);
    MX_MEMBER(declaration, m_eType);
    MX_MEMBER(declaration, m_eChildType);
    MX_MEMBER(declaration, m_ulOffset);
    MX_MEMBER(declaration, m_ulMemberIndex);
    declaration.Pointer(&MXReflectedPrimitive::m_pPointerType, "m_pPointerType",
                        MXReflectedDataTypeImpl::GetReflectedDataType());
}

namespace
{
struct tLayoutViews
{
    std::shared_mutex m_Lock;
    std::set<std::pair<const MXReflectedDataType*, const MXReflectedDataType*>> m_Pairs;
};
// Built on first use, so declarations made during static initialisation find it ready whatever the
// order of the source files.
tLayoutViews& LayoutViews()
{
    static tLayoutViews s_Views;
    return s_Views;
}
} // namespace

void MXDeclareLayoutView(const MXReflectedDataType* type, const MXReflectedDataType* view)
{
    tLayoutViews& views = LayoutViews();
    std::unique_lock lock(views.m_Lock);
    views.m_Pairs.emplace(type, view);
}

// Each type views itself without a lookup. Otherwise the exact pair must have been declared: the
// reverse pair does not count and chains of views are not followed. The shared lock lets lookups
// run side by side.
bool MXIsLayoutView(const MXReflectedDataType* type, const MXReflectedDataType* view)
{
    if (type == view)
        return true;
    tLayoutViews& views = LayoutViews();
    std::shared_lock lock(views.m_Lock);
    return views.m_Pairs.contains({type, view});
}
