// An actor in the world: its actor codes and components (owned, in build order), its place in the actor
// hierarchy, its network identity, its update-region mask and its hibernation and scheduling state. The
// world builds, registers, tears down and deletes it. Main thread only, except that the scheduling job
// writes m_uiUpdateInterval of actors updated in the frame.
#pragma once

#include "Geometry/MXAABB.h"
#include "Geometry/MXVector3.h"
#include "TypeManager/MXTypeInfo.h"
#include "actorcomponents/MXActorComponentCode.h"

#include <cstdint>
#include <vector>

class MXWorld;
class MXWorldImpl;
class MXReflectedDataType;
class MXProjectData_Core_Raw_ActorEntry;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_MXObjectTransform;

enum eActorNetworkMode : int32_t
{
    ACTOR_NETWORK_LOCAL = 0,
    ACTOR_NETWORK_AUTHORITY = 1,
    ACTOR_NETWORK_REPLICA = 2,
    ACTOR_NETWORK_EFFECT_NETWORKED = 3,
    ACTOR_NETWORK_EFFECT_LOCAL = 4,
    // A child sharing the network id of a partially replicated prefab root.
    ACTOR_NETWORK_PARTIAL_CHILD = 5,
};

class MXActorEntry
{
public:
    static constexpr uint16_t kNoNetworkId = 0xFFFF;

    struct tHibernationSlot
    {
        uint8_t m_ucWindow;
        uint16_t m_usSlot;
    };

    // A bare actor outside any world: only for assembling components by hand.
    MXActorEntry() = default;
    // Builds codes and components from the records of the entry data and the prefab (either may be
    // null). The transform's world part must be current.
    MXActorEntry(MXWorldImpl* world, MXProjectData_Core_Raw_ActorEntry* entryData,
                 MXProjectData_Core_Raw_ActorPrefab* prefab,
                 MXProjectData_Core_Raw_MXObjectTransform* transform, int32_t networkMode);
    // A replica of another peer's actor: components only, of the build state's component table. Only types
    // that are components are made; any other index is skipped with a warning.
    MXActorEntry(MXWorldImpl* world, const tNetworkBuild_ActorState& state);
    // Tears down what Teardown has not yet released.
    ~MXActorEntry();
    MXActorEntry(const MXActorEntry&) = delete;
    MXActorEntry& operator=(const MXActorEntry&) = delete;

    // The first component whose class is exactly T (a subclass of T does not match), or null.
    template <typename T> T* GetComponent() const
    {
        const MXTypeInfo* type = *T::GetStaticType();
        for (MXActorComponentCode* component : m_apComponentCodes)
            if (component->GetType() == type)
                return static_cast<T*>(component);
        return nullptr;
    }
    // The same over the actor codes.
    template <typename T> T* GetActorCode() const
    {
        const MXTypeInfo* type = *T::GetStaticType();
        for (MXActorCode* code : m_apActorCodes)
            if (code->GetType() == type)
                return static_cast<T*>(code);
        return nullptr;
    }

    // Takes ownership; the actor becomes the owner.
    void AddComponent(MXActorComponentCode* component);
    void AddActorCode(MXActorCode* code);

    // Releases codes, components and links; children become roots. The caller deletes the entry.
    void Teardown();
    void UpdateActorCodes(float dt);
    void UpdateComponents(float dt);
    void SetPosition(const MXVector3& position, bool force);
    void SetHibernating(bool on);
    // The scheduling rule: frames to skip, from the distance to the world's scheduling region.
    void ComputeUpdateInterval();
    // An empty region (the initial one) has no distance to measure: every interval is 0.
    static bool IsEmptySchedulingRegion(const MXAABB& region)
    {
        return region.m_vMin.x > region.m_vMax.x || region.m_vMin.y > region.m_vMax.y ||
               region.m_vMin.z > region.m_vMax.z;
    }
    // The value b is kept as the attachment value; a, b and p go to the new parent's components.
    void SetParent(MXActorEntry* newParent, const void* a, const void* b, bool notify, const MXMatrix4x4* p);
    void AddChild(MXActorEntry* child);
    void RemoveChild(MXActorEntry* child, bool notify);
    void AddDestroyCallback(MXActorDestroyCallback* callback);
    void RemoveDestroyCallback(MXActorDestroyCallback* callback);

    // The world that built the actor (null for one assembled by hand); set before its codes initialise.
    MXWorld* GetWorld() const;
    const MXAABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const MXAABB& bounds) { m_Bounds = bounds; }
    const std::vector<MXActorComponentCode*>& GetComponents() const { return m_apComponentCodes; }
    const std::vector<MXActorCode*>& GetActorCodes() const { return m_apActorCodes; }
    bool IsReplica() const { return m_eNetworkMode == ACTOR_NETWORK_REPLICA; }

    // What every frame's passes over the actor lists read and write comes first, on as few cache lines as
    // possible: a world update walks these fields of every awake actor several times.
    uint32_t m_uiUpdateInterval = 0;
    uint32_t m_uiFramesSinceUpdate = 0;
    uint64_t m_ulUpdateRegionMask = 0;
    int32_t m_eNetworkMode = ACTOR_NETWORK_LOCAL;
    int32_t m_iLastUpdateFrame = -1;
    bool m_bDestructionQueued = false;
    bool m_bFrozen = false;
    bool m_bHibernating = false;
    bool m_bNoUpdateRegion = false;
    uint16_t m_usNetworkId = kNoNetworkId;
    uint16_t m_usRegionChangeCount = 0;
    MXActorEntry* m_pParent = nullptr;
    std::vector<MXActorCode*> m_apActorCodes;              // owned
    std::vector<MXActorComponentCode*> m_apComponentCodes; // owned
    MXWorldImpl* m_pWorld = nullptr;
    MXAABB m_Bounds;
    MXVector3 m_vPosition;

    std::vector<MXActorEntry*> m_apChildEntries; // not owned
    uint32_t m_uiReplicationPass = 0;
    // A networked authority every peer must hold wherever this program's camera looks (a player's hero: the
    // session finds its player by the replica): never cut from the replication by the view.
    bool m_bAlwaysRelevant = false;
    MXProjectData_Core_Raw_ActorEntry* m_pEntryData = nullptr;
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab = nullptr;
    std::vector<MXActorDestroyCallback*> m_apDestroyCallbacks;             // not owned
    MXProjectData_Core_Raw_MXObjectTransform* m_pOwnedTransform = nullptr; // owned
    uint64_t m_ulAttachmentValue = 0;
    int32_t m_iLastKeyframe = -1;
    uint32_t m_uiSerial = 0;
    uint32_t m_bBuiltFromNetwork = 0;
    std::vector<tHibernationSlot> m_aHibernationSlots;

private:
    // Every pointer member of the object that names the type of a sibling becomes that live sibling.
    void ResolveDataReferences(void* object, MXReflectedDataType* dataType);
};
