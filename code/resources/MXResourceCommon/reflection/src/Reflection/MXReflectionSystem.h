// The one implementation of MXReflectionInterface; see that header for the threading rules.
#pragma once

#include "Reflection/MXReflectionInterface.h"

#include <functional>
#include <memory>
#include <set>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

class MXReflectionSystem final : public MXReflectionInterface
{
public:
    MXReflectionSystem();
    ~MXReflectionSystem() override;

    void DoOneTimeDeinit() override;
    void SetNetworkTypeRegistrationAllowed(bool allowed) override
    {
        m_bNetworkTypeRegistrationAllowed = allowed;
    }
    void GetAllDataTypes(std::vector<MXReflectedDataType*>& out) const override;
    void GetDataTypesWithAttribute(std::vector<MXReflectedDataType*>& out,
                                   const MXTypeInfo* attributeClass) const override;
    MXReflectedDataType* FindDataType(const char* name) const override;
    MXReflectedDataType* GetNetworkDataType(uint16_t index) const override;
    MXXRefContainer* RegisterDataType(MXReflectedDataType* type) override;
    void RemoveDataType(MXReflectedDataType* type) override;
    void DestroyRemovedDataTypes() override;
    MXReflectedDataType* GetCoreType() override;
    MXReflectedDataType* GetCoreMemberType() override;

    void Serialize(MXIOStream* stream, const void* object, MXReflectedDataType* type,
                   std::vector<MXReflectedDataType*>* typeList, bool withDescriptors) override;
    void* Deserialize(MXIOStream* stream, MXReflectedDataType** expectedType, bool readDescriptors,
                      bool regenerateGUIDs, bool resolveNow) override;
    void* DeserializeOwnedGraph(MXIOStream* stream, MXReflectedDataType** expectedType) override;
    void* Clone(const void* object, MXReflectedDataType* type) override;
    // Clone by writing an archive and reading it back: what Clone does for graphs its direct copy does not
    // reproduce exactly.
    void* CloneThroughArchive(const void* object, MXReflectedDataType* type);
    // The direct copy alone: false (and no copy) for graphs that need the round trip.
    bool CloneDirectly(const void* object, MXReflectedDataType* type, void*& copy);

    void* CopyAsType(const void* object, MXReflectedDataType* type) override;

    void RegisterXRefObject(void* object, MXReflectedDataType* type) override;
    void UnregisterXRefObject(void* object, MXReflectedDataType* type) override;
    void CollectXRefObjects(std::map<MXReflectedDataType*, std::vector<void*>>& out, void* object,
                            MXReflectedDataType* type) override;
    bool IsXRefObjectRegistered(const void* object, MXReflectedDataType* type) override;
    void GetXRefContainerTypes(std::vector<MXReflectedDataType*>& out) const override;
    void* FindXRefObjectByGUID(const MXGuid& guid, MXReflectedDataType* type) override;
    void* FindXRefObjectByName(const char* name, MXReflectedDataType* type) override;
    void GetXRefObjectsOfType(std::vector<void*>& out, MXReflectedDataType* type, bool sortByGUID) override;

    void SerializeNetwork(MXIOStream* stream, const void* object, MXReflectedDataType* type,
                          bool withHeader) override;
    void* DeserializeNetwork(MXIOStream* stream, void* target, MXReflectedDataType* type,
                             MXReflectedDataType** outType, bool withHeader,
                             std::string* problem = nullptr) override;
    void SetNetworkTypeTable(const std::vector<tNetworkTypeRecord>& records) override;

    void QueuePendingXRef(void** slot, const char* name, const MXGuid& guid, MXReflectedDataType* type,
                          const char* referrer = nullptr) override;
    void QueuePostLoads(void* const* objects, MXReflectedDataType* const* types, uint32_t count) override;
    void ResolvePendingXRefs(bool createDummies) override;
    void RunPendingPostLoads() override;
    void DetachXRefs(void* object, MXReflectedDataType* type, bool toDummies) override;
    void RegenerateXRefGUIDs(void* object, MXReflectedDataType* type) override;
    void DropPendingOf(void* object, MXReflectedDataType* type) override;

    // The type's container, created at the next free position when it has none.
    MXXRefContainer* GetXRefContainer(MXReflectedDataType* type);
    // An unregistered object of the record's type carrying only its keys; the system owns it until a
    // detach walk destroys it, its type is destroyed or the system is deinitialised.
    void* CreateDummy(const MXPendingXRef& record);
    bool IsDummy(const void* object) const;
    std::size_t GetDummyCount() const;

private:
    MXXRefContainer* FindXRefContainer(const MXReflectedDataType* type) const;
    MXCriticalSection& GetPendingLock();
    bool IsCoreType(const MXReflectedDataType* type) const;
    // Every object of the graph the object owns, once per type (core records excluded), and when asked every
    // pointer slot in it; references and pointers the graph does not own are not followed.
    void WalkOwnedGraph(void* object, MXReflectedDataType* type,
                        const std::function<void(MXReflectedDataType*, void*)>& onObject,
                        const std::function<void(const void*)>& onPointerSlot) const;
    // Takes a dummy back from the system; false when the object is not one.
    bool ReleaseDummy(void* object, MXReflectedDataType** type);
    void DestroyDummiesOfType(const MXReflectedDataType* type);

    void DetachPointer(void** slot, const MXReflectedPrimitive* member, const void* owner, bool toDummies);
    void CopyMembers(void* destination, const void* source, MXReflectedDataType* type);
    void ReleaseOwnedPointees(void* object, MXReflectedDataType* type);

    // The names and the container table: types are declared on their first use while the loader threads look
    // types up and register their objects.
    mutable std::shared_mutex m_RegistryLock;
    std::unordered_map<std::string, MXReflectedDataType*, MXStringHash, std::equal_to<>> m_Registry;
    std::vector<std::unique_ptr<MXXRefContainer>> m_apContainers;
    std::vector<uint32_t> m_aulFreeContainers;
    std::vector<MXReflectedDataType*> m_apRemovedTypes;
    std::vector<MXReflectedDataType*> m_apNetworkTypes;
    MXReflectedDataType* m_pCoreType = nullptr;
    MXReflectedDataType* m_pCoreMemberType = nullptr;

    std::vector<MXPendingXRef> m_PendingXRefs;
    std::unique_ptr<MXCriticalSection> m_pPendingLock;
    std::vector<std::pair<void*, MXReflectedDataType*>> m_PendingPostLoads;
    std::unique_ptr<MXCriticalSection> m_pPostLoadLock;
    bool m_bNetworkTypeRegistrationAllowed = true;

    // Shared by the detach and GUID walks, which therefore never run at the same time.
    std::set<const void*> m_VisitedObjects;
    int32_t m_iWalkDepth = 0;
    // Keys of the dummies a detach walk destroyed, for further pointers to them in the same walk.
    std::unordered_map<const void*, MXPendingXRef> m_DestroyedDummies;

    mutable MXCriticalSection m_DummyLock;
    std::unordered_map<const void*, MXReflectedDataType*> m_Dummies;
};
