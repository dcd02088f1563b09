// The description of one resource type: its names and folders, its data types and the questions that
// decide when the resource system loads, imports and cooks its resources. One static instance per type
// (function-local, made by the type's GetInstance); the resource system writes only its type index.
//
// Every type follows one naming pattern: descriptor class MXResourceDescriptor_Core_<Type>, resource class
// MXResourcePlugin_Core_<Type> (an empty subclass of MXResource), raw data type
// MXProjectData_Core_Raw_<Type>.
#pragma once

#include <cstdint>

class MXReflectedDataType;
class MXTypeInfo;

class MXResourceDescriptor
{
public:
    virtual ~MXResourceDescriptor() = default;

    // The short name unless a type says otherwise.
    virtual const char* GetFileTypeName() const { return GetShortName(); }
    // Display and raw-cache name, for example "Rendering_Texture"; looked up ignoring case.
    virtual const char* GetTypeName() const = 0;
    // The folder under "raw\" and "cooked\" and the file-name suffix, for example "texture".
    virtual const char* GetShortName() const = 0;
    // The folder under the platform's or the common import folder.
    virtual const char* GetImportFolder() const { return GetShortName(); }
    // The class a new resource of this type is created as.
    virtual const MXTypeInfo* GetResourceType() const = 0;
    virtual MXReflectedDataType* GetRawDataType() const = 0;
    // Null for types without a payload part.
    virtual MXReflectedDataType* GetPayloadDataType() const = 0;
    // Cooked data differ per render API: the API's short name follows the cooked suffix.
    virtual bool CooksPerRenderApi() const = 0;
    virtual bool HasPayloadPart() const = 0;
    virtual bool HasCookedPart() const = 0;
    // The start-up raw pass (0 first, up to 4) in which resources of the type are requested.
    virtual int32_t GetRawLoadPriority() const { return 3; }
    virtual int32_t GetAuxiliarySetting() const = 0;
    virtual bool IsStaticByDefault() const = 0;
    virtual bool IsCritical() const = 0;
    virtual bool ImportsAtStartup() const = 0;
    virtual bool LoadsPayloadAtStartup() const { return true; }

    // -1 until registered, then the position of the type's group.
    int32_t m_iTypeIndex = -1;
    // Set by the type's GetInstance; descriptors that compute the raw type elsewhere leave it null.
    MXReflectedDataType* m_pRawDataType = nullptr;
};
