/*
 * Starts sounds from database entries and tracks them until they end. A play passes probability,
 * capacity and cooldown checks, gets a variation and a sample, and goes to the back end, whose
 * handle is stored under a new play id. Callers hold play ids, ends are reported by handle, and
 * two tables translate between them. Fades are records that Update moves on by the time since its
 * last call. Initialize has to run first, since the pointers it stores are used without null
 * checks.
 */
#include "Audio/MXSoundPlaybackManager.h"

#include "Audio/MXAudioLibraryWrapperInterface.h"
#include "Audio/MXAudioPlayers.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Audio/MXSoundDatabases.h"
#include "Foundation/MXError.h"
#include "Foundation/MXRandom.h"
#include "Framework/MXUserMusic.h"
#include "MXAudioClock.h"

#include <algorithm>
#include <cmath>

MX_IMPLEMENT_ABSTRACT_TYPE(MXMusic_TimeOfDayChanged, MXMessage)
MX_IMPLEMENT_ABSTRACT_TYPE(MXMusic_CombatSeverityChanged, MXMessage)
MX_IMPLEMENT_ABSTRACT_TYPE(MXMusic_StartManualMusicMode, MXMessage)
MX_IMPLEMENT_ABSTRACT_TYPE(MXMusic_EndManualMusicMode, MXMessage)
MX_IMPLEMENT_ABSTRACT_TYPE(MXMusic_ForceMusicTrack, MXMessage)
MX_IMPLEMENT_ABSTRACT_TYPE(MXMusic_AudioSetSingleShotSystemChangeFactors, MXMessage)
MX_IMPLEMENT_ABSTRACT_TYPE(MXMusic_SoundFadeOutAllBackgroundStreams, MXMessage)
MX_IMPLEMENT_ABSTRACT_TYPE(MXMusic_SoundFadeInAllBackgroundStreams, MXMessage)
MX_IMPLEMENT_ABSTRACT_TYPE(MXMusic_AudioStreamingRegionHasChanged, MXMessage)
MX_IMPLEMENT_ABSTRACT_TYPE(MXMusic_AudioStreamingPositionUpdate, MXMessage)

namespace
{
// Play ids count across playback managers; 0 and the two result codes are never handed out.
uint32_t s_ulPlayIdCounter = 0;

// Hundredths, clamped at 1.0: 35 gives 0.35, 100 and 200 both give 1.0.
float Priority(const MXProjectData_Core_Raw_AudioSoundEntry* entry)
{
    return entry->m_ucPriority >= 100 ? 1.0f : entry->m_ucPriority / 100.0f;
}

template <typename T, typename Pred> void EraseIf(std::vector<T>& list, Pred pred)
{
    list.erase(std::remove_if(list.begin(), list.end(), pred), list.end());
}
} // namespace

// From kPlayRefused on, the loop counts through the top of the 32-bit range, wraps to 0, skips
// that too and hands out 1. A caller can therefore tell an id from a result code by comparing with
// kPlayRefused.
uint32_t MXSoundPlaybackManager::NextPlayId()
{
    do
        ++s_ulPlayIdCounter;
    while (s_ulPlayIdCounter == 0 || s_ulPlayIdCounter >= kPlayRefused);
    return s_ulPlayIdCounter;
}

// Sets the value counted from, not the next id: after 41 the next play gets 42.
void MXSoundPlaybackManager::SetPlayIdCounter(uint32_t value)
{
    s_ulPlayIdCounter = value;
}

// Joins two 15-bit draws: high 1 and low 5 give 32768 + 5 = 32773. They are separate statements
// because the order of two calls inside one expression is unspecified, which would make the result
// depend on the compiler.
uint32_t MXSoundPlaybackManager::Draw30()
{
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    const uint32_t high = random.NextValue();
    const uint32_t low = random.NextValue();
    return (high << 15) | low;
}

// Waiting times are kept per owner and entry address, so two owners do not block each other. With
// limits 2 and 4 and a draw of 3 at time 10, the stored end is 13: a call at 12.9 is refused, one
// at 13 passes. A refused call leaves the end as it was, so trying again does not prolong the
// wait.
bool MXSoundEntryCooldowns::TryStartCooldown(uint64_t owner,
                                             const MXProjectData_Core_Raw_AudioSoundEntry* entry)
{
    const float now = MXAudioClock::Now();
    auto& table = m_Owners[owner];
    auto it = table.find(entry);
    if (it != table.end() && now < it->second)
        return false;
    const float d =
        MXRandomGeneratorCRT::GetProgramInstance().GetRandom(entry->m_fCoolDownMin, entry->m_fCoolDownMax);
    table[entry] = now + d;
    return true;
}

MXSoundPlaybackManager::MXSoundPlaybackManager() : m_pCooldowns(std::make_unique<MXSoundEntryCooldowns>()) {}

MXSoundPlaybackManager::~MXSoundPlaybackManager() = default;

void MXSoundPlaybackManager::Initialize(MXSoundDatabase* soundDatabase, MXSoundSampleDatabase* sampleDatabase,
                                        MXAudioPlayerManager* playerManager,
                                        MXAudioLibraryWrapperInterface* backEnd)
{
    if (!soundDatabase)
        MXFatalOn("Audio", "No sound database specified");
    if (!sampleDatabase)
        MXFatalOn("Audio", "No sample database specified");
    if (!playerManager)
        MXFatalOn("Audio", "No audio player manager specified");
    if (!backEnd)
        MXFatalOn("Audio", "No audio library wrapper interface specified");
    m_pSoundDatabase = soundDatabase;
    m_pSampleDatabase = sampleDatabase;
    m_pPlayerManager = playerManager;
    m_pBackEnd = backEnd;
    // Seeds the frame clock; with an old value the first Update would see a huge step and finish
    // fades at once.
    m_fLastFrameTime = MXAudioClock::Now();
    m_fFrameDelta = 0.0f;
}

// Picks a variation and avoids an immediate repeat where there is a choice. The last index lives
// in the entry, so the owners playing it share one sequence. The result is null for an empty list
// or an empty slot.
MXProjectData_Core_Raw_AudioSoundVariation*
MXSoundPlaybackManager::ChooseVariation(MXProjectData_Core_Raw_AudioSoundEntry* entry)
{
    const auto& variations = entry->m_pVariationList->m_apVariations;
    const uint32_t n = static_cast<uint32_t>(variations.size());
    const uint32_t last = entry->m_ulLastStartedIndex;
    uint32_t index = 0;
    // With the last index at either end, the draw covers the n - 1 other slots: for n = 4, last =
    // 3 gives 0 to 2 and last = 0 gives 1 to 3. The n <= 1 case has to come first, because n = 1
    // would mean a remainder by zero.
    if (n <= 1)
        index = 0;
    else if (last == n - 1)
        index = Draw30() % (n - 1);
    else if (last == 0)
        index = Draw30() % (n - 1) + 1;
    else
    {
        index = Draw30() % n;
        // A repeat moves to a neighbour, and both exist because last is neither 0 nor n - 1 here.
        // Neighbours are thus favoured: with n = 4 and last = 1, slots 0 and 2 have 3/8 each, slot
        // 3 has 1/4.
        if (index == last)
        {
            MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
            // The direction is read from the generator's state after two more draws; changing
            // their number shifts the random sequence for later users.
            random.NextValue();
            random.NextValue();
            index = (random.GetState() & 0x10000u) ? index + 1 : index - 1;
        }
    }
    // Without loading on demand, an unloaded choice is replaced by the nearest loaded one, higher
    // index first: from 3 of 5 the order is 4, 2, 1, 0. This may bring a repeat. If none is
    // loaded, the first choice stands.
    if (!m_pBackEnd->m_bLoadSamplesOnDemand && n > 1)
    {
        auto loaded = [&](uint32_t i)
        {
            return variations[i] &&
                   m_pBackEnd->IsSampleLoaded(m_pSampleDatabase->GetSampleOfVariation(variations[i]));
        };
        if (!loaded(index))
            for (uint32_t d = 1; d < n; ++d)
            {
                if (index + d < n && loaded(index + d))
                {
                    index += d;
                    break;
                }
                // index >= d keeps the unsigned subtraction from wrapping.
                if (index >= d && loaded(index - d))
                {
                    index -= d;
                    break;
                }
            }
    }
    entry->m_ulLastStartedIndex = index;
    return n ? variations[index] : nullptr;
}

// Returns a play id, kPlayRefused if a rule turns the sound down, or kPlayFailed if the data or
// the back end cannot deliver it. Refusals are not logged. A null position plays the sound in 2D,
// a null pitchFactor leaves the pitch alone.
uint32_t MXSoundPlaybackManager::PlaySoundBySoundDesc(MXProjectData_Core_Raw_AudioSoundEntry* entry,
                                                      const uint64_t& owner, const MXVector3* position,
                                                      const float* pitchFactor, bool randomStart)
{
    if (!entry || !entry->m_pVariationList || entry->m_pVariationList->m_apVariations.size() == 0)
    {
        MXWarningOn("Audio", "Could not play Sound from a sound desc");
        return kPlayFailed;
    }
    // At 30 the remainders 0 to 29 play; 0 refuses every time, and 100 or more plays without a
    // draw.
    if (entry->m_ucProbability < 100 && Draw30() % 100 >= entry->m_ucProbability)
        return kPlayRefused;
    // At the limit a newcomer must beat the weakest playing sound. Priority 80 in a group with
    // effective volume 0.5 scores 0.4: it replaces a sound at 0.3 but not one at 0.4, as a tie is
    // refused.
    if (m_PlayTable.size() >= kMaxSounds)
    {
        uint32_t lowestHandle = 0;
        float lowest = 0.0f;
        for (const auto& [playId, handle] : m_PlayTable)
        {
            const float priority = m_pBackEnd->GetPriority(handle);
            if (!lowestHandle || priority < lowest)
            {
                lowest = priority;
                lowestHandle = handle;
            }
        }
        const float score =
            MXProjectData_Core_Raw_AudioVolumeGroup::GetEffectiveVolume(entry->m_pVolumeGroup) *
            Priority(entry);
        if (!(score > lowest))
            return kPlayRefused;
        // If the stop has already reported the end, the second report finds no table entry and
        // returns early.
        m_pBackEnd->Stop(lowestHandle);
        // A handle the back end no longer knows would keep its place: drop it here.
        OnSoundInstanceFinishedPlaying(lowestHandle);
    }
    if ((entry->m_fCoolDownMin > 0.0f || entry->m_fCoolDownMax > 0.0f) &&
        !m_pCooldowns->TryStartCooldown(owner, entry))
        return kPlayRefused;
    MXProjectData_Core_Raw_AudioSoundVariation* variation = ChooseVariation(entry);
    if (!variation)
    {
        MXWarningOn("Audio", "Failed to find sound descr variation to play for '%s'",
                    entry->m_strName.c_str());
        return kPlayFailed;
    }
    MXProjectData_Core_Raw_AudioSample* sample = m_pSampleDatabase->GetSampleOfVariation(variation);
    if (!sample)
    {
        MXWarningOn("Audio",
                    "Failed to find sound sample associated to sound descr variation to play for '%s'",
                    entry->m_strName.c_str());
        return kPlayFailed;
    }
    MXRandomGeneratorCRT& random = MXRandomGeneratorCRT::GetProgramInstance();
    MXSoundPlayParameters params;
    // Pitch 1.0 with variation 0.1 gives 0.9 to 1.1, and a pitchFactor of 2 makes that 1.8 to 2.2.
    // Without a variation nothing is drawn.
    params.m_fPitch = variation->m_fPitchVariation != 0.0f
                          ? variation->m_fPitch +
                                random.GetRandom(-variation->m_fPitchVariation, variation->m_fPitchVariation)
                          : variation->m_fPitch;
    params.m_fVolume = variation->m_fVolumeVariation != 0.0f
                           ? variation->m_fVolume + random.GetRandom(-variation->m_fVolumeVariation,
                                                                     variation->m_fVolumeVariation)
                           : variation->m_fVolume;
    if (pitchFactor)
        params.m_fPitch *= *pitchFactor;
    params.m_bLoop = entry->m_bLoop;
    params.m_fZeroRadius = variation->m_fZeroRadius;
    params.m_fMaxRadius = variation->m_fMaxRadius;
    params.m_fPriority = Priority(entry);
    // A flag in float form: the size of the range is not passed on.
    params.m_fSkipForward = (variation->m_fSkipForwardRange != 0.0f || randomStart) ? 1.0f : 0.0f;
    params.m_pVolumeGroup = entry->m_pVolumeGroup;
    const uint32_t handle = position ? m_pBackEnd->PlaySound3D(sample, *position, params)
                                     : m_pBackEnd->PlaySound2D(sample, params);
    if (!handle)
    {
        // The silent back end fails every play; its one warning was given when it took over.
        if (!dynamic_cast<MXDummyAudioLibraryWrapper*>(m_pBackEnd))
            MXWarningOn("Audio", "Could not play Sound from Desc %s", entry->m_strName.c_str());
        return kPlayFailed;
    }
    // Taken after the back end has accepted the sound, so failed plays use up no id. Both tables
    // must be filled together: one leads from the id to the handle, the other from a reported
    // handle back to owner and id.
    const uint32_t playId = NextPlayId();
    m_PlayTable[playId] = handle;
    m_SoundTable[handle] = {owner, playId};
    return playId;
}

// Returns 0 for an unknown id and for a sound that has ended, since the end removes its entry.
uint32_t MXSoundPlaybackManager::FindSoundHandle(uint32_t playId) const
{
    auto it = m_PlayTable.find(playId);
    return it == m_PlayTable.end() ? 0 : it->second;
}

void MXSoundPlaybackManager::DropSoundFades(uint32_t handle)
{
    EraseIf(m_aSoundFadeIns, [handle](const tSoundFadeIn& f) { return f.m_ulHandle == handle; });
    EraseIf(m_aSoundFadeOuts, [handle](const tSoundFadeOut& f) { return f.m_ulHandle == handle; });
}

// Fades from the present volume to 0, after which Update stops the sound. A second call restarts
// the time in the existing record, so a sound has at most one. Up to 0.01 seconds the stop is
// immediate.
bool MXSoundPlaybackManager::FadeOutSound(uint32_t playId, float seconds)
{
    const uint32_t handle = FindSoundHandle(playId);
    if (!handle)
        return false;
    if (seconds <= 0.01f)
    {
        m_pBackEnd->Stop(handle);
        return true;
    }
    EraseIf(m_aSoundFadeIns, [handle](const tSoundFadeIn& f) { return f.m_ulHandle == handle; });
    for (tSoundFadeOut& fade : m_aSoundFadeOuts)
        if (fade.m_ulHandle == handle)
        {
            fade = {playId, handle, seconds};
            return true;
        }
    m_aSoundFadeOuts.push_back({playId, handle, seconds});
    return true;
}

// Moves from the present volume to target, which may also be lower; the volume is not set to 0
// first, so a sound that should rise has to start quiet. A pending fade-out is cancelled together
// with its final stop. A very short time or a volume already at the target sets the value
// directly.
bool MXSoundPlaybackManager::FadeInSound(uint32_t playId, float target, float seconds)
{
    const uint32_t handle = FindSoundHandle(playId);
    if (!handle)
        return false;
    EraseIf(m_aSoundFadeOuts, [handle](const tSoundFadeOut& f) { return f.m_ulHandle == handle; });
    if (seconds > 0.01f && std::fabs(m_pBackEnd->GetVolume(handle) - target) > 0.0001f)
    {
        for (tSoundFadeIn& fade : m_aSoundFadeIns)
            if (fade.m_ulHandle == handle)
            {
                fade = {handle, seconds, target};
                return true;
            }
        m_aSoundFadeIns.push_back({handle, seconds, target});
        return true;
    }
    EraseIf(m_aSoundFadeIns, [handle](const tSoundFadeIn& f) { return f.m_ulHandle == handle; });
    return m_pBackEnd->SetVolume(handle, target);
}

// The target group is fixed to "FX"; the caller chooses just the sound.
bool MXSoundPlaybackManager::SetSoundVolumeGroupByName(uint32_t playId)
{
    const uint32_t handle = FindSoundHandle(playId);
    if (!handle)
        return false;
    MXProjectData_Core_Raw_AudioVolumeGroup* group = m_pSoundDatabase->FindVolumeGroup("FX");
    if (!group)
    {
        MXWarningOn("Audio", "Volume group '%s' not found!", "FX");
        return false;
    }
    return m_pBackEnd->SetVolumeGroup(handle, group);
}

// Group fades pass through here too. An unchanged value is not forwarded, which
// UpdateBackgroundMusicMute has to bypass.
void MXSoundPlaybackManager::SetVolumeGroupVolumeMultiplierByName(const char* name, float value)
{
    MXProjectData_Core_Raw_AudioVolumeGroup* group = m_pSoundDatabase->FindVolumeGroup(name);
    if (!group)
    {
        MXWarningOn("Audio", "Volume group '%s' is not existing, but someone tried to change its volume!",
                    name);
        return;
    }
    if (!(value == group->m_fVolumeMultiplier))
        m_pBackEnd->SetVolumeGroupVolumeMultiplier(group, value);
}

// Returns -1 for an unknown group, so test the result before using it as a factor.
float MXSoundPlaybackManager::GetVolumeGroupVolumeMultiplierByName(const char* name)
{
    MXProjectData_Core_Raw_AudioVolumeGroup* group = m_pSoundDatabase->FindVolumeGroup(name);
    if (!group)
    {
        MXWarningOn("Audio", "Volume group '%s' is not existing, but someone tried to get its volume!", name);
        return -1.0f;
    }
    return group->m_fVolumeMultiplier;
}

// Kept apart from the multiplier that fades change, so a fade to 0 and back leaves the user's
// setting intact.
void MXSoundPlaybackManager::SetVolumeGroupUserSettingVolumeMultiplierByName(const char* name, float value)
{
    MXProjectData_Core_Raw_AudioVolumeGroup* group = m_pSoundDatabase->FindVolumeGroup(name);
    if (!group)
    {
        MXWarningOn("Audio", "Volume group '%s' is not existing, but someone tried to change its volume!",
                    name);
        return;
    }
    m_pBackEnd->SetVolumeGroupUserMultiplier(group, value);
}

float MXSoundPlaybackManager::GetVolumeGroupUserSettingVolumeMultiplierByName(const char* name)
{
    MXProjectData_Core_Raw_AudioVolumeGroup* group = m_pSoundDatabase->FindVolumeGroup(name);
    if (!group)
    {
        MXWarningOn("Audio", "Volume group '%s' is not existing, but someone tried to get its volume!", name);
        return -1.0f;
    }
    return group->m_fVolumeUserMultiplier;
}

// Lowers the group's multiplier without stopping its sounds, so a later VolumeGroupFadeIn makes
// those still playing audible again. An unknown name returns false without a warning.
bool MXSoundPlaybackManager::VolumeGroupFadeOut(const char* name, float seconds, int32_t fadeType)
{
    MXProjectData_Core_Raw_AudioVolumeGroup* group = m_pSoundDatabase->FindVolumeGroup(name);
    if (!group)
        return false;
    if (fadeType != 0)
        MXFatalOn("Audio", "Fade type not implemented: %d", fadeType);
    if (seconds <= 0.01f)
    {
        SetVolumeGroupVolumeMultiplierByName(name, 0.0f);
        return true;
    }
    EraseIf(m_aGroupFadeIns, [group](const tGroupFadeIn& f) { return f.m_pGroup == group; });
    for (tGroupFadeOut& fade : m_aGroupFadeOuts)
        if (fade.m_pGroup == group)
        {
            fade.m_fRemaining = seconds;
            return true;
        }
    m_aGroupFadeOuts.push_back({group, seconds});
    return true;
}

// Like FadeInSound, but on the group's multiplier. From 0.2 to 1.0 in 2 seconds, an update after
// 0.5 seconds gives 0.2 + 0.8 x 0.25 = 0.4.
bool MXSoundPlaybackManager::VolumeGroupFadeIn(const char* name, float target, float seconds,
                                               int32_t fadeType)
{
    MXProjectData_Core_Raw_AudioVolumeGroup* group = m_pSoundDatabase->FindVolumeGroup(name);
    if (!group)
        return false;
    if (fadeType != 0)
        MXFatalOn("Audio", "Fade type not implemented: %d", fadeType);
    EraseIf(m_aGroupFadeOuts, [group](const tGroupFadeOut& f) { return f.m_pGroup == group; });
    if (seconds > 0.01f && std::fabs(group->m_fVolumeMultiplier - target) > 0.0001f)
    {
        for (tGroupFadeIn& fade : m_aGroupFadeIns)
            if (fade.m_pGroup == group)
            {
                fade = {group, seconds, target};
                return true;
            }
        m_aGroupFadeIns.push_back({group, seconds, target});
        return true;
    }
    EraseIf(m_aGroupFadeIns, [group](const tGroupFadeIn& f) { return f.m_pGroup == group; });
    SetVolumeGroupVolumeMultiplierByName(name, target);
    return true;
}

bool MXSoundPlaybackManager::IsVolumeGroupFading(const char* name)
{
    MXProjectData_Core_Raw_AudioVolumeGroup* group = m_pSoundDatabase->FindVolumeGroup(name);
    if (!group)
        return false;
    return std::any_of(m_aGroupFadeOuts.begin(), m_aGroupFadeOuts.end(),
                       [group](const tGroupFadeOut& f) { return f.m_pGroup == group; }) ||
           std::any_of(m_aGroupFadeIns.begin(), m_aGroupFadeIns.end(),
                       [group](const tGroupFadeIn& f) { return f.m_pGroup == group; });
}

void MXSoundPlaybackManager::OnSoundInstanceFinishedPlaying(uint32_t handle)
{
    // Comes before the lookup so that fade records go even for a handle the table does not know.
    DropSoundFades(handle);
    auto it = m_SoundTable.find(handle);
    if (it == m_SoundTable.end())
        return;
    // Copied because the erase invalidates the iterator.
    const tOwner owner = it->second;
    m_SoundTable.erase(it);
    for (auto play = m_PlayTable.begin(); play != m_PlayTable.end();)
        play = play->first == owner.m_ulPlayId ? m_PlayTable.erase(play) : std::next(play);
    if (MXAudioPlayerInterface* player = m_pPlayerManager->FindPlayer(owner.m_uqOwner))
        player->RemovePlayId(owner.m_ulPlayId);
}

// Climbs through the parents, so a subgroup of the music group counts as music. The list of passed
// groups ends the climb if the data forms a ring: A, B, then A again returns false.
bool MXSoundPlaybackManager::IsInMusicGroup(const MXProjectData_Core_Raw_AudioVolumeGroup* group) const
{
    std::vector<const MXProjectData_Core_Raw_AudioVolumeGroup*> passed;
    for (; group; group = group->m_pParentGroup)
    {
        if (std::find(passed.begin(), passed.end(), group) != passed.end())
            return false;
        passed.push_back(group);
        if (group->m_strName == m_strMusicGroupName)
            return true;
    }
    return false;
}

// The step is the clock time since the previous call, and timed fades advance nowhere else.
void MXSoundPlaybackManager::Update()
{
    const float now = MXAudioClock::Now();
    m_fFrameDelta = now - m_fLastFrameTime;
    m_fLastFrameTime = now;
    const float dt = m_fFrameDelta;
    // Returns the new value and whether the record ends.
    auto step = [dt](float& remaining, float cur, float target, bool fadeOut, float& value)
    {
        // The 0.00001 test on the remaining time also guards the division below: with a step of 0
        // and nothing remaining, the first test is 0 < 0, and next / remaining would be 0 / 0.
        if (remaining < dt || remaining < 0.00001f || std::fabs(target - cur) < 0.00001f ||
            (fadeOut && cur <= 0.0f))
        {
            value = target;
            return true;
        }
        // Moves by the step's share of the remaining time, which gives a straight line: from 0.8
        // to 0 in 1 second with steps of 0.25 it yields 0.6, 0.4, 0.2, 0, and the record ends on
        // the next call. Starting from the current value means that a volume set during the fade
        // is continued from, not jumped away from.
        const float next = remaining - dt;
        value = cur + (target - cur) * (1.0f - next / remaining);
        remaining = next;
        return false;
    };
    float value = 0.0f;
    // Copies: a stop reports the end, which drops the sound's records from these lists.
    for (tSoundFadeOut fade : std::vector<tSoundFadeOut>(m_aSoundFadeOuts))
    {
        const bool ends = step(fade.m_fRemaining, m_pBackEnd->GetVolume(fade.m_ulHandle), 0.0f, true, value);
        // The loop works on a copy, so the remaining time goes back to the stored record, if that
        // still exists.
        for (tSoundFadeOut& stored : m_aSoundFadeOuts)
            if (stored.m_ulHandle == fade.m_ulHandle)
                stored.m_fRemaining = fade.m_fRemaining;
        m_pBackEnd->SetVolume(fade.m_ulHandle, value);
        if (ends)
        {
            // Erased before the stop; the play table is checked because the sound may have ended
            // meanwhile.
            EraseIf(m_aSoundFadeOuts,
                    [&](const tSoundFadeOut& f) { return f.m_ulHandle == fade.m_ulHandle; });
            if (m_PlayTable.count(fade.m_ulPlayId))
                m_pBackEnd->Stop(fade.m_ulHandle);
        }
    }
    for (tSoundFadeIn fade : std::vector<tSoundFadeIn>(m_aSoundFadeIns))
    {
        const bool ends =
            step(fade.m_fRemaining, m_pBackEnd->GetVolume(fade.m_ulHandle), fade.m_fTarget, false, value);
        for (tSoundFadeIn& stored : m_aSoundFadeIns)
            if (stored.m_ulHandle == fade.m_ulHandle)
                stored.m_fRemaining = fade.m_fRemaining;
        m_pBackEnd->SetVolume(fade.m_ulHandle, value);
        if (ends)
            EraseIf(m_aSoundFadeIns, [&](const tSoundFadeIn& f) { return f.m_ulHandle == fade.m_ulHandle; });
    }
    for (std::size_t i = 0; i < m_aGroupFadeOuts.size();)
    {
        tGroupFadeOut& fade = m_aGroupFadeOuts[i];
        // Fetched before the erase, which invalidates fade. After an erase the index stays, since
        // the next record has moved into its place.
        MXProjectData_Core_Raw_AudioVolumeGroup* group = fade.m_pGroup;
        const bool ends = step(fade.m_fRemaining, group->m_fVolumeMultiplier, 0.0f, true, value);
        if (ends)
            m_aGroupFadeOuts.erase(m_aGroupFadeOuts.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
        SetVolumeGroupVolumeMultiplierByName(group->m_strName.c_str(), value);
    }
    for (std::size_t i = 0; i < m_aGroupFadeIns.size();)
    {
        tGroupFadeIn& fade = m_aGroupFadeIns[i];
        MXProjectData_Core_Raw_AudioVolumeGroup* group = fade.m_pGroup;
        const bool ends = step(fade.m_fRemaining, group->m_fVolumeMultiplier, fade.m_fTarget, false, value);
        if (ends)
            m_aGroupFadeIns.erase(m_aGroupFadeIns.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
        SetVolumeGroupVolumeMultiplierByName(group->m_strName.c_str(), value);
    }
}

void MXSoundPlaybackManager::UpdateBackgroundMusicMute()
{
    const MXUserMusicPlayingQuery query = MXGetUserMusicPlayingQuery();
    const bool userMusicPlaying = query && query();
    for (const std::string& name : m_astrBackgroundMusicGroups)
    {
        MXProjectData_Core_Raw_AudioVolumeGroup* group = m_pSoundDatabase->FindVolumeGroup(name.c_str());
        if (group && group->m_bMuted != !userMusicPlaying)
        {
            group->m_bMuted = !userMusicPlaying;
            // Calls the back end directly with an unchanged multiplier: this puts the changed mute
            // flag into effect, and SetVolumeGroupVolumeMultiplierByName would drop the call as
            // unchanged.
            m_pBackEnd->SetVolumeGroupVolumeMultiplier(group, group->m_fVolumeMultiplier);
        }
    }
}
