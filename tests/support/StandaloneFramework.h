// One framework for a test or benchmark binary that runs no program start-up: its job workers run the
// jobs of the code under test. Made at first use, lives until the process ends.
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "Framework/MXTime.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Reflection/MXReflectionInterface.h"

inline MXFramework* MXStandaloneFramework()
{
    // The framework's clock lives as long as the framework. A fixture may publish a clock of its own for a
    // while (made first, the framework would run on that one and lose it with the fixture); once the
    // fixture has taken its clock away, the framework's is back at the next use.
    static tTimeData s_Time{};
    MXSharedMemoryPtr<tTimeData> clock(tTimeData::kCellTypeKey, tTimeData::kCellGroupKey);
    static MXFramework* s_pFramework = [&clock]
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
        static MXPluginInitContext s_Context;
        s_Context.m_pReflection = MXReflectionInterface::GetInstance();
        tTimeData* const found = clock.Get();
        clock.Set(&s_Time);
        MXFramework* framework = MXFramework::Create(s_Context);
        if (found)
            clock.Set(found);
        return framework;
    }();
    if (!clock.Get())
        clock.Set(&s_Time);
    return s_pFramework;
}
