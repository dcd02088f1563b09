// What the game's declarations add to the engine's declaration kit: types met by name before their own
// declaration, fixed-size arrays declared element by element ("m_afValue[ 0 ]"), and owned pointers to
// types this code only knows by name.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Reflection/MXReflectionInterface.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

// Held by every first declaration of a game type. Recursive: a declaration names other types, and
// self-nesting types name themselves, while it holds it.
std::recursive_mutex& GHGetDeclarationLock();

// The engine's declaration protocol made safe for first declarations on any thread (profiles load on the
// storage workers): `ready` is published only once the type is sealed and registered, so other threads
// either return it without locking or wait for it; `cache` holds the unsealed type from the moment it is
// fetched, so a self-nesting type finds itself on the declaring thread.
template <typename T, typename Constructor>
MXReflectedDataType* GHDeclareReflectedDataType(std::atomic<MXReflectedDataType*>& ready,
                                                MXReflectedDataType*& cache, const char* name,
                                                void (*declareMembers)(MXReflectedTypeDeclaration<T>&))
{
    if (MXReflectedDataType* type = ready.load(std::memory_order_acquire))
        return type;
    std::lock_guard<std::recursive_mutex> lock(GHGetDeclarationLock());
    if (cache)
        return cache;
    MXReflectedDataType* type = MXDeclareReflectedDataType<T, Constructor>(cache, name, declareMembers);
    ready.store(type, std::memory_order_release);
    return type;
}

#define GH_IMPLEMENT_REFLECTED_TYPE_NAMED(Class, Name, Constructor, declaration)                             \
    MXReflectedDataType* Class::GetReflectedDataType()                                                       \
    {                                                                                                        \
        static std::atomic<MXReflectedDataType*> s_pReady{nullptr};                                          \
        static MXReflectedDataType* s_pType = nullptr;                                                       \
        return GHDeclareReflectedDataType<Class, Constructor>(s_pReady, s_pType, Name,                       \
                                                              &Class::DeclareReflectedMembers);              \
    }                                                                                                        \
    void Class::DeclareReflectedMembers([[maybe_unused]] MXReflectedTypeDeclaration<Class>& declaration)

#define GH_IMPLEMENT_REFLECTED_TYPE(Class, declaration)                                                      \
    GH_IMPLEMENT_REFLECTED_TYPE_NAMED(Class, #Class, MXReflectedDataTypeBuilder::ObjectConstructor<Class>,   \
                                      declaration)
#define GH_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(Class, declaration)                                        \
    GH_IMPLEMENT_REFLECTED_TYPE_NAMED(                                                                       \
        Class, #Class, MXReflectedDataTypeBuilder::ObjectConstructorWithPost<Class>, declaration)

// Names consecutive values of an enumeration from `first` on, one per entry of `names`.
template <std::size_t N>
void GHAddEnumNames(MXEnumConverterBase& table, const char* const (&names)[N], uint32_t first = 0)
{
    for (uint32_t i = 0; i < N; ++i)
        table.AddString(first + i, names[i]);
}

// The registered type of that name, or a placeholder its own declaration completes later.
MXReflectedDataType* GHTypeByName(const char* name);

// "name[ index ]", the member name of one element of a fixed-size array.
std::string GHElementName(const char* name, std::size_t index);
std::string GHElementName(const char* name, std::size_t outer, std::size_t inner);
// "name[ INDEX ]", for arrays indexed by an enumeration and stored under its value names.
std::string GHElementName(const char* name, const char* index);

// Each element of a fixed-size array of plain values as a member of its own, in index order.
template <typename T, typename E, std::size_t N>
void GHDeclareElements(MXReflectedTypeDeclaration<T>& declaration, E (T::*member)[N], const char* name)
{
    using tKind = mx_detail::tMemberKind<E>;
    static_assert(tKind::kType != 0 && tKind::kType != REFLECTED_POINTER, "plain element values only");
    const auto offset = static_cast<uint32_t>(MXGetMemberOffset<T>(member));
    for (std::size_t i = 0; i < N; ++i)
        declaration.GetBuilder().AddMember(tKind::kType, 0, nullptr, GHElementName(name, i).c_str(),
                                           offset + static_cast<uint32_t>(i * sizeof(E)),
                                           static_cast<uint32_t>(sizeof(E)), nullptr);
}

// Each element of a fixed-size array of cross-references, tagged XRef.
template <typename T, typename E, std::size_t N>
void GHDeclareXRefElements(MXReflectedTypeDeclaration<T>& declaration, E* (T::*member)[N], const char* name,
                           MXReflectedDataType* pointeeType)
{
    const auto offset = static_cast<uint32_t>(MXGetMemberOffset<T>(member));
    for (std::size_t i = 0; i < N; ++i)
    {
        const std::string element = GHElementName(name, i);
        const auto at = offset + static_cast<uint32_t>(i * sizeof(E*));
        declaration.GetBuilder().AddMemberPointer(pointeeType, element.c_str(), at, sizeof(E*));
        declaration.GetBuilder().AddAttributeMember(element.c_str(), at, new MXAttribute_XRef);
    }
}

// A project asset chosen in the editor from a drop-down of names: stored by key. `editorFlag` is the
// drop-down's integer, read by no running code.
template <typename T, typename U, typename C>
MXMemberDeclaration GHDeclareAssetReference(MXReflectedTypeDeclaration<T>& declaration, U* C::*member,
                                            const char* name, const char* pointeeType, int32_t editorFlag = 1)
{
    MXMemberDeclaration reference = declaration.Pointer(member, name, GHTypeByName(pointeeType));
    reference.template With<MXAttribute_HideVirtualNode>()
        .template With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", editorFlag)
        .template With<MXAttribute_XRef>();
    return reference;
}

// The choice of one named record: a cross-reference picked from a drop-down of names, shown through
// `nameFormat`.
template <typename T, typename U, typename C>
void GHDeclareRecordChoice(MXReflectedTypeDeclaration<T>& declaration, U* C::*member, const char* name,
                           const char* nameFormat)
{
    declaration.Member(member, name)
        .template With<MXAttribute_XRef>()
        .template With<MXAttribute_HideVirtualNode>()
        .template With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 0)
        .template With<MXAttribute_DisplayNameFromMember>(nameFormat);
}

// A link to the component or code of the named type on the same actor; actor build fills it.
template <typename T, typename U, typename C>
void GHDeclareActorLink(MXReflectedTypeDeclaration<T>& declaration, U* C::*member, const char* name,
                        const char* pointeeType)
{
    declaration.Pointer(member, name, GHTypeByName(pointeeType))
        .template With<MXAttribute_HideInPropertyGrid>()
        .template With<MXAttribute_HideVirtualNode>()
        .template With<MXAttribute_XRef>();
}

// The name, type and data of a record whose object is chosen by type in the editor (T has m_strName,
// m_pDataType and m_pData).
template <typename T> void GHDeclareTypedRecordMembers(MXReflectedTypeDeclaration<T>& declaration)
{
    declaration.Member(&T::m_strName, "m_strName")
        .template With<MXAttribute_DisplayNameFromMember>("%s")
        .template With<MXAttribute_HideInPropertyGrid>();
    declaration.Pointer(&T::m_pDataType, "m_pDataType", MXReflectionInterface::GetInstance()->GetCoreType())
        .template With<MXAttribute_HideVirtualNode>()
        .template With<MXAttribute_HideInPropertyGrid>();
    declaration.DynamicPointer(&T::m_pData, "m_pData", "m_pDataType");
}

// Destroys an owned object through its reflected type, so a record can own objects whose classes it only
// knows by name. Clears the pointer.
void GHDestroyOwned(void*& object, const char* typeName);
template <typename U> void GHDestroyOwned(U*& object, const char* typeName)
{
    void* raw = object;
    GHDestroyOwned(raw, typeName);
    object = nullptr;
}
