/*
 * Reads selected fields out of attribute and meta upgrade objects by looking up their members by
 * name in the reflected type data. GHNamedField finds and checks a member, and GHNamedFieldValue
 * copies its value out of an object. Attribute members are resolved once into a shared layout,
 * whereas meta upgrade members are looked up on each read. A null object yields default values
 * without touching the type data; for other objects the type must already be declared, or the
 * lookup ends in MXFatal.
 */
#include "GHAttributeFields.h"

#include "Foundation/MXError.h"
#include "Reflection/MXReflectedDataType.h"
#include "codelib/GHReflection.h"

#include <cstring>
#include <mutex>

namespace
{
// A member of a named type, checked against the kind the reader expects. Objects of the type only exist
// once it is declared, so reading one earlier, or a declaration that lacks the member, is our fault.
const MXReflectedPrimitive* GHNamedField(const MXReflectedDataType* type, const char* name,
                                         eReflectedType code)
{
    if (!type || !type->IsDeclarationSealed())
        MXFatal("Member '%s' read before its type was declared", name);
    const int32_t index = type->FindMemberIndex(name);
    const MXReflectedPrimitive* member =
        index < 0 ? nullptr : type->GetMemberInfo(static_cast<uint32_t>(index));
    // A request for REFLECTED_INT32 also accepts enum and uint32 members, which is how
    // m_uiMaxPicks can be read with that code. Other kinds have to match exactly.
    const bool isInteger = code == REFLECTED_INT32 && member &&
                           (member->m_eType == REFLECTED_ENUM || member->m_eType == REFLECTED_UINT32);
    if (!member || (member->m_eType != code && !isInteger))
        MXFatal("Type '%s' lacks member '%s' of the expected kind", type->GetName(), name);
    return member;
}

// The number of bytes copied comes from T, not from the member, so the caller has to choose a T of
// the member's width. Strings take their own branch because a std::string cannot be duplicated by
// copying its bytes.
template <typename T> T GHNamedFieldValue(const void* object, const MXReflectedPrimitive* member)
{
    if constexpr (std::is_same_v<T, std::string>)
        return *reinterpret_cast<const std::string*>(member->GetAddress(object));
    else
    {
        T value{};
        std::memcpy(&value, member->GetAddress(object), sizeof(T));
        return value;
    }
}

template <typename T>
T GHReadNamedField(const void* object, const char* typeName, const char* name, eReflectedType code)
{
    // Tested before the type lookup, so a null object is accepted even while the type is still
    // undeclared.
    if (!object)
        return T{};
    return GHNamedFieldValue<T>(object, GHNamedField(GHTypeByName(typeName), name, code));
}

// Holds descriptions of where the members are, not values, so one layout serves every attribute
// object.
struct tGHAttributeLayout
{
    const MXReflectedPrimitive* m_pType = nullptr;
    const MXReflectedPrimitive* m_pValue = nullptr;
    const MXReflectedPrimitive* m_pSecondValue = nullptr;
    const MXReflectedPrimitive* m_pProjectileType = nullptr;
    const MXReflectedPrimitive* m_pEffect = nullptr;
    const MXReflectedPrimitive* m_pForceClass = nullptr;
    const MXReflectedPrimitive* m_pOverdriveMode = nullptr;
    const MXReflectedPrimitive* m_pArmorAbility = nullptr;
    const MXReflectedPrimitive* m_pPattern = nullptr;
};

// Shots read attributes often: their member positions are looked up once.
const tGHAttributeLayout& GHAttributeLayout()
{
    static tGHAttributeLayout s_Layout;
    static std::once_flag s_Once;
    // Threads that arrive during the first call wait until the layout is complete; afterwards it
    // is only read. The attribute type has to be declared before that first call.
    std::call_once(s_Once,
                   []
                   {
                       const MXReflectedDataType* type = GHTypeByName("GHEquipmentAttribute");
                       s_Layout.m_pType = GHNamedField(type, "m_eType", REFLECTED_INT32);
                       s_Layout.m_pValue = GHNamedField(type, "m_fValue", REFLECTED_FLOAT);
                       s_Layout.m_pSecondValue = GHNamedField(type, "m_fSecondValue", REFLECTED_FLOAT);
                       s_Layout.m_pProjectileType = GHNamedField(type, "m_eProjectileType", REFLECTED_INT32);
                       s_Layout.m_pEffect = GHNamedField(type, "m_eEffect", REFLECTED_INT32);
                       s_Layout.m_pForceClass = GHNamedField(type, "m_eForceClass", REFLECTED_INT32);
                       s_Layout.m_pOverdriveMode = GHNamedField(type, "m_eOverdriveMode", REFLECTED_INT32);
                       s_Layout.m_pArmorAbility = GHNamedField(type, "m_eArmorAbility", REFLECTED_INT32);
                       s_Layout.m_pPattern = GHNamedField(type, "m_pPattern", REFLECTED_POINTER);
                   });
    return s_Layout;
}

constexpr const char* kGHMetaUpgradeType = "GHProjectData_MetaUpgrade";
} // namespace

tGHAttributeFields GHReadAttributeFields(const GHEquipmentAttribute* attribute)
{
    // For a null attribute the defaults are returned before the layout is requested, so this path
    // does not need the type to be declared.
    tGHAttributeFields fields;
    if (!attribute)
        return fields;
    const tGHAttributeLayout& layout = GHAttributeLayout();
    fields.m_eType = GHNamedFieldValue<int32_t>(attribute, layout.m_pType);
    fields.m_fValue = GHNamedFieldValue<float>(attribute, layout.m_pValue);
    fields.m_fSecondValue = GHNamedFieldValue<float>(attribute, layout.m_pSecondValue);
    fields.m_eProjectileType = GHNamedFieldValue<int32_t>(attribute, layout.m_pProjectileType);
    fields.m_eEffect = GHNamedFieldValue<int32_t>(attribute, layout.m_pEffect);
    fields.m_eForceClass = GHNamedFieldValue<int32_t>(attribute, layout.m_pForceClass);
    fields.m_eOverdriveMode = GHNamedFieldValue<int32_t>(attribute, layout.m_pOverdriveMode);
    fields.m_eArmorAbility = GHNamedFieldValue<int32_t>(attribute, layout.m_pArmorAbility);
    fields.m_pPattern = GHNamedFieldValue<GHProjectData_ShotPattern*>(attribute, layout.m_pPattern);
    return fields;
}

bool GHIsProcEffect(int32_t effect)
{
    // Both ends of the range count: 2 and 5 are proc effects, 6 to 10 are not, and 11 is.
    return (effect >= 2 && effect <= 5) || effect == 11;
}

uint32_t GHMetaUpgradeMaxPicks(const GHProjectData_MetaUpgrade* upgrade)
{
    return GHReadNamedField<uint32_t>(upgrade, kGHMetaUpgradeType, "m_uiMaxPicks", REFLECTED_INT32);
}

// Reads through two levels: the first member gives the position of the embedded part and, in
// m_pPointerType, the type in which the second member is looked up.
int32_t GHMetaUpgradePatternOverride(const GHProjectData_MetaUpgrade* upgrade)
{
    if (!upgrade)
        return 0;
    // The primary-weapon part is embedded in the meta upgrade.
    const MXReflectedPrimitive* member =
        GHNamedField(GHTypeByName(kGHMetaUpgradeType), "m_pMajorPrimaryWeapon", REFLECTED_NESTED);
    const MXReflectedPrimitive* kind =
        GHNamedField(member->m_pPointerType, "m_ePatternOverrideType", REFLECTED_INT32);
    // The second member's position is relative to the embedded part, so its address is taken from
    // the part. Starting from the upgrade itself would read unrelated bytes.
    return GHNamedFieldValue<int32_t>(member->GetAddress(upgrade), kind);
}

// Returns a copy, so the text stays valid independently of the upgrade; a null upgrade gives an
// empty string.
std::string GHMetaUpgradeName(const GHProjectData_MetaUpgrade* upgrade)
{
    return GHReadNamedField<std::string>(upgrade, kGHMetaUpgradeType, "m_strName", REFLECTED_STRING);
}

std::string GHMetaUpgradeStory(const GHProjectData_MetaUpgrade* upgrade)
{
    return GHReadNamedField<std::string>(upgrade, kGHMetaUpgradeType, "m_strStoryContents", REFLECTED_STRING);
}
