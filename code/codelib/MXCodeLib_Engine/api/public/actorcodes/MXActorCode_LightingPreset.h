// The scene's lighting as actors. A lighting preset carries the main directional light (along the actor's
// X axis), fog and ambient ranges, gradients, sky and grading; its state makes it the primary or the
// secondary preset or neither. A layered gradient overrides the gradients over a depth range of its own.
// Neither runs per frame: each makes a render pawn and a lighting element naming it, which the visibility
// pass walks every frame to publish the presets and the gradient. The code library reads them for the
// render side through MXCodeLibLightingSources. Main thread only.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Rendering/MXLightingSources.h"
#include "actorcomponents/MXActorComponentCode.h"

template <> struct MXEnumDeclaration<MXLightingPresetParams::eState>
{
    static constexpr int32_t kCount = 3;
    static void Declare(MXEnumConverterBase& table);
};

// Owns the pawn and the lighting element of a preset or gradient.
class MXLightingPawn
{
public:
    MXLightingPawn() = default;
    ~MXLightingPawn();
    MXLightingPawn(const MXLightingPawn&) = delete;
    MXLightingPawn& operator=(const MXLightingPawn&) = delete;

    // Replaces both; the pawn's world space is a copy of the transform's (identity without one).
    void Create(void* pOwner, MXReflectedDataType* pOwnerType,
                const MXProjectData_Core_Raw_MXObjectTransform* pTransform);
    // Deletes the pawn, then the element (which leaves the cross-reference table).
    void Destroy();
    MXProjectData_Core_Raw_EditorPawn* GetPawn() const { return m_pPawn; }

private:
    MXProjectData_Core_Raw_EditorPawn* m_pPawn = nullptr;
    MXLightingElement_XREF* m_pElement = nullptr;
};

class MXActorCode_LightingPreset final : public MXActorCode, public MXLightingPresetParams
{
    MX_DECLARE_ACTOR_TYPE(MXActorCode_LightingPreset)

    // Never updated; makes the pawn at the actor's transform and its lighting element.
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entryData,
                            MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float) override {}
    void Init_PostComponents(int32_t) override {}

    MXProjectData_Core_Raw_EditorPawn* GetPawn() const { return m_Pawn.GetPawn(); }

private:
    MXLightingPawn m_Pawn;
};

class MXActorCode_LayeredGradient final : public MXActorCode, public MXLayeredGradientParams
{
    MX_DECLARE_ACTOR_TYPE(MXActorCode_LayeredGradient)

    // Never updated; the pawn keeps an identity placement.
    void Init_PreComponents(MXProjectData_Core_Raw_ActorEntry* entryData,
                            MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    void Update(float) override {}
    void Init_PostComponents(int32_t) override {}

    MXProjectData_Core_Raw_EditorPawn* GetPawn() const { return m_Pawn.GetPawn(); }

private:
    MXLightingPawn m_Pawn;
};

// Recognises presets, gradients and light shapes (alone or on actor-entry data) for the render side.
class MXCodeLibLightingSources final : public MXLightingSources
{
public:
    const MXLightingPresetParams* AsPreset(void* pObject, const MXReflectedDataType* pType) const override;
    const MXLayeredGradientParams* AsGradient(void* pObject, const MXReflectedDataType* pType) const override;
    const MXLightShapeParams* AsLightShape(void* pObject, const MXReflectedDataType* pType) const override;
    // The one reader, installed with the code library's types.
    static const MXCodeLibLightingSources& Get();
};
