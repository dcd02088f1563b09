// Shared by the loading and start-up benchmarks: one small raw resource type, the raw files of its
// resources, and a scratch project folder under $TMPDIR that goes with the object.
#pragma once

#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

struct MXProjectData_Core_Raw_BenchItem
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_BenchItem)
    uint32_t m_ulValue = 0;
    MXArray<uint8_t> m_aBytes;
};

class MXResourcePlugin_Core_BenchItem : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_BenchItem)
};

// Raw data only, under "raw\item", neither static nor loaded at start-up unless asked.
class MXResourceDescriptor_Core_BenchItem final : public MXResourceDescriptor
{
public:
    static MXResourceDescriptor_Core_BenchItem* GetInstance();

    const char* GetTypeName() const override { return "Bench_Item"; }
    const char* GetShortName() const override { return "item"; }
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_BenchItem::GetStaticType();
    }
    MXReflectedDataType* GetRawDataType() const override { return m_pRawDataType; }
    MXReflectedDataType* GetPayloadDataType() const override { return nullptr; }
    bool CooksPerRenderApi() const override { return false; }
    bool HasPayloadPart() const override { return false; }
    bool HasCookedPart() const override { return false; }
    int32_t GetAuxiliarySetting() const override { return 2; }
    bool IsStaticByDefault() const override { return false; }
    bool IsCritical() const override { return false; }
    bool ImportsAtStartup() const override { return false; }

private:
    MXResourceDescriptor_Core_BenchItem();
};

// A fresh folder under $TMPDIR (or /tmp), removed with the object.
class tBenchFolder
{
public:
    tBenchFolder();
    ~tBenchFolder();
    tBenchFolder(const tBenchFolder&) = delete;
    tBenchFolder& operator=(const tBenchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

// The folder as an engine path ending in '\'.
std::string BenchEnginePath(const std::filesystem::path& folder);

// The raw file of one item resource: its value and `bytes` bytes of data.
void WriteBenchItem(const std::filesystem::path& path, uint32_t value, std::size_t bytes);
