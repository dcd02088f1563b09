#include "codelib/GHWorldAccess.h"

#include "actor/MXActorEntry.h"
#include "process/MXGameLogicInterface.h"

MXWorld* GHGetActiveWorld()
{
    MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance();
    return logic ? logic->GetWorld() : nullptr;
}

MXWorld* GHGetActorWorld(const MXActorEntry* actor)
{
    if (MXWorld* world = actor ? actor->GetWorld() : nullptr)
        return world;
    return GHGetActiveWorld();
}
