// What a reflected object constructed from a context receives. The creator fills the values; their
// meaning belongs to the creator and to the construction-by-context attributes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

class MXReflectedDataType;

class MXReflectedObjCtorContext
{
public:
    MXReflectedObjCtorContext(std::string name, uint64_t value1, uint64_t value2, uint64_t value3,
                              MXReflectedDataType* dataType, uint64_t value4)
        : m_strName(std::move(name)), m_uqValue1(value1), m_uqValue2(value2), m_uqValue3(value3),
          m_pDataType(dataType), m_uqValue4(value4)
    {
    }
    virtual ~MXReflectedObjCtorContext() = default;

    std::string m_strName;
    uint64_t m_uqValue1;
    uint64_t m_uqValue2;
    uint64_t m_uqValue3;
    MXReflectedDataType* m_pDataType; // may be null
    uint64_t m_uqValue4;
};
