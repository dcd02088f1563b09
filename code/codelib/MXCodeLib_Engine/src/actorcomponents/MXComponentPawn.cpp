#include "actorcomponents/MXComponentPawn.h"

#include "actor/MXActorEntry.h"

MXProjectData_Core_Raw_EditorPawn* MXNewComponentPawn(void* owner, MXReflectedDataType* ownerType,
                                                      MXActorEntry* actor)
{
    auto* pawn = new MXProjectData_Core_Raw_EditorPawn;
    pawn->m_pOwner = owner;
    pawn->m_pOwnerType = ownerType;
    pawn->m_ulEditorPawn = 0;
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

void MXDeleteComponentPawn(MXProjectData_Core_Raw_EditorPawn*& pawn, bool& registered)
{
    MXSetComponentPawnRegistered(pawn, registered, true);
    delete pawn;
    pawn = nullptr;
}
