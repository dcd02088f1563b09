// The game's world codes that a world resource lists without stored members: light flags here, ambience
// and region music in their own header. Worlds clone them from their prototypes.
#pragma once

#include "Reflection/MXReflectedDataType.h"
#include "actor/MXActorCallbacks.h"
#include "codelib/GHReflection.h"
#include "world/GHWorldCode_AudioPlayers.h"
#include "world/MXWorldCode.h"

// The creation callback chunk selectors build with: while an underground chunk is built its meshes stay
// out of the shadow pass; otherwise they cast shadows whatever their entry asked.
class GHWorldCode_LightFlagManager final : public MXWorldCode, public MXActorCreateCallback
{
    MX_DECLARE_TYPE(GHWorldCode_LightFlagManager)
    MX_DECLARE_REFLECTED_TYPE(GHWorldCode_LightFlagManager)

    void OnActorCreated(MXActorEntry* entry) override;

    bool m_bCastShadows = true;
};
