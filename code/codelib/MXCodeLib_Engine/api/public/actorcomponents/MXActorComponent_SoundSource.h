// Sound sources of an actor: the 2D source plays its sound entry once, unpositioned; the 3D source plays
// its entry at the actor's position and follows it, fades looping entries in, fades out on request and
// reports through its state when it has finished. Without the audio process nothing plays and the 3D
// source retries on every update.
#pragma once

#include "actorcomponents/MXActorComponentCode.h"

class MXActorComponent_Object3D;
class MXAudioPlayerProxyInterface;
class MXAudioPlayerProxy3D;
class MXProjectData_Core_Raw_AudioSoundEntry;

class MXActorComponent_SoundSource2D : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_SoundSource2D)

    ~MXActorComponent_SoundSource2D() override;
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float dt) override;
    void OnHibernate(bool hibernate) override;
    // The sample travels in every update; a replica is armed again when built.
    void ReadNetworkBuild(const tNetworkBuild_ActorState& record) override;
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& record) override;
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;
    // What a replicated update does with the sample it carries. A new sample is armed again, so a replica
    // plays every sample it is sent, not only the first.
    void ApplyReplicatedSample(MXProjectData_Core_Raw_AudioSoundEntry* sample);

    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // not read by the 2D source
    MXProjectData_Core_Raw_AudioSoundEntry* m_pSample = nullptr;

    MXAudioPlayerProxyInterface* m_pProxy = nullptr; // owned
    bool m_bStarted = false;

private:
    void Start();
    void DeleteProxy();
};

class MXActorComponent_SoundSource3D : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_SoundSource3D)

    enum eState : int32_t
    {
        STATE_READY = 0,
        STATE_PLAYING = 1,
        STATE_FADING_OUT = 2,
        STATE_STOPPED = 3,
    };

    ~MXActorComponent_SoundSource3D() override;
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float dt) override;
    void OnHibernate(bool hibernate) override;
    // The sample and the fade-out time travel in every update.
    void ReadNetworkBuild(const tNetworkBuild_ActorState& record) override;
    void WriteNetworkUpdate(tNetworkUpdate_ActorState& record) override;
    void ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state) override;

    void SetSound(MXProjectData_Core_Raw_AudioSoundEntry* sample);
    void FadeOutSound(float fadeTime);
    void StopSound();
    // What a replicated update does: a new sample, a new fade-out time, then an update.
    void ApplyReplicatedState(MXProjectData_Core_Raw_AudioSoundEntry* sample, float fadeOutTime);

    MXActorComponent_Object3D* m_pPositionComponent = nullptr;
    MXProjectData_Core_Raw_AudioSoundEntry* m_pSample = nullptr;

    MXAudioPlayerProxy3D* m_pProxy = nullptr; // owned
    int32_t m_iState = STATE_STOPPED;
    bool m_bPaused = false;
    float m_fFadeOutTime = -1.0f; // seconds; -1: none

private:
    void Reset();
    void DeleteProxy();
    void FollowPosition();
    void Advance();
};
