// Typed events between actors. A sender asks the target actor's trigger component for the trigger of one
// trigger class (one class per kind of event) and fires it with a payload record; the trigger hands the
// payload at once to every reaction handler registered on it. Main thread only.
//
// A concrete trigger class derives from MXActorTrigger, adds no data, overrides GetPayloadType and is
// declared with MX_DECLARE_ACTOR_TYPE and implemented with MX_IMPLEMENT_ACTOR_TRIGGER beside a reflected
// declaration with no members. Its payload is a plain reflected record.
#pragma once

#include "actorcomponents/MXActorComponentCode.h"

#include <vector>

class MXActorComponent_Object3D;

class MXActorTrigger : public MXTypedObject
{
    MX_DECLARE_TYPE(MXActorTrigger)

    // Owned by its trigger component, which deletes it; the reference count stays unused.
    ~MXActorTrigger() override = default;

    // Duplicates are kept: a handler added twice hears each event twice.
    virtual void AddListener(MXActorReactionHandler* handler);
    // Removes the first registration of the handler; nothing when it has none.
    virtual void RemoveListener(MXActorReactionHandler* handler);
    // Delivers synchronously to the listeners registered when the call began, in order; a listener
    // removed meanwhile is not called. The payload stays the caller's. An event fired on a remote replica
    // is not delivered here: it belongs to the authority's peer.
    virtual void Fire(void* payload, MXReflectedDataType* payloadType);
    virtual void SetOwner(MXActorEntry* owner) { m_pOwner = owner; }
    virtual MXReflectedDataType* GetPayloadType() const = 0;

    MXActorEntry* GetOwner() const { return m_pOwner; }
    const std::vector<MXActorReactionHandler*>& GetListeners() const { return m_apListeners; }

    // The reflected type the component created this trigger for; its key in the component.
    MXReflectedDataType* m_pTriggerType = nullptr;

private:
    MXActorEntry* m_pOwner = nullptr;
    std::vector<MXActorReactionHandler*> m_apListeners;
};

#define MX_IMPLEMENT_ACTOR_TRIGGER(Class) MX_IMPLEMENT_ACTOR_TYPE(Class, "MXActorTrigger")

// Creates and owns an actor's triggers; never updated.
class MXActorComponent_Trigger : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_Trigger)

    ~MXActorComponent_Trigger() override;
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float) override {}

    // The actor's trigger of the class whose reflected type is given, made on the first request. Null,
    // with a warning, for a type that names no trigger class.
    MXActorTrigger* GetTrigger(MXReflectedDataType* triggerType);
    // The class is made known to the type manager first.
    template <typename T> T* GetTrigger()
    {
        T::GetStaticType();
        return static_cast<T*>(GetTrigger(T::GetReflectedDataType()));
    }
    const std::vector<MXActorTrigger*>& GetTriggers() const { return m_apTriggers; }

    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // reflected; the live sibling

private:
    std::vector<MXActorTrigger*> m_apTriggers; // owned, in creation order
};
