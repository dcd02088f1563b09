/*
 * Describes the session's network messages to the reflection system, one block per datagram type.
 * A block marks its type with MXAttribute_Network and then names the members that belong to the
 * message, with scalars, pointers and array elements each going through their own kind of
 * declaration. Senders pair a filled datagram with the result of its GetReflectedDataType, as
 * SendToAllPeers does, so a member left out of its block is unknown to anything that works from
 * that description. GHDeclareGameSessionDatagramTypes at the end touches the types one after
 * another. Only the mission datagram has cleanup code here, because it owns the object it points
 * to.
 */
#include "session/GHGameSessionDatagrams.h"

#include <cstddef>

// Has no members to declare: the arrival of this type is the whole message. The same holds for the
// other blocks that contain nothing but the network attribute, which still need that attribute and
// their line in GHDeclareGameSessionDatagramTypes.
GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_P2P_RequestPlayers, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_P2S_HeroClassInfo, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_ulPlayerIndex);
    // A pointer needs the type of its target as well as its offset. That type is looked up by its
    // reflected name, so the string has to follow any renaming of GHProjectData_HeroClass.
    // MXAttribute_XRef is attached to this member alone, while TypeAttribute above applies to the
    // datagram as a whole.
    declaration
        .Pointer(&GHGameSession_Datagram_P2S_HeroClassInfo::m_pHeroClass, "m_pHeroClass",
                 GHTypeByName("GHProjectData_HeroClass"))
        .With<MXAttribute_XRef>();
    MX_MEMBER(declaration, m_bPlayerIsReady);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendBossCutscene, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // SendBossCutscene copies its argument in unchecked, so an empty name is sent like any other.
    MX_MEMBER(declaration, m_strBossName);
}

// Goes out through SendPurchaseNews, as the jackpod datagram does, and not through SendToAllPeers
// like most of the announcements.
GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendUpgradePickedUp, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_strIcon);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendWeaponPickedUp, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_strWeapon);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendJackpodBought, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_usItemNetworkID);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_P2S_RequestPlayerStart, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}

// The type name has three s's in "Sesssion", here and in the two blocks that follow.
// GHDeclareGameSessionDatagramTypes has to use the same spelling.
GH_IMPLEMENT_REFLECTED_TYPE(GHGameSesssion_Datagram_S2P_UpdateMissionStatus, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // PlayerStartPosition carries a member of the same name, so a change to the width or the
    // meaning of the status has to be considered for both datagrams.
    MX_MEMBER(declaration, m_uiMissionStatus);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSesssion_Datagram_S2P_UpdateBombs, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_uiActiveBombs);
    MX_MEMBER(declaration, m_uiTotalBombs);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_vPosition);
    MX_MEMBER(declaration, m_fAngle);
    MX_MEMBER(declaration, m_usOwningPlayer);
    // Marked as a cross reference like m_pHeroClass: the prefab is project data that the message
    // refers to, in contrast to the mission in MissionStarted, which its datagram owns.
    declaration
        .Pointer(&GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill::m_pPrefab, "m_pPrefab",
                 GHTypeByName("MXProjectData_Core_Raw_ActorPrefab"))
        .With<MXAttribute_XRef>();
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_PlayerStartPosition, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_vPosition);
    MX_MEMBER(declaration, m_ulIndex);
    MX_MEMBER(declaration, m_bSkipIntro);
    // m_vPosition is declared unconditionally, so this flag travels beside a position that is
    // present in either case.
    MX_MEMBER(declaration, m_bIgnorePosition);
    MX_MEMBER(declaration, m_fMissionTime);
    MX_MEMBER(declaration, m_uiMissionStatus);
    MX_MEMBER(declaration, m_fMissionStartTime);
}

// The datagram owns its mission. Whoever stores a pointer in m_pMission gives the object up, and
// must not keep using it once the datagram is gone or let a second datagram hold the same pointer,
// since each destructor would destroy it. The type is passed by name and must match the one given
// in the pointer declaration below.
GHGameSession_Datagram_S2P_MissionStarted::~GHGameSession_Datagram_S2P_MissionStarted()
{
    GHDestroyOwned(m_pMission, "tMissionInstance");
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_MissionStarted, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // Carries no MXAttribute_XRef, unlike the hero class, prefab and mesh pointers: this object
    // belongs to the datagram and is destroyed with it.
    declaration.Pointer(&GHGameSession_Datagram_S2P_MissionStarted::m_pMission, "m_pMission",
                        GHTypeByName("tMissionInstance"));
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SummonToHost, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_vPosition);
    // Has the opposite sense to m_bIgnorePosition in PlayerStartPosition, so a value cannot be
    // copied from one to the other without inverting it.
    MX_MEMBER(declaration, m_bUsePosition);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_GenericMobDieMessage, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}

// m_ppKills is laid out as four slots of three 32-bit counters, and each of the twelve becomes a
// member of its own. The offset inside the array is (slot * 3 + counter) * 4: slot 2, counter 1
// gives 7 * 4 = 28 bytes, and the last element, slot 3, counter 2, gives 44. The loop order
// decides only the sequence of the AddMember calls (offsets 0, 12, 24, 36, then 4, 16 and so on),
// not where an element lies. Changing either dimension means changing the loop bounds and the
// factor 3 together.
GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_FinishedMission, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_bSuccess);
    MX_MEMBER(declaration, m_fSecondaryA);
    MX_MEMBER(declaration, m_fSecondaryB);
    MX_MEMBER(declaration, m_bAborted);
    // Declares the array element by element through the helper, which suits a one-dimensional
    // array; the two-dimensional kills need the explicit loops below.
    GHDeclareElements(declaration, &GHGameSession_Datagram_S2P_FinishedMission::m_pfDamageDealt,
                      "m_pfDamageDealt");
    // Declared with the counter as the outer loop.
    for (std::size_t counter = 0; counter < 3; ++counter)
        for (std::size_t slot = 0; slot < 4; ++slot)
            declaration.GetBuilder().AddMember(
                REFLECTED_UINT32, 0, nullptr, GHElementName("m_ppKills", slot, counter).c_str(),
                static_cast<uint32_t>(MXGetMemberOffset<GHGameSession_Datagram_S2P_FinishedMission>(
                                          &GHGameSession_Datagram_S2P_FinishedMission::m_ppKills) +
                                      (slot * 3 + counter) * sizeof(uint32_t)),
                sizeof(uint32_t), nullptr);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_P2S_PlayerMauledStateChanged, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_bMauled);
    MX_MEMBER(declaration, m_ulPlayerIndex);
    MX_MEMBER(declaration, m_usActorId);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_ShowServerWaitScreen, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_strMesasge);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_AddGameState, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_usActorId);
    // The state travels by name: SendAddGameState copies m_strName from the definition and sends
    // nothing when the definition is null or there is no network session.
    MX_MEMBER(declaration, m_strGameState);
    MX_MEMBER(declaration, m_bFadeAndTeardown);
    // SendAddGameState sets this to false and m_bKeepCurrent to true for every state it sends;
    // only the fade flag is its caller's choice.
    MX_MEMBER(declaration, m_bReinit);
    MX_MEMBER(declaration, m_bKeepCurrent);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_P2S_LoadingFinished, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_P2S_ShouldWaitForLoad, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_AllPlayersLoaded, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SpawnDestructible, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_vPos);
    // Filled by SendSpawnDestructible as a four-component vector in the order x, y, z, w,
    // converted from a rotation matrix. A reader has to take w from the last component.
    MX_MEMBER(declaration, m_quat);
    MX_MEMBER(declaration, m_vForce);
    declaration
        .Pointer(&GHGameSession_Datagram_S2P_SpawnDestructible::m_pMesh, "m_pMesh",
                 GHTypeByName("MXProjectData_Core_Raw_RenderShapeMesh"))
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1)
        .With<MXAttribute_XRef>();
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_RegisterPlayerName, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_ulPlayerIndex);
    MX_MEMBER(declaration, m_strPlayerNameUTF8);
}

// Besides being a message, this type is what GetPlayerStatus returns for a slot, so the session's
// own logic reads these members too. Changing what one of them means affects those readers as well
// as the network.
GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_P2S_PlayerHealthChanged, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_ulPlayerIndex);
    MX_MEMBER(declaration, m_fHealth);
    MX_MEMBER(declaration, m_fCurrentMaxHealth);
    MX_MEMBER(declaration, m_fCurOverdrive);
    MX_MEMBER(declaration, m_fMaxOverdrive);
    MX_MEMBER(declaration, m_fCurAmmo);
    MX_MEMBER(declaration, m_fMaxAmmo);
    MX_MEMBER(declaration, m_fCurWeaponHealth);
    // A maximum of zero means a remote player has no secondary weapon to consider.
    // AreSecondaryWeaponsFull skips such a slot, while a maximum of 100 with a current value of 40
    // makes it return false.
    MX_MEMBER(declaration, m_fMaxWeaponHealth);
    MX_MEMBER(declaration, m_ulXP);
    MX_MEMBER(declaration, m_ulNextLevelXP);
    MX_MEMBER(declaration, m_ulUnclaimedLevels);
    MX_MEMBER(declaration, m_ulTotalLevels);
    MX_MEMBER(declaration, m_bXPVisible);
    // Equal to MXActorEntry::kNoNetworkId when the slot has no player to consider;
    // AreSecondaryWeaponsFull passes over it before reading anything else.
    MX_MEMBER(declaration, m_usNetworkId);
    MX_MEMBER(declaration, m_uiActiveOverdrive);
    MX_MEMBER(declaration, m_bBounceBullets);
    MX_MEMBER(declaration, m_bEvadeDamage);
    MX_MEMBER(declaration, m_ulGold);
    // OnEnemyDeadForLivingHeroes reads this per slot and fires no perks for a hero marked dead.
    MX_MEMBER(declaration, m_bIsDead);
    MX_MEMBER(declaration, m_uiItemPickupID);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_P2S_PlayerWeaponChanged, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_ulPlayerIndex);
    MX_MEMBER(declaration, m_aWeaponNamePartsNotTranslated);
    MX_MEMBER(declaration, m_strIconToBeShown);
    MX_MEMBER(declaration, m_bCursed);
    MX_MEMBER(declaration, m_bBlessed);
    MX_MEMBER(declaration, m_usNetworkId);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_P2S_MobDied, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    GHDeclareElements(declaration, &GHGameSession_Datagram_P2S_MobDied::m_pfDamageTaken, "m_pfDamageTaken");
    MX_MEMBER(declaration, m_fTime);
    MX_MEMBER(declaration, m_uiKillCategory);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_MissionGradient, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_strFogGradient);
    MX_MEMBER(declaration, m_strAmbientGradient);
    MX_MEMBER(declaration, m_fTop);
    MX_MEMBER(declaration, m_fBottom);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_UpdateCameraAreas, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_pValidCameraAreas);
    MX_MEMBER(declaration, m_pbCameraAreaInfo);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendAmountOfKeys, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_iAmount);
    MX_MEMBER(declaration, m_iType);
}

// Declares the same two members as SendAmountOfKeys, so only the datagram type tells a receiver
// which of the two messages it has.
GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendClientConsumedKeys, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_iAmount);
    MX_MEMBER(declaration, m_iType);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendPrimaryWeaponHit, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_uiPlayerIndex);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendLeaderPlayerIndex, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    // An index alone does not guarantee that a player is found: GetLeaderPlayer falls back to
    // player 0 when the lookup for the leader yields nothing.
    MX_MEMBER(declaration, m_uiLeaderPlayerIndex);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_uiMessageId);
    MX_MEMBER(declaration, m_uiPlayerIndex);
    MX_MEMBER(declaration, m_bShow);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_P2S_OnPlayerRejoigned, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_uiPlayerIndex);
}

// The three health bar datagrams are tied together by m_strId, which must be identical in all of
// them. The maximum is sent only here; the update carries just the current amount.
GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_P2P_CreateHealthBar, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_strId);
    MX_MEMBER(declaration, m_iX);
    MX_MEMBER(declaration, m_iY);
    MX_MEMBER(declaration, m_fScale);
    MX_MEMBER(declaration, m_strSize);
    MX_MEMBER(declaration, m_uiMaxHP);
    MX_MEMBER(declaration, m_strName);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_P2P_UpdateHealthBarAmount, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_strId);
    MX_MEMBER(declaration, m_uiHP);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_P2P_RemoveHealthBar, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_strId);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_HostAlive, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_P2S_InitialPlayerKeys, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_uiPlayerIndex);
    MX_MEMBER(declaration, m_auiAmount);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_P2S_AddPlayerKeyFromPerk, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_uiPlayerIndex);
    MX_MEMBER(declaration, m_iAmount);
    MX_MEMBER(declaration, m_uiType);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_PlayerKicked, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
    MX_MEMBER(declaration, m_uiReason);
}

GH_IMPLEMENT_REFLECTED_TYPE(GHGameSession_Datagram_S2P_Welcome, declaration)
{
    declaration.TypeAttribute<MXAttribute_Network>();
}

// Calls GetReflectedDataType on each type declared above and drops the results, so the calls
// matter only for their effect. Sending asks for the type by itself, but a peer may receive a
// datagram it has never sent, and this covers those as well. A new datagram needs a line here in
// addition to its block.
void GHDeclareGameSessionDatagramTypes()
{
    GHGameSession_Datagram_P2P_RequestPlayers::GetReflectedDataType();
    GHGameSession_Datagram_P2S_HeroClassInfo::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendBossCutscene::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendUpgradePickedUp::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendWeaponPickedUp::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendJackpodBought::GetReflectedDataType();
    GHGameSession_Datagram_P2S_RequestPlayerStart::GetReflectedDataType();
    GHGameSesssion_Datagram_S2P_UpdateMissionStatus::GetReflectedDataType();
    GHGameSesssion_Datagram_S2P_UpdateBombs::GetReflectedDataType();
    GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill::GetReflectedDataType();
    GHGameSession_Datagram_S2P_PlayerStartPosition::GetReflectedDataType();
    GHGameSession_Datagram_S2P_MissionStarted::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SummonToHost::GetReflectedDataType();
    GHGameSession_Datagram_S2P_GenericMobDieMessage::GetReflectedDataType();
    GHGameSession_Datagram_S2P_FinishedMission::GetReflectedDataType();
    GHGameSession_Datagram_P2S_PlayerMauledStateChanged::GetReflectedDataType();
    GHGameSession_Datagram_S2P_ShowServerWaitScreen::GetReflectedDataType();
    GHGameSession_Datagram_S2P_AddGameState::GetReflectedDataType();
    GHGameSession_Datagram_P2S_LoadingFinished::GetReflectedDataType();
    GHGameSession_Datagram_P2S_ShouldWaitForLoad::GetReflectedDataType();
    GHGameSession_Datagram_S2P_AllPlayersLoaded::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SpawnDestructible::GetReflectedDataType();
    GHGameSession_Datagram_S2P_RegisterPlayerName::GetReflectedDataType();
    GHGameSession_Datagram_P2S_PlayerHealthChanged::GetReflectedDataType();
    GHGameSession_Datagram_P2S_PlayerWeaponChanged::GetReflectedDataType();
    GHGameSession_Datagram_P2S_MobDied::GetReflectedDataType();
    GHGameSession_Datagram_S2P_MissionGradient::GetReflectedDataType();
    GHGameSession_Datagram_S2P_UpdateCameraAreas::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendAmountOfKeys::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendClientConsumedKeys::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendPrimaryWeaponHit::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendLeaderPlayerIndex::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus::GetReflectedDataType();
    GHGameSession_Datagram_P2S_OnPlayerRejoigned::GetReflectedDataType();
    GHGameSession_Datagram_P2P_CreateHealthBar::GetReflectedDataType();
    GHGameSession_Datagram_P2P_UpdateHealthBarAmount::GetReflectedDataType();
    GHGameSession_Datagram_P2P_RemoveHealthBar::GetReflectedDataType();
    GHGameSession_Datagram_S2P_HostAlive::GetReflectedDataType();
    GHGameSession_Datagram_P2S_InitialPlayerKeys::GetReflectedDataType();
    GHGameSession_Datagram_P2S_AddPlayerKeyFromPerk::GetReflectedDataType();
    GHGameSession_Datagram_S2P_PlayerKicked::GetReflectedDataType();
    GHGameSession_Datagram_S2P_Welcome::GetReflectedDataType();
}
