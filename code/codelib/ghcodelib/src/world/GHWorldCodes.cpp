#include "world/GHWorldCodes.h"

#include "Reflection/MXAttributes.h"

#define GH_IMPLEMENT_MEMBERLESS_WORLD_CODE(Class)                                                            \
    MX_IMPLEMENT_TYPE(Class, MXWorldCode)                                                                    \
    GH_IMPLEMENT_REFLECTED_TYPE(Class, declaration)                                                          \
    {                                                                                                        \
        declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();                                          \
    }

GH_IMPLEMENT_MEMBERLESS_WORLD_CODE(GHWorldCode_AmbientAudioPlayer)
GH_IMPLEMENT_MEMBERLESS_WORLD_CODE(GHWorldCode_LightFlagManager)
GH_IMPLEMENT_MEMBERLESS_WORLD_CODE(GHWorldCode_MusicAudioPlayer)

#undef GH_IMPLEMENT_MEMBERLESS_WORLD_CODE
