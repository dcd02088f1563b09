// Particle-system sources: an XML document of "particlelayer" elements, each with the sections
// "description", "defaultemitter", "group" and "particles". The importer reads one into raw particle data;
// the same class writes raw data back in that form. Sources are outside data: a document that does not
// parse, or values out of their range, are warned about and never stop the program.
#pragma once

#include "ResourceSystem/MXResourceImporter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class MXIOStream;
class MXProjectData_Core_Raw_ParticleSystem;

class MXResourceImporter_ParticleSystem : public MXResourceImporter
{
public:
    // A "numpoints" above this is cut to it: the keys are allocated before the points are counted.
    static constexpr uint32_t kMaxCurveKeys = 4096;
    // Each layer simulates and draws on its own every frame: a source with thousands takes the machine.
    static constexpr uint32_t kMaxLayers = 64;

    MXResourceDescriptor* GetDescriptor() const override;
    const char* GetSourceExtension() const override { return "xml"; }
    // A new raw particle system; the current raw data itself when the document holds no element or does
    // not parse (with a warning).
    void* ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source, void* currentRaw) override;
    void TakeCreatedObjects(std::vector<std::pair<void*, MXReflectedDataType*>>& outputs) override;

    // Writes the resource's common raw data to path + ".xml"; nothing without raw data. A file that cannot
    // be created is a warning.
    virtual void ConvertToSource(MXResource* resource, const char* path);
    // The document of one system, as ConvertToSource writes it.
    static void WriteSource(const MXProjectData_Core_Raw_ParticleSystem& system, MXIOStream& stream);

private:
    std::vector<std::pair<void*, MXReflectedDataType*>> m_aPending; // extra outputs; none are made today
};
