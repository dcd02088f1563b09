// A mission's mood names its gradients; region music hands the game's music over while its regions are
// occupied and gives the saved track back when the last one is left, and the music manager ignores a
// request for what it was already asked.
#include "Audio/MXProjectData_Core_AudioDatabase.h"
#include "GHNetworkTestSupport.h"
#include "actorcode/rendering/GHActorCode_MissionGradient.h"
#include "audio/GHAudioManager.h"
#include "projectdata/GHTags.h"
#include "world/GHWorldCode_AudioPlayers.h"

#include <gtest/gtest.h>

#include <string>

TEST(MissionGradientNames, TheMoodsLastWordReplacesTheGradientsLastWord)
{
    struct tCase
    {
        const char* m_szGradient;
        const char* m_szMood;
        const char* m_szVariant;
    };
    const tCase cases[] = {
        {"grad_ambient_forest", "mood_ice", "grad_ambient_ice"},
        {"fog", "ice", "fogice"},
        {"fog", "mood_ice", "fogice"},
        {"grad_fog_forest", "ice", "grad_fog_ice"},
        {"grad_", "mood_", "grad_"},
        {"grad_ambient_forest", "", "grad_ambient_"},
    };
    GHTestReflection();
    for (const tCase& test : cases)
    {
        GHProjectData_Tag mood;
        mood.m_strName = test.m_szMood;
        EXPECT_EQ(GHMoodVariantName(test.m_szGradient, mood), test.m_szVariant)
            << test.m_szGradient << " with " << test.m_szMood;
    }
}

namespace
{
class RegionMusicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GHTestReflection();
        GHAudioManager::DestroyInstance();
        // Whole strings moved in: GCC 12's optimiser warns of a false overlap when a short literal is
        // assigned.
        m_Theme.m_strName = std::string("theme");
        m_Pause.m_strName = std::string("pause");
        m_A.m_strName = std::string("a");
        m_B.m_strName = std::string("b");
    }
    void TearDown() override { GHAudioManager::DestroyInstance(); }

    MXProjectData_Core_Raw_AudioSoundEntry m_Theme;
    MXProjectData_Core_Raw_AudioSoundEntry m_Pause;
    MXProjectData_Core_Raw_AudioSoundEntry m_A;
    MXProjectData_Core_Raw_AudioSoundEntry m_B;
};

std::string MusicName(const MXProjectData_Core_Raw_AudioSoundEntry* sound)
{
    return sound ? sound->m_strName : "(none)";
}
} // namespace

TEST_F(RegionMusicTest, OccupiedRegionsTakeTheMusicOverAndTheLastOneLeftRestoresTheSavedTrack)
{
    enum eStep
    {
        ENTER,   // a region of the sound becomes occupied
        LEAVE,   // one of the sound is left
        REQUEST, // another part of the game asks for the sound
    };
    struct tStep
    {
        eStep m_eStep;
        MXProjectData_Core_Raw_AudioSoundEntry* m_pSound;
        const char* m_szRequested; // the manager's request after the player's update
        uint8_t m_ucFlag;
        bool m_bActive;
    };
    const tStep steps[] = {
        // The mission's music, then a region of A: A is asked for, the theme saved.
        {REQUEST, &m_Theme, "theme", 0, false},
        {ENTER, &m_A, "a", 0, true},
        // B's region overlaps A's: the music that plays is a region's, so B waits.
        {ENTER, &m_B, "a", 0, true},
        // Leaving A switches to B; leaving B restores the saved theme, marked as restored.
        {LEAVE, &m_A, "b", 0, true},
        {LEAVE, &m_B, "theme", 1, false},
        // Two regions of A: the count keeps A until both are left.
        {ENTER, &m_A, "a", 0, true},
        {ENTER, &m_A, "a", 0, true},
        {LEAVE, &m_A, "a", 0, true},
        // Something else asks for other music while a region is in charge: the region takes it back.
        {REQUEST, &m_Pause, "a", 0, true},
        {LEAVE, &m_A, "theme", 1, false},
        // Asking again for the music already asked for changes nothing, not even its flag.
        {REQUEST, &m_Theme, "theme", 1, false},
    };
    GHWorldCode_MusicAudioPlayer player;
    GHAudioManager& music = GHAudioManager::GetInstance();
    int index = 0;
    for (const tStep& step : steps)
    {
        SCOPED_TRACE("step " + std::to_string(index++));
        if (step.m_eStep == ENTER)
            player.AddRegionSound(step.m_pSound);
        else if (step.m_eStep == LEAVE)
            player.RemoveRegionSound(step.m_pSound);
        else
            music.RequestMusic(step.m_pSound, 0);
        player.Update_PostActorComponents(0.0f);
        EXPECT_EQ(MusicName(music.GetRequestedMusic().m_pSound), step.m_szRequested);
        EXPECT_EQ(music.GetRequestedMusic().m_ucFlag, step.m_ucFlag);
        EXPECT_EQ(player.IsActive(), step.m_bActive);
        if (step.m_bActive)
        {
            EXPECT_EQ(MusicName(player.GetSavedMusic()), "theme");
        }
    }
    EXPECT_EQ(player.GetRegionCount(&m_A), 0);
    EXPECT_EQ(player.GetRegionCount(&m_B), 0);
}

TEST_F(RegionMusicTest, ARegionLeftWithoutAnEntryCountsBelowZeroAndIsDropped)
{
    GHWorldCode_MusicAudioPlayer player;
    GHAudioManager::GetInstance().RequestMusic(&m_Theme, 0);
    player.RemoveRegionSound(&m_A);
    EXPECT_EQ(player.GetRegionCount(&m_A), -1);
    player.Update_PostActorComponents(0.0f);
    EXPECT_EQ(player.GetRegionCount(&m_A), 0);
    EXPECT_FALSE(player.IsActive());
    EXPECT_EQ(MusicName(GHAudioManager::GetInstance().GetRequestedMusic().m_pSound), "theme");
}
