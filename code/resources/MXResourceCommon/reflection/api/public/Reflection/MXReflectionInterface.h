// The reflection system: the process-wide registry of reflected data types and of cross-referenceable
// (XRef) objects. Types are found by name; each registered type has a container of its live XRef objects
// so data can refer to an object by name or GUID; references that could not be resolved while loading
// wait as pending records until ResolvePendingXRefs, and post-load steps wait until RunPendingPostLoads.
//
// Registry operations take no lock and run on the main thread during start-up and resource updates.
// XRef containers may be used from any thread: writers (registration) hold the container's lock and wait
// for running readers; readers (lookups) count themselves in under the lock and scan without it.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "Foundation/MXCriticalSection.h"
#include "Foundation/MXGuid.h"
#include "Foundation/MXStringUtils.h"
#include "Reflection/MXReflectedDataType.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class MXTypeInfo;
class MXIOStream;
struct tNetworkTypeRecord;

struct MXGuidHash
{
    std::size_t operator()(const MXGuid& guid) const
    {
        return guid.m_uqData1 ^ (guid.m_uqData2 * 0x9E3779B97F4A7C15ull);
    }
};

// The live XRef objects of one type, indexed by their local index.
class MXXRefContainer
{
public:
    explicit MXXRefContainer(MXReflectedDataType* type) : m_pType(type) {}
    MXXRefContainer(const MXXRefContainer&) = delete;
    MXXRefContainer& operator=(const MXXRefContainer&) = delete;

    // Holds the lock and waits until no reader scans; readers that arrive meanwhile wait for the lock.
    class WriteScope
    {
    public:
        explicit WriteScope(MXXRefContainer& container);
        ~WriteScope() { m_Container.m_Lock.Leave(); }
        WriteScope(const WriteScope&) = delete;
        WriteScope& operator=(const WriteScope&) = delete;

    private:
        MXXRefContainer& m_Container;
    };
    // Counts a scan in; the entries do not change until it is counted out again.
    class ReadScope
    {
    public:
        explicit ReadScope(MXXRefContainer& container) : m_Container(container)
        {
            m_Container.m_Lock.Enter();
            m_Container.m_iReaderCount.fetch_add(1);
            m_Container.m_Lock.Leave();
        }
        ~ReadScope() { m_Container.m_iReaderCount.fetch_sub(1); }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        MXXRefContainer& m_Container;
    };

    // Registered objects (non-null entries). The caller holds a read or write scope.
    uint32_t CountObjects() const;

    MXReflectedDataType* m_pType;
    std::vector<void*> m_apObjects; // null entries are free positions
    uint8_t m_bNameIndex = 0;       // set only while pending references are resolved
    std::unordered_map<std::string, void*, MXStringHash, std::equal_to<>> m_NameIndex;
    std::unordered_map<MXGuid, void*, MXGuidHash> m_GUIDIndex;
    std::vector<uint16_t> m_ausServerToLocal;
    std::vector<uint16_t> m_ausLocalToServer;
    std::vector<uint32_t> m_aulFreeIndices; // last freed on top
    MXCriticalSection m_Lock;
    std::atomic<int32_t> m_iReaderCount{0};
};

// A reference that could not be resolved yet: the pointer at m_ppSlot receives the target.
struct MXPendingXRef
{
    void** m_ppSlot = nullptr;
    std::string m_strName;
    MXReflectedDataType* m_pType = nullptr;
    MXGuid m_Guid;
    std::string m_strReferrer; // the named object whose data holds the reference; may be empty
};

class MXReflectionInterface : public MXAutoSingleton_ProcessShared<MXReflectionInterface>
{
public:
    static constexpr const char* kCellTypeKey = "MXReflectionInterface";
    static constexpr const char* kCellGroupKey = "instance";

    // Creates the one reflection system of the process; a second call is fatal.
    static void DoOneTimeInit();
    // The published reflection system, or null while there is none.
    static MXReflectionInterface* GetInstance();

    ~MXReflectionInterface() override = default;

    virtual void DoOneTimeDeinit() = 0;
    virtual void SetNetworkTypeRegistrationAllowed(bool allowed) = 0;
    virtual void GetAllDataTypes(std::vector<MXReflectedDataType*>& out) const = 0;
    virtual void GetDataTypesWithAttribute(std::vector<MXReflectedDataType*>& out,
                                           const MXTypeInfo* attributeClass) const = 0;
    virtual MXReflectedDataType* FindDataType(const char* name) const = 0;
    virtual MXReflectedDataType* GetNetworkDataType(uint16_t index) const = 0;
    virtual void Reserved() {}
    virtual MXXRefContainer* RegisterDataType(MXReflectedDataType* type) = 0;
    virtual void RemoveDataType(MXReflectedDataType* type) = 0;
    virtual void DestroyRemovedDataTypes() = 0;
    virtual MXReflectedDataType* GetCoreType() = 0;
    virtual MXReflectedDataType* GetCoreMemberType() = 0;

    // Archives (MXReflectionArchiveWriter.cpp, MXReflectionArchiveReader.cpp, MXClone.cpp). Serialize
    // writes one archive whose root is the object; typeList, when given, receives the data types used.
    // Deserialize returns the root, or null for an empty, unknown-rooted or damaged archive (damage is
    // logged); *expectedType, when set, must be the root's type, and receives it. An archive that would give
    // an object two owners (two owning pointers, or one naming the root or an object inside another) is
    // damaged: it would be freed twice.
    virtual void Serialize(MXIOStream* stream, const void* object, MXReflectedDataType* type,
                           std::vector<MXReflectedDataType*>* typeList, bool withDescriptors) = 0;
    virtual void* Deserialize(MXIOStream* stream, MXReflectedDataType** expectedType, bool readDescriptors,
                              bool regenerateGUIDs, bool resolveNow) = 0;
    // As Deserialize with GUIDs kept and references resolved now (the saves).
    virtual void* DeserializeOwnedGraph(MXIOStream* stream, MXReflectedDataType** expectedType) = 0;
    // A deep copy through an in-memory archive: copied objects get fresh GUIDs, cross-references are shared.
    virtual void* Clone(const void* object, MXReflectedDataType* type) = 0;

    // A new object of the type with every stored member copied from `object`, which must share the
    // type's layout; XRef pointers are shared, owned pointees are copied.
    virtual void* CopyAsType(const void* object, MXReflectedDataType* type) = 0;

    virtual void RegisterXRefObject(void* object, MXReflectedDataType* type) = 0;
    virtual void UnregisterXRefObject(void* object, MXReflectedDataType* type) = 0;
    // Every XRef object reachable from the object through owned members, grouped by type.
    virtual void CollectXRefObjects(std::map<MXReflectedDataType*, std::vector<void*>>& out, void* object,
                                    MXReflectedDataType* type) = 0;
    virtual bool IsXRefObjectRegistered(const void* object, MXReflectedDataType* type) = 0;
    virtual void GetXRefContainerTypes(std::vector<MXReflectedDataType*>& out) const = 0;
    virtual void* FindXRefObjectByGUID(const MXGuid& guid, MXReflectedDataType* type) = 0;
    virtual void* FindXRefObjectByName(const char* name, MXReflectedDataType* type) = 0;
    virtual void GetXRefObjectsOfType(std::vector<void*>& out, MXReflectedDataType* type,
                                      bool sortByGUID) = 0;

    // The network encoding (MXNetworkSerialization.cpp); both peers need identical declarations. A
    // datagram that does not decode is dropped: DeserializeNetwork then returns null. What was wrong (also a
    // cross-reference left empty in a datagram that decoded) goes to `problem` when given, else to a
    // warning: a session says once per peer what that peer's datagrams lack.
    virtual void SerializeNetwork(MXIOStream* stream, const void* object, MXReflectedDataType* type,
                                  bool withHeader) = 0;
    virtual void* DeserializeNetwork(MXIOStream* stream, void* target, MXReflectedDataType* type,
                                     MXReflectedDataType** outType, bool withHeader,
                                     std::string* problem = nullptr) = 0;
    virtual void SetNetworkTypeTable(const std::vector<tNetworkTypeRecord>& records) = 0;

    // referrer: who holds the reference, for the warning when it resolves to nothing.
    virtual void QueuePendingXRef(void** slot, const char* name, const MXGuid& guid,
                                  MXReflectedDataType* type, const char* referrer = nullptr) = 0;
    virtual void QueuePostLoads(void* const* objects, MXReflectedDataType* const* types, uint32_t count) = 0;
    // Resolves every pending reference GUID first, then by name, else to null or a dummy; a dummy is made
    // with a warning that names the reference and its referrer.
    virtual void ResolvePendingXRefs(bool createDummies) = 0;
    virtual void RunPendingPostLoads() = 0;
    // Turns the cross-references reachable from the object into dummies (toDummies) or, destroying
    // dummies, into pending references.
    virtual void DetachXRefs(void* object, MXReflectedDataType* type, bool toDummies) = 0;
    virtual void RegenerateXRefGUIDs(void* object, MXReflectedDataType* type) = 0;
    // Forgets the pending references whose slots, and the pending post-loads whose objects, lie in the
    // object's owned graph. Whoever destroys data that may still have queued entries (raw data read
    // without resolving, a clone, a detached graph) calls it first: the queues then never reach freed memory.
    virtual void DropPendingOf(void* object, MXReflectedDataType* type) = 0;
};

// Base of every XRef object of class T: registers the object with T's container from construction to
// destruction. T declares its keys with XRefKeys() (T's own m_strName and the two keys here). The object is
// registered by this base's constructor, before T's own members exist: a name lookup of T on another thread
// must not run while T objects are being constructed.
template <typename T> class MXXRefObject
{
public:
    MXXRefObject()
    {
        MXGuid::GenerateNew(m_XRefGUID);
        // The first declaration may create the reflection system: ask for the type first.
        MXReflectedDataType* type = T::GetReflectedDataType();
        MXReflectionInterface::GetInstance()->RegisterXRefObject(GetObject(), type);
    }
    MXXRefObject(const MXXRefObject&) : MXXRefObject() {}
    MXXRefObject& operator=(const MXXRefObject&) { return *this; }
    virtual ~MXXRefObject()
    {
        if (MXReflectionInterface* reflection = MXReflectionInterface::GetInstance())
            reflection->UnregisterXRefObject(GetObject(), T::GetReflectedDataType());
    }

    static T* FindByName(const char* name)
    {
        MXReflectedDataType* type = T::GetReflectedDataType();
        return static_cast<T*>(MXReflectionInterface::GetInstance()->FindXRefObjectByName(name, type));
    }

    MXGuid m_XRefGUID;
    uint32_t m_ulLocalIndex = 0xFFFFFFFF;

private:
    // The T object this base belongs to. T is not constructed yet, so the address comes from the offset
    // of this base inside T rather than from a cast of `this`.
    void* GetObject();
};

template <typename T> void* MXXRefObject<T>::GetObject()
{
    const std::ptrdiff_t inObject = MXGetMemberOffset<T>(&MXXRefObject<T>::m_XRefGUID);
    const std::ptrdiff_t inBase = MXGetMemberOffset<MXXRefObject<T>>(&MXXRefObject<T>::m_XRefGUID);
    return reinterpret_cast<std::byte*>(this) - (inObject - inBase);
}
