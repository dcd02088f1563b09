// Declaring a class to the reflection system.
//
//   class MXFoo : public MXXRefObject<MXFoo>                 // header
//   {
//       MX_DECLARE_REFLECTED_TYPE(MXFoo)
//       std::string m_strName;
//       float m_fRadius = 0.0f;
//       MXBar* m_pTarget = nullptr;
//   };
//
//   MX_IMPLEMENT_REFLECTED_TYPE(MXFoo, declaration)           // one .cpp
//   {
//       declaration.XRefKeys();
//       MX_MEMBER(declaration, m_fRadius).With<MXAttribute_CategoryName>("Shape");
//       MX_MEMBER(declaration, m_pTarget).With<MXAttribute_XRef>();
//   }
//
// Offsets come from member pointers and widths from the members' C++ sizes; the type code is deduced
// from the member's class (numbers, bool, enums, std::string, std::u16string, MXGuid, MXVector2/3/4,
// reflected classes, pointers to them and MXArray of any of these). Other members name their code explicitly,
// and the builder then checks the member's size against that code's width: a mismatch is fatal and names
// both. An enumeration member takes its name table from MXEnumDeclaration when the enumeration has one.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedDataTypeBuilder.h"
#include "Reflection/MXReflectionInterface.h"

#include <concepts>
#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>

// A class with its own reflected declaration (a subclass that inherits its parent's does not count).
template <typename U>
concept MXReflectedClass = requires
{
    typename U::tReflectedSelf;
    requires std::same_as<typename U::tReflectedSelf, U>;
    {
        U::GetReflectedDataType()
        } -> std::convertible_to<MXReflectedDataType*>;
};

namespace mx_detail
{
template <typename U> struct tPlainCode
{
    static constexpr int32_t kType = 0;
};
#define MX_PLAIN_CODE(Class, Code)                                                                           \
    template <> struct tPlainCode<Class>                                                                     \
    {                                                                                                        \
        static constexpr int32_t kType = Code;                                                               \
    };
MX_PLAIN_CODE(std::string, REFLECTED_STRING)
MX_PLAIN_CODE(char[8], REFLECTED_STATIC_STRING)
MX_PLAIN_CODE(float, REFLECTED_FLOAT)
MX_PLAIN_CODE(double, REFLECTED_DOUBLE)
MX_PLAIN_CODE(char, REFLECTED_INT8)
MX_PLAIN_CODE(signed char, REFLECTED_INT8)
MX_PLAIN_CODE(unsigned char, REFLECTED_UINT8)
MX_PLAIN_CODE(bool, REFLECTED_UINT8)
MX_PLAIN_CODE(short, REFLECTED_INT16)
MX_PLAIN_CODE(unsigned short, REFLECTED_UINT16)
MX_PLAIN_CODE(int, REFLECTED_INT32)
MX_PLAIN_CODE(unsigned int, REFLECTED_UINT32)
MX_PLAIN_CODE(long, REFLECTED_INT64)
MX_PLAIN_CODE(unsigned long, REFLECTED_UINT64)
MX_PLAIN_CODE(long long, REFLECTED_INT64)
MX_PLAIN_CODE(unsigned long long, REFLECTED_UINT64)
MX_PLAIN_CODE(MXGuid, REFLECTED_GUID)
MX_PLAIN_CODE(MXVector2, REFLECTED_VECTOR2)
MX_PLAIN_CODE(MXVector3, REFLECTED_VECTOR3)
MX_PLAIN_CODE(MXVector4, REFLECTED_VECTOR4)
MX_PLAIN_CODE(std::u16string, REFLECTED_WIDE_STRING)
#undef MX_PLAIN_CODE
template <typename U>
requires std::is_enum_v<U>
struct tPlainCode<U>
{
    static constexpr int32_t kType = REFLECTED_ENUM;
};

// The name table of an enumeration that declares one (MXEnumDeclaration), else null.
template <typename E> const MXEnumConverterBase* EnumConverterOf()
{
    if constexpr (requires { MXEnumDeclaration<E>::kCount; })
        return &MXEnumConverter<E>::Get();
    else
        return nullptr;
}

// Type code, child code and nested, element or pointee type of a member of class U.
template <typename U> struct tMemberKind
{
    static constexpr int32_t kType = tPlainCode<U>::kType;
    static constexpr int32_t kChild = 0;
    static MXReflectedDataType* GetType() { return nullptr; }
};
template <MXReflectedClass U> struct tMemberKind<U>
{
    static constexpr int32_t kType = REFLECTED_NESTED;
    static constexpr int32_t kChild = 0;
    static MXReflectedDataType* GetType() { return U::GetReflectedDataType(); }
};
template <MXReflectedClass U> struct tMemberKind<U*>
{
    static constexpr int32_t kType = REFLECTED_POINTER;
    static constexpr int32_t kChild = 1;
    static MXReflectedDataType* GetType() { return U::GetReflectedDataType(); }
};
template <typename E> struct tMemberKind<MXArray<E>>
{
    static constexpr int32_t kType = tPlainCode<E>::kType ? REFLECTED_ARRAY : 0;
    static constexpr int32_t kChild = tPlainCode<E>::kType;
    static MXReflectedDataType* GetType() { return nullptr; }
};
template <MXReflectedClass E> struct tMemberKind<MXArray<E>>
{
    static constexpr int32_t kType = REFLECTED_ARRAY;
    static constexpr int32_t kChild = REFLECTED_NESTED;
    static MXReflectedDataType* GetType() { return E::GetReflectedDataType(); }
};
template <MXReflectedClass E> struct tMemberKind<MXArray<E*>>
{
    static constexpr int32_t kType = REFLECTED_POINTER_ARRAY;
    static constexpr int32_t kChild = 1;
    static MXReflectedDataType* GetType() { return E::GetReflectedDataType(); }
};
} // namespace mx_detail

// One declared member; attaches attributes to it.
class MXMemberDeclaration
{
public:
    MXMemberDeclaration(MXReflectedDataTypeBuilder& builder, const char* name, uint32_t offset)
        : m_Builder(builder), m_szName(name), m_ulOffset(offset)
    {
    }
    MXMemberDeclaration& With(MXAttribute* attribute)
    {
        m_Builder.AddAttributeMember(m_szName, m_ulOffset, attribute);
        return *this;
    }
    template <typename A, typename... Args> MXMemberDeclaration& With(Args&&... args)
    {
        return With(new A(std::forward<Args>(args)...));
    }
    // A cross-reference the code sets itself: neither shown nor edited in the editor.
    MXMemberDeclaration& HiddenXRef()
    {
        return With<MXAttribute_HideInPropertyGrid>()
            .With<MXAttribute_HideVirtualNode>()
            .With<MXAttribute_XRef>();
    }
    uint32_t GetOffset() const { return m_ulOffset; }

private:
    MXReflectedDataTypeBuilder& m_Builder;
    const char* m_szName;
    uint32_t m_ulOffset;
};

template <typename T> class MXReflectedTypeDeclaration
{
public:
    using tClass = T;

    explicit MXReflectedTypeDeclaration(MXReflectedDataTypeBuilder& builder) : m_Builder(builder) {}
    MXReflectedDataTypeBuilder& GetBuilder() { return m_Builder; }

    // A member whose code follows from its class.
    template <typename U, typename C> MXMemberDeclaration Member(U C::*member, const char* name)
    {
        using tKind = mx_detail::tMemberKind<U>;
        static_assert(tKind::kType != 0, "no type code follows from this member's class: name it explicitly");
        const uint32_t offset = Offset(member);
        const uint32_t width = sizeof(U);
        if constexpr (tKind::kType == REFLECTED_POINTER)
            m_Builder.AddMemberPointer(tKind::GetType(), name, offset, width);
        else if constexpr (tKind::kType == REFLECTED_POINTER_ARRAY)
            m_Builder.AddMemberArrayPointer(tKind::GetType(), name, offset, width);
        else if constexpr (tKind::kType == REFLECTED_ARRAY)
            m_Builder.AddMemberArray(tKind::kChild, tKind::GetType(), name, offset, width);
        else if constexpr (std::is_enum_v<U>)
            m_Builder.AddMember(REFLECTED_ENUM, 0, nullptr, name, offset, width,
                                mx_detail::EnumConverterOf<U>());
        else
            m_Builder.AddMember(tKind::kType, tKind::kChild, tKind::GetType(), name, offset, width, nullptr);
        if constexpr (std::is_same_v<U, bool> || std::is_same_v<U, MXArray<bool>>)
            m_Builder.MarkLastMemberBoolean();
        return MXMemberDeclaration(m_Builder, name, offset);
    }

    // A member of an explicitly named code that needs no further type (not 1, 19, 20, 21 or 22).
    template <typename U, typename C>
    MXMemberDeclaration Member(U C::*member, const char* name, eReflectedType type)
    {
        if (type == REFLECTED_NESTED || type == REFLECTED_POINTER || type == REFLECTED_SIZED_AS_CHILD ||
            type == REFLECTED_ARRAY || type == REFLECTED_POINTER_ARRAY)
            MXFatal("Member '%s' of type '%i' needs its nested, element or pointee type declared with it",
                    name, static_cast<int>(type));
        const uint32_t offset = Offset(member);
        m_Builder.AddMember(type, 0, nullptr, name, offset, sizeof(U), nullptr);
        return MXMemberDeclaration(m_Builder, name, offset);
    }

    // An enumeration whose names come from its converter.
    template <typename E, typename C>
    requires std::is_enum_v<E> MXMemberDeclaration Member(E C::*member, const char* name,
                                                          const MXEnumConverterBase* converter)
    {
        const uint32_t offset = Offset(member);
        m_Builder.AddMember(REFLECTED_ENUM, 0, nullptr, name, offset, sizeof(E), converter);
        return MXMemberDeclaration(m_Builder, name, offset);
    }

    // Embedded object, pointer and arrays with an explicitly given type object (for classes that are only
    // known by name here, or interfaces whose implementation is declared).
    template <typename U, typename C>
    MXMemberDeclaration Nested(U C::*member, const char* name, MXReflectedDataType* nestedType)
    {
        const uint32_t offset = Offset(member);
        m_Builder.AddMember(REFLECTED_NESTED, 0, nestedType, name, offset, sizeof(U), nullptr);
        return MXMemberDeclaration(m_Builder, name, offset);
    }
    template <typename U, typename C>
    MXMemberDeclaration Pointer(U* C::*member, const char* name, MXReflectedDataType* pointeeType)
    {
        const uint32_t offset = Offset(member);
        m_Builder.AddMemberPointer(pointeeType, name, offset, sizeof(U*));
        return MXMemberDeclaration(m_Builder, name, offset);
    }
    template <typename U, typename C>
    MXMemberDeclaration PointerArray(MXArray<U*> C::*member, const char* name,
                                     MXReflectedDataType* pointeeType)
    {
        const uint32_t offset = Offset(member);
        m_Builder.AddMemberArrayPointer(pointeeType, name, offset, sizeof(MXArray<U*>));
        return MXMemberDeclaration(m_Builder, name, offset);
    }
    template <typename E, typename C>
    MXMemberDeclaration Array(MXArray<E> C::*member, const char* name, eReflectedType elementType,
                              MXReflectedDataType* elementNestedType = nullptr)
    {
        const uint32_t offset = Offset(member);
        m_Builder.AddMember(REFLECTED_ARRAY, elementType, elementNestedType, name, offset, sizeof(MXArray<E>),
                            nullptr);
        // The elements' own size must match the element code as well.
        const uint32_t elementWidth = MXGetReflectedMemberWidth(elementType, 0, elementNestedType);
        if (!m_Builder.IsDeclarationSealed() && elementWidth != sizeof(E))
            MXFatal(
                "Reflection system - Elements of member '%s' of type '%i' expected to be size %i bytes but "
                "system would allocate %i bytes",
                name, static_cast<int>(elementType), static_cast<int>(sizeof(E)),
                static_cast<int>(elementWidth));
        return MXMemberDeclaration(m_Builder, name, offset);
    }
    // A pointer whose pointee type is read, object by object, from the earlier member `typeMemberName`.
    template <typename U, typename C>
    MXMemberDeclaration DynamicPointer(U* C::*member, const char* name, const char* typeMemberName)
    {
        const uint32_t offset = Offset(member);
        m_Builder.AddMemberDynamicRefTypePointer(name, typeMemberName, offset);
        return MXMemberDeclaration(m_Builder, name, offset);
    }

    // The name, GUID and local-index keys of an XRef class (T has m_strName and derives MXXRefObject<T>);
    // with `displayFormat` ("Tag: %s") the editor shows the object by its name.
    void XRefKeys(const char* displayFormat = nullptr)
    {
        MXMemberDeclaration name = Member(&T::m_strName, "m_strName");
        name.template With<MXAttribute_XRefKey>();
        if (displayFormat)
            name.template With<MXAttribute_DisplayNameFromMember>(displayFormat);
        Member(&T::m_XRefGUID, "m_XRefGUID").template With<MXAttribute_XRefKey>();
        Member(&T::m_ulLocalIndex, "m_ulLocalIndex")
            .template With<MXAttribute_XRefKey>()
            .template With<MXAttribute_NoSerialize>()
            .template With<MXAttribute_ReadOnly>()
            .template With<MXAttribute_HideInPropertyGrid>();
    }

    void TypeAttribute(MXAttribute* attribute) { m_Builder.AddAttributeType(attribute); }
    template <typename A, typename... Args> void TypeAttribute(Args&&... args)
    {
        TypeAttribute(new A(std::forward<Args>(args)...));
    }

private:
    template <typename U, typename C> static uint32_t Offset(U C::*member)
    {
        static_assert(std::is_base_of_v<C, T>,
                      "the member must belong to the declared class or a base of it");
        return static_cast<uint32_t>(MXGetMemberOffset<T>(member));
    }

    MXReflectedDataTypeBuilder& m_Builder;
};

// The declaration protocol of a class T: the first call prints the name, builds, seals and registers the
// type and caches it in `cache`; later calls return the cached type. The cache is set before any member
// is declared, so classes that point at each other terminate. Not thread-safe on its first call.
template <typename T, typename Constructor>
MXReflectedDataType* MXDeclareReflectedDataType(MXReflectedDataType*& cache, const char* name,
                                                void (*declareMembers)(MXReflectedTypeDeclaration<T>&))
{
    if (cache)
        return cache;
    std::fputs(name, stdout);
    std::fputs("\n", stdout);
    MXReflectedDataTypeBuilder builder(name, static_cast<uint32_t>(sizeof(T)), new Constructor());
    cache = builder.FetchDataType();
    if (!builder.IsDeclarationSealed())
    {
        MXReflectedTypeDeclaration<T> declaration(builder);
        declareMembers(declaration);
    }
    builder.SealDeclaration();
    MXReflectionInterface::GetInstance()->RegisterDataType(cache);
    return cache;
}

// A type known by name only until its declaration runs: size 0, no constructor, registered, unsealed.
MXReflectedDataType* MXForwardDeclareReflectedDataType(const char* name);

#define MX_IMPLEMENT_REFLECTED_TYPE_NAMED(Class, Name, Constructor, declaration)                             \
    MXReflectedDataType* Class::GetReflectedDataType()                                                       \
    {                                                                                                        \
        static MXReflectedDataType* s_pType = nullptr;                                                       \
        return MXDeclareReflectedDataType<Class, Constructor>(s_pType, Name,                                 \
                                                              &Class::DeclareReflectedMembers);              \
    }                                                                                                        \
    void Class::DeclareReflectedMembers([[maybe_unused]] MXReflectedTypeDeclaration<Class>& declaration)

#define MX_IMPLEMENT_REFLECTED_TYPE(Class, declaration)                                                      \
    MX_IMPLEMENT_REFLECTED_TYPE_NAMED(Class, #Class, MXReflectedDataTypeBuilder::ObjectConstructor<Class>,   \
                                      declaration)
// For classes with their own `void PostLoad()`.
#define MX_IMPLEMENT_REFLECTED_TYPE_WITH_POSTLOAD(Class, declaration)                                        \
    MX_IMPLEMENT_REFLECTED_TYPE_NAMED(                                                                       \
        Class, #Class, MXReflectedDataTypeBuilder::ObjectConstructorWithPost<Class>, declaration)

// Declares a member under its own name: MX_MEMBER(declaration, m_fRadius [, explicit code or converter]).
#define MX_MEMBER(declaration, member, ...)                                                                  \
    (declaration)                                                                                            \
        .Member(&std::remove_reference_t<decltype(declaration)>::tClass::member,                             \
                #member __VA_OPT__(, ) __VA_ARGS__)
