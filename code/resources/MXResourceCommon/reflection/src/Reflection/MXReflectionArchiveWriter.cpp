// Writing reflection archives. Layout, all little-endian:
//   header      int64 -1, int64 version (2), u64 offset of the tables (patched last)
//   records     per object: u32 archive type id, then every member in declaration order (no names, no
//   padding) tables      objects: u32 N, N u64 starts, N u64 sizes; data types: u32 count, (u32 id, u32
//   descriptor
//               object index) each; cross-references: u32 count, (u32 index, u32 type id, u32 length + name,
//               u64 + u64 GUID) each
// Ids 0 and 1 are the core type and the core member type; the data types used are written as objects of
// those two, so a reader can match stored members to its own by name.
#include "Foundation/MXError.h"
#include "IO/MXIOStream.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXMemberSlots.h"
#include "Reflection/MXReflectedArchiveContext.h"
#include "Reflection/MXReflectionSystem.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

// Builds a whole archive in one memory buffer and hands it to the stream in a single write at the
// end. Serialize drives the order: write the header, register and queue the root, drain the queue,
// then add the descriptors and tables and patch the header. An object gets an index the first time
// it is met, and references are stored as that index while the object itself waits in the queue
// for its own record. How a record is written comes from a per-type list of steps, built once per
// archive. Buffer, object map, queue and steps live in a scratch block that the thread reuses
// between writes.
static_assert(std::endian::native == std::endian::little, "member bytes are stored as they are in memory");

namespace
{
constexpr int64_t kArchiveMarker = -1;
constexpr int64_t kArchiveVersion = 2;
// Follows the two int64 values of the header, 8 + 8 bytes. Counted from the start of the output
// buffer, not of the stream.
constexpr std::size_t kTableOffsetPosition = 16;

} // namespace

// Takes no scratch yet: InitializeSaving has to run before any other saving method, since they all
// work through m_pScratch.
MXReflectedArchiveContext::MXReflectedArchiveContext(MXReflectionSystem& system, MXIOStream* stream)
    : m_System(system), m_pStream(stream), m_pCoreType(system.GetCoreType()),
      m_pCoreMemberType(system.GetCoreMemberType())
{
}

namespace
{
// Being thread-local, the block needs no lock. Its m_bInUse flag guards against a second write
// starting on the same thread while one is still running.
thread_local tArchiveWriteScratch t_WriteScratch;
// A thread keeps at most this much output buffer between writes.
constexpr std::size_t kRetainedOutput = 16u << 20;
} // namespace

// Replaces the buffer with a larger one and copies the used bytes over. Pointers into the old
// buffer are dead afterwards, so code that writes must take its address from m_pOutput after the
// capacity check, as PutString does.
void MXReflectedArchiveContext::GrowOutput(std::size_t count)
{
    std::size_t capacity = std::max<std::size_t>(m_OutputCapacity, 64 * 1024);
    // Doubles until the free part holds the request. With 60000 bytes used of 65536 and 10000
    // wanted, 5536 are free, so the capacity becomes 131072.
    while (capacity - m_OutputUsed < count)
        capacity *= 2;
    auto grown = std::make_unique<uint8_t[]>(capacity);
    if (m_OutputUsed)
        std::memcpy(grown.get(), m_pOutput, m_OutputUsed);
    // The assignment frees the old buffer, so the copy above has to come first, and m_pOutput
    // dangles until it is set again below.
    m_pScratch->m_pOutput = std::move(grown);
    m_pScratch->m_OutputCapacity = capacity;
    m_pOutput = m_pScratch->m_pOutput.get();
    m_OutputCapacity = capacity;
}

void MXReflectedArchiveContext::InitializeSaving()
{
    // A write begun while another one on this thread is unfinished gets a block of its own;
    // sharing would wipe the outer write's map, queue and output.
    if (!t_WriteScratch.m_bInUse)
    {
        m_pScratch = &t_WriteScratch;
        m_pScratch->m_bInUse = true;
    }
    else
    {
        m_pOwnScratch = std::make_unique<tArchiveWriteScratch>();
        m_pScratch = m_pOwnScratch.get();
    }
    // The block may still hold the previous archive. Clearing the vectors keeps their memory but
    // drops the contents, and it also makes later resizes of the start and size tables fill with
    // zeros instead of old positions.
    m_pScratch->m_ObjectMap.Reset();
    m_pScratch->m_WriteQueue.clear();
    m_pScratch->m_aucNotOwnedOnly.clear();
    m_pScratch->m_auqStarts.clear();
    m_pScratch->m_auqSizes.clear();
    m_pScratch->m_aSteps.clear();
    m_pScratch->m_aPlans.clear();
    m_pScratch->m_apTypesById.clear();
    m_pScratch->m_XRefs.clear();
    m_pOutput = m_pScratch->m_pOutput.get();
    m_OutputCapacity = m_pScratch->m_OutputCapacity;
    m_OutputUsed = 0;
    // Record starts and the table offset are stream positions, also after bytes written before.
    m_uqBase = static_cast<uint64_t>(std::max<int64_t>(m_pStream->Tell(), 0));
    // The header is 24 bytes, so in a stream already at position 100 the first record starts at
    // 124. A negative Tell counts as position 0.
    Put<int64_t>(kArchiveMarker);
    Put<int64_t>(kArchiveVersion);
    // Placeholder for the table offset, which is known only once the last record is written.
    Put<uint64_t>(0);
    m_iCurrentIndex = -1;
    // Ids are handed out in order of first request, so these two calls must come before any object
    // is registered.
    if (GetArchiveTypeId(m_pCoreType) != 0)
        MXFatal("Internal validation error - expected core type to have id 0");
    if (GetArchiveTypeId(m_pCoreMemberType) != 1)
        MXFatal("Internal validation error - expected core member type to have id 1");
}

// Returns the type's position in m_apTypesById and appends the type if it is new. Ids are
// therefore dense and never change within an archive; the linear search is cheap because the list
// stays short.
uint32_t MXReflectedArchiveContext::GetArchiveTypeId(MXReflectedDataType* type)
{
    // An archive uses few types, and mostly the one it used last.
    if (type == m_pLastType)
        return m_ulLastTypeId;
    uint32_t id = 0;
    while (id < m_pScratch->m_apTypesById.size() && m_pScratch->m_apTypesById[id] != type)
        ++id;
    if (id == m_pScratch->m_apTypesById.size())
        m_pScratch->m_apTypesById.push_back(type);
    m_pLastType = type;
    m_ulLastTypeId = id;
    return id;
}

// Gives the object its index, optionally writes that index to the output, and returns true only
// when the caller must queue the object for a record. A null object writes kNone on request and is
// never queued. The first owning reach decides the outcome: a cross-referenced object goes to the
// list for StoreXRefTable and gets no record from this call.
bool MXReflectedArchiveContext::RegisterObject(const void* object, MXReflectedDataType* type, bool writeIndex,
                                               bool isXRef)
{
    if (!object)
    {
        if (writeIndex)
            Put<uint32_t>(kNone);
        return false;
    }
    const auto [index, inserted] = m_pScratch->m_ObjectMap.Insert(object, m_ulObjectCount);
    if (inserted)
        ++m_ulObjectCount;
    std::vector<uint8_t>& notOwnedOnly = m_pScratch->m_aucNotOwnedOnly;
    // An object met first through a not-owned pointer already has an index but nobody has queued
    // it. The first owner to arrive clears the mark and counts as first, so the object is written
    // once; the next owner finds the mark gone. The vector reaches only as far as the highest
    // marked index, hence the bounds check.
    const bool first = inserted || (index < notOwnedOnly.size() && std::exchange(notOwnedOnly[index], 0));
    if (first)
    {
        if (!type)
            MXFatal("No type supplied");
        // Queue entries carry an index and a type id, but PushWrite is given neither, so the
        // values of this registration are left in members. Queue the object before registering
        // another one.
        m_ulRegisteredIndex = index;
        m_ulRegisteredTypeId = GetArchiveTypeId(type);
        if (isXRef)
            m_pScratch->m_XRefs.emplace_back(object, type);
    }
    if (writeIndex)
        Put<uint32_t>(index);
    return first && !isXRef;
}

// Writes a reference without asking for a record. If no owner turns up later, the object keeps its
// index and its start and size in the object table stay 0.
void MXReflectedArchiveContext::RegisterNotOwned(const void* object)
{
    if (!object)
    {
        Put<uint32_t>(kNone);
        return;
    }
    const auto [index, inserted] = m_pScratch->m_ObjectMap.Insert(object, m_ulObjectCount);
    // Only a new object is marked. Marking one that an owner already registered would make the
    // next owner queue it a second time.
    if (inserted)
    {
        ++m_ulObjectCount;
        std::vector<uint8_t>& notOwnedOnly = m_pScratch->m_aucNotOwnedOnly;
        if (notOwnedOnly.size() <= index)
            notOwnedOnly.resize(index + 1, 0);
        notOwnedOnly[index] = 1;
    }
    Put<uint32_t>(index);
}

// Opens the record of an object: notes its stream position, closes the record before it and writes
// the type id. Everything put after this call belongs to this record until the next call.
void MXReflectedArchiveContext::StorePointerOffset(uint32_t index, uint32_t typeId)
{
    std::vector<uint64_t>& starts = m_pScratch->m_auqStarts;
    std::vector<uint64_t>& sizes = m_pScratch->m_auqSizes;
    if (index >= m_ulObjectCount)
        MXFatal("Failed to find pointer in table during saving");
    if (starts.size() < m_ulObjectCount)
    {
        starts.resize(m_ulObjectCount);
        sizes.resize(m_ulObjectCount);
    }
    const uint64_t position = m_uqBase + m_OutputUsed;
    starts[index] = position;
    // Records lie back to back, so the previous one ends where this one begins. A record started
    // at 124 and followed by one at 160 has size 36, its 4-byte type id included.
    if (m_iCurrentIndex != -1)
        sizes[static_cast<std::size_t>(m_iCurrentIndex)] =
            position - starts[static_cast<std::size_t>(m_iCurrentIndex)];
    m_iCurrentIndex = index;
    Put<uint32_t>(typeId);
}

// Turns the member list of a type into steps, so that codes, widths and attributes are looked up
// once per type and not once per object. The steps of all types share one vector, and a plan is
// the pair of first step and count.
void MXReflectedArchiveContext::BuildWritePlan(uint32_t typeId, MXReflectedDataType* type)
{
    using tScratch = tArchiveWriteScratch;
    std::vector<tWriteStep>& steps = m_pScratch->m_aSteps;
    std::vector<std::pair<uint32_t, uint32_t>>& plans = m_pScratch->m_aPlans;
    if (plans.size() <= typeId)
        plans.resize(typeId + 1, {tScratch::kUnbuilt, 0});
    const std::size_t first = steps.size();
    for (const MXReflectedPrimitive* member : type->GetMembers())
    {
        tWriteStep step{tScratch::WRITE_NOTHING, false, member->m_ulOffset, 0,
                        member->m_pPointerType,  member};
        const int32_t code = member->m_eType;
        if (const uint32_t width = MXArchivePlainWidth(code))
        {
            // Looks only at steps of this type, so a run never extends into the plan of another
            // one. Members at offsets 0, 4 and 8 with widths 4, 4 and 8 become one copy of 16
            // bytes; widths 1 and 4 at offsets 0 and 4 stay apart, which keeps the padding out of
            // the record.
            tWriteStep* last = steps.size() > first ? &steps.back() : nullptr;
            // Neighbours in memory are neighbours in the record: one copy for the run.
            if (last && last->m_eAction == tScratch::WRITE_PLAIN &&
                last->m_ulOffset + last->m_ulWidth == step.m_ulOffset)
            {
                last->m_ulWidth += width;
                continue;
            }
            step.m_eAction = tScratch::WRITE_PLAIN;
            step.m_ulWidth = width;
            steps.push_back(step);
            continue;
        }
        switch (code)
        {
        case REFLECTED_NESTED:
            step.m_eAction = tScratch::WRITE_NESTED;
            break;
        case REFLECTED_STRING:
            step.m_eAction = tScratch::WRITE_STRING;
            break;
        case REFLECTED_STATIC_STRING:
            step.m_eAction = tScratch::WRITE_STATIC_STRING;
            step.m_ulWidth = member->m_ulMemberSize;
            break;
        case REFLECTED_POINTER:
        case REFLECTED_POINTER_ARRAY:
        {
            // Not owned wins over the cross-reference attribute: the not-owned steps never look at
            // m_bXRef.
            const bool notOwned = member->HasAttribute<MXAttribute_MemberDataNotOwned>();
            const bool single = code == REFLECTED_POINTER;
            step.m_eAction = notOwned ? (single ? tScratch::WRITE_NOT_OWNED : tScratch::WRITE_NOT_OWNED_ARRAY)
                                      : (single ? tScratch::WRITE_POINTER : tScratch::WRITE_POINTER_ARRAY);
            step.m_bXRef = member->HasAttribute<MXAttribute_XRef>();
            break;
        }
        case REFLECTED_ARRAY:
        {
            const int32_t child = member->m_eChildType;
            if (child == REFLECTED_NESTED)
                step.m_eAction = tScratch::WRITE_NESTED_ARRAY;
            else if (child == REFLECTED_STRING)
                step.m_eAction = tScratch::WRITE_STRING_ARRAY;
            else if ((step.m_ulWidth = MXArchivePlainWidth(child)) != 0)
                step.m_eAction = tScratch::WRITE_PLAIN_ARRAY;
            // Arrays of other children are outside the format: nothing at all is written for them.
            break;
        }
        case REFLECTED_OPAQUE_POINTER:
            break;
        default:
            step.m_eAction = tScratch::WRITE_UNSUPPORTED;
            break;
        }
        steps.push_back(step);
    }
    plans[typeId] = {static_cast<uint32_t>(first), static_cast<uint32_t>(steps.size() - first)};
}

// Builds the plan on first use. The returned pointers lead into the shared step vector and hold
// only until another plan is built.
std::pair<const MXReflectedArchiveContext::tWriteStep*, const MXReflectedArchiveContext::tWriteStep*>
MXReflectedArchiveContext::GetWritePlan(uint32_t typeId, MXReflectedDataType* type)
{
    const std::vector<std::pair<uint32_t, uint32_t>>& plans = m_pScratch->m_aPlans;
    if (typeId >= plans.size() || plans[typeId].first == tArchiveWriteScratch::kUnbuilt)
        BuildWritePlan(typeId, type);
    const auto [first, count] = m_pScratch->m_aPlans[typeId];
    const tWriteStep* steps = m_pScratch->m_aSteps.data() + first;
    return {steps, steps + count};
}

// Writes records until no object is left. The steps may queue further objects while the loop runs,
// so nesting depth costs queue space and not call stack. The newest entry goes first, which means
// records need not lie in index order; readers find them through the object table.
void MXReflectedArchiveContext::ProcessWriteQueue()
{
    std::vector<tArchiveWriteScratch::tWriteEntry>& queue = m_pScratch->m_WriteQueue;
    while (!queue.empty())
    {
        // Copied, because the entry is popped at once and later pushes may move the queue.
        const tArchiveWriteScratch::tWriteEntry entry = queue.back();
        queue.pop_back();
        StorePointerOffset(entry.m_ulIndex, entry.m_ulTypeId);
        // Building a plan may move the steps: take them after.
        const auto [begin, end] = GetWritePlan(entry.m_ulTypeId, entry.m_pType);
        // Held as an index and looked up afresh for each step, so a moved step vector leaves no
        // stale pointer in the loop.
        const std::size_t firstStep = static_cast<std::size_t>(begin - m_pScratch->m_aSteps.data());
        const std::size_t count = static_cast<std::size_t>(end - begin);
        for (std::size_t i = 0; i < count; ++i)
            WriteStep(entry.m_pObject, entry.m_pType, m_pScratch->m_aSteps[firstStep + i]);
    }
}

// Stores the length with the terminator counted in: "abc" gives a 4, the three characters and a
// zero, 8 bytes in all, and an empty string takes 5. One capacity check covers all three parts.
void MXReflectedArchiveContext::PutString(const std::string& text)
{
    const std::size_t size = text.size();
    const std::size_t total = sizeof(uint32_t) + size + 1;
    if (total > m_OutputCapacity - m_OutputUsed)
        GrowOutput(total);
    uint8_t* out = m_pOutput + m_OutputUsed;
    const uint32_t stored = static_cast<uint32_t>(size + 1);
    std::memcpy(out, &stored, sizeof(stored));
    std::memcpy(out + sizeof(stored), text.data(), size);
    out[sizeof(stored) + size] = 0;
    m_OutputUsed += total;
}

// Writes one step of an object into the open record. The type is used only to name the member in
// error messages.
void MXReflectedArchiveContext::WriteStep(const void* object, MXReflectedDataType* type,
                                          const tWriteStep& step)
{
    using tScratch = tArchiveWriteScratch;
    const std::byte* address = static_cast<const std::byte*>(object) + step.m_ulOffset;
    const MXReflectedPrimitive& member = *step.m_pMember;
    switch (step.m_eAction)
    {
    case tScratch::WRITE_PLAIN:
        PutBytes(address, step.m_ulWidth);
        break;
    case tScratch::WRITE_STRING:
        PutString(*reinterpret_cast<const std::string*>(address));
        break;
    case tScratch::WRITE_STATIC_STRING:
    {
        const char* text = reinterpret_cast<const char*>(address);
        // Unlike PutString, neither the length nor the bytes include a terminator: "abc" gives a 3
        // and three characters. The bound matters when the text fills the whole member and no zero
        // follows.
        const uint32_t length = static_cast<uint32_t>(strnlen(text, step.m_ulWidth));
        Put<uint32_t>(length);
        PutBytes(text, length);
        break;
    }
    case tScratch::WRITE_NESTED:
        if (!step.m_pType)
            MXFatal("No type supplied");
        Reach(address, step.m_pType, false);
        break;
    case tScratch::WRITE_POINTER:
    {
        const void* target = PointerAt(address);
        // A member with a dynamic type member has its pointee type looked up for each object;
        // otherwise the type fixed in the plan applies.
        MXReflectedDataType* pointee =
            member.m_pDynamicTypeMember ? member.GetPointerType(object) : step.m_pType;
        Reach(target, pointee, step.m_bXRef);
        break;
    }
    case tScratch::WRITE_NOT_OWNED:
        RegisterNotOwned(PointerAt(address));
        break;
    case tScratch::WRITE_POINTER_ARRAY:
    case tScratch::WRITE_NOT_OWNED_ARRAY:
    {
        const MXArrayBase& array = ArrayAt(address);
        const std::size_t count = array.GetCount();
        Put<uint32_t>(static_cast<uint32_t>(count));
        const bool notOwned = step.m_eAction == tScratch::WRITE_NOT_OWNED_ARRAY;
        for (std::size_t i = 0; i < count; ++i)
        {
            const void* element = PointerAt(static_cast<const std::byte*>(array.GetElement(i)));
            if (notOwned)
            {
                RegisterNotOwned(element);
                continue;
            }
            MXReflectedDataType* pointee =
                member.m_pDynamicTypeMember ? member.GetPointerType(element) : step.m_pType;
            // A null element needs no type, since no record follows from it.
            if (element && !pointee)
                MXFatal("Couldn't write pointer owner member '%s::%s' due to missing pointer ref type",
                        type->GetName(), member.GetName());
            Reach(element, pointee, step.m_bXRef);
        }
        break;
    }
    case tScratch::WRITE_NESTED_ARRAY:
    {
        const MXArrayBase& array = ArrayAt(address);
        MXReflectedDataType* elementType = step.m_pType;
        if (!elementType)
            MXFatal("No type supplied");
        // The count comes from the reflected size, not from the array's own: 96 bytes of a 24-byte
        // type are 4 elements, while 100 bytes are an error. Zero has to be ruled out before the
        // division.
        const uint32_t size = elementType->GetSize();
        if (size == 0 || array.GetByteSize() % size != 0)
            MXFatal("Invalid size for type '%s' found size in member '%s::%s'", elementType->GetName(),
                    type->GetName(), member.GetName());
        const std::size_t count = array.GetByteSize() / size;
        Put<uint32_t>(static_cast<uint32_t>(count));
        const std::byte* data = static_cast<const std::byte*>(array.GetData());
        for (std::size_t i = 0; i < count; ++i)
            Reach(data + i * size, elementType, false);
        break;
    }
    case tScratch::WRITE_STRING_ARRAY:
    {
        const MXArrayBase& array = ArrayAt(address);
        const std::size_t count = array.GetCount();
        Put<uint32_t>(static_cast<uint32_t>(count));
        for (std::size_t i = 0; i < count; ++i)
            PutString(*static_cast<const std::string*>(array.GetElement(i)));
        break;
    }
    case tScratch::WRITE_PLAIN_ARRAY:
    {
        const MXArrayBase& array = ArrayAt(address);
        // The elements are copied as one block, so their size in memory must equal the stored
        // width.
        if (array.GetElementSize() != step.m_ulWidth)
            MXFatal("Invalid size for type '%i' found size in member '%s::%s'", member.m_eChildType,
                    type->GetName(), member.GetName());
        const std::size_t count = array.GetCount();
        Put<uint32_t>(static_cast<uint32_t>(count));
        PutBytes(array.GetData(), count * step.m_ulWidth);
        break;
    }
    case tScratch::WRITE_NOTHING:
        break;
    case tScratch::WRITE_UNSUPPORTED:
        MXFatal("Couldn't write member '%s::%s' due to unsupported type '%i'", type->GetName(),
                member.GetName(), member.m_eType);
    }
}

// Appends the types in id order behind whatever the caller's list already holds. A null list means
// the caller does not want them.
void MXReflectedArchiveContext::CollectDatatypes()
{
    if (!m_pTypeList)
        return;
    m_pTypeList->reserve(m_pTypeList->size() + m_pScratch->m_apTypesById.size());
    m_pTypeList->insert(m_pTypeList->end(), m_pScratch->m_apTypesById.begin(),
                        m_pScratch->m_apTypesById.end());
}

// Registers each used type as an object of the core type and writes the records.
// StoreDatatypeTable depends on this, because it looks up the object index of every type. A type
// that was already written as an ordinary object is not queued again.
void MXReflectedArchiveContext::QueueDatatypeDescriptors()
{
    // Writing descriptors adds no data types but the two core types, which are already there.
    const std::size_t count = m_pScratch->m_apTypesById.size();
    for (std::size_t id = 0; id < count; ++id)
    {
        MXReflectedDataType* type = m_pScratch->m_apTypesById[id];
        if (RegisterObject(type, m_pCoreType, false, false))
            PushWrite(type, m_pCoreType);
    }
    ProcessWriteQueue();
}

// Ends the archive. The descriptors are records too, so they must be written before the table
// offset is taken, and the header is patched last because the tables can still move the buffer.
void MXReflectedArchiveContext::FinalizeSaving(bool withDescriptors)
{
    CollectDatatypes();
    // Only the descriptor form is written: the address form would hand this process's type addresses to
    // whoever reads the archive.
    QueueDatatypeDescriptors();
    const uint64_t position = m_uqBase + m_OutputUsed;
    // No further record will close the last one, so its size is set here.
    if (m_iCurrentIndex != -1)
        m_pScratch->m_auqSizes[static_cast<std::size_t>(m_iCurrentIndex)] =
            position - m_pScratch->m_auqStarts[static_cast<std::size_t>(m_iCurrentIndex)];
    if (!m_pScratch->m_WriteQueue.empty())
        MXFatal("Tried to finalize reflection serialization with objects still in write queue");
    const uint64_t tableOffset = position;
    StoreObjectTable();
    StoreDatatypeTable(withDescriptors);
    StoreXRefTable();
    std::memcpy(m_pOutput + kTableOffsetPosition, &tableOffset, sizeof(tableOffset));
}

// Objects registered after the last record was opened lie beyond the end of both vectors; the
// resize gives them zeros, as for other objects without a record. With 3 objects the table takes 4
// + 24 + 24 = 52 bytes.
void MXReflectedArchiveContext::StoreObjectTable()
{
    std::vector<uint64_t>& starts = m_pScratch->m_auqStarts;
    std::vector<uint64_t>& sizes = m_pScratch->m_auqSizes;
    starts.resize(m_ulObjectCount);
    sizes.resize(m_ulObjectCount);
    Put<uint32_t>(m_ulObjectCount);
    PutBytes(starts.data(), starts.size() * sizeof(uint64_t));
    PutBytes(sizes.data(), sizes.size() * sizeof(uint64_t));
}

void MXReflectedArchiveContext::StoreDatatypeTable(bool)
{
    Put<uint32_t>(static_cast<uint32_t>(m_pScratch->m_apTypesById.size()));
    for (std::size_t id = 0; id < m_pScratch->m_apTypesById.size(); ++id)
    {
        const uint32_t* descriptor = m_pScratch->m_ObjectMap.Find(m_pScratch->m_apTypesById[id]);
        if (!descriptor)
            MXFatal("Failed to find data type '%s' in system during serialization finalization",
                    m_pScratch->m_apTypesById[id]->GetName());
        Put<uint32_t>(static_cast<uint32_t>(id));
        Put<uint32_t>(*descriptor);
    }
}

// Names and GUIDs are read from the objects only now, so cross-referenced objects must stay alive
// until the archive is finalized.
void MXReflectedArchiveContext::StoreXRefTable()
{
    Put<uint32_t>(static_cast<uint32_t>(m_pScratch->m_XRefs.size()));
    for (const auto& [object, type] : m_pScratch->m_XRefs)
    {
        if (!type)
            MXFatal("XRef pointer found in list, but XREF flag was set to false - check whether someone "
                    "overwrote "
                    "the flag");
        Put<uint32_t>(*m_pScratch->m_ObjectMap.Find(object));
        // Adds no new id, although the type table is already written: RegisterObject asked for the
        // id of this type before it listed the object.
        Put<uint32_t>(GetArchiveTypeId(type));
        const char* name = type->GetXRefName(object);
        const uint32_t length = static_cast<uint32_t>(std::strlen(name));
        Put<uint32_t>(length);
        PutBytes(name, length);
        MXGuid guid;
        type->GetXRefGUID(guid, object);
        Put<uint64_t>(guid.m_uqData1);
        Put<uint64_t>(guid.m_uqData2);
    }
}

void MXReflectedArchiveContext::FlushToStream()
{
    // One write of the finished archive: streams that cannot seek back (compressed files) take it as well.
    if (m_OutputUsed)
        m_pStream->Write(m_pOutput, m_OutputUsed);
}

// Gives the block back for the next write on the thread. A second call does nothing, because
// m_pScratch is then null.
void MXReflectedArchiveContext::ReleaseWriteScratch()
{
    if (!m_pScratch)
        return;
    if (m_pScratch->m_OutputCapacity > kRetainedOutput)
    {
        m_pScratch->m_pOutput.reset();
        // Must drop to 0 together with the buffer, or the next write would take the missing memory
        // for free space.
        m_pScratch->m_OutputCapacity = 0;
    }
    m_pScratch->m_bInUse = false;
    m_pScratch = nullptr;
    m_pOutput = nullptr;
}

// The queue holds addresses, not copies, so the object and all it reaches must neither move nor
// change until this returns.
void MXReflectionSystem::Serialize(MXIOStream* stream, const void* object, MXReflectedDataType* type,
                                   std::vector<MXReflectedDataType*>* typeList, bool withDescriptors)
{
    MXReflectedArchiveContext context(*this, stream);
    context.m_pTypeList = typeList;
    context.InitializeSaving();
    // The root has no referrer, so no index is written for it. With a null root nothing is queued,
    // and the archive still gets its header, the descriptors of the core types and the tables.
    if (context.RegisterObject(object, type, false, false))
        context.PushWrite(object, type);
    context.ProcessWriteQueue();
    context.FinalizeSaving(withDescriptors);
    context.FlushToStream();
}
