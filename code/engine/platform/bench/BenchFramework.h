// The one framework of the benchmark binary (its job workers run the storage and send jobs).
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFrameworkImpl.h"
#include "Framework/MXPluginInitContext.h"
#include "MessageSystem/MXMessageInterface.h"
#include "Reflection/MXReflectionInterface.h"

inline MXFrameworkImpl* MXBenchFramework()
{
    static MXFrameworkImpl* s_pFramework = []
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        if (!MXSharedMemoryPtr<MXMessageInterface>("MXMessageInterface", "CORE_FRAMEWORK").Get())
            MXMessageInterface::CreateMessageSystem();
        static MXPluginInitContext s_Context;
        s_Context.m_pReflection = MXReflectionInterface::GetInstance();
        return new MXFrameworkImpl(s_Context);
    }();
    return s_pFramework;
}
