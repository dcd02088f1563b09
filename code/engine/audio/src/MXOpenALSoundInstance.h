// One reusable playing slot of the OpenAL back end: at most one source at a time, its volume composed of
// four factors (user, play parameters, volume group, split fade) and, for positional sounds, the emitter
// that is evaluated against the listener every frame. A jump of a positional sound cross-fades from the
// old position through a second source on the same buffer ("split"), so the jump makes no click.
// Main thread only: the wrapper polls the source for its end.
#pragma once

#include "Audio/MXAudioLibraryWrapperInterface.h"
#include "MXOpenALDevice.h"

#include <memory>
#include <vector>

struct MXOpenALWaveData;

struct MXOpenALSound3DState
{
    // Emitter, engine coordinates.
    MXVector3 m_vEmitterPosition;
    MXVector3 m_vEmitterVelocity;
    float m_fInnerRadius = 2000.0f;          // full volume up to here
    float m_fCurveDistanceScaler = 20000.0f; // silent from here
    float m_fDopplerScaler = MXOpenALLibraryWrapper::kDopplerScaler;
    MXVector3 m_vTarget;           // last given by Set3DPosition
    MXVector3 m_vPreviousPosition; // emitter position before the current update
    float m_fLastMoveTime = 0.0f;  // 0: no position yet
    bool m_bMuted = false;
    bool m_bReset = false;
    MXVector3 m_vSplitPosition;
    ALuint m_uSplitSource = 0;
    MXVector3 m_vListenerAtSplit;
    MXVector3 m_vTargetAtSplit;
};

// The values the 3D update computed for a sound, for tests and the debug view.
struct tOpenAL3DResult
{
    float m_fDistanceGain = 1.0f;
    float m_fDirectGainHF = 1.0f;
    float m_fReverbLevel = 0.0f;
    float m_fReverbGainHF = 1.0f;
    float m_fDoppler = 1.0f;
};

class MXOpenALSoundInstance
{
public:
    MXOpenALSoundInstance(MXOpenALLibraryWrapper& wrapper, bool positional, bool stream);
    ~MXOpenALSoundInstance();

    void ApplyPlayParameters(const MXSoundPlayParameters& params);
    bool StartSound(MXOpenALWaveData& data);
    // Stream data: stereo floats (or a parsed WAVE image) queued on the source.
    bool AddStreamingBuffer(const void* bytes, uint32_t size, ALenum format, uint32_t rate, bool flush);
    // Stops a stream's source and drops what it had queued.
    void FlushStream();
    void Stop();
    void Pause();
    void Resume();
    void SetPitch(float pitch);
    bool SetVolumeGroup(MXProjectData_Core_Raw_AudioVolumeGroup* group);
    void Set3DPosition(const MXVector3& position);
    void Update3D();
    // Polls the source: false once a non-looping sound played its last buffer.
    bool PollPlaying();
    // The device went away with every source: forget them.
    void ForgetSources();
    void ApplyVolume();
    float GetVoiceVolume() const
    {
        return m_fUserVolume * m_fParameterVolume * m_fGroupFactor * m_fFadeFactor;
    }

    ALuint m_uSource = 0;
    std::unique_ptr<MXOpenALSound3DState> m_p3D;
    uint16_t m_uGeneration = 1;
    bool m_bStream = false;
    bool m_bLoop = false;
    MXOpenALWaveData* m_pCurrentData = nullptr; // not owned
    bool m_bStreamHasData = false;
    float m_fFadeFactor = 1.0f;
    float m_fGroupFactor = 1.0f;
    float m_fParameterVolume = 1.0f;
    float m_fUserVolume = 1.0f;
    float m_fPitch = 1.0f;
    float m_fPriority = 0.5f;
    MXProjectData_Core_Raw_AudioVolumeGroup* m_pVolumeGroup = nullptr;
    bool m_bPlaying = false;
    bool m_bHeld = false;
    bool m_bStarted = false;
    float m_fSkipForward = 0.0f;
    tOpenAL3DResult m_Last3D;

private:
    bool IsMusic() const;
    bool AffectedByEffects() const;
    void StartSplit();
    bool UpdateSplit();
    void EndSplit();
    void DoUpdate(bool split);
    void DestroySplit();

    MXOpenALLibraryWrapper& m_Wrapper;
    std::vector<ALuint> m_auStreamBuffers; // queued on the stream's source
};
