// The session's missions: the seeded weighted draw over the level templates of the loaded worlds, the
// selected mission and its mood, start and end of a mission with the difficulty window and the run's
// auto-save, the chunk data the level builder keeps here, mission texts and progress.
#include "session/GHGameSession.h"

#include "Foundation/MXError.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXTime.h"
#include "Platform/MXPlatformServiceAchievement.h"
#include "Platform/MXPlatformServiceMatchmaking.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectionInterface.h"
#include "actor/MXActorEntry.h"
#include "codelib/GHWorldAccess.h"
#include "interfacecode/GHInterfaceCode_HUD.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "process/MXGameLogicInterface.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSessionDatagrams.h"
#include "session/GHMissionTags.h"
#include "world/GHWorldCode_LevelTemplate.h"
#include "world/GHWorldCode_MissionProgressTracker.h"
#include "world/GHWorldCode_Unlockables.h"
#include "world/MXWorld.h"

#include <algorithm>
#include <bit>
#include <iterator>

namespace
{
// Draws a mission by weight from the loaded worlds and carries it through selection, start and
// finish. DetermineValidMissions seeds the generators, filters and draws, and MakeMissionInstance
// fills in the result; SetSelectedMission then owns it, StartMission sets it running, and
// FinishMission moves the profile's difficulty window and saves. On an online client
// OnMissionStartedByHost puts the host's mission in place instead. The steps share the profile,
// the selected mission and the mission state, while m_pCoop holds what peers must agree on and
// sends the datagrams.
constexpr const char* kGHMapTagNames[] = {"TAG_Mission_Story_Generic",
                                          "TAG_Mission_Story_Main",
                                          "TAG_Mission_Story_Side",
                                          "TAG_Mission_Primary_Boss_",
                                          "TAG_Mission_Primary_Traverse_Kill",
                                          "TAG_Mission_Primary_Traverse_Collect",
                                          "TAG_Mission_Primary_Traverse_Trigger",
                                          "TAG_Mission_Secondary_Collect",
                                          "TAG_Mission_Secondary_Evade",
                                          "TAG_Mission_Secondary_Kill",
                                          "TAG_Mission_Secondary_Speedrun",
                                          "TAG_Mission_Primary_Defend",
                                          "TAG_Mission_Secondary_TimeLimit"};
// Checks the count only. The order must follow eGHMapTagIdentifyHelper by hand, because
// GHIdentifyMapTag uses the enum value as the index.
static_assert(std::size(kGHMapTagNames) == MAPTAG_COUNT);

// Pairs a template with the world it was found in, since MakeMissionInstance needs both. Neither
// pointer is owned.
struct tGHMissionCandidate
{
    MXProjectData_Core_Raw_ActorWorld* m_pWorld;
    GHWorldCode_LevelTemplate* m_pTemplate;
};

// Null without a global configuration, so callers test the result before use.
GHProjectData_ConfigDifficulty* GHMissionDifficultyConfig()
{
    GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    return config ? config->m_pDifficulty : nullptr;
}

// The world's level templates in the order of its codes.
std::vector<GHWorldCode_LevelTemplate*> GHLevelTemplatesOf(const MXProjectData_Core_Raw_ActorWorld* world)
{
    std::vector<GHWorldCode_LevelTemplate*> templates;
    if (!world)
        return templates;
    // Compares for the exact type, which is what makes the static_cast below valid; a code of a
    // derived type would be passed over.
    MXReflectedDataType* templateType = GHWorldCode_LevelTemplate::GetReflectedDataType();
    for (MXProjectData_Core_Raw_ActorWorldCode* code : world->m_apWorldCode)
        if (code && code->m_pData && code->m_pDataType == templateType)
            templates.push_back(static_cast<GHWorldCode_LevelTemplate*>(code->m_pData));
    return templates;
}

// Every level template of the loaded worlds, in the reflection system's order of the worlds.
std::vector<tGHMissionCandidate> GHMissionCandidates()
{
    std::vector<tGHMissionCandidate> candidates;
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    if (!reflection)
        return candidates;
    std::vector<void*> worlds;
    reflection->GetXRefObjectsOfType(worlds, MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType(),
                                     false);
    // Worlds register in the order their loads finish: ordered by name, a seed draws the same mission on
    // every start and every peer.
    std::stable_sort(worlds.begin(), worlds.end(),
                     [](void* a, void* b)
                     {
                         return static_cast<MXProjectData_Core_Raw_ActorWorld*>(a)->m_strName <
                                static_cast<MXProjectData_Core_Raw_ActorWorld*>(b)->m_strName;
                     });
    for (void* object : worlds)
    {
        auto* world = static_cast<MXProjectData_Core_Raw_ActorWorld*>(object);
        for (GHWorldCode_LevelTemplate* levelTemplate : GHLevelTemplatesOf(world))
            candidates.push_back({world, levelTemplate});
    }
    return candidates;
}

// Whether the template may be drawn for the window. Compared signed: a window below 0 still takes
// templates whose range reaches into it.
bool GHMissionCanRoll(const GHWorldCode_LevelTemplate& levelTemplate, const GHPlayerData& profile)
{
    // Tutorial and gate levels never come up by chance, nor does a template without tags.
    if (levelTemplate.m_bIsTutorialLevel || levelTemplate.m_bIsGateMission || levelTemplate.m_apTags.empty())
        return false;
    // An overlap test, not containment: with a window of 3 to 6, a template for 5 to 9 passes,
    // while one for 7 to 9 fails as 7 is above 6. A window of -2 to 0 still takes a template for 0
    // to 4.
    if (static_cast<int64_t>(levelTemplate.m_ulMinDifficulty) > profile.m_iDifficultyMax ||
        static_cast<int64_t>(levelTemplate.m_ulMaxDifficulty) < profile.m_iDifficultyMin)
        return false;
    // Weights of 0 or less are refused, so the sum in DetermineValidMissions is above 0 whenever a
    // candidate is left.
    return levelTemplate.m_fFrequencyWeight > 0.0f;
}

// Draws from the program-wide generator and so advances it. Returns null when no mood tags are
// configured.
GHProjectData_Tag* GHRandomMood()
{
    GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    if (!config || config->m_apMoodTags.empty())
        return nullptr;
    // The highest index, 2 for three tags. The test for an empty list above keeps it from becoming
    // -1.
    const int32_t last = static_cast<int32_t>(config->m_apMoodTags.size()) - 1;
    return config->m_apMoodTags[MXRandomGeneratorCRT::GetProgramInstance().GetRandom(0, last)];
}

// Below the window's midpoint, compared signed.
bool GHMissionIsEasy(const tMissionInstance* mission, const GHPlayerData& profile)
{
    if (!mission)
        return false;
    // Added in 64 bits so that large bounds can't overflow. A window of 3 to 8 gives 11 / 2 = 5:
    // difficulty 4 is easy, 5 is not.
    const int64_t midpoint = (static_cast<int64_t>(profile.m_iDifficultyMin) + profile.m_iDifficultyMax) / 2;
    return static_cast<int64_t>(mission->m_ulDifficulty) < midpoint;
}

// The window as the configuration's rules move it, with the profile's highest ceiling.
template <typename Apply> void GHMoveDifficultyWindow(GHPlayerData* profile, Apply&& apply)
{
    GHProjectData_ConfigDifficulty* difficulty = GHMissionDifficultyConfig();
    if (!profile || !difficulty)
        return;
    // The rules work on a copy that is written back as a whole, so without a profile or
    // configuration the window stays as it was.
    tGHDifficultyWindow window{profile->m_iDifficultyMin, profile->m_iDifficultyMax,
                               profile->m_iHighestDifficultyMax};
    apply(*difficulty, window);
    profile->m_iDifficultyMin = window.m_iFloor;
    profile->m_iDifficultyMax = window.m_iCeiling;
    profile->m_iHighestDifficultyMax = window.m_iHighestCeiling;
}

// The window's top against the configured number of missions for victory (signed: a negative top is
// never past it).
bool GHPastVictory(const GHPlayerData& profile)
{
    GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // Strictly above: with 10 missions configured, a top of 10 is not past victory and 11 is. True
    // also implies that the configuration exists, which FinishMission relies on.
    return config && static_cast<int64_t>(profile.m_iDifficultyMax) > config->m_uiNumMissionsForVictory;
}
} // namespace

void MXEnumDeclaration<eGHMapTagIdentifyHelper>::Declare(MXEnumConverterBase& table)
{
    // The enum's names come from the same array that GHIdentifyMapTag compares with, so the two
    // can't drift apart.
    GHAddEnumNames(table, kGHMapTagNames);
}

// Returns MAPTAG_COUNT for a tag that is not in the table; callers let their default case handle
// it.
eGHMapTagIdentifyHelper GHIdentifyMapTag(const std::string& tagName)
{
    for (int32_t kind = 0; kind < MAPTAG_COUNT; ++kind)
    {
        // The boss entry is a prefix, so whatever follows its last underscore still counts as a
        // boss tag. The other names must match in full, including case.
        const bool match = kind == MAPTAG_MISSION_PRIMARY_BOSS ? tagName.starts_with(kGHMapTagNames[kind])
                                                               : tagName == kGHMapTagNames[kind];
        if (match)
            return static_cast<eGHMapTagIdentifyHelper>(kind);
    }
    return MAPTAG_COUNT;
}

// A network session rules this out even if nobody else has joined. StartMission and
// UpdateAutoSaveAfterMission touch the auto-save only when this holds.
bool GHGameSession::IsOfflineSinglePlayer() const
{
    return !m_pCoop->GetNetworkSession() && !IsLocalMultiplayer();
}

// Seeds both generators and records the seed for the level. A seed of 0 asks for a new one: 1 when
// the platform wants a fixed seed, otherwise one taken from the clock.
void GHGameSession::SetRandomSeed(uint32_t seed)
{
    if (seed == 0)
    {
        MXPlatformServices* services = MXPlatformServices::GetInstance();
        if (services && services->UseFixedRandomSeed())
            seed = 1;
        else if (tTimeData* time = MXTime::GetTimeData())
            seed = std::bit_cast<uint32_t>(time->m_fTotal);
    }
    MXRandomGeneratorCRT::GetProgramInstance().Seed(seed);
    m_SessionRandom.Seed(seed);
    SetStartingSeed(seed);
}

// Records the seed without touching either generator. StartMission later writes m_ulSeedInUse to
// the profile, and the chunk state starts from the same value.
void GHGameSession::SetStartingSeed(uint32_t seed)
{
    m_ulSeedInUse = seed;
    m_LevelGeneration.m_ulChunkRandomState = seed;
}

// Freezes the values the level is built from, so that later changes to the profile or player count
// don't reach them. It does nothing on an online client, which leaves what SetLevelInputs stored
// there in place.
void GHGameSession::FixLevelInputs()
{
    if (m_pCoop->IsOnlineClient())
        return;
    const GHPlayerData* profile = GetPlayerData();
    m_LevelGeneration.m_iLifetimeDifficulty = profile ? profile->m_iHighestDifficultyMax : 0;
    m_LevelGeneration.m_ulNumPlayers = GHGetPlayersInEffect();
    m_LevelGeneration.m_bInputsFixed = true;
}

void GHGameSession::SetLevelInputs(int32_t lifetimeDifficulty, uint32_t players)
{
    m_LevelGeneration.m_iLifetimeDifficulty = lifetimeDifficulty;
    // A count of 0 is raised to 1.
    m_LevelGeneration.m_ulNumPlayers = std::max(players, 1u);
    m_LevelGeneration.m_bInputsFixed = true;
}

// Adds exactly one mission to the list, or returns false and adds none when there is no profile or
// no template fits. The list must be empty on entry.
bool GHGameSession::DetermineValidMissions(tMissionList& out, bool useSavedSeed)
{
    GHPlayerData* profile = GetPlayerData();
    if (!profile)
        return false;
    if (!out.empty())
        MXFatal("The mission list must be empty when missions are drawn");
    GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // Has to come before the draw below and before MakeMissionInstance, which uses the
    // program-wide generator seeded here. A saved seed of 0, as left after a won mission, makes
    // SetRandomSeed choose a new one.
    SetRandomSeed(useSavedSeed ? profile->m_uiSavedRandomSeed : (config ? config->m_ulFixedSeed : 0));

    std::vector<tGHMissionCandidate> candidates = GHMissionCandidates();
    std::erase_if(candidates, [&](const tGHMissionCandidate& candidate)
                  { return !GHMissionCanRoll(*candidate.m_pTemplate, *profile); });
    float sum = 0.0f;
    for (const tGHMissionCandidate& candidate : candidates)
        sum += candidate.m_pTemplate->m_fFrequencyWeight;
    if (candidates.empty())
    {
        MXWarning("ERROR: Somehow managed to end up with something other than one mission.");
        return false;
    }

    // A generator of its own, so drawing the mission doesn't advance m_SessionRandom.
    MXRandomGeneratorCRT draw(m_SessionRandom.GetSeed());
    float r = draw.GetRandom(0.0f, sum);
    // Rounding can leave r just above 0 after the last subtraction: the last candidate then takes it.
    const tGHMissionCandidate* chosen = &candidates.back();
    // Walks down the weights until r is used up. With weights 1, 3 and 2 the sum is 6; r = 3.5
    // becomes 2.5 after the first and -0.5 after the second, so the second is chosen. The order of
    // the candidates therefore decides the result as much as the seed does.
    for (const tGHMissionCandidate& candidate : candidates)
    {
        r -= candidate.m_pTemplate->m_fFrequencyWeight;
        if (r <= 0.0f)
        {
            chosen = &candidate;
            break;
        }
    }
    out.push_back(MakeMissionInstance(chosen->m_pWorld, chosen->m_pTemplate));
    return true;
}

// Never returns null: without a template the mission holds only its world. Lifetime and difficulty
// come from the same generator in this order, so swapping the two steps would change what a given
// seed produces.
std::unique_ptr<tMissionInstance> GHGameSession::MakeMissionInstance(MXProjectData_Core_Raw_ActorWorld* world,
                                                                     GHWorldCode_LevelTemplate* levelTemplate)
{
    auto mission = std::make_unique<tMissionInstance>();
    mission->m_pMission = world;
    mission->m_pLevelTemplate = levelTemplate;
    if (!levelTemplate)
        return mission;
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    if (GHProjectData_ConfigDifficulty* difficulty = GHMissionDifficultyConfig())
        mission->m_ulLifeTime = random.GetRandom(difficulty->m_ulMinRandomMissionLifetime,
                                                 difficulty->m_ulMaxRandomMissionLifetime);
    if (GHPlayerData* profile = GetPlayerData())
    {
        // A gate mission keeps this value and plays at the top of the window, with no roll.
        int64_t rolled = profile->m_iDifficultyMax;
        if (!levelTemplate->m_bIsGateMission)
        {
            // The roll may fall below the template's minimum and is then raised to it: in a window
            // of 2 to 6, a roll of 3 for a template starting at 4 gives 4.
            rolled = random.GetRandom(profile->m_iDifficultyMin, profile->m_iDifficultyMax);
            rolled = std::max<int64_t>(rolled, levelTemplate->m_ulMinDifficulty);
            mission->m_ulDrawMode = 1;
        }
        // The record holds no negative difficulty; a window below 0 plays at 0.
        mission->m_ulDifficulty = static_cast<uint32_t>(std::clamp<int64_t>(rolled, 0, UINT32_MAX));
    }
    ApplyMissionTags(*mission, *levelTemplate);
    mission->m_fPrimaryMissionData = levelTemplate->m_fPrimaryMissionData;
    mission->m_fSecondaryMissionData1 = levelTemplate->m_fSecondaryMissionData1;
    mission->m_fSecondaryMissionData2 = levelTemplate->m_fSecondaryMissionData2;
    return mission;
}

// Turns the template's tags into objective types. There is one primary type and two secondary
// slots, so a third secondary tag replaces what slot 2 held.
void GHGameSession::ApplyMissionTags(tMissionInstance& mission,
                                     const GHWorldCode_LevelTemplate& levelTemplate)
{
    for (const GHProjectData_TagRef* ref : levelTemplate.m_apTags)
    {
        if (!ref || !ref->m_pTag)
            continue;
        // Reaches the slot code below only after a case has replaced it; the other cases continue
        // with the next tag.
        eGHMissionObjectiveType secondary = QUESTOBJECTIVE_COUNT;
        switch (GHIdentifyMapTag(ref->m_pTag->m_strName))
        {
        case MAPTAG_MISSION_PRIMARY_DEFEND:
            mission.m_ePrimaryMissionType = QUESTOBJECTIVE_SURVIVE_TIME;
            continue;
        case MAPTAG_MISSION_SECONDARY_COLLECT:
            secondary = QUESTOBJECTIVE_QUEST_ITEMS;
            break;
        case MAPTAG_MISSION_SECONDARY_KILL:
            secondary = QUESTOBJECTIVE_MOB_KILLS;
            break;
        case MAPTAG_MISSION_SECONDARY_SPEEDRUN:
            secondary = QUESTOBJECTIVE_RUSH;
            break;
        case MAPTAG_MISSION_SECONDARY_TIMELIMIT:
            secondary = QUESTOBJECTIVE_TIMELIMIT;
            break;
        // The evade tag ends here too: it sets no objective type and shows only in the texts of
        // GetMissionTexts.
        default:
            continue;
        }
        // The lower type goes first.
        if (mission.m_eSecondaryMissionType_1 > secondary)
        {
            // The old type must move to slot 2 before slot 1 is overwritten, or it would be lost.
            mission.m_eSecondaryMissionType_2 = mission.m_eSecondaryMissionType_1;
            mission.m_eSecondaryMissionType_1 = secondary;
        }
        else
            mission.m_eSecondaryMissionType_2 = secondary;
    }
}

// Takes ownership and destroys the mission selected before, so pointers to that one end here. Null
// clears the selection and resets the state; a real mission leaves the state to StartMission.
void GHGameSession::SetSelectedMission(std::unique_ptr<tMissionInstance> mission)
{
    m_pSelectedMission = std::move(mission);
    m_pMoodTag = nullptr;
    if (!m_pSelectedMission)
    {
        m_pMoodTag = GHRandomMood();
        m_iMissionState = MISSIONSTATE_NONE;
        return;
    }
    GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // The first of the template's tags that is also a configured mood tag sets the mood. If none
    // is, the mood is random.
    if (config && m_pSelectedMission->m_pLevelTemplate)
        for (const GHProjectData_TagRef* ref : m_pSelectedMission->m_pLevelTemplate->m_apTags)
            if (ref && ref->m_pTag &&
                std::find(config->m_apMoodTags.begin(), config->m_apMoodTags.end(), ref->m_pTag) !=
                    config->m_apMoodTags.end())
            {
                m_pMoodTag = ref->m_pTag;
                return;
            }
    m_pMoodTag = GHRandomMood();
}

// Null asks for a random mood, which may itself be null when none are configured.
void GHGameSession::SetMoodTag(GHProjectData_Tag* tag)
{
    m_pMoodTag = tag ? tag : GHRandomMood();
}

void GHGameSession::DropRemoteHeroes()
{
    // Starts at 1, so the hero and status of slot 0 are kept.
    for (uint32_t slot = 1; slot < kPlayerSlots; ++slot)
        m_pCoop->DropSlotHeroAndStatus(slot);
}

// Works in two parts. Everything up to the test for MISSIONSTATE_RUNNING happens on each call, and
// the rest once per mission. OnMissionStartedByHost already sets that state, so a client that
// comes here afterwards skips the save and the clearing of slots.
void GHGameSession::StartMission()
{
    GHPlayerData* profile = GetPlayerData();
    if (m_pCoop->IsOnlineClient())
    {
        if (profile)
            profile->m_bInMultiplayerSession = true;
        m_pCoop->SetClientInMultiplayerRun(true);
    }
    else
    {
        if (profile)
            profile->m_bInMultiplayerSession = false;
        // Cleared before the key step below, which a rejoining peer skips so that the keys of the
        // run under way are not reset.
        m_pCoop->SetRejoining(false);
        if (m_pCoop->GetNetworkSession())
        {
            MXPlatformServices* services = MXPlatformServices::GetInstance();
            if (MXPlatformServiceMatchmaking* matchmaking =
                    services ? services->GetMatchmakingService() : nullptr)
                matchmaking->SetJoinableRestricted(true);
        }
    }
    m_bBossIntroRunning = false;
    m_fBossIntroTimer = 5.0f;
    // The first mission of a run starts the shared keys afresh, from every player's starting keys.
    if (profile && profile->m_iDifficultyMin == 1 && !m_pCoop->IsRejoining())
    {
        const bool client = m_pCoop->IsOnlineClient();
        if (!client)
            m_pCoop->ResetTreasureKeys();
        // The old entries must go before the local ones are entered. After that the paths part: a
        // client sends its starting keys, while the host or an offline game tries to apply them.
        m_pCoop->ClearInitialPlayerKeys();
        m_pCoop->InitLocalInitialPlayersKeys();
        if (client)
            m_pCoop->SendInitialPlayerKeys();
        else
            m_pCoop->TryApplyInitialKeys();
    }
    // Past this point a second call would overwrite the auto-save, announce the mission again and
    // wipe the progress of a running mission.
    if (m_iMissionState == MISSIONSTATE_RUNNING)
        return;
    if (profile && IsOfflineSinglePlayer())
    {
        // Keeps the seed that drew this mission, so DetermineValidMissions with useSavedSeed
        // starts from it again. Both lines must precede SaveProfile to be part of what is saved.
        profile->m_uiSavedRandomSeed = m_ulSeedInUse;
        profile->PrepareAutoSave(false);
    }
    SaveProfile(true);
    m_iMissionState = MISSIONSTATE_RUNNING;
    // An offline game has no peers to tell and skips this.
    if (m_pSelectedMission && m_pCoop->GetNetworkSession())
    {
        GHGameSession_Datagram_S2P_MissionStarted started;
        started.m_pMission = m_pSelectedMission.get();
        m_pCoop->SendToAllPeers(&started, GHGameSession_Datagram_S2P_MissionStarted::GetReflectedDataType());
        started.m_pMission = nullptr; // ours, not the datagram's
    }
    for (uint32_t slot = 0; slot < kPlayerSlots; ++slot)
        m_pCoop->RemoveStartingLocation(slot);
    DropRemoteHeroes();
    m_pCoop->DetermineLeaderPlayer();
    ClearMobDeathRecords();
    m_pCoop->ForgetBossIntros();
    // Stored directly instead of through SetBombs and SetMissionStatus, so the reset sends no
    // datagrams.
    m_pCoop->StoreBombs(0, 0);
    m_pCoop->StoreMissionStatus(0);
    ResetTutorialTimer();
    m_bWeaponPickedUp = false;
    m_bPerkPointGained = false;
}

// Returns false only for an aborted mission; a plain defeat returns true. The two secondary values
// are not used here, only passed on to the peers. The steps build on each other: judge the
// mission, move the window, test for victory, update the auto-save, then save.
bool GHGameSession::FinishMission(bool success, float secondaryA, float secondaryB, bool aborted)
{
    // The all-time run counts move where unlockables are granted: conditions on failed runs read them.
    if (MXWorld* world = GHGetActiveWorld(); world &&
                                             world->GetWorldCode(*GHWorldCode_Unlockables::GetStaticType()) &&
                                             GetPlayerData() && GetPlayerData()->m_pUnlockables)
        ++(success ? GetPlayerData()->m_pUnlockables->m_ulNumRunsSuccess
                   : GetPlayerData()->m_pUnlockables->m_ulNumRunsFailed);
    GHWorldCode_Unlockables::MarkForReevaluation();
    m_pCoop->SetMissionStartTime(0.0f);
    m_pCoop->SetClientInMultiplayerRun(false);
    GHPlayerData* profile = GetPlayerData();
    if (profile)
    {
        // Must be read first: a success destroys the selected mission below, and moving the window
        // would shift the midpoint it is compared with.
        const bool easy = GHMissionIsEasy(m_pSelectedMission.get(), *profile);
        if (success)
        {
            MXProjectData_Core_Raw_ActorWorld* world =
                m_pSelectedMission ? m_pSelectedMission->m_pMission : nullptr;
            // A null world yields an empty list, so a success without a selected mission marks
            // nothing.
            for (const GHWorldCode_LevelTemplate* levelTemplate : GHLevelTemplatesOf(world))
            {
                if (levelTemplate->m_bIsTutorialLevel)
                    profile->m_bHasDoneTutorial = true;
                if (levelTemplate->m_bIsGateMission)
                {
                    // Handed to the profile's list, which keeps it as the record of this gate
                    // mission.
                    auto* finished = new MXProjectData_Core_Raw_ActorWorldRef;
                    finished->m_pWorld = world;
                    profile->m_apFinishedGateMissions.push_back(finished);
                }
            }
            // Only a success drops the mission; after a defeat it stays selected. The world
            // pointer taken from it has done its work by now.
            m_pSelectedMission.reset();
            ApplyMissionSucceededDifficulty(easy);
            // Tests the window as just moved: with 10 missions configured, the win that lifts the
            // top from 10 to 11 is the first to count. Each later win with the top still above 10
            // grants the boons again.
            if (GHPastVictory(*profile))
            {
                MXPlatformServices* services = MXPlatformServices::GetInstance();
                MXPlatformServiceAchievement* achievements =
                    services ? services->GetAchievementService() : nullptr;
                MXPlatformServiceUser* users = services ? services->GetUserService() : nullptr;
                if (achievements)
                    achievements->SetAchievementProgress(users ? users->GetFirstActivePlayer() : nullptr, 2,
                                                         1);
                // Needs no null test, because GHPastVictory is true only when the configuration
                // exists.
                GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
                const uint32_t boons = config->m_pPlayer ? config->m_pPlayer->m_uiNumBoonsPerWalkthrough : 0;
                profile->m_uiNumBoons += boons;
                // Counted a second time here, apart from the total, as boons newly gained.
                if (profile->m_pUnlockables)
                    profile->m_pUnlockables->m_uiNewlyGainedBoons += boons;
            }
        }
        else if (m_pSelectedMission && !aborted)
            ApplyMissionFailedDifficulty(easy);
    }
    // A success has no selected mission left by now, so from here on the state is what tells a win
    // from a loss.
    m_iMissionState = success ? MISSIONSTATE_WON : MISSIONSTATE_LOST;
    // Comes after the window has moved, since it asks GHPastVictory again, and before SaveProfile,
    // so that the result is saved with the profile.
    UpdateAutoSaveAfterMission(success, aborted);
    if (!success && profile)
        profile->m_bInMultiplayerSession = false;
    // Only the host reports the result; a client that finishes sends nothing.
    if (m_pCoop->GetNetworkSession() && m_pCoop->IsHost())
    {
        GHGameSession_Datagram_S2P_FinishedMission finished;
        finished.m_bSuccess = success;
        finished.m_fSecondaryA = secondaryA;
        finished.m_fSecondaryB = secondaryB;
        finished.m_bAborted = aborted;
        m_pCoop->SendToAllPeers(&finished,
                                GHGameSession_Datagram_S2P_FinishedMission::GetReflectedDataType());
    }
    SaveProfile(true);
    // True for a defeat as well, as only an abort clears it.
    m_bMissionFinishedNormally = !aborted;
    return !aborted;
}

// Shares its path with the success version below; the last argument of ApplyMissionOutcome is what
// tells the rules which way the mission went.
void GHGameSession::ApplyMissionFailedDifficulty(bool easy)
{
    GHMoveDifficultyWindow(GetPlayerData(),
                           [easy](const GHProjectData_ConfigDifficulty& rules, tGHDifficultyWindow& window)
                           { rules.ApplyMissionOutcome(window, easy, false); });
}

void GHGameSession::ApplyMissionSucceededDifficulty(bool easy)
{
    GHMoveDifficultyWindow(GetPlayerData(),
                           [easy](const GHProjectData_ConfigDifficulty& rules, tGHDifficultyWindow& window)
                           { rules.ApplyMissionOutcome(window, easy, true); });
}

// Past victory the run is over and its auto-save goes. Before that a win prepares the next one, a
// defeat clears it, and an abort leaves it as StartMission prepared it.
void GHGameSession::UpdateAutoSaveAfterMission(bool success, bool aborted)
{
    GHPlayerData* profile = GetPlayerData();
    if (!profile || !IsOfflineSinglePlayer())
        return;
    if (GHPastVictory(*profile))
        profile->ClearAutoSave();
    else if (success)
    {
        // With 0 saved, the next draw takes a new seed instead of repeating the mission just won.
        profile->m_uiSavedRandomSeed = 0;
        profile->PrepareAutoSave(true);
    }
    else if (!aborted)
        profile->ClearAutoSave();
}

// Without a selected mission this gives -1, or the configured fallback when the global info flag
// is set. Callers must expect the negative value.
int32_t GHGameSession::GetMissionDifficulty() const
{
    if (!m_pSelectedMission)
    {
        GHProjectData_ConfigDifficulty* difficulty =
            MXGetGlobalInfoFlag() ? GHMissionDifficultyConfig() : nullptr;
        return difficulty ? difficulty->m_iFallbackEditorDifficulty : -1;
    }
    float difficulty = static_cast<float>(m_pSelectedMission->m_ulDifficulty);
    // Only negative modifiers count, so the result never exceeds the mission's own difficulty.
    // Difficulty 5 with modifiers -1.5 and 2 gives 3.5, returned as 3; a modifier of -7 would give
    // 0.
    for (float modifier : m_afDifficultyModifiers)
        if (modifier < 0.0f)
            difficulty += modifier;
    return static_cast<int32_t>(std::max(difficulty, 0.0f));
}

// Keeps the first of each tag in the given order: A, B, A becomes A, B. The argument must not be
// the member list itself, as that is emptied first.
void GHGameSession::SetActiveSelectionTags(const std::vector<GHProjectData_Tag*>& tags)
{
    m_apActiveSelectionTags.clear();
    for (GHProjectData_Tag* tag : tags)
        if (std::find(m_apActiveSelectionTags.begin(), m_apActiveSelectionTags.end(), tag) ==
            m_apActiveSelectionTags.end())
            m_apActiveSelectionTags.push_back(tag);
}

// The order of the calls matters: GetCurrentChunkName takes the first box that fits.
void GHGameSession::AddChunkBounds(const MXAABB& bounds, const std::string& name)
{
    m_aChunkBounds.push_back({bounds, name});
}

// Leaves the name empty when there is no hero, and gives a bracketed notice when the hero stands
// outside every box, so the two cases can be told apart.
void GHGameSession::GetCurrentChunkName(std::string& out)
{
    out.clear();
    const MXActorEntry* hero = GetPlayer(-1, false);
    if (!hero)
        return;
    const MXVector3& at = hero->m_vPosition;
    for (const tChunkBounds& chunk : m_aChunkBounds)
    {
        const MXAABB& box = chunk.m_Bounds;
        // The limits are inclusive, so a point on a face shared by two boxes belongs to the chunk
        // added first.
        if (at.x >= box.m_vMin.x && at.x <= box.m_vMax.x && at.y >= box.m_vMin.y && at.y <= box.m_vMax.y &&
            at.z >= box.m_vMin.z && at.z <= box.m_vMax.z)
        {
            out = chunk.m_strName;
            return;
        }
    }
    out = "[NO CHUNK FOUND]";
}

// A null mission means the selected one. Without a template only icon, typeKey and extras are set;
// label and text keep what the caller passed in.
void GHGameSession::GetMissionTexts(const tMissionInstance* mission, std::string& icon, std::string& typeKey,
                                    std::string& label, std::string& text, std::string& extras) const
{
    icon = "mission_generic";
    typeKey = "missiontype_none";
    extras.clear();
    if (!mission)
        mission = m_pSelectedMission.get();
    if (!mission || !mission->m_pLevelTemplate)
        return;
    const GHWorldCode_LevelTemplate& levelTemplate = *mission->m_pLevelTemplate;
    label = levelTemplate.m_strInterfacePrimaryMissionTextLabel.empty()
                ? "str_missiontextlabel_default"
                : levelTemplate.m_strInterfacePrimaryMissionTextLabel;
    text = levelTemplate.m_strInterfacePrimaryMissionText.empty()
               ? "str_missiontext_default"
               : levelTemplate.m_strInterfacePrimaryMissionText;
    // The template's own extras text takes the place of the line built from its tags.
    if (!levelTemplate.m_strInterfaceExtrasText.empty())
        extras = levelTemplate.m_strInterfaceExtrasText;
    else
        for (const GHProjectData_TagRef* ref : levelTemplate.m_apTags)
        {
            if (!ref || !ref->m_pTag)
                continue;
            const char* secondary = nullptr;
            switch (GHIdentifyMapTag(ref->m_pTag->m_strName))
            {
            case MAPTAG_MISSION_STORY_MAIN:
                icon = "mission_main";
                break;
            case MAPTAG_MISSION_STORY_SIDE:
                // Sets the default again, so with several story tags the last one decides the
                // icon.
                icon = "mission_generic";
                break;
            case MAPTAG_MISSION_SECONDARY_COLLECT:
                secondary = "str_mission_secondary_collect";
                break;
            case MAPTAG_MISSION_SECONDARY_EVADE:
                secondary = "str_mission_secondary_evade";
                break;
            case MAPTAG_MISSION_SECONDARY_KILL:
                secondary = "str_mission_secondary_kill";
                break;
            case MAPTAG_MISSION_SECONDARY_SPEEDRUN:
                secondary = "str_mission_secondary_time_attack";
                break;
            case MAPTAG_MISSION_SECONDARY_TIMELIMIT:
                secondary = "str_mission_secondary_time_limit";
                break;
            default:
                break;
            }
            if (!secondary)
                continue;
            // The separator goes in only between entries, in tag order: collect and kill give
            // "str_mission_secondary_collect + str_mission_secondary_kill".
            if (!extras.empty())
                extras += " + ";
            extras += secondary;
        }
    typeKey =
        MXEnumConverter<eMissionIcon>::Get().GetString(static_cast<uint32_t>(levelTemplate.m_eMissionIcon));
}

// Stores the status on each peer, but only the host passes it on. Unlike SetBombs it sends even
// when the value is unchanged.
void GHGameSession::SetMissionStatus(uint32_t status)
{
    m_pCoop->StoreMissionStatus(status);
    if (auto* tracker = GHWorldCode_MissionProgressTracker::Find(GHGetActiveWorld()))
    {
        // The timer runs in states 1 and 2 and stands in the others. Its last time is set to now
        // on each call, or to 0 without a clock.
        tracker->m_bTimerRunning = status == 1 || status == 2;
        const tTimeData* clock = MXTime::GetTimeData();
        tracker->m_fTimerLastTime = clock ? clock->m_fTotal : 0.0f;
    }
    if (m_pCoop->GetNetworkSession() && m_pCoop->IsHost())
    {
        GHGameSesssion_Datagram_S2P_UpdateMissionStatus update;
        update.m_uiMissionStatus = status;
        m_pCoop->SendToAllPeers(&update,
                                GHGameSesssion_Datagram_S2P_UpdateMissionStatus::GetReflectedDataType());
    }
}

void GHGameSession::SetBombs(uint32_t active, uint32_t total)
{
    MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance();
    if (!logic || !logic->GetWorld())
        return;
    // Must be worked out before StoreBombs overwrites the old counts, or it would be false each
    // time and peers would hear of no change.
    const bool changed = active != m_pCoop->GetActiveBombs() || total != m_pCoop->GetTotalBombs();
    m_pCoop->StoreBombs(active, total);
    if (changed && m_pCoop->GetNetworkSession() && m_pCoop->IsHost())
    {
        GHGameSesssion_Datagram_S2P_UpdateBombs update;
        update.m_uiActiveBombs = active;
        update.m_uiTotalBombs = total;
        m_pCoop->SendToAllPeers(&update, GHGameSesssion_Datagram_S2P_UpdateBombs::GetReflectedDataType());
    }
}

void GHGameSession::OnMissionStartedByHost(std::unique_ptr<tMissionInstance> mission)
{
    // The client's side of the mission start, from the lobby or joining a mission under way (a client that
    // never passes its own start): it takes part in the host's run and saves its profile as it plays.
    if (GHPlayerData* profile = GetPlayerData())
        profile->m_bInMultiplayerSession = true;
    m_pCoop->SetClientInMultiplayerRun(true);
    m_pCoop->RemoveStartingLocation(m_ulLocalPlayerIndex);
    // Assigned directly and not through SetSelectedMission, so the mood tag stays as it is.
    m_pSelectedMission = std::move(mission);
    DropRemoteHeroes();
    ClearMobDeathRecords();
    m_pCoop->ForgetBossIntros();
    // The same mark of a run's first mission that StartMission uses.
    if (GHPlayerData* profile = GetPlayerData(); profile && profile->m_iDifficultyMin == 1)
        m_pCoop->ResetTreasureKeys();
    if (m_pSelectedMission)
    {
        const std::vector<GHWorldCode_LevelTemplate*> templates =
            GHLevelTemplatesOf(m_pSelectedMission->m_pMission);
        // The template pointer is set from this peer's own copy of the world, taking the first
        // template found there. A world without one leaves it null, and no tags are applied.
        m_pSelectedMission->m_pLevelTemplate = templates.empty() ? nullptr : templates.front();
        if (m_pSelectedMission->m_pLevelTemplate)
            ApplyMissionTags(*m_pSelectedMission, *m_pSelectedMission->m_pLevelTemplate);
    }
    m_iMissionState = MISSIONSTATE_RUNNING;
}

// For another player's index the show argument has no effect: the host hides that player's slot, a
// client its own. On a client with local index 1, a call for player 2 hides slot 1.
void GHGameSession::ShowLevelEndPrompt(uint32_t player, bool show)
{
    // Gives null both without a HUD and for one of another type, so the test below covers both.
    auto* hud = dynamic_cast<GHInterfaceCode_HUD*>(GetHUD());
    if (!hud)
        return;
    // Another player's prompt never shows here: this peer's own slot is hidden instead.
    if (player == m_ulLocalPlayerIndex)
        hud->ShowLevelEndInfo(player, show);
    else
        hud->ShowLevelEndInfo(m_pCoop->IsHost() ? player : m_ulLocalPlayerIndex, false);
}
