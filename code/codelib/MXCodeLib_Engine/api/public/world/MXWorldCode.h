// A per-world singleton behaviour (cameras, forwarding, force feedback, ...). The world creates its codes
// from the world data and the game-logic process's extra list, sets the world, calls Init once and then
// runs the three update phases in creation order. A concrete code reflects its settings under its class
// name and registers with the type manager under parent "MXWorldCode". Main thread only.
#pragma once

#include "Foundation/MXTypedObject.h"
#include "TypeManager/MXObjectFactory.h"

#include <utility>
#include <vector>

class MXPlatformNetworkSession;
class MXReflectedDataType;
class MXWorld;

class MXWorldCode : public MXTypedObject
{
    MX_DECLARE_TYPE(MXWorldCode)

    ~MXWorldCode() override = default;

    // Once, after the world is set and before the world holds any actor.
    virtual void Init() {}
    // Before the wake-up pass and the actor codes.
    virtual void PreUpdate(float) {}
    // After the actor codes, before the component pass.
    virtual void Update(float) {}
    // After the component pass, before the network sync.
    virtual void Update_PostActorComponents(float) {}
    // (data type, data object) pairs for the initial world state; the world destroys each object.
    virtual void CollectInitialWorldState(std::vector<std::pair<MXReflectedDataType*, void*>>&) {}
    virtual void OnReceiveInitialWorldFromServer(void*) {}
    virtual void OnWorldDestroyed() {}
    // The world joined a session: a code that receives datagrams registers with it here.
    virtual void OnNetworkSessionJoined(MXPlatformNetworkSession*) {}
    // The world left the session; an ended session is gone and must not be called.
    virtual void OnNetworkSessionLeft(MXPlatformNetworkSession*, bool /*ended*/) {}

    MXWorld* GetWorld() const { return m_pWorld; }
    void SetWorld(MXWorld* world) { m_pWorld = world; }

protected:
    MXWorld* m_pWorld = nullptr; // not owned
};
