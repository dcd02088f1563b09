/*
 * Gives an actor a light with an editor pawn that follows the actor's position component. Init
 * builds the pawn with its own copy of the placement transform, and Update rewrites that copy's
 * scaled matrix from the position component. An actor without a position component keeps the
 * placement from Init, and that is the case in which WriteNetworkBuild puts the transform into the
 * build record.
 */
#include "actorcomponents/MXActorComponent_LightShape.h"

#include "world/MXWorldNetworkRecords.h"

#include "Geometry/MXTransformSpace.h"
#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_LightShape)

void MXEnumDeclaration<eLightType>::Declare(MXEnumConverterBase& table)
{
    table.AddString(LIGHT_TYPE_POINT, "point");
    table.AddString(LIGHT_TYPE_SPOT, "spot");
}

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_LightShape, declaration)
{
    using tClass = MXActorComponent_LightShape;
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_light");
    declaration
        .Pointer(&tClass::m_pPositionComponent, "m_pPositionComponent",
                 MXActorComponent_Object3D::GetReflectedDataType())
        .HiddenXRef();
    MX_MEMBER(declaration, m_fLightMultiplier);
    MX_MEMBER(declaration, m_fRadius);
    MX_MEMBER(declaration, m_color, REFLECTED_COLOR);
    MX_MEMBER(declaration, m_eLightType);
    MX_MEMBER(declaration, m_fProjectionAngle);
}

MXActorComponent_LightShape::~MXActorComponent_LightShape()
{
    delete m_pPawn;
}

void MXActorComponent_LightShape::Init(MXProjectData_Core_Raw_ActorComponent*,
                                       MXProjectData_Core_Raw_ActorEntry* entryData,
                                       MXProjectData_Core_Raw_ActorPrefab* prefab,
                                       MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    // Init may run again on the same component, so the earlier pawn goes first and a repeat call
    // starts from a fresh one.
    delete m_pPawn;
    m_pPawn = nullptr;
    // The entry's shape wins over the prefab's. An entry whose shape is null still falls through
    // to the prefab, and with neither the shape is null.
    m_pEditorShape = entryData && entryData->m_pDefaultEditorShape ? entryData->m_pDefaultEditorShape
                     : prefab                                      ? prefab->m_pDefaultEditorShape
                                                                   : nullptr;
    m_pPawn = new MXProjectData_Core_Raw_EditorPawn;
    m_pPawn->m_pOwner = this;
    m_pPawn->m_pOwnerType = GetReflectedDataType();
    m_pPawn->m_ulEditorPawn = 0;
    m_pPawn->m_puqUpdateRegionMask = m_pActorEntry ? &m_pActorEntry->m_ulUpdateRegionMask : nullptr;
    m_pPawn->m_ulViewMask = 0xFFFFFFFFu;
    // The pawn gets its own copy because Update writes into this transform; sharing the pointer
    // would change the caller's placement data.
    auto* own = new MXProjectData_Core_Raw_MXObjectTransform;
    if (transform)
        *own->m_WorldTransform = *transform->m_WorldTransform;
    m_pPawn->m_pTransform = own;
    // Culled by the editor shape's box when there is one, else by the light's sphere.
    m_pPawn->m_ppMesh = &m_pEditorShape;
}

void MXActorComponent_LightShape::Update(float)
{
    if (!m_pPositionComponent || !m_pPawn)
        return;
    MXTransformSpace& world = *m_pPawn->m_pTransform->m_WorldTransform;
    const MXVector3& scale = m_pPositionComponent->m_vScale;
    MXMatrix4x4 scaling;
    scaling[0][0] = scale.x;
    scaling[1][1] = scale.y;
    scaling[2][2] = scale.z;
    MXMatrix4x4 rotation;
    rotation.SetMatrix3x3(m_pPositionComponent->m_mRotation);
    world.m_mScaled = scaling * rotation;
    world.m_mScaled.SetTranslation(m_pPositionComponent->m_vPosition);
}

void MXActorComponent_LightShape::WriteNetworkBuild(tNetworkBuild_ActorState& record)
{
    // With a position component there is nothing to write here. Without one, Update returns early,
    // so the rigid matrix and scale read below are still those that Init copied.
    if (m_pPositionComponent || !m_pPawn || !m_pPawn->m_pTransform)
        return;
    const MXTransformSpace& world = *m_pPawn->m_pTransform->m_WorldTransform;
    // The turn without the scale, which travels on its own.
    const MXMatrix3x3 turn = world.m_mRigid.GetMatrix3x3();
    MXPackQuantizedTransform(record.m_transform, world.m_mScaled.GetTranslation(), &turn, world.m_vScale);
}
