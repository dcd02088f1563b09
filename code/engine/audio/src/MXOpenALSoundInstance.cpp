/*
 * Drives one playing voice over OpenAL: it takes a source from the device, sets gain, pitch,
 * position and effects on it, and hands it back. Play parameters go in first, since starting a
 * sound reads the loop flag, pitch and volume group they leave behind. Positional sounds get
 * targets through Set3DPosition, and Update3D turns the latest target into gain, filter and
 * Doppler values, which stay in m_Last3D for later volume and pitch changes. Streams instead get
 * their source with the first submitted buffer and rely on PollPlaying to free the buffers that
 * have played.
 */
#include "MXOpenALSoundInstance.h"

#include "Audio/MXAudioEffects.h"
#include "Audio/MXOpenALWaveData.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Audio/MXSoundPlaybackManager.h"
#include "Foundation/MXError.h"
#include "MXAudioClock.h"
#include "MXOpenALEffects.h"

#include <algorithm>
#include <cmath>

namespace
{
// Engine (x, y, z), z up, to OpenAL's right-handed y-up space.
void OpenALSoundInstanceToAL(const MXVector3& v, float out[3])
{
    // A pure rotation, so lengths and distances stay the same: up (0, 0, 1) becomes (0, 1, 0) and
    // engine +y becomes OpenAL's -z.
    out[0] = v.x;
    out[1] = v.z;
    out[2] = -v.y;
}

float LengthSquared(const MXVector3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// One corner of a curve. The distance is a fraction of the zero radius, and Evaluate relies on the
// points being listed by rising distance.
struct tCurvePoint
{
    float m_fDistance;
    float m_fValue;
};
constexpr tCurvePoint kDirectLowPass[] = {
    {0.0f, 1.0f}, {0.25f, 1.0f}, {0.5f, 0.65f}, {0.75f, 0.28f}, {1.0f, 0.05f}};
constexpr tCurvePoint kReverbLevel[] = {{0.0f, 0.5f}, {0.7f, 1.0f}, {1.0f, 0.0f}};
constexpr tCurvePoint kReverbLowPass[] = {{0.0f, 0.5f},  {0.3f, 0.55f},  {0.45f, 0.85f},
                                          {0.65f, 1.0f}, {0.91f, 0.76f}, {1.0f, 0.0f}};

// Piecewise linear over normalised distance; beyond the last point its value holds.
template <std::size_t N> float Evaluate(const tCurvePoint (&curve)[N], float distance)
{
    if (distance <= curve[0].m_fDistance)
        return curve[0].m_fValue;
    // Stops at the first point at or beyond the distance, so the point before it is strictly
    // nearer and the divisor is positive. Example: 0.6 in kDirectLowPass lies between 0.5 and
    // 0.75, so t = 0.4 and the result is 0.65 - 0.4 * 0.37 = 0.502.
    for (std::size_t i = 1; i < N; ++i)
        if (distance <= curve[i].m_fDistance)
        {
            const float t =
                (distance - curve[i - 1].m_fDistance) / (curve[i].m_fDistance - curve[i - 1].m_fDistance);
            return curve[i - 1].m_fValue + t * (curve[i].m_fValue - curve[i - 1].m_fValue);
        }
    return curve[N - 1].m_fValue;
}

// Full volume up to the inner radius, silent from the zero radius, linear between.
float DistanceGain(float distance, float inner, float zero)
{
    if (distance <= inner)
        return 1.0f;
    // Radii that meet or cross leave no ramp, and the division below would have a zero or negative
    // divisor.
    if (zero <= inner)
        return distance < zero ? 1.0f : 0.0f;
    // Example with inner 2000 and zero 20000: at distance 11000 the gain is 9000 / 18000 = 0.5.
    return std::clamp((zero - distance) / (zero - inner), 0.0f, 1.0f);
}

constexpr float kMaxPitch = 2.0f;
constexpr float kMinPitch = 1.0f / 1024.0f;
// Compared with squared lengths, which saves the square root: moves up to about 4.47 units are
// ignored.
constexpr float kIgnoredMoveSquared = 20.0f;
constexpr float kTeleportSquared = 40000.0f;        // 200 units
constexpr float kFastMoveSquared = 15625.0f;        // 125 units per second
constexpr float kSplitMinJumpSquared = 444355.53f;  // about 666.6 units
constexpr float kSplitAnyAngleSquared = 6250000.0f; // 2500 units
// About 66.6 degrees, seen from the listener in the horizontal plane.
constexpr float kSplitAngle = 1.1623893f;           // radians
// 200 units. UpdateSplit uses it twice: for how far target and listener may move during a split,
// and for how close the two sounding positions may come.
constexpr float kSplitEndSquared = 40000.0f;
} // namespace

MXOpenALSoundInstance::MXOpenALSoundInstance(MXOpenALLibraryWrapper& wrapper, bool positional, bool stream)
    : m_bStream(stream), m_Wrapper(wrapper)
{
    if (positional)
        m_p3D = std::make_unique<MXOpenALSound3DState>();
}

// Stop may need the wrapper's device, so the wrapper has to outlive the instance.
MXOpenALSoundInstance::~MXOpenALSoundInstance()
{
    Stop();
}

bool MXOpenALSoundInstance::IsMusic() const
{
    MXSoundPlaybackManager* manager = m_Wrapper.GetPlaybackManager();
    return manager && manager->IsInMusicGroup(m_pVolumeGroup);
}

bool MXOpenALSoundInstance::AffectedByEffects() const
{
    // A sound without a volume group gets the effects.
    return !m_pVolumeGroup || m_pVolumeGroup->m_bAffectedByEffects;
}

// With a source present, volume, pitch and group reach it at once, but the loop flag reaches the
// main source only in StartSound.
void MXOpenALSoundInstance::ApplyPlayParameters(const MXSoundPlayParameters& params)
{
    m_fPriority = params.m_fPriority;
    m_fParameterVolume = params.m_fVolume;
    ApplyVolume();
    SetPitch(params.m_fPitch);
    m_bLoop = params.m_bLoop;
    SetVolumeGroup(params.m_pVolumeGroup);
    m_fSkipForward = std::clamp(params.m_fSkipForward, 0.0f, 0.8f);
    if (m_p3D)
    {
        // The 3D state goes back to its defaults, so the next Set3DPosition counts as the first.
        // The split source's id is carried over, because DestroySplit could not release that
        // source without it.
        const ALuint split = m_p3D->m_uSplitSource;
        *m_p3D = MXOpenALSound3DState{};
        m_p3D->m_uSplitSource = split;
        m_p3D->m_fCurveDistanceScaler = params.m_fZeroRadius;
        m_p3D->m_fInnerRadius = params.m_fMaxRadius;
    }
    // The gain set so far still contained the old user volume, hence the second ApplyVolume.
    m_fUserVolume = 1.0f;
    ApplyVolume();
}

void MXOpenALSoundInstance::ApplyVolume()
{
    if (!m_uSource)
        return;
    // Muting wins over all factors, so a volume or group change while out of range cannot make the
    // sound audible.
    if (m_p3D && m_p3D->m_bMuted)
    {
        alSourcef(m_uSource, AL_GAIN, 0.0f);
        return;
    }
    // The distance factor comes from the last update of the main source, so a volume change
    // between two updates keeps the attenuation.
    const float distance = m_p3D ? m_Last3D.m_fDistanceGain : 1.0f;
    alSourcef(m_uSource, AL_GAIN, std::max(0.0f, GetVoiceVolume() * distance));
}

// False when there is no buffer or source, or when OpenAL refuses to play; the slot then holds no
// source. The source of an earlier play is given up first, so even a failed start ends the earlier
// sound.
bool MXOpenALSoundInstance::StartSound(MXOpenALWaveData& data)
{
    if (m_p3D)
    {
        m_p3D->m_bMuted = false;
        DestroySplit();
    }
    if (m_uSource)
    {
        m_bPlaying = false;
        m_Wrapper.GetDevice()->ReleaseSource(m_uSource);
        m_uSource = 0;
    }
    const bool music = IsMusic();
    const ALuint buffer = m_Wrapper.GetBuffer(data);
    const ALuint source = buffer ? m_Wrapper.GetDevice()->AcquireSource() : 0;
    if (!source)
    {
        MXWarningOn("Audio", "Could not get Voice with channels:%i, SampleRate:%i from the pool",
                    static_cast<int>(data.m_Format.m_uChannels),
                    static_cast<int>(data.m_Format.m_ulSamplesPerSec));
        return false;
    }
    m_uSource = source;
    m_bStarted = false;
    m_fFadeFactor = 1.0f;
    // Looks like a repeat, but without a source SetVolumeGroup only keeps the pointer, so the
    // group factor can be out of date until this call.
    SetVolumeGroup(m_pVolumeGroup);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, m_bLoop ? AL_TRUE : AL_FALSE);
    // Music and unpositioned sounds play centred as they are; positional ones are panned by OpenAL.
    const bool positional = m_p3D && !music;
    alSourcei(source, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
    // For a listener-relative source the origin is the listener itself, hence centred.
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    if (m_Wrapper.GetDevice()->m_bHasSpatialize)
        alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, positional ? AL_TRUE : AL_FALSE);
    m_bPlaying = true;
    m_bHeld = false;
    ApplyVolume();
    if (m_p3D)
    {
        // Time 0 makes the next Set3DPosition a first one, with no speed derived from the earlier
        // play. The reset flag keeps Update3D from cross-fading from the old emitter position, and
        // the muted flag makes it set the gain anew if the sound is in range.
        m_p3D->m_fLastMoveTime = 0.0f;
        m_p3D->m_bReset = true;
        m_p3D->m_bMuted = true;
        Update3D();
        // Still muted means out of range. Update3D saw no change and left the gain alone, so it is
        // zeroed here before the source plays.
        if (m_p3D->m_bMuted)
            alSourcef(source, AL_GAIN, 0.0f);
    }
    // Clears any error left by earlier calls, so the check below speaks for alSourcePlay alone.
    alGetError();
    alSourcePlay(source);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
        m_bPlaying = false;
        m_Wrapper.GetDevice()->ReleaseSource(source);
        m_uSource = 0;
        MXWarningOn("Audio", "Error %#X Starting Source Voice", static_cast<unsigned>(error));
        return false;
    }
    m_bStarted = true;
    if (!music)
        SetPitch(m_fPitch);
    m_pCurrentData = &data;
    return true;
}

bool MXOpenALSoundInstance::AddStreamingBuffer(const void* bytes, uint32_t size, ALenum format, uint32_t rate,
                                               bool flush)
{
    if (!m_uSource)
    {
        // The first data of a stream makes its source: centred, never pitched.
        m_uSource = m_Wrapper.GetDevice()->AcquireSource();
        if (!m_uSource)
        {
            MXWarningOn("Audio", "Could not get Voice with channels:%i, SampleRate:%i from the pool", 2,
                        static_cast<int>(rate));
            return false;
        }
        alSourcei(m_uSource, AL_SOURCE_RELATIVE, AL_TRUE);
        m_bPlaying = true;
        m_bHeld = true;
        m_bStarted = false;
        m_bStreamHasData = false;
        ApplyVolume();
    }
    // Flushing first lets the new data be heard at once instead of after the waiting buffers. It
    // also clears m_bStarted, which makes the code below start the source again.
    if (flush)
        FlushStream();
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, format, bytes, static_cast<ALsizei>(size), static_cast<ALsizei>(rate));
    alSourceQueueBuffers(m_uSource, 1, &buffer);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
        // The buffer is not yet in m_auStreamBuffers, so nothing else would delete it.
        alDeleteBuffers(1, &buffer);
        MXWarningOn("Audio", "Error %#X submitting source buffer", static_cast<unsigned>(error));
        return false;
    }
    m_auStreamBuffers.push_back(buffer);
    if (!m_bStreamHasData || !m_bStarted)
    {
        // alSourcePlay on a source that is already playing would restart it from the head of its
        // queue, so the state is checked first.
        ALint state = AL_STOPPED;
        alGetSourcei(m_uSource, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING)
            alSourcePlay(m_uSource);
        ApplyVolume();
        m_bStarted = true;
    }
    m_bStreamHasData = true;
    return true;
}

void MXOpenALSoundInstance::FlushStream()
{
    if (m_uSource)
    {
        // Stop and detach come before the deletion, since OpenAL will not delete a buffer that a
        // source still holds.
        alSourceStop(m_uSource);
        alSourcei(m_uSource, AL_BUFFER, 0);
    }
    if (!m_auStreamBuffers.empty())
        alDeleteBuffers(static_cast<ALsizei>(m_auStreamBuffers.size()), m_auStreamBuffers.data());
    m_auStreamBuffers.clear();
    m_bStreamHasData = false;
    m_bStarted = false;
}

// Without a source it only reports the flag. A paused sound gives false as well, because Pause
// clears m_bPlaying, but it keeps its data. A stream with a source gives true even when it has run
// empty, as more data may follow.
bool MXOpenALSoundInstance::PollPlaying()
{
    if (!m_uSource)
        return m_bPlaying;
    ALint state = AL_STOPPED;
    // Read before the processed count. If the source stops between the two queries, the list may
    // empty while the state still says playing, and the next poll then marks the stream as dry.
    alGetSourcei(m_uSource, AL_SOURCE_STATE, &state);
    if (m_bStream)
    {
        ALint processed = 0;
        alGetSourcei(m_uSource, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed && !m_auStreamBuffers.empty(); ++i)
        {
            ALuint buffer = 0;
            // OpenAL returns processed buffers oldest first, and one can be deleted only after it
            // has left the queue.
            alSourceUnqueueBuffers(m_uSource, 1, &buffer);
            alDeleteBuffers(1, &buffer);
            m_auStreamBuffers.erase(std::find(m_auStreamBuffers.begin(), m_auStreamBuffers.end(), buffer));
        }
        // Ran dry: the next data starts the source again.
        if (state == AL_STOPPED && m_auStreamBuffers.empty())
        {
            m_bStarted = false;
            m_bStreamHasData = false;
        }
        return true;
    }
    if (state == AL_STOPPED)
    {
        // The source itself stays assigned until Stop or the next StartSound. Clearing the data
        // pointer keeps StartSplit from opening a second source for a finished sound.
        m_bPlaying = false;
        m_pCurrentData = nullptr;
    }
    return m_bPlaying;
}

void MXOpenALSoundInstance::Stop()
{
    if (m_uSource)
    {
        // The source goes back before the stream buffers are deleted, because OpenAL refuses to
        // delete a buffer in use.
        m_Wrapper.GetDevice()->ReleaseSource(m_uSource);
        m_uSource = 0;
        m_bPlaying = false;
        m_bStarted = false;
        DestroySplit();
    }
    if (!m_auStreamBuffers.empty())
        alDeleteBuffers(static_cast<ALsizei>(m_auStreamBuffers.size()), m_auStreamBuffers.data());
    m_auStreamBuffers.clear();
    m_bStreamHasData = false;
    m_bPlaying = false;
    // A later looping play has to set the flag again through ApplyPlayParameters.
    m_bLoop = false;
    m_pCurrentData = nullptr;
}

void MXOpenALSoundInstance::ForgetSources()
{
    // No OpenAL calls here: the ids died with the device and must be neither released nor deleted.
    // m_bPlaying, m_bLoop and m_pCurrentData are left as they were.
    m_uSource = 0;
    if (m_p3D)
        m_p3D->m_uSplitSource = 0;
    m_auStreamBuffers.clear();
    m_bStreamHasData = false;
    m_bStarted = false;
    // With the split gone nothing would finish a running fade, and the sound would stay too quiet.
    m_fFadeFactor = 1.0f;
}

void MXOpenALSoundInstance::Pause()
{
    m_bPlaying = false;
    m_bHeld = true;
    m_bStarted = false;
    if (m_uSource)
    {
        alSourcePause(m_uSource);
        // Both sources halt together, so their places in the shared buffer still match after
        // Resume.
        if (m_p3D && m_p3D->m_uSplitSource)
            alSourcePause(m_p3D->m_uSplitSource);
    }
}

void MXOpenALSoundInstance::Resume()
{
    m_bHeld = false;
    if (m_bStream)
    {
        // With nothing queued m_bStarted stays false, and AddStreamingBuffer starts the source
        // when data arrives.
        if (m_uSource && !m_bStarted && !m_auStreamBuffers.empty())
        {
            alSourcePlay(m_uSource);
            m_bStarted = true;
        }
        m_bPlaying = true;
        return;
    }
    if (!m_uSource)
        return;
    ALint state = AL_STOPPED;
    alGetSourcei(m_uSource, AL_SOURCE_STATE, &state);
    // A stopped source has played out: playing it again would restart it.
    if (state == AL_PAUSED || state == AL_INITIAL)
    {
        alSourcePlay(m_uSource);
        if (m_p3D && m_p3D->m_uSplitSource)
            alSourcePlay(m_p3D->m_uSplitSource);
    }
    m_bStarted = true;
    // Uses the state read before alSourcePlay, so a sound that had already ended is not reported
    // as playing.
    m_bPlaying = state != AL_STOPPED;
}

void MXOpenALSoundInstance::SetPitch(float pitch)
{
    // Stored without the Doppler factor, so each update can combine it with a fresh one. Example:
    // pitch 1.5 with a Doppler factor of 1.5 gives 2.25, which is held at 2.
    m_fPitch = pitch;
    if (!m_uSource)
        return;
    alGetError();
    alSourcef(m_uSource, AL_PITCH,
              std::clamp(pitch * (m_p3D ? m_Last3D.m_fDoppler : 1.0f), kMinPitch, kMaxPitch));
    // A pitch the library refuses keeps the old one: the sound plays on.
    if (alGetError() != AL_NO_ERROR)
        MXWarningOn("Audio", "Could not change the Frequency of a voice");
}

// False means there is no source: the group is remembered, but its volume is not looked up yet.
bool MXOpenALSoundInstance::SetVolumeGroup(MXProjectData_Core_Raw_AudioVolumeGroup* group)
{
    m_pVolumeGroup = group;
    if (!m_uSource)
        return false;
    // The group's effective volume already counts its mute as a factor of 0: unmuting brings the sound
    // back without touching the user volume.
    m_fGroupFactor = group ? MXProjectData_Core_Raw_AudioVolumeGroup::GetEffectiveVolume(group) : 1.0f;
    ApplyVolume();
    return true;
}

void MXOpenALSoundInstance::Set3DPosition(const MXVector3& position)
{
    if (!m_p3D)
        return;
    MXOpenALSound3DState& state = *m_p3D;
    const float now = MXAudioClock::Now();
    if (!(state.m_fLastMoveTime > 0.0f))
    {
        state.m_vTarget = position;
        // A clock at 0 still counts as a given position.
        state.m_fLastMoveTime = std::max(now, 1e-6f);
        return;
    }
    const MXVector3 d = position - state.m_vTarget;
    const float d2 = LengthSquared(d);
    // Neither target nor time changes here, so small steps add up. With steps of 1 unit along a
    // line, four are ignored (16 <= 20) and the fifth counts (25 > 20), its speed averaged over
    // the whole time since the last accepted move.
    if (d2 <= kIgnoredMoveSquared)
        return;
    if (d2 > kTeleportSquared)
    {
        // A teleport is no movement: a speed derived from it would bend the pitch through the
        // Doppler factor.
        state.m_bReset = true;
        state.m_vEmitterVelocity = {};
    }
    else
    {
        const float dt = now - state.m_fLastMoveTime;
        // With almost no time between two moves the quotient would explode, so the previous
        // velocity is kept.
        if (dt > 0.0001f)
        {
            const MXVector3 v = d * (1.0f / dt);
            if (LengthSquared(v) > kFastMoveSquared)
                state.m_bReset = true;
            state.m_vEmitterVelocity = v;
        }
    }
    state.m_fLastMoveTime = std::max(now, 1e-6f);
    state.m_vTarget = position;
}

void MXOpenALSoundInstance::Update3D()
{
    if (!m_p3D || !m_uSource)
        return;
    MXOpenALSound3DState& state = *m_p3D;
    const MXVector3 listener = m_Wrapper.GetListenerPosition();
    const float zero = state.m_fCurveDistanceScaler;
    // The factor on the square puts the limit about 4.9 percent beyond the zero radius: for 20000
    // units the sound is muted from about 20976. The gain has already reached 0 there.
    if (LengthSquared(listener - state.m_vTarget) > 1.1f * zero * zero)
    {
        if (!state.m_bMuted)
        {
            // Done only on the change to muted. The emitter then stays here, so when the sound
            // returns the jump test measures from where it went silent.
            state.m_vEmitterPosition = state.m_vTarget;
            state.m_bMuted = true;
            alSourcef(m_uSource, AL_GAIN, 0.0f);
            if (state.m_uSplitSource)
                alSourcef(state.m_uSplitSource, AL_GAIN, 0.0f);
        }
        return;
    }
    if (state.m_bMuted)
    {
        state.m_bMuted = false;
        ApplyVolume();
    }
    // True means the split has just ended; the emitter then takes up the latest target in the next
    // update.
    if (state.m_uSplitSource && UpdateSplit())
        return;
    state.m_vPreviousPosition = state.m_vEmitterPosition;
    state.m_vEmitterPosition = state.m_vTarget;
    // After a reset the new position is taken at once, however far away it is.
    if (!state.m_bReset)
    {
        const float jump = LengthSquared(state.m_vEmitterPosition - state.m_vPreviousPosition);
        if (jump > kSplitMinJumpSquared)
        {
            const float ax = listener.x - state.m_vPreviousPosition.x,
                        ay = listener.y - state.m_vPreviousPosition.y;
            const float bx = listener.x - state.m_vEmitterPosition.x,
                        by = listener.y - state.m_vEmitterPosition.y;
            // Angle between the old and new directions, from cross and dot product; height is
            // ignored. Example with the listener at the origin: from (1000, 0) to (0, 1000) gives
            // 1.57 and a squared jump of 2000000, so a split starts.
            const float angle = std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
            if (jump > kSplitAnyAngleSquared || angle > kSplitAngle)
            {
                StartSplit();
                return;
            }
        }
    }
    DoUpdate(false);
    state.m_bReset = false;
}

void MXOpenALSoundInstance::StartSplit()
{
    MXOpenALSound3DState& state = *m_p3D;
    MXOpenALDevice* device = m_Wrapper.GetDevice();
    // A split that is still running keeps its source and only moves to the newer old position.
    if (!state.m_uSplitSource && m_pCurrentData && m_pCurrentData->m_uBuffer)
    {
        // The old position keeps sounding from the same place in the same buffer.
        const ALuint split = device->AcquireSource();
        if (split)
        {
            ALint offset = 0;
            alGetSourcei(m_uSource, AL_SAMPLE_OFFSET, &offset);
            alSourcei(split, AL_BUFFER, static_cast<ALint>(m_pCurrentData->m_uBuffer));
            alSourcei(split, AL_LOOPING, m_bLoop ? AL_TRUE : AL_FALSE);
            alSourcei(split, AL_SOURCE_RELATIVE, AL_FALSE);
            if (device->m_bHasSpatialize)
                alSourcei(split, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
            alSourcef(split, AL_PITCH, std::clamp(m_fPitch, kMinPitch, kMaxPitch));
            // Silent until UpdateSplit has placed it and worked out its share of the volume.
            alSourcef(split, AL_GAIN, 0.0f);
            alSourcei(split, AL_SAMPLE_OFFSET, offset);
            alSourcePlay(split);
            state.m_uSplitSource = split;
        }
    }
    if (!state.m_uSplitSource)
    {
        // No second source: the jump is taken as it is.
        DoUpdate(false);
        state.m_bReset = false;
        return;
    }
    state.m_vSplitPosition = state.m_vPreviousPosition;
    // Anchors for the fade: UpdateSplit measures how far target and listener have moved since this
    // moment.
    state.m_vTargetAtSplit = state.m_vTarget;
    state.m_vListenerAtSplit = m_Wrapper.GetListenerPosition();
    // Nothing has moved yet, so the fade factor becomes 0.001: the old position keeps 0.999 of the
    // volume. It must run before DoUpdate(false), which takes the main source to the new position
    // with that small factor.
    UpdateSplit();
    DoUpdate(false);
}

bool MXOpenALSoundInstance::UpdateSplit()
{
    MXOpenALSound3DState& state = *m_p3D;
    // The fade follows movement, not time. If the target has moved 100 units and the listener
    // none, h = 10000 and the factor is 0.25, leaving 0.75 for the old position.
    const float h = LengthSquared(state.m_vTargetAtSplit - state.m_vTarget) +
                    LengthSquared(m_Wrapper.GetListenerPosition() - state.m_vListenerAtSplit);
    if (h > kSplitEndSquared ||
        LengthSquared(state.m_vSplitPosition - state.m_vEmitterPosition) < kSplitEndSquared)
    {
        EndSplit();
        return true;
    }
    const float m = h > 0.0001f ? std::max(h / kSplitEndSquared, 0.001f) : 0.001f;
    // Cut to whole thousandths, and at least 0.001.
    m_fFadeFactor = static_cast<float>(std::max(static_cast<int>(m * 1000.0f), 1)) / 1000.0f;
    DoUpdate(true);
    return false;
}

void MXOpenALSoundInstance::EndSplit()
{
    DestroySplit();
    m_fFadeFactor = 1.0f;
    ApplyVolume();
}

void MXOpenALSoundInstance::DestroySplit()
{
    if (m_p3D && m_p3D->m_uSplitSource)
    {
        m_Wrapper.GetDevice()->ReleaseSource(m_p3D->m_uSplitSource);
        m_p3D->m_uSplitSource = 0;
    }
}

void MXOpenALSoundInstance::DoUpdate(bool split)
{
    MXOpenALSound3DState& state = *m_p3D;
    MXOpenALDevice* device = m_Wrapper.GetDevice();
    const ALuint source = split ? state.m_uSplitSource : m_uSource;
    if (!source)
        return;
    const MXVector3 position = split ? state.m_vSplitPosition : state.m_vEmitterPosition;
    const MXVector3 listener = m_Wrapper.GetListenerPosition();
    const MXVector3 relative = position - listener;
    const float distance = std::sqrt(LengthSquared(relative));
    const float zero = state.m_fCurveDistanceScaler;
    // Without a zero radius the far end of the curves applies.
    const float normalised = zero > 0.0f ? distance / zero : 1.0f;

    tOpenAL3DResult result;
    result.m_fDistanceGain = DistanceGain(distance, state.m_fInnerRadius, zero);
    result.m_fDirectGainHF = Evaluate(kDirectLowPass, normalised);
    result.m_fReverbLevel = Evaluate(kReverbLevel, normalised);
    result.m_fReverbGainHF = Evaluate(kReverbLowPass, normalised);
    if (!split && m_Wrapper.IsDopplerEnabled() && distance > 0.0f)
    {
        // Speeds along the line from emitter to listener, held below the speed of sound.
        const float limit = MXOpenALLibraryWrapper::kSpeedOfSound / state.m_fDopplerScaler * 0.99f;
        const MXVector3 toListener = relative * (-1.0f / distance);
        const MXVector3 listenerVelocity = m_Wrapper.GetListenerVelocity();
        const float vl = std::min(toListener.x * listenerVelocity.x + toListener.y * listenerVelocity.y +
                                      toListener.z * listenerVelocity.z,
                                  limit);
        const float ve =
            std::min(toListener.x * state.m_vEmitterVelocity.x + toListener.y * state.m_vEmitterVelocity.y +
                         toListener.z * state.m_vEmitterVelocity.z,
                     limit);
        const float c = MXOpenALLibraryWrapper::kSpeedOfSound;
        // Both speeds are capped at 99 percent of the limit, so the divisor stays positive.
        // Example: a still listener and an emitter approaching at a scaled speed of half the speed
        // of sound give 1 / 0.5 = 2.
        result.m_fDoppler = (c - state.m_fDopplerScaler * vl) / (c - state.m_fDopplerScaler * ve);
    }

    float alPosition[3];
    OpenALSoundInstanceToAL(position, alPosition);
    alSource3f(source, AL_POSITION, alPosition[0], alPosition[1], alPosition[2]);
    if (split)
    {
        // Takes the complement of the fade factor that GetVoiceVolume applies to the main source,
        // so the two shares add up to 1.
        alSourcef(source, AL_GAIN,
                  state.m_bMuted ? 0.0f
                                 : m_fUserVolume * m_fParameterVolume * m_fGroupFactor *
                                       (1.0f - m_fFadeFactor) * result.m_fDistanceGain);
    }
    else
    {
        // Kept for the main source only, because ApplyVolume and SetPitch read it; the split's
        // values would give them the wrong distance.
        m_Last3D = result;
        alSourcef(source, AL_PITCH, std::clamp(m_fPitch * result.m_fDoppler, kMinPitch, kMaxPitch));
        ApplyVolume();
    }
    if (!AffectedByEffects())
    {
        // Fully open, which also undoes a filter set by an earlier update.
        device->SetDirectLowPass(source, 1.0f);
        return;
    }
    device->SetDirectLowPass(source, result.m_fDirectGainHF);
    if (MXOpenALReverbHelper* reverb = m_Wrapper.GetOpenALReverb())
        reverb->SetReverbSends(source, m_pCurrentData ? m_pCurrentData->m_Format.m_uChannels : 1,
                               result.m_fReverbLevel, result.m_fReverbGainHF);
}
