/*
 * Turns two kinds of XML, nested editor shapes and layered world actors, into raw prefabs and
 * worlds. Each ConvertToRaw parses the text, walks the elements and builds one actor entry for
 * each shape or actor it keeps. Component data is set through reflection by member name, so a
 * missing type or member is passed over. Meshes, prefabs, textures and tags are not loaded:
 * MakeReference creates objects that carry a name and records them in m_aOutputs. That list is
 * kept between calls and grows until TakeCreatedObjects hands it over.
 */
#include "Importers/MXActorImporters.h"

#include "Foundation/MXError.h"
#include "Foundation/MXStringUtils.h"
#include "Geometry/MXMatrix3x3.h"
#include "Geometry/MXTransformSpace.h"
#include "IO/MXIOStream.h"
#include "Importers/MXImportSource.h"
#include "ProjectData/MXProjectDataHelpers.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXReflectedDataType.h"
#include "Reflection/MXReflectionInterface.h"
#include "ResourceSystem/MXResource.h"
#include "ResourceTypes/MXResourceTypes_Core.h"
#include "Toolbox/MXToolbox.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

namespace
{
// 180 / pi, for turning the radians of GetYawPitchRoll into the degrees that the transform stores.
constexpr float kDegreesPerRadian = 57.29578f;

// The folders a mood prefab is spread over, in byte order, with the tag that selects each.
constexpr struct
{
    // Ends in a backslash, so the rest of a path can be appended to it directly.
    const char* m_pszFolder;
    const char* m_pszTag;
} kMoodTable[] = {
    {"mood\\", "id_mood_standard"},     {"mood_darknight\\", "id_mood_darknight"},
    {"mood_evening\\", "id_mood_evening"}, {"mood_green\\", "id_mood_green"},
    {"mood_limbo\\", "id_mood_limbo"},   {"mood_morning\\", "id_mood_morning"},
    {"mood_night\\", "id_mood_night"},   {"mood_orange\\", "id_mood_orange"},
    {"mood_purple\\", "id_mood_purple"}, {"mood_red\\", "id_mood_red"},
};

// The root element of the source, or null after the warning; a file that holds none or does not parse
// leaves the resource as it is.
const rapidxml::xml_node<char>* ParseSource(rapidxml::xml_document<char>& document, std::vector<char>& text,
                                            MXIOStream* source)
{
    const std::string name = source ? source->GetName() : std::string();
    MXToolbox::tXmlParseError error;
    // Both the document and the text belong to the caller. rapidxml nodes point into the text, so
    // the returned root is good only while the two are alive and the text is not resized.
    if (MXToolbox::ParseXml(document, text.data(), &error))
        return document.first_node();
    // Compares the parser's message word for word; if that wording changes, empty files get the
    // general warning below instead.
    if (error.m_strWhat == "expected a root element")
        MXWarning("Empty prefab file '%s'", name.c_str());
    else
        MXWarning("Failed to parse '%s': %s; the resource keeps its data", name.c_str(), error.m_strWhat.c_str());
    return nullptr;
}

// The member of that name and storage code, or null when the type has none (a type from another module
// may be missing or changed; the importer then leaves the value).
template <typename T>
T* MemberOf(MXReflectedDataType* type, void* object, const char* name, eReflectedType code)
{
    // A null type or object is an expected case: NewRecord leaves them so for an unregistered
    // type, and the setters built on this function then do nothing.
    if (!type || !object)
        return nullptr;
    const int32_t index = type->FindMemberIndex(name);
    if (index < 0)
        return nullptr;
    const MXReflectedPrimitive* member = type->GetMemberInfo(static_cast<uint32_t>(index));
    // The storage code has to match before the cast, or a write through T could go past the member
    // or fill it with the wrong kind of value. Enums are fetched as int32_t, colours as bytes.
    return member && member->m_eType == code ? reinterpret_cast<T*>(member->GetAddress(object)) : nullptr;
}

void SetFloat(MXReflectedDataType* type, void* object, const char* name, float value)
{
    if (float* target = MemberOf<float>(type, object, name, REFLECTED_FLOAT))
        *target = value;
}

void SetPointer(MXReflectedDataType* type, void* object, const char* name, void* value)
{
    // Stores the bare pointer and takes no ownership; an object made by MakeReference is still
    // listed in m_aOutputs.
    if (void** target = MemberOf<void*>(type, object, name, REFLECTED_POINTER))
        *target = value;
}

// "r,g,b" into the colour's first three bytes (the low byte of each number), alpha 255; components the
// text does not give keep their values.
void SetColour(MXReflectedDataType* type, void* object, const char* name, const char* text)
{
    uint8_t* colour = MemberOf<uint8_t>(type, object, name, REFLECTED_COLOR);
    if (!colour)
        return;
    // Seeded with the present colour because sscanf leaves unread components alone: "10,20" over
    // (1, 2, 3) gives (10, 20, 3). %i also reads prefixed numbers, so "0x10" counts as 16.
    int rgb[3] = {colour[0], colour[1], colour[2]};
    std::sscanf(text, "%i,%i,%i", &rgb[0], &rgb[1], &rgb[2]);
    // Masks instead of clamping: 255 stays 255, 256 becomes 0 and -1 becomes 255.
    for (int i = 0; i < 3; ++i)
        colour[i] = static_cast<uint8_t>(rgb[i] & 0xFF);
    colour[3] = 255;
}

void ReadVector(const char* text, MXVector3& vector)
{
    // Components that the text does not give keep their value, so an empty text leaves the whole
    // vector as it was.
    std::sscanf(text, "%f,%f,%f", &vector.x, &vector.y, &vector.z);
}

// Angles read in the outside convention become the engine's yaw, pitch and roll.
void ConvertOrientation(MXProjectData_Core_Raw_MXObjectTransform& transform)
{
    // Works in place, through a reference to the stored angles. It must run once per transform,
    // after the angles were read; a second run would take converted angles for raw ones.
    MXVector3& angles = transform.m_LocalTransform->m_vYPR;
    MXMatrix3x3 rotation;
    rotation.SetFromEulerDegrees(angles.x, angles.y, angles.z);
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
    rotation.GetYawPitchRoll(yaw, pitch, roll);
    angles = MXVector3{yaw * kDegreesPerRadian, pitch * kDegreesPerRadian, roll * kDegreesPerRadian};
    // Comes last, so that it sees the final angles together with the position and scale the caller
    // has already written.
    transform.UpdateTransforms();
}

void LowerAscii(std::string& text)
{
    // Touches only the 26 ASCII capitals and does not depend on the locale; other bytes pass
    // through unchanged.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
}

// Everything after the first occurrence of `marker`; the text unchanged when it holds none.
bool CutThrough(std::string& text, const char* marker)
{
    const std::size_t at = text.find(marker);
    if (at == std::string::npos)
        return false;
    // Drops the marker and everything before it: "a\mood\b" cut at "mood\" leaves "b".
    text.erase(0, at + std::strlen(marker));
    return true;
}

// A record naming a reflected type and holding a new object of it; the data stays null when the type is
// not registered (the world then skips the record with its own warning).
template <typename tRecord> tRecord* NewRecord(const char* typeName)
{
    // The caller owns the returned record and either wraps it in a unique_ptr or appends it to an
    // entry at once.
    auto* record = new tRecord();
    record->m_strName = typeName;
    record->m_pData = MXCreateReflectedObject(record->m_pDataType, typeName);
    return record;
}
} // namespace

void MXNormaliseAssetPath(std::string& path)
{
    // Lowercasing comes first because the folder prefixes below are matched in lower case.
    // "Models\Big Rock.model" becomes "models\big_rock.model", then "big_rock.model", and finally
    // loses its extension.
    for (char& c : path)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        else if (c == ' ')
            c = '_';
    }
    for (const char* prefix : {"models\\", "staticmeshes\\", "particles\\", "prefabs\\"})
    {
        // True only for a prefix at the very start. The prefixes are tried once each in list
        // order, so "models\particles\a" loses both and becomes "a", while "particles\models\a"
        // only loses the first and becomes "models\a".
        if (path.rfind(prefix, 0) == 0)
            path.erase(0, std::strlen(prefix));
    }
    MXRemovePathExtension(path);
}

MXVector3 MXReadNamedVector(const rapidxml::xml_node<char>* element, const char* name,
                            const MXVector3& defaultValue)
{
    // Looks at direct "vector" children only and takes the first whose name matches; later ones of
    // the same name are ignored. A null element goes straight to the default.
    for (const rapidxml::xml_node<char>* node = element ? element->first_node("vector") : nullptr; node;
         node = node->next_sibling("vector"))
    {
        const char* nodeName = MXImportAttribute(node, "name");
        if (!nodeName || std::strcmp(nodeName, name) != 0)
            continue;
        const auto coordinate = [node](const char* axis)
        {
            // A missing axis counts as 0 and does not fall back to the default: a "scale" element
            // with just x="2" gives (2, 0, 0), even where the default is (1, 1, 1).
            const char* text = MXImportAttribute(node, axis);
            return text ? MXStringToFloat(text) : 0.0f;
        };
        return MXVector3{coordinate("x"), coordinate("y"), coordinate("z")};
    }
    return defaultValue;
}

std::string MXReadNamedString(const rapidxml::xml_node<char>* element, const char* name)
{
    for (const rapidxml::xml_node<char>* node = element ? element->first_node("string") : nullptr; node;
         node = node->next_sibling("string"))
    {
        const char* nodeName = MXImportAttribute(node, "name");
        if (nodeName && std::strcmp(nodeName, name) == 0)
        {
            const char* value = MXImportAttribute(node, "value");
            // A matching element without a value gives an empty string, the same result as no
            // match at all, so callers cannot tell the two apart.
            return value ? value : "";
        }
    }
    return {};
}

// --- Outputs ---------------------------------------------------------------------------------------------

MXActorImporterBase::~MXActorImporterBase() = default;

void MXActorImporterBase::TakeCreatedObjects(std::vector<std::pair<void*, MXReflectedDataType*>>& out)
{
    // Appends behind whatever the caller has already gathered. Clearing the list afterwards keeps
    // a second call from handing out the same objects again.
    out.insert(out.end(), m_aOutputs.begin(), m_aOutputs.end());
    m_aOutputs.clear();
}

void* MXActorImporterBase::MakeReference(const char* typeName, const std::string& name)
{
    // Makes an object of the named type, writes the name into the member the type uses for cross
    // references, and records the object for TakeCreatedObjects. Each call makes a new object,
    // also for a name used before. The result is null for an unknown type, and callers store that
    // null as it is.
    MXReflectedDataType* type = nullptr;
    void* object = MXCreateReflectedObject(type, typeName);
    if (!object)
    {
        // The set of reported names is shared by all importers in the process, so the lock guards
        // it against imports on several threads.
        static std::mutex s_Lock;
        static std::set<std::string> s_Warned;
        const std::lock_guard<std::mutex> lock(s_Lock);
        // The insertion succeeds only for a name not yet in the set, which limits the warning to
        // one per type, however many elements name it.
        if (s_Warned.insert(typeName).second)
            MXWarning("Imported data names a '%s', a type this program does not have", typeName);
        return nullptr;
    }
    // A type without such a member still yields an object, but one that does not carry the name.
    // The cast relies on the member being a std::string.
    if (const MXReflectedPrimitive* key = type->GetXRefNameMember())
        reinterpret_cast<std::string*>(const_cast<MXReflectedPrimitive*>(key)->GetAddress(object))->assign(name);
    m_aOutputs.emplace_back(object, type);
    return object;
}

// --- Prefabs from the outside editor ---------------------------------------------------------------------

MXResourceDescriptor* MXResourceImporter_VisionPrefab::GetDescriptor() const
{
    return MXResourceDescriptor_Core_ActorPrefab::GetInstance();
}

void* MXResourceImporter_VisionPrefab::ConvertToRaw(void*&, MXResource* resource, MXIOStream* source,
                                                    void* currentRaw)
{
    std::vector<char> text = MXReadImportSource(source);
    rapidxml::xml_document<char> document;
    const rapidxml::xml_node<char>* root = ParseSource(document, text, source);
    if (!root)
        return currentRaw;

    // Built apart from currentRaw, which is neither changed nor freed here. The unique_ptr gives
    // the prefab up only at the return.
    auto prefab = std::make_unique<MXProjectData_Core_Raw_ActorPrefab>();
    // Starts with the top-level shapes; ProcessShape goes down to the nested ones itself.
    for (const rapidxml::xml_node<char>* shape = root->first_node("shape"); shape;
         shape = shape->next_sibling("shape"))
        ProcessShape(shape, *prefab);

    std::string name = resource ? resource->GetName() : std::string();
    // Lowercases a copy for the folder test below, so the spelling of the resource name does not
    // matter there.
    LowerAscii(name);
    if (name.find("vforgedesign\\") != std::string::npos || name.find("vforgedressing\\") != std::string::npos)
    {
        prefab->m_bPartialReplication = true;
        prefab->m_bRequiresNetworkReplication = true;
    }
    return prefab.release();
}

void MXResourceImporter_VisionPrefab::ProcessShape(const rapidxml::xml_node<char>* shape,
                                                   MXProjectData_Core_Raw_ActorPrefab& prefab)
{
    // Builds an entry for one shape in three stages: the class decides what is created up front,
    // the properties fill the transform and the class-specific data in document order, and the end
    // decides whether the entry joins the prefab. Unless it was released into the prefab, the
    // unique_ptrs free the entry and its records. Nested shapes follow in either case.
    const char* classText = MXImportAttribute(shape, "class");
    const std::string shapeClass = classText ? classText : "";
    auto entry = std::make_unique<MXProjectData_Core_Raw_ActorEntry>();
    std::unique_ptr<MXProjectData_Core_Raw_ActorComponent> component;
    std::unique_ptr<MXProjectData_Core_Raw_ActorEntryCode> preset;
    std::vector<std::unique_ptr<MXProjectData_Core_Raw_ActorEntryCode>> moodSelectors;
    // Set when the shape yields something to place: a light, a prefab, a mesh or a particle
    // effect. A lighting shape leaves it false and is added through its preset instead.
    bool kept = false;

    const bool isLight = shapeClass == "DynLightShape";
    const bool isLighting = shapeClass == "MXSceneLighting";
    if (isLight)
    {
        // Created before the properties are read, because they write straight into its data. Mesh
        // and particle components are created only when their file property turns up.
        component.reset(NewRecord<MXProjectData_Core_Raw_ActorComponent>("MXActorComponent_LightShape"));
        kept = true;
    }
    if (isLighting)
        preset.reset(NewRecord<MXProjectData_Core_Raw_ActorEntryCode>("MXActorCode_LightingPreset"));
    // These plain pointers stay valid through the loop: setComponent replaces the component, but
    // it is reached only for mesh, entity and particle classes, never for a light.
    MXReflectedDataType* lightType = component ? component->m_pDataType : nullptr;
    void* light = component ? component->m_pData : nullptr;
    MXReflectedDataType* presetType = preset ? preset->m_pDataType : nullptr;
    void* presetData = preset ? preset->m_pData : nullptr;

    MXTransformSpace& local = *entry->m_pTransform->m_LocalTransform;
    const auto setComponent = [&](const char* typeName)
    { component.reset(NewRecord<MXProjectData_Core_Raw_ActorComponent>(typeName)); };

    for (const rapidxml::xml_node<char>* property = shape->first_node("property"); property;
         property = property->next_sibling("property"))
    {
        const char* nameText = MXImportAttribute(property, "name");
        const std::string name = nameText ? nameText : "";
        const char* value = MXImportAttribute(property, "value");
        // Lets the parsing code below work without null tests; an empty text leaves vectors and
        // colour components at their present values.
        const char* text = value ? value : "";
        // A number property without a value takes its default.
        const auto number = [value](float defaultValue)
        { return value ? MXStringToFloat(value) : defaultValue; };

        if (name == "ShapeName")
        {
            // Tests value and not text, so a property without a value does not wipe the name the
            // entry already has.
            if (value)
                entry->m_strName = value;
        }
        else if (name == "Filename" && shapeClass == "PrefabShape")
        {
            std::string path = text;
            MXNormaliseAssetPath(path);
            entry->m_pPrefab = static_cast<MXProjectData_Core_Raw_ActorPrefab*>(
                MakeReference("MXProjectData_Core_Raw_ActorPrefab", path));
            kept = true;
            std::string rest = path;
            // Runs on the normalised path, so "Prefabs\Mood\Lamp.prefab" arrives as "mood\lamp"
            // and leaves "lamp". A path in "mood_night\" does not match, since the marker includes
            // the backslash.
            if (CutThrough(rest, "mood\\"))
            {
                // The entry no longer points at one fixed prefab; the selectors made below each
                // pair one mood's prefab with its tag.
                entry->m_pPrefab = nullptr;
                for (const auto& row : kMoodTable)
                {
                    std::unique_ptr<MXProjectData_Core_Raw_ActorEntryCode> selector(
                        NewRecord<MXProjectData_Core_Raw_ActorEntryCode>("GHActorCode_MoodSelector"));
                    // The same remainder goes behind each folder of the table: "lamp" gives
                    // "mood\lamp", "mood_darknight\lamp" and so on, whether or not such a prefab
                    // exists.
                    void* moodPrefab =
                        MakeReference("MXProjectData_Core_Raw_ActorPrefab", std::string(row.m_pszFolder) + rest);
                    void* moodTag = MakeReference("GHProjectData_Tag", row.m_pszTag);
                    SetPointer(selector->m_pDataType, selector->m_pData, "m_pPrefab", moodPrefab);
                    SetPointer(selector->m_pDataType, selector->m_pData, "m_pMoodTag", moodTag);
                    moodSelectors.push_back(std::move(selector));
                }
            }
        }
        else if (name == "Position")
            ReadVector(text, local.m_vPosition);
        else if (name == "Orientation")
            ReadVector(text, local.m_vYPR);
        else if (name == "Scaling")
        {
            ReadVector(text, local.m_vScale);
            const MXVector3 scale = local.m_vScale;
            // A scale that is equal on the three axes, within 0.001, moves to the single hierarchy
            // factor, and the vector goes back to ones so that it is not applied twice. (2, 2, 2)
            // becomes factor 2 with (1, 1, 1); (1, 1, 2) stays a vector.
            if (std::fabs(scale.x - scale.y) < 0.001f && std::fabs(scale.x - scale.z) < 0.001f)
            {
                local.m_fUniformHierarchyScale = scale.x;
                local.m_vScale = MXVector3{1.0f, 1.0f, 1.0f};
            }
            if (isLight)
            {
                if (float* radius = MemberOf<float>(lightType, light, "m_fRadius", REFLECTED_FLOAT))
                    *radius *= (local.m_vScale.x + local.m_vScale.y + local.m_vScale.z) / 3.0f;
            }
        }
        else if ((name == "ModelFile" && shapeClass == "EntityShape") ||
                 (name == "MeshFileName" && shapeClass == "StaticMeshShape"))
        {
            std::string path = text;
            MXNormaliseAssetPath(path);
            // The mesh hangs on the entry, while the component record only names its type. An
            // empty path still makes a reference, one with an empty name.
            entry->m_pDefaultEditorShape = static_cast<MXProjectData_Core_Raw_RenderShapeMesh*>(
                MakeReference("MXProjectData_Core_Raw_RenderShapeMesh", path));
            setComponent("MXActorComponent_MeshShape");
            kept = true;
        }
        else if (name == "EffectFile" && shapeClass == "ParticleGroupShape")
        {
            std::string path = text;
            MXNormaliseAssetPath(path);
            entry->m_pDefaultParticleShape = static_cast<MXProjectData_Core_Raw_ParticleSystem*>(
                MakeReference("MXProjectData_Core_Raw_ParticleSystem", path));
            setComponent("MXActorComponent_ParticleShape");
            kept = true;
        }
        else if (isLight)
        {
            if (name == "LightColor")
                SetColour(lightType, light, "m_color", text);
            else if (name == "Multiplier")
                SetFloat(lightType, light, "m_fLightMultiplier", number(1.0f));
            else if (name == "Radius")
                SetFloat(lightType, light, "m_fRadius", number(0.0f));
            else if (name == "SpotAngle")
                SetFloat(lightType, light, "m_fProjectionAngle", number(45.0f));
            else if (name == "LightType" && std::strcmp(text, "Spotlight") == 0)
            {
                // Any other light type leaves the enum at the value the new object came with.
                if (int32_t* kind = MemberOf<int32_t>(lightType, light, "m_eLightType", REFLECTED_ENUM))
                    *kind = 1;
            }
        }
        else if (isLighting)
        {
            // Pairs a property with the member it fills and the value used when the property is
            // present without a value. A property that is absent altogether is never looked up, so
            // the member keeps what the new object holds.
            static constexpr struct
            {
                const char* m_pszProperty;
                const char* m_pszMember;
                float m_fDefault;
            } kNumbers[] = {
                {"Multiplier", "m_fLightMult", 1.0f},
                {"FogStart", "m_fFogStart", 0.0f},
                {"FogEnd", "m_fFogEnd", 5000.0f},
                {"AmbientGradientStart", "m_fAmbientFadingRangeStart", 0.0f},
                {"AmbientGradientEnd", "m_fAmbientFadingRangeEnd", 5000.0f},
                {"Saturation", "m_fSaturation", 1.0f},
                {"Brightness", "m_fBrightness", 0.0f},
                {"Contrast", "m_fContrast", 1.0f},
            };
            if (name == "LightColor")
                SetColour(presetType, presetData, "m_colMainLightCol", text);
            else if (name == "Skybox")
            {
                std::string sky = text;
                // Has to precede the two searches, which are case-sensitive:
                // "Textures\Sky\Dawn.DDS" becomes "sky\dawn". Unlike in MXNormaliseAssetPath,
                // spaces stay.
                LowerAscii(sky);
                CutThrough(sky, "textures\\");
                const std::size_t dds = sky.find(".dds");
                if (dds != std::string::npos)
                    sky.erase(dds);
                const char* textureType = "MXProjectData_Core_Raw_Texture";
                SetPointer(presetType, presetData, "m_pSkyBox", MakeReference(textureType, sky));
                // The two gradients have fixed names and come with the sky box, so a shape without
                // a Skybox property sets none of the three.
                SetPointer(presetType, presetData, "m_pFogGradient",
                           MakeReference(textureType, "gradients\\globalfoggradient"));
                SetPointer(presetType, presetData, "m_pAmbientGradient",
                           MakeReference(textureType, "gradients\\globalambientgradient"));
            }
            for (const auto& row : kNumbers)
                if (name == row.m_pszProperty)
                    SetFloat(presetType, presetData, row.m_pszMember, number(row.m_fDefault));
        }
    }

    // Waits until the loop has ended, because position, orientation and scale may come in any
    // order.
    ConvertOrientation(*entry->m_pTransform);

    if (kept)
    {
        // A prefab shape has no component of its own: only the placement's.
        if (component && !component->m_strName.empty())
            entry->m_apComponents.push_back(component.release());
        // Follows the shape's own component, so a mesh entry holds the mesh component first and
        // this one second.
        entry->m_apComponents.push_back(
            NewRecord<MXProjectData_Core_Raw_ActorComponent>("MXActorComponent_Object3D"));
        for (std::unique_ptr<MXProjectData_Core_Raw_ActorEntryCode>& selector : moodSelectors)
            entry->m_apActorCode.push_back(selector.release());
        prefab.m_apActors.push_back(entry.release());
    }
    else if (preset)
    {
        // Decided here and not in the loop, since ShapeName may follow other properties. The
        // comparison is case-sensitive: "DEFAULT" gives 0, and "Default" or an unnamed shape gives
        // 1.
        if (int32_t* state = MemberOf<int32_t>(presetType, presetData, "m_eState", REFLECTED_ENUM))
            *state = entry->m_strName == "DEFAULT" ? 0 : 1;
        entry->m_apActorCode.push_back(preset.release());
        prefab.m_apActors.push_back(entry.release());
    }

    // Nested shapes land in the same flat actor list, also when the shape around them produced no
    // entry, as with a class that only groups others.
    for (const rapidxml::xml_node<char>* child = shape->first_node("shape"); child;
         child = child->next_sibling("shape"))
        ProcessShape(child, prefab);
}

// --- Worlds from the earlier product ---------------------------------------------------------------------

MXResourceDescriptor* MXResourceImporter_VelmoraWorld::GetDescriptor() const
{
    return MXResourceDescriptor_Core_ActorWorld::GetInstance();
}

void* MXResourceImporter_VelmoraWorld::ConvertToRaw(void*&, MXResource*, MXIOStream* source, void* currentRaw)
{
    std::vector<char> text = MXReadImportSource(source);
    rapidxml::xml_document<char> document;
    const rapidxml::xml_node<char>* root = ParseSource(document, text, source);
    if (!root)
        return currentRaw;

    // Actors from all layers of the source end up in the world's one default layer; the layer
    // elements serve only to find them.
    auto world = std::make_unique<MXProjectData_Core_Raw_ActorWorld>();
    for (const rapidxml::xml_node<char>* layer = root->first_node("Layer"); layer;
         layer = layer->next_sibling("Layer"))
    {
        for (const rapidxml::xml_node<char>* actor = layer->first_node("Actor"); actor;
             actor = actor->next_sibling("Actor"))
            ProcessActor(actor, *world);
    }
    return world.release();
}

void MXResourceImporter_VelmoraWorld::ProcessActor(const rapidxml::xml_node<char>* actor,
                                                   MXProjectData_Core_Raw_ActorWorld& world)
{
    // Only actors within this sphere are imported, measured on the position as it stands in the
    // source.
    static const MXVector3 kRegionCentre{71550.0f, 206200.0f, 12150.0f};
    constexpr float kRegionRadius = 25000.0f;
    const MXVector3 kOnes{1.0f, 1.0f, 1.0f};

    auto entry = std::make_unique<MXProjectData_Core_Raw_ActorEntry>();
    if (const char* key = MXImportAttribute(actor, "entitykey"))
        entry->m_strName = key;
    MXTransformSpace& local = *entry->m_pTransform->m_LocalTransform;
    // Filled by ActorComponentObject3D and used by the baked tree, so that component has to come
    // first in the document; otherwise the tree gets a scale of zero.
    MXVector3 halfExtents{0.0f, 0.0f, 0.0f};
    bool kept = false;

    const auto addMesh = [&](const std::string& meshName)
    {
        // Shared by the representation kinds. Without a call to it the entry is dropped at the
        // end, so an actor with only a position leaves nothing in the world.
        entry->m_pDefaultEditorShape = static_cast<MXProjectData_Core_Raw_RenderShapeMesh*>(
            MakeReference("MXProjectData_Core_Raw_RenderShapeMesh", meshName));
        entry->m_apComponents.push_back(
            NewRecord<MXProjectData_Core_Raw_ActorComponent>("MXActorComponent_MeshShape"));
        kept = true;
    };

    for (const rapidxml::xml_node<char>* component = actor->first_node("Component"); component;
         component = component->next_sibling("Component"))
    {
        const char* kindText = MXImportAttribute(component, "name");
        const std::string kind = kindText ? kindText : "";
        if (kind == "ActorComponentObject3D")
        {
            local.m_vPosition = MXReadNamedVector(component, "position", MXVector3{0.0f, 0.0f, 0.0f});
            local.m_vYPR = MXReadNamedVector(component, "orientation", MXVector3{0.0f, 0.0f, 0.0f});
            local.m_vScale = MXReadNamedVector(component, "scale", kOnes);
            halfExtents = MXReadNamedVector(component, "half_extents", kOnes);
            const MXVector3 offset{local.m_vPosition.x - kRegionCentre.x, local.m_vPosition.y - kRegionCentre.y,
                                   local.m_vPosition.z - kRegionCentre.z};
            // An actor exactly on the border stays: z = 37150 at the centre's x and y is 25000
            // away and passes. An actor without this component is not tested at all.
            if (std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z) > kRegionRadius)
                return; // outside the exported region: the entry goes with this scope
        }
        else if (kind == "ActorComponentRepresentation" || kind == "ActorComponentRepresentationStaticMesh")
        {
            std::string mesh =
                MXReadNamedString(component, kind == "ActorComponentRepresentation" ? "model_file" : "mesh_file");
            MXNormaliseAssetPath(mesh);
            // The entity key takes precedence; the normalised mesh path only names actors that
            // have none.
            if (entry->m_strName.empty())
                entry->m_strName = mesh;
            // Replaces the scale read from ActorComponentObject3D, with ones if this component
            // gives none.
            local.m_vScale = MXReadNamedVector(component, "scale", kOnes);
            addMesh(mesh);
        }
        else if (kind == "ActorComponentRepresentationBakedSpeedTree")
        {
            // The proxy mesh is sized from the half extents: (60, 90, 30) gives a scale of (2, 3,
            // 1). The name "Tree" replaces even an entity key.
            local.m_vScale = MXVector3{halfExtents.x / 30.0f, halfExtents.y / 30.0f, halfExtents.z / 30.0f};
            entry->m_strName = "Tree";
            addMesh("tree_proxy");
        }
    }

    // Runs after all components for the same reason as in ProcessShape: it converts the angles and
    // updates the transform from the final values.
    ConvertOrientation(*entry->m_pTransform);
    if (kept)
        world.m_pDefaultLayer->m_apActors.push_back(entry.release());
}
