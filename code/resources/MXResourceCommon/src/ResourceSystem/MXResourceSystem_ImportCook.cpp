// The import pass and the cook step of the resource system: when a source is newer than a resource's
// files it is imported again, and when a cooked file is older than the raw file (or the type's cooking
// marker) it is cooked again.
#include "ResourceSystem/MXResourceSystem_Impl.h"

#include "FileManager/MXFileSystemInterface.h"
#include "Foundation/MXError.h"
#include "Foundation/MXStringFormat.h"
#include "Foundation/MXStringUtils.h"
#include "Foundation/MXThread.h"
#include "IO/MXFileSystem.h"
#include "IO/MXIOStream_File.h"
#include "IO/MXIOStream_MemoryDynamic.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceCooker.h"
#include "ResourceSystem/MXResourceDescriptor.h"
#include "ResourceSystem/MXResourceImporter.h"
#include "ResourceSystem/MXResourcePaths.h"

#include <algorithm>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace
{
// Engine paths use backslashes, which POSIX calls treat as ordinary characters in a name, so
// "raw\a.bin" has to become "raw/a.bin" first. The argument is taken by value, so the caller's
// string keeps its engine form.
std::string ImportCookToOSPath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Modification time in seconds, as the C library reports it; false when the file is not there.
// In nanoseconds: builds a second apart are common, and a file cooked in the same second as a newer marker
// must still count as older than it.
bool GetModificationTime(const std::string& enginePath, uint64_t& nanoseconds)
{
    struct stat status;
    // A directory or other non-regular file counts as missing. On false the output is left
    // untouched, so callers either ignore it or reset it themselves.
    if (stat(ImportCookToOSPath(enginePath).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // Seconds and nanoseconds are joined into one number: 5 s and 20 ns give 5000000020. A time at
    // or before the epoch becomes 0, because a negative value cast to unsigned would look like the
    // far future.
    nanoseconds = status.st_mtim.tv_sec > 0 ? static_cast<uint64_t>(status.st_mtim.tv_sec) * 1'000'000'000u +
                                                  static_cast<uint64_t>(status.st_mtim.tv_nsec)
                                            : 0;
    return true;
}

using tCreatedObjects = std::vector<std::pair<void*, MXReflectedDataType*>>;

void DestroyObjects(tCreatedObjects& objects)
{
    for (auto& [object, type] : objects)
    {
        // Entries with no object, no type or no constructor object are passed over, so the list
        // may hold nulls.
        if (object && type && type->GetObjectConstructor())
        {
            // Pending references of the object are dropped while it still exists; after Destroy
            // they would point into freed memory.
            MXReflectionInterface::GetInstance()->DropPendingOf(object, type);
            type->GetObjectConstructor()->Destroy(object);
        }
    }
    // Emptying the list makes a second call on it harmless, since no pointer can be destroyed
    // twice through it.
    objects.clear();
}
} // namespace

// Blocks the calling thread by running Update itself until the part leaves the loading state.
// Returning does not prove that the part is loaded: it may have ended in another state, so callers
// that depend on the data must allow for that.
void MXResourceSystem_Impl::WaitForPart(MXResource* resource, int32_t part)
{
    // Loads started here finish through Update; a part queued nowhere (unloaded meanwhile) ends the wait.
    while (resource->GetPartState(part) == RESOURCE_STATE_LOADING)
    {
        // The state is checked again straight after Update, so a part that this very call finished
        // ends the wait without a needless yield. The yield is used only when Update had nothing
        // to do, leaving the processor to other threads.
        const bool busy = Update();
        if (resource->GetPartState(part) != RESOURCE_STATE_LOADING)
            break;
        if (!busy)
            std::this_thread::yield();
    }
}

// --- Import -----------------------------------------------------------------------------------------------

void MXResourceSystem_Impl::ImportListedTypes(bool unloadAfterImport)
{
    if (m_pSplash)
        SendProgressText("Importing resources..");
    // The list describes one pass. EnsureImported appends to it, so calls made outside this pass
    // add to whatever the last pass left.
    m_astrRefusedImports.clear();
    for (MXResourceGroup* group : m_apGroups)
    {
        if (group->m_apImporters.empty())
            continue;
        const std::string_view shortName = group->m_pDescriptor->GetShortName();
        const bool listed =
            std::any_of(m_astrImportTypeList.begin(), m_astrImportTypeList.end(),
                        [&](const std::string& entry)
                        {
                            // The sizes are compared first because strncasecmp looks only at the
                            // given length: without that test an entry "texture" would match the
                            // short name "tex". Case is ignored.
                            return entry.size() == shortName.size() &&
                                   strncasecmp(entry.data(), shortName.data(), shortName.size()) == 0;
                        });
        if (!listed)
            continue;
        // An import may add resources to the group (extra resources): walk a copy.
        const std::vector<MXResource*> resources = group->m_apResources;
        for (MXResource* resource : resources)
            EnsureImported(resource, false, unloadAfterImport);
    }
}

// Compares source stamps with the stamps of the resource's own files, converts what is out of
// date, then saves, unloads or cooks once after all importers and platforms are done. With force
// set the stamps no longer matter, but a source file must still be found in the file table.
void MXResourceSystem_Impl::EnsureImported(MXResource* resource, bool force, bool unloadAfterImport)
{
    MXCheck(resource != nullptr, "No resource passed for import");
    MXResourceDescriptor* descriptor = resource->GetDescriptor();
    MXResourceGroup* group = GetGroupFor(descriptor);
    if (!group)
        return;

    // The resource's files as the file table saw them; the older of raw and payload counts.
    std::string rawPath;
    // Worked out once, before the loops, so importing for one platform does not make the next
    // platform's source look up to date. It stays 0 when the raw file is unknown, and any source
    // that is found then counts as newer.
    uint64_t outputStamp = 0;
    GetResourceFilePath(rawPath, resource, nullptr, RESOURCE_PART_RAW, false, false);
    if (!LookupFileStamp(outputStamp, rawPath.c_str()))
        outputStamp = 0;
    if (descriptor->HasPayloadPart())
    {
        std::string payloadPath;
        uint64_t payloadStamp = 0;
        GetResourceFilePath(payloadPath, resource, nullptr, RESOURCE_PART_PAYLOAD, false, false);
        // With raw at 100 and payload at 80 the stamp is 80. A missing payload gives 0 even if the
        // raw file is there, so the pair is made again together.
        outputStamp =
            LookupFileStamp(payloadStamp, payloadPath.c_str()) ? std::min(outputStamp, payloadStamp) : 0;
    }
    uint64_t unused = 0;
    // Asked of the disk: the file table may predate an earlier save in this run.
    const bool rawFileExists = GetModificationTime(rawPath, unused);
    std::string rawFolder;
    ConstructPathFor(rawFolder, descriptor, nullptr, RESOURCE_PART_RAW, false, false);
    // This marker sits in the type's raw folder and applies to every importer of the type; 0 means
    // there is none.
    uint64_t markerStamp = 0;
    if (!LookupFileStamp(markerStamp, (rawFolder + "\\force_rebuild.txt").c_str()))
        markerStamp = 0;

    bool imported = false;
    tCreatedObjects created;
    std::vector<std::pair<void*, MXReflectedDataType*>> oldRaw;
    const std::vector<MXResourceImporter*> importers = group->m_apImporters;
    for (MXResourceImporter* importer : importers)
    {
        for (MXPlatformInfo* platform : m_apPlatforms)
        {
            std::string sourceName;
            importer->GetSourceName(sourceName, resource->GetName().c_str());
            if (sourceName.empty())
                continue;
            std::string importFolder;
            ConstructPathFor(importFolder, descriptor, platform, RESOURCE_PART_IMPORT, false, false);
            const std::string sourcePath =
                importFolder + "\\" + sourceName + "." + importer->GetSourceExtension();
            uint64_t sourceStamp = 0;
            // No source for this importer and platform means nothing to convert, which is normal
            // and not reported.
            if (!LookupFileStamp(sourceStamp, sourcePath.c_str()))
                continue;
            // The source takes the newest stamp among itself and its dependencies, which are
            // looked up in the same import folder. With the source at 50, a dependency at 90 and
            // output at 70, the stamp becomes 90 and the resource is imported.
            for (MXResourceImporter* dependency : importer->GetDependencies())
            {
                std::string dependencyName;
                dependency->GetSourceName(dependencyName, resource->GetName().c_str());
                const std::string dependencyPath =
                    importFolder + "\\" + dependencyName + "." + dependency->GetSourceExtension();
                uint64_t dependencyStamp = 0;
                if (LookupFileStamp(dependencyStamp, dependencyPath.c_str()) && dependencyStamp > sourceStamp)
                    sourceStamp = dependencyStamp;
            }
            // The trigger starts from the type's marker and can only be raised by the importer's
            // own stamp file, so that file affects this importer alone.
            uint64_t triggerStamp = markerStamp;
            std::string extraStampFile;
            importer->GetExtraStampFile(extraStampFile);
            if (!extraStampFile.empty())
            {
                uint64_t extraStamp = 0;
                if (LookupFileStamp(extraStamp, (rawFolder + "\\" + extraStampFile).c_str()) &&
                    extraStamp > triggerStamp)
                    triggerStamp = extraStamp;
            }
            // A tie is treated differently on each side: with output at 80, a source at 80 is
            // imported again, while a marker at 80 is not enough and needs at least 81.
            const bool outOfDate =
                force || (triggerStamp != 0 && triggerStamp > outputStamp) || sourceStamp >= outputStamp;
            if (!outOfDate)
                continue;
            if (m_pSplash)
                SendProgressText(MXStringFormat("Importing '%s' ", resource->GetName().c_str()).c_str());

            // Both conditions matter. If a raw file exists on disk it must be read first, since it
            // may hold data for other platforms that the later save would otherwise lose.
            if (resource->GetPartState(RESOURCE_PART_RAW) == RESOURCE_STATE_UNLOADED && !rawFileExists)
            {
                // A first import has no raw file to read: the raw part starts empty.
                resource->SetPartState(RESOURCE_PART_RAW, RESOURCE_STATE_LOADED);
            }
            else if (resource->GetPartState(RESOURCE_PART_RAW) != RESOURCE_STATE_LOADED)
            {
                RequestResourceLoad(resource, true, false, false);
                WaitForPart(resource, RESOURCE_PART_RAW);
            }
            MXFileSystemInterface* files = MXFileSystemInterface::GetInstance();
            MXRefPtr<MXIOStream> source =
                files ? files->OpenFile(sourcePath.c_str(), MXFileSystemInterface::FLAG_ALL) : nullptr;
            // A source that is listed but cannot be opened is passed over without an entry in the
            // refused list.
            if (!source)
                continue;
            MXLogInfo("Default", "Importing '%s' \n", resource->GetName().c_str());

            // Finds the raw object already held for exactly this platform. It stays null if there
            // is none, and the importer is then handed null.
            void* currentRaw = nullptr;
            for (MXResource::tDataEntry* entry : resource->GetRawDataTable()->m_apData)
            {
                if (entry && entry->m_pKey == platform)
                {
                    currentRaw = entry->m_pData;
                    break;
                }
            }
            MXReflectionInterface::GetInstance()->ResolvePendingXRefs(true);
            void* payload = nullptr;
            void* newRaw = importer->ConvertToRaw(payload, resource, source.get(), currentRaw);
            // Taken over after a refused conversion too, so objects made before the refusal are
            // also collected. The list grows across all importers and platforms of this call.
            importer->TakeCreatedObjects(created);
            source->Close();
            if (!newRaw)
            {
                std::string reason;
                importer->GetLastError(reason);
                if (reason.empty())
                    reason = "refused by its importer";
                MXWarning("Failed to import resource '%s' from '%s': %s", resource->GetName().c_str(),
                          sourcePath.c_str(), reason.c_str());
                m_astrRefusedImports.push_back(sourcePath + ": " + reason);
            }

            // Getting the same pointer back means nothing was replaced: nothing is bound and the
            // resource is not marked as imported. A different pointer replaces the old object,
            // which is kept aside until the end of the method.
            if (newRaw && newRaw != currentRaw)
            {
                imported = true;
                if (currentRaw)
                    oldRaw.emplace_back(currentRaw, descriptor->GetRawDataType());
                resource->BindRawData(newRaw, platform, false);
                if (payload)
                    resource->BindPayloadData(payload, platform);
            }
            const uint32_t extraCount = importer->GetExtraResourceCount();
            for (uint32_t i = 0; i < extraCount; ++i)
            {
                std::string extraName;
                void* extraRaw = nullptr;
                void* extraPayload = nullptr;
                importer->GetExtraResource(i, extraName, extraRaw, extraPayload);
                // An extra resource is bound, saved and unloaded right here, on its own. It does
                // not set the imported flag, so the main resource is saved only for its own new
                // data.
                MXResource* extra = GetResourceByName(descriptor, extraName.c_str(), true);
                if (!extra || !extraRaw)
                    continue;
                extra->BindRawData(extraRaw, platform, false);
                if (extraPayload)
                    extra->BindPayloadData(extraPayload, platform);
                SaveResource(extra);
                RequestResourceUnload(extra, true, false, true);
            }
        }
    }

    if (imported)
    {
        // Saving comes before either branch: the unload would drop the new raw data, and
        // EnsureCooked compares against the time of the raw file on disk.
        SaveResource(resource);
        if (unloadAfterImport)
        {
            RequestResourceUnload(resource, true, false, true);
            DestroyObjects(created);
        }
        else
        {
            // The cooked data were made from the old raw data.
            RequestResourceUnload(resource, false, true, false);
            EnsureCooked(resource, false);
        }
    }
    else if (unloadAfterImport)
    {
        // Nothing new was bound, so whatever the importers created is released here.
        DestroyObjects(created);
    }
    // Replaced raw objects are destroyed last, once the new ones have been bound and saved and the
    // cooked data made from the old ones has been asked to unload.
    DestroyObjects(oldRaw);
}

// --- Cooking ----------------------------------------------------------------------------------------------

void MXResourceSystem_Impl::RegisterCooker(MXResourceCooker* cooker)
{
    MXResourceDescriptor* descriptor = cooker ? cooker->GetDescriptor() : nullptr;
    // A type index of -1 is treated as having no group, so the group lookup is not tried with it.
    // A null cooker ends in the same fatal error.
    MXResourceGroup* group = descriptor && descriptor->m_iTypeIndex != -1 ? GetGroupFor(descriptor) : nullptr;
    if (!group)
        MXFatal("Failed to find cooking resource group for resource '%s",
                descriptor ? descriptor->GetTypeName() : "(none)");
    group->m_apCookers.push_back(cooker);
}

// Brings every cooked file of the resource up to date for the platforms and render APIs in use.
// True also covers having nothing to do: cooking switched off, no group or no cookers. One failed
// output does not stop the others; it only turns the result false.
bool MXResourceSystem_Impl::EnsureCooked(MXResource* resource, bool force)
{
    if (!m_bCookingEnabled)
        return true;
    MXCheck(resource != nullptr, "No resource passed for cooking");
    MXResourceDescriptor* descriptor = resource->GetDescriptor();
    MXResourceGroup* group = GetGroupFor(descriptor);
    if (!group || group->m_apCookers.empty())
        return true;

    std::string rawFolder;
    ConstructPathFor(rawFolder, descriptor, nullptr, RESOURCE_PART_RAW, false, false);
    if (group->m_uqMinimumCookingStamp == 0)
    {
        // Read once per run; 1 when there is no marker, so it is not looked for again.
        uint64_t marker = 0;
        group->m_uqMinimumCookingStamp =
            GetModificationTime(rawFolder + "\\minstamp.cooking", marker) ? marker : 1;
    }
    std::string rawPath;
    GetResourceFilePath(rawPath, resource, nullptr, RESOURCE_PART_RAW, false, false);
    uint64_t reference = 0;
    // The disk is asked, not the file table, so a raw file saved moments ago in this run is seen
    // with its new time. If it is missing, the marker alone decides.
    if (!GetModificationTime(rawPath, reference))
        reference = 0;
    // The later of the two wins: with raw at 100 and the marker at 300, a cooked file at 200 is
    // cooked again, while one at 300 is current.
    reference = std::max(reference, group->m_uqMinimumCookingStamp);

    bool result = true;
    bool loadedForCooking = false;
    const std::vector<MXResourceCooker*> cookers = group->m_apCookers;
    for (MXResourceCooker* cooker : cookers)
    {
        for (MXPlatformInfo* platform : m_apPlatforms)
        {
            // Without a current platform, all platforms are cooked; otherwise only that one.
            if (!platform || (m_pCurrentPlatform && platform != m_pCurrentPlatform))
                continue;
            for (MXRenderApiInfo* renderApi : platform->m_apRenderApis)
            {
                if (!cooker->SupportsRenderApi(renderApi))
                    continue;
                std::string cookedPath;
                GetResourceFilePath(cookedPath, resource, platform, RESOURCE_PART_COOKED, false, false);
                // The API's short name is appended to the path, so each render API gets its own
                // file and its own time check.
                if (descriptor->CooksPerRenderApi())
                    cookedPath += renderApi->m_strShortName;

                uint64_t cookedTime = 0;
                if (!force && GetModificationTime(cookedPath, cookedTime) && cookedTime >= reference)
                {
                    // With one file per API the next API still needs checking. With one file per
                    // platform, a current file settles the whole platform.
                    if (descriptor->CooksPerRenderApi())
                        continue;
                    break;
                }

                if (m_pSplash)
                    SendProgressText(MXStringFormat("Cooking '%s' ", resource->GetName().c_str()).c_str());
                // Raw and payload data are brought in at the first stale output and reused for the
                // rest, so a resource whose files are all current is checked without loading
                // anything.
                if (!loadedForCooking)
                {
                    loadedForCooking = true;
                    if (resource->GetPartState(RESOURCE_PART_RAW) == RESOURCE_STATE_LOADED)
                    {
                        // Unsaved changes are written before cooking. Saved afterwards, the raw
                        // file would be newer than the cooked one and the resource would be cooked
                        // again next time.
                        if (resource->m_bDirty)
                            SaveResource(resource);
                    }
                    else
                    {
                        RequestResourceLoad(resource, true, false, true);
                        WaitForPart(resource, RESOURCE_PART_RAW);
                    }
                    if (descriptor->HasPayloadPart() &&
                        resource->GetPartState(RESOURCE_PART_PAYLOAD) != RESOURCE_STATE_LOADED)
                    {
                        RequestResourceLoad(resource, false, false, true);
                        WaitForPart(resource, RESOURCE_PART_PAYLOAD);
                    }
                }
                MXLogInfo("Default", "Cooking '%s' \n", resource->GetName().c_str());

                // Cooking goes to memory first, so a failed cook leaves the previous cooked file
                // as it was. That file is still older than the reference, so the next call tries
                // again.
                MXIOStream_MemoryDynamic cooked;
                const int32_t cookResult = cooker->CookData(&cooked, resource, platform, renderApi);
                if (cookResult != MXResourceCooker::COOK_OK)
                {
                    result = false;
                    // A skipped or unsupported cook also makes the result false, but gives no
                    // warning.
                    if (cookResult != MXResourceCooker::COOK_SKIPPED &&
                        cookResult != MXResourceCooker::COOK_RENDER_API_UNSUPPORTED)
                    {
                        std::string error;
                        cooker->GetLastError(error);
                        MXWarning("Failed to cook resource '%s' (%s/%s)\n%s", resource->GetName().c_str(),
                                  platform->m_strDisplayName.c_str(), renderApi->m_strDisplayName.c_str(),
                                  error.c_str());
                    }
                }
                else if (!WriteCookedFile(cookedPath, cooked))
                {
                    result = false;
                }
                // The file is shared by the platform's render APIs, so the first supported one
                // that is tried, even without success, ends the loop for this platform.
                if (!descriptor->CooksPerRenderApi())
                    break;
            }
        }
    }
    if (loadedForCooking && t_bOutsideMXThread == 1)
        RequestResourceUnload(resource, false, false, true);
    return result;
}

bool MXResourceSystem_Impl::WriteCookedFile(const std::string& path, MXIOStream_MemoryDynamic& cooked)
{
    MXIOStream_File file;
    // The first open may fail just because the folder is not there yet, so the folder is created
    // and the open tried once more before giving up.
    bool opened = file.Open(path.c_str(), MXIOStream::OPEN_WRITE);
    if (!opened)
    {
        MXCreateDirectory(MXGetPathDirectory(path), true);
        opened = file.Open(path.c_str(), MXIOStream::OPEN_WRITE);
    }
    if (!opened)
    {
        MXWarning("Failed to write cooked file '%s'", path.c_str());
        return false;
    }
    const auto size = static_cast<uint64_t>(cooked.GetSize());
    // Empty output is valid: Write is not called, 0 equals the size, and an empty file is left as
    // the result.
    const int64_t written = size ? file.Write(cooked.GetBuffer(), size) : 0;
    file.Close();
    // A short write leaves a cut file that would pass as current: remove it.
    if (written != static_cast<int64_t>(size))
    {
        // The file has been closed by now, and the path is converted because std::remove takes an
        // OS path, unlike the engine's own Open.
        std::remove(ImportCookToOSPath(path).c_str());
        MXWarning("Failed to write cooked file '%s'", path.c_str());
        return false;
    }
    return true;
}

// Saves first, so the cook loop sees the final raw file times. The force flag goes to SaveAll
// only; cooking is still decided by comparing times.
bool MXResourceSystem_Impl::SaveAndCookAll(bool force, MXResourceProgress* progress)
{
    // A failed save fails the whole call too: nothing reports success after a failure.
    const bool saved = SaveAll(force, progress);
    // The guard is held for the whole cook loop, so every way out after this point has to leave
    // it, the cancel path included.
    if (m_pAccessGuard)
        m_pAccessGuard->Enter();
    bool result = true;
    for (MXResourceGroup* group : m_apGroups)
    {
        if (group->m_apCookers.empty())
            continue;
        uint32_t counter = 0;
        const std::vector<MXResource*> resources = group->m_apResources;
        for (MXResource* resource : resources)
        {
            ++counter;
            if (progress)
            {
                // Cancelling is noticed between resources, not during a cook, and returns false
                // even if everything so far succeeded. Files already cooked stay.
                if (progress->IsCancelled())
                {
                    if (m_pAccessGuard)
                        m_pAccessGuard->Leave();
                    return false;
                }
                // Progress starts again for each group and is sent at every tenth resource: in a
                // group of 19 it is sent once, as 10 / 20 = 0.5. The extra 1 keeps it below 1.
                if (counter % 10 == 0)
                    progress->ReportProgress(static_cast<float>(counter) /
                                                 static_cast<float>(resources.size() + 1),
                                             resource->GetName().c_str());
            }
            // EnsureCooked stands on the left of && so that it still runs after an earlier
            // failure; the other way round, the first failure would stop all later cooking.
            result = EnsureCooked(resource, false) && result;
        }
    }
    if (m_pAccessGuard)
        m_pAccessGuard->Leave();
    return saved && result;
}
