// Animation definitions: an actor's animation logic as data. A definition holds anim graphs; a graph its
// states; a state its blend-time overrides, its anim-state code and its task templates ("By Type" records:
// a class name, that class's reflected type and a template object of it). Anim graphs and states point into
// this data at run time, so it must stay loaded while they live. Records own what their lists and "By Type"
// records hold; XRef members only refer.
#pragma once

#include "Animation/MXAnimationData.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

#include <cstdint>
#include <string>

class MXTypeInfo;

class MXProjectData_Core_Raw_AnimationEvent
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationEvent)

    std::string m_strName;
    float m_fTime = 0.0f; // seconds into the clip
    int32_t m_iPlayload = 0;
    float m_fPayload = 0.0f;
    std::string m_strPayload;
};

class MXProjectData_Core_Raw_AnimationEventTrack
    : public MXXRefObject<MXProjectData_Core_Raw_AnimationEventTrack>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationEventTrack)

    std::string m_strName;
    MXArray<MXProjectData_Core_Raw_AnimationEvent> m_aEvents; // stored inline
};

// An agent with the names of its graph and skeleton.
class MXProjectData_Core_Raw_AnimationModel
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationModel)

    std::string m_strAgentName;
    std::string m_strAnimationGraphName;
    std::string m_strSkeletonName;
};

// A clip with its played range.
class MXProjectData_Core_Raw_AnimationClipRef
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationClipRef)

    bool m_bIsCyclic = false;
    MXProjectData_Core_Raw_AnimationClip* m_pClip = nullptr; // XRef
    float m_fClipStart = 0.0f;                               // seconds
    float m_fClipEnd = -1.0f;                                // not above 0: the clip's end
};

class MXProjectData_Core_Raw_AnimationState;

class MXProjectData_Core_Raw_AnimationStateBlendTarget
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationStateBlendTarget)

    MXProjectData_Core_Raw_AnimationState* m_pTargetState = nullptr; // XRef; matched by its name
    // Left to the creation: 0 (instant) when made zeroed, negative (not set) when made filled.
    float m_fBlendTime;
};

// The "By Type" records of anim-state code and of task templates.
class MXProjectData_Core_Raw_AnimationByType
{
public:
    MXProjectData_Core_Raw_AnimationByType() = default;
    // Named after the class, holding a new zeroed template of its reflected type (none without one).
    explicit MXProjectData_Core_Raw_AnimationByType(const MXTypeInfo* typeClass);
    MXProjectData_Core_Raw_AnimationByType(const MXProjectData_Core_Raw_AnimationByType&) = delete;
    MXProjectData_Core_Raw_AnimationByType& operator=(const MXProjectData_Core_Raw_AnimationByType&) = delete;

    std::string m_strName;
    MXReflectedDataType* m_pDataType = nullptr; // not owned
    void* m_pData = nullptr;                    // owned: the template, destroyed through m_pDataType

protected:
    ~MXProjectData_Core_Raw_AnimationByType();
};

class MXProjectData_Core_Raw_AnimationStateCode : public MXProjectData_Core_Raw_AnimationByType
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationStateCode)
    using MXProjectData_Core_Raw_AnimationByType::MXProjectData_Core_Raw_AnimationByType;
    ~MXProjectData_Core_Raw_AnimationStateCode() = default;
};

class MXProjectData_Core_Raw_AnimationTask : public MXProjectData_Core_Raw_AnimationByType
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationTask)
    using MXProjectData_Core_Raw_AnimationByType::MXProjectData_Core_Raw_AnimationByType;
    ~MXProjectData_Core_Raw_AnimationTask() = default;
};

class MXProjectData_Core_Raw_AnimationState : public MXXRefObject<MXProjectData_Core_Raw_AnimationState>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationState)

    MXProjectData_Core_Raw_AnimationState() = default;
    ~MXProjectData_Core_Raw_AnimationState() override;
    MXProjectData_Core_Raw_AnimationState(const MXProjectData_Core_Raw_AnimationState&) = delete;
    MXProjectData_Core_Raw_AnimationState& operator=(const MXProjectData_Core_Raw_AnimationState&) = delete;

    std::string m_strName = "[DEFAULT]";
    float m_fDefaultBlendTime = -1.0f; // negative: not set
    MXArray<MXProjectData_Core_Raw_AnimationStateBlendTarget*> m_apBlendInfo;
    MXArray<MXProjectData_Core_Raw_AnimationStateCode*> m_apCode; // only the first is used
    MXArray<MXProjectData_Core_Raw_AnimationTask*> m_apTasks;     // position = task index; first = entry
};

class MXProjectData_Core_Raw_AnimationGraph : public MXXRefObject<MXProjectData_Core_Raw_AnimationGraph>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationGraph)

    MXProjectData_Core_Raw_AnimationGraph() = default;
    ~MXProjectData_Core_Raw_AnimationGraph() override;
    MXProjectData_Core_Raw_AnimationGraph(const MXProjectData_Core_Raw_AnimationGraph&) = delete;
    MXProjectData_Core_Raw_AnimationGraph& operator=(const MXProjectData_Core_Raw_AnimationGraph&) = delete;

    std::string m_strName;
    float m_fDefaultBlendTime = 0.1f; // seconds
    MXArray<MXProjectData_Core_Raw_AnimationState*> m_apStates; // order = state indices
    MXProjectData_Core_Raw_AnimationState* m_pDefaultState = nullptr; // XRef, one of m_apStates
    std::string m_strReplacementPattern;
};

// Declared with the others; nothing refers to it.
class MXProjectData_Core_Raw_AnimationStateMachine
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationStateMachine)

    MXProjectData_Core_Raw_AnimationStateMachine() = default;
    ~MXProjectData_Core_Raw_AnimationStateMachine();
    MXProjectData_Core_Raw_AnimationStateMachine(const MXProjectData_Core_Raw_AnimationStateMachine&) = delete;
    MXProjectData_Core_Raw_AnimationStateMachine&
    operator=(const MXProjectData_Core_Raw_AnimationStateMachine&) = delete;

    MXArray<std::string> m_astrStateNames;
    MXArray<MXProjectData_Core_Raw_AnimationState*> m_apStates;
};

class MXProjectData_Core_Raw_AnimationDefinition
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_AnimationDefinition)

    MXProjectData_Core_Raw_AnimationDefinition() = default;
    ~MXProjectData_Core_Raw_AnimationDefinition();
    MXProjectData_Core_Raw_AnimationDefinition(const MXProjectData_Core_Raw_AnimationDefinition&) = delete;
    MXProjectData_Core_Raw_AnimationDefinition&
    operator=(const MXProjectData_Core_Raw_AnimationDefinition&) = delete;

    std::string m_strName;
    MXArray<MXProjectData_Core_Raw_AnimationEventTrack*> m_apEvents;
    MXArray<MXProjectData_Core_Raw_AnimationModel*> m_apModels;
    MXArray<MXProjectData_Core_Raw_AnimationGraph*> m_apGraphs;
    MXArray<MXProjectData_Core_Raw_AnimationClipRef*> m_apClipReferences;
};

// The resource type "Animation_Definition" ("animgraph"): a plain resource whose raw data is the definition.
// The descriptor's first use declares the records of the definition.
MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_AnimationDefinition,
                              MXResourcePlugin_Core_AnimationDefinition)
