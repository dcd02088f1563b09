// The resource system's interface views. One object, MXResourceSystem_Impl, implements all seven; code
// libraries, plug-ins and processes receive the views through the plug-in initialisation context, and
// every other user reaches the system through the cell "MXResourceSystem_RefImpl"/"CORE_RESOURCE".
//
// Main thread only, except where an operation says otherwise.
#pragma once

#include "ResourceSystem/MXResourceSystemTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class MXResource;
class MXResourceBinder;
class MXResourceCooker;
class MXResourceDescriptor;
class MXResourceImporter;

class MXResourceQueryInterface
{
public:
    virtual ~MXResourceQueryInterface() = default;
    // Queues the asked parts that are unloaded (a payload only for types with one). On engine threads the
    // requests wait in a side queue until the next Update.
    virtual void RequestResourceLoad(MXResource* resource, bool raw, bool cooked, bool payload) = 0;
    // Queues the raw part from a file of the caller's choice. Main thread.
    virtual void RequestResourceLoadFromRawFile(MXResource* resource, const char* path,
                                                bool updateRawMembers) = 0;
    // Queues the asked parts that are loaded, then runs one Update.
    virtual void RequestResourceUnload(MXResource* resource, bool raw, bool cooked, bool payload) = 0;
    // Steps the loader, starts queued loads and runs unloads; called once before every frame. Never waits
    // for a read in progress. True while the loader is busy or loads are queued.
    virtual bool Update() = 0;
    // Unloads the resources, deletes their raw and payload files and destroys them.
    virtual void DeleteResource(MXResource* resource) = 0;
    virtual void DeleteResources(const std::vector<MXResource*>& resources) = 0;
    // Moves the raw and payload files to the new name and saves; nothing (with a warning) when the type
    // has another resource of that name in any ASCII case: the stored name is lower-cased and files are
    // found case-blind.
    virtual void RenameResource(MXResource* resource, const char* newName) = 0;
    // By exact name (case-sensitive); with create, a missing resource is made. Null for a type without a
    // group.
    virtual MXResource* GetResourceByName(MXResourceDescriptor* descriptor, const char* name,
                                          bool create) = 0;
    // The resource of a raw or payload file below a type's raw folder (created when missing), or null.
    virtual MXResource* GetResourceForRawFilePath(const char* path) = 0;
    virtual bool IsCookedResourceReady(MXResource* resource) = 0;
    virtual uint32_t GetTypeCount() = 0;
    virtual MXResourceDescriptor* GetTypeByIndex(uint32_t index) = 0;
    // Ignores ASCII case.
    virtual MXResourceDescriptor* FindTypeByName(const char* name) = 0;
    virtual uint32_t GetResourceCount(MXResourceDescriptor* descriptor) = 0;
    virtual MXResource* GetResourceByIndex(MXResourceDescriptor* descriptor, uint32_t index) = 0;
    // The absolute file of a part, in the resource name's own case.
    virtual void GetResourcePath(std::string& out, MXResource* resource, MXPlatformInfo* platform,
                                 int32_t part) = 0;
    // From a file name such as "menu.rawi18n"; the resource is created when missing.
    virtual MXResource* GetResourceForFileName(const char* fileName) = 0;
};

class MXResourceCookingInterface
{
public:
    virtual ~MXResourceCookingInterface() = default;
    // Fatal for a type that is not registered.
    virtual void RegisterCooker(MXResourceCooker* cooker) = 0;
    virtual void AddCookingEntry(const char* entry) = 0;
    // Cooks every target whose cooked file is older than the raw file or the type's cooking marker (all
    // with force). True when every attempted cook succeeded, and at once while cooking is disabled.
    virtual bool EnsureCooked(MXResource* resource, bool force) = 0;
    // To the given path, or to the raw file (clearing the dirty flag on success) when it is null.
    virtual bool SaveResourceRaw(MXResource* resource, const char* path) = 0;
    // The raw file, and the payload file when the payload is loaded.
    virtual bool SaveResource(MXResource* resource) = 0;
    // SaveAll, then EnsureCooked for every resource of every type with a cooker.
    virtual bool SaveAndCookAll(bool force, MXResourceProgress* progress) = 0;
    // Every dirty resource (every resource with force); false when anything failed or was cancelled.
    virtual bool SaveAll(bool force, MXResourceProgress* progress) = 0;
};

class MXResourceRegistrationInterface
{
public:
    virtual ~MXResourceRegistrationInterface() = default;
    virtual void RegisterDescriptor(MXResourceDescriptor* descriptor) = 0;
};

class MXResourceCreationInterface
{
public:
    // Marks the part loaded; returns the part.
    virtual int32_t OnResourcePartLoaded(MXResource* resource, int32_t part) = 0;
    virtual void CreationHook() {}
    virtual ~MXResourceCreationInterface() = default;
};

class MXResourceImportInterface
{
public:
    virtual ~MXResourceImportInterface() = default;
    virtual void RegisterImporter(MXResourceImporter* importer) = 0;
    // Imports the resource from each source (common, then per platform) that is newer than its raw file,
    // or from every source with force. Main thread.
    virtual void EnsureImported(MXResource* resource, bool force, bool unloadAfterImport) = 0;
    virtual void GetImporters(MXResourceDescriptor* descriptor, std::vector<MXResourceImporter*>& out) = 0;
};

class MXResourceBindingInterface
{
public:
    virtual ~MXResourceBindingInterface() = default;
    // Null platform or render API: any.
    virtual void BindResourceBinder(MXResourceDescriptor* descriptor, MXPlatformInfo* platform,
                                    MXRenderApiInfo* renderApi, MXResourceBinder* binder) = 0;
    // The first binder for the current platform and render API, or null.
    virtual MXResourceBinder* GetResourceBinder(MXResourceDescriptor* descriptor) = 0;
    // Only with a current render API.
    virtual MXRenderInterfaceFactory* GetInterfaceFactory() = 0;
    virtual MXRenderApiInfo* GetCurrentRenderApi() = 0;
    // A second factory for one render API is fatal.
    virtual void BindInterfaceFactory(MXRenderApiInfo* renderApi, MXRenderInterfaceFactory* factory) = 0;
    virtual MXPlatformInfo* FindPlatform(const char* shortName) = 0;
    // Null name: the current render API.
    virtual MXRenderApiInfo* FindRenderApi(const char* shortName) = 0;
};

class MXResourceCodeLibInterface
{
public:
    // Unloads the payload and cooked parts of resources whose raw data uses a type of the library.
    virtual void OnBeforeCodeLibReload() = 0;
    virtual void OnAfterCodeLibReload() = 0;
    virtual ~MXResourceCodeLibInterface() = default;
};

// The system as its users see it: the query view first, then the other six, then its own operations.
class MXResourceSystem_RefImpl : public MXResourceQueryInterface,
                                 public MXResourceCookingInterface,
                                 public MXResourceRegistrationInterface,
                                 public MXResourceCreationInterface,
                                 public MXResourceImportInterface,
                                 public MXResourceBindingInterface,
                                 public MXResourceCodeLibInterface
{
public:
    static constexpr const char* kCellTypeKey = "MXResourceSystem_RefImpl";
    static constexpr const char* kCellGroupKey = "CORE_RESOURCE";

    // The published system, or null while none exists.
    static MXResourceSystem_RefImpl* GetInstance();

    ~MXResourceSystem_RefImpl() override = default;

    // Part 0 folder of the type with no platform, absolute.
    virtual void GetImportFolderPath(std::string& out, MXResourceDescriptor* descriptor) = 0;
    // Absolute, ending in '\'.
    virtual void GetDataRoot(std::string& out) = 0;
    // False while the main loader is busy; pending is then the number of queued loads (0 when idle).
    virtual bool IsLoaderIdle(uint32_t& pending) = 0;
    virtual void EmptyHook() {}
    // Suspends (true) or resumes the cross-references inside every loaded raw data.
    virtual void UpdateAllXRef(bool suspend) = 0;
    // The current render API's short name, or "" without one.
    virtual const char* GetRenderApiName() = 0;
};
