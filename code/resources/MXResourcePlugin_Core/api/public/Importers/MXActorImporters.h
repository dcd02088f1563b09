// Importers of placement files made outside the engine: the outside editor's prefab files (shapes with
// properties, see MXResourceImporter_VisionPrefab) become actor prefabs, and the earlier product's world
// exports (layers of actors with components) become actor worlds. Only placements survive: meshes,
// particle systems, textures, prefabs and tags are referred to by name through reference objects that
// the archive resolves to the real resources when the result is loaded. A file without an element, or one
// that does not parse, is a warning and the resource keeps its data.
#pragma once

#include "Geometry/MXVector3.h"
#include "ResourceSystem/MXResourceImporter.h"

#include <string>
#include <utility>
#include <vector>

class MXProjectData_Core_Raw_ActorPrefab;
class MXProjectData_Core_Raw_ActorWorld;

namespace rapidxml
{
template <class Ch> class xml_node;
}

// Lower-cases bytes below 128, turns blanks into underscores, drops the leading folders "models\",
// "staticmeshes\", "particles\" and "prefabs\" (each in turn, when the text starts with it) and the
// extension.
void MXNormaliseAssetPath(std::string& path);

// (x, y, z) of the first child "vector" whose "name" is the given one (a missing coordinate is 0); the
// default when there is none.
MXVector3 MXReadNamedVector(const rapidxml::xml_node<char>* element, const char* name,
                            const MXVector3& defaultValue);
// "value" of the first child "string" whose "name" is the given one; empty when there is none.
std::string MXReadNamedString(const rapidxml::xml_node<char>* element, const char* name);

// Hands the reference objects made by the last conversion to the resource system, which destroys them
// after saving.
class MXActorImporterBase : public MXResourceImporter
{
public:
    ~MXActorImporterBase() override;
    void TakeCreatedObjects(std::vector<std::pair<void*, MXReflectedDataType*>>& out) override;

protected:
    // A new object of the named reflected type holding only its name (null, with a warning once per type,
    // when no such type is registered); kept in the outputs.
    void* MakeReference(const char* typeName, const std::string& name);

    std::vector<std::pair<void*, MXReflectedDataType*>> m_aOutputs;
};

// Source extension "prefab": "shape" elements (attribute "class", children "property" with "name" and
// "value", and nested shapes) below the root. Each light, mesh, particle group or prefab shape becomes one
// top-level actor entry; a scene-lighting shape becomes an entry with a lighting preset.
class MXResourceImporter_VisionPrefab final : public MXActorImporterBase
{
public:
    MXResourceDescriptor* GetDescriptor() const override;
    const char* GetSourceExtension() const override { return "prefab"; }
    // A new MXProjectData_Core_Raw_ActorPrefab; no payload.
    void* ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source, void* currentRaw) override;

    void ProcessShape(const rapidxml::xml_node<char>* shape, MXProjectData_Core_Raw_ActorPrefab& prefab);
};

// Source extension "xml": "Layer" elements of "Actor" elements (attribute "entitykey") with "Component"
// children. Actors with a mesh representation within 25000 units of the exported region's centre become
// entries of the world's default layer.
class MXResourceImporter_VelmoraWorld final : public MXActorImporterBase
{
public:
    MXResourceDescriptor* GetDescriptor() const override;
    const char* GetSourceExtension() const override { return "xml"; }
    // A new MXProjectData_Core_Raw_ActorWorld; no payload.
    void* ConvertToRaw(void*& payload, MXResource* resource, MXIOStream* source, void* currentRaw) override;

    void ProcessActor(const rapidxml::xml_node<char>* actor, MXProjectData_Core_Raw_ActorWorld& world);
};
