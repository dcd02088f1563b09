// The code effect prefabs put on their actors: the actor lives while its particles run, ends by itself when
// it carries only a sound and that sound has finished, and once stopped lets particles and sound fade for
// the given time before it destroys its actor. The effects component drives it. Main thread only.
#pragma once

#include "actorcomponents/MXActorComponentCode.h"

class MXActorComponent_Effects;
class MXActorComponent_ParticleShape;
class MXActorComponent_SoundSource3D;

class MXActorCode_Effect final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(MXActorCode_Effect)

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                            MXProjectData_Core_Raw_MXObjectTransform*) override
    {
    }
    // Binds the siblings the data left unbound.
    void Init_PostComponents(int32_t) override;
    void Update(float dt) override;

    // The first stop wins; a fade time of 0 or less destroys the actor at once.
    void Stop(float fadeTime, bool stopEmitting);
    // With a fade time the sound fades out instead of pausing.
    void SetPaused(bool pause, float fadeTime);

    bool IsStopping() const { return m_bStopping; }
    // Parked: kept by its effects component for a later play, doing nothing until then; taken out, it runs
    // as a new one would.
    void SetParked(bool parked);
    bool IsParked() const { return m_bParked; }

    // The effects component that tracks the actor and may park it where the actor would end itself; the
    // component clears it when it lets the actor go.
    MXActorComponent_Effects* m_pKeeper = nullptr;

    MXActorComponent_ParticleShape* m_pParticleShape = nullptr;
    MXActorComponent_SoundSource3D* m_pSoundSource = nullptr;

private:
    void QueueOwnDestruction();

    bool m_bStopping = false;
    bool m_bParked = false;
    float m_fStopTimeLeft = 0.0f; // seconds
};
