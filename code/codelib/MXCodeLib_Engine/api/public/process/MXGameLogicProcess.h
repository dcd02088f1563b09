// The game-logic process: each frame it advances the game-state stack and the active world. It owns the
// game-state manager and the world, and activates worlds by name.
#pragma once

#include "ProcessManager/MXProcess.h"
#include "process/MXGameLogicInterface.h"

#include <string>
#include <vector>

class MXRenderPipeline;

class MXGameStateManagerImpl;

class MXGameLogicProcess : public MXGameLogicInterface, public MXProcess
{
    MX_DECLARE_TYPE(MXGameLogicProcess)

    MXGameLogicProcess();
    // Pops every state and deletes the active world.
    ~MXGameLogicProcess() override;
    MXGameLogicProcess(const MXGameLogicProcess&) = delete;
    MXGameLogicProcess& operator=(const MXGameLogicProcess&) = delete;

    MXWorld* GetWorld() override { return m_pWorld; }
    MXWorld* ActivateWorld(const char* name,
                           const MXArray<MXProjectData_Core_Raw_ActorWorldCode*>* extraWorldCodes) override;
    MXGameStateManager* GetGameStateManager() override;
    void SetPaused(bool paused) override { m_bPaused = paused; }
    bool IsPaused() override { return m_bPaused; }
    uint32_t GetUpdateCount() override { return m_ulUpdateCount; }
    void StepOneFrame() override { m_bSingleStep = true; }
    const char* GetActiveWorldName() override { return m_strActiveWorldName.c_str(); }

    // The argument is the world name (const char*, may be null). Queues a clone of the game-state
    // definition "initial", unless the program's start-up pushes the first state itself.
    void OnAttachInstance(MXProjectData_Core_FrameworkInstance* instance, void* argument) override;
    // Pops every state.
    bool OnDetachInstance(MXProjectData_Core_FrameworkInstance* instance) override;
    // Game states, then the world, then the top state's post-world step.
    void Update() override;

    // Set by a start-up that pushes the first state once its data is loaded: attaching (before any data is
    // in) then looks for no "initial" definition and reports none missing. Main thread, before activation.
    static void SetFirstStatePushedByStartup(bool pushedByStartup);

private:
    // Tells the render pipelines whether a world with actors is there to show and no state covers it.
    void ShowWorldInPipelines();

    MXGameStateManagerImpl* m_pGameStateManager; // owned, never null
    MXWorld* m_pWorld = nullptr;                 // owned
    bool m_bPaused = false;
    bool m_bSingleStep = false;
    uint32_t m_ulUpdateCount = 0;
    std::string m_strActiveWorldName;
    std::vector<MXRenderPipeline*> m_apPipelines; // scratch, kept between frames
};
