// Anim graphs, states, state code and the simple tasks on definitions built in code, with a test state
// code that records what the graph tells it.
#include "AnimationFixtures.h"
#include "Animation/MXAnimGraph.h"
#include "Animation/MXAnimTask.h"
#include "Animation/MXAnimationClip.h"
#include "Animation/MXAnimationProcessMX.h"
#include "Animation/MXSkeleton.h"
#include "Animation/MXSkeletonPose.h"
#include "Foundation/MXDebugDrawInterface.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXSimulationTime.h"
#include "Framework/MXTime.h"
#include "Geometry/MXHalfFloat.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "TestLog.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime has it; GCC ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#define MX_ANIM_TEST_COUNTS_ALLOCATIONS 1
#else
#define MX_ANIM_TEST_COUNTS_ALLOCATIONS 0
#endif

#include <algorithm>
#include <atomic>

#include <cmath>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_astrCalls;
} // namespace

// Records every notification; its data says whether it lets the state go and where OnEnter moves on to.
class MXTestStateCode : public MXAnimStateCode
{
    MX_DECLARE_TYPE(MXTestStateCode)
    MX_DECLARE_REFLECTED_TYPE(MXTestStateCode)

    void Reset(MXProjectData_Core_Raw_AnimationState* definition) override
    {
        g_astrCalls.push_back("Reset " + definition->m_strName);
    }
    void Update(float, MXAnimGraph*, MXActorEntry*) override { g_astrCalls.push_back("Update " + Name()); }
    void OnTaskFinished(MXAnimTask*) override { g_astrCalls.push_back("Finished " + Name()); }
    void OnTaskBlendOut(MXAnimTask*) override { g_astrCalls.push_back("BlendOut " + Name()); }
    void OnTaskUpdate(float, MXAnimTask*) override {}
    bool AllowStateChange(MXAnimState* target) override
    {
        g_astrCalls.push_back("Allow " + Name() + "->" + target->GetStateName());
        return m_bAllowLeave;
    }
    MXAnimTask* OnEnter(MXAnimState* previous, MXAnimTask*) override
    {
        g_astrCalls.push_back("Enter " + Name() + " from " + (previous ? previous->GetStateName() : "none"));
        if (!m_strMoveOnTo.empty())
            GetAnimState()->GetAnimGraph()->SwitchToStateByName(m_strMoveOnTo, false);
        return m_iOwnTask >= 0 ? GetAnimState()->SpawnTask(m_iOwnTask, nullptr, 0.0f, false, 0.0f) : nullptr;
    }

    bool m_bAllowLeave = true;
    std::string m_strMoveOnTo;
    int32_t m_iOwnTask = -1; // >= 0: OnEnter plays this template instead of the entry task

private:
    std::string Name() const { return GetAnimState()->GetStateName(); }
};

MX_IMPLEMENT_TYPE(MXTestStateCode, MXAnimStateCode)
MX_IMPLEMENT_REFLECTED_TYPE(MXTestStateCode, declaration)
{
    MX_MEMBER(declaration, m_bAllowLeave);
    MX_MEMBER(declaration, m_strMoveOnTo);
    MX_MEMBER(declaration, m_iOwnTask);
}

// A second code class, so states can be told apart by type.
class MXTestStateCodeOther final : public MXTestStateCode
{
    MX_DECLARE_TYPE(MXTestStateCodeOther)
    MX_DECLARE_REFLECTED_TYPE(MXTestStateCodeOther)
};
MX_IMPLEMENT_TYPE(MXTestStateCodeOther, MXTestStateCode)
MX_IMPLEMENT_REFLECTED_TYPE(MXTestStateCodeOther, declaration)
{
    MX_MEMBER(declaration, m_bAllowLeave);
}

// Tells nothing, so that nothing of its own allocates; OnEnter may play another of its templates.
class MXQuietStateCode final : public MXAnimStateCode
{
    MX_DECLARE_TYPE(MXQuietStateCode)
    MX_DECLARE_REFLECTED_TYPE(MXQuietStateCode)

public:
    void Reset(MXProjectData_Core_Raw_AnimationState*) override {}
    void Update(float, MXAnimGraph*, MXActorEntry*) override {}
    void OnTaskFinished(MXAnimTask*) override {}
    void OnTaskBlendOut(MXAnimTask*) override {}
    void OnTaskUpdate(float, MXAnimTask*) override {}
    bool AllowStateChange(MXAnimState*) override { return true; }
    MXAnimTask* OnEnter(MXAnimState*, MXAnimTask*) override
    {
        return m_iOwnTask >= 0 ? GetAnimState()->SpawnTask(m_iOwnTask, nullptr, 0.0f, false, 0.0f) : nullptr;
    }
    int32_t m_iOwnTask = -1;
};
MX_IMPLEMENT_TYPE(MXQuietStateCode, MXAnimStateCode)
MX_IMPLEMENT_REFLECTED_TYPE(MXQuietStateCode, declaration)
{
    MX_MEMBER(declaration, m_iOwnTask);
}

namespace
{
MXActorEntry* FakeActor()
{
    // The animation module only passes the actor on; no wiring is installed here.
    static int s_iActor = 0;
    return reinterpret_cast<MXActorEntry*>(&s_iActor);
}

class AnimGraphTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureReflection();
        MXRegisterAnimationTypes();
        MXTestStateCode::GetReflectedDataType();
        MXTestStateCodeOther::GetReflectedDataType();
        MXQuietStateCode::GetReflectedDataType();
        g_astrCalls.clear();
        m_pSkeletonData = MakeSkeleton({{"root", -1}, {"MOTION", 0}, {"arm", 0, {0.0f, 0.0f, 10.0f}}});
        m_pSkeleton = std::make_unique<MXSkeletonMX>(m_pSkeletonData.get());
        m_pWalk = MakeClip("walk", m_pSkeletonData.get(), 2.0f);
        m_pWalkPayload = MakePayload(3, 3);
        m_pWalk->m_pPayloadData = m_pWalkPayload.get();
    }

    // A Simple task template on the walk clip.
    MXProjectData_Core_Raw_AnimationTask* SimpleTask(bool cyclic = true, float stickAt = -1.0f,
                                                     const MXTypeInfo* kind = nullptr)
    {
        auto* record = new MXProjectData_Core_Raw_AnimationTask(kind ? kind : *MXAnimTask_Simple::GetStaticType());
        if (auto* simple = MXTypedCast<MXAnimTask_Simple>(static_cast<MXAnimTask*>(record->m_pData)))
        {
            simple->m_pRef->m_pClip = m_pWalk.get();
            simple->m_pRef->m_bIsCyclic = cyclic;
            simple->m_fStickAtTime = stickAt;
        }
        return record;
    }
    MXProjectData_Core_Raw_AnimationState* AddState(const char* name, float blendTime = -1.0f,
                                                    const MXTypeInfo* code = nullptr)
    {
        auto* state = new MXProjectData_Core_Raw_AnimationState;
        state->m_strName = name;
        state->m_fDefaultBlendTime = blendTime;
        state->m_apCode.push_back(
            new MXProjectData_Core_Raw_AnimationStateCode(code ? code : *MXTestStateCode::GetStaticType()));
        state->m_apTasks.push_back(SimpleTask());
        state->m_apTasks.push_back(SimpleTask(false));
        m_Graph.m_apStates.push_back(state);
        if (!m_Graph.m_pDefaultState)
            m_Graph.m_pDefaultState = state;
        return state;
    }
    static MXTestStateCode& Code(MXProjectData_Core_Raw_AnimationState* state)
    {
        return *static_cast<MXTestStateCode*>(state->m_apCode[0]->m_pData);
    }
    static void AddBlend(MXProjectData_Core_Raw_AnimationState* from, MXProjectData_Core_Raw_AnimationState* to,
                         float time)
    {
        auto* target = new MXProjectData_Core_Raw_AnimationStateBlendTarget();
        target->m_pTargetState = to;
        target->m_fBlendTime = time;
        from->m_apBlendInfo.push_back(target);
    }
    std::unique_ptr<MXAnimGraph> MakeGraph(MXActorEntry* actor = FakeActor())
    {
        return std::unique_ptr<MXAnimGraph>(m_Process.CreateAnimGraph(&m_Graph, actor));
    }
    MXVector3 BonePosition(MXSkeletonPose& pose, uint32_t bone)
    {
        MXVector3 position;
        MXQuaternion rotation;
        float scale = 0.0f;
        pose.GetBoneTransform(bone, TRANSFORMSPACE_LOCAL, position, rotation, scale);
        return position;
    }

    MXAnimationProcessMX m_Process;
    std::unique_ptr<MXProjectData_Core_Raw_AnimationSkeleton> m_pSkeletonData;
    std::unique_ptr<MXSkeletonMX> m_pSkeleton;
    tTestClip m_pWalk;
    std::unique_ptr<MXProjectData_Core_Raw_AnimationClip_Payload> m_pWalkPayload;
    MXProjectData_Core_Raw_AnimationGraph m_Graph;
};
} // namespace

TEST_F(AnimGraphTest, NewRecordsCarryTheirDefaultsAndADefinitionSurvivesACopy)
{
    EXPECT_EQ(MXProjectData_Core_Raw_AnimationState().m_strName, "[DEFAULT]");
    EXPECT_EQ(MXProjectData_Core_Raw_AnimationState().m_fDefaultBlendTime, -1.0f);
    EXPECT_FLOAT_EQ(MXProjectData_Core_Raw_AnimationGraph().m_fDefaultBlendTime, 0.1f);
    EXPECT_EQ(MXProjectData_Core_Raw_AnimationClipRef().m_fClipEnd, -1.0f);
    auto* ctor = MXProjectData_Core_Raw_AnimationStateBlendTarget::GetReflectedDataType()->GetObjectConstructor();
    for (const bool filled : {false, true})
    {
        auto* target = static_cast<MXProjectData_Core_Raw_AnimationStateBlendTarget*>(filled ? ctor->CreateFilled()
                                                                                            : ctor->CreateZeroed());
        // Zeroed: an instant switch; filled: not set.
        EXPECT_EQ(target->m_fBlendTime < 0.0f, filled);
        EXPECT_EQ(target->m_fBlendTime == 0.0f, !filled);
        ctor->Destroy(target);
    }
    EXPECT_STREQ(MXResourceDescriptor_Core_AnimationDefinition::GetInstance()->GetTypeName(), "Animation_Definition");
    EXPECT_STREQ(MXResourceDescriptor_Core_AnimationDefinition::GetInstance()->GetShortName(), "animgraph");
    EXPECT_EQ(MXResourceDescriptor_Core_AnimationDefinition::GetInstance()->GetRawLoadPriority(), 3);

    MXProjectData_Core_Raw_AnimationState* idle = AddState("idle", 0.3f);
    MXProjectData_Core_Raw_AnimationState* walk = AddState("walk");
    AddBlend(idle, walk, 0.0f);
    Code(walk).m_strMoveOnTo = "idle";
    static_cast<MXAnimTask_Simple*>(walk->m_apTasks[1]->m_pData)->m_fStickAtTime = 0.5f;
    auto definition = std::make_unique<MXProjectData_Core_Raw_AnimationDefinition>();
    definition->m_strName = "hero";
    auto* graph = new MXProjectData_Core_Raw_AnimationGraph;
    graph->m_strName = "locomotion";
    definition->m_apGraphs.push_back(graph);
    graph->m_apStates = std::move(m_Graph.m_apStates);
    graph->m_pDefaultState = walk;
    m_Graph.m_apStates.clear();
    m_Graph.m_pDefaultState = nullptr;

    auto* copy = static_cast<MXProjectData_Core_Raw_AnimationDefinition*>(MXReflectionInterface::GetInstance()->Clone(
        definition.get(), MXProjectData_Core_Raw_AnimationDefinition::GetReflectedDataType()));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->m_apGraphs.size(), 1u);
    const MXProjectData_Core_Raw_AnimationGraph* g = copy->m_apGraphs[0];
    ASSERT_EQ(g->m_apStates.size(), 2u);
    EXPECT_EQ(g->m_pDefaultState, g->m_apStates[1]); // the copy's own state, not the original's
    EXPECT_EQ(g->m_apStates[0]->m_strName, "idle");
    EXPECT_FLOAT_EQ(g->m_apStates[0]->m_fDefaultBlendTime, 0.3f);
    ASSERT_EQ(g->m_apStates[0]->m_apBlendInfo.size(), 1u);
    EXPECT_EQ(g->m_apStates[0]->m_apBlendInfo[0]->m_pTargetState->m_strName, "walk");
    EXPECT_EQ(g->m_apStates[0]->m_apBlendInfo[0]->m_fBlendTime, 0.0f);
    const MXProjectData_Core_Raw_AnimationStateCode* code = g->m_apStates[1]->m_apCode[0];
    EXPECT_EQ(code->m_strName, "MXTestStateCode");
    EXPECT_EQ(static_cast<MXTestStateCode*>(code->m_pData)->m_strMoveOnTo, "idle");
    const auto* task = static_cast<MXAnimTask_Simple*>(g->m_apStates[1]->m_apTasks[1]->m_pData);
    EXPECT_EQ(task->GetType(), *MXAnimTask_Simple::GetStaticType());
    EXPECT_EQ(task->m_fStickAtTime, 0.5f);
    EXPECT_EQ(task->m_pRef->m_pClip, m_pWalk.get()); // cross-references are shared
    EXPECT_FALSE(task->m_pRef->m_bIsCyclic);
    MXReflectionInterface::GetInstance()->GetCoreType()->GetObjectConstructor(); // keep types alive
    MXProjectData_Core_Raw_AnimationDefinition::GetReflectedDataType()->GetObjectConstructor()->Destroy(copy);
}

TEST_F(AnimGraphTest, SwitchesResolveTheirBlendTimeFromTargetThenStateThenGraph)
{
    struct tCase
    {
        float m_fTarget; // blend target from the first state to the second; NaN: none
        float m_fStateDefault;
        float m_fGraphDefault;
        float m_fExpected;
    };
    const tCase cases[] = {
        {0.0f, 0.4f, 0.25f, 0.0f},  // an instant switch wins over positive defaults
        {0.2f, 0.4f, 0.25f, 0.2f},  {-1.0f, 0.4f, 0.25f, 0.4f}, {-1.0f, -1.0f, 0.25f, 0.25f},
        {NAN, 0.4f, 0.25f, 0.4f},   {NAN, -1.0f, 0.25f, 0.25f},
    };
    for (const tCase& c : cases)
    {
        SetUp();
        for (auto* s : m_Graph.m_apStates)
            delete s;
        m_Graph.m_apStates.clear();
        m_Graph.m_pDefaultState = nullptr;
        m_Graph.m_fDefaultBlendTime = c.m_fGraphDefault;
        MXProjectData_Core_Raw_AnimationState* first = AddState("first", 0.7f);
        MXProjectData_Core_Raw_AnimationState* second = AddState("second", c.m_fStateDefault);
        if (!std::isnan(c.m_fTarget))
            AddBlend(first, second, c.m_fTarget);
        auto graph = MakeGraph();
        ASSERT_TRUE(graph->SwitchToStateByName("second", false));
        ASSERT_EQ(graph->GetTaskCount(), 2u);
        EXPECT_FLOAT_EQ(graph->GetLatestTask()->m_fBlendTime, c.m_fExpected) << c.m_fTarget << " " << c.m_fStateDefault;
        // The old task fades out over the same time.
        EXPECT_TRUE(graph->GetTask(0)->IsFadingOut());
        EXPECT_FLOAT_EQ(graph->GetTask(0)->m_fBlendTime, c.m_fExpected);
    }
}

TEST_F(AnimGraphTest, SwitchesAskTheOldCodeThenEnterTheNewAndARefusalChangesNothing)
{
    MXProjectData_Core_Raw_AnimationState* idle = AddState("idle");
    AddState("walk", -1.0f, *MXTestStateCodeOther::GetStaticType());
    auto graph = MakeGraph();
    EXPECT_EQ((g_astrCalls), (std::vector<std::string>{"Reset idle", "Enter idle from none", "Reset walk"}));
    ASSERT_EQ(graph->GetTaskCount(), 1u);
    // The first entry takes the state's blend time, else the graph's.
    EXPECT_FLOAT_EQ(graph->GetLatestTask()->m_fBlendTime, 0.1f);

    g_astrCalls.clear();
    graph->SwitchToStateByType(MXTestStateCodeOther::GetReflectedDataType(), false);
    EXPECT_EQ(g_astrCalls, (std::vector<std::string>{"Allow idle->walk", "Enter walk from idle", "BlendOut idle"}));
    EXPECT_STREQ(graph->GetCurrentState()->GetStateName(), "walk");
    EXPECT_EQ(graph->GetCurrentStateCode()->GetType(), *MXTestStateCodeOther::GetStaticType());

    // The same state without restart: nothing; with restart: asked and entered again from itself.
    g_astrCalls.clear();
    EXPECT_TRUE(graph->SwitchToStateByName("walk", false));
    EXPECT_TRUE(g_astrCalls.empty());
    EXPECT_FALSE(graph->SwitchToStateByName("run", false));
    EXPECT_TRUE(g_astrCalls.empty());
    graph->SwitchToStateByType(MXTestStateCodeOther::GetReflectedDataType(), true);
    EXPECT_EQ(g_astrCalls[0], "Allow walk->walk");
    EXPECT_EQ(g_astrCalls[1], "Enter walk from walk");

    // A refusal keeps the state and every task as they were.
    static_cast<MXTestStateCode*>(graph->GetCurrentStateCode())->m_bAllowLeave = false;
    const uint32_t tasks = graph->GetTaskCount();
    MXAnimTask* latest = graph->GetLatestTask();
    const float velocity = latest->GetBlendVelocity();
    g_astrCalls.clear();
    EXPECT_TRUE(graph->SwitchToStateByName("idle", false));
    EXPECT_EQ(g_astrCalls, (std::vector<std::string>{"Allow walk->idle"}));
    EXPECT_STREQ(graph->GetCurrentState()->GetStateName(), "walk");
    EXPECT_EQ(graph->GetTaskCount(), tasks);
    EXPECT_EQ(graph->GetLatestTask(), latest);
    EXPECT_EQ(latest->GetBlendVelocity(), velocity);
    EXPECT_EQ(graph->FindStateByType(MXTestStateCode::GetReflectedDataType())->GetStateData(), idle);
}

TEST_F(AnimGraphTest, OnEnterMayMoveOnOrPlayItsOwnTask)
{
    AddState("idle");
    MXProjectData_Core_Raw_AnimationState* hop = AddState("hop");
    MXProjectData_Core_Raw_AnimationState* land = AddState("land", 0.5f);
    Code(hop).m_strMoveOnTo = "land";
    Code(land).m_iOwnTask = 1;
    auto graph = MakeGraph();
    ASSERT_TRUE(graph->SwitchToStateByName("hop", false));
    // Only the last switch's task plays: land's own task (index 1), fading in over its own blend time 0.
    EXPECT_STREQ(graph->GetCurrentState()->GetStateName(), "land");
    ASSERT_EQ(graph->GetTaskCount(), 2u);
    EXPECT_EQ(graph->GetLatestTask()->m_iTaskIndex, 1);
    EXPECT_EQ(graph->GetLatestTask()->GetWeight(), 1.0f);
    EXPECT_TRUE(graph->GetTask(0)->IsFadingOut());
    EXPECT_FLOAT_EQ(graph->GetTask(0)->m_fBlendTime, 0.5f);
}

TEST_F(AnimGraphTest, SpawnTaskWarnsAndYieldsNothingForBadRequests)
{
    MXProjectData_Core_Raw_AnimationState* idle = AddState("idle");
    idle->m_apTasks.push_back(new MXProjectData_Core_Raw_AnimationTask());
    auto graph = MakeGraph();
    MXAnimState* state = graph->GetState(0);
    MXTestLog log;
    EXPECT_EQ(state->SpawnTask(-1, nullptr, 0.0f, false, 0.0f), nullptr);
    EXPECT_EQ(state->SpawnTask(3, nullptr, 0.0f, false, 0.0f), nullptr);
    EXPECT_EQ(log.Count("Invalid task index '-1' for anim state 'idle'"), 1);
    EXPECT_EQ(log.Count("Invalid task index '3'"), 1);
    EXPECT_EQ(state->SpawnTask(2, nullptr, 0.0f, false, 0.0f), nullptr);
    EXPECT_EQ(log.Count("Task Template at task index '2' for anim state is null !"), 1);
    // A base of the template's kind does not match: the type must be exact.
    EXPECT_EQ(state->SpawnTask(0, *MXAnimTask::GetStaticType(), 0.0f, false, 0.0f), nullptr);
    EXPECT_EQ(state->SpawnTask(0, *MXAnimTask_Simple2Way::GetStaticType(), 0.0f, false, 0.0f), nullptr);
    EXPECT_EQ(log.Count("was expecting task type 'MXAnimTask_Simple2Way' but found task 'MXAnimTask_Simple'"), 1);

    std::unique_ptr<MXAnimTask> task(state->SpawnTask(1, *MXAnimTask_Simple::GetStaticType(), 0.7f, false, 0.0f));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->m_iTaskIndex, 1);
    EXPECT_EQ(task->GetStateCode(), state->GetStateCode());
    auto* simple = static_cast<MXAnimTask_Simple*>(task.get());
    EXPECT_EQ(simple->m_fStartTime, 0.7f);
    EXPECT_EQ(simple->m_fTime, 0.0f);
    EXPECT_EQ(simple->m_iMotionBone, 1);
    EXPECT_EQ(simple->GetClipLength(), 2.0f);
    EXPECT_NE(simple->m_pRef, static_cast<MXAnimTask_Simple*>(idle->m_apTasks[1]->m_pData)->m_pRef);
}

TEST_F(AnimGraphTest, StatesWithoutTasksOrWithUnknownCodeAreSkippedWithAWarning)
{
    AddState("idle");
    MXProjectData_Core_Raw_AnimationState* empty = AddState("empty");
    for (auto* task : empty->m_apTasks)
        delete task;
    empty->m_apTasks.clear();
    MXProjectData_Core_Raw_AnimationState* odd = AddState("odd");
    delete odd->m_apCode[0];
    // A class the data names but nothing registered: the record holds no template.
    odd->m_apCode[0] = new MXProjectData_Core_Raw_AnimationStateCode();
    odd->m_apCode[0]->m_strName = "MXNoSuchStateCode";
    // A task template whose class is no task: never used as one.
    delete odd->m_apTasks[0];
    odd->m_apTasks[0] = new MXProjectData_Core_Raw_AnimationTask(*MXTestStateCode::GetStaticType());

    MXTestLog log;
    auto graph = MakeGraph();
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "Anim state 'odd' has no usable state code ('MXNoSuchStateCode')"));
    EXPECT_EQ(graph->GetState(2)->GetStateCode(), nullptr);
    EXPECT_FALSE(graph->SwitchToStateByName("odd", false)) << "a state without code is not switched to by name";
    EXPECT_EQ(graph->GetState(2)->SpawnTask(0, nullptr, 0.0f, false, 0.0f), nullptr);

    ASSERT_TRUE(graph->SwitchToStateByName("empty", false));
    EXPECT_TRUE(log.Contains(MX_LOG_WARNING, "Anim state 'empty' has no usable entry task"));
    EXPECT_STREQ(graph->GetCurrentState()->GetStateName(), "empty");
    EXPECT_EQ(graph->GetTaskCount(), 1u); // idle's task plays on
    MXSkeletonPose pose(m_pSkeleton.get());
    graph->Update(0.1f, nullptr, FakeActor());
    graph->EvaluatePose(&pose);
}

TEST_F(AnimGraphTest, ACaptureAppliedToAnActorlessReplicaReproducesStateTaskAndSpeed)
{
    AddState("idle");
    AddState("walk");
    auto authority = MakeGraph();
    ASSERT_TRUE(authority->SwitchToStateByName("walk", false));
    MXAnimTask* played = authority->GetState(1)->SpawnTask(1, nullptr, 0.0f, false, 0.0f);
    played->SetSpeed(2.0f);
    authority->PlayTask(played, 0.0f);
    authority->Update(0.2f, nullptr, FakeActor()); // the older tasks are gone at the next update
    authority->Update(0.0f, nullptr, FakeActor());
    tNetworkUpdate_AnimationData record;
    authority->CapturePlaybackState(record);
    EXPECT_EQ(record.m_ucAnimState, 1);
    EXPECT_EQ(record.m_ucAnimTask, 1);
    EXPECT_EQ(MXConvertHalfToFloat(record.m_usAnimTaskDataX), 2.0f);

    // Replicas advance by the simulation clock.
    tTimeData clock;
    MXTime::InitTimeData(clock);
    MXSharedMemoryPtr<tTimeData> clockCell{"MXTime", "instance"};
    tTimeData* const clockBefore = clockCell.Get(); // another suite's framework may have published one
    clockCell.Set(&clock);
    *MXSimulationTime::GetTimeData() = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    auto replica = MakeGraph(nullptr);
    EXPECT_EQ(replica->GetCurrentState(), nullptr);
    EXPECT_FALSE(replica->HandleInput(nullptr));
    tNetworkUpdate_AnimationData nothing;
    replica->CapturePlaybackState(nothing);
    EXPECT_EQ(nothing.m_ucAnimState, 255);
    EXPECT_EQ(nothing.m_ucAnimTask, 255);

    MXSkeletonPose pose(m_pSkeleton.get());
    replica->ApplyPlaybackState(record, &pose);
    EXPECT_STREQ(replica->GetCurrentState()->GetStateName(), "walk");
    ASSERT_NE(replica->GetLatestTask(), nullptr);
    EXPECT_EQ(replica->GetLatestTask()->m_iTaskIndex, 1);
    EXPECT_EQ(replica->GetLatestTask()->GetSpeed(), 2.0f);
    EXPECT_EQ(replica->GetLatestTask()->GetStateCode(), nullptr);
    // The same record again keeps the running task; a state index past the states changes nothing.
    MXAnimTask* running = replica->GetLatestTask();
    replica->ApplyPlaybackState(record, &pose);
    EXPECT_EQ(replica->GetLatestTask(), running);
    record.m_ucAnimState = 7;
    replica->ApplyPlaybackState(record, &pose);
    EXPECT_EQ(replica->GetLatestTask(), running);
    // A task index the state does not have: warned, and the pose shows the bind pose.
    MXTestLog log;
    record.m_ucAnimState = 0;
    record.m_ucAnimTask = 9;
    replica->ApplyPlaybackState(record, &pose);
    EXPECT_TRUE(log.Contains("Invalid task index '9'"));
    EXPECT_EQ(BonePosition(pose, 2).z, 10.0f);
    clockCell.Set(clockBefore);
}

TEST_F(AnimGraphTest, AStuckSimpleTaskStopsItsTimeButStillFades)
{
    MXProjectData_Core_Raw_AnimationState* idle = AddState("idle");
    static_cast<MXAnimTask_Simple*>(idle->m_apTasks[0]->m_pData)->m_fStickAtTime = 0.5f;
    auto graph = MakeGraph();
    auto* task = static_cast<MXAnimTask_Simple*>(graph->GetLatestTask());
    std::vector<float> times;
    for (int i = 0; i < 5; ++i)
    {
        graph->Update(0.2f, nullptr, FakeActor());
        times.push_back(task->m_fTime);
    }
    EXPECT_FLOAT_EQ(times[0], 0.2f);
    EXPECT_FLOAT_EQ(times[1], 0.4f);
    EXPECT_FLOAT_EQ(times[2], 0.6f);
    EXPECT_FLOAT_EQ(times[4], 0.6f);
    // Replaced while stuck: it fades out over the real time steps and goes.
    graph->PlayTask(graph->GetState(0)->SpawnTask(1, nullptr, 0.0f, false, 0.0f), 0.4f);
    graph->Update(0.2f, nullptr, FakeActor());
    EXPECT_FLOAT_EQ(task->GetWeight(), 0.5f);
    graph->Update(0.2f, nullptr, FakeActor());
    graph->Update(0.2f, nullptr, FakeActor());
    EXPECT_EQ(graph->GetTaskCount(), 1u);
}

TEST_F(AnimGraphTest, ResolveTimeWrapsClampsAndNeverDividesByZero)
{
    MXAnimationClipRaw instance(m_pWalk.get()); // 2 s
    MXProjectData_Core_Raw_AnimationClipRef ref;
    struct tCase
    {
        bool m_bCyclic;
        float m_fStart, m_fEnd, m_fTime;
        bool m_bFraction;
        float m_fExpected;
    };
    const tCase cases[] = {
        {true, 0, -1, 4.5f, false, 0.5f},   {true, 0, -1, -0.5f, false, 1.5f}, {true, 0, -1, -2.0f, false, 2.0f},
        {true, 0, -1, 2.0f, false, 2.0f},   {false, 0, -1, 3.0f, false, 2.0f}, {false, 0, -1, 3.0f, true, 1.0f},
        {false, 0, -1, -1.0f, false, 0.0f}, {false, 1, 3, 0.5f, false, 1.5f},  {false, 1, 3, 0.5f, true, 0.25f},
        // An empty range plays its start; a time that is no number plays the first frame.
        {true, 1, 1, 0.7f, false, 1.0f},    {true, 1, 1, 0.7f, true, 0.0f},    {true, 0, -1, NAN, false, 0.0f},
        {true, 0, -1, -INFINITY, false, 0.0f},
    };
    for (const tCase& c : cases)
    {
        ref.m_bIsCyclic = c.m_bCyclic;
        ref.m_fClipStart = c.m_fStart;
        ref.m_fClipEnd = c.m_fEnd;
        EXPECT_FLOAT_EQ(tClipPlayback::ResolveTime(c.m_fTime, c.m_bFraction, &ref, &instance), c.m_fExpected)
            << c.m_fTime << (c.m_bCyclic ? " cyclic" : "") << " range " << c.m_fStart << ".." << c.m_fEnd;
    }
    // A clip of length 0 behaves as one frame at time 0.
    m_pWalk->m_fAnimLength = 0.0f;
    ref = MXProjectData_Core_Raw_AnimationClipRef();
    ref.m_bIsCyclic = true;
    EXPECT_EQ(tClipPlayback::ResolveTime(5.0f, false, &ref, &instance), 0.0f);
    EXPECT_EQ(tClipPlayback::PlayingLength(&ref, nullptr), 1.0f);
    EXPECT_TRUE(tClipPlayback::Bounds(nullptr)->m_vMin.x > tClipPlayback::Bounds(nullptr)->m_vMax.x);
}

TEST_F(AnimGraphTest, BlendStatesFollowTheirBlendTimes)
{
    MXAnimTask_Simple task;
    task.m_fBlendTime = 0.0f;
    task.StartBlend(true);
    EXPECT_EQ(task.GetWeight(), 1.0f);
    EXPECT_FALSE(task.IsFadingInSlowly());

    MXAnimTask_Simple slow;
    slow.m_fBlendTime = -0.5f;
    slow.StartBlend(true);
    EXPECT_EQ(slow.GetBlendVelocity(), 1.0f);
    EXPECT_EQ(slow.GetWeight(), 0.0f);
    slow.MXAnimTask::Update(1.0f, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(slow.GetWeight(), 1.0f);

    task.FadeOut(nullptr, 0.0f);
    EXPECT_EQ(task.GetWeight(), 0.0f);
    EXPECT_FALSE(task.IsActive());

    MXAnimTask_Simple fading;
    fading.m_fBlendTime = 0.0f;
    fading.StartBlend(true);
    fading.FadeOut(nullptr, 1.0f);
    fading.MXAnimTask::Update(0.25f, nullptr, nullptr, nullptr, nullptr);
    fading.FadeOut(nullptr, 0.0f); // already fading: no change
    EXPECT_EQ(fading.GetBlendVelocity(), -1.0f);
    fading.FadeOut(nullptr, 0.5f); // re-timed from the current weight
    EXPECT_EQ(fading.GetBlendVelocity(), -2.0f);
    EXPECT_FLOAT_EQ(fading.GetWeight(), 0.75f);
    fading.Finish(); // nothing while fading out
    EXPECT_EQ(fading.GetBlendVelocity(), -2.0f);
}

TEST_F(AnimGraphTest, PosesMixByWeightFromThePreviousPoseAndFollowTheClip)
{
    AddState("idle");
    auto graph = MakeGraph();
    MXSkeletonPose pose(m_pSkeleton.get());
    graph->EvaluatePose(&pose);
    // Frame k of the payload puts bone 2 at x = 200 + k; t = 1 s of 2 s over 3 frames is frame 1.5.
    EXPECT_FLOAT_EQ(BonePosition(pose, 2).x, 200.0f);
    EXPECT_EQ(BonePosition(pose, 1).x, 0.0f) << "the motion bone is reset";
    graph->Update(1.0f, nullptr, FakeActor());
    graph->EvaluatePose(&pose);
    EXPECT_FLOAT_EQ(BonePosition(pose, 2).x, 201.5f);

    // Two tasks of weight 0.5 each: a quarter of the previous pose, a quarter of A's, half of B's.
    MXAnimTask* a = graph->GetLatestTask();
    a->m_fWeight = 0.5f;
    MXAnimTask* b = graph->GetState(0)->SpawnTask(0, nullptr, 0.0f, false, 0.0f);
    b->m_fBlendTime = 1.0f;
    graph->PlayTask(b, 1.0f);
    b->m_fWeight = 0.5f;
    a->m_fWeight = 0.5f;
    graph->EvaluatePose(&pose); // previous 201.5, A at t = 1 s: 201.5, B at t = 0: 200
    EXPECT_FLOAT_EQ(BonePosition(pose, 2).x, 0.25f * 201.5f + 0.25f * 201.5f + 0.5f * 200.0f);

    // No task: the bind pose.
    graph->ClearTasks();
    graph->EvaluatePose(&pose);
    EXPECT_EQ(BonePosition(pose, 2).z, 10.0f);
    MXAABB box;
    EXPECT_EQ(graph->ComputeBounds(box), 0u);
    EXPECT_GT(box.m_vMin.x, box.m_vMax.x);
}

TEST_F(AnimGraphTest, FinishedTasksLeaveTheListWithTheLastMovingIntoTheirPlace)
{
    AddState("idle");
    auto graph = MakeGraph();
    MXAnimTask* a = graph->GetLatestTask();
    MXAnimTask* b = graph->GetState(0)->SpawnTask(0, nullptr, 0.0f, false, 0.0f);
    MXAnimTask* c = graph->GetState(0)->SpawnTask(0, nullptr, 0.0f, false, 0.0f);
    graph->PlayTask(b, 1.0f);
    graph->PlayTask(c, 1.0f);
    a->ResetBlend();
    b->m_fBlendVelocity = 0.0f;
    b->m_fWeight = 0.5f;
    graph->Update(0.0f, nullptr, FakeActor());
    ASSERT_EQ(graph->GetTaskCount(), 2u);
    EXPECT_EQ(graph->GetTask(0), c);
    EXPECT_EQ(graph->GetLatestTask(), b);
}

TEST_F(AnimGraphTest, TheCurrentTaskIsTheOneNotFadingWhereverTheListPutsIt)
{
    AddState("idle");
    auto graph = MakeGraph();
    MXAnimTask* a = graph->GetLatestTask();
    EXPECT_EQ(graph->GetCurrentTask(), a);
    MXAnimTask* b = graph->GetState(0)->SpawnTask(0, nullptr, 0.0f, false, 0.0f);
    MXAnimTask* c = graph->GetState(0)->SpawnTask(0, nullptr, 0.0f, false, 0.0f);
    graph->PlayTask(b, 1.0f);
    graph->PlayTask(c, 1.0f);
    EXPECT_EQ(graph->GetCurrentTask(), c);
    // a finishes and c moves into its place, ahead of b, which is still fading out.
    a->ResetBlend();
    b->m_fWeight = 0.5f;
    graph->Update(0.0f, nullptr, FakeActor());
    ASSERT_EQ(graph->GetTaskCount(), 2u);
    ASSERT_TRUE(b->IsFadingOut());
    EXPECT_EQ(graph->GetLatestTask(), b);
    EXPECT_EQ(graph->GetCurrentTask(), c);
    // With every task fading there is none.
    c->FadeOut(graph.get(), 1.0f);
    EXPECT_EQ(graph->GetCurrentTask(), nullptr);
}

TEST_F(AnimGraphTest, TwoAndFourWayTasksPlayOnlyTheClipsTheyHave)
{
    MXAnimTask_Simple2Way twoWay;
    twoWay.m_pRefForward->m_pClip = m_pWalk.get();
    twoWay.Init(nullptr, nullptr, 0.0f, false, 0.0f);
    twoWay.m_bForward = false;
    for (int i = 0; i < 3; ++i)
        twoWay.Update(1.0f, nullptr, nullptr, nullptr, nullptr);
    // Without a back clip the time stands, the forward clip shows its start and nothing finishes.
    EXPECT_EQ(twoWay.m_fTime, 0.0f);
    EXPECT_FALSE(twoWay.IsFadingOut());
    MXSkeletonPose pose(m_pSkeleton.get());
    twoWay.SamplePose(&pose);
    EXPECT_FLOAT_EQ(BonePosition(pose, 2).x, 200.0f);

    // With both, the back clip carries on at the same time and finishes at its end.
    twoWay.m_pRefBack->m_pClip = m_pWalk.get();
    twoWay.Init(nullptr, nullptr, 0.0f, false, 0.0f);
    twoWay.m_fBlendTime = 0.5f;
    twoWay.StartBlend(true);
    twoWay.Update(1.0f, nullptr, nullptr, nullptr, nullptr);
    twoWay.m_bForward = false;
    twoWay.Update(0.5f, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(twoWay.GetTime(false), 1.5f);
    EXPECT_FALSE(twoWay.IsFadingOut());
    twoWay.Update(0.5f, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(twoWay.IsFadingOut());

    MXAnimTask_Simple4Way fourWay;
    fourWay.m_apRef[MXAnimTask_Simple4Way::DIR_RIGHT]->m_pClip = m_pWalk.get();
    fourWay.Init(nullptr, nullptr, 0.0f, false, 0.0f);
    EXPECT_EQ(fourWay.m_iMotionBone, 1);
    fourWay.Update(0.5f, nullptr, nullptr, nullptr, nullptr);
    fourWay.m_iDirection = MXAnimTask_Simple4Way::DIR_UP;
    fourWay.Update(0.5f, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(fourWay.m_fTime, 0.5f) << "no clip up: the time stands";
    EXPECT_FLOAT_EQ(fourWay.GetTime(true), 0.5f) << "measured on a length of 1";
    MXSkeletonPose untouched(m_pSkeleton.get());
    fourWay.SamplePose(&untouched);
    EXPECT_FALSE(untouched.IsValid()) << "nothing was sampled";
    fourWay.m_iDirection = 7; // outside the four: plays nothing
    fourWay.Update(0.5f, nullptr, nullptr, nullptr, nullptr);
    fourWay.SamplePose(&untouched);
    EXPECT_FALSE(untouched.IsValid());
}

// A task the graph is done with becomes the next copy of its template: the same object, reset to what a
// fresh copy is (the template's clip and stick time, no time, speed 1, the new state's code), keeping its
// clip instance unless the graph's clip-name redirection changed in between.
TEST_F(AnimGraphTest, AFinishedTaskIsReusedAsTheNextCopyOfItsTemplateResetLikeAFreshOne)
{
    MXProjectData_Core_Raw_AnimationState* idle = AddState("idle", 0.0f);
    AddState("run", 0.0f);
    static_cast<MXAnimTask_Simple*>(idle->m_apTasks[0]->m_pData)->m_fStickAtTime = 1.5f;
    auto graph = MakeGraph();
    auto* first = static_cast<MXAnimTask_Simple*>(graph->GetLatestTask());
    ASSERT_NE(first, nullptr);
    const MXAnimationClip* instance = first->m_pClipInstance;
    graph->Update(0.5f, nullptr, FakeActor());
    first->SetSpeed(3.0f);
    first->m_pRef->m_bIsCyclic = false; // what state code may change on its own copy
    first->m_fStickAtTime = -1.0f;

    // Left with no blend, it goes at the next update and comes back for the next entry into idle.
    ASSERT_TRUE(graph->SwitchToStateByName("run", false));
    graph->Update(0.1f, nullptr, FakeActor());
    ASSERT_EQ(graph->GetTaskCount(), 1u);
    ASSERT_TRUE(graph->SwitchToStateByName("idle", false));
    auto* again = static_cast<MXAnimTask_Simple*>(graph->GetLatestTask());
    EXPECT_EQ(again, first) << "reused, not copied anew";
    EXPECT_EQ(again->m_fTime, 0.0f);
    EXPECT_EQ(again->GetSpeed(), 1.0f);
    EXPECT_EQ(again->GetWeight(), 1.0f);
    EXPECT_TRUE(again->m_pRef->m_bIsCyclic);
    EXPECT_EQ(again->m_fStickAtTime, 1.5f);
    EXPECT_EQ(again->m_pClipInstance, instance) << "the clip instance is kept";
    EXPECT_EQ(again->GetStateCode(), graph->GetState(0)->GetStateCode());
    EXPECT_EQ(again->m_iTaskIndex, 0);
    // A copy of the other template is never taken from this one's returns.
    MXAnimTask* other = graph->GetState(0)->SpawnTask(1, nullptr, 0.0f, false, 0.0f);
    EXPECT_NE(other, again);
    EXPECT_FALSE(static_cast<MXAnimTask_Simple*>(other)->m_pRef->m_bIsCyclic);
    MXReleaseAnimTask(other);

    // A new prefix redirects the clip: the reused task binds it anew.
    auto bigWalk = MakeClip("big_walk", m_pSkeletonData.get(), 3.0f);
    graph->SetPrefixText("big_");
    ASSERT_TRUE(graph->SwitchToStateByName("run", false));
    graph->Update(0.1f, nullptr, FakeActor());
    ASSERT_TRUE(graph->SwitchToStateByName("idle", false));
    ASSERT_EQ(graph->GetLatestTask(), first);
    EXPECT_FLOAT_EQ(first->GetClipLength(), 3.0f) << "bound to the redirected clip";
}

// A clip that ends while its task fades out tells its code nothing, even when its state is still current
// (entered again over it): the state is told once, by the copy that plays, when that copy's clip ends, and
// the state never waits on a task that is already fading.
TEST_F(AnimGraphTest, AClipEndingWhileItsTaskFadesTellsNothingAndTheTaskThatPlaysEndsTheState)
{
    MXProjectData_Core_Raw_AnimationState* climb = AddState("climb", 0.5f);
    AddState("idle", 0.0f);
    static_cast<MXAnimTask_Simple*>(climb->m_apTasks[0]->m_pData)->m_pRef->m_bIsCyclic = false; // 2 s
    auto graph = MakeGraph();
    ASSERT_STREQ(graph->GetCurrentState()->GetStateName(), "climb");
    MXAnimTask* first = graph->GetLatestTask();
    graph->Update(1.5f, nullptr, FakeActor());
    // Entered again: the first copy fades over half a second and its clip ends in the middle of the fade.
    graph->SwitchToState(graph->GetState(0));
    MXAnimTask* second = graph->GetLatestTask();
    ASSERT_NE(second, first);
    ASSERT_TRUE(first->IsFadingOut());
    const auto finished = [] { return std::count(g_astrCalls.begin(), g_astrCalls.end(), "Finished climb"); };
    g_astrCalls.clear();
    graph->Update(0.6f, nullptr, FakeActor());
    EXPECT_EQ(finished(), 0) << "the fading copy's clip ended";
    float played = 0.6f;
    while (finished() == 0 && played < 5.0f)
    {
        graph->Update(0.1f, nullptr, FakeActor());
        played += 0.1f;
    }
    EXPECT_EQ(finished(), 1);
    EXPECT_NEAR(played, 2.0f, 0.15f) << "when the playing copy's own clip ended";
}

namespace
{
// Heap allocations on every thread while counting, through the sanitizer's hooks; a build without the
// address sanitizer has none and its test is skipped.
std::atomic<bool> g_bCountingAllocations{false};
std::atomic<uint64_t> g_uqAllocationsSeen{0};

void CountAllocation(const volatile void*, size_t)
{
    if (g_bCountingAllocations.load(std::memory_order_relaxed))
        g_uqAllocationsSeen.fetch_add(1, std::memory_order_relaxed);
}
void IgnoreFree(const volatile void*) {}

bool CanCountAllocations()
{
#if MX_ANIM_TEST_COUNTS_ALLOCATIONS
    static const bool s_bInstalled = __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &IgnoreFree) > 0;
    return s_bInstalled;
#else
    return false;
#endif
}
} // namespace

// Every template of every state has a copy made with the graph, its clip bound: the first play of a state's
// later task (an attack's recovery, first reached long into a fight) and every entry after it allocate
// nothing, and what plays is what a fresh copy would be.
TEST_F(AnimGraphTest, EveryTaskTemplateHasACopyReadyWithItsClipSoThatPlayingItAllocatesNothing)
{
    if (!CanCountAllocations())
        GTEST_SKIP() << "no allocation hooks in this build";
    MXProjectData_Core_Raw_AnimationState* idle = AddState("idle", 0.1f, *MXQuietStateCode::GetStaticType());
    MXProjectData_Core_Raw_AnimationState* attack = AddState("attack", 0.1f, *MXQuietStateCode::GetStaticType());
    static_cast<MXQuietStateCode*>(attack->m_apCode[0]->m_pData)->m_iOwnTask = 1;
    auto graph = MakeGraph();
    MXAnimState* idleState = graph->GetState(0);
    MXAnimState* attackState = graph->GetState(1);
    ASSERT_EQ(idleState->GetStateData(), idle);

    // The attack's first entry plays its second template at once, and the idle it goes back to its entry.
    g_uqAllocationsSeen = 0;
    g_bCountingAllocations = true;
    graph->SwitchToState(attackState);
    auto* played = static_cast<MXAnimTask_Simple*>(graph->GetCurrentTask());
    const bool second = played && played->m_iTaskIndex == 1;
    const float length = played ? played->GetClipLength() : 0.0f;
    const bool cyclic = played && played->m_pRef->m_bIsCyclic;
    graph->Update(0.3f, nullptr, FakeActor());
    graph->SwitchToState(idleState);
    graph->Update(0.3f, nullptr, FakeActor());
    graph->Update(0.3f, nullptr, FakeActor());
    g_bCountingAllocations = false;
    EXPECT_EQ(g_uqAllocationsSeen.load(), 0u) << "first plays";

    // Entered again while its last tasks still fade: once that has happened, it costs nothing more.
    const auto overlappingRound = [&]
    {
        graph->SwitchToState(attackState);
        graph->Update(0.05f, nullptr, FakeActor());
        graph->SwitchToState(idleState);
        graph->Update(0.05f, nullptr, FakeActor());
    };
    for (int round = 0; round < 3; ++round)
        overlappingRound();
    g_uqAllocationsSeen = 0;
    g_bCountingAllocations = true;
    for (int round = 0; round < 3; ++round)
        overlappingRound();
    g_bCountingAllocations = false;
    EXPECT_EQ(g_uqAllocationsSeen.load(), 0u) << "warm";
    EXPECT_TRUE(second) << "the attack plays its own task";
    EXPECT_FLOAT_EQ(length, 2.0f) << "bound to the walk clip";
    EXPECT_FALSE(cyclic) << "a copy of the second template";
}

namespace
{
// Keeps the debug texts the way the renderer's manager does: under the open tag, until that tag is removed.
class tTaggedTextDraw final : public MXDebugDrawStub
{
public:
    struct tText
    {
        std::string m_strText;
        int32_t m_iTag;
    };
    std::vector<tText> m_aTexts;
    int32_t m_iTag = 0;
    int32_t m_iOpen = 0;

    void DrawText2DAt(const char* text, float, float, float, uint32_t) override
    {
        m_aTexts.push_back({text, m_iTag});
    }
    void DrawText2D(const char* text, const MXVector2&, float, uint32_t) override
    {
        m_aTexts.push_back({text, m_iTag});
    }
    void StartTag(int32_t tag) override
    {
        m_iTag = tag;
        ++m_iOpen;
    }
    void EndTag() override
    {
        m_iTag = 0;
        --m_iOpen;
    }
    void RemoveTagged(int32_t tag) override
    {
        std::erase_if(m_aTexts, [tag](const tText& text) { return text.m_iTag == tag; });
    }
};
} // namespace

// The debug text lives until removed, so a view drawn every frame must replace the last frame's lines
// rather than pile up under them.
TEST_F(AnimGraphTest, DebugTextDrawnEveryFrameReplacesTheLastFramesLines)
{
    AddState("idle");
    auto graph = MakeGraph();
    tTaggedTextDraw draw;
    MXDebugDrawInterface::Publish(&draw);
    for (int frame = 0; frame < 3; ++frame)
        graph->DrawDebugText(100.0f, 300.0f);
    MXDebugDrawInterface::Publish(nullptr);
    ASSERT_EQ(draw.m_aTexts.size(), 1u + graph->GetTaskCount());
    EXPECT_EQ(draw.m_aTexts[0].m_strText, "State : idle");
    EXPECT_NE(draw.m_aTexts[0].m_iTag, 0);
    EXPECT_EQ(draw.m_iOpen, 0) << "every tag opened is closed";
}
