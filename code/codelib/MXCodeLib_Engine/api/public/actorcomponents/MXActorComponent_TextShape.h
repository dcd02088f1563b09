// A line of text at its actor's position, shown through the debug-draw interface (labels in worlds and
// prefabs): drawn every frame it is updated, following the position component when it has one. A text that
// is a string-table key shows the current language's text. Main thread only.
#pragma once

#include "Geometry/MXVector3.h"
#include "actorcomponents/MXActorComponentCode.h"

#include <array>
#include <cstdint>
#include <string>

class MXActorComponent_Object3D;
class MXDebugDrawInterface;

// A label players read, drawn in the world: a dark copy a little below and to the right goes first, so that
// a light label stays readable on a light sky. The levels are seen from the side, along +y.
void MXDrawPlayerLabel(MXDebugDrawInterface& draw, const char* text, const MXVector3& position,
                       uint32_t colour);

class MXActorComponent_TextShape final : public MXActorComponentCode
{
    MX_DECLARE_ACTOR_TYPE(MXActorComponent_TextShape)

    MXActorComponent_TextShape() = default;

    // Starts at the transform's world position.
    void Init(MXProjectData_Core_Raw_ActorComponent* componentData,
              MXProjectData_Core_Raw_ActorEntry* entryData, MXProjectData_Core_Raw_ActorPrefab* prefab,
              MXProjectData_Core_Raw_MXObjectTransform* transform) override;
    // Follows the position component, then draws the text for this frame.
    void Update(float dt) override;
    // Draws at the last position, without following.
    void UpdateReplica(float dt) override;
    // Once per placement of the pawn in the view.
    void DrawDebug(const tActorDebugDrawContext& context) override;

    const MXVector3& GetTextPosition() const { return m_vTextPosition; }

    MXActorComponent_Object3D* m_pPositionComponent = nullptr; // the live sibling, bound by the actor
    MXVector3 m_vTextPosition{0.0f, 0.0f, 0.0f};
    std::string m_strText;
    uint8_t m_bDisplayInGame = 0; // stored with the data; the text is drawn either way
    std::array<uint8_t, 4> m_color{255, 255, 255, 255};

private:
    void DrawAt(const MXVector3& position) const;
};
