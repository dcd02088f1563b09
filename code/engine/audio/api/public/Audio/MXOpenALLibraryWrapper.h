// The audio back end over OpenAL Soft: one device and context stand for the mastering voice, pooled
// sources for the voices, EFX for the direct low-pass and the reverb sends. Distance volume, filtering,
// reverb level and doppler are computed here (the context runs with AL_NONE distance attenuation); OpenAL
// only pans by direction. Engine coordinates (x, y, z), z up, are handed to OpenAL as (x, z, -y).
// The end of a sound is found by polling the sources once per frame on the main thread; a lost device
// (ALC_CONNECTED) restarts the device and context and uploads every loaded sample again.
#pragma once

#include "Audio/MXAudioLibraryWrapperInterface.h"

#include <memory>
#include <vector>

class MXOpenALSoundInstance;
class MXOpenALDevice;
class MXOpenALEffectsHelper;
class MXOpenALReverbHelper;
struct MXOpenALWaveData;

// How the back end opens its device. Tests render through the loopback device (no sound card, exact
// samples); the program opens the default device.
struct tOpenALDeviceSettings
{
    bool m_bLoopback = false;
    uint32_t m_ulLoopbackRate = 44100;
    // Every device open fails while set: stands for a machine whose sound device went away.
    bool m_bFailOpen = false;

    bool operator==(const tOpenALDeviceSettings&) const = default;
};

class MXOpenALLibraryWrapper final : public MXAudioLibraryWrapperInterface
{
public:
    static constexpr float kSpeedOfSound = 34350.0f; // world units per second
    static constexpr float kDopplerScaler = 0.01f;

    // The settings the next devices are opened with (process-wide; main thread).
    static void SetDeviceSettings(const tOpenALDeviceSettings& settings);
    static tOpenALDeviceSettings& GetDeviceSettings();
    // The live wrapper that opened a device, or null.
    static MXOpenALLibraryWrapper* GetActive();
    // Starts looking for a device with the current settings on a thread of its own (once; main thread):
    // the search probes every sound back end, which takes milliseconds, longer without a sound card. The
    // next wrapper to open a device with the same settings takes what it found, waiting for it if need be.
    static void OpenDeviceAhead();

    MXOpenALLibraryWrapper();
    ~MXOpenALLibraryWrapper() override;

    bool Initialize(MXSoundSampleDatabase* sampleDatabase, MXSoundPlaybackManager* playbackManager,
                    MXFilterManager* filterManager) override;
    void Shutdown() override;
    void Update() override;
    bool IsAvailable() override { return true; }
    uint32_t PlaySound2D(MXProjectData_Core_Raw_AudioSample* sample,
                         const MXSoundPlayParameters& params) override;
    uint32_t PlaySound3D(MXProjectData_Core_Raw_AudioSample* sample, const MXVector3& position,
                         const MXSoundPlayParameters& params) override;
    uint32_t CreateMusicStream(const char* name) override;
    bool UpdateMusicStreamData(uint32_t handle, const void* data, uint32_t bytes, bool restart,
                               uint32_t sampleRate) override;
    bool FlushCurrentStreamData(uint32_t handle) override;
    bool IsStream(uint32_t handle) override;
    bool Is3D(uint32_t handle) override;
    void SetListenerVelocity(const MXVector3& velocity) override;
    MXVector3 GetListenerVelocity() override { return m_vListenerVelocity; }
    void SetListenerOrientation(const MXVector3& front, const MXVector3& top) override;
    void GetListenerOrientation(MXVector3& front, MXVector3& top) override;
    void SetListenerPosition(const MXVector3& position) override;
    MXVector3 GetListenerPosition() override { return m_vListenerPosition; }
    bool IsFinished(uint32_t handle) override;
    float GetVolume(uint32_t handle) override;
    bool IsPaused(uint32_t handle) override;
    bool SetSkipForward(uint32_t handle, float fraction) override;
    bool SetVolume(uint32_t handle, float volume) override;
    bool Set3DPosition(uint32_t handle, const MXVector3& position) override;
    bool SetLooping(uint32_t handle, bool loop) override;
    bool IsLooping(uint32_t handle) override;
    bool Set3DRadii(uint32_t handle, float innerRadius, float curveDistanceScaler) override;
    bool SetPitch(uint32_t handle, float pitch) override;
    float GetPriority(uint32_t handle) override;
    bool Stop(uint32_t handle) override;
    bool Pause(uint32_t handle) override;
    bool Resume(uint32_t handle) override;
    bool SetVolumeGroup(uint32_t handle, MXProjectData_Core_Raw_AudioVolumeGroup* group) override;
    MXProjectData_Core_Raw_AudioVolumeGroup* GetVolumeGroup(uint32_t handle) override;
    bool SetVolumeGroupVolumeMultiplier(MXProjectData_Core_Raw_AudioVolumeGroup* group, float value) override;
    bool SetVolumeGroupUserMultiplier(MXProjectData_Core_Raw_AudioVolumeGroup* group, float value) override;
    void GetSoundDebugInfo(MXSoundDebugInfo& out, uint32_t handle) override;
    MXReverbHelper* GetReverbHelper() override;
    MXEffectsHelper* GetEffectsHelper() override;
    void LoadSample(MXProjectData_Core_Raw_AudioSample* sample) override;
    void UnloadSample(MXProjectData_Core_Raw_AudioSample* sample) override;
    bool IsSampleLoaded(MXProjectData_Core_Raw_AudioSample* sample) override;
    bool HasFailed() override { return m_bFailed; }
    bool ForceRestart() override;

    // --- Beyond the contract: tests, diagnostics and the instances ------------------------------------

    bool HasDevice() const { return m_pDevice != nullptr; }
    MXOpenALDevice* GetDevice() const { return m_pDevice.get(); }
    // Loopback only: renders that many stereo float frames of the mix; false without a loopback device.
    bool RenderLoopback(float* out, uint32_t frames);
    // What the device's disconnect poll would find: the next update restarts the device.
    void SimulateDeviceLoss() { m_bRestartPending = true; }
    bool IsValidHandle(uint32_t handle) const;
    MXOpenALSoundInstance* GetInstance(uint32_t handle) const;
    const std::vector<uint32_t>& GetActiveHandles() const { return m_aulActive; }
    uint32_t GetInstanceCount() const { return static_cast<uint32_t>(m_apInstances.size()); }
    bool IsDopplerEnabled() const;
    // The OpenAL buffer of a record, made on the current device when it has none; 0 when the format
    // cannot be played (warned).
    uint32_t GetBuffer(MXOpenALWaveData& data);
    MXOpenALReverbHelper* GetOpenALReverb() const { return m_pReverb.get(); }
    MXOpenALEffectsHelper* GetOpenALEffects() const { return m_pEffects.get(); }

private:
    enum eKind
    {
        KIND_2D,
        KIND_3D,
        KIND_STREAM
    };

    bool OpenDevice();
    void CloseDevice();
    bool CreateNewSound(eKind kind);
    uint32_t PlaySound(MXProjectData_Core_Raw_AudioSample* sample, const MXVector3* position,
                       const MXSoundPlayParameters& params);
    void OnSoundInstanceFinishedPlaying(uint32_t handle, bool alreadyRemoved);
    void RemoveActive(uint32_t handle);
    void ApplyListener();
    void ReapplyGroup(MXProjectData_Core_Raw_AudioVolumeGroup* group);

    std::unique_ptr<MXOpenALDevice> m_pDevice;
    MXVector3 m_vListenerPosition;
    MXVector3 m_vListenerVelocity;
    MXVector3 m_vListenerFront{0.0f, -1.0f, 0.0f};
    MXVector3 m_vListenerTop{0.0f, 0.0f, 1.0f};
    std::vector<std::unique_ptr<MXOpenALSoundInstance>> m_apInstances;
    std::vector<uint32_t> m_aulActive;
    std::vector<uint32_t> m_aulFree2D;
    std::vector<uint32_t> m_aulFree3D;
    std::vector<uint32_t> m_aulFreeStream;
    std::unique_ptr<MXOpenALEffectsHelper> m_pEffects;
    std::unique_ptr<MXOpenALReverbHelper> m_pReverb;
    // The wave data this wrapper loaded, owned here: a sample may go away before the wrapper does, so a
    // sample reaches its record only while its own link (m_pReserved) names the record.
    std::vector<std::unique_ptr<MXOpenALWaveData>> m_apRecords;
    bool m_bRestartPending = false;
    uint32_t m_ulUpdateCounter = 12345;
    bool m_bFailed = false;
};
