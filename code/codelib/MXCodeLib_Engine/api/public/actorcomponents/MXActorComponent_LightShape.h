// Gives its actor a dynamic point or spot light: owns a render pawn (registered with the reflection system
// so the visibility pass finds it) whose owner is this component; the pass culls the pawn by the light's
// radius and makes a light of it from the members below. Each frame the pawn follows the position
// component. Main thread only.
#pragma once

#include "Foundation/MXEnumConverter.h"
#include "Rendering/MXLightingSources.h"
#include "actorcomponents/MXActorComponentCode.h"

class MXActorComponent_Object3D;
class MXProjectData_Core_Raw_RenderShapeMesh;

template <> struct MXEnumDeclaration<eLightType>
{
    static constexpr int32_t kCount = 2;
    static void Declare(MXEnumConverterBase& table);
};

class MXActorComponent_LightShape final : public MXActorComponentCode, public MXLightShapeParams
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_LightShape)

    MXActorComponent_LightShape() = default;
    ~MXActorComponent_LightShape() override;
    MXActorComponent_LightShape(const MXActorComponent_LightShape&) = delete;
    MXActorComponent_LightShape& operator=(const MXActorComponent_LightShape&) = delete;

    // Makes the pawn at the transform's world part; its culling box is the entry's (else the prefab's)
    // editor shape when there is one.
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    // Places the pawn at the position component: scale times rotation, the position as row 3.
    void Update(float dt) override;
    // The pawn's placement, when no position component writes the transform.
    void WriteNetworkBuild(tNetworkBuild_ActorState& record) override;

    MXProjectData_Core_Raw_EditorPawn* GetPawn() const { return m_pPawn; }

    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // the live sibling, bound by the actor

private:
    MXProjectData_Core_Raw_RenderShapeMesh* m_pEditorShape = nullptr; // not owned
    MXProjectData_Core_Raw_EditorPawn* m_pPawn = nullptr;             // owned
};
