/*
 * Counts the framework instances attached to a process and brackets its work with an optional
 * memory area. A process is active while that count is above zero, and the process manager refuses
 * to destroy it until then.
 */
#include "ProcessManager/MXProcess.h"

#include "Foundation/MXError.h"
#include "MemoryManager/MXMemoryManager.h"
#include "ProjectData/MXProjectData_Core_Framework.h"
#include "TypeManager/MXTypeInfo.h"

MX_IMPLEMENT_ABSTRACT_TYPE(MXProcess, MXTypedObject)

void MXProcess::OnAttachInstance(MXProjectData_Core_FrameworkInstance*, void*)
{
    ++m_ulAttachCount;
}

bool MXProcess::OnDetachInstance(MXProjectData_Core_FrameworkInstance* instance)
{
    if (m_ulAttachCount == 0)
        MXFatal("Tried to detach framework instance '%s' from process '%s', but no running instances were "
                "registered on this process",
                instance ? instance->m_strName.c_str() : "", GetType()->m_strName.c_str());
    --m_ulAttachCount;
    // Tells the caller whether other instances still use the process: with two attached, the first
    // detach returns true and the second false.
    return IsActive();
}

bool MXProcess::IsActive()
{
    return m_ulAttachCount != 0;
}

void MXProcess::SetResourceContext(const MXPluginInitContext&) {}

void MXProcess::PushMemoryArea()
{
    // Push and pop each test m_iMemoryArea, so it must not change between the two calls or the
    // overrides no longer pair up.
    if (m_iMemoryArea != kNoMemoryArea)
        MXMemoryManager::GetInstance()->PushMemoryAreaOverride(MXMemoryManager::ALLOC_CPU,
                                                               static_cast<uint32_t>(m_iMemoryArea));
}

void MXProcess::PopMemoryArea()
{
    if (m_iMemoryArea != kNoMemoryArea)
        MXMemoryManager::GetInstance()->PopMemoryAreaOverride(MXMemoryManager::ALLOC_CPU,
                                                              static_cast<uint32_t>(m_iMemoryArea));
}
