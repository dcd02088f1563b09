// A loopback audio process for the tests: the real OpenAL back end rendering to memory, a frame clock the
// test drives, and WAVE images synthesised here.
#pragma once

#include "Audio/MXAudioProcess.h"
#include "Audio/MXOpenALLibraryWrapper.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Audio/MXSoundPlaybackManager.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXTime.h"
#include "WaveImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace audiotest
{
using wavetest::MakeTone;

// Sample and payload in one object, linked by address. Do not copy it: the copy's sample would
// still point to the payload of the source.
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

    // Links entry, list and variation by address, so this object must stay in place too, and the
    // sample passed in must outlive its use.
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

// Peak absolute amplitudes per channel. All zero means silence, or that nothing could be rendered.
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
        // Another suite's framework may have published its clock: it is back afterwards.
        m_pClockBefore = m_TimeCell.Get();
        // The clock and the device settings have to be in place before the process is built,
        // because its back end opens the device with them.
        m_TimeCell.Set(&m_Time);
        MXOpenALLibraryWrapper::SetDeviceSettings({true, 44100, false});
        m_pProcess = std::make_unique<MXAudioProcess>();
        ASSERT_NE(OpenAL(), nullptr) << "the loopback device did not open";
    }
    void TearDown() override
    {
        // The process goes first, while the clock it reads and its settings are still the test's
        // own.
        m_pProcess.reset();
        MXOpenALLibraryWrapper::SetDeviceSettings({});
        m_TimeCell.Set(m_pClockBefore);
    }

    // Null once the silent back end has taken over. Ask again after each Frame that may restart
    // the device instead of keeping the pointer.
    MXOpenALLibraryWrapper* OpenAL() const
    {
        return dynamic_cast<MXOpenALLibraryWrapper*>(m_pProcess->GetLibraryWrapper());
    }
    MXSoundPlaybackManager* Playback() const { return m_pProcess->GetPlaybackManager(); }

    // Advances the clock and runs one audio update.
    void Frame(float seconds = 1.0f / 60.0f)
    {
        // The cell points to m_Time, so this moves the clock the engine reads. It renders nothing,
        // just as Render leaves the clock alone; a test has to advance both.
        m_Time.m_fTotal += seconds;
        m_pProcess->Update();
    }

    // Renders that many frames and measures them.
    tLevels Render(uint32_t frames)
    {
        // Interleaved stereo: frame i has its left value at 2 * i and its right one at 2 * i + 1.
        std::vector<float> buffer(frames * 2);
        tLevels levels;
        if (!OpenAL() || !OpenAL()->RenderLoopback(buffer.data(), frames))
            return levels;
        for (uint32_t i = 0; i < frames; ++i)
        {
            levels.m_fLeft = std::max(levels.m_fLeft, std::fabs(buffer[2 * i]));
            levels.m_fRight = std::max(levels.m_fRight, std::fabs(buffer[2 * i + 1]));
            // The first frame is left out, so a jump between two Render calls is not measured.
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
    tTimeData* m_pClockBefore = nullptr;
    std::unique_ptr<MXAudioProcess> m_pProcess;
    float m_fLastLeft = 0.0f;
    float m_fLastRight = 0.0f;
};
} // namespace audiotest
