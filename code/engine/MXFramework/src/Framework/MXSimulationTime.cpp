/*
 * Keeps a scaled clock in one shared record, fed by the frame clock in MXTime. Update advances the
 * total and then moves the current scale toward its target; GetDeltaTime applies the scale to the
 * clamped frame step. MXTime has to be updated first in a frame, or both work with the previous
 * delta.
 */
#include "Framework/MXSimulationTime.h"

#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXTime.h"

MXSimulationTime::tTimeData* MXSimulationTime::GetTimeData()
{
    static auto* s_pCell =
        new MXSharedMemoryPtr<tTimeData>(tTimeData::kCellTypeKey, tTimeData::kCellGroupKey);
    if (tTimeData* data = s_pCell->Get())
        return data;
    // A job thread may ask first, beside the main thread: only one fresh record may win the cell.
    const MXMemoryMappedFile_SharedMemory* mapping = s_pCell->GetMapping();
    if (!mapping)
        return nullptr;
    auto* fresh = new tTimeData{1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    void* expected = nullptr;
    // On failure the exchange writes the winner's pointer into expected, which is what the losing
    // thread returns after deleting its own record.
    if (!mapping->GetCell().compare_exchange_strong(expected, fresh))
    {
        delete fresh;
        return static_cast<tTimeData*>(expected);
    }
    return fresh;
}

void MXSimulationTime::Update()
{
    tTimeData& data = *GetTimeData();
    const float frameDelta = MXTime::GetDeltaTime();
    data.m_fTotal += frameDelta * data.m_fCurrentScale * data.m_fFactor;
    // The scale moves with real frame time, not with itself.
    const float step = frameDelta * data.m_fScaleRate;
    if (data.m_fCurrentScale > data.m_fTargetScale)
    {
        // Stepping stops at the target: from 1.0 toward 0.5 with a step of 0.2 the scale goes 0.8,
        // 0.6, then 0.5 instead of 0.4.
        data.m_fCurrentScale -= step;
        if (data.m_fCurrentScale < data.m_fTargetScale)
            data.m_fCurrentScale = data.m_fTargetScale;
    }
    else if (data.m_fCurrentScale < data.m_fTargetScale)
    {
        data.m_fCurrentScale += step;
        if (data.m_fCurrentScale > data.m_fTargetScale)
            data.m_fCurrentScale = data.m_fTargetScale;
    }
}

float MXSimulationTime::GetDeltaTime()
{
    const tTimeData& data = *GetTimeData();
    return MXTime::GetClampedDeltaTime() * data.m_fCurrentScale * data.m_fFactor;
}

void MXSimulationTime::SetTimeScale(float scale)
{
    // Scales up to 0.001, negative ones included, become exactly 0 and stop this clock.
    if (scale <= 0.001f)
        scale = 0.0f;
    tTimeData& data = *GetTimeData();
    data.m_fCurrentScale = scale;
    data.m_fTargetScale = scale;
}
