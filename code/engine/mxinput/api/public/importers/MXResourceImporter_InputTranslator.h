// Turns an input-translator XML source into a configuration record. The resource system's importer
// registration calls ConvertToRaw with the source stream ("xml" sources of the "InputTranslator" type).
//
// Source format (names case-sensitive): under the root, ElementSet (name) with Element children (type
// "button" | "key" | "analog", active, button, control, trigger_value), Input (name, typematic) with Set
// children (name of an element set anywhere in the file), and the first Controller with Button (name,
// button_index) and Axis (name, axis_index) children.
#pragma once

#include "ResourceSystem/MXResourceImporter.h"

#include <string>

class MXIOStream;
class MXProjectData_Core_Raw_InputTranslator;

class MXResourceImporter_InputTranslator final : public MXResourceImporter
{
public:
    // The "InputTranslator" type.
    MXResourceDescriptor* GetDescriptor() const override;
    const char* GetSourceExtension() const override { return "xml"; }
    // The import pass's entry: no payload; the configuration record of the source, or null.
    void* ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source, void* currentRaw) override;
    // A new record, or null (with a warning naming the source) for an empty, malformed or invalid file.
    MXProjectData_Core_Raw_InputTranslator* ConvertToRaw(MXIOStream* source);

private:
    std::string m_strSourceName;
};
