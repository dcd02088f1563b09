// Which world the game code acts on (the game logic's active one, or the one that built an actor), and
// that world's cameras.
#pragma once

class MXActorEntry;
struct MXVector2;
struct MXVector3;
class MXWorld;
class MXWorldComponent_Camera;

// The game logic's active world; null before there is a game logic or a world.
MXWorld* GHGetActiveWorld();
// The world that built `actor`; while a level is being built the active world is not yet that one.
// Falls back to the active world for an actor assembled by hand.
MXWorld* GHGetActorWorld(const MXActorEntry* actor);
// The world's camera component; null without a world or one.
MXWorldComponent_Camera* GHGetWorldCameras(MXWorld* world);
// Where the point shows on the first render camera (0..1 from the top left) and that camera's aspect;
// false while there is no renderer or camera.
bool GHProjectToScreen(const MXVector3& point, MXVector2& screen, float& aspect);
// Moves the actor's transform and, for an actor a world built, its update region with it.
void GHMoveActor(MXActorEntry* actor, const MXVector3& position);
// Whether the point lies past the world's bounds by more than the margin a jump over the level's edge
// needs; a world without bounds has no outside.
bool GHIsOutsideLevel(const MXWorld& world, const MXVector3& point);
