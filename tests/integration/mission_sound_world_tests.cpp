// A mission's look and sound on the booted sample, with OpenAL's loopback device standing in for a sound
// card: the mission gradient takes its mood's textures over its band, and a mood without its own falls back
// with a warning; the ambience cross-fades over a second as the hero moves from a chunk above ground to one
// below; the music region's music takes over after the mission music has faded out over half a second,
// fades in over half a second, and leaving the region brings the saved track back.
#include "Audio/MXAudioInterface.h"
#include "Audio/MXAudioPlayers.h"
#include "Audio/MXAudioProcess.h"
#include "Audio/MXOpenALLibraryWrapper.h"
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "Audio/MXSoundPlaybackManager.h"
#include "Foundation/MXError.h"
#include "MissionPlay.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "SampleSession.h"
#include "TestLog.h"
#include "WorldChecks.h"
#include "actor/MXActorEntry.h"
#include "actorcode/rendering/GHActorCode_MissionGradient.h"
#include "actorcodes/MXActorCode_LightingPreset.h"
#include "audio/GHAudioManager.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "world/GHWorldCode_AudioPlayers.h"
#include "world/MXWorldImpl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kSoundStep = 1.0f / 60.0f;

// The back end's volume of the proxy's sound; -1 while it plays none.
float SoundProxyVolume(MXAudioPlayerProxyInterface* proxy)
{
    MXAudioInterface* audio = MXAudioInterface::GetInstance();
    MXAudioProcess* process = audio ? audio->GetAudioProcess() : nullptr;
    if (!proxy || !process)
        return -1.0f;
    MXAudioPlayerInterface* player = process->GetPlayerManager()->FindPlayer(proxy->GetPlayerId());
    if (!player || player->m_aulPlayIds.empty())
        return -1.0f;
    const uint32_t handle = process->GetPlaybackManager()->FindSoundHandle(player->m_aulPlayIds.front());
    return handle ? process->GetLibraryWrapper()->GetVolume(handle) : -1.0f;
}

std::string SoundEntryName(const MXProjectData_Core_Raw_AudioSoundEntry* sound)
{
    return sound ? sound->m_strName : "(none)";
}

// Each test boots once in its own process: a second boot in one process finds the sound database of the
// first still naming the first boot's samples.
class MissionLookAndSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(chdir(MX_DATA_DIR), 0);
        MXOpenALLibraryWrapper::SetDeviceSettings({true, 44100, false});
        m_pEngine = std::make_unique<tSampleSessionEngine>();
        ASSERT_NE(EnterMissionToPlay(*m_pEngine, kSoundStep), nullptr)
            << "the mission's level entry never finished";
        m_pWorld = static_cast<MXWorldImpl*>(MXGameLogicInterface::GetInstance()->GetWorld());
        ASSERT_NE(m_pWorld, nullptr);
    }
    void TearDown() override
    {
        if (MXTime::GetTimeData())
            MXTime::GetTimeData()->m_fFixedDelta = 0.0f;
        m_pEngine.reset();
        MXOpenALLibraryWrapper::SetDeviceSettings({});
    }

    // Frames with the hero held where the test put it: it neither falls out of a region nor walks.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            if (m_bHold)
                PlaceHero(m_vHeroAt);
            m_pEngine->m_Engine.m_pFramework->RunFrame();
        }
    }
    // Frames until the condition holds, at most `seconds` of game time; whether it held.
    bool RunUntil(const std::function<bool()>& done, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kSoundStep)
        {
            if (done())
                return true;
            Frames(1);
        }
        return done();
    }
    void PlaceHero(const MXVector3& position)
    {
        MXActorEntry* hero = m_pEngine->Session()->GetPlayer(-1, false);
        ASSERT_NE(hero, nullptr);
        GHGameSession::PlaceHeroAt(hero, position);
    }
    void HoldHeroAt(const MXVector3& position)
    {
        m_vHeroAt = position;
        m_bHold = true;
        PlaceHero(position);
    }

    tScopedEnv m_Preview{"KELVARAN_PREVIEW", nullptr};
    tScopedEnv m_Mission{"KELVARAN_MISSION", "1"};
    std::unique_ptr<tSampleSessionEngine> m_pEngine;
    MXWorldImpl* m_pWorld = nullptr;
    MXVector3 m_vHeroAt;
    bool m_bHold = false;
};
class MissionLook : public MissionLookAndSoundTest
{
};
class MissionSound : public MissionLookAndSoundTest
{
};
} // namespace

TEST_F(MissionLook, TheMoodPicksTheGradientsOverTheBandAndAMissingVariantFallsBackWithAWarning)
{
    auto* gradient = GHWorldCode_MissionGradient::Find(m_pWorld);
    ASSERT_NE(gradient, nullptr);
    GHProjectData_Tag* mood = m_pEngine->Session()->GetMoodTag();
    ASSERT_NE(mood, nullptr);
    const std::string suffix = mood->m_strName.substr(mood->m_strName.rfind('_') + 1);
    // The layer's actor stands at z 1000 with a chunk's 2000 of height and three layers.
    EXPECT_EQ(gradient->GetAmbientGradient(), "grad_ambient_" + suffix);
    EXPECT_EQ(gradient->GetFogGradient(), "grad_fog_" + suffix);
    EXPECT_EQ(gradient->GetTop(), 3000.0f);
    EXPECT_EQ(gradient->GetBottom(), -3000.0f);
    MXActorCode_LayeredGradient* layered = gradient->GetLayeredGradient();
    ASSERT_NE(layered, nullptr);
    EXPECT_EQ(layered->m_pAmbientGradient,
              MXProjectData_Core_Raw_Texture::FindByName(("grad_ambient_" + suffix).c_str()));
    EXPECT_EQ(layered->m_pFogGradient,
              MXProjectData_Core_Raw_Texture::FindByName(("grad_fog_" + suffix).c_str()));
    EXPECT_EQ(layered->m_fRegionStart, 3000.0f);
    EXPECT_EQ(layered->m_fRegionEnd, -3000.0f);

    // Another gradient actor under the configuration's mood: it replaces the override, and the mission's own
    // mood no longer counts. A mood whose variants the data lacks takes the base textures, with a warning.
    MXActorEntry* placed = FindActorOfEntry(*m_pWorld, "mission_gradient");
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(placed->m_pEntryData, nullptr);
    GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    ASSERT_NE(config, nullptr);
    GHProjectData_Tag ice;
    ice.m_strName = "mood_ice";
    GHProjectData_Tag* calm = GHProjectData_Tag::FindByName("mood_calm");
    ASSERT_NE(calm, nullptr);
    struct tCase
    {
        GHProjectData_Tag* m_pMood;
        float m_fZ;
        uint32_t m_ulLayers;
        const char* m_szAmbient;
        const char* m_szFog;
        float m_fTop;
        float m_fBottom;
        bool m_bWarns;
    };
    const tCase cases[] = {
        {&ice, 1000.0f, 3, "grad_ambient_forest", "grad_fog_forest", 3000.0f, -3000.0f, true},
        {calm, -500.0f, 1, "grad_ambient_calm", "grad_fog_calm", 1500.0f, -500.0f, false},
    };
    for (const tCase& test : cases)
    {
        SCOPED_TRACE(test.m_pMood->m_strName);
        MXTestLogInterface log;
        config->m_pOverrideMood = test.m_pMood;
        MXProjectData_Core_Raw_MXObjectTransform transform;
        transform.m_WorldTransform->m_vPosition = MXVector3(0.0f, 0.0f, test.m_fZ);
        GHActorCode_MissionGradient code;
        code.m_pAmbientGradient = MXProjectData_Core_Raw_Texture::FindByName("grad_ambient_forest");
        code.m_pFogGradient = MXProjectData_Core_Raw_Texture::FindByName("grad_fog_forest");
        code.m_ulNumLayers = test.m_ulLayers;
        code.Init_PreComponents(placed->m_pEntryData, &transform);
        config->m_pOverrideMood = nullptr;
        EXPECT_EQ(gradient->GetAmbientGradient(), test.m_szAmbient);
        EXPECT_EQ(gradient->GetFogGradient(), test.m_szFog);
        EXPECT_EQ(gradient->GetTop(), test.m_fTop);
        EXPECT_EQ(gradient->GetBottom(), test.m_fBottom);
        // The last gradient actor wins: the drawn gradient is made from its textures and band. (Not told
        // by address: an optimised allocator hands the old one's memory straight to the new one.)
        MXActorCode_LayeredGradient* drawn = gradient->GetLayeredGradient();
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->m_pAmbientGradient, MXProjectData_Core_Raw_Texture::FindByName(test.m_szAmbient));
        EXPECT_EQ(drawn->m_pFogGradient, MXProjectData_Core_Raw_Texture::FindByName(test.m_szFog));
        EXPECT_EQ(drawn->m_fRegionStart, test.m_fTop);
        EXPECT_EQ(drawn->m_fRegionEnd, test.m_fBottom);
        EXPECT_EQ(
            log.Contains(
                MX_LOG_WARNING,
                "Failed to find mood override 'grad_ambient_ice', using fallback 'grad_ambient_forest'"),
            test.m_bWarns);
        EXPECT_EQ(
            log.Contains(MX_LOG_WARNING,
                         "Failed to find mood override 'grad_fog_ice', using fallback 'grad_fog_forest'"),
            test.m_bWarns);
    }
    // Without its fog texture the world keeps the override it has.
    MXActorCode_LayeredGradient* kept = gradient->GetLayeredGradient();
    gradient->SetGradient("grad_fog_missing", "grad_ambient_tense", 10.0f, 0.0f);
    EXPECT_EQ(gradient->GetLayeredGradient(), kept);
    EXPECT_EQ(gradient->GetAmbientGradient(), "grad_ambient_calm");
    Frames(2);
}

TEST_F(MissionSound, AmbienceCrossFadesOverASecondAndRegionMusicFadesOverHalfASecondThenLeavesTheSavedTrack)
{
    auto* ambience = GHWorldCode_AmbientAudioPlayer::Find(m_pWorld);
    auto* regionMusic = GHWorldCode_MusicAudioPlayer::Find(m_pWorld);
    ASSERT_NE(ambience, nullptr);
    ASSERT_NE(regionMusic, nullptr);
    // One region per chunk, open in depth: the start chunk's above ground, the middle one's below.
    ASSERT_EQ(ambience->GetRegions().size(), 5u);
    auto regionAt = [ambience](float x) -> const GHWorldCode_AmbientAudioPlayer::tRegion*
    {
        for (const GHWorldCode_AmbientAudioPlayer::tRegion& region : ambience->GetRegions())
            if (region.m_vMin.x < x && x < region.m_vMax.x)
                return &region;
        return nullptr;
    };
    ASSERT_NE(regionAt(0.0f), nullptr);
    EXPECT_EQ(regionAt(0.0f)->m_vMin.x, -1000.0f);
    EXPECT_EQ(regionAt(0.0f)->m_vMax.x, 1000.0f);
    EXPECT_LT(regionAt(0.0f)->m_vMin.y, -1e38f);
    EXPECT_EQ(SoundEntryName(regionAt(0.0f)->m_pSound), "ambience_surface");
    ASSERT_NE(regionAt(4000.0f), nullptr);
    EXPECT_EQ(SoundEntryName(regionAt(4000.0f)->m_pSound), "ambience_deep");

    HoldHeroAt({0.0f, 0.0f, 100.0f});
    GHAudioManager& music = GHAudioManager::GetInstance();
    // The mission music is asked for as the level entry starts, and is playing at full volume by now.
    EXPECT_EQ(SoundEntryName(music.GetRequestedMusic().m_pSound), "theme");
    ASSERT_TRUE(RunUntil([&] { return SoundProxyVolume(music.GetProxy()) > 0.99f; }, 2.0f));
    ASSERT_TRUE(RunUntil([&] { return SoundProxyVolume(ambience->GetProxy()) > 0.99f; }, 2.0f));
    EXPECT_EQ(SoundEntryName(ambience->GetCurrentSound()), "ambience_surface");

    // Into the underground chunk: the surface drone fades out over a second while the deep one starts at
    // once and fades in over the same second.
    MXAudioPlayerProxyInterface* surface = ambience->GetProxy();
    HoldHeroAt({4000.0f, 0.0f, 100.0f});
    Frames(1);
    EXPECT_EQ(SoundEntryName(ambience->GetCurrentSound()), "ambience_deep");
    ASSERT_EQ(ambience->GetFadingProxy(), surface);
    Frames(30);
    EXPECT_GT(SoundProxyVolume(surface), 0.3f);
    EXPECT_LT(SoundProxyVolume(surface), 0.7f);
    EXPECT_GT(SoundProxyVolume(ambience->GetProxy()), 0.3f);
    EXPECT_LT(SoundProxyVolume(ambience->GetProxy()), 0.7f);
    ASSERT_TRUE(RunUntil([&] { return ambience->GetFadingProxy() == nullptr; }, 1.0f));
    EXPECT_GT(SoundProxyVolume(ambience->GetProxy()), 0.99f);

    // Into the music region: the mission music fades out over half a second, and only then does the
    // region's music start, silent, fading in over half a second.
    MXAudioPlayerProxyInterface* theme = music.GetProxy();
    HoldHeroAt({2000.0f, 0.0f, 100.0f});
    ASSERT_TRUE(RunUntil([&] { return regionMusic->IsActive(); }, 0.5f));
    EXPECT_EQ(SoundEntryName(music.GetRequestedMusic().m_pSound), "music_region");
    EXPECT_EQ(music.GetRequestedMusic().m_ucFlag, 0);
    EXPECT_EQ(SoundEntryName(regionMusic->GetSavedMusic()), "theme");
    Frames(2);
    EXPECT_EQ(music.GetFadingProxy(), theme);
    Frames(13);
    EXPECT_GT(SoundProxyVolume(theme), 0.3f);
    EXPECT_LT(SoundProxyVolume(theme), 0.8f);
    EXPECT_FALSE(music.IsStarted()) << "the new music waits for the old one's fade";
    ASSERT_TRUE(RunUntil([&] { return music.IsStarted(); }, 0.6f));
    EXPECT_EQ(music.GetFadingProxy(), nullptr);
    EXPECT_EQ(SoundEntryName(music.GetCurrentMusic().m_pSound), "music_region");
    Frames(15);
    EXPECT_GT(SoundProxyVolume(music.GetProxy()), 0.3f);
    EXPECT_LT(SoundProxyVolume(music.GetProxy()), 0.8f);
    ASSERT_TRUE(RunUntil([&] { return SoundProxyVolume(music.GetProxy()) > 0.99f; }, 0.5f));

    // Out again: the track saved when the region took over comes back, marked as restored.
    HoldHeroAt({0.0f, 0.0f, 100.0f});
    ASSERT_TRUE(RunUntil([&] { return !regionMusic->IsActive(); }, 0.5f));
    EXPECT_EQ(SoundEntryName(music.GetRequestedMusic().m_pSound), "theme");
    EXPECT_EQ(music.GetRequestedMusic().m_ucFlag, 1);
    ASSERT_TRUE(
        RunUntil([&] { return music.IsStarted() && SoundProxyVolume(music.GetProxy()) > 0.99f; }, 2.0f));
    EXPECT_EQ(SoundEntryName(music.GetCurrentMusic().m_pSound), "theme");
    // The loopback mix carries it.
    auto* openAL = dynamic_cast<MXOpenALLibraryWrapper*>(
        MXAudioInterface::GetInstance()->GetAudioProcess()->GetLibraryWrapper());
    ASSERT_NE(openAL, nullptr);
    std::vector<float> mix(2 * 4096);
    ASSERT_TRUE(openAL->RenderLoopback(mix.data(), 4096));
    float peak = 0.0f;
    for (float sample : mix)
        peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(peak, 0.05f);
}
