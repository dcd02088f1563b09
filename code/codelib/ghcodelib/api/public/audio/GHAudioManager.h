// The game's one music channel. Menus, the hub, the mission and the pause menu request a music sound; the
// manager fades the old music out over half a second and only then starts the new one, fading it in over
// half a second. The game session updates it once per frame. Without an audio interface it plays nothing.
// Main thread only.
#pragma once

#include <cstdint>

class MXAudioPlayerProxyInterface;
class MXProjectData_Core_Raw_AudioSoundEntry;
class MXProjectData_Core_Raw_AudioSoundEntryCollection;

// The sound of one entry of the collection drawn with the program-wide generator; null for no collection,
// an empty one or an entry without a sound.
MXProjectData_Core_Raw_AudioSoundEntry*
GHDrawSoundEntry(const MXProjectData_Core_Raw_AudioSoundEntryCollection* collection);

class GHAudioManager
{
public:
    static constexpr float kFadeSeconds = 0.5f;

    struct tMusicRequest
    {
        MXProjectData_Core_Raw_AudioSoundEntry* m_pSound = nullptr; // not owned; null is silence
        uint8_t m_ucFlag = 0;                                       // passed to the proxy's StartSound
    };

    // Made on first use and kept for the run.
    static GHAudioManager& GetInstance();
    // Frees the manager and its proxies; the proxies need the audio process, so this runs before it goes.
    static void DestroyInstance();

    GHAudioManager() = default;
    GHAudioManager(const GHAudioManager&) = delete;
    GHAudioManager& operator=(const GHAudioManager&) = delete;
    ~GHAudioManager();

    // A request for the sound already requested changes nothing, whatever its flag.
    void RequestMusic(MXProjectData_Core_Raw_AudioSoundEntry* sound, uint8_t flag);
    void Update();

    const tMusicRequest& GetRequestedMusic() const { return m_RequestedMusic; }
    const tMusicRequest& GetCurrentMusic() const { return m_CurrentMusic; }
    MXAudioPlayerProxyInterface* GetProxy() const { return m_pProxy; }
    MXAudioPlayerProxyInterface* GetFadingProxy() const { return m_pFadingProxy; }
    bool IsStarted() const { return m_bStarted; }

private:
    tMusicRequest m_CurrentMusic;
    tMusicRequest m_RequestedMusic;
    MXAudioPlayerProxyInterface* m_pProxy = nullptr;       // owned
    MXAudioPlayerProxyInterface* m_pFadingProxy = nullptr; // owned
    bool m_bStarted = false;
};
