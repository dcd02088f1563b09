// A small world for the navigation tests and benchmarks: real physics (static boxes for ground and walls,
// trigger shapes for spaces and connectors), actors built by hand, and an active-world stand-in that spawns
// the connector prefab the way the world would.
#pragma once

#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXTime.h"
#include "Physics/MXPhysicsProcessBullet.h"
#include "ProjectData/MXProjectData_ContactTags.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/GHNavigation.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "actorcomponents/MXActorComponent_TriggerShape.h"
#include "process/MXCachedXRefLookup.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHTags.h"
#include "world/MXWorld.h"
#include "world/MXWorldCode.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class tNavTestWorld final : public MXWorld, public MXGameLogicInterface
{
public:
    // Hand-built actors; the world tears them down in reverse order of creation.
    struct tActor
    {
        std::unique_ptr<MXActorEntry> m_pEntry = std::make_unique<MXActorEntry>();
        MXActorComponent_Object3D* m_pObject3D = nullptr;
        MXActorComponent_TriggerShape* m_pShape = nullptr;
    };

    tNavTestWorld(MXProjectData_ContactTag* spaceTag, MXProjectData_ContactTag* connectorTag)
        : m_pSpaceTag(spaceTag), m_pConnectorTag(connectorTag)
    {
    }
    ~tNavTestWorld() override
    {
        while (!m_apActors.empty())
            Destroy(m_apActors.back()->m_pEntry.get());
    }

    // An actor at the position with a transform and, when a tag is given, a trigger shape of that tag
    // (a box of the half size; 0 makes no trigger until hulls are added).
    tActor& NewActor(const MXVector3& position, MXProjectData_ContactTag* tag = nullptr, float half = 0.0f)
    {
        auto& actor = *m_apActors.emplace_back(std::make_unique<tActor>());
        // Numbered in creation order, as the real world numbers its actors.
        actor.m_pEntry->m_uiSerial = m_ulNextSerial++;
        m_Transform.m_LocalTransform->m_vPosition = position;
        m_Transform.UpdateTransforms();
        actor.m_pObject3D = new MXActorComponent_Object3D;
        actor.m_pEntry->AddComponent(actor.m_pObject3D);
        actor.m_pObject3D->Init(nullptr, nullptr, nullptr, &m_Transform);
        if (tag)
        {
            actor.m_pShape = new MXActorComponent_TriggerShape;
            actor.m_pShape->m_pPositionComponent = actor.m_pObject3D;
            actor.m_pShape->m_vTriggerBox = MXAABB({-half, -half, -half}, {half, half, half});
            auto* ref = new MXProjectData_ContactTagRef;
            ref->m_pTag = tag;
            actor.m_pShape->m_apContactTags.push_back(ref);
            actor.m_pEntry->AddComponent(actor.m_pShape);
            actor.m_pShape->Init(nullptr, nullptr, nullptr, &m_Transform);
        }
        return actor;
    }
    template <typename T> T* AddComponent(tActor& actor)
    {
        auto* component = new T;
        component->m_pPositionComponent = actor.m_pObject3D;
        actor.m_pEntry->AddComponent(component);
        component->Init(nullptr, nullptr, nullptr, &m_Transform);
        return component;
    }
    GHActorComponent_NavSpace* NewSpace(const MXVector3& position)
    {
        return AddComponent<GHActorComponent_NavSpace>(NewActor(position, m_pSpaceTag));
    }
    GHActorComponent_Navigation* NewMob(const MXVector3& position)
    {
        return AddComponent<GHActorComponent_Navigation>(NewActor(position));
    }
    void Destroy(MXActorEntry* entry)
    {
        auto holds = [entry](const std::unique_ptr<tActor>& actor) { return actor->m_pEntry.get() == entry; };
        if (std::find_if(m_apActors.begin(), m_apActors.end(), holds) == m_apActors.end())
            return;
        // Tearing down may create actors (a pickup's pending loot): look the entry up again after.
        entry->Teardown();
        m_apActors.erase(std::find_if(m_apActors.begin(), m_apActors.end(), holds));
    }

    // The connector prefab, and whatever the test's own builder makes of other prefabs.
    MXActorEntry* CreateActor(MXProjectData_Core_Raw_ActorPrefab* prefab,
                              MXProjectData_Core_Raw_MXObjectTransform* transform,
                              MXActorCreateCallback* callback, bool, const int32_t* mode, bool) override
    {
        if (prefab && prefab->m_strName != kGHNavConnectorPrefab && m_Build)
        {
            tActor& actor = NewActor(transform->m_WorldTransform->m_vPosition);
            actor.m_pEntry->m_eNetworkMode = mode ? *mode : 0;
            m_Build(prefab, transform, actor);
            return actor.m_pEntry.get();
        }
        if (!prefab || prefab->m_strName != kGHNavConnectorPrefab)
            return nullptr;
        tActor& actor = NewActor(transform->m_WorldTransform->m_vPosition, m_pConnectorTag, 10.0f);
        AddComponent<GHActorComponent_NavConnector>(actor);
        ++m_iCreated;
        if (callback)
            callback->OnActorCreated(actor.m_pEntry.get());
        return actor.m_pEntry.get();
    }

    // The rest of both interfaces is not used by navigation.
    bool HandleInput(MXInputState*) override { return false; }
    const char* GetWorldName() const override { return "nav test"; }
    void Update(float) override {}
    void SetUpdateEnabled(bool) override {}
    bool IsUpdateEnabled() const override { return true; }
    // A hierarchy is its root alone here.
    MXActorEntry* CreateActorHierarchy(std::vector<MXActorEntry*>& out,
                                       MXProjectData_Core_Raw_ActorPrefab* prefab,
                                       MXProjectData_Core_Raw_MXObjectTransform* transform,
                                       MXActorCreateCallback* callback, bool replicate, const int32_t* mode,
                                       bool freeze) override
    {
        MXActorEntry* root = CreateActor(prefab, transform, callback, replicate, mode, freeze);
        if (root)
            out.push_back(root);
        return root;
    }
    void AddToInputList(MXActorEntry*) override {}
    void RemoveFromInputList(MXActorEntry*) override {}
    void QueueActorDestruction(MXActorEntry* entry) override
    {
        if (!m_bDeferDestruction)
            return Destroy(entry);
        if (entry && !entry->m_bDestructionQueued)
        {
            entry->m_bDestructionQueued = true;
            m_apQueued.push_back(entry);
        }
    }
    // Destroys what was queued since the last flush, as the world does at the start of its update.
    void FlushDestruction()
    {
        for (MXActorEntry* entry : std::exchange(m_apQueued, {}))
            Destroy(entry);
    }
    uint16_t GetNetworkActorId() override { return 0; }
    bool IsNetworkIdSpaceLow() const override { return false; }
    MXWorldCode* GetWorldCode(const MXTypeInfo* type) override
    {
        for (MXWorldCode* code : m_apWorldCodes)
            if (code->GetType() == type)
                return code;
        return nullptr;
    }
    const MXAABB& GetWorldBounds() const override { return m_Box; }
    MXActorEntry* GetActorByNetworkId(uint16_t id) override
    {
        for (const auto& actor : m_apActors)
            if (actor->m_pEntry->m_usNetworkId == id)
                return actor->m_pEntry.get();
        return nullptr;
    }
    std::size_t GetActorCount() const { return m_apActors.size(); }
    bool IsWorldStateReady() const override { return true; }
    void ResetNetworkActorIds() override {}
    bool WasNetworkUpdateSent() const override { return false; }
    void GetConnectedPeers(std::vector<MXPlatformNetworkPlayerHandle*>&) const override {}
    void ResetReplicationMarks() override {}
    bool HasAuthority() const override { return true; }
    uint64_t GetUpdateRegionMask(const MXVector3&) const override { return 0; }
    uint32_t AddUpdateWindow(const MXAABB&) override { return 0; }
    void ResetUpdateRegion(uint32_t) override {}
    void SetActiveUpdateRegion(const MXAABB&) override {}
    const MXAABB& GetActiveUpdateRegion() const override { return m_Box; }
    void SetSchedulingRegion(const MXAABB&) override {}
    const MXAABB& GetSchedulingRegion() const override { return m_Box; }
    uint64_t GetActiveWindowMask() const override { return 0; }
    void GetUpdateWindows(std::vector<std::pair<MXAABB, uint32_t>>&) const override {}
    void ClampToUpdateWindows(MXVector3&) const override {}
    void AddArea(const MXVector4&, const uint8_t[4]) override {}
    void ClearAreas() override {}
    void ClampToArea(MXVector4&, const MXVector3&, uint32_t) const override {}
    void GetAreaBoxes(std::vector<MXAABB>&) const override {}
    void GetAreaFlags(uint32_t, uint8_t[4]) const override {}
    uint32_t FindAreaIndex(float, float) const override { return 0; }
    MXActorEntry* GetActorUnderConstruction() const override { return m_pUnderConstruction; }
    MXActorEntry* GetLastCreatedActor() const override { return m_pLastCreated; }
    const char* GetEmptyString() const override { return ""; }
    MXProjectData_Core_Raw_ActorWorld* GetWorldData() const override { return nullptr; }
    const std::vector<MXActorEntry*>& GetAllActors() const override { return m_apNoActors; }
    bool IsTearingDown() const override { return m_bTearingDown; }

    MXWorld* GetWorld() override { return this; }
    MXWorld* ActivateWorld(const char*, const MXArray<MXProjectData_Core_Raw_ActorWorldCode*>*) override
    {
        return this;
    }
    MXGameStateManager* GetGameStateManager() override { return nullptr; }
    void SetPaused(bool) override {}
    bool IsPaused() override { return false; }
    uint32_t GetUpdateCount() override { return 0; }
    void StepOneFrame() override {}
    const char* GetActiveWorldName() override { return "nav test"; }

    // Empty (no outside) unless a test sets it.
    void SetWorldBounds(const MXAABB& box) { m_Box = box; }

    int m_iCreated = 0;
    uint32_t m_ulNextSerial = 0;
    // Gives the actor made for a prefab other than the connector its components.
    std::function<void(MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*,
                       tActor&)>
        m_Build;
    std::vector<MXWorldCode*> m_apWorldCodes; // not owned
    bool m_bDeferDestruction = false;
    MXActorEntry* m_pLastCreated = nullptr;       // what a test says the world built last
    MXActorEntry* m_pUnderConstruction = nullptr; // and the ancestor it says is being built
    std::vector<MXActorEntry*> m_apQueued;
    bool m_bTearingDown = false; // what the world says while a test plays its destruction

private:
    MXProjectData_ContactTag* m_pSpaceTag;
    MXProjectData_ContactTag* m_pConnectorTag;
    MXProjectData_Core_Raw_MXObjectTransform m_Transform;
    std::vector<std::unique_ptr<tActor>> m_apActors;
    MXAABB m_Box;
    std::vector<MXActorEntry*> m_apNoActors;
};

// A tag the game finds by name, as it finds loaded data's: registered once for the run (lookups keep
// pointers to it; its index is the registry's, unique as a loaded tag's) and bearing its name only while
// the holder lives, so that it never hides another suite's tag of that name.
class tGHNamedTag
{
public:
    tGHNamedTag(MXProjectData_ContactTag* tag, const char* name) : m_pTag(tag)
    {
        m_pTag->m_strName = name;
        MXCachedXRefLookup::GetInstance()->Clear();
    }
    ~tGHNamedTag()
    {
        m_pTag->m_strName.clear();
        MXCachedXRefLookup::GetInstance()->Clear();
    }
    tGHNamedTag(const tGHNamedTag&) = delete;
    tGHNamedTag& operator=(const tGHNamedTag&) = delete;
    MXProjectData_ContactTag* Get() const { return m_pTag; }

private:
    MXProjectData_ContactTag* m_pTag;
};

// The run's "player_team" tag when a suite made one, else one of ours that goes nameless again once the
// test is over: a second tag of that name would hide the first from later suites.
struct tTeamTag
{
    tTeamTag()
    {
        static MXProjectData_ContactTag* s_pOwn = new MXProjectData_ContactTag;
        m_pTag = MXProjectData_ContactTag::FindByName("player_team");
        if (!m_pTag)
        {
            m_pTag = s_pOwn;
            m_pTag->m_strName = "player_team";
            m_bOwn = true;
        }
        MXCachedXRefLookup::GetInstance()->Clear();
    }
    ~tTeamTag()
    {
        if (m_bOwn)
            m_pTag->m_strName.clear();
        MXCachedXRefLookup::GetInstance()->Clear();
    }
    tTeamTag(const tTeamTag&) = delete;
    tTeamTag& operator=(const tTeamTag&) = delete;
    MXProjectData_ContactTag* m_pTag = nullptr;
    bool m_bOwn = false;
};

// Physics with static boxes, the two tags, the connector prefab and the world above.
struct tNavLevel
{
    // Cross-reference records register with reflection as they are made: it has to exist first.
    struct tReflectionFirst
    {
        tReflectionFirst()
        {
            if (!MXReflectionInterface::GetInstance())
                MXReflectionInterface::DoOneTimeInit();
        }
    };

    // The records the graph finds by name live for the whole run, as loaded data would.
    struct tNavRecords
    {
        tNavRecords()
        {
            m_pSpaceTag->m_strName = "navigation_space";
            m_pConnectorTag->m_strName = "navigation_connector";
            m_pConnectorPrefab->m_strName = kGHNavConnectorPrefab;
        }
        MXProjectData_ContactTag* m_pSpaceTag = new MXProjectData_ContactTag;
        MXProjectData_ContactTag* m_pConnectorTag = new MXProjectData_ContactTag;
        MXProjectData_Core_Raw_ActorPrefab* m_pConnectorPrefab = new MXProjectData_Core_Raw_ActorPrefab;
        // Named "player" only while a test borrows it: other suites register a "player" of their own.
        MXProjectData_ContactTag* m_pPlayerTag = new MXProjectData_ContactTag;
        MXProjectData_ContactTag* m_pMobTag = new MXProjectData_ContactTag; // "mob" likewise
    };
    static tNavRecords& Records()
    {
        static tNavRecords* s_pRecords = new tNavRecords;
        return *s_pRecords;
    }

    tNavLevel()
    {
        // A framework made earlier keeps its own clock.
        m_pPreviousTime = m_TimeCell.Get();
        if (!m_pPreviousTime)
            m_TimeCell.Set(&m_Time);
        MXCachedXRefLookup::GetInstance()->Clear();
        GHResolveNavTags();
    }
    ~tNavLevel()
    {
        m_pWorld.reset();
        for (MXPhysicsActor* box : m_apBoxes)
            m_pPhysics->GetActorInterface()->RemoveActor(box);
        m_pPhysics.reset();
        MXCachedXRefLookup::GetInstance()->Clear();
        GHResolveNavTags();
        m_TimeCell.Set(m_pPreviousTime);
    }

    void AddBox(const MXVector3& min, const MXVector3& max)
    {
        MXPhysicsActorDescriptor descriptor;
        descriptor.m_iKind = 1;
        descriptor.m_iMovementType = MXPhysicsActorDescriptor::MOVEMENT_STATIC;
        auto* box = new MXPhysicsShapeBox;
        box->m_vHalfExtents = (max - min) * 0.5f;
        descriptor.m_apShapes.emplace_back(box);
        descriptor.m_vPosition = (min + max) * 0.5f;
        descriptor.m_iGroup = PHYSICSGROUP_WORLDGEOM;
        m_apBoxes.push_back(m_pPhysics->GetActorInterface()->CreateActor(descriptor));
    }
    // Ground of the given x range with its top at z, in pieces: rays miss very long boxes.
    void AddGround(float fromX, float toX, float topZ = 0.0f)
    {
        for (float x = fromX; x < toX; x += 2000.0f)
            AddBox({x, -500.0f, topZ - 100.0f}, {std::min(x + 2000.0f, toX), 500.0f, topZ});
    }
    void AddWall(float fromX, float toX, float height = 400.0f, float bottom = 0.0f)
    {
        AddBox({fromX, -500.0f, bottom}, {toX, 500.0f, bottom + height});
    }
    // One physics step: new triggers and bodies reach the query structures.
    void Settle() { m_pPhysics->UpdateWithDelta(1.0f / 60.0f); }
    // Builds the space (its first update) and lets its hulls settle.
    GHActorComponent_NavSpace* BuildSpace(const MXVector3& position)
    {
        Settle();
        GHActorComponent_NavSpace* space = m_pWorld->NewSpace(position);
        space->Update(1.0f / 60.0f);
        Settle();
        return space;
    }

    tReflectionFirst m_Reflection;
    tTimeData m_Time{};
    tTimeData* m_pPreviousTime = nullptr;
    MXSharedMemoryPtr<tTimeData> m_TimeCell{tTimeData::kCellTypeKey, tTimeData::kCellGroupKey};
    MXProjectData_ContactTag& m_SpaceTag = *Records().m_pSpaceTag;
    MXProjectData_ContactTag& m_ConnectorTag = *Records().m_pConnectorTag;
    // A game tag: one already registered, else the records' own, named for the borrower's life.
    struct tBorrowedTag
    {
        tBorrowedTag(eGHTags which, MXProjectData_ContactTag* own, const char* name) : m_pOwn(own)
        {
            MXCachedXRefLookup::GetInstance()->Clear();
            m_pTag = GHGetContactTag(which);
            if (m_pTag)
                return;
            m_pTag = own;
            m_pTag->m_strName = name;
            MXCachedXRefLookup::GetInstance()->Clear();
        }
        ~tBorrowedTag()
        {
            if (m_pTag == m_pOwn)
                m_pTag->m_strName.clear();
            MXCachedXRefLookup::GetInstance()->Clear();
        }
        tBorrowedTag(const tBorrowedTag&) = delete;
        tBorrowedTag& operator=(const tBorrowedTag&) = delete;
        MXProjectData_ContactTag* m_pOwn;
        MXProjectData_ContactTag* m_pTag = nullptr;
    };
    struct tPlayerTag : tBorrowedTag
    {
        tPlayerTag() : tBorrowedTag(GH_TAG_PLAYER, Records().m_pPlayerTag, "player") {}
    };
    struct tMobTag : tBorrowedTag
    {
        tMobTag() : tBorrowedTag(GH_TAG_MOB, Records().m_pMobTag, "mob") {}
    };
    std::unique_ptr<MXPhysicsProcessBullet> m_pPhysics = std::make_unique<MXPhysicsProcessBullet>();
    std::vector<MXPhysicsActor*> m_apBoxes;
    std::unique_ptr<tNavTestWorld> m_pWorld = std::make_unique<tNavTestWorld>(&m_SpaceTag, &m_ConnectorTag);
};
