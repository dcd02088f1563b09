// Anim graphs: the per-actor animation state machine. A graph owns one anim state per state of its
// definition and the running animation tasks; each frame it updates the current state's code and the
// tasks, and mixes the tasks' samples by blend weight into the actor's pose. The game plugs its behaviour
// in as anim-state code. Everything here runs on the thread that updates the actor (the main thread) and
// takes no locks; anim-state code may call back into the graph from every notification.
#pragma once

#include "Animation/MXAnimationDefinition.h"
#include "Animation/MXAnimationInterface.h"
#include "Foundation/MXTypedObject.h"
#include "Framework/MXActorReactionHandler.h"
#include "Geometry/MXAABB.h"
#include "Input/MXInputReceiver.h"
#include "TypeManager/MXObjectFactory.h"

#include <cstdint>
#include <string>
#include <vector>

class MXActorEntry;
class MXAnimGraph;
class MXAnimState;
class MXAnimTask;
class MXSkeletonPose;

// The animation part of an actor's network update. The graph writes the state and task indices (255: none),
// the running task its half floats.
struct tNetworkUpdate_AnimationData
{
    MX_DECLARE_REFLECTED_TYPE(tNetworkUpdate_AnimationData)

    static constexpr uint8_t kNone = 255;

    uint8_t m_ucAnimState = kNone;
    uint8_t m_ucAnimTask = kNone;
    uint16_t m_usAnimTaskDataX = 0;
    uint16_t m_usAnimTaskDataY = 0;
    uint16_t m_usAnimTaskDataZ = 0;
    uint16_t m_usAnimTaskDataW = 0;
    uint16_t m_usAnimTaskData2X = 0;
    uint16_t m_usAnimTaskData2Y = 0;
    uint16_t m_usAnimTaskData2Z = 0;
    uint16_t m_usAnimTaskData2W = 0;
};

// The plug-in point of the game's animation behaviour: one class per kind of state, registered with the
// type manager and declared to the reflection system under its class name. Every actor's anim state owns
// its own copy of the state definition's template.
class MXAnimStateCode : public MXTypedObject, public MXInputReceiver, public MXActorReactionHandler
{
    MX_DECLARE_TYPE(MXAnimStateCode)

    ~MXAnimStateCode() override = default;

    virtual void SetAnimState(MXAnimState* state) { m_pAnimState = state; }
    // Once, after the copy was wired to its actor.
    virtual void Reset(MXProjectData_Core_Raw_AnimationState* definition) = 0;
    // Every frame while this code's state is current, before the tasks update.
    virtual void Update(float dt, MXAnimGraph* graph, MXActorEntry* entry) = 0;
    // A task of this code ended by itself, before it starts fading out.
    virtual void OnTaskFinished(MXAnimTask* task) = 0;
    // A task of this code starts fading out because another was played; once per fade.
    virtual void OnTaskBlendOut(MXAnimTask* task) = 0;
    virtual void OnTaskUpdate(float dt, MXAnimTask* task) = 0;
    // While this code's state is current: false refuses the switch to `target`.
    virtual bool AllowStateChange(MXAnimState* target) = 0;
    // After the state was made current; a returned task replaces the entry task, null keeps it.
    virtual MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask* entryTask) = 0;

    bool HandleInput(MXInputState*) override { return false; }
    void HandleTrigger(void*, MXReflectedDataType*) override {}

    MXAnimState* GetAnimState() const { return m_pAnimState; }

private:
    MXAnimState* m_pAnimState = nullptr;
};

// One state of a graph: binds a state definition to the game through its code, and makes tasks from the
// definition's templates.
class MXAnimState
{
public:
    // Makes the code from the definition's first code record when an actor is given.
    MXAnimState(int32_t index, MXProjectData_Core_Raw_AnimationState* definition, MXAnimGraph* graph,
                MXActorEntry* entry);
    virtual ~MXAnimState();
    MXAnimState(const MXAnimState&) = delete;
    MXAnimState& operator=(const MXAnimState&) = delete;

    // A copy of the first task template with task index 0, initialised; null without one (with a warning).
    virtual MXAnimTask* CreateEntryTask(float startTime, bool startAsFraction, float unused);
    virtual void* GetReserved() { return nullptr; }

    // A copy of template `index`, initialised; null with a warning for a bad index, a missing template, a
    // template that is not exactly `expectedType` (when given) or a failed copy. The caller owns the task
    // and gives it up with MXReleaseAnimTask.
    MXAnimTask* SpawnTask(int32_t index, const MXTypeInfo* expectedType, float startTime, bool startAsFraction,
                          float unused);
    // Takes back a task this state made, to be the next copy of its template: states are entered over and
    // over, and a copy per play would allocate every time an actor changes what it does.
    void ReturnTask(MXAnimTask* task);
    // Switches to the state whose code has this reflected type, without restarting the current one.
    void GoToState(MXReflectedDataType* type);
    // The blend time of the first blend target naming `other`'s state; -1 when none does.
    float GetBlendTimeTo(const MXAnimState* other) const;

    int32_t GetIndex() const { return m_iIndex; }
    MXAnimGraph* GetAnimGraph() const { return m_pGraph; }
    MXAnimStateCode* GetStateCode() const { return m_pStateCode; }
    MXProjectData_Core_Raw_AnimationState* GetStateData() const { return m_pDefinition; }
    const char* GetStateName() const { return m_pDefinition ? m_pDefinition->m_strName.c_str() : ""; }
    // The reflected type of the first code record, null without one.
    MXReflectedDataType* GetCodeDataType() const;

private:
    MXAnimTask* CloneTemplate(const MXProjectData_Core_Raw_AnimationTask& record, int32_t index,
                              float startTime, bool startAsFraction, float unused);
    // A returned task of template `index` reset to a fresh copy of it; null when none is free.
    MXAnimTask* TakeFreeTask(const MXProjectData_Core_Raw_AnimationTask& record, int32_t index);
    // Puts copies of the task templates among the free tasks, their clips bound.
    void KeepTasksReady();

    int32_t m_iIndex;
    MXProjectData_Core_Raw_AnimationState* m_pDefinition; // not owned
    MXAnimGraph* m_pGraph;
    MXAnimStateCode* m_pStateCode = nullptr;              // owned
    std::vector<std::vector<MXAnimTask*>> m_aapFreeTasks; // owned; per template index
};

// Gives up a task: back to the state that made it, or deleted when no state did. Null is ignored.
void MXReleaseAnimTask(MXAnimTask* task);

class MXAnimGraph : public MXInputReceiver, public MXActorReactionHandler, public MXAnimRedirectInterface
{
public:
    ~MXAnimGraph() override = default;

    virtual void Update(float dt, void* eventSink, MXActorEntry* entry) = 0;
    virtual void EvaluatePose(MXSkeletonPose* pose) = 0;
    virtual const char* GetName() const = 0;
    // The graph owns the task from here on.
    virtual void PlayTask(MXAnimTask* task, float blendTime) = 0;
    virtual MXAnimTask* GetLatestTask() const = 0;
    // The running task that is not fading out (the one played last), or null while every task fades.
    // Unlike GetLatestTask it does not depend on the list order, which removals reshuffle.
    virtual MXAnimTask* GetCurrentTask() const = 0;
    virtual bool IsAnyTaskActive() const = 0;
    virtual float GetDefaultBlendTime() const = 0;
    virtual void ClearTasks() = 0;
    // The box of every running task; returns their number.
    virtual uint32_t ComputeBounds(MXAABB& box) const = 0;
    // False when no state has the name (case-sensitive).
    virtual bool SwitchToStateByName(const std::string& name, bool restart) = 0;
    virtual void SwitchToStateByType(MXReflectedDataType* type, bool restart) = 0;
    virtual void SwitchToState(MXAnimState* state) = 0;
    virtual MXAnimState* FindStateByType(MXReflectedDataType* type) const = 0;
    virtual void DrawDebugText(float x, float y) = 0;
    virtual void SetReplacementText(const std::string& text) = 0;
    virtual void SetPrefixText(const std::string& text) = 0;
    virtual void SetPostfixText(const std::string& text) = 0;
    // Changes whenever one of the three texts that redirect clip names changes, so that a task reused from
    // before binds its clips anew.
    virtual uint32_t GetRedirectStamp() const { return 0; }
    virtual MXAnimStateCode* GetCurrentStateCode() const = 0;
    virtual void CapturePlaybackState(tNetworkUpdate_AnimationData& record) const = 0;
    // Plays what the record describes and poses the skeleton. The record comes from a peer: the caller must
    // have checked that the sender is the actor's authority. Bad indices and values are ignored or clamped.
    virtual void ApplyPlaybackState(const tNetworkUpdate_AnimationData& record, MXSkeletonPose* pose) = 0;

    // For tests and tools: the running tasks in list order and the current state.
    virtual uint32_t GetTaskCount() const = 0;
    virtual MXAnimTask* GetTask(uint32_t index) const = 0;
    virtual MXAnimState* GetCurrentState() const = 0;
    virtual uint32_t GetStateCount() const = 0;
    virtual MXAnimState* GetState(uint32_t index) const = 0;
};

// Wires a new state code's pointer members to its actor's codes and components. The actor layer, which
// knows actors, installs it; without one the copied values stay.
using MXAnimStateCodeWiring = void (*)(MXActorEntry* entry, void* code, MXReflectedDataType* codeType);
void MXSetAnimStateCodeWiring(MXAnimStateCodeWiring wiring);
