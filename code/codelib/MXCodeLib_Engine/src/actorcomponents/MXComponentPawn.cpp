/*
 * Makes, places, registers and deletes the pawns of shape components. The owner keeps both the
 * pawn pointer and its registered flag and passes them in, so the two must always travel together.
 */
#include "actorcomponents/MXComponentPawn.h"

#include "Geometry/MXTransformSpace.h"
#include "actor/MXActorEntry.h"

MXProjectData_Core_Raw_EditorPawn* MXNewComponentPawn(void* owner, MXReflectedDataType* ownerType,
                                                      MXActorEntry* actor)
{
    auto* pawn = new MXProjectData_Core_Raw_EditorPawn;
    pawn->m_pOwner = owner;
    pawn->m_pOwnerType = ownerType;
    pawn->m_ulEditorPawn = 0;
    // Points into the actor instead of copying, so later changes of the mask show through the
    // pawn; the actor must outlive this use.
    pawn->m_puqUpdateRegionMask = actor ? &actor->m_ulUpdateRegionMask : nullptr;
    pawn->m_ulViewMask = 0xFFFFFFFFu;
    return pawn;
}

void MXSetComponentPawnRegistered(MXProjectData_Core_Raw_EditorPawn* pawn, bool& registered, bool wanted)
{
    if (!pawn || registered == wanted)
        return;
    MXReflectionInterface* reflection = MXReflectionInterface::GetInstance();
    MXReflectedDataType* type = MXProjectData_Core_Raw_EditorPawn::GetReflectedDataType();
    if (wanted)
        reflection->RegisterXRefObject(pawn, type);
    else
        reflection->UnregisterXRefObject(pawn, type);
    registered = wanted;
}

void MXPlaceComponentPawn(MXTransformSpace& world, const MXVector3& position, const MXMatrix3x3& rotation,
                          const MXVector3& scale)
{
    world.m_vPosition = position;
    world.m_vScale = scale;
    rotation.GetYawPitchRollDegrees(world.m_vYPR.x, world.m_vYPR.y, world.m_vYPR.z);
    world.m_mRigid.SetIdentity();
    world.m_mRigid.SetMatrix3x3(rotation);
    world.m_mRigid.SetTranslation(position);
    MXMatrix4x4 scaling;
    scaling[0][0] = scale.x;
    scaling[1][1] = scale.y;
    scaling[2][2] = scale.z;
    // The scale stands on the left, so it acts along the pawn's own axes before the rotation.
    world.m_mScaled = scaling * world.m_mRigid;
    world.m_mScaled.SetTranslation(position);
}

// A null pawn is harmless. Otherwise the flag ends up true and the pointer null.
void MXDeleteComponentPawn(MXProjectData_Core_Raw_EditorPawn*& pawn, bool& registered)
{
    MXSetComponentPawnRegistered(pawn, registered, true);
    delete pawn;
    pawn = nullptr;
}
