// Keeps the light pre-pass from lighting inside a box: registers the world box around its entry's editor
// shape, placed at the actor's transform, with the world's light-exclusion service when the actor is
// built, and removes it when the code goes. The box does not follow the actor. Main thread only.
#pragma once

#include "actorcomponents/MXActorComponentCode.h"

#include <cstdint>

class MXActorCode_LightExclusionVolume final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(MXActorCode_LightExclusionVolume)

    static constexpr uint32_t kNoVolume = 0xFFFFFFFFu;

    MXActorCode_LightExclusionVolume() = default;
    ~MXActorCode_LightExclusionVolume() override;
    MXActorCode_LightExclusionVolume(const MXActorCode_LightExclusionVolume&) = delete;
    MXActorCode_LightExclusionVolume& operator=(const MXActorCode_LightExclusionVolume&) = delete;

    // Nothing without entry data, its editor shape or a published service.
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entryData,
                            MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float) override {}
    void Init_PostComponents(int32_t) override {}

    uint32_t GetVolumeId() const { return m_ulVolumeId; }

private:
    uint32_t m_ulVolumeId = kNoVolume;
};
