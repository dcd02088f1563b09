// The one implementation of MXReflectedDataType. It is itself a reflected class (the core type): archives
// describe every other type with objects of this class and of MXReflectedPrimitive.
#pragma once

#include "Reflection/MXReflectedDataType.h"

class MXReflectedDataTypeImpl final : public MXReflectedDataType
{
    MX_DECLARE_REFLECTED_TYPE(MXReflectedDataTypeImpl)

    explicit MXReflectedDataTypeImpl(const char* name = "", uint32_t size = 0,
                                     ObjectConstructorBase* objectConstructor = nullptr);
    ~MXReflectedDataTypeImpl() override = default;

    const char* GetName() const override { return m_strName.c_str(); }
    const char* GetTypeName() const override { return m_strName.c_str(); }
    uint32_t GetSize() const override { return m_ulSize; }
    uint32_t GetMemberCount() const override { return static_cast<uint32_t>(m_apMembers.size()); }
    MXReflectedPrimitive* GetMemberInfo(uint32_t index) const override;
    int32_t FindMemberIndex(const char* name) const override;
    ObjectConstructorBase* GetObjectConstructor() const override { return m_pObjectConstructor; }
    bool IsDeclarationSealed() const override { return m_bSealed != 0; }
    void SealDeclaration() override;
    void AddAttribute(MXAttribute* attribute) override;
    MXAttribute* GetAttribute(const MXTypeInfo* attributeClass) const override;
    using MXReflectedDataType::GetAttribute;
    bool IsRemoved() const override { return m_bRemoved != 0; }
    void MarkRemoved() override { m_bRemoved = 1; }
    bool IsXRefType() const override { return m_bXRefType != 0; }
    void GetDisplayName(std::string& out, const void* object) const override;
    const char* GetXRefName(const void* object) const override;
    bool GetXRefGUID(MXGuid& out, const void* object) const override;
    bool ValidateDefaultObject(std::string& errorText) const override;

private:
    // The first key members of each kind (lookups read them per object); found again while unsealed.
    const MXReflectedPrimitive* FirstKey(eReflectedType type) const;
    const MXReflectedPrimitive* m_pFirstNameKey = nullptr;
    const MXReflectedPrimitive* m_pFirstGUIDKey = nullptr;
};
