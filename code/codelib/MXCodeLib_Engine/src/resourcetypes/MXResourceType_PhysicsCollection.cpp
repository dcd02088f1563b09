/*
 * Carries a physics collection from its source text to run-time data. The importer keeps the text
 * in a raw object, the cooker parses a patched copy of it and serializes both the binary form and
 * that text, and the binder builds run data from the binary form. The cooked object holds the run
 * data and the raw object only borrows the pointer, so binding and unbinding have to keep the two
 * in step.
 */
#include "resourcetypes/MXResourceType_PhysicsCollection.h"

#include "Foundation/MXError.h"
#include "IO/MXIOStream.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "ResourceSystem/MXResource.h"

#include <algorithm>
#include <cstring>

MX_IMPLEMENT_REFLECTED_TYPE(MXProjectData_Core_Cooked_PhysicsCollection_Bullet, declaration)
{
    MX_MEMBER(declaration, m_strName);
    MX_MEMBER(declaration, m_acData).With<MXAttribute_HideInPropertyGrid>();
    MX_MEMBER(declaration, m_acXMLData).With<MXAttribute_HideInPropertyGrid>();
}

MX_IMPLEMENT_TYPE(MXResourcePlugin_Core_PhysicsCollection, MXResource)

namespace
{
constexpr tCoreTypeSettings kPhysicsCollection = {
    "Physics_Collection", "physics", nullptr, false, false, true, 1, true, false, false, true};

// The entry for the platform, else the one without a platform.
MXResource::tDataEntry* FindRawEntry(MXResource* resource, MXPlatformInfo* platform)
{
    MXResource::tDataTable* table = resource ? resource->GetRawDataTable() : nullptr;
    if (!table)
        return nullptr;
    MXResource::tDataEntry* common = nullptr;
    for (MXResource::tDataEntry* entry : table->m_apData)
    {
        if (!entry || entry->m_pType != MXProjectData_Core_Raw_PhysicsCollection::GetReflectedDataType())
            continue;
        // An exact platform match ends the search at once, wherever it stands in the table. An
        // entry without a platform is only remembered, the first one winning, since a match may
        // still follow.
        if (platform && entry->m_pKey == platform)
            return entry;
        if (!entry->m_pKey && !common)
            common = entry;
    }
    return common;
}

MXProjectData_Core_Raw_PhysicsCollection* FindRaw(MXResource* resource, MXPlatformInfo* platform)
{
    MXResource::tDataEntry* entry = FindRawEntry(resource, platform);
    return entry ? static_cast<MXProjectData_Core_Raw_PhysicsCollection*>(entry->m_pData) : nullptr;
}
} // namespace

MXResourceDescriptor_Core_PhysicsCollection* MXResourceDescriptor_Core_PhysicsCollection::GetInstance()
{
    static MXResourceDescriptor_Core_PhysicsCollection s_Instance;
    return &s_Instance;
}

MXResourceDescriptor_Core_PhysicsCollection::MXResourceDescriptor_Core_PhysicsCollection()
    : MXResourceDescriptor_CoreType(kPhysicsCollection)
{
    m_pRawDataType = MXProjectData_Core_Raw_PhysicsCollection::GetReflectedDataType();
    MXProjectData_Core_Cooked_PhysicsCollection_Bullet::GetReflectedDataType();
}

MXResourceDescriptor* MXResourceImporter_RepX::GetDescriptor() const
{
    return MXResourceDescriptor_Core_PhysicsCollection::GetInstance();
}

// Returns a new raw object that the caller takes over, or null with the reason in m_strLastError.
// An empty source is accepted; a null one counts as size -1 and fails.
void* MXResourceImporter_RepX::ConvertToRaw(void*&, MXResource* resource, MXIOStream* source,
                                            void* currentRaw)
{
    m_strLastError.clear();
    const int64_t size = source ? source->GetSize() : -1;
    if (size < 0)
    {
        m_strLastError = "the source cannot be read";
        return nullptr;
    }
    auto* raw = new MXProjectData_Core_Raw_PhysicsCollection;
    raw->m_strName = resource ? resource->GetName() : "";
    // One byte more than the source, for the closing zero written below: a source of 5 bytes gives
    // 6 elements with the zero at index 5.
    raw->m_acData.resize(static_cast<std::size_t>(size) + 1);
    // A short read drops the half-filled object, so a truncated text never replaces the current
    // one.
    if (size > 0 && source->Read(raw->m_acData.data(), static_cast<uint64_t>(size)) != size)
    {
        m_strLastError = "the source could not be read whole";
        delete raw;
        return nullptr;
    }
    raw->m_acData[static_cast<std::size_t>(size)] = 0;
    // References name the collection by name and GUID: a new import keeps the GUID.
    if (currentRaw)
        raw->m_XRefGUID = static_cast<MXProjectData_Core_Raw_PhysicsCollection*>(currentRaw)->m_XRefGUID;
    return raw;
}

MXResourceDescriptor* MXResourceCooker_PhysicsCollection::GetDescriptor() const
{
    return MXResourceDescriptor_Core_PhysicsCollection::GetInstance();
}

// Changes the first 3.3.3" in the text to 3.3.1" by overwriting the character at offset 4. The
// length stays the same, the closing quote keeps longer version numbers from matching, and a text
// without the pattern is left as it is.
void MXResourceCooker_PhysicsCollection::PatchVersion(std::vector<uint8_t>& text)
{
    static constexpr char kFrom[] = "3.3.3\"";
    auto at = std::search(text.begin(), text.end(), kFrom, kFrom + 6);
    if (at != text.end())
        *(at + 4) = '1';
}

int32_t MXResourceCooker_PhysicsCollection::CookData(MXIOStream* out, MXResource* resource,
                                                     MXPlatformInfo* platform, MXRenderApiInfo*)
{
    m_strLastError.clear();
    MXProjectData_Core_Raw_PhysicsCollection* raw = FindRaw(resource, platform);
    if (!raw)
    {
        m_strLastError = "No raw data was attached to resource";
        return COOK_FAILED;
    }
    // A copy, so the patch reaches the cooked data and leaves the raw text as it was imported.
    std::vector<uint8_t> text(raw->m_acData.begin(), raw->m_acData.end());
    PatchVersion(text);
    MXPhysicsCollection collection;
    std::string error;
    // A collection that does not read is a failed cook with its reason, not the end of the program.
    if (!MXPhysicsCollection::ReadXml(text, collection, error))
    {
        m_strLastError = "Collection wasn't serializable: " + error;
        return COOK_FAILED;
    }
    std::vector<uint8_t> bytes;
    collection.Write(bytes);
    MXProjectData_Core_Cooked_PhysicsCollection_Bullet cooked;
    cooked.m_strName = raw->m_strName;
    for (uint8_t byte : bytes)
        cooked.m_acData.push_back(byte);
    // The stored text is the patched one that was parsed above, so it belongs to the binary form
    // beside it.
    for (uint8_t byte : text)
        cooked.m_acXMLData.push_back(byte);
    MXReflectionInterface::GetInstance()->Serialize(
        out, &cooked, MXProjectData_Core_Cooked_PhysicsCollection_Bullet::GetReflectedDataType(), nullptr,
        true);
    return COOK_OK;
}

// Builds the run data from the cooked bytes. Missing or foreign cooked data is reported and still
// ends as load complete, so the resource is left without new run data instead of waiting.
int32_t MXResourceBinder_PhysicsCollection_Bullet::BindData(MXResource* resource, int32_t, void* cookedObject,
                                                            MXReflectedDataType* cookedType)
{
    if (!cookedObject ||
        cookedType != MXProjectData_Core_Cooked_PhysicsCollection_Bullet::GetReflectedDataType())
    {
        MXWarning("Couldn't find cooked data for %s.", resource ? resource->GetName().c_str() : "");
        return PHASE_LOAD_COMPLETE;
    }
    auto* cooked = static_cast<MXProjectData_Core_Cooked_PhysicsCollection_Bullet*>(cookedObject);
    MXProjectData_Core_Raw_PhysicsCollection* raw = FindRaw(resource, nullptr);
    // Binding again replaces the run data, so the earlier one is released before its pointer is
    // overwritten.
    MXPhysicsCollectionRunData::Release(cooked->m_pRunData);
    cooked->m_pRunData = MXPhysicsCollectionRunData::Bind(
        cooked->m_strName, raw ? raw->m_XRefGUID : MXGuid(),
        std::vector<uint8_t>(cooked->m_acData.begin(), cooked->m_acData.end()));
    // The raw object gets the same pointer without a Release of its own; UnbindData clears it.
    if (raw)
        raw->m_pRunData = cooked->m_pRunData;
    return PHASE_LOAD_COMPLETE;
}

int32_t MXResourceBinder_PhysicsCollection_Bullet::UnbindData(MXResource* resource, int32_t,
                                                              void* cookedObject,
                                                              MXReflectedDataType* cookedType)
{
    // The borrowed pointer is cleared first, and even when no cooked object was passed, so the raw
    // object does not keep pointing at released data.
    if (MXProjectData_Core_Raw_PhysicsCollection* raw = FindRaw(resource, nullptr))
        raw->m_pRunData = nullptr;
    if (cookedObject &&
        cookedType == MXProjectData_Core_Cooked_PhysicsCollection_Bullet::GetReflectedDataType())
    {
        auto* cooked = static_cast<MXProjectData_Core_Cooked_PhysicsCollection_Bullet*>(cookedObject);
        MXPhysicsCollectionRunData::Release(cooked->m_pRunData);
        cooked->m_pRunData = nullptr;
    }
    return kUnloadComplete;
}
