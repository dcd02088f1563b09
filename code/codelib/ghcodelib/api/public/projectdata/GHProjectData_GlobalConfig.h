// The game-wide tuning: the global configuration, the root of the "gh_globalconfig" resource, and the
// configuration blocks it owns one each of. Game code reads it through GetGlobalConfig and never writes it
// (the debug-inspect state toggles the sub-chunk switch). Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"
#include "projectdata/GHEquipment.h"

#include <cstdint>
#include <string>

class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_ActorWorldCode;
class MXProjectData_Core_Raw_AnimationClip;
class MXProjectData_Core_Raw_Effect;
class GHProjectData_HeroClass;
class GHProjectData_Perk;
class GHProjectData_ShotPattern;
class GHProjectData_Tag;
struct GHProjectData_ConfigAudio;

// Players in effect for the multiplayer scaling: the run's player count when it is at least 2 and the
// session is in multiplayer play, else 1. The game session installs the query while it exists; without
// one (no session) there is one player.
struct tGHSessionPlayers
{
    uint32_t m_uiNumPlayers = 1;
    bool m_bMultiplayer = false;
};
using GHSessionPlayersQuery = tGHSessionPlayers (*)();
void GHSetSessionPlayersQuery(GHSessionPlayersQuery query);
uint32_t GHGetPlayersInEffect();

struct GHProjectData_ConfigPlayer
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigPlayer)
    float m_fPlayerSpecialProc = 50.0f;
    float m_fPostDashTime = 0.75f;
    uint32_t m_uiPlayerLevelCap = 5;
    float m_fPlayerXPFactor = 100.0f;
    uint32_t m_uiBaseXP = 5000;
    MXProjectData_Core_Raw_ActorPrefab* m_pDropPodPrefab = nullptr; // not owned
    float m_fDropPodTimer = 2.2f;
    uint32_t m_uiNumBoonsPerWalkthrough = 1;
    GHProjectData_HeroClass* m_pStartingClass = nullptr;                  // not owned
    MXProjectData_Core_Raw_ActorPrefab* m_pDefaultPlayerPrefab = nullptr; // not owned
    eGHItemQuality m_eStartingItemQuality = static_cast<eGHItemQuality>(0);
    float m_fPlayerJumpHeight = 500.0f;
    float m_fOffscreenTeleportTime = 1.0f;
    float m_fDropDownAngle = 45.0f;
    float m_fHealthRegenDelay = 0.5f;
    float m_fHealthRegenPercPerSec = 2.0f;
    float m_fNakedHealth = 20.0f;
    float m_fSecondaryWeaponHealth = 40.0f;
    float m_fRestHealthBonus = 20.0f;
    float m_fRevivalHealthThreshold = 25.0f;
    float m_fRevivalHealthCost = 0.0f;
    float m_fMaxScatterFactor = 0.0f;
    float m_fMinPrecisionFactor = 0.0f;
    float m_fPrecisionDecayFactor = 0.0f;
    float m_fPrecisionRecoveryRate = 0.0f;
    float m_fBaseScatterHeight = 0.0f;
    float m_fPrecisionRecoverDelay = 0.0f;
    float m_fOnHitUpForce = 9000.0f;
    float m_fOnHitDirectionForce = 1500.0f;
    bool m_bArmorPiecesToMatchUpgrades = false;
    uint32_t m_uiUpgradesForGreaves = 2;
    uint32_t m_uiUpgradesForChestplate = 1;
    uint32_t m_uiUpgradesForGauntlets = 3;
    uint32_t m_uiUpgradesForHelmet = 4;
    uint32_t m_ulHealthPartsForGreaves = 4;
    uint32_t m_ulHealthPartsForChestplate = 2;
    uint32_t m_ulHealthPartsForGauntlets = 3;
    uint32_t m_ulHealthPartsForHelmet = 5;
    float m_fMultiplayerDamageReductionFactor = 0.976f;
    float m_fMultiplayerChunkDifficultyFactor = 1.0f;
    float m_fMaximumRunSpeed = 20000.0f;
    float m_fMinimumRunSpeed = 0.0f;
    float m_fManualReloadBuffDuration = 0.0f;
    float m_fManualReloadFrequency = 0.0f;

    // The divisor enemies divide incoming damage by: factor^(n-1) x log2(n+1) for n players in effect,
    // never below +epsilon, so a zero or negative factor cannot zero or flip damage.
    float GetMultiplayerDamageReduction() const;
    // Difficulty added when chunks are chosen: (players - 1) x factor in multiplayer play, else 0.
    float GetMultiplayerChunkDifficultyBonus() const;
};

// Element numbers: the bit of the element in the element masks of shots and hits.
enum eGHElementNumber : uint32_t
{
    GH_ELEMENT_GOOP = 1,
    GH_ELEMENT_FIRE = 2,
    GH_ELEMENT_LIGHTNING = 3,
    GH_ELEMENT_PROC_PIERCE = 7,
    GH_ELEMENT_PROC_BOUNCE = 8,
    GH_ELEMENT_PROC_EXPLODE = 9,
    GH_ELEMENT_SLOTS = 12,
};

struct GHProjectData_ConfigArcConnector
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigArcConnector)
    float m_fArcBeamDamageFactor = 2.0f;
    MXProjectData_Core_Raw_ActorPrefab* m_pDefaultArcConnector = nullptr; // not owned
};

struct GHProjectData_ConfigElement
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigElement)
    uint32_t m_uiAblazeTicks = 20;
    float m_fAblazeTickInterval = 0.1f;
    float m_fGoopSlowPercentPC = 0.5f;
    float m_fGoopSlowPercentMob = 0.5f;
    float m_fGoopSlowDurationPC = 3.0f;
    float m_fGoopSlowDurationMob = 3.0f;
    float m_fGoopImmobilizeDuration = 3.0f;
    float m_fPostProcPauseTime = 3.0f;
    float m_fMinTimeBetweenExplosions = 2.5f;
    uint32_t m_uiBitMinNum = 2;
    uint32_t m_uiBitMaxNum = 4;
    float m_fBitAngleMin = 15.0f;
    float m_fBitAngleMax = 165.0f;
    float m_fBitDistMin = 0.0f;
    float m_fBitDistMax = 200.0f;
    // Indexed by element number; only the named slots are stored.
    MXProjectData_Core_Raw_ActorPrefab* m_apElementalBitPrefab[GH_ELEMENT_SLOTS] = {}; // not owned
    float m_pfPlayerProcDelay[GH_ELEMENT_SLOTS] = {};
    float m_fLightningArcMaximumDistance = 1500.0f;
    MXProjectData_Core_Raw_ActorPrefab* m_pLightningArcBeamPrefab = nullptr; // not owned
    float m_fLightningShockTime = 0.5f;
};

struct GHProjectData_ConfigProjectile
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigProjectile)
    uint32_t m_uiProjectileMaxRecursion = 5;
    float m_fProjectileNPCUpBounceDegrees = 30.0f;
    float m_fMaxProjectileSpeed = 20000.0f;
    float m_fUpScale = 0.0f;
    float m_fDownScale = 0.0f;
    int32_t m_iStartSecondParticle = 0;
    int32_t m_iNoSizeMin = 0;
    int32_t m_iNoSizeMax = 0;
    int32_t m_iMinSizeCategory = 0;
    int32_t m_iMaxSizeCategory = 0;
    float m_fShotHitRadiusMultiplier = 32.0f;
};

struct GHProjectData_ConfigMob
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigMob)
    MXProjectData_Core_Raw_ActorPrefab* m_pMobProjectile = nullptr; // not owned
    float m_fWhiteFlashDuration = 0.08f;
    float m_fMaxWhiteout = 1.0f;
};

struct GHProjectData_ConfigForce
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigForce)
    float m_fForce_BaseLaunchDist = 500.0f;
    float m_fForce_ExtraLaunchDist = 200.0f;
    float m_fForce_StaggerDist = 100.0f;
    float m_fForce_SingleImpactTime = 0.5f;
    float m_fForce_Decay = 500.0f;
    float m_fRagdollImpulseForceMultiplier = 0.00001f;
};

struct GHProjectData_ConfigMods
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigMods)
    float m_fHardened_HP_Modifier = 1.5f;
    float m_fMercurial_Move_Boost = 0.2f;
    float m_fGhostly_Time_Bonus = 2.0f;
    float m_fSuperCharge_Activate_Cost_Modifier = 0.75f;
    float m_fWrathful_Blast_Chance = 0.05f;
    GHProjectData_ShotPattern* m_pWrathfulBlast = nullptr; // not owned
    float m_fDiveSlamHoverTime = 2.0f;
    GHProjectData_ShotPattern* m_pDiveSlam[3] = {}; // not owned; stored as "m_pDiveSlam[ i ]"
    float m_fDeflectDashDist = 500.0f;
    float m_fDeflectRecoveryTime = 1.0f;
    float m_fDeflectHitTime = 0.2f;
};

struct GHProjectData_ConfigLoot
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigLoot)
    uint32_t m_uiTierDifficultySpan = 20;
    uint32_t m_uiEquipmentTierSpread = 5;
    float m_fDropRateAdjustment = 1.5f;
    float m_fBaseTierMultiplier = 0.2f;
    uint32_t m_uiMaxPerks = 10;
    uint32_t m_uiRarePerkCostDivisor = 4;
    uint32_t m_uiLegendPerkCostDivisor = 900;
    bool m_bUseDeprecatedUpgrades = true;
    float m_fGoldFactor_2Players = 1.0f;
    float m_fGoldFactor_3Players = 1.0f;
    float m_fGoldFactor_4Players = 1.0f;
    MXVector3 m_vPlayer2Offset{0.0f, 0.0f, 0.0f};
    MXVector3 m_vPlayer3Offset{0.0f, 0.0f, 0.0f};
    MXVector3 m_vPlayer4Offset{0.0f, 0.0f, 0.0f};
};

// A run's difficulty window: floor, ceiling and the highest ceiling the profile reached.
struct tGHDifficultyWindow
{
    int32_t m_iFloor = 0;
    int32_t m_iCeiling = 1;
    int32_t m_iHighestCeiling = 1;
};

struct GHProjectData_ConfigDifficulty
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigDifficulty)
    int32_t m_iStartingDifficultyFloor = 0;
    int32_t m_iStartingDifficultyCeiling = 10;
    int32_t m_iMaxDifficultyCeiling = 999;
    int32_t m_iMissionFailDifficultyFloorChange = -1;
    int32_t m_iMissionFailDifficultyCeilingChange = -1;
    int32_t m_iMissionSuccessDifficultyFloorChange = 1;
    int32_t m_iMissionSuccessDifficultyCeilingChange = 1;
    int32_t m_ulMinFloorToCeilingAmount = 1;
    int32_t m_ulMinCeilingToFloorAmount = 1;
    uint32_t m_ulMinRandomMissionLifetime = 1;
    uint32_t m_ulMaxRandomMissionLifetime = 3;
    int32_t m_iFallbackEditorDifficulty = 10;

    // The window a run starts with (keeps the highest ceiling of the profile).
    void StartRun(tGHDifficultyWindow& window) const;
    // Moves the window after a mission of that difficulty; every comparison is signed, so negative
    // floors and difficulties from data order correctly.
    void ApplyMissionResult(tGHDifficultyWindow& window, int32_t missionDifficulty, bool succeeded) const;
    // The same once it is known whether the mission was below the window's midpoint.
    void ApplyMissionOutcome(tGHDifficultyWindow& window, bool belowMidpoint, bool succeeded) const;
};

struct GHProjectData_ConfigCamera
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigCamera)
    float m_fZoomCameraCameraDistance = 1000.0f;
    float m_fZoomCameraViewFrustumHeight = 400.0f;
    float m_fZoomCameraOffsetX = 180.0f;
    float m_fZoomCameraOffsetZ = 0.0f;
    float m_fZoomCameraBlendTime = 0.5f;
};

struct GHProjectData_ConfigAchievement
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigAchievement)
    uint32_t m_ulAchievement_VeteranDifficulty = 50;
    uint32_t m_ulAchievement_ProtectorDifficulty = 100;
    uint32_t m_ulAchievement_BannerCollectCount = 3;
};

struct GHProjectData_ConfigMission
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigMission)
    uint32_t m_ulNumRandomMissionsBase = 7;
    float m_fPerActivationScaling = 0.98f;
    float m_fOffscreenDistance = 1500.0f;
};

struct GHProjectData_ConfigOverdrive
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigOverdrive)
    float m_fShotODActivation = 10.0f;
    float m_fShotODDuration = 10.0f;
    float m_fShotODRadius = 300.0f;
    MXProjectData_Core_Raw_Effect* m_pShotActiveEffect = nullptr; // not owned
    float m_fInvulnActivation = 20.0f;
    float m_fInvulnDuration = 10.0f;
    float m_fInvulnRadius = 300.0f;
    float m_fZapActivation = 10.0f;
    float m_fZapDuration = 10.0f;
    float m_fZapRadius = 1800.0f;
    float m_fZapPulseTime = 2.5f;
    float m_fZapDoT = 10.0f;
    float m_fBasicActivation = 0.0f;
    float m_fBasicDuration = 0.0f;
    GHProjectData_ShotPattern* m_pBasicODShotPattern = nullptr; // not owned
};

struct GHProjectData_ConfigAbilities
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigAbilities)
    float m_fHarpoonActivation = 10.0f;
    float m_fHarpoonDuration = 2.0f;
    GHProjectData_ShotPattern* m_pHarpoonShotPattern = nullptr; // not owned
    float m_fBuzzsawDuration = 5.0f;
    float m_fBuzzsawAngle = 35.0f;
    MXProjectData_Core_Raw_ActorPrefab* m_pBuzzsawPrefab = nullptr; // not owned
    float m_fReflectDashDist = 500.0f;
    float m_fReflectRecoverTime = 0.6f;
    GHProjectData_ShotPattern* m_pMeatgrinderDeathPattern = nullptr; // not owned
    float m_fBuzzsawHeightOffset = 151.0f;                           // run-time only, never declared
};

class GHProjectData_ConfigEquipmentRange : public MXXRefObject<GHProjectData_ConfigEquipmentRange>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigEquipmentRange)
    GHProjectData_ConfigEquipmentRange() = default;
    GHProjectData_ConfigEquipmentRange(const GHProjectData_ConfigEquipmentRange&) = delete;
    GHProjectData_ConfigEquipmentRange& operator=(const GHProjectData_ConfigEquipmentRange&) = delete;
    ~GHProjectData_ConfigEquipmentRange() override = default;

    std::string m_strName;
    uint32_t m_ulStart = 0;
    uint32_t m_ulMods = 0;
};

struct GHProjectData_ConfigEquipmentRanges
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_ConfigEquipmentRanges)
    GHProjectData_ConfigEquipmentRanges() = default;
    GHProjectData_ConfigEquipmentRanges(const GHProjectData_ConfigEquipmentRanges&) = delete;
    GHProjectData_ConfigEquipmentRanges& operator=(const GHProjectData_ConfigEquipmentRanges&) = delete;
    ~GHProjectData_ConfigEquipmentRanges();

    // Owned: the archive holds each range once, in this list.
    MXArray<GHProjectData_ConfigEquipmentRange*> m_apRanges;

    // Random mods of an item pickup at that mission difficulty: the first range with the greatest start
    // that is above 0 and at most the difficulty; 0 when none applies.
    uint32_t GetNumMods(int32_t missionDifficulty) const;
};

class GHProjectData_GlobalConfig : public MXXRefObject<GHProjectData_GlobalConfig>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_GlobalConfig)
    GHProjectData_GlobalConfig();
    GHProjectData_GlobalConfig(const GHProjectData_GlobalConfig&) = delete;
    GHProjectData_GlobalConfig& operator=(const GHProjectData_GlobalConfig&) = delete;
    ~GHProjectData_GlobalConfig() override;

    // The first configuration registered, cached until that object goes. Without one it warns once
    // until a configuration has been found again, and returns null.
    static GHProjectData_GlobalConfig* GetGlobalConfig();
    // The player block of that configuration, or null without one.
    static const GHProjectData_ConfigPlayer* GetPlayerConfig();

    uint32_t m_uiNumMissionsForVictory = 8;
    uint32_t m_uiNumMissionsForVictoryBaseGame = 7;
    float m_fGravity = 6500.0f;
    float m_fTerminalVelocity = 900000.0f;
    float m_fPermeableGravityBoost = 3250.0f;
    float m_fPercentOfHealthForDeadPlayerOnNewLevel = 30.0f;
    float m_fMaxWorldHeight = 4000.0f;
    std::string m_strName;
    MXProjectData_Core_Raw_ActorPrefab* m_pDebrisObject = nullptr;        // not owned
    MXArray<MXProjectData_Core_Raw_ActorWorldCode*> m_apWorldCode;        // entries not owned
    MXArray<MXProjectData_Core_Raw_ActorWorldCode*> m_apWorldCode_Client; // entries not owned
    float m_fRailFadeInTime = 0.5f;
    GHProjectData_Tag* m_pOverrideMood = nullptr;                                  // not owned
    MXArray<GHProjectData_Tag*> m_apMoodTags;                                      // entries not owned
    MXProjectData_Core_Raw_AnimationClip* m_pLevelEntryCamClip = nullptr;          // not owned
    MXProjectData_Core_Raw_AnimationClip* m_pLevelEntryArcConnectorClip = nullptr; // not owned
    bool m_bDrawSubchunkDebug = false;
    bool m_bDrawChunkDebug = false;
    // The sixteen blocks, owned; the archive replaces the defaults in place (the reader frees them).
    GHProjectData_ConfigPlayer* m_pPlayer = nullptr;
    GHProjectData_ConfigArcConnector* m_pArcConnector = nullptr;
    GHProjectData_ConfigElement* m_pElement = nullptr;
    GHProjectData_ConfigProjectile* m_pProjectile = nullptr;
    GHProjectData_ConfigMob* m_pMob = nullptr;
    GHProjectData_ConfigForce* m_pForce = nullptr;
    GHProjectData_ConfigLoot* m_pLoot = nullptr;
    GHProjectData_ConfigDifficulty* m_pDifficulty = nullptr;
    GHProjectData_ConfigCamera* m_pCamera = nullptr;
    GHProjectData_ConfigAchievement* m_pAchivement = nullptr;
    GHProjectData_ConfigMission* m_pMission = nullptr;
    GHProjectData_ConfigOverdrive* m_pOverdrive = nullptr;
    GHProjectData_ConfigAbilities* m_pAbilities = nullptr;
    GHProjectData_ConfigMods* m_pMods = nullptr;
    GHProjectData_ConfigEquipmentRanges* m_pEquimentRanges = nullptr;
    GHProjectData_ConfigAudio* m_pAudio = nullptr;
    uint32_t m_ulFixedSeed = 0;
    bool m_bDrawAnimDebug = false;
    uint8_t m_ulDrawMissionDebug = 1;
    bool m_bShowHealthChangeDebug = false;
    bool m_bShowNavPointsDebug = false;
    bool m_bAddPerksAddStart = false;
    GHProjectData_Perk* m_pPerk = nullptr;  // not owned
    GHProjectData_Perk* m_pPerk1 = nullptr; // not owned
    GHProjectData_Perk* m_pPerk2 = nullptr; // not owned
    GHProjectData_Perk* m_pPerk3 = nullptr; // not owned
    GHProjectData_Perk* m_pPerk4 = nullptr; // not owned
    float m_fPhysicsSystemGravity = -980.0f;
    float m_fLightExclusionPadding = 100.0f;
};

struct GHHeroWeaponPickupRef
{
    MX_DECLARE_REFLECTED_TYPE(GHHeroWeaponPickupRef)
    MXProjectData_Core_Raw_ActorPrefab* m_pWeaponPickup = nullptr; // not owned
};
