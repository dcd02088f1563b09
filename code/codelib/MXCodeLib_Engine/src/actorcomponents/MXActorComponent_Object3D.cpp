/*
 * Holds the position, rotation and scale that an actor's other components share: the motion
 * component writes them directly, and the particle shape copies them to its effect. Init seeds
 * them from the spawn transform, and Update gives an actor without a mesh shape its bounds. For
 * the network, one pair of methods packs and unpacks the state an actor is built from, and the
 * other pair the running updates. Both readers also pass the position on to the actor entry, which
 * keeps its own copy.
 */
#include "actorcomponents/MXActorComponent_Object3D.h"

#include "Geometry/MXHalfFloat.h"
#include "Geometry/MXTransformSpace.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "actor/MXActorEntry.h"
#include "world/MXWorldNetworkRecords.h"

MX_IMPLEMENT_ACTOR_COMPONENT(MXActorComponent_Object3D)

MX_IMPLEMENT_REFLECTED_TYPE(MXActorComponent_Object3D, declaration)
{
    using tClass = MXActorComponent_Object3D;
    declaration.TypeAttribute<MXAttribute_Network>();
    declaration.TypeAttribute<MXAttribute_NoSkipVirtualNode>();
    declaration.TypeAttribute<MXAttribute_Icon>("icon_object3d");
    MX_MEMBER(declaration, m_vPosition);
    // The mesh-shape component declares itself; until then the pointer names its type.
    MXReflectedDataType* meshShape =
        MXReflectionInterface::GetInstance()->FindDataType("MXActorComponent_MeshShape");
    if (!meshShape)
        meshShape = MXForwardDeclareReflectedDataType("MXActorComponent_MeshShape");
    declaration.Pointer(&tClass::m_pComponent_MeshShape, "m_pComponent_MeshShape", meshShape).HiddenXRef();
    MX_MEMBER(declaration, m_vRotationAroundObject);
}

void MXActorComponent_Object3D::Init(MXProjectData_Core_Raw_ActorComponent*,
                                     MXProjectData_Core_Raw_ActorEntry*, MXProjectData_Core_Raw_ActorPrefab*,
                                     MXProjectData_Core_Raw_MXObjectTransform* transform)
{
    // The caller must supply a transform with a world transform; there is no default placement
    // here.
    const MXTransformSpace& world = *transform->m_WorldTransform;
    m_vPosition = world.m_vPosition;
    m_mRotation = world.m_mRigid.GetMatrix3x3();
    m_vScale = world.m_vScale;
    m_vRotationAroundObject = MXVector4(0.0f, 0.0f, 0.0f, 0.0f);
}

void MXActorComponent_Object3D::Update(float)
{
    // A bound mesh shape ends the update here, so the zero-size box below never replaces the
    // bounds of an actor that has a mesh.
    if (m_pComponent_MeshShape)
    {
        m_uiComponentFlags = 0;
        return;
    }
    // Minimum and maximum are the same point, so the bounds follow the actor but have no extent.
    m_pActorEntry->SetBounds(MXAABB(m_vPosition, m_vPosition));
}

void MXActorComponent_Object3D::WriteNetworkBuild(tNetworkBuild_ActorState& record)
{
    MXPackQuantizedTransform(record.m_transform, m_vPosition, &m_mRotation, m_vScale);
}

void MXActorComponent_Object3D::ReadNetworkBuild(const tNetworkBuild_ActorState& record)
{
    // Scale and position travel as half floats, which carry 11 significant bits. Between 1024 and
    // 2048 the step is 1, so a position of 1500.4 arrives as 1500, and the error grows with
    // distance from the origin.
    const tNetwork_TransformQuantized& transform = record.m_transform;
    m_vScale = MXVector3(MXConvertHalfToFloat(transform.m_usScaleX), MXConvertHalfToFloat(transform.m_usScaleY),
                         MXConvertHalfToFloat(transform.m_usScaleZ));
    m_vPosition = MXVector3(MXConvertHalfToFloat(transform.m_usPosX), MXConvertHalfToFloat(transform.m_usPosY),
                            MXConvertHalfToFloat(transform.m_usPosZ));
    MXUnpackQuantizedRotation(m_mRotation, transform);
    if (m_pActorEntry)
        m_pActorEntry->SetPosition(m_vPosition, false);
}

void MXActorComponent_Object3D::WriteNetworkUpdate(tNetworkUpdate_ActorState& record)
{
    MXPackQuantizedTransform(record.m_transform, m_vPosition, &m_mRotation, m_vScale);
    // Only the running update carries this vector; a replica built from the build record gets it
    // with its first update.
    record.m_usRotationAroundObjectTargetX = MXConvertFloatToHalf(m_vRotationAroundObject.x);
    record.m_usRotationAroundObjectTargetY = MXConvertFloatToHalf(m_vRotationAroundObject.y);
    record.m_usRotationAroundObjectTargetZ = MXConvertFloatToHalf(m_vRotationAroundObject.z);
    record.m_usRotationAroundObjectTargetW = MXConvertFloatToHalf(m_vRotationAroundObject.w);
}

void MXActorComponent_Object3D::ReadNetworkUpdate(const tNetworkUpdate_InterpolatedState& state)
{
    // Scale and the rotation around the object come straight from the record, while position and
    // rotation below are the interpolated ones.
    const tNetworkUpdate_ActorState& record = state.m_State;
    m_vScale = MXVector3(MXConvertHalfToFloat(record.m_transform.m_usScaleX),
                         MXConvertHalfToFloat(record.m_transform.m_usScaleY),
                         MXConvertHalfToFloat(record.m_transform.m_usScaleZ));
    m_vRotationAroundObject = MXVector4(MXConvertHalfToFloat(record.m_usRotationAroundObjectTargetX),
                                        MXConvertHalfToFloat(record.m_usRotationAroundObjectTargetY),
                                        MXConvertHalfToFloat(record.m_usRotationAroundObjectTargetZ),
                                        MXConvertHalfToFloat(record.m_usRotationAroundObjectTargetW));
    // An attached actor is placed by its parent, so the record's position and rotation must not
    // overwrite that. Its scale has already been taken above.
    if (!m_pActorEntry || m_pActorEntry->m_pParent)
        return;
    m_vPosition = state.m_vPosition;
    state.m_qRotation.GetMatrix3x3(m_mRotation);
    m_pActorEntry->SetPosition(m_vPosition, false);
}
