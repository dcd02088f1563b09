/*
 * Declares render configs, their actions and the sets that hold them, and picks a set's active
 * config. A config is selected explicitly by its order number, or found as the default when the
 * order is first asked for and none is active. One flag shared by all sets makes that default
 * search prefer configs marked for software rasterising.
 */
#include "ProjectData/MXProjectData_Core_RenderConfig.h"

#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"

#include <atomic>

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderConfig_Action, declaration)
{
    MX_MEMBER(declaration, m_strName).With<MXAttribute_DisplayNameFromMember>("%s");
    MX_MEMBER(declaration, m_strValue);
    MX_MEMBER(declaration, m_fValue);
    MX_MEMBER(declaration, m_bValue);
    MX_MEMBER(declaration, m_slValue);
    MX_MEMBER(declaration, m_ulValue);
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderConfig, declaration)
{
    MX_MEMBER(declaration, m_strName).With<MXAttribute_DisplayNameFromMember>("%s");
    MX_MEMBER(declaration, m_strDisplayStringId);
    MX_MEMBER(declaration, m_bIsDefault);
    MX_MEMBER(declaration, m_ulOrder);
    MX_MEMBER(declaration, m_apActions)
        .With<MXAttribute_DisplayName>("Actions")
        .With<MXAttribute_CategoryName>("Actions")
        .With<MXAttribute_Description>("");
}

MXProjectData_Core_RenderConfig::~MXProjectData_Core_RenderConfig()
{
    for (MXProjectData_Core_RenderConfig_Action* action : m_apActions)
        delete action;
}

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_RenderConfigSet, declaration)
{
    declaration.XRefKeys();
    // Stored twice (archives carry the name twice); the attribute lands on the first record.
    MX_MEMBER(declaration, m_strName).With<MXAttribute_DisplayNameFromMember>("Config Set: %s");
    MX_MEMBER(declaration, m_apConfigs)
        .With<MXAttribute_DisplayName>("Config")
        .With<MXAttribute_CategoryName>("Config")
        .With<MXAttribute_Description>("");
}

MXProjectData_Core_RenderConfigSet::~MXProjectData_Core_RenderConfigSet()
{
    // The set owns its configs; m_pActiveConfig only points at one of them and is not deleted
    // separately.
    for (MXProjectData_Core_RenderConfig* config : m_apConfigs)
        delete config;
}

void MXProjectData_Core_RenderConfigSet::SelectConfig(int32_t value)
{
    // A negative value wraps around: -1 becomes 4294967295 and selects only a config with that
    // order.
    SelectConfigByOrder(static_cast<uint32_t>(value));
}

void MXProjectData_Core_RenderConfigSet::SelectConfigByOrder(uint32_t order)
{
    for (MXProjectData_Core_RenderConfig* config : m_apConfigs)
    {
        // The loop runs to the end, so of two configs with the same order the later one wins. If
        // none matches, the active config stays as it was.
        if (config && config->m_ulOrder == order)
            m_pActiveConfig = config;
    }
}

uint32_t MXProjectData_Core_RenderConfigSet::GetDefaultConfigOrder()
{
    // The default found here is kept as the active config, so SetSoftwareRasteriser affects the
    // result only if called before that. After SelectConfig has found a match, this returns the
    // selected config's order, not the default's.
    if (!m_pActiveConfig)
        m_pActiveConfig = FindDefaultConfig();
    // 0 also stands for a set without a default, so it does not prove that a config of order 0
    // exists.
    return m_pActiveConfig ? m_pActiveConfig->m_ulOrder : 0;
}

namespace
{
std::atomic<bool> g_bSoftwareRasteriser{false};
}

void MXProjectData_Core_RenderConfigSet::SetSoftwareRasteriser(bool bSoftware)
{
    g_bSoftwareRasteriser.store(bSoftware);
}

bool MXProjectData_Core_RenderConfigSet::IsSoftwareRasteriser()
{
    return g_bSoftwareRasteriser.load();
}

MXProjectData_Core_RenderConfig* MXProjectData_Core_RenderConfigSet::FindDefaultConfig() const
{
    if (IsSoftwareRasteriser())
    {
        for (MXProjectData_Core_RenderConfig* config : m_apConfigs)
        {
            if (!config)
                continue;
            // The action counts only with its value true. With Low carrying it and High marked
            // m_bIsDefault, the result is Low when the flag is set and High otherwise.
            for (const MXProjectData_Core_RenderConfig_Action* action : config->m_apActions)
                if (action && action->m_strName == "softwareDefault" && action->m_bValue)
                    return config;
        }
    }
    // Also reached with the flag set when no config carries the action; the first config marked as
    // default wins.
    for (MXProjectData_Core_RenderConfig* config : m_apConfigs)
        if (config && config->m_bIsDefault)
            return config;
    return nullptr;
}
