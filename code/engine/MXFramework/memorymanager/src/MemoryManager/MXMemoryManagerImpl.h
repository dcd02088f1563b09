// The memory manager's implementation. It lives at the start of its own 64 MiB block, followed by the
// root area and the root strategy; the rest of the block is the root area's memory.
#pragma once

#include "MemoryManager/MXMemoryManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class MXMemoryAreaImpl;
class MXAllocationStrategy_ShearFreelist;
struct tMemoryManagerThreadData;

// "ALLOC_CPU", "[NONE]" for one past the last type, "[ERROR]" outside the table.
const char* MXGetAllocTypeName(int32_t allocType);

// 32-bit FNV-1 over the bytes of a text.
struct MXFnv1Hash
{
    size_t operator()(const std::string& text) const;
};

class MXMemoryManagerImpl final : public MXMemoryManager
{
public:
    static constexpr const char* kCellTypeKey = "MXMemoryManagerImpl";
    static constexpr const char* kCellGroupKey = "instance";
    static constexpr uint32_t kBlockSize = 0x4000000;

    // Must be placed at the start of the block it is given.
    MXMemoryManagerImpl(void* block, uint32_t blockSize);
    ~MXMemoryManagerImpl() override;

    void* AllocateSystem(uint32_t size, int32_t alignment) override;
    bool FreeSystem(void* pointer) override;
    uint32_t GetAllocationSize(const void* pointer, bool searchByRange) override;
    void PushMemoryAreaOverride(int32_t allocType, uint32_t areaId) override;
    void PopMemoryAreaOverride(int32_t allocType, uint32_t areaId) override;
    uint32_t GetMemoryAreaOverride(int32_t allocType) override;
    MXMemoryArea* GetMemoryArea(uint32_t areaId) override;
    uint32_t CreateMemoryArea(const char* name, void* memory, uint32_t size, int32_t allocType, bool threadSafe,
                              bool trackLeaks) override;
    void CreateMemoryAreaAlias(const char* alias, uint32_t areaId) override;
    uint32_t GetMemoryAreaByName(const char* name, int32_t allocType) override;
    void PrintAreaStatistics() override;
    int32_t GetMemoryAreaIds(int32_t* ids, int32_t capacity) override;
    void OnInitializedNativeDevice() override { m_bDeviceReady = true; }
    void ReleaseThreadData() override;

    // Puts the lock around the root strategy once the manager is set up.
    void WrapRootStrategy();
    bool IsDeviceReady() const { return m_bDeviceReady; }

private:
    tMemoryManagerThreadData* EnsureThreadData();
    // Fatal when the root area has no room: the manager cannot work without its bookkeeping.
    void* AllocFromRoot(uint32_t size, const char* what);

    MXMemoryArea* m_apAreas[kMaxAreas] = {};
    uint32_t m_aulFreeIds[kMaxAreas];
    uint32_t m_ulFreeIdCount = 0;
    MXMemoryAreaImpl* m_pRootArea = nullptr;
    std::unordered_map<std::string, uint32_t, MXFnv1Hash> m_Aliases;
    bool m_bDeviceReady = false;
    int32_t m_iStatisticsPage = 0;
};
