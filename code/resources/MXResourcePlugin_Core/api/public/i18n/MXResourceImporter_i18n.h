// Imports a string table from lines of "id=text" ended by CR LF, LF or CR (an optional UTF-8 byte-order
// mark first; "\n" in a text stands for a line break). Reading stops at the first line without '=' or line
// end, with a warning when text is left; a line without '=' becomes the start of the next entry's id. The
// language follows from the resource's name.
#pragma once

#include "ResourceSystem/MXResourceImporter.h"

class MXResourceImporter_i18n final : public MXResourceImporter
{
public:
    ~MXResourceImporter_i18n() override = default;
    MXResourceDescriptor* GetDescriptor() const override;
    const char* GetSourceExtension() const override { return "i18n"; }
    // A new MXProjectData_Core_Raw_i18nStringTable; never null.
    void* ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source, void* currentRaw) override;
};
