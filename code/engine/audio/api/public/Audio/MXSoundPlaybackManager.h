// Turns requests to play sound entries into sounds of the back end and tracks them by play id until the
// back end reports their end: probability, the limit of 64 tracked sounds with eviction by priority,
// per-owner cooldowns, the variation choice, per-sound and per-group fades, group multipliers by name and
// the background-music rule. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "MessageSystem/MXMessage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class MXAudioLibraryWrapperInterface;
class MXAudioPlayerManager;
class MXSoundDatabase;
class MXSoundSampleDatabase;
class MXProjectData_Core_Raw_AudioSoundEntry;
class MXProjectData_Core_Raw_AudioSoundVariation;
class MXProjectData_Core_Raw_AudioVolumeGroup;

// Music messages: registered by name for the music system they belong to; nothing sends or handles them.
#define MX_DECLARE_MUSIC_MESSAGE(Class)                                                                      \
    class Class final : public MXMessage                                                                     \
    {                                                                                                        \
        MX_DECLARE_TYPE(Class)                                                                               \
    };
MX_DECLARE_MUSIC_MESSAGE(MXMusic_TimeOfDayChanged)
MX_DECLARE_MUSIC_MESSAGE(MXMusic_CombatSeverityChanged)
MX_DECLARE_MUSIC_MESSAGE(MXMusic_StartManualMusicMode)
MX_DECLARE_MUSIC_MESSAGE(MXMusic_EndManualMusicMode)
MX_DECLARE_MUSIC_MESSAGE(MXMusic_ForceMusicTrack)
MX_DECLARE_MUSIC_MESSAGE(MXMusic_AudioSetSingleShotSystemChangeFactors)
MX_DECLARE_MUSIC_MESSAGE(MXMusic_SoundFadeOutAllBackgroundStreams)
MX_DECLARE_MUSIC_MESSAGE(MXMusic_SoundFadeInAllBackgroundStreams)
MX_DECLARE_MUSIC_MESSAGE(MXMusic_AudioStreamingRegionHasChanged)
MX_DECLARE_MUSIC_MESSAGE(MXMusic_AudioStreamingPositionUpdate)
#undef MX_DECLARE_MUSIC_MESSAGE

class MXSoundEntryCooldowns
{
public:
    virtual ~MXSoundEntryCooldowns() = default;
    // False while the owner's cooldown of the entry runs; else starts a new one.
    bool TryStartCooldown(uint64_t owner, const MXProjectData_Core_Raw_AudioSoundEntry* entry);
    void RemoveOwner(uint64_t owner) { m_Owners.erase(owner); }

private:
    std::unordered_map<uint64_t, std::unordered_map<const MXProjectData_Core_Raw_AudioSoundEntry*, float>>
        m_Owners;
};

class MXSoundPlaybackManager
{
public:
    static constexpr uint32_t kPlayFailed = 0xFFFFFFFF;
    static constexpr uint32_t kPlayRefused = 0xFFFFFFFE;
    static constexpr uint32_t kMaxSounds = 64;

    MXSoundPlaybackManager();
    virtual ~MXSoundPlaybackManager();

    void Initialize(MXSoundDatabase* soundDatabase, MXSoundSampleDatabase* sampleDatabase,
                    MXAudioPlayerManager* playerManager, MXAudioLibraryWrapperInterface* backEnd);
    // A play id (1 and up), kPlayFailed (warned) or kPlayRefused (by rule, silently).
    uint32_t PlaySoundBySoundDesc(MXProjectData_Core_Raw_AudioSoundEntry* entry, const uint64_t& owner,
                                  const MXVector3* position, const float* pitchFactor, bool randomStart);
    bool FadeOutSound(uint32_t playId, float seconds);
    bool FadeInSound(uint32_t playId, float target, float seconds);
    bool SetSoundVolumeGroupByName(uint32_t playId);
    void SetVolumeGroupVolumeMultiplierByName(const char* name, float value);
    float GetVolumeGroupVolumeMultiplierByName(const char* name);
    void SetVolumeGroupUserSettingVolumeMultiplierByName(const char* name, float value);
    float GetVolumeGroupUserSettingVolumeMultiplierByName(const char* name);
    bool VolumeGroupFadeOut(const char* name, float seconds, int32_t fadeType);
    bool VolumeGroupFadeIn(const char* name, float target, float seconds, int32_t fadeType);
    bool IsVolumeGroupFading(const char* name);
    // From the back end, when a sound ended by itself or was stopped.
    void OnSoundInstanceFinishedPlaying(uint32_t handle);
    bool IsInMusicGroup(const MXProjectData_Core_Raw_AudioVolumeGroup* group) const;
    void Update();
    void AddBackgroundMusicVolumeGroup(const char* name) { m_astrBackgroundMusicGroups.emplace_back(name); }
    // The listed groups are muted while the platform's own music player is not playing (asked through the
    // query the platform services install; no platform: not playing).
    void UpdateBackgroundMusicMute();

    // The sound handle of a tracked play id, 0 when it is not tracked.
    uint32_t FindSoundHandle(uint32_t playId) const;
    uint32_t GetTrackedCount() const { return static_cast<uint32_t>(m_PlayTable.size()); }
    MXSoundEntryCooldowns& GetCooldowns() { return *m_pCooldowns; }
    MXAudioLibraryWrapperInterface* GetLibraryWrapper() const { return m_pBackEnd; }
    // The 30-bit draw of the program-wide generator.
    static uint32_t Draw30();
    // Where the program-wide play-id counter stands (the last id handed out); tests set it.
    static void SetPlayIdCounter(uint32_t value);

private:
    struct tOwner
    {
        uint64_t m_uqOwner;
        uint32_t m_ulPlayId;
    };
    struct tSoundFadeOut
    {
        uint32_t m_ulPlayId;
        uint32_t m_ulHandle;
        float m_fRemaining;
    };
    struct tSoundFadeIn
    {
        uint32_t m_ulHandle;
        float m_fRemaining;
        float m_fTarget;
    };
    struct tGroupFadeOut
    {
        MXProjectData_Core_Raw_AudioVolumeGroup* m_pGroup;
        float m_fRemaining;
    };
    struct tGroupFadeIn
    {
        MXProjectData_Core_Raw_AudioVolumeGroup* m_pGroup;
        float m_fRemaining;
        float m_fTarget;
    };

    MXProjectData_Core_Raw_AudioSoundVariation*
    ChooseVariation(MXProjectData_Core_Raw_AudioSoundEntry* entry);
    void DropSoundFades(uint32_t handle);
    static uint32_t NextPlayId();

    std::unordered_map<uint32_t, uint32_t> m_PlayTable;
    std::unordered_map<uint32_t, tOwner> m_SoundTable;
    std::unique_ptr<MXSoundEntryCooldowns> m_pCooldowns;
    MXAudioLibraryWrapperInterface* m_pBackEnd = nullptr;
    MXSoundDatabase* m_pSoundDatabase = nullptr;
    MXSoundSampleDatabase* m_pSampleDatabase = nullptr;
    MXAudioPlayerManager* m_pPlayerManager = nullptr;
    std::string m_strMusicGroupName = "MUSIC";
    std::vector<tSoundFadeOut> m_aSoundFadeOuts;
    std::vector<tSoundFadeIn> m_aSoundFadeIns;
    std::vector<tGroupFadeOut> m_aGroupFadeOuts;
    std::vector<tGroupFadeIn> m_aGroupFadeIns;
    float m_fLastFrameTime = 0.0f;
    float m_fFrameDelta = 0.0f;
    std::vector<std::string> m_astrBackgroundMusicGroups;
};
