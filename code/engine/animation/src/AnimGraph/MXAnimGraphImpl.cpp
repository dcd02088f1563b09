/*
 * Keeps an actor's animation as one current state plus a list of live tasks whose weighted samples
 * make the pose. A state switch settles a blend time, makes the state's entry task, lets the
 * state's code replace it and hands the result to PlayTask, which fades out the others. Each
 * frame, Update comes before EvaluatePose, which reads the task weights it leaves. The graph
 * releases its tasks and deletes its states but only borrows the definition. A playback record
 * captured from one graph lets another follow it.
 */
#include "AnimGraph/MXAnimGraphImpl.h"

#include "Animation/MXAnimTask.h"
#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXDebugDrawInterface.h"
#include "Framework/MXSimulationTime.h"
#include "TypeManager/MXReachCounter.h"
#include "TypeManager/MXTypeInfo.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace
{
// Negative and non-finite blend times count as not set.
bool IsSet(float blendTime)
{
    return std::isfinite(blendTime) && blendTime >= 0.0f;
}

constexpr uint32_t kDebugTextColour = 0xFF000000u; // opaque black
constexpr int32_t kDebugTextTag = 65520;
} // namespace

MXAnimGraphImpl::MXAnimGraphImpl(MXProjectData_Core_Raw_AnimationGraph* definition, MXActorEntry* entry)
    : m_pDefinition(definition)
{
    m_apStates.reserve(definition->m_apStates.size());
    // A switch fades the old task out beside the new one; room for a few such switches in a row.
    m_apTasks.reserve(4);
    // A state is made even for a null entry, so its index matches its place in the definition and
    // in m_apStates, which playback records rely on. Without an actor entry no state is entered
    // here.
    for (MXProjectData_Core_Raw_AnimationState* stateData : definition->m_apStates)
    {
        auto* state = new MXAnimState(static_cast<int32_t>(m_apStates.size()), stateData, this, entry);
        m_apStates.push_back(state);
        // Entered at once, before the states after it exist.
        if (entry && stateData && stateData == definition->m_pDefaultState)
            SwitchToState(state);
    }
}

MXAnimGraphImpl::~MXAnimGraphImpl()
{
    // Tasks go first, since a task can still lead to the code of its state.
    ClearTasks();
    for (MXAnimState* state : m_apStates)
        delete state;
    m_apStates.clear();
}

bool MXAnimGraphImpl::HandleInput(MXInputState* input)
{
    MXAnimStateCode* code = GetCurrentStateCode();
    return code ? code->HandleInput(input) : false;
}

void MXAnimGraphImpl::HandleTrigger(void* payload, MXReflectedDataType* sender)
{
    if (MXAnimStateCode* code = GetCurrentStateCode())
        code->HandleTrigger(payload, sender);
}

const char* MXAnimGraphImpl::GetReplacementPattern() const
{
    return m_pDefinition->m_strReplacementPattern.c_str();
}

const char* MXAnimGraphImpl::GetName() const
{
    return m_pDefinition->m_strName.c_str();
}

float MXAnimGraphImpl::GetDefaultBlendTime() const
{
    return m_pDefinition->m_fDefaultBlendTime;
}

MXAnimStateCode* MXAnimGraphImpl::GetCurrentStateCode() const
{
    return m_pCurrentState ? m_pCurrentState->GetStateCode() : nullptr;
}

void MXAnimGraphImpl::RemoveFinishedTasks()
{
    // The last task fills the gap, so order is not kept, and i stays put so that the moved task is
    // checked too: with A finished, A B C becomes C B.
    for (std::size_t i = 0; i < m_apTasks.size();)
    {
        if (m_apTasks[i]->IsActive())
        {
            ++i;
            continue;
        }
        MXReleaseAnimTask(m_apTasks[i]);
        m_apTasks[i] = m_apTasks.back();
        m_apTasks.pop_back();
    }
}

void MXAnimGraphImpl::UpdateTasks(float dt, void* eventSink, MXActorEntry* entry)
{
    float budget = 300.0f;
    // Tasks played during the pass are first updated next frame.
    const std::size_t count = m_apTasks.size();
    // The second bound covers an update that shortens the list; indexing also survives one that
    // makes the list grow and move.
    for (std::size_t i = 0; i < count && i < m_apTasks.size(); ++i)
        m_apTasks[i]->Update(dt, this, eventSink, entry, &budget);
}

void MXAnimGraphImpl::Update(float dt, void* eventSink, MXActorEntry* entry)
{
    // A task that ends in UpdateTasks stays listed until the next sweep, so its weight still
    // counts in this frame's pose. Tasks played by the state's code are listed before UpdateTasks
    // takes its count and so advance in the same frame.
    RemoveFinishedTasks();
    if (MXAnimStateCode* code = GetCurrentStateCode())
        code->Update(dt, this, entry);
    UpdateTasks(dt, eventSink, entry);
}

void MXAnimGraphImpl::EvaluatePose(MXSkeletonPose* pose)
{
    if (!pose)
        return;
    if (m_apTasks.empty())
    {
        pose->ResetToBindPose();
        return;
    }
    float total = 0.0f;
    for (const MXAnimTask* task : m_apTasks)
        total += task->GetWeight();
    // Takes pages only when a task blends.
    MXSkeletonPose sample(pose->GetSkeleton());
    for (MXAnimTask* task : m_apTasks)
    {
        const float weight = task->GetWeight();
        // A task holding the whole weight is sampled straight into the pose, without the temporary
        // one. If all weights are 0, each equals the total, so 0 / 0 is not computed.
        if (weight == total)
            task->SamplePose(pose);
        else
        {
            task->SamplePose(&sample);
            pose->BlendTowards(sample, weight / total);
        }
    }
}

// Takes over the task: it is either listed or released at once, so a caller must check the list
// before using the pointer again.
void MXAnimGraphImpl::PlayTask(MXAnimTask* task, float blendTime)
{
    if (!task)
        return;
    // A task that is fading out does not count as a duplicate, so the same animation can start
    // again while its old run fades.
    for (std::size_t i = 0; i < m_apTasks.size(); ++i)
        if (!m_apTasks[i]->IsFadingOut() && m_apTasks[i]->IsSameAs(task))
        {
            MXReleaseAnimTask(task);
            return;
        }
    // Fade-out notifications may play further tasks: the list is read afresh each step.
    for (std::size_t i = 0; i < m_apTasks.size(); ++i)
        m_apTasks[i]->FadeOut(this, blendTime);
    task->StartBlend(true);
    m_apTasks.push_back(task);
}

MXAnimTask* MXAnimGraphImpl::GetLatestTask() const
{
    return m_apTasks.empty() ? nullptr : m_apTasks.back();
}

MXAnimTask* MXAnimGraphImpl::GetCurrentTask() const
{
    for (auto task = m_apTasks.rbegin(); task != m_apTasks.rend(); ++task)
    {
        if (*task && !(*task)->IsFadingOut())
            return *task;
    }
    return nullptr;
}

bool MXAnimGraphImpl::IsAnyTaskActive() const
{
    // Active here means not fading out, unlike the IsActive of a task: while only fading tasks
    // remain this is false, although EvaluatePose still samples them.
    return std::any_of(m_apTasks.begin(), m_apTasks.end(),
                       [](const MXAnimTask* task) { return !task->IsFadingOut(); });
}

void MXAnimGraphImpl::ClearTasks()
{
    for (MXAnimTask* task : m_apTasks)
        MXReleaseAnimTask(task);
    m_apTasks.clear();
}

uint32_t MXAnimGraphImpl::ComputeBounds(MXAABB& box) const
{
    box.Reset();
    for (const MXAnimTask* task : m_apTasks)
        if (const MXAABB* bounds = task->GetBounds())
            box.AddBox(*bounds);
    // Counts tasks, not boxes: a task without bounds adds nothing, so a non-zero result can come
    // with an empty box.
    return static_cast<uint32_t>(m_apTasks.size());
}

MXAnimState* MXAnimGraphImpl::FindStateByType(MXReflectedDataType* type) const
{
    for (MXAnimState* state : m_apStates)
        if (state->GetStateCode() && state->GetCodeDataType() == type)
            return state;
    return nullptr;
}

void MXAnimGraphImpl::SwitchToStateByType(MXReflectedDataType* type, bool restart)
{
    MXAnimState* target = FindStateByType(type);
    if (target && (target != m_pCurrentState || restart))
        SwitchToState(target);
}

bool MXAnimGraphImpl::SwitchToStateByName(const std::string& name, bool restart)
{
    for (MXAnimState* state : m_apStates)
        if (state->GetStateCode() && name == state->GetStateName())
        {
            // The result only says that the name was found: the state may already be current, or
            // the current state's code may refuse the switch.
            if (state != m_pCurrentState || restart)
                SwitchToState(state);
            return true;
        }
    return false;
}

void MXAnimGraphImpl::SwitchToState(MXAnimState* target)
{
    if (!target)
        return;
    MXAnimState* previous = m_pCurrentState;
    if (previous && previous->GetStateCode() && !previous->GetStateCode()->AllowStateChange(target))
        return;

    const float targetDefault = target->GetStateData() ? target->GetStateData()->m_fDefaultBlendTime : -1.0f;
    // The first set time wins: the transition's, then the target's default, then the graph's. With
    // -1, 0.2 and 0.5 the fade gets 0.2; with -1, -1 and 0.5 it gets 0.5. A non-finite graph
    // default gives 0.
    float blendTime = previous ? previous->GetBlendTimeTo(target) : targetDefault;
    if (!IsSet(blendTime))
        blendTime = targetDefault;
    if (!IsSet(blendTime))
        blendTime = std::isfinite(m_pDefinition->m_fDefaultBlendTime) ? m_pDefinition->m_fDefaultBlendTime : 0.0f;

    MXAnimTask* entryTask = target->CreateEntryTask(0.0f, false, 1.0f);
    if (entryTask)
        entryTask->m_fBlendTime = blendTime;
    // Set before OnEnter, so a switch made inside it starts from this state and is not overwritten
    // on return; the comparison after it then notices the change.
    m_pCurrentState = target;

    MXAnimTask* task = entryTask;
    if (MXAnimStateCode* code = target->GetStateCode())
    {
        MXCountReached(code->GetType());
        if (MXAnimTask* replacement = code->OnEnter(previous, entryTask);
            replacement && replacement != entryTask)
        {
            MXReleaseAnimTask(entryTask);
            task = replacement;
        }
    }
    // OnEnter may have switched on to another state, whose own task plays instead.
    if (m_pCurrentState == target)
        PlayTask(task, blendTime);
    else
        MXReleaseAnimTask(task);
}

MXAnimTask* MXAnimGraphImpl::FirstActiveTask() const
{
    for (MXAnimTask* task : m_apTasks)
        if (task->IsActive())
            return task;
    return nullptr;
}

void MXAnimGraphImpl::CapturePlaybackState(tNetworkUpdate_AnimationData& record) const
{
    // The record names the state that owns the first active task, which during a fade can differ
    // from m_pCurrentState.
    const MXAnimTask* task = FirstActiveTask();
    const MXAnimStateCode* code = task ? task->GetStateCode() : nullptr;
    const MXAnimState* owner = code ? code->GetAnimState() : nullptr;
    // A task without code cannot name its state; indices that do not fit 8 bits cannot be sent.
    if (!m_pCurrentState || m_apStates.empty() || !owner || owner->GetIndex() < 0 ||
        owner->GetIndex() >= tNetworkUpdate_AnimationData::kNone || task->m_iTaskIndex < 0 ||
        task->m_iTaskIndex >= tNetworkUpdate_AnimationData::kNone)
    {
        record.m_ucAnimState = tNetworkUpdate_AnimationData::kNone;
        record.m_ucAnimTask = tNetworkUpdate_AnimationData::kNone;
        return;
    }
    record.m_ucAnimTask = static_cast<uint8_t>(task->m_iTaskIndex);
    record.m_ucAnimState = static_cast<uint8_t>(owner->GetIndex());
    task->WritePlaybackState(record);
}

void MXAnimGraphImpl::ApplyPlaybackState(const tNetworkUpdate_AnimationData& record, MXSkeletonPose* pose)
{
    if (record.m_ucAnimState == tNetworkUpdate_AnimationData::kNone)
    {
        if (pose)
            pose->ResetToBindPose();
        return;
    }
    RemoveFinishedTasks();
    MXAnimTask* active = FirstActiveTask();
    if (record.m_ucAnimState >= m_apStates.size())
        return;
    MXAnimState* state = m_apStates[record.m_ucAnimState];
    // While state and task both match the record, the running task is kept and only takes over the
    // recorded playback. A record for task 1 while task 0 of the same state plays spawns task 1.
    if (state != m_pCurrentState || !active || active->m_iTaskIndex != record.m_ucAnimTask)
    {
        // A replica follows without asking or telling any code.
        m_pCurrentState = state;
        active = state->SpawnTask(record.m_ucAnimTask, nullptr, 0.0f, false, 0.0f);
        if (!active)
        {
            if (pose)
                pose->ResetToBindPose();
            return;
        }
        PlayTask(active, state->GetStateData() ? state->GetStateData()->m_fDefaultBlendTime : -1.0f);
        // PlayTask may have released the new task as a duplicate, so its address is only compared
        // here, and the first active task takes the record instead.
        if (std::find(m_apTasks.begin(), m_apTasks.end(), active) == m_apTasks.end())
            active = FirstActiveTask();
    }
    if (active)
        active->ReadPlaybackState(record);
    // Called directly, because Update would also run the state's code.
    UpdateTasks(MXSimulationTime::GetDeltaTime(), nullptr, nullptr);
    EvaluatePose(pose);
}

void MXAnimGraphImpl::DrawDebugText(float x, float y)
{
    MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface();
    if (!draw)
        return;
    // The lines live until removed: each call replaces the previous call's under the tag.
    draw->RemoveTagged(kDebugTextTag);
    draw->StartTag(kDebugTextTag);
    char line[256];
    std::snprintf(line, sizeof(line), "State : %s", m_pCurrentState ? m_pCurrentState->GetStateName() : "[NONE]");
    draw->DrawText2DAt(line, x, y, FLT_MAX, kDebugTextColour);
    x += 20.0f;
    y += 20.0f;
    for (std::size_t i = 0; i < m_apTasks.size(); ++i)
    {
        const MXTypeInfo* type = m_apTasks[i]->GetType();
        std::snprintf(line, sizeof(line), "Task %i - %s", static_cast<int>(i), type ? type->m_strName.c_str() : "");
        draw->DrawText2DAt(line, x, y, FLT_MAX, kDebugTextColour);
        y += 20.0f;
        // y goes in by address, so a task can move it past its own lines and the next heading
        // starts below them.
        m_apTasks[i]->DrawDebugText(x + 20.0f, &y);
    }
    draw->EndTag();
}
