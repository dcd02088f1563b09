/*
 * Owns the actors and world codes of one world and steps them each frame. The constructor creates
 * the codes, then populates the layers through RecursivelyCreateActor; AddActorEntry and
 * RemoveActorEntry keep the lists, counters and id maps in step. Update waits for the previous
 * frame's scheduling job, frees queued actors, wakes hibernating ones, then runs actor codes and
 * components with world codes in between. Update windows give each actor a bit mask that decides
 * whether it is stepped or hibernates. The interval computation may run on a job thread, so actors
 * must not change before that wait.
 */
#include "world/MXWorldImpl.h"

#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXFramework.h"
#include "Geometry/MXTransformSpace.h"
#include "JobSystem/MXJob.h"
#include "JobSystem/MXJobSystem.h"
#include "MemoryManager/MXMemoryManager.h"
#include "Platform/MXPlatformServices.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "Rendering/MXProjectData_Core_Material.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "Rendering/MXRendererInterface.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem.h"
#include "TypeManager/MXReachCounter.h"
#include "TypeManager/MXTypeManager.h"
#include "actor/MXActorEntry.h"
#include "world/MXWorldCode.h"

#include <sys/mman.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <memory>

MX_IMPLEMENT_ABSTRACT_TYPE(MXWorldCode, MXTypedObject)

// Long loops over actors give the renderer its tick every interval. (Heartbeats to peers join this once
// network sessions exist.)
class tLongOperationTick
{
public:
    explicit tLongOperationTick(double seconds) : m_Interval(seconds) {}

    // Does nothing until more than the interval has passed since the last tick, so it can be
    // called once per actor. The restart uses the time taken before the hook ran, so the hook's
    // own time counts towards the next interval.
    void operator()()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_Start <= m_Interval)
            return;
        if (MXRendererInterface* renderer = MXRendererInterface::GetInstance())
            renderer->CallRenderInterfaceHook49();
        m_Start = now;
    }

private:
    std::chrono::duration<double> m_Interval;
    std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
};

namespace
{
constexpr const char* kWorldImplChannel = "GameLogic";
// A nesting of 100 is still built; level 101 is refused. Levels above 90 already warn, which names
// the prefabs involved before the cut.
constexpr uint32_t kMaxCreationDepth = 100;
constexpr uint32_t kWarnCreationDepth = 90;
// Bounds the walk up the parents in UpdateActorCode, which also ends it should the parents form a
// loop.
constexpr uint32_t kMaxChainLength = 1000;

// The area is reserved address space: pages are committed when first touched, never up front.
uint32_t EnsureWorldMemoryArea()
{
    // Runs once per process and keeps its result, a failure included: after a failed reservation
    // every later call returns kNoArea without another try. An area already registered under the
    // name is taken over.
    static const uint32_t s_ulArea = []
    {
        MXMemoryManager* manager = MXMemoryManager::GetInstance();
        const uint32_t existing =
            manager->GetMemoryAreaByName(MXWorldImpl::kMemoryAreaName, MXMemoryManager::ALLOC_CPU);
        if (existing != MXMemoryManager::kNoArea)
            return existing;
        void* memory = mmap(nullptr, MXWorldImpl::kMemoryAreaSize, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED)
        {
            MXWarning("Failed to reserve the memory area '%s'", MXWorldImpl::kMemoryAreaName);
            return MXMemoryManager::kNoArea;
        }
        return manager->CreateMemoryArea(MXWorldImpl::kMemoryAreaName, memory, MXWorldImpl::kMemoryAreaSize,
                                         MXMemoryManager::ALLOC_CPU, true, false);
    }();
    return s_ulArea;
}

// Queues the load of a resource's cooked part; the resource system drops a request already served.
void RequestCookedPart(void* runResource)
{
    auto* resource = static_cast<MXResource*>(runResource);
    if (MXResourceQueryInterface* owner = resource ? resource->GetOwner() : nullptr)
        owner->RequestResourceLoad(resource, false, true, false);
}

// The running job system, or null when no framework runs (the scheduling then runs on this thread).
MXJobSystem* GetJobSystem()
{
    MXFramework* framework = MXFramework::GetInstance();
    return framework ? framework->GetJobSystem() : nullptr;
}

// One group shared by every world of the process, acquired again from a new job system.
uint32_t AcquireSharedJobGroup(MXJobSystem* jobSystem)
{
    static MXJobSystem* s_pOwner = nullptr;
    static uint32_t s_ulGroup = 0;
    // Without a job system group 0 is returned and the remembered owner stays as it was.
    if (!jobSystem)
        return 0;
    if (s_pOwner != jobSystem)
    {
        s_pOwner = jobSystem;
        s_ulGroup = jobSystem->AcquireJobGroup();
    }
    return s_ulGroup;
}

// A free slot is marked by a minimum of FLT_MAX on all three axes, the box that ResetUpdateRegion
// writes. A real window must therefore never have that minimum.
bool IsFreeWindow(const MXAABB& box)
{
    return box.m_vMin.x == FLT_MAX && box.m_vMin.y == FLT_MAX && box.m_vMin.z == FLT_MAX;
}

// The faces belong to the box, so a point on the border of two windows is in both.
bool Contains(const MXAABB& box, const MXVector3& p)
{
    return box.m_vMin.x <= p.x && p.x <= box.m_vMax.x && box.m_vMin.y <= p.y && p.y <= box.m_vMax.y &&
           box.m_vMin.z <= p.z && p.z <= box.m_vMax.z;
}

// Boxes that merely touch count as overlapping.
bool Overlaps(const MXAABB& a, const MXAABB& b)
{
    return a.m_vMax.x >= b.m_vMin.x && b.m_vMax.x >= a.m_vMin.x && a.m_vMax.y >= b.m_vMin.y &&
           b.m_vMax.y >= a.m_vMin.y && a.m_vMax.z >= b.m_vMin.z && b.m_vMax.z >= a.m_vMin.z;
}

// Removes at most one occurrence and keeps the order of the rest. A value that is not listed is no
// error, which lets callers remove without asking first.
template <typename T> void WorldImplEraseFirst(std::vector<T*>& list, T* value)
{
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end())
        list.erase(it);
}

bool HasRecords(const MXProjectData_Core_Raw_ActorEntry* entry)
{
    return entry && (!entry->m_apActorCode.empty() || !entry->m_apComponents.empty());
}
bool HasRecords(const MXProjectData_Core_Raw_ActorPrefab* prefab)
{
    return prefab && (!prefab->m_apActorCode.empty() || !prefab->m_apComponents.empty());
}

// Answers whether one of the records would create further actors, by asking the code object stored
// in the record itself. The type is checked against MXActorCode first, because the data pointer is
// untyped and the cast below relies on it.
bool SpawnsActorsOnInit(const MXArray<MXProjectData_Core_Raw_ActorEntryCode*>& records)
{
    for (const MXProjectData_Core_Raw_ActorEntryCode* record : records)
    {
        if (!record || !record->m_pData || !record->m_pDataType)
            continue;
        const MXTypeInfo* typeClass =
            MXTypeManagerImpl::GetInstance()->FindTypeByName(record->m_pDataType->GetName());
        if (!typeClass || !typeClass->IsDerivedFrom(*MXActorCode::GetStaticType()))
            continue;
        if (static_cast<MXActorCode*>(record->m_pData)->SpawnsActorsOnInit())
            return true;
    }
    return false;
}

// A transform under the parent whose local part is the given space, scale taken out of the uniform scale.
std::unique_ptr<MXProjectData_Core_Raw_MXObjectTransform>
MakeChildTransform(const MXTransformSpace& space, MXProjectData_Core_Raw_MXObjectTransform* parent,
                   bool divideScale)
{
    // The result keeps a bare pointer to the parent, so the parent has to outlive it.
    auto transform = std::make_unique<MXProjectData_Core_Raw_MXObjectTransform>();
    *transform->m_LocalTransform = space;
    MXTransformSpace& local = *transform->m_LocalTransform;
    // With a scale of 6 and a uniform scale of 2 the local scale becomes 3. A uniform scale of 0
    // is left alone, as it cannot be divided by.
    if (divideScale && local.m_fUniformHierarchyScale != 0.0f)
        local.m_vScale = local.m_vScale * (1.0f / local.m_fUniformHierarchyScale);
    transform->m_pParentTransform = parent;
    transform->UpdateTransforms();
    return transform;
}
} // namespace

// Computes the update intervals of the actors updated in the frame, off the main thread.
class MXActorSchedule_Job final : public MXJob
{
public:
    explicit MXActorSchedule_Job(MXWorldImpl* world) : m_pWorld(world) {}
    const char* GetName() const override { return "Actor Scheduling"; }
    void Run() override
    {
        // Written on the job's thread; the main thread gets back to the actors only after
        // WaitForSchedulingJob.
        m_pWorld->m_LastSchedulingThread = std::this_thread::get_id();
        m_pWorld->ComputeUpdateIntervals(m_apEntries);
    }

    // The job's own copy of the frame's actor list, filled by UpdateComponents before the job is
    // queued. The actors themselves are not copied.
    std::vector<MXActorEntry*> m_apEntries;

private:
    MXWorldImpl* m_pWorld;
};

// ---------------------------------------------------------------------------------------------------
// Construction and destruction

MXWorldImpl::MXWorldImpl(MXProjectData_Core_Raw_ActorWorld* worldData,
                         const MXArray<MXProjectData_Core_Raw_ActorWorldCode*>* extraWorldCodes)
    : m_pWorldData(worldData)
{
    m_ulJobGroup = AcquireSharedJobGroup(GetJobSystem());
    EnsureWorldMemoryArea();
    m_pScheduleJob = new MXActorSchedule_Job(this);
    // The world's own reference, which the destructor gives back. The job is made before the early
    // return below, so the destructor finds one in a world without data too.
    m_pScheduleJob->AddRef();
    // Entry 0 is the null peer. Loops that address real peers start at index 1.
    m_aPeers.emplace_back(nullptr, std::make_unique<tPeerState>());
    SelectNullPeer();
    m_bWorldStateReady = true;

    if (!worldData)
    {
        MXWarningOn(kWorldImplChannel,
                    "WorldImpl created, but no world descriptor passed - did we fail a sanity check in "
                    "the game logic process?");
        return;
    }
    CreateWorldDataCodes();
    if (extraWorldCodes)
        for (MXProjectData_Core_Raw_ActorWorldCode* record : *extraWorldCodes)
        {
            // A bad extra record is reported and skipped; the remaining ones are still created.
            if (!record || !record->m_pDataType)
            {
                MXWarning(
                    "Encountered NULL entry in additional world components - probably caused by missing "
                    "plugins and system replaced data with NULL - Check loaded plugins!");
                continue;
            }
            const MXTypeInfo* type =
                MXTypeManagerImpl::GetInstance()->FindTypeByName(record->m_pDataType->GetName());
            if (!type)
            {
                MXWarning("Failed to find type '%s' from reflected type system",
                          record->m_pDataType->GetName());
                continue;
            }
            // Extra codes only add missing types: one that the world data or an earlier extra
            // already brought is not made twice.
            if (GetWorldCode(type))
                continue;
            CreateWorldCode(*record);
        }
    // A world made inside a session is the host's or a client's from the start.
    FindNetworkSession();
    // World codes exist before the first actor is created, so an actor can look one up while it is
    // being built.
    Populate();
    // Sent only after Populate, when the actors it is to describe exist.
    if (m_pSession && m_pSession->IsHost())
        SendInitialWorldState(nullptr);
}

void MXWorldImpl::CreateWorldDataCodes()
{
    for (MXProjectData_Core_Raw_ActorWorldCode* record : m_pWorldData->m_apWorldCode)
        if (record && record->m_pData && record->m_pDataType)
            CreateWorldCode(*record);
    // Marks the border in m_apWorldCodes: codes below this index come from the world data, codes
    // from it on are extras. ReplaceWorldDataCodes splits the list here, so extras must only be
    // appended.
    m_uiWorldDataCodeCount = m_apWorldCodes.size();
}

void MXWorldImpl::ReplaceWorldDataCodes()
{
    // The program's extra codes stay, behind the new world's own; one the new world brings itself goes.
    std::vector<MXWorldCode*> extras(m_apWorldCodes.begin() + static_cast<ptrdiff_t>(m_uiWorldDataCodeCount),
                                     m_apWorldCodes.end());
    // Cuts the extras off without deleting them, since the local list now holds them. With 5 codes
    // and a count of 3, codes 3 and 4 are kept and 0 to 2 are deleted.
    m_apWorldCodes.resize(m_uiWorldDataCodeCount);
    for (MXWorldCode* code : m_apWorldCodes)
        delete code;
    m_apWorldCodes.clear();
    // Runs on the emptied list, so the count it stores covers the new world's codes alone and the
    // extras pushed below land behind it.
    CreateWorldDataCodes();
    for (MXWorldCode* code : extras)
    {
        if (GetWorldCode(code->GetType()))
            delete code;
        else
            m_apWorldCodes.push_back(code);
    }
}

void MXWorldImpl::CreateWorldCode(MXProjectData_Core_Raw_ActorWorldCode& record)
{
    // The type comes from data: only classes derived from the world-code base are made and run.
    const MXTypeInfo* type = MXTypeManagerImpl::GetInstance()->FindTypeByName(record.m_pDataType->GetName());
    // An abstract class cannot be instantiated, and an unknown or unrelated one would make the
    // casts below invalid. Such a record is reported and creates nothing.
    if (!type || type->m_bAbstract || !type->IsDerivedFrom(*MXWorldCode::GetStaticType()))
    {
        MXWarning("World code '%s' names '%s', which is no world code class", record.m_strName.c_str(),
                  record.m_pDataType->GetName());
        return;
    }
    // A record with data yields a copy of it, so the code runs with its configured values and the
    // project data stays unchanged. A record without data yields a default object.
    MXWorldCode* code = record.m_pData
                            ? static_cast<MXWorldCode*>(MXReflectionInterface::GetInstance()->CopyAsType(
                                  record.m_pData, record.m_pDataType))
                            : static_cast<MXWorldCode*>(type->Create());
    if (!code)
        return;
    MXCountReached(type);
    // Listed and given its world before Init, so GetWorldCode already finds the code while it
    // initialises and Init can use the world.
    m_apWorldCodes.push_back(code);
    code->SetWorld(this);
    code->Init();
}

// Order matters here: the job ends first, then the actors go, then the peers are told and the
// session is left, and the world codes go last. Actors can thus still reach world codes during
// their teardown. Actors that are hibernating or queued for destruction are in m_apAllActors as
// well, so this one list frees each of them once.
MXWorldImpl::~MXWorldImpl()
{
    // The scheduling job reads this world's actors.
    WaitForSchedulingJob();
    MXMemoryManager::AreaOverride area(MXMemoryManager::ALLOC_CPU, EnsureWorldMemoryArea());
    tLongOperationTick tick(2.0);
    // The list below is walked while its actors go: an actor made now would grow it under the walk.
    m_bTearingDown = true;
    // All torn down before any is freed: code that lets go of other actors as it goes (by network id)
    // meets emptied entries, never freed ones.
    for (MXActorEntry* entry : m_apAllActors)
    {
        entry->Teardown();
        tick();
    }
    for (MXActorEntry* entry : m_apAllActors)
        delete entry;
    m_apAllActors.clear();
    m_apAwakeActors.clear();
    SendWorldDestroyed();
    DetachNetworkSession();
    for (MXWorldCode* code : m_apWorldCodes)
        delete code;
    m_apWorldCodes.clear();
    // Gives back the reference taken in the constructor.
    m_pScheduleJob->Release();
}

// Recomputes the interval of actors that have just been stepped, which is what a zero frame count
// means. An actor in the middle of its countdown keeps its interval, and replicas are left out.
// Runs either on the job thread or directly from UpdateComponents.
void MXWorldImpl::ComputeUpdateIntervals(const std::vector<MXActorEntry*>& entries) const
{
    // Without a region the rule gives 0 to everyone: no call per actor for it.
    const bool noRegion = MXActorEntry::IsEmptySchedulingRegion(m_SchedulingRegion);
    for (MXActorEntry* entry : entries)
    {
        if (entry->IsReplica() || entry->m_uiFramesSinceUpdate != 0)
            continue;
        if (noRegion)
            entry->m_uiUpdateInterval = 0;
        else
            entry->ComputeUpdateInterval();
    }
}

// Returns once the queued job is done, or at once when none is queued. The mask has one bit per
// group, so the group number must be below 32.
void MXWorldImpl::WaitForSchedulingJob()
{
    if (!m_bScheduleJobQueued)
        return;
    m_bScheduleJobQueued = false;
    if (MXJobSystem* jobSystem = GetJobSystem())
        jobSystem->WaitForGroups(1u << m_ulJobGroup, nullptr, false);
}

// ---------------------------------------------------------------------------------------------------
// Population and creation

void MXWorldImpl::Populate()
{
    MXMemoryManager::AreaOverride area(MXMemoryManager::ALLOC_CPU, EnsureWorldMemoryArea());
    // While this is set, a client world skips actors that the host will send; see the build
    // decision in RecursivelyCreateActor.
    m_bPopulating = true;
    tLongOperationTick tick(1.0);
    // Every actor placed by a layer hangs under this transform, so it is computed before the
    // layers are read.
    if (m_pWorldData->m_pTransform)
        m_pWorldData->m_pTransform->UpdateTransforms();
    for (MXProjectData_Core_Raw_ActorLayerRef* layerRef : m_pWorldData->m_apLayers)
        if (layerRef && layerRef->m_pLayerRef)
            PopulateLayer(layerRef->m_pLayerRef, nullptr);
    if (m_pWorldData->m_pDefaultLayer)
        PopulateLayer(m_pWorldData->m_pDefaultLayer, &tick);
    // Actors that still have no mask get one from their position. Without it they would belong to
    // no window and count as outside all of them.
    for (MXActorEntry* actor : m_apAwakeActors)
        if (actor->m_ulUpdateRegionMask == 0)
            actor->m_ulUpdateRegionMask = GetUpdateRegionMask(actor->m_vPosition);
    m_bPopulating = false;
    if (!MXGetGlobalInfoFlag())
        MXRequestPawnRenderData();
}

// Follows each pawn to its shape, the first level of detail, the chosen layers and their meshes
// and textures, and requests the cooked part of those that have none yet. Missing links along the
// way are skipped.
void MXRequestPawnRenderData()
{
    std::vector<void*> pawns;
    MXReflectionInterface::GetInstance()->GetXRefObjectsOfType(
        pawns, MXProjectData_Core_Raw_EditorPawn::GetReflectedDataType(), false);
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    for (void* object : pawns)
    {
        const auto* pawn = static_cast<const MXProjectData_Core_Raw_EditorPawn*>(object);
        const MXProjectData_Core_Raw_RenderShapeMesh* shape = pawn->m_ppMesh ? *pawn->m_ppMesh : nullptr;
        if (!shape || shape->m_apLods.empty() || !shape->m_apLods[0])
            continue;
        const auto& layers = shape->m_apLods[0]->m_apLayers;
        size_t first = 0;
        size_t end = layers.size();
        // The value 255 keeps all layers. With 3 layers, a selection of 1 gives the range 1 to 2,
        // and a selection of 5 gives 3 to 3, which is empty.
        if (pawn->m_ucSubMesh != 255)
        {
            // A selection past the layers shows nothing.
            first = std::min<size_t>(pawn->m_ucSubMesh, layers.size());
            end = std::min(first + 1, layers.size());
        }
        for (size_t i = first; i < end; ++i)
        {
            const MXProjectData_Core_Raw_RenderShapeMeshLayer* layer = layers[i];
            if (!layer || !layer->m_pMesh)
                continue;
            if (!layer->m_pMesh->GetCookedMesh())
                RequestCookedPart(layer->m_pMesh->m_pRunResource);
            if (!layer->m_pMaterial)
                continue;
            for (const MXProjectData_Core_Raw_MaterialTextureSlot* slot :
                 layer->m_pMaterial->m_apTextureSlots)
            {
                MXProjectData_Core_Raw_Texture* texture = slot ? slot->m_pTexture : nullptr;
                if (!texture || texture->GetCookedHandle())
                    continue;
                RequestCookedPart(texture->m_pRunResource);
                if (renderer)
                    renderer->GetBlackTexture();
            }
        }
    }
}

// Creates the actors of one layer, walking its records from last to first. The index is tested
// before it is lowered, so an empty layer ends at once despite the unsigned type. The tick is
// optional.
void MXWorldImpl::PopulateLayer(MXProjectData_Core_Raw_ActorLayer* layer, tLongOperationTick* tick)
{
    std::vector<MXActorEntry*> built;
    for (size_t i = layer->m_apActors.size(); i-- > 0;)
    {
        MXProjectData_Core_Raw_ActorEntry* record = layer->m_apActors[i];
        if (!record)
            continue;
        std::unique_ptr<MXProjectData_Core_Raw_MXObjectTransform> transform;
        if (record->m_pTransform)
        {
            // The stored world part is refreshed, then used as the local part under the world's
            // own transform, so moving the world moves its actors. The new transform lives only
            // for this pass of the loop.
            record->m_pTransform->UpdateTransforms();
            transform =
                MakeChildTransform(*record->m_pTransform->m_WorldTransform, m_pWorldData->m_pTransform, true);
        }
        RecursivelyCreateActor(built, record, record->m_pPrefab, transform.get(), nullptr, true, nullptr,
                               false, false);
        // The list is just a by-product here, as the world already owns the actors; it is emptied
        // to reuse its storage.
        built.clear();
        if (tick)
            (*tick)();
    }
}

// Entry point for creating a prefab at run time. Null is returned for a null prefab, during
// teardown, and also when the prefab itself carries no records; its children may still have been
// built then and are found in the output list.
MXActorEntry* MXWorldImpl::CreateActorHierarchy(std::vector<MXActorEntry*>& out,
                                                MXProjectData_Core_Raw_ActorPrefab* prefab,
                                                MXProjectData_Core_Raw_MXObjectTransform* transform,
                                                MXActorCreateCallback* callback, bool replicate,
                                                const int32_t* modeOverride, bool freeze)
{
    if (!prefab)
        return nullptr;
    if (m_bTearingDown)
    {
        MXWarning("Actor '%s' not created: its world is being destroyed", prefab->m_strName.c_str());
        return nullptr;
    }
    // A depth rather than a flag, so nested creations can each freeze. AddActorEntry marks every
    // actor frozen while the depth is above zero, which includes children and actors spawned along
    // the way.
    if (freeze)
        ++m_ulCreationFreezeDepth;
    MXActorEntry* root = RecursivelyCreateActor(out, nullptr, prefab, transform, callback, replicate,
                                                modeOverride, false, false);
    if (freeze)
        --m_ulCreationFreezeDepth;
    return root;
}

MXActorEntry* MXWorldImpl::CreateActor(MXProjectData_Core_Raw_ActorPrefab* prefab,
                                       MXProjectData_Core_Raw_MXObjectTransform* transform,
                                       MXActorCreateCallback* callback, bool replicate,
                                       const int32_t* modeOverride, bool freeze)
{
    // The list of built actors is dropped; the actors stay owned by the world.
    std::vector<MXActorEntry*> built;
    return CreateActorHierarchy(built, prefab, transform, callback, replicate, modeOverride, freeze);
}

// Builds one root from an entry, a prefab or both, and everything below it. Plain children are
// handled by a loop over a pending stack, while a child that names a prefab recurses. Children are
// registered before the root, which is added and appended to the output last.
MXActorEntry* MXWorldImpl::RecursivelyCreateActor(std::vector<MXActorEntry*>& out,
                                                  MXProjectData_Core_Raw_ActorEntry* entry,
                                                  MXProjectData_Core_Raw_ActorPrefab* prefab,
                                                  MXProjectData_Core_Raw_MXObjectTransform* transform,
                                                  MXActorCreateCallback* callback, bool replicate,
                                                  const int32_t* modeOverride, bool forceCreate,
                                                  bool returnPartialRoot)
{
    // Counts the nesting for as long as the call runs, and lowers it again on every way out. A
    // prefab that contains itself would otherwise recurse until the stack is exhausted.
    struct DepthScope
    {
        uint32_t& m_ulDepth;
        explicit DepthScope(uint32_t& depth) : m_ulDepth(++depth) {}
        ~DepthScope() { --m_ulDepth; }
    } depth(m_ulCreationDepth);

    const char* prefabName = prefab ? prefab->m_strName.c_str() : "NONE";
    const char* entryName = entry ? entry->m_strName.c_str() : "NONE";
    if (m_ulCreationDepth > kWarnCreationDepth)
        MXWarning("Circular reference detected inside prefab setup - The end is nigh - creating "
                  "prefab'%s'/actor'%s'",
                  prefabName, entryName);
    if (m_ulCreationDepth > kMaxCreationDepth)
    {
        MXWarning(
            "Circular reference detected inside prefab setup - Possibly caused by prefab '%s' or actor '%s'",
            prefabName, entryName);
        return nullptr;
    }

    // Owns the default transform for a caller that passed none. It has to live to the end of the
    // function, because child transforms point to it as their parent.
    std::unique_ptr<MXProjectData_Core_Raw_MXObjectTransform> identity;
    if (!transform)
    {
        identity = std::make_unique<MXProjectData_Core_Raw_MXObjectTransform>();
        transform = identity.get();
    }
    // The bounds grow for every placement visited, also when no actor is built for it below.
    m_WorldBounds.AddPoint(transform->m_WorldTransform->m_vPosition);

    const bool partial = (prefab && prefab->m_bPartialReplication) || (entry && entry->m_bPartialReplication);
    int32_t mode = ACTOR_NETWORK_LOCAL;
    const bool hasComponents =
        (entry && !entry->m_apComponents.empty()) || (prefab && !prefab->m_apComponents.empty());
    // The root gets authority only if replication is not suppressed, each given record asks for
    // it, none is partial, and there are components to replicate. A record with actor code but no
    // components therefore stays local. A creation with neither entry nor prefab also qualifies.
    if (m_ulReplicationSuppressionDepth == 0 && replicate &&
        (!prefab || prefab->m_bRequiresNetworkReplication) &&
        (!entry || entry->m_bRequiresNetworkReplication) && !partial &&
        (hasComponents || (!entry && !prefab)))
        mode = ACTOR_NETWORK_AUTHORITY;
    // An explicit mode from the caller beats the rules above, and does the same for each child
    // further down.
    if (modeOverride)
        mode = *modeOverride;

    // A record without codes or components is only a group: no actor is made for it, root stays
    // null, and its children are still created.
    bool build = forceCreate || HasRecords(entry) || HasRecords(prefab) ||
                 (prefab && prefab->m_bPartialReplication) ||
                 (prefab && entry && entry->m_bPartialReplication);
    // Replicated actors of a joining peer arrive from the host; only those that spawn others are local. An
    // actor that is never replicated (the level's ground) comes from nobody: every peer builds its own.
    if (build && mode == ACTOR_NETWORK_AUTHORITY && m_ulReplicationSuppressionDepth == 0 && m_bClientWorld &&
        m_bPopulating && !partial)
        build = (entry && SpawnsActorsOnInit(entry->m_apActorCode)) ||
                (prefab && SpawnsActorsOnInit(prefab->m_apActorCode));

    // Saved and restored at the end, because creations nest: an inner call must not leave the
    // outer one pointing at the wrong actor.
    MXActorEntry* const previousUnderConstruction = m_pActorUnderConstruction;
    MXActorEntry* root = nullptr;
    if (build)
    {
        root = new MXActorEntry(this, entry, prefab, transform, mode);
        m_pActorUnderConstruction = root;
        m_pLastCreatedActor = root;
    }

    const bool childrenReplicate = replicate && !(root && partial);
    // Besides the parameter passed down, the depth also reaches actors that codes or callbacks
    // create meanwhile, through their own calls into this function. It is lowered under the same
    // condition near the end.
    if (!childrenReplicate)
        ++m_ulReplicationSuppressionDepth;

    MXActorEntry* partialRoot = nullptr;
    // Each pending record carries its parent's placement relative to the transform (null directly under it).
    struct PendingChild
    {
        MXProjectData_Core_Raw_ActorEntry* m_pRecord;
        MXProjectData_Core_Raw_MXObjectTransform* m_pParentOffset;
    };
    // Used as a stack, so the record pushed last is handled first: entry children A and B and
    // prefab actors P and Q come out as Q, P, B, A.
    std::vector<PendingChild> pending;
    // Owns the parent placements that pending records point to. The transforms are held by
    // pointer, so growing the vector does not move them, and they last until the whole loop is
    // done.
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_MXObjectTransform>> offsets;
    const auto pushChildren = [&pending](const MXArray<MXProjectData_Core_Raw_ActorEntry*>& children,
                                         MXProjectData_Core_Raw_MXObjectTransform* parentOffset)
    {
        for (MXProjectData_Core_Raw_ActorEntry* child : children)
            pending.push_back({child, parentOffset});
    };
    if (entry)
        pushChildren(entry->m_apChildren, nullptr);
    if (prefab)
        pushChildren(prefab->m_apActors, nullptr);
    while (!pending.empty())
    {
        const PendingChild next = pending.back();
        pending.pop_back();
        MXProjectData_Core_Raw_ActorEntry* child = next.m_pRecord;
        if (!child)
            continue;
        static const MXTransformSpace s_Identity;
        const MXTransformSpace& childLocal =
            child->m_pTransform ? *child->m_pTransform->m_LocalTransform : s_Identity;
        if (child->m_pPrefab)
        {
            // The record's stored world part is never brought up to date after loading, so the placement
            // is composed here: the parent's placement times the record's local part.
            const auto placement = MakeChildTransform(childLocal, next.m_pParentOffset, false);
            auto childTransform = MakeChildTransform(*placement->m_WorldTransform, transform, true);
            // The child is passed as the entry, so the inner call creates its prefab's actors and
            // its own children. That is why the loop goes on without pushing those children here.
            RecursivelyCreateActor(out, child, child->m_pPrefab, childTransform.get(), callback,
                                   childrenReplicate, modeOverride, false, false);
            continue;
        }
        auto childTransform = MakeChildTransform(childLocal, transform, false);
        int32_t childMode = ACTOR_NETWORK_LOCAL;
        // A child qualifies with components or as a partially replicated record.
        if (m_ulReplicationSuppressionDepth == 0 && childrenReplicate &&
            child->m_bRequiresNetworkReplication &&
            (!child->m_apComponents.empty() || child->m_bPartialReplication))
            childMode = ACTOR_NETWORK_AUTHORITY;
        if (modeOverride)
            childMode = *modeOverride;
        // In a client world that is populating, a child with authority is left to the host unless
        // it spawns others itself. Its children are still visited below.
        bool buildChild = true;
        if (childMode == ACTOR_NETWORK_AUTHORITY && m_ulReplicationSuppressionDepth == 0 && m_bClientWorld &&
            m_bPopulating && !child->m_bPartialReplication)
            buildChild = SpawnsActorsOnInit(child->m_apActorCode);
        if (buildChild)
        {
            auto* built = new MXActorEntry(this, child, nullptr, childTransform.get(), childMode);
            m_pLastCreatedActor = built;
            // The callback sees the actor before it is registered: it has no serial yet and is in
            // none of the world's lists, so settings made here are in place when AddActorEntry
            // reads them.
            if (callback)
                callback->OnActorCreated(built);
            // This child stands for the root on the network and shares its id. Id and mode are set
            // before AddActorEntry, which files the actor by id and counts it by mode. The root is
            // added later and takes over the shared id in the map.
            if (root && child->m_bPartialPrefabRoot)
            {
                built->m_usNetworkId = root->m_usNetworkId;
                built->m_eNetworkMode = ACTOR_NETWORK_PARTIAL_CHILD;
                partialRoot = built;
            }
            AddActorEntry(built);
            out.push_back(built);
        }
        // Depth first: the child's own children come next.
        if (!child->m_apChildren.empty())
        {
            offsets.push_back(MakeChildTransform(childLocal, next.m_pParentOffset, false));
            pushChildren(child->m_apChildren, offsets.back().get());
        }
    }

    if (root)
    {
        // Runs once all children exist, and before the callback and the registration of the root.
        for (MXActorCode* code : root->m_apActorCodes)
            code->OnTransformReset(0);
        if (callback)
            callback->OnActorCreated(root);
        AddActorEntry(root);
        out.push_back(root);
    }
    if (!childrenReplicate)
        --m_ulReplicationSuppressionDepth;
    m_pActorUnderConstruction = previousUnderConstruction;
    // On request the caller gets the child that shares the root's id in place of the root.
    if (returnPartialRoot && partialRoot)
        return partialRoot;
    return root;
}

// ---------------------------------------------------------------------------------------------------
// Registration, input, destruction

void MXWorldImpl::AddActorEntry(MXActorEntry* entry)
{
    // Every actor made by RecursivelyCreateActor passes through here once, and RemoveActorEntry is
    // the counterpart: a list or counter added to one needs its twin in the other. From here on
    // m_apAllActors owns the actor.
    entry->m_uiSerial = m_ulSerialCounter++;
    ++m_iActorCount;
    if (m_ulCreationFreezeDepth > 0)
        entry->m_bFrozen = true;
    m_apAllActors.push_back(entry);
    // New actors go to the awake list, which is not the list Update is walking, so an actor
    // spawned during an update takes its first step in the next one.
    m_apAwakeActors.push_back(entry);
    if (entry->m_usNetworkId != MXActorEntry::kNoNetworkId)
        m_pSelectedPeer->m_IdMap[entry->m_usNetworkId] = entry;
    if (entry->m_eNetworkMode == ACTOR_NETWORK_AUTHORITY)
    {
        ++m_iNetworkedActorCount;
        const bool partial = (entry->m_pEntryData && entry->m_pEntryData->m_bPartialReplication) ||
                             (entry->m_pPrefab && entry->m_pPrefab->m_bPartialReplication);
        // Partially replicated actors are counted as networked, but no build state is queued for
        // them.
        if (!partial)
            QueueBuildStateToPeers(entry, false);
    }
}

// Takes the actor out of every list without freeing it. Returns the network id whose registration
// ended, or kNoNetworkId when the actor had none or was not the one registered under it.
uint16_t MXWorldImpl::RemoveActorEntry(MXActorEntry* entry)
{
    --m_iActorCount;
    if (m_pLastCreatedActor == entry)
        m_pLastCreatedActor = nullptr;
    // An actor is either awake or in hibernation buckets, never in both lists. Its bucket slots
    // are nulled instead of erased, because other actors remember their own positions in the same
    // bucket.
    if (entry->m_bHibernating)
    {
        for (const MXActorEntry::tHibernationSlot& slot : entry->m_aHibernationSlots)
            m_aapHibernationBuckets[slot.m_ucWindow][slot.m_usSlot] = nullptr;
        entry->m_aHibernationSlots.clear();
    }
    else
        WorldImplEraseFirst(m_apAwakeActors, entry);
    WorldImplEraseFirst(m_apAllActors, entry);
    // Codes on the input list would be called through a deleted actor.
    WorldImplEraseFirst(m_apInputList, entry);

    if (entry->m_eNetworkMode == ACTOR_NETWORK_AUTHORITY)
        --m_iNetworkedActorCount;
    const uint16_t id = entry->m_usNetworkId;
    if (id == MXActorEntry::kNoNetworkId)
        return MXActorEntry::kNoNetworkId;
    // A child sharing its root's id must not end the root's registration.
    bool registered = false;
    for (auto& [peer, state] : m_aPeers)
    {
        auto it = state->m_IdMap.find(id);
        // Only an id map entry that points at this very actor counts.
        registered |= it != state->m_IdMap.end() && it->second == entry;
    }
    if (!registered)
        return MXActorEntry::kNoNetworkId;
    // Index 0 is the null peer and gets no message; the others are told that the id is gone.
    if (entry->m_eNetworkMode == ACTOR_NETWORK_AUTHORITY)
        for (size_t i = 1; i < m_aPeers.size(); ++i)
            m_aPeers[i].second->m_ausPendingDestroyed.push_back(id);
    RemoveFromIdMaps(entry, id);
    ForgetSentRecords(id);
    // The record is reset so that a later actor with the same id does not inherit its state. The
    // list may be shorter than the id, hence the test.
    if (id < m_aRecords.size())
        m_aRecords[id] = tReplicationRecord();
    return id;
}

bool MXWorldImpl::HandleInput(MXInputState* input)
{
    // Over a copy: a code may change the list while it handles the input, and every actor listed when
    // the delivery began still gets its call unless it left the list meanwhile. The copy's storage is
    // kept between frames (moved out, so a nested delivery gets its own).
    std::vector<MXActorEntry*> listed = std::move(m_apInputSnapshot);
    listed.assign(m_apInputList.begin(), m_apInputList.end());
    bool handled = false;
    for (MXActorEntry* entry : listed)
    {
        // An actor off the list may already be gone.
        if (std::find(m_apInputList.begin(), m_apInputList.end(), entry) == m_apInputList.end())
            continue;
        // Every code gets the input, even after an earlier one has handled it. The size is read
        // again on each pass, so a code list that grows meanwhile is followed.
        for (size_t c = 0; c < entry->m_apActorCodes.size(); ++c)
            handled |= entry->m_apActorCodes[c]->HandleInput(input);
    }
    // Emptied but with its storage kept, then handed back for the next frame.
    listed.clear();
    m_apInputSnapshot = std::move(listed);
    return handled;
}

const char* MXWorldImpl::GetWorldName() const
{
    return m_pWorldData ? m_pWorldData->m_strName.c_str() : "";
}

void MXWorldImpl::AddToInputList(MXActorEntry* entry)
{
    // HandleInput calls all codes of a listed actor, so a second listing would deliver each input
    // twice.
    if (std::find(m_apInputList.begin(), m_apInputList.end(), entry) != m_apInputList.end())
    {
        MXWarning(
            "Actor '%s' tried to add itself multiple times to the input list - possibly caused by having "
            "multiple actor code objects consume input",
            entry->m_pEntryData ? entry->m_pEntryData->m_strName.c_str() : "");
        return;
    }
    m_apInputList.push_back(entry);
}

void MXWorldImpl::RemoveFromInputList(MXActorEntry* entry)
{
    WorldImplEraseFirst(m_apInputList, entry);
}

// Destruction is deferred: the actor stays valid and listed until the next Update, while the
// update steps pass over it by its flag. The flag also keeps it from entering the queue twice,
// which would free it twice.
void MXWorldImpl::QueueActorDestruction(MXActorEntry* entry)
{
    if (!entry || entry->m_bDestructionQueued)
        return;
    entry->m_bDestructionQueued = true;
    m_apDestructionQueue.push_back(entry);
}

void MXWorldImpl::ProcessDestructionQueue()
{
    if (m_apDestructionQueue.empty())
        return;
    // Entries queued from here on wait for the next update.
    std::vector<MXActorEntry*> queue;
    queue.swap(m_apDestructionQueue);
    for (MXActorEntry* entry : queue)
    {
        // Out of the lists and id maps first, so code that runs during the teardown no longer
        // finds the actor by id.
        RemoveActorEntry(entry);
        entry->Teardown();
        delete entry;
    }
}

// Returns the next id that no peer has registered. The counter moves on before each try and wraps,
// so a freed id is normally reused only after a full round: with a capacity of 1024, 1023 is
// followed by 0. The prefix is added on top of the counter.
uint16_t MXWorldImpl::GetNetworkActorId()
{
    // Ids are handed out without platform services too: local tools and tests look actors up by them.
    const uint16_t capacity = GetNetworkIdCapacity();
    for (uint32_t tries = 0; tries < capacity; ++tries)
    {
        m_usNetworkIdCounter = static_cast<uint16_t>((m_usNetworkIdCounter + 1) % capacity);
        const uint16_t id = static_cast<uint16_t>(m_usNetworkIdCounter | m_usNetworkIdPrefix);
        if (!GetActorByNetworkId(id))
            return id;
    }
    MXFatal("No network actor ids left - more than %i active network actors - this should NEVER happen",
            static_cast<int>(capacity));
}

// Looks through the maps of all peers, the null peer included, and returns the first actor found.
// Null means no actor, or the reserved kNoNetworkId.
MXActorEntry* MXWorldImpl::GetActorByNetworkId(uint16_t id)
{
    if (id == MXActorEntry::kNoNetworkId)
        return nullptr;
    for (auto& [peer, state] : m_aPeers)
    {
        auto it = state->m_IdMap.find(id);
        if (it != state->m_IdMap.end() && it->second)
            return it->second;
    }
    return nullptr;
}

// Matches the exact type only: asking for a base class does not find a code of a derived one. With
// several of the same type the first created wins.
MXWorldCode* MXWorldImpl::GetWorldCode(const MXTypeInfo* type)
{
    for (MXWorldCode* code : m_apWorldCodes)
        if (code->GetType() == type)
            return code;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Update windows and areas

bool MXWorldImpl::IsWindowInUse(uint32_t index) const
{
    return index < m_aUpdateWindows.size() && !IsFreeWindow(m_aUpdateWindows[index]);
}

uint32_t MXWorldImpl::CountWindowsInUse() const
{
    // Slots are never removed, only marked free and listed for reuse: 5 slots with 2 on the free
    // list are 3 windows in use.
    return static_cast<uint32_t>(m_aUpdateWindows.size() - m_aulFreeWindows.size());
}

// One bit per window that contains the point: inside windows 0 and 3 the mask is 1 + 8 = 9.
// Without windows all bits are set, so nothing is restricted; with windows, a point outside all of
// them gets 0. Indices from kWindowBits on share bits with lower ones.
uint64_t MXWorldImpl::GetUpdateRegionMask(const MXVector3& point) const
{
    if (CountWindowsInUse() == 0)
        return ~uint64_t(0);
    uint64_t mask = 0;
    for (uint32_t i = 0; i < m_aUpdateWindows.size(); ++i)
        if (!IsFreeWindow(m_aUpdateWindows[i]) && Contains(m_aUpdateWindows[i], point))
            mask |= uint64_t(1) << (i % kWindowBits);
    return mask;
}

// Returns an index that stays valid until ResetUpdateRegion. The slot freed last is reused first,
// so an index must not be kept after its window was reset.
uint32_t MXWorldImpl::AddUpdateWindow(const MXAABB& box)
{
    // Makes the next Update recompute the masks of the awake actors.
    m_bWindowsChanged = true;
    if (m_aulFreeWindows.empty())
    {
        m_aUpdateWindows.push_back(box);
        return static_cast<uint32_t>(m_aUpdateWindows.size() - 1);
    }
    const uint32_t index = m_aulFreeWindows.back();
    m_aulFreeWindows.pop_back();
    m_aUpdateWindows[index] = box;
    return index;
}

void MXWorldImpl::ResetUpdateRegion(uint32_t windowIndex)
{
    // Catches a second reset too, as the slot already carries the free mark then; listing it twice
    // would hand one index to two windows.
    if (!IsWindowInUse(windowIndex))
        MXFatal("Tried to reset update window %u, which is not in use", windowIndex);
    m_aUpdateWindows[windowIndex] =
        MXAABB(MXVector3(FLT_MAX, FLT_MAX, FLT_MAX), MXVector3(FLT_MAX, FLT_MAX, FLT_MAX));
    m_aulFreeWindows.push_back(windowIndex);
    m_bWindowsChanged = true;
}

// Turns the box into the mask of windows it overlaps, which decides who is updated. Adding or
// resetting a window does not recompute that mask; a new call does.
void MXWorldImpl::SetActiveUpdateRegion(const MXAABB& box)
{
    m_ActiveUpdateRegion = box;
    const uint32_t inUse = CountWindowsInUse();
    if (inUse == 0)
    {
        // Without windows everything counts as active.
        m_uqActiveWindowMask = ~uint64_t(0);
        return;
    }
    uint64_t mask = 0;
    for (uint32_t i = 0; i < m_aUpdateWindows.size(); ++i)
    {
        if (IsFreeWindow(m_aUpdateWindows[i]))
            continue;
        if (i >= kWindowBits)
            MXWarning("World update cannot distinguish update windows as needed. We have %u windows active.",
                      inUse);
        if (Overlaps(m_aUpdateWindows[i], box))
            mask |= uint64_t(1) << (i % kWindowBits);
    }
    m_uqActiveWindowMask = mask;
}

void MXWorldImpl::GetUpdateWindows(std::vector<std::pair<MXAABB, uint32_t>>& out) const
{
    for (uint32_t i = 0; i < m_aUpdateWindows.size(); ++i)
        if (!IsFreeWindow(m_aUpdateWindows[i]))
            out.emplace_back(m_aUpdateWindows[i], i);
}

// Moves the point into the box around all used windows, one unit inside its faces. A gap between
// two windows is not excluded, and without windows the point stays as it is.
void MXWorldImpl::ClampToUpdateWindows(MXVector3& point) const
{
    MXAABB all;
    for (const MXAABB& window : m_aUpdateWindows)
        if (!IsFreeWindow(window))
            all.AddBox(window);
    if (CountWindowsInUse() == 0)
        return;
    // From 0 to 100 a value of 150 becomes 99. The inner maximum covers boxes narrower than 2
    // units: from 0 to 1.5 both limits become 1, where std::clamp would otherwise get a lower
    // limit above the upper one.
    point.x = std::clamp(point.x, all.m_vMin.x + 1.0f, std::max(all.m_vMin.x + 1.0f, all.m_vMax.x - 1.0f));
    point.y = std::clamp(point.y, all.m_vMin.y + 1.0f, std::max(all.m_vMin.y + 1.0f, all.m_vMax.y - 1.0f));
    point.z = std::clamp(point.z, all.m_vMin.z + 1.0f, std::max(all.m_vMin.z + 1.0f, all.m_vMax.z - 1.0f));
}

void MXWorldImpl::AddArea(const MXVector4& rectangle, const uint8_t flags[4])
{
    // The rectangle holds the least x and z in x and y, and the greatest x and z in z and w. Flags
    // sit at the same index of a second list, so both must always grow and empty together.
    m_aAreas.push_back(rectangle);
    m_aAreaFlags.push_back({flags[0], flags[1], flags[2], flags[3]});
}

void MXWorldImpl::ClearAreas()
{
    m_aAreas.clear();
    m_aAreaFlags.clear();
}

// Picks the area whose centre is nearest, even if the point lies outside it. Squared distances are
// enough for comparing: for centres at x 0 and 100 and a point at 60 these are 3600 and 1600, so
// the second wins. On a tie the earlier area stays.
uint32_t MXWorldImpl::FindAreaIndex(float x, float z) const
{
    uint32_t best = kNoArea;
    float bestDistance = 0.0f;
    for (uint32_t i = 0; i < m_aAreas.size(); ++i)
    {
        const MXVector4& r = m_aAreas[i];
        const float dx = (r.x + r.z) * 0.5f - x;
        const float dz = (r.y + r.w) * 0.5f - z;
        const float distance = dx * dx + dz * dz;
        if (best == kNoArea || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void MXWorldImpl::GetAreaFlags(uint32_t index, uint8_t flags[4]) const
{
    // An index past the end, kNoArea among them, leaves the caller's flags untouched.
    if (index >= m_aAreaFlags.size())
        return;
    for (int i = 0; i < 4; ++i)
        flags[i] = m_aAreaFlags[index][i];
}

void MXWorldImpl::GetAreaBoxes(std::vector<MXAABB>& out) const
{
    // Areas have no height of their own, so each box gets a fixed span from -50 to 50.
    for (const MXVector4& r : m_aAreas)
        out.emplace_back(MXVector3(r.x, -50.0f, r.y), MXVector3(r.z, 50.0f, r.w));
}

// Shifts the rectangle back towards the area nearest to the point. Opposite edges always move by
// the same amount, so its size is kept. Bit 2 of the axis flags enables z and bit 1 enables x.
void MXWorldImpl::ClampToArea(MXVector4& rectangle, const MXVector3& point, uint32_t axisFlags) const
{
    const uint32_t index = FindAreaIndex(point.x, point.z);
    if (index == kNoArea)
        return;
    const MXVector4& area = m_aAreas[index];
    const std::array<uint8_t, 4>& flags = m_aAreaFlags[index];
    const float centreX = (area.x + area.z) * 0.5f;
    // Share of the overshoot that is taken back at an edge without its flag, by the distance from
    // the point to the middle of that edge: 0.5 below 400, 1 from 1000 on, linear between. At 700
    // it is 0.5 + 0.5 * 300 / 600 = 0.75.
    auto softness = [&](float edgeZ)
    {
        const float dx = centreX - point.x;
        const float dz = edgeZ - point.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d < 400.0f)
            return 0.5f;
        if (d < 1000.0f)
            return 0.5f + 0.5f * (d - 400.0f) / 600.0f;
        return 1.0f;
    };
    if (axisFlags & 2)
    {
        if (rectangle.y < area.y)
        {
            // With the area's edge at 100 and the rectangle's at 60, a flagged edge shifts by 40
            // to 100. An unflagged one at softness 0.75 shifts by 30 to 90.
            const float shift = (area.y - rectangle.y) * (flags[1] ? 1.0f : softness(area.y));
            rectangle.y += shift;
            rectangle.w += shift;
        }
        // Tests the rectangle as moved above, so if it is too long for the area this edge has the
        // last word.
        if (rectangle.w > area.w)
        {
            const float shift = (rectangle.w - area.w) * (flags[0] ? 1.0f : softness(area.w));
            rectangle.y -= shift;
            rectangle.w -= shift;
        }
    }
    if (axisFlags & 1)
    {
        // Unlike on z, an x edge without its flag does not hold the rectangle at all.
        if (flags[2] && rectangle.x < area.x)
        {
            const float shift = area.x - rectangle.x;
            rectangle.x += shift;
            rectangle.z += shift;
        }
        if (flags[3] && rectangle.z > area.z)
        {
            const float shift = rectangle.z - area.z;
            rectangle.x -= shift;
            rectangle.z -= shift;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// The update

void MXWorldImpl::Update(float dt)
{
    // Before anything else, even when updates are off: the job writes actors' intervals.
    WaitForSchedulingJob();
    if (!m_bUpdateEnabled)
        return;
    MXMemoryManager::AreaOverride area(MXMemoryManager::ALLOC_CPU, EnsureWorldMemoryArea());

    // Comes after the wait and before any list is walked: the job may still read the actors
    // before, and the steps below then meet no freed ones.
    ProcessDestructionQueue();
    if (m_bWindowsChanged)
    {
        m_bWindowsChanged = false;
        for (MXActorEntry* actor : m_apAwakeActors)
        {
            if (actor->m_bNoUpdateRegion)
                continue;
            const uint64_t mask = GetUpdateRegionMask(actor->m_vPosition);
            // Counts real changes of windows for actors simulated here; replicas get the new mask
            // without being counted.
            if (mask != actor->m_ulUpdateRegionMask && !actor->IsReplica())
                ++actor->m_usRegionChangeCount;
            actor->m_ulUpdateRegionMask = mask;
        }
    }
    for (MXWorldCode* code : m_apWorldCodes)
        code->PreUpdate(dt);
    // Before the swap below, so that woken actors take part in this very update.
    CheckForActorWakeup();

    // The awake list becomes this frame's work list and starts again empty. UpdateActorCode puts
    // back those that stay awake, and actors created meanwhile are appended to the new list
    // without disturbing the walk over the old one.
    m_apUpdateList.swap(m_apAwakeActors);
    m_apAwakeActors.clear();
    m_apHierarchyList.clear();
    UpdateActorCode(m_apUpdateList, m_apHierarchyList, dt);
    for (MXWorldCode* code : m_apWorldCodes)
        code->Update(dt);
    UpdateComponents(m_apUpdateList, m_apHierarchyList, dt);
    for (MXWorldCode* code : m_apWorldCodes)
        code->Update_PostActorComponents(dt);
    // Asked for again each frame until a session is found; the sync can then run in the same
    // frame.
    if (!m_pSession)
        FindNetworkSession();
    if (m_pSession)
        NetworkSync(dt);
}

// Wakes the actors in the buckets of all active windows. One actor may sit in several buckets, so
// waking it nulls all its slots and the later buckets pass over them.
void MXWorldImpl::CheckForActorWakeup()
{
    if (!s_bHibernationEnabled)
        return;
    for (uint32_t window = 0; window < kWindowBits; ++window)
    {
        if (!(m_uqActiveWindowMask & (uint64_t(1) << window)) || m_aapHibernationBuckets[window].empty())
            continue;
        for (MXActorEntry* actor : m_aapHibernationBuckets[window])
        {
            if (!actor)
                continue;
            if (!actor->m_bHibernating)
                MXFatal("Found a non-hibernating actor entry inside the hibernation cache");
            actor->SetHibernating(false);
            // Time spent asleep is not caught up, but at least one frame counts as waited.
            // UpdateActorCode adds the current one, so a first step covers two frames or more.
            actor->m_uiFramesSinceUpdate = std::max(actor->m_uiFramesSinceUpdate, 1u);
            m_apAwakeActors.push_back(actor);
            for (const MXActorEntry::tHibernationSlot& slot : actor->m_aHibernationSlots)
                m_aapHibernationBuckets[slot.m_ucWindow][slot.m_usSlot] = nullptr;
            actor->m_aHibernationSlots.clear();
        }
        // All slots are null by now and no actor remembers a position in this bucket, so it can be
        // emptied.
        m_aapHibernationBuckets[window].clear();
    }
}

// Files a sleeping actor anew under its present mask. The old slots are given up first, since a
// stale slot would later null a position that belongs to another actor.
void MXWorldImpl::MoveHibernation(MXActorEntry* actor)
{
    for (const MXActorEntry::tHibernationSlot& slot : actor->m_aHibernationSlots)
        m_aapHibernationBuckets[slot.m_ucWindow][slot.m_usSlot] = nullptr;
    actor->m_aHibernationSlots.clear();
    Hibernate(actor, actor->m_ulUpdateRegionMask);
}

// Enters the actor in the bucket of each window in the mask; bits without a window slot are
// ignored. It does not touch the awake list: the caller has to keep the actor out of it.
void MXWorldImpl::Hibernate(MXActorEntry* actor, uint64_t mask)
{
    actor->SetHibernating(true);
    const uint32_t windows = std::min<uint32_t>(static_cast<uint32_t>(m_aUpdateWindows.size()), kWindowBits);
    for (uint32_t i = 0; i < windows; ++i)
    {
        if (!(mask & (uint64_t(1) << i)))
            continue;
        // The size before the push is the position the actor gets: in a bucket of 4 it is slot 4.
        // This is what lets others null the entry without a search.
        actor->m_aHibernationSlots.push_back(
            {static_cast<uint8_t>(i), static_cast<uint16_t>(m_aapHibernationBuckets[i].size())});
        m_aapHibernationBuckets[i].push_back(actor);
    }
}

// Steps actor codes in three passes. The first steps independent actors and sets those with a
// parent aside, the second collects the parented ones into groups under their topmost pending
// ancestor, and the third steps each group together. m_iLastUpdateFrame equal to the counter means
// an actor is dealt with for this frame, which all three passes rely on.
void MXWorldImpl::UpdateActorCode(std::vector<MXActorEntry*>& list, std::vector<MXActorEntry*>& hierarchy,
                                  float dt)
{
    ++m_ulUpdateCounter;
    const int32_t counter = static_cast<int32_t>(m_ulUpdateCounter);
    m_apChildren.clear();

    for (MXActorEntry* actor : list)
    {
        // Outside the active windows an actor sleeps, or just stays listed when hibernation is
        // off. Replicas go on regardless.
        if (!IsInsideActiveWindows(actor) && !actor->IsReplica())
        {
            if (s_bHibernationEnabled)
            {
                if (actor->m_bHibernating)
                    MXFatal("We shouldn't have a non-hibernating actor at this point - please ask an engine "
                            "programmer to look at this!");
                Hibernate(actor, actor->m_ulUpdateRegionMask);
            }
            else
                m_apAwakeActors.push_back(actor);
            actor->m_iLastUpdateFrame = counter;
            continue;
        }
        if (actor->m_bHibernating)
            actor->SetHibernating(false);
        ++actor->m_uiFramesSinceUpdate;
        m_apAwakeActors.push_back(actor);
        // Queued and frozen actors count as dealt with, without running their codes.
        if (actor->m_bDestructionQueued || actor->m_bFrozen)
            actor->m_iLastUpdateFrame = counter;
        else if (actor->m_pParent)
            m_apChildren.push_back(actor);
        else if (s_bActorSchedulingEnabled && actor->m_uiUpdateInterval > 0 && !actor->m_bNoUpdateRegion)
        {
            // Skipped: the frames add up for the next step.
        }
        else
        {
            actor->m_iLastUpdateFrame = counter;
            if (!actor->m_apActorCodes.empty())
                actor->UpdateActorCodes(static_cast<float>(actor->m_uiFramesSinceUpdate) * dt);
        }
    }

    // Children update with their hierarchy, at the pace of its top.
    for (uint32_t g = 0; g < m_ulGroupCount; ++g)
        m_aGroups[g].second.clear();
    m_ulGroupCount = 0;
    bool anyHibernated = false;
    for (MXActorEntry* child : m_apChildren)
    {
        m_apChain.clear();
        m_apChain.push_back(child);
        MXActorEntry* next = child->m_pParent;
        // Climbs until there is no parent, the parent is being destroyed, or it was already dealt
        // with this frame. The last actor taken is the top of the chain.
        while (m_apChain.size() <= kMaxChainLength && next && !next->m_bDestructionQueued &&
               next->m_iLastUpdateFrame != counter)
        {
            m_apChain.push_back(next);
            next = next->m_pParent;
        }
        uint32_t interval = child->m_uiUpdateInterval;
        // Takes the smallest interval among the members below the top: with 3 for the child, 1 for
        // the middle and 5 for the top, the result is 1. It then replaces the top's own value.
        for (size_t i = 0; i + 1 < m_apChain.size(); ++i)
            interval = std::min(interval, m_apChain[i]->m_uiUpdateInterval);
        // The walk ended below a parent that is still alive, normally one already dealt with this
        // frame, so the chain runs now too.
        if (next && !next->m_bDestructionQueued)
            interval = 0;

        bool chainHibernates = false;
        for (MXActorEntry* member : m_apChain)
            chainHibernates |= member->m_bHibernating;
        if (s_bHibernationEnabled && chainHibernates && !child->IsReplica())
        {
            // The child sleeps under its parent's mask, so that it wakes with the windows of its
            // parent.
            Hibernate(child, child->m_pParent ? child->m_pParent->m_ulUpdateRegionMask
                                              : child->m_ulUpdateRegionMask);
            anyHibernated = true;
            continue;
        }
        MXActorEntry* top = m_apChain.back();
        top->m_uiUpdateInterval = interval;
        uint32_t g = 0;
        // Chains with the same top share a group, found by a linear search or opened at the end.
        while (g < m_ulGroupCount && m_aGroups[g].first != top)
            ++g;
        if (g == m_ulGroupCount)
        {
            if (g == m_aGroups.size())
                m_aGroups.emplace_back();
            m_aGroups[g].first = top;
            ++m_ulGroupCount;
        }
        // All but the top, child first. Members can appear more than once: children A and B under
        // M, which is under T, give A, M and B, M.
        m_aGroups[g].second.insert(m_aGroups[g].second.end(), m_apChain.begin(), m_apChain.end() - 1);
    }
    // These children were put on the awake list in the first pass. They are removed in one go
    // after the loop, as an actor must not be both awake and in a bucket.
    if (anyHibernated)
        std::erase_if(m_apAwakeActors, [](MXActorEntry* actor) { return actor->m_bHibernating; });

    for (uint32_t g = 0; g < m_ulGroupCount; ++g)
    {
        MXActorEntry* top = m_aGroups[g].first;
        for (MXActorEntry* member : m_aGroups[g].second)
            member->m_uiUpdateInterval = top->m_uiUpdateInterval;
        // A group still counting down is skipped as a whole, its members included.
        if (s_bActorSchedulingEnabled && top->m_uiUpdateInterval != 0 && !top->m_bNoUpdateRegion)
            continue;
        top->m_iLastUpdateFrame = counter;
        // Tops and members listed here get their components stepped by UpdateComponents, replicas
        // and frozen ones being listed as well though their codes do not run.
        hierarchy.push_back(top);
        if (!top->IsReplica() && !top->m_bFrozen)
            top->UpdateActorCodes(static_cast<float>(top->m_uiFramesSinceUpdate) * dt);
        for (MXActorEntry* member : m_aGroups[g].second)
        {
            // Skips the repeats that shared ancestors cause, so each member runs once per frame.
            if (member->m_iLastUpdateFrame == counter)
                continue;
            member->m_iLastUpdateFrame = counter;
            hierarchy.push_back(member);
            if (!member->IsReplica() && !member->m_bFrozen)
                member->UpdateActorCodes(static_cast<float>(member->m_uiFramesSinceUpdate) * dt);
        }
    }
}

// Steps components after the codes: first replicas and actors without a parent, then replicas that
// ride others, then the hierarchies found by UpdateActorCode. At the end it starts the computation
// of the next intervals.
void MXWorldImpl::UpdateComponents(std::vector<MXActorEntry*>& list, std::vector<MXActorEntry*>& hierarchy,
                                   float dt)
{
    m_apRiders.clear();
    for (MXActorEntry* actor : list)
    {
        if (actor->m_bDestructionQueued || actor->m_bFrozen)
            continue;
        if (actor->IsReplica())
        {
            // A replica riding another stands where its carrier stands this frame: it waits for the carrier.
            if (IsRidingReplica(actor))
                m_apRiders.push_back(actor);
            else
                AdvanceReplica(actor, dt);
            continue;
        }
        if (!IsInsideActiveWindows(actor))
            continue;
        if (s_bActorSchedulingEnabled && actor->m_uiUpdateInterval > 0 && !actor->m_bNoUpdateRegion)
        {
            // Counts down once per frame. With an interval of 2 the actor is passed over on two
            // frames and stepped on the third, with 3 frames' worth of time.
            --actor->m_uiUpdateInterval;
            continue;
        }
        if (!actor->m_pParent)
        {
            actor->UpdateComponents(static_cast<float>(actor->m_uiFramesSinceUpdate) * dt);
            // Zero marks the actor as stepped: the hierarchy loop below will not step it again,
            // and ComputeUpdateIntervals picks it for a new interval.
            actor->m_uiFramesSinceUpdate = 0;
        }
    }
    for (MXActorEntry* actor : m_apRiders)
        AdvanceReplica(actor, dt);
    for (MXActorEntry* actor : hierarchy)
    {
        if (actor->m_bDestructionQueued)
            continue;
        // Replicas take the plain frame time, as their waited frames are not added up here.
        if (actor->IsReplica())
            actor->UpdateComponents(dt);
        else if (actor->m_uiFramesSinceUpdate > 0)
        {
            actor->UpdateComponents(static_cast<float>(actor->m_uiFramesSinceUpdate) * dt);
            actor->m_uiFramesSinceUpdate = 0;
        }
    }

    // A large frame's intervals are computed off this thread; the next update waits for them.
    MXJobSystem* jobSystem = GetJobSystem();
    // Small lists, and any list without a job system, are handled at once on this thread.
    if (!jobSystem || list.size() < s_ulInlineSchedulingActors)
    {
        m_LastSchedulingThread = std::this_thread::get_id();
        ComputeUpdateIntervals(list);
        return;
    }
    // Filling the job again is possible because Update waited for its previous run first.
    m_pScheduleJob->m_apEntries.assign(list.begin(), list.end());
    m_pScheduleJob->SetJobGroupId(m_ulJobGroup);
    m_pScheduleJob->SetThreadHint(0);
    jobSystem->AddJob(m_pScheduleJob, true);
    // Tells the next Update, or the destructor, to wait before it touches or frees the actors the
    // job works on.
    m_bScheduleJobQueued = true;
}
