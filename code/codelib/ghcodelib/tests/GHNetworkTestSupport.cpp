/*
 * Fills, encodes, decodes and compares reflected objects for tests, builds small item and input
 * records by hand, and starts and ends a game session. A round trip can run from GHFillMembers
 * through GHEncode and GHDecode, or GHArchive and GHReadArchive, to GHDeepEqual, which compares
 * the result with the source member by member. The stream helpers share the one reflection
 * instance that GHTestReflection makes on first use. Session set-up and tear-down mirror each
 * other: services come before the session on the way up and go after it on the way down.
 */
#include "GHNetworkTestSupport.h"

#include "Geometry/MXVector2.h"
#include "JobSystem/MXJobSystem.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXAttributes.h"
#include "StandaloneFramework.h"

#include <cstring>
#include <string>

// Safe to call repeatedly: the one-time init runs only while no instance exists, and later calls
// return that same instance.
MXReflectionInterface* GHTestReflection()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return MXReflectionInterface::GetInstance();
}

// Builds a type table as a host might announce it: one record per network type, in the order
// reflection lists them. Only the record of xrefType carries hostXRefs; the others keep an
// empty-handed default record, and a type without the network attribute matches nothing.
void GHInstallHostTypeTable(MXReflectedDataType* xrefType, const std::vector<tNetworkXRefRecord>& hostXRefs)
{
    MXReflectionInterface* reflection = GHTestReflection();
    std::vector<MXReflectedDataType*> types;
    reflection->GetDataTypesWithAttribute(types, *MXAttribute_Network::GetStaticType());
    std::vector<tNetworkTypeRecord> records;
    for (MXReflectedDataType* type : types)
    {
        tNetworkTypeRecord& record = records.emplace_back();
        record.m_pType = type;
        if (type == xrefType)
            record.m_aXRefs = hostXRefs;
    }
    reflection->SetNetworkTypeTable(records);
}

// The bytes are copied out because the stream's buffer is gone once this returns.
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
    // Writing leaves the position at the end, so without this the read would start past the data.
    stream.Seek(0);
    return GHTestReflection()->DeserializeNetwork(&stream, nullptr, nullptr, type, true);
}

// Derives the values from the seed and the member index, so neighbouring members differ and a
// mix-up shows. Seed 1 and index 2 give 131 + 14 + 1 = 146. Pointers, pointer arrays, nested
// objects and wide strings keep what they held, so a test that needs them filled must do it
// itself.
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
            // Yields 1 or 2, never 0, so a filled enum can be told from a zeroed one: 146 gives 1,
            // 147 gives 2.
            const int32_t enumerator = 1 + static_cast<int32_t>(value % 2);
            std::memcpy(at, &enumerator, 4);
            break;
        }
        case REFLECTED_FLOAT:
        case REFLECTED_VECTOR2:
        case REFLECTED_VECTOR3:
        case REFLECTED_VECTOR4:
            // The member's size gives the number of floats, so one loop serves scalars and
            // vectors. With value 146 a three-float vector becomes 73.0, 73.5, 74.0.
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
            // Works bytewise for any integer width. The shift starts over after four bytes, as
            // value has only 32 bits, and adding i keeps the upper bytes from being all zero: 146
            // in eight bytes is 0x92, 1, 2, 3, 0x96, 5, 6, 7.
            for (uint32_t i = 0; i < member->m_ulMemberSize; ++i)
                at[i] = static_cast<std::byte>((value >> (i % 4 * 8)) + i);
            break;
        case REFLECTED_STRING:
            *reinterpret_cast<std::string*>(at) = "text " + std::to_string(value);
            break;
        // Each array gets at least two elements, so that both the count and the order matter in a
        // comparison.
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
            // Arrays of other element types stay as they were.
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
// Compares one value, either a member or an array element; code is its reflected type. Strings
// must go through their own operator, since their bytes hold pointers and spare capacity. The
// width counts only in the bytewise default, where 0.0f and -0.0f differ.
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

// A cross-reference names a shared record, so it must be the very same address. Other pointers are
// compared by content, as decoding makes new objects; two nulls are equal, and a null never equals
// an object.
bool GHSamePointee(const void* first, const void* second, MXReflectedDataType* type, bool isXRef)
{
    if (isXRef || !first || !second)
        return first == second;
    return GHDeepEqual(first, second, type);
}
} // namespace

// Both objects must be of the given type. Pointers that are not cross-references are followed
// recursively, so the objects must not form a cycle.
bool GHDeepEqual(const void* first, const void* second, MXReflectedDataType* type)
{
    for (const MXReflectedPrimitive* member : type->GetMembers())
    {
        // Members that are not serialized cannot survive a round trip, so a difference in them
        // does not count.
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
            // Unequal counts skip the loop, so the shorter array is never read past its end, and
            // the first difference stops it.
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
        // An opaque pointer has no type to follow, so it counts as equal whatever it holds.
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

// Keeps the order of GetMembers and, unlike GHDeepEqual, includes members that are not serialized.
std::vector<std::string> GHMemberNames(MXReflectedDataType* type)
{
    std::vector<std::string> names;
    for (const MXReflectedPrimitive* member : type->GetMembers())
        names.emplace_back(member->GetName());
    return names;
}

// Goes through the general Serialize rather than SerializeNetwork, so these bytes are for
// GHReadArchive, not GHDecode.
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
    // Deserialize takes the type by address; the local copy is what it gets to change, and its
    // final value is dropped.
    MXReflectedDataType* expected = type;
    void* root = GHTestReflection()->Deserialize(&stream, &expected, true, false, true);
    // Runs before the return, so the caller gets the object with its pending post-load work done.
    GHTestReflection()->RunPendingPostLoads();
    return root;
}

GHEquipmentAttribute* GHMakeTestAttribute(eGHItemAttributeType type, float value)
{
    // Owners free attributes through the declared type.
    GHTestReflection();
    // Called for its effect alone, and after GHTestReflection so that reflection exists by then.
    GHEquipmentAttribute::GetReflectedDataType();
    auto* attribute = new GHEquipmentAttribute;
    attribute->m_eType = type;
    attribute->m_fValue = value;
    return attribute;
}

// Puts all the attributes into a single attribute instance; an empty list still gives the item one
// instance, with nothing in it. The pointers are stored as given, not cloned, so do not share one
// attribute between items.
GHProjectData_EquipmentInstance* GHMakeTestItem(std::initializer_list<GHEquipmentAttribute*> attributes)
{
    auto* item = new GHProjectData_EquipmentInstance;
    auto* instance = new GHProjectData_EquipmentAttributeInstance;
    for (GHEquipmentAttribute* attribute : attributes)
        instance->m_apAttributes.push_back(attribute);
    item->m_apAttributes.push_back(instance);
    return item;
}

// The pattern is stored by pointer and not copied, so it must stay alive as long as the attribute
// uses it.
GHEquipmentAttribute* GHMakeTestEffect(eProjectileEffect effect, GHProjectData_ShotPattern* pattern)
{
    GHEquipmentAttribute* attribute = GHMakeTestAttribute(ITEMATTRIBUTE_PROJECTILE_EFFECT);
    attribute->m_eEffect = effect;
    attribute->m_pPattern = pattern;
    return attribute;
}

GHProjectData_MetaUpgrade* GHMakeTestMetaUpgrade(const char* name, uint32_t maxPicks,
                                                 ePatternOverrideType patternOverride, const char* story)
{
    auto* upgrade = new GHProjectData_MetaUpgrade;
    upgrade->m_strName = name;
    upgrade->m_uiMaxPicks = maxPicks;
    upgrade->m_strStoryContents = story;
    upgrade->m_pMajorPrimaryWeapon.m_ePatternOverrideType = patternOverride;
    return upgrade;
}

// Makes five configs alike but for the button of their one jump element, so GHJumpButton reveals
// which config a binding picked: BUTTON_X means "gamepad1".
tGHBindingResources::tGHBindingResources()
{
    const std::pair<const char*, eInputButton> resources[] = {{"default", BUTTON_A},
                                                              {"gamepadfree", BUTTON_B},
                                                              {"gamepad1", BUTTON_X},
                                                              {"gamepad2", BUTTON_Y},
                                                              {"gamepad3", BUTTON_LEFT_SHOULDER}};
    for (const auto& [name, button] : resources)
    {
        auto config = std::make_unique<MXProjectData_Core_Raw_InputTranslator>();
        config->m_strName = name;
        auto* set = new MXProjectData_Core_Raw_InputElementSet;
        set->m_strName = "jump";
        MXProjectData_Core_Raw_InputElement element;
        element.m_bActive = true;
        element.m_eButton = button;
        set->m_aElements.push_back(element);
        config->m_apElementSets.push_back(set);
        auto* command = new MXProjectData_Core_Raw_InputCommand;
        command->m_strName = "Jump";
        // The command refers to the same set that the config lists, not to a second one, so a
        // change to the set shows through both.
        command->m_apElementSet.push_back(set);
        config->m_apCommands.push_back(command);
        m_apConfigs.push_back(std::move(config));
    }
}

// Expects a config shaped like those of tGHBindingResources: the first set and its first element
// must exist, as neither index is checked.
eInputButton GHJumpButton(const MXProjectData_Core_Raw_InputTranslator* config)
{
    return config->m_apElementSets[0]->m_aElements[0].m_eButton;
}

void GHStartTestSession(tScratchFolder& scratch, const std::string& persona,
                        std::unique_ptr<MXPlatformServiceLan>& services,
                        std::unique_ptr<GHGameSession>& session)
{
    MXStandaloneFramework();
    // Written before the services start, so that the user's id and name are in place when they
    // initialize. Persona "host" gives the lines id=77 and name=host.
    scratch.Write("Kelvaran/user.txt", "id=77\nname=" + persona + "\n");
    services = std::make_unique<MXPlatformServiceLan>();
    services->Initialize("");
    session = std::make_unique<GHGameSession>();
}

void GHEndTestSession(std::unique_ptr<MXPlatformServiceLan>& services,
                      std::unique_ptr<GHGameSession>& session)
{
    session.reset();
    // Sits between the two resets so that jobs still running after the session has gone can finish
    // while the services exist.
    MXStandaloneFramework()->GetJobSystem()->WaitForGroups(1u, nullptr, true);
    services.reset();
}

// The session and the services must outlive this object, because its destructor calls back into
// both.
tGHLocalPadPlayer::tGHLocalPadPlayer(MXPlatformServiceLan& services, GHGameSession& session)
    : m_Session(session), m_pUsers(services.GetUserService()),
      m_pPad(new MXPlatformController_SDL(1, MX_CONTROLLER_KIND_GAMEPAD,
                                          MX_CONTROLLER_PROVIDER_SDLGAMECONTROLLER, 0, true,
                                          MX_CONTROLLER_NO_USER))
{
    m_pPlayer = m_pUsers->CreatePlayer(m_pUsers->GetLocalUser(), m_pPad.get());
    // Remembered because a failed EXPECT_TRUE lets the test go on, and the destructor must then
    // not remove a player that was never added.
    m_bAdded = session.AddUIPlayer(m_pPlayer);
    EXPECT_TRUE(m_bAdded);
}

tGHLocalPadPlayer::~tGHLocalPadPlayer()
{
    if (m_bAdded)
    {
        // Index 0 presumes that this is the session's first UI player.
        EXPECT_TRUE(m_Session.RemoveUIPlayer(0));
    }
    // The player leaves the session first, then the user service, and is deleted last; the pad it
    // was created with is a member and so still exists here.
    m_pUsers->RemovePlayer(m_pPlayer);
    delete m_pPlayer;
}

// GoogleTest runs this before the test body, so a derived fixture has to set m_strPersona earlier,
// for instance in its constructor.
void GHGameSessionFixture::SetUp()
{
    GHStartTestSession(m_Scratch, m_strPersona, m_pServices, m_pSession);
}

// Locals of the test body, such as a tGHLocalPadPlayer, are already destroyed by now, while the
// session they need was still there.
void GHGameSessionFixture::TearDown()
{
    GHEndTestSession(m_pServices, m_pSession);
}
