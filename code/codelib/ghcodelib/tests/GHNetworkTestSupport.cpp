#include "GHNetworkTestSupport.h"

#include "Geometry/MXVector2.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXAttributes.h"

#include <cstring>
#include <string>

MXReflectionInterface* GHTestReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return MXReflectionInterface::GetInstance();
}

void GHInstallHostTypeTable()
{
    MXReflectionInterface* reflection = GHTestReflection();
    std::vector<MXReflectedDataType*> types;
    reflection->GetDataTypesWithAttribute(types, *MXAttribute_Network::GetStaticType());
    std::vector<tNetworkTypeRecord> records;
    for (MXReflectedDataType* type : types)
        records.emplace_back().m_pType = type;
    reflection->SetNetworkTypeTable(records);
}

std::vector<uint8_t> GHEncode(const void* object, MXReflectedDataType* type)
{
    MXIOStream_MemoryDynamic stream;
    GHTestReflection()->SerializeNetwork(&stream, object, type, true);
    return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

void* GHDecode(const std::vector<uint8_t>& bytes, MXReflectedDataType** type)
{
    MXIOStream_MemoryDynamic stream;
    stream.Write(bytes.data(), bytes.size());
    stream.Seek(0);
    return GHTestReflection()->DeserializeNetwork(&stream, nullptr, nullptr, type, true);
}

void GHFillMembers(void* object, MXReflectedDataType* type, uint32_t seed)
{
    for (const MXReflectedPrimitive* member : type->GetMembers())
    {
        std::byte* at = member->GetAddress(object);
        const uint32_t value = seed * 131u + member->m_ulMemberIndex * 7u + 1u;
        switch (member->m_eType)
        {
        case REFLECTED_UINT8:
        {
            // Flags are bools: only 0 and 1 are values.
            const uint8_t flag = 1;
            std::memcpy(at, &flag, 1);
            break;
        }
        case REFLECTED_ENUM:
        {
            const int32_t enumerator = 1 + static_cast<int32_t>(value % 2);
            std::memcpy(at, &enumerator, 4);
            break;
        }
        case REFLECTED_FLOAT:
        case REFLECTED_VECTOR2:
        case REFLECTED_VECTOR3:
        case REFLECTED_VECTOR4:
            for (uint32_t i = 0; i < member->m_ulMemberSize / 4; ++i)
            {
                const float component = static_cast<float>(value + i) * 0.5f;
                std::memcpy(at + i * 4, &component, 4);
            }
            break;
        case REFLECTED_INT8:
        case REFLECTED_INT16:
        case REFLECTED_UINT16:
        case REFLECTED_INT32:
        case REFLECTED_UINT32:
        case REFLECTED_INT64:
        case REFLECTED_UINT64:
            for (uint32_t i = 0; i < member->m_ulMemberSize; ++i)
                at[i] = static_cast<std::byte>((value >> (i % 4 * 8)) + i);
            break;
        case REFLECTED_STRING:
            *reinterpret_cast<std::string*>(at) = "text " + std::to_string(value);
            break;
        case REFLECTED_ARRAY:
            switch (member->m_eChildType)
            {
            case REFLECTED_STRING:
                *reinterpret_cast<MXArray<std::string>*>(at) = {"part " + std::to_string(value), "second"};
                break;
            case REFLECTED_VECTOR2:
                *reinterpret_cast<MXArray<MXVector2>*>(at) = {MXVector2(1.0f, 2.0f),
                                                              MXVector2(static_cast<float>(value), 4.0f)};
                break;
            case REFLECTED_UINT8:
                *reinterpret_cast<MXArray<uint8_t>*>(at) = {1, 0, static_cast<uint8_t>(value)};
                break;
            case REFLECTED_UINT32:
                *reinterpret_cast<MXArray<uint32_t>*>(at) = {value, 2, 3};
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
}

namespace
{
bool GHSameValue(const std::byte* first, const std::byte* second, int32_t code, uint32_t width,
                 MXReflectedDataType* nested)
{
    switch (code)
    {
    case REFLECTED_NESTED:
        return GHDeepEqual(first, second, nested);
    case REFLECTED_STRING:
        return *reinterpret_cast<const std::string*>(first) == *reinterpret_cast<const std::string*>(second);
    case REFLECTED_WIDE_STRING:
        return *reinterpret_cast<const std::u16string*>(first) ==
               *reinterpret_cast<const std::u16string*>(second);
    default:
        return std::memcmp(first, second, width) == 0;
    }
}

bool GHSamePointee(const void* first, const void* second, MXReflectedDataType* type, bool isXRef)
{
    if (isXRef || !first || !second)
        return first == second;
    return GHDeepEqual(first, second, type);
}
} // namespace

bool GHDeepEqual(const void* first, const void* second, MXReflectedDataType* type)
{
    for (const MXReflectedPrimitive* member : type->GetMembers())
    {
        if (!member->m_bSerialized)
            continue;
        const std::byte* a = member->GetAddress(first);
        const std::byte* b = member->GetAddress(second);
        const bool isXRef = member->HasAttribute<MXAttribute_XRef>();
        bool same = true;
        switch (member->m_eType)
        {
        case REFLECTED_POINTER:
            same = GHSamePointee(*reinterpret_cast<void* const*>(a), *reinterpret_cast<void* const*>(b),
                                 member->m_pPointerType, isXRef);
            break;
        case REFLECTED_POINTER_ARRAY:
        case REFLECTED_ARRAY:
        {
            const auto& arrayA = *reinterpret_cast<const MXArrayBase*>(a);
            const auto& arrayB = *reinterpret_cast<const MXArrayBase*>(b);
            same = arrayA.GetCount() == arrayB.GetCount();
            for (std::size_t i = 0; same && i < arrayA.GetCount(); ++i)
            {
                const auto* elementA = static_cast<const std::byte*>(arrayA.GetElement(i));
                const auto* elementB = static_cast<const std::byte*>(arrayB.GetElement(i));
                if (member->m_eType == REFLECTED_POINTER_ARRAY)
                    same = GHSamePointee(*reinterpret_cast<void* const*>(elementA),
                                         *reinterpret_cast<void* const*>(elementB), member->m_pPointerType,
                                         isXRef);
                else
                    same = GHSameValue(elementA, elementB, member->m_eChildType, arrayA.GetElementSize(),
                                       member->m_pPointerType);
            }
            break;
        }
        case REFLECTED_OPAQUE_POINTER:
            break;
        default:
            same = GHSameValue(a, b, member->m_eType, member->m_ulMemberSize, member->m_pPointerType);
            break;
        }
        if (!same)
            return false;
    }
    return true;
}

std::vector<std::string> GHMemberNames(MXReflectedDataType* type)
{
    std::vector<std::string> names;
    for (const MXReflectedPrimitive* member : type->GetMembers())
        names.emplace_back(member->GetName());
    return names;
}

std::vector<uint8_t> GHArchive(const void* object, MXReflectedDataType* type)
{
    MXIOStream_MemoryDynamic stream;
    GHTestReflection()->Serialize(&stream, object, type, nullptr, true);
    return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

void* GHReadArchive(const std::vector<uint8_t>& bytes, MXReflectedDataType* type)
{
    MXIOStream_MemoryDynamic stream;
    stream.Write(bytes.data(), bytes.size());
    stream.Seek(0);
    MXReflectedDataType* expected = type;
    void* root = GHTestReflection()->Deserialize(&stream, &expected, true, false, true);
    GHTestReflection()->RunPendingPostLoads();
    return root;
}

#include "JobSystem/MXJobSystem.h"
#include "StandaloneFramework.h"
#include "codelib/GHCodeLib_Registration.h"
#include "codelib/GHReflection.h"

namespace
{
struct GHTestStandInAttribute
{
    MX_DECLARE_REFLECTED_TYPE(GHTestStandInAttribute)
    std::string m_strName = "[UNNAMED]";
    float m_fValue = 0.0f;
    float m_fSecondValue = 0.0f;
    int32_t m_eProjectileType = 0;
    int32_t m_eType = 0;
    int32_t m_eEffect = 0;
    int32_t m_eForceClass = 0;
    int32_t m_eOverdriveMode = 0;
    int32_t m_eArmorAbility = 0;
    void* m_pPattern = nullptr;
};

struct GHTestStandInPrimaryWeaponUpgrade
{
    MX_DECLARE_REFLECTED_TYPE(GHTestStandInPrimaryWeaponUpgrade)
    int32_t m_ePatternOverrideType = 0;
};

struct GHTestStandInMetaUpgrade
{
    MX_DECLARE_REFLECTED_TYPE(GHTestStandInMetaUpgrade)
    std::string m_strName;
    uint32_t m_uiMaxPicks = 3;
    GHTestStandInPrimaryWeaponUpgrade m_pMajorPrimaryWeapon;
    std::string m_strStoryContents;
};
} // namespace

GH_IMPLEMENT_REFLECTED_TYPE_NAMED(GHTestStandInAttribute, "GHEquipmentAttribute",
                                  MXReflectedDataTypeBuilder::ObjectConstructor<GHTestStandInAttribute>,
                                  declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_fValue);
    MX_MEMBER(declaration, m_fSecondValue);
    MX_MEMBER(declaration, m_eProjectileType);
    MX_MEMBER(declaration, m_eType);
    MX_MEMBER(declaration, m_eEffect);
    MX_MEMBER(declaration, m_eForceClass);
    MX_MEMBER(declaration, m_eOverdriveMode);
    MX_MEMBER(declaration, m_eArmorAbility);
    declaration.GetBuilder().AddMemberPointer(
        GHTypeByName("GHProjectData_ShotPattern"), "m_pPattern",
        static_cast<uint32_t>(MXGetMemberOffset<GHTestStandInAttribute>(&GHTestStandInAttribute::m_pPattern)),
        sizeof(void*));
}

GH_IMPLEMENT_REFLECTED_TYPE_NAMED(
    GHTestStandInPrimaryWeaponUpgrade, "GHProjectData_UpgradeMajorPrimaryWeapon",
    MXReflectedDataTypeBuilder::ObjectConstructor<GHTestStandInPrimaryWeaponUpgrade>, declaration)
{
    MX_MEMBER(declaration, m_ePatternOverrideType);
}

GH_IMPLEMENT_REFLECTED_TYPE_NAMED(GHTestStandInMetaUpgrade, "GHProjectData_MetaUpgrade",
                                  MXReflectedDataTypeBuilder::ObjectConstructor<GHTestStandInMetaUpgrade>,
                                  declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_uiMaxPicks);
    MX_MEMBER(declaration, m_pMajorPrimaryWeapon);
    MX_MEMBER(declaration, m_strStoryContents);
}

namespace
{
// The declared type of that name: the game's own once its type list declares it, else the stand-in.
MXReflectedDataType* GHTestDeclaredType(const char* name, MXReflectedDataType* (*standIn)())
{
    static const bool s_bListDeclared = []
    {
        std::size_t count = 0;
        const tGHTypeListEntry* list = GHGetTypeList(count);
        for (std::size_t i = 0; i < count; ++i)
            if (list[i].m_bDeclare && list[i].m_pDeclare)
                list[i].m_pDeclare();
        return true;
    }();
    (void)s_bListDeclared;
    MXReflectedDataType* type = GHTypeByName(name);
    return type->IsDeclarationSealed() ? type : standIn();
}

template <typename T>
void GHTestSetMember(void* object, MXReflectedDataType* type, const char* name, const T& value)
{
    const int32_t index = type->FindMemberIndex(name);
    if (index < 0)
        MXFatal("Test object of '%s' lacks member '%s'", type->GetName(), name);
    std::byte* address = type->GetMemberInfo(static_cast<uint32_t>(index))->GetAddress(object);
    if constexpr (std::is_same_v<T, std::string>)
        *reinterpret_cast<std::string*>(address) = value;
    else
        std::memcpy(address, &value, sizeof(T));
}
} // namespace

GHEquipmentAttribute* GHMakeTestAttribute(const tGHAttributeFields& fields)
{
    MXReflectedDataType* type =
        GHTestDeclaredType("GHEquipmentAttribute", &GHTestStandInAttribute::GetReflectedDataType);
    void* attribute = type->GetObjectConstructor()->CreateZeroed();
    GHTestSetMember(attribute, type, "m_eType", fields.m_eType);
    GHTestSetMember(attribute, type, "m_fValue", fields.m_fValue);
    GHTestSetMember(attribute, type, "m_fSecondValue", fields.m_fSecondValue);
    GHTestSetMember(attribute, type, "m_eEffect", fields.m_eEffect);
    GHTestSetMember(attribute, type, "m_eOverdriveMode", fields.m_eOverdriveMode);
    GHTestSetMember(attribute, type, "m_eForceClass", fields.m_eForceClass);
    GHTestSetMember(attribute, type, "m_eProjectileType", fields.m_eProjectileType);
    GHTestSetMember(attribute, type, "m_eArmorAbility", fields.m_eArmorAbility);
    GHTestSetMember(attribute, type, "m_pPattern", fields.m_pPattern);
    return static_cast<GHEquipmentAttribute*>(attribute);
}

GHProjectData_MetaUpgrade* GHMakeTestMetaUpgrade(const char* name, uint32_t maxPicks, int32_t patternOverride,
                                                 const char* story)
{
    MXReflectedDataType* type =
        GHTestDeclaredType("GHProjectData_MetaUpgrade", &GHTestStandInMetaUpgrade::GetReflectedDataType);
    void* upgrade = type->GetObjectConstructor()->CreateZeroed();
    GHTestSetMember(upgrade, type, "m_strName", std::string(name));
    GHTestSetMember(upgrade, type, "m_uiMaxPicks", maxPicks);
    GHTestSetMember(upgrade, type, "m_strStoryContents", std::string(story));
    const MXReflectedPrimitive* part =
        type->GetMemberInfo(static_cast<uint32_t>(type->FindMemberIndex("m_pMajorPrimaryWeapon")));
    GHTestSetMember(part->GetAddress(upgrade), part->m_pPointerType, "m_ePatternOverrideType",
                    patternOverride);
    return static_cast<GHProjectData_MetaUpgrade*>(upgrade);
}

void GHSessionTest::SetUp()
{
    MXStandaloneFramework();
    m_Scratch.Write("Kelvaran/user.txt", "id=77\nname=player\n");
    m_pServices = std::make_unique<MXPlatformServiceLan>();
    m_pServices->Initialize("");
    m_pSession = std::make_unique<GHGameSession>();
}

void GHSessionTest::TearDown()
{
    m_pSession.reset();
    MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
    m_pServices.reset();
}
