/*
 * Requests the game's reflected types in a chosen order and prints a fixed list of type names to
 * standard output. GHCodeLib_RegisterTypes makes its own requests and ends with
 * GHCodeLib_RegisterTypeList, which makes some more and then walks the table. A declare row in the
 * table requests its class, while a written row only prints its name, so a type that has just a
 * written row depends on an explicit call. A getter that has already run returns its record, so a
 * class may be requested several times and the earliest request decides its place.
 */
#include "codelib/GHCodeLib_Registration.h"

#include "Framework/MXPluginInitContext.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "TypeManager/MXPendingClasses.h"
#include "actorcode/GHActorCode_AdvancedTrigger.h"
#include "actorcode/GHActorCode_CustomCameraZone.h"
#include "actorcode/GHActorCode_EndLevelDropPod.h"
#include "actorcode/GHActorCode_GenericBoss.h"
#include "actorcode/GHActorCode_GenericMob.h"
#include "actorcode/GHActorCode_Gobot.h"
#include "actorcode/GHActorCode_Hero.h"
#include "actorcode/GHActorCode_Projectile.h"
#include "actorcode/GHActorCode_Spawner.h"
#include "actorcode/GHActorCode_StationaryTurret.h"
#include "actorcode/GHActorCode_TempAttachment.h"
#include "actorcode/GHActorCodes.h"
#include "actorcode/GHDefenseActorCodes.h"
#include "actorcode/GHMissionActorCodes.h"
#include "actorcode/abilities/GHActorCode_PushArea.h"
#include "actorcode/abilities/GHActorCode_SpawnAbility.h"
#include "actorcode/chunk/GHChunkActorCodes.h"
#include "actorcode/hazards/GHActorCode_FireHazard.h"
#include "actorcode/interactable/GHActorCode_BonusPickup.h"
#include "actorcode/interactable/GHActorCode_Debris.h"
#include "actorcode/interactable/GHActorCode_Destructable.h"
#include "actorcode/interactable/GHActorCode_ExplodingBarrel.h"
#include "actorcode/interactable/GHActorCode_HandSquid.h"
#include "actorcode/interactable/GHActorCode_ItemPickup.h"
#include "actorcode/interactable/GHActorCode_LootTableSelector.h"
#include "actorcode/interactable/GHActorCode_MoveMe.h"
#include "actorcode/interactable/GHActorCode_MoverRocket.h"
#include "actorcode/rendering/GHActorCode_MissionGradient.h"
#include "actorcomponents/GHActorComponent_ComplexTrigger.h"
#include "actorcomponents/GHActorComponent_DragHero.h"
#include "actorcomponents/GHActorComponent_ExtendedBody.h"
#include "actorcomponents/GHActorComponent_FollowCamera.h"
#include "actorcomponents/GHActorComponent_ForceWeight.h"
#include "actorcomponents/GHActorComponent_HeroEquipment.h"
#include "actorcomponents/GHActorComponent_Overdrive.h"
#include "actorcomponents/GHActorComponent_Perks.h"
#include "actorcomponents/GHActorComponent_ProjectileShooter.h"
#include "actorcomponents/GHActorComponents.h"
#include "actorcomponents/GHMissionComponents.h"
#include "actorcomponents/GHNavigation.h"
#include "actortrigger/GHActorTriggers.h"
#include "animstatecode/genericboss/GHAnimStateCode_GenericBoss.h"
#include "animstatecode/genericmob/GHAnimStateCode_GenericMob.h"
#include "animstatecode/gobot/GHAnimStateCode_Gobot.h"
#include "animstatecode/hero/GHAnimStateCode_Hero.h"
#include "animstatecode/pickup/GHAnimStateCode_Pickups.h"
#include "animstatecode/turret/GHAnimStateCode_Turret.h"
#include "gamestates/GHGameStates.h"
#include "gamestates/GHGameStates_PlatformEvents.h"
#include "interfacecode/GHInterfaceCode_LoadingScreen.h"
#include "interfacecode/GHInterfaceCode_MissionMap.h"
#include "interfacecode/GHInterfaceCode_OptionsMenu.h"
#include "interfacecode/GHInterfaceCode_PauseMenu.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_Interface.h"
#include "projectdata/GHProjectData_PathNodes.h"
#include "projectdata/GHTags.h"
#include "projectdata/GHTrailInfo.h"
#include "projectdata/GHUnlockables.h"
#include "projectdata/GHUpgrades.h"
#include "resources/GHResourcePlugin_GameData.h"
#include "session/GHGameSession.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/GHWorldCode_ArcConnector.h"
#include "world/GHWorldCode_ClientWorldSpawn.h"
#include "world/GHWorldCode_ComplexTriggerManager.h"
#include "world/GHWorldCode_DefenseManager.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "world/GHWorldCode_MissionProgressTracker.h"
#include "world/GHWorldCode_NavigationRequests.h"
#include "world/GHWorldCode_ProjectileShots.h"
#include "world/GHWorldCode_Unlockables.h"
#include "world/GHWorldCodes.h"
#include "world/GHWorldNetworkRecords.h"
#include "world/MXWorldNetworkMessages.h"

#include <cstdio>
#include <iterator>

namespace
{
// Gives every class a plain function of the same signature, so that table rows can hold a pointer
// to it whatever the class is. The record that GetStaticType returns is dropped; the call is made
// for its effect. The row of GHActorCode_Debris, for example, points to
// GHTypeListDeclare<GHActorCode_Debris>.
template <typename T> void GHTypeListDeclare()
{
    T::GetStaticType();
}

// clang-format off
#define GH_TYPE_LIST_WRITE(name) {false, name, nullptr}
// Name and function come from the same macro argument, so they cannot drift apart:
// GHActorCode_Hero becomes true, "GHActorCode_Hero" and &GHTypeListDeclare<GHActorCode_Hero>. The
// class must be declared in a header included above, or the row does not compile. A written row is
// a bare string that the compiler cannot check, and it is printed exactly as typed.
#define GH_TYPE_LIST_DECLARE(Class) {true, #Class, &GHTypeListDeclare<Class>}
// A class of the list that the game does not have yet: its place is kept, nothing is called.
#define GH_TYPE_LIST_PENDING(Class) {true, #Class, nullptr}
// clang-format on

// The fixed order of the list; written names and declared classes interleave.
const tGHTypeListEntry kGHTypeList[] = {
    GH_TYPE_LIST_WRITE("GHLocalConfigSettings"),
    GH_TYPE_LIST_WRITE("GHPlayerConfigSettings"),
    GH_TYPE_LIST_DECLARE(GHActorCode_ChunkPrefab),
    GH_TYPE_LIST_DECLARE(GHActorCode_ChunkSelector),
    GH_TYPE_LIST_DECLARE(GHActorCode_MoodSelector),
    GH_TYPE_LIST_DECLARE(GHActorCode_SubChunkPrefab),
    GH_TYPE_LIST_DECLARE(GHActorCode_SubChunkSelector),
    GH_TYPE_LIST_DECLARE(GHActorCode_Debris),
    GH_TYPE_LIST_DECLARE(GHActorCode_ElementalArc),
    GH_TYPE_LIST_DECLARE(GHActorCode_ElementalArcTarget),
    GH_TYPE_LIST_DECLARE(GHActorCode_FireHazard),
    GH_TYPE_LIST_DECLARE(GHActorCode_ZapBeam),
    GH_TYPE_LIST_DECLARE(GHActorCode_PlayerStartPosition),
    GH_TYPE_LIST_DECLARE(GHActorCode_AdvancedTrigger),
    GH_TYPE_LIST_DECLARE(GHActorCode_ArcConnector),
    GH_TYPE_LIST_DECLARE(GHActorCode_ArcMagnet),
    GH_TYPE_LIST_DECLARE(GHActorCode_Barrier),
    GH_TYPE_LIST_DECLARE(GHActorCode_DefendArea),
    GH_TYPE_LIST_DECLARE(GHActorCode_DefendTarget),
    GH_TYPE_LIST_DECLARE(GHActorCode_Destructable),
    GH_TYPE_LIST_DECLARE(GHActorCode_EndLevelDropPod),
    GH_TYPE_LIST_DECLARE(GHActorCode_Exploder),
    GH_TYPE_LIST_DECLARE(GHActorCode_ExplodingBarrel),
    GH_TYPE_LIST_DECLARE(GHActorCode_BonusPickup),
    GH_TYPE_LIST_DECLARE(GHActorCode_HandSquid),
    GH_TYPE_LIST_DECLARE(GHActorCode_LevelExit),
    GH_TYPE_LIST_DECLARE(GHActorCode_LootTableSelector),
    GH_TYPE_LIST_DECLARE(GHActorCode_MoveMe),
    GH_TYPE_LIST_DECLARE(GHActorCode_MoverRocket),
    GH_TYPE_LIST_DECLARE(GHActorCode_OffscreenIndicator),
    GH_TYPE_LIST_DECLARE(GHActorCode_PushArea),
    GH_TYPE_LIST_DECLARE(GHActorCode_QuestItem),
    GH_TYPE_LIST_DECLARE(GHActorCode_Sensor),
    GH_TYPE_LIST_DECLARE(GHActorCode_SpawnAbility),
    GH_TYPE_LIST_DECLARE(GHActorCode_StationaryTurret),
    GH_TYPE_LIST_DECLARE(GHActorCode_StorylineObject),
    GH_TYPE_LIST_DECLARE(GHActorCode_Tutorial),
    GH_TYPE_LIST_WRITE("GHVariantBlacklistEntry"),
    GH_TYPE_LIST_DECLARE(GHActorCode_ItemPickup),
    GH_TYPE_LIST_DECLARE(GHActorCode_BossIntroTrigger),
    GH_TYPE_LIST_DECLARE(GHActorCode_InterfacePlayerTrigger),
    GH_TYPE_LIST_DECLARE(GHActorCode_MissionReadyTrigger),
    GH_TYPE_LIST_DECLARE(GHActorCode_MarkerNode),
    GH_TYPE_LIST_DECLARE(GHActorCode_ExtraBody),
    GH_TYPE_LIST_WRITE("GHBossAttack_CustomVariable"),
    GH_TYPE_LIST_WRITE("GHBossAttack_CustomVariableAction"),
    GH_TYPE_LIST_WRITE("GHBossAttackCondition"),
    GH_TYPE_LIST_WRITE("GHBossAttack_MovementMarkerRef"),
    GH_TYPE_LIST_WRITE("GHBossAttack_ProjectileShooterRef"),
    GH_TYPE_LIST_WRITE("GHBossAttack_AimTurretRef"),
    GH_TYPE_LIST_WRITE("GHBossAttack"),
    GH_TYPE_LIST_DECLARE(GHActorCode_GenericBoss),
    GH_TYPE_LIST_DECLARE(GHActorCode_GenericMob),
    GH_TYPE_LIST_DECLARE(GHActorCode_Gobot),
    GH_TYPE_LIST_DECLARE(GHActorCode_Projectile),
    GH_TYPE_LIST_DECLARE(GHActorCode_TempAttachment),
    GH_TYPE_LIST_WRITE("GHHeroWeaponPickupRef"),
    GH_TYPE_LIST_DECLARE(GHActorCode_Hero),
    GH_TYPE_LIST_DECLARE(GHActorCode_MissionGradient),
    GH_TYPE_LIST_WRITE("GHSpawnerGroup"),
    GH_TYPE_LIST_DECLARE(GHActorCode_Spawner),
    GH_TYPE_LIST_DECLARE(GHActorCode_CustomCameraZone),
    GH_TYPE_LIST_DECLARE(GHActorCode_UpdateWindow),
    GH_TYPE_LIST_DECLARE(GHActorComponent_AimTurret),
    GH_TYPE_LIST_DECLARE(GHActorComponent_AmbientAudioRegion),
    GH_TYPE_LIST_DECLARE(GHActorComponent_AttractedToPlayer),
    GH_TYPE_LIST_DECLARE(GHActorComponent_BodyShield),
    GH_TYPE_LIST_DECLARE(GHActorComponent_ComplexTrigger),
    GH_TYPE_LIST_DECLARE(GHActorComponent_DeleteOffscreen),
    GH_TYPE_LIST_DECLARE(GHActorComponent_DragHero),
    GH_TYPE_LIST_DECLARE(GHActorComponent_ElementalArc),
    GH_TYPE_LIST_DECLARE(GHActorComponent_ExtendedBody),
    GH_TYPE_LIST_DECLARE(GHActorComponent_FollowCamera),
    GH_TYPE_LIST_DECLARE(GHActorComponent_ForceWeight),
    GH_TYPE_LIST_DECLARE(GHActorComponent_HealthBar),
    GH_TYPE_LIST_DECLARE(GHActorComponent_HeroEquipment),
    GH_TYPE_LIST_DECLARE(GHActorComponent_MusicAudioRegion),
    GH_TYPE_LIST_DECLARE(GHActorComponent_NavConnector),
    GH_TYPE_LIST_DECLARE(GHActorComponent_Navigation),
    GH_TYPE_LIST_DECLARE(GHActorComponent_NavSpace),
    GH_TYPE_LIST_WRITE("tOverdriveBonusData"),
    GH_TYPE_LIST_DECLARE(GHActorComponent_Overdrive),
    GH_TYPE_LIST_WRITE("GHActorComponent_Overdrive::tOverdriveRampingParams"),
    GH_TYPE_LIST_DECLARE(GHActorComponent_Perks),
    GH_TYPE_LIST_DECLARE(GHActorComponent_ProjectileShooter),
    GH_TYPE_LIST_DECLARE(GHActorComponent_QuestObjective),
    GH_TYPE_LIST_DECLARE(GHActorComponent_ShowOnMinimap),
    GH_TYPE_LIST_DECLARE(GHActorComponent_SpawnerHealthTracker),
    GH_TYPE_LIST_DECLARE(GHActorComponent_TempNavSpace),
    GH_TYPE_LIST_WRITE("GHProjectData_TrailInfo"),
    GH_TYPE_LIST_DECLARE(GHActorComponent_Trail),
    GH_TYPE_LIST_WRITE("GHAimTurretHelper"),
    GH_TYPE_LIST_WRITE("GHActorTrigger_ActivateInterface_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_ActivateInterface),
    GH_TYPE_LIST_WRITE("GHActorTrigger_BlowChunks_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_BlowChunks),
    GH_TYPE_LIST_WRITE("GHActorTrigger_BulletEvaded_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_BulletEvaded),
    GH_TYPE_LIST_WRITE("GHActorTrigger_CustomCamera_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_CustomCamera),
    GH_TYPE_LIST_WRITE("GHActorTrigger_Element_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_Element),
    GH_TYPE_LIST_WRITE("GHActorTrigger_FlyInArmor_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_FlyInArmor),
    GH_TYPE_LIST_WRITE("GHActorTrigger_GainCraftingResource_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_GainCraftingResource),
    GH_TYPE_LIST_WRITE("GHActorTrigger_GainOverdrive_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_GainOverdrive),
    GH_TYPE_LIST_WRITE("GHActorTrigger_GainSalvage_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_GainSalvage),
    GH_TYPE_LIST_WRITE("GHActorTrigger_GetAmmo_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_GetAmmo),
    GH_TYPE_LIST_WRITE("GHActorTrigger_GetHealed_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_GetHealed),
    GH_TYPE_LIST_WRITE("GHActorTrigger_GetPushed_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_GetPushed),
    GH_TYPE_LIST_WRITE("GHActorTrigger_GetWeaponHealed_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_GetWeaponHealed),
    GH_TYPE_LIST_WRITE("GHActorTrigger_HarpoonTether_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_HarpoonTether),
    GH_TYPE_LIST_WRITE("GHActorTrigger_ItemPickupBid_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_ItemPickupBid),
    GH_TYPE_LIST_WRITE("GHActorTrigger_ItemPickupBidRefused_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_ItemPickupBidRefused),
    GH_TYPE_LIST_WRITE("GHActorTrigger_ItemPickupContact_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_ItemPickupContact),
    GH_TYPE_LIST_WRITE("GHActorTrigger_ItemPickupTransaction_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_ItemPickupTransaction),
    GH_TYPE_LIST_WRITE("GHActorTrigger_LevelExit_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_LevelExit),
    GH_TYPE_LIST_WRITE("GHActorTrigger_RocketDrag_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_RocketDrag),
    GH_TYPE_LIST_WRITE("GHActorTrigger_SetInvulnerable_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_SetInvulnerable),
    GH_TYPE_LIST_WRITE("GHActorTrigger_SetShotPattern_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_SetShotPattern),
    GH_TYPE_LIST_WRITE("GHActorTrigger_ShootSquid_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_ShootSquid),
    GH_TYPE_LIST_WRITE("GHActorTrigger_SpecialSpawnEvent_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_SpecialSpawnEvent),
    GH_TYPE_LIST_WRITE("GHActorTrigger_SpecialSpawnResponse_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_SpecialSpawnResponse),
    GH_TYPE_LIST_WRITE("GHActorTrigger_StartVictory_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_StartVictory),
    GH_TYPE_LIST_WRITE("GHActorTrigger_StorylineObject_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_StorylineObject),
    GH_TYPE_LIST_WRITE("GHActorTrigger_TakeDamage_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_TakeDamage),
    GH_TYPE_LIST_WRITE("GHActorTrigger_TaxiTether_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_TaxiTether),
    GH_TYPE_LIST_WRITE("GHActorTrigger_TriggerSquid_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_TriggerSquid),
    GH_TYPE_LIST_WRITE("GHActorTrigger_Tutorial_Payload"),
    GH_TYPE_LIST_DECLARE(GHActorTrigger_Tutorial),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_DropPod_DigOut),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_DropPod_Idle),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_DropPod_TakeOff),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericBoss_AnimatedTurn),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericBoss_ChargeAttack),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericBoss_Die),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericBoss_Fall),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericBoss_Idle),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericBoss_MeleeAttack),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericBoss_Move),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericBoss_RangedAttack),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_AnimatedTurn),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_ChargeAttack),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_ClimbLedge),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_Die),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_Fall),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_PostJump),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_PreJump),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_RailMove),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_HitStun),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_Idle),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_Jump),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_Launch),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_MeleeAttack),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_Move),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_Patrol),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_RangedAttack),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_GenericMob_Stagger),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Gobot_AnimatedTurn),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Gobot_Idle),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Gobot_Move),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Gobot_RangedAttack),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_Dash),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_DashImpact),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_DashMiss),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_Die),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_DiveSlam),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_FallLoop),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_FallStart),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_Hover),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_Idle),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_Jump),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_Kick),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_KickEnd),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_Land),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_LevelStart),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_Pull),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_Recover),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_Revival),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_Run),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_TaxiDrag),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Hero_Victory),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Dispensor_Active),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Dispensor_Idle),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Jackpod_Fall),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Prisoner_Caged),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Prisoner_Escape),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Squid_FlyLoop),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Squid_FlyStart),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Squid_Grab),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Squid_Idle),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Squid_Idle02),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_StationaryTurret_Activate),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_StationaryTurret_Idle),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_StationaryTurret_Inactive),
    GH_TYPE_LIST_DECLARE(GHAnimStateCode_Turret_Idle),
    GH_TYPE_LIST_DECLARE(GHGameStateGame_DebugInspect),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_MainMenu_SwitchProfile),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_Newspaper),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_StoryUnlocksMenu),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_SubtitledVideo),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_Tutorial),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_UnlocksMenu),
    GH_TYPE_LIST_DECLARE(GHGameState_HandleConfirmNewUser),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_MainMenu_PressStart),
    GH_TYPE_LIST_DECLARE(GHGameState_HandleControllerDisconnect),
    GH_TYPE_LIST_DECLARE(GHGameState_HandleGameInvitation),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_Newspaper),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_Subtitles),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_Tutorial),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_UnlocksMenu),
    GH_TYPE_LIST_WRITE("GHPlayerBossData_BossStat"),
    GH_TYPE_LIST_WRITE("GHPlayerBossData_Character"),
    GH_TYPE_LIST_WRITE("GHPlayerBossData"),
    GH_TYPE_LIST_WRITE("GHPlayerCharacterPerks"),
    GH_TYPE_LIST_WRITE("GHCamera_FreeCam"),
    GH_TYPE_LIST_WRITE("GHCamera_LevelEntry"),
    GH_TYPE_LIST_WRITE("GHCamera_LoadingScreen"),
    GH_TYPE_LIST_WRITE("GHCamera_PlayerZoom"),
    GH_TYPE_LIST_DECLARE(GHGameStateGame_LevelEntry),
    GH_TYPE_LIST_DECLARE(GHGameStateGame_PlayMission),
    GH_TYPE_LIST_DECLARE(GHGameStateGame_PreviewMission),
    GH_TYPE_LIST_DECLARE(GHGameStateGame_WaitForFade),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_ArmoryMenu),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_BossIntro),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_CharSelection),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_CraftingMenu),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_FinishGame),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_HQ),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_LostMissionMenu),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_MainMenu),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_ManagePerks),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_MissionMap),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_Multiplayer),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_MultiplayerCharSelection),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_OptionsMenu),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_PauseMenu),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_Singleplayer),
    GH_TYPE_LIST_DECLARE(GHGameStateInterface_SuccessfulMissionMenu),
    GH_TYPE_LIST_DECLARE(GHGameStateScaleformTest),
    GH_TYPE_LIST_DECLARE(GHGameState_Attract),
    GH_TYPE_LIST_DECLARE(GHGameState_BumperVideo),
    GH_TYPE_LIST_DECLARE(GHGameState_LoadingScreen),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_ArmoryMenu),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_CharSelection),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_CraftingMenu),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_DynamicDisplays),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_FinishGame),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_HUD),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_LoadingScreen),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_LostMissionMenu),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_ManagePerks),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_Messagebox),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_MissionMap),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_MultiplayerCharSelection),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_MultiplayerMenu),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_OptionsMenu),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_PauseMenu),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_SingleplayerMenu),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_SuccessfulMissionMenu),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_TutorialMessages),
    GH_TYPE_LIST_WRITE("GHLootItem"),
    GH_TYPE_LIST_WRITE("tGhAttackTiming"),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode),
    GH_TYPE_LIST_DECLARE(GHInterfaceCode_MainMenu),
    GH_TYPE_LIST_WRITE("tHitReactionParameter"),
    GH_TYPE_LIST_WRITE("GHMobComponent_Body"),
    GH_TYPE_LIST_WRITE("GHMobComponent_Modifier"),
    GH_TYPE_LIST_WRITE("GHMobComponent_Turret"),
    GH_TYPE_LIST_WRITE("GHMobComponent_Weapon"),
    GH_TYPE_LIST_WRITE("GHPlayerData"),
    GH_TYPE_LIST_WRITE("GHPlayerInventoryData"),
    GH_TYPE_LIST_WRITE("GHPerkRunData"),
    GH_TYPE_LIST_WRITE("GHPlayerRunData"),
    GH_TYPE_LIST_WRITE("tRuntimeMissionStat"),
    GH_TYPE_LIST_WRITE("GHPlayerUnlockableData"),
    GH_TYPE_LIST_DECLARE(GHPlayerUpgrade),
    GH_TYPE_LIST_WRITE("GHProjectData_Achievement"),
    GH_TYPE_LIST_WRITE("GHProjectData_AchievementTopLevel"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigAbilities"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigAchievement"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigArcConnector"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigAudio"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigCamera"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigDifficulty"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigElement"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigEquipmentRange"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigEquipmentRanges"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigForce"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigLoot"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigMission"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigMob"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigMods"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigOverdrive"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigPlayer"),
    GH_TYPE_LIST_WRITE("GHProjectData_ConfigProjectile"),
    GH_TYPE_LIST_WRITE("GHProjectData_Core_InterfaceCodeRef"),
    GH_TYPE_LIST_WRITE("GHProjectData_EquipmentAttributeInstance"),
    GH_TYPE_LIST_WRITE("GHProjectData_EquipmentInstance"),
    GH_TYPE_LIST_WRITE("GHEquipmentAttribute"),
    GH_TYPE_LIST_WRITE("GHItemQualityRollTable_Entry"),
    GH_TYPE_LIST_WRITE("GHItemQualityRollTable"),
    GH_TYPE_LIST_WRITE("GHEquipmentAttribute_Ref"),
    GH_TYPE_LIST_WRITE("QVNEquipmentItemGroup"),
    GH_TYPE_LIST_WRITE("QVNEquipmentItemMod"),
    GH_TYPE_LIST_WRITE("GHEquipmentItemTemplate"),
    GH_TYPE_LIST_WRITE("GHProjectData_ItemTemplateFolder"),
    GH_TYPE_LIST_WRITE("GHProjectData_EquipmentVariant_AttributeSet"),
    GH_TYPE_LIST_WRITE("GHProjectData_EquipmentVariant"),
    GH_TYPE_LIST_WRITE("GHProjectData_EquipmentVariantRef"),
    GH_TYPE_LIST_WRITE("GHProjectData_EquipmentVariationTopLevel"),
    GH_TYPE_LIST_WRITE("GHProjectData_EquipmentTableTopLevel"),
    GH_TYPE_LIST_WRITE("GHProjectData_ItemTemplateRef"),
    GH_TYPE_LIST_WRITE("GHProjectData_EquipmentWeaponInstance"),
    GH_TYPE_LIST_WRITE("GHProjectData_FontMapping"),
    GH_TYPE_LIST_WRITE("GHProjectData_FontMappingTopLevel"),
    GH_TYPE_LIST_WRITE("GHProjectData_GlobalConfig"),
    GH_TYPE_LIST_WRITE("GHProjectData_Interface"),
    GH_TYPE_LIST_WRITE("GHProjectData_InterfaceTopLevel"),
    GH_TYPE_LIST_WRITE("GHProjectData_LoadingScreenTips"),
    GH_TYPE_LIST_WRITE("GHProjectData_LoadingScreenTipsTopLevel"),
    GH_TYPE_LIST_WRITE("GHLootTable"),
    GH_TYPE_LIST_WRITE("GHProjectData_LootTableTopLevel"),
    GH_TYPE_LIST_DECLARE(GHProjectData_MetaUpgrade),
    GH_TYPE_LIST_WRITE("GHProjectData_MobComponents"),
    GH_TYPE_LIST_WRITE("GHProjectData_MultiplayerDamageScaler"),
    GH_TYPE_LIST_WRITE("GHProjectData_MultiplayerDamageScalerTopLevel"),
    GH_TYPE_LIST_WRITE("GHProjectData_OverridePlayerEquipment"),
    GH_TYPE_LIST_WRITE("GHProjectData_OverridePlayer"),
    GH_TYPE_LIST_WRITE("GHProjectData_PathNode"),
    GH_TYPE_LIST_WRITE("GHProjectData_PathNodes"),
    GH_TYPE_LIST_WRITE("GHProjectData_Perk"),
    GH_TYPE_LIST_WRITE("GHProjectData_PerksTopLevel"),
    GH_TYPE_LIST_WRITE("GHProjectData_HeroClass_UpgradeSlot"),
    GH_TYPE_LIST_WRITE("GHProjectData_HeroClass"),
    GH_TYPE_LIST_WRITE("GHProjectData_HeroClassesTopLevel"),
    GH_TYPE_LIST_WRITE("GHProjectData_ProjectileCurve"),
    GH_TYPE_LIST_WRITE("GHProjectData_ElementDropDown"),
    GH_TYPE_LIST_WRITE("GHProjectData_ProjectileEvent"),
    GH_TYPE_LIST_WRITE("GHProjectData_Projectile"),
    GH_TYPE_LIST_WRITE("GHProjectData_ProjectileRef"),
    GH_TYPE_LIST_WRITE("GHProjectData_RagdollMeshs"),
    GH_TYPE_LIST_WRITE("GHProjectData_RagdollMesh_Ref"),
    GH_TYPE_LIST_WRITE("GHProjectData_RagdollMeshsTopLevel"),
    GH_TYPE_LIST_WRITE("GHProjectData_ShotPattern_Element"),
    GH_TYPE_LIST_WRITE("GHProjectData_ShotPattern"),
    GH_TYPE_LIST_WRITE("GHProjectData_ShotPatternRef"),
    GH_TYPE_LIST_WRITE("GHProjectData_ShotPatternsTopLevel"),
    GH_TYPE_LIST_WRITE("GHProjectData_StorylineSnippet"),
    GH_TYPE_LIST_WRITE("GHProjectData_Tag"),
    GH_TYPE_LIST_WRITE("GHProjectData_TagRef"),
    GH_TYPE_LIST_WRITE("GHProjectData_PrefabRef"),
    GH_TYPE_LIST_WRITE("GHProjectData_TagSelectionGroup"),
    GH_TYPE_LIST_WRITE("GHProjectData_TagTopLevel"),
    GH_TYPE_LIST_WRITE("GHProjectData_ChunkSpawnQuota"),
    GH_TYPE_LIST_WRITE("GHProjectData_Unlockable"),
    GH_TYPE_LIST_WRITE("GHProjectData_TopLevelUnlockable"),
    GH_TYPE_LIST_DECLARE(GHUnlockCondition),
    GH_TYPE_LIST_WRITE("GHProjectData_UnlockCondition"),
    GH_TYPE_LIST_DECLARE(GHProjectData_UnlockCondition_RunsCompleted),
    GH_TYPE_LIST_DECLARE(GHProjectData_UnlockCondition_Kill),
    GH_TYPE_LIST_DECLARE(GHProjectData_UnlockCondition_Pickup),
    GH_TYPE_LIST_DECLARE(GHProjectData_UnlockCondition_UnlockedUpgrades),
    GH_TYPE_LIST_DECLARE(GHProjectData_UnlockCondition_PickedupUpgrades),
    GH_TYPE_LIST_DECLARE(GHProjectData_UpgradeMajor),
    GH_TYPE_LIST_DECLARE(GHProjectData_UpgradeMajorPrimaryWeapon),
    GH_TYPE_LIST_DECLARE(GHProjectData_UpgradeMajorSecondaryWeapon),
    GH_TYPE_LIST_WRITE("GHProjectData_Upgrade"),
    GH_TYPE_LIST_WRITE("GHProjectData_UpgradesTopLevel"),
    GH_TYPE_LIST_WRITE("GHProjectData_UpgradeCondition"),
    GH_TYPE_LIST_DECLARE(GHProjectData_UpgradeMinor),
    GH_TYPE_LIST_WRITE("GHProjectData_VideoSubtitles"),
    GH_TYPE_LIST_WRITE("GHProjectData_VideoSubtitlesTopLevel"),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_Achievements),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_EquipmentTables),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_EquipmentVariants),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_FontMapping),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_GeneralConfig),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_Interface),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_LoadingScreenTips),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_LootTables),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_MobComponents),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_MultiplayerDamageScaler),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_Perks),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_HeroClasses),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_RagdollMeshs),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_ShotPatterns),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_StorylineSnippets),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_Tags),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_Unlockables),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_Upgrades),
    GH_TYPE_LIST_DECLARE(GHResourcePlugin_VideoSubtitles),
    GH_TYPE_LIST_WRITE("tKillStatsMob"),
    GH_TYPE_LIST_WRITE("tMissionInstance"),
    GH_TYPE_LIST_DECLARE(GHGameSession),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_P2S_RequestPlayerStart"),
    GH_TYPE_LIST_WRITE("GHGameSesssion_Datagram_S2P_UpdateMissionStatus"),
    GH_TYPE_LIST_WRITE("GHGameSesssion_Datagram_S2P_UpdateBombs"),
    GH_TYPE_LIST_WRITE("GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_PlayerStartPosition"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_MissionStarted"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_SummonToHost"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_GenericMobDieMessage"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_FinishedMission"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_P2S_PlayerMauledStateChanged"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_ShowServerWaitScreen"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_AddGameState"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_P2S_LoadingFinished"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_P2S_ShouldWaitForLoad"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_AllPlayersLoaded"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_SpawnDestructible"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_RegisterPlayerName"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_P2P_RequestPlayers"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_P2S_PlayerHealthChanged"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_P2S_PlayerWeaponChanged"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_P2S_HeroClassInfo"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_P2S_MobDied"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_MissionGradient"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_SendBossCutscene"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_SendUpgradePickedUp"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_SendWeaponPickedUp"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_SendJackpodBought"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_UpdateCameraAreas"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_SendAmountOfKeys"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_SendClientConsumedKeys"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_SendPrimaryWeaponHit"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_SendLeaderPlayerIndex"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_P2S_OnPlayerRejoigned"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_P2P_CreateHealthBar"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_P2P_UpdateHealthBarAmount"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_P2P_RemoveHealthBar"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_HostAlive"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_P2S_InitialPlayerKeys"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_P2S_AddPlayerKeyFromPerk"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_PlayerKicked"),
    GH_TYPE_LIST_WRITE("GHGameSession_Datagram_S2P_Welcome"),
    GH_TYPE_LIST_DECLARE(GHWorldCode_AmbientAudioPlayer),
    GH_TYPE_LIST_DECLARE(GHWorldCode_ArcConnector),
    GH_TYPE_LIST_WRITE("tInitalData_ClientWorldSpawn"),
    GH_TYPE_LIST_DECLARE(GHWorldCode_ClientWorldSpawn),
    GH_TYPE_LIST_DECLARE(GHWorldCode_ComplexTriggerManager),
    GH_TYPE_LIST_DECLARE(GHWorldCode_DefenseManager),
    GH_TYPE_LIST_WRITE("GHWorldCode_LevelTemplate_ObjectiveReward"),
    GH_TYPE_LIST_DECLARE(GHWorldCode_LevelTemplate),
    GH_TYPE_LIST_DECLARE(GHWorldCode_LightFlagManager),
    GH_TYPE_LIST_DECLARE(GHWorldCode_MissionGradient),
    GH_TYPE_LIST_DECLARE(GHWorldCode_MissionProgressTracker),
    GH_TYPE_LIST_DECLARE(GHWorldCode_MusicAudioPlayer),
    GH_TYPE_LIST_DECLARE(GHWorldCode_NavigationRequests),
    GH_TYPE_LIST_DECLARE(GHWorldCode_ProjectileShots),
    GH_TYPE_LIST_DECLARE(GHWorldCode_Unlockables),
    GH_TYPE_LIST_WRITE("GHWorldComponent_ArcConnectorDatagram_S2P"),
    GH_TYPE_LIST_WRITE("GHWorld_ProjectileShotInfo"),
    GH_TYPE_LIST_WRITE("GHWorld_ProjectileShotData"),
    GH_TYPE_LIST_WRITE("GHNetwork_CreateProjectileShot_Entry"),
    GH_TYPE_LIST_WRITE("GHNetwork_CreateProjectileShot_P2P"),
};

#undef GH_TYPE_LIST_WRITE
#undef GH_TYPE_LIST_DECLARE
#undef GH_TYPE_LIST_PENDING
} // namespace

// Hands out the table itself and not a copy. Its rows are constant and last as long as the
// program, so the caller must not free them. Written and declared rows are counted alike and come
// in table order; a caller has to look at m_bDeclare to tell them apart.
const tGHTypeListEntry* GHGetTypeList(std::size_t& count)
{
    // Counted by the compiler from the array, so a new row needs no change here. The returned
    // pointer no longer knows the length, which is why it travels separately.
    count = std::size(kGHTypeList);
    return kGHTypeList;
}

// Works in two stages: explicit requests first, then the walk over the table. The requests settle
// the order for classes that should not wait for their row, and they cover types whose row only
// prints. The context has no name because nothing below reads it. Run on its own, this function
// makes no direct request for the types that just GHCodeLib_RegisterTypes names, such as
// GHProjectData_Core_InterfaceCodeRef.
void GHCodeLib_RegisterTypeList(const MXPluginInitContext&)
{
    // What the game session's constructor declares, before any network session exists: its datagrams
    // and the equipment records they and the trigger payloads carry.
    GHDeclareGameSessionDatagramTypes();
    // The table prints equipment names such as GHProjectData_EquipmentInstance but requests none
    // of those types, so they depend on a call like this one. The session's datagrams requested
    // just before are in the same position: all their rows are written ones.
    GHDeclareEquipmentTypes();
    // The saved profile and settings, the mission record.
    GHDeclarePlayerDataTypes();
    // The mission worlds' level templates, which the session reads from the world resources.
    GHWorldCode_LevelTemplate::GetReflectedDataType();
    // Pickups are placed by prefab.
    GHActorCode_BonusPickup::GetStaticType();
    // The hero prefab carries the perks and equipment components.
    GHActorComponent_Perks::GetStaticType();
    // The perks, equipment and overdrive components all have declare rows, so these calls do not
    // decide whether they are requested but when: before the hero code that follows.
    GHActorComponent_HeroEquipment::GetStaticType();
    GHActorComponent_Overdrive::GetStaticType();
    // The global configuration's player prefab names the hero code.
    GHActorCode_Hero::GetStaticType();
    // Levels place camera zones; the mission camera is a prefab.
    GHActorCode_CustomCameraZone::GetStaticType();
    GHActorComponent_FollowCamera::GetStaticType();
    // Shooters sit on heroes, enemies and projectiles alike.
    GHActorComponent_ProjectileShooter::GetStaticType();
    // In the table the projectile stands well before the shooter; here the shooter is asked for
    // first. Moving a call in this part therefore changes the order of first requests even though
    // the table stays the same.
    GHActorCode_Projectile::GetStaticType();
    GHActorCode_TempAttachment::GetStaticType();
    GHActorComponent_ForceWeight::GetStaticType();
    // Ability objects: push areas and zap beams on their prefabs, thrown movers.
    GHActorCode_PushArea::GetStaticType();
    GHActorCode_ZapBeam::GetStaticType();
    GHActorCode_SpawnAbility::GetStaticType();
    // Data can put the attract video and the movie check on the stack.
    GHGameState_Attract::GetStaticType();
    // Data refers to a state by its class name, so the class has to be registered before such a
    // name can be resolved. Nothing in these functions creates the state; registering it is all
    // that happens here.
    GHGameStateScaleformTest::GetStaticType();
    // A peer names its hero class by reference, so the class is a network type.
    GHProjectData_HeroClass::GetReflectedDataType();
    // This type and the two path node types below have written rows only. Without these calls
    // their names would still be printed, but nothing in these two functions would ask for the
    // types directly. Printed output alone is therefore no proof that a type has been declared.
    GHProjectData_FontMapping::GetReflectedDataType();
    GHProjectData_PathNodes::GetReflectedDataType();
    GHProjectData_PathNode::GetReflectedDataType();
    // The hero's anim graph names its state codes.
    GHDeclareHeroAnimStateCodes();
    // And the mobs' graphs name theirs.
    GHDeclareGenericMobAnimStateCodes();
    // Mission levels are assembled by these codes; every mission world lists the world code that hands
    // clients the host's seeds.
    GHActorCode_ChunkPrefab::GetStaticType();
    // GHActorCode_SubChunkPrefab is not among these level codes. GHCodeLib_RegisterTypes asks for
    // it as its very first type, and it has a declare row, so a run of this function alone asks
    // for it during the table walk, after its siblings here.
    GHActorCode_ChunkSelector::GetStaticType();
    GHActorCode_MoodSelector::GetStaticType();
    GHActorCode_SubChunkSelector::GetStaticType();
    GHActorCode_PlayerStartPosition::GetStaticType();
    GHActorCode_UpdateWindow::GetStaticType();
    // This asks for the data type, while the class's table row asks for the static type: declare
    // rows go through GHTypeListDeclare, which calls GetStaticType and nothing else. A world code
    // whose data type is needed must have a call of its own, as here and for
    // GHWorldCode_LevelTemplate above.
    GHWorldCode_ClientWorldSpawn::GetReflectedDataType();
    // Loot: item pickups with their machines' and prisoners' states, and loot spots.
    GHActorCode_ItemPickup::GetStaticType();
    GHActorCode_LootTableSelector::GetStaticType();
    // The dispenser and prisoner states each request GHActorCode_ItemPickup in their own
    // declarations, because their pickup member binds to it by name. With the pickup already
    // requested above, that inner request merely returns the record. GHAnimStateCode_Jackpod_Fall
    // binds only a position and makes no such request.
    GHAnimStateCode_Dispensor_Idle::GetStaticType();
    GHAnimStateCode_Dispensor_Active::GetStaticType();
    GHAnimStateCode_Prisoner_Caged::GetStaticType();
    GHAnimStateCode_Prisoner_Escape::GetStaticType();
    GHAnimStateCode_Jackpod_Fall::GetStaticType();
    // Movers: the path mover and the hero's drag, the thrown buzzsaw, the squid taxi and its states.
    GHActorCode_MoveMe::GetStaticType();
    GHActorComponent_DragHero::GetStaticType();
    GHActorCode_HandSquid::GetStaticType();
    GHActorCode_MoverRocket::GetStaticType();
    // The order here is the two idle states, the grab, then the start and loop of the flight. The
    // table has them alphabetically, with FlyLoop first. By the time the walk reaches those rows
    // the states are already declared, so the order of these calls is the one that counts.
    GHAnimStateCode_Squid_Idle::GetStaticType();
    GHAnimStateCode_Squid_Idle02::GetStaticType();
    GHAnimStateCode_Squid_Grab::GetStaticType();
    GHAnimStateCode_Squid_FlyStart::GetStaticType();
    GHAnimStateCode_Squid_FlyLoop::GetStaticType();
    // The hub's stations, the unlock galleries and the newspaper, which state definitions name.
    GHGameStateInterface_ArmoryMenu::GetStaticType();
    // A screen usually takes two classes, a game state and an interface code, and neither request
    // stands for the other. The armory, crafting, unlocks and newspaper screens appear in both
    // groups below, while GHGameStateInterface_StoryUnlocksMenu is requested as a state only. When
    // adding a screen, see to both classes and to a table row for each.
    GHGameStateInterface_CraftingMenu::GetStaticType();
    GHGameStateInterface_UnlocksMenu::GetStaticType();
    GHGameStateInterface_StoryUnlocksMenu::GetStaticType();
    GHGameStateInterface_Newspaper::GetStaticType();
    GHInterfaceCode_ArmoryMenu::GetStaticType();
    GHInterfaceCode_CraftingMenu::GetStaticType();
    GHInterfaceCode_UnlocksMenu::GetStaticType();
    GHInterfaceCode_Newspaper::GetStaticType();

    // Written names go out on every run, declared before or not; getters already run return their record.
    for (const tGHTypeListEntry& entry : kGHTypeList)
    {
        // A row has one of three outcomes. "GHLootItem" has m_bDeclare false, so its name is
        // printed. GHPlayerUpgrade has m_bDeclare true and a function, so the function is called
        // and the loop prints nothing for it. A declare row without a function has its name handed
        // to MXAddPendingClass. The flag has to be tested before the pointer: written rows have a
        // null pointer too, and would otherwise end up among the pending classes.
        if (!entry.m_bDeclare)
        {
            // fputs writes the name as plain text and, unlike puts, adds no line end, so the
            // newline needs a call of its own. Each written row thus gives exactly one line. The
            // results are not looked at, so a failed write does not stop the walk and the declare
            // rows after it still run.
            std::fputs(entry.m_szName, stdout);
            std::fputs("\n", stdout);
        }
        else if (entry.m_pDeclare)
            entry.m_pDeclare();
        else
            MXAddPendingClass(entry.m_szName);
    }
}

// Meant to run once the plugin context exists, which it passes on to the data tables and to the
// table walk. The calls go from game states and screens over data types, triggers and components
// to mission content, and the table comes last. A class with a declare row needs a call here only
// if it must come earlier than the walk. A type that has just GetReflectedDataType always needs a
// call or a group that covers it, since no row can request it.
void GHCodeLib_RegisterTypes(const MXPluginInitContext& context)
{
    // Asked for ahead of all the game states. The prefab and selector codes that go with it are
    // named only in GHCodeLib_RegisterTypeList, which runs at the very end.
    GHActorCode_SubChunkPrefab::GetStaticType();
    // Game-state definitions and interface resources name these classes and hold their prototypes.
    GHGameState_BumperVideo::GetStaticType();
    // The game states requested from here to the interface codes all have declare rows as well.
    // One left out would still be requested, but only by the walk at the end, after the data
    // tables, the world types and the mission content below.
    GHGameStateInterface_MainMenu::GetStaticType();
    GHGameState_LoadingScreen::GetStaticType();
    GHGameStateGame_WaitForFade::GetStaticType();
    GHGameStateGame_PlayMission::GetStaticType();
    GHGameStateGame_LevelEntry::GetStaticType();
    GHGameStateGame_PreviewMission::GetStaticType();
    GHGameStateInterface_BossIntro::GetStaticType();
    GHGameStateInterface_CharSelection::GetStaticType();
    GHGameStateInterface_ManagePerks::GetStaticType();
    // The press-start state, and the profile switch further down, are classes of their own beside
    // GHGameStateInterface_MainMenu, so each has its own request and its own row.
    GHGameStateInterface_MainMenu_PressStart::GetStaticType();
    GHGameStateInterface_Singleplayer::GetStaticType();
    GHGameStateInterface_FinishGame::GetStaticType();
    GHGameStateInterface_HQ::GetStaticType();
    GHGameStateInterface_LostMissionMenu::GetStaticType();
    GHGameStateInterface_Multiplayer::GetStaticType();
    GHGameStateInterface_SubtitledVideo::GetStaticType();
    GHGameStateInterface_SuccessfulMissionMenu::GetStaticType();
    GHGameStateInterface_OptionsMenu::GetStaticType();
    GHGameStateInterface_PauseMenu::GetStaticType();
    GHGameStateInterface_MissionMap::GetStaticType();
    GHGameState_HandleConfirmNewUser::GetStaticType();
    GHGameState_HandleControllerDisconnect::GetStaticType();
    GHGameState_HandleGameInvitation::GetStaticType();
    GHGameStateInterface_Tutorial::GetStaticType();
    GHGameStateGame_DebugInspect::GetStaticType();
    GHGameStateInterface_MainMenu_SwitchProfile::GetStaticType();
    // The interface codes follow the states, and those named here have declare rows too.
    // GHInterfaceCode itself, the name without a suffix, is not asked for in this group; its
    // declare row requests it during the walk.
    GHInterfaceCode_TutorialMessages::GetStaticType();
    GHInterfaceCode_Tutorial::GetStaticType();
    GHInterfaceCode_SuccessfulMissionMenu::GetStaticType();
    GHInterfaceCode_MultiplayerMenu::GetStaticType();
    GHInterfaceCode_Messagebox::GetStaticType();
    GHInterfaceCode_MainMenu::GetStaticType();
    GHInterfaceCode_LostMissionMenu::GetStaticType();
    GHInterfaceCode_LoadingScreen::GetStaticType();
    GHInterfaceCode_HUD::GetStaticType();
    GHInterfaceCode_FinishGame::GetStaticType();
    GHInterfaceCode_DynamicDisplays::GetStaticType();
    GHInterfaceCode_CharSelection::GetStaticType();
    GHInterfaceCode_ManagePerks::GetStaticType();
    GHInterfaceCode_SingleplayerMenu::GetStaticType();
    GHInterfaceCode_Subtitles::GetStaticType();
    GHInterfaceCode_OptionsMenu::GetStaticType();
    GHInterfaceCode_PauseMenu::GetStaticType();
    GHInterfaceCode_MissionMap::GetStaticType();
    // From here to the music player the calls ask for data types instead of static types. This
    // reference type has a written row only, so the line is its one direct request.
    GHProjectData_Core_InterfaceCodeRef::GetReflectedDataType();
    // These four world codes have declare rows, but those rows ask for the static type. The data
    // type is requested only here, so the calls cannot be dropped as repeats of the table.
    GHWorldCode_AmbientAudioPlayer::GetReflectedDataType();
    GHWorldCode_NavigationRequests::GetReflectedDataType();
    GHWorldCode_ProjectileShots::GetReflectedDataType();
    GHWorldCode_LightFlagManager::GetReflectedDataType();
    GHWorld_ProjectileShotData::GetReflectedDataType();
    // The datagrams the first screens send.
    GHGameSession_Datagram_P2S_HeroClassInfo::GetReflectedDataType();
    // Six datagrams are requested at this point, ahead of the session's datagrams as a group,
    // which GHCodeLib_RegisterTypeList declares at the end of this function. The table prints
    // their names without requesting them. Should the group ask for the same types again, it gets
    // the existing records.
    GHGameSession_Datagram_P2P_RequestPlayers::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendBossCutscene::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendUpgradePickedUp::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendWeaponPickedUp::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendJackpodBought::GetReflectedDataType();
    // The shot pattern and the shot info are printed rows in the table, so they are asked for
    // directly. The music player after them is like the other world codes above: its row covers
    // the static type, this group its data type.
    GHProjectData_ShotPattern::GetReflectedDataType();
    GHWorld_ProjectileShotInfo::GetReflectedDataType();
    GHWorldCode_MusicAudioPlayer::GetReflectedDataType();

    // The game's data tables, loaded as raw data at start-up; building each descriptor declares its types.
    GHRegisterGameDataResourceTypes(context);

    // The two network records here have written rows only. The table also prints
    // GHNetwork_CreateProjectileShot_Entry just before the second of them, and that name has no
    // call of its own in these functions.
    GHWorldComponent_ArcConnectorDatagram_S2P::GetReflectedDataType();
    GHNetwork_CreateProjectileShot_P2P::GetReflectedDataType();
    // In the table each trigger takes two rows: GHActorTrigger_TakeDamage_Payload is only printed,
    // while GHActorTrigger_TakeDamage is requested. The walk alone would not ask for a payload
    // directly. This call declares the trigger types as a group before any of those rows is
    // reached.
    GHDeclareActorTriggerTypes();

    // Asked for before GHActorComponent_Trail, the same order as in the table, where the name
    // stands directly above the component's row. The component has a declare row and the trail
    // info does not, so of the two calls this is the one the table cannot replace.
    GHProjectData_TrailInfo::GetReflectedDataType();
    GHActorComponent_ElementalArc::GetStaticType();
    GHActorCode_ElementalArc::GetStaticType();
    GHActorCode_ElementalArcTarget::GetStaticType();
    GHActorComponent_HealthBar::GetStaticType();
    GHActorComponent_DeleteOffscreen::GetStaticType();
    GHActorComponent_AmbientAudioRegion::GetStaticType();
    GHActorComponent_MusicAudioRegion::GetStaticType();
    GHActorComponent_BodyShield::GetStaticType();
    GHActorComponent_Trail::GetStaticType();
    GHActorComponent_AimTurret::GetStaticType();
    // The helper's row only prints, whereas GHActorComponent_AimTurret has a declare row. Removing
    // the component's call would merely delay its request until the walk; removing this one would
    // leave the helper without any direct request here.
    GHAimTurretHelper::GetReflectedDataType();
    GHActorComponent_AttractedToPlayer::GetStaticType();

    // Engine types the game relies on being registered, whoever declared them first.
    MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType();
    // The table has no rows for engine types, so these seven calls are the only direct requests
    // for them here. It does no harm if the engine has declared some of them already, since the
    // getter then returns the existing record.
    MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType();
    MXWorldDatagram_P2S_RequestInitialWorldState::GetReflectedDataType();
    MXNetworkMessage_S2P_WorldDestroyed::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorWorldRef::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType();
    MXAttachmentSlotTemplate::GetReflectedDataType();

    // The table prints this name directly above the row of GHWorldCode_ClientWorldSpawn. The
    // identifier here and the string in that row are spelled alike but nothing ties them together,
    // so a rename has to change both.
    tInitalData_ClientWorldSpawn::GetReflectedDataType();
    // The tag and the reference to it are two types with two requests. Both have written rows, so
    // neither is reached by the walk.
    GHProjectData_Tag::GetReflectedDataType();
    GHProjectData_TagRef::GetReflectedDataType();
    // The only GHProjectData_Config type that is asked for by name in these functions. The others,
    // such as GHProjectData_ConfigPlayer, appear here just as printed rows and are declared
    // elsewhere, if at all.
    GHProjectData_ConfigAudio::GetReflectedDataType();
    // Levels place nav spaces, connectors and temporary spaces; path finders carry the navigation component.
    GHActorComponent_NavSpace::GetStaticType();
    // All four navigation classes have declare rows. Here the space comes before the connector,
    // while the table lists the connector first, so these calls again settle the order.
    GHActorComponent_NavConnector::GetStaticType();
    GHActorComponent_Navigation::GetStaticType();
    GHActorComponent_TempNavSpace::GetStaticType();
    // Mob prefabs carry the mob code; long mobs their body and segment codes.
    GHActorCode_GenericMob::GetStaticType();
    // GHActorCode_GenericMob, requested just above, is also requested by the declaration of
    // GHAnimStateCode_Turret_Idle, which binds to it. The order between mobs and turrets is
    // therefore not critical: whichever comes second gets the existing record.
    GHActorComponent_ExtendedBody::GetStaticType();
    GHActorCode_ExtraBody::GetStaticType();
    // Boss prefabs carry the boss code and their graphs its states.
    GHDeclareGenericBossTypes();
    // Levels place stationary turrets; their graphs name the turret states.
    GHDeclareStationaryTurretTypes();
    // Gobot prefabs carry the gobot code beside the mob code; their graphs name the gobot states.
    GHDeclareGobotTypes();
    // Missions: objectives and the actors that report them, spawners, the drop pod and its graph's states,
    // and the world codes mission worlds list.
    GHDeclareMissionComponentTypes();
    // Each of these calls stands for a group of requests, in the way GHDeclareTurretAnimStateCodes
    // bundles five. A class added to one of the groups needs no further line here. Classes of a
    // group that also have a declare row are asked for once more by the walk, which changes
    // nothing.
    GHDeclareMissionActorCodeTypes();
    GHDeclareEndLevelDropPodTypes();
    GHDeclareAdvancedTriggerTypes();
    GHDeclareComplexTriggerTypes();
    GHDeclareArcConnectorTypes();
    GHDeclareDefenseTypes();
    // A mission's look: its gradient actor and the world code that owns the override.
    GHDeclareMissionGradientTypes();
    GHActorCode_Spawner::GetStaticType();
    // The tracker, like the unlockables below, is asked for through both getters. These lines are
    // not duplicates: its declare row repeats only the static type, and the data type is requested
    // nowhere else in these functions.
    GHWorldCode_MissionProgressTracker::GetStaticType();
    GHWorldCode_MissionProgressTracker::GetReflectedDataType();
    GHWorldCode_Unlockables::GetStaticType();
    GHWorldCode_Unlockables::GetReflectedDataType();
    // Breakable props, their debris, barrels and hazards, which levels place and breaks spawn.
    GHActorCode_Debris::GetStaticType();
    // These prop and hazard codes all have declare rows. Being requested here puts them before the
    // walk, so none of them is first declared between two printed names.
    GHActorCode_Destructable::GetStaticType();
    GHActorCode_ExplodingBarrel::GetStaticType();
    GHActorCode_FireHazard::GetStaticType();
    // The co-op lobby's state and screen: declared here, so that the list's names still close the output.
    GHGameStateInterface_MultiplayerCharSelection::GetStaticType();
    // In the table both classes stand between or near written rows, the state for instance some
    // rows after the GHCamera_ names. Without these two calls they would first be declared in the
    // middle of the printed list.
    GHInterfaceCode_MultiplayerCharSelection::GetStaticType();

    // Has to stay the last call. A type requested after it would be declared after the printed
    // list, so new requests belong above this line.
    GHCodeLib_RegisterTypeList(context);
}
