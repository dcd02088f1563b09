#include "ResourceSystem/MXResourceSystem_Impl.h"

#include "FileManager/MXFileSystemInterface.h"
#include "Foundation/MXError.h"
#include "Foundation/MXStringUtils.h"
#include "IO/MXFileSystem.h"
#include "IO/MXIOStream_File.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXProjectConfig.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"
#include "ResourceSystem/MXResourceFileTable.h"
#include "ResourceSystem/MXResourceImporter.h"
#include "ResourceSystem/MXResourcePaths.h"
#include "TypeManager/MXTypeInfo.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <strings.h>
#include <sys/stat.h>
#include <utime.h>

MXResourceSystem_RefImpl* MXResourceSystem_RefImpl::GetInstance()
{
    return MXSharedMemoryPtr<MXResourceSystem_RefImpl>(kCellTypeKey, kCellGroupKey).Get();
}

namespace
{
bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string ToOSPath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The data folder becomes a search entry once per file system, whatever number of systems is made.
MXFileSystemInterface* g_pSearchPathAddedTo = nullptr;

// No pack reader is linked into the program yet, so nothing is ever mounted: the program always runs
// from loose files.
bool AnyPackFileMounted()
{
    return false;
}
} // namespace

MXResourceSystem_Impl::MXResourceSystem_Impl(const char* platformName, const char* renderApiName,
                                             const char* projectFile)
{
    m_SystemCell.Set(this);
    CreatePlatformsAndRenderApis();

    const std::string_view wanted = platformName && *platformName ? std::string_view(platformName) : "win";
    for (MXPlatformInfo* platform : m_apPlatforms)
    {
        if (platform && platform->m_strShortName == wanted)
        {
            m_pCurrentPlatform = platform;
            break;
        }
    }
    if (!m_pCurrentPlatform && platformName && *platformName)
        MXFatal("Failed to find specified platform '%s'", platformName);
    if (!m_pCurrentPlatform)
        MXFatal("No platform specified, please set one!");

    if (renderApiName && *renderApiName)
        m_pCurrentRenderApi = FindRenderApi(renderApiName);
    else if (!m_pCurrentPlatform->m_apRenderApis.empty())
        m_pCurrentRenderApi = m_pCurrentPlatform->m_apRenderApis.front();

    MXFileSystemInterface* files = MXFileSystemInterface::GetInstance();
    if (!files)
        MXFatal(
            "File system was not initialized - please make sure that the file system is properly initialized "
            "before using the resource backend");
    std::string startupFolder;
    files->GetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, startupFolder);
    m_strDataRoot = MXDeriveDataRoot(startupFolder);

    // The project file: relative names are below the data root; only that part is lower-cased.
    std::string projectPath = projectFile ? projectFile : "";
    if (!MXIsAbsoluteEnginePath(projectPath))
    {
        std::replace(projectPath.begin(), projectPath.end(), '/', '\\');
        MXLowerCaseAfter(projectPath, 0);
        projectPath = m_strDataRoot + projectPath;
        MXFoldPathSteps(projectPath);
    }
    m_pProjectConfig = std::make_unique<MXProjectConfig>();
    m_pProjectConfig->m_strDataPath = m_strDataRoot;
    m_pProjectConfig->ReadFromFile(projectPath.c_str());
    m_pConfigCell = std::make_unique<MXSharedMemoryPtr<MXProjectConfig>>(MXProjectConfig::kCellTypeKey,
                                                                         MXProjectConfig::kCellGroupKey);
    m_pConfigCell->Set(m_pProjectConfig.get());
    m_strDataRoot = m_pProjectConfig->m_strDataPath;
    MXFoldPathSteps(m_strDataRoot);
    if (m_strDataRoot.empty() || m_strDataRoot.back() != '\\')
        m_strDataRoot += '\\';

    if (g_pSearchPathAddedTo != files)
    {
        g_pSearchPathAddedTo = files;
        files->SetLocationRoot(MXFileSystemInterface::LOCATION_STARTUP, m_strDataRoot.c_str());
        files->AddSearchPath(".\\", MXFileSystemInterface::FLAG_ALL);
    }

    m_bRunningFromPackFiles = AnyPackFileMounted() ? 1 : 0;
    GetFileTable();
}

MXResourceSystem_Impl::~MXResourceSystem_Impl()
{
    for (MXResourceGroup* group : m_apGroups)
    {
        for (MXResource* resource : group->m_apResources)
            delete resource;
        for (MXResourceImporter* importer : group->m_apImporters)
            delete importer;
        if (group->m_pDescriptor)
            group->m_pDescriptor->m_iTypeIndex = -1;
        delete group;
    }
    for (MXPlatformInfo* platform : m_apPlatforms)
        delete platform;
    for (MXRenderApiInfo* renderApi : m_apRenderApis)
        delete renderApi;
    if (m_pConfigCell && m_pConfigCell->Get() == m_pProjectConfig.get())
        m_pConfigCell->Set(nullptr);
    if (m_SystemCell.Get() == this)
        m_SystemCell.Set(nullptr);
}

void MXResourceSystem_Impl::CreatePlatformsAndRenderApis()
{
    struct tRenderApi
    {
        const char* m_szShortName;
        const char* m_szDisplayName;
        const char* m_szPluginTypeName;
        int32_t m_iFlagA;
        uint8_t m_bFlagB;
    };
    static constexpr tRenderApi kRenderApis[] = {
        {"dx11", "Direct3D 11", "MXResourcePlugin_Core_DX11", 1, 0},
        {"ogl", "OpenGL", "MXResourcePlugin_Core_OGL", 1, 1},
        {"durango", "Xbox One", "MXResourcePlugin_Core_Durango", 1, 0},
        {"gnm", "Playstation 4", "MXResourcePlugin_Core_PS4", 0, 1},
    };
    for (const tRenderApi& entry : kRenderApis)
    {
        auto* renderApi = new MXRenderApiInfo;
        renderApi->m_strShortName = entry.m_szShortName;
        renderApi->m_strDisplayName = entry.m_szDisplayName;
        renderApi->m_strPluginTypeName = entry.m_szPluginTypeName;
        renderApi->m_iFlagA = entry.m_iFlagA;
        renderApi->m_bFlagB = entry.m_bFlagB;
        m_apRenderApis.push_back(renderApi);
    }
    struct tPlatform
    {
        const char* m_szShortName;
        const char* m_szDisplayName;
        std::vector<const char*> m_aszRenderApis;
    };
    const tPlatform platforms[] = {
        {"win", "Windows x86/x64", {"dx11", "ogl"}},
        {"durango", "Xbox One", {"durango"}},
        {"ps4", "Playstation 4", {"gnm"}},
        {"linux", "Linux", {"ogl"}},
    };
    m_apPlatforms.push_back(nullptr);
    for (const tPlatform& entry : platforms)
    {
        auto* platform = new MXPlatformInfo;
        platform->m_strShortName = entry.m_szShortName;
        platform->m_strDisplayName = entry.m_szDisplayName;
        for (const char* name : entry.m_aszRenderApis)
            platform->m_apRenderApis.push_back(FindRenderApi(name));
        m_apPlatforms.push_back(platform);
    }
}

bool MXResourceSystem_Impl::Update()
{
    // Nothing is queued yet: loads and unloads are requested through the loading operations.
    return false;
}

// --- Types and resources ---------------------------------------------------------------------------------

void MXResourceSystem_Impl::RegisterDescriptor(MXResourceDescriptor* descriptor)
{
    auto* group = new MXResourceGroup;
    group->m_pDescriptor = descriptor;
    descriptor->m_iTypeIndex = static_cast<int32_t>(m_apGroups.size());
    m_apGroups.push_back(group);

    std::string folder;
    ConstructPathFor(folder, descriptor, nullptr, RESOURCE_PART_RAW, false, false);
    m_RawFolderMap.emplace(folder + '\\', group);
    ConstructPathFor(folder, descriptor, nullptr, RESOURCE_PART_IMPORT, false, false);
    m_ImportFolderMap.emplace(folder + '\\', group);
}

MXResourceGroup* MXResourceSystem_Impl::GetGroupFor(MXResourceDescriptor* descriptor)
{
    if (descriptor->m_iTypeIndex == -1)
        MXFatal("Tried to get a group for an unregistered MXResourceDescriptor. Please register the "
                "MXResourceDescriptor before calling this.");
    const auto index = static_cast<std::size_t>(descriptor->m_iTypeIndex);
    if (index >= m_apGroups.size() || m_apGroups[index]->m_pDescriptor != descriptor)
        return nullptr;
    return m_apGroups[index];
}

MXResource* MXResourceSystem_Impl::GetResourceByName(MXResourceDescriptor* descriptor, const char* name,
                                                     bool create)
{
    MXResourceGroup* group = descriptor ? GetGroupFor(descriptor) : nullptr;
    if (!group)
        return nullptr;
    const std::string_view wanted = name ? name : "";
    for (MXResource* resource : group->m_apResources)
    {
        if (resource->GetName() == wanted)
            return resource;
    }
    if (!create)
        return nullptr;

    const MXTypeInfo* type = descriptor->GetResourceType();
    if (!type)
        MXFatal("Tried to create resource '%s' of type '%s', but descriptor had no type associated with it",
                name, descriptor->GetTypeName());
    if (type->m_bAbstract)
        MXFatal(
            "Tried to create resource '%s' of type '%s', but typemanager type '%s' was marked as abstract",
            name, descriptor->GetTypeName(), type->m_strName.c_str());
    auto* resource = MXTypedCast<MXResource>(type->Create());
    if (!resource)
        MXFatal("Tried to create resource '%s' of type '%s', but object construction failed", name,
                descriptor->GetTypeName());
    // The name is taken as given: lookups are case-sensitive, so "Menu" and "menu" are two resources.
    resource->m_strName = wanted;
    resource->SetDescriptor(descriptor);
    resource->SetOwner(this);
    group->m_apResources.push_back(resource);
    return resource;
}

uint32_t MXResourceSystem_Impl::GetTypeCount()
{
    return static_cast<uint32_t>(m_apGroups.size());
}

MXResourceDescriptor* MXResourceSystem_Impl::GetTypeByIndex(uint32_t index)
{
    if (index >= m_apGroups.size())
        MXFatal("Invalid type index index '%i'", static_cast<int>(index));
    return m_apGroups[index]->m_pDescriptor;
}

MXResourceDescriptor* MXResourceSystem_Impl::FindTypeByName(const char* name)
{
    const std::string_view wanted = name ? name : "";
    for (MXResourceGroup* group : m_apGroups)
    {
        if (EqualsIgnoringCase(group->m_pDescriptor->GetTypeName(), wanted))
            return group->m_pDescriptor;
    }
    return nullptr;
}

uint32_t MXResourceSystem_Impl::GetResourceCount(MXResourceDescriptor* descriptor)
{
    MXResourceGroup* group = GetGroupFor(descriptor);
    return group ? static_cast<uint32_t>(group->m_apResources.size()) : 0;
}

MXResource* MXResourceSystem_Impl::GetResourceByIndex(MXResourceDescriptor* descriptor, uint32_t index)
{
    for (MXResourceGroup* group : m_apGroups)
    {
        if (group->m_pDescriptor != descriptor)
            continue;
        if (index >= group->m_apResources.size())
            MXFatal("Invalid index '%i' for resource type '%s'", static_cast<int>(index),
                    descriptor->GetTypeName());
        return group->m_apResources[index];
    }
    return nullptr;
}

int32_t MXResourceSystem_Impl::OnResourcePartLoaded(MXResource* resource, int32_t part)
{
    resource->SetPartState(part, RESOURCE_STATE_LOADED);
    return part;
}

void MXResourceSystem_Impl::RegisterImporter(MXResourceImporter* importer)
{
    MXResourceDescriptor* descriptor = importer->GetDescriptor();
    MXResourceGroup* group = descriptor && descriptor->m_iTypeIndex != -1 ? GetGroupFor(descriptor) : nullptr;
    if (!group)
        MXFatal("Failed to find import resource group for resource '%s",
                descriptor ? descriptor->GetTypeName() : "(none)");
    group->m_apImporters.push_back(importer);
}

void MXResourceSystem_Impl::GetImporters(MXResourceDescriptor* descriptor,
                                         std::vector<MXResourceImporter*>& out)
{
    if (MXResourceGroup* group = GetGroupFor(descriptor))
        out.insert(out.end(), group->m_apImporters.begin(), group->m_apImporters.end());
}

void MXResourceSystem_Impl::OnAfterCodeLibReload()
{
    for (MXResourceGroup* group : m_apGroups)
        for (MXResource* resource : group->m_apResources)
            resource->PostCodeLibReload();
}

// --- Platforms, render APIs and binders ------------------------------------------------------------------

void MXResourceSystem_Impl::BindResourceBinder(MXResourceDescriptor* descriptor, MXPlatformInfo* platform,
                                               MXRenderApiInfo* renderApi, MXResourceBinder* binder)
{
    if (MXResourceGroup* group = GetGroupFor(descriptor))
        group->m_aBinders.push_back({platform, renderApi, binder});
}

MXResourceBinder* MXResourceSystem_Impl::GetResourceBinder(MXResourceDescriptor* descriptor)
{
    MXResourceGroup* group = GetGroupFor(descriptor);
    if (!group)
        return nullptr;
    for (const MXResourceBinderEntry& entry : group->m_aBinders)
    {
        if ((!entry.m_pPlatform || entry.m_pPlatform == m_pCurrentPlatform) &&
            (!entry.m_pRenderApi || entry.m_pRenderApi == m_pCurrentRenderApi))
            return entry.m_pBinder;
    }
    return nullptr;
}

MXRenderInterfaceFactory* MXResourceSystem_Impl::GetInterfaceFactory()
{
    MXCheck(m_pCurrentRenderApi != nullptr, "No render API is current: there is no interface factory to get");
    return m_pCurrentRenderApi->m_pInterfaceFactory;
}

MXRenderApiInfo* MXResourceSystem_Impl::GetCurrentRenderApi()
{
    return m_pCurrentRenderApi;
}

void MXResourceSystem_Impl::BindInterfaceFactory(MXRenderApiInfo* renderApi,
                                                 MXRenderInterfaceFactory* factory)
{
    if (renderApi->m_pInterfaceFactory)
        MXFatal("Tried to bind an interface factory for render api '%s', but one was already bound. Possible "
                "cause "
                "is multiple instantiation of platform specific render DLL",
                renderApi->m_strShortName.c_str());
    renderApi->m_pInterfaceFactory = factory;
}

MXPlatformInfo* MXResourceSystem_Impl::FindPlatform(const char* shortName)
{
    const std::string_view wanted = shortName ? shortName : "";
    for (MXPlatformInfo* platform : m_apPlatforms)
    {
        if (platform && platform->m_strShortName == wanted)
            return platform;
    }
    return nullptr;
}

MXRenderApiInfo* MXResourceSystem_Impl::FindRenderApi(const char* shortName)
{
    if (!shortName)
        return m_pCurrentRenderApi;
    for (MXRenderApiInfo* renderApi : m_apRenderApis)
    {
        if (renderApi->m_strShortName == shortName)
            return renderApi;
    }
    return nullptr;
}

const char* MXResourceSystem_Impl::GetRenderApiName()
{
    return m_pCurrentRenderApi ? m_pCurrentRenderApi->m_strShortName.c_str() : "";
}

// --- Paths ------------------------------------------------------------------------------------------------

void MXResourceSystem_Impl::ConstructPathFor(std::string& out, MXResourceDescriptor* descriptor,
                                             MXPlatformInfo* platform, int32_t part, bool relative,
                                             bool keepCase)
{
    MXConstructPathFor(out, m_strDataRoot, *descriptor, platform, part, relative, keepCase);
}

void MXResourceSystem_Impl::GetResourceFilePath(std::string& out, MXResource* resource,
                                                MXPlatformInfo* platform, int32_t part, bool relative,
                                                bool keepCase)
{
    MXConstructResourceFilePath(out, m_strDataRoot, *resource->GetDescriptor(), resource->GetName(), platform,
                                part, relative, keepCase);
}

void MXResourceSystem_Impl::GetResourcePath(std::string& out, MXResource* resource, MXPlatformInfo* platform,
                                            int32_t part)
{
    GetResourceFilePath(out, resource, platform, part, false, true);
}

void MXResourceSystem_Impl::GetImportFolderPath(std::string& out, MXResourceDescriptor* descriptor)
{
    ConstructPathFor(out, descriptor, nullptr, RESOURCE_PART_IMPORT, false, false);
}

void MXResourceSystem_Impl::GetDataRoot(std::string& out)
{
    out = m_strDataRoot;
}

MXResource* MXResourceSystem_Impl::GetResourceForRawFilePath(const char* path)
{
    const std::string_view full = path ? path : "";
    for (const auto& [folder, group] : m_RawFolderMap)
    {
        if (!StartsWith(full, folder))
            continue;
        // Cut right after the matched folder: the short name may also occur earlier in the data root.
        std::string name(full.substr(folder.size()));
        if (name.find('.') != std::string::npos)
            MXRemovePathExtension(name);
        return GetResourceByName(group->m_pDescriptor, name.c_str(), true);
    }
    return nullptr;
}

MXResourceGroup* MXResourceSystem_Impl::FindGroupByShortName(std::string_view shortName)
{
    for (MXResourceGroup* group : m_apGroups)
    {
        if (EqualsIgnoringCase(group->m_pDescriptor->GetShortName(), shortName))
            return group;
    }
    return nullptr;
}

MXResource* MXResourceSystem_Impl::GetResourceForFileName(const char* fileName)
{
    const std::string name = fileName ? fileName : "";
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return nullptr;
    std::string_view extension = std::string_view(name).substr(dot + 1);
    if (StartsWith(extension, "raw"))
        extension.remove_prefix(3);
    else if (StartsWith(extension, "cooked"))
        extension.remove_prefix(6);
    else
        return nullptr;
    MXResourceGroup* group = FindGroupByShortName(extension);
    if (!group)
        return nullptr;
    return GetResourceByName(group->m_pDescriptor, name.substr(0, dot).c_str(), true);
}

bool MXResourceSystem_Impl::IsCookedResourceReady(MXResource* resource)
{
    if (!resource)
        MXFatal("No resource passed for 'up to date' check");
    std::string rawPath;
    std::string cookedPath;
    GetResourceFilePath(rawPath, resource, nullptr, RESOURCE_PART_RAW, true, false);
    GetResourceFilePath(cookedPath, resource, m_pCurrentPlatform, RESOURCE_PART_COOKED, true, false);
    // No freshness test is made: a cooked file is never taken as current here. The probe is closed again.
    if (MXFileSystemInterface* files = MXFileSystemInterface::GetInstance())
    {
        if (MXRefPtr<MXIOStream> cooked =
                files->OpenFile(cookedPath.c_str(), MXFileSystemInterface::FLAG_ALL))
            cooked->Close();
    }
    return false;
}

// --- File table and scan ----------------------------------------------------------------------------------

void MXResourceSystem_Impl::GetFileTable()
{
    if (m_bRunningFromPackFiles)
        return;
    const auto start = std::chrono::steady_clock::now();
    m_astrFileList.clear();
    std::vector<uint64_t> stamps;
    if (MXFileSystemInterface* files = MXFileSystemInterface::GetInstance())
        files->EnumerateFiles(m_astrFileList, "*.*", 7, &stamps);
    MXResourceFileTable& table = MXGetResourceFileTable();
    table.Clear();
    for (std::size_t i = 0; i < m_astrFileList.size(); ++i)
    {
        std::string& relative = m_astrFileList[i];
        MXStringToLower(relative);
        // Two files differing only in case share a key: the first listed gives the stamp.
        table.Insert(m_strDataRoot + relative, i < stamps.size() ? stamps[i] : 0);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    MXLogInfo("Default", "Finished creating file table - %f\n", seconds);
}

bool MXResourceSystem_Impl::LookupFileStamp(uint64_t& stamp, const char* path)
{
    std::string key = path ? path : "";
    // Keys hold the data root as it is and the rest in lower case.
    MXLowerCaseAfter(key, StartsWith(key, m_strDataRoot) ? m_strDataRoot.size() : 0);
    return MXGetResourceFileTable().Lookup(key, stamp);
}

void MXResourceSystem_Impl::PopulateResourceTable(bool import)
{
    if (m_bRunningFromPackFiles)
        return;
    for (const std::string& file : m_astrFileList)
    {
        const std::string full = m_strDataRoot + file;
        const std::size_t dot = file.rfind('.');
        const std::string_view extension =
            dot == std::string::npos ? std::string_view() : std::string_view(file).substr(dot + 1);
        std::string_view typeName;
        bool named = false;
        if (StartsWith(extension, "raw"))
        {
            typeName = extension.substr(3);
            named = true;
        }
        else if (StartsWith(extension, "cooked"))
        {
            typeName = extension.substr(6);
            named = true;
        }
        if (named)
        {
            if (!FindGroupByShortName(typeName))
                continue;
            MXResource* resource = GetResourceForRawFilePath(full.c_str());
            if (resource && resource->m_bStartup)
                continue;
        }
        if (import)
            ScanImportSource(full);
    }
}

void MXResourceSystem_Impl::ScanImportSource(std::string path)
{
    for (const auto& [folder, group] : m_ImportFolderMap)
    {
        std::set<std::string> extensions;
        for (MXResourceImporter* importer : group->m_apImporters)
        {
            std::string extension = importer->GetSourceExtension();
            MXStringToLower(extension);
            extensions.insert(extension);
        }
        if (!StartsWith(path, folder))
            continue;
        // Cut right after the matched folder; the rest of the pass sees the shortened path, so at most one
        // import folder applies to a file.
        path.erase(0, folder.size());
        const std::size_t dot = path.rfind('.');
        if (dot == std::string::npos)
            continue;
        std::string extension = path.substr(dot + 1);
        MXStringToLower(extension);
        if (!extensions.count(extension))
            continue;
        std::string name = path.substr(0, dot);
        MXResourceDescriptor* descriptor = group->m_pDescriptor;
        for (MXResourceImporter* importer : group->m_apImporters)
        {
            std::string importerExtension = importer->GetSourceExtension();
            MXStringToLower(importerExtension);
            if (importerExtension != extension || !importer->AcceptSourceName(name) ||
                !importer->CreatesResourcesAtStartup())
                continue;
            const bool listed =
                std::any_of(m_astrImportTypeList.begin(), m_astrImportTypeList.end(),
                            [&](const std::string& shortName)
                            { return EqualsIgnoringCase(shortName, descriptor->GetShortName()); });
            if (listed)
                GetResourceByName(descriptor, name.c_str(), true);
        }
    }
}

// --- Saving -----------------------------------------------------------------------------------------------

void MXResourceSystem_Impl::AddCookingEntry(const char* entry)
{
    m_aszCookingList.push_back(entry);
}

bool MXResourceSystem_Impl::SaveResourceHelper_SaveToFile(int32_t part, MXResource* resource,
                                                          const char* path)
{
    MXIOStream_MemoryDynamic memory;
    resource->SaveToStream({part, &memory, MXReflectionInterface::GetInstance()});
    std::vector<uint8_t> bytes(static_cast<std::size_t>(memory.GetSize()));
    if (!bytes.empty())
    {
        memory.Seek(0);
        memory.Read(bytes.data(), bytes.size());
    }

    MXIOStream_File file;
    bool opened = file.Open(path, MXIOStream::OPEN_WRITE);
    if (!opened)
    {
        MXCreateDirectory(MXGetPathDirectory(path), true);
        const std::string osPath = ToOSPath(path);
        struct stat status;
        if (stat(osPath.c_str(), &status) == 0)
            chmod(osPath.c_str(), status.st_mode | S_IWUSR);
        opened = file.Open(path, MXIOStream::OPEN_WRITE);
    }
    if (!opened)
    {
        MXWarning("Failed to create raw resource '%s'", path);
        return false;
    }
    const int64_t written = bytes.empty() ? 0 : file.Write(bytes.data(), bytes.size());
    file.Close();
    // A short write (a full disk) is a failed save, never reported as done.
    if (written != static_cast<int64_t>(bytes.size()))
    {
        MXWarning("Failed to write raw resource '%s'", path);
        return false;
    }
    return true;
}

bool MXResourceSystem_Impl::SaveResourcePart(MXResource* resource, int32_t part)
{
    std::string path;
    GetResourceFilePath(path, resource, nullptr, part, false, false);
    MXResourceDescriptor* descriptor = resource->GetDescriptor();
    if (part != RESOURCE_PART_PAYLOAD ||
        (descriptor->HasPayloadPart() &&
         resource->GetPartState(RESOURCE_PART_PAYLOAD) != RESOURCE_STATE_UNLOADED))
    {
        if (m_pAccessGuard)
            m_pAccessGuard->OnBeforeSave(resource, path.c_str());
        return SaveResourceHelper_SaveToFile(part, resource, path.c_str());
    }
    // No payload data to write: an existing payload file is only made writable and touched.
    const std::string osPath = ToOSPath(path);
    struct stat status;
    if (stat(osPath.c_str(), &status) == 0)
    {
        chmod(osPath.c_str(), status.st_mode | S_IWUSR);
        utime(osPath.c_str(), nullptr);
    }
    return true;
}

bool MXResourceSystem_Impl::SaveResourceRaw(MXResource* resource, const char* path)
{
    if (path)
        return SaveResourceHelper_SaveToFile(RESOURCE_PART_RAW, resource, path);
    const bool saved = SaveResourcePart(resource, RESOURCE_PART_RAW);
    if (saved)
        resource->m_bDirty = 0;
    return saved;
}

bool MXResourceSystem_Impl::SaveResource(MXResource* resource)
{
    bool saved = SaveResourcePart(resource, RESOURCE_PART_RAW);
    if (resource->GetPartState(RESOURCE_PART_PAYLOAD) == RESOURCE_STATE_LOADED)
        saved = SaveResourcePart(resource, RESOURCE_PART_PAYLOAD) && saved;
    if (saved)
        resource->m_bDirty = 0;
    return saved;
}

bool MXResourceSystem_Impl::SaveAll(bool force, MXResourceProgress* progress)
{
    if (m_pAccessGuard)
        m_pAccessGuard->Enter();
    bool result = true;
    for (MXResourceGroup* group : m_apGroups)
    {
        uint32_t counter = 0;
        for (MXResource* resource : group->m_apResources)
        {
            ++counter;
            if (progress)
            {
                if (progress->IsCancelled())
                {
                    if (m_pAccessGuard)
                        m_pAccessGuard->Leave();
                    return false;
                }
                if (counter % 10 == 0)
                    progress->ReportProgress(static_cast<float>(counter) /
                                                 static_cast<float>(group->m_apResources.size() + 1),
                                             resource->GetName().c_str());
            }
            if (force || resource->m_bDirty)
                result = SaveResource(resource) && result;
        }
    }
    if (m_pAccessGuard)
        m_pAccessGuard->Leave();
    return result;
}
