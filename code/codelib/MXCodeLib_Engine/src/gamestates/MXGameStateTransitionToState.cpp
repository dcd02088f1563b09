#include "gamestates/MXGameStateTransitionToState.h"

#include "Foundation/MXError.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "ProjectData/MXProjectData_Core_GameState.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "gamestates/MXGameStateManager.h"

// The reflected type is declared before the class registers, so definitions can carry the state.
MX_IMPLEMENT_ACTOR_TYPE(MXGameStateTransitionToState, "MXGameState")

MX_IMPLEMENT_REFLECTED_TYPE(MXGameStateTransitionToState, declaration)
{
    declaration
        .Pointer(&MXGameStateTransitionToState::m_pTargetState, "m_pTargetState",
                 MXProjectData_Core_GameState::GetReflectedDataType())
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 0);
}

void MXGameStateTransitionToState::OnEnter()
{
    if (!m_pTargetState)
    {
        MXWarningOn("Default", "Transition state was entered, but no target state was specified - game will get stuck");
        return;
    }
    // A definition without a state clones to nothing; the manager then skips it and this state stays.
    if (m_pManager)
        m_pManager->AddStateToStack(MXCloneGameState(*m_pTargetState), false);
}
