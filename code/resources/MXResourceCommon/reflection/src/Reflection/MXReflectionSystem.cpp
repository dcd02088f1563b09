#include "Reflection/MXReflectionSystem.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXMemberSlots.h"
#include "Reflection/MXReflectedDataTypeImpl.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Reflection/MXRootAreaScope.h"
#include "TypeManager/MXTypeManager.h"

#include <algorithm>
#include <cstring>
#include <sched.h>

namespace
{

MXGuid ReadXRefGUID(const MXReflectedDataType* type, const void* object)
{
    MXGuid guid;
    if (object)
        type->GetXRefGUID(guid, object);
    return guid;
}
} // namespace

// --- Containers ----------------------------------------------------------------------------------------

MXXRefContainer::WriteScope::WriteScope(MXXRefContainer& container) : m_Container(container)
{
    m_Container.m_Lock.Enter();
    // Scans never call back into the system, so they end; give their threads the processor meanwhile.
    while (m_Container.m_iReaderCount.load() != 0)
        sched_yield();
}

uint32_t MXXRefContainer::CountObjects() const
{
    return static_cast<uint32_t>(
        std::count_if(m_apObjects.begin(), m_apObjects.end(), [](void* o) { return o; }));
}

// --- Lifetime ------------------------------------------------------------------------------------------

void MXReflectionInterface::DoOneTimeInit()
{
    if (GetInstance())
        MXFatal("Reflection system already initialized!");
    // Published by its own constructor and kept for the life of the process.
    new MXReflectionSystem();
}

MXReflectionInterface* MXReflectionInterface::GetInstance()
{
    return MXAutoSingleton_ProcessShared<MXReflectionInterface>::GetInstance();
}

MXReflectionSystem::MXReflectionSystem()
{
    m_pPostLoadLock = std::make_unique<MXCriticalSection>();
    // Completed by their declarations on the first GetCoreType and GetCoreMemberType.
    m_pCoreType = MXForwardDeclareReflectedDataType("MXReflectedDataTypeImpl");
    m_pCoreMemberType = MXForwardDeclareReflectedDataType("MXReflectedPrimitive");
    MXAttributeRegistration::InitializeReferences();
    m_pPendingLock = std::make_unique<MXCriticalSection>();
}

MXReflectionSystem::~MXReflectionSystem() = default;

void MXReflectionSystem::DoOneTimeDeinit()
{
    if (!m_pPendingLock)
        MXFatal("Reflection system already deinitialized!");
    DestroyDummiesOfType(nullptr);
    m_PendingXRefs.clear();
    m_pPendingLock.reset();
}

MXCriticalSection& MXReflectionSystem::GetPendingLock()
{
    if (!m_pPendingLock)
        MXFatal("Reflection system already deinitialized!");
    return *m_pPendingLock;
}

// --- Registry ------------------------------------------------------------------------------------------

void MXReflectionSystem::GetAllDataTypes(std::vector<MXReflectedDataType*>& out) const
{
    std::shared_lock lock(m_RegistryLock);
    for (const auto& [name, type] : m_Registry)
        out.push_back(type);
}

void MXReflectionSystem::GetDataTypesWithAttribute(std::vector<MXReflectedDataType*>& out,
                                                   const MXTypeInfo* attributeClass) const
{
    std::shared_lock lock(m_RegistryLock);
    for (const auto& [name, type] : m_Registry)
    {
        if (type->GetAttribute(attributeClass))
            out.push_back(type);
    }
}

MXReflectedDataType* MXReflectionSystem::FindDataType(const char* name) const
{
    if (!name)
        return nullptr;
    std::shared_lock lock(m_RegistryLock);
    const auto it = m_Registry.find(std::string_view(name));
    return it != m_Registry.end() ? it->second : nullptr;
}

MXReflectedDataType* MXReflectionSystem::GetNetworkDataType(uint16_t index) const
{
    return index < m_apNetworkTypes.size() ? m_apNetworkTypes[index] : nullptr;
}

MXXRefContainer* MXReflectionSystem::RegisterDataType(MXReflectedDataType* type)
{
    // Peers number network types when the session starts: one not registered by then would be missing
    // from the table. Registering a known type again changes nothing and stays allowed.
    if (!m_bNetworkTypeRegistrationAllowed && type->GetAttribute<MXAttribute_Network>() &&
        FindDataType(type->GetName()) != type)
        MXFatal(
            "Tried to register networked type '%s' but system has explicitly disallowed registration "
            "(presumably "
            "because a networking session has already started). Please ensure that type is registered in the "
            "DLLMAIN.CPP of the appropriate project.",
            type->GetName());
    {
        std::unique_lock lock(m_RegistryLock);
        m_Registry.insert_or_assign(std::string(type->GetName()), type);
    }
    MXTypeManagerImpl::GetInstance()->BindTypeSlot(type, type->GetName());
    return GetXRefContainer(type);
}

void MXReflectionSystem::RemoveDataType(MXReflectedDataType* type)
{
    if (!type || type->IsRemoved())
        return;
    if (MXXRefContainer* container = FindXRefContainer(type))
    {
        uint32_t active = 0;
        {
            MXXRefContainer::ReadScope scope(*container);
            active = container->CountObjects();
        }
        if (active)
            MXFatal("Tried to remove data type '%s', but there were still '%i' XREFs still active",
                    type->GetName(), static_cast<int>(active));
        const uint32_t position = static_cast<uint32_t>(type->m_iXRefTableIndex);
        std::unique_lock lock(m_RegistryLock);
        m_apContainers[position].reset();
        m_aulFreeContainers.push_back(position);
        // The position may go to another type now.
        type->m_iXRefTableIndex = -1;
    }
    {
        std::unique_lock lock(m_RegistryLock);
        const auto it = m_Registry.find(std::string_view(type->GetName()));
        if (it != m_Registry.end() && it->second == type)
            m_Registry.erase(it);
    }
    type->MarkRemoved();
    m_apRemovedTypes.push_back(type);
}

void MXReflectionSystem::DestroyRemovedDataTypes()
{
    std::vector<MXReflectedDataType*> removed;
    removed.swap(m_apRemovedTypes);
    for (MXReflectedDataType* type : removed)
    {
        // Dummies need their type to be destroyed.
        DestroyDummiesOfType(type);
        if (MXTypeInfo* record = MXTypeManagerImpl::GetInstance()->FindTypeByName(type->GetName());
            record && record->m_pDataType == type)
            record->m_pDataType = nullptr;
        delete type;
    }
}

namespace
{
// The two core types, declared together once: clones and archives on several threads may be the first to ask
// for them, and a type's first declaration is not thread-safe (two at once declared every member twice).
struct tCoreTypes
{
    MXReflectedDataType* m_pType;
    MXReflectedDataType* m_pMemberType;
};
const tCoreTypes& CoreTypes()
{
    static const tCoreTypes s_Types{MXReflectedDataTypeImpl::GetReflectedDataType(),
                                    MXReflectedPrimitive::GetReflectedDataType()};
    return s_Types;
}
} // namespace

MXReflectedDataType* MXReflectionSystem::GetCoreType()
{
    return CoreTypes().m_pType;
}

MXReflectedDataType* MXReflectionSystem::GetCoreMemberType()
{
    return CoreTypes().m_pMemberType;
}

bool MXReflectionSystem::IsCoreType(const MXReflectedDataType* type) const
{
    return type == m_pCoreType || type == m_pCoreMemberType;
}

// --- XRef containers -----------------------------------------------------------------------------------

MXXRefContainer* MXReflectionSystem::GetXRefContainer(MXReflectedDataType* type)
{
    if (MXXRefContainer* container = FindXRefContainer(type))
        return container;
    std::unique_lock lock(m_RegistryLock);
    const int32_t known = type->GetXRefTableIndex();
    if (known >= 0 && static_cast<std::size_t>(known) < m_apContainers.size() && m_apContainers[known])
        return m_apContainers[static_cast<std::size_t>(known)].get();
    uint32_t position = 0;
    if (m_aulFreeContainers.empty())
    {
        position = static_cast<uint32_t>(m_apContainers.size());
        m_apContainers.emplace_back();
    }
    else
    {
        position = m_aulFreeContainers.back();
        m_aulFreeContainers.pop_back();
    }
    m_apContainers[position] = std::make_unique<MXXRefContainer>(type);
    type->m_iXRefTableIndex = static_cast<int32_t>(position);
    return m_apContainers[position].get();
}

MXXRefContainer* MXReflectionSystem::FindXRefContainer(const MXReflectedDataType* type) const
{
    std::shared_lock lock(m_RegistryLock);
    const int32_t position = type ? type->GetXRefTableIndex() : -1;
    if (position < 0 || static_cast<std::size_t>(position) >= m_apContainers.size())
        return nullptr;
    return m_apContainers[static_cast<std::size_t>(position)].get();
}

void MXReflectionSystem::RegisterXRefObject(void* object, MXReflectedDataType* type)
{
    if (!object || !type)
        return;
    MXRootAreaScope area;
    MXXRefContainer* container = GetXRefContainer(type);
    MXXRefContainer::WriteScope scope(*container);
    uint32_t index = 0;
    if (container->m_aulFreeIndices.empty())
    {
        index = static_cast<uint32_t>(container->m_apObjects.size());
        container->m_apObjects.push_back(object);
    }
    else
    {
        index = container->m_aulFreeIndices.back();
        container->m_aulFreeIndices.pop_back();
        container->m_apObjects[index] = object;
    }
    type->SetXRefIndex(object, static_cast<int32_t>(index));
    type->m_uiXRefGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void MXReflectionSystem::UnregisterXRefObject(void* object, MXReflectedDataType* type)
{
    if (!object || !type || type->GetLocalIndexOffset() < 0)
        return;
    // Only the object's owner changes its index, so it can be read before the lock.
    const int32_t index = type->GetXRefIndex(object);
    if (index == -1)
        return;
    MXRootAreaScope area;
    MXXRefContainer* container = FindXRefContainer(type);
    if (!container)
    {
        type->SetXRefIndex(object, -1);
        return;
    }
    MXXRefContainer::WriteScope scope(*container);
    type->SetXRefIndex(object, -1);
    // An index copied into an object that was never registered must not free another object's position.
    if (index >= 0 && static_cast<std::size_t>(index) < container->m_apObjects.size() &&
        container->m_apObjects[static_cast<std::size_t>(index)] == object)
    {
        container->m_aulFreeIndices.push_back(static_cast<uint32_t>(index));
        container->m_apObjects[static_cast<std::size_t>(index)] = nullptr;
        type->m_uiXRefGeneration.fetch_add(1, std::memory_order_acq_rel);
    }
}

bool MXReflectionSystem::IsXRefObjectRegistered(const void* object, MXReflectedDataType* type)
{
    MXXRefContainer* container = FindXRefContainer(type);
    if (!container || !object)
        return false;
    MXXRefContainer::ReadScope scope(*container);
    return std::find(container->m_apObjects.begin(), container->m_apObjects.end(), object) !=
           container->m_apObjects.end();
}

void MXReflectionSystem::GetXRefContainerTypes(std::vector<MXReflectedDataType*>& out) const
{
    std::shared_lock lock(m_RegistryLock);
    for (const auto& container : m_apContainers)
    {
        if (container)
            out.push_back(container->m_pType);
    }
}

void* MXReflectionSystem::FindXRefObjectByGUID(const MXGuid& guid, MXReflectedDataType* type)
{
    if ((guid.m_uqData1 == 0 && guid.m_uqData2 == 0) || !type || !type->GetXRefGUIDMember())
        return nullptr;
    MXXRefContainer* container = FindXRefContainer(type);
    if (!container)
        return nullptr;
    const MXReflectedPrimitive* key = type->GetXRefGUIDMember();
    MXXRefContainer::ReadScope scope(*container);
    for (void* object : container->m_apObjects)
    {
        if (object && std::memcmp(key->GetAddress(object), &guid, sizeof(MXGuid)) == 0)
            return object;
    }
    return nullptr;
}

void* MXReflectionSystem::FindXRefObjectByName(const char* name, MXReflectedDataType* type)
{
    if (!name || !*name || !type || !type->GetXRefNameMember())
        return nullptr;
    MXXRefContainer* container = FindXRefContainer(type);
    if (!container)
        return nullptr;
    const MXReflectedPrimitive* key = type->GetXRefNameMember();
    const std::string_view wanted(name);
    MXXRefContainer::ReadScope scope(*container);
    if (container->m_bNameIndex)
    {
        const auto it = container->m_NameIndex.find(wanted);
        return it != container->m_NameIndex.end() ? it->second : nullptr;
    }
    for (void* object : container->m_apObjects)
    {
        if (object && *reinterpret_cast<const std::string*>(key->GetAddress(object)) == wanted)
            return object;
    }
    return nullptr;
}

void MXReflectionSystem::GetXRefObjectsOfType(std::vector<void*>& out, MXReflectedDataType* type,
                                              bool sortByGUID)
{
    MXXRefContainer* container = FindXRefContainer(type);
    if (!container)
        return;
    const std::size_t first = out.size();
    {
        MXXRefContainer::ReadScope scope(*container);
        for (void* object : container->m_apObjects)
        {
            if (object)
                out.push_back(object);
        }
    }
    if (sortByGUID && type->GetXRefGUIDMember())
        std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                         [type](void* a, void* b) { return ReadXRefGUID(type, b) < ReadXRefGUID(type, a); });
}

void MXReflectionSystem::WalkOwnedGraph(void* object, MXReflectedDataType* type,
                                        const std::function<void(MXReflectedDataType*, void*)>& onObject,
                                        const std::function<void(const void*)>& onPointerSlot) const
{
    // An object nested at offset 0 shares its holder's address, so a visit is per type too.
    std::set<std::pair<const void*, const MXReflectedDataType*>> visited;
    std::vector<std::pair<MXReflectedDataType*, void*>> work{{type, object}};
    while (!work.empty())
    {
        const auto [currentType, current] = work.back();
        work.pop_back();
        if (!current || !currentType || IsCoreType(currentType) ||
            !visited.emplace(current, currentType).second)
            continue;
        onObject(currentType, current);
        for (const MXReflectedPrimitive* member : currentType->GetMembers())
        {
            std::byte* address = member->GetAddress(current);
            // Pointers the graph does not own, and references, are not followed; their slots are still
            // in it.
            const bool follow = !member->HasAttribute<MXAttribute_MemberDataNotOwned>() &&
                                !member->HasAttribute<MXAttribute_XRef>();
            switch (member->m_eType)
            {
            case REFLECTED_NESTED:
                work.emplace_back(member->GetPointerType(current), address);
                break;
            case REFLECTED_POINTER:
                if (onPointerSlot)
                    onPointerSlot(address);
                if (follow && PointerAt(address))
                    work.emplace_back(member->GetPointerType(current), PointerAt(address));
                break;
            case REFLECTED_ARRAY:
            {
                MXReflectedDataType* elementType = member->m_pPointerType;
                if (member->m_eChildType != REFLECTED_NESTED || !elementType || elementType->GetSize() == 0)
                    break;
                MXArrayBase& array = ArrayAt(address);
                const std::size_t count = array.GetByteSize() / elementType->GetSize();
                for (std::size_t i = 0; i < count; ++i)
                    work.emplace_back(elementType,
                                      static_cast<std::byte*>(array.GetData()) + i * elementType->GetSize());
                break;
            }
            case REFLECTED_POINTER_ARRAY:
            {
                MXArrayBase& array = ArrayAt(address);
                for (std::size_t i = 0; i < array.GetCount(); ++i)
                {
                    std::byte* slot = static_cast<std::byte*>(array.GetElement(i));
                    if (onPointerSlot)
                        onPointerSlot(slot);
                    if (follow && PointerAt(slot))
                        work.emplace_back(member->GetPointerType(current), PointerAt(slot));
                }
                break;
            }
            default:
                break;
            }
        }
    }
}

void MXReflectionSystem::CollectXRefObjects(std::map<MXReflectedDataType*, std::vector<void*>>& out,
                                            void* object, MXReflectedDataType* type)
{
    std::set<const void*> collected;
    WalkOwnedGraph(
        object, type,
        [&](MXReflectedDataType* currentType, void* current)
        {
            if (currentType->IsXRefType() && collected.insert(current).second)
                out[currentType].push_back(current);
        },
        nullptr);
}

// --- Pending references and dummies --------------------------------------------------------------------

void MXReflectionSystem::QueuePendingXRef(void** slot, const char* name, const MXGuid& guid,
                                          MXReflectedDataType* type, const char* referrer)
{
    MXScopedLock lock(GetPendingLock());
    MXRootAreaScope area;
    MXPendingXRef& record = m_PendingXRefs.emplace_back();
    record.m_ppSlot = slot;
    record.m_strName = name ? name : "";
    record.m_pType = type;
    record.m_Guid = guid;
    record.m_strReferrer = referrer ? referrer : "";
}

void MXReflectionSystem::QueuePostLoads(void* const* objects, MXReflectedDataType* const* types,
                                        uint32_t count)
{
    MXScopedLock lock(*m_pPostLoadLock);
    MXRootAreaScope area;
    for (uint32_t i = 0; i < count; ++i)
        m_PendingPostLoads.emplace_back(objects[i], types[i]);
}

void MXReflectionSystem::RunPendingPostLoads()
{
    std::vector<std::pair<void*, MXReflectedDataType*>> postLoads;
    {
        MXScopedLock lock(*m_pPostLoadLock);
        postLoads.swap(m_PendingPostLoads);
    }
    for (const auto& [object, type] : postLoads)
    {
        if (type && type->GetObjectConstructor())
            type->GetObjectConstructor()->PostLoad(object);
    }
}

void MXReflectionSystem::ResolvePendingXRefs(bool createDummies)
{
    MXScopedLock pendingLock(GetPendingLock());
    std::vector<MXXRefContainer*> indexed;
    for (const MXPendingXRef& record : m_PendingXRefs)
    {
        void* result = nullptr;
        if (MXReflectedDataType* type = record.m_pType)
        {
            MXXRefContainer* container = GetXRefContainer(type);
            if (!container->m_bNameIndex)
            {
                indexed.push_back(container);
                MXXRefContainer::WriteScope scope(*container);
                container->m_bNameIndex = 1;
                container->m_NameIndex.reserve(container->m_apObjects.size());
                container->m_GUIDIndex.reserve(container->m_apObjects.size());
                // A later entry replaces an earlier one with the same key; free positions count as a
                // null object with the empty name and the zero GUID.
                for (void* object : container->m_apObjects)
                {
                    container->m_NameIndex.insert_or_assign(
                        std::string(object ? type->GetXRefName(object) : ""), object);
                    container->m_GUIDIndex.insert_or_assign(ReadXRefGUID(type, object), object);
                }
            }
            if (const auto it = container->m_GUIDIndex.find(record.m_Guid);
                it != container->m_GUIDIndex.end())
                result = it->second;
            if (!result)
            {
                if (const auto it = container->m_NameIndex.find(std::string_view(record.m_strName));
                    it != container->m_NameIndex.end())
                    result = it->second;
            }
            if (!result && createDummies)
            {
                // Its file gone or never there: the referrer goes on with a stand-in, and says so.
                MXWarning("%s refers to %s '%s', which does not exist",
                          record.m_strReferrer.empty() ? "An object" : record.m_strReferrer.c_str(),
                          type->GetName(), record.m_strName.c_str());
                result = CreateDummy(record);
            }
        }
        if (record.m_ppSlot)
            *record.m_ppSlot = result;
    }
    for (MXXRefContainer* container : indexed)
    {
        MXXRefContainer::WriteScope scope(*container);
        container->m_NameIndex.clear();
        container->m_GUIDIndex.clear();
        container->m_bNameIndex = 0;
    }
    m_PendingXRefs.clear();
    RunPendingPostLoads();
}

void* MXReflectionSystem::CreateDummy(const MXPendingXRef& record)
{
    MXReflectedDataType* type = record.m_pType;
    MXReflectedDataType::ObjectConstructorBase* constructor = type ? type->GetObjectConstructor() : nullptr;
    void* dummy = constructor ? constructor->CreateZeroed() : nullptr;
    if (!dummy)
        return nullptr;
    for (const MXReflectedPrimitive* member : type->GetMembers())
    {
        if (!member->HasAttribute<MXAttribute_XRefKey>())
            continue;
        if (member->m_eType == REFLECTED_STRING)
            *reinterpret_cast<std::string*>(member->GetAddress(dummy)) = record.m_strName;
        else if (member->m_eType == REFLECTED_GUID)
            std::memcpy(member->GetAddress(dummy), &record.m_Guid, sizeof(MXGuid));
    }
    UnregisterXRefObject(dummy, type);
    MXScopedLock lock(m_DummyLock);
    m_Dummies.emplace(dummy, type);
    return dummy;
}

bool MXReflectionSystem::IsDummy(const void* object) const
{
    MXScopedLock lock(m_DummyLock);
    return m_Dummies.contains(object);
}

std::size_t MXReflectionSystem::GetDummyCount() const
{
    MXScopedLock lock(m_DummyLock);
    return m_Dummies.size();
}

bool MXReflectionSystem::ReleaseDummy(void* object, MXReflectedDataType** type)
{
    MXScopedLock lock(m_DummyLock);
    const auto it = m_Dummies.find(object);
    if (it == m_Dummies.end())
        return false;
    *type = it->second;
    m_Dummies.erase(it);
    return true;
}

void MXReflectionSystem::DestroyDummiesOfType(const MXReflectedDataType* type)
{
    std::vector<std::pair<void*, MXReflectedDataType*>> doomed;
    {
        MXScopedLock lock(m_DummyLock);
        for (auto it = m_Dummies.begin(); it != m_Dummies.end();)
        {
            if (!type || it->second == type)
            {
                doomed.emplace_back(const_cast<void*>(it->first), it->second);
                it = m_Dummies.erase(it);
            }
            else
                ++it;
        }
    }
    for (const auto& [dummy, dummyType] : doomed)
        dummyType->GetObjectConstructor()->Destroy(dummy);
}

// --- Graph walks ---------------------------------------------------------------------------------------

void MXReflectionSystem::DetachXRefs(void* object, MXReflectedDataType* type, bool toDummies)
{
    // Core records are shared descriptions, never data; they stay out of the visited set.
    if (!object || !type || IsCoreType(type))
        return;
    if (!m_VisitedObjects.insert(object).second)
        return;
    ++m_iWalkDepth;
    for (const MXReflectedPrimitive* member : type->GetMembers())
    {
        std::byte* address = member->GetAddress(object);
        const bool xref = member->HasAttribute<MXAttribute_XRef>();
        switch (member->m_eType)
        {
        case REFLECTED_NESTED:
            DetachXRefs(address, member->m_pPointerType, toDummies);
            break;
        case REFLECTED_ARRAY:
            if (member->m_eChildType == REFLECTED_NESTED)
            {
                MXArrayBase& array = ArrayAt(address);
                MXReflectedDataType* elementType = member->GetPointerType(object);
                for (std::size_t i = 0; i < array.GetCount(); ++i)
                    DetachXRefs(array.GetElement(i), elementType, toDummies);
            }
            break;
        case REFLECTED_POINTER:
            if (!PointerAt(address))
                break;
            if (xref)
                DetachPointer(&PointerAt(address), member, object, toDummies);
            else
                DetachXRefs(PointerAt(address), member->GetPointerType(object), toDummies);
            break;
        case REFLECTED_POINTER_ARRAY:
        {
            MXArrayBase& array = ArrayAt(address);
            for (std::size_t i = 0; i < array.GetCount(); ++i)
            {
                void*& slot = PointerAt(static_cast<std::byte*>(array.GetElement(i)));
                if (!slot)
                    continue;
                if (xref)
                    DetachPointer(&slot, member, object, toDummies);
                else
                    DetachXRefs(slot, member->GetPointerType(object), toDummies);
            }
            break;
        }
        default:
            break;
        }
    }
    if (--m_iWalkDepth == 0)
    {
        m_VisitedObjects.clear();
        m_DestroyedDummies.clear();
    }
}

void MXReflectionSystem::DetachPointer(void** slot, const MXReflectedPrimitive* member, const void* owner,
                                       bool toDummies)
{
    void* target = *slot;
    MXReflectedDataType* recordType = member->GetPointerType(owner);
    // Dynamic pointers declare no pointee type; their keys are read through the object's own.
    MXReflectedDataType* keyType = member->m_pPointerType ? member->m_pPointerType : recordType;
    if (!keyType)
        return;
    MXPendingXRef record;
    record.m_ppSlot = slot;
    record.m_pType = recordType;
    if (toDummies)
    {
        // Dummies carry local index -1, so a second walk leaves them in place.
        if (keyType->GetLocalIndexOffset() < 0 || keyType->GetXRefIndex(target) == -1)
            return;
        record.m_strName = keyType->GetXRefName(target);
        keyType->GetXRefGUID(record.m_Guid, target);
        if (void* dummy = CreateDummy(record))
            *slot = dummy;
        return;
    }
    if (const auto it = m_DestroyedDummies.find(target); it != m_DestroyedDummies.end())
    {
        // A second pointer to a dummy this walk already destroyed.
        record.m_strName = it->second.m_strName;
        record.m_Guid = it->second.m_Guid;
    }
    else
    {
        record.m_strName = keyType->GetXRefName(target);
        keyType->GetXRefGUID(record.m_Guid, target);
        // Only dummies are destroyed: a live target belongs to whoever created it.
        MXReflectedDataType* dummyType = nullptr;
        if (ReleaseDummy(target, &dummyType))
        {
            m_DestroyedDummies.emplace(target, record);
            dummyType->GetObjectConstructor()->Destroy(target);
        }
    }
    *slot = nullptr;
    MXScopedLock lock(GetPendingLock());
    MXRootAreaScope area;
    m_PendingXRefs.push_back(std::move(record));
}

void MXReflectionSystem::RegenerateXRefGUIDs(void* object, MXReflectedDataType* type)
{
    if (!object || !type || IsCoreType(type))
        return;
    if (!m_VisitedObjects.insert(object).second)
        return;
    ++m_iWalkDepth;
    if (const MXReflectedPrimitive* key = type->GetXRefGUIDMember())
    {
        MXGuid guid;
        MXGuid::GenerateNew(guid);
        std::memcpy(key->GetAddress(object), &guid, sizeof(MXGuid));
    }
    for (const MXReflectedPrimitive* member : type->GetMembers())
    {
        std::byte* address = member->GetAddress(object);
        switch (member->m_eType)
        {
        case REFLECTED_NESTED:
            RegenerateXRefGUIDs(address, member->m_pPointerType);
            break;
        case REFLECTED_ARRAY:
            if (member->m_eChildType == REFLECTED_NESTED)
            {
                MXArrayBase& array = ArrayAt(address);
                MXReflectedDataType* elementType = member->GetPointerType(object);
                for (std::size_t i = 0; i < array.GetCount(); ++i)
                    RegenerateXRefGUIDs(array.GetElement(i), elementType);
            }
            break;
        case REFLECTED_POINTER:
            // Cross-references keep their targets' GUIDs.
            if (!member->HasAttribute<MXAttribute_XRef>())
                RegenerateXRefGUIDs(PointerAt(address), member->GetPointerType(object));
            break;
        case REFLECTED_POINTER_ARRAY:
            if (!member->HasAttribute<MXAttribute_XRef>())
            {
                MXArrayBase& array = ArrayAt(address);
                for (std::size_t i = 0; i < array.GetCount(); ++i)
                    RegenerateXRefGUIDs(PointerAt(static_cast<std::byte*>(array.GetElement(i))),
                                        member->GetPointerType(object));
            }
            break;
        default:
            break;
        }
    }
    if (--m_iWalkDepth == 0)
    {
        m_VisitedObjects.clear();
        m_DestroyedDummies.clear();
    }
}

void MXReflectionSystem::DropPendingOf(void* object, MXReflectedDataType* type)
{
    if (!object || !type)
        return;
    // Nothing queued is the common case: no walk then. The locks are never held together here.
    bool queued = false;
    {
        MXScopedLock postLock(*m_pPostLoadLock);
        queued = !m_PendingPostLoads.empty();
    }
    if (!queued && m_pPendingLock)
    {
        MXScopedLock pendingLock(*m_pPendingLock);
        queued = !m_PendingXRefs.empty();
    }
    if (!queued)
        return;
    // Every object of the graph (post-loads name them) and every pointer slot in it (pending references
    // name those).
    std::set<const void*> objects;
    std::set<const void*> slots;
    WalkOwnedGraph(
        object, type, [&](MXReflectedDataType*, void* current) { objects.insert(current); },
        [&](const void* slot) { slots.insert(slot); });
    if (m_pPendingLock)
    {
        MXScopedLock pendingLock(*m_pPendingLock);
        std::erase_if(m_PendingXRefs,
                      [&](const MXPendingXRef& record) { return slots.contains(record.m_ppSlot); });
    }
    MXScopedLock postLock(*m_pPostLoadLock);
    std::erase_if(m_PendingPostLoads, [&](const auto& postLoad) { return objects.contains(postLoad.first); });
}

// --- Copy ----------------------------------------------------------------------------------------------

void* MXReflectionSystem::CopyAsType(const void* object, MXReflectedDataType* type)
{
    if (!object || !type)
        return nullptr;
    if (IsCoreType(type))
        return const_cast<void*>(object);
    MXReflectedDataType::ObjectConstructorBase* constructor = type->GetObjectConstructor();
    void* copy = constructor ? constructor->CreateZeroed() : nullptr;
    if (copy)
        CopyMembers(copy, object, type);
    return copy;
}

void MXReflectionSystem::ReleaseOwnedPointees(void* object, MXReflectedDataType* type)
{
    // Runs before any member is copied, so a dynamic pointer's type member still names its pointee's type.
    for (const MXReflectedPrimitive* member : type->GetMembers())
    {
        if (!member->m_bSerialized || member->HasAttribute<MXAttribute_XRef>())
            continue;
        std::byte* address = member->GetAddress(object);
        if (member->m_eType == REFLECTED_POINTER && PointerAt(address))
        {
            MXReflectedDataType* pointee = member->GetPointerType(object);
            // Core records are descriptions owned by the registry.
            if (pointee && !IsCoreType(pointee) && pointee->GetObjectConstructor())
                pointee->GetObjectConstructor()->Destroy(PointerAt(address));
            PointerAt(address) = nullptr;
        }
        else if (member->m_eType == REFLECTED_POINTER_ARRAY)
        {
            MXArrayBase& array = ArrayAt(address);
            MXReflectedDataType* pointee = member->m_pPointerType;
            if (pointee && !IsCoreType(pointee) && pointee->GetObjectConstructor())
            {
                for (std::size_t i = 0; i < array.GetCount(); ++i)
                    pointee->GetObjectConstructor()->Destroy(
                        PointerAt(static_cast<std::byte*>(array.GetElement(i))));
            }
            array.ClearElements();
        }
    }
}

void MXReflectionSystem::CopyMembers(void* destination, const void* source, MXReflectedDataType* type)
{
    ReleaseOwnedPointees(destination, type);
    for (const MXReflectedPrimitive* member : type->GetMembers())
    {
        if (!member->m_bSerialized)
            continue;
        std::byte* to = member->GetAddress(destination);
        const std::byte* from = member->GetAddress(source);
        switch (member->m_eType)
        {
        case REFLECTED_NESTED:
            if (MXReflectedDataType* nested = member->GetPointerType(source))
                CopyMembers(to, from, nested);
            break;
        case REFLECTED_STRING:
            *reinterpret_cast<std::string*>(to) = *reinterpret_cast<const std::string*>(from);
            break;
        case REFLECTED_WIDE_STRING:
            *reinterpret_cast<std::u16string*>(to) = *reinterpret_cast<const std::u16string*>(from);
            break;
        case REFLECTED_POINTER:
        {
            void* target = *reinterpret_cast<void* const*>(from);
            if (member->HasAttribute<MXAttribute_XRef>())
            {
                PointerAt(to) = target;
                break;
            }
            MXReflectedDataType* pointee = member->GetPointerType(source);
            PointerAt(to) = CopyAsType(target, pointee);
            // The copy's type member must describe what its pointer now holds.
            if (member->m_pDynamicTypeMember)
                std::memcpy(member->m_pDynamicTypeMember->GetAddress(destination), &pointee, sizeof(pointee));
            break;
        }
        case REFLECTED_ARRAY:
        {
            MXArrayBase& toArray = ArrayAt(to);
            const MXArrayBase& fromArray = ArrayAt(from);
            if (member->m_eChildType == REFLECTED_NESTED && member->m_pPointerType)
            {
                // Elements already there are reused, surplus ones destroyed, missing ones constructed.
                toArray.ResizeElements(fromArray.GetCount());
                for (std::size_t i = 0; i < fromArray.GetCount(); ++i)
                    CopyMembers(toArray.GetElement(i), fromArray.GetElement(i), member->m_pPointerType);
            }
            else
            {
                toArray.AssignElements(fromArray);
            }
            break;
        }
        case REFLECTED_POINTER_ARRAY:
        {
            MXArrayBase& toArray = ArrayAt(to);
            const MXArrayBase& fromArray = ArrayAt(from);
            const bool xref = member->HasAttribute<MXAttribute_XRef>();
            toArray.ResizeElements(fromArray.GetCount());
            for (std::size_t i = 0; i < fromArray.GetCount(); ++i)
            {
                void* target = *static_cast<void* const*>(fromArray.GetElement(i));
                PointerAt(static_cast<std::byte*>(toArray.GetElement(i))) =
                    xref ? target : CopyAsType(target, member->m_pPointerType);
            }
            break;
        }
        case REFLECTED_SIZED_AS_CHILD:
        case REFLECTED_OPAQUE_POINTER:
            break;
        default:
            if (member->m_eType >= REFLECTED_STATIC_STRING && member->m_eType <= REFLECTED_PLAIN8)
                std::memcpy(to, from, member->m_ulMemberSize);
            break;
        }
    }
}
