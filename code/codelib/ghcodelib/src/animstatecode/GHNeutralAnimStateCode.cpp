/*
 * Plays a task on the graph of the current state with a blend time taken from the task, the state
 * data or the graph, in that order, and releases the task if there is no graph.
 */
#include "animstatecode/GHNeutralAnimStateCode.h"

#include "Animation/MXAnimTask.h"
#include "Animation/MXAnimationDefinition.h"

void GHNeutralAnimStateCode::PlayTaskWithOwnBlend(MXAnimTask* task) const
{
    MXAnimState* state = GetAnimState();
    MXAnimGraph* graph = state ? state->GetAnimGraph() : nullptr;
    if (!task)
        return;
    if (!graph)
    {
        MXReleaseAnimTask(task);
        return;
    }
    float blend = task->GetBlendTime();
    // Exactly -1 means the task sets no blend time. A negative default in the state data is
    // skipped too, so the graph's default applies; zero is a valid time.
    if (blend == -1.0f)
    {
        const MXProjectData_Core_Raw_AnimationState* data = state->GetStateData();
        blend = data && data->m_fDefaultBlendTime >= 0.0f ? data->m_fDefaultBlendTime
                                                          : graph->GetDefaultBlendTime();
    }
    graph->PlayTask(task, blend);
}
