// Actor codes, components and world codes that record what the world does to them, and builders of
// prefab, layer and world records in code.
#pragma once

#include "GameLogicTestSupport.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "world/MXWorldCode.h"
#include "world/MXWorldImpl.h"

#include <memory>
#include <string>
#include <vector>

// "<tag>:<event>" per call, in call order.
inline std::vector<std::string> g_aWorldLog;

// Declared ahead because MXTestComponent holds a pointer to it.
class MXTestPeerComponent;

// Logs its life cycle under its tag: with tag "a", Init adds "a:init" and OnHibernate(true) adds
// "a:sleep". The destructor can still log, since m_strTag is destroyed only after its body has
// run.
class MXTestComponent : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXTestComponent)

    ~MXTestComponent() override { Record("destroyed"); }
    void Init(MXProjectData_Core_Raw_ActorComponent* record, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override
    {
        m_pInitRecord = record;
        Record("init");
    }
    void Update(float dt) override
    {
        // The step is kept on every call but logged only on request, so the log can show life
        // cycle events without an entry per update.
        m_aUpdates.push_back(dt);
        if (m_bLogUpdates)
            Record("update");
    }
    void Shutdown() override { Record("shutdown"); }
    void OnHibernate(bool on) override { Record(on ? "sleep" : "wake"); }
    void Record(const std::string& event) const { g_aWorldLog.push_back(m_strTag + ":" + event); }

    std::string m_strTag;                          // reflected
    MXTestPeerComponent* m_pPeer = nullptr;        // reflected: rebound to the live sibling
    MXProjectData_Core_Raw_ActorComponent* m_pInitRecord = nullptr;
    std::vector<float> m_aUpdates;
    bool m_bLogUpdates = false;
};

// The target of MXTestComponent's m_pPeer. It logs nothing, so it can sit beside a recording
// component without adding entries; m_ulValue tells one instance from another.
class MXTestPeerComponent : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXTestPeerComponent)
    void Init(MXProjectData_Core_Raw_ActorComponent*, MXProjectData_Core_Raw_ActorEntry*,
              MXProjectData_Core_Raw_ActorPrefab*, MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    void Update(float) override {}
    uint32_t m_ulValue = 0; // reflected
};

// Besides recording, this code can act on the world from inside a callback: take an actor off the
// input list while handling input, or create an actor from its own destructor. Both are off until
// a test sets the pointers.
class MXTestCode : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(MXTestCode)

    ~MXTestCode() override
    {
        Record("code destroyed");
        // Spawning needs an entry that still points at its world; otherwise nothing is created and
        // nothing is pushed. The result is pushed even when it is null, so a refused creation
        // still leaves an element to check.
        if (m_pSpawnWhenDestroyed && m_pActorEntry && m_pActorEntry->m_pWorld)
            m_pSpawnedWhenDestroyed->push_back(static_cast<MXWorld*>(m_pActorEntry->m_pWorld)
                                                   ->CreateActor(m_pSpawnWhenDestroyed, nullptr, nullptr, false,
                                                                 nullptr, false));
    }
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*, MXProjectData_Core_Raw_MXObjectTransform*) override
    {
        Record("pre");
        // Sampled during initialisation because the answer may differ once creation has finished.
        // It stays null without an entry or a world.
        if (m_pActorEntry && m_pActorEntry->m_pWorld)
            m_pLastCreatedAtInit = static_cast<MXWorld*>(m_pActorEntry->m_pWorld)->GetLastCreatedActor();
    }
    void RefreshEffects() override { ++m_iRefreshes; }
    void Init_PostComponents(int32_t) override { Record("post"); }
    void OnTransformReset(int32_t) override { Record("reset"); }
    void Update(float dt) override { m_aUpdates.push_back(dt); }
    bool HandleInput(MXInputState*) override
    {
        Record("input");
        // The removal happens before this call returns, while the caller is still handling input.
        // The entry and its world are used unchecked, so set this only on a code whose actor is in
        // a world.
        if (m_pTakeOffInputList)
            m_pActorEntry->m_pWorld->RemoveFromInputList(m_pTakeOffInputList);
        return m_bConsumeInput;
    }
    void Record(const std::string& event) const { g_aWorldLog.push_back(m_strTag + ":" + event); }

    std::string m_strTag; // reflected
    // Returned by HandleInput as it stands.
    bool m_bConsumeInput = false;
    MXActorEntry* m_pTakeOffInputList = nullptr; // taken off the input list while handling input
    std::vector<float> m_aUpdates;
    MXActorEntry* m_pLastCreatedAtInit = nullptr; // what the world said while this code initialised
    // Counted and not logged, so refreshes never show up among the expected log entries.
    int m_iRefreshes = 0;
    // What the destructor makes, and where it puts what creation gave (null when refused).
    MXProjectData_Core_Raw_ActorPrefab* m_pSpawnWhenDestroyed = nullptr;
    // Must be set together with m_pSpawnWhenDestroyed, and must outlive this code, whose
    // destructor writes to it.
    std::vector<MXActorEntry*>* m_pSpawnedWhenDestroyed = nullptr;
};

// The "world " prefix keeps these entries apart from those of actor codes: with tag "a", PreUpdate
// logs "world a:pre", while MXTestCode logs "a:pre" for its own step.
class MXTestWorldCode : public MXWorldCode
{
    MX_DECLARE_ACTOR_TYPE(MXTestWorldCode)
    void Init() override { Record("init"); }
    void PreUpdate(float) override { Record("pre"); }
    void Update(float) override { Record("update"); }
    void Update_PostActorComponents(float) override { Record("post"); }
    void Record(const std::string& event) const { g_aWorldLog.push_back("world " + m_strTag + ":" + event); }
    std::string m_strTag; // reflected
};

// A second, silent world code class, for tests that need two distinct types. It has no tag.
class MXTestOtherWorldCode : public MXWorldCode
{
    MX_DECLARE_ACTOR_TYPE(MXTestOtherWorldCode)
};

// Builders: each returns a record owned by its caller or by the record it is put in.
MXProjectData_Core_Raw_ActorComponent* NewComponentRecord(const char* tag);
MXProjectData_Core_Raw_ActorEntryCode* NewCodeRecord(const char* tag);
MXProjectData_Core_Raw_ActorEntry* NewEntry(const char* name, const MXVector3& position, const char* tag);
MXProjectData_Core_Raw_ActorWorldCode* NewWorldCodeRecord(const MXTypeInfo* typeClass, const char* tag);

// Owns the records and the world built from them. SetUp makes only empty world data, so a test can
// fill it in before calling BuildWorld; Spawn works only after that.
class WorldTest : public GameLogicTest
{
protected:
    void SetUp() override
    {
        GameLogicTest::SetUp();
        g_aWorldLog.clear();
        m_pWorldData = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
        m_pWorldData->m_strName = "worlds\\test";
    }
    void TearDown() override
    {
        // The world goes first because it was built from raw pointers to these records. A code
        // destroyed with it may also still spawn from a prefab held in m_apPrefabs.
        m_pWorld.reset();
        m_apPrefabs.clear();
        m_apLayers.clear();
        m_pWorldData.reset();
        // These switches are static and outlive the fixture, so they are turned back on for the
        // next test.
        MXWorldImpl::s_bHibernationEnabled = true;
        MXWorldImpl::s_bActorSchedulingEnabled = true;
        GameLogicTest::TearDown();
    }

    MXWorldImpl& BuildWorld(const MXArray<MXProjectData_Core_Raw_ActorWorldCode*>* extra = nullptr)
    {
        // On a second call the new world is constructed before the old one is destroyed, and
        // references to the old one become invalid.
        m_pWorld = std::make_unique<MXWorldImpl>(m_pWorldData.get(), extra);
        return *m_pWorld;
    }
    MXProjectData_Core_Raw_ActorPrefab* NewPrefab(const char* name, const char* tag)
    {
        // The vector holds owners, so the returned pointer stays valid when it grows; the prefab
        // lives until TearDown.
        auto& prefab = m_apPrefabs.emplace_back(std::make_unique<MXProjectData_Core_Raw_ActorPrefab>());
        prefab->m_strName = name;
        if (tag)
        {
            prefab->m_apActorCode.push_back(NewCodeRecord(tag));
            prefab->m_apComponents.push_back(NewComponentRecord(tag));
        }
        return prefab.get();
    }
    // A local actor (no replication) at the position, with a recording code and component.
    MXActorEntry* Spawn(const char* tag, const MXVector3& position)
    {
        // Each call makes a prefab of its own, named after the tag, so spawning "a" twice gives
        // two prefabs with the same name.
        MXProjectData_Core_Raw_ActorPrefab* prefab = NewPrefab(tag, tag);
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_LocalTransform->m_vPosition = position;
        transform.UpdateTransforms();
        return m_pWorld->CreateActor(prefab, &transform, nullptr, false, nullptr, false);
    }

    std::unique_ptr<MXProjectData_Core_Raw_ActorWorld> m_pWorldData;
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_ActorPrefab>> m_apPrefabs;
    // Filled by the tests themselves; kept here so that layers, too, outlast the world.
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_ActorLayer>> m_apLayers;
    // Null until BuildWorld. Being declared last, it is also destroyed before the records above.
    std::unique_ptr<MXWorldImpl> m_pWorld;
};
