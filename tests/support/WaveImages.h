// WAVE images written byte by byte for the tests and benchmarks that play or import sound.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace wavetest
{
// Low byte first, as RIFF requires; bits above the low 16 are dropped, so 0x12345 is written as
// 0x45, 0x23.
inline void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A 16-bit PCM WAVE of a sine tone.
inline std::vector<uint8_t> MakeTone(uint32_t rate, uint16_t channels, float seconds,
                                     float frequency = 440.0f, float amplitude = 0.5f)
{
    // A fractional frame is cut off: 44100 Hz for 0.5 s gives 22050 frames, in stereo 88200 data
    // bytes.
    const uint32_t frames = static_cast<uint32_t>(rate * seconds);
    const uint32_t dataBytes = frames * channels * 2;
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Counts what follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data chunk's
    // header, then the samples.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * 2);
    Put16(out, channels * 2);
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
    {
        // Keep amplitude within 1: a product beyond the int16_t range makes the cast undefined.
        const auto value =
            static_cast<int16_t>(32767.0f * amplitude * std::sin(6.2831853f * frequency * i / rate));
        for (uint16_t c = 0; c < channels; ++c)
            Put16(out, static_cast<uint16_t>(value));
    }
    return out;
}
} // namespace wavetest
