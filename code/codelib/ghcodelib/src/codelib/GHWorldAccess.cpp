#include "codelib/GHWorldAccess.h"

#include "actor/MXActorEntry.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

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

MXWorldComponent_Camera* GHGetWorldCameras(MXWorld* world)
{
    return world ? static_cast<MXWorldComponent_Camera*>(
                       world->GetWorldCode(*MXWorldComponent_Camera::GetStaticType()))
                 : nullptr;
}
