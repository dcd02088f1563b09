// The physics process: owns the scenes, steps them once per frame in fixed sub-steps and publishes
// itself as MXPhysicsInterface. It also holds the 32 x 32 group matrix that every scene filters pairs
// and queries with. The physics library stays behind the src/ layer; nothing here names it.
#pragma once

#include "Foundation/MXCriticalSection.h"
#include "JobSystem/MXJob.h"
#include "Physics/MXPhysicsInterface.h"
#include "ProcessManager/MXProcess.h"

#include <cstdint>
#include <map>
#include <memory>

class MXPhysicsSceneBullet;
class MXPhysicsActorInterfaceBullet;
class MXPhysicsDataBullet;

class MXPhysicsProcessBullet : public MXProcess,
                               public MXPhysicsInterface,
                               public MXPhysicsFilterBuilder::FilterInterface
{
    MX_DECLARE_TYPE(MXPhysicsProcessBullet)

    static constexpr uint32_t kMaxSubSteps = 4;
    static constexpr double kFixedStep = 1.0 / 120.0; // seconds
    static constexpr uint32_t kNoJobGroup = 0xFFFFFFFF;

    MXPhysicsProcessBullet();
    ~MXPhysicsProcessBullet() override;

    // The frame: waits for a started step job, steps by the simulation delta, delivers trigger events.
    void Update() override;
    // Update with a given simulation delta in seconds (the clock-driven Update calls it).
    void UpdateWithDelta(float deltaSeconds);
    // The step itself, under the scene lock: one accumulator shared by every scene, at most four fixed
    // sub-steps, time beyond that dropped.
    void StepScenes(float deltaSeconds);

    MXPhysicsQueryInterface* CreateQuery(uint32_t sceneId) override;
    MXPhysicsActorInterface* GetActorInterface() override;
    MXPhysicsDataInterface* GetDataInterface() override;
    void SetGravity(const MXVector3& gravity) override;
    MXJob* StartSimulationJob() override;
    void PostSimulationUpdate() override;
    int32_t GetJobGroup() override { return static_cast<int32_t>(m_ulJobGroup); }
    void EnterCriticalSection() override { m_SceneLock.Enter(); }
    void LeaveCriticalSection() override { m_SceneLock.Leave(); }

    void SetCollisionStatus(uint32_t groupA, uint32_t groupB, bool enable) override;
    bool DoGroupsCollide(uint32_t groupA, uint32_t groupB) const
    {
        return ((m_aulGroupMatrix[groupA & 31] >> (groupB & 31)) & 1u) != 0;
    }
    const uint32_t* GetGroupMatrix() const { return m_aulGroupMatrix; }

    // The scene of the id, created on first use.
    MXPhysicsSceneBullet* GetScene(uint32_t sceneId);
    MXPhysicsSceneBullet* FindScene(uint32_t sceneId) const;
    const std::map<uint32_t, std::unique_ptr<MXPhysicsSceneBullet>>& GetScenes() const { return m_apScenes; }
    MXPhysicsActorInterfaceBullet* GetActorInterfaceBullet() { return m_pActorInterface.get(); }
    MXPhysicsDataBullet* GetDataBullet() { return m_pData.get(); }

    // Unsimulated time carried to the next frame, below one step; simulated seconds since creation;
    // sub-steps of the last step.
    double GetStepRemainder() const { return m_dRemainder; }
    double GetSimulatedTime() const { return m_dSimulatedTime; }
    uint32_t GetLastSubStepCount() const { return m_ulLastSubSteps; }

    // A block (from the memory manager, 128-aligned) that physics may still read; freed during the
    // update that makes the given count of frames.
    static void AddPendingRelease(void* block, uint32_t frames);
    static uint32_t GetPendingReleaseCount();

private:
    void ProcessPendingReleases();

    uint32_t m_aulGroupMatrix[kPhysicsGroupCount];
    MXVector3 m_vGravity{0.0f, 0.0f, -980.0f};
    std::map<uint32_t, std::unique_ptr<MXPhysicsSceneBullet>> m_apScenes;
    std::unique_ptr<MXPhysicsDataBullet> m_pData;
    std::unique_ptr<MXPhysicsActorInterfaceBullet> m_pActorInterface;
    double m_dRemainder = 0.0;
    double m_dSimulatedTime = 0.0;
    uint32_t m_ulLastSubSteps = 0;
    uint32_t m_ulJobGroup = kNoJobGroup;
    MXRefPtr<MXJob> m_pStepJob;
    MXCriticalSection m_SceneLock;
};
