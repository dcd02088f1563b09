// Process-shared cells: an 8-byte slot found by name ("MXSharedMemoryPtr_<type>_<group>_pid<pid>") that
// holds the address of a process-wide object. Every code of the process that names the same keys sees
// the same slot; the slot disappears with its last holder. Get and Set take no lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class MXMemoryMappedFile
{
public:
    virtual ~MXMemoryMappedFile() = default;
    virtual uint32_t GetSize() const = 0;
    virtual void* GetData() const = 0;
    virtual bool WasCreated() const = 0;
};

struct tSharedMemorySlot;

// One holder's handle on a named slot of the in-process registry.
class MXMemoryMappedFile_SharedMemory final : public MXMemoryMappedFile
{
public:
    // Opens the slot of that name, creating it (zeroed) when no holder has it open.
    static std::unique_ptr<MXMemoryMappedFile_SharedMemory> OpenOrCreate(const char* name);
    ~MXMemoryMappedFile_SharedMemory() override;

    uint32_t GetSize() const override { return 8; }
    void* GetData() const override;
    bool WasCreated() const override { return m_bCreated; }

    std::atomic<void*>& GetCell() const;

private:
    MXMemoryMappedFile_SharedMemory(tSharedMemorySlot* slot, bool created) : m_pSlot(slot), m_bCreated(created) {}

    tSharedMemorySlot* m_pSlot;
    bool m_bCreated;
};

// Formats the cell name into at most 255 characters, as every code library must.
std::string MXFormatSharedMemoryName(const char* typeKey, const char* groupKey);

class MXSharedMemoryPtrBase
{
public:
    MXSharedMemoryPtrBase(const char* typeKey, const char* groupKey);
    virtual ~MXSharedMemoryPtrBase();
    MXSharedMemoryPtrBase(const MXSharedMemoryPtrBase&) = delete;
    MXSharedMemoryPtrBase& operator=(const MXSharedMemoryPtrBase&) = delete;

    void* GetRaw() const;
    void SetRaw(void* pointer);
    const MXMemoryMappedFile_SharedMemory* GetMapping() const { return m_pMapping.get(); }

private:
    std::unique_ptr<MXMemoryMappedFile_SharedMemory> m_pMapping;
};

template <typename T>
class MXSharedMemoryPtr : public MXSharedMemoryPtrBase
{
public:
    using MXSharedMemoryPtrBase::MXSharedMemoryPtrBase;
    T* Get() const { return static_cast<T*>(GetRaw()); }
    void Set(T* pointer) { SetRaw(pointer); }
};

// First byte of the "tGlobalInfo"/"FRAMEWORK" record; false while nothing is published.
bool MXGetGlobalInfoFlag();
