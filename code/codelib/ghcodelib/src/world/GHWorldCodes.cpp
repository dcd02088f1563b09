/*
 * When an actor is created, makes the shadow bit in its mesh pawn's visibility mask follow
 * m_bCastShadows; actors without a mesh component or pawn are left alone.
 */
#include "world/GHWorldCodes.h"

#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_MeshShape.h"

#define GH_IMPLEMENT_MEMBERLESS_WORLD_CODE(Class)                                                            \
    MX_IMPLEMENT_TYPE(Class, MXWorldCode)                                                                    \
    GH_IMPLEMENT_REFLECTED_TYPE(Class, declaration)                                                          \
    {                                                                                                        \
        declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();                                          \
    }

GH_IMPLEMENT_MEMBERLESS_WORLD_CODE(GHWorldCode_LightFlagManager)

void GHWorldCode_LightFlagManager::OnActorCreated(MXActorEntry* entry)
{
    constexpr uint32_t kNoShadow = 4;
    auto* mesh = entry ? entry->GetComponent<MXActorComponent_MeshShape>() : nullptr;
    MXProjectData_Core_Raw_EditorPawn* pawn = mesh ? mesh->GetPawn() : nullptr;
    if (!pawn)
        return;
    // The bit means no shadow, so casting clears it and not casting sets it. A mask of 5 becomes 1
    // when casting, and 1 becomes 5 when not; the other bits keep their values.
    if (m_bCastShadows)
        pawn->m_ulVisibility &= ~kNoShadow;
    else
        pawn->m_ulVisibility |= kNoShadow;
}

#undef GH_IMPLEMENT_MEMBERLESS_WORLD_CODE
