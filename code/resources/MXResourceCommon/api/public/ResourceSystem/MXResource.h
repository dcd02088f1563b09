// One named resource: its raw part (editable data, a table of per-platform entries), its payload part
// (bulk data kept apart) and its cooked part (platform data handed to the type's binder). The resource
// system creates resources, drives their load and unload phases and saves them; each part's content on
// disk is a reflection archive of the types declared here.
//
// A resource takes no lock: the resource system has one part of one resource loaded by one loader at a
// time. Phases 0 and 2 of a load run on a loader thread, everything else on the main thread.
#pragma once

#include "Foundation/MXTypedObject.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "ResourceSystem/MXResourceContexts.h"
#include "TypeManager/MXObjectFactory.h"

#include <atomic>
#include <cstdint>
#include <string>

class MXIOStream;
class MXIOStream_MemoryDynamic;
class MXPlatformInfo;
class MXReflectionInterface;
class MXResourceDescriptor;
class MXResourceSystem_RefImpl;

class MXResource : public MXTypedObject
{
    MX_DECLARE_TYPE(MXResource)
    MX_DECLARE_REFLECTED_TYPE(MXResource)

    // One object with its reflected type. The key says which platform the object belongs to (null: the
    // common data); it is not stored, so every entry read from a file is the common one. Destroying the
    // entry destroys the object through its type.
    struct tDataEntry
    {
        MX_DECLARE_REFLECTED_TYPE(tDataEntry)

        tDataEntry() = default;
        ~tDataEntry();
        tDataEntry(const tDataEntry&) = delete;
        tDataEntry& operator=(const tDataEntry&) = delete;

        MXPlatformInfo* m_pKey = nullptr;
        MXReflectedDataType* m_pType = nullptr; // not owned
        void* m_pData = nullptr;                // an object of m_pType; owned
    };

    // The raw part: normally one entry, the common one. Owns its entries.
    struct tDataTable
    {
        MX_DECLARE_REFLECTED_TYPE(tDataTable)

        tDataTable() = default;
        ~tDataTable();
        tDataTable(const tDataTable&) = delete;
        tDataTable& operator=(const tDataTable&) = delete;

        MXArray<tDataEntry*> m_apData;
        std::string m_strResourceName; // refreshed by UpdateRawMembers
    };

    struct tSaveRequest
    {
        int32_t m_iPart = 0;
        MXIOStream* m_pStream = nullptr;
        MXReflectionInterface* m_pReflection = nullptr;
    };

    MXResource();
    // Fatal while a code-library reload cache still exists.
    ~MXResource() override;
    MXResource(const MXResource&) = delete;
    MXResource& operator=(const MXResource&) = delete;

    // Returns the next phase (4: done). Fatal without a reflection interface or for an unknown part.
    virtual int32_t OnLoadPhase(MXResourceLoadContext* context);
    // Returns 3 when the part is gone, else the phase to call again with.
    virtual int32_t OnUnloadPhase(MXResourceUnloadContext* context);
    // Writes the raw (1) or payload (2) part into the request's stream; any other part is fatal.
    virtual bool SaveToStream(const tSaveRequest& request);
    // Stores the object as the raw data of that platform key (null: common).
    virtual void BindRawData(void* object, MXPlatformInfo* key, bool destroyOld);
    // Replaces the payload with the object; fatal when the type has no payload data type.
    virtual void BindPayloadData(void* object, MXPlatformInfo* key);

    // Refreshes the members of the raw data that carry resource attributes (name, handles, static flag).
    void UpdateRawMembers();
    // Stores the name with ASCII letters lower-cased.
    void SetName(const char* name);
    // Unregisters (true) or registers again (false) the cross-referenced objects of the raw data; only
    // while the raw part is loaded.
    void SetXRefSuspended(bool suspend);
    // True when the raw data uses a type of the code library being unloaded: the raw data is then kept in
    // a cache until PostCodeLibReload reads it back.
    bool PreCodeLibReload();
    void PostCodeLibReload();

    // The object of the first raw entry with no platform key, or null.
    void* GetCommonRawData() const;

    // Loader threads write the states that the main thread reads: relaxed atomic access, as the loads'
    // own hand-over orders the data.
    int32_t GetPartState(int32_t part) const
    {
        return std::atomic_ref<int32_t>(const_cast<int32_t&>(m_aiPartState[part]))
            .load(std::memory_order_relaxed);
    }
    void SetPartState(int32_t part, int32_t state)
    {
        std::atomic_ref<int32_t>(m_aiPartState[part]).store(state, std::memory_order_relaxed);
    }
    MXResourceDescriptor* GetDescriptor() const { return m_pDescriptor; }
    void SetDescriptor(MXResourceDescriptor* descriptor) { m_pDescriptor = descriptor; }
    const std::string& GetName() const { return m_strName; }
    MXResourceSystem_RefImpl* GetOwner() const { return m_pOwner; }
    void SetOwner(MXResourceSystem_RefImpl* owner) { m_pOwner = owner; }
    tDataTable* GetRawDataTable() const { return m_pRawData; }
    tDataEntry* GetPayloadEntry() const { return m_pPayloadData; }
    tDataEntry* GetCookedEntry() const { return m_pCookedData; }

    int32_t m_aiPartState[4] = {}; // index 0 (import source) is never used
    MXResourceDescriptor* m_pDescriptor = nullptr;
    std::string m_strName;
    tDataTable* m_pRawData = nullptr;                   // never null
    tDataEntry* m_pCookedData = nullptr;                // never null; empty when not loaded
    tDataEntry* m_pPayloadData = nullptr;               // never null; empty when not loaded
    MXIOStream_MemoryDynamic* m_pReloadCache = nullptr; // only during a code-library reload
    MXResourceSystem_RefImpl* m_pOwner = nullptr;
    uint8_t m_bDirty = 0;
    uint32_t m_ulUnused = 0;
    uint8_t m_bStatic = 0;
    uint8_t m_bXRefSuspended = 0;
    uint8_t m_bStartup = 0;
};
