// Typed views of a member's bytes inside a reflected object, as every walker over members reads them.
#pragma once

#include "Reflection/MXArray.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedDataType.h"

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
