// Writes short Ogg movies: Theora pictures made by a callback and a Vorbis sine tone. The data builder
// makes the sample movie with it; tests make clips of known content.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct tVideoClipSpec
{
    uint32_t m_ulWidth = 160;  // even, 16 to 4096
    uint32_t m_ulHeight = 120; // even, 16 to 4096
    uint32_t m_ulFrames = 30;
    uint32_t m_ulFramesPerSecond = 30;
    int32_t m_iQuality = 48;         // Theora's 0 to 63
    float m_fToneFrequency = 440.0f; // Hz; 0: no sound stream
    float m_fToneAmplitude = 0.25f;
    uint32_t m_ulSampleRate = 44100;
    uint32_t m_ulChannels = 2; // 1 to 6
};

// Fills rows of width x 3 bytes (RGB, top row first) for one frame.
using tVideoFrameMaker = std::function<void(uint32_t frameIndex, uint8_t* rgb)>;

// False with the reason in error for a spec out of range or an encoder failure.
bool MXEncodeVideoClip(const tVideoClipSpec& spec, const tVideoFrameMaker& makeFrame,
                       std::vector<uint8_t>& out, std::string& error);

// The sample movie's pictures: a colour gradient with a white bar sweeping across once over the frames.
void MXMakeSampleVideoFrame(uint32_t frameIndex, uint32_t frameCount, uint32_t width, uint32_t height,
                            uint8_t* rgb);
