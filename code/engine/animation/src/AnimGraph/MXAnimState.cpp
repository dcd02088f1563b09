#include "Animation/MXAnimGraph.h"
#include "Animation/MXAnimTask.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "TypeManager/MXTypeInfo.h"
#include "TypeManager/MXTypeManager.h"

MX_IMPLEMENT_ABSTRACT_TYPE(MXAnimStateCode, MXTypedObject)

MX_IMPLEMENT_REFLECTED_TYPE(tNetworkUpdate_AnimationData, declaration)
{
    MX_MEMBER(declaration, m_ucAnimState);
    MX_MEMBER(declaration, m_ucAnimTask);
    MX_MEMBER(declaration, m_usAnimTaskDataX);
    MX_MEMBER(declaration, m_usAnimTaskDataY);
    MX_MEMBER(declaration, m_usAnimTaskDataZ);
    MX_MEMBER(declaration, m_usAnimTaskDataW);
    MX_MEMBER(declaration, m_usAnimTaskData2X);
    MX_MEMBER(declaration, m_usAnimTaskData2Y);
    MX_MEMBER(declaration, m_usAnimTaskData2Z);
    MX_MEMBER(declaration, m_usAnimTaskData2W);
}

namespace
{
MXAnimStateCodeWiring g_pfnWiring = nullptr;

// True when the record's template is an object of a registered class derived from `base`: only then may
// its copy be used as one. Data names its class by text, so nothing else is trusted.
bool HoldsClassOf(const MXProjectData_Core_Raw_AnimationByType* record, const MXTypeInfo* base)
{
    if (!record || !record->m_pData || !record->m_pDataType)
        return false;
    const MXTypeInfo* type = MXTypeManagerImpl::GetInstance()->FindTypeByName(record->m_pDataType->GetName());
    return type && type->IsDerivedFrom(base);
}
} // namespace

void MXSetAnimStateCodeWiring(MXAnimStateCodeWiring wiring)
{
    g_pfnWiring = wiring;
}

MXAnimState::MXAnimState(int32_t index, MXProjectData_Core_Raw_AnimationState* definition, MXAnimGraph* graph,
                         MXActorEntry* entry)
    : m_iIndex(index), m_pDefinition(definition), m_pGraph(graph)
{
    if (!entry || !definition || definition->m_apCode.empty())
        return;
    const MXProjectData_Core_Raw_AnimationStateCode* record = definition->m_apCode[0];
    if (!HoldsClassOf(record, *MXAnimStateCode::GetStaticType()))
    {
        MXWarningOn("Animation", "Anim state '%s' has no usable state code ('%s'): the state runs without one",
                    definition->m_strName.c_str(), record ? record->m_strName.c_str() : "");
        return;
    }
    void* copy = MXReflectionInterface::GetInstance()->Clone(record->m_pData, record->m_pDataType);
    if (!copy)
    {
        MXWarningOn("Animation", "State code of anim state '%s' could not be copied", definition->m_strName.c_str());
        return;
    }
    m_pStateCode = static_cast<MXAnimStateCode*>(copy);
    m_pStateCode->SetAnimState(this);
    if (g_pfnWiring)
        g_pfnWiring(entry, copy, record->m_pDataType);
    m_pStateCode->Reset(definition);
    KeepTasksReady();
}

void MXAnimState::KeepTasksReady()
{
    // A state is first entered in the middle of play, often long after the actor appeared, and its later
    // tasks are first played later still (an attack's recovery may wait minutes for its first turn): a
    // copy of every template is made now, with the actor, its clip already bound, so that playing it
    // allocates nothing. The entry task gets a second copy: a state is entered again while its last task
    // still fades out.
    const std::size_t count = m_pDefinition->m_apTasks.size();
    for (std::size_t index = 0; index < count; ++index)
    {
        const MXProjectData_Core_Raw_AnimationTask* record = m_pDefinition->m_apTasks[index];
        if (!HoldsClassOf(record, *MXAnimTask::GetStaticType()))
            continue;
        const int ready = index == 0 ? 2 : 1;
        for (int i = 0; i < ready; ++i)
        {
            void* copy = MXReflectionInterface::GetInstance()->Clone(record->m_pData, record->m_pDataType);
            if (!copy)
                break;
            auto* task = static_cast<MXAnimTask*>(copy);
            if (!task->IsReusable())
            {
                delete task;
                break;
            }
            // Binds the clips as a play would; no code hears of it, and taking the task resets the rest.
            task->Init(nullptr, m_pGraph, 0.0f, false, 0.0f);
            if (m_aapFreeTasks.empty())
                m_aapFreeTasks.resize(count);
            m_aapFreeTasks[index].reserve(2);
            m_aapFreeTasks[index].push_back(task);
        }
    }
}

MXAnimState::~MXAnimState()
{
    for (std::vector<MXAnimTask*>& free : m_aapFreeTasks)
        for (MXAnimTask* task : free)
            delete task;
    delete m_pStateCode;
}

MXReflectedDataType* MXAnimState::GetCodeDataType() const
{
    if (!m_pDefinition || m_pDefinition->m_apCode.empty() || !m_pDefinition->m_apCode[0])
        return nullptr;
    return m_pDefinition->m_apCode[0]->m_pDataType;
}

MXAnimTask* MXAnimState::TakeFreeTask(const MXProjectData_Core_Raw_AnimationTask& record, int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_aapFreeTasks.size() ||
        m_aapFreeTasks[static_cast<std::size_t>(index)].empty())
        return nullptr;
    std::vector<MXAnimTask*>& free = m_aapFreeTasks[static_cast<std::size_t>(index)];
    MXAnimTask* task = free.back();
    free.pop_back();
    if (task->CopyFromTemplate(*static_cast<const MXAnimTask*>(record.m_pData)))
        return task;
    delete task;
    return nullptr;
}

MXAnimTask* MXAnimState::CloneTemplate(const MXProjectData_Core_Raw_AnimationTask& record, int32_t index,
                                       float startTime, bool startAsFraction, float unused)
{
    MXAnimTask* task = TakeFreeTask(record, index);
    if (!task)
    {
        void* copy = MXReflectionInterface::GetInstance()->Clone(record.m_pData, record.m_pDataType);
        if (!copy)
            return nullptr;
        task = static_cast<MXAnimTask*>(copy);
    }
    task->m_pOwnerState = this;
    task->m_iTaskIndex = index;
    task->Init(m_pStateCode, m_pGraph, startTime, startAsFraction, unused);
    return task;
}

MXAnimTask* MXAnimState::CreateEntryTask(float startTime, bool startAsFraction, float unused)
{
    const MXProjectData_Core_Raw_AnimationTask* record =
        m_pDefinition && !m_pDefinition->m_apTasks.empty() ? m_pDefinition->m_apTasks[0] : nullptr;
    if (!HoldsClassOf(record, *MXAnimTask::GetStaticType()))
    {
        // Entering such a state plays nothing new; what runs fades as usual.
        MXWarningOn("Animation", "Anim state '%s' has no usable entry task", GetStateName());
        return nullptr;
    }
    return CloneTemplate(*record, 0, startTime, startAsFraction, unused);
}

MXAnimTask* MXAnimState::SpawnTask(int32_t index, const MXTypeInfo* expectedType, float startTime,
                                   bool startAsFraction, float unused)
{
    const uint32_t count = m_pDefinition ? static_cast<uint32_t>(m_pDefinition->m_apTasks.size()) : 0;
    if (static_cast<uint32_t>(index) >= count)
    {
        MXWarning("Invalid task index '%i' for anim state '%s' - possibly caused by data not matching anim state "
                  "code object - check with a programmer!",
                  index, GetStateName());
        return nullptr;
    }
    const MXProjectData_Core_Raw_AnimationTask* record = m_pDefinition->m_apTasks[static_cast<uint32_t>(index)];
    if (!record || !record->m_pData)
    {
        MXWarning("Task Template at task index '%i' for anim state is null !", index);
        return nullptr;
    }
    if (!HoldsClassOf(record, *MXAnimTask::GetStaticType()))
    {
        MXWarning("Task index '%i' for anim state '%s' was expecting task type '%s' but found task '%s' - possibly "
                  "caused by data not matching anim state code object - check with a programmer or animator!",
                  index, GetStateName(), "MXAnimTask", record->m_strName.c_str());
        return nullptr;
    }
    const MXTypeInfo* found = static_cast<const MXAnimTask*>(record->m_pData)->GetType();
    if (expectedType && found != expectedType)
    {
        MXWarning("Task index '%i' for anim state '%s' was expecting task type '%s' but found task '%s' - possibly "
                  "caused by data not matching anim state code object - check with a programmer or animator!",
                  index, GetStateName(), expectedType->m_strName.c_str(), found ? found->m_strName.c_str() : "");
        return nullptr;
    }
    MXAnimTask* task = CloneTemplate(*record, index, startTime, startAsFraction, unused);
    if (!task)
        MXWarning("Cloned Task at index '%i' for anim state is null !", index);
    return task;
}

void MXAnimState::ReturnTask(MXAnimTask* task)
{
    if (!task)
        return;
    const uint32_t count = m_pDefinition ? static_cast<uint32_t>(m_pDefinition->m_apTasks.size()) : 0;
    const int32_t index = task->m_iTaskIndex;
    // Only kinds that can be reset are kept (others may hold what must go now, such as a ragdoll); a task
    // of another state, or of an index the state does not have, is not this state's to keep.
    if (!task->IsReusable() || task->m_pOwnerState != this || index < 0 ||
        static_cast<uint32_t>(index) >= count)
    {
        delete task;
        return;
    }
    if (m_aapFreeTasks.size() < count)
        m_aapFreeTasks.resize(count);
    task->m_pOwnerState = nullptr;
    task->ResetBlend();
    m_aapFreeTasks[static_cast<std::size_t>(index)].push_back(task);
}

void MXReleaseAnimTask(MXAnimTask* task)
{
    if (!task)
        return;
    if (MXAnimState* owner = task->m_pOwnerState)
        owner->ReturnTask(task);
    else
        delete task;
}

void MXAnimState::GoToState(MXReflectedDataType* type)
{
    m_pGraph->SwitchToStateByType(type, false);
}

float MXAnimState::GetBlendTimeTo(const MXAnimState* other) const
{
    if (!m_pDefinition || !other || !other->m_pDefinition)
        return -1.0f;
    for (const MXProjectData_Core_Raw_AnimationStateBlendTarget* target : m_pDefinition->m_apBlendInfo)
        if (target && target->m_pTargetState &&
            target->m_pTargetState->m_strName == other->m_pDefinition->m_strName)
            return target->m_fBlendTime;
    return -1.0f;
}
