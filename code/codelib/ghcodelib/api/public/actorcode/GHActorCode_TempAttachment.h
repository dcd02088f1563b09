// An actor that lives only as long as another: it watches its parent and queues its own actor for
// destruction as soon as the parent goes (the wake of a large shot is one). Never updated. Main thread only.
#pragma once

#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"

class GHActorCode_TempAttachment final : public MXActorCode, public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_TempAttachment)

    GHActorCode_TempAttachment() = default;
    GHActorCode_TempAttachment(const GHActorCode_TempAttachment&) = delete;
    GHActorCode_TempAttachment& operator=(const GHActorCode_TempAttachment&) = delete;
    ~GHActorCode_TempAttachment() override;

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Init_PostComponents(int32_t) override {}
    void Update(float) override {}
    // The parent is the only actor it watches.
    void OnActorDestroyed(MXActorEntry* actor) override;
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }

    void SetParentActor(MXActorEntry* parent);
    MXActorEntry* GetParentActor() const { return m_pParent; }

private:
    MXActorEntry* m_pParent = nullptr;
};
