// The importers of the engine's own source formats: DDS textures (for the texture and the interface
// texture types), texture arrays (an XML list of DDS files), bitmap-font descriptions (the XML form of
// the common bitmap-font format) and interface movies (taken whole). Each turns one source stream into
// the raw (and for textures, payload) data of the resource being imported; bad sources give a warning
// and no data, so the resource keeps what it had.
#pragma once

#include "ResourceSystem/MXResourceImporter.h"

class MXResourceImporter_DDS : public MXResourceImporter
{
public:
    MXResourceDescriptor* GetDescriptor() const override;
    const char* GetSourceExtension() const override { return "dds"; }
    // A new MXProjectData_Core_Raw_Texture; payload receives its MXProjectData_Core_Raw_Texture_Payload.
    void* ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source, void* currentRaw) override;
};

class MXResourceImporter_DDS_Scaleform final : public MXResourceImporter_DDS
{
public:
    MXResourceDescriptor* GetDescriptor() const override;
};

// One layer per "layer" element below the root; each names a DDS file below "import\common\texture\".
class MXResourceImporter_TexArray final : public MXResourceImporter
{
public:
    MXResourceDescriptor* GetDescriptor() const override;
    const char* GetSourceExtension() const override { return "texarray"; }
    void* ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source, void* currentRaw) override;
};

// A description without "common" sizes, "info", a page or characters is refused with a warning.
class MXResourceImporter_Font final : public MXResourceImporter
{
public:
    MXResourceDescriptor* GetDescriptor() const override;
    const char* GetSourceExtension() const override { return "fnt"; }
    void* ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source, void* currentRaw) override;
};

class MXResourceImporter_Interface final : public MXResourceImporter
{
public:
    MXResourceDescriptor* GetDescriptor() const override;
    const char* GetSourceExtension() const override { return "gfx"; }
    void* ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source, void* currentRaw) override;
};
