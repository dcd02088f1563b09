// What the fuzz targets of peers' datagrams share: the table of network types set once, and one input
// decoded as a datagram with its header, whatever it made freed again.
#pragma once

#include "IO/MXIOStream_Memory.h"
#include "Reflection/MXNetworkTypeTable.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace datagram_fuzzing
{
inline MXReflectionInterface* Reflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return MXReflectionInterface::GetInstance();
}

// The table in the order given: a seed corpus is written for one order.
inline void SetTypeTable(const std::vector<MXReflectedDataType*>& types)
{
    std::vector<tNetworkTypeRecord> records;
    for (MXReflectedDataType* type : types)
        records.emplace_back().m_pType = type;
    Reflection()->SetNetworkTypeTable(records);
}

inline void DecodeDatagram(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0); // the memory stream needs a buffer even for no bytes
    MXIOStream_Memory stream(bytes.data(), size);
    MXReflectedDataType* type = nullptr;
    void* object = Reflection()->DeserializeNetwork(&stream, nullptr, nullptr, &type, true);
    if (object && type && type->GetObjectConstructor())
        type->GetObjectConstructor()->Destroy(object);
}
} // namespace datagram_fuzzing
