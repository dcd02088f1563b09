// A mission's look: one placed actor names a fog and an ambient gradient and a layer count; it takes the
// variants of both textures that belong to the mission's mood and hands them, with a band of world z
// from its own height down through the layers, to the world's mission gradient, which owns the one
// layered gradient the ambient pass uses. Every peer computes it alike when it builds the actor; nothing
// goes over the network. Main thread only.
#pragma once

#include "actorcomponents/MXActorComponentCode.h"
#include "codelib/GHReflection.h"
#include "world/MXWorldCode.h"

#include <cstdint>
#include <string>

class MXActorCode_LayeredGradient;
class MXProjectData_Core_Raw_Texture;
class MXWorld;
class GHProjectData_Tag;

// The mood's variant of a gradient name: the gradient name cut after its last '_' followed by the mood's
// name after its last '_' ("grad_ambient_forest" and "mood_ice" give "grad_ambient_ice").
std::string GHMoodVariantName(const std::string& gradient, const GHProjectData_Tag& mood);

class GHActorCode_MissionGradient final : public MXActorCode
{
    MX_DECLARE_ACTOR_TYPE(GHActorCode_MissionGradient)

    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entry,
                            MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float) override {}
    void Init_PostComponents(int32_t) override {}
    bool SpawnsActorsOnInit() override { return true; }

    MXProjectData_Core_Raw_Texture* m_pFogGradient = nullptr;     // not owned
    MXProjectData_Core_Raw_Texture* m_pAmbientGradient = nullptr; // not owned
    uint32_t m_ulNumLayers = 1; // layers of the band, each as deep as the actor's editor shape
};

class GHWorldCode_MissionGradient final : public MXWorldCode
{
    MX_DECLARE_TYPE(GHWorldCode_MissionGradient)
    MX_DECLARE_REFLECTED_TYPE(GHWorldCode_MissionGradient)

    GHWorldCode_MissionGradient() = default;
    GHWorldCode_MissionGradient(const GHWorldCode_MissionGradient&) = delete;
    GHWorldCode_MissionGradient& operator=(const GHWorldCode_MissionGradient&) = delete;
    ~GHWorldCode_MissionGradient() override;

    // The world's mission gradient; null for no world or a world without one.
    static GHWorldCode_MissionGradient* Find(MXWorld* world);

    // Replaces the override with the named textures over the band from top down to bottom (world z).
    // Without the fog texture nothing changes; a missing ambient texture goes on as none.
    void SetGradient(const std::string& fog, const std::string& ambient, float top, float bottom);

    const std::string& GetFogGradient() const { return m_strFogGradient; }
    const std::string& GetAmbientGradient() const { return m_strAmbientGradient; }
    float GetTop() const { return m_fTop; }
    float GetBottom() const { return m_fBottom; }
    MXActorCode_LayeredGradient* GetLayeredGradient() const { return m_pLayeredGradient; }

private:
    std::string m_strFogGradient;
    std::string m_strAmbientGradient;
    float m_fTop = 0.0f;
    float m_fBottom = 0.0f;
    MXActorCode_LayeredGradient* m_pLayeredGradient = nullptr; // owned
};

void GHDeclareMissionGradientTypes();
