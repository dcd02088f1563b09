// Turns one source file below an import folder into the raw (and optionally payload) part of the resource
// of the same name. Registered per type; the resource system owns it from registration on.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class MXIOStream;
class MXReflectedDataType;
class MXResource;
class MXResourceDescriptor;

class MXResourceImporter
{
public:
    virtual ~MXResourceImporter() = default;
    virtual MXResourceDescriptor* GetDescriptor() const = 0;
    // Without a dot, for example "dds".
    virtual const char* GetSourceExtension() const = 0;
    // Reads the whole source and returns new raw data (null: failed; the current object: unchanged). May
    // hand a payload object out.
    virtual void* ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source,
                               void* currentRaw) = 0;
    // Whether a source of that name (no extension) makes a resource; may change the name.
    virtual bool AcceptSourceName(std::string&) { return true; }
    virtual void GetSourceName(std::string& out, const char* resourceName) { out = resourceName; }
    virtual bool CreatesResourcesAtStartup() const { return true; }
    virtual void TakeCreatedObjects(std::vector<std::pair<void*, MXReflectedDataType*>>&) {}
    // One more file in the type's raw folder whose stamp forces a new import; empty: none.
    virtual void GetExtraStampFile(std::string& out) { out.clear(); }
    void AddDependency(MXResourceImporter* importer) { m_apDependencies.push_back(importer); }
    // Why the last ConvertToRaw returned null; may leave the text empty.
    virtual void GetLastError(std::string& out) { out.clear(); }
    virtual uint32_t GetExtraResourceCount() { return 0; }
    virtual void GetExtraResource(uint32_t, std::string&, void*&, void*&) {}

    const std::vector<MXResourceImporter*>& GetDependencies() const { return m_apDependencies; }

private:
    std::vector<MXResourceImporter*> m_apDependencies; // not owned
};
