// Render-configuration sets: named groups of quality levels (configs) of which one is active. A config
// is a list of named settings (actions) that render nodes look up by name.
#pragma once

#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"

#include <cstdint>
#include <string>

class MXProjectData_Core_RenderConfig_Action
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderConfig_Action)

    MXProjectData_Core_RenderConfig_Action() = default;
    virtual ~MXProjectData_Core_RenderConfig_Action() = default;

    // Consumers read the value field they need.
    std::string m_strName;
    std::string m_strValue;
    float m_fValue = 0.0f;
    bool m_bValue = false;
    int32_t m_slValue = 0;
    uint32_t m_ulValue = 0;
};

class MXProjectData_Core_RenderConfig
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderConfig)

    MXProjectData_Core_RenderConfig() = default;
    ~MXProjectData_Core_RenderConfig();
    MXProjectData_Core_RenderConfig(const MXProjectData_Core_RenderConfig&) = delete;
    MXProjectData_Core_RenderConfig& operator=(const MXProjectData_Core_RenderConfig&) = delete;

    std::string m_strName;
    std::string m_strDisplayStringId; // localisation id of the level's display name
    bool m_bIsDefault = false;
    uint32_t m_ulOrder = 0; // the value a player setting selects the level by
    MXArray<MXProjectData_Core_RenderConfig_Action*> m_apActions;
};

class MXProjectData_Core_RenderConfigSet : public MXXRefObject<MXProjectData_Core_RenderConfigSet>
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_RenderConfigSet)

    MXProjectData_Core_RenderConfigSet() = default;
    ~MXProjectData_Core_RenderConfigSet() override;
    MXProjectData_Core_RenderConfigSet(const MXProjectData_Core_RenderConfigSet&) = delete;
    MXProjectData_Core_RenderConfigSet& operator=(const MXProjectData_Core_RenderConfigSet&) = delete;

    // Activates the configs whose order equals the value, first to last, so the last match wins; without
    // a match the active config stays.
    void SelectConfig(int32_t value);
    // The same walk for an order the options and the pipelines pass around.
    void SelectConfigByOrder(uint32_t order);
    // The active config's order; with none active the default config (below) becomes active first. 0, with
    // nothing made active, when there is none.
    uint32_t GetDefaultConfigOrder();
    // The config a new player starts with: the first flagged default; but on a software rasteriser the
    // first config whose action "softwareDefault" is set, where the set has one (the level that keeps
    // the frame playable there). Null when no config is flagged.
    MXProjectData_Core_RenderConfig* FindDefaultConfig() const;
    // Told by the renderer once its device is known; false until then.
    static void SetSoftwareRasteriser(bool bSoftware);
    static bool IsSoftwareRasteriser();
    MXProjectData_Core_RenderConfig* GetActiveConfig() const { return m_pActiveConfig; }

    std::string m_strName;
    MXArray<MXProjectData_Core_RenderConfig*> m_apConfigs;
    MXProjectData_Core_RenderConfig* m_pActiveConfig = nullptr; // not reflected; one of m_apConfigs
};
