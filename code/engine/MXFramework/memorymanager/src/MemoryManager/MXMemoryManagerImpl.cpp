/*
 * Keeps one shared manager whose own record, root area and bookkeeping live in a single page
 * block. Init builds and publishes it; the root area then supplies the memory for area records,
 * names, strategies and thread data, which are constructed in place. CreateMemoryArea layers
 * strategies over memory supplied by the caller and enters the area in a table indexed by id,
 * which the lookups by id, name and address read. Each thread also has a stack of area ids per
 * allocation type, which the scope classes push on entry and pop on exit.
 */
#include "MemoryManager/MXMemoryManagerImpl.h"

#include "Foundation/MXError.h"
#include "Foundation/MXPageBlock.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "MemoryManager/MXAllocationStrategy_CriticalSectionWrapper.h"
#include "MemoryManager/MXAllocationStrategy_MemLeakTrackerWrapper.h"
#include "MemoryManager/MXAllocationStrategy_ShearFreelist.h"
#include "MemoryManager/MXMemoryAreaImpl.h"

#include <cstdlib>
#include <cstring>
#include <new>

// GCC says it builds with the address sanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define MX_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define MX_LEAK_CHECKED 1
#endif
#endif
#if defined(MX_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
constexpr uint32_t kBookkeepingAlignment = 16;
constexpr int32_t kStatisticsPageSize = 35;

// Works only for powers of two; 35 at alignment 16 gives 50 & ~15 = 48.
constexpr uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// The block holds, in order, the manager, the root area, its free list and the root memory. The
// first three have fixed places because the root area cannot allocate its own record.
constexpr uint32_t kRootAreaOffset = AlignUp(sizeof(MXMemoryManagerImpl), kBookkeepingAlignment);
constexpr uint32_t kRootStrategyOffset =
    kRootAreaOffset + AlignUp(sizeof(MXMemoryAreaImpl), kBookkeepingAlignment);
constexpr uint32_t kRootMemoryOffset =
    kRootStrategyOffset + AlignUp(sizeof(MXAllocationStrategy_ShearFreelist), kBookkeepingAlignment);

void CheckAllocType(int32_t allocType)
{
    if (allocType < 0 || allocType >= MXMemoryManager::kAllocTypeCount)
        MXFatalOn("MemoryManager", "Invalid allocation type %i", allocType);
}
} // namespace

// Area ids of one allocation type; 256 in place, on the heap beyond that.
class MXOverrideStack
{
public:
    MXOverrideStack() = default;
    MXOverrideStack(const MXOverrideStack&) = delete;
    MXOverrideStack& operator=(const MXOverrideStack&) = delete;

    bool IsEmpty() const { return m_ulCount == 0; }
    uint32_t Top() const { return Data()[m_ulCount - 1]; }
    void Pop() { --m_ulCount; }
    void Push(uint32_t id)
    {
        // The 257th push moves the ids to a heap array of 512. They must be copied before
        // m_pulHeap changes, since Data() picks its source by that pointer.
        if (m_ulCount == m_ulCapacity)
        {
            auto grown = std::make_unique<uint32_t[]>(m_ulCapacity * 2);
            std::memcpy(grown.get(), Data(), m_ulCount * sizeof(uint32_t));
            m_pulHeap = std::move(grown);
            m_ulCapacity *= 2;
        }
        Data()[m_ulCount++] = id;
    }

private:
    uint32_t* Data() { return m_pulHeap ? m_pulHeap.get() : m_aulInline; }
    const uint32_t* Data() const { return m_pulHeap ? m_pulHeap.get() : m_aulInline; }

    uint32_t m_aulInline[256];
    std::unique_ptr<uint32_t[]> m_pulHeap;
    uint32_t m_ulCount = 0;
    uint32_t m_ulCapacity = 256;
};

// Per-thread override stacks, allocated from the root area.
struct tMemoryManagerThreadData
{
    explicit tMemoryManagerThreadData(uint8_t creatorThread) : m_bCreatorThread(creatorThread) {}

    uint8_t m_bCreatorThread;
    MXOverrideStack m_aStacks[MXMemoryManager::kAllocTypeCount];
};

namespace
{
// Set by the constructor on the creating thread; elsewhere null until the thread first pushes an
// override or calls AllocateSystem. A plain pointer runs nothing at thread exit, so the record
// keeps its root memory until ReleaseThreadData is called on that thread.
thread_local tMemoryManagerThreadData* t_pThreadData = nullptr;
}

const char* MXGetAllocTypeName(int32_t allocType)
{
    static constexpr const char* kNames[] = {"ALLOC_CPU", "[NONE]"};
    static_assert(std::size(kNames) == MXMemoryManager::kAllocTypeCount + 1);
    return allocType >= 0 && allocType < int32_t(std::size(kNames)) ? kNames[allocType] : "[ERROR]";
}

size_t MXFnv1Hash::operator()(const std::string& text) const
{
    uint32_t hash = 0x811C9DC5u;
    for (unsigned char c : text)
    {
        // Multiplying before the xor makes this FNV-1; the other order, FNV-1a, gives different
        // hashes. Reading unsigned chars keeps bytes from 0x80 up from being sign-extended into
        // the upper bits.
        hash *= 16777619u;
        hash ^= c;
    }
    return hash;
}

// --- Creation --------------------------------------------------------------------------------------------

MXMemoryManager* MXMemoryManager::Init()
{
    // Kept for the life of the process: a cell without holders would be re-created empty.
    static auto* s_pCell = new MXSharedMemoryPtr<MXMemoryManagerImpl>(MXMemoryManagerImpl::kCellTypeKey,
                                                                      MXMemoryManagerImpl::kCellGroupKey);
    if (MXMemoryManagerImpl* manager = s_pCell->Get())
        return manager;

    // Kept for the life of the process. Its bookkeeping uses little of it: on the heap's huge pages its first
    // records would zero 2 MiB.
    void* block = MXPageBlock(MXMemoryManagerImpl::kBlockSize, MXPageBlock::ePageSize::Small).Release();
    if (!block)
        MXFatalOn("MemoryManager", "Failed to allocate %i bytes to initialize memory manager",
                  int(MXMemoryManagerImpl::kBlockSize));
#if defined(MX_LEAK_CHECKED)
    // Outside the heap the leak checker looks only where it is told, and the records here hold heap blocks.
    __lsan_register_root_region(block, MXMemoryManagerImpl::kBlockSize);
#endif
    auto* manager = new (block) MXMemoryManagerImpl(block, MXMemoryManagerImpl::kBlockSize);
    // The constructor leaves this thread's stacks empty, so the root area is pushed here; other
    // threads get theirs in EnsureThreadData.
    manager->PushMemoryAreaOverride(ALLOC_CPU, kRootArea);
    // The lock goes on before Set makes the manager visible to other callers, so only this thread
    // uses the root free list unlocked.
    manager->WrapRootStrategy();
    s_pCell->Set(manager);
    return manager;
}

MXMemoryManagerImpl::MXMemoryManagerImpl(void* block, uint32_t blockSize)
{
    if (static_cast<void*>(this) != block)
        MXFatalOn("MemoryManager", "Memory manager wasn't constructed in the base memory block!");

    // Ids are taken from the end of this list, so filling it downwards hands out 1 first. Id 0
    // never enters it.
    for (uint32_t id = kMaxAreas - 1; id >= 1; --id)
        m_aulFreeIds[m_ulFreeIdCount++] = id;

    uint8_t* base = static_cast<uint8_t*>(block);
    uint8_t* rootMemory = base + kRootMemoryOffset;
    const uint32_t rootSize = blockSize - kRootMemoryOffset;
    // The area comes before its strategy because the strategy keeps a pointer to it and writes its
    // id into headers. The thread data comes after both, since it is allocated from the root area.
    m_pRootArea = new (base + kRootAreaOffset)
        MXMemoryAreaImpl(rootMemory, base + blockSize, "[ROOT]", kRootArea, ALLOC_CPU, rootSize);
    m_pRootArea->SetAllocationStrategy(new (base + kRootStrategyOffset) MXAllocationStrategy_ShearFreelist(
        rootMemory, rootSize, m_pRootArea));
    m_apAreas[kRootArea] = m_pRootArea;

    t_pThreadData =
        new (AllocFromRoot(sizeof(tMemoryManagerThreadData), "thread data")) tMemoryManagerThreadData(1);
}

MXMemoryManagerImpl::~MXMemoryManagerImpl() = default;

void MXMemoryManagerImpl::WrapRootStrategy()
{
    void* memory = AllocFromRoot(sizeof(MXAllocationStrategy_CriticalSectionWrapper), "the root area's lock");
    m_pRootArea->SetAllocationStrategy(
        new (memory) MXAllocationStrategy_CriticalSectionWrapper(m_pRootArea->GetAllocationStrategy()));
}

void* MXMemoryManagerImpl::AllocFromRoot(uint32_t size, const char* what)
{
    void* memory = m_pRootArea->Alloc(size, kBookkeepingAlignment);
    if (!memory)
        MXFatalOn("MemoryManager", "The root memory area has no room for %s (%i bytes)", what, int(size));
    return memory;
}

// --- System memory and sizes -------------------------------------------------------------------------------

void* MXMemoryManagerImpl::AllocateSystem(uint32_t size, int32_t alignment)
{
    EnsureThreadData();
    // As the aligned allocator of the C runtime: a power of two, at least the pointer size here.
    if (alignment <= 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    void* memory = nullptr;
    const size_t effective = std::max<size_t>(size_t(alignment), sizeof(void*));
    return posix_memalign(&memory, effective, size) == 0 ? memory : nullptr;
}

bool MXMemoryManagerImpl::FreeSystem(void* pointer)
{
    std::free(pointer);
    return true;
}

// Finds the owner by scanning the ranges or by the id in the header, then asks it for the size;
// without an owner the result is 0. The header lies in the four bytes before the pointer, so that
// way needs the start of a block.
uint32_t MXMemoryManagerImpl::GetAllocationSize(const void* pointer, bool searchByRange)
{
    if (!pointer)
        return 0;
    MXMemoryArea* owner = nullptr;
    if (searchByRange)
    {
        // Where ranges overlap, the highest slot wins. Ids are handed out lowest first, so an area
        // carved out of an older one is met before its parent.
        for (int32_t slot = kMaxAreas - 1; slot >= 0 && !owner; --slot)
        {
            MXMemoryArea* area = m_apAreas[slot];
            void* begin;
            void* end;
            if (!area)
                continue;
            area->GetRange(begin, end);
            if (pointer >= begin && pointer < end)
                owner = area;
        }
    }
    else
    {
        const uint32_t header = MXAllocationStrategy_ShearFreelist::ReadHeader(pointer);
        // A header of 0x80000342 gives id 3, as the mask removes the allocated bit. Owns then
        // rejects an id that names an existing area which does not contain the pointer.
        MXMemoryArea* area = GetMemoryArea((header >> 8) & MXAllocationStrategy_ShearFreelist::kAreaIdMask);
        if (area && area->Owns(pointer))
            owner = area;
    }
    return owner ? owner->GetBlockSize(pointer) : 0;
}

// --- Overrides
// -----------------------------------------------------------------------------------------------

tMemoryManagerThreadData* MXMemoryManagerImpl::EnsureThreadData()
{
    // Every stack starts with the root area at the bottom, so a thread's first use already has an
    // override to fall back on.
    if (!t_pThreadData)
    {
        t_pThreadData =
            new (AllocFromRoot(sizeof(tMemoryManagerThreadData), "thread data")) tMemoryManagerThreadData(0);
        for (MXOverrideStack& stack : t_pThreadData->m_aStacks)
            stack.Push(kRootArea);
    }
    return t_pThreadData;
}

void MXMemoryManagerImpl::PushMemoryAreaOverride(int32_t allocType, uint32_t areaId)
{
    if (areaId == kNoArea)
        return;
    CheckAllocType(allocType);
    EnsureThreadData()->m_aStacks[allocType].Push(areaId);
}

// Overrides come off in reverse order and on the thread that pushed them, because the stacks are
// per thread. The id does not select an entry; it only confirms that the top one is the caller's.
void MXMemoryManagerImpl::PopMemoryAreaOverride(int32_t allocType, uint32_t areaId)
{
    if (areaId == kNoArea)
        return;
    CheckAllocType(allocType);
    if (!t_pThreadData)
        MXFatalOn("MemoryManager", "Missing thread data for memory manager");
    MXOverrideStack& stack = t_pThreadData->m_aStacks[allocType];
    if (stack.IsEmpty())
        MXFatalOn("MemoryManager",
                  "Tried to remove memory override for (%i,%i), but no overrides were present", allocType,
                  int(areaId));
    if (stack.Top() != areaId)
        MXFatalOn("MemoryManager",
                  "Tried to remove memory override for (%i,%i), but memory area id (%i) was found - "
                  "inconsistent stack!",
                  allocType, int(areaId), int(stack.Top()));
    stack.Pop();
}

// Creates no thread data: a thread without it gets kNoArea, not the root area.
uint32_t MXMemoryManagerImpl::GetMemoryAreaOverride(int32_t allocType)
{
    CheckAllocType(allocType);
    if (!t_pThreadData || t_pThreadData->m_aStacks[allocType].IsEmpty())
        return kNoArea;
    return t_pThreadData->m_aStacks[allocType].Top();
}

void MXMemoryManagerImpl::ReleaseThreadData()
{
    if (!t_pThreadData)
        return;
    tMemoryManagerThreadData* data = t_pThreadData;
    // Cleared first, so that a later call on this thread builds a new record instead of reaching
    // this one. The destructor is called by hand because of the placement new, and it frees any
    // heap array a stack has grown.
    t_pThreadData = nullptr;
    data->~tMemoryManagerThreadData();
    m_pRootArea->Free(data);
}

// --- Areas
// ---------------------------------------------------------------------------------------------------

MXMemoryArea* MXMemoryManagerImpl::GetMemoryArea(uint32_t areaId)
{
    // An id taken from a block header can have 23 bits, so it is checked against the table size
    // before indexing.
    return areaId < kMaxAreas ? m_apAreas[areaId] : nullptr;
}

// Null memory returns kNoArea before an id is taken. The name is copied into the root area because
// the area record keeps only the pointer.
uint32_t MXMemoryManagerImpl::CreateMemoryArea(const char* name, void* memory, uint32_t size,
                                               int32_t allocType, bool threadSafe, bool trackLeaks)
{
    if (!memory)
        return kNoArea;
    if (!name)
        MXFatalOn("MemoryManager", "No name specified for memory area!");
    if (m_ulFreeIdCount == 0)
        MXFatalOn("MemoryManager", "No free slots left for memory areas while creating memory area '%s'!",
                  name);
    const uint32_t id = m_aulFreeIds[--m_ulFreeIdCount];

    const size_t nameLength = std::strlen(name);
    char* nameCopy = static_cast<char*>(AllocFromRoot(uint32_t(nameLength + 1), "an area name"));
    std::memcpy(nameCopy, name, nameLength + 1);

    auto* area = new (AllocFromRoot(sizeof(MXMemoryAreaImpl), "an area record"))
        MXMemoryAreaImpl(memory, static_cast<uint8_t*>(memory) + size, nameCopy, id, allocType, size);
    m_apAreas[id] = area;

    void* strategyMemory =
        m_pRootArea->Alloc(sizeof(MXAllocationStrategy_ShearFreelist), kBookkeepingAlignment);
    if (!strategyMemory)
        MXFatalOn("MemoryManager", "No allocation strategy selected for memory area '%s'", name);
    MXAllocationStrategy* strategy =
        new (strategyMemory) MXAllocationStrategy_ShearFreelist(memory, size, area);
    area->SetAllocationStrategy(strategy);
    if (trackLeaks)
    {
        strategy = new (AllocFromRoot(sizeof(MXAllocationStrategy_MemLeakTrackerWrapper), "a leak tracker"))
            MXAllocationStrategy_MemLeakTrackerWrapper(strategy);
        area->SetAllocationStrategy(strategy);
    }
    // The lock goes on last so that it also covers the leak tracker, and so that overlapping calls
    // wait instead of tripping the free list's busy flag.
    if (threadSafe)
    {
        strategy = new (AllocFromRoot(sizeof(MXAllocationStrategy_CriticalSectionWrapper), "an area lock"))
            MXAllocationStrategy_CriticalSectionWrapper(strategy);
        area->SetAllocationStrategy(strategy);
    }
    return id;
}

void MXMemoryManagerImpl::CreateMemoryAreaAlias(const char* alias, uint32_t areaId)
{
    if (!alias)
        MXFatal("No alias specified");
    if (areaId == kRootArea)
        MXFatal("Invalid memory area specified for alias '%s'", alias);
    m_Aliases[alias] = areaId;
}

// Real names win over aliases, which are consulted only after the whole table. Passing
// kAllocTypeCount as the type accepts any type.
uint32_t MXMemoryManagerImpl::GetMemoryAreaByName(const char* name, int32_t allocType)
{
    if (!name || !*name)
        MXFatal("Requested memory area but no name was specified");
    for (MXMemoryArea* area : m_apAreas)
    {
        if (!area || std::strcmp(area->GetName(), name) != 0)
            continue;
        if (allocType != kAllocTypeCount && allocType != area->GetType())
            MXFatal("Found memory area '%s' of type '%s', but expected type '%s'", name,
                    MXGetAllocTypeName(area->GetType()), MXGetAllocTypeName(allocType));
        return area->GetId();
    }
    // Looked up directly: a temp-allocator scope here would need an area that never exists.
    auto found = m_Aliases.find(name);
    return found != m_Aliases.end() ? found->second : kNoArea;
}

void MXMemoryManagerImpl::PrintAreaStatistics()
{
    int32_t highest = 0;
    for (int32_t slot = 0; slot < int32_t(kMaxAreas); ++slot)
        if (m_apAreas[slot])
            highest = slot;
    // Page 1 starts at slot 35; with 40 as the highest used slot it ends after 40. A page past the
    // end prints nothing.
    const int32_t first = m_iStatisticsPage * kStatisticsPageSize;
    const int32_t last = std::min(first + kStatisticsPageSize, highest + 1);
    float position = 0.0f;
    for (int32_t id = first; id < last; ++id)
        if (m_apAreas[id])
            m_apAreas[id]->PrintStatistics(position);
}

int32_t MXMemoryManagerImpl::GetMemoryAreaIds(int32_t* ids, int32_t capacity)
{
    int32_t count = 0;
    // Ids come out in ascending order, and the scan stops once capacity is reached, so a full
    // array may not list every area.
    for (uint32_t slot = 0; slot < kMaxAreas && count < capacity; ++slot)
        if (m_apAreas[slot])
            ids[count++] = int32_t(slot);
    return count;
}

// --- Scopes
// --------------------------------------------------------------------------------------------------

MXMemoryManager::AreaOverride::AreaOverride(int32_t allocType, uint32_t areaId)
    : m_iAllocType(allocType), m_ulAreaId(areaId)
{
    if (areaId != kNoArea)
        GetInstance()->PushMemoryAreaOverride(allocType, areaId);
}

// Scopes must end in reverse order of their start, on the same thread. Destructors are noexcept by
// default, so without noexcept(false) an exception leaving the pop would end in std::terminate.
MXMemoryManager::AreaOverride::~AreaOverride() noexcept(false)
{
    if (m_ulAreaId != kNoArea)
        GetInstance()->PopMemoryAreaOverride(m_iAllocType, m_ulAreaId);
}

MXMemoryManager::AreaOverrideTempAllocator::AreaOverrideTempAllocator()
{
    // Looked up once and then kept, so an area or alias named TempAllocator must exist before the
    // first scope, and pointing the alias elsewhere later has no effect here.
    static const uint32_t s_ulTempAreaId = []
    {
        const uint32_t id = GetInstance()->GetMemoryAreaByName("TempAllocator", kAllocTypeCount);
        if (id == kNoArea)
            MXFatal("Failed to find temp allocator pool '%s'", "TempAllocator");
        return id;
    }();
    m_ulAreaId = s_ulTempAreaId;
    GetInstance()->PushMemoryAreaOverride(ALLOC_CPU, m_ulAreaId);
}

MXMemoryManager::AreaOverrideTempAllocator::~AreaOverrideTempAllocator() noexcept(false)
{
    GetInstance()->PopMemoryAreaOverride(ALLOC_CPU, m_ulAreaId);
}
