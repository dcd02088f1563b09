// The game session's datagrams: one plain network record per message between peers. The part of a name
// after "Datagram" says who sends it: P2P any peer to all, P2S a client to the host, S2P the host to the
// clients. Member order is the field order on the wire; member-less records carry only their type. Every
// member a sender fills starts at zero, so a record built on the stack never sends stale bytes.
#pragma once

#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "Geometry/MXVector4.h"
#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"

#include <cstdint>
#include <string>

// Defines the records that peers exchange during a game session, plus the function that has to
// declare their types to the reflection layer before a session exists. Each struct pairs a
// reflection macro with its default-initialised members: a sender sets what it knows and a
// receiver reads the same struct back. Two records do more than hold data: the mission record owns
// what it points to, and the weapon record can turn its keys into display text. The types behind
// the pointers are just forward declared, so code that dereferences one needs the full definition.
// A new record must also be added to the declaring function.
class GHProjectData_HeroClass;
class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_RenderShapeMesh;
struct tMissionInstance;

// With no members, the record cannot say who is asking; a handler has to learn the sender from
// outside it.
struct GHGameSession_Datagram_P2P_RequestPlayers
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_P2P_RequestPlayers)
};

struct GHGameSession_Datagram_P2S_HeroClassInfo
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_P2S_HeroClassInfo)
    uint32_t m_ulPlayerIndex = 0;
    // The implicit destructor leaves the hero class alone, and copies of the record point to the
    // same object, so that object must outlive them all. Null is the default, so check before use.
    GHProjectData_HeroClass* m_pHeroClass = nullptr; // not owned
    bool m_bPlayerIsReady = false;
};

struct GHGameSession_Datagram_S2P_SendBossCutscene
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendBossCutscene)
    std::string m_strBossName;
};

struct GHGameSession_Datagram_S2P_SendUpgradePickedUp
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendUpgradePickedUp)
    std::string m_strIcon;
};

struct GHGameSession_Datagram_S2P_SendWeaponPickedUp
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendWeaponPickedUp)
    std::string m_strWeapon;
};

struct GHGameSession_Datagram_S2P_SendJackpodBought
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendJackpodBought)
    uint16_t m_usItemNetworkID{};
};

struct GHGameSession_Datagram_P2S_RequestPlayerStart
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_P2S_RequestPlayerStart)
};

struct GHGameSesssion_Datagram_S2P_UpdateMissionStatus
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSesssion_Datagram_S2P_UpdateMissionStatus)
    uint32_t m_uiMissionStatus{};
};

struct GHGameSesssion_Datagram_S2P_UpdateBombs
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSesssion_Datagram_S2P_UpdateBombs)
    uint32_t m_uiActiveBombs{};
    uint32_t m_uiTotalBombs{};
};

struct GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSesssion_Datagram_P2S_SpawnVazivorazoCooldownSkill)
    MXVector3 m_vPosition{};
    float m_fAngle = 0.0f;
    uint16_t m_usOwningPlayer = 0;
    // Stays null until a sender sets it, so the spawning code needs a null check.
    MXProjectData_Core_Raw_ActorPrefab* m_pPrefab = nullptr; // not owned
};

struct GHGameSession_Datagram_S2P_PlayerStartPosition
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_PlayerStartPosition)
    MXVector3 m_vPosition{};
    uint32_t m_ulIndex{};
    bool m_bSkipIntro{};
    // Works the opposite way to m_bUsePosition in the summon record: both default to false, so an
    // untouched start record offers its position while an untouched summon record does not.
    bool m_bIgnorePosition = false;
    float m_fMissionTime = 0.0f;
    uint32_t m_uiMissionStatus = 0;
    float m_fMissionStartTime = 0.0f;
};

struct GHGameSession_Datagram_S2P_MissionStarted
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_MissionStarted)
    GHGameSession_Datagram_S2P_MissionStarted() = default;
    // Defined out of line because tMissionInstance is incomplete here; deleting through a pointer
    // to an incomplete type would not reliably run its destructor.
    ~GHGameSession_Datagram_S2P_MissionStarted();
    // A copy would leave two records owning one mission and freeing it twice. Deleting the copy
    // operations also suppresses the implicit moves, so pass this record by reference or pointer.
    GHGameSession_Datagram_S2P_MissionStarted(const GHGameSession_Datagram_S2P_MissionStarted&) = delete;
    GHGameSession_Datagram_S2P_MissionStarted&
    operator=(const GHGameSession_Datagram_S2P_MissionStarted&) = delete;
    tMissionInstance* m_pMission = nullptr; // owned
};

struct GHGameSession_Datagram_S2P_SummonToHost
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SummonToHost)
    MXVector3 m_vPosition{};
    // Separates a real position at the origin from one that was never filled in, since both read
    // as zeros.
    bool m_bUsePosition = false;
};

struct GHGameSession_Datagram_S2P_GenericMobDieMessage
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_GenericMobDieMessage)
};

struct GHGameSession_Datagram_S2P_FinishedMission
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_FinishedMission)
    bool m_bSuccess{};
    float m_fSecondaryA{};
    float m_fSecondaryB{};
    bool m_bAborted{};
    float m_pfDamageDealt[4] = {};
    // One inline block of 4 x 3 = 12 counters, not an array of pointers. The slot comes first:
    // [1][2] is element 1 * 3 + 2 = 5, counting from 0. Swapping the indices would run past a row
    // for slot 3.
    uint32_t m_ppKills[4][3] = {}; // [slot][counter]
};

struct GHGameSession_Datagram_P2S_PlayerMauledStateChanged
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_P2S_PlayerMauledStateChanged)
    bool m_bMauled{};
    uint32_t m_ulPlayerIndex{};
    uint16_t m_usActorId{};
};

struct GHGameSession_Datagram_S2P_ShowServerWaitScreen
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_ShowServerWaitScreen)
    std::string m_strMesasge;
};

struct GHGameSession_Datagram_S2P_AddGameState
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_AddGameState)
    uint16_t m_usActorId{};
    std::string m_strGameState;
    bool m_bFadeAndTeardown{};
    bool m_bReinit = false;
    // Starts true, unlike the two flags above, so a sender that wants the current state replaced
    // must clear it explicitly.
    bool m_bKeepCurrent = true;
};

// Neither this record nor the next two name a player, so a host tracking who has loaded must
// identify the sender by other means.
struct GHGameSession_Datagram_P2S_LoadingFinished
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_P2S_LoadingFinished)
};

struct GHGameSession_Datagram_P2S_ShouldWaitForLoad
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_P2S_ShouldWaitForLoad)
};

struct GHGameSession_Datagram_S2P_AllPlayersLoaded
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_AllPlayersLoaded)
};

struct GHGameSession_Datagram_S2P_SpawnDestructible
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SpawnDestructible)
    MXVector3 m_vPos{};
    // The identity rotation, with w last. An all-zero quaternion is not a rotation and cannot be
    // normalised, so zero is no usable default here.
    MXVector4 m_quat = MXVector4(0.0f, 0.0f, 0.0f, 1.0f);
    MXVector3 m_vForce{};
    MXProjectData_Core_Raw_RenderShapeMesh* m_pMesh = nullptr; // not owned
};

struct GHGameSession_Datagram_S2P_RegisterPlayerName
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_RegisterPlayerName)
    uint32_t m_ulPlayerIndex{};
    // UTF-8, so size() counts bytes rather than characters: "é" takes two. Cutting at a byte limit
    // can split a character.
    std::string m_strPlayerNameUTF8;
};

// Nothing marks which fields were set, so one the sender skips looks the same as a real zero. The
// maxima start at 0 as well, so test them before dividing to get a bar's fill.
struct GHGameSession_Datagram_P2S_PlayerHealthChanged
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_P2S_PlayerHealthChanged)
    uint32_t m_ulPlayerIndex{};
    float m_fHealth = 0.0f;
    float m_fCurrentMaxHealth = 0.0f;
    float m_fCurOverdrive{};
    float m_fMaxOverdrive{};
    float m_fCurAmmo{};
    float m_fMaxAmmo{};
    float m_fCurWeaponHealth = 0.0f;
    float m_fMaxWeaponHealth{};
    uint32_t m_ulXP{};
    uint32_t m_ulNextLevelXP{};
    uint32_t m_ulUnclaimedLevels = 0;
    uint32_t m_ulTotalLevels = 0;
    bool m_bXPVisible = true;
    uint16_t m_usNetworkId{};
    // Holds 16 bits despite the prefix: 65536 would be stored as 0.
    uint16_t m_uiActiveOverdrive = 0;
    bool m_bBounceBullets{};
    bool m_bEvadeDamage{};
    uint32_t m_ulGold = 0;
    bool m_bIsDead = false;
    uint32_t m_uiItemPickupID = 0;
};

struct GHGameSession_Datagram_P2S_PlayerWeaponChanged
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_P2S_PlayerWeaponChanged)
    uint32_t m_ulPlayerIndex{};
    // Holds string-table keys, not text, so the name is looked up where GetTranslatedWeaponName
    // runs. Three accepted keys give three texts with two separators between them.
    MXArray<std::string> m_aWeaponNamePartsNotTranslated;
    std::string m_strIconToBeShown;
    // The localised name parts joined by " + ", ready for the HUD movie. The keys come from a peer: only
    // keys of the string table count, within limits, and the texts are escaped for the movie.
    void GetTranslatedWeaponName(std::string& out) const;
    bool m_bCursed = false;
    bool m_bBlessed = false;
    uint16_t m_usNetworkId{};
};

struct GHGameSession_Datagram_P2S_MobDied
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_P2S_MobDied)
    float m_pfDamageTaken[4] = {};
    float m_fTime = 0.0f;
    uint32_t m_uiKillCategory = 0;
};

struct GHGameSession_Datagram_S2P_MissionGradient
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_MissionGradient)
    std::string m_strFogGradient;
    std::string m_strAmbientGradient;
    float m_fTop{};
    float m_fBottom{};
};

// The two arrays have independent lengths and nothing here ties them together, so check an index
// against each array before using it on both.
struct GHGameSession_Datagram_S2P_UpdateCameraAreas
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_UpdateCameraAreas)
    MXArray<MXVector2> m_pValidCameraAreas;
    MXArray<uint8_t> m_pbCameraAreaInfo;
};

struct GHGameSession_Datagram_S2P_SendAmountOfKeys
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendAmountOfKeys)
    int32_t m_iAmount{};
    int16_t m_iType{};
};

struct GHGameSession_Datagram_S2P_SendClientConsumedKeys
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendClientConsumedKeys)
    uint32_t m_iAmount{};
    int16_t m_iType{};
};

struct GHGameSession_Datagram_S2P_SendPrimaryWeaponHit
{
    // Eight bits, while other records carry a 32-bit player index; a wider value is reduced modulo
    // 256, so 256 would become 0.
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendPrimaryWeaponHit)
    uint8_t m_uiPlayerIndex{};
};

struct GHGameSession_Datagram_S2P_SendLeaderPlayerIndex
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendLeaderPlayerIndex)
    uint8_t m_uiLeaderPlayerIndex{};
};

struct GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_SendDisplayEndMissionInteractStatus)
    uint32_t m_uiMessageId{};
    uint8_t m_uiPlayerIndex{};
    // One record serves both showing and hiding; left at its default, it means hide.
    bool m_bShow{};
};

struct GHGameSession_Datagram_P2S_OnPlayerRejoigned
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_P2S_OnPlayerRejoigned)
    uint8_t m_uiPlayerIndex{};
};

struct GHGameSession_Datagram_P2P_CreateHealthBar
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_P2P_CreateHealthBar)
    std::string m_strId;
    // Both coordinates are unsigned, so a position left of or above the origin cannot be
    // expressed.
    uint32_t m_iX{};
    uint32_t m_iY{};
    float m_fScale{};
    std::string m_strSize;
    uint32_t m_uiMaxHP{};
    std::string m_strName;
};

// Carries just the id and the new value, so the maximum has to come from the earlier create record
// with the same m_strId: 50 here against a maximum of 200 is a quarter-full bar.
struct GHGameSession_Datagram_P2P_UpdateHealthBarAmount
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_P2P_UpdateHealthBarAmount)
    std::string m_strId;
    uint32_t m_uiHP{};
};

struct GHGameSession_Datagram_P2P_RemoveHealthBar
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_P2P_RemoveHealthBar)
    std::string m_strId;
};

struct GHGameSession_Datagram_S2P_HostAlive
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_HostAlive)
};

struct GHGameSession_Datagram_P2S_InitialPlayerKeys
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_P2S_InitialPlayerKeys)
    uint32_t m_uiPlayerIndex{};
    // No type accompanies the amounts, so only an entry's position can tell them apart and the
    // order must be kept. The perk record below names its type instead.
    MXArray<uint32_t> m_auiAmount;
};

struct GHGameSession_Datagram_P2S_AddPlayerKeyFromPerk
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_P2S_AddPlayerKeyFromPerk)
    uint32_t m_uiPlayerIndex{};
    int32_t m_iAmount{};
    uint32_t m_uiType{};
};

struct GHGameSession_Datagram_S2P_PlayerKicked
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_PlayerKicked)
    uint16_t m_uiReason{};
};

struct GHGameSession_Datagram_S2P_Welcome
{
    MX_DECLARE_REFLECTED_TYPE(GHGameSession_Datagram_S2P_Welcome)
};

// Declares all 42 datagram types, before any network session exists.
void GHDeclareGameSessionDatagramTypes();
