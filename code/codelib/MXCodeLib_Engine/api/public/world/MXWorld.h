// The running world: the actors of the active level, built from a world resource. Owned by the
// game-logic process; main thread only.
#pragma once

#include "Geometry/MXAABB.h"
#include "Geometry/MXVector4.h"
#include "gamestates/MXInputReceiver.h"

#include <cstdint>
#include <utility>
#include <vector>

class MXActorEntry;
class MXActorCreateCallback;
class MXPlatformNetworkPlayerHandle;
class MXTypeInfo;
class MXWorldCode;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_ActorWorld;
class MXProjectData_Core_Raw_MXObjectTransform;

class MXWorld : public MXInputReceiver
{
public:
    ~MXWorld() override = default;
    // Passes the input to the actor codes of every actor on the input list; true when any took it.
    bool HandleInput(MXInputState* input) override = 0;
    virtual const char* GetWorldName() const = 0;
    virtual void Update(float dt) = 0;
    virtual void SetUpdateEnabled(bool enabled) = 0;
    virtual bool IsUpdateEnabled() const = 0;
    // Builds the prefab's actor tree at the transform (identity when null); every built entry is appended
    // to the list, descendants before their root. A mode override replaces the computed network mode;
    // replicate = false keeps the tree local; freeze makes every built actor frozen. The root, or null.
    virtual MXActorEntry* CreateActorHierarchy(std::vector<MXActorEntry*>& out,
                                               MXProjectData_Core_Raw_ActorPrefab* prefab,
                                               MXProjectData_Core_Raw_MXObjectTransform* transform,
                                               MXActorCreateCallback* callback, bool replicate,
                                               const int32_t* modeOverride, bool freeze) = 0;
    virtual MXActorEntry* CreateActor(MXProjectData_Core_Raw_ActorPrefab* prefab,
                                      MXProjectData_Core_Raw_MXObjectTransform* transform,
                                      MXActorCreateCallback* callback, bool replicate,
                                      const int32_t* modeOverride, bool freeze) = 0;
    // Warns when the entry is already listed.
    virtual void AddToInputList(MXActorEntry* entry) = 0;
    virtual void RemoveFromInputList(MXActorEntry* entry) = 0;
    // The entry goes at the start of the next update; null or already queued entries are ignored.
    virtual void QueueActorDestruction(MXActorEntry* entry) = 0;
    // A fresh network actor id.
    virtual uint16_t GetNetworkActorId() = 0;
    // True when so many networked actors are awake that new ones should be held back.
    virtual bool IsNetworkIdSpaceLow() const = 0;
    // The first world code of exactly that class, or null.
    virtual MXWorldCode* GetWorldCode(const MXTypeInfo* type) = 0;
    virtual const MXAABB& GetWorldBounds() const = 0;
    virtual MXActorEntry* GetActorByNetworkId(uint16_t id) = 0;
    virtual bool IsWorldStateReady() const = 0;
    // Takes this peer's id block from the session (the host's block offline) and restarts the counter.
    virtual void ResetNetworkActorIds() = 0;
    // True during a frame whose network sync sent updates to the peers.
    virtual bool WasNetworkUpdateSent() const = 0;
    // The peers of the joined session, in session order; empty offline.
    virtual void GetConnectedPeers(std::vector<MXPlatformNetworkPlayerHandle*>& out) const = 0;
    // Every networked authority is sent in full again at the next sync (after a peer joined).
    virtual void ResetReplicationMarks() = 0;
    // False only on a client's copy of the host's world.
    virtual bool HasAuthority() const = 0;

    // Update windows: up to 64 boxes; actors outside the active ones sleep.
    virtual uint64_t GetUpdateRegionMask(const MXVector3& point) const = 0;
    virtual uint32_t AddUpdateWindow(const MXAABB& box) = 0;
    virtual void ResetUpdateRegion(uint32_t windowIndex) = 0;
    virtual void SetActiveUpdateRegion(const MXAABB& box) = 0;
    virtual const MXAABB& GetActiveUpdateRegion() const = 0;
    virtual void SetSchedulingRegion(const MXAABB& box) = 0;
    virtual const MXAABB& GetSchedulingRegion() const = 0;
    virtual uint64_t GetActiveWindowMask() const = 0;
    // (box, index) of each window in use, in index order.
    virtual void GetUpdateWindows(std::vector<std::pair<MXAABB, uint32_t>>& out) const = 0;
    virtual void ClampToUpdateWindows(MXVector3& point) const = 0;

    // Camera areas: rectangles (minimum x, minimum z, maximum x, maximum z) with four edge flags.
    virtual void AddArea(const MXVector4& rectangle, const uint8_t flags[4]) = 0;
    virtual void ClearAreas() = 0;
    virtual void ClampToArea(MXVector4& rectangle, const MXVector3& point, uint32_t axisFlags) const = 0;
    virtual void GetAreaBoxes(std::vector<MXAABB>& out) const = 0;
    virtual void GetAreaFlags(uint32_t index, uint8_t flags[4]) const = 0;
    // The area whose centre is nearest (x, z); 0xFFFFFFFF without areas.
    virtual uint32_t FindAreaIndex(float x, float z) const = 0;

    // The nearest built ancestor of the actors being created; null outside actor creation.
    virtual MXActorEntry* GetActorUnderConstruction() const = 0;
    // The entry actor creation built most recently, kept after creation returns; null before the first.
    // Set once an entry is constructed, before its children are, so an actor code initialising sees the
    // entry built before its own.
    virtual MXActorEntry* GetLastCreatedActor() const = 0;
    virtual const char* GetEmptyString() const = 0;

    // The world resource the world was built from; never null.
    virtual MXProjectData_Core_Raw_ActorWorld* GetWorldData() const = 0;
    // Every actor of the world, in creation order.
    virtual const std::vector<MXActorEntry*>& GetAllActors() const = 0;
    // True while the world destroys its actors: nothing can be created then (creation gives null), so code
    // that would make actors as it goes (loot owed by a dying pickup) leaves it.
    virtual bool IsTearingDown() const = 0;
};

// Asks for the cooked meshes and textures of every render instance, so that they are there by the first
// frames that draw them. Main thread.
void MXRequestPawnRenderData();
