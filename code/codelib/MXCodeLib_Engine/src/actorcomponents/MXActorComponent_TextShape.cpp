/*
 * Draws a text label at a point in the world through the debug draw interface, again on every
 * update. Init takes the starting position from the placement, Update refreshes it from the
 * position component, and both update paths end in DrawAt. DrawDebug takes another route, drawing
 * one label per placed instance in an editor view without touching the stored position.
 */
#include "actorcomponents/MXActorComponent_TextShape.h"

#include "Foundation/MXDebugDrawInterface.h"
#include "Geometry/MXTransformSpace.h"
#include "Interface/MXInterfaceInternalization.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "actorcomponents/MXActorComponent_Object3D.h"

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_TextShape)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_TextShape, declaration)
{
    using tClass = MXActorComponent_TextShape;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_text");
    declaration
        .Pointer(&tClass::m_pPositionComponent, "m_pPositionComponent",
                 MXActorComponent_Object3D::GetReflectedDataType())
        .HiddenXRef();
    MX_MEMBER(declaration, m_strText);
    MX_MEMBER(declaration, m_bDisplayInGame);
    MX_MEMBER(declaration, m_color, REFLECTED_COLOR);
}

void MXActorComponent_TextShape::Init(MXProjectData_Core_Raw_ActorComponent*,
                                      MXProjectData_Core_Raw_ActorEntry*, MXProjectData_Core_Raw_ActorPrefab*,
                                      MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    // A missing transform is allowed and leaves m_vTextPosition as it was.
    if (transform && transform->m_WorldTransform)
        m_vTextPosition = transform->m_WorldTransform->m_vPosition;
}

void MXActorComponent_TextShape::Update(float)
{
    // Without a position component the label stays where Init put it.
    if (m_pPositionComponent)
        m_vTextPosition = m_pPositionComponent->m_vPosition;
    DrawAt(m_vTextPosition);
}

void MXActorComponent_TextShape::UpdateReplica(float)
{
    // Unlike Update, this does not read the position component; it draws at the stored position.
    DrawAt(m_vTextPosition);
}

void MXActorComponent_TextShape::DrawDebug(const tActorDebugDrawContext& context)
{
    // The view index selects an entry of m_aInstances, so it is checked against kViewCount first.
    if (!context.m_pPawn || context.m_ulViewIndex >= MXProjectData_Core_Raw_EditorPawn::kViewCount)
        return;
    for (const MXProjectData_Core_Raw_MXObjectTransform* placement :
         context.m_pPawn->m_aInstances[context.m_ulViewIndex])
        if (placement && placement->m_WorldTransform)
            DrawAt(placement->m_WorldTransform->m_vPosition);
}

void MXActorComponent_TextShape::DrawAt(const MXVector3& position) const
{
    MXDebugDrawInterface* draw = MXDebugDrawInterface::GetInterface();
    if (!draw)
        return;
    // Packs the channels with element 0 in the lowest byte: {255, 128, 0, 255} becomes 0xFF0080FF.
    const uint32_t colour = static_cast<uint32_t>(m_color[0]) | static_cast<uint32_t>(m_color[1]) << 8 |
                            static_cast<uint32_t>(m_color[2]) << 16 | static_cast<uint32_t>(m_color[3]) << 24;
    // A label a player reads is a string-table key, drawn to be read on any sky; any other text draws as it
    // stands.
    const std::string& text = m_strText.empty()
                                  ? m_strText
                                  : MXInterfaceInternalization::GetOrCreateInstance()->Translate(m_strText);
    // A difference means a translation was found, which is what marks the text as a player label.
    if (text != m_strText)
        MXDrawPlayerLabel(*draw, text.c_str(), position, colour);
    else
        draw->DrawText3D(text.c_str(), position, 0.0f, colour);
}

void MXDrawPlayerLabel(MXDebugDrawInterface& draw, const char* text, const MXVector3& position,
                       uint32_t colour)
{
    // About a pixel and a half at the distance the follow camera keeps.
    constexpr float kShadowOffset = 3.0f;
    // Keeps the alpha of the label but replaces its colour with a dark grey, so the shadow fades
    // with the text: 0x80FFFFFF gives 0x80141414.
    const uint32_t shadow = 0xFF141414u & (colour | 0x00FFFFFFu);
    // The shadow is drawn first so that the text comes after it.
    draw.DrawText3D(text, position + MXVector3{kShadowOffset, 0.0f, -kShadowOffset}, 0.0f, shadow);
    draw.DrawText3D(text, position, 0.0f, colour);
}
