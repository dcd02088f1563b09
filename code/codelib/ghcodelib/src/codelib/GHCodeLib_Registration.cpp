#include "codelib/GHCodeLib_Registration.h"

#include "Framework/MXPluginInitContext.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "actorcode/GHActorCodes.h"
#include "actorcomponents/GHActorComponents.h"
#include "actortrigger/GHActorTriggers.h"
#include "gamestates/GHGameStates.h"
#include "interfacecode/GHInterfaceCodes.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHHeroClass.h"
#include "projectdata/GHProjectData_Interface.h"
#include "projectdata/GHProjectData_PathNodes.h"
#include "projectdata/GHTags.h"
#include "projectdata/GHTrailInfo.h"
#include "resources/GHResourcePlugin_GameData.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "world/GHWorldCodes.h"
#include "world/GHWorldNetworkRecords.h"
#include "world/MXWorldNetworkMessages.h"

void GHCodeLib_RegisterTypeList(const MXPluginInitContext&)
{
    // What the game session's constructor declares, before any network session exists: its datagrams
    // and the equipment records they and the trigger payloads carry.
    GHDeclareGameSessionDatagramTypes();
    GHDeclareEquipmentTypes();
    // The saved profile and settings, the mission record.
    GHDeclarePlayerDataTypes();
    // The mission worlds' level templates, which the session reads from the world resources.
    GHWorldCode_LevelTemplate::GetReflectedDataType();
    // A world resource names its world codes by class.
    GHWorldCode_AmbientAudioPlayer::GetStaticType();
    GHWorldCode_NavigationRequests::GetStaticType();
    GHWorldCode_ProjectileShots::GetStaticType();
    GHWorldCode_LightFlagManager::GetStaticType();
    GHWorldCode_MusicAudioPlayer::GetStaticType();
    GHWorldCode_LevelTemplate::GetStaticType();
    // Pickups are placed by prefab.
    GHActorCode_BonusPickup::GetStaticType();
    // A peer names its hero class by reference, so the class is a network type.
    GHProjectData_HeroClass::GetReflectedDataType();
    GHProjectData_FontMapping::GetReflectedDataType();
    GHProjectData_PathNodes::GetReflectedDataType();
    GHProjectData_PathNode::GetReflectedDataType();
}

void GHCodeLib_RegisterTypes(const MXPluginInitContext& context)
{
    GHActorCode_SubChunkPrefab::GetStaticType();
    // Game-state definitions and interface resources name these classes and hold their prototypes.
    GHGameState_BumperVideo::GetStaticType();
    GHGameStateInterface_MainMenu::GetStaticType();
    GHGameState_LoadingScreen::GetStaticType();
    GHGameStateGame_WaitForFade::GetStaticType();
    GHGameStateInterface_BossIntro::GetStaticType();
    GHGameStateInterface_CharSelection::GetStaticType();
    GHGameStateInterface_FinishGame::GetStaticType();
    GHGameStateInterface_HQ::GetStaticType();
    GHGameStateInterface_LostMissionMenu::GetStaticType();
    GHGameStateInterface_Multiplayer::GetStaticType();
    GHGameStateInterface_SubtitledVideo::GetStaticType();
    GHGameStateInterface_SuccessfulMissionMenu::GetStaticType();
    GHInterfaceCode_TutorialMessages::GetStaticType();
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
    GHInterfaceCode_Subtitles::GetStaticType();
    GHProjectData_Core_InterfaceCodeRef::GetReflectedDataType();
    GHWorldCode_AmbientAudioPlayer::GetReflectedDataType();
    GHWorldCode_NavigationRequests::GetReflectedDataType();
    GHWorldCode_ProjectileShots::GetReflectedDataType();
    GHWorldCode_LightFlagManager::GetReflectedDataType();
    GHWorld_ProjectileShotData::GetReflectedDataType();
    // The datagrams the first screens send.
    GHGameSession_Datagram_P2S_HeroClassInfo::GetReflectedDataType();
    GHGameSession_Datagram_P2P_RequestPlayers::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendBossCutscene::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendUpgradePickedUp::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendWeaponPickedUp::GetReflectedDataType();
    GHGameSession_Datagram_S2P_SendJackpodBought::GetReflectedDataType();
    GHProjectData_ShotPattern::GetReflectedDataType();
    GHWorld_ProjectileShotInfo::GetReflectedDataType();
    GHWorldCode_MusicAudioPlayer::GetReflectedDataType();

    GHWorldComponent_ArcConnectorDatagram_S2P::GetReflectedDataType();
    GHNetwork_CreateProjectileShot_P2P::GetReflectedDataType();
    GHDeclareActorTriggerTypes();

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
    GHAimTurretHelper::GetReflectedDataType();
    GHActorComponent_AttractedToPlayer::GetStaticType();

    // Engine types the game relies on being registered, whoever declared them first.
    MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType();
    MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType();
    MXWorldDatagram_P2S_RequestInitialWorldState::GetReflectedDataType();
    MXNetworkMessage_S2P_WorldDestroyed::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorWorldRef::GetReflectedDataType();
    MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType();
    MXAttachmentSlotTemplate::GetReflectedDataType();

    tInitalData_ClientWorldSpawn::GetReflectedDataType();
    GHProjectData_Tag::GetReflectedDataType();
    GHProjectData_TagRef::GetReflectedDataType();
    GHProjectData_ConfigAudio::GetReflectedDataType();

    GHCodeLib_RegisterTypeList(context);
    // The game's data tables, loaded as raw data at start-up.
    GHRegisterGameDataResourceTypes(context);
}
