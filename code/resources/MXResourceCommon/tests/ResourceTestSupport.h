// Test resource types (one with a payload part, one whose raw type tags members of the wrong kind), a
// scratch folder and fatal-path expectations shared by the resource tests.
#pragma once

#include "ScratchFolder.h"
#include "Foundation/MXError.h"
#include "Reflection/MXArray.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

inline MXReflectionInterface* Reflection()
{
    // Each test may run alone in its process, before any declaration has created the system.
    if (!MXReflectionInterface::GetInstance())
        MXReflectionInterface::DoOneTimeInit();
    return MXReflectionInterface::GetInstance();
}

struct MXProjectData_Core_Raw_TestThing_Payload
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_TestThing_Payload)
    MXArray<uint8_t> m_aData;
};

struct MXProjectData_Core_Raw_TestThing
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_TestThing)
    std::string m_strName;                                          // set from the resource name
    MXResource* m_pResource = nullptr;                              // resource handle
    MXProjectData_Core_Raw_TestThing_Payload* m_pPayload = nullptr; // payload handle
    bool m_bStatic = false;                                         // static flag
    MXGuid m_Guid;                                                  // name attribute on a GUID: skipped
    uint32_t m_ulValue = 0;
};

// Every resource attribute on a member of the wrong kind.
struct MXProjectData_Core_Raw_BadlyTagged
{
    MX_DECLARE_REFLECTED_TYPE(MXProjectData_Core_Raw_BadlyTagged)
    char m_acName[8] = "keep";
    uint32_t m_ulHandle = 7;
    uint32_t m_ulPayload = 9;
    uint32_t m_ulStatic = 1;
};

class MXResourcePlugin_Core_TestThing : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_TestThing)
};

class MXResourcePlugin_Core_BadlyTagged : public MXResource
{
    MX_DECLARE_TYPE(MXResourcePlugin_Core_BadlyTagged)
};

// Short name "TestThing" (mixed case shows which parts of a path are lower-cased); import folder "things".
class MXResourceDescriptor_Core_TestThing : public MXResourceDescriptor
{
public:
    static MXResourceDescriptor_Core_TestThing* GetInstance();
    const char* GetTypeName() const override { return "Testing_Thing"; }
    const char* GetShortName() const override { return "TestThing"; }
    const char* GetImportFolder() const override { return "things"; }
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_TestThing::GetStaticType();
    }
    MXReflectedDataType* GetRawDataType() const override { return m_pRawDataType; }
    MXReflectedDataType* GetPayloadDataType() const override
    {
        return MXProjectData_Core_Raw_TestThing_Payload::GetReflectedDataType();
    }
    bool CooksPerRenderApi() const override { return true; }
    bool HasPayloadPart() const override { return true; }
    bool HasCookedPart() const override { return true; }
    int32_t GetAuxiliarySetting() const override { return 2; }
    bool IsStaticByDefault() const override { return false; }
    bool IsCritical() const override { return false; }
    bool ImportsAtStartup() const override { return true; }
};

// Short name "bad", no payload part.
class MXResourceDescriptor_Core_BadlyTagged : public MXResourceDescriptor
{
public:
    static MXResourceDescriptor_Core_BadlyTagged* GetInstance();
    const char* GetTypeName() const override { return "Testing_Bad"; }
    const char* GetShortName() const override { return "bad"; }
    const MXTypeInfo* GetResourceType() const override
    {
        return *MXResourcePlugin_Core_BadlyTagged::GetStaticType();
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
};

// A resource made the way the resource system makes one.
template <typename Descriptor> MXResource* MakeResource(const char* name)
{
    Reflection();
    Descriptor* descriptor = Descriptor::GetInstance();
    auto* resource = static_cast<MXResource*>(descriptor->GetResourceType()->Create());
    resource->SetDescriptor(descriptor);
    resource->m_strName = name;
    return resource;
}


// Fatal paths print "channel::text"; death tests read standard error.
#define MX_EXPECT_FATAL(statement, regex)                                                                    \
    EXPECT_EXIT(                                                                                             \
        {                                                                                                    \
            dup2(2, 1);                                                                                      \
            statement;                                                                                       \
        },                                                                                                   \
        ::testing::ExitedWithCode(255), regex)
