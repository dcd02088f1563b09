// The player's settings: defaults, volumes, the display-mode repair against a display's modes, and the
// display reset over the render-configuration sets.
#include "Foundation/MXError.h"
#include "GHNetworkTestSupport.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "Rendering/MXRenderInterfaceProvider.h"
#include "TestLog.h"
#include "playerdata/GHPlayerDataTypes.h"

#include <gtest/gtest.h>

#include <vector>

// Volumes go through setters and getters, while the display values are read straight from public
// members. Each volume is moved off its default before the reset (100 to 10, 75 to 150, 100 to 0),
// so a reset that skipped one would show.
TEST(ConfigSettings, AFreshObjectHoldsTheDefaultsAndVolumesResetWithoutTheAudio)
{
    GHPlayerConfigSettings settings;
    EXPECT_EQ(settings.GetGlobalVolume(), 100u);
    EXPECT_EQ(settings.GetMusicVolume(), 75u);
    EXPECT_EQ(settings.GetFXVolume(), 100u);
    EXPECT_EQ(settings.m_ulResolution_Width, 1280u);
    EXPECT_EQ(settings.m_ulResolution_Height, 720u);
    EXPECT_EQ(settings.m_ulResolution_RefreshRate, 60u);
    EXPECT_EQ(settings.m_ulResolution_RefreshRate_Denominator, 1u);
    EXPECT_EQ(settings.m_ulWindowStyle, 1u);
    EXPECT_EQ(settings.m_ulMaxAnisotropy, 2u);
    EXPECT_TRUE(settings.m_bOnlyDressedChunks);
    EXPECT_TRUE(settings.m_bVibration);
    EXPECT_EQ(settings.m_eGamepadMode, GAMEPADMODE_1);

    // Nothing clamps a percent: above 100 is stored as it is.
    settings.SetGlobalVolume(10);
    settings.SetMusicVolume(150);
    settings.SetFXVolume(0);
    EXPECT_EQ(settings.GetMusicVolume(), 150u);
    settings.ResetVolumes();
    EXPECT_EQ(settings.GetGlobalVolume(), 100u);
    EXPECT_EQ(settings.GetMusicVolume(), 75u);
    EXPECT_EQ(settings.GetFXVolume(), 100u);

    // The local settings type must reset in the same way: 20 goes back to 75, the default the
    // player's settings use.
    GHLocalConfigSettings local;
    local.SetMusicVolume(20);
    local.ResetVolumes();
    EXPECT_EQ(local.GetMusicVolume(), 75u);
}

TEST(ConfigSettings, AStoredModeTheDisplayDoesNotListIsRepairedOnlyInFullScreenStyles)
{
    // Each entry starts with width, height, refresh rate and its denominator. The 1920x1080
    // entries are out of order, with the expected one in the middle, so taking the first or last
    // match would fail. The pick goes by the rate alone: 60 over 1001 beats 59 over 1, though its
    // quotient is far smaller.
    const std::vector<MXDisplayMode> desktopModes = {
        {1280, 720, 60, 1, 0}, {1920, 1080, 50, 1, 0}, {1920, 1080, 60, 1001, 0}, {1920, 1080, 59, 1, 0}};
    const struct
    {
        const char* m_szCase;
        uint32_t m_ulStyle;
        uint32_t m_ulWidth;
        std::vector<MXDisplayMode> m_aModes;
        bool m_bChanged;
        // Only the width is set per case, so the height starts at the default 720. When no mode
        // has the desktop's size, only the style changes, to 1, and the unlisted 1600x720 stays.
        uint32_t m_ulStyleAfter, m_ulWidthAfter, m_ulHeightAfter, m_ulRefreshAfter, m_ulDenominatorAfter;
        const char* m_szWarning;
    } cases[] = {
        {"windowed styles are never checked", 2, 1600, {}, false, 2, 1600, 720, 60, 1, nullptr},
        {"a listed mode stays", 0, 1280, desktopModes, false, 0, 1280, 720, 60, 1, nullptr},
        {"the desktop's best refresh", 0, 1600, desktopModes, true, 0, 1920, 1080, 60, 1001,
         "The resolution 1600 720 was not valid, resetting to 1920 1080 "},
        {"no mode of the desktop's size",
         3,
         1600,
         {{800, 600, 60, 1, 0}},
         true,
         1,
         1600,
         720,
         60,
         1,
         "The resolution 1600 720 was not valid, going back to window mode "},
        {"no modes at all",
         0,
         1600,
         {},
         true,
         1,
         1600,
         720,
         60,
         1,
         "The resolution 1600 720 was not valid, going back to window mode "},
    };
    const tGHBindingResources bindings;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szCase);
        // A new log for each case keeps the counts apart: the last two cases expect the same
        // warning text, once each.
        MXTestLogInterface log;
        GHPlayerConfigSettings settings;
        settings.m_ulWindowStyle = c.m_ulStyle;
        settings.m_ulResolution_Width = c.m_ulWidth;
        // The desktop is 1920x1080 in every case. The return value tells whether anything was
        // changed, be it the mode or just the window style.
        EXPECT_EQ(settings.FixResolution(1920, 1080, c.m_aModes), c.m_bChanged);
        EXPECT_EQ(settings.m_ulWindowStyle, c.m_ulStyleAfter);
        EXPECT_EQ(settings.m_ulResolution_Width, c.m_ulWidthAfter);
        EXPECT_EQ(settings.m_ulResolution_Height, c.m_ulHeightAfter);
        EXPECT_EQ(settings.m_ulResolution_RefreshRate, c.m_ulRefreshAfter);
        EXPECT_EQ(settings.m_ulResolution_RefreshRate_Denominator, c.m_ulDenominatorAfter);
        if (c.m_szWarning)
            EXPECT_EQ(log.Count(c.m_szWarning), 1);
        else
            EXPECT_EQ(log.Count(MX_LOG_WARNING, ""), 0);
    }
}

// The settings are never handed the set; they are tied to it by its name, so the set must be named
// and filled before the settings are constructed.
TEST(ConfigSettings, TheDisplayResetTakesEachSetsDefaultAndLeavesAnisotropyAndVolumes)
{
    auto* shadows = new MXProjectData_Core_RenderConfigSet;
    shadows->m_strName = "ShadowQuality";
    // Orders 0, 1, 2, 1 make the configs at indices 1 and 3 both defaults with the same order,
    // which shows how a duplicate is resolved.
    for (uint32_t order : {0u, 1u, 2u, 1u})
    {
        auto* config = new MXProjectData_Core_RenderConfig;
        config->m_ulOrder = order;
        config->m_bIsDefault = order == 1;
        shadows->m_apConfigs.push_back(config);
    }
    {
        // Made after the set exists: its quality starts at the set's default.
        GHPlayerConfigSettings settings;
        // The setting holds a config's order, not its index: after the reset below it is 1 again
        // while the active config is the one at index 3.
        EXPECT_EQ(settings.m_ulShadowQuality, 1u);
        EXPECT_EQ(shadows->GetActiveConfig(), shadows->m_apConfigs[1]);

        // The log starts after the settings are constructed, so the six messages counted below
        // come from the reset.
        MXTestLogInterface log;
        settings.m_ulShadowQuality = 2;
        settings.m_ulWindowStyle = 0;
        settings.m_ulResolution_Width = 1920;
        // 8 differs from the default 2, as the music volume 10 does from 75, so a reset that
        // touched either would be noticed.
        settings.m_ulMaxAnisotropy = 8;
        settings.SetMusicVolume(10);
        settings.ResetDisplaySettings();
        EXPECT_EQ(settings.m_ulShadowQuality, 1u);
        // Two configs of order 1: the later one is active.
        EXPECT_EQ(shadows->GetActiveConfig(), shadows->m_apConfigs[3]);
        EXPECT_EQ(settings.m_ulWindowStyle, 1u);
        EXPECT_EQ(settings.m_ulResolution_Width, 1280u);
        EXPECT_EQ(settings.m_ulMaxAnisotropy, 8u);
        EXPECT_EQ(settings.GetMusicVolume(), 10u);
        // The six sets that do not exist are named, not fatal.
        EXPECT_EQ(log.Count("does not exist: its setting stays"), 6);
    }
    // The set is deleted only after the inner scope has ended the settings that use it.
    delete shadows;
}
