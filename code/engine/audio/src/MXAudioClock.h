// The frame clock's total time in seconds, 0 before the framework published it.
#pragma once

#include "Framework/MXTime.h"

namespace MXAudioClock
{
inline float Now()
{
    const tTimeData* data = MXTime::GetTimeData();
    return data ? data->m_fTotal : 0.0f;
}
} // namespace MXAudioClock
