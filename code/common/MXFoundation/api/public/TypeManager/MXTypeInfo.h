// The type manager's record of one class: name, dense index, parent and create function.
#pragma once

#include <cstdint>
#include <string>

class MXTypedObject;
class MXReflectedDataType;

using MXCreateFunction = MXTypedObject* (*)();

class MXTypeInfo
{
public:
    MXReflectedDataType* m_pDataType = nullptr; // bound by the reflection system
    std::string m_strName;
    MXCreateFunction m_pfnCreate = nullptr;     // null for the root and placeholders; returns null if abstract
    MXTypeInfo** m_ppFactoryCell = nullptr;     // the class's static type cell
    int32_t m_iTypeIndex = -1;
    MXTypeInfo* m_pParent = nullptr;
    uint8_t m_bAbstract = 0;
    uint32_t m_ulReserved = 0;
    uint32_t m_ulObjectSize = 0;
    uint64_t m_uqReserved = 0;

    // Fatal when the record is not complete (see the type manager's Validate).
    bool Validate() const;
    // This class or one of its ancestors is `type`.
    bool IsDerivedFrom(const MXTypeInfo* type) const;
    // A new object of this class, or null for abstract classes and placeholders.
    MXTypedObject* Create() const { return m_pfnCreate ? m_pfnCreate() : nullptr; }
};
