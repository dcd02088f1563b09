// The enemies' navigation graph. Nav spaces walk the level's ground at start, spawn nav connectors (the
// graph's nodes) and wrap the walked corridor in trigger hulls; connectors build their own edges lazily
// (walks and hops inside a space, ballistic jumps across spaces); the navigation component searches the
// graph with a loose A* and answers only the next two waypoints. Temporary nav spaces put a connector on
// ground that can go away (barrels, movers, mobs).
//
// Threads: everything runs on the main thread, except FindPath and the edge caches it fills, which also
// run inside a batch on a job worker (the batch holds the physics lock; nothing else touches the graph
// until it has been waited for).
#pragma once

#include "Geometry/MXVector3.h"
#include "actor/MXActorCallbacks.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class MXActorComponent_Object3D;
class MXPhysicsQueryInterface;
class GHActorComponent_NavConnector;
class GHActorComponent_NavSpace;

// The prefab every connector is made from (the name is the data's, spelling included).
inline constexpr const char* kGHNavConnectorPrefab = "navigaion\\navigation_connector_static";

// Raised whenever a connector that was enabled is disabled; connectors rebuild their same-space edges at
// their next expansion after a change. Any thread may read it.
int32_t GHGetNavChangeCounter();
void GHIncrementNavChangeCounter();

// The search's identity of a connector's or a searching mob's actor (0 for none): stable for the actor's
// life and the same for the same level whatever ran in the program before.
uint32_t GHNavIdentity(const MXActorEntry* entry);

// Main thread: resolves the contact tags the graph is queried by, for queries that run on a worker.
void GHResolveNavTags();

// The nav space covering a point, or null; see the growing box queries in the source.
GHActorComponent_NavSpace* GHFindNavSpaceAt(const MXVector3& point, bool exactOnly, bool throughConnectors);

class GHActorComponent_NavConnector final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_NavConnector)

    enum eKind : int32_t
    {
        KIND_LEDGE_NEG_X = 0, // end of the walk towards -x at a ledge
        KIND_LEDGE_POS_X = 1, // end of the walk towards +x at a ledge
        KIND_OTHER = 2,
    };

    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Update(float) override {}

    MXVector3 GetPosition() const;
    bool HasLineOfSight(const MXVector3& point) const;
    bool CanTraverseTo(const GHActorComponent_NavConnector* other) const;
    void RefreshSameSpaceNeighbours();
    void RefreshCrossSpaceLinks(float radius);
    // Offers every reachable, enabled neighbour but the one the search came from; always true.
    bool ExpandNeighbours(struct tGHPathSearch& search, const GHActorComponent_NavConnector* from);
    // Stable per connector; spreads evenly modulo 100 for the search's heuristic weights.
    uint32_t GetIdentity() const;

    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // reflected link
    GHActorComponent_NavSpace* m_pOwnerSpace = nullptr;        // not owned
    int32_t m_iIndex = -1;
    int32_t m_iNeighbourStamp = -1;
    std::set<const GHActorComponent_NavConnector*> m_UnreachableSet;
    std::vector<GHActorComponent_NavConnector*> m_apSameSpaceNeighbours;
    std::map<float, std::vector<GHActorComponent_NavConnector*>> m_CrossSpaceLinks; // one radius at most
    int32_t m_iKind = KIND_LEDGE_NEG_X;
    bool m_bEnabled = true;
    // Keeps a temporary space alive for as long as its connector exists.
    std::shared_ptr<GHActorComponent_NavSpace> m_pKeptSpace;
};

class GHActorComponent_NavSpace final : public MXActorComponentCode,
                                        public MXActorCreateCallback,
                                        public std::enable_shared_from_this<GHActorComponent_NavSpace>
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_NavSpace)

    GHActorComponent_NavSpace() = default;
    explicit GHActorComponent_NavSpace(bool temporary) : m_bTemporary(temporary) {}

    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override;
    // Builds once the ground probe hits; retries each frame for one second.
    void Update(float dt) override;
    void OnActorCreated(MXActorEntry* entry) override;

    // The walk; out receives cross-section corners relative to origin. Spawns connectors as it goes.
    void BuildNavSpace(uint32_t scene, const MXVector3& probe, std::vector<MXVector3>& points,
                       MXVector3& origin);
    void SpawnConnector(const MXVector3& position, int32_t kind);
    GHActorComponent_NavConnector* FindConnectorAt(const MXVector3& point) const;

    bool IsTemporary() const { return m_bTemporary; }
    bool IsBuilt() const { return m_bBuilt; }

    std::vector<GHActorComponent_NavConnector*> m_apConnectors; // not owned; sorted by x once built
    MXActorComponent_Object3D* m_pPositionComponent = nullptr;  // reflected link

private:
    bool m_bTemporary = false;
    bool m_bBuilt = false;
    float m_fElapsed = 0.0f;
};

class GHActorComponent_Navigation final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_Navigation)

    struct tPathResult
    {
        int32_t m_iKind = 0; // 1: the next connector is in the current space, 2: in another
        MXVector3 m_vFirstWaypoint;
        MXVector3 m_vSecondWaypoint;
        GHActorComponent_NavConnector* m_pStartConnector = nullptr;
        GHActorComponent_NavConnector* m_pNextConnector = nullptr;
        GHActorComponent_NavConnector* m_pAfterConnector = nullptr;
    };

    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Update(float) override {}

    // True when the target can be reached (possibly with no connector in between), with out filled.
    bool FindPath(tPathResult& out, const MXVector3& target, float linkRadius);

    GHActorComponent_NavSpace* GetCurrentSpace() const { return m_pCurrentSpace; }
    void SetCurrentSpace(GHActorComponent_NavSpace* space);

    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // reflected link
    float m_fRandomFactor = 0.0f;

private:
    GHActorComponent_NavSpace* m_pCurrentSpace = nullptr;
    std::shared_ptr<GHActorComponent_NavSpace> m_pKeptSpace; // a temporary current space stays valid
};

// One A* search over the connector graph; all its nodes come from a pool of 100.
struct tGHPathSearch
{
    static constexpr uint32_t kPoolSize = 100;
    enum eState : int32_t
    {
        STATE_NOT_STARTED = 0,
        STATE_RUNNING = 1,
        STATE_FOUND = 2,
        STATE_FAILED = 3,
    };
    struct tNode
    {
        tNode* m_pParent = nullptr;
        tNode* m_pChild = nullptr;
        float m_fG = 0.0f;
        float m_fH = 0.0f;
        float m_fF = 0.0f;
        GHActorComponent_NavConnector* m_pConnector = nullptr;
    };

    tGHPathSearch(float linkRadius, uint32_t seed);
    // Back to a fresh search; keeps the lists' storage.
    void Reset(float linkRadius, uint32_t seed);
    void Start(GHActorComponent_NavConnector* start, GHActorComponent_NavConnector* goal);
    int32_t Step();
    // False, adding nothing, once the pool is exhausted.
    bool AddSuccessor(GHActorComponent_NavConnector* connector);
    // Whether any successor was refused for lack of nodes: a failure then says nothing about reachability.
    bool WasAnySuccessorRefused() const { return m_bRefused; }

    tNode* AllocateNode();
    void FreeNode(tNode* node);
    float Heuristic(const GHActorComponent_NavConnector* connector) const;

    float m_fLinkRadius;
    uint32_t m_ulSeed;
    std::vector<tNode*> m_apOpen;
    std::vector<tNode*> m_apClosed;
    std::vector<tNode*> m_apSuccessors;
    int32_t m_iState = STATE_NOT_STARTED;
    tNode* m_pStart = nullptr;
    tNode* m_pGoal = nullptr;
    uint32_t m_ulExpansions = 0;

private:
    std::array<tNode, kPoolSize> m_aPool;
    std::vector<tNode*> m_apFree;
    bool m_bRefused = false;
};

class GHActorComponent_TempNavSpace final : public MXActorComponentCode, public MXActorDestroyCallback
{
    MX_DECLARE_ACTOR_TYPE(GHActorComponent_TempNavSpace)

    ~GHActorComponent_TempNavSpace() override;
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform*) override;
    void Update(float) override {}
    void SetActive(bool on);
    void OnActorDestroyed(MXActorEntry* entry) override;
    MXActorEntry* GetOwnerActor() override { return m_pActorEntry; }

    bool IsActive() const { return m_pNavSpace != nullptr; }
    GHActorComponent_NavSpace* GetNavSpace() const { return m_pNavSpace.get(); }
    MXActorEntry* GetConnectorActor() const { return m_pConnectorActor; }

    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // reflected link
    float m_fHeight = 3.4028235e38f;                           // of the collision mesh; max: unknown

private:
    void DisableConnector();

    std::shared_ptr<GHActorComponent_NavSpace> m_pNavSpace;
    MXActorEntry* m_pConnectorActor = nullptr; // not owned; cleared when it goes
};
