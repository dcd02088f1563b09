// The game's actor triggers: 31 trigger classes, each fired with its own payload record. Payloads are
// plain records that travel inside the engine's trigger batches, so every one is a network type; the
// member order below is their field order on the wire. Members the firing code always fills start at zero,
// so a payload built on the stack never sends stale bytes.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Geometry/MXVector3.h"
#include "actortrigger/MXActorTrigger.h"
#include "codelib/GHInputCommand.h"
#include "codelib/GHReflection.h"

#include <cfloat>
#include <cstdint>
#include <string>

// Forward declarations are enough here because the payloads hold these classes by pointer only.
// The payloads that own such an object declare their destructor here and leave the body to a
// source file, since deleting through a pointer to an incomplete class would not run its
// destructor properly.
class MXActorEntry;
class GHPlayerRunData;
class GHProjectData_EquipmentVariant;
class GHProjectData_MetaUpgrade;
class GHProjectData_ShotPattern;
class GHProjectData_StorylineSnippet;

// Used in two roles: the kind of thing gained, and the currency a price is counted in (the
// m_ePickupTypeCost members). The values run from 0 to 13 without a gap.
enum eGHPickupType : int32_t
{
    GHPICKUPTYPE_NONE = 0,
    GHPICKUPTYPE_HEALTH = 1,
    GHPICKUPTYPE_OVERDRIVE = 2,
    GHPICKUPTYPE_TEMPWEAPON = 3,
    GHPICKUPTYPE_CRAFTRESOURCE_COMMON = 4,
    GHPICKUPTYPE_CRAFTRESOURCE_ALCHEMICAL = 5,
    GHPICKUPTYPE_CRAFTRESOURCE_ARCANE = 6,
    GHPICKUPTYPE_CRAFTRESOURCE_LEGENDARY = 7,
    GHPICKUPTYPE_CRAFTRESOURCE_DIVINE = 8,
    GHPICKUPTYPE_SALVAGE = 9,
    GHPICKUPTYPE_KEY_NORMAL = 10,
    GHPICKUPTYPE_KEY_BIG = 11,
    GHPICKUPTYPE_AMMO = 12,
    GHPICKUPTYPE_WEAPON_HEALTH = 13,
};
// The specialisation has to be visible before anything uses MXEnumDeclaration for this enum, so it
// stays right behind the enum.
template <> struct MXEnumDeclaration<eGHPickupType>
{
    // One more than the highest value, with NONE counted: 0 to 13 gives 14. A new enumerator has
    // to raise it and be added to Declare as well.
    static constexpr int32_t kCount = 14;
    static void Declare(MXEnumConverterBase& table);
};

// A numbering of its own, not a subset of eGHPickupType: 1 is HEALTH there and a normal chest
// here. Never cast one to the other.
enum eGHPickupTypeHUD : int32_t
{
    GHPICKUPTYPEHUD_NONE = 0,
    GHPICKUPTYPEHUD_CHEST_NORMAL = 1,
    GHPICKUPTYPEHUD_CHEST_KEY = 2,
    GHPICKUPTYPEHUD_CHEST_GOLDEN = 3,
    GHPICKUPTYPEHUD_CHEST_HUNGRY = 4,
    GHPICKUPTYPEHUD_DROPPOD = 5,
    GHPICKUPTYPEHUD_MAJOR = 6,
    GHPICKUPTYPEHUD_MINOR = 7,
    GHPICKUPTYPEHUD_REPAIR_KIT = 8,
    GHPICKUPTYPEHUD_PRISONER = 9,
};
template <> struct MXEnumDeclaration<eGHPickupTypeHUD>
{
    static constexpr int32_t kCount = 10;
    static void Declare(MXEnumConverterBase& table);
};

// Carried by the SpecialSpawnEvent payload; the answer travels in SpecialSpawnResponse as an
// eEventResponseType, whose numbers are unrelated.
enum eSpecialEventType : int32_t
{
    SPECIALEVENTTYPE_NONE = 0,
    SPECIALEVENTTYPE_ENERGY = 1,
};
template <> struct MXEnumDeclaration<eSpecialEventType>
{
    static constexpr int32_t kCount = 2;
    static void Declare(MXEnumConverterBase& table);
};

enum eEventResponseType : int32_t
{
    EVENTRESPONSETYPE_NONE = 0,
    EVENTRESPONSETYPE_SPAWN_OVERDRIVE = 1,
    EVENTRESPONSETYPE_SPAWN_ARMOR = 2,
};
template <> struct MXEnumDeclaration<eEventResponseType>
{
    static constexpr int32_t kCount = 3;
    static void Declare(MXEnumConverterBase& table);
};

// Has no NONE value: class 0 is a real enumerator and also what an unfilled TakeDamage payload
// carries.
enum eGHForceClass : int32_t
{
    GH_FORCECLASS_0 = 0,
    GH_FORCECLASS_1 = 1,
    GH_FORCECLASS_2 = 2,
    GH_FORCECLASS_3 = 3,
    GH_FORCECLASS_4 = 4,
    GH_FORCECLASS_5 = 5,
    GH_FORCECLASS_6 = 6,
};
template <> struct MXEnumDeclaration<eGHForceClass>
{
    static constexpr int32_t kCount = 7;
    static void Declare(MXEnumConverterBase& table);
};

// A trigger class: no data of its own, a network type, fired with GHActorTrigger_<Name>_Payload.
#define GH_DECLARE_ACTOR_TRIGGER(Class)                                                                      \
    class Class : public MXActorTrigger                                                                      \
    {                                                                                                        \
        MX_DECLARE_ACTOR_TYPE(Class)                                                                         \
        MXReflectedDataType* GetPayloadType() const override                                                 \
        {                                                                                                    \
            return Class##_Payload::GetReflectedDataType();                                                  \
        }                                                                                                    \
    };

// The actor member starts at 0xFFFF, while the network ids in the other payloads start at 0. Code
// that looks for an unfilled id therefore cannot use one test for all of them.
struct GHActorTrigger_ActivateInterface_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_ActivateInterface_Payload)
    uint16_t m_usTriggeringActor = 0xFFFF;
};
// The macro pastes _Payload onto the class name, so this trigger returns the type of
// GHActorTrigger_ActivateInterface_Payload. The payload struct must be complete above this line
// under exactly that name. The macro supplies the closing semicolon itself.
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_ActivateInterface)

struct GHActorTrigger_BlowChunks_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_BlowChunks_Payload)
    MXVector3 m_vForceVector{};
    // Reordering these two vectors would still compile, but it changes the wire order, and as both
    // have the same type a peer built with the old order would read them swapped.
    MXVector3 m_vSpawnPos{};
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_BlowChunks)

struct GHActorTrigger_BulletEvaded_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_BulletEvaded_Payload)
    bool m_bReflection = false;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_BulletEvaded)

struct GHActorTrigger_CustomCamera_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_CustomCamera_Payload)
    bool m_bCustomCamera{};
    MXVector3 m_vCameraOverride{};
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_CustomCamera)

struct GHActorTrigger_Element_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_Element_Payload)
    float m_fGoopProc = 0.0f;
    // Three separate values rather than one value and a kind, so a single trigger can carry
    // several elements at once.
    float m_fFireProc = 0.0f;
    float m_fLightingProc = 0.0f;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_Element)

struct GHActorTrigger_FlyInArmor_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_FlyInArmor_Payload)
    float m_fDelayTime = 1.0f;
    // Both times have non-zero defaults: a payload sent as built carries 1 and 3. A sender that
    // wants no delay has to write 0 itself.
    float m_fTravelTime = 3.0f;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_FlyInArmor)

struct GHActorTrigger_GainCraftingResource_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_GainCraftingResource_Payload)
    uint32_t m_ulAmount = 0;
    // Defaults to COMMON (4), not NONE, so a sender that forgets the type still names a valid
    // resource. The amount above is unsigned: assigning -1 would give 4294967295, not a loss.
    eGHPickupType m_ePickupType = GHPICKUPTYPE_CRAFTRESOURCE_COMMON;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_GainCraftingResource)

struct GHActorTrigger_GainOverdrive_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_GainOverdrive_Payload)
    float m_fAmount = 0.0f;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_GainOverdrive)

struct GHActorTrigger_GainSalvage_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_GainSalvage_Payload)
    float m_fAmount = 0.0f;
    eGHPickupType m_eType = GHPICKUPTYPE_SALVAGE;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_GainSalvage)

struct GHActorTrigger_GetAmmo_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_GetAmmo_Payload)
    float m_fAmount = 0.0f;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_GetAmmo)

struct GHActorTrigger_GetHealed_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_GetHealed_Payload)
    float m_fAmount = 0.0f;
    // A whole number of chunks, with the partial chunk in its own float below; the flat amount
    // above is a third, separate figure. All start at 0, so a sender fills just the ones it means.
    uint32_t m_uiHealChunks = 0;
    float m_fPercentageOfChunk = 0.0f;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_GetHealed)

struct GHActorTrigger_GetPushed_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_GetPushed_Payload)
    MXVector3 m_vShoveVector{};
    // The four Mod members start at 0, not 1, so they are no neutral factors until the sender
    // fills them.
    float m_fDPSMod{};
    float m_fRangeMod{};
    float m_fSpeedMod{};
    float m_fGravityMod{};
    // 64 bits wide, whereas the element mask in TakeDamage has 32. Moving a value from here to
    // there would drop bits 32 to 63.
    uint64_t m_ulElementAdd{};
    bool m_bEffectPlayerShot{};
    bool m_bEffectNPCShot{};
    // A negative lifetime cannot be a real one, so -1 lets a receiver tell an unfilled limit from
    // a limit of 0.
    float m_fProjectileMaxLifeTime = -1.0f;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_GetPushed)

struct GHActorTrigger_GetWeaponHealed_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_GetWeaponHealed_Payload)
    float m_fAmount = 0.0f;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_GetWeaponHealed)

struct GHActorTrigger_HarpoonTether_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_HarpoonTether_Payload)
    bool m_bTetherActive = false;
    // An id rather than a pointer, because an address means nothing on another machine; the
    // receiver has to look the actor up and allow for it being gone.
    uint16_t m_uiHarpoonNetworkID{};
    uint16_t m_uiWeightClass = 0;
    float m_fDamage = 0.0f;
    float m_fRagdollForce{};
    MXVector3 m_vForceDir{};
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_HarpoonTether)

struct GHActorTrigger_ItemPickupBid_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_ItemPickupBid_Payload)
    GHActorTrigger_ItemPickupBid_Payload() = default;
    // The payload owns its run data, so copying is deleted: two copies would both free the same
    // object. Declaring the copy constructor also removes the implicit default constructor, hence
    // the explicit default, and no move is generated. Pass this payload by reference.
    ~GHActorTrigger_ItemPickupBid_Payload();
    GHActorTrigger_ItemPickupBid_Payload(const GHActorTrigger_ItemPickupBid_Payload&) = delete;
    GHActorTrigger_ItemPickupBid_Payload& operator=(const GHActorTrigger_ItemPickupBid_Payload&) = delete;
    uint16_t m_ulNetworkIdActorSender{};
    int32_t m_iHeroGold{};
    float m_fHeroHealth{};
    // Starts at 1, the neutral value of a factor; 0 would wipe out any price multiplied by it.
    float m_fCostModifier = 1.0f;
    GHPlayerRunData* m_pPlayerRunData = nullptr; // owned
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_ItemPickupBid)

struct GHActorTrigger_ItemPickupBidRefused_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_ItemPickupBidRefused_Payload)
    std::string m_strFailureName = "str_CANNOT_AFFORD";
    bool m_bShakePrice = true;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_ItemPickupBidRefused)

struct GHActorTrigger_ItemPickupContact_Payload
{
    // The string member makes this payload non-trivial: it must be constructed, copied and
    // destroyed as an object, never as raw bytes. The same goes for the other payloads with a
    // string.
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_ItemPickupContact_Payload)
    std::string m_strDisplayMsg;
    uint16_t m_ulNetworkIdActorSender{};
    GHProjectData_MetaUpgrade* m_pMetaUpgrade = nullptr; // not owned
    int32_t m_iCost = 0;
    eGHPickupType m_ePickupTypeCost = GHPICKUPTYPE_SALVAGE;
    eGHPickupTypeHUD m_ePickupTypeHUD = GHPICKUPTYPEHUD_NONE;
    float m_fHealth = 0.0f;
    float m_fHealthMax = 0.0f;
    // Starts at -1 so that unfilled ammo differs from an empty weapon, which is 0.
    float m_fAmmo = -1.0f;
    // Two independent flags, with enter set by default. A sender reporting the end of contact must
    // clear this one as well as set the next; otherwise both arrive true.
    bool m_bEnterContact = true;
    bool m_bLeaveContact = false;
    GHProjectData_EquipmentVariant* m_pVariant = nullptr; // not owned
    // Every slot starts null, and a sender may fill fewer than four, so readers must check each
    // entry before using it.
    GHProjectData_EquipmentVariant* m_apMods[4] = {};     // not owned
    float m_fPickupTime = 0.0f;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_ItemPickupContact)

struct GHActorTrigger_ItemPickupTransaction_Payload
{
    // Repeats the item and price members of the contact payload without its message, sender, HUD
    // type, contact flags and pickup time. A member added to one for both uses has to be added to
    // the other by hand.
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_ItemPickupTransaction_Payload)
    GHProjectData_MetaUpgrade* m_pMetaUpgrade = nullptr; // not owned
    int32_t m_iCost = 0;
    eGHPickupType m_ePickupTypeCost = GHPICKUPTYPE_SALVAGE;
    float m_fHealth = 0.0f;
    float m_fHealthMax = 0.0f;
    // Starts at 0 here, not at the -1 of the contact payload, so a test for negative ammo does not
    // detect an unfilled value.
    float m_fAmmo{};
    GHProjectData_EquipmentVariant* m_pVariant = nullptr; // not owned
    GHProjectData_EquipmentVariant* m_apMods[4] = {};     // not owned
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_ItemPickupTransaction)

struct GHActorTrigger_LevelExit_Payload
{
    // Empty, yet still required: the trigger macro names a payload type for every class. The
    // firing itself is the whole message.
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_LevelExit_Payload)
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_LevelExit)

struct GHActorTrigger_RocketDrag_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_RocketDrag_Payload)
    uint16_t m_uiRocketNetworkID{};
    MXVector3 m_vRocketStartPos{};
    MXVector3 m_vRocketEndPos{};
    MXVector3 m_vPlayerEndPos{};
    // Starts at 0, so code that divides by it to get the progress along the path needs it filled
    // first.
    float m_fTravelTime = 0.0f;
    std::string m_strAttachBone;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_RocketDrag)

struct GHActorTrigger_SetInvulnerable_Payload
{
    // Carries the wanted state, not a toggle: switching off takes a second trigger with false,
    // which is also the default.
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_SetInvulnerable_Payload)
    bool m_bActive = false;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_SetInvulnerable)

struct GHActorTrigger_SetShotPattern_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_SetShotPattern_Payload)
    GHActorTrigger_SetShotPattern_Payload() = default;
    // Same ownership rule as the pickup bid: the pattern belongs to this payload, unlike the
    // project data pointers in the pickup contact. Hand it an object that nothing else will free.
    ~GHActorTrigger_SetShotPattern_Payload();
    GHActorTrigger_SetShotPattern_Payload(const GHActorTrigger_SetShotPattern_Payload&) = delete;
    GHActorTrigger_SetShotPattern_Payload& operator=(const GHActorTrigger_SetShotPattern_Payload&) = delete;
    GHProjectData_ShotPattern* m_pShotPattern = nullptr; // owned
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_SetShotPattern)

struct GHActorTrigger_ShootSquid_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_ShootSquid_Payload)
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_ShootSquid)

struct GHActorTrigger_SpecialSpawnEvent_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_SpecialSpawnEvent_Payload)
    MXActorEntry* m_pSender = nullptr; // not reflected: never archived or sent
    eSpecialEventType m_eEvent = SPECIALEVENTTYPE_NONE;
    // The sender in a form that survives the network. On a receiving machine the pointer above
    // keeps its null default, so code that runs there must resolve this id instead.
    uint16_t m_ulNetworkIdActorSender{};
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_SpecialSpawnEvent)

struct GHActorTrigger_SpecialSpawnResponse_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_SpecialSpawnResponse_Payload)
    eEventResponseType m_eResponse = EVENTRESPONSETYPE_NONE;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_SpecialSpawnResponse)

struct GHActorTrigger_StartVictory_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_StartVictory_Payload)
    MXVector3 m_vPosition{};
    uint16_t m_usPlayerNetworkId{};
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_StartVictory)

struct GHActorTrigger_StorylineObject_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_StorylineObject_Payload)
    GHActorTrigger_StorylineObject_Payload() = default;
    // Owns the snippet and is not copyable, for the same reason as the other payloads with an
    // owned pointer.
    ~GHActorTrigger_StorylineObject_Payload();
    GHActorTrigger_StorylineObject_Payload(const GHActorTrigger_StorylineObject_Payload&) = delete;
    GHActorTrigger_StorylineObject_Payload& operator=(const GHActorTrigger_StorylineObject_Payload&) = delete;
    GHProjectData_StorylineSnippet* m_pSnippet = nullptr; // owned
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_StorylineObject)

struct GHActorTrigger_TakeDamage_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_TakeDamage_Payload)
    static constexpr MXVector3 kNoDamageOrigin{FLT_MAX, FLT_MAX, FLT_MAX};
    uint32_t m_uiElementMask = 0;
    float m_fForceValue = 0.0f;
    float m_fRagdollForce = 0.0f;
    MXVector3 m_vForceVec{};
    uint32_t m_ulEffectMask = 0;
    float m_fAmount = 0.0f;
    float m_fBaseDPS = 0.0f;
    bool m_bPlayerFriendly{};
    eGHForceClass m_eForceClass = GH_FORCECLASS_0;
    MXVector3 m_vDamageOrigin = kNoDamageOrigin;
    // Starts at 4 rather than 0, so damage without a filled index is not credited to player 0.
    // Check the range before using it to index an array.
    uint32_t m_uiPlayerIndex = 4;
    bool m_bIsPrimaryWeapon = false;
    float m_fFirestarterMod = 0.0f;
    float m_fHarbingerMod = 0.0f;
    float m_fStunTime = 0.0f;
    bool m_bTrueForce = false;
    bool m_bKillMob = false;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_TakeDamage)

struct GHActorTrigger_TaxiTether_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_TaxiTether_Payload)
    bool m_bTetherActive = false;
    // Starts at 0 and is paired with the flag above, as in the harpoon tether: read the flag
    // first, since a default payload says the tether is off.
    uint16_t m_uiTaxiNetworkID{};
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_TaxiTether)

struct GHActorTrigger_TriggerSquid_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_TriggerSquid_Payload)
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_TriggerSquid)

struct GHActorTrigger_Tutorial_Payload
{
    MX_DECLARE_REFLECTED_TYPE(GHActorTrigger_Tutorial_Payload)
    std::string m_strMessage = "Please configure this Tutorial Panel";
    // The empty braces give each command the value 0, whatever enumerator has it. Three single
    // members, not an array, so each is a field of its own in the wire order.
    eGHInputCommand m_eCommand_1{};
    eGHInputCommand m_eCommand_2{};
    eGHInputCommand m_eCommand_3{};
    bool m_bActive = false;
};
GH_DECLARE_ACTOR_TRIGGER(GHActorTrigger_Tutorial)

// Declares the 31 triggers, each right before its payload, in their fixed network order.
void GHDeclareActorTriggerTypes();
