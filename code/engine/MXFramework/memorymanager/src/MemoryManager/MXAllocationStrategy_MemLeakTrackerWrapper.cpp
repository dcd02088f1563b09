/*
 * Asks the wrapped strategy for four bytes more than requested and keeps in them the index of a
 * record holding the caller's stack. Free reads the index back, clears the record and queues the
 * index for a later Alloc, so the record count follows the peak of live blocks and not the total
 * of allocations. Both arrays draw their storage from the area on top of the thread's override
 * stack, which is why Alloc and Free push the overhead area before they touch them. A dump walks
 * the records in index order.
 */
#include "MemoryManager/MXAllocationStrategy_MemLeakTrackerWrapper.h"

#include "Foundation/MXError.h"
#include "MemoryManager/MXMemoryManager.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

namespace
{
constexpr size_t kMaxSymbolName = 2000;

// The function containing the address, demangled; false when it has no exported name.
bool ResolveSymbol(uint64_t address, std::string& name)
{
    Dl_info info{};
    // dladdr can succeed by finding the module and still have no symbol for the address, so the
    // name is checked separately.
    if (!dladdr(reinterpret_cast<void*>(address), &info) || !info.dli_sname)
        return false;
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    // A plain C name does not demangle; it is then used as it stands. The demangled text is
    // malloc'ed and belongs to this function, and free accepts the null left by a failure.
    name = status == 0 && demangled ? demangled : info.dli_sname;
    std::free(demangled);
    if (name.size() > kMaxSymbolName)
        name.resize(kMaxSymbolName);
    return true;
}

// Shared by all trackers in the process, so two dumps in one run get different file numbers. It
// starts at 0 in each run, and a dump then replaces a file of the same name.
std::atomic<int> s_iDumpCounter{0};
} // namespace

// Capacity goes from 0 to 64, then 128, 256 and so on. Elements move by memcpy, so T must be
// trivially copyable. The caller must have pushed the area that is to pay for the storage.
template <typename T>
void MXAllocationStrategy_MemLeakTrackerWrapper::tAreaArray<T>::Push(const T& value)
{
    if (m_ulCount == m_ulCapacity)
    {
        MXMemoryManager* manager = MXMemoryManager::GetInstance();
        const uint32_t areaId = manager->GetMemoryAreaOverride(MXMemoryManager::ALLOC_CPU);
        MXMemoryArea* area = manager->GetMemoryArea(areaId);
        const uint32_t capacity = std::max<uint32_t>(64, m_ulCapacity * 2);
        T* grown = area ? static_cast<T*>(area->Alloc(uint32_t(capacity * sizeof(T)), 16)) : nullptr;
        if (!grown)
            MXFatalOn("MemoryManager", "Leak tracker records need %i bytes but memory area %i has no room",
                      int(capacity * sizeof(T)), int(areaId));
        if (m_ulCount)
            std::memcpy(grown, m_pData, m_ulCount * sizeof(T));
        // Runs after the copy and before m_ulAreaId changes, so the old storage goes back to the
        // area it came from. Release leaves m_ulCount alone, and the append below relies on that.
        Release();
        m_pData = grown;
        m_ulCapacity = capacity;
        m_ulAreaId = areaId;
    }
    m_pData[m_ulCount++] = value;
}

template <typename T>
void MXAllocationStrategy_MemLeakTrackerWrapper::tAreaArray<T>::Release()
{
    if (MXMemoryArea* area = MXMemoryManager::GetInstance()->GetMemoryArea(m_ulAreaId))
        area->Free(m_pData);
    m_pData = nullptr;
    m_ulCapacity = 0;
}

MXAllocationStrategy_MemLeakTrackerWrapper::MXAllocationStrategy_MemLeakTrackerWrapper(MXAllocationStrategy* wrapped)
    : m_pWrapped(wrapped)
{
    // The area must already exist under this name when the first tracker is built; any allocation
    // type is accepted.
    m_ulOverheadAreaId =
        MXMemoryManager::GetInstance()->GetMemoryAreaByName("MemLeakTrackerOverhead", MXMemoryManager::kAllocTypeCount);
    if (m_ulOverheadAreaId == MXMemoryManager::kNoArea)
        MXFatal("Failed to find memory area called 'MemLeakTrackerOverhead'");
}

MXAllocationStrategy_MemLeakTrackerWrapper::~MXAllocationStrategy_MemLeakTrackerWrapper()
{
    m_Records.Release();
    m_FreeIndices.Release();
}

uint32_t MXAllocationStrategy_MemLeakTrackerWrapper::GetRecordIndex(const void* block)
{
    // The offset comes from the block's size class, not the requested size: in a block of 80 bytes
    // the index occupies bytes 76 to 79. memcpy is used because that position need not be aligned.
    uint32_t index;
    std::memcpy(&index, static_cast<const uint8_t*>(block) + m_pWrapped->GetBlockSize(block) - 4, sizeof(index));
    return index;
}

void* MXAllocationStrategy_MemLeakTrackerWrapper::Alloc(uint32_t size, uint32_t alignment)
{
    // Without this test a request of 0xFFFFFFFC would wrap to 0 once the four bytes are added.
    if (size > UINT32_MAX - 4)
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(m_pWrapped->Alloc(size + 4, alignment));
    if (!block)
        return nullptr;
    MXMemoryManager::AreaOverride scope(MXMemoryManager::ALLOC_CPU, m_ulOverheadAreaId);

    // Room for 4 skipped and 8 recorded frames. If backtrace returns 10, six addresses are stored
    // and the last two stay zero; with 4 or fewer the record stays empty.
    void* frames[kSkippedFrames + kRecordedFrames];
    const int captured = backtrace(frames, int(std::size(frames)));
    tAllocationRecord record{};
    for (int frame = int(kSkippedFrames); frame < captured; ++frame)
        record.m_auqAddresses[frame - kSkippedFrames] = reinterpret_cast<uintptr_t>(frames[frame]);

    uint32_t index;
    if (m_FreeIndices.m_ulCount == 0)
    {
        index = m_Records.m_ulCount;
        m_Records.Push(record);
    }
    else
    {
        // The index freed last is used first. An index keeps its meaning while its block is live,
        // because records are never moved to other positions.
        index = m_FreeIndices.m_pData[--m_FreeIndices.m_ulCount];
        m_Records.m_pData[index] = record;
    }
    std::memcpy(block + m_pWrapped->GetBlockSize(block) - 4, &index, sizeof(index));
    return block;
}

bool MXAllocationStrategy_MemLeakTrackerWrapper::Free(void* pointer)
{
    if (!pointer)
        return true;
    // Read before the block is released, since the strategy may reuse those bytes afterwards. If
    // the release is refused, the record stays as it was.
    const uint32_t index = GetRecordIndex(pointer);
    if (!m_pWrapped->Free(pointer))
        return false;
    MXMemoryManager::AreaOverride scope(MXMemoryManager::ALLOC_CPU, m_ulOverheadAreaId);
    // The index lies behind the caller's bytes, so a write past their end can damage it; a value
    // outside the record array is caught here.
    if (index >= m_Records.m_ulCount)
        MXFatal("Invalid allocation id %i for tracked memory pool", int(index));
    m_FreeIndices.Push(index);
    // Zeroing marks the record as unused: the dump stops at the first zero address and so prints
    // nothing for it.
    m_Records.m_pData[index] = tAllocationRecord{};
    return true;
}

bool MXAllocationStrategy_MemLeakTrackerWrapper::DumpAllocations()
{
    char fileName[32];
    // The longest name takes 9 characters, up to 11 for the number and 4 for the extension, 25
    // with the terminator, so 32 is enough.
    std::snprintf(fileName, sizeof(fileName), "mem_dump_%i.txt", s_iDumpCounter.fetch_add(1));
    FILE* file = std::fopen(fileName, "wb");
    if (!file)
        return true;
    std::string name;
    for (uint32_t index = 0; index < m_Records.m_ulCount; ++index)
    {
        bool headerWritten = false;
        for (uint64_t address : m_Records.m_pData[index].m_auqAddresses)
        {
            if (address == 0)
                break;
            if (!ResolveSymbol(address, name))
                continue;
            // The first frame that has a name opens the entry: frames of internal functions have none here.
            if (!headerWritten)
                std::fprintf(file, "ALLOCATION %i : \n\t\t%s\n", int(index), name.c_str());
            else
                std::fprintf(file, "\t\t%s\n", name.c_str());
            headerWritten = true;
        }
    }
    std::fclose(file);
    return true;
}
