// The common shape of the engine's own resource types: every answer but the data types comes from one
// row of settings, so each type's descriptor only names its resource class and data types (the payload
// type stays null for types without a payload part).
#pragma once

#include "ResourceSystem/MXResource.h"
#include "ResourceSystem/MXResourceDescriptor.h"

#include <cstdint>

struct tCoreTypeSettings
{
    const char* m_szTypeName;
    const char* m_szShortName;
    const char* m_szImportFolder; // null: the short name
    bool m_bCooksPerRenderApi;
    bool m_bHasPayloadPart;
    bool m_bHasCookedPart;
    int32_t m_iRawLoadPriority;
    bool m_bStaticByDefault;
    bool m_bCritical;
    bool m_bImportsAtStartup;
    bool m_bLoadsPayloadAtStartup;
};

class MXResourceDescriptor_CoreType : public MXResourceDescriptor
{
public:
    const char* GetTypeName() const override { return m_Settings.m_szTypeName; }
    const char* GetShortName() const override { return m_Settings.m_szShortName; }
    const char* GetImportFolder() const override
    {
        return m_Settings.m_szImportFolder ? m_Settings.m_szImportFolder : GetShortName();
    }
    MXReflectedDataType* GetRawDataType() const override { return m_pRawDataType; }
    MXReflectedDataType* GetPayloadDataType() const override { return m_pPayloadDataType; }
    bool CooksPerRenderApi() const override { return m_Settings.m_bCooksPerRenderApi; }
    bool HasPayloadPart() const override { return m_Settings.m_bHasPayloadPart; }
    bool HasCookedPart() const override { return m_Settings.m_bHasCookedPart; }
    int32_t GetRawLoadPriority() const override { return m_Settings.m_iRawLoadPriority; }
    int32_t GetAuxiliarySetting() const override { return 2; }
    bool IsStaticByDefault() const override { return m_Settings.m_bStaticByDefault; }
    bool IsCritical() const override { return m_Settings.m_bCritical; }
    bool ImportsAtStartup() const override { return m_Settings.m_bImportsAtStartup; }
    bool LoadsPayloadAtStartup() const override { return m_Settings.m_bLoadsPayloadAtStartup; }

protected:
    explicit MXResourceDescriptor_CoreType(const tCoreTypeSettings& settings) : m_Settings(settings) {}

    // Set by the type's constructor.
    MXReflectedDataType* m_pPayloadDataType = nullptr;

private:
    tCoreTypeSettings m_Settings;
};

// A resource class that is a plain MXResource and the descriptor of its type, made once by GetInstance.
#define MX_DECLARE_CORE_RESOURCE_TYPE(Descriptor, Resource)                                                  \
    class Resource : public MXResource                                                                       \
    {                                                                                                        \
        MX_DECLARE_TYPE(Resource)                                                                            \
    };                                                                                                       \
    class Descriptor final : public MXResourceDescriptor_CoreType                                            \
    {                                                                                                        \
    public:                                                                                                  \
        static Descriptor* GetInstance();                                                                    \
        const MXTypeInfo* GetResourceType() const override { return *Resource::GetStaticType(); }            \
                                                                                                             \
    private:                                                                                                 \
        Descriptor();                                                                                        \
    };
