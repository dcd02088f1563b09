/*
 * Binds a cooked particle system by copying its text into the string that its target pointer
 * names.
 */
#include "ResourceTypes/MXResourceBinder_ParticleSystem.h"

#include "ResourceSystem/MXResourceContexts.h"

int32_t MXResourceBinder_ParticleSystem::BindData(MXResource*, int32_t, void* cookedObject, MXReflectedDataType*)
{
    auto* cooked = static_cast<MXProjectData_Core_Cooked_ParticleSystem*>(cookedObject);
    // Without an object or a target nothing is copied, and the load still completes.
    if (cooked && cooked->m_pTarget)
        *cooked->m_pTarget = cooked->m_strText;
    return PHASE_LOAD_COMPLETE;
}

int32_t MXResourceBinder_ParticleSystem::UnbindData(MXResource*, int32_t, void*, MXReflectedDataType*)
{
    return kUnloadComplete;
}
