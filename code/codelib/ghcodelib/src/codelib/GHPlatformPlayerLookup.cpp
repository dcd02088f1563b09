/*
 * Finds the player who owns a controller by collecting each player's controllers in turn and
 * looking for the given one among them.
 */
#include "codelib/GHPlatformPlayerLookup.h"

#include "Platform/MXPlatformController.h"
#include "Platform/MXPlatformServiceUser.h"
#include "Platform/MXPlatformServices.h"
#include "Platform/MXPlatformUser.h"

#include <algorithm>
#include <vector>

MXPlatform_Player* GHGetPlatformPlayerByController(const MXPlatform_Controller* controller)
{
    MXPlatformServices* services = MXPlatformServices::GetInstance();
    MXPlatformServiceUser* users = services ? services->GetUserService() : nullptr;
    // Absent services and a null controller give the same null as a controller that no player
    // owns, so callers cannot tell these cases apart.
    if (!users || !controller)
        return nullptr;
    std::vector<MXPlatform_Player*> players;
    users->GetPlayers(players);
    std::vector<MXRefPtr<MXPlatform_Controller>> controllers;
    for (MXPlatform_Player* player : players)
    {
        if (!player)
            continue;
        // The list's references go back when it is cleared or leaves scope, on either path.
        controllers.clear();
        player->GetControllers(controllers);
        // Ownership is decided by address, and the first player holding it wins.
        if (std::any_of(controllers.begin(), controllers.end(),
                        [&](const MXRefPtr<MXPlatform_Controller>& own) { return own.get() == controller; }))
            return player;
    }
    return nullptr;
}
