// The builder a declaration uses to describe a class once: it finds or creates the type by name, appends
// members (checking each declared width against the type code), attaches attributes and seals the type.
// Classes normally declare through MXReflectionDeclaration.h, which fills in offsets, widths and codes.
#pragma once

#include "Reflection/MXReflectedDataType.h"

#include <cstring>
#include <new>
#include <type_traits>

class MXReflectedDataTypeBuilder
{
public:
    template <typename T> class ObjectConstructor;
    template <typename T> class ObjectConstructorWithPost;

    // Takes the constructor: the type adopts it when it has none yet, otherwise it is deleted.
    MXReflectedDataTypeBuilder(const char* typeName, uint32_t objectSize,
                               MXReflectedDataType::ObjectConstructorBase* objectConstructor);
    // Fatal for a type this builder created and nobody fetched (thrown to the caller with the exception
    // setting on).
    ~MXReflectedDataTypeBuilder() noexcept(false);
    MXReflectedDataTypeBuilder(const MXReflectedDataTypeBuilder&) = delete;
    MXReflectedDataTypeBuilder& operator=(const MXReflectedDataTypeBuilder&) = delete;

    MXReflectedDataType* FetchDataType();
    bool IsDeclarationSealed() const;

    // The add operations do nothing on a sealed type; an attribute handed to them is then deleted.
    void AddMember(int32_t type, int32_t childType, MXReflectedDataType* nestedType, const char* name,
                   uint32_t offset, uint32_t width, const MXEnumConverterBase* enumConverter);
    void AddMemberPointer(MXReflectedDataType* pointeeType, const char* name, uint32_t offset,
                          uint32_t width);
    // The pointee's type is read per object from the earlier member `typeMemberName` (code 19 or 23).
    void AddMemberDynamicRefTypePointer(const char* name, const char* typeMemberName, uint32_t offset);
    void AddMemberArrayPointer(MXReflectedDataType* pointeeType, const char* name, uint32_t offset,
                               uint32_t width);
    void AddMemberArray(int32_t elementType, MXReflectedDataType* elementNestedType, const char* name,
                        uint32_t offset, uint32_t width);
    // Attaches to the first member at that offset; the name serves messages only.
    void AddAttributeMember(const char* memberName, uint32_t offset, MXAttribute* attribute);
    void AddAttributeType(MXAttribute* attribute);
    void SealDeclaration();

    void AddMemberDynamicString(const char* name, uint32_t offset, uint32_t width);
    void AddMemberUnsignedInt32(const char* name, uint32_t offset, uint32_t width);
    void AddMemberFloat(const char* name, uint32_t offset, uint32_t width);
    void AddMemberUnsignedInt8(const char* name, uint32_t offset, uint32_t width);
    void AddMemberVector3(const char* name, uint32_t offset, uint32_t width);
    void AddMemberOpaquePointer(const char* name, uint32_t offset, uint32_t width);
    void AddMemberGuid(const char* name, uint32_t offset, uint32_t width);
    void AddMemberFloatArray(const char* name, uint32_t offset, uint32_t width);
    void AddMemberVector4Array(const char* name, uint32_t offset, uint32_t width);

    // The member added last holds bools (see MXReflectedPrimitive::m_bBoolean).
    void MarkLastMemberBoolean();

private:
    MXReflectedPrimitive* LastMember() const;

    MXReflectedDataType* m_pType;
    uint8_t m_bFetched;
};

namespace mx_detail
{
// New storage for T with every byte set to `fill`, then T default-initialised in it, so members the
// constructor leaves alone keep the fill.
template <typename T> void* CreateReflectedObject(int fill)
{
    if constexpr (std::is_abstract_v<T>)
    {
        return nullptr;
    }
    else
    {
        void* storage = alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__
                            ? ::operator new(sizeof(T), std::align_val_t(alignof(T)))
                            : ::operator new(sizeof(T));
        std::memset(storage, fill, sizeof(T));
        // The fill must stay visible to the constructor: keep the optimiser from treating the bytes of an
        // object not yet alive as dead stores.
        asm volatile("" : : "r"(storage) : "memory");
        return ::new (storage) T;
    }
}
} // namespace mx_detail

template <typename T>
class MXReflectedDataTypeBuilder::ObjectConstructor : public MXReflectedDataType::ObjectConstructorBase
{
public:
    void* CreateZeroed() override { return mx_detail::CreateReflectedObject<T>(0); }
    void* CreateFilled() override { return mx_detail::CreateReflectedObject<T>(0xCD); }
    // Matches CreateZeroed and plain `new T`: both use the global allocation functions.
    void Destroy(void* object) override
    {
        if constexpr (!std::is_abstract_v<T> || std::has_virtual_destructor_v<T>)
            delete static_cast<T*>(object);
    }
    void ConstructInPlace(void* storage) override
    {
        if constexpr (!std::is_abstract_v<T>)
        {
            if (storage)
                ::new (storage) T;
        }
    }
};

// For classes with their own `void PostLoad()`, run after loading and reference patching.
template <typename T>
class MXReflectedDataTypeBuilder::ObjectConstructorWithPost
    : public MXReflectedDataTypeBuilder::ObjectConstructor<T>
{
public:
    void PostLoad(void* object) override
    {
        if (object)
            static_cast<T*>(object)->PostLoad();
    }
    bool HasPostLoad() override { return true; }
};
