// Which local platform player owns a controller. Main thread only.
#pragma once

class MXPlatform_Controller;
class MXPlatform_Player;

// The first local player, in the user service's order, whose controllers include this one (the same
// object); null when none does or there is no user service. The player stays the service's.
MXPlatform_Player* GHGetPlatformPlayerByController(const MXPlatform_Controller* controller);
