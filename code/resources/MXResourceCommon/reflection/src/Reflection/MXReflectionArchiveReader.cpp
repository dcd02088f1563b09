// Reading reflection archives of versions 0 (no header, records from offset 8, no cross-reference table),
// 1 (cross-references without GUIDs) and 2. Stored members are matched to the running program's members by
// exact name and stored types to its types by name; values whose code changed are converted.
#include "Foundation/MXError.h"
#include "IO/MXIOStream.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXLayoutView.h"
#include "Reflection/MXMemberSlots.h"
#include "Reflection/MXReflectedArchiveContext.h"
#include "Reflection/MXReflectionSystem.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

namespace
{
// Longer cross-reference names are cut to this many bytes; the cursor still steps over the full
// stored length.
constexpr std::size_t kReflectionArchiveReaderMaxXRefName = 4094;

// Stored bytes of one element of a code-21 array: fixed widths, and the least a variable one takes.
uint32_t StoredElementWidth(int32_t child)
{
    // For strings this is a lower bound. Checking a count against it before sizing anything keeps
    // a damaged count from doing harm: 1000 strings cannot fit in 100 remaining bytes, so that
    // array is refused without allocating.
    switch (child)
    {
    case REFLECTED_NESTED:
        return 4; // u32 object index
    case REFLECTED_STRING:
        return 4; // u32 length, then the characters
    default:
        return MXArchivePlainWidth(child); // 0 outside the format: nothing was stored for such arrays
    }
}

// Codes 4 to 18 and 24: values whose stored bytes have the same width as the live value, so they
// can be copied without looking inside them.
bool ReflectionArchiveReaderIsPlainCode(int32_t code)
{
    return (code >= REFLECTED_ENUM && code <= REFLECTED_UINT64) || code == REFLECTED_GUID;
}

bool IsArchivableCode(int32_t code)
{
    return code >= REFLECTED_NESTED && code <= REFLECTED_GUID && code != REFLECTED_SIZED_AS_CHILD;
}

bool IsObjectIndexCode(int32_t code)
{
    return code == REFLECTED_NESTED || code == REFLECTED_POINTER;
}

// A member record that describes one array element at offset 0.
void MakeElementRecord(MXReflectedPrimitive& element, const MXReflectedPrimitive& array, int32_t code,
                       uint32_t width)
{
    element.m_eType = static_cast<eReflectedType>(code);
    element.m_eChildType = REFLECTED_NONE;
    // Offset 0 makes the element's own address the object address, so TransferMember can treat an
    // array element like the member of an object.
    element.m_ulOffset = 0;
    element.m_ulMemberSize = width;
    element.m_ulMemberIndex = array.m_ulMemberIndex;
    element.m_pEnumConverter = array.m_pEnumConverter;
    element.m_bSerialized = array.m_bSerialized;
    element.m_bBoolean = array.m_bBoolean;
    element.m_iDirtyIndex = array.m_iDirtyIndex;
    element.m_pPointerType = array.m_pPointerType;
}
} // namespace

// --- Decoding one stored value -------------------------------------------------------------------------

const void* MXReflectedPrimitive::CreateNativeObjectFromArchive(MXReflectedArchiveContext& context,
                                                                MXArchiveReadCursor& cursor,
                                                                bool skipWholeArrays) const
{
    // The result points into the context's shared value buffer and lasts until the next decode.
    // Null has two meanings: the cursor ran out, or there is no single value to hand over, as with
    // arrays. Callers tell them apart by the cursor's damaged flag.
    MXReflectedArchiveContext::tValueBuffer& value = context.m_Value;
    switch (m_eType)
    {
    case REFLECTED_NESTED:
    case REFLECTED_POINTER:
    {
        uint32_t index = 0;
        if (!cursor.Read(index))
            return nullptr;
        value.m_uqIndex = index;
        return &value.m_uqIndex;
    }
    case REFLECTED_STRING:
    {
        uint32_t length = 0;
        if (!cursor.Read(length))
            return nullptr;
        const uint8_t* bytes = cursor.Take(length);
        if (!bytes)
            return nullptr;
        const char* text = reinterpret_cast<const char*>(bytes);
        // The stored length may reach past the text; the value ends at its first zero byte, though
        // the cursor has passed all of it.
        value.m_strText.assign(text, strnlen(text, length));
        return &value.m_strText;
    }
    case REFLECTED_STATIC_STRING:
    {
        uint32_t length = 0;
        if (!cursor.Read(length))
            return nullptr;
        const uint8_t* bytes = cursor.Take(length);
        if (!bytes)
            return nullptr;
        value.m_strStatic.assign(reinterpret_cast<const char*>(bytes), length);
        return value.m_strStatic.c_str();
    }
    case REFLECTED_ARRAY:
    {
        const uint32_t width = StoredElementWidth(m_eChildType);
        // For such an element code not even a count is in the record, so the cursor must not move.
        if (!width)
            return nullptr;
        if (!cursor.Read(value.m_ulCount))
            return nullptr;
        // The cursor now stands at the first element and the count lies in the shared buffer;
        // TransferArray goes on from exactly there.
        if (!skipWholeArrays)
            return nullptr;
        if (m_eChildType != REFLECTED_STRING)
        {
            // The product is formed in 64 bits: a 32-bit one could wrap and leave the cursor in
            // the middle of the array.
            if (cursor.CanHold(value.m_ulCount, width))
                cursor.Take(static_cast<uint64_t>(value.m_ulCount) * width);
            return nullptr;
        }
        if (!cursor.CanHold(value.m_ulCount, 4))
            return nullptr;
        for (uint32_t i = 0; i < value.m_ulCount; ++i)
        {
            uint32_t length = 0;
            if (!cursor.Read(length) || !cursor.Take(length))
                return nullptr;
        }
        return nullptr;
    }
    case REFLECTED_POINTER_ARRAY:
        if (!cursor.Read(value.m_ulCount))
            return nullptr;
        if (skipWholeArrays && cursor.CanHold(value.m_ulCount, 4))
            cursor.Take(static_cast<uint64_t>(value.m_ulCount) * 4);
        return nullptr;
    case REFLECTED_OPAQUE_POINTER:
        return nullptr;
    default:
    {
        // ValidateStoredTypes lets only archivable codes through, so a code added to that set
        // needs a case in this switch too.
        if (!ReflectionArchiveReaderIsPlainCode(m_eType))
            MXFatal("Unknown type to convert for property %s", GetName());
        // The stored width was checked against the code when the archive's types were read.
        const uint8_t* bytes = cursor.Take(m_ulMemberSize);
        if (!bytes)
            return nullptr;
        std::memcpy(value.m_aucScalar, bytes, m_ulMemberSize);
        return value.m_aucScalar;
    }
    }
}

// --- The read --------------------------------------------------------------------------------------------

struct MXReflectedArchiveContext::tReadScratch
{
    std::vector<tObjectEntry> m_Objects;
    std::vector<tReadEntry> m_ReadQueue;
    std::vector<tPatch> m_Patches;
    std::vector<uint32_t> m_aulHeapObjects;
    std::vector<std::pair<const void*, uint32_t>> m_aReadObjects;

    // A plain swap in both directions: the first call lends the kept tables to the context, the
    // second takes them back with whatever capacity they have grown.
    void Exchange(MXReflectedArchiveContext& context)
    {
        m_Objects.swap(context.m_Objects);
        m_ReadQueue.swap(context.m_ReadQueue);
        m_Patches.swap(context.m_Patches);
        m_aulHeapObjects.swap(context.m_aulHeapObjects);
        m_aReadObjects.swap(context.m_aReadObjects);
    }
};

namespace
{
// The tables of finished reads, kept for the next ones: reading neither depends on nor disturbs the heap
// once the first reads have sized them. Each read in progress (a read inside a read too) holds its own.
// Not kept per thread: a thread's first object with a destructor is registered under the dynamic loader's
// lock, so a loader thread would wait for any shared object another thread is loading (the GL driver).
struct tReadScratchPool
{
    std::mutex m_Lock;
    std::vector<std::unique_ptr<MXReflectedArchiveContext::tReadScratch>> m_apFree;
};

tReadScratchPool& ReadScratchPool()
{
    // Never destroyed: a read may still end on a thread during the process's exit.
    static auto* s_pPool = new tReadScratchPool;
    return *s_pPool;
}
} // namespace

void MXReflectedArchiveContext::AcquireReadScratch()
{
    if (m_pReadScratch)
        return;
    tReadScratchPool& pool = ReadScratchPool();
    {
        std::lock_guard lock(pool.m_Lock);
        if (!pool.m_apFree.empty())
        {
            m_pReadScratch = pool.m_apFree.back().release();
            pool.m_apFree.pop_back();
        }
    }
    if (!m_pReadScratch)
        m_pReadScratch = new tReadScratch;
    m_pReadScratch->Exchange(*this);
}

// Order matters: destroying the read objects looks them up in m_Objects, so the tables are emptied
// afterwards. Clearing keeps their capacity for the next read. Heap objects are left alone here,
// since after a successful load they belong to the caller and after a refused one Load has
// destroyed them.
MXReflectedArchiveContext::~MXReflectedArchiveContext()
{
    ReleaseWriteScratch();
    DestroyReadObjects(false);
    if (m_pReadScratch)
    {
        m_Objects.clear();
        m_ReadQueue.clear();
        m_Patches.clear();
        m_aulHeapObjects.clear();
        m_aReadObjects.clear();
        m_pReadScratch->Exchange(*this);
        tReadScratchPool& pool = ReadScratchPool();
        std::lock_guard lock(pool.m_Lock);
        pool.m_apFree.emplace_back(m_pReadScratch);
    }
}

// Keeps the first reason, which lies nearest the cause, and returns false so that a caller can
// refuse and leave in one statement.
bool MXReflectedArchiveContext::Refuse(const char* reason)
{
    if (m_strRefusal.empty())
        m_strRefusal = reason;
    return false;
}

// Runs the stages in order, each relying on the tables filled by the ones before. The caller owns
// the returned root. A null result can also come without a refusal: from an archive with no
// objects, or a root whose type the program no longer has.
void* MXReflectedArchiveContext::Load(MXReflectedDataType** expectedType)
{
    MXReflectedDataType* expected = expectedType ? *expectedType : nullptr;
    if (expectedType)
        *expectedType = nullptr;

    bool ok = ReadHeader() && ReadDatatypeTable() && ReadRootObject();
    // The types must be identical; a derived or similar type is refused. No data pointer has been
    // patched yet, so the objects can still be destroyed one by one.
    if (ok && expected && m_pTopLevelType && expected != m_pTopLevelType)
        ok = Refuse(MXStringFormat("expected type '%s', but got '%s' as a top level node instead",
                                   expected->GetName(), m_pTopLevelType->GetName())
                        .c_str());
    // References are resolved first because the ownership check decides every pointer, and that
    // decision needs to know what each reference found.
    ok = ok && ProcessLoadingXRef() && CheckSingleOwners();
    if (!ok)
    {
        MXWarning("Refused reflection archive '%s': %s", m_pStream->GetName().c_str(), m_strRefusal.c_str());
        DestroyReadObjects(true);
        return nullptr;
    }
    FinishLoading();
    m_pStream->Seek(m_uqBase + m_uqEnd);
    if (m_Objects.empty() || m_Objects[0].m_eKind != OBJECT_HEAP)
        return nullptr;
    if (expectedType)
        *expectedType = m_pTopLevelType;
    return m_Objects[0].m_pObject;
}

// Accepts two forms. Without a marker the first 8 bytes are the table offset and the version is 0;
// with -1 in front, the version follows at byte 8 and the table offset at byte 16. The tables are
// then walked to find the end of the archive, and the object table is filled.
bool MXReflectedArchiveContext::ReadHeader()
{
    // Offsets in the archive are stream positions; only the bytes its own header and tables cover are read.
    AcquireReadScratch();
    m_Window.emplace(m_pStream);
    MXStreamWindow& window = *m_Window;
    m_uqBase = window.GetStart();
    const uint8_t* bytes = window.Get(0, 8);
    if (!bytes)
        return Refuse("no header");
    int64_t first = 0;
    std::memcpy(&first, bytes, sizeof(first));
    uint64_t tableOffset = 0;
    if (first == -1)
    {
        if (!(bytes = window.Get(8, 16)))
            return Refuse("no header");
        std::memcpy(&m_iVersion, bytes, sizeof(m_iVersion));
        std::memcpy(&tableOffset, bytes + 8, sizeof(tableOffset));
        if (m_iVersion < 0 || m_iVersion > 2)
            return Refuse("unknown version");
        m_uqHeaderSize = 24;
    }
    else
    {
        m_iVersion = 0;
        tableOffset = static_cast<uint64_t>(first);
        m_uqHeaderSize = 8;
    }
    // Offsets count from the start of the stream: an archive at position 100 with table offset 600
    // has its table at 500. The first comparison guards the subtraction, which would otherwise
    // wrap.
    if (tableOffset < m_uqBase || tableOffset - m_uqBase < m_uqHeaderSize)
        return Refuse("table offset outside the archive");
    m_uqTableOffset = tableOffset - m_uqBase;

    // Walk the three tables once to learn where the archive ends.
    uint32_t count = 0;
    uint64_t at = m_uqTableOffset;
    const auto readCount = [&](uint32_t& value)
    {
        const uint8_t* field = window.Get(at, 4);
        if (field)
        {
            std::memcpy(&value, field, 4);
            at += 4;
        }
        return field != nullptr;
    };
    // Each object takes 16 bytes here, 8 for its start and 8 for its size. The cast keeps a large
    // count from wrapping in 32 bits.
    if (!readCount(count) || !window.Get(at, uint64_t(count) * 16))
        return Refuse("object table larger than the archive");
    at += uint64_t(count) * 16;
    const uint64_t objectTable = m_uqTableOffset;
    const uint32_t objectCount = count;
    m_uqXRefTablePosition = at; // the data type table, for ReadDatatypeTable
    if (!readCount(count) || !window.Get(at, uint64_t(count) * 8))
        return Refuse("data type table larger than the archive");
    at += uint64_t(count) * 8;
    if (m_iVersion >= 1)
    {
        const uint64_t guidBytes = m_iVersion >= 2 ? 16 : 0;
        if (!readCount(count))
            return Refuse("cross-reference table larger than the archive");
        // Entries vary in length, so they must be walked one by one. A 5-byte name in version 2
        // makes an entry of 12 + 5 + 16 = 33 bytes.
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint8_t* entry = window.Get(at, 12);
            uint32_t length = 0;
            if (entry)
                std::memcpy(&length, entry + 8, sizeof(length));
            if (!entry || !window.Get(at + 12, length + guidBytes))
                return Refuse("cross-reference table larger than the archive");
            at += 12 + length + guidBytes;
        }
    }
    m_uqEnd = at;
    // One view over everything up to the end of the tables; the later stages build their cursors
    // from this pointer and size.
    m_pInput = window.Get(0, at);
    m_uqInputSize = at;

    m_Objects.resize(objectCount);
    // Bounded by the table, which the archive's bytes hold: one growth each instead of many.
    m_ReadQueue.reserve(objectCount);
    m_Patches.reserve(objectCount);
    m_aulHeapObjects.reserve(objectCount);
    m_aReadObjects.reserve(objectCount);
    for (uint32_t index = 0; index < objectCount; ++index)
    {
        tObjectEntry& object = m_Objects[index];
        std::memcpy(&object.m_uqStart, m_pInput + objectTable + 4 + index * 8ull, 8);
        // All starts come before all sizes: with 3 objects the sizes begin 4 + 3 * 8 = 28 bytes
        // into the table.
        std::memcpy(&object.m_uqSize, m_pInput + objectTable + 4 + (objectCount + index) * 8ull, 8);
        if (object.m_uqStart == 0 && object.m_uqSize == 0)
            continue; // no record: reached only as a cross-reference
        // A start before the archive can never be a record of it.
        object.m_uqStart = object.m_uqStart >= m_uqBase ? object.m_uqStart - m_uqBase : UINT64_MAX;
    }
    return true;
}

// Fills three lists by type id: the record that describes the type, the type as stored, and the
// running program's type of that name. A null live type is allowed and makes its objects read as
// null; a null stored type is refused once a queued record uses it.
bool MXReflectedArchiveContext::ReadDatatypeTable()
{
    MXArchiveReadCursor cursor{m_pInput + m_uqXRefTablePosition, m_pInput + m_uqInputSize};
    uint32_t count = 0;
    if (!cursor.Read(count) || !cursor.CanHold(count, 8))
        return Refuse("data type table larger than the archive");
    m_aulTypeTable.assign(count, kNone);
    m_apStoredTypes.assign(count, nullptr);
    m_apLiveTypes.assign(count, nullptr);
    m_aPlans.resize(count);
    // The two core types are the running program's own; their stored descriptors are never read.
    for (uint32_t id = 0; id < count && id < 2; ++id)
    {
        m_apStoredTypes[id] = m_apLiveTypes[id] = id == 0 ? m_pCoreType : m_pCoreMemberType;
    }
    std::vector<uint32_t> order;
    order.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t id = 0;
        uint32_t descriptor = 0;
        cursor.Read(id);
        cursor.Read(descriptor);
        // As many pairs as ids, each id in range and none twice, means that every id has its entry
        // after the loop.
        if (id >= count || m_aulTypeTable[id] != kNone)
            return Refuse("bad data type id");
        m_aulTypeTable[id] = descriptor;
        order.push_back(id);
    }
    m_uqXRefTablePosition = static_cast<uint64_t>(cursor.m_pPosition - m_pInput);

    for (uint32_t id : order)
    {
        if (id < 2)
            continue;
        const uint32_t descriptor = m_aulTypeTable[id];
        // A type stored as the running program declares it stands for itself: nothing to read.
        if (MXReflectedDataType* running = MatchRunningType(descriptor))
        {
            tObjectEntry& entry = m_Objects[descriptor];
            // Marking the record as a type keeps the queue from reading it, and pointers to it get
            // the running type directly.
            entry.m_eKind = OBJECT_TYPE;
            entry.m_pObject = running;
            entry.m_pType = running;
            m_apStoredTypes[id] = m_apLiveTypes[id] = running;
            continue;
        }
        m_ReadQueue.push_back({nullptr, descriptor, nullptr, kNone});
        // Reads this descriptor with the member records and pointee descriptors it names; records
        // of data types stay unread in this phase.
        if (!ProcessReadQueue(true))
            return false;
        if (descriptor >= m_Objects.size())
            continue;
        // A descriptor that an earlier type of the table shares stands for it here too.
        const tObjectEntry& entry = m_Objects[descriptor];
        if (entry.m_eKind == OBJECT_DESCRIPTOR)
            m_apStoredTypes[id] = static_cast<MXReflectedDataType*>(entry.m_pObject);
        else if (entry.m_eKind == OBJECT_TYPE)
            m_apStoredTypes[id] = m_apLiveTypes[id] = entry.m_pType;
    }
    // The member lists and pointee types of the stored descriptors are filled in only by this
    // patching, and both the validation and the read plans walk them.
    ProcessPointerPatchList(true);
    if (!ValidateStoredTypes())
        return false;
    for (uint32_t id = 2; id < count; ++id)
    {
        if (m_apStoredTypes[id] && !m_apLiveTypes[id])
            m_apLiveTypes[id] = m_System.FindDataType(m_apStoredTypes[id]->GetName());
    }
    return true;
}

namespace
{
uint32_t StoredIndex(const uint8_t* bytes)
{
    uint32_t index = 0;
    std::memcpy(&index, bytes, sizeof(index));
    return index;
}

bool StoredNumberIs(const MXArchiveStoredField& field, uint32_t value)
{
    return field.m_ulCount == sizeof(value) && std::memcmp(field.m_pBytes, &value, sizeof(value)) == 0;
}

// The text as the reader would keep it (up to its first zero), and zero-terminated where it is stored.
const char* StoredText(const MXArchiveStoredField& field)
{
    const char* text = reinterpret_cast<const char*>(field.m_pBytes);
    // The terminator has to be the last stored byte: "ab" stored with its zero has count 3 and
    // passes, while count 2, or a zero in the middle, yields null and leaves the type to the full
    // read.
    return field.m_ulCount > 0 && strnlen(text, field.m_ulCount) + 1 == field.m_ulCount ? text : nullptr;
}
} // namespace

// Finds once where each field sits in the core types, by the names they are registered under. The
// counts 3 and 7 are part of the condition: registering another member turns the quick match off,
// and stored types then go through the full read.
const MXReflectedArchiveContext::tCoreFields& MXReflectedArchiveContext::GetCoreFields()
{
    tCoreFields& at = m_CoreFields;
    if (at.m_bKnown)
        return at;
    at.m_bKnown = true;
    const auto find = [](const MXReflectedDataType* core, const char* name)
    { return core ? core->FindMemberIndex(name) : -1; };
    at.m_iTypeSize = find(m_pCoreType, "m_ulSize");
    at.m_iTypeName = find(m_pCoreType, "m_strName");
    at.m_iTypeMembers = find(m_pCoreType, "m_apMembers");
    at.m_iName = find(m_pCoreMemberType, "m_strName");
    at.m_iSize = find(m_pCoreMemberType, "m_ulMemberSize");
    at.m_iCode = find(m_pCoreMemberType, "m_eType");
    at.m_iChildCode = find(m_pCoreMemberType, "m_eChildType");
    at.m_iOffset = find(m_pCoreMemberType, "m_ulOffset");
    at.m_iIndex = find(m_pCoreMemberType, "m_ulMemberIndex");
    at.m_iPointee = find(m_pCoreMemberType, "m_pPointerType");
    // Only when the records hold nothing but what the match compares.
    at.m_bUsable = m_pCoreType && m_pCoreMemberType && m_pCoreType->GetMemberCount() == 3 &&
                   m_pCoreMemberType->GetMemberCount() == 7 &&
                   std::min({at.m_iTypeSize, at.m_iTypeName, at.m_iTypeMembers, at.m_iName, at.m_iSize,
                             at.m_iCode, at.m_iChildCode, at.m_iOffset, at.m_iIndex, at.m_iPointee}) >= 0;
    return at;
}

// Splits a core record into its fields without building an object; the fields point into the
// archive's bytes. The core types must exist, which the caller ensures by testing m_bUsable first.
bool MXReflectedArchiveContext::ReadCoreRecord(uint32_t index, uint32_t typeId, tStoredFields& fields) const
{
    if (index >= m_Objects.size())
        return false;
    const tObjectEntry& object = m_Objects[index];
    if (!IsInRecordArea(object))
        return false;
    MXArchiveReadCursor cursor{m_pInput + object.m_uqStart, m_pInput + object.m_uqStart + object.m_uqSize};
    uint32_t storedTypeId = 0;
    cursor.Read(storedTypeId);
    if (storedTypeId != typeId)
        return false;
    const MXReflectedDataType& core = typeId == 0 ? *m_pCoreType : *m_pCoreMemberType;
    const auto& members = core.GetMembers();
    if (members.GetCount() > fields.size())
        return false;
    for (std::size_t i = 0; i < members.GetCount(); ++i)
    {
        const int32_t code = members[i]->m_eType;
        uint32_t count = 0;
        // For plain values and text the count is in bytes; for a pointer array it is the number of
        // elements, each a 4-byte index.
        if (const uint32_t width = MXArchivePlainWidth(code))
            fields[i] = {cursor.Take(width), width};
        else if (code == REFLECTED_STRING)
            fields[i] = {cursor.Read(count) ? cursor.Take(count) : nullptr, count};
        else if (code == REFLECTED_POINTER)
            fields[i] = {cursor.Take(4), 4};
        else if (code == REFLECTED_POINTER_ARRAY && cursor.Read(count) && cursor.CanHold(count, 4))
            fields[i] = {cursor.Take(uint64_t(count) * 4), count};
        else
            return false;
        if (cursor.m_bDamaged)
            return false;
    }
    return true;
}

// Tells whether a stored descriptor equals the running type of the same name in size, member order
// and every stored member field. If so, that type replaces the descriptor and no objects are built
// for it. Null is no refusal: the descriptor is then read in full.
MXReflectedDataType* MXReflectedArchiveContext::MatchRunningType(uint32_t descriptor)
{
    const tCoreFields& at = GetCoreFields();
    tStoredFields type{}, member{}, pointee{};
    if (!at.m_bUsable || descriptor >= m_Objects.size() || m_Objects[descriptor].m_eKind != OBJECT_NONE ||
        m_Objects[descriptor].m_pObject || !ReadCoreRecord(descriptor, 0, type))
        return nullptr;
    const char* name = StoredText(type[at.m_iTypeName]);
    MXReflectedDataType* running = name ? m_System.FindDataType(name) : nullptr;
    if (!running || !StoredNumberIs(type[at.m_iTypeSize], running->GetSize()))
        return nullptr;
    const auto& members = running->GetMembers();
    const MXArchiveStoredField& indices = type[at.m_iTypeMembers];
    // Members are compared by position, so a reordered type does not match even when it has the
    // same members.
    if (indices.m_ulCount != members.GetCount())
        return nullptr;
    for (uint32_t i = 0; i < indices.m_ulCount; ++i)
    {
        const MXReflectedPrimitive& live = *members[i];
        const char* memberName = nullptr;
        if (!ReadCoreRecord(StoredIndex(indices.m_pBytes + 4 * i), 1, member) ||
            !(memberName = StoredText(member[at.m_iName])) || live.m_strName != memberName ||
            !StoredNumberIs(member[at.m_iSize], live.m_ulMemberSize) ||
            !StoredNumberIs(member[at.m_iCode], static_cast<uint32_t>(live.m_eType)) ||
            !StoredNumberIs(member[at.m_iChildCode], static_cast<uint32_t>(live.m_eChildType)) ||
            !StoredNumberIs(member[at.m_iOffset], live.m_ulOffset) ||
            !StoredNumberIs(member[at.m_iIndex], live.m_ulMemberIndex))
            return nullptr;
        // A stored pointee stands for the running type of its name.
        const uint32_t target = StoredIndex(member[at.m_iPointee].m_pBytes);
        // Both sides must agree on having a pointee, and the stored pointee's name must lead to
        // the very type the live member points at. Its layout is not compared here.
        if (target == kNone
                ? live.m_pPointerType != nullptr
                : !live.m_pPointerType || !ReadCoreRecord(target, 0, pointee) ||
                      !StoredText(pointee[at.m_iTypeName]) ||
                      m_System.FindDataType(StoredText(pointee[at.m_iTypeName])) != live.m_pPointerType)
            return nullptr;
    }
    return running;
}

// Starts at id 2, since the core types are the program's own. A member can be null when its index
// led to no member record.
bool MXReflectedArchiveContext::ValidateStoredTypes()
{
    // Decoding trusts the stored codes and widths from here on.
    for (std::size_t id = 2; id < m_apStoredTypes.size(); ++id)
    {
        const MXReflectedDataType* type = m_apStoredTypes[id];
        if (!type)
            continue;
        for (const MXReflectedPrimitive* member : type->GetMembers())
        {
            if (!member || !IsArchivableCode(member->m_eType))
                return Refuse("stored type with an unusable member");
            // Decoding copies this many bytes into a shared buffer and moves the cursor by it. A
            // vector3 stored with size 16 instead of 12 would shift all values after it, so it is
            // refused.
            if (ReflectionArchiveReaderIsPlainCode(member->m_eType) &&
                member->m_ulMemberSize != MXGetReflectedMemberWidth(member->m_eType, 0, nullptr))
                return Refuse("stored member width does not match its code");
        }
    }
    return true;
}

// The root is object 0. An empty object table is accepted and loads as null.
bool MXReflectedArchiveContext::ReadRootObject()
{
    if (m_Objects.empty())
        return true;
    m_ReadQueue.push_back({nullptr, 0, nullptr, kNone});
    if (!ProcessReadQueue(false))
        return false;
    // Data that points at a stored type ends up pointing at the running program's type of that name.
    for (std::size_t id = 0; id < m_aulTypeTable.size(); ++id)
    {
        const uint32_t descriptor = m_aulTypeTable[id];
        if (descriptor >= m_Objects.size())
            continue;
        tObjectEntry& entry = m_Objects[descriptor];
        if (entry.m_eKind != OBJECT_NONE && entry.m_eKind != OBJECT_DESCRIPTOR)
            continue;
        // Entries without a kind include the descriptors of ids 0 and 1, which the type table
        // stage passes over. Turning them into types lets data that points at them receive the
        // running type; a stored type the program no longer has gives null.
        entry.m_eKind = entry.m_eKind == OBJECT_DESCRIPTOR ? OBJECT_DESCRIPTOR : OBJECT_TYPE;
        entry.m_pType = m_apLiveTypes[id];
        if (entry.m_eKind == OBJECT_TYPE)
            entry.m_pObject = m_apLiveTypes[id];
    }
    return true;
}

// Works out once per type id what to do with each stored value, so reading many objects of one
// type needs no further name lookups. Steps follow the stored order and each stored member must be
// accounted for, because a record holds its values one after another with nothing to mark where
// the next begins. Both the stored and the live type must be present.
const MXReflectedArchiveContext::tReadPlan& MXReflectedArchiveContext::BuildReadPlan(uint32_t typeId)
{
    tReadPlan& plan = m_aPlans[typeId];
    plan.m_bBuilt = true;
    const MXReflectedDataType* stored = m_apStoredTypes[typeId];
    MXReflectedDataType* live = m_apLiveTypes[typeId];
    const MXRelfectedDataTypeConverter map(stored, live);
    MXReflectedDataType::ObjectConstructorBase* constructor = live->GetObjectConstructor();
    plan.m_bPostLoad = typeId > 1 && constructor && constructor->HasPostLoad();
    plan.m_bXRef = live->IsXRefType();
    plan.m_bSized = live->GetSize() != 0;
    plan.m_pConstructor = constructor;
    // Each live member takes at most one stored value: a second one (a damaged descriptor repeating a
    // name) must not resize an array whose elements are already queued.
    std::vector<uint8_t> applied(live->GetMemberCount(), 0);
    const uint32_t storedCount = stored->GetMemberCount();
    plan.m_Steps.reserve(storedCount);
    for (uint32_t i = 0; i < storedCount; ++i)
    {
        const MXReflectedPrimitive& storedMember = *stored->GetMembers()[i];
        const int32_t liveIndex = map.GetTargetIndex(i);
        const MXReflectedPrimitive* liveMember = liveIndex >= 0 && !applied[static_cast<uint32_t>(liveIndex)]
                                                     ? live->GetMembers()[liveIndex]
                                                     : nullptr;
        tReadStep step{READ_SKIP, false, false, 0, 0, &storedMember, liveMember};
        // An unknown, repeated or unserialised member still needs a step: its bytes have to be
        // passed over for the next value to be found.
        if (!liveMember || !liveMember->m_bSerialized)
        {
            plan.m_Steps.push_back(step);
            continue;
        }
        applied[static_cast<uint32_t>(liveIndex)] = 1;
        step.m_ulOffset = liveMember->m_ulOffset;
        const int32_t storedCode = storedMember.m_eType;
        const int32_t storedChild = storedMember.m_eChildType;
        if (storedCode == liveMember->m_eType && storedMember.m_ulMemberSize == liveMember->m_ulMemberSize &&
            (ReflectionArchiveReaderIsPlainCode(storedCode) || storedCode == REFLECTED_STRING))
        {
            // Values stored as the member is declared now go straight into the object.
            step.m_eAction = storedCode == REFLECTED_STRING ? READ_STRING
                             : storedCode == REFLECTED_GUID ? READ_GUID
                                                            : READ_PLAIN;
            step.m_ulWidth = storedMember.m_ulMemberSize;
            // Stored neighbours that are neighbours in the object too are read as one block.
            if (step.m_eAction == READ_PLAIN && !liveMember->m_bBoolean && !plan.m_Steps.empty())
            {
                // Two floats at offsets 8 and 12, stored one after the other, become one step of 8
                // bytes at offset 8. Boolean members stay apart because each needs its own
                // normalising, and GUIDs because they may be regenerated.
                tReadStep& last = plan.m_Steps.back();
                if (last.m_eAction == READ_PLAIN && !last.m_pLive->m_bBoolean &&
                    last.m_ulOffset + last.m_ulWidth == step.m_ulOffset)
                {
                    last.m_ulWidth += step.m_ulWidth;
                    continue;
                }
            }
        }
        else if (storedCode == REFLECTED_ARRAY && liveMember->m_eType == REFLECTED_ARRAY &&
                 storedChild == liveMember->m_eChildType && ReflectionArchiveReaderIsPlainCode(storedChild) &&
                 StoredElementWidth(storedChild) == GetChildMemberSize(*liveMember))
        {
            step.m_eAction = READ_PLAIN_ARRAY;
            step.m_ulWidth = StoredElementWidth(storedChild);
        }
        else if (storedCode == REFLECTED_POINTER_ARRAY && liveMember->m_eType == REFLECTED_POINTER_ARRAY)
        {
            step.m_eAction = READ_POINTER_ARRAY;
            step.m_bOwns = IsOwningPointerMember(*liveMember);
        }
        else if (IsObjectIndexCode(storedCode) &&
                 (liveMember->m_eType == REFLECTED_NESTED || liveMember->m_eType == REFLECTED_POINTER))
        {
            // The live member decides the action, so an object stored embedded can be read as a
            // pointer, and one stored behind a pointer can be read into the owner.
            step.m_eAction = liveMember->m_eType == REFLECTED_NESTED ? READ_NESTED : READ_POINTER;
            step.m_bOwns = IsOwningPointerMember(*liveMember);
        }
        else
        {
            step.m_eAction = READ_CONVERT;
            // Matching kinds leave the elements in the cursor for TransferArray or
            // TransferPointerArray; otherwise the decoder steps over the whole array, as nothing
            // will take it.
            step.m_bTakesElements =
                (storedCode == REFLECTED_ARRAY && liveMember->m_eType == REFLECTED_ARRAY) ||
                (storedCode == REFLECTED_POINTER_ARRAY && liveMember->m_eType == REFLECTED_POINTER_ARRAY);
        }
        plan.m_Steps.push_back(step);
    }
    return plan;
}

// Works through a stack of its own instead of recursing, so a deeply nested graph does not use up
// the call stack. An object already read is passed over, which ends cycles and gives every
// reference to one index the same object.
bool MXReflectedArchiveContext::ProcessReadQueue(bool descriptorPhase)
{
    while (!m_ReadQueue.empty())
    {
        // Copied, because ReadObject adds entries and may move the queue's storage. The object
        // reference below stays valid: m_Objects keeps its size after ReadHeader.
        const tReadEntry entry = m_ReadQueue.back();
        m_ReadQueue.pop_back();
        if (entry.m_ulIndex >= m_Objects.size())
            continue;
        tObjectEntry& object = m_Objects[entry.m_ulIndex];
        if (object.m_pObject || object.m_eKind != OBJECT_NONE ||
            (object.m_uqStart == 0 && object.m_uqSize == 0))
            continue;
        if (!IsInRecordArea(object))
            return Refuse("record outside the archive's record area");
        uint32_t typeId = 0;
        std::memcpy(&typeId, m_pInput + object.m_uqStart, sizeof(typeId));
        if (typeId >= m_apStoredTypes.size())
            return Refuse("record of an unknown type id");
        // Descriptors reach only descriptors; data records wait until every type is known.
        if (descriptorPhase && typeId > 1)
            continue;
        // A record without a stored type cannot be decoded and refuses the archive, while a type
        // known only to the archive merely leaves the object null.
        if (!m_apStoredTypes[typeId])
            return Refuse("record of a type without descriptor");
        if (!m_apLiveTypes[typeId])
            continue; // a type this program no longer has: the object stays null
        if (!ReadObject(entry, object, typeId))
            return false;
    }
    return true;
}

// Creates the object, or takes the storage of an embedded member, then carries out the type's plan
// on the record. References are only queued and noted as patches; no other record is read from
// here.
bool MXReflectedArchiveContext::ReadObject(const tReadEntry& entry, tObjectEntry& object, uint32_t typeId)
{
    MXReflectedDataType* live = m_apLiveTypes[typeId];
    const tReadPlan& plan = GetReadPlan(typeId);
    const uint32_t index = entry.m_ulIndex;
    void* instance = nullptr;
    // The owner is the object whose memory holds this one: itself on the heap, or for an embedded
    // object the heap object around it, however deep. Patches and post-loads carry it, so they can
    // be dropped together with that object.
    uint32_t owner = index;
    if (entry.m_pTarget)
    {
        // Only a record of the member's own type may be read into the owner's storage.
        if (typeId < 2 || live != entry.m_pExpectedType)
        {
            MXWarning("Archive record %u of type '%s' does not fit an embedded member of type '%s'", index,
                      live->GetName(), entry.m_pExpectedType ? entry.m_pExpectedType->GetName() : "");
            // Not a refusal: the member keeps the value it already had and the record stays
            // unread.
            return true;
        }
        instance = entry.m_pTarget;
        owner = entry.m_ulOwner;
        object.m_eKind = OBJECT_EMBEDDED;
    }
    else
    {
        // Archives are outside input: a type this program only knows by name refuses the archive.
        if (!plan.m_bSized)
            return Refuse(MXStringFormat("Data type '%s' had a size of 0 bytes - possibly caused by having a "
                                         "forward declared reftype that was never properly defined - or type "
                                         "was declared as REFONLY",
                                         live->GetName())
                              .c_str());
        instance = plan.m_pConstructor ? plan.m_pConstructor->CreateZeroed() : nullptr;
        if (!instance)
            return true;
        // Descriptors and member records go on the context's list and die with it; heap objects go
        // on the list that a refused archive destroys and a successful load hands over.
        object.m_eKind = typeId == 0 ? OBJECT_DESCRIPTOR : typeId == 1 ? OBJECT_MEMBER : OBJECT_HEAP;
        (object.m_eKind == OBJECT_HEAP ? m_aulHeapObjects : m_aulOwnedObjects).push_back(index);
    }
    // Recorded before any value is read, so an object left half-read by a refusal is still found
    // and destroyed.
    object.m_pObject = instance;
    object.m_pType = live;
    object.m_ulOwner = owner;
    if (plan.m_bXRef)
    {
        // Only these can be found through the registry.
        m_aReadObjects.emplace_back(instance, index);
        m_bReadObjectsSorted = false;
    }
    if (index == 0)
        m_pTopLevelType = live;

    // Starts behind the type id and ends with the record: a wrong length is caught instead of
    // running into the next record.
    MXArchiveReadCursor cursor{m_pInput + object.m_uqStart + 4,
                               m_pInput + object.m_uqStart + object.m_uqSize};
    std::byte* const base = static_cast<std::byte*>(instance);
    for (const tReadStep& step : plan.m_Steps)
    {
        switch (step.m_eAction)
        {
        case READ_PLAIN:
        {
            // The width can be that of several merged members, for example 24 bytes for three
            // doubles, which the default copy handles.
            const uint8_t* bytes = cursor.Take(step.m_ulWidth);
            if (!bytes)
                return Refuse("value runs past its record");
            // The common widths as fixed-size copies: a library call per member was a tenth of a load.
            switch (step.m_ulWidth)
            {
            case 1:
                std::memcpy(base + step.m_ulOffset, bytes, 1);
                break;
            case 2:
                std::memcpy(base + step.m_ulOffset, bytes, 2);
                break;
            case 4:
                std::memcpy(base + step.m_ulOffset, bytes, 4);
                break;
            case 8:
                std::memcpy(base + step.m_ulOffset, bytes, 8);
                break;
            case 12:
                std::memcpy(base + step.m_ulOffset, bytes, 12);
                break;
            case 16:
                std::memcpy(base + step.m_ulOffset, bytes, 16);
                break;
            default:
                std::memcpy(base + step.m_ulOffset, bytes, step.m_ulWidth);
                break;
            }
            // One value is enough here: a boolean member is never merged with its neighbours.
            MXNormaliseBooleans(*step.m_pLive, base + step.m_ulOffset, 1);
            break;
        }
        case READ_GUID:
        {
            const uint8_t* bytes = cursor.Take(step.m_ulWidth);
            if (!bytes)
                return Refuse("value runs past its record");
            // The stored bytes are consumed either way; with regeneration a copy of the graph gets
            // identities of its own.
            if (m_bRegenerateGUIDs)
                MXGuid::GenerateNew(*reinterpret_cast<MXGuid*>(base + step.m_ulOffset));
            else
                std::memcpy(base + step.m_ulOffset, bytes, step.m_ulWidth);
            break;
        }
        case READ_STRING:
        {
            uint32_t length = 0;
            const uint8_t* text = cursor.Read(length) ? cursor.Take(length) : nullptr;
            if (!text)
                return Refuse("value runs past its record");
            const char* chars = reinterpret_cast<const char*>(text);
            reinterpret_cast<std::string*>(base + step.m_ulOffset)->assign(chars, strnlen(chars, length));
            break;
        }
        case READ_PLAIN_ARRAY:
        {
            uint32_t count = 0;
            if (!cursor.Read(count) || !cursor.CanHold(count, step.m_ulWidth))
                return Refuse("array larger than its record");
            MXArrayBase& array = ArrayAt(base + step.m_ulOffset);
            // The registered child code and the real container can disagree on the element size.
            // Copying by the wrong size would misread the elements, so the bytes are passed over.
            if (array.GetElementSize() != step.m_ulWidth)
            {
                cursor.Take(static_cast<uint64_t>(count) * step.m_ulWidth); // nothing here can take them
                break;
            }
            // Fresh elements: what the constructor put in the array is destroyed, not overwritten.
            array.AssignElementBytes(cursor.Take(static_cast<uint64_t>(count) * step.m_ulWidth), count);
            if (count)
                MXNormaliseBooleans(*step.m_pLive, static_cast<std::byte*>(array.GetElement(0)), count);
            break;
        }
        case READ_NESTED:
        {
            uint32_t index = 0;
            if (!cursor.Read(index))
                return Refuse("value runs past its record");
            // The target address lies in this object's storage, and the live member's type goes
            // along so that ReadObject can reject a record of another type.
            if (index != kNone)
                m_ReadQueue.push_back({base + step.m_ulOffset, index, step.m_pLive->m_pPointerType, owner});
            break;
        }
        case READ_POINTER:
        {
            uint32_t index = 0;
            if (!cursor.Read(index))
                return Refuse("value runs past its record");
            void*& slot = PointerAt(base + step.m_ulOffset);
            // An owning pointer has to free a default object made by the constructor before the
            // slot is overwritten. A pointer without ownership is only cleared, as its target is
            // not its own to destroy.
            if (slot && step.m_bOwns)
            {
                // What the constructor put there is replaced, not leaked.
                MXReflectedDataType* pointee = step.m_pLive->GetPointerType(instance);
                void* previous = slot;
                slot = nullptr;
                if (pointee && pointee->GetObjectConstructor())
                    pointee->GetObjectConstructor()->Destroy(previous);
            }
            slot = nullptr;
            if (index != kNone)
            {
                m_ReadQueue.push_back({nullptr, index, nullptr, kNone});
                // The slot stays null until all objects are read and their ownership is checked.
                // Its address is kept in the patch, so the object must not move in the meantime.
                m_Patches.push_back({&slot, index, step.m_pLive, instance, owner, step.m_bOwns});
            }
            break;
        }
        case READ_POINTER_ARRAY:
        {
            uint32_t count = 0;
            if (!cursor.Read(count))
                return Refuse("value runs past its record");
            m_Value.m_ulCount = count;
            if (!TransferPointerArray(*step.m_pLive, instance, cursor, owner, step.m_bOwns))
                return false;
            break;
        }
        case READ_SKIP:
            step.m_pStored->CreateNativeObjectFromArchive(*this, cursor, true);
            if (cursor.m_bDamaged)
                return Refuse("value runs past its record");
            break;
        case READ_CONVERT:
        {
            const void* value =
                step.m_pStored->CreateNativeObjectFromArchive(*this, cursor, !step.m_bTakesElements);
            if (cursor.m_bDamaged)
                return Refuse("value runs past its record");
            if (!TransferMember(value, *step.m_pStored, *step.m_pLive, instance, cursor, owner))
                return false;
            break;
        }
        }
    }
    // An owner is noted before its embedded objects, which are read later from the queue, and
    // post-loads run in that order. The owner list runs parallel to the post-loads.
    if (plan.m_bPostLoad)
    {
        m_PostLoads.emplace_back(instance, live);
        m_aulPostLoadOwners.push_back(owner);
    }
    return true;
}

// Takes a decoded value into a live member of another code, or into one array element. True also
// covers pairs that do not fit: the member then keeps its value and reading goes on. False is kept
// for a damaged archive, which only the array cases can report.
bool MXReflectedArchiveContext::TransferMember(const void* value, const MXReflectedPrimitive& stored,
                                               const MXReflectedPrimitive& live, void* object,
                                               MXArchiveReadCursor& cursor, uint32_t owner)
{
    std::byte* address = live.GetAddress(object);
    const int32_t storedCode = stored.m_eType;
    switch (live.m_eType)
    {
    case REFLECTED_NESTED:
    {
        if (!IsObjectIndexCode(storedCode) || !value)
            return true;
        const uint64_t index = *static_cast<const uint64_t*>(value);
        if (index != kNone)
            m_ReadQueue.push_back({address, static_cast<uint32_t>(index), live.m_pPointerType, owner});
        return true;
    }
    case REFLECTED_POINTER:
    {
        if (!IsObjectIndexCode(storedCode) || !value)
            return true;
        void*& slot = PointerAt(address);
        const bool owning = IsOwningPointerMember(live);
        if (slot && owning)
        {
            // What the constructor put there is replaced, not leaked.
            MXReflectedDataType* pointee = live.GetPointerType(object);
            void* previous = slot;
            slot = nullptr;
            if (pointee && pointee->GetObjectConstructor())
                pointee->GetObjectConstructor()->Destroy(previous);
        }
        slot = nullptr;
        const uint64_t index = *static_cast<const uint64_t*>(value);
        if (index != kNone)
        {
            m_ReadQueue.push_back({nullptr, static_cast<uint32_t>(index), nullptr, kNone});
            m_Patches.push_back({&slot, static_cast<uint32_t>(index), &live, object, owner, owning});
        }
        return true;
    }
    case REFLECTED_ARRAY:
        // A single value is not turned into an array; the decoder has already passed over it.
        if (storedCode != REFLECTED_ARRAY)
            return true;
        return TransferArray(stored, live, object, cursor, owner);
    case REFLECTED_POINTER_ARRAY:
        if (storedCode != REFLECTED_POINTER_ARRAY)
            return true;
        return TransferPointerArray(live, object, cursor, owner, IsOwningPointerMember(live));
    case REFLECTED_GUID:
        if (m_bRegenerateGUIDs)
            MXGuid::GenerateNew(*reinterpret_cast<MXGuid*>(address));
        else if (value)
            stored.GetAsGuid(value, reinterpret_cast<MXGuid*>(address));
        return true;
    // These live codes take nothing from an archive and keep what the object already had.
    case REFLECTED_OPAQUE_POINTER:
    case REFLECTED_SIZED_AS_CHILD:
    case REFLECTED_PLAIN8:
        return true;
    default:
        break;
    }
    // Arrays and opaque pointers decode to nothing a scalar could take; static text has no wide form.
    if (!value || (storedCode == REFLECTED_STATIC_STRING && live.m_eType == REFLECTED_WIDE_STRING))
        return true;
    if (storedCode == live.m_eType && ReflectionArchiveReaderIsPlainCode(storedCode))
    {
        std::memcpy(address, value, live.m_ulMemberSize);
        MXNormaliseBooleans(live, address, 1);
        return true;
    }
    // The stored member knows the code of the value, so it does the conversion; the live code only
    // selects which form to ask for.
    switch (live.m_eType)
    {
    case REFLECTED_STRING:
        // Swapping moves the decoded text out of the shared buffer without a copy; the buffer is
        // assigned afresh at its next use.
        if (storedCode == REFLECTED_STRING)
            reinterpret_cast<std::string*>(address)->swap(m_Value.m_strText);
        else
            stored.GetAsDynamicString(value, reinterpret_cast<std::string*>(address));
        break;
    case REFLECTED_STATIC_STRING:
        if (const char* text = stored.GetAsStaticString(value, nullptr); text && live.m_ulMemberSize)
        {
            // One byte is kept for the terminator: a buffer of 8 takes "abcdefg" from "abcdefghij"
            // and then a zero. The size test before it stops an empty buffer from wrapping to a
            // huge length.
            const std::size_t length = strnlen(text, live.m_ulMemberSize - 1);
            std::memcpy(address, text, length);
            address[length] = std::byte{0};
        }
        break;
    case REFLECTED_ENUM:
    case REFLECTED_UINT32:
        stored.GetAsUnsignedInt32(value, reinterpret_cast<uint32_t*>(address));
        break;
    case REFLECTED_FLOAT:
        stored.GetAsFloat(value, reinterpret_cast<float*>(address));
        break;
    case REFLECTED_DOUBLE:
        stored.GetAsDouble(value, reinterpret_cast<double*>(address));
        break;
    case REFLECTED_VECTOR2:
        stored.GetAsVector2(value, reinterpret_cast<MXVector2*>(address));
        break;
    case REFLECTED_VECTOR3:
        stored.GetAsVector3(value, reinterpret_cast<MXVector3*>(address));
        break;
    case REFLECTED_VECTOR4:
        stored.GetAsVector4(value, reinterpret_cast<MXVector4*>(address));
        break;
    case REFLECTED_COLOR:
        stored.GetAsColor(value, reinterpret_cast<uint8_t*>(address));
        break;
    case REFLECTED_INT8:
        stored.GetAsSignedInt8(value, reinterpret_cast<int8_t*>(address));
        break;
    case REFLECTED_UINT8:
        stored.GetAsUnsignedInt8(value, reinterpret_cast<uint8_t*>(address));
        MXNormaliseBooleans(live, address, 1);
        break;
    case REFLECTED_INT16:
        stored.GetAsSignedInt16(value, reinterpret_cast<int16_t*>(address));
        break;
    case REFLECTED_UINT16:
        stored.GetAsUnsignedInt16(value, reinterpret_cast<uint16_t*>(address));
        break;
    case REFLECTED_INT32:
        stored.GetAsSignedInt32(value, reinterpret_cast<int32_t*>(address));
        break;
    case REFLECTED_INT64:
        stored.GetAsSignedInt64(value, reinterpret_cast<int64_t*>(address));
        break;
    case REFLECTED_UINT64:
        stored.GetAsUnsignedInt64(value, reinterpret_cast<uint64_t*>(address));
        break;
    case REFLECTED_WIDE_STRING:
        stored.GetAsDynamicWString(value, reinterpret_cast<std::u16string*>(address));
        break;
    default:
        break;
    }
    return true;
}

// Picks one of three ways: copy all elements as bytes, step over them, or convert them one at a
// time. On every successful way the cursor ends behind the last element.
bool MXReflectedArchiveContext::TransferArray(const MXReflectedPrimitive& stored,
                                              const MXReflectedPrimitive& live, void* object,
                                              MXArchiveReadCursor& cursor, uint32_t owner)
{
    const int32_t storedChild = stored.m_eChildType;
    const uint32_t storedWidth = StoredElementWidth(storedChild);
    if (!storedWidth)
        return true; // nothing was stored, not even a count
    // Copied out of the shared buffer, which the element decoding below uses too.
    const uint32_t count = m_Value.m_ulCount;
    // The count is outside input; without this bound a damaged one could demand a huge array
    // before the missing bytes were noticed.
    if (!cursor.CanHold(count, storedWidth))
        return Refuse("array larger than its record");

    const int32_t liveChild = live.m_eChildType;
    // Elements are values: embedded objects, text or plain values (pointers in such arrays are not stored).
    const bool liveUsable = liveChild == REFLECTED_NESTED || liveChild == REFLECTED_STRING ||
                            liveChild == REFLECTED_STATIC_STRING ||
                            ReflectionArchiveReaderIsPlainCode(liveChild) ||
                            liveChild == REFLECTED_WIDE_STRING;
    const uint32_t liveWidth = liveUsable ? GetChildMemberSize(live) : 0;
    MXArrayBase& array = ArrayAt(live.GetAddress(object));
    if (storedChild == liveChild && ReflectionArchiveReaderIsPlainCode(liveChild) &&
        storedWidth == liveWidth && array.GetElementSize() == liveWidth)
    {
        // Fresh elements: what the constructor put in the array is destroyed, not overwritten.
        array.AssignElementBytes(cursor.Take(static_cast<uint64_t>(count) * liveWidth), count);
        if (count)
            MXNormaliseBooleans(live, static_cast<std::byte*>(array.GetElement(0)), count);
        return true;
    }
    MXReflectedPrimitive storedElement;
    // An embedded element is stored as a 4-byte index, whatever the size of its type.
    MakeElementRecord(storedElement, stored, storedChild,
                      storedChild == REFLECTED_NESTED ? 4
                                                      : MXGetReflectedMemberWidth(storedChild, 0, nullptr));
    if (!liveWidth || array.GetElementSize() != liveWidth)
    {
        // Nothing here can take the elements: step over them.
        for (uint32_t i = 0; i < count; ++i)
        {
            storedElement.CreateNativeObjectFromArchive(*this, cursor, true);
            if (cursor.m_bDamaged)
                return Refuse("array larger than its record");
        }
        return true;
    }
    // The array gets its final size before any element is read. Embedded elements put their
    // addresses into the read queue, and growing the array later could leave those addresses
    // pointing at freed memory.
    array.ClearElements();
    array.ResizeElements(count);
    MXReflectedPrimitive liveElement;
    MakeElementRecord(liveElement, live, liveChild, liveWidth);
    for (uint32_t i = 0; i < count; ++i)
    {
        const void* value = storedElement.CreateNativeObjectFromArchive(*this, cursor, true);
        if (cursor.m_bDamaged)
            return Refuse("array larger than its record");
        // The owner is passed on unchanged: an element lives and dies with the object that holds
        // the array.
        if (!TransferMember(value, storedElement, liveElement, array.GetElement(i), cursor, owner))
            return false;
    }
    return true;
}

// Gives each element that names an object a patch and queues that object; the elements get their
// values once everything is read. The bounds check comes before the old elements are destroyed, so
// a damaged count changes nothing.
bool MXReflectedArchiveContext::TransferPointerArray(const MXReflectedPrimitive& live, void* object,
                                                     MXArchiveReadCursor& cursor, uint32_t owner, bool owning)
{
    const uint32_t count = m_Value.m_ulCount;
    if (!cursor.CanHold(count, 4))
        return Refuse("array larger than its record");
    MXArrayBase& array = ArrayAt(live.GetAddress(object));
    // Objects the constructor put into an owning array are destroyed through the declared pointee
    // type. Each slot is cleared first, so the array no longer names an object that is being
    // destroyed.
    if (owning)
    {
        MXReflectedDataType* pointee = live.m_pPointerType;
        for (std::size_t i = 0; i < array.GetCount(); ++i)
        {
            void*& element = PointerAt(array.GetElement(i));
            void* previous = element;
            element = nullptr;
            if (previous && pointee && pointee->GetObjectConstructor())
                pointee->GetObjectConstructor()->Destroy(previous);
        }
    }
    array.ClearElements();
    array.ResizeElements(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t index = 0;
        cursor.Read(index);
        if (index == kNone)
            continue;
        m_ReadQueue.push_back({nullptr, index, nullptr, kNone});
        // The address points into the array's storage, which therefore must keep its size until
        // the patches have run.
        m_Patches.push_back({static_cast<void**>(array.GetElement(i)), index, &live, object, owner, owning});
    }
    return true;
}

// Finds targets for objects that are named in the archive but not stored in it. With immediate
// resolving it asks the system at once; what is not found, or not asked for, is kept as pending
// and queued when the pointers are patched.
bool MXReflectedArchiveContext::ProcessLoadingXRef()
{
    if (m_iVersion == 0)
        return true;
    MXArchiveReadCursor cursor{m_pInput + m_uqXRefTablePosition, m_pInput + m_uqInputSize};
    uint32_t count = 0;
    const uint64_t entryBytes = m_iVersion >= 2 ? 28 : 12;
    if (!cursor.Read(count) || !cursor.CanHold(count, entryBytes))
        return Refuse("cross-reference table larger than the archive");
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t index = 0;
        uint32_t typeId = 0;
        uint32_t length = 0;
        cursor.Read(index);
        cursor.Read(typeId);
        cursor.Read(length);
        const uint8_t* nameBytes = cursor.Take(length);
        MXGuid guid;
        if (m_iVersion >= 2)
        {
            cursor.Read(guid.m_uqData1);
            cursor.Read(guid.m_uqData2);
        }
        // One test for all reads above, made before the index or the name bytes are used.
        if (cursor.m_bDamaged)
            return Refuse("cross-reference table larger than the archive");
        // A record in the archive wins over a reference to the same index, and a reference already
        // resolved is not looked up again.
        if (index >= m_Objects.size() || m_Objects[index].m_pObject ||
            m_Objects[index].m_eKind != OBJECT_NONE)
            continue;
        // A type without descriptor refuses the archive, whether or not something points at the
        // object. The name need not be terminated in the archive, so the message limits its
        // length.
        if (typeId >= m_apStoredTypes.size() || !m_apStoredTypes[typeId])
            return Refuse(
                MXStringFormat(
                    "No load type found for xref '%.*s' - check whether plugin is missing",
                    static_cast<int>(std::min<std::size_t>(length, kReflectionArchiveReaderMaxXRefName)),
                    nameBytes)
                    .c_str());
        MXReflectedDataType* live = m_apLiveTypes[typeId];
        if (!live || typeId < 2)
            continue;
        std::string name(reinterpret_cast<const char*>(nameBytes),
                         std::min<std::size_t>(length, kReflectionArchiveReaderMaxXRefName));
        name.resize(strnlen(name.c_str(), name.size()));
        const bool zeroGuid = guid.m_uqData1 == 0 && guid.m_uqData2 == 0;
        if (m_bResolveNow)
        {
            // The GUID is tried first and the name only when it finds nothing. A zero GUID stands
            // for none.
            void* found = zeroGuid ? nullptr : m_System.FindXRefObjectByGUID(guid, live);
            if (!found)
                found = m_System.FindXRefObjectByName(name.c_str(), live);
            if (found)
            {
                tObjectEntry& entry = m_Objects[index];
                entry.m_pObject = found;
                entry.m_pType = live;
                entry.m_eKind = OBJECT_XREF;
                // XRef objects register themselves, so this may be an object of this very read: it then
                // stands only while the object it lives in is kept.
                if (!m_bReadObjectsSorted)
                {
                    // Stable: of an owner and an object embedded at its start, the one read first stands.
                    std::stable_sort(m_aReadObjects.begin(), m_aReadObjects.end(),
                                     [](const auto& a, const auto& b)
                                     { return std::less<>()(a.first, b.first); });
                    m_bReadObjectsSorted = true;
                }
                const auto it =
                    std::lower_bound(m_aReadObjects.begin(), m_aReadObjects.end(), found,
                                     [](const auto& a, const void* b) { return std::less<>()(a.first, b); });
                if (it != m_aReadObjects.end() && it->first == found)
                {
                    const tObjectEntry& read = m_Objects[it->second];
                    // Pointing at an embedded object means depending on the heap object around it;
                    // DecidePatch drops the reference when that one is destroyed.
                    entry.m_ulOwner = read.m_eKind == OBJECT_EMBEDDED ? read.m_ulOwner : it->second;
                }
                continue;
            }
        }
        if (zeroGuid && name.empty())
            continue;
        m_PendingXRefs[index] = {live, std::move(name), guid};
    }
    return true;
}

// Chooses what a pointer receives: a value, a pending reference, or nothing, which leaves it null.
// It changes no pointer, so ownership can be checked with the same answers that are applied later.
// The one thing it stores is the type found by name, looked up once per descriptor.
MXReflectedArchiveContext::tPatchResult MXReflectedArchiveContext::DecidePatch(const tPatch& patch,
                                                                               bool descriptorPhase) const
{
    tPatchResult result;
    if (patch.m_ulIndex >= m_Objects.size())
        return result;
    const tObjectEntry& target = m_Objects[patch.m_ulIndex];
    if (target.m_bDestroyed)
        return result;
    // A dynamic pointer takes any type and records it; any other pointer takes only its pointee type or a
    // type laid out like it.
    const bool anyType =
        patch.m_pMember->m_eType == REFLECTED_POINTER && patch.m_pMember->m_pDynamicTypeMember;
    const MXReflectedDataType* expected = patch.m_pMember->m_pPointerType;
    MXReflectedDataType* type = nullptr;
    void* value = nullptr;
    switch (target.m_eKind)
    {
    case OBJECT_DESCRIPTOR:
    case OBJECT_TYPE:
        // A stored type stands for the running program's type of the same name.
        type = m_pCoreType;
        if (target.m_eKind == OBJECT_TYPE)
            value = target.m_pObject;
        else
        {
            if (!target.m_bNamedTypeKnown)
            {
                std::string name;
                // The core type's display name is the stored type's name. A name unknown to the
                // program gives a null pointer.
                m_pCoreType->GetDisplayName(name, target.m_pObject);
                target.m_pNamedType = m_System.FindDataType(name.c_str());
                target.m_bNamedTypeKnown = 1;
            }
            value = target.m_pNamedType;
        }
        break;
    case OBJECT_MEMBER:
        // Member records die with the context: only the stored types themselves may keep them.
        if (!descriptorPhase)
            return result;
        type = m_pCoreMemberType;
        value = target.m_pObject;
        break;
    case OBJECT_XREF:
        // The registry's object belongs to this read and has been destroyed with its owner, so its
        // address must not be used.
        if (target.m_ulOwner != kNone && m_Objects[target.m_ulOwner].m_bDestroyed)
            return result;
        type = target.m_pType;
        value = target.m_pObject;
        break;
    case OBJECT_HEAP:
    case OBJECT_EMBEDDED:
        type = target.m_pType;
        value = target.m_pObject;
        break;
    case OBJECT_NONE:
    {
        // An object without a kind was not read; only a pending reference can still give the
        // pointer a target.
        const auto it = m_PendingXRefs.find(patch.m_ulIndex);
        if (it == m_PendingXRefs.end())
            return result;
        type = it->second.m_pType;
        if (anyType || MXIsLayoutView(type, expected))
        {
            result.m_pType = type;
            result.m_pPending = &it->second;
        }
        return result;
    }
    }
    if (!anyType && !MXIsLayoutView(type, expected))
        return result;
    result.m_pValue = value;
    result.m_pType = type;
    return result;
}

bool MXReflectedArchiveContext::CheckSingleOwners()
{
    // An owning pointer frees what it points at: an object named by two of them, the root
    // (the caller's) or an object living inside another would be freed twice. Our writer stores such a
    // graph only when the live one was already broken, so the archive is damaged.
    std::vector<uint8_t> owned(m_Objects.size(), 0);
    // All decisions are made up front and kept, so the check, the search for unreachable objects
    // and the patching agree, and the work is done once as long as nothing is destroyed in
    // between.
    m_PatchResults.resize(m_Patches.size());
    for (std::size_t i = 0; i < m_Patches.size(); ++i)
        m_PatchResults[i] = DecidePatch(m_Patches[i], false);
    m_bPatchResultsValid = true;
    for (std::size_t i = 0; i < m_Patches.size(); ++i)
    {
        const tPatch& patch = m_Patches[i];
        if (patch.m_ulIndex >= m_Objects.size() || !patch.m_bOwning)
            continue;
        const tObjectEntry& target = m_Objects[patch.m_ulIndex];
        if (target.m_eKind != OBJECT_HEAP && target.m_eKind != OBJECT_EMBEDDED)
            continue;
        if (!m_PatchResults[i].m_pValue)
            continue;
        // The first owner finds 0 and leaves 1; a second one finds 1 and refuses. The root and
        // embedded objects have an owner from the start, so one owning pointer is already too
        // many.
        if (patch.m_ulIndex == 0 || target.m_eKind == OBJECT_EMBEDDED || owned[patch.m_ulIndex]++)
            return Refuse(MXStringFormat("object %u of type '%s' would have a second owner in member '%s'",
                                         patch.m_ulIndex, target.m_pType ? target.m_pType->GetName() : "",
                                         patch.m_pMember->GetName())
                              .c_str());
    }
    return true;
}

// Passed along with pending references to name who asked. Falls back to the stream's name when no
// cross-referenced object was read.
std::string MXReflectedArchiveContext::GetReferrerName() const
{
    // The archive's first named object: the resource the file holds (a world, a layer, a prefab).
    for (const tObjectEntry& object : m_Objects)
    {
        if (!object.m_pObject || object.m_bDestroyed || !object.m_pType || !object.m_pType->IsXRefType() ||
            (object.m_eKind != OBJECT_HEAP && object.m_eKind != OBJECT_EMBEDDED))
            continue;
        return std::string(object.m_pType->GetName()) + " '" + object.m_pType->GetXRefName(object.m_pObject) +
               "'";
    }
    return m_pStream ? m_pStream->GetName() : std::string();
}

// Runs twice in a load: after the type table, when member records may be targets, and at the end
// for the data. Both times every slot is written, with null where nothing fits, unless its owner
// was destroyed.
void MXReflectedArchiveContext::ProcessPointerPatchList(bool descriptorPhase)
{
    std::string referrer;
    bool referrerKnown = false;
    // Stored decisions are used only while they still match the patch list; destroying an
    // unreachable object makes them invalid.
    const bool decided =
        !descriptorPhase && m_bPatchResultsValid && m_PatchResults.size() == m_Patches.size();
    for (std::size_t i = 0; i < m_Patches.size(); ++i)
    {
        const tPatch& patch = m_Patches[i];
        if (patch.m_ulOwner != kNone && m_Objects[patch.m_ulOwner].m_bDestroyed)
            continue;
        const tPatchResult result = decided ? m_PatchResults[i] : DecidePatch(patch, descriptorPhase);
        // A target that exists but was turned down usually means a type mismatch, or data asking
        // for a member record; a target that is simply absent passes quietly.
        if (!result.m_pValue && !result.m_pPending && patch.m_ulIndex < m_Objects.size() &&
            m_Objects[patch.m_ulIndex].m_pObject)
            MXWarning("Archive pointer '%s' refused object %u of another type", patch.m_pMember->GetName(),
                      patch.m_ulIndex);
        *patch.m_ppSlot = result.m_pValue;
        if (result.m_pPending)
        {
            if (!referrerKnown)
            {
                referrer = GetReferrerName();
                referrerKnown = true;
            }
            // The system receives the slot's address, so the slot must remain in place while the
            // reference is pending.
            m_System.QueuePendingXRef(patch.m_ppSlot, result.m_pPending->m_strName.c_str(),
                                      result.m_pPending->m_Guid, result.m_pPending->m_pType,
                                      referrer.c_str());
        }
        // A dynamic pointer also has to record what it points at, even for a pending reference, as
        // GetPointerType reads the type from the object.
        const MXReflectedPrimitive* typeMember = patch.m_pMember->m_pDynamicTypeMember;
        if (typeMember && patch.m_pMember->m_eType == REFLECTED_POINTER && result.m_pType &&
            (typeMember->m_eType == REFLECTED_POINTER || typeMember->m_eType == REFLECTED_OPAQUE_POINTER))
            m_DynamicTypeFixups.emplace_back(typeMember->GetAddress(patch.m_pOwnerObject), result.m_pType);
    }
    m_Patches.clear();
    m_PatchResults.clear();
    m_bPatchResultsValid = false;
    // After every patch, so a type member's own stored value cannot undo it.
    for (const auto& [slot, type] : m_DynamicTypeFixups)
        std::memcpy(slot, &type, sizeof(type));
    m_DynamicTypeFixups.clear();
}

// Destroys heap objects that no chain of owning pointers connects with the root. It has to run
// before patching: the pointers read into such objects are still null, so destroying one does not
// free another.
void MXReflectedArchiveContext::DestroyUnreachableObjects()
{
    if (m_aulHeapObjects.empty())
        return;
    // Only an owning pointer keeps what it points at: an object whose record a cross-reference or a
    // not-owned pointer alone names (earlier writers stored a not-owned pointer's object; a damaged archive
    // can too) would be freed by nobody.
    const bool decided = m_bPatchResultsValid && m_PatchResults.size() == m_Patches.size();
    const auto keeps = [this, decided](const tPatch& patch)
    {
        // The position is computed from the address, so the argument must be an element of
        // m_Patches and not a copy.
        const std::size_t i = static_cast<std::size_t>(&patch - m_Patches.data());
        return patch.m_bOwning && (decided ? m_PatchResults[i] : DecidePatch(patch, false)).m_pValue;
    };
    // Every object after the root was read for a pointer of an object read before it: when every pointer
    // keeps what it was read for, all of them hang from the root.
    bool allKept = true;
    for (const tPatch& patch : m_Patches)
    {
        if (patch.m_ulIndex < m_Objects.size() && m_Objects[patch.m_ulIndex].m_eKind == OBJECT_HEAP &&
            !keeps(patch))
        {
            allKept = false;
            break;
        }
    }
    if (allKept)
        return;
    // Which objects the accepted pointers of each heap object reach.
    std::vector<uint32_t> order(m_Patches.size());
    // Positions are sorted instead of the patches, because m_PatchResults is matched to m_Patches
    // by position.
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](uint32_t a, uint32_t b)
                     { return m_Patches[a].m_ulOwner < m_Patches[b].m_ulOwner; });
    std::vector<uint8_t> reached(m_Objects.size(), 0);
    std::vector<uint32_t> work;
    const auto reach = [&](uint32_t index)
    {
        // An embedded object lives as long as the heap object holding it.
        if (index < m_Objects.size() && m_Objects[index].m_eKind == OBJECT_EMBEDDED)
            index = m_Objects[index].m_ulOwner;
        if (index < m_Objects.size() && m_Objects[index].m_eKind == OBJECT_HEAP && !reached[index])
        {
            reached[index] = 1;
            work.push_back(index);
        }
    };
    reach(0);
    while (!work.empty())
    {
        const uint32_t owner = work.back();
        work.pop_back();
        // The patches of one owner lie together: with owners 0, 0, 3, 5 the search for 3 starts at
        // position 2 and the loop stops at 5.
        auto it = std::lower_bound(order.begin(), order.end(), owner,
                                   [this](uint32_t patch, uint32_t value)
                                   { return m_Patches[patch].m_ulOwner < value; });
        for (; it != order.end() && m_Patches[*it].m_ulOwner == owner; ++it)
        {
            const tPatch& patch = m_Patches[*it];
            if (keeps(patch))
                reach(patch.m_ulIndex);
        }
    }
    for (uint32_t index : m_aulHeapObjects)
    {
        tObjectEntry& entry = m_Objects[index];
        if (reached[index] || entry.m_bDestroyed)
            continue;
        // Later steps read this flag before they touch the object: for patches it holds, pointers
        // to it and its post-loads.
        entry.m_bDestroyed = 1;
        m_bPatchResultsValid = false; // what pointed here is decided again
        entry.m_pType->GetObjectConstructor()->Destroy(entry.m_pObject);
        entry.m_pObject = nullptr;
    }
}

// The order is fixed: unreachable objects go first, then pointers are filled, and only then come
// the post-loads, which can thus follow every pointer that is not still pending.
void MXReflectedArchiveContext::FinishLoading()
{
    DestroyUnreachableObjects();
    ProcessPointerPatchList(false);
    std::vector<void*> objects;
    std::vector<MXReflectedDataType*> types;
    for (std::size_t i = 0; i < m_PostLoads.size(); ++i)
    {
        // The owner decides for embedded objects too, as they were destroyed with it.
        if (m_Objects[m_aulPostLoadOwners[i]].m_bDestroyed)
            continue;
        objects.push_back(m_PostLoads[i].first);
        types.push_back(m_PostLoads[i].second);
    }
    if (m_bResolveNow)
    {
        for (std::size_t i = 0; i < objects.size(); ++i)
            types[i]->GetObjectConstructor()->PostLoad(objects[i]);
    }
    else if (!objects.empty())
        m_System.QueuePostLoads(objects.data(), types.data(), static_cast<uint32_t>(objects.size()));
}

// Embedded objects need no call of their own, since they go with their owner. The flag is set only
// for a refused archive, where the heap objects have no other owner.
void MXReflectedArchiveContext::DestroyReadObjects(bool includeHeapObjects)
{
    if (includeHeapObjects)
    {
        // Nothing was patched yet: each object holds only what its constructor and the scalar members gave
        // it.
        for (uint32_t index : m_aulHeapObjects)
        {
            tObjectEntry& entry = m_Objects[index];
            if (entry.m_bDestroyed)
                continue;
            entry.m_bDestroyed = 1;
            entry.m_pType->GetObjectConstructor()->Destroy(entry.m_pObject);
            entry.m_pObject = nullptr;
        }
        m_aulHeapObjects.clear();
    }
    // Stored types own their member records by the type's own rules; here the context owns both, and a
    // damaged archive may list one member record under two types, so the lists are emptied first.
    const MXReflectedPrimitive* membersMember = nullptr;
    if (!m_aulOwnedObjects.empty())
    {
        const int32_t found = m_pCoreType->FindMemberIndex("m_apMembers");
        membersMember = found >= 0 ? m_pCoreType->GetMembers()[found] : nullptr;
    }
    for (uint32_t index : m_aulOwnedObjects)
    {
        const tObjectEntry& entry = m_Objects[index];
        if (entry.m_eKind == OBJECT_DESCRIPTOR && membersMember)
            ArrayAt(membersMember->GetAddress(entry.m_pObject)).ClearElements();
    }
    // A second pass, because all member lists must be empty before the first type is destroyed: a
    // type's destructor deletes the members it lists, and the context destroys the same records
    // itself.
    for (uint32_t index : m_aulOwnedObjects)
    {
        tObjectEntry& entry = m_Objects[index];
        MXReflectedDataType* coreType = entry.m_eKind == OBJECT_DESCRIPTOR ? m_pCoreType : m_pCoreMemberType;
        coreType->GetObjectConstructor()->Destroy(entry.m_pObject);
        entry.m_pObject = nullptr;
    }
    // Emptied so that the call from the destructor finds nothing left after a refused load.
    m_aulOwnedObjects.clear();
}

// The third argument is ignored. The context lives for this call only: its destructor frees the
// stored descriptors, while the returned object stays with the caller.
void* MXReflectionSystem::Deserialize(MXIOStream* stream, MXReflectedDataType** expectedType, bool,
                                      bool regenerateGUIDs, bool resolveNow)
{
    // Archives are always read through their stored descriptors: type addresses from a file are never used.
    MXReflectedArchiveContext context(*this, stream);
    context.m_bRegenerateGUIDs = regenerateGUIDs;
    context.m_bResolveNow = resolveNow;
    return context.Load(expectedType);
}

// Resolves references and runs post-loads before returning, so only references that were not found
// are left to the system.
void* MXReflectionSystem::DeserializeOwnedGraph(MXIOStream* stream, MXReflectedDataType** expectedType)
{
    MXReflectedArchiveContext context(*this, stream);
    context.m_bResolveNow = true;
    return context.Load(expectedType);
}
