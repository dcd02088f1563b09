/*
 * Ties an actor's life to that of a parent: SetParentActor registers for the parent's destroy
 * callback, and when it fires OnActorDestroyed queues this actor for destruction, so no per-frame
 * update is needed.
 */
#include "actorcode/GHActorCode_TempAttachment.h"

#include "Reflection/MXAttributes.h"
#include "actor/MXActorEntry.h"
#include "actorcode/GHActorCode_Projectile.h"
#include "world/MXWorld.h"

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_TempAttachment)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_TempAttachment, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

GHActorCode_TempAttachment::~GHActorCode_TempAttachment()
{
    if (m_pParent)
        m_pParent->RemoveDestroyCallback(this);
}

void GHActorCode_TempAttachment::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                    MXProjectData_Core_Raw_MXObjectTransform*)
{
    m_uiCodeFlags &= ~kUpdateFlag;
}

void GHActorCode_TempAttachment::SetParentActor(MXActorEntry* parent)
{
    if (m_pParent)
        m_pParent->RemoveDestroyCallback(this);
    m_pParent = parent;
    if (m_pParent)
        m_pParent->AddDestroyCallback(this);
}

void GHActorCode_TempAttachment::OnActorDestroyed(MXActorEntry*)
{
    // Cleared first, so that the destructor, which runs later, does not call RemoveDestroyCallback
    // on a parent that is gone.
    m_pParent = nullptr;
    if (MXWorld* world = GHGetActorWorld(m_pActorEntry))
        world->QueueActorDestruction(m_pActorEntry);
}
