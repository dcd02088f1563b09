#include "Audio/MXAudioInterface.h"
#include "Foundation/MXError.h"
#include "MessageSystem/MXMessageInterface.h"
#include "ProjectData/MXProjectData_Core_RenderConfig.h"
#include "Rendering/MXRenderInterfaceProvider.h"
#include "Rendering/MXRendererInterface.h"
#include "playerdata/GHPlayerDataTypes.h"
#include "session/GHGameSession.h"

#include <chrono>
#include <thread>
#include <vector>

const GHPlayerConfigSettings::tQualitySetting GHPlayerConfigSettings::kQualitySettings[7] = {
    {"ShadowQuality", &GHPlayerConfigSettings::m_ulShadowQuality},
    {"FXAA", &GHPlayerConfigSettings::m_ulAAQuality},
    {"SSAO", &GHPlayerConfigSettings::m_ulSSAOQuality},
    {"DepthOfField", &GHPlayerConfigSettings::m_ulDOFQuality},
    {"ALQuality", &GHPlayerConfigSettings::m_ulALQuality},
    {"DLQuality", &GHPlayerConfigSettings::m_ulDLQuality},
    {"TextureQuality", &GHPlayerConfigSettings::m_ulTextureQuality},
};

namespace
{
constexpr uint32_t kGHSettingsDefaultWidth = 1280;
constexpr uint32_t kGHSettingsDefaultHeight = 720;
constexpr uint32_t kGHSettingsDefaultRefresh = 60;
constexpr uint32_t kGHSettingsWindowed = 1;

// The order of the set's first default config (all bits set without one); that config becomes the active
// one when the set has none yet.
uint32_t GHSetDefaultOrder(MXProjectData_Core_RenderConfigSet& set)
{
    for (MXProjectData_Core_RenderConfig* config : set.m_apConfigs)
    {
        if (!config || !config->m_bIsDefault)
            continue;
        if (!set.m_pActiveConfig)
            set.m_pActiveConfig = config;
        return config->m_ulOrder;
    }
    return 0xFFFFFFFFu;
}
} // namespace

GHPlayerConfigSettings::GHPlayerConfigSettings()
{
    for (const tQualitySetting& quality : kQualitySettings)
        if (auto* set = MXProjectData_Core_RenderConfigSet::FindByName(quality.m_szSetName))
            this->*quality.m_pMember = GHSetDefaultOrder(*set);
}

void GHApplyVolume(uint32_t& member, const char* group, uint32_t percent)
{
    member = percent;
    // Tools and tests run without audio: the stored value is all there is then.
    if (MXAudioInterface* audio = MXAudioInterface::GetInstance())
        audio->SetVolumeGroupUserSettingVolumeMultiplierByName(group, static_cast<float>(percent) / 100.0f);
}

void GHPlayerConfigSettings::CheckAndFixResolution()
{
    if (m_ulWindowStyle != 0 && m_ulWindowStyle != 3)
        return;
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    uint32_t desktopWidth = 0;
    uint32_t desktopHeight = 0;
    std::vector<MXDisplayMode> modes;
    if (renderer)
    {
        renderer->GetDesktopSize(desktopWidth, desktopHeight);
        renderer->EnumerateDisplayModes(modes);
    }
    if (!FixResolution(desktopWidth, desktopHeight, modes))
        return;

    GHGameSession* session = GHGameSession::GetInstance();
    if (!session)
    {
        MXWarning("No game session: the repaired display mode is not saved");
        return;
    }
    session->SaveProfile(false);
    while (!session->IsSavingDone())
    {
        if (MXMessageInterface* messages = MXMessageInterface::GetInterface())
            messages->ProcessIncomingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool GHPlayerConfigSettings::FixResolution(uint32_t desktopWidth, uint32_t desktopHeight,
                                           const std::vector<MXDisplayMode>& modes)
{
    if (m_ulWindowStyle != 0 && m_ulWindowStyle != 3)
        return false;
    const MXDisplayMode* best = nullptr;
    bool valid = false;
    for (const MXDisplayMode& mode : modes)
    {
        if (mode.m_ulWidth == desktopWidth && mode.m_ulHeight == desktopHeight &&
            mode.m_ulRefreshNumerator > (best ? best->m_ulRefreshNumerator : 0))
            best = &mode;
        if (mode.m_ulWidth == m_ulResolution_Width && mode.m_ulHeight == m_ulResolution_Height &&
            mode.m_ulRefreshNumerator == m_ulResolution_RefreshRate &&
            mode.m_ulRefreshDenominator == m_ulResolution_RefreshRate_Denominator)
            valid = true;
    }
    if (valid)
        return false;
    if (best)
    {
        MXWarning("The resolution %u %u was not valid, resetting to %u %u ", m_ulResolution_Width,
                  m_ulResolution_Height, desktopWidth, desktopHeight);
        m_ulResolution_Width = best->m_ulWidth;
        m_ulResolution_Height = best->m_ulHeight;
        m_ulResolution_RefreshRate = best->m_ulRefreshNumerator;
        m_ulResolution_RefreshRate_Denominator = best->m_ulRefreshDenominator;
    }
    else
    {
        MXWarning("The resolution %u %u was not valid, going back to window mode ", m_ulResolution_Width,
                  m_ulResolution_Height);
        m_ulWindowStyle = kGHSettingsWindowed;
    }
    return true;
}

void GHPlayerConfigSettings::ResetDisplaySettings()
{
    m_ulResolution_Width = kGHSettingsDefaultWidth;
    m_ulResolution_Height = kGHSettingsDefaultHeight;
    m_ulResolution_RefreshRate = kGHSettingsDefaultRefresh;
    m_ulResolution_RefreshRate_Denominator = 1;
    m_ulWindowStyle = kGHSettingsWindowed;
    for (const tQualitySetting& quality : kQualitySettings)
    {
        auto* set = MXProjectData_Core_RenderConfigSet::FindByName(quality.m_szSetName);
        if (!set)
        {
            MXWarning("The render configuration set '%s' does not exist: its setting stays",
                      quality.m_szSetName);
            continue;
        }
        this->*quality.m_pMember = GHSetDefaultOrder(*set);
        set->SelectConfigByOrder(this->*quality.m_pMember);
    }
}
