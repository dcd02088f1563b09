// A loopback audio process for the tests: the real OpenAL back end rendering to memory, a frame clock the
// test drives, and WAVE images synthesised here.
#pragma once

#include "Audio/MXAudioProcess.h"
#include "Audio/MXOpenALLibraryWrapper.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Audio/MXSoundPlaybackManager.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace audiotest
{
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
    const uint32_t frames = static_cast<uint32_t>(rate * seconds);
    const uint32_t dataBytes = frames * channels * 2;
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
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
        const auto value =
            static_cast<int16_t>(32767.0f * amplitude * std::sin(6.2831853f * frequency * i / rate));
        for (uint16_t c = 0; c < channels; ++c)
            Put16(out, static_cast<uint16_t>(value));
    }
    return out;
}

struct tSample
{
    MXProjectData_Core_Raw_AudioSample m_Sample;
    MXProjectData_Core_Raw_AudioSample_Payload m_Payload;

    explicit tSample(std::vector<uint8_t> bytes, const char* name = "tone")
    {
        m_Sample.m_strName = name;
        m_Payload.m_aData.resize(bytes.size());
        std::copy(bytes.begin(), bytes.end(), m_Payload.m_aData.begin());
        m_Sample.m_pPayloadData = &m_Payload;
    }
};

// An entry with one variation of the sample.
struct tEntry
{
    MXProjectData_Core_Raw_AudioSoundVariation m_Variation;
    MXProjectData_Core_Raw_AudioSoundVariationList m_List;
    MXProjectData_Core_Raw_AudioSoundEntry m_Entry;

    tEntry(MXProjectData_Core_Raw_AudioSample* sample, bool loop = false, const char* name = "entry")
    {
        m_Variation.m_pSample = sample;
        m_List.m_apVariations.push_back(&m_Variation);
        m_Entry.m_pVariationList = &m_List;
        m_Entry.m_bLoop = loop;
        m_Entry.m_strName = name;
        m_List.m_strName = std::string(name) + "_list";
    }
};

struct tLevels
{
    float m_fLeft = 0.0f;
    float m_fRight = 0.0f;
    float m_fMaxStep = 0.0f; // largest change between neighbouring samples of a channel
    float Peak() const { return std::max(m_fLeft, m_fRight); }
};

class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!MXReflectionInterface::GetInstance())
            MXReflectionInterface::DoOneTimeInit();
        MXTime::InitTimeData(m_Time);
        m_Time.m_fTotal = 1.0f;
        m_TimeCell.Set(&m_Time);
        MXOpenALLibraryWrapper::SetDeviceSettings({true, 44100, false});
        m_pProcess = std::make_unique<MXAudioProcess>();
        ASSERT_NE(OpenAL(), nullptr) << "the loopback device did not open";
    }
    void TearDown() override
    {
        m_pProcess.reset();
        MXOpenALLibraryWrapper::SetDeviceSettings({});
        m_TimeCell.Set(nullptr);
    }

    MXOpenALLibraryWrapper* OpenAL() const
    {
        return dynamic_cast<MXOpenALLibraryWrapper*>(m_pProcess->GetLibraryWrapper());
    }
    MXSoundPlaybackManager* Playback() const { return m_pProcess->GetPlaybackManager(); }

    // Advances the clock and runs one audio update.
    void Frame(float seconds = 1.0f / 60.0f)
    {
        m_Time.m_fTotal += seconds;
        m_pProcess->Update();
    }

    // Renders that many frames and measures them.
    tLevels Render(uint32_t frames)
    {
        std::vector<float> buffer(frames * 2);
        tLevels levels;
        if (!OpenAL() || !OpenAL()->RenderLoopback(buffer.data(), frames))
            return levels;
        for (uint32_t i = 0; i < frames; ++i)
        {
            levels.m_fLeft = std::max(levels.m_fLeft, std::fabs(buffer[2 * i]));
            levels.m_fRight = std::max(levels.m_fRight, std::fabs(buffer[2 * i + 1]));
            if (i > 0)
                levels.m_fMaxStep = std::max({levels.m_fMaxStep, std::fabs(buffer[2 * i] - m_fLastLeft),
                                              std::fabs(buffer[2 * i + 1] - m_fLastRight)});
            m_fLastLeft = buffer[2 * i];
            m_fLastRight = buffer[2 * i + 1];
        }
        return levels;
    }

    tTimeData m_Time{};
    MXSharedMemoryPtr<tTimeData> m_TimeCell{tTimeData::kCellTypeKey, tTimeData::kCellGroupKey};
    std::unique_ptr<MXAudioProcess> m_pProcess;
    float m_fLastLeft = 0.0f;
    float m_fLastRight = 0.0f;
};
} // namespace audiotest
