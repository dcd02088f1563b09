// The physics-collection resource type ("Physics_Collection" / "physics"): "repx" sources are imported
// as their bytes, cooked to our own binary collection and bound into an aligned block that ragdolls build
// from. Registered by the engine code library's type registration.
#pragma once

#include "Physics/MXProjectData_Core_Raw_PhysicsCollection.h"
#include "ResourceSystem/MXResourceBinder.h"
#include "ResourceSystem/MXResourceCooker.h"
#include "ResourceSystem/MXResourceImporter.h"
#include "ResourceTypes/MXResourceDescriptor_CoreType.h"

#include <string>

MX_DECLARE_CORE_RESOURCE_TYPE(MXResourceDescriptor_Core_PhysicsCollection,
                              MXResourcePlugin_Core_PhysicsCollection)

struct MXProjectData_Core_Cooked_PhysicsCollection_Bullet
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Cooked_PhysicsCollection_Bullet)

    MXProjectData_Core_Cooked_PhysicsCollection_Bullet() = default;
    // Frees run data still held: a resource kept to the end is never unbound.
    ~MXProjectData_Core_Cooked_PhysicsCollection_Bullet() { MXPhysicsCollectionRunData::Release(m_pRunData); }
    MXProjectData_Core_Cooked_PhysicsCollection_Bullet(
        const MXProjectData_Core_Cooked_PhysicsCollection_Bullet&) = delete;
    MXProjectData_Core_Cooked_PhysicsCollection_Bullet&
    operator=(const MXProjectData_Core_Cooked_PhysicsCollection_Bullet&) = delete;

    std::string m_strName;
    MXArray<uint8_t> m_acData;                        // the cooked collection
    MXArray<uint8_t> m_acXMLData;                     // the XML it was cooked from, after the version patch
    MXPhysicsCollectionRunData* m_pRunData = nullptr; // while bound; the binder's
};

class MXResourceImporter_RepX : public MXResourceImporter
{
public:
    MXResourceDescriptor* GetDescriptor() const override;
    const char* GetSourceExtension() const override { return "repx"; }
    // The raw collection: the source's bytes and one zero byte.
    void* ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source, void* currentRaw) override;
    void GetLastError(std::string& out) override { out = m_strLastError; }

private:
    std::string m_strLastError;
};

class MXResourceCooker_PhysicsCollection : public MXResourceCooker
{
public:
    MXResourceDescriptor* GetDescriptor() const override;
    // COOK_FAILED with the reason for missing raw data or a collection that does not read.
    int32_t CookData(MXIOStream* out, MXResource* resource, MXPlatformInfo* platform,
                     MXRenderApiInfo* renderApi) override;
    void GetLastError(std::string& out) override { out = m_strLastError; }
    // The cooked form is the same for every platform and render API.
    bool SupportsRenderApi(MXRenderApiInfo*) override { return true; }

    // The first "3.3.3" followed by a double quote becomes "3.3.1"; nothing else changes.
    static void PatchVersion(std::vector<uint8_t>& text);

private:
    std::string m_strLastError;
};

class MXResourceBinder_PhysicsCollection_Bullet : public MXResourceBinder
{
public:
    int32_t BindData(MXResource* resource, int32_t phase, void* cookedObject,
                     MXReflectedDataType* cookedType) override;
    int32_t UnbindData(MXResource* resource, int32_t phase, void* cookedObject,
                       MXReflectedDataType* cookedType) override;
};
