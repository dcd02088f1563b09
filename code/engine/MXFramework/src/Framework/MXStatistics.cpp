/*
 * Publishes the statistics object and its global data in shared cells while the object lives;
 * GetInstance reads the object's cell.
 */
#include "Framework/MXStatistics.h"

MXStatistics::MXStatistics()
{
    m_Statistics.max_load_factor(1.0f);
    m_Cell.Set(this);
    m_GlobalDataCell.Set(&m_GlobalData);
}

MXStatistics::~MXStatistics()
{
    m_GlobalDataCell.Set(nullptr);
    m_Cell.Set(nullptr);
}

MXStatistics* MXStatistics::GetInstance()
{
    static MXSharedMemoryPtr<MXStatistics> s_Cell(kCellTypeKey, kCellGroupKey);
    return s_Cell.Get();
}
