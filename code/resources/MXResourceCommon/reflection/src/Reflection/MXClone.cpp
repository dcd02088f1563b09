// Deep copies follow the archive's rules exactly: owned objects are copied once each (in the order and with
// the types the writer would give them), cross-references point at the registered objects found again by
// GUID and then by name (or wait for resolution), every GUID member gets a new GUID, members the archive
// does not apply keep their constructor values, post-loads run before the copy is handed out.
//
// The copy is made member by member, without the bytes of an archive in between. Graphs the direct copy
// does not reproduce exactly (a pointer into an object embedded elsewhere, members the archive cannot
// hold, objects reached only through members it does not apply) take the archive round trip itself.
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXCloneSteps.h"
#include "Reflection/MXLayoutView.h"
#include "Reflection/MXMemberSlots.h"
#include "Reflection/MXReflectedArchiveContext.h"
#include "Reflection/MXReflectionSystem.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr std::size_t kMaxXRefName = 4094;

bool IsPlainCode(int32_t code)
{
    return (code >= REFLECTED_ENUM && code <= REFLECTED_UINT64) || code == REFLECTED_GUID;
}

enum eKind : uint8_t
{
    KIND_OWNED,    // a new object of its own
    KIND_EMBEDDED, // storage inside the copy of its owner
    KIND_XREF,     // reached first through a cross-reference: found again, never copied
    KIND_NOTOWNED, // named only by not-owned pointers so far: without an owner in the graph, copied as null
};
// Small and trivially built: every object of the graph has one.
struct tEntry
{
    const void* m_pSource;
    MXReflectedDataType* m_pType;
    const MXCloneSteps* m_pSteps;
    void* m_pCopy;
    uint32_t m_ulXRef; // cross-references: their key in the clone's table of keys
    eKind m_eKind;
    bool m_bPending;
};
// How to find a cross-referenced object again.
struct tCloneXRefKey
{
    std::string m_strName;
    MXGuid m_Guid;
};
struct tPatch
{
    void** m_ppSlot;
    uint32_t m_ulEntry;
    const MXReflectedPrimitive* m_pMember;
    void* m_pOwnerCopy;
};

eKind CloneKindOfPointer(const MXReflectedPrimitive& member)
{
    return member.HasAttribute<MXAttribute_XRef>()                 ? KIND_XREF
           : member.HasAttribute<MXAttribute_MemberDataNotOwned>() ? KIND_NOTOWNED
                                                                   : KIND_OWNED;
}

void BuildCloneSteps(const MXReflectedDataType& type, MXCloneSteps& steps)
{
    steps.m_aSteps.clear();
    steps.m_pConstructor = type.GetObjectConstructor();
    steps.m_ulSize = type.GetSize();
    steps.m_bHasPostLoad = steps.m_pConstructor && steps.m_pConstructor->HasPostLoad();
    steps.m_aSteps.reserve(type.GetMembers().size());
    for (const MXReflectedPrimitive* member : type.GetMembers())
    {
        // Plain values stored back to back (a position, a rotation, a scale) are copied as one block.
        const bool plain =
            member->m_bSerialized && IsPlainCode(member->m_eType) && member->m_eType != REFLECTED_GUID;
        if (plain && !steps.m_aSteps.empty())
        {
            tCloneMemberStep& last = steps.m_aSteps.back();
            if (last.m_bSerialized && IsPlainCode(last.m_eCode) && last.m_eCode != REFLECTED_GUID &&
                last.m_ulOffset + last.m_ulMemberSize == member->m_ulOffset)
            {
                last.m_ulMemberSize += member->m_ulMemberSize;
                continue;
            }
        }
        const bool pointers =
            member->m_eType == REFLECTED_POINTER || member->m_eType == REFLECTED_POINTER_ARRAY;
        steps.m_aSteps.push_back(
            {member, member->m_pPointerType, member->m_ulOffset, member->m_ulMemberSize, member->m_eType,
             member->m_eChildType,
             member->m_eType == REFLECTED_ARRAY ? MXArchivePlainWidth(member->m_eChildType) : 0,
             static_cast<uint8_t>(pointers ? CloneKindOfPointer(*member) : KIND_OWNED),
             member->m_bSerialized != 0, pointers && IsOwningPointerMember(*member)});
    }
    // The plan follows only what can lead to other objects; a code the archive cannot hold settles it.
    steps.m_aFollowSteps.clear();
    steps.m_bUnheldCode = false;
    for (const tCloneMemberStep& step : steps.m_aSteps)
    {
        switch (step.m_eCode)
        {
        case REFLECTED_NESTED:
        case REFLECTED_POINTER:
        case REFLECTED_ARRAY:
        case REFLECTED_POINTER_ARRAY:
            steps.m_aFollowSteps.push_back(step);
            break;
        case REFLECTED_OPAQUE_POINTER:
        case REFLECTED_STRING:
        case REFLECTED_STATIC_STRING:
            break;
        default:
            if (!IsPlainCode(step.m_eCode))
                steps.m_bUnheldCode = true;
            break;
        }
    }
}

// Most plain runs are one to four words: copied without a library call.
inline void CopyPlainBytes(std::byte* to, const std::byte* from, uint32_t size)
{
    switch (size)
    {
    case 4:
        std::memcpy(to, from, 4);
        break;
    case 8:
        std::memcpy(to, from, 8);
        break;
    case 12:
        std::memcpy(to, from, 12);
        break;
    case 16:
        std::memcpy(to, from, 16);
        break;
    default:
        std::memcpy(to, from, size);
        break;
    }
}

// The pointee type for this object, as MXReflectedPrimitive::GetPointerType reads it.
MXReflectedDataType* CloneStepPointee(const tCloneMemberStep& step, const void* object)
{
    const MXReflectedPrimitive* typeMember = step.m_pMember->m_pDynamicTypeMember;
    if (typeMember && object)
    {
        MXReflectedDataType* type = nullptr;
        std::memcpy(&type, typeMember->GetAddress(object), sizeof(type));
        return type;
    }
    return step.m_pPointerType;
}

// The tables of one clone, kept per thread between clones: a small clone then allocates only its copies.
// A clone inside a clone (a post-load that clones) makes its own.
struct tCloneScratch
{
    MXAddressIndexMap m_Map;
    std::vector<tEntry> m_aEntries;
    std::vector<tCloneXRefKey> m_aXRefKeys;
    std::vector<std::unique_ptr<MXCloneSteps>> m_apUnsealedSteps; // of types still being declared
    std::vector<uint32_t> m_aStack;
    std::vector<tPatch> m_aPatches;
    std::vector<std::pair<void*, MXReflectedDataType*>> m_aTypeFixups;
    bool m_bInUse = false;
};
thread_local tCloneScratch t_CloneScratch;

class MXCloneContext
{
public:
    explicit MXCloneContext(MXReflectionSystem& system)
        : m_System(system), m_pCoreType(system.GetCoreType()), m_pCoreMemberType(system.GetCoreMemberType()),
          m_pOwnScratch(t_CloneScratch.m_bInUse ? std::make_unique<tCloneScratch>() : nullptr),
          m_Scratch(m_pOwnScratch ? *m_pOwnScratch : t_CloneScratch)
    {
        m_Scratch.m_bInUse = true;
        m_Map.Reset();
    }
    ~MXCloneContext()
    {
        m_aEntries.clear();
        m_aXRefKeys.clear();
        m_aStack.clear();
        m_aPatches.clear();
        m_aTypeFixups.clear();
        m_Scratch.m_apUnsealedSteps.clear();
        m_Scratch.m_bInUse = false;
    }
    MXCloneContext(const MXCloneContext&) = delete;
    MXCloneContext& operator=(const MXCloneContext&) = delete;

    // False when the graph needs the archive round trip; nothing has been created then.
    bool Plan(const void* root, MXReflectedDataType* type)
    {
        if (!type || IsCore(type))
            return false;
        Register(root, type, KIND_OWNED, kNone);
        while (!m_aStack.empty() && !m_bExotic)
        {
            // The writer takes the last object queued first.
            const uint32_t index = m_aStack.back();
            m_aStack.pop_back();
            Visit(index);
        }
        return !m_bExotic;
    }

    void* Copy()
    {
        for (uint32_t index = 0; index < m_aEntries.size(); ++index)
        {
            tEntry& entry = m_aEntries[index];
            if (entry.m_eKind == KIND_OWNED)
            {
                MXReflectedDataType::ObjectConstructorBase* constructor = entry.m_pSteps->m_pConstructor;
                entry.m_pCopy = constructor ? constructor->CreateZeroed() : nullptr;
            }
            if (entry.m_pCopy && entry.m_eKind != KIND_XREF)
                CopyMembers(entry);
        }
        ResolveCrossReferences();
        Patch();
        for (const tEntry& entry : m_aEntries)
        {
            if (entry.m_pCopy && entry.m_eKind != KIND_XREF && entry.m_pSteps->m_bHasPostLoad)
                entry.m_pSteps->m_pConstructor->PostLoad(entry.m_pCopy);
        }
        return m_aEntries.empty() ? nullptr : m_aEntries[0].m_pCopy;
    }

private:
    bool IsCore(const MXReflectedDataType* type) const
    {
        return type == m_pCoreType || type == m_pCoreMemberType;
    }

    // The object's entry; new ones are queued unless they are cross-references.
    uint32_t Register(const void* object, MXReflectedDataType* type, eKind kind, uint32_t)
    {
        const auto [index, inserted] = m_Map.Insert(object, static_cast<uint32_t>(m_aEntries.size()));
        if (!inserted)
        {
            // The copy of an embedded object and a pointer to it would depend on the reader's order.
            const eKind known = m_aEntries[index].m_eKind;
            if ((known == KIND_EMBEDDED) != (kind == KIND_EMBEDDED))
                m_bExotic = true;
            else if (known == KIND_NOTOWNED && kind != KIND_NOTOWNED)
                Settle(m_aEntries[index], index, kind);
            return index;
        }
        tEntry& entry =
            m_aEntries.emplace_back(tEntry{object, type, &StepsOf(*type), nullptr, kNone, kind, false});
        Settle(entry, index, kind);
        return index;
    }

    const MXCloneSteps& StepsOf(const MXReflectedDataType& type)
    {
        MXCloneSteps unsealed;
        const MXCloneSteps& steps = MXGetCloneSteps(type, unsealed);
        if (&steps != &unsealed)
            return steps;
        return *m_Scratch.m_apUnsealedSteps.emplace_back(std::make_unique<MXCloneSteps>(std::move(unsealed)));
    }

    void Settle(tEntry& entry, uint32_t index, eKind kind)
    {
        // The archive refuses a type known only by name, with its warning; objects it cannot create leave
        // what only they reach unread.
        if (kind != KIND_NOTOWNED &&
            (entry.m_pSteps->m_ulSize == 0 || (kind == KIND_OWNED && !entry.m_pSteps->m_pConstructor)))
            m_bExotic = true;
        entry.m_eKind = kind;
        if (kind != KIND_XREF && kind != KIND_NOTOWNED)
            m_aStack.push_back(index);
    }

    void Visit(uint32_t index)
    {
        const void* object = m_aEntries[index].m_pSource;
        const MXCloneSteps& steps = *m_aEntries[index].m_pSteps;
        // Codes the archive cannot hold stop the writer: the round trip reports them.
        if (steps.m_bUnheldCode)
        {
            m_bExotic = true;
            return;
        }
        for (const tCloneMemberStep& step : steps.m_aFollowSteps)
        {
            const std::byte* address = static_cast<const std::byte*>(object) + step.m_ulOffset;
            const int32_t code = step.m_eCode;
            // What the reader does not apply it does not follow either.
            const bool followed = step.m_bSerialized;
            switch (code)
            {
            case REFLECTED_NESTED:
                if (!step.m_pPointerType || IsCore(step.m_pPointerType) || !followed)
                {
                    m_bExotic = true;
                    return;
                }
                Register(address, step.m_pPointerType, KIND_EMBEDDED, index);
                break;
            case REFLECTED_POINTER:
            {
                const void* target = PointerAt(address);
                if (!target)
                    break;
                MXReflectedDataType* pointee = CloneStepPointee(step, object);
                if (!pointee || !followed)
                {
                    m_bExotic = true;
                    return;
                }
                if (!IsCore(pointee))
                    Register(target, pointee, static_cast<eKind>(step.m_ucPointerKind), index);
                break;
            }
            case REFLECTED_ARRAY:
            {
                const MXArrayBase& array = ArrayAt(address);
                const int32_t child = step.m_eChildCode;
                if (child == REFLECTED_NESTED)
                {
                    MXReflectedDataType* elementType = step.m_pPointerType;
                    const uint32_t size = elementType ? elementType->GetSize() : 0;
                    if (!size || array.GetByteSize() % size != 0 || IsCore(elementType) ||
                        array.GetElementSize() != size || (!followed && !array.IsEmpty()))
                    {
                        m_bExotic = true;
                        return;
                    }
                    for (std::size_t i = 0; i < array.GetCount(); ++i)
                        Register(array.GetElement(i), elementType, KIND_EMBEDDED, index);
                }
                else if (const uint32_t width = step.m_ulElementWidth;
                         width && array.GetElementSize() != width)
                {
                    m_bExotic = true;
                    return;
                }
                break;
            }
            case REFLECTED_POINTER_ARRAY:
            {
                const MXArrayBase& array = ArrayAt(address);
                if (!followed && !array.IsEmpty())
                {
                    m_bExotic = true;
                    return;
                }
                const eKind kind = static_cast<eKind>(step.m_ucPointerKind);
                for (std::size_t i = 0; i < array.GetCount(); ++i)
                {
                    const void* element = PointerAt(array.GetElement(i));
                    if (!element)
                        continue;
                    MXReflectedDataType* pointee = CloneStepPointee(step, element);
                    if (!pointee)
                    {
                        m_bExotic = true;
                        return;
                    }
                    if (!IsCore(pointee))
                        Register(element, pointee, kind, index);
                }
                break;
            }
            default:
                break;
            }
        }
    }

    // Text as the archive keeps it: up to the first 0 byte.
    static void AssignText(std::string& to, const std::string& from)
    {
        // Names are short: looked at in place rather than through a library call.
        const std::size_t size = from.size();
        const char* text = from.data();
        std::size_t length = 0;
        if (size <= 32)
            while (length < size && text[length] != 0)
                ++length;
        else
            length = strnlen(text, size);
        if (length == size)
            to = from;
        else
            to.assign(text, length);
    }

    // The target's entry for a pointer slot of the copy, or -1; pointers to core records are settled here.
    uint32_t PointerEntry(const void* target, MXReflectedDataType* pointee, void** slot)
    {
        *slot = nullptr;
        if (!target)
            return kNone;
        if (pointee == m_pCoreType)
        {
            // A stored type stands for the running program's type of that name.
            *slot = m_System.FindDataType(static_cast<const MXReflectedDataType*>(target)->GetName());
            return kNone;
        }
        if (pointee == m_pCoreMemberType)
            return kNone; // member records live only as long as an archive's read
        const uint32_t* index = m_Map.Find(target);
        return index ? *index : kNone;
    }

    void CopyMembers(tEntry& entry)
    {
        const void* source = entry.m_pSource;
        void* copy = entry.m_pCopy;
        for (const tCloneMemberStep& step : entry.m_pSteps->m_aSteps)
        {
            if (!step.m_bSerialized)
                continue;
            const MXReflectedPrimitive* member = step.m_pMember;
            const std::byte* from = static_cast<const std::byte*>(source) + step.m_ulOffset;
            std::byte* to = static_cast<std::byte*>(copy) + step.m_ulOffset;
            const int32_t code = step.m_eCode;
            if (code == REFLECTED_GUID)
            {
                MXGuid::GenerateNew(*reinterpret_cast<MXGuid*>(to));
                continue;
            }
            if (IsPlainCode(code))
            {
                CopyPlainBytes(to, from, step.m_ulMemberSize);
                continue;
            }
            switch (code)
            {
            case REFLECTED_NESTED:
                m_aEntries[*m_Map.Find(from)].m_pCopy = to;
                break;
            case REFLECTED_STRING:
                AssignText(*reinterpret_cast<std::string*>(to), *reinterpret_cast<const std::string*>(from));
                break;
            case REFLECTED_STATIC_STRING:
                if (step.m_ulMemberSize)
                {
                    const char* text = reinterpret_cast<const char*>(from);
                    const std::size_t length =
                        std::min<std::size_t>(strnlen(text, step.m_ulMemberSize), step.m_ulMemberSize - 1);
                    std::memcpy(to, text, length);
                    to[length] = std::byte{0};
                }
                break;
            case REFLECTED_POINTER:
            {
                void*& slot = *reinterpret_cast<void**>(to);
                if (slot && step.m_bOwning)
                {
                    // What the constructor put there is replaced, not leaked.
                    MXReflectedDataType* pointee = CloneStepPointee(step, copy);
                    void* previous = slot;
                    slot = nullptr;
                    if (pointee && pointee->GetObjectConstructor())
                        pointee->GetObjectConstructor()->Destroy(previous);
                }
                const void* target = PointerAt(from);
                const uint32_t index = PointerEntry(target, CloneStepPointee(step, source), &slot);
                if (index != kNone)
                    m_aPatches.push_back({&slot, index, member, copy});
                else if (slot && member->m_pDynamicTypeMember &&
                         (member->m_pDynamicTypeMember->m_eType == REFLECTED_POINTER ||
                          member->m_pDynamicTypeMember->m_eType == REFLECTED_OPAQUE_POINTER))
                    m_aTypeFixups.emplace_back(member->m_pDynamicTypeMember->GetAddress(copy), m_pCoreType);
                break;
            }
            case REFLECTED_ARRAY:
                CopyArray(step, from, to);
                break;
            case REFLECTED_POINTER_ARRAY:
            {
                MXArrayBase& toArray = ArrayAt(to);
                const MXArrayBase& fromArray = ArrayAt(from);
                if (step.m_bOwning)
                {
                    MXReflectedDataType* pointee = step.m_pPointerType;
                    for (std::size_t i = 0; i < toArray.GetCount(); ++i)
                    {
                        void*& element = *static_cast<void**>(toArray.GetElement(i));
                        void* previous = element;
                        element = nullptr;
                        if (previous && pointee && pointee->GetObjectConstructor())
                            pointee->GetObjectConstructor()->Destroy(previous);
                    }
                }
                toArray.ClearElements();
                toArray.ResizeElements(fromArray.GetCount());
                for (std::size_t i = 0; i < fromArray.GetCount(); ++i)
                {
                    const void* element = PointerAt(fromArray.GetElement(i));
                    void** slot = static_cast<void**>(toArray.GetElement(i));
                    const uint32_t index =
                        PointerEntry(element, element ? CloneStepPointee(step, element) : nullptr, slot);
                    if (index != kNone)
                        m_aPatches.push_back({slot, index, member, copy});
                }
                break;
            }
            default:
                break; // opaque pointers keep what the constructor gave them
            }
        }
    }

    void CopyArray(const tCloneMemberStep& step, const std::byte* from, std::byte* to)
    {
        const MXArrayBase& fromArray = ArrayAt(from);
        MXArrayBase& toArray = ArrayAt(to);
        const int32_t child = step.m_eChildCode;
        const uint32_t width = step.m_ulElementWidth;
        if (child != REFLECTED_NESTED && child != REFLECTED_STRING && !width)
            return; // arrays the archive does not hold keep what the constructor gave them
        // Fresh elements: what the constructor put in the array is destroyed, not overwritten.
        toArray.ClearElements();
        if (child == REFLECTED_NESTED)
        {
            const std::size_t count = fromArray.GetByteSize() / step.m_pPointerType->GetSize();
            toArray.ResizeElements(count);
            for (std::size_t i = 0; i < count; ++i)
                m_aEntries[*m_Map.Find(fromArray.GetElement(i))].m_pCopy = toArray.GetElement(i);
        }
        else if (child == REFLECTED_STRING)
        {
            toArray.ResizeElements(fromArray.GetCount());
            for (std::size_t i = 0; i < fromArray.GetCount(); ++i)
                AssignText(*static_cast<std::string*>(toArray.GetElement(i)),
                           *static_cast<const std::string*>(fromArray.GetElement(i)));
        }
        else
        {
            // Same member of the same class on both sides: one element class, copied without first
            // value-initialising what the copy overwrites.
            toArray.AssignElements(fromArray);
        }
    }

    void ResolveCrossReferences()
    {
        for (tEntry& entry : m_aEntries)
        {
            if (entry.m_eKind != KIND_XREF)
                continue;
            entry.m_ulXRef = static_cast<uint32_t>(m_aXRefKeys.size());
            tCloneXRefKey& key = m_aXRefKeys.emplace_back();
            entry.m_pType->GetXRefGUID(key.m_Guid, entry.m_pSource);
            const char* name = entry.m_pType->GetXRefName(entry.m_pSource);
            key.m_strName.assign(name, strnlen(name, kMaxXRefName));
            const bool zeroGuid = key.m_Guid.m_uqData1 == 0 && key.m_Guid.m_uqData2 == 0;
            void* found = zeroGuid ? nullptr : m_System.FindXRefObjectByGUID(key.m_Guid, entry.m_pType);
            if (!found)
                found = m_System.FindXRefObjectByName(key.m_strName.c_str(), entry.m_pType);
            entry.m_pCopy = found;
            entry.m_bPending = !found && !(zeroGuid && key.m_strName.empty());
        }
    }

    void Patch()
    {
        for (const tPatch& patch : m_aPatches)
        {
            const tEntry& target = m_aEntries[patch.m_ulEntry];
            // A dynamic pointer takes any type and records it; any other pointer takes only its pointee type
            // or a type laid out like it.
            const bool anyType =
                patch.m_pMember->m_eType == REFLECTED_POINTER && patch.m_pMember->m_pDynamicTypeMember;
            if (!anyType && target.m_pType != patch.m_pMember->m_pPointerType &&
                !MXIsLayoutView(target.m_pType, patch.m_pMember->m_pPointerType))
                continue;
            *patch.m_ppSlot = target.m_pCopy;
            if (!target.m_pCopy && target.m_bPending)
            {
                const tCloneXRefKey& key = m_aXRefKeys[target.m_ulXRef];
                m_System.QueuePendingXRef(patch.m_ppSlot, key.m_strName.c_str(), key.m_Guid, target.m_pType);
            }
            const MXReflectedPrimitive* typeMember = patch.m_pMember->m_pDynamicTypeMember;
            if (typeMember && patch.m_pMember->m_eType == REFLECTED_POINTER &&
                (target.m_pCopy || target.m_bPending) &&
                (typeMember->m_eType == REFLECTED_POINTER || typeMember->m_eType == REFLECTED_OPAQUE_POINTER))
                m_aTypeFixups.emplace_back(typeMember->GetAddress(patch.m_pOwnerCopy), target.m_pType);
        }
        // After every patch, so a type member's own copied value cannot undo it.
        for (const auto& [slot, type] : m_aTypeFixups)
            std::memcpy(slot, &type, sizeof(type));
    }

    MXReflectionSystem& m_System;
    MXReflectedDataType* m_pCoreType;
    MXReflectedDataType* m_pCoreMemberType;
    std::unique_ptr<tCloneScratch> m_pOwnScratch;
    tCloneScratch& m_Scratch;
    MXAddressIndexMap& m_Map = m_Scratch.m_Map;
    std::vector<tEntry>& m_aEntries = m_Scratch.m_aEntries;
    std::vector<tCloneXRefKey>& m_aXRefKeys = m_Scratch.m_aXRefKeys;
    std::vector<uint32_t>& m_aStack = m_Scratch.m_aStack;
    std::vector<tPatch>& m_aPatches = m_Scratch.m_aPatches;
    std::vector<std::pair<void*, MXReflectedDataType*>>& m_aTypeFixups = m_Scratch.m_aTypeFixups;
    bool m_bExotic = false;
};
} // namespace

const MXCloneSteps& MXGetCloneSteps(const MXReflectedDataType& type, MXCloneSteps& unsealed)
{
    if (MXCloneSteps* cached = type.m_pCloneSteps.load(std::memory_order_acquire))
        return *cached;
    if (!type.IsDeclarationSealed())
    {
        BuildCloneSteps(type, unsealed);
        return unsealed;
    }
    auto built = std::make_unique<MXCloneSteps>();
    BuildCloneSteps(type, *built);
    MXCloneSteps* expected = nullptr;
    // Two first clones on two threads: one table is kept.
    if (type.m_pCloneSteps.compare_exchange_strong(expected, built.get(), std::memory_order_acq_rel))
        return *built.release();
    return *expected;
}

void* MXReflectionSystem::CloneThroughArchive(const void* object, MXReflectedDataType* type)
{
    MXIOStream_MemoryDynamic stream;
    Serialize(&stream, object, type, nullptr, true);
    stream.Seek(0);
    return Deserialize(&stream, nullptr, true, true, true);
}

bool MXReflectionSystem::CloneDirectly(const void* object, MXReflectedDataType* type, void*& copy)
{
    copy = nullptr;
    MXCloneContext context(*this);
    if (!context.Plan(object, type))
        return false;
    copy = context.Copy();
    return true;
}

void* MXReflectionSystem::Clone(const void* object, MXReflectedDataType* type)
{
    if (!object)
        return nullptr;
    void* copy = nullptr;
    return CloneDirectly(object, type, copy) ? copy : CloneThroughArchive(object, type);
}
