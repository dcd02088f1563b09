// Player proxies are what game and engine code hold to play sound entries; each is bound to a player of
// the audio process that remembers the play ids of its sounds. The proxy's id is also the owner id of the
// playback manager's cooldowns. The creator owns its proxy; deleting it stops its sounds. Proxies need
// the audio process for their whole life. Main thread only.
#pragma once

#include "Foundation/MXTypedObject.h"
#include "Geometry/MXVector3.h"
#include "TypeManager/MXObjectFactory.h"

#include <cstdint>
#include <vector>

class MXProjectData_Core_Raw_AudioSoundEntry;

class MXAudioPlayerInterface : public MXTypedObject
{
    MX_DECLARE_TYPE(MXAudioPlayerInterface)

    ~MXAudioPlayerInterface() override = default;
    virtual bool StartSound(MXProjectData_Core_Raw_AudioSoundEntry* entry, bool randomStart) = 0;

    void FadeOut(float seconds);
    void FadeIn(float target, float seconds);
    void SetVolume(float volume);
    void Stop();
    void Pause();
    void Resume();
    bool SetVolumeGroupByName();
    // From the playback manager when a sound ended.
    void RemovePlayId(uint32_t playId);

    float m_fPitchFactor = 1.0f;
    uint64_t m_uqPlayerId = 0;
    std::vector<uint32_t> m_aulPlayIds;

protected:
    bool StartSoundAt(MXProjectData_Core_Raw_AudioSoundEntry* entry, bool randomStart,
                      const MXVector3* position);
};

class MXAudioPlayer2D final : public MXAudioPlayerInterface
{
    MX_DECLARE_TYPE(MXAudioPlayer2D)
    bool StartSound(MXProjectData_Core_Raw_AudioSoundEntry* entry, bool randomStart) override;
};

class MXAudioPlayer3D final : public MXAudioPlayerInterface
{
    MX_DECLARE_TYPE(MXAudioPlayer3D)
    bool StartSound(MXProjectData_Core_Raw_AudioSoundEntry* entry, bool randomStart) override;
    void SetPosition(const MXVector3& position);

    MXVector3 m_vPosition;
};

class MXAudioPlayerProxyInterface : public MXTypedObject
{
    MX_DECLARE_TYPE(MXAudioPlayerProxyInterface)

    // Stops its sounds, leaves the proxy manager, removes its player and forgets its cooldowns; after the
    // audio process is gone there is nothing left to release.
    ~MXAudioPlayerProxyInterface() override;
    MXAudioPlayerProxyInterface(const MXAudioPlayerProxyInterface&) = delete;
    MXAudioPlayerProxyInterface& operator=(const MXAudioPlayerProxyInterface&) = delete;

    bool StartSound(MXProjectData_Core_Raw_AudioSoundEntry* entry, bool randomStart);
    void Stop();
    void Pause();
    void Resume();
    void FadeOut(float seconds);
    void FadeIn(float target, float seconds);
    // True from a fade's start until the first call at or after its end.
    bool IsFading();
    void SetVolume(float volume);
    bool SetVolumeGroupByName();

    uint64_t GetPlayerId() const { return m_uqPlayerId; }
    bool IsPlaying() const { return m_bPlaying; }

    uint64_t m_uqPlayerId = 0;
    bool m_bPlaying = false;
    float m_fFadeEndTime = 0.0f;

protected:
    explicit MXAudioPlayerProxyInterface(int32_t type);
    MXAudioPlayerInterface* GetPlayer(const char* operation) const;
};

class MXAudioPlayerProxy2D final : public MXAudioPlayerProxyInterface
{
    MX_DECLARE_TYPE(MXAudioPlayerProxy2D)
    MXAudioPlayerProxy2D() : MXAudioPlayerProxyInterface(0) {}
};

class MXAudioPlayerProxy3D final : public MXAudioPlayerProxyInterface
{
    MX_DECLARE_TYPE(MXAudioPlayerProxy3D)
    MXAudioPlayerProxy3D() : MXAudioPlayerProxyInterface(1) {}
    void SetPosition(const MXVector3& position);
};

class MXAudioPlayerManager
{
public:
    // Deletes the players still held: their proxies outlived the audio process and can no longer reach them.
    virtual ~MXAudioPlayerManager();
    // 0: 2D, 1: 3D; another type is fatal.
    MXAudioPlayerInterface* CreateAudioPlayer(const uint64_t& playerId, int32_t type);
    void RemoveAudioPlayer(const uint64_t& playerId);
    MXAudioPlayerInterface* FindPlayer(uint64_t playerId) const;

private:
    std::vector<MXAudioPlayerInterface*> m_apPlayers; // creation order
};

class MXAudioPlayerProxyManager
{
public:
    virtual ~MXAudioPlayerProxyManager() = default;
    MXAudioPlayerProxyInterface* CreateAudioPlayerProxy(int32_t type);
    // Registers a proxy made elsewhere (the registered create functions) so that deleting it is safe.
    void Track(MXAudioPlayerProxyInterface* proxy) { m_apProxies.push_back(proxy); }
    void OnAudioPlayerProxyDeleted(MXAudioPlayerProxyInterface* proxy);
    MXAudioPlayerProxyInterface* FindProxy(uint64_t playerId) const;

private:
    std::vector<MXAudioPlayerProxyInterface*> m_apProxies;
};
