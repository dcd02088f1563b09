// A hand-built anim graph over state codes for the anim-state tests: the graph definition, the process that
// binds it to an actor, and the frame and simulation clocks the states read when they start.
#pragma once

#include "Animation/MXAnimGraph.h"
#include "Animation/MXAnimTask.h"
#include "Animation/MXAnimationDefinition.h"
#include "Animation/MXAnimationProcessMX.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXSimulationTime.h"
#include "Framework/MXTime.h"
#include "actorcomponents/MXActorComponent_AnimationGraph.h"

#include <memory>

class tAnimStateTestGraph
{
protected:
    tAnimStateTestGraph()
    {
        MXRegisterAnimationTypes();
        MXSetAnimStateCodeWiring(&MXWireAnimStateCode);
        // Another fixture in the same run may already own the clock.
        if (!m_ClockCell.Get())
        {
            MXTime::InitTimeData(m_Clock);
            m_ClockCell.Set(&m_Clock);
            m_bOwnsClock = true;
        }
        *MXSimulationTime::GetTimeData() = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    }
    ~tAnimStateTestGraph()
    {
        m_pGraph.reset();
        if (m_bOwnsClock)
            m_ClockCell.Set(nullptr);
    }
    tAnimStateTestGraph(const tAnimStateTestGraph&) = delete;
    tAnimStateTestGraph& operator=(const tAnimStateTestGraph&) = delete;

    // A state running the code with the given number of simple tasks; the first state added is the default.
    void AddState(const char* name, MXTypeInfo** (*pfnStaticType)(), int taskCount)
    {
        auto* record = new MXProjectData_Core_Raw_AnimationState;
        record->m_strName = name;
        record->m_apCode.push_back(new MXProjectData_Core_Raw_AnimationStateCode(*pfnStaticType()));
        for (int task = 0; task < taskCount; ++task)
            record->m_apTasks.push_back(
                new MXProjectData_Core_Raw_AnimationTask(*MXAnimTask_Simple::GetStaticType()));
        m_Definition.m_apStates.push_back(record);
        if (!m_Definition.m_pDefaultState)
            m_Definition.m_pDefaultState = record;
    }

    tTimeData m_Clock{};
    MXSharedMemoryPtr<tTimeData> m_ClockCell{tTimeData::kCellTypeKey, tTimeData::kCellGroupKey};
    bool m_bOwnsClock = false;
    MXAnimationProcessMX m_Process;
    MXProjectData_Core_Raw_AnimationGraph m_Definition;
    std::unique_ptr<MXAnimGraph> m_pGraph;
};
