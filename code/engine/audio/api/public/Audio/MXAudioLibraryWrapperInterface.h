// The contract between the audio front end (databases, playback manager, players) and the back end that
// talks to the sound library. A sound handle names one sound instance: bits 16-31 its index, bits 0-15
// its generation (never 0), so a handle kept after its sound ended stops matching. Per-handle operations
// on an invalid handle do nothing and answer false, 0 or null; IsFinished answers true.
// Main thread only.
#pragma once

#include "Geometry/MXVector3.h"

#include <cstdint>
#include <memory>
#include <string>

class MXFilterManager;
class MXSoundPlaybackManager;
class MXSoundSampleDatabase;
class MXProjectData_Core_Raw_AudioSample;
class MXProjectData_Core_Raw_AudioVolumeGroup;
class MXEffectsHelper;
class MXReverbHelper;

// Built by the playback manager for each start.
struct MXSoundPlayParameters
{
    float m_fVolume = 1.0f;
    bool m_bLoop = false;
    float m_fPitch = 1.0f;
    float m_fZeroRadius = 20000.0f; // world units: silent from here
    float m_fMaxRadius = 2000.0f;   // world units: full volume up to here
    float m_fPriority = 0.5f;       // entry priority / 100, at most 1
    float m_fSkipForward = 0.0f;    // 0 or 1
    MXProjectData_Core_Raw_AudioVolumeGroup* m_pVolumeGroup = nullptr;
};

struct MXSoundDebugInfo
{
    uint32_t m_ulListPosition = 0; // in the active list from 1; the list length when absent
    MXProjectData_Core_Raw_AudioVolumeGroup* m_pVolumeGroup = nullptr;
    float m_fUserVolume = 0.0f;
    float m_fPitch = 0.0f;
    float m_fEffectiveVolume = 0.0f;
    float m_fReserved0 = -1.0f;
    uint32_t m_ulReserved = 0;
    std::string m_strText;
    MXVector3 m_vPosition;
    float m_fSecondsPlayed = 0.0f;
    float m_fZeroRadius = 0.0f;
    float m_fInnerRadius = 0.0f;
    uint32_t m_ulBuffersQueued = 0;
    float m_fReserved1 = -1.0f;
    bool m_b3D = false;
    bool m_bLoop = false;
    bool m_bPlaying = false;
    bool m_bMutedByDistance = false;
};

// A stream of decoded stereo float sound (movie sound).
class MXAudioStreamInterface
{
public:
    virtual ~MXAudioStreamInterface() = default;
    // Interleaved stereo floats; count is the number of floats.
    virtual void AddSamples(const float* samples, uint32_t count) = 0;
};

class MXAudioLibraryWrapperInterface
{
public:
    virtual ~MXAudioLibraryWrapperInterface();
    // The base part, which every back end runs first: a missing sample database or playback manager is
    // fatal; the filter manager may be null.
    virtual bool Initialize(MXSoundSampleDatabase* sampleDatabase, MXSoundPlaybackManager* playbackManager,
                            MXFilterManager* filterManager);
    virtual void Shutdown();
    virtual void Update() = 0;
    virtual bool IsAvailable() = 0;
    virtual uint32_t PlaySound2D(MXProjectData_Core_Raw_AudioSample* sample,
                                 const MXSoundPlayParameters& params) = 0;
    virtual uint32_t PlaySound3D(MXProjectData_Core_Raw_AudioSample* sample, const MXVector3& position,
                                 const MXSoundPlayParameters& params) = 0;
    virtual uint32_t CreateMusicStream(const char* name) = 0;
    // Sample rate 0: the data is a WAVE image; else stereo floats at that rate.
    virtual bool UpdateMusicStreamData(uint32_t handle, const void* data, uint32_t bytes, bool restart,
                                       uint32_t sampleRate) = 0;
    virtual bool FlushCurrentStreamData(uint32_t handle) = 0;
    virtual int32_t LibraryHook10() { return 0; }
    virtual bool IsStream(uint32_t handle) = 0;
    virtual bool Is3D(uint32_t handle) = 0;
    virtual void SetListenerVelocity(const MXVector3& velocity) = 0;
    virtual MXVector3 GetListenerVelocity() = 0;
    virtual void SetListenerOrientation(const MXVector3& front, const MXVector3& top) = 0;
    virtual void GetListenerOrientation(MXVector3& front, MXVector3& top) = 0;
    virtual void SetListenerPosition(const MXVector3& position) = 0;
    virtual MXVector3 GetListenerPosition() = 0;
    virtual bool IsFinished(uint32_t handle) = 0;
    virtual float GetVolume(uint32_t handle) = 0;
    virtual bool IsPaused(uint32_t handle) = 0;
    virtual bool SetSkipForward(uint32_t handle, float fraction) = 0;
    virtual bool SetVolume(uint32_t handle, float volume) = 0;
    virtual bool Set3DPosition(uint32_t handle, const MXVector3& position) = 0;
    virtual bool SetLooping(uint32_t handle, bool loop) = 0;
    virtual bool IsLooping(uint32_t handle) = 0;
    virtual bool Set3DRadii(uint32_t handle, float innerRadius, float curveDistanceScaler) = 0;
    virtual bool SetPitch(uint32_t handle, float pitch) = 0;
    virtual float GetPriority(uint32_t handle) = 0;
    // Reports the end to the playback manager before it returns.
    virtual bool Stop(uint32_t handle) = 0;
    virtual bool Pause(uint32_t handle) = 0;
    virtual bool Resume(uint32_t handle) = 0;
    virtual bool SetVolumeGroup(uint32_t handle, MXProjectData_Core_Raw_AudioVolumeGroup* group) = 0;
    virtual MXProjectData_Core_Raw_AudioVolumeGroup* GetVolumeGroup(uint32_t handle) = 0;
    // Store the value in the group and re-apply it to every playing sound of the group or below it.
    virtual bool SetVolumeGroupVolumeMultiplier(MXProjectData_Core_Raw_AudioVolumeGroup* group,
                                                float value) = 0;
    virtual bool SetVolumeGroupUserMultiplier(MXProjectData_Core_Raw_AudioVolumeGroup* group,
                                              float value) = 0;
    virtual void GetSoundDebugInfo(MXSoundDebugInfo& out, uint32_t handle) = 0;
    virtual MXReverbHelper* GetReverbHelper() = 0;
    virtual MXEffectsHelper* GetEffectsHelper() = 0;
    virtual void LoadSample(MXProjectData_Core_Raw_AudioSample* sample) = 0;
    virtual void UnloadSample(MXProjectData_Core_Raw_AudioSample* sample) = 0;
    virtual bool IsSampleLoaded(MXProjectData_Core_Raw_AudioSample* sample) = 0;
    virtual bool HasFailed() = 0;
    virtual void LibraryHook44(uint32_t, int32_t) {}
    virtual bool ForceRestart() = 0;

    MXSoundSampleDatabase* GetSampleDatabase() const { return m_pSampleDatabase; }
    MXSoundPlaybackManager* GetPlaybackManager() const { return m_pPlaybackManager; }
    // Expires with this back end: whoever keeps a pointer to it beyond a frame (a movie's stream) checks
    // this first, as the audio process replaces a back end whose device could not be opened again.
    std::weak_ptr<const void> GetLifetime() const { return m_pLifetime; }
    bool m_bLoadSamplesOnDemand = false;

protected:
    MXSoundSampleDatabase* m_pSampleDatabase = nullptr;
    MXSoundPlaybackManager* m_pPlaybackManager = nullptr;
    MXFilterManager* m_pFilterManager = nullptr;

private:
    std::shared_ptr<const void> m_pLifetime = std::make_shared<char>(0);
};

// The silent stand-by: accepts everything and plays nothing.
class MXDummyAudioLibraryWrapper final : public MXAudioLibraryWrapperInterface
{
public:
    explicit MXDummyAudioLibraryWrapper(const MXVector3& listener = {}) : m_vListenerPosition(listener) {}
    bool Initialize(MXSoundSampleDatabase*, MXSoundPlaybackManager*, MXFilterManager*) override
    {
        return true;
    }
    void Shutdown() override {}
    void Update() override {}
    bool IsAvailable() override { return true; }
    uint32_t PlaySound2D(MXProjectData_Core_Raw_AudioSample*, const MXSoundPlayParameters&) override
    {
        return 0;
    }
    uint32_t PlaySound3D(MXProjectData_Core_Raw_AudioSample*, const MXVector3&,
                         const MXSoundPlayParameters&) override
    {
        return 0;
    }
    uint32_t CreateMusicStream(const char*) override { return 0; }
    bool UpdateMusicStreamData(uint32_t, const void*, uint32_t, bool, uint32_t) override { return true; }
    bool FlushCurrentStreamData(uint32_t) override { return true; }
    bool IsStream(uint32_t) override { return false; }
    bool Is3D(uint32_t) override { return false; }
    void SetListenerVelocity(const MXVector3&) override {}
    MXVector3 GetListenerVelocity() override { return {}; }
    void SetListenerOrientation(const MXVector3&, const MXVector3&) override {}
    void GetListenerOrientation(MXVector3&, MXVector3&) override {}
    void SetListenerPosition(const MXVector3& position) override { m_vListenerPosition = position; }
    MXVector3 GetListenerPosition() override { return m_vListenerPosition; }
    bool IsFinished(uint32_t) override { return true; }
    float GetVolume(uint32_t) override { return 1.0f; }
    bool IsPaused(uint32_t) override { return true; }
    bool SetSkipForward(uint32_t, float) override { return true; }
    bool SetVolume(uint32_t, float) override { return true; }
    bool Set3DPosition(uint32_t, const MXVector3&) override { return true; }
    bool SetLooping(uint32_t, bool) override { return true; }
    bool IsLooping(uint32_t) override { return true; }
    bool Set3DRadii(uint32_t, float, float) override { return true; }
    bool SetPitch(uint32_t, float) override { return true; }
    float GetPriority(uint32_t) override { return 0.0f; }
    bool Stop(uint32_t) override { return true; }
    bool Pause(uint32_t) override { return true; }
    bool Resume(uint32_t) override { return true; }
    bool SetVolumeGroup(uint32_t, MXProjectData_Core_Raw_AudioVolumeGroup*) override { return true; }
    MXProjectData_Core_Raw_AudioVolumeGroup* GetVolumeGroup(uint32_t) override { return nullptr; }
    bool SetVolumeGroupVolumeMultiplier(MXProjectData_Core_Raw_AudioVolumeGroup*, float) override
    {
        return true;
    }
    bool SetVolumeGroupUserMultiplier(MXProjectData_Core_Raw_AudioVolumeGroup*, float) override
    {
        return true;
    }
    void GetSoundDebugInfo(MXSoundDebugInfo& out, uint32_t) override
    {
        out = {};
        out.m_strText = "not initialized";
    }
    MXReverbHelper* GetReverbHelper() override { return nullptr; }
    MXEffectsHelper* GetEffectsHelper() override { return nullptr; }
    void LoadSample(MXProjectData_Core_Raw_AudioSample*) override {}
    void UnloadSample(MXProjectData_Core_Raw_AudioSample*) override {}
    bool IsSampleLoaded(MXProjectData_Core_Raw_AudioSample*) override { return false; }
    bool HasFailed() override { return false; }
    bool ForceRestart() override { return true; }

private:
    MXVector3 m_vListenerPosition;
};
