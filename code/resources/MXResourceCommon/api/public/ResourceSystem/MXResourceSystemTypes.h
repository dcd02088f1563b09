// The records the resource system keeps: render APIs, platforms, one group per registered type with its
// resources, importers, cookers and binders; and what callers of the saving operations may hand in.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class MXResource;
class MXResourceBinder;
class MXResourceDescriptor;
class MXResourceImporter;
class MXResourceCooker;
class MXRenderInterfaceFactory;

class MXRenderApiInfo
{
public:
    std::string m_strDisplayName;
    std::string m_strShortName; // lookup key and suffix of per-API cooked files
    std::string m_strPluginTypeName;
    int32_t m_iFlagA = 0;
    uint8_t m_bFlagB = 0;
    MXRenderInterfaceFactory* m_pInterfaceFactory = nullptr; // null until bound
};

class MXPlatformInfo
{
public:
    std::string m_strDisplayName;
    std::string m_strShortName; // folder name under "import\" and "cooked\"
    int32_t m_iValueA = 1;
    int32_t m_iValueB = 1;
    int64_t m_iValueC = -1;
    std::vector<MXRenderApiInfo*> m_apRenderApis; // the first is the default
};

struct MXResourceBinderEntry
{
    MXPlatformInfo* m_pPlatform = nullptr;   // null: any
    MXRenderApiInfo* m_pRenderApi = nullptr; // null: any
    MXResourceBinder* m_pBinder = nullptr;
};

class MXResourceGroup
{
public:
    MXResourceDescriptor* m_pDescriptor = nullptr;
    std::vector<MXResource*> m_apResources; // in creation order
    // The same resources by name (case-sensitive): building the table of a large project looks every name
    // up once, which a walk of the list makes quadratic.
    std::unordered_map<std::string, MXResource*> m_ResourcesByName;
    std::vector<MXResourceImporter*> m_apImporters;
    std::vector<MXResourceCooker*> m_apCookers;
    std::vector<MXResourceBinderEntry> m_aBinders;
    uint64_t m_uqMinimumCookingStamp = 0;
};

// One queued load or unload of one part.
struct MXResourceRequest
{
    std::string m_strFilePath; // empty: the part's own file, found when the load starts
    MXResource* m_pResource = nullptr;
    int32_t m_iPart = 0;
    int32_t m_iUpdateRawMembers = 0; // the loader applies the name-derived raw members after the load
};

// Implemented by a caller that must know when resource files are written (an editor's source control).
class MXResourceAccessGuard
{
public:
    virtual ~MXResourceAccessGuard() = default;
    virtual void Enter() = 0;
    virtual void Leave() = 0;
    virtual void OnBeforeSave(MXResource* resource, const char* path) = 0;
};

// What a long save reports to and can be cancelled by.
class MXResourceProgress
{
public:
    virtual ~MXResourceProgress() = default;
    virtual bool IsCancelled() = 0;
    virtual void ReportProgress(float fraction, const char* resourceName) = 0;
};

// What the caller of the start-up phases asks for.
struct MXResourceInitOptions
{
    uint8_t m_bImport = 0;
    uint8_t m_bCook = 0;
    uint8_t m_bLoadRawAndCritical = 0;
    uint8_t m_bLoadStatic = 0;
    uint8_t m_bRefreshRawCache = 0;
    MXResourceAccessGuard* m_pAccessGuard = nullptr; // not owned
    std::vector<std::string> m_astrImportTypeList;   // short names
    std::string m_strFullscreenSplashName;           // a render pipeline name
    void* m_pFullscreenSplashDevice = nullptr;       // a native window; none: no start-up list
    std::vector<std::pair<std::string, std::string>> m_aStartupList; // (resource name, type name)
};
