// The game's world codes that a world resource lists without stored members: ambience, light
// flags and region music. Worlds clone them from their prototypes.
#pragma once

#include "Reflection/MXReflectedDataType.h"
#include "actor/MXActorCallbacks.h"
#include "codelib/GHReflection.h"
#include "world/MXWorldCode.h"

#define GH_DECLARE_MEMBERLESS_WORLD_CODE(Class)                                                              \
    class Class final : public MXWorldCode                                                                   \
    {                                                                                                        \
        MX_DECLARE_TYPE(Class)                                                                               \
        MX_DECLARE_REFLECTED_TYPE(Class)                                                                     \
    };

GH_DECLARE_MEMBERLESS_WORLD_CODE(GHWorldCode_AmbientAudioPlayer)
GH_DECLARE_MEMBERLESS_WORLD_CODE(GHWorldCode_MusicAudioPlayer)

#undef GH_DECLARE_MEMBERLESS_WORLD_CODE

// The creation callback chunk selectors build with: while an underground chunk is built its meshes stay
// out of the shadow pass; otherwise they cast shadows whatever their entry asked.
class GHWorldCode_LightFlagManager final : public MXWorldCode, public MXActorCreateCallback
{
    MX_DECLARE_TYPE(GHWorldCode_LightFlagManager)
    MX_DECLARE_REFLECTED_TYPE(GHWorldCode_LightFlagManager)

    void OnActorCreated(MXActorEntry* entry) override;

    bool m_bCastShadows = true;
};
