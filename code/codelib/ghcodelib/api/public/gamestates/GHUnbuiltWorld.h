// A mission or the hub whose world cannot be built from the data (a damaged level, start, hero template,
// configuration or exit) is not entered: the player is told what is missing in a message box and the game
// goes back to the menu the world was entered from. On a host the joiners are told too and go back to
// their menus. Main thread only.
#pragma once

#include <string>

class MXGameState;
class MXWorld;

// What keeps the world from being played, as the last part of a string-table id ("no_level",
// "no_start", "no_hero", "no_config", "no_exit"); empty when nothing does. `ownsWorld`: offline or host,
// where the level, the start and the exit are this peer's to check; a mission also needs an exit.
std::string GHFindUnbuiltPart(MXWorld* world, bool ownsWorld, bool mission);

// Leaves `state` for the hub ("interface_hq") or the main menu, which shows the string `textId`.
void GHRefuseUnbuiltWorld(MXGameState& state, const std::string& textId, bool toHub);
