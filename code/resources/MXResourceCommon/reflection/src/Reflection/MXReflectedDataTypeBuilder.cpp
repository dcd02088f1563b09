/*
 * Turns a series of add calls into the member list of one reflected data type. The constructor
 * looks the type up by name or creates it, the add methods append members in call order, and
 * FetchDataType hands the result out. The plain-value methods funnel into AddMember, while the
 * pointer and array methods call it and then adjust the member it appended through LastMember.
 * Attributes come after the member they belong to. Once the type is sealed, adding members or
 * attributes has no effect, so a declaration that runs again leaves the finished layout alone.
 */
#include "Reflection/MXReflectedDataTypeBuilder.h"

#include "Foundation/MXError.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectedDataTypeImpl.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "Reflection/MXReflectionInterface.h"

#include <string_view>

// Takes ownership of objectConstructor: it ends up in the type or is deleted here, so the caller
// must not use it afterwards. A type found without a constructor is completed in place, which
// keeps pointers to it valid. For example, a type declared ahead with size 0 takes size 24 when a
// later builder brings a constructor and 24. Without a constructor the new size is ignored too.
MXReflectedDataTypeBuilder::MXReflectedDataTypeBuilder(
    const char* typeName, uint32_t objectSize, MXReflectedDataType::ObjectConstructorBase* objectConstructor)
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    m_pType = MXReflectionInterface::GetInstance()->FindDataType(typeName);
    if (m_pType)
    {
        if (!m_pType->m_pObjectConstructor && objectConstructor)
        {
            m_pType->m_pObjectConstructor = objectConstructor;
            m_pType->m_ulSize = objectSize;
        }
        else
        {
            // The type keeps the constructor it has.
            delete objectConstructor;
        }
        // A type that was already known needs no fetch, so the destructor accepts this builder
        // even if FetchDataType is not called.
        m_bFetched = 1;
    }
    else
    {
        m_pType = new MXReflectedDataTypeImpl(typeName, objectSize, objectConstructor);
        m_bFetched = 0;
    }
}

// A new type is held only by the builder until it is fetched, so dropping it unfetched is fatal.
// Destructors are noexcept by default; without noexcept(false), an exception leaving MXFatal would
// terminate the program.
MXReflectedDataTypeBuilder::~MXReflectedDataTypeBuilder() noexcept(false)
{
    if (!m_bFetched)
        MXFatal("Reflected data type '%s' has been constructed, but never fetched'", m_pType->GetName());
}

MXReflectedDataType* MXReflectedDataTypeBuilder::FetchDataType()
{
    m_bFetched = 1;
    return m_pType;
}

bool MXReflectedDataTypeBuilder::IsDeclarationSealed() const
{
    return m_pType->IsDeclarationSealed();
}

MXReflectedPrimitive* MXReflectedDataTypeBuilder::LastMember() const
{
    return m_pType->m_apMembers.empty() ? nullptr : m_pType->m_apMembers.back();
}

// Changes whichever member was appended last, so it has to follow directly after the call that
// added the boolean. With no members it does nothing.
void MXReflectedDataTypeBuilder::MarkLastMemberBoolean()
{
    if (MXReflectedPrimitive* member = LastMember())
        member->m_bBoolean = 1;
}

void MXReflectedDataTypeBuilder::AddMember(int32_t type, int32_t childType, MXReflectedDataType* nestedType,
                                           const char* name, uint32_t offset, uint32_t width,
                                           const MXEnumConverterBase* enumConverter)
{
    if (IsDeclarationSealed())
        return;
    // An embedded object at offset 0 shares its owner's address, which the archive's pointer table cannot
    // tell apart.
    if (type == REFLECTED_NESTED && offset == 0)
        MXWarning("Member %s of type %s may not get serialized correctly", name, m_pType->GetName());
    const uint32_t computed = MXGetReflectedMemberWidth(type, childType, nestedType);
    // The caller's width must agree with the width derived from the type codes. If the caller
    // passes 12 where the codes give 16, the declaration stops here, before a member with a wrong
    // extent is appended.
    if (computed != width)
        MXFatal(
            "Reflection system - Member '%s::%s' of type '%i' expected to be size %i bytes but system would "
            "allocate %i bytes",
            m_pType->GetName(), name, static_cast<int>(type), static_cast<int>(width),
            static_cast<int>(computed));
    auto* member = new MXReflectedPrimitive();
    member->m_strName = name;
    member->m_eType = static_cast<eReflectedType>(type);
    member->m_eChildType = static_cast<eReflectedType>(childType);
    member->m_ulOffset = offset;
    // Taken before the push_back below, so the index equals the member's position in the list: the
    // third member gets 2.
    member->m_ulMemberIndex = static_cast<uint32_t>(m_pType->m_apMembers.size());
    member->m_ulMemberSize = computed;
    member->m_pPointerType = nestedType;
    member->m_pEnumConverter = enumConverter;
    m_pType->m_apMembers.push_back(member);
}

void MXReflectedDataTypeBuilder::AddMemberPointer(MXReflectedDataType* pointeeType, const char* name,
                                                  uint32_t offset, uint32_t width)
{
    // AddMember checks the seal as well, but returning only there would let the LastMember lines
    // below overwrite a member of the sealed type.
    if (IsDeclarationSealed())
        return;
    if (!pointeeType)
        MXFatal("Reflection system - Member '%s::%s' requires valid pointer reflection type.",
                m_pType->GetName(), name);
    AddMember(REFLECTED_POINTER, 1, pointeeType, name, offset, width, nullptr);
    LastMember()->m_ulMemberSize = width;
    LastMember()->m_pPointerType = pointeeType;
}

void MXReflectedDataTypeBuilder::AddMemberDynamicRefTypePointer(const char* name, const char* typeMemberName,
                                                                uint32_t offset)
{
    if (IsDeclarationSealed())
        return;
    // Only the members declared so far are candidates: the type member must come first.
    const MXReflectedPrimitive* typeMember = nullptr;
    // A string_view must not be built from a null pointer, so null becomes empty text.
    const std::string_view wanted(typeMemberName ? typeMemberName : "");
    for (const MXReflectedPrimitive* member : m_pType->m_apMembers)
    {
        if (member->m_strName == wanted)
        {
            typeMember = member;
            break;
        }
    }
    if (!typeMember)
        MXFatal("Failed to find ref type member '%s' for dynamic refpointer '%s::%s'", typeMemberName,
                m_pType->GetName(), name);
    // The pointee type stays null because it is not fixed by the declaration; the member linked
    // below stands for it. That link survives growth of the list, since the vector holds pointers
    // to separately allocated members.
    AddMember(REFLECTED_POINTER, 1, nullptr, name, offset, 8, nullptr);
    LastMember()->m_pDynamicTypeMember = typeMember;
}

void MXReflectedDataTypeBuilder::AddMemberArrayPointer(MXReflectedDataType* pointeeType, const char* name,
                                                       uint32_t offset, uint32_t width)
{
    if (IsDeclarationSealed())
        return;
    if (!pointeeType)
        MXFatal("Reflection system - Member '%s::%s' requires valid pointer reflection type.",
                m_pType->GetName(), name);
    AddMember(REFLECTED_POINTER_ARRAY, 1, pointeeType, name, offset, width, nullptr);
    LastMember()->m_ulMemberSize = width;
    LastMember()->m_pPointerType = pointeeType;
}

void MXReflectedDataTypeBuilder::AddMemberArray(int32_t elementType, MXReflectedDataType* elementNestedType,
                                                const char* name, uint32_t offset, uint32_t width)
{
    if (IsDeclarationSealed())
        return;
    // The element's code travels as the child type. A null nested type is accepted here, unlike
    // for pointer arrays, because plain elements such as floats have none.
    AddMember(REFLECTED_ARRAY, elementType, elementNestedType, name, offset, width, nullptr);
    LastMember()->m_ulMemberSize = width;
}

// Takes ownership of the attribute: the matching member receives it, or it is deleted when the
// type is sealed. The member must already have been added.
void MXReflectedDataTypeBuilder::AddAttributeMember(const char* memberName, uint32_t offset,
                                                    MXAttribute* attribute)
{
    if (IsDeclarationSealed())
    {
        delete attribute;
        return;
    }
    if (!attribute)
        MXFatal("Reflection system - Member '%s::%s' requires valid attribute object.", m_pType->GetName(),
                memberName);
    for (MXReflectedPrimitive* member : m_pType->m_apMembers)
    {
        // The offset alone decides the match, and the first member at that offset wins; memberName
        // only appears in the error messages.
        if (member->m_ulOffset == offset)
        {
            member->AddAttribute(attribute);
            return;
        }
    }
    const MXTypeInfo* attributeType = attribute->GetType();
    MXFatal(
        "Reflection system - Member '%s::%s' not found and attribute of type '%s' could not yet be added.",
        m_pType->GetName(), memberName, attributeType ? attributeType->m_strName.c_str() : "");
}

void MXReflectedDataTypeBuilder::AddAttributeType(MXAttribute* attribute)
{
    if (IsDeclarationSealed())
    {
        delete attribute;
        return;
    }
    if (!attribute)
        MXFatal("Reflection system - Type '%s' requires valid attribute object.", m_pType->GetName());
    m_pType->AddAttribute(attribute);
}

void MXReflectedDataTypeBuilder::SealDeclaration()
{
    m_pType->SealDeclaration();
}

// This and the plain-value methods below need no seal check of their own, because they touch
// nothing after AddMember returns.
void MXReflectedDataTypeBuilder::AddMemberDynamicString(const char* name, uint32_t offset, uint32_t width)
{
    AddMember(REFLECTED_STRING, 0, nullptr, name, offset, width, nullptr);
}

void MXReflectedDataTypeBuilder::AddMemberUnsignedInt32(const char* name, uint32_t offset, uint32_t width)
{
    AddMember(REFLECTED_UINT32, 0, nullptr, name, offset, width, nullptr);
}

void MXReflectedDataTypeBuilder::AddMemberFloat(const char* name, uint32_t offset, uint32_t width)
{
    AddMember(REFLECTED_FLOAT, 0, nullptr, name, offset, width, nullptr);
}

void MXReflectedDataTypeBuilder::AddMemberUnsignedInt8(const char* name, uint32_t offset, uint32_t width)
{
    AddMember(REFLECTED_UINT8, 0, nullptr, name, offset, width, nullptr);
}

void MXReflectedDataTypeBuilder::AddMemberVector3(const char* name, uint32_t offset, uint32_t width)
{
    AddMember(REFLECTED_VECTOR3, 0, nullptr, name, offset, width, nullptr);
}

void MXReflectedDataTypeBuilder::AddMemberOpaquePointer(const char* name, uint32_t offset, uint32_t width)
{
    AddMember(REFLECTED_OPAQUE_POINTER, 0, nullptr, name, offset, width, nullptr);
}

void MXReflectedDataTypeBuilder::AddMemberGuid(const char* name, uint32_t offset, uint32_t width)
{
    AddMember(REFLECTED_GUID, 0, nullptr, name, offset, width, nullptr);
}

void MXReflectedDataTypeBuilder::AddMemberFloatArray(const char* name, uint32_t offset, uint32_t width)
{
    AddMemberArray(REFLECTED_FLOAT, nullptr, name, offset, width);
}

void MXReflectedDataTypeBuilder::AddMemberVector4Array(const char* name, uint32_t offset, uint32_t width)
{
    AddMemberArray(REFLECTED_VECTOR4, nullptr, name, offset, width);
}

// Gives other declarations a type to point at before its own members are declared. A new type
// starts with size 0 and no constructor, while a known one comes back unchanged.
MXReflectedDataType* MXForwardDeclareReflectedDataType(const char* name)
{
    MXReflectedDataTypeBuilder builder(name, 0, nullptr);
    MXReflectedDataType* type = builder.FetchDataType();
    MXReflectionInterface::GetInstance()->RegisterDataType(type);
    return type;
}
