// The process-wide owner of named memory areas. One 64 MiB block serves the manager's bookkeeping and the
// root area "[ROOT]" (id 0); further areas run over memory their creator supplies. Every thread keeps a
// stack of area overrides per allocation type: code that allocates from "the current area" reads the top
// and allocates from that area itself; no general allocator routes through it.
#pragma once

#include "MemoryManager/MXMemoryArea.h"

#include <cstdint>

class MXMemoryManager
{
public:
    enum tAllocType : int32_t
    {
        ALLOC_CPU = 0,
    };
    // One past the last type: "any type" in GetMemoryAreaByName.
    static constexpr int32_t kAllocTypeCount = 1;
    static constexpr uint32_t kNoArea = 0xFFFFFFFF;
    static constexpr uint32_t kRootArea = 0;
    static constexpr uint32_t kMaxAreas = 256;

    // The process's manager, created on the first call; the first call must return before another
    // thread makes one.
    static MXMemoryManager* Init();
    static MXMemoryManager* GetInstance() { return Init(); }

    // Pushes the area as the thread's override for the scope; the id -1 does nothing. Leaving the scope with
    // another override on top is fatal; with the exception setting on, that reaches the scope's owner.
    class AreaOverride
    {
    public:
        AreaOverride(int32_t allocType, uint32_t areaId);
        ~AreaOverride() noexcept(false);
        AreaOverride(const AreaOverride&) = delete;
        AreaOverride& operator=(const AreaOverride&) = delete;

    private:
        int32_t m_iAllocType;
        uint32_t m_ulAreaId;
    };

    // Pushes the area "TempAllocator" for ALLOC_CPU for the scope; fatal when no such area or alias exists.
    class AreaOverrideTempAllocator
    {
    public:
        AreaOverrideTempAllocator();
        ~AreaOverrideTempAllocator() noexcept(false);
        AreaOverrideTempAllocator(const AreaOverrideTempAllocator&) = delete;
        AreaOverrideTempAllocator& operator=(const AreaOverrideTempAllocator&) = delete;

    private:
        uint32_t m_ulAreaId;
    };

    // Aligned memory from the system, not from an area; gives the calling thread its override data.
    virtual void* AllocateSystem(uint32_t size, int32_t alignment) = 0;
    virtual bool FreeSystem(void* pointer) = 0;
    // Size class of an area block; 0 for null or memory of no area.
    virtual uint32_t GetAllocationSize(const void* pointer, bool searchByRange) = 0;
    virtual void PushMemoryAreaOverride(int32_t allocType, uint32_t areaId) = 0;
    // Must match the top of the thread's stack.
    virtual void PopMemoryAreaOverride(int32_t allocType, uint32_t areaId) = 0;
    // -1 when the thread has no overrides.
    virtual uint32_t GetMemoryAreaOverride(int32_t allocType) = 0;
    virtual MXMemoryArea* GetMemoryArea(uint32_t areaId) = 0;
    // -1 and nothing created when no memory is given.
    virtual uint32_t CreateMemoryArea(const char* name, void* memory, uint32_t size, int32_t allocType,
                                      bool threadSafe, bool trackLeaks) = 0;
    virtual void CreateMemoryAreaAlias(const char* alias, uint32_t areaId) = 0;
    // Areas first (exact name), then aliases; -1 when neither knows the name. kAllocTypeCount matches any
    // type.
    virtual uint32_t GetMemoryAreaByName(const char* name, int32_t allocType) = 0;
    virtual void PrintAreaStatistics() = 0;
    virtual int32_t GetMemoryAreaIds(int32_t* ids, int32_t capacity) = 0;
    virtual void OnInitializedNativeDevice() = 0;
    // Frees the calling thread's override data; its stacks start again from the root area.
    virtual void ReleaseThreadData() = 0;
    virtual ~MXMemoryManager() = default;
};
