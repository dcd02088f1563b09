/*
 * Gives game code short ways to reach the active world and its cameras, to project points to the
 * screen, to move actors and to test the level's limits. Most helpers accept missing engine
 * objects and answer with null, false or no action.
 */
#include "codelib/GHWorldAccess.h"

#include "Geometry/MXAABB.h"
#include "Geometry/MXVector2.h"
#include "Geometry/MXVector3.h"
#include "Rendering/MXRenderCamera.h"
#include "Rendering/MXRendererInterface.h"
#include "actor/MXActorEntry.h"
#include "actorcomponents/MXActorComponent_Object3D.h"
#include "process/MXGameLogicInterface.h"
#include "world/MXWorld.h"
#include "worldcomponents/MXWorldComponent_Camera.h"

#include <vector>

MXWorld* GHGetActiveWorld()
{
    MXGameLogicInterface* logic = MXGameLogicInterface::GetInstance();
    return logic ? logic->GetWorld() : nullptr;
}

MXWorld* GHGetActorWorld(const MXActorEntry* actor)
{
    // An actor's own world comes first; a null actor or one without a world falls back to the
    // active world.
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

// On false, screen and aspect keep the values the caller put in.
bool GHProjectToScreen(const MXVector3& point, MXVector2& screen, float& aspect)
{
    MXRendererInterface* renderer = MXRendererInterface::GetInstance();
    if (!renderer)
        return false;
    static std::vector<MXRenderCamera*> s_apCameras; // main thread; keeps its room between frames
    s_apCameras.clear();
    renderer->CollectCameras(s_apCameras);
    if (s_apCameras.empty())
        return false;
    MXVector3 projected;
    // The first collected camera supplies both results, so the point and the aspect ratio belong
    // together.
    s_apCameras.front()->WorldToScreen(projected, point);
    screen = MXVector2(projected.x, projected.y);
    aspect = s_apCameras.front()->GetAspectRatio();
    return true;
}

void GHMoveActor(MXActorEntry* actor, const MXVector3& position)
{
    if (!actor)
        return;
    if (auto* transform = actor->GetComponent<MXActorComponent_Object3D>())
        transform->m_vPosition = position;
    // Actors assembled by hand have no world to ask for a region.
    if (actor->m_pWorld)
        actor->SetPosition(position, true);
}

bool GHIsOutsideLevel(const MXWorld& world, const MXVector3& point)
{
    const MXAABB& bounds = world.GetWorldBounds();
    // A minimum above the maximum marks bounds that hold nothing; no point then counts as outside.
    if (bounds.m_vMin.x > bounds.m_vMax.x)
        return false;
    // Points may stray 800 units past the bounds on each axis: with a maximum x of 1000, 1800 is
    // still inside and 1801 is outside.
    const MXVector3 margin(800.0f, 800.0f, 800.0f);
    const MXVector3 low = bounds.m_vMin - margin;
    const MXVector3 high = bounds.m_vMax + margin;
    return point.x < low.x || point.y < low.y || point.z < low.z || point.x > high.x || point.y > high.y ||
           point.z > high.z;
}
