// The interface movie that serves one locale as its default font library. Keyed by GUID alone: a mapping
// has no name.
#pragma once

#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"
#include "i18n/MXProjectData_Core_Raw_i18nStringTable.h"

class MXProjectData_Core_Raw_Interface;

class GHProjectData_FontMapping : public MXXRefObject<GHProjectData_FontMapping>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_FontMapping)
    GHProjectData_FontMapping() = default;
    GHProjectData_FontMapping(const GHProjectData_FontMapping&) = delete;
    GHProjectData_FontMapping& operator=(const GHProjectData_FontMapping&) = delete;
    virtual ~GHProjectData_FontMapping() = default;

    tLocale m_eLocale = static_cast<tLocale>(0);              // 0: the fallback
    MXProjectData_Core_Raw_Interface* m_pInterface = nullptr; // not owned
};

// Among the mappings with a movie: the first for `language`, else the first fallback; null without either.
const GHProjectData_FontMapping* GHSelectFontMapping(const MXArray<GHProjectData_FontMapping*>& mappings,
                                                     tLocale language);
