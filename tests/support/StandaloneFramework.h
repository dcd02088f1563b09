// One framework for a test or benchmark binary that runs no program start-up: its job workers run the
// jobs of the code under test. Made at first use, lives until the process ends.
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Framework/MXPluginInitContext.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Reflection/MXReflectionInterface.h"

inline MXFramework* MXStandaloneFramework()
{
    static MXFramework* s_pFramework = []
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
        static MXPluginInitContext s_Context;
        s_Context.m_pReflection = MXReflectionInterface::GetInstance();
        return MXFramework::Create(s_Context);
    }();
    return s_pFramework;
}
