/*
 * Keeps a resource's raw, cooked and payload data in three owned slots and moves them between
 * streams, binders and memory, one part at a time. Raw data is a table of entries keyed by
 * platform, while cooked and payload data are one entry each. Raw objects can hold the resource's
 * name and handles to the resource and its payload, so binding, renaming and payload unloading end
 * in UpdateRawMembers; after a load that step is left to the caller. Around a code-library reload,
 * PreCodeLibReload runs first and PostCodeLibReload restores the raw table from the stream it
 * kept.
 */
#include "ResourceSystem/MXResource.h"

#include "Foundation/MXError.h"
#include "Foundation/MXStringUtils.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResourceBinder.h"
#include "ResourceSystem/MXResourceDescriptor.h"
#include "TypeManager/MXReachCounter.h"

#include <cinttypes>
#include <vector>

MX_IMPLEMENT_TYPE_NAMED(MXResource, "MXResource", "MXTypedObject", true)

MX_IMPLEMENT_REFLECTED_TYPE(MXResource, declaration)
{
    // Of this class's own state only the name is declared here; raw and payload data are written
    // through SaveToStream.
    MX_MEMBER(declaration, m_strName);
}

MX_IMPLEMENT_REFLECTED_TYPE_NAMED(MXResource::tDataEntry, "MXResource::tDataEntry",
                                  MXReflectedDataTypeBuilder::ObjectConstructor<MXResource::tDataEntry>,
                                  declaration)
{
    using tClass = MXResource::tDataEntry;
    declaration.Pointer(&tClass::m_pType, "m_pType", MXReflectionInterface::GetInstance()->GetCoreType());
    // The object has no fixed type: the last argument names the member that gives it, so m_pType
    // has to describe m_pData whenever the entry is serialised. m_pKey is not declared and so is
    // not part of the serialised entry.
    declaration.DynamicPointer(&tClass::m_pData, "m_pData", "m_pType");
}

MX_IMPLEMENT_REFLECTED_TYPE_NAMED(MXResource::tDataTable, "MXResource::tDataTable",
                                  MXReflectedDataTypeBuilder::ObjectConstructor<MXResource::tDataTable>,
                                  declaration)
{
    MX_MEMBER(declaration, m_apData);
    MX_MEMBER(declaration, m_strResourceName);
}

namespace
{
// The number the save and reload messages carry: which object failed.
uint64_t Identity(const MXResource* resource)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(resource));
}

MXReflectedDataType* TableType()
{
    return MXResource::tDataTable::GetReflectedDataType();
}

MXReflectedDataType* EntryType()
{
    return MXResource::tDataEntry::GetReflectedDataType();
}
} // namespace

MXResource::tDataEntry::~tDataEntry()
{
    // Raw data waits for the next ResolvePendingXRefs for its post-loads and references; an entry dropped
    // before that (an unload, a reload, a failed load) takes them out of the queues.
    if (MXReflectionInterface* reflection = MXReflectionInterface::GetInstance())
        reflection->DropPendingOf(this, GetReflectedDataType());
    // m_pData is untyped, so only the type's constructor object can destroy it. An entry that
    // holds no object passes through.
    if (m_pData && m_pType)
        m_pType->GetObjectConstructor()->Destroy(m_pData);
}

MXResource::tDataTable::~tDataTable()
{
    // The table owns its entries, and deleting an entry destroys the object in it too.
    for (tDataEntry* entry : m_apData)
        delete entry;
}

// The slots start as empty objects, not null, because BindRawData, UpdateRawMembers and
// GetCommonRawData use m_pRawData without a check.
MXResource::MXResource()
    : m_pRawData(new tDataTable), m_pCookedData(new tDataEntry), m_pPayloadData(new tDataEntry)
{
}

MXResource::~MXResource()
{
    // The cache is set only between a PreCodeLibReload that returned true and the
    // PostCodeLibReload that follows it.
    if (m_pReloadCache)
        MXFatal("CodeLib reload cache was still present for resource '%s' - possibly resource got destroyed "
                "during the reload process (shouldn't happen!)",
                m_strName.c_str());
    delete m_pRawData;
    delete m_pCookedData;
    delete m_pPayloadData;
}

// Returns the next phase to run, or PHASE_LOAD_COMPLETE. Raw and payload parts finish in one call
// whatever the phase; only cooked data can take several, as its binder decides.
int32_t MXResource::OnLoadPhase(MXResourceLoadContext* context)
{
    MXReflectionInterface* reflection = context->m_pReflection;
    if (!reflection)
        MXFatal("No reflection system was present while trying to load raw/cooked resource '%s'",
                m_strName.c_str());
    switch (context->m_iPart)
    {
    case RESOURCE_PART_RAW:
    {
        delete m_pRawData;
        m_pRawData = nullptr;
        MXReflectedDataType* type = TableType();
        // Post-loads wait for the next ResolvePendingXRefs: raw data may refer to resources not read yet.
        m_pRawData =
            static_cast<tDataTable*>(reflection->Deserialize(context->m_pStream, &type, true, false, false));
        // A failed read still leaves a valid, empty table, and the phase reports complete either
        // way.
        if (!m_pRawData)
        {
            MXWarning("failed to load raw resource '%s'", m_strName.c_str());
            m_pRawData = new tDataTable;
        }
        return PHASE_LOAD_COMPLETE;
    }
    case RESOURCE_PART_PAYLOAD:
    {
        delete m_pPayloadData;
        m_pPayloadData = nullptr;
        MXReflectedDataType* type = EntryType();
        // The last argument is true here, where the raw part passes false: payload post-loads are
        // not deferred.
        m_pPayloadData =
            static_cast<tDataEntry*>(reflection->Deserialize(context->m_pStream, &type, true, false, true));
        if (!m_pPayloadData)
        {
            MXWarning("failed to load payload resource '%s'", m_strName.c_str());
            m_pPayloadData = new tDataEntry;
        }
        return PHASE_LOAD_COMPLETE;
    }
    case RESOURCE_PART_COOKED:
        // Only the initial phase reads the stream. Later phases find the object in m_pCookedData
        // and just pass it on to the binder.
        if (context->m_iPhase == PHASE_LOAD_INITIAL_OFFTHREAD)
        {
            // The old cooked object is not replaced as raw and payload data are, so the part must
            // be unloaded before it is loaded again.
            if (m_pCookedData->m_pData)
                MXFatal("Tried to load cooked data for resource '%s', but cooked data was already present",
                        m_strName.c_str());
            // Without a known type, whatever the file holds becomes the entry's type.
            MXReflectedDataType* type = m_pCookedData->m_pType;
            void* object = reflection->Deserialize(context->m_pStream, &type, true, false, true);
            // The entry changes only when an object was read. After a failed read the binder below
            // is still called, with null data.
            if (object)
            {
                m_pCookedData->m_pData = object;
                m_pCookedData->m_pType = type;
            }
            else
                MXWarning("failed to load cooked resource '%s'", m_strName.c_str());
        }
        // The binder's answer picks the next step: if it returns PHASE_LOAD_LOCKSTEP_MAINTHREAD
        // after the initial phase, the loader's slot goes to STATE_LOCKSTEP. Without a binder the
        // load ends here.
        if (context->m_pBinder)
            return context->m_pBinder->BindData(this, context->m_iPhase, m_pCookedData->m_pData,
                                                m_pCookedData->m_pType);
        return PHASE_LOAD_COMPLETE;
    default:
        MXFatal("Unknown data type being loaded %s - %i", m_strName.c_str(), context->m_iPart);
    }
}

int32_t MXResource::OnUnloadPhase(MXResourceUnloadContext* context)
{
    if (!context->m_pReflection)
        MXFatal("No reflection system was present while trying to unload raw/cooked resource '%s'",
                m_strName.c_str());
    switch (context->m_iPart)
    {
    case RESOURCE_PART_RAW:
        // The flag describes the references of the table being dropped, so it is cleared along
        // with it.
        m_bXRefSuspended = 0;
        delete m_pRawData;
        m_pRawData = new tDataTable;
        return kUnloadComplete;
    case RESOURCE_PART_PAYLOAD:
        delete m_pPayloadData;
        m_pPayloadData = new tDataEntry;
        // Payload handles in the raw data must not outlive the payload.
        UpdateRawMembers();
        return kUnloadComplete;
    case RESOURCE_PART_COOKED:
        if (context->m_pBinder)
        {
            const int32_t next = context->m_pBinder->UnbindData(
                this, context->m_iPhase, m_pCookedData->m_pData, m_pCookedData->m_pType);
            // Unbinding may take several calls. Until the binder reports completion the cooked
            // object stays alive, and the binder's value goes back to the caller as the next
            // phase.
            if (next != kUnloadComplete)
                return next;
        }
        delete m_pCookedData;
        // Replacing the whole entry also drops the type that the last load recorded.
        m_pCookedData = new tDataEntry;
        return kUnloadComplete;
    default:
        MXFatal("Unknown data type being unloaded %s - %i", m_strName.c_str(), context->m_iPart);
    }
}

// Handles only the raw and payload parts; a request for cooked data ends in the fatal default
// case.
bool MXResource::SaveToStream(const tSaveRequest& request)
{
    switch (request.m_iPart)
    {
    case RESOURCE_PART_RAW:
        if (!m_pRawData)
            MXFatal("No raw data was present for resource '%s' - %" PRIu64, m_strName.c_str(),
                    Identity(this));
        request.m_pReflection->Serialize(request.m_pStream, m_pRawData, TableType(), nullptr, true);
        return true;
    case RESOURCE_PART_PAYLOAD:
        if (!m_pPayloadData)
            MXFatal("No payload data was present for resource '%s' - %" PRIu64, m_strName.c_str(),
                    Identity(this));
        request.m_pReflection->Serialize(request.m_pStream, m_pPayloadData, EntryType(), nullptr, true);
        return true;
    default:
        MXFatal("Tried to save non-raw/payload data for resource '%s' - %" PRIu64, m_strName.c_str(),
                Identity(this));
    }
}

// Stores the object under a platform key and takes ownership of it. A null key marks the common
// entry that GetCommonRawData returns. If the key is already in the table, its object is replaced
// in place; with destroyOld false the old object is left to the caller.
void MXResource::BindRawData(void* object, MXPlatformInfo* key, bool destroyOld)
{
    for (tDataEntry* entry : m_pRawData->m_apData)
    {
        if (entry->m_pKey != key)
            continue;
        if (entry->m_pData && destroyOld && entry->m_pType)
        {
            // The entry itself survives, so its destructor does not clear the queues; the old
            // object's pending work must be dropped before the object is destroyed.
            MXReflectionInterface::GetInstance()->DropPendingOf(entry->m_pData, entry->m_pType);
            entry->m_pType->GetObjectConstructor()->Destroy(entry->m_pData);
        }
        // The entry's type stays as it was, so the new object must be of that same type.
        entry->m_pData = object;
        UpdateRawMembers();
        return;
    }
    SetPartState(RESOURCE_PART_RAW, RESOURCE_STATE_LOADED);
    MXCountReached(GetType());
    // The type comes from the descriptor, not from the object, so the caller must pass an object
    // of the descriptor's raw type.
    MXReflectedDataType* type = m_pDescriptor ? m_pDescriptor->GetRawDataType() : nullptr;
    if (!type || !type->GetObjectConstructor())
        MXFatal("No constructor found for '%s'", type ? type->GetName() : "(no raw data type)");
    auto* entry = new tDataEntry;
    entry->m_pKey = key;
    entry->m_pData = object;
    entry->m_pType = type;
    // The entry has to be in the table first, since UpdateRawMembers fills in only what it finds
    // there.
    m_pRawData->m_apData.push_back(entry);
    UpdateRawMembers();
}

void MXResource::BindPayloadData(void* object, MXPlatformInfo* key)
{
    SetPartState(RESOURCE_PART_PAYLOAD, RESOURCE_STATE_LOADED);
    MXCountReached(GetType());
    // There is one payload per resource whatever the key: binding for a second platform destroys
    // the first platform's object.
    delete m_pPayloadData;
    m_pPayloadData = new tDataEntry;
    MXReflectedDataType* type = m_pDescriptor ? m_pDescriptor->GetPayloadDataType() : nullptr;
    if (!type)
        MXFatal(
            "No payload type specified found for '%s' - possibly caused by programmer forgetting to tag the "
            "resource's payload type",
            m_strName.c_str());
    if (!type->GetObjectConstructor())
        MXFatal("No constructor found for '%s'", type->GetName());
    m_pPayloadData->m_pKey = key;
    m_pPayloadData->m_pData = object;
    m_pPayloadData->m_pType = type;
    // The old payload is gone: handles to it in the raw data must follow.
    UpdateRawMembers();
}

// Writes the name, handles and static flag into each raw object, guided by the attributes on its
// reflected members. The checks are independent, so one member may carry several attributes. It
// must run again whenever the name, the payload or a raw object changes.
void MXResource::UpdateRawMembers()
{
    m_pRawData->m_strResourceName = m_strName;
    for (tDataEntry* entry : m_pRawData->m_apData)
    {
        if (!entry || !entry->m_pData || !entry->m_pType)
            continue;
        MXReflectedDataType* type = entry->m_pType;
        for (MXReflectedPrimitive* member : type->GetMembers())
        {
            std::byte* address = member->GetAddress(entry->m_pData);
            const bool pointer =
                member->m_eType == REFLECTED_POINTER || member->m_eType == REFLECTED_OPAQUE_POINTER;
            // A GUID member with this attribute is passed over silently; any other type that is
            // not a string gets a warning.
            if (member->HasAttribute<MXAttribute_SetFromResourceName>() && member->m_eType != REFLECTED_GUID)
            {
                if (member->m_eType == REFLECTED_STRING)
                    *reinterpret_cast<std::string*>(address) = m_strName;
                else
                    MXWarning("Primitive '%s::%s' had MXAttribute_SetFromResourceName, but wasn't an "
                              "EASTL::STRING - "
                              "change type to a dynamic string to set on creation time",
                              type->GetName(), member->GetName());
            }
            if (member->HasAttribute<MXAttribute_SetResourceHandle>())
            {
                if (pointer)
                    *reinterpret_cast<void**>(address) = this;
                else
                    MXWarning(
                        "Primitive '%s::%s' had MXAttribute_SetResourceHandle, but wasn't a pointer - change "
                        "type to a pointer",
                        type->GetName(), member->GetName());
            }
            if (member->HasAttribute<MXAttribute_SetPayloadHandle>())
            {
                // With no payload object this writes null, which is how handles to an unloaded
                // payload are cleared.
                if (pointer)
                    *reinterpret_cast<void**>(address) = m_pPayloadData ? m_pPayloadData->m_pData : nullptr;
                else
                    MXWarning(
                        "Primitive '%s::%s' had MXAttribute_SetPayloadHandle, but wasn't a pointer - change "
                        "type to a pointer",
                        type->GetName(), member->GetName());
            }
            if (member->HasAttribute<MXAttribute_StaticFlag>())
            {
                if (member->m_eType == REFLECTED_UINT8 && member->m_ulMemberSize == 1)
                {
                    // The flag is only raised here, never lowered: one nonzero byte in any entry
                    // marks the whole resource static.
                    if (*reinterpret_cast<const uint8_t*>(address))
                        m_bStatic = 1;
                }
                else
                    MXWarning("Primitive '%s::%s' had MXAttribute_StaticFlag, but wasn't a bool - change "
                              "type to a bool",
                              type->GetName(), member->GetName());
            }
        }
    }
}

void MXResource::SetName(const char* name)
{
    // A null name becomes an empty one, and names are kept in lower case: "Textures/Rock" is
    // stored as "textures/rock".
    m_strName = name ? name : "";
    MXStringToLower(m_strName);
    UpdateRawMembers();
}

void MXResource::SetXRefSuspended(bool suspend)
{
    if (GetPartState(RESOURCE_PART_RAW) != RESOURCE_STATE_LOADED)
        return;
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    // A resume always follows a suspend, so the registrations it restores exist.
    if (!suspend && !m_bXRefSuspended)
        SetXRefSuspended(true);
    // Resuming with the flag at 0 first runs the nested call, which sets it to 1 and detaches;
    // this call then sets it back to 0 and restores the references.
    m_bXRefSuspended = suspend ? 1 : 0;
    reflection->DetachXRefs(m_pRawData, TableType(), suspend);
}

// Serialises the raw table mainly to learn which types it uses. It returns true, and keeps the
// stream, only if one of them is marked removed; PostCodeLibReload must then follow.
bool MXResource::PreCodeLibReload()
{
    if (GetPartState(RESOURCE_PART_RAW) != RESOURCE_STATE_LOADED)
        return false;
    if (!m_pRawData)
        MXFatal("No raw data was present for resource '%s' - %" PRIu64, m_strName.c_str(), Identity(this));
    auto* cache = new MXIOStream_MemoryDynamic;
    std::vector<MXReflectedDataType*> types;
    MXReflectionInterface::GetInstance()->Serialize(cache, m_pRawData, TableType(), &types, true);
    // Rewound so that PostCodeLibReload reads from the start.
    cache->Seek(0);
    for (MXReflectedDataType* type : types)
    {
        if (type && type->IsRemoved())
        {
            m_pReloadCache = cache;
            return true;
        }
    }
    delete cache;
    return false;
}

void MXResource::PostCodeLibReload()
{
    if (!m_pReloadCache)
        return;
    delete m_pRawData;
    MXReflectedDataType* type = TableType();
    m_pRawData = static_cast<tDataTable*>(
        MXReflectionInterface::GetInstance()->Deserialize(m_pReloadCache, &type, true, false, false));
    if (!m_pRawData)
    {
        MXWarning("failed to restore raw resource '%s' after a code-library reload", m_strName.c_str());
        m_pRawData = new tDataTable;
    }
    delete m_pReloadCache;
    // Clearing the pointer makes a second call return at once and lets the destructor's check
    // pass.
    m_pReloadCache = nullptr;
}

void* MXResource::GetCommonRawData() const
{
    for (const tDataEntry* entry : m_pRawData->m_apData)
    {
        // The first entry without a platform key wins; null comes back if there is none.
        if (entry && !entry->m_pKey)
            return entry->m_pData;
    }
    return nullptr;
}
