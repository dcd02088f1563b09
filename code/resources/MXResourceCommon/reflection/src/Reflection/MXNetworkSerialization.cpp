// The compact encoding of objects sent between peers. Nothing describes the type but a u16 network type
// index; members follow in declaration order without names or sizes (strings end with a 0, arrays start
// with a u32 count, plain arrays with their byte length), owned pointers carry their target's full
// encoding, cross-references a u16 index into the host's objects of that type. Sparse types send only the
// members that differ from a default object and those marked to travel always, announced by a u16 mask,
// or, for types of more members, by a mask of up to 32 bits in 7-bit groups from the lowest, each byte's top
// bit saying another follows (the members that change every round come first, so their mask mostly takes
// one byte; the bits of the members that always travel are left out, both sides know them). An object
// marked whole (its dirty mask all ones) sends all its members under a u16 mask; under a long mask it sends
// those that are not at their initial value, with a 33rd bit saying the rest are at theirs, so the receiver
// still takes it as whole. All little-endian.
//
// A received datagram is another peer's word: every count, length, type index and object type is checked
// against the bytes really received and the member it fills. A datagram that fails is dropped with a
// warning; the objects created for it are destroyed and the pointers that held them are null.
#include "Foundation/MXError.h"
#include "Foundation/MXStringUtils.h"
#include "IO/MXIOStream.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXMemberSlots.h"
#include "Reflection/MXNetworkTypeTable.h"
#include "Reflection/MXReflectionSystem.h"
#include "Reflection/MXStreamWindow.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

static_assert(std::endian::native == std::endian::little, "member bytes are sent as they are in memory");

namespace
{
constexpr uint16_t kNoIndex = 0xFFFF;
constexpr uint32_t kAllMembers = 0xFFFFFFFFu;
// Owned pointers and embedded objects nest; a datagram may not nest deeper than any real data does.
constexpr int32_t kMaxNesting = 128;

bool IsSparse(const MXReflectedDataType* type)
{
    const uint32_t count = type->GetMemberCount();
    return type->GetAttribute<MXAttribute_SparseNetwork>() &&
           (count <= 32 || (count == 33 && type->GetDirtyMaskMember()));
}

bool IsShortMask(const MXReflectedDataType* type)
{
    return type->GetMemberCount() <= 16;
}

bool IsSent(const MXReflectedDataType* type, const MXReflectedPrimitive* member, bool sparse, uint32_t mask)
{
    if (member == type->GetDirtyMaskMember())
        return false;
    return !sparse || member->m_iDirtyIndex == -1 || ((mask >> member->m_iDirtyIndex) & 1u);
}

bool IsRawValue(int32_t code)
{
    return (code >= REFLECTED_STATIC_STRING && code <= REFLECTED_UINT64) || code == REFLECTED_GUID ||
           code == REFLECTED_PLAIN8;
}

// Whether a member of the object differs from the same member of a default object.
bool Differs(const MXReflectedPrimitive& member, const void* object, const void* defaults)
{
    const std::byte* a = member.GetAddress(object);
    const std::byte* b = member.GetAddress(defaults);
    switch (member.m_eType)
    {
    case REFLECTED_NESTED:
        return member.m_pPointerType && !member.m_pPointerType->CompareMembers(a, b);
    case REFLECTED_ARRAY:
    case REFLECTED_POINTER_ARRAY:
        // An array that holds or held elements counts as changed.
        return std::memcmp(a, b, sizeof(MXArrayBase)) != 0 || ArrayAt(a).GetCapacity() != 0;
    case REFLECTED_STRING:
        // Like the arrays: text is unchanged only while both strings are empty.
        return !reinterpret_cast<const std::string*>(a)->empty() ||
               !reinterpret_cast<const std::string*>(b)->empty();
    case REFLECTED_WIDE_STRING:
        return !reinterpret_cast<const std::u16string*>(a)->empty() ||
               !reinterpret_cast<const std::u16string*>(b)->empty();
    default:
        return std::memcmp(a, b, member.m_ulMemberSize) != 0;
    }
}

uint32_t ReadDirtyMask(const MXReflectedPrimitive& member, const void* object)
{
    uint32_t value = 0;
    std::memcpy(&value, member.GetAddress(object), std::min<uint32_t>(member.m_ulMemberSize, sizeof(value)));
    return value;
}

class MXNetworkWriter
{
public:
    explicit MXNetworkWriter(MXReflectionSystem& system) : m_System(system) {}

    void Write(const void* object, MXReflectedDataType* type, bool withHeader)
    {
        if (withHeader)
        {
            const uint16_t index = object && type ? type->GetNetworkTypeIndex() : kNoIndex;
            Put<uint16_t>(index);
            if (index == kNoIndex)
                return;
        }
        if (!object || !type)
            return;
        const bool sparse = IsSparse(type);
        uint32_t mask = kAllMembers;
        if (sparse)
        {
            bool whole = false;
            mask = ChangedMembers(object, type, whole);
            if (IsShortMask(type))
                Put<uint16_t>(static_cast<uint16_t>(mask));
            else
                PutLongMask(mask & ~type->GetAlwaysSentMask(), whole);
        }
        for (const MXReflectedPrimitive* member : type->GetMembers())
        {
            if (IsSent(type, member, sparse, mask))
                WriteMember(object, *member);
        }
    }

    std::vector<uint8_t> m_aOutput;

private:
    template <typename T> void Put(T value)
    {
        const std::size_t at = m_aOutput.size();
        m_aOutput.resize(at + sizeof(T));
        std::memcpy(m_aOutput.data() + at, &value, sizeof(T));
    }
    void PutBytes(const void* bytes, std::size_t count)
    {
        const uint8_t* begin = static_cast<const uint8_t*>(bytes);
        m_aOutput.insert(m_aOutput.end(), begin, begin + count);
    }
    void PutLongMask(uint32_t mask, bool whole)
    {
        uint64_t value = mask | (uint64_t(whole) << 32);
        for (; value >= 0x80; value >>= 7)
            Put<uint8_t>(static_cast<uint8_t>(value | 0x80));
        Put<uint8_t>(static_cast<uint8_t>(value));
    }
    void PutText(const std::string& text)
    {
        PutBytes(text.data(), text.size());
        Put<uint8_t>(0);
    }
    void PutWideText(const std::u16string& text)
    {
        for (char16_t unit : text)
            Put<uint16_t>(unit);
        Put<uint16_t>(0);
    }

    // `whole`: the object is marked whole; under a long mask only its members not at their initial value
    // are taken then.
    uint32_t ChangedMembers(const void* object, MXReflectedDataType* type, bool& whole)
    {
        const MXReflectedPrimitive* dirtyMask = type->GetDirtyMaskMember();
        uint32_t marked = dirtyMask ? ReadDirtyMask(*dirtyMask, object) : 0;
        whole = marked == kAllMembers;
        if (whole)
        {
            if (IsShortMask(type))
                return kAllMembers;
            marked = 0;
        }
        const uint32_t always = type->GetAlwaysSentMask();
        MXReflectedDataType::ObjectConstructorBase* constructor = type->GetObjectConstructor();
        void* defaults = constructor ? constructor->CreateZeroed() : nullptr;
        if (!defaults)
            return kAllMembers;
        // A member the object marks as changed travels even when it is back at its initial value: a
        // receiver that keeps the unsent members from its last copy would otherwise never see it return.
        uint32_t mask = 0;
        for (const MXReflectedPrimitive* member : type->GetMembers())
        {
            if (member == dirtyMask || member->m_iDirtyIndex < 0 || member->m_iDirtyIndex >= 32)
                continue;
            const uint32_t bit = 1u << member->m_iDirtyIndex;
            if (((marked | always) & bit) || Differs(*member, object, defaults))
                mask |= bit;
        }
        constructor->Destroy(defaults);
        return mask;
    }

    void WriteXRef(const void* target, MXReflectedDataType* type, bool inArray)
    {
        if (!target)
        {
            Put<uint16_t>(kNoIndex);
            return;
        }
        if (!type || type->GetNetworkTypeIndex() == kNoIndex)
            MXFatal("Type '%s' needs to be tagged as network relevant", type ? type->GetName() : "");
        const int32_t local = type->GetXRefIndex(target);
        if (local == -1)
        {
            if (inArray)
                MXWarning(
                    "XRef object '%s' added to network serialization, but it was a dummy - this most likely "
                    "means the data for this object wasn't checked in",
                    type->GetXRefName(target));
            Put<uint16_t>(kNoIndex);
            return;
        }
        const std::vector<uint16_t>& localToNetwork = m_System.GetXRefContainer(type)->m_ausLocalToServer;
        const uint32_t low = static_cast<uint32_t>(local) & 0xFFFFu;
        Put<uint16_t>(low < localToNetwork.size() ? localToNetwork[low] : kNoIndex);
    }

    void WriteMember(const void* object, const MXReflectedPrimitive& member)
    {
        const std::byte* address = member.GetAddress(object);
        const int32_t code = member.m_eType;
        if (IsRawValue(code))
        {
            PutBytes(address, member.m_ulMemberSize);
            return;
        }
        switch (code)
        {
        case REFLECTED_NESTED:
            Write(address, member.m_pPointerType, false);
            break;
        case REFLECTED_STRING:
            PutText(*reinterpret_cast<const std::string*>(address));
            break;
        case REFLECTED_WIDE_STRING:
            PutWideText(*reinterpret_cast<const std::u16string*>(address));
            break;
        case REFLECTED_POINTER:
            if (member.HasAttribute<MXAttribute_XRef>())
                WriteXRef(PointerAt(address), member.GetPointerType(object), false);
            else
                Write(PointerAt(address), member.GetPointerType(object), true);
            break;
        case REFLECTED_ARRAY:
            WriteArray(address, member);
            break;
        case REFLECTED_POINTER_ARRAY:
        {
            const MXArrayBase& array = ArrayAt(address);
            const bool isXRef = member.HasAttribute<MXAttribute_XRef>();
            Put<uint32_t>(static_cast<uint32_t>(array.GetCount()));
            for (std::size_t i = 0; i < array.GetCount(); ++i)
            {
                const void* element = PointerAt(array.GetElement(i));
                if (isXRef)
                    WriteXRef(element, member.GetPointerType(element), true);
                else
                    Write(element, member.GetPointerType(element), true);
            }
            break;
        }
        default:
            break; // 20 and 23 send nothing
        }
    }

    void WriteArray(const std::byte* address, const MXReflectedPrimitive& member)
    {
        const MXArrayBase& array = ArrayAt(address);
        switch (member.m_eChildType)
        {
        case REFLECTED_STRING:
            Put<uint32_t>(static_cast<uint32_t>(array.GetCount()));
            for (std::size_t i = 0; i < array.GetCount(); ++i)
                PutText(*static_cast<const std::string*>(array.GetElement(i)));
            break;
        case REFLECTED_WIDE_STRING:
            Put<uint32_t>(static_cast<uint32_t>(array.GetCount()));
            for (std::size_t i = 0; i < array.GetCount(); ++i)
                PutWideText(*static_cast<const std::u16string*>(array.GetElement(i)));
            break;
        case REFLECTED_NESTED:
        {
            MXReflectedDataType* elementType = member.m_pPointerType;
            const uint32_t size = elementType ? elementType->GetSize() : 0;
            const std::size_t count = size ? array.GetByteSize() / size : 0;
            Put<uint32_t>(static_cast<uint32_t>(count));
            for (std::size_t i = 0; i < count; ++i)
                Write(static_cast<const std::byte*>(array.GetData()) + i * size, elementType, false);
            break;
        }
        default:
            Put<uint32_t>(static_cast<uint32_t>(array.GetByteSize()));
            PutBytes(array.GetData(), array.GetByteSize());
            break;
        }
    }

    MXReflectionSystem& m_System;
};

class MXNetworkReader
{
public:
    MXNetworkReader(MXReflectionSystem& system, MXStreamWindow& window) : m_System(system), m_Window(window)
    {
    }

    // Null for a null header and for a failure (then Failed() is true and nothing created survives).
    void* Read(void* target, MXReflectedDataType* type, MXReflectedDataType** outType, bool withHeader)
    {
        void* result = Decode(target, type, outType, withHeader);
        if (m_bFailed)
        {
            for (auto it = m_CreatedSlots.rbegin(); it != m_CreatedSlots.rend(); ++it)
                *it->first = nullptr;
            for (auto it = m_Created.rbegin(); it != m_Created.rend(); ++it)
                it->second->GetObjectConstructor()->Destroy(it->first);
            return nullptr;
        }
        return result;
    }

    bool Failed() const { return m_bFailed; }
    const std::string& GetReason() const { return m_strReason; }
    // The first cross-reference of a decoded datagram that had to be left empty; empty when none.
    const std::string& GetEmptied() const { return m_strEmptied; }
    uint64_t Consumed() const { return m_uqPosition; }

private:
    bool Fail(std::string reason)
    {
        if (!m_bFailed)
        {
            m_bFailed = true;
            m_strReason = std::move(reason);
        }
        return false;
    }
    uint64_t Remaining() const { return m_Window.Available(m_uqPosition); }
    // Valid until the next Take.
    const uint8_t* Take(uint64_t count)
    {
        const uint8_t* bytes = m_bFailed ? nullptr : m_Window.Get(m_uqPosition, count);
        if (!bytes)
        {
            Fail("datagram ends inside a value");
            return nullptr;
        }
        m_uqPosition += count;
        return bytes;
    }
    template <typename T> bool Get(T& value)
    {
        const uint8_t* bytes = Take(sizeof(T));
        if (bytes)
            std::memcpy(&value, bytes, sizeof(T));
        return bytes != nullptr;
    }
    // At most five groups, and no bits past the 32nd.
    [[nodiscard]] bool GetLongMask(uint32_t& mask, bool& whole)
    {
        mask = 0;
        whole = false;
        for (uint32_t shift = 0; shift < 35; shift += 7)
        {
            uint8_t byte = 0;
            if (!Get(byte))
                return false;
            if (shift == 28)
            {
                if (byte > 0x1F)
                    return Fail("change mask longer than 33 bits");
                whole = (byte & 0x10) != 0;
                byte &= 0x0F;
            }
            mask |= static_cast<uint32_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                return true;
        }
        return false; // not reached: the fifth byte fails above or ends the mask
    }
    // A count the rest of the datagram can hold, at `bytesEach` (at least one) per element.
    bool GetCount(uint32_t& count, uint32_t bytesEach)
    {
        if (!Get(count))
            return false;
        if (count > Remaining() / std::max<uint32_t>(bytesEach, 1u))
            return Fail("count larger than the datagram");
        return true;
    }
    bool GetText(std::string& out)
    {
        if (m_bFailed)
            return false;
        const int64_t terminator = m_Window.FindZero(m_uqPosition);
        if (terminator < 0)
            return Fail("text without its end");
        const uint64_t length = static_cast<uint64_t>(terminator) - m_uqPosition;
        const uint8_t* text = Take(length + 1);
        if (!text)
            return false;
        out.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
        return true;
    }
    bool GetWideText(std::u16string& out)
    {
        out.clear();
        for (;;)
        {
            uint16_t unit = 0;
            if (!Get(unit))
                return Fail("wide text without its end");
            if (unit == 0)
                return true;
            out.push_back(static_cast<char16_t>(unit));
        }
    }

    void* Decode(void* target, MXReflectedDataType* type, MXReflectedDataType** outType, bool withHeader)
    {
        if (++m_iDepth > kMaxNesting)
        {
            Fail("objects nested too deeply");
            return nullptr;
        }
        void* result = DecodeObject(target, type, outType, withHeader);
        --m_iDepth;
        return result;
    }

    void* DecodeObject(void* target, MXReflectedDataType* type, MXReflectedDataType** outType,
                       bool withHeader)
    {
        if (withHeader)
        {
            uint16_t index = 0;
            if (!Get(index) || index == kNoIndex)
                return nullptr;
            MXReflectedDataType* sent = m_System.GetNetworkDataType(index);
            if (!sent)
            {
                Fail(MXStringFormat(
                    "Invalid reflected data type index '%i', system only had '%i' network types", index,
                    static_cast<int>(CountNetworkTypes())));
                return nullptr;
            }
            // A caller that names the type gets only that type, never another one decoded into its object.
            if (type && sent != type)
            {
                Fail(MXStringFormat("a '%s' was sent where a '%s' was expected", sent->GetName(),
                                    type->GetName()));
                return nullptr;
            }
            type = sent;
        }
        if (!type)
        {
            Fail("no type to decode");
            return nullptr;
        }
        void* object = target;
        bool unregistered = false;
        if (!object)
        {
            MXReflectedDataType::ObjectConstructorBase* constructor = type->GetObjectConstructor();
            object = constructor ? constructor->CreateZeroed() : nullptr;
            if (!object)
            {
                Fail(MXStringFormat("type '%s' cannot be created", type->GetName()));
                return nullptr;
            }
            m_Created.emplace_back(object, type);
            // A peer's object is never findable by name here: it would stand in for a project resource.
            // Its local index arrives with its members and means nothing on this side.
            if (type->IsXRefType())
            {
                m_System.UnregisterXRefObject(object, type);
                unregistered = true;
            }
        }
        if (outType)
            *outType = type;
        const bool sparse = IsSparse(type);
        uint32_t mask = kAllMembers;
        if (sparse)
        {
            bool whole = false;
            if (IsShortMask(type))
            {
                uint16_t shortMask = 0;
                Get(shortMask);
                mask = shortMask;
            }
            else if (GetLongMask(mask, whole))
                mask |= type->GetAlwaysSentMask();
            else
                mask = 0; // the datagram has failed: nothing more is read
            if (const MXReflectedPrimitive* dirtyMask = type->GetDirtyMaskMember())
            {
                // A whole object's members not sent are at their initial values, as a default object's.
                const uint64_t wide = whole ? kAllMembers : mask;
                std::memcpy(dirtyMask->GetAddress(object), &wide,
                            std::min<uint32_t>(dirtyMask->m_ulMemberSize, sizeof(wide)));
            }
        }
        for (const MXReflectedPrimitive* member : type->GetMembers())
        {
            if (m_bFailed)
                return nullptr;
            if (IsSent(type, member, sparse, mask))
                DecodeMember(object, *member);
        }
        if (unregistered)
            type->SetXRefIndex(object, -1);
        if (m_bFailed)
            return nullptr;
        if (type->GetObjectConstructor() && type->GetObjectConstructor()->HasPostLoad())
            type->GetObjectConstructor()->PostLoad(object);
        return object;
    }

    std::size_t CountNetworkTypes() const
    {
        std::size_t count = 0;
        while (count < kNoIndex && m_System.GetNetworkDataType(static_cast<uint16_t>(count)))
            ++count;
        return count;
    }

    void* ReadXRef(const MXReflectedDataType* type)
    {
        uint16_t index = 0;
        if (!Get(index) || index == kNoIndex)
            return nullptr;
        // A peer's datagram never stops the program: a cross-reference this side cannot look up is dropped.
        if (!type || type->GetNetworkTypeIndex() == kNoIndex)
        {
            Fail(MXStringFormat("Type '%s' needs to be tagged as network relevant",
                                type ? type->GetName() : ""));
            return nullptr;
        }
        MXXRefContainer* container = m_System.GetXRefContainer(const_cast<MXReflectedDataType*>(type));
        if (index >= container->m_ausServerToLocal.size())
        {
            if (m_strEmptied.empty())
                m_strEmptied = MXStringFormat("it names object %u of type '%s', beyond the host's %zu: the "
                                              "reference is left empty",
                                              index, type->GetName(), container->m_ausServerToLocal.size());
            return nullptr;
        }
        const uint16_t local = container->m_ausServerToLocal[index];
        if (local == kNoIndex)
            return nullptr;
        MXXRefContainer::ReadScope scope(*container);
        return local < container->m_apObjects.size() ? container->m_apObjects[local] : nullptr;
    }

    // An owned object for a pointer whose pointee must be `expected` (any type when null).
    void* ReadOwned(const MXReflectedDataType* expected, MXReflectedDataType** type)
    {
        *type = nullptr;
        void* object = Decode(nullptr, nullptr, type, true);
        if (object && expected && *type != expected)
        {
            Fail(MXStringFormat("a '%s' was sent for a pointer to '%s'", (*type)->GetName(),
                                expected->GetName()));
            return nullptr;
        }
        return object;
    }

    void Replace(void*& slot, void* object, MXReflectedDataType* previousType)
    {
        // The pointer owns its target: the object it held is destroyed, not leaked.
        void* previous = slot;
        slot = object;
        if (previous && previous != object && previousType && previousType->GetObjectConstructor())
            previousType->GetObjectConstructor()->Destroy(previous);
        if (object)
            m_CreatedSlots.emplace_back(&slot, object);
    }

    void DecodeMember(void* object, const MXReflectedPrimitive& member)
    {
        std::byte* address = member.GetAddress(object);
        const int32_t code = member.m_eType;
        if (IsRawValue(code))
        {
            if (const uint8_t* bytes = Take(member.m_ulMemberSize))
            {
                std::memcpy(address, bytes, member.m_ulMemberSize);
                MXNormaliseBooleans(member, address, 1);
            }
            return;
        }
        switch (code)
        {
        case REFLECTED_NESTED:
            if (!member.m_pPointerType)
                Fail("embedded member without type");
            else
                Decode(address, member.m_pPointerType, nullptr, false);
            break;
        case REFLECTED_STRING:
            GetText(*reinterpret_cast<std::string*>(address));
            break;
        case REFLECTED_WIDE_STRING:
            GetWideText(*reinterpret_cast<std::u16string*>(address));
            break;
        case REFLECTED_POINTER:
        {
            void*& slot = PointerAt(address);
            const MXReflectedPrimitive* typeMember = member.m_pDynamicTypeMember;
            if (member.HasAttribute<MXAttribute_XRef>())
            {
                void* found = ReadXRef(member.m_pPointerType);
                if (m_bFailed)
                    return;
                slot = found;
                if (typeMember)
                    std::memcpy(typeMember->GetAddress(object), &member.m_pPointerType, sizeof(void*));
                return;
            }
            MXReflectedDataType* type = nullptr;
            // A dynamic pointer takes any type and records it; any other only its pointee type.
            void* owned = ReadOwned(typeMember ? nullptr : member.m_pPointerType, &type);
            if (m_bFailed)
                return;
            Replace(slot, owned, member.GetPointerType(object));
            if (typeMember && owned)
                std::memcpy(typeMember->GetAddress(object), &type, sizeof(void*));
            break;
        }
        case REFLECTED_ARRAY:
            DecodeArray(address, member);
            break;
        case REFLECTED_POINTER_ARRAY:
            DecodePointerArray(address, member);
            break;
        default:
            break; // 20 and 23 carry nothing
        }
    }

    // The least number of bytes one object of the type takes on the wire.
    uint32_t MinimumSize(const MXReflectedDataType* type)
    {
        const auto [it, inserted] = m_MinimumSizes.try_emplace(type, 0);
        if (!inserted)
            return it->second;
        uint32_t size = 0;
        if (IsSparse(type))
            size = IsShortMask(type) ? 2 : 1;
        else
        {
            for (const MXReflectedPrimitive* member : type->GetMembers())
            {
                if (member == type->GetDirtyMaskMember())
                    continue;
                const int32_t code = member->m_eType;
                if (IsRawValue(code))
                    size += member->m_ulMemberSize;
                else if (code == REFLECTED_NESTED && member->m_pPointerType)
                    size += MinimumSize(member->m_pPointerType);
                else if (code == REFLECTED_STRING)
                    size += 1;
                else if (code == REFLECTED_POINTER || code == REFLECTED_WIDE_STRING)
                    size += 2;
                else if (code == REFLECTED_ARRAY || code == REFLECTED_POINTER_ARRAY)
                    size += 4;
            }
        }
        m_MinimumSizes[type] = size;
        return size;
    }

    void DecodeArray(std::byte* address, const MXReflectedPrimitive& member)
    {
        MXArrayBase& array = ArrayAt(address);
        uint32_t count = 0;
        switch (member.m_eChildType)
        {
        case REFLECTED_STRING:
            if (!GetCount(count, 1))
                return;
            array.ResizeElements(count);
            for (uint32_t i = 0; i < count && GetText(*static_cast<std::string*>(array.GetElement(i))); ++i)
            {
            }
            return;
        case REFLECTED_WIDE_STRING:
            if (!GetCount(count, 2))
                return;
            array.ResizeElements(count);
            for (uint32_t i = 0; i < count && GetWideText(*static_cast<std::u16string*>(array.GetElement(i)));
                 ++i)
            {
            }
            return;
        case REFLECTED_NESTED:
        {
            MXReflectedDataType* elementType = member.m_pPointerType;
            if (!elementType || elementType->GetSize() != array.GetElementSize())
            {
                Fail("array element type does not match the array");
                return;
            }
            if (!GetCount(count, MinimumSize(elementType)))
                return;
            // Fresh elements: what the array held is destroyed, not constructed over.
            array.ClearElements();
            array.ResizeElements(count);
            for (uint32_t i = 0; i < count && !m_bFailed; ++i)
                Decode(array.GetElement(i), elementType, nullptr, false);
            return;
        }
        default:
        {
            // Plain values only: pointer bytes from a peer would point anywhere.
            if (!IsRawValue(member.m_eChildType))
            {
                Fail("array of a kind that cannot be received");
                return;
            }
            uint32_t length = 0;
            if (!GetCount(length, 1))
                return;
            const uint32_t size = array.GetElementSize();
            if (length % size != 0)
            {
                Fail("byte length is not a whole number of elements");
                return;
            }
            const uint8_t* bytes = Take(length);
            array.ResizeElements(length / size);
            if (bytes && length)
            {
                std::memcpy(array.GetData(), bytes, length);
                MXNormaliseBooleans(member, static_cast<std::byte*>(array.GetData()), length / size);
            }
            return;
        }
        }
    }

    void DecodePointerArray(std::byte* address, const MXReflectedPrimitive& member)
    {
        MXArrayBase& array = ArrayAt(address);
        uint32_t count = 0;
        if (!GetCount(count, 2))
            return;
        const bool isXRef = member.HasAttribute<MXAttribute_XRef>();
        if (!isXRef)
        {
            for (std::size_t i = 0; i < array.GetCount(); ++i)
            {
                void*& element = PointerAt(array.GetElement(i));
                Replace(element, nullptr, member.m_pPointerType);
            }
        }
        array.ClearElements();
        array.ResizeElements(count);
        for (uint32_t i = 0; i < count && !m_bFailed; ++i)
        {
            void*& element = PointerAt(array.GetElement(i));
            if (isXRef)
            {
                element = ReadXRef(member.m_pPointerType);
                continue;
            }
            MXReflectedDataType* type = nullptr;
            void* owned = ReadOwned(member.m_pPointerType, &type);
            if (!m_bFailed)
                Replace(element, owned, nullptr);
        }
    }

    MXReflectionSystem& m_System;
    MXStreamWindow& m_Window;
    uint64_t m_uqPosition = 0;
    bool m_bFailed = false;
    std::string m_strEmptied;
    std::string m_strReason;
    int32_t m_iDepth = 0;
    std::vector<std::pair<void*, MXReflectedDataType*>> m_Created;
    std::vector<std::pair<void**, void*>> m_CreatedSlots;
    std::unordered_map<const MXReflectedDataType*, uint32_t> m_MinimumSizes;
};
} // namespace

void MXReflectionSystem::SerializeNetwork(MXIOStream* stream, const void* object, MXReflectedDataType* type,
                                          bool withHeader)
{
    MXNetworkWriter writer(*this);
    writer.Write(object, type, withHeader);
    if (!writer.m_aOutput.empty())
        stream->Write(writer.m_aOutput.data(), writer.m_aOutput.size());
}

void* MXReflectionSystem::DeserializeNetwork(MXIOStream* stream, void* target, MXReflectedDataType* type,
                                             MXReflectedDataType** outType, bool withHeader,
                                             std::string* problem)
{
    MXStreamWindow window(stream);
    MXNetworkReader reader(*this, window);
    void* object = reader.Read(target, type, outType, withHeader);
    window.SeekPast(reader.Consumed());
    if (problem)
        problem->clear();
    if (reader.Failed())
    {
        if (problem)
            *problem = reader.GetReason();
        else
            MXWarning("Dropped a network datagram: %s", reader.GetReason().c_str());
        if (outType)
            *outType = nullptr;
        return nullptr;
    }
    if (!reader.GetEmptied().empty())
    {
        if (problem)
            *problem = reader.GetEmptied();
        else
            MXWarning("A network datagram was taken, but %s", reader.GetEmptied().c_str());
    }
    return object;
}

void MXReflectionSystem::SetNetworkTypeTable(const std::vector<tNetworkTypeRecord>& records)
{
    for (MXReflectedDataType* type : m_apNetworkTypes)
    {
        type->m_usNetworkTypeIndex = kNoIndex;
        if (MXXRefContainer* container = FindXRefContainer(type))
        {
            container->m_ausLocalToServer.clear();
            container->m_ausServerToLocal.clear();
        }
    }
    m_apNetworkTypes.clear();
    for (const tNetworkTypeRecord& record : records)
    {
        MXReflectedDataType* type = record.m_pType;
        if (m_apNetworkTypes.size() >= kNoIndex)
            MXFatal("Too many network types (%i - max 65535)", static_cast<int>(records.size()));
        type->m_usNetworkTypeIndex = static_cast<uint16_t>(m_apNetworkTypes.size());
        m_apNetworkTypes.push_back(type);
        if (record.m_aXRefs.empty())
            continue;
        MXXRefContainer* container = GetXRefContainer(type);
        MXXRefContainer::WriteScope scope(*container);
        const std::size_t localCount = container->m_apObjects.size();
        if (localCount >= kNoIndex)
            MXFatal("Too many (%i - max 65535) local xref pointers in table for type '%s'",
                    static_cast<int>(localCount), type->GetName());
        MXLogInfo("Default", "NETWORKPREPARE: Type %s - %i xref instances\n", type->GetName(),
                  static_cast<int>(localCount));
        // Later objects replace earlier ones with the same key; a zero GUID is no key.
        std::unordered_map<MXGuid, uint16_t, MXGuidHash> byGuid;
        std::unordered_map<std::string, uint16_t, MXStringHash, std::equal_to<>> byName;
        for (std::size_t local = 0; local < localCount; ++local)
        {
            const void* object = container->m_apObjects[local];
            if (!object)
                continue;
            MXGuid guid;
            type->GetXRefGUID(guid, object);
            if (guid.m_uqData1 || guid.m_uqData2)
                byGuid[guid] = static_cast<uint16_t>(local);
            std::string name = type->GetXRefName(object);
            MXStringToLower(name);
            byName[std::move(name)] = static_cast<uint16_t>(local);
        }
        const std::size_t length = std::max(localCount, record.m_aXRefs.size());
        container->m_ausLocalToServer.assign(length, kNoIndex);
        container->m_ausServerToLocal.assign(length, kNoIndex);
        for (const tNetworkXRefRecord& xref : record.m_aXRefs)
        {
            if (xref.m_usNetworkIndex >= length)
                continue;
            uint16_t local = kNoIndex;
            if (const auto it = byGuid.find(xref.m_Guid); it != byGuid.end())
                local = it->second;
            else
            {
                std::string name = xref.m_strName;
                MXStringToLower(name);
                if (const auto named = byName.find(name); named != byName.end())
                    local = named->second;
            }
            if (local != kNoIndex)
                container->m_ausLocalToServer[local] = xref.m_usNetworkIndex;
            container->m_ausServerToLocal[xref.m_usNetworkIndex] = local;
        }
    }
}
