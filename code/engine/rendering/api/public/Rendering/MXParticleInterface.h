// The process-wide particle service, as the render passes see it. The particles process (a module above
// rendering) publishes itself as this service; the visibility pass waits here for the frame's particle
// update before the drawing passes read particles.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"

struct MXMatrix3x3;
class MXParticleEffect;
class MXParticleRenderBinding;
class MXProjectData_Core_Raw_ParticleSystem;
struct MXVector3;

class MXParticleInterface : public MXAutoSingleton_ProcessShared<MXParticleInterface>
{
public:
    static constexpr const char* kCellTypeKey = "MXParticleInterface";
    static constexpr const char* kCellGroupKey = "instance";

    ~MXParticleInterface() override = default;
    // Main thread; a second binding is fatal.
    virtual void BindRenderer(MXParticleRenderBinding* pBinding) = 0;
    virtual void UnbindRenderer() = 0;
    // Any thread. The effect is placed at once and simulated from the next update; hand it back through
    // ReleaseEffect, never delete it.
    virtual MXParticleEffect* CreateEffect(MXProjectData_Core_Raw_ParticleSystem* const* ppSystem,
                                           const MXVector3& vPosition, const MXMatrix3x3& mOrientation,
                                           float fScale, bool bMirrored) = 0;
    // Disabling (main thread) freezes the effect at once; enabling (any thread) resumes it next update.
    virtual void SetEffectState(MXParticleEffect* pEffect, bool bDisabled) = 0;
    // Main thread; the effect is deleted by the next update.
    virtual void ReleaseEffect(MXParticleEffect* pEffect) = 0;
    // Waits for the frame's update jobs.
    virtual bool WaitForUpdate() = 0;
};
