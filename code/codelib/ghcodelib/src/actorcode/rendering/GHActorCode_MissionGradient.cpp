/*
 * Picks the fog and ambient gradient textures that match the mood and hands them, with a height
 * range, to the world's layered gradient. The actor code does its work once, in
 * Init_PreComponents: it finds the mood, turns both texture names into mood variants, works out
 * top and bottom from its editor mesh and calls SetGradient on the world code. The world code owns
 * a single layered gradient and replaces it whenever the fog texture is found, so the last actor
 * to get that far decides what the world uses.
 */
#include "actorcode/rendering/GHActorCode_MissionGradient.h"

#include "Foundation/MXError.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Rendering/MXProjectData_Core_Mesh.h"
#include "Rendering/MXProjectData_Core_Raw_Texture.h"
#include "Rendering/MXProjectData_Core_RenderShape.h"
#include "actor/MXActorEntry.h"
#include "actorcodes/MXActorCode_LightingPreset.h"
#include "codelib/GHWorldAccess.h"
#include "projectdata/GHProjectData_GlobalConfig.h"
#include "projectdata/GHTags.h"
#include "session/GHGameSession.h"
#include "world/MXWorld.h"

#include <utility>

namespace
{
// The mood's variant when the data has it, else the base name, with a warning.
std::string GHMoodTextureName(const MXProjectData_Core_Raw_Texture& base, const GHProjectData_Tag& mood)
{
    std::string variant = GHMoodVariantName(base.m_strName, mood);
    if (MXProjectData_Core_Raw_Texture::FindByName(variant.c_str()))
        return variant;
    MXWarning("Failed to find mood override '%s', using fallback '%s'", variant.c_str(),
              base.m_strName.c_str());
    return base.m_strName;
}
} // namespace

// Swaps the part after the gradient's last underscore for the part after the mood's last
// underscore: "Cave_Fog_Day" with "Mood_Night" gives "Cave_Fog_Night". A mood without an
// underscore is used whole, and a gradient without one gets the suffix put straight on its end, so
// "Fog" becomes "FogNight".
std::string GHMoodVariantName(const std::string& gradient, const GHProjectData_Tag& mood)
{
    std::string suffix = mood.m_strName;
    if (const std::size_t cut = suffix.rfind('_'); cut != std::string::npos)
        suffix.erase(0, cut + 1);
    std::string name = gradient;
    if (const std::size_t cut = name.rfind('_'); cut != std::string::npos)
        name.erase(cut + 1);
    return name + suffix;
}

// ---- Actor code ----

MX_IMPLEMENT_ACTOR_CODE(GHActorCode_MissionGradient)
GH_IMPLEMENT_REFLECTED_TYPE(GHActorCode_MissionGradient, declaration)
{
    using T = GHActorCode_MissionGradient;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    GHDeclareAssetReference(declaration, &T::m_pFogGradient, "m_pFogGradient",
                            "MXProjectData_Core_Raw_Texture");
    GHDeclareAssetReference(declaration, &T::m_pAmbientGradient, "m_pAmbientGradient",
                            "MXProjectData_Core_Raw_Texture");
    MX_MEMBER(declaration, m_ulNumLayers);
}

void GHActorCode_MissionGradient::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entry,
                                                     MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    // Done ahead of the early returns, so the flag is off however this method ends.
    m_uiCodeFlags &= ~kUpdateFlag;
    const MXProjectData_Core_Raw_RenderShapeMesh* shape = entry ? entry->m_pDefaultEditorShape : nullptr;
    if (!m_pAmbientGradient || !m_pFogGradient || m_ulNumLayers == 0 || !shape)
        return;
    const GHProjectData_GlobalConfig* config = GHProjectData_GlobalConfig::GetGlobalConfig();
    // A mood override in the global config wins over the session's mood. With neither, the world
    // keeps the gradient it had.
    const GHProjectData_Tag* mood = config ? config->m_pOverrideMood : nullptr;
    if (!mood)
        if (const GHGameSession* session = GHGameSession::GetInstance())
            mood = session->GetMoodTag();
    if (!mood)
        return;
    const std::string ambient = GHMoodTextureName(*m_pAmbientGradient, *mood);
    const std::string fog = GHMoodTextureName(*m_pFogGradient, *mood);

    const MXProjectData_Core_Raw_Mesh* mesh = shape->GetFirstMesh();
    // One layer is as tall as the shape's first mesh. With a mesh 10 high, an actor at z 5 and 3
    // layers, top is 10 + 5 = 15 and bottom is 15 - 3 * 10 = -15. Without a mesh the depth is 0
    // and both ends fall on the actor's z.
    const float depth = mesh ? mesh->m_boundingBox.m_vMax.z - mesh->m_boundingBox.m_vMin.z : 0.0f;
    const float z =
        transform && transform->m_WorldTransform ? transform->m_WorldTransform->m_vPosition.z : 0.0f;
    const float top = depth + z;
    const float bottom = top - static_cast<float>(m_ulNumLayers) * depth;
    if (auto* world = GHWorldCode_MissionGradient::Find(GHGetActorWorld(m_pActorEntry)))
        world->SetGradient(fog, ambient, top, bottom);
}

// ---- World code ----

MX_IMPLEMENT_TYPE(GHWorldCode_MissionGradient, MXWorldCode)
GH_IMPLEMENT_REFLECTED_TYPE(GHWorldCode_MissionGradient, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
}

GHWorldCode_MissionGradient::~GHWorldCode_MissionGradient()
{
    delete m_pLayeredGradient;
}

GHWorldCode_MissionGradient* GHWorldCode_MissionGradient::Find(MXWorld* world)
{
    // The lookup goes by this class's own static type, which is what lets the downcast hold.
    return world ? static_cast<GHWorldCode_MissionGradient*>(world->GetWorldCode(*GetStaticType())) : nullptr;
}

void GHWorldCode_MissionGradient::SetGradient(const std::string& fog, const std::string& ambient, float top,
                                              float bottom)
{
    MXProjectData_Core_Raw_Texture* ambientTexture =
        MXProjectData_Core_Raw_Texture::FindByName(ambient.c_str());
    MXProjectData_Core_Raw_Texture* fogTexture = MXProjectData_Core_Raw_Texture::FindByName(fog.c_str());
    // Leaving before any member changes keeps the previous gradient in place when the fog texture
    // isn't found.
    if (!fogTexture)
        return;
    m_strFogGradient = fog;
    m_strAmbientGradient = ambient;
    m_fTop = top;
    m_fBottom = bottom;
    // The old gradient is gone before the new one registers, so this object never has two
    // registered at once.
    delete std::exchange(m_pLayeredGradient, nullptr);
    // Not attached to an actor: initialising it registers it with the renderer, deleting it takes it back.
    m_pLayeredGradient = new MXActorCode_LayeredGradient;
    m_pLayeredGradient->m_pAmbientGradient = ambientTexture;
    m_pLayeredGradient->m_pFogGradient = fogTexture;
    m_pLayeredGradient->m_fRegionStart = top;
    m_pLayeredGradient->m_fRegionEnd = bottom;
    // Comes after the textures and the region are filled in, since this call is what registers the
    // gradient.
    m_pLayeredGradient->Init_PreComponents(nullptr, nullptr);
}

void GHDeclareMissionGradientTypes()
{
    GHActorCode_MissionGradient::GetStaticType();
    GHWorldCode_MissionGradient::GetReflectedDataType();
}
