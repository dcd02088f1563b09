// Reflected data types: the run-time description of a class's memory layout (name, size, object
// constructor, ordered members, attributes). Archives, copies, network encoding and value conversion walk
// objects only through these records: each member gives its type code, offset, width, child code and
// nested or pointee type, so no walker needs per-class code.
#pragma once

#include "Foundation/MXGuid.h"
#include "Reflection/MXArray.h"

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MXAttribute;
class MXTypeInfo;
class MXEnumConverterBase;
class MXReflectedDataType;
class MXReflectedArchiveContext;
struct MXArchiveReadCursor;
struct MXVector2;
struct MXVector3;
struct MXVector4;
template <typename T> class MXReflectedTypeDeclaration;

// In a reflected class: its declaration function and the member-declaring routine that a .cpp defines
// with MX_IMPLEMENT_REFLECTED_TYPE (MXReflectionDeclaration.h). Leaves access public.
#define MX_DECLARE_REFLECTED_TYPE(Class)                                                                     \
public:                                                                                                      \
    using tReflectedSelf = Class;                                                                            \
    static MXReflectedDataType* GetReflectedDataType();                                                      \
    static void DeclareReflectedMembers(MXReflectedTypeDeclaration<Class>& declaration);

// Primitive type codes of members; the width of each is fixed by MXGetReflectedMemberWidth.
enum eReflectedType : int32_t
{
    REFLECTED_NESTED = 1,        // embedded object of the nested type
    REFLECTED_STRING = 2,        // std::string
    REFLECTED_STATIC_STRING = 3, // char[8], NUL-terminated
    REFLECTED_ENUM = 4,          // 32-bit enumerator
    REFLECTED_FLOAT = 5,
    REFLECTED_DOUBLE = 6,
    REFLECTED_VECTOR2 = 7, // 2 floats
    REFLECTED_VECTOR3 = 8, // 3 floats
    REFLECTED_VECTOR4 = 9, // 4 floats
    REFLECTED_COLOR = 10,  // 4 unsigned bytes
    REFLECTED_INT8 = 11,
    REFLECTED_UINT8 = 12, // also every bool
    REFLECTED_INT16 = 13,
    REFLECTED_UINT16 = 14,
    REFLECTED_INT32 = 15,
    REFLECTED_UINT32 = 16,
    REFLECTED_INT64 = 17,
    REFLECTED_UINT64 = 18,
    REFLECTED_POINTER = 19,        // pointer to an object of the pointee type
    REFLECTED_SIZED_AS_CHILD = 20, // a value of the child code
    REFLECTED_ARRAY = 21,          // MXArray of values of the child code (child 1: nested objects)
    REFLECTED_POINTER_ARRAY = 22,  // MXArray of pointers to objects of the pointee type
    REFLECTED_OPAQUE_POINTER = 23, // never followed, copied or stored
    REFLECTED_GUID = 24,           // MXGuid
    REFLECTED_WIDE_STRING = 25,    // std::u16string
    REFLECTED_PLAIN8 = 26,         // 8 bytes nobody interprets
    REFLECTED_NONE = 27,           // child code of a member that has none
};

// The four container widths are those of the containers reflected members use here.
static_assert(sizeof(std::string) == 32 && sizeof(std::u16string) == 32 && sizeof(MXArrayBase) == 32);
static_assert(sizeof(MXGuid) == 16 && sizeof(void*) == 8 && sizeof(eReflectedType) == 4);

// Byte offset of a data member of C (a member of a base class of C included). The Itanium C++ ABI, which
// every compiler of this platform follows, represents a data member pointer as exactly that offset.
template <typename C, typename U, typename B> std::ptrdiff_t MXGetMemberOffset(U B::*member)
{
    U C::*inClass = member;
    static_assert(sizeof(inClass) == sizeof(std::ptrdiff_t));
    return std::bit_cast<std::ptrdiff_t>(inClass);
}

// Width of a member of `type`: the nested type's size for code 1, the child code's width for code 20,
// the fixed table width otherwise, 0 for codes outside 1 to 26.
uint32_t MXGetReflectedMemberWidth(int32_t type, int32_t childType, const MXReflectedDataType* nestedType);

// One member of a reflected data type; owned by its type together with its attributes.
class MXReflectedPrimitive
{
    MX_DECLARE_REFLECTED_TYPE(MXReflectedPrimitive)

    MXReflectedPrimitive();
    virtual ~MXReflectedPrimitive();
    MXReflectedPrimitive(const MXReflectedPrimitive&) = delete;
    MXReflectedPrimitive& operator=(const MXReflectedPrimitive&) = delete;

    const char* GetName() const { return m_strName.c_str(); }
    std::byte* GetAddress(void* object) const { return static_cast<std::byte*>(object) + m_ulOffset; }
    const std::byte* GetAddress(const void* object) const
    {
        return static_cast<const std::byte*>(object) + m_ulOffset;
    }

    // The pointee type for this object: read from the dynamic type member when there is one and an
    // object is given, else the declared type.
    MXReflectedDataType* GetPointerType(const void* object) const;

    // First attribute, in attachment order, of this class or a class derived from it.
    MXAttribute* GetAttribute(const MXTypeInfo* attributeClass) const;
    template <typename A> A* GetAttribute() const
    {
        return static_cast<A*>(GetAttribute(*A::GetStaticType()));
    }
    template <typename A> bool HasAttribute() const { return GetAttribute(*A::GetStaticType()) != nullptr; }
    void AddAttribute(MXAttribute* attribute);
    const std::vector<MXAttribute*>& GetAttributes() const { return m_apAttributes; }

    // Value conversions (MXRelfectedDataTypeConverter.cpp). `value` points at a value of this member's own
    // code. When that code already has the requested form the value itself is returned (and copied into
    // `out` when given); otherwise null is returned and the converted value written into `out`, if any.
    // A code without a defined conversion is fatal.
    const std::string* GetAsDynamicString(const void* value, std::string* out) const;
    const char* GetAsStaticString(const void* value, char* out) const;
    const std::u16string* GetAsDynamicWString(const void* value, std::u16string* out) const;
    const char16_t* GetAsStaticWString(const void* value) const;
    const float* GetAsFloat(const void* value, float* out) const;
    const double* GetAsDouble(const void* value, double* out) const;
    const MXVector2* GetAsVector2(const void* value, MXVector2* out) const;
    const MXVector3* GetAsVector3(const void* value, MXVector3* out) const;
    const MXVector4* GetAsVector4(const void* value, MXVector4* out) const;
    // Four bytes: red, green, blue, alpha.
    const uint8_t* GetAsColor(const void* value, uint8_t* out) const;
    const int8_t* GetAsSignedInt8(const void* value, int8_t* out) const;
    const uint8_t* GetAsUnsignedInt8(const void* value, uint8_t* out) const;
    const int16_t* GetAsSignedInt16(const void* value, int16_t* out) const;
    const uint16_t* GetAsUnsignedInt16(const void* value, uint16_t* out) const;
    const int32_t* GetAsSignedInt32(const void* value, int32_t* out) const;
    const uint32_t* GetAsUnsignedInt32(const void* value, uint32_t* out) const;
    const int64_t* GetAsSignedInt64(const void* value, int64_t* out) const;
    const uint64_t* GetAsUnsignedInt64(const void* value, uint64_t* out) const;
    const MXGuid* GetAsGuid(const void* value, MXGuid* out) const;
    // Decodes this stored member's next value from an archive record (MXReflectionArchiveReader.cpp).
    const void* CreateNativeObjectFromArchive(MXReflectedArchiveContext& context, MXArchiveReadCursor& cursor,
                                              bool skipWholeArrays) const;

    std::string m_strName;
    eReflectedType m_eType = REFLECTED_NONE;
    eReflectedType m_eChildType = REFLECTED_NONE;
    uint32_t m_ulOffset = 0;
    uint32_t m_ulMemberIndex = 0;
    uint32_t m_ulMemberSize = 0;
    const MXEnumConverterBase* m_pEnumConverter = nullptr; // not owned
    uint8_t m_bSerialized = 1;
    // A bool (or an array of bools) under code REFLECTED_UINT8: a stored byte other than 0 or 1 is read as
    // true, for any other byte in a bool is no value the language allows.
    uint8_t m_bBoolean = 0;
    int32_t m_iDirtyIndex = -1;
    MXReflectedDataType* m_pPointerType = nullptr;
    const MXReflectedPrimitive* m_pDynamicTypeMember = nullptr;

private:
    std::vector<MXAttribute*> m_apAttributes; // owned
};

struct MXCloneSteps;

class MXReflectedDataType
{
public:
    // Factory of one type's instances. Storage comes from the C++ heap.
    class ObjectConstructorBase
    {
    public:
        virtual ~ObjectConstructorBase() = default;
        virtual void* CreateZeroed() = 0;
        // Every byte 0xCD before construction: shows members the constructor leaves unset.
        virtual void* CreateFilled() = 0;
        virtual void Destroy(void* object) = 0;
        virtual void ConstructInPlace(void* storage) = 0;
        virtual void PostLoad(void*) {}
        virtual bool HasPostLoad() { return false; }
    };

    MXReflectedDataType();
    virtual ~MXReflectedDataType();
    MXReflectedDataType(const MXReflectedDataType&) = delete;
    MXReflectedDataType& operator=(const MXReflectedDataType&) = delete;

    virtual const char* GetName() const = 0;
    virtual const char* GetTypeName() const = 0;
    virtual uint32_t GetSize() const = 0;
    virtual uint32_t GetMemberCount() const = 0;
    virtual MXReflectedPrimitive* GetMemberInfo(uint32_t index) const = 0;
    virtual int32_t FindMemberIndex(const char* name) const = 0;
    virtual ObjectConstructorBase* GetObjectConstructor() const = 0;
    virtual bool IsDeclarationSealed() const = 0;
    virtual void SealDeclaration() = 0;
    virtual void AddAttribute(MXAttribute* attribute) = 0;
    virtual MXAttribute* GetAttribute(const MXTypeInfo* attributeClass) const = 0;
    virtual bool IsRemoved() const = 0;
    virtual void MarkRemoved() = 0;
    virtual bool IsXRefType() const = 0;
    virtual void GetDisplayName(std::string& out, const void* object) const = 0;
    // Points into the object; "" for a null object or a type without a name key.
    virtual const char* GetXRefName(const void* object) const = 0;
    virtual bool GetXRefGUID(MXGuid& out, const void* object) const = 0;
    virtual bool ValidateDefaultObject(std::string& errorText) const = 0;

    template <typename A> A* GetAttribute() const
    {
        return static_cast<A*>(GetAttribute(*A::GetStaticType()));
    }

    // Writes an XRef object's container position into its local-index member.
    void SetXRefIndex(void* object, int32_t index) const;
    // Reads it back; -1 for types without a local-index member.
    int32_t GetXRefIndex(const void* object) const;

    // True when no member that a network comparison looks at differs (embedded objects recursively).
    bool CompareMembers(const void* first, const void* second) const;

    const MXArray<MXReflectedPrimitive*>& GetMembers() const { return m_apMembers; }
    const std::vector<MXAttribute*>& GetTypeAttributes() const { return m_apTypeAttributes; }
    const MXReflectedPrimitive* GetXRefNameMember() const { return m_pXRefNameMember; }
    const MXReflectedPrimitive* GetXRefGUIDMember() const { return m_pXRefGUIDMember; }
    const MXReflectedPrimitive* GetDirtyMaskMember() const { return m_pDirtyMaskMember; }
    // The change bits of the members a network update always carries (MXAttribute_NoParticialUpdateCheck).
    uint32_t GetAlwaysSentMask() const { return m_ulAlwaysSentMask; }
    int32_t GetLocalIndexOffset() const { return m_iLocalIndexOffset; }
    int32_t GetXRefTableIndex() const { return m_iXRefTableIndex; }
    // Changes whenever an object of this type registers or leaves the XRef table, so an index a caller
    // builds over the registered objects knows when to rebuild (any thread).
    uint32_t GetXRefGeneration() const { return m_uiXRefGeneration.load(std::memory_order_acquire); }
    uint16_t GetNetworkTypeIndex() const { return m_usNetworkTypeIndex; }

protected:
    friend class MXReflectedDataTypeBuilder;
    friend class MXReflectionSystem;

    const MXReflectedPrimitive* m_pXRefNameMember = nullptr;
    const MXReflectedPrimitive* m_pXRefGUIDMember = nullptr;
    const MXReflectedPrimitive* m_pDirtyMaskMember = nullptr;
    uint32_t m_ulAlwaysSentMask = 0;
    uint16_t m_usNetworkTypeIndex = 0xFFFF;
    std::vector<MXAttribute*> m_apTypeAttributes; // owned
    uint32_t m_ulSize = 0;
    std::string m_strName;
    MXArray<MXReflectedPrimitive*> m_apMembers;            // owned
    ObjectConstructorBase* m_pObjectConstructor = nullptr; // owned
    int32_t m_iXRefTableIndex = -1;
    uint8_t m_bSealed = 0;
    uint8_t m_bXRefType = 0;
    uint8_t m_bRemoved = 0;
    int32_t m_iLocalIndexOffset = -1;

private:
    // Built by the first clone of the sealed type, owned here (MXClone.cpp).
    friend const MXCloneSteps& MXGetCloneSteps(const MXReflectedDataType& type, MXCloneSteps& unsealed);
    mutable std::atomic<MXCloneSteps*> m_pCloneSteps{nullptr};
    mutable std::atomic<uint32_t> m_uiXRefGeneration{0};
};
