// The state of one archive write or read (Serialize / Deserialize). The archive stores a graph of reflected
// objects as records (u32 type id + every member's value), an object table, a data type table naming the
// descriptor object of each type, and a cross-reference table; see MXReflectionArchiveWriter.cpp and
// MXReflectionArchiveReader.cpp.
//
// The reader treats the bytes as untrusted: every index, count, length and type id is bounded by the
// record or the file, a record is read into an owner's storage only when its type is the member's type, a
// pointer receives only an object of its pointee type, and a damaged archive is refused as a whole (the
// objects read so far are destroyed) with a warning. Objects that no accepted pointer reaches from the
// root are destroyed as well, so nothing the reader created leaks or is handed out twice.
#pragma once

#include "Foundation/MXGuid.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXRelfectedDataTypeConverter.h"
#include "Reflection/MXStreamWindow.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class MXIOStream;
class MXReflectionSystem;

// Stored width of a plain value (fixed-width numbers, vectors, colours, GUIDs), 0 for every other code.
inline uint32_t MXArchivePlainWidth(int32_t code)
{
    switch (code)
    {
    case REFLECTED_ENUM:
    case REFLECTED_FLOAT:
    case REFLECTED_COLOR:
    case REFLECTED_INT32:
    case REFLECTED_UINT32:
    case REFLECTED_DOUBLE:
    case REFLECTED_INT64:
    case REFLECTED_UINT64:
    case REFLECTED_VECTOR2:
    case REFLECTED_VECTOR3:
    case REFLECTED_VECTOR4:
    case REFLECTED_INT8:
    case REFLECTED_UINT8:
    case REFLECTED_INT16:
    case REFLECTED_UINT16:
    case REFLECTED_GUID:
        return MXGetReflectedMemberWidth(code, 0, nullptr);
    default:
        return 0;
    }
}

// A bounded view over the bytes of one record or table. A read past the end marks the cursor damaged and
// reads nothing.
struct MXArchiveReadCursor
{
    const uint8_t* m_pPosition = nullptr;
    const uint8_t* m_pEnd = nullptr;
    bool m_bDamaged = false;

    std::size_t Remaining() const { return static_cast<std::size_t>(m_pEnd - m_pPosition); }
    const uint8_t* Take(uint64_t count)
    {
        if (m_bDamaged || count > Remaining())
        {
            m_bDamaged = true;
            return nullptr;
        }
        const uint8_t* bytes = m_pPosition;
        m_pPosition += count;
        return bytes;
    }
    template <typename T> bool Read(T& value)
    {
        const uint8_t* bytes = Take(sizeof(T));
        if (!bytes)
            return false;
        std::memcpy(&value, bytes, sizeof(T));
        return true;
    }
    // True when `count` elements of at least `bytesEach` bytes can still follow.
    bool CanHold(uint64_t count, uint64_t bytesEach)
    {
        if (m_bDamaged || (bytesEach && count > Remaining() / bytesEach) ||
            (!bytesEach && count > Remaining()))
        {
            m_bDamaged = true;
            return false;
        }
        return true;
    }
};

// One member's value in a stored descriptor or member record, located in the archive's bytes.
struct MXArchiveStoredField
{
    const uint8_t* m_pBytes = nullptr; // plain bytes, text, an index, or a pointer array's indices
    uint32_t m_ulCount = 0;            // bytes of plain values and text, indices of a pointer array
};

// Object address → object index for one write: open addressing, cleared by moving to a new generation so a
// retained table costs nothing to reuse.
class MXAddressIndexMap
{
public:
    void Reset()
    {
        if (m_aSlots.empty())
            m_aSlots.resize(1024);
        if (++m_ulGeneration == 0)
        {
            for (tSlot& slot : m_aSlots)
                slot.m_ulGeneration = 0;
            m_ulGeneration = 1;
        }
        m_Count = 0;
    }
    // The index of the address, entering `value` when it is new; second: whether it was new.
    std::pair<uint32_t, bool> Insert(const void* key, uint32_t value)
    {
        if ((m_Count + 1) * 2 > m_aSlots.size())
            Grow();
        tSlot& slot = Probe(m_aSlots, key, m_ulGeneration);
        if (slot.m_ulGeneration == m_ulGeneration)
            return {slot.m_ulValue, false};
        slot = {key, value, m_ulGeneration};
        ++m_Count;
        return {value, true};
    }
    const uint32_t* Find(const void* key) const
    {
        const tSlot& slot = Probe(const_cast<std::vector<tSlot>&>(m_aSlots), key, m_ulGeneration);
        return slot.m_ulGeneration == m_ulGeneration ? &slot.m_ulValue : nullptr;
    }
    std::size_t GetCapacity() const { return m_aSlots.size(); }

private:
    struct tSlot
    {
        const void* m_pKey = nullptr;
        uint32_t m_ulValue = 0;
        uint32_t m_ulGeneration = 0;
    };
    // The slot holding the key, or the free slot where it belongs.
    static tSlot& Probe(std::vector<tSlot>& slots, const void* key, uint32_t generation)
    {
        const std::size_t mask = slots.size() - 1;
        std::size_t at =
            static_cast<std::size_t>((reinterpret_cast<uintptr_t>(key) >> 3) * 0x9E3779B97F4A7C15ull >> 20) &
            mask;
        for (;; at = (at + 1) & mask)
        {
            tSlot& slot = slots[at];
            if (slot.m_ulGeneration != generation || slot.m_pKey == key)
                return slot;
        }
    }
    void Grow()
    {
        std::vector<tSlot> larger(m_aSlots.size() * 2);
        for (const tSlot& slot : m_aSlots)
        {
            if (slot.m_ulGeneration == m_ulGeneration)
                Probe(larger, slot.m_pKey, m_ulGeneration) = slot;
        }
        m_aSlots.swap(larger);
    }

    std::vector<tSlot> m_aSlots;
    uint32_t m_ulGeneration = 0;
    std::size_t m_Count = 0;
};

// What one write needs besides the objects: kept per thread between writes, so writing an archive neither
// depends on nor disturbs the heap once the first write has sized it.
struct tArchiveWriteScratch
{
    std::unique_ptr<uint8_t[]> m_pOutput;
    std::size_t m_OutputCapacity = 0;
    MXAddressIndexMap m_ObjectMap;
    std::vector<uint64_t> m_auqStarts;
    std::vector<uint64_t> m_auqSizes;
    struct tWriteEntry
    {
        const void* m_pObject;
        MXReflectedDataType* m_pType;
        uint32_t m_ulIndex;
        uint32_t m_ulTypeId;
    };
    std::vector<tWriteEntry> m_WriteQueue;
    // By object index: 1 while only not-owned pointers named the object (it has no record yet).
    std::vector<uint8_t> m_aucNotOwnedOnly;
    // How a type's members are written, decided once per type and write: attribute lookups and code
    // dispatch stay out of the per-object walk, and members that lie side by side in memory as plain
    // values are copied as one block.
    enum eWriteAction : uint8_t
    {
        WRITE_PLAIN,         // m_ulWidth bytes as they are in memory
        WRITE_STRING,        // std::string
        WRITE_STATIC_STRING, // char[m_ulWidth]
        WRITE_NESTED,        // embedded object of m_pType
        WRITE_POINTER,       // owned or cross-referenced target
        WRITE_NOT_OWNED,     // target named by index only
        WRITE_POINTER_ARRAY,
        WRITE_NOT_OWNED_ARRAY,
        WRITE_NESTED_ARRAY, // embedded objects of m_pType
        WRITE_STRING_ARRAY,
        WRITE_PLAIN_ARRAY, // elements of m_ulWidth bytes
        WRITE_NOTHING,     // opaque pointers and arrays outside the format
        WRITE_UNSUPPORTED, // fatal when an object of the type is written
    };
    struct tWriteStep
    {
        eWriteAction m_eAction;
        bool m_bXRef;
        uint32_t m_ulOffset;
        uint32_t m_ulWidth;
        MXReflectedDataType* m_pType; // nested or element type, declared pointee type
        const MXReflectedPrimitive* m_pMember;
    };
    std::vector<tWriteStep> m_aSteps;
    // By archive type id: first step and count; an unbuilt plan has no entry yet or first == kUnbuilt.
    static constexpr uint32_t kUnbuilt = 0xFFFFFFFFu;
    std::vector<std::pair<uint32_t, uint32_t>> m_aPlans;
    std::vector<MXReflectedDataType*> m_apTypesById;
    std::vector<std::pair<const void*, MXReflectedDataType*>> m_XRefs; // in order of first encounter
    bool m_bInUse = false;
};

class MXReflectedArchiveContext
{
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    MXReflectedArchiveContext(MXReflectionSystem& system, MXIOStream* stream);
    ~MXReflectedArchiveContext();
    MXReflectedArchiveContext(const MXReflectedArchiveContext&) = delete;
    MXReflectedArchiveContext& operator=(const MXReflectedArchiveContext&) = delete;

    // --- Writing ---------------------------------------------------------------------------------------
    void InitializeSaving();
    // True when the object is new and not a cross-reference: the caller then queues it for writing
    // (PushWrite right after, which takes the index and type id just given).
    bool RegisterObject(const void* object, MXReflectedDataType* type, bool writeIndex, bool isXRef);
    // Writes the index of what a not-owned pointer names. The object gets a record only when an owner in
    // this archive reaches it too; else its record stays empty and it reads back as null.
    void RegisterNotOwned(const void* object);
    uint32_t GetArchiveTypeId(MXReflectedDataType* type);
    void StorePointerOffset(uint32_t index, uint32_t typeId);
    void ProcessWriteQueue();
    void FinalizeSaving(bool withDescriptors);
    void CollectDatatypes();
    void QueueDatatypeDescriptors();
    void StoreObjectTable();
    void StoreDatatypeTable(bool withDescriptors);
    void StoreXRefTable();
    void FlushToStream();
    // Hands the thread's scratch back; the destructor does it as well.
    void ReleaseWriteScratch();

    void PushWrite(const void* object, MXReflectedDataType* type)
    {
        m_pScratch->m_WriteQueue.push_back({object, type, m_ulRegisteredIndex, m_ulRegisteredTypeId});
    }

    std::vector<MXReflectedDataType*>* m_pTypeList = nullptr;

    // --- Reading ---------------------------------------------------------------------------------------
    struct tReadScratch;
    // The whole read; null (with a warning for damage) when nothing usable was read.
    void* Load(MXReflectedDataType** expectedType);

    bool m_bRegenerateGUIDs = false;
    bool m_bResolveNow = false;

    // Scratch for one decoded value; valid until the next decode.
    struct tValueBuffer
    {
        alignas(16) uint8_t m_aucScalar[16] = {};
        uint64_t m_uqIndex = 0;
        uint32_t m_ulCount = 0;
        std::string m_strText;
        std::string m_strStatic;
    } m_Value;

private:
    using tWriteStep = tArchiveWriteScratch::tWriteStep;
    // The steps of the type with the id, built on first use in this write.
    std::pair<const tWriteStep*, const tWriteStep*> GetWritePlan(uint32_t typeId, MXReflectedDataType* type);
    void BuildWritePlan(uint32_t typeId, MXReflectedDataType* type);
    void WriteStep(const void* object, MXReflectedDataType* type, const tWriteStep& step);
    // Registers what an owning, cross-reference or embedded slot reaches, writes its index and queues it.
    void Reach(const void* object, MXReflectedDataType* type, bool isXRef)
    {
        if (RegisterObject(object, type, true, isXRef))
            PushWrite(object, type);
    }
    void GrowOutput(std::size_t count);
    void PutBytes(const void* bytes, std::size_t count)
    {
        if (count > m_OutputCapacity - m_OutputUsed)
            GrowOutput(count);
        if (count)
            std::memcpy(m_pOutput + m_OutputUsed, bytes, count);
        m_OutputUsed += count;
    }
    template <typename T> void Put(T value)
    {
        if (sizeof(T) > m_OutputCapacity - m_OutputUsed)
            GrowOutput(sizeof(T));
        std::memcpy(m_pOutput + m_OutputUsed, &value, sizeof(T));
        m_OutputUsed += sizeof(T);
    }
    void PutString(const std::string& text);

    // What an object index stands for while reading.
    enum eObjectKind : uint8_t
    {
        OBJECT_NONE,       // not read (yet), unknown type, or only a cross-reference
        OBJECT_HEAP,       // created by this read, handed to the caller when reachable from the root
        OBJECT_EMBEDDED,   // read into its owner's storage
        OBJECT_DESCRIPTOR, // a stored data type, owned by the context
        OBJECT_MEMBER,     // a stored member record, owned by the context
        OBJECT_TYPE,       // stands for the running program's data type of a type table entry
        OBJECT_XREF,       // a registered object found through the cross-reference table
    };
    struct tObjectEntry
    {
        uint64_t m_uqStart = 0;
        uint64_t m_uqSize = 0;
        void* m_pObject = nullptr;
        MXReflectedDataType* m_pType = nullptr; // live type
        uint32_t m_ulOwner = kNone;             // heap object whose storage holds this one
        eObjectKind m_eKind = OBJECT_NONE;
        uint8_t m_bDestroyed = 0;
        // A descriptor's running type, looked up by the first pointer that names it: a table's descriptors
        // are named by many member records.
        mutable uint8_t m_bNamedTypeKnown = 0;
        mutable MXReflectedDataType* m_pNamedType = nullptr;
    };
    struct tReadEntry
    {
        void* m_pTarget; // embedded: the storage to read into; null: a heap object
        uint32_t m_ulIndex;
        MXReflectedDataType* m_pExpectedType; // embedded: the member's nested type
        uint32_t m_ulOwner;
    };
    struct tPatch
    {
        void** m_ppSlot;
        uint32_t m_ulIndex;
        const MXReflectedPrimitive* m_pMember; // declared pointee type, dynamic type member
        void* m_pOwnerObject;                  // the object holding the member
        uint32_t m_ulOwner;
        bool m_bOwning; // IsOwningPointerMember of the member, looked up once per member and read
    };
    struct tPendingXRef
    {
        MXReflectedDataType* m_pType;
        std::string m_strName;
        MXGuid m_Guid;
    };
    // How one stored member of a record is read, decided once per type and read.
    enum eReadAction : uint8_t
    {
        READ_SKIP,          // no live member takes it: step over the value
        READ_PLAIN,         // stored as declared: the bytes go straight into the object
        READ_GUID,          // the same, or a fresh GUID
        READ_STRING,        // text stored as declared
        READ_PLAIN_ARRAY,   // an array of plain values stored as declared
        READ_NESTED,        // an object index read into the member's own storage
        READ_POINTER,       // an object index whose object the pointer receives
        READ_POINTER_ARRAY, // object indices whose objects the pointer array receives
        READ_CONVERT,       // decoded, then converted or resolved member by member
    };
    struct tReadStep
    {
        eReadAction m_eAction;
        bool m_bTakesElements; // READ_CONVERT: the live member takes the stored array's elements
        bool m_bOwns;          // READ_POINTER: what the constructor put in the pointer is destroyed
        uint32_t m_ulOffset;   // of the live member
        uint32_t m_ulWidth;    // plain bytes, or of one plain element
        const MXReflectedPrimitive* m_pStored;
        const MXReflectedPrimitive* m_pLive;
    };
    struct tReadPlan
    {
        bool m_bBuilt = false;
        bool m_bPostLoad = false;
        bool m_bXRef = false;
        bool m_bSized = false;
        MXReflectedDataType::ObjectConstructorBase* m_pConstructor = nullptr;
        std::vector<tReadStep> m_Steps;
    };

    // What a pointer slot receives.
    struct tPatchResult
    {
        void* m_pValue = nullptr;
        MXReflectedDataType* m_pType = nullptr; // the value's type (for dynamic type members)
        const tPendingXRef* m_pPending = nullptr;
    };

    void AcquireReadScratch();
    bool Refuse(const char* reason);
    bool ReadHeader();
    bool ReadDatatypeTable();
    // Where the fields a stored type is compared by sit among the core types' members.
    struct tCoreFields
    {
        bool m_bKnown = false;
        bool m_bUsable = false; // the core types hold those fields and nothing else
        int32_t m_iTypeSize = -1, m_iTypeName = -1, m_iTypeMembers = -1;
        int32_t m_iName = -1, m_iSize = -1, m_iCode = -1, m_iChildCode = -1, m_iOffset = -1, m_iIndex = -1,
                m_iPointee = -1;
    };
    const tCoreFields& GetCoreFields();
    // A record of at least its type id, between the header and the tables.
    bool IsInRecordArea(const tObjectEntry& object) const
    {
        return object.m_uqSize >= 4 && object.m_uqStart >= m_uqHeaderSize &&
               object.m_uqStart <= m_uqTableOffset && object.m_uqSize <= m_uqTableOffset - object.m_uqStart;
    }
    // The fields of the descriptor (typeId 0) or member (typeId 1) record at the index, located without
    // reading them into objects; false where the record is not one the writer would store.
    using tStoredFields = std::array<MXArchiveStoredField, 8>;
    bool ReadCoreRecord(uint32_t index, uint32_t typeId, tStoredFields& fields) const;
    // The running type the descriptor record describes exactly as it is declared now (name, size and every
    // member's name, size, codes, offset, index and pointee type), or null: such a type needs no stored
    // copy.
    MXReflectedDataType* MatchRunningType(uint32_t descriptor);
    bool ValidateStoredTypes();
    bool ReadRootObject();
    bool ProcessReadQueue(bool descriptorPhase);
    bool ReadObject(const tReadEntry& entry, tObjectEntry& object, uint32_t typeId);
    bool TransferMember(const void* value, const MXReflectedPrimitive& stored,
                        const MXReflectedPrimitive& live, void* object, MXArchiveReadCursor& cursor,
                        uint32_t owner);
    bool TransferArray(const MXReflectedPrimitive& stored, const MXReflectedPrimitive& live, void* object,
                       MXArchiveReadCursor& cursor, uint32_t owner);
    bool TransferPointerArray(const MXReflectedPrimitive& live, void* object, MXArchiveReadCursor& cursor,
                              uint32_t owner, bool owning);
    tPatchResult DecidePatch(const tPatch& patch, bool descriptorPhase) const;
    // False (refused) when two owning pointers would hold one object.
    bool CheckSingleOwners();
    void ProcessPointerPatchList(bool descriptorPhase);
    // Who the archive's pending references belong to, for the warning when one names nothing.
    std::string GetReferrerName() const;
    void DestroyUnreachableObjects();
    bool ProcessLoadingXRef();
    void FinishLoading();
    void DestroyReadObjects(bool includeHeapObjects);
    const tReadPlan& GetReadPlan(uint32_t typeId)
    {
        const tReadPlan& plan = m_aPlans[typeId];
        return plan.m_bBuilt ? plan : BuildReadPlan(typeId);
    }
    const tReadPlan& BuildReadPlan(uint32_t typeId);

    MXReflectionSystem& m_System;
    MXIOStream* m_pStream;
    MXReflectedDataType* m_pCoreType;
    MXReflectedDataType* m_pCoreMemberType;

    // Writing.
    tArchiveWriteScratch* m_pScratch = nullptr;
    std::unique_ptr<tArchiveWriteScratch> m_pOwnScratch; // when the thread's one is taken
    uint8_t* m_pOutput = nullptr;
    std::size_t m_OutputUsed = 0;
    std::size_t m_OutputCapacity = 0;
    uint64_t m_uqBase = 0; // stream position of the archive's first byte
    const MXReflectedDataType* m_pLastType = nullptr;
    uint32_t m_ulLastTypeId = 0;
    uint32_t m_ulObjectCount = 0;
    uint32_t m_ulRegisteredIndex = 0;  // of the object RegisterObject saw last
    uint32_t m_ulRegisteredTypeId = 0; // its type's archive type id
    int64_t m_iCurrentIndex = -1;

    // Reading.
    std::optional<MXStreamWindow> m_Window;
    tReadScratch* m_pReadScratch = nullptr; // the pool's tables while a read holds them; returned at the end
    const uint8_t* m_pInput = nullptr;      // the archive's bytes, m_uqInputSize of them
    uint64_t m_uqInputSize = 0;
    uint64_t m_uqEnd = 0; // archive bytes consumed, for the stream position afterwards
    int64_t m_iVersion = 0;
    uint64_t m_uqHeaderSize = 0;
    uint64_t m_uqTableOffset = 0;
    uint64_t m_uqXRefTablePosition = 0;
    std::vector<tObjectEntry> m_Objects;
    std::vector<tReadEntry> m_ReadQueue;
    std::vector<tPatch> m_Patches;
    // DecidePatch of every patch outside the descriptor phase, taken once the cross-references are known;
    // valid until an object is destroyed.
    std::vector<tPatchResult> m_PatchResults;
    bool m_bPatchResultsValid = false;
    std::vector<uint32_t> m_aulTypeTable; // archive type id → descriptor's object index
    std::vector<MXReflectedDataType*> m_apStoredTypes;
    std::vector<MXReflectedDataType*> m_apLiveTypes;
    std::vector<tReadPlan> m_aPlans; // by archive type id
    tCoreFields m_CoreFields;
    std::unordered_map<uint32_t, tPendingXRef> m_PendingXRefs;
    std::vector<std::pair<void*, MXReflectedDataType*>> m_PostLoads;
    std::vector<uint32_t> m_aulPostLoadOwners;
    std::vector<uint32_t> m_aulHeapObjects;  // indices of the objects this read created
    std::vector<uint32_t> m_aulOwnedObjects; // indices of descriptor and member records
    // Object → index of the cross-reference objects this read made, in read order: a list, sorted only when
    // a cross-reference first asks, since most reads never do (a map cost every object a node).
    std::vector<std::pair<const void*, uint32_t>> m_aReadObjects;
    bool m_bReadObjectsSorted = true;
    std::vector<std::pair<void*, MXReflectedDataType*>> m_DynamicTypeFixups; // type member, type
    MXReflectedDataType* m_pTopLevelType = nullptr;
    std::string m_strRefusal;
};
