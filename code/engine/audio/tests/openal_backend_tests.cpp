// The OpenAL back end on the loopback device: sounds are really mixed, their ends are found by polling,
// handles go stale, a lost device is restarted (loops and streams survive, one-shots end) and a failed
// restart leaves the program silent but running.
#include "Audio/MXAudioPlayers.h"
#include "Audio/MXOpenALWaveData.h"
#include "AudioTestSupport.h"
#include "MXOpenALAudioStream.h"
#include "MXOpenALEffects.h"
#include "MXOpenALSoundInstance.h"
#include "TestLog.h"

#include <AL/al.h>
#include <AL/alext.h>

using namespace audiotest;

namespace
{
// An empty subclass that gives these tests their own suite name.
class OpenALBackEnd : public AudioTest
{
};
} // namespace

TEST_F(OpenALBackEnd, A2DSoundIsRenderedAndReportsItsEnd)
{
    tSample sample(MakeTone(22050, 1, 0.1f));
    tEntry entry(&sample.m_Sample);
    const uint64_t owner = 7;
    const uint32_t playId = Playback()->PlaySoundBySoundDesc(&entry.m_Entry, owner, nullptr, nullptr, false);
    ASSERT_GE(playId, 1u);
    ASSERT_LT(playId, MXSoundPlaybackManager::kPlayRefused);
    const uint32_t handle = Playback()->FindSoundHandle(playId);
    ASSERT_NE(handle, 0u);
    EXPECT_FALSE(OpenAL()->IsFinished(handle));
    const tLevels playing = Render(2048);
    EXPECT_GT(playing.m_fLeft, 0.2f);
    EXPECT_NEAR(playing.m_fLeft, playing.m_fRight, 0.05f); // unpositioned: centred
    // After 2,048 frames, about 46 ms, the sound must still be known: an update may not drop it
    // early.
    Frame();
    EXPECT_NE(Playback()->FindSoundHandle(playId), 0u); // still playing
    // Another 8,820 frames go well past the end. The end is noticed by the update that follows,
    // not by the rendering itself, so the Frame call is needed before the id is looked up.
    Render(44100 / 5);
    Frame();
    EXPECT_EQ(Playback()->FindSoundHandle(playId), 0u);
    EXPECT_TRUE(OpenAL()->IsFinished(handle));
    EXPECT_LT(Render(1024).Peak(), 1e-4f);
}

// Two mono MS-ADPCM blocks of 256 bytes (2 x 500 frames) of which the fact chunk counts 700: the buffer
// loops at frame 700, not over the second block's padding.
TEST_F(OpenALBackEnd, AnMsAdpcmSampleLoopsAtItsFactCount)
{
    std::vector<uint8_t> image;
    // WAVE fields are little-endian, so the low byte goes first; u32 builds on this with the low
    // half first.
    const auto u16 = [&](uint32_t v) { image.insert(image.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    const auto u32 = [&](uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const auto id = [&](const char* text) { image.insert(image.end(), text, text + 4); };
    id("RIFF");
    // The RIFF size counts what follows it: the WAVE tag, the fmt chunk with 8 + 50 bytes, the
    // fact chunk with 12 and the data chunk with 8 + 512. Change a chunk and this sum has to
    // follow.
    u32(4 + 8 + 50 + 12 + 8 + 512);
    id("WAVE");
    id("fmt ");
    u32(50);
    // Format tag 2 is MS-ADPCM; the 1 is the channel count.
    for (const uint32_t v : {2u, 1u})
        u16(v);
    u32(22050);
    u32(11155);
    // Block size, bits per sample, size of the extension, frames per block and number of
    // coefficient pairs. The extension has 2 + 2 + 7 x 4 = 32 bytes, which with the 18 before it
    // makes the chunk's 50.
    for (const uint32_t v : {256u, 4u, 32u, 500u, 7u})
        u16(v);
    // The seven standard coefficient pairs of MS-ADPCM.
    for (const int v : {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232})
        u16(static_cast<uint16_t>(v));
    id("fact");
    u32(4);
    u32(700);
    id("data");
    u32(512);
    for (int block = 0; block < 2; ++block)
    {
        image.push_back(0); // predictor
        u16(16);            // delta
        u16(0);
        u16(0);
        // A mono block has 7 header bytes, which carry two frames, and 249 bytes with two frames
        // each: 2 + 498 = 500.
        image.insert(image.end(), 256 - 7, 0x11);
    }
    MXOpenALWaveData record;
    ASSERT_TRUE(MXOpenALWaveHelper::GetWaveFormatFromMemory(image.data(), image.size(), &record));
    EXPECT_EQ(record.GetFrameCount(), 700u);
    const uint32_t buffer = OpenAL()->GetBuffer(record);
    ASSERT_NE(buffer, 0u);
    // Preset to -1, so a query that writes nothing cannot pass for a loop start of 0.
    ALint points[2] = {-1, -1};
    alGetBufferiv(buffer, AL_LOOP_POINTS_SOFT, points);
    EXPECT_EQ(points[0], 0);
    // Without the fact count the loop would end at 1,000, the frames of both blocks.
    EXPECT_EQ(points[1], 700);
}

// A handle carries the instance in its upper 16 bits and a generation in its lower 16. Reusing an
// instance raises the generation, which is how an old handle is told from the new sound in the
// same place.
TEST_F(OpenALBackEnd, AStaleHandleFailsAndReadsFinished)
{
    tSample sample(MakeTone(44100, 2, 1.0f));
    MXSoundPlayParameters params;
    const uint32_t first = OpenAL()->PlaySound2D(&sample.m_Sample, params);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(first & 0xFFFF, 1u);
    EXPECT_TRUE(OpenAL()->Stop(first));
    const uint32_t second = OpenAL()->PlaySound2D(&sample.m_Sample, params);
    // The freed instance is reused with the next generation.
    EXPECT_EQ(second >> 16, first >> 16);
    EXPECT_EQ(second & 0xFFFF, 2u);
    EXPECT_TRUE(OpenAL()->IsFinished(first));
    EXPECT_FALSE(OpenAL()->SetVolume(first, 0.5f));
    EXPECT_FALSE(OpenAL()->Stop(first));
    // A stale handle reads as volume 0, so 0 alone does not prove that a sound is still there.
    EXPECT_EQ(OpenAL()->GetVolume(first), 0.0f);
    EXPECT_FALSE(OpenAL()->IsFinished(second));
    // Two at once need a second instance.
    const uint32_t third = OpenAL()->PlaySound2D(&sample.m_Sample, params);
    EXPECT_NE(third >> 16, second >> 16);
    EXPECT_EQ(OpenAL()->GetInstanceCount(), 2u);
}

TEST_F(OpenALBackEnd, GenerationWrapsPastZero)
{
    tSample sample(MakeTone(22050, 1, 0.5f));
    MXSoundPlayParameters params;
    uint32_t handle = OpenAL()->PlaySound2D(&sample.m_Sample, params);
    // Sets the generation to its last value instead of playing 65,535 sounds. The handle has to be
    // patched to match, or the Stop below would find it stale.
    OpenAL()->GetInstance(handle)->m_uGeneration = 0xFFFF;
    handle = (handle & 0xFFFF0000u) | 0xFFFF;
    ASSERT_TRUE(OpenAL()->Stop(handle));
    const uint32_t next = OpenAL()->PlaySound2D(&sample.m_Sample, params);
    // The wrap goes to 1 and leaves out 0: an instance with index 0 and generation 0 would
    // otherwise give the handle 0, which means failure.
    EXPECT_EQ(next & 0xFFFF, 1u);
    EXPECT_NE(next, 0u);
}

TEST_F(OpenALBackEnd, DeviceLossKeepsLoopsAndStreamsAndEndsOneShots)
{
    tSample sample(MakeTone(22050, 1, 0.5f));
    tEntry loop(&sample.m_Sample, true, "loop");
    tEntry once(&sample.m_Sample, false, "once");
    MXAudioPlayerProxyInterface* loopProxy = m_pProcess->CreateAudioPlayerProxy(1);
    MXAudioPlayerProxyInterface* onceProxy = m_pProcess->CreateAudioPlayerProxy(0);
    ASSERT_TRUE(loopProxy->StartSound(&loop.m_Entry, false));
    ASSERT_TRUE(onceProxy->StartSound(&once.m_Entry, false));
    MXAudioStreamInterface* stream = m_pProcess->CreateAudioStream(44100);
    // 4,410 stereo frames, a tenth of a second; AddSamples is given the count of single values,
    // not of frames.
    std::vector<float> samples(2 * 4410, 0.25f);
    stream->AddSamples(samples.data(), static_cast<uint32_t>(samples.size()));
    // Takes the newest handle to be the stream's, so nothing else may be started between the
    // AddSamples call and this line. The next check confirms it.
    const uint32_t streamHandle = OpenAL()->GetActiveHandles().back();
    ASSERT_TRUE(OpenAL()->IsStream(streamHandle));
    Render(512);

    MXTestLogInterface log;
    OpenAL()->SimulateDeviceLoss();
    // The loss is acted on in the update, so the checks come after this call.
    Frame();
    EXPECT_FALSE(OpenAL()->HasFailed());
    EXPECT_TRUE(loopProxy->IsPlaying());
    // A one-shot is not started again after the restart, and its proxy must learn that it has
    // ended.
    EXPECT_FALSE(onceProxy->IsPlaying());
    EXPECT_FALSE(OpenAL()->IsFinished(streamHandle));
    // The loop sounds again from the re-uploaded sample; the stream takes new data.
    EXPECT_GT(Render(4096).Peak(), 0.1f);
    stream->AddSamples(samples.data(), static_cast<uint32_t>(samples.size()));
    // The stream has a source on the new device under the handle it had before.
    EXPECT_GT(OpenAL()->GetInstance(streamHandle)->m_uSource, 0u);
    delete stream;
    delete loopProxy;
    delete onceProxy;
}

TEST_F(OpenALBackEnd, AFailedRestartLeavesTheProgramSilentButRunning)
{
    tSample sample(MakeTone(22050, 1, 0.5f));
    tEntry loop(&sample.m_Sample, true, "loop");
    MXAudioPlayerProxyInterface* proxy = m_pProcess->CreateAudioPlayerProxy(0);
    ASSERT_TRUE(proxy->StartSound(&loop.m_Entry, false));
    MXTestLogInterface log;
    // Set after the first device is open, so it hits the attempt to open it again. TearDown puts
    // the settings back.
    MXOpenALLibraryWrapper::GetDeviceSettings().m_bFailOpen = true;
    OpenAL()->SimulateDeviceLoss();
    Frame();
    EXPECT_EQ(OpenAL(), nullptr); // the silent back end took over
    EXPECT_TRUE(log.Contains(3, "could not be opened again"));
    // The entry played before the loss; now the start is refused without harm to the proxy, which
    // stays usable.
    EXPECT_FALSE(proxy->StartSound(&loop.m_Entry, false));
    EXPECT_FALSE(proxy->IsPlaying());
    EXPECT_EQ(m_pProcess->GetListenerPosition().x, 0.0f);
    Frame();
    // Stopping a proxy whose sound is gone must be harmless, as game code may do it at any time.
    proxy->Stop();
    delete proxy;
}

TEST_F(OpenALBackEnd, AStreamOutlivingAFailedRestartNeverReachesTheReplacedBackEnd)
{
    // A movie's stream made before the device went away keeps being fed and is deleted later.
    MXAudioStreamInterface* stream = m_pProcess->CreateAudioStream(44100);
    const std::vector<float> samples(2 * 4410, 0.25f);
    stream->AddSamples(samples.data(), static_cast<uint32_t>(samples.size()));
    MXTestLogInterface log;
    MXOpenALLibraryWrapper::GetDeviceSettings().m_bFailOpen = true;
    OpenAL()->SimulateDeviceLoss();
    Frame();
    ASSERT_EQ(OpenAL(), nullptr);
    // The back end this stream was made with has been replaced, so the call must not go through to
    // it.
    stream->AddSamples(samples.data(), static_cast<uint32_t>(samples.size()));
    // The samples are discarded; if they were kept, a long movie would pile them up.
    EXPECT_EQ(static_cast<MXOpenALAudioStream*>(stream)->GetPendingSampleCount(), 0u);
    Frame();
    delete stream;

    // The same when the whole process goes before the stream.
    MXOpenALLibraryWrapper::GetDeviceSettings().m_bFailOpen = false;
    // The old process is released first: make_unique runs before the assignment, so without the
    // reset two processes would exist at once.
    m_pProcess.reset();
    m_pProcess = std::make_unique<MXAudioProcess>();
    ASSERT_NE(OpenAL(), nullptr);
    stream = m_pProcess->CreateAudioStream(44100);
    stream->AddSamples(samples.data(), static_cast<uint32_t>(samples.size()));
    // Here the stream outlives the process itself. Feeding and deleting it afterwards must still
    // work.
    m_pProcess.reset();
    stream->AddSamples(samples.data(), static_cast<uint32_t>(samples.size()));
    delete stream;
}

TEST_F(OpenALBackEnd, ASourceToTheRightIsLouderOnTheRight)
{
    tSample sample(MakeTone(22050, 1, 1.0f));
    // Looking along +y with +z up, the listener has +x to the right. The tone is mono because
    // OpenAL does not position stereo buffers.
    m_pProcess->SetListenerOrientation({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    MXSoundPlayParameters params;
    params.m_fMaxRadius = 100.0f;
    params.m_fZeroRadius = 20000.0f;
    const uint32_t right = OpenAL()->PlaySound3D(&sample.m_Sample, {3000.0f, 0.0f, 0.0f}, params);
    ASSERT_NE(right, 0u);
    // The update brings the listener and source positions to the device before anything is
    // measured.
    Frame();
    const tLevels levels = Render(4096);
    EXPECT_GT(levels.m_fRight, 1.5f * levels.m_fLeft);
    OpenAL()->Stop(right);
    // Lets the stopped sound leave the mix before the other side is measured.
    Render(1024);
    const uint32_t left = OpenAL()->PlaySound3D(&sample.m_Sample, {-3000.0f, 0.0f, 0.0f}, params);
    Frame();
    const tLevels leftLevels = Render(4096);
    EXPECT_GT(leftLevels.m_fLeft, 1.5f * leftLevels.m_fRight);
    OpenAL()->Stop(left);
}

TEST_F(OpenALBackEnd, OutOfRangeStartsMutedAndBecomesAudibleInRange)
{
    tSample sample(MakeTone(22050, 1, 2.0f));
    MXSoundPlayParameters params;
    params.m_fZeroRadius = 1000.0f;
    params.m_fMaxRadius = 100.0f;
    params.m_bLoop = true;
    // 1100 is beyond sqrt(1.1) x 1000.
    const uint32_t handle = OpenAL()->PlaySound3D(&sample.m_Sample, {1100.0f, 0.0f, 0.0f}, params);
    ASSERT_NE(handle, 0u);
    // Muted from the start, before any update, so an out-of-range sound is not heard for a moment.
    EXPECT_TRUE(OpenAL()->GetInstance(handle)->m_p3D->m_bMuted);
    Frame();
    EXPECT_LT(Render(2048).Peak(), 1e-4f);
    // Within sqrt(1.1) x the zero radius but past it: in range, still silent by distance.
    m_pProcess->SetListenerPosition({60.0f, 0.0f, 0.0f});
    // The distance is now 1,040, between the zero radius of 1,000 and the limit of about 1,049.
    // The mute flag is off, but the attenuation by distance still gives silence.
    Frame();
    EXPECT_FALSE(OpenAL()->GetInstance(handle)->m_p3D->m_bMuted);
    // Now 50 away, inside the max radius of 100, where the sound has its full volume.
    m_pProcess->SetListenerPosition({1050.0f, 0.0f, 0.0f});
    Frame();
    // Skips the part in which the volume still rises, so that the peak is taken from the settled
    // sound.
    Render(1024);
    EXPECT_GT(Render(2048).Peak(), 0.2f);
}

TEST_F(OpenALBackEnd, AFarJumpCrossFadesWithoutAClick)
{
    tSample sample(MakeTone(44100, 1, 2.0f, 220.0f));
    m_pProcess->SetListenerOrientation({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    MXSoundPlayParameters params;
    params.m_fZeroRadius = 20000.0f;
    params.m_fMaxRadius = 5000.0f;
    params.m_bLoop = true;
    const uint32_t handle = OpenAL()->PlaySound3D(&sample.m_Sample, {-1200.0f, 100.0f, 0.0f}, params);
    ASSERT_NE(handle, 0u);
    Frame();
    Render(2048);
    // Left to right by 2500 units: the old position keeps sounding and fades over to the new one.
    ASSERT_TRUE(OpenAL()->Set3DPosition(handle, {1300.0f, 100.0f, 0.0f}));
    Frame();
    MXOpenALSoundInstance* instance = OpenAL()->GetInstance(handle);
    // The second source marks the cross-fade: while it is not 0, the instance sounds at both
    // positions. The fade factor starts near 0 and is 1 when the new position has taken over.
    ASSERT_NE(instance->m_p3D->m_uSplitSource, 0u);
    EXPECT_LT(instance->m_fFadeFactor, 0.01f);
    float maxStep = 0.0f;
    // The listener moves in each frame, so the cross-fade is tested together with normal position
    // updates. The limit of 30 frames, half a second on the test's clock, keeps a split that fails
    // to end from looping forever; the check after the loop reports it.
    for (int i = 1; i <= 30 && instance->m_p3D->m_uSplitSource; ++i)
    {
        m_pProcess->SetListenerPosition({0.0f, 10.0f * static_cast<float>(i), 0.0f});
        Frame();
        maxStep = std::max(maxStep, Render(512).m_fMaxStep);
    }
    EXPECT_EQ(instance->m_p3D->m_uSplitSource, 0u); // the split ended
    EXPECT_EQ(instance->m_fFadeFactor, 1.0f);
    // A 220 Hz tone at amplitude 0.5 changes by at most 0.016 per sample; a click would jump far more.
    EXPECT_LT(maxStep, 0.05f);
    EXPECT_GT(Render(1024).m_fRight, 0.05f);
}

TEST_F(OpenALBackEnd, MuteIsAFactorAndTheUserVolumeSurvivesIt)
{
    tSample sample(MakeTone(22050, 1, 1.0f));
    MXProjectData_Core_Raw_AudioVolumeGroup group;
    group.m_strName = "FX";
    MXSoundPlayParameters params;
    params.m_pVolumeGroup = &group;
    const uint32_t handle = OpenAL()->PlaySound2D(&sample.m_Sample, params);
    ASSERT_TRUE(OpenAL()->SetVolume(handle, 0.5f));
    group.m_bMuted = true;
    // The flag alone changes nothing audible. Setting the same multiplier again makes the back end
    // apply it to the group's sounds.
    OpenAL()->SetVolumeGroupVolumeMultiplier(&group, 1.0f);
    EXPECT_LT(Render(2048).Peak(), 1e-4f);
    group.m_bMuted = false;
    OpenAL()->SetVolumeGroupVolumeMultiplier(&group, 1.0f);
    // The mute did not overwrite the volume set above; it is a separate factor.
    EXPECT_EQ(OpenAL()->GetVolume(handle), 0.5f);
    // Passes over the return of the volume before the peak is measured.
    Render(512);
    EXPECT_GT(Render(2048).Peak(), 0.1f);
}

TEST_F(OpenALBackEnd, UnplayableSamplesWarnAndFail)
{
    MXTestLogInterface log;
    // Just a RIFF tag and a size, with no format or data to read.
    tSample broken(std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0});
    MXSoundPlayParameters params;
    EXPECT_EQ(OpenAL()->PlaySound2D(&broken.m_Sample, params), 0u);
    EXPECT_TRUE(log.Contains(3, "Cannot CreateSound from Sample"));
    // 24-bit PCM has no OpenAL buffer format.
    std::vector<uint8_t> bytes = MakeTone(22050, 1, 0.1f);
    // Byte 34 is the bits-per-sample field of a plain WAVE header. The rest stays valid, so the
    // failure comes from the format and not from a damaged image.
    bytes[34] = 24;
    tSample wide(bytes);
    EXPECT_EQ(OpenAL()->PlaySound2D(&wide.m_Sample, params), 0u);
    EXPECT_TRUE(log.Contains(3, "Could not create voice with format 1"));
    EXPECT_EQ(OpenAL()->PlaySound2D(nullptr, params), 0u);
}

TEST_F(OpenALBackEnd, ReverbHelperMixesItsTwoEffects)
{
    auto* effects = OpenAL()->GetOpenALEffects();
    auto* reverb = OpenAL()->GetOpenALReverb();
    ASSERT_NE(reverb, nullptr);
    ASSERT_EQ(effects->GetEffectCount(), 2u);
    EXPECT_TRUE(effects->IsEnabled(0, 1));
    EXPECT_FALSE(effects->IsEnabled(0, 2));
    EXPECT_EQ(effects->GetVolume(0, 1), 1.0f);
    EXPECT_EQ(effects->GetVolume(0, 2), 0.0f);
    // Half and half needs both effects running, so the second one is switched on here. At 0 the
    // first is switched off.
    EXPECT_TRUE(reverb->SetReverbMix(0.5f));
    EXPECT_TRUE(effects->IsEnabled(0, 1) && effects->IsEnabled(0, 2));
    EXPECT_EQ(effects->GetVolume(0, 2), 0.5f);
    EXPECT_TRUE(reverb->SetReverbMix(0.0f));
    EXPECT_FALSE(effects->IsEnabled(0, 1));
    EXPECT_EQ(effects->AddEffect(3), -1);
    EXPECT_TRUE(effects->SetInplaceEffectParameter(nullptr, 0, 0, 16));
    EXPECT_FALSE(effects->SetInplaceEffectParameter(nullptr, 1, 0, 16));
}

TEST_F(OpenALBackEnd, WaveMusicChunksPlayAtTheirOwnRate)
{
    // 22,050 Hz stays 22,050 Hz: the rate is not cut down to whole hundreds.
    const std::vector<uint8_t> image = MakeTone(22050, 2, 0.2f);
    const uint32_t stream = OpenAL()->CreateMusicStream("STREAM");
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(
        OpenAL()->UpdateMusicStreamData(stream, image.data(), static_cast<uint32_t>(image.size()), false, 0));
    // 4,410 frames at 22,050 Hz last 8,820 frames of the 44,100 Hz mix (at 22,000 Hz they would last 8,840).
    const ALuint source = OpenAL()->GetInstance(stream)->m_uSource;
    ALint state = 0;
    EXPECT_GT(Render(2048).Peak(), 0.2f);
    Render(8810 - 2048);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    // Brings the total to 8,830 frames: past 8,820, where the right rate has ended, but before
    // 8,840, where a rate cut to 22,000 Hz would still be playing.
    Render(20);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    // A damaged image is refused, and a stream never ends by itself.
    EXPECT_FALSE(OpenAL()->UpdateMusicStreamData(stream, image.data(), 20, false, 0));
    // A whole second without data, followed by an update that looks for ended sounds.
    Render(44100);
    Frame();
    EXPECT_FALSE(OpenAL()->IsFinished(stream));
    // Flushed data is gone at once; the next data plays again.
    ASSERT_TRUE(
        OpenAL()->UpdateMusicStreamData(stream, image.data(), static_cast<uint32_t>(image.size()), false, 0));
    EXPECT_TRUE(OpenAL()->FlushCurrentStreamData(stream));
    EXPECT_LT(Render(1024).Peak(), 1e-4f);
    ASSERT_TRUE(
        OpenAL()->UpdateMusicStreamData(stream, image.data(), static_cast<uint32_t>(image.size()), false, 0));
    Render(256);
    EXPECT_GT(Render(1024).Peak(), 0.2f);
    EXPECT_TRUE(OpenAL()->Stop(stream));
}

TEST_F(OpenALBackEnd, AStreamWithoutADeviceHoldsNoSamples)
{
    // A movie keeps feeding its sound; with no device to play it nothing may pile up.
    const std::vector<float> samples(2 * 4410, 0.25f);
    // Declared before the stream that uses it, so it is destroyed after it.
    MXDummyAudioLibraryWrapper silent;
    MXOpenALAudioStream silentStream(&silent, 44100);
    MXOpenALAudioStream unbacked(nullptr, 44100);
    // 200 rounds of a tenth of a second are 20 seconds of sound, enough to show any pile-up.
    for (int i = 0; i < 200; ++i)
    {
        silentStream.AddSamples(samples.data(), static_cast<uint32_t>(samples.size()));
        unbacked.AddSamples(samples.data(), static_cast<uint32_t>(samples.size()));
    }
    EXPECT_EQ(silentStream.GetPendingSampleCount(), 0u);
    EXPECT_EQ(unbacked.GetPendingSampleCount(), 0u);

    // With a device the samples are handed over, not dropped.
    MXOpenALAudioStream live(OpenAL(), 44100);
    live.AddSamples(samples.data(), static_cast<uint32_t>(samples.size()));
    // Zero pending looks the same as dropped samples; the peak on the next line tells the two
    // apart.
    EXPECT_EQ(live.GetPendingSampleCount(), 0u);
    EXPECT_GT(Render(2048).Peak(), 0.1f);
}

TEST_F(OpenALBackEnd, ADeviceFoundAheadIsTakenOnlyWithTheSettingsItWasLookedForWith)
{
    // The loopback rate tells which search a process's device came from.
    struct tCase
    {
        const char* m_szName;
        tOpenALDeviceSettings m_Ahead;
        tOpenALDeviceSettings m_Process;
        uint32_t m_ulExpectedRate; // 0: no device, the silent back end
    };
    // Covers matching and differing settings, once for a search that found a device and once for
    // one that failed. The last two show that a failure is remembered too, but just for the
    // settings it happened with.
    const tCase cases[] = {
        {"same settings: the device found ahead", {true, 22050, false}, {true, 22050, false}, 22050},
        {"other settings: opened anew", {true, 22050, false}, {true, 44100, false}, 44100},
        {"a failed search with other settings: opened anew",
         {true, 44100, true},
         {true, 44100, false},
         44100},
        {"a failed search with the same settings: silent", {true, 44100, true}, {true, 44100, true}, 0},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_szName);
        // The running process is released first, so that its device plays no part in the search
        // ahead.
        m_pProcess.reset();
        MXOpenALLibraryWrapper::SetDeviceSettings(test.m_Ahead);
        MXOpenALLibraryWrapper::OpenDeviceAhead();
        MXOpenALLibraryWrapper::SetDeviceSettings(test.m_Process);
        // Created before the process, because the warning is given while the device is being
        // opened.
        MXTestLogInterface log;
        m_pProcess = std::make_unique<MXAudioProcess>();
        if (test.m_ulExpectedRate == 0)
        {
            EXPECT_EQ(OpenAL(), nullptr);
            // Exactly one warning: the failed search and the process that takes its result must
            // not both report it.
            EXPECT_EQ(log.Count(MX_LOG_WARNING, "No audio device could be opened"), 1);
            continue;
        }
        ASSERT_NE(OpenAL(), nullptr);
        EXPECT_EQ(OpenAL()->GetDevice()->m_ulSampleRate, test.m_ulExpectedRate);
        // The search's result is taken once: the next process looks again.
        m_pProcess.reset();
        // 32,000 occurs in none of the cases, so a device with this rate can come just from a new
        // search.
        MXOpenALLibraryWrapper::SetDeviceSettings({true, 32000, false});
        m_pProcess = std::make_unique<MXAudioProcess>();
        ASSERT_NE(OpenAL(), nullptr);
        EXPECT_EQ(OpenAL()->GetDevice()->m_ulSampleRate, 32000u);
    }
    // Returns to the settings and the running process that SetUp provides.
    MXOpenALLibraryWrapper::SetDeviceSettings({true, 44100, false});
    m_pProcess.reset();
    m_pProcess = std::make_unique<MXAudioProcess>();
}
