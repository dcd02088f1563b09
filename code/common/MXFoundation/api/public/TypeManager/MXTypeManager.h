// The process-wide registry of classes. Classes register during static initialisation (MXObjectFactory)
// and are created by name afterwards. Registration and binding happen on the main thread before any
// other thread reads; nothing is locked.
#pragma once

#include "Foundation/MXAutoSingleton_ProcessShared.h"
#include "TypeManager/MXTypeInfo.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class MXTypeManager
{
public:
    virtual ~MXTypeManager() = default;
    virtual MXTypeInfo* RegisterTemplate(MXTypeInfo** factoryCell, uint8_t abstract, const char* name,
                                         const char* parentName, MXCreateFunction create, uint32_t objectSize,
                                         uint64_t reserved64, uint32_t reserved32) = 0;
    virtual MXTypeInfo* FindTypeByName(const char* name) const = 0;
    virtual MXTypeInfo* GetTypeByIndex(uint32_t index) const = 0;
    virtual void CollectDerivedTypes(std::vector<MXTypeInfo*>& out, const MXTypeInfo* type) const = 0;
    virtual uint32_t GetTypeCount() const = 0;
    virtual void Validate() = 0;
    virtual void BindTypeSlot(MXReflectedDataType* dataType, const char* name) = 0;

    // Binds each data type to the class of its own name.
    template <typename DataTypeList>
    void BindTypeSlots(const DataTypeList& dataTypes)
    {
        for (auto* dataType : dataTypes)
            if (dataType)
                BindTypeSlot(dataType, dataType->GetName());
    }
};

class MXTypeManagerImpl final : public MXTypeManager, public MXSingleton_ProcessShared<MXTypeManagerImpl>
{
public:
    static constexpr const char* kCellTypeKey = "MXTypeManagerImpl";
    static constexpr const char* kCellGroupKey = "instance";

    MXTypeManagerImpl();

    MXTypeInfo* RegisterTemplate(MXTypeInfo** factoryCell, uint8_t abstract, const char* name,
                                 const char* parentName, MXCreateFunction create, uint32_t objectSize,
                                 uint64_t reserved64, uint32_t reserved32) override;
    MXTypeInfo* FindTypeByName(const char* name) const override;
    MXTypeInfo* GetTypeByIndex(uint32_t index) const override;
    void CollectDerivedTypes(std::vector<MXTypeInfo*>& out, const MXTypeInfo* type) const override;
    uint32_t GetTypeCount() const override { return static_cast<uint32_t>(m_apTypes.size()); }
    void Validate() override;
    void BindTypeSlot(MXReflectedDataType* dataType, const char* name) override;

    // 0xFFFFFFFF when absent.
    uint32_t FindTypeIndexByName(const char* name) const;
    // Names of the class with that index and of every class derived from it, in index order.
    void CollectTypeNamesDerivedFrom(std::vector<std::string>& out, int32_t index) const;
    bool IsValidated() const { return m_bValidated; }

    // A new object of the named class; null when the name is unknown or the class abstract.
    MXTypedObject* CreateObject(const char* name) const;

private:
    MXTypeInfo* AddRecord(const char* name);

    bool m_bValidated = false;
    std::map<std::string, int32_t, std::less<>> m_NameToIndex;
    std::map<int32_t, std::string> m_IndexToName;
    std::vector<std::unique_ptr<MXTypeInfo>> m_apTypes;
};
