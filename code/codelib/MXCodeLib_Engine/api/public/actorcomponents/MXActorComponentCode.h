// The two kinds of objects an actor is made of: components (its parts: transform, shapes, physics,
// sound, ...) and actor codes (its behaviour). Each concrete class is at once the running object and the
// reflected data stored in prefabs: its reflected type has the class's name, and the type manager creates
// it by that name. Main thread only.
//
// A concrete class declares itself with MX_DECLARE_ACTOR_TYPE and implements it with
// MX_IMPLEMENT_ACTOR_COMPONENT (or MX_IMPLEMENT_ACTOR_CODE) next to its reflected declaration.
#pragma once

#include "Foundation/MXTypedObject.h"
#include "Reflection/MXReflectedClassType.h"
#include "Reflection/MXReflectedDataType.h"
#include "TypeManager/MXObjectFactory.h"
#include "actor/MXActorCallbacks.h"
#include "gamestates/MXInputReceiver.h"

#include <cstdint>

class MXActorEntry;
class MXProjectData_Core_Raw_ActorComponent;
class MXProjectData_Core_Raw_ActorEntry;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_EditorPawn;
class MXProjectData_Core_Raw_MXObjectTransform;
struct tNetworkBuild_ActorState;
struct tNetworkUpdate_ActorState;
struct tNetworkUpdate_InterpolatedState;
struct MXMatrix4x4;

// The pawn of the prefab or entry being drawn in an editor view.
struct tActorDebugDrawContext
{
    MXProjectData_Core_Raw_EditorPawn* m_pPawn;
    uint32_t m_ulViewIndex;
};

class MXActorComponentCode : public MXTypedObject
{
    MX_DECLARE_TYPE(MXActorComponentCode)

    static constexpr uint32_t kUpdateFlag = 1;

    ~MXActorComponentCode() override = default;

    // Once, after every component of the actor exists and was filled; the transform's world part is
    // current.
    virtual void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
                      MXProjectData_Core_Raw_ActorEntry* entryData,
                      MXProjectData_Core_Raw_ActorPrefab* prefab,
                      MXProjectData_Core_Raw_MXObjectTransform* transform) = 0;
    // First step of the actor's teardown.
    virtual void Shutdown() {}
    // Local and authority actors, while the update flag is set.
    virtual void Update(float dt) = 0;
    // Replicas and frozen actors, whatever the update flag.
    virtual void UpdateReplica(float) {}
    virtual void WriteNetworkBuild(tNetworkBuild_ActorState&) {}
    virtual void ReadNetworkBuild(const tNetworkBuild_ActorState&) {}
    virtual void WriteNetworkUpdate(tNetworkUpdate_ActorState&) {}
    virtual void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState&) {}
    // Called on the data objects stored in prefabs while the editor draws them.
    virtual void DrawDebug(const tActorDebugDrawContext&) {}
    // The actor got a child; the values are those given to the actor's SetParent.
    virtual void AttachChild(MXActorEntry*, const void*, const void*, const MXMatrix4x4*) {}
    virtual void OnChildDetached(MXActorEntry*) {}
    // True when the actor starts hibernating, false when it wakes.
    virtual void OnHibernate(bool) {}
    virtual const char* GetDebugName() { return ""; }

    MXActorEntry* GetActorEntry() const { return m_pActorEntry; }
    // Set once by the actor entry, before Init.
    void SetActorEntry(MXActorEntry* entry) { m_pActorEntry = entry; }

    MXActorEntry* m_pActorEntry = nullptr;
    uint32_t m_uiComponentFlags = kUpdateFlag;
};

class MXActorCode : public MXTypedObject, public MXInputReceiver, public MXActorReactionHandler
{
    MX_DECLARE_TYPE(MXActorCode)

    static constexpr uint32_t kUpdateFlag = 1;

    ~MXActorCode() override = default;

    virtual void SetActorEntry(MXActorEntry* entry) { m_pActorEntry = entry; }
    // Right after SetData, before any component exists.
    virtual void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entryData,
                                    MXProjectData_Core_Raw_MXObjectTransform* transform) = 0;
    // Local and authority actors, while the update flag is set; never on replicas.
    virtual void Update(float dt) = 0;
    // After every component's Init: find components, listen to triggers.
    virtual void Init_PostComponents(int32_t) = 0;
    // Once the root actor's whole prefab hierarchy exists.
    virtual void OnTransformReset(int32_t) {}
    virtual void SetData(MXReflectedDataType* dataType) { m_pDataType = dataType; }
    virtual void DrawDebug(const tActorDebugDrawContext&) {}
    virtual void OnHibernate(bool) {}
    // Asked of the code data of a prefab: true when the code creates further actors while it
    // initialises.
    virtual bool SpawnsActorsOnInit() { return false; }
    virtual void RefreshEffects() {}

    // Input is not consumed unless a code on the world's input list says so.
    bool HandleInput(MXInputState*) override { return false; }

    MXActorEntry* GetActorEntry() const { return m_pActorEntry; }

    MXActorEntry* m_pActorEntry = nullptr;
    MXReflectedDataType* m_pDataType = nullptr;
    uint32_t m_uiCodeFlags = kUpdateFlag;
};

// GetStaticType of a concrete component or code declares its reflected type first, then registers the
// class with the type manager once.
#define MX_DECLARE_ACTOR_TYPE(Class)                                                                         \
    MX_DECLARE_TYPE(Class)                                                                                   \
    MX_DECLARE_REFLECTED_TYPE(Class)

#define MX_IMPLEMENT_ACTOR_TYPE(Class, ParentName) MX_IMPLEMENT_REFLECTED_CLASS_TYPE(Class, ParentName)

#define MX_IMPLEMENT_ACTOR_COMPONENT(Class) MX_IMPLEMENT_ACTOR_TYPE(Class, "MXActorComponentCode")
#define MX_IMPLEMENT_ACTOR_CODE(Class) MX_IMPLEMENT_ACTOR_TYPE(Class, "MXActorCode")
