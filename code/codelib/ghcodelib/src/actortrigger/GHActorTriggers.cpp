/*
 * Declares the game's network-marked trigger types to the reflection system and gives five enums
 * their text names. A trigger comes as a pair: the trigger class goes through one macro, and its
 * payload struct has a hand-written declaration that lists its members. Code that raises a trigger
 * fills a payload and hands it to the trigger's Fire together with the payload's reflected type,
 * and a receiver compares that type before it casts the untyped pointer. Three of the payloads own
 * an object and destroy it in their destructors. The function at the end asks for each reflected
 * type in turn, so one call declares them all.
 */
#include "actortrigger/GHActorTriggers.h"

// Covers the trigger class alone; its payload needs a declaration of its own, because the members
// differ from one trigger to the next. The reflected-type macro opens a function that takes the
// declaration, and the braces that follow are its body. That is why uses of this macro end without
// a semicolon.
#define GH_IMPLEMENT_ACTOR_TRIGGER(Class)                                                                    \
    MX_IMPLEMENT_ACTOR_TRIGGER(Class)                                                                        \
    GH_IMPLEMENT_REFLECTED_TYPE(Class, declaration)                                                          \
    {                                                                                                        \
        declaration.TypeAttribute<MXAttribute_Network>();                                                    \
    }

// The strings are the text form of the values, and a converter hands them out again through
// GetString. They are literals, not derived from the enumerators, so renaming an enumerator leaves
// the text as it was, while editing a string changes the name that stored text has to match.
void MXEnumDeclaration<eGHPickupType>::Declare(MXEnumConverterBase& table)
{
    table.AddString(GHPICKUPTYPE_HEALTH, "HEALTH");
    table.AddString(GHPICKUPTYPE_OVERDRIVE, "OVERDRIVE");
    table.AddString(GHPICKUPTYPE_TEMPWEAPON, "TEMPWEAPON");
    table.AddString(GHPICKUPTYPE_CRAFTRESOURCE_COMMON, "CRAFTRESOURCE_COMMON");
    table.AddString(GHPICKUPTYPE_CRAFTRESOURCE_ALCHEMICAL, "CRAFTRESOURCE_ALCHEMICAL");
    table.AddString(GHPICKUPTYPE_CRAFTRESOURCE_ARCANE, "CRAFTRESOURCE_ARCANE");
    table.AddString(GHPICKUPTYPE_CRAFTRESOURCE_LEGENDARY, "CRAFTRESOURCE_LEGENDARY");
    table.AddString(GHPICKUPTYPE_CRAFTRESOURCE_DIVINE, "CRAFTRESOURCE_DIVINE");
    table.AddString(GHPICKUPTYPE_SALVAGE, "SALVAGE");
    // Both key names hold a space where the other names of this enum have an underscore, so the
    // text cannot be built from the enumerator's name.
    table.AddString(GHPICKUPTYPE_KEY_NORMAL, "KEY NORMAL");
    table.AddString(GHPICKUPTYPE_KEY_BIG, "KEY BIG");
    table.AddString(GHPICKUPTYPE_AMMO, "AMMO");
    table.AddString(GHPICKUPTYPE_WEAPON_HEALTH, "WEAPON_HEALTH");
}

// Apart from NONE these names are lower case, unlike the other four enums here. Keep the case as
// it stands when adding an entry beside them.
void MXEnumDeclaration<eGHPickupTypeHUD>::Declare(MXEnumConverterBase& table)
{
    table.AddString(GHPICKUPTYPEHUD_NONE, "NONE");
    table.AddString(GHPICKUPTYPEHUD_CHEST_NORMAL, "chest_normal");
    table.AddString(GHPICKUPTYPEHUD_CHEST_KEY, "chest_key");
    table.AddString(GHPICKUPTYPEHUD_CHEST_GOLDEN, "chest_golden");
    table.AddString(GHPICKUPTYPEHUD_CHEST_HUNGRY, "chest_hungry");
    table.AddString(GHPICKUPTYPEHUD_DROPPOD, "droppod");
    table.AddString(GHPICKUPTYPEHUD_MAJOR, "major");
    table.AddString(GHPICKUPTYPEHUD_MINOR, "minor");
    table.AddString(GHPICKUPTYPEHUD_REPAIR_KIT, "repair_kit");
    table.AddString(GHPICKUPTYPEHUD_PRISONER, "prisoner");
}

// These values travel in the payload of GHActorTrigger_SpecialSpawnEvent, whereas the response
// enum below belongs to GHActorTrigger_SpecialSpawnResponse.
void MXEnumDeclaration<eSpecialEventType>::Declare(MXEnumConverterBase& table)
{
    table.AddString(SPECIALEVENTTYPE_NONE, "NONE");
    table.AddString(SPECIALEVENTTYPE_ENERGY, "ENERGY");
}

// A separate enum from the event type, so an answer can grow new kinds without touching the
// events. NONE gives the "no response" case a name of its own.
void MXEnumDeclaration<eEventResponseType>::Declare(MXEnumConverterBase& table)
{
    table.AddString(EVENTRESPONSETYPE_NONE, "NONE");
    table.AddString(EVENTRESPONSETYPE_SPAWN_OVERDRIVE, "SPAWN_OVERDRIVE");
    table.AddString(EVENTRESPONSETYPE_SPAWN_ARMOR, "SPAWN_ARMOR");
}

// Here the text repeats the whole enumerator, prefix included, while the other enums drop theirs.
// The value is carried by the m_eForceClass member of the damage payload.
void MXEnumDeclaration<eGHForceClass>::Declare(MXEnumConverterBase& table)
{
    table.AddString(GH_FORCECLASS_0, "GH_FORCECLASS_0");
    table.AddString(GH_FORCECLASS_1, "GH_FORCECLASS_1");
    table.AddString(GH_FORCECLASS_2, "GH_FORCECLASS_2");
    table.AddString(GH_FORCECLASS_3, "GH_FORCECLASS_3");
    table.AddString(GH_FORCECLASS_4, "GH_FORCECLASS_4");
    table.AddString(GH_FORCECLASS_5, "GH_FORCECLASS_5");
    table.AddString(GH_FORCECLASS_6, "GH_FORCECLASS_6");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_ActivateInterface_Payload, declaration)
{
    // The network attribute is set on the payload as well as on its trigger, which gets it from
    // the macro. The two are separate reflected types, so marking one does not mark the other.
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_usTriggeringActor);
}
// Pairs with the payload declared just above. The same order, payload first and then trigger, is
// kept for the whole list that follows.
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_ActivateInterface)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_BlowChunks_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // Each MX_MEMBER line adds one field to the reflected form of the payload. A field that is
    // added to the struct but not listed here stays unknown to whatever works from the reflected
    // type.
    MX_MEMBER(declaration, m_vForceVector);
    MX_MEMBER(declaration, m_vSpawnPos);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_BlowChunks)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_BulletEvaded_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // A payload with a single flag still has its own struct, so a receiver can tell the trigger
    // apart by the payload type alone.
    MX_MEMBER(declaration, m_bReflection);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_BulletEvaded)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_CustomCamera_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // The flag travels next to the override vector, so switching the custom camera off needs no
    // special vector value.
    MX_MEMBER(declaration, m_bCustomCamera);
    MX_MEMBER(declaration, m_vCameraOverride);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_CustomCamera)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_Element_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // Three separate floats rather than one value with an element type, so one trigger can carry
    // all three at once.
    MX_MEMBER(declaration, m_fGoopProc);
    MX_MEMBER(declaration, m_fFireProc);
    MX_MEMBER(declaration, m_fLightingProc);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_Element)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_FlyInArmor_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_fDelayTime);
    MX_MEMBER(declaration, m_fTravelTime);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_FlyInArmor)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_GainCraftingResource_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // The amount goes with a pickup type, so the one trigger serves several resource kinds. The
    // type uses the enum whose names are declared at the top.
    MX_MEMBER(declaration, m_ulAmount);
    MX_MEMBER(declaration, m_ePickupType);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_GainCraftingResource)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_GainOverdrive_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_fAmount);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_GainOverdrive)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_GainSalvage_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_fAmount);
    // With() is chained to the result of MX_MEMBER, so the category label belongs to this member
    // and not to the amount before it. The same label appears on the cost type of the pickup
    // payloads below.
    MX_MEMBER(declaration, m_eType).With<MXAttribute_CategoryName>("Salvage Type");
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_GainSalvage)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_GetAmmo_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_fAmount);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_GetAmmo)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_GetHealed_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // The amount, the number of chunks and the part of a chunk are three independent fields;
    // nothing here derives one from another, so the sender has to set those it wants read.
    MX_MEMBER(declaration, m_fAmount);
    MX_MEMBER(declaration, m_uiHealChunks);
    MX_MEMBER(declaration, m_fPercentageOfChunk);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_GetHealed)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_GetPushed_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // One vector and a row of modifiers share this payload. The two flags for player shots and NPC
    // shots are separate members, so either, both or neither can be set.
    MX_MEMBER(declaration, m_vShoveVector);
    MX_MEMBER(declaration, m_fDPSMod);
    MX_MEMBER(declaration, m_fRangeMod);
    MX_MEMBER(declaration, m_fSpeedMod);
    MX_MEMBER(declaration, m_fGravityMod);
    MX_MEMBER(declaration, m_ulElementAdd);
    MX_MEMBER(declaration, m_bEffectPlayerShot);
    MX_MEMBER(declaration, m_bEffectNPCShot);
    MX_MEMBER(declaration, m_fProjectileMaxLifeTime);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_GetPushed)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_GetWeaponHealed_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_fAmount);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_GetWeaponHealed)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_HarpoonTether_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_bTetherActive);
    // The harpoon is named by its network ID and not by a pointer, since an address has no meaning
    // on another machine.
    MX_MEMBER(declaration, m_uiHarpoonNetworkID);
    MX_MEMBER(declaration, m_uiWeightClass);
    MX_MEMBER(declaration, m_fDamage);
    MX_MEMBER(declaration, m_fRagdollForce);
    MX_MEMBER(declaration, m_vForceDir);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_HarpoonTether)

GHActorTrigger_ItemPickupBid_Payload::~GHActorTrigger_ItemPickupBid_Payload()
{
    // The payload owns its run data: whatever object the pointer holds when the payload dies is
    // destroyed with it. Code that fills the pointer therefore hands the object over and must not
    // free it as well. The type is given by name, and the name has to be the one used in the
    // pointer's declaration below.
    GHDestroyOwned(m_pPlayerRunData, "GHPlayerRunData");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_ItemPickupBid_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_ulNetworkIdActorSender);
    MX_MEMBER(declaration, m_iHeroGold);
    MX_MEMBER(declaration, m_fHeroHealth);
    MX_MEMBER(declaration, m_fCostModifier);
    // An owned pointer, declared without the cross-reference attribute that the pickup payloads
    // put on theirs. The type is looked up by its name at run time, so a misspelt name is not
    // caught by the compiler.
    declaration.Pointer(&GHActorTrigger_ItemPickupBid_Payload::m_pPlayerRunData, "m_pPlayerRunData",
                        GHTypeByName("GHPlayerRunData"));
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_ItemPickupBid)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_ItemPickupBidRefused_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // The reason goes out as a string and the price shake as its own flag, so a refusal can be
    // reported with or without it.
    MX_MEMBER(declaration, m_strFailureName);
    MX_MEMBER(declaration, m_bShakePrice);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_ItemPickupBidRefused)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_ItemPickupContact_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_strDisplayMsg);
    MX_MEMBER(declaration, m_ulNetworkIdActorSender);
    // This pointer is marked as a cross-reference: the payload refers to an upgrade record that
    // lives elsewhere, and nothing here destroys it. The drop-down attribute names m_strName, a
    // member of the record, and not a member of this payload.
    declaration
        .Pointer(&GHActorTrigger_ItemPickupContact_Payload::m_pMetaUpgrade, "m_pMetaUpgrade",
                 GHTypeByName("GHProjectData_MetaUpgrade"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_iCost);
    // Two members of this payload use pickup-related enums: this one says what the cost is paid
    // in, and the next one what the HUD shows. The category labels keep them apart.
    MX_MEMBER(declaration, m_ePickupTypeCost).With<MXAttribute_CategoryName>("Salvage Type");
    MX_MEMBER(declaration, m_ePickupTypeHUD).With<MXAttribute_CategoryName>("Type shown in the HUD");
    MX_MEMBER(declaration, m_fHealth);
    MX_MEMBER(declaration, m_fHealthMax);
    MX_MEMBER(declaration, m_fAmmo);
    // Entering and leaving are two flags, so the one payload type can report both ends of a
    // contact.
    MX_MEMBER(declaration, m_bEnterContact);
    MX_MEMBER(declaration, m_bLeaveContact);
    // A cross-reference again, but without the drop-down and hidden-node attributes of the upgrade
    // pointer.
    declaration
        .Pointer(&GHActorTrigger_ItemPickupContact_Payload::m_pVariant, "m_pVariant",
                 GHTypeByName("GHProjectData_EquipmentVariant"))
        .With<MXAttribute_XRef>();
    // For an array of pointers the helper takes the place of Pointer() with the cross-reference
    // attribute. The elements have the same record type as the variant above, although the member
    // is named for mods.
    GHDeclareXRefElements(declaration, &GHActorTrigger_ItemPickupContact_Payload::m_apMods, "m_apMods",
                          GHTypeByName("GHProjectData_EquipmentVariant"));
    MX_MEMBER(declaration, m_fPickupTime);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_ItemPickupContact)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_ItemPickupTransaction_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // Carries eight of the contact payload's fourteen members, with the same names and record
    // types. Left out are the message, the sender, the HUD type, the two contact flags and the
    // pickup time. A change to how one of the shared members is declared usually has to be made in
    // both places.
    declaration
        .Pointer(&GHActorTrigger_ItemPickupTransaction_Payload::m_pMetaUpgrade, "m_pMetaUpgrade",
                 GHTypeByName("GHProjectData_MetaUpgrade"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_iCost);
    MX_MEMBER(declaration, m_ePickupTypeCost).With<MXAttribute_CategoryName>("Salvage Type");
    MX_MEMBER(declaration, m_fHealth);
    MX_MEMBER(declaration, m_fHealthMax);
    MX_MEMBER(declaration, m_fAmmo);
    declaration
        .Pointer(&GHActorTrigger_ItemPickupTransaction_Payload::m_pVariant, "m_pVariant",
                 GHTypeByName("GHProjectData_EquipmentVariant"))
        .With<MXAttribute_XRef>();
    GHDeclareXRefElements(declaration, &GHActorTrigger_ItemPickupTransaction_Payload::m_apMods, "m_apMods",
                          GHTypeByName("GHProjectData_EquipmentVariant"));
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_ItemPickupTransaction)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_LevelExit_Payload, declaration)
{
    // The payload has no reflected members, yet it still needs a declaration: its type is what a
    // receiver compares, and it is requested by name at the end.
    declaration.TypeAttribute<MXAttribute_Network>();
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_LevelExit)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_RocketDrag_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_uiRocketNetworkID);
    // Start and end positions and the travel time are all in the payload, so a receiver can work
    // out the drag from this one message. The rocket itself is named by network ID.
    MX_MEMBER(declaration, m_vRocketStartPos);
    MX_MEMBER(declaration, m_vRocketEndPos);
    MX_MEMBER(declaration, m_vPlayerEndPos);
    MX_MEMBER(declaration, m_fTravelTime);
    MX_MEMBER(declaration, m_strAttachBone);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_RocketDrag)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_SetInvulnerable_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_bActive);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_SetInvulnerable)

GHActorTrigger_SetShotPattern_Payload::~GHActorTrigger_SetShotPattern_Payload()
{
    // Same ownership rule as for the run data of a pickup bid: the pattern goes down with the
    // payload, so the pointer must not refer to an object that something else will also free.
    GHDestroyOwned(m_pShotPattern, "GHProjectData_ShotPattern");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_SetShotPattern_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.Pointer(&GHActorTrigger_SetShotPattern_Payload::m_pShotPattern, "m_pShotPattern",
                        GHTypeByName("GHProjectData_ShotPattern"));
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_SetShotPattern)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_ShootSquid_Payload, declaration)
{
    // No members, so the arrival of the trigger is the whole message.
    declaration.TypeAttribute<MXAttribute_Network>();
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_ShootSquid)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_SpecialSpawnEvent_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // The event goes out with the sender's network ID, while the response payload below carries
    // just the kind of response.
    MX_MEMBER(declaration, m_eEvent);
    MX_MEMBER(declaration, m_ulNetworkIdActorSender);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_SpecialSpawnEvent)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_SpecialSpawnResponse_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_eResponse);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_SpecialSpawnResponse)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_StartVictory_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_vPosition);
    // The player is given by network ID, next to the position as a plain vector; no pointer is
    // involved, so there is nothing to resolve or free here.
    MX_MEMBER(declaration, m_usPlayerNetworkId);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_StartVictory)

GHActorTrigger_StorylineObject_Payload::~GHActorTrigger_StorylineObject_Payload()
{
    // The third payload that owns its object. The snippet is destroyed through its type name, and
    // the declaration below must keep to the same name.
    GHDestroyOwned(m_pSnippet, "GHProjectData_StorylineSnippet");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_StorylineObject_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.Pointer(&GHActorTrigger_StorylineObject_Payload::m_pSnippet, "m_pSnippet",
                        GHTypeByName("GHProjectData_StorylineSnippet"));
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_StorylineObject)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_TakeDamage_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // The first of two entries for this field. The builder call further down passes type, name,
    // offset and size by hand, and its offset is that of the same field, so both entries read and
    // write one value.
    MX_MEMBER(declaration, m_uiElementMask);
    MX_MEMBER(declaration, m_fForceValue);
    MX_MEMBER(declaration, m_fRagdollForce);
    MX_MEMBER(declaration, m_vForceVec);
    // The same member again: its archive and datagram form carries it twice.
    declaration.GetBuilder().AddMember(REFLECTED_UINT32, 0, nullptr, "m_uiElementMask",
                                       MXGetMemberOffset<GHActorTrigger_TakeDamage_Payload>(
                                           &GHActorTrigger_TakeDamage_Payload::m_uiElementMask),
                                       sizeof(uint32_t), nullptr);
    MX_MEMBER(declaration, m_ulEffectMask);
    MX_MEMBER(declaration, m_fAmount);
    MX_MEMBER(declaration, m_fBaseDPS);
    MX_MEMBER(declaration, m_bPlayerFriendly);
    MX_MEMBER(declaration, m_eForceClass);
    MX_MEMBER(declaration, m_vDamageOrigin);
    // A hit that no player caused still fills this in: the boss attacks set it to
    // GHActorCode_GenericBoss::kNoPlayer.
    MX_MEMBER(declaration, m_uiPlayerIndex);
    MX_MEMBER(declaration, m_bIsPrimaryWeapon);
    MX_MEMBER(declaration, m_fFirestarterMod);
    MX_MEMBER(declaration, m_fHarbingerMod);
    MX_MEMBER(declaration, m_fStunTime);
    MX_MEMBER(declaration, m_bTrueForce);
    MX_MEMBER(declaration, m_bKillMob);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_TakeDamage)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_TaxiTether_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_bTetherActive);
    MX_MEMBER(declaration, m_uiTaxiNetworkID);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_TaxiTether)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_TriggerSquid_Payload, declaration)
{
    // Empty like the payload of GHActorTrigger_ShootSquid, but a type of its own, so the two
    // triggers stay distinguishable.
    declaration.TypeAttribute<MXAttribute_Network>();
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_TriggerSquid)

GH_IMPLEMENT_REFLECTED_TYPE(GHActorTrigger_Tutorial_Payload, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_strMessage);
    // Three fixed slots instead of an array, so a message can name at most three commands.
    MX_MEMBER(declaration, m_eCommand_1);
    MX_MEMBER(declaration, m_eCommand_2);
    MX_MEMBER(declaration, m_eCommand_3);
    MX_MEMBER(declaration, m_bActive);
}
GH_IMPLEMENT_ACTOR_TRIGGER(GHActorTrigger_Tutorial)

void GHDeclareActorTriggerTypes()
{
    // The calls are made for their effect and the returned types are dropped. The list holds all
    // 31 triggers declared above, each followed by its payload, in an order that differs from that
    // of the declarations. A new trigger needs two lines here as well as its own declaration, or
    // this function will not ask for it.
    GHActorTrigger_Element::GetReflectedDataType();
    GHActorTrigger_Element_Payload::GetReflectedDataType();
    GHActorTrigger_BlowChunks::GetReflectedDataType();
    GHActorTrigger_BlowChunks_Payload::GetReflectedDataType();
    GHActorTrigger_GainOverdrive::GetReflectedDataType();
    GHActorTrigger_GainOverdrive_Payload::GetReflectedDataType();
    GHActorTrigger_GainSalvage::GetReflectedDataType();
    GHActorTrigger_GainSalvage_Payload::GetReflectedDataType();
    GHActorTrigger_SpecialSpawnEvent::GetReflectedDataType();
    GHActorTrigger_SpecialSpawnEvent_Payload::GetReflectedDataType();
    GHActorTrigger_SpecialSpawnResponse::GetReflectedDataType();
    GHActorTrigger_SpecialSpawnResponse_Payload::GetReflectedDataType();
    GHActorTrigger_SetShotPattern::GetReflectedDataType();
    GHActorTrigger_SetShotPattern_Payload::GetReflectedDataType();
    GHActorTrigger_GainCraftingResource::GetReflectedDataType();
    GHActorTrigger_GainCraftingResource_Payload::GetReflectedDataType();
    GHActorTrigger_SetInvulnerable::GetReflectedDataType();
    GHActorTrigger_SetInvulnerable_Payload::GetReflectedDataType();
    GHActorTrigger_GetHealed::GetReflectedDataType();
    GHActorTrigger_GetHealed_Payload::GetReflectedDataType();
    GHActorTrigger_GetWeaponHealed::GetReflectedDataType();
    GHActorTrigger_GetWeaponHealed_Payload::GetReflectedDataType();
    GHActorTrigger_GetAmmo::GetReflectedDataType();
    GHActorTrigger_GetAmmo_Payload::GetReflectedDataType();
    GHActorTrigger_GetPushed::GetReflectedDataType();
    GHActorTrigger_GetPushed_Payload::GetReflectedDataType();
    GHActorTrigger_RocketDrag::GetReflectedDataType();
    GHActorTrigger_RocketDrag_Payload::GetReflectedDataType();
    GHActorTrigger_TaxiTether::GetReflectedDataType();
    GHActorTrigger_TaxiTether_Payload::GetReflectedDataType();
    GHActorTrigger_CustomCamera::GetReflectedDataType();
    GHActorTrigger_CustomCamera_Payload::GetReflectedDataType();
    GHActorTrigger_HarpoonTether::GetReflectedDataType();
    GHActorTrigger_HarpoonTether_Payload::GetReflectedDataType();
    GHActorTrigger_TakeDamage::GetReflectedDataType();
    GHActorTrigger_TakeDamage_Payload::GetReflectedDataType();
    GHActorTrigger_BulletEvaded::GetReflectedDataType();
    GHActorTrigger_BulletEvaded_Payload::GetReflectedDataType();
    GHActorTrigger_FlyInArmor::GetReflectedDataType();
    GHActorTrigger_FlyInArmor_Payload::GetReflectedDataType();
    GHActorTrigger_ActivateInterface::GetReflectedDataType();
    GHActorTrigger_ActivateInterface_Payload::GetReflectedDataType();
    GHActorTrigger_Tutorial::GetReflectedDataType();
    GHActorTrigger_Tutorial_Payload::GetReflectedDataType();
    GHActorTrigger_StorylineObject::GetReflectedDataType();
    GHActorTrigger_StorylineObject_Payload::GetReflectedDataType();
    GHActorTrigger_LevelExit::GetReflectedDataType();
    GHActorTrigger_LevelExit_Payload::GetReflectedDataType();
    GHActorTrigger_ItemPickupContact::GetReflectedDataType();
    GHActorTrigger_ItemPickupContact_Payload::GetReflectedDataType();
    GHActorTrigger_ShootSquid::GetReflectedDataType();
    GHActorTrigger_ShootSquid_Payload::GetReflectedDataType();
    GHActorTrigger_TriggerSquid::GetReflectedDataType();
    GHActorTrigger_TriggerSquid_Payload::GetReflectedDataType();
    GHActorTrigger_ItemPickupBid::GetReflectedDataType();
    GHActorTrigger_ItemPickupBid_Payload::GetReflectedDataType();
    GHActorTrigger_ItemPickupBidRefused::GetReflectedDataType();
    GHActorTrigger_ItemPickupBidRefused_Payload::GetReflectedDataType();
    GHActorTrigger_ItemPickupTransaction::GetReflectedDataType();
    GHActorTrigger_ItemPickupTransaction_Payload::GetReflectedDataType();
    GHActorTrigger_StartVictory::GetReflectedDataType();
    GHActorTrigger_StartVictory_Payload::GetReflectedDataType();
}
