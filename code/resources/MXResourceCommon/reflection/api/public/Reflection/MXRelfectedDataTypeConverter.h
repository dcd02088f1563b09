// Moving values between reflected members whose declarations differ: the member map between a stored
// and a live type (matched by exact member name), the element width of arrays, default construction of
// one value, and the text-to-float rule every text conversion uses. The conversions themselves are
// operations of MXReflectedPrimitive.
#pragma once

#include "Reflection/MXReflectedDataType.h"

#include <cstdint>
#include <vector>

class MXRelfectedDataTypeConverter
{
public:
    // Both types are required (fatal otherwise). For the same type the map is the identity.
    MXRelfectedDataTypeConverter(const MXReflectedDataType* sourceType,
                                 const MXReflectedDataType* targetType);

    // Index of the target member with the source member's name, or -1.
    int32_t GetTargetIndex(uint32_t sourceIndex) const { return m_aiMap[sourceIndex]; }
    uint32_t GetSourceCount() const { return static_cast<uint32_t>(m_aiMap.size()); }
    const MXReflectedDataType* GetSourceType() const { return m_pSourceType; }
    const MXReflectedDataType* GetTargetType() const { return m_pTargetType; }

private:
    const MXReflectedDataType* m_pSourceType;
    const MXReflectedDataType* m_pTargetType;
    std::vector<int32_t> m_aiMap;
};

// Width of one element of an array member, by its child code; arrays of arrays and unknown codes are fatal.
uint32_t GetChildMemberSize(const MXReflectedPrimitive& member);

// Constructs one value of the member's code in place: nested objects through their type's constructor,
// empty strings for codes 2 and 25; plain values are left untouched.
void DoDefaultConstructor(void* storage, const MXReflectedPrimitive& member);
