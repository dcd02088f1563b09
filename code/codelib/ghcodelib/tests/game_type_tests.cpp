// The game's trigger payloads and session datagrams as peers exchange them: every type declared and
// networked, defaults as senders rely on them, member-less records carrying only their type, and the wire
// bytes of the records whose layout has quirks peers must keep.
#include "GHNetworkTestSupport.h"
#include "actortrigger/GHActorTriggers.h"
#include "session/GHGameSessionDatagrams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Asks the reflection for the types that carry the network attribute and keeps those whose name
// begins with a given prefix. A name that matched two prefixes would be listed twice, and the
// tests assert exact counts, so no prefix passed in one call may be the start of another.
std::vector<MXReflectedDataType*> NetworkTypesStartingWith(std::initializer_list<std::string_view> prefixes)
{
    std::vector<MXReflectedDataType*> all;
    GHTestReflection()->GetDataTypesWithAttribute(all, *MXAttribute_Network::GetStaticType());
    std::vector<MXReflectedDataType*> found;
    for (MXReflectedDataType* type : all)
        for (std::string_view prefix : prefixes)
            if (std::string_view(type->GetName()).starts_with(prefix))
                found.push_back(type);
    return found;
}

// Takes plain ints so that hex values and character literals can share one list. Each is cut to
// its low byte: 'a' becomes 0x61, while a value above 255 would lose its upper bits without a
// warning.
std::vector<uint8_t> WireBytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int value : values)
        bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

// Member bytes without the type header, as a golden-byte test compares them.
std::vector<uint8_t> MemberWireBytes(const void* object, MXReflectedDataType* type)
{
    MXIOStream_MemoryDynamic stream;
    GHTestReflection()->SerializeNetwork(&stream, object, type, false);
    // The bytes are copied out because the stream is local and its buffer cannot be used after the
    // return.
    return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

// Every type survives the trip to another peer: filled, sent, decoded into a fresh object and sent again,
// it gives the same bytes, and those differ from a default object's wherever the type has members.
void ExpectEveryTypeRoundTrips(const std::vector<MXReflectedDataType*>& types)
{
    // Encoding and decoding below run against this type table, so it must be in place before the
    // first GHEncode. The last line of the function puts an empty table back.
    GHInstallHostTypeTable();
    for (MXReflectedDataType* type : types)
    {
        SCOPED_TRACE(type->GetName());
        MXReflectedDataType::ObjectConstructorBase* constructor = type->GetObjectConstructor();
        ASSERT_NE(constructor, nullptr);
        // Two objects of the same type: one gets filled and sent, the other stays untouched as the
        // yardstick for default bytes. Their static type is unknown here, so the constructor that
        // made them must also destroy them.
        void* sent = constructor->CreateZeroed();
        void* defaults = constructor->CreateZeroed();
        GHFillMembers(sent, type, 3);
        const std::vector<uint8_t> bytes = GHEncode(sent, type);
        // The decoder learns the type from the bytes alone, so comparing receivedType with the
        // type sent checks the header. The decoded object belongs to this function and is
        // destroyed below with the other two.
        MXReflectedDataType* receivedType = nullptr;
        void* received = GHDecode(bytes, &receivedType);
        ASSERT_NE(received, nullptr);
        EXPECT_EQ(receivedType, type);
        // Encoding the received object again avoids a member-by-member comparison for each type: a
        // value lost or changed on the way shows up as different bytes.
        EXPECT_EQ(GHEncode(received, type), bytes);
        // Pointer members and pointer arrays do not count as values here. A type with one float
        // and one pointer must differ from its default bytes, but one holding nothing except
        // pointers is not required to.
        bool hasValues = false;
        for (const MXReflectedPrimitive* member : type->GetMembers())
            hasValues |= member->m_eType != REFLECTED_POINTER && member->m_eType != REFLECTED_POINTER_ARRAY;
        if (hasValues)
        {
            EXPECT_NE(GHEncode(defaults, type), bytes);
        }
        if (type->GetMemberCount() == 0)
        {
            EXPECT_EQ(bytes.size(), 2u) << "a member-less record carries only its type";
        }
        constructor->Destroy(received);
        constructor->Destroy(defaults);
        constructor->Destroy(sent);
    }
    GHTestReflection()->SetNetworkTypeTable({});
}
} // namespace

TEST(GameNetworkTypes, All62TriggerTypesAreNetworkedAndRoundTrip)
{
    // Called for its effect, with the result dropped, so that the reflection is there before the
    // types are declared.
    GHTestReflection();
    GHDeclareActorTriggerTypes();
    // The prefix covers the trigger classes as well as their _Payload types, since both kinds of
    // name begin with it. GHActorTrigger_TakeDamage and GHActorTrigger_TakeDamage_Payload are
    // therefore two entries.
    const std::vector<MXReflectedDataType*> types = NetworkTypesStartingWith({"GHActorTrigger_"});
    // The exact count stops a type from dropping out unnoticed, because the round trip only visits
    // types that were found. Adding or removing a networked trigger type means changing this
    // number.
    ASSERT_EQ(types.size(), 62u);
    ExpectEveryTypeRoundTrips(types);
}

TEST(GameNetworkTypes, All42DatagramsAreNetworkedAndRoundTripAndEightCarryOnlyTheirType)
{
    GHTestReflection();
    GHDeclareGameSessionDatagramTypes();
    // The second prefix has three s's in a row. Names are compared letter by letter, so a type
    // registered with that spelling would be missed by the first prefix, and no name can match
    // both and be counted twice.
    const std::vector<MXReflectedDataType*> types =
        NetworkTypesStartingWith({"GHGameSession_Datagram_", "GHGameSesssion_Datagram_"});
    ASSERT_EQ(types.size(), 42u);
    int memberless = 0;
    // The comparison adds one for a type without members and zero for the others.
    for (MXReflectedDataType* type : types)
        memberless += type->GetMemberCount() == 0;
    EXPECT_EQ(memberless, 8);
    ExpectEveryTypeRoundTrips(types);
}

TEST(GameNetworkTypes, TriggerClassesAreMemberlessNetworkTypesPairedWithTheirPayload)
{
    GHTestReflection();
    struct tPair
    {
        // GetStaticType returns the address of the type info pointer, hence the double pointer
        // here and the extra dereference in the loop.
        MXTypeInfo** (*m_pStaticType)();
        MXReflectedDataType* m_pPayload;
        const char* m_szName;
    };
    const tPair pairs[] = {
        {&GHActorTrigger_TakeDamage::GetStaticType, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType(),
         "GHActorTrigger_TakeDamage"},
        {&GHActorTrigger_LevelExit::GetStaticType, GHActorTrigger_LevelExit_Payload::GetReflectedDataType(),
         "GHActorTrigger_LevelExit"},
        {&GHActorTrigger_ItemPickupBid::GetStaticType,
         GHActorTrigger_ItemPickupBid_Payload::GetReflectedDataType(), "GHActorTrigger_ItemPickupBid"},
    };
    for (const tPair& pair : pairs)
    {
        SCOPED_TRACE(pair.m_szName);
        MXTypeInfo* info = *pair.m_pStaticType();
        ASSERT_NE(info, nullptr);
        // Looking the class up by its name checks that the registered name is the expected one,
        // independently of the static accessor used above.
        MXReflectedDataType* type = GHTestReflection()->FindDataType(pair.m_szName);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetMemberCount(), 0u);
        EXPECT_NE(type->GetAttribute<MXAttribute_Network>(), nullptr);
        // The payload type is asked of an instance, so one has to be created. The cast starts from
        // an untyped pointer and therefore needs the MXActorTrigger base to lie at the start of
        // the object.
        auto* trigger = static_cast<MXActorTrigger*>(type->GetObjectConstructor()->CreateZeroed());
        // Payload types are compared by address: the trigger must return the very descriptor that
        // the payload class itself returns.
        EXPECT_EQ(trigger->GetPayloadType(), pair.m_pPayload);
        type->GetObjectConstructor()->Destroy(trigger);
    }
}

TEST(GameNetworkTypes, DefaultsAreThoseSendersRelyOn)
{
    // Most values checked here, such as 0xFFFF, -1.0f, true and the message strings, are ones that
    // zero-filled memory would not give. They depend on the types' own initialisation, and
    // changing one changes what a sender transmits when it leaves the member alone.
    const GHActorTrigger_ActivateInterface_Payload activate;
    EXPECT_EQ(activate.m_usTriggeringActor, 0xFFFF);
    const GHActorTrigger_ItemPickupBidRefused_Payload refused;
    EXPECT_EQ(refused.m_strFailureName, "str_CANNOT_AFFORD");
    EXPECT_TRUE(refused.m_bShakePrice);
    const GHActorTrigger_Tutorial_Payload tutorial;
    EXPECT_EQ(tutorial.m_strMessage, "Please configure this Tutorial Panel");
    EXPECT_FALSE(tutorial.m_bActive);
    const GHActorTrigger_ItemPickupContact_Payload contact;
    EXPECT_EQ(contact.m_ePickupTypeCost, GHPICKUPTYPE_SALVAGE);
    EXPECT_EQ(contact.m_fAmmo, -1.0f);
    EXPECT_TRUE(contact.m_bEnterContact);
    const GHActorTrigger_GetPushed_Payload pushed;
    EXPECT_EQ(pushed.m_fProjectileMaxLifeTime, -1.0f);
    const GHGameSession_Datagram_P2S_PlayerHealthChanged status;
    EXPECT_TRUE(status.m_bXPVisible);
    const GHGameSession_Datagram_S2P_AddGameState add;
    EXPECT_TRUE(add.m_bKeepCurrent);
    EXPECT_FALSE(add.m_bReinit);
    const GHGameSession_Datagram_S2P_SpawnDestructible debris;
    // A w of one together with zero x, y and z is the identity rotation; an all-zero quaternion
    // would be no rotation at all.
    EXPECT_EQ(debris.m_quat.w, 1.0f);

    // Values a sender never sets are zero on the stack too, never whatever the stack held.
    alignas(GHGameSession_Datagram_S2P_PlayerStartPosition) unsigned char
        storage[sizeof(GHGameSession_Datagram_S2P_PlayerStartPosition)];
    std::memset(storage, 0xCD, sizeof(storage));
    // There are deliberately no parentheses after the type: writing them could zero the storage
    // first and hide a member that has no initialiser. As it stands, such a member would still
    // read 0xCD bytes.
    auto* start = new (storage) GHGameSession_Datagram_S2P_PlayerStartPosition;
    EXPECT_EQ(start->m_ulIndex, 0u);
    EXPECT_FALSE(start->m_bSkipIntro);
    // Placement new has no matching delete, so the destructor is called by hand and the array
    // itself is simply left to go out of scope.
    start->~GHGameSession_Datagram_S2P_PlayerStartPosition();

    // Enumeration names as the data and the editor read them.
    EXPECT_STREQ(MXEnumConverter<eGHPickupType>::Get().GetString(GHPICKUPTYPE_KEY_NORMAL), "KEY NORMAL");
    // A zero pickup type has a readable name of its own. The spellings differ between
    // enumerations, with spaces, lower case or the bare identifier, and have to match exactly.
    EXPECT_STREQ(MXEnumConverter<eGHPickupType>::Get().GetString(0), "[NONE]");
    EXPECT_STREQ(MXEnumConverter<eGHPickupTypeHUD>::Get().GetString(GHPICKUPTYPEHUD_PRISONER), "prisoner");
    EXPECT_STREQ(MXEnumConverter<eGHForceClass>::Get().GetString(GH_FORCECLASS_6), "GH_FORCECLASS_6");
    EXPECT_STREQ(MXEnumConverter<eGHInputCommand>::Get().GetString(GHINPUTCOMMAND_OPENTUTORIAL),
                 "OpenTutorial");
    EXPECT_STREQ(MXEnumConverter<eEventResponseType>::Get().GetString(EVENTRESPONSETYPE_SPAWN_ARMOR),
                 "SPAWN_ARMOR");
}

namespace
{
// A payload made on a stack that held other bytes sends none of them.
template <typename T> void ExpectNoStackBytesSent()
{
    SCOPED_TRACE(T::GetReflectedDataType()->GetName());
    alignas(T) unsigned char storage[sizeof(T)];
    std::memset(storage, 0xCD, sizeof(storage));
    T* payload = new (storage) T;
    const std::vector<uint8_t> bytes = MemberWireBytes(payload, T::GetReflectedDataType());
    payload->~T();
    // Looks for two 0xCD bytes in a row, since a single one may be a genuine value. An unset
    // four-byte member would give three such pairs. Writing i + 1 < size also keeps an empty
    // record from wrapping below zero.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        EXPECT_FALSE(bytes[i] == 0xCD && bytes[i + 1] == 0xCD) << "at byte " << i;
}
} // namespace

TEST(GameNetworkTypes, PayloadsOfTheTriggersForwardedToPeersSendNoUnsetMember)
{
    ExpectNoStackBytesSent<GHActorTrigger_GetPushed_Payload>();
    ExpectNoStackBytesSent<GHActorTrigger_ItemPickupBid_Payload>();
    ExpectNoStackBytesSent<GHActorTrigger_RocketDrag_Payload>();
    ExpectNoStackBytesSent<GHActorTrigger_HarpoonTether_Payload>();
    ExpectNoStackBytesSent<GHActorTrigger_TaxiTether_Payload>();
    ExpectNoStackBytesSent<GHActorTrigger_Tutorial_Payload>();
    ExpectNoStackBytesSent<GHActorTrigger_CustomCamera_Payload>();
    ExpectNoStackBytesSent<GHActorTrigger_TakeDamage_Payload>();
}

TEST(GameNetworkTypes, TakeDamageCarriesItsElementMaskTwiceAndNoOriginAsTheLargestFloat)
{
    GHActorTrigger_TakeDamage_Payload damage;
    // Only the mask is set, so every other byte in the expected list is a default. 0x81 goes out
    // low byte first as 81 00 00 00 and appears twice, because the member is listed twice.
    damage.m_uiElementMask = 0x81;
    // The 18 members take 76 bytes with no padding between them: a bool is one byte, a vector
    // three floats. The origin's FF FF 7F 7F is 0x7F7FFFFF read low byte first, the largest finite
    // float.
    const std::vector<uint8_t> expected = WireBytes({
        0x81, 0,    0,    0,                                        // m_uiElementMask
        0,    0,    0,    0,    0,    0,    0,    0,                // m_fForceValue, m_fRagdollForce
        0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, // m_vForceVec
        0x81, 0,    0,    0,                                        // m_uiElementMask again
        0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, // m_ulEffectMask, m_fAmount, m_fBaseDPS
        0,                                                          // m_bPlayerFriendly
        0,    0,    0,    0,                                        // m_eForceClass
        0xFF, 0xFF, 0x7F, 0x7F, 0xFF, 0xFF, 0x7F, 0x7F,             // m_vDamageOrigin
        0xFF, 0xFF, 0x7F, 0x7F,                                     //
        4,    0,    0,    0,                                        // m_uiPlayerIndex
        0,                                                          // m_bIsPrimaryWeapon
        0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, // firestarter, harbinger, stun time
        0,    0,                                                    // m_bTrueForce, m_bKillMob
    });
    EXPECT_EQ(MemberWireBytes(&damage, GHActorTrigger_TakeDamage_Payload::GetReflectedDataType()), expected);

    MXReflectedDataType* type = GHActorTrigger_TakeDamage_Payload::GetReflectedDataType();
    // Asserted before the indexed lookups below. Index 4 follows the mask, two floats and the
    // force vector, which counts as one member.
    ASSERT_EQ(type->GetMemberCount(), 18u);
    EXPECT_EQ(type->GetMemberInfo(0)->m_strName, "m_uiElementMask");
    EXPECT_EQ(type->GetMemberInfo(4)->m_strName, "m_uiElementMask");
}

TEST(GameNetworkTypes, DatagramLayoutsKeepTheirWireQuirks)
{
    // Keys spent travel negated in an unsigned member: three big keys are 0xFFFFFFFD, kind 2.
    GHGameSession_Datagram_S2P_SendClientConsumedKeys keys;
    // The conversion wraps modulo 2^32, so -3 becomes 0xFFFFFFFD and is sent as FD FF FF FF. The
    // kind follows in two bytes, making six in all.
    keys.m_iAmount = static_cast<uint32_t>(-3);
    keys.m_iType = 2;
    EXPECT_EQ(
        MemberWireBytes(&keys, GHGameSession_Datagram_S2P_SendClientConsumedKeys::GetReflectedDataType()),
        WireBytes({0xFD, 0xFF, 0xFF, 0xFF, 2, 0}));

    // Strings end with a zero byte; arrays start with their count.
    GHGameSession_Datagram_P2S_PlayerWeaponChanged weapon;
    // Traced through the expected bytes: the index 2 in four bytes, the count 2 in four, then a
    // and bc each closed by a zero, three more zero bytes, and the network id 0x1234 as 34 12.
    weapon.m_ulPlayerIndex = 2;
    weapon.m_aWeaponNamePartsNotTranslated = {"a", "bc"};
    weapon.m_usNetworkId = 0x1234;
    EXPECT_EQ(
        MemberWireBytes(&weapon, GHGameSession_Datagram_P2S_PlayerWeaponChanged::GetReflectedDataType()),
        WireBytes({2, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 'b', 'c', 0, 0, 0, 0, 0x34, 0x12}));

    // The kill counters are declared with the counter as the outer loop.
    MXReflectedDataType* finished = GHGameSession_Datagram_S2P_FinishedMission::GetReflectedDataType();
    // The kill entries follow the order 8 + first index + 4 * second index: [1][0] is member 9 and
    // [0][1] is member 12. Plain C++ array order would put [0][1] at 9, so the two must not be
    // confused when decoding.
    ASSERT_EQ(finished->GetMemberCount(), 20u);
    EXPECT_EQ(finished->GetMemberInfo(4)->m_strName, "m_pfDamageDealt[ 0 ]");
    EXPECT_EQ(finished->GetMemberInfo(8)->m_strName, "m_ppKills[ 0 ][ 0 ]");
    EXPECT_EQ(finished->GetMemberInfo(9)->m_strName, "m_ppKills[ 1 ][ 0 ]");
    EXPECT_EQ(finished->GetMemberInfo(12)->m_strName, "m_ppKills[ 0 ][ 1 ]");
    GHGameSession_Datagram_S2P_FinishedMission result;
    // Written through the C++ array and read back through the reflected address, which shows that
    // the member's name and its address agree. If the indices were swapped in only one of them,
    // the value read would be 0.
    result.m_ppKills[1][0] = 7;
    const MXReflectedPrimitive* killsOfSlot1 = finished->GetMemberInfo(9);
    uint32_t value = 0;
    std::memcpy(&value, killsOfSlot1->GetAddress(&result), sizeof(value));
    EXPECT_EQ(value, 7u);

    // The pickup's four modifications are single cross-reference members.
    MXReflectedDataType* contact = GHActorTrigger_ItemPickupContact_Payload::GetReflectedDataType();
    // The position is found by name instead of being fixed, but the other three entries must
    // follow directly. The check for a negative result has to come before the cast to unsigned,
    // which would turn it into a huge index.
    const int32_t firstMod = contact->FindMemberIndex("m_apMods[ 0 ]");
    ASSERT_GE(firstMod, 0);
    for (int32_t i = 0; i < 4; ++i)
    {
        const MXReflectedPrimitive* mod = contact->GetMemberInfo(static_cast<uint32_t>(firstMod + i));
        // The spaces inside the brackets are part of the reflected name, so a lookup without them
        // would not find the member.
        EXPECT_EQ(mod->m_strName, "m_apMods[ " + std::to_string(i) + " ]");
        EXPECT_TRUE(mod->HasAttribute<MXAttribute_XRef>());
        EXPECT_STREQ(mod->m_pPointerType->GetName(), "GHProjectData_EquipmentVariant");
    }
}
