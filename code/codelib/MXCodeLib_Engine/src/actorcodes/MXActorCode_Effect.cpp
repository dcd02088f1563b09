/*
 * Decides when an effect actor is finished and gets rid of it. Update ends the actor when the
 * countdown started by Stop runs out or, for an effect without particles, when its sound is over.
 * Both ways lead to QueueOwnDestruction, which offers the actor to a keeper before the world's
 * destruction queue. A parked actor ignores updates until SetParked(false).
 */
#include "actorcodes/MXActorCode_Effect.h"

#include "Audio/MXAudioPlayers.h"
#include "Particles/MXParticleEffect.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Effects.h"
#include "actorcomponents/MXActorComponent_ParticleShape.h"
#include "actorcomponents/MXActorComponent_SoundSource.h"
#include "world/MXWorldImpl.h"

MX_IMPLEMENT_ACTOR_CODE(MXActorCode_Effect)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorCode_Effect, declaration)
{
    using tClass = MXActorCode_Effect;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration
        .Pointer(&tClass::m_pParticleShape, "m_pParticleShape",
                 MXActorComponent_ParticleShape::GetReflectedDataType())
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1);
    declaration
        .Pointer(&tClass::m_pSoundSource, "m_pSoundSource",
                 MXActorComponent_SoundSource3D::GetReflectedDataType())
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 1);
}

void MXActorCode_Effect::Init_PostComponents(int32_t)
{
    if (!m_pActorEntry)
        return;
    // References already set by the data win; the component lookup only fills gaps. Either pointer
    // may still be null afterwards, which the other methods allow for.
    if (!m_pParticleShape)
        m_pParticleShape = m_pActorEntry->GetComponent<MXActorComponent_ParticleShape>();
    if (!m_pSoundSource)
        m_pSoundSource = m_pActorEntry->GetComponent<MXActorComponent_SoundSource3D>();
}

void MXActorCode_Effect::QueueOwnDestruction()
{
    // The actor is queued for destruction only if there is no keeper or ParkActor returns false.
    if (m_pKeeper && m_pActorEntry && m_pKeeper->ParkActor(m_pActorEntry))
        return;
    if (m_pActorEntry && m_pActorEntry->m_pWorld)
        m_pActorEntry->m_pWorld->QueueActorDestruction(m_pActorEntry);
}

void MXActorCode_Effect::SetParked(bool parked)
{
    m_bParked = parked;
    // Without this reset a reused actor would resume its old countdown, and Stop would return
    // early.
    m_bStopping = false;
    m_fStopTimeLeft = 0.0f;
}

void MXActorCode_Effect::Update(float dt)
{
    if (m_bParked)
        return;
    bool done = false;
    if (m_bStopping)
    {
        m_fStopTimeLeft -= dt;
        // The comparison is strict: after Stop(0.5) with steps of 0.25 the time goes 0.25, 0,
        // -0.25, so the third update ends the actor.
        done = m_fStopTimeLeft < 0.0f;
    }
    // With a particle shape present, the sound state is ignored and only the countdown can finish
    // the actor here.
    if (!m_pParticleShape && m_pSoundSource)
    {
        const MXActorComponent_SoundSource3D& sound = *m_pSoundSource;
        if (!sound.m_pSample)
            done = true;
        else if (!(sound.m_pProxy && sound.m_bPaused) &&
                 sound.m_iState == MXActorComponent_SoundSource3D::STATE_STOPPED)
            done = true;
    }
    if (done)
        QueueOwnDestruction();
}

void MXActorCode_Effect::Stop(float fadeTime, bool stopEmitting)
{
    // The first fade wins; a later call cannot shorten or extend it.
    if (m_bStopping)
        return;
    m_fStopTimeLeft = fadeTime;
    // A zero or negative fade ends the actor at once, without fading the sound or starting the
    // countdown.
    if (fadeTime <= 0.0f)
    {
        QueueOwnDestruction();
        return;
    }
    m_bStopping = true;
    MXParticleEffect* effect = m_pParticleShape ? m_pParticleShape->GetParticleEffect() : nullptr;
    if (stopEmitting && effect)
        for (MXParticleEmitter* emitter : effect->GetEmitters())
            emitter->m_ulRemainingCount = 0;
    if (m_pSoundSource)
        m_pSoundSource->FadeOutSound(fadeTime);
}

void MXActorCode_Effect::SetPaused(bool pause, float fadeTime)
{
    if (MXParticleEffect* effect = m_pParticleShape ? m_pParticleShape->GetParticleEffect() : nullptr)
        effect->SetEmissionPaused(pause);
    if (!m_pSoundSource)
        return;
    if (fadeTime > 0.0f)
    {
        m_pSoundSource->FadeOutSound(fadeTime);
        return;
    }
    // Flag and proxy change together because Update keeps a stopped sound alive only while a proxy
    // exists and this flag is set.
    m_pSoundSource->m_bPaused = pause;
    if (MXAudioPlayerProxyInterface* proxy = m_pSoundSource->m_pProxy)
    {
        if (pause)
            proxy->Pause();
        else
            proxy->Resume();
    }
}
