// The list from which SetNetworkTypeTable numbers the networked types and maps cross-referenced objects
// between peers. The host builds it from its own registry (every XRef object with its name, GUID and local
// index as network index) and sends it to each joining peer, which passes the same list, in the same
// order, to its own SetNetworkTypeTable.
#pragma once

#include "Foundation/MXGuid.h"

#include <cstdint>
#include <string>
#include <vector>

class MXReflectedDataType;

struct tNetworkXRefRecord
{
    std::string m_strName;
    MXGuid m_Guid;
    uint16_t m_usNetworkIndex = 0xFFFF;
};

struct tNetworkTypeRecord
{
    MXReflectedDataType* m_pType = nullptr;
    std::vector<tNetworkXRefRecord> m_aXRefs;
};
