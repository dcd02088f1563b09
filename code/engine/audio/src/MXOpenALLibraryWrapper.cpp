/*
 * Plays samples and music streams through OpenAL and hands each sound out as a 32-bit handle. A
 * play turns the sample into a wave record, takes an instance from the free list of its kind (2D,
 * 3D or stream), starts it and enters its handle in the active list. Update polls that list, and a
 * sound that ends gives its instance back under a new handle. The wrapper owns the device,
 * records, instances and effects, and ForceRestart can replace the device beneath them while
 * looped sounds and streams keep their handles. Initialize must succeed before anything can play,
 * and Update must run regularly, since it notices ended sounds and a lost device.
 */
#include "Audio/MXOpenALLibraryWrapper.h"

#include "Audio/MXAudioInterface.h"
#include "Audio/MXOpenALWaveData.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Audio/MXSoundPlaybackManager.h"
#include "Foundation/MXError.h"
#include "MXOpenALDevice.h"
#include "MXOpenALEffects.h"
#include "MXOpenALSoundInstance.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceSystem.h"

#include <algorithm>
#include <future>

namespace
{
// A borrowed pointer to the wrapper whose Initialize succeeded last. That wrapper's own Shutdown
// clears it.
MXOpenALLibraryWrapper* s_pActive = nullptr;

// One further attempt after a failure.
std::unique_ptr<MXOpenALDevice> OpenWithRetry(const tOpenALDeviceSettings& settings)
{
    std::unique_ptr<MXOpenALDevice> device;
    for (int attempt = 0; attempt < 2 && !device; ++attempt)
        device = MXOpenALDevice::Open(settings);
    return device;
}

// The search OpenDeviceAhead started, until a wrapper takes its result.
struct tDeviceAhead
{
    // The settings the search was started with. OpenDevice compares them with the current ones to
    // see whether the device found is still wanted.
    tOpenALDeviceSettings m_Settings;
    // Valid from the start of a search until OpenDevice takes the result with get(), so valid()
    // also tells whether a search is outstanding.
    std::future<std::unique_ptr<MXOpenALDevice>> m_Device;
};

tDeviceAhead& DeviceAhead()
{
    static tDeviceAhead s_Ahead;
    return s_Ahead;
}

constexpr float kListenerResetSquared = 160000.0f; // a listener move of more than 400 units

// A record counts for a sample only if it names that sample in return. A sample whose reserved
// pointer leads to another sample's record is therefore treated as not loaded.
MXOpenALWaveData* WaveDataOf(MXProjectData_Core_Raw_AudioSample* sample)
{
    auto* record = sample ? static_cast<MXOpenALWaveData*>(sample->m_pReserved) : nullptr;
    return record && record->m_pSample == sample ? record : nullptr;
}

// Clears the sample's link to the record when the sample still exists and still names it.
void Unlink(MXOpenALWaveData& record)
{
    // The record's sample pointer may have outlived the sample, so the registry is asked first.
    // The && chain reads m_pReserved only after the sample is known to be registered.
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    MXProjectData_Core_Raw_AudioSample* sample = record.m_pSample;
    if (sample && reflection &&
        reflection->IsXRefObjectRegistered(sample,
                                           MXProjectData_Core_Raw_AudioSample::GetReflectedDataType()) &&
        sample->m_pReserved == &record)
        sample->m_pReserved = nullptr;
    record.m_pSample = nullptr;
}

// Turns the engine's z-up axes into OpenAL's y-up axes: x stays, z becomes y, and y becomes -z.
// The default front (0, -1, 0) becomes (0, 0, 1) and the default top (0, 0, 1) becomes (0, 1, 0).
// Positions, velocities and directions must all go through here, or they would no longer agree
// with each other.
void ToAL(const MXVector3& v, ALfloat out[3])
{
    out[0] = v.x;
    out[1] = v.z;
    out[2] = -v.y;
}
} // namespace

MXAudioLibraryWrapperInterface::~MXAudioLibraryWrapperInterface() = default;

// Keeps borrowed pointers to the three managers until Shutdown. A null filter manager is accepted;
// the other two are reported as fatal when null.
bool MXAudioLibraryWrapperInterface::Initialize(MXSoundSampleDatabase* sampleDatabase,
                                                MXSoundPlaybackManager* playbackManager,
                                                MXFilterManager* filterManager)
{
    if (!sampleDatabase)
        MXFatalOn("Audio", "No sample database specified!");
    if (!playbackManager)
        MXFatalOn("Audio", "No playback manager specified!");
    m_pSampleDatabase = sampleDatabase;
    m_pPlaybackManager = playbackManager;
    m_pFilterManager = filterManager;
    return true;
}

void MXAudioLibraryWrapperInterface::Shutdown()
{
    m_pSampleDatabase = nullptr;
    m_pPlaybackManager = nullptr;
    m_pFilterManager = nullptr;
}

// One set of settings for the whole program. A change takes effect at the next device search, and
// a device that is already open keeps what it was opened with.
tOpenALDeviceSettings& MXOpenALLibraryWrapper::GetDeviceSettings()
{
    static tOpenALDeviceSettings s_Settings;
    return s_Settings;
}

void MXOpenALLibraryWrapper::SetDeviceSettings(const tOpenALDeviceSettings& settings)
{
    GetDeviceSettings() = settings;
}

MXOpenALLibraryWrapper* MXOpenALLibraryWrapper::GetActive()
{
    return s_pActive;
}

MXOpenALLibraryWrapper::MXOpenALLibraryWrapper() = default;

MXOpenALLibraryWrapper::~MXOpenALLibraryWrapper()
{
    Shutdown();
}

bool MXOpenALLibraryWrapper::Initialize(MXSoundSampleDatabase* sampleDatabase,
                                        MXSoundPlaybackManager* playbackManager,
                                        MXFilterManager* filterManager)
{
    if (!MXAudioLibraryWrapperInterface::Initialize(sampleDatabase, playbackManager, filterManager))
        MXFatalOn("Audio", "Could not initialize base audio library wrapper interface");
    if (m_pDevice)
    {
        MXWarningOn("Audio", "OpenAL is already initialized");
        return false;
    }
    // On failure s_pActive stays as it was and no helpers are made, so the wrapper has no device
    // and its play calls answer 0.
    if (!OpenDevice())
        return false;
    // Puts the listener at the origin, at rest, with a defined front and top. The calls need the
    // open device, because ApplyListener sends nothing without one.
    SetListenerPosition({});
    SetListenerVelocity({});
    SetListenerOrientation({0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    s_pActive = this;
    // The effects helper comes first because the reverb helper is built on a pointer to it.
    // Shutdown takes them down in the reverse order.
    m_pEffects = std::make_unique<MXOpenALEffectsHelper>(m_pDevice.get());
    m_pReverb = std::make_unique<MXOpenALReverbHelper>(m_pEffects.get());
    return true;
}

// Starts the device search before a wrapper needs it; OpenDevice later collects the result and
// waits if the search is still running. A second call while a result is outstanding does nothing,
// even if the settings have changed since.
void MXOpenALLibraryWrapper::OpenDeviceAhead()
{
    tDeviceAhead& ahead = DeviceAhead();
    if (ahead.m_Device.valid())
        return;
    MXOpenALDevice::QuietTheDeviceSearch();
    // std::async copies its arguments, so later calls of SetDeviceSettings do not reach into a
    // running search.
    ahead.m_Settings = GetDeviceSettings();
    // Where no thread can be made, the search runs when its result is asked for, as it did before.
    ahead.m_Device = std::async(std::launch::async | std::launch::deferred, &OpenWithRetry, ahead.m_Settings);
}

// Takes the device from the early search if its settings still match, or else searches now. Since
// get() empties the future, a later restart finds no early result and searches afresh.
bool MXOpenALLibraryWrapper::OpenDevice()
{
    tDeviceAhead& ahead = DeviceAhead();
    // Tells that a matching search has run, not that it found a device. If both of its attempts
    // failed, m_pDevice stays null and no second round of attempts follows.
    bool searched = false;
    if (ahead.m_Device.valid())
    {
        std::unique_ptr<MXOpenALDevice> found = ahead.m_Device.get();
        searched = ahead.m_Settings == GetDeviceSettings();
        // A search with other settings is of no use: its device, if any, closes before another opens.
        if (searched)
            m_pDevice = std::move(found);
    }
    if (!searched)
        m_pDevice = OpenWithRetry(GetDeviceSettings());
    if (m_pDevice && !m_pDevice->m_bHasEFX)
        MXWarningOn("Audio",
                    "OpenAL has no effects extension (ALC_EXT_EFX): no low-pass filtering and no reverb");
    return m_pDevice != nullptr;
}

// Closes the device but keeps instances, records and the effects helper, so that ForceRestart can
// rebuild on them. Without a device it does nothing.
void MXOpenALLibraryWrapper::CloseDevice()
{
    if (!m_pDevice)
        return;
    // The OpenAL calls below act on the current context, so it has to be the one whose objects are
    // deleted.
    alcMakeContextCurrent(m_pDevice->m_pContext);
    // The sources go first: OpenAL refuses to delete a buffer that is still attached to a source.
    for (auto& instance : m_apInstances)
        instance->ForgetSources();
    if (m_pEffects)
        m_pEffects->ReleaseEffects();
    for (auto& record : m_apRecords)
        if (record->m_uBuffer)
        {
            alDeleteBuffers(1, &record->m_uBuffer);
            // A zero id makes GetBuffer build the buffer again on the next device. A stale id
            // would be returned as if it were still good.
            record->m_uBuffer = 0;
        }
    // Comes last, because the deletions above need the live context.
    m_pDevice.reset();
}

// Ends every sound without telling the playback manager, then gives up the device and all records.
// The destructor calls it too, so it must stand a second run, which finds empty lists and null
// pointers.
void MXOpenALLibraryWrapper::Shutdown()
{
    if (m_pDevice)
    {
        alcMakeContextCurrent(m_pDevice->m_pContext);
        for (auto& instance : m_apInstances)
            instance->Stop();
    }
    m_apInstances.clear();
    m_aulActive.clear();
    m_aulFree2D.clear();
    m_aulFree3D.clear();
    m_aulFreeStream.clear();
    // The reverb helper points at the effects helper and so goes before it. The effects helper
    // itself must last until CloseDevice has released its slots.
    m_pReverb.reset();
    CloseDevice();
    m_pEffects.reset();
    // Samples can live longer than this wrapper, so their links are cleared before the records are
    // freed. Otherwise a later WaveDataOf would read a deleted record.
    for (auto& record : m_apRecords)
        Unlink(*record);
    m_apRecords.clear();
    if (s_pActive == this)
        s_pActive = nullptr;
    MXAudioLibraryWrapperInterface::Shutdown();
}

bool MXOpenALLibraryWrapper::RenderLoopback(float* out, uint32_t frames)
{
    return m_pDevice && m_pDevice->Render(out, frames);
}

// A handle holds the instance index in its upper 16 bits and the instance's generation in its
// lower 16. With index 2 and generation 5 it is 0x00020005; once that sound ends the generation is
// 6 and the old handle is refused. While a restart is pending every handle is refused.
bool MXOpenALLibraryWrapper::IsValidHandle(uint32_t handle) const
{
    const uint32_t index = handle >> 16;
    return handle != 0 && !m_bRestartPending && index < m_apInstances.size() &&
           (handle & 0xFFFF) == m_apInstances[index]->m_uGeneration;
}

MXOpenALSoundInstance* MXOpenALLibraryWrapper::GetInstance(uint32_t handle) const
{
    return IsValidHandle(handle) ? m_apInstances[handle >> 16].get() : nullptr;
}

// Doppler counts as enabled when there is no audio interface to ask.
bool MXOpenALLibraryWrapper::IsDopplerEnabled() const
{
    MXAudioInterface* audio = MXAudioInterface::GetInstance();
    return audio ? audio->IsDopplerEnabled() : true;
}

// Restarts a lost device, or else retires ended sounds and refreshes the 3D sounds. A restart
// takes up the whole call, so polling resumes with the next one.
void MXOpenALLibraryWrapper::Update()
{
    // A failed restart waits for the audio process to replace this back end.
    if (m_bFailed)
        return;
    // A lost device is dealt with in this same call. The flag makes GetInstance answer null until
    // ForceRestart has a new device.
    if (m_pDevice && !m_bRestartPending && !m_pDevice->IsConnected())
        m_bRestartPending = true;
    if (m_bRestartPending)
    {
        ForceRestart();
        return;
    }
    if (!m_pDevice)
        return;
    // Opens the batch of changes that Process closes at the end of the pass. The early returns all
    // lie above this line, so a deferred batch is not left open.
    m_pDevice->Defer();
    // Walks by index because the playback manager is called from within the loop. If it starts or
    // stops sounds there, an iterator into the vector could become invalid.
    for (std::size_t i = 0; i < m_aulActive.size();)
    {
        const uint32_t handle = m_aulActive[i];
        MXOpenALSoundInstance* instance = GetInstance(handle);
        // An entry without a source, or a paused sound that is not a stream, is passed over and
        // stays in the list. Streams are polled even while held.
        if (instance && instance->m_uSource && (instance->m_bStream || !instance->m_bHeld))
        {
            if (!instance->PollPlaying())
            {
                // The entry that moves into this place is looked at next.
                m_aulActive.erase(m_aulActive.begin() + static_cast<std::ptrdiff_t>(i));
                // The handle has just been erased, and passing true spares a second search of the
                // list.
                OnSoundInstanceFinishedPlaying(handle, true);
                continue;
            }
            if (instance->m_p3D)
                instance->Update3D();
        }
        ++i;
    }
    ++m_ulUpdateCounter;
    m_pDevice->Process();
}

// Does nothing if the handle is not in the list, and keeps the order of the remaining entries.
void MXOpenALLibraryWrapper::RemoveActive(uint32_t handle)
{
    auto it = std::find(m_aulActive.begin(), m_aulActive.end(), handle);
    if (it != m_aulActive.end())
        m_aulActive.erase(it);
}

// The common end of a sound, whether it ran out, was stopped, was unloaded or could not survive a
// restart. It tells the playback manager, stops the instance and puts it back on the free list of
// its kind under a new handle.
void MXOpenALLibraryWrapper::OnSoundInstanceFinishedPlaying(uint32_t handle, bool alreadyRemoved)
{
    // The manager is told while the handle is still valid, so it can query the sound during the
    // call. After the generation changes below, the handle finds nothing.
    if (m_pPlaybackManager)
        m_pPlaybackManager->OnSoundInstanceFinishedPlaying(handle);
    if (!alreadyRemoved)
        RemoveActive(handle);
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!instance)
        return;
    instance->Stop();
    // Makes every copy of the old handle stale. The generation runs from 1 to 0xFFFF and then back
    // to 1; skipping 0 keeps the handle of instance 0 from becoming 0, which means no sound.
    instance->m_uGeneration = instance->m_uGeneration == 0xFFFF ? 1 : instance->m_uGeneration + 1;
    const uint32_t next = (handle & 0xFFFF0000u) | instance->m_uGeneration;
    (instance->m_bStream ? m_aulFreeStream : instance->m_p3D ? m_aulFree3D : m_aulFree2D).push_back(next);
}

// Adds one instance and puts its first handle on the free list of its kind. Instances are reused
// and stay in the array until Shutdown, because their index is part of the handle.
bool MXOpenALLibraryWrapper::CreateNewSound(eKind kind)
{
    if (!m_pDevice)
    {
        MXWarningOn("Audio", "OpenAL is not initialized");
        return false;
    }
    const uint32_t index = static_cast<uint32_t>(m_apInstances.size());
    // The index must fit into the upper 16 bits of the handle, which allows 65536 instances of all
    // kinds together.
    if (index > 0xFFFF)
    {
        MXWarningOn("Audio", "Too many sound instances");
        return false;
    }
    m_apInstances.push_back(
        std::make_unique<MXOpenALSoundInstance>(*this, kind == KIND_3D, kind == KIND_STREAM));
    // The 1 has to equal the generation a new instance starts with, or IsValidHandle would refuse
    // its first handle.
    const uint32_t handle = (index << 16) | 1u;
    (kind == KIND_STREAM ? m_aulFreeStream : kind == KIND_3D ? m_aulFree3D : m_aulFree2D).push_back(handle);
    return true;
}

// Returns the record's OpenAL buffer, making it on first need, so sounds of one sample share a
// buffer. It answers 0 without a device or when the data cannot be used; nothing is remembered
// about a failure, so the next call tries again.
uint32_t MXOpenALLibraryWrapper::GetBuffer(MXOpenALWaveData& data)
{
    if (data.m_uBuffer || !m_pDevice)
        return data.m_uBuffer;
    const tAudioWaveFormat& format = data.m_Format;
    const uint16_t tag = format.GetEffectiveTag();
    const bool mono = format.m_uChannels == 1, stereo = format.m_uChannels == 2;
    // Stays 0 for whatever no branch accepts, such as more than two channels, 24-bit PCM, or float
    // and MS ADPCM data on a device without the extension. The check further down then refuses the
    // data.
    ALenum alFormat = 0;
    uint32_t bytes = data.m_ulAudioBytes;
    int32_t blockAlignment = 0;
    if (tag == AUDIO_FORMAT_PCM && format.m_uBitsPerSample == 8 && (mono || stereo))
        alFormat = mono ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    else if (tag == AUDIO_FORMAT_PCM && format.m_uBitsPerSample == 16 && (mono || stereo))
        alFormat = mono ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    else if (tag == AUDIO_FORMAT_IEEE_FLOAT && format.m_uBitsPerSample == 32 && (mono || stereo) &&
             m_pDevice->m_bHasFloat32)
        alFormat = mono ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
    else if (tag == AUDIO_FORMAT_MSADPCM && (mono || stereo) && m_pDevice->m_bHasMSADPCM &&
             format.m_uBlockAlign && format.m_uSamples)
    {
        alFormat = mono ? AL_FORMAT_MONO_MSADPCM_SOFT : AL_FORMAT_STEREO_MSADPCM_SOFT;
        // OpenAL counts the block alignment in sample frames, while m_uBlockAlign counts bytes.
        blockAlignment = format.m_uSamples;
        // Drops an incomplete last block, since the size must be a whole number of blocks. With
        // 70-byte blocks, 1000 bytes become 980, which is 14 blocks.
        bytes -= bytes % format.m_uBlockAlign;
    }
    else if (tag == AUDIO_FORMAT_WMAUDIO2 || tag == AUDIO_FORMAT_WMAUDIO3)
    {
        MXWarningOn("Audio", "xWMA sound data cannot be decoded here");
        return 0;
    }
    if (!alFormat || bytes == 0 || format.m_ulSamplesPerSec == 0)
    {
        MXWarningOn("Audio",
                    "Could not create voice with format %i, sample rate %i, bits per sample %i, channels %i",
                    static_cast<int>(format.m_uFormatTag), static_cast<int>(format.m_ulSamplesPerSec),
                    static_cast<int>(format.m_uBitsPerSample), static_cast<int>(format.m_uChannels));
        return 0;
    }
    // Clears any older error, so that the check after alBufferData reports on this buffer alone.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // Must be set before alBufferData, which uses it to split the data into blocks.
    if (blockAlignment)
        alBufferi(buffer, AL_UNPACK_BLOCK_ALIGNMENT_SOFT, blockAlignment);
    alBufferData(buffer, alFormat, data.m_pAudioData, static_cast<ALsizei>(bytes),
                 static_cast<ALsizei>(format.m_ulSamplesPerSec));
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
        alDeleteBuffers(1, &buffer);
        MXWarningOn("Audio", "Error %#X creating a buffer for format %i", static_cast<unsigned>(error),
                    static_cast<int>(format.m_uFormatTag));
        return 0;
    }
    // A looped sound turns at the last counted frame, not after the last block's padding.
    const uint32_t blockFrames = blockAlignment ? bytes / format.m_uBlockAlign * format.m_uSamples : 0;
    // Applies to block-coded data whose counted length is shorter than its blocks. With 14 blocks
    // of 128 frames there are 1792 frames; a count of 1750 sets the loop to 0..1750 and leaves out
    // 42 frames of padding. If the points are refused, the buffer is still used and loops over its
    // full length.
    if (blockFrames && data.m_bHasFact && data.m_ulFactFrames > 0 && data.m_ulFactFrames < blockFrames &&
        m_pDevice->m_bHasLoopPoints)
    {
        const ALint points[2] = {0, static_cast<ALint>(data.m_ulFactFrames)};
        alBufferiv(buffer, AL_LOOP_POINTS_SOFT, points);
        if (alGetError() != AL_NO_ERROR)
            MXWarningOn("Audio", "The sample '%s' loops over the padding of its last block",
                        data.m_strSampleName.c_str());
    }
    data.m_uBuffer = buffer;
    return buffer;
}

// Shared by 2D and 3D plays: a null position means 2D. It answers 0 when nothing was started, and
// otherwise a handle that is good until the sound ends.
uint32_t MXOpenALLibraryWrapper::PlaySound(MXProjectData_Core_Raw_AudioSample* sample,
                                           const MXVector3* position, const MXSoundPlayParameters& params)
{
    if (!m_pDevice)
    {
        MXWarningOn("Audio", "OpenAL is not initialized");
        return 0;
    }
    if (!sample || m_bRestartPending)
        return 0;
    // A sample is loaded on its first play. LoadSample reports no result, so the link is looked up
    // again afterwards.
    if (!WaveDataOf(sample))
        LoadSample(sample);
    MXOpenALWaveData* data = WaveDataOf(sample);
    if (!data)
        return 0;
    // A reference, so that a handle pushed by CreateNewSound appears in this same list.
    std::vector<uint32_t>& free = position ? m_aulFree3D : m_aulFree2D;
    if (free.empty() && !CreateNewSound(position ? KIND_3D : KIND_2D))
        return 0;
    // The handle is read but stays on the free list until the sound has started. An early return
    // below thus leaves the instance available for the next play.
    const uint32_t handle = free.back();
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!instance)
        return 0;
    // Parameters and position are set before the start, so the sound does not begin with those of
    // the instance's previous use.
    instance->ApplyPlayParameters(params);
    if (position)
        instance->Set3DPosition(*position);
    if (!instance->StartSound(*data))
        return 0;
    m_aulActive.push_back(handle);
    free.pop_back();
    return handle;
}

uint32_t MXOpenALLibraryWrapper::PlaySound2D(MXProjectData_Core_Raw_AudioSample* sample,
                                             const MXSoundPlayParameters& params)
{
    return PlaySound(sample, nullptr, params);
}

uint32_t MXOpenALLibraryWrapper::PlaySound3D(MXProjectData_Core_Raw_AudioSample* sample,
                                             const MXVector3& position, const MXSoundPlayParameters& params)
{
    return PlaySound(sample, &position, params);
}

// Reserves a stream instance; the name is not used, and the data comes later through
// UpdateMusicStreamData. Until then the stream counts as playing and held, so IsFinished answers
// false and IsPaused answers true.
uint32_t MXOpenALLibraryWrapper::CreateMusicStream(const char*)
{
    if (!m_pDevice)
    {
        MXWarningOn("Audio", "OpenAL is not initialized");
        return 0;
    }
    if (m_aulFreeStream.empty() && !CreateNewSound(KIND_STREAM))
        return 0;
    const uint32_t handle = m_aulFreeStream.back();
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!instance)
        return 0;
    instance->m_bStream = true;
    instance->m_bPlaying = true;
    instance->m_bHeld = true;
    m_aulActive.push_back(handle);
    m_aulFreeStream.pop_back();
    return handle;
}

// Queues a piece of music in one of two forms. With a nonzero sample rate the data is raw stereo
// float samples; with zero it is a complete WAVE image that carries its own format.
bool MXOpenALLibraryWrapper::UpdateMusicStreamData(uint32_t handle, const void* data, uint32_t bytes,
                                                   bool restart, uint32_t sampleRate)
{
    if (!m_pDevice)
    {
        MXWarningOn("Audio", "OpenAL is not initialized");
        return false;
    }
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!data || !instance || !instance->m_bStream)
        return false;
    // A stereo float frame takes 2 * 4 = 8 bytes, and a trailing part of a frame is cut off: 1003
    // bytes become 1000.
    if (sampleRate != 0)
        return instance->AddStreamingBuffer(data, bytes - bytes % 8, AL_FORMAT_STEREO_FLOAT32, sampleRate,
                                            restart);
    // A WAVE image plays at its own rate (not rounded down to whole hundreds of Hz).
    MXOpenALWaveData record;
    if (!MXOpenALWaveHelper::GetWaveFormatFromMemory(static_cast<const uint8_t*>(data), bytes, &record))
        return false;
    const tAudioWaveFormat& format = record.m_Format;
    const uint16_t tag = format.GetEffectiveTag();
    ALenum alFormat = 0;
    if (tag == AUDIO_FORMAT_PCM && format.m_uBitsPerSample == 16 && format.m_uChannels <= 2)
        alFormat = format.m_uChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    else if (tag == AUDIO_FORMAT_IEEE_FLOAT && format.m_uBitsPerSample == 32 && format.m_uChannels <= 2)
        alFormat = format.m_uChannels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
    if (!alFormat || format.m_uBlockAlign == 0)
    {
        MXWarningOn("Audio",
                    "Could not create voice with format %i, sample rate %i, bits per sample %i, channels %i",
                    static_cast<int>(format.m_uFormatTag), static_cast<int>(format.m_ulSamplesPerSec),
                    static_cast<int>(format.m_uBitsPerSample), static_cast<int>(format.m_uChannels));
        return false;
    }
    // Here the frame size comes from the WAVE header, and an incomplete last frame is cut off in
    // the same way.
    return instance->AddStreamingBuffer(record.m_pAudioData,
                                        record.m_ulAudioBytes - record.m_ulAudioBytes % format.m_uBlockAlign,
                                        alFormat, format.m_ulSamplesPerSec, restart);
}

bool MXOpenALLibraryWrapper::FlushCurrentStreamData(uint32_t handle)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!instance || !instance->m_uSource || !instance->m_bStream)
        return false;
    instance->FlushStream();
    return true;
}

bool MXOpenALLibraryWrapper::IsStream(uint32_t handle)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    return instance && instance->m_bStream;
}

bool MXOpenALLibraryWrapper::Is3D(uint32_t handle)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    return instance && instance->m_p3D;
}

// Sends the whole listener state from the stored members. The setters keep their values even
// without a device, and ForceRestart calls this to bring a new device up to date.
void MXOpenALLibraryWrapper::ApplyListener()
{
    if (!m_pDevice)
        return;
    ALfloat position[3], velocity[3], orientation[6];
    ToAL(m_vListenerPosition, position);
    ToAL(m_vListenerVelocity, velocity);
    ToAL(m_vListenerFront, orientation);
    ToAL(m_vListenerTop, orientation + 3);
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_VELOCITY, velocity);
    alListenerfv(AL_ORIENTATION, orientation);
}

void MXOpenALLibraryWrapper::SetListenerVelocity(const MXVector3& velocity)
{
    m_vListenerVelocity = velocity;
    ApplyListener();
}

void MXOpenALLibraryWrapper::SetListenerOrientation(const MXVector3& front, const MXVector3& top)
{
    m_vListenerFront = front;
    m_vListenerTop = top;
    ApplyListener();
}

void MXOpenALLibraryWrapper::GetListenerOrientation(MXVector3& front, MXVector3& top)
{
    front = m_vListenerFront;
    top = m_vListenerTop;
}

// Besides moving the listener, marks the playing 3D sounds for a reset when the move is a jump
// rather than ordinary motion.
void MXOpenALLibraryWrapper::SetListenerPosition(const MXVector3& position)
{
    const MXVector3 d = position - m_vListenerPosition;
    // Compares squares and so needs no root. A move of (300, 300, 0) gives 180000 and resets; one
    // of exactly 400 units gives 160000 and does not.
    if (d.x * d.x + d.y * d.y + d.z * d.z > kListenerResetSquared)
        for (uint32_t handle : m_aulActive)
            if (MXOpenALSoundInstance* instance = GetInstance(handle); instance && instance->m_p3D)
                instance->m_p3D->m_bReset = true;
    m_vListenerPosition = position;
    ApplyListener();
}

// An unknown or outdated handle counts as finished, so a caller waiting for the end is not left
// waiting on a sound that is gone.
bool MXOpenALLibraryWrapper::IsFinished(uint32_t handle)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    return !instance || !instance->m_bPlaying;
}

float MXOpenALLibraryWrapper::GetVolume(uint32_t handle)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    return instance ? instance->m_fUserVolume : 0.0f;
}

bool MXOpenALLibraryWrapper::IsPaused(uint32_t handle)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    return instance && instance->m_bHeld;
}

bool MXOpenALLibraryWrapper::SetSkipForward(uint32_t handle, float fraction)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!instance)
        return false;
    // At least the last fifth of the sound is left to play. The value is just stored here and does
    // not move a sound that is already running.
    instance->m_fSkipForward = std::clamp(fraction, 0.0f, 0.8f);
    return true;
}

bool MXOpenALLibraryWrapper::SetVolume(uint32_t handle, float volume)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!instance)
        return false;
    instance->m_fUserVolume = volume;
    instance->ApplyVolume();
    return true;
}

bool MXOpenALLibraryWrapper::Set3DPosition(uint32_t handle, const MXVector3& position)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!instance)
        return false;
    instance->Set3DPosition(position);
    return true;
}

bool MXOpenALLibraryWrapper::SetLooping(uint32_t handle, bool loop)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!instance)
        return false;
    instance->m_bLoop = loop;
    // The flag is kept in any case, but a stream's source is not set to loop: OpenAL would repeat
    // the queued buffers and never report them as processed.
    if (instance->m_uSource && !instance->m_bStream)
        alSourcei(instance->m_uSource, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    return true;
}

bool MXOpenALLibraryWrapper::IsLooping(uint32_t handle)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    return instance && instance->m_bLoop;
}

// Refuses 2D sounds and streams, which have no 3D state. The new radii are applied at once instead
// of at the next Update.
bool MXOpenALLibraryWrapper::Set3DRadii(uint32_t handle, float innerRadius, float curveDistanceScaler)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!instance || !instance->m_p3D)
        return false;
    instance->m_p3D->m_fInnerRadius = innerRadius;
    instance->m_p3D->m_fCurveDistanceScaler = curveDistanceScaler;
    instance->Update3D();
    return true;
}

bool MXOpenALLibraryWrapper::SetPitch(uint32_t handle, float pitch)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!instance)
        return false;
    instance->SetPitch(pitch);
    return true;
}

float MXOpenALLibraryWrapper::GetPriority(uint32_t handle)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!instance)
        return 0.0f;
    float priority = instance->m_fPriority;
    std::vector<const MXProjectData_Core_Raw_AudioVolumeGroup*> passed;
    for (const auto* group = instance->m_pVolumeGroup; group; group = group->m_pParentGroup)
    {
        // A circular chain is reported by the ancestry test; here it only ends the walk.
        if (std::find(passed.begin(), passed.end(), group) != passed.end())
            break;
        passed.push_back(group);
        // Group priorities are percentages; values from 100 up count as 1, so a group can lower a
        // priority but not raise it.
        priority *= group->m_ucPriority >= 100 ? 1.0f : group->m_ucPriority / 100.0f;
    }
    return priority;
}

// Takes the same way out as a natural end: the playback manager is told and the handle becomes
// invalid.
bool MXOpenALLibraryWrapper::Stop(uint32_t handle)
{
    if (!IsValidHandle(handle))
        return false;
    OnSoundInstanceFinishedPlaying(handle, false);
    return true;
}

bool MXOpenALLibraryWrapper::Pause(uint32_t handle)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!instance)
        return false;
    instance->Pause();
    return true;
}

bool MXOpenALLibraryWrapper::Resume(uint32_t handle)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!instance)
        return false;
    instance->Resume();
    return true;
}

// A null group is refused, so this call can move a sound to another group but cannot take it out
// of its group.
bool MXOpenALLibraryWrapper::SetVolumeGroup(uint32_t handle, MXProjectData_Core_Raw_AudioVolumeGroup* group)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!instance || !group)
        return false;
    return instance->SetVolumeGroup(group);
}

MXProjectData_Core_Raw_AudioVolumeGroup* MXOpenALLibraryWrapper::GetVolumeGroup(uint32_t handle)
{
    MXOpenALSoundInstance* instance = GetInstance(handle);
    return instance ? instance->m_pVolumeGroup : nullptr;
}

// Sets each affected sound's own group again, so that it takes up the changed multipliers. A
// change in a parent group also reaches the sounds of the groups below it.
void MXOpenALLibraryWrapper::ReapplyGroup(MXProjectData_Core_Raw_AudioVolumeGroup* group)
{
    for (uint32_t handle : m_aulActive)
    {
        MXOpenALSoundInstance* instance = GetInstance(handle);
        if (instance && instance->m_pVolumeGroup &&
            MXProjectData_Core_Raw_AudioVolumeGroup::IsAffectedByChangeIn(instance->m_pVolumeGroup, group))
            instance->SetVolumeGroup(instance->m_pVolumeGroup);
    }
}

bool MXOpenALLibraryWrapper::SetVolumeGroupVolumeMultiplier(MXProjectData_Core_Raw_AudioVolumeGroup* group,
                                                            float value)
{
    if (!group)
        return false;
    // Stored before ReapplyGroup, which has the sounds read their group anew. The value stays with
    // the group, so it also holds when nothing is playing.
    group->m_fVolumeMultiplier = value;
    ReapplyGroup(group);
    return true;
}

bool MXOpenALLibraryWrapper::SetVolumeGroupUserMultiplier(MXProjectData_Core_Raw_AudioVolumeGroup* group,
                                                          float value)
{
    if (!group)
        return false;
    group->m_fVolumeUserMultiplier = value;
    ReapplyGroup(group);
    return true;
}

void MXOpenALLibraryWrapper::GetSoundDebugInfo(MXSoundDebugInfo& out, uint32_t handle)
{
    out = {};
    MXOpenALSoundInstance* instance = GetInstance(handle);
    if (!instance)
    {
        out.m_strText = "not initialized";
        return;
    }
    auto it = std::find(m_aulActive.begin(), m_aulActive.end(), handle);
    // Positions count from 1, so the first entry of the active list answers 1.
    out.m_ulListPosition =
        static_cast<uint32_t>(it == m_aulActive.end() ? m_aulActive.size() : (it - m_aulActive.begin()) + 1);
    out.m_pVolumeGroup = instance->m_pVolumeGroup;
    out.m_fUserVolume = instance->m_fUserVolume;
    out.m_fPitch = instance->m_fPitch;
    out.m_fEffectiveVolume = instance->GetVoiceVolume();
    out.m_strText = instance->m_p3D ? "Unnamed3D" : "Unnamed2D";
    if (instance->m_pCurrentData && !instance->m_bStream)
    {
        const std::string& name = instance->m_pCurrentData->m_strSampleName;
        out.m_strText = name.empty() ? "Unnamed(Speech?)" : name;
    }
    // Comes after the naming above and replaces it, because a sound without a source has no offset
    // or queue to read.
    if (!instance->m_uSource)
        out.m_strText = "No OpenAL source!";
    else
    {
        ALfloat seconds = 0.0f;
        alGetSourcef(instance->m_uSource, AL_SEC_OFFSET, &seconds);
        out.m_fSecondsPlayed = seconds;
        ALint queued = 0;
        alGetSourcei(instance->m_uSource, AL_BUFFERS_QUEUED, &queued);
        out.m_ulBuffersQueued = static_cast<uint32_t>(queued);
    }
    if (instance->m_p3D)
    {
        out.m_vPosition = instance->m_p3D->m_vTarget;
        out.m_fZeroRadius = instance->m_p3D->m_fCurveDistanceScaler;
        out.m_fInnerRadius = instance->m_p3D->m_fInnerRadius;
        out.m_bMutedByDistance = instance->m_p3D->m_bMuted;
    }
    out.m_b3D = instance->m_p3D != nullptr;
    out.m_bLoop = instance->m_bLoop;
    out.m_bPlaying = instance->m_bPlaying;
}

MXReverbHelper* MXOpenALLibraryWrapper::GetReverbHelper()
{
    return m_pReverb.get();
}

MXEffectsHelper* MXOpenALLibraryWrapper::GetEffectsHelper()
{
    return m_pEffects.get();
}

// Builds the wave record of a sample from its playback data or, failing that, from its cooked
// payload, and links the two. No OpenAL buffer is made here; GetBuffer does that when one is
// needed. On failure no record is kept, so the sample can be loaded again later.
void MXOpenALLibraryWrapper::LoadSample(MXProjectData_Core_Raw_AudioSample* sample)
{
    if (!sample)
    {
        MXWarningOn("Audio", "No sample data object provided");
        return;
    }
    if (WaveDataOf(sample))
    {
        MXWarningOn("Audio", "Sound '%s' already loaded!", sample->m_strName.c_str());
        return;
    }
    auto record = std::make_unique<MXOpenALWaveData>();
    record->m_pSample = sample;
    bool parsed = false;
    if (sample->m_pPlayback && sample->m_pPlayback->m_pData)
    {
        const MXArray<uint8_t>& bytes = *sample->m_pPlayback->m_pData;
        parsed = MXOpenALWaveHelper::GetWaveFormatFromMemory(bytes.data(), bytes.size(), record.get());
    }
    auto* payload = static_cast<MXProjectData_Core_Raw_AudioSample_Payload*>(sample->m_pPayloadData);
    if (!parsed && !payload)
    {
        if (sample->m_ulLocalIndex == 0xFFFFFFFF)
            MXFatal("AudioSample reference encountered that wasn't checked in: '%s'",
                    sample->m_strName.c_str());
        // The cooked part arrives through the binder later; the next play tries again.
        if (auto* resource = static_cast<MXResource*>(sample->m_pRunResource);
            resource && resource->GetOwner())
            resource->GetOwner()->RequestResourceLoad(resource, false, true, false);
    }
    if (!parsed && payload)
    {
        // Resets the record after the failed first attempt, before the payload is parsed into it.
        record->Release();
        parsed = MXOpenALWaveHelper::GetWaveFormatFromMemory(payload->m_aData.data(), payload->m_aData.size(),
                                                             record.get());
    }
    if (!parsed)
    {
        MXWarningOn("Audio", "Cannot CreateSound from Sample '%s'", sample->m_strName.c_str());
        return;
    }
    // A copy of the sound bytes: the record outlives the sample's own bytes if it has to.
    record->m_aAudioCopy.assign(record->m_pAudioData, record->m_pAudioData + record->m_ulAudioBytes);
    // The parsed pointer led into the sample's bytes. It has to lead to the copy from now on,
    // because GetBuffer reads it again after a device restart.
    record->m_pAudioData = record->m_aAudioCopy.data();
    record->m_strSampleName = sample->m_strName;
    // The sample gets a plain pointer, while m_apRecords owns the record. The record stays at its
    // address when the vector grows, since only the unique_ptr moves.
    sample->m_pReserved = record.get();
    m_apRecords.push_back(std::move(record));
}

// Ends every sound that plays the sample, then deletes its buffer, link and record. The sample
// must not be null and must have been loaded; otherwise there is just a warning.
void MXOpenALLibraryWrapper::UnloadSample(MXProjectData_Core_Raw_AudioSample* sample)
{
    if (!sample)
    {
        MXWarningOn("Audio", "No sample data object provided");
        return;
    }
    MXOpenALWaveData* data = WaveDataOf(sample);
    auto owned = std::find_if(m_apRecords.begin(), m_apRecords.end(),
                              [data](const auto& r) { return r.get() == data; });
    if (!data || owned == m_apRecords.end())
    {
        MXWarningOn("Audio", "Sound '%s' already unloaded!", sample->m_strName.c_str());
        return;
    }
    // The sounds must end before the buffer goes, as OpenAL does not delete a buffer in use and
    // the instances point at the record.
    for (std::size_t i = 0; i < m_aulActive.size();)
    {
        const uint32_t handle = m_aulActive[i];
        MXOpenALSoundInstance* instance = GetInstance(handle);
        if (instance && instance->m_pCurrentData == data)
        {
            m_aulActive.erase(m_aulActive.begin() + static_cast<std::ptrdiff_t>(i));
            OnSoundInstanceFinishedPlaying(handle, true);
            continue;
        }
        ++i;
    }
    if (data->m_uBuffer && m_pDevice)
        alDeleteBuffers(1, &data->m_uBuffer);
    // Cleared before the record is erased, so that the next play finds no link and loads the
    // sample afresh.
    sample->m_pReserved = nullptr;
    m_apRecords.erase(owned);
}

bool MXOpenALLibraryWrapper::IsSampleLoaded(MXProjectData_Core_Raw_AudioSample* sample)
{
    return WaveDataOf(sample) != nullptr;
}

// Replaces the device and rebuilds what depended on it. Looped sounds and streams keep their
// handles, while other sounds are reported as finished. Update calls it for a lost device, but it
// can also be called with a working one.
bool MXOpenALLibraryWrapper::ForceRestart()
{
    // With a restart pending it goes on even without a device; otherwise there is nothing to
    // restart.
    if (!m_pDevice && !m_bRestartPending)
    {
        MXWarningOn("Audio", "OpenAL is not initialized");
        return false;
    }
    CloseDevice();
    if (!OpenDevice())
    {
        MXWarningOn("Audio", "The audio device could not be opened again; audio stays silent");
        // Makes Update return at once, so the device search is not repeated on every call.
        m_bFailed = true;
        return false;
    }
    ApplyListener();
    // Done before any sound starts again, so that the effect slots exist on the new device by
    // then.
    m_pEffects->RebuildEffects(m_pDevice.get());
    // Every buffer died with the old device.
    for (auto& record : m_apRecords)
        GetBuffer(*record);
    // Must be cleared before the loop. While it is set GetInstance answers null, and every active
    // sound would be dropped without being reported or recycled.
    m_bRestartPending = false;
    for (std::size_t i = 0; i < m_aulActive.size();)
    {
        const uint32_t handle = m_aulActive[i];
        MXOpenALSoundInstance* instance = GetInstance(handle);
        if (!instance)
        {
            // Not ours to report: the front end never knew it.
            m_aulActive.erase(m_aulActive.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A sound that plays once is ended rather than begun again from its start.
        if (!instance->m_bLoop && !instance->m_bStream)
        {
            m_aulActive.erase(m_aulActive.begin() + static_cast<std::ptrdiff_t>(i));
            OnSoundInstanceFinishedPlaying(handle, true);
            continue;
        }
        if (instance->m_bLoop && instance->m_pCurrentData && !instance->m_bStream)
        {
            MXOpenALWaveData* data = instance->m_pCurrentData;
            // A looped sound starts again on a new source under its old handle, so its owner
            // notices no change. If the start fails, it is ended like the others.
            if (!instance->StartSound(*data))
            {
                m_aulActive.erase(m_aulActive.begin() + static_cast<std::ptrdiff_t>(i));
                OnSoundInstanceFinishedPlaying(handle, true);
                continue;
            }
        }
        ++i;
    }
    m_bFailed = false;
    return true;
}
