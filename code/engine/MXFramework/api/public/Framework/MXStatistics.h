// The process-wide registry of named statistics, published in "MXStatistics"/"FRAMEWORK" together with
// its global record in "MXStatistics_GlobalData"/"FRAMEWORK" for as long as it lives. The debug drawing
// walks the map; the registry owns the statistic objects.
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "Foundation/MXStringUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class MXStatistic
{
public:
    virtual ~MXStatistic() = default;
    // The recorded samples, oldest first, as the debug drawing graphs them.
    virtual uint32_t GetSampleCount() const { return 0; }
    virtual float GetSample(uint32_t /*ulIndex*/) const { return 0.0f; }
};

class MXStatistics
{
public:
    static constexpr const char* kCellTypeKey = "MXStatistics";
    static constexpr const char* kCellGroupKey = "FRAMEWORK";

    struct tGlobalData
    {
        static constexpr const char* kCellTypeKey = "MXStatistics_GlobalData";
        static constexpr const char* kCellGroupKey = "FRAMEWORK";

        uint64_t m_uqValue = 0;
    };

    MXStatistics();
    ~MXStatistics();
    MXStatistics(const MXStatistics&) = delete;
    MXStatistics& operator=(const MXStatistics&) = delete;

    // The published registry, or null.
    static MXStatistics* GetInstance();

    std::unordered_map<std::string, std::unique_ptr<MXStatistic>, MXStringHash, std::equal_to<>> m_Statistics;

private:
    tGlobalData m_GlobalData;
    MXSharedMemoryPtr<MXStatistics> m_Cell{kCellTypeKey, kCellGroupKey};
    MXSharedMemoryPtr<tGlobalData> m_GlobalDataCell{tGlobalData::kCellTypeKey, tGlobalData::kCellGroupKey};
};
