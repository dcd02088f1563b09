// The audio process: owns the sound and sample databases, the player and proxy managers, the playback
// manager and the back end, publishes MXAudioInterface, and once per frame updates the back end, swaps in
// the silent back end after a failure, runs the fades and the background-music rule.
#pragma once

#include "Audio/MXAudioInterface.h"
#include "ProcessManager/MXProcess.h"

#include <memory>

// Declares the process that ties the audio front end to one back end and is itself the object
// behind the service interface. Seven objects are held through unique pointers and lent out, all
// but the filter manager, through plain getters. The doppler switch and the player id counter live
// here rather than in the back end, so replacing the back end leaves both as they were.
class MXAudioLibraryWrapperInterface;
class MXAudioPlayerManager;
class MXAudioPlayerProxyManager;
class MXFilterManager;
class MXSoundDatabase;
class MXSoundPlaybackManager;
class MXSoundSampleDatabase;

class MXAudioProcess : public MXProcess, public MXAudioInterface
{
    MX_DECLARE_TYPE(MXAudioProcess)

    MXAudioProcess();
    // Must be defined where the held types are complete, since this header only forward-declares
    // them and a unique pointer cannot delete an incomplete type.
    ~MXAudioProcess() override;
    MXAudioProcess(const MXAudioProcess&) = delete;
    MXAudioProcess& operator=(const MXAudioProcess&) = delete;

    void Update() override;
    // The next player id; the first is 0.
    uint32_t GetNextPlayerId() { return m_ulNextPlayerId++; }

    // Gives interface callers the process without a cast; with two base classes, the interface's
    // address need not equal the object's.
    MXAudioProcess* GetAudioProcess() override { return this; }
    bool IsSoundDatabaseInitialized() override;
    MXAudioPlayerProxyInterface* CreateAudioPlayerProxy(int32_t type) override;
    MXAudioStreamInterface* CreateAudioStream(int32_t sampleRate) override;
    bool GetLoadSamplesOnDemand() override;
    void SetLoadSamplesOnDemand(bool onDemand) override;
    void AudioInterfaceHook7() override;
    MXVector3 GetListenerPosition() override;
    void SetListenerPosition(const MXVector3& position) override;
    MXVector3 GetListenerVelocity() override;
    void SetListenerVelocity(const MXVector3& velocity) override;
    void GetListenerOrientation(MXVector3& front, MXVector3& top) override;
    void SetListenerOrientation(const MXVector3& front, const MXVector3& top) override;
    void SetVolumeGroupVolumeMultiplierByName(const char* name, float value) override;
    float GetVolumeGroupVolumeMultiplierByName(const char* name) override;
    void SetVolumeGroupUserSettingVolumeMultiplierByName(const char* name, float value) override;
    float GetVolumeGroupUserSettingVolumeMultiplierByName(const char* name) override;
    bool VolumeGroupFadeOut(const char* name, float seconds, int32_t fadeType) override;
    bool VolumeGroupFadeIn(const char* name, float target, float seconds, int32_t fadeType) override;
    bool IsVolumeGroupFading(const char* name) override;
    void AddBackgroundMusicVolumeGroup(const char* name) override;
    // Only stores the flag; nothing is passed on to the back end here.
    void SetDopplerEnabled(bool enabled) override { m_bDopplerEnabled = enabled; }
    bool IsDopplerEnabled() override { return m_bDopplerEnabled; }
    bool ForceRestart() override;

    // This getter and those below lend the pointer without ownership, and return null while the
    // member is empty.
    MXSoundDatabase* GetSoundDatabase() const { return m_pSoundDatabase.get(); }
    MXSoundSampleDatabase* GetSampleDatabase() const { return m_pSampleDatabase.get(); }
    MXAudioPlayerManager* GetPlayerManager() const { return m_pPlayerManager.get(); }
    MXAudioPlayerProxyManager* GetProxyManager() const { return m_pProxyManager.get(); }
    // Fetch this anew for each use: the object changes when the back end is replaced. Code that
    // must keep the pointer can test GetLifetime of the wrapper first.
    MXAudioLibraryWrapperInterface* GetLibraryWrapper() const { return m_pBackEnd.get(); }
    MXSoundPlaybackManager* GetPlaybackManager() const { return m_pPlaybackManager.get(); }

private:
    std::unique_ptr<MXSoundSampleDatabase> m_pSampleDatabase;
    std::unique_ptr<MXSoundDatabase> m_pSoundDatabase;
    std::unique_ptr<MXAudioPlayerManager> m_pPlayerManager;
    std::unique_ptr<MXAudioPlayerProxyManager> m_pProxyManager;
    // The base wrapper keeps raw pointers to the sample database, playback manager and filter
    // manager, so those must not be replaced while it still uses them.
    std::unique_ptr<MXAudioLibraryWrapperInterface> m_pBackEnd;
    std::unique_ptr<MXSoundPlaybackManager> m_pPlaybackManager;
    std::unique_ptr<MXFilterManager> m_pFilterManager;
    bool m_bDopplerEnabled = true;
    // Id 0 belongs to the first player and cannot mean "none". The first call returns 0 and leaves
    // 1 here; after 4294967295 the count wraps to 0.
    uint32_t m_ulNextPlayerId = 0;
};
