// Typed views of a member's bytes inside a reflected object, as every walker over members reads them.
#pragma once

#include "Reflection/MXArray.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedDataType.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The pointer stored at a pointer member's address, to read or to set.
inline void*& PointerAt(void* address)
{
    return *static_cast<void**>(address);
}

// Read by copy: the slot of a const object may not be aligned for a pointer in every layout.
inline void* PointerAt(const void* address)
{
    void* pointer = nullptr;
    std::memcpy(&pointer, address, sizeof(pointer));
    return pointer;
}

// Bytes just read from outside into `count` bools of a bool member become 0 or 1: any other byte in a bool
// is no value at all. Nothing for a member that holds no bools.
inline void MXNormaliseBooleans(const MXReflectedPrimitive& member, std::byte* bytes, uint32_t count)
{
    if (!member.m_bBoolean || !bytes)
        return;
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = bytes[i] != std::byte{0} ? std::byte{1} : std::byte{0};
}

inline MXArrayBase& ArrayAt(void* address)
{
    return *static_cast<MXArrayBase*>(address);
}

inline const MXArrayBase& ArrayAt(const void* address)
{
    return *static_cast<const MXArrayBase*>(address);
}

// A pointer member that owns what it points at: neither a cross-reference nor marked not owned. Only such a
// pointer makes an archive or a clone store, copy, keep or replace its object.
inline bool IsOwningPointerMember(const MXReflectedPrimitive& member)
{
    return !member.HasAttribute<MXAttribute_XRef>() && !member.HasAttribute<MXAttribute_MemberDataNotOwned>();
}
