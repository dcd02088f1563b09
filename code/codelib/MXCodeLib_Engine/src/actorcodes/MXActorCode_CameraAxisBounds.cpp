/*
 * Turns the placement of an actor into one side of the camera's limits. This happens once, during
 * Init_PreComponents, which also clears the update flag. The world must already have its camera
 * component by then, otherwise only a warning is issued.
 */
#include "actorcodes/MXActorCode_CameraAxisBounds.h"

#include "Foundation/MXError.h"
#include "Geometry/MXTransformSpace.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "actor/MXActorEntry.h"
#include "world/MXWorldImpl.h"

MX_IMPLEMENT_ACTOR_CODE(MXActorCode_CameraAxisBounds)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorCode_CameraAxisBounds, declaration)
{
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    MX_MEMBER(declaration, m_eType);
}

void MXActorCode_CameraAxisBounds::Init_PreComponents(MXProjectData_Core_Raw_ActorEntry*,
                                                      MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    m_uiCodeFlags &= ~kUpdateFlag;
    MXWorldImpl* world = m_pActorEntry ? m_pActorEntry->m_pWorld : nullptr;
    auto* camera = world ? static_cast<MXWorldComponent_Camera*>(
                               world->GetWorldCode(*MXWorldComponent_Camera::GetStaticType()))
                         : nullptr;
    if (!camera)
    {
        MXWarning("Camera bounds actor in a world without a camera world component: no limit registered");
        return;
    }
    // CAMERA_BOUND_COUNT is exclusive, so it is rejected like a negative side. A missing transform
    // ends here too, since there is no position to read.
    if (m_eType < CAMERA_BOUND_LEFT || m_eType >= CAMERA_BOUND_COUNT || !transform)
    {
        MXWarning("Camera bounds actor with side %d: no limit registered", static_cast<int>(m_eType));
        return;
    }
    const MXVector3& position = transform->m_WorldTransform->m_vPosition;
    // With an actor at x 12, z -4, CAMERA_BOUND_LEFT registers 12, while a side other than left or
    // right registers -4.
    const bool horizontal = m_eType == CAMERA_BOUND_LEFT || m_eType == CAMERA_BOUND_RIGHT;
    camera->SetRegisteredLimit(m_eType, horizontal ? position.x : position.z);
}
