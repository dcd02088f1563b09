/*
 * Plays an actor's sound through an audio player proxy that each component owns, in a 2D and a 3D
 * variant. The 2D source starts its sample once and remembers that it did. The 3D source runs a
 * small state machine from ready through playing and fading out to stopped, advanced by Update and
 * by network records, and its proxy follows the Object3D component. Sample and fade-out time
 * travel in the update record, where a negative time means that no fade is wanted.
 */
#include "actorcomponents/MXActorComponent_SoundSource.h"

#include "Audio/MXAudioInterface.h"
#include "Audio/MXAudioPlayers.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Geometry/MXHalfFloat.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "world/MXWorldNetworkRecords.h"

#include <cmath>

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_SoundSource2D)
MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_SoundSource3D)

namespace
{
// Both sound sources declare the same two members, but a member pointer belongs to one class, so
// the class is a template parameter.
template <typename tDeclaration, typename tClass>
void DeclareSoundSource(tDeclaration& declaration, const char* text)
{
    declaration.template TypeAttribute<MXAttribute_Network>();
    declaration.template TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.template TypeAttribute<MXAttribute_Icon>("icon_audio");
    declaration
        .Pointer(&tClass::m_pPositionComponent, "m_pPositionComponent",
                 MXActorComponent_Object3D::GetReflectedDataType())
        .template With<MXAttribute_HideInPropertyGrid>()
        .template With<MXAttribute_HideVirtualNode>()
        .template With<MXAttribute_XRef>();
    declaration
        .Pointer(&tClass::m_pSample, "m_pSample",
                 MXProjectData_Core_Raw_AudioSoundEntry::GetReflectedDataType())
        .template With<MXAttribute_HideVirtualNode>()
        .template With<MXAttribute_XRef>()
        .template With<MXAttribute_DisplayName>("Sample")
        .template With<MXAttribute_CategoryName>("Members")
        .template With<MXAttribute_Description>(text)
        .template With<MXAttribute_ColumnDropDownEditor>("m_strName");
}
} // namespace

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_SoundSource2D, declaration)
{
    DeclareSoundSource<decltype(declaration), MXActorComponent_SoundSource2D>(
        declaration, "This is the 2d sound sample that will be played");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_SoundSource3D, declaration)
{
    DeclareSoundSource<decltype(declaration), MXActorComponent_SoundSource3D>(
        declaration, "This is the 3d sound sample that will be played");
}

// --- 2D --------------------------------------------------------------------------------------------------

MXActorComponent_SoundSource2D::~MXActorComponent_SoundSource2D()
{
    m_bStarted = false;
    DeleteProxy();
}

// Deleting a null pointer is harmless and the member is cleared, so this can be called repeatedly;
// Start makes a new proxy when it needs one.
void MXActorComponent_SoundSource2D::DeleteProxy()
{
    delete m_pProxy;
    m_pProxy = nullptr;
}

void MXActorComponent_SoundSource2D::Init(MXProjectData_Core_Raw_ActorComponent*,
                                          MXProjectData_Core_Raw_ActorEntry*,
                                          MXProjectData_Core_Raw_ActorPrefab*,
                                          MXProjectData_Core_Raw_MXObjectTransform*)
{
    m_bStarted = false;
    DeleteProxy();
}

// Called on every Update, but m_bStarted lets the sample begin only once, so a sound that has
// ended is not repeated. While there is no audio interface the flag stays false, and the next call
// tries again.
void MXActorComponent_SoundSource2D::Start()
{
    if (!m_pSample || m_bStarted)
        return;
    MXAudioInterface* audio = MXAudioInterface::GetInstance();
    if (!m_pProxy && audio)
        m_pProxy = audio->CreateAudioPlayerProxy(0);
    if (m_pProxy && !m_pProxy->IsPlaying())
    {
        m_pProxy->StartSound(m_pSample, false);
        m_bStarted = true;
    }
}

void MXActorComponent_SoundSource2D::Update(float)
{
    Start();
}

void MXActorComponent_SoundSource2D::OnHibernate(bool hibernate)
{
    if (!hibernate)
        return;
    if (m_pProxy)
        m_pProxy->Stop();
    DeleteProxy();
    // With the flag cleared, the next Start after hibernation plays the sample from the beginning.
    m_bStarted = false;
}

void MXActorComponent_SoundSource2D::ReadNetworkBuild(const tNetworkBuild_ActorState&)
{
    Init(nullptr, nullptr, nullptr, nullptr);
}

void MXActorComponent_SoundSource2D::WriteNetworkUpdate(tNetworkUpdate_ActorState& record)
{
    record.m_pSoundSample = m_pSample;
    // The 2D source has no fade-out, so it sends the value that the 3D source also uses for none.
    record.m_usSoundFadeOutTimePacked = MXConvertFloatToHalf(-1.0f);
}

void MXActorComponent_SoundSource2D::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    ApplyReplicatedSample(state.m_State.m_pSoundSample);
}

void MXActorComponent_SoundSource2D::ApplyReplicatedSample(MXProjectData_Core_Raw_AudioSoundEntry* sample)
{
    // Records repeat the same sample, which must not restart it. A new one drops the proxy, since
    // Start will not use a proxy that is still playing.
    if (sample != m_pSample)
    {
        DeleteProxy();
        m_pSample = sample;
        m_bStarted = false;
    }
    Start();
}

// --- 3D --------------------------------------------------------------------------------------------------

MXActorComponent_SoundSource3D::~MXActorComponent_SoundSource3D()
{
    DeleteProxy();
}

void MXActorComponent_SoundSource3D::DeleteProxy()
{
    delete m_pProxy;
    m_pProxy = nullptr;
}

// Returns to the state before playback: ready if there is a sample, stopped if not. The position
// component is looked up only while it is unset, so one assigned earlier is kept.
void MXActorComponent_SoundSource3D::Reset()
{
    m_bPaused = false;
    m_fFadeOutTime = -1.0f;
    m_iState = m_pSample ? STATE_READY : STATE_STOPPED;
    DeleteProxy();
    if (!m_pPositionComponent && GetActorEntry())
        m_pPositionComponent = GetActorEntry()->GetComponent<MXActorComponent_Object3D>();
}

void MXActorComponent_SoundSource3D::Init(MXProjectData_Core_Raw_ActorComponent*,
                                          MXProjectData_Core_Raw_ActorEntry*,
                                          MXProjectData_Core_Raw_ActorPrefab*,
                                          MXProjectData_Core_Raw_MXObjectTransform*)
{
    Reset();
}

// Clears the fade time as well, so that an old request does not fade out the next sound.
void MXActorComponent_SoundSource3D::StopSound()
{
    m_iState = STATE_STOPPED;
    m_bPaused = false;
    if (m_pProxy)
        m_pProxy->Stop();
    DeleteProxy();
    m_fFadeOutTime = -1.0f;
}

void MXActorComponent_SoundSource3D::SetSound(MXProjectData_Core_Raw_AudioSoundEntry* sample)
{
    m_pSample = sample;
    // Has to come before the state is set to ready, because it sets the state to stopped.
    StopSound();
    if (sample)
        m_iState = STATE_READY;
}

void MXActorComponent_SoundSource3D::FadeOutSound(float fadeTime)
{
    if (!m_pSample)
    {
        StopSound();
        return;
    }
    // Stored as a request too: a sound that is not playing yet has no proxy to fade, and Advance
    // picks the time up once it is playing.
    m_fFadeOutTime = fadeTime;
    if (m_pProxy && m_iState != STATE_FADING_OUT)
        m_pProxy->FadeOut(fadeTime);
}

void MXActorComponent_SoundSource3D::FollowPosition()
{
    if (m_pProxy && m_pPositionComponent)
        m_pProxy->SetPosition(m_pPositionComponent->m_vPosition);
}

// Takes at most one step through the states per call. A ready source without a position component
// or audio interface, or one that is paused, stays ready and is tried again on the next call.
void MXActorComponent_SoundSource3D::Advance()
{
    switch (m_iState)
    {
    case STATE_READY:
    {
        if (!m_pSample || !m_pPositionComponent || m_bPaused)
            break;
        MXAudioInterface* audio = MXAudioInterface::GetInstance();
        if (!m_pProxy && audio)
        {
            // The cast relies on the argument 1 yielding a 3D player. The position is set before
            // the sound starts, so that its beginning is already heard from the right place.
            m_pProxy = static_cast<MXAudioPlayerProxy3D*>(audio->CreateAudioPlayerProxy(1));
            FollowPosition();
        }
        if (!m_pProxy)
            break;
        m_pProxy->Stop();
        m_pProxy->StartSound(m_pSample, false);
        m_iState = STATE_PLAYING;
        if (m_pSample->m_fLoopFadeInTime > 0.0f)
        {
            // Silenced first, so that the fade to full volume begins from zero.
            m_pProxy->SetVolume(0.0f);
            m_pProxy->FadeIn(1.0f, m_pSample->m_fLoopFadeInTime);
        }
        break;
    }
    case STATE_PLAYING:
        if (!m_pProxy || !m_pProxy->IsPlaying())
            StopSound();
        // If the sound has just ended, StopSound has set the time to -1 and this branch is
        // skipped. A time of 0 does count as a request.
        if (m_fFadeOutTime >= 0.0f)
        {
            m_iState = STATE_FADING_OUT;
            if (m_pProxy)
                m_pProxy->FadeOut(m_fFadeOutTime);
        }
        break;
    case STATE_FADING_OUT:
        // The proxy is kept until its fade has finished; stopping it sooner would cut the sound
        // off.
        if (m_pProxy && !m_pProxy->IsFading())
        {
            m_iState = STATE_STOPPED;
            m_pProxy->Stop();
            DeleteProxy();
        }
        break;
    default:
        StopSound();
        break;
    }
}

void MXActorComponent_SoundSource3D::Update(float)
{
    FollowPosition();
    Advance();
}

void MXActorComponent_SoundSource3D::OnHibernate(bool hibernate)
{
    if (!hibernate)
        return;
    StopSound();
    // StopSound leaves the state at stopped, so Reset is needed to make the source ready to play
    // again afterwards.
    Reset();
}

void MXActorComponent_SoundSource3D::ReadNetworkBuild(const tNetworkBuild_ActorState&)
{
    Reset();
}

void MXActorComponent_SoundSource3D::WriteNetworkUpdate(tNetworkUpdate_ActorState& record)
{
    record.m_pSoundSample = m_pSample;
    record.m_usSoundFadeOutTimePacked = MXConvertFloatToHalf(m_fFadeOutTime);
}

void MXActorComponent_SoundSource3D::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    const float fadeOutTime = MXConvertHalfToFloat(state.m_State.m_usSoundFadeOutTimePacked);
    // The time is a peer's word: one that is no number leaves the sound as it is.
    ApplyReplicatedState(state.m_State.m_pSoundSample,
                         std::isfinite(fadeOutTime) ? fadeOutTime : m_fFadeOutTime);
}

void MXActorComponent_SoundSource3D::ApplyReplicatedState(MXProjectData_Core_Raw_AudioSoundEntry* sample,
                                                          float fadeOutTime)
{
    // The sample goes first because SetSound resets the fade time to -1; the record's time is then
    // compared with that and still takes effect on the new sound.
    if (sample != m_pSample)
        SetSound(sample);
    // Applies only a real change, so records repeating the same time do not restart the fade. The
    // tolerance covers half-float rounding: 0.3 arrives as about 0.30005.
    if (std::fabs(fadeOutTime - m_fFadeOutTime) > 0.001f)
        FadeOutSound(fadeOutTime);
    FollowPosition();
    Advance();
}
