// The process-wide audio service, published by the audio process ("MXAudioInterface"/"instance"): player
// proxies, audio streams, the listener, volume groups by name, group fades and the doppler switch.
// Null before the audio process exists and after it is gone; every caller checks. Main thread only.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "Geometry/MXVector3.h"

#include <cstdint>

class MXAudioProcess;
class MXAudioPlayerProxyInterface;
class MXAudioStreamInterface;

class MXAudioInterface : public MXAutoSingleton_ProcessShared<MXAudioInterface>
{
public:
    static constexpr const char* kCellTypeKey = "MXAudioInterface";
    static constexpr const char* kCellGroupKey = "instance";

    ~MXAudioInterface() override = default;
    virtual MXAudioProcess* GetAudioProcess() = 0;
    virtual bool IsSoundDatabaseInitialized() = 0;
    // 0: 2D, 1: 3D. The caller owns the proxy.
    virtual MXAudioPlayerProxyInterface* CreateAudioPlayerProxy(int32_t type) = 0;
    // The caller owns the stream.
    virtual MXAudioStreamInterface* CreateAudioStream(int32_t sampleRate) = 0;
    virtual bool GetLoadSamplesOnDemand() = 0;
    virtual void SetLoadSamplesOnDemand(bool onDemand) = 0;
    virtual void AudioInterfaceHook7() = 0;
    virtual MXVector3 GetListenerPosition() = 0;
    virtual void SetListenerPosition(const MXVector3& position) = 0;
    virtual MXVector3 GetListenerVelocity() = 0;
    virtual void SetListenerVelocity(const MXVector3& velocity) = 0;
    virtual void GetListenerOrientation(MXVector3& front, MXVector3& top) = 0;
    virtual void SetListenerOrientation(const MXVector3& front, const MXVector3& top) = 0;
    virtual void AudioInterfaceHook14() {}
    virtual void AudioInterfaceHook15() {}
    virtual void SetVolumeGroupVolumeMultiplierByName(const char* name, float value) = 0;
    virtual float GetVolumeGroupVolumeMultiplierByName(const char* name) = 0;
    virtual void SetVolumeGroupUserSettingVolumeMultiplierByName(const char* name, float value) = 0;
    virtual float GetVolumeGroupUserSettingVolumeMultiplierByName(const char* name) = 0;
    virtual bool VolumeGroupFadeOut(const char* name, float seconds, int32_t fadeType) = 0;
    virtual bool VolumeGroupFadeIn(const char* name, float target, float seconds, int32_t fadeType) = 0;
    virtual bool IsVolumeGroupFading(const char* name) = 0;
    virtual void AddBackgroundMusicVolumeGroup(const char* name) = 0;
    virtual void SetDopplerEnabled(bool enabled) = 0;
    virtual bool IsDopplerEnabled() = 0;
    virtual bool ForceRestart() = 0;
};
