/*
 * Test processes that append their type name to the shared g_aTestLog, alone for an update and
 * with a suffix around a code-library reload, so the log keeps the order of calls across
 * processes.
 */
#include "FrameworkTestSupport.h"

#include "MemoryManager/MXMemoryManager.h"
#include "TypeManager/MXTypeInfo.h"

MX_IMPLEMENT_TYPE(MXTestProcess, MXProcess)
MX_IMPLEMENT_TYPE(MXTestProcessA, MXTestProcess)
MX_IMPLEMENT_TYPE(MXTestProcessB, MXTestProcess)
MX_IMPLEMENT_TYPE(MXTestProcessC, MXTestProcess)

void MXTestProcess::RecordHook(const char* hook)
{
    g_aTestLog.push_back(GetType()->m_strName + ":" + hook);
}

void MXTestProcess::Update()
{
    ++m_ulUpdates;
    // Sampled inside the update, since an override in force only during this call could not be
    // read afterwards.
    m_ulAreaDuringUpdate = MXMemoryManager::GetInstance()->GetMemoryAreaOverride(MXMemoryManager::ALLOC_CPU);
    g_aTestLog.push_back(GetType()->m_strName);
}

void MXTestProcess::OnAttachInstance(MXProjectData_Core_FrameworkInstance* instance, void* argument)
{
    MXProcess::OnAttachInstance(instance, argument);
    m_pLastArgument = argument;
}

void MXTestProcess::OnBeforeCodeLibReload()
{
    RecordHook("before reload");
}

void MXTestProcess::OnAfterCodeLibReload()
{
    RecordHook("after reload");
}

void MXTestProcess::SetResourceContext(const MXPluginInitContext& context)
{
    // Keeps the address, not a copy: dereference it only while the caller's context lives.
    m_pLastContext = &context;
}
