// Which world the game code acts on: the game logic's active one, or the one that built an actor.
#pragma once

class MXActorEntry;
class MXWorld;

// The game logic's active world; null before there is a game logic or a world.
MXWorld* GHGetActiveWorld();
// The world that built `actor`; while a level is being built the active world is not yet that one.
// Falls back to the active world for an actor assembled by hand.
MXWorld* GHGetActorWorld(const MXActorEntry* actor);
