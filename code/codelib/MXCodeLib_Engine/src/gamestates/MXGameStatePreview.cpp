#include "gamestates/MXGameStatePreview.h"

#include "ProjectData/MXProjectData_Core_Actor.h"
#include "Reflection/MXAttributes.h"
#include "Reflection/MXReflectionDeclaration.h"
#include "actorcomponents/MXActorComponentCode.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorld.h"

#include <string>

// The reflected type is declared before the class registers, so definitions can carry the state.
MX_IMPLEMENT_ACTOR_TYPE(MXGameStatePreview, "MXGameState")

MX_IMPLEMENT_REFLECTED_TYPE(MXGameStatePreview, declaration)
{
    declaration
        .Pointer(&MXGameStatePreview::m_pWorldDesc, "m_pWorldDesc",
                 MXProjectData_Core_Raw_ActorWorld::GetReflectedDataType())
        .With<MXAttribute_HideVirtualNode>()
        .With<MXAttribute_XRef>()
        .With<MXAttribute_ColumnDropDownEditor>("m_strName", "", "", 0);
}

bool MXGameStatePreview::HandleInput(MXInputState* input)
{
    if (m_pWorld)
        m_pWorld->HandleInput(input);
    return false;
}

void MXGameStatePreview::OnEnter()
{
    MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance();
    if (!gameLogic)
        return;
    // A name given at attach time wins over the state's own world.
    std::string name = gameLogic->GetActiveWorldName();
    if (name.empty() && m_pWorldDesc)
        name = m_pWorldDesc->m_strName;
    if (name.empty())
    {
        MXWarning("No world was specified - please set a world to be spawned on preview");
        return;
    }
    m_pWorld = gameLogic->ActivateWorld(name.c_str(), nullptr);
}

void MXGameStatePreview::OnExit()
{
    m_pWorld = nullptr;
    if (MXGameLogicInterface* gameLogic = MXGameLogicInterface::GetInstance())
        gameLogic->ActivateWorld(nullptr, nullptr);
}
