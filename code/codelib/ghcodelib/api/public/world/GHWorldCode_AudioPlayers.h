// A mission's sound by place. The ambience player cross-fades, over a second, to the sound of the first
// registered region that holds the local hero (chunk selectors register one per chunk). The music player
// hands region music to the game's audio manager while music regions are occupied and asks for the music
// of before once the last one is left. Each peer chooses by its own world. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "codelib/GHReflection.h"
#include "world/MXWorldCode.h"

#include <cstdint>
#include <utility>
#include <vector>

class MXAudioPlayerProxyInterface;
class MXProjectData_Core_Raw_AudioSoundEntry;
class MXWorld;

class GHWorldCode_AmbientAudioPlayer final : public MXWorldCode
{
    MX_DECLARE_TYPE(GHWorldCode_AmbientAudioPlayer)
    MX_DECLARE_REFLECTED_TYPE(GHWorldCode_AmbientAudioPlayer)

    static constexpr float kFadeSeconds = 1.0f;

    struct tRegion
    {
        MXVector3 m_vMin;                                           // the empty box until filled
        MXVector3 m_vMax;                                           //
        MXProjectData_Core_Raw_AudioSoundEntry* m_pSound = nullptr; // not owned
    };

    GHWorldCode_AmbientAudioPlayer() = default;
    GHWorldCode_AmbientAudioPlayer(const GHWorldCode_AmbientAudioPlayer&) = delete;
    GHWorldCode_AmbientAudioPlayer& operator=(const GHWorldCode_AmbientAudioPlayer&) = delete;
    ~GHWorldCode_AmbientAudioPlayer() override;

    // The world's player; null for no world or a world without one.
    static GHWorldCode_AmbientAudioPlayer* Find(MXWorld* world);

    // A new empty region at the end of the list, for the caller to fill; valid until the next AddRegion.
    tRegion& AddRegion();
    void Update_PostActorComponents(float dt) override;
    // The host destroyed the world this client mirrors: its regions go with it.
    void OnWorldDestroyed() override { m_aRegions.clear(); }

    const std::vector<tRegion>& GetRegions() const { return m_aRegions; }
    MXProjectData_Core_Raw_AudioSoundEntry* GetCurrentSound() const { return m_pCurrentSound; }
    MXAudioPlayerProxyInterface* GetProxy() const { return m_pProxy; }
    MXAudioPlayerProxyInterface* GetFadingProxy() const { return m_pFadingProxy; }

private:
    std::vector<tRegion> m_aRegions; // in the order added
    MXProjectData_Core_Raw_AudioSoundEntry* m_pWantedSound = nullptr;
    MXProjectData_Core_Raw_AudioSoundEntry* m_pCurrentSound = nullptr;
    MXAudioPlayerProxyInterface* m_pProxy = nullptr;       // owned
    MXAudioPlayerProxyInterface* m_pFadingProxy = nullptr; // owned
};

class GHWorldCode_MusicAudioPlayer final : public MXWorldCode
{
    MX_DECLARE_TYPE(GHWorldCode_MusicAudioPlayer)
    MX_DECLARE_REFLECTED_TYPE(GHWorldCode_MusicAudioPlayer)

    // The world's player; null for no world or a world without one.
    static GHWorldCode_MusicAudioPlayer* Find(MXWorld* world);

    // From the music regions as they become occupied and free.
    void AddRegionSound(MXProjectData_Core_Raw_AudioSoundEntry* sound);
    void RemoveRegionSound(MXProjectData_Core_Raw_AudioSoundEntry* sound);
    void Update_PostActorComponents(float dt) override;

    bool IsActive() const { return m_bActive; }
    MXProjectData_Core_Raw_AudioSoundEntry* GetSavedMusic() const { return m_pSavedMusic; }
    // How many occupied regions announce the sound.
    int32_t GetRegionCount(const MXProjectData_Core_Raw_AudioSoundEntry* sound) const;

private:
    // Sound and count in the order the sounds were first announced: "any one of the occupied sounds" is
    // then the same on every run.
    std::vector<std::pair<MXProjectData_Core_Raw_AudioSoundEntry*, int32_t>> m_aRegionSounds;
    MXProjectData_Core_Raw_AudioSoundEntry* m_pPendingSound = nullptr;
    MXProjectData_Core_Raw_AudioSoundEntry* m_pSavedMusic = nullptr;
    bool m_bActive = false;
};
