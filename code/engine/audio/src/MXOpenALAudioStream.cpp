/*
 * Passes float samples on to a music stream of the back end. AddSamples gathers them in the
 * current buffer of a ring, hands that buffer over when the queue has room and moves to the next
 * one.
 */
#include "MXOpenALAudioStream.h"

#include "Audio/MXOpenALLibraryWrapper.h"
#include "MXOpenALSoundInstance.h"

MXOpenALAudioStream::MXOpenALAudioStream(MXAudioLibraryWrapperInterface* backEnd, uint32_t sampleRate)
    : m_ulSampleRate(sampleRate), m_pBackEnd(backEnd)
{
    (void)m_fVolume;
    if (backEnd)
        m_pBackEndLifetime = backEnd->GetLifetime();
    m_ulHandle = backEnd ? backEnd->CreateMusicStream("STREAM") : 0;
}

MXOpenALAudioStream::~MXOpenALAudioStream()
{
    if (MXAudioLibraryWrapperInterface* backEnd = BackEnd(); backEnd && m_ulHandle)
        backEnd->Stop(m_ulHandle);
}

MXAudioLibraryWrapperInterface* MXOpenALAudioStream::BackEnd() const
{
    return m_pBackEndLifetime.expired() ? nullptr : m_pBackEnd;
}

void MXOpenALAudioStream::AddSamples(const float* samples, uint32_t count)
{
    // A dummy back end fails this cast, so it counts as no device.
    auto* openAL = dynamic_cast<MXOpenALLibraryWrapper*>(BackEnd());
    MXOpenALSoundInstance* instance = openAL && m_ulHandle ? openAL->GetInstance(m_ulHandle) : nullptr;
    // Without a device nothing would ever drain the ring: the samples are dropped.
    if (!instance)
        return;
    std::vector<float>& buffer = m_aBuffers[m_ulCurrent];
    buffer.insert(buffer.end(), samples, samples + count);
    if (instance->m_uSource)
    {
        instance->PollPlaying();
        ALint queued = 0;
        alGetSourcei(instance->m_uSource, AL_BUFFERS_QUEUED, &queued);
        // The samples stay in the current buffer and leave with later ones: 1024 held back plus
        // 1024 new make one buffer of 2048 samples, or 8192 bytes.
        if (queued >= static_cast<ALint>(kMaxQueued))
            return;
    }
    openAL->UpdateMusicStreamData(m_ulHandle, buffer.data(),
                                  static_cast<uint32_t>(buffer.size() * sizeof(float)), false,
                                  m_ulSampleRate);
    m_ulCurrent = (m_ulCurrent + 1) % kRingSize;
    m_aBuffers[m_ulCurrent].clear();
}
