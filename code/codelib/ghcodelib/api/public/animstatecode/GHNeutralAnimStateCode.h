// The answers a game state code gives for every call of the graph it leaves alone: nothing happens, every
// switch is allowed, the entry task is kept. Main thread only.
#pragma once

#include "Animation/MXAnimGraph.h"

class GHNeutralAnimStateCode : public MXAnimStateCode
{
public:
    void Reset(MXProjectData_Core_Raw_AnimationState*) override {}
    void Update(float, MXAnimGraph*, MXActorEntry*) override {}
    void OnTaskFinished(MXAnimTask*) override {}
    void OnTaskBlendOut(MXAnimTask*) override {}
    void OnTaskUpdate(float, MXAnimTask*) override {}
    bool AllowStateChange(MXAnimState*) override { return true; }
    MXAnimTask* OnEnter(MXAnimState*, MXAnimTask*) override { return nullptr; }

protected:
    // Plays the task with its own blend time, or the state's (the graph's when the state has none); a task
    // with no graph to play on is deleted.
    void PlayTaskWithOwnBlend(MXAnimTask* task) const;
};
