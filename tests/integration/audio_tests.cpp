// The program's sound end to end: the real start-up on the sample game folder with the audio back end on
// OpenAL's loopback device, the sample world's marker playing its hum and beep from the audio database,
// and the mix read back from the device: silent before the game starts and where the camera takes the
// listener out of range; the effects group's sounds reach the reverb.
#include "Audio/MXAudioEffects.h"
#include "Audio/MXAudioInterface.h"
#include "Audio/MXAudioProcess.h"
#include "Audio/MXOpenALLibraryWrapper.h"
#include "Framework/MXTime.h"
#include "SampleEngine.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <AL/efx-presets.h>
#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>
#include <vector>

namespace
{
float Peak(MXOpenALLibraryWrapper* openAL, uint32_t frames)
{
    std::vector<float> mix(2 * frames);
    EXPECT_TRUE(openAL->RenderLoopback(mix.data(), frames));
    float peak = 0.0f;
    for (float sample : mix)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

float Energy(MXOpenALLibraryWrapper* openAL, uint32_t frames)
{
    std::vector<float> mix(2 * frames);
    EXPECT_TRUE(openAL->RenderLoopback(mix.data(), frames));
    double sum = 0.0;
    for (float sample : mix)
        sum += static_cast<double>(sample) * sample;
    return static_cast<float>(sum / static_cast<double>(mix.size()));
}
} // namespace

TEST(AudioProgramTest, TheSampleWorldIsHeardWhereItPlaysAndSilentWhereNothingDoes)
{
    ASSERT_EQ(chdir(MX_DATA_DIR), 0);
    MXOpenALLibraryWrapper::SetDeviceSettings({true, 44100, false});
    tSampleEngine engine = BootSampleEngine();
    MXFramework* framework = engine.m_pFramework;
    tTimeData& time = *MXTime::GetTimeData();
    const float fixedDelta = time.m_fFixedDelta;
    time.m_fFixedDelta = 1.0f / 60.0f;

    MXAudioInterface* audio = MXAudioInterface::GetInstance();
    ASSERT_NE(audio, nullptr);
    auto* openAL = dynamic_cast<MXOpenALLibraryWrapper*>(audio->GetAudioProcess()->GetLibraryWrapper());
    ASSERT_NE(openAL, nullptr) << "the loopback device did not open";
    // The database's groups are there by name.
    EXPECT_EQ(audio->GetVolumeGroupUserSettingVolumeMultiplierByName("MUSIC"), 1.0f);

    // Before the game starts nothing plays.
    EXPECT_LT(Peak(openAL, 4096), 1e-6f);
    // The marker hums (fading in over half a second) and beeps once.
    framework->SetFrameLimit(40);
    StartGame(engine.m_pResources, framework);
    EXPECT_FALSE(openAL->GetActiveHandles().empty()) << "the sample world started no sound";
    EXPECT_GT(Peak(openAL, 4096), 0.05f);

    // The listener goes with the world's camera, at its fixed height. A camera far away: the hum is out of
    // range and muted, and once the one-shot beep has played out (the loopback device advances only as it
    // renders) nothing plays. The camera back above the marker: the hum is heard again.
    auto* world = MXGameLogicInterface::GetInstance()->GetWorld();
    ASSERT_NE(world, nullptr);
    auto* camera =
        static_cast<MXWorldComponent_Camera*>(world->GetWorldCode(*MXWorldComponent_Camera::GetStaticType()));
    ASSERT_NE(camera, nullptr);
    MXGameLogicCamera_Fixed far;
    far.m_vPosition = {100000.0f, 0.0f, 300.0f};
    camera->RegisterCamera(&far, 0.0f);
    framework->SetFrameLimit(2);
    framework->RunLoop();
    const MXVector3 listener = audio->GetListenerPosition();
    EXPECT_EQ(listener.x, 100000.0f);
    EXPECT_EQ(listener.y, -500.0f);
    EXPECT_EQ(listener.z, 300.0f);
    Peak(openAL, 44100);
    EXPECT_LT(Peak(openAL, 4096), 1e-4f);
    far.m_vPosition = {0.0f, 0.0f, 300.0f};
    framework->SetFrameLimit(2);
    framework->RunLoop();
    Peak(openAL, 1024);
    EXPECT_GT(Peak(openAL, 4096), 0.05f);
    camera->UnregisterCamera(&far, 0.0f);

    // The marker's hum is in "FX", the group affected by effects: it is sent into the reverb, which the
    // back end starts silent. Given a hall's reverb (as a caller would set it) the same hum grows.
    Peak(openAL, 44100);
    const float dry = Energy(openAL, 16384);
    EXPECT_GT(dry, 0.0f);
    const EFXEAXREVERBPROPERTIES hall = EFX_REVERB_PRESET_CONCERTHALL;
    MXEffectsHelper* effects = openAL->GetEffectsHelper();
    ASSERT_NE(effects, nullptr);
    ASSERT_TRUE(effects->SetEffectParameters(&hall, sizeof(hall), 0, -1));
    Peak(openAL, 44100);
    EXPECT_GT(Energy(openAL, 16384), 1.2f * dry) << "the effects group's sounds do not reach the reverb";

    time.m_fFixedDelta = fixedDelta;
    framework->Shutdown();
    MXOpenALLibraryWrapper::SetDeviceSettings({});
    delete engine.m_pResources;
}
