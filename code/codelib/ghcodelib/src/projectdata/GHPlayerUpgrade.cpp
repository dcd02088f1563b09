#include "projectdata/GHPlayerUpgrade.h"

#include "projectdata/GHProjectData_GlobalConfig.h"

MX_IMPLEMENT_ABSTRACT_TYPE(GHPlayerUpgrade, MXTypedObject)

GHEquipmentStats::GHEquipmentStats()
{
    // The configuration's pattern stays unless a hero major brings its own.
    if (const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig())
        if (config->m_pMods)
            m_pWrathfulBlastPattern = config->m_pMods->m_pWrathfulBlast;
}
