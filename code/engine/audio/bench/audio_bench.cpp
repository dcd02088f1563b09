// The back end's per-frame cost beside the same OpenAL calls made directly, on the loopback device:
// Update with 64 playing 3D sounds, and starting and stopping 1,000 sounds. The direct loops are the
// floor: the ratio is what the back end's bookkeeping and curves add.
#include "Audio/MXAudioProcess.h"
#include "Audio/MXOpenALLibraryWrapper.h"
#include "Audio/MXOpenALWaveData.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Foundation/MXSharedMemoryPtr.h"
#include "Framework/MXTime.h"
#include "MXOpenALDevice.h"
#include "WaveImages.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The state shared by the benchmarks: its own clock, the audio process and one tone sample in
// memory. The clock cell and the sample hold pointers into this object, so it must stay at one
// address while the process lives.
struct tAudio
{
    tTimeData m_Time{};
    MXSharedMemoryPtr<tTimeData> m_TimeCell{tTimeData::kCellTypeKey, tTimeData::kCellGroupKey};
    std::unique_ptr<MXAudioProcess> m_pProcess;
    MXProjectData_Core_Raw_AudioSample m_Sample;
    MXProjectData_Core_Raw_AudioSample_Payload m_Payload;

    tAudio()
    {
        MXTime::InitTimeData(m_Time);
        m_Time.m_fTotal = 1.0f;
        m_TimeCell.Set(&m_Time);
        MXOpenALLibraryWrapper::SetDeviceSettings({true, 44100, false});
        m_pProcess = std::make_unique<MXAudioProcess>();
        const std::vector<uint8_t> bytes = wavetest::MakeTone(22050, 1, 1.0f);
        m_Payload.m_aData.resize(bytes.size());
        std::copy(bytes.begin(), bytes.end(), m_Payload.m_aData.begin());
        m_Sample.m_strName = "bench";
        m_Sample.m_pPayloadData = &m_Payload;
    }
    ~tAudio()
    {
        // Members die in reverse order of declaration, which would take the sample and its payload
        // before the process. Ending the process here first keeps both, and the clock, valid until
        // it is gone.
        m_pProcess.reset();
        m_TimeCell.Set(nullptr);
    }
    MXOpenALLibraryWrapper* OpenAL()
    {
        return static_cast<MXOpenALLibraryWrapper*>(m_pProcess->GetLibraryWrapper());
    }
};

// One object serves the whole program, built at the first call, so its start-up cost falls into a
// benchmark's set-up and not into its timed loop.
tAudio& Audio()
{
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    static tAudio s_Audio;
    return s_Audio;
}

void BM_Update64Sounds3D(benchmark::State& state)
{
    tAudio& audio = Audio();
    MXSoundPlayParameters params;
    // Looping keeps the sounds playing however many iterations run; one that ended would drop out
    // of the measured work.
    params.m_bLoop = true;
    std::vector<uint32_t> handles;
    for (int i = 0; i < 64; ++i)
        handles.push_back(audio.OpenAL()->PlaySound3D(&audio.m_Sample, {100.0f * i, 50.0f, 0.0f}, params));
    float t = 0.0f;
    // Only this loop is timed. Each pass stands for one frame at 60 Hz: the clock moves, every
    // sound shifts by up to 30 units around its start, then Update runs once.
    for (auto _ : state)
    {
        t += 1.0f / 60.0f;
        audio.m_Time.m_fTotal += 1.0f / 60.0f;
        for (std::size_t i = 0; i < handles.size(); ++i)
            audio.OpenAL()->Set3DPosition(handles[i], {100.0f * i + 30.0f * std::sin(t), 50.0f, 0.0f});
        audio.OpenAL()->Update();
    }
    // The audio process is shared, so sounds left playing would add to the work of the next
    // benchmark.
    for (uint32_t handle : handles)
        audio.OpenAL()->Stop(handle);
}
BENCHMARK(BM_Update64Sounds3D);

// The floor: per sound what the 3D update hands OpenAL (state poll, position, gain, pitch, filter) in one
// deferred batch.
void BM_Update64Sounds3D_DirectOpenAL(benchmark::State& state)
{
    tAudio& audio = Audio();
    MXOpenALDevice* device = audio.OpenAL()->GetDevice();
    MXOpenALWaveData data;
    MXOpenALWaveHelper::GetWaveFormatFromMemory(audio.m_Payload.m_aData.data(),
                                                audio.m_Payload.m_aData.size(), &data);
    const ALuint buffer = audio.OpenAL()->GetBuffer(data);
    std::vector<ALuint> sources;
    for (int i = 0; i < 64; ++i)
    {
        const ALuint source = device->AcquireSource();
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        alSourcePlay(source);
        sources.push_back(source);
    }
    float t = 0.0f;
    for (auto _ : state)
    {
        t += 1.0f / 60.0f;
        device->Defer();
        for (std::size_t i = 0; i < sources.size(); ++i)
        {
            ALint playing = 0;
            alGetSourcei(sources[i], AL_SOURCE_STATE, &playing);
            const float x = 100.0f * i + 30.0f * std::sin(t);
            // The 50 units of offset enter the distance as 2500 = 50 * 50. For i = 10 at sin(t) =
            // 0, x is 1000, d about 1001.2 and the gain about 0.95. The farthest source stays
            // under 6,331 units, so the clamp at 0 is not reached here.
            const float d = std::sqrt(x * x + 2500.0f);
            alSource3f(sources[i], AL_POSITION, x, 0.0f, -50.0f);
            alSourcef(sources[i], AL_GAIN, std::max(0.0f, 1.0f - d / 20000.0f));
            alSourcef(sources[i], AL_PITCH, 1.0f);
            device->SetDirectLowPass(sources[i], 1.0f);
        }
        device->Process();
        benchmark::DoNotOptimize(sources.data());
    }
    // Sources go back before the buffer is deleted: OpenAL refuses to delete a buffer that is
    // still attached to a source.
    for (ALuint source : sources)
        device->ReleaseSource(source);
    alDeleteBuffers(1, &buffer);
}
BENCHMARK(BM_Update64Sounds3D_DirectOpenAL);

void BM_StartStop1000Sounds(benchmark::State& state)
{
    tAudio& audio = Audio();
    MXSoundPlayParameters params;
    // 1,000 sounds in 20 waves of 50 at once: well inside the device's source limit.
    std::vector<uint32_t> handles(50);
    // The clock stands still and Update is not called, so the figure covers starting and stopping
    // alone.
    for (auto _ : state)
        for (int wave = 0; wave < 20; ++wave)
        {
            for (uint32_t& handle : handles)
                handle = audio.OpenAL()->PlaySound2D(&audio.m_Sample, params);
            for (uint32_t handle : handles)
                audio.OpenAL()->Stop(handle);
        }
    // 20 waves of 50 make 1,000 sounds per iteration, so the reported rate is sounds per second.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StartStop1000Sounds);

// The floor: the same sources made to play the buffer and stopped again.
void BM_StartStop1000Sounds_DirectOpenAL(benchmark::State& state)
{
    tAudio& audio = Audio();
    MXOpenALDevice* device = audio.OpenAL()->GetDevice();
    MXOpenALWaveData data;
    MXOpenALWaveHelper::GetWaveFormatFromMemory(audio.m_Payload.m_aData.data(),
                                                audio.m_Payload.m_aData.size(), &data);
    const ALuint buffer = audio.OpenAL()->GetBuffer(data);
    std::vector<ALuint> sources(50);
    for (auto _ : state)
        for (int wave = 0; wave < 20; ++wave)
        {
            for (ALuint& source : sources)
            {
                source = device->AcquireSource();
                alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
                alSourcef(source, AL_GAIN, 1.0f);
                alSourcePlay(source);
            }
            // Every source is returned within its wave, so at most 50 are held at once and all are
            // back before the buffer is deleted below.
            for (ALuint source : sources)
                device->ReleaseSource(source);
        }
    state.SetItemsProcessed(state.iterations() * 1000);
    alDeleteBuffers(1, &buffer);
}
BENCHMARK(BM_StartStop1000Sounds_DirectOpenAL);
} // namespace
