// Arbitrary bytes as an outside-editor prefab file: every input ends in a prefab or in the kept (here
// absent) data with a warning; never in a crash, a sanitizer report or a fatal stop.
#include "ImporterFuzzInput.h"
#include "Importers/MXActorImporters.h"
#include "ProjectData/MXProjectData_Core_Actor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    MXResourceImporter_VisionPrefab importer;
    void* payload = nullptr;
    std::unique_ptr<MXProjectData_Core_Raw_ActorPrefab> prefab(
        static_cast<MXProjectData_Core_Raw_ActorPrefab*>(ConvertFuzzInput(importer, data, size, payload)));
    std::vector<std::pair<void*, MXReflectedDataType*>> references;
    importer.TakeCreatedObjects(references);
    prefab.reset();
    for (auto& [object, type] : references)
        type->GetObjectConstructor()->Destroy(object);
    if (payload)
        std::abort();
    return 0;
}
