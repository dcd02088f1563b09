// The one-byte global information record, published in "tGlobalInfo"/"FRAMEWORK" by the framework's
// creation and read through MXGetGlobalInfoFlag. It stays 0.
#pragma once

#include <cstdint>

struct tGlobalInfo
{
    static constexpr const char* kCellTypeKey = "tGlobalInfo";
    static constexpr const char* kCellGroupKey = "FRAMEWORK";

    uint8_t m_bFlag = 0;
};
static_assert(sizeof(tGlobalInfo) == 1);
