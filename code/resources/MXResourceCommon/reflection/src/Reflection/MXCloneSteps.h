// What a deep copy needs to know of one type, read once from its member records and attributes: the
// copy then walks a flat array instead of asking every member for its attributes on every clone.
#pragma once

#include "Reflection/MXReflectedDataType.h"

#include <vector>

struct tCloneMemberStep
{
    const MXReflectedPrimitive* m_pMember;
    MXReflectedDataType* m_pPointerType; // as declared
    uint32_t m_ulOffset;
    uint32_t m_ulMemberSize;
    int32_t m_eCode;
    int32_t m_eChildCode;
    uint32_t m_ulElementWidth; // arrays of plain values: the stored width of one, else 0
    uint8_t m_ucPointerKind; // the clone's kind of what an owning, cross-reference or not-owned pointer names
    bool m_bSerialized;
    bool m_bOwning; // neither a cross-reference nor marked not owned
};

struct MXCloneSteps
{
    std::vector<tCloneMemberStep> m_aSteps;
    std::vector<tCloneMemberStep> m_aFollowSteps; // embedded objects, pointers and arrays, in member order
    bool m_bUnheldCode = false;                   // a member the archive cannot hold
    MXReflectedDataType::ObjectConstructorBase* m_pConstructor = nullptr;
    uint32_t m_ulSize = 0;
    bool m_bHasPostLoad = false;
};

// The type's steps: cached on a sealed type, else built into `unsealed` (a declaration may still grow).
const MXCloneSteps& MXGetCloneSteps(const MXReflectedDataType& type, MXCloneSteps& unsealed);
