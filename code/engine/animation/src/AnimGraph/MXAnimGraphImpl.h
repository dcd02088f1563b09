// The anim graph of one actor, built from one graph definition.
#pragma once

#include "Animation/MXAnimGraph.h"

#include <string>
#include <vector>

// Keeps one actor's animation states and running tasks behind the MXAnimGraph interface. States
// are addressed by their position and tasks by their place in a list that changes as tasks end, so
// a task index holds only until the next removal. The three redirect texts share one stamp, which
// tasks compare with the value from their last clip binding to decide whether their clips must be
// bound again. Copying is disabled because both lists own raw pointers, and a copy would delete
// them twice.
class MXAnimGraphImpl final : public MXAnimGraph
{
public:
    // Without an actor entry the states have no code and no state is entered.
    MXAnimGraphImpl(MXProjectData_Core_Raw_AnimationGraph* definition, MXActorEntry* entry);
    ~MXAnimGraphImpl() override;
    MXAnimGraphImpl(const MXAnimGraphImpl&) = delete;
    MXAnimGraphImpl& operator=(const MXAnimGraphImpl&) = delete;

    bool HandleInput(MXInputState* input) override;
    void HandleTrigger(void* payload, MXReflectedDataType* sender) override;
    const char* GetReplacementPattern() const override;
    // Points into the member string, so the pointer holds only until a different text is set or
    // the graph is destroyed.
    const char* GetReplacementText() const override { return m_strReplacementText.c_str(); }
    const char* GetPrefixText() const override { return m_strPrefixText.c_str(); }
    const char* GetPostfixText() const override { return m_strPostfixText.c_str(); }

    void Update(float dt, void* eventSink, MXActorEntry* entry) override;
    void EvaluatePose(MXSkeletonPose* pose) override;
    const char* GetName() const override;
    void PlayTask(MXAnimTask* task, float blendTime) override;
    MXAnimTask* GetLatestTask() const override;
    MXAnimTask* GetCurrentTask() const override;
    bool IsAnyTaskActive() const override;
    float GetDefaultBlendTime() const override;
    void ClearTasks() override;
    uint32_t ComputeBounds(MXAABB& box) const override;
    bool SwitchToStateByName(const std::string& name, bool restart) override;
    void SwitchToStateByType(MXReflectedDataType* type, bool restart) override;
    void SwitchToState(MXAnimState* state) override;
    MXAnimState* FindStateByType(MXReflectedDataType* type) const override;
    void DrawDebugText(float x, float y) override;
    void SetReplacementText(const std::string& text) override { SetRedirectText(m_strReplacementText, text); }
    void SetPrefixText(const std::string& text) override { SetRedirectText(m_strPrefixText, text); }
    void SetPostfixText(const std::string& text) override { SetRedirectText(m_strPostfixText, text); }
    uint32_t GetRedirectStamp() const override { return m_ulRedirectStamp; }
    MXAnimStateCode* GetCurrentStateCode() const override;
    void CapturePlaybackState(tNetworkUpdate_AnimationData& record) const override;
    void ApplyPlaybackState(const tNetworkUpdate_AnimationData& record, MXSkeletonPose* pose) override;

    uint32_t GetTaskCount() const override { return static_cast<uint32_t>(m_apTasks.size()); }
    MXAnimTask* GetTask(uint32_t index) const override
    {
        // With three tasks, index 2 gives the last one and index 3 gives null.
        return index < m_apTasks.size() ? m_apTasks[index] : nullptr;
    }
    MXAnimState* GetCurrentState() const override { return m_pCurrentState; }
    uint32_t GetStateCount() const override { return static_cast<uint32_t>(m_apStates.size()); }
    MXAnimState* GetState(uint32_t index) const override
    {
        return index < m_apStates.size() ? m_apStates[index] : nullptr;
    }

private:
    // Deletes inactive tasks; the last task moves into each freed place.
    void RemoveFinishedTasks();
    void UpdateTasks(float dt, void* eventSink, MXActorEntry* entry);
    MXAnimTask* FirstActiveTask() const;
    void SetRedirectText(std::string& text, const std::string& value)
    {
        // An equal text leaves the stamp alone, so tasks keep the clips they have bound. Setting
        // the same new prefix twice raises the stamp once.
        if (text == value)
            return;
        text = value;
        // Any new way to change a redirect text must raise the stamp too, or reused tasks go on
        // playing clips bound under the old text.
        ++m_ulRedirectStamp;
    }

    MXProjectData_Core_Raw_AnimationGraph* m_pDefinition; // not owned
    std::string m_strReplacementText;
    std::string m_strPrefixText;
    std::string m_strPostfixText;
    uint32_t m_ulRedirectStamp = 0;
    std::vector<MXAnimState*> m_apStates; // owned; index = position
    std::vector<MXAnimTask*> m_apTasks;   // owned; newest last
    // Null until a state is entered, so callers of GetCurrentState must allow for it.
    MXAnimState* m_pCurrentState = nullptr;
};
