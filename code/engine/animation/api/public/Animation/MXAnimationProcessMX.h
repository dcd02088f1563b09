// The animation process: owns the animation service. Animation itself advances inside the actors' anim
// graphs during the game-logic update, so the process's own frame work is empty.
#pragma once

#include "Animation/MXAnimationInterface.h"
#include "ProcessManager/MXProcess.h"

#include <string>
#include <unordered_map>

class MXAnimationProcessMX : public MXProcess, public MXAnimationInterface
{
    MX_DECLARE_TYPE(MXAnimationProcessMX)

public:
    // Publishes the service and makes sure the transform page cache exists.
    MXAnimationProcessMX();
    ~MXAnimationProcessMX() override;

    void OnBeforeCodeLibReload() override {}
    void OnAfterCodeLibReload() override {}
    void Update() override {}
    void SetResourceContext(const MXPluginInitContext&) override {}

    MXAnimationClip* CreateAnimationClip(MXProjectData_Core_Raw_AnimationClip* data,
                                         const MXAnimRedirectInterface* redirect) override;
    MXAnimationClip* CreateAnimationClipByName(const char* name) override;
    MXSkeleton* CreateSkeleton(const MXProjectData_Core_Raw_AnimationSkeleton* data) override;
    bool SampleRootTransform(MXVector3* position, MXQuaternion* rotation,
                             MXProjectData_Core_Raw_AnimationClip* data, float time) override;
    MXAnimGraph* CreateAnimGraph(MXProjectData_Core_Raw_AnimationGraph* data, MXActorEntry* owner) override;
    void OnClipDataDestroyed(const MXProjectData_Core_Raw_AnimationClip* data) override;

    std::size_t GetCachedClipCount() const { return m_ClipCache.size(); }

private:
    // Name lookup through the cache (or directly while the global-info flag is set); null when not found.
    MXProjectData_Core_Raw_AnimationClip* FindClipData(const std::string& name);

    // Clip name (exact, case-sensitive) to clip data owned by the resource system.
    std::unordered_map<std::string, MXProjectData_Core_Raw_AnimationClip*> m_ClipCache;
};

// Touches the static and reflected types of the animation module once at start-up.
void MXRegisterAnimationTypes();
