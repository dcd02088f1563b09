/*
 * Advances the physics scenes in equal fixed steps, on a job or on the calling thread, and hands
 * out the interfaces for actors, data and queries. Frame time goes into one accumulator;
 * StepScenes turns it into whole sub-steps, moves the bodies, then finds trigger contacts in a
 * second Bullet world. The pairs are collected there, and their events go out later from
 * PostSimulationUpdate. A bit matrix says which groups may meet, and one filter per scene applies
 * it in both worlds. Bullet's memory comes from the engine's memory manager, installed during
 * static initialisation.
 */
#include "Physics/MXPhysicsProcessBullet.h"

#include "MXPhysicsActorInterfaceBullet.h"
#include "MXPhysicsBullet.h"
#include "MXPhysicsDataBullet.h"
#include "MXPhysicsQueryBullet.h"
#include "MXPhysicsTriggerBroadphaseBullet.h"

#include "Framework/MXFramework.h"
#include "Framework/MXSimulationTime.h"
#include "JobSystem/MXJobSystem.h"
#include "MemoryManager/MXMemoryManager.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

MX_IMPLEMENT_TYPE(MXPhysicsProcessBullet, MXProcess)

using namespace MXPhysicsBullet;

// --- Bullet's memory ----------------------------------------------------------------------------------

namespace
{
// Relaxed order is enough, since the counter only counts and no other data depends on it.
std::atomic<uint64_t> g_uqAllocations{0};

// Raises smaller alignments to 16, which Bullet's vector types need for SIMD access. Failure is
// fatal here rather than handed to Bullet as null.
void* AllocateForBullet(size_t size, int alignment)
{
    g_uqAllocations.fetch_add(1, std::memory_order_relaxed);
    void* memory =
        MXMemoryManager::GetInstance()->AllocateSystem(static_cast<uint32_t>(size), std::max(alignment, 16));
    if (!memory)
        MXFatal("Failed to allocate memory for PhysX");
    if ((reinterpret_cast<uintptr_t>(memory) & 15) != 0)
        MXFatal("Failed to allocate memory for PhysX - incorrect alignment");
    return memory;
}

void FreeForBullet(void* memory)
{
    if (memory)
        MXMemoryManager::GetInstance()->FreeSystem(memory);
}

// Before any Bullet object exists, and never undone: a block must go back to the allocator it came from.
const bool g_bAllocatorInstalled = []
{
    btAlignedAllocSetCustomAligned(&AllocateForBullet, &FreeForBullet);
    return true;
}();

// A block that is freed after a number of ProcessPendingReleases calls, so that whatever still
// refers to it can finish first.
struct tPendingRelease
{
    uint32_t m_ulFrames;
    void* m_pBlock;
};
// Built on first use, so the list exists whichever caller comes first. It is one list for the
// program, not one per process object.
std::vector<tPendingRelease>& PendingReleases()
{
    static std::vector<tPendingRelease> s_aPending;
    return s_aPending;
}

// Runs the step only. Trigger events are left to PostSimulationUpdate, and the frame time is read
// when the job runs, not when it is queued.
class MXPhysicsStepJobBullet final : public MXJob
{
public:
    explicit MXPhysicsStepJobBullet(MXPhysicsProcessBullet& process) : m_Process(process) {}
    void Run() override { m_Process.StepScenes(MXSimulationTime::GetDeltaTime()); }
    const char* GetName() const override { return "MXPhysicsProcessBullet"; }

private:
    MXPhysicsProcessBullet& m_Process;
};

// Null without a framework. The process then gets no job group: Update still works on the calling
// thread, but StartSimulationJob is fatal.
MXJobSystem* GetJobSystem()
{
    MXFramework* framework = MXFramework::GetInstance();
    return framework ? framework->GetJobSystem() : nullptr;
}
} // namespace

// The count never goes down, as frees are not subtracted. The difference between two readings
// tells how many blocks Bullet asked for in between.
uint64_t MXPhysicsBullet::GetAllocationCount()
{
    (void)g_bAllocatorInstalled;
    return g_uqAllocations.load(std::memory_order_relaxed);
}

// --- Groups -------------------------------------------------------------------------------------------

void MXEnumDeclaration<tPhysicsGroup>::Declare(MXEnumConverterBase& table)
{
    table.AddString(PHYSICSGROUP_WORLDGEOM, "PHYSICSGROUP_WORLDGEOM");
    table.AddString(PHYSICSGROUP_WORLDGEOM_CHARACTER_BLOCKER, "PHYSICSGROUP_WORLDGEOM_CHARACTER_BLOCKER");
    table.AddString(PHYSICSGROUP_RAGDOLL, "PHYSICSGROUP_RAGDOLL");
    table.AddString(PHYSICSGROUP_DYNAMIC, "PHYSICSGROUP_DYNAMIC");
    table.AddString(PHYSICSGROUP_CHARACTER_CONTROLLER, "PHYSICSGROUP_CHARACTER_CONTROLLER");
    table.AddString(PHYSICSGROUP_RAGDOLL_NO_COLLISION, "PHYSICSGROUP_RAGDOLL_NO_COLLISION");
    table.AddString(PHYSICSGROUP_ACTOR_SHAPES, "PHYSICSGROUP_ACTOR_SHAPES");
    table.AddString(PHYSICSGROUP_TRIGGER_VOLUME, "PHYSICSGROUP_TRIGGER_VOLUME");
    table.AddString(PHYSICSGROUP_CUSTOM_0, "PHYSICSGROUP_CUSTOM_0");
    table.AddString(PHYSICSGROUP_CUSTOM_1, "PHYSICSGROUP_CUSTOM_1");
    table.AddString(PHYSICSGROUP_CUSTOM_2, "PHYSICSGROUP_CUSTOM_2");
    table.AddString(PHYSICSGROUP_CUSTOM_3, "PHYSICSGROUP_CUSTOM_3");
    table.AddString(PHYSICSGROUP_PLAYER_ONLY, "PHYSICSGROUP_PLAYER_ONLY");
    table.AddString(PHYSICSGROUP_MOB_ONLY, "PHYSICSGROUP_MOB_ONLY");
    table.AddString(PHYSICSGROUP_PLAYERMOB_NOPROJECTILE, "PHYSICSGROUP_PLAYERMOB_NOPROJECTILE");
    table.AddString(PHYSICSGROUP_PERMEABLE, "PHYSICSGROUP_PERMEABLE");
    table.AddString(PHYSICSGROUP_NODASH, "PHYSICSGROUP_NODASH");
    table.AddString(PHYSICSGROUP_NOCOLLISION, "PHYSICSGROUP_NOCOLLISION");
    table.AddString(PHYSICSGROUP_DYNAMIC_NOLOCAL, "PHYSICSGROUP_DYNAMIC_NOLOCAL");
    table.AddString(PHYSICSGROUP_DRAG_HERO, "PHYSICSGROUP_DRAG_HERO");
    table.AddString(PHYSICSGROUP_DRAG_HERO_PERMEABLE, "PHYSICSGROUP_DRAG_HERO_PERMEABLE");
}

// Names exceptions only: a pair not mentioned keeps the status it had, so the process enables all
// pairs before calling this. Its SetCollisionStatus works both ways, which makes {2, 3} and {3, 2}
// the same entry. Later calls override earlier ones, so the order matters.
void MXPhysicsFilterBuilder::BuildDefaultMatrix(FilterInterface& filter)
{
    static constexpr uint32_t kDisabled[][2] = {{2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {3, 2}, {3, 5},
                                                {3, 4}, {3, 6}, {3, 7}, {5, 3}, {5, 4}, {5, 2}, {5, 6},
                                                {5, 7}, {5, 5}, {4, 2}, {4, 5}, {4, 3}, {4, 4}, {6, 3},
                                                {6, 2}, {6, 5}, {6, 7}, {1, 3}, {1, 2}};
    for (const auto& pair : kDisabled)
        filter.SetCollisionStatus(pair[0], pair[1], false);
    filter.SetCollisionStatus(0, 12, true);
    filter.SetCollisionStatus(0, 13, true);
    filter.SetCollisionStatus(0, 14, true);
    // Cuts group 17 off from every group and leaves group 7 only itself. The calls after the loop
    // then open 17 to groups 0 and 4; placed before it, they would be undone.
    for (uint32_t i = 0; i < kPhysicsGroupCount; ++i)
    {
        filter.SetCollisionStatus(17, i, false);
        filter.SetCollisionStatus(7, i, i == 7);
    }
    filter.SetCollisionStatus(17, 0, true);
    filter.SetCollisionStatus(17, 4, true);
    filter.SetCollisionStatus(4, 18, false);
    filter.SetCollisionStatus(7, 18, false);
    filter.SetCollisionStatus(18, 18, false);
}

// Bullet asks this for each new candidate pair, in place of its own group and mask test. The
// answer is not asked for again while the pair persists, which is why a change of group has to go
// through RefilterObject or RefilterTrigger.
bool MXPhysicsPairFilterBullet::needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                                        btBroadphaseProxy* proxy1) const
{
    const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    if (!m_Process.DoGroupsCollide(GetGroup(a), GetGroup(b)))
        return false;
    // Nothing moves such a pair apart or together by itself; only triggers want to hear of it.
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject())
    {
        if (GetKind(a) != OBJECT_TRIGGER || GetKind(b) != OBJECT_TRIGGER)
            return false;
        const auto* triggerA = static_cast<const MXPhysicsTriggerBullet*>(a->getUserPointer());
        const auto* triggerB = static_cast<const MXPhysicsTriggerBullet*>(b->getUserPointer());
        // One side that hears the other is enough to keep the pair. A trigger without its user
        // pointer cannot be asked, so its pairs are kept.
        return !triggerA || !triggerB || triggerA->Hears(*triggerB) || triggerB->Hears(*triggerA);
    }
    return true;
}

// --- Scenes -------------------------------------------------------------------------------------------

MXPhysicsSceneBullet::MXPhysicsSceneBullet(MXPhysicsProcessBullet& process, uint32_t sceneId,
                                           const MXVector3& gravity)
    : m_ulId(sceneId)
{
    // Each world refers to its dispatcher, broadphase and the shared configuration without owning
    // them, so these are made first and must outlive it.
    m_pConfiguration = std::make_unique<btDefaultCollisionConfiguration>();
    m_pDispatcher = std::make_unique<btCollisionDispatcher>(m_pConfiguration.get());
    m_pBroadphase = std::make_unique<btDbvtBroadphase>();
    m_pSolver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_pFilter = std::make_unique<MXPhysicsPairFilterBullet>(process);
    // Set before any object enters the world, so no pair is formed without the filter.
    m_pBroadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_pFilter.get());
    m_pWorld = std::make_unique<btDiscreteDynamicsWorld>(m_pDispatcher.get(), m_pBroadphase.get(),
                                                         m_pSolver.get(), m_pConfiguration.get());
    // Contacts reach the narrow phase from the filtered pairs only; no built-in group masks apply.
    m_pWorld->getDispatchInfo().m_allowedCcdPenetration = 0.0001f;
    // Whatever places a body updates its bounds at once; a step need only refresh the bodies it moves,
    // not every resting body and the level's geometry twice a frame.
    m_pWorld->setForceUpdateAllAabbs(false);
    m_pTriggerDispatcher = std::make_unique<btCollisionDispatcher>(m_pConfiguration.get());
    // A trigger's box in the broadphase reaches ahead of it along its last move, by twice its half size, so
    // a shot or a walking mob is re-sorted into the tree and seeks new pairs every few frames rather than
    // every frame. Whether two triggers touch is still decided by their shapes.
    m_pTriggerBroadphase = std::make_unique<MXPhysicsTriggerBroadphaseBullet>(m_pFilter.get(), 2.0f);
    m_pTriggerWorld = std::make_unique<btCollisionWorld>(m_pTriggerDispatcher.get(),
                                                         m_pTriggerBroadphase.get(), m_pConfiguration.get());
    SetGravity(gravity);
    m_pQuery = std::make_unique<MXPhysicsQueryBullet>(m_pWorld.get());
}

MXPhysicsSceneBullet::~MXPhysicsSceneBullet()
{
    // The query was built on the world, so it goes first.
    m_pQuery.reset();
    // Objects still in the world belong to their owners; the world only lets go of them.
    for (btCollisionWorld* world : {static_cast<btCollisionWorld*>(m_pWorld.get()), m_pTriggerWorld.get()})
        for (int i = world->getNumCollisionObjects() - 1; i >= 0; --i)
            world->removeCollisionObject(world->getCollisionObjectArray()[i]);
    // The worlds go before the dispatchers, broadphases and filter they point to, which are
    // members and destroyed afterwards.
    m_pTriggerWorld.reset();
    m_pWorld.reset();
}

void MXPhysicsSceneBullet::SetGravity(const MXVector3& gravity)
{
    // Gravity is a length per second squared, so it takes the same conversion as a position.
    m_pWorld->setGravity(ToBulletPoint(gravity));
}

// For an object whose group changed. An object without a broadphase handle is not in the world and
// will be filtered when it is added.
void MXPhysicsSceneBullet::RefilterObject(btCollisionObject* object)
{
    if (!object->getBroadphaseHandle())
        return;
    // Must come before the refresh, which discards the object's pairs and with them the contacts
    // WakeTouching searches. Without it, a body asleep on top of the object would stay in the air
    // even if the two no longer collide.
    WakeTouching(object);
    // A new proxy: its pairs go through the filter again.
    m_pWorld->refreshBroadphaseProxy(object);
    object->activate(true);
}

void MXPhysicsSceneBullet::RefilterTrigger(btCollisionObject* trigger)
{
    if (trigger->getBroadphaseHandle())
        m_pTriggerWorld->refreshBroadphaseProxy(trigger);
}

// Does what Bullet's own detection does, minus the refresh of all bounds: first the pairs, then
// the shape tests that fill the trigger dispatcher's contacts. StepScenes collects the trigger
// pairs right after this.
void MXPhysicsSceneBullet::DetectTriggerContacts()
{
    // Bounds are current: a trigger updates its own whenever it is placed or reshaped.
    m_pTriggerWorld->computeOverlappingPairs();
    m_pTriggerDispatcher->dispatchAllCollisionPairs(m_pTriggerBroadphase->getOverlappingPairCache(),
                                                    m_pTriggerWorld->getDispatchInfo(),
                                                    m_pTriggerDispatcher.get());
}

// Looks through all contact manifolds of the scene. A manifold can exist while the bounds merely
// overlap, so only those with contact points count.
void MXPhysicsSceneBullet::WakeTouching(const btCollisionObject* object)
{
    for (int i = 0; i < m_pDispatcher->getNumManifolds(); ++i)
    {
        btPersistentManifold* manifold = m_pDispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* other = manifold->getBody0() == object   ? manifold->getBody1()
                                         : manifold->getBody1() == object ? manifold->getBody0()
                                                                          : nullptr;
        if (other && manifold->getNumContacts() > 0)
            const_cast<btCollisionObject*>(other)->activate(true);
    }
}

// --- The process --------------------------------------------------------------------------------------

MXPhysicsProcessBullet::MXPhysicsProcessBullet()
{
    // All bits set means every group meets every other; the default matrix then takes pairs away.
    for (uint32_t& row : m_aulGroupMatrix)
        row = 0xFFFFFFFFu;
    MXPhysicsFilterBuilder::BuildDefaultMatrix(*this);
    m_pData = std::make_unique<MXPhysicsDataBullet>();
    m_pActorInterface = std::make_unique<MXPhysicsActorInterfaceBullet>(*this, *m_pData);
    // The step job is an object of its own: the process holds no reference on itself.
    m_pStepJob = new MXPhysicsStepJobBullet(*this);
    if (MXJobSystem* jobs = GetJobSystem())
        m_ulJobGroup = jobs->AcquireJobGroup();
}

// Waiting for the step job has to come first, since the job uses the scenes and the actor
// interface. The actor interface was built on the data and therefore goes before it.
MXPhysicsProcessBullet::~MXPhysicsProcessBullet()
{
    if (MXJobSystem* jobs = GetJobSystem(); jobs && m_ulJobGroup != kNoJobGroup)
        jobs->ReleaseJobGroup(m_ulJobGroup); // waits for a step job first
    m_pActorInterface.reset();
    m_pData.reset();
    m_apScenes.clear();
    m_pStepJob.reset();
    // Without scenes nothing refers to the blocks still waiting.
    for (const tPendingRelease& pending : PendingReleases())
        MXMemoryManager::GetInstance()->FreeSystem(pending.m_pBlock);
    PendingReleases().clear();
}

// Creates the scene on first use, with the gravity set last. Use FindScene to look without
// creating.
MXPhysicsSceneBullet* MXPhysicsProcessBullet::GetScene(uint32_t sceneId)
{
    auto& scene = m_apScenes[sceneId];
    if (!scene)
        scene = std::make_unique<MXPhysicsSceneBullet>(*this, sceneId, m_vGravity);
    return scene.get();
}

MXPhysicsSceneBullet* MXPhysicsProcessBullet::FindScene(uint32_t sceneId) const
{
    auto it = m_apScenes.find(sceneId);
    return it == m_apScenes.end() ? nullptr : it->second.get();
}

// Also creates the scene if there is none. The query belongs to the scene and must not be deleted
// by the caller.
MXPhysicsQueryInterface* MXPhysicsProcessBullet::CreateQuery(uint32_t sceneId)
{
    return &GetScene(sceneId)->GetQuery();
}

MXPhysicsActorInterface* MXPhysicsProcessBullet::GetActorInterface()
{
    return m_pActorInterface.get();
}

MXPhysicsDataInterface* MXPhysicsProcessBullet::GetDataInterface()
{
    return m_pData.get();
}

// The value is stored as well, so that scenes created later start with it.
void MXPhysicsProcessBullet::SetGravity(const MXVector3& gravity)
{
    m_vGravity = gravity;
    for (auto& [id, scene] : m_apScenes)
        scene->SetGravity(gravity);
}

// Keeps the matrix symmetric by writing both rows: for groups 17 and 4 it changes bit 4 of row 17
// and bit 17 of row 4. The limit of 31 comes from the 32 bits of a row; a larger shift would be
// undefined. Pairs Bullet already holds are not filtered again by this.
void MXPhysicsProcessBullet::SetCollisionStatus(uint32_t groupA, uint32_t groupB, bool enable)
{
    if (groupA > 31)
        MXFatal("Invalid filter group id of '%i'. Only values between 0 and 31 are allowed", groupA);
    if (groupB > 31)
        MXFatal("Invalid filter group id of '%i'. Only values between 0 and 31 are allowed", groupB);
    if (enable)
    {
        m_aulGroupMatrix[groupA] |= 1u << groupB;
        m_aulGroupMatrix[groupB] |= 1u << groupA;
    }
    else
    {
        m_aulGroupMatrix[groupA] &= ~(1u << groupB);
        m_aulGroupMatrix[groupB] &= ~(1u << groupA);
    }
}

MXJob* MXPhysicsProcessBullet::StartSimulationJob()
{
    MXJobSystem* jobs = GetJobSystem();
    if (!jobs || m_ulJobGroup == kNoJobGroup)
        MXFatal("The physics step job needs the framework's job system");
    // The same job object is queued every time, so the previous run must have ended before it is
    // changed and added again.
    jobs->WaitForGroups(1u << m_ulJobGroup, nullptr, false);
    m_pStepJob->SetJobGroupId(m_ulJobGroup);
    m_pStepJob->SetThreadHint(0);
    jobs->AddJob(m_pStepJob.get(), true);
    return m_pStepJob.get();
}

void MXPhysicsProcessBullet::Update()
{
    UpdateWithDelta(MXSimulationTime::GetDeltaTime());
}

// Does a whole frame on the calling thread, after waiting for a step job still under way. It steps
// by itself, so it replaces StartSimulationJob for a frame; using both would add the frame time
// twice.
void MXPhysicsProcessBullet::UpdateWithDelta(float deltaSeconds)
{
    if (MXJobSystem* jobs = GetJobSystem(); jobs && m_ulJobGroup != kNoJobGroup)
        jobs->WaitForGroups(1u << m_ulJobGroup, nullptr, false);
    StepScenes(deltaSeconds);
    PostSimulationUpdate();
    ProcessPendingReleases();
}

// Holds the scene lock for the whole step. A delta that is negative, zero or not finite adds no
// time, though a remainder from before is kept.
void MXPhysicsProcessBullet::StepScenes(float deltaSeconds)
{
    MXScopedLock lock(m_SceneLock);
    // One accumulator for all scenes, so every scene runs the same sub-steps. An exact 1/60 s frame is two
    // steps; a hitch runs at most four and drops the rest rather than carrying a growing debt.
    if (std::isfinite(deltaSeconds) && deltaSeconds > 0.0f)
        m_dRemainder += deltaSeconds;
    uint32_t steps = 0;
    // The tolerance lets a remainder that rounding left just short of a step still count as one.
    // The subtraction may then end slightly below zero, which is set back to 0 further down.
    while (steps < kMaxSubSteps && m_dRemainder + 1.0e-7 >= kFixedStep)
    {
        m_dRemainder -= kFixedStep;
        ++steps;
    }
    // Reached only when the step limit cut the loop short. With steps of 1/120 s, a frame of 0.054
    // s is about 6.5 steps: four run, two are dropped, and the 0.004 s of the unfinished step stay
    // for the next frame.
    if (m_dRemainder >= kFixedStep)
        m_dRemainder = std::fmod(m_dRemainder, kFixedStep);
    if (m_dRemainder < 0.0)
        m_dRemainder = 0.0;
    m_ulLastSubSteps = steps;
    m_dSimulatedTime += steps * kFixedStep;
    for (auto& [id, scene] : m_apScenes)
    {
        // With 0 as its sub-step limit Bullet takes the given time as one step and keeps no
        // accumulator of its own, so the count stays under control here.
        for (uint32_t i = 0; i < steps; ++i)
            scene->GetWorld().stepSimulation(static_cast<btScalar>(kFixedStep), 0,
                                             static_cast<btScalar>(kFixedStep));
        // Triggers are tested once after the last sub-step, not after each one. A frame too short
        // for a step leaves them alone, as nothing has been simulated.
        if (steps != 0)
        {
            scene->DetectTriggerContacts();
            m_pActorInterface->CollectTriggerPairs(*scene);
        }
    }
}

void MXPhysicsProcessBullet::PostSimulationUpdate()
{
    m_pActorInterface->DispatchTriggerEvents();
    // Bullet keeps its query structures current during the step; nothing is left to flush.
}

void MXPhysicsProcessBullet::AddPendingRelease(void* block, uint32_t frames)
{
    PendingReleases().push_back({frames, block});
}

uint32_t MXPhysicsProcessBullet::GetPendingReleaseCount()
{
    return static_cast<uint32_t>(PendingReleases().size());
}

// Counts each entry down once per call. A block added with 3 frames drops to 2, then 1, and is
// freed on the third call; 0 and 1 both mean the next call.
void MXPhysicsProcessBullet::ProcessPendingReleases()
{
    auto& pending = PendingReleases();
    for (size_t i = 0; i < pending.size();)
    {
        if (pending[i].m_ulFrames <= 1)
        {
            MXMemoryManager::GetInstance()->FreeSystem(pending[i].m_pBlock);
            // The next entry moves into position i, so i advances only in the other branch.
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
        {
            --pending[i].m_ulFrames;
            ++i;
        }
    }
}
