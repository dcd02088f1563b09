// What the interface reads from data: platform achievements, the screens (movie and interface code by
// name), loading-screen tips and the font movie per language.
#pragma once

#include "Reflection/MXArray.h"
#include "codelib/GHReflection.h"
#include "i18n/MXProjectData_Core_Raw_i18nStringTable.h"
#include "interfacecode/GHInterfaceCodes.h"

#include <cstdint>
#include <string>

class MXProjectData_Core_Raw_Interface;

class GHProjectData_Achievement : public MXXRefObject<GHProjectData_Achievement>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_Achievement)
    GHProjectData_Achievement() = default;
    GHProjectData_Achievement(const GHProjectData_Achievement&) = delete;
    GHProjectData_Achievement& operator=(const GHProjectData_Achievement&) = delete;
    ~GHProjectData_Achievement() override = default;

    std::string m_strName; // the identifier the platform's achievement service knows
    uint32_t m_ulTrophyIDPS4 = 0xFFFFFFFF;
    std::string m_strTitle;
    std::string m_strDescription;
    std::string m_strIcon;
};

struct GHProjectData_AchievementTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_AchievementTopLevel)
    GHProjectData_AchievementTopLevel() = default;
    GHProjectData_AchievementTopLevel(const GHProjectData_AchievementTopLevel&) = delete;
    GHProjectData_AchievementTopLevel& operator=(const GHProjectData_AchievementTopLevel&) = delete;
    ~GHProjectData_AchievementTopLevel();
    MXArray<GHProjectData_Achievement*> m_pAchievements; // owned
};

class GHProjectData_Interface : public MXXRefObject<GHProjectData_Interface>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_Interface)
    GHProjectData_Interface() = default;
    GHProjectData_Interface(const GHProjectData_Interface&) = delete;
    GHProjectData_Interface& operator=(const GHProjectData_Interface&) = delete;
    ~GHProjectData_Interface() override;

    // A copy of the first interface code of the loaded screen of that name, made through reflection, with
    // its type; null when no screen has the name or its code is missing or not an interface code. The
    // caller destroys the copy through the type.
    static void* CloneInterfaceCode(const char* screenName, MXReflectedDataType** type);

    std::string m_strName;
    std::string m_strDescription;
    MXProjectData_Core_Raw_Interface* m_pInterfaceTemplate = nullptr; // not owned
    MXArray<GHProjectData_Core_InterfaceCodeRef*> m_apCode;           // owned
};

struct GHProjectData_InterfaceTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_InterfaceTopLevel)
    GHProjectData_InterfaceTopLevel() = default;
    GHProjectData_InterfaceTopLevel(const GHProjectData_InterfaceTopLevel&) = delete;
    GHProjectData_InterfaceTopLevel& operator=(const GHProjectData_InterfaceTopLevel&) = delete;
    ~GHProjectData_InterfaceTopLevel();
    MXArray<GHProjectData_Interface*> m_apInterface; // owned
};

class GHProjectData_LoadingScreenTips : public MXXRefObject<GHProjectData_LoadingScreenTips>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_LoadingScreenTips)
    GHProjectData_LoadingScreenTips() = default;
    GHProjectData_LoadingScreenTips(const GHProjectData_LoadingScreenTips&) = delete;
    GHProjectData_LoadingScreenTips& operator=(const GHProjectData_LoadingScreenTips&) = delete;
    ~GHProjectData_LoadingScreenTips() override = default;
    std::string m_strName; // the tip's text
};

struct GHProjectData_LoadingScreenTipsTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_LoadingScreenTipsTopLevel)
    GHProjectData_LoadingScreenTipsTopLevel() = default;
    GHProjectData_LoadingScreenTipsTopLevel(const GHProjectData_LoadingScreenTipsTopLevel&) = delete;
    GHProjectData_LoadingScreenTipsTopLevel&
    operator=(const GHProjectData_LoadingScreenTipsTopLevel&) = delete;
    ~GHProjectData_LoadingScreenTipsTopLevel();
    MXArray<GHProjectData_LoadingScreenTips*> m_apLoadingScreenTips; // owned
};

class GHProjectData_FontMapping : public MXXRefObject<GHProjectData_FontMapping>
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_FontMapping)
    GHProjectData_FontMapping() = default;
    GHProjectData_FontMapping(const GHProjectData_FontMapping&) = delete;
    GHProjectData_FontMapping& operator=(const GHProjectData_FontMapping&) = delete;
    ~GHProjectData_FontMapping() override = default;

    // The font movie for a language: the mapping of that locale, else the first fallback (locale 0);
    // mappings without a movie never count. Null when none fits.
    static const GHProjectData_FontMapping* Choose(tLocale language);

    tLocale m_eLocale = static_cast<tLocale>(0);
    MXProjectData_Core_Raw_Interface* m_pInterface = nullptr; // not owned
};

struct GHProjectData_FontMappingTopLevel
{
    MX_DECLARE_REFLECTED_TYPE(GHProjectData_FontMappingTopLevel)
    GHProjectData_FontMappingTopLevel() = default;
    GHProjectData_FontMappingTopLevel(const GHProjectData_FontMappingTopLevel&) = delete;
    GHProjectData_FontMappingTopLevel& operator=(const GHProjectData_FontMappingTopLevel&) = delete;
    ~GHProjectData_FontMappingTopLevel();
    MXArray<GHProjectData_FontMapping*> m_pFontMappings; // owned
};
