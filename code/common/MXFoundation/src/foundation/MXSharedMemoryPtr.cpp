#include "Foundation/MXSharedMemoryPtr.h"

#include "Foundation/MXError.h"
#include "Foundation/MXStringFormat.h"

#include <map>
#include <mutex>
#include <unistd.h>

// One executable: the named slots live in an in-process registry instead of system shared memory,
// which would outlive a crash and be found again by a later process with the same id.
//
// A slot whose last holder is gone counts as closed: the next holder re-creates it zeroed. Its memory is
// kept, so objects published for the life of the process stay reachable after the holders' static
// destructors ran.
struct tSharedMemorySlot
{
    std::atomic<void*> m_pValue{nullptr};
    uint32_t m_ulHolders = 0;
};

namespace
{
struct tSharedMemoryRegistry
{
    std::mutex m_Lock;
    std::map<std::string, tSharedMemorySlot*> m_Slots;
};

tSharedMemoryRegistry& GetRegistry()
{
    // Never destroyed: holders are released by static destructors in any order.
    static tSharedMemoryRegistry* s_pRegistry = new tSharedMemoryRegistry;
    return *s_pRegistry;
}
} // namespace

std::string MXFormatSharedMemoryName(const char* typeKey, const char* groupKey)
{
    char name[256];
    MXFormatToBufferTruncated(name, sizeof(name), 255, "MXSharedMemoryPtr_%s_%s_pid%u", typeKey, groupKey,
                              static_cast<unsigned>(getpid()));
    return name;
}

std::unique_ptr<MXMemoryMappedFile_SharedMemory> MXMemoryMappedFile_SharedMemory::OpenOrCreate(const char* name)
{
    tSharedMemoryRegistry& registry = GetRegistry();
    std::lock_guard lock(registry.m_Lock);
    auto [it, inserted] = registry.m_Slots.try_emplace(name, nullptr);
    if (inserted)
        it->second = new tSharedMemorySlot;
    const bool created = it->second->m_ulHolders++ == 0;
    // Zeroed under the lock: a second opener may publish as soon as the lock is left.
    if (created)
        it->second->m_pValue.store(nullptr, std::memory_order_release);
    return std::unique_ptr<MXMemoryMappedFile_SharedMemory>(new MXMemoryMappedFile_SharedMemory(it->second, created));
}

MXMemoryMappedFile_SharedMemory::~MXMemoryMappedFile_SharedMemory()
{
    tSharedMemoryRegistry& registry = GetRegistry();
    std::lock_guard lock(registry.m_Lock);
    --m_pSlot->m_ulHolders;
}

void* MXMemoryMappedFile_SharedMemory::GetData() const
{
    return &m_pSlot->m_pValue;
}

std::atomic<void*>& MXMemoryMappedFile_SharedMemory::GetCell() const
{
    return m_pSlot->m_pValue;
}

MXSharedMemoryPtrBase::MXSharedMemoryPtrBase(const char* typeKey, const char* groupKey)
    : m_pMapping(MXMemoryMappedFile_SharedMemory::OpenOrCreate(MXFormatSharedMemoryName(typeKey, groupKey).c_str()))
{
}

MXSharedMemoryPtrBase::~MXSharedMemoryPtrBase() = default;

void* MXSharedMemoryPtrBase::GetRaw() const
{
    return m_pMapping ? m_pMapping->GetCell().load(std::memory_order_acquire) : nullptr;
}

void MXSharedMemoryPtrBase::SetRaw(void* pointer)
{
    if (!m_pMapping)
        MXFatal("Failed to create shared memory instance required for shared memory pointer.");
    m_pMapping->GetCell().store(pointer, std::memory_order_release);
}

bool MXGetGlobalInfoFlag()
{
    static MXSharedMemoryPtr<const uint8_t> s_Holder("tGlobalInfo", "FRAMEWORK");
    const uint8_t* info = s_Holder.Get();
    return info && info[0] != 0;
}
