#include "codelib/GHCodeLib_Registration.h"

#include "Framework/MXPluginInitContext.h"
#include "Platform/MXPlatformNetworkSession.h"
#include "ProjectData/MXAttachmentTemplates.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "actortrigger/GHActorTriggers.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "projectdata/GHEquipment.h"
#include "projectdata/GHTags.h"
#include "projectdata/GHTrailInfo.h"
#include "resources/GHResourcePlugin_GameData.h"
#include "session/GHGameSessionDatagrams.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "world/GHWorldCodes.h"
#include "world/GHWorldNetworkRecords.h"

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
}

void GHCodeLib_RegisterTypes(const MXPluginInitContext& context)
{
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

    // Engine types the game relies on being registered, whoever declared them first.
    MXNetworkMessage_S2P_Player_Joined::GetReflectedDataType();
    MXNetworkMessage_S2P_Player_Dropped::GetReflectedDataType();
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
