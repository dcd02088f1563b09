// Decoded movie sound fed into a stream of the back end: samples gather in a ring of 64 buffers and a
// buffer is handed over while fewer than 32 are queued, so a buffer is never refilled while it may play.
#pragma once

#include "Audio/MXAudioLibraryWrapperInterface.h"

#include <array>
#include <memory>
#include <vector>

class MXOpenALAudioStream final : public MXAudioStreamInterface
{
public:
    static constexpr uint32_t kRingSize = 64;
    static constexpr uint32_t kMaxQueued = 32;

    MXOpenALAudioStream(MXAudioLibraryWrapperInterface* backEnd, uint32_t sampleRate);
    // Stops the stream.
    ~MXOpenALAudioStream() override;
    void AddSamples(const float* samples, uint32_t count) override;
    uint32_t GetHandle() const { return m_ulHandle; }
    // Samples held back, not yet handed to the back end.
    size_t GetPendingSampleCount() const { return m_aBuffers[m_ulCurrent].size(); }

private:
    float m_fVolume = 1.0f;
    uint32_t m_ulSampleRate;
    // Null once the back end is gone: the stream then drops what it is fed.
    MXAudioLibraryWrapperInterface* BackEnd() const;

    MXAudioLibraryWrapperInterface* m_pBackEnd;
    std::weak_ptr<const void> m_pBackEndLifetime;
    uint32_t m_ulHandle = 0;
    std::array<std::vector<float>, kRingSize> m_aBuffers;
    uint32_t m_ulCurrent = 0;
};
